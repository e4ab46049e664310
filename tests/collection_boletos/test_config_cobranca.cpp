// "Configurações para Cobrança Escritural" driven offscreen as office staff use it on a fresh
// database: the load refusals, the three default buttons saved for a bank without rows, cells
// typed and lookups chosen (an apostrophe kept, an emptied instruction saved as NULL, an
// untouched portfolio never written), an error on the third table rolling every table back,
// the undo and closing questions; and this window and the bank slip reprint opened from the
// started program's menu.
#include "ZVCGrade.h"
#include "ZVDCONFCOBESC.h"
#include "ZVDIMPBO.h"
#include "ZVFCONFCOBESC.h"
#include "ZVFIMPBO.h"
#include "ZVFPRINC.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

using namespace ZVControles;

namespace {

// Drives the real window against the suite's database: SetUp builds the data module and the
// window, the helpers pick a bank and edit single cells through the grid editors, and the tests
// read the saved rows back with SQL. Message boxes never block, because a handler records their
// text and takes its answers from a queue. The database is shared by the tests of the suite, so
// each test that saves or checks rows works on its own bank (070, 104, 341, 237).
class ConfigCobEscJanela : public ZVDatabaseTest {
protected:
    // gtest finds this static function by name, so it hides the base one and has to call it
    // itself, before the first use of s_banco.
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        // The species of the CNAB 240 layout beyond the reference rows, one outside the default
        // list (22), and a bank without any configuration row.
        QStringList especies;
        // Codes 4 to 22 become value tuples with a two-digit name: 4 gives (4, 'Especie 04').
        // Codes 1 to 3 are expected from the reference rows.
        for (int c = 4; c <= 22; ++c)
            especies << QStringLiteral("(%1, 'Especie %2')").arg(c).arg(c, 2, 10, QLatin1Char('0'));
        ExecutaComoSuperusuario(s_banco, QStringLiteral("SET search_path = zelvar, oracle, pg_catalog, public;"
                                                        "INSERT INTO TD_ECB (CODTAB, DESECB) VALUES %1;"
                                                        "INSERT INTO TD_BCO (CBANCO, NBANCO) VALUES ('070', 'Banco sem configuração');")
                                             .arg(especies.join(QLatin1Char(','))));
    }
    void SetUp() override
    {
        // The handler captures this fixture, so TearDown has to remove it before the object dies.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            // Queued answers are used in order, one per box. With the queue empty, a box of tipo 3
            // or more gets Yes and the others get OK, so a test must queue an answer wherever Yes
            // is not the one it wants.
            return respostas.isEmpty() ? (m.tipo >= 3 ? int(idYes) : int(idOK)) : respostas.takeFirst();
        });
        IniciaEstadoSessao();
        FilialAtual = FilialUsuario = QStringLiteral("001");
        PermissoesSessao.fill(true);
        // The window keeps working on this data module through a plain pointer, so the module is
        // created first and released last.
        dm = std::make_unique<TdmConfigCobEsc>(nullptr, Conexao());
        janela = new TfrmConfigCobEsc(nullptr, dm.get());
        Ativa(janela);
    }
    void TearDown() override
    {
        // An answer left over by a test that stopped early must not reach a question asked by the
        // close below.
        respostas.clear();
        if (janela)
            janela->close();
        // No event loop runs between tests, so a deletion that the close postponed is carried out
        // here. The QPointer is then null and the delete below does nothing; a window that is
        // still alive is deleted by it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        // Only now is no window left that could use the module.
        dm.reset();
        // Removed last, since closing the window may still show a box.
        DefineRespostaMensagens(nullptr);
    }
    static QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    // The rows of a per-bank table as "code=value" texts in code order.
    static std::string Linhas(const QString& tabela, const QString& codigo, const QString& colunas, const QString& banco)
    {
        // For ZV_MOE with the bank 237 this yields texts such as "2=2|-". In PostgreSQL a NULL
        // operand turns the whole || expression into NULL, so callers wrap nullable columns in
        // COALESCE.
        TZQuery q(Conexao());
        q.SQL().Assign({QStringLiteral("SELECT %1 || '=' || %2 FROM %3 WHERE CODBCO = '%4' ORDER BY %1")
                            .arg(codigo, colunas, tabela, banco)});
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.Fields(0).AsString();
        return r.join(QLatin1Char(' ')).toStdString();
    }
    void EscolheBanco(const QString& banco)
    {
        // The combo items carry the bank code as their data, so the choice does not depend on the
        // bank's name or position.
        Escolhe(janela->cbCodBco, janela->cbCodBco->findData(banco));
        janela->sbPesquisa->click();
        // A refused load fails here and prints the boxes shown so far. ASSERT leaves only this
        // helper, not the calling test.
        ASSERT_TRUE(janela->Editando()) << mensagens.join(" | ").toStdString();
    }
    // The grid row of a program code.
    int Linha(TZQuery* q, const char* campo, int codigo)
    {
        // Locate also moves the dataset to the row, which callers use to read its fields
        // afterwards. It is an EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(q->Locate(QString::fromLatin1(campo), codigo)) << campo << codigo;
        // RecNo counts from 1 and the grid rows from 0: the first record is row 0.
        return q->RecNo() - 1;
    }
    void Digita(TZGrade* g, int linha, const char* campo, const QString& texto)
    {
        // The cast also checks that the column opens a text editor; a lookup column would give
        // null and fail below.
        auto* e = qobject_cast<QLineEdit*>(EditaCelula(g, linha, QString::fromLatin1(campo)));
        ASSERT_NE(e, nullptr) << campo;
        e->setText(texto);
        // Setting the text changes only the editor; confirming the cell hands the value over to
        // the grid.
        ConfirmaCelula(g, e);
    }
    void EscolheTexto(TZGrade* g, int linha, const char* campo, const QString& texto)
    {
        auto* c = qobject_cast<QComboBox*>(EditaCelula(g, linha, QString::fromLatin1(campo)));
        ASSERT_NE(c, nullptr) << campo;
        // The text must match an item of the list, otherwise the index is -1. An empty text
        // selects the blank item, which is how the tests empty a lookup.
        const int i = c->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        c->setCurrentIndex(i);
        ConfirmaCelula(g, c);
    }

    // Grows with each box shown. gtest builds a new fixture object per test, so it starts empty,
    // but a test with several steps has to clear it between them.
    QStringList mensagens;
    QList<int> respostas;
    std::unique_ptr<TdmConfigCobEsc> dm;
    // A QPointer, because the window can delete itself after closing; it then reads as null
    // instead of dangling.
    QPointer<TfrmConfigCobEsc> janela;
};

