// "Convênios para Cobrança Escritural" driven offscreen as the office uses it on a fresh
// database: the account choice and its two warnings, agreements added through the grid's
// cells, the save's checks in order with nothing written, each new row keeping its own
// portfolio, a database failure kept on screen and saved once corrected, the undo and closing
// questions; and the window opened from the started program's menu.
#include "ZVCGrade.h"
#include "ZVDCFGCB.h"
#include "ZVFCFGCB.h"
#include "ZVFPRINC.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

using namespace ZVControles;

namespace {

class ConveniosJanela : public ZVDatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        // A second portfolio at Itaú, and a database refusal of one agreement code.
        ExecutaComoSuperusuario(s_banco, QStringLiteral(
            "SET search_path = zelvar, oracle, pg_catalog, public;"
            "INSERT INTO ZV_CCB (CODBCO, CODCCB, CARBCO, DESCCB) VALUES ('341', 2, '112', 'Cobrança escritural');"
            "CREATE FUNCTION TESTE_RECUSA_CONVENIO() RETURNS TRIGGER AS $$ BEGIN"
            "  IF NEW.CODCNV = 'RECUSADO' THEN RAISE EXCEPTION 'convenio recusado pelo banco de dados'; END IF;"
            "  RETURN NEW; END $$ LANGUAGE plpgsql;"
            "CREATE TRIGGER TG_TESTE_RECUSA BEFORE INSERT OR UPDATE ON ZV_CTBXCCB"
            "  FOR EACH ROW EXECUTE FUNCTION TESTE_RECUSA_CONVENIO();"));
    }
    void SetUp() override
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            return respostas.isEmpty() ? (m.tipo >= 3 ? int(idYes) : int(idOK)) : respostas.takeFirst();
        });
        IniciaEstadoSessao();
        FilialAtual = FilialUsuario = QStringLiteral("001");
        PermissoesSessao.fill(true);
        dm = std::make_unique<TdmConfigCobreBem>(nullptr, Conexao());
        janela = new TfrmConfigCobreBem(nullptr, dm.get());
        Ativa(janela);
    }
    void TearDown() override
    {
        respostas.clear();
        if (janela)
            janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        dm.reset();
        DefineRespostaMensagens(nullptr);
    }
    static QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    // The account's agreements as "portfolio|agreement|LAYPAD|LAYREM|LAYBOL|SEQREM" in key order.
    // The agreements of the bank's first demo account (by agency and account).
    static QString Convenios(const QString& banco)
    {
        return Valor(QStringLiteral("SELECT STRING_AGG(CODCCB || '|' || COALESCE(CODCNV, '-') || '|' || LAYPAD || '|' || LAYREM"
                                    " || '|' || LAYBOL || '|' || SEQREM, ' ' ORDER BY TO_NUMBER(SEQUEN))"
                                    "  FROM ZV_CTBXCCB WHERE CODBCO = '%1'"
                                    "   AND NUMAGE || CTACRR = (SELECT MIN(NUMAGE || CTACRR) FROM ZV_CTBXCCB WHERE CODBCO = '%1')")
                         .arg(banco));
    }
    // Picks an account in the combo's list as the mouse does: the list opens and closes on it.
    void EscolheConta(const QString& nome)
    {
        QComboBox* c = janela->cb_ContaBancaria;
        c->showPopup();
        c->setCurrentIndex(c->findText(nome));
        c->hidePopup();
        QApplication::processEvents();
    }
    void Digita(int linha, const char* campo, const QString& texto)
    {
        auto* e = qobject_cast<QLineEdit*>(EditaCelula(janela->gd_CobreBem, linha, QString::fromLatin1(campo)));
        ASSERT_NE(e, nullptr) << campo;
        e->setText(texto);
        ConfirmaCelula(janela->gd_CobreBem, e);
    }
    void EscolheTexto(int linha, const char* campo, const QString& texto)
    {
        auto* c = qobject_cast<QComboBox*>(EditaCelula(janela->gd_CobreBem, linha, QString::fromLatin1(campo)));
        ASSERT_NE(c, nullptr) << campo;
        const int i = c->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        c->setCurrentIndex(i);
        ConfirmaCelula(janela->gd_CobreBem, c);
    }
    // A new agreement through Incluir item and the cells; an empty text leaves the cell alone.
    void NovaLinha(const QString& carteira, const QString& convenio, const QString& laypad, const QString& layrem,
                   const QString& laybol, const QString& seqrem)
    {
        janela->bt_Incluir->click();
        const int linha = dm->qr_ContaXCarteira->RecNo() - 1;
        if (!carteira.isEmpty())
            EscolheTexto(linha, "DESCCB", carteira);
        if (!convenio.isEmpty())
            Digita(linha, "CODCNV", convenio);
        if (!laypad.isEmpty())
            EscolheTexto(linha, "LAYPAD", laypad);
        if (!layrem.isEmpty())
            EscolheTexto(linha, "LAYREM", layrem);
        if (!laybol.isEmpty())
            EscolheTexto(linha, "LAYBOL", laybol);
        if (!seqrem.isEmpty())
            Digita(linha, "SEQREM", seqrem);
    }

    QStringList mensagens;
    QList<int> respostas;
    std::unique_ptr<TdmConfigCobreBem> dm;
    QPointer<TfrmConfigCobreBem> janela;
};

