// Rules of the purchase order without a database: stored keys, the item value chain with
// its rounding, the discount cascade, the status display, Cancel/Activate of items and
// the sales months.
#include "ZVDPedCompra.h"
#include "ZVUPedCompra.h"

#include <gtest/gtest.h>

namespace {

Currency C(const char* texto) { return Currency::DoTexto(QString::fromLatin1(texto)); }

TEST(RegrasPedido, ChavesDigitadasComBrancosAEsquerda)
{
    const QList<QPair<QString, QString>> pedidos{{"12", "      12"}, {" 15", "      15"}, {"15 ", "      15"},
                                                 {"12345678", "12345678"}, {"", ""}, {"   ", ""}};
    for (const auto& [digitado, esperado] : pedidos)
        EXPECT_EQ(NumeroPedidoArmazenado(digitado), esperado) << digitado.toStdString();
    EXPECT_EQ(CodigoFornecedorArmazenado("8"), QStringLiteral("     8"));
    EXPECT_EQ(CodigoFornecedorArmazenado(" 0 "), QStringLiteral("     0"));
    EXPECT_EQ(SequenciaItemArmazenada(42), QStringLiteral("        42"));
}

TEST(RegrasPedido, CadeiaDeValoresDoItem)
{
    struct Caso {
        const char* nome;
        std::function<void(TValoresItemPedido&)> passo;
        TValoresItemPedido entrada;
        const char* campo;
        const char* esperado;
    };
    auto v = [](double qtd, double valcon, const char* uni, const char* usd, const char* bru, const char* des,
                const char* ite) {
        TValoresItemPedido r;
        r.QTDPED = qtd;
        r.VALCON = valcon;
        r.VLRUNI = C(uni);
        r.VLRUSD = C(usd);
        r.VLRBRU = C(bru);
        r.VLRDES = C(des);
        r.VLRITE = C(ite);
        return r;
    };
    const QList<Caso> casos{
        {"total do unitario", [](auto& x) { CalculaVlrIte(x, 1); }, v(3, 12, "1.2345", "0", "0", "0", "0"), "VLRITE", "44.44"},
        {"total do bruto e desconto", [](auto& x) { CalculaVlrIte(x, 2); }, v(1, 1, "0", "0", "100", "-10", "0"), "VLRITE", "90"},
        {"modo desconhecido", [](auto& x) { CalculaVlrIte(x, 3); }, v(1, 1, "5", "0", "0", "0", "7"), "VLRITE", "7"},
        {"bruto do unitario", [](auto& x) { CalculaVlrBru(x, 1); }, v(2, 6, "0", "1.111", "0", "0", "0"), "VLRBRU", "13.33"},
        {"bruto do total", [](auto& x) { CalculaVlrBru(x, 2); }, v(1, 1, "0", "0", "0", "-10", "90"), "VLRBRU", "100"},
        {"desconto", [](auto& x) { CalculaVlrDes(x); }, v(1, 1, "0", "0", "100", "0", "90"), "VLRDES", "-10"},
        {"acrescimo", [](auto& x) { CalculaVlrDes(x); }, v(1, 1, "0", "0", "100", "0", "112.5"), "VLRDES", "12.5"},
        {"unitario com 4 casas", [](auto& x) { CalculaVlrUni(x); }, v(3, 1, "9", "0", "0", "0", "10"), "VLRUNI", "3.3333"},
        {"unitario sem quantidade", [](auto& x) { CalculaVlrUni(x); }, v(0, 1, "9", "0", "0", "0", "10"), "VLRUNI", "0"},
        {"unitario sem conversao", [](auto& x) { CalculaVlrUni(x); }, v(5, 0, "9", "0", "0", "0", "10"), "VLRUNI", "0"},
        {"bruto unitario sem quantidade", [](auto& x) { CalculaVlrUsd(x); }, v(0, 1, "0", "4", "10", "0", "0"), "VLRUSD", "0"},
        {"bruto unitario sem conversao", [](auto& x) { CalculaVlrUsd(x); }, v(2, 0, "0", "4", "10", "0", "0"), "VLRUSD", "0"},
        {"bruto unitario", [](auto& x) { CalculaVlrUsd(x); }, v(3, 12, "0", "0", "100", "0", "0"), "VLRUSD", "2.7778"},
        // A half-cent tie goes up through the nudge before rounding to even.
        {"meio centavo", [](auto& x) { CalculaVlrIte(x, 1); }, v(1, 1, "2.345", "0", "0", "0", "0"), "VLRITE", "2.35"},
    };
    for (const Caso& c : casos) {
        TValoresItemPedido x = c.entrada;
        c.passo(x);
        const QString campo = QString::fromLatin1(c.campo);
        const Currency obtido = campo == "VLRITE" ? x.VLRITE : campo == "VLRBRU" ? x.VLRBRU : campo == "VLRDES" ? x.VLRDES
            : campo == "VLRUNI" ? x.VLRUNI : x.VLRUSD;
        EXPECT_EQ(obtido, C(c.esperado)) << c.nome << ": " << obtido.ParaReal();
    }
}

// The suggestion button's sequence keeps the discount amount: the total follows the unit value.
TEST(RegrasPedido, SequenciaDaSugestaoMantemODesconto)
{
    TValoresItemPedido x;
    x.QTDPED = 4;
    x.VALCON = 1;
    x.VLRUNI = C("2.5");
    x.VLRDES = C("-1");
    CalculaVlrIte(x, 1);
    CalculaVlrBru(x, 2);
    CalculaVlrDes(x);
    CalculaVlrUsd(x);
    EXPECT_EQ(x.VLRITE, C("10"));
    EXPECT_EQ(x.VLRBRU, C("11"));
    EXPECT_EQ(x.VLRDES, C("-1"));
    EXPECT_EQ(x.VLRUSD, C("2.75"));
    EXPECT_DOUBLE_EQ(CalculaTOTMTC(3, 0.125), 0.375);
}

TEST(RegrasPedido, DescontoProgressivoEmCascata)
{
    struct Caso {
        double bruto;
        QList<double> linhas;
        double esperado;
    };
    const QList<Caso> casos{{400, {10, 5}, -58}, {300, {-10}, 30}, {300, {}, 0}, {100, {10, -10}, -1}, {50, {100}, -50}};
    for (const Caso& c : casos)
        EXPECT_NEAR(DescontoProgressivo(c.bruto, c.linhas), c.esperado, 1e-9) << c.bruto;
    // Not rounded: the amount keeps every place.
    EXPECT_NEAR(DescontoProgressivo(14.40, {10, 5}), -2.088, 1e-9);
}

TEST(RegrasPedido, ExibicaoDoStatus)
{
    struct Caso {
        const char* status;
        int imagem;
        bool botao;
        const char* legenda;
        const char* dica;
        bool copia, editavel, reaberto;
    };
    const QList<Caso> casos{
        {"E", 50, false, "", "Este pedido já foi entregue.", false, false, false},
        {"A", 24, true, "&Cancela", "Este pedido está ativo.", true, true, false},
        {"C", 9, true, "&Ativa", "Este pedido foi cancelado.", true, true, false},
        {"2", 29, false, "", "Este pedido foi autorizado.", false, false, false},
        {"0", 24, true, "&Cancela", "Este pedido está ativo.", true, true, true},
    };
    for (const Caso& c : casos) {
        const auto e = ExibicaoStatusPedido(QString::fromLatin1(c.status));
        EXPECT_TRUE(e.Conhecido) << c.status;
        EXPECT_EQ(e.Imagem, c.imagem) << c.status;
        EXPECT_EQ(e.BotaoCancelaHabilitado, c.botao) << c.status;
        EXPECT_EQ(e.LegendaBotao, QString::fromUtf8(c.legenda)) << c.status;
        EXPECT_EQ(e.DicaStatus, QString::fromUtf8(c.dica)) << c.status;
        EXPECT_EQ(e.CopiaHabilitada, c.copia) << c.status;
        EXPECT_EQ(e.Editavel, c.editavel) << c.status;
        EXPECT_EQ(e.Reaberto, c.reaberto) << c.status;
    }
    EXPECT_EQ(ExibicaoStatusPedido("C").DicaBotao, QStringLiteral("Ativa o pedido. Via teclado use F6"));
    EXPECT_EQ(ExibicaoStatusPedido("A").DicaBotao, QStringLiteral("Cancela o pedido. Via teclado use F6"));
    EXPECT_FALSE(ExibicaoStatusPedido("Y").Conhecido);
}

TEST(RegrasPedido, CancelaEAtivaItens)
{
    EXPECT_EQ(StatusPedidoAlternado("A"), QStringLiteral("C"));
    EXPECT_EQ(StatusPedidoAlternado("C"), QStringLiteral("A"));
    EXPECT_EQ(StatusPedidoAlternado("0"), QStringLiteral("A"));
    EXPECT_EQ(StatusPedidoAlternado("E"), QStringLiteral("E"));
    EXPECT_EQ(StatusPedidoAlternado("2"), QStringLiteral("2"));
    for (const char* s : {"A", "1", "2"})
        EXPECT_TRUE(ItemCancelavel(s)) << s;
    for (const char* s : {"C", "E"})
        EXPECT_FALSE(ItemCancelavel(s)) << s;
    EXPECT_TRUE(ItemReativavel("C", ""));
    EXPECT_TRUE(ItemReativavel("C", "          "));
    EXPECT_FALSE(ItemReativavel("C", "         3"));
    EXPECT_FALSE(ItemReativavel("E", ""));
    EXPECT_FALSE(ItemReativavel("A", ""));
}

TEST(RegrasPedido, LinhaDeDescontoSemValorNemTipo)
{
    EXPECT_EQ(ErrosDescontoItem(QVariant(), QVariant()), QStringLiteral("Informe o desconto!\rInforme o tipo de desconto!\r"));
    EXPECT_EQ(ErrosDescontoItem(5, QVariant()), QStringLiteral("Informe o tipo de desconto!\r"));
    EXPECT_EQ(ErrosDescontoItem(QVariant(), 2), QStringLiteral("Informe o desconto!\r"));
    EXPECT_EQ(ErrosDescontoItem(-5, 2), QString());
}

TEST(RegrasPedido, MesesDeVendasContadosDoMesAnterior)
{
    const auto meses = MesesVendas(QDate(2027, 1, 15));
    ASSERT_EQ(meses.size(), 6);
    EXPECT_EQ(meses[0].first, QDate(2026, 12, 1));
    EXPECT_EQ(meses[0].second, QDate(2026, 12, 31));
    EXPECT_EQ(meses[2].second, QDate(2026, 10, 31));
    EXPECT_EQ(meses[3].second, QDate(2026, 9, 30));
    EXPECT_EQ(meses[5].first, QDate(2026, 7, 1));
    EXPECT_EQ(meses[5].second, QDate(2026, 7, 31));
    const auto marco = MesesVendas(QDate(2027, 3, 31));
    EXPECT_EQ(marco[0].second, QDate(2027, 2, 28));
}

} // namespace

