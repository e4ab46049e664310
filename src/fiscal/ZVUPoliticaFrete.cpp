/*
 * Maps a policy's charging letter to its code; the empty check comes first because at(0) needs a
 * character.
 */
#include "ZVUPoliticaFrete.h"

TTipoCobrancaFrete TPoliticaFrete::ConverteTipoCobranca(const QString& tipo)
{
    if (tipo.isEmpty())
        return tcfNaoInformado;
    switch (tipo.at(0).unicode()) {
    case 'V': return tcfValorVenda;
    case 'E': return tcfEntrega;
    case 'P': return tcfPeso;
    case 'Q': return tcfQuantidade;
    case 'R': return tcfRegiao;
    default: return tcfNaoInformado;
    }
}
