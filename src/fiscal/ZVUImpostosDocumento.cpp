/*
 * Checks a tax document, adds up its items and releases the objects under it. Valida reports
 * missing parts through the message collector and fills in a missing destination state.
 * TotalizaItens and the Soma methods add up what the items hold, and CalculaTotais does the same
 * for the computed taxes. The stored totals do not follow later changes to the items, so the
 * method concerned has to be called again; TImpostos::CalculaImpostos calls TotalizaItens before
 * it creates the calculator.
 */
#include "ZVUImpostosDocumento.h"

#include "ZVUImpostosFilial.h"
#include "ZVUImpostosItemDocumento.h"
#include "ZVUImpostosItemDocumentoList.h"
#include "ZVUImpostosNatureza.h"
#include "ZVUImpostosParceiro.h"
#include "ZVUImpostosProdutoServico.h"
#include "ZVUImpostosServico.h"
#include "ZVUImpostosUF.h"
#include "ZVUImpostosValidacao.h"

TImpostosDocumento::TImpostosDocumento()
    : Itens(new TImpostosItemDocumentoList)
{
}

TImpostosDocumento::~TImpostosDocumento()
{
    if (Itens)
        Itens->Clear();
    delete Itens;
    delete Parceiro;
    delete Filial;
    delete Natureza;
    // Valida may have made both pointers the same object, which must be deleted only once.
    if (UFDestino != UFOrigem)
        delete UFDestino;
    delete UFOrigem;
    // The same holds when the caller gives one branch as both origin and destination.
    if (FilialDestino != Filial)
        delete FilialDestino;
}

// Goes through all the checks instead of stopping at the first failure, so that one run collects
// every problem. Each failure adds a message or comes from the product's own Valida, and any of
// them makes the result false.
bool TImpostosDocumento::Valida()
{
    bool ok = true;
    const auto falha = [&](const char* texto) {
        AdicionaMensagemImpostos(QString::fromUtf8(texto));
        ok = false;
    };
    if (!Filial)
        falha("É obrigatório informar a Filial do Documento |TImpostosDocumento.Valida|.");
    if (!Parceiro)
        falha("É obrigatório informar o Parceiro do Documento |TImpostosDocumento.Valida|.");
    if (!Natureza)
        falha("É obrigatório informar a Natureza do Documento |TImpostosDocumento.Valida|.");
    if (!UFOrigem)
        falha("É obrigatório informar o Estado de Origem do Documento |TImpostosDocumento.Valida|.");
    if (!Itens)
        falha("A lista de itens do Documento não foi criada |TImpostosDocumento.Valida|.");
    // Natureza is tested again because a missing one has only been reported above. Type 8 is the
    // one that needs a destination branch.
    if (!FilialDestino && Natureza && Natureza->Tipo == 8)
        falha("É obrigatório informar a Filial de Destino do Documento para Saída via Transferência |TImpostosDocumento.Valida|.");
    if (Itens) {
        int n = 0;
        for (TImpostosItemDocumento* item : *Itens) {
            // Counts every item from 1, including the good ones, so the number in a message is the
            // item's position in the list.
            ++n;
            if (!item->ProdutoServico) {
                // Every caller gives each item its profile; one without it is refused
                // rather than calculated.
                AdicionaMensagemImpostos(
                    QStringLiteral("É obrigatório informar o Produto ou Serviço do Item |TImpostosDocumento.Valida|."),
                    TImpostosValidacao::IdentificaItem(n));
                ok = false;
            } else if (!item->ProdutoServico->Valida()) {
                ok = false;
            }
        }
    }
    // A missing destination state is no error: the origin is used. This happens even when other
    // checks failed, and leaves null if the origin is missing too. From here on both pointers may
    // share one object, which the destructor allows for.
    if (!UFDestino)
        UFDestino = UFOrigem;
    return ok;
}

void TImpostosDocumento::TotalizaItens()
{
    // Cleared first so that a repeated call does not add the items twice.
    ValorTotalItens = ValorTotalProdutos = ValorTotalServicos = ValorItensPromocao = 0;
    if (!Itens)
        return;
    for (TImpostosItemDocumento* item : *Itens) {
        ValorTotalItens += item->PrecoVenda();
        // Products and services split the total, while promotion items are counted a second time
        // in their own sum: a product of 100 on promotion and a service of 50 give 150 in total,
        // 100 products, 50 services and 100 promotion.
        if (item->EhProduto())
            ValorTotalProdutos += item->PrecoVenda();
        else
            ValorTotalServicos += item->PrecoVenda();
        if (item->ItemPromocao)
            ValorItensPromocao += item->PrecoVenda();
    }
}

