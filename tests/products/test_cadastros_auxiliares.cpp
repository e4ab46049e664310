// The small registers around the product register, driven as a person uses them: the
// brands of a producer (numbers unique over the table, the pending brands written before
// the next is added), the classifications (filters, the list of missing values, a failed
// save that keeps the edits), the photographic films (filters looked up by their texts,
// only the bar code editable) and the editor of the online-store description.
#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDCLA.h"
#include "ZVDCDMAR.h"
#include "ZVDPHOTO.h"
#include "ZVFAchaBase.h"
#include "ZVFCDCLA.h"
#include "ZVFCDMAR.h"
#include "ZVFEDIHTML.h"
#include "ZVFPHOTO.h"
#include "ZVTesteControles.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

// Shared base of the three database-backed fixtures. It answers and records every message box, so
// no modal box waits for a person, and it tracks the windows shown so that TearDown can close
// them. A derived fixture calls this SetUp first, then creates its data module and its window; on
// the way out it calls this TearDown first, so the windows go before the data module they use.
class CadastrosAuxiliares : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        caixas.clear();
        resposta = idYes;
        // The handler captures this, so it must be removed before the fixture ends. It reads
        // resposta when a box appears, not when it is installed, which lets a test change the
        // answer between two steps.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas << m;
            // Boxes of type 3 and above are questions and get resposta; lower types are plain
            // notices and get idOK. A warning of type 0 is therefore closed with OK whatever the
            // test has chosen.
            return m.tipo >= 3 ? resposta : int(idOK);
        });
        FilialAtual = QStringLiteral("001");
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    }
    void TearDown() override
    {
        // A test may end with edits pending, and closing then asks whether to save. idCancel would
        // keep the window open and idYes would write to the database; idNo lets it close and drops
        // the edits.
        resposta = idNo;
        // Entries turn null when a test has already closed and destroyed its window, so they are
        // checked before use.
        for (QWidget* w : janelas)
            if (w)
                w->close();
        // No event loop runs here, so deferred deletions are delivered by hand. Without this a
        // closed window could outlive the data module that the derived TearDown frees next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Removed after the windows are closed, since closing them can still raise a question.
        DefineRespostaMensagens(nullptr);
        // A test's search script may hold references to its own local variables, so it must not
        // remain installed for the next test.
        DefineRoteiroPesquisas(nullptr);
    }
    // Registers the window for closing in TearDown and returns it with its own type, so the
    // fixture can reach its controls.
    template <class T> T* Mostra(T* janela)
    {
        janelas << janela;
        janela->show();
        return janela;
    }
    // Runs on the same connection that the data modules receive, so it sees what they have
    // written. Tests also use it for INSERT, UPDATE and ALTER and ignore the result.
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    QStringList Mensagens() const
    {
        QStringList m;
        for (const TMensagemMostrada& c : caixas)
            m << c.mensagem;
        return m;
    }
    // Types into a cell of the grid's current row, as its editor does.
    static bool DigitaCelula(TZGrade* grade, const QString& campo, const QVariant& valor)
    {
        // RecNo counts from 1 and the model's rows from 0, so record 1 is row 0. The result is
        // false when the model refuses the value, which the film tests use to prove that a column
        // is read-only.
        TZQuery* ds = grade->DataSet();
        return grade->Modelo()->DefineValorCelula(ds->RecNo() - 1, ds->IndiceCampo(campo), valor);
    }
    static void Tecla(QWidget* w, int tecla)
    {
        // Delivered straight to the widget, so the test does not depend on which control has the
        // focus or on the window being active.
        QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // The boxes shown so far, in order. Tests that check the whole list clear it first when
    // earlier boxes would get in the way.
    QList<TMensagemMostrada> caixas;
    int resposta = idYes;
    // Guarded pointers, because a window may be destroyed during the test.
    QList<QPointer<QWidget>> janelas;
};

// ---------------------------------------------------------------- brands

class Marcas : public CadastrosAuxiliares {
protected:
    void SetUp() override
    {
        CadastrosAuxiliares::SetUp();
        // The fixture owns the data module and the window receives a bare pointer to it, so the
        // module must be created first and freed last.
        dm = std::make_unique<TdmMarca>(nullptr, Conexao());
        janela = Mostra(new TfrmMarca(nullptr, dm.get()));
    }
    void TearDown() override
    {
        // The base closes and deletes the window first; only then can the data module be released.
        CadastrosAuxiliares::TearDown();
        dm.reset();
    }
    // Branch 001, producer typed without its leading blanks and confirmed on exit.
    void EscolheProdutor(const QString& codigo)
    {
        // The branch is found by the code stored as item data, not by the text shown. Leaving the
        // producer field pads the code with blanks on the left to six characters, the form used as
        // the key in ZV_MAR: 9 becomes five blanks and 9.
        janela->CBFILMAR->setCurrentIndex(janela->CBFILMAR->findData(QStringLiteral("001")));
        ZVControles::DigitaESai(janela->DBPRODUTOR, codigo);
    }
    void NovaMarca(const QString& descricao)
    {
        // The new row becomes the current one, which is where DigitaCelula writes. A failed ASSERT
        // here leaves only this helper, and the calling test goes on.
        janela->btnInclui->click();
        ASSERT_TRUE(DigitaCelula(janela->gdMarca, QStringLiteral("DESMAR"), descricao));
    }
    std::unique_ptr<TdmMarca> dm;
    // Not owned, and left dangling once the window deletes itself on closing; a test that closes
    // it checks through a QPointer instead.
    TfrmMarca* janela = nullptr;
};

