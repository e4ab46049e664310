#include "ZVURastreio.h"

namespace {
TRastreioDocumentos& Documentos()
{
    static TRastreioDocumentos f;
    return f;
}
TRastreioCartoes& Cartoes()
{
    static TRastreioCartoes f;
    return f;
}
} // namespace

bool RastreiaDocumentos(const QList<TNota>& notas, bool argumentoEstorno, bool porParcela, TTransacaoEscopo& transacao)
{
    return Documentos() ? Documentos()(notas, argumentoEstorno, porParcela, transacao) : false;
}

bool RastreiaCartoes(const QList<TRegistro>& registros, TTransacaoEscopo& transacao)
{
    return Cartoes() ? Cartoes()(registros, transacao) : false;
}

void DefineRastreio(TRastreioDocumentos documentos, TRastreioCartoes cartoes)
{
    Documentos() = std::move(documentos);
    Cartoes() = std::move(cartoes);
}
