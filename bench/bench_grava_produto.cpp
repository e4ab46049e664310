// Saving a product of 200 grade items, priced in 10 price tables and stocked in 20
// branches, with every one of those rows changed, through the product data module's
// write (one transaction, each row by its update object) against plain prepared QSqlQuery
// updates of the same rows in one transaction, in the same run; the ratio of the two
// (counter "razao" of BM_RazaoModuloSobrePreparados) is what to watch. Loading and editing the rows are not timed. Needs the scratch cluster of
// ./test (./scripts/bench bench_grava_produto).
#include "ZVBench.h"
#include "ZVDCDPRO.h"
#include "ZVDDB.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <tuple>

namespace {
QString g_banco;
TdmProduto* g_dm = nullptr;
int g_rodada = 0;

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
               "SELECT lpad(i::text, 3, '0'), 'Filial ' || i, 'T', 'MG', lpad(i::text, 6, ' '), '0' "
               "FROM generate_series(100, 116) AS i");
    b->ExecSQL("INSERT INTO ZV_TPR (CODFIL, CODPRE, DESPRE, SIGNAT) "
               "SELECT '009', i, 'Tabela ' || i, 0 FROM generate_series(1, 10) AS i");
    b->ExecSQL("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESMAT, REFBAS, SIGNAT, CODGRA) VALUES ('001', '  600', 'BENCH', 'B600', 1, 1)");
    b->ExecSQL("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, SIGNAT, GRAATI, ORDDIV, ORDSUB) "
               "SELECT '001', '  600', i / 20, i % 20, 'B600-' || i, 1, 'T', i / 20, i % 20 FROM generate_series(0, 199) AS i");
    b->ExecSQL("INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV) "
               "SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, '009', t, 10 + t "
               "FROM ZV_GRA GRA CROSS JOIN generate_series(1, 10) AS t WHERE GRA.CODMAT = '  600'");
    // The database made the main stock row of every item in each of the 20 branches.
    b->ExecSQL("UPDATE ZV_SAL SET QTDEST = 5 WHERE FILMAT = '001' AND CODMAT = '  600'");
    for (const char* t : {"TD_FIL", "ZV_PRO", "ZV_GRA", "ZV_PRE", "ZV_SAL"})
        b->ExecSQL(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
    g_dm = new TdmProduto(nullptr, b);
    g_dm->AbreTabelas();
}

// Loads the product and changes every grade, price and stock row (not timed).
void CarregaEAltera()
{
    ++g_rodada;
    g_dm->AbreProduto(QStringLiteral("001"), QStringLiteral("  600"));
    for (TZQuery* q : {g_dm->Grade, g_dm->Preco, g_dm->qr_Estoque})
        g_dm->Reabre(q);
    g_dm->Produto->Edit();
    const auto altera = [](TZQuery* q, const char* campo, const QVariant& valor) {
        for (q->First(); !q->Eof(); q->Next()) {
            q->Edit();
            q->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
            q->Post();
        }
    };
    altera(g_dm->Grade, "LOCALI", QStringLiteral("R%1").arg(g_rodada));
    altera(g_dm->Preco, "PRECOV", 10 + g_rodada);
    altera(g_dm->qr_Estoque, "QTDMIN", g_rodada);
}

void BM_GravaProdutoPeloModulo(benchmark::State& state)
{
    Prepara();
    for (auto _ : state) {
        state.PauseTiming();
        CarregaEAltera();
        state.ResumeTiming();
        g_dm->GravaProduto(nullptr);
    }
}

// The rows the prepared statements write: the grade items and their stock rows.
struct TLinhasPreparadas {
    QList<QPair<int, int>> itens;
    QList<std::tuple<QString, int, int, int>> estoques;
};

