#include "ZVUVerificaBanco.h"
#include "ZVUTransacao.h"

#include "ZVUConfigSeguranca.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"
#include "ZVURegistroAcesso.h"
#include "ZVUSQLAD.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

const QString QL = QStringLiteral("\n");

int Mostra(const QString& texto, int tipo, const QString& titulo = QString())
{
    return MostraMensagem(texto, titulo, tipo);
}

void FalhaVerificacao()
{
    Mostra(QStringLiteral("Não foi possível fazer verificação de rotina na base.") + QL
               + QStringLiteral("Provavelmente por falta de privilégios.") + QL
               + QStringLiteral("Reporte esse problema ao administrador do banco de dados."),
           0);
}

// The rows (COMANDO) of the Oracle validity query.
QStringList ComandosOracle()
{
    TZQuery q(ConexaoPadrao());
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("SELECT DISTINCT COMANDO, ORDEM FROM ("));
    sql.AdicionaLinha(QStringLiteral("  SELECT 'ALTER '||REPLACE(OBJECT_TYPE, ' BODY', '')||' '||OBJECT_NAME||' COMPILE' AS COMANDO,"));
    sql.AdicionaLinha(QStringLiteral("         DECODE(OBJECT_TYPE, 'PACKAGE', 1, 'PACKAGE BODY', 1, 'PROCEDURE', 2, 'FUNCTION', 3,"));
    sql.AdicionaLinha(QStringLiteral("                'VIEW', 4, 'TRIGGER', 5, 6) AS ORDEM"));
    sql.AdicionaLinha(QStringLiteral("    FROM ALL_OBJECTS"));
    sql.AdicionaLinha(QStringLiteral("   WHERE OWNER = QUALDONO()"));
    sql.AdicionaLinha(QStringLiteral("     AND OBJECT_TYPE IN ('TRIGGER','VIEW','PACKAGE','PACKAGE BODY','FUNCTION','PROCEDURE')"));
    sql.AdicionaLinha(QStringLiteral("     AND STATUS <> 'VALID'"));
    sql.AdicionaLinha(QStringLiteral("  UNION ALL"));
    sql.AdicionaLinha(QStringLiteral("  SELECT 'ALTER TRIGGER '||TRIGGER_NAME||' ENABLE', 7"));
    sql.AdicionaLinha(QStringLiteral("    FROM ALL_TRIGGERS"));
    sql.AdicionaLinha(QStringLiteral("   WHERE OWNER = QUALDONO() AND STATUS <> 'ENABLED'"));
    sql.AdicionaLinha(QStringLiteral("  UNION ALL"));
    sql.AdicionaLinha(QStringLiteral("  SELECT 'ALTER TABLE '||TABLE_NAME||' ENABLE CONSTRAINT '||CONSTRAINT_NAME, 8"));
    sql.AdicionaLinha(QStringLiteral("    FROM ALL_CONSTRAINTS"));
    sql.AdicionaLinha(QStringLiteral("   WHERE OWNER = QUALDONO()"));
    sql.AdicionaLinha(QStringLiteral("     AND (STATUS <> 'ENABLED' OR VALIDATED <> 'VALIDATED')"));
    sql.AdicionaLinha(QStringLiteral("     AND SUBSTR(TABLE_NAME, 3, 1) = '_'"));
    sql.AdicionaLinha(QStringLiteral("     AND CONSTRAINT_TYPE <> 'O'"));
    sql.AdicionaLinha(QStringLiteral(") ORDER BY ORDEM, COMANDO"));
    q.Open();
    QStringList r;
    for (q.First(); !q.Eof(); q.Next())
        r << q.FieldByName(QStringLiteral("COMANDO")).AsString();
    return r;
}

bool ObjetosOracle(bool tentaCorrigir)
{
    QStringList comandos;
    try {
        comandos = ComandosOracle();
    } catch (const std::exception&) {
        FalhaVerificacao();
        return false;
    }
    if (comandos.isEmpty())
        return true;
    if (!tentaCorrigir) {
        Mostra(QStringLiteral("Há objetos inválidos na base.") + QL + QStringLiteral("Informe o administrador do banco de dados."), 0);
        return false;
    }
    if (Mostra(QStringLiteral("Há objeto(s) inválido(s) no banco.") + QL + QStringLiteral("Deseja que o sistema tente corrigi-lo(s)?"), 3)
        != idYes)
        return false;
    try {
        for (int passo = 0; passo < 3; ++passo) {
            comandos = ComandosOracle();
            if (comandos.isEmpty())
                break;
            for (const QString& c : comandos) {
                try {
                    ConexaoPadrao()->ExecSQL(c);
                } catch (const std::exception&) {
                    // Each statement may fail; the final check decides.
                }
                QCoreApplication::processEvents();
            }
        }
        if (ComandosOracle().isEmpty())
            return true;
    } catch (const std::exception&) {
        FalhaVerificacao();
        return false;
    }
    Mostra(QStringLiteral("Após 3 tentativas, ainda restaram objetos inválidos no banco de dados!") + QL
               + QStringLiteral("Recomenda-se uma intervenção manual."),
           0);
    return false;
}

