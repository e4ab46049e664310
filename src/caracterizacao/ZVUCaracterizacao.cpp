/*
 * Checks characterisation values against the type, limits and decimals of their attribute, and
 * checks the definitions of the attributes themselves. ValidaValorCaracterizacao hands the text to
 * one check per type, which returns either the accepted text or a refusal with its message.
 * LeNumeroCaracterizacao and LeDataCaracterizacao do the parsing for values and limits alike, so
 * both sides of a comparison follow the same format. The functions keep no state between calls
 * beyond their compiled patterns. Values stay text throughout; numbers and dates are parsed only
 * to be compared.
 */
#include "ZVUCaracterizacao.h"

#include "ZVUFNGER.h"

#include <QRegularExpression>

const char* const AvisoPrecisaoCaracterizacao =
    "A precisão deste valor esta maior que a definida em cadastro. O valor será truncado.";

namespace {
const QString CRLF = QStringLiteral("\r\n");

QString Faixa(const QString& descricao, const QString& minimo, const QString& maximo)
{
    return QStringLiteral("O Valor digitado para o campo ") + descricao + QStringLiteral(" deve estar entre: ") + minimo
        + QStringLiteral(" e ") + maximo + QStringLiteral(" .");
}

// A number limit as the check reads it: its first "." is the decimal mark.
QString LimiteNumerico(const QString& limite)
{
    // "1.5" becomes "1,5", the form LeNumeroCaracterizacao accepts. Only the first point is
    // changed, so a limit with two points still fails to parse.
    QString l = limite;
    const int i = l.indexOf(QLatin1Char('.'));
    if (i >= 0)
        l[i] = QLatin1Char(',');
    return l;
}

// Carries the message only; valor is left unset, and the caller decides what happens to the text
// typed.
TValorCaracterizacao Recusa(const QString& erro)
{
    TValorCaracterizacao r;
    r.aceito = false;
    r.erro = erro;
    return r;
}

TValorCaracterizacao Numero(const TAtributoCaracterizacao& a, const QString& valor)
{
    const QString minimo = LimiteNumerico(a.minimo), maximo = LimiteNumerico(a.maximo);
    // Returns true when the value must be refused, with the reason in erro: either the parse
    // message of the limit or value that could not be read, or the range message. A value equal to
    // a limit passes.
    const auto foraDaFaixa = [&](const QString& limite, bool inferior, QString& erro) {
        double v = 0, l = 0;
        if (!LeNumeroCaracterizacao(limite, l, erro) || !LeNumeroCaracterizacao(valor, v, erro))
            return true;
        if (inferior ? l > v : l < v) {
            erro = Faixa(a.descricao, minimo, maximo);
            return true;
        }
        return false;
    };
    QString erro;
    if (!a.minimo.isEmpty() && foraDaFaixa(minimo, true, erro))
        return Recusa(erro);
    if (!a.maximo.isEmpty() && foraDaFaixa(maximo, false, erro))
        return Recusa(erro);
    const QString decimais = a.decimais.trimmed();
    const bool comMarca = valor.contains(QLatin1Char(',')) || valor.contains(QLatin1Char('.'));
    if ((decimais.isEmpty() || decimais == QLatin1String("0")) && comMarca)
        return Recusa(QStringLiteral("O campo ") + a.descricao + QStringLiteral(" não permite valores com decimais."));
    TValorCaracterizacao r;
    r.valor = valor;
    const int casas = decimais.toInt();
    if (casas <= 0)
        return r;
    // The comma is the decimal mark (its "." are thousands separators); without a comma a
    // "." is the decimal point.
    const QChar marca = r.valor.contains(QLatin1Char(',')) ? QLatin1Char(',') : QLatin1Char('.');
    // With two decimals, "12,345" has its mark at index 2 and three digits after it: the warning
    // is set and the value becomes "12," plus "34", so "12,34". Digits are cut, not rounded.
    const int i = r.valor.indexOf(marca);
    if (i < 0)
        return r;
    // Set for any value with a mark, even if nothing is cut. AtualizaValor uses it to rewrite the
    // item and stay on it.
    r.marcaDecimal = true;
    if (r.valor.mid(i + 1).trimmed().size() > casas)
        r.avisoPrecisao = true;
    r.valor = r.valor.left(i + 1) + r.valor.mid(i + 1, casas);
    return r;
}

// Both limits are inclusive and either may be absent. If the value or a limit cannot be read as a
// date, the parse message is returned instead of the range message.
TValorCaracterizacao Data(const TAtributoCaracterizacao& a, const QString& valor)
{
    QString erro;
    QDate v, l;
    if (!a.minimo.isEmpty()) {
        if (!LeDataCaracterizacao(valor, v, erro) || !LeDataCaracterizacao(a.minimo, l, erro))
            return Recusa(erro);
        if (v < l)
            return Recusa(Faixa(a.descricao, a.minimo, a.maximo));
    }
    if (!a.maximo.isEmpty()) {
        if (!LeDataCaracterizacao(valor, v, erro) || !LeDataCaracterizacao(a.maximo, l, erro))
            return Recusa(erro);
        if (v > l)
            return Recusa(Faixa(a.descricao, a.minimo, a.maximo));
    }
    TValorCaracterizacao r;
    r.valor = valor;
    return r;
}

TValorCaracterizacao Texto(const TAtributoCaracterizacao& a, const QString& valor)
{
    // This compares character codes, not numbers or dictionary order: with a maximum of "M", both
    // "MA" and "a" are refused, and "10" sorts before "9".
    if ((!a.minimo.isEmpty() && QString::compare(valor, a.minimo) < 0)
        || (!a.maximo.isEmpty() && QString::compare(valor, a.maximo) > 0))
        return Recusa(Faixa(a.descricao, a.minimo, a.maximo));
    TValorCaracterizacao r;
    r.valor = valor;
    return r;
}
} // namespace

