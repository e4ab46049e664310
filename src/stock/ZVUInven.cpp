/*
 * Turns count values and collector text into the differences, document keys and readings of an
 * inventory. LinhasDoArquivo yields the lines that LeLinhaColetor then reads one at a time, both
 * under the same TLayoutColetor. DiferencaCarga and DiferencaEdicao both start from
 * ContagemEfetiva and part ways only when it returns no value. No state is kept between calls, and
 * a line that cannot be read ends in an Exception.
 */
#include "ZVUInven.h"

#include "ZVUZelvarException.h"

#include <QRegularExpression>
#include <cmath>

namespace {
bool Vazio(const QVariant& v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); }
double Numero(const QVariant& v) { return Vazio(v) ? 0.0 : v.toDouble(); }
} // namespace

std::optional<double> ContagemEfetiva(const TContagens& c)
{
    // A typed zero is not empty, so it wins over earlier counts: CONPRI 5 with CONSEG 0 gives 0.
    for (const QVariant* v : {&c.CONULT, &c.CONQUA, &c.CONTER, &c.CONSEG, &c.CONPRI})
        if (!Vazio(*v))
            return v->toDouble();
    return std::nullopt;
}

double DiferencaCarga(const TContagens& c, const QVariant& qtdest)
{
    return ContagemEfetiva(c).value_or(0.0) - Numero(qtdest);
}

double DiferencaEdicao(const TContagens& c, const QVariant& qtdest)
{
    const std::optional<double> efetiva = ContagemEfetiva(c);
    // With no count and a book quantity of 8 this gives 0, where DiferencaCarga gives -8.
    return efetiva ? *efetiva - Numero(qtdest) : 0.0;
}

QString SequenciaInventario(const QString& sequencia) { return sequencia.trimmed().rightJustified(10, QLatin1Char(' ')); }

QString DocumentoInventario(const QString& codfil, const QString& sequen)
{
    return codfil + QLatin1Char('/') + QString(sequen).remove(QLatin1Char(' '));
}

bool FlagLayoutVerdadeira(const QString& valor)
{
    const QString v = valor.trimmed();
    return !v.isEmpty() && QStringLiteral("TtYy").contains(v.at(0));
}

TLeituraColetor LeLinhaColetor(const TLayoutColetor& layout, const QString& linha)
{
    QString referencia, quantidade;
    if (linha.trimmed().isEmpty())
        throw Exception(QStringLiteral("Linha em branco."));
    if (!layout.Delimitado()) {
        auto trecho = [&](int ini, int fim) -> QString {
            // Only the start must lie within the line; a field whose end runs past it is read
            // short, since mid stops at the last character.
            if (ini < 1 || fim < ini || ini > linha.size())
                throw Exception(QStringLiteral("Linha menor que o formato do coletor: \"%1\"").arg(linha));
            return linha.mid(ini - 1, fim - ini + 1).trimmed();
        };
        referencia = trecho(layout.iniRef, layout.fimRef);
        quantidade = trecho(layout.iniQtd, layout.fimQtd);
    } else {
        const QChar delimitador(layout.delimitador);
        int campo = 1;
        for (const QChar c : linha) {
            if (c == delimitador) {
                ++campo;
                continue;
            }
            if (campo == layout.colRef)
                referencia += c;
            else if (campo == layout.colQtd)
                quantidade += c;
        }
        referencia = referencia.trimmed();
        quantidade = quantidade.trimmed();
        // campo now holds the number of fields, so "A;5" with a quantity column of 3 is refused
        // here. A field that is present but empty passes.
        if (campo < std::max(layout.colRef, layout.colQtd))
            throw Exception(QStringLiteral("Campo ausente na linha: \"%1\"").arg(linha));
    }
    // Exactly five zeros go, once: "0000001234567" becomes "01234567".
    if (layout.zerosEsquerda && referencia.startsWith(QStringLiteral("00000")))
        referencia.remove(0, 5);
    if (layout.sepDec.isEmpty() && layout.qtdDec > 0) {
        // A count is never signed: only digits are read.
        static const QRegularExpression inteiro(QStringLiteral("^\\d+$"));
        if (!inteiro.match(quantidade).hasMatch())
            throw Exception(QStringLiteral("Quantidade inválida: \"%1\"").arg(quantidade));
        // Padding to qtdDec + 1 leaves at least one digit before the point: with qtdDec 2, "5"
        // becomes "005" and then "0.05", and "1250" becomes "12.50".
        const QString digitos = quantidade.rightJustified(layout.qtdDec + 1, QLatin1Char('0'));
        quantidade = digitos.left(digitos.size() - layout.qtdDec) + QLatin1Char('.') + digitos.right(layout.qtdDec);
    }
    if (layout.sepDec == QStringLiteral(",") || layout.qtdDec > 0 || (!layout.Delimitado() && layout.zerosEsquerda))
        quantidade.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression numero(QStringLiteral("^(\\d+(\\.\\d*)?|\\.\\d+)$"));
    // Accepts "12." and ".5"; an empty quantity, or a comma not replaced above, is refused.
    if (!numero.match(quantidade).hasMatch())
        throw Exception(QStringLiteral("Quantidade inválida: \"%1\"").arg(quantidade));
    return {referencia, quantidade};
}

QStringList LinhasDoArquivo(const TLayoutColetor& layout, const QString& texto)
{
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList linhas = t.split(QLatin1Char('\n'));
    // The line end of the last line does not start another line.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    if (layout.cabecalho && !linhas.isEmpty())
        linhas.removeFirst();
    // The empty last piece must already be gone, or it would be removed in place of the footer.
    if (layout.rodape && !linhas.isEmpty())
        linhas.removeLast();
    return linhas;
}

QString LinhaExportacao(const QString& referencia, bool& modificada)
{
    QString linha = referencia;
    if (linha.trimmed().size() != 13)
        linha = linha.trimmed().rightJustified(13, QLatin1Char('0'));
    // rightJustified never shortens, so a longer reference is still whole here.
    modificada = linha.size() > 13;
    if (modificada)
        linha = linha.left(13);
    return linha;
}
