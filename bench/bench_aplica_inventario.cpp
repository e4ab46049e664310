// Applying a stock count of 1,000 grade items whose counts were typed (TdmInventario::Aplica:
// the typed counts written, one stock entry per difference, the count closed) against bare
// prepared updates of the same count rows and inserts of the same stock entries, in one
// transaction, in the same run; the ratio (counter "razao" of BM_RazaoAplicacaoSobreComandos,
// printed beside both times "aplicacao_ms" and "diretos_ms") is what to watch. Loading the
// count and typing it are not timed. Needs the scratch cluster of ./test
// (./scripts/bench bench_aplica_inventario).
#include "ZVBench.h"
#include "ZVUDataSet.h"
#include "ZVUSessao.h"
#include "ZvdInven.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
constexpr int Itens = 1000;
std::unique_ptr<TdmInventario> g_dm;
int g_contagem = 0;

QString Sequencia() { return QStringLiteral("%1").arg(g_contagem + 7040000, 10); }

// One product of 1,000 grade items with stock in the branch 001.
void Prepara()
{
    if (g_dm)
        return;
    ConectaBancoBench();
    FilialAtual = FilialUsuario = QStringLiteral("001");
    CodigoUsuario = QStringLiteral("  1");
    TZConnection* b = ConexaoPadrao();
    b->ExecSQL("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESMAT, ESPMAT, REFBAS, SIGNAT, DECIMA) "
               "VALUES ('001', '  704', 'BENCH INVENTARIO', 'ITENS', 'B704', 1, 'F')");
    b->ExecSQL("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, SIGNAT, GRAATI, ORDDIV, ORDSUB, CUSREP) "
               "SELECT '001', '  704', i / 40, i % 40, 'B704-' || i, 1, 'T', i / 40, i % 40, 3 FROM generate_series(0, 999) AS i");
    b->ExecSQL("UPDATE ZV_SAL SET QTDEST = 10 WHERE CODFIL = '001' AND FILMAT = '001' AND CODMAT = '  704' AND CODMUL = 0");
    g_dm = std::make_unique<TdmInventario>(nullptr, b);
}

// A new open count of every grade item of the product, loaded and every count typed: one more
// than the stock on even items, one less on odd ones (not timed).
void DigitaContagem()
{
    ++g_contagem;
    TZConnection* b = ConexaoPadrao();
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_INV (CODFIL, SEQUEN, TITINV, FLGEST, DATCRI, FILCRI, CODCRI) "
                              "SELECT '001', '%1', 'BENCH', 'A', AGORA(), FILUSU, CODUSU FROM ZV_USU ORDER BY FILUSU, CODUSU "
                              "FETCH FIRST 1 ROW ONLY")
                   .arg(Sequencia()));
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_IIN (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDEST, RESERV) "
                              "SELECT '001', '%1', ROW_NUMBER() OVER (ORDER BY CODCOR, CODTAM), FILMAT, CODMAT, CODCOR, CODTAM,"
                              " 10, 0 FROM ZV_GRA WHERE FILMAT = '001' AND CODMAT = '  704'")
                   .arg(Sequencia()));
    if (!g_dm->AbreInventario(QStringLiteral("001"), Sequencia()))
        throw std::runtime_error("a contagem não foi aberta");
    g_dm->AbreItens(QStringLiteral("001"), Sequencia(), 1, false);
    TZQuery* i = g_dm->Itens;
    if (i->RecordCount() != Itens)
        throw std::runtime_error("a contagem não tem os itens");
    for (i->First(); !i->Eof(); i->Next()) {
        i->Edit();
        i->FieldByName("CONPRI").SetValue(i->FieldByName("NUMITE").AsInteger() % 2 ? 9 : 11);
        i->Post();
    }
}

void Aplica()
{
    g_dm->Aplica(1, true, QStringLiteral("001"), QStringLiteral("  1"), QDateTime::currentDateTime());
}

// The same count rows updated and the same stock entries inserted, bare, in one transaction,
// rolled back.
void ComandosDiretos(QSqlDatabase& db)
{
    db.transaction();
    QSqlQuery conta(db), lanca(db);
    conta.prepare("UPDATE ZV_IIN SET CONPRI = ? WHERE CODFIL = '001' AND SEQUEN = ? AND NUMITE = ?");
    lanca.prepare("INSERT INTO ZV_LAN (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, ATU_EM, QTDMOV, VLRMOV, FILUSU, CODUSU,"
                  " TIPMOV, SITMOV, DOCUME, TIPLAN, CODMUL) VALUES ('001', '001', '  704', ?, ?, AGORA(), AGORA(), ?, 3, '001',"
                  " '  1', 'A', 'N', 'BENCH', ?, 0)");
    for (int n = 1; n <= Itens; ++n) {
        const int diferenca = n % 2 ? -1 : 1;
        for (const QVariant& v : QVariantList{10 + diferenca, Sequencia(), n})
            conta.addBindValue(v);
        for (const QVariant& v : QVariantList{(n - 1) / 40, (n - 1) % 40, diferenca, diferenca > 0 ? 1 : 4})
            lanca.addBindValue(v);
        if (!conta.exec() || conta.numRowsAffected() != 1 || !lanca.exec())
            throw std::runtime_error("comando direto falhou");
    }
    db.rollback();
}

void BM_AplicaContagem(benchmark::State& state)
{
    Prepara();
    for (auto _ : state) {
        state.PauseTiming();
        DigitaContagem();
        state.ResumeTiming();
        Aplica();
    }
}

// Both in the same iteration, timed apart: "razao" is the apply's time over the bare
// statements' time.
void BM_RazaoAplicacaoSobreComandos(benchmark::State& state)
{
    Prepara();
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    qint64 aplicacao = 0, diretos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DigitaContagem();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        Aplica();
        aplicacao += t.nsecsElapsed();
        t.restart();
        ComandosDiretos(db);
        diretos += t.nsecsElapsed();
    }
    state.counters["aplicacao_ms"] = benchmark::Counter(double(aplicacao) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["diretos_ms"] = benchmark::Counter(double(diretos) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["razao"] = diretos > 0 ? double(aplicacao) / double(diretos) : 0.0;
}
BENCHMARK(BM_AplicaContagem)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_RazaoAplicacaoSobreComandos)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] { g_dm.reset(); });
}
