#include "ZVFVisLctos.h"

namespace {
TVisualizacaoFinanceiro g_exibe;
TVisualizacaoFinanceiro g_visualizador;
}

void DefineVisualizacaoFinanceiro(TVisualizacaoFinanceiro exibe) { g_exibe = std::move(exibe); }
void DefineVisualizadorFinanceiro(TVisualizacaoFinanceiro visualizador) { g_visualizador = std::move(visualizador); }

void TfrmVisualisaLctosFinanceiros::MostraLancamentos(const QString& origem, const QString& codfil, const QString& sequen,
                                                      const QString& numpar, const QString& subpar)
{
    if (g_exibe)
        g_exibe(origem, codfil, sequen, numpar, subpar);
    else if (g_visualizador)
        g_visualizador(origem, codfil, sequen, numpar, subpar);
}

void TfrmVisualisaLctosFinanceiros::ExibeLancamentos(const QString& origem, const QString& codfil, const QString& sequen,
                                                     const QString& numpar, const QString& subpar)
{
    MostraLancamentos(origem, codfil, sequen, numpar, subpar);
}