// Adds nothing to its base; it gives the menu test a suite of its own that runs inside the started
// program instead of on a lone window.
class CobrancaNoPrograma : public ZVPrograma::TTesteNoPrograma {};

} // namespace

TEST_F(ConfigCobEscJanela, CarregaBancoRecusaSemBancoESemCarteiras)
{
    // Bank selection: only the combo and Busca.
    EXPECT_TRUE(janela->cbCodBco->isEnabled());
    EXPECT_FALSE(janela->sbOK->isEnabled());
    EXPECT_FALSE(janela->GridCarteira->isEnabled());
    janela->sbPesquisa->click();
    EXPECT_EQ(mensagens, QStringList{"Erro: É preciso escolher um banco"});
    EXPECT_FALSE(janela->Editando());
    mensagens.clear();
    // An empty portfolio domain stops the load (the domain is put back in the same transaction).
    TTransacaoEscopo t(Conexao());
    // Deleted on the connection the window itself uses, so the load sees the empty table although
    // nothing is committed.
    Conexao()->ExecSQL(QStringLiteral("DELETE FROM TD_CCB"));
    Escolhe(janela->cbCodBco, janela->cbCodBco->findData(QStringLiteral("001")));
    janela->sbPesquisa->click();
    // Puts the portfolios back before the F4 load further down, which needs them to succeed.
    t.Rollback();
    EXPECT_EQ(mensagens, QStringList{"Aviso: É preciso cadastrar uma carteira de Cobrança Bancária. Acesse no Zelvar "
                                     "Config >> Venda >> Cobrança Bancária >> Carteira Cobrança Bancária!"});
    EXPECT_FALSE(janela->Editando());
    // The refused load must not leave the portfolio dataset open.
    EXPECT_FALSE(dm->DimCarteira->Active());
    // F4 with the focus in the bank combo loads the bank (the combo would open its list).
    mensagens.clear();
    janela->cbCodBco->setFocus();
    Tecla(janela->cbCodBco, Qt::Key_F4);
    EXPECT_TRUE(janela->Editando()) << mensagens.join(" | ").toStdString();
}

