#pragma once
// TfrmVisualisaLctosFinanceiros: the financial entries of a document (its payables,
// receivables and their postings), opened by the "Financeiro" buttons of the registers with
// the document's origin ("COM" for purchases and freight bills), branch, sequence and,
// optionally, one instalment and sub-instalment (empty: all of them).
//
// Until the viewer itself is built, the call goes to the handler given to
// DefineVisualizacaoFinanceiro (tests record it there); without one nothing is shown.
#include <QString>
#include <functional>

using TVisualizacaoFinanceiro = std::function<void(const QString& origem, const QString& codfil, const QString& sequen,
                                                   const QString& numpar, const QString& subpar)>;
void DefineVisualizacaoFinanceiro(TVisualizacaoFinanceiro exibe);

namespace TfrmVisualisaLctosFinanceiros {
void ExibeLancamentos(const QString& origem, const QString& codfil, const QString& sequen, const QString& numpar = QString(),
                      const QString& subpar = QString());
} // namespace TfrmVisualisaLctosFinanceiros