TEST_F(Marcas, PesquisaExigeFilialEProdutorEAchaOProdutorSemDialogo)
{
    janela->btnPesquisa->click();
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Entre com a filial e o código do produtor")});
    // Modo() is 2 while the window is searching and 1 while the brands of a producer are open for
    // editing.
    EXPECT_EQ(janela->Modo(), 2);

    int dialogos = 0;
    // Should a search dialog open, it is counted and dismissed at once, so the test fails on the
    // count instead of waiting in a modal loop.
    DefineRoteiroPesquisas([&dialogos](TfrmAchaBase& d) {
        ++dialogos;
        d.reject();
    });
    EscolheProdutor(QStringLiteral("9"));
    EXPECT_EQ(dialogos, 0);
    EXPECT_EQ(janela->DBPRODUTOR->text(), QStringLiteral("     9"));
    EXPECT_FALSE(janela->DBNOMEPRO->text().isEmpty());
    Tecla(janela, Qt::Key_F4);
    ASSERT_EQ(janela->Modo(), 1);
    EXPECT_EQ(dm->qrMarca->RecordCount(), 1);
    EXPECT_EQ(dm->qrMarca->FieldByName("DESMAR").AsString(), QStringLiteral("POLO KING"));
    EXPECT_FALSE(janela->btnPesquisa->isEnabled());
    EXPECT_FALSE(janela->DBPRODUTOR->isEnabled());

    // Esc with nothing changed goes back to the search; Esc then closes the window.
    Tecla(janela, Qt::Key_Escape);
    EXPECT_EQ(janela->Modo(), 2);
    // The one box is the warning from the first, empty search, so Esc asked nothing.
    EXPECT_TRUE(caixas.size() == 1) << Mensagens().join('|').toStdString();
    QPointer<TfrmMarca> aberta(janela);
    Tecla(janela, Qt::Key_Escape);
    // The window is deleted through a deferred event, so it must be delivered before the pointer
    // can be seen to turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(aberta.isNull());
}

TEST_F(Marcas, DuasMarcasNumeradasEmSequenciaECancelarGuardaAPrimeira)
{
    // The numbers run over the whole table: the demo has brand 1 of two producers.
    Valor("INSERT INTO ZV_MAR (FILMAR, CODMAR, TIPMAR, ITEMAR, DESMAR) VALUES ('002', '    12', 'M', 7, 'OUTRA')");
    EscolheProdutor(QStringLiteral("9"));
    janela->btnPesquisa->click();
    NovaMarca(QStringLiteral("POLO JUNIOR"));
    // The highest number in the table is 7, under another branch and producer, so the next is 8.
    // Numbering within producer 9 alone, which has only brand 1, would have given 2.
    EXPECT_EQ(dm->qrMarca->FieldByName("ITEMAR").AsInteger(), 8);
    EXPECT_EQ(dm->qrMarca->FieldByName("TIPMAR").AsString(), QStringLiteral("M"));
    // The first brand is still only in the dataset; nothing reaches the table until another is
    // added or the window is saved.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_MAR WHERE ITEMAR = 8").toInt(), 0);
    // Adding the second writes the first at once, so it gets the next number.
    NovaMarca(QStringLiteral("POLO SPORT"));
    EXPECT_EQ(dm->qrMarca->FieldByName("ITEMAR").AsInteger(), 9);
    EXPECT_EQ(Valor("SELECT DESMAR FROM ZV_MAR WHERE FILMAR = '001' AND CODMAR = '     9' AND ITEMAR = 8").toString(),
              QStringLiteral("POLO JUNIOR"));

    // Here idYes means yes, abandon the changes.
    resposta = idYes;
    janela->btnCancela->click();
    EXPECT_EQ(caixas.last().mensagem, QStringLiteral("Foram alterados dados de Marca. Deseja abandonar as alterações?"));
    EXPECT_EQ(janela->Modo(), 2);
    // The demo brand and POLO JUNIOR remain. Cancelling drops the pending brand 9 but does not
    // undo brand 8, which was written when the second was added.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_MAR WHERE FILMAR = '001' AND CODMAR = '     9'").toInt(), 2);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_MAR WHERE ITEMAR = 9").toInt(), 0);
}

