// "Manutenção de Cobrança Escritural": the redundant instructions of a title, and the window
// as a person uses it (search, edit, protest, validate, save, open the remittance).
#include "ZVCGrade.h"
#include "ZVDMANTIT.h"
#include "ZVFAchaBase.h"
#include "ZVFMANTIT.h"
#include "ZVFREMTIT.h"
#include "ZVTestePrograma.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

// GoogleTest picks this overload when a comparison of QString values fails, so the report shows
// the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Each instruction: movement code, 'P' pending or 'E' sent; the marked positions expected.
TEST(InstrucoesRedundantesTitulo, RegrasDaValidacao)
{
    // Codes and states go in together, and marcadas holds positions counted from 0. In "entrada
    // pendente e alterações" the list is 1, 6, 31, all pending, and {1, 2} says that both changes
    // are redundant while the entry at position 0 stays.
    struct Caso {
        const char* nome;
        QList<std::pair<int, char>> instrucoes;
        QVector<int> marcadas;
    } casos[] = {
        {"entrada e baixa pendentes", {{1, 'P'}, {2, 'P'}}, {0, 1}},
        {"duas entradas pendentes e uma alteração", {{1, 'P'}, {1, 'P'}, {6, 'P'}}, {0, 1, 2}},
        {"entrada pendente e alterações", {{1, 'P'}, {6, 'P'}, {31, 'P'}}, {1, 2}},
        {"baixa pendente e alteração", {{1, 'E'}, {2, 'P'}, {6, 'P'}}, {2}},
        {"entrada enviada e baixa pendente", {{1, 'E'}, {2, 'P'}}, {}},
        {"entrada enviada e três vencimentos", {{1, 'E'}, {6, 'P'}, {6, 'P'}, {6, 'P'}}, {1, 2}},
        {"entrada enviada, vencimentos e outros dados",
         {{1, 'E'}, {6, 'P'}, {31, 'P'}, {6, 'P'}, {31, 'P'}, {31, 'P'}},
         {1, 2, 4}},
        {"entrada enviada, um de cada", {{1, 'E'}, {6, 'P'}, {31, 'P'}}, {}},
        {"vencimento já enviado não conta", {{1, 'E'}, {6, 'E'}, {6, 'P'}}, {}},
        {"só a entrada pendente", {{1, 'P'}}, {}},
        {"nada pendente", {{1, 'E'}, {6, 'E'}}, {}},
    };
    for (const Caso& c : casos) {
        QVector<TInstrucaoTitulo> l;
        // Numbers the instructions from 1 again for each case. The number is only the
        // identification; the expected result uses positions, so instruction "2" is position 1.
        int n = 0;
        for (const auto& [codigo, estado] : c.instrucoes)
            l << TInstrucaoTitulo{QString::number(++n), codigo, estado == 'P'};
        // The vectors are compared in order, so the marked positions must come out ascending. With
        // a sent entry followed by 6, 31, 6, 31, 31, the expected 1, 2, 4 leaves the last pending
        // instruction of each code, at positions 3 and 5, to be sent.
        EXPECT_EQ(InstrucoesRedundantes(l), c.marcadas) << c.nome;
    }
}

