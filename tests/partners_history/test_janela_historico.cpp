// "Histórico de Parceiro" driven offscreen as office staff use it, on the demo partner
// HISTORICO DEMONSTRACAO LTDA (001/500): the ways in, the search checks, the status tree,
// details loaded once while scrolling, the record view, the promise button's refusals, the
// financial tabs loaded once per search, the e-mail re-send (rows checked in the database),
// the attachments unpacked and opened, the printouts written to PDF and turned into pictures,
// and the per-user settings.
#include "ZVCGrade.h"
#include "ZVDHISPAR.h"
#include "ZVFCDPAR.h"
#include "ZVFHISPAR.h"
#include "ZVFHISPARREL.h"
#include "ZVFLCDIR.h"
#include "ZVFRELAT.h"
#include "ZVRDesigner.h"
#include "ZVRRelatorio.h"
#include "ZVRtf.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestDb.h"
#include "ZVTesteAbreArquivo.h"
#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUHistoricoParceiro.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "uCompact.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QDialog>
#include <memory>

void TTesteAbreArquivo::Abre(const QUrl& url)
{
    abertos << url.toLocalFile();
    QFile f(url.toLocalFile());
    // Reads the file at the moment it is opened, because the window deletes its temporary files on
    // closing. One text is appended per address, so abertos and conteudos keep the same indexes; a
    // file that can't be read adds an empty text.
    conteudos << (f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString());
}

// Takes the folder from the ZV_TEST_DATA environment variable, reads the script as UTF-8 and runs
// the whole text in one call as superuser. A script that can't be opened throws, which stops the
// suite's setup instead of letting the tests search tables without the demo rows.
void CarregaDadosHistorico(const QString& banco)
{
    QFile f(qEnvironmentVariable("ZV_TEST_DATA") + QStringLiteral("/historico.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("historico.sql not found");
    ExecutaComoSuperusuario(banco, QString::fromUtf8(f.readAll()));
}

namespace {

// Keeps handling events until at least ms milliseconds have passed. A plain sleep would hold back
// the window's timers, and the delayed loading of details could then never be observed.
void Espera(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Google Test builds a new object of this class for each test, so the recorded lists, the answer
// and the temporary folder start afresh every time. The database does not: it is loaded once for
// the whole suite.
class JanelaHistorico : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        // The base setup runs first, since the script is then loaded into the database named by
        // s_banco.
        ZVDatabaseTest::SetUpTestSuite();
        CarregaDadosHistorico(s_banco);
    }

protected:
    void SetUp() override
    {
        mensagens.clear();
        resposta = idYes;
        // Types from 3 up are treated as questions: the text goes to perguntas and the current
        // value of resposta is the answer, so a test can change its answer between two clicks.
        // Lower types go to mensagens and titulos, which grow together and share indexes, and are
        // answered with OK.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            if (m.tipo >= 3) {
                perguntas << m.mensagem;
                return resposta;
            }
            mensagens << m.mensagem;
            titulos << m.titulo;
            return int(idOK);
        });
        // RBPATH points inside the test's own temporary folder, which QTemporaryDir removes
        // together with the fixture.
        Conexao()->ExecSQL("UPDATE ZV_CFG SET RBPATH = " + SqlLiteral(pasta.filePath("relatorios")));
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        // One letter per permission, with permission n at index n - 1: 'S' grants and 'N' denies.
        // The tests that refuse permission 161 therefore change index 160, and those for 147
        // change index 146.
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
        // The selected partner is session state, so it is cleared to keep a partner chosen by an
        // earlier test out of this one.
        DefineParceiroSelecionado(QString(), QString());
        // The data module runs on the fixture's own connection. Rows a test writes inside an open
        // transaction are therefore visible to the window's queries before any commit.
        dm = std::make_unique<TdmHistParc>(nullptr, Conexao());
    }
    void TearDown() override
    {
        // Closing comes before deleting so that the window's closing code runs. The pointer is a
        // QPointer, so it is null when the window has already gone, and deleting null does
        // nothing.
        if (janela)
            janela->close();
        delete janela.data();
        // Objects released with deleteLater go away only when their DeferredDelete events are
        // delivered. No event loop runs between tests, so the delivery is forced here, while the
        // data module still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // These handlers live outside the fixture and several hold references to it or to a test's
        // local variables. Left in place, the next call would run a lambda over objects that no
        // longer exist.
        DefineRespostaMensagens(nullptr);
        DefineRespostaLocalizaDiretorio({});
        TfrmHistParc::DefineMostraParcela({});
        TfrmHistParc::DefineTesteImpressoraPadrao({});
        TFRMRELATORIOS::DefineRespostaSalvar({});
    }
    TfrmHistParc* Abre()
    {
        // The window has no parent and janela only watches it, so TearDown is what frees it. A
        // test that needs a second window deletes the first before calling this again, or the
        // earlier one would lose its only pointer here.
        janela = new TfrmHistParc(nullptr, dm.get());
        janela->show();
        return janela;
    }
    // Choosing an index from code does not emit activated, which Qt reserves for the user's
    // choice, so the signal is sent by hand to make the window react. A code that is not in the
    // list gives index -1, meaning no kind chosen.
    void Evento(const QString& codigo)
    {
        janela->ComboEvento->setCurrentIndex(janela->ComboEvento->findData(codigo));
        emit janela->ComboEvento->activated(janela->ComboEvento->currentIndex());
    }
    // Types the partner, picks the kind and searches, as a person does.
    void Pesquisa(const QString& codigo, const QString& parceiro = QStringLiteral("500"))
    {
        janela->ComboParCod->setText(parceiro);
        // Setting the text does not move the focus, so the routine for leaving the field is called
        // directly. It comes before the kind is picked and the search clicked, as it would when
        // someone tabs out.
        janela->ComboParCodExit();
        Evento(codigo);
        janela->btPesquisar->click();
    }
    // Checks only the named status nodes of the tree (the tree entered first, as a click does).
    void MarcaSo(const QStringList& marcados)
    {
        janela->TreeEnter();
        for (QTreeWidgetItemIterator it(janela->Tree); *it; ++it)
            if ((*it)->childCount() == 0)
                (*it)->setCheckState(0, marcados.contains((*it)->text(0)) ? Qt::Checked : Qt::Unchecked);
    }
    // Walks the events by record number from 1 and stops on the match, leaving the dataset on that
    // row. An empty key accepts the first event of the type. Keys are stored padded with blanks,
    // hence the trim. When nothing matches the dataset stays on the last row read, so callers
    // assert the result before using the row. Callers that need the details at once then call
    // CarregaDetalhesEvento instead of waiting for the scroll delay.
    bool VaiPara(const QString& tipo, const QString& chave = QString())
    {
        TZQuery* q = dm->DimEventos;
        for (int i = 1; i <= q->RecordCount(); ++i) {
            q->SetRecNo(i);
            if (q->FieldByName("TIPEVE").AsString() == tipo && (chave.isEmpty() || q->FieldByName("CHVEVE").AsString().trimmed() == chave))
                return true;
        }
        return false;
    }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    // The named columns of every row of a query, "|" between columns, one text per row.
    static QStringList Linhas(TZQuery* q, const QStringList& colunas)
    {
        QStringList r;
        // Moves the dataset itself, which is left on its last row; a test that needs a certain row
        // afterwards must set the record number again. An empty result gives an empty list.
        for (int i = 1; i <= q->RecordCount(); ++i) {
            q->SetRecNo(i);
            QStringList l;
            for (const QString& c : colunas)
                l << q->FieldByName(c).AsString().trimmed();
            r << l.join('|');
        }
        return r;
    }

    // Runs the printout; when the report window opens, writes its pages to a PDF and closes
    // it. Returns the pages written (0 when no report window opened).
    int ImprimePdf(const std::function<void()>& acao, const QString& pdf, QString* relatorio = nullptr,
                   const std::function<void()>& aberto = {})
    {
        TImpressaoTeste o;
        o.pdf = pdf;
        o.relatorio = relatorio;
        o.aberto = aberto;
        // A negative result is turned into 0, so callers can treat "no report" and "no pages"
        // alike.
        return std::max(0, ImprimeRelatorioDaAcao(acao, o));
    }
    // The first page of the PDF as a picture (pdftoppm), for the eye and for the check that it
    // holds print.
    QImage Figura(const QString& pdf) { return PrimeiraPaginaPdf(pdf); }
    // Counts the pixels darker than middle grey, so white paper and light shading add nothing. A
    // null picture has no width or height and gives 0, which fails the tests' minimum of 500 just
    // as a blank page does.
    static int PixelsEscuros(const QImage& img)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    ++n;
        return n;
    }

    // Owned by the fixture and destroyed after TearDown has deleted the window, which was given
    // the bare pointer.
    std::unique_ptr<TdmHistParc> dm;
    // Becomes null by itself when the window is destroyed, whoever destroys it.
    QPointer<TfrmHistParc> janela;
    QStringList mensagens, titulos, perguntas;
    int resposta = idYes;
    QTemporaryDir pasta;
};

