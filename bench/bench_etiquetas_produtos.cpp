// Product labels over 50,000 grade items with prices in two tables:
//   the "Cadastro" selection (built and opened by the data module) against a bare SELECT of the
//   same rows from TV_IPR_FAST, run in the same process;
//   10,000 labels (the print list built from the label list, characterisations followed as the
//   report moves, rendered to PDF in the built-in layout) against the report layer rendering
//   the same rows from a plain in-memory list.
// The counter "razao" of each is its time over its base's. Needs the scratch cluster of
// ./test (./scripts/bench bench_etiquetas_produtos).
#include "ZVBench.h"
#include "ZVDETQPR.h"
#include "ZVFRETIQ.h"
#include "ZVRDispositivos.h"
#include "ZVRModelo.h"
#include "ZVRPipeline.h"
#include "ZVRRelatorio.h"
#include "ZVUDataSet.h"
#include "ZVUETQPR.h"
#include "ZVUParametrosConexao.h"
#include "ZVUSessao.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
// Both base averages, in milliseconds, are written by the two plain benchmarks and read by the two
// that report "razao". They stay at 0 until their benchmark has run, and a base of 0 leaves the
// counter out.
std::unique_ptr<TdmEtiquetasProd> g_dm;
std::unique_ptr<QTemporaryDir> g_pasta;
double g_baseSelecao = 0, g_baseRelatorio = 0;

void Prepara()
{
    if (g_dm)
        return;
    ConectaBancoBench();
    TZConnection* c = ConexaoPadrao();
    // The name is padded to five digits so that a prefix picks a known share of the rows: "BENCH"
    // matches all 50,000, while "BENCH 0" matches only i from 0 to 9999, the 10,000 label rows.
    c->ExecSQL("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, IIPTPR, SIGNAT, QTDMUL, UNIDAD, "
               "VALCON, DESECF) SELECT '001', 'B' || lpad(i::text, 6, '0'), 'BENCH ' || i, 'BENCH ' || lpad(i::text, 5, '0'), "
               "'ESPEC ' || (i % 100), 'BB' || i, '0', 'T', 1, 1, 'UN', 1 + i % 6, 'BENCH ECF ' || i "
               "FROM generate_series(0, 49999) AS i");
    c->ExecSQL("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB, LOCALI) "
               "SELECT '001', 'B' || lpad(i::text, 6, '0'), 0, 0, 'BREF' || i, '001', 1, 'UNICA', 'UNICO', 'L' || (i % 40) "
               "FROM generate_series(0, 49999) AS i");
    // The cross join gives each item one price in table 1 and one in table 2, the two tables the
    // filter in Cadastro asks for. Prices run from 5.0 to 34.9.
    c->ExecSQL("INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, CODMOE) "
               "SELECT '001', 'B' || lpad(i::text, 6, '0'), 0, 0, '001', t, 5 + (i % 300) / 10.0, 1 "
               "FROM generate_series(0, 49999) AS i CROSS JOIN (VALUES (1), (2)) AS T (t)");
    // The planner needs fresh statistics after a bulk load; without them both sides of the
    // comparison could get plans based on empty tables.
    for (const char* t : {"ZV_PRO", "ZV_GRA", "ZV_PRE", "ZV_SAL"})
        c->ExecSQL(QStringLiteral("ANALYZE %1").arg(QString::fromLatin1(t)));
    IniciaEstadoSessao();
    TipoBancoSessao = 1;
    FilialAtual = QStringLiteral("001");
    DBGeral = c;
    g_dm = std::make_unique<TdmEtiquetasProd>(nullptr, c);
    g_dm->AbreTabelasPreco();
    g_pasta = std::make_unique<QTemporaryDir>();
}

// Both price tables are requested for branch 001, and the name prefix is the only thing that
// varies between callers.
TFiltroEtiquetas Cadastro(const QString& nome)
{
    TFiltroEtiquetas f;
    f.selecao = seCadastro;
    f.filTabela1 = f.filTabela2 = QStringLiteral("001");
    f.codTabela1 = 1;
    f.codTabela2 = 2;
    f.nomeInicia = nome;
    f.filialAtual = QStringLiteral("001");
    return f;
}

