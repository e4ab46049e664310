// The items of the grade's divisions and subdivisions and the copies made of a product's
// rows: the two item tables driven as a person uses them (search, add, refused delete,
// save, order, a failed save that keeps the edits), the product duplication with one item
// left out (its new rows counted table by table) and the replication of grade items to
// other products under each price option; a failure injected into either copy leaves
// nothing behind.
#include "ZVCGrade.h"
#include "ZVDDUPRO.h"
#include "ZVDREGRA.h"
#include "ZVDTabelaItens.h"
#include "ZVFDUPRO.h"
#include "ZVFREGRA.h"
#include "ZVFTabelaItens.h"
#include "ZVTestDb.h"
#include "ZVUCopiaVinculos.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUTabelaItens.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <memory>

namespace {

// ---------------------------------------------------------------- rules without a window

TEST(RegrasTabelaItens, ConfereNaOrdemDeCadaJanela)
{
    // Rows are built from a description and an external description. `repetido` shares only its
    // description with `ok` ("AZUL" against "AZUL 2"), so a repeat is judged on the first text
    // alone.
    const TItemTabela ok{QStringLiteral("AZUL"), QStringLiteral("AZUL")};
    const TItemTabela semExterno{QStringLiteral("VERDE"), QString()};
    const TItemTabela repetido{QStringLiteral("AZUL"), QStringLiteral("AZUL 2")};
    TItemTabela semFator{QStringLiteral("P"), QStringLiteral("P")};
    semFator.fatorVazio = true;
    const QString incompleto = QStringLiteral("Existem itens com dados incompletos.");
    const QString repete = QStringLiteral("Atenção: \"AZUL\" já existe no sistema, verifique.");
    // An empty `esperado` means the check has no objection to the list.
    struct Caso {
        QList<TItemTabela> itens;
        bool sub;
        QString esperado;
    };
    // The two lists that carry both faults, a missing external description and a repeated "AZUL",
    // are the ones that pin the order of the tests. With a single fault either order would give
    // the same message.
    const QList<Caso> casos{
        {{ok, semExterno}, false, incompleto},
        {{ok, {QStringLiteral("azul"), QStringLiteral("x")}}, false, QString()}, // case matters
        {{ok, repetido}, false, repete},
        // divisions test completeness first, subdivisions the repeated description first
        {{{QStringLiteral("AZUL"), QString()}, repetido}, false, incompleto},
        {{{QStringLiteral("AZUL"), QString()}, repetido}, true, repete},
        {{semFator}, true, incompleto},
        {{semFator}, false, QString()}, // the factor belongs to subdivisions only
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ConfereItensTabela(c.itens, c.sub).toStdString(), c.esperado.toStdString());
}

// The result holds one order value per row, in the order of the input and not of the sort. Values
// go up in tens by the rank of the text.
TEST(RegrasTabelaItens, OrdemPorTextoComparaTextos)
{
    struct Caso {
        QList<QPair<QString, QString>> itens; // CODITE ("" for a new row), text
        QList<int> esperado;
    };
    // First list worked through: the coded rows sort as "1", "10", "12", "2" and receive 10, 20,
    // 30, 40. Read back in input order that is A 10, B 40, C 20 and D 30. The row without a code
    // takes no rank of its own: it repeats the 20 of C before it, and its text "5" plays no part.
    const QList<Caso> casos{
        // Factors 1, 2, 10 and 12 take the order of their texts: 1, 10, 12, 2; a new row
        // takes the value of the row before it.
        {{{"A", "1"}, {"B", "2"}, {"C", "10"}, {"", "5"}, {"D", "12"}}, {10, 40, 20, 20, 30}},
        // Descriptions in alphabetical order: lower case and accented letters among the
        // others, not after "Z".
        {{{"1", "VERDE"}, {"2", "azul"}, {"3", "Água"}, {"4", "Único"}, {"5", "BRANCO"}}, {50, 20, 10, 40, 30}},
        {{{"1", "preto"}, {"2", "Amarelo"}, {"3", "ÂMBAR"}, {"4", "Zinco"}}, {30, 10, 20, 40}},
    };
    // The comparison covers the whole list, so a value given to the wrong row fails even when the
    // set of values is right.
    for (const Caso& c : casos)
        EXPECT_EQ(OrdemPorTexto(c.itens), c.esperado);
}

// The value put in for the first marker contains text that looks like the second one. Replacing
// marker after marker over the whole string would find ':OLD_C' inside the product's description
// and write 7 there, so the filling has to be a single pass over the template.
TEST(RegrasCopia, MarcadoresTrocadosUmaVezSoPorLiterais)
{
    // The markers stand in the template with their quotes, and the quoted literal replaces quotes
    // and all. That is why the expected text shows 'O''NEILL ...' with one outer pair, the inner
    // quotes doubled by `QuotedStr`, and the second marker turned into '7'.
    const QString modelo = QStringLiteral("SELECT ':NEW_DESMAT', X FROM T WHERE C = ':OLD_C'");
    const QMap<QString, QString> valores{{MarcadorCopia("NEW", "DESMAT"), QuotedStr("O'NEILL ':OLD_C'")},
                                         {MarcadorCopia("OLD", "C"), QuotedStr("7")}};
    EXPECT_EQ(PreencheModeloCopia(modelo, valores).toStdString(),
              "SELECT 'O''NEILL '':OLD_C''', X FROM T WHERE C = '7'");
}

TEST(RegrasCopia, ItemDeOrigemLidoComOCodigoComoGuardado)
{
    // The text has four fields, each closed by a semicolon: branch, product, division item,
    // subdivision item. The product code has to come out five characters wide, padded on the left,
    // because the tables store it so: "177" gives "  177" and " 12 " is trimmed and gives "   12".
    // An unpadded code would match no stored row.
    struct Caso {
        QString texto;
        bool valido;
        QString codmat;
        qint64 codcor, codtam;
    };
    const QList<Caso> casos{
        {"001;  177;5312;5321;", true, "  177", 5312, 5321},
        {"001;177;5312;5321;", true, "  177", 5312, 5321}, // padded as stored
        {"001; 12 ;1;2;", true, "   12", 1, 2},
        {"001;177;X;5321;", false, "", 0, 0},
        {"001;177;", false, "", 0, 0},
    };
    // `item` is declared inside the loop, so no case can pass on values left by the one before.
    // The codes are compared only for valid texts; for a refused one just the false result counts.
    for (const Caso& c : casos) {
        TItemReplica item;
        ASSERT_EQ(TItemReplica::Le(c.texto, item), c.valido) << c.texto.toStdString();
        if (c.valido) {
            EXPECT_EQ(item.codmat, c.codmat) << c.texto.toStdString();
            EXPECT_EQ(item.codcor, c.codcor);
            EXPECT_EQ(item.codtam, c.codtam);
        }
    }
}

// ---------------------------------------------------------------- windows: common set-up

class GradeCopia : public ZVDatabaseTest {
protected:
    // Common ground for the window tests: message boxes are answered without a person, and the
    // session gets a branch and its permissions before a window is made.
    void SetUp() override
    {
        caixas.clear();
        resposta = idYes;
        // Each message is recorded before it is answered. Those of type 3 or above are questions
        // and get the current `resposta`; the rest get OK. The handler reads `resposta` when it is
        // called, so a test may change the answer between two clicks. It captures the fixture, so
        // it has to be removed before the fixture goes.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas << m;
            return m.tipo >= 3 ? resposta : int(idOK);
        });
        // The rows these tests insert carry branch '001', so the session has to be on that branch
        // as well.
        FilialAtual = QStringLiteral("001");
        // A string of 1000 letters S, so that a permission looked up at any of those positions
        // reads 'S' and no button under test is held back by it.
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    }
    // The order matters. Windows are closed while the message handler is still installed, since
    // closing one with changes pending asks a question. The handlers are taken away only after
    // that.
    void TearDown() override
    {
        // A test that stopped halfway may leave edits pending. Answering No lets the window close
        // and drops them; Yes would write them to the database that the next tests read.
        resposta = idNo;
        for (QWidget* w : janelas)
            if (w)
                w->close();
        // Windows that delete themselves on closing only post that deletion. No event loop runs
        // here, so the posted deletions have to be carried out by hand, before the derived fixture
        // releases the data module the window uses.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
        DefineTratamentoErroAtualizacaoPadrao(nullptr);
    }
    // The window is registered before it is shown, so `TearDown` closes it even when a failed
    // assertion ends the test early. It returns the same pointer, which lets a caller create, show
    // and keep a window in one expression.
    template <class T> T* Mostra(T* janela)
    {
        janelas << janela;
        janela->show();
        return janela;
    }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    // The argument is all that follows FROM, so a call may pass just a table or a table with its
    // WHERE clause.
    static int Conta(const QString& sql) { return Valor(QStringLiteral("SELECT COUNT(*) FROM ") + sql).toInt(); }
    static void Executa(const QString& sql) { Conexao()->ExecSQL(sql); }
    QStringList Mensagens() const
    {
        QStringList m;
        for (const TMensagemMostrada& c : caixas)
            m << c.mensagem;
        return m;
    }
    // Types through the grid's model, as an edit in the cell would, and not straight into the
    // dataset. It acts on the current record, so the caller positions the dataset first. The
    // result is what the model reports, which is why callers assert on it.
    static bool DigitaCelula(TZGrade* grade, const QString& campo, const QVariant& valor)
    {
        TZQuery* ds = grade->DataSet();
        // `RecNo` counts from 1 and the model's rows from 0: record 3 is row 2.
        return grade->Modelo()->DefineValorCelula(ds->RecNo() - 1, ds->IndiceCampo(campo), valor);
    }
    // The item is found by the code stored with it, not by its text. `findData` gives -1 for a
    // code the combo does not hold, which leaves nothing selected, so a division inserted after
    // the window was made cannot be chosen until the window is reopened.
    static void Escolhe(QComboBox* combo, qint64 codigo) { combo->setCurrentIndex(combo->findData(QVariant(codigo))); }
    // A key pressed where the focus is in the window, as a person presses it.
    static void Tecla(QWidget* janela, int tecla)
    {
        // A window that has not given focus to a child gets the key itself. `sendEvent` delivers
        // at once, so the effect of the key can be checked on the next line.
        QWidget* alvo = janela->focusWidget() ? janela->focusWidget() : janela;
        QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier);
        QApplication::sendEvent(alvo, &e);
    }
    // The boxes shown since the last `clear()`. Tests clear it just before the action they
    // examine, so that the whole list can be compared and an unexpected extra box fails the test.
    QList<TMensagemMostrada> caixas;
    int resposta = idYes;
    // Guarded pointers, because a window may have been closed and deleted by the test itself; its
    // entry then reads null and `TearDown` skips it.
    QList<QPointer<QWidget>> janelas;
};

