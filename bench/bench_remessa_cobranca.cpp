// The CNAB 240 remittance of one bank account with 10,000 pending entry instructions (one
// title per sale): the file written and logged line by line (ZV_ENV, ZV_IEN) by the remittance
// writer, answered No so that every run writes the same file, beside the six line views
// selected alone in the same run; the writer's counter "razao" is its time over the views'
// time. Needs the scratch cluster of ./test (./scripts/bench bench_remessa_cobranca); ./test's
// smoke run uses 20 instructions.
#include "ZVBench.h"
#include "ZVDREMTIT.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

// Both benchmarks call Prepara, and this flag lets only the first call insert rows; a second pass
// would insert the same keys again.
bool g_preparado = false;
int g_titulos = 0;
QTemporaryDir* g_pasta = nullptr;
// Mean seconds of one read of the views, left by BM_VisoesRemessa for BM_EscreveRemessa to divide
// by. It stays 0 when the views benchmark did not run, as under a filter.
double g_segundosVisoes = 0;

// The account to be exported. Its bank, branch, account and CODCCB must equal the literals Prepara
// writes into ZV_CTB and ZV_TIT, or the titles would not belong to it.
TPortadorRemessa Conta()
{
    TPortadorRemessa p;
    p.codbco = QStringLiteral("907");
    p.numage = QStringLiteral("1234");
    p.ctacrr = QStringLiteral("56789");
    p.codccb = 1;
    return p;
}

// Connects, sets the session's user and branch, installs the message answers and fills the tables.
// The connection comes first because the inserts use it.
void Prepara()
{
    if (g_preparado)
        return;
    g_preparado = true;
    g_pasta = new QTemporaryDir;
    ConectaBancoBench();
    IniciaEstadoSessao();
    TipoBancoSessao = 1;
    FilialAtual = FilialUsuario = QStringLiteral("001");
    CodigoUsuario = QStringLiteral("  1");
    ApelidoUsuario = QStringLiteral("GERENTE");
    // Stands in for the user. Of the messages of type 3 and up, only the one about an existing
    // file gets Yes; the others get No. The success message gets OK, and anything else throws, so
    // an unforeseen message ends the run instead of being answered blindly.
    DefineRespostaMensagens([](const TMensagemMostrada& m) {
        if (m.tipo >= 3) // overwrite the file of the last run; the file not confirmed
            return m.mensagem.startsWith(QStringLiteral("O arquivo já existe")) ? int(idYes) : int(idNo);
        if (m.mensagem == QStringLiteral("Gravação efetuada com sucesso!"))
            return int(idOK);
        throw std::runtime_error(("mensagem inesperada: " + m.mensagem).toStdString());
    });
    g_titulos = BenchFumaca() ? 20 : 10000;
    TZConnection* b = ConexaoPadrao();
    // SQL for the key of sale i: 9070000 + i, padded on the left with spaces to ten characters, so
    // i = 1 gives three spaces and 9070001. Sales, titles and instructions all use it, which is
    // what ties them together.
    const QString seq = QStringLiteral("LPAD(CAST(9070000 + i AS VARCHAR(10)), 10, ' ')");
    b->ExecSQL(QStringLiteral("INSERT INTO TD_BCO (CBANCO, NBANCO, PRXREM) VALUES ('907', 'BANCO 907', 1)"));
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_CTB (FILCTA, SEQCTA, TIPCTA, CODBCO, NUMAGE, CTACRR) VALUES ('001', '      9071', 'N', '907', '1234', '56789')"));
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, FILCOB, ENDCOB, NUMECF, CODSER, NUMNOT, DATHOR)"
                              " SELECT '001', %1, '001', '     7', '001', 1, '001', '1', CAST(i AS VARCHAR(9)), CURRENT_DATE"
                              " FROM generate_series(1, %2) AS i").arg(seq).arg(g_titulos));
    // The sale's key serves both as the title's own SEQUEN and as its SEQREC. The first arg fills
    // every %1 and brings no markers of its own, so the second reaches only %2. Title 1 is worth
    // 101, title 2 is worth 102.
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_TIT (CODFIL, SEQUEN, FILREC, SEQREC, PARREC, SUBREC, CODBCO, NUMAGE, CTACRR, CODCCB,"
                              " NOSNUM, DATVEN, VLRTIT, FLGEST) SELECT '001', %1, '001', %1, ' 1', ' 0', '907', '1234', '56789', 1,"
                              " CAST(i AS VARCHAR(20)), CURRENT_DATE + 30, 100 + i, 'A' FROM generate_series(1, %2) AS i")
                   .arg(seq).arg(g_titulos));
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_IXT (CODFIL, SEQTIT, CODREM, REMBCO) SELECT '001', %1, 1, '01'"
                              " FROM generate_series(1, %2) AS i").arg(seq).arg(g_titulos));
    // Refreshes the planner's statistics after the bulk inserts; otherwise the first queries could
    // be planned as if the tables were still empty.
    for (const char* t : {"ZV_VEN", "ZV_TIT", "ZV_IXT"})
        b->ExecSQL(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
}

