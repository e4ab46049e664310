// "Descontos para pagamento de C/C": the checks as a table of cases, and the window driven
// offscreen over the demo's steps of "TipoConta 1" at branch 001 (10 days -5%, 30 days -2,5%).
#include "ZVCGrade.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "zvdtabcc.h"
#include "zvftabcc.h"
#include "zvutabcc.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVControles;

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
const char* const kFaltam = "Faltam informações";
const char* const kDuplicados = "As seguintes Filiais/Dias estão duplicados, acerte-os.\r\n";
} // namespace

TEST(DescontosCCRegras, ChecagensEmTabela)
{
    const QVariant nada;
    struct Caso {
        const char* nome;
        QVector<TPassoDescontoCC> passos;
        const char* titulo;
        QString mensagem;
    };
    const Caso casos[] = {
        {"completos", {{"001", 10, -5}, {"002", 10, -5}, {"001", 30, -2.5}}, "", QString()},
        {"desconto zero", {{"001", 10, 0}}, kFaltam, S("Informe um desconto menor que 0!")},
        {"desconto positivo", {{"001", 10, -1}, {"001", 20, 3}}, kFaltam, S("Informe um desconto menor que 0!")},
        {"dias zero", {{"001", 0, -1}}, kFaltam, S("Informe a quantidade de dias para o pagamento maior que 0!")},
        {"sem filial", {{nada, 10, -1}}, kFaltam, S("Informe a filial!")},
        // The first incomplete step stops the checks: its days before its branch, and before a
        // duplicate further down.
        {"para no primeiro", {{"001", 30, -1}, {nada, nada, -1}, {"001", 30, -2}}, kFaltam,
         S("Informe a quantidade de dias para o pagamento maior que 0!")},
        {"duplicado uma vez", {{"001", 30, -1}, {"001", 30, -2}, {"001", 30, -3}}, "Informações inconsistentes",
         S(kDuplicados) + QStringLiteral("001/30")},
        {"dois duplicados", {{"001", 30, -1}, {"002", 10, -1}, {"001", 30, -2}, {"002", 10, -2}},
         "Informações inconsistentes", S(kDuplicados) + QStringLiteral("001/30,\r\n002/10")},
    };
    for (const Caso& c : casos) {
        const TFalhaDescontosCC f = ConfereDescontosCC(c.passos);
        EXPECT_EQ(f.titulo, S(c.titulo)) << c.nome;
        EXPECT_EQ(f.mensagem, c.mensagem) << c.nome;
    }
}

