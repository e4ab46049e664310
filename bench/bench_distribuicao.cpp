// The stock distribution rule over 5,000 products in 10 branches (one depot supplying nine,
// 50,000 records), under each rule switch, against a bare pass that only sorts the same
// records the same way in the same run; the ratio (counter "razao") is what to watch.
#include "ZVBenchIteracoes.h"
#include "ZVUGRDIS.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {
constexpr int Produtos = 5000;
constexpr int Filiais = 10;

std::vector<TRegProduto> Registros()
{
    std::vector<TRegProduto> r;
    r.reserve(Produtos * Filiais);
    for (int p = 0; p < Produtos; ++p)
        for (int f = 0; f < Filiais; ++f) {
            TRegProduto x;
            // Zero padding to three digits makes text order equal branch order, so "010" sorts
            // after "009" in the sort below.
            x.FilEst = QStringLiteral("%1").arg(f + 1, 3, 10, QLatin1Char('0'));
            x.CodDep = QStringLiteral("001");
            x.RefPro = QStringLiteral("P%1").arg(p, 5, 10, QLatin1Char('0'));
            // Branch 001 is the depot, with 20 to 69 units and no need of its own; the others hold
            // 0 to 2 and need 0 to 10. Product 0 has 20 units against needs totalling 47, product
            // 49 has 69 against 43, so both shortage and surplus are exercised.
            x.QtdEst = f == 0 ? 20 + p % 50 : p % 3;
            x.Necess = f == 0 ? 0 : (p * 7 + f * 3) % 11;
            x.Decima = p % 4 == 0 ? QStringLiteral("T") : QStringLiteral("F");
            r.push_back(x);
        }
    // List A is in branch order.
    std::stable_sort(r.begin(), r.end(), [](const TRegProduto& a, const TRegProduto& b) { return a.FilEst < b.FilEst; });
    return r;
}

// Returns the mean nanoseconds of one pass, taken with its own timer so that two benchmarks can be
// divided by each other.
double Mede(const std::function<void(QList<TRegProduto*>&, QList<TRegProduto*>&)>& passo, benchmark::State& state)
{
    const std::vector<TRegProduto> base = Registros();
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh copy per iteration keeps one pass's changes out of the next. Both lists point
        // into this vector, so it must not grow once they are filled.
        std::vector<TRegProduto> r = base;
        QList<TRegProduto*> a, b;
        for (TRegProduto& x : r) {
            a << &x;
            b << &x;
        }
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        passo(a, b);
        // Read before the copy and the lists are destroyed, which the library's own time does
        // include.
        total += double(t.nsecsElapsed());
        ++n;
        benchmark::DoNotOptimize(a.data());
    }
    return n ? total / n : 0;
}

// Baseline mean left by BM_SomenteOrdena for Regra to divide by.
double g_nanosSimples = 0;

void OrdenaSomente(QList<TRegProduto*>& a, QList<TRegProduto*>& b)
{
    std::stable_sort(b.begin(), b.end(), [](const TRegProduto* x, const TRegProduto* y) { return ComparaNecessidade(x, y) < 0; });
    std::stable_sort(a.begin(), a.end(), [](const TRegProduto* x, const TRegProduto* y) { return ComparaDepositoFilial(x, y) < 0; });
}

void BM_SomenteOrdena(benchmark::State& state) { g_nanosSimples = Mede(OrdenaSomente, state); }

void Regra(benchmark::State& state, const char* dispor)
{
    const double nanos = Mede([dispor](QList<TRegProduto*>& a, QList<TRegProduto*>& b) {
        DistribuiRegistros(a, b, QString::fromLatin1(dispor));
    }, state);
    // Without a baseline, as when a filter leaves BM_SomenteOrdena out, the counter is omitted.
    if (g_nanosSimples > 0)
        state.counters["razao"] = nanos / g_nanosSimples;
}
void BM_RegraProporcional(benchmark::State& state) { Regra(state, "T"); }
void BM_RegraNecessidadePropria(benchmark::State& state) { Regra(state, "F"); }
void BM_RegraSequencial(benchmark::State& state) { Regra(state, "N"); }

// Registered first because benchmarks run in registration order and the three rules need its
// result.
BENCHMARK(BM_SomenteOrdena)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_RegraProporcional)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_RegraNecessidadePropria)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_RegraSequencial)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    return ExecutaBenchmarks() ? 0 : 1;
}
