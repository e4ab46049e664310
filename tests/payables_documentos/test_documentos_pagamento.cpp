// Payment documents of "Pagamento de Contas" and the payment itself, on the real server: one
// document for all pending rows and one per row (numbers, kinds, situations, supplier bank
// accounts), the checks of OK as a table of faulty documents, a payment by cheque, bills with
// bar codes and a current-account discount written in one transaction and read back, and a
// payment made meanwhile by someone else that makes the second one fail and write nothing.
#include "ZVCGrade.h"
#include "ZVDCTAPAG.h"
#include "ZVDRATCCC.h"
#include "ZVFCTAPAG.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVUBasePagar.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERDatas.h"
#include "ZVUMensagem.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Declared outside the anonymous namespace so that GoogleTest finds it by argument-dependent
// lookup next to QString, which is a global type. Without it the failure messages would show
// QString in GoogleTest's generic form.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The messages compared below are full of accents, so the literals are decoded explicitly as UTF-8
// and not by the platform's code page.
QString N(const char* t) { return QString::fromUtf8(t); }
// Amounts are given as text so that no binary floating-point value enters an expected result.
Currency C(const char* t) { return Currency::DoTexto(N(t)); }

// Kinds of every payment mode, two situations each (open, finalised), accounts, suppliers
// with bank accounts and current-account credit, purchases whose instalments fall in 2031.
const char* const Cenario = R"SQL(
INSERT INTO TD_DOP (CODTAB, DESDOP, DOPATI, MODPGT) VALUES
 (908101, 'T CHEQUE', 'T', 0), (908102, 'T TED', 'T', 5), (908103, 'T BOLETO', 'T', 6),
 (908104, 'T CONSUMO', 'T', 7), (908105, 'T CONTA CORRENTE', 'T', 0);
INSERT INTO TD_STD (DOMDOP, CODTAB, DESSTD, USOSTD, FLGFLX)
SELECT CODTAB, 1, 'ABERTO', 'A', 'A' FROM TD_DOP WHERE CODTAB BETWEEN 908101 AND 908105
UNION ALL SELECT CODTAB, 2, 'BAIXADO', 'A', 'F' FROM TD_DOP WHERE CODTAB BETWEEN 908101 AND 908105;
UPDATE ZV_CFG SET DOPCCC = 908105;
UPDATE ZV_CTA SET USOCTA = 'B' WHERE CODFIL = '001' AND SEQUEN = '         1' AND TIPCTA = 'N';
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, DATOPE, GLOBAL) VALUES
 ('001', '  9081', 'FORNECEDOR UMA CONTA', 'UMA', TIMESTAMP '2024-01-01', 'I'),
 ('001', '  9082', 'FORNECEDOR DUAS CONTAS', 'DUAS', TIMESTAMP '2024-01-01', 'I');
INSERT INTO ZV_CBP (FILCLI, CODCLI, SEQUEN, CODFIL, CODBCO, NUMAGE, DIGAGE, CTACRR, DIGCRR, TIPCON) VALUES
 ('001', '  9081', 1, '001', '341', '1234', '5', '98765', '4', 'J'),
 ('001', '  9082', 2, '001', '001', '3210', '0', '11223', '3', 'C'),
 ('001', '  9082', 3, '001', '237', '0456', '7', '44556', '1', 'P');
INSERT INTO ZV_LIM (FILCLI, CODCLI, TIPCCC, FILPGT, CODPGT) VALUES
 ('001', '  9081', 1, '001', '001'), ('001', '  9081', 2, '001', '001');
INSERT INTO ZV_CCC (FILCLI, CODCLI, TIPCCC, VLRLAN, STATUS, DATOPE) VALUES
 ('001', '  9081', 1, -100, 'A', TIMESTAMP '2026-12-01'), ('001', '  9081', 2, -100, 'A', TIMESTAMP '2026-12-01');
INSERT INTO ZV_CAM (CODMOE, DATREF, VLRREF) VALUES (2, TIMESTAMP '2026-12-17', 5);
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, CODMOE, FLGEST, CODDOP, OBSERV) VALUES
 ('001', '    908101', '001', '  9081', '1', '  1', '   908101', TIMESTAMP '2026-12-01', 300, 0, 'A', 908101, 'NOTA UM'),
 ('001', '    908102', '001', '  9082', '1', '  1', '   908102', TIMESTAMP '2026-12-01', 100, 0, 'A', 908103, 'NOTA DOIS'),
 ('001', '    908103', '001', '  9081', '1', '  1', '   908103', TIMESTAMP '2026-12-01', 30, 0, 'A', 908101, NULL),
 ('001', '    908104', '001', '  9082', '1', '  1', '   908104', TIMESTAMP '2026-12-01', 100, 2, 'A', 908102, NULL);
INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT) VALUES
 ('001', '    908101', ' 1', ' 0', TIMESTAMP '2031-01-10', 100, 'A', NULL, 0),
 ('001', '    908101', ' 2', ' 0', TIMESTAMP '2031-02-10', 100, 'A', NULL, 0),
 ('001', '    908101', ' 3', ' 0', TIMESTAMP '2031-03-10', 100, 'A', NULL, 0),
 ('001', '    908102', ' 1', ' 0', TIMESTAMP '2031-01-15', 50, '2', TIMESTAMP '2031-01-15', 50),
 ('001', '    908102', ' 2', ' 0', TIMESTAMP '2031-02-15', 50, '2', TIMESTAMP '2031-02-15', 50),
 ('001', '    908103', ' 1', ' 0', TIMESTAMP '2031-01-20', 30, 'A', NULL, 0),
 ('001', '    908104', ' 1', ' 0', TIMESTAMP '2031-01-25', 100, 'A', NULL, 0);
)SQL";

// Pads a purchase number with blanks on the left to the ten characters of the stored key: "908101"
// becomes "    908101". A Locate with the unpadded number would not match.
QString Seq(const char* s) { return CompletaCodigoPagar(N(s), 10); }

