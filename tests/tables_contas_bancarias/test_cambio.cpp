// "Cadastro de Câmbio" driven offscreen: the month view of one currency (with the national
// currency, code 0, added to the suite's TD_MOE), the day view over the demo's rates of a month
// ago (Real and Dólar americano; Euro has none), and a save that the database refuses.
#include "ZVCGrade.h"
#include "ZVDCDCAM.h"
#include "ZVFCDCAM.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

using namespace ZVControles;

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }

void Pega(QComboBox* c, int indice)
{
    c->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    c->setCurrentIndex(indice);
    emit c->activated(indice);
    QApplication::processEvents();
}
} // namespace

class Cambio : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        Executa("INSERT INTO TD_MOE (CODTAB, DESMOE, MOEATI) VALUES (0, 'Real nacional', 'T') ON CONFLICT DO NOTHING");
    }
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
        AbreJanela();
    }
    void TearDown() override
    {
        if (j) {
            respostas = {idNo};
            j->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
        Executa("DROP TRIGGER IF EXISTS TG_TESTE_FALHA ON ZV_CAM");
    }
    void AbreJanela()
    {
        j = new TfrmCambio(nullptr);
        Ativa(j);
    }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    static void Executa(const QString& sql) { ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle; " + sql); }
    // The date shown changed as the day view's date picker changes it.
    void VaiPara(const QDate& d)
    {
        j->pcCambio->setCurrentWidget(j->tsDiario);
        j->dtdia->setDate(d);
        j->pcCambio->setCurrentWidget(j->tsMensal);
        QApplication::processEvents();
    }
    void Moeda(const char* codigo) { Pega(j->cbMoeda, j->cbMoeda->findData(QString::fromLatin1(codigo))); }
    QLineEdit* Dia(int d) const { return j->meValor[d - 1]; }
    QString Cotacoes(const QString& onde)
    {
        return Valor(QStringLiteral("SELECT string_agg(CODMOE || ' ' || TO_CHAR(DATREF, 'DD/MM/YYYY HH24:MI') || ' ' || "
                                    "TO_CHAR(VLRREF, 'FM9990.0000'), ', ' ORDER BY DATREF, CODMOE) FROM ZV_CAM WHERE %1")
                         .arg(onde))
            .toString();
    }

    QPointer<TfrmCambio> j;
    QList<TMensagemMostrada> caixas;
    QList<int> respostas;
};

// The national currency first and chosen: every day locked. Another currency unlocks them; the
// month's length shows days 29 to 31, and a month or year change cuts the day to the month.
TEST_F(Cambio, MesesMoedasEDias)
{
    EXPECT_EQ(j->cbMoeda->currentIndex(), 0);
    EXPECT_EQ(j->cbMoeda->currentData().toString(), QStringLiteral("0"));
    EXPECT_EQ(j->cbMoeda->currentText(), QStringLiteral("Real nacional\t0"));
    for (QLineEdit* e : j->meValor)
        EXPECT_FALSE(e->isEnabled()) << e->objectName().toStdString();
    EXPECT_FALSE(j->BtnOk->isEnabled());
    EXPECT_FALSE(j->BtnDesfaz->isEnabled());
    Moeda("2");
    for (QLineEdit* e : j->meValor)
        EXPECT_TRUE(e->isEnabled()) << e->objectName().toStdString();

    VaiPara(QDate(2028, 1, 31));
    EXPECT_FALSE(Dia(31)->isHidden());
    Pega(j->cbMes, 1);
    EXPECT_EQ(j->DataMostrada(), QDate(2028, 2, 29));
    EXPECT_FALSE(Dia(29)->isHidden());
    EXPECT_TRUE(Dia(30)->isHidden());
    EXPECT_TRUE(Dia(31)->isHidden());
    EXPECT_TRUE(j->findChild<QLabel*>(QStringLiteral("lbDia30"))->isHidden());
    // 29 February of a common year is the 28th.
    j->seAno->setValue(2029);
    EXPECT_EQ(j->DataMostrada(), QDate(2029, 2, 28));
    EXPECT_TRUE(Dia(29)->isHidden());
    Pega(j->cbMes, 3);
    EXPECT_EQ(j->DataMostrada(), QDate(2029, 4, 28));
    VaiPara(QDate(2029, 8, 31));
    Pega(j->cbMes, 10);
    EXPECT_EQ(j->DataMostrada(), QDate(2029, 11, 30));
    EXPECT_FALSE(Dia(30)->isHidden());
    EXPECT_TRUE(Dia(31)->isHidden());
}

// A month of rates typed (four decimals with the comma, the full stop refused, a bad value
// emptied with its box), saved, a day emptied and saved again, then read back on reopening.
TEST_F(Cambio, MesDigitadoGravadoEReaberto)
{
    Moeda("2");
    VaiPara(QDate(2030, 5, 10));
    DigitaESai(Dia(3), QStringLiteral("1,5"));
    EXPECT_EQ(Dia(3)->text(), QStringLiteral("1,5000"));
    Substitui(Dia(4), QStringLiteral("2.75"));
    EXPECT_EQ(Dia(4)->text(), QStringLiteral("275"));
    Sai(Dia(4));
    EXPECT_EQ(Dia(4)->text(), QStringLiteral("275,0000"));
    DigitaESai(Dia(5), QStringLiteral("4,12345"));
    EXPECT_EQ(Dia(5)->text(), QStringLiteral("4,1234"));
    EXPECT_TRUE(caixas.isEmpty());
    DigitaESai(Dia(6), QStringLiteral("abc"));
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].mensagem, S("Valor do Câmbio Inválido"));
    EXPECT_EQ(caixas[0].titulo, QStringLiteral("Erro"));
    EXPECT_EQ(caixas[0].tipo, 0);
    EXPECT_TRUE(Dia(6)->text().isEmpty());
    ASSERT_TRUE(j->BtnOk->isEnabled());
    j->BtnOk->click();
    EXPECT_EQ(Cotacoes("TO_CHAR(DATREF, 'MM/YYYY') = '05/2030'"),
              QStringLiteral("2 03/05/2030 00:00 1.5000, 2 04/05/2030 00:00 275.0000, 2 05/05/2030 00:00 4.1234"));
    EXPECT_FALSE(j->BtnOk->isEnabled());
    // A saved day emptied: its rate goes at the next save.
    DigitaESai(Dia(4), QString());
    EXPECT_TRUE(j->BtnOk->isEnabled());
    EXPECT_TRUE(j->Dm()->qrCAM->UpdatesPending());
    Tecla(Dia(5), Qt::Key_F12);
    EXPECT_EQ(Cotacoes("TO_CHAR(DATREF, 'MM/YYYY') = '05/2030'"),
              QStringLiteral("2 03/05/2030 00:00 1.5000, 2 05/05/2030 00:00 4.1234"));
    // Reopened on that month: the days show the stored rates, the other currency none.
    j->close();
    EXPECT_TRUE(caixas.size() == 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AbreJanela();
    Moeda("2");
    VaiPara(QDate(2030, 5, 1));
    EXPECT_EQ(Dia(3)->text(), QStringLiteral("1,5000"));
    EXPECT_TRUE(Dia(4)->text().isEmpty());
    EXPECT_EQ(Dia(5)->text(), QStringLiteral("4,1234"));
    Moeda("1");
    EXPECT_TRUE(Dia(3)->text().isEmpty());
}

