/*
 * Works out the taxes of a sale for the document and for each of its items. Parameters come first
 * (document flags, then the ICMS type, ST modality, reductions and rates of each item), then the
 * tax codes, then the amounts. The steps pass nothing to each other directly: they share
 * FDocumento, and each one writes item fields that later ones read, so their order is part of the
 * calculation. Overrides other than CalculaDIFAL start by running the base class version and then
 * refine or replace its result. Some steps also write to the product's tax records, not only to
 * the item.
 */
#include "ZVUCalculoImpostosVenda.h"

#include "ZVUComissao.h"
#include "ZVUFNGER.h"
#include "ZVUImpostosConfiguracoes.h"
#include "ZVUImpostosDocumento.h"
#include "ZVUImpostosEstaduais.h"
#include "ZVUImpostosFederais.h"
#include "ZVUImpostosFilial.h"
#include "ZVUImpostosItemDocumento.h"
#include "ZVUImpostosItemDocumentoList.h"
#include "ZVUImpostosMunicipais.h"
#include "ZVUImpostosNatureza.h"
#include "ZVUImpostosNaturezaProduto.h"
#include "ZVUImpostosParceiro.h"
#include "ZVUImpostosProduto.h"
#include "ZVUImpostosServico.h"
#include "ZVUImpostosUF.h"
#include "ZVUImpostosValidacao.h"

#include <algorithm>
#include <cmath>

namespace {
// Compares exactly and with case, so callers trim or cut the value first. An empty list gives
// false.
bool Em(const QString& valor, std::initializer_list<const char*> lista)
{
    for (const char* c : lista)
        if (valor == QLatin1String(c))
            return true;
    return false;
}

// A figure that a division by zero would spoil is 0.
double Finito(double valor)
{
    // Catches NaN (0/0) as well as the infinities, so neither can spread into sums or be converted
    // to fixed point.
    return std::isfinite(valor) ? valor : 0.0;
}

// The finite test comes before the conversion because an infinity or NaN has no fixed-point form.
Currency Fixo(double valor)
{
    return Currency::DoReal(Finito(valor));
}
}

// ------------------------------------------------------------------ helpers

TImpostosEstaduais* TCalculoImpostosVenda::Destino(const TImpostosItemDocumento* item)
{
    TImpostosProdutoServico* ps = item->ProdutoServico;
    // Callers can read the result without asking which side it came from. It is null only when
    // both the destination and the origin records are.
    return ps->ImpostosEstaduaisDestino ? ps->ImpostosEstaduaisDestino : ps->ImpostosEstaduaisOrigem;
}

// Chooses the record that supplies the MVA and the ST reduction percentage. The destination is
// used only when the configuration considers it and its TipoICMS is filled; a destination with
// type 0 counts as not configured and the origin answers instead.
TImpostosEstaduais* TCalculoImpostosVenda::EstaduaisST(const TImpostosItemDocumento* item) const
{
    TImpostosEstaduais* d = Destino(item);
    return Configuracoes->ConsideraUFDestino && d->TipoICMS != 0 ? d : item->ProdutoServico->ImpostosEstaduaisOrigem;
}

// Needs the consent of both the branch and the document. The answer also decides whether sale
// values are treated as already containing IPI, which the IPI and PIS/COFINS bases then divide
// out.
bool TCalculoImpostosVenda::IPIDestacado() const
{
    return FDocumento->Filial->DestacaIPI && FDocumento->CalculaIPI;
}

// A sale to a final consumer takes IPI into the ICMS base whatever the branch setting says; the
// setting matters only for other buyers.
bool TCalculoImpostosVenda::IPINaBase() const
{
    return FDocumento->ConsumidorFinal || FDocumento->Filial->IPINaBaseICMS;
}

// Holds for a nature of type 8 to a partner of type 5 when both branches are tax substitutes and
// the company codes differ. FilialDestino is tested first because it may be null and is
// dereferenced further on.
bool TCalculoImpostosVenda::TransferenciaEntreSubstitutos() const
{
    const TImpostosDocumento* d = FDocumento;
    return d->FilialDestino && d->Natureza->Tipo == 8 && d->Parceiro->TipoParceiro == 5 && d->Filial->SubstitutoTributario
        && d->FilialDestino->SubstitutoTributario && d->Filial->CodigoEmpresa != d->Parceiro->CodigoEmpresa;
}

// ------------------------------------------------------------------ driver

void TCalculoImpostosVenda::Calcula()
{
    // The steps below read flags and rates such as OperacaoInterna, TipoICMS and AliquotaICMS, so
    // these must be in the document by the time this call returns.
    TCalculoImpostosClass::Calcula();
    DefineCSTICMS();
    DefineCSTIPI();
    DefineCSTPIS();
    DefineCSTCOFINS();
    // IPI comes before ICMS because ValorIPI can enter the ICMS base, and later the DIFAL and ST
    // bases too.
    CalculaValoresIPI();
    CalculaICMS();
    // Replaces the BaseICMS and ValorICMS that CalculaICMS has just left, and sets
    // PercentualFCPDestino, which CalculaICMSST reads for interstate sales.
    CalculaDIFAL();
    CalculaICMSST();
    DefineCFOP();
    CalculaISS();
    // Must follow the ICMS steps: ValorICMS can be taken out of the PIS/COFINS base and is also
    // deducted in the net value.
    CalculaPISCOFINS();
    CalculaRetencoes();
    CalculaTotaisDocumento();
    MontaInformacoesComplementares();
}

void TCalculoImpostosVenda::DefineParametrosDocumento()
{
    TCalculoImpostosClass::DefineParametrosDocumento();
    if (!PartesPresentes())
        return;
    // The first three calls form a chain: whether the destination accepts exempt buyers decides
    // Contribuinte, and Contribuinte decides ConsumidorFinal. Swapping them would make a decision
    // on a stale flag.
    DefineUFDestinoAceitaIsento();
    DefineContribuinte();
    DefineConsumidorFinal();
    DefineOperacaoInterna();
    DefineCalculaIPI();
    DefineDeduzICMSProprio();
    DefinePermiteCreditoSimples();
}

void TCalculoImpostosVenda::DefineParametrosItens()
{
    TCalculoImpostosClass::DefineParametrosItens();
    if (!PartesPresentes())
        return;
    // The forced taxation flag feeds DefineTipoICMS, and DefineModalidadeST may then turn a type 4
    // item into type 1. The MVA, ST reduction and ST rate steps handle only type 4, so they have
    // to come after both.
    DefineTributacaoInternaForcada();
    DefineTipoICMS();
    DefineModalidadeST();
    DefinePercentualMVA();
    DefineReducaoBaseST();
    DefineAliquotaST();
    DefineReducaoBaseICMS();
    DefineAliquotaICMS();
}

// ------------------------------------------------------------------ document flags

void TCalculoImpostosVenda::DefineUFDestinoAceitaIsento()
{
    TCalculoImpostosClass::DefineUFDestinoAceitaIsento();
    // Acceptance is the default; only the states listed below withdraw it. With no destination
    // state the flag stays true.
    FDocumento->UFDestinoAceitaIsento = true;
    if (FDocumento->UFDestino
        && Em(FDocumento->UFDestino->SiglaUF(),
              {"AM", "BA", "CE", "GO", "MG", "MS", "MT", "PA", "PE", "RN", "SE", "SP"}))
        FDocumento->UFDestinoAceitaIsento = false;
}

void TCalculoImpostosVenda::DefineContribuinte()
{
    // A person of type 1 with a real state registration is a contributor. Anyone else is one only
    // if the configuration trusts the partner record and that record does not mark a final
    // consumer.
    TCalculoImpostosClass::DefineContribuinte();
    TImpostosDocumento* d = FDocumento;
    const TImpostosParceiro* p = d->Parceiro;
    const QString ie = p->InscricaoEstadual.trimmed();
    if (p->TipoPessoa == 1 && !ie.isEmpty() && ie.toUpper() != QLatin1String("ISENTO"))
        d->Contribuinte = true;
    else
        d->Contribuinte = !p->ConsumidorFinal && Configuracoes->ContribuintePeloCadastro;
    // Second pass that can only withdraw the status. Example with ContribuintePeloCadastro on, an
    // empty registration and ConsumidorFinal off: the buyer starts as a contributor, stays one for
    // RJ, but loses it for SP, which is in the list of states that do not accept exempt buyers.
    const bool isento = p->InscricaoIsenta() || (!p->ConsumidorFinal && ie.isEmpty() && Configuracoes->ContribuintePeloCadastro);
    if (d->Contribuinte && isento && !d->UFDestinoAceitaIsento)
        d->Contribuinte = false;
}

