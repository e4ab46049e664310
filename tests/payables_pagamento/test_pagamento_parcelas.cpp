// "Pagamento de Contas": the database side of paying payables (updated value without a rate,
// linked current accounts, document keys), the search's shape and checks, and the marking
// rules on the real server: values of a row, permission 48, the other-branch rule, the
// balance panel and the totals after every sequence of marks.
#include "ZVDCTAPAG.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUMensagem.h"

#include <gtest/gtest.h>
#include <memory>

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the global
// namespace, where QString lives, and not move into the unnamed one below. Without it a failed
// comparison would print a QString as a list of characters instead of readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Literals go through UTF-8 because the expected messages carry accents; they must match the
// module's texts character by character.
QString N(const char* t) { return QString::fromUtf8(t); }
// Expected amounts are written as text, so a value such as 103.50 is not first rounded to a binary
// double.
Currency C(const char* t) { return Currency::DoTexto(N(t)); }

// Keys are right-aligned with blanks: supplier to 6, purchase sequence to 10, installment to 2.
// Supplier 9061 has five rows a search finds, in states 'A', '1' and '2'; installment 4 of 906001
// (state 'P') and purchase 906004 (state 'D') are there to be left out. 9062 and 9063 point at
// each other, 9064 has one row in each of three branches, and 9065 carries daily interest.
// Currency 3 of purchase 906003 gets no rate here. Changing a value or adding a row shifts the
// counts and totals the tests expect.
const char* const Cenario = R"SQL(
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, DATOPE, GLOBAL) VALUES
 ('001', '  9061', 'FORNECEDOR UM', 'UM', TIMESTAMP '2024-01-01', 'I'),
 ('001', '  9062', 'FORNECEDOR DOIS', 'DOIS', TIMESTAMP '2024-01-01', 'I'),
 ('001', '  9063', 'FORNECEDOR TRES', 'TRES', TIMESTAMP '2024-01-01', 'I');
UPDATE ZV_CLI SET FILVIN = '001', CODVIN = '  9063' WHERE FILCLI = '001' AND CODCLI = '  9062';
UPDATE ZV_CLI SET FILVIN = '001', CODVIN = '  9062' WHERE FILCLI = '001' AND CODCLI = '  9063';
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, CODMOE, FLGEST) VALUES
 ('001', '    906001', '001', '  9061', '1', '  1', '   906001', TIMESTAMP '2026-12-01', 400, 0, 'A'),
 ('002', '    906002', '001', '  9061', '1', '  1', '   906002', TIMESTAMP '2026-12-01', 50, 0, 'A'),
 ('001', '    906003', '001', '  9061', '1', '  1', '   906003', TIMESTAMP '2026-12-01', 70, 3, 'A'),
 ('001', '    906004', '001', '  9061', '1', '  1', '   906004', TIMESTAMP '2026-12-01', 10, 0, 'D'),
 ('001', '    906005', '001', '  9062', '1', '  1', '   906005', TIMESTAMP '2026-12-01', 40, 0, 'A');
INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT) VALUES
 ('001', '    906001', ' 1', ' 0', TIMESTAMP '2026-12-10', 100, 'A', NULL, 0),
 ('001', '    906001', ' 2', ' 0', TIMESTAMP '2026-12-11', 100, '1', TIMESTAMP '2026-12-20', 100),
 ('001', '    906001', ' 3', ' 0', TIMESTAMP '2026-12-12', 100, '2', TIMESTAMP '2026-12-20', 90),
 ('001', '    906001', ' 4', ' 0', TIMESTAMP '2026-12-13', 100, 'P', TIMESTAMP '2026-12-13', 100),
 ('002', '    906002', ' 1', ' 0', TIMESTAMP '2026-12-10', 50, '2', TIMESTAMP '2026-12-20', 50),
 ('001', '    906003', ' 1', ' 0', TIMESTAMP '2026-12-10', 70, 'A', NULL, 0),
 ('001', '    906004', ' 1', ' 0', TIMESTAMP '2026-12-10', 10, 'A', NULL, 0),
 ('001', '    906005', ' 1', ' 0', TIMESTAMP '2026-12-10', 40, '2', TIMESTAMP '2026-12-20', 40);
INSERT INTO ZV_LIM (FILCLI, CODCLI, TIPCCC, FILPGT, CODPGT) VALUES
 ('001', '  9061', 1, '001', '001'), ('001', '  9061', 2, '001', '001'), ('001', '  9061', 3, '001', '001'),
 ('001', '  9062', 1, '001', '001');
INSERT INTO ZV_CCC (FILCLI, CODCLI, TIPCCC, VLRLAN, STATUS, DATOPE) VALUES
 ('001', '  9061', 1, -10, 'A', TIMESTAMP '2026-12-01'), ('001', '  9061', 2, -20, 'A', TIMESTAMP '2026-12-01'),
 ('001', '  9061', 3, -30, 'A', TIMESTAMP '2026-12-01');
UPDATE TD_FIL SET BAIFIL = '1', BAIOUT = '2' WHERE CODFIL = '001';
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, DATOPE, GLOBAL) VALUES
 ('001', '  9064', 'FORNECEDOR QUATRO', 'QUATRO', TIMESTAMP '2024-01-01', 'I');
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, CODMOE, FLGEST) VALUES
 ('001', '    906006', '001', '  9064', '1', '  1', '   906006', TIMESTAMP '2026-12-01', 30, 0, 'A'),
 ('002', '    906007', '001', '  9064', '1', '  1', '   906007', TIMESTAMP '2026-12-01', 20, 0, 'A'),
 ('003', '    906008', '001', '  9064', '1', '  1', '   906008', TIMESTAMP '2026-12-01', 10, 0, 'A');
INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT) VALUES
 ('001', '    906006', ' 1', ' 0', TIMESTAMP '2026-12-10', 30, 'A', NULL, 0),
 ('002', '    906007', ' 1', ' 0', TIMESTAMP '2026-12-10', 20, '2', TIMESTAMP '2026-12-20', 20),
 ('003', '    906008', ' 1', ' 0', TIMESTAMP '2026-12-10', 10, '2', TIMESTAMP '2026-12-20', 10);
INSERT INTO ZV_LIM (FILCLI, CODCLI, TIPCCC, FILPGT, CODPGT) VALUES ('001', '  9064', 1, '001', '001');
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, DATOPE, GLOBAL) VALUES
 ('001', '  9065', 'FORNECEDOR JUROS', 'JUROS', TIMESTAMP '2024-01-01', 'I');
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, CODMOE, FLGEST,
                    VLTXJU, INCOJU, INTPJU) VALUES
 ('001', '    906009', '001', '  9065', '1', '  1', '   906009', TIMESTAMP '2026-12-01', 100, 0, 'A', 0.4375, 'D', 'S');
INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT) VALUES
 ('001', '    906009', ' 1', ' 0', TIMESTAMP '2026-12-10', 100, 'A', NULL, 0);
INSERT INTO ZV_CCC (FILCLI, CODCLI, TIPCCC, VLRLAN, STATUS, DATOPE) VALUES
 ('001', '  9064', 1, -5, 'A', TIMESTAMP '2026-12-01');
)SQL";

// Chosen between the due date of most rows (10 December) and the stored payment date of the
// scheduled and authorised ones (20 December). That gives eight days of interest on 906009 and
// lets a test tell a payment date filled in by the search from one kept from the table.
QDate DiaPagamento() { return QDate(2026, 12, 18); }

// No situation is set, so the search falls back on its own list of states. Ordering 3 sorts by
// branch first, which the mark-all cases over branches 001, 002 and 003 depend on for the order of
// their warnings.
TCriteriosPagamento CriteriosFornecedor(const char* codfor)
{
    TCriteriosPagamento c;
    c.parceiro = true;
    c.filPar = N("001");
    // The column holds the code padded to 6, so "9061" has to become "  9061" to match.
    c.codPar = CompletaCodigoPagar(N(codfor), 6);
    c.ordenacao = 3;
    c.dataPagamento = DiaPagamento();
    return c;
}

// Each test gets a new module, while the scenario is loaded once for the whole suite. A test that
// changes table rows therefore puts them back at its end, or the tests after it would start from
// other data.
class PagamentoParcelas : public ZVDatabaseTest {
public:
    // Hides the base class's static function of the same name, so it has to call that one itself,
    // and does so before the scenario goes through the connection.
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        Conexao()->ExecSQL(N(Cenario));
    }
    void SetUp() override
    {
        // Messages are collected instead of shown, and a question gets whatever `resposta` holds
        // at that moment. A test can thus check the exact texts and answer OK or Cancel without a
        // window.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem;
            return resposta;
        });
        // The paying branch is 001 and permission 48 is granted, so marks are free of refusals
        // unless a test changes one of these or looks at another branch.
        dm = std::make_unique<TdmContasAPagar>(nullptr, Conexao());
        dm->Filial = N("001");
        dm->Permissao48 = true;
    }
    // The handler captures this fixture, which GoogleTest destroys after the test, so it must be
    // removed here. The module goes first, while a message from its destruction could still reach
    // a live handler.
    void TearDown() override
    {
        dm.reset();
        DefineRespostaMensagens(nullptr);
    }
public:
    // Moves to the installment "<branch>/<sequence> <number>" of the result.
    bool Vai(const char* codfil, const char* sequen, const char* numpar)
    {
        // SUBPAR is not part of the key because it is ' 0' throughout the scenario. The result is
        // false when the row is not in the search, which the tests also use to prove that a row
        // was left out.
        return dm->DimContas->Locate({N("CODFIL"), N("SEQUEN"), N("NUMPAR")},
                                     {N(codfil), PreencheSeq(sequen), CompletaCodigoPagar(N(numpar), 2)});
    }
    static QString PreencheSeq(const char* s) { return CompletaCodigoPagar(N(s), 10); }
    // Reads the current row, so the value depends on the last Vai() or on where the last operation
    // left the cursor.
    Currency Valor(const char* campo) const { return dm->DimContas->FieldByName(N(campo)).AsCurrency(); }
    // The invariant: the paid total and the pending count as the rows say.
    void ConfereTotais(const std::string& onde)
    {
        // The sum is built again from the rows, independently of the running totals the module
        // adjusts at each mark, so a missed or doubled adjustment shows up as a difference.
        Currency soma;
        int pendentes = 0;
        TZQuery* q = dm->DimContas;
        // Filter and position are saved and put back because this check runs between the steps of
        // a sequence; a moved cursor would make the next mark hit another row.
        const bool filtrado = q->Filtered();
        const TZBookmark atual = q->GetBookmark(); // the next step works on the row it was on
        // Rows tied to a document can be hidden by the filter and still belong to the paid total,
        // so the count has to run over the unfiltered rows.
        q->SetFiltered(false);
        for (int i = 0, n = q->RecordCount(); i < n; ++i) {
            // VIRTUAL is 'T' on a marked row, tied to a document or not. PROCESSA is 'T' just
            // while the mark is pending, so a tied row adds its value to the total but nothing to
            // the count.
            if (q->ValorLinha(i, q->IndiceCampo(N("VIRTUAL"))).toString() != N("T"))
                continue;
            soma += CurrencyDeVariant(q->ValorLinha(i, q->IndiceCampo(N("VLRPGT"))));
            if (q->ValorLinha(i, q->IndiceCampo(N("PROCESSA"))).toString() == N("T"))
                ++pendentes;
        }
        q->SetFiltered(filtrado);
        q->GotoBookmark(atual);
        EXPECT_EQ(dm->TotalPago, soma) << onde;
        EXPECT_EQ(dm->QtdePendentes, pendentes) << onde;
    }
    std::unique_ptr<TdmContasAPagar> dm;
    // Grows through the whole test; a test clears it right before the action whose messages it
    // compares.
    QStringList mensagens;
    int resposta = idOK;
};

} // namespace

