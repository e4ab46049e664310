/*
 * Guards the partner's key when it is set and again at validation, because a new partner starts
 * with an empty key.
 */
#include "ZVUImpostosParceiro.h"

#include "ZVUImpostosValidacao.h"

void TImpostosParceiro::SetChaveParceiro(const QString& texto)
{
    if (texto.trimmed().isEmpty()) {
        AdicionaMensagemImpostos(QStringLiteral("É obrigatório informar a chave do Parceiro |TImpostosParceiro.SetChaveParceiro|."));
        return;
    }
    // Stored as given: the trim serves only the test, so outer spaces stay in the key.
    FChaveParceiro = texto;
}

bool TImpostosParceiro::Valida() const
{
    if (FChaveParceiro.trimmed().isEmpty()) {
        AdicionaMensagemImpostos(QStringLiteral("É obrigatório informar a chave do Parceiro |TImpostosParceiro.Valida|."));
        return false;
    }
    return true;
}

bool TImpostosParceiro::InscricaoIsenta() const
{
    // Matches anywhere in the text and in any case, so "Isento de IE" counts.
    return InscricaoEstadual.trimmed().toUpper().contains(QStringLiteral("ISENTO"));
}
