#pragma once
// Authorisation of an operation under a permission the session's user may lack: another
// user (usually a supervisor) identifies himself and the operation goes on when he holds
// the permission. Features call AutorizaPermissao; the program's authorisation dialog
// registers itself here (DefineAutorizador) at start-up, and tests register the real
// dialog with a script the same way.
//
//     QString filial = FilialUsuario, codigo = CodigoUsuario;   // the last authoriser, kept
//     if (AutorizaPermissao(filial, codigo, 381, true) == 0) { ... authorised ... }
//
// Results: 0 authorised (filial and codigo hold who authorised), 1 refused, 2 cancelled.
// With nothing registered the answer is 2 (nobody can authorise).
#include <QString>
#include <functional>

class TZQuery;

using TAutorizador = std::function<int(QString& filial, QString& codigo, int permissao, bool supervisor)>;

int AutorizaPermissao(QString& filial, QString& codigo, int permissao, bool supervisor);
void DefineAutorizador(TAutorizador autorizador);

// The same with the authoriser's permission string ('S' at position n grants n), for
// callers that look at other permissions of the one who authorised. With only a plain
// authoriser registered the string stays empty.
using TAutorizadorPermissoes =
    std::function<int(QString& filial, QString& codigo, QString& permissoes, int permissao, bool supervisor)>;
int AutorizaPermissoes(QString& filial, QString& codigo, QString& permissoes, int permissao, bool supervisor);
void DefineAutorizadorPermissoes(TAutorizadorPermissoes autorizador);

// Only the credentials: whoever the dialog accepts, with his permission string, for callers
// that decide on the permission themselves. 0 given, 2 cancelled (or no dialog registered).
using TSolicitaCredenciais = std::function<int(QString& filial, QString& codigo, QString& permissoes, bool supervisor)>;
int SolicitaCredenciais(QString& filial, QString& codigo, QString& permissoes, bool supervisor);
void DefineSolicitaCredenciais(TSolicitaCredenciais solicita);

// The dialog's buffer of pending authorisation rows (ZV_AUT rows not yet written, which the
// dialog lists while it asks): reopened empty with `reabre`. Null when no dialog registered.
using TListaAutorizacoes = std::function<TZQuery*(bool reabre)>;
TZQuery* ListaAutorizacoes(bool reabre = false);
void DefineListaAutorizacoes(TListaAutorizacoes lista);