TEST_F(JanelaHistorico, AbrePeloMenuEPeloCadastroDeParceiro)
{
    ASSERT_TRUE(JanelaRegistrada("frmHistParc"));
    std::unique_ptr<QWidget> pelaFabrica(FabricaJanela("frmHistParc")(nullptr));
    EXPECT_EQ(pelaFabrica->objectName(), "frmHistParc");
    EXPECT_EQ(pelaFabrica->windowTitle(), QString::fromUtf8("Histórico de Parceiro"));
    // Freed before the routine below runs, so the window found in frmHistParc is the one that
    // routine opened.
    pelaFabrica.reset();

    // The routine other windows call: the window opens on the partner and searches.
    ASSERT_TRUE(AbreHistoricoParceiro("001", "500"));
    // Watched through a QPointer because the window frees itself on closing; the later checks that
    // it is gone would otherwise read a dangling pointer.
    QPointer<TfrmHistParc> aberta = frmHistParc;
    ASSERT_TRUE(aberta);
    EXPECT_EQ(aberta->CodigoPesquisa(), "   500");
    EXPECT_EQ(FilialParceiroHistorico + "|" + CodigoParceiroHistorico, "001|   500");
    EXPECT_TRUE(aberta->lb_spc->isVisibleTo(aberta)) << "an open debtor registration";
    EXPECT_EQ(aberta->DBNOMPAR->text(), "HISTORICO DEMONSTRACAO LTDA");
    EXPECT_TRUE(aberta->Dm()->DimEventos->Active());
    // A code typed as 12 is the code with four blanks before it.
    ASSERT_TRUE(AbreHistoricoParceiro("002", "12"));
    EXPECT_EQ(aberta->CodigoPesquisa(), "    12");
    // A partner that does not exist leaves the window without a new search.
    EXPECT_FALSE(AbreHistoricoParceiro("001", "999999"));
    // The refused partner must leave the previous one in place: the code is still that of partner
    // 12.
    EXPECT_EQ(aberta->CodigoPesquisa(), "    12");
    aberta->close();
    // Closing only schedules the deletion, so the pending delete has to be delivered before the
    // pointers can be seen as null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(aberta) << "closing frees the window";
    EXPECT_FALSE(frmHistParc);

    // The partner register's "&Histórico": the partner's registration events, whatever kind
    // the user left chosen (here a corrupted one, which alone would stop the search).
    TIniFile(ObtemArquivoIni()).WriteString("_frmHistParcGERENTE", "SelEve", "xx");
    QPointer<TfrmParceiro> cadastro = new TfrmParceiro();
    cadastro->show();
    cadastro->EditCodigo->setText("500");
    // Setting the text from code does not emit editingFinished, and this signal is what makes the
    // register load the partner and enable its history button.
    emit cadastro->EditCodigo->editingFinished();
    ASSERT_TRUE(cadastro->btHistorico->isEnabled());
    mensagens.clear();
    cadastro->btHistorico->click();
    aberta = frmHistParc;
    ASSERT_TRUE(aberta);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join("; ").toStdString();
    EXPECT_EQ(aberta->ComboEvento->currentData().toString(), "06");
    EXPECT_EQ(aberta->FilialPesquisa() + "|" + aberta->CodigoPesquisa(), "001|   500");
    EXPECT_EQ(aberta->DBNOMPAR->text(), "HISTORICO DEMONSTRACAO LTDA");
    ASSERT_TRUE(aberta->Dm()->DimEventos->Active());
    EXPECT_EQ(aberta->Dm()->DimEventos->FieldByName("TIPEVE").AsString().trimmed(), "LOG");
    aberta->close();
    // Any question the register asks while closing is answered with No. The pointer is deleted
    // afterwards in case closing did not free the window.
    resposta = idNo;
    cadastro->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete cadastro.data();
}

// Starts with several conditions unmet at once and mends them one at a time, so the index of each
// message shows the order of the checks: dates, partner, status filters, kind. Both the dates and
// the partner are wrong at the first click, and the first message is about the dates.
TEST_F(JanelaHistorico, PesquisaRecusaNaOrdemDasVerificacoes)
{
    Abre();
    Evento("02");
    janela->ComboParCod->clear();
    janela->CheckBoxPer->click();
    janela->DtInicial->setDate(QDate(2026, 3, 1));
    janela->DtFinal->setDate(QDate(2026, 2, 1));
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens.value(0), QString::fromUtf8("Data inicial não pode ser maior que a data final!"));
    // The second click unchecks the period, so the reversed dates no longer matter and the missing
    // partner is reached.
    janela->CheckBoxPer->click();
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens.value(1), "Informe o parceiro!");
    janela->ComboParCod->setText("500");
    janela->ComboParCodExit();
    janela->bt_Desmarca->click();
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens.value(2), "Informe ao menos um filtro para a pesquisa!");
    janela->ComboEvento->setCurrentIndex(-1);
    // Setting the index from code does not trigger the rebuild that a user's choice does, so the
    // tree is rebuilt explicitly. With no kind it has no groups and the button to check them all
    // is disabled.
    janela->MontaArvoreFiltros();
    EXPECT_EQ(janela->Tree->topLevelItemCount(), 0);
    EXPECT_FALSE(janela->bt_Marca->isEnabled());
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens.value(3), "Informe o evento a considerar!");
    EXPECT_EQ(titulos.value(3), "Erro");
    EXPECT_FALSE(dm->DimEventos->Active());

    // With the period checked and no final date, the final date becomes today.
    janela->CheckBoxPer->click();
    janela->DtInicial->setDate(QDate(2026, 1, 1));
    // The minimum date is how the field holds "no date"; the search replaces it with today before
    // it runs.
    janela->DtFinal->setDate(janela->DtFinal->minimumDate());
    Pesquisa("02");
    EXPECT_EQ(janela->DtFinal->date(), QDate::currentDate());
    EXPECT_EQ(dm->DimEventos->RecordCount(), 3);
}

