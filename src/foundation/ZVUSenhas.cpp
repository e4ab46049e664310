#include "ZVUSenhas.h"
#include "ZVUTransacao.h"

#include "ZVUConfigSeguranca.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"
#include "ZVUUsuarios.h"
#include "ZVUUsuariosBanco.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

bool Alfanumerico(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

int Classe(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return 1;
    if (u >= 'a' && u <= 'z')
        return 2;
    if (u >= 'A' && u <= 'Z')
        return 3;
    return 0;
}

bool TemSequencia(const QString& s)
{
    for (int i = 0; i + 2 < s.size(); ++i) {
        const int k = Classe(s[i]);
        if (k == 0 || Classe(s[i + 1]) != k || Classe(s[i + 2]) != k)
            continue;
        const int a = s[i].unicode(), b = s[i + 1].unicode(), c = s[i + 2].unicode();
        if ((b == a + 1 && c == b + 1) || (b == a - 1 && c == b - 1))
            return true;
    }
    return false;
}

bool TemRepeticao(const QString& s)
{
    for (int i = 0; i + 2 < s.size(); ++i)
        if (s[i] == s[i + 1] && s[i + 1] == s[i + 2])
            return true;
    return false;
}

bool TemNomeRelacionado(const QString& apelido, const QString& senha)
{
    static const char* const valores[] = {
        "to_char(CON.DATNAS,'ddmm')", "to_char(CON.CONTAT)", "to_char(CON.TELCON)", "to_char(CON.CELCON)",
        "to_char(CON.NUMFAX)", "to_char(CON.NOMTRA)", "to_char(CLI.ID_DAT,'ddmm')", "to_char(CLI.ATU_EM,'ddmm')",
        "to_char(CLI.DATOPE,'ddmm')", "to_char(CLI.DATNAS,'ddmm')", "to_char(CLI.ULTCOM,'ddmm')",
        "to_char(CLI.NASCON,'ddmm')", "to_char(CLI.NUMDOC)", "to_char(CLI.NOMCLI)", "to_char(CLI.ULTNOM)",
        "to_char(CLI.INSEST)", "to_char(USU.NOMUSU)", "to_char(USU.APEUSU)", "to_char(USU.FILCLI)",
        "to_char(USU.CODCLI)"};
    TZQuery q(ConexaoPadrao());
    q.SQL().Add(QStringLiteral("SELECT 'TRUE' as EXISTE"));
    q.SQL().Add(QStringLiteral("  FROM ZV_USU USU LEFT JOIN ZV_CLI CLI ON USU.FILCLI = CLI.FILCLI"));
    q.SQL().Add(QStringLiteral("AND USU.CODCLI = CLI.CODCLI"));
    q.SQL().Add(QStringLiteral("LEFT JOIN ZV_CON CON on CON.FILCLI = CLI.FILCLI"));
    q.SQL().Add(QStringLiteral("AND CON.CODCLI = CLI.CODCLI"));
    q.SQL().Add(QStringLiteral(" WHERE USU.APEUSU = :APEUSU"));
    QStringList condicoes;
    for (const char* v : valores)
        condicoes << QString::fromLatin1(v) + QStringLiteral(" LIKE :PADRAO");
    q.SQL().Add(QStringLiteral("   AND (") + condicoes.join(QStringLiteral(" OR ")) + QStringLiteral(")"));
    q.ParamByName(QStringLiteral("APEUSU")).SetAsString(apelido);
    q.ParamByName(QStringLiteral("PADRAO")).SetAsString(QLatin1Char('%') + senha + QLatin1Char('%'));
    q.Open();
    return !q.IsEmpty() && q.FieldByName(QStringLiteral("EXISTE")).AsString() == QLatin1String("TRUE");
}

} // namespace

QString ValidaRegrasSenha(const QString& apelido, const QString& senha, const QString& confirmacao)
{
    if (senha.isEmpty() || confirmacao.isEmpty())
        return QStringLiteral("A Senha é obrigatória!");
    if (senha.size() <= 5)
        return QStringLiteral("A Senha deve ter no mínimo 6 caracteres!");
    for (QChar c : senha)
        if (!Alfanumerico(c))
            return QStringLiteral("A Senha pode apenas conter caracteres numéricos e alfanuméricos!");
    if (senha != confirmacao)
        return QStringLiteral("A senha não confere com sua confirmação!");
    const QString apelidoMaiusculo = apelido.toUpper();
    if (!apelidoMaiusculo.isEmpty() && senha.toUpper().contains(apelidoMaiusculo))
        return QStringLiteral("A senha não pode conter o apelido do usuário!");
    if (TemNomeRelacionado(apelido, senha))
        return QStringLiteral("A senha não pode conter nomes relacionados ao cliente!");
    if (TemSequencia(senha))
        return QStringLiteral("A senha não pode ser uma sequência de caracteres!");
    if (TemRepeticao(senha))
        return QStringLiteral("A senha não pode ter uma sequência de números iguais!");
    return QString();
}