class ConveniosNoPrograma : public ZVPrograma::TTesteNoPrograma {};

const QString Itau = QStringLiteral("Itaú Agência Centro");
const QString Simples = QStringLiteral("Cobrança simples");
const QString Escritural = QStringLiteral("Cobrança escritural");
const QString Padrao = QStringLiteral("Padrão do componente");
const QString Febraban = QStringLiteral("FEBRABAN 240");
const QString BoletoPadrao = QStringLiteral("Boleto padrão");

} // namespace

TEST_F(ConveniosJanela, EscolhaDaContaEAvisos)
{
    EXPECT_TRUE(janela->cb_ContaBancaria->isEnabled());
    EXPECT_FALSE(janela->gd_CobreBem->isEnabled());
    EXPECT_FALSE(janela->btOk->isEnabled());
    EXPECT_GE(janela->ComboLayPad->findText(Padrao), 0);
    // The list closed without a choice.
    janela->cb_ContaBancaria->showPopup();
    janela->cb_ContaBancaria->hidePopup();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Nenhuma conta foi selecionada."});
    mensagens.clear();
    // A bank without portfolios.
    EscolheConta(QStringLiteral("Sicoob Cooperativa"));
    EXPECT_EQ(mensagens, QStringList{"Aviso: Nenhuma carteira foi encontrada para esta Conta Bancária.\r\nPara configurar acesse:\r\n"
                                     "Principal >>> Tabelas >>> Cobrança Escritural >>> Campo \"Descrição\"."});
    EXPECT_FALSE(janela->Editando());
    // Portfolios without a description are none to choose from.
    mensagens.clear();
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_CCB (CODBCO, CODCCB, CARBCO, DESCCB) VALUES ('756', 1, '1', NULL), ('756', 2, '2', ' ')"));
    EscolheConta(QStringLiteral("Sicoob Cooperativa"));
    Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_CCB WHERE CODBCO = '756'"));
    EXPECT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens.value(0).startsWith("Aviso: Nenhuma carteira foi encontrada")) << mensagens.join(" | ").toStdString();
    EXPECT_FALSE(janela->Editando());
    mensagens.clear();
    EscolheConta(Itau);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    ASSERT_TRUE(janela->Editando());
    EXPECT_FALSE(janela->cb_ContaBancaria->isEnabled());
    EXPECT_TRUE(janela->gd_CobreBem->isEnabled());
    ASSERT_EQ(dm->qr_ContaXCarteira->RecordCount(), 1);
    EXPECT_EQ(dm->qr_ContaXCarteira->FieldByName("DESCCB").AsString(), Simples);
    EXPECT_EQ(dm->qr_ContaXCarteira->FieldByName("LAYPAD").AsInteger(), 0);
}

