// The freight register's arithmetic apart from the window: instalment numbers and due-date
// order, the net value, the cost-centre shares, the freight ICMS, the PIS/COFINS credit-base
// rule and the generator's answers read whatever the locale.
#include "ZVFParcela.h"
#include "ZVUCDFRE.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {
Currency C(const char* t) { return Currency::DoTexto(QString::fromLatin1(t)); }
} // namespace

TEST(RegrasFrete, NumeroDaParcela)
{
    const std::pair<int, const char*> casos[] = {{1, " 1"}, {9, " 9"}, {10, "10"}, {99, "99"}, {100, "100"}, {123, "123"}};
    for (const auto& [n, esperado] : casos)
        EXPECT_EQ(NumeroParcelaFrete(n), QString::fromLatin1(esperado)) << n;
}

TEST(RegrasFrete, VencimentosEmOrdem)
{
    const QDate d1(2026, 1, 10), d2(2026, 2, 10), d3(2026, 3, 10);
    const struct {
        QVector<QDate> datas;
        bool emOrdem;
    } casos[] = {
        {{}, true},
        {{d1}, true},
        {{d1, d1, d2}, true},
        {{d1, d2, d3}, true},
        {{d1, d3, d2}, false},
        {{d2, d1, d3}, false},
        {{d1, d3, d3, d1}, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(VencimentosEmOrdemFrete(c.datas), c.emOrdem) << c.datas.size();
}

TEST(RegrasFrete, LiquidoDoFrete)
{
    const struct {
        const char *frete, *seguro, *desconto, *liquido, *descontoFinal;
        bool zerado;
    } casos[] = {
        {"100", "5", "-10", "95", "-10", false},
        // A discount above freight plus insurance is dropped.
        {"100", "5", "-120", "105", "0", true},
        // Exactly freight plus insurance stays.
        {"100", "5", "-105", "0", "-105", false},
        // An increase is added.
        {"100", "0", "7.5", "107.5", "7.5", false},
        // Rounded to cents: the half that a float truncation would lose.
        {"1.005", "0", "0", "1.01", "0", false},
        {"33.3333", "0", "0", "33.33", "0", false},
    };
    for (const auto& c : casos) {
        const TLiquidoFrete l = LiquidoFrete(C(c.frete), C(c.seguro), C(c.desconto));
        EXPECT_EQ(l.liquido, C(c.liquido)) << c.frete << " " << c.desconto;
        EXPECT_EQ(l.desconto, C(c.descontoFinal)) << c.frete << " " << c.desconto;
        EXPECT_EQ(l.descontoZerado, c.zerado) << c.frete << " " << c.desconto;
    }
}

TEST(RegrasFrete, PercentualEValorDoCentro)
{
    const struct {
        const char *valor, *base, *percentual;
    } percentuais[] = {
        {"333.33", "1000", "33.33"},
        {"666.67", "1000", "66.67"},
        // A half goes to the even cent.
        {"1.25", "1000", "0.12"},
        {"1.35", "1000", "0.14"},
        {"150", "250", "60"},
        {"-10", "1000", "-1"},
        {"5", "0", "0"},
    };
    for (const auto& c : percentuais)
        EXPECT_EQ(PercentualCentroFrete(C(c.valor), C(c.base)), C(c.percentual)) << c.valor << " / " << c.base;
    // Values are not rounded to cents.
    EXPECT_EQ(ValorCentroFrete(C("60"), C("250")), C("150"));
    EXPECT_EQ(ValorCentroFrete(C("33.333"), C("100")), C("33.333"));
    EXPECT_EQ(ValorCentroFrete(C("70"), C("250")), C("175"));
}

TEST(RegrasFrete, IcmsDoFrete)
{
    EXPECT_EQ(IcmsFrete(C("1000"), C("12")), C("120"));
    EXPECT_EQ(IcmsFrete(C("333.33"), C("7")), C("23.33"));
    // 1.005 exactly: the nudge before rounding keeps the cent.
    EXPECT_EQ(IcmsFrete(C("100.5"), C("1")), C("1.01"));
}

TEST(RegrasFrete, CreditoPisCofins)
{
    const struct {
        const char *cfop, *gera, *pis;
        bool pisGravavel;
        const char* cofins;
        bool credito;
    } casos[] = {
        {"1102 - COMPRA", "T", "50 - Credito", true, "70 - Sem", true},
        {"1102 - COMPRA", "T", "70 - Sem", true, "70 - Sem", false},
        {"1102 - COMPRA", "T", "70 - Sem", true, "66 - Outras", true},
        {"2102 - COMPRA", "T", "56 - Mista", true, "", true},
        {"3102 - COMPRA", "", "60 - Presumido", true, "", true},
        {"1102 - COMPRA", "T", "57 - Fora", true, "67 - Fora", false},
        {"1102 - COMPRA", "T", "49 - Fora", true, "", false},
        // A PIS situation that cannot be changed does not count.
        {"1102 - COMPRA", "T", "50 - Credito", false, "70 - Sem", false},
        // A CFOP that generates no credit, an exit CFOP, none.
        {"1102 - COMPRA", "F", "50 - Credito", true, "50 - Credito", false},
        {"5102 - VENDA", "T", "50 - Credito", true, "50 - Credito", false},
        {"4102 - OUTRA", "T", "50 - Credito", true, "50 - Credito", false},
        {"", "T", "50 - Credito", true, "50 - Credito", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CreditoPisCofinsFrete(QString::fromUtf8(c.cfop), QString::fromLatin1(c.gera), QString::fromUtf8(c.pis), c.pisGravavel,
                                        QString::fromUtf8(c.cofins), true),
                  c.credito)
            << c.cfop << " " << c.gera << " " << c.pis << " " << c.cofins;
}

TEST(RegrasFrete, RespostaDoGeradorLidaEmQualquerLocalidade)
{
    // A locale whose decimal mark is the point must not change how the answer is read.
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        const char* entrada;
        bool lida;
        QDate vencimento;
        const char* valor;
    } casos[] = {
        {"05/03/2026;1.234,56", true, QDate(2026, 3, 5), "1234.56"},
        {"31/12/2026;995,00", true, QDate(2026, 12, 31), "995"},
        {"01/01/2027;1.000.000,10", true, QDate(2027, 1, 1), "1000000.1"},
        {"32/01/2027;10,00", false, QDate(), "0"},
        {"01/01/2027 10,00", false, QDate(), "0"},
        {"01/01/2027;", false, QDate(), "0"},
    };
    for (const auto& c : casos) {
        QDate vencimento;
        Currency valor;
        EXPECT_EQ(LeEntradaParcela(QString::fromLatin1(c.entrada), vencimento, valor), c.lida) << c.entrada;
        if (c.lida) {
            EXPECT_EQ(vencimento, c.vencimento) << c.entrada;
            EXPECT_EQ(valor, C(c.valor)) << c.entrada;
        }
    }
    QLocale::setDefault(anterior);
}

TEST(RegrasFrete, TextoDigitavelSemMilhares)
{
    EXPECT_EQ(SemMilharesFrete(QStringLiteral("1.234,56")), QStringLiteral("1234,56"));
    EXPECT_EQ(SemMilharesFrete(QStringLiteral("1.000.000,00")), QStringLiteral("1000000,00"));
    EXPECT_EQ(SemMilharesFrete(QStringLiteral("-10,00")), QStringLiteral("-10,00"));
}
