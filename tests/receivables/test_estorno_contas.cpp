// "Estorno de Contas": the checks of a reversal in their order with their texts, the typed
// criteria bound, and the window driven offscreen as the finance staff use it: search, mark,
// F12, the refusals by each rule, the documents dialog answered, the commit, the reset.
#include "ZVCGrade.h"
#include "ZVDBXCTE.h"
#include "ZVFBXCTE.h"
#include "ZVFRAOPE.h"
#include "ZVTEstorno.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <gtest/gtest.h>

// Exercises the reversal of received instalments at three levels. The rule checks run as a plain
// function over hand-made rows, with lambdas in place of the branch, user, title and account
// lookups. The statement builder is checked by its SQL text and parameter map. The window tests
// then go through a fixture in the order open, search, mark, F12, and compare the collected
// messages and the rows left in the database. Answers queued in respostas and the AoMostrar hook
// stand in for the user, so both must be set before the action that needs them.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVEstorno;

namespace {

// A fixed noon keeps the ages of the sales exact, whatever day the tests run.
QDateTime Agora() { return QDateTime(QDate(2026, 12, 18), QTime(12, 0)); }

// Builds a closed, ten-day-old row unless told otherwise, so a case names just what it breaks. The
// key fields carry leading blanks and DOCUME trailing ones; the expected texts show them trimmed,
// as in "T5/001-5 não está fechado".
TLinhaEstorno Linha(const char* numnot, const char* caixa = "Fechado", int diasVenda = 10, const char* titulo = "")
{
    TLinhaEstorno l;
    l.CODFIL = QStringLiteral("001");
    l.SEQUEN = QStringLiteral("    ") + QString::fromLatin1(numnot);
    l.NUMPAR = QStringLiteral(" 1");
    l.SUBPAR = QStringLiteral(" 0");
    l.NUMNOT = QStringLiteral(" ") + QString::fromLatin1(numnot);
    l.DOCUME = QStringLiteral("T5/001-") + QString::fromLatin1(numnot) + QStringLiteral("  ");
    l.CAIXA_ = QString::fromLatin1(caixa);
    l.TIT_FLGEST = QString::fromLatin1(titulo);
    // Any title state sets this to T, even an open title "A". Row 9 of the paid-title case has T
    // with state "A" and is left out of the question, so T alone does not make a title count as
    // paid.
    l.PAGO_PELO_BANCO = *titulo ? QStringLiteral("T") : QStringLiteral("F");
    l.DATHOR = Agora().addDays(-diasVenda);
    l.PAGAME = Agora().addDays(-1);
    return l;
}

} // namespace