void TCalculoImpostosVenda::DefineConsumidorFinal()
{
    TCalculoImpostosClass::DefineConsumidorFinal();
    TImpostosDocumento* d = FDocumento;
    const TImpostosParceiro* p = d->Parceiro;
    const int t = p->TipoParceiro;
    // The tests run from the broadest rule to the narrowest. The second one makes a
    // non-contributor a final consumer, so after this method a buyer who is not a final consumer
    // is known to be a contributor, unless a later step changes the flags. In the last branch
    // TipoPessoa counts only for partners of type 0.
    if (Configuracoes->TodosConsumidoresFinais)
        d->ConsumidorFinal = true;
    else if (d->Natureza->ForcaConsumidorFinal || !d->Contribuinte)
        d->ConsumidorFinal = true;
    else if (Configuracoes->ContribuintePeloCadastro)
        d->ConsumidorFinal = t == 2 || p->ConsumidorFinal;
    else
        d->ConsumidorFinal = t == 2
            || (t == 0 && (p->TipoPessoa != 1 || p->InscricaoIsenta() || p->ConsumidorFinal))
            || (t != 0 && (p->InscricaoIsenta() || p->ConsumidorFinal));
}

void TCalculoImpostosVenda::DefineOperacaoInterna()
{
    TCalculoImpostosClass::DefineOperacaoInterna();
    TImpostosDocumento* d = FDocumento;
    // A destination of EX counts as internal, as does an operation that the document or the nature
    // marks that way, even when the two states differ. Both state records are dereferenced here
    // and must exist.
    d->OperacaoInterna = d->UFOrigem->SiglaUF() == d->UFDestino->SiglaUF() || d->UFDestino->SiglaUF() == QLatin1String("EX")
        || d->TrataComoOperacaoInterna || d->Natureza->TrataComoInterna;
}

void TCalculoImpostosVenda::DefineCalculaIPI()
{
    TCalculoImpostosClass::DefineCalculaIPI();
    TImpostosDocumento* d = FDocumento;
    const TImpostosFilial* f = d->Filial;
    const TImpostosParceiro* p = d->Parceiro;
    // Starts from true and lets each exception withdraw it. For a partner of type 5 the branch
    // must both have TipoEstabelecimento 1 and allow IPI on transfers; failing either one turns
    // the calculation off.
    d->CalculaIPI = true;
    if (!f->DestacaIPI || f->RegimeTributario == 0 || !p->InscricaoRegimeEspecial.trimmed().isEmpty()
        || (p->TipoParceiro == 5 && (f->TipoEstabelecimento != 1 || !f->DestacaIPITransferencia)))
        d->CalculaIPI = false;
}

void TCalculoImpostosVenda::DefineDeduzICMSProprio()
{
    TCalculoImpostosClass::DefineDeduzICMSProprio();
    // CalculaICMSST subtracts the own ICMS from the ST only while this is true. CalculaICMS
    // computes no own ICMS for nature type 13, so there is nothing to subtract there.
    FDocumento->DeduzICMSProprio = FDocumento->Natureza->Tipo != 13;
}

void TCalculoImpostosVenda::DefinePermiteCreditoSimples()
{
    // Sales add no rule of their own. The resulting flag selects between codes such as 101 and 102
    // in DefineCSTICMS and enables ValorCreditoSimples in CalculaICMS.
    TCalculoImpostosClass::DefinePermiteCreditoSimples();
}

// ------------------------------------------------------------------ item parameters

void TCalculoImpostosVenda::DefineTributacaoInternaForcada()
{
    TCalculoImpostosClass::DefineTributacaoInternaForcada();
    const TImpostosDocumento* d = FDocumento;
    // Reads OperacaoInterna and ConsumidorFinal, so the document flags must be final by now. A
    // product whose federal record carries the exception is left out even when the origin state
    // taxes internal operations.
    for (TImpostosItemDocumento* item : *d->Itens)
        if (ItemCompleto(item))
            item->TributacaoInternaForcada = d->OperacaoInterna && d->UFOrigem->TributaOperacaoInterna
                && !item->ProdutoServico->ImpostosFederais->ExcecaoTributacaoInterna && !d->ConsumidorFinal;
}

void TCalculoImpostosVenda::DefineTipoICMS()
{
    TCalculoImpostosClass::DefineTipoICMS();
    const TImpostosDocumento* d = FDocumento;
    for (TImpostosItemDocumento* item : *d->Itens) {
        if (!ItemCompleto(item))
            continue;
        TImpostosProdutoServico* ps = item->ProdutoServico;
        TImpostosEstaduais* o = ps->ImpostosEstaduaisOrigem;
        // For a partner of type 5 the destination record is overwritten from the origin, so later
        // reads through Destino work with the origin's configuration. This happens before the
        // substitution flag below is changed, and it alters the product's record, not a private
        // copy.
        if (d->Parceiro->TipoParceiro == 5 && ps->ImpostosEstaduaisDestino)
            ps->ImpostosEstaduaisDestino->CopiaDe(*o);
        const TImpostosEstaduais* dest = Destino(item);
        // Settles the origin's substitution flag, which DefineModalidadeST reads. Order matters:
        // nature type 13 always clears it, a product subject to ST then sets it even for a
        // substitute branch, and a branch that is a substitute clears it for the remaining
        // products. In other cases the loaded value stands.
        if (d->Natureza->Tipo == 13)
            o->SubstituicaoTributaria = false;
        else if (ps->SujeitoST)
            o->SubstituicaoTributaria = true;
        else if (d->Filial->SubstitutoTributario)
            o->SubstituicaoTributaria = false;
        // The destination's type wins unless it is 0, meaning not configured, or the nature is
        // treated as internal. Destination 4 with origin 1 gives 4; destination 0 with origin 1
        // gives 1.
        item->TipoICMS = dest->TipoICMS == 0 || d->Natureza->TrataComoInterna ? o->TipoICMS : dest->TipoICMS;
        if (item->TributacaoInternaForcada)
            item->TipoICMS = 1;
    }
}

// Classifies only type 4 items. CalculaICMSST computes ST only for modality 2; CalculaICMS leaves
// out the own ICMS for modality 1; modality 0 keeps the own ICMS but gets no ST.
void TCalculoImpostosVenda::DefineModalidadeST()
{
    TCalculoImpostosClass::DefineModalidadeST();
    const TImpostosDocumento* d = FDocumento;
    const bool interna = d->OperacaoInterna;
    const bool contribuinte = d->Contribuinte;
    const bool considera = Configuracoes->ConsideraUFDestino;
    for (TImpostosItemDocumento* item : *d->Itens) {
        if (!ItemCompleto(item) || item->TipoICMS != 4)
            continue;
        if (item->ProdutoServico->ImpostosEstaduaisOrigem->SubstituicaoTributaria) {
            // A final consumer gets 2 only when he is a contributor in an interstate sale and the
            // destination is considered; the same buyer in an internal sale gets 1.
            if (d->ConsumidorFinal)
                item->ModalidadeST = !interna && considera && contribuinte ? 2 : 1;
            else
                item->ModalidadeST = interna ? 1 : 2;
        } else {
            // Without the substitution flag on the origin, a buyer who is not a final consumer
            // gets 2 in internal and interstate sales alike.
            if (!d->ConsumidorFinal || (considera && contribuinte && !interna)) {
                item->ModalidadeST = 2;
            } else {
                // Nobody further down the chain will owe ST, so the item falls back to type 1.
                // That also makes the later ST parameter steps skip it.
                item->ModalidadeST = 0;
                item->TipoICMS = 1;
            }
            // Same conditions as TransferenciaEntreSubstitutos. The modality chosen above is
            // overridden so that no ST is computed between the two substitutes; TipoICMS is not
            // touched here.
            if (d->Natureza->Tipo == 8 && d->Filial->SubstitutoTributario && d->Parceiro->TipoParceiro == 5
                && d->Parceiro->CodigoEmpresa != d->Filial->CodigoEmpresa && d->FilialDestino
                && d->FilialDestino->SubstitutoTributario)
                item->ModalidadeST = 0;
        }
    }
}

void TCalculoImpostosVenda::DefinePercentualMVA()
{
    TCalculoImpostosClass::DefinePercentualMVA();
    const TImpostosDocumento* d = FDocumento;
    for (TImpostosItemDocumento* item : *d->Itens) {
        if (!ItemCompleto(item) || item->TipoICMS != 4)
            continue;
        const TImpostosEstaduais* e = EstaduaisST(item);
        item->PercentualMVA = e->PercentualMVA;
        // Without a markup, the ST of a contributor who is the final consumer comes down to the
        // rate difference on the plain base. CalculaICMSST tests the MVA of the state records, not
        // this item figure, so the zero does not switch ST off.
        if (d->ConsumidorFinal && Configuracoes->ConsideraUFDestino && d->Contribuinte && !d->OperacaoInterna)
            item->PercentualMVA = 0;
        // PercentualMVASimples is a share of the MVA, not a replacement for it: an MVA of 40 with
        // a share of 70 becomes 28. A share that rounds to zero at four decimals leaves the MVA
        // whole.
        if (item->PercentualMVA > 0 && d->Parceiro->OptanteSimples && ArredondaValor(e->PercentualMVASimples, 4) > 0)
            item->PercentualMVA = item->PercentualMVA * e->PercentualMVASimples / 100;
    }
}

