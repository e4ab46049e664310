// The receivables ledger (work table, datasets, preview to PDF, two connections apart) and the
// receipt simulation (picks, totals and the date), driven through their windows; both opened
// once from the started program's menu, the title windows through the dispatcher.
#include "ZVCGrade.h"
#include "ZVDBXTIR.h"
#include "ZVDESTIR.h"
#include "ZVDRAZAUX.h"
#include "ZVDSIMREC.h"
#include "ZVFBXTIR.h"
#include "ZVFESTIR.h"
#include "ZVFRAZAUX.h"
#include "ZVFSIMREC.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTTitulosRazao.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

// GoogleTest finds this by the argument's namespace, so it has to stay in the global one, where
// QString lives. It makes a failed comparison show readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVTitulosRazao;

namespace {

// Filter for 1 to 30 November 2026. With cliente false the code is still filled in, yet the tests
// expect the other customers as well.
TFiltroRazao Novembro(bool cliente, const char* codcli = "905901")
{
    return TFiltroRazao{QDate(2026, 11, 1), QDate(2026, 11, 30), cliente, QStringLiteral("001"), QString::fromLatin1(codcli)};
}

// Reads from the row the dataset stands on, so the result depends on the last First, Next or
// Localiza.
QString V(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }
// Compares as Currency, not as text, so the tests do not depend on number formatting.
Currency M(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsCurrency(); }

// On success the dataset is left on the customer found, and the V and M calls that follow read
// that row. The branch is fixed at 001, where the script puts its customers.
bool Localiza(TZQuery* q, const char* codcli)
{
    return q->Locate({QStringLiteral("FILCLI"), QStringLiteral("CODCLI")}, {QStringLiteral("001"), QString::fromLatin1(codcli)});
}

class RazaoAuxiliar : public TesteTitulosRazao {};

} // namespace

// One customer: opening balance of its last entry before the period, closing balance of its
// last one inside, the entries with their debit, credit and discount, a cancelled one shown
// and left out of the valid totals.
TEST_F(RazaoAuxiliar, SaldosELancamentosDoCliente)
{
    TdmRazaoAuxiliar dm(nullptr, Conexao());
    // Abre returns the number of customers in the report, 1 here because the filter names one.
    ASSERT_EQ(dm.Abre(Novembro(true)), 1);
    TZQuery* d = dm.qrDados;
    EXPECT_EQ(V(d, "CLIENTE"), "ANA TESTE");
    // 300 is the balance left by the entry of 2026-10-05, the last one before the period, and 158
    // that of 2026-11-20, the last one inside it.
    EXPECT_EQ(M(d, "SALDO"), Currency(300));
    EXPECT_EQ(M(d, "SOMA"), Currency(158));
    EXPECT_EQ(V(d, "EXISTE"), "T");
    EXPECT_EQ(M(d, "FATURA"), Currency());
    // Closing balance 158 plus 0 not yet billed.
    EXPECT_EQ(M(d, "TOTAL"), Currency(158));
    EXPECT_EQ(M(d, "DESTOT"), Currency(10)) << "the cancelled instalment's discount is left out";
    TZQuery* r = dm.qrRazAux;
    // The October entry counts only for the opening balance, so three of the four ledger rows are
    // listed. The loop below reads exactly three, hence the ASSERT.
    ASSERT_EQ(r->RecordCount(), 3);
    struct Linha {
        const char *status;
        int cre, deb, difere, creValido, debValido, saldo;
    } esperado[] = {{"", 290, 0, 10, 290, 0, 0}, {"Cancelado", 0, 40, 0, 0, 0, 38}, {"", 0, 120, 0, 0, 120, 158}};
    r->First();
    for (const Linha& e : esperado) {
        // The balances 0, 38 and 158 differ, so the value in the trace tells which row failed.
        SCOPED_TRACE(e.saldo);
        EXPECT_EQ(V(r, "STATUS"), QString::fromLatin1(e.status));
        EXPECT_EQ(M(r, "VLRCRE"), Currency(e.cre));
        EXPECT_EQ(M(r, "VLRDEB"), Currency(e.deb));
        EXPECT_EQ(M(r, "DIFERE"), Currency(e.difere));
        EXPECT_EQ(M(r, "VLRCRE_VALIDO"), Currency(e.creValido));
        EXPECT_EQ(M(r, "VLRDEB_VALIDO"), Currency(e.debValido));
        EXPECT_EQ(M(r, "VLRSAL"), Currency(e.saldo));
        r->Next();
    }
}

