// Reconciliation of payment documents on the real server: the search's refusals in order, the
// editable cells, the cancelled-to-cancelled refusal, and a save that skips a row whose payment
// date lies outside the branch's financial window while the other row is written.
#include "ZVDCONCI.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"

#include <gtest/gtest.h>
#include <memory>

// Drives TdmConciliacao over rows inserted once for the suite, and checks two free functions that
// need only their arguments. Each test gets a new data module and a filter that finds all three
// rows. The path is Pesquisa, Locate on qrDin_Dop, MudaSituacao on the current row, then Grava.
// Changes stay in the dataset until Grava, so Doc reads the table itself to see what was stored.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }

// Keys are blank-padded to ten characters, and the lookups below must use the same padding. Row
// 915603 starts out cancelled, in situation 9; the other two are active in situation 1.
const char* const Cenario = R"SQL(
INSERT INTO TD_DOP (CODTAB, DESDOP, DOPATI, MODPGT) VALUES (915601, 'C CHEQUE', 'T', 0);
INSERT INTO TD_STD (DOMDOP, CODTAB, DESSTD, USOSTD, FLGFLX) VALUES
 (915601, 1, 'A COMPENSAR', 'A', 'A'), (915601, 2, 'COMPENSADO', 'A', 'F'),
 (915601, 8, 'DEVOLVIDO', 'C', 'C'), (915601, 9, 'ESTORNADO', 'C', 'C');
INSERT INTO ZV_DOP (CODFIL, SEQUEN, FLGEST, DOMDOP, STDDOP, VLRDOC, DATPGT, NUMDOC, NUMIMP, CHETRO) VALUES
 ('001', '    915601', 'A', 915601, 1, 10.00, TIMESTAMP '2031-07-10', 'C1', 0, 'F'),
 ('001', '    915602', 'A', 915601, 1, 20.00, TIMESTAMP '2031-08-10', 'C2', 0, 'T'),
 ('001', '    915603', 'C', 915601, 9, 30.00, TIMESTAMP '2031-07-11', 'C3', 0, 'F');
)SQL";

class ConciliacaoDocumentos : public ZVDatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        Conexao()->ExecSQL(N(Cenario));
    }
    void SetUp() override
    {
        // The window covers July only, while the filter below runs to 31 August. Row 915602, dated
        // 10 August, is therefore found by the search but lies outside the window.
        Conexao()->ExecSQL(N("UPDATE TD_FIL SET FINMIN = TIMESTAMP '2031-07-01', FINMAX = TIMESTAMP '2031-07-31'"
                             " WHERE CODFIL = '001'"));
        dm = std::make_unique<TdmConciliacao>(nullptr, Conexao());
        f.situacao = false;
        f.datasPgt = true;
        f.pgtDe = QDate(2031, 7, 1);
        f.pgtAte = QDate(2031, 8, 31);
        f.filialDoc = true;
        f.codfil = N("001");
    }
    // Leaves the cursor on the marked row, so a MudaSituacao called next acts on that same row.
    void Marca(const char* sequen)
    {
        ASSERT_TRUE(dm->qrDin_Dop->Locate(N("SEQUEN"), N(sequen)));
        dm->qrDin_Dop->Edit();
        dm->qrDin_Dop->FieldByName(N("VIRTUAL")).SetAsString(N("T"));
        dm->qrDin_Dop->Post();
    }
    // Joins state and situation, so an active row in situation 2 reads A2.
    QString Doc(const char* sequen)
    {
        return Conexao()->ExecSQLScalar(N("SELECT FLGEST || STDDOP FROM ZV_DOP WHERE SEQUEN = '%1'").arg(N(sequen))).toString();
    }
    std::unique_ptr<TdmConciliacao> dm;
    TFiltroConciliacao f;
};

