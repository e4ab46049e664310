/*
 * Computes the taxes of an import document item by item, starting from the foreign unit price.
 * Separate passes over the items build FOB value, freight and insurance shares, and customs value,
 * because each pass needs a sum over the results of an earlier one. The last pass derives II, IPI,
 * PIS, COFINS and ICMS in that order, each base using amounts already set, and then the document
 * is totalled. This replaces the base sequence completely, so the usual sharing of document values
 * does not run.
 */
#include "ZVUCalculoImpostosImportacao.h"

#include "ZVUFNGER.h"
#include "ZVUImpostosDocumento.h"
#include "ZVUImpostosEstaduais.h"
#include "ZVUImpostosFederais.h"
#include "ZVUImpostosFilial.h"
#include "ZVUImpostosImportacao.h"
#include "ZVUImpostosItemDocumento.h"
#include "ZVUImpostosItemDocumentoList.h"
#include "ZVUImpostosNatureza.h"
#include "ZVUImpostosProdutoServico.h"

namespace {
// a × b / c, worked out exactly and rounded once to the fourth decimal (a half to the
// even neighbour, as Currency rounds); 0 when c is 0, so an empty basis shares nothing.
Currency MultiplicaDivide(Currency a, Currency b, Currency c)
{
    // Works on the raw scaled integers: 10 × 1 / 3 is 100000 × 10000 / 30000 = 33333, or 3.3333.
    if (c.Bruto() == 0)
        return Currency();
    // The product of two raw values can exceed 64 bits, hence the wider type.
    __int128 num = __int128(a.Bruto()) * b.Bruto();
    __int128 den = __int128(c.Bruto());
    // Moving the sign to the numerator keeps the divisor positive, so the half test needs only the
    // size of the remainder.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) {
        r = -r;
    }
    const __int128 dobro = r * 2;
    // Division cut towards zero, so the correction moves away from it, by the sign of the
    // numerator. On an exact half only an odd quotient moves: raw 1.5 becomes 2, while 0.5 stays
    // 0.
    if (dobro > den || (dobro == den && (q % 2 != 0)))
        q += num < 0 ? -1 : 1;
    if (q > INT64_MAX || q < INT64_MIN)
        return Currency::DoReal(double(q) / Currency::Escala); // raises: out of range
    return Currency::DoBruto(int64_t(q));
}

const Currency Cem(100);
}

