// From process start to the main window ready after a command-line login (GERENTE, all five
// values) on a copy of the demo database. The program is run offscreen; "ready" is the moment
// it reports the logged-in session (ZV_TESTE_SAIDA), after the login, the session start and
// the main window's first activation. Its close (session save) is not timed.
// Needs the scratch cluster of ./test: ./scripts/bench bench_startup
#include "ZVBenchIteracoes.h"
#include "ZVTestDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

namespace {
QString g_banco;

QString Programa()
{
    const QString env = qEnvironmentVariable("ZV_TARVIX_BIN");
    return env.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath("../src/app/tarvix") : env;
}

void BM_InicioAteJanelaPrincipal(benchmark::State& state)
{
    const auto& c = ZVTestConfig::Get();
    if (g_banco.isEmpty())
        g_banco = CriaBancoTeste();
    for (auto _ : state) {
        QTemporaryDir pasta;
        QDir().mkpath(pasta.filePath("config/Zelvar"));
        QFile alias(pasta.filePath("config/Zelvar/ZELVAR2000.INI.conf"));
        alias.open(QIODevice::WriteOnly);
        alias.write(QStringLiteral("[BDE]\nZELVAR_POSTGRESQL\\DRIVER=PostgreSQL\nZELVAR_POSTGRESQL\\SERVER%20NAME=%1:%2\n"
                                   "ZELVAR_POSTGRESQL\\DATABASE%20NAME=%3\n")
                        .arg(c.host)
                        .arg(c.port)
                        .arg(g_banco)
                        .toUtf8());
        alias.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TMPDIR", pasta.path());
        env.insert("XDG_CONFIG_HOME", pasta.filePath("config"));
        const QString saida = pasta.filePath("saida.txt");
        env.insert("ZV_TESTE_SAIDA", saida);
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(Programa(), {"GERENTE", QStringLiteral("%1:%2").arg(c.host).arg(c.port), "Tarvix25", "Tarvix25", "001"});
        while (!QFile::exists(saida) && p.state() != QProcess::NotRunning)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (!QFile::exists(saida))
            state.SkipWithError("the program ended without a session");
        p.waitForFinished(30000);
    }
}
BENCHMARK(BM_InicioAteJanelaPrincipal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(20));
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool ok = ExecutaBenchmarks();
    ApagaBancoTeste(g_banco);
    return ok ? 0 : 1;
}