TEST_F(ConciliacaoDocumentos, RecusasDaPesquisaNaOrdem)
{
    TFiltroConciliacao g;
    g.datasPgt = true;
    EXPECT_EQ(ValidaPesquisaConciliacao(g), N("Data de pagamento inicial deve ser preenchida."));
    g.pgtDe = QDate(2031, 2, 1);
    g.pgtAte = QDate(2031, 1, 1);
    EXPECT_EQ(ValidaPesquisaConciliacao(g), N("Data de pagamento inicial é maior que data de pagamento final."));
    // Equal dates pass the order check. With conta and valor both on, the account message must
    // come first, which pins the order of those two checks.
    g.pgtAte = g.pgtDe;
    g.conta = true;
    g.valor = true;
    EXPECT_EQ(ValidaPesquisaConciliacao(g), N("Selecione uma conta numerária."));
    g.conta = false;
    EXPECT_EQ(ValidaPesquisaConciliacao(g), N("Informe o valor do documento."));
    g.valor = false;
    g.nota = true;
    EXPECT_EQ(ValidaPesquisaConciliacao(g), N("Informe uma Nota."));
    g.nota = false;
    g.situacao = true;
    EXPECT_EQ(ValidaPesquisaConciliacao(g), N("Selecione uma situação."));
}

TEST_F(ConciliacaoDocumentos, CelulasEditaveis)
{
    // A false second argument refuses even DESSTD, which is otherwise editable with F and F.
    // DATPGT turns on the third argument, A against F; NUMDOC needs A and T together, and changing
    // either one refuses it.
    EXPECT_FALSE(CelulaEditavelConciliacao(N("DESSTD"), false, N("A"), N("T")));
    EXPECT_TRUE(CelulaEditavelConciliacao(N("DESSTD"), true, N("F"), N("F")));
    EXPECT_TRUE(CelulaEditavelConciliacao(N("DATPGT"), true, N("A"), N("F")));
    EXPECT_FALSE(CelulaEditavelConciliacao(N("DATPGT"), true, N("F"), N("F")));
    EXPECT_TRUE(CelulaEditavelConciliacao(N("NUMDOC"), true, N("A"), N("T")));
    EXPECT_FALSE(CelulaEditavelConciliacao(N("NUMDOC"), true, N("C"), N("T")));
    EXPECT_FALSE(CelulaEditavelConciliacao(N("NUMDOC"), true, N("A"), N("F")));
}

TEST_F(ConciliacaoDocumentos, CanceladoSoVoltaParaAtivo)
{
    ASSERT_EQ(dm->Pesquisa(f), 3);
    ASSERT_TRUE(dm->qrDin_Dop->Locate(N("SEQUEN"), N("    915603")));
    QString aviso;
    // Situations 8 and 9 both have USOSTD 'C', so the move is refused and the row keeps 9.
    // Situation 1 has USOSTD 'A', and choosing it also turns FLGEST back to A.
    EXPECT_FALSE(dm->MudaSituacao(N("8"), aviso));
    EXPECT_EQ(aviso, N("De cancelado só pode mudar para Estornado e vice-versa."));
    EXPECT_EQ(dm->qrDin_Dop->FieldByName(N("STDDOP")).AsString(), N("9"));
    EXPECT_TRUE(dm->MudaSituacao(N("1"), aviso));
    EXPECT_EQ(dm->qrDin_Dop->FieldByName(N("FLGEST")).AsString(), N("A"));
}

// Two marked rows, one paid outside the window: one warning line, the other row written; an
// unmarked changed row writes nothing.
TEST_F(ConciliacaoDocumentos, ForaDaJanelaPuladaOsOutrosGravados)
{
    ASSERT_EQ(dm->Pesquisa(f), 3);
    QString aviso;
    Marca("    915601");
    ASSERT_TRUE(dm->MudaSituacao(N("2"), aviso));
    Marca("    915602");
    ASSERT_TRUE(dm->MudaSituacao(N("2"), aviso));
    // Changed but left unmarked, so the table must still hold C9 after Grava.
    ASSERT_TRUE(dm->qrDin_Dop->Locate(N("SEQUEN"), N("    915603")));
    ASSERT_TRUE(dm->MudaSituacao(N("1"), aviso));
    dm->Grava(N("001"), aviso);
    EXPECT_EQ(aviso.count(N("Data de Pagamento não está entre o intervalo de fechamento do financeiro")), 1);
    EXPECT_EQ(Doc("    915601"), N("A2"));
    EXPECT_EQ(Doc("    915602"), N("A1"));
    EXPECT_EQ(Doc("    915603"), N("C9"));
    EXPECT_FALSE(Conexao()->InTransaction());
}

} // namespace
