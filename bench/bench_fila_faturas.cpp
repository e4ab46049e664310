// The e-mail queue of the current-account invoices over 300 customers with one invoice of
// today each (one instalment with its Bradesco title, three billed entries, an e-mail in the
// credit record): the invoice query opened, the report's pages made, each page written as a
// JPEG picture, then the queue written by the invoice window (one ZV_MAI row per customer,
// each picture packed into its bundle under the public folder, one ZV_ANX row per page, one
// transaction), as pages per second; beside it, the same pages rendered to one PDF in the
// same run. Needs the scratch cluster of ./test (./scripts/bench bench_fila_faturas); ./test's
// smoke run uses 3 customers.
#include "ZVBench.h"
#include "ZVDIMPFA.h"
#include "ZVDIMPFARegras.h"
#include "ZVFIMPFA.h"
#include "ZVRDispositivos.h"
#include "ZVRIMPFA.h"
#include "ZVRRelatorio.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>

namespace {

int g_clientes = 0;
bool g_preparado = false;
// Holds the public folder of the run and the PDF. It is a plain pointer, deleted in main, because
// the folder has to last through both benchmarks.
QTemporaryDir* g_pasta = nullptr;

void CriaFaturas(TZConnection* b, int clientes)
{
    // These two expressions build the customer and invoice keys for all the inserts, so the rows
    // join: i = 1 gives '700001', and '7000001' with three blanks before it to fill ten positions.
    const QString cod = QStringLiteral("LPAD(CAST(700000 + i AS VARCHAR(6)), 6, ' ')");
    const QString seq = QStringLiteral("LPAD(CAST(7000000 + i AS VARCHAR(10)), 10, ' ')");
    // Pointing the configured file path at the temporary folder keeps the bundles of the queue out
    // of any real directory. The folder must therefore exist before this function is called.
    b->ExecSQL("UPDATE ZV_CFG SET ABATER_DESCONTO_NF = 'F', SERIE_FAT_CC = '1', PATH_ARQUIVOS = " + SqlLiteral(g_pasta->path()));
    b->ExecSQL("UPDATE ZV_USU SET E_MAIL = 'bench@tarvix.com.br' WHERE FILUSU = '001' AND CODUSU = '  1'");
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NUMDOC, SIGNAT, GLOBAL, FLGTIP, SIMPLE, DATOPE)"
                              " SELECT '001', %1, 'FROTA BENCH ' || i, 'BENCH', '11222333000181', 0, 'I', 1, 'F', DATE '2019-01-01'"
                              " FROM generate_series(1, %2) AS i").arg(cod).arg(clientes));
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_SPC (FILCLI, CODCLI, E_MAIL) SELECT '001', %1, 'frota' || i || '@bench.com.br'"
                              " FROM generate_series(1, %2) AS i").arg(cod).arg(clientes));
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, TIPEND, ENDERE, NUMERO, NOMCID, SIGEST, ENDCOB,"
                              " SIGNAT) SELECT '001', %1, '001', 1, 2, 'RUA BENCH', '1', 'RIO CLARO', 'SP', 'T', 0"
                              " FROM generate_series(1, %2) AS i").arg(cod).arg(clientes));
    // Invoices are dated today because both benchmarks open the query for the current date. The
    // value of 300 agrees with the single instalment, its title and the three entries of 100
    // below.
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, NUMECF, CODSER, NUMNOT, FLGEST, VLRLIQ,"
                              " VLRNOT, FILPGT, CODPGT, FILCOB, ENDCOB) SELECT '001', %1, '001', %2, CURRENT_DATE + TIME '08:00',"
                              " '000', '1', CAST(7000000 + i AS VARCHAR(10)), 'I', 300, 300, '001', '896', '001', 1"
                              " FROM generate_series(1, %3) AS i").arg(seq, cod).arg(clientes));
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, PORTAD, TIPCCC, CODMOE,"
                              " SIGNAT) SELECT '001', %1, ' 1', ' 0', CURRENT_DATE + 30, 300, 'A', 2, 1, 0, 0"
                              " FROM generate_series(1, %2) AS i").arg(seq).arg(clientes));
    // The first placeholder appears twice, as the title's own sequence and as that of the
    // instalment it collects, and a single argument fills both. The bank number is zero-padded to
    // eleven digits: i = 1 gives 00000000001.
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_TIT (CODFIL, SEQUEN, FILREC, SEQREC, PARREC, SUBREC, PORTAD, NOSNUM, DATVEN, VLRTIT,"
                              " FLGEST, CODBCO, NUMAGE, CTACRR, CODCCB, CODECB) SELECT '001', %1, '001', %1, ' 1', ' 0', 2,"
                              " LPAD(CAST(i AS VARCHAR(11)), 11, '0'), CURRENT_DATE + 30, 300, 'A', '237', '1234', '0012345', 1, 2"
                              " FROM generate_series(1, %2) AS i").arg(seq).arg(clientes));
    // Multiplying i by 10 leaves room for the three entries of each customer without repeated
    // numbers: i = 1 gives 70000011 to 70000013, i = 2 starts at 70000021. The entries are created
    // already linked to their invoice, so no billing run is needed first.
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_CCC (CODFIL, SEQUEN, FILCLI, CODCLI, TIPCCC, VLRLAN, DATOPE, STATUS, FILFAT, SEQFAT,"
                              " NUMDOC, COMPLE) SELECT '001', LPAD(CAST(70000000 + i * 10 + l AS VARCHAR(10)), 10, ' '), '001', %1,"
                              " 1, -100, CURRENT_DATE - l, 'A', '001', %2, 'CUPOM ' || l, 'DIESEL'"
                              " FROM generate_series(1, %3) AS i, generate_series(1, 3) AS l").arg(cod, seq).arg(clientes));
    for (const char* t : {"ZV_CLI", "ZV_VEN", "ZV_REC", "ZV_TIT", "ZV_CCC", "ZV_END", "ZV_SPC"})
        b->ExecSQL(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
}

