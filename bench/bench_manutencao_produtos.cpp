// The bulk product maintenance's search by department over 20,000 grade items (5,000 products
// of four items each: a supplier link per item, prices in two tables, a stock row per branch,
// two state rows and a supplier-tax row per product): the seven result sets built and opened
// on the module's own connection into a grid each (shown offscreen, as the window's tabs hold
// them), against the same seven statements (parameters written in) run bare through Qt SQL on
// that connection, reading every row, in the same run. The ratio (counter "razao" of
// BM_RazaoPesquisa) is what to watch. Needs the scratch cluster of ./test
// (./scripts/bench bench_manutencao_produtos); ./test's smoke run uses 20 products.
#include "ZVBench.h"
#include "ZVCGrade.h"
#include "ZVDMANPRO.h"
#include "ZVUDataSet.h"
#include "ZVUParametrosConexao.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <array>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

bool g_preparado = false;
qint64 g_esperadas = 0;   // rows the seven sets must bring
qint64 g_linhas = 0;      // rows the last search brought
TdmManPro* g_dm = nullptr;
std::array<std::unique_ptr<TZGrade>, 7> g_grades;
TFiltroManPro g_filtro;

std::array<TZQuery*, 7> Conjuntos()
{
    return {g_dm->qrDin_ProdutoGra, g_dm->qrDin_Produto,  g_dm->qrDin_Saldo,     g_dm->qrDin_Fornecedor,
            g_dm->qrDin_Precos,     g_dm->qrDin_Impostos, g_dm->qrDin_ImpostosFornecedor};
}

void CriaCatalogo(TZConnection* b, int produtos)
{
    b->ExecSQL("INSERT INTO ZV_DIV (CODDIV, CODITE, NOMITE) VALUES (9801, '9801', 'BENCH A'), (9802, '9802', 'BENCH B')");
    b->ExecSQL("INSERT INTO ZV_SUB (CODSUB, CODITE, NOMITE) VALUES (9811, '9811', 'BENCH P'), (9812, '9812', 'BENCH G')");
    b->ExecSQL("INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI) VALUES ('001', '  9851', 'FORNECEDOR BENCH')");
    b->ExecSQL("INSERT INTO ZV_TPR (CODFIL, CODPRE, DESPRE) VALUES ('001', 9881, 'BENCH VAREJO'), ('001', 9882, 'BENCH ATACADO')");
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, REFBAS, DESMAT, ESPMAT, SIGNAT, DEPART) "
                              "SELECT '001', 'BM' || lpad(p::text, 6, '0'), 'BENCH', 'BM-' || p, 'BENCH MANUTENCAO ' || p, "
                              "'ITEM', 1, 97 FROM generate_series(1, %1) AS p")
                   .arg(produtos));
    b->ExecSQL("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, ORICUS, PRECOM, PERFRE) "
               "SELECT '001', P.CODMAT, C.COR, T.TAM, 'BM-' || SUBSTR(P.CODMAT, 3) || '-' || C.COR || '-' || T.TAM, '001', 1, 'T', "
               "'M', 10, 2 FROM ZV_PRO P CROSS JOIN (VALUES (9801), (9802)) C (COR) CROSS JOIN (VALUES (9811), (9812)) T (TAM) "
               "WHERE P.CODMAT LIKE 'BM%'");
    b->ExecSQL("INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR, PRECOM) "
               "SELECT FILMAT, CODMAT, CODCOR, CODTAM, '001', '  9851', 'F', 10 FROM ZV_GRA WHERE CODMAT LIKE 'BM%'");
    b->ExecSQL("INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, CODMOE, FLGEST, MULTIP) "
               "SELECT FILMAT, CODMAT, CODCOR, CODTAM, '001', T.CODPRE, 20, 1, 'T', 1 FROM ZV_GRA "
               "CROSS JOIN (VALUES (9881), (9882)) T (CODPRE) WHERE CODMAT LIKE 'BM%'");
    b->ExecSQL("INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM, MVAVEN) "
               "SELECT FILMAT, CODMAT, E.UF, E.REG, 1, 30 FROM ZV_PRO CROSS JOIN (VALUES ('SP', '0'), ('RJ', '1')) E (UF, REG) "
               "WHERE CODMAT LIKE 'BM%'");
    b->ExecSQL("INSERT INTO ZV_IFO (CODFIL, FILMAT, CODMAT, FILFOR, CODFOR, UF_ORI, ORIPRO, PERMVA) "
               "SELECT '001', FILMAT, CODMAT, '001', '  9851', 'SP', 'A', 30 FROM ZV_PRO WHERE CODMAT LIKE 'BM%'");
    for (const char* t : {"ZV_PRO", "ZV_GRA", "ZV_PRE", "ZV_PXF", "ZV_SAL", "ZV_IUF", "ZV_IFO"})
        b->ExecSQL(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
    // One row per item, product, stock row (one per branch, made by the database), supplier
    // link, price, state row and supplier-tax row of the catalogue.
    QStringList contagens;
    for (const char* t : {"ZV_GRA", "ZV_PRO", "ZV_SAL", "ZV_PXF", "ZV_PRE", "ZV_IUF", "ZV_IFO"})
        contagens << QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE CODMAT LIKE 'BM%')").arg(QLatin1String(t));
    g_esperadas = b->ExecSQLScalar(QStringLiteral("SELECT ") + contagens.join(QStringLiteral(" + "))).toLongLong();
}

