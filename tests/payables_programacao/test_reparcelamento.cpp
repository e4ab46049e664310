// "Reparcelamento de Conta a Pagar" on the real server: loading a document and its
// refusals, the selection and its totals, the suggestion through the instalment dialog
// within the 99-instalment limit, the save's checks, and the replaced and new installments
// read back with their renegotiation numbers.
#include "ZVDRECTP.h"
#include "ZVFParcela.h"
#include "ZVTesteParcelamento.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"

#include <gtest/gtest.h>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }
Currency C(const char* t) { return Currency::DoTexto(N(t)); }

// Supplier 9123: note 912301 with installments 1 paid, 2 and 3 open (400 + 600) and 4
// cancelled earlier; note 912302 whose highest number is 96; note 912303 all paid; note
// 912304 with number 99.
const char* const Cenario = R"SQL(
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, DATOPE) VALUES
 ('001', '  9123', 'FORNECEDOR REPARCELADO', 'REPARC', TIMESTAMP '2024-01-01');
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, CODMOE, FLGEST) VALUES
 ('001', '    912301', '001', '  9123', '1', '  1', '   912301', TIMESTAMP '2026-11-01', 1500, 1, 'A'),
 ('001', '    912302', '001', '  9123', '1', '  1', '   912302', TIMESTAMP '2026-11-01', 100, 1, 'A'),
 ('001', '    912303', '001', '  9123', '1', '  1', '   912303', TIMESTAMP '2026-11-01', 100, 1, 'A'),
 ('001', '    912304', '001', '  9123', '1', '  1', '   912304', TIMESTAMP '2026-11-01', 100, 1, 'A');
INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, FILUSU, CODUSU, RENEGO) VALUES
 ('001', '    912301', ' 1', ' 0', TIMESTAMP '2026-12-01', 500, 'P', '001', '  2', NULL),
 ('001', '    912301', ' 2', ' 0', TIMESTAMP '2027-01-01', 400, 'A', '001', '  2', NULL),
 ('001', '    912301', ' 3', ' 0', TIMESTAMP '2027-02-01', 600, 'A', '001', '  2', NULL),
 ('001', '    912301', ' 4', ' 0', TIMESTAMP '2027-03-01', 100, 'C', '001', '  2', '1'),
 ('001', '    912302', '96', ' 0', TIMESTAMP '2027-01-01', 100, 'A', '001', '  2', NULL),
 ('001', '    912303', ' 1', ' 0', TIMESTAMP '2027-01-01', 100, 'P', '001', '  2', NULL),
 ('001', '    912304', '99', ' 0', TIMESTAMP '2027-01-01', 100, 'A', '001', '  2', NULL);
)SQL";

class Reparcelamento : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        Conexao()->ExecSQL(N(Cenario));
    }
    void SetUp() override
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem;
            return idYes;
        });
        RespondeParcelamento({.Cancela = true}, &presets);
        dm = std::make_unique<TdmReCtp>(nullptr, Conexao());
    }
    void TearDown() override
    {
        dm.reset();
        DefineRespostaMensagens(nullptr);
        DefineAcaoParcelamento(nullptr);
        TfrmParcela::DefineMaximoParcelas(99);
        Conexao()->ExecSQL(N("DELETE FROM ZV_PAG WHERE SEQUEN LIKE '    9123%'"));
        Conexao()->ExecSQL(N(Cenario).section(N("INSERT INTO ZV_PAG"), 1).prepend(N("INSERT INTO ZV_PAG")));
    }
    bool Carrega(const char* nota)
    {
        return dm->CarregaDocumento(N("001"), N("  9123"), N("1"), N("  1"), N(nota));
    }
    static QVariant Valor(const char* coluna, const char* numpar)
    {
        return Conexao()->ExecSQLScalar(
            N("SELECT %1 FROM ZV_PAG WHERE SEQUEN = '    912301' AND NUMPAR = '%2' AND SUBPAR = ' 0'")
                .arg(N(coluna), N(numpar)));
    }
    std::unique_ptr<TdmReCtp> dm;
    QStringList mensagens;
    QList<TParcelamentoMostrado> presets;
};