void TCalculoImpostosVenda::DefineReducaoBaseST()
{
    TCalculoImpostosClass::DefineReducaoBaseST();
    const bool interna = FDocumento->OperacaoInterna;
    for (TImpostosItemDocumento* item : *FDocumento->Itens) {
        if (!ItemCompleto(item) || item->TipoICMS != 4)
            continue;
        // Scope 1 covers internal operations, 2 interstate ones and 3 both; any other value gives
        // no reduction. The scope comes from Destino, while the percentage comes from the record
        // EstaduaisST selects.
        const int s = Destino(item)->AbrangenciaReducaoST;
        item->PercentualReducaoBaseST = s == 3 || (s == 1 && interna) || (s == 2 && !interna)
            ? ArredondaValor(EstaduaisST(item)->PercentualReducaoST, 4)
            : 0;
    }
}

void TCalculoImpostosVenda::DefineAliquotaST()
{
    TCalculoImpostosClass::DefineAliquotaST();
    const TImpostosDocumento* d = FDocumento;
    for (TImpostosItemDocumento* item : *d->Itens) {
        if (!ItemCompleto(item) || item->TipoICMS != 4)
            continue;
        const TImpostosEstaduais* dest = Destino(item);
        // Partners of type 3 use the alternative rate. If the chosen rate is 0, the origin state's
        // internal rate takes its place: 0 with an internal rate of 18 gives 18.
        double aliquota = d->Parceiro->TipoParceiro == 3 ? dest->AliquotaICMSAlternativa : dest->AliquotaICMS;
        if (aliquota == 0)
            aliquota = d->UFOrigem->AliquotaInterna;
        item->AliquotaICMSST = aliquota;
    }
}

void TCalculoImpostosVenda::DefineReducaoBaseICMS()
{
    TCalculoImpostosClass::DefineReducaoBaseICMS();
    const TImpostosDocumento* d = FDocumento;
    const TImpostosFilial* filial = d->Filial;
    const int t = d->Parceiro->TipoParceiro;
    const bool interna = d->OperacaoInterna;
    const bool contribuinte = d->Contribuinte;
    const bool transferencia = TransferenciaEntreSubstitutos();
    for (TImpostosItemDocumento* item : *d->Itens) {
        if (!ItemCompleto(item) || !item->EhProduto())
            continue;
        const TImpostosEstaduais* dest = Destino(item);
        double r = 0;
        // A forced percentage wins over every other rule, including the type of partner and the
        // kind of operation.
        if (dest->PercentualReducaoForcada > 0) {
            r = dest->PercentualReducaoForcada;
        } else if (t == 3 || (!interna && contribuinte)) {
            // In this branch only rates of exactly 7 or 12 have a reduction. A contributor in
            // another state with a destination rate of 12 gets PercentualReducao12; with 18 the
            // reduction stays 0. For a type 3 partner outside that case the branch must also have
            // AplicaReducaoBase.
            const double x = dest->AliquotaICMS;
            if ((x == 7 || x == 12) && ((contribuinte && !interna) || (filial->AplicaReducaoBase && t == 3)))
                r = x == 7 ? dest->PercentualReducao7 : dest->PercentualReducao12;
        } else {
            // Who benefits depends on the modality: 0 any partner whose type is not 0, 1 such a
            // partner marked as final consumer, 2 contributors, 3 partners not marked as final
            // consumer. A transfer between substitutes qualifies under any modality. The final
            // consumer test uses the partner record, not the document flag.
            const int m = dest->ModalidadeReducao;
            const bool cf = d->Parceiro->ConsumidorFinal;
            if ((m == 2 && contribuinte) || (m == 3 && !cf) || (m == 0 && t != 0) || (m == 1 && t != 0 && cf) || transferencia) {
                r = dest->PercentualReducaoBase;
            } else {
                // When the modality does not fit, the ST percentage is tried instead. It survives
                // if the branch applies base reductions or if its scope covers this kind of
                // operation.
                r = dest->PercentualReducaoST;
                const int s = dest->AbrangenciaReducaoST;
                const bool abrange = s == 3 || (s == 1 && interna) || (s == 2 && !interna);
                if (!filial->AplicaReducaoBase && !abrange)
                    r = 0;
            }
        }
        // CalculaICMS applies this percentage and DefineCSTICMS uses it to tell reduced codes from
        // full ones, 20 against 00 for example, so it must be set before both.
        item->PercentualReducaoBaseICMS = r;
        item->PercentualReducaoAplicado = r;
    }
}

void TCalculoImpostosVenda::DefineAliquotaICMS()
{
    TCalculoImpostosClass::DefineAliquotaICMS();
    const TImpostosDocumento* d = FDocumento;
    const TImpostosNatureza* nat = d->Natureza;
    const TImpostosParceiro* p = d->Parceiro;
    const bool interna = d->OperacaoInterna;
    const bool cf = d->ConsumidorFinal;
    const bool contribuinte = d->Contribuinte;
    for (TImpostosItemDocumento* item : *d->Itens) {
        if (!ItemCompleto(item))
            continue;
        double aliquota = 0;
        const int k = item->TipoICMS;
        // Services, natures without ICMS or special taxation, types 2 and 3, and type 5 in
        // internal operations keep a rate of 0. CalculaICMS computes own ICMS only above 0, so
        // this also switches the amount off.
        const bool semAliquota = !item->EhProduto() || (!nat->TributaICMS && !nat->TemTributacaoEspecial()) || k == 2
            || k == 3 || (k == 5 && interna);
        if (!semAliquota) {
            const TImpostosEstaduais* o = item->ProdutoServico->ImpostosEstaduaisOrigem;
            const TImpostosEstaduais* dest = Destino(item);
            const int origem = item->ProdutoServico->OrigemProduto;
            const bool estrangeiro = origem == 1 || origem == 2 || origem == 3;
            // The first match wins. In interstate sales, origins 1, 2 and 3 take the imported
            // goods rate before the general interstate rate is considered. A contributor buying as
            // final consumer, with other origins and ConsideraUFDestino off, falls through to the
            // origin state's own rate. The last branch is left for interstate final consumers who
            // are not contributors.
            if (!interna && estrangeiro && (!cf || contribuinte))
                aliquota = d->UFDestino->AliquotaInterestadualImportados;
            else if (!interna && (!cf || (Configuracoes->ConsideraUFDestino && contribuinte && !nat->TrataComoInterna)))
                aliquota = d->UFDestino->AliquotaInterestadual;
            else if (interna || !cf || contribuinte || nat->TrataComoInterna)
                aliquota = p->TipoParceiro == 3
                        || (dest->UsaAliquotaAlternativa && contribuinte && !p->OptanteSimples && origem != 0 && origem != 4)
                    ? o->AliquotaICMSAlternativa
                    : o->AliquotaICMS;
            else
                aliquota = estrangeiro ? d->UFDestino->AliquotaInterestadualImportados : d->UFDestino->AliquotaInterestadual;
        }
        // The applied rate starts equal to the nominal one; CalculaICMS sets it again when it
        // computes the tax.
        item->AliquotaICMS = aliquota;
        item->AliquotaICMSAplicada = aliquota;
    }
}

// ------------------------------------------------------------------ codes

