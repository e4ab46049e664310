// The price formation calculator, with values worked out by hand: the three modes in both
// profit regimes, ICMS out of the PIS and COFINS base, the table's multiplier and its four
// conditions, the MP do Bem exemption decided by the real classifier, and the cases that
// have no price (never NaN or infinity).
#include "ZVUCalculadorFPV.h"
#include "ZVUFNGER.h"
#include "ZVUMPBem.h"
#include "ZVUZelvarException.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using Campo = double TCalculadorFPV::*;
// Ties a readable label to a pointer to a double member of the calculator, so one table can check
// different result fields row by row. The label appears only in the failure message.
struct Esperado {
    const char* nome;
    Campo campo;
    double valor;
};

// Cost 100, markup base 100, every rate 0, regime other than "R".
TCalculadorFPV Base(uint8_t modo, uint8_t saidas)
{
    // Saidas is a set of bits saying which results may be written back: 1 is the price, 2 the
    // profit percentage, 4 the markup. The cases below show it: 5 leaves the profit percentage as
    // given, 6 the price and 3 the markup. Normally the cleared bit belongs to the value the mode
    // starts from.
    TCalculadorFPV c;
    c.TIPLUC = QStringLiteral("P");
    c.REGTRI = QStringLiteral("S");
    c.CUSAQS = 100;
    c.VLRMRK = 100;
    c.Modo = modo;
    c.Saidas = saidas;
    return c;
}

// Every rate of the sale, on a cost of 50 with 10 % profit.
void TodasAsTaxas(TCalculadorFPV& c)
{
    // With PIS and COFINS on the full price the rates add up to 41.33 %, and the 10 % profit makes
    // 51.33 %. The price is then 50 / (1 - 0.5133) = 102.7327.
    c.CUSAQS = 50;
    c.VENPIS = 1.65;
    c.VENCOF = 7.6;
    c.PERSOC = 2.88;
    c.PERIRE = 1.2;
    c.PERCOM = 3;
    c.PEROPE = 2;
    c.PERIVE = 18;
    c.PEROPEFIX = 5;
    c.PercLucro = 10;
}

void Confere(const TCalculadorFPV& c, const std::vector<Esperado>& esperados, const char* caso)
{
    // The expected figures have four decimals but the tolerance is 1e-9, so this also demands that
    // the calculator round its results to four decimals. An unrounded 132.97872 would fail against
    // 132.9787.
    for (const Esperado& e : esperados)
        EXPECT_NEAR(c.*(e.campo), e.valor, 1e-9) << caso << ": " << e.nome;
}

// A fixed date inside the incentive's period. With the current date the exempt rows would depend
// on the day the test runs.
const QDateTime c2014(QDate(2014, 6, 1), QTime(10, 0));

} // namespace