void Prepara()
{
    if (g_preparado)
        return;
    g_preparado = true;
    ConectaBancoBench();
    TZConnection* b = ConexaoPadrao();
    DBGeral = b;
    CriaCatalogo(b, BenchFumaca() ? 20 : 5000);
    g_dm = new TdmManPro();
    g_dm->ConectaBanco(QString());
    const auto conjuntos = Conjuntos();
    for (size_t i = 0; i < conjuntos.size(); ++i) {
        g_grades[i] = std::make_unique<TZGrade>();
        g_grades[i]->resize(1200, 500);
        g_grades[i]->SetDataSet(conjuntos[i]);
        g_grades[i]->show();
    }
    QApplication::processEvents();
    g_filtro.departamento = true;
    g_filtro.depart = QStringLiteral("97");
}

// The window's search: the seven statements built, the sets opened and their grids drawn.
qint64 Pesquisa()
{
    QElapsedTimer t;
    t.start();
    if (!g_dm->Pesquisa(g_filtro))
        return -1;
    QApplication::processEvents();
    const qint64 ns = t.nsecsElapsed();
    g_linhas = 0;
    for (TZQuery* q : Conjuntos())
        g_linhas += q->RecordCount();
    return ns;
}

// The same seven statements as the last search ran them, bare.
qint64 Simples()
{
    QStringList textos;
    for (TZQuery* q : Conjuntos())
        textos << q->TextoExecutado();
    QSqlDatabase db = QSqlDatabase::database(g_dm->db_ManPro->NomeConexaoQt());
    QElapsedTimer t;
    t.start();
    qint64 linhas = 0;
    for (const QString& sql : textos) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(sql);
        while (q.next())
            ++linhas;
    }
    const qint64 ns = t.nsecsElapsed();
    benchmark::DoNotOptimize(linhas);
    return linhas == g_esperadas ? ns : -1;
}

void BM_PesquisaPorDepartamento(benchmark::State& state)
{
    Prepara();
    for (auto _ : state)
        if (Pesquisa() < 0)
            state.SkipWithError("a pesquisa não encontrou os itens");
    state.counters["linhas"] = double(g_linhas);
    if (g_linhas != g_esperadas)
        state.SkipWithError("os conjuntos não trouxeram as linhas do catálogo");
}

void BM_SeteComandosSimples(benchmark::State& state)
{
    Prepara();
    Pesquisa();
    for (auto _ : state)
        if (Simples() < 0)
            state.SkipWithError("os comandos não trouxeram as linhas do catálogo");
}

// Both in the same iteration, timed apart: "razao" is the search's time over the bare
// statements' time.
void BM_RazaoPesquisa(benchmark::State& state)
{
    Prepara();
    qint64 pesquisa = 0, simples = 0;
    for (auto _ : state) {
        const qint64 p = Pesquisa();
        const qint64 s = Simples();
        if (p < 0 || s < 0) {
            state.SkipWithError("a pesquisa ou os comandos não trouxeram as linhas do catálogo");
            break;
        }
        pesquisa += p;
        simples += s;
    }
    state.counters["razao"] = simples > 0 ? double(pesquisa) / double(simples) : 0.0;
}

BENCHMARK(BM_PesquisaPorDepartamento)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_SeteComandosSimples)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_RazaoPesquisa)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        for (auto& g : g_grades)
            g.reset();
        if (g_dm)
            g_dm->DesconectaBanco();
        delete g_dm;
        g_dm = nullptr;
        DBGeral = nullptr;
    });
}
