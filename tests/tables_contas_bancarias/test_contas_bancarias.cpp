// "Contas Bancárias" driven offscreen as the finance staff keep the bank data of their accounts,
// over the demo's accounts of branch 001: "Itaú Agência Paulista" (341/9234/92341, with a
// collection agreement), "BB Agência Jardins" (001/9230/92301) and "Bradesco Agência Moema"
// (237/9237-1/92337-2), without one. Every save is checked in ZV_CTB and ZV_CTA.
#include "ZVDCTBAN.h"
#include "ZVFCTBAN.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <functional>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVControles;

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
// Messages as the box shows them, each followed by CR LF.
QString M(std::initializer_list<const char*> mensagens)
{
    QString r;
    for (const char* m : mensagens)
        r += S(m) + QStringLiteral("\r\n");
    return r;
}

// An item picked from the open list with the mouse.
void Pega(QComboBox* c, int indice)
{
    c->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    c->setCurrentIndex(indice);
    emit c->activated(indice);
    QApplication::processEvents();
}
} // namespace

class ContasBancarias : public ZVDatabaseTest {
public:
    void SetUp() override
    {
        FilialUsuario = QStringLiteral("001");
        caixas.clear();
        respostas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas << m;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        dm = std::make_unique<TdmContasBancarias>();
        j = new TfrmContasBancarias(nullptr, dm.get());
        Ativa(j);
    }
    void TearDown() override
    {
        if (j) {
            respostas = {idNo};
            j->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        DefineRespostaMensagens(nullptr);
        Executa("DROP TRIGGER IF EXISTS TG_TESTE_FALHA ON ZV_CTB");
    }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    static void Executa(const QString& sql) { ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle; " + sql); }
    QString Ultima() const { return caixas.isEmpty() ? QString() : caixas.last().mensagem; }

    // Picks the account of that agency name from "Conta Bancária": it opens for editing.
    void Abre(const QString& agencia)
    {
        const int i = j->DBNOMAGE->findText(agencia);
        ASSERT_GE(i, 0) << agencia.toStdString();
        Pega(j->DBNOMAGE, i);
        ASSERT_TRUE(j->Editando());
    }
    void Banco(const QString& codigo)
    {
        const int i = j->dbBanco->findText(Valor(QStringLiteral("SELECT NBANCO FROM TD_BCO WHERE CBANCO = '%1'").arg(codigo)).toString());
        ASSERT_GE(i, 0) << codigo.toStdString();
        Pega(j->dbBanco, i);
        Sai(j->dbBanco);
    }
    // A new account filled through its controls.
    void Nova(const QString& agencia, const QString& banco, const QString& numero, const QString& conta)
    {
        j->btNovo->click();
        DigitaESai(j->DBNomeAgencia, agencia);
        Banco(banco);
        DigitaESai(j->DBAgencia, numero);
        DigitaESai(j->dbConta, conta);
    }
    void Campo(const char* campo, const QVariant& valor)
    {
        TZQuery* q = dm->qrContas;
        if (q->State() == TZDataSetState::dsBrowse)
            q->Edit();
        q->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
    }
    QString Conta(const QString& agencia, const char* colunas)
    {
        return Valor(QStringLiteral("SELECT %1 FROM ZV_CTB WHERE NOMAGE = '%2'").arg(QLatin1String(colunas), agencia)).toString();
    }

    std::unique_ptr<TdmContasBancarias> dm;
    QPointer<TfrmContasBancarias> j;
    QList<TMensagemMostrada> caixas;
    QList<int> respostas;
};

// The checks, one change per case to a new or an existing account; the box holds exactly the
// messages expected, in order (empty: the account is saved).
TEST_F(ContasBancarias, ChecagensEmTabela)
{
    struct Caso {
        const char* nome;
        std::function<void(ContasBancarias&)> prepara;
        QString esperado;
    };
    const Caso casos[] = {
        {"nova em branco, todas em ordem",
         [](ContasBancarias& t) {
             t.j->btNovo->click();
             t.Campo("NOMAGE", QStringLiteral("   "));
             t.Campo("CHETRO", QVariant());
         },
         M({"Informe o nome da Agência.", "Informe o banco !", "Informe o Número da agência.", "Informe o DV da Agência.",
            "Informe a Conta.", "Informe o DV da Conta.",
            "Foi incluída uma conta que possue um valor de chave duplicado (Agência + Conta + Banco), verifique.",
            "Informe se esta conta usa ou não cheque troco."})},
        {"341 sem DV", [](ContasBancarias& t) { t.Nova(S("Itaú Nova"), "341", "4101", "41011"); }, M({"Informe o DV ."})},
        {"341 com DV", [](ContasBancarias& t) {
             t.Nova(S("Itaú Nova"), "341", "4101", "41011");
             DigitaESai(t.j->dbDv, QStringLiteral("3"));
         }, QString()},
        {"001 sem dígitos", [](ContasBancarias& t) { t.Nova(S("BB Nova"), "001", "1101", "11011"); }, QString()},
        {"outro banco sem dígitos", [](ContasBancarias& t) { t.Nova(S("Caixa Nova"), "104", "1041", "10411"); },
         M({"Informe o DV da Agência.", "Informe o DV da Conta."})},
        {"conta com hífen", [](ContasBancarias& t) { t.Nova(S("BB Hífen"), "001", "1102", "12-3"); }, QString()},
        {"conta com letra", [](ContasBancarias& t) { t.Nova(S("BB Letra"), "001", "1103", "12A3"); },
         M({"Informe somente números para campo Conta."})},
        {"percentual no limite", [](ContasBancarias& t) {
             t.Nova(S("BB Limite"), "001", "1104", "11041");
             t.Campo("PERPRO", Currency::DoTexto(QStringLiteral("99.999")).ParaVariant());
         }, QString()},
        {"percentual acima", [](ContasBancarias& t) {
             t.Nova(S("BB Acima"), "001", "1105", "11051");
             t.Campo("PERPRO", Currency::DoTexto(QStringLiteral("99.9991")).ParaVariant());
         }, M({"Percentual para pagamento progressivo deve ser inferior a 100%"})},
        {"faixa invertida", [](ContasBancarias& t) {
             t.Nova(S("BB Faixa"), "001", "1106", "11061");
             DigitaESai(t.j->DBNUMINI, QStringLiteral("500"));
             DigitaESai(t.j->DBNUMFIM, QStringLiteral("500"));
         }, M({"Nosso Número Inicial deve ser menor que Nosso Número Final."})},
        {"nova duplicada", [](ContasBancarias& t) {
             t.Nova(S("Bradesco Agência Moema"), "237", "9237", "92337");
             DigitaESai(t.j->DBAgenciaD, QStringLiteral("1"));
             DigitaESai(t.j->dbContaD, QStringLiteral("2"));
         }, M({"Foi incluída uma conta que possue um valor de chave duplicado (Agência + Conta + Banco), verifique."})},
        {"existente conta a si mesma", [](ContasBancarias& t) { t.Abre(S("Bradesco Agência Moema")); }, QString()},
        {"existente igual a outra", [](ContasBancarias& t) {
             t.Abre(S("BB Agência Jardins"));
             t.Campo("CODBCO", QStringLiteral("237"));
             t.Campo("NUMAGE", QStringLiteral("9237"));
             t.Campo("CTACRR", QStringLiteral("92337"));
             t.Campo("DIGAGE", QStringLiteral("1"));
             t.Campo("DIGCRR", QStringLiteral("2"));
             t.Campo("NOMAGE", S("Bradesco Agência Moema"));
         }, M({"Foi incluída uma conta que possue um valor de chave duplicado (Agência + Conta + Banco), verifique."})},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        caixas.clear();
        c.prepara(*this);
        const bool gravou = j->btOkClick();
        if (c.esperado.isEmpty()) {
            EXPECT_TRUE(gravou);
            EXPECT_TRUE(caixas.isEmpty()) << (caixas.isEmpty() ? "" : caixas[0].mensagem.toStdString());
            EXPECT_FALSE(j->Editando());
        } else {
            EXPECT_FALSE(gravou);
            ASSERT_EQ(caixas.size(), 1);
            EXPECT_EQ(caixas[0].mensagem, c.esperado);
            EXPECT_EQ(caixas[0].titulo, QStringLiteral("Aviso"));
            EXPECT_EQ(caixas[0].tipo, 2);
            EXPECT_TRUE(j->Editando());
            respostas = {idYes};
            j->btDesfaz->click();
            EXPECT_FALSE(j->Editando());
        }
    }
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CTB WHERE NOMAGE IN ('BB Letra', 'BB Acima', 'BB Faixa', 'Caixa Nova')").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CTB WHERE CODBCO = '237' AND NUMAGE = '9237' AND CTACRR = '92337'").toInt(), 1);
    EXPECT_EQ(Conta(S("BB Hífen"), "CTACRR"), QStringLiteral("12-3"));
    EXPECT_EQ(Conta(S("BB Limite"), "TO_CHAR(PERPRO, 'FM90.0000')"), QStringLiteral("99.9990"));
}

