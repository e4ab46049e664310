#include "ZVUFNGER.h"

#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <vector>

namespace {

// Blanks and control characters at both ends are removed, as the run-time library trims.
QString Apara(const QString& t)
{
    int i = 0, f = int(t.size());
    while (i < f && t[i].unicode() <= 32)
        ++i;
    while (f > i && t[f - 1].unicode() <= 32)
        --f;
    return t.mid(i, f - i);
}

bool Digito(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool LetraAscii(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}
bool Delimitador(QChar c) { return c == QLatin1Char('/'); }

} // namespace

// ---------------------------------------------------------------- texts

namespace {
// Characters of Windows-1252 at 0x80 to 0x9F (0 where the code page has none).
const char16_t Cp1252Alto[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
                                 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
} // namespace

QByteArray TextoParaCp1252(const QString& texto)
{
    QByteArray r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            r += char(u);
            continue;
        }
        const char16_t* fim = Cp1252Alto + 32;
        const char16_t* i = std::find(Cp1252Alto, fim, u);
        r += i != fim && u != 0 ? char(0x80 + (i - Cp1252Alto)) : '?';
    }
    return r;
}

QString Cp1252ParaTexto(const QByteArray& bytes)
{
    QString r;
    r.reserve(bytes.size());
    for (char b : bytes) {
        const unsigned char u = static_cast<unsigned char>(b);
        r += u >= 0x80 && u < 0xA0 && Cp1252Alto[u - 0x80] ? QChar(Cp1252Alto[u - 0x80]) : QChar(u);
    }
    return r;
}

QString PreencheEsquerda(const QString& texto, QChar preenchimento, int tamanho)
{
    const QString t = Apara(texto);
    const int n = tamanho - int(t.size());
    return n > 0 ? QString(n, preenchimento) + t : t;
}

QString PreencheDireita(const QString& texto, QChar preenchimento, int tamanho)
{
    const QString t = Apara(texto);
    const int n = tamanho - int(t.size());
    return n > 0 ? t + QString(n, preenchimento) : t;
}

QString PreencheZeros(qint64 numero, int tamanho)
{
    QString t = QString::number(numero);
    if (t.size() < tamanho)
        t.prepend(QString(tamanho - t.size(), QLatin1Char('0')));
    return t;
}

QString RemoveZerosEsquerda(const QString& texto)
{
    int i = 0;
    while (i < texto.size() - 1 && texto[i] == QLatin1Char('0'))
        ++i;
    return texto.mid(i);
}

QString ExtraiAlfanumericos(const QString& texto)
{
    QString r;
    for (QChar c : texto)
        if (Digito(c) || LetraAscii(c))
            r += c;
    return r;
}

QString RemoveAcentos(const QString& texto)
{
    static const QString de = QStringLiteral("áàãâäÁÀÃÂÄéèêëÉÈÊËíìîïÍÌÎÏóòôõöÓÒÔÕÖúùûüÚÙÛÜçÇ");
    static const QString para = QStringLiteral("aaaaaAAAAAeeeeEEEEiiiiIIIIoooooOOOOOuuuuUUUUcC");
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        if (c == QLatin1Char('\'')) {
            r += QStringLiteral("''");
            continue;
        }
        const qsizetype i = de.indexOf(c);
        r += i >= 0 ? para[i] : c;
    }
    return r;
}

QString SubstituiTexto(const QString& texto, const QString& antigo, const QString& novo, bool ignoraCaixa)
{
    if (antigo.isEmpty())
        return texto;
    const Qt::CaseSensitivity cs = ignoraCaixa ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString r = texto;
    qsizetype pos = 0;
    for (qsizetype i; (i = r.indexOf(antigo, pos, cs)) >= 0;) {
        r.replace(i, antigo.size(), novo);
        pos = i + novo.size();
    }
    return r;
}

bool ContemSoDigitos(const QString& texto)
{
    return std::all_of(texto.begin(), texto.end(), Digito);
}

QString RemoveMascara(const QString& texto, const QString& mascara)
{
    if (mascara.contains(QLatin1Char('9')) || mascara.contains(QLatin1Char('A')) || mascara.contains(QLatin1Char('a')))
        return ExtraiAlfanumericos(texto);
    return QString();
}

int LocalizaTexto(const QString& texto, const QString& sub)
{
    return sub.isEmpty() ? 0 : int(texto.indexOf(sub)) + 1;
}

