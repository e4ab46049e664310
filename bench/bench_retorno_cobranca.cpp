// The bank's CNAB 240 return of 20,000 title records (10,000 titles, each a T and a U
// segment, every one matching a title of this system): the file read, checked and stored
// (ZV_HTB, ZV_LTB, ZV_RTB, the database settling each record) by the return import, beside
// reading the same file and splitting its lines in the same run; the import's counter
// "razao" is its time over the reading's. Needs the scratch cluster of ./test
// (./scripts/bench bench_retorno_cobranca); ./test's smoke run uses 20 records.
#include "ZVBench.h"
#include "ZVDCOBBAN.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

bool g_preparado = false;
QTemporaryDir* g_pasta = nullptr;
QString g_arquivo;
// Mean seconds of one plain read of the file, left by BM_LeituraRetorno as the divisor for the
// import's ratio; 0 when that benchmark did not run.
double g_segundosLeitura = 0;

// Writes a number in decimal, filled with zeros on the left to n characters: Z(42, 5) gives 00042.
// A number with more than n digits is not cut and would run into the next field.
QString Z(qlonglong v, int n) { return QStringLiteral("%1").arg(v, n, 10, QLatin1Char('0')); }

// One line of the file, starting as 240 spaces, so a position that is never set stays blank.
struct TLinhaBench {
    QString t = QString(240, QLatin1Char(' '));
    // Puts a text at a position counted from 1, over what is there, and returns the line so that
    // calls can be chained. A later call wins where two overlap. The text must end by position
    // 240, or the line grows longer.
    TLinhaBench& Poe(int pos, const QString& v)
    {
        t.replace(pos - 1, v.size(), v);
        return *this;
    }
};

