/*
 * Looks up one key by a text column with a query assembled at run time. Names are checked before
 * they enter the SQL, since identifiers cannot be bound as parameters, and a rejected name takes
 * the same error path as a database failure.
 */
#include "ZVUChaveTabela.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"

#include <QRegularExpression>

namespace {

// Names written into the statement: letters, digits and '_' only.
bool NomeValido(const QString& nome)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(nome).hasMatch();
}

} // namespace

QString ObtemChaveTabela(const QString& tabela, const QString& colunaChave, const QString& colunaTexto,
                         const QString& texto, TZConnection* conexao)
{
    try {
        if (!NomeValido(tabela) || !NomeValido(colunaChave) || !NomeValido(colunaTexto))
            throw Exception(QStringLiteral("Nome de tabela ou coluna inválido."));
        // Without a connection from the caller, the default one is used.
        TZQuery q(conexao ? conexao : ConexaoPadrao());
        q.SQL().Add(QStringLiteral("SELECT ") + AjustaNomeBanco(colunaChave));
        q.SQL().Add(QStringLiteral("  FROM ") + AjustaNomeBanco(tabela));
        q.SQL().Add(QStringLiteral(" WHERE ") + AjustaNomeBanco(colunaTexto) + QStringLiteral(" = :TEXTO"));
        q.ParamByName(QStringLiteral("TEXTO")).SetAsString(texto);
        q.Open();
        // If several rows share the text, the key comes from the first one returned, and no order
        // is set.
        return q.IsEmpty() ? QString() : q.Fields(0).AsString();
    } catch (const Exception& e) {
        // Callers get an empty key here too, so the result alone does not tell a failure from a
        // missing row.
        GravaLogErro(e.Message(), QStringLiteral("ObtemChaveTabela"), tabela);
        MostraMensagem(QStringLiteral("Não foi possível obter a chave primária da tabela."), QStringLiteral("Erro"), 0);
        return QString();
    }
}
