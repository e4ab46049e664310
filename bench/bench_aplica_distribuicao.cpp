// Processing 1,000 marked stock-distribution movements into one order of the destination
// branch (TdmAplicaDistribuicao::GeraPedido: the header, one order item per movement, the
// totals, every movement marked with its order item) against bare prepared inserts of the
// same order items and updates of the same movements, in one transaction, in the same run;
// the ratio (counter "razao" of BM_RazaoGeracaoSobreComandos, printed beside both times
// "geracao_ms" and "diretos_ms") is what to watch. Needs the scratch cluster of ./test
// (./scripts/bench bench_aplica_distribuicao).
#include "ZVBench.h"
#include "ZVDAPDIS.h"
#include "ZVUDataSet.h"
#include "ZVUSessao.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
constexpr int Movimentos = 1000;
std::unique_ptr<TdmAplicaDistribuicao> g_dm;
QVector<TMovimentoAplicar> g_movimentos;
int g_pedido = 0;

// One product of 1,000 grade items and a distribution from the depot 003 to the branch 002
// moving each of them.
void Prepara()
{
    if (g_dm)
        return;
    ConectaBancoBench();
    FilialAtual = FilialUsuario = QStringLiteral("001");
    CodigoUsuario = QStringLiteral("  1");
    TZConnection* b = ConexaoPadrao();
    b->ExecSQL("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESMAT, ESPMAT, REFBAS, SIGNAT, DECIMA, UNIDAD, UNIFOR) "
               "VALUES ('001', '  703', 'BENCH DISTRIBUI', 'ITENS', 'B703', 1, 'F', 'UN', 'CX')");
    b->ExecSQL("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, SIGNAT, GRAATI, ORDDIV, ORDSUB) "
               "SELECT '001', '  703', i / 40, i % 40, 'B703-' || i, 1, 'T', i / 40, i % 40 FROM generate_series(0, 999) AS i");
    b->ExecSQL("INSERT INTO ZV_DIS (CODFIL, SEQUEN, DATOPE, FILUSU, CODUSU) VALUES ('001', '      7031', AGORA(), '001', '  1')");
    b->ExecSQL("INSERT INTO ZV_IDI (CODFIL, SEQUEN, NUMITE, FLGEST, FILMAT, CODMAT, CODCOR, CODTAM, FILORI, FILDES, QTDMOV) "
               "SELECT '001', '      7031', i + 1, 'A', '001', '  703', i / 40, i % 40, '003', '002', 1 + i % 7 "
               "FROM generate_series(0, 999) AS i");
    for (int i = 0; i < Movimentos; ++i) {
        TMovimentoAplicar m;
        m.CODFIL = QStringLiteral("001");
        m.SEQUEN = QStringLiteral("      7031");
        m.NUMITE = i + 1;
        m.FILMAT = QStringLiteral("001");
        m.CODMAT = QStringLiteral("  703");
        m.CODCOR = i / 40;
        m.CODTAM = i % 40;
        m.UNIDAD = QStringLiteral("UN");
        m.UNIFOR = QStringLiteral("CX");
        m.REFPRO = QStringLiteral("B703-%1").arg(i);
        m.QTDMOV = 1 + i % 7;
        m.VALCON = 1;
        m.VLRTRA = Currency::DoTexto(QStringLiteral("2.5"));
        g_movimentos << m;
    }
    g_dm = std::make_unique<TdmAplicaDistribuicao>(nullptr, b);
}

// The movements open again for the next processing (not timed).
void ReabreMovimentos()
{
    ConexaoPadrao()->ExecSQL("UPDATE ZV_IDI SET FLGEST = 'A', FILUSU = NULL, CODUSU = NULL, FILPED = NULL, NUMPED = NULL, "
                             "ITEPED = NULL WHERE CODFIL = '001' AND SEQUEN = '      7031'");
}

