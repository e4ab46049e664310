/*
 * Checks the tax figures that Calcula writes to the items and totals of a sale, comparing them
 * with literal amounts worked out beforehand. Apart from the test of estimated retained ST, the
 * tests are tables whose rows run the same assertions on different inputs. A row gets its own
 * CenarioImpostos, the shared settings are applied, the row's changes come next and Calcula runs
 * last, so a change made after it would not reach the results. The figures feed one another: IPI
 * alters the ICMS base, own ICMS is deducted from ST, and ICMS, PIS and COFINS reduce the net
 * value.
 */
#include "ZVTesteImpostos.h"

#include <cmath>
#include <gtest/gtest.h>

// The sale price already contains IPI, so the base is found by dividing it out: at 10 %, 1000 /
// 1.10 = 909.09 and the tax is 90.91. The rows then vary what enters the base and whether the tax
// is shown as charged or only as information.
TEST(ImpostosValoresVenda, IPI)
{
    struct {
        const char* nome;
        double preco, unitario;
        // The lambdas capture nothing, which lets them convert to this plain function pointer. A
        // null pointer means the row runs on the shared settings alone.
        void (*prepara)(CenarioImpostos&, TImpostosItemDocumento*);
        double aliquota, base, valor, frete, naoDestacadoBase, naoDestacadoValor;
        int enquadramento;
    } casos[] = {
        {"IPI incluso no preço", 1000, 1000, nullptr, 10, 909.09, 90.91, 0, 0, 0, 999},
        {"a consumidor final, com o IPI do frete", 1000, 1000,
         [](CenarioImpostos& c, TImpostosItemDocumento*) {
             c.ParceiroConsumidor();
             // Freight joins the price before IPI is divided out: (1000 + 10) / 1.10 = 918.18,
             // with 91.82 of tax. The IPI on the freight itself, 10 % of 10 = 1.00, is reported
             // separately.
             c.doc->ValorFrete = 10;
         },
         10, 918.18, 91.82, 1.00, 0, 0, 999},
        {"base pelo preço com o desconto do documento", 1000, 1000,
         [](CenarioImpostos& c, TImpostosItemDocumento*) {
             // With this flag the price is itself the base and nothing is divided out: 1000 - 50 =
             // 950, taxed at 10 % = 95. The document discount does lower the base here, unlike in
             // the later row where a discount of 100 leaves it at 909.09.
             c.doc->BaseIPIPeloPreco = true;
             c.doc->ValorDescontoAcrescimo = -50;
         },
         10, 950, 95, 0, 0, 0, 999},
        {"variação negativa volta à base", 1000, 1100, nullptr, 10, 1000, 100, 0, 0, 0, 999},
        {"desconto volta à base", 1000, 1000,
         [](CenarioImpostos& c, TImpostosItemDocumento*) { c.doc->ValorDescontoAcrescimo = -100; }, 10, 909.09, 90.91, 0, 0, 0,
         999},
        {"sem CST de IPI, sem enquadramento", 1000, 1000,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) { c.F(i)->CSTIPI.clear(); }, 10, 909.09, 90.91, 0, 0, 0, 0},
        {"filial que não destaca: informativo", 1000, 1000,
         [](CenarioImpostos& c, TImpostosItemDocumento*) { c.filial->DestacaIPI = false; }, 0, 0, 0, 0, 1000, 100, 999},
        {"transferência entre estabelecimentos do tipo 1", 1000, 1000,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             // Tipo 8 is paired with TipoParceiro 5 in the IPI and ICMS transfer rows; the base
             // then follows the item's ValorTransferencia instead of the 1000 sale price.
             c.natureza->Tipo = 8;
             c.parceiro->TipoParceiro = 5;
             c.filial->TipoEstabelecimento = 1;
             c.filial->DestacaIPITransferencia = true;
             c.doc->FilialDestino = new TImpostosFilial;
             c.doc->FilialDestino->TipoEstabelecimento = 1;
             c.cfg->PercentualBaseIPITransferencia = 50;
             c.doc->ValorFrete = 10;
             i->ValorTransferencia = 500.004;
         },
         10, 460, 46, 0, 0, 0, 999},
        {"transferência a outro tipo, percentual 0", 1000, 1000,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             c.natureza->Tipo = 8;
             c.parceiro->TipoParceiro = 5;
             c.filial->TipoEstabelecimento = 1;
             c.filial->DestacaIPITransferencia = true;
             c.doc->FilialDestino = new TImpostosFilial;
             // A percentage of 0 does not produce a zero base. The transfer value is taken whole
             // and the freight is added: 500 + 10 = 510, giving 51 of IPI.
             c.cfg->PercentualBaseIPITransferencia = 0;
             c.doc->ValorFrete = 10;
             i->ValorTransferencia = 500;
         },
         10, 510, 51, 0, 0, 0, 999},
        {"transferência de outro estabelecimento não tem base", 1000, 1000,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             c.natureza->Tipo = 8;
             c.parceiro->TipoParceiro = 5;
             // TipoEstabelecimento of the sending branch is left at the scenario's default here.
             // The flag and the transfer value are set, yet base and tax are expected to be 0.
             c.filial->DestacaIPITransferencia = true;
             c.doc->FilialDestino = new TImpostosFilial;
             i->ValorTransferencia = 500;
         },
         0, 0, 0, 0, 0, 0, 999},
    };
    for (const auto& caso : casos) {
        // A new scenario per row keeps branch, partner and document changes from leaking into the
        // next one.
        CenarioImpostos c;
        TImpostosItemDocumento* item = c.AdicionaItem(caso.preco);
        // The unit price before variations can exceed the price sold. In the row with 1100 against
        // 1000, the IPI base comes from the higher figure, 1100 / 1.10 = 1000, so a negative
        // variation does not reduce the tax.
        item->SetPrecoUnitarioSemVariacoes(caso.unitario);
        c.F(item)->AliquotaIPI = 10;
        // This CST is also what lets the framework code through: the row that clears it still gets
        // its IPI of 90.91 but expects code 0 instead of 999.
        c.F(item)->CSTIPI = QStringLiteral("50");
        c.F(item)->CodigoEnquadramentoIPI = 999;
        if (caso.prepara)
            caso.prepara(c, item);
        c.Calcula();
        ESPERA_CENT(caso.aliquota, item->AliquotaIPI) << caso.nome;
        ESPERA_CENT(caso.base, item->BaseIPI) << caso.nome;
        ESPERA_CENT(caso.valor, item->ValorIPI) << caso.nome;
        ESPERA_CENT(caso.frete, item->ValorIPIFrete) << caso.nome;
        ESPERA_CENT(caso.naoDestacadoBase, item->BaseIPINaoDestacado) << caso.nome;
        ESPERA_CENT(caso.naoDestacadoValor, item->ValorIPINaoDestacado) << caso.nome;
        // Whenever no rate is charged, the profile's 10 % must move to the not-highlighted field.
        // That includes the transfer row whose not-highlighted base and value are both 0.
        ESPERA_CENT(caso.aliquota == 0 ? 10 : 0, item->AliquotaIPINaoDestacado) << caso.nome;
        EXPECT_EQ(item->CodigoEnquadramentoIPI, caso.enquadramento) << caso.nome;
    }
}