TEST_F(ConfigCobEscJanela, BotoesPadraoGravamSoOsCodigosDaLista)
{
    EscolheBanco(QStringLiteral("070"));
    EXPECT_FALSE(janela->cbCodBco->isEnabled());
    EXPECT_TRUE(janela->GridEspecie->isEnabled());
    // Untouched portfolios show the flags' defaults.
    dm->DimCarteira->First();
    // The four flags read as one text: PREDES F, ENVNOS T, GERSGR T, DEDTAX F.
    EXPECT_EQ(dm->DimCarteira->FieldByName("PREDES").AsString() + dm->DimCarteira->FieldByName("ENVNOS").AsString() +
                  dm->DimCarteira->FieldByName("GERSGR").AsString() + dm->DimCarteira->FieldByName("DEDTAX").AsString(),
              "FTTF");
    EXPECT_EQ(dm->DimCarteira->FieldByName("DTIPCCB").AsString(), "Próprio");
    janela->btn_defaultEspecie->click();
    janela->btn_defaultRemessa->click();
    janela->btn_defaultRetorno->click();
    EXPECT_EQ(janela->btn_defaultEspecie->toolTip(), "preenche as configurações padrões");
    // F12 does the work of the OK button: the rows below are saved and the window goes back to the
    // bank selection.
    Tecla(janela, Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_FALSE(janela->Editando());
    // Each text is code=ECBBCO/SIGECB, so 4=4/DS is species 4. Codes 13 to 15 and 22 exist in the
    // species table but get no row, because the button fills only the codes of its list.
    EXPECT_EQ(Linhas("ZV_ECB", "CODECB", "ECBBCO || '/' || SIGECB", "070"),
              "1=1/CH 2=2/DM 3=3/DMI 4=4/DS 5=5/DSI 6=6/DR 7=7/LC 8=8/NCC 9=9/NCE 10=10/NCI 11=11/NCR 12=12/NP "
              "16=16/NS 17=17/RC 18=18/FAT 19=19/ND 20=20/AP 21=21/ME");
    // The button fills OCOBCO alone; the dash stands for a DESREM that stayed NULL.
    EXPECT_EQ(Linhas("ZV_REM", "CODREM", "OCOBCO || '/' || COALESCE(DESREM, '-')", "070"),
              "1=1/- 2=2/- 4=4/- 5=5/- 6=6/- 7=7/- 9=9/-");
    EXPECT_EQ(Linhas("ZV_RET", "CODRET", "RETBCO", "070"), "2=2 3=3 6=6 9=9 12=12 14=14 17=17 23=23 25=25 26=26 30=30");
    // Portfolios and currencies were not touched: no row.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CCB WHERE CODBCO = '070'"), "0");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_MOE WHERE CODBCO = '070'"), "0");
    // Loaded again, the saved rows are shown.
    EscolheBanco(QStringLiteral("070"));
    // Called for its side effect of moving the dataset to species 19; the row number is not
    // needed.
    Linha(dm->DimEspecie, "CODECB", 19);
    EXPECT_EQ(dm->DimEspecie->FieldByName("SIGECB").AsString(), "ND");
}

TEST_F(ConfigCobEscJanela, CelulasDigitadasEInstrucoesEscolhidas)
{
    // Starts from a saved row with every lookup filled, so the test can tell a changed field from
    // one that must keep its value: INSTR2 stays 2 and CCBVEN stays 1.
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "SET search_path = zelvar, oracle, pg_catalog, public;"
        "INSERT INTO ZV_REM (CODBCO, CODREM, OCOBCO, DESREM, INSTR1, INSTR2, ECBVEN, CCBVEN)"
        " VALUES ('104', 6, '06', 'Prorrogação', 1, 2, 2, 1);"));
    EscolheBanco(QStringLiteral("104"));
    // A portfolio typed with an apostrophe, a coded choice and a tick.
    const int carteira = Linha(dm->DimCarteira, "CODCCB", 2);
    Digita(janela->GridCarteira, carteira, "CARBCO", "17");
    Digita(janela->GridCarteira, carteira, "DESCCB", "Cobrança D'Ávila");
    // The list shows code and description, but only the code 3 is stored in CARCCB.
    EscolheTexto(janela->GridCarteira, carteira, "CARCCB", "3 - Caucionada");
    // One click turns the default F of DEDTAX into T, so the flags of portfolio 2 are saved as
    // FTTT.
    ClicaCelula(janela->GridCarteira, Celula(janela->GridCarteira, carteira, "DEDTAX"));
    // Instruction 1 chosen by description; the sale's species emptied.
    janela->pcTabelas->setCurrentIndex(2);
    const int remessa = Linha(dm->DimRemessa, "CODREM", 6);
    // The cell edits the description, while the save writes the matching code: INSTR1 goes from 1
    // to 3.
    EscolheTexto(janela->GridRemessa, remessa, "DESINS1", "Instrucoes 3");
    EscolheTexto(janela->GridRemessa, remessa, "DESECB1", "");
    janela->sbOK->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // Portfolio 1 was not edited and must come back as it was. The casts to text are needed
    // because COALESCE cannot mix a number with '-'.
    EXPECT_EQ(Linhas("ZV_CCB", "CODCCB",
                     "CARBCO || '|' || DESCCB || '|' || CARCCB || '|' || PREDES || ENVNOS || GERSGR || DEDTAX || '|' || "
                     "COALESCE(CODCRB::text, '-') || '|' || COALESCE(LOCPAG, '-')",
                     "104"),
              "1=RG|Cobrança registrada|1|FTTF|9014|- 2=17|Cobrança D'Ávila|3|FTTT|-|-");
    EXPECT_EQ(Linhas("ZV_REM", "CODREM",
                     "OCOBCO || '|' || DESREM || '|' || INSTR1 || '|' || INSTR2 || '|' || COALESCE(ECBVEN::text, 'nulo') || '|' || CCBVEN",
                     "104"),
              "6=06|Prorrogação|3|2|nulo|1");
    // The instruction emptied is saved as NULL.
    EscolheBanco(QStringLiteral("104"));
    janela->pcTabelas->setCurrentIndex(2);
    EscolheTexto(janela->GridRemessa, Linha(dm->DimRemessa, "CODREM", 6), "DESINS1", "");
    janela->sbOK->click();
    EXPECT_EQ(Valor("SELECT COALESCE(INSTR1::text, 'nulo') FROM ZV_REM WHERE CODBCO = '104' AND CODREM = 6"), "nulo");
}

