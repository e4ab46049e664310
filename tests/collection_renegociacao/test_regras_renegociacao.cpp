// The rules of the renegotiation terms: default terms of each kind of plan, the edits and
// their limits, the due dates and the checks of OK. No database.
#include "ZVDRENEGRegras.h"
#include "ZVUFNGER.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

Currency C(const char* t) { return Currency::DoTexto(QString::fromLatin1(t)); }

TPlanoRenegocia Plano(const char* priide, int paride, bool entvlr, bool jurtot, const char* de1ide)
{
    TPlanoRenegocia p;
    p.RENSOB = QStringLiteral("O");
    p.PRIIDE = C(priide);
    p.PARIDE = paride;
    p.ENTVLR = entvlr;
    p.JURTOT = jurtot;
    p.DE1IDE = C(de1ide);
    p.PRAIDE = 10;
    return p;
}

// Answers the questions of an edit and records them.
struct Respostas {
    bool sim = true;
    QStringList perguntas, avisos;
    TDialogoRenegocia Dialogo()
    {
        TDialogoRenegocia d;
        d.ConfirmaForaDoPlano = [this](const QString& t) {
            perguntas << t;
            return sim;
        };
        d.Avisa = [this](const QString& t, const QString& titulo) { avisos << titulo + QStringLiteral(": ") + t; };
        return d;
    }
};

const QDate Hoje(2026, 12, 18);

} // namespace

TEST(RegrasRenegociacao, CondicoesPadraoDeCadaTipoDePlano)
{
    struct Caso {
        const char* nome;
        TPlanoRenegocia plano;
        const char* base;
        int qtdpar;
        const char *vlrent, *vlrpar, *vlrdes;
    } casos[] = {
        // the thirds: the entry is one of the three payments
        {"tercos", Plano("33", 3, false, false, "0"), "900", 2, "300", "300", "0"},
        {"tercos 34", Plano("34", 3, false, false, "0"), "350", 2, "116.6666", "116.6667", "0"},
        // no entry: the entry takes the remainder of the rounding
        {"sem entrada", Plano("0", 3, false, false, "0"), "1000", 3, "0.0001", "333.3333", "0"},
        // equal shares (PRIIDE -1): the value divided by the installments, the entry one share
        {"partes iguais", Plano("-1", 4, false, false, "0"), "1000", 4, "250", "187.5", "0"},
        // an entry in percent and a discount over the part after the entry
        {"percentual com desconto", Plano("20", 5, false, false, "-5"), "1000", 4, "200", "190", "-40"},
        // a fixed entry and a surcharge over the whole value
        {"entrada fixa", Plano("100", 4, true, true, "3"), "1000", 3, "100", "310", "30"},
        // one payment: everything is the entry, with the rate over the whole
        {"a vista", Plano("10", 1, false, false, "-10"), "500", 0, "450", "0", "-50"},
        // exact fractions: a third of 0.01 rounds once
        {"centavo", Plano("0", 3, false, false, "0"), "0.01", 3, "0.0001", "0.0033", "0"},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TPlanoRenegocia p = c.plano;
        ASSERT_TRUE(CalculaCondicoesPlano(p, C(c.base), true, Hoje));
        EXPECT_EQ(p.QTDPAR, c.qtdpar);
        EXPECT_EQ(p.VLRENT, C(c.vlrent)) << p.VLRENT.ParaTexto().toStdString();
        EXPECT_EQ(p.VLRPAR, C(c.vlrpar)) << p.VLRPAR.ParaTexto().toStdString();
        EXPECT_EQ(p.VLRDES, C(c.vlrdes)) << p.VLRDES.ParaTexto().toStdString();
        EXPECT_EQ(p.DATPRI, Hoje.addDays(10));
    }
}

