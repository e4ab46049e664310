// The apportionment page "&8 - Rateios" of a new purchase as the buyer meets it: after the net
// value is typed, the cost centres, business units and accounting accounts are each shown
// in a grid tall and wide enough to read and click their rows, and the totals under the
// grids add up the rows shown.
#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVFAchaBase.h"
#include "ZVFCDCOM.h"
#include "ZVTesteRegistroCompra.h"
#include "ZVTesteControles.h"
#include "ZVUMensagem.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>

using namespace ZVControles;

namespace {

class RateiosJanela : public TesteRegistroCompra {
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
TEST_F(RateiosJanela, GradesVisiveisESomadas)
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
