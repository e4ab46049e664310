#pragma once
// Many users saving at once.
//
// - The rows a save shares with other users' saves (stock balances, supplier x product
//   rows...) are locked at the start of its transaction in ascending key order, whatever
//   the order of the document's rows: two saves of the same items wait for each other
//   instead of deadlocking (TravaLinhasEmOrdem, TravaSaldosEmOrdem).
// - A save that the server ended anyway for a deadlock or a serialization failure is run
//   again by itself, at most twice (GravaRepetindoConflitos).
// - A statement waits a few seconds at most for a row another session holds (lock_timeout
//   on every PostgreSQL connection, EsperaBloqueioMs); the server's errors of this kind
//   reach the user in Portuguese (TextoErroServidor).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class Exception;
class TZConnection;

// SQLSTATE of the server's concurrency errors.
inline constexpr const char* SqlStateDeadlock = "40P01";
inline constexpr const char* SqlStateSerializacao = "40001";
inline constexpr const char* SqlStateBloqueio = "55P03";
inline constexpr const char* SqlStateChaveDuplicada = "23505";

// How long a statement of the program waits for a row or table another session holds
// before it gives up (PostgreSQL's lock_timeout, set on every connection as it opens).
int EsperaBloqueioMs();
void DefineEsperaBloqueioMs(int ms);

// The text of a server error as the user reads it: the concurrency errors in Portuguese
// (`comando` names the table in use), any other as the server worded it.
QString TextoErroServidor(const QString& texto, const QString& codigo, const QString& comando = QString());

// True for a save the server ended because another session wrote the same rows at the same
// time (a deadlock or a serialization failure): running it again may succeed.
bool ConflitoDeGravacao(const Exception& e);
// True when a statement gave up waiting for a row another session holds.
bool EsperaDeBloqueioEsgotada(const Exception& e);
// True when an insert found its key already stored.
bool ChaveDuplicada(const Exception& e);

// Locks, in the caller's transaction, the rows of `tabela` whose keys are given (each key's
// values in the order of `colunas`), in ascending key order whatever the order of `chaves`;
// repeated keys and rows that do not exist are passed over. Values reach SQL through
// SqlLiteral.
void TravaLinhasEmOrdem(TZConnection& conexao, const QString& tabela, const QStringList& colunas,
                        QList<QVariantList> chaves);

// The clause that ends a SELECT locking its rows for an update (on PostgreSQL leaving their
// keys free, so that other documents still refer to them meanwhile).
QString ClausulaTravaAtualizacao(const TZConnection& conexao);

// The stock balances (ZV_SAL) a save will move, each key CODFIL, FILMAT, CODMAT, CODCOR,
// CODTAM, CODMUL: the missing ones created empty (as the stock postings create them) and all
// locked, in key order, in the caller's transaction.
void TravaSaldosEmOrdem(TZConnection& conexao, QList<QVariantList> chaves);

// Locks the partner row of a purchase document's supplier for the rest of the caller's
// transaction: saves of notes of one supplier take turns (references to the partner stay free).
void TravaFornecedor(TZConnection& conexao, const QString& filfor, const QString& codfor);

// The kind of the supplier's document already stored under this note, read after the supplier
// is locked (TravaFornecedor): of two users saving the same note at once, the second sees the
// first one's once it commits. Empty when there is none.
QString DocumentoCompraGravado(TZConnection& conexao, const QString& filfor, const QString& codfor,
                               const QString& codser, const QString& subser, const QString& numnot);

// Runs a save that opens and commits its own transaction; when the server ends it for a
// deadlock or a serialization failure (ConflitoDeGravacao), the save runs again, at most
// twice more, before the error goes up. Inside a caller's transaction it runs once: the
// whole transaction would have to run again.
void GravaRepetindoConflitos(TZConnection* conexao, const std::function<void()>& grava);