// ---------------------------------------------------------------- division items

class TabelaDivisoes : public GradeCopia {
protected:
    // The data module is made first, since the window is handed a plain pointer to it and does not
    // own it.
    void SetUp() override
    {
        GradeCopia::SetUp();
        dm = std::make_unique<TdmTabDiv>(nullptr, Conexao());
        janela = Mostra(new TfrmTabDiv(nullptr, dm.get()));
    }
    // The reverse of `SetUp`: the base class closes and deletes the window, and only then is the
    // data module released. Resetting it first would leave an open window pointing at freed
    // memory.
    void TearDown() override
    {
        GradeCopia::TearDown();
        dm.reset();
    }
    void Pesquisa(int divisao)
    {
        Escolhe(janela->cmbGrupo, divisao);
        janela->btnPesquisa->click();
    }
    // A division of its own for a test, with items named and ordered as given.
    static void CriaDivisao(int codigo, const QStringList& itens)
    {
        // Item codes are made from the division's code followed by the position: the second item
        // of 9403 is '94032', with order 2. The external description is the same as the
        // description. Names go into the statement as they are, so a name with a quote would break
        // it.
        Executa(QStringLiteral("INSERT INTO TD_DIV (CODTAB, NOMDIV) VALUES (%1, 'DIV %1')").arg(codigo));
        for (int i = 0; i < itens.size(); ++i)
            Executa(QStringLiteral("INSERT INTO ZV_DIV (CODITE, CODDIV, NOMITE, NOMEXT, ORDDIV) VALUES ('%1%2', %1, '%3', '%3', %2)")
                        .arg(codigo)
                        .arg(i + 1)
                        .arg(itens[i]));
    }
    // A new window, which reads the divisions made by the test.
    void Reabre()
    {
        // The old window shares `dm` with the new one, so its deletion is carried out before the
        // new one is created. The list of divisions is read when the window is made, hence a new
        // window and not a second search.
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        janela = Mostra(new TfrmTabDiv(nullptr, dm.get()));
    }
    // The click appends a row and makes it current, and both texts go to that row. A failed
    // assertion here leaves only this helper, not the calling test; the caller goes on with a row
    // that is half typed.
    void NovoItem(const QString& nome, const QString& externo)
    {
        janela->btnIncluiItem->click();
        ASSERT_TRUE(DigitaCelula(janela->Grade, QStringLiteral("NOMITE"), nome));
        ASSERT_TRUE(DigitaCelula(janela->Grade, QStringLiteral("NOMEXT"), externo));
    }
    std::unique_ptr<TdmTabDiv> dm;
    // Not owned by the fixture: the window deletes itself once closed, so this pointer must be
    // replaced after each closing, as `Reabre` does.
    TfrmTabDiv* janela = nullptr;
};

TEST_F(TabelaDivisoes, PesquisaIncluiRecusaExclusaoEmUsoEGrava)
{
    // No division has been chosen yet, so the search must stop at the message and not enter
    // editing.
    janela->btnPesquisa->click();
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Informe primeiro a divisão")});
    EXPECT_FALSE(janela->Editando());

    caixas.clear();
    Pesquisa(531);
    ASSERT_TRUE(janela->Editando());
    TZQuery& q = *dm->Itens;
    EXPECT_EQ(q.RecordCount(), 2);
    // The division cannot be changed while its items are being edited; the pending rows belong to
    // the one searched.
    EXPECT_FALSE(janela->cmbGrupo->isEnabled());
    EXPECT_TRUE(janela->btnOK->isEnabled());

    // PRETO (5311) is used by the demo shoe: it stays.
    q.First();
    ASSERT_EQ(q.FieldByName("NOMITE").AsString(), QStringLiteral("PRETO"));
    janela->btnExcluiItem->click();
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Esta divisão está sendo utilizada por itens de grade, não pode ser "
                                                      "removida.")});
    EXPECT_EQ(q.RecordCount(), 2);

    // A new item, and a second one deleted before it was ever written.
    NovoItem(QStringLiteral("AZUL"), QStringLiteral("AZUL EXT"));
    // CINZA is typed last and so is the current row: the delete that follows hits it and leaves
    // AZUL. It was never stored, so no grade item can be using it and no message is expected.
    NovoItem(QStringLiteral("CINZA"), QStringLiteral("CINZA"));
    caixas.clear();
    janela->btnExcluiItem->click();
    EXPECT_TRUE(caixas.isEmpty());

    janela->btnOK->click();
    EXPECT_TRUE(caixas.isEmpty()) << Mensagens().join("|").toStdString();
    EXPECT_FALSE(janela->Editando());
    // Both texts are in the condition, so a row saved with the description copied into the
    // external one would not count.
    EXPECT_EQ(Conta("ZV_DIV WHERE CODDIV = 531 AND NOMITE = 'AZUL' AND NOMEXT = 'AZUL EXT'"), 1);
    EXPECT_EQ(Conta("ZV_DIV WHERE NOMITE = 'CINZA'"), 0);
    // The database gave the new item a code of its own.
    const QString codigo = Valor("SELECT CODITE FROM ZV_DIV WHERE NOMITE = 'AZUL'").toString();
    EXPECT_FALSE(codigo.trimmed().isEmpty());
    // Exactly one row in the whole table, not just in this division: the code given must not clash
    // with another division's item.
    EXPECT_EQ(Conta("ZV_DIV WHERE CODITE = '" + codigo + "'"), 1);
}

TEST_F(TabelaDivisoes, DescricaoRepetidaOuIncompletaNaoGrava)
{
    // The test uses a division of its own, so the counts below do not depend on what other tests
    // left in the demo division.
    CriaDivisao(9403, {QStringLiteral("PRETO"), QStringLiteral("MARROM")});
    Reabre();
    Pesquisa(9403);
    NovoItem(QStringLiteral("PRETO"), QStringLiteral("OUTRO PRETO"));
    janela->btnOK->click();
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Atenção: \"PRETO\" já existe no sistema, verifique.")});
    EXPECT_TRUE(janela->Editando());
    // The search is by the external description, because a stored 'PRETO' exists already and would
    // hide whether the refused row was written.
    EXPECT_EQ(Conta("ZV_DIV WHERE NOMEXT = 'OUTRO PRETO'"), 0);

    caixas.clear();
    // The refused row is still the current one, so typing over it removes the repeat and leaves
    // the empty external description as the only fault.
    ASSERT_TRUE(DigitaCelula(janela->Grade, "NOMITE", QStringLiteral("VERMELHO")));
    ASSERT_TRUE(DigitaCelula(janela->Grade, "NOMEXT", QString()));
    janela->btnOK->click();
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Existem itens com dados incompletos.")});
    EXPECT_EQ(Conta("ZV_DIV WHERE NOMITE = 'VERMELHO'"), 0);

    // Cancel asks: No keeps editing, Yes drops the rows typed.
    caixas.clear();
    // The same answer member serves both clicks: first No, then Yes, without any new set-up.
    resposta = idNo;
    janela->btnCancela->click();
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Foram alterados dados da Tabela de Divisões. Deseja abandonar as alterações?")});
    EXPECT_TRUE(janela->Editando());
    resposta = idYes;
    janela->btnCancela->click();
    EXPECT_FALSE(janela->Editando());
    // Only the two items stored at the start remain; nothing that was typed reached the table.
    EXPECT_EQ(Conta("ZV_DIV WHERE CODDIV = 9403"), 2);
}

