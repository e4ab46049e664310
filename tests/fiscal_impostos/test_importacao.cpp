/*
 * Checks the import calculation, from the foreign FOB price through freight, insurance and customs
 * value to the taxes and the ICMS base built on them. CenarioImportacao turns the common scenario
 * into an import and adds items that carry a FOB price and a weight instead of a sale price.
 * Freight and insurance are shared by weight, customs expenses by customs value, so the order of
 * these steps matters. A run also clears the origin ICMS figures of the profile, and a further run
 * over the same objects therefore finds no rate.
 */
#include "ZVTesteImpostos.h"

#include <gtest/gtest.h>

namespace {
// Amounts are given as text so that decimals such as 7.6 do not pass through a double on their way
// to Currency.
Currency C(const char* texto)
{
    return Currency::DoTexto(QString::fromLatin1(texto));
}

// An import document (nature 14, CFOP 3102) with exchange rate 5.0000 for everything.
struct CenarioImportacao : CenarioImpostos {
    CenarioImportacao()
    {
        natureza->Tipo = 14;
        natureza->CFOPInterno = QStringLiteral("310200");
        doc->TaxaCambio = doc->TaxaCambioFOB = doc->TaxaCambioFrete = doc->TaxaCambioSeguro = Currency(5);
        filial->AliquotaPIS = C("1.65");
        filial->AliquotaCOFINS = C("7.6");
    }
    // `fob` is the price per unit in foreign currency, while `peso` is the weight of the whole
    // line: freight is shared by it without multiplying by the quantity.
    TImpostosItemDocumento* ItemImportado(const char* fob, double quantidade, const char* peso)
    {
        auto* item = new TImpostosItemDocumento;
        auto* ps = new TImpostosProduto;
        ps->ImpostosEstaduaisOrigem = new TImpostosEstaduais;
        ps->ImpostosEstaduaisDestino = new TImpostosEstaduais;
        ps->ImpostosFederais = new TImpostosFederais;
        ps->ImpostosImportacao = new TImpostosImportacao;
        ps->ImpostosEstaduaisOrigem->AliquotaICMS = 18;
        item->Chave = QString::number(doc->Itens->Count() + 1);
        item->SetQuantidadeVendida(quantidade);
        item->ValorUnitarioFOB = C(fob);
        item->PesoRateio = C(peso);
        item->ProdutoServico = ps;
        doc->Itens->Add(item);
        return item;
    }
};
}

TEST(ImpostosImportacao, FOBFreteSeguroCIFEValorAduaneiro)
{
    CenarioImportacao c;
    c.doc->ValorFreteInternacional = C("40");
    c.doc->ValorSeguroInternacional = C("8");
    TImpostosItemDocumento* a = c.ItemImportado("100", 1, "1");
    TImpostosItemDocumento* b = c.ItemImportado("150", 2, "3");
    // The FOB and freight rates now differ from the general rate of 5, so each amount in reais
    // below shows which rate it was converted with.
    c.doc->TaxaCambioFOB = C("5.1");
    c.doc->TaxaCambioFrete = C("5.2");
    c.Calcula();
    EXPECT_EQ(b->ValorFOB, C("300"));
    // The weights are 1 and 3, so the freight of 40 splits into 10 and 30 and the insurance of 8
    // into 2 and 6.
    EXPECT_EQ(a->ValorFreteEstrangeiro, C("10"));
    EXPECT_EQ(b->ValorFreteEstrangeiro, C("30"));
    EXPECT_EQ(a->ValorSeguroEstrangeiro, C("2"));
    EXPECT_EQ(b->ValorSeguroEstrangeiro, C("6"));
    EXPECT_EQ(a->ValorCIFEstrangeiro, C("112"));
    // 150 × 2 + 30 + 6 = 336 in foreign currency.
    EXPECT_EQ(b->ValorCIFEstrangeiro, C("336"));
    EXPECT_EQ(a->ValorAduaneiro, C("560"));
    // The whole CIF value is converted at the general rate, 336 × 5 = 1680, and not part by part
    // at the separate rates.
    EXPECT_EQ(b->ValorAduaneiro, C("1680"));
    EXPECT_EQ(b->ValorAduaneiroUnitario, C("840"));
    // The separate rates count here: FOB 300 × 5.1 = 1530, freight 30 × 5.2 = 156, insurance 6 × 5
    // = 30.
    EXPECT_EQ(b->ValorFOBReais, C("1530"));
    ESPERA_CENT(156, b->ValorFrete);
    ESPERA_CENT(30, b->ValorSeguro);
    // The unit price uses the general rate, 150 × 5, not the FOB rate of 5.1.
    ESPERA_CENT(750, b->PrecoUnitarioImportacao);
    ESPERA_CENT(750, b->PrecoUnitarioSemVariacoes());
    ESPERA_CENT(1500, b->PrecoVenda());
    EXPECT_TRUE(c.impostos.Calculado);

    // Shares of thirds are rounded once, to the fourth decimal.
    CenarioImportacao t;
    t.doc->ValorFreteInternacional = C("10");
    TImpostosItemDocumento* x = t.ItemImportado("1", 1, "1");
    t.ItemImportado("1", 1, "2");
    t.Calcula();
    EXPECT_EQ(x->ValorFreteEstrangeiro, C("3.3333"));

    // Nothing to share by: the shares are 0, nothing fails.
    CenarioImportacao z;
    z.doc->ValorFreteInternacional = C("40");
    TImpostosItemDocumento* w = z.ItemImportado("10", 1, "0");
    z.Calcula();
    EXPECT_EQ(w->ValorFreteEstrangeiro, Currency());
    // The freight of 40 reaches no item when the weights add up to 0, so only the FOB value
    // remains: 10 × 5 = 50.
    EXPECT_EQ(w->ValorAduaneiro, C("50"));
}

