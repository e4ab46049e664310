#pragma once
// Bringing the average costs of a branch up to date before a report reads them. The product
// maintenance owns the recalculation (its average-cost dialog sets it here when the program
// links it); the stock area reaches it through RecalculaCustoMedio, which answers false after
// a failure. With nothing set (a program part linked without the maintenance) there is
// nothing to bring up to date: true. Tests may set their own with DefineRecalculaCustoMedio.
#include <QString>
#include <functional>

using TRecalculaCustoMedio = std::function<bool(const QString& filial, bool mostraProgresso)>;
void DefineRecalculaCustoMedio(TRecalculaCustoMedio recalcula);
bool RecalculaCustoMedio(const QString& filial, bool mostraProgresso);
