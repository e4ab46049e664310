// "Programação de Pagamentos" and "Autorização de Pagamentos" on the real server: what the
// search brings, the field rules of a row, undo, the four checks of OK, the user stamped by
// situation, and an installment paid by another connection meanwhile making OK fail whole.
#include "ZVDAUCTP.h"
#include "ZVDPRCTP.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUProgramacaoPagar.h"

#include <gtest/gtest.h>
#include <memory>

// Must sit in the global namespace, beside QString: GoogleTest finds it by argument-dependent
// lookup, which would not look inside the anonymous namespace below. With it, a failed comparison
// prints the text in quotes, so the leading blanks of the padded keys can be seen.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }
// Amounts are built from text, not from a double, so an expected value such as "100.00004" never
// passes through binary rounding on its way in.
Currency C(const char* t) { return Currency::DoTexto(N(t)); }

// Supplier 9121: purchase 912101 with an open, a programmed, an authorised and a paid
// installment (the programmed one with 1% a day of simple interest after its due date);
// purchase 912102 of a cancelled purchase ('D').
const char* const Cenario = R"SQL(
INSERT INTO ZV_CAM (CODMOE, DATREF, VLRREF) VALUES (1, TIMESTAMP '2001-01-01', 1);
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, DATOPE) VALUES
 ('001', '  9121', 'FORNECEDOR PROGRAMADO', 'PROG', TIMESTAMP '2024-01-01');
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, CODMOE, FLGEST,
                    VLTXJU, INCOJU, INTPJU) VALUES
 ('001', '    912101', '001', '  9121', '1', '  1', '   912101', TIMESTAMP '2026-11-01', 400, 1, 'A', 1, 'D', 'S'),
 ('001', '    912102', '001', '  9121', '1', '  1', '   912102', TIMESTAMP '2026-11-01', 100, 1, 'D', 0, NULL, NULL);
INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT, VLRDIF, DATPRX, SIGNAT) VALUES
 ('001', '    912101', ' 1', ' 0', TIMESTAMP '2099-01-10', 100, 'A', NULL, 0, 0, NULL, 2),
 ('001', '    912101', ' 2', ' 0', TIMESTAMP '2026-10-01', 100, '1', TIMESTAMP '2026-10-01', 100, 0, NULL, 2),
 ('001', '    912101', ' 3', ' 0', TIMESTAMP '2026-10-01', 100, '2', TIMESTAMP '2026-10-01', 60, 40,
  TIMESTAMP '2026-10-20', 2),
 ('001', '    912101', ' 4', ' 0', TIMESTAMP '2026-10-01', 100, 'P', TIMESTAMP '2026-10-01', 100, 0, NULL, 2),
 ('001', '    912102', ' 1', ' 0', TIMESTAMP '2026-10-01', 100, 'A', NULL, 0, 0, NULL, 2);
)SQL";

// Ready-made conditions on the alias PAG, passed as they are in condicoesData. Open rows are dated
// by DATVEN, since their DATPGT is still null; the other two by DATPGT. The lower limit of 2000
// lets every row of the scenario through, so the situation alone decides what is found.
const QString Aberto = N("PAG.FLGEST = 'A' AND PAG.DATVEN >= TO_DATE('01/01/2000','DD/MM/YYYY')");
const QString Programado = N("PAG.FLGEST = '1' AND PAG.DATPGT >= TO_DATE('01/01/2000','DD/MM/YYYY')");
const QString Autorizado = N("PAG.FLGEST = '2' AND PAG.DATPGT >= TO_DATE('01/01/2000','DD/MM/YYYY')");

// Criteria that pass the search's own checks: supplier 9121 given and an ordering chosen. A test
// that wants a refusal spoils one field of the result.
TCriteriosParcelas Criterios(const QStringList& situacoes)
{
    TCriteriosParcelas c;
    c.parceiro = true;
    c.filPar = N("001");
    c.codPar = N("  9121");
    c.condicoesData = situacoes;
    c.ordenacao = 3;
    return c;
}