namespace {

// Each test gets freshly seeded rows, a data module and a shown window. The window works on the
// raw pointer of the data module, so dm has to be made before janela and destroyed after it.
class ManutencaoTitulos : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        // Remembers between tests which database was last used. If the name is unchanged, a test
        // has already run on it, and the suite is torn down and set up again, because the inserts
        // below use fixed keys and expect none of the earlier rows.
        static QString usado;
        if (usado == s_banco) {
            TearDownTestSuite();
            SetUpTestSuite();
        }
        // Taken after the possible rebuild, so the name kept is the one this test really runs on.
        usado = s_banco;
        mensagens.clear();
        respostas.clear();
        // Stands in for the message boxes, which would otherwise wait for a person. Each one is
        // kept as "title: text", the form that the expectations compare against.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            // Message types below 3 are answered with OK and take nothing from respostas, so a
            // queued answer stays there for the next real question.
            if (m.tipo < 3)
                return int(idOK);
            // Answers are used up in order, and an empty queue means Yes. A test that needs No or
            // Cancel must queue it just before the action that asks.
            return respostas.isEmpty() ? int(idYes) : respostas.takeFirst();
        });
        // No login happens here, so the session globals are filled in by hand, before the data
        // module and the window are made. The user code is padded to three characters.
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = QStringLiteral("001");
        FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("JOAO");
        // One sale with two open instalments, 100.00 and 50.10, and one title for each. No DATENV
        // is given, so all instructions are pending: 1 and 6 on title 909001, 1 on title 909002.
        // Portfolio 1 and species 2 have a bank code, which lets other tests use 99 as a missing
        // one. SEQUEN is padded with blanks to ten characters.
        Sql("INSERT INTO TD_BCO (CBANCO, NBANCO, PRXREM) VALUES ('907', 'BANCO 907', 4);"
            "INSERT INTO ZV_CTB (FILCTA, SEQCTA, TIPCTA, CODBCO, NUMAGE, CTACRR, DIGAGE, DIGCRR)"
            " VALUES ('001', 9071, 'B', '907', '1234', '56789', '5', '6');"
            "INSERT INTO ZV_CCB (CODBCO, CODCCB, CARBCO, CARCCB, PREDES) VALUES ('907', 1, '1', 1, 'F');"
            "INSERT INTO ZV_ECB (CODBCO, CODECB, ECBBCO) VALUES ('907', 2, '02');"
            "INSERT INTO ZV_REM (CODBCO, CODREM, OCOBCO) VALUES ('907', 1, '01'), ('907', 6, '06');"
            "INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, NUMDOC, SIGNAT) VALUES ('001', '909001', 'CLIENTE MANUTENCAO', '90990990909', 0);"
            "INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, ENDERE, NUMERO) VALUES ('001', '909001', '001', 1, 'RUA DO TITULO', '9');"
            "INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, FILCOB, ENDCOB, NUMECF, CODSER, NUMNOT)"
            " VALUES ('001', '    909001', '001', '909001', '001', 1, '001', '1', '   909');"
            "INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST) VALUES"
            " ('001', '    909001', ' 1', ' 0', DATE '2027-01-10', 100.00, 'A'),"
            " ('001', '    909001', ' 2', ' 0', DATE '2027-02-10', 50.10, 'A');"
            "INSERT INTO ZV_TIT (CODFIL, SEQUEN, FILREC, SEQREC, PARREC, SUBREC, CODBCO, NUMAGE, CTACRR, CODCCB, CODECB,"
            "                    NOSNUM, DATVEN, VLRTIT, VLRORI, VLRIOF, FLGEST, ACEITE) VALUES"
            " ('001', '    909001', '001', '    909001', ' 1', ' 0', '907', '1234', '56789', 1, 2, '9091', DATE '2027-01-10',"
            "  100.00, 100.00, 0.38, 'A', 'F'),"
            " ('001', '    909002', '001', '    909001', ' 2', ' 0', '907', '1234', '56789', 1, 2, '9092', DATE '2027-02-10',"
            "  50.10, 50.10, 0.19, 'A', 'F');"
            "INSERT INTO ZV_IXT (CODFIL, SEQTIT, CODREM, REMBCO) VALUES"
            " ('001', '    909001', 1, '01'), ('001', '    909001', 6, '06'), ('001', '    909002', 1, '01');");
        dm = std::make_unique<TdmManTitulo>(nullptr, Conexao());
        janela = new TfrmManTitulo(nullptr, dm.get());
        janela->show();
        // Lets the events caused by showing the window run before a test touches its controls.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // If a test left edits behind, closing asks about them. No lets the window go without
        // saving; Cancel would keep it open. Assigning the list also drops answers a test did not
        // use.
        respostas = {idNo};
        janela->close();
        // Closing only schedules the deletion of the window. It is carried out here, so the window
        // is gone before the data module it points to is destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        // The installed function captures this fixture, so it must not stay behind once the
        // fixture is destroyed.
        DefineRespostaMensagens(nullptr);
    }
    // Reads through the same connection that the data module was given.
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    static void Sql(const QString& sql)
    {
        // The search path is set in front of the statements at each call, so the bare table names
        // resolve. The call goes by database name and not through the window's connection, which
        // lets a test change rows behind the window's back.
        ExecutaComoSuperusuario(s_banco, QStringLiteral("SET search_path = zelvar, oracle, pg_catalog, public;") + sql);
    }
    // The sale's titles with a pending instruction, as a person would search them.
    void Pesquisa()
    {
        janela->chkNumero->setChecked(true);
        janela->edNumero->setText(QStringLiteral("909"));
        janela->ckEnvioPendente->setChecked(true);
        // Cleared just before the click, so whatever the search itself reports is still there for
        // the caller to print when the row count is wrong.
        mensagens.clear();
        janela->sbPesquisar->click();
    }
    // Tests edit rows through this query directly; the grid, the editors and the labels of the
    // window follow its current row.
    TZQuery* Titulos() { return dm->qrDin_Titulos; }
    // Entering the grid opens the detail editors and "Protestar".
    void EntraNaGrade()
    {
        // Qt gives keyboard focus only to a widget of the active window, so the window is
        // activated first. The events are processed afterwards so that the focus change takes
        // effect before the caller goes on.
        QApplication::setActiveWindow(janela);
        janela->activateWindow();
        janela->gdTitulos->setFocus();
        QCoreApplication::processEvents();
    }
    void VaiPara(const char* sequen)
    {
        // The key is stored with leading blanks: "909001" becomes four blanks and the six digits.
        // A failed ASSERT here leaves only this helper, so the test records the failure but
        // continues on the row it was on.
        ASSERT_TRUE(Titulos()->Locate(QStringLiteral("SEQUEN"), QString::fromLatin1(sequen).rightJustified(10, QLatin1Char(' '))));
    }

    std::unique_ptr<TdmManTitulo> dm;
    // Not owned by a smart pointer, because the window is deleted as a result of being closed.
    TfrmManTitulo* janela = nullptr;
    QStringList mensagens;
    QList<int> respostas;
};

} // namespace

