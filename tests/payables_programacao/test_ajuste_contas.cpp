// "Ajuste de Contas a Pagar" on the real server: an adjusted installment cancelled with its
// own date and value and replaced by the next sub-installment, the difference kept on the
// cancelled row, marks that drop the edits, the refusals, and an installment paid by another
// connection meanwhile making the save fail whole.
#include "ZVDAJCTP.h"
#include "ZVTestDb.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"

#include <gtest/gtest.h>
#include <memory>

// Drives TdmAjuste directly, with no window, against a real database. A case searches with
// Criterios, moves the cursor with VaiPara, edits the current row and calls Grava, then reads the
// table back through Valor and Linhas instead of trusting the module's own dataset. The supplier
// and purchase are inserted once for the suite, while the installments are deleted and put back
// after each case, so the cases do not depend on their order. Messages go to a handler that
// records them and answers Yes, so no dialog waits for a person.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }
// Amounts are written as text, so no expected value starts out as a floating-point literal.
Currency C(const char* t) { return Currency::DoTexto(N(t)); }

// Supplier 9122, purchase 912201: installment 3 of 1,000, installment 5 split in two open
// sub-installments, a paid installment 6 (never listed).
const char* const Cenario = R"SQL(
INSERT INTO ZV_CAM (CODMOE, DATREF, VLRREF) VALUES (1, TIMESTAMP '2001-01-01', 1);
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, DATOPE) VALUES
 ('001', '  9122', 'FORNECEDOR AJUSTADO', 'AJUSTE', TIMESTAMP '2024-01-01');
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, CODMOE, FLGEST) VALUES
 ('001', '    912201', '001', '  9122', '1', '  1', '   912201', TIMESTAMP '2026-11-01', 2000, 1, 'A');
INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, SIGNAT, AUTBAN) VALUES
 ('001', '    912201', ' 3', ' 0', TIMESTAMP '2099-03-10', 1000, 'A', 4, NULL),
 ('001', '    912201', ' 5', ' 0', TIMESTAMP '2099-05-10', 300, 'A', 2, NULL),
 ('001', '    912201', ' 5', ' 1', TIMESTAMP '2099-05-20', 200, 'A', 2, 'AUT-1'),
 ('001', '    912201', ' 6', ' 0', TIMESTAMP '2099-06-10', 500, 'P', 2, NULL);
)SQL";

// Selects by supplier and sets no period, which lists the three open installments of the scenario.
// Keys are text padded with blanks on the left, so the code must be written exactly as it was
// inserted.
TCriteriosAjuste Criterios()
{
    TCriteriosAjuste c;
    c.parceiro = true;
    c.filPar = N("001");
    c.codPar = N("  9122");
    c.ordenacao = 3;
    return c;
}

class AjusteContas : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        // The base set-up comes first because the insert below needs the connection to be there.
        ZVDatabaseTest::SetUpTestSuite();
        Conexao()->ExecSQL(N(Cenario));
    }
    void SetUp() override
    {
        // The handler captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem;
            return idYes;
        });
        dm = std::make_unique<TdmAjuste>(nullptr, Conexao());
        dm->FilialUsuario = N("001");
        dm->CodigoUsuario = N("  1");
    }
    void TearDown() override
    {
        // The module goes first, while its connection and the rows it searched still exist.
        dm.reset();
        DefineRespostaMensagens(nullptr);
        Conexao()->ExecSQL(N("DELETE FROM ZV_PAG WHERE SEQUEN = '    912201'"));
        // section drops the marker and keeps the text after it, so prepend puts the marker back
        // and just the installments are inserted again. A statement added after that INSERT in
        // Cenario would therefore also run after each case, while those before it run once for the
        // suite.
        Conexao()->ExecSQL(N(Cenario).section(N("INSERT INTO ZV_PAG"), 1).prepend(N("INSERT INTO ZV_PAG")));
    }
    // The edit methods work on the row under the cursor, so a case asserts this result before
    // editing. It is false when the installment was not listed.
    bool VaiPara(const char* numpar, const char* subpar)
    {
        return dm->qrDin_Contas->Locate(QStringList{N("NUMPAR"), N("SUBPAR")}, QVariantList{N(numpar), N(subpar)});
    }
    // The column text is pasted into the SELECT as it stands, so an expression such as
    // COALESCE(VLRDIF,0) works as well as a column name.
    static QVariant Valor(const char* coluna, const char* numpar, const char* subpar)
    {
        return Conexao()->ExecSQLScalar(N("SELECT %1 FROM ZV_PAG WHERE SEQUEN = '    912201' AND NUMPAR = '%2' "
                                          "AND SUBPAR = '%3'")
                                            .arg(N(coluna), N(numpar), N(subpar)));
    }
    // The condition is pasted in after AND. Passing "1 = 1" counts the purchase's rows whatever
    // their situation, cancelled ones included.
    static int Linhas(const char* condicao)
    {
        return Conexao()
            ->ExecSQLScalar(N("SELECT COUNT(*) FROM ZV_PAG WHERE SEQUEN = '    912201' AND %1").arg(N(condicao)))
            .toInt();
    }
    std::unique_ptr<TdmAjuste> dm;
    QStringList mensagens;
};

