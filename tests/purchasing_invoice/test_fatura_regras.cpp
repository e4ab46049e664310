// The invoice register's rules as values: the O&K checks in their order and texts, the net
// value in cents, the credit-base rule, the identification and the notes of a cancellation.
#include "ZVUCDFAT.h"

#include <gtest/gtest.h>
#include <functional>

namespace {
// An invoice that passes every check: currency, date, sector, 800,00 in two notes, two
// instalments of 400,00, the interest and fine kinds, its note and situations.
TDadosFatura Valida()
{
    // Fields left unset here keep the defaults of TDadosFatura, and the "válida" case relies on
    // them: the user date must start valid, the due dates in order, the credit base hidden and the
    // invoice not cancelled. A default that changed would make this baseline yield messages and
    // upset most cases below.
    TDadosFatura d;
    d.temMoeda = d.temDataOperacao = d.temSetor = true;
    d.vlrtot = Currency(800);
    d.temMoedaJuros = d.temCorrecao = d.temTipoJuros = d.temTipoMulta = true;
    d.obsfat = QStringLiteral("Fatura");
    d.sitpis = d.sitcof = QStringLiteral("98 - Outras");
    d.parcelas = 2;
    // The instalment total less the differences must match vlrliq. No difference is set here, so
    // 800 against 800 passes, and a case that changes one side alone triggers the total message.
    d.totalParcelas = Currency(800);
    d.vlrliq = Currency(800);
    // The two notes differ only in their last field, which is enough for them not to count as
    // repeated. The padding spaces are part of the values.
    d.documentos = {{"001", "   401", "N2", "", "     8721"}, {"001", "   401", "N2", "", "     8722"}};
    return d;
}
} // namespace

