// Saving a new purchase of 990 product items (the most a note may carry), each with a
// discount line, with the cost update on (replacement cost, grade items, supplier
// discounts), through the register's save, against bare inserts of the same item rows in one
// transaction in the same run; the ratio (counter "razao" of BM_RazaoGravacaoSobreInsercao,
// printed beside both times, "gravacao_ms" and "insercao_ms") is what to watch. Typing the purchase is not timed (the rows are put in the register's
// datasets as the grid leaves them). Needs the scratch cluster of ./test
// (./scripts/bench bench_grava_compra).
#include "ZVBench.h"
#include "ZVDCDCOM.h"
#include "ZVFAchaBase.h"
#include "ZVFCDCOM.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>
#include <benchmark/benchmark.h>

namespace {
constexpr int Itens = 990;
TdmRegCompras* g_dm = nullptr;
TfrmRegCompras* g_janela = nullptr;
int g_nota = 9900;

void Prepara()
{
    if (g_dm)
        return;
    ConectaBancoBench();
    FilialAtual = FilialUsuario = QStringLiteral("001");
    CodigoUsuario = QStringLiteral("1");
    TipoBancoSessao = 1;
    DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    DefineRespostaMensagens([](const TMensagemMostrada& m) { return m.tipo >= 3 ? int(idNo) : int(idOK); });
    DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
    DefineValidacaoCompra([](TfrmRegCompras&) { return true; });
    TZConnection* b = ConexaoPadrao();
    b->ExecSQL("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESMAT, ESPMAT, REFBAS, SIGNAT, DECIMA, CODNCM) "
               "VALUES ('001', '  702', 'BENCH GRAVA', 'ITENS', 'B702', 1, 'F', '61051000')");
    b->ExecSQL("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, SIGNAT, GRAATI, ORDDIV, ORDSUB) "
               "SELECT '001', '  702', i / 30, i % 30, 'B702-' || i, 1, 'T', i / 30, i % 30 FROM generate_series(0, 989) AS i");
    b->ExecSQL("INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR) "
               "SELECT '001', '  702', i / 30, i % 30, '001', '   401' FROM generate_series(0, 989) AS i");
    b->ExecSQL("UPDATE ZV_CLI SET ATUCUS = 'T' WHERE FILCLI = '001' AND CODCLI = '   401'");
    // Earlier purchases of the supplier (20 of 500 items, with their cost entries) and the
    // supplier discounts of other grade items, written straight in, and the statistics taken:
    // the plans the database keeps for the statements of the save and of its triggers are then
    // made for tables that hold rows, as at any site, not for the near-empty demo tables.
    for (const char* t : {"ZV_COM", "ZV_ICO", "ZV_DXG"})
        b->ExecSQL(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(QLatin1String(t)));
    b->ExecSQL("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, DATOPE, DATCMP, FLGEST, VLRTOT, VLRLIQ, ATUCUS) "
               "SELECT '001', LPAD((800000 + P)::text, 10), '001', '   401', '1', LPAD((800000 + P)::text, 9),"
               " AGORA() - P * INTERVAL '1 day', AGORA() - P * INTERVAL '1 day', 'A', 500, 500, 'T' FROM generate_series(1, 20) P");
    b->ExecSQL("INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, QTDCOM, VLRMOV, VLRITE,"
               " VALCON, CODCFO, SITMOV, LANEST, COM_DATOPE) "
               "SELECT '001', LPAD((800000 + P)::text, 10), I + 1, '001', '  702', I / 30, I % 30, '0', 1, 1, 1, 1, 1, 2, 'N', 'S',"
               " AGORA() - P * INTERVAL '1 day' FROM generate_series(1, 20) P, generate_series(0, 499) I");
    b->ExecSQL("INSERT INTO TR_CUSMED (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, TIPMOV, QTDMOV, VLRMOV, GER_CUSTO, FIS_CUSTO,"
               " FILICO, SEQICO, NUMICO) "
               "SELECT CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, COM_DATOPE, 'E', QTDMOV, VLRMOV, VLRMOV, VLRMOV, CODFIL, SEQUEN, NUMITE"
               " FROM ZV_ICO WHERE SEQUEN LIKE '    8%'");
    b->ExecSQL("INSERT INTO ZV_DXG (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMDES, DESCON, TIPDES) "
               "SELECT '001', LPAD((900000 + N)::text, 10), '001', '  702', N % 33, N % 30, '001', LPAD((500 + N / 990)::text, 6),"
               " 1, -2, 1 FROM generate_series(1, 10000) N");
    for (const char* t : {"ZV_COM", "ZV_ICO", "ZV_DXG"})
        b->ExecSQL(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(QLatin1String(t)));
    for (const char* t : {"ZV_COM", "ZV_ICO", "TR_CUSMED", "ZV_DXG", "ZV_PXF", "ZV_GRA", "ZV_SAL", "TR_MOV", "ZV_DESXICO"})
        b->ExecSQL(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
    b->ExecSQL("UPDATE ZV_CFG SET MOSTRA_REPASSE = 'T'");
    g_dm = new TdmRegCompras(nullptr, b, b);
    g_janela = new TfrmRegCompras(nullptr, g_dm);
    g_janela->show();
}

// A new purchase of the supplier 001/401 with its 990 items and their discount lines.
void Digita()
{
    ++g_nota;
    g_janela->DBCODFOR->setText(QStringLiteral("401"));
    g_janela->edNroSerie->setText(QStringLiteral("1"));
    g_janela->edSubserie->clear();
    g_janela->edNroNota->setText(QString::number(g_nota));
    g_janela->edNroNotaExit();
    if (!g_janela->CompraAberta)
        throw std::runtime_error("a compra não foi aberta");
    TZQuery* c = g_dm->qrDin_Compra;
    TdmRegCompras::DefineForcado(*c, QStringLiteral("VLRLIQ"), 9900);
    TdmRegCompras::DefineForcado(*c, QStringLiteral("VLRTOT"), 9900);
    TdmRegCompras::DefineForcado(*c, QStringLiteral("ATUCUS"), QStringLiteral("T"));
    TZQuery* i = g_dm->qr_Produto;
    TZQuery* d = g_dm->quDescon;
    if (!d->Active())
        d->Open();
    for (int k = 0; k < Itens; ++k) {
        i->Append();
        const QList<QPair<const char*, QVariant>> v{
            {"NUMITE", k + 1}, {"FILMAT", "001"}, {"CODMAT", "  702"}, {"CODCOR", k / 30}, {"CODTAM", k % 30},
            {"REFPRO", QStringLiteral("B702-%1").arg(k)}, {"TIPPRO", "0"}, {"QTDMOV", 1}, {"QTDCOM", 1}, {"VLRMOV", 10},
            {"VLRITE", 10}, {"VALCON", 1}, {"CODCFO", 2}, {"CODCST", "00"}, {"CODCSTDIF", "00"}, {"PERDES_BRU", -5}};
        for (const auto& [campo, valor] : v)
            TdmRegCompras::DefineForcado(*i, QString::fromLatin1(campo), valor);
        i->Post();
        d->Append();
        for (const auto& [campo, valor] : QList<QPair<const char*, QVariant>>{
                 {"NUMICO", k + 1}, {"NUMDES", 1}, {"DESCON", -5}, {"TIPDES", 1}})
            TdmRegCompras::DefineForcado(*d, QString::fromLatin1(campo), valor);
        d->Post();
    }
}

void Grava()
{
    g_janela->btOk->click();
    if (g_janela->CompraAberta)
        throw std::runtime_error("a compra não foi gravada");
}

// The same item rows inserted bare, in one transaction, rolled back. With `cabecalho`, under a
// bare header row of their own first, so that the database posts their stock and cost entries
// as it does for the saved purchase's items.
void InsercaoDireta(QSqlDatabase& db, bool cabecalho = false)
{
    db.transaction();
    QSqlQuery q(db);
    if (cabecalho
        && !q.exec("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, DATOPE, DATCMP, FLGEST, VLRTOT, VLRLIQ,"
                   " ATUCUS) VALUES ('001', '    999999', '001', '   401', '1', '    99999', AGORA(), AGORA(), 'A', 9900, 9900,"
                   " 'T')"))
        throw std::runtime_error("inserção do cabeçalho falhou");
    q.prepare("INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, QTDCOM, VLRMOV,"
              " VLRITE, VALCON, CODCFO, CODCST, CODCSTDIF, SITMOV, LANEST) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int k = 0; k < Itens; ++k) {
        for (const QVariant& v : QVariantList{"001", "    999999", k + 1, "001", "  702", k / 30, k % 30, "0", 1, 1, 10, 10, 1, 2,
                                              "00", "00", "N", "S"})
            q.addBindValue(v);
        if (!q.exec())
            throw std::runtime_error("inserção falhou");
    }
    db.rollback();
}

void BM_GravaCompraPelaJanela(benchmark::State& state)
{
    Prepara();
    for (auto _ : state) {
        state.PauseTiming();
        Digita();
        state.ResumeTiming();
        Grava();
    }
}

void BM_InsercaoDiretaDosItens(benchmark::State& state)
{
    Prepara();
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    for (auto _ : state)
        InsercaoDireta(db);
}

// Both in the same iteration, timed apart: "razao" is the save's time over the inserts'. The
// inserts under a header of their own are timed too ("com_cabecalho_ms"): the database's own
// work on the rows (stock, cost ledger) then weighs on both sides.
void BM_RazaoGravacaoSobreInsercao(benchmark::State& state)
{
    Prepara();
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    qint64 gravacao = 0, direta = 0, comCabecalho = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Digita();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        Grava();
        gravacao += t.nsecsElapsed();
        t.restart();
        InsercaoDireta(db);
        direta += t.nsecsElapsed();
        t.restart();
        InsercaoDireta(db, true);
        comCabecalho += t.nsecsElapsed();
    }
    // Both times (milliseconds per save) beside their ratio, so one run shows all three.
    state.counters["gravacao_ms"] = benchmark::Counter(double(gravacao) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["insercao_ms"] = benchmark::Counter(double(direta) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["com_cabecalho_ms"] = benchmark::Counter(double(comCabecalho) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["razao"] = direta > 0 ? double(gravacao) / double(direta) : 0.0;
}
BENCHMARK(BM_InsercaoDiretaDosItens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GravaCompraPelaJanela)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_RazaoGravacaoSobreInsercao)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        DefineValidacaoCompra(nullptr);
        delete g_janela;
        delete g_dm;
    });
}