// The scenario is inserted once for the suite, so the tests share its rows. A test whose save
// succeeds must end with Restaura, or the next one finds changed situations and user stamps.
// GoogleTest builds a new object for each test, so the message lists start empty and the answer
// starts as idYes.
class ProgramacaoPagamentos : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        Conexao()->ExecSQL(N(Cenario));
    }
    void SetUp() override
    {
        // Stands in for the user at the message boxes: records text and title and returns the
        // current value of resposta, read at each call, so a test can change its answer halfway.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem;
            titulos << m.titulo;
            return resposta;
        });
    }
    void TearDown() override
    {
        // The handler captured this test's object, which is destroyed after TearDown, so it must
        // not stay registered.
        DefineRespostaMensagens(nullptr);
    }
    // Builds either data module on the suite's connection, with user 001 / "  1". Those two values
    // are what the stamp checks later look for in the table.
    template <class Dm> std::unique_ptr<Dm> Modulo()
    {
        auto dm = std::make_unique<Dm>(nullptr, Conexao());
        dm->FilialUsuario = N("001");
        dm->CodigoUsuario = N("  1");
        return dm;
    }
    static bool VaiPara(TZQuery* q, const char* numpar)
    {
        return q->Locate(N("NUMPAR"), N(numpar));
    }
    // Reads the stored value from ZV_PAG, not from the module's dataset, so it shows what was
    // really written. It is tied to purchase 912101, and numpar must come padded to two
    // characters, as " 2".
    static QVariant Valor(const char* coluna, const char* numpar)
    {
        return Conexao()->ExecSQLScalar(N("SELECT %1 FROM ZV_PAG WHERE CODFIL = '001' AND SEQUEN = '    912101' "
                                          "AND NUMPAR = '%2' AND SUBPAR = ' 0'")
                                            .arg(N(coluna), N(numpar)));
    }
    // Puts the installments back as inserted at the start. The delete must come first, or the
    // insert would meet rows with the same keys.
    static void Restaura()
    {
        Conexao()->ExecSQL(N("DELETE FROM ZV_PAG WHERE SEQUEN IN ('    912101', '    912102')"));
        // Cuts the scenario at "INSERT INTO ZV_PAG", keeps all that follows and puts the cut words
        // back in front. This relies on that insert being the last statement of the script:
        // anything added after it would run again at each call.
        Conexao()->ExecSQL(N(Cenario).section(N("INSERT INTO ZV_PAG"), 1).prepend(N("INSERT INTO ZV_PAG")));
    }
    QStringList mensagens, titulos;
    int resposta = idYes;
};

TEST_F(ProgramacaoPagamentos, SearchBringsOpenProposedAndProgrammedAsStoredSkippingCancelledPurchases)
{
    auto dm = Modulo<TdmProgramacao>();
    // Installments 1 and 2 of purchase 912101. The one of 912102 also satisfies Aberto and is left
    // out because of its purchase; 3 and 4 are in situations not asked for.
    ASSERT_EQ(dm->Pesquisa(Criterios({Aberto, Programado})), 2);
    TZQuery* q = dm->qrDin_Contas;
    ASSERT_TRUE(VaiPara(q, " 1"));
    // The table holds 0 here: for an open row the search proposes the corrected value as the
    // amount to pay.
    EXPECT_EQ(q->FieldByName(N("VLRPGT")).AsCurrency(), C("100"));
    EXPECT_EQ(q->FieldByName(N("VLRCOR")).AsCurrency(), C("100"));
    EXPECT_TRUE(q->FieldByName(N("DATPRX")).IsNull());
    // The proposed payment date is the current moment, so it is compared with a margin of two
    // minutes.
    EXPECT_LE(qAbs(q->FieldByName(N("DATPGT")).AsDateTime().secsTo(QDateTime::currentDateTime())), 120);
    ASSERT_TRUE(VaiPara(q, " 2"));
    EXPECT_EQ(q->FieldByName(N("VLRPGT")).AsCurrency(), C("100"));
    EXPECT_EQ(q->FieldByName(N("DATPGT")).AsDateTime().date(), QDate(2026, 10, 1));
    EXPECT_EQ(q->FieldByName(N("PARCIAL")).AsString(), N("F"));
    EXPECT_EQ(dm->TotalCorrigido, C("200"));
    EXPECT_EQ(dm->TotalPago, C("200"));
    // The amount and date proposed on the open row do not count as changes made by the user.
    EXPECT_FALSE(dm->AlteracoesPendentes());
}

