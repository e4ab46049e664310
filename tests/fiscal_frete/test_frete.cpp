// Freight policy and freight calculator: types and thresholds, deliveries, sharing and
// remainders.
#include "ImprimeTexto.h"
#include "ZVUCalculadorFrete.h"
#include "ZVUDadosFrete.h"
#include "ZVUItemFrete.h"
#include "ZVUPoliticaFrete.h"
#include "ZVUZelvarException.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// One item as the cases write it: the brace lists fill the fields in this order and the rest keep
// their defaults, so moving a field changes the cases. {"2", 2, 50, 1, "0", 20} is key 2, two
// units of 50 with weight 1 each, kind 0 and a 20% product subsidy.
struct ItemCaso {
    QString chave;
    double quantidade = 1;
    double valor = 10;
    double peso = 1;
    QString tipoProduto = QStringLiteral("0");
    double subsidioProduto = 0;
    double subsidioCusto = 0;
    double acrescimo = 0;
    double quantidadeEntrega = 0;
    double deducao = 0;
};

// Input of one calculation. The defaults satisfy the data checks, but type P has no price per
// weight yet, so a case that sets nothing else fails in the policy check.
struct Entrada {
    QString tipo = QStringLiteral("P");
    double valorPeso = 0, valorEntrega = 0, valorQuantidade = 0, percentualVenda = 0;
    double freteMinimo = 0, percentualDesconto = 0, minimoDesconto = 0;
    // Control types 1 and 2 demand a weight for each item under type P and ignore the vehicle's
    // capacity; the cases use 3 where neither is wanted.
    uint8_t tipoControle = 1;
    // Given apart from the items, not summed from them: type Q charges this number, so 2.5 × 4 is
    // 10 in a case whose items add up to 3.
    double quantidadeTotal = 1;
    double pesoMaximoVeiculo = 0;
    int regiao = 0;
    // 0 means that no freight band was found for the region, which stops type R in the policy
    // check.
    double valorFreteRegiao = 0;
    std::vector<ItemCaso> itens;
};

// Builds policy, data and calculator from one Entrada. Neither policy nor data is deleted here:
// both go to the calculator, and the tests reach the data through calc->Dados. The Entrada is only
// read, so a test may change it and build a second calculator.
std::unique_ptr<TCalculadorFrete> Monta(const Entrada& e)
{
    auto* politica = new TPoliticaFrete;
    politica->TipoCobranca = TPoliticaFrete::ConverteTipoCobranca(e.tipo);
    politica->ValorPeso = e.valorPeso;
    politica->ValorEntrega = e.valorEntrega;
    politica->ValorQuantidade = e.valorQuantidade;
    politica->PercentualVenda = e.percentualVenda;
    politica->FreteMinimo = e.freteMinimo;
    politica->PercentualDesconto = e.percentualDesconto;
    politica->MinimoDesconto = e.minimoDesconto;
    auto* dados = new TDadosFrete;
    // Must come before the items, because AdicionaItem looks at the control type to decide the
    // delivery type. The "2" passed below is kept when the control type is 0; with the others used
    // here it becomes 8.
    dados->TipoControle = e.tipoControle;
    dados->QuantidadeTotal = e.quantidadeTotal;
    dados->PesoMaximoVeiculo = e.pesoMaximoVeiculo;
    dados->Regiao = e.regiao;
    for (const ItemCaso& i : e.itens)
        dados->AdicionaItem(i.chave, QStringLiteral("2"), i.tipoProduto, i.quantidade, i.subsidioProduto,
                            i.subsidioCusto, i.valor, i.peso, i.acrescimo, i.quantidadeEntrega, i.deducao);
    auto calc = std::make_unique<TCalculadorFrete>(politica, dados);
    calc->ValorFreteRegiao = e.valorFreteRegiao;
    return calc;
}

// Turns each message into "type | prefix | text", so that a whole list can be compared at once,
// with its order and severity.
QStringList Textos(const TMensagemValidacaoList& m)
{
    QStringList r;
    for (int i = 0; i < m.Count(); ++i)
        r << m.Item(i)->DescreveTipo() + QStringLiteral(" | ") + m.Item(i)->Prefixo + QStringLiteral(" | ")
                + m.Item(i)->Texto;
    return r;
}

