// Reversal of paid payables on the real server: the search's refusals, the documents of the
// paid instalments with their current situation, the cancelling situations offered (or "Não
// Estornar"), a choice written into ZV_DOP only, and a save refused whole when any chosen
// document's payment date lies outside the branch's financial window.
#include "ZVDESCTP.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"

#include <gtest/gtest.h>
#include <memory>

// Follows a reversal through TdmEstorno: Pesquisa loads the documents, Vai moves the cursor,
// DocumentoMudou refreshes what depends on the current document, and EscolheSituacao records a
// choice for it. ForaDaJanelaFinanceira then lists chosen documents that may not be saved, and
// Grava writes the choices. The scenario rows are inserted once and shared by the tests, so a test
// that saves has to put its row back. The financial window is reset before each test.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }

// The number 915401 serves as a note, a document and a kind. In ZV_PAG, SEQUEN points to the note
// and SEQDOP to the document that paid the instalment. Instalments 1 and 2 share document 915401,
// so five instalments lead to four documents. Kind 915402 has no situation with USOSTD 'C', and
// document 915404 is already cancelled.
const char* const Cenario = R"SQL(
INSERT INTO TD_DOP (CODTAB, DESDOP, DOPATI, MODPGT) VALUES (915401, 'E CHEQUE', 'T', 0), (915402, 'E CAIXA', 'T', 0);
INSERT INTO TD_STD (DOMDOP, CODTAB, DESSTD, USOSTD, FLGFLX) VALUES
 (915401, 1, 'A COMPENSAR', 'A', 'A'), (915401, 8, 'DEVOLVIDO', 'C', 'C'), (915401, 9, 'ESTORNADO', 'C', 'C'),
 (915402, 1, 'PAGO', 'A', 'F');
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, FLGTIP, DATOPE, GLOBAL) VALUES
 ('001', '  9154', 'FORNECEDOR ESTORNO', 'ESTORNO', 1, TIMESTAMP '2024-01-01', 'I');
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, CODMOE, FLGEST) VALUES
 ('001', '    915401', '001', '  9154', '1', '  1', '   915401', TIMESTAMP '2026-11-10', 1000.00, 0, 'A');
INSERT INTO ZV_DOP (CODFIL, SEQUEN, FLGEST, DOMDOP, STDDOP, VLRDOC, DATPGT, NUMDOC, NUMIMP, FILUSU, CODUSU, ATU_EM) VALUES
 ('001', '    915401', 'A', 915401, 1, 300.00, TIMESTAMP '2031-06-10', 'E1', 1, '001', '  1', TIMESTAMP '2031-06-10 08:00:00'),
 ('001', '    915402', 'A', 915401, 1, 200.00, TIMESTAMP '2031-06-11', 'E2', 1, '001', '  1', TIMESTAMP '2031-06-11 08:00:00'),
 ('001', '    915403', 'A', 915402, 1, 100.00, TIMESTAMP '2031-06-12', 'E3', 0, '001', '  1', TIMESTAMP '2031-06-12 08:00:00'),
 ('001', '    915404', 'C', 915401, 9, 400.00, TIMESTAMP '2031-06-13', 'E4', 1, '001', '  1', TIMESTAMP '2031-06-13 08:00:00');
INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT, VLRDIF, FILUSU, CODUSU, FILDOP, SEQDOP) VALUES
 ('001', '    915401', ' 1', ' 0', TIMESTAMP '2031-06-01', 150.00, 'P', TIMESTAMP '2031-06-10', 150.00, 0, '001', '  1', '001', '    915401'),
 ('001', '    915401', ' 2', ' 0', TIMESTAMP '2031-06-02', 150.00, 'P', TIMESTAMP '2031-06-10', 150.00, 0, '001', '  1', '001', '    915401'),
 ('001', '    915401', ' 3', ' 0', TIMESTAMP '2031-06-03', 200.00, 'P', TIMESTAMP '2031-06-11', 200.00, 0, '001', '  1', '001', '    915402'),
 ('001', '    915401', ' 4', ' 0', TIMESTAMP '2031-06-04', 100.00, 'P', TIMESTAMP '2031-06-12', 100.00, 0, '001', '  1', '001', '    915403'),
 ('001', '    915401', ' 5', ' 0', TIMESTAMP '2031-06-05', 400.00, 'P', TIMESTAMP '2031-06-13', 400.00, 0, '001', '  1', '001', '    915404');
)SQL";