// The day view: nothing saved before "&Pesquisar"; a currency added to a day that has rates,
// a currency chosen twice refused with its warning, the rates saved with the day.
TEST_F(Cambio, DiaComCotacaoIncluida)
{
    const QDate dia = QDate::currentDate().addDays(-30);
    const QString onde = QStringLiteral("DATREF::date = CURRENT_DATE - 30");
    const QString antes = Cotacoes(onde);
    j->pcCambio->setCurrentWidget(j->tsDiario);
    ASSERT_TRUE(j->BtnOk->isEnabled());
    j->BtnOk->click();
    EXPECT_TRUE(caixas.isEmpty());
    EXPECT_EQ(Cotacoes(onde), antes);
    j->dtdia->setDate(dia);
    j->BtnPesq->click();
    EXPECT_FALSE(j->BtnPesq->isEnabled());
    EXPECT_FALSE(j->dtdia->isEnabled());
    TZQuery* q = j->Dm()->qrCAMDD;
    ASSERT_EQ(q->RecordCount(), 2);
    j->bt_inc->click();
    ASSERT_EQ(q->RecordCount(), 3);
    const auto escolhe = [this](int linha, const char* codigo) {
        auto* c = qobject_cast<QComboBox*>(EditaCelula(j->gd_diario, linha, QStringLiteral("CODMOE")));
        ASSERT_NE(c, nullptr);
        c->setCurrentIndex(c->findText(QString::fromLatin1(codigo) + QStringLiteral(" - "), Qt::MatchStartsWith));
        ConfirmaCelula(j->gd_diario, c);
        QApplication::processEvents();
    };
    escolhe(2, "3");
    auto* valor = qobject_cast<QLineEdit*>(EditaCelula(j->gd_diario, 2, QStringLiteral("VLRREF")));
    ASSERT_NE(valor, nullptr);
    // Typed key by key: the full stop is refused in the cell too.
    valor->setFocus();
    valor->clear();
    Teclas(valor, QStringLiteral("6.,25"));
    EXPECT_EQ(valor->text(), QStringLiteral("6,25"));
    ConfirmaCelula(j->gd_diario, valor);
    // The dollar again on a fourth row: refused, the row goes.
    j->bt_inc->click();
    ASSERT_EQ(q->RecordCount(), 4);
    escolhe(3, "2");
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].mensagem, S("Já Esiste cotação para esta moeda nesta data"));
    EXPECT_EQ(q->RecordCount(), 3);
    j->BtnOk->click();
    EXPECT_EQ(caixas.size(), 1);
    EXPECT_TRUE(j->BtnPesq->isEnabled());
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(Valor(QStringLiteral("SELECT TO_CHAR(DATREF, 'DD/MM/YYYY HH24:MI') || ' ' || TO_CHAR(VLRREF, 'FM90.0000') "
                                   "FROM ZV_CAM WHERE CODMOE = 3 AND %1").arg(onde))
                  .toString(),
              dia.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 00:00 6.2500"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_CAM WHERE %1").arg(onde)).toInt(), 3);
}