// An account with a collection agreement: its bank, agency and account cannot change. The
// two messages come after the others and the three values are back as read.
TEST_F(ContasBancarias, ConvenioDevolveBancoAgenciaConta)
{
    Abre(S("Itaú Agência Paulista"));
    DigitaESai(j->DBAgencia, QStringLiteral("1234"));
    DigitaESai(j->dbConta, QStringLiteral("12A"));
    EXPECT_FALSE(j->btOkClick());
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].mensagem, M({"Informe somente números para campo Conta.",
                                     "Não é permitido alterar banco, agência ou conta, caso hajam lançamentos.",
                                     "Caso seja necessário, contate o suporte."}));
    EXPECT_EQ(dm->qrContas->FieldByName("NUMAGE").AsString(), QStringLiteral("9234"));
    EXPECT_EQ(dm->qrContas->FieldByName("CTACRR").AsString(), QStringLiteral("92341"));
    EXPECT_EQ(dm->qrContas->FieldByName("CODBCO").AsString(), QStringLiteral("341"));
    EXPECT_EQ(j->DBAgencia->text(), QStringLiteral("9234"));
    // Set back, the account saves; another name is no change of its bank data.
    caixas.clear();
    DigitaESai(j->DBNomeAgencia, S("Itaú Paulista Centro"));
    EXPECT_TRUE(j->btOkClick());
    EXPECT_TRUE(caixas.isEmpty());
    EXPECT_EQ(Conta(S("Itaú Paulista Centro"), "NUMAGE"), QStringLiteral("9234"));
}

