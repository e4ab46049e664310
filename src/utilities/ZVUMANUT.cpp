/*
 * Runs a transaction's repair script statement by statement and reports the outcome as SQL
 * comments. ExecutaScript strips comments, splits the text at semicolons, records the transaction
 * in ZV_LID before the first statement, and after the last one checks the cash entries in ZV_OPE.
 * Two paths lead to failure: an exception stops the run at once, while problems gathered in
 * `falha` are reported at the end; both roll back. A transaction the caller had already opened is
 * neither committed nor rolled back here, so the caller must end it according to the result.
 */
#include "ZVUMANUT.h"

#include "ZVDMANUT.h"
#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUTransacao.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <libpq-fe.h>

namespace {
const QString QuebraLinha = QStringLiteral("\r\n");
// The marks are kept in capitals because ComecaComMarcaIgnora compares them with upper-cased text.
// Spacing inside them has to match exactly.
const QString MarcaIgnora1 = QStringLiteral("/*IGNORE 0*/");
const QString MarcaIgnora2 = QStringLiteral("/*IGNORE=0*/");

bool ComecaComMarcaIgnora(const QString& texto)
{
    const QString t = texto.trimmed().toUpper();
    return t.startsWith(MarcaIgnora1) || t.startsWith(MarcaIgnora2);
}

// "-- " in front of every line of the text.
QString ComoComentario(const QString& texto)
{
    QStringList linhas = QString(texto).replace(QuebraLinha, QStringLiteral("\n")).split(QLatin1Char('\n'));
    for (QString& l : linhas)
        l = QStringLiteral("-- ") + l;
    return linhas.join(QuebraLinha);
}

// The failure text as the result: every line that is not yet a comment becomes one, so the
// script the result is appended to stays runnable.
QString ResultadoComentado(const QString& falha)
{
    // Both line endings are reduced to one before splitting, so no stray carriage return is left
    // in a line. Empty lines stay empty and existing comments keep a single "-- ".
    QStringList linhas = QString(falha).replace(QuebraLinha, QStringLiteral("\n")).split(QLatin1Char('\n'));
    for (QString& l : linhas)
        if (!l.isEmpty() && !l.startsWith(QLatin1String("--")))
            l = QStringLiteral("-- ") + l;
    return linhas.join(QuebraLinha);
}

QString DataHoraServidor(TZConnection* conexao)
{
    const QVariant v = conexao->ExecSQLScalar(QStringLiteral("SELECT AGORA() AS DATHOR FROM DUAL"));
    return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

// An amount in the default text form of a numeric field: decimal comma, no needless zeros.
QString TextoValor(const QVariant& v) { return CurrencyDeVariant(v).ParaTexto().replace(QLatin1Char('.'), QLatin1Char(',')); }

// Null and blank text both become null, so an empty counter is not stored as 0.
QVariant Inteiro(const QVariant& v)
{
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return QVariant();
    return QVariant(v.toLongLong());
}

// Keeps null as null; toString alone would turn it into an empty string.
QVariant Texto(const QVariant& v) { return v.isNull() ? QVariant() : QVariant(v.toString()); }

// Records the transaction in ZV_LID with its values typed as the table keeps them.
void InsereTransacao(TZConnection* conexao, const TTransacaoPDV& t)
{
    static const QStringList inteiros = {QStringLiteral("TRN_ID"), QStringLiteral("RELEAS"), QStringLiteral("VERBAS"),
                                         QStringLiteral("CONGNF"), QStringLiteral("CONGRG"), QStringLiteral("CONCDC"),
                                         QStringLiteral("CONCOO"), QStringLiteral("CONCCF"), QStringLiteral("BUILD")};
    const QStringList& colunas = ColunasTransacaoPDV();
    TZQuery q(conexao);
    // Column list and parameter names come from the same list, so they cannot drift apart:
    // (CODFIL,NUMECF,...) is matched by (:CODFIL,:NUMECF,...).
    q.SQL().Add(QStringLiteral("INSERT INTO ZV_LID (") + colunas.join(QLatin1Char(',')) + QStringLiteral(")"));
    q.SQL().Add(QStringLiteral("VALUES (:") + colunas.join(QStringLiteral(",:")) + QStringLiteral(")"));
    for (const QString& c : colunas) {
        const QVariant v = t.Valor(c);
        TZParam& p = q.ParamByName(c);
        // Columns not named in one of these branches are bound as text, so a new numeric or date
        // column in ColunasTransacaoPDV needs its own case here.
        if (inteiros.contains(c))
            p.SetValue(Inteiro(v));
        else if (c == QLatin1String("DATHOR"))
            p.SetValue(v.isNull() ? QVariant() : QVariant(v.toDateTime()));
        else if (c == QLatin1String("DATFIS"))
            p.SetValue(v.isNull() ? QVariant() : QVariant(v.toDate()));
        else if (c == QLatin1String("VLROPE"))
            p.SetValue(v.isNull() ? QVariant() : CurrencyDeVariant(v).ParaVariant());
        else
            p.SetValue(Texto(v));
    }
    q.ExecSQL();
}

// The rows-touched check of a data-changing statement (the first 16 characters decide).
void ConfereLinhasAfetadas(const QString& instrucao, int linhas, const QString& falha)
{
    // For "update ZV_OPE set ..." the sample is "UPDATE ZV_OPE SE", which selects the UPDATE
    // message. A statement whose sample holds none of the three words passes even with no rows
    // touched. `falha` is appended so that an earlier ZV_LID problem is not lost when the
    // exception replaces the result.
    const QString inicio = instrucao.trimmed().toUpper().left(16);
    if (linhas >= 1)
        return;
    if (inicio.contains(QLatin1String("INSERT")))
        throw EMyException(QStringLiteral("INSERT não incluiu nenhuma linha") + falha);
    if (inicio.contains(QLatin1String("UPDATE")))
        throw EMyException(QStringLiteral("UPDATE não atualizou nenhuma linha") + falha);
    if (inicio.contains(QLatin1String("DELETE")))
        throw EMyException(QStringLiteral("DELETE não excluiu nenhuma linha") + falha);
}

bool Preenchido(const QVariant& v) { return !v.isNull() && !v.toString().trimmed().isEmpty(); }

// The cash check after the last statement: the transaction's credits must equal its debits
// and reach its value. Appends the failures to `falha`.
void ConfereCaixa(TZConnection* conexao, const TTransacaoPDV& t, int instrucoes, QString& falha)
{
    // Branch, ECF and transaction number form the key of both queries below; if one is missing
    // there is nothing to look up and the check is skipped.
    if (!Preenchido(t.Valor(QStringLiteral("CODFIL"))) || !Preenchido(t.Valor(QStringLiteral("NUMECF")))
        || !Preenchido(t.Valor(QStringLiteral("TRN_ID"))))
        return;
    auto chave = [&](TZQuery& q) {
        q.ParamByName(QStringLiteral("CODFIL")).SetValue(t.Valor(QStringLiteral("CODFIL")).toString());
        q.ParamByName(QStringLiteral("NUMECF")).SetValue(t.Valor(QStringLiteral("NUMECF")).toString());
        q.ParamByName(QStringLiteral("TRN_ID")).SetValue(Inteiro(t.Valor(QStringLiteral("TRN_ID"))));
    };
    TZQuery lid(conexao);
    lid.SQL().Add(QStringLiteral("SELECT ABS(VLROPE) AS VLROPE FROM ZV_LID"));
    lid.SQL().Add(QStringLiteral(" WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF AND TRN_ID = :TRN_ID"));
    chave(lid);
    lid.Open();
    if (lid.IsEmpty())
        return;
    TZQuery ope(conexao);
    // Entries are split by sign and both sums come out positive: -50, 30 and 20 give VLRDEB 50 and
    // VLRCRE 50, which balance.
    ope.SQL().Add(QStringLiteral("SELECT SUM(CASE WHEN VLROPE < 0 THEN ABS(VLROPE) ELSE 0 END) AS VLRDEB,"));
    ope.SQL().Add(QStringLiteral("       SUM(CASE WHEN VLROPE > 0 THEN VLROPE ELSE 0 END) AS VLRCRE"));
    ope.SQL().Add(QStringLiteral("  FROM ZV_OPE"));
    ope.SQL().Add(QStringLiteral(" WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF AND TRN_ID = :TRN_ID"));
    // The GROUP BY matters even for a single key: without it the sums would return one row of
    // nulls when ZV_OPE has no entries, and the IsEmpty test below would not end the check.
    ope.SQL().Add(QStringLiteral(" GROUP BY CODFIL, NUMECF, TRN_ID"));
    chave(ope);
    ope.Open();
    if (ope.IsEmpty())
        return;
    const QString cabecalho = QuebraLinha + QStringLiteral("-- Tentativa realizada em ") + DataHoraServidor(conexao) + QuebraLinha
        + QStringLiteral("-- Instrução ") + QString::number(instrucoes) + QuebraLinha;
    const Currency debitos = ope.FieldByName(QStringLiteral("VLRDEB")).AsCurrency();
    const Currency creditos = ope.FieldByName(QStringLiteral("VLRCRE")).AsCurrency();
    const QVariant debito = ope.FieldByName(QStringLiteral("VLRDEB")).Value();
    const QVariant credito = ope.FieldByName(QStringLiteral("VLRCRE")).Value();
    // The two tests are independent and can both report: debits 50, credits 30 and a value of 50
    // fail each of them. Credits above the value are accepted as long as they equal the debits.
    if (creditos != debitos)
        falha += cabecalho + QStringLiteral("-- Erro de diferença entre valores de Operação de Caixa. - Débitos (")
            + TextoValor(debito) + QStringLiteral(") e Créditos (") + TextoValor(credito) + QStringLiteral(").") + QuebraLinha;
    if (creditos < CurrencyDeVariant(t.Valor(QStringLiteral("VLROPE"))))
        falha += cabecalho + QStringLiteral("-- Erro de diferença entre valores de Operação de Caixa.(")
            + TextoValor(t.Valor(QStringLiteral("VLROPE"))) + QStringLiteral(") <> (") + TextoValor(credito)
            + QStringLiteral(").") + QuebraLinha;
}

// After a statement sent straight to the connection: when it ended the transaction the run
// opened (a script's own ROLLBACK), the statements after it run in a new one, so a later
// failure still undoes them (without it PostgreSQL would commit each of them on its own).
void ContinuaTransacao(TZConnection* conexao, bool abriu)
{
    if (!abriu || TransacaoAbertaNoServidor(conexao))
        return;
    conexao->Rollback();  // the connection object still counts the ended transaction
    conexao->StartTransaction();
}

// Ends the run's transaction: commit only an open transaction of ours with no failure.
void EncerraTransacao(TZConnection* conexao, bool abriu, bool confirma)
{
    if (!abriu)
        return;
    // The server is asked again because a script may have ended the transaction by itself; in that
    // case the rollback only brings the connection object back in step.
    if (confirma && TransacaoAbertaNoServidor(conexao))
        conexao->Commit();
    else
        conexao->Rollback();
}
}  // namespace

// One list serves reading the row and writing ZV_LID, so a column added here must exist in that
// table.
const QStringList& ColunasTransacaoPDV()
{
    static const QStringList c = {
        QStringLiteral("CODFIL"), QStringLiteral("NUMECF"), QStringLiteral("TRN_ID"), QStringLiteral("DATHOR"),
        QStringLiteral("CODSER"), QStringLiteral("CUPFIS"), QStringLiteral("TIPOPE"), QStringLiteral("VLROPE"),
        QStringLiteral("VERSAO"), QStringLiteral("RELEAS"), QStringLiteral("VERBAS"), QStringLiteral("CONGNF"),
        QStringLiteral("CONGRG"), QStringLiteral("CONCDC"), QStringLiteral("TIPDOC"), QStringLiteral("CONCOO"),
        QStringLiteral("CONCCF"), QStringLiteral("FILPED"), QStringLiteral("TIPPED"), QStringLiteral("NUMPED"),
        QStringLiteral("BUILD"), QStringLiteral("DATFIS")};
    return c;
}

TTransacaoPDV TTransacaoPDV::DaLinha(TZQuery& linha)
{
    TTransacaoPDV t;
    // Columns the row does not have are left out of `valores` rather than stored as null.
    for (const QString& c : ColunasTransacaoPDV())
        if (TZField* f = linha.FindField(c))
            t.valores.insert(c, f->Value());
    return t;
}

QStringList LimpaLinhasScript(const QString& script)
{
    QStringList linhas = QString(script).replace(QuebraLinha, QStringLiteral("\n")).split(QLatin1Char('\n'));
    for (QString& l : linhas) {
        // A line opening with an ignore mark is kept whole, since the mark is itself a block
        // comment and would be cut off. The mark therefore has to stand at the start of its line;
        // after other text it is removed like any comment.
        if (l.isEmpty() || ComecaComMarcaIgnora(l))
            continue;
        const qsizetype traco = l.indexOf(QLatin1String("--"));
        const qsizetype bloco = l.indexOf(QLatin1String("/*"));
        qsizetype corte = -1;
        if (traco >= 0 && bloco >= 0)
            corte = std::min(traco, bloco);
        else
            corte = std::max(traco, bloco);
        if (corte >= 0)
            l.truncate(corte);
    }
    return linhas;
}

QStringList SeparaInstrucoesScript(const QStringList& linhas)
{
    QStringList instrucoes;
    QString atual;
    for (const QString& l : linhas) {
        for (const QChar c : l) {
            // A statement is stored only when its semicolon arrives, so text after the last one is
            // not returned. Two semicolons in a row yield an empty statement, which still counts
            // in the numbering.
            if (c == QLatin1Char(';')) {
                instrucoes << atual;
                atual.clear();
            } else {
                atual += c;
            }
        }
        // The blank stands in for the line break: "UPDATE A" followed by "SET B = 1;" becomes
        // "UPDATE A SET B = 1" instead of running the words together.
        if (!l.endsWith(QLatin1Char(' ')))
            atual += QLatin1Char(' ');
    }
    return instrucoes;
}

bool TransacaoAbertaNoServidor(TZConnection* conexao)
{
    if (!conexao || !conexao->Connected())
        return false;
    // PostgreSQL is asked through libpq because a ROLLBACK inside a script ends the transaction
    // without the connection object noticing, and InTransaction would still say yes.
    if (conexao->Provider() == TZProvider::PostgreSQL) {
        QSqlDatabase db = QSqlDatabase::database(conexao->NomeConexaoQt(), false);
        const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
        const QByteArray tipo = h.isValid() ? QByteArray(h.typeName()) : QByteArray();
        // The type name is checked first because the cast below is valid only if the handle holds
        // a PGconn pointer; otherwise the function falls back to InTransaction.
        if (tipo.contains("PGconn") || tipo.contains("pg_conn")) {
            PGconn* pg = *static_cast<PGconn* const*>(h.constData());
            const PGTransactionStatusType s = pg ? PQtransactionStatus(pg) : PQTRANS_UNKNOWN;
            // A transaction in error counts as open: the server refuses further statements in it
            // until it is ended, so it still needs its rollback.
            return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
        }
    }
    return conexao->InTransaction();
}

void ExecutaScript(TZConnection* conexao, const TTransacaoPDV& transacao, const QString& script, QString& resultado)
{
    resultado.clear();
    const QStringList linhas = LimpaLinhasScript(script);
    // Checked after comments are stripped, so a semicolon inside one does not count, and before a
    // transaction is opened, so this return leaves nothing to close.
    if (!linhas.join(QLatin1Char('\n')).contains(QLatin1Char(';'))) {
        resultado = QStringLiteral("-- Não foi encontrado \";\".");
        return;
    }
    const QStringList instrucoes = SeparaInstrucoesScript(linhas);
    // Remembered for the whole run: only a transaction started here may be restarted, committed or
    // rolled back by it.
    const bool abriu = !conexao->InTransaction();
    if (abriu)
        conexao->StartTransaction();
    QString falha;
    // The run's own statement query (and its own ZV_LID insertion): no rows-affected count
    // or parameter is left over from an earlier run.
    TZQuery instrucao(conexao);
    instrucao.Name = QStringLiteral("Instrucao");
    // Script text is sent as written; a colon in a literal such as '10:30' must not be taken for a
    // parameter.
    instrucao.ParamCheck = false;
    int numero = 0;
    for (QString texto : instrucoes) {
        ++numero;
        try {
            // Read before the mark is replaced by a blank, because the rows-touched check further
            // down still needs to know it was there.
            const bool ignora = ComecaComMarcaIgnora(texto);
            if (ignora) {
                texto.replace(MarcaIgnora1, QStringLiteral(" "), Qt::CaseInsensitive);
                texto.replace(MarcaIgnora2, QStringLiteral(" "), Qt::CaseInsensitive);
            }
            // The ZV_LID record goes in ahead of the first statement, within the same transaction.
            // A failure here does not stop the loop: it fills `falha`, which keeps ordinary
            // statements from being sent, while those with EXECUTE or ROLLBACK still are, and
            // turns the final commit into a rollback.
            if (numero == 1)
                ExecutaPassoTolerado(
                    conexao, [&] { InsereTransacao(conexao, transacao); },
                    [&](const Exception& e) {
                        falha = QuebraLinha + QStringLiteral("Instrução: ") + QString::number(numero) + QuebraLinha
                            + QStringLiteral("Tentativa realizada em ") + DataHoraServidor(conexao) + QuebraLinha
                            + QStringLiteral("Registro já existe em ZV_LID. ")
                            + QString(e.Message()).replace(QuebraLinha, QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
                    });
            // The words are searched for anywhere in the statement, so one that merely mentions
            // ROLLBACK also takes the direct path.
            const QString maiusculo = texto.trimmed().toUpper();
            if (maiusculo.contains(QLatin1String("EXECUTE ")) || maiusculo.contains(QLatin1String("ROLLBACK"))) {
                // Trimmed: a statement on a later line begins with the blank that joined it
                // to the one before, and EXECUTE is only turned into a call at a line's start.
                conexao->ExecSQL(AdaptaExecute(QStringLiteral("\n") + texto.trimmed()));
                ContinuaTransacao(conexao, abriu);
            } else if (falha.isEmpty() && !maiusculo.isEmpty()) {
                // An empty statement (";;") is not sent: the server would refuse it, and it
                // changes nothing.
                instrucao.SQL().SetText(texto);
                instrucao.ExecSQL();
            }
            if (!ignora)
                ConfereLinhasAfetadas(texto, instrucao.RowsAffected(), falha);
        } catch (const std::exception& e) {
            // The number counts from 1 in script order, empty statements included. The message is
            // commented out line by line, and the remaining statements are not run.
            resultado = QStringLiteral("-- Instrução número: ") + QString::number(numero) + QuebraLinha
                + ComoComentario(MensagemExcecao(e)) + QuebraLinha;
            EncerraTransacao(conexao, abriu, false);
            return;
        }
    }
    // Runs before the commit so that an imbalance can still undo everything. An exception here
    // reaches the caller after the rollback, unlike a statement's error, which is returned in
    // `resultado`.
    try {
        ConfereCaixa(conexao, transacao, numero, falha);
    } catch (...) {
        EncerraTransacao(conexao, abriu, false);
        throw;
    }
    EncerraTransacao(conexao, abriu, falha.isEmpty());
    // An empty `falha` gives an empty `resultado`, which is how the caller recognises success.
    resultado = ResultadoComentado(falha);
}

void ExecutaScript(const QString& script, QString& resultado)
{
    // The transaction values are copied from the row the list query stands on, so the list has to
    // be positioned on the script's own row before this call.
    TZQuery* lista = CriaDmManutencaoScripts()->qrDin_LCF;
    ExecutaScript(lista->Connection(), TTransacaoPDV::DaLinha(*lista), script, resultado);
}
