#pragma once
// The fiscal document of the tax engine: its parties, nature and states, its items, the
// document values (shared over the items, or summed from them) and the totals. The
// document owns everything it references; a destination state that is the origin state
// is freed once. Amounts are doubles in reais except the Currency fields.
//
// A caller fills it in this order: the branch, partner, nature and the two states (the
// partner key through SetChaveParceiro, the state codes through SetSiglaUF), then each
// item with its profile, and hands it to TImpostos (ZVUImpostos.h) to calculate.
#include "ZVUCurrency.h"

#include <QString>
#include <QStringList>

class TImpostosParceiro;
class TImpostosFilial;
class TImpostosNatureza;
class TImpostosUF;
class TImpostosItemDocumento;
class TImpostosItemDocumentoList;

class TImpostosDocumento {
public:
    TImpostosDocumento();
    ~TImpostosDocumento();
    TImpostosDocumento(const TImpostosDocumento&) = delete;
    TImpostosDocumento& operator=(const TImpostosDocumento&) = delete;

    TImpostosParceiro* Parceiro = nullptr;
    TImpostosFilial* Filial = nullptr;
    TImpostosItemDocumentoList* Itens = nullptr;
    TImpostosNatureza* Natureza = nullptr;
    TImpostosUF* UFOrigem = nullptr;
    TImpostosUF* UFDestino = nullptr;
    double TotalICMSST = 0;
    double TotalBaseICMSST = 0;
    double TotalBaseICMS = 0;
    double TotalICMS = 0;
    double TotalICMSUFOrigem = 0;
    double TotalBaseICMSUFDestino = 0;
    double TotalICMSUFDestino = 0;
    double TotalFCPUFDestino = 0;
    double TotalBaseIPI = 0;
    double TotalIPI = 0;
    bool OperacaoInterna = false;
    bool Contribuinte = false;
    bool ConsumidorFinal = false;
    bool UFDestinoAceitaIsento = true;
    double ValorDescontoAcrescimo = 0;
    double ValorOutrasDespesas = 0;
    double ValorFrete = 0;
    double ValorSeguro = 0;
    double ValorTotalItens = 0;
    double ValorTotalProdutos = 0;
    double ValorTotalServicos = 0;
    bool FreteInformadoPorItem = false;
    double ValorItensPromocao = 0;
    double ValorBaseComissaoAlternativa = 0;
    double ValorBaseComissaoNormal = 0;
    bool RateiaValores = true;
    double TotalBaseServicos = 0;
    double TotalISS = 0;
    double TotalCreditoSimples = 0;
    bool TrataComoOperacaoInterna = false;
    double ValorAcessorio = 0;
    QStringList InformacoesComplementares;
    double BaseICMSSTRetidoAnterior = 0;
    double ValorICMSSTRetidoAnterior = 0;
    TImpostosFilial* FilialDestino = nullptr;
    bool CalculaIPI = true;
    Currency TaxaCambioSeguro;
    Currency ValorFreteInternacional;
    Currency TaxaCambioFOB;
    Currency ValorDespesaAduaneira;
    Currency ValorOutrasDespesasAduaneiras;
    Currency TaxaCambioFrete;
    Currency ValorSeguroInternacional;
    Currency TaxaCambio;
    bool DeduzICMSProprio = false;
    bool DispensaValidacaoAliquota = false;
    double TotalRetencao1 = 0;
    double TotalRetencao2 = 0;
    double TotalRetencao3 = 0;
    bool PermiteCreditoSimples = false;
    double TotalFCP = 0;
    bool BaseIPIPeloPreco = false;

    // Checks the parts and every item's profile; without a destination state the origin
    // state becomes the destination too.
    bool Valida();
    void TotalizaItens();
    void CalculaTotais();
    void SomaFrete();
    void SomaSeguro();
    void SomaOutrasDespesas();
    void SomaDescontoAcrescimo();
    void SomaValorAcessorio();
    Currency SomaPesoRateio() const;
    Currency SomaValorAduaneiro() const;
    Currency SomaValorFOB() const;
    double SomaPrecoVenda() const;
    double SomaPrecoVendaServicos() const;
    // The last item whose Chave equals `chave` exactly, or null.
    TImpostosItemDocumento* ObtemItem(const QString& chave) const;
};