TEST_F(ProgramacaoPagamentos, SearchRefusals)
{
    struct Caso {
        QStringList situacoes;
        int ordenacao;
        bool parceiro;
        QString codigo;
        int resposta;
        const char* mensagem;
    };
    // Each case breaks one rule, so exactly one message is expected. The answer matters in the
    // last one, where there is no partner and the user declines the slow search.
    const Caso casos[] = {
        {{}, 3, true, N("  9121"), idYes, "Escolha pelo menos uma situação!"},
        {{Aberto}, -1, true, N("  9121"), idYes, "Informe a ordenação!"},
        {{Aberto}, 3, true, QString(), idYes, "Informe o Parceiro!"},
        {{Aberto}, 3, false, QString(), idNo, "Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?"},
    };
    auto dm = Modulo<TdmProgramacao>();
    for (const Caso& c : casos) {
        mensagens.clear();
        resposta = c.resposta;
        TCriteriosParcelas k = Criterios(c.situacoes);
        k.ordenacao = c.ordenacao;
        k.parceiro = c.parceiro;
        k.codPar = c.codigo;
        // A refused search returns -1, unlike one that ran and found nothing, which returns 0 as
        // at the end of this test.
        EXPECT_EQ(dm->Pesquisa(k), -1) << c.mensagem;
        EXPECT_EQ(mensagens, QStringList{N(c.mensagem)});
        EXPECT_FALSE(dm->qrDin_Contas->Active());
    }
    // The authorisation leaves a blank partner out instead of refusing.
    auto au = Modulo<TdmAutorizacao>();
    TCriteriosParcelas k = Criterios({Autorizado});
    k.codPar.clear();
    mensagens.clear();
    // At least 1 and not an exact count: without the partner, rows of other suppliers may come
    // too.
    EXPECT_GE(au->Pesquisa(k), 1);
    EXPECT_TRUE(mensagens.isEmpty());
    // Nothing found.
    mensagens.clear();
    k = Criterios({Aberto});
    k.codPar = N("  9999");
    EXPECT_EQ(dm->Pesquisa(k), 0);
    EXPECT_EQ(mensagens, QStringList{N("Nenhuma conta satisfaz a condição")});
}

TEST_F(ProgramacaoPagamentos, OkWritesEveryRowStampingTheUserBySituation)
{
    auto dm = Modulo<TdmProgramacao>();
    ASSERT_EQ(dm->Pesquisa(Criterios({Aberto, Programado})), 2);
    // Taken from the server's clock, because ATU_EM is compared with it below without any margin.
    const QDateTime antes = Conexao()->ExecSQLScalar(N("SELECT AGORA() FROM DUAL")).toDateTime();
    ASSERT_TRUE(dm->Grava());
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(N("|")).toStdString();
    EXPECT_FALSE(dm->qrDin_Contas->Active());
    EXPECT_EQ(Valor("FLGEST", " 1").toString(), N("A"));
    EXPECT_EQ(Currency::DoTexto(Valor("VLRPGT", " 1").toString()), C("100"));
    // The payment date was proposed by the search, before antes was read, hence the margin here.
    EXPECT_GE(Valor("DATPGT", " 1").toDateTime(), antes.addSecs(-120));
    EXPECT_EQ(Valor("FILUSU", " 1").toString(), N("001"));
    EXPECT_EQ(Valor("CODUSU", " 1").toString(), N("  1"));
    EXPECT_GE(Valor("ATU_EM", " 1").toDateTime(), antes);
    EXPECT_EQ(Valor("FILPRO", " 2").toString(), N("001"));
    EXPECT_EQ(Valor("CODPRO", " 2").toString(), N("  1"));
    // Installment 2 is in situation 1, so its user goes to FILPRO and CODPRO, and FILUSU stays as
    // inserted, null.
    EXPECT_TRUE(Valor("FILUSU", " 2").isNull());
    Restaura();
}