TEST(RegrasRenegociacao, ParcelasDaPreviaSomamOTotalEmCentavos)
{
    struct Caso {
        const char* nome;
        TPlanoRenegocia plano;
        const char* base;
        QStringList valores;
    } casos[] = {
        // an entry of 0.0001 becomes the cent the three installments leave
        {"sem entrada", Plano("0", 3, false, false, "0"), "100", {"0.01", "33.33", "33.33", "33.33"}},
        {"tercos", Plano("33", 3, false, false, "0"), "350", {"116.66", "116.67", "116.67"}},
        // no entry (a negative remainder became 0): the last installment takes the cent
        {"sem resto", Plano("0", 3, false, false, "0"), "350", {"116.67", "116.67", "116.66"}},
        {"exato", Plano("-1", 4, false, false, "0"), "1000", {"250", "187.5", "187.5", "187.5", "187.5"}},
        // a base with places under the cent: the entry of 0.0001 stores as 0,00, so it has no row
        {"entrada abaixo do centavo", Plano("0", 3, false, false, "0"), "300.004", {"100", "100", "100"}},
        // installments under half a cent store as 0,00: only the entry holds the total
        {"parcelas abaixo do centavo", Plano("0", 3, false, false, "0"), "0.01", {"0.01"}},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TPlanoRenegocia p = c.plano;
        ASSERT_TRUE(CalculaCondicoesPlano(p, C(c.base), true, Hoje));
        QStringList obtidos;
        Currency soma;
        for (const Currency& v : ValoresParcelasApos(p)) {
            obtidos << v.ParaTexto();
            soma += v;
        }
        EXPECT_EQ(obtidos, c.valores);
        EXPECT_EQ(soma, ArredondaValor(p.Total(), 2));
    }
}

TEST(RegrasRenegociacao, ParcelaNegativaDeixaOPlanoComoEstava)
{
    // A fixed entry above the whole value: the installment would be negative.
    TPlanoRenegocia p = Plano("2000", 3, true, false, "0");
    p.QTDPAR = 7;
    p.VLRPAR = C("12");
    p.VLRENT = C("5");
    p.DATPRI = QDate(2027, 1, 5);
    EXPECT_FALSE(CalculaCondicoesPlano(p, C("1000"), true, Hoje));
    EXPECT_EQ(p.QTDPAR, 7);
    EXPECT_EQ(p.VLRPAR, C("12"));
    EXPECT_EQ(p.VLRENT, C("5"));
    EXPECT_EQ(p.DATPRI, QDate(2027, 1, 5));
}

TEST(RegrasRenegociacao, RecalculoMantemQuantidadeEDataEUsaATaxaDada)
{
    TPlanoRenegocia p = Plano("0", 4, false, false, "0");
    p.QTDPAR = 2;
    p.DATPRI = QDate(2027, 2, 1);
    // 10 % off the part after a zero entry of 1000: 900 in two installments.
    ASSERT_TRUE(CalculaCondicoesPlano(p, C("1000"), false, TFracaoRenegocia::De(C("-10")), Hoje));
    EXPECT_EQ(p.QTDPAR, 2);
    EXPECT_EQ(p.VLRPAR, C("450"));
    EXPECT_EQ(p.VLRENT, C("0"));
    EXPECT_EQ(p.VLRDES, C("-100"));
    EXPECT_EQ(p.DATPRI, QDate(2027, 2, 1));
}

TEST(RegrasRenegociacao, ValorBaseSobreOriginalOuAtualizado)
{
    TPlanoRenegocia p;
    p.RENSOB = QStringLiteral("O");
    p.JURREN = C("2");
    EXPECT_EQ(ValorBasePlano(p, C("1000"), C("1200")), C("1020"));
    p.RENSOB = QStringLiteral("A");
    p.DESJUR = C("50"); // half of the 200 of interest waived, then 2 %
    EXPECT_EQ(ValorBasePlano(p, C("1000"), C("1200")), C("1122"));
}

