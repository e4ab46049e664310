// "Faturamento C/C" over 500 customers of 20 current-account entries each (two products, one
// with retained COFINS; a plan of three instalments): the billing run of the data module
// (per customer the discount, the items query, the invoice, its items and instalments, the
// link of the entries by FaturaClienteGlobal, the last billing date and the sum check, each
// customer in its own transaction) against the same rows written by bare prepared statements
// through Qt SQL in the same run (one transaction per customer as well). The ratio is the
// counter "razao" of BM_RazaoFaturamento. Needs the scratch cluster of ./test
// (./scripts/bench bench_faturamento_cc); ./test's smoke run uses 5 customers.
#include "ZVBench.h"
#include "ZVDFATCC.h"
#include "ZVDFATCCRegras.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>

namespace {

// The amounts written as literals in Diretos (410, 210, 200 and the quantity 20) are worked out
// from these 20 entries, so a change here must be carried over there.
constexpr int Lancamentos = 20;
int g_clientes = 0;
bool g_preparado = false;
std::unique_ptr<Tdmfatcc> g_dm;

void CriaContas(TZConnection* b, int clientes)
{
    // The 3 percent retention set here applies to the diesel product alone: 3% of 210 is the 6.30
    // used in Diretos.
    b->ExecSQL("UPDATE ZV_CFG SET ABATER_DESCONTO_NF = 'F', NAT_FAT_CC = 5102, SERIE_FAT_CC = '1', PERCOF_RET = 3");
    // The plan's 5, 3 and 40 come back in Diretos as the days added to today, the number of
    // instalments and the last argument of ParcelasFatCC. The two sides write comparable rows only
    // while these values agree.
    b->ExecSQL("INSERT INTO ZV_PLA (FILPGT, CODPGT, DESPGT, APEPGT, APLICA, PROPOR, RENEGO, SIGNAT, PRAIDE, PARIDE, PRIIDE, "
               "PERIOD, CARFAT, DE1IDE) VALUES ('001', '995', 'BENCH', 'BENCH', 4, 'F', 'F', 0, 5, 3, 40, 0, 0, 0)");
    b->ExecSQL("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, TIPPRO, SIGNAT, QTDMUL, UNIDAD, RETCOF) VALUES "
               "('001', '995001', 'DIESEL BENCH', '1', 1, 1, 'LT', 'T'), ('001', '995002', 'LAVAGEM BENCH', '1', 1, 1, 'UN', 'F')");
    // One expression builds the customer code for all the inserts below, so their keys match: i =
    // 1 gives '500001'.
    const QString cod = QStringLiteral("LPAD(CAST(500000 + i AS VARCHAR(6)), 6, ' ')");
    // Category 995 is the mark of the bench's customers. The search criteria, the clean-up, the
    // final count and the customer list of Diretos all find them by it.
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NUMDOC, SIGNAT, GLOBAL, FLGTIP, SIMPLE, DATOPE, "
                              "CATEG1) SELECT '001', %1, 'FROTA BENCH ' || i, 'BENCH', '11222333000181', 0, 'I', 1, 'F', "
                              "DATE '2019-01-01', 995 FROM generate_series(1, %2) AS i")
                   .arg(cod)
                   .arg(clientes));
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, TIPEND, NOMCID, SIGEST, ENDCOB, SIGNAT) "
                              "SELECT '001', %1, '001', 1, 2, 'RIO CLARO', 'SP', 'T', 0 FROM generate_series(1, %2) AS i")
                   .arg(cod)
                   .arg(clientes));
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_LIM (FILCLI, CODCLI, TIPCCC, LIMCCC, FILPGT, CODPGT, FILCOB, ENDCOB, CODCOB, CARENC, "
                              "DIAFIX, DESCON, FATEND) SELECT '001', %1, 1, 99999, '001', '995', '001', 1, 2, 0, 10, 0, 'F' "
                              "FROM generate_series(1, %2) AS i")
                   .arg(cod)
                   .arg(clientes));
    // Entry l is worth -(10 + l), a debt, and falls l days after 2020-01-01. Even entries are
    // diesel and odd ones washing: l = 1 is -11 of washing, l = 20 is -30 of diesel. Each has
    // quantity 2, so a customer ends with ten entries and 20 units of each product.
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_CCC (CODFIL, FILCLI, CODCLI, TIPCCC, VLRLAN, QTDLAN, DATOPE, STATUS, CHKFAT, FILMAT, "
                              "CODMAT, CODCOR, CODTAM) SELECT '001', '001', %1, 1, -(10 + l), 2, DATE '2020-01-01' + l, 'A', 'T', "
                              "'001', CASE WHEN l % 2 = 0 THEN '995001' ELSE '995002' END, 0, 0 "
                              "FROM generate_series(1, %2) AS i, generate_series(1, %3) AS l")
                   .arg(cod)
                   .arg(clientes)
                   .arg(Lancamentos));
    // Statistics are refreshed after the bulk inserts, so that the billing queries are planned for
    // the real table sizes.
    for (const char* t : {"ZV_CLI", "ZV_CCC", "ZV_LIM", "ZV_END"})
        b->ExecSQL(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
}