TEST_F(Marcas, MarcaSemDescricaoRecusadaEOkGravaTudoNumaTransacao)
{
    EscolheProdutor(QStringLiteral("9"));
    janela->btnPesquisa->click();
    janela->btnInclui->click();
    // The added row has no description yet, so the save is refused and the window stays in editing
    // mode with that row current, ready to be filled in below.
    Tecla(janela, Qt::Key_F12);
    EXPECT_EQ(caixas.last().mensagem, QStringLiteral("A coluna descrição deve ter um valor"));
    EXPECT_EQ(janela->Modo(), 1);
    ASSERT_TRUE(DigitaCelula(janela->gdMarca, QStringLiteral("DESMAR"), QStringLiteral("POLO KIDS")));
    // The demo brand renamed in the same save.
    dm->qrMarca->Locate("DESMAR", QStringLiteral("POLO KING"));
    ASSERT_TRUE(DigitaCelula(janela->gdMarca, QStringLiteral("DESMAR"), QStringLiteral("POLO REI")));
    Tecla(janela, Qt::Key_F12);
    EXPECT_EQ(janela->Modo(), 2);
    EXPECT_FALSE(janela->btnOK->isEnabled());
    // One ordered string checks name, number and type of both rows together. The demo's highest
    // number is 1, so the new brand gets 2, and the renamed one keeps 1.
    EXPECT_EQ(Valor("SELECT STRING_AGG(DESMAR || ':' || ITEMAR || ':' || TIPMAR, ',' ORDER BY ITEMAR) FROM ZV_MAR "
                    "WHERE FILMAR = '001' AND CODMAR = '     9'")
                  .toString()
                  .toStdString(),
              "POLO REI:1:M,POLO KIDS:2:M");
}

