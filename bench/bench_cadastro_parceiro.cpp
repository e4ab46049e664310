// Loading a partner with 20 addresses, 30 contacts and 20 vehicles in the partner register
// (the code typed and left, every dataset of the load opened, then undone) against plain
// forward-only reads of the same rows in the same run; the ratio of the two is what to
// watch. Needs the scratch cluster of ./test (./scripts/bench bench_cadastro_parceiro).
#include "ZVBench.h"
#include "ZVDCDPAR.h"
#include "ZVDDB.h"
#include "ZVFCDPAR.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {
QString g_banco;
TfrmParceiro* g_janela = nullptr;

void Prepara()
{
    if (!g_banco.isEmpty())
        return;
    g_banco = ConectaBancoBench();
    FilialAtual = QStringLiteral("001");
    DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    DefineRespostaMensagens([](const TMensagemMostrada&) { return int(idYes); });
    TZConnection* con = ConexaoPadrao();
    con->ExecSQL("INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NUMDOC, FLGTIP, CODSEX, ESTCIV, SIGNAT, EDICRE) "
                 "VALUES ('001', '   500', 'CLIENTE', 'GRANDE', '12345678909', 0, 1, 2, 2, 'T')");
    con->ExecSQL("INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, TIPEND, ENDERE, NUMERO, NOMCID, SIGEST) "
                 "SELECT '001', '   500', '001', i, 1, 'RUA ' || i, i::text, 'SAO PAULO', 'SP' "
                 "FROM generate_series(1, 20) AS i");
    con->ExecSQL("INSERT INTO ZV_CON (FILCLI, CODCLI, SEQCON, CONTAT, CODREL) "
                 "SELECT '001', '   500', i, 'CONTATO ' || i, 1 FROM generate_series(1, 30) AS i");
    con->ExecSQL("INSERT INTO ZV_VEI (FILCLI, CODCLI, PLACAS) "
                 "SELECT '001', '   500', 'BEN' || lpad(i::text, 4, '0') FROM generate_series(1, 20) AS i");
    g_janela = new TfrmParceiro(nullptr, CriaDmParceiro());
    g_janela->show();
}

void CarregaUmaVez()
{
    g_janela->EditCodigo->setText(QStringLiteral("500"));
    g_janela->EditCodigoExit();
    benchmark::DoNotOptimize(dmParceiro->Enderecos->RecordCount());
    g_janela->btnDesfazClick();
}

void LeUmaVez()
{
    static const QStringList textos{
        QStringLiteral("SELECT * FROM ZV_CLI WHERE FILCLI = '001' AND CODCLI = '   500'"),
        QStringLiteral("SELECT * FROM ZV_END WHERE FILCLI = '001' AND CODCLI = '   500'"),
        QStringLiteral("SELECT * FROM ZV_CON WHERE FILCLI = '001' AND CODCLI = '   500'"),
        QStringLiteral("SELECT * FROM ZV_VEI WHERE FILCLI = '001' AND CODCLI = '   500'")};
    qint64 n = 0;
    for (const QString& t : textos) {
        QSqlQuery q(QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt()));
        q.setForwardOnly(true);
        q.exec(t);
        while (q.next())
            n += q.value(1).toString().size();
    }
    benchmark::DoNotOptimize(n);
}

void BM_CarregaNoCadastro(benchmark::State& state)
{
    Prepara();
    for (auto _ : state)
        CarregaUmaVez();
}

void BM_LeiturasSimples(benchmark::State& state)
{
    Prepara();
    for (auto _ : state)
        LeUmaVez();
}

// Both sides in each iteration; razao = register load / plain reads.
void BM_Razao(benchmark::State& state)
{
    Prepara();
    double cadastro = 0, simples = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        CarregaUmaVez();
        cadastro += t.nsecsElapsed() / 1e6;
        t.restart();
        LeUmaVez();
        simples += t.nsecsElapsed() / 1e6;
    }
    const double n = double(state.iterations());
    state.counters["cadastro_ms"] = cadastro / n;
    state.counters["leituras_ms"] = simples / n;
    state.counters["razao"] = simples > 0 ? cadastro / simples : 0;
}
BENCHMARK(BM_LeiturasSimples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CarregaNoCadastro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Razao)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        if (g_janela) {
            g_janela->EditCodigo->clear();
            g_janela->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        delete dmParceiro;
    });
}
