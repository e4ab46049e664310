/*
 * Builds the SQL texts that differ between Oracle and PostgreSQL, and runs some of them. The
 * database type held in g_tipoBanco decides the form, so DefineTipoBanco must be called before
 * texts are built for anything but Oracle. For other types the builders give an empty text or
 * leave the output argument as it was. Row numbering on PostgreSQL relies on a temporary sequence
 * that is created first, used by its number in the query and then dropped.
 */
#include "ZVUDialeto.h"
#include "ZVUDataSet.h"

// Shared by the whole program and read at the moment of each call: changing it does not alter
// texts already built.
static uint8_t g_tipoBanco = tbOracle;
static const QString CRLF = QStringLiteral("\r\n");

uint8_t DefineTipoBanco(uint8_t tipo)
{
    g_tipoBanco = tipo;
    return g_tipoBanco;
}

uint8_t ObtemTipoBanco() { return g_tipoBanco; }

void ObtemSiglaBanco(uint8_t tipo, QString& sigla)
{
    // For other types sigla keeps the value the caller put in it.
    if (tipo == tbOracle)
        sigla = QStringLiteral("ORA");
    else if (tipo == tbPostgreSQL)
        sigla = QStringLiteral("PG");
}

void ObtemSiglaBancoAtual(QString& sigla) { ObtemSiglaBanco(g_tipoBanco, sigla); }

QString ObtemNomeBanco()
{
    switch (g_tipoBanco) {
    case tbOracle: return QStringLiteral("Oracle");
    case tbPostgreSQL: return QStringLiteral("PostGreSQL");
    case tbInterBase: return QStringLiteral("bdInterBase");
    case tbSQLServer: return QStringLiteral("SQLServer");
    case tbMySQL: return QStringLiteral("MySQL");
    default: return QStringLiteral("Nenhum");
    }
}

QString AjustaNomeBanco(const QString& identificador)
{
    // Follows the way each database stores unquoted names: "Cliente" becomes "cliente" on
    // PostgreSQL and "CLIENTE" on Oracle.
    return g_tipoBanco == tbPostgreSQL ? identificador.toLower() : identificador.toUpper();
}

QString ObtemColunaRowid()
{
    if (g_tipoBanco == tbOracle)
        return QStringLiteral("ROWID");
    if (g_tipoBanco == tbPostgreSQL)
        return QStringLiteral("OID");
    return QString();
}

QString ObtemTipoNumerico()
{
    if (g_tipoBanco == tbOracle)
        return QStringLiteral("NUMBER");
    if (g_tipoBanco == tbPostgreSQL)
        return QStringLiteral("NUMERIC");
    return QString();
}

QString MontaExecucaoFuncao(const QString& expressao)
{
    // PL/SQL does not accept a function call as a statement, so the result is assigned to a
    // variable and dropped. It must fit in 254 bytes or Oracle raises an error.
    if (g_tipoBanco == tbOracle)
        return QStringLiteral("DECLARE v varchar2(254); BEGIN v:= ") + expressao + QStringLiteral("; END;");
    if (g_tipoBanco == tbPostgreSQL)
        return QStringLiteral("select ") + expressao + QStringLiteral(";");
    return QString();
}

QString MontaExecucaoProcedure(const QString& nome, const QString& argumentos)
{
    // The parentheses are added even with no arguments, which both databases accept for a call.
    const QString args = QStringLiteral("(") + argumentos + QStringLiteral(")");
    if (g_tipoBanco == tbOracle)
        return QStringLiteral("BEGIN ") + nome + args + QStringLiteral("; END;");
    if (g_tipoBanco == tbPostgreSQL)
        return QStringLiteral("select ") + nome + args + QStringLiteral(" ;");
    return QString();
}

void AtribuiParametroTexto(TZParam& parametro, const QString& texto)
{
    if (g_tipoBanco == tbOracle || g_tipoBanco == tbPostgreSQL)
        parametro.SetAsMemo(texto);
}

QString MontaSqlSequencia(const QString& sequencia)
{
    // Both forms name the column SEQUEN, so the caller reads the result the same way. Running the
    // query consumes a number of the sequence.
    if (g_tipoBanco == tbOracle)
        return QStringLiteral("SELECT CAST(") + sequencia + QStringLiteral(".NextVal AS VARCHAR(10)) as SEQUEN FROM dual");
    if (g_tipoBanco == tbPostgreSQL)
        return QStringLiteral("SELECT CAST(NextVal('") + sequencia + QStringLiteral("') AS VARCHAR(10)) as SEQUEN");
    return QString();
}

