// The freight cost apportionment of one bill that carries 100 purchases of 100 items each
// (10,000 items over 100 grade items), by value and by weight, against one bare UPDATE of
// ZV_ICO over the same items, in the same run; the ratio (counter "razao") is what to watch.
// Each run is rolled back. Needs the scratch cluster of ./test
// (./scripts/bench bench_rateio_frete).
#include "ZVBench.h"
#include "ZVDCDFRE.h"
#include "ZVUDataSet.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {
// The bare UPDATE names the keys 970001 to 970100 literally, so another number of purchases needs
// that range changed too.
constexpr int Compras = 100;
// At most 100: item i takes grade cell (i - 1) / 10, (i - 1) % 10, and item 101 would ask for
// colour 10, which the grade does not have.
constexpr int ItensPorCompra = 100;
// Also tells Prepara that the data is there, as it is assigned last.
TdmFrete* g_dm = nullptr;
// Mean time of the bare UPDATE, left by BM_UpdateSimples for Rateio to divide by. It stays 0 when
// that benchmark is filtered out.
double g_nanosSimples = 0;

void Prepara()
{
    if (g_dm)
        return;
    ConectaBancoBench();
    FilialAtual = QStringLiteral("001");
    TZConnection* b = ConexaoPadrao();
    b->ExecSQL("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESMAT, ESPMAT, REFBAS, SIGNAT, DECIMA) "
               "VALUES ('001', '  701', 'BENCH FRETE', 'ITENS', 'B701', 1, 'F')");
    // i = 37 gives colour 3, size 7, reference 'B701-37' and PESBRU 1 + 37 % 7 = 3. The weights
    // run from 1 to 7 while every item has the same value, so the two methods have different
    // shares to work out.
    b->ExecSQL("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, SIGNAT, GRAATI, ORDDIV, ORDSUB, PESBRU) "
               "SELECT '001', '  701', i / 10, i % 10, 'B701-' || i, 1, 'T', i / 10, i % 10, 1 + i % 7 FROM generate_series(0, 99) AS i");
    // The bill being apportioned: 12% of the base 1000 gives the 120 of ICMFRE.
    b->ExecSQL("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPPAR, TIPNOT, NOTESP, FLGEST, VLRLIQ, VLRTOT,"
               " BASFRE, PERFRE, ICMFRE) VALUES ('001', '    970000', '001', '    10', 'U', '     9700', 'T', 'N', 'T', 'Q', 1000, 1000,"
               " 1000, 12, 120)");
    // FILFRE and SEQFRE tie each purchase to the bill 970000. Its value is 100 items of 10, or
    // 1000, to agree with the item rows below.
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPPAR, TIPNOT, FLGEST, VLRLIQ, VLRTOT,"
                              " SUBSTT, VLRSRV, FILFRE, SEQFRE) SELECT '001', LPAD(CAST(970000 + c AS VARCHAR), 10, ' '), '001', '   401',"
                              " '1', LPAD(CAST(9700 + c AS VARCHAR), 9, ' '), 'F', 'C', 'A', %1, %1, 0, 0, '001', '    970000'"
                              " FROM generate_series(1, %2) AS c")
                   .arg(ItensPorCompra * 10)
                   .arg(Compras));
    // QString::arg does not reduce a doubled percent sign, so the final replace leaves the single
    // one that SQL takes as modulo. Item 38 falls on colour 3, size 7.
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, VLRMOV,"
                              " VLRIPI, IPIITE) SELECT '001', LPAD(CAST(970000 + c AS VARCHAR), 10, ' '), i, '001', '  701', (i - 1) / 10,"
                              " (i - 1) %% 10, '0', 2, 10, 0, 0 FROM generate_series(1, %1) AS c, generate_series(1, %2) AS i")
                   .arg(Compras)
                   .arg(ItensPorCompra)
                   .replace(QStringLiteral("%%"), QStringLiteral("%")));
    for (const char* t : {"ZV_PRO", "ZV_GRA", "ZV_COM", "ZV_ICO", "ZV_SAL"})
        b->ExecSQL(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
    g_dm = new TdmFrete(nullptr, b);
}

const TChaveFrete& Chave()
{
    // Built on the first call and then shared, so later iterations do not pay for normalizing the
    // key.
    static const TChaveFrete c = TChaveFrete::Normaliza("001", "10", "U", "", "9700");
    return c;
}

void BM_UpdateSimples(benchmark::State& state)
{
    Prepara();
    TZConnection* b = ConexaoPadrao();
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        // Nothing commits it, so the scope's end undoes the update and each iteration starts from
        // the same rows. The rollback falls outside the timer r, though the benchmark's own time
        // includes it.
        TTransacaoEscopo t(*b);
        QElapsedTimer r;
        r.start();
        // The range leaves out the bill and takes in the last purchase. Each item gets 10 / 2 / 10
        // = 0.5.
        b->ExecSQL("UPDATE ZV_ICO SET CUSFRE = ROUND(VLRMOV / QTDMOV / 10, 4) WHERE SEQUEN > '    970000' AND SEQUEN <= '    970100'");
        total += double(r.nsecsElapsed());
        ++n;
    }
    g_nanosSimples = n ? total / n : 0;
}
// Google Benchmark runs in registration order, so this one has to stay ahead of the two that use
// its mean.
BENCHMARK(BM_UpdateSimples)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(5));

void Rateio(benchmark::State& state, const char* metodo)
{
    Prepara();
    TZConnection* b = ConexaoPadrao();
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        TTransacaoEscopo t(*b);
        QElapsedTimer r;
        r.start();
        g_dm->RateioFretes(Chave(), true, QString::fromLatin1(metodo));
        total += double(r.nsecsElapsed());
        ++n;
    }
    // Without a bare time there is nothing to divide by, and the counter is left out rather than
    // shown as zero or infinity.
    if (n && g_nanosSimples > 0)
        state.counters["razao"] = total / n / g_nanosSimples;
}

void BM_RateioPorValor(benchmark::State& state) { Rateio(state, "V"); }
void BM_RateioPorPeso(benchmark::State& state) { Rateio(state, "P"); }
BENCHMARK(BM_RateioPorValor)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(5));
BENCHMARK(BM_RateioPorPeso)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(5));
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        delete g_dm;
        g_dm = nullptr;
    });
}