// Policy failures are expected as warnings, so the severity is part of this prefix; the data
// checks give both warnings and errors, so cDados leaves it to the case.
const QString cPolitica = QStringLiteral("Aviso | TCalculadorFrete.ValidaPoliticaFrete | ");
const QString cDados = QStringLiteral("TCalculadorFrete.ValidaDadosFrete | ");
// Compared character by character, including the order \n\r of its line break.
const QString cRegiaoSemFaixa = QStringLiteral(
    "O veículo selecionado usa política de frete de \"Valor por Região\", mas não foram encontradas faixas de frete "
    "para a região do cliente.\n\rFavor cadastrar no Zelvar Vodarevuv Tarvix em \"Principal >> Tabelas >> Fretes por "
    "Região e Peso\".");
const QString cRegiaoCliente = QStringLiteral(
    "O veículo selecionado usa a política de frete \"Valor por Região\", e o cliente não tem uma região cadastrada."
    "\n\rFavor preencher a Região no Zelvar Merkanto Tarvix, em \"Principal >> Parceiro >> Cadastro >>> Endereços\".");

} // namespace

// Only the first character counts, in upper case and without trimming: "Peso" gives 2 like "P",
// while "p" and " P" are unknown. An unknown or empty text yields tcfNaoInformado, not an
// exception.
TEST(PoliticaFrete, TipoDeCobrancaPelaPrimeiraLetra)
{
    const struct {
        const char* texto;
        int tipo;
    } casos[] = {{"V", 0}, {"E", 1}, {"P", 2}, {"Q", 3}, {"R", 4}, {"Peso", 2}, {"Região", 4},
                 {"X", tcfNaoInformado}, {"p", tcfNaoInformado}, {" P", tcfNaoInformado}, {"", tcfNaoInformado}};
    for (const auto& c : casos)
        EXPECT_EQ(TPoliticaFrete::ConverteTipoCobranca(QString::fromUtf8(c.texto)), c.tipo) << c.texto;
}

TEST(DadosFrete, ConversoesDeAdicionaItemEFreteDoItem)
{
    // With control type 0 the delivery type is the leading digit up to 7 ("5x" gives 5) and 8 for
    // the other texts; with the other control types tried it is 8 whatever the text. Of the
    // product texts, "1" and "2" keep their value, while "3", "12" and "A" become 0.
    const struct {
        uint8_t controle;
        const char *entrega, *produto;
        int tipoEntrega, tipoProduto;
    } casos[] = {
        {0, "0", "0", 0, 0}, {0, "3", "1", 3, 1}, {0, "7", "2", 7, 2}, {0, "5x", "3", 5, 0},
        {0, "8", "", 8, 0},  {0, "", "12", 8, 0}, {0, "A", "A", 8, 0}, {1, "0", "1", 8, 1},
        {2, "3", "2", 8, 2}, {9, "5", "0", 8, 0},
    };
    for (const auto& c : casos) {
        TDadosFrete d;
        d.TipoControle = c.controle;
        // Each number differs, so two arguments swapped on the way to the item show up below.
        d.AdicionaItem("10", c.entrega, c.produto, 2, 3, 4, 5, 6, 7, 8, 9);
        const TItemFrete& i = *d.Itens.Items(0);
        EXPECT_EQ(i.TipoEntrega, c.tipoEntrega) << c.entrega << " controle " << int(c.controle);
        EXPECT_EQ(i.TipoProduto, c.tipoProduto) << c.produto;
        EXPECT_EQ(i.Chave, "10");
        EXPECT_EQ(i.Quantidade, 2);
        EXPECT_EQ(i.PercentualSubsidioValorProduto, 3);
        EXPECT_EQ(i.PercentualSubsidioCustoFrete, 4);
        EXPECT_EQ(i.ValorItem, 5);
        EXPECT_EQ(i.Peso, 6);
        EXPECT_EQ(i.PercentualAcrescimo, 7);
        EXPECT_EQ(i.QuantidadeEntrega, 8);
        EXPECT_EQ(i.ValorDeducao, 9);
        EXPECT_EQ(i.ValorFrete(), 0);
        EXPECT_EQ(i.ValorFreteSemSubsidio, 0);
    }

    // The freight of the last item with exactly that key; 0 for an unknown key.
    TDadosFrete d;
    d.TipoControle = 1;
    // Two equal keys around one that differs only by a zero: the lookup compares texts, although
    // the settling of remainders sorts keys by integer value.
    d.AdicionaItem("1", "2", "0", 1, 0, 0, 1, 1, 0, 0, 0);
    d.AdicionaItem("01", "2", "0", 1, 0, 0, 1, 1, 0, 0, 0);
    d.AdicionaItem("1", "2", "0", 1, 0, 0, 1, 1, 0, 0, 0);
    d.Itens.Items(0)->SetValorFrete(5);
    d.Itens.Items(1)->SetValorFrete(6);
    d.Itens.Items(2)->SetValorFrete(7);
    EXPECT_EQ(d.ObtemFreteItem("1"), 7);
    EXPECT_EQ(d.ObtemFreteItem("01"), 6);
    EXPECT_EQ(d.ObtemFreteItem(" 1"), 0);
    EXPECT_EQ(d.ObtemFreteItem("2"), 0);

    // SetValorFrete fills the freight before subsidies only while that is 0.
    TItemFrete item;
    item.SetValorFrete(12.5);
    item.SetValorFrete(3);
    EXPECT_EQ(item.ValorFrete(), 3);
    EXPECT_EQ(item.ValorFreteSemSubsidio, 12.5);
}

