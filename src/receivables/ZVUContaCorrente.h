#pragma once
// Current-account entries (ZV_CCC): the statuses with the texts each window shows, and the
// rules of an entry that the suspension window ("Suspensão de Lançamentos em Conta
// Corrente") and the change window ("Alteração de Lançamentos em Conta Corrente") apply.
// Plain values in, plain values out: the windows read the row and ask here.
//
// Statuses (STATUS, one letter): 'A' open (the only one billing takes), 'S' suspended (left
// out of billing), 'P' paid, 'F' an entry that stands for an issued invoice (never set by
// hand). An entry is billed when its billing link (FILFAT, SEQFAT) is filled.
#include "ZVUCurrency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

// One status with its texts: the suspension window's and the change window's.
struct TSituacaoLancamentoCC {
    const char* codigo;
    const char* textoSuspensao;
    const char* textoAlteracao;
};
// The statuses in the order A, F, P, S.
const QVector<TSituacaoLancamentoCC>& SituacoesLancamentoCC();
// The text of a status in each window (empty for an unknown code).
QString TextoSituacaoSuspensao(const QString& codigo);
QString TextoSituacaoAlteracao(const QString& codigo);
// The change window's status column: "CASE <coluna> WHEN 'A' THEN 'Aberto' ... END".
QString ExpressaoSituacaoAlteracao(const QString& coluna);
// The suspension window's "Situação" filter: Aberto, Suspenso, Pago, Fatura and
// Aberto/Suspenso ('AS', every status but 'F' and 'P'); texts and codes in that order.
QStringList ItensFiltroSituacaoSuspensao();
QStringList CodigosFiltroSituacaoSuspensao();
extern const QString CodigoAbertoSuspenso; // "AS"

// ---------------------------------------------------------------- suspension window

// The refusal of a status change of an entry (old status as read, new status, billed or
// not): the first rule that applies gives its text; empty when the change is allowed.
QString RecusaMudancaSituacao(const QString& anterior, const QString& nova, bool faturado);
// The status of a row can be changed: not for 'F' and 'P' rows, except a paid or suspended
// credit that is not billed.
bool SituacaoEditavel(const QString& situacao, bool faturado, Currency valor);
// "Atualiza limite de saldo?" can be changed only on a suspended row.
bool LimiteEditavel(const QString& situacao);

// The search of the suspension window, as its filters hold it.
struct TCriteriosSuspensaoCC {
    bool cliente = false;
    QString filcli, codcli;   // customer branch and code (6 wide)
    bool desde = false;
    QDate dataDesde;          // "Lançadas desde"
    bool ate = false;
    QDate dataAte;            // "Lançadas até"
    bool situacao = false;
    QString codSituacao;      // 'A', 'S', 'P', 'F' or 'AS'
    bool tipo = false;
    QString codTipo;          // TD_CCC.CODTAB
    bool filial = false;
    QString codfil;           // branch of the entries
    bool faturamento = false;
    int tipoFaturamento = -1; // 0 "Não Faturado", 1 "Faturado", -1 none chosen
    QString ordem;            // the ORDER BY list of the order chosen (empty: none)
};
// The first failing check of the search, in the window's order; empty when it may run.
QString VerificaCriteriosSuspensao(const TCriteriosSuspensaoCC& c);

// The order combo: captions and their ORDER BY lists, and the default caption.
struct TOrdemSuspensaoCC {
    const char* texto;
    const char* ordem;
};
const QVector<TOrdemSuspensaoCC>& OrdensSuspensaoCC();
extern const QString OrdemPadraoSuspensaoCC; // "Data, Valor, Complemento, Cliente"

// ---------------------------------------------------------------- change window

// The search of the change window, as its filters hold it (values as typed).
struct TCriteriosAlteracaoCC {
    bool periodo = false;
    QDate inicio, fim;        // an empty end is taken as today by the window
    bool usuario = false;
    QString apelido;          // nickname
    bool tipo = false;
    QString codTipo;
    bool faturamento = false;
    int tipoFaturamento = -1; // 0 "Não Faturado", 1 "Faturado", 2 "Ambos"
    bool situacao = false;
    QString codSituacao;
    bool placas = false;
    QString textoPlacas;
    bool cliente = false;
    QString filcli, codcli;
    bool valor = false;
    bool temValorInicial = false, temValorFinal = false; // a number was typed
    Currency valorInicial, valorFinal;
};
// The first failing check, in the window's order; empty when the search may run. The end
// date must already be filled (the window sets an empty one to today first).
QString VerificaCriteriosAlteracao(const TCriteriosAlteracaoCC& c);

// What the user may change in the change window: the type (permission 196), the customer
// (240), the plates (the first row's status is one of A, F, P, S).
struct TDireitosAlteracaoCC {
    bool tipo = false;
    bool cliente = false;
    bool placas = false;
};
bool PlacasAlteraveis(const QString& situacaoPrimeiraLinha);
// One entry as the row rules read it.
struct TLinhaAlteracaoCC {
    bool faturado = false;        // FATURA 'Sim'
    bool valorAlteravel = false;  // VALOR 'T': a fiscal-printer number or a contract
    QString situacao;
};
// The field of the change window's list may be changed on that row: VIRTUAL and CHKFAT
// always; PLACAS by its right; on a billed row nothing else; VLRLAN only when VALOR holds;
// TIPCCC by its right; the customer (FILCLI, CODCLI, NOMCLI) by its right and never on a
// paid entry. Every other field never.
bool CampoAlteravelCC(const QString& campo, const TLinhaAlteracaoCC& linha, const TDireitosAlteracaoCC& direitos);
