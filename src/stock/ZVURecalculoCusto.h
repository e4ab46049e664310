#pragma once
// Bringing the average costs of a branch up to date before a report reads them. The product
// maintenance owns the recalculation; until it is wired here, RecalculaCustoMedio answers
// through this seam (by default: nothing to bring up to date, true). Tests and the
// maintenance set their own with DefineRecalculaCustoMedio (an empty function restores the
// default).
#include <QString>
#include <functional>

using TRecalculaCustoMedio = std::function<bool(const QString& filial, bool mostraProgresso)>;
void DefineRecalculaCustoMedio(TRecalculaCustoMedio recalcula);
bool RecalculaCustoMedio(const QString& filial, bool mostraProgresso);
