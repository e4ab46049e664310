// Saving a product of 200 grade items, priced in 10 price tables and stocked in 20
// branches, with every one of those rows changed, through the product data module's
// write (one transaction, each row by its update object) against plain prepared QSqlQuery
// updates of the same rows in one transaction, in the same run; the ratio of the two is
// what to watch. Loading and editing the rows are not timed. Needs the scratch cluster of
// ./test (./scripts/bench bench_grava_produto).
#include "ZVDCDPRO.h"
#include "ZVDDB.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {
QString g_banco;
TdmProduto* g_dm = nullptr;
int g_rodada = 0;

void Prepara()
{
    if (!g_banco.isEmpty())
        return;
    g_banco = CriaBancoTeste();
    const auto& c = ZVTestConfig::Get();
    TdmGeral* dm = CriaDmGeral();
    DefineTipoBanco(tbPostgreSQL);
    dm->ConectaBanco(tbPostgreSQL, QStringLiteral("%1:%2").arg(c.host).arg(c.port), g_banco, c.owner, c.ownerPassword);
    FilialAtual = QStringLiteral("001");
    DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    DefineRespostaMensagens([](const TMensagemMostrada& m) { return m.tipo >= 3 ? int(idYes) : int(idOK); });
    TZConnection* b = ConexaoPadrao();
    b->ExecSQL("INSERT INTO TD_FIL (CODFIL, NOMFIL, FILATI, UFLOJA, CODCID, REGESP) "
               "SELECT lpad(i::text, 3, '0'), 'Filial ' || i, 'T', 'MG', lpad(i::text, 6, ' '), '0' "
               "FROM generate_series(100, 119) AS i");
    b->ExecSQL("INSERT INTO ZV_TPR (CODFIL, CODPRE, DESPRE, SIGNAT) "
               "SELECT '009', i, 'Tabela ' || i, 0 FROM generate_series(1, 10) AS i");
    b->ExecSQL("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESMAT, REFBAS, SIGNAT, CODGRA) VALUES ('001', '  600', 'BENCH', 'B600', 1, 1)");
    b->ExecSQL("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, SIGNAT, GRAATI, ORDDIV, ORDSUB) "
               "SELECT '001', '  600', i / 20, i % 20, 'B600-' || i, 1, 'T', i / 20, i % 20 FROM generate_series(0, 199) AS i");
    b->ExecSQL("INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV) "
               "SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, '009', t, 10 + t "
               "FROM ZV_GRA GRA CROSS JOIN generate_series(1, 10) AS t WHERE GRA.CODMAT = '  600'");
    b->ExecSQL("INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, MOVEST) "
               "SELECT FIL.CODFIL, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, 1, 5, 'T' "
               "FROM ZV_GRA GRA CROSS JOIN TD_FIL FIL WHERE GRA.CODMAT = '  600' AND FIL.CODFIL >= '100'");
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

void BM_UpdatesPreparadosDasMesmasLinhas(benchmark::State& state)
{
    Prepara();
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    for (auto _ : state) {
        state.PauseTiming();
        ++g_rodada;
        QSqlQuery ler(db);
        ler.exec("SELECT CODCOR, CODTAM FROM ZV_GRA WHERE FILMAT = '001' AND CODMAT = '  600'");
        QList<QPair<int, int>> itens;
        while (ler.next())
            itens << qMakePair(ler.value(0).toInt(), ler.value(1).toInt());
        state.ResumeTiming();
        db.transaction();
        QSqlQuery pro(db), gra(db), pre(db), sal(db);
        pro.prepare("UPDATE ZV_PRO SET ATU_EM = CURRENT_TIMESTAMP WHERE FILMAT = '001' AND CODMAT = '  600'");
        pro.exec();
        gra.prepare("UPDATE ZV_GRA SET LOCALI = ? WHERE FILMAT = '001' AND CODMAT = '  600' AND CODCOR = ? AND CODTAM = ?");
        pre.prepare("UPDATE ZV_PRE SET PRECOV = ? WHERE FILMAT = '001' AND CODMAT = '  600' AND CODCOR = ? AND CODTAM = ? "
                    "AND FILPRE = '009' AND CODPRE = ?");
        sal.prepare("UPDATE ZV_SAL SET QTDMIN = ? WHERE CODFIL = ? AND FILMAT = '001' AND CODMAT = '  600' AND CODCOR = ? "
                    "AND CODTAM = ? AND CODMUL = 1");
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
            for (int f = 100; f <= 119; ++f) {
                sal.addBindValue(g_rodada);
                sal.addBindValue(QString::number(f));
                sal.addBindValue(cor);
                sal.addBindValue(tam);
                sal.exec();
            }
        }
        db.commit();
    }
}
BENCHMARK(BM_UpdatesPreparadosDasMesmasLinhas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GravaProdutoPeloModulo)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    DefineRespostaMensagens(nullptr);
    delete g_dm;
    if (dmGeral)
        dmGeral->Db->Disconnect();
    ApagaBancoTeste(g_banco);
    return 0;
}
