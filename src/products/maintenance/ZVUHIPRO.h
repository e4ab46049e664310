#pragma once
// Rules of the product history window (TFrmhispro) that need no window: the end of the
// consulted period, the captions of the division and subdivision, and the colour of an
// average-cost ledger row.
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>

// The last instant of the final day (the day plus 0.999999 of a day): every upper date bound
// of the history uses it, so entries stamped at any hour of that day are included.
QDateTime FimPeriodoHistorico(const QDate& dataFinal);

// The caption of the division or subdivision: the first 10 characters of its name and ":".
QString RotuloDivisaoHistorico(const QString& nome);

// Colour of a ledger row, tested in this order: a negative ORD_CM (the stock had gone
// negative before) red; TIPMOV 'C', 'I' or 'N' (purchases) RGB(234,235,214); 'S' (opening
// balance) RGB(253,254,207); 'A' (adjustment) RGB(176,221,166); any other (sales)
// RGB(213,235,236).
QColor CorMovimentoCustoMedio(double ordcm, const QString& tipmov);
