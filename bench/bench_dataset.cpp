// Opening a 100,000-row query into the dataset class and reading every field, against a
// bare forward-only QSqlQuery over the same rows in the same run. Needs the scratch
// cluster of ./test (run ./test once, then this program with the same ZV_PG* variables,
// or simply: ./scripts/bench bench_dataset).
#include "ZVTestDb.h"
#include "ZVUDataSet.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include "ZVBenchIteracoes.h"
#include <benchmark/benchmark.h>
#include <memory>

namespace {
QString g_banco;
std::unique_ptr<TZConnection> g_con;
const char* kSql = "SELECT CODFIL, SEQUEN, NOMCLI, DATCAD, VLRLIM FROM B_CLI";

void Prepara()
{
    if (g_con)
        return;
    g_banco = CriaBancoTeste();
    g_con.reset(ConectaBancoTeste(g_banco));
    g_con->ExecSQL("CREATE TABLE B_CLI AS SELECT lpad((i % 50)::text, 3, '0') AS CODFIL, i::numeric(10) AS SEQUEN, "
                   "'CLIENTE ' || i AS NOMCLI, TIMESTAMP '2024-01-01' + i * interval '1 minute' AS DATCAD, "
                   "(i * 1.25)::numeric(15,4) AS VLRLIM FROM generate_series(1, 100000) AS i");
}

void BM_TZQuery(benchmark::State& state)
{
    Prepara();
    for (auto _ : state) {
        TZQuery q(g_con.get());
        q.SQL().Add(kSql);
        q.Open();
        qint64 soma = 0;
        const int n = q.FieldCount();
        for (q.First(); !q.Eof(); q.Next())
            for (int i = 0; i < n; ++i)
                soma += q.Fields(i).Value().toString().size();
        benchmark::DoNotOptimize(soma);
    }
}

void BM_QSqlQueryForwardOnly(benchmark::State& state)
{
    Prepara();
    for (auto _ : state) {
        QSqlQuery q(QSqlDatabase::database(g_con->NomeConexaoQt()));
        q.setForwardOnly(true);
        q.exec(kSql);
        qint64 soma = 0;
        const int n = q.record().count();
        while (q.next())
            for (int i = 0; i < n; ++i)
                soma += q.value(i).toString().size();
        benchmark::DoNotOptimize(soma);
    }
}
BENCHMARK(BM_QSqlQueryForwardOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TZQuery)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool ok = ExecutaBenchmarks();
    g_con.reset();
    ApagaBancoTeste(g_banco);
    return ok ? 0 : 1;
}
