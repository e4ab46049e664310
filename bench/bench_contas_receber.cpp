// "Recebimento de Contas" over 50,000 open instalments of one customer (10,000 sales of five
// instalments, half of them overdue under a plan with daily interest, a cash operation on every
// tenth, a bank title on every fifth):
//  - the search: the window's "&Pesquisar" by partner, the statement built, CalcRecAtu and
//    OperacaoCaixa run per row, the result opened and its grid drawn (offscreen), against the
//    same statement (parameters written in) run bare through Qt SQL on the same connection,
//    reading every row; the ratio is the counter "razao" of BM_RazaoPesquisa;
//  - the posting of 1,000 marked rows against 1,000 bare updates (see "posting" below); the
//    ratio is the counter "razao" of BM_RazaoBaixaSobreComandos.
// Needs the scratch cluster of ./test (./scripts/bench bench_contas_receber); ./test's smoke
// run uses 10 sales.
#include "ZVBench.h"
#include "ZVCGrade.h"
#include "ZVDBXCTR.h"
#include "ZVFAchaBase.h"
#include "ZVFBXCTR.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>

namespace {

bool g_preparado = false;
qint64 g_esperadas = 0; // open instalments of the customer
TdmContasAReceber* g_dm = nullptr;
TfrmContasAReceber* g_janela = nullptr;

void CriaParcelas(TZConnection* b, int vendas)
{
    b->ExecSQL("INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM) VALUES ('001', '  9890', 'CLIENTE BENCH', 'CREDIARIO')");
    b->ExecSQL("INSERT INTO ZV_PLA (FILPGT, CODPGT, DESPGT, APEPGT, APLICA, PROPOR, RENEGO, SIGNAT, ACRDIA) "
               "VALUES ('001', '989', 'BENCH', 'BENCH', 5, 'F', 'F', 0, 0.3333)");
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, NUMECF, CODSER, NUMNOT, CNT_RO, "
                              "FLGEST, TITAVU, VLRLIQ, FILPGT, CODPGT) "
                              "SELECT '001', lpad((700000 + v)::text, 10, ' '), '001', '  9890', CURRENT_DATE - 90, '001', "
                              "'1', lpad((700000 + v)::text, 6, ' '), 1, 'A', 'F', 500, '001', '989' "
                              "FROM generate_series(1, %1) AS v")
                   .arg(vendas));
    b->ExecSQL("INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, VLRTAX, VLRPGT, FLGEST, CODMOE, PORTAD, SIGNAT) "
               "SELECT VEN.CODFIL, VEN.SEQUEN, lpad(p::text, 2, ' '), ' 0', CURRENT_DATE + (p - 3) * 30, 100, 0, 0, 'A', 0, 1, 2 "
               "FROM ZV_VEN VEN CROSS JOIN generate_series(1, 5) AS p WHERE VEN.CODCLI = '  9890'");
    b->ExecSQL("INSERT INTO ZV_LID (CODFIL, NUMECF, TRN_ID, DATHOR) VALUES ('001', '001', 989, CURRENT_DATE)");
    b->ExecSQL("INSERT INTO ZV_OPE (CODFIL, NUMECF, TRN_ID, NUMOPE, VLROPE, FILREC, SEQREC, NUMPAR, SUBPAR, DATOPE) "
               "SELECT '001', '001', 989, row_number() OVER (), 10, CODFIL, SEQUEN, NUMPAR, SUBPAR, CURRENT_DATE FROM ZV_REC "
               "WHERE TO_NUMBER(TRIM(SEQUEN)) % 10 = 0 AND NUMPAR = ' 1'");
    b->ExecSQL("INSERT INTO ZV_TIT (CODFIL, SEQUEN, FILREC, SEQREC, PARREC, SUBREC, NOSNUM, FLGEST) "
               "SELECT CODFIL, SEQUEN, CODFIL, SEQUEN, NUMPAR, SUBPAR, lpad(TRIM(SEQUEN), 10, '0'), 'A' FROM ZV_REC "
               "WHERE TO_NUMBER(TRIM(SEQUEN)) % 5 = 0 AND NUMPAR = ' 2'");
    for (const char* t : {"ZV_VEN", "ZV_REC", "ZV_OPE", "ZV_TIT", "ZV_CLI"})
        b->ExecSQL(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
    g_esperadas = b->ExecSQLScalar("SELECT COUNT(*) FROM ZV_REC WHERE FLGEST = 'A' AND SEQUEN IN "
                                   "(SELECT SEQUEN FROM ZV_VEN WHERE CODCLI = '  9890')")
                      .toLongLong();
}

