// The legal inventory book's rows for a branch of 20,000 grade items (three CUSTOMEDIO
// calls each), against a bare SELECT of the same rows, same run.
// Needs the scratch cluster of ./test (./scripts/bench bench_inventario_legal).
#include "ZVBench.h"
#include "ZVDDB.h"
#include "ZVDINVLE.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {
// The SQL in PreparaLivro repeats these sizes as literals (generate_series to 2000 and to 10), so
// change both together. The constants only feed the items-processed figure: 2000 * 10 = 20,000 per
// iteration.
constexpr int kProdutos = 2000;
constexpr int kItensPorProduto = 10;

// Needs the connection ConectaBancoBench opens, so each benchmark calls that first.
void PreparaLivro()
{
    static bool feito = false;
    if (feito)
        return;
    // Set before the statements run, so the rows are inserted at most once per process, whichever
    // benchmark comes first.
    feito = true;
    QSqlDatabase db = QSqlDatabase::database(dmGeral->Db->NomeConexaoQt());
    QSqlQuery q(db);
    // Order matters: grade items are selected from the products, and cost movements from the grade
    // items. Product 1 becomes 'B000001' and its size 3 gets REFPRO 'BR-B000001-3'. ANALYZE comes
    // last so the planner's statistics include the new rows.
    for (const char* sql : {
             "UPDATE TD_FIL SET UFLOJA = 'SP', REGESP = '0' WHERE CODFIL = '001'",
             "INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, TIPPRO, IIPTPR, SIGNAT, QTDMUL, CODFPS) "
             "SELECT '001', 'B' || LPAD(N::text, 6, '0'), 'BENCH', 'BENCH', 'ITEM ' || N, '0', 'T', 1, 0, '00' "
             "FROM generate_series(1, 2000) N",
             "INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB) "
             "SELECT PRO.FILMAT, PRO.CODMAT, 0, T, 'BR-' || PRO.CODMAT || '-' || T, '001', 1, 'UNICA', 'T' || T "
             "FROM ZV_PRO PRO CROSS JOIN generate_series(1, 10) T WHERE PRO.CODMAT LIKE 'B%'",
             "INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP) SELECT FILMAT, CODMAT, 'SP', '0' FROM ZV_PRO "
             "WHERE CODMAT LIKE 'B%' ON CONFLICT DO NOTHING",
             "INSERT INTO TR_CUSMED (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, TIPMOV, NATURE, DOCUME, QTDMOV, VLRMOV, "
             "GER_CUSTO, FIS_CUSTO) SELECT '001', FILMAT, CODMAT, CODCOR, CODTAM, DATE '2026-01-10', 'E', 'COMPRA', 'NF', 2, "
             "5, 5, 4 FROM ZV_GRA WHERE CODMAT LIKE 'B%'",
             "ANALYZE ZV_GRA", "ANALYZE ZV_PRO", "ANALYZE ZV_IUF", "ANALYZE TR_CUSMED"})
        q.exec(QString::fromLatin1(sql));
}

// The module is built once, outside the timed loop; opening, counting and closing the book are all
// timed.
void BM_LivroInventario(benchmark::State& state)
{
    ConectaBancoBench();
    PreparaLivro();
    TdmInventarioLegal dm(nullptr, dmGeral->Db);
    for (auto _ : state) {
        // The movements are dated 2026-01-10, before this date.
        dm.Abre(QStringLiteral("001"), QDate(2026, 1, 31), false, false);
        benchmark::DoNotOptimize(dm.qrLivro->RecordCount());
        dm.Fecha();
    }
    state.SetItemsProcessed(state.iterations() * kProdutos * kItensPorProduto);
}
BENCHMARK(BM_LivroInventario)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(1));

// The baseline, run on the same named connection and the same rows.
void BM_SelectSimples(benchmark::State& state)
{
    ConectaBancoBench();
    PreparaLivro();
    QSqlDatabase db = QSqlDatabase::database(dmGeral->Db->NomeConexaoQt());
    for (auto _ : state) {
        QSqlQuery q(db);
        // The EXISTS test matches because PreparaLivro sets the branch's UFLOJA to 'SP' and gives
        // the products an 'SP' row in ZV_IUF.
        q.exec(QStringLiteral("SELECT IPR.* FROM TV_IPR IPR INNER JOIN ZV_PRO PRO ON PRO.FILMAT = IPR.FILMAT AND PRO.CODMAT = IPR.CODMAT "
                              "INNER JOIN TD_FIL FIL ON FIL.CODFIL = '001' WHERE EXISTS (SELECT 1 FROM ZV_IUF IUF WHERE "
                              "IUF.FILMAT = IPR.FILMAT AND IUF.CODMAT = IPR.CODMAT AND IUF.ESTADO = FIL.UFLOJA) ORDER BY IPR.NOMPRO"));
        int n = 0;
        // Steps through the whole result, so fetching is timed as well as execution.
        while (q.next())
            ++n;
        benchmark::DoNotOptimize(n);
    }
    // A nominal count taken from the constants, not from n.
    state.SetItemsProcessed(state.iterations() * kProdutos * kItensPorProduto);
}
BENCHMARK(BM_SelectSimples)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
} // namespace

int main(int argc, char** argv) { return ExecutaBench(argc, argv); }