TEST(RegrasRenegociacao, Datas)
{
    EXPECT_EQ(SomaMeses(1, QDate(2027, 1, 31)), QDate(2027, 2, 28));
    EXPECT_EQ(SomaMeses(1, QDate(2028, 1, 31)), QDate(2028, 2, 29));
    EXPECT_EQ(SomaMeses(-1, QDate(2027, 1, 15)), QDate(2026, 12, 15));
    EXPECT_EQ(SomaMeses(13, QDate(2026, 12, 31)), QDate(2028, 1, 31));
    EXPECT_EQ(CodificaDataValida(2027, 4, 31), QDate(2027, 4, 30));

    TPlanoRenegocia p;
    p.QTDPAR = 3;
    // First date 31 January, no period: the second on the last day of February and the
    // next on the same day of March.
    AjustaSegundoVencimento(p, true, QDate(2027, 1, 31));
    EXPECT_EQ(p.DATSEG, QDate(2027, 2, 28));
    p.DATPRI = QDate(2027, 1, 31);
    EXPECT_EQ(VencimentoParcelaApos(p, 0, Hoje), QDate(2027, 1, 31));
    EXPECT_EQ(VencimentoParcelaApos(p, 1, Hoje), QDate(2027, 2, 28));
    EXPECT_EQ(VencimentoParcelaApos(p, 2, Hoje), QDate(2027, 3, 28));
    // A typed second date stays until the first changes (force).
    p.DATSEG = QDate(2027, 3, 10);
    AjustaSegundoVencimento(p, false, QDate(2027, 1, 31));
    EXPECT_EQ(p.DATSEG, QDate(2027, 3, 10));
    p.PERIOD = 15;
    AjustaSegundoVencimento(p, true, QDate(2027, 1, 31));
    EXPECT_EQ(p.DATSEG, QDate(2027, 2, 15));
    // Without installments after the entry there is no second date.
    p.QTDPAR = 0;
    AjustaSegundoVencimento(p, true, QDate(2027, 1, 31));
    EXPECT_FALSE(p.DATSEG.isValid());
    // No second date: the server's date plus i months.
    EXPECT_EQ(VencimentoParcelaApos(p, 2, QDate(2026, 12, 31)), QDate(2027, 2, 28));
    EXPECT_EQ(NumeroParcelaApos(1), " 1");
    EXPECT_EQ(NumeroParcelaApos(10), "10");
}

