// The distribution rule over records as the suggestion gives them: each DISPOR value by a
// table of cases (needs, stocks, depots, decimals), the movements read back in the order they
// would be appended.
#include "ZVUGRDIS.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <vector>

namespace {

struct Linha {
    const char* filial;
    const char* deposito;
    double estoque;
    double necessidade;
    const char* referencia = "P1";
    const char* decimais = "F";
};

struct Caso {
    const char* nome;
    const char* dispor;
    std::vector<Linha> linhas;
    // "origin>destination:quantity" in append order.
    QStringList movimentos;
};

QStringList Distribui(const char* dispor, const std::vector<Linha>& linhas)
{
    std::vector<std::unique_ptr<TRegProduto>> registros;
    QList<TRegProduto*> a, b;
    for (const Linha& l : linhas) {
        auto r = std::make_unique<TRegProduto>();
        r->FilEst = QString::fromLatin1(l.filial);
        r->CodDep = QString::fromLatin1(l.deposito);
        r->QtdEst = l.estoque;
        r->Necess = l.necessidade;
        r->RefPro = QString::fromLatin1(l.referencia);
        r->Decima = QString::fromLatin1(l.decimais);
        a << r.get();
        b << r.get();
        registros.push_back(std::move(r));
    }
    DistribuiRegistros(a, b, QString::fromLatin1(dispor));
    QStringList r;
    for (const TRegProduto* p : a)
        if (GeraMovimento(*p))
            r << QStringLiteral("%1>%2:%3%4")
                     .arg(p->CodDep, p->FilEst, QString::number(p->QtdMov, 'f', 4),
                          p->RefPro == QLatin1String("P1") ? QString() : QLatin1Char('/') + p->RefPro);
    return r;
}

TEST(RegraDistribuicao, CasosPorConfiguracao)
{
    const std::vector<Caso> casos{
        // The worked examples.
        {"proporcional curto", "T", {{"001", "001", 10, 0}, {"002", "001", 0, 6}, {"003", "001", 0, 4}, {"004", "001", 0, 5}},
         {"001>002:5.0000", "001>003:2.0000", "001>004:3.0000"}},
        {"proporcional suficiente", "T", {{"001", "001", 10, 0}, {"002", "001", 0, 6}, {"003", "001", 0, 4}},
         {"001>002:6.0000", "001>003:4.0000"}},
        {"necessidade propria", "F",
         {{"001", "001", 10, 3}, {"002", "001", 0, 6}, {"003", "001", 0, 4}, {"004", "001", 0, 5}},
         {"001>002:6.0000", "001>003:1.0000"}},
        {"sequencial", "N", {{"001", "001", 10, 3}, {"002", "001", 0, 6}, {"003", "001", 0, 4}, {"004", "001", 0, 5}},
         {"001>002:6.0000", "001>003:4.0000"}},
        // Own need above the stock: nothing handed out.
        {"propria acima do estoque", "F", {{"001", "001", 5, 8}, {"002", "001", 0, 3}}, {}},
        // A depot without stock, and one with negative stock.
        {"sem estoque", "N", {{"001", "001", 0, 0}, {"002", "001", 0, 3}}, {}},
        {"estoque negativo", "T", {{"001", "001", -4, 0}, {"002", "001", 0, 3}}, {}},
        // A branch whose depot is not among the records receives nothing.
        {"deposito ausente", "N", {{"002", "009", 0, 3}, {"001", "001", 10, 0}, {"003", "001", 0, 2}}, {"001>003:2.0000"}},
        // Needs of zero or less are never served.
        {"necessidades nao positivas", "T", {{"001", "001", 10, 0}, {"002", "001", 0, 0}, {"003", "001", 0, -2}, {"004", "001", 0, 4}},
         {"001>004:4.0000"}},
        // Proportional with decimals: shares truncated to 4 places, the remainder (under 1) whole to the
        // larger need.
        {"proporcional decimais", "T",
         {{"001", "001", 10, 0, "P1", "T"}, {"002", "001", 0, 7, "P1", "T"}, {"003", "001", 0, 8, "P1", "T"}},
         {"001>002:4.6666", "001>003:5.3334"}},
        // Proportional whole units: the remainder one unit at a time, larger needs first, one
        // unit per branch in a single pass; what is left stays at the depot.
        {"sobra em unidades", "T",
         {{"001", "001", 10, 0}, {"002", "001", 0, 4}, {"003", "001", 0, 4}, {"004", "001", 0, 4}, {"005", "001", 0, 4}},
         {"001>002:3.0000", "001>003:3.0000", "001>004:2.0000", "001>005:2.0000"}},
        // A share whole in decimal but a hair under it in binary (4/6 of 3) keeps its unit: the
        // remainder pass has nothing left to spread.
        {"quota inteira exata", "T", {{"001", "001", 3, 0}, {"002", "001", 0, 4}, {"003", "001", 0, 1}, {"004", "001", 0, 1}},
         {"001>002:3.0000"}},
        {"quota exata com decimais", "T",
         {{"001", "001", 3, 0, "P1", "T"}, {"002", "001", 0, 4, "P1", "T"}, {"003", "001", 0, 1, "P1", "T"},
          {"004", "001", 0, 1, "P1", "T"}},
         {"001>002:2.0000", "001>003:0.5000", "001>004:0.5000"}},
        // Equal needs keep their order (branches in list A's order) under the proportional rule.
        {"empate estavel", "T", {{"001", "001", 2, 0}, {"003", "001", 0, 3}, {"002", "001", 0, 3}},
         {"001>002:1.0000", "001>003:1.0000"}},
        // The depot's own record is served like a branch under 'T' and holds its share back.
        {"deposito participa", "T", {{"001", "001", 6, 6}, {"002", "001", 0, 6}}, {"001>002:3.0000"}},
        // Two depots and two products: records grouped by product and depot, appended in
        // depot;branch order.
        {"dois depositos", "N",
         {{"001", "001", 5, 0, "P1"}, {"005", "005", 9, 0, "P1"}, {"002", "001", 0, 2, "P1"}, {"006", "005", 0, 4, "P1"},
          {"001", "001", 1, 0, "P2"}, {"002", "001", 0, 3, "P2"}},
         {"001>002:2.0000", "001>002:1.0000/P2", "005>006:4.0000"}},
        // Sequential: a covered branch takes all before the next gets anything.
        {"sequencial esgota", "N", {{"001", "001", 7, 0}, {"003", "001", 0, 5}, {"002", "001", 0, 5}},
         {"001>002:5.0000", "001>003:2.0000"}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Distribui(c.dispor, c.linhas), c.movimentos) << c.nome;
}

TEST(RegraDistribuicao, QuotaTruncadaELimitadaPeloRestante)
{
    TRegProduto deposito, filial;
    deposito.QtdEst = 10;
    filial.Necess = 2;
    filial.Decima = QStringLiteral("T");
    // 2 / 3 of 10, four places, cut not rounded.
    EXPECT_DOUBLE_EQ(QuotaProporcional(deposito, filial, 10, 3), 6.6666);
    filial.Decima = QStringLiteral("F");
    EXPECT_DOUBLE_EQ(QuotaProporcional(deposito, filial, 10, 3), 6);
    // Capped by what the depot still holds.
    deposito.QtdEst = 4;
    EXPECT_DOUBLE_EQ(QuotaProporcional(deposito, filial, 10, 3), 4);
}

TEST(RegraDistribuicao, Comparadores)
{
    TRegProduto a, b;
    a.CodDep = QStringLiteral("001");
    a.FilEst = QStringLiteral("00a");
    b.CodDep = QStringLiteral("001");
    b.FilEst = QStringLiteral("00A");
    EXPECT_EQ(ComparaDepositoFilial(&a, &b), 0);
    b.FilEst = QStringLiteral("00B");
    EXPECT_LT(ComparaDepositoFilial(&a, &b), 0);
    a.Necess = 5;
    b.Necess = 3;
    EXPECT_LT(ComparaNecessidade(&a, &b), 0);
    b.Necess = 5;
    EXPECT_EQ(ComparaNecessidade(&a, &b), 0);
}

} // namespace