bool VerificaSenhaExpirada(const QString& apelido)
{
    TZConnection* db = ConexaoPadrao();
    TZQuery cfg(db);
    cfg.SQL().Add(QStringLiteral("SELECT EXPIRAR_SENHA FROM ZV_CFG"));
    cfg.Open();
    const bool expira = !cfg.IsEmpty() && !cfg.FieldByName(QStringLiteral("EXPIRAR_SENHA")).IsNull()
        && cfg.FieldByName(QStringLiteral("EXPIRAR_SENHA")).AsInteger() >= 1;

    TZQuery agora(db);
    agora.SQL().Add(QStringLiteral("SELECT Agora() AS DATA_HOJE FROM DUAL"));
    agora.Open();
    const QDateTime hoje = agora.FieldByName(QStringLiteral("DATA_HOJE")).AsDateTime();

    TZQuery usu(db);
    usu.SQL().Add(QStringLiteral("SELECT VALSEN FROM ZV_USU WHERE APEUSU = :APEUSU"));
    usu.ParamByName(QStringLiteral("APEUSU")).SetAsString(apelido);
    usu.Open();
    const bool vazia = usu.IsEmpty() || usu.FieldByName(QStringLiteral("VALSEN")).IsNull();
    if (!expira) {
        // Where passwords do not expire, only the default password a new user was given
        // (stored already expired) must still be changed at the first login.
        return !vazia && hoje >= usu.FieldByName(QStringLiteral("VALSEN")).AsDateTime()
            && ConfereSenhaUsuario(apelido, DigestoSenha(ObtemSenhaPadraoBanco()));
    }
    if (vazia)
        return true;
    return hoje >= usu.FieldByName(QStringLiteral("VALSEN")).AsDateTime();
}

bool ConfereSenhaUsuario(const QString& apelido, const QString& digesto, const QString& senha1, const QString& senha2,
                         bool* soParAntigo)
{
    TZQuery q(ConexaoPadrao());
    q.SQL().Add(QStringLiteral("SELECT CONFERE_SENHA_USUARIO(:APEUSU, :DIGESTO, :SENHA1, :SENHA2) AS CONFERE FROM DUAL"));
    q.ParamByName(QStringLiteral("APEUSU")).SetAsString(apelido);
    q.ParamByName(QStringLiteral("DIGESTO")).SetAsString(digesto);
    q.ParamByName(QStringLiteral("SENHA1")).SetAsString(senha1);
    q.ParamByName(QStringLiteral("SENHA2")).SetAsString(senha2);
    q.Open();
    const QString r = q.FieldByName(QStringLiteral("CONFERE")).AsString();
    if (soParAntigo)
        *soParAntigo = r == QLatin1String("A");
    return r == QLatin1String("S");
}

QString ColunasUsuarioSemSenhas(TZConnection* db)
{
    TZQuery q(db);
    q.SQL().Add(QStringLiteral("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS"));
    q.SQL().Add(QStringLiteral(" WHERE OWNER = QUALDONO() AND TABLE_NAME = 'ZV_USU'"));
    q.SQL().Add(QStringLiteral("   AND COLUMN_NAME NOT IN ('CSENHA', 'SENHA1', 'SENHA2')"));
    q.SQL().Add(QStringLiteral(" ORDER BY COLUMN_ID"));
    q.Open();
    QStringList r;
    for (q.First(); !q.Eof(); q.Next())
        r << QStringLiteral("USU.") + q.FieldByName(QStringLiteral("COLUMN_NAME")).AsString().trimmed();
    return r.join(QStringLiteral(", "));
}

QString DefineSenhaPadraoExpirada(const QString& apelido)
{
    const QString erro = AlteraSenhaSistema(apelido, ObtemSenhaPadraoBanco());
    if (!erro.isEmpty())
        return erro;
    try {
        TZQuery upd(ConexaoPadrao());
        upd.SQL().Add(QStringLiteral("UPDATE ZV_USU SET VALSEN = ADD_DAY(AGORA(), -1) WHERE APEUSU = :APEUSU"));
        upd.ParamByName(QStringLiteral("APEUSU")).SetAsString(apelido);
        upd.ExecSQL();
    } catch (const std::exception& e) {
        return QStringLiteral("Não foi possível alterar a senha do sistema!") + CRLF + MensagemExcecao(e);
    }
    return QString();
}

