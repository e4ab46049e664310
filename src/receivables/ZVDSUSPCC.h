#pragma once
// TdmSuspCC: the data of the window "Suspensão de Lançamentos em Conta Corrente" (TFrmSuspCC).
// Created once at start-up (global dmSuspCC, reached through CriaDmSuspCC()); every dataset
// runs on the session's central connection, taken when a query opens.
//
//   qrDin_Lancamentos  the entries found by the search (MontaSqlSuspensao), cached updates;
//                      upLancamentos writes STATUS and ATULIM of a changed row by its key.
//   LookUpTipoConta    the account types (TD_CCC) of the type filter.
//
// Every value of the filters reaches the statement as a bound parameter.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;
struct TCriteriosSuspensaoCC;

// The search statement of qrDin_Lancamentos for the criteria (checked already); the values
// by name in `parametros`.
QStringList MontaSqlSuspensao(const TCriteriosSuspensaoCC& c, QVariantMap& parametros);

class TdmSuspCC : public QObject {
    Q_OBJECT
public:
    explicit TdmSuspCC(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmSuspCC() override;
    TZConnection* Conexao() const;

    TZQuery* qrDin_Lancamentos;
    TZELVARUpdateSQL* upLancamentos;
    TZQuery* LookUpTipoConta;

    // Closes the list, builds and opens the statement; the rows found. Errors reach the caller.
    int Pesquisa(const TCriteriosSuspensaoCC& c);
    // Closes the list, its pending changes dropped.
    void FechaPesquisa();
    // The list holds changes not saved (a row in edit or modified, or changes pending).
    bool AlteracoesPendentes() const;
    // Posts a row still in edit and writes every changed row in one transaction; on failure
    // the transaction is rolled back and the error reaches the caller.
    void Grava();

private:
    TZConnection* m_conexao;
};

extern TdmSuspCC* dmSuspCC;
TdmSuspCC* CriaDmSuspCC();
