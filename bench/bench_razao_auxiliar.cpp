// "Razão Auxiliar" for all of 20,000 customers (five ledger entries each, two before the
// period; each with a current account and two entries still to bill): the data module's print
// preparation (the work table in its transaction and the three datasets opened and read)
// against the same statements run bare through Qt SQL in the same run. The ratio is the
// counter "razao" of BM_RazaoRazaoAuxiliar. Needs the scratch cluster of ./test
// (./scripts/bench bench_razao_auxiliar); ./test's smoke run uses 50 customers.
#include "ZVBench.h"
#include "ZVDRAZAUX.h"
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

// Set before the rows are created; Modulo takes a listing shorter than this as a failure.
int g_clientes = 0;
bool g_preparado = false;
std::unique_ptr<TdmRazaoAuxiliar> g_dm;

// The same month is written out as literals in Diretos and the seeded rows are dated around it, so
// a new period has to be changed in all three places.
TFiltroRazao Periodo() { return TFiltroRazao{QDate(2025, 3, 1), QDate(2025, 3, 31), false, QString(), QString()}; }

void CriaRazao(TZConnection* b, int clientes)
{
    // One expression for all four inserts, so that their rows meet on the same customer. i = 1
    // gives '700001'; the sum must keep to six digits, as the cast to VARCHAR(6) would cut a
    // longer one.
    const QString cod = QStringLiteral("LPAD(CAST(700000 + i AS VARCHAR(6)), 6, ' ')");
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, SIGNAT, GLOBAL, FLGTIP) "
                              "SELECT '001', %1, 'RAZAO BENCH ' || i, 'BENCH', 0, 'I', 1 FROM generate_series(1, %2) AS i")
                   .arg(cod)
                   .arg(clientes));
    // Entries on 2025-02-10, 02-20 (before) and 03-05, 03-15, 03-25 (inside), balances running.
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_RZR (FILCLI, CODCLI, SEQUEN, CODFIL, DATINC, CODSER, NUMNOT, VLRLAN, DESACR, VLRSAL, "
                              "FILREC, SEQREC, NUMREC, SUBREC) "
                              "SELECT '001', %1, LPAD(NEXTVAL('SQRZR')::TEXT, 10, ' '), '001', "
                              "TIMESTAMP '2025-02-10 10:00:00' + (l * 10 - 10) * INTERVAL '1 day' + "
                              "CASE WHEN l > 2 THEN INTERVAL '13 days' ELSE INTERVAL '0 days' END, 'VD', '   70' || l, "
                              "CASE WHEN l % 2 = 0 THEN -50 ELSE 100 END, 0, 50 * l, NULL, NULL, NULL, NULL "
                              "FROM generate_series(1, %2) AS i, generate_series(1, 5) AS l ORDER BY i, l")
                   .arg(cod)
                   .arg(clientes));
    // TIPCCC 1 is also the type of the ZV_CCC rows below; the two have to agree for an entry to
    // match its account.
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_LIM (FILCLI, CODCLI, TIPCCC) SELECT '001', %1, 1 "
                              "FROM generate_series(1, %2) AS i")
                   .arg(cod)
                   .arg(clientes));
    // Two entries of -25 per customer, on 11 and 12 March, both inside the period. NUMDOC joins
    // customer and entry, as in 'CF7-2', so no two are equal.
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_CCC (CODFIL, FILCLI, CODCLI, TIPCCC, VLRLAN, DATOPE, STATUS, NUMDOC) "
                              "SELECT '001', '001', %1, 1, -25, TIMESTAMP '2025-03-10 10:00:00' + l * INTERVAL '1 day', 'A', "
                              "'CF' || i || '-' || l FROM generate_series(1, %2) AS i, generate_series(1, 2) AS l")
                   .arg(cod)
                   .arg(clientes));
    // The planner needs statistics for the bulk rows; both sides of the ratio run with the same
    // ones.
    for (const char* t : {"ZV_CLI", "ZV_RZR", "ZV_LIM", "ZV_CCC"})
        b->ExecSQL(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
}

void Prepara()
{
    if (g_preparado)
        return;
    g_preparado = true;
    ConectaBancoBench();
    g_clientes = BenchFumaca() ? 50 : 20000;
    CriaRazao(ConexaoPadrao(), g_clientes);
    // The session's branch is in place before the module is built and opened.
    FilialAtual = FilialUsuario = QStringLiteral("001");
    // Answers messages without a user, idNo from type 3 up and idOK below, so that none holds up
    // the run.
    DefineRespostaMensagens([](const TMensagemMostrada& m) { return m.tipo >= 3 ? int(idNo) : int(idOK); });
    g_dm = std::make_unique<TdmRazaoAuxiliar>(nullptr, ConexaoPadrao());
}