// Rows keep two pairs of figures apart: BaseICMS and ValorICMS after any reduction, and the
// Operacao pair before it. A reduction of 33.33 % on 100 gives 66.67 and 12.00, while the Operacao
// pair stays at 100 and 18.00.
TEST(ImpostosValoresVenda, ICMSProprioCreditoSimplesEspecialEFCP)
{
    struct {
        const char* nome;
        double preco;
        void (*prepara)(CenarioImpostos&, TImpostosItemDocumento*);
        double base, valor, baseOperacao, valorOperacao, credito, especial, fcp;
    } casos[] = {
        {"IPI fora da base do contribuinte", 1000,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) { c.F(i)->AliquotaIPI = 10; }, 909.09, 163.64, 909.09, 163.64, 0, 0, 0},
        {"IPI e seu frete na base do consumidor final", 1000,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             // For a final consumer the IPI stays in the ICMS base, including the part due on
             // freight: 1000 + 10 + 1 = 1011, and 18 % of it is 181.98. For a taxpayer the base
             // would exclude the IPI, as in the first row.
             c.ParceiroConsumidor();
             c.doc->ValorFrete = 10;
             c.F(i)->AliquotaIPI = 10;
         },
         1011, 181.98, 1011, 181.98, 0, 0, 0},
        {"IPI na base pela filial", 1000,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             c.filial->IPINaBaseICMS = true;
             c.F(i)->AliquotaIPI = 10;
         },
         1000, 180, 1000, 180, 0, 0, 0},
        {"redução de 33,33 %", 100,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) { c.D(i)->PercentualReducaoBase = 33.33; }, 66.67, 12.00, 100, 18.00, 0,
         0, 0},
        {"despesas, frete, seguro e variações na base", 100,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             // The 90 must not lower the base, which starts from the 100 actually charged: 100 + 3
             // + 2 + 5 = 110, taxed at 18 % = 19.80.
             i->SetPrecoUnitarioSemVariacoes(90);
             c.doc->ValorOutrasDespesas = 3;
             c.doc->ValorSeguro = 2;
             c.doc->ValorFrete = 5;
         },
         110, 19.80, 110, 19.80, 0, 0, 0},
        {"base majorada da transferência", 100,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             c.natureza->Tipo = 8;
             c.parceiro->TipoParceiro = 5;
             c.filial->MajoraBaseTransferencia = true;
             c.doc->FilialDestino = new TImpostosFilial;
             // The two additions and the retained ST per unit are all added to the item's 100: 100
             // + 5 + 3 + 2 = 110.
             i->ProdutoServico->AcrescimoBaseTransferencia1 = 5;
             i->ProdutoServico->AcrescimoBaseTransferencia2 = 3;
             i->ProdutoServico->ValorSTRetidoUnitario = 2;
         },
         110, 19.80, 110, 19.80, 0, 0, 0},
        {"natureza 13 sem ICMS próprio", 100, [](CenarioImpostos& c, TImpostosItemDocumento*) { c.natureza->Tipo = 13; }, 0, 0, 0,
         0, 0, 0, 0},
        {"sem ICMS", 100,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             c.doc->DispensaValidacaoAliquota = true;
             i->SemICMS = 1;
         },
         0, 0, 0, 0, 0, 0, 0},
        {"Simples: crédito na base cheia e ICMS limpo", 100,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             c.filial->RegimeTributario = 0;
             c.filial->AliquotaCreditoSimples = Currency(2);
             // The reduction must not touch the Simples credit: 2 % is taken on the full 100,
             // giving 2.00 rather than 1.80. The own ICMS fields end at 0 under this regime.
             c.D(i)->PercentualReducaoBase = 10;
         },
         0, 0, 0, 0, 2.00, 0, 0},
        {"ICMS especial com redução da ST", 100,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             c.parceiro->TipoParceiro = 2;
             c.parceiro->CategoriaParceiro = 0;
             c.parceiro->CalculaICMSEspecial = true;
             // Both reductions are filled in to show which one is picked. Without
             // AbrangenciaReducaoST the ST one applies, so 18 becomes 16.20; the ordinary ICMS
             // stays at 18.
             c.O(i)->PercentualReducaoST = 10;
             c.O(i)->PercentualReducaoBase = 20;
         },
         100, 18, 100, 18, 0, 16.20, 0},
        {"ICMS especial com redução da base", 100,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             c.parceiro->TipoParceiro = 2;
             c.parceiro->CategoriaParceiro = 0;
             c.parceiro->CalculaICMSEspecial = true;
             // Value 2 switches the special ICMS to the base reduction: 18 less 20 % = 14.40, and
             // the 10 % of the ST is ignored.
             c.O(i)->AbrangenciaReducaoST = 2;
             c.O(i)->PercentualReducaoST = 10;
             c.O(i)->PercentualReducaoBase = 20;
         },
         100, 18, 100, 18, 0, 14.40, 0},
        {"ICMS especial sem aplicar redução", 100,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             c.parceiro->TipoParceiro = 2;
             c.parceiro->CategoriaParceiro = 0;
             c.parceiro->CalculaICMSEspecial = true;
             // Turning this off at the branch also disables the ST reduction for the special ICMS,
             // which stays at the full 18.
             c.filial->AplicaReducaoBase = false;
             c.O(i)->PercentualReducaoST = 10;
         },
         100, 18, 100, 18, 0, 18, 0},
        {"ICMS especial só na categoria 0", 100,
         [](CenarioImpostos& c, TImpostosItemDocumento*) {
             // CategoriaParceiro is deliberately not set to 0 here, so the special ICMS must stay
             // at 0 even with its flag on.
             c.parceiro->TipoParceiro = 2;
             c.parceiro->CalculaICMSEspecial = true;
         },
         100, 18, 100, 18, 0, 0, 0},
        {"FCP do estado", 100, [](CenarioImpostos& c, TImpostosItemDocumento*) { c.origem->PercentualFCP = 2; }, 100, 18, 100, 18,
         0, 0, 2},
        {"FCP do produto sobre a base cheia", 100,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             // The product's 1 % takes precedence over the state's 2 %. It is applied to the full
             // 100, not to the base halved by the reduction, so the result is 1.00 and not 0.50.
             c.origem->PercentualFCP = 2;
             c.O(i)->PercentualFCP = 1;
             c.D(i)->PercentualReducaoBase = 50;
         },
         50, 9, 100, 18, 0, 0, 1},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c;
        TImpostosItemDocumento* item = c.AdicionaItem(caso.preco);
        if (caso.prepara)
            caso.prepara(c, item);
        c.Calcula();
        ESPERA_CENT(caso.base, item->BaseICMS) << caso.nome;
        ESPERA_CENT(caso.valor, item->ValorICMS) << caso.nome;
        ESPERA_CENT(caso.baseOperacao, item->BaseICMSOperacao) << caso.nome;
        ESPERA_CENT(caso.valorOperacao, item->ValorICMSOperacao) << caso.nome;
        ESPERA_CENT(caso.credito, item->ValorCreditoSimples) << caso.nome;
        ESPERA_CENT(caso.especial, item->ValorICMSParceiroEspecial) << caso.nome;
        ESPERA_CENT(caso.fcp, item->ValorFCP) << caso.nome;
    }
    // Outside the table, because it checks a rate rather than an amount: the ST rate of 17 and the
    // state's FCP of 2 must be reported together as 19.
    CenarioImpostos c;
    c.origem->PercentualFCP = 2;
    c.doc->DispensaValidacaoAliquota = true;
    TImpostosItemDocumento* st = c.AdicionaItem(100, 1, 4);
    c.D(st)->AliquotaICMS = 17;
    c.Calcula();
    EXPECT_EQ(st->AliquotaSTComFCP, 19);
}