// Types, validations and the total freight (minimum, discount).
TEST(CalculadorFrete, TiposDePoliticaELimites)
{
    // Together the two items weigh 2 × 5 + 1 × 5 = 15, the base of the type P totals: 30 at a
    // price of 2, 150 at a price of 10.
    const ItemCaso um{"1", 2, 10, 5};  // weight 10
    const ItemCaso dois{"2", 1, 20, 5}; // weight 5
    struct Caso {
        const char* nome;
        Entrada e;
        bool resultado;
        double totalAntesDoRateio; // ValorTotalFrete when validation fails, else -1
        double total;
        QStringList mensagens;
    };
    // The adjustment runs last, so a case can replace anything prepared here, the items included.
    const auto entrada = [&](const char* tipo, auto ajuste) {
        Entrada e;
        e.tipo = QString::fromLatin1(tipo);
        e.itens = {um, dois};
        e.quantidadeTotal = 3;
        ajuste(e);
        return e;
    };
    // How some totals arise from weight 15: the minimum lifts 30 to 50, and 10% off leaves 45. A
    // discount limit of 300 spares 150, while a limit of 150 is already reached and gives 135. 15
    // × 1.111 less 3% is 16.16505, kept as 16.17. With control type 3 a capacity of 10 needs two
    // trips, so 2 × 30 = 60. Type R keeps its 40 despite a minimum of 100 and a discount of 50%.
    const std::vector<Caso> casos = {
        {"peso", entrada("P", [](Entrada& e) { e.valorPeso = 2; }), true, -1, 30, {}},
        {"peso sem valor", entrada("P", [](Entrada& e) {}), false, -1, 0,
         {cPolitica + "É obrigatório informar a coluna DFRE_VALPES para politica de frete \"Valor por Peso\"."}},
        {"entrega sem valor", entrada("E", [](Entrada& e) { e.valorPeso = 2; }), false, -1, 0,
         {cPolitica + "É obrigatório informar a coluna DFRE_VALENT para politica de frete \"Valor por Entrega\"."}},
        {"venda sem percentual", entrada("V", [](Entrada& e) {}), false, -1, 0,
         {cPolitica + "Cálculo por valor da venda ainda não implementado."}},
        {"quantidade sem valor", entrada("Q", [](Entrada& e) { e.valorEntrega = 1; }), false, -1, 0,
         {cPolitica + "É obrigatório informar a coluna DFRE_VALQTD para politica de frete \"Valor por Quantidade\"."}},
        // The policy fails first: the data checks (no region, no quantity) do not run.
        {"região sem faixa", entrada("R", [](Entrada& e) { e.quantidadeTotal = 0; }), false, -1, 0,
         {cPolitica + cRegiaoSemFaixa}},
        // Every data check runs.
        {"região sem região do cliente",
         entrada("R", [](Entrada& e) { e.valorFreteRegiao = 40; e.quantidadeTotal = 0; e.tipoControle = 0; }), false, -1, 0,
         {"Aviso | " + cDados + cRegiaoCliente, "Erro | " + cDados + "É obrigatório informar a quantidade total de itens.",
          "Erro | " + cDados + "É obrigatório informar o tipo de controle."}},
        {"entrega sem tipo de controle", entrada("E", [](Entrada& e) { e.valorEntrega = 30; e.tipoControle = 0; }), false,
         -1, 0, {"Erro | " + cDados + "É obrigatório informar o tipo de controle."}},
        {"venda com percentual", entrada("V", [](Entrada& e) { e.percentualVenda = 5; e.freteMinimo = 50; }), true, -1, 0, {}},
        {"letra desconhecida", entrada("X", [](Entrada& e) { e.freteMinimo = 50; e.valorPeso = 2; }), true, -1, 0, {}},
        {"entrega plana", entrada("E", [](Entrada& e) { e.valorEntrega = 30; e.pesoMaximoVeiculo = 1; }), true, -1, 30, {}},
        {"entrega com controle 2", entrada("E", [](Entrada& e) { e.valorEntrega = 30; e.tipoControle = 2; e.pesoMaximoVeiculo = 1; }),
         true, -1, 30, {}},
        {"entrega por viagem", entrada("E", [](Entrada& e) { e.valorEntrega = 30; e.tipoControle = 3; e.pesoMaximoVeiculo = 10; }),
         true, -1, 60, {}},
        {"quantidade", entrada("Q", [](Entrada& e) { e.valorQuantidade = 2.5; e.quantidadeTotal = 4; }), true, -1, 10, {}},
        {"região", entrada("R", [](Entrada& e) { e.valorFreteRegiao = 40; e.regiao = 7; e.freteMinimo = 100; e.percentualDesconto = 50; }),
         true, -1, 40, {}},
        {"frete mínimo", entrada("P", [](Entrada& e) { e.valorPeso = 2; e.freteMinimo = 50; }), true, -1, 50, {}},
        // The minimum comes first, so the discounted total ends below it.
        {"mínimo e desconto", entrada("P", [](Entrada& e) { e.valorPeso = 2; e.freteMinimo = 50; e.percentualDesconto = 10; }),
         true, -1, 45, {}},
        {"desconto abaixo do limite", entrada("P", [](Entrada& e) { e.valorPeso = 10; e.percentualDesconto = 10; e.minimoDesconto = 300; }),
         true, -1, 150, {}},
        {"desconto no limite", entrada("P", [](Entrada& e) { e.valorPeso = 10; e.percentualDesconto = 10; e.minimoDesconto = 150; }),
         true, -1, 135, {}},
        {"desconto arredondado", entrada("P", [](Entrada& e) { e.valorPeso = 1.111; e.percentualDesconto = 3; }), true, -1, 16.17, {}},
        // The item checks run after the total: a failure leaves it computed.
        {"itens inválidos",
         entrada("P", [](Entrada& e) {
             // Only the first item weighs, 1 × 5, so the total is 10 before the item checks. It
             // breaks the key rule, the second item breaks three rules at once, and every breach
             // is reported.
             e.valorPeso = 2;
             e.itens = {ItemCaso{"", 1, 10, 5}, ItemCaso{"7", 0, 0, 0}};
         }),
         false, 10, 10,
         {"Erro | TItemFrete.Valida | Item:  É obrigatório informar a Chave do Item.",
          "Erro | TItemFrete.Valida | Item: 7 É obrigatório informar a Quantidade do Item.",
          "Erro | TItemFrete.Valida | Item: 7 É obrigatório informar o Valor do Item.",
          "Aviso | TItemFrete.Valida | Item: 7 O produto usa a politica de frete \"Valor por Peso\", mas o produto não tem "
          "peso cadastrado, favor informa-lo em:\r\nPrincipal >> Produto >> Cadastro >>> Grade >>> Itens."}},
        // Without the control type 1 or 2 the weight is not asked for.
        {"peso zero sem controle 1 ou 2",
         entrada("P", [](Entrada& e) { e.valorPeso = 2; e.tipoControle = 3; e.itens = {ItemCaso{"7", 1, 10, 0}}; }), true,
         -1, 0, {}},
    };
    for (const Caso& c : casos) {
        auto calc = Monta(c.e);
        EXPECT_EQ(calc->CalculeFrete(false), c.resultado) << c.nome;
        EXPECT_EQ(Textos(calc->Mensagens), c.mensagens) << c.nome;
        // Three outcomes: failed in the item checks, with the total left in place; succeeded;
        // failed earlier, with the total still 0.
        if (c.totalAntesDoRateio >= 0)
            EXPECT_DOUBLE_EQ(calc->Dados->ValorTotalFrete, c.totalAntesDoRateio) << c.nome;
        else if (c.resultado)
            EXPECT_NEAR(calc->Dados->ValorTotalFrete, c.total, 1e-9) << c.nome;
        else
            EXPECT_EQ(calc->Dados->ValorTotalFrete, 0) << c.nome;
        if (c.resultado && c.total == 0) {
            for (int i = 0; i < calc->Dados->Itens.Count(); ++i)
                EXPECT_EQ(calc->Dados->Itens.Items(i)->ValorFrete(), 0) << c.nome;
        }
    }
}