TEST_F(Marcas, LinhaNovaPelasTeclasDaGradeEF12ComOEditorAbertoGravam)
{
    EscolheProdutor(QStringLiteral("9"));
    janela->btnPesquisa->click();
    NovaMarca(QStringLiteral("POLO SLIM"));
    // Down past the last row adds the next brand: the one above is written first.
    dm->qrMarca->Last();
    // The grid must stand on its last row for the Down key to add a line; RecNo 3, for example, is
    // row index 2.
    janela->gdMarca->setCurrentIndex(janela->gdMarca->model()->index(dm->qrMarca->RecNo() - 1, 0));
    Tecla(janela->gdMarca, Qt::Key_Down);
    ASSERT_EQ(dm->qrMarca->State(), TZDataSetState::dsInsert);
    // The demo brand is 1 and POLO SLIM took 2 when it was written, so the row just added is 3.
    EXPECT_EQ(dm->qrMarca->FieldByName("ITEMAR").AsInteger(), 3);
    EXPECT_EQ(Valor("SELECT ITEMAR FROM ZV_MAR WHERE DESMAR = 'POLO SLIM'").toInt(), 2);

    // F12 with the description still in the cell editor keeps what was typed.
    int coluna = -1;
    // Grid columns need not follow the order of the dataset's fields, so the column is found by
    // asking the model which field each one shows.
    for (int c = 0; c < janela->gdMarca->model()->columnCount(); ++c)
        if (janela->gdMarca->Modelo()->CampoDaColuna(c) == dm->qrMarca->IndiceCampo("DESMAR"))
            coluna = c;
    ASSERT_GE(coluna, 0);
    const QModelIndex celula = janela->gdMarca->model()->index(dm->qrMarca->RecNo() - 1, coluna);
    janela->gdMarca->setCurrentIndex(celula);
    janela->gdMarca->edit(celula);
    QLineEdit* editor = nullptr;
    // The open cell editor is a child of the viewport. Other line edits may exist there, so the
    // visible one is taken.
    for (QLineEdit* e : janela->gdMarca->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    // setText changes only the editor's text and not the dataset, so the save must first commit
    // the open editor or POLO FIT would be lost.
    editor->setText(QStringLiteral("POLO FIT"));
    Tecla(janela, Qt::Key_F12);
    EXPECT_EQ(janela->Modo(), 2) << Mensagens().join('|').toStdString();
    EXPECT_EQ(Valor("SELECT ITEMAR FROM ZV_MAR WHERE DESMAR = 'POLO FIT'").toInt(), 3);
}

TEST_F(Marcas, FecharComAlteracoesPerguntaECancelarMantemAJanela)
{
    EscolheProdutor(QStringLiteral("9"));
    janela->btnPesquisa->click();
    dm->qrMarca->First();
    ASSERT_TRUE(DigitaCelula(janela->gdMarca, QStringLiteral("DESMAR"), QStringLiteral("POLO NOVA")));
    // Cancel refuses the close event, so close() returns false and the edit stays pending; Yes,
    // further down, saves it and then lets the window close.
    resposta = idCancel;
    EXPECT_FALSE(janela->close());
    EXPECT_EQ(caixas.last().mensagem, QStringLiteral("Dados alterados de Marca.Salvar alterações antes de fechar?"));
    resposta = idYes;
    EXPECT_TRUE(janela->close());
    EXPECT_EQ(Valor("SELECT DESMAR FROM ZV_MAR WHERE FILMAR = '001' AND CODMAR = '     9' AND ITEMAR = 1").toString().toStdString(),
              "POLO NOVA");
}

// ---------------------------------------------------------------- classifications

class Classificacoes : public CadastrosAuxiliares {
protected:
    void SetUp() override
    {
        CadastrosAuxiliares::SetUp();
        // Set before the window is created, because its title is taken from this name, with each
        // word capitalised: LINHA DE PRODUTO becomes Linha De Produto.
        Valor("UPDATE ZV_CFG SET NOME_CLASSIFICACAO = 'LINHA DE PRODUTO'");
        dm = std::make_unique<Tdmcdcla>(nullptr, Conexao());
        janela = Mostra(new Tfrmcdcla(nullptr, dm.get()));
    }
    void TearDown() override
    {
        CadastrosAuxiliares::TearDown();
        dm.reset();
    }
    QStringList Listadas()
    {
        QStringList r;
        // Walks the dataset itself and leaves it at the end, so a test must locate its row again
        // before editing a cell.
        TZQuery& q = *dm->qr_cla;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName("DESCLA").AsString();
        return r;
    }
    void Pesquisa(const QString& descricao, const QString& externo, QRadioButton* situacao)
    {
        // The filters belong to the search state. A list still open from the previous case is
        // first dismissed, which asks nothing as long as it has no edits.
        if (!janela->Pesquisando())
            janela->bt_desfaz->click();
        situacao->setChecked(true);
        janela->ed_descla->setText(descricao);
        janela->ed_codext->setText(externo);
        // Sent to the description field and not to the window, so it also proves that F4 works
        // from inside a control.
        Tecla(janela->ed_descla, Qt::Key_F4);
    }
    std::unique_ptr<Tdmcdcla> dm;
    Tfrmcdcla* janela = nullptr;
};

TEST_F(Classificacoes, FiltrosEmQualquerPosicaoSemDiferencaDeCaixaEPorSituacao)
{
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Linha De Produto"));
    Valor("INSERT INTO ZV_CLA (CODFIL, DESCLA, CODEXT, SIGNAT) VALUES ('001', 'COPO D''AGUA', 'EXT-Q', 1)");
    struct Caso {
        QString descricao, externo;
        QRadioButton* situacao;
        QStringList esperadas;
    };
    // The cases cover lower case, a match in the middle of the text, both situations, the external
    // code and the apostrophe. ARIO also occurs in VESTUARIO ANTIGO, but that one is inactive and
    // is left out. The last text is full of SQL signs and must be searched for literally, so it
    // finds nothing although the table has rows.
    const QList<Caso> casos{
        {"vestu", "", janela->rbTodos, {"VESTUARIO", "VESTUARIO ANTIGO"}},
        {"ARIO", "", janela->rbAtivos, {"VESTUARIO"}},
        {"", "", janela->rbDesativados, {"VESTUARIO ANTIGO"}},
        {"", "ext-m", janela->rbTodos, {"MERCEARIA"}},
        {"d'a", "", janela->rbTodos, {"COPO D'AGUA"}},
        {"%' OR '1'='1", "", janela->rbTodos, {}},
    };
    for (const Caso& c : casos) {
        Pesquisa(c.descricao, c.externo, c.situacao);
        EXPECT_FALSE(janela->Pesquisando());
        EXPECT_EQ(Listadas(), c.esperadas) << c.descricao.toStdString();
    }
}

TEST_F(Classificacoes, LinhasSemDescricaoListadasENadaGravadoDepoisGravaComAFilialAtual)
{
    const int antes = Valor("SELECT COUNT(*) FROM ZV_CLA").toInt();
    Pesquisa("", "", janela->rbTodos);
    // Two rows are added and only the second, now current, gets a description, so the save has one
    // valid row and one with a missing value.
    janela->bt_add->click();
    janela->bt_add->click();
    ASSERT_TRUE(DigitaCelula(janela->gd_cla, QStringLiteral("DESCLA"), QStringLiteral("PAPELARIA")));
    Tecla(janela, Qt::Key_F12);
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].mensagem, QStringLiteral("Informe a Descrição\n\r"));
    EXPECT_EQ(caixas[0].tipo, 0);
    EXPECT_FALSE(janela->Pesquisando());
    // The valid PAPELARIA row is not written either: one missing value holds back the whole save.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CLA").toInt(), antes);

    // The empty row is given its description; the demo's "MERCEARIA" is made inactive.
    dm->qr_cla->Locate("DESCLA", QVariant());
    // The null value passed to Locate finds the row whose description was never filled in.
    ASSERT_TRUE(DigitaCelula(janela->gd_cla, QStringLiteral("DESCLA"), QStringLiteral("BAZAR")));
    dm->qr_cla->Locate("DESCLA", QStringLiteral("MERCEARIA"));
    ASSERT_TRUE(DigitaCelula(janela->gd_cla, QStringLiteral("SIGNAT"), QStringLiteral("-1")));
    Tecla(janela, Qt::Key_F12);
    EXPECT_TRUE(janela->Pesquisando()) << Mensagens().join('|').toStdString();
    EXPECT_FALSE(dm->qr_cla->Active());
    // The sequence numbers are not fixed in advance, so the test only counts the branch prefix in
    // the joined text: two rows, both of branch 001.
    EXPECT_EQ(Valor("SELECT STRING_AGG(CODFIL || ':' || TRIM(SEQUEN) || ':' || SIGNAT, ',' ORDER BY SEQUEN) FROM ZV_CLA "
                    "WHERE DESCLA IN ('PAPELARIA', 'BAZAR')")
                  .toString()
                  .count(QStringLiteral("001:")),
              2);
    // Two more distinct numbers than before mean that the new rows share none with each other or
    // with the older ones.
    EXPECT_EQ(Valor("SELECT COUNT(DISTINCT SEQUEN) FROM ZV_CLA").toInt(), antes + 2);
    EXPECT_EQ(Valor("SELECT SIGNAT FROM ZV_CLA WHERE DESCLA = 'MERCEARIA'").toInt(), -1);
    // Active is 1 and inactive is -1, so a minimum of 1 shows that both rows were created active.
    EXPECT_EQ(Valor("SELECT MIN(SIGNAT) FROM ZV_CLA WHERE DESCLA IN ('PAPELARIA', 'BAZAR')").toInt(), 1);
}