class EstornoDocumentos : public ZVDatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        Conexao()->ExecSQL(N(Cenario));
    }
    void SetUp() override
    {
        // Runs before every test because one of them narrows FINMAX, which would otherwise carry
        // over to the next.
        Conexao()->ExecSQL(N("UPDATE TD_FIL SET FINMIN = TIMESTAMP '2031-06-01', FINMAX = TIMESTAMP '2031-06-30'"
                             " WHERE CODFIL = '001'"));
        dm = std::make_unique<TdmEstorno>(nullptr, Conexao());
    }
    // Selects by note alone, which yields the four documents. Tests copy it and change single
    // fields.
    TFiltroEstorno Filtro() const
    {
        TFiltroEstorno f;
        f.nota = true;
        f.codfil = N("001");
        f.numnot = N("   915401");
        return f;
    }
    // Only moves the cursor. DinContas, TotalPago, Estornavel and situacao are read after a call
    // to DocumentoMudou, so each move is followed by one.
    bool Vai(const char* sequen) { return dm->DinDocumentos->Locate(N("SEQUEN"), N(sequen)); }
    // Builds state/situation/kind/NUMIMP/hour of ATU_EM from the table, so one comparison also
    // reveals a change to a column the save should leave alone.
    QString Doc(const char* sequen)
    {
        return Conexao()
            ->ExecSQLScalar(N("SELECT FLGEST || '/' || STDDOP || '/' || DOMDOP || '/' || NUMIMP || '/' || TO_CHAR(ATU_EM, 'HH24')"
                              " FROM ZV_DOP WHERE SEQUEN = '%1'").arg(N(sequen)))
            .toString();
    }
    std::unique_ptr<TdmEstorno> dm;
};