// Effective ICMS is informative and is filled only when the buyer is a final consumer; for a
// taxpayer its base, value, rate and reduction must all be 0. The items come out with CST 060.
TEST(ImpostosValoresVenda, ICMSEfetivoDoConsumidorFinal)
{
    struct {
        const char* nome;
        double preco, ipi;
        bool consumidor, trataComoInterna;
        // Expected amounts are kept as text and converted with Currency::DoTexto, so the exact
        // comparisons below do not pass through a double.
        const char* base;
        const char* valor;
    } casos[] = {
        {"sem IPI", 100, 0, true, false, "100", "18"},
        {"IPI destacado sai da base", 1100, 10, true, false, "1000", "180"},
        {"tratada como interna fica com o preço", 1100, 10, true, true, "1100", "198"},
        {"contribuinte não tem", 100, 0, false, false, "0", "0"},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c;
        if (caso.consumidor)
            c.ParceiroConsumidor();
        // When set, the IPI is not taken out of the price: the base stays 1100 and the value 198,
        // instead of 1100 / 1.10 = 1000 and 180.
        c.doc->TrataComoOperacaoInterna = caso.trataComoInterna;
        TImpostosItemDocumento* item = c.AdicionaItem(caso.preco, 1, 4);
        c.F(item)->AliquotaIPI = caso.ipi;
        // The percentage is reported as the effective reduction but not applied to the effective
        // base: a price of 100 still gives a base of 100 and a value of 18.
        c.D(item)->PercentualReducaoST = 10;
        c.Calcula();
        EXPECT_EQ(item->CSTICMS, QStringLiteral("060")) << caso.nome;
        EXPECT_EQ(item->BaseICMSEfetiva, Currency::DoTexto(QString::fromLatin1(caso.base))) << caso.nome;
        EXPECT_EQ(item->ValorICMSEfetivo, Currency::DoTexto(QString::fromLatin1(caso.valor))) << caso.nome;
        EXPECT_EQ(item->AliquotaICMSEfetiva, caso.consumidor ? Currency(18) : Currency()) << caso.nome;
        EXPECT_EQ(item->PercentualReducaoEfetiva, caso.consumidor ? Currency(10) : Currency()) << caso.nome;
    }
}