// One continuous path, in which each step needs the state left by the one before: the refused save
// is repaired, the protest is added to the same edits, and both are written by the single save
// that follows the validation.
TEST_F(ManutencaoTitulos, PesquisaEditaProtestaValidaGravaEGera)
{
    EXPECT_FALSE(janela->sbCancelar->isEnabled());
    Pesquisa();
    ASSERT_EQ(Titulos()->RecordCount(), 2) << mensagens.join('\n').toStdString();
    // With a list open, a new search and the filters are blocked, so the criteria cannot drift
    // away from the rows being edited. Saving or cancelling opens them again.
    EXPECT_FALSE(janela->sbPesquisar->isEnabled());
    EXPECT_TRUE(janela->sbValidar->isEnabled());
    EXPECT_FALSE(janela->pnFiltros->isEnabled());
    // The totals run over both titles: 100.00 + 50.10 = 150.10 and 0.38 + 0.19 = 0.57. VLRTIT is
    // expected with a decimal comma, the other two columns with a point.
    EXPECT_EQ(janela->gdTitulos->TextoRodape(QStringLiteral("VLRTIT")), QStringLiteral("150,10"));
    EXPECT_EQ(janela->gdTitulos->TextoRodape(QStringLiteral("VLRIOF")), QStringLiteral("0.57"));
    EXPECT_EQ(janela->gdTitulos->TextoRodape(QStringLiteral("VLRORI")), QStringLiteral("150.10"));
    // The instructions and the customer follow the current title.
    VaiPara("909001");
    // Title 909001 was seeded with instructions 1 and 6. The address below is joined from the
    // street and the number of the address that the sale names for collection.
    EXPECT_EQ(dm->Instrucoes->RecordCount(), 2);
    EXPECT_EQ(janela->lbEndereco->text(), QStringLiteral("RUA DO TITULO, 9"));

    // Gerar before validating and saving is refused.
    mensagens.clear();
    // click() does nothing on a disabled button, so it is enabled by force to reach the check
    // behind it, and disabled again afterwards.
    janela->sbGerar->setEnabled(true);
    janela->sbGerar->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Favor Pesquisar, Validar e Gravar antes de Gerar arquivo de remessa."});
    janela->sbGerar->setEnabled(false);

    // A discount of type 1 without its date: the save refuses and writes nothing.
    Titulos()->Edit();
    // These edits are posted to the dataset only. Nothing reaches the table until sbOk, which is
    // why the database can still be compared with the unedited row below.
    Titulos()->FieldByName(QStringLiteral("CODDES")).SetValue(1);
    Titulos()->FieldByName(QStringLiteral("JURDES")).SetValue(5);
    Titulos()->Post();
    mensagens.clear();
    janela->sbOk->click();
    EXPECT_EQ(mensagens, QStringList{"Complemento: É necessário preencher a data para conceder o desconto.\n\r"});
    // CODDES was not seeded, so 0 here means that the column is still null and the refused save
    // left the row alone.
    EXPECT_EQ(Valor("SELECT COALESCE(CODDES, 0) FROM ZV_TIT WHERE SEQUEN = '    909001'").toInt(), 0);
    Titulos()->Edit();
    // Supplies the missing date on the same row, so the edits refused above can go through at the
    // next save.
    Titulos()->FieldByName(QStringLiteral("DATDES")).SetValue(QDateTime(QDate(2027, 1, 5), QTime(0, 0)));
    Titulos()->Post();

    // Protest of the second title: only once the grid is entered.
    EXPECT_FALSE(janela->sbProtestar->isEnabled());
    // sbProtestar was still disabled on the line above; focus in the grid is what enables it.
    EntraNaGrade();
    VaiPara("909002");
    janela->sbProtestar->click();
    EXPECT_TRUE(janela->sbProtestar->isChecked());
    // The protest is at this point a change of FLGEST from A to T in the dataset, waiting for the
    // save like the other edits.
    EXPECT_EQ(Titulos()->FieldByName(QStringLiteral("FLGEST")).AsString(), QStringLiteral("T"));

    mensagens.clear();
    janela->sbValidar->click();
    EXPECT_EQ(mensagens, QStringList{"Confirmação de validação: Validação efetuada."});
    // Validado and Gravado are separate marks. The remittance needs both, so the test follows each
    // of them to the end.
    EXPECT_TRUE(janela->Validado());
    mensagens.clear();
    janela->sbOk->click();
    // A save that succeeds shows no message, so any text here is a failure and is printed.
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_TRUE(janela->Gravado());
    EXPECT_TRUE(janela->sbPesquisar->isEnabled());
    // The value set as 5 comes back as 5.00 because the column keeps two decimals. The date is the
    // one added after the refusal.
    EXPECT_EQ(Valor("SELECT CODDES || '|' || JURDES || '|' || TO_CHAR(DATDES, 'DDMMYYYY') FROM ZV_TIT WHERE SEQUEN = '    909001'")
                  .toString(),
              QStringLiteral("1|5.00|05012027"));
    // The seed gives no CODPRT, so the 0 was written by the protest or the save. A null would turn
    // the whole concatenation into null.
    EXPECT_EQ(Valor("SELECT FLGEST || CODPRT FROM ZV_TIT WHERE SEQUEN = '    909002'").toString(), QStringLiteral("T0"));
    // The entry pending with a due-date change: the change is marked sent, the entry carries the data.
    EXPECT_EQ(Valor("SELECT string_agg(CODREM || CASE WHEN DATENV IS NULL THEN 'P' ELSE 'E' END, ',' ORDER BY SEQUEN)"
                    " FROM ZV_IXT WHERE SEQTIT = '    909001'")
                  .toString(),
              QStringLiteral("1P,6E"));

    mensagens.clear();
    // Now pressed without forcing it: after the save the button is enabled and both marks are set.
    janela->sbGerar->click();
    EXPECT_TRUE(mensagens.isEmpty());
    bool aberta = false;
    // The remittance window is opened by the form itself and the test has no pointer to it, so it
    // is looked for among the top-level widgets by type. It is also closed here, so that it does
    // not stay open into later tests.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<TfrmRemTitulo*>(w)) {
            aberta = true;
            r->close();
        }
    EXPECT_TRUE(aberta);
    // Opening the remittance uses up both marks; another one needs a new validation and a new
    // save.
    EXPECT_FALSE(janela->Validado());
    EXPECT_FALSE(janela->Gravado());
}

