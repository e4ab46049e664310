/*
 * Creates and frees what an item owns, guards its prices and quantity, and derives its sums. The
 * setters return nothing, so a caller learns of a refusal only from the shared message collector.
 * The sums are worked out at each call, so their results change as discount, freight and IPI are
 * filled in.
 */
#include "ZVUImpostosItemDocumento.h"

#include "ZVUComissao.h"
#include "ZVUImpostosProduto.h"
#include "ZVUImpostosValidacao.h"

TImpostosItemDocumento::TImpostosItemDocumento()
    : Comissao(new TComissao)
{
}

TImpostosItemDocumento::~TImpostosItemDocumento()
{
    delete Comissao;
    // The profile's destructor is virtual, so a service's own part is freed too.
    delete ProdutoServico;
}

void TImpostosItemDocumento::SetPrecoUnitarioSemVariacoes(double valor)
{
    if (valor <= 0) {
        AdicionaMensagemImpostos(QStringLiteral(
            "É obrigatório informar o Preço Unitário sem Variações. |TImpostosItemDocumento.SetPrecoUnitarioSemVariacoes|."));
        return;
    }
    FPrecoUnitarioSemVariacoes = valor;
}

void TImpostosItemDocumento::SetPrecoVenda(double valor)
{
    if (valor <= 0) {
        AdicionaMensagemImpostos(QStringLiteral("É obrigatório informar o Preço de Venda. |TImpostosItemDocumento.SetPrecoVenda|."));
        return;
    }
    FPrecoVenda = valor;
}

void TImpostosItemDocumento::SetQuantidadeVendida(double valor)
{
    if (valor <= 0) {
        AdicionaMensagemImpostos(
            QStringLiteral("É obrigatório informar a Quantidade Vendida. |TImpostosItemDocumento.SetQuantidadeVendida|."));
        return;
    }
    FQuantidadeVendida = valor;
}

double TImpostosItemDocumento::ValorVariacoes() const
{
    // A price of 95 for 10 units listed at 10 gives 95 - 100 = -5, a discount. A given variation
    // of 0 counts as not given.
    return FValorVariacoes != 0 ? FValorVariacoes : FPrecoVenda - FPrecoUnitarioSemVariacoes * FQuantidadeVendida;
}

double TImpostosItemDocumento::ValorBaseSemVariacoes() const
{
    // With that -5, a ValorDescontoAcrescimo of -2 and no IPI, the result is 95 + 5 - 2 = 98.
    return FPrecoVenda - ValorVariacoes() + ValorDescontoAcrescimo - ValorIPI;
}

double TImpostosItemDocumento::ValorTotal() const
{
    return FPrecoVenda + ValorDescontoAcrescimo + ValorFrete + ValorSeguro + ValorOutrasDespesas;
}

bool TImpostosItemDocumento::EhProduto() const
{
    // False for a null profile as well as for a service.
    return dynamic_cast<const TImpostosProduto*>(ProdutoServico) != nullptr;
}