// Mode 1 forms the price from the profit percentage, mode 2 from the markup, and mode 0 takes the
// price as given and works back to the profit. Any other mode skips that step, yet a valid
// multiplier still applies.
TEST(CalculadorFPV, ModosRegimesEMultiplicador)
{
    using C = TCalculadorFPV;
    // The preparation runs after Base has filled the defaults, so a row states only what differs
    // from a cost of 100 without rates.
    struct Caso {
        const char* nome;
        uint8_t modo, saidas;
        std::function<void(C&)> prepara;
        std::vector<Esperado> esperados;
    };
    // In the first row, 100 / (1 - 0.20) = 125. With TIPLUC "R" and REGTRI "N", CSLL and IR fall
    // on the profit: 9 % and 15 % of 20 % are 1.8 and 3 points, so 100 / 0.752 = 132.9787. In
    // regime "L" the price is formed the same way, but both taxes are then charged on the whole
    // price, leaving a profit of 1.0638. With ICMS out of the base, the 9.25 % of PIS and COFINS
    // weighs 9.25 x 0.82 = 7.585 points, giving 50 / 0.50335 = 99.3345.
    const std::vector<Caso> casos = {
        {"modo 1, regime comum, 20% de lucro", 1, 5, [](C& c) { c.PercLucro = 20; },
         {{"preço", &C::PrecoSaida, 125}, {"lucro", &C::VLRLUC, 25}, {"custo final", &C::CUSFIN, 100},
          {"markup", &C::PercMarkupSaida, 20}, {"% lucro devolvido (bit limpo)", &C::PercLucroSaida, 20}}},
        {"modo 1, lucro real no regime N: CSLL e IR sobre o lucro", 1, 5,
         [](C& c) { c.TIPLUC = "R"; c.REGTRI = "N"; c.PERSOC = 9; c.PERIRE = 15; c.PercLucro = 20; },
         {{"preço", &C::PrecoSaida, 132.9787}, {"% CSLL no preço", &C::PercSocialPreco, 1.8},
          {"CSLL", &C::VLRSOC, 2.3936}, {"IR", &C::VLRIRE, 3.9894}, {"custo venda", &C::TOTVEN, 6.383},
          {"custo final", &C::CUSFIN, 106.383}, {"lucro", &C::VLRLUC, 26.5957}, {"markup", &C::PercMarkupSaida, 24.8},
          {"part. CSLL", &C::PARCTS, 2.25}, {"part. IR", &C::PARIRE, 3.75}}},
        {"modo 0 sobre esse preço devolve os 20%", 0, 6,
         [](C& c) { c.TIPLUC = "R"; c.REGTRI = "N"; c.PERSOC = 9; c.PERIRE = 15; c.Preco = 132.9787; },
         {{"lucro", &C::VLRLUC, 26.5957}, {"% lucro", &C::PercLucroSaida, 20}, {"preço intocado", &C::PrecoSaida, 132.9787},
          {"CSLL", &C::VLRSOC, 2.3936}, {"markup", &C::PercMarkupSaida, 24.8}}},
        {"lucro real fora do regime N: CSLL e IR inteiros sobre o preço", 1, 5,
         [](C& c) { c.TIPLUC = "R"; c.REGTRI = "L"; c.PERSOC = 9; c.PERIRE = 15; c.PercLucro = 20; },
         {{"preço", &C::PrecoSaida, 132.9787}, {"CSLL", &C::VLRSOC, 11.9681}, {"IR", &C::VLRIRE, 19.9468},
          {"custo final", &C::CUSFIN, 131.9149}, {"lucro", &C::VLRLUC, 1.0638},
          {"part. CSLL", &C::PARCTS, 9.0726}}},
        {"regime N sem lucro real: CSLL e IR inteiros sobre o preço", 1, 5,
         [](C& c) { c.TIPLUC = "P"; c.REGTRI = "N"; c.PERSOC = 9; c.PERIRE = 15; c.PercLucro = 20; },
         {{"preço", &C::PrecoSaida, 178.5714}, {"% CSLL no preço", &C::PercSocialPreco, 9}, {"CSLL", &C::VLRSOC, 16.0714},
          {"IR", &C::VLRIRE, 26.7857}, {"custo final", &C::CUSFIN, 142.8571}, {"lucro", &C::VLRLUC, 35.7143},
          {"markup", &C::PercMarkupSaida, 44}, {"part. CSLL", &C::PARCTS, 11.25}}},
        {"todas as taxas, PIS/COFINS sobre o preço", 1, 5, TodasAsTaxas,
         {{"preço", &C::PrecoSaida, 102.7327}, {"ICMS", &C::VLRIVE, 18.4919}, {"PIS", &C::VLR_VENPIS, 1.6951},
          {"COFINS", &C::VLR_VENCOF, 7.8077}, {"comissão", &C::VLRCOM, 3.082}, {"despesa variável", &C::VLROPE, 2.0547},
          {"CSLL", &C::VLRSOC, 2.9587}, {"IR", &C::VLRIRE, 1.2328}, {"despesa fixa", &C::VLROPEFIX, 5.1366},
          {"custo venda", &C::TOTVEN, 37.3229}, {"custo final", &C::CUSFIN, 92.4595}, {"lucro", &C::VLRLUC, 10.2732},
          {"part. PIS", &C::PAR_VENPIS, 1.8333}, {"part. ICMS", &C::PARIVE, 20}}},
        {"todas as taxas, ICMS fora da base do PIS/COFINS (fórmula e valores)", 1, 5,
         [](C& c) { TodasAsTaxas(c); c.PisCofinsSemIcms = true; },
         {{"preço", &C::PrecoSaida, 99.3345}, {"ICMS", &C::VLRIVE, 17.8802}, {"PIS", &C::VLR_VENPIS, 1.344},
          {"COFINS", &C::VLR_VENCOF, 6.1905}, {"custo venda", &C::TOTVEN, 34.4342}, {"custo final", &C::CUSFIN, 89.4009},
          {"lucro", &C::VLRLUC, 9.9336}}},
        {"modo 0, ICMS fora da base: PIS de 1,65% sobre preço menos ICMS", 0, 6,
         [](C& c) { c.Preco = 100; c.PERIVE = 18; c.VENPIS = 1.65; c.PisCofinsSemIcms = true; },
         {{"PIS", &C::VLR_VENPIS, 1.353}, {"ICMS", &C::VLRIVE, 18}, {"lucro", &C::VLRLUC, 100 - 100 - 18 - 1.353}}},
        {"modo 2: markup de 40% sobre base 60", 2, 3,
         [](C& c) { c.CUSAQS = 50; c.VLRMRK = 60; c.PercMarkup = 40; },
         {{"preço", &C::PrecoSaida, 100}, {"% lucro", &C::PercLucroSaida, 50}, {"lucro", &C::VLRLUC, 50},
          {"markup intocado", &C::PercMarkupSaida, 40}}},
        {"multiplicador 1,5 no modo 1: preço uma vez multiplicado, lucro e markup refeitos", 1, 7,
         [](C& c) { c.PercLucro = 20; c.Multiplicador = 1.5; },
         {{"preço", &C::PrecoSaida, 187.5}, {"lucro", &C::VLRLUC, 87.5}, {"% lucro", &C::PercLucroSaida, 46.6667},
          {"markup", &C::PercMarkupSaida, 46.6667}}},
        {"multiplicador 1: nada multiplicado", 1, 7, [](C& c) { c.PercLucro = 20; c.Multiplicador = 1; },
         {{"preço", &C::PrecoSaida, 125}, {"% lucro", &C::PercLucroSaida, 20}}},
        {"multiplicador que arredonda a 1: nada multiplicado", 1, 7,
         [](C& c) { c.PercLucro = 20; c.Multiplicador = 1.00004; }, {{"preço", &C::PrecoSaida, 125}}},
        {"multiplicador 0: nada multiplicado", 1, 7, [](C& c) { c.PercLucro = 20; c.Multiplicador = 0; },
         {{"preço", &C::PrecoSaida, 125}}},
        {"multiplicador negativo: nada multiplicado", 1, 7, [](C& c) { c.PercLucro = 20; c.Multiplicador = -2; },
         {{"preço", &C::PrecoSaida, 125}}},
        {"multiplicador com o bit do preço limpo: nada multiplicado", 0, 6,
         [](C& c) { c.Preco = 125; c.Multiplicador = 1.5; },
         {{"preço", &C::PrecoSaida, 125}, {"% lucro", &C::PercLucroSaida, 20}, {"lucro", &C::VLRLUC, 25}}},
        {"multiplicador com preço 0: nada multiplicado", 0, 7, [](C& c) { c.Preco = 0; c.Multiplicador = 1.5; },
         {{"preço", &C::PrecoSaida, 0}, {"% lucro", &C::PercLucroSaida, 0}}},
        {"modo desconhecido: nada calculado", 3, 7, [](C& c) { c.Preco = 80; c.PercLucro = 5; c.PercMarkup = 7; },
         {{"preço", &C::PrecoSaida, 80}, {"% lucro", &C::PercLucroSaida, 5}, {"markup", &C::PercMarkupSaida, 7}}},
        {"preço que arredonda a 0: nada multiplicado", 0, 7, [](C& c) { c.Preco = 0.00004; c.Multiplicador = 1.5; },
         {{"preço", &C::PrecoSaida, 0.00004}}},
        {"modo desconhecido com multiplicador: só a multiplicação e o que ela refaz", 3, 7,
         [](C& c) { c.Preco = 80; c.PercLucro = 5; c.PercMarkup = 7; c.Multiplicador = 1.5; },
         {{"preço", &C::PrecoSaida, 120}, {"lucro", &C::VLRLUC, 20}, {"% lucro", &C::PercLucroSaida, 16.6667},
          {"markup", &C::PercMarkupSaida, 16.6667}}},
    };
    // A new calculator for each row keeps the outputs of one case out of the next. No row
    // activates the MP do Bem check, so the exemption flag has to stay false.
    for (const Caso& caso : casos) {
        TCalculadorFPV c = Base(caso.modo, caso.saidas);
        caso.prepara(c);
        c.Calcula();
        EXPECT_FALSE(c.IsentoMPBem) << caso.nome;
        Confere(c, caso.esperados, caso.nome);
    }
}