void Prepara()
{
    if (g_preparado)
        return;
    g_preparado = true;
    ConectaBancoBench();
    TZConnection* b = ConexaoPadrao();
    CriaParcelas(b, BenchFumaca() ? 10 : 10000);
    FilialAtual = FilialUsuario = QStringLiteral("001");
    CodigoUsuario = QStringLiteral("  1");
    // Any question is answered No, a search dialog cancelled: the run never waits.
    DefineRespostaMensagens([](const TMensagemMostrada& m) { return m.tipo >= 3 ? int(idNo) : int(idOK); });
    DefineRoteiroPesquisas([](TfrmAchaBase&) {});
    g_dm = new TdmContasAReceber(nullptr, b);
    g_janela = new TfrmContasAReceber(nullptr, g_dm);
    g_janela->setAttribute(Qt::WA_DeleteOnClose, false);
    g_janela->resize(1200, 700);
    g_janela->show();
    QApplication::processEvents();
    g_janela->ckParceiro->click();
    g_janela->edParFil->setCurrentIndex(g_janela->edParFil->findData(QStringLiteral("001")));
    g_janela->ComboDlgPar->setText(QStringLiteral("9890"));
    g_janela->BuscaParceiro(false);
}

// The window's search, from "&Pesquisar" to the grid drawn; back to the criteria afterwards.
qint64 Pesquisa()
{
    if (g_dm->qrDin_Contas->Active())
        g_janela->ReiniciaTela();
    QElapsedTimer t;
    t.start();
    g_janela->btPesquisar->click();
    QApplication::processEvents();
    const qint64 ns = t.nsecsElapsed();
    return g_dm->qrDin_Contas->Active() && g_dm->qrDin_Contas->RecordCount() == g_esperadas ? ns : -1;
}

// The same statement as the last search ran it, bare.
qint64 Simples()
{
    const QString sql = g_dm->qrDin_Contas->TextoExecutado();
    QSqlDatabase db = QSqlDatabase::database(g_dm->Conexao()->NomeConexaoQt());
    QElapsedTimer t;
    t.start();
    qint64 linhas = 0;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(sql);
    while (q.next())
        ++linhas;
    const qint64 ns = t.nsecsElapsed();
    benchmark::DoNotOptimize(linhas);
    return linhas == g_esperadas ? ns : -1;
}

void BM_PesquisaContas(benchmark::State& state)
{
    Prepara();
    for (auto _ : state)
        if (Pesquisa() < 0)
            state.SkipWithError("a pesquisa não trouxe as parcelas em aberto");
    state.counters["linhas"] = double(g_esperadas);
}

void BM_ComandoSimples(benchmark::State& state)
{
    Prepara();
    if (Pesquisa() < 0) {
        state.SkipWithError("a pesquisa não trouxe as parcelas em aberto");
        return;
    }
    for (auto _ : state)
        if (Simples() < 0)
            state.SkipWithError("o comando não trouxe as parcelas em aberto");
}

// Both in the same iteration, timed apart: "razao" is the search's time over the bare
// statement's time.
void BM_RazaoPesquisa(benchmark::State& state)
{
    Prepara();
    qint64 pesquisa = 0, simples = 0;
    for (auto _ : state) {
        const qint64 p = Pesquisa();
        const qint64 s = p < 0 ? -1 : Simples();
        if (p < 0 || s < 0) {
            state.SkipWithError("a pesquisa ou o comando não trouxe as parcelas em aberto");
            break;
        }
        pesquisa += p;
        simples += s;
    }
    state.counters["razao"] = simples > 0 ? double(pesquisa) / double(simples) : 0.0;
}

BENCHMARK(BM_PesquisaContas)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_ComandoSimples)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_RazaoPesquisa)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
} // namespace

