/*
 * Gives the Sintegra export a database connection of its own, with its queries bound to it. The
 * constructor only prepares objects and fixed SQL; ConectaSintegra must run before a query is
 * opened, since it supplies provider, address and credentials. The module owns connection and
 * queries alike, which lets FechaConsultas find the queries by parentage and the destructor shut
 * down in order.
 */
#include "ZVDSintegra.h"

#include "ZVUDataSet.h"

// These names serve both as query names and as keys of Secoes, so a name added here gets its query
// from the constructor loop. The list is filled during static initialisation; a module built by
// another file's static object could find it still empty.
const QStringList TdmSintegra::NomesSecoes = {
    QStringLiteral("qrDin50C"),    QStringLiteral("qrDin50V"),    QStringLiteral("qrDin53C"),
    QStringLiteral("qrDin53V"),    QStringLiteral("qrDin54C"),    QStringLiteral("qrDin54V"),
    QStringLiteral("qrDin60"),     QStringLiteral("qrDin61V"),    QStringLiteral("qrDin61RV"),
    QStringLiteral("qrDin70C"),    QStringLiteral("qrDin74"),     QStringLiteral("qrDin75"),
    QStringLiteral("qrDin88SP02"), QStringLiteral("qrDin88SP03"), QStringLiteral("qrDin88SP04"),
};

namespace {
// The owner must be the module itself: FechaConsultas searches its children, and a query with
// another owner would stay open at shutdown.
TZQuery* NovaConsulta(TZConnection* conexao, QObject* dono, const QString& nome)
{
    auto* q = new TZQuery(conexao, dono);
    q->Name = nome;
    // Lines built from literals come as text whatever type the server gives them.
    q->SpecificOptions = {QStringLiteral("PostgreSQL.FetchAll=True"), QStringLiteral("PostgreSQL.UnknownAsString=True"),
                          QStringLiteral("PostgreSQL.ExtendedFieldsInfo=False")};
    return q;
}
}  // namespace

TdmSintegra::TdmSintegra(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmSintegra"));
    DBSintegra = new TZConnection(this);
    DBSintegra->setObjectName(QStringLiteral("DBSintegra"));
    // No login prompt is wanted because ConectaSintegra sets the user and password itself.
    DBSintegra->LoginPrompt = false;
    DBSintegra->SetSpecificOption(QStringLiteral("Oracle.Direct"), QStringLiteral("True"));
    oQuery = NovaConsulta(DBSintegra, this, QStringLiteral("oQuery"));
    qrDinEstadoFilial = NovaConsulta(DBSintegra, this, QStringLiteral("qrDinEstadoFilial"));
    qrDinEstados = NovaConsulta(DBSintegra, this, QStringLiteral("qrDinEstados"));
    qrUpdVen = NovaConsulta(DBSintegra, this, QStringLiteral("qrUpdVen"));
    qrExpFis = NovaConsulta(DBSintegra, this, QStringLiteral("qrExpFis"));
    qrExpFis->SQL().Add(QStringLiteral("SELECT *"));
    qrExpFis->SQL().Add(QStringLiteral("  FROM ZV_FIS"));
    qrExpFis->SQL().Add(QStringLiteral(" WHERE SERATI = 'T'"));
    qrExpFis->SQL().Add(QStringLiteral("   AND EXPORT = 'T'"));
    qrExpFis->SQL().Add(QStringLiteral(" ORDER BY CODSER,SUBSER,NOMSER"));
    qrDinFil = NovaConsulta(DBSintegra, this, QStringLiteral("qrDinFil"));
    qrDinINI = NovaConsulta(DBSintegra, this, QStringLiteral("qrDinINI"));
    qr_nat = NovaConsulta(DBSintegra, this, QStringLiteral("qr_nat"));
    qr_nat->SQL().Add(QStringLiteral("SELECT * FROM TD_NAT"));
    qr_nat->SQL().Add(QStringLiteral(" WHERE CODTAB <> 0"));
    qr_nat->SQL().Add(QStringLiteral("ORDER BY CODTAB"));
    qr_cfop = NovaConsulta(DBSintegra, this, QStringLiteral("qr_cfop"));
    qr_cfop->SQL().Add(QStringLiteral("SELECT * FROM TD_CFO"));
    qr_cfop->SQL().Add(QStringLiteral(" WHERE CODTAB <> 0"));
    qr_cfop->SQL().Add(QStringLiteral("ORDER BY CODTAB"));
    // Secoes only holds pointers for lookup by name; the module, as parent, deletes the queries.
    for (const QString& nome : NomesSecoes)
        Secoes.insert(nome, NovaConsulta(DBSintegra, this, nome));
}

// Children are deleted after this body, so connection and queries still exist here. Queries close
// first, then an open transaction is rolled back, then the link drops; work not committed by then
// is lost.
TdmSintegra::~TdmSintegra()
{
    FechaConsultas();
    if (DBSintegra->InTransaction())
        DBSintegra->Rollback();
    DBSintegra->Disconnect();
}

// Can be called again to switch databases, as the old link is dropped before the settings change.
// Only the exact text "ORA" selects Oracle; any other value, "ora" included, selects PostgreSQL.
void TdmSintegra::ConectaSintegra(const QString& tipo, const QString& usuario, const QString& servidor,
                                  const QString& banco, const QString& senha)
{
    DBSintegra->Disconnect();
    if (tipo == QLatin1String("ORA")) {
        DBSintegra->ProviderName = QStringLiteral("Oracle");
        // Oracle takes the database as part of the address: server "srv" and database "base" give
        // "srv:1521:base".
        DBSintegra->Server = servidor + QStringLiteral(":1521:") + banco;
    } else {
        DBSintegra->ProviderName = QStringLiteral("PostgreSQL");
        DBSintegra->Database = banco;
        // A server on another port arrives as host:port, which the connection reads.
        DBSintegra->Server = servidor;
        DBSintegra->SetSpecificOption(QStringLiteral("PostgreSQL.Charset"), QStringLiteral("LATIN1"));
        DBSintegra->Port = 5432;
    }
    DBSintegra->Username = usuario;
    DBSintegra->Password = senha;
    DBSintegra->Connect();
}

void TdmSintegra::FechaConsultas()
{
    // Searching by type covers the fixed queries and those in Secoes without a separate list to
    // maintain.
    for (TZQuery* q : findChildren<TZQuery*>())
        q->Close();
}
