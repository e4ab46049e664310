/*
 * Tests how a document's discount, freight, insurance, expenses and accessory value are spread
 * over its items, and the checks made after the items are calculated. Sharing follows the price,
 * with the rounding difference put on one item; with sharing off, the flow reverses and the
 * document's fields become sums of the items. The cases fill a CenarioImpostos, run it through
 * Calcula or Falha, and compare amounts, codes or the collected message text.
 */
#include "ZVTesteImpostos.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
const QString CRLF = QStringLiteral("\r\n");

struct CasoRateio {
    const char* nome;
    double valor;
    std::vector<double> precos;
    // May be shorter than precos; items past its end are not promotional.
    std::vector<bool> promocao;
    std::vector<double> esperado;
};

// Items are added in vector order, because the tests later match item i with position i of the
// expected values.
void MontaItens(CenarioImpostos& c, const CasoRateio& caso)
{
    for (size_t i = 0; i < caso.precos.size(); ++i) {
        TImpostosItemDocumento* item = c.AdicionaItem(caso.precos[i]);
        item->ItemPromocao = i < caso.promocao.size() && caso.promocao[i];
        // Values the sharing must overwrite.
        item->ValorDescontoAcrescimo = -99;
        item->ValorFrete = 99;
        item->ValorSeguro = 99;
        item->ValorOutrasDespesas = 99;
    }
}
}

// Shares are weighted by price and the rounding difference goes to the first item that takes part:
// -10.00 over three items of 10 is -3.33 each, and the remaining -0.01 makes the first -3.34. A
// discount skips promotional items, which get 0 and carry no weight; a surcharge is spread over
// them as well.
TEST(ImpostosRateio, DescontoEAcrescimo)
{
    const CasoRateio casos[] = {
        {"desconto com resto", -10.00, {10, 10, 10}, {}, {-3.34, -3.33, -3.33}},
        {"resto no primeiro fora da promoção", -10.00, {5, 10, 10, 10}, {true}, {0, -3.34, -3.33, -3.33}},
        {"acréscimo também na promoção", 1.00, {50, 50}, {true, false}, {0.50, 0.50}},
        {"desconto só fora da promoção", -1.00, {50, 50}, {true, false}, {0, -1.00}},
        {"acréscimo com resto", 0.10, {1, 1, 1}, {}, {0.04, 0.03, 0.03}},
        {"sem valor", 0, {10, 20}, {}, {0, 0}},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c;
        MontaItens(c, caso);
        c.doc->ValorDescontoAcrescimo = caso.valor;
        c.Calcula();
        for (size_t i = 0; i < caso.esperado.size(); ++i)
            ESPERA_CENT(caso.esperado[i], c.Item(int(i))->ValorDescontoAcrescimo) << caso.nome << " item " << i;
    }
}

// With all items in promotion nobody can take the discount, so the calculation is refused instead
// of dropping the amount silently.
TEST(ImpostosRateio, DescontoEmDocumentoSoDePromocaoRecusado)
{
    CenarioImpostos c;
    MontaItens(c, {"", 0, {10, 20}, {true, true}, {}});
    c.doc->ValorDescontoAcrescimo = -5;
    EXPECT_EQ(c.Falha(), QStringLiteral("Não é permitido desconto para documento exclusivamente em promoção. "
                                        "|TCalculoImpostosClass.RateiaDescontoAcrescimo|.")
                             + CRLF);
    // The -99 set by MontaItens is gone even though the run was refused, and Calculado stays false
    // to mark the results as unusable.
    EXPECT_EQ(c.Item(0)->ValorDescontoAcrescimo, 0);
    EXPECT_EQ(c.Item(1)->ValorDescontoAcrescimo, 0);
    EXPECT_FALSE(c.impostos.Calculado);
}

