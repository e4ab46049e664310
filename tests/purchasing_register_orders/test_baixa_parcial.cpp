// The settlement of received purchase items against open purchase-order items, in memory:
// grade by grade, oldest first, balances at 4 decimals; the keys, the grade filter and the
// key exchange after a split.
#include "ZVUBaixaParcial.h"
#include "ZVUItemBaixaParcial.h"
#include "ZVUItemBaixaParcialList.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// One call to Adiciona. The position in the vector matters as well as the date, because entries
// with the same grade and day are settled in the order they were added.
struct Entrada {
    int lado;      // 0 receipt, 1 order item
    int item;      // purchase item or order item number
    const char* grade;
    double quantidade;
    // Executa turns it into midnight of that day in January 2026, so two equal days are an exact
    // tie.
    int dia;       // day of the month of its date
};

struct Caso {
    const char* nome;
    std::vector<Entrada> entradas;
    // "order item > purchase item: quantity", in result order; empty: Processa answers null
    std::vector<std::string> esperado;
};

// Only the material code varies, so two entries share a grade key exactly when their letters
// match.
QString Grade(const char* codmat) { return ChaveGradeItem("001", QString::fromLatin1(codmat), 0, 0); }

// Runs one case on its own TBaixaParcial, so sequences and balances never carry over from another
// case. Each settlement becomes text, which lets a whole result be compared in one go, order
// included.
std::vector<std::string> Executa(const Caso& c)
{
    TBaixaParcial b;
    for (const Entrada& e : c.entradas) {
        // The receipts share one purchase and the orders one order number, so the item number
        // alone identifies an entry in the expected text.
        const QString chave = e.lado == 0 ? ChaveItemCompra("001", "77", e.item) : ChaveItemPedido("001", "5", e.item);
        b.Adiciona(chave, Grade(e.grade), e.lado, e.quantidade, QDateTime(QDate(2026, 1, e.dia), QTime(0, 0)));
    }
    std::vector<std::string> r;
    // A null result leaves the vector empty, which is how a case expects that nothing was settled.
    if (TItemBaixaParcialList* res = b.Processa())
        for (TItemBaixaParcial* e : res->Itens)
            r.push_back(QStringLiteral("%1>%2:%3").arg(e->ItemPedido()).arg(e->ItemCompra()).arg(e->Quantidade).toStdString());
    return r;
}

} // namespace

