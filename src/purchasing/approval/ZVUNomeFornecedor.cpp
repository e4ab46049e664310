#include "ZVUNomeFornecedor.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"

QString NomeFornecedor(TZConnection* conexao, const QString& filial, const QString& codigo)
{
    if (codigo.trimmed().isEmpty())
        return QString();
    TZQuery q(conexao);
    q.SQL().Add(QStringLiteral("SELECT DISTINCT NOMCLI FROM TV_PVD WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"));
    q.ParamByName(QStringLiteral("FILCLI")).SetAsString(filial);
    q.ParamByName(QStringLiteral("CODCLI")).SetAsString(PreencheEsquerda(codigo.trimmed(), QLatin1Char(' '), 6));
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("NOMCLI")).AsString();
}
