#include "ZVUUsuariosBanco.h"

#include "ZVUConfigSeguranca.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFormat.h"
#include "ZVUSQLAD.h"

#include "ZVUTransacao.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <libpq-fe.h>

const QString UsuarioAcessoWeb = QStringLiteral("ZELVARWEB");

namespace {

const QString CRLF = QStringLiteral("\r\n");

bool TemControle(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() < 32 || c.unicode() == 127)
            return true;
    return false;
}

// The SCRAM-SHA-256 verifier of a password, computed here by libpq on the connection's own
// handle: the server (and any statement log it keeps) never sees the clear password.
QString VerificadorScram(const QString& usuario, const QString& senha)
{
    TZConnection* c = ConexaoPadrao();
    if (!c || !c->Connected())
        throw EDatabaseError(QStringLiteral("Não há conexão com o banco de dados."));
    const QVariant h = QSqlDatabase::database(c->NomeConexaoQt(), false).driver()->handle();
    // The driver's handle is the libpq connection ("PGconn*", named "pg_conn*" by some builds).
    const QByteArray tipo = h.isValid() ? QByteArray(h.typeName()) : QByteArray();
    PGconn* pg = tipo.contains("PGconn") || tipo.contains("pg_conn") ? *static_cast<PGconn* const*>(h.constData()) : nullptr;
    if (!pg)
        throw EDatabaseError(QStringLiteral("A conexão não permite calcular a senha cifrada (%1).").arg(QString::fromLatin1(h.typeName())));
    char* v = PQencryptPasswordConn(pg, senha.toUtf8().constData(), usuario.toUtf8().constData(), "scram-sha-256");
    if (!v)
        throw EDatabaseError(QStringLiteral("Não foi possível cifrar a senha: ") + QString::fromUtf8(PQerrorMessage(pg)).trimmed());
    const QString r = QString::fromUtf8(v);
    PQfreemem(v);
    return r;
}

// A password as a literal of the session's kind: on PostgreSQL its SCRAM verifier through
// the one quoting routine; on Oracle between double quotes, which cannot hold one.
QString LiteralSenha(const QString& usuario, const QString& senha)
{
    if (TemControle(senha))
        throw EDatabaseError(QStringLiteral("Senha inválida para o banco de dados."));
    if (ObtemTipoBanco() == tbOracle) {
        if (senha.contains(QLatin1Char('"')))
            throw EDatabaseError(QStringLiteral("Senha inválida para o banco de dados."));
        return QLatin1Char('"') + senha + QLatin1Char('"');
    }
    return SqlLiteral(VerificadorScram(usuario, senha));
}

} // namespace

