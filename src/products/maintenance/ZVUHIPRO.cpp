/*
 * Stateless rules for the history window: a period's closing instant, a shortened caption and a
 * row colour.
 */
#include "ZVUHIPRO.h"

#include <QTime>

QDateTime FimPeriodoHistorico(const QDate& dataFinal)
{
    // 0.999999 of a day in milliseconds.
    constexpr int fimDoDia = 86399913;
    // 86399913 ms is 23:59:59.913.
    return QDateTime(dataFinal, QTime::fromMSecsSinceStartOfDay(fimDoDia));
}

QString RotuloDivisaoHistorico(const QString& nome) { return nome.left(10) + QLatin1Char(':'); }

QColor CorMovimentoCustoMedio(double ordcm, const QString& tipmov)
{
    // Tested before the type, so a negative row is red whatever its TIPMOV.
    if (ordcm < 0)
        return QColor(Qt::red);
    const QString t = tipmov.trimmed();
    if (t == QLatin1String("C") || t == QLatin1String("I") || t == QLatin1String("N"))
        return QColor(234, 235, 214);
    if (t == QLatin1String("S"))
        return QColor(253, 254, 207);
    if (t == QLatin1String("A"))
        return QColor(176, 221, 166);
    return QColor(213, 235, 236);
}
