// The Sintegra file of one branch and month holding 200,000 coupon items (20,000 coupons of ten
// items on printer 001, spread over twenty printer days with their Z reductions): the writer
// (its own connection, sale types, work tables filled, records 10 to 90 written, rolled back)
// against a bare SELECT of the same sales and items joined as the work tables hold them,
// written to a file line by line, in the same run. "razao" of BM_RazaoArquivoSintegra is
// what to watch. Needs the scratch cluster of ./test (./scripts/bench bench_sintegra); ./test's
// smoke run uses 20 coupons.
#include "ZVBench.h"
#include "../tests/exchange_sintegra/ZVTesteSintegra.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

bool g_preparado = false;
QTemporaryDir* g_pasta = nullptr;
qint64 g_cupons = 0, g_itens = 0;

const int ItensPorCupom = 10;
const int Produtos = 100;

void Prepara()
{
    if (g_preparado)
        return;
    g_preparado = true;
    g_pasta = new QTemporaryDir;
    ConectaBancoBench();
    TZConnection* b = ConexaoPadrao();
    ZVSintegraTeste::CriaCenario(b);
    g_cupons = BenchFumaca() ? 20 : 20000;
    g_itens = g_cupons * ItensPorCupom;
    // A hundred products of branch 091, each with its grade item.
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, TIPPRO, UNIDAD, CODNCM)"
                              " SELECT '091', LPAD(CAST(91100 + p AS VARCHAR(6)), 6, '0'), 'PRODUTO BENCH ' || p, '0', 'UN', '10063021'"
                              " FROM generate_series(1, %1) AS p").arg(Produtos));
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, SEQUEN)"
                              " SELECT '091', LPAD(CAST(91100 + p AS VARCHAR(6)), 6, '0'), 0, 0, 'BENCH' || p, '091', 1,"
                              " LPAD(CAST(91100000 + p AS VARCHAR(10)), 10, ' ') FROM generate_series(1, %1) AS p").arg(Produtos));
    // The coupons over the twenty days from 11/11/2026, numbered on from the fixture's 4503.
    const QString dia = QStringLiteral("(pg_catalog.date '2026-11-11' + CAST(MOD(i, 20) AS INTEGER))");
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, DATFIS, NUMECF, CODSER, NUMNOT, MODNOT,"
                              " FLGEST, VLRLIQ, VLRNOT, CNT_RO)"
                              " SELECT '091', LPAD(CAST(9200000 + i AS VARCHAR(10)), 10, ' '), '091', '  9101',"
                              " %1 + INTERVAL '9 hours' + i * INTERVAL '1 second', %1, '001', 'CF',"
                              " LPAD(CAST(4503 + i AS VARCHAR(9)), 9, ' '), '2D', 'A', 100, 100, 1 FROM generate_series(1, %2) AS i")
                   .arg(dia).arg(g_cupons));
    // Ten items of 10.00 each: odd items taxed at 18%, even ones under substitution.
    const QString par = QStringLiteral("MOD(k, 2) = 1");
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, VLRMOV,"
                              " ICMTIP, TAX001, NATFIS, BASICM, CODCST, VEN_DATHOR)"
                              " SELECT '091', LPAD(CAST(9200000 + i AS VARCHAR(10)), 10, ' '), k, '091',"
                              " LPAD(CAST(91101 + MOD(i + k, %1) AS VARCHAR(6)), 6, '0'), 0, 0, '0', 1, 10.00,"
                              " CASE WHEN %4 THEN '0' ELSE '3' END, CASE WHEN %4 THEN 18 ELSE 0 END,"
                              " CASE WHEN %4 THEN '5102' ELSE '5405' END, CASE WHEN %4 THEN 10.00 END,"
                              " CASE WHEN %4 THEN '000' ELSE '060' END, %5 + INTERVAL '9 hours' + i * INTERVAL '1 second'"
                              " FROM generate_series(1, %2) AS i CROSS JOIN generate_series(1, %3) AS k")
                   .arg(Produtos).arg(g_cupons).arg(ItensPorCupom).arg(par, dia));
    // Each day's Z reduction (its totalisers make the printer day).
    for (const char* totali : {"CANC", "1800", "SUBS"})
        b->ExecSQL(QStringLiteral("INSERT INTO ZV_ECF (CODFIL, NUMECF, DATOPE, TOTALI, TIPTOT, NUMSER, CNT_RZ, CNTOPE, VLRTOT, VLRBAS,"
                                  " VLR_GT, CODSER, CNT_RO) SELECT '091', '001', pg_catalog.date '2026-11-11' + d, '%1',"
                                  " CASE WHEN '%1' = '1800' THEN 'M' ELSE 'O' END, 'BE091234567890', 46 + d, 4503 + %2 * (d + 1) / 20,"
                                  " CASE '%1' WHEN '1800' THEN 9000 WHEN 'SUBS' THEN 50000 ELSE 0 END,"
                                  " CASE WHEN '%1' = '1800' THEN 50000 ELSE 0 END, 20000 + 100000 * d, 'CF', 1"
                                  " FROM generate_series(0, 19) AS d").arg(QLatin1String(totali)).arg(g_cupons));
    // The printer days the reductions made: their first coupon and restart counter.
    b->ExecSQL(QStringLiteral("UPDATE TR_ECF SET CUPINI = 4504 + %1 * (CAST(DATOPE AS pg_catalog.date) - pg_catalog.date '2026-11-11') / 20, INTERV = 1"
                              " WHERE CODFIL = '091' AND NUMECF = '001' AND DATOPE >= pg_catalog.date '2026-11-11'")
                   .arg(g_cupons));
    for (const char* t : {"ZV_VEN", "ZV_IVE", "ZV_ECF", "TR_ECF", "ZV_GRA", "ZV_PRO"})
        b->ExecSQL(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
    FilialAtual = FilialUsuario = QStringLiteral("091");
    DefineRespostaMensagens([](const TMensagemMostrada& m) {
        if (m.mensagem.endsWith(QStringLiteral("gerado com sucesso.")))
            return int(idOK);
        throw std::runtime_error(("mensagem inesperada: " + m.mensagem).toStdString());
    });
}

