// "Cheques Recebidos" without a window or a database: the actions each situation offers and
// what they write, the search's refusals and statement, the pre-discount split and the two
// bank files' lines.
#include "ZVDCHCTRRegras.h"

#include <gtest/gtest.h>

// It has to sit in the global namespace, next to QString, because googletest finds PrintTo by
// argument-dependent lookup. Inside the anonymous namespace below it would be passed over, and a
// failed comparison would no longer show the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Flattens the offered actions into one string in list order, so a single comparison catches a
// missing, extra or reordered action.
QString Codigos(const QList<TAcaoCheque>& l)
{
    QString s;
    for (const TAcaoCheque& a : l)
        s += a.codigo;
    return s;
}

// Smallest set of criteria that the validation accepts. The refusal cases start from it and spoil
// one thing, so a new mandatory criterion has to be filled in here too or the unrelated cases will
// fail.
TCriteriosCheque Base()
{
    TCriteriosCheque c;
    c.situacao = QStringLiteral("A");
    c.acao = QStringLiteral("M");
    return c;
}

} // namespace

TEST(RegrasChequesRecebidos, AcoesPorSituacao)
{
    // Expected codes are in the order offered. The empty situation and "T" pin the fallback: a
    // situation without rules of its own still offers "MAR".
    const struct {
        const char* situacao;
        const char* acoes;
    } casos[] = {
        {"A", "MADPUGTR"}, {"D", "MAVCR"}, {"V", "MADBIUGR"}, {"P", "MAVCR"}, {"U", "MADPR"}, {"I", "MADVBUGR"},
        {"C", "MAR"},      {"B", "MAR"},   {"X", "MAR"},      {"G", "MAR"},  {"S", "MAR"},   {"R", "MAR"},
        {"T", "MAR"},      {"", "MAR"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.situacao);
        EXPECT_EQ(Codigos(MontaAcoesCheque(QLatin1String(c.situacao))), QLatin1String(c.acoes));
    }
    // "D" yields M, A, V, C, R, so index 1 is the undo action and the last one is the redemption.
    // Changing the order in the rules breaks these positions as well as the table above.
    const QList<TAcaoCheque> d = MontaAcoesCheque(QStringLiteral("D"));
    EXPECT_EQ(d.first().texto, "Manter Situação");
    EXPECT_EQ(d[1].texto, "Desfaz tudo");
    EXPECT_EQ(d.last().texto, "Resgatar cheque que estava com fornecedor");
    EXPECT_EQ(TextoAcaoCheque(QLatin1Char('G')), "Depositar/Custodiar (Gera Arquivo)");
}

TEST(RegrasChequesRecebidos, SituacaoGravadaEColunasEditaveis)
{
    // The type matters for G and T: tcAVista is recorded as "D", anything else as "U", which is
    // why T with tcTodos gives "U". M keeps the current situation, R goes back to "A", and the
    // remaining actions record their own letter. G with tcTodos has no row because the search
    // refuses that combination.
    const struct {
        char acao;
        const char* atual;
        int tipo;
        const char* gravada;
    } casos[] = {
        {'M', "V", tcTodos, "V"},   {'A', "D", tcTodos, "A"},   {'D', "A", tcTodos, "D"},   {'V', "D", tcTodos, "V"},
        {'P', "A", tcTodos, "P"},   {'C', "D", tcTodos, "C"},   {'B', "V", tcTodos, "B"},   {'I', "V", tcTodos, "I"},
        {'U', "A", tcTodos, "U"},   {'G', "A", tcAVista, "D"},  {'G', "A", tcAPrazo, "U"},  {'T', "A", tcAVista, "D"},
        {'T', "A", tcTodos, "U"},   {'R', "D", tcTodos, "A"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(1, c.acao) + " " + c.atual);
        EXPECT_EQ(SituacaoPorAcaoCheque(QLatin1Char(c.acao), QLatin1String(c.atual), c.tipo), QLatin1String(c.gravada));
    }
    // The expected value is computed from the letter, so the same loop proves both which actions
    // open a column and which keep it closed.
    for (char a : std::string("MADVPCBIUGTR")) {
        SCOPED_TRACE(std::string(1, a));
        const QChar q = QLatin1Char(a);
        EXPECT_EQ(PagamentoEditavelCheque(q), a == 'B' || a == 'C' || a == 'I');
        EXPECT_EQ(ValorFinalEditavelCheque(q), a == 'B');
        EXPECT_EQ(FornecedorEditavelCheque(q), a == 'T');
        EXPECT_EQ(PortadorEditavelCheque(q), a != 'G');
    }
    // These letters are situations, not actions: the due date depends on where the cheque is now,
    // whatever action was chosen.
    for (char s : std::string("ADVPCBIUXGSR"))
        EXPECT_EQ(VencimentoEditavelCheque(QString(QLatin1Char(s))), s == 'A' || s == 'P' || s == 'U' || s == 'V') << s;
}

