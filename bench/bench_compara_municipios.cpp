// The comparison of municipalities with the IBGE table over a table the size of Brazil's
// (27 states of 207 municipalities, about 5,600, one in 15 with a name that differs from its
// IBGE municipality) against a full IBGE table: the search with its suggestions as the
// window runs it, against reading the two tables bare in the same run; the ratio is what to
// watch. Needs the scratch cluster of ./test (./scripts/bench bench_compara_municipios).
#include "ZVBench.h"
#include "ZVDComparaMunicipios.h"
#include "ZVFComparaMunicipios.h"
#include "ZVUDataSet.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {
QString g_banco;
TfrmCompararMunicipios* g_janela = nullptr;

void Prepara()
{
    if (!g_banco.isEmpty())
        return;
    g_banco = ConectaBancoBench();
    ConexaoPadrao()->ExecSQL(
        "INSERT INTO ZV_IBG (CODIBG, NOMMUN, SIGEST) "
        "SELECT EST.ESTIBG * 100000 + 90000 + g, 'CIDADE ' || upper(substr(md5(EST.ESTADO || g), 1, 12)), EST.ESTADO "
        "  FROM TD_EST EST CROSS JOIN generate_series(1, 207) AS g WHERE EST.ESTIBG IS NOT NULL "
        "ON CONFLICT DO NOTHING");
    ConexaoPadrao()->ExecSQL(
        "INSERT INTO ZV_MUN (CODIGO, NOMCID, SIGEST, CODIBG, CEPINI, CODCEP) "
        "SELECT lpad((100000 + n)::text, 6, ' '), "
        "       CASE WHEN n % 15 = 0 THEN 'OUTRA ' || upper(substr(md5(n::text), 1, 10)) ELSE NOMMUN END, "
        "       SIGEST, CODIBG, lpad(n::text, 5, '0'), lpad(n::text, 5, '0') "
        "  FROM (SELECT IBG.*, row_number() OVER (ORDER BY CODIBG) AS n FROM ZV_IBG IBG WHERE CODIBG % 100000 > 90000) X");
    ConexaoPadrao()->ExecSQL("ANALYZE ZV_MUN");
    ConexaoPadrao()->ExecSQL("ANALYZE ZV_IBG");
    g_janela = new TfrmCompararMunicipios(nullptr);
}

qint64 Pesquisa()
{
    QElapsedTimer t;
    t.start();
    g_janela->bt_PesquisarClick();
    const int listados = g_janela->Dm()->qr_MunicipiosDiferentes->RecordCount();
    const qint64 ns = t.nsecsElapsed();
    g_janela->bt_CancelarClick();
    return listados > 0 ? ns : -1;
}

qint64 LeituraSimples()
{
    QElapsedTimer t;
    t.start();
    qint64 n = 0;
    for (const char* sql : {"SELECT * FROM ZV_MUN", "SELECT * FROM ZV_IBG"}) {
        QSqlQuery q(QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt()));
        q.setForwardOnly(true);
        q.exec(QString::fromLatin1(sql));
        while (q.next())
            n += q.value(1).toString().size();
    }
    benchmark::DoNotOptimize(n);
    return n > 0 ? t.nsecsElapsed() : -1;
}

void BM_ComparaMunicipiosIBGE(benchmark::State& state)
{
    Prepara();
    MedeRazaoBench(state, 5589, Pesquisa, LeituraSimples, "a pesquisa não listou municípios");
}
BENCHMARK(BM_ComparaMunicipiosIBGE)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(5));
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        delete g_janela;
        delete dmComparaMunicipios;
    });
}