// Follows one tree through its states: built when a kind is picked, flagged as marked once it has
// been entered, rebuilt on picking a kind again, and locked for the kind that lists everything.
TEST_F(JanelaHistorico, ArvoreDeStatusEscolheOsEventos)
{
    Abre();
    Evento("02");
    EXPECT_EQ(janela->Tree->topLevelItemCount(), 1);
    EXPECT_EQ(janela->Tree->topLevelItem(0)->text(0), "Venda");
    EXPECT_TRUE(janela->comboProduto->isEnabled());
    EXPECT_FALSE(janela->ArvoreMarcada());
    MarcaSo({"Sem Pagto."});
    // The tags are the group's prefix plus "_Root" for the group, or the zero-based position for a
    // status: "ve_3" is the fourth status under "Venda".
    EXPECT_EQ(janela->Tree->topLevelItem(0)->data(0, Qt::UserRole).toString(), "ve_Root");
    EXPECT_EQ(janela->Tree->topLevelItem(0)->child(3)->data(0, Qt::UserRole).toString(), "ve_3");
    Pesquisa("02");
    // Picking the kind again rebuilds the tree untagged: all checked.
    Evento("02");
    EXPECT_FALSE(janela->ArvoreMarcada());
    MarcaSo({"Sem Pagto."});
    janela->btPesquisar->click();
    // Of the partner's three sales only 5001 is open with an open instalment, so this status alone
    // leaves one row.
    ASSERT_EQ(dm->DimEventos->RecordCount(), 1);
    EXPECT_EQ(dm->DimEventos->FieldByName("CHVEVE").AsString().trimmed(), "5001");
    EXPECT_TRUE(janela->btImpressao->isEnabled());
    EXPECT_TRUE(janela->MenuVendas->isEnabled());
    EXPECT_FALSE(janela->MenuCompras->isEnabled()) << "kind 02 enables Vendas only";

    // Toggling the group toggles its statuses.
    janela->Tree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    for (int i = 0; i < janela->Tree->topLevelItem(0)->childCount(); ++i)
        EXPECT_EQ(janela->Tree->topLevelItem(0)->child(i)->checkState(0), Qt::Unchecked);

    // "Todos os Eventos" rebuilds and locks the tree: no status condition.
    Evento("01");
    EXPECT_EQ(janela->Tree->topLevelItemCount(), 10);
    EXPECT_FALSE(janela->comboProduto->isEnabled());
    // Leaves only one status caption checked before searching. If the tree still counted, the list
    // would shrink to cancelled events; the count above 30 shows that the search for kind 01
    // ignored it.
    MarcaSo({"Canceladas"});
    janela->btPesquisar->click();
    EXPECT_FALSE(janela->Tree->isEnabled());
    EXPECT_FALSE(janela->bt_Marca->isEnabled());
    EXPECT_GT(dm->DimEventos->RecordCount(), 30);
    EXPECT_TRUE(janela->MenuCompras->isEnabled() && janela->MenuVendas->isEnabled() && janela->MenuCadastros->isEnabled());

    // Events grid: the columns and the blue rows.
    EXPECT_EQ(janela->grdEventos->CamposMostrados().mid(0, 6).join(",").toUpper(),
              "DATOPE,DESEVE,CODFIL,EVE_ID,SITEVE,VLREVE");
    Evento("03");
    janela->btPesquisar->click();
    // Positions 8 and 9 of the shown columns hold the due and payment dates, which this kind has
    // because its events are instalments.
    EXPECT_EQ(janela->grdEventos->CamposMostrados().mid(8, 2).join(",").toUpper(), "DATVEN,PAGAME");

    // No events: the message, and the panes closed.
    mensagens.clear();
    // Partner 100 has no event of kind 17. The empty result closes both the events and the items
    // datasets, so nothing of the previous search stays on screen.
    Pesquisa("17", "100");
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Não há nenhum evento para este parceiro.")});
    EXPECT_FALSE(dm->DimEventos->Active());
    EXPECT_FALSE(dm->Itens->Active());
}

// Loading is counted rather than timed: CargasDetalhes grows by one per load, so the test can tell
// a single delayed load from one load per row.
TEST_F(JanelaHistorico, DetalhesCarregamUmaVezAoRolarEMostramOQueCadaTipoTem)
{
    Abre();
    janela->DBComboOrd->setCurrentIndex(0);
    Pesquisa("01");
    const int depoisDaPesquisa = janela->CargasDetalhes();
    EXPECT_GE(depoisDaPesquisa, 1);
    janela->grdEventos->setFocus();
    for (int i = 0; i < 6; ++i) {
        QKeyEvent baixo(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(janela->grdEventos, &baixo);
        // The pauses of 40 ms are much shorter than the 300 ms delay, and each move starts the
        // delay again. The 450 ms wait further down is long enough for it to run out once.
        Espera(40);
    }
    EXPECT_EQ(janela->CargasDetalhes(), depoisDaPesquisa) << "nothing loads while the rows keep moving";
    EXPECT_GT(dm->DimEventos->RecNo(), 1);
    Espera(450);
    EXPECT_EQ(janela->CargasDetalhes(), depoisDaPesquisa + 1) << "one load, 300 ms after the last move";

    // A sale: its items without the kit component, and its instalments, whatever the focus.
    ASSERT_TRUE(VaiPara("VEN", "5001"));
    // The focus is moved away from the events grid on purpose, to show that loading the details
    // does not depend on it.
    janela->btPesquisar->setFocus();
    janela->CarregaDetalhesEvento();
    EXPECT_EQ(janela->TipoEventoAtual(), "VEN");
    EXPECT_EQ(dm->Itens->RecordCount(), 2);
    EXPECT_EQ(dm->Parcelas->RecordCount(), 2);
    EXPECT_TRUE(dm->Parcelas->FindField(QString::fromUtf8("Situação")));
    EXPECT_TRUE(janela->pn_Itens->isVisibleTo(janela));
    EXPECT_TRUE(janela->pn_Parcelas->isVisibleTo(janela));
    EXPECT_TRUE(janela->tb_Cobranca->isVisibleTo(janela));
    // The event goes to the grid's viewport, where a real right click lands, and needs the same
    // point in screen coordinates for placing a menu.
    QContextMenuEvent clique(QContextMenuEvent::Mouse, QPoint(5, 5), janela->grdItens->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(janela->grdItens->viewport(), &clique);
    EXPECT_FALSE(janela->me_EnviaMail->isVisible()) << "a sale has no pop-up";
    // A delivery after it: the items pane only.
    janela->grdEventos->setFocus();
    // This event has items but no instalments. The instalments of the sale before it must be
    // closed, not merely hidden, or they would pass for those of this event.
    ASSERT_TRUE(VaiPara("IRO"));
    janela->CarregaDetalhesEvento();
    EXPECT_EQ(dm->Itens->RecordCount(), 1);
    EXPECT_FALSE(dm->Parcelas->Active());
    EXPECT_FALSE(janela->pn_Parcelas->isVisibleTo(janela));
    // A register change: its text, no panes.
    ASSERT_TRUE(VaiPara("LOG", "1"));
    janela->CarregaDetalhesEvento();
    EXPECT_TRUE(janela->pnlMemoMSGEVE->isVisibleTo(janela));
    EXPECT_FALSE(janela->pn_Itens->isVisibleTo(janela));
    EXPECT_EQ(janela->DBMemoMSGEVE->toPlainText(), QString::fromUtf8("Parceiro incluído."));

    // The detail grids keep their column layout per grid and kind.
    const QString secao = "_frmHistParcgrdItensGERENTE_Todos os Eventos";
    EXPECT_EQ(janela->grdItens->IniAttributes.SectionName, secao);

    // Record view: a workflow event has none; a sale shows its record.
    mensagens.clear();
    ASSERT_TRUE(VaiPara("WOR"));
    janela->MostraDetalhesEvento();
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Não há dados detalhados a visualizar!")});
    ASSERT_TRUE(VaiPara("VEN", "5002"));
    QString titulo;
    // The record view is modal and blocks the call below until it closes. The timer is armed
    // beforehand and fires inside the dialog's own event loop, where it notes the title and
    // rejects the dialog; without it the call would not return.
    QTimer::singleShot(50, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            titulo = w->windowTitle();
            static_cast<QDialog*>(w)->reject();
        }
    });
    janela->MostraDetalhesEvento();
    EXPECT_EQ(titulo, "Detalhes da Venda");
    // The record's dataset is still open after the dialog closes, so its content can be checked
    // here.
    EXPECT_EQ(dm->Detalhes->FieldByName(QString::fromUtf8("Sequência")).AsString().trimmed(), "5002");
}