// No price can be formed: the price is 0 (the callers undo such a row), every result finite.
TEST(CalculadorFPV, SemPrecoPossivel)
{
    using C = TCalculadorFPV;
    // The last field is the profit percentage expected afterwards. It is the given one where its
    // output bit is clear, and 0 where it would have to be derived from a price that does not
    // exist.
    struct Caso {
        const char* nome;
        uint8_t modo, saidas;
        std::function<void(C&)> prepara;
        double lucro;
    };
    // Markups of 100 % and 150 % give the divisors 0 and -0.5, and the preset price of 90 must not
    // survive them. A profit of 120 % gives 100 / -0.2 = -500, which also counts as no price. In
    // the last row CSLL and IR add up to -100 %, so the divisor used to work the profit back from
    // the price becomes 1 - 1 = 0.
    const std::vector<Caso> casos = {
        {"markup de 100%", 2, 3, [](C& c) { c.VLRMRK = 60; c.PercMarkup = 100; c.Preco = 90; }, 0},
        {"markup acima de 100%", 2, 3, [](C& c) { c.VLRMRK = 60; c.PercMarkup = 150; c.Preco = 90; }, 0},
        {"base de markup 0: preço 0 no passo do lucro", 2, 3, [](C& c) { c.VLRMRK = 0; c.PercMarkup = 30; }, 0},
        {"divisor 0: 100% de lucro sem taxas", 1, 5, [](C& c) { c.PercLucro = 100; }, 100},
        {"fórmula negativa: 120% de lucro", 1, 5, [](C& c) { c.PercLucro = 120; }, 120},
        {"lucro real com CSLL e IR de -100%", 0, 6,
         [](C& c) { c.TIPLUC = "R"; c.PERSOC = -50; c.PERIRE = -50; c.Preco = 125; }, 0},
    };
    for (const Caso& caso : casos) {
        TCalculadorFPV c = Base(caso.modo, caso.saidas);
        // A real multiplier is set so that these rows also pass through the multiplication step,
        // which has to leave a price of 0 alone.
        c.Multiplicador = 2;
        caso.prepara(c);
        c.Calcula();
        // In mode 0 the price is an input and stays at 125; only the derived profit has no value
        // there.
        if (caso.modo != 0) {
            EXPECT_EQ(c.PrecoSaida, 0) << caso.nome;
        }
        EXPECT_EQ(c.PercLucroSaida, caso.lucro) << caso.nome;
        // EXPECT_EQ on the price and the profit does not reveal a NaN in the other results, such
        // as a share divided by a final cost of 0, so each listed field is tested by itself.
        for (double v : {c.PrecoSaida, c.PercLucroSaida, c.PercMarkupSaida, c.VLRLUC, c.CUSFIN, c.TOTVEN, c.PARIVE,
                         c.PARCTS, c.PARIRE, c.VLRSOC, c.VLRIRE})
            EXPECT_TRUE(std::isfinite(v)) << caso.nome;
    }
}