TEST_F(Classificacoes, ErroDoBancoDesfazTudoEMantemAsEdicoesNaLista)
{
    // The constraint makes the database itself refuse a row that passes the window's own check for
    // missing values, which brings the save to its failure path.
    Valor("ALTER TABLE ZV_CLA ADD CONSTRAINT CK_CLA_TESTE CHECK (DESCLA <> 'PROIBIDA')");
    Pesquisa("", "", janela->rbTodos);
    dm->qr_cla->Locate("DESCLA", QStringLiteral("MERCEARIA"));
    ASSERT_TRUE(DigitaCelula(janela->gd_cla, QStringLiteral("DESCLA"), QStringLiteral("MERCEARIA FINA")));
    janela->bt_add->click();
    ASSERT_TRUE(DigitaCelula(janela->gd_cla, QStringLiteral("DESCLA"), QStringLiteral("PROIBIDA")));
    janela->bt_ok->click();
    ASSERT_EQ(caixas.size(), 1);
    // Only the fixed beginning is compared; the rest of the message is not pinned down.
    EXPECT_TRUE(caixas[0].mensagem.startsWith(QStringLiteral("Não foi possivel salvar alterações. "))) << caixas[0].mensagem.toStdString();
    // The accepted edit was in the same save as the refused row, so it must not be in the table
    // either.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CLA WHERE DESCLA = 'MERCEARIA FINA'").toInt(), 0);
    // Still open with both edits: corrected and saved again.
    ASSERT_FALSE(janela->Pesquisando());
    ASSERT_TRUE(dm->qr_cla->Locate("DESCLA", QStringLiteral("PROIBIDA")));
    ASSERT_TRUE(DigitaCelula(janela->gd_cla, QStringLiteral("DESCLA"), QStringLiteral("PERMITIDA")));
    janela->bt_ok->click();
    EXPECT_TRUE(janela->Pesquisando()) << Mensagens().join('|').toStdString();
    // MERCEARIA FINA was not typed again. Finding it here shows that the failed save left that
    // edit marked as pending.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CLA WHERE DESCLA IN ('MERCEARIA FINA', 'PERMITIDA')").toInt(), 2);
}

// ---------------------------------------------------------------- films

class Filmes : public CadastrosAuxiliares {
protected:
    void SetUp() override
    {
        CadastrosAuxiliares::SetUp();
        dm = std::make_unique<TdmPhoto>(nullptr, Conexao());
        janela = Mostra(new TfrmPhoto(nullptr, dm.get()));
    }
    void TearDown() override
    {
        CadastrosAuxiliares::TearDown();
        dm.reset();
    }
    void Filtra(QCheckBox* caixa, QComboBox* combo, const QString& texto)
    {
        // The box is ticked first because it enables its combo. setEditText types a text without
        // picking an item, so the search has to look the text up by itself.
        caixa->setChecked(true);
        combo->setEditText(texto);
    }
    std::unique_ptr<TdmPhoto> dm;
    TfrmPhoto* janela = nullptr;
};