// The return file: header, one batch of T and U segments, trailers.
void EscreveArquivo(int titulos)
{
    QFile f(g_arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("arquivo de retorno");
    // Latin-1 gives one byte per character, so each line takes 240 bytes plus the CR and LF that
    // BM_LeituraRetorno splits on.
    const auto escreve = [&f](const TLinhaBench& l) { f.write(l.t.toLatin1() + "\r\n"); };
    TLinhaBench h;
    h.Poe(1, "907").Poe(4, "0000").Poe(8, "0").Poe(18, "2").Poe(19, "61987453000148").Poe(53, "01234").Poe(59, "000000056789");
    h.Poe(143, "2").Poe(144, "15012027103000").Poe(158, "000001").Poe(164, "084").Poe(167, "01600");
    escreve(h);
    TLinhaBench lh;
    lh.Poe(1, "907").Poe(4, "0001").Poe(8, "1").Poe(14, "042").Poe(18, "2").Poe(19, "061987453000148").Poe(54, "01234");
    lh.Poe(60, "000000056789").Poe(184, "00000001").Poe(192, "1501202700000000");
    escreve(lh);
    // Numbers the segments through the whole batch, two per title: title 1 gets 1 and 2, and
    // 10,000 titles end at 20,000, within the five digits of the field.
    int reg = 0;
    for (int i = 1; i <= titulos; ++i) {
        TLinhaBench t;
        t.Poe(1, "907").Poe(4, "0001").Poe(8, "3").Poe(9, Z(++reg, 5)).Poe(14, "T").Poe(16, "06").Poe(18, "012345000000056789607");
        // These values must agree with the rows Prepara inserts into ZV_TIT: the number i is its
        // NOSNUM, 10012027 its due date of 2027-01-10, and the amount its VLRTIT in cents. Title 1
        // is worth 101.00 and is written as 10100 with zeros in front.
        t.Poe(38, QString::number(i)).Poe(58, "1").Poe(74, "10012027").Poe(82, Z((100 + i) * 100, 15)).Poe(97, "90701234");
        // Branch and sequence of the title, 001/9070001 for the first one, matching CODFIL and
        // SEQUEN without its padding.
        t.Poe(106, QStringLiteral("001/%1").arg(9070000 + i)).Poe(131, "09").Poe(133, "1").Poe(134, "000000000000000");
        t.Poe(199, Z(0, 25));
        escreve(t);
        TLinhaBench u;
        // The zeros cover positions 18 to 137 and must go in first, because the amount at 78 is
        // then written over part of them.
        u.Poe(1, "907").Poe(4, "0001").Poe(8, "3").Poe(9, Z(++reg, 5)).Poe(14, "U").Poe(16, "06").Poe(18, QString(120, QLatin1Char('0')));
        u.Poe(78, Z((100 + i) * 100, 15)).Poe(138, "2001202721012027").Poe(154, "0000").Poe(166, Z(0, 15)).Poe(211, "000");
        escreve(u);
    }
    TLinhaBench lt;
    // The count takes in the segments, the batch header and this trailer: 20,002 for 10,000
    // titles.
    lt.Poe(1, "907").Poe(4, "0001").Poe(8, "5").Poe(18, Z(reg + 2, 6)).Poe(24, QString(92, QLatin1Char('0')));
    escreve(lt);
    TLinhaBench at;
    // One batch, and a line count that adds the file's header and this trailer to the batch's
    // lines: 20,004 for 10,000 titles.
    at.Poe(1, "907").Poe(4, "9999").Poe(8, "9").Poe(18, Z(1, 6)).Poe(24, Z(reg + 4, 6)).Poe(30, Z(0, 6));
    escreve(at);
}

// Prepares the session, the database rows and the file once for both benchmarks. The same number
// of titles goes into the inserts and the file, so each record finds its title.
void Prepara()
{
    if (g_preparado)
        return;
    g_preparado = true;
    g_pasta = new QTemporaryDir;
    g_arquivo = g_pasta->filePath(QStringLiteral("RET907.TXT"));
    ConectaBancoBench();
    IniciaEstadoSessao();
    TipoBancoSessao = 1;
    FilialAtual = FilialUsuario = QStringLiteral("001");
    CodigoUsuario = QStringLiteral("  1");
    ApelidoUsuario = QStringLiteral("GERENTE");
    // Only the success message is accepted. Any other throws, so an import that complains about
    // the file ends the run with that text instead of being timed.
    DefineRespostaMensagens([](const TMensagemMostrada& m) {
        if (m.mensagem.startsWith(QStringLiteral("Processo encerrado com êxito.")))
            return int(idOK);
        throw std::runtime_error(("mensagem inesperada: " + m.mensagem).toStdString());
    });
    const int titulos = BenchFumaca() ? 10 : 10000;
    TZConnection* b = ConexaoPadrao();
    const QString seq = QStringLiteral("LPAD(CAST(9070000 + i AS VARCHAR(10)), 10, ' ')");
    // Gives the branch the same registration number that the file carries at position 19 of its
    // header and, with a zero in front, in the batch header.
    b->ExecSQL(QStringLiteral("UPDATE TD_FIL SET CGCFIL = '61987453000148' WHERE CODFIL = '001'"));
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, FILCOB, ENDCOB, NUMECF, CODSER, NUMNOT, DATHOR)"
                              " SELECT '001', %1, '001', '     7', '001', 1, '001', '1', CAST(i AS VARCHAR(9)), CURRENT_DATE"
                              " FROM generate_series(1, %2) AS i").arg(seq).arg(titulos));
    // The due date is fixed, not relative to today, because the file states the same date.
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_TIT (CODFIL, SEQUEN, FILREC, SEQREC, PARREC, SUBREC, CODBCO, NUMAGE, CTACRR, CODCCB,"
                              " NOSNUM, DATVEN, VLRTIT, FLGEST) SELECT '001', %1, '001', %1, ' 1', ' 0', '907', '1234', '56789', 1,"
                              " CAST(i AS VARCHAR(20)), DATE '2027-01-10', 100 + i, 'A' FROM generate_series(1, %2) AS i")
                   .arg(seq).arg(titulos));
    for (const char* t : {"ZV_VEN", "ZV_TIT"})
        b->ExecSQL(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
    EscreveArquivo(titulos);
}

void BM_LeituraRetorno(benchmark::State& state)
{
    Prepara();
    QElapsedTimer relogio;
    qint64 nanos = 0, vezes = 0;
    for (auto _ : state) {
        relogio.start();
        QFile f(g_arquivo);
        if (!f.open(QIODevice::ReadOnly))
            state.SkipWithError("arquivo");
        // The file ends with a line break, so the split gives one empty piece after the last line.
        const QStringList linhas = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        benchmark::DoNotOptimize(linhas.size());
        nanos += relogio.nsecsElapsed();
        ++vezes;
    }
    g_segundosLeitura = double(nanos) / double(vezes) / 1e9;
}

// Each iteration imports the same file, and one that returns false marks the benchmark as failed.
// Creating the module stays outside the measured time.
void BM_ImportaRetorno(benchmark::State& state)
{
    Prepara();
    TdmCobBan dm(nullptr, ConexaoPadrao());
    QElapsedTimer relogio;
    qint64 nanos = 0, vezes = 0;
    for (auto _ : state) {
        relogio.start();
        if (!dm.Importa(g_arquivo))
            state.SkipWithError("retorno não gravado");
        nanos += relogio.nsecsElapsed();
        ++vezes;
    }
    if (g_segundosLeitura > 0)
        state.counters["razao"] = double(nanos) / double(vezes) / 1e9 / g_segundosLeitura;
}

} // namespace

// The reading must be registered first, since the import's ratio divides by the time it stores.
BENCHMARK(BM_LeituraRetorno)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));
BENCHMARK(BM_ImportaRetorno)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(2));

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        DefineRespostaMensagens(nullptr);
        delete g_pasta;
    });
}