// The save's five checks, each on a row otherwise complete, in their order: the first failure
// is shown, the cursor stays on that row and nothing is written.
TEST_F(ConveniosJanela, ChecagensDaGravacaoEmOrdem)
{
    struct {
        const char* nome;
        QString carteira, laypad, layrem, laybol, seqrem, mensagem;
    } casos[] = {
        {"sem carteira", "", Padrao, Febraban, BoletoPadrao, "3", "\"Carteira\" é um campo obrigatório"},
        {"sem layout nem CNAB", Simples, "", "", BoletoPadrao, "3", "\"Layout Boleto CobreBem\" é um campo obrigatório"},
        {"sequência negativa", Simples, Padrao, Febraban, BoletoPadrao, "-1", "\"Sequencia Remessa\" é um campo obrigatório"},
        {"sem sequência", Simples, Padrao, Febraban, BoletoPadrao, "", "\"Sequencia Remessa\" é um campo obrigatório"},
        {"sem CNAB", Simples, Padrao, "", BoletoPadrao, "3", "\"Layout Padrão CNAB\" é um campo obrigatório"},
        {"sem middleware", Simples, Padrao, Febraban, "", "3", "\"Layout Boleto Middleware\" é um campo obrigatório"},
    };
    const QString antes = Convenios("341");
    EscolheConta(Itau);
    ASSERT_TRUE(janela->Editando());
    for (const auto& c : casos) {
        NovaLinha(c.carteira, QStringLiteral("X"), c.laypad, c.layrem, c.laybol, c.seqrem);
        // Another complete row after it: the cursor must come back to the failing one.
        NovaLinha(Simples, QStringLiteral("Y"), Padrao, Febraban, BoletoPadrao, "1");
        mensagens.clear();
        EXPECT_FALSE(janela->btOkClick()) << c.nome;
        EXPECT_EQ(mensagens, QStringList{"Aviso: " + c.mensagem}) << c.nome;
        EXPECT_EQ(dm->qr_ContaXCarteira->RecNo(), 2) << c.nome;
        EXPECT_TRUE(janela->Editando()) << c.nome;
        EXPECT_EQ(Convenios("341"), antes) << c.nome;
        dm->qr_ContaXCarteira->CancelUpdates();
    }
}

TEST_F(ConveniosJanela, IncluiEGravaCadaLinhaComSuaCarteira)
{
    EscolheConta(Itau);
    ASSERT_TRUE(janela->Editando());
    // Sequence 0 is accepted; the text of LAYPAD 0 too; an apostrophe stays as typed.
    NovaLinha(Escritural, QStringLiteral("CNV'112"), Padrao, Febraban, QStringLiteral("Carnê"), "0");
    NovaLinha(Simples, QStringLiteral("CNV109B"), QStringLiteral("Carnê"), QStringLiteral("CNAB 400"), BoletoPadrao, "7");
    // An existing row edited.
    Digita(0, "SEQREM", "4");
    mensagens.clear();
    ASSERT_TRUE(janela->btOkClick()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Dados gravados com sucesso. "});
    EXPECT_EQ(Convenios("341"), "1|34100|0|1|P|4 2|CNV'112|0|1|C|0 1|CNV109B|3|2|P|7");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CTBXCCB WHERE CODBCO = '341' AND CODFIL = '001' AND NUMAGE = '0918'"
                    " AND CTACRR = '34100' AND SEQUEN IS NOT NULL AND DATINC IS NOT NULL"),
              "3");
    // Back to choosing, the saved rows read again.
    EXPECT_FALSE(janela->Editando());
    EXPECT_TRUE(janela->cb_ContaBancaria->isEnabled());
    EXPECT_EQ(dm->qr_ContaXCarteira->RecordCount(), 3);
    EXPECT_FALSE(dm->TemAlteracoes());
}