TValorCaracterizacao ValidaValorCaracterizacao(const TAtributoCaracterizacao& atributo, const QString& valor)
{
    // Empty text skips all limits for every type. Whether an attribute may stay empty is checked
    // separately, in VerificaObrigatorios.
    if (valor.isEmpty()) {
        TValorCaracterizacao r;
        return r;
    }
    if (atributo.tipo == QLatin1String("N"))
        return Numero(atributo, valor);
    if (atributo.tipo == QLatin1String("D"))
        return Data(atributo, valor);
    if (atributo.tipo == QLatin1String("S"))
        return Texto(atributo, valor);
    // The remaining types, such as marks and lists, are passed on unchanged and without a limit
    // check.
    TValorCaracterizacao r;
    r.valor = valor;
    return r;
}

bool LeNumeroCaracterizacao(const QString& texto, double& numero, QString& erro)
{
    // The comma is the only decimal mark: "1,5", "1,", ",5" and "1,5e3" match, while "1.5" and
    // "1.234,5" do not.
    static const QRegularExpression forma(QStringLiteral(R"(^\s*[+-]?(\d+(,\d*)?|,\d+)([eE][+-]?\d+)?\s*$)"));
    bool ok = forma.match(texto).hasMatch();
    if (ok) {
        QString t = texto.trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        numero = t.toDouble(&ok);
    }
    if (!ok)
        erro = QStringLiteral("'") + texto + QStringLiteral("' não é um valor numérico válido");
    return ok;
}

bool LeDataCaracterizacao(const QString& texto, QDate& data, QString& erro)
{
    static const QRegularExpression forma(QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{2}|\d{4})\s*$)"));
    const QRegularExpressionMatch m = forma.match(texto);
    data = QDate();
    if (m.hasMatch()) {
        int ano = m.captured(3).toInt();
        // Two-digit years are split at 50: "49" gives 2049 and "50" gives 1950.
        if (m.captured(3).size() == 2)
            ano += ano < 50 ? 2000 : 1900;
        // QDate rejects impossible days, so "31/02/2024" matches the pattern but still ends in the
        // error below.
        data = QDate(ano, m.captured(2).toInt(), m.captured(1).toInt());
    }
    if (!data.isValid())
        erro = QStringLiteral("'") + texto + QStringLiteral("' não é uma data válida");
    return data.isValid();
}

