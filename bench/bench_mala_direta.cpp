// The mailing's selection over 50,000 partners with an address each, ungrouped and grouped
// ("Imprimir único end. de correspondência p/ pessoa"), built and opened by the data module,
// each against a bare SELECT of ZV_CLI joined to ZV_END run in the same process; the counter
// "razao" of each is its time over the bare statement's. Needs the scratch cluster of ./test
// (./scripts/bench bench_mala_direta).
#include "ZVBench.h"
#include "ZVDETIQT.h"
#include "ZVUDataSet.h"
#include "ZVUMalaDiretaRegras.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
std::unique_ptr<TdmImprimeEtiquetas> g_dm;
double g_base = 0;

void Prepara()
{
    if (g_dm)
        return;
    ConectaBancoBench();
    ConexaoPadrao()->ExecSQL(
        "INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NUMDOC, FLGTIP, DATNAS, TOTPAR, SIGNAT) "
        "SELECT '001', lpad((100000 + i)::text, 6, ' '), 'NOME ' || i, 'SOBRENOME ' || i, lpad(i::text, 11, '0'), i % 2, "
        "DATE '1950-01-01' + (i % 20000), i % 4, 0 FROM generate_series(1, 50000) AS i");
    ConexaoPadrao()->ExecSQL(
        "INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, ENDERE, NUMERO, BAIRRO, CODCID, NOMCID, SIGEST, CODCEP, CODLOG, "
        "ENDCOB, ENDCOR, USA_NF, REGIAO) "
        "SELECT '001', lpad((100000 + i)::text, 6, ' '), '001', 1, 'RUA ' || (i % 500), (i % 999)::text, 'BAIRRO ' || (i % 50), "
        "'     1', 'SÃO PAULO', 'SP', lpad((i % 99999)::text, 5, '0'), '000', 'T', 'T', 'T', 1 + i % 2 "
        "FROM generate_series(1, 50000) AS i");
    ConexaoPadrao()->ExecSQL("ANALYZE ZV_CLI");
    ConexaoPadrao()->ExecSQL("ANALYZE ZV_END");
    g_dm = std::make_unique<TdmImprimeEtiquetas>(nullptr, ConexaoPadrao());
}

TCriteriosMalaDireta Criterios(bool agrupado)
{
    TCriteriosMalaDireta c;
    c.filialCadastro = true;
    c.codFilialCadastro = QStringLiteral("001");
    c.agrupado = agrupado;
    return c;
}

// Runs the step per iteration and reports its mean over the bare statement's.
void Mede(benchmark::State& state, const std::function<void()>& passo, bool base)
{
    Prepara();
    double total = 0;
    qint64 n = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        passo();
        total += t.nsecsElapsed() / 1e6;
        ++n;
    }
    const double media = n ? total / n : 0;
    if (base)
        g_base = media;
    else if (g_base > 0)
        state.counters["razao"] = media / g_base;
}

void BM_SelectSimples(benchmark::State& state)
{
    Mede(state,
         [] {
             QSqlQuery q(QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt()));
             q.setForwardOnly(true);
             q.exec("SELECT CLI.FILCLI, CLI.CODCLI, CLI.NOMCLI, CLI.ULTNOM, ENDE.ENDERE, ENDE.NUMERO, ENDE.BAIRRO, ENDE.NOMCID "
                    "FROM ZV_CLI CLI LEFT OUTER JOIN ZV_END ENDE ON ENDE.FILCLI = CLI.FILCLI AND ENDE.CODCLI = CLI.CODCLI "
                    "WHERE CLI.FILCLI = '001' ORDER BY CLI.NOMCLI, CLI.ULTNOM");
             qint64 linhas = 0;
             while (q.next())
                 ++linhas;
             benchmark::DoNotOptimize(linhas);
         },
         true);
}

void BM_SelecaoMalaDireta(benchmark::State& state)
{
    Mede(state,
         [] {
             g_dm->AbreSelecao(Criterios(false));
             benchmark::DoNotOptimize(g_dm->qrDinEtiqueta->RecordCount());
             g_dm->FechaSelecao();
         },
         false);
}

void BM_SelecaoMalaDiretaAgrupada(benchmark::State& state)
{
    Mede(state,
         [] {
             g_dm->AbreSelecao(Criterios(true));
             benchmark::DoNotOptimize(g_dm->qrDinEtiqueta->RecordCount());
             g_dm->FechaSelecao();
         },
         false);
}
BENCHMARK(BM_SelectSimples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelecaoMalaDireta)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_SelecaoMalaDiretaAgrupada)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] { g_dm.reset(); });
}
