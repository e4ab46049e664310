#pragma once
// The rules of the division and subdivision item tables (TfrmTabDiv, TfrmTabSub), over
// plain values so that they are tested without a window.
#include <QList>
#include <QMap>
#include <QString>

// One item of the grid as the checks see it.
struct TItemTabela {
    QString nomite;
    QString nomext;
    bool grupoVazio = false; // CODSUB (subdivisions only)
    bool fatorVazio = false; // FATCON (subdivisions only)
};

// The check before saving, row by row in the grid's order: the message of the first
// problem, "" when every row passes. Divisions test completeness (NOMITE, NOMEXT) before
// the repeated description; subdivisions (`subdivisao`) test the repeated description
// first, then NOMITE, NOMEXT, CODSUB and FATCON. Descriptions are compared exactly.
QString ConfereItensTabela(const QList<TItemTabela>& itens, bool subdivisao);

// The in-memory order of subdivision items by a column's text: `itens` holds, per row in
// the grid's order, the row's CODITE ("" for a new row) and the text of the chosen column.
// Returns the ORDSUB of every row: the position of its text in alphabetical order (case and
// accents as a reader sorts them; texts compared as texts, so "10" comes before "2") times
// 10 plus 10; a new row takes the value of the row before it (10 when it is the first).
QList<int> OrdemPorTexto(const QList<QPair<QString, QString>>& itens);