// All customers: the grouped customer's unbilled current account counts for its linked one,
// which prints with no entry of its own; amounts billed after the period's end stay out.
TEST_F(RazaoAuxiliar, AFaturarDoClienteVinculado)
{
    TdmRazaoAuxiliar dm(nullptr, Conexao());
    // At least two, not an exact count, because the database may hold customers besides the
    // script's.
    ASSERT_GE(dm.Abre(Novembro(false)), 2);
    TZQuery* d = dm.qrDados;
    ASSERT_TRUE(Localiza(d, "905903"));
    // 50 of October plus 30 of 25 November. The 7.00 dated 2026-12-01 at midnight tests the edge:
    // an end bound that took in that instant would give 87.
    EXPECT_EQ(M(d, "FATURA"), Currency(80));
    // Only the 50.00 of 20 October lies before the period.
    EXPECT_EQ(M(d, "FATURA_ANT"), Currency(50));
    EXPECT_EQ(M(d, "SALDO"), Currency());
    EXPECT_EQ(M(d, "TOTAL"), Currency(80));
    // With no ledger entry of its own, 905903 has no branch to show; its total of 80 is the
    // unbilled amount alone.
    EXPECT_TRUE(V(d, "CODFIL").isEmpty());
    EXPECT_FALSE(Localiza(d, "905902")) << "billed through 905903";
    ASSERT_TRUE(Localiza(d, "905901"));
    // The entries are stored under 905902, but this dataset carries them under the customer they
    // are billed to. The exact list also proves that CF905003 and CF905004, both dated in
    // December, are absent.
    QStringList cupons;
    for (dm.qrCf->First(); !dm.qrCf->Eof(); dm.qrCf->Next())
        if (V(dm.qrCf, "CODCLI") == QLatin1String("905903"))
            cupons << V(dm.qrCf, "NUMDOC");
    EXPECT_EQ(cupons, (QStringList{"CF905001", "CF905002"}));
}