namespace {
// Backward search: windows from length - length(sub) + 2 + start leftward to 1 (a window
// that runs past the end of the text cannot hold sub); the n-th window holding sub.
int LocalizaParaTras(const QString& texto, const QString& sub, int inicio, int ocorrencia)
{
    const qsizetype ultima = texto.size() - sub.size() + 1;
    int n = 0;
    for (qsizetype p = std::min<qsizetype>(qsizetype(texto.size()) - sub.size() + 2 + inicio, ultima); p >= 1; --p)
        if (QStringView(texto).mid(p - 1, sub.size()) == sub && ++n == ocorrencia)
            return int(p);
    return 0;
}
} // namespace

int LocalizaTextoDesde(const QString& texto, const QString& sub, int inicio)
{
    if (sub.isEmpty())
        return 0;
    if (inicio > 0)
        return inicio > texto.size() ? 0 : int(texto.indexOf(sub, inicio - 1)) + 1;
    return LocalizaParaTras(texto, sub, inicio, 1);
}

int LocalizaOcorrencia(const QString& texto, const QString& sub, int inicio, int ocorrencia)
{
    if (sub.isEmpty() || ocorrencia < 1)
        return 0;
    if (inicio <= 0)
        return LocalizaParaTras(texto, sub, inicio, ocorrencia);
    int p = LocalizaTextoDesde(texto, sub, inicio);
    for (int n = 1; n < ocorrencia && p > 0; ++n)
        p = LocalizaTextoDesde(texto, sub, p + 1);
    return p;
}

QString RemoveComentariosSql(const QString& sql)
{
    QStringList linhas = QString(sql).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    while (!linhas.isEmpty()) {
        QString t = Apara(linhas.first());
        if (t.startsWith(QLatin1String("/*"))) {
            const qsizetype fim = t.indexOf(QLatin1String("*/"));
            linhas.first() = fim >= 0 ? t.mid(fim + 3) : t.mid(2);
            continue;
        }
        if (t.isEmpty() || t.startsWith(QLatin1String("--"))) {
            linhas.removeFirst();
            continue;
        }
        break;
    }
    QString r;
    for (const QString& l : linhas)
        r += l + QStringLiteral("\r\n");
    return r;
}

// ---------------------------------------------------------------- similarity

int MenorDeTres(int a, int b, int c) { return std::min({a, b, c}); }

int DistanciaEdicao(const QString& texto1, const QString& texto2)
{
    const bool primeiroMaior = texto1.size() >= texto2.size();
    QStringView s = primeiroMaior ? QStringView(texto1) : QStringView(texto2);
    QStringView t = primeiroMaior ? QStringView(texto2) : QStringView(texto1);
    while (!t.isEmpty() && s.front() == t.front()) {
        s = s.mid(1);
        t = t.mid(1);
    }
    while (!t.isEmpty() && s.back() == t.back()) {
        s.chop(1);
        t.chop(1);
    }
    if (t.isEmpty())
        return int(s.size());
    const int n = int(t.size());
    std::vector<int> linha(n + 1);
    for (int j = 0; j <= n; ++j)
        linha[j] = j;
    for (int i = 1; i <= int(s.size()); ++i) {
        int diagonal = linha[0];
        linha[0] = i;
        for (int j = 1; j <= n; ++j) {
            const int acima = linha[j];
            const QChar a = s[i - 1], b = t[j - 1];
            int v;
            if (a == b || (i > 1 && j > 1 && a == t[j - 2] && s[i - 2] == b))
                v = diagonal;
            else
                v = 1 + MenorDeTres(linha[j - 1], acima, diagonal);
            diagonal = acima;
            linha[j] = v;
        }
    }
    return linha[n];
}

double CalculaSimilaridade(const QString& texto1, const QString& texto2, bool ignoraCaixa, bool ignoraAcentos)
{
    QString a = ignoraAcentos ? RemoveAcentos(texto1) : texto1;
    QString b = ignoraAcentos ? RemoveAcentos(texto2) : texto2;
    const qsizetype m = std::max(a.size(), b.size());
    if (m == 0)
        return 1.0;
    if (ignoraCaixa) {
        a = a.toLower();
        b = b.toLower();
    }
    return 1.0 - double(DistanciaEdicao(a, b)) / double(m);
}