TEST_F(ManutencaoTitulos, ValidacaoComProblemasEMarcas)
{
    // Without "Envio pendente" the validation is refused.
    janela->chkNumero->setChecked(true);
    janela->edNumero->setText(QStringLiteral("909"));
    // The search is clicked directly and not through Pesquisa(), which would tick the very filter
    // this case must leave off.
    janela->sbPesquisar->click();
    ASSERT_EQ(Titulos()->RecordCount(), 2);
    mensagens.clear();
    janela->sbValidar->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Para efetuar a validação é necessário utilizar o filtro Envio Pendente."});
    // Gives up the open list so that the filters are available again for the next search.
    janela->sbCancelar->click();

    // Takes away two things the validation looks for: the collection branch of the sale and the
    // document of a customer who is not foreign. This is done before the search, so the list is
    // loaded with the gaps.
    Sql("UPDATE ZV_VEN SET FILCOB = NULL WHERE SEQUEN = '    909001';"
        "UPDATE ZV_CLI SET NUMDOC = NULL, ESTRAN = 'F' WHERE FILCLI = '001' AND CODCLI = '909001';");
    Pesquisa();
    ASSERT_EQ(Titulos()->RecordCount(), 2);
    VaiPara("909001");
    EXPECT_EQ(janela->lbEndereco->text(), QStringLiteral("Não informado no cadastro"));
    // Not to send, then the protest of a title marked I springs back.
    mensagens.clear();
    janela->bt_NaoEnviar->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Estas alterações só terão efeito nos títulos que ainda não foram enviados ao banco!"});
    EXPECT_EQ(Titulos()->FieldByName(QStringLiteral("FLGEST")).AsString(), QStringLiteral("I"));
    EntraNaGrade();
    ASSERT_TRUE(janela->sbProtestar->isEnabled());
    janela->sbProtestar->click();
    // The button does not stay down when the title cannot be protested, and FLGEST keeps its I.
    EXPECT_FALSE(janela->sbProtestar->isChecked());
    EXPECT_EQ(Titulos()->FieldByName(QStringLiteral("FLGEST")).AsString(), QStringLiteral("I"));

    mensagens.clear();
    janela->sbValidar->click();
    // One message collects both problems, each with its own line of advice, in the order address,
    // then document.
    EXPECT_EQ(mensagens, QStringList{"Confirmação de validação: Título sem endereço de cobrança informado na venda.\n\r"
                                     "  - Informe na tela de consulta de notas.\n\rCliente sem documento cadastrado.\n\r"
                                     "  - Informe no cadastro de parceiro."});
    EXPECT_FALSE(janela->Validado());
    // After a failed validation the window leads the user to the problem: the customer page comes
    // to the front and the grid stands on the VALIDA column.
    EXPECT_EQ(janela->pgDetalhes->currentWidget(), janela->pgCliente);
    EXPECT_EQ(janela->gdTitulos->CampoSelecionado().toUpper(), QStringLiteral("VALIDA"));
    // The validation turned I back into A.
    Titulos()->First();
    EXPECT_EQ(Titulos()->FieldByName(QStringLiteral("FLGEST")).AsString(), QStringLiteral("A"));

    // Desfaz with changes asks, and No keeps them; Yes throws them away.
    respostas = {idNo};
    // The No is used up by this click. The second answer is therefore queued again below, although
    // an empty queue would also mean Yes.
    janela->sbDesfaz->click();
    EXPECT_TRUE(Titulos()->Active());
    respostas = {idYes};
    janela->sbDesfaz->click();
    EXPECT_FALSE(Titulos()->Active());
    EXPECT_EQ(Valor("SELECT string_agg(FLGEST, '') FROM ZV_TIT WHERE SEQUEN LIKE '%909%'").toString(), QStringLiteral("AA"));

    // The collection component is installed: without both marks the window is not opened.
    mensagens.clear();
    janela->btCobreBem->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Favor pesquisar, validar e gravar antes de gerar arquivo de remessa ou boleto."});
    // A site that turned the component off.
    TIniFile(ObtemArquivoIni()).WriteBool(QStringLiteral("Geral"), QStringLiteral("CobreBemX"), false);
    mensagens.clear();
    janela->btCobreBem->click();
    // The setting lives in the ini file and not in the test's database, so it has to be written
    // back or later tests would find the component turned off.
    TIniFile(ObtemArquivoIni()).WriteBool(QStringLiteral("Geral"), QStringLiteral("CobreBemX"), true);
    EXPECT_EQ(mensagens, QStringList{"Aviso: Verifique se o CobreBemX foi instalado corretamente."});
}