// The database routines the window relies on.
TEST_F(PagamentoParcelas, RotinasDoBanco)
{
    TZConnection* c = Conexao();
    // A currency without a rate at the date: 0, not an error.
    EXPECT_EQ(c->ExecSQLScalar(N("SELECT CALCPAGATU('001', '    906003', ' 1', ' 0', 0, TIMESTAMP '2026-12-18')")).toDouble(), 0.0);
    // Purchase 906001 has no interest data, so its installment 1 is still worth 100 eight days
    // after the due date.
    EXPECT_EQ(c->ExecSQLScalar(N("SELECT CALCPAGATU('001', '    906001', ' 1', ' 0', 0, TIMESTAMP '2026-12-18')")).toDouble(),
              100.0);
    // Balance of a type with 3 or 4 arguments; a mutual link fails with the server's words.
    EXPECT_EQ(c->ExecSQLScalar(N("SELECT SaldoCCVinculados('001', '  9061', 2)")).toDouble(), -20.0);
    // The same routine with NULL as fourth argument must also resolve and give the plain balance
    // of the type, here the single movement of -30.
    EXPECT_EQ(c->ExecSQLScalar(N("SELECT SaldoCCVinculados('001', '  9061', 3, NULL)")).toDouble(), -30.0);
    // Supplier 9062 is linked to 9063 and 9063 back to 9062, so following the links never ends.
    // Reaching ADD_FAILURE means the call returned a balance instead of failing.
    try {
        c->ExecSQLScalar(N("SELECT SaldoCCVinculados('001', '  9062', 1)"));
        ADD_FAILURE() << "a mutual link must fail";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(N("infinite recursion detected"))) << e.Message().toStdString();
    }
    // A payment document's key: the sequence right-aligned to 10.
    c->ExecSQL(N("SELECT SETVAL('SQDOP', 26)"));
    c->ExecSQL(N("INSERT INTO ZV_DOP (CODFIL, FLGEST, VLRDOC) VALUES ('001', 'A', 10)"));
    EXPECT_EQ(c->ExecSQLScalar(N("SELECT SEQUEN FROM TV_DPG WHERE VLRDOC = 10")).toString(), N("        27"));
    // The row is found by its value, so it must not stay behind for a later run of the same query.
    c->ExecSQL(N("DELETE FROM ZV_DOP WHERE VLRDOC = 10"));
}

// An empty result means the search may go ahead. Each failing case breaks a single condition, so
// the text tells which check answered. A supplier alone is enough without a situation, as the
// second case shows.
TEST(PesquisaPagamento, ChecagensNaOrdem)
{
    struct Caso {
        const char* nome;
        bool situacao, parceiro, data;
        // -1 stands for no ordering chosen; 0 is already a valid one, so it cannot serve as the
        // empty value.
        int ordenacao;
        const char* mensagem;
    } casos[] = {
        {"tudo", true, false, true, 0, ""},
        {"sem situação com fornecedor", false, true, true, 1, ""},
        {"sem situação nem fornecedor", false, false, true, 0, "Escolha pelo menos uma situação!"},
        {"sem data", true, false, false, 0, "Data de pagamento é necessária para efetuar as baixas!"},
        {"sem ordenação", true, false, true, -1, "Informe a ordenação!"},
    };
    for (const Caso& k : casos) {
        TCriteriosPagamento c;
        // A situation counts as chosen when the list holds at least one condition; its text is not
        // looked at in this test.
        if (k.situacao)
            c.condicoesData << N("PAG.FLGEST = 'A' AND PAG.DATVEN IS NULL ");
        c.parceiro = k.parceiro;
        c.filPar = N("001");
        c.codPar = N("     7");
        c.ordenacao = k.ordenacao;
        if (k.data)
            c.dataPagamento = DiaPagamento();
        EXPECT_EQ(ValidaPesquisaPagamento(c), N(k.mensagem)) << k.nome;
    }
}

