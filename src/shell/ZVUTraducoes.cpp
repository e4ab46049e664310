#include "ZVUTraducoes.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstalaTraducoesQt()
{
    static bool instaladas = false;
    static bool encontradas = false;
    if (instaladas)
        return encontradas;
    instaladas = true;
    auto* traducao = new QTranslator(QCoreApplication::instance());
    encontradas = traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (encontradas)
        QCoreApplication::installTranslator(traducao);
    else
        delete traducao;
    return encontradas;
}