// The returns of the current title: the records the database matched to it (by its
// identification, or by its nosso número zero-filled as the import stores it); a record of
// another account, whose number has a letter, is no one's and breaks nothing.
TEST_F(ManutencaoTitulos, RetornosDoTitulo)
{
    // The header row in ZV_HTB comes first, since the records name it in SEQARQ. Record 1 belongs
    // to title 909001 by its identification; record 3 by 0000009091 and the same account; record 4
    // has that number but account 0000005678X and matches nothing. Record 5 belongs to 909002.
    Sql("INSERT INTO ZV_HTB (CODFIL, SEQUEN) VALUES ('001', '      9091');"
        "INSERT INTO ZV_RTB (CODFIL, SEQARQ, CBANCO, CODLOT, SEQREG, CODMOV, IDEEMP, NOSNUM, VLRTIT, COD_CC, MOTOCO) VALUES"
        " ('001', '      9091', 907, 1, 1, 2, '001/909001', '0000009091', 0, '000000056789', '0000000000'),"
        " ('001', '      9091', 907, 1, 3, 2, 'Nao gerado pelo trvx', '0000009091', 0, '000000056789', NULL),"
        " ('001', '      9091', 907, 1, 4, 2, 'Nao gerado pelo trvx', '0000009091', 0, '0000005678X', NULL),"
        " ('001', '      9091', 907, 1, 5, 2, '001/909002', '0000009092', 0, NULL, NULL);");
    Pesquisa();
    VaiPara("909001");
    // Records 1 and 3. Getting 3 would mean that the foreign account was accepted.
    EXPECT_EQ(dm->Retornos->RecordCount(), 2);
    EXPECT_EQ(dm->Retornos->FieldByName(QStringLiteral("SITUACAO")).AsString(), QStringLiteral("Processado"));
    EXPECT_EQ(dm->Retornos->FieldByName(QStringLiteral("VLRTIT")).DisplayFormat, QStringLiteral("#,##0.00"));
    // Moving to another title must refresh both detail lists: one return and one instruction here,
    // against two of each before.
    VaiPara("909002");
    EXPECT_EQ(dm->Retornos->RecordCount(), 1);
    EXPECT_EQ(dm->Instrucoes->RecordCount(), 1);
}

