#pragma once
// The one scoped transaction guard of the program.
//
// A block that writes to the database opens its work with a TTransacaoEscopo on the
// connection. The guard starts a transaction only when none is open; Commit() commits
// it only when this guard opened it; a guard that leaves its scope without Commit()
// rolls back only what it opened. A caller's transaction is never committed nor rolled
// back by code that did not open it: inside one, the guard does nothing, and an error
// simply travels up to the code that owns the transaction.
//
//     TTransacaoEscopo t(*conexao);
//     q.ExecSQL(); outra.ApplyUpdates();
//     t.Commit();                 // database first ...
//     q.CommitUpdates();          // ... then the cached updates are marked as applied
//
// Handing the transaction over: a routine that must return with its work still open (the
// caller commits it together with its own) gives its guard away with Entrega() into a
// guard of the caller. Ownership passes with it: the routine's guard no longer ends
// anything, and the caller's guard commits it on Commit() or rolls it back on leaving its
// scope, so no path leaves the transaction dangling.
//
//     TTransacaoEscopo recebida;                    // empty: owns nothing yet
//     if (Rotina(recebida)) { ...; recebida.Commit(); }
//     ...
//     bool Rotina(TTransacaoEscopo& saida) {
//         TTransacaoEscopo t(*con); ...; saida = t.Entrega(); return true; }
class TZConnection;

class TTransacaoEscopo {
public:
    explicit TTransacaoEscopo(TZConnection& conexao);
    // Null or disconnected connection: the guard does nothing.
    explicit TTransacaoEscopo(TZConnection* conexao);
    // An empty guard: owns nothing until a transaction is handed to it.
    TTransacaoEscopo() = default;
    ~TTransacaoEscopo();
    TTransacaoEscopo(const TTransacaoEscopo&) = delete;
    TTransacaoEscopo& operator=(const TTransacaoEscopo&) = delete;
    // Moving passes ownership: the source owns nothing afterwards. Assigning an owning guard
    // into a guard that still owns another open transaction rolls that one back first.
    // Assigning a guard that owns nothing into one that owns a transaction changes nothing:
    // a hand-over from inside the caller's own transaction never ends or replaces it.
    TTransacaoEscopo(TTransacaoEscopo&& outro) noexcept;
    TTransacaoEscopo& operator=(TTransacaoEscopo&& outro) noexcept;

    // Hands the transaction this guard opened to the caller: the returned guard owns it,
    // this one owns nothing. Inside a caller's transaction the returned guard owns nothing
    // either (it was never ours to end).
    TTransacaoEscopo Entrega();

    // Commits when this guard opened the transaction; does nothing otherwise.
    void Commit();
    // Rolls back now when this guard opened the transaction (and it is still open).
    void Rollback();
    // True when this guard started the transaction (or was handed it) and still owns it.
    bool Abriu() const { return m_abriu; }

private:
    void Desfaz() noexcept;
    TZConnection* m_conexao = nullptr;
    bool m_abriu = false;
};

// A step of a save that may fail without ending the save ("shows the error and goes on").
//
// On PostgreSQL a failed statement spoils the whole transaction unless it ran under a
// savepoint, so every such step runs through this helper: inside the caller's transaction
// the step runs under a savepoint; when it fails, the database is rolled back to the
// savepoint (the step's own writes are undone, the rest of the save stands), the failure
// goes to `aoFalhar` and false is returned; the save then goes on and commits the rest.
// Outside a transaction the step simply runs. Exceptions that are not the program's own
// (Exception and its kind) are not caught.
//
//     TTransacaoEscopo t(*con);
//     itens->ApplyUpdates();
//     ExecutaPassoTolerado(con, [&] { con->ExecSQL(sqlOpcional); }, MostraErroPasso);
//     t.Commit();
//
// MostraErroPasso shows the error (MostraMensagem, kind 0, which also logs it);
// RegistraErroPasso only writes it to the error log (steps that fail without a word).
#include <functional>
class Exception;
bool ExecutaPassoTolerado(TZConnection* conexao, const std::function<void()>& passo,
                          const std::function<void(const Exception&)>& aoFalhar);
void MostraErroPasso(const Exception& e);
void RegistraErroPasso(const Exception& e);