QString NumeroPedido() { return QStringLiteral("%1").arg(++g_pedido + 7030000, 8); }

void Gera()
{
    g_dm->GeraPedido(NumeroPedido(), QStringLiteral("003"), QStringLiteral("002"), g_movimentos);
}

// The same order items inserted and the same movements marked, bare, in one transaction,
// rolled back.
void ComandosDiretos(QSqlDatabase& db)
{
    const QString numped = NumeroPedido();
    db.transaction();
    QSqlQuery ped(db), item(db), marca(db);
    ped.exec(QStringLiteral("INSERT INTO ZV_PED (CODFIL, NUMPED, FLGEST, TIPFOR, CODUSU, FILFOR, FILUSU, CODFOR, CODMOE, VLRLIQ,"
                            " VLRTOT, VENENT, DATPED, ATU_EM, SIGNAT) VALUES ('002', '%1', 'A', 'F', '  1', '003', '001',"
                            " '     0', 0, 0.01, 0.01, 'F', AGORA(), AGORA(), 1)")
                 .arg(numped));
    item.prepare("INSERT INTO ZV_IPE (CODFIL, NUMPED, NUMITE, FLGEST, FILENT, FILMAT, CODMAT, CODCOR, CODTAM, ATU_EM, IPIITE,"
                 " ICMITE, CODMOE, CODMUL, BASICM, VLRICM, OUTICM, ISEICM, VLRDES, QTDITE, QTDPED, VLRUNI, VLRITE, VLRVEN, UNICOM,"
                 " UNIVEN, VALCON, CODBUS) VALUES ('002', ?, ?, 'A', '002', '001', '  703', ?, ?, AGORA(), 0, 0, 0, 0, 0, 0, 0,"
                 " 0, 0, ?, ?, 2.5, ?, 2.5, 'UN', 'CX', 1, ?)");
    marca.prepare("UPDATE ZV_IDI SET FLGEST = 'T', FILUSU = '001', CODUSU = '  1', FILPED = '002', NUMPED = ?, ITEPED = ?"
                  " WHERE CODFIL = '001' AND SEQUEN = '      7031' AND NUMITE = ? AND FLGEST = 'A'");
    for (const TMovimentoAplicar& m : std::as_const(g_movimentos)) {
        for (const QVariant& v : QVariantList{numped, m.NUMITE, m.CODCOR, m.CODTAM, m.QTDMOV, m.QTDMOV, 2.5 * m.QTDMOV, m.REFPRO})
            item.addBindValue(v);
        for (const QVariant& v : QVariantList{numped, m.NUMITE, m.NUMITE})
            marca.addBindValue(v);
        if (!item.exec() || !marca.exec() || marca.numRowsAffected() != 1)
            throw std::runtime_error("comando direto falhou");
    }
    db.rollback();
}

void BM_GeraPedidoDaDistribuicao(benchmark::State& state)
{
    Prepara();
    for (auto _ : state) {
        state.PauseTiming();
        ReabreMovimentos();
        state.ResumeTiming();
        Gera();
    }
}

// Both in the same iteration, timed apart: "razao" is the processing's time over the bare
// statements' time.
void BM_RazaoGeracaoSobreComandos(benchmark::State& state)
{
    Prepara();
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    qint64 geracao = 0, diretos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ReabreMovimentos();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        Gera();
        geracao += t.nsecsElapsed();
        state.PauseTiming();
        ReabreMovimentos();
        state.ResumeTiming();
        t.restart();
        ComandosDiretos(db);
        diretos += t.nsecsElapsed();
    }
    state.counters["geracao_ms"] = benchmark::Counter(double(geracao) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["diretos_ms"] = benchmark::Counter(double(diretos) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["razao"] = diretos > 0 ? double(geracao) / double(diretos) : 0.0;
}
BENCHMARK(BM_GeraPedidoDaDistribuicao)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_RazaoGeracaoSobreComandos)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] { g_dm.reset(); });
}
