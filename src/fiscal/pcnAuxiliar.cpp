/*
 * Decodes the text of XML fields: named entities by plain replacement, then hexadecimal ones
 * through HexParaTexto.
 */
#include "pcnAuxiliar.h"

QString HexParaTexto(const QString& hexadecimal)
{
    QString r;
    // A last digit without a partner is not read, and a pair that is not hexadecimal adds nothing.
    for (qsizetype i = 0; i + 1 < hexadecimal.size(); i += 2) {
        bool ok = false;
        const int codigo = hexadecimal.mid(i, 2).toInt(&ok, 16);
        if (ok)
            r += QChar(codigo);
    }
    return r;
}

QString DecodificaEntidadesXML(const QString& texto)
{
    QString r = texto;
    r.replace(QLatin1String("&amp;"), QLatin1String("&"));
    r.replace(QLatin1String("&lt;"), QLatin1String("<"));
    r.replace(QLatin1String("&gt;"), QLatin1String(">"));
    r.replace(QLatin1String("&quot;"), QLatin1String("\""));
    r.replace(QLatin1String("&#39;"), QLatin1String("'"));
    qsizetype inicio = r.indexOf(QLatin1String("&#x"));
    while (inicio >= 0) {
        const qsizetype fim = r.indexOf(QLatin1Char(';'), inicio);
        if (fim < 0)
            break;
        const QString caracteres = HexParaTexto(r.mid(inicio + 3, fim - inicio - 3));
        r.replace(inicio, fim - inicio + 1, caracteres);
        // The search resumes after the inserted characters, so this loop does not scan its own
        // output; "&#x41;" gives "A".
        inicio = r.indexOf(QLatin1String("&#x"), inicio + caracteres.size());
    }
    return r.trimmed();
}
