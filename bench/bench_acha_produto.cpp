// A product search by name ("Contém") over 50,000 products through the dialog (the
// statement built, the result query opened, the grid's model filled) against the same
// statement run by a bare forward-only QSqlQuery in the same run; the ratio of the two is
// what to watch. Needs the scratch cluster of ./test (./scripts/bench bench_acha_produto).
#include "ZVBench.h"
#include "ZVCGrade.h"
#include "ZVDDB.h"
#include "ZVDLCPRO.h"
#include "ZVFLCPRO.h"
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
    // 50,000 products with a producer and a sale code; one in 100 is a "LUVA".
    ConexaoPadrao()->ExecSQL(
        "INSERT INTO ZV_PRO (FILMAT, CODMAT, DESMAT, ESPMAT, REFBAS, SIGNAT, CODGRA, FILMAR, CODMAR, ITEMAR) "
        "SELECT '009', lpad(i::text, 6, '0'), CASE WHEN i % 100 = 0 THEN 'LUVA ' ELSE 'PRODUTO ' END || i, "
        "'ESPEC ' || i, 'B' || i, 1, 1, '001', '     9', 1 FROM generate_series(1, 50000) AS i");
    ConexaoPadrao()->ExecSQL(
        "INSERT INTO ZV_EAN (FILMAT, CODMAT, CODCOR, CODTAM, CODEAN) "
        "SELECT '009', lpad(i::text, 6, '0'), 0, 0, '99' || lpad(i::text, 11, '0') FROM generate_series(1, 50000) AS i");
    ConexaoPadrao()->ExecSQL("ANALYZE ZV_PRO");
    ConexaoPadrao()->ExecSQL("ANALYZE ZV_EAN");
}

TFiltroProduto Filtro()
{
    TFiltroProduto f;
    f.nomeContem = QStringLiteral("LUVA");
    f.filialAtual = QStringLiteral("001");
    return f;
}

void BM_PesquisaPeloDialogo(benchmark::State& state)
{
    Prepara();
    TfrmAchaPro* f = CriaFrmAchaPro();
    TZQuery* q = dmAchaPro->qrDin_Produto;
    for (auto _ : state) {
        dmAchaPro->MontaPesquisa(Filtro());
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
    MontaSqlProdutos(sql, Filtro());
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
        delete frmAchaPro;
        delete dmAchaPro;
    });
}