TEST_F(ProgramacaoPagamentos, FieldRulesOfAProgrammedRow)
{
    auto dm = Modulo<TdmProgramacao>();
    ASSERT_EQ(dm->Pesquisa(Criterios({Programado})), 1);
    TZQuery* q = dm->qrDin_Contas;
    const auto campo = [q](const char* n) { return q->FieldByName(N(n)).AsCurrency(); };
    struct Caso {
        const char* vlrpgt;
        const char* vlrdif;
        const char* vlrdes;
        const char* parcial;
        bool proximo;
    };
    // VLRCOR is 100 (the payment date is the due date).
    const Caso casos[] = {
        {"60", "40", "0", "T", true},
        {"120", "0", "20", "F", false},
        // A negative amount becomes 0 after the balance was taken from it.
        {"-5", "105", "5", "T", true},
        {"100", "0", "0", "F", false},
    };
    for (const Caso& c : casos) {
        dm->EntraCelula();
        dm->AlteraValorPago(C(c.vlrpgt));
        EXPECT_EQ(campo("VLRDIF"), C(c.vlrdif)) << c.vlrpgt;
        EXPECT_EQ(campo("VLRDES"), C(c.vlrdes)) << c.vlrpgt;
        EXPECT_EQ(q->FieldByName(N("PARCIAL")).AsString(), N(c.parcial)) << c.vlrpgt;
        EXPECT_EQ(!q->FieldByName(N("DATPRX")).IsNull(), c.proximo) << c.vlrpgt;
        if (c.proximo)
            EXPECT_EQ(q->FieldByName(N("DATPRX")).AsDateTime().date(), QDate(2026, 10, 1));
    }
    // The last case leaves the row fully paid with no balance, which the refusal of "Parcial"
    // below needs as its starting point.
    EXPECT_EQ(campo("VLRPGT"), C("100"));
    EXPECT_EQ(dm->TotalPago, C("100"));

    // "Parcial" on a zero balance is refused; with a balance it cannot be unchecked.
    EXPECT_FALSE(dm->AlteraParcial(true));
    EXPECT_EQ(mensagens.last(), N("Saldo precisa ser maior que zero!"));
    EXPECT_EQ(q->FieldByName(N("PARCIAL")).AsString(), N("F"));
    // Leaves a balance of 100 - 70 = 30, which turns "Parcial" on again; that is the value read
    // back after the save.
    dm->AlteraValorPago(C("70"));
    EXPECT_FALSE(dm->AlteraParcial(false));
    EXPECT_EQ(mensagens.last(), N("Saldo precisa ser igual a zero!"));
    EXPECT_EQ(q->FieldByName(N("PARCIAL")).AsString(), N("T"));
    ASSERT_TRUE(dm->Grava());
    EXPECT_EQ(Currency::DoTexto(Valor("VLRDIF", " 2").toString()), C("30"));
    EXPECT_EQ(Valor("DATPRX", " 2").toDateTime().date(), QDate(2026, 10, 1));
    Restaura();
}

TEST_F(ProgramacaoPagamentos, ReopeningWithAChangedCorrectedValueFailsTheCheckUntilUndone)
{
    auto dm = Modulo<TdmProgramacao>();
    ASSERT_EQ(dm->Pesquisa(Criterios({Programado})), 1);
    TZQuery* q = dm->qrDin_Contas;
    dm->EntraCelula();
    // Back in situation A, the corrected value is worked out for today instead of the payment
    // date, while the amount to pay stays at 100. The two no longer agree, and OK refuses the row.
    dm->AlteraSituacao(N("A"));
    // 1% a day since 01/10/2026: the value now is above 100.
    EXPECT_GT(q->FieldByName(N("VLRCOR")).AsCurrency(), C("100"));
    EXPECT_EQ(dm->TotalCorrigido, q->FieldByName(N("VLRCOR")).AsCurrency());
    EXPECT_EQ(q->FieldByName(N("VLRPGT")).AsCurrency(), C("100"));
    EXPECT_FALSE(dm->ValoresEditaveis());
    EXPECT_FALSE(dm->Grava());
    ASSERT_EQ(titulos.last(), N("Aviso!"));
    EXPECT_EQ(mensagens.last(), N("Parcela [ 2. 0] FORNECEDOR PROGRAMADO com valor pago diferente do valor corrigido.\n"));
    // The check comes before any writing: the table still has the old situation.
    EXPECT_EQ(Valor("FLGEST", " 2").toString(), N("1"));

    dm->Desfaz();
    EXPECT_EQ(q->FieldByName(N("FLGEST")).AsString(), N("1"));
    EXPECT_EQ(q->FieldByName(N("VLRCOR")).AsCurrency(), C("100"));
    EXPECT_EQ(dm->TotalCorrigido, C("100"));
    // A new payment date moves the corrected value; undo brings both back.
    dm->AlteraDataPagamento(QDateTime(QDate(2026, 10, 11), QTime(0, 0)));
    EXPECT_EQ(q->FieldByName(N("VLRCOR")).AsCurrency(), C("110"));
    EXPECT_EQ(dm->TotalCorrigido, C("110"));
    dm->Desfaz();
    EXPECT_EQ(q->FieldByName(N("DATPGT")).AsDateTime().date(), QDate(2026, 10, 1));
    EXPECT_EQ(q->FieldByName(N("VLRCOR")).AsCurrency(), C("100"));
    EXPECT_TRUE(dm->Grava());
    Restaura();
}