// Runs the step under its own timer, because the average is needed as a plain number while the
// benchmark is still running. With a base pointer the average is stored there; otherwise it is
// divided by baseDe, so 300 ms over a base of 200 ms gives 1.5. baseDe is passed by value and
// therefore read when the benchmark starts, after the base has been filled.
void Mede(benchmark::State& state, const std::function<void()>& passo, double* base, double baseDe)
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
        *base = media;
    else if (baseDe > 0)
        state.counters["razao"] = media / baseDe;
}

void BM_SelectSimples(benchmark::State& state)
{
    Mede(state,
         [] {
             QSqlQuery q(QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt()));
             // Forward-only keeps the driver from caching rows for backward moves, so the base
             // stays a bare read of the result.
             q.setForwardOnly(true);
             q.exec("SELECT * FROM TV_IPR_FAST IPR WHERE IPR.SIGNAT >= 0 AND IPR.DESMAT LIKE 'BENCH%'");
             qint64 linhas = 0;
             while (q.next())
                 ++linhas;
             benchmark::DoNotOptimize(linhas);
         },
         &g_baseSelecao, 0);
}

void BM_SelecaoCadastro(benchmark::State& state)
{
    Mede(state,
         [] {
             g_dm->Pesquisa(Cadastro(QStringLiteral("BENCH")), 0);
             benchmark::DoNotOptimize(g_dm->DinProduto->RecordCount());
             g_dm->DinProduto->Close();
         },
         nullptr, g_baseSelecao);
}

// The same 10,000 rows (one label each) as a plain in-memory list.
void BM_RelatorioMemoria(benchmark::State& state)
{
    // Called here although Mede calls it too, since the module is used before Mede is reached; the
    // second call returns at once.
    Prepara();
    g_dm->Pesquisa(Cadastro(QStringLiteral("BENCH 0")), 0);
    TZQuery* q = g_dm->DinProduto;
    const QStringList campos = q->NomesCamposDados();
    TRBMemPipeline dados(campos);
    // The rows are copied out before timing, so the base measures page building and PDF writing
    // without any database work.
    for (int i = 0; i < q->RecordCount(); ++i) {
        QVariantList linha;
        for (int c = 0; c < campos.size(); ++c)
            linha << q->ValorLinha(i, c);
        dados.AdicionaLinha(linha);
    }
    TRBReport rel;
    rel.Modelo = ModeloEtiquetasProd();
    // The report is given the address of dados, which is declared first and so outlives it.
    rel.DefinePipeline({}, &dados);
    Mede(state,
         [&] {
             rel.GeraPaginas();
             GravaPDF(rel.Paginas(), g_pasta->filePath("memoria.pdf"));
         },
         &g_baseRelatorio, 0);
    state.counters["etiquetas"] = dados.Quantidade();
}

void BM_EtiquetasPdf(benchmark::State& state)
{
    Prepara();
    g_dm->Pesquisa(Cadastro(QStringLiteral("BENCH 0")), 0);
    Mede(state,
         [] {
             // The print database is connected and disconnected inside the step, so every
             // iteration pays for building its list anew.
             ConectaBancoSQLDirect(g_dm->db_Impressao, QString(), false);
             // Characterisations are switched off while the list is filled and on again before the
             // pages are made, so they are followed by the report's moves and not by the filling.
             g_dm->DefineCaracterizacoes(false);
             g_dm->MontaListaImpressao();
             g_dm->DefineCaracterizacoes(true);
             TfrmEtiquetasProdutos holder(g_dm.get());
             holder.rpEtiquetasProd->GeraPaginas();
             GravaPDF(holder.rpEtiquetasProd->Paginas(), g_pasta->filePath("etiquetas.pdf"));
             g_dm->qrImpressao->Close();
             g_dm->db_Impressao->Disconnect();
         },
         nullptr, g_baseRelatorio);
    state.counters["etiquetas"] = g_dm->DinProduto->RecordCount();
}

// Registration order matters: each base must run before the benchmark that divides by it. Running
// a ratio benchmark alone through a filter shows its time but no "razao".
BENCHMARK(BM_SelectSimples)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_SelecaoCadastro)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_RelatorioMemoria)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(2));
BENCHMARK(BM_EtiquetasPdf)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(2));
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        // The module was built on the connection, so it goes first; DBGeral is only a borrowed
        // pointer and is cleared, not deleted.
        g_dm.reset();
        DBGeral = nullptr;
    });
}
