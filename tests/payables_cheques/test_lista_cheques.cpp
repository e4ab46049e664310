// The print list of "Impressão de Documentos" on the real server: the grouped search with
// every typed value bound (a quote in a name simply works), the payee rule, a document paying
// two suppliers, a change cheque; the renumbering in the list's order and the confirmation
// (print count plus the typed numbers), and a confirmation whose numbers fail to save, which
// keeps the list and its edits.
#include "ZVDPGTCH.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUPGTCH.h"

#include <gtest/gtest.h>
#include <memory>

// Stays in the global namespace, where QString lives, because GoogleTest finds it by
// argument-dependent lookup. Moved into the anonymous namespace below it would be missed, and a
// failed comparison would print QString in the generic form instead of as quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Literals are read as UTF-8, so accented text such as "SÃO PAULO" reaches the filter intact as
// long as this source is saved as UTF-8.
QString N(const char* t) { return QString::fromUtf8(t); }

// Keys carry their leading blanks (ten characters for SEQUEN) and must be searched the same way.
// Document 915101 pays 1234.50 to one supplier; 915102 pays 300 + 200 to two; 915103 is the change
// cheque, with no instalment behind it; 915104 is cancelled; 915099 falls on 5 March, outside the
// base filter. Purchase 915101 is worth 1534.50 because its instalments, 1234.50 and 300, are paid
// by two different documents.
const char* const Cenario = R"SQL(
INSERT INTO TD_DOP (CODTAB, DESDOP, DOPATI, MODPGT) VALUES (915101, 'T CHEQUE', 'T', 0);
INSERT INTO TD_STD (DOMDOP, CODTAB, DESSTD, USOSTD, FLGFLX) VALUES
 (915101, 1, 'ABERTO', 'A', 'A'), (915101, 9, 'ESTORNADO', 'C', 'C');
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, FLGTIP, DATOPE, GLOBAL) VALUES
 ('001', '  9151', 'D''AVILA COMERCIO', 'AVILA', 1, TIMESTAMP '2024-01-01', 'I'),
 ('001', '  9152', 'JOAO', 'SILVA', 0, TIMESTAMP '2024-01-01', 'I'),
 ('001', '  9154', 'PEDRO', NULL, 0, TIMESTAMP '2024-01-01', 'I');
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, CODMOE, FLGEST) VALUES
 ('001', '    915101', '001', '  9151', '1', '  1', '   915101', TIMESTAMP '2026-11-10', 1534.50, 0, 'A'),
 ('001', '    915102', '001', '  9152', '1', '  1', '   915102', TIMESTAMP '2026-11-12', 200.00, 0, 'A'),
 ('001', '    915103', '001', '  9154', '1', '  1', '   915103', TIMESTAMP '2026-11-12', 60.00, 0, 'A');
INSERT INTO ZV_DOP (CODFIL, SEQUEN, FLGEST, DOMDOP, STDDOP, VLRDOC, DATPGT, NUMDOC, NUMIMP, FILCTA, SEQCTA, TIPCTA,
                    FILUSU, CODUSU, CHETRO) VALUES
 ('001', '    915101', 'A', 915101, 1, 1234.50, TIMESTAMP '2031-03-01 10:00:00', '7', 0, '001', '1', 'N', '001', '  1', 'F'),
 ('001', '    915102', 'A', 915101, 1, 500.00, TIMESTAMP '2031-03-01', '8', 0, '001', '1', 'N', '001', '  1', 'F'),
 ('001', '    915103', 'A', 915101, 1, 35.00, TIMESTAMP '2031-03-02', '9', 0, '001', '1', 'N', '001', '  1', 'T'),
 ('001', '    915104', 'C', 915101, 9, 10.00, TIMESTAMP '2031-03-02', '10', 0, '001', '1', 'N', '001', '  1', 'F'),
 ('001', '    915099', 'A', 915101, 1, 60.00, TIMESTAMP '2031-03-05', '11', 0, '001', '1', 'N', '001', '  1', 'F');
INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT, VLRDIF, FILDOP, SEQDOP) VALUES
 ('001', '    915101', ' 1', ' 0', TIMESTAMP '2031-02-20', 1234.50, 'P', TIMESTAMP '2031-03-01', 1234.50, 0, '001', '    915101'),
 ('001', '    915101', ' 2', ' 0', TIMESTAMP '2031-02-25', 300.00, 'P', TIMESTAMP '2031-03-01', 300.00, 0, '001', '    915102'),
 ('001', '    915102', ' 1', ' 0', TIMESTAMP '2031-02-26', 200.00, 'P', TIMESTAMP '2031-03-01', 200.00, 0, '001', '    915102'),
 ('001', '    915103', ' 1', ' 0', TIMESTAMP '2031-03-01', 60.00, 'P', TIMESTAMP '2031-03-05', 60.00, 0, '001', '    915099');
)SQL";

class ListaCheques : public ZVDatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        // The base set-up must run first, as the next line already uses its connection. A static
        // function hides the base one, so it has to be called by name.
        ZVDatabaseTest::SetUpTestSuite();
        Conexao()->ExecSQL(N(Cenario));
    }
    void SetUp() override
    {
        // Puts back the numbers and print counts that another test may have written. The number
        // comes from the key: 915101 - 915094 = 7, up to 915104, which gives 10, the same values
        // the scenario inserts. Document 915099 does not match the pattern and keeps its 11.
        Conexao()->ExecSQL(N("UPDATE ZV_DOP SET NUMIMP = 0, NUMDOC = TRIM(TO_CHAR(TO_NUMBER(SEQUEN) - 915094))"
                             " WHERE SEQUEN LIKE '    9151%'"));
        // A new module for each test, so no search, mark or pending edit passes from one test to
        // the next.
        dm = std::make_unique<TdmChequesPagos>(nullptr, Conexao());
    }
    // The base search the tests start from: kind 915101 on 1 and 2 March 2031, which finds 915101,
    // 915102 and 915103. Tests change a copy of it, so a new document in the scenario within those
    // two days changes nearly every expected count.
    TFiltroChequesPagos Filtro() const
    {
        TFiltroChequesPagos f;
        f.filial = N("001");
        f.domdop = N("915101");
        f.cidade = N("SÃO PAULO");
        // The control code text is turned into raw bytes here; the list is expected to hand the
        // same bytes back in LIGAEXPANDIDO.
        f.ligaExpandido = *LeCodigoControleImpressora(PadraoLigaExpandido());
        f.datas = true;
        f.de = QDate(2031, 3, 1);
        f.ate = QDate(2031, 3, 2);
        return f;
    }
    // Reads the current row of the list, so a test has to position it with Vai first.
    QString Campo(const char* c) { return dm->qrDinCheques->FieldByName(N(c)).AsString(); }
    bool Vai(const char* sequen) { return dm->qrDinCheques->Locate(N("SEQUEN"), N(sequen)); }
    // Reads through the same connection the module writes with, so it would also see changes not
    // yet committed. That is why the confirmation tests check InTransaction as well.
    QString Banco(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    std::unique_ptr<TdmChequesPagos> dm;
};

