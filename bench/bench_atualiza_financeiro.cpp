// The financial update of 10,000 pending documents of mixed origins (3,000 financial entries,
// 2,000 purchases and their 2,000 paid instalments, half of them paid by 500 payment documents
// of two instalments each, 1,500 received sales instalments and 1,000 deposited cheques), against a bare INSERT ... SELECT of the
// same movements in the same run; the ratio (counter "razao" of BM_RazaoAtualizacaoSobreInsert)
// is what to watch. Putting the documents back to pending between the runs is not timed.
// Needs the scratch cluster of ./test (./scripts/bench bench_atualiza_financeiro).
#include "ZVBench.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {
bool g_pronto = false;

void Prepara()
{
    if (g_pronto)
        return;
    g_pronto = true;
    ConectaBancoBench();
    TZConnection* b = ConexaoPadrao();
    b->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()"));
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_FIN (CODFIL, FILNUM, SEQNUM, TIPNUM, FILGER, SEQGER, TIPGER, DATOPE, VLRMOV, ORILAN)"
                              " SELECT '001', '001', '    914001', 'N', '001', '         2', 'G', TIMESTAMP '2026-01-01 00:00:00' + (i % 300) * INTERVAL '1 day',"
                              " (i % 97) - 40, 'B' FROM generate_series(1, 3000) AS i"));
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, TIPNOT, FLGEST, DATCMP, DATOPE, VLRLIQ, FILCTA, SEQCTA, TIPCTA)"
                              " SELECT '001', LPAD((9140000 + i)::TEXT, 10, ' '), '001', '   401', 'C', 'A',"
                              " TIMESTAMP '2026-01-01 00:00:00' + (i % 300) * INTERVAL '1 day', TIMESTAMP '2026-01-01 00:00:00', 100 + i % 50,"
                              " '001', '        10', 'G' FROM generate_series(1, 2000) AS i"));
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_DOP (CODFIL, SEQUEN, FILCLI, CODCLI, DATPGT, VLRPGT, VLRDOC, FLGEST, FILCTA, SEQCTA, TIPCTA)"
                              " SELECT '001', LPAD((9140000 + i)::TEXT, 10, ' '), '001', '   401',"
                              " TIMESTAMP '2026-02-01 00:00:00' + (i % 200) * INTERVAL '1 day', 300, 300, 'P', '001', '      9043', 'N'"
                              " FROM generate_series(1, 500) AS i"));
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT, FILDOP, SEQDOP)"
                              " SELECT '001', LPAD((9140000 + i)::TEXT, 10, ' '), ' 1', ' 0', TIMESTAMP '2026-02-01 00:00:00',"
                              " 100 + i % 50, 'P', TIMESTAMP '2026-02-01 00:00:00' + (i % 200) * INTERVAL '1 day', 100 + i % 50,"
                              " CASE WHEN i <= 1000 THEN '001' END,"
                              " CASE WHEN i <= 1000 THEN LPAD((9140000 + (i + 1) / 2)::TEXT, 10, ' ') END"
                              " FROM generate_series(1, 2000) AS i"));
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATPRO, VLRPGT, FILCTA, SEQCTA, TIPCTA)"
                              " SELECT '001', LPAD((9140000 + i)::TEXT, 10, ' '), ' 1', ' 0',"
                              " TIMESTAMP '2026-03-01 00:00:00' + (i % 200) * INTERVAL '1 day', 50 + i % 30, '001',"
                              " CASE WHEN i % 2 = 0 THEN '      9043' ELSE '    914001' END, 'N' FROM generate_series(1, 1500) AS i"));
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_CHR (CODFIL, SEQUEN, FILCLI, CODCLI, VLRCHE, PAGAME, DATOPE, FILDEP, SEQDEP)"
                              " SELECT '001', LPAD((9140000 + i)::TEXT, 10, ' '), '001', '   401', 70 + i % 20,"
                              " TIMESTAMP '2026-04-01 00:00:00' + (i % 200) * INTERVAL '1 day', TIMESTAMP '2026-04-01 00:00:00',"
                              " '001', '      9043' FROM generate_series(1, 1000) AS i"));
    b->ExecSQL(QStringLiteral("CREATE TABLE BENCH_TR_FIN AS SELECT * FROM TR_FIN WHERE 1 = 0"));
}

// Every bench document pending again, its reflection gone.
void Pendentes()
{
    TZConnection* b = ConexaoPadrao();
    b->ExecSQL(QStringLiteral("DELETE FROM TR_FIN"));
    b->ExecSQL(QStringLiteral("DELETE FROM TR_CTA"));
    b->ExecSQL(QStringLiteral("DELETE FROM TL_FIN"));
    b->ExecSQL(QStringLiteral("INSERT INTO TL_FIN (ORIGEM, FILORI, SEQORI, DATINC, FLGEST)"
                              " SELECT 'FIN', CODFIL, SEQUEN, LOCALTIMESTAMP(0), 'N' FROM ZV_FIN"
                              " UNION ALL SELECT 'COM', CODFIL, SEQUEN, LOCALTIMESTAMP(0), 'N' FROM ZV_COM WHERE SEQUEN LIKE '%914____'"
                              " UNION ALL SELECT 'PAG', CODFIL, SEQUEN, LOCALTIMESTAMP(0), 'N' FROM ZV_PAG WHERE SEQUEN LIKE '%914____'"
                              " UNION ALL SELECT 'DOP', CODFIL, SEQUEN, LOCALTIMESTAMP(0), 'N' FROM ZV_DOP WHERE SEQUEN LIKE '%914____'"
                              " UNION ALL SELECT 'REC', CODFIL, SEQUEN, LOCALTIMESTAMP(0), 'N' FROM ZV_REC WHERE SEQUEN LIKE '%914____'"
                              " UNION ALL SELECT 'CHR', CODFIL, SEQUEN, LOCALTIMESTAMP(0), 'N' FROM ZV_CHR WHERE SEQUEN LIKE '%914____'"));
}

