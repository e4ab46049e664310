#pragma once
// Filter texts in the manner of the classic datasets, turned into a filter function for
// TZQuery::OnFilterRecord:
//
//     itens->OnFilterRecord = FiltroDeTexto("FILENT = '001' AND QTDPED > 0");
//     itens->SetFiltered(true);
//
// Grammar: comparisons "FIELD op value" with op one of = <> != < > <= >=, the value a quoted
// text ('' for a quote), a number (decimal point) or NULL; "FIELD IS [NOT] NULL"; AND, OR,
// NOT and parentheses. Numeric fields compare by exact value, dates by date (value
// 'DD/MM/YYYY'), texts as they are (case counts). A null field matches only IS NULL (and
// <> with a value). Field names are checked when the filter runs; a malformed text raises
// EDatabaseError at once.
#include <QString>
#include <functional>

class TZQuery;

std::function<bool(TZQuery&)> FiltroDeTexto(const QString& texto);
