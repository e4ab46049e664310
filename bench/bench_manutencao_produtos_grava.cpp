// The bulk product maintenance's replicate and save over 20,000 grade items (5,000 products of
// four items each, with a supplier link per item, a price, a stock row, a state row and a
// supplier-tax row per product): every grade row marked, a net weight replicated to the marked
// rows and the save run (its checks over the seven sets, one transaction on the window's own
// connection), against the same 20,000 updates of ZV_GRA run bare through Qt SQL in one
// transaction on that connection, in the same run. The ratio (counter "razao" of
// BM_RazaoReplicaGrava) is what to watch. The search before each round is not timed. Needs the
// scratch cluster of ./test (./scripts/bench bench_manutencao_produtos_grava); ./test's smoke
// run uses 20 products.
#include "ZVBench.h"
#include "ZVCGrade.h"
#include "ZVDMANPRO.h"
#include "ZVFMANPRO.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "ZVUParametrosConexao.h"
#include "ZVUServicosLogin.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>
#include <benchmark/benchmark.h>

namespace {

bool g_preparado = false;
int g_itens = 0;
int g_rodada = 0;
QStringList g_mensagens;
TdmManPro* g_dm = nullptr;
TfrmManPro* g_janela = nullptr;

void CriaCatalogo(TZConnection* b, int produtos)
{
    b->ExecSQL("UPDATE ZV_CFG SET FPV_PRECO_SIMULADO = 'F'");
    b->ExecSQL("INSERT INTO ZV_DIV (CODDIV, CODITE, NOMITE) VALUES (9821, '9821', 'BENCH A'), (9822, '9822', 'BENCH B')");
    b->ExecSQL("INSERT INTO ZV_SUB (CODSUB, CODITE, NOMITE) VALUES (9831, '9831', 'BENCH P'), (9832, '9832', 'BENCH G')");
    b->ExecSQL("INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM) VALUES ('001', '  9861', 'FORNECEDOR BENCH', 'FB')");
    b->ExecSQL("INSERT INTO ZV_TPR (CODFIL, CODPRE, DESPRE) VALUES ('001', 9891, 'BENCH GRAVA')");
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, REFBAS, DESMAT, ESPMAT, SIGNAT, DEPART) "
                              "SELECT '001', 'BG' || lpad(p::text, 6, '0'), 'BENCH', 'BG-' || p, 'BENCH GRAVACAO ' || p, "
                              "'ITEM', 1, 96 FROM generate_series(1, %1) AS p")
                   .arg(produtos));
    b->ExecSQL("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, ORICUS, PRECOM, UNIDAD, "
               "UNIFOR, VALCON, TIPVAL, VALIDA, PESLIQ) "
               "SELECT '001', P.CODMAT, C.COR, T.TAM, 'BG-' || SUBSTR(P.CODMAT, 3) || '-' || C.COR || '-' || T.TAM, '001', 1, 'T', "
               "'M', 10, 'UN', 'UN', 1, '0', 0, 1 FROM ZV_PRO P CROSS JOIN (VALUES (9821), (9822)) C (COR) "
               "CROSS JOIN (VALUES (9831), (9832)) T (TAM) WHERE P.CODMAT LIKE 'BG%'");
    b->ExecSQL("DELETE FROM ZV_SAL WHERE CODMAT LIKE 'BG%' AND (CODFIL <> '001' OR CODMUL <> 0)");
    b->ExecSQL("INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR, PRECOM, PRESIM) "
               "SELECT FILMAT, CODMAT, CODCOR, CODTAM, '001', '  9861', 'F', 10, 10 FROM ZV_GRA WHERE CODMAT LIKE 'BG%'");
    b->ExecSQL("INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, CODMOE, FLGEST, MULTIP, DESIDE) "
               "SELECT FILMAT, CODMAT, CODCOR, CODTAM, '001', 9891, 20, 1, 'T', 1, 0 FROM ZV_GRA WHERE CODMAT LIKE 'BG%'");
    b->ExecSQL("INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM, MVAVEN, SUBTRI) "
               "SELECT FILMAT, CODMAT, 'SP', '0', 1, 30, '0' FROM ZV_PRO WHERE CODMAT LIKE 'BG%'");
    b->ExecSQL("INSERT INTO ZV_IFO (CODFIL, FILMAT, CODMAT, FILFOR, CODFOR, UF_ORI, ORIPRO, ICMTIP, PERIPI, PERICM_INT_ORIG, "
               "PERICM_INT_DEST, PERICM_FOR_DEST, REDICM, PERMVA) "
               "SELECT '001', FILMAT, CODMAT, '001', '  9861', 'SP', '0', '0', 0, 12, 18, 18, 0, 30 FROM ZV_PRO WHERE CODMAT LIKE 'BG%'");
    for (const char* t : {"ZV_PRO", "ZV_GRA", "ZV_PRE", "ZV_PXF", "ZV_SAL", "ZV_IUF", "ZV_IFO"})
        b->ExecSQL(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
    g_itens = b->ExecSQLScalar("SELECT COUNT(*) FROM ZV_GRA WHERE CODMAT LIKE 'BG%'").toInt();
}