// The shares are percentages of the final cost. With cost and price both 0 that would be 0 / 0, so
// the calculator leaves the share fields as they were; the preset 7 and 3 make this visible.
TEST(CalculadorFPV, CustoFinalZeroMantemParticipacoes)
{
    TCalculadorFPV c = Base(0, 6);
    c.CUSAQS = 0;
    c.Preco = 0;
    c.PARIVE = 7;
    c.PAR_VENPIS = 3;
    c.Calcula();
    EXPECT_EQ(c.CUSFIN, 0);
    EXPECT_EQ(c.PARIVE, 7);
    EXPECT_EQ(c.PAR_VENPIS, 3);
}

// The MP do Bem check against the real classifier (its default ceilings, no database).
TEST(CalculadorFPV, IsencaoMPBem)
{
    // One classifier serves all the rows, as it would serve a series of products. This works only
    // because Calcula empties it again, which the end of the loop checks.
    TMPBem mpb(QString(), QString(), QStringLiteral("PG"), QString(), QString());
    // An empty QDateTime makes the check use today's date. The multiplier defaults to 1, so only
    // the row that tests it has to name it.
    struct Caso {
        const char* nome;
        QString ncm, tipo, ppb;
        double custo;
        bool aplica;
        QDateTime data;
        bool isento;
        double preco;
        double multiplicador = 1;
    };
    // Cost over (1 - 20% profit) without PIS/COFINS; with them (9,25%) over 0,7075.
    const std::vector<Caso> casos = {
        {"notebook com PPB até o teto", "84713012", "", "T", 1000, true, c2014, true, 1250},
        {"notebook acima do teto: calculado com PIS/COFINS", "84713012", "", "T", 4000, true, c2014, false, 5653.7102},
        {"notebook até o teto, mas acima dele depois do multiplicador", "84713012", "", "T", 1000, true, c2014, false,
         5653.7104, 4},
        {"notebook sem o MP do Bem ativo", "84713012", "", "T", 1000, false, c2014, false, 1413.4276},
        {"notebook depois do fim do incentivo (data de hoje)", "84713012", "", "T", 1000, true, QDateTime(), false,
         1413.4276},
        {"all-in-one sem tipo: vendido com teclado e mouse (inciso III)", "84714900", "", "T", 2400, true, c2014, true,
         3000},
        {"all-in-one tipo C: sem teclado e mouse avulsos, acima do inciso IV", "84714900", "C", "T", 2400, true, c2014,
         false, 3392.2261},
        {"all-in-one tipo C dentro do inciso IV", "84714900", "C", "T", 1600, true, c2014, true, 2000},
        {"produto que não é hardware", "61091000", "", "F", 1000, true, c2014, false, 1413.4276},
        {"sem NCM: só a segunda passada", "", "", "T", 1000, true, c2014, false, 1413.4276},
    };
    // The price is first formed without PIS and COFINS and put to the classifier; if it is
    // refused, it is formed again with them. A cost of 1000 gives 1250, within the notebook
    // ceiling, but multiplied by 4 it is 5000 and the exemption is lost. The second pass rounds
    // 1000 / 0.7075 to 1413.4276 before multiplying, hence 5653.7104, while a cost of 4000 gives
    // 5653.7102 directly.
    for (const Caso& caso : casos) {
        TCalculadorFPV c = Base(1, caso.multiplicador != 1 ? 7 : 5);
        c.Multiplicador = caso.multiplicador;
        c.CUSAQS = caso.custo;
        c.PercLucro = 20;
        c.VENPIS = 1.65;
        c.VENCOF = 7.6;
        c.CODNCM = caso.ncm;
        c.TIPMPB = caso.tipo;
        c.PPB = caso.ppb;
        c.AplicaMPBem = caso.aplica;
        c.ClassificadorMPBem = &mpb;
        c.DataMPBem = caso.data;
        c.Calcula();
        EXPECT_EQ(c.IsentoMPBem, caso.isento) << caso.nome;
        EXPECT_NEAR(c.PrecoSaida, caso.preco, 1e-9) << caso.nome;
        // An exempt sale must carry no PIS or COFINS amount, even though both rates stay filled in
        // on the calculator.
        if (caso.isento) {
            EXPECT_EQ(c.VLR_VENPIS, 0) << caso.nome;
            EXPECT_EQ(c.VLR_VENCOF, 0) << caso.nome;
        } else {
            // The amount is taken on the final price, after any multiplication, and rounded to
            // four decimals: 1413.4276 x 1.65 % gives 23.3216.
            EXPECT_NEAR(c.VLR_VENPIS, ArredondaValor(c.PrecoSaida * 1.65 / 100, 4), 1e-9) << caso.nome;
        }
        // Emptied after every row: nothing of this one reaches the next.
        EXPECT_EQ(mpb.Itens().Count(), 0) << caso.nome;
        EXPECT_EQ(mpb.Conjuntos().Count(), 0) << caso.nome;
    }
}