void TCalculoImpostosVenda::DefineCSTICMS()
{
    TCalculoImpostosClass::DefineCSTICMS();
    if (!PartesPresentes())
        return;
    const TImpostosDocumento* d = FDocumento;
    const TImpostosNatureza* nat = d->Natureza;
    const bool interna = d->OperacaoInterna;
    // False only for an interstate sale to a final consumer who is not a contributor. In that case
    // a modality 1 item cannot take code 60 and gets 00, or 20 if its base is reduced.
    const bool q = interna || !d->ConsumidorFinal || d->Contribuinte;
    const QString c4 = nat->CFOPInterno.trimmed().left(4);
    const bool fixo = !nat->CSTFixo.trimmed().isEmpty();
    const bool fixoST = !nat->CSTFixoST.trimmed().isEmpty();
    for (TImpostosItemDocumento* item : *d->Itens) {
        if (!ItemCompleto(item))
            continue;
        const double r = item->PercentualReducaoBaseICMS;
        const int m = item->ModalidadeST;
        const int k = item->TipoICMS;
        QString cst;
        // Natures 3, 10 and 12 keep the code given on the item. The fixed codes of the nature can
        // still override it further down.
        if (nat->Tipo == 3 || nat->Tipo == 10 || nat->Tipo == 12) {
            cst = item->CSTInformado;
        } else if (!fixo || !fixoST) {
            // Taxed natures derive the code from the ICMS type. CSTSemCalculo can prevent this
            // only when the nature is not an exit and CalculaCSTSempre is off; the item then gets
            // a code of the untaxed branch.
            if (nat->TributaICMS && (Configuracoes->CalculaCSTSempre || !item->CSTSemCalculo || nat->EhSaida())) {
                if (nat->Tipo == 13)
                    cst = QStringLiteral("90");
                else if (k == 2)
                    cst = QStringLiteral("41");
                else if (k == 3 || (k == 5 && interna))
                    cst = QStringLiteral("40");
                else if (k == 4) {
                    // Example with the 60 condition met: type 4 in modality 1 gives 60 with or
                    // without a reduction. In modality 2 it gives 70 with a reduction and 10
                    // without one.
                    if (r != 0)
                        cst = m != 1 ? QStringLiteral("70") : (q ? QStringLiteral("60") : QStringLiteral("20"));
                    else
                        cst = m != 1 ? QStringLiteral("10") : (q ? QStringLiteral("60") : QStringLiteral("00"));
                } else if (k == 1)
                    cst = r != 0 ? QStringLiteral("20") : QStringLiteral("00");
                else
                    cst = QStringLiteral("00");
            } else {
                // Untaxed natures: type 8 is tested before the ICMS type, so a transfer gets 51
                // even for a type 4 item. The listed CFOPs give 90, the rest 41.
                if (nat->Tipo == 8)
                    cst = QStringLiteral("51");
                else if (k == 4)
                    cst = QStringLiteral("90");
                else if (Em(c4, {"5929", "6929", "5927", "6927", "5922", "6922"}))
                    cst = QStringLiteral("90");
                else
                    cst = QStringLiteral("41");
            }
        }
        // A fixed code is applied last and replaces whatever was derived. CSTFixoST serves type 4
        // items and CSTFixo the others, so a nature with only one of them still needs the derived
        // code for the rest.
        if (fixo && k != 4)
            cst = nat->CSTFixo;
        if (fixoST && k == 4)
            cst = nat->CSTFixoST;
        // Regime 0 uses the three-digit Simples codes, so the two-digit result is translated here,
        // fixed codes included. With credit allowed 00 becomes 101, without it 102; 60 becomes
        // 500. A code that matches none of the tests passes unchanged.
        if (d->Filial->RegimeTributario == 0) {
            const bool p = d->PermiteCreditoSimples;
            if (Em(cst, {"00", "20"}))
                cst = p ? QStringLiteral("101") : QStringLiteral("102");
            else if (Em(cst, {"10", "70"}))
                cst = p ? QStringLiteral("201") : QStringLiteral("202");
            else if (cst == QLatin1String("30"))
                cst = QStringLiteral("103");
            else if (cst == QLatin1String("40"))
                cst = p ? QStringLiteral("300") : QStringLiteral("103");
            else if (Em(cst, {"41", "51"}))
                cst = QStringLiteral("400");
            else if (cst == QLatin1String("60"))
                cst = QStringLiteral("500");
            else if (cst == QLatin1String("90"))
                cst = QStringLiteral("900");
        }
        // Two-digit codes gain a leading zero: 60 becomes 060, while 101 stays. CalculaICMSEfetivo
        // compares with 060 and 500, so it depends on this width.
        item->CSTICMS = cst.rightJustified(3, QLatin1Char('0'));
    }
}

void TCalculoImpostosVenda::DefineCSTIPI()
{
    TCalculoImpostosClass::DefineCSTIPI();
    if (!PartesPresentes())
        return;
    // The registration that marks suspension here also clears CalculaIPI in DefineCalculaIPI, so
    // the code and the absence of IPI go together.
    const bool suspensao = !FDocumento->Parceiro->InscricaoRegimeEspecial.trimmed().isEmpty();
    for (TImpostosItemDocumento* item : *FDocumento->Itens) {
        if (!ItemCompleto(item))
            continue;
        const TImpostosFederais* f = item->ProdutoServico->ImpostosFederais;
        item->CSTIPI = f->CSTIPI;
        item->CodigoEnquadramentoIPI = f->CodigoEnquadramentoIPI;
        const QString cst = item->CSTIPI.trimmed();
        if (suspensao && !cst.isEmpty()) {
            // The first digit separates entries from exits: 49 becomes 05 and 50 becomes 55. An
            // item with a blank code is left as it is.
            item->CSTIPI = cst.startsWith(QLatin1Char('0')) || cst.startsWith(QLatin1Char('4')) ? QStringLiteral("05")
                                                                                                  : QStringLiteral("55");
            // Survives CalculaValoresIPI because that step rewrites the code only when IPI is
            // charged, and the same registration has turned the charge off.
            item->CodigoEnquadramentoIPI = 131;
        }
    }
}

namespace {
// In regimes 0 and 3 only the listed codes are kept: 04 stays 04, but 01 becomes 99. Other regimes
// use the product's code unchanged.
QString CSTPISCOFINS(int regime, const QString& cst)
{
    if ((regime == 0 || regime == 3) && !Em(cst, {"02", "03", "04", "05", "08"}))
        return QStringLiteral("99");
    return cst;
}
}

// PIS and COFINS take their codes from the same product field through the same helper, so the two
// codes of an item agree.
void TCalculoImpostosVenda::DefineCSTPIS()
{
    TCalculoImpostosClass::DefineCSTPIS();
    if (!PartesPresentes())
        return;
    for (TImpostosItemDocumento* item : *FDocumento->Itens)
        if (ItemCompleto(item))
            item->CSTPIS = CSTPISCOFINS(FDocumento->Filial->RegimeTributario, item->ProdutoServico->ImpostosFederais->CSTPISCOFINS);
}

void TCalculoImpostosVenda::DefineCSTCOFINS()
{
    TCalculoImpostosClass::DefineCSTCOFINS();
    if (!PartesPresentes())
        return;
    for (TImpostosItemDocumento* item : *FDocumento->Itens)
        if (ItemCompleto(item))
            item->CSTCOFINS =
                CSTPISCOFINS(FDocumento->Filial->RegimeTributario, item->ProdutoServico->ImpostosFederais->CSTPISCOFINS);
}

void TCalculoImpostosVenda::DefineCFOP()
{
    TCalculoImpostosClass::DefineCFOP();
    if (!PartesPresentes())
        return;
    const TImpostosDocumento* d = FDocumento;
    const TImpostosNatureza* nat = d->Natureza;
    // The nature stores a longer code; the first four digits are enough to recognise its family.
    // The item's final code keeps the six-digit form.
    const QString ci = nat->CFOPInterno.trimmed().left(4);
    const QString ce = nat->CFOPInterestadual.trimmed().left(4);
    const bool s = ArredondaValor(d->TotalICMSST, 2) != 0;
    const bool interna = d->OperacaoInterna;
    const bool contribuinte = d->Contribuinte;
    for (TImpostosItemDocumento* item : *d->Itens) {
        if (!ItemCompleto(item))
            continue;
        const bool p = item->ProdutoServico->ProducaoPropria;
        const int k = item->TipoICMS;
        const int m = item->ModalidadeST;
        // Chooses between the code for goods of own production and the code for goods bought for
        // resale.
        const auto par = [p](const char* com, const char* sem) { return QString::fromLatin1(p ? com : sem); };
        QString cfop;
        if (interna) {
            // The nature only tells the family (sale, return, transfer), while the item decides
            // the member. For type 4 sales without own production, a nonzero ST total gives 540500
            // in modality 1 and 540300 otherwise; with a zero total it is 540500. Natures outside
            // the families keep their own code.
            if (k == 4) {
                if (Em(ci, {"5101", "5102", "5401", "5403", "5405"}))
                    cfop = s ? (p ? QStringLiteral("540100") : (m == 1 ? QStringLiteral("540500") : QStringLiteral("540300")))
                             : par("540100", "540500");
                else if (Em(ci, {"1201", "1202", "1410", "1411"}))
                    cfop = par("141000", "141100");
                else if (Em(ci, {"5151", "5152", "5408", "5409"}))
                    cfop = par("540800", "540900");
                else if (Em(ci, {"5201", "5202", "5410", "5411"}))
                    cfop = par("541000", "541100");
                else
                    cfop = nat->CFOPInterno;
            } else {
                // A nature registered with an ST code is brought back to the ordinary one for
                // items that are not type 4: 5405 gives 510100 for own production and 510200 for
                // resale.
                if (Em(ci, {"5101", "5102", "5401", "5403", "5405"}))
                    cfop = par("510100", "510200");
                else if (Em(ci, {"1201", "1202", "1410", "1411"}))
                    cfop = par("120100", "120200");
                else if (Em(ci, {"5151", "5152", "5408", "5409"}))
                    cfop = par("515100", "515200");
                else if (Em(ci, {"5201", "5202", "5410", "5411"}))
                    cfop = par("520100", "520200");
                else
                    cfop = nat->CFOPInterno;
            }
        } else {
            // The two sale families differ by 6107 and 6108. A type 4 item under one of those
            // natures therefore keeps the nature's code, while other items are remapped according
            // to the buyer.
            const bool s6 = Em(ce, {"6101", "6102", "6401", "6403", "6404"});
            const bool s7 = Em(ce, {"6101", "6102", "6107", "6108", "6401", "6403", "6404"});
            const bool e22 = Em(ce, {"2201", "2202", "2410", "2411"});
            const bool e62 = Em(ce, {"6201", "6202", "6410", "6411"});
            const bool e64 = Em(ce, {"6408", "6409", "6151", "6152"});
            if (k == 4) {
                if (s6)
                    cfop = s ? (p ? QStringLiteral("640100") : (m == 1 ? QStringLiteral("640400") : QStringLiteral("640300")))
                             : par("640100", "640400");
                else if (e22)
                    cfop = par("241000", "241100");
                else if (e62)
                    cfop = par("641000", "641100");
                else if (e64)
                    cfop = par("640800", "640900");
                else
                    cfop = nat->CFOPInterestadual;
            } else if (k == 1) {
                // Sales to buyers who are not contributors have their own codes: a resale item
                // under 6102 becomes 610800, and 610200 if the buyer is a contributor.
                if (s7)
                    cfop = contribuinte ? par("610100", "610200") : par("610700", "610800");
                else if (e62)
                    cfop = par("620100", "620200");
                else if (e22)
                    cfop = par("220100", "220200");
                else if (e64)
                    cfop = par("615100", "615200");
                else
                    cfop = nat->CFOPInterestadual;
            } else {
                // The families do not overlap, so testing them in a different order gives the same
                // codes as for type 1.
                if (e22)
                    cfop = par("220100", "220200");
                else if (s7)
                    cfop = contribuinte ? par("610100", "610200") : par("610700", "610800");
                else if (e64)
                    cfop = par("615100", "615200");
                else if (e62)
                    cfop = par("620100", "620200");
                else
                    cfop = nat->CFOPInterestadual;
            }
        }
        // The product may carry its own table of endings, which takes precedence over the code
        // chosen above for the nature types the table covers.
        if (const TImpostosNaturezaProduto* tabela = item->ProdutoServico->CFOPsPorNatureza;
            tabela && TImpostosNaturezaProduto::TipoNaTabela(nat->Tipo)) {
            QString finalConsumidor = tabela->Terminacao(nat->Tipo, interna, true);
            QString finalContribuinte = tabela->Terminacao(nat->Tipo, interna, false);
            // For nature type 9 the endings 404 and 405 are exchanged to fit the operation:
            // internal turns 404 into 405, interstate turns 405 into 404.
            if (nat->Tipo == 9) {
                const char* de = interna ? "404" : "405";
                const char* para = interna ? "405" : "404";
                if (finalConsumidor == QLatin1String(de))
                    finalConsumidor = QLatin1String(para);
                if (finalContribuinte == QLatin1String(de))
                    finalContribuinte = QLatin1String(para);
            }
            const QString& terminacao = d->ConsumidorFinal ? finalConsumidor : finalContribuinte;
            // Replaces only digits two to four. Code 510200 with ending 405 becomes 540500: the
            // leading 5 and the last two digits stay. A blank ending leaves the code alone.
            if (!terminacao.trimmed().isEmpty())
                cfop = cfop.left(1) + terminacao + cfop.mid(4, 2);
        }
        item->CFOP = cfop;
    }
}