TEST_F(TabelaDivisoes, FiltroContemEDivisaoVaziaGanhaUmaLinha)
{
    CriaDivisao(9404, {QStringLiteral("PRETO"), QStringLiteral("MARROM")});
    // A division with no items at all, for the second half of the test.
    Executa("INSERT INTO TD_DIV (CODTAB, NOMDIV) VALUES (9401, 'DIVISAO VAZIA')");
    Reabre();
    Pesquisa(9404);
    TZQuery& q = *dm->Itens;
    // The text has spaces around it and is in lower case, yet it must find MARROM: it is trimmed
    // and compared without regard to case. PRETO does not contain "rom" and drops out.
    janela->edContem->setText(QStringLiteral(" rom "));
    janela->btnFiltro->click();
    EXPECT_TRUE(janela->btnFiltro->isChecked());
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("NOMITE").AsString(), QStringLiteral("MARROM"));
    // The button is still down, so emptying the text acts at once, without another click.
    janela->edContem->clear();
    EXPECT_EQ(q.RecordCount(), 0); // no text, no row
    // The second click releases the button and brings back both rows.
    janela->btnFiltro->click();
    EXPECT_EQ(q.RecordCount(), 2);
    // Ends the editing without a question pending, which frees the division combo for the next
    // search.
    janela->btnCancela->click();

    Pesquisa(9401);
    // A division without items opens with one row being inserted. The record count includes that
    // row, although the table still holds none.
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.State(), TZDataSetState::dsInsert);
    ASSERT_TRUE(DigitaCelula(janela->Grade, "NOMITE", QStringLiteral("UNICA")));
    ASSERT_TRUE(DigitaCelula(janela->Grade, "NOMEXT", QStringLiteral("UNICA")));
    janela->btnOK->click();
    EXPECT_EQ(Conta("ZV_DIV WHERE CODDIV = 9401 AND NOMITE = 'UNICA'"), 1);
}

TEST_F(TabelaDivisoes, OrdenacaoPerguntaDescartaPendentesERenumera)
{
    CriaDivisao(9402, {QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")});
    // C gets order 1 while A and B tie at 7. The tie makes the renumbering choose between two rows
    // whose codes run the other way round: B is '94021' and A is '94022'.
    Executa("UPDATE ZV_DIV SET ORDDIV = CASE NOMITE WHEN 'C' THEN 1 ELSE 7 END WHERE CODDIV = 9402");
    Reabre();
    Pesquisa(9402);
    TZQuery& q = *dm->Itens;
    ASSERT_EQ(q.RecordCount(), 3);
    // An edit left pending on purpose, to show that the renumbering discards it and does not save
    // it along.
    ASSERT_TRUE(DigitaCelula(janela->Grade, "NOMEXT", QStringLiteral("PENDENTE")));
    resposta = idNo;
    janela->btnOrdena->click();
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas[0].mensagem.startsWith(QStringLiteral("Atenção:  é necessário que se salve as alterações antes\n\r")));
    // After No the table is as it was: the two rows tied at 7 are still tied.
    EXPECT_EQ(Conta("ZV_DIV WHERE CODDIV = 9402 AND ORDDIV = 7"), 2);

    resposta = idYes;
    janela->btnOrdena->click();
    // Name and order are joined, so "C10" is C with order 10. C keeps its first place (1 before
    // 7), then A comes before B in the tie although B has the lower code.
    EXPECT_EQ(Valor("SELECT STRING_AGG(NOMITE || ORDDIV, ',' ORDER BY ORDDIV) FROM ZV_DIV WHERE CODDIV = 9402").toString(),
              QStringLiteral("C10,A20,B30"));
    EXPECT_EQ(Conta("ZV_DIV WHERE NOMEXT = 'PENDENTE'"), 0);
    // Renumbering writes straight to the table, so the rows held in memory would be out of date.
    // They are read again with nothing pending, and the window stays in editing.
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(q.RecordCount(), 3); // read again
    EXPECT_TRUE(janela->Editando());
}

TEST_F(TabelaDivisoes, ErroAoGravarMantemAsEdicoesParaNovaTentativa)
{
    // The database itself refuses the row, from a trigger, so the window's own checks pass and the
    // failure comes only while the rows are being written.
    Executa("CREATE FUNCTION TESTE_RECUSA_DIV() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.NOMITE = 'RECUSADO' THEN RAISE EXCEPTION 'item recusado'; END IF; RETURN NEW; END $$");
    Executa("CREATE TRIGGER TG_TESTE_RECUSA_DIV BEFORE INSERT OR UPDATE ON ZV_DIV FOR EACH ROW EXECUTE FUNCTION TESTE_RECUSA_DIV()");
    CriaDivisao(9405, {QStringLiteral("BRANCO")});
    Reabre();
    Pesquisa(9405);
    NovoItem(QStringLiteral("RECUSADO"), QStringLiteral("RECUSADO"));
    janela->btnOK->click();
    EXPECT_TRUE(janela->Editando());
    // The failed save must not mark the rows as applied. If it did, the second save would have
    // nothing to send and the corrected item would be lost without a word.
    EXPECT_TRUE(dm->Itens->UpdatesPending());
    EXPECT_EQ(Conta("ZV_DIV WHERE NOMEXT = 'RECUSADO'"), 0);
    // Told why (no dataset handler is installed here: the window says it).
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas[0].mensagem.contains(QStringLiteral("item recusado"))) << caixas[0].mensagem.toStdString();
    EXPECT_EQ(caixas[0].titulo, QStringLiteral("Erro"));
    caixas.clear();

    // The user corrects the row and saves again.
    dm->Itens->Last();
    // Only the description is corrected. The external text stays 'RECUSADO', which the trigger
    // does not look at, and it later identifies the row as the same one and not a new one.
    ASSERT_TRUE(DigitaCelula(janela->Grade, "NOMITE", QStringLiteral("ACEITO")));
    janela->btnOK->click();
    EXPECT_TRUE(caixas.isEmpty()) << Mensagens().join("|").toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Conta("ZV_DIV WHERE CODDIV = 9405 AND NOMITE = 'ACEITO' AND NOMEXT = 'RECUSADO'"), 1);
    // The table is shared by the tests of this suite, so the trigger is taken away when the test
    // ends.
    Executa("DROP TRIGGER TG_TESTE_RECUSA_DIV ON ZV_DIV");
}

// With the program's dataset handler in place (it shows the error and abandons the write),
// a refused write is told once, by the handler; a refusal at the commit, which no dataset
// handler sees, is told by the window. Either way the edits stay for another try.
TEST_F(TabelaDivisoes, ErroNaGravacaoOuNaConfirmacaoDitoUmaVez)
{
    // The handler keeps the message and throws `EAbort`, the exception that ends an operation
    // without a message of its own. It refers to a local list, so it has to be uninstalled before
    // that list is gone.
    QStringList peloTratamento;
    DefineTratamentoErroAtualizacaoPadrao([&peloTratamento](TZQuery&, const Exception& e) {
        peloTratamento << e.Message();
        throw EAbort(QString());
    });
    // One function serves two triggers, and the external description chooses which one fires: 'JA'
    // refuses during the insert itself, 'FIM' only at the commit.
    Executa("CREATE FUNCTION TESTE_RECUSA_DIV2() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.NOMITE LIKE 'RECUSADO%' THEN RAISE EXCEPTION 'item recusado'; END IF; RETURN NEW; END $$");
    Executa("CREATE TRIGGER TG_TESTE_RECUSA_JA BEFORE INSERT ON ZV_DIV FOR EACH ROW WHEN (NEW.NOMEXT = 'JA') "
            "EXECUTE FUNCTION TESTE_RECUSA_DIV2()");
    // In PostgreSQL only a constraint trigger can be deferred. Initially deferred, it lets the
    // insert succeed and raises its error when the transaction is confirmed, after the dataset has
    // finished its part.
    Executa("CREATE CONSTRAINT TRIGGER TG_TESTE_RECUSA_FIM AFTER INSERT ON ZV_DIV DEFERRABLE INITIALLY DEFERRED "
            "FOR EACH ROW WHEN (NEW.NOMEXT = 'FIM') EXECUTE FUNCTION TESTE_RECUSA_DIV2()");
    CriaDivisao(9406, {QStringLiteral("BRANCO")});
    Reabre();
    struct Caso {
        QString externo;
        bool peloTratamento;
    };
    // For JA one message reaches the handler and no box is shown; for FIM the handler hears
    // nothing and one box is shown. Both sides are checked, so an error told twice fails just like
    // one not told at all.
    for (const Caso& c : {Caso{"JA", true}, Caso{"FIM", false}}) {
        SCOPED_TRACE(c.externo.toStdString());
        Pesquisa(9406);
        NovoItem(QStringLiteral("RECUSADO ") + c.externo, c.externo);
        caixas.clear();
        peloTratamento.clear();
        janela->btnOK->click();
        EXPECT_EQ(peloTratamento.size(), c.peloTratamento ? 1 : 0);
        ASSERT_EQ(caixas.size(), c.peloTratamento ? 0 : 1) << Mensagens().join("|").toStdString();
        if (!c.peloTratamento)
            EXPECT_TRUE(caixas[0].mensagem.contains(QStringLiteral("item recusado"))) << caixas[0].mensagem.toStdString();
        EXPECT_TRUE(janela->Editando());
        EXPECT_TRUE(dm->Itens->UpdatesPending());
        // The failed save must close its transaction. One left open would take in the statements
        // that follow.
        EXPECT_FALSE(Conexao()->InTransaction());
        // Only BRANCO, the item the division was made with.
        EXPECT_EQ(Conta("ZV_DIV WHERE CODDIV = 9406"), 1);
        // The refused row is abandoned so that the next case can search again from idle.
        resposta = idYes;
        janela->btnCancela->click();
    }
    // Removed here, while the list the handler writes to still exists.
    DefineTratamentoErroAtualizacaoPadrao(nullptr);
    Executa("DROP TRIGGER TG_TESTE_RECUSA_JA ON ZV_DIV");
    Executa("DROP TRIGGER TG_TESTE_RECUSA_FIM ON ZV_DIV");
}