TEST_F(ConveniosJanela, FalhaDoBancoMantemALinhaParaCorrigir)
{
    const QString antes = Convenios("237");
    ASSERT_EQ(antes, "1|2370001|2|1|C|12");
    EscolheConta(QStringLiteral("Bradesco Agência Sé"));
    Digita(0, "SEQREM", "9");
    NovaLinha(Simples, QStringLiteral("RECUSADO"), Padrao, Febraban, BoletoPadrao, "1");
    mensagens.clear();
    EXPECT_FALSE(janela->btOkClick());
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].contains("Falha ao tentar gravar os dados.")) << mensagens[0].toStdString();
    EXPECT_TRUE(mensagens[0].contains("convenio recusado")) << mensagens[0].toStdString();
    // Nothing of the save was written (the edited row neither); the rows stay on screen.
    EXPECT_EQ(Convenios("237"), antes);
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(dm->qr_ContaXCarteira->RecordCount(), 2);
    Digita(1, "CODCNV", QStringLiteral("ACEITO"));
    mensagens.clear();
    ASSERT_TRUE(janela->btOkClick()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Convenios("237"), "1|2370001|2|1|C|9 1|ACEITO|0|1|P|1");
}

TEST_F(ConveniosJanela, DesfazEFechamentoPerguntam)
{
    const QString bb = QStringLiteral("BB Agência Paulista");
    const QString antes = Convenios("001");
    ASSERT_EQ(antes, "1|1234567|1|1|P|5");
    EscolheConta(bb);
    Digita(0, "SEQREM", "7");
    // No keeps the changes; Yes abandons them and goes back to choosing.
    respostas = {idNo};
    janela->btDesfaz->click();
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(mensagens.last(), "Abandono de Alterações: Dados alterados. Deseja abandonar alterações?");
    respostas = {idYes};
    janela->btDesfaz->click();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(janela->cb_ContaBancaria->currentIndex(), -1);
    EXPECT_EQ(Convenios("001"), antes);
    // Closing with changes: Cancel keeps the window, Yes saves before closing.
    EscolheConta(bb);
    Digita(0, "SEQREM", "6");
    respostas = {idCancel};
    EXPECT_FALSE(janela->close());
    EXPECT_EQ(mensagens.last(), "Aviso: Dados alterados. Salvar alterações antes de fechar?");
    respostas = {idYes};
    EXPECT_TRUE(janela->close());
    EXPECT_EQ(Convenios("001"), "1|1234567|1|1|P|6");
    EXPECT_FALSE(dm->qr_Contas->Active());
}

TEST_F(ConveniosNoPrograma, AbrePeloMenu)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    QAction* item = principal->ItemMenu(QStringLiteral("Tabelas > Cobrança Escritural > Convênios"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmConfigCobreBem*>(principal->LocalizaFormulario(QStringLiteral("frmconfigcobrebem")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    EXPECT_EQ(j->windowTitle(), "Convênios para Cobrança Escritural");
    EXPECT_EQ(j->Dm(), dmConfigCobreBem);
    QComboBox* c = j->cb_ContaBancaria;
    c->showPopup();
    c->setCurrentIndex(c->findText(QStringLiteral("BB Agência Paulista")));
    c->hidePopup();
    ASSERT_TRUE(j->Editando()) << caixas.join(" | ").toStdString();
    ASSERT_EQ(j->Dm()->qr_ContaXCarteira->RecordCount(), 1);
    EXPECT_EQ(j->Dm()->qr_ContaXCarteira->FieldByName("CODCNV").AsString(), "1234567");
    EXPECT_EQ(j->Dm()->qr_ContaXCarteira->FieldByName("SEQREM").AsInteger(), 5);
}