// For a consumer in another state the tax is computed inside the price: with a destination rate of
// 18 % plus FCP of 2 %, the base is 1000 / (1 - 0.20) = 1250. The interstate 12 % gives 150, the 6
// points of difference give 75 and FCP gives 25. With a destination share of 60 %, the 75 splits
// into 45 for the destination and 30 for the origin.
TEST(ImpostosValoresVenda, DiferencialDeAliquotas)
{
    struct {
        const char* nome;
        void (*prepara)(CenarioImpostos&, TImpostosItemDocumento*);
        double base, valor, origem, destino, fcp, baseFCP, percentualFCP;
    } casos[] = {
        {"partilha toda ao destino", nullptr, 1250, 150, 0, 75, 25, 1250, 2},
        {"partilha de 60 %", [](CenarioImpostos& c, TImpostosItemDocumento*) { c.cfg->PercentualPartilhaUFDestino = 60; }, 1250,
         150, 30, 45, 25, 1250, 2},
        {"FCP do produto", [](CenarioImpostos&, TImpostosItemDocumento* i) { i->ProdutoServico->ImpostosEstaduaisDestino->PercentualFCP = 1; },
         1234.57, 148.15, 0, 74.07, 12.35, 1234.57, 1},
        {"alíquota mais FCP de 100 %", [](CenarioImpostos& c, TImpostosItemDocumento*) { c.destino->AliquotaInterna = 98; }, 0, 0,
         0, 0, 0, 0, 2},
        {"contribuinte não tem", [](CenarioImpostos& c, TImpostosItemDocumento*) {
             // State registration decides here: ConsumidorFinal is still true, but the buyer
             // counts as a taxpayer, so the base stays at 1000 without gross-up and no
             // differential is due.
             c.parceiro->TipoPessoa = 1;
             c.parceiro->InscricaoEstadual = QStringLiteral("123");
             c.parceiro->ConsumidorFinal = true;
         },
         1000, 120, 0, 0, 0, 0, 0},
        {"natureza 4 não tem", [](CenarioImpostos& c, TImpostosItemDocumento*) { c.natureza->Tipo = 4; }, 1000, 120, 0, 0, 0, 0, 0},
        {"Simples não tem", [](CenarioImpostos& c, TImpostosItemDocumento*) { c.filial->RegimeTributario = 0; }, 0, 0, 0, 0, 0, 0,
         0},
        {"isento não tem", [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             // Both sides get the exempt type.
             c.O(i)->TipoICMS = c.D(i)->TipoICMS = 3;
         },
         0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c(QStringLiteral("SP"), QStringLiteral("RJ"));
        c.ParceiroConsumidor();
        // Part of the gross-up divisor, not just of the FCP amount. The row that lowers it to 1 %
        // for the product gets 1000 / 0.81 = 1234.57. In the row with an internal rate of 98 %,
        // the two add up to 100 %, the divisor is 0 and the amounts must be 0 while the percentage
        // is still reported as 2.
        c.destino->PercentualFCP = 2;
        c.cfg->PercentualPartilhaUFDestino = 100;
        TImpostosItemDocumento* item = c.AdicionaItem(1000);
        if (caso.prepara)
            caso.prepara(c, item);
        c.Calcula();
        ESPERA_CENT(caso.base, item->BaseICMS) << caso.nome;
        ESPERA_CENT(caso.valor, item->ValorICMS) << caso.nome;
        ESPERA_CENT(caso.origem, item->ValorICMSUFOrigem) << caso.nome;
        ESPERA_CENT(caso.destino, item->ValorICMSUFDestino) << caso.nome;
        ESPERA_CENT(caso.fcp, item->ValorFCPDestino) << caso.nome;
        ESPERA_CENT(caso.baseFCP, item->BaseFCPDestino) << caso.nome;
        ESPERA_CENT(caso.percentualFCP, item->PercentualFCPDestino) << caso.nome;
        // Guards the row whose divisor is 0, where an unprotected division would leave an infinity
        // or NaN in the item.
        EXPECT_TRUE(std::isfinite(item->BaseICMS) && std::isfinite(item->ValorICMSUFDestino)) << caso.nome;
    }
}

// The base is the price plus the margin, 100 + 40 % = 140. Tax at 18 % is 25.20, from which the
// own ICMS of 12 is deducted, leaving 13.20. In the rows where no ST is due, the own ICMS is
// expected to be 0 as well.
TEST(ImpostosValoresVenda, SubstituicaoTributaria)
{
    struct {
        const char* nome;
        const char* ufDestino;
        void (*prepara)(CenarioImpostos&, TImpostosItemDocumento*);
        double base, valor, icms, baseFCP, fcpST;
    } casos[] = {
        {"com o ICMS próprio deduzido", "RJ", nullptr, 140, 13.20, 12, 0, 0},
        {"natureza 13 não deduz", "RJ", [](CenarioImpostos& c, TImpostosItemDocumento*) { c.natureza->Tipo = 13; }, 140, 25.20, 0,
         0, 0},
        {"dedução do ICMS reduzido", "RJ",
         [](CenarioImpostos&, TImpostosItemDocumento* i) {
             i->ProdutoServico->ImpostosEstaduaisDestino->PercentualReducaoForcada = 50;
             // Makes the deduction use the own ICMS after its reduction: 25.20 - 6 = 19.20.
             i->ProdutoServico->ImpostosEstaduaisOrigem->ReduzICMSProprioST = true;
         },
         140, 19.20, 6, 0, 0},
        {"dedução do ICMS da operação", "RJ",
         [](CenarioImpostos&, TImpostosItemDocumento* i) {
             // Without ReduzICMSProprioST, the deduction keeps the unreduced 12 even though the
             // item's own ICMS drops to 6, so the ST is still 13.20.
             i->ProdutoServico->ImpostosEstaduaisDestino->PercentualReducaoForcada = 50;
         },
         140, 13.20, 6, 0, 0},
        {"base da ST reduzida", "RJ",
         [](CenarioImpostos&, TImpostosItemDocumento* i) {
             // This reduction acts on the base after the margin: 140 less 10 % = 126, and 126 at
             // 18 % = 22.68, less 12, gives 10.68.
             i->ProdutoServico->ImpostosEstaduaisDestino->PercentualReducaoST = 10;
         },
         126, 10.68, 12, 0, 0},
        {"tributação especial informa base 0", "RJ",
         [](CenarioImpostos& c, TImpostosItemDocumento*) { c.natureza->CodigoTributacaoEspecial = QStringLiteral("ZFM"); }, 0,
         13.20, 12, 0, 0},
        {"FCP na ST interna", "SP",
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             // Clearing the flag makes the selling branch compute the ST itself in a sale within
             // the state. ICMS ST is 25.20 - 18 = 7.20, and FCP follows the same pattern: 2 % of
             // 140 = 2.80, less 2 % of 100, leaves 0.80.
             c.O(i)->SubstituicaoTributaria = false;
             c.origem->PercentualFCP = 2;
         },
         140, 7.20, 18, 140, 0.80},
        {"destino PI não tem", "PI", nullptr, 0, 0, 0, 0, 0},
        {"tipo 3 interno não tem", "SP",
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             c.O(i)->SubstituicaoTributaria = false;
             c.parceiro->TipoParceiro = 3;
             c.O(i)->AliquotaICMSAlternativa = 12;
         },
         0, 0, 0, 0, 0},
        {"sem MVA não tem", "RJ", [](CenarioImpostos&, TImpostosItemDocumento* i) { i->ProdutoServico->ImpostosEstaduaisDestino->PercentualMVA = 0; },
         0, 0, 0, 0, 0},
        {"filial da mesma empresa não tem", "RJ", [](CenarioImpostos& c, TImpostosItemDocumento*) { c.parceiro->TipoParceiro = 5; },
         0, 0, 0, 0, 0},
        {"filial de outra empresa tem", "RJ",
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             c.parceiro->TipoParceiro = 5;
             // A company code different from the seller's is what brings ST back for TipoParceiro
             // 5; the preceding row, without it, expects none.
             c.parceiro->CodigoEmpresa = QStringLiteral("2");
             c.O(i)->PercentualMVA = 40; // the destination part becomes a copy of the origin
         },
         140, 13.20, 12, 0, 0},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c(QStringLiteral("SP"), QString::fromLatin1(caso.ufDestino));
        TImpostosItemDocumento* item = c.AdicionaItem(100, 1, 4);
        // The margin is set before the row's changes so that a row can overwrite it; with 0 no ST
        // is computed.
        c.D(item)->PercentualMVA = 40;
        if (caso.prepara)
            caso.prepara(c, item);
        c.Calcula();
        ESPERA_CENT(caso.base, item->BaseICMSST) << caso.nome;
        ESPERA_CENT(caso.valor, item->ValorICMSST) << caso.nome;
        ESPERA_CENT(caso.icms, item->ValorICMS) << caso.nome;
        ESPERA_CENT(caso.baseFCP, item->BaseFCPST) << caso.nome;
        ESPERA_CENT(caso.fcpST, item->ValorFCPST) << caso.nome;
    }
}