void TImpostosDocumento::CalculaTotais()
{
    // The totals are cleared before the list is tested, so a document without a list ends with
    // zeros rather than old values.
    TotalBaseICMSST = TotalBaseIPI = TotalBaseICMS = 0;
    TotalICMSST = TotalIPI = TotalICMS = 0;
    TotalCreditoSimples = 0;
    TotalICMSUFOrigem = TotalBaseICMSUFDestino = TotalICMSUFDestino = TotalFCPUFDestino = 0;
    TotalFCP = 0;
    TotalBaseServicos = TotalISS = 0;
    TotalRetencao1 = TotalRetencao2 = TotalRetencao3 = 0;
    if (!Itens)
        return;
    // Leaves out zero and negative values: 10, -1 and 5 add up to 15, not 14.
    const auto soma = [](double& total, double valor) {
        if (valor > 0)
            total += valor;
    };
    for (TImpostosItemDocumento* i : *Itens) {
        // An item feeds either the product taxes or the service taxes, never both; values of the
        // other group left in its fields are ignored.
        if (i->EhProduto()) {
            soma(TotalBaseICMSST, i->BaseICMSST);
            soma(TotalBaseIPI, i->BaseIPI);
            soma(TotalBaseICMS, i->BaseICMS);
            soma(TotalICMSST, i->ValorICMSST);
            soma(TotalIPI, i->ValorIPI);
            soma(TotalICMS, i->ValorICMS);
            soma(TotalCreditoSimples, i->ValorCreditoSimples);
            soma(TotalICMSUFOrigem, i->ValorICMSUFOrigem);
            soma(TotalBaseICMSUFDestino, i->BaseICMSUFDestino);
            soma(TotalICMSUFDestino, i->ValorICMSUFDestino);
            soma(TotalFCPUFDestino, i->ValorFCPDestino);
            soma(TotalFCP, i->ValorFCP);
        } else {
            soma(TotalBaseServicos, i->BaseServico);
            soma(TotalISS, i->ValorISS);
            soma(TotalRetencao1, i->ValorRetencao1);
            soma(TotalRetencao2, i->ValorRetencao2);
            soma(TotalRetencao3, i->ValorRetencao3);
        }
    }
}

namespace {
// Adds up whatever the given function returns for each item; a null list gives 0.
template <class F>
double SomaItens(const TImpostosItemDocumentoList* itens, F campo)
{
    double s = 0;
    if (itens)
        for (TImpostosItemDocumento* i : *itens)
            s += campo(i);
    return s;
}
// Keeps the running sum in Currency instead of double. SomaValorAcessorio converts only the
// finished sum, not each item's share.
template <class F>
Currency SomaItensFixo(const TImpostosItemDocumentoList* itens, F campo)
{
    Currency s;
    if (itens)
        for (TImpostosItemDocumento* i : *itens)
            s += campo(i);
    return s;
}
}

// Replaces the document's freight, also with 0 when there is no list, so a value typed for the
// whole document is lost. The next four methods treat their fields the same way.
void TImpostosDocumento::SomaFrete()
{
    ValorFrete = SomaItens(Itens, [](auto* i) { return i->ValorFrete; });
}

void TImpostosDocumento::SomaSeguro()
{
    ValorSeguro = SomaItens(Itens, [](auto* i) { return i->ValorSeguro; });
}

void TImpostosDocumento::SomaOutrasDespesas()
{
    ValorOutrasDespesas = SomaItens(Itens, [](auto* i) { return i->ValorOutrasDespesas; });
}

void TImpostosDocumento::SomaDescontoAcrescimo()
{
    ValorDescontoAcrescimo = SomaItens(Itens, [](auto* i) { return i->ValorDescontoAcrescimo; });
}

void TImpostosDocumento::SomaValorAcessorio()
{
    ValorAcessorio = SomaItensFixo(Itens, [](auto* i) { return i->ValorAcessorioRateado; }).ParaReal();
}

// This and the sums below return their result and leave the document unchanged.
Currency TImpostosDocumento::SomaPesoRateio() const
{
    return SomaItensFixo(Itens, [](auto* i) { return i->PesoRateio; });
}

Currency TImpostosDocumento::SomaValorAduaneiro() const
{
    return SomaItensFixo(Itens, [](auto* i) { return i->ValorAduaneiro; });
}

Currency TImpostosDocumento::SomaValorFOB() const
{
    return SomaItensFixo(Itens, [](auto* i) { return i->ValorFOB; });
}

double TImpostosDocumento::SomaPrecoVenda() const
{
    return SomaItens(Itens, [](auto* i) { return i->PrecoVenda(); });
}

double TImpostosDocumento::SomaPrecoVendaServicos() const
{
    return SomaItens(Itens, [](auto* i) {
        // Decides by the class of the profile, where TotalizaItens asks EhProduto. The cast of a
        // null profile gives null, so such an item adds 0.
        return dynamic_cast<const TImpostosServico*>(i->ProdutoServico) ? i->PrecoVenda() : 0.0;
    });
}

// With repeated keys the last item wins, as the loop does not stop at a match. The result is null
// when no item has the key or there is no list.
TImpostosItemDocumento* TImpostosDocumento::ObtemItem(const QString& chave) const
{
    TImpostosItemDocumento* achado = nullptr;
    if (Itens)
        for (TImpostosItemDocumento* i : *Itens)
            if (i->Chave == chave)
                achado = i;
    return achado;
}