TEST(RegrasFatura, CadaVerificacaoDaSuaMensagem)
{
    struct Caso {
        const char* nome;
        // Receives a fresh valid invoice and spoils it, so the expected messages come from that
        // change alone.
        std::function<void(TDadosFatura&)> muda;
        // The messages in the order VerificaFatura gives them; an empty list means the invoice
        // passes.
        QStringList esperadas;
    };
    // A repetition needs the subseries to match too: a copy of the second note is reported, while
    // the same number with subseries "  1" beside the blank one is accepted.
    const QString repetida = QStringLiteral("Há compras repetidas!");
    // One cent of difference is enough to fail: 800.01 against 800.00. Differences are taken off
    // the instalments first, so 810 less 10 passes. A cancelled invoice skips the due-date order,
    // the total and the need for documents. One failed check does not stop the others, as the last
    // case shows with four messages.
    const Caso casos[] = {
        {"válida", [](TDadosFatura&) {}, {}},
        {"sem moeda", [](TDadosFatura& d) { d.temMoeda = false; }, {"Informe a moeda!"}},
        {"sem data", [](TDadosFatura& d) { d.temDataOperacao = false; }, {"Informe a data de compra!"}},
        {"sem setor", [](TDadosFatura& d) { d.temSetor = false; }, {"Informe o Setor"}},
        {"sem valor", [](TDadosFatura& d) { d.vlrtot = Currency(); }, {"O valor da fatura precisa ser informado!"}},
        {"data do usuário", [](TDadosFatura& d) { d.dataUsuarioValida = false; },
         {"Data de operação inválida!", "Verifique limites para lançamentos no cadastro de usuários!"}},
        {"moeda dos juros", [](TDadosFatura& d) { d.temMoedaJuros = false; }, {"Informe a moeda referente aos juros!"}},
        {"correção", [](TDadosFatura& d) { d.temCorrecao = false; }, {"Informe o tipo de correção para esta fatura!"}},
        {"juros", [](TDadosFatura& d) { d.temTipoJuros = false; }, {"Informe o tipo de juros para esta fatura!"}},
        {"multa", [](TDadosFatura& d) { d.temTipoMulta = false; }, {"Informe o tipo de multa para esta fatura!"}},
        {"observação em branco", [](TDadosFatura& d) { d.obsfat = "  "; },
         {"Preeencha a observação da fatura com uma informação complementar!"}},
        {"PIS", [](TDadosFatura& d) { d.sitpis.clear(); }, {"Informe o Código CST de PIS."}},
        {"COFINS", [](TDadosFatura& d) { d.sitcof.clear(); }, {"Informe o Código CST de COFINS."}},
        {"base de crédito mostrada e vazia", [](TDadosFatura& d) { d.natbccVisivel = true; },
         {"É obrigatório informar a  Base de Cálculo de Crédito de PIS/Cofins."}},
        {"base de crédito escondida", [](TDadosFatura& d) { d.natbcc.clear(); }, {}},
        {"sem parcelas", [](TDadosFatura& d) { d.parcelas = 0; d.totalParcelas = Currency(); },
         {"Informe as condições de pagamento da fatura!"}},
        {"vencimentos fora de ordem", [](TDadosFatura& d) { d.vencimentosEmOrdem = false; },
         {"As datas de vencimento no parcelamento da fatura não estão em ordem crescente!"}},
        {"um centavo a mais", [](TDadosFatura& d) { d.totalParcelas = Currency::DoTexto("800.01"); },
         {"O total do parcelamento da fatura (800,01) é diferente do valor líquido (800,00)!"}},
        {"diferenças descontadas", [](TDadosFatura& d) { d.totalParcelas = Currency(810); d.totalDiferencas = Currency(10); }, {}},
        {"milhares", [](TDadosFatura& d) { d.vlrliq = Currency(1234); },
         {"O total do parcelamento da fatura (800,00) é diferente do valor líquido (1.234,00)!"}},
        // From 100.000.000,00 up the totals are compared with ten significant digits.
        {"abaixo de cem milhões cada centavo conta",
         [](TDadosFatura& d) { d.totalParcelas = Currency::DoTexto("99999999.99"); d.vlrliq = Currency::DoTexto("99999999.98"); },
         {"O total do parcelamento da fatura (99.999.999,99) é diferente do valor líquido (99.999.999,98)!"}},
        {"centenas de milhões iguais nos dez dígitos",
         [](TDadosFatura& d) { d.totalParcelas = Currency::DoTexto("123456789.12"); d.vlrliq = Currency::DoTexto("123456789.14"); }, {}},
        {"centenas de milhões diferentes mostradas arredondadas",
         [](TDadosFatura& d) { d.totalParcelas = Currency::DoTexto("123456789.12"); d.vlrliq = Currency::DoTexto("123456789.36"); },
         {"O total do parcelamento da fatura (123.456.789,10) é diferente do valor líquido (123.456.789,40)!"}},
        {"bilhões iguais nos dez dígitos",
         [](TDadosFatura& d) {
             // 12345678910.00 less 7.77 is 12345678902.23. With eleven digits before the decimal
             // point, ten significant digits stop at the tens, giving 12345678900.
             d.totalParcelas = Currency::DoTexto("12345678910.00");
             d.totalDiferencas = Currency::DoTexto("7.77");
             // This rounds up to 12345678900 as well, so the two sides count as equal although
             // they are 2.24 apart.
             d.vlrliq = Currency::DoTexto("12345678899.99");
         },
         {}},
        {"bilhões diferentes mostrados arredondados",
         [](TDadosFatura& d) { d.totalParcelas = Currency::DoTexto("12345678901.23"); d.vlrliq = Currency::DoTexto("12345678949.99"); },
         {"O total do parcelamento da fatura (12.345.678.900,00) é diferente do valor líquido (12.345.678.950,00)!"}},
        {"cancelada ignora parcelas e documentos",
         [](TDadosFatura& d) { d.cancelado = true; d.vencimentosEmOrdem = false; d.totalParcelas = Currency(1); d.documentos.clear(); },
         {}},
        {"chave de 43", [](TDadosFatura& d) { d.campoChave = d.chavea = QString(43, QLatin1Char('3')); },
         {"Chave NF-e inválida! A chave deve ter 44 caracteres e foram informados 43 caracteres!"}},
        {"chave de 44", [](TDadosFatura& d) { d.campoChave = d.chavea = QString(44, QLatin1Char('3')); }, {}},
        {"chave em branco", [](TDadosFatura& d) { d.campoChave = "   "; d.chavea.clear(); }, {}},
        {"sem documentos", [](TDadosFatura& d) { d.documentos.clear(); }, {"Deve haver pelo menos uma nota de compra!"}},
        {"repetida", [](TDadosFatura& d) { d.documentos.append(d.documentos[1]); }, {repetida}},
        {"mesma nota de outra subsérie", [](TDadosFatura& d) { d.documentos[1] = {"001", "   401", "N2", "  1", "     8721"}; }, {}},
        {"várias ao mesmo tempo, na ordem",
         [](TDadosFatura& d) { d.temSetor = false; d.temMoeda = false; d.documentos.clear(); d.sitcof.clear(); },
         {"Informe a moeda!", "Informe o Setor", "Informe o Código CST de COFINS.", "Deve haver pelo menos uma nota de compra!"}},
    };
    for (const Caso& c : casos) {
        TDadosFatura d = Valida();
        c.muda(d);
        // Whole lists are compared, so a missing, extra or misplaced message fails the case, and
        // the name tells which one it was.
        EXPECT_EQ(VerificaFatura(d), c.esperadas) << c.nome;
    }
}

