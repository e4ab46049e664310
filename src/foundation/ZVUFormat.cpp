#include "ZVUFormat.h"
#include "ZVUCurrency.h"
#include "ZVUZelvarException.h"

#include <algorithm>

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

static EConvertError ErroFormato(const QString& formato)
{
    return EConvertError(QStringLiteral("Formato '%1' inválido ou incompatível com o argumento").arg(formato));
}

static bool EhInteiro(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

static bool EhReal(const QVariant& v)
{
    return EhInteiro(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float || VariantEhCurrency(v);
}

// An amount with `casas` decimals, a half away from zero, written exactly; with `grupos`
// the thousands are separated as in Brazil (1.234,56).
static QString FormataMoeda(Currency valor, int casas, bool grupos)
{
    const int fixas = std::clamp(casas, 0, 4);
    int64_t unidade = 1;
    for (int k = fixas; k < 4; ++k)
        unidade *= 10;
    const int64_t bruto = valor.Bruto();
    int64_t q = bruto / unidade;
    const int64_t resto = bruto % unidade;
    if (resto * 2 >= unidade)
        ++q;
    else if (resto * 2 <= -unidade)
        --q;
    QString t = Currency::DoBruto(q * unidade).ParaTextoFixo(fixas, grupos ? QLatin1Char(',') : QLatin1Char('.'));
    if (casas > fixas)
        t += QString(casas - fixas, QLatin1Char('0'));
    if (grupos) {
        const qsizetype inicioDigitos = t.startsWith(QLatin1Char('-')) ? 1 : 0;
        qsizetype fim = t.indexOf(QLatin1Char(','));
        if (fim < 0)
            fim = t.size();
        for (qsizetype p = fim - 3; p > inicioDigitos; p -= 3)
            t.insert(p, QLatin1Char('.'));
    }
    return t;
}

QString Format(const QString& formato, const QVariantList& args)
{
    QString r;
    int proximo = 0;
    const int n = formato.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = formato[i];
        if (c != QLatin1Char('%')) {
            r += c;
            continue;
        }
        if (i + 1 < n && formato[i + 1] == QLatin1Char('%')) {
            r += QLatin1Char('%');
            ++i;
            continue;
        }
        int j = i + 1;
        // index
        int k = j;
        while (k < n && formato[k].isDigit())
            ++k;
        if (k < n && k > j && formato[k] == QLatin1Char(':')) {
            proximo = formato.mid(j, k - j).toInt();
            j = k + 1;
        }
        bool esquerda = false;
        if (j < n && formato[j] == QLatin1Char('-')) {
            esquerda = true;
            ++j;
        }
        int largura = -1;
        k = j;
        while (k < n && formato[k].isDigit())
            ++k;
        if (k > j)
            largura = formato.mid(j, k - j).toInt();
        j = k;
        int precisao = -1;
        if (j < n && formato[j] == QLatin1Char('.')) {
            ++j;
            k = j;
            while (k < n && formato[k].isDigit())
                ++k;
            precisao = formato.mid(j, k - j).toInt();
            j = k;
        }
        if (j >= n)
            throw ErroFormato(formato);
        const QChar tipo = formato[j].toLower();
        if (proximo >= args.size())
            throw ErroFormato(formato);
        const QVariant v = args[proximo++];
        QString s;
        switch (tipo.unicode()) {
        case 's':
            if (EhReal(v) && !EhInteiro(v))
                throw ErroFormato(formato);
            s = v.toString();
            if (precisao >= 0)
                s = s.left(precisao);
            break;
        case 'd':
        case 'u': {
            if (!EhInteiro(v))
                throw ErroFormato(formato);
            qlonglong x = v.toLongLong();
            s = QString::number(x < 0 ? -x : x);
            if (precisao > 0)
                s = s.rightJustified(precisao, QLatin1Char('0'));
            if (x < 0)
                s.prepend(QLatin1Char('-'));
            break;
        }
        case 'x':
            if (!EhInteiro(v))
                throw ErroFormato(formato);
            s = QString::number(v.toLongLong(), 16).toUpper();
            if (precisao > 0)
                s = s.rightJustified(precisao, QLatin1Char('0'));
            break;
        case 'f':
        case 'e':
        case 'g':
        case 'n':
        case 'm': {
            if (!EhReal(v))
                throw ErroFormato(formato);
            if (VariantEhCurrency(v) && tipo != QLatin1Char('e') && tipo != QLatin1Char('g')) {
                s = FormataMoeda(v.value<Currency>(), precisao < 0 ? 2 : precisao, tipo != QLatin1Char('f'));
                if (tipo == QLatin1Char('m'))
                    s = QStringLiteral("R$ ") + s;
                break;
            }
            const double d = v.toDouble();
            if (tipo == QLatin1Char('f'))
                s = QString::number(d, 'f', precisao < 0 ? 2 : precisao);
            else if (tipo == QLatin1Char('e'))
                s = QString::number(d, 'E', precisao < 0 ? 15 : precisao - 1);
            else if (tipo == QLatin1Char('g'))
                s = QString::number(d, 'g', precisao < 0 ? 15 : precisao);
            else {
                QLocale br(QLocale::Portuguese, QLocale::Brazil);
                s = br.toString(d, 'f', precisao < 0 ? 2 : precisao);
                if (tipo == QLatin1Char('m'))
                    s = QStringLiteral("R$ ") + s;
            }
            break;
        }
        default:
            throw ErroFormato(formato);
        }
        if (largura > s.size())
            s = esquerda ? s.leftJustified(largura) : s.rightJustified(largura);
        r += s;
        i = j;
    }
    return r;
}

QString FormatFloat(const QString& formato, double valor)
{
    if (formato.isEmpty())
        return QString::number(valor, 'g', 15);
    const QStringList secoes = formato.split(QLatin1Char(';'));
    QString secao = secoes[0];
    bool semSinal = false;
    if (valor < 0 && secoes.size() > 1 && !secoes[1].isEmpty()) {
        secao = secoes[1];
        semSinal = true;
    }
    // Find the number pattern: the first run of 0 # , . characters.
    int ini = -1, fim = -1;
    for (int i = 0; i < secao.size(); ++i) {
        const QChar c = secao[i];
        const bool padrao = c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.');
        if (padrao && ini < 0)
            ini = i;
        if (padrao)
            fim = i + 1;
        else if (ini >= 0)
            break;
    }
    if (ini < 0)
        return secao;
    const QString padrao = secao.mid(ini, fim - ini);
    const int ponto = padrao.indexOf(QLatin1Char('.'));
    const QString inteira = ponto < 0 ? padrao : padrao.left(ponto);
    const QString fracao = ponto < 0 ? QString() : padrao.mid(ponto + 1);
    // As in the formats the stored dictionary carries: every place up to the last '0' of the fraction is
    // shown ("#0.#0" keeps two decimals), and every place from the first '0' of the integer part.
    const int minDec = int(fracao.lastIndexOf(QLatin1Char('0'))) + 1;
    const int maxDec = int(fracao.size());
    const QString inteiraSemGrupo = QString(inteira).remove(QLatin1Char(','));
    const int primeiroZero = int(inteiraSemGrupo.indexOf(QLatin1Char('0')));
    const int minInt = primeiroZero < 0 ? 0 : int(inteiraSemGrupo.size()) - primeiroZero;
    const bool agrupa = inteira.contains(QLatin1Char(','));

    const double absoluto = std::abs(valor);
    QString digitos = QString::number(absoluto, 'f', maxDec);
    if (absoluto == 0 && secoes.size() > 2 && !secoes[2].isEmpty())
        return secoes[2];
    QString parteInt = digitos.section(QLatin1Char('.'), 0, 0);
    QString parteDec = maxDec > 0 ? digitos.section(QLatin1Char('.'), 1, 1) : QString();
    while (parteDec.size() > minDec && parteDec.endsWith(QLatin1Char('0')))
        parteDec.chop(1);
    if (parteInt == QLatin1String("0") && minInt == 0)
        parteInt.clear();
    while (parteInt.size() < minInt)
        parteInt.prepend(QLatin1Char('0'));
    if (agrupa) {
        for (int i = parteInt.size() - 3; i > 0; i -= 3)
            parteInt.insert(i, QLatin1Char('.'));
    }
    QString numero = parteInt;
    if (!parteDec.isEmpty())
        numero += QLatin1Char(',') + parteDec;
    const bool negativo = valor < 0 && !semSinal && (!parteDec.isEmpty() || parteInt.contains(QRegularExpression(QStringLiteral("[1-9]"))));
    return secao.left(ini) + (negativo ? QStringLiteral("-") : QString()) + numero + secao.mid(fim);
}
