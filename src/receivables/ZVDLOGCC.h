#pragma once
// TdmLogCC: the data of the dialog "Lançamentos alterados para outro cliente ou tipo de CC"
// (TfrmLogCC). Created once at start-up (global dmLogCC, reached through CriaDmLogCC()).
//
//   qr_Ccc  the customer of the log (key as branch "/" code in CODCLI, NOMCLI, ULTNOM), from
//           the customer's entries;
//   qr_Log  the customer's change log: the entries moved away from the customer ("Cliente -
//           De: ...") and the type changes of the entries the customer now has ("Tipo - De:
//           ..."), each with the entry's document, the user and, when the session registered
//           one, its access-register row.
// Both take the parameters FILCLI and CODCLI.
#include <QObject>
#include <QString>

class TZConnection;
class TZQuery;

class TdmLogCC : public QObject {
    Q_OBJECT
public:
    explicit TdmLogCC(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmLogCC() override;

    TZQuery* qr_Ccc;
    TZQuery* qr_Log;

    // Both queries for the customer, opened.
    void Abre(const QString& filcli, const QString& codcli);
    void Fecha();

private:
    TZConnection* m_conexao;
};

extern TdmLogCC* dmLogCC;
TdmLogCC* CriaDmLogCC();
