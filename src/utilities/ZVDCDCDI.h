#pragma once
// The stored queries of ZV_QRY (instance dmConsultasDinamicas, made at start-up) for a
// "Consultas Dinâmicas" window that this program does not have; nothing else reads it.
// qr_ConsDinamicas lists them by description with cached updates written through
// up_ConsDinamicas (the key of a new row comes from the database); a new row starts active.
#include <QObject>

class TZQuery;
class TZELVARUpdateSQL;

class TdmConsultasDinamicas : public QObject {
    Q_OBJECT
public:
    explicit TdmConsultasDinamicas(QObject* owner = nullptr);
    ~TdmConsultasDinamicas() override;

    TZQuery* qr_ConsDinamicas;
    TZELVARUpdateSQL* up_ConsDinamicas;
    // The data source of the list (grids bind to the query itself).
    TZQuery* ds_ConsDinamicas;
};

extern TdmConsultasDinamicas* dmConsultasDinamicas;
TdmConsultasDinamicas* CriaDmConsultasDinamicas();