// The invoices of the bench removed and their entries unlinked (not timed).
void Desfaz(TZConnection* b)
{
    // Instalments and items carry no customer, so they are reached through their invoices. This is
    // why ZV_VEN is deleted only after them: with the invoices gone the subquery would return
    // nothing and the rows would stay behind.
    const QString vendas = QStringLiteral("(SELECT CODFIL, SEQUEN FROM ZV_VEN WHERE NUMECF = '000' AND CODCLI IN "
                                          "(SELECT CODCLI FROM ZV_CLI WHERE CATEG1 = 995))");
    b->ExecSQL(QStringLiteral("DELETE FROM ZV_REC WHERE (CODFIL, SEQUEN) IN %1").arg(vendas));
    b->ExecSQL(QStringLiteral("DELETE FROM ZV_IVE WHERE (CODFIL, SEQUEN) IN %1").arg(vendas));
    // Entries with status 'F' are the ones that billing itself adds, so they are removed. The
    // original 'A' entries are kept and only lose their link in the next statement, which makes
    // them billable again.
    b->ExecSQL("DELETE FROM ZV_CCC WHERE STATUS = 'F' AND CODCLI IN (SELECT CODCLI FROM ZV_CLI WHERE CATEG1 = 995)");
    b->ExecSQL("UPDATE ZV_CCC SET FILFAT = NULL, SEQFAT = NULL WHERE SEQFAT IS NOT NULL "
               "AND CODCLI IN (SELECT CODCLI FROM ZV_CLI WHERE CATEG1 = 995)");
    b->ExecSQL("DELETE FROM ZV_VEN WHERE NUMECF = '000' AND CODCLI IN (SELECT CODCLI FROM ZV_CLI WHERE CATEG1 = 995)");
    // Each run then starts with no last billing date, and Diretos can insert its row for every
    // customer plainly, without looking for an earlier one.
    b->ExecSQL("DELETE FROM ZV_FXC WHERE CODCLI IN (SELECT CODCLI FROM ZV_CLI WHERE CATEG1 = 995)");
}

// Selects by the first category slot alone, with account type 1, the type given to the limits and
// entries in CriaContas.
TCriteriosFatCC Criterios()
{
    TCriteriosFatCC c;
    c.tipo = QStringLiteral("1");
    c.categoria[0] = true;
    c.codCategoria[0] = QStringLiteral("995");
    c.filialAtual = FilialAtual;
    return c;
}

void Prepara()
{
    if (g_preparado)
        return;
    // The flag is raised before the work, so the accounts are inserted only once even though both
    // benchmarks call this.
    g_preparado = true;
    ConectaBancoBench();
    g_clientes = BenchFumaca() ? 5 : 500;
    CriaContas(ConexaoPadrao(), g_clientes);
    FilialAtual = FilialUsuario = QStringLiteral("001");
    CodigoUsuario = QStringLiteral("  1");
    // Messages are answered in code so that no dialog waits for a user: those of type 3 and above
    // get "no", the rest get "OK".
    DefineRespostaMensagens([](const TMensagemMostrada& m) { return m.tipo >= 3 ? int(idNo) : int(idOK); });
    g_dm = std::make_unique<Tdmfatcc>(nullptr, ConexaoPadrao());
}

