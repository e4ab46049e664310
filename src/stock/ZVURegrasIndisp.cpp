/*
 * Finds repeated rules in one pass by remembering the keys already seen.
 */
#include "ZVURegrasIndisp.h"

#include <QSet>
#include <QStringList>

QString RegrasDuplicadas(const QVector<TRegraIndisp>& regras)
{
    QSet<QString> vistas;
    QString linhas;
    for (const TRegraIndisp& r : regras) {
        QStringList codigos;
        for (const QString& c : r.codigos)
            codigos << c.trimmed();
        // The separator keeps code borders visible: "1", "23" and "12", "3" give different keys.
        const QString chave = codigos.join(QLatin1Char('|'));
        if (!vistas.contains(chave)) {
            vistas.insert(chave);
            continue;
        }
        // The first occurrence is not listed, so three equal rules give two lines.
        QStringList nomes;
        for (int i = 0; i < 4; ++i)
            nomes << (codigos[i].isEmpty() ? QStringLiteral("Vazio") : r.nomes[i].trimmed());
        linhas += nomes.join(QStringLiteral("  |  ")) + QStringLiteral("\r\n");
    }
    return linhas.isEmpty() ? QString() : QString::fromUtf8("As seguintes regras estão duplicadas:\r\n") + linhas;
}
