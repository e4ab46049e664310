#pragma once
// What a printed payment document (cheque) carries besides its stored columns: the amount in
// words split over the two lines of the cheque form, the amount between '#' marks, and the
// text-printer control codes typed by the operator.
//
// The control codes are kept in the user's INI as small expressions ("chr(27)||'W1'"): the
// program reads them itself (chr(n) with n from 1 to 255, quoted texts with '' for a quote,
// joined by ||) and hands the resulting bytes to the print list as bound values, so nothing
// the operator types reaches the statement's text.
#include <QByteArray>
#include <QString>
#include <optional>

class Currency;

struct TLinhasExtensoCheque {
    QString linha1; // 64 characters: the words that fit, '*' around them
    QString linha2; // the remaining words followed by '*' (77 '*' when everything fits on line 1)
    QString total;  // the amount in words, unchanged
};

// Splits the amount in words (upper case) over the two lines of the form:
// shorter than 64 characters: the words then '*' up to 64, line 2 all '*' (77);
// otherwise line 1 takes the words up to the last blank among the first 63 characters,
// pushed right with '*' to 64, and line 2 the rest of the text padded with '*' to 140 from that
// blank on, its leading blanks removed.
TLinhasExtensoCheque LinhasExtensoCheque(const QString& extenso);

// "#1.234,50#" left-padded with blanks to 20 (Brazilian separators; no zero before the comma
// of an amount below 1, as the mask "999,999,999,999.99" gives).
QString ValorFormatadoCheque(const Currency& valor);

// The bytes of a control-code expression; empty optional when it cannot be read.
std::optional<QByteArray> LeCodigoControleImpressora(const QString& expressao);

// Defaults of the four control-code fields (ESC W 1, ESC W 0, ESC 0, ESC 2).
QString PadraoLigaExpandido();
QString PadraoDesligaExpandido();
QString PadraoLigaOitavos();
QString PadraoLigaSextos();