TEST_F(ManutencaoTitulos, FecharComAlteracoesPergunta)
{
    Pesquisa();
    Titulos()->Edit();
    Titulos()->FieldByName(QStringLiteral("CODMOR")).SetValue(1);
    Titulos()->FieldByName(QStringLiteral("JURMOR")).SetValue(2);
    Titulos()->Post();
    // Cancel stops the closing, so the window and its edits are still there for the second
    // attempt.
    respostas = {idCancel};
    janela->close();
    EXPECT_TRUE(janela->isVisible());
    respostas = {idYes};
    janela->close();
    // Yes saved and closed the window. Its deletion is run now, and a new window is put in janela
    // because TearDown() will close whatever the pointer holds.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    janela = new TfrmManTitulo(nullptr, dm.get());
    EXPECT_EQ(Valor("SELECT CODMOR || '|' || JURMOR FROM ZV_TIT WHERE SEQUEN = '    909001'").toString(),
              QStringLiteral("1|2.00"));
}

// The detail editors: enabled when the grid is entered, written back to the row; a paid
// title is read-only; a protested one keeps its protest type and term locked.
TEST_F(ManutencaoTitulos, EditoresDoTitulo)
{
    // The second title is made paid before the search, so the list already loads it that way.
    // "Envio pendente" is left off in this test.
    Sql("UPDATE ZV_TIT SET FLGEST = 'P' WHERE SEQUEN = '    909002';");
    janela->chkNumero->setChecked(true);
    janela->edNumero->setText(QStringLiteral("909"));
    janela->sbPesquisar->click();
    ASSERT_EQ(Titulos()->RecordCount(), 2);
    EXPECT_FALSE(janela->cbCodMor->isEnabled());
    EntraNaGrade();
    VaiPara("909001");
    ASSERT_TRUE(janela->cbCodMor->isEnabled());
    // Setting the index from code does not emit activated, which Qt sends only for a choice made
    // by the user. The signal is therefore emitted by hand, and the same goes for returnPressed
    // after setText.
    janela->cbCodMor->setCurrentIndex(1);
    Q_EMIT janela->cbCodMor->activated(1);
    janela->edJurMor->setFocus();
    janela->edJurMor->setText(QStringLiteral("2,50"));
    Q_EMIT janela->edJurMor->returnPressed();
    // Posts the row if it is still being edited, so the field can be checked as it stands after
    // the post.
    Titulos()->CheckBrowseMode();
    EXPECT_EQ(Titulos()->FieldByName(QStringLiteral("CODMOR")).AsInteger(), 1);
    // Type 3 ("Isento") clears the value when the row is posted.
    janela->cbCodMor->setCurrentIndex(3);
    Q_EMIT janela->cbCodMor->activated(3);
    Titulos()->CheckBrowseMode();
    EXPECT_TRUE(Titulos()->FieldByName(QStringLiteral("JURMOR")).IsNull());
    // Type 3 emptied JURMOR, so the type and the value are both entered again for the rest of the
    // test.
    janela->cbCodMor->setCurrentIndex(1);
    Q_EMIT janela->cbCodMor->activated(1);
    janela->edJurMor->setText(QStringLiteral("2,50"));
    Q_EMIT janela->edJurMor->returnPressed();
    Titulos()->CheckBrowseMode();

    // The dataset gives the number without a trailing zero, 2.5, while the table shows 2.50 after
    // the save.
    EXPECT_EQ(Titulos()->FieldByName(QStringLiteral("JURMOR")).AsString(), QStringLiteral("2.5"));
    // The button works as a switch: the first click protests and locks the protest type, the
    // second takes it back, unlocks it and returns FLGEST to A.
    janela->sbProtestar->click();
    EXPECT_FALSE(janela->cbCodPrt->isEnabled());
    janela->sbProtestar->click();
    EXPECT_TRUE(janela->cbCodPrt->isEnabled());
    EXPECT_EQ(Titulos()->FieldByName(QStringLiteral("FLGEST")).AsString(), QStringLiteral("A"));

    VaiPara("909002");
    EXPECT_TRUE(janela->gdTitulos->ReadOnly);
    EXPECT_TRUE(janela->edAgeCob->isReadOnly());
    EXPECT_FALSE(janela->ckAceite->isEnabled());
    // The page is found by its caption, so the test does not depend on the order of the tabs.
    for (int i = 0; i < janela->pgDetalhes->count(); ++i)
        if (janela->pgDetalhes->tabText(i) == QStringLiteral("Juros/Desc"))
            EXPECT_FALSE(janela->pgDetalhes->widget(i)->isEnabled());
    mensagens.clear();
    janela->sbOk->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    // The value typed as 2,50 arrives as 2.50, and A shows that the protest that was made and
    // undone left nothing behind.
    EXPECT_EQ(Valor("SELECT CODMOR || '|' || COALESCE(JURMOR::text, '-') || '|' || FLGEST FROM ZV_TIT WHERE SEQUEN = '    909001'").toString(),
              QStringLiteral("1|2.50|A"));
}

