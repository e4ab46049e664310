// Packing and unpacking a 10 MB file with the .cpt bundle (its own predictor compression)
// against zlib's deflate and inflate of the same bytes in the same run, file to file.
// The counter "tamanho" is the size written; compare it with the 10 MB of the source.
// Run: ./build/bench/bench_bundle
#include "uCompact.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "ZVBenchIteracoes.h"
#include <benchmark/benchmark.h>
#include <memory>
#include <zlib.h>

namespace {
std::unique_ptr<QTemporaryDir> g_dir;
QString g_fonte;
constexpr int kTamanho = 10 * 1024 * 1024;

QString Caminho(const char* nome) { return g_dir->path() + "/" + nome; }

QByteArray Le(const QString& arquivo)
{
    QFile f(arquivo);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
void Grava(const QString& arquivo, const QByteArray& dados)
{
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(dados);
}

// A report as the e-mail queue packs it: lines of a sales listing with varying numbers.
void Prepara()
{
    if (g_dir)
        return;
    g_dir = std::make_unique<QTemporaryDir>();
    QByteArray dados;
    dados.reserve(kTamanho + 200);
    quint32 x = 12345;
    for (int linha = 0; dados.size() < kTamanho; ++linha) {
        x = x * 1103515245u + 12345u;
        dados += QStringLiteral("%1;001;%2;CLIENTE %3 LTDA;%4/%5/2024;%6,%7;VENDEDOR %8\r\n")
                     .arg(linha, 8, 10, QLatin1Char('0'))
                     .arg(x % 100000)
                     .arg((x >> 8) % 5000)
                     .arg((x >> 3) % 28 + 1, 2, 10, QLatin1Char('0'))
                     .arg((x >> 5) % 12 + 1, 2, 10, QLatin1Char('0'))
                     .arg((x >> 7) % 100000)
                     .arg((x >> 11) % 100, 2, 10, QLatin1Char('0'))
                     .arg((x >> 13) % 40)
                     .toLatin1();
    }
    dados.truncate(kTamanho);
    g_fonte = Caminho("relatorio.txt");
    Grava(g_fonte, dados);
}

void BM_PacoteCompacta(benchmark::State& state)
{
    Prepara();
    for (auto _ : state) {
        TCompactFile c;
        c.MostreProgresso = false;
        c.Files << g_fonte;
        c.CompactaComprimido(Caminho("relatorio.cpt"));
    }
    state.counters["tamanho"] = double(QFile(Caminho("relatorio.cpt")).size());
    state.SetBytesProcessed(int64_t(state.iterations()) * kTamanho);
}

void BM_PacoteDescompacta(benchmark::State& state)
{
    Prepara();
    TCompactFile c;
    c.MostreProgresso = false;
    c.Files << g_fonte;
    c.CompactaComprimido(Caminho("relatorio.cpt"));
    const QString pasta = Caminho("saida");
    QDir().mkpath(pasta);
    for (auto _ : state) {
        TCompactFile d;
        d.MostreProgresso = false;
        d.CriarAquivoTMP = false;
        if (!d.Descompacta(Caminho("relatorio.cpt"), pasta) || d.FilesExtractOrigem.size() != 1)
            state.SkipWithError("falha ao descompactar");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kTamanho);
}

void BM_ZlibDeflate(benchmark::State& state)
{
    Prepara();
    QByteArray saida;
    for (auto _ : state) {
        const QByteArray dados = Le(g_fonte);
        uLongf n = compressBound(uLong(dados.size()));
        saida.resize(qsizetype(n));
        compress2(reinterpret_cast<Bytef*>(saida.data()), &n, reinterpret_cast<const Bytef*>(dados.constData()),
                  uLong(dados.size()), Z_DEFAULT_COMPRESSION);
        saida.resize(qsizetype(n));
        Grava(Caminho("relatorio.z"), saida);
    }
    state.counters["tamanho"] = double(saida.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * kTamanho);
}

void BM_ZlibInflate(benchmark::State& state)
{
    Prepara();
    {
        const QByteArray dados = Le(g_fonte);
        uLongf n = compressBound(uLong(dados.size()));
        QByteArray z(qsizetype(n), '\0');
        compress2(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(dados.constData()),
                  uLong(dados.size()), Z_DEFAULT_COMPRESSION);
        z.resize(qsizetype(n));
        Grava(Caminho("relatorio.z"), z);
    }
    for (auto _ : state) {
        const QByteArray z = Le(Caminho("relatorio.z"));
        QByteArray dados(kTamanho, '\0');
        uLongf n = uLongf(dados.size());
        if (uncompress(reinterpret_cast<Bytef*>(dados.data()), &n, reinterpret_cast<const Bytef*>(z.constData()),
                       uLong(z.size())) != Z_OK)
            state.SkipWithError("falha ao descomprimir");
        Grava(Caminho("relatorio.out"), dados);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kTamanho);
}

BENCHMARK(BM_PacoteCompacta)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacoteDescompacta)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool ok = ExecutaBenchmarks();
    g_dir.reset();
    return ok ? 0 : 1;
}
