// One run of the purchase-cost simulation queue over 2,000 queued pairs that select 5,000
// ZV_IFC rows (250 products of 20 grade items: one PRO pair per product, which selects
// its 20 rows, and 1,750 PXF pairs of one row each), each row recalculated by the tax
// engine, against 5,000 bare prepared UPDATEs of ZV_IFC in one transaction, in the same
// run; the ratio (counter "razao" of BM_RazaoFilaSobreAtualizacoes) is what to watch.
// Queuing the pairs is not timed. Needs the scratch cluster of ./test
// (./scripts/bench bench_simulacao_compra).
#include "ZVBench.h"
#include "ZVDAtualizaIFC.h"
#include "ZVDDB.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {
QString g_banco;
int g_rodada = 0;

void Prepara()
{
    if (!g_banco.isEmpty())
        return;
    g_banco = ConectaBancoBench();
    DefineRespostaMensagens([](const TMensagemMostrada& m) { return m.tipo >= 3 ? int(idYes) : int(idOK); });
    TZConnection* b = ConexaoPadrao();
    b->ExecSQL("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESMAT, ESPMAT, REFBAS, SIGNAT, TIPPRO, CODRGC) "
               "SELECT '001', lpad((8000 + p)::text, 5, ' '), 'BENCH SIMULACAO', 'ITENS', 'BS' || p, 1, '0', 1 "
               "FROM generate_series(0, 249) AS p");
    b->ExecSQL("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, SIGNAT) "
               "SELECT '001', lpad((8000 + p)::text, 5, ' '), 0, t, 'BS' || p || '-' || t, 1 "
               "FROM generate_series(0, 249) AS p, generate_series(1, 20) AS t");
    b->ExecSQL("INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR, PRESIM, DACSIM, FRESIM) "
               "SELECT FILMAT, CODMAT, CODCOR, CODTAM, '001', '     8', 'F', 100 + CODTAM, -5, 2 FROM ZV_GRA "
               "WHERE REFPRO LIKE 'BS%'");
    b->ExecSQL("UPDATE TD_FIL SET REGTRI = 'N', TIPLUC = 'R', IE_FIL = '110042490114', UFLOJA = 'SP', DESIPI = 'T' "
               "WHERE CODFIL = '001'");
    b->ExecSQL("UPDATE ZV_CFG SET FPV_PRECO_SIMULADO = 'T', FILCMP = '001'");
    b->ExecSQL("INSERT INTO ZV_IFO (FILMAT, CODMAT, FILFOR, CODFOR, UF_ORI, CODFIL, PERIPI, PERICM_INT_ORIG, PERICM_INT_DEST, "
               "PERICM_FOR_DEST, REDICM, PERMVA, ORIPRO, ICMTIP, FLGSUB) "
               "SELECT FILMAT, CODMAT, '001', '     8', 'PR', '001', 10, 18, 18, 12, 0, 0, '0', '0', 'F' FROM ZV_PRO "
               "WHERE DESMAT = 'BENCH SIMULACAO'");
    // The IFO pairs just queued create the 5,000 rows (not timed).
    TdmAtualizaIFC(b).Executa();
    for (const char* t : {"ZV_PRO", "ZV_GRA", "ZV_PXF", "ZV_IFO", "ZV_IFC", "TM_IFC"})
        b->ExecSQL(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
}

// 250 PRO pairs and 1,750 PXF pairs (not timed).
void Enfileira()
{
    TZConnection* b = ConexaoPadrao();
    b->ExecSQL("INSERT INTO TM_IFC (CODFIL, SEQUEN, ORIGEM, REGIST, FLGEST) "
               "SELECT '001', lpad(nextval('sqtmifc')::text, 10, ' '), 'PRO', '001' || lpad((8000 + p)::text, 5, ' '), 'N' "
               "FROM generate_series(0, 249) AS p");
    b->ExecSQL("INSERT INTO TM_IFC (CODFIL, SEQUEN, ORIGEM, REGIST, FLGEST) "
               "SELECT '001', lpad(nextval('sqtmifc')::text, 10, ' '), 'PXF', "
               "       '001' || lpad((8000 + p)::text, 5, ' ') || lpad('0', 5, ' ') || lpad(t::text, 5, ' ') || '001     8', 'N' "
               "FROM generate_series(0, 249) AS p, generate_series(1, 7) AS t");
}

void Executa()
{
    TdmAtualizaIFC dm(ConexaoPadrao());
    dm.Executa();
}

// 5,000 bare UPDATEs of ZV_IFC rows, in one transaction.
void AtualizaDireto(QSqlDatabase& db)
{
    ++g_rodada;
    db.transaction();
    QSqlQuery q(db);
    q.prepare("UPDATE ZV_IFC SET OUTTAX = ?, VLRFRE = ?, VLRSEG = 0, BASIPI = ?, VLRIPI = ?, VLRIPIFRE = 0, REDICM = 0, "
              "BASICM = ?, PERICM = 12, VLRICM = ?, BAS_ST = 0, VLR_ST = 0, DESRAT = ?, LUCMVA = 0 "
              "WHERE FILMAT = '001' AND CODMAT = ? AND CODCOR = 0 AND CODTAM = ? AND FILFOR = '001' AND CODFOR = '     8' "
              "AND UF_ORI = 'PR' AND FILCMP = '001'");
    for (int p = 0; p < 250; ++p)
        for (int t = 1; t <= 20; ++t) {
            const double v = 100 + t + g_rodada % 3;
            q.addBindValue(0);
            q.addBindValue(2);
            q.addBindValue(v);
            q.addBindValue(v / 10);
            q.addBindValue(v);
            q.addBindValue(v * 0.12);
            q.addBindValue(-v / 20);
            q.addBindValue(QString::number(8000 + p).rightJustified(5, QLatin1Char(' ')));
            q.addBindValue(t);
            q.exec();
        }
    db.commit();
}

void BM_FilaDaSimulacao(benchmark::State& state)
{
    Prepara();
    for (auto _ : state) {
        state.PauseTiming();
        Enfileira();
        state.ResumeTiming();
        Executa();
    }
}

void BM_AtualizacoesDiretas(benchmark::State& state)
{
    Prepara();
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    for (auto _ : state)
        AtualizaDireto(db);
}

void BM_RazaoFilaSobreAtualizacoes(benchmark::State& state)
{
    Prepara();
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    qint64 fila = 0, diretas = 0;
    for (auto _ : state) {
        Enfileira();
        QElapsedTimer t;
        t.start();
        Executa();
        fila += t.nsecsElapsed();
        t.restart();
        AtualizaDireto(db);
        diretas += t.nsecsElapsed();
    }
    state.counters["razao"] = diretas > 0 ? double(fila) / double(diretas) : 0.0;
}
BENCHMARK(BM_AtualizacoesDiretas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilaDaSimulacao)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RazaoFilaSobreAtualizacoes)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        DefineRespostaMensagens(nullptr);
    });
}