// Choosing bank 341 empties and locks the separate digits; another bank unlocks them.
TEST_F(ContasBancarias, DigitosSeguemOBanco)
{
    Abre(S("Bradesco Agência Moema"));
    EXPECT_TRUE(j->DBAgenciaD->isEnabled());
    EXPECT_EQ(j->DBAgenciaD->text(), QStringLiteral("1"));
    Banco(QStringLiteral("341"));
    QApplication::processEvents();
    EXPECT_FALSE(j->DBAgenciaD->isEnabled());
    EXPECT_FALSE(j->dbContaD->isEnabled());
    EXPECT_TRUE(j->DBAgenciaD->text().isEmpty());
    EXPECT_TRUE(dm->qrContas->FieldByName("DIGCRR").IsNull());
    Banco(QStringLiteral("104"));
    QApplication::processEvents();
    EXPECT_TRUE(j->DBAgenciaD->isEnabled());
    EXPECT_TRUE(j->dbContaD->isEnabled());
}

// A new account: its defaults, the Nosso Nº taking digits only, the save giving it its ZV_CTA
// account (type N, titled after the agency) and the list showing it; then renamed (the title
// follows) and deleted without a question (the ZV_CTA account stays).
TEST_F(ContasBancarias, CriaAlteraEExcluiConta)
{
    j->btNovo->click();
    ASSERT_TRUE(j->ContaNova());
    EXPECT_EQ(j->DBNomeAgencia->text(), QStringLiteral("NOVA"));
    EXPECT_EQ(j->dbChetro->currentText(), S("Não"));
    EXPECT_FALSE(j->DBNOMAGE->isEnabled());
    EXPECT_FALSE(j->btNovo->isEnabled());
    DigitaESai(j->DBNomeAgencia, S("Bradesco Agência Pinheiros"));
    Banco(QStringLiteral("237"));
    DigitaESai(j->DBAgencia, QStringLiteral("0457"));
    DigitaESai(j->DBAgenciaD, QStringLiteral("3"));
    DigitaESai(j->dbConta, QStringLiteral("0045712"));
    DigitaESai(j->dbContaD, QStringLiteral("9"));
    Digita(j->DBNUMINI, QStringLiteral("1a2.3"));
    EXPECT_EQ(j->DBNUMINI->text(), QStringLiteral("123"));
    DigitaESai(j->DBNUMFIM, QStringLiteral("99999"));
    j->btOk->click();
    EXPECT_TRUE(caixas.isEmpty()) << Ultima().toStdString();
    EXPECT_FALSE(j->Editando());
    const QString agencia = S("Bradesco Agência Pinheiros");
    EXPECT_EQ(Conta(agencia, "CODBCO || '/' || NUMAGE || '-' || DIGAGE || '/' || CTACRR || '-' || DIGCRR || '/' || NUMINI || '-' || NUMFIM"),
              QStringLiteral("237/0457-3/0045712-9/123-99999"));
    EXPECT_EQ(Conta(agencia, "FILCTA || TIPCTA || TIPCTB || CTACTB || CHETRO || IMPCAI || VLRCHE || '/' || MAXCHE || '/' || VLRLIM"),
              QStringLiteral("001NTBFF10000.00/50/5000.00"));
    const int contas = Valor("SELECT COUNT(*) FROM ZV_CTB").toInt();
    const QString seq = Conta(agencia, "SEQCTA");
    ASSERT_FALSE(seq.trimmed().isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT TIPCTA || ' ' || TITCTA FROM ZV_CTA WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(seq)).toString(),
              S("N CONTA BANCO - Bradesco Agência Pinheiros"));
    // The list shows it, with its account's code and title.
    Abre(agencia);
    EXPECT_TRUE(j->DBTITCTA->text().endsWith(S(" - CONTA BANCO - Bradesco Agência Pinheiros"))) << j->DBTITCTA->text().toStdString();
    EXPECT_FALSE(j->ContaNova());
    DigitaESai(j->DBNomeAgencia, S("Bradesco Pinheiros"));
    j->btOk->click();
    EXPECT_TRUE(caixas.isEmpty()) << Ultima().toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT TITCTA FROM ZV_CTA WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(seq)).toString(),
              S("CONTA BANCO - Bradesco Pinheiros"));
    Abre(S("Bradesco Pinheiros"));
    j->btExcluir->click();
    EXPECT_TRUE(caixas.isEmpty());
    EXPECT_FALSE(j->Editando());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_CTB WHERE FILCTA = '001' AND SEQCTA = '%1'").arg(seq)).toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CTB").toInt(), contas - 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_CTA WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(seq)).toInt(), 1);
    EXPECT_LT(j->DBNOMAGE->findText(S("Bradesco Pinheiros")), 0);
}