// A letter in the NCM surfaces as a conversion error naming the offending text, and Calcula lets
// it through to the caller instead of treating the product as not exempt.
TEST(CalculadorFPV, NCMNaoNumericoParaComErroLegivel)
{
    TMPBem mpb(QString(), QString(), QStringLiteral("PG"), QString(), QString());
    TCalculadorFPV c = Base(1, 5);
    c.PercLucro = 20;
    c.CODNCM = QStringLiteral("8471A");
    c.AplicaMPBem = true;
    c.ClassificadorMPBem = &mpb;
    try {
        c.Calcula();
        // Reached only if Calcula returns normally, which would mean the malformed code was
        // accepted.
        FAIL() << "NCM não numérico aceito";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'8471A' não é um valor inteiro válido"));
    }
}

// The text has a decimal point and four decimals, whatever the display format of the screens. The
// largest case shows a limit of ten significant digits: 1234567.8912 becomes 1234567.891 and is
// then padded to 1234567.8910.
TEST(CalculadorFPV, PrecoComoTexto)
{
    const std::vector<std::pair<double, const char*>> casos = {
        {125, "125.0000"}, {132.9787, "132.9787"}, {0, "0.0000"}, {0.5, "0.5000"}, {1234567.8912, "1234567.8910"}};
    for (const auto& [preco, texto] : casos) {
        TCalculadorFPV c;
        c.PrecoSaida = preco;
        EXPECT_EQ(c.PrecoComoTexto(), QString::fromLatin1(texto)) << preco;
    }
}
