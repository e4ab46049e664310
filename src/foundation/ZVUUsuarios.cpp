#include "ZVUUsuarios.h"
#include "ZVUSenhas.h"

#include "ZVUCRMD5.h"
#include "ZVUDataSet.h"
#include "ZVUZelvarException.h"

#include <cmath>
#include <limits>

namespace {

// StrToInt of the run-time library: leading blanks, an optional sign, decimal digits,
// within 32 bits.
bool ConverteInteiro(const QString& texto, qint64& valor)
{
    int i = 0;
    while (i < texto.size() && texto[i] == QLatin1Char(' '))
        ++i;
    const QString resto = texto.mid(i);
    if (resto.isEmpty())
        return false;
    int j = (resto[0] == QLatin1Char('+') || resto[0] == QLatin1Char('-')) ? 1 : 0;
    if (j == resto.size())
        return false;
    for (int k = j; k < resto.size(); ++k)
        if (!resto[k].isDigit() || resto[k].unicode() > '9')
            return false;
    bool ok = false;
    const qint64 v = resto.toLongLong(&ok);
    if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return false;
    valor = v;
    return true;
}

} // namespace

QString DigestoSenha(const QString& senha) { return FormataDigestoHex(CalculaMD5(senha.trimmed())); }

bool LocalizaUsuario(const QString& identificacao, QString& filial, QString& codigo)
{
    QString id = identificacao.trimmed();
    qint64 numero = 0;
    const bool externo = ConverteInteiro(id, numero);
    TZQuery q(ConexaoPadrao());
    if (externo) {
        id = id.rightJustified(10, QLatin1Char('0'));
        q.SQL().Add(QStringLiteral("SELECT CODUSU, FILUSU  FROM ZV_USU WHERE CODEXT = :IDENTIFICACAO"));
    } else {
        id = id.toUpper();
        q.SQL().Add(QStringLiteral("SELECT CODUSU, FILUSU  FROM ZV_USU WHERE APEUSU = :IDENTIFICACAO"));
    }
    q.SQL().Add(QStringLiteral(" AND coalesce(SIGNAT,0) >= 0"));
    q.ParamByName(QStringLiteral("IDENTIFICACAO")).SetAsString(id);
    q.Open();
    if (q.IsEmpty())
        return false;
    filial = q.FieldByName(QStringLiteral("FILUSU")).AsString();
    codigo = q.FieldByName(QStringLiteral("CODUSU")).AsString();
    return true;
}

void CalculaSenhaLegada(const QString& filial, const QString& codigo, int parte, const QString& senha,
                        QString& digesto)
{
    const QString senhaLimpa = senha.trimmed();
    if (senhaLimpa.isEmpty() || filial.trimmed().isEmpty() || codigo.trimmed().isEmpty()) {
        digesto.clear();
        return;
    }
    // Extended precision throughout: the stored digests depend on it.
    const QByteArray s = (filial + senhaLimpa).toLatin1();
    long double acumulado = 0;
    for (int i = 0; i < s.size(); ++i)
        acumulado += static_cast<long double>(static_cast<unsigned char>(s[i])) + (i + 1);
    qint64 c = 0;
    if (!ConverteInteiro(codigo, c))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(codigo));
    const long double r = sqrtl(static_cast<long double>(c));
    const long double t = expl(static_cast<long double>(parte)) * r * acumulado;
    const long double x = sqrtl(acumulado + t);
    const long double dez = x / 10.0L;
    const long double fracao = dez - truncl(dez);
    const long double v = truncl(fracao * 10000000000.0L);
    digesto = QString::number(static_cast<qint64>(v));
}

QString CalculaSenhaLegada(const QString& filial, const QString& codigo, int parte, const QString& senha)
{
    QString d;
    CalculaSenhaLegada(filial, codigo, parte, senha, d);
    return d;
}

bool AutenticaUsuario(const QString& usuario, const QString& senha, QString& filial, QString& codigo,
                      QString& permissoes)
{
    qint64 numero = 0;
    const QString coluna = ConverteInteiro(usuario, numero) ? QStringLiteral("CODEXT") : QStringLiteral("APEUSU");
    TZQuery q(ConexaoPadrao());
    q.SQL().Add(QStringLiteral("SELECT FILUSU,CODUSU,APEUSU,PERMISSOESUSUARIO(FILUSU, CODUSU) AS PERMIS FROM ZV_USU WHERE ")
                + coluna + QStringLiteral(" = :USUARIO"));
    // An inactive user can neither log in nor authorise.
    q.SQL().Add(QStringLiteral(" AND coalesce(SIGNAT,0) >= 0"));
    q.ParamByName(QStringLiteral("USUARIO")).SetAsString(usuario);
    q.Open();
    if (q.IsEmpty())
        return false;

    // The database answers whether the password is the user's: the digests are not read here.
    const QString fil = q.FieldByName(QStringLiteral("FILUSU")).AsString();
    const QString cod = q.FieldByName(QStringLiteral("CODUSU")).AsString();
    if (!ConfereSenhaUsuario(q.FieldByName(QStringLiteral("APEUSU")).AsString(), DigestoSenha(senha),
                             CalculaSenhaLegada(fil, cod, 1, senha), CalculaSenhaLegada(fil, cod, 2, senha)))
        return false;
    filial = fil;
    codigo = cod;
    permissoes = q.FieldByName(QStringLiteral("PERMIS")).AsString();
    return true;
}

bool ValidaSenhaUsuario(const QString& usuario, const QString& senha)
{
    QString f, c, p;
    return AutenticaUsuario(usuario, senha, f, c, p);
}

void ObtemEstruturaContaUsuario(const QString& filial, const QString& codigo, QString& no)
{
    TZQuery q(ConexaoPadrao());
    q.SQL().Add(QStringLiteral("SELECT FILECT, SEQECT  "));
    q.SQL().Add(QStringLiteral("  FROM ZV_USU          "));
    q.SQL().Add(QStringLiteral(" WHERE FILUSU = :FILUSU "));
    q.SQL().Add(QStringLiteral("   AND CODUSU = :CODUSU "));
    q.ParamByName(QStringLiteral("FILUSU")).SetAsString(filial.trimmed());
    q.ParamByName(QStringLiteral("CODUSU")).SetAsString(codigo);
    q.Open();
    const QString fil = q.FieldByName(QStringLiteral("FILECT")).AsString();
    const QString seq = q.FieldByName(QStringLiteral("SEQECT")).AsString();
    no = (!fil.isEmpty() && !seq.isEmpty()) ? fil + seq : QString();
}