TEST_F(Filmes, FiltrosProcuradosPeloTextoComSeusAvisos)
{
    EXPECT_FALSE(janela->DBAMP->isEnabled());
    janela->CBAMP->setChecked(true);
    EXPECT_TRUE(janela->DBAMP->isEnabled());
    EXPECT_EQ(janela->DBAMP->count(), 3);

    // An empty exposure count is the count 0, which the development grade lacks.
    janela->DBAMP->setEditText(QString());
    janela->btnPesquisa->click();
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Selecione a quantidade de exposições")});
    struct Caso {
        QCheckBox* caixa;
        QComboBox* combo;
        QString aviso;
    };
    // One row per filter with the warning it gives for an unknown text. Each box is unticked after
    // its turn, so a single filter is active at a time and a single warning is expected.
    const QList<Caso> casos{{janela->CBMAR, janela->DBMAR, "Selecione a marca do filme"},
                            {janela->CBTIP, janela->DBTIP, "Selecione o tipo do filme"},
                            {janela->CBISO, janela->DBISO, "Selecione o ISO do filme"},
                            {janela->CBOUT, janela->DBOUT, "Preencha corretamente o filtro outros"}};
    janela->CBAMP->setChecked(false);
    for (const Caso& c : casos) {
        caixas.clear();
        Filtra(c.caixa, c.combo, QStringLiteral("NENHUM"));
        janela->btnPesquisa->click();
        EXPECT_EQ(Mensagens(), QStringList{c.aviso});
        c.caixa->setChecked(false);
    }

    caixas.clear();
    Filtra(janela->CBAMP, janela->DBAMP, QStringLiteral("36"));
    // Both texts exist in their lists, but no film has the two together, so the search runs and
    // ends in a notice instead of a filter warning, and the window stays in search.
    Filtra(janela->CBTIP, janela->DBTIP, QStringLiteral("PRETO E BRANCO"));
    janela->btnPesquisa->click();
    ASSERT_EQ(Mensagens(), QStringList{QStringLiteral("Nenhuma linha foi selecionada.")});
    EXPECT_EQ(caixas[0].tipo, 0);
    EXPECT_FALSE(janela->Editando());

    caixas.clear();
    janela->CBTIP->setChecked(false);
    Filtra(janela->CBMAR, janela->DBMAR, QStringLiteral("FUJI"));
    // The exposure filter is still ticked from the previous search, so only its text changes;
    // together with FUJI it leaves one film.
    janela->DBAMP->setEditText(QStringLiteral("24"));
    Tecla(janela, Qt::Key_F4);
    ASSERT_TRUE(janela->Editando()) << Mensagens().join('|').toStdString();
    ASSERT_EQ(dm->qrPhoto->RecordCount(), 1);
    EXPECT_EQ(dm->qrPhoto->FieldByName("CODDUP").AsInteger(), 4);
    EXPECT_EQ(dm->qrPhoto->FieldByName("Ampliacao").AsString(), QStringLiteral("24"));
    EXPECT_EQ(dm->qrPhoto->FieldByName("Tipo").AsString(), QStringLiteral("PRETO E BRANCO"));
    EXPECT_FALSE(janela->btnPesquisa->isEnabled());
    EXPECT_FALSE(janela->DBMAR->isEnabled());
    EXPECT_TRUE(janela->btnCancela->isEnabled());
    EXPECT_FALSE(janela->btnOK->isEnabled());
}

TEST_F(Filmes, SoOCodigoDeBarrasMudaEOkGravaNumaTransacao)
{
    Filtra(janela->CBMAR, janela->DBMAR, QStringLiteral("KODAK"));
    janela->btnPesquisa->click();
    ASSERT_EQ(dm->qrPhoto->RecordCount(), 2);
    for (const char* campo : {"Ampliacao", "Marca", "Tipo", "ISO", "Outro", "CODDUP"})
        EXPECT_FALSE(DigitaCelula(janela->gdPhoto, QLatin1String(campo), QStringLiteral("9"))) << campo;
    // No film is added, not even by moving past the last row.
    const int antes = dm->qrPhoto->RecordCount();
    dm->qrPhoto->Last();
    // Append may throw or simply do nothing. Both are accepted, and the row count below decides.
    try {
        dm->qrPhoto->Append();
    } catch (const Exception&) {
    }
    EXPECT_EQ(dm->qrPhoto->RecordCount(), antes);

    dm->qrPhoto->Locate("CODDUP", 2);
    // Entering the bar code with at most three films found enables OK at once.
    janela->DBCODBAR->setFocus();
    // setFocus gives no focus event when the window is not active, as can happen in a test run, so
    // the event is also sent by hand.
    QFocusEvent entra(QEvent::FocusIn);
    QApplication::sendEvent(janela->DBCODBAR, &entra);
    EXPECT_TRUE(janela->btnOK->isEnabled());
    // F12 straight after typing: the code typed is saved.
    janela->DBCODBAR->setText(QStringLiteral("7890000000028"));
    // QLineEdit emits textEdited for a person's typing but not for setText, so the signal is
    // raised here to imitate it.
    emit janela->DBCODBAR->textEdited(janela->DBCODBAR->text());
    Tecla(janela, Qt::Key_F12);
    EXPECT_FALSE(janela->Editando());
    EXPECT_TRUE(janela->btnPesquisa->isEnabled());
    EXPECT_EQ(Valor("SELECT CODBAR FROM ZV_PHO WHERE TRIM(SEQUEN) = '2'").toString(), QStringLiteral("7890000000028"));
    // The demo has four films and still has four: the save updated a row and inserted none.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PHO").toInt(), 4);
}

TEST_F(Filmes, CancelarEFecharPerguntamAntesDePerderOsCodigos)
{
    Filtra(janela->CBMAR, janela->DBMAR, QStringLiteral("KODAK"));
    janela->btnPesquisa->click();
    ASSERT_TRUE(DigitaCelula(janela->gdPhoto, QStringLiteral("CODBAR"), QStringLiteral("111")));
    // No has opposite effects in the two questions. When cancelling it means do not abandon, so
    // editing goes on; when closing, further down, it means do not save, so the window closes and
    // the code 111 is lost.
    resposta = idNo;
    janela->btnCancela->click();
    EXPECT_EQ(caixas.last().mensagem,
              QStringLiteral("Foram alterados dados em Filmes Fotográficos. Deseja abandonar as alterações?"));
    EXPECT_TRUE(janela->Editando());
    resposta = idCancel;
    EXPECT_FALSE(janela->close());
    EXPECT_EQ(caixas.last().mensagem, QStringLiteral("Dados alterados em Filmes Fotográficos.Salvar alterações antes de fechar?"));
    EXPECT_EQ(dm->qrPhoto->FieldByName("CODBAR").AsString(), QStringLiteral("111"));
    resposta = idNo;
    EXPECT_TRUE(janela->close());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PHO WHERE CODBAR = '111'").toInt(), 0);
}

