// Filling all 166 domain lists, as the login fills the combo boxes of the windows it
// opens, on the demo database (the template of ./test). One figure: the time of one
// round of 166 fills. Run with ./scripts/bench bench_dominios.
#include "ZVDDB.h"
#include "ZVDDOMIN.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"

#include <QApplication>
#include <QComboBox>
#include "ZVBenchIteracoes.h"
#include <benchmark/benchmark.h>

namespace {
QString g_banco;

void Prepara()
{
    if (dmGeral)
        return;
    g_banco = CriaBancoTeste();
    const auto& c = ZVTestConfig::Get();
    DefineTipoBanco(tbPostgreSQL);
    CriaDmGeral()->ConectaBanco(tbPostgreSQL, QStringLiteral("%1:%2").arg(c.host).arg(c.port), g_banco, c.owner,
                                c.ownerPassword);
    CriaDmDominio();
}

void BM_PreencheTodosOsDominios(benchmark::State& state)
{
    Prepara();
    QComboBox combos[TdmDominio::QuantidadeDominios];
    for (auto _ : state) {
        int itens = 0;
        for (int i = 0; i < TdmDominio::QuantidadeDominios; ++i) {
            PreencheComboDominio(&combos[i], i);
            itens += combos[i].count();
        }
        benchmark::DoNotOptimize(itens);
    }
}
BENCHMARK(BM_PreencheTodosOsDominios)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool ok = ExecutaBenchmarks();
    delete dmGeral;
    ApagaBancoTeste(g_banco);
    return ok ? 0 : 1;
}
