// Qt's own texts as the program shows them: in Brazilian Portuguese, from the installed Qt
// translations (the buttons of a button box, the window menu of the work area's windows).
#include "ZVUTraducoes.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(TraducoesQt, BotoesEMenuDaJanelaEmPortugues)
{
    ASSERT_TRUE(InstalaTraducoesQt()) << "as traduções do Qt (qtbase_pt_BR) não estão instaladas";
    QDialogButtonBox caixa(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(caixa.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), "Cancelar");
    QMdiArea area;
    QMdiSubWindow* sub = area.addSubWindow(new QWidget);
    QStringList textos;
    for (QAction* a : sub->systemMenu()->actions())
        textos << a->text().remove(QLatin1Char('&'));
    for (const char* esperado : {"Restaurar", "Mover", "Tamanho", "Minimizar", "Maximizar", "Fechar"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(esperado))) << esperado << " em " << textos.join(" | ").toStdString();
}