// A database error on the save: the title and the row are both rolled back and the error is
// shown with its original message; the account stays in edit mode with what was typed, and the
// same edit saves once the cause is gone. A new account likewise (its ZV_CTA account given only
// by the save that succeeds). A failed delete is shown and the row stays.
TEST_F(ContasBancarias, FalhaNaGravacaoNadaFicaPelaMetade)
{
    const QString falha = QStringLiteral(
        "CREATE OR REPLACE FUNCTION TESTE_FALHA() RETURNS TRIGGER AS $$ BEGIN RAISE EXCEPTION 'falha forçada'; END $$ "
        "LANGUAGE plpgsql; CREATE TRIGGER TG_TESTE_FALHA BEFORE INSERT OR UPDATE OR DELETE ON ZV_CTB FOR EACH ROW "
        "EXECUTE FUNCTION TESTE_FALHA()");
    const QString semFalha = QStringLiteral("DROP TRIGGER TG_TESTE_FALHA ON ZV_CTB");
    const QString tituloSql = QStringLiteral("SELECT TITCTA FROM ZV_CTA WHERE CODFIL = '001' AND SEQUEN = '    923237'");
    Executa(falha);
    const QString titulo = Valor(tituloSql).toString();
    Abre(S("Bradesco Agência Moema"));
    DigitaESai(j->DBNomeAgencia, S("Bradesco Moema Novo"));
    DigitaESai(j->dbCheMen, QStringLiteral("7"));
    EXPECT_FALSE(j->btOkClick());
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].titulo, QStringLiteral("Erro"));
    EXPECT_TRUE(caixas[0].mensagem.startsWith(S("Falha na atualização.\r\r*** Mensagem original:\r"))) << Ultima().toStdString();
    EXPECT_TRUE(caixas[0].mensagem.contains(S("falha forçada")));
    EXPECT_EQ(Valor(tituloSql).toString(), titulo);
    EXPECT_EQ(Conta(S("Bradesco Agência Moema"), "NUMAGE || '/' || MINDIA"), QStringLiteral("9237/4"));
    EXPECT_FALSE(Conexao()->InTransaction());
    // The edit is still on screen and pending.
    EXPECT_TRUE(j->Editando());
    EXPECT_TRUE(j->btOk->isEnabled());
    EXPECT_FALSE(j->DBNOMAGE->isEnabled());
    EXPECT_EQ(j->DBNomeAgencia->text(), S("Bradesco Moema Novo"));
    EXPECT_EQ(j->dbCheMen->text(), QStringLiteral("7"));
    EXPECT_TRUE(dm->qrContas->UpdatesPending());
    Executa(semFalha);
    caixas.clear();
    j->btOk->click();
    EXPECT_TRUE(caixas.isEmpty()) << Ultima().toStdString();
    EXPECT_FALSE(j->Editando());
    EXPECT_EQ(Conta(S("Bradesco Moema Novo"), "NUMAGE || '/' || MINDIA"), QStringLiteral("9237/7"));
    EXPECT_EQ(Valor(tituloSql).toString(), S("CONTA BANCO - Bradesco Moema Novo"));

    // A new account.
    Executa(falha);
    const int contas = Valor("SELECT COUNT(*) FROM ZV_CTA").toInt();
    Nova(S("BB Agência Falha"), QStringLiteral("001"), QStringLiteral("1107"), QStringLiteral("11071"));
    EXPECT_FALSE(j->btOkClick());
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas[0].mensagem.contains(S("falha forçada")));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CTA").toInt(), contas);
    EXPECT_EQ(Conta(S("BB Agência Falha"), "COUNT(*)"), QStringLiteral("0"));
    EXPECT_TRUE(j->Editando());
    EXPECT_TRUE(j->ContaNova());
    EXPECT_EQ(j->DBNomeAgencia->text(), S("BB Agência Falha"));
    EXPECT_EQ(j->dbConta->text(), QStringLiteral("11071"));
    Executa(semFalha);
    caixas.clear();
    j->btOk->click();
    EXPECT_TRUE(caixas.isEmpty()) << Ultima().toStdString();
    EXPECT_FALSE(j->Editando());
    EXPECT_EQ(Conta(S("BB Agência Falha"), "COUNT(*) || ' ' || MAX(CODBCO || '/' || NUMAGE || '/' || CTACRR)"),
              QStringLiteral("1 001/1107/11071"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CTA").toInt(), contas + 1);

    // The delete: the error is shown, the row stays.
    Executa(falha);
    caixas.clear();
    Abre(S("Bradesco Moema Novo"));
    j->btExcluir->click();
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas[0].mensagem.contains(S("falha forçada")));
    EXPECT_EQ(Conta(S("Bradesco Moema Novo"), "COUNT(*)"), QStringLiteral("1"));
    EXPECT_FALSE(j->Editando());
}