// The list searched and every row billed through the data module; the billing timed.
qint64 Fatura()
{
    TZConnection* b = ConexaoPadrao();
    // The previous run, from either side, is undone before the clock starts, so each run finds the
    // same 20 open entries per customer.
    Desfaz(b);
    const QDate corte = QDate::currentDate();
    // A search that finds any other number of customers would time a different amount of work, so
    // the run is rejected with -1.
    if (g_dm->Pesquisa(Criterios(), corte) != g_clientes)
        return -1;
    TContextoFatCC ctx;
    ctx.tipo = 1;
    ctx.corte = corte;
    ctx.data = QDate::currentDate();
    ctx.filialAtual = ctx.filusu = QStringLiteral("001");
    ctx.codusu = QStringLiteral("  1");
    TZQuery* q = g_dm->qrDinPes;
    QElapsedTimer t;
    t.start();
    // The module bills whatever row the search cursor is on, so the cursor is moved here and
    // LinhaAtual is read anew for each customer.
    for (q->First(); !q->Eof(); q->Next())
        g_dm->FaturaCliente(g_dm->LinhaAtual(), ctx);
    // The time is taken before the search is closed and the invoices are counted, which leaves
    // both out of it.
    const qint64 ns = t.nsecsElapsed();
    g_dm->FechaPesquisa();
    const int faturas = b->ExecSQLScalar("SELECT COUNT(*) FROM ZV_VEN WHERE NUMECF = '000' AND CODCLI IN "
                                         "(SELECT CODCLI FROM ZV_CLI WHERE CATEG1 = 995)")
                            .toInt();
    // One invoice per customer is the proof that everything was billed. If 499 of 500 were
    // written, the run returns -1 and not a time that looks fast.
    return faturas == g_clientes ? ns : -1;
}

// A failed statement becomes an exception carrying the driver's message, so Diretos cannot go on
// and return a time for rows that were never written.
void Executa(QSqlQuery& q)
{
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
}

// The same rows written bare: per customer, in a transaction, the two numbers, the invoice,
// its two items, three instalments, the links, the invoice's entry and the billing date.
qint64 Diretos()
{
    TZConnection* b = ConexaoPadrao();
    Desfaz(b);
    // The Qt connection is looked up by the name of the default one, so both sides go through the
    // same database session.
    QSqlDatabase db = QSqlDatabase::database(b->NomeConexaoQt());
    QSqlQuery clientes(db);
    // The customer codes are read into a list before the clock starts; only the writes are
    // compared.
    clientes.exec("SELECT CODCLI FROM ZV_CLI WHERE CATEG1 = 995 ORDER BY CODCLI");
    QStringList codigos;
    while (clientes.next())
        codigos << clientes.value(0).toString();
    // One query object per statement keeps each of them prepared across all customers. Preparing
    // happens outside the timing, and inside the loop only new values are bound.
    QSqlQuery seq(db), ven(db), ive(db), rec(db), ccc(db), fat(db), fxc(db);
    seq.prepare("SELECT nextval('SQFAT'), nextval('SQVEN')");
    ven.prepare("INSERT INTO ZV_VEN (CODFIL, SEQUEN, ATU_EM, CODVEN, VLRNOT, VLRLIQ, TIPNOT, FILUSU, FILCLI, CODCLI, NUMNOT, "
                "NUMECF, FLGEST, DATHOR, CODSER, CODUSU, FILPGT, CODPGT, VLRCOF) VALUES ('001', ?, LOCALTIMESTAMP(0), '  1', ?, ?, "
                "'F', '001', '001', ?, ?, '000', 'A', LOCALTIMESTAMP(0), '1', '  1', '001', '995', ?)");
    ive.prepare("INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDMOV, VLRMOV, SITKIT, "
                "ICMTIP) VALUES ('001', ?, ?, '001', ?, 0, 0, 0, ?, ?, '2', '0')");
    rec.prepare("INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, ATU_EM, DATVEN, CODMOE, FLGEST, VLRPAR, PORTAD, SIGNAT, "
                "TIPCCC) VALUES ('001', ?, ?, ' 0', LOCALTIMESTAMP(0), ?, 0, 'A', ?, 2, 0, 1)");
    ccc.prepare("UPDATE ZV_CCC SET FILFAT = '001', SEQFAT = ? WHERE FILCLI = '001' AND CODCLI = ? AND TIPCCC = 1 "
                "AND STATUS = 'A' AND FILFAT IS NULL");
    fat.prepare("INSERT INTO ZV_CCC (CODFIL, FILCLI, CODCLI, TIPCCC, VLRLAN, DATOPE, STATUS, FILFAT, SEQFAT) "
                "VALUES ('001', '001', ?, 1, ?, LOCALTIMESTAMP(0), 'F', '001', ?)");
    fxc.prepare("INSERT INTO ZV_FXC (FILCLI, CODCLI, CODCCC, ULTFAT) VALUES ('001', ?, 1, LOCALTIMESTAMP(0))");
    // Each customer owes 10+1 .. 10+20 = 410: 210 of diesel (even entries), 200 of washing.
    const Currency saldo(410), cofins = Currency::DoTexto("6.30");
    // The instalments split the balance less the retained COFINS: 410 - 6.30 = 403.70. Every
    // customer owes the same, so they are worked out once, before the timing.
    const QVector<Currency> parcelas = ParcelasFatCC(saldo - cofins, true, 3, Currency(40));
    QElapsedTimer t;
    t.start();
    for (const QString& cli : codigos) {
        db.transaction();
        Executa(seq);
        // The result stands before its first row after execution, so without this step neither
        // number could be read.
        seq.next();
        // Numbers are stored as text padded with blanks on the left, six wide here and ten below:
        // 123 becomes three blanks and "123".
        const QString numnot = QString::number(seq.value(0).toLongLong()).rightJustified(6, QLatin1Char(' '));
        const QString sequen = QString::number(seq.value(1).toLongLong()).rightJustified(10, QLatin1Char(' '));
        // Values are bound by position, so this order must follow the question marks of the
        // invoice insert: sequence, gross value, net value, customer, note number, COFINS.
        // Currency is a type of the program's own, so it is handed to the driver as text.
        for (const QVariant& v : {QVariant(sequen), saldo.ParaVariant(), saldo.ParaVariant(), QVariant(cli),
                                  QVariant(numnot), cofins.ParaVariant()})
            ven.addBindValue(v.userType() == qMetaTypeId<Currency>() ? QVariant(v.value<Currency>().ParaTexto()) : v);
        Executa(ven);
        for (int i = 0; i < 2; ++i) {
            ive.addBindValue(sequen);
            ive.addBindValue(i + 1);
            ive.addBindValue(i == 0 ? QStringLiteral("995001") : QStringLiteral("995002"));
            // Ten entries of quantity 2 make 20 units per product, for 210 of diesel (12 + 14 +
            // ... + 30) and 200 of washing (11 + 13 + ... + 29).
            ive.addBindValue(20);
            ive.addBindValue(i == 0 ? 210 : 200);
            Executa(ive);
        }
        // The first due date starts from five days after today, with 10 as the fixed day, the same
        // value that CriaContas stores in the customer's limit.
        QDate venc = PrimeiroVencimentoFatCC(QDate::currentDate().addDays(5), 10, true);
        for (int p = 0; p < parcelas.size(); ++p) {
            rec.addBindValue(sequen);
            rec.addBindValue(QString::number(p + 1).rightJustified(2, QLatin1Char(' ')));
            rec.addBindValue(venc);
            rec.addBindValue(parcelas[p].ParaTextoFixo(2));
            Executa(rec);
            // Advanced only after the row is written, so that the first instalment keeps the first
            // due date.
            venc = ProximoVencimentoFatCC(venc, 10, 0);
        }
        // Links all 20 open entries of the customer in one update; the status and null conditions
        // keep it off entries that already belong to an invoice.
        ccc.addBindValue(sequen);
        ccc.addBindValue(cli);
        Executa(ccc);
        fat.addBindValue(cli);
        // The invoice's own entry is positive, +410 against entries that add up to -410, so the
        // account balances to zero.
        fat.addBindValue(saldo.ParaTexto());
        fat.addBindValue(sequen);
        Executa(fat);
        fxc.addBindValue(cli);
        Executa(fxc);
        db.commit();
    }
    return t.nsecsElapsed();
}