TEST_F(ProgramacaoPagamentos, UndoOfAPartialRowAndOfATypedBalance)
{
    auto dm = Modulo<TdmAutorizacao>();
    ASSERT_EQ(dm->Pesquisa(Criterios({Autorizado})), 1);
    TZQuery* q = dm->DinContas;
    // Stored: 60 planned of 100, 40 left for 20/10/2026.
    EXPECT_EQ(q->FieldByName(N("PARCIAL")).AsString(), N("T"));
    dm->EntraCelula();
    // Paying the whole 100 leaves no balance, so "Parcial" and the stored next due date are both
    // cleared; undo has to bring back the two along with the amount.
    dm->AlteraValorPago(C("100"));
    EXPECT_EQ(q->FieldByName(N("PARCIAL")).AsString(), N("F"));
    EXPECT_TRUE(q->FieldByName(N("DATPRX")).IsNull());
    dm->Desfaz();
    EXPECT_EQ(q->FieldByName(N("PARCIAL")).AsString(), N("T"));
    EXPECT_EQ(q->FieldByName(N("DATPRX")).AsDateTime().date(), QDate(2026, 10, 20));
    EXPECT_EQ(q->FieldByName(N("VLRPGT")).AsCurrency(), C("60"));
    EXPECT_EQ(dm->TotalPago, C("60"));
    // A balance typed directly: VLRDES follows it and has no copy to go back to.
    dm->AlteraSaldo(C("10"));
    EXPECT_EQ(q->FieldByName(N("VLRDES")).AsCurrency(), C("-30"));
    dm->Desfaz();
    EXPECT_EQ(q->FieldByName(N("VLRDIF")).AsCurrency(), C("40"));
    EXPECT_EQ(q->FieldByName(N("VLRDES")).AsCurrency(), C("-30"));
    // With the balance back at 40 and VLRDES still -30, the row gives 60 + 40 + 30 = 130 against a
    // corrected 100. Nothing is written, so this test needs no Restaura.
    EXPECT_FALSE(dm->Grava());
    EXPECT_EQ(mensagens.last(), N("Parcela [ 3. 0] FORNECEDOR PROGRAMADO com valor pago diferente do valor corrigido.\n"));
    // An open row undone stays without "Parcial".
    auto pr = Modulo<TdmProgramacao>();
    ASSERT_EQ(pr->Pesquisa(Criterios({Aberto})), 1);
    pr->Desfaz();
    EXPECT_EQ(pr->qrDin_Contas->FieldByName(N("PARCIAL")).AsString(), N("F"));
    EXPECT_TRUE(pr->qrDin_Contas->FieldByName(N("DATPRX")).IsNull());
}

TEST_F(ProgramacaoPagamentos, MarksAndApplyToAll)
{
    auto dm = Modulo<TdmAutorizacao>();
    ASSERT_EQ(dm->Pesquisa(Criterios({Aberto, Programado, Autorizado})), 3);
    TZQuery* q = dm->DinContas;
    ASSERT_TRUE(VaiPara(q, " 3"));
    EXPECT_EQ(q->FieldByName(N("PARCIAL")).AsString(), N("T")); // stored next due date
    EXPECT_EQ(q->FieldByName(N("NOMAUT")).AsString(), QString());
    EXPECT_FALSE(dm->AplicaSituacao(QString()));
    EXPECT_EQ(mensagens.last(), N("Escolha pelo menos uma situação!"));
    EXPECT_FALSE(dm->AlteracoesPendentes());
    ASSERT_TRUE(VaiPara(q, " 2"));
    // Applied from the middle row, to show that rows before and after the cursor are reached.
    ASSERT_TRUE(dm->AplicaSituacao(N("2")));
    EXPECT_EQ(q->FieldByName(N("NUMPAR")).AsString(), N(" 2")); // the cursor stays
    for (q->First(); !q->Eof(); q->Next())
        EXPECT_EQ(q->FieldByName(N("FLGEST")).AsString(), N("2"));
    // The open row kept its corrected amount, so every row passes.
    ASSERT_TRUE(dm->Grava()) << mensagens.join(N("|")).toStdString();
    for (const char* p : {" 1", " 2", " 3"}) {
        EXPECT_EQ(Valor("FLGEST", p).toString(), N("2")) << p;
        EXPECT_EQ(Valor("FILAUT", p).toString(), N("001")) << p;
        EXPECT_EQ(Valor("CODAUT", p).toString(), N("  1")) << p;
    }
    // Installment 2 was programmed before, but a save in situation 2 fills just the authorisation
    // columns.
    EXPECT_TRUE(Valor("FILPRO", " 2").isNull());
    Restaura();
}