// Number of deliveries by the vehicle's capacity (per delivery, control type other than 1 and 2).
TEST(CalculadorFrete, EntregasPelaCapacidadeDoVeiculo)
{
    // Weight divided by capacity is rounded to two decimals and then up to whole deliveries:
    // 1002.5 / 500 = 2.005 counts as 2.01 and needs 3, whereas 1000.2 / 500 = 2.0004 counts as
    // 2.00 and needs 2. Capacity 0 means one delivery.
    const struct {
        double pesoMaximo, peso, entregas;
    } casos[] = {
        {0, 1000.2, 1},   {500, 1000.2, 2}, {500, 1002.5, 3}, {500, 450, 1}, {500, 1000, 2},
        {500, 1001, 2},   // 2.002 rounds to 2.00: no further delivery
        {500, 1003, 3},   // 2.006 rounds to 2.01
        {500, 499.99, 1}, {0.5, 3, 6},
    };
    for (const auto& c : casos) {
        Entrada e;
        e.tipo = "E";
        e.valorEntrega = 25;
        // With 1 or 2 the capacity would be ignored and each case would give one delivery.
        e.tipoControle = 3;
        e.pesoMaximoVeiculo = c.pesoMaximo;
        e.itens = {ItemCaso{"1", 1, 10, c.peso}};
        auto calc = Monta(e);
        ASSERT_TRUE(calc->CalculeFrete(false));
        EXPECT_EQ(calc->Dados->QtdEntrega, c.entregas) << c.pesoMaximo << " / " << c.peso;
        EXPECT_NEAR(calc->Dados->ValorTotalFrete, 25 * c.entregas, 1e-9) << c.peso;
        EXPECT_NEAR(calc->Dados->PesoBruto, c.peso, 1e-9);
    }
}