TLinhasPreparadas LeLinhas(QSqlDatabase& db)
{
    TLinhasPreparadas l;
    QSqlQuery ler(db);
    ler.exec("SELECT CODCOR, CODTAM FROM ZV_GRA WHERE FILMAT = '001' AND CODMAT = '  600'");
    while (ler.next())
        l.itens << qMakePair(ler.value(0).toInt(), ler.value(1).toInt());
    ler.exec("SELECT CODFIL, CODCOR, CODTAM, CODMUL FROM ZV_SAL WHERE FILMAT = '001' AND CODMAT = '  600'");
    while (ler.next())
        l.estoques << std::make_tuple(ler.value(0).toString(), ler.value(1).toInt(), ler.value(2).toInt(), ler.value(3).toInt());
    return l;
}

// Writes the same changes as the module's save with plain prepared updates, in one transaction.
void GravaPreparado(QSqlDatabase& db, const TLinhasPreparadas& l)
{
        const auto& itens = l.itens;
        db.transaction();
        QSqlQuery pro(db), gra(db), pre(db), sal(db);
        pro.prepare("UPDATE ZV_PRO SET ATU_EM = CURRENT_TIMESTAMP WHERE FILMAT = '001' AND CODMAT = '  600'");
        pro.exec();
        gra.prepare("UPDATE ZV_GRA SET LOCALI = ? WHERE FILMAT = '001' AND CODMAT = '  600' AND CODCOR = ? AND CODTAM = ?");
        pre.prepare("UPDATE ZV_PRE SET PRECOV = ? WHERE FILMAT = '001' AND CODMAT = '  600' AND CODCOR = ? AND CODTAM = ? "
                    "AND FILPRE = '009' AND CODPRE = ?");
        sal.prepare("UPDATE ZV_SAL SET QTDMIN = ? WHERE CODFIL = ? AND FILMAT = '001' AND CODMAT = '  600' AND CODCOR = ? "
                    "AND CODTAM = ? AND CODMUL = ?");
        for (const auto& [cor, tam] : itens) {
            gra.addBindValue(QStringLiteral("R%1").arg(g_rodada));
            gra.addBindValue(cor);
            gra.addBindValue(tam);
            gra.exec();
            for (int t = 1; t <= 10; ++t) {
                pre.addBindValue(10 + g_rodada);
                pre.addBindValue(cor);
                pre.addBindValue(tam);
                pre.addBindValue(t);
                pre.exec();
            }
        }
        for (const auto& [filial, cor, tam, mul] : l.estoques) {
            sal.addBindValue(g_rodada);
            sal.addBindValue(filial);
            sal.addBindValue(cor);
            sal.addBindValue(tam);
            sal.addBindValue(mul);
            sal.exec();
        }
        db.commit();
}

void BM_UpdatesPreparadosDasMesmasLinhas(benchmark::State& state)
{
    Prepara();
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    for (auto _ : state) {
        state.PauseTiming();
        ++g_rodada;
        const TLinhasPreparadas l = LeLinhas(db);
        state.ResumeTiming();
        GravaPreparado(db, l);
    }
}

// Both writes in the same iteration, timed apart: "razao" is the module's time over the
// prepared statements' time.
void BM_RazaoModuloSobrePreparados(benchmark::State& state)
{
    Prepara();
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    qint64 modulo = 0, preparados = 0;
    for (auto _ : state) {
        CarregaEAltera();
        QElapsedTimer t;
        t.start();
        g_dm->GravaProduto(nullptr);
        modulo += t.nsecsElapsed();
        ++g_rodada;
        const TLinhasPreparadas l = LeLinhas(db);
        t.restart();
        GravaPreparado(db, l);
        preparados += t.nsecsElapsed();
    }
    state.counters["razao"] = preparados > 0 ? double(modulo) / double(preparados) : 0.0;
}
BENCHMARK(BM_UpdatesPreparadosDasMesmasLinhas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GravaProdutoPeloModulo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RazaoModuloSobrePreparados)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        DefineRespostaMensagens(nullptr);
        delete g_dm;
    });
}