TEST(RegrasRenegociacao, EdicaoDaEntradaEDoNumeroDeParcelas)
{
    TPlanoRenegocia base = Plano("10", 4, false, false, "0");
    base.PRIMIN = C("0");
    base.PRIMAX = C("50");
    base.PARMIN = 1;
    base.PARMAX = 5;
    base.QTDPAR = base.OLD_QTDPAR = 3;
    Respostas r;
    // Total 1.000,00 in 3 installments; entry 100: 300.00 each.
    TPlanoRenegocia p = base;
    p.VLRENT = C("100");
    EXPECT_EQ(EditaEntrada(p, C("1000"), r.Dialogo()), TEdicaoRenegocia::Aceita);
    EXPECT_EQ(p.VLRPAR, C("300"));
    EXPECT_EQ(p.VLRENT, C("100"));
    EXPECT_EQ(p.OLD_VLRENT, C("100"));
    // An entry of 101: the entry absorbs the cents.
    p.VLRENT = C("101");
    EditaEntrada(p, C("1000"), r.Dialogo());
    EXPECT_EQ(p.VLRPAR, C("299.67"));
    EXPECT_EQ(p.VLRENT, C("100.99"));
    EXPECT_TRUE(r.perguntas.isEmpty());
    // Above the total: refused with the warning, the entry restored.
    p.VLRENT = C("1000.01");
    EXPECT_EQ(EditaEntrada(p, C("1000"), r.Dialogo()), TEdicaoRenegocia::Recusada);
    EXPECT_EQ(p.VLRENT, C("100.99"));
    ASSERT_EQ(r.avisos.size(), 1);
    EXPECT_EQ(r.avisos[0], "Aviso.: O valor da entrada não deve ser menor que zero e nem maior que o valor total.");
    // Outside the plan's 50 %: asked; a No (or a Yes without permission) keeps the old entry.
    r.sim = false;
    p.VLRENT = C("600");
    EXPECT_EQ(EditaEntrada(p, C("1000"), r.Dialogo()), TEdicaoRenegocia::Recusada);
    EXPECT_EQ(p.VLRENT, C("100.99"));
    EXPECT_EQ(r.perguntas.value(0), "O valor da entrada está fora dos limites para este plano, Continuar?");

    // The number of payments counts the entry: 5 with PARMAX 5 asks, 4 does not.
    r = Respostas{};
    p = base;
    p.VLRENT = C("100");
    p.QTDPAR = 4;
    EXPECT_EQ(EditaQuantidadeParcelas(p, C("1000"), r.Dialogo()), TEdicaoRenegocia::Aceita);
    EXPECT_TRUE(r.perguntas.isEmpty());
    EXPECT_EQ(p.VLRPAR, C("225"));
    p.QTDPAR = 5;
    EXPECT_EQ(EditaQuantidadeParcelas(p, C("1000"), r.Dialogo()), TEdicaoRenegocia::Aceita);
    EXPECT_EQ(r.perguntas.value(0), "O número de parcelas está fora\rdos limites para este plano. Continuar?");
    EXPECT_EQ(p.VLRPAR, C("180"));
    EXPECT_EQ(p.OLD_QTDPAR, 5);
    // Unchanged: nothing happens; negative: refused.
    EXPECT_EQ(EditaQuantidadeParcelas(p, C("1000"), r.Dialogo()), TEdicaoRenegocia::SemAlteracao);
    p.QTDPAR = -1;
    EXPECT_EQ(EditaQuantidadeParcelas(p, C("1000"), r.Dialogo()), TEdicaoRenegocia::Recusada);
    EXPECT_EQ(p.QTDPAR, 5);
    // Zero installments: the whole total becomes the entry.
    p.QTDPAR = 0;
    EXPECT_EQ(EditaQuantidadeParcelas(p, C("1000"), r.Dialogo()), TEdicaoRenegocia::Aceita);
    EXPECT_EQ(p.VLRENT, C("1000"));
    EXPECT_EQ(p.VLRPAR, C("0"));
    // ... and then no entry can be typed.
    p.VLRENT = C("10");
    EXPECT_EQ(EditaEntrada(p, C("1000"), r.Dialogo()), TEdicaoRenegocia::Recusada);
    EXPECT_EQ(p.VLRENT, C("1000"));
}

TEST(RegrasRenegociacao, EdicaoDoValorDaParcela)
{
    TPlanoRenegocia p = Plano("10", 4, false, false, "0");
    p.PRIMIN = C("5");
    p.PRIMAX = C("20");
    p.QTDPAR = 3;
    p.VLRPAR = p.OLD_VLRPAR = C("300");
    p.VLRENT = p.OLD_VLRENT = C("100");
    Respostas r;
    p.VLRPAR = C("310");
    EXPECT_EQ(EditaValorParcela(p, C("1000"), r.Dialogo()), TEdicaoRenegocia::Aceita);
    EXPECT_EQ(p.VLRENT, C("70"));
    EXPECT_TRUE(r.perguntas.isEmpty());
    // The entry would fall below 5 %: asked, refused, the installment restored.
    r.sim = false;
    p.VLRPAR = C("320");
    EXPECT_EQ(EditaValorParcela(p, C("1000"), r.Dialogo()), TEdicaoRenegocia::Recusada);
    EXPECT_EQ(p.VLRPAR, C("310"));
    EXPECT_EQ(r.perguntas.value(0),
              "Com esta Alteração, o valor da entrada\rfica fora dos limites para este plano. Continuar?");
    // A negative entry is refused without a question.
    r = Respostas{};
    p.VLRPAR = C("400");
    EXPECT_EQ(EditaValorParcela(p, C("1000"), r.Dialogo()), TEdicaoRenegocia::Recusada);
    EXPECT_TRUE(r.perguntas.isEmpty());
    // A change of 0.001 or less is no change.
    p.VLRPAR = C("310.001");
    EXPECT_EQ(EditaValorParcela(p, C("1000"), r.Dialogo()), TEdicaoRenegocia::SemAlteracao);
}