// Each item's share, subsidies and the settling of remainders.
TEST(CalculadorFrete, RateioSubsidiosESobras)
{
    // The subsidies here are amounts of money, though the items enter them as percentages.
    // valorItem is the value after the calculation, which type E without weights replaces: 2 × 50
    // less a deduction of 10 gives 90.
    struct Esperado {
        QString chave;
        double frete, semSubsidio, subsidioProduto, subsidioCusto, valorItem;
    };
    struct Caso {
        const char* nome;
        Entrada e;
        double total;
        std::vector<Esperado> itens; // in the list's final order
    };
    // The total quantity is set to 3 for the cases; the type Q case relies on it, 7 × 3 = 21 split
    // into 7 and 14 over quantities 1 and 2.
    const auto entrada = [](const char* tipo, std::vector<ItemCaso> itens, auto ajuste) {
        Entrada e;
        e.tipo = QString::fromLatin1(tipo);
        e.itens = std::move(itens);
        e.quantidadeTotal = 3;
        ajuste(e);
        return e;
    };
    // "subsídios por peso" step by step: weights 1.5, 2 and 1 at 10 give 15, 20 and 10, and 10%
    // off leaves 13.5, 18 and 9. Item 1 loses all 13.5 to its cost subsidy; item 2 has a subsidy
    // of 20% of 2 × 50 = 20, more than its 18, and ends at 0. The total is 9. In "região espalha o
    // subsídio" 40 splits into 10 and 30, and the subsidy of 10 takes a quarter of each: 7.5 and
    // 22.5 remain.
    const std::vector<Caso> casos = {
        // 100.00 over three equal weights: 33.33 each, the remainder to the first of the
        // largest, and the list back in key order.
        {"sobra por peso",
         entrada("P", {{"3", 1, 10, 1}, {"1", 1, 10, 1}, {"2", 1, 10, 1}},
                 [](Entrada& e) { e.valorPeso = 1; e.freteMinimo = 100; }),
         100, {{"1", 33.33, 33.33, 0, 0, 10}, {"2", 33.33, 33.33, 0, 0, 10}, {"3", 33.34, 33.34, 0, 0, 10}}},
        // Keys sort by their integer value, not as texts.
        {"chaves numéricas",
         entrada("P", {{"10", 1, 10, 1}, {"9", 1, 10, 1}, {"100", 1, 10, 1}},
                 [](Entrada& e) { e.valorPeso = 1; e.freteMinimo = 100; }),
         100, {{"9", 33.33, 33.33, 0, 0, 10}, {"10", 33.34, 33.34, 0, 0, 10}, {"100", 33.33, 33.33, 0, 0, 10}}},
        // Without a remainder the caller's order stays.
        {"sem sobra",
         entrada("P", {{"2", 1, 10, 1}, {"1", 3, 10, 1}}, [](Entrada& e) { e.valorPeso = 5; }),
         20, {{"2", 5, 5, 0, 0, 10}, {"1", 15, 15, 0, 0, 10}}},
        // Non-material kinds get nothing but still weigh.
        {"produto não material",
         entrada("P", {{"1", 1, 10, 1}, {"2", 1, 10, 1, "1"}, {"3", 1, 10, 2, "2"}}, [](Entrada& e) { e.valorPeso = 10; }),
         40, {{"1", 40, 40, 0, 0, 10}, {"2", 0, 0, 0, 0, 10}, {"3", 0, 0, 0, 0, 10}}},
        // The increase lifts the shares; the second remainder pulls the sum before
        // subsidies back to the total at the expense of the largest freight.
        {"acréscimo por entrega",
         entrada("E", {{"1", 1, 10, 1, "0", 0, 0, 10}, {"2", 1, 10, 1, "0", 0, 0, 10}}, [](Entrada& e) { e.valorEntrega = 20; }),
         20, {{"1", 9, 11, 0, 0, 10}, {"2", 11, 9, 0, 0, 10}}},
        // Per delivery without weights: by the value times the delivery quantity, less the deduction.
        {"entrega por valor",
         entrada("E", {{"1", 2, 100, 0, "0", 0, 0, 0, 2, 0}, {"2", 2, 50, 0, "0", 0, 0, 0, 2, 10}},
                 [](Entrada& e) { e.valorEntrega = 30; e.tipoControle = 3; }),
         30, {{"1", 21, 21, 0, 0, 200}, {"2", 9, 9, 0, 0, 90}}},
        {"quantidade",
         entrada("Q", {{"1", 1, 10, 0}, {"2", 2, 10, 0}}, [](Entrada& e) { e.valorQuantidade = 7; e.tipoControle = 3; }),
         21, {{"1", 7, 7, 0, 0, 10}, {"2", 14, 14, 0, 0, 10}}},
        // A freight-cost subsidy of 100% nets exactly 0; a product subsidy above the freight
        // is cut to 0 and the freight before subsidies stays. No remainder with subsidies.
        {"subsídios por peso",
         entrada("P", {{"1", 1, 100, 1.5, "0", 0, 100}, {"2", 2, 50, 1, "0", 20}, {"3", 1, 10, 1}},
                 [](Entrada& e) { e.valorPeso = 10; e.percentualDesconto = 10; }),
         9, {{"1", 0, 13.5, 0, 13.5, 100}, {"2", 0, 18, 20, 0, 50}, {"3", 9, 9, 0, 0, 10}}},
        // With subsidies only the sum before subsidies is pulled back to the total, on the
        // item of the largest net freight.
        {"subsídio parcial e acréscimo",
         entrada("P", {{"1", 1, 100, 1, "0", 5, 10, 20}, {"2", 1, 100, 1}}, [](Entrada& e) { e.valorPeso = 33.333; }),
         64.33, {{"1", 31, 40, 5, 4, 100}, {"2", 33.33, 26.666, 0, 0, 100}}},
        // Per region the product subsidy of the whole order is spread in proportion to
        // each item's freight, not taken from the item that earned it.
        {"região espalha o subsídio",
         entrada("R", {{"1", 1, 100, 1, "0", 10}, {"2", 1, 100, 3}},
                 [](Entrada& e) { e.valorFreteRegiao = 40; e.regiao = 3; }),
         30, {{"1", 7.5, 10, 10, 0, 100}, {"2", 22.5, 30, 0, 0, 100}}},
        {"região com subsídio de custo",
         entrada("R", {{"1", 1, 100, 1, "0", 0, 50}, {"2", 1, 100, 2}},
                 [](Entrada& e) { e.valorFreteRegiao = 10; e.regiao = 3; }),
         8.33, {{"1", 1.66, 3.33, 0, 1.67, 100}, {"2", 6.67, 6.67, 0, 0, 100}}},
        // A total of 0 zeroes every item.
        {"frete total zero",
         entrada("P", {{"1", 1, 10, 0}, {"2", 1, 10, 0}}, [](Entrada& e) { e.valorPeso = 3; e.tipoControle = 3; }),
         0, {{"1", 0, 0, 0, 0, 10}, {"2", 0, 0, 0, 0, 10}}},
    };
    // For "subsídio parcial e acréscimo": 33.333 plus 20% is 40; less 5% of 100 and 10% of 40 it
    // leaves 31, and with 33.33 for the other item the total is 64.33. Before subsidies the sum
    // has to be 66.666, so item 2, with the largest net freight, drops to 26.666.
    for (const Caso& c : casos) {
        auto calc = Monta(c.e);
        ASSERT_TRUE(calc->CalculeFrete(false)) << c.nome;
        EXPECT_NEAR(calc->Dados->ValorTotalFrete, c.total, 1e-9) << c.nome;
        const TItemFreteList& itens = calc->Dados->Itens;
        ASSERT_EQ(itens.Count(), int(c.itens.size())) << c.nome;
        for (int i = 0; i < itens.Count(); ++i) {
            const TItemFrete& it = *itens.Items(i);
            // Matched by position, not by key, because the list's final order is part of the
            // result.
            const Esperado& x = c.itens[size_t(i)];
            EXPECT_EQ(it.Chave, x.chave) << c.nome << " posição " << i;
            EXPECT_NEAR(it.ValorFrete(), x.frete, 1e-9) << c.nome << " item " << x.chave.toStdString();
            EXPECT_NEAR(it.ValorFreteSemSubsidio, x.semSubsidio, 1e-9) << c.nome << " item " << x.chave.toStdString();
            EXPECT_NEAR(it.ValorSubsidioValorProduto, x.subsidioProduto, 1e-9) << c.nome << " item " << x.chave.toStdString();
            EXPECT_NEAR(it.ValorSubsidioCustoFrete, x.subsidioCusto, 1e-9) << c.nome << " item " << x.chave.toStdString();
            EXPECT_NEAR(it.ValorItem, x.valorItem, 1e-9) << c.nome << " item " << x.chave.toStdString();
        }
    }
}

