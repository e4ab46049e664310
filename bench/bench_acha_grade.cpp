// A grade search by name ("Contém") over 100,000 grade items through the dialog (the
// statement built, the result query opened, the grid's model filled) against the same
// statement run by a bare forward-only QSqlQuery in the same run; the ratio of the two is
// what to watch. Needs the scratch cluster of ./test (./scripts/bench bench_acha_grade).
#include "ZVBench.h"
#include "ZVCGrade.h"
#include "ZVDDB.h"
#include "ZVDLCGRA.h"
#include "ZVFLCGRA.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUSQLAD.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {
QString g_banco;

void Prepara()
{
    if (!g_banco.isEmpty())
        return;
    g_banco = ConectaBancoBench();
    // 10,000 products of ten items each, all priced; one product in 100 is a "LUVA".
    ConexaoPadrao()->ExecSQL(
        "INSERT INTO ZV_PRO (FILMAT, CODMAT, DESMAT, ESPMAT, REFBAS, SIGNAT) "
        "SELECT '009', lpad(i::text, 6, '0'), CASE WHEN i % 100 = 0 THEN 'LUVA ' ELSE 'PRODUTO ' END || i, "
        "'ESPEC ' || i, 'B' || i, 1 FROM generate_series(1, 10000) AS i");
    ConexaoPadrao()->ExecSQL(
        "INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, SIGNAT, ITEDIV, ITESUB) "
        "SELECT '009', lpad(i::text, 6, '0'), t, 0, 'R' || i || '-' || t, 1, 'COR', 'T' || t "
        "FROM generate_series(1, 10000) AS i CROSS JOIN generate_series(1, 10) AS t");
    ConexaoPadrao()->ExecSQL(
        "INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV) "
        "SELECT FILMAT, CODMAT, CODCOR, CODTAM, '001', 1, 10 FROM ZV_GRA WHERE FILMAT = '009'");
    ConexaoPadrao()->ExecSQL("ANALYZE ZV_PRO");
    ConexaoPadrao()->ExecSQL("ANALYZE ZV_GRA");
    ConexaoPadrao()->ExecSQL("ANALYZE ZV_PRE");
}

TFiltroGrade Filtro()
{
    TFiltroGrade f;
    f.nomeContem = QStringLiteral("LUVA");
    return f;
}

void BM_PesquisaPeloDialogo(benchmark::State& state)
{
    Prepara();
    TfrmAchaGra* f = CriaFrmAchaGra();
    TZQuery* q = dmAchaGra->qrDin_Grade;
    for (auto _ : state) {
        dmAchaGra->MontaPesquisa(Filtro());
        q->Open();
        f->Grade()->model()->rowCount();
        benchmark::DoNotOptimize(f->Grade()->model()->data(f->Grade()->model()->index(q->RecordCount() - 1, 3)));
        q->Close();
    }
}

void BM_QSqlQuerySoComandoIgual(benchmark::State& state)
{
    Prepara();
    TZQuery montada(ConexaoPadrao());
    TSqlAdd sql(&montada);
    MontaSqlGrades(sql, Filtro());
    const QString texto = montada.SQL().Text();
    for (auto _ : state) {
        QSqlQuery q(QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt()));
        q.setForwardOnly(true);
        q.exec(texto);
        qint64 n = 0;
        while (q.next())
            n += q.value(2).toString().size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_QSqlQuerySoComandoIgual)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PesquisaPeloDialogo)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        delete frmAchaGra;
        delete dmAchaGra;
    });
}