// A save the database refuses: rolled back, the error shown, the rates still pending and on
// screen; the close question's save fails the same way and keeps the window; once the cause is
// gone the close saves them. The day view likewise keeps its rows for a second O&K.
TEST_F(Cambio, FalhaNaGravacaoMostradaEPendente)
{
    Executa("CREATE OR REPLACE FUNCTION TESTE_FALHA() RETURNS TRIGGER AS $$ BEGIN RAISE EXCEPTION 'falha forçada'; END $$ "
            "LANGUAGE plpgsql; CREATE TRIGGER TG_TESTE_FALHA BEFORE INSERT ON ZV_CAM FOR EACH ROW EXECUTE FUNCTION TESTE_FALHA()");
    Moeda("2");
    VaiPara(QDate(2031, 7, 1));
    DigitaESai(Dia(1), QStringLiteral("3,2"));
    DigitaESai(Dia(2), QStringLiteral("3,3"));
    EXPECT_FALSE(j->BtnOkClick());
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].titulo, QStringLiteral("Erro"));
    EXPECT_TRUE(caixas[0].mensagem.contains(S("falha forçada"))) << caixas[0].mensagem.toStdString();
    EXPECT_TRUE(j->Dm()->qrCAM->UpdatesPending());
    EXPECT_TRUE(j->BtnOk->isEnabled());
    EXPECT_EQ(Dia(1)->text(), QStringLiteral("3,2000"));
    EXPECT_EQ(Dia(2)->text(), QStringLiteral("3,3000"));
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(Cotacoes("TO_CHAR(DATREF, 'MM/YYYY') = '07/2031'"), QString());
    caixas.clear();
    respostas = {idYes};
    j->close();
    ASSERT_EQ(caixas.size(), 2);
    EXPECT_EQ(caixas[0].mensagem, S("Confirmar as alterações?"));
    EXPECT_TRUE(caixas[1].mensagem.contains(S("falha forçada")));
    ASSERT_FALSE(j.isNull());
    EXPECT_TRUE(j->isVisible());
    EXPECT_EQ(Dia(2)->text(), QStringLiteral("3,3000"));
    Executa("DROP TRIGGER TG_TESTE_FALHA ON ZV_CAM");
    respostas = {idYes};
    j->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(j.isNull());
    EXPECT_EQ(Cotacoes("TO_CHAR(DATREF, 'MM/YYYY') = '07/2031'"),
              QStringLiteral("2 01/07/2031 00:00 3.2000, 2 02/07/2031 00:00 3.3000"));

    // The day view: a rate added to 1 July, refused, still in the grid; saved once the cause is gone.
    Executa("CREATE TRIGGER TG_TESTE_FALHA BEFORE INSERT ON ZV_CAM FOR EACH ROW EXECUTE FUNCTION TESTE_FALHA()");
    AbreJanela();
    caixas.clear();
    j->pcCambio->setCurrentWidget(j->tsDiario);
    j->dtdia->setDate(QDate(2031, 7, 1));
    j->BtnPesq->click();
    TZQuery* q = j->Dm()->qrCAMDD;
    ASSERT_EQ(q->RecordCount(), 1);
    j->bt_inc->click();
    auto* moeda = qobject_cast<QComboBox*>(EditaCelula(j->gd_diario, 1, QStringLiteral("CODMOE")));
    ASSERT_NE(moeda, nullptr);
    moeda->setCurrentIndex(moeda->findText(QStringLiteral("3 - "), Qt::MatchStartsWith));
    ConfirmaCelula(j->gd_diario, moeda);
    auto* valor = qobject_cast<QLineEdit*>(EditaCelula(j->gd_diario, 1, QStringLiteral("VLRREF")));
    ASSERT_NE(valor, nullptr);
    valor->setText(QStringLiteral("4,1"));
    ConfirmaCelula(j->gd_diario, valor);
    EXPECT_FALSE(j->BtnOkClick());
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas[0].mensagem.contains(S("falha forçada")));
    EXPECT_EQ(Cotacoes("CODMOE = 3 AND TO_CHAR(DATREF, 'MM/YYYY') = '07/2031'"), QString());
    ASSERT_TRUE(q->Active());
    EXPECT_TRUE(q->UpdatesPending());
    ASSERT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(ZVControles::Celula(j->gd_diario, 1, QStringLiteral("VLRREF")).data().toString(), QStringLiteral("4,1000"));
    EXPECT_TRUE(j->BtnOk->isEnabled());
    EXPECT_FALSE(j->BtnPesq->isEnabled());
    Executa("DROP TRIGGER TG_TESTE_FALHA ON ZV_CAM");
    caixas.clear();
    j->BtnOk->click();
    EXPECT_TRUE(caixas.isEmpty()) << (caixas.isEmpty() ? "" : caixas[0].mensagem.toStdString());
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(Cotacoes("TO_CHAR(DATREF, 'DD/MM/YYYY') = '01/07/2031'"),
              QStringLiteral("2 01/07/2031 00:00 3.2000, 3 01/07/2031 00:00 4.1000"));
}