// Covers two situations: ST retained earlier, whose amounts are estimated from the cost and stored
// in the product, and a Simples Nacional branch that retains ST itself. Calcula is run repeatedly
// on the first scenario on purpose, because the stored estimate is what is being tested.
TEST(ImpostosValoresVenda, STRetidaEstimadaNoPerfilESimplesNacional)
{
    CenarioImpostos c;
    TImpostosItemDocumento* item = c.AdicionaItem(300, 3, 4);
    c.D(item)->PercentualMVA = 40;
    c.D(item)->PercentualReducaoST = 10;
    // Source of the estimate per unit: 100 plus 40 % less 10 % = 126, and 18 % of that is 22.68.
    // The item multiplies both by its quantity of 3, giving 378 and 68.04; no own ICMS is
    // deducted.
    item->ProdutoServico->CustoBaseSTRetido = 100;
    c.Calcula();
    EXPECT_EQ(item->ModalidadeST, 1);
    ESPERA_CENT(126, item->ProdutoServico->BaseSTRetidaUnitaria);
    ESPERA_CENT(22.68, item->ProdutoServico->ValorSTRetidoUnitario);
    ESPERA_CENT(378, item->BaseSTRetida);
    ESPERA_CENT(68.04, item->ValorSTRetido);
    EXPECT_EQ(item->ValorICMS, 0);
    // The estimate stays in the profile: a new cost changes nothing while both figures exist.
    item->ProdutoServico->CustoBaseSTRetido = 200;
    c.Calcula();
    ESPERA_CENT(68.04, item->ValorSTRetido);
    // Clearing just one of the two stored figures is enough to force a new estimate, now from the
    // cost of 200: 200 x 1.40 x 0.90 = 252.
    item->ProdutoServico->ValorSTRetidoUnitario = 0;
    c.Calcula();
    ESPERA_CENT(252, item->ProdutoServico->BaseSTRetidaUnitaria);

    // A Simples Nacional branch retaining ST: the own ICMS of CSOSN 201 is deducted, then cleared.
    CenarioImpostos s;
    s.filial->RegimeTributario = 0;
    s.filial->AliquotaCreditoSimples = Currency(2);
    TImpostosItemDocumento* st = s.AdicionaItem(100, 1, 4);
    s.O(st)->SubstituicaoTributaria = false;
    s.D(st)->PercentualMVA = 40;
    // A second item without ST shows that the credit does not depend on it: both items earn 2 % of
    // 100, and the document total must add them up to 4.
    TImpostosItemDocumento* tributado = s.AdicionaItem(100);
    s.Calcula();
    EXPECT_EQ(st->CSTICMS, QStringLiteral("201"));
    ESPERA_CENT(140, st->BaseICMSST);
    // The order matters: 140 at 18 % = 25.20, less the own ICMS of 18, gives 7.20. Clearing the
    // own ICMS before the deduction would leave 25.20.
    ESPERA_CENT(7.20, st->ValorICMSST);
    EXPECT_EQ(st->ValorICMS, 0);
    ESPERA_CENT(2, st->ValorCreditoSimples);
    EXPECT_EQ(tributado->CSTICMS, QStringLiteral("101"));
    EXPECT_EQ(tributado->ValorICMS, 0);
    ESPERA_CENT(2, tributado->ValorCreditoSimples);
    ESPERA_CENT(4, s.doc->TotalCreditoSimples);
}

