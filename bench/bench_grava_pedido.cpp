// Saving a new purchase order of 990 items through the order window's OK (checks, supplier
// memory, the one-transaction write with renumbering, status marker and special orders)
// against bare prepared inserts of the same header and item rows in one transaction, in
// the same run; the ratio (counter "razao" of BM_RazaoJanelaSobreInsercoes, printed beside
// both times "janela_ms" and "insercoes_ms") is what to watch. Creating the order and typing
// its items are not timed. Needs the scratch cluster of ./test (./scripts/bench
// bench_grava_pedido).
#include "ZVBench.h"
#include "ZVDDB.h"
#include "ZVDPedCompra.h"
#include "ZVFPedCompra.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>
#include <benchmark/benchmark.h>

namespace {
constexpr int Itens = 990;
QString g_banco;
TdmPedCompra* g_dm = nullptr;
TfrmPedCompra* g_janela = nullptr;
int g_rodada = 0;

void Prepara()
{
    if (!g_banco.isEmpty())
        return;
    g_banco = ConectaBancoBench();
    FilialAtual = QStringLiteral("001");
    FilialUsuario = QStringLiteral("001");
    CodigoUsuario = QStringLiteral("  2");
    DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    DefineRespostaMensagens([](const TMensagemMostrada& m) { return m.tipo >= 3 ? int(idYes) : int(idOK); });
    TZConnection* b = ConexaoPadrao();
    // One product of 990 grade items, every one already sold by the supplier 001/8.
    b->ExecSQL("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESMAT, ESPMAT, REFBAS, SIGNAT, DECIMA) "
               "VALUES ('001', '  601', 'BENCH PEDIDO', 'ITENS', 'B601', 1, 'F')");
    b->ExecSQL("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, SIGNAT, GRAATI, ORDDIV, ORDSUB) "
               "SELECT '001', '  601', i / 25, i % 25, 'B601-' || i, 1, 'T', i / 25, i % 25 FROM generate_series(0, 989) AS i");
    b->ExecSQL("INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR) "
               "SELECT FILMAT, CODMAT, CODCOR, CODTAM, '001', '     8', 'F' FROM ZV_GRA WHERE CODMAT = '  601'");
    b->ExecSQL("UPDATE ZV_CFG SET ATUPED = 'F'");
    for (const char* t : {"ZV_PRO", "ZV_GRA", "ZV_PXF"})
        b->ExecSQL(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
    g_dm = new TdmPedCompra(nullptr, b);
    g_janela = new TfrmPedCompra(nullptr, g_dm);
    g_janela->show();
}

// A new order with the supplier, the currency and 990 typed items (not timed).
void CriaPedido()
{
    ++g_rodada;
    g_janela->btNovo->click();
    TZQuery* ped = g_dm->Pedido;
    ped->FieldByName("FILFOR").SetAsString("001");
    ped->FieldByName("CODFOR").SetAsString("     8");
    ped->FieldByName("CODMOE").SetAsInteger(1);
    g_janela->ProtegeCamposItem(false);
    TZQuery* item = g_dm->Item;
    for (int i = 0; i < Itens; ++i) {
        item->Append();
        const QVariantList v{"001", "  601", i / 25, i % 25, QStringLiteral("B601-%1").arg(i), "BENCH PEDIDO", 2, 1, 2, 7.5,
                             0, 18, "001", "A", 0, "F"};
        const QStringList c{"FILMAT", "CODMAT", "CODCOR", "CODTAM", "CODBUS", "DESMAT", "QTDPED", "VALCON", "QTDITE", "VLRITE",
                            "IPIITE", "ICMITE", "FILENT", "FLGEST", "CODMUL", "DECIMA"};
        for (int k = 0; k < c.size(); ++k)
            item->FieldByName(c[k]).SetValue(v[k]);
        item->Post();
    }
    g_janela->RenumeraLinhas(0);
    g_janela->ProtegeCamposItem(true);
    g_janela->CalculaTotaisPedido();
}

void GravaPelaJanela()
{
    if (!g_janela->OkBtnClick())
        throw std::runtime_error("o pedido não foi gravado");
}

// The same header and item rows as bare prepared inserts, in one transaction.
void InsereDireto(QSqlDatabase& db)
{
    const QString numped = QStringLiteral("B%1").arg(g_rodada, 7, 10, QLatin1Char('0'));
    db.transaction();
    QSqlQuery ped(db), ipe(db);
    ped.prepare("INSERT INTO ZV_PED (CODFIL, NUMPED, FLGEST, TIPFOR, FILFOR, CODFOR, CODMOE, QTDTOT, VLRTOT, VLRLIQ, DATPED) "
                "VALUES ('001', ?, 'A', 'F', '001', '     8', 1, ?, ?, ?, CURRENT_TIMESTAMP)");
    ped.addBindValue(numped);
    ped.addBindValue(2 * Itens);
    ped.addBindValue(7.5 * Itens);
    ped.addBindValue(7.5 * Itens);
    ped.exec();
    ipe.prepare("INSERT INTO ZV_IPE (CODFIL, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, CODBUS, FLGEST, QTDPED, "
                "VALCON, QTDITE, VLRITE, IPIITE, ICMITE, FILENT, CODMOE, CODMUL) "
                "VALUES ('001', ?, ?, ?, '001', '  601', ?, ?, ?, 'A', 2, 1, 2, 7.5, 0, 18, '001', 1, 0)");
    for (int i = 0; i < Itens; ++i) {
        ipe.addBindValue(numped);
        ipe.addBindValue(i + 1);
        ipe.addBindValue(i + 1);
        ipe.addBindValue(i / 25);
        ipe.addBindValue(i % 25);
        ipe.addBindValue(QStringLiteral("B601-%1").arg(i));
        ipe.exec();
    }
    db.commit();
}

void BM_GravaPedidoPelaJanela(benchmark::State& state)
{
    Prepara();
    for (auto _ : state) {
        state.PauseTiming();
        CriaPedido();
        state.ResumeTiming();
        GravaPelaJanela();
    }
}

void BM_InsercoesDiretasDasMesmasLinhas(benchmark::State& state)
{
    Prepara();
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    for (auto _ : state) {
        ++g_rodada;
        InsereDireto(db);
    }
}

// Both writes in the same iteration, timed apart: "razao" is the window's time over the
// bare inserts' time.
void BM_RazaoJanelaSobreInsercoes(benchmark::State& state)
{
    Prepara();
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    qint64 janela = 0, diretas = 0;
    for (auto _ : state) {
        CriaPedido();
        QElapsedTimer t;
        t.start();
        GravaPelaJanela();
        janela += t.nsecsElapsed();
        ++g_rodada;
        t.restart();
        InsereDireto(db);
        diretas += t.nsecsElapsed();
    }
    // Both times (milliseconds per save) beside their ratio.
    state.counters["janela_ms"] = benchmark::Counter(double(janela) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["insercoes_ms"] = benchmark::Counter(double(diretas) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["razao"] = diretas > 0 ? double(janela) / double(diretas) : 0.0;
}
BENCHMARK(BM_InsercoesDiretasDasMesmasLinhas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GravaPedidoPelaJanela)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RazaoJanelaSobreInsercoes)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        DefineRespostaMensagens(nullptr);
        delete g_janela;
        delete g_dm;
    });
}
