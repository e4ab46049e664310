#pragma once
// TfrmVisualisaLctosFinanceiros: the financial entries of a document, opened by the
// "Financeiro" buttons of the registers with the document's origin (REC, CCC, CHR, FIN, PTR,
// COM, DOP, PAG or TEF), branch, sequence and, optionally, one instalment and sub-instalment
// (empty: all of them).
//
// The window itself lives in the finance area, above the registers that call it: the program
// installs it once at start-up (DefineVisualizadorFinanceiro, from InstalaVisualizadorFinanceiro).
// A handler given to DefineVisualizacaoFinanceiro takes the call instead (tests record the
// calls there); with neither nothing is shown.
#include <QString>
#include <functional>

using TVisualizacaoFinanceiro = std::function<void(const QString& origem, const QString& codfil, const QString& sequen,
                                                   const QString& numpar, const QString& subpar)>;
// Test hook: takes the calls while set (an empty function gives them back to the viewer).
void DefineVisualizacaoFinanceiro(TVisualizacaoFinanceiro exibe);
// The real viewer, installed by the program.
void DefineVisualizadorFinanceiro(TVisualizacaoFinanceiro visualizador);

namespace TfrmVisualisaLctosFinanceiros {
void MostraLancamentos(const QString& origem, const QString& codfil, const QString& sequen, const QString& numpar = QString(),
                       const QString& subpar = QString());
// The same call under its other name.
void ExibeLancamentos(const QString& origem, const QString& codfil, const QString& sequen, const QString& numpar = QString(),
                      const QString& subpar = QString());
} // namespace TfrmVisualisaLctosFinanceiros
