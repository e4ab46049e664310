// TdmParceiro: the look-ups of the agreements, the financial links, the credit references
// and the personalised tab. Every typed value reaches the server as a bound parameter.
#include "ZVDCDPAR.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUSQLAD.h"

bool TdmParceiro::ItemDaReferencia(const QString& referencia, TItemReferencia& item)
{
    TZQuery q(m_conexao);
    TSqlAdd sql(q);
    sql.AdicionaLinhaValor(QStringLiteral("SELECT DESMAT, FILMAT, CODMAT, CODCOR, CODTAM FROM TV_IPR WHERE REFPRO = :REFPRO"),
                           QStringLiteral("REFPRO"), referencia);
    q.Open();
    if (q.IsEmpty())
        return false;
    item.desmat = q.FieldByName(QStringLiteral("DESMAT")).AsString();
    item.filmat = q.FieldByName(QStringLiteral("FILMAT")).AsString();
    item.codmat = q.FieldByName(QStringLiteral("CODMAT")).AsString();
    item.codcor = q.FieldByName(QStringLiteral("CODCOR")).Value();
    item.codtam = q.FieldByName(QStringLiteral("CODTAM")).Value();
    return true;
}

QString TdmParceiro::NomeCNAE(const QString& codigo)
{
    TZQuery q(m_conexao);
    TSqlAdd sql(q);
    sql.AdicionaLinhaValor(QStringLiteral("SELECT CODNAE, NOMNAE FROM ZV_NAE WHERE CODNAE = :CODNAE"),
                           QStringLiteral("CODNAE"), codigo);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("NOMNAE")).AsString();
}

int TdmParceiro::MaiorReferenciaCredito(const QString& filcli, const QString& codcli)
{
    TZQuery q(m_conexao);
    TSqlAdd sql(q);
    sql.AdicionaLinhaValores(QStringLiteral("SELECT COALESCE(MAX(NUMRFC), 0) AS NUMRFC FROM ZV_RFC"
                                            " WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"),
                             {{QStringLiteral("FILCLI"), filcli}, {QStringLiteral("CODCLI"), codcli}});
    q.Open();
    return static_cast<int>(q.Fields(0).AsInteger());
}

int TdmParceiro::ColunasPersonalizadas(const QString& tabela, const QStringList& chaves)
{
    TZQuery q(m_conexao);
    TSqlAdd sql(q);
    const bool oracle = m_conexao && m_conexao->Provider() == TZProvider::Oracle;
    // Oracle's catalogue view; on PostgreSQL the information schema of the owner's schema.
    sql.AdicionaLinha(oracle ? QStringLiteral("SELECT COUNT(*) AS NUM_COLUNAS FROM ALL_TAB_COLUMNS"
                                              " WHERE OWNER = QUALDONO()")
                             : QStringLiteral("SELECT COUNT(*) AS NUM_COLUNAS FROM INFORMATION_SCHEMA.COLUMNS"
                                              " WHERE UPPER(TABLE_SCHEMA) = QUALDONO()"));
    sql.AdicionaLinhaValor(QStringLiteral("   AND TABLE_NAME = :TABELA"), QStringLiteral("TABELA"), AjustaNomeBanco(tabela));
    for (int i = 0; i < chaves.size(); ++i)
        sql.AdicionaLinhaValor(QStringLiteral("   AND COLUMN_NAME <> :CHAVE%1").arg(i), QStringLiteral("CHAVE%1").arg(i),
                               AjustaNomeBanco(chaves[i]));
    q.Open();
    return static_cast<int>(q.Fields(0).AsInteger());
}

int TdmParceiro::AtributosCaracterizacao(const QString& uso)
{
    TZQuery q(m_conexao);
    TSqlAdd sql(q);
    sql.AdicionaLinhaValor(QStringLiteral("SELECT COUNT(*) AS QTD FROM TD_CRT WHERE USODET = :USODET"),
                           QStringLiteral("USODET"), uso);
    q.Open();
    return static_cast<int>(q.Fields(0).AsInteger());
}

QString TdmParceiro::ApelidoDoUsuario(const QString& filusu, const QString& codusu)
{
    TZQuery q(m_conexao);
    TSqlAdd sql(q);
    sql.AdicionaLinhaValores(QStringLiteral("SELECT APEUSU FROM ZV_USU WHERE FILUSU = :FILUSU AND CODUSU = :CODUSU"),
                             {{QStringLiteral("FILUSU"), filusu}, {QStringLiteral("CODUSU"), codusu}});
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("APEUSU")).AsString();
}