TEST_F(EstornoDocumentos, RecusasDaPesquisa)
{
    struct Caso {
        const char* nome;
        std::function<void(TFiltroEstorno&)> muda;
        const char* mensagem;
        const char* titulo;
    };
    const Caso casos[] = {
        {"datas invertidas", [](TFiltroEstorno& f) { f.inicial = QDate(2031, 2, 1); f.final = QDate(2031, 1, 1); },
         "Data inicial não pode ser maior que a data final!", "Erro"},
        {"sem ordenacao", [](TFiltroEstorno& f) { f.ordenacao = -1; }, "Informe a ordenação!", "Erro"},
        {"nada definido", [](TFiltroEstorno& f) { f.nota = false; },
         "Defina pelo menos a Filial da Nota ou Período de Pagamento ou Conta.", "Aviso"},
        {"documento completo basta", [](TFiltroEstorno& f) {
             f.nota = false;
             f.parFil = N("001");
             f.tipo = N("915401");
             f.numero = N("E1");
         }, "", "Erro"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh filter for each case keeps one case's change from leaking into the next.
        TFiltroEstorno f = Filtro();
        c.muda(f);
        QString titulo;
        EXPECT_EQ(ValidaPesquisaEstorno(f, titulo), N(c.mensagem));
        // The title is compared only where the case expects a message.
        if (*c.mensagem)
            EXPECT_EQ(titulo, N(c.titulo));
    }
}

TEST_F(EstornoDocumentos, DocumentosComSuasParcelasESituacoes)
{
    ASSERT_EQ(dm->Pesquisa(Filtro()), 4);
    ASSERT_TRUE(Vai("    915401"));
    dm->DocumentoMudou();
    EXPECT_EQ(dm->DinDocumentos->FieldByName(N("VIRTUAL")).AsString(), N("Não Estornar"));
    EXPECT_EQ(dm->DinContas->RecordCount(), 2) << "only the instalments this document paid";
    // Instalments 1 and 2 paid this document, 150 + 150 = 300.
    EXPECT_EQ(dm->TotalPago, Currency(300));
    EXPECT_TRUE(dm->Estornavel);
    // Kind 915401 has three situations, but only 8 and 9 have USOSTD 'C'.
    EXPECT_EQ(dm->situacao->RecordCount(), 2);

    ASSERT_TRUE(Vai("    915403"));
    dm->DocumentoMudou();
    // Kind 915402 has just PAGO, with USOSTD 'A'. The list then shows the "Não Estornar" entry,
    // and choosing a situation by name is refused.
    EXPECT_FALSE(dm->Estornavel) << "its kind has no cancelling situation";
    EXPECT_EQ(dm->situacao->FieldByName(N("DESSTD")).AsString(), N("Não Estornar"));
    EXPECT_FALSE(dm->EscolheSituacao(N("ESTORNADO")));

    ASSERT_TRUE(Vai("    915404"));
    dm->DocumentoMudou();
    EXPECT_EQ(dm->DinDocumentos->FieldByName(N("VIRTUAL")).AsString().trimmed(), QString()) << "already cancelled";
    // The document stands in 9 and may move to 8, both cancelling situations; the reconciliation
    // module refuses that same move.
    EXPECT_TRUE(dm->EscolheSituacao(N("DEVOLVIDO"))) << "another cancelling situation";

    TFiltroEstorno f = Filtro();
    // Kind and number are added to the note filter and narrow its four documents to E2.
    f.pgto = true;
    f.tipo = N("915401");
    f.numero = N("E2");
    EXPECT_EQ(dm->Pesquisa(f), 1);
}

// Only the chosen document's situation, state and kind change; its instalments stay paid.
TEST_F(EstornoDocumentos, EscolhaGravadaSoNoDocumento)
{
    // Snapshot of state and paying document for the five instalments, compared again after the
    // save. Ordering inside the aggregate keeps the two strings comparable.
    const QString parcelas = Conexao()->ExecSQLScalar(N("SELECT STRING_AGG(FLGEST || SEQDOP, ',' ORDER BY NUMPAR)"
                                                         " FROM ZV_PAG WHERE SEQUEN = '    915401'")).toString();
    ASSERT_EQ(dm->Pesquisa(Filtro()), 4);
    ASSERT_TRUE(Vai("    915401"));
    dm->DocumentoMudou();
    ASSERT_TRUE(dm->EscolheSituacao(N("ESTORNADO")));
    // The window check is a separate call made before Grava; an empty list means no chosen
    // document falls outside. Document 915401 is dated 10 June, within 1 to 30 June.
    EXPECT_TRUE(dm->ForaDaJanelaFinanceira(N("001")).isEmpty());
    dm->Grava();
    // State goes from A to C and situation from 1 to 9, while kind, NUMIMP and the hour 08 keep
    // their inserted values. Document 915402, not chosen, stays as it was.
    EXPECT_EQ(Doc("    915401"), N("C/9/915401/1/08"));
    EXPECT_EQ(Doc("    915402"), N("A/1/915401/1/08"));
    EXPECT_EQ(Conexao()->ExecSQLScalar(N("SELECT STRING_AGG(FLGEST || SEQDOP, ',' ORDER BY NUMPAR)"
                                         " FROM ZV_PAG WHERE SEQUEN = '    915401'")).toString(),
              parcelas);
    // Grava closes the document dataset, so another Pesquisa is needed before working on documents
    // again.
    EXPECT_FALSE(dm->DinDocumentos->Active());
    EXPECT_FALSE(Conexao()->InTransaction());
    // Restores the shared row, since other tests expect document 915401 to be active.
    Conexao()->ExecSQL(N("UPDATE ZV_DOP SET FLGEST = 'A', STDDOP = 1 WHERE SEQUEN = '    915401'"));
}

// Every chosen document is checked against the financial window, not only the current one.
TEST_F(EstornoDocumentos, QualquerEscolhidoForaDaJanelaRecusa)
{
    // The upper bound is inclusive: E1, dated 10 June, is accepted, and E2, dated 11 June, is not.
    Conexao()->ExecSQL(N("UPDATE TD_FIL SET FINMAX = TIMESTAMP '2031-06-10' WHERE CODFIL = '001'"));
    ASSERT_EQ(dm->Pesquisa(Filtro()), 4);
    ASSERT_TRUE(Vai("    915402"));
    dm->DocumentoMudou();
    ASSERT_TRUE(dm->EscolheSituacao(N("ESTORNADO")));
    // Ends on the document inside the window, so a check of the current row alone would miss E2.
    // The result holds NUMDOC values, not SEQUEN keys.
    ASSERT_TRUE(Vai("    915401"));
    dm->DocumentoMudou();
    ASSERT_TRUE(dm->EscolheSituacao(N("ESTORNADO")));
    EXPECT_EQ(dm->ForaDaJanelaFinanceira(N("001")), QStringList{N("E2")});
}

} // namespace