void BM_VisoesRemessa(benchmark::State& state)
{
    Prepara();
    const TPortadorRemessa p = Conta();
    QElapsedTimer relogio;
    qint64 nanos = 0, vezes = 0;
    for (auto _ : state) {
        relogio.start();
        // The query object is created inside the timed part, so setting the text and the
        // parameters counts along with fetching the rows.
        TZQuery q(ConexaoPadrao());
        q.SQL().Assign(TdmRemTitulo::SqlRegistros());
        q.ParamByName(QStringLiteral("CODBCO")).SetValue(p.codbco);
        q.ParamByName(QStringLiteral("NUMAGE")).SetValue(p.numage);
        q.ParamByName(QStringLiteral("CTACRR")).SetValue(p.ctacrr);
        q.ParamByName(QStringLiteral("CODFIL")).SetValue(QStringLiteral("001"));
        q.Open();
        int n = 0;
        // Reading LINHA from each row makes the loop go through the whole result, and the count of
        // non-empty lines is what the check below uses.
        for (q.First(); !q.Eof(); q.Next())
            n += q.FieldByName(QStringLiteral("LINHA")).AsString().size() > 0;
        benchmark::DoNotOptimize(n);
        nanos += relogio.nsecsElapsed();
        ++vezes;
        // Each title gives two lines and the file has four more whatever its size: 20 titles make
        // 44 lines and 10,000 make 20,004. Any other count means the test data and the views no
        // longer agree.
        if (n != 2 * g_titulos + 4)
            state.SkipWithError("linhas inesperadas");
    }
    g_segundosVisoes = double(nanos) / double(vezes) / 1e9;
}

// Times Exporta alone; the module is created before the loop. Each iteration writes to the same
// path, so from the second one on the file already exists and the overwrite question is answered
// Yes.
void BM_EscreveRemessa(benchmark::State& state)
{
    Prepara();
    TdmRemTitulo dm(nullptr, ConexaoPadrao());
    const QString arquivo = g_pasta->filePath(QStringLiteral("REM907.TXT"));
    QElapsedTimer relogio;
    qint64 nanos = 0, vezes = 0;
    for (auto _ : state) {
        relogio.start();
        if (!dm.Exporta(Conta(), QStringLiteral("001"), arquivo))
            state.SkipWithError("arquivo não gravado");
        nanos += relogio.nsecsElapsed();
        ++vezes;
    }
    if (g_segundosVisoes > 0)
        state.counters["razao"] = double(nanos) / double(vezes) / 1e9 / g_segundosVisoes;
}

} // namespace

// The order of these two lines matters: benchmarks run as registered, and the writer's ratio needs
// the time the views leave behind.
BENCHMARK(BM_VisoesRemessa)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_EscreveRemessa)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(2));

int main(int argc, char** argv)
{
    // Clears the message handler and deletes the temporary folder, which removes the written file
    // from disk. If no benchmark ran the pointer is null, and deleting it does nothing.
    return ExecutaBench(argc, argv, [] {
        DefineRespostaMensagens(nullptr);
        delete g_pasta;
    });
}