// The checks in order: the branch's window on the first marked row only, then per row the
// open cash session of a young sale and the user's day limits, then the paid bank titles in
// one question, then the difference account.
TEST(RegrasEstorno, VerificacoesNaOrdem)
{
    const QString titulos = QStringLiteral("As seguintes parcelas estão vinculadas a títulos pagos:\r\n- Doc. Nº7 [1-0]\r\n"
                                           "- Doc. Nº8 [1-0]\r\nConfirma também o cancelamento dos títulos?");
    // One row of the table: what the lookups answer, then what the check must return. tipo and
    // linha are compared only when mensagem is not empty.
    struct Caso {
        const char* nome;
        QVector<TLinhaEstorno> linhas;
        int filialRuim;  // the row whose PAGAME the branch refuses (-1 none)
        int usuarioRuim; // the row whose PAGAME the user's limits refuse (-1 none)
        bool simTitulos, contaOk;
        bool aceito;
        QString mensagem;
        int tipo, linha;
        QString pergunta;
        int notas;
    } casos[] = {
        {"aceito", {Linha("1"), Linha("2")}, -1, -1, true, true, true, "", 1, -1, "", 2},
        {"filial: só a primeira", {Linha("1"), Linha("2")}, 1, -1, true, true, true, "", 1, -1, "", 2},
        {"filial na primeira",
         {Linha("1"), Linha("2")},
         0,
         -1,
         true,
         true,
         false,
         "Data de Pagamento não está entre o intervalo de fechamento do financeiro. Verifique no Zelvar Config em Outros - "
         "Filiais!",
         1,
         0,
         "",
         0},
        {"caixa aberto de venda de um dia",
         {Linha("1"), Linha("5", "Aberto", 1)},
         -1,
         -1,
         true,
         true,
         false,
         "O caixa da venda T5/001-5 não está fechado. A venda deve ser cancelada no caixa.",
         1,
         1,
         "",
         0},
        {"caixa aberto de venda de três dias", {Linha("5", "Aberto", 3)}, -1, -1, true, true, true, "", 1, -1, "", 1},
        // The cash rule of a row comes before its user limits.
        {"caixa antes do usuário",
         {Linha("5", "Aberto", 1)},
         -1,
         0,
         true,
         true,
         false,
         "O caixa da venda T5/001-5 não está fechado. A venda deve ser cancelada no caixa.",
         1,
         0,
         "",
         0},
        {"usuário na segunda",
         {Linha("1"), Linha("2")},
         -1,
         1,
         true,
         true,
         false,
         "A data de pagamento está fora dos limites de dias definido para o usuário!",
         2,
         1,
         "",
         0},
        {"títulos pagos: não", {Linha("7", "Fechado", 10, "P"), Linha("8", "Fechado", 10, "P"), Linha("9", "Fechado", 10, "A")},
         -1, -1, false, true, false, "", 3, -1, titulos, 0},
        {"títulos pagos: sim", {Linha("7", "Fechado", 10, "P"), Linha("8", "Fechado", 10, "P")}, -1, -1, true, true, true, "",
         1, -1, titulos, 2},
        {"sem conta diferença", {Linha("1")}, -1, -1, true, false, false, "", 1, -1, "", 0},
    };
    // The counters and the captured question start afresh for each case, because the lambdas
    // refuse by call number.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        int chamadaFilial = 0, chamadaUsuario = 0;
        QString pergunta;
        TVerificacoesEstorno v;
        // Refuses the call whose number equals filialRuim. In "filial: só a primeira" that is call
        // 1, which never comes, so the two rows are accepted.
        v.dataFilial = [&](const QDateTime& d) {
            const bool ok = c.filialRuim != chamadaFilial;
            ++chamadaFilial;
            EXPECT_EQ(d, c.linhas[0].PAGAME);
            return ok;
        };
        // Counts from 0 and refuses call usuarioRuim. With usuarioRuim 1 and two rows, the first
        // call passes and the second refuses, which gives linha 1.
        v.dataUsuario = [&](const QDateTime&) { return c.usuarioRuim != chamadaUsuario++; };
        // Keeps the text as well as answering, so the list of titles and its line breaks can be
        // compared below.
        v.confirmaTitulos = [&](const QString& t) {
            pergunta = t;
            return c.simTitulos;
        };
        v.contaDiferenca = [&] { return c.contaOk; };
        const TResultadoEstorno r = VerificaEstorno(c.linhas, Agora(), v);
        // Exactly one call is expected in every case, also where a later rule refuses, because the
        // branch is asked before the other rules.
        EXPECT_EQ(chamadaFilial, 1);
        EXPECT_EQ(r.aceito, c.aceito);
        EXPECT_EQ(r.mensagem, c.mensagem);
        // A no to the titles or a missing account refuses with an empty text, so there is no
        // message kind or row to compare there.
        if (!c.mensagem.isEmpty()) {
            EXPECT_EQ(r.tipo, c.tipo);
            EXPECT_EQ(r.linha, c.linha);
        }
        // The question stays empty when it was not asked, so this also proves that rows without a
        // paid title raise none.
        EXPECT_EQ(pergunta, c.pergunta);
        // An accepted check returns one key per row; a refused one returns none, even when earlier
        // rows had passed.
        EXPECT_EQ(r.notas.size(), c.notas);
    }
}

