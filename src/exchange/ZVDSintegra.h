#pragma once
// The data module of the Sintegra writer (TSintegra): a connection of its own (DBSintegra)
// with the session's credentials, and the run's queries. Created by the writer for one run
// and freed with it; its connection closes then.
//
//     TdmSintegra dm;
//     dm.ConectaSintegra("PG", usuario, "host:porta", banco, senha);   // throws when it fails
//     dm.oQuery->SQL().Add("DELETE FROM TW_FIS_75"); dm.oQuery->ExecSQL();
//
// The section queries of the file (records 50 to 75 and 88) live in Secoes by their names
// ("qrDin50C", "qrDin60", ...); a query left without SQL text is a section not written.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class TZConnection;
class TZQuery;

class TdmSintegra : public QObject {
    Q_OBJECT
public:
    explicit TdmSintegra(QObject* owner = nullptr);
    ~TdmSintegra() override;

    // Disconnects, then connects to Oracle ("ORA": server ":1521:" SID) or PostgreSQL (any
    // other kind: the database on the server, which may carry its port as host:port,
    // Latin-1) with the user and password given. A failure to connect reaches the caller.
    void ConectaSintegra(const QString& tipo, const QString& usuario, const QString& servidor, const QString& banco,
                         const QString& senha);

    // Closes every query of the module (the series query too).
    void FechaConsultas();

    TZConnection* DBSintegra;
    TZQuery* oQuery;             // statements without result
    TZQuery* qrDinEstadoFilial;  // the branch's state and company size
    TZQuery* qrDinEstados;       // the files to make
    TZQuery* qrUpdVen;           // the sale types
    TZQuery* qrExpFis;           // the active series marked for export
    TZQuery* qrDinFil;           // the branch row of record 90
    TZQuery* qrDinINI;           // records 10 and 11
    TZQuery* qr_nat;
    TZQuery* qr_cfop;
    // The section queries in the order of the file.
    static const QStringList NomesSecoes;
    QHash<QString, TZQuery*> Secoes;
    TZQuery* Secao(const QString& nome) const { return Secoes.value(nome); }
};
