// The grid over 100,000 rows of 20 columns with five footers and a colour callback, against
// the same dataset with no grid, in one run: opening, going to the last row (the grid
// scrolled there and painted) and editing one cell (footers brought up to date). Each
// benchmark times both sides and reports them with their ratio (razao = with / without).
// A loop that walks every row inside DisableControls is timed the same way: with a grid
// attached it should cost about what it costs without one.
// Needs the scratch cluster of ./test: ./scripts/bench bench_grade
#include "ZVBenchIteracoes.h"
#include "ZVCGrade.h"
#include "ZVTestDb.h"
#include "ZVUCurrency.h"
#include "ZVUDataSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {
QString g_banco;
std::unique_ptr<TZConnection> g_con;

void Prepara()
{
    if (g_con)
        return;
    g_banco = CriaBancoTeste();
    g_con.reset(ConectaBancoTeste(g_banco));
    QString colunas;
    for (int c = 1; c <= 10; ++c)
        colunas += QStringLiteral(", (i * %1 * 0.25)::numeric(15,4) AS V%1, 'TEXTO ' || (i %% %2) AS T%1").arg(c).arg(c + 7);
    colunas.replace(QStringLiteral("%%"), QStringLiteral("%"));
    g_con->ExecSQL(QStringLiteral("CREATE TABLE B_GRA AS SELECT i AS ID") + colunas.mid(0) + QStringLiteral(" FROM generate_series(1, 100000) AS i"));
}

std::unique_ptr<TZQuery> Abre()
{
    auto q = std::make_unique<TZQuery>(g_con.get());
    q->CachedUpdates = true;   // the edited cell stays in memory
    q->SQL().Add(QStringLiteral("SELECT V1, T1, V2, T2, V3, T3, V4, T4, V5, T5, V6, T6, V7, T7, V8, T8, V9, T9, V10, T10 FROM B_GRA ORDER BY ID"));
    q->Open();
    for (int c = 1; c <= 10; ++c)
        q->FieldByName(QStringLiteral("V%1").arg(c)).DisplayFormat = QStringLiteral("#,##0.00");
    return q;
}

std::unique_ptr<TZGrade> Grade(TZQuery* q)
{
    auto g = std::make_unique<TZGrade>();
    g->resize(1200, 700);
    g->SetDataSet(q);
    for (int c = 1; c <= 5; ++c)
        g->DefineRodape(QStringLiteral("V%1").arg(c), rfSoma);
    g->OnCalcCellColors = [](TZGrade& grade, const QString&, TZAparenciaCelula& a) {
        if (grade.DataSet()->FieldByName(QStringLiteral("T1")).AsString().endsWith(QLatin1Char('3')))
            a.fundo = QColor(Qt::yellow);
    };
    g->show();
    QApplication::processEvents();
    return g;
}

// Times one operation over a fresh dataset with and without a grid.
void Compara(benchmark::State& state, const std::function<void(TZQuery&, TZGrade*)>& operacao, bool incluiAbertura)
{
    Prepara();
    double sem = 0, com = 0;
    for (auto _ : state) {
        for (int lado = 0; lado < 2; ++lado) {
            QElapsedTimer t;
            t.start();
            auto q = Abre();
            std::unique_ptr<TZGrade> g = lado ? Grade(q.get()) : nullptr;
            if (!incluiAbertura)
                t.restart();
            operacao(*q, g.get());
            QApplication::processEvents();
            (lado ? com : sem) += t.nsecsElapsed() / 1e6;
        }
    }
    const double n = double(state.iterations());
    state.counters["sem_grade_ms"] = sem / n;
    state.counters["com_grade_ms"] = com / n;
    state.counters["razao"] = sem > 0 ? com / sem : 0;
}

void BM_Abre(benchmark::State& state)
{
    Compara(state, [](TZQuery& q, TZGrade* g) {
        if (g)
            benchmark::DoNotOptimize(g->TextoRodape(QStringLiteral("V1")));
    }, true);
}

void BM_VaiAoFim(benchmark::State& state)
{
    Compara(state, [](TZQuery& q, TZGrade* g) {
        q.Last();
        if (g)
            g->viewport()->repaint();
    }, false);
}

void BM_EditaUmaCelula(benchmark::State& state)
{
    Compara(state, [](TZQuery& q, TZGrade* g) {
        q.Last();
        q.Edit();
        q.FieldByName(QStringLiteral("V1")).SetEditText(QStringLiteral("1.234,50"));
        q.Post();
        if (g) {
            benchmark::DoNotOptimize(g->TextoRodape(QStringLiteral("V1")));
            g->viewport()->repaint();
        }
    }, false);
}

void BM_PercorreComDisableControls(benchmark::State& state)
{
    Compara(state, [](TZQuery& q, TZGrade*) {
        Currency soma;
        q.DisableControls();
        for (q.First(); !q.Eof(); q.Next())
            soma += q.FieldByName(QStringLiteral("V2")).AsCurrency();
        q.First();
        q.EnableControls();
        benchmark::DoNotOptimize(soma);
    }, false);
}

BENCHMARK(BM_Abre)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_VaiAoFim)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_EditaUmaCelula)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_PercorreComDisableControls)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool ok = ExecutaBenchmarks();
    g_con.reset();
    ApagaBancoTeste(g_banco);
    return ok ? 0 : 1;
}