// Situations OR'ed in one pair of parentheses, the states of a search without them, the
// payment date everywhere, the ordering per item, typed values bound.
TEST(PesquisaPagamento, FormaDoComando)
{
    TCriteriosPagamento c = CriteriosFornecedor("7");
    c.documento = true;
    c.numnot = CompletaCodigoPagar(N("45"), 9);
    // A series with quotes in it must come out unchanged as a parameter value and must not appear
    // in the command text, otherwise it would change the condition.
    c.codser = N("1' OR '1'='1");
    QVariantMap p;
    QString sql = MontaSqlPagamento(c, p).join(QLatin1Char('\n'));
    // With no situation given, the search limits itself to scheduled, authorised and open
    // installments; once conditions are given, this list must disappear, as checked further down.
    EXPECT_TRUE(sql.contains(N("AND PAG.FLGEST IN ('2','1','A')")));
    // The date placeholder must be gone from the finished command. The payment date, 18122026 in
    // DDMMYYYY form, takes its place at exactly two points.
    EXPECT_FALSE(sql.contains(N("*DATCAL*")));
    EXPECT_EQ(sql.count(N("TO_DATE('18122026','DDMMYYYY')")), 2);
    EXPECT_EQ(p.value(N("CODFOR")).toString(), N("     7"));
    EXPECT_EQ(p.value(N("DOC_NUMNOT")).toString(), N("       45"));
    EXPECT_EQ(p.value(N("DOC_CODSER")).toString(), N("1' OR '1'='1"));
    EXPECT_FALSE(sql.contains(N("OR '1'='1")));

    c.documento = false; // values left in the document edits are ignored
    c.condicoesData = {N("A1"), N("B2")};
    // The map is filled by the call, so the document values of the first command would otherwise
    // still be in it and hide whether the second one adds them.
    p.clear();
    sql = MontaSqlPagamento(c, p).join(QLatin1Char('\n'));
    EXPECT_TRUE(sql.contains(N("AND (A1 OR B2)")));
    EXPECT_FALSE(sql.contains(N("FLGEST IN")));
    EXPECT_FALSE(p.contains(N("DOC_NUMNOT")));

    // The index in this array is the value of `ordenacao`. The ORDER BY is the last line of the
    // command, and the common ending by note, installment and sub-installment keeps the parts of
    // one purchase together.
    const char* ordens[] = {"ORDER BY PAG.DATVEN, PAG.CODFIL", "ORDER BY CLI.ULTNOM, PAG.CODFIL",
                            "ORDER BY CLI.NOMCLI, PAG.CODFIL", "ORDER BY PAG.CODFIL"};
    for (int i = 0; i < 4; ++i) {
        c.ordenacao = i;
        EXPECT_TRUE(MontaSqlPagamento(c, p).last().startsWith(N(ordens[i]))) << i;
        EXPECT_TRUE(MontaSqlPagamento(c, p).last().endsWith(N("COM.NUMNOT, PAG.NUMPAR, PAG.SUBPAR"))) << i;
    }
}

// Open, scheduled and authorised rows of the supplier, never a purchase in state 'D' or a
// paid one; open rows take the corrected value and the payment date, the others keep theirs.
TEST_F(PagamentoParcelas, PesquisaEPreparacao)
{
    // The five are installments 1, 2 and 3 of 906001, plus 906002 and 906003. The next two checks
    // name the rows that must be absent: one for the state of its purchase, the other for its own
    // state.
    ASSERT_EQ(dm->Pesquisa(CriteriosFornecedor("9061")), 5);
    EXPECT_FALSE(Vai("001", "906004", "1"));
    EXPECT_FALSE(Vai("001", "906001", "4"));
    ASSERT_TRUE(Vai("001", "906001", "1"));
    // The table holds 0 as the paid value of this open row; the 100 comes from the corrected
    // value.
    EXPECT_EQ(Valor("VLRPGT"), C("100"));
    EXPECT_EQ(dm->DimContas->FieldByName(N("DATPGT")).AsDateTime().date(), DiaPagamento());
    EXPECT_EQ(dm->DimContas->FieldByName(N("DOCUME")).AsString(), N("Documento: 001/  9061   1/1-906001"));
    // An authorised row: the 90 and 20 December stored with it must survive, although the
    // corrected value is 100 and the search date is the 18th.
    ASSERT_TRUE(Vai("001", "906001", "3"));
    EXPECT_EQ(Valor("VLRPGT"), C("90"));
    EXPECT_EQ(dm->DimContas->FieldByName(N("DATPGT")).AsDateTime().date(), QDate(2026, 12, 20));
    // In currency 3 without a rate the corrected value is 0, and the display text says so instead
    // of showing a zero that looks like an amount.
    ASSERT_TRUE(Vai("001", "906003", "1"));
    EXPECT_EQ(Valor("VLRCOR"), Currency());
    EXPECT_EQ(TextoValorCorrigido(Valor("VLRCOR")), N("<Sem Câmbio>"));
    EXPECT_EQ(dm->TotalCorrigido, C("350")); // 100 + 100 + 100 + 50 + 0
    // Rows already have a paid value after the search, yet the total stays at zero until one is
    // marked.
    EXPECT_EQ(dm->TotalPago, Currency());

    TCriteriosPagamento c = CriteriosFornecedor("9061");
    // Given conditions replace the default states. Installment 3 of 906001 and the one of 906002
    // are authorised with payment on 20 December, hence 2.
    c.condicoesData << N("PAG.FLGEST = '2' AND PAG.DATPGT >= TO_DATE('01/12/2026','DD/MM/YYYY')");
    EXPECT_EQ(dm->Pesquisa(c), 2);
    c.codPar = CompletaCodigoPagar(N("9999"), 6);
    EXPECT_EQ(dm->Pesquisa(c), 0);
    // With no rows found the dataset is left closed, so a caller must check the count before
    // moving in it or reading fields.
    EXPECT_FALSE(dm->DimContas->Active());
}

