/*
 * Stores the consumer-sale key of the settings; a blank one only adds a message and raises
 * nothing, while an accepted one keeps its surrounding spaces.
 */
#include "ZVUImpostosConfiguracoes.h"

#include "ZVUImpostosValidacao.h"

void TImpostosConfiguracoes::SetChaveParceiroVendaAoConsumidor(const QString& texto)
{
    if (texto.trimmed().isEmpty()) {
        AdicionaMensagemImpostos(QStringLiteral(
            "É obrigatório informar a Chave de Venda ao Consumidor |TImpostosConfiguracoes.SetChaveParceiroVendaAoConsumidor|."));
        return;
    }
    FChaveParceiroVendaAoConsumidor = texto;
}