// Returns the message, or an empty string for a valid date. The slashes are removed and put back
// at fixed places, so "010224" is read as 01/02/24, while "1/2/24" leaves four digits and is
// refused.
QString ValidaData(const QString& texto)
{
    QString t = texto;
    t.remove(QLatin1Char('/'));
    t = t.trimmed();
    bool valida = false;
    if ((t.size() == 6 || t.size() == 8) && ContemSoDigitos(t)) {
        QDate d;
        QString erro;
        valida = LeDataCaracterizacao(t.left(2) + QLatin1Char('/') + t.mid(2, 2) + QLatin1Char('/') + t.mid(4), d, erro);
    }
    return valida ? QString() : texto + QStringLiteral(" não é uma data válida");
}

// Collects every problem as its own line instead of stopping at the first; an empty result means
// the definition is accepted.
QString VerificaDefinicaoCaracterizacao(const QString& tipo, const QString& descricao, const QString& minimo,
                                        const QString& maximo)
{
    QString m;
    const auto linha = [&m](const QString& texto) { m += texto + CRLF; };
    if (tipo.trimmed().isEmpty())
        linha(QStringLiteral("Existe um ou mais itens sem tipo definido."));
    if (descricao.trimmed().isEmpty())
        linha(QStringLiteral("Existe um ou mais itens sem descrição da especificação."));
    const bool temMin = !minimo.trimmed().isEmpty(), temMax = !maximo.trimmed().isEmpty();
    if (temMax && !temMin)
        linha(QStringLiteral("O valor mínimo deve ser informado."));
    if (temMin && !temMax)
        linha(QStringLiteral("O valor máximo deve ser informado."));
    // The comparisons below need both limits, so a definition with none or only one ends here.
    if (!temMin || !temMax)
        return m;
    if (tipo == QLatin1String("N")) {
        if (!ContemSoDigitos(maximo))
            linha(QStringLiteral("Valor máximo deve ser numérico."));
        if (!ContemSoDigitos(minimo))
            linha(QStringLiteral("Valor mínimo deve ser numérico."));
        double mi = 0, ma = 0;
        QString erro;
        const auto comVirgula = [](QString t) { return t.replace(QLatin1Char('.'), QLatin1Char(',')); };
        // The order is compared only if both limits could be read; equal limits are allowed.
        if (LeNumeroCaracterizacao(comVirgula(minimo), mi, erro) && LeNumeroCaracterizacao(comVirgula(maximo), ma, erro)
            && ma < mi)
            linha(QStringLiteral("Valor mínimo deve ser menor ou igual ao valor máximo."));
    } else if (tipo == QLatin1String("D")) {
        const QString emin = ValidaData(minimo), emax = ValidaData(maximo);
        if (!emin.isEmpty())
            linha(emin);
        if (!emax.isEmpty())
            linha(emax);
        QDate dmin, dmax;
        QString erro;
        if (emin.isEmpty() && emax.isEmpty() && LeDataCaracterizacao(minimo, dmin, erro)
            && LeDataCaracterizacao(maximo, dmax, erro) && dmin > dmax)
            linha(QStringLiteral("Valor máximo para data deve ser maior ou igual ao valor mínimo."));
    }
    return m;
}

// The names must match the tables given to the value queries in the frame's constructor. An
// unknown kind yields an empty string and no error.
QString TabelaValoresCaracterizacao(const QString& uso)
{
    if (uso == QLatin1String("P"))
        return QStringLiteral("ZV_CRTXPRO");
    if (uso == QLatin1String("G"))
        return QStringLiteral("ZV_CRTXGRA");
    if (uso == QLatin1String("C"))
        return QStringLiteral("ZV_CRTXCLI");
    if (uso == QLatin1String("E"))
        return QStringLiteral("ZV_CRTXEND");
    return QString();
}