// ---------------------------------------------------------------- numbers

double TruncaDecimais(double valor, int decimais)
{
    if (!std::isfinite(valor))
        return valor;
    if (decimais <= 0)
        return std::trunc(valor);
    // Cut on the shortest decimal text of the value, not on its binary fraction: 1.2 is
    // stored as 1.19999..., and Int(Frac(1.2) * 100) would give 1.19.
    const QString t = QString::number(valor, 'f', QLocale::FloatingPointShortest);
    const qsizetype ponto = t.indexOf(QLatin1Char('.'));
    return ponto < 0 ? valor : t.left(ponto + 1 + decimais).toDouble();
}

namespace {
using i128 = __int128;

i128 PotenciaDez(int n)
{
    i128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// The floor of a / b for b > 0.
i128 DivisaoPiso(i128 a, i128 b)
{
    const i128 q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The rounding rule on the value as decimals: the shortest decimal text that reads back as
// the double (987654.325, not the 987654.32499999995... that binary floating point keeps),
// plus the 1E-11 of the rule, rounded at `decimais` places with a half going up. Exact at
// any size, where the nudge alone is lost below the double's resolution above some 200,000.
double ArredondaDecimal(double valor, int decimais)
{
    char texto[64];
    const std::to_chars_result r = std::to_chars(texto, texto + sizeof texto, valor, std::chars_format::scientific);
    const char* c = texto;
    const bool negativo = *c == '-';
    if (negativo)
        ++c;
    // d.ddddde±xx: the digits as an integer and the power of ten of its last digit.
    i128 digitos = 0;
    int casas = -1;
    for (; c < r.ptr && *c != 'e'; ++c)
        if (*c != '.') {
            digitos = digitos * 10 + (*c - '0');
            ++casas;
        }
    int expoente = 0;
    std::from_chars(c + 1 + (c[1] == '+'), r.ptr, expoente);
    expoente -= casas;
    // In units of 10^-escala (at least the 1E-11 of the rule and one place more).
    const int escala = std::max(12, -expoente);
    i128 n = digitos * PotenciaDez(expoente + escala);
    if (negativo)
        n = -n;
    n += PotenciaDez(escala - 11);
    const i128 unidade = PotenciaDez(escala - decimais);
    i128 q = DivisaoPiso(n + unidade / 2, unidade);
    // Back to the double nearest to the rounded decimal: one correctly rounded division
    // while both numbers are exact doubles, else through the decimal text.
    if (q == 0)
        return 0.0;
    if (q > -(i128(1) << 53) && q < (i128(1) << 53))
        return double(q) / double(PotenciaDez(decimais));
    char saida[64];
    char* fim = saida + sizeof saida;
    char* inicio = fim;
    const bool menor = q < 0;
    if (menor)
        q = -q;
    do {
        *--inicio = char('0' + int(q % 10));
        q /= 10;
    } while (q != 0);
    if (menor)
        *--inicio = '-';
    std::string numero(inicio, fim);
    numero += 'e';
    numero += std::to_string(-decimais);
    double resultado = 0;
    std::from_chars(numero.data(), numero.data() + numero.size(), resultado);
    return resultado;
}
} // namespace

double ArredondaValor(double valor, int decimais)
{
    if (!std::isfinite(valor))
        return valor;
    // Money and rates: the exact decimal rounding. Tiny values round to 0 at these places;
    // past 1E20 a double has no fraction left.
    if (decimais >= 0 && decimais <= 10 && std::fabs(valor) < 1E20) {
        if (std::fabs(valor) < 1E-12)
            return 0.0;
        return ArredondaDecimal(valor, decimais);
    }
    const double p = std::pow(10.0, decimais);
    const double inteiro = std::trunc(valor);
    const volatile double produto = ((valor - inteiro) + 1E-11) * p;
    return inteiro + std::nearbyint(produto) / p;
}

Currency ArredondaValor(Currency valor, int decimais)
{
    if (decimais >= 4)
        return valor;
    const int64_t bruto = valor.Bruto();
    const int64_t inteiro = bruto / Currency::Escala * Currency::Escala;
    const int64_t fracao = bruto - inteiro;
    if (decimais < 0)
        return Currency::DoBruto(inteiro);
    int64_t unidade = 1;
    for (int k = decimais; k < 4; ++k)
        unidade *= 10;
    int64_t q = fracao / unidade;
    const int64_t dobroResto = (fracao % unidade) * 2;
    if (dobroResto >= unidade)
        ++q;
    else if (dobroResto < -unidade)
        --q;
    return Currency::DoBruto(inteiro + q * unidade);
}

namespace {
qint64 ConverteInteiro(const QString& texto, qint64 minimo, qint64 maximo)
{
    int i = 0;
    while (i < texto.size() && texto[i] == QLatin1Char(' '))
        ++i;
    bool ok = false;
    const qint64 v = QStringView(texto).mid(i).toLongLong(&ok);
    if (!ok || v < minimo || v > maximo)
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return v;
}
} // namespace

int TextoParaInteiroPadrao(const QString& texto, int padrao)
{
    return texto.isEmpty() ? padrao : int(ConverteInteiro(texto, INT32_MIN, INT32_MAX));
}

int TextoParaInteiro(const QString& texto) { return TextoParaInteiroPadrao(texto, 0); }

qint64 TextoParaInt64(const QString& texto)
{
    return texto.isEmpty() ? 0 : ConverteInteiro(texto, INT64_MIN, INT64_MAX);
}

double MaiorValor(double a, double b) { return a > b ? a : b; }

// ---------------------------------------------------------------- numeric display

QString MontaFormatoNumerico(int digitos, int decimais, bool secaoNegativa, int maximoDecimais)
{
    if (digitos <= 0)
        return QString();
    QString f;
    for (int n = digitos; n >= 1; --n) {
        f += n == 1 ? QLatin1Char('0') : QLatin1Char('#');
        if (n > 1 && n % 3 == 0)
            f += QLatin1Char(',');
    }
    if (decimais > 0) {
        f += QLatin1Char('.') + QString(decimais - 1, QLatin1Char('#')) + QLatin1Char('0');
        if (maximoDecimais > decimais)
            f += QString(maximoDecimais - decimais, QLatin1Char('#'));
    }
    return secaoNegativa ? f + QStringLiteral(";-") + f : f;
}

void ConfiguraCampoNumerico(TZField* campo, int digitos, int decimais, bool secaoNegativa, int maximoDecimais)
{
    if (digitos == 0)
        return;
    if (!campo)
        throw TZelvarException(QStringLiteral("Campo não informado."));
    switch (campo->DataType()) {
    case QMetaType::Bool:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
    case QMetaType::QByteArray:
        throw TZelvarException(QStringLiteral("O campo %1 não é numérico.").arg(campo->FieldName()));
    default:
        break;
    }
    campo->DisplayFormat = MontaFormatoNumerico(digitos, decimais, secaoNegativa, maximoDecimais);
    const int e = digitos - decimais;
    switch (campo->DataType()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        campo->MaxValue = std::pow(10.0, e) - 1;
        break;
    default:
        campo->MaxValue = ArredondaValor(Currency::DoReal(std::pow(10.0, e) - std::pow(10.0, -decimais)), 4).ParaReal();
        break;
    }
    campo->MinValue = -campo->MaxValue;
}

// ---------------------------------------------------------------- dates

int ObtemDia(const QDateTime& data) { return data.date().day(); }
int ObtemMes(const QDateTime& data) { return data.date().month(); }
int ObtemAno(const QDateTime& data) { return data.date().year(); }

QDateTime TextoParaDataHora(const QString& texto)
{
    if (Apara(texto).isEmpty())
        return QDateTime();
    const auto invalida = [&] { return EConvertError(QStringLiteral("'%1' não é uma data válida").arg(texto)); };
    if (texto.size() < 10)
        throw invalida();
    const auto parte = [&](int pos, int tam) {
        bool ok = false;
        const int v = QStringView(texto).mid(pos - 1, tam).toInt(&ok);
        if (!ok)
            throw invalida();
        return v;
    };
    const QDate d(parte(1, 4), parte(6, 2), parte(9, 2));
    QTime h(0, 0);
    if (texto.size() >= 19)
        h = QTime(parte(12, 2), parte(15, 2), parte(18, 2));
    if (!d.isValid() || !h.isValid())
        throw invalida();
    return QDateTime(d, h);
}

QString MontaPeriodoSql(const QString& coluna, const QDate& inicio, const QDate& fim)
{
    if (!inicio.isValid() || !fim.isValid())
        throw TZelvarException(QStringLiteral("Data inválida no período."));
    const QString f = QStringLiteral("dd/MM/yyyy");
    return coluna + QStringLiteral(" BETWEEN TO_DATE('") + inicio.toString(f)
        + QStringLiteral(" 00:00:00','DD/MM/YYYY HH24:MI:SS') AND TO_DATE('") + fim.toString(f)
        + QStringLiteral(" 23:59:59','DD/MM/YYYY HH24:MI:SS')");
}

// ---------------------------------------------------------------- documents

namespace {
// Digit at 1-based position k; a non-digit or a position past the end counts as 0.
int DigitoEm(const QString& t, int k)
{
    return k >= 1 && k <= t.size() && Digito(t[k - 1]) ? t[k - 1].unicode() - '0' : 0;
}
int DigitoVerificador(int soma)
{
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}
} // namespace

int SomaPesosCpf(const QString& digitos, int quantidade, int primeiroPeso)
{
    int s = 0;
    for (int k = 1; k <= quantidade; ++k)
        s += DigitoEm(digitos, k) * (primeiroPeso - k + 1);
    return s;
}

int SomaPesosCnpj(const QString& digitos, int quantidade, int primeiroPeso)
{
    int s = 0, peso = primeiroPeso;
    for (int k = 1; k <= quantidade; ++k) {
        s += DigitoEm(digitos, k) * peso;
        peso = peso == 2 ? 9 : peso - 1;
    }
    return s;
}

QString ValidaCpf(const QString& cpf)
{
    if (Apara(cpf).isEmpty())
        return QString();
    const int dv1 = DigitoVerificador(SomaPesosCpf(cpf, 9, 10));
    const int dv2 = DigitoVerificador(SomaPesosCpf(cpf, 9, 11) + 2 * dv1);
    // Fewer or more than 11 characters (blanks at the end aside), or a letter among them,
    // is never a CPF: missing digits and letters would read as 0 and pass.
    qsizetype tamanho = cpf.size();
    while (tamanho > 0 && cpf[tamanho - 1] == QLatin1Char(' '))
        --tamanho;
    if (tamanho == 11 && ContemSoDigitos(cpf.left(11)) && dv1 == DigitoEm(cpf, 10) && dv2 == DigitoEm(cpf, 11))
        return QString();
    return QStringLiteral("CPF inválido! Aceitar com erro?");
}

QString ValidaCnpj(const QString& cnpj)
{
    if (Apara(cnpj).isEmpty())
        return QString();
    const int dv1 = DigitoVerificador(SomaPesosCnpj(cnpj, 12, 5));
    const int dv2 = DigitoVerificador(SomaPesosCnpj(cnpj, 12, 6) + 2 * dv1);
    // Only a 14-character text has check digits at 13 and 14; a letter would count as 0
    // and let "ABC00000000000" pass.
    if (cnpj.size() == 14 && ContemSoDigitos(cnpj) && dv1 == DigitoEm(cnpj, 13) && dv2 == DigitoEm(cnpj, 14))
        return QString();
    return QStringLiteral("CNPJ inválido! Aceitar com erro?");
}

bool ValidaPlaca(const QString& placa)
{
    const QString p = placa.toUpper().left(7);
    if (p.size() != 7)
        return false;
    for (int i = 0; i < 7; ++i) {
        const QChar c = p[i];
        if (i < 3 ? !(c >= QLatin1Char('A') && c <= QLatin1Char('Z')) : !Digito(c))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- paths and files

QString IncluiBarraFinal(const QString& caminho)
{
    return !caminho.isEmpty() && Delimitador(caminho.back()) ? caminho : caminho + QLatin1Char('/');
}

QString IncluiBarraDiretorio(const QString& caminho) { return IncluiBarraFinal(caminho); }

QString ObtemPastaPrograma()
{
    return IncluiBarraFinal(QCoreApplication::applicationDirPath());
}

QString MontaCaminhoPrograma(const QString& sub)
{
    QString r = IncluiBarraFinal(ObtemPastaPrograma() + QString(sub).replace(QLatin1Char('\\'), QLatin1Char('/')));
    while (r.contains(QLatin1String("//")))
        r.replace(QLatin1String("//"), QLatin1String("/"));
    return r;
}

QString MontaCaminhoData(const QString& pasta)
{
    return IncluiBarraFinal(pasta) + QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd/"));
}

QString ObtemPastaLog(const QString& sub)
{
    QString pasta = QStringLiteral("Logs/");
    if (!Apara(sub).isEmpty())
        pasta += sub + QLatin1Char('/');
    const QString r = MontaCaminhoData(MontaCaminhoPrograma(pasta));
    QDir().mkpath(r);
    return r;
}

QString ObtemNomeArquivoLog()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".log");
}

bool AnexaArquivoTexto(const QString& arquivo, const QString& texto, QString* erro)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (erro)
            *erro = f.errorString();
        return false;
    }
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray bytes = TextoParaCp1252(t);
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        if (erro)
            *erro = f.errorString();
        return false;
    }
    return true;
}