TEST_F(ConfigCobEscJanela, ErroNaTerceiraTabelaDesfazTodas)
{
    // Makes the database itself refuse one value, so the save fails after valid changes to two
    // other tables.
    ExecutaComoSuperusuario(s_banco, QStringLiteral("SET search_path = zelvar, oracle, pg_catalog, public;"
                                                    "ALTER TABLE ZV_REM ADD CONSTRAINT CK_REM_TESTE CHECK (OCOBCO <> 'ERR');"));
    EscolheBanco(QStringLiteral("341"));
    Digita(janela->GridCarteira, Linha(dm->DimCarteira, "CODCCB", 1), "DESCCB", "Simples");
    janela->btn_defaultEspecie->click();
    Digita(janela->GridRemessa, Linha(dm->DimRemessa, "CODREM", 2), "OCOBCO", "ERR");
    janela->sbOK->click();
    // Dropped before the first assertion, since a failed ASSERT would leave the test and the
    // constraint would then meet the later ones.
    ExecutaComoSuperusuario(s_banco, QStringLiteral("SET search_path = zelvar, oracle, pg_catalog, public;"
                                                    "ALTER TABLE ZV_REM DROP CONSTRAINT CK_REM_TESTE;"));
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Aviso: Erro: ")) << mensagens[0].toStdString();
    // PostgreSQL folds unquoted names to lower case, so the message carries ck_rem_teste.
    EXPECT_TRUE(mensagens[0].contains("ck_rem_teste", Qt::CaseInsensitive)) << mensagens[0].toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_FALSE(dm->DimCarteira->Active());
    // The portfolio and species changes were valid on their own; finding neither shows that the
    // tables are saved in one transaction.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CCB WHERE CODBCO = '341' AND DESCCB = 'Simples'"), "0");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_ECB WHERE CODBCO = '341' AND ECBBCO = '12'"), "0");
    EXPECT_FALSE(Conexao()->InTransaction());
}

