// Rules of the manual stock entries without a window: the row checks in their order, the
// sale multiple, the totals, the movement stamp, the user's day window, the stock
// sufficiency lines and the partition box.
#include "ZVULCEST.h"

#include <gtest/gtest.h>

namespace {
// A row that passes every check: an entry of 2 units at 5.00.
TLinhaLancamento LinhaValida()
{
    TLinhaLancamento l;
    l.CODFIL = "001";
    l.SINAL = "+";
    l.REFERENCIA = "LCT-A";
    l.TIPLAN = "1";
    l.DOCUME = "NF 10";
    l.LANEDI = "T";
    l.USALOT = "F";
    l.VALEST = "T";
    l.FILMAT = "001";
    l.CODMAT = "90001";
    // Here "0" is a filled-in stock code, not a missing one: the "estoque" case below has to clear
    // the field to be refused.
    l.CODMUL = "0";
    // Presence flags are separate from the values, so a test can leave a number in place and still
    // mark it as not given, as "valor digitado ausente" does with temVLRUNT.
    l.temCODCOR = l.temCODTAM = true;
    l.temQTDDIG = l.temVLRUNT = l.temVLRDIG = true;
    l.QTDDIG = 2;
    l.VLRUNT = 5;
    // Kept equal to QTDDIG * VLRUNT, 2 * 5, so the base row is consistent.
    l.VLRDIG = 10;
    return l;
}
} // namespace