TEST_F(Reparcelamento, LoadingRefusals)
{
    const struct {
        const char* nota;
        const char* mensagem;
    } casos[] = {
        {"   999999", "Nenhum documento encontrado!"},
        {"   912303", "Nenhuma parcela em aberto encontrada para este documento!"},
    };
    for (const auto& c : casos) {
        mensagens.clear();
        EXPECT_FALSE(Carrega(c.nota));
        EXPECT_EQ(mensagens, QStringList{N(c.mensagem)});
        EXPECT_FALSE(dm->Carregado());
    }
    // The sub-series is optional.
    EXPECT_TRUE(dm->CarregaDocumento(N("001"), N("  9123"), N("1"), N("   "), N("   912301")));
}

TEST_F(Reparcelamento, SelectionTotalsAndReplacingTwoInstallmentsByThree)
{
    ASSERT_TRUE(Carrega("   912301"));
    TZQuery* pag = dm->qr_Pag;
    EXPECT_EQ(pag->RecordCount(), 3); // the cancelled one is not listed
    EXPECT_EQ(dm->SomaParcelas, C("1000"));
    EXPECT_EQ(dm->UltimaParcela(), 3);
    ASSERT_TRUE(pag->Locate(N("NUMPAR"), N(" 1")));
    EXPECT_EQ(pag->FieldByName(N("DESPAR")).AsString(), N("Pago"));
    EXPECT_FALSE(dm->AlteraSelecao(true));
    EXPECT_FALSE(dm->Selecionada());
    // Ticked from the grid anyway: taken back.
    pag->Edit();
    pag->FieldByName(N("VIRTUAL")).SetAsString(N("T"));
    pag->Post();
    EXPECT_FALSE(dm->AlteraSelecao(true));
    EXPECT_FALSE(dm->Selecionada());
    EXPECT_EQ(dm->SomaParcelas, C("1000"));
    dm->Inverte();
    EXPECT_EQ(dm->SomaParcelas, Currency());
    EXPECT_FALSE(dm->SugereParcelas());
    EXPECT_EQ(mensagens.last(), N("O total das parcelas selecionadas é zero, não há valor a reparcelar!"));
    dm->MarcaTodos();
    EXPECT_EQ(dm->SomaParcelas, C("1000"));
    EXPECT_FALSE(dm->Selecionada()); // still on the paid row, which stays out

    // Two of 525,00 over the 1000,00 selected (the total typed in the dialog).
    RespondeParcelamento({.Numero = 2, .Intervalo = 31, .Primeira = QDate(2027, 1, 10), .Total = C("1050")}, &presets);
    ASSERT_TRUE(dm->SugereParcelas());
    ASSERT_EQ(presets.size(), 1);
    EXPECT_EQ(presets[0].Maximo, 96);
    EXPECT_EQ(presets[0].Total, C("1000"));
    EXPECT_EQ(presets[0].Primeira, QDate(2026, 11, 1));
    EXPECT_EQ(dm->ValorReparcelamento, C("1050"));
    EXPECT_EQ(dm->DescontoAcrescimo, C("50"));
    // A third one by hand.
    ASSERT_TRUE(dm->IncluiParcela());
    dm->DefineNovaParcela(QDate(2027, 3, 10), C("50"));
    EXPECT_EQ(dm->ValorReparcelamento, C("1100"));
    QStringList numeros;
    for (dm->qr_Pgt->First(); !dm->qr_Pgt->Eof(); dm->qr_Pgt->Next())
        numeros << dm->qr_Pgt->FieldByName(N("NUMPAR")).AsString();
    EXPECT_EQ(numeros, (QStringList{N(" 4"), N(" 5"), N(" 6")}));

    // Number 4 exists cancelled: the insert meets its key, everything rolls back, the work stays.
    EXPECT_FALSE(dm->Grava());
    EXPECT_TRUE(mensagens.last().startsWith(N("Não foi possível completar a Transação. Erro: ")));
    EXPECT_EQ(Valor("FLGEST", " 2").toString(), N("A"));
    EXPECT_TRUE(dm->Carregado());
    EXPECT_FALSE(Conexao()->InTransaction());

    Conexao()->ExecSQL(N("DELETE FROM ZV_PAG WHERE SEQUEN = '    912301' AND NUMPAR = ' 4'"));
    ASSERT_TRUE(dm->Grava()) << mensagens.join(N("|")).toStdString();
    EXPECT_FALSE(dm->Carregado());
    for (const char* p : {" 2", " 3"}) {
        EXPECT_EQ(Valor("FLGEST", p).toString(), N("C")) << p;
        EXPECT_EQ(Valor("RENEGO", p).toString(), N("1")) << p;
    }
    EXPECT_EQ(Valor("FLGEST", " 1").toString(), N("P"));
    EXPECT_TRUE(Valor("RENEGO", " 1").isNull());
    EXPECT_EQ(Valor("FLGEST", " 4").toString(), N("A"));
    EXPECT_EQ(Valor("RENORI", " 4").toString(), N("1"));
    EXPECT_EQ(Currency::DoTexto(Valor("VLRPAR", " 4").toString()), C("525"));
    EXPECT_EQ(Valor("DATVEN", " 4").toDateTime().date(), QDate(2027, 1, 10));
    EXPECT_EQ(Valor("FILUSU", " 6").toString(), N("001"));
    EXPECT_EQ(Valor("CODUSU", " 6").toString(), N("  2"));
    EXPECT_TRUE(Valor("SIGNAT", " 6").isNull());

    // A second re-instalment of the same document takes the next number.
    ASSERT_TRUE(Carrega("   912301"));
    EXPECT_EQ(dm->UltimaParcela(), 6);
    EXPECT_EQ(dm->ProximaRenegociacao(), 2);
}

