// The outgoing movement of a month of 200,000 sale items (20,000 notes of ten items; 2,000
// items in the smoke run): the window's search (the statement opened into the dataset and the
// grid filled and painted) against the same statement read by a bare forward-only QSqlQuery,
// as a ratio. Needs the scratch cluster of ./test (./scripts/bench bench_saidas_movimentacao).
#include "ZVBench.h"
#include "ZVCGrade.h"
#include "ZVDSAIMV.h"
#include "ZVFSAIMV.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {
// Also tells Prepara that its work is done: it is set only after the inserts, and a non-null value
// makes later calls return at once.
TdmSaidasMovimentacao* g_dm = nullptr;
TfrmSaidasMovimentacao* g_janela = nullptr;
int g_linhas = 0;

void Prepara()
{
    if (g_dm)
        return;
    ConectaBancoBench();
    FilialAtual = QStringLiteral("001");
    // Every message gets OK, so the search does not wait for a user.
    DefineRespostaMensagens([](const TMensagemMostrada&) { return int(idOK); });
    const int notas = BenchFumaca() ? 200 : 20000;
    TZConnection* con = ConexaoPadrao();
    // Spreads the notes over 30 days from December 1 and over the minutes from 08:00 to 17:59, so
    // all of them fall inside the month searched. Note 45 moves 15 days and 45 minutes, to
    // December 16 at 08:45.
    con->ExecSQL(QStringLiteral("INSERT INTO ZV_VEN (CODFIL, SEQUEN, NUMECF, CODSER, NUMNOT, DATHOR, FILCLI, CODCLI, CODNAT, "
                                "FLGEST, VLRNOT, VLRLIQ, FILUSU, CODUSU, FILVEN, CODVEN) "
                                "SELECT '001', lpad((5000000 + i)::text, 10, ' '), '097', 'N1', lpad(i::text, 6, ' '), "
                                "TIMESTAMP '2027-12-01 08:00:00' + (i % 30) * INTERVAL '1 day' + (i % 600) * INTERVAL '1 minute', "
                                "'001', '  8961', 1, 'Q', 100, 100, '001', '  1', '001', '  1' "
                                "FROM generate_series(1, %1) AS i")
                     .arg(notas));
    // The cross join gives each note items 1 to 10, the tenth with SITMOV C and the others with N.
    // The expected row count includes both kinds.
    con->ExecSQL(QStringLiteral("INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV, "
                                "SITMOV, QTD_CM) "
                                "SELECT '001', lpad((5000000 + i)::text, 10, ' '), n, '001', '087001', 0, 0, 1, 10, "
                                "CASE WHEN n = 10 THEN 'C' ELSE 'N' END, 1 "
                                "FROM generate_series(1, %1) AS i CROSS JOIN generate_series(1, 10) AS n")
                     .arg(notas));
    con->ExecSQL(QStringLiteral("ANALYZE ZV_VEN"));
    con->ExecSQL(QStringLiteral("ANALYZE ZV_IVE"));
    g_linhas = notas * 10;
    g_dm = new TdmSaidasMovimentacao(nullptr, con);
    // The window works on g_dm and is created without a parent, so the end of main has to delete
    // both, the window first.
    g_janela = new TfrmSaidasMovimentacao(nullptr, g_dm);
    g_janela->resize(1200, 700);
    // Showing the window and running the pending events gets the first layout and paint done
    // before anything is timed. The fixed size keeps the painted area the same from run to run.
    g_janela->show();
    QApplication::processEvents();
}

// The period and ECF of the data Prepara inserts. The bare read repeats these values as literals,
// so a change here has to be made there as well.
TFiltroSaidas Dezembro()
{
    TFiltroSaidas f;
    f.ecf = QStringLiteral("097");
    f.inicio = QDate(2027, 12, 1);
    f.fim = QDate(2027, 12, 31);
    return f;
}

// The window's search, as "&Pesquisar" runs it, and the grid painted.
void PesquisaUmaVez(benchmark::State& state)
{
    // If an earlier pass left Cancel enabled, it is run first so that the search can start again.
    // In BM_Razao this falls within the window's time.
    if (g_janela->btCancelar->isEnabled())
        g_janela->btCancelarClick();
    g_janela->edDataInicial->setDate(Dezembro().inicio);
    g_janela->edDataFinal->setDate(Dezembro().fim);
    g_janela->PesquisaSaidas();
    // repaint draws at once, while update would only queue the drawing for later, outside the
    // measured time.
    g_janela->grdVendas->viewport()->repaint();
    // Compares the grid's rows with ten per note, 200,000 in a full run, so a search that loses or
    // repeats items is not reported as a valid time.
    const int n = g_janela->grdVendas->Modelo()->rowCount();
    if (n != g_linhas)
        state.SkipWithError("the grid does not hold every sale item");
}

// Runs the statement built by the window's own module straight through Qt, without the dataset or
// the grid, as the baseline for the ratio.
void LeUmaVez()
{
    QString sql = TdmSaidasMovimentacao::TextoPesquisa(Dezembro());
    // The text goes to exec without bound parameters, so each placeholder is replaced by a
    // literal. The end is the last second of December 31, which keeps that whole day in the
    // period.
    sql.replace(QStringLiteral(":NUMECF"), QStringLiteral("'097'"));
    sql.replace(QStringLiteral(":DATINI"), QStringLiteral("TIMESTAMP '2027-12-01 00:00:00'"));
    sql.replace(QStringLiteral(":DATFIM"), QStringLiteral("TIMESTAMP '2027-12-31 23:59:59'"));
    QSqlQuery q(QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt()));
    // Must be set before exec. Going only forwards, Qt need not keep the rows already passed.
    q.setForwardOnly(true);
    q.exec(sql);
    qint64 n = 0;
    // Adding up the length of the first column makes the loop read a value from every row and
    // leaves a result the compiler cannot drop.
    while (q.next())
        n += q.value(0).toString().size();
    benchmark::DoNotOptimize(n);
}

void BM_LeituraSimples(benchmark::State& state)
{
    Prepara();
    for (auto _ : state)
        LeUmaVez();
}

void BM_PesquisaDaJanela(benchmark::State& state)
{
    Prepara();
    for (auto _ : state)
        PesquisaUmaVez(state);
}

// Both sides in each iteration; razao = the window's search / the bare read.
void BM_Razao(benchmark::State& state)
{
    Prepara();
    double janela = 0, simples = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The two sides take turns within the iteration, so a slow spell of the machine tends to
        // weigh on both instead of on one.
        PesquisaUmaVez(state);
        janela += t.nsecsElapsed() / 1e6;
        t.restart();
        LeUmaVez();
        simples += t.nsecsElapsed() / 1e6;
    }
    // The two times are means per iteration, while the ratio comes from the sums, where the number
    // of iterations cancels out: 600 ms against 200 ms gives 3.
    const double n = double(state.iterations());
    state.counters["janela_ms"] = janela / n;
    state.counters["leitura_ms"] = simples / n;
    state.counters["razao"] = simples > 0 ? janela / simples : 0;
}

BENCHMARK(BM_LeituraSimples)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_PesquisaDaJanela)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_Razao)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        // The window goes before the data module it was given, so it never outlives what it uses.
        delete g_janela;
        delete g_dm;
    });
}