// "&Desfaz" drops the month's typed rates; in the day view a day without rates takes no new row
// and "&Desfaz" closes the day's list; a stored rate given a currency the day already has keeps
// its own; a row without currency and value is refused with both messages, nothing written.
TEST_F(Cambio, DiaConferidoEDesfeito)
{
    Moeda("2");
    VaiPara(QDate(2032, 3, 1));
    DigitaESai(Dia(2), QStringLiteral("1,1"));
    ASSERT_TRUE(j->BtnDesfaz->isEnabled());
    j->BtnDesfaz->click();
    EXPECT_TRUE(Dia(2)->text().isEmpty());
    EXPECT_FALSE(j->Dm()->qrCAM->UpdatesPending());
    EXPECT_FALSE(j->BtnOk->isEnabled());
    EXPECT_EQ(Cotacoes("TO_CHAR(DATREF, 'MM/YYYY') = '03/2032'"), QString());

    j->pcCambio->setCurrentWidget(j->tsDiario);
    j->dtdia->setDate(QDate(2032, 3, 2));
    j->BtnPesq->click();
    TZQuery* q = j->Dm()->qrCAMDD;
    ASSERT_TRUE(q->Active());
    EXPECT_EQ(q->RecordCount(), 0);
    j->bt_inc->click();
    EXPECT_EQ(q->RecordCount(), 0);
    j->BtnDesfaz->click();
    EXPECT_FALSE(q->Active());
    EXPECT_TRUE(j->BtnPesq->isEnabled());
    EXPECT_TRUE(j->dtdia->isEnabled());
    EXPECT_FALSE(j->bt_inc->isEnabled());

    const QString onde = QStringLiteral("DATREF::date = CURRENT_DATE - 30");
    const QString antes = Cotacoes(onde);
    j->dtdia->setDate(QDate::currentDate().addDays(-30));
    j->BtnPesq->click();
    ASSERT_EQ(q->RecordCount(), 2);
    // A stored rate given the currency of the other row: the warning, and the row keeps its own
    // currency (it is not deleted).
    const QString primeira = ZVControles::Celula(j->gd_diario, 0, QStringLiteral("CODMOE")).data().toString();
    const QString segunda = q->ValorLinha(1, q->IndiceCampo(QStringLiteral("CODMOE"))).toString();
    auto* c = qobject_cast<QComboBox*>(EditaCelula(j->gd_diario, 0, QStringLiteral("CODMOE")));
    ASSERT_NE(c, nullptr);
    ASSERT_GE(c->findText(segunda + QStringLiteral(" - "), Qt::MatchStartsWith), 0);
    c->setCurrentIndex(c->findText(segunda + QStringLiteral(" - "), Qt::MatchStartsWith));
    ConfirmaCelula(j->gd_diario, c);
    QApplication::processEvents();
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].mensagem, S("Já Esiste cotação para esta moeda nesta data"));
    ASSERT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(ZVControles::Celula(j->gd_diario, 0, QStringLiteral("CODMOE")).data().toString(), primeira);
    caixas.clear();
    j->bt_inc->click();
    ASSERT_EQ(q->RecordCount(), 3);
    EXPECT_FALSE(j->BtnOkClick());
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].mensagem, QStringLiteral("Informe a Moeda\rInforme o Valor\r"));
    EXPECT_EQ(caixas[0].tipo, 1);
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(Cotacoes(onde), antes);
    // Without the new row the day saves as it was read.
    j->bt_del->click();
    caixas.clear();
    EXPECT_TRUE(j->BtnOkClick());
    EXPECT_TRUE(caixas.isEmpty());
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(Cotacoes(onde), antes);
}
