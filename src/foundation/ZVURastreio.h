#pragma once
// The documents involved in a reversal of money already received: every reversal (received
// sales instalments, a cancelled sales note, cancelled card operations) passes through one
// dialog that lists the received cheques and card operations tied to it, lets the user pick
// those to cancel too, shows a trial run of the database's reversal and, on confirmation,
// runs it for real.
//
// The dialog lives with the receivables; callers below it (the note cancellation) reach it
// through these functions, which the dialog registers at start-up (DefineRastreio). With
// nothing registered every call answers false (cancelled) and touches nothing.
//
// True: confirmed, the reversal done inside a transaction that is handed to the caller in
// `transacao` (an empty guard on entry): the caller's Commit() is its end, and leaving the
// guard's scope without it rolls it back. True with `transacao` owning nothing: there was
// nothing to reverse. False: cancelled; nothing is left open.
//
//     TTransacaoEscopo transacao;
//     if (RastreiaDocumentos(notas, true, true, transacao)) { transacao.Commit(); ... }
#include <QList>
#include <QString>
#include <functional>

class TTransacaoEscopo;

// The key of one sales instalment (ZV_REC); NUMPAR and SUBPAR empty for a whole sale.
struct TNota {
    QString CODFIL, SEQUEN, NUMPAR, SUBPAR;
};

// The key of one card operation (ZV_TEF).
struct TRegistro {
    QString CODFIL, SEQUEN;
};

// estornaParcela: the instalments' receipts are reversed (EstornaParcela runs, with 'T' when
// `argumentoEstorno`); porParcela: NUMPAR and SUBPAR are part of the keys.
using TRastreioDocumentos = std::function<bool(const QList<TNota>& notas, bool argumentoEstorno, bool porParcela,
                                               TTransacaoEscopo& transacao)>;
using TRastreioCartoes = std::function<bool(const QList<TRegistro>& registros, TTransacaoEscopo& transacao)>;

bool RastreiaDocumentos(const QList<TNota>& notas, bool argumentoEstorno, bool porParcela, TTransacaoEscopo& transacao);
bool RastreiaCartoes(const QList<TRegistro>& registros, TTransacaoEscopo& transacao);
void DefineRastreio(TRastreioDocumentos documentos, TRastreioCartoes cartoes);
