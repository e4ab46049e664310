#include "ZVUParametrosConexao.h"
#include "ZVUTransacao.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUServicosLogin.h"

#include <QCoreApplication>

TZConnection* DBGeral = nullptr;

TZConnection* CriaDBGeral()
{
    if (!DBGeral) {
        DBGeral = new TZConnection(QCoreApplication::instance());
        DBGeral->setObjectName(QStringLiteral("DBGeral"));
        QObject::connect(DBGeral, &QObject::destroyed, [] { DBGeral = nullptr; });
    }
    return DBGeral;
}

void GetConnDatabase(TZConnection* database, TParametrosConexao& params)
{
    params.Servidor.clear();
    params.Banco.clear();
    TZConnection* c = database ? database : DBGeral;
    TZQuery q(c);
    int porta = 0;
    switch (ObtemTipoBanco()) {
    case 0:
        q.SQL().Add(QStringLiteral(" SELECT UTL_INADDR.get_host_address AS IP, "));
        q.SQL().Add(QStringLiteral("        UTL_INADDR.get_host_name AS HOST,  "));
        q.SQL().Add(QStringLiteral("        PAR.VALUE AS SID                   "));
        q.SQL().Add(QStringLiteral("   FROM v$parameter PAR                    "));
        q.SQL().Add(QStringLiteral("  WHERE NAME = 'service_names'           "));
        q.Open();
        params.Servidor = q.FieldByName(QStringLiteral("IP")).AsString();
        if (params.Servidor == QLatin1String("127.0.0.1"))
            params.Servidor = q.FieldByName(QStringLiteral("HOST")).AsString();
        params.Banco = q.FieldByName(QStringLiteral("SID")).AsString();
        break;
    case 1:
        q.SQL().Add(QStringLiteral(" select host(inet_server_addr()) as ip,   "));
        q.SQL().Add(QStringLiteral("        inet_server_port() as port,       "));
        q.SQL().Add(QStringLiteral("        host(inet_server_addr()) as host, "));
        q.SQL().Add(QStringLiteral("        current_database() as database;   "));
        q.Open();
        params.Servidor = q.FieldByName(QStringLiteral("ip")).AsString();
        if (params.Servidor == QLatin1String("127.0.0.1"))
            params.Servidor = q.FieldByName(QStringLiteral("host")).AsString();
        porta = static_cast<int>(q.FieldByName(QStringLiteral("port")).AsInteger());
        // A connection through the local socket has no address: the same host as the main database.
        if (params.Servidor.isEmpty() && c) {
            params.Servidor = c->Server.section(QLatin1Char(':'), 0, 0);
            if (params.Servidor.isEmpty())
                params.Servidor = QStringLiteral("localhost");
        }
        if (porta > 0 && porta != 5432)
            params.Servidor += QLatin1Char(':') + QString::number(porta);
        params.Banco = q.FieldByName(QStringLiteral("database")).AsString();
        break;
    default:
        throw Exception(QStringLiteral("Função [GetConnDatabase] não implementada para o [") + ObtemNomeBanco() + QStringLiteral("]."));
    }
    q.Close();
}

void ConfiguraBancoSQLDirect(TZConnection* database, const QString& remoteDatabase, bool registerAccess)
{
    TZConnection* geral = DBGeral;
    if (!geral)
        throw Exception(QStringLiteral("Banco de dados principal não conectado."));
    if (ObtemTipoBanco() != 0) {
        database->ProviderName = QStringLiteral("PostgreSQL");
        database->Database = geral->Database;
    } else {
        database->ProviderName = QStringLiteral("Oracle");
        database->Database = remoteDatabase;
    }
    database->Server = geral->Server;
    database->Port = geral->Port;
    database->Username = geral->Username;
    database->Password = geral->Password;
    database->SpecificOptions = geral->SpecificOptions;
    database->Connect();
    TTransacaoEscopo transacao(database);
    if (registerAccess && ServicosLogin().RegistraAcesso)
        ServicosLogin().RegistraAcesso(database);
    transacao.Commit();
}

void ConectaBancoSQLDirect(TZConnection* database, const QString& remoteDatabase, bool registerAccess)
{
    ConfiguraBancoSQLDirect(database, remoteDatabase, registerAccess);
}