TEST(RegrasFatura, TotaisEscritosComDezDigitosSignificativos)
{
    // Cents are shown while the whole part has up to eight digits. With nine, one decimal is left:
    // 100000000.05 becomes 100.000.000,10, the last zero being only filler. Halves round away from
    // zero, also for negatives. Rounding may carry into a new digit, as 999999999.96 does. For
    // 98765432109876.5432 the kept digits 9876543210 are followed by 9876, so they go up to
    // 9876543211 and zeros fill the rest.
    const struct {
        const char *valor, *texto;
    } casos[] = {
        {"0", "0,00"},
        {"1234.5", "1.234,50"},
        {"99999999.99", "99.999.999,99"},
        {"99999999.996", "100.000.000,00"},
        {"100000000.04", "100.000.000,00"},
        {"100000000.05", "100.000.000,10"},
        {"123456789.1499", "123.456.789,10"},
        {"123456789.15", "123.456.789,20"},
        {"-123456789.15", "-123.456.789,20"},
        {"999999999.96", "1.000.000.000,00"},
        {"12345678901.23", "12.345.678.900,00"},
        {"98765432109876.5432", "98.765.432.110.000,00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TextoTotalFatura(Currency::DoTexto(c.valor)), QString::fromUtf8(c.texto)) << c.valor;
}

TEST(RegrasFatura, ErrosNumaCaixaSeparadosPorLFCR)
{
    // The separator is LF then CR, the reverse of the CR LF used in the cancellation notes, and it
    // stands only between messages, not after the last.
    EXPECT_EQ(TextoErrosFatura({"Informe a moeda!", "Informe o Setor"}), QStringLiteral("Informe a moeda!\n\rInforme o Setor"));
    EXPECT_EQ(TextoErrosFatura({}), QString());
}

TEST(RegrasFatura, LiquidoEmCentavosIdentificacaoEBaseDeCredito)
{
    // The net value is rounded to cents; VLRTOT keeps its four decimals.
    const struct {
        // The discount carries its own sign and is added: 800 + 12.5 + (-2.5) gives 810.00. Half a
        // cent rounds up, so 0.005 becomes 0.01, which rounding to the even cent would turn into
        // zero.
        const char *total, *taxas, *desconto, *liquido;
    } liquidos[] = {{"99.996", "0", "0", "100.00"}, {"99.994", "0", "0", "99.99"}, {"0.005", "0", "0", "0.01"},
                    {"800", "12.5", "-2.5", "810.00"}, {"1.115", "0", "0", "1.12"}};
    for (const auto& l : liquidos)
        EXPECT_EQ(LiquidoFatura(Currency::DoTexto(l.total), Currency::DoTexto(l.taxas), Currency::DoTexto(l.desconto)),
                  Currency::DoTexto(l.liquido))
            << l.total;

    // An empty or all-blank subseries is left out together with its hyphen. Otherwise it keeps its
    // padding, as the number does.
    EXPECT_EQ(IdentificacaoDocumentoFatura("N2", "", "     8721"), "N2/     8721");
    EXPECT_EQ(IdentificacaoDocumentoFatura("N2", "   ", "     8721"), "N2/     8721");
    EXPECT_EQ(IdentificacaoDocumentoFatura("1", "  2", "     1003"), "1-  2/     1003");

    using C = TCreditoFatura;
    // With a CFOP starting with 1, 2 or 3 in these rows, one qualifying CST is enough: 50 for PIS
    // with an empty COFINS, or 66 for COFINS beside a PIS of 70. A "F" in gera hides the field,
    // but an empty gera does not. A PIS that is not writable also hides it. A PIS code that is not
    // a number gives Falha even when COFINS holds 50.
    const struct {
        const char *cfop, *gera, *pis;
        bool pisGravavel;
        const char* cofins;
        C esperado;
    } creditos[] = {
        {"1102 - Compra", "T", "50 - Op.", true, "", C::Mostra},
        {"2102 - Compra", "T", "70 - Op.", true, "66 - Outras", C::Mostra},
        {"1102 - Compra", "T", "70 - Op.", true, "70 - Op.", C::Oculta},
        {"1102 - Compra", "T", "50 - Op.", false, "", C::Oculta},
        {"1102 - Compra", "F", "50 - Op.", true, "50", C::Oculta},
        {"5102 - Venda", "T", "50 - Op.", true, "50", C::Oculta},
        {"", "T", "50", true, "50", C::Oculta},
        {"1102 - Compra", "T", "XX - Op.", true, "50", C::Falha},
        {"3102 - Importação", "", "57 - Op.", true, "56 - Op.", C::Mostra},
    };
    for (const auto& c : creditos)
        EXPECT_EQ(CreditoPisCofinsFatura(c.cfop, c.gera, c.pis, c.pisGravavel, c.cofins, true), c.esperado)
            << c.cfop << " " << c.pis << " " << c.cofins;
    // The flag is "T" in both calls, so the CFOP alone decides the answer.
    EXPECT_TRUE(CfopSemCreditoFatura("5102 - Venda", "T"));
    EXPECT_FALSE(CfopSemCreditoFatura("1102 - Compra", "T"));
}

TEST(RegrasFatura, NotasDoCancelamentoCortadasEm4000)
{
    // The numbers arrive padded, but the notes print them without the inner spaces: "N2/     8721"
    // becomes "N2/8721".
    const QVector<TDocumentoCancelado> docs{{"N2/     8721", "10/12/2026"}, {"N2/     8722", "11/12/2026"}};
    // The earlier notes stay first and a CR LF joins them to the new text; when they are empty, no
    // line break leads the result. Nothing follows the last document.
    EXPECT_EQ(NotasCancelamentoFatura("Registro antigo", "02/01/2026 10:00:00", docs),
              "Registro antigo\r\nItens cancelados desta fatura (em 02/01/2026 10:00:00):\r\nIdentificação e Data da Compra:\r\n"
              "N2/8721  10/12/2026\r\nN2/8722  11/12/2026");
    // Without documents: the two heading lines only.
    EXPECT_EQ(NotasCancelamentoFatura("", "", {}), "Itens cancelados desta fatura (em ):\r\nIdentificação e Data da Compra:");
    // Notes of nearly 4,000 characters: exactly 4,000 kept, the list cut at its end.
    const QString quase(3990, QLatin1Char('x'));
    // The 3990 old characters and the CR LF make 3992, leaving room for eight more: the text ends
    // in "Itens ca". The old notes survive whole and the new text loses its end.
    const QString notas = NotasCancelamentoFatura(quase, "02/01/2026 10:00:00", docs);
    EXPECT_EQ(notas.size(), 4000);
    // The documents can be left out of the expected text because the cut falls before them.
    EXPECT_EQ(notas, (quase + "\r\nItens cancelados desta fatura (em 02/01/2026 10:00:00):").left(4000));
    EXPECT_EQ(CortaNotasFatura(QString(4001, 'y')).size(), 4000);
    EXPECT_EQ(CortaNotasFatura("curta"), "curta");
}
