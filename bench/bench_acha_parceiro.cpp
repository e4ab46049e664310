// A partner search by name ("Inicia com") over 200,000 partners through the dialog (the
// statement built, the result query opened, the grid's model filled) against the same
// statement run by a bare forward-only QSqlQuery in the same run; the ratio of the two is
// what to watch. Needs the scratch cluster of ./test (./scripts/bench bench_acha_parceiro).
#include "ZVBench.h"
#include "ZVCGrade.h"
#include "ZVDDB.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUSQLAD.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

namespace {
QString g_banco;

void Prepara()
{
    if (!g_banco.isEmpty())
        return;
    g_banco = ConectaBancoBench();
    // 200,000 partners; one name in 100 begins with SOUZA.
    ConexaoPadrao()->ExecSQL(
        "INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NOMTRA, NUMDOC, SIGNAT) "
        "SELECT lpad((1 + i % 3)::text, 3, '0'), lpad((300000 + i)::text, 6, ' '), "
        "CASE WHEN i % 100 = 0 THEN 'SOUZA ' ELSE 'NOME ' END || i, 'SOBRENOME ' || i, NULL, lpad(i::text, 11, '0'), 0 "
        "FROM generate_series(1, 200000) AS i");
    ConexaoPadrao()->ExecSQL("ANALYZE ZV_CLI");
}

TFiltroParceiro Filtro()
{
    TFiltroParceiro f;
    f.nomeInicia = QStringLiteral("SOUZA");
    return f;
}

void BM_PesquisaPeloDialogo(benchmark::State& state)
{
    Prepara();
    TfrmAchaPar* f = CriaFrmAchaPar();
    TZQuery* q = dmAchaPar->qrDin_Parceiro;
    for (auto _ : state) {
        dmAchaPar->MontaPesquisa(Filtro());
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
    MontaSqlParceiros(sql, Filtro());
    const QString texto = montada.SQL().Text();
    for (auto _ : state) {
        QSqlQuery q(QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt()));
        q.setForwardOnly(true);
        q.exec(texto);
        qint64 n = 0;
        while (q.next())
            n += q.value(3).toString().size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_QSqlQuerySoComandoIgual)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PesquisaPeloDialogo)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        delete frmAchaPar;
        delete dmAchaPar;
    });
}