void MontaLimiteLinhas(int quantidade, char letra, QString& clausula)
{
    // The letter says which database the call is meant for: 'O' Oracle, 'P' PostgreSQL, 'T'
    // either. The two clauses belong in different places: for 10 rows Oracle gets "AND
    // ROWNUM<=10", which needs a WHERE before it, and PostgreSQL gets "LIMIT 10", which goes at
    // the end. When letter and database do not match, clausula is unchanged.
    if (g_tipoBanco == tbOracle && (letra == 'O' || letra == 'T'))
        clausula = QStringLiteral("   AND ROWNUM<=") + QString::number(quantidade);
    else if (g_tipoBanco == tbPostgreSQL && (letra == 'P' || letra == 'T'))
        clausula = QStringLiteral(" LIMIT ") + QString::number(quantidade);
}

void ObtemOperadorDiferenca(char letra, QString& operador)
{
    // Same letters as in MontaLimiteLinhas; operador is left alone when they do not match the
    // database.
    if (g_tipoBanco == tbOracle && (letra == 'O' || letra == 'T'))
        operador = QStringLiteral(" MINUS");
    else if (g_tipoBanco == tbPostgreSQL && (letra == 'P' || letra == 'T'))
        operador = QStringLiteral(" EXCEPT");
}

QString MontaExpressaoRownum(int n)
{
    if (g_tipoBanco == tbOracle)
        return QStringLiteral("ROWNUM");
    // PostgreSQL has no ROWNUM, so a sequence does the counting. The n is the number returned by
    // CriaSequenciaRownum: 7 gives nextval('sqrownumtemp7'). Oracle ignores it.
    if (g_tipoBanco == tbPostgreSQL)
        return QStringLiteral("nextval('sqrownumtemp") + QString::number(n) + QStringLiteral("')");
    return QString();
}

int CriaSequenciaRownumUni(TZConnection* conexao)
{
    // The 0 returned here can be passed to ApagaSequenciaRownumUni, which does nothing on these
    // databases, so callers need no test of their own.
    if (g_tipoBanco != tbPostgreSQL)
        return 0;
    TZQuery q(conexao);
    // The permanent sequence sqrownum hands out the suffix, which keeps the names of simultaneous
    // uses apart.
    q.SQL().Add(QStringLiteral("SELECT NextVal('sqrownum') as SEQUEN"));
    q.Open();
    const int n = static_cast<int>(q.FieldByName(QStringLiteral("SEQUEN")).AsInteger());
    q.Close();
    // A temporary sequence is visible only to the session that created it, so the query that uses
    // it and the later drop must run on this same connection.
    const QString cria = QStringLiteral("CREATE TEMPORARY SEQUENCE SQROWNUMTEMP") + QString::number(n)
        + QStringLiteral(" INCREMENT 1 MINVALUE 1 CYCLE ;");
    // Inside the caller's transaction a failed statement would spoil it: the attempt runs
    // under a savepoint that is rolled back when it fails.
    const bool emTransacao = conexao->InTransaction();
    // PostgreSQL refuses SAVEPOINT outside a transaction, hence the test here and at the later
    // steps.
    if (emTransacao)
        conexao->ExecSQL(QStringLiteral("SAVEPOINT ZV_SQROWNUM"));
    try {
        conexao->ExecSQL(cria);
    } catch (const EDatabaseError&) {
        if (emTransacao)
            conexao->ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT ZV_SQROWNUM"));
        // A sequence of that number is still there (the number went round): drop it and
        // create it again; a second failure reaches the caller.
        try {
            ApagaSequenciaRownumUni(n, conexao);
        } catch (const EDatabaseError&) {
            // ROLLBACK TO keeps the savepoint itself, so it can be returned to a second time and
            // still be released at the end.
            if (emTransacao)
                conexao->ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT ZV_SQROWNUM"));
        }
        conexao->ExecSQL(cria);
    }
    if (emTransacao)
        conexao->ExecSQL(QStringLiteral("RELEASE SAVEPOINT ZV_SQROWNUM"));
    return n;
}

int CriaSequenciaRownum() { return g_tipoBanco == tbPostgreSQL ? CriaSequenciaRownumUni(ConexaoPadrao()) : 0; }

void ApagaSequenciaRownumUni(int n, TZConnection* conexao)
{
    if (g_tipoBanco != tbPostgreSQL)
        return;
    conexao->ExecSQL(QStringLiteral("DROP SEQUENCE SQROWNUMTEMP") + QString::number(n) + QStringLiteral(";"));
}

