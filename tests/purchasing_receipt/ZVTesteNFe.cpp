/*
 * Fixtures are loaded as text, changed by plain string search rather than an XML parser, and
 * written to a fresh path when a test needs a file.
 */
#include "ZVTesteNFe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

QString ArquivoTeste(const QString& nome) { return qEnvironmentVariable("ZV_TEST_DATA") + QStringLiteral("/") + nome; }

QString TextoTeste(const QString& nome)
{
    QFile f(ArquivoTeste(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
    return QString::fromUtf8(f.readAll());
}

QString TrocaElemento(const QString& texto, const QString& depois, const QString& elemento, const QString& novo)
{
    // The anchor only sets where the search begins: an element absent from that block is taken
    // from a later one.
    const int base = depois.isEmpty() ? 0 : texto.indexOf(depois);
    const QString abre = QStringLiteral("<") + elemento + QStringLiteral(">");
    const int inicio = base < 0 ? -1 : texto.indexOf(abre, base);
    const int fim = inicio < 0 ? -1 : texto.indexOf(QStringLiteral("</") + elemento + QStringLiteral(">"), inicio);
    EXPECT_GE(fim, 0) << (depois + QStringLiteral(" / ") + elemento).toStdString();
    // EXPECT_GE does not stop the test, so the text goes back unchanged.
    if (fim < 0)
        return texto;
    QString r = texto;
    // The tags stay and novo goes in unescaped, so it may itself be markup.
    r.replace(inicio + abre.size(), fim - inicio - abre.size(), novo);
    return r;
}

QString GravaTemporario(const QString& texto, const QString& nome)
{
    static QTemporaryDir pasta;
    static int contador = 0;
    // Repeated names do not collide: the first call writes under /1, the second under /2.
    const QString sub = pasta.path() + QStringLiteral("/%1").arg(++contador);
    QDir().mkpath(sub);
    QFile f(sub + QStringLiteral("/") + nome);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto.toUtf8());
    return f.fileName();
}

QString NotaPropriaMercadoria(const QString& codigo)
{
    QString t = TextoTeste(QStringLiteral("nfe310_propria.xml"));
    // The anchor has no closing bracket because det carries attributes; 12% of 80.00 gives the
    // 9.60.
    t = TrocaElemento(t, QStringLiteral("<det"), QStringLiteral("imposto"),
                      QStringLiteral("<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>80.00</vBC>"
                                     "<pICMS>12.00</pICMS><vICMS>9.60</vICMS></ICMS00></ICMS>"));
    return TrocaElemento(t, QStringLiteral("<det"), QStringLiteral("cProd"), codigo);
}
