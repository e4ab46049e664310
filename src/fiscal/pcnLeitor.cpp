/*
 * Finds XML elements and fields by text search. CarregaTexto stores the text, ExtraiGrupo cuts an
 * element out of the one held a level above and leaves it in Grupo, and LeCampo searches Grupo
 * alone. Outer levels must therefore be extracted before inner ones, and fields read before the
 * next extraction replaces Grupo.
 */
#include "pcnLeitor.h"

#include "pcnAuxiliar.h"
#include "ZVUZelvarException.h"

#include <QDateTime>

namespace {

// The text up to and including the first closing tag ("</tag>", else "</tag:"); empty
// when there is none.
QString AteFechamento(const QString& texto, const QString& tagFim)
{
    // The form with ">" is searched through the whole text first; the form with ":" counts only
    // when that finds nothing.
    for (const QString& fechamento : {QStringLiteral("</") + tagFim + QLatin1Char('>'),
                                      QStringLiteral("</") + tagFim + QLatin1Char(':')}) {
        const qsizetype p = texto.indexOf(fechamento);
        if (p >= 0)
            return texto.left(p + fechamento.size());
    }
    return QString();
}

QString DireitaAparada(const QString& texto)
{
    qsizetype n = texto.size();
    while (n > 0 && texto[n - 1].isSpace())
        --n;
    return texto.left(n);
}

// Position inicio counts from 1. A piece shorter than tamanho is refused too, so content that ends
// early raises instead of giving a smaller number.
int Digitos(const QString& conteudo, int inicio, int tamanho)
{
    const QString parte = conteudo.mid(inicio - 1, tamanho);
    bool ok = parte.size() == tamanho;
    for (QChar c : parte)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(parte));
    return parte.toInt();
}

} // namespace

TLeitor::TLeitor()
{
    // All ten entries must exist, since ExtraiGrupo reaches them by index.
    for (int i = 0; i < 10; ++i)
        Nivel << QString();
}

bool TLeitor::CarregaTexto(const QString& texto)
{
    Arquivo = texto;
    return true;
}

QString TLeitor::ExtraiGrupo(int nivel, const QString& tag, QString& texto, int ocorrencia, const QString& tagFim)
{
    Nivel[0] = Arquivo;
    const QString fim = tagFim.trimmed().isEmpty() ? tag : tagFim;
    QString t = (nivel >= 1 && nivel <= 9) ? Nivel[nivel - 1] : QString();
    texto.clear();
    Grupo.clear();
    const QString fechamento = QStringLiteral("</") + fim + QLatin1Char('>');
    // Occurrence 3 cuts the text after the second closing tag; with too few of them the text runs
    // empty and so does the result.
    for (int n = 1; n < ocorrencia; ++n) {
        const qsizetype p = t.indexOf(fechamento);
        t = p < 0 ? QString() : t.mid(p + fechamento.size());
    }
    t = AteFechamento(t, fim);
    qsizetype abertura = -1;
    // The character after the name is part of each form, so "det" does not match "<detPag>".
    for (const QString& forma : {QStringLiteral("<") + tag + QLatin1Char('>'), QStringLiteral("<") + tag + QLatin1Char(' '),
                                 QStringLiteral("<") + tag + QLatin1Char(':')}) {
        abertura = t.indexOf(forma);
        if (abertura >= 0)
            break;
    }
    if (abertura < 0)
        return texto;
    texto = DireitaAparada(AteFechamento(t.mid(abertura), fim));
    if (nivel >= 1 && nivel <= 9)
        Nivel[nivel] = texto;
    Grupo = texto;
    return texto;
}

QVariant TLeitor::LeCampo(TTipoCampoLeitor tipo, const QString& tag, QVariant& valor, const QString& tagParada)
{
    const QString abertura = QStringLiteral("<") + tag.trimmed() + QLatin1Char('>');
    const QString fechamento = QStringLiteral("</") + tag.trimmed() + QLatin1Char('>');
    QString conteudo;
    const qsizetype p = Grupo.indexOf(abertura, 0, Qt::CaseInsensitive);
    bool le = p >= 0;
    // The field counts as missing when the stop tag stands before it; a stop tag that is absent
    // changes nothing.
    if (le && !tagParada.trimmed().isEmpty()) {
        const qsizetype parada = Grupo.indexOf(QStringLiteral("<") + tagParada.trimmed() + QLatin1Char('>'), 0,
                                               Qt::CaseInsensitive);
        le = parada < 0 || parada > p;
    }
    if (le) {
        const qsizetype inicio = p + abertura.size();
        const qsizetype f = Grupo.indexOf(fechamento, inicio, Qt::CaseInsensitive);
        if (f >= 0)
            conteudo = Grupo.mid(inicio, f - inicio).trimmed();
    }
    if (tipo == TTipoCampoLeitor::tcDatHor) {
        if (conteudo.isEmpty()) {
            valor = QDateTime();
        } else {
            // Positions are fixed: in "2024-03-05T14:30:00" the year starts at 1, the month at 6,
            // the day at 9, the hour at 12, the minute at 15 and the second at 18. A date without
            // a time raises.
            const QDate dia(Digitos(conteudo, 1, 4), Digitos(conteudo, 6, 2), Digitos(conteudo, 9, 2));
            const QTime hora(Digitos(conteudo, 12, 2), Digitos(conteudo, 15, 2), Digitos(conteudo, 18, 2));
            valor = QDateTime(dia, hora);
        }
    } else {
        valor = DecodificaEntidadesXML(conteudo);
    }
    return valor;
}