// Drives the data module directly, without a window, in the order a payment needs: search, mark
// rows, generate documents, complete them, validate, write. The module and the discount module it
// points to are shared by the helpers, which act on the current row or current document; a test
// therefore has to position the dataset before it calls them.
class DocumentosPagamento : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        // The base set-up comes first because the scenario is inserted through the connection it
        // provides.
        ZVDatabaseTest::SetUpTestSuite();
        Conexao()->ExecSQL(N(Cenario));
    }
    void SetUp() override
    {
        // Answers the module's message boxes so that no test waits for a person, and records each
        // as "title: message" for later checks. The cancel question is answered with idOK, the
        // others with idYes.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + N(": ") + m.mensagem;
            return m.mensagem == N("Cancelar esta operação ?") ? idOK : idYes;
        });
        VerificaDataFilial(N("001"), true, QDateTime());
        dm = NovoModulo(Conexao(), rateio);
    }
    void TearDown() override
    {
        // The payment module holds a plain pointer to the discount module, so it must be destroyed
        // first. The message handler captured this fixture and is removed before the fixture goes
        // away.
        dm.reset();
        rateio.reset();
        DefineRespostaMensagens(nullptr);
    }
    // Builds the pair of modules for one clerk. The payment module is returned and the discount
    // module is handed over through `r`; the first keeps a raw pointer to the second, so the
    // caller must keep `r` alive longer, which means declaring it earlier. Taking the connection
    // as a parameter lets the concurrency test create a second clerk with a session of its own.
    static std::unique_ptr<TdmContasAPagar> NovoModulo(TZConnection* c, std::unique_ptr<TdmRATCCC>& r)
    {
        r = std::make_unique<TdmRATCCC>(nullptr, c);
        r->Filial = r->FilialUsuario = N("001");
        r->CodigoUsuario = N("     1");
        auto d = std::make_unique<TdmContasAPagar>(nullptr, c);
        d->Filial = d->FilialUsuario = N("001");
        d->CodigoUsuario = N("     1");
        d->ApelidoUsuario = N("GERENTE");
        d->Permissao48 = true;
        d->Rateio = r.get();
        return d;
    }
    // Every instalment of the scenario (due in 2031), ordered by document.
    static int Pesquisa(TdmContasAPagar& d)
    {
        TCriteriosPagamento c;
        // The scenario has instalments in states A and 2. The due date limit keeps out rows that
        // other data may have put in the table; what remains are the 3 + 2 + 1 + 1 = 7 instalments
        // that the tests expect.
        c.condicoesData << N("PAG.FLGEST IN ('A','1','2') AND PAG.DATVEN >= TO_DATE('01/01/2031','DD/MM/YYYY')");
        c.ordenacao = 3;
        // A fixed date, one day after the rate of 5 that the scenario gives currency 2 on 17
        // December 2026, keeps the results independent of the day the tests run.
        c.dataPagamento = QDate(2026, 12, 18);
        return d.Pesquisa(c);
    }
    // MarcaLinha works on the current row, so the row is located first by its padded keys, "1"
    // becoming " 1". The helper returns void because ASSERT macros need it; a failure in here ends
    // the helper and not the test that called it.
    static void Marca(TdmContasAPagar& d, const char* sequen, const char* numpar)
    {
        ASSERT_TRUE(d.DimContas->Locate({N("SEQUEN"), N("NUMPAR")}, {Seq(sequen), CompletaCodigoPagar(N(numpar), 2)}));
        ASSERT_TRUE(d.MarcaLinha());
    }
    // Reads the current document; after a generation or a loop the test must make sure the right
    // one is current.
    QString Doc(const char* campo) const { return dm->Documentos->FieldByName(N(campo)).AsString(); }
    QString Valor(const QString& sql) const { return Conexao()->ExecSQLScalar(sql).toString(); }
    // Declared before `dm` because members are destroyed in reverse order, and `dm` points to it.
    std::unique_ptr<TdmRATCCC> rateio;
    std::unique_ptr<TdmContasAPagar> dm;
    QStringList mensagens;
};

// Runs the same payment through the real windows. These tests start the program themselves and
// then insert the scenario through the program's own connection, so each one carries its own
// set-up.
class DocumentosNoPrograma : public ZVPrograma::TTesteNoPrograma {};

// A value picked in a list cell of the grid's first row, as the clerk does (editor, commit);
// without `confirma` the editor stays open (the next key or OK commits it).
void Escolhe(TZGrade* g, const QString& campo, const QString& texto, bool confirma = true)
{
    // Opens the editor in row 0, so the document to change must be the first of the grid.
    QWidget* editor = ZVControles::EditaCelula(g, 0, campo);
    auto* lista = qobject_cast<QComboBox*>(editor);
    ASSERT_NE(lista, nullptr) << campo.toStdString();
    // findText gives -1 for a text that is not in the list, and setting that index would clear the
    // choice without any error; hence the check first.
    ASSERT_GE(lista->findText(texto), 0) << texto.toStdString();
    lista->setCurrentIndex(lista->findText(texto));
    if (confirma)
        ZVControles::ConfirmaCelula(g, editor);
}

} // namespace

