// The register's rules without a window: the free-title code's characters and the checks of a
// save with their messages in order.
#include "ZVUCDTIR.h"

#include <gtest/gtest.h>

// A table of inputs and verdicts. The empty code is accepted, so requiring a code has to be
// checked elsewhere. Lower case passes ("a_b/2026"), while accented capitals fail: "CÓD" is
// refused for its Ó alone.
TEST(TitulosAReceberRegras, CodigoAvulsoSoLetrasDigitosEHifenSublinhadoBarra)
{
    const std::pair<const char*, bool> casos[] = {{"", true},          {"ALUGUEL-01", true}, {"a_b/2026", true},
                                                  {"COM ESPACO", false}, {"AÇÃO", false},      {"X.1", false},
                                                  {"50%", false},       {"CÓD", false}};
    // The literals hold UTF-8, so they are decoded first; otherwise Ç or Ó would reach the rule as
    // two wrong characters.
    for (const auto& [codigo, valido] : casos)
        EXPECT_EQ(CodigoAvulsoValido(QString::fromUtf8(codigo)), valido) << codigo;
}

namespace {
// A record that passes all checks. The cases below each spoil part of it, so their messages come
// from that change alone.
TDadosTituloAReceber Completo()
{
    TDadosTituloAReceber d;
    d.filcli = "001";
    d.codcli = "     7";
    d.conta = "RECEITAS DIVERSAS";
    d.portador = "Carteira";
    d.portadorObrigatorio = true;
    d.temUnidade = true;
    d.temDataOperacao = true;
    d.hojeServidor = QDate(2026, 5, 10);
    // An operation date equal to the server's today is the last one accepted; one day later is
    // refused below.
    d.dataOperacao = d.hojeServidor;
    d.apepgt = "TITAVU";
    d.vlrnot = d.vlrliq = Currency(100);
    d.flgest = "A";
    d.vencimentos = {QDate(2026, 6, 10), QDate(2026, 7, 10)};
    d.totalParcelas = Currency(100);
    return d;
}
} // namespace

TEST(TitulosAReceberRegras, VerificacoesNaOrdemEComOsTotaisComoTexto)
{
    EXPECT_TRUE(VerificaTituloAReceber(Completo()).isEmpty());

    // The expected list is compared item by item, so the order of the messages counts as much as
    // their text.
    struct Caso {
        const char* nome;
        std::function<void(TDadosTituloAReceber&)> muda;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"two missing fields, one box in the order of the checks",
         [](TDadosTituloAReceber& d) {
             d.codcli = "  ";
             d.apepgt.clear();
         },
         {"Informe o Parceiro!", "Informe o Plano de Pagamento"}},
        {"NAO USA needs the expected account",
         [](TDadosTituloAReceber& d) {
             d.portador = "NAO USA";
             d.contaPrevistaObrigatoria = true;
         },
         {"Informe a Conta Prevista para Recebimento!"}},
        {"bearer required and empty", [](TDadosTituloAReceber& d) { d.portador.clear(); },
         {"Informe o Portador para Recebimento!"}},
        {"tomorrow refused", [](TDadosTituloAReceber& d) { d.dataOperacao = d.hojeServidor.addDays(1); },
         {"A Data de Operação não pode ser maior que a data de hoje!"}},
        {"negative gross value passes", [](TDadosTituloAReceber& d) { d.vlrnot = Currency(-5); }, {}},
        {"zero gross value refused", [](TDadosTituloAReceber& d) { d.vlrnot = Currency(); },
         {"O valor bruto precisa ser informado!"}},
        {"no instalments",
         [](TDadosTituloAReceber& d) {
             // Two messages result: there are no due dates, and the total of 0,00 no longer equals
             // the net 100,00.
             d.vencimentos.clear();
             d.totalParcelas = Currency();
         },
         {"Informe as condições de pagamento da fatura!",
          "O total do parcelamento da fatura (0,00) é diferente do valor líquido (100,00)!"}},
        {"due dates out of order",
         [](TDadosTituloAReceber& d) { d.vencimentos = {QDate(2026, 7, 10), QDate(2026, 6, 10)}; },
         {"As datas de vencimento no parcelamento da fatura não estão em ordem crescente!"}},
        {"three thirds of 100 do not make 100",
         [](TDadosTituloAReceber& d) { d.totalParcelas = Currency::DoTexto("99.99"); },
         {"O total do parcelamento da fatura (99,99) é diferente do valor líquido (100,00)!"}},
        {"a cancelled title skips the totals",
         [](TDadosTituloAReceber& d) {
             // The same 99.99 that is refused for "A" gives no message with "C".
             d.flgest = "C";
             d.totalParcelas = Currency::DoTexto("99.99");
         },
         {}},
        {"everything missing",
         [](TDadosTituloAReceber& d) {
             // The assignment wipes the whole baseline, so the bearer must be made required again
             // after it for its message to appear.
             d = TDadosTituloAReceber();
             d.portadorObrigatorio = true;
         },
         {"Informe o Parceiro!", "Informe a Conta!", "Informe o Portador para Recebimento!", "Informe a Unidade de Negócio!",
          "Informe a data de Venda!", "Informe o Plano de Pagamento", "O valor bruto precisa ser informado!",
          "Informe as condições de pagamento da fatura!"}},
    };
    for (const Caso& c : casos) {
        // Each case starts from a fresh copy, so no change leaks into the next.
        TDadosTituloAReceber d = Completo();
        c.muda(d);
        EXPECT_EQ(VerificaTituloAReceber(d), c.esperado) << c.nome;
    }
    EXPECT_EQ(TextoMensagensTitulo({"A", "B"}), "A\nB");
}

TEST(TitulosAReceberRegras, LiquidoEContaPorPartes)
{
    // The third amount is added with its own sign: 300 + 0 + (-25) = 275.
    EXPECT_EQ(ValorLiquidoTitulo(Currency(300), Currency(), Currency(-25)), Currency(275));
    // The key has fixed widths: 3 characters of branch, 10 of sequence with the leading blanks
    // kept, and 1 of type, 14 in all.
    const TChaveConta c = PartesChaveConta("001      9042N");
    EXPECT_EQ(c.filcta, "001");
    EXPECT_EQ(c.seqcta, "      9042");
    EXPECT_EQ(c.tipcta, "N");
    // The text gets a thousands dot, a decimal comma and two places, so 1234.5 becomes 1.234,50.
    EXPECT_EQ(TextoTotalTitulo(Currency::DoTexto("1234.5")), "1.234,50");
}