// Built by hand, since Monta sets the control type before the items and would turn both delivery
// types into 8.
TEST(CalculadorFrete, EntregasQueNaoLevamFrete)
{
    // Items added while the data has no control type keep their delivery types; those
    // where the customer takes the goods, or fetches them at the depot, get nothing.
    for (const QStringList& tipos : {QStringList{"0", "3"}, QStringList{"0", "2"}}) {
        auto* politica = new TPoliticaFrete;
        politica->TipoCobranca = tcfPeso;
        politica->ValorPeso = 10;
        auto* dados = new TDadosFrete;
        dados->QuantidadeTotal = 2;
        dados->AdicionaItem("1", tipos[0], "0", 1, 0, 0, 50, 1, 0, 0, 0);
        dados->AdicionaItem("2", tipos[1], "0", 1, 0, 0, 50, 2, 0, 0, 0);
        // Set only now: the delivery types already stored stay as they are, and the data check
        // needs a control type to pass.
        dados->TipoControle = 1;
        TCalculadorFrete calc(politica, dados);
        ASSERT_TRUE(calc.CalculeFrete(false));
        // With "0" and "3" no item carries freight and the calculation still succeeds with 0; with
        // "0" and "2" item 2 bears it all, 2 × 10 = 20.
        const bool nenhum = tipos[1] == "3";
        // Items that get no freight are left out of the weight and value sums as well.
        EXPECT_EQ(dados->PesoBruto, nenhum ? 0 : 2) << tipos.join(",").toStdString();
        EXPECT_EQ(dados->ValorTotalItens, nenhum ? 0 : 50);
        EXPECT_EQ(dados->ValorTotalFrete, nenhum ? 0 : 20);
        EXPECT_EQ(dados->ObtemFreteItem("1"), 0);
        EXPECT_EQ(dados->ObtemFreteItem("2"), nenhum ? 0 : 20);
    }
}

