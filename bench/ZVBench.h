#pragma once
// What every database benchmark shares: the session connected to a scratch database of the
// cluster ./test starts (./scripts/bench), and main's frame (offscreen Qt, the runs, the
// database dropped after).
#include "ZVBenchIteracoes.h"
#include "ZVDDB.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <benchmark/benchmark.h>
#include <functional>

// The scratch database of this run; empty until ConectaBancoBench made it.
inline QString& BancoBench()
{
    static QString banco;
    return banco;
}

// Connects the session's dmGeral to a database of the scratch cluster (another process's
// scratch database too).
inline void ConectaSessaoBench(const QString& banco)
{
    const auto& c = ZVTestConfig::Get();
    TdmGeral* dm = CriaDmGeral();
    DefineTipoBanco(tbPostgreSQL);
    dm->ConectaBanco(tbPostgreSQL, QStringLiteral("%1:%2").arg(c.host).arg(c.port), banco, c.owner, c.ownerPassword);
}

// Makes the scratch database once and connects the session's dmGeral to it; its name.
inline QString ConectaBancoBench()
{
    QString& banco = BancoBench();
    if (banco.isEmpty()) {
        banco = CriaBancoTeste();
        ConectaSessaoBench(banco);
    }
    return banco;
}

// A benchmark's main: the runs offscreen, then `limpa` (what the runs made: windows, data
// modules), then the session disconnected and the scratch database dropped.
inline int ExecutaBench(int argc, char** argv, const std::function<void()>& limpa = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program does.
    FixaFusoHorarioLocal();
    QApplication app(argc, argv);
    // The smoke run: a dialog left waiting for an answer fails the program with its name,
    // instead of holding it until the run's time-out.
    QTimer vigia;
    if (BenchFumaca()) {
        QObject::connect(&vigia, &QTimer::timeout, [&vigia] {
            static QPointer<QWidget> aberto;
            static int segundos = 0;
            QWidget* modal = QApplication::activeModalWidget();
            segundos = modal && modal == aberto ? segundos + 1 : 0;
            aberto = modal;
            if (segundos >= 15) {
                std::fprintf(stderr, "janela modal sem resposta: %s \"%s\"\n", modal->metaObject()->className(),
                             qPrintable(modal->windowTitle()));
                std::_Exit(1);
            }
        });
        vigia.start(1000);
    }
    benchmark::Initialize(&argc, argv);
    const bool ok = ExecutaBenchmarks();
    if (limpa)
        limpa();
    if (dmGeral)
        dmGeral->Db->Disconnect();
    if (!BancoBench().isEmpty())
        ApagaBancoTeste(BancoBench());
    return ok ? 0 : 1;
}

// The loop of a ratio benchmark: each run times the operation (`medida`) and then the bare
// statement it is compared with (`simples`), both in nanoseconds, -1 when the run did not do
// its work; the counters give the rows and the ratio of the two sums.
inline void MedeRazaoBench(benchmark::State& state, double linhas, const std::function<qint64()>& medida,
                           const std::function<qint64()>& simples, const char* falha)
{
    qint64 totalMedida = 0, totalSimples = 0;
    for (auto _ : state) {
        const qint64 m = medida();
        const qint64 s = m < 0 ? -1 : simples();
        if (m < 0 || s < 0) {
            state.SkipWithError(falha);
            break;
        }
        totalMedida += m;
        totalSimples += s;
    }
    state.counters["linhas"] = linhas;
    state.counters["razao"] = totalSimples > 0 ? double(totalMedida) / double(totalSimples) : 0.0;
}