void TCalculoImpostosVenda::ValidaAliquotaICMS()
{
    TCalculoImpostosClass::ValidaAliquotaICMS();
    // The check is skipped when the document waives it, and below when the nature has neither ICMS
    // nor special taxation, because a zero rate is then the expected result.
    if (!PartesPresentes() || FDocumento->DispensaValidacaoAliquota)
        return;
    const TImpostosNatureza* nat = FDocumento->Natureza;
    if (!nat->TributaICMS && !nat->TemTributacaoEspecial())
        return;
    int n = 0;
    for (TImpostosItemDocumento* item : *FDocumento->Itens) {
        // Counts every item, including those that are not checked, so the number in the message is
        // the item's position in the list, starting at 1. The loop does not stop at the first
        // message.
        ++n;
        const int k = item->TipoICMS;
        // A service never takes an ICMS rate (DefineAliquotaICMS): only goods are checked.
        if (item->EhProduto() && item->AliquotaICMS == 0 && (k == 1 || k == 4 || (k == 5 && !FDocumento->OperacaoInterna)))
            AdicionaMensagemImpostos(
                QStringLiteral("Alíquota de ICMS não pode ser igual a ZERO. Chave do Item (Filial/Código do Produto): ")
                    + item->ChaveProduto + QStringLiteral(" Informe no Cadastro ")
                    + QStringLiteral("de Produtos ou na Tabela de Configurações da UF. [TCalculoImpostosVenda.ValidaAliquotaICMS]"),
                TImpostosValidacao::IdentificaItem(n));
    }
}

// ------------------------------------------------------------------ amounts

void TCalculoImpostosVenda::CalculaValoresIPI()
{
    TCalculoImpostosClass::CalculaValoresIPI();
    if (!PartesPresentes())
        return;
    const TImpostosDocumento* d = FDocumento;
    const bool destacado = IPIDestacado();
    const bool naBase = IPINaBase();
    for (TImpostosItemDocumento* item : *d->Itens) {
        if (!ItemCompleto(item) || !item->EhProduto())
            continue;
        const TImpostosFederais* f = item->ProdutoServico->ImpostosFederais;
        // Stays 0 for a partner of type 5 unless the nature is of type 8 and the branch has
        // TipoEstabelecimento 1.
        double b = 0;
        if (d->Parceiro->TipoParceiro == 5) {
            if (d->Natureza->Tipo == 8 && d->Filial->TipoEstabelecimento == 1) {
                // Transfers use a share of the transfer value, chosen by the type of the receiving
                // branch. With 1000, a share of 50, freight 20 and insurance 10 the base is 530. A
                // share of 0 means the whole value, giving 1030.
                const double t = ArredondaValor(item->ValorTransferencia, 2);
                const double p = d->FilialDestino && d->FilialDestino->TipoEstabelecimento == 1
                    ? Configuracoes->PercentualBaseIPITransferenciaTipo1
                    : Configuracoes->PercentualBaseIPITransferencia;
                b = item->ValorFrete + item->ValorSeguro + (p > 0 ? ArredondaValor(t * p / 100, 2) : t);
            }
        } else {
            // Negative variations and a negative discount/surcharge are added back, so a discount
            // does not lower the IPI base: a total of 90 with -10 counts as 100. Positive amounts
            // are not adjusted.
            double v = item->ValorTotal();
            if (item->ValorVariacoes() < 0)
                v += std::fabs(item->ValorVariacoes());
            if (item->ValorDescontoAcrescimo < 0)
                v += std::fabs(item->ValorDescontoAcrescimo);
            // Outside the price-based option, a total is taken as containing the IPI when IPI is
            // charged, so the tax is divided out: 110 at 10% gives 110 / 1.1 = 100.
            if (d->BaseIPIPeloPreco)
                b = item->PrecoVenda() + d->ValorDescontoAcrescimo;
            else
                b = destacado ? ArredondaValor(Finito(v / (1 + f->AliquotaIPI / 100)), 2) : ArredondaValor(v, 2);
        }
        if (f->AliquotaIPI > 0 && destacado) {
            item->AliquotaIPI = ArredondaValor(f->AliquotaIPI, 4);
            item->BaseIPI = b;
            item->ValorIPI = ArredondaValor(item->AliquotaIPI / 100 * b, 2);
            item->CodigoEnquadramentoIPI = item->CSTIPI.trimmed().isEmpty() ? 0 : f->CodigoEnquadramentoIPI;
            // The IPI on freight is recorded only when IPI belongs to the ICMS base; CalculaICMS
            // adds its own figure for it under the same condition.
            item->ValorIPIFrete = naBase ? ArredondaValor(item->AliquotaIPI / 100 * item->ValorFrete, 2) : 0;
        } else {
            // Clears figures of an earlier run. If the product has a rate but IPI is not charged,
            // the rate, base and amount go to the NaoDestacado fields, out of reach of the steps
            // that read ValorIPI.
            item->AliquotaIPI = item->BaseIPI = item->ValorIPI = item->ValorIPIFrete = 0;
            if (!destacado && f->AliquotaIPI > 0) {
                item->AliquotaIPINaoDestacado = ArredondaValor(f->AliquotaIPI, 4);
                item->BaseIPINaoDestacado = b;
                item->ValorIPINaoDestacado = ArredondaValor(item->AliquotaIPINaoDestacado / 100 * b, 2);
            }
        }
    }
}

