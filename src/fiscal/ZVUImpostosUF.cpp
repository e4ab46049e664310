/*
 * Guards the state code when it is set and again at validation, because a new object starts with
 * an empty one.
 */
#include "ZVUImpostosUF.h"

#include "ZVUImpostosValidacao.h"

void TImpostosUF::SetSiglaUF(const QString& texto)
{
    if (texto.trimmed().isEmpty()) {
        AdicionaMensagemImpostos(QStringLiteral("É obrigatório informar uma sigla para o Estado |TImpostosUF.SetSiglaUF|."));
        return;
    }
    // Stored untrimmed, so " SP" keeps its space.
    FSiglaUF = texto;
}

bool TImpostosUF::Valida() const
{
    if (FSiglaUF.trimmed().isEmpty()) {
        AdicionaMensagemImpostos(QStringLiteral("É obrigatório informar uma sigla para o Estado |TImpostosUF.Valida|."));
        return false;
    }
    return true;
}
