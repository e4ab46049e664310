/*
 * Holds an item's freight figures and checks its input data, gathering one message per problem
 * instead of stopping at the first.
 */
#include "ZVUItemFrete.h"
#include "ZVUMensagemValidacao.h"
#include "ZVUPoliticaFrete.h"

void TItemFrete::SetValorFrete(double valor)
{
    m_valorFrete = valor;
    // A first call with 100 and a later one with 90 leave 100 here and 90 as the net freight.
    if (ValorFreteSemSubsidio == 0)
        ValorFreteSemSubsidio = valor;
}

bool TItemFrete::Valida(TMensagemValidacaoList& mensagens, uint8_t tipoCobranca, uint8_t tipoControle) const
{
    const QString origem = QStringLiteral("TItemFrete.Valida");
    const QString item = QStringLiteral("Item: ") + Chave;
    bool ok = true;
    const auto falha = [&](int tipo, const QString& texto) {
        mensagens.AdicionaMensagem(tipo, origem, item + texto);
        ok = false;
    };
    if (Chave.isEmpty())
        falha(TMensagemValidacao::tmErro, QStringLiteral(" É obrigatório informar a Chave do Item."));
    // Written as a negated comparison so that NaN is refused along with zero and negative numbers.
    if (!(Quantidade > 0))
        falha(TMensagemValidacao::tmErro, QStringLiteral(" É obrigatório informar a Quantidade do Item."));
    if (!(ValorItem > 0))
        falha(TMensagemValidacao::tmErro, QStringLiteral(" É obrigatório informar o Valor do Item."));
    // A missing weight matters only when charging by weight under control type 1 or 2; the message
    // is a tmAviso, yet falha still makes the result false.
    if (tipoCobranca == tcfPeso && !(Peso > 0) && (tipoControle == 1 || tipoControle == 2))
        falha(TMensagemValidacao::tmAviso,
              QStringLiteral(" O produto usa a politica de frete \"Valor por Peso\", mas o produto não tem peso "
                             "cadastrado, favor informa-lo em:\r\nPrincipal >> Produto >> Cadastro >>> Grade >>> Itens."));
    return ok;
}