// Freight, insurance, expenses and accessory value are shared one by one, each with its own
// difference, which may be negative: 0.05 over two equal items is 0.025 each, rounded up to 0.03,
// so the first gives back 0.01 and ends at 0.02. With prices 1 and 2, an insurance of 1 becomes
// 0.33 and 0.67.
TEST(ImpostosRateio, FreteSeguroOutrasDespesasEValorAcessorio)
{
    struct {
        const char* nome;
        double frete, seguro, outras, acessorio;
        std::vector<double> precos;
        std::vector<double> frt, seg, out, ace;
    } casos[] = {
        {"frete com resto", 10, 0, 0, 0, {1, 1, 1}, {3.34, 3.33, 3.33}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"seguro e outras", 0, 1, 2, 0, {1, 2}, {0, 0}, {0.33, 0.67}, {0.67, 1.33}, {0, 0}},
        {"acessório com resto negativo", 0, 0, 0, 0.05, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {0.02, 0.03}},
        {"proporcional ao preço", 100, 7, 0, 3, {100, 300}, {25, 75}, {1.75, 5.25}, {0, 0}, {0.75, 2.25}},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c;
        MontaItens(c, {"", 0, caso.precos, {}, {}});
        c.doc->ValorFrete = caso.frete;
        c.doc->ValorSeguro = caso.seguro;
        c.doc->ValorOutrasDespesas = caso.outras;
        c.doc->ValorAcessorio = caso.acessorio;
        c.Calcula();
        for (size_t i = 0; i < caso.precos.size(); ++i) {
            TImpostosItemDocumento* item = c.Item(int(i));
            ESPERA_CENT(caso.frt[i], item->ValorFrete) << caso.nome << " " << i;
            ESPERA_CENT(caso.seg[i], item->ValorSeguro) << caso.nome << " " << i;
            ESPERA_CENT(caso.out[i], item->ValorOutrasDespesas) << caso.nome << " " << i;
            // This share is a Currency, so the expected double is converted first and the two are
            // compared exactly.
            EXPECT_EQ(item->ValorAcessorioRateado, Currency::DoReal(caso.ace[i])) << caso.nome << " " << i;
        }
    }
}

TEST(ImpostosRateio, FreteDosItensESomaSemRateio)
{
    CenarioImpostos c;
    // With freight given per item, the document's 50 is discarded and replaced by 2 + 3 = 5.
    c.doc->FreteInformadoPorItem = true;
    c.doc->ValorFrete = 50;
    c.AdicionaItem(10)->ValorFrete = 2;
    c.AdicionaItem(30)->ValorFrete = 3;
    c.Calcula();
    EXPECT_EQ(c.Item(0)->ValorFrete, 2);
    EXPECT_EQ(c.Item(1)->ValorFrete, 3);
    EXPECT_EQ(c.doc->ValorFrete, 5);

    CenarioImpostos s;
    // Without sharing, the stale 77s give way to the sums of the items, such as 1.5 + 2 = 3.5 for
    // freight and -1 - 0.5 = -1.5 for the discount. The items keep what they were given.
    s.doc->RateiaValores = false;
    s.doc->ValorFrete = s.doc->ValorSeguro = s.doc->ValorOutrasDespesas = s.doc->ValorDescontoAcrescimo = 77;
    s.doc->ValorAcessorio = 77;
    TImpostosItemDocumento* a = s.AdicionaItem(10);
    TImpostosItemDocumento* b = s.AdicionaItem(30);
    a->ValorFrete = 1.5;
    b->ValorFrete = 2;
    a->ValorSeguro = 0.25;
    b->ValorOutrasDespesas = 4;
    a->ValorDescontoAcrescimo = -1;
    b->ValorDescontoAcrescimo = -0.5;
    a->ValorAcessorioRateado = Currency::DoTexto(QStringLiteral("0.4"));
    s.Calcula();
    EXPECT_EQ(s.doc->ValorFrete, 3.5);
    EXPECT_EQ(s.doc->ValorSeguro, 0.25);
    EXPECT_EQ(s.doc->ValorOutrasDespesas, 4);
    EXPECT_EQ(s.doc->ValorDescontoAcrescimo, -1.5);
    EXPECT_DOUBLE_EQ(s.doc->ValorAcessorio, 0.4);
    EXPECT_EQ(a->ValorFrete, 1.5);
    EXPECT_EQ(b->ValorDescontoAcrescimo, -0.5);
}

