/*
 * Checks the texts a calculation leaves for the printed document: retained substitution, Simples
 * Nacional, the interstate rate difference and a few special natures. Item texts go to the item
 * and document texts to a list in the document, and they are compared literally, including number
 * format and order. Most cases are table rows whose function adjusts a fresh scenario before the
 * run, so no text can carry over from one row to the next.
 */
#include "ZVTesteImpostos.h"

#include <gtest/gtest.h>

namespace {
const QString CRLF = QStringLiteral("\r\n");
// The lines of the Simples notice are joined by CRLF into a single list entry that begins with
// this sentence and closes with the IPI one.
const QString SIMPLES = QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL.");
const QString SEM_CREDITO_IPI = QStringLiteral("NÃO GERA DIREITO A CRÉDITO FISCAL DE IPI.");

// An item of ICMS kind 4 whose substitution was retained earlier: unit cost 1,000.00,
// MVA 40 %, ST rate 18 %, so 1,400.00 and 252.00 retained per unit.
TImpostosItemDocumento* ItemSTRetida(CenarioImpostos& c, double quantidade)
{
    TImpostosItemDocumento* item = c.AdicionaItem(1000 * quantidade, quantidade, 4);
    c.D(item)->PercentualMVA = 40;
    // The retained base is worked out from this unit cost, not from the sale price.
    item->ProdutoServico->CustoBaseSTRetido = 1000;
    return item;
}
}

TEST(ImpostosInformacoes, STRetidaAnteriormente)
{
    CenarioImpostos c;
    // The surrounding blanks are deliberate: the expected text shows the branch's wording trimmed.
    c.filial->TextoSubstituicao = QStringLiteral("  Art. 313-Y do RICMS  ");
    c.doc->BaseICMSSTRetidoAnterior = 1234.5;
    c.doc->ValorICMSSTRetidoAnterior = 222.21;
    c.doc->DispensaValidacaoAliquota = true; // the item without ICMS has its rate cleared
    TImpostosItemDocumento* a = ItemSTRetida(c, 2);
    TImpostosItemDocumento* b = ItemSTRetida(c, 1);
    // An item marked as having no ICMS gets no text, although its retained cost is set like that
    // of the other one.
    b->SemICMS = 1;
    c.AdicionaItem(50);
    c.Calcula();
    EXPECT_EQ(a->ModalidadeST, 1);
    // Two units: 2 × 1400.00 = 2800.00 and 2 × 252.00 = 504.00, printed with a point for thousands
    // and a comma for decimals.
    EXPECT_EQ(a->InformacoesComplementares, QStringList{QStringLiteral("Base Calc.ICMS Subst.: 2.800,00 ICMS Sub.: 504,00.")});
    EXPECT_TRUE(b->InformacoesComplementares.isEmpty());
    // The first entry comes from the document's own earlier amounts and not from the items; the
    // second appears once although two items are of kind 4.
    EXPECT_EQ(c.doc->InformacoesComplementares,
              (QStringList{QStringLiteral("BASE DE CALCULO DO ICMS ST = R$ 1.234,50") + CRLF
                               + QStringLiteral("ICMS ST RETIDO = R$ 222,21"),
                           QStringLiteral("Imposto Recolhido por Substituição - Art. 313-Y do RICMS")}));

    struct {
        const char* nome;
        // A plain function pointer is enough because the lambdas capture nothing; whatever they
        // need comes through the scenario.
        void (*prepara)(CenarioImpostos&);
        QStringList documento;
    } casos[] = {
        {"a consumidor final", [](CenarioImpostos& c) { c.ParceiroConsumidor(); },
         {QStringLiteral("Imposto Recolhido por Substituição")}},
        {"sem a base retida", [](CenarioImpostos& c) { c.cfg->ImprimeBaseSTRetido = false; },
         {QStringLiteral("Imposto Recolhido por Substituição")}},
        {"natureza 10", [](CenarioImpostos& c) { c.natureza->Tipo = 10; }, {}},
        {"natureza sem ICMS", [](CenarioImpostos& c) { c.natureza->TributaICMS = false; }, {}},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c;
        c.doc->DispensaValidacaoAliquota = true;
        // The document's earlier amounts stay unset in these cases, so the entry with the retained
        // base is not expected in any of them.
        ItemSTRetida(c, 1);
        caso.prepara(c);
        c.Calcula();
        EXPECT_EQ(c.doc->InformacoesComplementares, caso.documento) << caso.nome;
    }
}

