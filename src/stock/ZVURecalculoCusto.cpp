/*
 * Keeps one replaceable callback in a function-local static, built on first use, and forwards
 * recalculation requests to it.
 */
#include "ZVURecalculoCusto.h"

namespace {
TRecalculaCustoMedio& Recalculo()
{
    static TRecalculaCustoMedio r;
    return r;
}
} // namespace

void DefineRecalculaCustoMedio(TRecalculaCustoMedio recalcula) { Recalculo() = std::move(recalcula); }

bool RecalculaCustoMedio(const QString& filial, bool mostraProgresso)
{
    return Recalculo() ? Recalculo()(filial, mostraProgresso) : true;
}