class DescontosCC : public ZVDatabaseTest {
public:
    void SetUp() override
    {
        caixas.clear();
        respostas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas << m;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        dm = std::make_unique<TdmTabDesDccc>();
        j = new TfrmTabDesDccc(nullptr, dm.get());
        Ativa(j);
    }
    void TearDown() override
    {
        if (j) {
            respostas = {idNo, idYes};
            j->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        DefineRespostaMensagens(nullptr);
        Executa("DROP TRIGGER IF EXISTS TG_TESTE_FALHA ON ZV_DESXDCCC");
    }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    static void Executa(const QString& sql) { ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle; " + sql); }
    void Pesquisa(const char* tipo)
    {
        j->cmbCC->setCurrentIndex(j->cmbCC->findText(QString::fromLatin1(tipo)));
        j->btnPesquisa->click();
    }
    // A cell typed (or, for the branch, its item picked) as a person leaves it.
    void Celula(int linha, const char* campo, const QString& texto)
    {
        QWidget* editor = EditaCelula(j->GridCC, linha, QString::fromLatin1(campo));
        if (auto* c = qobject_cast<QComboBox*>(editor))
            c->setCurrentIndex(c->findText(texto, Qt::MatchStartsWith));
        else if (auto* e = qobject_cast<QLineEdit*>(editor))
            e->setText(texto);
        ConfirmaCelula(j->GridCC, editor);
    }
    // The grid's rows as shown: branch/days/discount.
    QString Tela()
    {
        QStringList linhas;
        for (int r = 0; r < j->GridCC->Modelo()->rowCount(); ++r) {
            QStringList celulas;
            for (const char* campo : {"CODFIL", "PGTATE", "PERDES"})
                celulas << ZVControles::Celula(j->GridCC, r, QString::fromLatin1(campo)).data().toString();
            linhas << celulas.join(QLatin1Char('/'));
        }
        return linhas.join(QStringLiteral(", "));
    }
    QString Passos(int tipo)
    {
        return Valor(QStringLiteral("SELECT string_agg(CODFIL || '/' || PGTATE || '/' || TO_CHAR(PERDES, 'FM990.00'), ', ' "
                                    "ORDER BY PGTATE, CODFIL) FROM ZV_DESXDCCC WHERE CODCCC = %1")
                         .arg(tipo))
            .toString();
    }

    std::unique_ptr<TdmTabDesDccc> dm;
    QPointer<TfrmTabDesDccc> j;
    QList<TMensagemMostrada> caixas;
    QList<int> respostas;
};

// A type without steps opens with one new row; two steps typed through the grid are saved with
// the searched type and read back in order of days.
TEST_F(DescontosCC, PassosGravadosELidos)
{
    for (QToolButton* b : {j->btnIncluiItem, j->btnExcluiItem, j->btnCancela, j->btnOK})
        EXPECT_FALSE(b->isEnabled());
    j->btnPesquisa->click();
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].mensagem, QStringLiteral("Informe primeiro a Conta Corrente"));
    EXPECT_EQ(caixas[0].titulo, QStringLiteral("Erro"));
    caixas.clear();
    Pesquisa("TipoConta 2");
    TZQuery* q = dm->DinGridCC;
    ASSERT_TRUE(q->Active());
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->State(), TZDataSetState::dsInsert);
    EXPECT_FALSE(j->btnPesquisa->isEnabled());
    EXPECT_FALSE(j->cmbCC->isEnabled());
    Celula(0, "CODFIL", QStringLiteral("002"));
    Celula(0, "PERDES", QStringLiteral("-1"));
    Celula(0, "PGTATE", QStringLiteral("45"));
    j->btnIncluiItem->click();
    Celula(1, "CODFIL", QStringLiteral("001"));
    Celula(1, "PERDES", QStringLiteral("-3,5"));
    Celula(1, "PGTATE", QStringLiteral("15"));
    EXPECT_TRUE(j->btnOKClick());
    EXPECT_TRUE(caixas.isEmpty()) << (caixas.isEmpty() ? "" : caixas[0].mensagem.toStdString());
    EXPECT_EQ(Passos(2), QStringLiteral("001/15/-3.50, 002/45/-1.00"));
    EXPECT_FALSE(q->Active());
    EXPECT_TRUE(j->btnPesquisa->isEnabled());
    EXPECT_FALSE(j->btnOK->isEnabled());
    Pesquisa("TipoConta 2");
    ASSERT_EQ(q->RecordCount(), 2);
    q->First();
    EXPECT_EQ(q->FieldByName("PGTATE").AsInteger(), 15);
    EXPECT_EQ(q->FieldByName("PERDES").DisplayText(), QStringLiteral("-3,50"));
}

