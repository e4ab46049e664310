#pragma once
// The runner of the point-of-sale transaction scripts (ZV_LCF.MSGERR).
//
// ExecutaScript runs the script of one pending transaction in one transaction of the
// connection: it records the transaction in ZV_LID (once, before the first statement), runs
// the script's statements one by one, checks that each data-changing statement touched a
// row and that the transaction's cash operations (ZV_OPE) balance, and commits only when all
// of that passed. The answer is a result text: empty on success, otherwise comment lines
// ("-- ...") that explain the failure and that the caller appends to the script, so the
// script stays runnable and its next try shows why the last one failed.
//
// How the script is read:
//   - a line beginning with "/*IGNORE 0*/" or "/*IGNORE=0*/" is kept whole; any other line
//     is cut at its first "--" or "/*" (a block comment ends at the end of its line);
//   - each ";" ends a statement (numbered from 1); the lines of a statement are joined by a
//     blank; text after the last ";" never runs;
//   - a statement beginning with an IGNORE marker may touch no row; any other INSERT,
//     UPDATE or DELETE (in its first 16 characters) that touches none fails the run;
//   - statements holding "EXECUTE " or "ROLLBACK" go straight to the connection (a leading
//     EXECUTE becomes the dialect's call of a stored routine); a script's own ROLLBACK undoes
//     what ran before it (the ZV_LID row included), and the statements after it run in a new
//     transaction of the runner, committed or rolled back as the run ends;
//   - an empty statement (";;") is not sent.
//
//     QString resultado;
//     ExecutaScript(script, resultado);          // the current row of the scripts list
//     if (!resultado.isEmpty()) script += " \r\n" + resultado;
#include "ZVUZelvarException.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

class TZConnection;
class TZQuery;

// A statement of a script that touched no row.
class EMyException : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EMyException"); }
};

// The columns of a ZV_LCF row that the runner records in ZV_LID, in the insert's order.
const QStringList& ColunasTransacaoPDV();

// One point-of-sale transaction as the runner records it: the values of those columns, by
// column name (absent or null values are written as NULL).
struct TTransacaoPDV {
    QVariantMap valores;
    QVariant Valor(const QString& coluna) const { return valores.value(coluna); }
    // The values of the dataset's current row.
    static TTransacaoPDV DaLinha(TZQuery& linha);
};

// The script's lines after the comments are cut (see the file comment).
QStringList LimpaLinhasScript(const QString& script);
// The statements of the cleaned lines, in order, without their ";".
QStringList SeparaInstrucoesScript(const QStringList& linhas);

// Runs the script for the transaction on the connection (see the file comment). Errors of
// the script's statements end in the result text and a rollback; an error of the cash
// check's own queries rolls back and reaches the caller. The runner opens the transaction
// when none is open and ends only one it opened.
void ExecutaScript(TZConnection* conexao, const TTransacaoPDV& transacao, const QString& script, QString& resultado);
// The same for the current row of dmManutencaoScripts' list, on the list's connection.
void ExecutaScript(const QString& script, QString& resultado);

// True when the connection holds an open transaction on the server (a script's own
// ROLLBACK ends it without the connection object knowing).
bool TransacaoAbertaNoServidor(TZConnection* conexao);