TEST(CalculadorFrete, SomasNaoRecomecamNumSegundoCalculo)
{
    Entrada e;
    e.valorPeso = 2;
    // Two units of 10 weighing 3 each, with a 10% product subsidy: weight 6, value 20, subsidy 2,
    // and a freight of 6 × 2 - 2 = 10.
    e.itens = {ItemCaso{"1", 2, 10, 3, "0", 10}};
    auto calc = Monta(e);
    ASSERT_TRUE(calc->CalculeFrete(false));
    EXPECT_EQ(calc->Dados->PesoBruto, 6);
    EXPECT_EQ(calc->Dados->ValorTotalItens, 20);
    EXPECT_EQ(calc->Dados->ValorTotalSubsidioValorProduto, 2);
    // The sums are kept between calls, so the same item is added on top: 12, 40 and 4. The total
    // is 10 all the same.
    ASSERT_TRUE(calc->CalculeFrete(false));
    EXPECT_EQ(calc->Dados->PesoBruto, 12);
    EXPECT_EQ(calc->Dados->ValorTotalItens, 40);
    EXPECT_EQ(calc->Dados->ValorTotalSubsidioValorProduto, 4);
    EXPECT_EQ(calc->Dados->ValorTotalFrete, 10);
}

TEST(CalculadorFrete, ChaveNaoNumericaComSobraLevantaExcecao)
{
    Entrada e;
    e.valorPeso = 1;
    e.freteMinimo = 100;
    // 100 over three equal weights leaves 0.01 to settle. That step sorts the keys by integer
    // value, and "A7" has none.
    e.itens = {ItemCaso{"1", 1, 10, 1}, ItemCaso{"A7", 1, 10, 1}, ItemCaso{"2", 1, 10, 1}};
    auto calc = Monta(e);
    try {
        calc->CalculeFrete(false);
        FAIL() << "sem exceção";
    } catch (const EConvertError& erro) {
        EXPECT_TRUE(erro.Message().contains("'A7'")) << erro.Message().toStdString();
    }
    // The items are all still there.
    EXPECT_NEAR(calc->Dados->ObtemFreteItem("A7") + calc->Dados->ObtemFreteItem("1") + calc->Dados->ObtemFreteItem("2"),
                100, 1e-9);

    // Without a remainder to settle, any key will do.
    e.freteMinimo = 0;
    // 3 × 10 = 30 splits exactly into 10 each, so the keys need no sorting and "A7" raises
    // nothing.
    e.valorPeso = 10;
    auto semSobra = Monta(e);
    ASSERT_TRUE(semSobra->CalculeFrete(false));
    EXPECT_EQ(semSobra->Dados->ObtemFreteItem("A7"), 10);
}