// The ledger the database keeps from the sales instalments: each step changes the instalments
// of one sale of 905905 as the program's windows and routines do, and the balance of the
// customer's last entry follows (905906 takes the open balance when the sale moves to it).
// Entries are dated when made, so their dates follow their order whatever the receipt date.
TEST_F(RazaoAuxiliar, RazaoSegueAsParcelas)
{
    // Runs the statements one by one, in order. The split is on a semicolon followed by a blank,
    // so that pair must not occur inside a literal.
    const auto executa = [](const QString& sql) {
        for (const QString& comando : sql.split(QStringLiteral("; ")))
            Conexao()->ExecSQL(comando);
    };
    // Takes the last entry by SEQUEN and not by date. A customer without rows gives '-1', which
    // cannot be mistaken for a balance brought down to "0.00".
    const auto saldo = [](const char* codcli) {
        return Texto(QStringLiteral("SELECT COALESCE((SELECT VLRSAL::text FROM ZV_RZR WHERE FILCLI = '001' AND CODCLI = '%1'"
                                    " ORDER BY SEQUEN DESC LIMIT 1), '-1')")
                         .arg(QString::fromLatin1(codcli)));
    };
    // The %1 stays open here, and parcela fills in the instalment number, given with its leading
    // blank.
    const QString par = QStringLiteral("CODFIL = '001' AND SEQUEN = '  99059005' AND NUMPAR = '%1' AND SUBPAR = ' 0'");
    const auto parcela = [&par](const char* n) { return par.arg(QString::fromLatin1(n)); };
    // The sale comes before its instalments: they carry no customer code, so the ledger's customer
    // has to come from this row.
    executa(QStringLiteral("INSERT INTO ZV_VEN (CODFIL, SEQUEN, NUMECF, CODSER, NUMNOT, CNT_RO, DATHOR, FILCLI, CODCLI,"
                           " VLRLIQ, FLGEST, FILPGT, CODPGT, SIGNAT) VALUES ('001', '  99059005', '001', 'VD', '   959005',"
                           " 5, CURRENT_DATE - 3, '001', '905905', 190, 'A', '001', '905', 0)"));
    // The steps build on each other, so moving one changes the balances after it. New instalments
    // give 100 + 50 + 30 + 10 = 190; receipts of 100 and 20 leave 90 and 70; reversing the second
    // gives 90 again. A receipt of 27 plus a fee of 3 settles the whole 30, leaving 60, and its
    // reversal returns to 90. Cancelling 30 gives 60, raising 50 to 65 gives 75, and deleting 10
    // gives 65, which then moves to 905906.
    struct Passo {
        const char* caso;
        QString sql;
        const char *saldo905905, *saldo905906;
    } passos[] = {
        {"new instalments", QStringLiteral("INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, CODMOE) "
                                           "SELECT '001', '  99059005', n, ' 0', CURRENT_DATE + 10, v, 'A', 0 FROM (VALUES "
                                           "(' 1', 100), (' 2', 50), (' 3', 30), (' 4', 10)) AS p(n, v)"),
         "190.00", "-1"},
        {"full receipt dated earlier the same day", QStringLiteral("UPDATE ZV_REC SET FLGEST = 'P', VLRPGT = 100, VLRDES = 0,"
                                                                   " PAGAME = CURRENT_DATE WHERE ") + parcela(" 1"),
         "90.00", "-1"},
        {"partial receipt leaving a balance", QStringLiteral("UPDATE ZV_REC SET FLGEST = 'P', VLRPGT = 20, VLRDES = 0, PAGAME ="
                                                             " CURRENT_DATE - 1 WHERE ") + parcela(" 2") +
                                                  QStringLiteral("; INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, SUBORI,"
                                                                 " DATVEN, VLRPAR, FLGEST, CODMOE) VALUES ('001', '  99059005',"
                                                                 " ' 2', ' 1', ' 0', CURRENT_DATE + 20, 30, 'A', 0)"),
         "70.00", "-1"},
        {"reversal removes the balance and reopens", QStringLiteral("DELETE FROM ZV_REC WHERE CODFIL = '001' AND SEQUEN ="
                                                                    " '  99059005' AND NUMPAR = ' 2' AND SUBORI = ' 0'; UPDATE"
                                                                    " ZV_REC SET FLGEST = 'A', VLRPGT = 0, VLRDES = 0, PAGAME ="
                                                                    " NULL WHERE ") + parcela(" 2"),
         "90.00", "-1"},
        {"receipt with a bank fee", QStringLiteral("UPDATE ZV_REC SET FLGEST = 'P', VLRPGT = 27, VLRTAX = 3, VLRDES = 0,"
                                                   " PAGAME = CURRENT_DATE WHERE ") + parcela(" 3"),
         "60.00", "-1"},
        {"its reversal gives the fee back", QStringLiteral("UPDATE ZV_REC SET FLGEST = 'A', VLRPGT = 0, VLRTAX = 0, PAGAME = NULL"
                                                           " WHERE ") + parcela(" 3"),
         "90.00", "-1"},
        {"cancel", QStringLiteral("UPDATE ZV_REC SET FLGEST = 'C' WHERE ") + parcela(" 3"), "60.00", "-1"},
        {"new value of an open instalment", QStringLiteral("UPDATE ZV_REC SET VLRPAR = 65 WHERE ") + parcela(" 2"), "75.00", "-1"},
        {"delete of an open instalment", QStringLiteral("DELETE FROM ZV_REC WHERE ") + parcela(" 4"), "65.00", "-1"},
        {"sale moved to another customer", QStringLiteral("UPDATE ZV_VEN SET CODCLI = '905906' WHERE CODFIL = '001' AND SEQUEN ="
                                                          " '  99059005'"),
         "0.00", "65.00"},
    };
    // Both customers are checked after each step, so a posting to the wrong one shows at the step
    // that made it. 905906 has to stay without rows until the sale moves.
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.caso);
        executa(p.sql);
        EXPECT_EQ(saldo("905905"), QString::fromLatin1(p.saldo905905));
        EXPECT_EQ(saldo("905906"), QString::fromLatin1(p.saldo905906));
    }
    // Counts entries dated earlier than the one before them. The first entry has no predecessor,
    // so its comparison is null and it is not counted.
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM (SELECT DATINC, LAG(DATINC) OVER (ORDER BY SEQUEN) AS ANTERIOR"
                                   " FROM ZV_RZR WHERE FILCLI = '001' AND CODCLI = '905905') E WHERE E.DATINC < E.ANTERIOR")),
              "0")
        << "entries dated in their order";
    // The amount -20 picks the partial receipt and not the later entry that reverses it. Its
    // receipt date is yesterday, although the entry was made during this test.
    EXPECT_EQ(Texto(QStringLiteral("SELECT TO_CHAR(DATPGT, 'YYYY-MM-DD') FROM ZV_RZR WHERE CODCLI = '905905' AND NUMREC = ' 2'"
                                   " AND VLRLAN = -20")),
              QDate::currentDate().addDays(-1).toString(Qt::ISODate))
        << "the receipt date kept apart";
    // Users read the ledger and never write it, not even through the posting routine.
    EXPECT_EQ(Texto(QStringLiteral("SELECT has_table_privilege('zelvar_basico', 'zv_rzr', 'SELECT')::text || '|' ||"
                                   " has_table_privilege('zelvar_basico', 'zv_rzr', 'INSERT, UPDATE, DELETE')::text || '|' ||"
                                   " bool_or(has_function_privilege('zelvar_basico', p.oid, 'EXECUTE'))::text"
                                   " FROM pg_proc p WHERE p.proname IN ('zv_rzr_lanca', 'zv_rzr_trava')")),
              "true|false|false");
}