// PIS and COFINS share one base, so the table has a single base column checked against both. Rates
// on the product win over the branch's, and the base excludes charged IPI and, when requested,
// ICMS. ISS is checked separately after the table.
TEST(ImpostosValoresVenda, ISSPISCOFINS)
{
    struct {
        const char* nome;
        void (*prepara)(CenarioImpostos&, TImpostosItemDocumento*);
        double basePIS, pis, cofins, aliquotaPIS;
    } casos[] = {
        {"alíquotas da filial", nullptr, 1000, 16.50, 76.00, 1.65},
        {"alíquotas do produto", [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             c.F(i)->AliquotaPIS = 0.65;
             c.F(i)->AliquotaCOFINS = 3;
         },
         1000, 6.50, 30.00, 0.65},
        {"IPI destacado fora da base", [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             // Dividing the IPI out of the price leaves 1000 / 1.25 = 800, which yields 13.20 and
             // 60.80.
             c.F(i)->AliquotaIPI = 25;
         },
         800, 13.20, 60.80, 1.65},
        {"ICMS excluído da base", [](CenarioImpostos& c, TImpostosItemDocumento* i) { c.F(i)->ExcluiICMSBasePISCOFINS = true; }, 820,
         13.53, 62.32, 1.65},
        {"por unidade", [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             // Amounts per unit replace the percentage calculation: 10 units at 0.10 and 0.50 give
             // 1.00 and 5.00, and base and rate are reported as 0.
             c.F(i)->ValorPISUnidade = 0.10;
             c.F(i)->ValorCOFINSUnidade = 0.50;
         },
         0, 1.00, 5.00, 0},
        {"sem PIS/COFINS", [](CenarioImpostos& c, TImpostosItemDocumento* i) { c.F(i)->SemPISCOFINS = true; }, 0, 0, 0, 0},
        {"CST 07", [](CenarioImpostos& c, TImpostosItemDocumento* i) { c.F(i)->CSTPISCOFINS = QStringLiteral("07"); }, 0, 0, 0, 0},
        {"transferência", [](CenarioImpostos& c, TImpostosItemDocumento*) { c.parceiro->TipoParceiro = 5; }, 0, 0, 0, 0},
        {"regime 3", [](CenarioImpostos& c, TImpostosItemDocumento*) { c.filial->RegimeTributario = 3; }, 0, 0, 0, 0},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c;
        c.filial->AliquotaPIS = Currency::DoTexto(QStringLiteral("1.65"));
        c.filial->AliquotaCOFINS = Currency::DoTexto(QStringLiteral("7.6"));
        TImpostosItemDocumento* item = c.AdicionaItem(1000, 10);
        if (caso.prepara)
            caso.prepara(c, item);
        c.Calcula();
        ESPERA_CENT(caso.basePIS, item->BasePIS) << caso.nome;
        ESPERA_CENT(caso.basePIS, item->BaseCOFINS) << caso.nome;
        ESPERA_CENT(caso.pis, item->ValorPIS) << caso.nome;
        ESPERA_CENT(caso.cofins, item->ValorCOFINS) << caso.nome;
        ESPERA_CENT(caso.aliquotaPIS, item->AliquotaPIS) << caso.nome;
        EXPECT_EQ(item->ValorPISRegular, 0) << caso.nome;
        EXPECT_GT(c.F(item)->AliquotaPIS, 0) << caso.nome; // the branch's rate stays in the profile
    }

    CenarioImpostos c;
    TImpostosItemDocumento* servico = c.AdicionaServico(200, 5);
    // The freight is shared between the service and the product added next, both worth 200, so the
    // service takes 10: base 210, ISS at 5 % = 10.50. The document's service total leaves the
    // product out.
    c.doc->ValorFrete = 20;
    c.AdicionaItem(200);
    c.Calcula();
    ESPERA_CENT(210, servico->BaseServico);
    ESPERA_CENT(10.50, servico->ValorISS);
    ESPERA_CENT(210, c.doc->TotalBaseServicos);
    // Under RegimeTributario 0 the ISS amount must be 0, even though the service has a rate of 5.
    CenarioImpostos simples;
    simples.filial->RegimeTributario = 0;
    TImpostosItemDocumento* s = simples.AdicionaServico(200, 5);
    simples.Calcula();
    EXPECT_EQ(s->ValorISS, 0);
}

