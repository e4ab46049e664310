/*
 * Fills the freight document's item list from plain values and reads an item's freight back by
 * key. Texts from the caller are reduced to small numeric codes when the item is added, not later.
 */
#include "ZVUDadosFrete.h"
#include "ZVUItemFrete.h"

TDadosFrete::TDadosFrete() = default;
TDadosFrete::~TDadosFrete() = default;

void TDadosFrete::AdicionaItem(const QString& chave, const QString& tipoEntrega, const QString& tipoProduto,
                               double quantidade, double percentualSubsidioValorProduto,
                               double percentualSubsidioCustoFrete, double valorItem, double peso,
                               double percentualAcrescimo, double quantidadeEntrega, double valorDeducao)
{
    auto* item = new TItemFrete;
    item->Chave = chave;
    item->TipoEntrega = 8;
    // TipoControle is read at this moment, so it must be set before the items are added. With 0,
    // "3" gives type 3 and "9" stays at 8; only the first character counts.
    if (TipoControle == 0 && !tipoEntrega.isEmpty()) {
        const QChar c = tipoEntrega.at(0);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('7'))
            item->TipoEntrega = uint8_t(c.unicode() - '0');
    }
    if (tipoProduto == QLatin1String("1"))
        item->TipoProduto = 1;
    else if (tipoProduto == QLatin1String("2"))
        item->TipoProduto = 2;
    else
        item->TipoProduto = 0;
    item->Quantidade = quantidade;
    item->PercentualSubsidioValorProduto = percentualSubsidioValorProduto;
    item->PercentualSubsidioCustoFrete = percentualSubsidioCustoFrete;
    item->ValorItem = valorItem;
    item->Peso = peso;
    item->PercentualAcrescimo = percentualAcrescimo;
    item->QuantidadeEntrega = quantidadeEntrega;
    item->ValorDeducao = valorDeducao;
    Itens.Adiciona(item);
}

double TDadosFrete::ObtemFreteItem(const QString& chave) const
{
    double valor = 0;
    // The search goes on after a match: with keys A, B, A the third item's freight replaces the
    // first's.
    for (int i = 0; i < Itens.Count(); ++i)
        if (Itens.Items(i)->Chave == chave)
            valor = Itens.Items(i)->ValorFrete();
    return valor;
}
