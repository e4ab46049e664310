#pragma once
// The program's password policy and the checks made around a user's session: the rules a
// new password must meet, expiry, the change of the program and database passwords
// together, and the maintenance and difference-account checks of the login. All run on
// the session's connection (ConexaoPadrao); nicknames and passwords reach the server only
// as bound values.
#include <QString>

class TZConnection;

// Empty when the password is acceptable, else the message of the first rule it breaks.
// Raises only when the related-names query fails.
QString ValidaRegrasSenha(const QString& apelido, const QString& senha, const QString& confirmacao);

// True when passwords expire (ZV_CFG.EXPIRAR_SENHA >= 1) and the server's date and time is
// at or after the user's VALSEN (an empty VALSEN or an unknown nickname counts as expired);
// where they do not expire, only for the default password given expired to a new user.
bool VerificaSenhaExpirada(const QString& apelido);

// Whether a typed password is the user's, asked of the database without reading the digests:
// the program's digest, or for a user who still has only the older pair, that pair (then
// `soParAntigo`, when given, is set).
bool ConfereSenhaUsuario(const QString& apelido, const QString& digesto, const QString& senha1 = QString(),
                         const QString& senha2 = QString(), bool* soParAntigo = nullptr);

// Changes the user's password in ZV_USU (digest, validity) and, for a database user of the
// same name, in the database. Empty on success, else the error text; never raises.
QString AlteraSenhaSistema(const QString& apelido, const QString& novaSenha);

// The columns of ZV_USU but the password digests, prefixed "USU." and joined by commas, for
// statements that read a user's whole row (logins may not read the digests).
QString ColunasUsuarioSemSenhas(TZConnection* db);

// Gives the user the configured default password (seguranca.ini), already expired: the first
// login with it asks for a new one, and it never opens a second session. Empty on success,
// else the error text; never raises.
QString DefineSenhaPadraoExpirada(const QString& apelido);

// True when the database has a login of exactly that name.
bool ExisteUsuarioBanco(const QString& nome);

// True when the session must not go on (database under maintenance, or the check failed);
// the reason is shown to the user.
bool VerificaManutencao();

// True when the user has a difference account (FILDIF, SEQDIF, TIPDIF); otherwise warns.
bool VerificaContaDiferenca(const QString& apelido);
