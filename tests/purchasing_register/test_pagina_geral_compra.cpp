// The general tab of a new purchase as the buyer meets it: on the apportionment page "&8 -
// Rateios", after the net value is typed, the cost centres, business units and accounting
// accounts are each shown in a grid tall and wide enough to read and click their rows, and
// the totals under the grids add up the rows shown; Tab through the totals page leaves the
// header's values as they are.
#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVFAchaBase.h"
#include "ZVFCDCOM.h"
#include "ZVTesteRegistroCompra.h"
#include "ZVTesteControles.h"
#include "ZVTesteDatas.h"
#include "ZVUMensagem.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>

using namespace ZVControles;

namespace {

class PaginaGeralCompra : public TesteRegistroCompra {
protected:
    void SetUp() override
    {
        respostas[QStringLiteral("Deseja importar o arquivo XML de uma nota de compra?")] = idNo;
        AnotaMensagens();
        DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
        IniciaSessaoCompra({35, 39});
        dm = std::make_unique<TdmRegCompras>(nullptr, Conexao(), Conexao());
    }
    void TearDown() override
    {
        if (janela) {
            respostas[QStringLiteral("Foram alterados dados da compra. Deseja gravar as alterações antes de sair da tela?")] = idNo;
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
    }
};

} // namespace

// A new purchase with its net value typed: on the apportionment page every grid shows its
// header and at least one whole row, the business-unit grid keeps its width beside its
// buttons, a row of each grid takes a click, and each footer is the sum of its rows.
TEST_F(PaginaGeralCompra, GradesVisiveisESomadas)
{
    AbreJanela();
    janela->resize(1200, 900);
    ASSERT_NO_FATAL_FAILURE(DigitaChaves("8871"));
    mensagens.clear();
    ClicaAba(janela->pcNegocios, janela->tsTotais);
    DigitaESai(janela->edValorLiq, QStringLiteral("250,00"));
    ClicaAba(janela->pcNegocios, janela->tsRateios);
    ASSERT_EQ(janela->pcNegocios->currentWidget(), janela->tsRateios);
    struct Caso {
        TZGrade* grade;
        const char* codigo;
        QString valores; // the footer of the values
    } casos[] = {{janela->GridCentroDeCusto, "CODCUS", "250,00"},
                 {janela->GridCentroDeResultados, "CODCTR", "250,00"},
                 {janela->GridContasContabeis, "DESCTA", "250,00"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.grade->objectName().toStdString());
        TZGrade* g = c.grade;
        ASSERT_TRUE(g->isVisible());
        ASSERT_GT(g->model()->rowCount(), 0);
        const QModelIndex celula = Celula(g, 0, QString::fromLatin1(c.codigo));
        ASSERT_TRUE(celula.isValid());
        // The first row lies wholly inside the grid's visible area.
        const QRect linha = g->visualRect(celula);
        EXPECT_TRUE(g->viewport()->rect().contains(linha)) << g->viewport()->height() << "x" << g->viewport()->width();
        EXPECT_GE(g->viewport()->width(), g->horizontalHeader()->length() / 2);
        EXPECT_EQ(g->TextoRodape("VLRRAT"), c.valores);
        EXPECT_EQ(g->TextoRodape("VIRTUAL"), "100,00");
        // The row takes a click.
        g->setCurrentIndex(QModelIndex());
        ClicaCelula(g, celula);
        EXPECT_EQ(g->currentIndex().row(), 0);
    }
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
}

// The new purchase's currency (0, which the currency list does not hold, so the list shows
// no entry) stays when the focus passes through the list with Tab from the entry date; a
// currency chosen in the list is taken.
TEST_F(PaginaGeralCompra, TabPelaMoedaMantemAMoeda)
{
    AbreJanela();
    ASSERT_NO_FATAL_FAILURE(DigitaChaves("8872"));
    ClicaAba(janela->pcNegocios, janela->tsTotais);
    TZQuery* c = dm->qrDin_Compra;
    ASSERT_EQ(c->FieldByName("CODMOE").AsString(), "0");
    ASSERT_EQ(janela->DBComboCODMOE->currentIndex(), -1);
    // Tab over the day, month and year of the entry date, then on to the currency.
    EntraNaData(janela->DBDATOPE);
    for (int i = 0; i < 3 && QApplication::focusWidget() == janela->DBDATOPE; ++i)
        Tecla(janela->DBDATOPE, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), janela->DBComboCODMOE);
    Tecla(janela->DBComboCODMOE, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), janela->DBComboCODMOE);
    EXPECT_FALSE(c->FieldByName("CODMOE").IsNull());
    EXPECT_EQ(c->FieldByName("CODMOE").AsString(), "0");
    // Chosen with the arrow keys: the list's code goes in.
    const int real = janela->DBComboCODMOE->findText(QStringLiteral("Real"), Qt::MatchStartsWith);
    ASSERT_GE(real, 0);
    Escolhe(janela->DBComboCODMOE, real);
    Tecla(janela->DBComboCODMOE, Qt::Key_Tab);
    EXPECT_EQ(c->FieldByName("CODMOE").AsString(), "1");
}