TEST(RegrasRenegociacao, LimitesDeEntradaEDeTaxa)
{
    TPlanoRenegocia p;
    p.ENTVLR = true;
    p.PRIMIN = C("50");
    p.PRIMAX = C("150");
    EXPECT_TRUE(EntradaNosLimites(p, C("1000"), C("50")));
    EXPECT_TRUE(EntradaNosLimites(p, C("1000"), C("150")));
    EXPECT_FALSE(EntradaNosLimites(p, C("1000"), C("49.99")));
    // Percentages of a zero total: only 0 is inside.
    p.ENTVLR = false;
    p.PRIMIN = C("10");
    EXPECT_TRUE(EntradaNosLimites(p, C("0"), C("0")));
    EXPECT_FALSE(EntradaNosLimites(p, C("0"), C("0.01")));
    EXPECT_TRUE(EntradaNosLimites(p, C("1000"), C("100")));
    EXPECT_FALSE(EntradaNosLimites(p, C("1000"), C("99.99")));
    // Rates: 0.02 of tolerance around DE1MIN..DE1MAX.
    p.DE1MIN = C("-10");
    p.DE1MAX = C("5");
    EXPECT_TRUE(TaxaNosLimites(p, C("5.01")));
    EXPECT_TRUE(TaxaNosLimites(p, C("-10.01")));
    EXPECT_FALSE(TaxaNosLimites(p, C("5.05")));
    EXPECT_FALSE(TaxaNosLimites(p, C("-10.05")));
}

TEST(RegrasRenegociacao, EdicaoDoDescontoEDaTaxa)
{
    TPlanoRenegocia base = Plano("0", 3, false, false, "0");
    base.DE1MIN = C("-10");
    base.DE1MAX = C("5");
    ASSERT_TRUE(CalculaCondicoesPlano(base, C("900"), true, Hoje));
    base.GuardaAntigos();
    Respostas r;
    QString erro;
    // 90 off 900 (-10 %): inside the plan, recomputed over 810.
    TPlanoRenegocia p = base;
    p.VLRDES = C("-90");
    EXPECT_EQ(EditaValorDesconto(p, C("900"), r.Dialogo(), erro), TEdicaoRenegocia::Aceita);
    EXPECT_EQ(p.VLRPAR, C("270"));
    EXPECT_EQ(p.TAXDES, C("-10"));
    EXPECT_EQ(p.Total(), C("810"));
    EXPECT_TRUE(r.perguntas.isEmpty());
    // A discount larger than the base is refused without a question.
    p.VLRDES = C("-901");
    EXPECT_EQ(EditaValorDesconto(p, C("900"), r.Dialogo(), erro), TEdicaoRenegocia::Recusada);
    EXPECT_EQ(p.VLRDES, C("-90"));
    EXPECT_TRUE(r.perguntas.isEmpty());
    // Outside the rates: asked; refused keeps the previous terms.
    r.sim = false;
    p.VLRDES = C("-180");
    EXPECT_EQ(EditaValorDesconto(p, C("900"), r.Dialogo(), erro), TEdicaoRenegocia::Recusada);
    EXPECT_EQ(p.VLRDES, C("-90"));
    EXPECT_EQ(p.VLRPAR, C("270"));
    EXPECT_EQ(r.perguntas.value(0), "O valor do desconto/acréscimo \r\nestá fora dos limites para este plano\r\nContinuar?");
    // The rate: 5 % of 900 is a surcharge of 45.
    r = Respostas{};
    p.TAXDES = C("5");
    EXPECT_EQ(EditaTaxaDesconto(p, C("900"), r.Dialogo(), erro), TEdicaoRenegocia::Aceita);
    EXPECT_EQ(p.VLRDES, C("45"));
    EXPECT_EQ(p.VLRPAR, C("315"));
    // A refused rate restores the amount and keeps the typed rate.
    r.sim = false;
    p.TAXDES = C("7");
    EXPECT_EQ(EditaTaxaDesconto(p, C("900"), r.Dialogo(), erro), TEdicaoRenegocia::Recusada);
    EXPECT_EQ(p.VLRDES, C("45"));
    EXPECT_EQ(p.TAXDES, C("7"));
    // A base of zero: an error, reported.
    p.VLRDES = C("1");
    EXPECT_EQ(EditaValorDesconto(p, C("0"), r.Dialogo(), erro), TEdicaoRenegocia::Erro);
    EXPECT_TRUE(erro.startsWith("Erro: "));
}