void GravaLogDiario(const QString& texto, bool grava)
{
    if (!grava)
        return;
    try {
        const QString quando = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        AnexaArquivoTexto(ObtemPastaLog(QString()) + ObtemNomeArquivoLog(),
                          QStringLiteral("\r\n") + quando + QStringLiteral("\r\n") + texto + QStringLiteral("\r\n"), nullptr);
    } catch (...) {
    }
}

// True when `pasta` is a real folder (not a link) of this OS user that nobody else may enter.
static bool PastaPrivadaDoUsuario(const QByteArray& pasta)
{
    struct stat st;
    if (lstat(pasta.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    if ((st.st_mode & 077) != 0 && chmod(pasta.constData(), 0700) != 0)
        return false;
    return true;
}

QString ObtemPastaTemporaria()
{
    // The system's temporary folder is shared by every OS user: whoever creates a file there
    // first owns it. What the program keeps there (local INI, error log, work files) goes to
    // a folder of this OS user inside it, made 0700 and checked before every use.
    const QString t = QDir::tempPath();
    if (t.isEmpty())
        return QString();
    const QString pasta = IncluiBarraFinal(t) + QStringLiteral("tarvix-%1").arg(geteuid());
    const QByteArray nativo = QFile::encodeName(pasta);
    if (mkdir(nativo.constData(), 0700) != 0 && errno != EEXIST)
        throw EInOutError(QStringLiteral("Não foi possível criar a pasta temporária %1.").arg(pasta));
    if (PastaPrivadaDoUsuario(nativo))
        return IncluiBarraFinal(pasta);
    // Taken by another user (or a link): a private folder of this run, never the shared one.
    static QString reserva;
    if (reserva.isEmpty() || !reserva.startsWith(IncluiBarraFinal(t)) || !PastaPrivadaDoUsuario(QFile::encodeName(reserva))) {
        QByteArray modelo = QFile::encodeName(IncluiBarraFinal(t) + QStringLiteral("tarvix-%1-XXXXXX").arg(geteuid()));
        if (!mkdtemp(modelo.data()))
            throw EInOutError(QStringLiteral("A pasta temporária %1 pertence a outro usuário.").arg(pasta));
        reserva = QFile::decodeName(modelo);
    }
    return IncluiBarraFinal(reserva);
}

QString ObtemArquivoIni()
{
    const QString nome = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".INI");
    const QString destino = ObtemPastaTemporaria() + nome;
    const QString origem = ObtemPastaPrograma() + nome;
    if (QFile::exists(origem) && !QFile::exists(destino))
        QFile::copy(origem, destino);
    return destino;
}

static const QString CaracteresInvalidos = QStringLiteral("\\/:*?\">>|");

bool ValidaNomeArquivo(const QString& caminho, bool mostraErro)
{
    const QString nome = caminho.mid(caminho.lastIndexOf(QLatin1Char('/')) + 1);
    const bool valido = std::none_of(nome.begin(), nome.end(), [](QChar c) { return CaracteresInvalidos.contains(c); });
    if (!valido && mostraErro)
        MostraMensagem(QStringLiteral("Nome de aquivo inválido. Não pode conter os caracteres ") + CaracteresInvalidos,
                       QStringLiteral("Erro"), 0);
    return valido;
}

bool CriaDiretorios(const QString& caminho)
{
    if (Apara(caminho).isEmpty())
        throw TZelvarException(QStringLiteral("Caminho da pasta não informado."));
    const QString c = IncluiBarraFinal(caminho);
    bool resultado = true;
    for (qsizetype i = c.indexOf(QLatin1Char('/'), 1); i > 0; i = c.indexOf(QLatin1Char('/'), i + 1)) {
        const QString pasta = c.left(i);
        if (!QFileInfo(pasta).isDir())
            resultado = QDir().mkdir(pasta);
    }
    return resultado;
}

bool PreparaDiretorioBde()
{
    const QString pasta = ObtemPastaTemporaria() + QStringLiteral("Paradox/")
        + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (!QDir().mkpath(pasta))
        return false;
    QDir d(pasta);
    const QStringList filtros = {QStringLiteral("PARADOX.LCK"), QStringLiteral("PDOXUSRS.LCK"), QStringLiteral("SQL*.LOG"),
                                 QStringLiteral("BDES*.*"), QStringLiteral("DEL*.MB"), QStringLiteral("DEL*.DB")};
    for (const QString& arquivo : d.entryList(filtros, QDir::Files))
        d.remove(arquivo); // a file in use stays; that is not an error
    return true;
}

QString ObtemPastaRelatorios()
{
    TZConnection* c = ConexaoPadrao();
    if (c && c->Connected()) {
        try {
            const QString p = Apara(c->ExecSQLScalar(QStringLiteral("SELECT RBPATH FROM ZV_CFG")).toString());
            if (!p.isEmpty())
                return p;
        } catch (const std::exception&) {
        }
    }
    return ObtemPastaPrograma();
}

QString ObtemCaminhoRelatorio(const QString& entrada, const QString& caminhoExplicito)
{
    if (!Apara(caminhoExplicito).isEmpty())
        return caminhoExplicito;
    QString pasta = ObtemPastaRelatorios();
    while (!pasta.isEmpty() && Delimitador(pasta.back()))
        pasta.chop(1);
    const qsizetype igual = entrada.indexOf(QLatin1Char('='));
    QString sub = igual >= 0 ? entrada.mid(igual + 1) : QString();
    sub.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!sub.isEmpty() && !sub.startsWith(QLatin1Char('/')))
        sub.prepend(QLatin1Char('/'));
    return IncluiBarraFinal(pasta + sub);
}