// Undo asks before dropping typed data; closing asks to save, and a save the checks refuse
// keeps the window open with what was typed.
TEST_F(ContasBancarias, DesfazEFechamento)
{
    Abre(S("BB Agência Jardins"));
    DigitaESai(j->dbConta, QStringLiteral("9X"));
    respostas = {idNo};
    j->btDesfaz->click();
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].mensagem, S("Dados alterados. Deseja abandonar alterações ?"));
    EXPECT_EQ(caixas[0].titulo, S("Abandono de Alterações"));
    EXPECT_TRUE(j->Editando());
    caixas.clear();
    respostas = {idYes};
    j->close();
    ASSERT_EQ(caixas.size(), 2);
    EXPECT_EQ(caixas[0].mensagem, S("Dados alterados. Salvar alterações antes de fechar ?"));
    EXPECT_EQ(caixas[1].mensagem, M({"Informe somente números para campo Conta."}));
    ASSERT_FALSE(j.isNull());
    EXPECT_TRUE(j->isVisible());
    EXPECT_EQ(j->dbConta->text(), QStringLiteral("9X"));
    // Escape in edit mode undoes.
    respostas = {idYes};
    Tecla(j->dbConta, Qt::Key_Escape);
    EXPECT_FALSE(j->Editando());
    EXPECT_EQ(Conta(S("BB Agência Jardins"), "CTACRR"), QStringLiteral("92301"));
}