// One document for three pending rows of one supplier: the key from the sequence, numbers
// joined and cut at 25, the purchase's kind and its first situation, the supplier and its
// balance. One per row for another supplier's two bills: each its own value, the bill kind
// asking for a bank account the supplier must choose (it has two).
TEST_F(DocumentosPagamento, GeracaoUnicaEPorItem)
{
    // All seven instalments must be there, or the marks and totals below would rest on a different
    // set.
    ASSERT_EQ(Pesquisa(*dm), 7);
    for (const char* p : {"1", "2", "3"})
        Marca(*dm, "908101", p);
    const TResumoPendentes r = dm->ResumoPendentes();
    EXPECT_TRUE(r.inconsistentes.isEmpty());
    EXPECT_EQ(r.quantidade, 3);
    EXPECT_EQ(r.total, C("300"));
    // Each number takes 12 characters (nine for the note, the slash, two for the instalment) and
    // they are joined without a separator, so three make 36.
    EXPECT_EQ(r.numeros, N("   908101/ 1   908101/ 2   908101/ 3"));
    dm->GeraDocumentoUnico(r);
    ASSERT_EQ(dm->Documentos->RecordCount(), 1);
    EXPECT_EQ(Doc("SEQUEN"), N("        *1")) << "provisional until the database gives the number";
    // The cut at 25 keeps two whole numbers, 24 characters, and one blank of the third.
    EXPECT_EQ(Doc("NUMDOC"), N("   908101/ 1   908101/ 2   908101/ 3").left(25));
    EXPECT_EQ(Doc("UNICO"), N("T"));
    EXPECT_EQ(dm->Documentos->FieldByName(N("VLRDOC")).AsCurrency(), C("300"));
    EXPECT_EQ(Doc("DESDOP"), N("T CHEQUE"));
    EXPECT_EQ(Doc("DESSTD"), N("ABERTO"));
    EXPECT_EQ(Doc("FILFOR") + Doc("CODFOR"), N("001  9081"));
    // The supplier has -100 in each of two current-account types, and the document shows the sum.
    EXPECT_EQ(dm->Documentos->FieldByName(N("OLDCCC")).AsCurrency(), C("-200"));
    EXPECT_TRUE(Doc("OBSERV").contains(N("Obs. Documento -> NOTA UM\r")));
    EXPECT_TRUE(Doc("FILCBP").isEmpty()) << "a cheque takes no bank account";
    // Generation uses up the pending rows: they now belong to a document, so a second generation
    // would not take them again.
    EXPECT_EQ(dm->QtdePendentes, 0);
    EXPECT_EQ(dm->TotalPago, C("300"));
    ASSERT_TRUE(dm->DimContas->Locate({N("SEQUEN"), N("NUMPAR")}, {Seq("908101"), N(" 2")}));
    EXPECT_TRUE(dm->Vinculada());
    // Rows are tied to their document by its provisional key, the same text in SEQDOP and SEQUEN,
    // until the payment is written.
    EXPECT_EQ(dm->DimContas->FieldByName(N("SEQDOP")).AsString(), Doc("SEQUEN"));

    Marca(*dm, "908102", "1");
    Marca(*dm, "908102", "2");
    // The call returns how many documents it made, not how many exist: two new ones beside the
    // earlier one give three.
    EXPECT_EQ(dm->GeraDocumentosPorItem(), 2);
    ASSERT_EQ(dm->Documentos->RecordCount(), 3);
    dm->Documentos->Last();
    EXPECT_EQ(Doc("UNICO"), N("F"));
    EXPECT_EQ(Doc("NUMDOC"), N("   908102/ 2"));
    EXPECT_EQ(dm->Documentos->FieldByName(N("VLRDOC")).AsCurrency(), C("50"));
    EXPECT_EQ(Doc("DESDOP"), N("T BOLETO"));
    // The payment mode comes from the kind on the purchase, 908103, which the scenario creates
    // with mode 6.
    EXPECT_EQ(dm->Documentos->FieldByName(N("MODPGT")).AsInteger(), 6);
    EXPECT_TRUE(Doc("FILCBP").isEmpty()) << "two accounts: the clerk chooses";
    // Opens the lookup for the supplier of the current document; the choice below is made among
    // these accounts.
    dm->AbreContasBancarias(N("001"), N("  9082"));
    ASSERT_EQ(dm->qr_cbp->RecordCount(), 2);
    // The description is put together from the stored parts: 3210 and digit 0, 11223 and digit 3,
    // and type C shown as "corrente".
    EXPECT_EQ(dm->qr_cbp->FieldByName(N("DESCBP")).AsString(), N("Banco do Brasil 3210-0/11223-3 (corrente)"));
    // The value joins the branch and the account's sequence, "001" and "3". Choosing it fills both
    // key parts and the bank code in the document.
    dm->EscolheContaBancaria(N("0013"));
    EXPECT_EQ(Doc("FILCBP") + N("/") + Doc("SEQCBP") + N("/") + Doc("CODBCO"), N("001/3/237"));

    // Another kind drops nothing but changes the bank rule; a cheque closes the bank account.
    dm->EscolheTipo(N("T CHEQUE"));
    // Mode 0 belongs to the cheque kind, and with it the bank account chosen a moment ago must be
    // gone.
    EXPECT_EQ(dm->Documentos->FieldByName(N("MODPGT")).AsInteger(), 0);
    EXPECT_TRUE(Doc("FILCBP").isEmpty());
    // Replicating the account writes it and its key into every document.
    dm->EscolheConta(N("1.1.1 - Caixa geral"));
    EXPECT_TRUE(dm->Replica(N("TITCTA")));
    // The text and the three key fields are checked together: copying the visible title alone
    // would leave the other documents without the account it names.
    for (dm->Documentos->First(); !dm->Documentos->Eof(); dm->Documentos->Next())
        EXPECT_EQ(Doc("TITCTA") + N("|") + Doc("FILCTA") + N("|") + Doc("SEQCTA") + N("|") + Doc("TIPCTA"),
                  N("1.1.1 - Caixa geral|001|         1|N"));

    // Unmarking a tied row cancels its document: every row of it is free again.
    ASSERT_TRUE(dm->DimContas->Locate({N("SEQUEN"), N("NUMPAR")}, {Seq("908101"), N(" 1")}));
    ASSERT_TRUE(dm->DesmarcaLinha());
    // Of three documents, two remain, and 300 leaves the total of 400. Instalment 3, checked next,
    // was not the one unmarked, so its release shows that the whole document was undone.
    EXPECT_EQ(dm->Documentos->RecordCount(), 2);
    EXPECT_EQ(dm->TotalPago, C("100"));
    ASSERT_TRUE(dm->DimContas->Locate({N("SEQUEN"), N("NUMPAR")}, {Seq("908101"), N(" 3")}));
    EXPECT_FALSE(dm->Marcada());
}

// A marked row whose values do not add up stops the per-row generation at it, keeping the
// documents made before; the one-document generation lists it and makes none.
TEST_F(DocumentosPagamento, ParcelaInconsistente)
{
    ASSERT_EQ(Pesquisa(*dm), 7);
    // This first row is consistent and comes earlier in document order, so its document is made
    // before the generation reaches the faulty one.
    Marca(*dm, "908103", "1");
    Marca(*dm, "908104", "1");
    dm->AlteraSaldo(C("10")); // 10 in a currency worth 5: paid + balance - discount is not the value
    const QString linha = N("Parcela [ 1. 0] FORNECEDOR DUAS CONTAS com valor pago diferente do valor da parcela, "
                            "considerando-se  o saldo e desconto/acréscimo.");
    // Checks the current row, which is still 908104 after Marca. The doubled blank in the expected
    // text is part of the message.
    EXPECT_EQ(dm->LinhaInconsistente(), linha);
    EXPECT_EQ(dm->ResumoPendentes().inconsistentes, QStringList{linha});
    // Returns 1 for the document of 908103, made before the stop; the faulty row gets none and is
    // reported once in a message.
    EXPECT_EQ(dm->GeraDocumentosPorItem(), 1);
    EXPECT_EQ(mensagens.filter(N("Aviso!: ")), QStringList{N("Aviso!: ") + linha});
    EXPECT_EQ(dm->Documentos->RecordCount(), 1);
}

// A kind replicated over per-row documents of two suppliers: each document takes the bank
// account of its own supplier (the one-account supplier's, never for the other supplier's
// document), whatever instalment row is current.
TEST_F(DocumentosPagamento, ReplicaTipoPeloFornecedorDeCadaDocumento)
{
    ASSERT_EQ(Pesquisa(*dm), 7);
    Marca(*dm, "908101", "1");
    Marca(*dm, "908102", "1");
    ASSERT_EQ(dm->GeraDocumentosPorItem(), 2);
    // Puts the instalment list on a row of supplier 9081 while the current document belongs to
    // 9082. If the bank rule looked at the instalment row, it would pick 9081's single account for
    // the wrong supplier.
    ASSERT_TRUE(dm->DimContas->Locate({N("SEQUEN"), N("NUMPAR")}, {Seq("908101"), N(" 1")})); // supplier 9081
    ASSERT_TRUE(dm->Documentos->Locate({N("NUMDOC")}, {N("   908102/ 1")}));
    // Passing through the cheque kind clears any bank account, so what is found after the return
    // to T BOLETO comes from the rule and not from an earlier choice.
    dm->EscolheTipo(N("T CHEQUE"));
    dm->EscolheTipo(N("T BOLETO"));
    EXPECT_TRUE(Doc("FILCBP").isEmpty()) << "supplier 9082 has two accounts: the clerk chooses";
    EXPECT_EQ(dm->qr_cbp->RecordCount(), 2) << "the lookup lists the document's supplier's accounts";
    // Copying a kind is more than copying a field: the rule runs for each document. The document
    // of 9081 receives bank 341, its supplier's single account, and the one of 9082 stays empty
    // because there are two to choose from.
    ASSERT_TRUE(dm->Replica(N("DESDOP")));
    for (dm->Documentos->First(); !dm->Documentos->Eof(); dm->Documentos->Next())
        EXPECT_EQ(Doc("NUMDOC") + N(":") + Doc("DESDOP") + N(":") + Doc("CODBCO"),
                  Doc("NUMDOC") == N("   908101/ 1") ? N("   908101/ 1:T BOLETO:341") : N("   908102/ 1:T BOLETO:"));
}