// The checks of a changed row before the save: the discount date, the bank's code of the
// portfolio and of the species; the last failing check of the row gives the message.
TEST_F(ManutencaoTitulos, ConferenciasAntesDeGravar)
{
    Pesquisa();
    ASSERT_EQ(Titulos()->RecordCount(), 2);
    // The three codes are written to the row and esperado is the text the check returns, empty
    // when the row passes. In the fourth case 2, 99, 99 fails all three checks and the species
    // message, from the last of them, is the one expected.
    struct Caso {
        const char* nome;
        int coddes, codccb, codecb;
        QString esperado;
    } casos[] = {
        {"desconto sem data", 1, 1, 2, "É necessário preencher a data para conceder o desconto.\n\r"},
        {"carteira sem código no banco", 0, 99, 2, "Não existe código no banco para a carteira especificada.\n\r"},
        {"espécie sem código no banco", 0, 1, 99, "Não existe código no banco para a espécie especificada.\n\r"},
        {"as três: vale a última", 2, 99, 99, "Não existe código no banco para a espécie especificada.\n\r"},
        {"tudo certo", 0, 1, 2, ""},
    };
    for (const Caso& c : casos) {
        // Every round edits the same title and sets all three fields, so a wrong value of one case
        // does not reach the next. DATDES stays empty throughout, which is why any discount type
        // used here fails.
        VaiPara("909001");
        Titulos()->Edit();
        Titulos()->FieldByName(QStringLiteral("CODDES")).SetValue(c.coddes);
        Titulos()->FieldByName(QStringLiteral("CODCCB")).SetValue(c.codccb);
        Titulos()->FieldByName(QStringLiteral("CODECB")).SetValue(c.codecb);
        Titulos()->Post();
        EXPECT_EQ(dm->ConfereAlteracoes(), c.esperado) << c.nome;
    }
}