// Every typed criterion reaches the statement as a bound parameter.
TEST(RegrasEstorno, CriteriosDigitadosVinculados)
{
    TCriteriosEstorno c;
    c.parceiro = true;
    c.filPar = QStringLiteral("001");
    // A value with quotes of its own would change the statement if it were pasted into the text;
    // it must come back from the parameter map unchanged.
    c.codPar = QStringLiteral("x' OR '1'='1");
    c.codfil = QStringLiteral("001");
    c.codser = QStringLiteral("'; --");
    c.numecf = QStringLiteral("001");
    c.numnot = QStringLiteral("12");
    c.numpar = QStringLiteral(" 1");
    c.portador = true;
    c.codPortador = QStringLiteral("5");
    c.ordenacao = 3;
    QVariantMap p;
    const QString sql = MontaSqlEstorno(c, p).join(QLatin1Char('\n'));
    // The two quoted values must be absent from the SQL itself; the conditions below may name only
    // their parameters.
    EXPECT_FALSE(sql.contains(QStringLiteral("OR '1'='1")));
    EXPECT_FALSE(sql.contains(QStringLiteral("'; --")));
    for (const char* linha : {"AND REC.PORTAD = :PORTAD", "AND VEN.FILCLI = :FILCLI", "AND VEN.CODCLI = :CODCLI",
                              "AND VEN.CODFIL = :CODFIL", "AND VEN.CODSER = :CODSER", "AND VEN.NUMECF = :NUMECF",
                              "AND VEN.NUMNOT = :NUMNOT", "AND REC.NUMPAR = :NUMPAR"})
        EXPECT_TRUE(sql.contains(QString::fromLatin1(linha))) << linha;
    EXPECT_EQ(p.value("CODCLI").toString(), c.codPar);
    // The typed "12" is bound padded with blanks on the left to six characters, the width in which
    // the number is compared.
    EXPECT_EQ(p.value("NUMNOT").toString(), "    12");
    EXPECT_EQ(p.value("PORTAD").toLongLong(), 5);
    // Sort option 3 must close the statement, with nothing after the ORDER BY list.
    EXPECT_TRUE(sql.endsWith(QStringLiteral(" ORDER BY\nVEN.CODFIL,VEN.NUMNOT,REC.NUMPAR,REC.SUBPAR")));
}