// Movements of a refused discount stay prepared for a document then paid by cheque: they are
// not written; of a current-account document only the movements with an amount are.
TEST_F(DocumentosPagamento, SoDocumentoDeContaCorrenteDebitaAConta)
{
    ASSERT_EQ(Pesquisa(*dm), 7);
    Marca(*dm, "908101", "1");
    Marca(*dm, "908103", "1");
    ASSERT_EQ(dm->GeraDocumentosPorItem(), 2);
    ASSERT_TRUE(dm->Documentos->Locate({N("NUMDOC")}, {N("   908101/ 1")}));
    // Kept because these movements are prepared under the provisional key of the document that
    // ends up paid by cheque.
    const QString cheque = Doc("SEQUEN");
    rateio->Prepara(N("001"), N("  9081"), cheque, N("001"));
    rateio->AlteraDesconto(C("10"));
    // AplicaDescontoCC answers with the reason when it refuses and with an empty text when it
    // accepts. The document is worth 100, so 10 is refused and the kind stays a cheque, which then
    // needs an account.
    EXPECT_FALSE(dm->AplicaDescontoCC(rateio->Total()).isEmpty()) << "10 does not pay 100";
    dm->EscolheConta(N("1.1.1 - Caixa geral"));
    ASSERT_TRUE(dm->Documentos->Locate({N("NUMDOC")}, {N("   908103/ 1")}));
    rateio->Prepara(N("001"), N("  9081"), Doc("SEQUEN"), N("001"));
    rateio->qr_ccc->First();
    // The full 30 goes on the first of the two movement rows, leaving the second without an
    // amount.
    rateio->AlteraDesconto(C("30"));
    EXPECT_EQ(dm->AplicaDescontoCC(rateio->Total()), QString());
    const TAchadosPagamento a = dm->ValidaPagamento();
    ASSERT_TRUE(a.vazio()) << a.linhas.join(N(" | ")).toStdString();
    dm->EscrevePagamento();
    // One movement is expected: type 1 with 30.00. The row of type 2 has no amount, and the 10
    // prepared for the cheque must not reach the table.
    EXPECT_EQ(Valor(N("SELECT string_agg(TRIM(DOP.NUMDOC) || ':' || CCC.TIPCCC || ':' || CCC.VLRLAN, ',')"
                      " FROM ZV_CCC CCC JOIN ZV_DOP DOP ON DOP.CODFIL = CCC.FILDOP AND DOP.SEQUEN = CCC.SEQDOP"
                      " WHERE DOP.NUMDOC IN ('   908101/ 1', '   908103/ 1')")),
              N("908103/ 1:1:30.00"));
}