void BM_Faturamento(benchmark::State& state)
{
    Prepara();
    // Only the sign of the result is used here. The time shown by the library covers the whole
    // call, including the clean-up, the search and the count; the billing alone is in the counters
    // of BM_RazaoFaturamento.
    for (auto _ : state)
        if (Fatura() < 0)
            state.SkipWithError("o faturamento não faturou todos os clientes");
    state.counters["clientes"] = double(g_clientes);
}

void BM_RazaoFaturamento(benchmark::State& state)
{
    Prepara();
    qint64 faturamento = 0, diretos = 0;
    for (auto _ : state) {
        // Both sides run in every iteration, one after the other, so a change in the machine's
        // load affects both terms of the ratio.
        const qint64 f = Fatura();
        if (f < 0) {
            state.SkipWithError("o faturamento não faturou todos os clientes");
            break;
        }
        faturamento += f;
        diretos += Diretos();
    }
    // The sums over all iterations are divided by the number of iterations, so both counters read
    // as milliseconds per run.
    state.counters["faturamento_ms"] = benchmark::Counter(double(faturamento) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["diretos_ms"] = benchmark::Counter(double(diretos) / 1e6, benchmark::Counter::kAvgIterations);
    // The check covers a first run that failed, where the direct writes never happened and their
    // total is still 0.
    state.counters["razao"] = diretos > 0 ? double(faturamento) / double(diretos) : 0.0;
}

BENCHMARK(BM_Faturamento)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(2));
BENCHMARK(BM_RazaoFaturamento)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(2));

} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        // The module is destroyed while the message handler is still in place, so a message raised
        // during its destruction would be answered too.
        g_dm.reset();
        DefineRespostaMensagens(nullptr);
    });
}