namespace {

// Holds one data module per test and at most one open window. The helpers use ASSERT, which leaves
// just the helper and not the calling test, so a failed search or mark still lets the following
// lines run.
class JanelaEstorno : public TesteEstorno {
public:
    void SetUp() override
    {
        // The base goes first because the data module is built on its connection.
        TesteEstorno::SetUp();
        dm = std::make_unique<TdmContasAEstornar>(nullptr, Conexao());
        // The hook lives on the documents dialog, not on this fixture, so it is cleared before and
        // after each test to keep one script out of the next.
        CriaFrmRastreioOperacoes()->AoMostrar = nullptr;
    }
    void TearDown() override
    {
        // The window works on a bare pointer to dm, so it has to be gone before dm is reset.
        Fecha();
        CriaFrmRastreioOperacoes()->AoMostrar = nullptr;
        dm.reset();
        TesteEstorno::TearDown();
    }
    void Abre()
    {
        janela = new TfrmContasAEstornar(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    // Closes without questions and may be called again with no window open, as TearDown does after
    // a test that has already closed its own.
    void Fecha()
    {
        if (!janela)
            return;
        // With the changed flag set, close() would ask about the marks and might keep the window
        // open.
        janela->DadosAlterados = false;
        janela->close();
        // Qt holds back deferred deletes until control returns to an event loop; sending them here
        // destroys the closed window before the pointer is dropped.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        janela = nullptr;
    }
    // Searches by series T5 with F4. The collected messages are printed on failure, since a
    // refused search explains itself there.
    void Pesquisa()
    {
        ZVControles::DigitaESai(janela->edCODSER, QStringLiteral("T5"));
        ZVControles::Tecla(janela->edCODSER, Qt::Key_F4);
        ASSERT_TRUE(dm->DimContas->Active()) << mensagens.join(QLatin1Char('\n')).toStdString();
    }
    // Marks a row by clicking it as a user would. The number is the short one of the test data: 2
    // stands for the sale with key '    115902'.
    void Marca(int venda, const char* par = " 1")
    {
        ASSERT_TRUE(dm->DimContas->Locate({QStringLiteral("SEQUEN"), QStringLiteral("NUMPAR")}, {Seq(venda), QString::fromLatin1(par)}))
            << venda;
        // RecNo counts from 1 and grid rows from 0, so record 3 is row 2.
        const int linha = dm->DimContas->RecNo() - 1;
        ZVControles::ClicaCelula(janela->grdItens, ZVControles::Celula(janela->grdItens, linha, QStringLiteral("VIRTUAL")));
        ASSERT_TRUE(dm->LinhaMarcada()) << venda;
    }
    void Confirma() { ZVControles::Tecla(janela->grdItens, Qt::Key_F12); }
    // The state after a finished or failed run: no result, the search available again and the
    // confirm button off.
    bool Reiniciada() const { return !dm->DimContas->Active() && janela->btPesquisar->isEnabled() && !janela->btOK->isEnabled(); }

    std::unique_ptr<TdmContasAEstornar> dm;
    TfrmContasAEstornar* janela = nullptr;
};

} // namespace

// Each rule refuses with its text before anything is written.
TEST_F(JanelaEstorno, RecusasPorCadaRegra)
{
    // prepara runs before the window opens, vendas are the sales to mark, and esperadas is the
    // complete list of messages F12 may give.
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        QList<int> vendas;
        QStringList esperadas;
    } casos[] = {
        {"nenhuma marcada", [] {}, {}, {"Aviso: Marque pelo menos uma conta para iniciar a baixa!"}},
        {"janela da filial",
         [] {
             // A lower limit of today puts the earlier payment dates outside the branch's window.
             // VerificaDataFilial is called with an empty date after each change of FINMIN, here
             // and when it is put back.
             Conexao()->ExecSQL("UPDATE TD_FIL SET FINMIN = CURRENT_DATE WHERE CODFIL = '001'");
             VerificaDataFilial(FilialAtual, true, QDateTime());
         },
         {1},
         {"Aviso: Data de Pagamento não está entre o intervalo de fechamento do financeiro. Verifique no Zelvar Config em "
          "Outros - Filiais!"}},
        {"caixa aberto", [] {}, {4}, {"Aviso: O caixa da venda T5/001-15904[3] não está fechado. A venda deve ser cancelada no caixa."}},
        {"limites do usuário", [] {}, {8}, {"Aviso: A data de pagamento está fora dos limites de dias definido para o usuário!"}},
        {"títulos pagos: não",
         [] {},
         {6},
         {"Confirmação: As seguintes parcelas estão vinculadas a títulos pagos:\r\n- Doc. Nº15906 [1-0]\r\nConfirma também o "
          "cancelamento dos títulos?"}},
        {"sem conta diferença", [] { ApelidoUsuario = QStringLiteral("CAIXA"); }, {1},
         {"Aviso.: Usuário CAIXA sem conta diferença. Verifique no cadastro de usuários."}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        Abre();
        Pesquisa();
        for (int v : c.vendas)
            Marca(v);
        // Drops whatever opening, searching and marking reported, so only the texts caused by F12
        // are compared.
        mensagens.clear();
        // The rules must refuse before the documents dialog is reached. Rejecting it keeps the run
        // from waiting on an open dialog after the failure is recorded.
        CriaFrmRastreioOperacoes()->AoMostrar = [](TfrmRastreioOperacoes& d) {
            ADD_FAILURE() << "the dialog opened";
            d.reject();
        };
        Confirma();
        EXPECT_EQ(mensagens, c.esperadas);
        EXPECT_TRUE(dm->DimContas->Active()) << "the result stays";
        EXPECT_TRUE(janela->btPesquisar->isEnabled()) << "the criteria are open again";
        Fecha();
        // The user name and the branch limit outlive the window. Left changed, they would make the
        // next case fail by this case's rule.
        ApelidoUsuario = QStringLiteral("ZELVAR");
        Conexao()->ExecSQL("UPDATE TD_FIL SET FINMIN = NULL WHERE CODFIL = '001'");
        VerificaDataFilial(FilialAtual, true, QDateTime());
    }
    // Checked once after all the cases: no transaction open, no operation written, and the eight
    // received instalments still "P".
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(OperacoesPrograma(), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_REC WHERE SEQUEN LIKE '    1159%' AND FLGEST = 'P'"), 8);

    Abre();
    mensagens.clear();
    // Calls the handler directly, so its own check for a missing search is reached whether or not
    // the button is enabled.
    janela->btOKClick();
    EXPECT_EQ(mensagens, QStringList{"Aviso: É preciso fazer uma pesquisa primeiro!"});
}

// The road of one reversal: a cheque-paid instalment marked, its cheque chosen in the
// documents dialog, verified and confirmed; the window commits and starts again.
TEST_F(JanelaEstorno, ParcelaPagaComChequeEstornadaComOCheque)
{
    Abre();
    Pesquisa();
    Marca(2, " 1");
    // The footer sums the marked rows; a single mark shows that instalment's 80,00.
    EXPECT_EQ(janela->TextoRodape(QStringLiteral("VLRPGT")), "80,00");
    // The open payable titles are brought up to date after the commit.
    Conexao()->ExecSQL("UPDATE ZV_PAG SET VLRATU = NULL WHERE FLGEST IN ('A', '1', '2')");
    // The first click on btConfirma runs the trial and moves to the list of operations; the second
    // runs the reversal for good.
    CriaFrmRastreioOperacoes()->AoMostrar = [](TfrmRastreioOperacoes& d) {
        ZVControles::ClicaCelula(d.gd_Documentos, ZVControles::Celula(d.gd_Documentos, 0, QStringLiteral("CANCEL")));
        d.btConfirma->click();
        d.btConfirma->click();
    };
    Confirma();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Operação realizada com sucesso!"});
    EXPECT_TRUE(Reiniciada());
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(SituacaoParcela(2, " 1"), "A");
    EXPECT_EQ(Texto("SELECT FLGEST FROM ZV_CHR WHERE SEQUEN = '    115902'"), "C");
    // The trial and the final run must leave a single transaction number behind, not one each.
    EXPECT_EQ(Conta("SELECT COUNT(DISTINCT TRN_ID) FROM ZV_OPE WHERE NUMECF = '000'"), 1);
    // VLRATU was emptied for the open titles before F12, so no empty value left means the update
    // did run.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_PAG WHERE FLGEST IN ('A', '1', '2') AND VLRATU IS NULL"), 0);
}

// The program's own reversal belongs to no cash session: an instalment of a young sale,
// reversed, received here again and reversed again, is not refused for an open cash.
TEST_F(JanelaEstorno, EstornaDeNovoAposNovoRecebimento)
{
    // One hour old makes the sale young enough for the open-cash rule to apply; an older sale
    // would pass without testing anything.
    Conexao()->ExecSQL("UPDATE ZV_VEN SET DATHOR = LOCALTIMESTAMP(0) - INTERVAL '1 hour' WHERE SEQUEN = '    115901'");
    // One click is enough here: without a document to choose, the dialog opens with its trial
    // already run.
    CriaFrmRastreioOperacoes()->AoMostrar = [](TfrmRastreioOperacoes& d) { d.btConfirma->click(); };
    // The second pass is the real test, since by then the sale carries the operations written by
    // the first reversal.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        Abre();
        Pesquisa();
        Marca(1, " 2");
        mensagens.clear();
        Confirma();
        EXPECT_EQ(mensagens, QStringList{"Aviso: Operação realizada com sucesso!"});
        EXPECT_EQ(SituacaoParcela(1, " 2"), "A");
        Fecha();
        // Received here again.
        Conexao()->ExecSQL("UPDATE ZV_REC SET FLGEST = 'P', VLRPGT = 50, PAGAME = CURRENT_DATE, FILREC = '001' "
                           "WHERE SEQUEN = '    115901' AND NUMPAR = ' 2'");
        // The sale's own state is put back along with the instalment, so the next pass starts from
        // a received instalment of an open sale.
        Conexao()->ExecSQL("UPDATE ZV_VEN SET FLGEST = 'A' WHERE SEQUEN = '    115901'");
    }
    // Each reversal draws its own number, so two passes leave two.
    EXPECT_EQ(Conta("SELECT COUNT(DISTINCT TRN_ID) FROM ZV_OPE WHERE NUMECF = '000'"), 2);
}

// Leaving with marks asks first: "&Cancelar" abandons only on yes; closing offers to run the
// reversal, to leave without it, or to stay.
TEST_F(JanelaEstorno, PerguntasAoCancelarEAoFechar)
{
    // continua tells whether the window, or for the cancel button the result, survives the answer.
    // The case that really reverses comes last, because the others expect the instalment still
    // received.
    const struct {
        const char* nome;
        bool fechar;
        int resposta;
        bool continua;
        const char* situacao;
    } casos[] = {
        {"cancelar: não", false, idNo, true, "P"},   {"cancelar: sim", false, idYes, false, "P"},
        {"fechar: cancelar", true, idCancel, true, "P"}, {"fechar: não", true, idNo, false, "P"},
        {"fechar: sim", true, idYes, false, "A"},
    };
    CriaFrmRastreioOperacoes()->AoMostrar = [](TfrmRastreioOperacoes& d) { d.btConfirma->click(); };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Abre();
        Pesquisa();
        Marca(1, " 2");
        mensagens.clear();
        respostas = {c.resposta};
        if (c.fechar)
            janela->close();
        else
            janela->btCancelar->click();
        // Stops here if no question came, since the next line reads the first message.
        ASSERT_FALSE(mensagens.isEmpty());
        EXPECT_EQ(mensagens[0], c.fechar ? QStringLiteral("Aviso: Dados alterados. Salvar alterações antes de fechar?")
                                         : QStringLiteral("Abandono de Alteração: Dados alterados. Deseja abandonar alterações?"));
        // The pointer may still be read after close(), because the deletion is deferred and is
        // delivered only further down.
        if (c.fechar)
            EXPECT_EQ(janela->isVisible(), c.continua);
        else
            EXPECT_EQ(dm->DimContas->Active(), c.continua);
        EXPECT_EQ(SituacaoParcela(1, " 2"), c.situacao);
        EXPECT_FALSE(Conexao()->InTransaction());
        // A window that really closed is only flushed and forgotten; calling Fecha on it would use
        // a deleted object. In the other cases the window is still there and Fecha closes it.
        if (c.fechar && !c.continua) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            janela = nullptr;
        } else {
            Fecha();
        }
    }
}