void ApagaSequenciaRownum(int n) { ApagaSequenciaRownumUni(n, ConexaoPadrao()); }

static void Executa(const QString& sql)
{
    TZConnection* c = ConexaoPadrao();
    // A missing default connection reaches the caller as a database error, like a failed
    // statement.
    if (!c)
        throw EDatabaseError(QStringLiteral("Conexão com o banco de dados não definida."));
    c->ExecSQL(sql);
}

void HabilitaTriggers(const QString& tabela, bool executa, QString& sql)
{
    // The text is returned in sql even when executa is false, so it can be shown or saved without
    // running. On Oracle, ALTER TABLE commits the open transaction when it runs.
    if (g_tipoBanco == tbOracle)
        sql = QStringLiteral("ALTER TABLE ") + tabela.toUpper() + QStringLiteral(" ENABLE ALL TRIGGERS");
    else if (g_tipoBanco == tbPostgreSQL)
        sql = QStringLiteral("SELECT ENABLETRIGGERS(LOWER('") + tabela + QStringLiteral("'));");
    else
        return;
    if (executa)
        Executa(sql);
}

void DesabilitaTriggers(const QString& tabela, bool executa, QString& sql)
{
    if (g_tipoBanco == tbOracle)
        sql = QStringLiteral("ALTER TABLE ") + tabela.toUpper() + QStringLiteral(" DISABLE ALL TRIGGERS");
    else if (g_tipoBanco == tbPostgreSQL)
        sql = QStringLiteral("SELECT DISABLETRIGGERS(LOWER('") + tabela + QStringLiteral("'));");
    else
        return;
    if (executa)
        Executa(sql);
}

void CriaChaveEstrangeira(const QString& tabela, const QString& restricao, const QString& colunas,
                          const QString& tabelaRef, const QString& colunasRef, bool executa, QString& sql)
{
    // Unlike the trigger functions, this one empties sql first, so an unsupported database gives
    // an empty text and not the caller's old one.
    sql.clear();
    if (g_tipoBanco != tbOracle && g_tipoBanco != tbPostgreSQL)
        return;
    // The column lists are comma-separated and matched by position: the first of colunas refers to
    // the first of colunasRef. The final semicolon goes only to PostgreSQL, since Oracle rejects
    // it in a single statement sent by a program.
    sql = QStringLiteral("ALTER TABLE ") + tabela.toUpper() + QStringLiteral(" ADD CONSTRAINT ") + restricao.toUpper()
        + QStringLiteral(" FOREIGN KEY (") + colunas.toUpper() + QStringLiteral(") REFERENCES ") + tabelaRef.toUpper()
        + QStringLiteral(" (") + colunasRef.toUpper() + (g_tipoBanco == tbPostgreSQL ? QStringLiteral(");") : QStringLiteral(")"));
    if (executa && !sql.trimmed().isEmpty())
        Executa(sql);
}

void RemoveRestricaoIvexipe(const QString& restricao, bool executa, QString& sql)
{
    sql.clear();
    if (g_tipoBanco != tbOracle && g_tipoBanco != tbPostgreSQL)
        return;
    sql = QStringLiteral("ALTER TABLE ZV_IVEXIPE DROP CONSTRAINT ") + restricao.toUpper();
    // CASCADE also drops what depends on the constraint, such as foreign keys that refer to it.
    // Oracle gets no such clause and refuses the drop in that case.
    if (g_tipoBanco == tbPostgreSQL)
        sql += QStringLiteral(" CASCADE;");
    if (executa && !sql.isEmpty())
        Executa(sql);
}

QString AdaptaExecute(const QString& texto)
{
    // The search is case-sensitive and wants a line break before the word and a blank after it;
    // other texts come back untouched.
    if (!texto.contains(QStringLiteral("\nEXECUTE ")))
        return texto;
    QString r = texto;
    const int p = r.indexOf(QStringLiteral("EXECUTE"));
    if (g_tipoBanco == tbOracle) {
        // The 7 is the length of "EXECUTE"; the rest of the line stays. "EXECUTE F(1)" becomes a
        // block holding "vTEMP:= F(1);", so what follows the word must be an expression that
        // returns a value.
        r.replace(p, 7, QStringLiteral("DECLARE ") + CRLF + QStringLiteral("vTEMP VARCHAR2(255);") + CRLF + QStringLiteral("BEGIN")
                            + CRLF + QStringLiteral("vTEMP:="));
        r += QStringLiteral(";") + CRLF + QStringLiteral("END;");
    } else if (g_tipoBanco == tbPostgreSQL) {
        r.replace(p, 7, QStringLiteral("SELECT"));
    }
    return r;
}