TEST(ImpostosImportacao, TributosDaImportacao)
{
    struct {
        const char* nome;
        double reducao;
        const char* despesa;
        const char* outras;
        double baseICMS, icms, outrasDespesas;
        const char* cst;
    } casos[] = {
        {"sem redução", 0, "0", "0", 1371.50, 246.87, 257.50, "00"},
        {"redução de 10 %", 10, "0", "0", 1234.35, 222.183, 257.50, "20"},
        {"despesa aduaneira na base e nas outras", 0, "30", "0", 1401.50, 252.27, 287.50, "00"},
        {"outras despesas aduaneiras só nas outras", 0, "0", "12.5", 1371.50, 246.87, 270.00, "00"},
    };
    for (const auto& caso : casos) {
        CenarioImportacao c;
        c.doc->ValorDespesaAduaneira = C(caso.despesa);
        c.doc->ValorOutrasDespesasAduaneiras = C(caso.outras);
        TImpostosItemDocumento* item = c.ItemImportado("200", 1, "1");
        item->ProdutoServico->ImpostosImportacao->AliquotaII = 14;
        TImpostosFederais* f = c.F(item);
        f->AliquotaIPI = 10;
        f->AliquotaPISImportacao = 2.1;
        f->AliquotaCOFINSImportacao = 9.65;
        // The profile's 3 % wins over the branch's 7.6 % for the regular COFINS, while PIS has no
        // rate in the profile and falls back to the branch's 1.65 %.
        f->AliquotaCOFINS = 3;
        c.O(item)->PercentualReducaoBase = caso.reducao;
        item->AliquotaICMS = 7; // the caller's figure stays
        c.Calcula();
        EXPECT_EQ(item->ValorAduaneiro, C("1000")) << caso.nome;
        EXPECT_EQ(item->BaseII, C("1000")) << caso.nome;
        EXPECT_EQ(item->AliquotaII, C("14")) << caso.nome;
        EXPECT_EQ(item->ValorII, C("140")) << caso.nome;
        // IPI is charged on the customs value plus import duty: 1000 + 140 = 1140, and 10 % of
        // that is 114.
        ESPERA_CENT(1140, item->BaseIPI) << caso.nome;
        ESPERA_CENT(114, item->ValorIPI) << caso.nome;
        ESPERA_CENT(21, item->ValorPIS) << caso.nome;
        ESPERA_CENT(96.5, item->ValorCOFINS) << caso.nome;
        ESPERA_CENT(2.1, item->AliquotaPIS) << caso.nome;
        EXPECT_EQ(item->ValorAcessorioRateado, C(caso.despesa)) << caso.nome;
        EXPECT_EQ(item->ValorOutrasDespesasAduaneiras, C(caso.outras)) << caso.nome;
        // Without reduction or expenses the base is 1000 + 140 + 114 + 21 + 96.50 = 1371.50. A 10
        // % reduction brings it to 1234.35, and a customs expense of 30 raises it to 1401.50.
        ESPERA_CENT(caso.baseICMS, item->BaseICMS) << caso.nome;
        ESPERA_CENT(caso.icms, item->ValorICMS) << caso.nome;
        // Duty, PIS and COFINS are gathered here, 140 + 21 + 96.50 = 257.50, without the IPI. Both
        // kinds of customs expense are added on top, though only the first enters the ICMS base.
        ESPERA_CENT(caso.outrasDespesas, item->ValorOutrasDespesas) << caso.nome;
        // The rate actually used goes into a field of its own, which leaves the 7 set above
        // untouched.
        ESPERA_CENT(18, item->AliquotaICMSAplicada) << caso.nome;
        ESPERA_CENT(caso.reducao, item->PercentualReducaoAplicado) << caso.nome;
        EXPECT_EQ(item->AliquotaICMS, 7) << caso.nome;
        ESPERA_CENT(1.65, item->AliquotaPISRegular) << caso.nome;
        ESPERA_CENT(16.5, item->ValorPISRegular) << caso.nome;
        ESPERA_CENT(3, item->AliquotaCOFINSRegular) << caso.nome;
        ESPERA_CENT(30, item->ValorCOFINSRegular) << caso.nome;
        EXPECT_EQ(item->CSTICMS, QString::fromLatin1(caso.cst)) << caso.nome;
        EXPECT_EQ(item->CSTIPI, QStringLiteral("00")) << caso.nome;
        EXPECT_EQ(item->CSTPIS, QStringLiteral("50")) << caso.nome;
        EXPECT_EQ(item->CSTCOFINS, QStringLiteral("50")) << caso.nome;
        EXPECT_EQ(item->CFOP, QStringLiteral("310200")) << caso.nome;
        EXPECT_EQ(item->TipoICMS, 1) << caso.nome;
        ESPERA_CENT(caso.icms, c.doc->TotalICMS) << caso.nome;
    }
}