TEST(RegrasPedido, TotaisDoPedidoContamCanceladosSoEmPedidoCancelado)
{
    const QList<TItemTotalPedido> itens{{"A", 2, Currency::DoReal(100), 10, Currency::DoReal(3)},
                                        {"C", 1, Currency::DoReal(50), 0, Currency::DoReal(1)},
                                        {"E", 3, Currency::DoReal(0.333), 5, Currency()}};
    struct Caso {
        bool cancelado;
        double qtdtot, vlrtot, vlrfre;
    };
    // 100 + 10 % + 0.333 + 5 % (0.34965 to 4 places); with the cancelled item 50 more.
    for (const Caso& c : {Caso{false, 5, 110.3497, 3}, Caso{true, 6, 160.3497, 4}}) {
        const TTotaisPedido t = SomaItensPedido(itens, c.cancelado);
        EXPECT_DOUBLE_EQ(t.QTDTOT, c.qtdtot) << c.cancelado;
        EXPECT_DOUBLE_EQ(t.VLRTOT.ParaReal(), c.vlrtot) << c.cancelado;
        EXPECT_DOUBLE_EQ(t.VLRFRE.ParaReal(), c.vlrfre) << c.cancelado;
    }
    EXPECT_EQ(SomaItensPedido({}, false).VLRTOT, Currency());
}