// Two connections printing at once keep their work tables apart.
TEST_F(RazaoAuxiliar, DuasConexoesSeparadas)
{
    // Declared before the module that uses it, so it is destroyed after that module.
    std::unique_ptr<TZConnection> outra(ConectaBancoTeste(s_banco));
    TdmRazaoAuxiliar um(nullptr, Conexao());
    TdmRazaoAuxiliar dois(nullptr, outra.get());
    // Both calls fill a table of the same name, TW_RZR, each through its own connection.
    um.PreparaTabela(Novembro(true));
    dois.PreparaTabela(Novembro(false));
    // The unqualified table name is resolved by the connection passed in, so the same query counts
    // a different session's rows. There is one row per customer.
    const auto linhas = [](TZConnection* c) { return c->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TW_RZR")).toInt(); };
    EXPECT_EQ(linhas(Conexao()), 1);
    EXPECT_GE(linhas(outra.get()), 2);
    // 905903 has no ledger entries and, asked for alone, yields no row. The count falling from 1
    // to 0 shows that a refill drops what the previous filter left.
    um.PreparaTabela(Novembro(true, "905903"));
    EXPECT_EQ(linhas(Conexao()), 0);
    EXPECT_GE(linhas(outra.get()), 2) << "the other session's rows stay";
    // Opening after the other connection's refill shows that the datasets, too, read their own
    // session's table.
    ASSERT_GE(dois.Abre(Novembro(false)), 2);
    EXPECT_TRUE(Localiza(dois.qrDados, "905901"));
}

// The window: the checks, then the preview of the built-in layout written to a PDF.
TEST_F(RazaoAuxiliar, JanelaImprimePdf)
{
    TdmRazaoAuxiliar dm(nullptr, Conexao());
    // No parent and no delete here: the window goes away through close() and the deferred delete
    // at the end, while the module on the stack is still alive.
    auto* j = new TfrmRazaoAuxiliar(nullptr, &dm);
    ZVControles::Ativa(j);
    // The checks stop at the first failure, so each click below meets the next one after the
    // earlier cause has been put right.
    j->btImprimir->click();
    EXPECT_EQ(mensagens.last(), QStringLiteral("Aviso: Data inicial e data final devem ser informadas"));
    j->dtDatIni->setDate(QDate(2026, 11, 1));
    // Today itself is refused, since the end date must be at least one day back.
    j->dtDatFim->setDate(QDate::currentDate());
    j->btImprimir->click();
    EXPECT_EQ(mensagens.last(), QStringLiteral("Aviso: A data final deve ser inferior a data atual em pelo menos 1 dia"));
    j->dtDatFim->setDate(QDate(2026, 11, 30));
    // Customer data is asked for only when the report is limited to one customer.
    j->chCliente->setChecked(true);
    j->btImprimir->click();
    EXPECT_EQ(mensagens.last(), QStringLiteral("Aviso: Informe os dados do cliente"));
    // The branch is found by its stored code, so the text shown in the list does not matter.
    j->cbFilCli->setCurrentIndex(j->cbFilCli->findData(QStringLiteral("001")));
    // Typing alone is not enough; leaving the field is what brings up the name. The window shows
    // only the first name, whereas the report prints "ANA TESTE".
    ZVControles::DigitaESai(j->cdCodCli, QStringLiteral("905901"));
    EXPECT_EQ(j->edNomCli->text(), "ANA");
    // The folder and its PDFs are removed when this goes out of scope, so the text must be read
    // before then.
    QTemporaryDir pasta;
    TImpressaoTeste o;
    o.pdf = pasta.filePath(QStringLiteral("razao.pdf"));
    QString relatorio;
    // Receives the name of the report that was printed, so the string must outlive the print call.
    o.relatorio = &relatorio;
    // F6 in the customer field does the same as the print button. The return value is the number
    // of pages.
    EXPECT_GE(ImprimeRelatorioDaAcao([&] { ZVControles::Tecla(j->cdCodCli, Qt::Key_F6); }, o), 1)
        << mensagens.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(relatorio, "rpRazAux");
    const QString texto = TextoPdf(o.pdf);
    // The amounts are written with a decimal comma: 290,00 is the receipt, 300,00 the opening and
    // 158,00 the closing balance.
    for (const char* t : {"RAZÃO AUXILIAR DE CONTAS A RECEBER", "ANA TESTE", "Cancelado", "Total não cancelados:", "290,00", "158,00",
                          "300,00", "Valor total de desconto:"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
    // All customers: each one starts on a page of its own.
    TdmRazaoAuxiliar contagem(nullptr, Conexao());
    // A separate module counts the customers first, which gives the least number of pages to
    // expect; a customer with many entries may take more.
    const int clientes = contagem.Abre(Novembro(false));
    ASSERT_GE(clientes, 2);
    j->chCliente->setChecked(false);
    o.pdf = pasta.filePath(QStringLiteral("todos.pdf"));
    EXPECT_GE(ImprimeRelatorioDaAcao([&] { j->btImprimir->click(); }, o), clientes)
        << mensagens.join(QLatin1Char('\n')).toStdString();
    j->close();
    // No event loop runs in the test, so the deferred delete has to be delivered by hand before
    // the module goes out of scope.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

// Opens the simulation window anew for each test, over a data module of its own, so picks and
// dates do not carry over.
class SimulaRecebimento : public TesteTitulosRazao {
public:
    void SetUp() override
    {
        // Rows, session and message handler must be in place before the module and the window are
        // made.
        TesteTitulosRazao::SetUp();
        dm = std::make_unique<TdmSimulaRec>(nullptr, Conexao());
        janela = new TFrmSimulaRec(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    void TearDown() override
    {
        // The order matters: the window uses the module, so it is closed and really deleted before
        // the module is released. The base comes last, which keeps the message handler active
        // while the window closes.
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        TesteTitulosRazao::TearDown();
    }
    // Gives the sum of the picked instalments and the same sum at the chosen date. Pending events
    // are handled first, so the labels have caught up with the last click.
    QStringList Totais() const
    {
        QCoreApplication::processEvents();
        return {janela->lbTotalParcelas->text(), janela->lbTotalData->text()};
    }
    std::unique_ptr<TdmSimulaRec> dm;
    // Not owned here; closing it in TearDown leads to its deletion.
    TFrmSimulaRec* janela = nullptr;
};

} // namespace

// The overdue instalment comes picked; picking all and moving the date follow CalcRecAtu;
// a new date puts the picks back to the overdue ones. Card instalments are never listed.
TEST_F(SimulaRecebimento, TotaisSeguemEscolhasEData)
{
    // Searching without a customer is refused, which also shows that the window starts with none
    // chosen.
    janela->bt_Pesquisar->click();
    EXPECT_EQ(mensagens.last(), QStringLiteral("Erro: Selecione o cliente a pesquisar!"));
    janela->cb_Filial->setCurrentIndex(janela->cb_Filial->findData(QStringLiteral("001")));
    ZVControles::DigitaESai(janela->cb_Parceiro, QStringLiteral("905904"));
    // F4 in the customer field starts the same search as the button.
    ZVControles::Tecla(janela->cb_Parceiro, Qt::Key_F4);
    ASSERT_TRUE(dm->qr_Parcelas->Active()) << mensagens.join(QLatin1Char('\n')).toStdString();
    // Three of the four instalments; the fourth has a card in CARTAO.
    EXPECT_EQ(dm->qr_Parcelas->RecordCount(), 3);
    // Built from series VD, NUMECF 001, the note number without its blanks and CNT_RO 2.
    EXPECT_EQ(dm->qr_Parcelas->FieldByName("VENDA").AsString(), "VD/001-959002[2]");
    // The 100 is five days late at 1% a day, so it is worth 105 today.
    EXPECT_EQ(Totais(), (QStringList{"100,00", "105,00"}));
    janela->bt_MarcarTodos->click();
    // The other two are not yet due and add no interest: 105 + 200 + 300 = 605.
    EXPECT_EQ(Totais(), (QStringList{"600,00", "605,00"}));
    janela->ed_Data->setDate(QDate::currentDate().addDays(20));
    // Picks follow what is overdue today and not at the new date: the 200 would be ten days late
    // by then, yet it is not picked. The first is now 25 days late, giving 125.
    EXPECT_EQ(Totais(), (QStringList{"100,00", "125,00"})) << "picks back to the overdue one";
    janela->bt_MarcarTodos->click();
    // 125 for the first, 200 with ten days' interest = 220, and 300 not yet due, together 645.
    EXPECT_EQ(Totais(), (QStringList{"600,00", "645,00"}));
    // Row 0 is the overdue instalment; unpicking it takes off 100 and 125, leaving 500 and 520.
    ZVControles::ClicaCelula(janela->gd_Parcelas, ZVControles::Celula(janela->gd_Parcelas, 0, QStringLiteral("CONSIDERAR")));
    EXPECT_EQ(Totais(), (QStringList{"500,00", "520,00"}));
    // Inverting swaps picked and unpicked rows, so only the first instalment remains.
    janela->bt_InvRec->click();
    EXPECT_EQ(Totais(), (QStringList{"100,00", "125,00"}));
    // Escape in the grid drops the list and lets another customer be searched.
    ZVControles::Tecla(janela->gd_Parcelas, Qt::Key_Escape);
    EXPECT_FALSE(dm->qr_Parcelas->Active());
    EXPECT_TRUE(janela->bt_Pesquisar->isEnabled());
}

namespace {
// Runs against the started program and does not use the fixture above, so neither the script's
// rows nor its full set of rights apply here.
class TitulosRazaoNoPrograma : public ZVPrograma::TTesteNoPrograma {};
} // namespace

TEST_F(TitulosRazaoNoPrograma, AbrePeloMenuEPeloDespachante)
{
    // Collects the texts of the boxes the program shows; the failure messages below print it to
    // tell why a window did not open.
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmRazaoAuxiliar, nullptr) << "made at start-up";
    ASSERT_NE(dmSimulaRec, nullptr);
    ASSERT_NE(dmRecebeTitulos, nullptr);
    ASSERT_NE(dmEstornaTitulosAReceber, nullptr);
    // Menu path, the name the window is looked up by, and its title. The accented texts are read
    // as UTF-8.
    struct Caso {
        const char *menu, *nome, *titulo;
    } casos[] = {{"A Receber > Razão Auxiliar", "frmRazaoAuxiliar", "Razão Auxiliar"},
                 {"A Receber > Vendas > Simulação", "FrmSimulaRec", "Simulação de Recebimento em Datas Futuras"}};
    for (const Caso& c : casos) {
        QAction* item = principal->ItemMenu(QString::fromUtf8(c.menu));
        ASSERT_NE(item, nullptr) << c.menu;
        item->trigger();
        // Gives the program time to handle events before the window is looked for.
        ZVPrograma::Espera(50);
        QWidget* j = principal->LocalizaFormulario(QString::fromLatin1(c.nome));
        ASSERT_NE(j, nullptr) << c.menu << caixas.join(" | ").toStdString();
        EXPECT_EQ(j->windowTitle(), QString::fromUtf8(c.titulo));
        // The window must sit inside the main window's area, not float as one of its own.
        EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    }
    // No menu opens the title windows; the dispatcher does (the screens reopened at login),
    // each with its right checked.
    for (const char* nome : {"frmRecebeTitulos", "frmEstornaTitulos"}) {
        principal->AbreFormulario(QString::fromLatin1(nome));
        ZVPrograma::Espera(50);
        QWidget* j = principal->LocalizaFormulario(QString::fromLatin1(nome));
        // The expected result follows the rights of the user who logged in: 20 for the receipt
        // window, 22 for the reversal one. Without the right, the window must not be there.
        const bool direito = TemPermissao(QByteArray(nome) == "frmRecebeTitulos" ? 20 : 22);
        EXPECT_EQ(j != nullptr, direito) << nome << caixas.join(" | ").toStdString();
        // The enclosing subwindow is closed, not just the form inside it. When the window was
        // refused there is nothing to close.
        if (auto* sub = j ? qobject_cast<QMdiSubWindow*>(j->parentWidget()) : nullptr)
            sub->close();
        ZVPrograma::Espera(50);
        // The window must be gone before the next part, or the refusal check below would find this
        // one still open.
        EXPECT_EQ(principal->LocalizaFormulario(QString::fromLatin1(nome)), nullptr) << nome << " closed";
    }
    // A user without right 22 who had the reversal window open at the last logout: it is
    // refused and closes.
    PermissoesSessao[22 - 1] = false;
    // Emptied so that the refusal text found below can only come from this attempt.
    caixas.clear();
    principal->AbreFormulario(QStringLiteral("frmEstornaTitulos"));
    ZVPrograma::Espera(50);
    EXPECT_EQ(principal->LocalizaFormulario(QStringLiteral("frmEstornaTitulos")), nullptr);
    EXPECT_TRUE(caixas.join(QLatin1Char('|')).contains(QStringLiteral("Usuário sem a permissão: 22")))
        << caixas.join(" | ").toStdString();
}