QObject* LocalizaComponenteAplicacao(const QString& nome)
{
    if (!qApp)
        return nullptr;
    for (QObject* o : qApp->children())
        if (o->objectName().compare(nome, Qt::CaseInsensitive) == 0)
            return o;
    if (qobject_cast<QApplication*>(qApp))
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName().compare(nome, Qt::CaseInsensitive) == 0)
                return w;
    return nullptr;
}

QString ObtemNomeComputador() { return Apara(QSysInfo::machineHostName()); }
QString ObtemNomeMaquina() { return QSysInfo::machineHostName(); }

QString ObtemUsuarioWindows()
{
    QString u = qEnvironmentVariable("USER");
    if (u.isEmpty())
        u = qEnvironmentVariable("LOGNAME");
    return u;
}

bool AbreDocumento(const QString& caminho)
{
    return QDesktopServices::openUrl(QUrl::fromUserInput(caminho, QDir::currentPath(), QUrl::AssumeLocalFile));
}

// ---------------------------------------------------------------- release texts

QString ObtemTextoRelease(bool semPrefixo)
{
    return (semPrefixo ? QString() : QStringLiteral("r")) + QString::number(ObtemRelease());
}

int ObtemReleaseBase()
{
    TZConnection* c = ConexaoPadrao();
    if (!c || !c->Connected())
        return 0;
    return c->ExecSQLScalar(QStringLiteral("SELECT RELEASE   FROM ZV_IDF")).toInt();
}