// The database gives a new item the next code of its sequence, passing over codes that
// items typed with codes of their own already hold.
TEST_F(TabelaDivisoes, CodigoNovoPulaCodigosJaUsados)
{
    // A sequence not used yet hands out LAST_VALUE itself; one already used hands out LAST_VALUE +
    // 1. With LAST_VALUE at 5 the next code is therefore 5 or 6, depending on IS_CALLED. Reading
    // it this way, unlike NEXTVAL, does not use up a code.
    const qint64 proximo =
        Valor("SELECT CASE WHEN IS_CALLED THEN LAST_VALUE + 1 ELSE LAST_VALUE END FROM SEQ_ZV_DIV_CODITE").toLongLong();
    Executa(QStringLiteral("INSERT INTO TD_DIV (CODTAB, NOMDIV) VALUES (9407, 'DIV 9407')"));
    // Takes the next two codes by hand. If the sequence would give 6, items '6' and '7' now exist,
    // and the item saved below has to skip both and receive 8.
    Executa(QStringLiteral("INSERT INTO ZV_DIV (CODITE, CODDIV, NOMITE, NOMEXT, ORDDIV) VALUES ('%1', 9407, 'OCUPADO 1', 'O1', 1), "
                           "('%2', 9407, 'OCUPADO 2', 'O2', 2)")
                .arg(proximo)
                .arg(proximo + 1));
    Reabre();
    Pesquisa(9407);
    NovoItem(QStringLiteral("LIVRE"), QStringLiteral("LIVRE"));
    janela->btnOK->click();
    ASSERT_TRUE(caixas.isEmpty()) << Mensagens().join("|").toStdString();
    // The code is trimmed before it is compared, so any padding in the stored value does not
    // matter.
    EXPECT_EQ(Valor("SELECT CODITE FROM ZV_DIV WHERE CODDIV = 9407 AND NOMITE = 'LIVRE'").toString().trimmed(),
              QString::number(proximo + 2));
}

// ---------------------------------------------------------------- subdivision items

class TabelaSubdivisoes : public GradeCopia {
protected:
    // Same order as for divisions: data module first, then the window that points to it.
    void SetUp() override
    {
        GradeCopia::SetUp();
        dm = std::make_unique<TdmTabSub>(nullptr, Conexao());
        janela = Mostra(new TfrmTabSub(nullptr, dm.get()));
    }
    // The window goes before the data module it uses.
    void TearDown() override
    {
        GradeCopia::TearDown();
        dm.reset();
    }
    std::unique_ptr<TdmTabSub> dm;
    TfrmTabSub* janela = nullptr;
};

// Two rules that apply only to subdivisions: each item needs a factor, and there is an order by
// factor that compares factors as text.
TEST_F(TabelaSubdivisoes, FatorVazioPodeSerPreenchidoEOrdemPeloFatorComoTexto)
{
    Executa("INSERT INTO TD_SUB (CODTAB, NOMSUB) VALUES (9501, 'FATORES')");
    // The factors are 1, 2, 10 and none, and the orders start at 1 to 4, all below 10. Any value
    // from 10 up therefore comes from the ordering button.
    Executa("INSERT INTO ZV_SUB (CODITE, CODSUB, NOMITE, NOMEXT, ORDSUB, FATCON) VALUES "
            "('95011', 9501, 'UM', 'UM', 1, 1), ('95012', 9501, 'DOIS', 'DOIS', 2, 2), "
            "('95013', 9501, 'DEZ', 'DEZ', 3, 10), ('95014', 9501, 'DOZE', 'DOZE', 4, NULL)");
    // The window opened by `SetUp` read its list before subdivision 9501 existed, so it is
    // replaced by a new one.
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    janela = Mostra(new TfrmTabSub(nullptr, dm.get()));
    Escolhe(janela->cmbGrupo, 9501);
    janela->btnPesquisa->click();
    TZQuery& q = *dm->Itens;
    ASSERT_EQ(q.RecordCount(), 4);

    // The stored item without a factor is refused until the factor is typed, then saved.
    janela->btnOK->click();
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Existem itens com dados incompletos.")});
    ASSERT_TRUE(q.Locate(QStringLiteral("CODITE"), QStringLiteral("95014")));
    // The missing factor becomes 12, which as text falls between 10 and 2.
    ASSERT_TRUE(DigitaCelula(janela->Grade, "FATCON", 12));
    caixas.clear();
    // Unlike the ordering of divisions, this one asks nothing and does not write: it renumbers the
    // rows in memory, along with the factor just typed, and the save sends both.
    janela->btnOrdenaFator->click();
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("A apresentação ordenada somente ocorrerá após a gravação, na próxima "
                                                      "execução")});
    EXPECT_EQ(Conta("ZV_SUB WHERE CODSUB = 9501 AND ORDSUB >= 10"), 0); // nothing written yet
    caixas.clear();
    janela->btnOK->click();
    EXPECT_TRUE(caixas.isEmpty()) << Mensagens().join("|").toStdString();
    EXPECT_FALSE(janela->Editando());
    // As text the factors sort 1, 10, 12, 2, hence UM, DEZ, DOZE, DOIS. As numbers DOIS would come
    // second.
    EXPECT_EQ(Valor("SELECT STRING_AGG(NOMITE, ',' ORDER BY ORDSUB) FROM ZV_SUB WHERE CODSUB = 9501").toString(),
              QStringLiteral("UM,DEZ,DOZE,DOIS"));
    EXPECT_EQ(Valor("SELECT FATCON FROM ZV_SUB WHERE CODITE = '95014'").toInt(), 12);
}

TEST_F(TabelaSubdivisoes, ExclusaoEmUsoRecusadaEOrdemPelaDescricao)
{
    // The demo subdivision, whose items 38 and 39 are used by the running shoe.
    Escolhe(janela->cmbGrupo, 531);
    janela->btnPesquisa->click();
    TZQuery& q = *dm->Itens;
    ASSERT_TRUE(q.Locate(QStringLiteral("CODITE"), QStringLiteral("5321")));
    janela->btnExcluiItem->click();
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Esta subdivisão está sendo utilizada por itens de grade, não pode ser "
                                                      "removida.")});
    // CAIXA is used by no grade item: it goes.
    ASSERT_TRUE(q.Locate(QStringLiteral("CODITE"), QStringLiteral("5323")));
    caixas.clear();
    janela->btnExcluiItem->click();
    EXPECT_TRUE(caixas.isEmpty());
    // The deleted row is still waiting for the save at this point. It must take no place in the
    // order: the two that stay get 10 and 20 with no gap.
    janela->btnOrdenaDescricao->click();
    janela->btnOK->click();
    EXPECT_EQ(Conta("ZV_SUB WHERE CODITE = '5323'"), 0);
    EXPECT_EQ(Valor("SELECT STRING_AGG(NOMITE || ':' || ORDSUB, ',' ORDER BY ORDSUB) FROM ZV_SUB WHERE CODSUB = 531").toString(),
              QStringLiteral("38:10,39:20"));
}