// The data module: the work table and the three datasets; -1 when a customer is missing.
qint64 Modulo()
{
    QElapsedTimer t;
    t.start();
    // The period names no single customer, so the count covers those of the scratch database too;
    // hence the test below is for at least g_clientes, not for equality.
    const int clientes = g_dm->Abre(Periodo());
    const qint64 ns = t.nsecsElapsed();
    // Closed after the time is taken, so closing is not measured and the next iteration opens the
    // datasets anew.
    g_dm->Fecha();
    return clientes >= g_clientes ? ns : -1;
}

// Runs one statement and reads its rows to the end, so that the bare side also pays for fetching
// them. A statement without a result leaves the loop at once. A failure throws, as a statement
// that did not run would make the bare time too short.
void Executa(QSqlQuery& q, const QString& sql)
{
    if (!q.exec(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    while (q.next()) {
    }
}

// The same statements bare, the period written in.
qint64 Diretos()
{
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    // Puts the period into the module's own SQL as literals, in place of binding. DATFIM is the
    // last second of 31 March and DATCORTE the midnight after it. No name is the beginning of
    // another, so the order of the replacements does not matter.
    const auto texto = [](const QStringList& l) {
        return l.join(QLatin1Char('\n'))
            .replace(QStringLiteral(":DATINI"), QStringLiteral("TIMESTAMP '2025-03-01 00:00:00'"))
            .replace(QStringLiteral(":DATFIM"), QStringLiteral("TIMESTAMP '2025-03-31 23:59:59'"))
            .replace(QStringLiteral(":DATCORTE"), QStringLiteral("TIMESTAMP '2025-04-01 00:00:00'"));
    };
    const TFiltroRazao f = Periodo();
    QSqlQuery q(db);
    QElapsedTimer t;
    t.start();
    // The work table is emptied and filled in one transaction, committed before the three reads.
    // The DELETE clears what an earlier pass may have left, which would otherwise be counted with
    // the new rows.
    db.transaction();
    Executa(q, QStringLiteral("SELECT TW_RZR_SESSAO()"));
    Executa(q, QStringLiteral("DELETE FROM TW_RZR"));
    Executa(q, texto(SqlTabelaRazao(f)));
    db.commit();
    Executa(q, texto(SqlDadosRazao(f)));
    Executa(q, texto(SqlLancamentosRazao(f)));
    Executa(q, texto(SqlCuponsRazao(f)));
    return t.nsecsElapsed();
}

void BM_RazaoAuxiliar(benchmark::State& state)
{
    Prepara();
    for (auto _ : state)
        if (Modulo() < 0)
            state.SkipWithError("o razão não listou todos os clientes");
    state.counters["clientes"] = double(g_clientes);
}

void BM_RazaoRazaoAuxiliar(benchmark::State& state)
{
    Prepara();
    // Nanoseconds summed over the iterations. Each iteration runs the module and then the bare
    // statements, so a slow spell of the machine tends to weigh on both.
    qint64 modulo = 0, diretos = 0;
    for (auto _ : state) {
        const qint64 m = Modulo();
        if (m < 0) {
            state.SkipWithError("o razão não listou todos os clientes");
            // Google Benchmark does not leave a range-for by itself after SkipWithError.
            break;
        }
        modulo += m;
        diretos += Diretos();
    }
    // Dividing by 1e6 turns nanoseconds into milliseconds and kAvgIterations divides by the
    // iterations: 3e9 ns over two of them shows as 1500.
    state.counters["modulo_ms"] = benchmark::Counter(double(modulo) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["diretos_ms"] = benchmark::Counter(double(diretos) / 1e6, benchmark::Counter::kAvgIterations);
    // Both sums cover the same iterations, so they divide directly: 3000 ms over 2000 ms is 1.5.
    // The test covers a first iteration that failed, with diretos still 0.
    state.counters["razao"] = diretos > 0 ? double(modulo) / double(diretos) : 0.0;
}

BENCHMARK(BM_RazaoAuxiliar)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(2));
BENCHMARK(BM_RazaoRazaoAuxiliar)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(2));

} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        // Ends the module here instead of leaving it to the destruction of globals after main.
        g_dm.reset();
        DefineRespostaMensagens(nullptr);
    });
}