// In the first row, 1000 less ICMS 180, PIS 16.50, COFINS 76, commission 30, expenses 20 and 10,
// and other deductions 4 leaves 663.50. Regime 1 takes the profit taxes on the price, 150 and 90,
// leaving 423.50. Regime 2 takes them on the net value itself, so it divides: 663.50 / 1.24 =
// 535.08, of which 15 % is 80.26 and 9 % is 48.16.
TEST(ImpostosValoresVenda, ComissaoDespesasLiquidoETributosSobreOLucro)
{
    struct {
        const char* nome;
        int regime;
        void (*prepara)(CenarioImpostos&, TImpostosItemDocumento*);
        double comissao, adicional, despesa1, despesa2, liquido, margem, lucro1, lucro2;
    } casos[] = {
        {"regime normal", 1, nullptr, 30, 0, 20, 10, 423.5, 42.35, 150, 90},
        {"regime 2 pela margem", 2, nullptr, 30, 0, 20, 10, 535.0806, 53.5081, 80.262, 48.157},
        {"regime 2 com margem de 20 %", 2,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             // ICMS, PIS/COFINS, commission and expenses are switched off so the margin is easy to
             // follow: 1000 - 752 = 248, and 248 / 1.24 = 200, exactly 20 %.
             c.natureza->TributaICMS = false;
             c.F(i)->SemPISCOFINS = true;
             i->Comissao->PercentualComissao = 0;
             i->PercentualDespesaVariavel1 = 0;
             i->PercentualDespesaVariavel2 = 0;
             i->ValorOutrasDeducoes = 752;
         },
         0, 0, 0, 0, 200, 20, 30, 18},
        {"regime 2 com margem negativa", 2,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) { i->ValorOutrasDeducoes = 1500; }, 30, 0, 20, 10, -671.371, -67.1371,
         0, 0},
        {"regime 2 com divisor 0", 2,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             // With rates of -100 and 0 the divisor 1 + rates becomes 0; net value, margin and
             // both taxes must then be 0 rather than infinite.
             c.F(i)->AliquotaTributoLucro1 = -100;
             c.F(i)->AliquotaTributoLucro2 = 0;
         },
         30, 0, 20, 10, 0, 0, 0, 0},
        {"comissão pelas partes normal e alternativa", 1,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             // The two parts of the commission base use different percentages: 750 at 3 % is 22.50
             // and 250 at 5 % is 12.50, together 35. The extra 5 lowers the net value from 423.50
             // to 418.50.
             c.doc->ValorBaseComissaoNormal = 750;
             c.doc->ValorBaseComissaoAlternativa = 250;
             i->Comissao->PercentualComissaoAlternativa = 5;
         },
         35, 0, 20, 10, 418.5, 41.85, 150, 90},
        {"comissão adicional", 1,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             // The additional commission requires this flag on both the operation and the item;
             // the next row sets just the item's and expects 0. The 15 it yields is reported but
             // not deducted, as the net value stays at 423.50.
             c.natureza->CalculaComissaoAdicional = true;
             i->CalculaComissaoAdicional = true;
             i->Comissao->PercentualAdicional = Currency::DoTexto(QStringLiteral("1.5"));
         },
         30, 15, 20, 10, 423.5, 42.35, 150, 90},
        {"comissão adicional só com a natureza", 1,
         [](CenarioImpostos&, TImpostosItemDocumento* i) {
             i->CalculaComissaoAdicional = true;
             i->Comissao->PercentualAdicional = Currency::DoTexto(QStringLiteral("1.5"));
         },
         30, 0, 20, 10, 423.5, 42.35, 150, 90},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c;
        c.filial->RegimeTributario = caso.regime;
        c.filial->AliquotaPIS = Currency::DoTexto(QStringLiteral("1.65"));
        c.filial->AliquotaCOFINS = Currency::DoTexto(QStringLiteral("7.6"));
        // Serves as a decoy: the item's own 2 % is used, so the expense is 20 and not 50.
        c.filial->PercentualDespesaVariavel1 = 5;
        c.filial->PercentualDespesaVariavel2 = 1;
        TImpostosItemDocumento* item = c.AdicionaItem(1000);
        item->Comissao->Composicao = 1;
        item->Comissao->PercentualComissao = 3;
        item->PercentualDespesaVariavel1 = 2;
        // A negative percentage means the item has none of its own, so the branch's 1 % applies
        // and gives 10. Zero is different: it is a real percentage, and the row that sets it
        // expects no expense.
        item->PercentualDespesaVariavel2 = -1;
        item->ValorOutrasDeducoes = 4;
        c.F(item)->AliquotaTributoLucro1 = 15;
        c.F(item)->AliquotaTributoLucro2 = 9;
        if (caso.prepara)
            caso.prepara(c, item);
        c.Calcula();
        ESPERA_CENT(caso.comissao, item->ValorComissao) << caso.nome;
        ESPERA_CENT(caso.adicional, item->ValorComissaoAdicional) << caso.nome;
        ESPERA_CENT(caso.despesa1, item->ValorDespesaVariavel1) << caso.nome;
        ESPERA_CENT(caso.despesa2, item->ValorDespesaVariavel2) << caso.nome;
        ESPERA_CENT(caso.liquido, item->ValorLiquido) << caso.nome;
        ESPERA_CENT(caso.margem, item->PercentualMargemLiquida) << caso.nome;
        ESPERA_CENT(caso.lucro1, item->ValorTributoLucro1) << caso.nome;
        ESPERA_CENT(caso.lucro2, item->ValorTributoLucro2) << caso.nome;
        EXPECT_TRUE(std::isfinite(item->ValorLiquido)) << caso.nome;
    }
}