TEST_F(JanelaHistorico, PromessaDePagamentoRecusaOQueNaoPode)
{
    QStringList chamadas;
    // Replaces the instalment window with a recorder of the four key parts it is given. Returning
    // true reports the call as accepted, and the list stays empty for as long as the button
    // refuses.
    TfrmHistParc::DefineMostraParcela([&](const QString& f, const QString& s, const QString& p, const QString& q) {
        chamadas << f + "|" + s + "|" + p + "|" + q;
        return true;
    });
    Abre();
    Pesquisa("02");
    ASSERT_TRUE(VaiPara("VEN", "5001"));
    janela->CarregaDetalhesEvento();
    dm->Parcelas->SetRecNo(1);  // paid
    janela->bt_Cobranca->click();
    EXPECT_EQ(mensagens.value(0), QString::fromUtf8("Esta parcela não esta em Aberto. Não é possível alterar Data Promessa"));
    dm->Parcelas->SetRecNo(2);  // open
    janela->bt_Cobranca->click();
    EXPECT_TRUE(mensagens.value(1).startsWith(QString::fromUtf8("Gerente de Cobrança não cadastrado.")));
    // With a collection manager registered, the next click gets past that check and reaches the
    // one on permissions.
    Conexao()->ExecSQL("UPDATE ZV_CFG SET COB_FIL_GERENTE = '001', COB_COD_GERENTE = '     1'");
    QString permissoes(1000, QLatin1Char('S'));
    permissoes[160] = QLatin1Char('N');
    DefinePermissoesSessao(permissoes);
    janela->bt_Cobranca->click();
    EXPECT_EQ(mensagens.value(2),
              QString::fromUtf8("Usuário não tem permissão para gerar ou alterar cobrança para cliente (Cobrança -> 161 Gerar Cobrança)."));
    EXPECT_TRUE(chamadas.isEmpty());
    DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    janela->bt_Cobranca->click();
    // The key is passed on with its padding, as the database stores it: ten characters for the
    // sequence and two each for the instalment and its sub-number.
    EXPECT_EQ(chamadas, QStringList{"001|      5001| 2| 0"});
    // Still the three refusals from before: the click that succeeded added no message.
    EXPECT_EQ(mensagens.size(), 3);
}

// Pages are numbered as PaginaCarregada takes them: 1 events, 2 chart, 3 summary, 4 debts. Each is
// loaded when its tab is shown, and a new search makes all of them stale.
TEST_F(JanelaHistorico, AbasFinanceirasCarregamUmaVezPorPesquisa)
{
    Abre();
    Pesquisa("01");
    EXPECT_TRUE(janela->PaginaCarregada(1));
    EXPECT_FALSE(janela->PaginaCarregada(2) || janela->PaginaCarregada(3) || janela->PaginaCarregada(4));
    const int resumo = janela->PageControl2->indexOf(janela->tsResumo);
    EXPECT_FALSE(janela->PageControl2->isTabVisible(resumo)) << "hidden until a summary is loaded";

    janela->PageControl2->setCurrentWidget(janela->tsResumo);
    ASSERT_TRUE(janela->PaginaCarregada(3));
    EXPECT_TRUE(janela->PageControl2->isTabVisible(resumo));
    // Receivable: 150 overdue + 305 received; payable: 250 overdue + 250 paid.
    EXPECT_EQ(janela->ValorResumo("RFC_VLRVEN")->text(), "150,00");
    EXPECT_EQ(janela->ValorResumo("RFF_VLRPGT")->text(), "250,00");
    // The balance is what was and will be received less what was and will be paid: 150 + 305 = 455
    // against 250 + 250 = 500 gives -45. The label is searched for the amount only, and the sign
    // is checked on the dataset's value.
    EXPECT_TRUE(janela->ValorResumo("VLRSAL")->text().contains("45,00"));
    EXPECT_DOUBLE_EQ(dm->RFP->FieldByName("VLRSAL").AsFloat(), -45.0);
    EXPECT_TRUE(janela->ValorResumo("VLRSAL")->styleSheet().contains("red")) << "a negative total is red";
    EXPECT_DOUBLE_EQ(dm->RFP->FieldByName("MEDATR").AsFloat(), 2.5) << "10 days over 4 instalments";
    EXPECT_EQ(janela->ValorResumo("ULTCOMFORMAT")->text(), "05/03/2026");
    EXPECT_EQ(janela->DB_renego->text(), "     1");

    janela->PageControl2->setCurrentWidget(janela->pg_Dividas);
    ASSERT_TRUE(janela->PaginaCarregada(4));
    EXPECT_EQ(dm->qr_Divida->RecordCount(), 3) << "every company with the same CNPJ root";
    // The three debts are 150.00, 75.00 and 200.00. The window's own total and the grid's footer
    // are compared separately, since each could differ from the rows.
    EXPECT_DOUBLE_EQ(janela->TotalDividas(), 425.0) << "an instalment's bank fee is not owed";
    EXPECT_EQ(janela->gd_Dividas->TextoRodape("VLRDIV"), "425,00");

    janela->PageControl2->setCurrentWidget(janela->tsGrafico);
    ASSERT_TRUE(janela->PaginaCarregada(2));
    // The month alone labels the bar of type C and the month followed by " -" the bar of type V.
    // February has only the second, so no empty bar is made for the first.
    EXPECT_EQ(RotulosGraficoHistorico(janela->DBChartBar), (QStringList{"01/2026", "01/2026 -", "02/2026 -"}));

    // A new search unloads every page and loads only the active one.
    janela->btPesquisar->click();
    EXPECT_TRUE(janela->PaginaCarregada(2));
    EXPECT_FALSE(janela->PaginaCarregada(1) || janela->PaginaCarregada(3) || janela->PaginaCarregada(4));
    EXPECT_FALSE(dm->RFP->Active());

    // Without permission 147 the summary is not shown.
    QString permissoes(1000, QLatin1Char('S'));
    permissoes[146] = QLatin1Char('N');
    DefinePermissoesSessao(permissoes);
    mensagens.clear();
    // Called directly because the summary's tab may be hidden after the new search. Without the
    // permission the message appears and the summary's dataset stays closed.
    janela->AbreResumoFinanceiro(0);
    EXPECT_EQ(mensagens.value(0),
              QString::fromUtf8("Você não tem a permissão \"147 - Ver pagamentos a funcionários\", alguns dados financeiros não serão exibidos!"));
    EXPECT_FALSE(dm->RFP->Active());
}