// What is typed on a marked row: discount or surcharge, partial balance, next due date.
TEST_F(PagamentoParcelas, ValoresDaLinha)
{
    // Eight days late at 0.4375% a day: corrected 103.50, the surcharge once marked.
    ASSERT_EQ(dm->Pesquisa(CriteriosFornecedor("9065")), 1);
    // 100 x 0.4375% x 8 days = 3.50 of simple interest; compounding would give about 3.55.
    EXPECT_EQ(Valor("VLRCOR"), C("103.50"));
    EXPECT_EQ(Valor("VLRPGT"), C("103.50"));
    ASSERT_TRUE(dm->MarcaLinha());
    EXPECT_EQ(Valor("VLRDES"), C("3.50"));

    ASSERT_EQ(dm->Pesquisa(CriteriosFornecedor("9061")), 5);
    ASSERT_TRUE(Vai("001", "906001", "1"));
    ASSERT_TRUE(dm->MarcaLinha());
    EXPECT_EQ(Valor("VLRDES"), Currency());
    // The difference is paid value plus remaining balance minus installment value: 103.50 + 0 -
    // 100 = 3.50, positive for a surcharge and negative for a discount.
    dm->AlteraValorPago(C("103.50"));
    EXPECT_EQ(Valor("VLRDES"), C("3.50"));
    EXPECT_EQ(dm->TotalPago, C("103.50"));
    // Paying 80 and leaving 20 open covers the 100 exactly, so the difference returns to zero: the
    // missing 20 is a balance, not a discount. The balance also makes the row partial and gives it
    // a next due date, starting from the installment's own.
    dm->AlteraValorPago(C("80"));
    dm->AlteraSaldo(C("20"));
    EXPECT_EQ(dm->DimContas->FieldByName(N("PARCIAL")).AsString(), N("T"));
    EXPECT_EQ(dm->DimContas->FieldByName(N("DATPRX")).AsDateTime().date(), QDate(2026, 12, 10));
    EXPECT_EQ(Valor("VLRDES"), Currency());
    // A date before the installment's due date of 10 December is not taken and the due date stays.
    // A later one is accepted, and an empty one falls back to the due date again.
    dm->AlteraProximoVencimento(QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    EXPECT_EQ(dm->DimContas->FieldByName(N("DATPRX")).AsDateTime().date(), QDate(2026, 12, 10));
    dm->AlteraProximoVencimento(QDateTime(QDate(2027, 1, 5), QTime(0, 0)));
    EXPECT_EQ(dm->DimContas->FieldByName(N("DATPRX")).AsDateTime().date(), QDate(2027, 1, 5));
    dm->AlteraProximoVencimento(QDateTime());
    EXPECT_EQ(dm->DimContas->FieldByName(N("DATPRX")).AsDateTime().date(), QDate(2026, 12, 10));
    // A negative payment is brought up to 0. With the balance of 20 still there the difference is
    // 0 + 20 - 100 = -80.
    dm->AlteraValorPago(C("-5"));
    EXPECT_EQ(Valor("VLRPGT"), Currency());
    EXPECT_EQ(Valor("VLRDES"), C("-80"));
    // Taking the balance away ends the partial payment, so the next due date must be cleared along
    // with the flag.
    dm->AlteraSaldo(Currency());
    EXPECT_EQ(dm->DimContas->FieldByName(N("PARCIAL")).AsString(), N("F"));
    EXPECT_TRUE(dm->DimContas->FieldByName(N("DATPRX")).IsNull());
    ConfereTotais("valores");

    // A balance in a currency without a rate cannot be converted: the mark and the typed
    // balance are refused with the server's message, the row stays as it was.
    Conexao()->ExecSQL(N("UPDATE ZV_PAG SET VLRDIF = 5 WHERE SEQUEN = '    906003'"));
    // The balance was changed straight in the table, so the search has to run again for the row in
    // memory to carry it.
    ASSERT_EQ(dm->Pesquisa(CriteriosFornecedor("9061")), 5);
    ASSERT_TRUE(Vai("001", "906003", "1"));
    mensagens.clear();
    EXPECT_FALSE(dm->MarcaLinha());
    dm->AlteraSaldo(C("7"));
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_TRUE(mensagens[0].contains(N("Cotação da moeda 3 não cadastrada"))) << mensagens[0].toStdString();
    // A refusal must leave no half-done mark: flags and balance as before, and the dataset back in
    // browse state. A row left in edit could be posted by the next movement of the cursor.
    EXPECT_FALSE(dm->Marcada());
    EXPECT_EQ(dm->DimContas->FieldByName(N("PROCESSA")).AsString(), N("F"));
    EXPECT_EQ(Valor("VLRDIF"), C("5"));
    EXPECT_EQ(dm->DimContas->State(), TZDataSetState::dsBrowse);
    ConfereTotais("sem câmbio");
    // With a rate the balance converts on the server, exactly.
    Conexao()->ExecSQL(N("INSERT INTO ZV_CAM (CODMOE, DATREF, VLRREF) VALUES (3, TIMESTAMP '2027-01-01', 6.125)"));
    // The rate dated 1 January applies on 1 February, as the latest one known by then. 20.02 x
    // 6.125 = 122.6225 uses all four decimals, so rounding to cents on the way would show.
    EXPECT_EQ(ConverteMoeda(N("3"), N("0"), QDateTime(QDate(2027, 2, 1), QTime(0, 0)), C("20.02"), Conexao()), C("122.6225"));
    // Other tests need currency 3 without a rate and this installment without a balance, so both
    // changes are undone.
    Conexao()->ExecSQL(N("DELETE FROM ZV_CAM WHERE CODMOE = 3 AND DATREF = TIMESTAMP '2027-01-01'"));
    Conexao()->ExecSQL(N("UPDATE ZV_PAG SET VLRDIF = 0 WHERE SEQUEN = '    906003'"));
}

// Permission 48 and the branch rule, for one mark and for mark all.
TEST_F(PagamentoParcelas, PermissaoEFilial)
{
    // Without permission 48 a row must be in state '2' to be marked; open and scheduled ones are
    // refused. For a row of another branch, BAIFIL of the paying branch decides: '0' lets it pass
    // silently, '1' marks it with a warning, '2' refuses it.
    struct Caso {
        const char* nome;
        bool permissao;
        const char* baifil;
        const char* sequen;
        const char* numpar;
        bool marca;
        const char* aviso;
    } casos[] = {
        {"sem 48, aberta", false, "1", "906001", "1", false, "Você não tem permissão para pagar contas não autorizadas."},
        {"sem 48, programada", false, "1", "906001", "2", false, "Você não tem permissão para pagar contas não autorizadas."},
        {"sem 48, autorizada", false, "1", "906001", "3", true, ""},
        {"outra filial avisa", true, "1", "906002", "1", true, "Você está pagando uma parcela de uma outra Filial/Empresa."},
        {"outra filial recusa", true, "2", "906002", "1", false,
         "Esta filial não tem permissão para pagar parcelas de uma outra Filial/Empresa!"},
        {"outra filial livre", true, "0", "906002", "1", true, ""},
    };
    for (const Caso& k : casos) {
        Conexao()->ExecSQL(N("UPDATE TD_FIL SET BAIFIL = '%1' WHERE CODFIL = '001'").arg(N(k.baifil)));
        dm->Permissao48 = k.permissao;
        // Searching again for each case drops the mark of the previous one, so totals and messages
        // belong to this case alone.
        ASSERT_EQ(dm->Pesquisa(CriteriosFornecedor("9061")), 5) << k.nome;
        mensagens.clear();
        // The table gives no branch: 906002 is the one purchase in it that belongs to 002.
        ASSERT_TRUE(Vai(QString(N(k.sequen)) == N("906002") ? "002" : "001", k.sequen, k.numpar)) << k.nome;
        EXPECT_EQ(dm->MarcaLinha(), k.marca) << k.nome;
        // The return value and the state of the row are checked apart, since a refused mark must
        // not leave the row marked.
        EXPECT_EQ(dm->Marcada(), k.marca) << k.nome;
        EXPECT_EQ(mensagens, *k.aviso ? QStringList{N(k.aviso)} : QStringList()) << k.nome;
        ConfereTotais(k.nome);
    }

    // Mark all without 48 and with a refusing branch: only own authorised rows; the
    // warnings once each, in order.
    Conexao()->ExecSQL(N("UPDATE TD_FIL SET BAIFIL = '2' WHERE CODFIL = '001'"));
    dm->Permissao48 = false;
    ASSERT_EQ(dm->Pesquisa(CriteriosFornecedor("9061")), 5);
    mensagens.clear();
    // Three rows lack authorisation and one belongs to the other branch, yet each reason is
    // reported once. What remains is installment 3 of 906001, with its 90.
    dm->MarcaTodos();
    EXPECT_EQ(mensagens, (QStringList{N("Esta filial não tem permissão para efetuar pagamento(s) de outra(s) Filial(is)/Empresa(s)!"),
                                      N("Você não tem permissão para pagar contas não autorizadas.")}));
    EXPECT_EQ(dm->QtdePendentes, 1);
    EXPECT_EQ(dm->TotalPago, C("90"));
    ConfereTotais("marca todos");

    // Mark all over branches 001 (open), 002 (same company) and 003 (another company): each
    // warned row, then the three summaries in order. Once 002 is refused, 003 is left
    // unmarked in that run although its own rule lets it be paid.
    struct Lote {
        const char* nome;
        bool permissao;
        const char* baifil;
        const char* baiout;
        QStringList avisos;
        QStringList marcadas;
    } lotes[] = {
        {"três avisos", false, "1", "2",
         {N("Você está pagando uma parcela de uma outra Filial/Empresa."),
          N("Você está pagando parcela(s) de outra(s) Filial(is)/Empresa(s)."),
          N("Esta filial não tem permissão para efetuar pagamento(s) de outra(s) Filial(is)/Empresa(s)!"),
          N("Você não tem permissão para pagar contas não autorizadas.")},
         {N("002")}},
        {"recusa para as outras filiais", true, "2", "0",
         {N("Esta filial não tem permissão para efetuar pagamento(s) de outra(s) Filial(is)/Empresa(s)!")}, {N("001")}},
    };
    for (const Lote& k : lotes) {
        Conexao()->ExecSQL(N("UPDATE TD_FIL SET BAIFIL = '%1', BAIOUT = '%2' WHERE CODFIL = '001'").arg(N(k.baifil), N(k.baiout)));
        dm->Permissao48 = k.permissao;
        ASSERT_EQ(dm->Pesquisa(CriteriosFornecedor("9064")), 3) << k.nome;
        mensagens.clear();
        dm->MarcaTodos();
        EXPECT_EQ(mensagens, k.avisos) << k.nome;
        // Gathers the branches of the marked rows in result order, so the comparison shows which
        // rows were marked and not just how many.
        QStringList marcadas;
        for (dm->DimContas->First(); !dm->DimContas->Eof(); dm->DimContas->Next())
            if (dm->Marcada())
                marcadas << dm->DimContas->FieldByName(N("CODFIL")).AsString();
        EXPECT_EQ(marcadas, k.marcadas) << k.nome;
        ConfereTotais(k.nome);
    }
    mensagens.clear();
    // The settings of the last case are still in force: BAIFIL refuses branch 002, while BAIOUT
    // '0' leaves 003 free, without even a warning.
    ASSERT_TRUE(Vai("003", "906008", "1"));
    EXPECT_TRUE(dm->MarcaLinha()) << "alone, the other company's row may be paid";
    EXPECT_TRUE(mensagens.isEmpty());
    // Back to the scenario's values, since the branch record is shared with the other tests.
    Conexao()->ExecSQL(N("UPDATE TD_FIL SET BAIFIL = '1', BAIOUT = '2' WHERE CODFIL = '001'"));
}

// The invariant after every sequence of marks, unmarks, edits and tied rows.
TEST_F(PagamentoParcelas, TotaisAposCadaSequencia)
{
    using Passo = std::function<void(PagamentoParcelas&)>;
    // Builds a step that moves to a row. A failed ASSERT leaves just this lambda, so the sequence
    // goes on from the row it was on.
    const auto vai = [](const char* f, const char* s, const char* p) {
        return [=](PagamentoParcelas& t) { ASSERT_TRUE(t.Vai(f, s, p)); };
    };
    const Passo marca = [](PagamentoParcelas& t) { t.dm->MarcaLinha(false); };
    const Passo desmarca = [](PagamentoParcelas& t) { t.dm->DesmarcaLinha(); };
    const Passo todos = [](PagamentoParcelas& t) { t.dm->MarcaTodos(); };
    const Passo nenhum = [](PagamentoParcelas& t) { t.dm->DesmarcaTodos(); };
    const Passo inverte = [](PagamentoParcelas& t) { t.dm->Inverte(); };
    // Types 60 over the 100 of the row; marking all afterwards must not overwrite it, hence 60 +
    // 100 + 90 + 50 + 0 = 300.
    const Passo paga60 = [](PagamentoParcelas& t) { t.dm->AlteraValorPago(C("60")); };
    // Ties the current marked row to a document, as the document generation does.
    const Passo vincula = [](PagamentoParcelas& t) { t.dm->VinculaDocumento(N("001"), N("       999")); };
    // Changes no row: it sets the answer for questions asked by later steps, so it has to come
    // before the unmark it is meant for.
    const Passo cancela = [](PagamentoParcelas& t) { t.resposta = idCancel; };
    const Passo ok = [](PagamentoParcelas& t) { t.resposta = idOK; };
    const Passo pendentes = [](PagamentoParcelas& t) { t.dm->AplicaFiltro(TFiltroPagamento::Selecionadas); };
    // The list as it opens: rows tied to a document hidden.
    const Passo naoProcessadas = [](PagamentoParcelas& t) { t.dm->AplicaFiltro(TFiltroPagamento::NaoProcessadas); };
    // Looks at the messages gathered since the case began, so it belongs after the step that might
    // have asked.
    const Passo semPergunta = [](PagamentoParcelas& t) {
        EXPECT_FALSE(t.mensagens.contains(N("Cancelar esta operação ?"))) << "a hidden tied row is not visited";
    };
    // Marking all gives 100 + 100 + 90 + 50 + 0 = 340. Tying a row lowers the pending count but
    // keeps its value, so one tied row plus mark all ends at 4 and 340. Invert works on the rows
    // the filter shows: with just the marked one visible it ends at 0, and a hidden tied row stays
    // as it is. That hidden row also keeps its supplier in the balance panel.
    struct Caso {
        const char* nome;
        std::vector<Passo> passos;
        int pendentes;
        const char* total;
        int painel = -1; // balance panel rows at the end (-1: not checked)
    } casos[] = {
        {"marca e desmarca", {vai("001", "906001", "1"), marca, desmarca}, 0, "0"},
        {"marca duas vezes", {vai("001", "906001", "1"), marca, marca}, 1, "100"},
        {"marca todos duas vezes", {todos, todos}, 5, "340"},
        {"edita e marca todos", {vai("001", "906001", "1"), marca, paga60, todos}, 5, "300"},
        {"inverte duas vezes", {vai("001", "906001", "1"), marca, inverte, inverte}, 1, "100"},
        {"vinculada fica em desmarca cancelado",
         {vai("001", "906001", "2"), marca, vincula, cancela, desmarca}, 0, "100"},
        {"vinculada liberada", {vai("001", "906001", "2"), marca, vincula, ok, desmarca}, 0, "0"},
        {"vinculada conta em marca todos", {vai("001", "906001", "2"), marca, vincula, todos}, 4, "340"},
        {"desmarca todos para na vinculada",
         {vai("001", "906001", "2"), marca, vincula, vai("001", "906001", "1"), marca, cancela, nenhum}, 0, "100"},
        {"desmarca todos com filtro", {todos, pendentes, nenhum}, 0, "0"},
        {"inverte com filtro", {vai("001", "906001", "1"), marca, pendentes, inverte}, 0, "0", 0},
        {"desmarca todos com vinculada escondida", {vai("001", "906001", "2"), marca, vincula, naoProcessadas, nenhum},
         0, "100", 1},
        {"desmarca a última visível com vinculada escondida",
         {vai("001", "906001", "2"), marca, vincula, vai("001", "906001", "1"), marca, naoProcessadas,
          vai("001", "906001", "1"), desmarca},
         0, "100", 1},
        {"inverte com vinculada escondida",
         {vai("001", "906001", "2"), marca, vincula, naoProcessadas, inverte, semPergunta}, 4, "340", 1},
        {"inverte desmarca e some do painel", {vai("001", "906001", "1"), marca, naoProcessadas, inverte, inverte},
         1, "100", 1},
        {"inverte tudo de volta", {todos, inverte}, 0, "0", 0},
    };
    for (const Caso& k : casos) {
        // A case may have left the answer at Cancel, so it is set back before the next one starts.
        resposta = idOK;
        mensagens.clear();
        SCOPED_TRACE(k.nome);
        ASSERT_EQ(dm->Pesquisa(CriteriosFornecedor("9061")), 5) << k.nome;
        for (const Passo& p : k.passos) {
            p(*this);
            // Checked after each step and not just at the end, because two wrong adjustments can
            // cancel out over a sequence.
            ConfereTotais(k.nome);
        }
        EXPECT_EQ(dm->QtdePendentes, k.pendentes) << k.nome;
        EXPECT_EQ(dm->TotalPago, C(k.total)) << k.nome;
        if (k.painel >= 0)
            EXPECT_EQ(dm->vt_SaldoCC->RecordCount(), k.painel) << k.nome;
    }
}

// One panel row per marked supplier, gone with its last mark; a mutual link warns once per
// search and the mark stands.
TEST_F(PagamentoParcelas, PainelDeSaldos)
{
    TCriteriosPagamento c = CriteriosFornecedor("9061");
    ASSERT_EQ(dm->Pesquisa(c), 5);
    ASSERT_TRUE(Vai("001", "906001", "1"));
    dm->MarcaLinha();
    ASSERT_TRUE(Vai("001", "906001", "3"));
    dm->MarcaLinha();
    // Two marked rows of one supplier share a panel row, so the balance is not counted twice. The
    // movements of -10, -20 and -30 show as a total of 60, with the sign turned.
    EXPECT_EQ(dm->vt_SaldoCC->RecordCount(), 1);
    EXPECT_EQ(dm->TotalSaldoCC, C("60"));
    // The cursor is still on installment 3. Installment 1 remains marked, so the supplier must
    // stay in the panel until that one goes too.
    dm->DesmarcaLinha();
    EXPECT_EQ(dm->vt_SaldoCC->RecordCount(), 1);
    ASSERT_TRUE(Vai("001", "906001", "1"));
    dm->DesmarcaLinha();
    EXPECT_EQ(dm->vt_SaldoCC->RecordCount(), 0);
    EXPECT_EQ(dm->TotalSaldoCC, Currency());

    dm->MarcaLinha();
    mensagens.clear();
    // One line per account type, with positive amounts and a decimal comma. The opening is in the
    // singular for one supplier and in the plural for several, as the next part checks.
    EXPECT_EQ(dm->AvisaAntecipacoes(),
              N("Parceiro selecionado possui antecipações ou débitos abertos em C/C: \n\n[FORNECEDOR UM]\n"
                " - TipoConta 1 - Valor: R$ 10,00\n - TipoConta 2 - Valor: R$ 20,00\n - TipoConta 3 - Valor: R$ 30,00\n\n"
                "Verifique se devem ser usados para realizar o pagamento."));

    // One document for rows of two suppliers, hidden once tied: the notice still names both,
    // and freeing the document clears both panel rows.
    TCriteriosPagamento dois = CriteriosFornecedor("9061");
    // With no supplier given, a condition has to select the rows: the open installment of 906001
    // and that of 906006, which belong to different suppliers.
    dois.parceiro = false;
    dois.condicoesData << N("PAG.FLGEST = 'A' AND PAG.SEQUEN IN ('    906001', '    906006')");
    ASSERT_EQ(dm->Pesquisa(dois), 2);
    for (const char* s : {"906001", "906006"}) {
        ASSERT_TRUE(Vai("001", s, "1"));
        ASSERT_TRUE(dm->MarcaLinha());
        // Both rows get the same document number, which is what links them when one is unmarked
        // later.
        dm->VinculaDocumento(N("001"), N("       998"));
    }
    EXPECT_EQ(dm->vt_SaldoCC->RecordCount(), 2);
    dm->AplicaFiltro(TFiltroPagamento::NaoProcessadas);
    // No row is visible now, so a notice built by walking the filtered list would come out empty.
    EXPECT_EQ(dm->DimContas->RecordCount(), 0);
    const QString aviso = dm->AvisaAntecipacoes();
    EXPECT_TRUE(aviso.startsWith(N("Parceiros selecionados possuem"))) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(N("[FORNECEDOR QUATRO]\n - TipoConta 1 - Valor: R$ 5,00\n"))) << aviso.toStdString();
    // The filter has to come off before the tied row can be found and unmarked.
    dm->AplicaFiltro(TFiltroPagamento::Nenhum);
    ASSERT_TRUE(Vai("001", "906006", "1"));
    resposta = idOK;
    // Just the row of 906006 is unmarked, but OK to the question frees the whole document, so the
    // row of 906001 loses its mark as well and both suppliers leave the panel.
    EXPECT_TRUE(dm->DesmarcaLinha());
    EXPECT_EQ(dm->QtdePendentes + dm->TotalPago.ParaReal(), 0.0);
    EXPECT_EQ(dm->vt_SaldoCC->RecordCount(), 0);
    EXPECT_EQ(dm->TotalSaldoCC, Currency());

    // The balance of 9062 cannot be computed because of the mutual link. That must not block the
    // payment: the mark succeeds, and marking the row a second time adds no second warning.
    ASSERT_EQ(dm->Pesquisa(CriteriosFornecedor("9062")), 1);
    mensagens.clear();
    EXPECT_TRUE(dm->MarcaLinha());
    dm->DesmarcaLinha();
    EXPECT_TRUE(dm->MarcaLinha());
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(N("Foi detectado um vínculo mútuo com o parceiro da parcela selecionada.")));
    EXPECT_TRUE(mensagens[0].endsWith(N("Campo \"Vinculado a:\" e mantenha o vínculo apenas com o parceiro principal")));
    EXPECT_TRUE(dm->Marcada());
    // The supplier already warned about is remembered here, one row for it even after two marks; a
    // new search forgets it.
    EXPECT_EQ(dm->vt_VinculoRecursivo->RecordCount(), 1);
    ASSERT_EQ(dm->Pesquisa(CriteriosFornecedor("9062")), 1);
    mensagens.clear();
    dm->MarcaLinha();
    EXPECT_EQ(mensagens.size(), 1) << "a new search warns again";
}
