#pragma once
// TdmRATCCC: the data of the current-account apportionment "Rateio de Contas Correntes"
// (TfrmRATCCC). Created once at start-up (global dmRATCCC). A payment by current-account
// discount is spread over the supplier's current-account types: one pending movement of
// ZV_CCC per type and payment document, kept in the cached qr_ccc until the payment's OK
// inserts them (SEQUEN left to the database).
//
//   qr_rat  the supplier's types with their balance (SALDO, OLDCCC) and DESCON 0.
//   qr_ccc  the pending movements of every document of the payment (opens empty); DESCCC,
//           SALDO and OLDCCC are in-memory columns, never written.
//   qr_sal  the supplier's total balance.
//
// Amounts are exact money; SALDO = OLDCCC + VLRLAN after every change of VLRLAN.
#include "ZVUCurrency.h"

#include <QObject>
#include <QString>

class TZConnection;
class TZQuery;

class TdmRATCCC : public QObject {
    Q_OBJECT
public:
    explicit TdmRATCCC(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmRATCCC() override;

    TZQuery* qr_rat;
    TZQuery* qr_ccc;
    TZQuery* qr_sal;

    // Session facts of a new movement; the payment window sets them from the session.
    QString Filial, FilialUsuario, CodigoUsuario;

    // Prepares the movements of the document for the supplier (created at the first call,
    // kept with their amounts afterwards) and leaves the movements filtered to it.
    void Prepara(const QString& filcli, const QString& codcli, const QString& seqdop, const QString& fildop);
    Currency SaldoParceiro(const QString& filcli, const QString& codcli);
    void DescartaValoresZerados();
    void ExcluiMovimentos(const QString& filcli, const QString& codcli, const QString& seqdop, const QString& fildop);
    void FiltraMovimentos(bool liga, const QString& filcli, const QString& seqdop, const QString& fildop,
                          const QString& codcli);
    void CriaMovimentos(const QString& filcli, const QString& codcli, const QString& seqdop, const QString& fildop);
    // The amount to discount of the current movement; its balance follows.
    void AlteraDesconto(Currency valor);
    // Sum of VLRLAN of the movements in view.
    Currency Total() const;
    // Closes the movements and the types, dropping what was prepared.
    void Descarta();

private:
    TZConnection* m_conexao;
    bool m_filtro = false;
    QString m_filcli, m_codcli, m_seqdop, m_fildop;
};

extern TdmRATCCC* dmRATCCC;
TdmRATCCC* CriaDmRATCCC();