// Table-driven: each case spoils a valid row in one respect, or in two to show precedence, and
// names the message and the grid column expected back. Two empty strings mean the row is accepted.
TEST(RegrasLancamento, VerificacoesDaLinhaNaOrdem)
{
    struct Caso {
        const char* nome;
        std::function<void(TLinhaLancamento&)> estraga;
        // Passed as the second and third arguments of the check. 170 decides the "-" row and 181
        // the "*" row, which is why a transfer passes with 181 alone.
        bool p170, p181;
        const char* mensagem;
        // Permission refusals leave this empty, because no single cell of the row is at fault.
        const char* coluna;
    } casos[] = {
        {"valida", [](TLinhaLancamento&) {}, true, true, "", ""},
        // Two faults: the first in the order wins.
        {"filial antes do produto", [](TLinhaLancamento& l) { l.CODFIL = " "; l.REFERENCIA.clear(); }, true, true,
         "Informar filial", "CODFIL"},
        {"produto sem chave", [](TLinhaLancamento& l) { l.temCODTAM = false; }, true, true, "Informar produto", "REFERENCIA"},
        {"motivo", [](TLinhaLancamento& l) { l.TIPLAN.clear(); }, true, true, "Informar motivo", "TIPLAN"},
        {"quantidade zero", [](TLinhaLancamento& l) { l.QTDDIG = 0; }, true, true, "Informar quantidade", "QTDDIG"},
        {"valor fixo sem preço",
         [](TLinhaLancamento& l) { l.LANEDI = "F"; l.VLRUNT = 0; }, true, true,
         "Para lançamentos com motivo não editável é necessário que o produto tenha valor unitário maior que zero",
         "REFERENCIA"},
        {"valor digitado ausente", [](TLinhaLancamento& l) { l.temVLRUNT = false; }, true, true, "Informar valor unitário",
         "VLRUNT"},
        {"total", [](TLinhaLancamento& l) { l.VLRDIG = -1; }, true, true, "Informar valor total do lançamento", "VLRDIG"},
        {"documento", [](TLinhaLancamento& l) { l.DOCUME = "  "; }, true, true, "Informar documento", "DOCUME"},
        {"estoque", [](TLinhaLancamento& l) { l.CODMUL.clear(); }, true, true, "Informar estoque", "CODMUL"},
        {"saída sem 170", [](TLinhaLancamento& l) { l.SINAL = "-"; }, false, true,
         "Usuário sem permissão 170 - Lançamento avulso no estoque.", ""},
        {"transferência sem 181", [](TLinhaLancamento& l) { l.SINAL = "*"; l.CODMULPARA = "2"; }, true, false,
         "Usuário sem permissão 181 - Transferir produtos entre sub-estoques.", ""},
        {"transferência só com 181", [](TLinhaLancamento& l) { l.SINAL = "*"; l.CODMULPARA = "2"; }, false, true, "", ""},
        {"transferência sem destino", [](TLinhaLancamento& l) { l.SINAL = "*"; }, true, true,
         "Informar os estoques para transferência", "CODMULPARA"},
        {"sinal desconhecido", [](TLinhaLancamento& l) { l.SINAL = "?"; }, false, true,
         "Usuário sem permissão para fazer lançamentos", ""},
        {"lote obrigatório", [](TLinhaLancamento& l) { l.USALOT = "T"; }, true, true,
         "Para produto que usa lote, o preenchimento do número do lote é obrigatório.", "NUMLOT"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh row per case, so that one case's damage can't reach the next.
        TLinhaLancamento l = LinhaValida();
        c.estraga(l);
        const TFalhaLinha f = VerificaLinhaLancamento(l, c.p170, c.p181);
        // Converting to std::string makes the comparison go by content against the UTF-8 literal
        // and prints readable text on failure.
        EXPECT_EQ(f.mensagem.toStdString(), c.mensagem);
        EXPECT_EQ(f.coluna.toStdString(), c.coluna);
    }
}

// Both numbers are compared as whole thousandths. "1,5" by "0,5" is 1500 % 500 = 0 and passes;
// "1,2" by "0,5" leaves 200 and is refused. A multiple of "0" puts no restriction on the quantity.
TEST(RegrasLancamento, MultiploDeVendaEmMilesimos)
{
    struct Caso {
        const char *quantidade, *multiplo;
        bool aceita;
    } casos[] = {{"10", "6", false},       {"12", "6", true},         {"1,5", "0,5", true},
                 {"1,2", "0,5", false},    {"7", "0", true},          {"0,0015", "0,001", true} /* thousandths truncated */,
                 // Beyond what 32 bits hold in thousandths.
                 {"6000000", "3000000", true}, {"6000001", "3000000", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.quantidade) + " / " + c.multiplo);
        // In thousandths the last case is 6000001000 against 3000000000, which leaves 1000. Both
        // are past the 32-bit range, so narrower arithmetic would give a wrong remainder.
        EXPECT_EQ(QuantidadeMultipla(Currency::DoTexto(c.quantidade), Currency::DoTexto(c.multiplo)), c.aceita);
    }
    // A whole multiple is written without decimals, and a fractional one with a decimal comma.
    EXPECT_EQ(TextoMultiplo(6), "6");
    EXPECT_EQ(TextoMultiplo(0.5), "0,5");
}

TEST(RegrasLancamento, TotalArredondaSoOValorDigitado)
{
    // The unit value is rounded to four places before multiplying: 1.23456 becomes 1.2346, times 2
    // is 2.4692. Rounding the product instead would give 2.4691.
    EXPECT_DOUBLE_EQ(TotalLancamento(2, 1.23456, true), 2.4692);
    EXPECT_DOUBLE_EQ(TotalLancamento(2, 1.23456, false), 2.46912);
    // Ties go to the even neighbour.
    EXPECT_DOUBLE_EQ(ArredondaParaPar(2.5, 0), 2);
    // This tie alone would not reveal the rule, since rounding half up also gives 4. The 2.5 case
    // does, because half up would make it 3.
    EXPECT_DOUBLE_EQ(ArredondaParaPar(3.5, 0), 4);
    // Neither the quantity nor the product is rounded: a quantity cut to 3.3333 would give 6.6666
    // instead of 20/3.
    EXPECT_DOUBLE_EQ(TotalLancamento(10.0 / 3, 2, true), 20.0 / 3);
}