// An open cash session of a sale three days old does not stop it; a paid bank title asked
// about and confirmed is cancelled with the instalment.
TEST_F(JanelaEstorno, CaixaAbertoDeVendaAntigaETituloPagoConfirmado)
{
    Abre();
    Pesquisa();
    Marca(5);
    Marca(6);
    // Answers the question about the paid title of sale 6; sale 5 raises none.
    respostas << idYes;
    CriaFrmRastreioOperacoes()->AoMostrar = [](TfrmRastreioOperacoes& d) {
        // Neither sale brings a document to choose, so the dialog starts at the operations step
        // and one click confirms.
        EXPECT_EQ(d.Etapa(), QLatin1Char('P'));
        d.btConfirma->click();
    };
    Confirma();
    // Exactly the title question and the success notice. The size is asserted because the second
    // entry is read next.
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_EQ(mensagens[1], "Aviso: Operação realizada com sucesso!");
    EXPECT_EQ(SituacaoParcela(5, " 1"), "A");
    EXPECT_EQ(SituacaoParcela(6, " 1"), "A");
    EXPECT_EQ(Texto("SELECT FLGEST FROM ZV_TIT WHERE SEQUEN = '    115906'"), "C");
}

// The dialog cancelled: nothing open, the result and its marks stay.
TEST_F(JanelaEstorno, DialogoCanceladoMantemResultadoEMarcas)
{
    Abre();
    Pesquisa();
    Marca(2, " 1");
    // Escape leaves at the documents step, before any trial has run.
    CriaFrmRastreioOperacoes()->AoMostrar = [](TfrmRastreioOperacoes& d) { ZVControles::Tecla(&d, Qt::Key_Escape); };
    Confirma();
    EXPECT_EQ(mensagens, QStringList());
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_TRUE(dm->DimContas->Active());
    // Unlike a finished or failed run, a cancelled dialog does not reset the window, so the user
    // can go on from the same marks.
    EXPECT_EQ(dm->LinhasMarcadas().size(), 1);
    EXPECT_EQ(SituacaoParcela(2, " 1"), "P");
}