void TCalculoImpostosVenda::CalculaICMS()
{
    TCalculoImpostosClass::CalculaICMS();
    if (!PartesPresentes())
        return;
    const TImpostosDocumento* d = FDocumento;
    const TImpostosFilial* filial = d->Filial;
    const TImpostosParceiro* parceiro = d->Parceiro;
    const int tipoNatureza = d->Natureza->Tipo;
    const bool naBase = IPINaBase();
    for (TImpostosItemDocumento* item : *d->Itens) {
        if (!ItemCompleto(item))
            continue;
        // Tested before the goods check, so it clears services too. Skipping the rest also means
        // no effective ICMS, Simples credit or FCP is computed for the item.
        if (item->SemICMS == 1) {
            item->BaseICMSOperacao = item->BaseICMS = item->ValorICMSOperacao = item->ValorICMS = 0;
            item->AliquotaICMSAplicada = item->AliquotaICMS = 0;
            continue;
        }
        if (!item->EhProduto())
            continue;
        // Needs the ICMS code, the ST rate and ValorIPI, all set by earlier steps, and nothing
        // computed below.
        CalculaICMSEfetivo(item);
        TImpostosProdutoServico* ps = item->ProdutoServico;
        const TImpostosEstaduais* o = ps->ImpostosEstaduaisOrigem;
        const TImpostosFederais* f = ps->ImpostosFederais;
        const int k = item->TipoICMS;
        // Own ICMS is due for type 1 and for type 4 outside modality 1. The Simples credit below
        // depends on the same condition.
        const bool proprio = k == 1 || (k == 4 && item->ModalidadeST != 1);

        if (item->AliquotaICMS > 0 && proprio && tipoNatureza != 13) {
            // Example with IPI in the base: value 100 plus IPI 10 gives 110, freight 20 gives 130,
            // and the 10% IPI on freight gives 132. A 25% reduction takes off 33, leaving BaseICMS
            // 99 and BaseICMSOperacao 132. At 18% the amounts are 17.82 and 23.76.
            double r = ArredondaValor(item->ValorBaseSemVariacoes() + (naBase ? item->ValorIPI : 0), 2);
            item->BaseICMSOperacao = r;
            r = item->ValorVariacoes() + r + item->ValorOutrasDespesas + item->ValorFrete + item->ValorSeguro;
            if (naBase)
                r = r + item->ValorFrete * f->AliquotaIPI / 100;
            const double v = ArredondaValor(item->PercentualReducaoBaseICMS / 100 * r, 2);
            item->BaseICMS = r - v;
            // Keeps the base before the reduction. CalculaICMSST may deduct the ICMS of this base
            // instead of the reduced one, and the Simples credit and FCP also start from it.
            item->BaseICMSOperacao = r;
            // The increase is added after the reduction, so it enters both bases in full, and
            // before the amounts are computed, so it is taxed.
            if (parceiro->TipoParceiro == 5 && tipoNatureza == 8 && filial->MajoraBaseTransferencia) {
                const double acrescimo = ps->AcrescimoBaseTransferencia2 + ps->AcrescimoBaseTransferencia1 + ps->ValorSTRetidoUnitario;
                item->BaseICMS += acrescimo;
                item->BaseICMSOperacao += acrescimo;
            }
            item->AliquotaICMSAplicada = item->AliquotaICMS;
            item->ValorICMS = ArredondaValor(item->AliquotaICMS / 100 * item->BaseICMS, 2);
            item->ValorICMSOperacao = ArredondaValor(item->AliquotaICMS / 100 * item->BaseICMSOperacao, 2);
        }

        // The credit reads BaseICMSOperacao, so it is computed before LimpaValores is called. Code
        // 201 is the one exception that does not go through that call here.
        if (filial->RegimeTributario == 0) {
            if (d->PermiteCreditoSimples && proprio)
                item->ValorCreditoSimples =
                    ArredondaValor(filial->AliquotaCreditoSimples.ParaReal() / 100 * item->BaseICMSOperacao, 2);
            if (item->CSTICMS != QLatin1String("201"))
                LimpaValores(item, true, true, false);
        }

        // Reset first, so an item that does not meet the conditions holds no figure from an
        // earlier run.
        item->ValorICMSParceiroEspecial = 0;
        if (parceiro->TipoParceiro == 2 && parceiro->CategoriaParceiro == 0 && parceiro->CalculaICMSEspecial
            && d->OperacaoInterna) {
            double t = 0;
            // Scopes 1 and 3 are the ones that cover internal operations, the only kind that
            // reaches this point, so they use the ST percentage and the others the normal one.
            // With a price of 100, a reduction of 20 and a rate of 18, the amount is 18% of 80 =
            // 14.40.
            if (filial->AplicaReducaoBase)
                t = o->AbrangenciaReducaoST == 1 || o->AbrangenciaReducaoST == 3 ? o->PercentualReducaoST : o->PercentualReducaoBase;
            const double u = ArredondaValor((item->PrecoVenda() + item->ValorDescontoAcrescimo + item->ValorFrete) * (1 - t / 100), 2);
            item->ValorICMSParceiroEspecial = ArredondaValor(o->AliquotaICMS / 100 * u, 2);
        }

        // The product's own FCP rate wins and the origin state's rate serves as default when it is
        // 0.
        item->PercentualFCP = o->PercentualFCP != 0 ? o->PercentualFCP : d->UFOrigem->PercentualFCP;
        if (item->PercentualFCP > 0) {
            item->BaseFCP = item->BaseICMSOperacao;
            item->ValorFCP = ArredondaValor(item->PercentualFCP / 100 * item->BaseFCP, 2);
        }
        item->AliquotaSTComFCP = item->AliquotaICMSST + item->PercentualFCP;
    }
}

void TCalculoImpostosVenda::CalculaICMSEfetivo(TImpostosItemDocumento* item)
{
    TCalculoImpostosClass::CalculaICMSEfetivo(item);
    if (!item || !PartesPresentes())
        return;
    // CalculaICMS skips such items before calling, so this guard serves calls from elsewhere.
    if (item->SemICMS == 1) {
        item->PercentualReducaoEfetiva = item->AliquotaICMSEfetiva = item->BaseICMSEfetiva = item->ValorICMSEfetivo = Currency();
        return;
    }
    // The effective ICMS exists only for goods with an ST rate, codes 060 or 500, sold to a final
    // consumer. Otherwise the fields are left untouched.
    if (!item->EhProduto() || item->AliquotaICMSST <= 0
        || (item->CSTICMS != QLatin1String("060") && item->CSTICMS != QLatin1String("500")) || !FDocumento->ConsumidorFinal)
        return;
    const bool destacado = IPIDestacado();
    double a = 0;
    // CalculaValoresIPI leaves ValorIPI at 0 when IPI is not charged, so only one case differs
    // from the sale price: IPI charged and the document not treated as internal. A price of 110
    // with IPI 10 then gives 100.
    if (FDocumento->TrataComoOperacaoInterna)
        a = destacado ? item->PrecoVenda() : item->PrecoVenda() + item->ValorIPI;
    else
        a = destacado ? item->PrecoVenda() - item->ValorIPI : item->PrecoVenda();
    item->PercentualReducaoEfetiva = Fixo(item->PercentualReducaoBaseICMS);
    item->BaseICMSEfetiva = Fixo(ArredondaValor(a, 2));
    item->AliquotaICMSEfetiva = Fixo(item->AliquotaICMSST);
    item->ValorICMSEfetivo =
        Fixo(ArredondaValor(item->AliquotaICMSEfetiva.ParaReal() / 100 * item->BaseICMSEfetiva.ParaReal(), 2));
}

void TCalculoImpostosVenda::CalculaDIFAL()
{
    if (!PartesPresentes())
        return;
    const TImpostosDocumento* d = FDocumento;
    const TImpostosNatureza* nat = d->Natureza;
    const int tipo = nat->Tipo;
    for (TImpostosItemDocumento* item : *d->Itens) {
        // Items skipped here keep the ICMS from CalculaICMS, and their destination fields are not
        // cleared either.
        if (!ItemCompleto(item) || !item->EhProduto() || item->QuantidadeVendida() == 0 || item->SemICMS == 1)
            continue;
        const int k = item->TipoICMS;
        // The split between states applies to interstate sales to final consumers who are not
        // contributors, on taxed natures and outside regime 0. Every excluded nature type and ICMS
        // type has to fail this one test.
        const bool aplica = !d->OperacaoInterna && d->ConsumidorFinal && !d->Contribuinte && nat->TributaICMS
            && !nat->TrataComoInterna && tipo != 0 && tipo != 2 && tipo != 4 && tipo != 13 && k != 2 && k != 3
            && d->Filial->RegimeTributario != 0;
        // Clears earlier destination figures but leaves BaseICMS and ValorICMS alone, so the
        // result of CalculaICMS stands.
        if (!aplica) {
            item->PercentualFCPDestino = item->PercentualPartilhaDestino = item->AliquotaInternaDestino = 0;
            item->AliquotaInterestadualDIFAL = item->ValorICMSUFOrigem = item->BaseICMSUFDestino = 0;
            item->ValorICMSUFDestino = item->ValorFCPDestino = 0;
            continue;
        }
        const TImpostosFederais* f = item->ProdutoServico->ImpostosFederais;
        // The destination's product rate comes first; the state's general FCP rate fills in for a
        // 0.
        const double fcpDestino = Destino(item)->PercentualFCP;
        item->PercentualFCPDestino = fcpDestino != 0 ? fcpDestino : d->UFDestino->PercentualFCP;
        const double partilha = Configuracoes->PercentualPartilhaUFDestino;
        item->PercentualPartilhaDestino = partilha;
        item->AliquotaInternaDestino = d->UFDestino->AliquotaInterna;
        item->AliquotaInterestadualDIFAL = item->AliquotaICMS;
        const double s = item->ValorVariacoes() + ArredondaValor(item->ValorBaseSemVariacoes() + item->ValorIPI, 2)
            + item->ValorOutrasDespesas + item->ValorFrete + item->ValorSeguro + item->ValorFrete * f->AliquotaIPI / 100;
        // The tax is part of its own base, so the sum is grossed up by the internal rate plus FCP.
        // A sum of 1000 with 18 and 2 is divided by 0.80 and gives 1250. Rates adding up to 100
        // would make the divisor 0; the base is then 0.
        const double divisor = 1 - (item->AliquotaInternaDestino + item->PercentualFCPDestino) / 100;
        const double c = divisor == 0 ? 0 : Finito(s / divisor);
        // Replaces the ICMS of CalculaICMS with one on the grossed-up base, without the base
        // reduction: 1250 at 12% gives 150.
        item->BaseICMS = ArredondaValor(c, 2);
        item->ValorICMS = ArredondaValor(c * item->AliquotaICMS / 100, 2);
        // The rate difference is shared between the states. With 18 against 12 on 1250 it is 75; a
        // destination share of 100 gives it all 75 and the origin 0. FCP goes wholly to the
        // destination: 2% of 1250 = 25.
        const double h = c * (item->AliquotaInternaDestino - item->AliquotaInterestadualDIFAL) / 100;
        item->ValorICMSUFOrigem = ArredondaValor((100 - partilha) * h / 100, 2);
        item->BaseICMSUFDestino = ArredondaValor(c, 2);
        item->ValorICMSUFDestino = ArredondaValor(h * partilha / 100, 2);
        if (item->PercentualFCPDestino > 0) {
            item->BaseFCPDestino = ArredondaValor(c, 2);
            item->ValorFCPDestino = ArredondaValor(c * item->PercentualFCPDestino / 100, 2);
        }
    }
}

