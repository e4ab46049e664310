#pragma once
// Rules of the check of an imported NF-e that take values and give values: the reasons of
// an item row (one per line), the unit cost a supplier's note implies for an item and the
// tolerance test against the price table's replacement cost, and the lines of the
// replacement-cost question. The frame TfrmImpNFE applies them to its rows.
#include <QString>

class TXMLItemNFe;

// MOTIVO with `texto` added on a new line (CR LF); unchanged when it already holds it.
QString AdicionaMotivoTexto(const QString& motivo, const QString& texto);
// MOTIVO without `texto`: the trimmed part before it, CR LF (only when the text did not start
// MOTIVO) and the trimmed part after it, the whole trimmed; unchanged when it lacks the text.
QString RemoveMotivoTexto(const QString& motivo, const QString& texto);

// Unit cost of the item as its note implies it, rounded to four decimals:
//   value / q, plus the item's weight (value with IPI over products + services + IPI of
//   the note) times the note's insurance, other expenses and discount, per unit; plus the
//   ST per unit for an item "Substituído" (kind "3"), else minus its ICMS per unit; plus
//   the IPI from the rate; minus PIS and COFINS per unit except under presumed profit.
//   Freight never enters. q is the quantity, 1 when not above zero.
// Sets CustoReposicaoCalculado and the two differences from CustoReposicaoPreco (zero
// without a price-table cost).
void CalculaCustoReposicaoItem(TXMLItemNFe& item, bool lucroPresumido);
// Inside the tolerance registered for the grade item: the value tolerance when set, else
// the percentage; no tolerance means no limit; an own NF-e is always inside.
bool CustoReposicaoDentroTolerancia(const TXMLItemNFe& item, bool notaPropria);
// Zeroes the seven replacement-cost values of the item.
void ZeraCustoReposicaoItem(TXMLItemNFe& item);
