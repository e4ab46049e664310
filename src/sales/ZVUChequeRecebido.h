#pragma once
// The received cheque row (ZV_CHR) as the programs that write and show it agree on it: the
// twelve situations (FLGEST) with the texts the cheque window shows, singular in its grid and
// plural in its totals ("Incobrável" is singular in both), and the form of the cheque's
// numbers, kept zero-filled on the left at their widths (bank 3, agency 5, account 10,
// cheque 6). The database's domain 'CHR'/'FLGEST' holds the same singular texts.
//
//     TextoSituacaoCheque("D");          // "Depositado"
//     TextoTotalSituacaoCheque("D");     // "Depositados"
//     FormataNumeroCheque("NUMCON", "123456-7");   // "000123456-7"
#include <QList>
#include <QString>

struct TSituacaoCheque {
    QChar codigo;
    QString singular;
    QString plural;
};

// The twelve situations in the order the cheque window lists them (A, D, V, P, C, B, I, U, X,
// G, S, R).
const QList<TSituacaoCheque>& SituacoesCheque();
// The grid text of a situation code; empty for any other code (or more than one letter).
QString TextoSituacaoCheque(const QString& codigo);
// The totals text of a situation code; empty for any other code.
QString TextoTotalSituacaoCheque(const QString& codigo);

// Width of the zero-filled number columns of ZV_CHR (CODBCO 3, CODAGE 5, NUMCON 10,
// NUMCHE 6); 0 for any other column.
int LarguraNumeroCheque(const QString& coluna);
// The value as the column keeps it: trimmed and zero-filled on the left to the column's
// width (a longer value is kept whole, a blank one stays empty); other columns unchanged.
QString FormataNumeroCheque(const QString& coluna, const QString& valor);
