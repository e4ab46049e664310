// Amounts of a note, in the binary that links every library as the program does: money
// rounding of a half cent at any size, and an ST that the tax engine computes below the own
// ICMS, which no note carries.
#include "../fiscal_impostos/ZVTesteImpostos.h"
#include "ZVUCurrency.h"
#include "ZVUFNGER.h"

#include <gtest/gtest.h>

TEST(ValoresNFe, MeioCentavoArredondaParaCimaEmQualquerGrandeza)
{
    struct Caso {
        double valor;
        int casas;
        const char* esperado;
    } casos[] = {
        {0.005, 2, "0.01"},           {1234.565, 2, "1234.57"},       {987654.325, 2, "987654.33"},
        {-987654.325, 2, "-987654.32"}, {123456789.125, 2, "123456789.13"}, {98765432.10005, 4, "98765432.1001"},
        // What the rule always gave: a computed value just below a half (1,15 × 3 is
        // 3,4499999999999997) is the half it stands for; other values go to the nearest.
        {1.15 * 3, 2, "3.45"},        {2.345, 2, "2.35"},             {-2.345, 2, "-2.34"},
        {2.5, 0, "3"},                {987654.3249, 2, "987654.32"},  {0.3 - 0.1, 2, "0.20"},
    };
    for (const Caso& c : casos) {
        const double r = ArredondaValor(c.valor, c.casas);
        EXPECT_EQ(r, Currency::DoTexto(QString::fromLatin1(c.esperado)).ParaReal()) << c.valor << " " << c.casas;
        EXPECT_EQ(QString::number(r, 'f', c.casas), QString::fromLatin1(c.esperado)) << c.valor;
    }
}

// Interstate sale with ST (MVA 40 % on 100,00, own ICMS 12 %): where the product's rate in
// the destination state gives less ST than the own ICMS deducted, the ST base stays and its
// value is 0.
TEST(ValoresNFe, STAbaixoDoICMSProprioFicaZero)
{
    struct Caso {
        double aliquotaDestino, valorST;
    } casos[] = {{18, 13.20}, {8, 0}, {7, 0}};
    for (const Caso& caso : casos) {
        CenarioImpostos c(QStringLiteral("SP"), QStringLiteral("RJ"));
        TImpostosItemDocumento* item = c.AdicionaItem(100, 1, 4);
        c.D(item)->AliquotaICMS = caso.aliquotaDestino;
        c.D(item)->PercentualMVA = 40;
        c.Calcula();
        ESPERA_CENT(140, item->BaseICMSST) << caso.aliquotaDestino;
        ESPERA_CENT(caso.valorST, item->ValorICMSST) << caso.aliquotaDestino;
        ESPERA_CENT(12, item->ValorICMS) << caso.aliquotaDestino;
    }
}