TEST(BaixaParcial, CasosDeLiquidacao)
{
    // In the first case order 2 (day 2) goes before order 1 (day 3): it takes 8 of receipt 1's 10,
    // order 1 takes the remaining 2 and then all 5 of receipt 2, leaving 5 of its 12 open. In the
    // 1.00004 case the 0.00004 left on receipt 1 rounds to zero, so order 2 must be met by receipt
    // 2; without the rounding a tiny extra settlement would appear.
    const std::vector<Caso> casos = {
        {"oldest order first, a receipt takes from two orders",
         {{0, 1, "A", 10, 5}, {0, 2, "A", 5, 6}, {1, 1, "A", 12, 3}, {1, 2, "A", 8, 2}},
         {"2>1:8", "1>1:2", "1>2:5"}},
        {"different grade items never settle each other",
         {{0, 1, "A", 4, 5}, {1, 1, "B", 4, 2}}, {}},
        {"same grade and date: the order added first goes first",
         {{0, 1, "A", 3, 5}, {1, 7, "A", 2, 2}, {1, 3, "A", 2, 2}}, {"7>1:2", "3>1:1"}},
        {"a receipt larger than the orders keeps its rest",
         {{0, 1, "A", 9, 5}, {1, 1, "A", 4, 2}}, {"1>1:4"}},
        {"an order larger than the receipts keeps its rest",
         {{0, 1, "A", 4, 5}, {1, 1, "A", 9, 2}}, {"1>1:4"}},
        {"receipts dated earlier consume first",
         {{0, 2, "A", 3, 9}, {0, 1, "A", 3, 4}, {1, 1, "A", 4, 2}}, {"1>1:3", "1>2:1"}},
        {"a remainder of 0.00004 counts as nothing left",
         {{0, 1, "A", 1.00004, 5}, {0, 2, "A", 1, 6}, {1, 1, "A", 1, 2}, {1, 2, "A", 1, 3}}, {"1>1:1", "2>2:1"}},
        {"nothing on the order side", {{0, 1, "A", 1, 5}}, {}},
        {"nothing on the receipt side", {{1, 1, "A", 1, 5}}, {}},
        {"fractions settle at 4 decimals",
         {{0, 1, "A", 0.3333, 5}, {0, 2, "A", 0.6667, 5}, {1, 1, "A", 1, 2}}, {"1>1:0.3333", "1>2:0.6667"}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Executa(c), c.esperado) << c.nome;
}

TEST(BaixaParcial, ChavesDeLarguraFixa)
{
    // Short parts are padded on the left, so the item number sits at a fixed position and can be
    // cut out of the key again.
    EXPECT_EQ(ChaveItemCompra("1", "700001", 3), QStringLiteral("  1    700001    3"));
    EXPECT_EQ(ChaveItemPedido("001", "     621", 12), QStringLiteral("001     621   12"));
    EXPECT_EQ(ChaveGradeItem("001", "6001", 0, 15), QStringLiteral("001 6001    0   15"));
    // A settlement carries two keys: its own is the order item's, and DefineVinculo adds the
    // purchase item's. The getters read the parts back from them, so "621" returns padded to eight
    // characters.
    TItemBaixaParcial e(1, 2, QDateTime(), ChaveItemPedido("002", "621", 7), QString());
    e.DefineVinculo(ChaveItemCompra("001", "55", 14));
    EXPECT_EQ(e.FilialPedido(), QStringLiteral("002"));
    EXPECT_EQ(e.NumeroPedido(), QStringLiteral("     621"));
    EXPECT_EQ(e.ItemPedido(), 7);
    EXPECT_EQ(e.ItemCompra(), 14);
}

TEST(BaixaParcial, EntradasSequenciasESaldos)
{
    TBaixaParcial b;
    EXPECT_EQ(b.ProximaSequencia(3), 0) << "no side 3";
    EXPECT_EQ(b.ProximaSequencia(-1), 0);
    b.Adiciona("x", "g", 5, 1, QDateTime());
    EXPECT_EQ(b.Count(), 1) << "counted, though nothing was added";
    EXPECT_EQ(b.Recebimentos.Count() + b.Pedidos.Count(), 0);
    b.Adiciona("r1", "g", 0, 2, QDateTime());
    b.Adiciona("r2", "g", 0, 2, QDateTime());
    b.Adiciona("p1", "g", 1, 2, QDateTime());
    // Sequences start at 1 on each side, so the second receipt has 2 while the first order item
    // still gets 1.
    EXPECT_EQ(b.Recebimentos[1]->Sequencia, 2);
    EXPECT_EQ(b.Pedidos[0]->Sequencia, 1) << "one counter per side";
    EXPECT_EQ(b.Recebimentos[0]->Quantidade, 2);
    EXPECT_EQ(b.Recebimentos[0]->ChaveVinculo, QString());

    TItemBaixaParcial e(1, 1.23456, QDateTime(), "k", "g");
    EXPECT_EQ(e.Quantidade, 1.23456) << "kept as given";
    // The amount is rounded to 4 decimals before it is added, so 0.00001 settles nothing.
    e.Baixa(0.00001);
    EXPECT_DOUBLE_EQ(e.QtdBaixada, 0.0);
    e.Baixa(1.2345);
    // 1.23456 - 1.2345 leaves 0.00006, which rounds up to 0.0001.
    EXPECT_DOUBLE_EQ(e.Saldo(), 0.0001);
    // Sets the settled amount along with the quantity, both rounded, so no balance remains; the
    // copy below shows the 3.0 in QtdBaixada.
    e.DefineQuantidade(3.00004);
    EXPECT_DOUBLE_EQ(e.Quantidade, 3.0);
    EXPECT_DOUBLE_EQ(e.Saldo(), 0.0);
    std::unique_ptr<TItemBaixaParcial> c(TItemBaixaParcial::CreateCopia(e));
    EXPECT_EQ(c->Chave, e.Chave);
    EXPECT_DOUBLE_EQ(c->QtdBaixada, 3.0);
}

TEST(BaixaParcial, FiltroPorGradeETrocaDeChave)
{
    TBaixaParcial b;
    b.Adiciona(ChaveItemCompra("001", "9", 1), Grade("A"), 0, 6, QDateTime(QDate(2026, 1, 5), QTime()));
    b.Adiciona(ChaveItemCompra("001", "9", 2), Grade("A"), 0, 3, QDateTime(QDate(2026, 1, 5), QTime()));
    b.Adiciona(ChaveItemCompra("001", "9", 3), Grade("B"), 0, 1, QDateTime(QDate(2026, 1, 5), QTime()));
    b.Adiciona(ChaveItemPedido("001", "5", 1), Grade("A"), 1, 10, QDateTime(QDate(2026, 1, 1), QTime()));
    b.Adiciona(ChaveItemPedido("001", "5", 2), Grade("B"), 1, 1, QDateTime(QDate(2026, 1, 1), QTime()));
    // Gives three settlements: order item 1 takes 6 and 3 from the two receipts of grade A, then
    // order item 2 takes 1 of grade B.
    TItemBaixaParcialList* r = b.Processa();
    ASSERT_NE(r, nullptr);
    // A grade without settlements gives null, not an empty list, so callers must test the pointer
    // before using it.
    EXPECT_EQ(TItemBaixaParcialList::FiltraPorGrade(*r, Grade("C")), nullptr);
    auto a = TItemBaixaParcialList::FiltraPorGrade(*r, Grade("A"));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->Count(), 2);
    EXPECT_EQ(a->Tipo, 2);
    // The first settlement's order item was split: the other settlement of the same order
    // item points to the new item; the first keeps its key; other grades are untouched.
    const QString nova = ChaveItemPedido("001", "5", 3);
    // The first argument is the settlement that keeps its key; the others in the list with that
    // same key receive the new one.
    TItemBaixaParcialList::TrocaChave(*(*a)[0], *a, nova);
    EXPECT_EQ((*a)[0]->Chave, ChaveItemPedido("001", "5", 1));
    EXPECT_EQ((*a)[1]->Chave, nova);
    EXPECT_EQ(r->Itens[1]->Chave, nova) << "the filtered list refers to the result's entries";
    EXPECT_EQ(r->Itens[2]->Chave, ChaveItemPedido("001", "5", 2));
}
