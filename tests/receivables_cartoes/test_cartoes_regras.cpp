// The rules of the card and adjustment windows that need no server: the fee, percentage and
// deposited value of a card instalment recomputed from each other, the criteria's collected
// warning, the value-range bounds, the statement's bound values, and the values of a split.
#include "ZVDAJCTR.h"
#include "ZVDCARCR.h"

#include <gtest/gtest.h>

// GoogleTest finds this overload by argument-dependent lookup and uses it when a comparison fails.
// Without it a QString would be shown in a form that is hard to read. The quotes make blanks at
// either end visible.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {
// Builds the amounts from text with a decimal point, so a value such as 0.3333 or 2.5 does not
// pass through a binary floating-point literal first.
Currency C(const char* v) { return Currency::DoTexto(QString::fromLatin1(v)); }
} // namespace

TEST(CartoesRegras, TaxaPercentualEDepositadoSeguemUmAoOutro)
{
    const struct {
        const char* nome;
        TCampoCartao campo;
        // The four numbers read value, fee, deposited, percentage. The input holds stale figures
        // in the fields that must follow: the first row types a fee of 3 on 100 and still carries
        // 96 and 4, which have to become 97 and 3.
        TValoresCartao entrada;
        TValoresCartao esperado;
    } casos[] = {
        {"taxa digitada", TCampoCartao::VLRTAX, {C("100"), C("3"), C("96"), C("4")}, {C("100"), C("3"), C("97"), C("3")}},
        {"depositado digitado", TCampoCartao::VLRPGT, {C("100"), C("3"), C("95"), C("3")}, {C("100"), C("5"), C("95"), C("5")}},
        {"percentual digitado", TCampoCartao::TAXCAR, {C("80"), C("0"), C("80"), C("2.5")}, {C("80"), C("2"), C("78"), C("2.5")}},
        {"valor digitado", TCampoCartao::VLRITE, {C("33"), C("1"), C("32"), C("3")}, {C("33"), C("0.99"), C("32.01"), C("3")}},
        // Nothing is rounded to cents: a third of a percent stays as computed.
        {"sem arredondar", TCampoCartao::VLRTAX, {C("300"), C("1"), C("299"), C("0")}, {C("300"), C("1"), C("299"), C("0.3333")}},
        {"parcela zerada", TCampoCartao::VLRTAX, {C("0"), C("2"), C("0"), C("7")}, {C("0"), C("2"), C("-2"), C("0")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TValoresCartao v = c.entrada;
        // The typed field is kept and the others are derived from it. A typed percentage gives the
        // fee (2.5% of 80 is 2) and then the deposit (78). A new value keeps its percentage, so 33
        // at 3% gives 0.99 and 32.01. With a value of zero the percentage becomes 0 instead of a
        // division by zero, and the deposit is 0 - 2 = -2.
        RecalculaValoresCartao(v, c.campo);
        EXPECT_EQ(v.VLRITE, c.esperado.VLRITE);
        EXPECT_EQ(v.VLRTAX, c.esperado.VLRTAX);
        EXPECT_EQ(v.VLRPGT, c.esperado.VLRPGT);
        EXPECT_EQ(v.TAXCAR, c.esperado.TAXCAR);
    }
}

TEST(CartoesRegras, LimitesDaFaixaDeValor)
{
    const struct {
        const char* de;
        // The text is only padded to two decimals: a missing comma brings ",00" and one decimal
        // gets a zero. An empty text stays empty, so it can still be reported as such. Letters are
        // padded too, because the numeric check belongs to VerificaCriteriosCartoes.
        const char* para;
    } casos[] = {{"10", "10,00"}, {"10,", "10,00"}, {"10,5", "10,50"}, {"10,55", "10,55"}, {"", ""}, {"abc", "abc,00"}};
    for (const auto& c : casos)
        EXPECT_EQ(CompletaValorParcela(QString::fromUtf8(c.de)), QString::fromUtf8(c.para)) << c.de;
}

// Every problem of the criteria goes into one warning, one line each, in order.
TEST(CartoesRegras, CriteriosNumUnicoAviso)
{
    TCriteriosCartoes c;
    c.usuario = QStringLiteral("FANTASMA");
    c.faixaValor = true;
    // The pair breaks three rules at once: -5 is greater than -8, so the range is inverted, and
    // both ends are negative.
    c.valorInicial = QStringLiteral("-5,00");
    c.valorFinal = QStringLiteral("-8,00");
    c.operacao.clear();
    EXPECT_EQ(VerificaCriteriosCartoes(c),
              QStringLiteral("Informe o cartão!\nInforme a operação!\nUsuário FANTASMA está inativo ou não existe. "
                             "Verifique.\nInforme a Conciliação!\nO valor inicial da parcela deve ser inferior ou igual "
                             "ao valor final!\nO valor inicial da parcela não pode ser negativo!\nO valor final da parcela "
                             "não pode ser negativo!"));
    const struct {
        const char* nome;
        const char* ini;
        const char* fim;
        const char* operacao;
        // Tells whether a payment date is set. Only the "B" rows depend on it: "B" without a date
        // is refused, while the "E" rows have none and get no message about it.
        bool data;
        const char* esperado;
    } casos[] = {
        {"válido", "10,00", "20,00", "B", true, ""},
        {"vazios", "", "", "E", false, "O valor inicial da parcela está vazio!\nO valor final da parcela está vazio!"},
        {"texto", "dez", "20,00", "E", false, "Informe valores numéricos para os valores da parcela!"},
        {"baixa sem data", "1,00", "1,00", "B", false, "Informe a data para baixa de parcelas!"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nome);
        // Each row starts from new criteria that are complete but for the row's own fields, so the
        // expected text holds that row's problem alone. Equal bounds, as in 1,00 to 1,00, raise no
        // range message.
        TCriteriosCartoes v;
        v.cartao = QStringLiteral("39");
        v.operacao = QString::fromLatin1(k.operacao);
        v.conciliacao = QStringLiteral("T");
        v.faixaValor = true;
        v.valorInicial = QString::fromUtf8(k.ini);
        v.valorFinal = QString::fromUtf8(k.fim);
        if (k.data)
            v.dataPagamento = QDate(2026, 5, 10);
        EXPECT_EQ(VerificaCriteriosCartoes(v), QString::fromUtf8(k.esperado));
    }
}

// The typed texts reach the server as bound values; the operation decides DATPGT and FLGEST.
TEST(CartoesRegras, InstrucaoComValoresVinculados)
{
    TCriteriosCartoes c;
    c.cartao = QStringLiteral("39");
    c.operacao = QStringLiteral("B");
    c.dataPagamento = QDate(2026, 5, 10);
    // A text with quotes shows where the value ends up: it must arrive unchanged in the map and
    // leave no trace in the statement.
    c.numaut = QStringLiteral("1' OR '1'='1");
    c.nsutrn = QStringLiteral(" 123 ");
    c.conciliacao = QStringLiteral("N");
    c.faixaValor = true;
    c.valorInicial = QStringLiteral("10,00");
    // Typed with one decimal, this bound must be completed to 20,50 and then bound with a point,
    // as 20.50.
    c.valorFinal = QStringLiteral("20,5");
    QVariantMap p;
    const QString sql = MontaSqlCartoes(c, p).join(QLatin1Char('\n'));
    EXPECT_FALSE(sql.contains(QStringLiteral("OR '1'='1"))) << sql.toStdString();
    EXPECT_EQ(p.value(QStringLiteral("NUMAUT")).toString(), c.numaut);
    EXPECT_EQ(p.value(QStringLiteral("NSUTRN")).toString(), QStringLiteral("123"));
    EXPECT_EQ(p.value(QStringLiteral("VLRINI")).toString(), QStringLiteral("10.00"));
    EXPECT_EQ(p.value(QStringLiteral("VLRFIM")).toString(), QStringLiteral("20.50"));
    // Unlike the typed texts, the payment date is written into the statement itself, as a
    // DD/MM/YYYY literal.
    EXPECT_TRUE(sql.contains(QStringLiteral("TO_DATE('10/05/2026','DD/MM/YYYY') AS DATPGT,")));
    EXPECT_TRUE(sql.contains(QStringLiteral("'P' AS FLGEST,")));
    // Conciliation "N" adds a subquery over IITF whose result must be at most zero. With "T",
    // further down, that subquery is left out altogether.
    EXPECT_TRUE(sql.contains(QStringLiteral("AND IITF.STATUS = 1\n) <= 0")));
    // The payment date is still set here, but operation "A" must ignore it and select the
    // instalment's own DATPGT and FLGEST.
    c.operacao = QStringLiteral("A");
    c.conciliacao = QStringLiteral("T");
    const QString alterar = MontaSqlCartoes(c, p).join(QLatin1Char('\n'));
    EXPECT_TRUE(alterar.contains(QStringLiteral("ITF.DATPGT AS DATPGT,\nITF.FLGEST AS FLGEST,")));
    EXPECT_FALSE(alterar.contains(QStringLiteral("FROM TI_ITF IITF\n")));
}

TEST(AjusteRegras, ValoresDaSubdivisao)
{
    // The share comes from the value on screen (atual), the first instalment takes the rest of
    // the value as loaded.
    const struct {
        const char* valor;
        const char* atual;
        int n;
        std::vector<const char*> esperado;
    } casos[] = {
        {"100", "100", 3, {"33.34", "33.33", "33.33"}},
        {"10", "10", 4, {"2.50", "2.50", "2.50", "2.50"}},
        // 0.025 rounds away from zero to 0.03; the first takes the rest.
        {"0.05", "0.05", 2, {"0.02", "0.03"}},
        {"1", "1", 3, {"0.34", "0.33", "0.33"}},
        {"100.01", "100.01", 2, {"50.00", "50.01"}},
        // Edited from 100 to 90 before the split: P = 30, the first 100 - 60.
        {"100", "90", 3, {"40.00", "30.00", "30.00"}},
        // Raised to 300: the first would be -100; the share comes from the loaded value.
        {"100", "300", 3, {"33.34", "33.33", "33.33"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.valor) + " / " + c.atual);
        // The screen value goes first and the loaded value second. The share is rounded to cents
        // and the first instalment is the loaded value less the other shares: 100.01 in two gives
        // 50.005, rounded to 50.01, and leaves 50.00 for the first.
        const QVector<Currency> v = ValoresSubdivisao(C(c.atual), C(c.valor), c.n);
        // Must stop the test on a wrong size, since the loop below indexes the vector up to n.
        ASSERT_EQ(v.size(), c.n);
        Currency soma;
        for (int i = 0; i < c.n; ++i) {
            EXPECT_EQ(v[i], C(c.esperado[i])) << i;
            soma += v[i];
        }
        // The parts add up to the loaded value, not to the one on screen: 40 + 30 + 30 is 100
        // although 90 was shown.
        EXPECT_EQ(soma, C(c.valor));
    }
}

TEST(AjusteRegras, CriteriosDaPesquisa)
{
    TCriteriosManutTitulos c;
    c.cliente = true;
    EXPECT_EQ(VerificaClienteManutTitulos(c), QStringLiteral("Selecione a filial do cliente."));
    // The checks stop at the first problem, so filling in the branch brings up the next message,
    // the one about the customer code.
    c.filcli = QStringLiteral("001");
    EXPECT_EQ(VerificaClienteManutTitulos(c), QStringLiteral("Informe o código do cliente."));
    c.codcli = QStringLiteral("7");
    EXPECT_EQ(VerificaClienteManutTitulos(c), QString());
    // The dates are compared even with the period box unchecked.
    c.inicial = QDate(2026, 5, 2);
    c.final = QDate(2026, 5, 1);
    EXPECT_EQ(VerificaPeriodoManutTitulos(c), QStringLiteral("Data inicial não pode ser maior que a data final!"));
    // A period of one day is valid. With the dates settled, the next refusal is the ordering,
    // where -1 means that none was chosen.
    c.final = c.inicial;
    c.ordem = -1;
    EXPECT_EQ(VerificaPeriodoManutTitulos(c), QStringLiteral("Informe a ordenação!"));
    c.ordem = 3;
    c.numnot = QStringLiteral("12'3");
    c.numpar = 4;
    QVariantMap p;
    const QString sql = MontaSqlManutTitulos(c, p).join(QLatin1Char('\n'));
    // Keys are bound padded with blanks on the left to their column width: six characters for the
    // customer and the invoice, two for the instalment. Without the padding "7" would not equal a
    // stored "     7".
    EXPECT_EQ(p.value(QStringLiteral("CODCLI")).toString(), QStringLiteral("     7"));
    EXPECT_EQ(p.value(QStringLiteral("NUMNOT")).toString(), QStringLiteral("  12'3"));
    EXPECT_EQ(p.value(QStringLiteral("NUMPAR")).toString(), QStringLiteral(" 4"));
    EXPECT_FALSE(sql.contains(QStringLiteral("12'3")));
    EXPECT_TRUE(sql.endsWith(QStringLiteral("ORDER BY REC.CODFIL, FAT.CODSER, FAT.NUMNOT, REC.NUMPAR, REC.SUBPAR")));
}
