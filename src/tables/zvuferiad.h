#pragma once
// The checks of the holidays (TfrmFeriado) over one row: its date text, whether day, month
// and year (the current year when the row has none) make a calendar date, the reason and the
// day and month filled. Each failed check gives one line of the error list.
#include <QString>
#include <QStringList>
#include <QVariant>

struct TFeriadoDigitado {
    QVariant dia, mes, ano;
    QString motivo;
};

// "07/09", or "31/03/2024" with a year.
QString TextoDataFeriado(const TFeriadoDigitado& f);
// The lines of one row, in the order they are listed (empty: the row is sound).
QStringList ConfereFeriado(const TFeriadoDigitado& f, int anoAtual);
// The error box's text: every line preceded by CR LF, the first one's taken away.
QString TextoErrosFeriados(const QStringList& linhas);