// ---------------------------------------------------------------- description editor

class EditorHTML : public ::testing::Test {
protected:
    // These tests need no database or window list, so the fixture stands apart from the others and
    // answers every box with OK.
    void SetUp() override
    {
        caixas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas << m;
            return int(idOK);
        });
    }
    void TearDown() override { DefineRespostaMensagens(nullptr); }
    // Runs the editor modally; `passo` drives it once it is open.
    bool Edita(const QString& html, int limite, QString& resultado, const std::function<void(TfrmEditorHTML&)>& passo)
    {
        TfrmEditorHTML editor;
        // EditaHTML blocks until the editor closes, so the step is queued beforehand and runs once
        // the modal loop starts. The step must close the editor itself, by confirming or
        // cancelling.
        QTimer::singleShot(0, &editor, [&] { passo(editor); });
        // Never left waiting for a person.
        QTimer guarda;
        guarda.setSingleShot(true);
        QObject::connect(&guarda, &QTimer::timeout, &editor, [&] { editor.reject(); });
        // After 20 seconds the editor is rejected, so a step that fails to close it yields false
        // instead of hanging the run.
        guarda.start(20000);
        return editor.EditaHTML(html, limite, resultado, QStringLiteral("Observações do E-Commerce"));
    }
    static void SelecionaTudo(TfrmEditorHTML& e)
    {
        // The formatting buttons act on the selection in the preview, so that page is brought
        // forward before everything is selected.
        e.pgcEditorHTML->setCurrentWidget(e.tsPreVisualizacao);
        e.wb_BrowserHTML->selectAll();
    }
    QList<TMensagemMostrada> caixas;
};

TEST_F(EditorHTML, NegritoListaECentroVoltamNoDocumentoSemQuebrasDeLinha)
{
    QString resultado;
    // The source has a line break between its paragraphs, so the checks at the end show that
    // breaks are removed from the document returned.
    const bool ok = Edita(QStringLiteral("<p>Camisa de algodão</p>\r\n<p>Lavar à mão</p>"), -1, resultado, [](TfrmEditorHTML& e) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral("Observações do E-Commerce"));
        SelecionaTudo(e);
        e.bt_Negrito->click();
        // Everything is selected again before each command, so that each one covers the whole text
        // whatever the last one left selected.
        e.wb_BrowserHTML->selectAll();
        e.bt_MarcadorNormal->click();
        e.wb_BrowserHTML->selectAll();
        e.bt_AlinharCentro->click();
        e.wb_BrowserHTML->selectAll();
        // Sent to the viewport, where a text edit receives its input, so the shortcut is tested
        // with the preview holding the keyboard.
        QKeyEvent italico(QEvent::KeyPress, Qt::Key_I, Qt::ControlModifier);
        QApplication::sendEvent(e.wb_BrowserHTML->viewport(), &italico);
        // Back to the source page: it carries what was formatted.
        e.pgcEditorHTML->setCurrentWidget(e.tsEditorHTML);
        EXPECT_TRUE(e.mmo_BrowserHTML->toPlainText().contains(QStringLiteral("font-weight:700")));
        // F12 from the preview confirms.
        e.pgcEditorHTML->setCurrentWidget(e.tsPreVisualizacao);
        QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        QApplication::sendEvent(e.wb_BrowserHTML->viewport(), &f12);
    });
    ASSERT_TRUE(ok);
    EXPECT_TRUE(resultado.startsWith(QStringLiteral("<html"))) << resultado.toStdString();
    EXPECT_TRUE(resultado.endsWith(QStringLiteral("</html>")));
    EXPECT_FALSE(resultado.contains(QLatin1Char('\n')));
    EXPECT_FALSE(resultado.contains(QLatin1Char('\r')));
    EXPECT_TRUE(resultado.contains(QStringLiteral("font-weight:700")));
    EXPECT_TRUE(resultado.contains(QStringLiteral("font-style:italic")));
    EXPECT_TRUE(resultado.contains(QStringLiteral("<ul")));
    EXPECT_TRUE(resultado.contains(QStringLiteral("align=\"center\"")));
    EXPECT_TRUE(resultado.contains(QStringLiteral("Lavar à mão")));
}