// The checks of the window: a repeated branch/days listed, the list kept in edit; cancelling
// asks; a save the database refuses is shown, leaves nothing written and keeps the typed steps
// in the grid, which a second save writes once the cause is gone.
TEST_F(DescontosCC, ChecagensCancelamentoEFalha)
{
    Pesquisa("TipoConta 1");
    ASSERT_EQ(dm->DinGridCC->RecordCount(), 2);
    Celula(1, "PGTATE", QStringLiteral("10"));
    EXPECT_FALSE(j->btnOKClick());
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].titulo, S("Informações inconsistentes"));
    EXPECT_EQ(caixas[0].mensagem, S(kDuplicados) + QStringLiteral("001/10"));
    EXPECT_TRUE(j->btnOK->isEnabled());
    EXPECT_EQ(Passos(1), QStringLiteral("001/10/-5.00, 001/30/-2.50"));
    caixas.clear();
    respostas = {idCancel};
    EXPECT_FALSE(j->btnCancelaClick());
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].mensagem, S("Dados alterados.Deseja abandonar alterações ?"));
    EXPECT_EQ(caixas[0].tipo, 4);
    EXPECT_TRUE(dm->DinGridCC->Active());
    respostas = {idYes};
    EXPECT_TRUE(j->btnCancelaClick());
    EXPECT_FALSE(dm->DinGridCC->Active());
    EXPECT_TRUE(j->cmbCC->isEnabled());

    Executa("CREATE OR REPLACE FUNCTION TESTE_FALHA() RETURNS TRIGGER AS $$ BEGIN RAISE EXCEPTION 'falha forçada'; END $$ "
            "LANGUAGE plpgsql; CREATE TRIGGER TG_TESTE_FALHA BEFORE INSERT ON ZV_DESXDCCC FOR EACH ROW EXECUTE FUNCTION TESTE_FALHA()");
    caixas.clear();
    Pesquisa("TipoConta 1");
    Celula(0, "PERDES", QStringLiteral("-6"));
    j->btnIncluiItem->click();
    Celula(2, "CODFIL", QStringLiteral("001"));
    Celula(2, "PERDES", QStringLiteral("-1"));
    Celula(2, "PGTATE", QStringLiteral("60"));
    const QString tela = QStringLiteral("001 (Matriz)/10/-6,00, 001 (Matriz)/30/-2,50, 001 (Matriz)/60/-1,00");
    EXPECT_EQ(Tela(), tela);
    EXPECT_FALSE(j->btnOKClick());
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].titulo, QStringLiteral("Erro"));
    EXPECT_TRUE(caixas[0].mensagem.contains(S("falha forçada")));
    EXPECT_EQ(Passos(1), QStringLiteral("001/10/-5.00, 001/30/-2.50"));
    EXPECT_FALSE(Conexao()->InTransaction());
    // The typed steps are still there and pending, the list still in edit.
    ASSERT_TRUE(dm->DinGridCC->Active());
    EXPECT_TRUE(dm->DinGridCC->UpdatesPending());
    EXPECT_EQ(Tela(), tela);
    EXPECT_TRUE(j->btnOK->isEnabled());
    EXPECT_TRUE(j->btnIncluiItem->isEnabled());
    EXPECT_FALSE(j->btnPesquisa->isEnabled());
    EXPECT_FALSE(j->cmbCC->isEnabled());
    Executa("DROP TRIGGER TG_TESTE_FALHA ON ZV_DESXDCCC");
    caixas.clear();
    j->btnOK->click();
    EXPECT_TRUE(caixas.isEmpty()) << (caixas.isEmpty() ? "" : caixas[0].mensagem.toStdString());
    EXPECT_EQ(Passos(1), QStringLiteral("001/10/-6.00, 001/30/-2.50, 001/60/-1.00"));
    EXPECT_FALSE(dm->DinGridCC->Active());
    EXPECT_TRUE(j->btnPesquisa->isEnabled());
}

// Closing with changes asks to save: Cancel keeps the window, No runs the cancel (with its own
// question), Yes saves.
TEST_F(DescontosCC, FechamentoPergunta)
{
    Pesquisa("TipoConta 1");
    Celula(0, "PERDES", QStringLiteral("-7"));
    respostas = {idCancel};
    j->close();
    ASSERT_FALSE(j.isNull());
    EXPECT_EQ(caixas.last().mensagem, S("Dados alterados .Salvar alterações antes de fechar?"));
    respostas = {idNo, idNo};
    j->close();
    ASSERT_FALSE(j.isNull());
    EXPECT_EQ(caixas.last().mensagem, S("Dados alterados.Deseja abandonar alterações ?"));
    respostas = {idYes};
    j->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(j.isNull());
    EXPECT_EQ(Passos(1), QStringLiteral("001/10/-7.00, 001/30/-2.50"));
}

// The checks stop at the first incomplete step and the list stays on it: a positive discount on
// the first row, then (corrected) the days missing on a new third row, before its branch.
TEST_F(DescontosCC, ChecagemParaNoPassoIncompleto)
{
    Pesquisa("TipoConta 1");
    TZQuery* q = dm->DinGridCC;
    ASSERT_EQ(q->RecordCount(), 2);
    Celula(0, "PERDES", QStringLiteral("3"));
    j->btnIncluiItem->click();
    Celula(2, "PERDES", QStringLiteral("-1"));
    EXPECT_FALSE(j->btnOKClick());
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].titulo, S(kFaltam));
    EXPECT_EQ(caixas[0].mensagem, S("Informe um desconto menor que 0!"));
    EXPECT_EQ(q->RecNo(), 1);
    Celula(0, "PERDES", QStringLiteral("-3"));
    caixas.clear();
    EXPECT_FALSE(j->btnOKClick());
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].mensagem, S("Informe a quantidade de dias para o pagamento maior que 0!"));
    EXPECT_EQ(q->RecNo(), 3);
    EXPECT_TRUE(j->btnOK->isEnabled());
    EXPECT_EQ(Passos(1), QStringLiteral("001/10/-5.00, 001/30/-2.50"));
}
