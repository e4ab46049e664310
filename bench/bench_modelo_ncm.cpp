// Copying an NCM's tax model to the other products of the NCM: 1,000 products, each with
// 5 state rows, 3 municipal rows and 3 supplier rows, rewritten by the product data
// module's copy (one update of the federal columns, then each product's rows deleted and
// copied from the model, every value bound) against the same rows written by plain
// statements with literal values in one transaction, in the same run; the ratio of the two
// (counter "razao" of BM_RazaoModuloSobreLiterais) is what to watch. Needs the scratch
// cluster of ./test (./scripts/bench bench_modelo_ncm).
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
#include <memory>

namespace {
QString g_banco;
TdmProduto* g_dm = nullptr;
const QString Ncm = QStringLiteral("99887766");

void Prepara()
{
    if (!g_banco.isEmpty())
        return;
    g_banco = ConectaBancoBench();
    FilialAtual = QStringLiteral("001");
    DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    DefineRespostaMensagens([](const TMensagemMostrada& m) { return m.tipo >= 3 ? int(idYes) : int(idOK); });
    TZConnection* b = ConexaoPadrao();
    b->ExecSQL("INSERT INTO ZV_NCM (CODNCM, NOMNCM, FLGATI, FILMAT, CODMAT) VALUES ('99887766', 'BENCH', 'T', '009', '    0')");
    b->ExecSQL("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESMAT, REFBAS, SIGNAT, CODNCM, RESIPI, RESIRR, SITIPI, SITPIS, SITCOF, "
               "VENPIS, VENCOF) SELECT '009', lpad(i::text, 5, ' '), 'BENCH ' || i, 'BN' || i, 1, '99887766', 1, 1, '3', '01', "
               "'01', 1.65, 7.6 FROM generate_series(0, 1000) AS i");
    b->ExecSQL("INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM, SUBTRI, CALSUB, FLGRED, MVAVEN) "
               "SELECT PRO.FILMAT, PRO.CODMAT, UF.UF, '0', 1, '0', 'D', 'C', 40 FROM ZV_PRO PRO "
               "CROSS JOIN (VALUES ('SP'), ('PR'), ('RJ'), ('MG'), ('RS')) AS UF(UF) WHERE PRO.CODNCM = '99887766'");
    b->ExecSQL("INSERT INTO ZV_IMU (FILMAT, CODMAT, CODCID, SITTRI, RESISS) "
               "SELECT PRO.FILMAT, PRO.CODMAT, lpad(c::text, 6, ' '), 'N', 1 FROM ZV_PRO PRO "
               "CROSS JOIN generate_series(1, 3) AS c WHERE PRO.CODNCM = '99887766'");
    b->ExecSQL("INSERT INTO ZV_IFO (CODFIL, FILMAT, CODMAT, FILFOR, CODFOR, UF_ORI, ICMTIP, ORIPRO, PERIPI) "
               "SELECT '009', PRO.FILMAT, PRO.CODMAT, '001', '     8', UF.UF, '0', '0', 5 FROM ZV_PRO PRO "
               "CROSS JOIN (VALUES ('SP'), ('PR'), ('RJ')) AS UF(UF) WHERE PRO.CODNCM = '99887766'");
    for (const char* t : {"ZV_PRO", "ZV_IUF", "ZV_IMU", "ZV_IFO", "ZV_NCM"})
        b->ExecSQL(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
    g_dm = new TdmProduto(nullptr, b);
}

void CopiaPeloModulo()
{
    const auto federais = g_dm->LeModelo(TdmProduto::TParteModelo::Federais, QStringLiteral("009"), QStringLiteral("    0"));
    g_dm->CopiaModeloNCM(Ncm, QStringLiteral("009"), QStringLiteral("    0"), *federais);
}

// The same rows written by plain statements, the values written into their text.
void CopiaPorLiterais(QSqlDatabase& db)
{
    db.transaction();
    QSqlQuery q(db);
    q.exec("UPDATE ZV_PRO SET RESIPI = 1, RESIRR = 1, COD_EX = NULL, ISEPIS = 'F', SUBFED = 'F', RETCOF = 'T', SITIPI = '3', "
           "SITPIS = '01', SITCOF = '01', SITPISCOM = NULL, SITCOFCOM = NULL, TIPMPB = NULL, OBSMPB = NULL, VENPIS = 1.65, "
           "VENCOF = 7.6 WHERE CODNCM = '99887766' AND FILMAT || CODMAT <> '009    0'");
    QStringList produtos;
    q.exec("SELECT CODMAT FROM ZV_PRO WHERE CODNCM = '99887766' AND FILMAT || CODMAT <> '009    0' ORDER BY CODMAT");
    while (q.next())
        produtos << q.value(0).toString();
    for (const QString& codmat : produtos) {
        const QString chave = QStringLiteral("FILMAT = '009' AND CODMAT = '%1'").arg(codmat);
        for (const char* t : {"ZV_IUF", "ZV_IMU", "ZV_IFO"})
            q.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QLatin1String(t), chave));
        q.exec(QStringLiteral("INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM, SUBTRI, CALSUB, FLGRED, MVAVEN) "
                              "SELECT '009', '%1', ESTADO, REGESP, RESICM, SUBTRI, CALSUB, FLGRED, MVAVEN FROM ZV_IUF "
                              "WHERE FILMAT = '009' AND CODMAT = '    0'").arg(codmat));
        q.exec(QStringLiteral("INSERT INTO ZV_IMU (FILMAT, CODMAT, CODCID, SITTRI, RESISS) SELECT '009', '%1', CODCID, SITTRI, "
                              "RESISS FROM ZV_IMU WHERE FILMAT = '009' AND CODMAT = '    0'").arg(codmat));
        q.exec(QStringLiteral("INSERT INTO ZV_IFO (CODFIL, FILMAT, CODMAT, FILFOR, CODFOR, UF_ORI, ICMTIP, ORIPRO, PERIPI) "
                              "SELECT CODFIL, '009', '%1', FILFOR, CODFOR, UF_ORI, ICMTIP, ORIPRO, PERIPI FROM ZV_IFO "
                              "WHERE FILMAT = '009' AND CODMAT = '    0'").arg(codmat));
    }
    db.commit();
}

void BM_CopiaModeloPeloModulo(benchmark::State& state)
{
    Prepara();
    for (auto _ : state)
        CopiaPeloModulo();
}

void BM_CopiaPorLiterais(benchmark::State& state)
{
    Prepara();
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    for (auto _ : state)
        CopiaPorLiterais(db);
}

// Both copies in the same iteration, timed apart: "razao" is the module's time over the
// plain statements' time.
void BM_RazaoModuloSobreLiterais(benchmark::State& state)
{
    Prepara();
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    qint64 modulo = 0, literais = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        CopiaPeloModulo();
        modulo += t.nsecsElapsed();
        t.restart();
        CopiaPorLiterais(db);
        literais += t.nsecsElapsed();
    }
    state.counters["razao"] = literais > 0 ? double(modulo) / double(literais) : 0.0;
}
BENCHMARK(BM_CopiaPorLiterais)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_CopiaModeloPeloModulo)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_RazaoModuloSobreLiterais)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        DefineRespostaMensagens(nullptr);
        delete g_dm;
    });
}