TEST_F(JanelaHistorico, ReenviaEmailEAbreOsAnexos)
{
    // The attachment's bundle under the public folder.
    const QString publica = pasta.filePath("publico");
    QDir().mkpath(publica + "/anexos/historico");
    {
        QFile f(pasta.filePath("contrato.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Contrato de fornecimento assinado.");
    }
    // Packs a real file in the format the window unpacks, so that viewing and saving can be
    // checked by content and not only by name. The progress display is turned off because nobody
    // is there to watch it.
    TCompactFile c;
    c.MostreProgresso = false;
    c.Files = {pasta.filePath("contrato.txt")};
    c.Compacta(publica + "/anexos/historico/contrato.txt.cpt", 1);
    Conexao()->ExecSQL("UPDATE ZV_CFG SET PATH_ARQUIVOS = " + SqlLiteral(publica));
    // A second attachment of the same message whose bundle does not exist on disk. It makes
    // re-sending, viewing and saving meet one good and one missing file in the same run.
    Conexao()->ExecSQL("INSERT INTO ZV_ANX (CODFIL, SEQUEN, SEQMAI, NOMANX, ANEXO) "
                       "VALUES ('001', '      9992', '      9991', 'ausente.txt', 'anexos/historico/ausente.txt.cpt')");

    Abre();
    Pesquisa("14");
    janela->grdEventos->setFocus();
    janela->CarregaDetalhesEvento();
    EXPECT_EQ(dm->Itens->RecordCount(), 1);
    EXPECT_EQ(dm->Parcelas->RecordCount(), 2);
    EXPECT_TRUE(janela->bt_EnviaMail->isEnabled());
    EXPECT_TRUE(janela->pn_BtnEnviaMail->isVisibleTo(janela));
    // A right click on the message or on its attachments pops up their menus.
    for (auto [grade, menu] : {std::pair<TZGrade*, QMenu*>{janela->grdItens, janela->me_EnviaMail},
                               std::pair<TZGrade*, QMenu*>{janela->grdParcelas, janela->me_AnexoMail}}) {
        QContextMenuEvent clique(QContextMenuEvent::Mouse, QPoint(5, 5), grade->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(grade->viewport(), &clique);
        EXPECT_TRUE(menu->isVisible()) << grade->objectName().toStdString();
        // Hidden before the next turn, so that each check sees only the menu its own click opened.
        menu->hide();
    }

    const int antes = Valor("SELECT COUNT(*) FROM ZV_MAI").toInt();
    resposta = idNo;
    janela->bt_EnviaMail->click();
    EXPECT_EQ(perguntas, QStringList{"Tem certeza de que quer re-enviar este E-Mail?"});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_MAI").toInt(), antes) << "No queues nothing";

    // Working in branch 002 now: the copy is queued there.
    FilialAtual = "002";
    resposta = idYes;
    mensagens.clear();
    janela->bt_EnviaMail->click();
    // The missing file is reported, but it does not stop the re-send: the confirmation follows it.
    EXPECT_EQ(mensagens, (QStringList{QString::fromUtf8("Arquivo em anexo não existe."), "E-Mail foi Re-enviado!"}));
    // The script's message is in branch 001, so looking in branch 002 finds the copy without
    // knowing its number beforehand. The number is ten characters wide like the stored keys.
    const QString novo = Valor("SELECT SEQUEN FROM ZV_MAI WHERE CODFIL = '002'").toString();
    EXPECT_EQ(novo.size(), 10);
    // Joins the copied columns into one text so that a single comparison covers them. The send
    // date of the copy must be null, shown as "sem envio", because it is queued and not yet sent.
    EXPECT_EQ(Valor("SELECT MAI_TO || '|' || MAI_FR || '|' || ASSUNT || '|' || TEXTOS || '|' || TIPMSG || '|' || FILCLI || CODCLI "
                    "|| '|' || FILUSU || CODUSU || '|' || EXCLUI || '|' || COALESCE(TO_CHAR(DATENV, 'YYYY'), 'sem envio') "
                    "FROM ZV_MAI WHERE CODFIL = '002'").toString(),
              "financeiro@historico.com.br|loja@demonstracao.com.br|Contrato de fornecimento|Segue o contrato assinado.|E|001   500|001  1|F|sem envio");
    // The missing attachment keeps its row and name in the copy but has no bundle path, while the
    // good one points to the same bundle as the original. Ordering by name makes the joined text
    // predictable.
    EXPECT_EQ(Valor("SELECT STRING_AGG(NOMANX || '=' || COALESCE(ANEXO, '(vazio)'), ';' ORDER BY NOMANX) FROM ZV_ANX "
                    "WHERE CODFIL = '002' AND SEQMAI = " + SqlLiteral(novo)).toString(),
              "ausente.txt=(vazio);contrato.txt=anexos/historico/contrato.txt.cpt");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_MAI WHERE CODFIL = '001' AND SEQUEN = '      9991' AND DATENV IS NOT NULL").toInt(), 1)
        << "the message re-sent is not changed";

    // A failure while queueing leaves nothing behind.
    Conexao()->ExecSQL("ALTER TABLE ZV_ANX ADD CONSTRAINT CK_TESTE CHECK (NOMANX <> 'ausente.txt') NOT VALID");
    mensagens.clear();
    const int depois = Valor("SELECT COUNT(*) FROM ZV_MAI").toInt();
    janela->bt_EnviaMail->click();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_MAI").toInt(), depois) << "message and attachments or nothing";
    EXPECT_EQ(mensagens.size(), 2);
    // The failure must also end the transaction, or later statements on this shared connection
    // would run inside it.
    EXPECT_FALSE(Conexao()->InTransaction());

    // Viewing: each attachment unpacked into the temporary folder and opened.
    TTesteAbreArquivo desktop;
    janela->ime_VisualizaAnexo->trigger();
    // Viewed twice on purpose: the second view makes a file of its own, so two temporary files are
    // remembered for deletion although there is one bundle.
    janela->ime_VisualizaAnexo->trigger();
    ASSERT_EQ(desktop.abertos.size(), 2) << "the bundle that exists, opened twice";
    EXPECT_EQ(desktop.conteudos.value(0), "Contrato de fornecimento assinado.");
    EXPECT_TRUE(desktop.abertos[0].startsWith(ObtemPastaTemporaria()));
    EXPECT_EQ(janela->ArquivosTemporarios().size(), 2);
    // Saving: into the chosen folder.
    const QString escolhida = pasta.filePath("salvos");
    QDir().mkpath(escolhida);
    // Answers the folder dialog: the choice is returned through the reference parameter and true
    // means the user confirmed it.
    DefineRespostaLocalizaDiretorio([&](QString& p) {
        p = escolhida;
        return true;
    });
    janela->ime_SalvaAnexos->trigger();
    EXPECT_TRUE(QFile::exists(escolhida + "/contrato.txt"));
    // The path is kept before the window closes, so the check afterwards looks for the very file
    // that was opened.
    const QString temporario = desktop.abertos[0];
    janela->close();
    EXPECT_FALSE(QFile::exists(temporario)) << "closing deletes the files opened for viewing";
}

TEST_F(JanelaHistorico, ImprimeCadaRelatorioEmPdf)
{
    Conexao()->ExecSQL("INSERT INTO ZV_CON (FILCLI, CODCLI, SEQCON, CONTAT, E_MAIL, TELCON) "
                       "VALUES ('001', '   500', 1, 'ANA COMPRAS', 'ana@historico.com.br', '1199998888')");
    Abre();
    Pesquisa("01");
    mensagens.clear();
    // The button itself prints nothing; without a choice from its menu it only tells the user to
    // pick a layout.
    janela->btImpressaoClick();
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Escolha um modelo de impressão pressionando a seta ao lado deste botão")});

    // The Resumo tab appears once a printout loaded the summary (mode 0) and hides again when
    // a sales printout reads it with another tab active (mode 1).
    struct Caso {
        const char* nome;
        std::function<void(TfrmHistParc*)> acao;
        const char* relatorio;
        bool resumoVisivel;
    };
    // The cases share one window and run in this order, so the expected state of the tab depends
    // on the printouts before it. Moving a case can change what the next ones should show.
    const Caso casos[] = {
        {"vendas", [](TfrmHistParc* j) { j->btImpVenClick(); }, "rpHisParVenda", false},
        {"compras", [](TfrmHistParc* j) { j->btImpComClick(); }, "rpHisParCompra", true},
        {"cadastro", [](TfrmHistParc* j) { j->btImpCadClick(); }, "rpHisParCadastros", true},
        {"eventos", [](TfrmHistParc* j) { j->MenuEventosClick(); }, "rpHistParEventos", true},
        {"resumo", [](TfrmHistParc* j) { j->MenuResumoClick(); }, "rpResumoFinanceiro", true},
        {"dividas", [](TfrmHistParc* j) { j->MenuImpDividasClick(); }, "rpDivida", true},
        {"vendasitens", [](TfrmHistParc* j) { j->MenuImpVenItePadraoClick(); }, "rpHisParVendaItens", false},
    };
    for (const Caso& c : casos) {
        mensagens.clear();
        const QString pdf = pasta.filePath(QString::fromLatin1(c.nome) + ".pdf");
        QString relatorio;
        EXPECT_GE(ImprimePdf([&] { c.acao(janela); }, pdf, &relatorio), 1) << c.nome;
        EXPECT_EQ(relatorio, c.relatorio);
        EXPECT_TRUE(mensagens.isEmpty()) << c.nome << ": " << mensagens.join("; ").toStdString();
        const QImage figura = Figura(pdf);
        ASSERT_FALSE(figura.isNull()) << c.nome;
        // Even a page holding little more than headings has far more dark pixels than this, while
        // an empty one has none. The limit tells print from no print and does not judge the
        // layout.
        EXPECT_GT(PixelsEscuros(figura), 500) << c.nome << " has print on its page";
        EXPECT_EQ(janela->PageControl2->isTabVisible(janela->PageControl2->indexOf(janela->tsResumo)), c.resumoVisivel) << c.nome;
    }
    // After "Vendas/Itens" the items filter and the after-scroll hook are gone.
    EXPECT_FALSE(dm->DimHistoricoItem->Filtered());
    EXPECT_FALSE(dm->DimHistorico->AfterScroll);

    // The chart needs a default printer.
    TfrmHistParc::DefineTesteImpressoraPadrao([] { return false; });
    mensagens.clear();
    EXPECT_EQ(ImprimePdf([&] { janela->MenuGraficoClick(); }, pasta.filePath("grafico0.pdf")), 0);
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Não é possível utilizar esta opção de impressão sem uma impressora padrão configurada no Windows.")});
    TfrmHistParc::DefineTesteImpressoraPadrao([] { return true; });
    QString relatorio;
    EXPECT_EQ(ImprimePdf([&] { janela->MenuGraficoClick(); }, pasta.filePath("grafico.pdf"), &relatorio), 1);
    EXPECT_EQ(relatorio, "QuickcharBar");
    // Printing the chart also brings its tab to the front, so the chart on screen is the one
    // printed.
    EXPECT_EQ(janela->PageControl2->currentWidget(), janela->tsGrafico);
    EXPECT_GT(PixelsEscuros(Figura(pasta.filePath("grafico.pdf"))), 500);
}

// What the printouts read, row by row: the instalment columns of sales and purchases, the
// purchases' status filter, the register card's address, credit-protection and guarantor
// columns, the contacts' phones, and each sale's own items. The extra rows live only in this
// test's transaction.
TEST_F(JanelaHistorico, RelatoriosLeemOsValoresDeCadaLinha)
{
    TZConnection* c = Conexao();
    c->StartTransaction();
    // Rolls back when the test function is left, also when a failed ASSERT returns early, so the
    // extra rows never reach the other tests. The check for an open transaction keeps it from
    // rolling back twice.
    struct Desfaz {
        TZConnection* c;
        ~Desfaz()
        {
            if (c->InTransaction())
                c->Rollback();
        }
    } desfaz{c};
    // The rows are chosen so that a wrong join shows: two sales share sequence 5001 in different
    // branches, one instalment has a sub-number, and only one sale is billed at the partner's
    // address.
    for (const char* sql : {
             // A sub-instalment, the sale billed at the partner's address, a second sale of the same
             // sequence in another branch (sequences are per branch) with items of its own.
             "INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, VLRTAX, FLGEST, VLRPGT, FILUSU, CODUSU) "
             "VALUES ('001', '      5001', ' 2', ' 1', '2026-04-15', 50.00, 0, 'A', 0, '001', '  1')",
             "UPDATE ZV_VEN SET FILFAT = '001', ENDFAT = 1 WHERE CODFIL = '001' AND SEQUEN = '      5001'",
             "INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, FLGEST, VLRLIQ, LANVEN, FILUSU, CODUSU, FILPGT, CODPGT, NUMNOT) "
             "VALUES ('002', '      5001', '001', '   500', '2026-01-16 10:00:00', 'Q', 40.00, 'T', '001', '  1', '001', '001', '9001')",
             "INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, VLRTAX, FLGEST, PAGAME, VLRPGT, FILUSU, CODUSU) "
             "VALUES ('002', '      5001', ' 1', ' 0', '2026-01-16', 40.00, 0, 'P', '2026-01-16', 40.00, '001', '  1')",
             "INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRUNI, VLRMOV, SITKIT) "
             "VALUES ('002', '      5001', 1, '001', '005001', 1, 1, 1, 40.00, 40.00, '0')",
             // The returned purchase's payable.
             "INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT, DOCPGT, FILUSU, CODUSU) "
             "VALUES ('001', '      7002', ' 1', ' 0', '2026-03-10', 90.00, 'P', '2026-03-10', 90.00, '700002/1', '001', '  1')",
             // The register card: document type, region, street type, guarantor, credit-protection row.
             "UPDATE ZV_CLI SET TIPDOC = 'IE', FILFIA = '001', CODFIA = '   501' WHERE FILCLI = '001' AND CODCLI = '   500'",
             "UPDATE ZV_END SET REGIAO = 1 WHERE FILCLI = '001' AND CODCLI = '   500'",
             "INSERT INTO ZV_LOG (CODCEP, NOMLOG, TIPLOG) VALUES ('01001000', 'DAS FLORES', 'R')",
             "INSERT INTO ZV_SPC (FILCLI, CODCLI, CON_TC, CARLOJ, DDDCEL, NUMCEL, CODOCU) "
             "VALUES ('001', '   500', 'T', 'T', '11', '999990000', 1)",
             "INSERT INTO ZV_CON (FILCLI, CODCLI, SEQCON, CONTAT, DDDTEL, TELCON, CELCON, RETPRO) "
             "VALUES ('001', '   500', 1, 'ANA COMPRAS', '11', '32221111', '988887777', 'Retorna na segunda')"})
        c->ExecSQL(QString::fromUtf8(sql));

    Abre();
    Pesquisa("01");
    janela->DBComboOrd->setCurrentIndex(4);  // by document and instalment
    // The sales, purchases and register card printouts all fill this one dataset. What it holds is
    // therefore the result of the last printout, and each comparison must follow its own printing.
    TZQuery* h = dm->DimHistorico;

    // Sales: one row per instalment; paid, due today and interest by the instalment's state.
    ASSERT_GE(ImprimePdf([&] { janela->btImpVenClick(); }, pasta.filePath("v.pdf")), 1);
    // The sub-instalment reads "2-1" and a plain one just "2". The sale of branch 002 is shown by
    // its note number, 9001, and not by its sequence, 5001. The place appears only on the rows of
    // the sale that was given a billing address.
    EXPECT_EQ(Linhas(h, {"DOCUME", "DOCPAR", "VLRPGT", "TELEFONE", "NUMFAX", "LOCTRA", "DDDCEL"}),
              (QStringList{"001/5001|1|155|(11) 33334444|(11) 33335555|SAO PAULO - CENTRO|11",
                           "001/5001|2|0|(11) 33334444|(11) 33335555|SAO PAULO - CENTRO|11",
                           "001/5001|2-1|0|(11) 33334444|(11) 33335555|SAO PAULO - CENTRO|11",
                           "001/5002|1|150|(11) 33334444|(11) 33335555||11",
                           "002/9001|1|40|(11) 33334444|(11) 33335555||11"}));
    for (int i = 1; i <= h->RecordCount(); ++i) {
        h->SetRecNo(i);
        const double parcela = h->FieldByName("VLRPAR").AsFloat(), aPagar = h->FieldByName("VLRAPG").AsFloat();
        const bool paga = h->FieldByName("VLRPGT").AsFloat() > 0;
        // Amount due and amount paid exclude each other: an instalment with a payment has nothing
        // due. An open one is due at its face value or more, and the interest is exactly the
        // difference, so 50.00 due at 50.00 carries none.
        EXPECT_EQ(aPagar == 0, paga) << "row " << i << ": only an open instalment is due";
        if (!paga) {
            EXPECT_GE(aPagar, parcela);
            EXPECT_DOUBLE_EQ(h->FieldByName("VLRJUR").AsFloat(), aPagar - parcela) << "row " << i;
        }
    }
    EXPECT_EQ(Linhas(dm->qrContatos, {"CONTAT", "NUMTEL", "NUMCEL", "RETPRO"}),
              QStringList{"ANA COMPRAS|(11) 32221111|988887777|Retorna na segunda"});

    // "Vendas/Itens": each sale's footer lists that sale's own items, by branch and sequence
    // (the footer prints once the next sale's row was read).
    QMap<QString, QStringList> itensDaVenda;
    ASSERT_GE(ImprimePdf([&] { janela->MenuImpVenItePadraoClick(); }, pasta.filePath("vi.pdf"), nullptr, [&] {
                  // The sale's document (as its header prints it) by branch and sequence.
                  QMap<QString, QString> documento;
                  for (int r = 1; r <= h->RecordCount(); ++r) {
                      h->SetRecNo(r);
                      // Branch and sequence form the key together. With the sequence alone the two
                      // sales numbered 5001 would fall on the same entry and their items would be
                      // mixed.
                      documento[h->FieldByName("CODFIL").AsString() + h->FieldByName("SEQUEN").AsString()] =
                          h->FieldByName("DOCUME").AsString().trimmed();
                  }
                  TZQuery* i = dm->DimHistoricoItem;
                  for (i->First(); !i->Eof(); i->Next())
                      itensDaVenda[documento.value(i->FieldByName("CODFIL").AsString() + i->FieldByName("SEQUEN").AsString())]
                          << i->FieldByName(QString::fromUtf8("Referência")).AsString().trimmed();
              }),
              1);
    // Two sales of branch 001 and the one added in branch 002.
    ASSERT_EQ(itensDaVenda.size(), 3);
    {
        QProcess texto;
        // The layout option keeps the columns of a line together and "-" sends the text to
        // standard output, so each printed item can be read as one line.
        texto.start("pdftotext", {"-layout", pasta.filePath("vi.pdf"), "-"});
        ASSERT_TRUE(texto.waitForFinished(30000));
        QMap<QString, QStringList> impressos;
        QString venda;
        for (const QString& l : QString::fromUtf8(texto.readAllStandardOutput()).split('\n')) {
            const QString t = l.trimmed();
            // A line beginning with "Venda " opens a sale, and its second word is the document.
            // Lines after it that begin with a known reference belong to that sale. References of
            // all the sales are tried, not just those of the current one, so an item printed under
            // the wrong sale appears in the comparison. The blank after the reference stops a
            // short one from matching the start of a longer one.
            if (t.startsWith("Venda "))
                venda = t.section(' ', 1, 1);
            else
                for (auto it = itensDaVenda.cbegin(); it != itensDaVenda.cend(); ++it)
                    for (const QString& ref : it.value())
                        if (!venda.isEmpty() && !ref.isEmpty() && t.startsWith(ref + " ") && !impressos[venda].contains(ref))
                            impressos[venda] << ref;
        }
        for (auto it = itensDaVenda.cbegin(); it != itensDaVenda.cend(); ++it) {
            QStringList esperado = it.value(), obtido = impressos.value(it.key());
            // The parser notes each reference once per sale, so repeats are dropped from the
            // expected list as well. Both lists are sorted because only membership is compared
            // here.
            esperado.removeDuplicates();
            esperado.sort();
            obtido.sort();
            EXPECT_EQ(obtido, esperado) << it.key().toStdString();
        }
    }
    // By date the two sales with the same sequence follow each other: still one group each.
    janela->DBComboOrd->setCurrentIndex(0);
    ASSERT_GE(ImprimePdf([&] { janela->MenuImpVenItePadraoClick(); }, pasta.filePath("vi0.pdf")), 1);
    QProcess texto;
    texto.start("pdftotext", {"-layout", pasta.filePath("vi0.pdf"), "-"});
    ASSERT_TRUE(texto.waitForFinished(30000));
    const QString impresso = QString::fromUtf8(texto.readAllStandardOutput());
    // If the grouping looked at the sequence only, or were split by the date order, a heading
    // would be missing or printed twice.
    EXPECT_EQ(impresso.count("Venda 001/5001"), 1) << impresso.toStdString();
    EXPECT_EQ(impresso.count("Venda 002/9001"), 1);
    janela->DBComboOrd->setCurrentIndex(4);

    // Purchases: every status with the "Compra" root checked; with it unchecked and only
    // "Em Aberto" checked, only the open purchase.
    Pesquisa("09");
    janela->TreeEnter();
    ASSERT_GE(ImprimePdf([&] { janela->btImpComClick(); }, pasta.filePath("c.pdf")), 1);
    EXPECT_EQ(Linhas(h, {"DOCPAR", "VLRPGT", "TELEFONE", "NUMFAX", "LOCTRA"}),
              (QStringList{"700001/1|250|(11) 33334444|(11) 33335555|SAO PAULO - CENTRO",
                           "700001/2|0|(11) 33334444|(11) 33335555|SAO PAULO - CENTRO",
                           "700002/1|90|(11) 33334444|(11) 33335555|SAO PAULO - CENTRO"}));
    // Reading the rows above left the dataset on the last one, so the open payable has to be
    // selected again.
    h->SetRecNo(2);
    EXPECT_GE(h->FieldByName("VLRAPG").AsFloat(), 250.0) << "the open payable, due today";
    QTreeWidgetItem* compra = janela->Tree->topLevelItem(0);
    // The order matters: unchecking the group clears its statuses, and only then is one of them
    // checked. Purchase 7002, which was returned, drops out of the list, while both instalments of
    // 7001 stay.
    compra->setCheckState(0, Qt::Unchecked);
    compra->child(1)->setCheckState(0, Qt::Checked);  // "Em Aberto"
    ASSERT_GE(ImprimePdf([&] { janela->btImpComClick(); }, pasta.filePath("c2.pdf")), 1);
    EXPECT_EQ(Linhas(h, {"DOCPAR"}), (QStringList{"700001/1", "700001/2"}));

    // The register card.
    ASSERT_GE(ImprimePdf([&] { janela->btImpCadClick(); }, pasta.filePath("r.pdf")), 1);
    ASSERT_EQ(h->RecordCount(), 1);
    // Month names as the card prints them. They are held as UTF-8 bytes, so they must be converted
    // with fromUtf8 or the accent in "Março" would be lost.
    static const char* const meses[] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho",
                                        "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};
    const QDate hoje = QDate::currentDate();
    // Most of these values come from the rows changed above. 'T' in CON_TC reads "Sim", while
    // CON_LT, which the insert leaves out, reads "Não". The phone has no parentheses here, unlike
    // in the sales printout. The date pads the day to two digits: 5 March 2026 gives "05 de Março
    // de 2026".
    const std::pair<const char*, QString> cartao[] = {
        {"TELEFONE", "11 33334444"},
        {"CODDDD", "11"},
        {"DDDFAX", "11"},
        {"LOCTRA", "SAO PAULO - CENTRO"},
        {"NOMCID", "SAO PAULO"},
        {"DESREG", "Centro"},
        {"TIPLOG", "R"},
        {"DESDOC", QString::fromUtf8("Inscrição estadual")},
        {"CON_TC", "Sim"},
        {"CON_LT", QString::fromUtf8("Não")},
        {"CARLOJ", "Sim"},
        {"DDDCEL", "11"},
        {"NUMCEL", "999990000"},
        {"DESOCU", "Comerciante"},
        {"NOMCLI_FIA", "HISTORICO FILIAL LTDA"},
        {"ENDERECO_FIA", "RUA DOS LIMOES, 20 - CENTRO"},
        {"LOCAL_FIA", "SAO PAULO - SP CEP: 01002-000"},
        {"INSEST_FIA", "110042490114"},
        {"DATA_EXTENSO", QString("%1 de %2 de %3").arg(hoje.day(), 2, 10, QLatin1Char('0')).arg(QString::fromUtf8(meses[hoje.month() - 1])).arg(hoje.year())},
    };
    for (const auto& [coluna, esperado] : cartao)
        EXPECT_EQ(h->FieldByName(QString::fromLatin1(coluna)).AsString().trimmed(), esperado) << coluna;
    EXPECT_TRUE(h->FieldByName("VALOR1_EXTENSO").AsString().startsWith("cinco mil")) << h->FieldByName("VALOR1_EXTENSO").AsString().toStdString();
    // Only the presence of these columns is checked, since the demo partner need not have a value
    // in them.
    for (const char* coluna : {"SALBON", "DUMMY", "CENCUS", "REGIAO", "CONTAT", "OLDCID", "TIPRES", "DESRES", "NOMLO1", "FIRCOM",
                               "CODOCU", "NUMDEP", "ENDLO2", "TEMAUT", "CON_LR"})
        EXPECT_TRUE(h->FindField(QString::fromLatin1(coluna))) << coluna << " is read by the card's layouts";
}

// A failing event query closes the panes and the printouts and says why.
TEST_F(JanelaHistorico, FalhaDaConsultaDeEventosAvisaEFechaOsPaineis)
{
    Abre();
    Pesquisa("02");
    ASSERT_TRUE(janela->btImpressao->isEnabled());
    TZConnection* c = Conexao();
    c->StartTransaction();
    // With its view renamed, the query for kind 17 fails on the server. Renaming is transactional
    // in PostgreSQL, so the rollback brings the view back.
    c->ExecSQL("ALTER VIEW TV_EVE_BON RENAME TO TV_EVE_BON_FORA");
    mensagens.clear();
    Pesquisa("17");
    // Rolls back before the first assertion. An ASSERT that left the test earlier would keep the
    // shared connection in a transaction that the server has already marked as failed.
    c->Rollback();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(QString::fromUtf8("Privilégios insuficientes.\n\r"))) << mensagens[0].toStdString();
    // The server folds unquoted names to lower case, so the view's name is looked for regardless
    // of case.
    EXPECT_TRUE(mensagens[0].contains("tv_eve_bon", Qt::CaseInsensitive));
    EXPECT_EQ(titulos.last(), "Erro");
    EXPECT_FALSE(dm->DimEventos->Active() || dm->Itens->Active() || dm->Parcelas->Active());
    // It was enabled by the search for kind 02, so being disabled now shows that the failure undid
    // the earlier state.
    EXPECT_FALSE(janela->btImpressao->isEnabled());
}

TEST_F(JanelaHistorico, SemDocumentoSoImprimeDepoisDasDividas)
{
    Abre();
    Pesquisa("01", "100");  // MARIA, without CPF or CNPJ
    mensagens.clear();
    EXPECT_EQ(ImprimePdf([&] { janela->btImpVenClick(); }, pasta.filePath("v.pdf")), 0);
    EXPECT_EQ(mensagens.value(0), QString::fromUtf8("Parceiro não possui documento (CPF/CNPJ)."));
    // Showing the tab loads the debts, by the partner's key since there is no document. The debts
    // printout then runs without the message that stopped the sales one.
    janela->PageControl2->setCurrentWidget(janela->pg_Dividas);
    mensagens.clear();
    EXPECT_GE(ImprimePdf([&] { janela->MenuImpDividasClick(); }, pasta.filePath("d.pdf")), 1);
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(JanelaHistorico, GuardaTipoEOrdemPorUsuario)
{
    Abre();
    Evento("09");
    janela->DBComboOrd->setCurrentIndex(3);
    // The choices are written when the window closes. It is then deleted so that the next one has
    // to read them from the settings file and cannot inherit anything in memory.
    janela->close();
    delete janela.data();
    Abre();
    EXPECT_EQ(janela->ComboEvento->currentData().toString(), "09");
    EXPECT_EQ(janela->DBComboOrd->currentIndex(), 3);
    EXPECT_EQ(janela->Tree->topLevelItem(0)->text(0), "Compra");
    janela->close();
    delete janela.data();

    TIniFile ini(ObtemArquivoIni());
    // A stored kind that matches nothing must leave the list without a selection and not fall back
    // to the first kind, which would search for something the user never chose.
    ini.WriteString("_frmHistParcGERENTE", "SelEve", "xx");
    Abre();
    EXPECT_EQ(janela->ComboEvento->currentIndex(), -1);
    janela->ComboParCod->setText("500");
    janela->ComboParCodExit();
    mensagens.clear();
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"Informe o evento a considerar!"});
}