// ------------------------------------------------------------------ posting
// Posting 1,000 marked rows (250 sales of four instalments, each received in full) through
// TdmContasAReceber::GravaRecebimentos (received rows, the sales flagged '?' and answered by
// the database, one transaction) against 1,000 bare prepared updates of the same rows in one
// transaction, rolled back; the search and the marks are not timed. "razao" of
// BM_RazaoBaixaSobreComandos is what to watch.
namespace {
constexpr int VendasBaixa = 250;
constexpr int ParcelasBaixa = 4;
std::unique_ptr<TdmContasAReceber> g_dmBaixa;

// The sales of series "BX" made open again, found and every row marked (not timed).
void MarcaBaixa()
{
    ConectaBancoBench();
    FilialAtual = FilialUsuario = QStringLiteral("001");
    CodigoUsuario = QStringLiteral("  1");
    TZConnection* b = ConexaoPadrao();
    b->ExecSQL(QStringLiteral("DELETE FROM ZV_REC WHERE CODFIL = '001' AND SEQUEN LIKE '    77%'"));
    b->ExecSQL(QStringLiteral("DELETE FROM ZV_VEN WHERE CODFIL = '001' AND SEQUEN LIKE '    77%'"));
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, NUMECF, CODSER, NUMNOT, CNT_RO, FLGEST,"
                              " VLRLIQ, TITAVU) SELECT '001', LPAD(CAST(770000 + i AS VARCHAR(10)), 10, ' '), '001', '     7',"
                              " LOCALTIMESTAMP(0), '001', 'BX', LPAD(CAST(i AS VARCHAR(6)), 6, ' '), 0, 'A', 400, 'F'"
                              " FROM generate_series(1, %1) AS i")
                   .arg(VendasBaixa));
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, VLRTAX, VLRPGT, FLGEST, CODMOE,"
                              " SIGNAT) SELECT '001', LPAD(CAST(770000 + i AS VARCHAR(10)), 10, ' '),"
                              " LPAD(CAST(p AS VARCHAR(2)), 2, ' '), ' 0', CURRENT_DATE + 30 * p, 100, 0, 0, 'A', 0, 2"
                              " FROM generate_series(1, %1) AS i, generate_series(1, %2) AS p")
                   .arg(VendasBaixa)
                   .arg(ParcelasBaixa));
    if (!g_dmBaixa)
        g_dmBaixa = std::make_unique<TdmContasAReceber>(nullptr, b);
    TCriteriosRecebimento c;
    c.codser = QStringLiteral("BX");
    c.dataPagamento = QDate::currentDate();
    c.filialAtual = FilialAtual;
    c.ordenacao = 3;
    if (g_dmBaixa->Pesquisa(c) != VendasBaixa * ParcelasBaixa)
        throw std::runtime_error("a pesquisa não trouxe as parcelas");
    TZQuery* q = g_dmBaixa->qrDin_Contas;
    for (q->First(); !q->Eof(); q->Next())
        g_dmBaixa->DefineMarca(true);
}

void GravaBaixa() { g_dmBaixa->GravaRecebimentos(FilialUsuario, CodigoUsuario); }

// The same rows set received, bare, in one transaction, rolled back.
void AtualizacoesDiretas(QSqlDatabase& db)
{
    db.transaction();
    QSqlQuery u(db);
    u.prepare("UPDATE ZV_REC SET FLGEST = 'P', PAGAME = CURRENT_DATE, ATU_EM = LOCALTIMESTAMP(0), VLRPGT = 100, FILUSU = '001',"
              " CODUSU = '  1', SIGNAT = 3, FILREC = '001', VLRDES = 0, NUMECF = '000', DATFIS = CURRENT_DATE, VLRTAX = 0"
              " WHERE CODFIL = '001' AND SEQUEN = ? AND NUMPAR = ? AND SUBPAR = ' 0'");
    for (int i = 1; i <= VendasBaixa; ++i)
        for (int p = 1; p <= ParcelasBaixa; ++p) {
            u.addBindValue(QStringLiteral("%1").arg(770000 + i, 10));
            u.addBindValue(QStringLiteral("%1").arg(p, 2));
            if (!u.exec() || u.numRowsAffected() != 1)
                throw std::runtime_error("atualização direta falhou");
        }
    db.rollback();
}

void BM_GravaBaixa(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        MarcaBaixa();
        state.ResumeTiming();
        GravaBaixa();
    }
}

// Both in the same iteration, timed apart: "razao" is the posting's time over the bare
// updates' time.
void BM_RazaoBaixaSobreComandos(benchmark::State& state)
{
    qint64 baixa = 0, diretos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MarcaBaixa();
        QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        GravaBaixa();
        baixa += t.nsecsElapsed();
        t.restart();
        AtualizacoesDiretas(db);
        diretos += t.nsecsElapsed();
    }
    state.counters["baixa_ms"] = benchmark::Counter(double(baixa) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["diretos_ms"] = benchmark::Counter(double(diretos) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["razao"] = diretos > 0 ? double(baixa) / double(diretos) : 0.0;
}
BENCHMARK(BM_GravaBaixa)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_RazaoBaixaSobreComandos)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        delete g_janela;
        g_janela = nullptr;
        delete g_dm;
        g_dm = nullptr;
        g_dmBaixa.reset();
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
    });
}
