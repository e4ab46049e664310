#pragma once
// What every database benchmark shares: the session connected to a scratch database of the
// cluster ./test starts (./scripts/bench), and main's frame (offscreen Qt, the runs, the
// database dropped after).
#include "ZVDDB.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>

// The scratch database of this run; empty until ConectaBancoBench made it.
inline QString& BancoBench()
{
    static QString banco;
    return banco;
}

// Makes the scratch database once and connects the session's dmGeral to it; its name.
inline QString ConectaBancoBench()
{
    QString& banco = BancoBench();
    if (banco.isEmpty()) {
        banco = CriaBancoTeste();
        const auto& c = ZVTestConfig::Get();
        TdmGeral* dm = CriaDmGeral();
        DefineTipoBanco(tbPostgreSQL);
        dm->ConectaBanco(tbPostgreSQL, QStringLiteral("%1:%2").arg(c.host).arg(c.port), banco, c.owner, c.ownerPassword);
    }
    return banco;
}

// A benchmark's main: the runs offscreen, then `limpa` (what the runs made: windows, data
// modules), then the session disconnected and the scratch database dropped.
inline int ExecutaBench(int argc, char** argv, const std::function<void()>& limpa = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (limpa)
        limpa();
    if (dmGeral)
        dmGeral->Db->Disconnect();
    if (!BancoBench().isEmpty())
        ApagaBancoTeste(BancoBench());
    return 0;
}