TEST_F(ListaCheques, UmaLinhaPorDocumentoComAsColunasDoCheque)
{
    ASSERT_EQ(dm->Pesquisa(Filtro()), 3); // the cancelled document is not listed
    ASSERT_TRUE(Vai("    915101"));
    EXPECT_EQ(Campo("NOMCLI"), N("D'AVILA COMERCIO"));
    EXPECT_EQ(Campo("NOMINAL"), N("D'AVILA COMERCIO")) << "a company: the name alone";
    EXPECT_EQ(Campo("CIDADE"), N("SÃO PAULO"));
    // The text is right-aligned in 20 characters: ten blanks, then the ten of "#1.234,50#".
    EXPECT_EQ(Campo("VALORFORMATADO"), N("          #1.234,50#"));
    EXPECT_EQ(Campo("EXTENSO1"), LinhasExtensoCheque(Campo("EXTENSO_TOTAL")).linha1);
    EXPECT_EQ(Campo("LIGAEXPANDIDO"), N("\x1bW1"));
    EXPECT_EQ(Campo("ABSNUMIMP"), N("0 (ok)"));
    EXPECT_EQ(Campo("DOCUME"), N("1/1-915101 1/0"));
    EXPECT_EQ(Campo("FLAG"), N("F"));

    // This document is paid out as two instalments of different suppliers and must still come as
    // one row. The supplier columns go empty, while the payee and the due date are each reduced to
    // one value.
    ASSERT_TRUE(Vai("    915102"));
    EXPECT_EQ(Campo("NOMCLI"), QString()) << "two suppliers";
    EXPECT_EQ(Campo("ULTNOM"), QString());
    EXPECT_EQ(Campo("NOMINAL"), N("D'AVILA COMERCIO")) << "the smallest payee of the two";
    // The instalments fall due on 25 and 26 February and the earlier one is shown; left(10) drops
    // any time after the date.
    EXPECT_EQ(Campo("DATVEN").left(10), N("25/02/2031"));

    ASSERT_TRUE(Vai("    915103"));
    EXPECT_EQ(Campo("NOMINAL").trimmed(), QString()) << "a change cheque has no payee";

    EXPECT_EQ(dm->qrDinCheques->FieldByName(N("VLRDOC")).DisplayText(), N("35,00"));

    // A person without a surname still gets a payee (the name and a blank).
    TFiltroChequesPagos semSobrenome = Filtro();
    // The one-day window of 5 March reaches document 915099, whose supplier has a NULL ULTNOM. In
    // SQL, joining a NULL with || gives NULL, so without a guard the whole payee would be lost.
    semSobrenome.de = semSobrenome.ate = QDate(2031, 3, 5);
    ASSERT_EQ(dm->Pesquisa(semSobrenome), 1);
    EXPECT_EQ(Campo("NOMINAL"), N("PEDRO "));
    ASSERT_EQ(dm->Pesquisa(Filtro()), 3);
    ASSERT_TRUE(Vai("    915103"));

    // The detail query follows the current row of the list: the change cheque has no instalments,
    // and 915102 has its two.
    dm->AbreDocumentosPagos();
    EXPECT_EQ(dm->qrDocumentos->RecordCount(), 0);
    ASSERT_TRUE(Vai("    915102"));
    dm->AbreDocumentosPagos();
    EXPECT_EQ(dm->qrDocumentos->RecordCount(), 2);
}

