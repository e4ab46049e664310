/*
 * Prepares what a cheque print needs as text and bytes: the amount in words split over two
 * asterisk-filled lines, the amount in figures between '#' marks, and printer control codes. The
 * codes are written as small expressions of quoted text and chr(n) joined by ||, which
 * LeCodigoControleImpressora turns into bytes; the Padrao functions supply expressions in that
 * same syntax. Nothing is shared between calls.
 */
#include "ZVUPGTCH.h"

#include "ZVUCurrency.h"

namespace {

const int TamanhoLinha1 = 64;
const int TamanhoLinha2 = 140;
const int AsteriscosLinha2Vazia = 77;

QString Asteriscos(int n) { return QString(qMax(0, n), QLatin1Char('*')); }

// Position (1-based) of the last blank among the first `limite` characters; 0 when none.
int UltimoBrancoAte(const QString& texto, int limite)
{
    const int fim = qMin(limite, int(texto.size()));
    for (int i = fim - 1; i >= 0; --i)
        if (texto.at(i) == QLatin1Char(' '))
            return i + 1;
    return 0;
}

QString SemBrancosAEsquerda(const QString& texto)
{
    int i = 0;
    while (i < texto.size() && texto.at(i) == QLatin1Char(' '))
        ++i;
    return texto.mid(i);
}

} // namespace

TLinhasExtensoCheque LinhasExtensoCheque(const QString& extenso)
{
    TLinhasExtensoCheque r;
    r.total = extenso;
    if (extenso.size() < TamanhoLinha1) {
        r.linha1 = extenso.trimmed();
        r.linha1 += Asteriscos(TamanhoLinha1 - r.linha1.size());
        r.linha2 = Asteriscos(AsteriscosLinha2Vazia);
        return r;
    }
    // The blank at position 64 does not count: the word ending at 63 then moves to line 2.
    const int p = UltimoBrancoAte(extenso, TamanhoLinha1 - 1);
    const QString palavras = p > 1 ? extenso.trimmed().left(p - 1) : QString();
    r.linha1 = Asteriscos(TamanhoLinha1 - palavras.size()) + palavras;
    QString preenchido = extenso.left(TamanhoLinha2);
    preenchido += Asteriscos(TamanhoLinha2 - preenchido.size());
    // Starts at the breaking blank itself, which is then stripped, so no letter is lost or
    // repeated between the lines.
    r.linha2 = SemBrancosAEsquerda(preenchido.mid(qMax(p, 1) - 1));
    return r;
}

QString ValorFormatadoCheque(const Currency& valor)
{
    const QString fixo = valor.ParaTextoFixo(2); // "-1234567.50"
    const bool negativo = fixo.startsWith(QLatin1Char('-'));
    const QString absoluto = negativo ? fixo.mid(1) : fixo;
    const int ponto = absoluto.indexOf(QLatin1Char('.'));
    QString inteiro = absoluto.left(ponto);
    const QString decimais = absoluto.mid(ponto + 1);
    if (inteiro == QLatin1String("0"))
        inteiro.clear(); // the mask has no forced digit before the decimal point
    QString agrupado;
    for (int i = 0; i < inteiro.size(); ++i) {
        // A dot goes in wherever a multiple of three digits remains: 1234567 gets one before the 2
        // and one before the 5, giving 1.234.567.
        if (i > 0 && (inteiro.size() - i) % 3 == 0)
            agrupado += QLatin1Char('.');
        agrupado += inteiro.at(i);
    }
    const QString texto = QLatin1Char('#') + (negativo ? QStringLiteral("-") : QString()) + agrupado +
                          QLatin1Char(',') + decimais + QLatin1Char('#');
    // Pads on the left to 20 characters, so 1234567.50 becomes "#1.234.567,50#" after six blanks
    // and 0.50 becomes "#,50#" after fifteen. A longer text is kept whole.
    return texto.rightJustified(20, QLatin1Char(' '));
}

// Reads one term per turn of the loop and succeeds only when the text ends right after a term. A
// blank expression, a trailing || or any malformed term gives nullopt, never the bytes gathered so
// far; '' is valid and adds none.
std::optional<QByteArray> LeCodigoControleImpressora(const QString& expressao)
{
    QByteArray bytes;
    const QString e = expressao;
    int i = 0;
    auto pulaBrancos = [&] {
        while (i < e.size() && e.at(i).isSpace())
            ++i;
    };
    pulaBrancos();
    if (i >= e.size())
        return std::nullopt;
    for (;;) {
        pulaBrancos();
        if (i < e.size() && e.at(i) == QLatin1Char('\'')) {
            ++i;
            bool fechou = false;
            while (i < e.size()) {
                if (e.at(i) == QLatin1Char('\'')) {
                    // A doubled quote inside a literal stands for one quote character, so 'a''b'
                    // gives a'b.
                    if (i + 1 < e.size() && e.at(i + 1) == QLatin1Char('\'')) {
                        bytes += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    fechou = true;
                    break;
                }
                // Each character must fit in one byte, as its code is stored directly.
                if (e.at(i).unicode() > 255)
                    return std::nullopt;
                bytes += char(e.at(i).unicode());
                ++i;
            }
            if (!fechou)
                return std::nullopt;
        } else if (e.mid(i, 3).compare(QLatin1String("chr"), Qt::CaseInsensitive) == 0) {
            i += 3;
            pulaBrancos();
            if (i >= e.size() || e.at(i) != QLatin1Char('('))
                return std::nullopt;
            ++i;
            pulaBrancos();
            const int inicio = i;
            while (i < e.size() && e.at(i).isDigit())
                ++i;
            // Three digits at most, so chr(027) is accepted and chr(0027) refused; the range check
            // below then excludes 0 and anything above 255.
            if (i == inicio || i - inicio > 3)
                return std::nullopt;
            const int codigo = e.mid(inicio, i - inicio).toInt();
            pulaBrancos();
            if (i >= e.size() || e.at(i) != QLatin1Char(')') || codigo < 1 || codigo > 255)
                return std::nullopt;
            ++i;
            bytes += char(codigo);
        } else {
            return std::nullopt;
        }
        pulaBrancos();
        if (i >= e.size())
            return bytes;
        if (e.mid(i, 2) != QLatin1String("||"))
            return std::nullopt;
        i += 2;
    }
}

// Read by LeCodigoControleImpressora, this gives three bytes: 27, 'W' and '1'.
QString PadraoLigaExpandido() { return QStringLiteral("chr(27)||'W1'"); }
QString PadraoDesligaExpandido() { return QStringLiteral("chr(27)||'W0'"); }
QString PadraoLigaOitavos() { return QStringLiteral("chr(27)||'0'"); }
QString PadraoLigaSextos() { return QStringLiteral("chr(27)||'2'"); }