// A routine's failure: rolled back, reported with its text, the window reset.
TEST_F(JanelaEstorno, FalhaDaRotinaDesfeitaERelatada)
{
    // Marks the balance, SUBPAR ' 1', as already received with 30; the routine then refuses to
    // reverse the instalment it came from.
    Conexao()->ExecSQL("UPDATE ZV_REC SET FLGEST = 'P', VLRPGT = 30 WHERE SEQUEN = '    115901' AND NUMPAR = ' 1' AND SUBPAR = ' 1'");
    Abre();
    Pesquisa();
    Marca(1, " 2");
    // Instalment 1 has two rows, the original and its balance, so SUBPAR is needed to reach the
    // original; Marca searches by sale and instalment only.
    ASSERT_TRUE(dm->DimContas->Locate({QStringLiteral("SEQUEN"), QStringLiteral("NUMPAR"), QStringLiteral("SUBPAR")},
                                      {Seq(1), QStringLiteral(" 1"), QStringLiteral(" 0")}));
    ZVControles::ClicaCelula(janela->grdItens,
                             ZVControles::Celula(janela->grdItens, dm->DimContas->RecNo() - 1, QStringLiteral("VIRTUAL")));
    // Only a way out should the dialog appear; the error is expected from the run made while
    // opening it.
    CriaFrmRastreioOperacoes()->AoMostrar = [](TfrmRastreioOperacoes& d) { d.reject(); };
    Confirma();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Erro: Erro ao efetuar operação!\r\n")) << mensagens[0].toStdString();
    EXPECT_TRUE(mensagens[0].contains("O saldo 1 da parcela 1 do documento T5/000-15901 já foi recebido.")) << mensagens[0].toStdString();
    EXPECT_TRUE(Reiniciada());
    EXPECT_FALSE(Conexao()->InTransaction());
    // Instalment 2 could be reversed by itself. Still "P", it shows that the failure of one marked
    // row undoes them all.
    EXPECT_EQ(SituacaoParcela(1, " 2"), "P");
    EXPECT_EQ(OperacoesPrograma(), 0);
}

