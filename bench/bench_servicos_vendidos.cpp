// The query of additional services sold over 3,000 services (a third of each origin) with
// two change-log lines each: the search of a month (the union of the three origins with
// situation, type, customer and plain notes), and walking 300 result rows with the log
// filtered in memory to each row, against a plain forward-only read of the same services.
// Also the delivery windows of an address saved from a full week of marks (7 x 96).
// Needs the scratch cluster of ./test (./scripts/bench bench_servicos_vendidos).
#include "ZVBench.h"
#include "ZVDDISENT.h"
#include "ZVDLCSAV.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegrasCliente.h"
#include "ZVUSessao.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {
TdmConsultaServicosAdicionais* g_dm = nullptr;
TdmDISENT* g_entrega = nullptr;

void Prepara()
{
    if (g_dm)
        return;
    ConectaBancoBench();
    FilialAtual = QStringLiteral("001");
    DefineRespostaMensagens([](const TMensagemMostrada&) { return int(idYes); });
    TZConnection* con = ConexaoPadrao();
    con->ExecSQL("INSERT INTO ZV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FLGEST) "
                 "SELECT '001', 'O', lpad(i::text, 8, '0'), '001', '     7', 'A' FROM generate_series(5000, 5999) AS i");
    con->ExecSQL("INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, NUMNOT, CODSER, NUMECF) "
                 "SELECT '001', lpad(i::text, 10, ' '), '001', '    11', lpad(i::text, 6, ' '), '1', '001' "
                 "FROM generate_series(50000, 50999) AS i");
    con->ExecSQL("INSERT INTO ZV_RTT (CODFIL, SEQUEN, CODAVU) SELECT '001', lpad(i::text, 10, ' '), 'AV' || i "
                 "FROM generate_series(5000, 5999) AS i");
    const QString comum = QStringLiteral("TIMESTAMP '2026-10-01 08:00:00' + (i % 28) * INTERVAL '1 day', 1, 49.90, 'A', "
                                         "'{\\rtf1 Nota\\par do servico}', '001', '  1'");
    con->ExecSQL("INSERT INTO ZV_SAV (CODFIL, DATINC, CODSAD, VALSAD, FLGEST, OBSERV, FILUSU, CODUSU, FILPED, TIPPED, NUMPED, NUMITE) "
                 "SELECT '001', " + comum + ", '001', 'O', lpad(i::text, 8, '0'), 1 FROM generate_series(5000, 5999) AS i");
    con->ExecSQL("INSERT INTO ZV_SAV (CODFIL, DATINC, CODSAD, VALSAD, FLGEST, OBSERV, FILUSU, CODUSU, FILVEN, SEQVEN, NUMIVE) "
                 "SELECT '001', " + comum + ", '001', lpad(i::text, 10, ' '), 1 FROM generate_series(50000, 50999) AS i");
    con->ExecSQL("INSERT INTO ZV_SAV (CODFIL, DATINC, CODSAD, VALSAD, FLGEST, OBSERV, FILUSU, CODUSU, FILRTT, SEQRTT, CODAVU) "
                 "SELECT '001', " + comum + ", '001', lpad(i::text, 10, ' '), 'AV' || i FROM generate_series(5000, 5999) AS i");
    con->ExecSQL("UPDATE ZV_SAV SET VALSAD = 59.90 WHERE DATINC >= TIMESTAMP '2026-10-01 00:00:00'");
    g_dm = new TdmConsultaServicosAdicionais(nullptr, con);
    g_entrega = new TdmDISENT(nullptr, con);
}

TFiltroServicosVendidos Outubro()
{
    TFiltroServicosVendidos f;
    f.inclusao = true;
    f.inclusaoDe = QDate(2026, 10, 1);
    f.inclusaoAte = QDate(2026, 10, 31);
    return f;
}

void PesquisaUmaVez()
{
    g_dm->MontaPesquisa(Outubro());
    benchmark::DoNotOptimize(g_dm->qrDin_ConsultaSAV->RecordCount());
    g_dm->qrDin_ConsultaSAV->Close();
}

void LeUmaVez()
{
    QSqlQuery q(QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt()));
    q.setForwardOnly(true);
    q.exec("SELECT * FROM ZV_SAV WHERE DATINC BETWEEN TIMESTAMP '2026-10-01 00:00:00' AND TIMESTAMP '2026-10-31 23:59:59'");
    qint64 n = 0;
    while (q.next())
        n += q.value(1).toString().size();
    benchmark::DoNotOptimize(n);
}

void BM_PesquisaDoMes(benchmark::State& state)
{
    Prepara();
    for (auto _ : state)
        PesquisaUmaVez();
}

void BM_LeituraSimples(benchmark::State& state)
{
    Prepara();
    for (auto _ : state)
        LeUmaVez();
}

// 300 rows walked, the log filtered to each.
void BM_PercorreComLog(benchmark::State& state)
{
    Prepara();
    g_dm->MontaPesquisa(Outubro());
    g_dm->AbreLog();
    TZQuery* q = g_dm->qrDin_ConsultaSAV;
    for (auto _ : state) {
        int linhas = 0, log = 0;
        for (q->First(); !q->Eof() && linhas < 300; q->Next(), ++linhas) {
            g_dm->FiltraLog(q->FieldByName(QStringLiteral("CODFIL")).AsString(), q->FieldByName(QStringLiteral("SEQUEN")).AsString());
            log += g_dm->qr_LogSAV->RecordCount();
        }
        benchmark::DoNotOptimize(log);
    }
    g_dm->qr_LogSAV->Close();
    q->Close();
}

// Both sides in each iteration; razao = the window's search / plain read.
void BM_Razao(benchmark::State& state)
{
    Prepara();
    double pesquisa = 0, simples = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        PesquisaUmaVez();
        pesquisa += t.nsecsElapsed() / 1e6;
        t.restart();
        LeUmaVez();
        simples += t.nsecsElapsed() / 1e6;
    }
    const double n = double(state.iterations());
    state.counters["pesquisa_ms"] = pesquisa / n;
    state.counters["leitura_ms"] = simples / n;
    state.counters["razao"] = simples > 0 ? pesquisa / simples : 0;
}

// A week of alternating hours marked (84 windows) replacing the address's windows.
void BM_GravaSemanaDeEntrega(benchmark::State& state)
{
    Prepara();
    TMarcasSemana marcas{};
    for (int d = 0; d < 7; ++d)
        for (int s = 0; s < 96; ++s)
            marcas[d][s] = (s / 4) % 2 == 0;
    const QList<TJanelaEntrega> janelas = JanelasDasMarcas(marcas);
    for (auto _ : state) {
        g_entrega->AbreJanelas(QStringLiteral("001"), QStringLiteral("     7"), QStringLiteral("001"), 1);
        g_entrega->Grava(QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("     7"), QStringLiteral("001"), 1, janelas);
    }
    g_entrega->qr_hre->Close();
}

BENCHMARK(BM_LeituraSimples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PesquisaDoMes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PercorreComLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Razao)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GravaSemanaDeEntrega)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        delete g_dm;
        delete g_entrega;
    });
}
