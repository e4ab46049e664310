#include "ZVFVisLctos.h"

namespace {
TVisualizacaoFinanceiro g_exibe;
}

void DefineVisualizacaoFinanceiro(TVisualizacaoFinanceiro exibe) { g_exibe = std::move(exibe); }

void TfrmVisualisaLctosFinanceiros::ExibeLancamentos(const QString& origem, const QString& codfil, const QString& sequen,
                                                     const QString& numpar, const QString& subpar)
{
    if (g_exibe)
        g_exibe(origem, codfil, sequen, numpar, subpar);
}
