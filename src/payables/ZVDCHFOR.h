#pragma once
// TdmChequeFornecedor: the data of "Cheques Avulsos" (TfrmChequeFornecedor, ZVFCHFOR.h).
// Created once at start-up (global dmChequeFornecedor); every dataset takes the session's
// connection when it opens.
//
//   qr_dop     always empty, used to insert the payment document (up_dop; every value bound)
//   qr_ccc     always empty, used to insert the partner's current-account debit (up_ccc; the
//              entry's SEQUEN is given by the database)
//   qr_tipdoc  document kinds (never a "TROCO" kind) paired with their active situations
//   qr_for     the chosen partner's NOMCLI and ULTNOM (TV_PAR)
//
// Grava writes both rows in one transaction (the scoped guard; a caller's transaction is
// left to its owner): either both rows exist or neither.
#include <QObject>
#include <QString>

#include "ZVUCurrency.h"

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// What the window hands to the save.
struct TChequeAvulso {
    QString filcli, codcli;   // the partner (code blank-padded to six)
    QString tipccc;           // current-account type (TD_CCC code)
    QString conta;            // the bank account's value: FILCTA (3) + SEQCTA (10) + TIPCTA (1)
    QString domdop, stddop, flgest;  // the chosen "Tipo Documento"
    QString valorTexto;       // the value as typed
};

// The checks of the form, each message followed by LF CR, in the form's order; empty when
// everything is filled.
QString ValidaCamposChequeFornecedor(const TChequeAvulso& c);
// The typed amount with "," and "." removed, read as a whole number: what the checks call a
// valid value is one above zero (a minus sign or only zeros fail).
bool ValorDigitadoValido(const QString& texto);

class TdmChequeFornecedor : public QObject {
    Q_OBJECT
public:
    explicit TdmChequeFornecedor(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmChequeFornecedor() override;
    TZConnection* Conexao() const;

    TZQuery* qr_dop;
    TZELVARUpdateSQL* up_dop;
    TZQuery* qr_ccc;
    TZELVARUpdateSQL* up_ccc;
    TZQuery* qr_tipdoc;
    TZQuery* qr_for;

    // The partner's name; false when there is none.
    bool AbreParceiro(const QString& filcli, const QString& codcli);
    void FechaParceiro();
    // Writes the document and the current-account debit; returns the document's SEQUEN.
    // Errors reach the caller with nothing written.
    QString Grava(const TChequeAvulso& c);
    void FechaTudo();

private:
    QString ProximoCodigoDocumento();
    void InsereDocumento(const TChequeAvulso& c, const QString& sequen, const QDateTime& agora, Currency valor);
    void InsereContaCorrente(const TChequeAvulso& c, const QString& sequen, const QDateTime& agora, Currency valor);
    TZConnection* m_conexao;
};

extern TdmChequeFornecedor* dmChequeFornecedor;
TdmChequeFornecedor* CriaDmChequeFornecedor();