QString MontaSqlArvore(const QString& colunas, const QString& origem, const QString& colunaCodigo,
                       const QString& colunaPai, const QString& valorInicial, bool comNivel)
{
    if (g_tipoBanco == tbOracle) {
        QStringList l;
        QString sel = QStringLiteral("SELECT ");
        if (comNivel)
            sel += colunaCodigo + QStringLiteral(" as codigo, ") + colunaPai
                + QStringLiteral(" as codpai, level as nivel, rownum as ordem ");
        sel += colunas;
        l << sel;
        l << QStringLiteral("  FROM ") + origem;
        // PRIOR stands on the code: a row is a child when its parent column equals the code of the
        // row before it in the walk.
        l << QStringLiteral("CONNECT BY PRIOR (") + colunaCodigo + QStringLiteral(") = (") + colunaPai + QStringLiteral(")");
        if (!valorInicial.isEmpty())
            l << QStringLiteral("  START WITH (") + colunaCodigo + QStringLiteral(") = (") + valorInicial + QStringLiteral(")");
        else
            l << QStringLiteral("  START WITH (") + colunaPai + QStringLiteral(") is null ");
        return l.join(CRLF);
    }
    if (g_tipoBanco != tbPostgreSQL)
        return QString();
    QString cols = colunas;
    if (!cols.isEmpty()) {
        // The prefix is put in by plain text: "A,B" becomes " t.A,t.B". An expression with commas
        // inside, such as a function call, would get a "t." before its inner arguments too.
        cols.replace(QStringLiteral(","), QStringLiteral(",t."));
        cols = QStringLiteral(" t.") + cols;
    }
    // With no starting value the walk begins at an artificial row whose code is the text 'NULL'.
    // Rows without a parent get that same text as parent, so they hang under it and form the first
    // level.
    const QString inicio = valorInicial.isEmpty() ? QStringLiteral("NULL") : valorInicial;
    // This copy of origem goes inside the quoted argument of connectby; the join further down uses
    // the plain one.
    const QString origemDupla = TextoEntreAspas(origem);
    QString r = QStringLiteral("SELECT ");
    // Turns the artificial parent back into a real null. Subtracting 1 discounts the artificial
    // row, which takes order 1: the first real row, numbered 2, comes out as 1.
    if (comNivel)
        r += QStringLiteral("  c.conn_codigo as codigo, case c.conn_codpai when 'NULL' then null ") + CRLF
            + QStringLiteral("                               else c.conn_codpai") + CRLF
            + QStringLiteral("   end as codpai, c.level as nivel, c.ordem-1 as ordem , ");
    r += cols + CRLF;
    // connectby comes from the tablefunc extension and receives a subquery in place of a table
    // name, so quotes inside it are doubled. The table dual, which PostgreSQL does not have by
    // itself, must also exist in the database.
    r += QStringLiteral("  FROM connectby('(select to_char(") + QStringLiteral("''") + QStringLiteral("NULL") + QStringLiteral("''")
        + QStringLiteral(") as filho, ") + CRLF
        + QStringLiteral("                           to_char(null) as pai,") + CRLF
        + QStringLiteral("                           0 as ordem          ") + CRLF
        + QStringLiteral("                      from dual") + CRLF
        + QStringLiteral("                    union all  ") + CRLF
        + QStringLiteral("                    select to_char(") + colunaCodigo + QStringLiteral(") as filho,") + CRLF
        + QStringLiteral("                           coalesce(to_char(") + colunaPai + QStringLiteral("),") + QStringLiteral("''")
        + QStringLiteral("NULL") + QStringLiteral("''") + QStringLiteral(") as pai,") + CRLF
        + QStringLiteral("                           0 as ordem          ") + CRLF;
    // The 0 means no depth limit, and '~' separates the codes in the branch text.
    r += QStringLiteral(" from ") + origemDupla + QStringLiteral(" int) tab', 'filho', 'pai', 'ordem','") + inicio
        + QStringLiteral("', 0, '~')") + CRLF;
    // The walk returns only codes, so the join brings in the other columns of origem. The last
    // condition removes the artificial row.
    r += QStringLiteral("       AS c (conn_codigo VARCHAR, conn_codpai VARCHAR, level int, arvore text, ordem int)") + CRLF
        + QStringLiteral("       INNER JOIN ") + origem + QStringLiteral(" t ON c.conn_codigo  = (") + colunaCodigo
        + QStringLiteral(")") + CRLF + QStringLiteral(" where conn_codigo<>'NULL' ");
    return r;
}