// Withholding applies to the service alone, at 1.5, 3 and 4.65 % of 180: 2.70, 5.40 and 8.37. A
// buyer under Simples or a service that does not withhold brings everything to 0.
TEST(ImpostosValoresVenda, RetencoesComMinimo)
{
    struct {
        const char* nome;
        // The minimum is compared with the service base, not with the tax: 180 passes a minimum of
        // 100 although the three amounts add up to just 16.47. Zero means there is no minimum.
        const char* minimo;
        bool optante;
        bool retem;
        double r1, r2, r3, base;
    } casos[] = {
        {"acima do mínimo", "100", false, true, 2.70, 5.40, 8.37, 180},
        {"sem mínimo", "0", false, true, 2.70, 5.40, 8.37, 180},
        {"abaixo do mínimo", "215.05", false, true, 0, 0, 0, 0},
        {"optante do Simples", "0", true, true, 0, 0, 0, 0},
        {"serviço que não retém", "0", false, false, 0, 0, 0, 0},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c;
        c.parceiro->TipoParceiro = 1;
        c.parceiro->OptanteSimples = caso.optante;
        c.filial->ValorMinimoRetencao = Currency::DoTexto(QString::fromLatin1(caso.minimo));
        c.filial->AliquotaRetencao1 = Currency::DoTexto(QStringLiteral("1.5"));
        c.filial->AliquotaRetencao2 = Currency(3);
        c.filial->AliquotaRetencao3 = Currency::DoTexto(QStringLiteral("4.65"));
        TImpostosItemDocumento* servico = c.AdicionaServico(180);
        c.F(servico)->RetemImpostosServico = caso.retem;
        // The product must not help reach the minimum. With it the document is worth 680, above
        // 215.05, yet that row expects nothing withheld.
        TImpostosItemDocumento* produto = c.AdicionaItem(500);
        c.Calcula();
        ESPERA_CENT(caso.r1, servico->ValorRetencao1) << caso.nome;
        ESPERA_CENT(caso.r2, servico->ValorRetencao2) << caso.nome;
        ESPERA_CENT(caso.r3, servico->ValorRetencao3) << caso.nome;
        ESPERA_CENT(caso.base, servico->BaseRetencao) << caso.nome;
        // When nothing is withheld the rate is cleared too, so the item does not show a percentage
        // without an amount.
        ESPERA_CENT(caso.r3 ? 4.65 : 0, servico->AliquotaRetencao3) << caso.nome;
        ESPERA_CENT(caso.r2, c.doc->TotalRetencao2) << caso.nome;
        EXPECT_EQ(produto->ValorRetencao1, 0) << caso.nome;
    }
}
