// The purchase suggestion over 5,000 grade items in five branches with a year of monthly
// sales (not timed to make): all branches together and one row per branch, each against a
// bare SELECT of the same level-one rows (ZV_SAL joined to TV_IPR_FAST under the same
// product condition), in the same run; the ratios (counters "razao" of BM_RazaoTodasFiliais
// and BM_RazaoPorFilial) are what to watch. Only the opening of the statements is timed.
// Needs the scratch cluster of ./test (./scripts/bench bench_sugestao_compra).
#include "ZVBench.h"
#include "ZVDSugCom.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSugCom.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {
bool g_preparado = false;
TDmsugcom* g_dm = nullptr;

void Prepara()
{
    if (g_preparado)
        return;
    g_preparado = true;
    ConectaBancoBench();
    DefineRespostaMensagens([](const TMensagemMostrada& m) { return m.tipo >= 3 ? int(idYes) : int(idOK); });
    TZConnection* b = ConexaoPadrao();
    b->ExecSQL("INSERT INTO TD_FIL (CODFIL, NOMFIL, FILATI, UFLOJA, REGESP) VALUES "
               "('004', 'Bench 4', 'T', 'SP', '0'), ('005', 'Bench 5', 'T', 'SP', '0') ON CONFLICT DO NOTHING");
    b->ExecSQL("UPDATE TD_FIL SET FILATI = 'T'");
    // The smoke run of ./test only checks that the program runs: a few products.
    const QString produtos = QString::number(BenchFumaca() ? 20 : 500);
    b->ExecSQL("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESMAT, ESPMAT, REFBAS, SIGNAT, TIPPRO, UNIDAD, UNIFOR, VALCON, DECIMA) "
               "SELECT '001', 'B' || lpad(p::text, 5, '0'), 'BENCH SUGESTAO', 'ITEM', 'BSG' || p, 1, '0', 'UN', 'UN', 1, 'F' "
               "FROM generate_series(1, " + produtos + ") AS p");
    b->ExecSQL("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, SIGNAT, FORLIN, MINQTD, PTOQTD) "
               "SELECT '001', 'B' || lpad(p::text, 5, '0'), 0, t, 'BSG' || p || '-' || t, 1, 'F', 5, 8 "
               "FROM generate_series(1, " + produtos + ") AS p, generate_series(1, 10) AS t");
    b->ExecSQL("INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM) "
               "SELECT '001', 'B' || lpad(p::text, 5, '0'), U.UF, '0', 1 FROM generate_series(1, " + produtos + ") AS p, "
               "(VALUES ('SP'), ('PR')) U (UF) ON CONFLICT DO NOTHING");
    b->ExecSQL("INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR, MEDENT, DP_ENT) "
               "SELECT FILMAT, CODMAT, CODCOR, CODTAM, '001', '   401', 'F', 7, 1 FROM ZV_GRA WHERE REFPRO LIKE 'BSG%'");
    b->ExecSQL("INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV, QTDMIN, PTOPED, QTDMAX, FAZCMP) "
               "SELECT F.CODFIL, G.FILMAT, G.CODMAT, G.CODCOR, G.CODTAM, 0, 10, 0, 5, 8, 40, 'T' "
               "FROM ZV_GRA G CROSS JOIN (VALUES ('001'), ('002'), ('003'), ('004'), ('005')) F (CODFIL) "
               "WHERE G.REFPRO LIKE 'BSG%' ON CONFLICT (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL) DO UPDATE "
               "SET QTDEST = 10, QTDMIN = 5, PTOPED = 8, QTDMAX = 40, FAZCMP = 'T'");
    // A year of sales: one movement per month, item and branch.
    b->ExecSQL("INSERT INTO TR_MOV (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, DATMOV, QTDVEN, QTDOUT) "
               "SELECT S.CODFIL, S.FILMAT, S.CODMAT, S.CODCOR, S.CODTAM, 0, date_trunc('month', CURRENT_DATE) - m * interval '1 month' + interval '14 days', "
               "       (S.CODTAM::int % 5) + m, 0 "
               "FROM ZV_SAL S CROSS JOIN generate_series(0, 11) AS m WHERE S.CODMAT LIKE 'B%' AND S.FILMAT = '001' "
               "ON CONFLICT DO NOTHING");
    for (const char* t : {"ZV_PRO", "ZV_GRA", "ZV_SAL", "ZV_PXF", "ZV_IUF", "TR_MOV", "TD_FIL"})
        b->ExecSQL(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
    g_dm = new TDmsugcom(nullptr, b);
}

TParametrosSugestao Parametros(bool todas)
{
    TParametrosSugestao p;
    const QDate hoje = QDate::currentDate();
    p.PeriodoInicio = hoje.addDays(-90);
    p.PeriodoFim = hoje;
    p.ManterEstoqueAte = hoje.addDays(30);
    p.TipoComparacao = 2;
    p.MesesExibidos = 12;
    p.TodasFiliais = todas;
    p.FilPre1 = p.FilPre2 = QStringLiteral("001");
    p.CodPre1 = p.CodPre2 = QStringLiteral("1");
    // The bench products by their name (the bare SELECT reads the same rows).
    p.NomeInicia = true;
    p.PadraoNomeInicia = QStringLiteral("BENCH SUGESTAO%");
    p.SomenteAtivos = false;
    // The purchase suggestion; without all branches together it lists one row per branch.
    p.Tipo = skCompra;
    p.LetraTipo = LetraTipoSugestao(p.Tipo);
    p.Apelido = QStringLiteral("BENCH");
    return p;
}

// The whole suggestion, built and opened (all branches together or one row per branch).
qint64 Sugestao(bool todas)
{
    const TParametrosSugestao p = Parametros(todas);
    QElapsedTimer t;
    t.start();
    g_dm->Pesquisa(p, false);
    benchmark::DoNotOptimize(g_dm->qrDim_Pesquisa->RecordCount());
    return t.nsecsElapsed();
}

// The same level-one rows, bare.
qint64 NivelUm()
{
    QElapsedTimer t;
    t.start();
    TZQuery q(ConexaoPadrao());
    q.SQL().Add("SELECT SAL.CODFIL, SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, SAL.QTDEST, IPR.REFPRO, IPR.DESMAT "
                "FROM ZV_SAL SAL INNER JOIN TV_IPR_FAST IPR ON IPR.FILMAT = SAL.FILMAT AND IPR.CODMAT = SAL.CODMAT "
                "AND IPR.CODCOR = SAL.CODCOR AND IPR.CODTAM = SAL.CODTAM "
                "WHERE TRIM(IPR.DESMAT) || NVL(TRIM(IPR.ESPMAT),'') LIKE 'BENCH SUGESTAO%'");
    q.Open();
    benchmark::DoNotOptimize(q.RecordCount());
    return t.nsecsElapsed();
}

void BM_NivelUmSimples(benchmark::State& state)
{
    Prepara();
    for (auto _ : state)
        NivelUm();
}

void BM_SugestaoTodasFiliais(benchmark::State& state)
{
    Prepara();
    for (auto _ : state)
        Sugestao(true);
}

void BM_SugestaoPorFilial(benchmark::State& state)
{
    Prepara();
    for (auto _ : state)
        Sugestao(false);
}

void Razao(benchmark::State& state, bool todas)
{
    Prepara();
    qint64 sugestao = 0, simples = 0;
    for (auto _ : state) {
        sugestao += Sugestao(todas);
        simples += NivelUm();
    }
    state.counters["razao"] = simples > 0 ? double(sugestao) / double(simples) : 0.0;
}

void BM_RazaoTodasFiliais(benchmark::State& state) { Razao(state, true); }
void BM_RazaoPorFilial(benchmark::State& state) { Razao(state, false); }

BENCHMARK(BM_NivelUmSimples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SugestaoTodasFiliais)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(1));
BENCHMARK(BM_SugestaoPorFilial)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(1));
BENCHMARK(BM_RazaoTodasFiliais)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(1));
BENCHMARK(BM_RazaoPorFilial)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(1));
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] { DefineRespostaMensagens(nullptr); });
}