bool ObjetosPostgres(bool tentaCorrigir)
{
    QStringList tabelas;
    try {
        TZQuery q(ConexaoPadrao());
        TSqlAdd sql(q);
        sql.AdicionaLinha(QStringLiteral("select distinct quote_ident(cla.relname) as table_name, spc.nspname as owner"));
        sql.AdicionaLinha(QStringLiteral("  from pg_class cla"));
        sql.AdicionaLinha(QStringLiteral("  join pg_namespace spc on spc.oid = cla.relnamespace"));
        sql.AdicionaLinha(QStringLiteral("  join pg_trigger tri on tri.tgrelid = cla.oid"));
        sql.AdicionaLinha(QStringLiteral(" where tri.tgenabled = 'D'"));
        sql.AdicionaLinha(QStringLiteral("   and not tri.tgisinternal"));
        sql.AdicionaLinha(QStringLiteral("   and upper(spc.nspname) = qualdono()"));
        sql.AdicionaLinha(QStringLiteral("   and not pg_is_other_temp_schema(spc.oid)"));
        sql.AdicionaLinha(QStringLiteral("   and (pg_has_role(cla.relowner, 'USAGE')"));
        sql.AdicionaLinha(QStringLiteral("        or has_table_privilege(cla.oid, 'INSERT, UPDATE, DELETE, REFERENCES, TRIGGER'))"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            tabelas << q.FieldByName(QStringLiteral("table_name")).AsString();
    } catch (const std::exception&) {
        FalhaVerificacao();
        return false;
    }
    if (tabelas.isEmpty())
        return true;
    if (!tentaCorrigir) {
        Mostra(QStringLiteral("Há trigger desabilitadas na base.") + QL + QStringLiteral("Informe o administrador do banco de dados."), 0);
        return false;
    }
    if (Mostra(QStringLiteral("Há triggers desabilitadas no banco.") + QL + QStringLiteral("Deseja que o sistema tente habilitá-las?"), 3)
        != idYes)
        return false;
    for (const QString& t : tabelas) {
        try {
            // The table's own triggers: the server's constraint triggers are never disabled
            // by the owner and only a superuser may touch them.
            ConexaoPadrao()->ExecSQL(QStringLiteral("alter table ") + t + QStringLiteral(" enable trigger user "));
        } catch (const std::exception& e) {
            Mostra(QStringLiteral("Não foi possível habilitar as triggers na base.") + QL
                       + QStringLiteral("Provavelmente por falta de privilégios (createuser createdb).") + QL
                       + QStringLiteral("Reporte esse problema ao administrador do banco de dados.") + QL + MensagemExcecao(e),
                   0);
            return false;
        }
    }
    return true;
}

} // namespace

bool VerificaLoginDuplicado(const QString& login)
{
    if (ObtemTipoBanco() != tbOracle)
        return false;
    bool resultado = true;
    try {
        TZQuery q(ConexaoPadrao());
        TSqlAdd sql(q);
        sql.AdicionaLinha(QStringLiteral(" SELECT COUNT(*) AS ACESSOS FROM(    SELECT  COUNT(*)      FROM  V$SESSION     WHERE  STATUS != 'KILLED'"));
        sql.AdicionaLinhaValor(QStringLiteral("      AND  USERNAME = :USERNAME      AND  PROGRAM = PROGRAM"), QStringLiteral("USERNAME"),
                               login.toUpper());
        sql.AdicionaLinhaValor(QStringLiteral("      AND  UPPER(PROGRAM) = :PROGRAMA    GROUP BY MACHINE )"), QStringLiteral("PROGRAMA"),
                               QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUpper());
        q.Open();
        if (q.IsEmpty())
            throw EDatabaseError(QStringLiteral("sem resultado"));
        resultado = q.FieldByName(QStringLiteral("ACESSOS")).AsInteger() > 1;
        if (resultado)
            Mostra(QStringLiteral("%1, você já está logado com esse módulo em outro terminal! Verifique.").arg(login), 1);
    } catch (const std::exception&) {
        Mostra(QStringLiteral("Erro na contagem de acessos!"), 0);
        resultado = true;
    }
    return resultado;
}

QString ObtemVersaoPostgres()
{
    if (ObtemTipoBanco() != tbPostgreSQL)
        return QString();
    try {
        return ConexaoPadrao()
            ->ExecSQLScalar(QStringLiteral("select substring(version() from 'PostgreSQL ([0-9]+(\\.[0-9]+)?)') as versao"))
            .toString();
    } catch (const std::exception&) {
        Mostra(QStringLiteral("Erro ao verificar versão do PostgreSQL."), 0);
        return QString();
    }
}

bool VerificaVersaoBanco()
{
    if (ObtemTipoBanco() != tbPostgreSQL)
        return ObtemTipoBanco() == tbOracle;
    const QString versao = ObtemVersaoPostgres();
    const QString minima = ObtemVersaoMinimaPostgreSQL();
    try {
        if (!versao.isEmpty() && ComparaVersoes(versao, minima) >= 0)
            return true;
    } catch (const EConvertError&) {
    }
    Mostra(QStringLiteral("Versão de banco incompatível: ") + versao + QL + QStringLiteral("Esperada versão: ") + minima
               + QStringLiteral(" ou superior"),
           0);
    return false;
}

bool VerificaObjetosInvalidos(bool tentaCorrigir)
{
    switch (ObtemTipoBanco()) {
    case tbOracle:
        return ObjetosOracle(tentaCorrigir);
    case tbPostgreSQL:
        return ObjetosPostgres(tentaCorrigir);
    default:
        return true;
    }
}

bool VerificaEstatisticasBanco(bool mostra)
{
    if (ObtemTipoBanco() != tbOracle)
        return true;
    QString mensagem;
    try {
        TZQuery q(ConexaoPadrao());
        TSqlAdd sql(q);
        sql.AdicionaLinha(QStringLiteral("SELECT DECODE(LAST_ANALYZED, NULL, 'T', 'F') AS VAZIO,"));
        sql.AdicionaLinha(QStringLiteral("       CASE WHEN TRUNC(LAST_ANALYZED) > TRUNC(SYSDATE) THEN 'T' ELSE 'F' END AS ERRO,"));
        sql.AdicionaLinha(QStringLiteral("       CASE WHEN TRUNC(LAST_ANALYZED) < TRUNC(SYSDATE) - 15 THEN 'F' ELSE 'T' END AS ATUALIZADO"));
        sql.AdicionaLinha(QStringLiteral("  FROM ALL_TABLES"));
        sql.AdicionaLinha(QStringLiteral(" WHERE OWNER = QUALDONO()"));
        sql.AdicionaLinha(QStringLiteral("   AND TABLE_NAME = 'ZV_VEN'"));
        q.Open();
        if (q.FieldByName(QStringLiteral("VAZIO")).AsString() == QLatin1String("T"))
            mensagem = QStringLiteral("Não está sendo feita a coleta estatística do banco de dados!") + QL
                       + QStringLiteral("Isso poderá comprometer a performance do sistema.");
        else if (q.FieldByName(QStringLiteral("ERRO")).AsString() == QLatin1String("T"))
            mensagem = QStringLiteral("Há uma inconsistência na data da última coleta estatística do banco de dados!") + QL
                       + QStringLiteral("Informe o administrador de banco de dados.");
        else if (q.FieldByName(QStringLiteral("ATUALIZADO")).AsString() == QLatin1String("F"))
            mensagem = QStringLiteral("A coleta estatística do banco de dados não está sendo feita há mais de duas semanas!") + QL
                       + QStringLiteral("Isso poderá comprometer a performance do sistema.");
    } catch (const std::exception&) {
        mensagem = QStringLiteral("Não foi possível verificar se as estatísticas do banco de dados estão sendo coletadas. "
                                  "Provavelmente faltam privilégios. Informe o administrador de banco de dados");
    }
    if (mensagem.isEmpty())
        return true;
    if (mostra)
        Mostra(mensagem, 2);
    return false;
}

void IniciaTabelaSomatorio()
{
    if (ObtemTipoBanco() != tbPostgreSQL)
        return;
    TZConnection* db = ConexaoPadrao();
    try {
        TTransacaoEscopo transacao(db);
        db->ExecSQL(QStringLiteral("DELETE FROM TW_SUM WHERE USERID NOT IN (SELECT PROCPID FROM TV_PG_STAT_ACTIVITY)"));
        db->ExecSQL(QStringLiteral("DELETE FROM TW_SUM WHERE USERID = USERENV('SESSIONID')  "));
        db->ExecSQL(QStringLiteral("INSERT INTO TW_SUM (USERID,VLRSUM) (SELECT USERENV('SESSIONID'),0 )"));
        transacao.Commit();
    } catch (const std::exception& e) {
        MostraMensagem(QStringLiteral("Erro gerando tabela temporária para somatório. Erro: ") + MensagemExcecao(e),
                       QStringLiteral("Erro"), 0);
    }
}

QString MontaSqlChavesEstrangeiras()
{
    QStringList l;
    if (ObtemTipoBanco() == tbOracle) {
        l << QStringLiteral("SELECT FKCON.TABLE_NAME, FKCON.CONSTRAINT_NAME, FKCOL.COLUMN_NAME, PKCOL.COLUMN_NAME AS PKCOLUMN_NAME")
          << QStringLiteral("  FROM ALL_CONSTRAINTS PKCON, ALL_CONSTRAINTS FKCON, ALL_CONS_COLUMNS PKCOL, ALL_CONS_COLUMNS FKCOL")
          << QStringLiteral(" WHERE PKCON.CONSTRAINT_TYPE = 'P'")
          << QStringLiteral("   AND PKCON.TABLE_NAME = CAPSLOCK(:TABLE_NAME)")
          << QStringLiteral("   AND PKCON.OWNER = (SELECT USUADM FROM ZV_IDF)")
          << QStringLiteral("   AND FKCON.R_CONSTRAINT_NAME = PKCON.CONSTRAINT_NAME")
          << QStringLiteral("   AND FKCON.OWNER = PKCON.OWNER")
          << QStringLiteral("   AND FKCON.CONSTRAINT_TYPE = 'R'")
          << QStringLiteral("   AND PKCOL.OWNER = PKCON.OWNER AND PKCOL.CONSTRAINT_NAME = PKCON.CONSTRAINT_NAME")
          << QStringLiteral("   AND FKCOL.OWNER = FKCON.OWNER AND FKCOL.CONSTRAINT_NAME = FKCON.CONSTRAINT_NAME")
          << QStringLiteral("   AND FKCOL.POSITION = PKCOL.POSITION")
          << QStringLiteral(" ORDER BY FKCON.TABLE_NAME, FKCON.CONSTRAINT_NAME, FKCOL.POSITION");
    } else if (ObtemTipoBanco() == tbPostgreSQL) {
        l << QStringLiteral("SELECT UPPER(FKTAB.RELNAME) AS TABLE_NAME, UPPER(FKCON.CONNAME) AS CONSTRAINT_NAME,")
          << QStringLiteral("       UPPER(FKATT.ATTNAME) AS COLUMN_NAME, UPPER(PKATT.ATTNAME) AS PKCOLUMN_NAME")
          << QStringLiteral("  FROM PG_CONSTRAINT PKCON")
          << QStringLiteral("  JOIN PG_CLASS PKTAB ON PKTAB.OID = PKCON.CONRELID")
          << QStringLiteral("  JOIN PG_NAMESPACE NSP ON NSP.OID = PKTAB.RELNAMESPACE")
          << QStringLiteral("  JOIN PG_CONSTRAINT FKCON ON FKCON.CONTYPE = 'f' AND FKCON.CONFRELID = PKCON.CONRELID")
          << QStringLiteral("   AND FKCON.CONNAMESPACE = PKCON.CONNAMESPACE AND FKCON.CONFKEY <@ PKCON.CONKEY AND PKCON.CONKEY <@ FKCON.CONFKEY")
          << QStringLiteral("  JOIN PG_CLASS FKTAB ON FKTAB.OID = FKCON.CONRELID")
          << QStringLiteral("  CROSS JOIN LATERAL UNNEST(FKCON.CONKEY, FKCON.CONFKEY) WITH ORDINALITY AS K(FKNUM, PKNUM, LUGAR)")
          << QStringLiteral("  JOIN PG_ATTRIBUTE FKATT ON FKATT.ATTRELID = FKCON.CONRELID AND FKATT.ATTNUM = K.FKNUM")
          << QStringLiteral("  JOIN PG_ATTRIBUTE PKATT ON PKATT.ATTRELID = PKCON.CONRELID AND PKATT.ATTNUM = K.PKNUM")
          << QStringLiteral(" WHERE PKCON.CONTYPE = 'p'")
          << QStringLiteral("   AND UPPER(PKTAB.RELNAME) = CAPSLOCK(:TABLE_NAME)")
          << QStringLiteral("   AND UPPER(NSP.NSPNAME) = (SELECT UPPER(USUADM) FROM ZV_IDF)")
          << QStringLiteral("   AND HAS_TABLE_PRIVILEGE(FKTAB.OID, 'SELECT')")
          << QStringLiteral(" ORDER BY FKTAB.RELNAME, FKCON.CONNAME, K.LUGAR");
    }
    return l.join(QStringLiteral("\r\n"));
}
