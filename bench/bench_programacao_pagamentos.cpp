// "Programação de Pagamentos": OK over 10,000 programmed installments of one supplier (2,000
// purchases of five installments): the user stamped, the four checks of every row and the
// cached rows written in one transaction, against the same 10,000 updates by key sent bare
// through Qt SQL (one prepared statement, one transaction). "razao" of BM_RazaoGravacao is
// what to watch. Needs the scratch cluster of ./test (./scripts/bench bench_programacao_pagamentos);
// ./test's smoke run uses 10 purchases.
#include "ZVBench.h"
#include "ZVDPRCTP.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

bool g_preparado = false;
// Purchases times five: 10,000 in a full run, 50 in the smoke run. Both timed functions compare
// their row counts with it and return -1 on a difference, so a run over too few rows gives no
// time.
qint64 g_esperadas = 0;
TdmProgramacao* g_dm = nullptr;
TCriteriosParcelas g_criterios;

void Prepara()
{
    if (g_preparado)
        return;
    g_preparado = true;
    ConectaBancoBench();
    TZConnection* b = ConexaoPadrao();
    const int compras = BenchFumaca() ? 10 : 2000;
    // The scratch database may already hold this rate, and ON CONFLICT DO NOTHING keeps the insert
    // from failing then.
    b->ExecSQL("INSERT INTO ZV_CAM (CODMOE, DATREF, VLRREF) VALUES (1, TIMESTAMP '2001-01-01', 1) ON CONFLICT DO NOTHING");
    b->ExecSQL("INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM) VALUES ('001', '  9129', 'FORNECEDOR BENCH', 'BENCH')");
    // v = 1 gives SEQUEN '   9120001', three blanks and seven digits. Simples finds the rows by
    // that text range, so the padding and the base number must change together there. VLRLIQ 500
    // is the sum of the five installments of 100.
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, "
                              "CODMOE, FLGEST) SELECT '001', lpad((9120000 + v)::text, 10, ' '), '001', '  9129', '1', '  1', "
                              "lpad((9120000 + v)::text, 9, ' '), CURRENT_DATE - 30, 500, 1, 'A' FROM generate_series(1, %1) AS v")
                   .arg(compras));
    // The cross join turns each purchase into five installments due 30, 60, 90, 120 and 150 days
    // from today. Each is programmed for its full value on its due date, hence VLRDIF 0. The
    // filter on CODFOR keeps other purchases out.
    b->ExecSQL("INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT, VLRDIF) "
               "SELECT COM.CODFIL, COM.SEQUEN, lpad(p::text, 2, ' '), ' 0', CURRENT_DATE + p * 30, 100, '1', "
               "CURRENT_DATE + p * 30, 100, 0 FROM ZV_COM COM CROSS JOIN generate_series(1, 5) AS p WHERE COM.CODFOR = '  9129'");
    // Fresh statistics let the planner see the rows just inserted in bulk instead of estimates for
    // nearly empty tables.
    for (const char* t : {"ZV_COM", "ZV_PAG", "ZV_CLI"})
        b->ExecSQL(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
    g_esperadas = qint64(compras) * 5;
    // No one is there to answer a message: types from 3 up get idNo and the others idOK, so the
    // run goes on by itself.
    DefineRespostaMensagens([](const TMensagemMostrada& m) { return m.tipo >= 3 ? int(idNo) : int(idOK); });
    g_dm = new TdmProgramacao(nullptr, b);
    g_dm->FilialUsuario = QStringLiteral("001");
    g_dm->CodigoUsuario = QStringLiteral("  1");
    g_criterios.parceiro = true;
    g_criterios.filPar = QStringLiteral("001");
    g_criterios.codPar = QStringLiteral("  9129");
    // The seeded payment dates all lie in the future, so this lower bound leaves none of them out.
    g_criterios.condicoesData = {QStringLiteral("PAG.FLGEST = '1' AND PAG.DATPGT >= TO_DATE('01/01/2000','DD/MM/YYYY')")};
    g_criterios.ordenacao = 3;
}

// OK after a search: every row stamped, checked and written.
qint64 Gravacao()
{
    // The search runs before the clock starts. The count must match on each run, so a write that
    // took rows out of the search would make the next run return -1.
    if (g_dm->Abre(g_criterios) != g_esperadas)
        return -1;
    QElapsedTimer t;
    t.start();
    const bool gravou = g_dm->Grava();
    const qint64 ns = t.nsecsElapsed();
    return gravou ? ns : -1;
}

// The same number of updates by key, bare.
qint64 Simples()
{
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    QSqlQuery chaves(db);
    // The keys are read once from start to end, so the driver need not keep the rows for going
    // back.
    chaves.setForwardOnly(true);
    // Every seeded key has the same three blanks and seven digits, so comparing as text gives the
    // order of the numbers.
    chaves.exec(QStringLiteral("SELECT CODFIL, SEQUEN, NUMPAR, SUBPAR FROM ZV_PAG WHERE SEQUEN >= '   9120000' "
                               "AND SEQUEN < '   9130000' AND FLGEST = '1'"));
    QVector<QStringList> linhas;
    // The keys are copied to memory before the clock starts; only the updates and their
    // transaction are timed.
    while (chaves.next())
        linhas.push_back({chaves.value(0).toString(), chaves.value(1).toString(), chaves.value(2).toString(),
                          chaves.value(3).toString()});
    QElapsedTimer t;
    t.start();
    // One commit serves all the updates. Without the transaction each update would commit on its
    // own and the base of the ratio would grow.
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE ZV_PAG SET FILPRO = ?, CODPRO = ?, ATU_EM = CURRENT_TIMESTAMP, VLRPGT = ?, "
                             "DATPGT = DATPGT, FLGEST = ?, VLRDIF = ?, VLRDES = ? WHERE SEQUEN = ? AND CODFIL = ? "
                             "AND NUMPAR = ? AND SUBPAR = ? AND FLGEST = ?"));
    for (const QStringList& k : linhas) {
        // The values go by position: six for SET, then the key in the order of the WHERE, which
        // names SEQUEN (k[1]) before CODFIL (k[0]), then the FLGEST expected in the row. FLGEST is
        // set to the '1' it already has, so the next run finds the same rows.
        for (const QVariant& v : {QVariant(QStringLiteral("001")), QVariant(QStringLiteral("  1")), QVariant(100),
                                  QVariant(QStringLiteral("1")), QVariant(0), QVariant(0), QVariant(k[1]), QVariant(k[0]),
                                  QVariant(k[2]), QVariant(k[3]), QVariant(QStringLiteral("1"))})
            q.addBindValue(v);
        q.exec();
    }
    db.commit();
    const qint64 ns = t.nsecsElapsed();
    return linhas.size() == g_esperadas ? ns : -1;
}

void BM_RazaoGravacao(benchmark::State& state)
{
    // Must come before the call below, whose second argument reads g_esperadas, still 0 until the
    // rows are seeded.
    Prepara();
    MedeRazaoBench(state, double(g_esperadas), Gravacao, Simples,
                   "a programação não gravou as parcelas programadas");
}

BENCHMARK(BM_RazaoGravacao)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));

} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        // The module was built without a parent, so this delete is what ends it.
        delete g_dm;
        g_dm = nullptr;
        DefineRespostaMensagens(nullptr);
    });
}
