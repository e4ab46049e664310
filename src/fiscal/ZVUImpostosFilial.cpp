/*
 * Checks that the branch has a state and reports a blank one to the shared message collector.
 */
#include "ZVUImpostosFilial.h"

#include "ZVUImpostosValidacao.h"

bool TImpostosFilial::Valida() const
{
    if (UF.trimmed().isEmpty()) {
        AdicionaMensagemImpostos(QStringLiteral("É obrigatório informar um estado para a Filial |TImpostosFilial.Valida|."));
        return false;
    }
    return true;
}