// Lines of record type 60I in the file written (one per coupon item).
qint64 LinhasItens(const QString& nome)
{
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    qint64 n = 0;
    while (!f.atEnd())
        n += f.readLine().startsWith("60I");
    return n;
}

// The writer: the month of branch 091 with records 54, 60I, 60D and 60R.
qint64 Arquivo()
{
    const QString nome = g_pasta->filePath(QStringLiteral("SINT.TXT"));
    TOpcoesSintegra o = ZVSintegraTeste::Opcoes(BancoBench(), QStringLiteral("091"), nome);
    QElapsedTimer t;
    t.start();
    bool ok = false;
    {
        TSintegra s(o);
        ok = s.Gera();
    }
    const qint64 ns = t.nsecsElapsed();
    // The fixture's two coupon items of 10/11 come on top of the bench's.
    return ok && LinhasItens(nome) == g_itens + 3 ? ns : -1;
}

// The same sales and items, as the work tables take them, selected bare and written to a file.
qint64 Simples()
{
    const QString sql = QStringLiteral(
        "SELECT VEN.CODFIL, VEN.SEQUEN, VEN.NUMNOT, VEN.DATHOR, VEN.NUMECF, IVE.NUMITE, GRA.SEQUEN AS CODIGO, IVE.QTDMOV,"
        " IVE.VLRMOV, IVE.ICMTIP, IVE.TAX001 FROM ZV_VEN VEN"
        " INNER JOIN ZV_FIS FIS ON FIS.CODSER = VEN.CODSER AND FIS.SUBSER = VEN.NUMECF AND FIS.ORIGEM = 'V' AND FIS.EXPORT = 'T'"
        " INNER JOIN ZV_IVE IVE ON IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN"
        " INNER JOIN ZV_GRA GRA ON GRA.FILMAT = IVE.FILMAT AND GRA.CODMAT = IVE.CODMAT AND GRA.CODCOR = IVE.CODCOR"
        " AND GRA.CODTAM = IVE.CODTAM"
        " WHERE VEN.CODFIL = '091' AND VEN.CODSER = 'CF' AND VEN.FLGEST <> 'C'"
        " AND VEN.DATHOR >= TIMESTAMP '2026-11-01 00:00:00' AND VEN.DATHOR < TIMESTAMP '2026-12-01 00:00:00'");
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    QFile f(g_pasta->filePath(QStringLiteral("SIMPLES.TXT")));
    QElapsedTimer t;
    t.start();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    QTextStream saida(&f);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        return -1;
    qint64 linhas = 0;
    const int colunas = 11;
    while (q.next()) {
        for (int c = 0; c < colunas; ++c)
            saida << q.value(c).toString();
        saida << QStringLiteral("\r\n");
        ++linhas;
    }
    saida.flush();
    f.close();
    const qint64 ns = t.nsecsElapsed();
    return linhas == g_itens + 3 ? ns : -1;
}

void BM_RazaoArquivoSintegra(benchmark::State& state)
{
    Prepara();
    MedeRazaoBench(state, double(g_itens), Arquivo, Simples, "o arquivo do Sintegra não trouxe os itens dos cupons");
}

BENCHMARK(BM_RazaoArquivoSintegra)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));

} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        DefineRespostaMensagens(nullptr);
        delete g_pasta;
        g_pasta = nullptr;
    });
}