namespace {
class EstornoNoPrograma : public ZVPrograma::TTesteNoPrograma {};
} // namespace

// Goes through the real menu and main window, to prove the wiring that the fixture above bypasses
// by creating the form itself.
TEST_F(EstornoNoPrograma, AbrePeloMenu)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmContasAEstornar, nullptr) << "made at start-up";
    ASSERT_NE(frmRastreioOperacoes, nullptr) << "made at start-up";
    QAction* item = principal->ItemMenu(QStringLiteral("A Receber > Vendas > Estornar"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    // The cast gives null both when no form has that name and when it is of another class, so one
    // check covers both.
    auto* j = qobject_cast<TfrmContasAEstornar*>(principal->LocalizaFormulario(QStringLiteral("frmContasAEstornar")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    // The window must share the data module made at start-up, because the record count below is
    // read from that global one.
    EXPECT_EQ(j->Dm(), dmContasAEstornar);
    EXPECT_EQ(j->windowTitle(), "Estorno de Contas");
    // A QMdiSubWindow as parent shows that the form opened inside the main window and not as a
    // separate one.
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    // The demo's received instalments of series E5.
    ZVControles::DigitaESai(j->edCODSER, QStringLiteral("E5"));
    j->btPesquisar->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_EQ(dmContasAEstornar->DimContas->RecordCount(), 5);
}
