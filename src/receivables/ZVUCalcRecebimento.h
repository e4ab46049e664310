#pragma once
// The arithmetic of receiving one open sales instalment (a ZV_REC row) in the window
// "Recebimento de Contas": the working values the search gives each row and the rules that
// keep them consistent while the user edits the amount received, the difference or the
// balance of a marked row. Everything is exact (Currency); R(x), the rounding to cents
// (ArredondaValor(x, 2)), is applied only where the rules below say so.
//
//     TValoresParcelaRecebida v = ValoresIniciaisParcela(vlrpar, vlrcor, vlrori, vlrtot);
//     v.VLRPGT = digitado;
//     RecalculaParcelaRecebida(v, TCampoRecebimento::VLRPGT);
//     // v.VLRDES == v.VLRPGT + v.VLRDIF - v.VLRPAR, to the cent
//
// Rules, applied in this order after an edit (the edited value already in place):
//  VLRPGT    VLRPAR > VLRCOR: VLRDIF = VLRDIFCOR = R(VLRPAR) - R(VLRPGT); otherwise
//            VLRDIFCOR = R(VLRCOR) - R(VLRPGT), VLRDIF = VLRDIFCOR x VLRPAR / VLRCOR; each
//            negative balance becomes 0; VLRDES = R(VLRPGT + VLRDIF - VLRPAR); VLRTOTREC =
//            R(VLRTOT) + R(VLRPGT); VLRDESPAR with test value VLRTOT and balance VLRDIF.
//  VLRDES    VLRPAR - VLRDES >= VLRPGT: VLRDIF = R(VLRPAR) - R(VLRPGT) + R(VLRDES),
//            VLRDIFCOR = VLRDIF x VLRCOR / VLRPAR; otherwise VLRPGT = R(VLRPAR) + R(VLRDES)
//            and both balances 0. VLRTOTREC and VLRDESPAR stay.
//  VLRDIF    VLRDIFCOR = VLRDIF x VLRCOR / VLRPAR; VLRDES = VLRPGT + VLRDIF - VLRPAR;
//            VLRDESPAR with test value VLRTOTREC and balance VLRDIFCOR.
//  VLRDIFCOR VLRDIF = VLRDIFCOR x VLRPAR / VLRCOR (refused when VLRCOR is 0); VLRDES as
//            above; VLRDESPAR with test value VLRTOTREC and balance VLRDIFCOR.
//  VLRDESPAR with test value T and balance B: T - VLRORI > 0 gives VLRTOTREC - VLRORI,
//            = 0 gives 0, < 0 gives VLRTOTREC - VLRORI when B is 0, else 0.
// A product followed by a quotient (a x b / c) is computed whole and rounded once to four
// decimals.
#include "ZVUCurrency.h"

#include <QString>

struct TValoresParcelaRecebida {
    Currency VLRPAR;    // face value of the row (what is left of the instalment)
    Currency VLRCOR;    // corrected value at the receipt date (CalcRecAtu; 0 when none)
    Currency VLRPGT;    // amount received
    Currency VLRDES;    // signed difference of the receipt against the face value
    Currency VLRDIF;    // balance at face value
    Currency VLRDIFCOR; // balance at corrected value
    Currency VLRORI;    // first face value of the instalment (its row " 0")
    Currency VLRTOT;    // amount already received on the instalment
    Currency VLRTOTREC; // VLRTOT plus what this receipt takes
    Currency VLRDESPAR; // difference of the whole instalment against VLRORI
};

// The value the user changed.
enum class TCampoRecebimento { VLRPGT, VLRDES, VLRDIF, VLRDIFCOR };

// The row as the search gives it: VLRPGT = VLRCOR, VLRDES = VLRCOR - VLRPAR, balances 0,
// VLRTOTREC = VLRTOT + VLRCOR, VLRDESPAR = VLRTOT - VLRORI when that is above 0, else
// VLRTOT + VLRCOR - VLRORI.
TValoresParcelaRecebida ValoresIniciaisParcela(Currency vlrpar, Currency vlrcor, Currency vlrori, Currency vlrtot);

// Recomputes the other values after `alterado` took its new value in `v` (see the file
// comment). A change of VLRDIFCOR on a row whose VLRCOR is 0 raises TZelvarException with
// MensagemSaldoSemCambio() and leaves `v` as it was.
void RecalculaParcelaRecebida(TValoresParcelaRecebida& v, TCampoRecebimento alterado);

// "Parcela sem valor corrigido (<Sem Câmbio>): informe o saldo pelo valor da parcela."
QString MensagemSaldoSemCambio();

// A partial receipt: R(VLRPGT) < R(VLRPAR) or R(VLRPGT) < R(VLRCOR).
bool RecebimentoParcial(const TValoresParcelaRecebida& v);
// The receipt leaves a balance that becomes a new sub-instalment: R(VLRDIF) > 0.
bool GeraSubParcela(const TValoresParcelaRecebida& v);

// What the grid shows instead of a corrected value of 0: "<Sem Câmbio>".
QString TextoSemCambio();