// The check goes by the CST that the calculation arrived at: 010 and 060 call for a CEST, while
// 090 does so for the item of type 4 and not for the one of type 1. A filled CEST or the switch
// turned off lets the document pass.
TEST(ImpostosPosCalculo, CESTDosItensComST)
{
    struct {
        const char* nome;
        bool liga;
        QString ufDestino;
        int natureza;
        TTipoICMS tipo;
        bool substituicao;
        const char* cest;
        const char* cst;
        bool falha;
    } casos[] = {
        {"tributado", true, "SP", 9, 1, true, "", "000", false},
        {"substituído 060", true, "SP", 9, 4, true, "", "060", true},
        {"substituído com CEST", true, "SP", 9, 4, true, "0100100", "060", false},
        {"retido 010", true, "RJ", 9, 4, true, "", "010", true},
        {"090 sem ST", true, "SP", 13, 1, true, "", "090", false},
        {"090 com ST", true, "RJ", 13, 4, false, "", "090", true},
        {"verificação desligada", false, "SP", 9, 4, true, "", "060", false},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c(QStringLiteral("SP"), caso.ufDestino);
        c.cfg->ValidaCEST = caso.liga;
        c.natureza->Tipo = quint8(caso.natureza);
        TImpostosItemDocumento* item = c.AdicionaItem(100, 1, caso.tipo);
        c.O(item)->SubstituicaoTributaria = caso.substituicao;
        c.O(item)->PercentualMVA = c.D(item)->PercentualMVA = 40;
        item->ProdutoServico->CEST = QString::fromLatin1(caso.cest);
        // The service comes after the item and must add no message of its own.
        c.AdicionaServico(10);
        // Falha runs the calculation and returns the collected text. The CST is compared even when
        // the text is an error, because the check comes after the codes are set.
        const QString falha = c.Falha();
        EXPECT_EQ(item->CSTICMS, QString::fromLatin1(caso.cst)) << caso.nome;
        EXPECT_EQ(falha, caso.falha ? QStringLiteral("[ITEM: 1] É obrigatório informar o CEST quando houver operação com "
                                                     "ICMS-ST |TImpostos.ValidaCEST|.")
                              + CRLF
                                    : QString())
            << caso.nome;
    }
}

// The codes sit on both sides of the limits: with CST 02 or 52, 300 and 400 fail while 301 and 399
// pass. The CST is trimmed, so " 52 " with 350 passes too, and an empty one has a message of its
// own.
TEST(ImpostosPosCalculo, EnquadramentoDoIPIPorCST)
{
    // The number goes in without padding, so code 0 reads "Enq. = 0" although the range is written
    // with three digits.
    const QString isencao = QStringLiteral("Código de Enquadramento do IPI incompatível com CST de Isenção (CST = 02, 52 / Cód. "
                                           "Enq. = %1. Faixa permitida: 301 a 399). [TImpostos.ValidaCodEnquadramentoIPI]");
    const QString imunidade = QStringLiteral("Código de Enquadramento do IPI incompatível com CST de Imunidade (CST = 04, 54 / "
                                             "Cód. Enq. = %1. Faixa permitida: 001 a 099). [TImpostos.ValidaCodEnquadramentoIPI]");
    const QString suspensao = QStringLiteral("Código de Enquadramento do IPI incompatível com CST de Suspensão (CST = 05, 55 / "
                                             "Cód. Enq. = %1. Faixa permitida: 101 a 199). [TImpostos.ValidaCodEnquadramentoIPI]");
    const QString outros = QStringLiteral("Código de Enquadramento incompatível com CST (CST = 00, 50, 01, 51, 03, 53, 49, 99 / "
                                          "Cód. Enq. = %1. Faixa permitida: 601 a 608 ou 999). [TImpostos.ValidaCodEnquadramentoIPI]");
    struct {
        const char* cst;
        int codigo;
        QString mensagem;
    } casos[] = {
        {"52", 300, isencao.arg(300)}, {"52", 301, {}},   {"02", 399, {}},           {"02", 400, isencao.arg(400)},
        {"04", 0, imunidade.arg(0)},   {"54", 99, {}},    {"04", 1, {}},             {"05", 100, suspensao.arg(100)},
        {"55", 199, {}},               {"50", 999, {}},   {"50", 600, outros.arg(600)}, {"00", 601, {}},
        {"99", 608, {}},               {"01", 609, outros.arg(609)}, {" 52 ", 350, {}},
        {"", 0, QStringLiteral("CST de IPI não informado.")},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c;
        c.cfg->ValidaEnquadramentoIPI = true;
        // With the service in front, the goods item is number 2: services count in the numbering
        // but bring no message here.
        c.AdicionaServico(5);
        TImpostosItemDocumento* item = c.AdicionaItem(100);
        c.F(item)->CSTIPI = QString::fromLatin1(caso.cst);
        c.F(item)->CodigoEnquadramentoIPI = caso.codigo;
        EXPECT_EQ(c.Falha(), caso.mensagem.isEmpty() ? QString() : QStringLiteral("[ITEM: 2] ") + caso.mensagem + CRLF)
            << caso.cst << " " << caso.codigo;
    }
    CenarioImpostos desligado;
    // The switch is left untouched in this scenario, and no message about the framing code may
    // appear.
    desligado.AdicionaItem(100);
    EXPECT_EQ(desligado.Falha(), QString());
}