// F12 with a value still being typed saves it; a save the database refuses (the bank's return
// settled the title meanwhile) reopens nothing and keeps the edits for another try; hiding and
// showing the window again (a minimised MDI child) leaves the list as it was.
TEST_F(ManutencaoTitulos, GravaODigitadoEGuardaAsAlteracoesQuandoFalha)
{
    Pesquisa();
    ASSERT_EQ(Titulos()->RecordCount(), 2);
    EntraNaGrade();
    VaiPara("909001");
    janela->cbCodMor->setCurrentIndex(1);
    Q_EMIT janela->cbCodMor->activated(1);
    // Hiding with an edit in progress must not be taken for closing: the list, the enabled buttons
    // and the chosen CODMOR are checked after the window is shown again.
    janela->hide();
    janela->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Titulos()->Active());
    EXPECT_TRUE(janela->sbOk->isEnabled());
    EXPECT_FALSE(janela->sbPesquisar->isEnabled());
    EXPECT_EQ(Titulos()->FieldByName(QStringLiteral("CODMOR")).AsInteger(), 1);

    EntraNaGrade();
    janela->edJurMor->setFocus();
    QCoreApplication::processEvents();
    // The case is about a value that has not left its editor, so it proves nothing unless the
    // editor really has the focus.
    ASSERT_TRUE(janela->edJurMor->hasFocus());
    janela->edJurMor->setText(QStringLiteral("3,25"));
    // QLineEdit clears its modified flag in setText, whereas typing sets it. It is set here to
    // make the text count as typed.
    janela->edJurMor->setModified(true);

    // Settles the title outside the window's connection while the edits are open, which makes the
    // database refuse the save.
    Sql("UPDATE ZV_TIT SET FLGEST = 'P' WHERE SEQUEN = '    909001';");
    mensagens.clear();
    QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    QApplication::sendEvent(janela, &f12);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("Erro: Erro ao salvar os títulos. Erro: "))) << mensagens[0].toStdString();
    // P is the value set from outside, and the dash stands for a null JURMOR: nothing of the
    // refused save was written.
    EXPECT_EQ(Valor("SELECT FLGEST || COALESCE(JURMOR::text, '-') FROM ZV_TIT WHERE SEQUEN = '    909001'").toString(),
              QStringLiteral("P-"));
    EXPECT_TRUE(dm->AlteracoesPendentes());
    EXPECT_FALSE(janela->Gravado());

    // Removes the reason for the refusal. The second save goes through without anything being
    // typed again, which shows that the edits were kept.
    Sql("UPDATE ZV_TIT SET FLGEST = 'A' WHERE SEQUEN = '    909001';");
    mensagens.clear();
    janela->sbOk->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_TRUE(janela->Gravado());
    EXPECT_EQ(Valor("SELECT CODMOR || '|' || JURMOR || '|' || FLGEST FROM ZV_TIT WHERE SEQUEN = '    909001'").toString(),
              QStringLiteral("1|3.25|A"));
}

// The customer criterion through the partner search: a key found at once fills the name; a
// search closed without a choice gives "Cliente inválido!" and clears the code.
TEST_F(ManutencaoTitulos, CriterioCliente)
{
    // The script receives the partner search window and does nothing, which is the same as a
    // person closing it without choosing. A code that is found at once never needs it.
    DefineRoteiroPesquisas([](TfrmAchaBase&) {});
    janela->chkCliente->setChecked(true);
    // The branch is selected by the code kept as item data, so the text displayed in the list does
    // not matter.
    janela->cbCliFilial->setCurrentIndex(janela->cbCliFilial->findData(QStringLiteral("001")));
    janela->cdCliCodigo->setText(QStringLiteral("909001"));
    mensagens.clear();
    // Runs the handler for leaving the code field directly, without depending on focus.
    janela->cdCliCodigoExit();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(janela->edCliNome->text(), QStringLiteral("CLIENTE MANUTENCAO"));
    janela->ckEnvioPendente->setChecked(true);
    janela->sbPesquisar->click();
    EXPECT_EQ(Titulos()->RecordCount(), 2);
    janela->sbCancelar->click();

    janela->cdCliCodigo->setText(QStringLiteral("998877"));
    mensagens.clear();
    janela->cdCliCodigoExit();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Cliente inválido!"});
    EXPECT_TRUE(janela->cdCliCodigo->text().isEmpty());
    // Removes the search script, which would otherwise stay installed for later tests.
    DefineRoteiroPesquisas(nullptr);
}

namespace {
// Gives the tests that start the whole program a suite of their own, without the seeded rows and
// the directly built window used above.
class ManutencaoTitulosNoPrograma : public ZVPrograma::TTesteNoPrograma {};
} // namespace

TEST_F(ManutencaoTitulosNoPrograma, AbrePeloMenu)
{
    QStringList caixas;
    // caixas collects the message boxes shown by the program. They are printed when the window is
    // not found and must be empty at the end.
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmManTitulo, nullptr) << "made at start-up";
    // The menu item is found by the captions on its path, so renaming a menu entry breaks this
    // test.
    QAction* item = principal->ItemMenu(QStringLiteral("A Receber > Manutenção de Cobrança Escritural"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmManTitulo*>(principal->LocalizaFormulario(QStringLiteral("frmManTitulo")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    // Opened from the menu, the window works on the data module made at start-up and not on one of
    // its own.
    EXPECT_EQ(j->Dm(), dmManTitulo);
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Manutenção de Cobrança Escritural"));
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
}