TEST(RegrasLancamento, CarimboEJanelaDeDias)
{
    const QDate hoje(2026, 3, 10);
    // A date at midnight counts as having no time, so the given clock time is filled in; the next
    // check shows that a time already present is kept.
    EXPECT_EQ(CarimboMovimento(QDateTime(hoje, QTime(0, 0)), QTime(9, 41, 7)), QDateTime(hoje, QTime(9, 41, 7)));
    EXPECT_EQ(CarimboMovimento(QDateTime(hoje, QTime(14, 30)), QTime(9, 41, 7)), QDateTime(hoje, QTime(14, 30)));
    struct Caso {
        // dias is the offset from today, mindat the days allowed back and maxdat the days allowed
        // ahead. Both limits are inclusive: with mindat 3, -3 passes and -4 does not.
        int dias, mindat, maxdat;
        bool aceita;
    } casos[] = {{-3, 3, 0, true}, {-4, 3, 0, false}, {0, 3, 0, true}, {1, 3, 0, false}, {2, 0, 2, true}, {0, 0, 0, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dias);
        EXPECT_EQ(DataNoLimiteUsuario(hoje.addDays(c.dias), hoje, c.mindat, c.maxdat), c.aceita);
    }
}

namespace {
// Builds an outgoing row from the valid one. Product, colour and size stay the same, so two rows
// with equal codfil and codmul fall under the same stock key and their quantities add up.
TLinhaLancamento Saida(const char* codfil, double qtd, const char* codmul = "0", const char* mulori = "Principal")
{
    TLinhaLancamento l = LinhaValida();
    l.CODFIL = codfil;
    l.SINAL = "-";
    l.QTDDIG = qtd;
    l.CODMUL = codmul;
    l.MULORI = mulori;
    // The messages join these two after the reference, as in "LCT-A - CANETA AZUL".
    l.DESMAT = "CANETA";
    l.ESPMAT = "AZUL";
    return l;
}
} // namespace

TEST(RegrasLancamento, ChaveDaValidacaoDeEstoque)
{
    TLinhaLancamento l = Saida("001", 1, "3");
    // The codes are given unpadded or padded with blanks on purpose, to show that the key
    // normalises them.
    l.FILMAT = "1";
    l.CODMAT = "  123";
    l.CODCOR = 4;
    l.CODTAM = 15;
    l.FILLOT = "2";
    l.SEQLOT = "77";
    // Fixed widths keep neighbouring parts from running together: branch and product branch take 3
    // digits and the product 5, zero-filled; colour, size and stock take 5 each, blank-filled on
    // the left.
    EXPECT_EQ(ChaveValidacaoEstoque(l, 1), "00100100123    4   15    3");
    // Mode 2 appends the lot to the same key: its branch as "002", then the sequence right-aligned
    // in 10 positions.
    EXPECT_EQ(ChaveValidacaoEstoque(l, 2), "00100100123    4   15    3002        77");
}