void TCalculoImpostosImportacao::Calcula()
{
    Valida();
    TImpostosDocumento* d = FDocumento;
    if (!d || !d->Itens)
        return;

    // A pass of its own, because the insurance shares below divide by the FOB sum of all items.
    for (TImpostosItemDocumento* item : *d->Itens)
        item->ValorFOB = item->ValorUnitarioFOB * Currency::DoReal(item->QuantidadeVendida());

    const Currency somaPeso = d->SomaPesoRateio();
    const Currency somaFOB = d->SomaValorFOB();
    for (TImpostosItemDocumento* item : *d->Itens) {
        // Freight follows weight and insurance follows value: with freight of 100, an item
        // weighing 2 out of 8 gets 25.
        item->ValorFreteEstrangeiro = MultiplicaDivide(d->ValorFreteInternacional, item->PesoRateio, somaPeso);
        item->ValorSeguroEstrangeiro = MultiplicaDivide(d->ValorSeguroInternacional, item->ValorFOB, somaFOB);
    }

    for (TImpostosItemDocumento* item : *d->Itens) {
        item->ValorCIFEstrangeiro = item->ValorFOB + item->ValorFreteEstrangeiro + item->ValorSeguroEstrangeiro;
        // FOB 100, freight 10 and insurance 1 make a CIF of 111; at a rate of 5 the customs value
        // is 555.
        item->ValorAduaneiro = item->ValorCIFEstrangeiro * d->TaxaCambio;
        const Currency quantidade = Currency::DoReal(item->QuantidadeVendida());
        // A zero quantity gives a zero unit value instead of a division by zero.
        item->ValorAduaneiroUnitario = quantidade == Currency() ? Currency() : item->ValorAduaneiro / quantidade;
    }

    const Currency somaAduaneiro = d->SomaValorAduaneiro();
    for (TImpostosItemDocumento* item : *d->Itens) {
        // Such an item keeps the values of the passes above but gets no taxes; the profile parts
        // are used below without further tests.
        if (!ItemCompleto(item))
            continue;
        TImpostosProdutoServico* ps = item->ProdutoServico;
        const TImpostosFederais* f = ps->ImpostosFederais;
        TImpostosEstaduais* o = ps->ImpostosEstaduaisOrigem;

        item->PrecoUnitarioImportacao = ArredondaValor(item->ValorUnitarioFOB.ParaReal() * d->TaxaCambio.ParaReal(), 4);
        item->SetPrecoUnitarioSemVariacoes(item->PrecoUnitarioImportacao);
        item->SetPrecoVenda(item->PrecoUnitarioImportacao * item->QuantidadeVendida());

        // The import part of the profile is optional; without it the rate is 0 and so is the tax.
        item->AliquotaII = Currency::DoReal(ps->ImpostosImportacao ? ps->ImpostosImportacao->AliquotaII : 0);
        item->BaseII = item->ValorAduaneiro;
        item->ValorII = MultiplicaDivide(item->BaseII, item->AliquotaII, Cem);

        const double aduaneiro = item->ValorAduaneiro.ParaReal();
        item->AliquotaIPI = f->AliquotaIPI;
        // IPI is charged on customs value plus II: 555 at 14% gives II of 77.70 and a base of
        // 632.70. PIS and COFINS below use the customs value alone.
        item->BaseIPI = (item->ValorAduaneiro + item->ValorII).ParaReal();
        item->ValorIPI = ArredondaValor(item->BaseIPI * item->AliquotaIPI / 100, 4);

        item->AliquotaPIS = f->AliquotaPISImportacao;
        item->BasePIS = aduaneiro;
        item->ValorPIS = ArredondaValor(item->BasePIS * item->AliquotaPIS / 100, 4);

        item->AliquotaCOFINS = f->AliquotaCOFINSImportacao;
        item->BaseCOFINS = aduaneiro;
        item->ValorCOFINS = ArredondaValor(item->BaseCOFINS * item->AliquotaCOFINS / 100, 4);

        item->ValorAcessorioRateado = MultiplicaDivide(item->ValorAduaneiro, d->ValorDespesaAduaneira, somaAduaneiro);

        // Copied to the item before the state profile's own fields are zeroed further down; the
        // ICMS lines use these copies.
        item->AliquotaICMSAplicada = o->AliquotaICMS;
        item->PercentualReducaoAplicado = o->PercentualReducaoBase;

        // Needs the four taxes and the expense share above already set. The reduction applies to
        // the whole sum: 1000 reduced by 10% leaves 900.
        item->BaseICMS = ArredondaValor((aduaneiro + item->ValorII.ParaReal() + item->ValorIPI + item->ValorPIS + item->ValorCOFINS
                                         + item->ValorAcessorioRateado.ParaReal())
                                            * (1 - item->PercentualReducaoAplicado / 100),
                                        4);
        item->ValorICMS = ArredondaValor(item->BaseICMS * item->AliquotaICMSAplicada / 100, 4);

        // FOB, freight and insurance each have their own exchange rate here, so these three need
        // not add up to ValorAduaneiro, which used TaxaCambio.
        item->ValorFOBReais = item->ValorFOB * d->TaxaCambioFOB;
        item->ValorFrete = item->ValorFreteEstrangeiro.ParaReal() * d->TaxaCambioFrete.ParaReal();
        item->ValorSeguro = item->ValorSeguroEstrangeiro.ParaReal() * d->TaxaCambioSeguro.ParaReal();

        item->ValorOutrasDespesasAduaneiras =
            MultiplicaDivide(item->ValorAduaneiro, d->ValorOutrasDespesasAduaneiras, somaAduaneiro);

        // IPI is not part of this sum.
        item->ValorOutrasDespesas = item->ValorPIS + item->ValorII.ParaReal() + item->ValorCOFINS
            + item->ValorAcessorioRateado.ParaReal() + item->ValorOutrasDespesasAduaneiras.ParaReal();

        const double pisFilial = d->Filial ? d->Filial->AliquotaPIS.ParaReal() : 0;
        const double cofinsFilial = d->Filial ? d->Filial->AliquotaCOFINS.ParaReal() : 0;
        // The product's rate wins when positive; otherwise the branch's rate applies, or 0 without
        // a branch.
        item->AliquotaPISRegular = f->AliquotaPIS > 0 ? f->AliquotaPIS : pisFilial;
        item->ValorPISRegular = ArredondaValor(item->BasePIS * item->AliquotaPISRegular / 100, 4);
        item->AliquotaCOFINSRegular = f->AliquotaCOFINS > 0 ? f->AliquotaCOFINS : cofinsFilial;
        item->ValorCOFINSRegular = ArredondaValor(item->BaseCOFINS * item->AliquotaCOFINSRegular / 100, 4);

        item->TipoICMS = 1;
        // Any reduction selects "20", none selects "00".
        item->CSTICMS = item->PercentualReducaoAplicado != 0 ? QStringLiteral("20") : QStringLiteral("00");
        item->ModalidadeST = 0;
        item->PercentualReducaoBaseST = item->PercentualMVA = item->AliquotaICMSST = 0;
        o->AliquotaICMS = 0;
        o->PercentualReducaoBase = 0;
        item->CSTIPI = QStringLiteral("00");
        item->ValorTributoLucro2 = 0;
        item->CSTPIS = QStringLiteral("50");
        item->CSTCOFINS = QStringLiteral("50");
        item->CFOP = d->Natureza ? d->Natureza->CFOPInterno : QString();
    }

    // Must follow the loop, since the totals depend on the finished item values.
    CalculaTotaisDocumento();
}