TEST(ImpostosImportacao, DespesasPorValorAduaneiroEPerfilLimpoDepoisDoCalculo)
{
    CenarioImportacao c;
    c.doc->ValorDespesaAduaneira = C("50");
    c.doc->ValorOutrasDespesasAduaneiras = C("22.4");
    // The weights are equal, so an uneven split can only come from the customs values, 560 and
    // 1680, which stand 1 to 3.
    TImpostosItemDocumento* a = c.ItemImportado("112", 1, "1");
    TImpostosItemDocumento* b = c.ItemImportado("336", 1, "1");
    c.O(a)->PercentualReducaoBase = 10;
    c.Calcula();
    EXPECT_EQ(a->ValorAcessorioRateado, C("12.5"));
    EXPECT_EQ(b->ValorAcessorioRateado, C("37.5"));
    EXPECT_EQ(a->ValorOutrasDespesasAduaneiras, C("5.6"));
    EXPECT_EQ(b->ValorOutrasDespesasAduaneiras, C("16.8"));
    // The base is the customs value plus the shared expense, 560 + 12.50 = 572.50; with no duty or
    // import rates set, nothing else is added.
    ESPERA_CENT(572.5 * 0.9 * 0.18, a->ValorICMS);
    // The run empties these input fields, so a caller that wants to calculate again has to fill
    // them in first.
    EXPECT_EQ(c.O(a)->AliquotaICMS, 0);
    EXPECT_EQ(c.O(a)->PercentualReducaoBase, 0);

    // The second run over the same objects finds the origin rate cleared.
    c.Calcula();
    EXPECT_EQ(a->ValorICMS, 0);
    EXPECT_EQ(a->CSTICMS, QStringLiteral("00"));
}