TEST(ImpostosInformacoes, ProcessoBasicoOutrasTaxasSimplesDiferencialEBaseMajorada)
{
    // The tax is part of its own base: 1000 / (1 - 0.18 - 0.02) = 1250. The 6 points between 18 %
    // and 12 % give 75, the 2 % FCP gives 25, and a destination share of 100 % leaves 0 for the
    // origin.
    const QString difal = QStringLiteral("ICMS Interestadual p/ Não Contribuinte: BC UF Destino: R$ 1.250,00 Valor DIFA UF "
                                         "Origem: R$ 0,00 Valor DIFA UF Destino: R$ 75,00 Valor ICMS FCP: R$ 25,00 Valor Total "
                                         "ICMS UF Destino: R$ 100,00");
    struct {
        const char* nome;
        const char* ufDestino;
        void (*prepara)(CenarioImpostos&);
        QStringList documento;
    } casos[] = {
        {"processo produtivo básico uma vez", "SP",
         [](CenarioImpostos& c) {
             // Two items that both qualify must still give one entry.
             for (int i = 0; i < 2; ++i) {
                 TImpostosItemDocumento* item = c.AdicionaItem(100);
                 c.F(item)->CSTPISCOFINS = QStringLiteral("49");
                 item->ProdutoServico->OrigemProduto = 4;
             }
         },
         {QStringLiteral("Produto fabricado conforme processo produtivo básico.")}},
        {"processo produtivo básico de outra origem", "SP",
         [](CenarioImpostos& c) { c.F(c.AdicionaItem(100))->CSTPISCOFINS = QStringLiteral("06"); }, {}},
        {"ST em remessa posterior", "RJ",
         [](CenarioImpostos& c) {
             // With this nature the substitution value, 140 × 18 % - 12 = 13.20, is announced in a
             // text for the later deliveries.
             c.natureza->Tipo = 7;
             TImpostosItemDocumento* item = c.AdicionaItem(100, 1, 4);
             c.D(item)->PercentualMVA = 40;
         },
         {QStringLiteral("Incluso em OUTRAS TAXAS R$ 13,20 referente ao ICMS por substituição tributária a ser destacado nas "
                         "notas fiscais de REMESSA posteriores (CFOP 5/6.116 ou 5/6.117).")}},
        {"Simples com crédito", "SP",
         [](CenarioImpostos& c) {
             c.filial->RegimeTributario = 0;
             c.filial->AliquotaCreditoSimples = Currency::DoTexto(QStringLiteral("1.25"));
             // 1.25 % of 10000 is the 125,00 in the text.
             c.AdicionaItem(10000);
         },
         {SIMPLES + CRLF
          + QStringLiteral("PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS NO VALOR DE R$ 125,00 CORRESPONDENTE À ALÍQUOTA DE "
                           "1,25%, NOS TERMOS DO ART. 23 DA LC 123/2006.")
          + CRLF + SEM_CREDITO_IPI}},
        {"Simples com crédito em natureza 3", "SP",
         [](CenarioImpostos& c) {
             c.filial->RegimeTributario = 0;
             // Nature 3 swaps the credit sentence for the one on article 57, although a credit
             // rate is set.
             c.natureza->Tipo = 3;
             c.filial->AliquotaCreditoSimples = Currency::DoTexto(QStringLiteral("1.25"));
             c.AdicionaItem(100);
         },
         {SIMPLES + CRLF
          + QStringLiteral("Nota fiscal emitida nos termos do artigo 57, parágrafo 10° da Resolução n° 94/2011.") + CRLF
          + SEM_CREDITO_IPI}},
        {"Simples sem alíquota de crédito", "SP",
         [](CenarioImpostos& c) {
             c.filial->RegimeTributario = 0;
             c.AdicionaItem(100);
         },
         {SIMPLES + CRLF + SEM_CREDITO_IPI}},
        {"Simples impedido", "SP",
         [](CenarioImpostos& c) {
             c.filial->RegimeTributario = 3;
             // The impediment text takes the place of the credit sentence even with a credit rate
             // present.
             c.filial->SituacaoSimples = 2;
             c.filial->AliquotaCreditoSimples = Currency::DoTexto(QStringLiteral("1.25"));
             c.AdicionaItem(100);
         },
         {SIMPLES + CRLF
          + QStringLiteral("ESTABELECIMENTO IMPEDIDO DE RECOLHER O ICMS/ISS PELO SIMPLES NACIONAL, NOS TERMOS DO § 1º DO ART. "
                           "20 DA LC 123/2006.")
          + CRLF + SEM_CREDITO_IPI}},
        {"diferencial de alíquotas", "RJ",
         [](CenarioImpostos& c) {
             c.ParceiroConsumidor();
             c.destino->PercentualFCP = 2;
             c.cfg->PercentualPartilhaUFDestino = 100;
             c.AdicionaItem(1000);
         },
         {difal}},
        {"diferencial de alíquotas em natureza 2", "RJ",
         [](CenarioImpostos& c) {
             c.ParceiroConsumidor();
             // The conditions for the rate difference still hold, partner and states included, but
             // under nature 2 no text is written.
             c.natureza->Tipo = 2;
             c.cfg->PercentualPartilhaUFDestino = 100;
             c.AdicionaItem(1000);
         },
         {}},
        {"base majorada", "SP",
         [](CenarioImpostos& c) {
             c.natureza->Tipo = 8;
             c.parceiro->TipoParceiro = 5;
             c.filial->MajoraBaseTransferencia = true;
             c.doc->FilialDestino = new TImpostosFilial;
             // One item of kind 3 and two of kind 1 go in, and the text is still expected only
             // once.
             c.AdicionaItem(100, 1, 3);
             c.AdicionaItem(100);
             c.AdicionaItem(100);
         },
         {QStringLiteral("Base de ICMS Majorada conf. lei complementar 87 de 1996.")}},
        {"base majorada sem majorar", "SP",
         [](CenarioImpostos& c) {
             // Same nature and partner type as above, but without MajoraBaseTransferencia, so the
             // flag alone decides about the text.
             c.natureza->Tipo = 8;
             c.parceiro->TipoParceiro = 5;
             c.doc->FilialDestino = new TImpostosFilial;
             c.AdicionaItem(100);
         },
         {}},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c(QStringLiteral("SP"), QString::fromLatin1(caso.ufDestino));
        // Must come before the run: here the function also adds the items, and without items
        // nothing would be calculated.
        caso.prepara(c);
        c.Calcula();
        EXPECT_EQ(c.doc->InformacoesComplementares, caso.documento) << caso.nome;
    }
}