TEST_F(ProgramacaoPagamentos, AnInstallmentPaidMeanwhileMakesOkFailWhole)
{
    auto dm = Modulo<TdmAutorizacao>();
    ASSERT_EQ(dm->Pesquisa(Criterios({Aberto, Programado})), 2);
    // Another workstation pays installment 2 while this one works.
    std::unique_ptr<TZConnection> outra(ConectaBancoTeste(s_banco));
    outra->ExecSQL(N("UPDATE ZV_PAG SET FLGEST = 'P' WHERE SEQUEN = '    912101' AND NUMPAR = ' 2'"));
    // This conflict comes out as an exception, not as a message and a false result like the failed
    // checks. The transaction must be closed and the dataset too, so the user has to search again.
    EXPECT_ANY_THROW(dm->Grava());
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_FALSE(dm->qrDin_Contas->Active());
    EXPECT_EQ(Valor("FLGEST", " 2").toString(), N("P"));
    EXPECT_TRUE(Valor("FILUSU", " 1").isNull()); // the open row was not written either
    // Just this situation was changed in the table, so setting it back is enough.
    outra->ExecSQL(N("UPDATE ZV_PAG SET FLGEST = '1' WHERE SEQUEN = '    912101' AND NUMPAR = ' 2'"));
}

// Needs no database: the rules work on a plain row structure and on the situation code.
TEST(ProgramacaoRegras, ChecksOfOk)
{
    struct Caso {
        bool parcial;
        bool proximo;
        const char *vlrdif, *vlrpgt, *vlrdes, *vlrcor;
        QStringList regras;
    };
    // The amounts agree when VLRPGT + VLRDIF - VLRDES equals VLRCOR, as in 120 + 0 - 20 = 100. The
    // cases that break another rule keep this sum right, so a single message is expected. In the
    // last case the values differ from the fifth decimal place on, and that passes as equal.
    const Caso casos[] = {
        {false, false, "0", "100", "0", "100", {}},
        {true, false, "40", "60", "0", "100", {N(" sem próximo vencimento.")}},
        {false, true, "0", "100", "0", "100", {N(" por não ter saldo não pode ter próximo vencimento.")}},
        {false, false, "40", "60", "0", "100", {N(" por não ser parcial não pode ter saldo.")}},
        {false, false, "0", "90", "0", "100", {N(" com valor pago diferente do valor corrigido.")}},
        {false, false, "0", "120", "20", "100", {}},
        {false, false, "0", "100.00004", "0", "100.00001", {}},
    };
    for (const Caso& c : casos) {
        TLinhaProgramada l;
        l.numpar = N(" 1");
        l.subpar = N(" 0");
        l.nomcli = N("X");
        l.parcial = c.parcial;
        // Otherwise datprx stays null, which means no next due date.
        if (c.proximo)
            l.datprx = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        l.vlrdif = C(c.vlrdif);
        l.vlrpgt = C(c.vlrpgt);
        l.vlrdes = C(c.vlrdes);
        l.vlrcor = C(c.vlrcor);
        QString esperado;
        for (const QString& r : c.regras)
            esperado += N("Parcela [ 1. 0] X") + r + N("\n");
        // The check returns one line for each broken rule, ending in a line break; an empty text
        // means the row may be saved.
        EXPECT_EQ(ConfereLinhaProgramada(l), esperado) << c.vlrpgt;
    }
    EXPECT_EQ(ColunasCarimbo(N("A"), true).filial, N("FILUSU"));
    EXPECT_EQ(ColunasCarimbo(N("1"), true).filial, N("FILPRO"));
    EXPECT_EQ(ColunasCarimbo(N("2"), true).codigo, N("CODAUT"));
    // The second argument matters for situation 2: with false the user goes to the programming
    // columns instead of the authorisation ones.
    EXPECT_EQ(ColunasCarimbo(N("2"), false).codigo, N("CODPRO"));
}

} // namespace
