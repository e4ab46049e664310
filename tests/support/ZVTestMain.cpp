// Test programs run with an application object (widgets render offscreen), each in a
// temporary folder of its own: tests running at once never share a local INI or a log.
#include "RBPOPMEN.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir temporaria;
    if (temporaria.isValid())
        qputenv("TMPDIR", QFile::encodeName(temporaria.path()));
    QApplication app(argc, argv);
    // The template menus remember their choice in an INI beside the program: a test program's
    // processes run at once, so each keeps its own.
    if (temporaria.isValid())
        TRBPopupMenu::DefineArquivoIni(temporaria.filePath(QStringLiteral("menus.INI")));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
