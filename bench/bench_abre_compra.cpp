// Opening a stored purchase of 990 product items (the most a note may carry) in the purchase
// register by its note number (the header, the items with their products' NCM, the
// instalments, the apportionments, the locks), against a bare query of the same item rows
// in the same run; the ratio (counter "razao" of BM_RazaoJanelaSobreConsulta) is what to
// watch. Undoing the purchase between the runs is not timed. Needs the scratch cluster of
// ./test (./scripts/bench bench_abre_compra).
#include "ZVBench.h"
#include "ZVFIMNFE.h"
#include "ZVDCDCOM.h"
#include "ZVFCDCOM.h"
#include "ZVFAchaBase.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>
#include <benchmark/benchmark.h>

namespace {
constexpr int Itens = 990;
QString g_banco;
TdmRegCompras* g_dm = nullptr;
TfrmRegCompras* g_janela = nullptr;

void Prepara()
{
    if (!g_banco.isEmpty())
        return;
    g_banco = ConectaBancoBench();
    FilialAtual = QStringLiteral("001");
    FilialUsuario = QStringLiteral("001");
    CodigoUsuario = QStringLiteral("1");
    TipoBancoSessao = 1;
    DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    DefineRespostaMensagens([](const TMensagemMostrada& m) { return m.tipo >= 3 ? int(idYes) : int(idOK); });
    DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
    // No NF-e file is chosen when the window offers one.
    TfrmImpNFE::DefineRespostaArquivo([] { return QString(); });
    TZConnection* b = ConexaoPadrao();
    // One product (one NCM-bearing product row) of 990 grade items, and a purchase of the
    // supplier 001/401 with one item per grade item: every item reads its NCM from that
    // product row.
    b->ExecSQL("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESMAT, ESPMAT, REFBAS, SIGNAT, DECIMA, CODNCM) "
               "VALUES ('001', '  701', 'BENCH COMPRA', 'ITENS', 'B701', 1, 'F', '61051000')");
    b->ExecSQL("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, SIGNAT, GRAATI, ORDDIV, ORDSUB) "
               "SELECT '001', '  701', i / 30, i % 30, 'B701-' || i, 1, 'T', i / 30, i % 30 FROM generate_series(0, 989) AS i");
    b->ExecSQL("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPNOT, TIPPAR, FLGEST, DATCMP, DATOPE,"
               " VLRLIQ, CODMOE, CODCFO, FILCTA, SEQCTA, TIPCTA, UFNOTA, FINNFE, NOTESP)"
               " VALUES ('001', '    790001', '001', '   401', '1', '     9901', 'C', 'F', 'A', '2026-11-20', '2026-11-21',"
               " 9900, 1, 2, '001', 10, 'G', 'SP', '1', 'F')");
    b->ExecSQL("INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, QTDCOM, VLRMOV,"
               " VLRITE, UNIVEN, UNICOM, VALCON, CODMOE, COM_DATOPE, ICMITE, ICMITEDIF, CODCFO, SITMOV, LANEST)"
               " SELECT '001', '    790001', i + 1, '001', '  701', i / 30, i % 30, '0', 1, 1, 10, 10, 'UN', 'UN', 1, 1,"
               " '2026-11-21', 18, 18, 2, 'N', 'S' FROM generate_series(0, 989) AS i");
    b->ExecSQL("INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST)"
               " VALUES ('001', '    790001', ' 1', ' 0', '2026-12-21', 9900, 'A')");
    for (const char* t : {"ZV_PRO", "ZV_GRA", "ZV_COM", "ZV_ICO", "ZV_PAG"})
        b->ExecSQL(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
    g_dm = new TdmRegCompras(nullptr, b, b);
    g_janela = new TfrmRegCompras(nullptr, g_dm);
    g_janela->show();
}

void AbrePelaJanela()
{
    g_janela->DBCODFOR->setText(QStringLiteral("401"));
    emit g_janela->DBCODFOR->editingFinished();
    g_janela->edNroSerie->setText(QStringLiteral("1"));
    g_janela->edSubserie->clear();
    g_janela->edNroNota->setText(QStringLiteral("9901"));
    emit g_janela->edNroNota->editingFinished();
    if (!g_janela->CompraAberta || g_dm->qr_Produto->RecordCount() != Itens)
        throw std::runtime_error("a compra não foi aberta");
}

void Desfaz() { g_janela->btDesfaz->click(); }

// The same item rows read by a bare query.
void ConsultaDireta(QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare("SELECT * FROM ZV_ICO WHERE CODFIL = ? AND SEQUEN = ? ORDER BY NUMITE");
    q.addBindValue(QStringLiteral("001"));
    q.addBindValue(QStringLiteral("    790001"));
    q.exec();
    int n = 0;
    while (q.next())
        ++n;
    if (n != Itens)
        throw std::runtime_error("itens não lidos");
}

void BM_AbreCompraPelaJanela(benchmark::State& state)
{
    Prepara();
    for (auto _ : state) {
        AbrePelaJanela();
        state.PauseTiming();
        Desfaz();
        state.ResumeTiming();
    }
}

void BM_ConsultaDiretaDosItens(benchmark::State& state)
{
    Prepara();
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    for (auto _ : state)
        ConsultaDireta(db);
}

// Both in the same iteration, timed apart: "razao" is the window's time over the query's.
void BM_RazaoJanelaSobreConsulta(benchmark::State& state)
{
    Prepara();
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    qint64 janela = 0, direta = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        AbrePelaJanela();
        janela += t.nsecsElapsed();
        Desfaz();
        t.restart();
        ConsultaDireta(db);
        direta += t.nsecsElapsed();
    }
    state.counters["razao"] = direta > 0 ? double(janela) / double(direta) : 0.0;
}
BENCHMARK(BM_ConsultaDiretaDosItens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AbreCompraPelaJanela)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RazaoJanelaSobreConsulta)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        delete g_janela;
        delete g_dm;
    });
}