TEST_F(ConfigCobEscJanela, DesfazEFechamentoPerguntam)
{
    // Without changes Desfaz returns to the bank selection at once.
    EscolheBanco(QStringLiteral("237"));
    // Escape acts as the Desfaz button.
    Tecla(janela, Qt::Key_Escape);
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_FALSE(janela->Editando());
    // With changes: No keeps editing, Yes abandons them.
    EscolheBanco(QStringLiteral("237"));
    Digita(janela->GridMoeda, Linha(dm->DimMoeda, "CODMOE", 1), "MOEBCO", "9");
    // Queued just before the click, so that the question takes this answer and not the default
    // Yes.
    respostas = {idNo};
    janela->sbDesfaz->click();
    EXPECT_EQ(mensagens, QStringList{"Abandono de alteração: Dados alterados. Deseja abandonar as alterações?"});
    EXPECT_TRUE(janela->Editando());
    respostas = {idYes};
    janela->sbDesfaz->click();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_MOE WHERE CODBCO = '237'"), "0");
    // Closing with changes: Cancel closes without saving; Yes saves first.
    mensagens.clear();
    EscolheBanco(QStringLiteral("237"));
    Digita(janela->GridMoeda, Linha(dm->DimMoeda, "CODMOE", 1), "MOEBCO", "9");
    respostas = {idCancel};
    janela->close();
    // The closed window is deleted only when this event is delivered; without it the null check
    // below would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mensagens, QStringList{"Aviso: Dados alterados. Salvar alterações antes de fechar ?"});
    EXPECT_TRUE(janela.isNull());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_MOE WHERE CODBCO = '237'"), "0");
    // The data module outlives the window, so a second window can be opened on it. TearDown cleans
    // up this one.
    janela = new TfrmConfigCobEsc(nullptr, dm.get());
    Ativa(janela);
    EscolheBanco(QStringLiteral("237"));
    Digita(janela->GridMoeda, Linha(dm->DimMoeda, "CODMOE", 2), "MOEBCO", "2");
    respostas = {idYes};
    janela->close();
    // The save happens inside close(), so the row can be read at once. Only currency 2 is there:
    // the value typed for currency 1 went with the cancelled window.
    EXPECT_EQ(Linhas("ZV_MOE", "CODMOE", "MOEBCO || '|' || COALESCE(DESMOE, '-')", "237"), "2=2|-");
}

TEST_F(CobrancaNoPrograma, JanelasAbremPeloMenu)
{
    // Collects the boxes the program shows, so a window that does not open can be explained in the
    // failure text.
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    QAction* item = principal->ItemMenu(QStringLiteral("Tabelas > Cobrança Escritural > Configurações"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    // Found by form name among the program's windows; the cast then confirms its type.
    auto* j = qobject_cast<TfrmConfigCobEsc*>(principal->LocalizaFormulario(QStringLiteral("frmConfigCobEsc")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    // An MDI subwindow as parent shows that the form was placed inside the main window and not
    // opened on its own.
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    EXPECT_EQ(j->windowTitle(), "Configurações para Cobrança Escritural");
    // Opened from the menu, the window has to use the program's global data module, not one of its
    // own.
    EXPECT_EQ(j->Dm(), dmConfigCobEsc);
    Escolhe(j->cbCodBco, j->cbCodBco->findData(QStringLiteral("341")));
    j->sbPesquisa->click();
    EXPECT_TRUE(j->Editando()) << caixas.join(" | ").toStdString();
    EXPECT_GT(j->Dm()->DimRemessa->RecordCount(), 0);
    // The bank slip reprint, from its menu item.
    item = principal->ItemMenu(QStringLiteral("A Receber > Conta Corrente > Impressão Boleto"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    auto* b = qobject_cast<TfrmImprimeBoletos*>(principal->LocalizaFormulario(QStringLiteral("frmImprimeBoletos")));
    ASSERT_NE(b, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(b->parentWidget()), nullptr);
    EXPECT_EQ(b->windowTitle(), "Reimpressão de Boletos");
    EXPECT_EQ(b->Dm(), dmContasAReceberBoleto);
    EXPECT_EQ(b->PrinterTextPort->text(), "LPT1");
}
