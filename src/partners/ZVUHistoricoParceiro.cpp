#include "ZVUHistoricoParceiro.h"

namespace {
TAberturaHistoricoParceiro& Abertura()
{
    static TAberturaHistoricoParceiro a;
    return a;
}
} // namespace

void DefineAberturaHistoricoParceiro(TAberturaHistoricoParceiro abertura) { Abertura() = std::move(abertura); }

bool AbreHistoricoParceiro(const QString& filcli, const QString& codcli)
{
    return Abertura() ? Abertura()(filcli, codcli) : false;
}