// The checks of OK, each case a set of documents with one fault: the lines, exact and in order.
TEST_F(DocumentosPagamento, ChecagensDoOk)
{
    // One row of the table: the documents are generated from the marked rows, `prepara` then
    // plants the fault, and ValidaPagamento must answer with exactly `linhas`. A fault that has to
    // exist before generation goes in `antes`, which runs after each mark with that row current.
    struct Caso {
        const char* nome;
        int documentos; // per-row documents of purchase 908101 (cheques)
        std::function<void(TdmContasAPagar&)> prepara;
        QStringList linhas;
        bool financeiro = false;
        std::function<void(TdmContasAPagar&)> antes = nullptr; // on the rows, before the documents
        int posicao = -1; // the document shown afterwards (0-based), -1: none
    };
    // EscolheConta changes the current document, hence the walk over all of them. Cases call it so
    // that a missing account does not add a line of its own to the expected result.
    const auto conta = [](TdmContasAPagar& d) {
        for (d.Documentos->First(); !d.Documentos->Eof(); d.Documentos->Next())
            d.EscolheConta(N("1.1.1 - Caixa geral"));
    };
    // Writes the field directly instead of through the Escolhe methods, which may also fill or
    // clear related fields; this leaves a document with just one value wrong.
    const auto campo = [](TdmContasAPagar& d, const char* nome, const QString& valor) {
        d.Documentos->Edit();
        d.Documentos->FieldByName(N(nome)).SetAsString(valor);
        d.Documentos->Post();
    };
    // A value of the first instalment changed after its document was made.
    const auto parcela = [](TdmContasAPagar& d, const char* nome, const QVariant& valor) {
        // The current instalment after the generation is not relied on; the row is located again
        // before it is changed.
        ASSERT_TRUE(d.DimContas->Locate({N("SEQUEN"), N("NUMPAR")}, {Seq("908101"), N(" 1")}));
        d.DimContas->Edit();
        d.DimContas->FieldByName(N(nome)).SetValue(valor);
        d.DimContas->Post();
    };
    // Common start of the lines about the first instalment; the cases append the rest of the
    // sentence.
    const QString primeira = N("Parcela [ 1. 0] FORNECEDOR UMA CONTA");
    // The expected lists also fix the order of the lines, so a check moved or added inside
    // ValidaPagamento shows up here even when each message is right by itself. Cases with a single
    // document expect no position; the one with three expects the second document to be shown.
    const QVector<Caso> casos{
        {"nada a apontar", 1, conta, {}},
        {"contas e situação", 3,
         [&](TdmContasAPagar& d) {
             // The account goes to the last of three documents, which leaves two without; the same
             // last document then loses its situation, so the two counts, 2 and 1, speak of
             // different documents.
             d.Documentos->Last();
             d.EscolheConta(N("1.1.1 - Caixa geral"));
             campo(d, "DESSTD", QString());
         },
         {N("Há 2 documento(s) sem Conta definida!"), N("Há 1 documento(s) sem Situação definida!")}, false, nullptr, 1},
        {"sem tipo", 1,
         [&](TdmContasAPagar& d) {
             conta(d);
             campo(d, "DESDOP", QString());
         },
         {N("Há 1 documento(s) sem Tipo definido!")}},
        {"sem conta do fornecedor", 1,
         [&](TdmContasAPagar& d) {
             // The kind is chosen first because it brings the supplier's single bank account
             // along; cleared before that, FILCBP would be filled again. The bar code has 3 + 41 =
             // 44 digits and the bank of that account, so it adds no line.
             conta(d);
             d.EscolheTipo(N("T BOLETO"));
             campo(d, "CODBAR", N("341") + QString(41, QLatin1Char('7')));
             campo(d, "FILCBP", QString());
         },
         {N("Há 1 documento(s) sem Número da conta de fornecedor definida!")}},
        {"próximo vencimento sem saldo", 1,
         [&](TdmContasAPagar& d) {
             // The instalment is paid in full, with no balance, so a next due date has nothing to
             // refer to.
             conta(d);
             parcela(d, "DATPRX", QDateTime(QDate(2031, 6, 1), QTime(0, 0)));
         },
         {primeira + N(" por não ter saldo não pode ter próximo vencimento.")}},
        {"saldo sem ser parcial", 1,
         [&](TdmContasAPagar& d) {
             // One change breaks two rules: a fully paid row may not have a balance, and 100 paid
             // plus 20 of balance no longer equals the instalment's 100. Both lines are expected.
             conta(d);
             parcela(d, "VLRDIF", 20);
         },
         {primeira + N(" por não ser parcial não pode ter saldo."),
          primeira + N(" com valor pago diferente do valor da parcela, considerando-se  o saldo e desconto/acréscimo")}},
        {"sem data de pagamento", 1,
         [&](TdmContasAPagar& d) {
             // The date is cleared to null in the document itself; this check gives a plain
             // request and not a count of documents.
             conta(d);
             d.Documentos->Edit();
             d.Documentos->FieldByName(N("DATPGT")).Clear();
             d.Documentos->Post();
         },
         {N("Informe uma data de Pagamento!")}},
        {"situação finalizada e sem número", 1,
         [&](TdmContasAPagar& d) {
             // Situations belong to a kind, so the kind is chosen before BAIXADO, the finalised
             // situation. The third line comes from the TED kind itself, for which no purpose was
             // given. No bank account line appears because supplier 9081 has a single account.
             conta(d);
             d.EscolheTipo(N("T TED"));
             d.EscolheSituacao(N("BAIXADO"));
             campo(d, "NUMDOC", QString());
         },
         {N("Há 1 documento(s) sem Número definido!"), N("Há 1 documento(s) com Situação finalizada!"),
          N("Há 1 documento(s) sem Finalidade DOC/TED definido!")}},
        {"código de barras de 46", 1,
         [&](TdmContasAPagar& d) {
             // A code of 46 digits is refused, while the cases with 44 and 47 digits get past the
             // length check.
             conta(d);
             d.EscolheTipo(N("T BOLETO"));
             campo(d, "CODBAR", QString(46, QLatin1Char('3')));
         },
         {N("Documento [   908101/ 1]  possui Código de Barras inválido.")}},
        {"banco do código de barras", 1,
         [&](TdmContasAPagar& d) {
             // The code has 3 + 44 = 47 digits, a length that is accepted, but begins with bank
             // 001 while the supplier's account is at 341; the complaint is therefore about the
             // bank.
             conta(d);
             d.EscolheTipo(N("T BOLETO"));
             campo(d, "CODBAR", N("001") + QString(44, QLatin1Char('9')));
         },
         {N("Documento [   908101/ 1]  possui banco do Código de Barras diferente do banco da Conta Bancária informada.")}},
        {"conta de consumo sem código", 1,
         [&](TdmContasAPagar& d) {
             // This kind cannot go without a bar code, whereas the T BOLETO document elsewhere in
             // the table is never left without one.
             conta(d);
             d.EscolheTipo(N("T CONSUMO"));
         },
         {N("Há 1 documento(s) sem Código de Barras definido!")}},
        {"parcial sem próximo vencimento", 1, conta, {N("Parcela [ 1. 0] FORNECEDOR UMA CONTA sem próximo vencimento.")},
         false,
         [](TdmContasAPagar& d) {
             // 80 paid and 20 of balance still make the 100 of the instalment, so the amounts
             // raise no line. The date is cleared after them, so that nothing they may have filled
             // in remains.
             d.AlteraValorPago(C("80"));
             d.AlteraSaldo(C("20"));
             d.DimContas->Edit();
             d.DimContas->FieldByName(N("DATPRX")).Clear();
             d.DimContas->Post();
         }},
        {"conta corrente sem desconto", 1,
         [&](TdmContasAPagar& d) { d.EscolheTipo(N("T CONTA CORRENTE")); },
         {N("Para utilizar-se deste tipo de documento é necessário descontar-se um valor de conta corrente.")}},
        {"conta corrente que não soma", 1,
         [&](TdmContasAPagar& d) {
             // The discount is entered in the discount module without going through
             // AplicaDescontoCC, which would refuse 40 for a document of 100; here the check at OK
             // has to notice it. No account is chosen, and none is asked for with this kind.
             d.EscolheTipo(N("T CONTA CORRENTE"));
             d.Rateio->Prepara(N("001"), N("  9081"), d.Documentos->FieldByName(N("SEQUEN")).AsString(), N("001"));
             d.Rateio->AlteraDesconto(C("40"));
         },
         {N("Valor informado para Conta Corrente difere do valor do Documento [   908101/ 1]\n"
            "Por favor informe o valor correspondente ao documento.")}},
        {"fora da janela financeira", 1,
         [&](TdmContasAPagar& d) {
             conta(d);
             // The payment date of 18 December 2026 lies before a window that covers 2027. This
             // finding has its own field, `financeiro`, so the list of lines stays empty.
             Conexao()->ExecSQL(N("UPDATE TD_FIL SET FINMIN = TIMESTAMP '2027-01-01', FINMAX = TIMESTAMP '2027-12-31' "
                                  "WHERE CODFIL = '001'"));
             // Runs the branch check again after the update, so that the validation works with the
             // new window and not with values read before.
             VerificaDataFilial(N("001"), true, QDateTime());
         },
         {}, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Declared before the payment module of the case, which points to it and must go first.
        // New modules and a new search for each case keep one fault from reaching the next.
        std::unique_ptr<TdmRATCCC> r;
        auto d = NovoModulo(Conexao(), r);
        ASSERT_EQ(Pesquisa(*d), 7);
        for (int i = 1; i <= caso.documentos; ++i) {
            // The temporary QByteArray lives until the end of the full call, so the pointer passed
            // to Marca stays valid while it is used.
            Marca(*d, "908101", QByteArray::number(i).constData());
            if (caso.antes)
                caso.antes(*d);
        }
        ASSERT_EQ(d->GeraDocumentosPorItem(), caso.documentos);
        caso.prepara(*d);
        const TAchadosPagamento a = d->ValidaPagamento();
        EXPECT_TRUE(a.erro.isEmpty());
        EXPECT_EQ(a.linhas, caso.linhas);
        EXPECT_EQ(a.financeiro, caso.financeiro ? N("Data de Pagamento não está entre o intervalo de fechamento do "
                                                    "financeiro. Verifique no Zelvar Config em Outros - Filiais!")
                                                  : QString());
        EXPECT_EQ(a.documentoPosicao, caso.posicao);
        EXPECT_EQ(d->DimContas->FieldByName(N("FLGEST")).AsString(), N("P")) << "the cache keeps the paid state";
        // Removes the closing window and reads the branch again after each case; otherwise the
        // cases after it would be validated against the wrong limits.
        Conexao()->ExecSQL(N("UPDATE TD_FIL SET FINMIN = NULL, FINMAX = NULL WHERE CODFIL = '001'"));
        VerificaDataFilial(N("001"), true, QDateTime());
    }
    EXPECT_EQ(Valor(N("SELECT COUNT(*) FROM ZV_DOP WHERE NUMDOC LIKE '%908101%'")), N("0")) << "checks write nothing";
}

// Three instalments by one cheque, two bills by their own documents with bar codes of the
// chosen account's bank, one instalment by a current-account discount over two types; an
// instalment left pending is not paid. Documents, instalments and movements read back.
TEST_F(DocumentosPagamento, PagamentoGravado)
{
    ASSERT_EQ(Pesquisa(*dm), 7);
    for (const char* p : {"1", "2", "3"})
        Marca(*dm, "908101", p);
    dm->GeraDocumentoUnico(dm->ResumoPendentes());
    dm->EscolheConta(N("1.1.1 - Caixa geral"));
    // Remembered so that the loop below can leave this document as it is and complete just the two
    // bills.
    const QString cheque = Doc("SEQUEN");

    Marca(*dm, "908102", "1");
    Marca(*dm, "908102", "2");
    ASSERT_EQ(dm->GeraDocumentosPorItem(), 2);
    // Starts from the first document each time the test runs, and works on the cursor: each choice
    // inside applies to the document the loop stands on.
    for (dm->Documentos->First(); !dm->Documentos->Eof(); dm->Documentos->Next()) {
        if (Doc("SEQUEN") == cheque)
            continue;
        dm->EscolheConta(N("1.1.1 - Caixa geral"));
        // The list of accounts is opened for the bill's supplier before one is chosen from it.
        // "0012" is branch 001 and sequence 2, the account at bank 001.
        dm->AbreContasBancarias(N("001"), N("  9082"));
        dm->EscolheContaBancaria(N("0012"));
        dm->Documentos->Edit();
        // The code must start with the bank of the account just chosen, 001, and have an accepted
        // length, here 3 + 41 = 44; otherwise ValidaPagamento would report it.
        dm->Documentos->FieldByName(N("CODBAR")).SetAsString(N("001") + QString(41, QLatin1Char('7')));
        dm->Documentos->Post();
    }

    Marca(*dm, "908103", "1");
    // Returns 1 because the five rows marked earlier are already tied to documents and no longer
    // pending.
    ASSERT_EQ(dm->GeraDocumentosPorItem(), 1);
    dm->Documentos->Last();
    const QString descontado = Doc("SEQUEN");
    // Asks beforehand whether the current document can take a discount at all; an empty text means
    // there is no objection.
    EXPECT_EQ(dm->RecusaDescontoCC(), QString());
    // Prepares the movements under the document's provisional key, one row for each of the
    // supplier's two current-account types.
    rateio->Prepara(N("001"), N("  9081"), descontado, N("001"));
    ASSERT_EQ(rateio->qr_ccc->RecordCount(), 2);
    rateio->qr_ccc->First();
    // 10 out of 30 is refused, but the amount stays entered: with 20 on the second type the total
    // is 30 and the same call accepts it.
    rateio->AlteraDesconto(C("10"));
    EXPECT_EQ(dm->AplicaDescontoCC(rateio->Total()),
              N("Valor informado para Conta Corrente difere do valor do documento.\n\rPor favor informe o valor "
                "correspondente ao documento ou outra conta."));
    rateio->qr_ccc->Next();
    rateio->AlteraDesconto(C("20"));
    EXPECT_EQ(dm->AplicaDescontoCC(rateio->Total()), QString());
    // Accepting the discount changes the document's kind to the one the scenario names in
    // ZV_CFG.DOPCCC, 908105.
    EXPECT_EQ(Doc("DESDOP"), N("T CONTA CORRENTE"));
    // The supplier's balance of -200 moves by the 30 discounted to -230.
    EXPECT_EQ(dm->Documentos->FieldByName(N("SALDOCC")).AsCurrency(), C("-230"));

    Marca(*dm, "908104", "1"); // pending at OK: left unpaid
    // Validation comes before the write and must find nothing; it also shows that a row still
    // pending is no fault.
    const TAchadosPagamento a = dm->ValidaPagamento();
    ASSERT_TRUE(a.vazio()) << a.linhas.join(N(" | ")).toStdString() << a.financeiro.toStdString();
    dm->EscrevePagamento();

    // Reads back number, value, supplier account, bar code length, key length and whether the key
    // is all digits. The last part proves that the provisional keys with "*" were replaced by real
    // ones, still ten characters wide.
    EXPECT_EQ(Valor(N("SELECT string_agg(TRIM(NUMDOC) || ':' || VLRDOC || ':' || COALESCE(FILCBP || '/' || SEQCBP, '-')"
                      " || ':' || COALESCE(LENGTH(CODBAR), 0) || ':' || LENGTH(SEQUEN) || ':' || (TRIM(SEQUEN) ~ '^[0-9]+$'),"
                      " ',' ORDER BY NUMDOC) FROM ZV_DOP WHERE NUMDOC LIKE '   9081%'")),
              N("908101/ 1   908101/ 2:300.00:-:0:10:true,908102/ 1:50.00:001/2:44:10:true,"
                "908102/ 2:50.00:001/2:44:10:true,908103/ 1:30.00:-:0:10:true"));
    // The first six instalments are paid and joined to a document that exists, which shows that
    // their link followed the change from provisional to final key. The pending 908104 keeps state
    // A and no document.
    EXPECT_EQ(Valor(N("SELECT string_agg(TRIM(PAG.SEQUEN) || TRIM(PAG.NUMPAR) || PAG.FLGEST || (DOP.SEQUEN IS NOT NULL),"
                      " ',' ORDER BY PAG.SEQUEN, PAG.NUMPAR) FROM ZV_PAG PAG LEFT JOIN ZV_DOP DOP"
                      " ON DOP.CODFIL = PAG.FILDOP AND DOP.SEQUEN = PAG.SEQDOP WHERE PAG.SEQUEN LIKE '    9081%'")),
              N("9081011Ptrue,9081012Ptrue,9081013Ptrue,9081021Ptrue,9081022Ptrue,9081031Ptrue,9081041Afalse"));
    // Both movements are found through the final document key, with the 10 and 20 that make up its
    // 30.
    EXPECT_EQ(Valor(N("SELECT string_agg(CCC.TIPCCC || ':' || CCC.VLRLAN || ':' || CCC.STATUS || ':' || LENGTH(CCC.SEQUEN),"
                      " ',' ORDER BY CCC.TIPCCC) FROM ZV_CCC CCC JOIN ZV_DOP DOP ON DOP.CODFIL = CCC.FILDOP"
                      " AND DOP.SEQUEN = CCC.SEQDOP WHERE DOP.NUMDOC = '   908103/ 1' AND CCC.NUMDOC = 'PAGAMENTO C/C'")),
              N("1:10.00:P:10,2:20.00:P:10"));
}

// Two clerks pay the same instalment: the second payment finds it paid meanwhile, fails and
// writes nothing of itself (no document, no change of the instalment).
TEST_F(DocumentosPagamento, PagamentoConcorrente)
{
    // A second connection gives the second clerk a separate database session. It is declared
    // before the modules that use it, so it is closed after they are gone.
    std::unique_ptr<TZConnection> outra(ConectaBancoTeste(s_banco));
    std::unique_ptr<TdmRATCCC> r2;
    auto segundo = NovoModulo(outra.get(), r2);
    // Both clerks search, generate and validate before either one writes, so the second validation
    // still sees the instalment open. The conflict can then show up in the write alone.
    for (TdmContasAPagar* d : {dm.get(), segundo.get()}) {
        ASSERT_GT(Pesquisa(*d), 0);
        Marca(*d, "908104", "1");
        ASSERT_EQ(d->GeraDocumentosPorItem(), 1);
        // The purchase asks for T TED, and supplier 9082 has two bank accounts. Switching to a
        // cheque avoids the lines about account and purpose, which have nothing to do with this
        // test.
        d->EscolheTipo(N("T CHEQUE"));
        d->EscolheConta(N("1.1.1 - Caixa geral"));
        const TAchadosPagamento a = d->ValidaPagamento();
        ASSERT_TRUE(a.vazio()) << a.linhas.join(N(" | ")).toStdString();
    }
    dm->EscrevePagamento();
    // The key written by the first payment is kept, to show below that the second attempt did not
    // take over the instalment.
    const QString primeiro = Valor(N("SELECT SEQDOP FROM ZV_PAG WHERE SEQUEN = '    908104' AND NUMPAR = ' 1'"));
    ASSERT_FALSE(primeiro.isEmpty());
    // Taken before the attempt, because the write replaces provisional keys; after the failure
    // this same key must be back in the document and in its row.
    const QString doc2 = segundo->Documentos->FieldByName(N("SEQUEN")).AsString();
    EXPECT_ANY_THROW(segundo->EscrevePagamento());
    // The failed write must also end its transaction, or the second session would go on holding it
    // open.
    EXPECT_FALSE(outra->InTransaction());
    EXPECT_EQ(Valor(N("SELECT SEQDOP FROM ZV_PAG WHERE SEQUEN = '    908104' AND NUMPAR = ' 1'")), primeiro);
    EXPECT_EQ(Valor(N("SELECT COUNT(*) FROM ZV_DOP WHERE NUMDOC = '   908104/ 1'")), N("1")) << "only the first document";
    // The second clerk's work stays as it was, provisional key included.
    EXPECT_EQ(segundo->Documentos->FieldByName(N("SEQUEN")).AsString(), doc2);
    ASSERT_TRUE(segundo->DimContas->Locate({N("SEQUEN"), N("NUMPAR")}, {Seq("908104"), N(" 1")}));
    EXPECT_EQ(segundo->DimContas->FieldByName(N("SEQDOP")).AsString(), doc2);
}

// As the clerk does it: "Pagar" from the menu, a search by supplier, three marks, "Gera
// documento", the account typed in the documents grid, F12; the instalments are paid and the
// window is back in the search state.
TEST_F(DocumentosNoPrograma, PagaComChequePelaJanela)
{
    // Collects the texts of the message boxes; it is added to the assertions so that an unexpected
    // box explains a failure.
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    // Inserted after the program has started, since the connection used is the program's own, and
    // before the payment window is opened.
    ConexaoPadrao()->ExecSQL(N(Cenario));
    QAction* item = principal->ItemMenu(QStringLiteral("A Pagar > Pagar"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    // Gives the event loop time to open the window before it is looked up by name.
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmContasAPagar*>(principal->LocalizaFormulario(QStringLiteral("frmContasAPagar")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    j->CheckBoxPar->click();
    j->edParFil->setCurrentIndex(j->edParFil->findData(N("001")));
    ZVControles::DigitaESai(j->ComboDlgPar, QStringLiteral("9081"));
    j->DtPgto->setDate(QDate(2026, 12, 18));
    j->btPesquisar->click();
    // OK is enabled when the search has brought rows; checking it here stops the test before it
    // clicks on an empty grid.
    ASSERT_TRUE(j->btOK->isEnabled()) << caixas.join(" | ").toStdString();
    TdmContasAPagar* dm = j->Dm();
    TZQuery* q = dm->DimContas;
    for (const char* p : {" 1", " 2", " 3"}) {
        ASSERT_TRUE(q->Locate({N("SEQUEN"), N("NUMPAR")}, {Seq("908101"), N(p)}));
        // RecNo counts from 1 and the grid's rows from 0, hence the subtraction. The click on this
        // cell is what marks the row.
        ZVControles::ClicaCelula(j->grdItens, ZVControles::Celula(j->grdItens, q->RecNo() - 1, N("VIRTUAL")));
    }
    ASSERT_EQ(dm->QtdePendentes, 3);
    // Emptied so that the check below sees just the question asked by this button.
    caixas.clear();
    j->btProcessa->click();
    ASSERT_EQ(dm->Documentos->RecordCount(), 1) << caixas.join(" | ").toStdString();
    EXPECT_TRUE(caixas.contains(N("3 parcela(s)\nTotal de R$ 300,00\nGerar documento para esta operação ?")))
        << caixas.join(" | ").toStdString();
    TZQuery* d = dm->Documentos;
    // Picking the title in the grid must also fill the account's key, which the next line checks
    // through FILCTA.
    Escolhe(j->grdDocs, N("TITCTA"), N("1.1.1 - Caixa geral"));
    EXPECT_EQ(d->FieldByName(N("FILCTA")).AsString(), N("001"));
    caixas.clear();
    // F12 stands for the OK button: it validates and writes the payment, and on success closes the
    // search.
    ZVControles::Tecla(j->grdItens, Qt::Key_F12);
    ZVPrograma::Espera(20);
    EXPECT_TRUE(j->btPesquisar->isEnabled()) << caixas.join(" | ").toStdString();
    EXPECT_FALSE(dm->DimContas->Active());
    // Each of the three instalments reaches the same document through the join, so 300.00 appears
    // three times.
    EXPECT_EQ(ConexaoPadrao()
                  ->ExecSQLScalar(N("SELECT string_agg(PAG.FLGEST || DOP.VLRDOC, ',' ORDER BY PAG.NUMPAR) FROM ZV_PAG PAG"
                                    " JOIN ZV_DOP DOP ON DOP.CODFIL = PAG.FILDOP AND DOP.SEQUEN = PAG.SEQDOP"
                                    " WHERE PAG.SEQUEN = '    908101'"))
                  .toString(),
              N("P300.00,P300.00,P300.00"));
}

// An instalment paid by someone else between the search and F12: the write fails whole, the
// error is shown and the window is back in the search state with nothing of the payment written.
TEST_F(DocumentosNoPrograma, PagamentoQueFalhaVoltaAPesquisa)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    ConexaoPadrao()->ExecSQL(N(Cenario));
    principal->ItemMenu(QStringLiteral("A Pagar > Pagar"))->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmContasAPagar*>(principal->LocalizaFormulario(QStringLiteral("frmContasAPagar")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    j->CheckBoxPar->click();
    j->edParFil->setCurrentIndex(j->edParFil->findData(N("001")));
    ZVControles::DigitaESai(j->ComboDlgPar, QStringLiteral("9081"));
    j->DtPgto->setDate(QDate(2026, 12, 18));
    j->btPesquisar->click();
    TdmContasAPagar* dm = j->Dm();
    TZQuery* q = dm->DimContas;
    for (const char* p : {" 1", " 2"}) {
        ASSERT_TRUE(q->Locate({N("SEQUEN"), N("NUMPAR")}, {Seq("908101"), N(p)}));
        ZVControles::ClicaCelula(j->grdItens, ZVControles::Celula(j->grdItens, q->RecNo() - 1, N("VIRTUAL")));
    }
    j->btProcessa->click();
    ASSERT_EQ(dm->Documentos->RecordCount(), 1) << caixas.join(" | ").toStdString();
    Escolhe(j->grdDocs, N("TITCTA"), N("1.1.1 - Caixa geral"));
    // Plays the other clerk by paying instalment 2 behind the window's back, after the document
    // was generated. Instalment 1 is left alone, so a write that was not all or nothing would show
    // as that row being paid.
    ConexaoPadrao()->ExecSQL(N("UPDATE ZV_PAG SET FLGEST = 'P' WHERE SEQUEN = '    908101' AND NUMPAR = ' 2'"));
    caixas.clear();
    ZVControles::Tecla(j->grdItens, Qt::Key_F12);
    ZVPrograma::Espera(20);
    // Exactly one box, the error. A second one would mean the window went on with the payment or
    // complained again.
    EXPECT_EQ(caixas.size(), 1) << caixas.join(" | ").toStdString();
    EXPECT_TRUE(j->btPesquisar->isEnabled());
    EXPECT_FALSE(j->btOK->isEnabled());
    EXPECT_FALSE(q->Active());
    // The document is written in the same operation as the instalments, so its absence shows that
    // the whole write was undone.
    EXPECT_EQ(ConexaoPadrao()->ExecSQLScalar(N("SELECT COUNT(*) FROM ZV_DOP WHERE NUMDOC LIKE '   908101/%'")).toInt(), 0);
    EXPECT_EQ(ConexaoPadrao()
                  ->ExecSQLScalar(N("SELECT FLGEST FROM ZV_PAG WHERE SEQUEN = '    908101' AND NUMPAR = ' 1'"))
                  .toString(),
              N("A"));
}

// Every instalment the search finds is paid (the list shows none once all are tied), and a
// kind changed in the grid right before F12 is the one written, with its situation, account
// and the supplier's only bank account.
TEST_F(DocumentosNoPrograma, TipoMudadoNaGradeAntesDoF12)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    ConexaoPadrao()->ExecSQL(N(Cenario));
    principal->ItemMenu(QStringLiteral("A Pagar > Pagar"))->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmContasAPagar*>(principal->LocalizaFormulario(QStringLiteral("frmContasAPagar")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    j->CheckBoxPar->click();
    j->edParFil->setCurrentIndex(j->edParFil->findData(N("001")));
    ZVControles::DigitaESai(j->ComboDlgPar, QStringLiteral("9081"));
    j->DtPgto->setDate(QDate(2026, 12, 18));
    j->btPesquisar->click();
    TZQuery* q = j->Dm()->DimContas;
    // The three instalments of purchase 908101 and the one of 908103, both of supplier 9081.
    ASSERT_EQ(q->RecordCount(), 4) << caixas.join(" | ").toStdString();
    // Rows can be clicked by position because a marked row stays in the list; they disappear once
    // a document is generated.
    for (int i = 0; i < 4; ++i)
        ZVControles::ClicaCelula(j->grdItens, ZVControles::Celula(j->grdItens, i, N("VIRTUAL")));
    ASSERT_EQ(j->Dm()->QtdePendentes, 4);
    j->btProcessa->click();
    ASSERT_EQ(j->Dm()->Documentos->RecordCount(), 1) << caixas.join(" | ").toStdString();
    EXPECT_EQ(q->RecordCount(), 0) << "\"Não processadas\" hides every tied row";
    QWidget* editor = ZVControles::EditaCelula(j->grdDocs, 0, N("CODBAR"));
    auto* texto = qobject_cast<QLineEdit*>(editor);
    ASSERT_NE(texto, nullptr);
    // Bank 341, that of the supplier's single account, plus 41 digits gives a valid 44. The code
    // is needed because the kind chosen below cannot be paid without one.
    texto->setText(N("341") + QString(41, QLatin1Char('5')));
    ZVControles::ConfirmaCelula(j->grdDocs, editor);
    Escolhe(j->grdDocs, N("TITCTA"), N("1.1.1 - Caixa geral"));
    // The editor is left open with the new kind not yet in the dataset, the state the clerk is in
    // when pressing F12 without leaving the cell.
    Escolhe(j->grdDocs, N("DESDOP"), N("T CONSUMO"), false);
    caixas.clear();
    // The key goes to the widget that has the focus, the open editor, and not to the grid. The
    // pending choice has to be committed before the validation, or the payment would be written as
    // a cheque.
    ZVControles::Tecla(QApplication::focusWidget(), Qt::Key_F12); // in the open editor
    ZVPrograma::Espera(20);
    EXPECT_FALSE(q->Active()) << caixas.join(" | ").toStdString();
    // Kind 908104 with its first situation, the chosen account, the supplier's bank account 001/1,
    // and 300 + 30 = 330.00.
    EXPECT_EQ(ConexaoPadrao()
                  ->ExecSQLScalar(N("SELECT DOMDOP || '|' || STDDOP || '|' || FILCTA || '/' || SEQCTA || '|' || FILCBP || '/'"
                                    " || SEQCBP || '|' || VLRDOC FROM ZV_DOP WHERE NUMDOC LIKE '   908101/ 1%'"))
                  .toString(),
              N("908104|1|001/         1|001/1|330.00"));
    EXPECT_EQ(ConexaoPadrao()
                  ->ExecSQLScalar(N("SELECT string_agg(FLGEST, '' ORDER BY SEQUEN, NUMPAR) FROM ZV_PAG"
                                    " WHERE SEQUEN IN ('    908101', '    908103')"))
                  .toString(),
              N("PPPP"));
}
