#pragma once
// Base of the tax calculators: the calculation as a sequence of virtual steps that a
// calculator overrides one by one (TCalculoImpostosVenda for sales and every other
// nature, TCalculoImpostosImportacao for imports), with the steps both share: the input
// checks, the sharing of the document values over the items, the totals, the remark
// lines and the checks after the calculation (CEST, IPI framing code).
//
// The facade (TImpostos) creates one calculator per calculation, sets FDocumento and
// Configuracoes (neither owned) and calls Calcula, then ValidaPosCalculo. Problems become
// messages in TImpostosValidacao; Calcula raises Exception with their text once the
// document and item parameters are set.
#include <QString>

class TImpostos;
class TImpostosDocumento;
class TImpostosConfiguracoes;
class TImpostosItemDocumento;

class TCalculoImpostosClass {
public:
    explicit TCalculoImpostosClass(TImpostos* impostos);
    virtual ~TCalculoImpostosClass() = default;
    TCalculoImpostosClass(const TCalculoImpostosClass&) = delete;
    TCalculoImpostosClass& operator=(const TCalculoImpostosClass&) = delete;

    TImpostos* Impostos = nullptr;
    TImpostosDocumento* FDocumento = nullptr;
    TImpostosConfiguracoes* Configuracoes = nullptr;

    virtual void LimpaValores(TImpostosItemDocumento* item, bool icms, bool st, bool fcp);
    virtual double CalculaValorLiquido(TImpostosItemDocumento* item, TImpostosDocumento* documento);
    virtual void Valida();
    virtual void ValidaCEST();
    virtual void ValidaCodEnquadramentoIPI();
    virtual void ValidaAliquotaICMS() {}
    virtual void DefineContribuinte() {}
    virtual void DefineConsumidorFinal() {}
    virtual void DefineOperacaoInterna() {}
    virtual void DefineCalculaIPI() {}
    virtual void DefineDeduzICMSProprio() {}
    virtual void DefinePermiteCreditoSimples();
    virtual void DefineUFDestinoAceitaIsento() {}
    virtual void DefineTributacaoInternaForcada() {}
    virtual void DefineModalidadeST() {}
    virtual void DefineTipoICMS() {}
    virtual void DefinePercentualMVA() {}
    virtual void DefineReducaoBaseST() {}
    virtual void DefineAliquotaST() {}
    virtual void DefineReducaoBaseICMS() {}
    virtual void DefineAliquotaICMS() {}
    virtual void CalculaTotaisDocumento();
    virtual void RateiaDescontoAcrescimo();
    virtual void RateiaOutrasDespesas();
    virtual void RateiaFrete();
    virtual void RateiaSeguro();
    virtual void RateiaValorAcessorio();
    virtual void ProcessaRateios();
    virtual void DefineParametrosDocumento() {}
    virtual void DefineParametrosItens() {}
    virtual void CalculaICMS() {}
    virtual void CalculaICMSST() {}
    virtual void CalculaICMSEfetivo(TImpostosItemDocumento* item) {}
    virtual void DefineCSTICMS() {}
    virtual void DefineCSTIPI() {}
    virtual void DefineCSTPIS() {}
    virtual void DefineCSTCOFINS() {}
    virtual void DefineCFOP() {}
    virtual void CalculaValoresIPI() {}
    virtual void CalculaPISCOFINS() {}
    virtual void CalculaRetencoes() {}
    virtual void CalculaISS() {}
    virtual void MontaInformacoesComplementares();
    virtual void Calcula();
    virtual void ValidaPosCalculo();

protected:
    // The document and every part the rules read are present (after Valida, which makes
    // the origin state the destination when none was given).
    bool PartesPresentes() const;
    // The item carries a profile with its origin state and federal parts.
    static bool ItemCompleto(const TImpostosItemDocumento* item);
    // Raises Exception with the collector's text when it holds messages.
    static void LevantaSeHouverMensagens();
};
