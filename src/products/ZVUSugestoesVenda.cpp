#include "ZVUSugestoesVenda.h"

#include "ZVUDataSet.h"
#include "ZVUTransacao.h"

int GeraTabelaSugestoesVenda(TZConnection* conexao)
{
    TZConnection* con = conexao ? conexao : ConexaoPadrao();
    TTransacaoEscopo transacao(con);
    TZQuery q(con);
    q.SQL().Add(QStringLiteral("DELETE FROM TR_CXG"));
    q.ExecSQL();
    q.SQL().Clear();
    q.SQL().Add(QStringLiteral(" INSERT INTO TR_CXG (FILMAT, CODMAT, CODCOR, CODTAM, FILCXG, CODCXG, CORCXG, TAMCXG)"
                               " (SELECT FILMAT, CODMAT, CODCOR, CODTAM, FILCXG, CODCXG, CORCXG, TAMCXG FROM TV_CXG)"));
    const int pares = q.ExecSQL();
    transacao.Commit();
    return pares;
}
