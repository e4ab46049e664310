#pragma once
// The rules of the current-account billing ("Faturamento C/C"), plain values in and out:
// the search checks, the cut-off date, the per-row discount edits, the discount of a
// billing (bands, the row's own, or the plan's), the due dates and the split of the amount
// into instalments. The window and its data module read the rows and ask here.
#include "ZVUCurrency.h"

#include <QDate>
#include <QString>
#include <QVector>

// The filters of the search, as the window holds them.
struct TCriteriosFatCC {
    QString tipo;              // TD_CCC.CODTAB chosen ("Tipo de C/C"), empty for none
    bool filial = false;       // "Filial" ticked
    QString codfil;            // the branch chosen
    bool cliente = false;      // "Cliente" ticked
    QString filcli, codcli;    // customer branch and code (6 wide)
    bool categoria[3] = {false, false, false};
    QString codCategoria[3];   // TD_CT1..3 codes chosen
    bool faturarAte = false;   // "Faturar até: " ticked
    QDate dataMaxima;          // its date (invalid when blank)
    bool marcados = false;     // "Faturar marcados para faturamento"
    int meses = 0;             // "Nº de meses para antecipar:" 0 to 12
    bool ordemNome = false;    // "Nome do Cliente" (else "Código do Cliente")
    QString filialAtual;       // the session's branch (the bearer per branch)
    // The branch filter is on: ticked and a branch chosen.
    bool FiltroFilial() const { return filial && !codfil.trimmed().isEmpty(); }
};

// The first failing check of the search, in the window's order; empty when it may run.
QString VerificaCriteriosFatCC(const TCriteriosFatCC& c);

// The cut-off: the chosen date when "Faturar até: " is ticked and it is not after the
// processing date (time dropped), else the processing date. A later chosen date gives its
// refusal in `recusa` and an invalid date.
QDate DataCorteFatCC(const TCriteriosFatCC& c, const QDate& dataProcesso, QString& recusa);
// The cut-off as the SQL text of the billing: TO_DATE('dd/mm/yyyy','DD/MM/YYYY HH24:MI:SS').
QString TextoSqlCorte(const QDate& corte);

// The edits of a row: a percentage typed gives the value (rounded to cents) and the net
// value; a value typed gives the percentage (rounded to two places) and the net value.
struct TDescontoLinhaFatCC {
    Currency descon, vlrdes, vlrliq;
};
TDescontoLinhaFatCC DescontoPorPercentual(Currency vsaldo, Currency descon);
TDescontoLinhaFatCC DescontoPorValor(Currency vsaldo, Currency vlrdes);

// The discount of a billing. `faixaDescon`/`faixaDesfat` are what the band query gave (only
// read in band mode); `rowDescon`/`rowVlrdes` the row's edits; `de1ide` the plan's rate.
struct TDescontoFatCC {
    Currency percentual; // P
    Currency liquido;    // N
    bool dado = false;
};
TDescontoFatCC DescontoFaturamento(bool modoFaixa, Currency vsaldo, Currency faixaDescon, Currency faixaDesfat,
                                   Currency rowDescon, Currency rowVlrdes, Currency de1ide);

// The first due date from the base date (date of the run plus the grace days, plus the
// plan's days for instalment plans): the fixed day (0 for none) of the base's month when the
// base's day is below it, else of the next month, clamped to 30 in 30-day months and to 28
// in February; for plans other than instalment plans the day then becomes the fixed day or
// the month's last day.
QDate PrimeiroVencimentoFatCC(const QDate& base, int diafix, bool parcelado);
// The due date of the instalment after `anterior`: without a fixed day plus PERIOD days (or
// a month when PERIOD is 0); with one, plus 30 days and then that day of the month found,
// clamped as above.
QDate ProximoVencimentoFatCC(const QDate& anterior, int diafix, int periodo);

// The instalment values of an amount: for instalment plans of more than one, the first
// takes PRIIDE percent and the others share the rest in cents, the rounding rest falling on
// the first; otherwise one instalment of the amount.
QVector<Currency> ParcelasFatCC(Currency total, bool parcelado, int paride, Currency priide);