TEST_F(AjusteContas, ANewValueCancelsTheRowAndInsertsTheNextSubInstallment)
{
    ASSERT_EQ(dm->Pesquisa(Criterios()), 3);
    // The rows come back already marked, so the total starts at 1000 + 300 + 200 = 1500.
    EXPECT_EQ(dm->TotalParcelas, C("1500"));
    ASSERT_TRUE(VaiPara(" 3", " 0"));
    // Entering the cell comes before the edit because a refused edit returns to the value held at
    // this moment.
    dm->EntraCelula();
    ASSERT_TRUE(dm->AlteraValor(C("1150")));
    // The total follows the edit before anything is saved: 1500 - 1000 + 1150 = 1650.
    EXPECT_EQ(dm->TotalParcelas, C("1650"));
    EXPECT_EQ(dm->qrDin_Contas->FieldByName(N("VLRCOR")).AsCurrency(), C("1150"));
    // The time comes from the server, so the comparison with ATU_EM does not depend on the clock
    // of the machine running the test.
    const QDateTime antes = Conexao()->ExecSQLScalar(N("SELECT AGORA() FROM DUAL")).toDateTime();
    ASSERT_TRUE(dm->Grava());
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(N("|")).toStdString();
    EXPECT_EQ(Valor("FLGEST", " 3", " 0").toString(), N("C"));
    EXPECT_EQ(Currency::DoTexto(Valor("VLRPAR", " 3", " 0").toString()), C("1000"));
    // The difference is new value minus old, 1150 - 1000 = 150. It sits on the cancelled row,
    // whose VLRPAR stays at 1000.
    EXPECT_EQ(Currency::DoTexto(Valor("VLRDIF", " 3", " 0").toString()), C("150"));
    EXPECT_GE(Valor("ATU_EM", " 3", " 0").toDateTime(), antes);
    EXPECT_EQ(Valor("SIGNAT", " 3", " 0").toInt(), 4);
    EXPECT_EQ(Valor("FLGEST", " 3", " 1").toString(), N("A"));
    EXPECT_EQ(Valor("SUBORI", " 3", " 1").toString(), N(" 0"));
    EXPECT_EQ(Currency::DoTexto(Valor("VLRPAR", " 3", " 1").toString()), C("1150"));
    EXPECT_EQ(Valor("DATVEN", " 3", " 1").toDateTime().date(), QDate(2099, 3, 10));
    EXPECT_EQ(Valor("SIGNAT", " 3", " 1").toInt(), AtualizaSignat(true, QVariant())); // stepped from empty
    EXPECT_EQ(Valor("FILUSU", " 3", " 1").toString(), N("001"));
    EXPECT_EQ(Valor("CODUSU", " 3", " 1").toString(), N("  1"));
    EXPECT_TRUE(Valor("DATPGT", " 3", " 1").isNull());
    // The untouched rows were not changed.
    EXPECT_EQ(Linhas("FLGEST = 'A'"), 3);
    // Saving closes the result, so a further adjustment needs a new search.
    EXPECT_FALSE(dm->qrDin_Contas->Active());
}