void Prepara()
{
    if (g_preparado)
        return;
    g_preparado = true;
    ConectaBancoBench();
    TZConnection* b = ConexaoPadrao();
    DBGeral = b;
    CriaCatalogo(b, BenchFumaca() ? 20 : 5000);
    DefineRespostaMensagens([](const TMensagemMostrada& m) {
        g_mensagens << m.mensagem;
        return m.tipo >= 3 ? int(idYes) : int(idOK);
    });
    ServicosLogin().RegistraAcesso = [](TZConnection*) {};
    g_dm = new TdmManPro();
    g_janela = TfrmManPro::Cria(nullptr, g_dm);
    if (!g_janela)
        return;
    g_janela->setAttribute(Qt::WA_DeleteOnClose, false);
    g_janela->resize(1200, 700);
    g_janela->show();
    QApplication::processEvents();
    g_janela->edProdutoInicia->setText(QStringLiteral("BENCH GRAVACAO"));
}

// The search (untimed) with every grade row marked and the net weight's cell the current one.
bool PreparaRodada()
{
    g_mensagens.clear();
    g_janela->bt_Pesquisar->click();
    TZQuery* q = g_dm->qrDin_ProdutoGra;
    if (!g_janela->EmEdicao() || q->RecordCount() != g_itens)
        return false;
    g_janela->bt_MarcaTodos->click();
    TZGrade* g = g_janela->GridProdutosGrade;
    for (int s = 0; s < g->Modelo()->columnCount(); ++s) {
        const int c = g->Modelo()->CampoDaColuna(s);
        if (c >= 0 && q->Fields(c).FieldName().compare(QLatin1String("PESLIQ"), Qt::CaseInsensitive) == 0)
            g->setCurrentIndex(g->Modelo()->index(0, s));
    }
    return g->CampoSelecionado().compare(QLatin1String("PESLIQ"), Qt::CaseInsensitive) == 0;
}

// The user's round: a new net weight in the first row, replicated to the marked rows, saved.
qint64 ReplicaEGrava()
{
    ++g_rodada;
    TZQuery* q = g_dm->qrDin_ProdutoGra;
    QElapsedTimer t;
    t.start();
    q->First();
    q->Edit();
    q->FieldByName(QStringLiteral("PESLIQ")).SetAsFloat(1 + g_rodada / 1000.0);
    q->Post();
    g_janela->Replicarparamarcados1->trigger();
    const bool gravou = g_janela->GravaAlteracoes();
    QApplication::processEvents();
    const qint64 ns = t.nsecsElapsed();
    return gravou && g_mensagens.isEmpty() ? ns : -1;
}

// The same updates, bare, in one transaction on the window's connection.
qint64 Simples()
{
    ++g_rodada;
    QSqlDatabase db = QSqlDatabase::database(g_dm->db_ManPro->NomeConexaoQt());
    QSqlQuery chaves(db);
    chaves.exec("SELECT FILMAT, CODMAT, CODCOR, CODTAM FROM ZV_GRA WHERE CODMAT LIKE 'BG%'");
    QVector<QVariantList> linhas;
    while (chaves.next())
        linhas.append({chaves.value(0), chaves.value(1), chaves.value(2), chaves.value(3)});
    QElapsedTimer t;
    t.start();
    db.transaction();
    QSqlQuery u(db);
    u.prepare("UPDATE ZV_GRA SET PESLIQ = ? WHERE FILMAT = ? AND CODMAT = ? AND CODCOR = ? AND CODTAM = ?");
    int feitas = 0;
    for (const QVariantList& l : linhas) {
        u.addBindValue(1 + g_rodada / 1000.0);
        for (const QVariant& v : l)
            u.addBindValue(v);
        if (u.exec() && u.numRowsAffected() == 1)
            ++feitas;
    }
    db.commit();
    const qint64 ns = t.nsecsElapsed();
    return feitas == g_itens ? ns : -1;
}

void BM_ReplicaEGravaMarcados(benchmark::State& state)
{
    Prepara();
    for (auto _ : state) {
        state.PauseTiming();
        const bool pronto = g_janela && PreparaRodada();
        state.ResumeTiming();
        if (!pronto || ReplicaEGrava() < 0) {
            state.SkipWithError("a pesquisa, a réplica ou a gravação falhou");
            break;
        }
    }
    state.counters["linhas"] = double(g_itens);
}

void BM_AtualizacoesSimples(benchmark::State& state)
{
    Prepara();
    for (auto _ : state)
        if (!g_janela || Simples() < 0) {
            state.SkipWithError("as atualizações não acharam as linhas");
            break;
        }
}

// Both in the same iteration, timed apart: "razao" is the replicate and save's time over the
// bare updates' time.
void BM_RazaoReplicaGrava(benchmark::State& state)
{
    Prepara();
    qint64 grava = 0, simples = 0;
    for (auto _ : state) {
        if (!g_janela || !PreparaRodada()) {
            state.SkipWithError("a pesquisa não trouxe os itens");
            break;
        }
        const qint64 g = ReplicaEGrava();
        const qint64 s = Simples();
        if (g < 0 || s < 0) {
            state.SkipWithError("a gravação ou as atualizações falharam");
            break;
        }
        grava += g;
        simples += s;
    }
    state.counters["razao"] = simples > 0 ? double(grava) / double(simples) : 0.0;
}

BENCHMARK(BM_ReplicaEGravaMarcados)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_AtualizacoesSimples)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_RazaoReplicaGrava)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        if (g_janela)
            g_janela->close();
        delete g_janela;
        g_janela = nullptr;
        if (g_dm)
            g_dm->DesconectaBanco();
        delete g_dm;
        g_dm = nullptr;
        DefineRespostaMensagens(nullptr);
        DBGeral = nullptr;
    });
}
