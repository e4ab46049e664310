// The three windows open from the "Tabelas" menu of the started program, over the start-up data
// modules (created before the login, connected when their queries first run).
#include "ZVDCTBAN.h"
#include "ZVFCDCAM.h"
#include "ZVFCTBAN.h"
#include "ZVFPRINC.h"
#include "ZVUDataSet.h"
#include "ZVTestePrograma.h"
#include "zvdtabcc.h"
#include "zvftabcc.h"

#include <QComboBox>
#include <QMdiSubWindow>
#include <QPointer>

// Triggers three menu entries in the running program and looks up the window behind each, which
// must sit inside an MDI subwindow. It then checks that two of the windows hold the program's
// global data modules, and that the combo boxes of the three already carry rows from the database.
// Messages gathered along the way must be none.
class TabelasContasNoPrograma : public ZVPrograma::TTesteNoPrograma {};

TEST_F(TabelasContasNoPrograma, AbremPeloMenuTabelas)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmContasBancarias, nullptr);
    ASSERT_NE(dmTabDesDccc, nullptr);
    struct Caso {
        const char* menu;
        const char* janela;
    } casos[] = {{"Tabelas > Contas Bancárias", "frmContasBancarias"},
                 {"Tabelas > Câmbio", "frmCambio"},
                 {"Tabelas > Descontos CC", "frmTabDesDccc"}};
    for (const Caso& c : casos) {
        // The menu path goes through UTF-8 because of its accents; the window names are plain
        // ASCII, so Latin-1 is enough for them.
        QAction* item = principal->ItemMenu(QString::fromUtf8(c.menu));
        ASSERT_NE(item, nullptr) << c.menu;
        item->trigger();
        ZVPrograma::Espera(50);
        QWidget* j = principal->LocalizaFormulario(QString::fromLatin1(c.janela));
        ASSERT_NE(j, nullptr) << c.janela << " " << caixas.join(" | ").toStdString();
        EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr) << c.janela;
    }
    auto* contas = qobject_cast<TfrmContasBancarias*>(principal->LocalizaFormulario(QStringLiteral("frmContasBancarias")));
    ASSERT_NE(contas, nullptr);
    EXPECT_EQ(contas->Dm(), dmContasBancarias);
    // findText gives -1 for a missing text, so an index of 0 or more means the lookup list was
    // loaded with that agency.
    EXPECT_GE(contas->DBNOMAGE->findText(QString::fromUtf8("Bradesco Agência Moema")), 0);
    auto* descontos = qobject_cast<TfrmTabDesDccc*>(principal->LocalizaFormulario(QStringLiteral("frmTabDesDccc")));
    ASSERT_NE(descontos, nullptr);
    EXPECT_EQ(descontos->Dm(), dmTabDesDccc);
    EXPECT_GE(descontos->cmbCC->findText(QStringLiteral("TipoConta 2")), 0);
    auto* cambio = qobject_cast<TfrmCambio*>(principal->LocalizaFormulario(QStringLiteral("frmCambio")));
    ASSERT_NE(cambio, nullptr);
    EXPECT_GE(cambio->cbMoeda->count(), 3);
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
}