TEST(RegrasPedido, CabecalhoArredondadoParaAsColunasContinuaSomando)
{
    // VLRTOT, OUTTAX, VLRBON, VLRFRE, DESCON, VLRLIQ computed to 4 places, then as stored.
    struct Caso {
        const char* nome;
        TValoresCabecalhoPedido calculado, gravado;
    };
    const auto v = [](const char* vlrtot, const char* outtax, const char* vlrbon, const char* vlrfre, const char* descon,
                      const char* vlrliq) {
        const auto c = [](const char* t) { return Currency::DoTexto(QString::fromLatin1(t)); };
        return TValoresCabecalhoPedido{c(vlrtot), c(outtax), c(vlrbon), c(vlrfre), c(descon), c(vlrliq)};
    };
    const QList<Caso> casos{
        // 27.7335 less 5 %: one by one 27.73 - 1.39 would be 26.34; the discount takes the cent.
        {"desconto", v("27.7335", "0", "0", "0", "-1.3867", "26.3468"), v("27.73", "0", "0", "0", "-1.38", "26.35")},
        // The other way: one by one 27.74 - 1.38 would be 26.36.
        {"desconto a menos", v("27.736", "0", "0", "0", "-1.384", "26.352"), v("27.74", "0", "0", "0", "-1.39", "26.35")},
        // A surcharge that already adds up stays as it is.
        {"acrescimo", v("33.3333", "0", "0", "0", "1.6667", "35.0000"), v("33.33", "0", "0", "0", "1.67", "35.00")},
        // Charges, bonus and freight of whole cents; no discount, nothing to move.
        {"sem desconto", v("10.0049", "1.00", "0.50", "2.50", "0", "13.0049"), v("10.00", "1.00", "0.50", "2.50", "0", "13.00")},
        // Without a discount the cent goes to the products value, never into a discount.
        {"sem desconto com resto", v("10.004", "0.004", "0", "0", "0", "10.008"), v("10.01", "0", "0", "0", "0", "10.01")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const TValoresCabecalhoPedido r = ArredondaCabecalhoPedido(c.calculado);
        EXPECT_EQ(r.VLRTOT.ParaTexto().toStdString(), c.gravado.VLRTOT.ParaTexto().toStdString());
        EXPECT_EQ(r.OUTTAX.ParaTexto().toStdString(), c.gravado.OUTTAX.ParaTexto().toStdString());
        EXPECT_EQ(r.VLRBON.ParaTexto().toStdString(), c.gravado.VLRBON.ParaTexto().toStdString());
        EXPECT_EQ(r.VLRFRE.ParaTexto().toStdString(), c.gravado.VLRFRE.ParaTexto().toStdString());
        EXPECT_EQ(r.DESCON.ParaTexto().toStdString(), c.gravado.DESCON.ParaTexto().toStdString());
        EXPECT_EQ(r.VLRLIQ.ParaTexto().toStdString(), c.gravado.VLRLIQ.ParaTexto().toStdString());
        EXPECT_EQ(r.VLRLIQ, ValorLiquidoPedido(r.OUTTAX, r.VLRTOT, r.VLRFRE, r.VLRBON, r.DESCON));
    }
}

TEST(RegrasPedido, DescontosDoPedidoEmCascata)
{
    struct Caso {
        double vlrtot, outtax, vlrbon, vlrfre;
        QList<double> linhas;
        bool aplica;
        double descon, vlrliq;
    };
    const QList<Caso> casos{
        {1000, 0, 0, 0, {10, 5}, true, -145, 855},
        {1000, 0, 0, 20, {10, 5}, true, -145, 875},
        {1000, 0, 0, 0, {-10}, true, 100, 1100},
        {1000, 0, 0, 0, {10, -10}, true, -10, 990},
        // The base counts other charges and takes out the bonus.
        {1000, 100, 50, 0, {10}, true, -105, 945},
        // No lines, or nothing to discount: the order's DESCON stays.
        {1000, 0, 0, 0, {}, false, 0, 0},
        {0, 0, 0, 0, {10}, false, 0, 0},
        // A third of a cent is kept to 4 places.
        {10, 0, 0, 0, {33.33}, true, -3.333, 6.667},
    };
    for (const Caso& c : casos) {
        const TDescontoPedido d = DescontoPedido(Currency::DoReal(c.vlrtot), Currency::DoReal(c.outtax),
                                                 Currency::DoReal(c.vlrbon), Currency::DoReal(c.vlrfre), c.linhas);
        SCOPED_TRACE(testing::Message() << c.vlrtot << " " << c.linhas.size());
        EXPECT_EQ(d.Aplica, c.aplica);
        if (c.aplica) {
            EXPECT_DOUBLE_EQ(d.DESCON.ParaReal(), c.descon);
            EXPECT_DOUBLE_EQ(d.VLRLIQ.ParaReal(), c.vlrliq);
        }
    }
}
