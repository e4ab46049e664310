// The freight register opened from the started program's menu: "Parcelar" goes through the
// instalment dialog made at start-up, and the saved instalments add up to the net value.
#include "ZVCGrade.h"
#include "ZVDCDFRE.h"
#include "ZVFAchaBase.h"
#include "ZVFCDFRE.h"
#include "ZVTesteControles.h"
#include "ZVTesteGrades.h"
#include "ZVTesteParcelamento.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>

namespace {

class ParcelamentoNoPrograma : public ZVPrograma::TTesteNoPrograma {
protected:
    static void ClicaAba(TfrmFrete* j, int indice)
    {
        QTabBar* barra = j->Fichario->tabBar();
        const QPoint p = barra->tabRect(indice).center();
        for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, p, barra->mapToGlobal(p), Qt::LeftButton, t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(barra, &e);
        }
        QApplication::processEvents();
    }
    static void DigitaCelula(TZGrade* g, int linha, const QString& campo, const QString& texto)
    {
        QWidget* ed = ZVControles::EditaCelula(g, linha, campo);
        auto* l = qobject_cast<QLineEdit*>(ed);
        if (!l && ed)
            l = ed->findChild<QLineEdit*>();
        ASSERT_TRUE(l) << campo.toStdString();
        l->selectAll();
        ZVControles::Teclas(l, texto);
        ZVControles::ConfirmaCelula(g, ed);
    }
};

