#pragma once
// Rules of the windows that plan and authorise payables before they are paid
// ("Programação de Pagamentos", "Autorização de Pagamentos"): what stays open of a planned
// amount, the discount or surcharge of a plan, the checks OK makes on every row, whose
// column pair records the user, and the search's own checks. Plain values in, values out;
// TdmProgramacao and TdmAutorizacao apply them to their rows.
#include "ZVUBasePagar.h"
#include "ZVUCurrency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Balance left open when `vlrpgt` of the corrected value `vlrcor` is planned: the
// difference, never below zero.
Currency SaldoProgramado(Currency vlrcor, Currency vlrpgt);
// Discount (negative) or surcharge of a plan: planned amount plus the balance already
// converted to the national currency, minus the corrected value.
Currency DiferencaProgramada(Currency vlrpgt, Currency saldoNacional, Currency vlrcor);

// One row as OK checks it.
struct TLinhaProgramada {
    QString numpar, subpar, nomcli;
    bool parcial = false;
    QDateTime datprx;          // invalid: empty
    Currency vlrdif, vlrpgt, vlrdes, vlrcor;
    bool vlrdifVazio = false;  // VLRDIF null
};
// The lines OK reports for a row, each "Parcela [NUMPAR.SUBPAR] NOMCLI<rule text>\n", in
// the order of the four rules; empty when the row passes.
QString ConfereLinhaProgramada(const TLinhaProgramada& l);

// The column pair that records the user who saved a row in a situation: FILUSU/CODUSU for
// an open row, FILPRO/CODPRO for a programmed one and, in the authorisation, FILAUT/CODAUT
// for an authorised one (or any other code).
struct TCarimboUsuario {
    QString filial, codigo;
};
TCarimboUsuario ColunasCarimbo(const QString& flgest, bool autorizacao);

// The search's checks in order; the message (title "Erro"), empty when it may run.
// `exigeParceiro`: the partner box checked with a blank branch or code is refused
// (scheduling); the authorisation leaves the partner conditions out instead.
QString ValidaPesquisaProgramacao(const TCriteriosParcelas& c, bool exigeParceiro);
// The three-level statement of both windows (`autorizacao` adds who authorised).
QStringList MontaSqlProgramacao(const TCriteriosParcelas& c, bool autorizacao, QVariantMap& parametros);

// The situation rows of the date filter: scheduling "Programadas (Pag)" and "Em Aberto
// (Venc)"; the authorisation "Autorizadas (Pag)" first.
QVector<TSituacaoPagar> SituacoesProgramacao(bool autorizacao);
// Items of the situation combos with their codes ("Programadas" '1', "Em aberto" 'A', and
// "Autorizadas" '2' in the authorisation).
QVector<QPair<QString, QString>> ItensSituacaoProgramacao(bool autorizacao);