void TCalculoImpostosVenda::CalculaICMSST()
{
    TCalculoImpostosClass::CalculaICMSST();
    if (!PartesPresentes())
        return;
    const TImpostosDocumento* d = FDocumento;
    const TImpostosNatureza* nat = d->Natureza;
    const TImpostosParceiro* parceiro = d->Parceiro;
    const bool interna = d->OperacaoInterna;
    for (TImpostosItemDocumento* item : *d->Itens) {
        if (!ItemCompleto(item))
            continue;
        TImpostosProdutoServico* ps = item->ProdutoServico;
        const TImpostosEstaduais* o = ps->ImpostosEstaduaisOrigem;
        if (item->EhProduto()) {
            // Cleared for all goods, so an item that is not type 4 or no longer qualifies carries
            // no earlier ST. The retained figures are filled again at the end of the loop.
            item->BaseICMSST = item->ValorICMSST = item->BaseSTRetida = item->ValorSTRetido = 0;
            item->BaseFCPST = item->ValorFCPST = 0;
            if (item->TipoICMS == 4) {
                const QString uf = d->UFDestino->SiglaUF();
                // All conditions must hold. For PI and TO, ST is computed only in internal
                // operations; a type 3 partner gets it only in interstate ones; a transfer inside
                // the same company gets none unless the nature is of type 13.
                const bool calculaST = (nat->TributaICMS || nat->TemTributacaoEspecial())
                    && (parceiro->TipoParceiro != 3 || !interna)
                    && (!(uf == QLatin1String("PI") || uf == QLatin1String("TO")) || interna)
                    && (o->PercentualMVA > 0 || Destino(item)->PercentualMVA > 0) && item->ModalidadeST == 2
                    && (parceiro->TipoParceiro != 5 || parceiro->CodigoEmpresa != d->Filial->CodigoEmpresa || nat->Tipo == 13);
                if (calculaST) {
                    // Example: a sum of 1000 without reduction and with MVA 40 gives an ST base of
                    // 1400. At 18% that is 252, and after deducting an own ICMS of 120 the ST is
                    // 132.
                    const double t = item->ValorVariacoes() + item->ValorBaseSemVariacoes() + item->ValorIPI + item->ValorFrete
                        + item->ValorSeguro + item->ValorOutrasDespesas;
                    const double v = t - ArredondaValor(item->PercentualReducaoBaseST / 100 * t, 2);
                    item->BaseICMSST = ArredondaValor(v + v * item->PercentualMVA / 100, 2);
                    Currency deduzido;
                    // ReduzICMSProprioST selects the own ICMS after the base reduction; otherwise
                    // the larger amount on the full operation is deducted. When DeduzICMSProprio
                    // is off the deduction stays at zero.
                    if (d->DeduzICMSProprio)
                        deduzido = Fixo(o->ReduzICMSProprioST ? item->ValorICMS : item->ValorICMSOperacao);
                    // An own ICMS above the ST leaves no ST due: a note never carries a negative one.
                    item->ValorICMSST =
                        std::max(0.0, ArredondaValor(item->AliquotaICMSST / 100 * item->BaseICMSST - deduzido.ParaReal(), 2));
                    // Done after ValorICMSST is computed, so the amount survives while the base is
                    // dropped.
                    if (nat->TemTributacaoEspecial())
                        item->BaseICMSST = 0;
                    item->PercentualFCPST = interna ? item->PercentualFCP : item->PercentualFCPDestino;
                    if (item->PercentualFCPST > 0) {
                        item->BaseFCPST = item->BaseICMSST;
                        item->ValorFCPST = ArredondaValor(item->PercentualFCPST / 100 * item->BaseFCPST, 2) - item->ValorFCP;
                    }
                } else {
                    // Without ST to charge, the unit amounts already retained are rebuilt from the
                    // cost if either is 0. A cost of 100 with MVA 40 and no reduction gives a base
                    // of 140, and 18% gives 25.20. They are stored in the product, so a later pass
                    // finds them filled.
                    if (ps->BaseSTRetidaUnitaria == 0 || ps->ValorSTRetidoUnitario == 0) {
                        const double b = (1 + (item->PercentualMVA > 0 ? item->PercentualMVA / 100 : 0)) * ps->CustoBaseSTRetido;
                        ps->BaseSTRetidaUnitaria = ArredondaValor(b - b * item->PercentualReducaoBaseST / 100, 2);
                        ps->ValorSTRetidoUnitario = ArredondaValor(item->AliquotaICMSST / 100 * ps->BaseSTRetidaUnitaria, 2);
                    }
                    LimpaValores(item, true, true, true);
                }
            }
        }
        // Runs for every complete item, not only type 4, and turns the unit amounts into item
        // amounts. It must follow the block above, which may have just filled them.
        item->BaseSTRetida = ps->BaseSTRetidaUnitaria * item->QuantidadeVendida();
        item->ValorSTRetido = item->QuantidadeVendida() * ps->ValorSTRetidoUnitario;
        if (d->Filial->RegimeTributario == 0)
            LimpaValores(item, true, false, true);
    }
}

void TCalculoImpostosVenda::CalculaISS()
{
    TCalculoImpostosClass::CalculaISS();
    // Regime 0 computes no ISS here, so the item fields keep what the base class left.
    if (!PartesPresentes() || FDocumento->Filial->RegimeTributario == 0)
        return;
    for (TImpostosItemDocumento* item : *FDocumento->Itens) {
        // The cast both selects services and rejects a null product, which is why no completeness
        // test is needed in this loop.
        const auto* servico = dynamic_cast<const TImpostosServico*>(item->ProdutoServico);
        if (!servico || item->QuantidadeVendida() == 0)
            continue;
        item->BaseServico = item->ValorVariacoes() + item->ValorBaseSemVariacoes() + item->ValorOutrasDespesas + item->ValorFrete
            + item->ValorSeguro;
        // A service without municipal data still gets its base, but a rate of 0 and so no ISS.
        const double aliquota = servico->ImpostosMunicipais ? servico->ImpostosMunicipais->AliquotaISS : 0;
        item->ValorISS = ArredondaValor(aliquota / 100 * item->BaseServico, 2);
    }
}

