#pragma once
// The calculator of every document whose nature is not an import: sales, transfers,
// returns, remittances and the purchase simulations. Before any amount it decides who
// the partner is for ICMS (contributor, final consumer), whether the operation is
// internal, the ICMS kind, substitution role, MVA, reductions and rates of each item,
// and its codes (ICMS CST or CSOSN, IPI, PIS and COFINS CST, CFOP); then the amounts.
#include "ZVUCalculoImpostosClass.h"

class TImpostosEstaduais;

class TCalculoImpostosVenda : public TCalculoImpostosClass {
public:
    using TCalculoImpostosClass::TCalculoImpostosClass;

    double CalculaValorLiquido(TImpostosItemDocumento* item, TImpostosDocumento* documento) override;
    void ValidaAliquotaICMS() override;
    void DefineContribuinte() override;
    void DefineConsumidorFinal() override;
    void DefineOperacaoInterna() override;
    void DefineCalculaIPI() override;
    void DefineDeduzICMSProprio() override;
    void DefinePermiteCreditoSimples() override;
    void DefineUFDestinoAceitaIsento() override;
    void DefineTributacaoInternaForcada() override;
    void DefineModalidadeST() override;
    void DefineTipoICMS() override;
    void DefinePercentualMVA() override;
    void DefineReducaoBaseST() override;
    void DefineAliquotaST() override;
    void DefineReducaoBaseICMS() override;
    void DefineAliquotaICMS() override;
    void DefineParametrosDocumento() override;
    void DefineParametrosItens() override;
    void CalculaICMS() override;
    void CalculaICMSST() override;
    void CalculaICMSEfetivo(TImpostosItemDocumento* item) override;
    void DefineCSTICMS() override;
    void DefineCSTIPI() override;
    void DefineCSTPIS() override;
    void DefineCSTCOFINS() override;
    void DefineCFOP() override;
    void CalculaValoresIPI() override;
    void CalculaPISCOFINS() override;
    void CalculaRetencoes() override;
    void CalculaISS() override;
    void Calcula() override;
    // The interstate difference of sales to non-contributor final consumers.
    void CalculaDIFAL();

private:
    // The destination state part of the item's profile (the origin part when none).
    static TImpostosEstaduais* Destino(const TImpostosItemDocumento* item);
    // The destination part when the destination state's taxes are considered and given,
    // else the origin part.
    TImpostosEstaduais* EstaduaisST(const TImpostosItemDocumento* item) const;
    // The branch and the document charge IPI.
    bool IPIDestacado() const;
    // The IPI enters the own-ICMS base.
    bool IPINaBase() const;
    // The own-branch transfer to a substitute branch of another company.
    bool TransferenciaEntreSubstitutos() const;
};