// Each refusal in its order; the collected ones together in one text.
TEST(RegrasChequesRecebidos, RecusasDaPesquisa)
{
    // Deliberately inverted: d1, used as the start, is nine days after d2.
    const QDate d1(2026, 5, 10), d2(2026, 5, 1);
    struct Caso {
        const char* nome;
        std::function<void(TCriteriosCheque&)> muda;
        QString texto;
    } casos[] = {
        {"nada de errado", [](TCriteriosCheque&) {}, ""},
        {"sem situação", [](TCriteriosCheque& c) { c.situacao.clear(); }, "Informe a situação!"},
        {"sem ação", [](TCriteriosCheque& c) { c.acao.clear(); }, "Informe a ação!"},
        {"sem ordenação", [](TCriteriosCheque& c) { c.ordenacao = -1; }, "Informe a ordenação!"},
        {"arquivo com todos os tipos", [](TCriteriosCheque& c) { c.acao = QStringLiteral("G"); },
         "Quando a ação é com depósito via arquivos é necessario selecionar um tipo de cheque: à vista ou à prazo!"},
        {"vencimento invertido",
         [&](TCriteriosCheque& c) {
             // Both boxes must be ticked for the two dates to be compared.
             c.vencDesde = c.vencAte = true;
             c.dVencDesde = d1;
             c.dVencAte = d2;
         },
         "A data final do vencimento dos cheques é menor que a inicial!"},
        {"datas invertidas com uma só caixa não contam",
         [&](TCriteriosCheque& c) {
             // The end date is filled but its box is not ticked, so it must be ignored even though
             // it precedes the start.
             c.vencDesde = true;
             c.dVencDesde = d1;
             c.dVencAte = d2;
         },
         ""},
        {"banco inválido junto com as coletadas",
         [](TCriteriosCheque& c) {
             // Three faults at once. The expected text follows the order of the checks, not the
             // order of these assignments: bank, then Portador, then placa, with a line break
             // closing each message.
             c.banco = QStringLiteral("1A");
             c.placa = true;
             c.portador = true;
         },
         "Existem caracteres inválidos em banco ou agência\nO campo Portador está vazio! \nO campo placa está vazio! \n"},
        {"datas vazias", [](TCriteriosCheque& c) { c.recDesde = c.vendaAte = true; },
         "A data final de realizado está vazia! \nA data inicial de recebido está vazia! \n"},
        {"valor final menor", [](TCriteriosCheque& c) {
             // Amounts are typed with a decimal comma and must be compared as numbers.
             c.valor = true;
             c.valorInicial = QStringLiteral("25,50");
             c.valorFinal = QStringLiteral("10,00");
         },
         "O valor inicial do cheque deve ser inferior ou igual ao valor final!\n"},
        {"valor não numérico", [](TCriteriosCheque& c) {
             // Text that is not a number gets its own message, with no range message added to it.
             c.valor = true;
             c.valorInicial = QStringLiteral("dez");
             c.valorFinal = QStringLiteral("10,00");
         },
         "Informe valores numéricos para os valores do cheque!\n"},
        {"valor sem final", [](TCriteriosCheque& c) {
             c.valor = true;
             c.valorInicial = QStringLiteral("1,00");
         },
         "O valor final do cheque está vazio!\n"},
        {"fornecedor sem código", [](TCriteriosCheque& c) {
             c.fornecedor = true;
             c.filfor = QStringLiteral("001");
         },
         "Preencha o fornecedor portador do cheque!"},
        {"Bradesco sem agência", [](TCriteriosCheque& c) { c.bradesco = true; },
         "Para gerar o arquivo no formato Bradesco é necessário informar a agência filial!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh copy for each case, so one case's fault cannot leak into the next.
        TCriteriosCheque k = Base();
        c.muda(k);
        EXPECT_EQ(VerificaCriteriosCheque(k), c.texto);
    }
}

TEST(RegrasChequesRecebidos, PesquisaDemoradaEDecimais)
{
    TCriteriosCheque c = Base();
    EXPECT_FALSE(PesquisaChequeDemorada(c));
    // A document series alone is too weak a filter and marks the search as slow.
    c.docSerie = QStringLiteral("N1");
    EXPECT_TRUE(PesquisaChequeDemorada(c));
    c.parceiro = true;
    EXPECT_FALSE(PesquisaChequeDemorada(c)) << "a partner limits the search";
    // Completes to two places after the comma, adding the comma when it is missing; "7," shows
    // that a bare trailing comma gets both zeros.
    const char* decimais[][2] = {{"10", "10,00"}, {"25,5", "25,50"}, {"7,", "7,00"}, {"3,25", "3,25"}};
    for (const auto& d : decimais)
        EXPECT_EQ(CompletaDecimaisCheque(QLatin1String(d[0])), QLatin1String(d[1]));
    // Separators of the magnetic line are dropped and the digits keep their order: 8 + 10 + 6 = 24
    // digits.
    EXPECT_EQ(DigitosCmc7(QStringLiteral("<23701220<0000122001>000201]")), "237012200000122001000201");
}

// The statement: zero-filled numbers, the receipt-date floor without date boxes, typed
// values bound (a quote in them never reaches the text), situation "Todos" unfiltered.
TEST(RegrasChequesRecebidos, ConsultaDosCheques)
{
    TCriteriosCheque c = Base();
    // Short numbers are widened before binding: bank to 3 digits, branch to 5, cheque to 6. The
    // invoice number also goes to 6 but with leading blanks, so 77 becomes four blanks and "77".
    c.banco = QStringLiteral("1");
    c.agencia = QStringLiteral("12");
    c.cheque = QStringLiteral("345");
    c.docNota = QStringLiteral("77");
    c.placa = true;
    c.textoPlaca = QStringLiteral("ABC1'23");
    c.documentoParceiro = true;
    // One typed document feeds two binds, one for the customer and one for the cheque, both as a
    // prefix search ending in "%".
    c.documento = QStringLiteral("123");
    c.valor = true;
    c.valorInicial = QStringLiteral("10,00");
    c.valorFinal = QStringLiteral("25,50");
    QVariantMap p;
    // The call also fills p, so the bind checks must come after it. Joining with line breaks lets
    // the checks below look for whole clauses across the list.
    const QString sql = MontaSqlCheques(c, p).join(QLatin1Char('\n'));
    EXPECT_TRUE(sql.startsWith(QStringLiteral("SELECT DISTINCT TO_CHAR('F') AS VIRTUAL,")));
    EXPECT_EQ(p.value("CODBCO").toString(), "001");
    EXPECT_EQ(p.value("CODAGE").toString(), "00012");
    EXPECT_EQ(p.value("NUMCHE").toString(), "000345");
    EXPECT_EQ(p.value("DOCNOT").toString(), "    77");
    EXPECT_EQ(p.value("PLACAS").toString(), "ABC1'23");
    EXPECT_EQ(p.value("DOCCLI").toString(), "123%");
    EXPECT_EQ(p.value("DOCCHE").toString(), "123%");
    EXPECT_EQ(p.value("FLGEST").toString(), "A");
    // The bound amounts are Currency values, not the typed text: "25,50" has to arrive equal to
    // 25.5.
    EXPECT_EQ(p.value("VLRINI").value<Currency>(), Currency(10));
    EXPECT_EQ(p.value("VLRFIM").value<Currency>(), Currency::DoTexto(QStringLiteral("25.5")));
    // Searches for the part before the quote, so a value pasted into the statement would be caught
    // even with its quote doubled.
    EXPECT_FALSE(sql.contains(QStringLiteral("ABC1"))) << "typed values are bound";
    EXPECT_TRUE(sql.contains(QStringLiteral("   AND (CLI.NUMDOC LIKE :DOCCLI OR CHR.NUMDOC LIKE :DOCCHE)")));
    EXPECT_TRUE(sql.contains(QStringLiteral("   AND CHR.DATOPE >= (select min(datope) from zv_chr)")));
    EXPECT_TRUE(sql.endsWith(QStringLiteral("ORDER BY CHR.DATVEN,CHR.CODFIL,CHR.CODBCO,CHR.CODAGE,CHR.NUMCON,CHR.NUMCHE")));

    // The opposite setup: a receipt date is given, so the default floor must disappear, and
    // ordering 1 drops the due date from the sort.
    TCriteriosCheque t = Base();
    t.situacao = QStringLiteral("T");
    t.acao = QStringLiteral("T");
    t.ordenacao = 1;
    t.tipoCheque = tcAPrazo;
    t.recDesde = true;
    t.dRecDesde = QDate(2026, 1, 2);
    QVariantMap pt;
    const QString s2 = MontaSqlCheques(t, pt).join(QLatin1Char('\n'));
    EXPECT_FALSE(pt.contains("FLGEST"));
    EXPECT_FALSE(s2.contains(QStringLiteral("select min(datope)")));
    // The date is written into the text with its own mask, day first and at midnight: 2 January
    // becomes 02/01.
    EXPECT_TRUE(s2.contains(QStringLiteral("   AND CHR.DATOPE >= TO_DATE('02/01/2026 00:00:00','DD/MM/YYYY HH24:MI:SS')")));
    EXPECT_TRUE(s2.contains(QStringLiteral("   AND CHR.DATVEN > TRUNC(Agora())")));
    EXPECT_TRUE(s2.contains(QStringLiteral("   AND CHR.FILFOR IS  NULL AND CHR.SEQFOR IS NULL")));
    EXPECT_TRUE(s2.endsWith(QStringLiteral("ORDER BY CHR.CODFIL,CHR.CODBCO,CHR.CODAGE,CHR.NUMCON,CHR.NUMCHE")));

    // The totals never filter by situation and have no supplier view.
    TCriteriosCheque d = Base();
    // "D" is requested, yet the label for "I" is expected too, because the totals group by
    // situation instead of selecting one.
    d.situacao = QStringLiteral("D");
    QVariantMap ptot;
    const QString tot = MontaSqlTotaisCheques(d, ptot).join(QLatin1Char('\n'));
    EXPECT_FALSE(ptot.contains("FLGEST"));
    EXPECT_FALSE(tot.contains(QStringLiteral("TV_FOR")));
    EXPECT_TRUE(tot.contains(QStringLiteral("WHEN 'D' THEN 'Depositados'")));
    EXPECT_TRUE(tot.contains(QStringLiteral("WHEN 'I' THEN 'Incobrável'")));
    EXPECT_TRUE(tot.endsWith(QStringLiteral(" ) X GROUP BY X.FLGEST, X.SITUACAO \n ORDER BY X.FLGEST  ")));
}

TEST(RegrasChequesRecebidos, PreDesconto)
{
    // Builds amounts from text, so the expected cents are exact and never pass through floating
    // point.
    const auto c = [](const char* s) { return Currency::DoTexto(QLatin1String(s)); };
    struct Caso {
        QList<Currency> valores;
        Currency percentual, taxa;
        Currency liquido;
        QList<Currency> esperados;
    } casos[] = {
        {{c("100"), c("250"), c("250")}, c("2"), c("6"), c("582"), {c("97"), c("242.5"), c("242.5")}},
        {{c("100"), c("50")}, c("10"), Currency(), c("135"), {c("90"), c("45")}},
        // Each share rounds back to 10,00: the first cheque takes the cent of the fee.
        {{c("10"), c("10"), c("10")}, c("0"), c("0.01"), c("29.99"), {c("9.99"), c("10"), c("10")}},
        {{c("1"), c("1"), c("1")}, c("0"), c("1"), c("2"), {c("0.66"), c("0.67"), c("0.67")}},
    };
    // The percentage comes off the sum first, then the fee: 600 less 2% is 588, less 6 is 582; the
    // reverse order would give 582.12. The net is then shared in proportion, 100 × 582 / 600 = 97.
    // In the last case three shares of 0.67 make 2.01 against a net of 2, so the first drops to
    // 0.66.
    for (const Caso& k : casos) {
        const TPreDescontoCheques r = CalculaPreDescontoCheques(k.valores, k.percentual, k.taxa);
        EXPECT_EQ(r.liquido, k.liquido);
        EXPECT_EQ(r.valores, k.esperados);
        Currency soma;
        for (Currency v : r.valores)
            soma += v;
        EXPECT_EQ(soma, r.liquido) << "the values always add up to the net";
    }
    // Exact halves go to the even cent: 1.005 falls to 1.00 and 1.015 rises to 1.02. Ordinary
    // half-up rounding would fail on 1.005 and 2.125.
    const char* arredonda[][2] = {{"1.005", "1"}, {"1.015", "1.02"}, {"1.0149", "1.01"}, {"2.125", "2.12"}, {"-1.005", "-1"}};
    for (const auto& a : arredonda)
        EXPECT_EQ(ArredondaCentavosCheque(c(a[0])), c(a[1])) << a[0];
}

// The typed pre-discount boxes: only numbers, the percentage within 0..100, the fee within
// its money range; empty is zero.
TEST(RegrasChequesRecebidos, CaixasDoPreDesconto)
{
    const QString percentual = QStringLiteral("O percentual de desconto deve ser um número entre 0 e 100!");
    const QString taxa = QStringLiteral("A taxa de serviço deve ser um valor entre 0 e 9.999.999,99!");
    // A null p marks a refused row, for which the output amounts are not checked. Comma and point
    // are both accepted as decimal separator, outer blanks are tolerated, and both upper limits
    // are inclusive.
    const struct {
        const char *percentual, *taxa;
        QString recusa;
        const char *p, *t;
    } casos[] = {
        {"", "", QString(), "0", "0"},
        {"2,5", "6", QString(), "2.5", "6"},
        {" 100 ", "9999999.99", QString(), "100", "9999999.99"},
        {"2,5%", "6", percentual, nullptr, nullptr},
        {"abc", "", percentual, nullptr, nullptr},
        {"100.01", "", percentual, nullptr, nullptr},
        {"-1", "", percentual, nullptr, nullptr},
        {"2", "R$ 6", taxa, nullptr, nullptr},
        {"2", "-0.01", taxa, nullptr, nullptr},
        {"2", "10000000", taxa, nullptr, nullptr},
    };
    for (const auto& c : casos) {
        // Declared inside the loop so that amounts read in an earlier row cannot make a later one
        // pass.
        Currency p, t;
        EXPECT_EQ(LePreDescontoCheques(QLatin1String(c.percentual), QLatin1String(c.taxa), p, t), c.recusa)
            << c.percentual << " / " << c.taxa;
        if (c.p) {
            EXPECT_EQ(p, Currency::DoTexto(QLatin1String(c.p))) << c.percentual;
            EXPECT_EQ(t, Currency::DoTexto(QLatin1String(c.t))) << c.taxa;
        }
    }
}

TEST(RegrasChequesRecebidos, LinhasDosArquivos)
{
    const auto c = [](const char* s) { return Currency::DoTexto(QLatin1String(s)); };
    // One counter serves the whole sequence below, and each result depends on the calls before it;
    // reordering or inserting a call changes the later numbers.
    TContadorArquivoDeposito k;
    EXPECT_EQ(k.Preenche(0, Currency(), QStringLiteral("H|QR#G|")), "H000000");
    EXPECT_EQ(k.Preenche(1, Currency(), QStringLiteral("L|QR#G|")), "L000001");
    // Both placeholders in a detail line receive the same sequence number, which is separate from
    // the line count used by QR#G.
    EXPECT_EQ(k.Preenche(3, c("0.10"), QStringLiteral("D|*#*||*#*|")), "D0000100001");
    EXPECT_EQ(k.Preenche(3, c("0.20"), QStringLiteral("D|*#*|")), "D00002");
    EXPECT_EQ(k.Preenche(3, c("1.999"), QStringLiteral("D|*#*|")), "D00003");
    // The count is 5: the L line, three details and this trailer, with the H line left out. The
    // total is in cents, 10 + 20 + 199 = 229, so 1.999 is cut to 1.99; rounding it would give 230.
    EXPECT_EQ(k.Preenche(5, Currency(), QStringLiteral("T|QR#G||000000000000VR#G|")), "T000005000000000000000229");
    // Kind 9 does not advance the count, which stays at 5. VR#G is left alone here because the
    // twelve zeros belonging to its placeholder are absent.
    EXPECT_EQ(k.Preenche(9, Currency(), QStringLiteral("F|QR#G||VR#G|")), "F000005|VR#G|") << "only the exact placeholders";

    // Amounts are added as whole cents: 1029 + 500 = 1529. The header is the branch with two
    // zeros, 16 digits of total and 24 blanks, 46 characters in all.
    const QString cab = CabecalhoBradesco(QStringLiteral("1234"), CentavosCheque(c("10.29")) + CentavosCheque(c("5")));
    EXPECT_EQ(cab, QStringLiteral("123400") + QStringLiteral("0000000000001529") + QString(24, QLatin1Char(' ')));
    EXPECT_EQ(cab.size(), 46);
    // A short CMC7 is filled with zeros on the right up to 30 characters, then come 16 digits of
    // cents, matching the header's 46.
    EXPECT_EQ(LinhaBradesco(QStringLiteral("123"), 1029), QStringLiteral("123") + QString(27, QLatin1Char('0')) + "0000000000001029");
    const QString trinta(30, QLatin1Char('7'));
    EXPECT_EQ(LinhaBradesco(trinta, 500), trinta + "0000000000000500");
    // Nothing is cut: 32 + 16 = 48, so a caller that needs the fixed 46 must pass at most 30
    // characters.
    EXPECT_EQ(LinhaBradesco(trinta + "12", 1).size(), 48) << "a longer CMC7 grows the line";
}