TEST(RegrasRenegociacao, PrimeiroVencimento)
{
    TPlanoRenegocia p;
    p.PRAMIN = 0;
    p.PRAMAX = 30;
    Respostas r;
    p.DATPRI = Hoje.addDays(30);
    EXPECT_EQ(EditaPrimeiroVencimento(p, Hoje, r.Dialogo()), TEdicaoRenegocia::Aceita);
    p.DATPRI = Hoje.addDays(31);
    EXPECT_EQ(EditaPrimeiroVencimento(p, Hoje, r.Dialogo()), TEdicaoRenegocia::Recusada);
    p.DATPRI = Hoje.addDays(-1);
    EXPECT_EQ(EditaPrimeiroVencimento(p, Hoje, r.Dialogo()), TEdicaoRenegocia::AntesDeHoje);
    EXPECT_EQ(r.avisos, (QStringList{"Aviso.: A data da primeira parcela está fora dos limites deste plano.",
                                     "Aviso.: A data da primeira parcela deve ser maior ou igual a hoje."}));
}

TEST(RegrasRenegociacao, ChecagensDoOK)
{
    TPlanoRenegocia p;
    p.QTDPAR = 99;
    p.VLRENT = C("1");
    QList<TParcelaAposRenegocia> parcelas;
    TParcelaAposRenegocia semData;
    semData.NUMPAR = QStringLiteral(" 1");
    semData.VLRPAR = C("10");
    TParcelaAposRenegocia zero;
    zero.NUMPAR = QStringLiteral(" 2");
    zero.DATVEN = Hoje;
    TParcelaAposRenegocia semValor;
    semValor.NUMPAR = QStringLiteral(" 3");
    semValor.DATVEN = Hoje;
    semValor.temValor = false;
    parcelas << semData << zero << semValor;
    const QString t = ChecaRenegociacao(QStringLiteral(" "), QString(), p, parcelas);
    EXPECT_EQ(t.mid(2), "Informe a Série!\n\rInforme a Unidade de Negócio!\n\r"
                        "Renegociação não pode gerar mais que 99 parcelas!\n\r"
                        "Faltou informar o Vencimento da Parcela nº  1!\n\r"
                        "O Valor da Parcela nº  2 tem que ser diferente de 0,00!\n\r"
                        "Faltou informar o Valor da Parcela nº  3!");
    // 99 installments without an entry are 99 payments.
    p.VLRENT = C("0");
    EXPECT_TRUE(ChecaRenegociacao(QStringLiteral("TA"), QStringLiteral("1"), p, {}).isEmpty());
    EXPECT_EQ(CodigoAvulsoRenegocia(QStringLiteral("TA"), QStringLiteral("    12")), "TA000012");
    EXPECT_EQ(CodigoAvulsoRenegocia(QStringLiteral("1"), QStringLiteral("   123")), "01000123");
}