void Prepara()
{
    if (g_preparado)
        return;
    g_preparado = true;
    // Created before CriaFaturas, which writes its path into the configuration.
    g_pasta = new QTemporaryDir;
    ConectaBancoBench();
    IniciaEstadoSessao();
    TipoBancoSessao = 1;
    FilialAtual = FilialUsuario = QStringLiteral("001");
    CodigoUsuario = QStringLiteral("  1");
    ApelidoUsuario = QStringLiteral("GERENTE");
    // No message is expected in this flow, so one that appears stops the run with its text and is
    // not answered silently. The return after the throw is never reached; it gives the lambda its
    // integer result type.
    DefineRespostaMensagens([](const TMensagemMostrada& m) {
        throw std::runtime_error(("mensagem inesperada: " + m.mensagem).toStdString());
        return int(idOK);
    });
    g_clientes = BenchFumaca() ? 3 : 300;
    CriaFaturas(ConexaoPadrao(), g_clientes);
}

// The invoices of the bench with an e-mail (the demo's own are left out by the customer range).
QString Filtro() { return QStringLiteral("AND CLI.CODCLI BETWEEN '700001' AND '700999'"); }

void BM_FilaEmails(benchmark::State& state)
{
    Prepara();
    TfrmImprimeFatura janela(nullptr, CriaDmImprimeFatura());
    // The window lives on the stack, so Qt must not delete it when it closes.
    janela.setAttribute(Qt::WA_DeleteOnClose, false);
    janela.show();
    // Selects account type 1 by its data and not by its position in the list; it is the type of
    // the entries and instalments created above.
    janela.luContaCorrente->setCurrentIndex(janela.luContaCorrente->findData(QStringLiteral("1")));
    // The window's own module is used, so the query opened here is the one GeraEmails works on.
    TdmImprimeFatura* dm = janela.Dm();
    qint64 paginas = 0;
    for (auto _ : state) {
        dm->AbreConsulta(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), 1, Filtro());
        TfrmRelatorioFatura relatorio(dm);
        const QVector<TRBPagina> pg = relatorio.rpFatura->Paginas();
        // The pictures have to be on disk before GeraEmails runs, since the queue packs them into
        // its bundles.
        GravaDispositivo(QStringLiteral("GraphicFile"), pg, ObtemPastaTemporaria() + QStringLiteral("IMGxxxx.jpg"));
        janela.GeraEmails();
        paginas += pg.size();
        // Checking and emptying the queue are kept out of the pages per second.
        state.PauseTiming();
        // The count has no filter, so it is right only because the table is emptied after each
        // iteration. Attachments, pages and customers must all be equal: 300 of each in a full
        // run, 3 in the smoke run.
        const int anexos = ConexaoPadrao()->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM ZV_ANX")).toInt();
        if (anexos != pg.size() || pg.size() != g_clientes)
            state.SkipWithError("a fila não tem uma página por cliente");
        ConexaoPadrao()->ExecSQL(QStringLiteral("DELETE FROM ZV_ANX"));
        ConexaoPadrao()->ExecSQL(QStringLiteral("DELETE FROM ZV_MAI"));
        dm->RestauraConsulta();
        state.ResumeTiming();
    }
    // The library divides the total by the measured time, without the paused parts: 600 pages in
    // 20 seconds would show as 30.
    state.counters["paginas_por_s"] = benchmark::Counter(double(paginas), benchmark::Counter::kIsRate);
}

void BM_PaginasPdf(benchmark::State& state)
{
    Prepara();
    TdmImprimeFatura* dm = CriaDmImprimeFatura();
    qint64 paginas = 0;
    for (auto _ : state) {
        dm->AbreConsulta(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), 1, Filtro());
        TfrmRelatorioFatura relatorio(dm);
        const QVector<TRBPagina> pg = relatorio.rpFatura->Paginas();
        // The same file name is used in each iteration, so the folder does not grow with the
        // number of runs.
        GravaPDF(pg, g_pasta->filePath(QStringLiteral("faturas.pdf")));
        paginas += pg.size();
        state.PauseTiming();
        dm->RestauraConsulta();
        state.ResumeTiming();
    }
    state.counters["paginas_por_s"] = benchmark::Counter(double(paginas), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_FilaEmails)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(2));
BENCHMARK(BM_PaginasPdf)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(2));

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        DefineRespostaMensagens(nullptr);
        // The module is released before the folder, whose destructor also removes the bundles and
        // the PDF from disk.
        delete dmImprimeFatura;
        delete g_pasta;
    });
}