TEST_F(ParcelamentoNoPrograma, FreteParceladoPeloDialogoGravaParcelasQueSomamOLiquido)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes, ZVPrograma::TTextoCaixa::TituloEMensagem));
    // Two purchases of supplier 001/401 dated today, worth 600 and 400.
    ConexaoPadrao()->ExecSQL(QStringLiteral(
        "INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, TIPPAR, TIPNOT, FLGEST, DATCMP, DATOPE,"
        " VLRLIQ, VLRTOT, SUBSTT, VLRSRV, CODMOE) VALUES"
        " ('001', '    881001', '001', '   401', '1', NULL, '     8801', 'F', 'C', 'A', CURRENT_DATE, CURRENT_DATE, 600, 600, 0, 0, 1),"
        " ('001', '    881002', '001', '   401', '1', NULL, '     8802', 'F', 'C', 'A', CURRENT_DATE, CURRENT_DATE, 400, 400, 0, 0, 1);"
        "INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, VLRMOV, VLRIPI, IPIITE) VALUES"
        " ('001', '    881001', 1, '001', '005001', 1, 1, '0', 10, 600, 0, 0),"
        " ('001', '    881002', 1, '001', '005006', 0, 0, '0', 4, 400, 0, 0);"
        "INSERT INTO ZV_CAM (CODMOE, DATREF, VLRREF) SELECT M, TO_DATE('01/01/2000', 'DD/MM/YYYY'), V"
        " FROM (VALUES (1, 1), (2, 5), (3, 6)) AS C(M, V)"
        " WHERE NOT EXISTS (SELECT 1 FROM ZV_CAM WHERE CODMOE = C.M AND DATREF <= CURRENT_DATE)"));
    const QDate hoje = ConexaoPadrao()->ExecSQLScalar(QStringLiteral("SELECT CAST(CURRENT_DATE AS DATE)")).toDate();

    principal->ItemMenu(QStringLiteral("Compras > Fretes"))->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmFrete*>(principal->LocalizaFormulario(QStringLiteral("frmFrete")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    using namespace ZVControles;
    DigitaESai(j->EditCodigo, QStringLiteral("10"));
    DigitaESai(j->edNroSerie, QStringLiteral("U"));
    DigitaESai(j->edSubserie, QString());
    DigitaESai(j->edNroNota, QStringLiteral("176"));
    // The two purchases ticked in the search and carried.
    DefineRoteiroPesquisas([](TfrmAchaBase& d) {
        d.Tecla(Qt::Key_F4);
        TZQuery* q = d.Consulta();
        for (int i = 0; i < q->RecordCount(); ++i)
            if (QStringList{"881001", "881002"}.contains(q->ValorLinha(i, q->IndiceCampo("SEQUEN")).toString().trimmed())) {
                d.EscolheLinha(i);
                d.Tecla(Qt::Key_Space);
            }
        d.Tecla(Qt::Key_F12);
    });
    ClicaAba(j, 2);
    j->btInsereItens->click();
    QWidget* editor = EditaCelula(j->GridItens, j->Dm()->Item->RecNo() - 1, "VIRTUAL");
    ASSERT_TRUE(editor);
    QWidget* caixa = editor->findChild<QToolButton*>("botao") ? editor : editor->parentWidget();
    auto* botao = caixa->findChild<QToolButton*>("botao");
    ASSERT_TRUE(botao);
    botao->click();
    QApplication::processEvents();
    DefineRoteiroPesquisas(nullptr);
    ASSERT_EQ(j->Dm()->Item->RecordCount(), 2) << caixas.join(" | ").toStdString();

    ClicaAba(j, 0);
    DigitaESai(j->DBVLRTOT, QStringLiteral("1.000,01"));
    DigitaESai(j->DBBASFRE, QStringLiteral("1.000,01"));
    DigitaESai(j->DBPERFRE, QStringLiteral("12,00"));
    Escolhe(j->DBCODMOE, j->DBCODMOE->findData("1"));
    Escolhe(j->DBCODSET, 0);
    Escolhe(j->DBUFNOTA, j->DBUFNOTA->findData("SP"));
    Escolhe(j->DBCODCFO, 0);
    Escolhe(j->DBTIPFRE, 0);
    Escolhe(j->DBCODTRI, 0);
    Escolhe(j->DBNATFRE, 0);
    ClicaAba(j, 3);
    DigitaCelula(j->GridCentroCusto, 0, "VLRRAT", "600,01");
    DigitaCelula(j->GridCentroCusto, 1, "VLRRAT", "400,00");
    if (j->Dm()->qrDin_CTR->IsEmpty())
        j->btInsereCTR->click();
    DigitaCelula(j->GridCTR, 0, "CODCTR", "1");
    DigitaCelula(j->GridCTR, 0, "VLRRAT", "1000,01");

    // "Parcelar": three instalments 30 days apart, the odd cent on the first.
    ClicaAba(j, 1);
    Escolhe(j->DBMOEJUR, j->DBMOEJUR->findData("1"));
    QList<TParcelamentoMostrado> mostrados;
    RespondeParcelamento({.Numero = 3, .Intervalo = 30, .Primeira = hoje.addDays(10), .Resto = rpPrimeiraParcela},
                         &mostrados);
    j->btParcelar->click();
    DefineAcaoParcelamento(nullptr);
    ASSERT_EQ(mostrados.size(), 1) << caixas.join(" | ").toStdString();
    EXPECT_EQ(mostrados[0].Total, Currency::DoTexto(QStringLiteral("1000.01")));
    caixas.clear();
    j->btOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_EQ(ConexaoPadrao()
                  ->ExecSQLScalar(QStringLiteral(
                      "SELECT STRING_AGG(P.NUMPAR || '=' || P.VLRPAR || '/' || TO_CHAR(P.DATVEN, 'DD/MM/YYYY'), ';'"
                      " ORDER BY P.NUMPAR) || '|' || SUM(P.VLRPAR) || '|' || MAX(C.VLRLIQ) FROM ZV_PAG P JOIN ZV_COM C"
                      " ON C.CODFIL = P.CODFIL AND C.SEQUEN = P.SEQUEN WHERE C.TIPPAR = 'T' AND C.NUMNOT = '      176'"))
                  .toString(),
              QStringLiteral(" 1=333.33/%1; 2=333.34/%2; 3=333.34/%3|1000.01|1000.01")
                  .arg(hoje.addDays(10).toString("dd/MM/yyyy"), hoje.addDays(40).toString("dd/MM/yyyy"),
                       hoje.addDays(70).toString("dd/MM/yyyy")));
}

} // namespace
