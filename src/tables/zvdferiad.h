#pragma once
// TdmFeriado: the data of the holidays window (TfrmFeriado), owned by it.
//
//     qrFer   every holiday of ZV_FER by day, month, year and reason; cached, written through
//             updFer (all eight columns; modify and delete by the old CODFIL and SEQUEN;
//             the insert leaves SEQUEN to the database)
#include <QObject>

class TZELVARUpdateSQL;
class TZQuery;

class TdmFeriado : public QObject {
    Q_OBJECT
public:
    explicit TdmFeriado(QObject* owner = nullptr);

    TZQuery* qrFer;
    TZELVARUpdateSQL* updFer;

    // Reads the holidays again (pending changes are lost).
    void Abre();
    // Pending inserts, updates and deletes, a changed row or a row being inserted.
    bool Alterado() const;
    // The pending changes written in one transaction (the caller's, when one is open), then
    // the list read again so that new rows show the SEQUEN the database gave them. On failure
    // the transaction is rolled back, the error raised and the changes stay pending.
    void Grava();
};