TEST_F(AjusteContas, BankTextOnlyAndTwoSubInstallmentsOfOneInstallment)
{
    ASSERT_EQ(dm->Pesquisa(Criterios()), 3);
    ASSERT_TRUE(VaiPara(" 5", " 0"));
    // Changing the bank text alone is enough to have the row cancelled and replaced, even with
    // date and value untouched.
    dm->AlteraAutenticacao(N("AUT-9"));
    ASSERT_TRUE(VaiPara(" 5", " 1"));
    dm->EntraCelula();
    ASSERT_TRUE(dm->AlteraVencimento(QDateTime(QDate(2099, 7, 1), QTime(0, 0))));
    ASSERT_TRUE(dm->Grava());
    // Consecutive new numbers, each pointing at the row it replaces.
    EXPECT_EQ(Valor("SUBORI", " 5", " 2").toString(), N(" 0"));
    EXPECT_EQ(Valor("AUTBAN", " 5", " 2").toString(), N("AUT-9"));
    EXPECT_EQ(Currency::DoTexto(Valor("VLRPAR", " 5", " 2").toString()), C("300"));
    // Sub-installments 0 and 1 already exist, so the two replacements take 2 and 3, and SUBORI
    // tells which row each came from.
    EXPECT_EQ(Valor("SUBORI", " 5", " 3").toString(), N(" 1"));
    EXPECT_EQ(Valor("DATVEN", " 5", " 3").toDateTime().date(), QDate(2099, 7, 1));
    EXPECT_EQ(Valor("AUTBAN", " 5", " 3").toString(), N("AUT-1"));
    // The cancelled rows keep their own date and value; the bank text goes with them.
    EXPECT_EQ(Valor("FLGEST", " 5", " 0").toString(), N("C"));
    EXPECT_EQ(Valor("AUTBAN", " 5", " 0").toString(), N("AUT-9"));
    EXPECT_EQ(Valor("DATVEN", " 5", " 1").toDateTime().date(), QDate(2099, 5, 20));
    // Same value: no difference written.
    EXPECT_TRUE(Currency::DoTexto(Valor("COALESCE(VLRDIF,0)", " 5", " 0").toString()) == Currency());
    // Installment 3 was marked but not edited, so the save leaves it open.
    EXPECT_EQ(Valor("FLGEST", " 3", " 0").toString(), N("A"));
}

TEST_F(AjusteContas, MarksDropEditsAndTheRefusals)
{
    ASSERT_EQ(dm->Pesquisa(Criterios()), 3);
    ASSERT_TRUE(VaiPara(" 3", " 0"));
    dm->EntraCelula();
    // Refused edits bring back the value of the cell entry.
    EXPECT_FALSE(dm->AlteraValor(C("0")));
    EXPECT_EQ(mensagens.last(), N("O valor da parcela precisa ser maior que zero!"));
    EXPECT_FALSE(dm->AlteraVencimento(QDateTime()));
    EXPECT_EQ(mensagens.last(), N("A data de vencimento precisa ser informada!"));
    EXPECT_EQ(dm->qrDin_Contas->FieldByName(N("VLRPAR")).AsCurrency(), C("1000"));
    ASSERT_TRUE(dm->AlteraValor(C("900")));
    dm->AlteraMarca(false);
    // Unmarking throws the 900 away and takes the row out of the total, leaving 300 + 200 = 500.
    // Marking it again counts 1000, not 900.
    EXPECT_EQ(dm->qrDin_Contas->FieldByName(N("VLRPAR")).AsCurrency(), C("1000"));
    EXPECT_EQ(dm->TotalParcelas, C("500"));
    dm->AlteraMarca(true);
    EXPECT_EQ(dm->TotalParcelas, C("1500"));
    dm->Inverte();
    // The three rows were marked, so inverting leaves none and the total is zero.
    EXPECT_EQ(dm->TotalParcelas, Currency());
    mensagens.clear();
    EXPECT_FALSE(dm->Grava());
    EXPECT_EQ(mensagens, QStringList{N("Marque pelo menos uma conta para iniciar o ajuste!")});
    dm->MarcaTodos();
    EXPECT_EQ(dm->TotalParcelas, C("1500"));
    // Nothing changed: told so, and the save still goes through.
    EXPECT_TRUE(dm->Grava());
    EXPECT_EQ(mensagens.last(), N("Nenhuma conta precisou ser ajustada!"));
    EXPECT_EQ(Linhas("FLGEST = 'A'"), 3);
    // Four rows, the paid one included, means that no replacement was inserted.
    EXPECT_EQ(Linhas("1 = 1"), 4);

    mensagens.clear();
    // The save just above closed the result although it changed nothing, so a second one is
    // refused.
    EXPECT_FALSE(dm->Grava());
    EXPECT_EQ(mensagens, QStringList{N("É preciso fazer uma pesquisa primeiro!")});
    TCriteriosAjuste c = Criterios();
    c.inicial = QDate(2026, 2, 1);
    c.final = QDate(2026, 1, 1);
    // A refused search gives -1, which keeps it apart from a search that finds nothing.
    EXPECT_EQ(dm->Pesquisa(c), -1);
    EXPECT_EQ(mensagens.last(), N("Data inicial não pode ser maior que a data final!"));
    // The period limits the rows by due date.
    c.periodo = true;
    c.inicial = QDate(2099, 5, 1);
    c.final = QDate(2099, 5, 10);
    // The last day is included: 5/0 is due on 10 May and is found, while 5/1, due on 20 May, is
    // left out.
    EXPECT_EQ(dm->Pesquisa(c), 1);
}