void Atualiza() { ConexaoPadrao()->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()")); }

// The same movements in one statement, without the per-document bookkeeping.
void InsertDireto()
{
    TZConnection* b = ConexaoPadrao();
    b->ExecSQL(QStringLiteral("DELETE FROM BENCH_TR_FIN"));
    b->ExecSQL(QStringLiteral(
        "INSERT INTO BENCH_TR_FIN (ORIGEM, CODFIL, SEQUEN, FILCTA, SEQCTA, TIPCTA, FILCRT, SEQCRT, TIPCRT, DATLAN, VLRLAN, VLRCRT, FLGFLX, TIPLAN)"
        " SELECT 'FIN', CODFIL, SEQUEN, FILNUM, SEQNUM, TIPNUM, FILGER, SEQGER, TIPGER, DATFIS, VLRMOV, VLRMOV, 'R', 'Financeira' FROM ZV_FIN"
        " UNION ALL SELECT 'COM', C.CODFIL, C.SEQUEN, C.FILCTA, C.SEQCTA, C.TIPCTA, F.TESFIL, F.TESSEQ, F.TESTIP, C.DATCMP, C.VLRLIQ,"
        " C.VLRLIQ, 'R', 'NAO' FROM ZV_COM C JOIN TD_FIL F ON F.CODFIL = C.CODFIL WHERE C.SEQUEN LIKE '%914____'"
        " UNION ALL SELECT 'PAG', P.CODFIL, P.SEQUEN, F.TESFIL, F.TESSEQ, F.TESTIP, C.FILCTA, C.SEQCTA, C.TIPCTA, P.DATPGT, -P.VLRPGT,"
        " -P.VLRPGT, 'R', 'Pagamentos' FROM ZV_PAG P JOIN ZV_COM C ON C.CODFIL = P.CODFIL AND C.SEQUEN = P.SEQUEN"
        " JOIN TD_FIL F ON F.CODFIL = P.CODFIL WHERE P.SEQUEN LIKE '%914____' AND P.SEQDOP IS NULL"
        " UNION ALL SELECT 'DOP', D.CODFIL, D.SEQUEN, D.FILCTA, D.SEQCTA, D.TIPCTA, C.FILCTA, C.SEQCTA, C.TIPCTA, D.DATPGT, -D.VLRPGT,"
        " -P.VLRPGT, 'R', 'Documentos' FROM ZV_DOP D JOIN ZV_PAG P ON P.FILDOP = D.CODFIL AND P.SEQDOP = D.SEQUEN"
        " JOIN ZV_COM C ON C.CODFIL = P.CODFIL AND C.SEQUEN = P.SEQUEN WHERE D.SEQUEN LIKE '%914____'"
        " UNION ALL SELECT 'REC', R.CODFIL, R.SEQUEN, R.FILCTA, R.SEQCTA, R.TIPCTA, F.TESFIL, F.TESSEQ, F.TESTIP, R.DATPRO, R.VLRPGT,"
        " -R.VLRPGT, 'R', 'Recebimentos' FROM ZV_REC R JOIN TD_FIL F ON F.CODFIL = R.CODFIL WHERE R.SEQUEN LIKE '%914____'"
        " UNION ALL SELECT 'CHR', H.CODFIL, H.SEQUEN, H.FILDEP, '      9043', 'N', F.TESFIL, F.TESSEQ, F.TESTIP, H.PAGAME, H.VLRCHE,"
        " -H.VLRCHE, 'R', 'Cheques' FROM ZV_CHR H JOIN TD_FIL F ON F.CODFIL = H.CODFIL WHERE H.SEQUEN LIKE '%914____'"));
}

void BM_AtualizaFinanceiro(benchmark::State& state)
{
    Prepara();
    for (auto _ : state) {
        state.PauseTiming();
        Pendentes();
        state.ResumeTiming();
        Atualiza();
    }
}

void BM_InsertDireto(benchmark::State& state)
{
    Prepara();
    for (auto _ : state)
        InsertDireto();
}

// Both in the same iteration, timed apart: "razao" is the update's time over the insert's.
void BM_RazaoAtualizacaoSobreInsert(benchmark::State& state)
{
    Prepara();
    qint64 atualizacao = 0, direto = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Pendentes();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        Atualiza();
        atualizacao += t.nsecsElapsed();
        t.restart();
        InsertDireto();
        direto += t.nsecsElapsed();
    }
    state.counters["razao"] = direto > 0 ? double(atualizacao) / double(direto) : 0.0;
}
BENCHMARK(BM_InsertDireto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtualizaFinanceiro)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RazaoAtualizacaoSobreInsert)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

int main(int argc, char** argv) { return ExecutaBench(argc, argv); }