TEST_F(Reparcelamento, NinetyNineInstallmentLimit)
{
    ASSERT_TRUE(Carrega("   912304"));
    EXPECT_FALSE(dm->SugereParcelas());
    EXPECT_EQ(mensagens.last(), N("Não é possível reparcelar, número máximo de parcelas já atingido (99)!"));
    EXPECT_TRUE(presets.isEmpty());
    EXPECT_FALSE(dm->IncluiParcela());

    ASSERT_TRUE(Carrega("   912302"));
    RespondeParcelamento({.Numero = 3, .Intervalo = 31, .Primeira = QDate(2027, 1, 1)}, &presets);
    ASSERT_TRUE(dm->SugereParcelas());
    EXPECT_EQ(presets.last().Maximo, 3);
    EXPECT_EQ(dm->qr_Pgt->RecordCount(), 3);
    dm->qr_Pgt->Last();
    EXPECT_EQ(dm->qr_Pgt->FieldByName(N("NUMPAR")).AsString(), N("99"));
    // A 100th instalment is refused when added.
    EXPECT_FALSE(dm->IncluiParcela());
    EXPECT_EQ(mensagens.last(), N("Não é possível incluir a parcela, número máximo de parcelas já atingido (99)!"));
    // Four asked for: the dialog holds the count at the three left.
    RespondeParcelamento({.Numero = 4, .Intervalo = 31, .Primeira = QDate(2027, 1, 1)}, &presets);
    ASSERT_TRUE(dm->SugereParcelas());
    EXPECT_EQ(dm->qr_Pgt->RecordCount(), 3);
    // Cancelling the dialog changes nothing.
    RespondeParcelamento({.Cancela = true}, &presets);
    EXPECT_FALSE(dm->SugereParcelas());
    EXPECT_EQ(dm->qr_Pgt->RecordCount(), 3);
}

TEST_F(Reparcelamento, SaveChecks)
{
    ASSERT_TRUE(Carrega("   912301"));
    EXPECT_FALSE(dm->Grava());
    EXPECT_EQ(mensagens.last(), N("Nenhuma parcela foi informada no reparcelamento!"));
    ASSERT_TRUE(dm->IncluiParcela());
    dm->DefineNovaParcela(QDate(2027, 1, 1), C("0"));
    EXPECT_FALSE(dm->Grava());
    EXPECT_EQ(mensagens.last(), N("Informe um valor positivo para parcela  4- 0!"));
    dm->DefineNovaParcela(QDate(), C("10"));
    EXPECT_FALSE(dm->Grava());
    EXPECT_EQ(mensagens.last(), N("Informe uma data de vencimento para parcela  4- 0!"));
    dm->DefineNovaParcela(QDate(2027, 1, 1), C("10"));
    // Nothing selected: refused instead of inserting installments that replace nothing.
    dm->DesmarcaTodos();
    EXPECT_FALSE(dm->Grava());
    EXPECT_EQ(mensagens.last(), N("Selecione pelo menos uma parcela a ser substituída pelo reparcelamento!"));
    EXPECT_EQ(Conexao()->ExecSQLScalar(N("SELECT COUNT(*) FROM ZV_PAG WHERE SEQUEN = '    912301'")).toInt(), 4);
    // An untouched appended row goes away; undo asks before dropping the new rows.
    ASSERT_TRUE(dm->IncluiParcela());
    dm->qr_Pgt->Post();
    EXPECT_EQ(dm->qr_Pgt->RecordCount(), 1);
    EXPECT_TRUE(dm->ExcluiParcela());
    EXPECT_EQ(mensagens.last(), N("Deseja excluir esta parcela?"));
    EXPECT_TRUE(dm->qr_Pgt->IsEmpty());
    EXPECT_TRUE(dm->Desfaz());
    EXPECT_FALSE(dm->Carregado());
}