TEST_F(JanelaHistorico, CadastroAbreOParceiroNoRegistro)
{
    Abre();
    janela->ComboParCod->setText("500");
    janela->ComboParCodExit();
    QString semCadastro(1000, QLatin1Char('S'));
    // Positions 0 and 279 are permissions 1 and 280. Both are denied because the message names
    // either one as enough to open the register.
    semCadastro[0] = semCadastro[279] = QLatin1Char('N');
    DefinePermissoesSessao(semCadastro);
    janela->btCadastro->click();
    EXPECT_EQ(mensagens.value(0), QString::fromUtf8("Usuário sem permissão 01 ou 280 - Cadastro de parceiro."));
    EXPECT_FALSE(frmParceiro);
    DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    janela->btCadastro->click();
    ASSERT_TRUE(frmParceiro);
    QPointer<TfrmParceiro> cadastro = frmParceiro;
    EXPECT_TRUE(cadastro->isVisible());
    EXPECT_EQ(cadastro->EditCodigo->text().trimmed(), "500");
    EXPECT_EQ(cadastro->DBNOMCLI->text(), "HISTORICO DEMONSTRACAO LTDA");
    // Already open on a partner: brought back and loaded with the history's partner, its key
    // fields and its data alike.
    ASSERT_TRUE(cadastro->Editando());
    janela->ComboParCod->setText("7");
    janela->ComboParCodExit();
    janela->btCadastro->click();
    // The same window is reused: the pointer is unchanged while its code and name now belong to
    // partner 7.
    EXPECT_EQ(frmParceiro, cadastro.data());
    EXPECT_EQ(cadastro->EditCodigo->text().trimmed() + "|" + cadastro->DBNOMCLI->text(), "7|JOAO");

    // With changes typed in the register the user is asked first: "No" keeps the register on
    // its partner with the changes; "Yes" drops them and loads the history's partner.
    cadastro->DBOBSERV->setPlainText("Ligar depois das 18h");
    QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
    // Text set from code does not count as typing. The focus-out event makes the field act as if
    // the user had tabbed out of it, which the register needs in order to notice the change.
    QApplication::sendEvent(cadastro->DBOBSERV, &saida);
    janela->ComboParCod->setText("500");
    janela->ComboParCodExit();
    resposta = idNo;
    perguntas.clear();
    janela->btCadastro->click();
    EXPECT_EQ(perguntas, QStringList{QString::fromUtf8("Foram alterados dados deste parceiro. Deseja abandonar estas alterações?")});
    EXPECT_EQ(cadastro->EditCodigo->text().trimmed() + "|" + cadastro->DBNOMCLI->text(), "7|JOAO");
    EXPECT_EQ(cadastro->DBOBSERV->toPlainText(), "Ligar depois das 18h");
    resposta = idYes;
    janela->btCadastro->click();
    EXPECT_EQ(cadastro->EditCodigo->text().trimmed() + "|" + cadastro->DBNOMCLI->text(), "500|HISTORICO DEMONSTRACAO LTDA");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CLI WHERE OBSERV LIKE '%18h%'").toInt(), 0) << "the dropped change was never written";
    // Answers No to anything the register asks on closing, so that nothing from this test is
    // saved.
    resposta = idNo;
    cadastro->close();
    delete cadastro.data();
}

// The history lends the partner register its sheet: the dataset the sheet query runs on and
// the report holder with the register card.
TEST_F(JanelaHistorico, EmprestaAFichaDeCadastroAoCadastroDeParceiros)
{
    const TFichaCadastroHistorico ficha = FichaCadastroHistorico();
    ASSERT_NE(ficha.DimHistorico, nullptr);
    // Both routines must hand out the same dataset object. The register's query has to run on the
    // very dataset the report reads, or the sheet would print without its data.
    EXPECT_EQ(ficha.DimHistorico, CriaDmHistParc()->DimHistorico);
    ASSERT_TRUE(ficha.CriaRelatorios);
    // The caller owns the holder it receives, so it is kept in a unique_ptr. The report and its
    // designer are found by name among the holder's children and are destroyed with it.
    std::unique_ptr<QWidget> relatorios(ficha.CriaRelatorios());
    EXPECT_TRUE(relatorios->findChild<TRBReport*>("rpHisParCadastros"));
    EXPECT_TRUE(relatorios->findChild<TRBDesigner*>("dsHisParCadastros"));
}

} // namespace