TEST_F(ListaCheques, FiltrosComValoresDigitadosLigados)
{
    // Each case changes a fresh copy of the base filter, so the conditions do not add up from one
    // case to the next.
    struct Caso {
        const char* nome;
        std::function<void(TFiltroChequesPagos&)> muda;
        int linhas;
    };
    // "D'AV" finds two documents because 915102 also pays that supplier, and "OA" finds 915102
    // through JOAO: one matching supplier is enough. The single day still includes 915101, dated
    // 10:00 on 1 March. The instalment typed as "2 " matches the stored " 2". With the user
    // condition on and no user given, nothing is found.
    const Caso casos[] = {
        {"nome com aspas", [](TFiltroChequesPagos& f) { f.nomeInicia = N("D'AV"); }, 2},
        {"nome contido", [](TFiltroChequesPagos& f) { f.nomeContem = N("OA"); }, 1},
        {"injecao vira texto", [](TFiltroChequesPagos& f) { f.nomeContem = N("' OR 1=1 --"); }, 0},
        {"um dia", [](TFiltroChequesPagos& f) { f.ate = f.de; }, 2},
        {"valores", [](TFiltroChequesPagos& f) {
             // Both ends of the range count: 500.00 equals the upper limit and is found together
             // with 35.00, while 1234.50 is left out.
             f.valores = true;
             f.valorDe = Currency::DoTexto(N("30"));
             f.valorAte = Currency::DoTexto(N("500"));
         }, 2},
        {"numero", [](TFiltroChequesPagos& f) { f.numDoc = N("8"); }, 1},
        {"parcela", [](TFiltroChequesPagos& f) { f.parcela = N("2 "); }, 1},
        {"nota", [](TFiltroChequesPagos& f) { f.nota = N("   915102"); }, 1},
        {"sem criador", [](TFiltroChequesPagos& f) { f.usuario = true; }, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TFiltroChequesPagos f = Filtro();
        c.muda(f);
        EXPECT_EQ(dm->Pesquisa(f), c.linhas);
    }
    TFiltroChequesPagos f = Filtro();
    // A typed payee narrows nothing: the three rows remain and each shows this text, including the
    // change cheque, which otherwise has none.
    f.nominal = N("O'NEIL & CIA");
    ASSERT_EQ(dm->Pesquisa(f), 3);
    for (dm->qrDinCheques->First(); !dm->qrDinCheques->Eof(); dm->qrDinCheques->Next())
        EXPECT_EQ(Campo("NOMINAL"), N("O'NEIL & CIA"));
}

// The marked documents get the numbers in the list's order; the list comes back with them
// marked and the print count shown as the next one; confirmation adds one print to each
// marked document and writes a typed number.
TEST_F(ListaCheques, RenumeraNaOrdemDaListaEConfirma)
{
    TFiltroChequesPagos f = Filtro();
    f.ordem = N("NUMDOC");
    ASSERT_EQ(dm->Pesquisa(f), 3);
    // List order by number: 7 (915101), 8 (915102), 9 (915103); mark the last and the first.
    for (const char* s : {"    915103", "    915101"}) {
        // The marks are set in the reverse of the list order on purpose; numbering by order of
        // marking would give 101 to 915103.
        ASSERT_TRUE(Vai(s));
        dm->qrDinCheques->Edit();
        dm->qrDinCheques->FieldByName(N("FLAG")).SetAsString(N("T"));
        dm->qrDinCheques->Post();
    }
    // The first marked row in the list takes 101 and the next marked one 102. The unmarked 915102
    // between them keeps its 8 and uses up no number.
    ASSERT_TRUE(dm->Renumera(101));
    EXPECT_EQ(Banco(N("SELECT STRING_AGG(TRIM(SEQUEN) || ':' || NUMDOC, ' ' ORDER BY SEQUEN) FROM ZV_DOP"
                      " WHERE SEQUEN LIKE '    9151%'")),
              N("915101:101 915102:8 915103:102 915104:10"));
    ASSERT_TRUE(Vai("    915101"));
    EXPECT_EQ(Campo("FLAG"), N("T"));
    EXPECT_EQ(Campo("ABSNUMIMP"), N("1 (ok)"));
    ASSERT_TRUE(Vai("    915102"));
    EXPECT_EQ(Campo("FLAG"), N("F"));
    // A number typed on an unmarked row: it must be saved as 555 while that document's print count
    // stays at 0.
    dm->qrDinCheques->Edit();
    dm->qrDinCheques->FieldByName(N("NUMDOC")).SetAsString(N("555"));
    dm->qrDinCheques->Post();

    QString erro;
    ASSERT_TRUE(dm->Confirma(erro)) << erro.toStdString();
    EXPECT_EQ(Banco(N("SELECT STRING_AGG(TRIM(SEQUEN) || ':' || NUMDOC || '/' || NUMIMP, ' ' ORDER BY SEQUEN) FROM ZV_DOP"
                      " WHERE SEQUEN LIKE '    9151%'")),
              N("915101:101/1 915102:555/0 915103:102/1 915104:10/0"));
    EXPECT_FALSE(dm->qrDinCheques->Active());
    EXPECT_FALSE(Conexao()->InTransaction());
}

TEST_F(ListaCheques, SemMarcadosNaoRenumera)
{
    ASSERT_EQ(dm->Pesquisa(Filtro()), 3);
    // With no row marked the call returns false and the number 7 set up for 915101 stays in the
    // database.
    EXPECT_FALSE(dm->Renumera(101));
    EXPECT_EQ(Banco(N("SELECT NUMDOC FROM ZV_DOP WHERE SEQUEN = '    915101'")), N("7"));
}

// A number that does not fit makes the save fail: the error comes back, the list stays with
// its edits, nothing of the numbers is written.
TEST_F(ListaCheques, FalhaAoGravarNumerosMantemALista)
{
    ASSERT_EQ(dm->Pesquisa(Filtro()), 3);
    ASSERT_TRUE(Vai("    915101"));
    dm->qrDinCheques->Edit();
    // This number is valid by itself. It is there to show that the failure of the other row also
    // keeps this one from being written: the database must still say 7.
    dm->qrDinCheques->FieldByName(N("NUMDOC")).SetAsString(N("12"));
    dm->qrDinCheques->Post();
    ASSERT_TRUE(Vai("    915102"));
    dm->qrDinCheques->Edit();
    dm->qrDinCheques->FieldByName(N("NUMDOC")).SetAsString(QString(40, QLatin1Char('9')));
    dm->qrDinCheques->Post();
    QString erro;
    EXPECT_FALSE(dm->Confirma(erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_TRUE(dm->qrDinCheques->Active());
    // The pending edits are what a retry works with, so a failed save must neither close the list
    // nor drop them.
    EXPECT_TRUE(dm->qrDinCheques->UpdatesPending());
    EXPECT_EQ(Banco(N("SELECT NUMDOC FROM ZV_DOP WHERE SEQUEN = '    915101'")), N("7"));
    EXPECT_FALSE(Conexao()->InTransaction());
}

// The print count goes up once per confirmation that saved, however often the operator
// retries after a failed save of the numbers.
TEST_F(ListaCheques, ConfirmacaoRepetidaContaUmaImpressao)
{
    ASSERT_EQ(dm->Pesquisa(Filtro()), 3);
    ASSERT_TRUE(Vai("    915101"));
    dm->qrDinCheques->Edit();
    dm->qrDinCheques->FieldByName(N("FLAG")).SetAsString(N("T"));
    dm->qrDinCheques->Post();
    ASSERT_TRUE(Vai("    915102"));
    dm->qrDinCheques->Edit();
    dm->qrDinCheques->FieldByName(N("NUMDOC")).SetAsString(QString(40, QLatin1Char('9')));
    dm->qrDinCheques->Post();
    QString erro;
    ASSERT_FALSE(dm->Confirma(erro));
    EXPECT_FALSE(dm->Confirma(erro)) << "still too long";
    // No row is located again here: the edit relies on the list still standing on 915102 after two
    // failed confirmations.
    dm->qrDinCheques->Edit();
    dm->qrDinCheques->FieldByName(N("NUMDOC")).SetAsString(N("13"));
    dm->qrDinCheques->Post();
    ASSERT_TRUE(dm->Confirma(erro)) << erro.toStdString();
    // Three calls to Confirma, one of them successful, leave the count at 1 and not 3.
    EXPECT_EQ(Banco(N("SELECT STRING_AGG(TRIM(SEQUEN) || ':' || NUMDOC || '/' || NUMIMP, ' ' ORDER BY SEQUEN) FROM ZV_DOP"
                      " WHERE SEQUEN IN ('    915101', '    915102')")),
              N("915101:7/1 915102:13/0"));
    // A new search starts a new count.
    ASSERT_EQ(dm->Pesquisa(Filtro()), 3);
    ASSERT_TRUE(Vai("    915101"));
    dm->qrDinCheques->Edit();
    dm->qrDinCheques->FieldByName(N("FLAG")).SetAsString(N("T"));
    dm->qrDinCheques->Post();
    ASSERT_TRUE(dm->Confirma(erro));
    // The second successful confirmation, after a new search, takes the same document from 1 to 2.
    EXPECT_EQ(Banco(N("SELECT NUMIMP FROM ZV_DOP WHERE SEQUEN = '    915101'")), N("2"));
}

} // namespace