QString QuotaUsuarioBanco(const QString& usuario)
{
    const QString erro = QStringLiteral("Nome de usuário inválido para o banco de dados: \"%1\".").arg(usuario);
    if (usuario.isEmpty() || TemControle(usuario))
        throw EDatabaseError(erro);
    if (ObtemTipoBanco() == tbOracle) {
        static const QRegularExpression valido(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]{0,29}$"));
        if (!valido.match(usuario).hasMatch())
            throw EDatabaseError(erro);
        return usuario;
    }
    if (usuario.toUtf8().size() > 63)
        throw EDatabaseError(erro);
    QString q = usuario;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString MontaAlteraSenha(const QString& usuario, const QString& senha)
{
    if (ObtemTipoBanco() == tbOracle)
        return QStringLiteral("ALTER USER ") + QuotaUsuarioBanco(usuario) + QStringLiteral(" IDENTIFIED BY ")
               + LiteralSenha(usuario, senha);
    return QStringLiteral("ALTER USER ") + QuotaUsuarioBanco(usuario) + QStringLiteral(" WITH PASSWORD ")
           + LiteralSenha(usuario, senha);
}

void AlteraSenhaUsuarioBanco(const QString& usuario, const QString& senha)
{
    ConexaoPadrao()->ExecSQL(MontaAlteraSenha(usuario, senha));
}

bool TemPrivilegioCriarUsuario(const QString& usuario)
{
    TZQuery q(ConexaoPadrao());
    TSqlAdd sql(q);
    switch (ObtemTipoBanco()) {
    case tbOracle:
        sql.AdicionaLinha(QStringLiteral("SELECT *"));
        sql.AdicionaLinha(QStringLiteral("  FROM DBA_ROLE_PRIVS"));
        sql.AdicionaLinha(QStringLiteral(" WHERE (GRANTEE IN (SELECT GRANTEE FROM DBA_SYS_PRIVS WHERE PRIVILEGE = 'CREATE USER') OR"));
        sql.AdicionaLinha(QStringLiteral("        GRANTED_ROLE IN (SELECT GRANTEE FROM DBA_SYS_PRIVS WHERE PRIVILEGE = 'CREATE USER'))"));
        sql.AdicionaLinhaValor(QStringLiteral("   AND GRANTEE = :USUARIO"), QStringLiteral("USUARIO"), usuario);
        break;
    case tbPostgreSQL:
        // Superusers and roles with CREATEROLE create logins.
        sql.AdicionaLinha(QStringLiteral("SELECT *"));
        sql.AdicionaLinha(QStringLiteral("  FROM PG_ROLES"));
        sql.AdicionaLinha(QStringLiteral(" WHERE (ROLSUPER OR ROLCREATEROLE)"));
        sql.AdicionaLinhaValor(QStringLiteral("   AND UPPER(ROLNAME) = UPPER(:USUARIO)"), QStringLiteral("USUARIO"), usuario);
        break;
    default:
        return false;
    }
    q.Open();
    return !q.IsEmpty();
}

bool VerificaSuperUsuario(const QString& usuario)
{
    switch (ObtemTipoBanco()) {
    case tbOracle:
        return true;
    case tbPostgreSQL: {
        TZQuery q(ConexaoPadrao());
        TSqlAdd sql(q);
        sql.AdicionaLinha(QStringLiteral("SELECT *"));
        sql.AdicionaLinha(QStringLiteral("  FROM PG_USER"));
        sql.AdicionaLinha(QStringLiteral(" WHERE USESUPER"));
        sql.AdicionaLinhaValor(QStringLiteral("   AND UPPER(USENAME) = UPPER(:USUARIO)"), QStringLiteral("USUARIO"), usuario);
        q.Open();
        return !q.IsEmpty();
    }
    default:
        return false;
    }
}

void CriaUsuarioBanco(const QString& usuario, QString& senha, const QString& administrador)
{
    if (!TemPrivilegioCriarUsuario(administrador))
        return;
    TZConnection* db = ConexaoPadrao();
    {
        TZQuery q(db);
        TSqlAdd sql(q);
        sql.AdicionaLinha(QStringLiteral("SELECT USERNAME          "));
        sql.AdicionaLinha(QStringLiteral("  FROM ALL_USERS         "));
        sql.AdicionaLinhaValor(QStringLiteral(" WHERE USERNAME = :USERNAME "), QStringLiteral("USERNAME"), usuario);
        q.Open();
        if (!q.IsEmpty())
            return;
    }
    if (senha.isEmpty())
        senha = ObtemSenhaPadraoBanco();
    const QString nome = QuotaUsuarioBanco(usuario);
    const QString literal = LiteralSenha(usuario, senha);
    if (ObtemTipoBanco() == tbOracle) {
        TZQuery q(db);
        TSqlAdd sql(q);
        sql.AdicionaLinha(QStringLiteral("SELECT DEFAULT_TABLESPACE DATA, TEMPORARY_TABLESPACE TEMP"));
        sql.AdicionaLinha(QStringLiteral("  FROM DBA_USERS                                         "));
        sql.AdicionaLinha(QStringLiteral(" WHERE USERNAME = QualDono()                             "));
        q.Open();
        const QString dados = q.FieldByName(QStringLiteral("DATA")).AsString();
        const QString temp = q.FieldByName(QStringLiteral("TEMP")).AsString();
        db->ExecSQL(QStringLiteral("CREATE USER %1 IDENTIFIED BY %2").arg(nome, literal) + CRLF
                    + QStringLiteral("       DEFAULT TABLESPACE %1     ").arg(dados) + CRLF
                    + QStringLiteral("       TEMPORARY TABLESPACE %1   ").arg(temp));
    } else if (ObtemTipoBanco() == tbPostgreSQL) {
        // The new login sees the schema's objects and the Oracle-style names, as the
        // database's own setting gives them.
        const QString esquema = db->ExecSQLScalar(QStringLiteral("SELECT quote_ident(current_schema())")).toString();
        db->ExecSQL(QStringLiteral("CREATE USER %1 WITH PASSWORD %2").arg(nome, literal));
        db->ExecSQL(QStringLiteral("ALTER USER %1 SET search_path = %2, oracle, pg_catalog, public;").arg(nome, esquema));
    }
}

QString MontaSqlUsuarioDBA(const QString& usuario)
{
    if (ObtemTipoBanco() != tbOracle)
        return QString();
    return QStringLiteral("SELECT GRANTEE") + CRLF + QStringLiteral("  FROM DBA_ROLE_PRIVS") + CRLF
           + QStringLiteral(" WHERE GRANTEE = ") + QuotedStr(usuario) + CRLF
           + QStringLiteral("   AND GRANTED_ROLE = 'DBA'");
}

QString MontaConcedePapel(const QString& papel, const QString& usuario)
{
    switch (ObtemTipoBanco()) {
    case tbOracle:
        return QStringLiteral("GRANT ") + papel + QStringLiteral(" TO ") + QuotaUsuarioBanco(usuario) + QLatin1Char(';');
    case tbPostgreSQL:
        return QStringLiteral("ALTER GROUP ") + papel + QStringLiteral(" ADD USER ") + QuotaUsuarioBanco(usuario)
               + QLatin1Char(';');
    default:
        return QString();
    }
}

QString MontaConcedePrivilegio(const QString& objeto, const QString& privilegio, const QString& colunas,
                               const QString& beneficiario)
{
    if (ObtemTipoBanco() != tbOracle && ObtemTipoBanco() != tbPostgreSQL)
        return QString();
    // Both servers keep column privileges: the grant covers the listed columns only, never
    // the whole table.
    QString lista = colunas;
    if (!lista.isEmpty() && !lista.contains(QLatin1Char('(')))
        lista = QLatin1Char('(') + lista + QLatin1Char(')');
    return Format(QStringLiteral("GRANT %s%s ON %s TO %s"), {privilegio, lista, objeto, beneficiario}) + QLatin1Char(';');
}

QString MontaSqlLimpaPermissoes()
{
    QStringList l;
    if (ObtemTipoBanco() == tbOracle) {
        l << QStringLiteral("SELECT 'REVOKE '||B.GRANTED_ROLE||' FROM '||A.APEUSU||';' AS COMANDO")
          << QStringLiteral("  FROM DBA_ROLE_PRIVS B, ZV_USU A")
          << QStringLiteral(" WHERE B.GRANTEE = A.APEUSU")
          << QStringLiteral("   AND A.APEUSU = :APEUSU")
          << QStringLiteral("UNION")
          << QStringLiteral("SELECT 'REVOKE '||B.PRIVILEGE||' ON '||B.TABLE_SCHEMA||'.'||B.TABLE_NAME||' FROM '||A.APEUSU||';' AS COMANDO")
          << QStringLiteral("  FROM ALL_TAB_PRIVS B, ZV_USU A")
          << QStringLiteral(" WHERE B.GRANTEE = A.APEUSU")
          << QStringLiteral("   AND B.GRANTOR = QUALDONO()")
          << QStringLiteral("   AND A.APEUSU = :APEUSU")
          << QStringLiteral("UNION")
          << QStringLiteral("SELECT DISTINCT 'REVOKE '||B.PRIVILEGE||' ON '||B.TABLE_SCHEMA||'.'||B.TABLE_NAME||' FROM '||A.APEUSU||';' AS COMANDO")
          << QStringLiteral("  FROM ALL_COL_PRIVS B, ZV_USU A")
          << QStringLiteral(" WHERE B.GRANTEE = A.APEUSU")
          << QStringLiteral("   AND B.GRANTOR = QUALDONO()")
          << QStringLiteral("   AND A.APEUSU = :APEUSU");
    } else if (ObtemTipoBanco() == tbPostgreSQL) {
        // The user keeps only the use of the owner's schema: no rights on the schema
        // itself and no right to create databases or users.
        l << QStringLiteral("SELECT 'GRANT USAGE ON SCHEMA '||quote_ident(nspname)||' TO '||quote_ident(APEUSU)||';' AS COMANDO")
          << QStringLiteral("  FROM ZV_USU, pg_namespace")
          << QStringLiteral(" WHERE APEUSU = :APEUSU AND APEUSU <> QUALDONO()")
          << QStringLiteral("   AND nspname = current_schema()")
          << QStringLiteral("UNION")
          << QStringLiteral("SELECT 'ALTER GROUP '||quote_ident(B.GRANTED_ROLE)||' DROP USER '||quote_ident(A.APEUSU)||';' AS COMANDO")
          << QStringLiteral("  FROM DBA_ROLE_PRIVS B, ZV_USU A")
          << QStringLiteral(" WHERE B.GRANTEE = TO_NAME(A.APEUSU)")
          << QStringLiteral("   AND A.APEUSU = :APEUSU")
          << QStringLiteral("   AND GRANTED_ROLE <> 'dba'")
          << QStringLiteral("UNION")
          << QStringLiteral("SELECT 'REVOKE '||B.PRIVILEGE||' ON '||quote_ident(B.TABLE_SCHEMA)||'.'||quote_ident(B.TABLE_NAME)||' FROM '||quote_ident(A.APEUSU)||';' AS COMANDO")
          << QStringLiteral("  FROM ALL_TAB_PRIVS B, ZV_USU A")
          << QStringLiteral(" WHERE B.GRANTEE = A.APEUSU")
          << QStringLiteral("   AND B.GRANTOR = QUALDONO()")
          << QStringLiteral("   AND A.APEUSU = :APEUSU")
          // Column privileges, revoked table-wide (which takes every column's with it).
          << QStringLiteral("UNION")
          << QStringLiteral("SELECT DISTINCT 'REVOKE '||B.PRIVILEGE||' ON '||quote_ident(B.TABLE_SCHEMA)||'.'||quote_ident(B.TABLE_NAME)||' FROM '||quote_ident(A.APEUSU)||';' AS COMANDO")
          << QStringLiteral("  FROM ALL_COL_PRIVS B, ZV_USU A")
          << QStringLiteral(" WHERE B.GRANTEE = A.APEUSU")
          << QStringLiteral("   AND B.GRANTOR = QUALDONO()")
          << QStringLiteral("   AND A.APEUSU = :APEUSU");
    }
    return l.join(CRLF);
}

void MontaScriptRemoveSinonimos(const QString& filialUsuario, const QString& codigoUsuario, QString& script)
{
    if (ObtemTipoBanco() != tbOracle) {
        script.clear();
        return;
    }
    TZConnection* db = ConexaoPadrao();
    try {
        TTransacaoEscopo transacao(db);
        const bool umUsuario = !filialUsuario.trimmed().isEmpty() && !codigoUsuario.trimmed().isEmpty();
        TZQuery q(db);
        TSqlAdd sql(q);
        sql.AdicionaLinha(QStringLiteral("SELECT 'DROP SYNONYM '||DECODE(SYN.OWNER, QUALDONO(), '") + UsuarioAcessoWeb
                          + QStringLiteral("', SYN.OWNER)||'.'||SYN.SYNONYM_NAME||';' AS COMANDO"));
        sql.AdicionaLinha(QStringLiteral("  FROM ALL_SYNONYMS SYN"));
        sql.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN TW_OBJECTS OBJ ON SYN.SYNONYM_NAME = OBJ.OBJECT_NAME AND OBJ.OWNER = QUALDONO()"));
        sql.AdicionaLinha(QStringLiteral(" WHERE OBJ.OBJECT_NAME IS NULL"));
        sql.AdicionaLinha(QStringLiteral("   AND SYN.SYNONYM_NAME NOT LIKE 'SM%'"));
        sql.AdicionaLinha(QStringLiteral("   AND SYN.SYNONYM_NAME NOT LIKE 'EVT%'"));
        if (umUsuario) {
            sql.AdicionaLinha(QStringLiteral("   AND SYN.OWNER IN (SELECT APEUSU FROM ZV_USU WHERE FILUSU = :FILUSU AND CODUSU = :CODUSU)"));
            sql.AdicionaParametro(QStringLiteral("FILUSU"), filialUsuario);
            sql.AdicionaParametro(QStringLiteral("CODUSU"), codigoUsuario);
        } else {
            sql.AdicionaLinha(QStringLiteral("   AND SYN.OWNER IN (SELECT APEUSU FROM ZV_USU)"));
        }
        sql.AdicionaLinha(QStringLiteral(" ORDER BY SYN.OWNER"));
        q.Open();
        QString r;
        for (q.First(); !q.Eof(); q.Next())
            r += q.FieldByName(QStringLiteral("COMANDO")).AsString() + QLatin1Char('\n');
        transacao.Commit();
        script = r;
    } catch (const std::exception&) {
        // Not reported: the script stays as it was.
    }
}

void MontaScriptSinonimos(const QString& filialUsuario, const QString& codigoUsuario, bool removeObsoletos,
                          QString& script)
{
    if (ObtemTipoBanco() != tbOracle) {
        script.clear();
        return;
    }
    TZConnection* db = ConexaoPadrao();
    try {
        TTransacaoEscopo transacao(db);
        db->ExecSQL(QStringLiteral("delete from tw_objects"));
        db->ExecSQL(QStringLiteral("insert into tw_objects (OBJECT_NAME,OWNER)") + CRLF
                    + QStringLiteral("select object_name, owner from all_objects") + CRLF
                    + QStringLiteral(" where object_type in ('TABLE','VIEW','FUNCTION','PROCEDURE','SEQUENCE')") + CRLF
                    + QStringLiteral("   and owner = QUALDONO()") + CRLF
                    + QStringLiteral("   and object_name <> 'PLAN_TABLE'") + CRLF
                    + QStringLiteral("   and object_name not like 'SM%' and object_name not like 'EVT%'"));
        QString remocao;
        if (removeObsoletos)
            MontaScriptRemoveSinonimos(filialUsuario, codigoUsuario, remocao);
        const bool umUsuario = !filialUsuario.trimmed().isEmpty();
        TZQuery q(db);
        TSqlAdd sql(q);
        sql.AdicionaLinha(QStringLiteral("SELECT 'CREATE SYNONYM '||U.NOME||'.'||O.OBJECT_NAME||' FOR '||O.OWNER||'.'||O.OBJECT_NAME||';'||chr(10) AS COMANDO"));
        sql.AdicionaLinha(QStringLiteral("  FROM TW_OBJECTS O,"));
        if (umUsuario) {
            sql.AdicionaLinha(QStringLiteral("       (SELECT DECODE(APEUSU, QUALDONO(), '") + UsuarioAcessoWeb
                              + QStringLiteral("', APEUSU) AS NOME FROM ZV_USU"));
            sql.AdicionaLinha(QStringLiteral("         WHERE FILUSU = :FILUSU AND CODUSU = :CODUSU"));
            sql.AdicionaLinha(QStringLiteral("           AND NVL(SIGNAT,0) >= 0 AND APEUSU <> QUALDONO()) U"));
            sql.AdicionaParametro(QStringLiteral("FILUSU"), filialUsuario);
            sql.AdicionaParametro(QStringLiteral("CODUSU"), codigoUsuario);
        } else {
            sql.AdicionaLinha(QStringLiteral("       (SELECT APEUSU AS NOME FROM ZV_USU"));
            sql.AdicionaLinha(QStringLiteral("         WHERE NVL(SIGNAT,0) >= 0 AND APEUSU <> QUALDONO()"));
            sql.AdicionaLinha(QStringLiteral("           AND APEUSU IN (SELECT USERNAME FROM ALL_USERS)"));
            sql.AdicionaLinha(QStringLiteral("        UNION"));
            sql.AdicionaLinha(QStringLiteral("        SELECT USERNAME FROM ALL_USERS WHERE USERNAME = '") + UsuarioAcessoWeb
                              + QStringLiteral("') U"));
        }
        sql.AdicionaLinha(QStringLiteral(" WHERE (U.NOME, O.OBJECT_NAME, O.OWNER) NOT IN"));
        sql.AdicionaLinha(QStringLiteral("       (SELECT OWNER, TABLE_NAME, TABLE_OWNER FROM ALL_SYNONYMS)"));
        sql.AdicionaLinha(QStringLiteral(" ORDER BY U.NOME"));
        q.Open();
        QString r;
        if (!remocao.trimmed().isEmpty())
            r = remocao;
        for (q.First(); !q.Eof(); q.Next())
            r += q.FieldByName(QStringLiteral("COMANDO")).AsString();
        transacao.Commit();
        script = r;
    } catch (const std::exception&) {
        // Not reported: the script stays as it was.
    }
}
