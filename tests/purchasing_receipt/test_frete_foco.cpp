// Where the keyboard is when the freight register goes back to its key: after a bill is saved
// with F12 and after an opened bill is abandoned with Esc, the next key is typed straight
// away, from the branch on, with Tab between the fields, as staff register bill after bill.
#include "ZVTesteFrete.h"

namespace {
// Typed into whatever control holds the focus, then Tab.
void DigitaNoFoco(const QString& texto)
{
    QWidget* foco = QApplication::focusWidget();
    ASSERT_TRUE(foco) << "no control takes the keys";
    ZVControles::Teclas(foco, texto);
    ZVControles::Tecla(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
}
} // namespace

TEST_F(JanelaFrete, ChaveSeguinteDigitadaDepoisDeGravarOuDesfazer)
{
    Abre();
    DigitaChave("10", "U", "", "131");
    IncluiCompras({"881001", "881002"});
    PreencheNovo();
    PreencheCentros();
    ZVControles::Tecla(janela->DBCHAVEA, Qt::Key_F12);
    QApplication::processEvents();
    ASSERT_FALSE(janela->btOK->isEnabled()) << mensagens.join('|').toStdString();
    ASSERT_EQ(Valor("SELECT COUNT(*) FROM ZV_COM WHERE TIPPAR = 'T' AND NUMNOT = '      131'").toInt(), 1);

    // Bill after bill: the saved one opened again by its key, then left with Esc, then again.
    for (const char* saida : {"F12", "Esc"}) {
        SCOPED_TRACE(saida);
        ASSERT_EQ(QApplication::focusWidget(), janela->EditFilial);
        ZVControles::Tecla(QApplication::focusWidget(), Qt::Key_Tab);
        DigitaNoFoco("10");
        DigitaNoFoco("U");
        DigitaNoFoco("");
        DigitaNoFoco("131");
        ASSERT_TRUE(janela->btOK->isEnabled()) << mensagens.join('|').toStdString();
        EXPECT_EQ(janela->EditCodigo->text().trimmed(), "10");
        EXPECT_EQ(dm->qrDin_Compra->FieldByName("NUMNOT").AsString(), "      131");
        EXPECT_EQ(dm->qrDin_Compra->FieldByName("FLGEST").AsString(), "Q");
        ZVControles::Tecla(QApplication::focusWidget() ? QApplication::focusWidget() : janela.data(), Qt::Key_Escape);
        QApplication::processEvents();
        ASSERT_FALSE(janela->btOK->isEnabled());
    }
    EXPECT_EQ(QApplication::focusWidget(), janela->EditFilial);
}