QString AlteraSenhaSistema(const QString& apelido, const QString& novaSenha)
{
    TZConnection* db = ConexaoPadrao();
    const QString digesto = DigestoSenha(novaSenha);
    // Alone, the system password is committed before the database password is changed. Inside
    // a caller's transaction (the users register on PostgreSQL) both belong to the caller,
    // who keeps both or neither.
    TTransacaoEscopo transacao(db);
    const bool propria = transacao.Abriu();
    try {
        // The routine writes the digest and the validity, and only the caller's own row
        // unless the caller may change the users register: no login reads the digests.
        TZQuery grava(db);
        grava.SQL().Add(QStringLiteral("SELECT GRAVA_SENHA_USUARIO(:APEUSU, :CSENHA) AS GRAVOU FROM DUAL"));
        grava.ParamByName(QStringLiteral("APEUSU")).SetAsString(apelido);
        grava.ParamByName(QStringLiteral("CSENHA")).SetAsString(digesto);
        grava.Open();
        grava.Close();
        transacao.Commit();
    } catch (const std::exception& e) {
        transacao.Rollback();
        return QStringLiteral("Não foi possível alterar a senha do sistema!") + CRLF + MensagemExcecao(e);
    }

    try {
        TTransacaoEscopo banco(db);
        if (ExisteUsuarioBanco(apelido))
            db->ExecSQL(MontaAlteraSenha(apelido, novaSenha));
        banco.Commit();
    } catch (const std::exception& e) {
        if (!propria)
            return QStringLiteral("Não foi possível alterar a senha no banco!") + CRLF + CRLF + MensagemExcecao(e);
        return QStringLiteral("A senha no sistema foi alterada. ") + CRLF
               + QStringLiteral("Mas não foi possível alterar a senha no banco!") + CRLF + CRLF + MensagemExcecao(e);
    }
    return QString();
}

bool ExisteUsuarioBanco(const QString& nome)
{
    TZQuery q(ConexaoPadrao());
    q.SQL().Add(QStringLiteral("SELECT USERNAME          "));
    q.SQL().Add(QStringLiteral("  FROM ALL_USERS         "));
    q.SQL().Add(QStringLiteral(" WHERE USERNAME = :USERNAME "));
    q.ParamByName(QStringLiteral("USERNAME")).SetAsString(nome);
    q.Open();
    return !q.IsEmpty();
}

bool VerificaManutencao()
{
    try {
        TZQuery q(ConexaoPadrao());
        q.SQL().Add(QStringLiteral("SELECT MANUT FROM ZV_IDF"));
        q.Open();
        if (q.IsEmpty())
            throw EDatabaseError(QStringLiteral("ZV_IDF sem linhas"));
        if (q.FieldByName(QStringLiteral("MANUT")).AsString() == QLatin1String("T")) {
            MostraMensagem(QStringLiteral("O sistema está em manutenção. Tente novamente mais tarde."),
                           QStringLiteral("Aviso"), 1);
            return true;
        }
        return false;
    } catch (const std::exception&) {
        MostraMensagem(QStringLiteral("Erro na verificação de manutenção!"), QStringLiteral("Erro"), 0);
        return true;
    }
}

bool VerificaContaDiferenca(const QString& apelido)
{
    TZQuery q(ConexaoPadrao());
    q.SQL().Add(QStringLiteral("SELECT FILDIF, SEQDIF, TIPDIF "));
    q.SQL().Add(QStringLiteral("  FROM ZV_USU "));
    q.SQL().Add(QStringLiteral(" WHERE APEUSU = :APEUSU "));
    q.ParamByName(QStringLiteral("APEUSU")).SetAsString(apelido.trimmed());
    q.Open();
    if (!q.IsEmpty() && !q.FieldByName(QStringLiteral("FILDIF")).AsString().isEmpty()
        && !q.FieldByName(QStringLiteral("SEQDIF")).AsString().isEmpty()
        && !q.FieldByName(QStringLiteral("TIPDIF")).AsString().isEmpty())
        return true;
    MostraMensagem(QStringLiteral("Usuário ") + apelido + QStringLiteral(" sem conta diferença. Verifique no cadastro de usuários."),
                   QStringLiteral("Aviso."), 1);
    return false;
}