// Both item windows by their keys and questions: F4 searches, an appended row (nothing
// typed yet) makes "&Cancelar" ask the window's cancel question, F12 saves; closing with a change asks the window's
// own question (Cancel keeps it open, No drops the change, Yes saves); Esc with nothing to
// cancel goes back to idle, and from idle closes the window.
TEST_F(GradeCopia, TabelasDeItensPorTeclasEPerguntas)
{
    // The texts of the two windows differ in wording, capitals and spaces, so each case carries
    // its own and they are compared letter by letter.
    struct Caso {
        bool sub;
        QString cancela, tituloCancela, fecha;
    };
    const QList<Caso> casos{
        {false, "Foram alterados dados da Tabela de Divisões. Deseja abandonar as alterações?", "Abandono de Alteração",
         "Dados alterados.Salvar alterações antes de fechar?"},
        {true, "Dados alterados na Tabela de Sub-Divisão. Deseja abandonar alterações?", "Abandono de alteração",
         "Dados alterados. Salvar alterações antes de fechar ?"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sub ? "subdivisões" : "divisões");
        // The two branches have unrelated pointer types, so one is cast to the common base to give
        // the conditional a type. The module is created anew in each pass and has to outlive the
        // windows opened in it.
        std::unique_ptr<TdmTabelaItens> dm(c.sub ? static_cast<TdmTabelaItens*>(new TdmTabSub(nullptr, Conexao()))
                                                 : new TdmTabDiv(nullptr, Conexao()));
        const QString tabela = c.sub ? QStringLiteral("ZV_SUB") : QStringLiteral("ZV_DIV");
        // Opens a window on the same data module with group 531 already chosen, ready for F4. It
        // returns a guarded pointer, which turns null on deletion and so lets the test see that a
        // closed window is really gone.
        const auto abre = [&]() -> QPointer<TfrmTabelaItens> {
            TfrmTabelaItens* j = c.sub ? static_cast<TfrmTabelaItens*>(new TfrmTabSub(nullptr, static_cast<TdmTabSub*>(dm.get())))
                                       : new TfrmTabDiv(nullptr, static_cast<TdmTabDiv*>(dm.get()));
            Mostra(j);
            Escolhe(j->cmbGrupo, 531);
            return j;
        };
        // Reads the stored value, not the one in the grid, so a change that is only pending does
        // not show here.
        const auto externo = [&] {
            return Valor("SELECT NOMEXT FROM " + tabela + " WHERE NOMITE = 'TECLA'").toString();
        };
        QPointer<TfrmTabelaItens> janela = abre();
        Tecla(janela, Qt::Key_F4);
        ASSERT_TRUE(janela->Editando());

        // The row is appended and left blank on purpose: its mere existence must count as a
        // change.
        janela->btnIncluiItem->click();
        caixas.clear();
        resposta = idNo;
        janela->btnCancela->click();
        ASSERT_EQ(caixas.size(), 1);
        EXPECT_EQ(caixas[0].mensagem, c.cancela);
        EXPECT_EQ(caixas[0].titulo, c.tituloCancela);
        EXPECT_TRUE(janela->Editando());

        ASSERT_TRUE(DigitaCelula(janela->Grade, "NOMITE", QStringLiteral("TECLA")));
        ASSERT_TRUE(DigitaCelula(janela->Grade, "NOMEXT", QStringLiteral("TECLA")));
        // Without a factor the subdivision row would be incomplete and F12 would be refused.
        if (c.sub)
            ASSERT_TRUE(DigitaCelula(janela->Grade, "FATCON", 1));
        caixas.clear();
        Tecla(janela, Qt::Key_F12);
        EXPECT_TRUE(caixas.isEmpty()) << Mensagens().join("|").toStdString();
        EXPECT_FALSE(janela->Editando());
        EXPECT_EQ(externo(), QStringLiteral("TECLA"));

        // Closing with a change: Cancel, then No.
        Tecla(janela, Qt::Key_F4);
        ASSERT_TRUE(dm->Itens->Locate(QStringLiteral("NOMITE"), QStringLiteral("TECLA")));
        ASSERT_TRUE(DigitaCelula(janela->Grade, "NOMEXT", QStringLiteral("SALVO")));
        // Cancel has to come first, since it leaves the window open for the second round.
        // `close()` returns false when the window refuses to close, so the result is true only for
        // No. In both rounds the stored text is still TECLA.
        for (const int r : {int(idCancel), int(idNo)}) {
            caixas.clear();
            resposta = r;
            EXPECT_EQ(janela->close(), r == idNo);
            EXPECT_EQ(Mensagens(), QStringList{c.fecha});
            EXPECT_EQ(externo(), QStringLiteral("TECLA"));
        }
        // Carries out the posted deletion; until then the guarded pointer would still show the
        // closed window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(janela.isNull());
        // ... and Yes.
        janela = abre();
        Tecla(janela, Qt::Key_F4);
        ASSERT_TRUE(dm->Itens->Locate(QStringLiteral("NOMITE"), QStringLiteral("TECLA")));
        ASSERT_TRUE(DigitaCelula(janela->Grade, "NOMEXT", QStringLiteral("SALVO")));
        caixas.clear();
        resposta = idYes;
        // The save happens inside `close()`, so the new text is already in the table when it
        // returns.
        EXPECT_TRUE(janela->close());
        EXPECT_EQ(Mensagens(), QStringList{c.fecha});
        EXPECT_EQ(externo(), QStringLiteral("SALVO"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Esc with nothing to cancel: idle without a question, then closed.
        janela = abre();
        Tecla(janela, Qt::Key_F4);
        ASSERT_TRUE(janela->Editando());
        caixas.clear();
        Tecla(janela, Qt::Key_Escape);
        EXPECT_FALSE(janela->Editando());
        EXPECT_TRUE(caixas.isEmpty()) << Mensagens().join("|").toStdString();
        Tecla(janela, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(janela.isNull());
        // Reached with a window only if the check above failed. It is deleted here because the
        // data module goes at the end of this pass.
        if (janela)
            delete janela;
    }
}

// The catalogue as the copies read it: a constraint name shared by two tables gives two
// links, each with its own table and columns; a same-named table in another schema adds
// no column to the owner's table.
TEST_F(GradeCopia, CatalogoSeparaTabelasEEsquemas)
{
    // The condition 1 = 0 copies the column types and no rows. The second table renames its
    // columns, so a mix-up between the two links would show in the names read.
    Executa("CREATE TABLE ZZ_TESTE_A AS SELECT FILMAT, CODMAT, CODCOR, CODTAM FROM ZV_GRA WHERE 1 = 0");
    Executa("CREATE TABLE ZZ_TESTE_B AS SELECT FILMAT AS FILX, CODMAT AS CODX, CODCOR AS CORX, CODTAM AS TAMX FROM ZV_GRA WHERE 1 = 0");
    // PostgreSQL wants a constraint name to be unique within its table only, so both tables may
    // use FK_ZZ_TESTE. A catalogue query that joins by constraint name alone would cross the
    // columns of the two.
    Executa("ALTER TABLE ZZ_TESTE_A ADD CONSTRAINT FK_ZZ_TESTE FOREIGN KEY (FILMAT, CODMAT, CODCOR, CODTAM) REFERENCES ZV_GRA");
    Executa("ALTER TABLE ZZ_TESTE_B ADD CONSTRAINT FK_ZZ_TESTE FOREIGN KEY (FILX, CODX, CORX, TAMX) REFERENCES ZV_GRA");
    Executa("CREATE SCHEMA ZZ_RESERVA");
    // A second ZV_NUT with the same columns, in a schema other than the current one.
    Executa("CREATE TABLE ZZ_RESERVA.ZV_NUT (LIKE ZV_NUT)");

    TZQuery vinculos(Conexao());
    QMap<QString, QStringList> porTabela;
    // Links are gathered by table. One reported twice would add a second entry to its list and
    // fail the comparison, as would columns in another order. Names go to upper case because
    // PostgreSQL keeps unquoted names in lower case.
    for (const TVinculoCopia& v : LeVinculosCopia(vinculos, QStringLiteral("ZV_GRA")))
        porTabela[v.tabela.toUpper()] << QStringList{v.filmat, v.codmat, v.codcor, v.codtam}.join(QLatin1Char(',')).toUpper();
    EXPECT_EQ(porTabela.value("ZZ_TESTE_A"), QStringList{"FILMAT,CODMAT,CODCOR,CODTAM"});
    EXPECT_EQ(porTabela.value("ZZ_TESTE_B"), QStringList{"FILX,CODX,CORX,TAMX"});

    TZQuery colunas(Conexao());
    PreparaConsultaColunas(colunas);
    QStringList lidas = LeColunasCopia(colunas, QStringLiteral("ZV_NUT"), QString());
    // The expected number is counted in the current schema alone. Reading both schemas would give
    // twice as many columns.
    EXPECT_EQ(lidas.size(), Valor("SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = CURRENT_SCHEMA "
                                  "AND TABLE_NAME = 'zv_nut'")
                                .toInt())
        << lidas.join(",").toStdString();
    // `removeDuplicates` returns how many entries it removed, so zero means each name came once.
    EXPECT_EQ(lidas.removeDuplicates(), 0);

    // CASCADE takes the table inside the schema along with it.
    Executa("DROP SCHEMA ZZ_RESERVA CASCADE");
    Executa("DROP TABLE ZZ_TESTE_A, ZZ_TESTE_B");
}

// ---------------------------------------------------------------- product duplication

// The demo running shoe ('001', '  177': black 38 and 39, brown 38) with rows that hang on
// the product and on its items.
class CopiaProduto : public GradeCopia {
protected:
    void SetUp() override
    {
        GradeCopia::SetUp();
        // Once per suite: each suite has a database of its own.
        static QString banco;
        // The variable is shared by both suites built on this class, so it keeps the name of the
        // database already filled and not a plain flag. A flag set by the first suite would leave
        // the second one's database without these rows.
        if (banco != s_banco) {
            banco = s_banco;
            // Three different prices, so that a sum or a single value tells which items were
            // copied: 100 and 110 for the black ones, 120 for the brown.
            Executa("INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, CUSREP) VALUES "
                    "('001','  177',5311,5321,'001',1,100,50), ('001','  177',5311,5322,'001',1,110,55), "
                    "('001','  177',5312,5321,'001',1,120,60)");
            Executa("UPDATE ZV_GRA SET CUSREP = 60 WHERE FILMAT = '001' AND CODMAT = '  177'");
            Executa("INSERT INTO ZV_PPA (FILMAT, CODMAT, PALAVR) VALUES ('001','  177','CORRIDA')");
            // X1 hangs on the product as a whole, with no division or subdivision item; X2 hangs
            // on black 38. The copy has to treat the two differently.
            Executa("INSERT INTO ZV_CXG (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, FILCXG, CODCXG) VALUES "
                    "('001','X1','001','  177',NULL,NULL,'001','  177'), ('001','X2','001','  177',5311,5321,'001','  177')");
            // The product appears on both sides of the kit: black 38 owns it and brown 38 is its
            // component. The similar item below is built the same way.
            Executa("INSERT INTO ZV_KIT (FILMAT, CODMAT, CODCOR, CODTAM, FILITE, CODITE, CORITE, TAMITE, QTDITE) VALUES "
                    "('001','  177',5311,5321,'001','  177',5312,5321,2)");
            Executa("INSERT INTO ZV_SIM (FILMAT, CODMAT, CODCOR, CODTAM, FILSIM, CODSIM, CORSIM, TAMSIM, CODFIL, SEQUEN) VALUES "
                    "('001','  177',5311,5322,'001','  177',5312,5321,'001','S1')");
            // Only brown 38 has nutrition facts, so this table shows whether that item took part
            // in a copy.
            Executa("INSERT INTO ZV_NUT (FILMAT, CODMAT, CODCOR, CODTAM, VALCAL) VALUES ('001','  177',5312,5321,10)");
        }
    }
};

class Duplicacao : public CopiaProduto {
protected:
    // `Prepara` loads the source product and sets the code for the new one. Without it there is
    // nothing to type into, so its result is asserted.
    void SetUp() override
    {
        CopiaProduto::SetUp();
        dm = std::make_unique<TdmDuplicaProduto>(nullptr, Conexao());
        dialogo = Mostra(new TfrmDuplicaProduto(nullptr, dm.get()));
        ASSERT_TRUE(dialogo->Prepara(QStringLiteral("001"), QStringLiteral("  177")));
        // The new code padded to the five characters the tables use, as 178 would become "  178".
        // All the counts of new rows depend on it.
        codigo = PreencheEsquerda(QString::number(dialogo->NovoCodigo()), QLatin1Char(' '), 5);
    }
    // The base class closes the dialog, but the dialog is deleted by hand here, before the data
    // module it points to.
    void TearDown() override
    {
        CopiaProduto::TearDown();
        delete dialogo;
        dm.reset();
    }
    // Types the item's new reference and its mark in the grid row of the division and
    // subdivision items.
    void Item(int codcor, int codtam, const QString& referencia, bool duplicar = true)
    {
        // A grade item is known by its two codes together; either one alone matches more than one
        // row. `Locate` makes that row current, and `DigitaCelula` then writes to it.
        TZQuery& g = *dm->qr_Gra;
        ASSERT_TRUE(g.Locate(QStringList{"CODCOR", "CODTAM"}, QVariantList{codcor, codtam}));
        ASSERT_TRUE(DigitaCelula(dialogo->gd_Gra, "NOVREF", referencia));
        ASSERT_TRUE(DigitaCelula(dialogo->gd_Gra, "DUPLIC", duplicar ? QStringLiteral("T") : QStringLiteral("F")));
    }
    // Rows stored under the new product's code, whatever item they belong to. It serves any table
    // that has the FILMAT and CODMAT columns.
    int Novos(const QString& tabela)
    {
        return Conta(tabela + " WHERE FILMAT = '001' AND CODMAT = '" + codigo + "'");
    }
    std::unique_ptr<TdmDuplicaProduto> dm;
    TfrmDuplicaProduto* dialogo = nullptr;
    QString codigo;
};

TEST_F(Duplicacao, UmItemDesmarcadoCopiaSoOsMarcadosTabelaATabela)
{
    // The suggested reference is the branch followed by the code without padding: branch 001 and
    // code 178 would give 001178.
    EXPECT_EQ(dialogo->ed_Refbas->text(), "001" + QString::number(dialogo->NovoCodigo()));
    EXPECT_EQ(dialogo->ed_Desmat->text(), QStringLiteral("TENIS CORRIDA"));
    dialogo->ed_Refbas->setText(QStringLiteral("DUP-1"));
    // A quote and a trailing space in the description, and below it a specification that reads
    // like a marker of the copy. Both must be stored as ordinary text, with only the outer space
    // removed.
    dialogo->ed_Desmat->setText(QStringLiteral("TENIS D'AGUA "));
    dialogo->ed_Espmat->setText(QStringLiteral("COR ':NEW_REFPRO'"));
    Item(5311, 5321, QStringLiteral("DUP-P38"));
    Item(5311, 5322, QStringLiteral("DUP-P39"));
    // The brown item is left out. It needs no reference, because only marked items are checked.
    Item(5312, 5321, QString(), false);
    dialogo->bt_Ok->click();
    ASSERT_TRUE(caixas.isEmpty()) << Mensagens().join("|").toStdString();
    EXPECT_EQ(dialogo->result(), QDialog::Accepted);

    // The texts as typed (trimmed), quotes and all.
    EXPECT_EQ(Valor("SELECT DESMAT || '|' || ESPMAT || '|' || REFBAS FROM ZV_PRO WHERE FILMAT = '001' AND CODMAT = '" + codigo
                    + "'")
                  .toString(),
              QStringLiteral("TENIS D'AGUA|COR ':NEW_REFPRO'|DUP-1"));
    struct Esperado {
        const char* tabela;
        int linhas;
    };
    // What each number rests on: two marked items give two grade rows and two prices; the keyword
    // belongs to the product and is copied once; the kit hangs on black 38 and the similar item on
    // black 39, both marked; the nutrition facts belong to the brown item and stay behind.
    for (const Esperado& e : {Esperado{"ZV_PRO", 1}, {"ZV_GRA", 2}, {"ZV_PRE", 2}, {"ZV_PPA", 1}, {"ZV_CXG", 2}, {"ZV_KIT", 1},
                              {"ZV_SIM", 1}, {"ZV_NUT", 0}})
        EXPECT_EQ(Novos(e.tabela), e.linhas) << e.tabela;
    EXPECT_EQ(Valor("SELECT STRING_AGG(REFPRO, ',' ORDER BY REFPRO) FROM ZV_GRA WHERE CODMAT = '" + codigo + "'").toString(),
              QStringLiteral("DUP-P38,DUP-P39"));
    // The product-level suggestion once, the item's with its item.
    EXPECT_EQ(Novos("ZV_CXG") - Conta("ZV_CXG WHERE CODMAT = '" + codigo + "' AND CODCOR IS NULL"), 1);
    // 100 + 110 for the two black items. The brown item's 120 would make it 330.
    EXPECT_EQ(Valor("SELECT SUM(PRECOV) FROM ZV_PRE WHERE CODMAT = '" + codigo + "'").toInt(), 210);
    // The source is untouched and the statements were shown.
    EXPECT_EQ(Conta("ZV_GRA WHERE CODMAT = '  177'"), 3);
    EXPECT_TRUE(dialogo->rt_Scripts->toPlainText().contains(QStringLiteral("INSERT INTO")));
}

TEST_F(Duplicacao, TodosMarcadosCopiamUmComandoPorTabela)
{
    // The description is left as `Prepara` filled it.
    dialogo->ed_Refbas->setText(QStringLiteral("DUP-2"));
    Item(5311, 5321, QStringLiteral("DUP2-1"));
    Item(5311, 5322, QStringLiteral("DUP2-2"));
    Item(5312, 5321, QStringLiteral("DUP2-3"));
    dialogo->bt_Ok->click();
    ASSERT_TRUE(caixas.isEmpty()) << Mensagens().join("|").toStdString();
    // With no item left out, the brown one brings its price and its nutrition facts. The
    // suggestions stay at two, one for the product and one for black 38.
    for (const auto& [tabela, linhas] : QList<QPair<QString, int>>{{"ZV_GRA", 3}, {"ZV_PRE", 3}, {"ZV_CXG", 2}, {"ZV_NUT", 1}})
        EXPECT_EQ(Novos(tabela), linhas) << tabela.toStdString();
    // One statement per grade-level table besides the three grade items.
    EXPECT_EQ(dialogo->rt_Scripts->toPlainText().count(QStringLiteral("INSERT INTO zv_pre")), 1);
}

TEST_F(Duplicacao, ConferenciasNaOrdemComSuasMensagens)
{
    // Each case passes the checks before its own and fails at the next, so the messages come out
    // in the order in which the dialog makes its checks.
    struct Caso {
        QString refbas, desmat, refItem;
        bool marcado;
        QString mensagem;
    };
    const QList<Caso> casos{
        {" ", "X", "N1", true, "Informe a referência básica para o novo produto!"},
        {"DUP-3", " ", "N1", true, "Informe a descrição do novo produto!"},
        {"PR177", "X", "N1", true, "Referência básica PR177 já existe!"},
        {"PR177-P38", "X", "N1", true, "Referência PR177-P38 já utilizada como referência de grade para outro produto!"},
        {"DUP-3", "X", "PR177-P39", true, "Referência PR177-P39 já existe!"},
        {"DUP-3", "X", " ", true, "Existem itens de grade sem referência."},
        {"DUP-3", "X", "N1", false, "Selecione ao menos um item de grade!"},
    };
    // Starts with no item marked, so that just the one typed by each case is in play and the last
    // case, which unmarks it, has none at all.
    dialogo->bt_DesmarcarTodos->click();
    for (const Caso& c : casos) {
        caixas.clear();
        dialogo->ed_Refbas->setText(c.refbas);
        dialogo->ed_Desmat->setText(c.desmat);
        // Rewrites the same row in each case, so nothing typed by the case before is left in it.
        Item(5311, 5321, c.refItem, c.marcado);
        dialogo->bt_Ok->click();
        EXPECT_EQ(Mensagens(), QStringList{c.mensagem}) << c.mensagem.toStdString();
    }
    // Two marked items typed with one new reference.
    caixas.clear();
    Item(5311, 5321, QStringLiteral("DUP-R"));
    // The leading space must not make it a different reference: the texts are compared trimmed,
    // and the message shows the trimmed one.
    Item(5312, 5321, QStringLiteral(" DUP-R"));
    dialogo->bt_Ok->click();
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Referência repetida: DUP-R")});
    // None of the refusals above may have written a product.
    EXPECT_EQ(Novos("ZV_PRO"), 0);
    EXPECT_NE(dialogo->result(), QDialog::Accepted);

    // Reference types 2 and 3 take items without a reference, with a null REFPRO.
    Executa("UPDATE ZV_CFG SET PATIPOREF = '2'");
    // A new dialog is made so that it starts under the changed setting. The old one is deleted by
    // hand, and the fixture's pointer is renewed for `TearDown`.
    dialogo->close();
    delete dialogo;
    dialogo = Mostra(new TfrmDuplicaProduto(nullptr, dm.get()));
    ASSERT_TRUE(dialogo->Prepara(QStringLiteral("001"), QStringLiteral("  177")));
    codigo = PreencheEsquerda(QString::number(dialogo->NovoCodigo()), QLatin1Char(' '), 5);
    dialogo->ed_Refbas->setText(QStringLiteral("DUP-4"));
    caixas.clear();
    dialogo->bt_Ok->click();
    // The setting goes back before anything is asserted, so a failure cannot leave it changed for
    // the tests that follow.
    Executa("UPDATE ZV_CFG SET PATIPOREF = 'F'");
    ASSERT_TRUE(caixas.isEmpty()) << Mensagens().join("|").toStdString();
    // No item was typed or marked here, yet all three are copied: a new dialog starts with each
    // item marked. The reference is stored as null, not as an empty text.
    EXPECT_EQ(Conta("ZV_GRA WHERE CODMAT = '" + codigo + "' AND REFPRO IS NULL"), 3);
}

// The failure comes from the database in the middle of the copy, so it is the rollback that is
// tested and not the checks made beforehand.
TEST_F(Duplicacao, FalhaInjetadaNaoDeixaNadaEODialogoContinua)
{
    Executa("CREATE OR REPLACE FUNCTION TESTE_FALHA_COPIA() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "RAISE EXCEPTION 'falha injetada'; END $$");
    // The trigger fires only if a row is inserted in ZV_NUT, so the brown item, the one with
    // nutrition facts, has to be marked below. Without it the copy would succeed.
    Executa("CREATE TRIGGER TG_TESTE_FALHA_NUT BEFORE INSERT ON ZV_NUT FOR EACH ROW EXECUTE FUNCTION TESTE_FALHA_COPIA()");
    dialogo->ed_Refbas->setText(QStringLiteral("DUP-5"));
    Item(5311, 5321, QStringLiteral("DUP5-1"));
    Item(5311, 5322, QStringLiteral("DUP5-2"));
    Item(5312, 5321, QStringLiteral("DUP5-3"));
    dialogo->bt_Ok->click();
    // Removed before the assertions, which could end the test with the trigger still in place.
    Executa("DROP TRIGGER TG_TESTE_FALHA_NUT ON ZV_NUT");
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas[0].mensagem.startsWith(QStringLiteral("Erro ao duplicar produto!\r\n"))) << caixas[0].mensagem.toStdString();
    EXPECT_TRUE(caixas[0].mensagem.contains(QStringLiteral("falha injetada")));
    EXPECT_NE(dialogo->result(), QDialog::Accepted);
    EXPECT_TRUE(dialogo->isVisible());
    // Tables of the product, of its items and of their links alike: a row left in any of them
    // would mean that part of the copy was confirmed on its own.
    for (const char* t : {"ZV_PRO", "ZV_GRA", "ZV_PRE", "ZV_CXG", "ZV_KIT", "ZV_SIM", "ZV_PPA"})
        EXPECT_EQ(Novos(t), 0) << t;
    EXPECT_EQ(Conexao()->InTransaction(), false);
}

// ---------------------------------------------------------------- grade replication

class Replicacao : public CopiaProduto {
protected:
    // The settings file is named before `Prepara`, which reads the last price option from it. It
    // lies in a temporary directory made for each test, so no option carries over from one test to
    // another.
    void SetUp() override
    {
        CopiaProduto::SetUp();
        dm = std::make_unique<TdmReplicaGrade>(nullptr, Conexao());
        dialogo = Mostra(new TfrmReplicaGrade(nullptr, dm.get()));
        dialogo->ArquivoIni = ini.filePath(QStringLiteral("ZELVAR.INI"));
        dialogo->Prepara(531, {QStringLiteral("001;  177;5312;5321;")});
    }
    // As in the duplication: the dialog is closed, deleted by hand, and only then is its data
    // module released.
    void TearDown() override
    {
        CopiaProduto::TearDown();
        delete dialogo;
        dm.reset();
    }
    // A product of the shoe grade with the black 39 (price 30 and a price 0 in table 1,
    // replacement cost 20) and the brown 39 (cost 0); `semPositivos`: 0 where 30 and 20 were.
    static void CriaAlvo(const QString& codigo, const QString& descricao, bool semPositivos = false)
    {
        // The target has neither item 5312/5321, which is the one to be copied, so the copy meets
        // no conflict. Its brown item has price and cost 0 in each variant, to show that zeros are
        // not taken as values.
        const QString preco = semPositivos ? QStringLiteral("0") : QStringLiteral("30");
        const QString custo = semPositivos ? QStringLiteral("0") : QStringLiteral("20");
        Executa("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESMAT, ESPMAT, REFBAS, CODGRA, SIGNAT) VALUES ('001', '" + codigo + "', '"
                + descricao + "', 'X', 'R" + codigo.trimmed() + "', 531, 1)");
        Executa("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CUSREP) VALUES ('001', '" + codigo
                + "', 5311, 5322, NULL, " + custo + "), ('001', '" + codigo + "', 5312, 5322, NULL, 0)");
        Executa("INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV) VALUES ('001', '" + codigo
                + "', 5311, 5322, '001', 1, " + preco + "), ('001', '" + codigo + "', 5312, 5322, '001', 1, 0)");
    }
    // Searches by the beginning of the description, the filter used by most of these tests.
    void Pesquisa(const QString& inicio)
    {
        dialogo->edProdutoInicia->setText(inicio);
        dialogo->btnPesquisa->click();
    }
    std::unique_ptr<TdmReplicaGrade> dm;
    TfrmReplicaGrade* dialogo = nullptr;
    QTemporaryDir ini;
};

TEST_F(Replicacao, CopiaParaDoisProdutosEmCadaOpcaoDePreco)
{
    // Expected values for one price option: first on a target that has positive values, then on
    // one that has only zeros.
    struct Caso {
        int opcao;
        int preco, custo;               // on the targets with positive values
        int precoSemPositivo, custoSemPositivo; // on a target without any; -1: null
    };
    // Turns null into -1, so that "no value" can be told from a stored 0; `toInt()` alone gives 0
    // for both.
    const auto numero = [](const QVariant& v) { return v.isNull() ? -1 : v.toInt(); };
    int n = 0;
    // Option 0 takes the source's price and cost, 120 and 60, whatever the target has. Option 1
    // uses the target's own positive values, 30 and 20, passes over its zeros, and leaves null
    // when it finds none. Option 2 writes 0.
    for (const Caso& c : {Caso{0, 120, 60, 120, 60}, Caso{1, 30, 20, -1, -1}, Caso{2, 0, 0, 0, 0}}) {
        SCOPED_TRACE(c.opcao);
        ++n;
        // Codes of five characters that differ in each round: "  911", "  912" and "  913" in the
        // first, "  921" and so on in the second. The rounds share a database, so reused codes
        // would clash.
        const QString a = QStringLiteral("  9") + QString::number(n) + QLatin1Char('1');
        const QString b = QStringLiteral("  9") + QString::number(n) + QLatin1Char('2');
        const QString zero = QStringLiteral("  9") + QString::number(n) + QLatin1Char('3');
        CriaAlvo(a, QStringLiteral("ALVO%1 A").arg(n));
        CriaAlvo(b, QStringLiteral("ALVO%1 B").arg(n));
        CriaAlvo(zero, QStringLiteral("ALVO%1 C").arg(n), true);
        caixas.clear();
        // The dialog was accepted in the round before; preparing it again brings it back to the
        // search with the same source item.
        dialogo->Prepara(531, {QStringLiteral("001;  177;5312;5321;")});
        Pesquisa(QStringLiteral("ALVO%1").arg(n));
        ASSERT_TRUE(dialogo->Escolhendo());
        // The three targets of this round only: the round's number is part of the description
        // searched for.
        ASSERT_EQ(dm->qr_Pro->RecordCount(), 3);
        dialogo->bt_MarcaTodos->click();
        dialogo->cb_Preco->setCurrentIndex(c.opcao);
        dialogo->btnOK->click();
        ASSERT_TRUE(caixas.isEmpty()) << Mensagens().join("|").toStdString();
        EXPECT_EQ(dialogo->result(), QDialog::Accepted);
        for (const QString& alvo : {a, b, zero}) {
            SCOPED_TRACE(alvo.toStdString());
            const QString item = " WHERE FILMAT = '001' AND CODMAT = '" + alvo + "' AND CODCOR = 5312 AND CODTAM = 5321";
            EXPECT_EQ(Conta("ZV_GRA" + item + " AND REFPRO IS NULL"), 1);
            // The target with only zeros has its own expectation; it differs from the others in
            // option 1 alone.
            EXPECT_EQ(numero(Valor("SELECT CUSREP FROM ZV_GRA" + item)), alvo == zero ? c.custoSemPositivo : c.custo);
            EXPECT_EQ(numero(Valor("SELECT PRECOV FROM ZV_PRE" + item + " AND CODPRE = 1")),
                      alvo == zero ? c.precoSemPositivo : c.preco);
            // The item's own rows go with it (its nutrition facts); the kit that holds it as
            // a component and the item it is similar to do not.
            EXPECT_EQ(Conta("ZV_NUT" + item), 1);
            const QString doAlvo = " WHERE CODMAT = '" + alvo + "'";
            // Each table is checked from both sides, with the target as owner of the row and as
            // the item it refers to.
            EXPECT_EQ(Conta("ZV_KIT" + doAlvo) + Conta("ZV_KIT WHERE CODITE = '" + alvo + "'"), 0);
            EXPECT_EQ(Conta("ZV_SIM" + doAlvo) + Conta("ZV_SIM WHERE CODSIM = '" + alvo + "'"), 0);
        }
        // The option is offered again next time.
        EXPECT_EQ(TIniFile(dialogo->ArquivoIni).ReadInteger("REPLICA_GRADE", "PRECO_CUSTO", -1), c.opcao);
        // The combo is moved to another option first (2 wraps round to 0). Otherwise the check
        // below would pass even if `Prepara` did not read the stored one.
        dialogo->cb_Preco->setCurrentIndex((c.opcao + 1) % 3);
        dialogo->Prepara(531, {QStringLiteral("001;  177;5312;5321;")});
        EXPECT_EQ(dialogo->cb_Preco->currentIndex(), c.opcao);
    }
    // The source keeps its rows.
    EXPECT_EQ(Conta("ZV_GRA WHERE CODMAT = '  177'"), 3);
    EXPECT_EQ(Conta("ZV_NUT WHERE CODMAT = '  177'"), 1);
}

TEST_F(Replicacao, FiltrosPerguntaEProdutoEditadoNuncaCandidato)
{
    // Its reference is made from its code, R9201, which is used further down.
    CriaAlvo(QStringLiteral(" 9201"), QStringLiteral("FILTRO A"));
    resposta = idNo;
    // Two letters are a beginning short enough to bring up the long-search question; the longer
    // ones in the other tests are searched without it. No stops the search there.
    Pesquisa(QStringLiteral("FI"));
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Esta pesquisa fará uma busca demorada. Confirma mesmo assim?")});
    EXPECT_FALSE(dialogo->Escolhendo());

    // "Básica": its reference first, then the same chain (the hidden producer filter, the
    // long-search question), which only stays out of the query.
    const QString demorada = QStringLiteral("Esta pesquisa fará uma busca demorada. Confirma mesmo assim?");
    caixas.clear();
    dialogo->ckREFBAS->setChecked(true);
    dialogo->btnPesquisa->click();
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Informe o código da referência básica do produto")});
    caixas.clear();
    dialogo->edREFBAS->setText(QStringLiteral("PR177"));
    // With the reference now filled in, the check moves on to the producer, which is marked but
    // empty.
    dialogo->CheckBoxMarca->setChecked(true);
    dialogo->btnPesquisa->click();
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Informe o produtor")});
    dialogo->CheckBoxMarca->setChecked(false);
    caixas.clear();
    dialogo->btnPesquisa->click();
    EXPECT_EQ(Mensagens(), QStringList{demorada});
    EXPECT_FALSE(dialogo->Escolhendo());
    caixas.clear();
    resposta = idYes;
    // The answer is now Yes, so the search runs. PR177 finds nothing to offer, since the product
    // being edited is kept out of its own list of targets.
    dialogo->btnPesquisa->click();
    EXPECT_EQ(Mensagens(), (QStringList{demorada, QStringLiteral("Nenhum produto satisfaz a condição")}));
    EXPECT_FALSE(dialogo->Escolhendo());

    // A search the database refuses is told, and the filters stay for another try.
    Executa("ALTER TABLE ZV_MAR RENAME TO ZV_MAR_FORA");
    caixas.clear();
    // R9201 belongs to the target made above, so the only thing that can stop this search is the
    // renamed table. The name is restored right after the click, before the checks.
    dialogo->edREFBAS->setText(QStringLiteral("R9201"));
    dialogo->btnPesquisa->click();
    Executa("ALTER TABLE ZV_MAR_FORA RENAME TO ZV_MAR");
    // The first box is the long-search question, answered Yes, and the second is the error.
    ASSERT_EQ(caixas.size(), 2);
    EXPECT_EQ(caixas[1].titulo, QStringLiteral("Erro"));
    EXPECT_TRUE(caixas[1].mensagem.contains(QStringLiteral("zv_mar"), Qt::CaseInsensitive)) << caixas[1].mensagem.toStdString();
    EXPECT_FALSE(dialogo->Escolhendo());
    EXPECT_TRUE(dialogo->btnPesquisa->isEnabled());

    caixas.clear();
    dialogo->btnPesquisa->click();
    // The same filters, untouched since the failure, now find the one target.
    ASSERT_TRUE(dialogo->Escolhendo());
    EXPECT_EQ(dm->qr_Pro->RecordCount(), 1);
    // No product was marked, so OK has to refuse and not close with nothing done.
    dialogo->btnOK->click();
    EXPECT_EQ(Mensagens().last(), QStringLiteral("Nenhum produto foi selecionado!"));
    // A quote typed in a filter is a character like any other.
    dialogo->btnCancelar->click();
    dialogo->ckREFBAS->setChecked(false);
    caixas.clear();
    // With No as the answer, a long-search question would stop the search and show in the list of
    // messages. The only message expected is the one of a search that ran and found nothing, which
    // also proves that the quote did not break the statement.
    resposta = idNo;
    Pesquisa(QStringLiteral("FIL'TRO"));
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Nenhum produto satisfaz a condição")});
}

TEST_F(Replicacao, ConflitoBloqueiaTudoEFalhaInjetadaNaoDeixaNada)
{
    CriaAlvo(QStringLiteral(" 9301"), QStringLiteral("CONFLITO A"));
    CriaAlvo(QStringLiteral(" 9302"), QStringLiteral("CONFLITO B"));
    // Gives the second target the very item about to be copied.
    Executa("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM) VALUES ('001', ' 9302', 5312, 5321)");
    Pesquisa(QStringLiteral("CONFLITO"));
    ASSERT_TRUE(dialogo->Escolhendo());
    dialogo->bt_MarcaTodos->click();
    dialogo->btnOK->click();
    ASSERT_EQ(caixas.size(), 1);
    // The line names the product by reference and description, with the item it already has in
    // brackets, division and subdivision: MARROM-38. The other target is not listed.
    EXPECT_EQ(caixas[0].mensagem.toStdString(),
              "Os seguintes produtos já possuem alguma das grades selecionadas: \r\nR9302 - CONFLITO B - (MARROM-38)");
    // The product without a conflict also keeps just the two items it started with: the check is
    // made for all targets before anything is written.
    EXPECT_EQ(Conta("ZV_GRA WHERE CODMAT = ' 9301'"), 2);

    // Without the conflicting product, a failure in a later table undoes the whole copy.
    Executa("DELETE FROM ZV_GRA WHERE CODMAT = ' 9302' AND CODCOR = 5312 AND CODTAM = 5321");
    Executa("CREATE OR REPLACE FUNCTION TESTE_FALHA_COPIA() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "RAISE EXCEPTION 'falha injetada'; END $$");
    // Created only now, because `CriaAlvo` inserts prices as well and would have been refused. The
    // grade rows are written before the prices, so there is something to undo when this one fires.
    Executa("CREATE TRIGGER TG_TESTE_FALHA_PRE BEFORE INSERT ON ZV_PRE FOR EACH ROW EXECUTE FUNCTION TESTE_FALHA_COPIA()");
    caixas.clear();
    // Both products are still marked from before, so OK is enough to try again.
    dialogo->btnOK->click();
    Executa("DROP TRIGGER TG_TESTE_FALHA_PRE ON ZV_PRE");
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas[0].mensagem.startsWith(QStringLiteral("Erro ao replicar grade!\r\n")));
    EXPECT_TRUE(dialogo->Escolhendo());
    // Two items for each of the two targets. Had the grade rows survived the failure there would
    // be six.
    EXPECT_EQ(Conta("ZV_GRA WHERE CODMAT IN (' 9301', ' 9302')"), 4);
    EXPECT_FALSE(Conexao()->InTransaction());
}

} // namespace
