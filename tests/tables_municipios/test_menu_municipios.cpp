// The municipality register opens from the "Tabelas" menu of the started program, over its
// start-up data module.
#include "ZVDMUNIC.h"
#include "ZVFMUNIC.h"
#include "ZVFPRINC.h"
#include "ZVTestePrograma.h"

#include <QMdiSubWindow>

// Starts the whole program, triggers the municipality item of its menu and checks that the window
// opens without any message box.
class MunicipiosNoPrograma : public ZVPrograma::TTesteNoPrograma {};

TEST_F(MunicipiosNoPrograma, AbrePeloMenuTabelas)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmMunicipios, nullptr);
    QAction* item = principal->ItemMenu(QString::fromUtf8("Tabelas > Municípios"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmMunicipios*>(principal->LocalizaFormulario(QStringLiteral("frmMunicipios")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    // A QMdiSubWindow as parent shows the form was opened inside the main window's MDI area.
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    // The form must share the start-up data module, not create another.
    EXPECT_EQ(j->Dm(), dmMunicipios);
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
}
