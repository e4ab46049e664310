// The price formation's search "do Cadastro" over 5,000 rows (2,500 grade items, one supplier
// each, priced in the retail and the wholesale table, every one taking psychological prices
// with the configuration's suggestion on): the average cost of every item, the rows opened and
// each prepared from its registered profit (two calculator runs and a psychological-price
// query per row), against the bare SELECT of the same view rows, in the same run. The ratio
// (counter "razao" of BM_RazaoPesquisaCadastro) is what to watch.
// Needs the scratch cluster of ./test (./scripts/bench bench_formacao_preco).
#include "ZVBench.h"
#include "ZVDFMCPRE.h"
#include "ZVUDataSet.h"
#include "ZVUEdicaoFPV.h"
#include "ZVUJanelaFPV.h"
#include "ZVUMPBem.h"
#include "ZVUMensagem.h"
#include "ZVUServidor.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// What the window lends the calculators: the classifier with its default ceilings, the
// database's switches and the configuration's suggestion.
class TJanelaBenchFPV : public IJanelaFPV {
public:
    explicit TJanelaBenchFPV(TdmFmcPre& dm) : m_dm(dm) {}
    TMPBem* ClassificadorMPBem() override { return &m_mpb; }
    bool AplicaMPBem() override { return aplicaMPBem; }
    bool PisCofinsSemIcms() override { return semIcms; }
    QString PrePsiUtiliza() override { return m_dm.PrePsiUtiliza(); }
    TZQuery& qr_PrePsi() override { return *m_dm.qr_PrePsi; }
    bool aplicaMPBem = false;
    bool semIcms = false;

private:
    TdmFmcPre& m_dm;
    TMPBem m_mpb{QString(), QString(), QStringLiteral("PG"), QString(), QString()};
};

bool g_preparado = false;
int g_itens = 0;
int g_linhas = 0;
TdmFmcPre* g_dm = nullptr;
std::unique_ptr<TJanelaBenchFPV> g_janela;

void Prepara()
{
    if (g_preparado)
        return;
    g_preparado = true;
    ConectaBancoBench();
    DefineRespostaMensagens([](const TMensagemMostrada& m) { return m.tipo >= 3 ? int(idYes) : int(idOK); });
    TZConnection* b = ConexaoPadrao();
    // The smoke run of ./test only checks that the program runs: a few items.
    g_itens = BenchFumaca() ? 20 : 2500;
    const QString itens = QString::number(g_itens);
    b->ExecSQL("UPDATE ZV_CFG SET PRE_PSI_UTILIZA = 'T', FPV_PRECO_SIMULADO = 'T'");
    b->ExecSQL("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, TIPPRO, SIGNAT, DEPART, VENPIS, VENCOF) "
               "SELECT '001', 'BF' || lpad(p::text, 5, '0'), 'BENCH FPV', 'BENCH FORMACAO ' || p, 'ITEM', '0', 1, 99, 1.65, 7.6 "
               "FROM generate_series(1, " + itens + ") AS p");
    b->ExecSQL("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, ITEDIV, ITESUB, PREPSI, "
               "PERLUC, MARKUP) SELECT '001', 'BF' || lpad(p::text, 5, '0'), 0, 0, 'BFPV-' || p, '001', 1, 'T', 'U', 'U', 'T', "
               "20 + p % 10, 40 FROM generate_series(1, " + itens + ") AS p");
    b->ExecSQL("INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, CODMOE, FLGEST, MULTIP) "
               "SELECT FILMAT, CODMAT, 0, 0, '001', T.CODPRE, 10 + T.CODPRE, 0, 'T', T.MULTIP FROM ZV_GRA "
               "CROSS JOIN (VALUES (1, 1.0), (2, 0.9)) T (CODPRE, MULTIP) WHERE CODMAT LIKE 'BF%'");
    b->ExecSQL("INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, PRECOM, ICMCUS, PERFRE) "
               "SELECT FILMAT, CODMAT, 0, 0, '001', '   401', 5 + (CAST(SUBSTR(CODMAT, 3) AS INTEGER) % 50), 12, 2 "
               "FROM ZV_GRA WHERE CODMAT LIKE 'BF%'");
    b->ExecSQL("INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV) "
               "SELECT '001', FILMAT, CODMAT, 0, 0, 0, 10, 0 FROM ZV_GRA WHERE CODMAT LIKE 'BF%' ON CONFLICT DO NOTHING");
    for (const char* t : {"ZV_PRO", "ZV_GRA", "ZV_PRE", "ZV_PXF", "ZV_SAL"})
        b->ExecSQL(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
    g_dm = new TdmFmcPre(nullptr, b);
    g_dm->AbreConfiguracao();
    g_janela = std::make_unique<TJanelaBenchFPV>(*g_dm);
    g_janela->aplicaMPBem = g_dm->ExisteMPBem();
    g_janela->semIcms = ExisteFuncionalidade(QStringLiteral("PIS_S_ICMS"));
}

// The window's search "do Cadastro" with "Simulação", the bench items by their department,
// active tables, ordered by document: the average cost, the rows, every row prepared.
qint64 Pesquisa()
{
    TFiltroFmcPre f;
    f.origem = TdmFmcPre::oCadastro;
    f.origemFormacao = 'L';
    f.departamento = QStringLiteral("99");
    QElapsedTimer t;
    t.start();
    g_dm->Pesquisa(f);
    TEdicaoFPV::RecalculaTodas(*g_dm->qrDin_ItensCompra, *g_janela, 'L');
    g_linhas = g_dm->qrDin_ItensCompra->RecordCount();
    const qint64 ns = t.nsecsElapsed();
    g_dm->qrDin_ItensCompra->Close();
    return ns;
}

// The same view rows, bare.
qint64 Simples()
{
    QElapsedTimer t;
    t.start();
    TZQuery q(ConexaoPadrao());
    q.SQL().Add("SELECT FPV.* FROM TV_FPV_SIM FPV WHERE FPV.DEPART = 99 AND FPV.TPR_SIGNAT >= 0 ORDER BY FPV.DOCUME, FPV.DESMAT");
    q.Open();
    benchmark::DoNotOptimize(q.RecordCount());
    return t.nsecsElapsed();
}

void BM_SelecaoSimples(benchmark::State& state)
{
    Prepara();
    for (auto _ : state)
        Simples();
}

void BM_PesquisaCadastro(benchmark::State& state)
{
    Prepara();
    for (auto _ : state)
        Pesquisa();
    state.counters["linhas"] = g_linhas;
    // Two price tables per item.
    if (g_linhas != 2 * g_itens)
        state.SkipWithError("a pesquisa não trouxe uma linha por item e tabela");
}

void BM_RazaoPesquisaCadastro(benchmark::State& state)
{
    Prepara();
    qint64 pesquisa = 0, simples = 0;
    for (auto _ : state) {
        pesquisa += Pesquisa();
        simples += Simples();
    }
    state.counters["razao"] = simples > 0 ? double(pesquisa) / double(simples) : 0.0;
}

BENCHMARK(BM_SelecaoSimples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PesquisaCadastro)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_RazaoPesquisaCadastro)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        g_janela.reset();
        delete g_dm;
        g_dm = nullptr;
        DefineRespostaMensagens(nullptr);
    });
}