TEST(RegrasLancamento, SuficienciaDeEstoque)
{
    struct Caso {
        const char* nome;
        QVector<TLinhaLancamento> linhas;
        QMap<QString, double> saldos; // by the row's branch + mode
        bool valido;
        QString mensagem;
    };
    // A row with a lot is checked twice, against the item's balance (mode 1) and the lot's (mode
    // 2), so it can yield two message lines.
    TLinhaLancamento comLote = Saida("001", 3);
    comLote.NUMLOT = "L7";
    comLote.FILLOT = "001";
    comLote.SEQLOT = "         9";
    TLinhaLancamento semValest = Saida("001", 50);
    semValest.VALEST = "F";
    TLinhaLancamento entrada = Saida("001", 50);
    entrada.SINAL = "+";
    // Stock "3" has a name worth showing, so its message ends with "no Estoque"; the rows in stock
    // "0" get no such ending.
    TLinhaLancamento transferencia = Saida("001", 10, "3", "Mostruário");
    transferencia.SINAL = "*";
    const Caso casos[] = {
        {"duas saídas somadas", {Saida("001", 3), Saida("001", 4)}, {{"0011", 5}}, false,
         "- Estoque insuficiente para o produto: LCT-A - CANETA AZUL (Disponível: 5 / Informado: 7)\r\n"},
        {"cada filial com seu saldo", {Saida("001", 3), Saida("002", 3)}, {{"0011", 5}, {"0021", 2}}, false,
         "- Estoque insuficiente para o produto: LCT-A - CANETA AZUL (Disponível: 2 / Informado: 3)\r\n"},
        {"lote conta no item e no lote", {comLote}, {{"0011", 2}, {"0012", 1}}, false,
         "- Estoque insuficiente para o produto: LCT-A - CANETA AZUL (Disponível: 2 / Informado: 3)\r\n"
         "- Estoque insuficiente para o lote L7 do produto: LCT-A - CANETA AZUL (Disponível: 1 / Informado: 3)\r\n"},
        {"sem VALEST e entradas não contam", {semValest, entrada}, {}, true, ""},
        {"arredondado a quatro casas", {Saida("001", 2)}, {{"0011", 1.99996}}, true, ""},
        {"transferência de sub-estoque nomeado", {transferencia}, {{"0011", 4}}, false,
         "- Estoque insuficiente para o produto: LCT-A - CANETA AZUL (Disponível: 4 / Informado: 10) no Estoque: "
         "Mostruário\r\n"},
        {"milhar e decimais", {Saida("001", 1234.5)}, {{"0011", 1000.25}}, false,
         "- Estoque insuficiente para o produto: LCT-A - CANETA AZUL (Disponível: 1.000,25 / Informado: 1.234,5)\r\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        int leituras = 0;
        // Stands in for the balance query. The validation asks through this callback, which lets
        // the test count the reads.
        const TValidacaoEstoqueRetorno r = ValidaEstoqueLancamentos(c.linhas, [&](const TLinhaLancamento& l, int modo) {
            ++leituras;
            // A key absent from the map reads as 0. The "sem VALEST" case therefore proves those
            // rows are skipped: 50 units against 0 would otherwise be refused.
            return c.saldos.value(l.CODFIL + QString::number(modo));
        });
        EXPECT_EQ(r.Valido, c.valido);
        EXPECT_EQ(r.Mensagem.toStdString(), c.mensagem.toStdString());
        // The upper bound is one read per mode for each row.
        EXPECT_LE(leituras, 2 * c.linhas.size());
    }
    // One balance read per key, however many rows share it.
    int leituras = 0;
    ValidaEstoqueLancamentos({Saida("001", 1), Saida("001", 1), Saida("001", 1)}, [&](const TLinhaLancamento&, int) {
        ++leituras;
        return 10.0;
    });
    EXPECT_EQ(leituras, 1);
}

TEST(RegrasLancamento, PerguntaEDivisoes)
{
    // The validation's lines are appended unchanged after the fixed question, and they bring their
    // own line ends.
    EXPECT_EQ(PerguntaEstoqueInsuficiente("- linha\r\n").toStdString(),
              "Os erros abaixo podem ser gravados mediante permissão \r\n"
              "412 - \"Autoriza lançamento avulso sem estoque\".\r\n"
              "Deseja gravar lançamentos com estas inconsistências?\r\n- linha\r\n");
    // A refused text returns 0 and fills erro. Blanks around the number are accepted, an empty
    // text counts as an invalid number, and 0 and 11 fall just outside the range.
    struct Caso {
        const char* texto;
        int n;
        const char* erro;
    } casos[] = {{"3", 3, ""},  {" 10 ", 10, ""}, {"11", 0, "A quantidade de divisões deve estar entre 1 e 10"},
                 {"0", 0, "A quantidade de divisões deve estar entre 1 e 10"}, {"a", 0, "Número inválido"},
                 {"", 0, "Número inválido"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        // Declared inside the loop so that a valid text is seen to leave it empty, with no message
        // carried over from the case before.
        QString erro;
        EXPECT_EQ(LeDivisoesParticao(c.texto, erro), c.n);
        EXPECT_EQ(erro.toStdString(), c.erro);
    }
}