// The limit holds for the document returned, which is what the product stores.
TEST_F(EditorHTML, LimiteValeParaODocumentoDevolvido)
{
    const QString fonte = QString(3000, QLatin1Char('a'));
    QString documento;
    // A first run without a limit measures the document produced, which is longer than the 3000
    // letters because markup is put around them.
    ASSERT_TRUE(Edita(fonte, -1, documento, [](TfrmEditorHTML& e) { e.bt_Ok->click(); }));
    const int tamanho = documento.size();
    ASSERT_GT(tamanho, 3000);

    QString resultado;
    // A document of exactly the limit is accepted without a box; one character less, below,
    // refuses the same text.
    EXPECT_TRUE(Edita(fonte, tamanho, resultado, [](TfrmEditorHTML& e) { e.bt_Ok->click(); }));
    EXPECT_EQ(resultado, documento);
    EXPECT_TRUE(caixas.isEmpty());

    resultado = QStringLiteral("intocado");
    bool ficouAberto = false;
    EXPECT_FALSE(Edita(fonte, tamanho - 1, resultado, [&](TfrmEditorHTML& e) {
        e.bt_Ok->click();
        ficouAberto = e.isVisible();
        // The refused OK leaves the editor open, so Cancel is needed to end the modal loop; the
        // caller's text stays as it was.
        e.bt_Cancelar->click();
    }));
    EXPECT_TRUE(ficouAberto);
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].mensagem, QStringLiteral("A quantidade de caracteres deve ser inferior a ") + QString::number(tamanho - 1));
    EXPECT_EQ(caixas[0].titulo, QStringLiteral("Tamanho máximo excedido"));
    EXPECT_EQ(resultado, QStringLiteral("intocado"));

    // Typing (or pasting) stops at the limit; the text given to the editor is not cut.
    QString fonteDigitada;
    // The eight letters given exceed the limit of 5 and stay whole, but there is no room left, so
    // ij is refused. After the text is reset to abc there is room for two, so of defgh only de
    // enters, giving abcde.
    Edita(QStringLiteral("abcdefgh"), 5, resultado, [&](TfrmEditorHTML& e) {
        e.mmo_BrowserHTML->setFocus();
        e.mmo_BrowserHTML->moveCursor(QTextCursor::End);
        e.mmo_BrowserHTML->insertPlainText(QStringLiteral("ij"));
        const QString depoisDoExcesso = e.mmo_BrowserHTML->toPlainText();
        e.mmo_BrowserHTML->setPlainText(QStringLiteral("abc"));
        e.mmo_BrowserHTML->moveCursor(QTextCursor::End);
        e.mmo_BrowserHTML->insertPlainText(QStringLiteral("defgh"));
        fonteDigitada = depoisDoExcesso + QLatin1Char('|') + e.mmo_BrowserHTML->toPlainText();
        e.bt_Cancelar->click();
    });
    EXPECT_EQ(fonteDigitada.toStdString(), "abcdefgh|abcde");

    // No limit on PostgreSQL.
    EXPECT_TRUE(Edita(QString(9000, QLatin1Char('b')), -1, resultado, [](TfrmEditorHTML& e) { e.bt_Ok->click(); }));
}

TEST_F(EditorHTML, TamanhosCorCanceladaETeclasDeQualquerControle)
{
    // The size is not the position in the list: Maior is the fourth item but gives 5, which the
    // preview shows as 18 points.
    EXPECT_EQ(TfrmEditorHTML::TamanhoHtml(QStringLiteral("Maior")), 5);
    EXPECT_EQ(TfrmEditorHTML::TamanhoHtml(QStringLiteral("Pequena")), 1);
    QString resultado = QStringLiteral("intocado");
    const bool ok = Edita(QStringLiteral("<p>texto</p>"), -1, resultado, [](TfrmEditorHTML& e) {
        QStringList itens;
        for (int i = 0; i < e.cb_Tamanho->count(); ++i)
            itens << e.cb_Tamanho->itemText(i);
        EXPECT_EQ(itens, (QStringList{"Pequena", "Média", "Normal", "Maior", "Grande", "Extra Grande"}));
        EXPECT_EQ(e.cb_Tamanho->currentText(), QStringLiteral("Normal"));
        SelecionaTudo(e);
        const int maior = e.cb_Tamanho->findText(QStringLiteral("Maior"));
        // Changing the combo from code does not emit activated, which stands for a person's
        // choice, so it is raised with the item's index.
        emit e.cb_Tamanho->activated(maior);
        e.wb_BrowserHTML->selectAll();
        EXPECT_EQ(e.wb_BrowserHTML->textCursor().charFormat().fontPointSize(), 18);

        // A cancelled colour dialog changes nothing.
        const QColor antes = e.wb_BrowserHTML->textCursor().charFormat().foreground().color();
        // The colour dialog is modal, so the click below does not return until it closes. The
        // timer is queued first and fires inside the dialog's loop, where it finds the dialog
        // among the top-level windows and rejects it.
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QColorDialog*>(w); d && d->isVisible())
                    d->reject();
        });
        e.bt_Cor->click();
        e.wb_BrowserHTML->selectAll();
        EXPECT_EQ(e.wb_BrowserHTML->textCursor().charFormat().foreground().color(), antes);

        // Esc typed in the preview cancels the editor.
        e.wb_BrowserHTML->setFocus();
        // The key goes to the preview and must still reach the editor, which then closes as
        // cancelled and leaves the caller's text untouched.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(e.wb_BrowserHTML->viewport(), &esc);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(resultado, QStringLiteral("intocado"));
}

} // namespace