TEST_F(Reparcelamento, AnInstallmentPaidMeanwhileIsNeverReplaced)
{
    ASSERT_TRUE(Carrega("   912301"));
    Conexao()->ExecSQL(N("DELETE FROM ZV_PAG WHERE SEQUEN = '    912301' AND NUMPAR = ' 4'"));
    ASSERT_TRUE(dm->IncluiParcela());
    dm->DefineNovaParcela(QDate(2027, 5, 1), C("1000"));
    std::unique_ptr<TZConnection> outra(ConectaBancoTeste(s_banco));
    outra->ExecSQL(N("UPDATE ZV_PAG SET FLGEST = 'P' WHERE SEQUEN = '    912301' AND NUMPAR = ' 3'"));
    EXPECT_FALSE(dm->Grava());
    EXPECT_TRUE(mensagens.last().startsWith(N("Não foi possível completar a Transação. Erro: ")));
    EXPECT_EQ(Valor("FLGEST", " 2").toString(), N("A"));
    EXPECT_EQ(Valor("FLGEST", " 3").toString(), N("P"));
    EXPECT_TRUE(Valor("FLGEST", " 4").isNull());
}

// The next number counts the stored numbers as numbers (10 after 9) and passes over a text
// that is not one instead of failing the save.
TEST_F(Reparcelamento, NextNumberReadsNumbersAndPassesOverOtherText)
{
    const struct {
        const char* quarta;  // RENEGO of the cancelled installment 4
        const char* primeira; // RENEGO of the paid installment 1
        int proxima;
    } casos[] = {{"9", "10", 11}, {"10", "R-2", 11}, {"ANTIGO", nullptr, 1}};
    ASSERT_TRUE(Carrega("   912301"));
    for (const auto& c : casos) {
        Conexao()->ExecSQL(N("UPDATE ZV_PAG SET RENEGO = '%1' WHERE SEQUEN = '    912301' AND NUMPAR = ' 4'").arg(N(c.quarta)));
        Conexao()->ExecSQL(c.primeira ? N("UPDATE ZV_PAG SET RENEGO = '%1' WHERE SEQUEN = '    912301' AND NUMPAR = ' 1'")
                                            .arg(N(c.primeira))
                                      : N("UPDATE ZV_PAG SET RENEGO = NULL WHERE SEQUEN = '    912301' AND NUMPAR = ' 1'"));
        EXPECT_EQ(dm->ProximaRenegociacao(), c.proxima) << c.quarta;
    }
}

// A paid installment whose mark got set past the selection rule is still left alone by the
// save, and a row typed by hand is numbered before the checks.
TEST_F(Reparcelamento, SaveLeavesAPaidInstallmentAloneAndNumbersTypedRows)
{
    // (the cancelled installment 4 would meet the new number 4: taken away here)
    Conexao()->ExecSQL(N("DELETE FROM ZV_PAG WHERE SEQUEN = '    912301' AND NUMPAR = ' 4'"));
    ASSERT_TRUE(Carrega("   912301"));
    TZQuery* pag = dm->qr_Pag;
    ASSERT_TRUE(pag->Locate(N("NUMPAR"), N(" 1")));
    pag->FieldByName(N("VIRTUAL")).ReadOnly = false;
    pag->Edit();
    pag->FieldByName(N("VIRTUAL")).SetAsString(N("T"));
    pag->Post();
    ASSERT_TRUE(dm->IncluiParcela());
    dm->qr_Pgt->FieldByName(N("DATVEN")).SetAsDate(QDate(2027, 5, 1));
    dm->qr_Pgt->FieldByName(N("VLRPAR")).SetAsCurrency(C("1000"));
    ASSERT_TRUE(dm->Grava()) << mensagens.join(N(" | ")).toStdString();
    EXPECT_EQ(Valor("FLGEST", " 1"), N("P"));
    EXPECT_TRUE(Valor("RENEGO", " 1").isNull());
    EXPECT_EQ(Valor("FLGEST", " 2"), N("C"));
    EXPECT_EQ(Valor("RENORI", " 4").toString(), N("1")) << "numbered 4, after the listed 3";
}

} // namespace

