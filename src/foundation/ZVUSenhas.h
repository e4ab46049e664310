#pragma once
// The program's password policy and the checks made around a user's session: the rules a
// new password must meet, expiry, the change of the program and database passwords
// together, and the maintenance and difference-account checks of the login. All run on
// the session's connection (ConexaoPadrao); nicknames and passwords reach the server only
// as bound values.
#include <QString>

// Empty when the password is acceptable, else the message of the first rule it breaks.
// Raises only when the related-names query fails.
QString ValidaRegrasSenha(const QString& apelido, const QString& senha, const QString& confirmacao);

// True when passwords expire (ZV_CFG.EXPIRAR_SENHA >= 1) and the server's date and time is
// at or after the user's VALSEN (an empty VALSEN or an unknown nickname counts as expired).
bool VerificaSenhaExpirada(const QString& apelido);

// Changes the user's password in ZV_USU (digest, validity) and, for a database user of the
// same name, in the database. Empty on success, else the error text; never raises.
QString AlteraSenhaSistema(const QString& apelido, const QString& novaSenha);

// True when the database has a login of exactly that name.
bool ExisteUsuarioBanco(const QString& nome);

// True when the session must not go on (database under maintenance, or the check failed);
// the reason is shown to the user.
bool VerificaManutencao();

// True when the user has a difference account (FILDIF, SEQDIF, TIPDIF); otherwise warns.
bool VerificaContaDiferenca(const QString& apelido);
