#pragma once
// TdmCambio: the data of the exchange-rate window (TfrmCambio), owned by the window.
//
//     qrMoedas   the currencies (TD_MOE), code 0 first
//     qrMoedasDia  the currencies but code 0, for the day view's currency column
//     qrCAM      the rates (ZV_CAM) of one month ("MM/YYYY"), code 0 first; cached, upCAM
//     qrCAMDD    the rates of one day ("DD/MM/YYYY"); cached, upCAMDD
//
// Both update objects write a rate by the old values of its three columns (the table has no
// key: one rate per currency and day is kept by the window). Rates are exact decimals.
#include <QObject>

class TZELVARUpdateSQL;
class TZQuery;

class TdmCambio : public QObject {
    Q_OBJECT
public:
    explicit TdmCambio(QObject* owner = nullptr);

    TZQuery *qrMoedas, *qrMoedasDia, *qrCAM, *qrCAMDD;
    TZELVARUpdateSQL *upCAM, *upCAMDD;

    void AbreMoedas();
    // The month "MM/YYYY" reopened (its pending changes dropped).
    void AbreMes(const QString& mesAno);
    // The day "DD/MM/YYYY" opened.
    void AbreDia(const QString& dia);
    // The pending changes of the month (or of the day) written in one transaction; on failure
    // it is rolled back, the changes stay pending and the error is raised.
    void GravaMes();
    void GravaDia();
    void FechaTabelas();
};