TEST_F(AjusteContas, AnUnmarkedRowWithEditsIsNotSaved)
{
    ASSERT_EQ(dm->Pesquisa(Criterios()), 3);
    ASSERT_TRUE(VaiPara(" 3", " 0"));
    dm->AlteraAutenticacao(N("NAO GRAVA"));
    dm->AlteraMarca(false);
    ASSERT_TRUE(VaiPara(" 5", " 0"));
    dm->EntraCelula();
    ASSERT_TRUE(dm->AlteraValor(C("250")));
    ASSERT_TRUE(dm->Grava());
    EXPECT_EQ(Valor("FLGEST", " 3", " 0").toString(), N("A"));
    EXPECT_TRUE(Valor("AUTBAN", " 3", " 0").isNull());
    // A lower value gives a negative difference: 250 - 300 = -50.
    EXPECT_EQ(Currency::DoTexto(Valor("VLRDIF", " 5", " 0").toString()), C("-50"));
}

TEST_F(AjusteContas, AnInstallmentPaidMeanwhileMakesTheSaveFailWhole)
{
    ASSERT_EQ(dm->Pesquisa(Criterios()), 3);
    ASSERT_TRUE(VaiPara(" 3", " 0"));
    dm->EntraCelula();
    ASSERT_TRUE(dm->AlteraValor(C("1100")));
    ASSERT_TRUE(VaiPara(" 5", " 0"));
    dm->EntraCelula();
    ASSERT_TRUE(dm->AlteraValor(C("350")));
    // A separate connection is needed so that the change reaches the row from outside the module's
    // own session, after the search has already read it as open.
    std::unique_ptr<TZConnection> outra(ConectaBancoTeste(s_banco));
    outra->ExecSQL(N("UPDATE ZV_PAG SET FLGEST = 'P' WHERE SEQUEN = '    912201' AND NUMPAR = ' 5' AND SUBPAR = ' 0'"));
    // The conflict comes out as an exception, not as the false that Grava returns for a refusal.
    EXPECT_ANY_THROW(dm->Grava());
    EXPECT_FALSE(Conexao()->InTransaction());
    // Nothing was wrong with installment 3 itself. That it is still open, with four rows in the
    // table, shows that its part of the save was undone too.
    EXPECT_EQ(Valor("FLGEST", " 3", " 0").toString(), N("A"));
    EXPECT_EQ(Linhas("1 = 1"), 4);
    // The result is closed after a failed save as well, so the stale rows cannot be saved again
    // without a new search.
    EXPECT_FALSE(dm->qrDin_Contas->Active());
}

} // namespace
