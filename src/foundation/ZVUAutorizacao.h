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

using TAutorizador = std::function<int(QString& filial, QString& codigo, int permissao, bool supervisor)>;

int AutorizaPermissao(QString& filial, QString& codigo, int permissao, bool supervisor);
void DefineAutorizador(TAutorizador autorizador);
