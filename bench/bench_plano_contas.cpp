// The structure tree of the chart-of-accounts manager loaded as the window loads it (one query
// per group, depth first) over 2,000 groups (20 top-level groups, 10 under each, 9 under each
// of those), against one bare select of every ZV_ECT row in the same run; the ratio (counter
// "razao") is what to watch. Needs the scratch cluster of ./test (./scripts/bench bench_plano_contas).
#include "ZVBench.h"
#include "ZVDPLCTS.h"
#include "ZVFPLCTS.h"

#include <QElapsedTimer>
#include <QPointer>
#include <benchmark/benchmark.h>

namespace {
QPointer<TfrmPlanoCtas> g_janela;

void Prepara()
{
    if (g_janela)
        return;
    ConectaBancoBench();
    DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    FilialAtual = QStringLiteral("001");
    TZConnection* b = ConexaoPadrao();
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_ECT (CODFIL, SEQUEN, TITECT, ORDECT)"
                              " SELECT '001', LPAD((926000 + i)::TEXT, 10, ' '), 'Grupo ' || i, 100 + i FROM generate_series(1, 20) AS i"));
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_ECT (CODFIL, SEQUEN, TITECT, FILECT, SEQECT, ORDECT)"
                              " SELECT '001', LPAD((927000 + i)::TEXT, 10, ' '), 'Subgrupo ' || i, '001',"
                              " LPAD((926000 + (i - 1) / 10 + 1)::TEXT, 10, ' '), (i - 1) % 10 + 1 FROM generate_series(1, 200) AS i"));
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_ECT (CODFIL, SEQUEN, TITECT, FILECT, SEQECT, ORDECT)"
                              " SELECT '001', LPAD((928000 + i)::TEXT, 10, ' '), 'Item ' || i, '001',"
                              " LPAD((927000 + (i - 1) / 9 + 1)::TEXT, 10, ' '), (i - 1) % 9 + 1 FROM generate_series(1, 1800) AS i"));
    g_janela = new TfrmPlanoCtas();
}

qint64 CarregaArvore()
{
    QElapsedTimer t;
    t.start();
    g_janela->CarregaEstrutura();
    const qint64 n = t.nsecsElapsed();
    return g_janela->tv_Estrutura->topLevelItemCount() >= 20 ? n : -1;
}

qint64 SelectSimples()
{
    QElapsedTimer t;
    t.start();
    TZQuery q;
    q.SQL().Add(QStringLiteral("SELECT CODFIL, SEQUEN, ORDECT, TITECT, USOCTA, FILECT, SEQECT FROM ZV_ECT"));
    q.Open();
    int n = 0;
    for (; !q.Eof(); q.Next())
        ++n;
    return n >= 2000 ? t.nsecsElapsed() : -1;
}

void BM_RazaoArvorePorGrupoSobreSelect(benchmark::State& state)
{
    Prepara();
    MedeRazaoBench(state, 2000, CarregaArvore, SelectSimples, "a árvore ou o select não leram os 2.000 grupos");
}
BENCHMARK(BM_RazaoArvorePorGrupoSobreSelect)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] { delete g_janela.data(); });
}
