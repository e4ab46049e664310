// The note cancellation opened from the started program's menu, on the module made at start-up.
#include "ZVDCANNT.h"
#include "ZVFCANNT.h"
#include "ZVTestePrograma.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolButton>

namespace {
// Starts the whole program, triggers the cancellation item of its menu and finds the opened form
// by name. The form must hold the same data module that already existed before the menu was used,
// and sit in an MDI subwindow. A note key is then loaded through it to show that the module can
// read data.
class CancelaNotaNoPrograma : public ZVPrograma::TTesteNoPrograma {};
} // namespace

TEST_F(CancelaNotaNoPrograma, AbrePeloMenu)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(DmCancelaNota, nullptr) << "made at start-up";
    QAction* item = principal->ItemMenu(QStringLiteral("Vendas\\Títulos > Cancelamento"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->toolTip(), QStringLiteral("Cancelamento de Notas Fiscais"));
    item->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TFrmcannot*>(principal->LocalizaFormulario(QStringLiteral("frmCanNot")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(j->Dm(), DmCancelaNota);
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Cancelamento de Notas"));
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    // The start-up module reads the session's live connection.
    j->DefineChave(QStringLiteral("001"), QStringLiteral("M1"), QStringLiteral("000"), QStringLiteral("90005"));
    // The exit handler is called directly, so no focus change is needed. The key must be set
    // first, because the checks below expect that note's customer and an enabled OK.
    j->EdnotaExit(j->Ednota);
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_TRUE(j->NotaPronta());
    EXPECT_EQ(j->DBNOMCLI->text(), QStringLiteral("RENATA"));
    EXPECT_TRUE(j->btOK->isEnabled());
}
