// Loading a product of 200 grade items, priced in 10 price tables and stocked in 20
// branches, into the product window (every dataset of its data module reopened, the tax
// rows completed) against plain forward-only QSqlQuery reads of the same rows in the same
// run; the ratio of the two is what to watch. Needs the scratch cluster of ./test
// (./scripts/bench bench_cadastro_produto).
#include "ZVBench.h"
#include "ZVDCDPRO.h"
#include "ZVDDB.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "Zvfcdpro.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {
QString g_banco;
TfrmProduto* g_janela = nullptr;

void Prepara()
{
    if (!g_banco.isEmpty())
        return;
    g_banco = ConectaBancoBench();
    FilialAtual = QStringLiteral("001");
    DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    DefineRespostaMensagens([](const TMensagemMostrada& m) { return m.tipo >= 3 ? int(idYes) : int(idOK); });
    TZConnection* b = ConexaoPadrao();
    b->ExecSQL("INSERT INTO TD_FIL (CODFIL, NOMFIL, FILATI, UFLOJA, CODCID, REGESP) "
               "SELECT lpad(i::text, 3, '0'), 'Filial ' || i, 'T', CASE WHEN i % 2 = 0 THEN 'RJ' ELSE 'MG' END, "
               "lpad(i::text, 6, ' '), '0' FROM generate_series(100, 119) AS i");
    b->ExecSQL("INSERT INTO ZV_TPR (CODFIL, CODPRE, DESPRE, SIGNAT) "
               "SELECT '009', i, 'Tabela ' || i, 0 FROM generate_series(1, 10) AS i");
    b->ExecSQL("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESMAT, REFBAS, SIGNAT, CODGRA) VALUES ('001', '  500', 'BENCH', 'B500', 1, 1)");
    b->ExecSQL("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, SIGNAT, GRAATI, ORDDIV, ORDSUB) "
               "SELECT '001', '  500', i / 20, i % 20, 'B500-' || i, 1, 'T', i / 20, i % 20 FROM generate_series(0, 199) AS i");
    b->ExecSQL("INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV) "
               "SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, '009', t, 10 + t "
               "FROM ZV_GRA GRA CROSS JOIN generate_series(1, 10) AS t WHERE GRA.CODMAT = '  500'");
    b->ExecSQL("INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST) "
               "SELECT FIL.CODFIL, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, 1, 5 "
               "FROM ZV_GRA GRA CROSS JOIN TD_FIL FIL WHERE GRA.CODMAT = '  500' AND FIL.CODFIL >= '100'");
    for (const char* t : {"TD_FIL", "ZV_PRO", "ZV_GRA", "ZV_PRE", "ZV_SAL"})
        b->ExecSQL(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
    g_janela = new TfrmProduto(nullptr, CriaDmProduto());
    g_janela->setAttribute(Qt::WA_DeleteOnClose, false);
    g_janela->show();
}

void BM_CarregaProdutoNaJanela(benchmark::State& state)
{
    Prepara();
    for (auto _ : state) {
        g_janela->EditCodigo->setText(QStringLiteral("500"));
        emit g_janela->EditCodigo->editingFinished();
        benchmark::DoNotOptimize(dmProduto->qr_Estoque->RecordCount());
        g_janela->btDesfaz->click();
    }
}

void BM_QSqlQueryDasMesmasLinhas(benchmark::State& state)
{
    Prepara();
    const QStringList comandos{
        "SELECT * FROM ZV_PRO WHERE FILMAT = '001' AND CODMAT = '  500'",
        "SELECT * FROM ZV_GRA WHERE FILMAT = '001' AND CODMAT = '  500'",
        "SELECT * FROM ZV_PRE WHERE FILMAT = '001' AND CODMAT = '  500'",
        "SELECT * FROM ZV_SAL WHERE FILMAT = '001' AND CODMAT = '  500'",
        "SELECT * FROM TD_FIL"};
    for (auto _ : state) {
        qint64 n = 0;
        for (const QString& c : comandos) {
            QSqlQuery q(QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt()));
            q.setForwardOnly(true);
            q.exec(c);
            while (q.next())
                n += q.value(0).toString().size();
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_QSqlQueryDasMesmasLinhas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CarregaProdutoNaJanela)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        DefineRespostaMensagens(nullptr);
        if (g_janela) {
            g_janela->close();
            delete g_janela;
        }
        delete dmProduto;
    });
}