QString ObtemTextoReleaseBase() { return QStringLiteral("base ") + QString::number(ObtemReleaseBase()); }

// ---------------------------------------------------------------- amounts and dates in words

QString FormataNumeroExtenso(const QString& digitos, bool masculino)
{
    static const char* const unidadesM[] = {"", "um", "dois", "tres", "quatro", "cinco", "seis", "sete", "oito", "nove"};
    static const char* const unidadesF[] = {"", "uma", "duas", "tres", "quatro", "cinco", "seis", "sete", "oito", "nove"};
    static const char* const dezenas[] = {"dez", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
    static const char* const dezenas2[] = {"", "-", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
    static const char* const centenas[] = {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};
    static const char* const escalas[] = {"", "mil", "milh", "bilh", "trilh", "quatrilh"};
    if (digitos.size() > 18 || !ContemSoDigitos(digitos))
        throw TZelvarException(QStringLiteral("Número inválido para escrever por extenso: %1").arg(digitos.left(40)));
    QString r, g, w;
    for (int n = int(digitos.size()); n >= 1; --n) {
        const int d = digitos[digitos.size() - n].unicode() - '0';
        const int lugar = (n - 1) % 3 + 1;
        if (lugar == 3)
            w = QLatin1String(centenas[d]);
        else if (lugar == 2)
            w = QLatin1String(dezenas2[d]);
        else
            w = QLatin1String(w == QLatin1String("-") ? dezenas[d] : (masculino ? unidadesM[d] : unidadesF[d]));
        const QString separador = lugar != 3 && !w.isEmpty() ? QStringLiteral(" e ") : QStringLiteral(" ");
        if (!w.isEmpty() && w != QLatin1String("-"))
            g = g.isEmpty() ? w : g + separador + w;
        if (lugar == 1 && !g.isEmpty()) {
            const int escala = n / 3;
            r += g + QLatin1Char(' ') + QLatin1String(escalas[escala]);
            if (escala > 1)
                r += g == QLatin1String("um") ? QStringLiteral("ao,") : QStringLiteral("oes,");
            else if (escala == 1)
                r += QLatin1Char(' ');
            g.clear();
        }
    }
    return r;
}

TNomesMoeda LeNomesMoeda(TZConnection* conexao)
{
    if (!conexao)
        throw TZelvarException(QStringLiteral("Conexão com o banco de dados não informada."));
    TZQuery q(conexao);
    q.SQL().Add(QStringLiteral("SELECT SINGULDEC, SINGULINT, PLURALDEC, PLURALINT FROM ZV_CFG"));
    q.Open();
    TNomesMoeda n;
    n.singularDecimal = q.FieldByName(QStringLiteral("SINGULDEC")).AsString().toLower();
    n.singularInteiro = q.FieldByName(QStringLiteral("SINGULINT")).AsString().toLower();
    n.pluralDecimal = q.FieldByName(QStringLiteral("PLURALDEC")).AsString().toLower();
    n.pluralInteiro = q.FieldByName(QStringLiteral("PLURALINT")).AsString().toLower();
    return n;
}

QString FormataValorExtenso(const QString& valor, const TNomesMoeda& nomes, bool masculino)
{
    QString t = Apara(valor);
    t.remove(QLatin1Char('-'));
    // The program's decimal separator is the comma.
    const qsizetype sep = t.indexOf(QLatin1Char(','));
    const QString inteiro = sep >= 0 ? t.left(sep) : t;
    const QString centavos = sep >= 0 ? t.mid(sep + 1, 2) : QString();
    const QString palavrasInteiro = FormataNumeroExtenso(inteiro, masculino);
    const QString palavrasCentavos = FormataNumeroExtenso(centavos, masculino);
    QString c;
    if (!palavrasCentavos.isEmpty())
        c = palavrasCentavos + (palavrasCentavos == QLatin1String("um ") ? nomes.singularDecimal : nomes.pluralDecimal);
    // An amount below one unit reads only its cents; a zero amount reads "zero".
    if (palavrasInteiro.isEmpty())
        return c.isEmpty() ? QStringLiteral("zero ") + nomes.pluralInteiro : c;
    const QString i = palavrasInteiro + (palavrasInteiro == QLatin1String("um ") ? nomes.singularInteiro : nomes.pluralInteiro);
    return c.isEmpty() ? i : i + QStringLiteral(" e ") + c;
}

QString FormataValorExtenso(const QString& valor, bool comMoeda, bool masculino)
{
    return FormataValorExtenso(valor, comMoeda ? LeNomesMoeda(ConexaoPadrao()) : TNomesMoeda(), masculino);
}

QString FormataDataExtenso(const QDate& data)
{
    static const char* const meses[] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho",
                                        "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};
    if (!data.isValid())
        throw TZelvarException(QStringLiteral("Data inválida para escrever por extenso."));
    const QString t = data.toString(QStringLiteral("dd/MM/yyyy"));
    return t.left(2) + QStringLiteral(" de ") + QString::fromUtf8(meses[t.mid(3, 2).toInt() - 1]) + QStringLiteral(" de ")
        + t.mid(6, 4);
}