void TCalculoImpostosVenda::CalculaPISCOFINS()
{
    TCalculoImpostosClass::CalculaPISCOFINS();
    if (!PartesPresentes())
        return;
    TImpostosDocumento* d = FDocumento;
    const TImpostosFilial* filial = d->Filial;
    const int regime = filial->RegimeTributario;
    const bool destacado = IPIDestacado();
    for (TImpostosItemDocumento* item : *d->Itens) {
        if (!ItemCompleto(item))
            continue;
        TImpostosFederais* f = item->ProdutoServico->ImpostosFederais;
        // A rate that is not positive is replaced by the branch's. The change is written to the
        // product's federal record, so any other item sharing that record sees it as well.
        if (!(f->AliquotaPIS > 0))
            f->AliquotaPIS = filial->AliquotaPIS.ParaReal();
        if (!(f->AliquotaCOFINS > 0))
            f->AliquotaCOFINS = filial->AliquotaCOFINS.ParaReal();
        const double vt = item->ValorTotal();
        // Nothing is due for partners of type 5, exempt products, codes 06 to 09 or regimes 0 and
        // 3. The test uses the product's original code, not the 99 that CSTPISCOFINS may have put
        // on the item.
        const bool aplica = (f->AliquotaPIS != 0 || f->ValorPISUnidade != 0) && d->Parceiro->TipoParceiro != 5
            && !f->SemPISCOFINS && !Em(f->CSTPISCOFINS, {"06", "07", "08", "09"}) && regime != 0 && regime != 3;
        // Charging by unit needs both unit amounts above 0; otherwise the percentage rule applies.
        // Base and rate are zeroed because the amount is simply unit amount times quantity: 0.50
        // on 10 units is 5.
        if (aplica && f->ValorPISUnidade > 0 && f->ValorCOFINSUnidade > 0) {
            item->BasePIS = item->BaseCOFINS = item->AliquotaPIS = item->AliquotaCOFINS = 0;
            item->ValorPIS = f->ValorPISUnidade * item->QuantidadeVendida();
            item->ValorCOFINS = item->QuantidadeVendida() * f->ValorCOFINSUnidade;
        } else if (aplica) {
            // A total of 1100 with 10% IPI charged gives 1000. If ICMS is excluded, an ICMS of 180
            // leaves 820, and 1.65% of that is 13.53. ValorICMS must already be final here.
            const double u = destacado ? Finito(vt / (1 + f->AliquotaIPI / 100)) : vt;
            item->BasePIS = ArredondaValor(u, 2);
            if (f->ExcluiICMSBasePISCOFINS)
                item->BasePIS -= item->ValorICMS;
            item->BaseCOFINS = item->BasePIS;
            item->AliquotaPIS = f->AliquotaPIS;
            item->AliquotaCOFINS = f->AliquotaCOFINS;
            item->ValorPIS = ArredondaValor(item->AliquotaPIS / 100 * item->BasePIS, 2);
            item->ValorCOFINS = ArredondaValor(item->AliquotaCOFINS / 100 * item->BaseCOFINS, 2);
        } else {
            item->BasePIS = item->BaseCOFINS = item->AliquotaPIS = item->AliquotaCOFINS = 0;
            item->ValorPIS = item->ValorCOFINS = 0;
        }
        item->ValorPISRegular = item->AliquotaPISRegular = item->ValorCOFINSRegular = item->AliquotaCOFINSRegular = 0;

        // The document's commission bases are shared by price: a price of 200 in a total of 1000
        // takes 100 of a base of 500. The outer test keeps the division away from zero; when it
        // fails, the commission fields are not changed.
        if (d->ValorTotalItens > 0) {
            if (item->PrecoVenda() > 0 && vt > 0 && item->Comissao) {
                const double pv = item->PrecoVenda();
                item->ValorComissao = ArredondaValor(
                    item->Comissao->CalculaComissao(item->ValorDeducaoComissao, vt, pv,
                                                    pv * d->ValorBaseComissaoNormal / d->ValorTotalItens,
                                                    pv * d->ValorBaseComissaoAlternativa / d->ValorTotalItens),
                    2);
                if (item->CalculaComissaoAdicional && d->Natureza->CalculaComissaoAdicional)
                    item->ValorComissaoAdicional = ArredondaValor(item->Comissao->CalculaComissaoAdicional(vt), 2);
            } else {
                item->ValorComissao = 0;
                item->ValorComissaoAdicional = 0;
            }
        }

        // A negative percentage on the item means none was given and the branch's is used. Zero is
        // a real choice and stays zero.
        const double p1 = item->PercentualDespesaVariavel1 >= 0 ? item->PercentualDespesaVariavel1 : filial->PercentualDespesaVariavel1;
        const double p2 = item->PercentualDespesaVariavel2 >= 0 ? item->PercentualDespesaVariavel2 : filial->PercentualDespesaVariavel2;
        item->ValorDespesaVariavel1 = ArredondaValor(vt * p1 / 100, 2);
        item->ValorDespesaVariavel2 = ArredondaValor(vt * p2 / 100, 2);

        // The net value deducts PIS, COFINS, commission and variable expenses, so it can only be
        // taken after all of them are set for this item.
        item->ValorLiquido = CalculaValorLiquido(item, d);
        if (vt > 0)
            item->PercentualMargemLiquida = ArredondaValor(item->ValorLiquido / vt * 100, 4);

        double aliquota1 = f->AliquotaTributoLucro1;
        double aliquota2 = f->AliquotaTributoLucro2;
        // Regime 2 taxes profit, so the rates are scaled by the net margin: 15 with a margin of
        // 20% becomes 3. A loss gives a negative product, which is raised to 0.
        if (regime == 2) {
            aliquota1 = std::max(0.0, ArredondaValor(f->AliquotaTributoLucro1 * item->PercentualMargemLiquida / 100, 4));
            aliquota2 = std::max(0.0, ArredondaValor(f->AliquotaTributoLucro2 * item->PercentualMargemLiquida / 100, 4));
        }
        item->ValorTributoLucro1 = ArredondaValor(aliquota1 * vt / 100, 4);
        item->ValorTributoLucro2 = ArredondaValor(aliquota2 * vt / 100, 4);
    }
}

double TCalculoImpostosVenda::CalculaValorLiquido(TImpostosItemDocumento* item, TImpostosDocumento* documento)
{
    TCalculoImpostosClass::CalculaValorLiquido(item, documento);
    // An incomplete item yields 0 before any tax record is touched.
    if (!item || !documento || !documento->Filial || !ItemCompleto(item))
        return 0;
    const TImpostosFederais* f = item->ProdutoServico->ImpostosFederais;
    const double vt = item->ValorTotal();
    const double deducoes = item->ValorOutrasDeducoes + item->ValorPIS + item->ValorCOFINS + item->ValorIPI + item->ValorComissao
        + item->ValorDespesaVariavel1 + item->ValorICMS + item->ValorDespesaVariavel2;
    // In regime 2 the profit taxes fall on the net value itself, so it is found by division: 1000
    // less 400 of deductions, at 15 and 9, gives 600 / 1.24 = 483.8710.
    if (documento->Filial->RegimeTributario == 2) {
        const double divisor = 1 + f->AliquotaTributoLucro1 / 100 + f->AliquotaTributoLucro2 / 100;
        return divisor == 0 ? 0 : ArredondaValor(Finito((vt - deducoes) / divisor), 4);
    }
    // In other regimes they fall on the gross total: the same figures give 1000 - 400 - 150 - 90 =
    // 360.
    return vt - deducoes - ArredondaValor(f->AliquotaTributoLucro1 * vt / 100, 4)
        - ArredondaValor(vt * f->AliquotaTributoLucro2 / 100, 4);
}

void TCalculoImpostosVenda::CalculaRetencoes()
{
    TCalculoImpostosClass::CalculaRetencoes();
    if (!PartesPresentes())
        return;
    const TImpostosDocumento* d = FDocumento;
    const TImpostosFilial* filial = d->Filial;
    // Only partners of type 1 outside the Simples regime withhold; for the rest the fields stay as
    // the base class left them.
    if (d->Parceiro->TipoParceiro != 1 || d->Parceiro->OptanteSimples)
        return;
    // Taken once for the whole document, because the minimum below is compared with all services
    // together, not with a single item.
    const double servicos = d->SomaPrecoVendaServicos();
    for (TImpostosItemDocumento* item : *d->Itens) {
        // Skips goods, services without a federal record and services not marked for withholding.
        // The record is checked here because this loop does not ask for a complete item.
        if (!dynamic_cast<const TImpostosServico*>(item->ProdutoServico) || !item->ProdutoServico->ImpostosFederais
            || !item->ProdutoServico->ImpostosFederais->RetemImpostosServico)
            continue;
        item->BaseRetencao = item->PrecoVenda();
        item->AliquotaRetencao1 = filial->AliquotaRetencao1.ParaReal();
        item->AliquotaRetencao2 = filial->AliquotaRetencao2.ParaReal();
        item->AliquotaRetencao3 = filial->AliquotaRetencao3.ParaReal();
        item->ValorRetencao1 = ArredondaValor(item->BaseRetencao * item->AliquotaRetencao1 / 100, 2);
        item->ValorRetencao2 = ArredondaValor(item->BaseRetencao * item->AliquotaRetencao2 / 100, 2);
        item->ValorRetencao3 = ArredondaValor(item->BaseRetencao * item->AliquotaRetencao3 / 100, 2);
        // Below the minimum nothing is withheld: with a minimum of 5000, services of 4000 clear
        // every figure, while exactly 5000 keeps them. Both sides are compared as rounded
        // fixed-point amounts, and a minimum of 0 turns the test off.
        if (filial->ValorMinimoRetencao > Currency()
            && ArredondaValor(filial->ValorMinimoRetencao, 2) > Currency::DoReal(ArredondaValor(servicos, 2))) {
            item->BaseRetencao = item->AliquotaRetencao1 = item->AliquotaRetencao2 = item->AliquotaRetencao3 = 0;
            item->ValorRetencao1 = item->ValorRetencao2 = item->ValorRetencao3 = 0;
        }
    }
}
