#pragma once
// TdmAlaCcc: the data of the window "Alteração de Lançamentos em Conta Corrente" (TfrmAlaCcc).
// Created once at start-up (global dmAlaCcc, reached through CriaDmAlaCcc()); every dataset
// runs on the session's central connection, taken when a query opens.
//
//   qr_DinCcc    the entries found by the search (MontaSqlAlteracao), cached updates; the
//                mark VIRTUAL ('T'/'F') is kept in memory and never written; up_Ccc writes
//                FILCLI, CODCLI, VLRLAN, TIPCCC, PLACAS and CHKFAT of a changed row by its key
//                (the database logs a move to another customer or type in TL_CCC).
//   qr_Parceiro  the name of a customer (FILCLI, CODCLI).
//   qr_Var       one row holding the value range of the filter (VALOR1, VALOR2).
//   qr_Log       the change log of one entry (filccc, seqccc) with the user and the session.
//   qr_Tipos     the account types the grid's type column offers.
//
// Every value of the filters reaches the statement as a bound parameter (numbers as numbers).
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Currency;
class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;
struct TCriteriosAlteracaoCC;

// The search statement of qr_DinCcc for the criteria (checked already; the user's key found
// from the nickname in `filusu` and `codusu`); the values by name in `parametros`.
QStringList MontaSqlAlteracao(const TCriteriosAlteracaoCC& c, const QString& filusu, const QString& codusu,
                              QVariantMap& parametros);

class TdmAlaCcc : public QObject {
    Q_OBJECT
public:
    explicit TdmAlaCcc(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmAlaCcc() override;
    TZConnection* Conexao() const;

    TZQuery* qr_DinCcc;
    TZELVARUpdateSQL* up_Ccc;
    TZQuery* qr_Parceiro;
    TZQuery* qr_Var;
    TZQuery* qr_Log;
    TZQuery* qr_Tipos;

    // Opens qr_Var (VALOR1 and VALOR2 0.00) and qr_Tipos.
    void AbreAuxiliares();
    // The name of a customer; false when there is none.
    bool AbreParceiro(const QString& filcli, const QString& codcli);
    // Closes the list and its log, builds and opens the statement; the rows found. Errors
    // reach the caller.
    int Pesquisa(const TCriteriosAlteracaoCC& c, const QString& filusu, const QString& codusu);
    // The log of the list's current entry (closed when the list has no row).
    void AbreLog();
    // Closes the list (pending changes dropped) and the log.
    void FechaPesquisa();
    bool AlteracoesPendentes() const;
    // Sum of VLRLAN over the marked rows.
    Currency TotalMarcados() const;
    // A row of the list without a value (the first one), or -1.
    int LinhaSemValor() const;
    // Writes every changed row in one transaction; on failure it is rolled back, the changes
    // stay pending and the error reaches the caller.
    void Grava();
    // Closes every dataset of the window.
    void FechaTudo();

private:
    TZConnection* m_conexao;
};

extern TdmAlaCcc* dmAlaCcc;
TdmAlaCcc* CriaDmAlaCcc();
