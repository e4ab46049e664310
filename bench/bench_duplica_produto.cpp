// Duplicating a product of 200 grade items (2 prices and the nutrition facts of each item,
// the product's keywords) through the duplication's data module (links and columns read
// from the catalogue, one insert-select per table, one transaction) against hand-written
// insert-selects of the same tables in one transaction, in the same run; the ratio of the
// two (counter "razao" of BM_RazaoModuloSobreManual) is what to watch. Needs the scratch
// cluster of ./test (./scripts/bench bench_duplica_produto).
#include "ZVBench.h"
#include "ZVDDUPRO.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {
TdmDuplicaProduto* g_dm = nullptr;
int g_proximo = 1000;

void Prepara()
{
    if (g_dm)
        return;
    ConectaBancoBench();
    FilialAtual = QStringLiteral("001");
    DefineRespostaMensagens([](const TMensagemMostrada& m) { return m.tipo >= 3 ? int(idYes) : int(idOK); });
    TZConnection* b = ConexaoPadrao();
    b->ExecSQL("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESMAT, REFBAS, SIGNAT, CODGRA) VALUES ('001', '  700', 'BENCH', 'B700', 1, 1)");
    b->ExecSQL("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, SIGNAT, GRAATI, ORDDIV, ORDSUB) "
               "SELECT '001', '  700', i / 20, i % 20, 'B700-' || i, 1, 'T', i / 20, i % 20 FROM generate_series(0, 199) AS i");
    b->ExecSQL("INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV) "
               "SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, '001', t, 10 + t "
               "FROM ZV_GRA GRA CROSS JOIN generate_series(1, 2) AS t WHERE GRA.CODMAT = '  700'");
    b->ExecSQL("INSERT INTO ZV_NUT (FILMAT, CODMAT, CODCOR, CODTAM, VALCAL) "
               "SELECT FILMAT, CODMAT, CODCOR, CODTAM, 100 FROM ZV_GRA WHERE CODMAT = '  700'");
    b->ExecSQL("INSERT INTO ZV_PPA (FILMAT, CODMAT, PALAVR) VALUES ('001', '  700', 'BENCH')");
    g_dm = new TdmDuplicaProduto(nullptr, b);
}

QString NovoCodigo() { return QStringLiteral("%1").arg(++g_proximo, 5, 10, QLatin1Char(' ')); }

// Every item marked, each with a reference of its own.
TDuplicacaoProduto Dados(const QString& codigo)
{
    TDuplicacaoProduto d;
    d.filmat = QStringLiteral("001");
    d.codmat = QStringLiteral("  700");
    d.novaFilial = QStringLiteral("001");
    d.novoCodigo = codigo;
    d.refbas = QStringLiteral("B") + codigo.trimmed();
    d.desmat = QStringLiteral("COPIA");
    for (int i = 0; i < 200; ++i)
        d.itens << TDuplicacaoProduto::Item{i / 20, i % 20, QStringLiteral("B%1-%2").arg(codigo.trimmed()).arg(i), true};
    return d;
}

void DuplicaPeloModulo(const QString& codigo) { g_dm->Executa(g_dm->MontaComandos(Dados(codigo))); }

// The same copy written by hand: one insert-select per table (the grade items with their
// references in one statement). A statement that fails rolls the copy back and is
// returned, so that a failure is never timed as a fast success.
QString DuplicaManual(QSqlDatabase& db, const QString& codigo)
{
    const QString c = QStringLiteral("'") + codigo + QStringLiteral("'");
    if (!db.transaction())
        return db.lastError().text();
    QSqlQuery q(db);
    QString erro;
    const auto exec = [&](const QString& sql) {
        if (erro.isEmpty() && !q.exec(sql))
            erro = q.lastError().text();
    };
    exec("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESMAT, REFBAS, SIGNAT, CODGRA) "
           "SELECT '001', " + c + ", 'COPIA', 'B' || TRIM(" + c + "), SIGNAT, CODGRA FROM ZV_PRO WHERE FILMAT = '001' AND CODMAT = '  700'");
    exec("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, SIGNAT, GRAATI, ORDDIV, ORDSUB) "
           "SELECT '001', " + c + ", CODCOR, CODTAM, 'B' || TRIM(" + c + ") || '-' || (CODCOR * 20 + CODTAM), SIGNAT, GRAATI, "
           "ORDDIV, ORDSUB FROM ZV_GRA WHERE FILMAT = '001' AND CODMAT = '  700'");
    exec("INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV) "
           "SELECT '001', " + c + ", CODCOR, CODTAM, FILPRE, CODPRE, PRECOV FROM ZV_PRE WHERE FILMAT = '001' AND CODMAT = '  700'");
    exec("INSERT INTO ZV_NUT (FILMAT, CODMAT, CODCOR, CODTAM, VALCAL) "
           "SELECT '001', " + c + ", CODCOR, CODTAM, VALCAL FROM ZV_NUT WHERE FILMAT = '001' AND CODMAT = '  700'");
    exec("INSERT INTO ZV_PPA (FILMAT, CODMAT, PALAVR) SELECT '001', " + c + ", PALAVR FROM ZV_PPA "
           "WHERE FILMAT = '001' AND CODMAT = '  700'");
    if (erro.isEmpty() && !db.commit())
        erro = db.lastError().text();
    if (!erro.isEmpty())
        db.rollback();
    return erro;
}

void BM_DuplicaPeloModulo(benchmark::State& state)
{
    Prepara();
    for (auto _ : state)
        DuplicaPeloModulo(NovoCodigo());
}

void BM_DuplicaManual(benchmark::State& state)
{
    Prepara();
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    for (auto _ : state) {
        const QString erro = DuplicaManual(db, NovoCodigo());
        if (!erro.isEmpty()) {
            state.SkipWithError(erro.toStdString().c_str());
            break;
        }
    }
}

// Both copies in the same iteration, timed apart: "razao" is the module's time over the
// hand-written statements' time.
void BM_RazaoModuloSobreManual(benchmark::State& state)
{
    Prepara();
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    qint64 modulo = 0, manual = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        DuplicaPeloModulo(NovoCodigo());
        modulo += t.nsecsElapsed();
        t.restart();
        const QString erro = DuplicaManual(db, NovoCodigo());
        manual += t.nsecsElapsed();
        if (!erro.isEmpty()) {
            state.SkipWithError(erro.toStdString().c_str());
            return;
        }
    }
    state.counters["razao"] = manual > 0 ? double(modulo) / double(manual) : 0.0;
}
BENCHMARK(BM_DuplicaManual)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DuplicaPeloModulo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RazaoModuloSobreManual)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        DefineRespostaMensagens(nullptr);
        delete g_dm;
    });
}
