#include "ZVUMascaraCampo.h"

#include "ZVUDataSet.h"

#include <QLineEdit>
#include <QString>
#include <QVector>

namespace {

// One place of a configured mask: a literal shown as it is, or a position that takes one
// character of the text (in upper or lower case when the mask says so).
struct Lugar {
    QChar literal;
    bool posicao = false;
    int caixa = 0; // 1 upper, -1 lower, 0 as typed
};

struct Conversao {
    QString entrada;
    int posicoes = 0;
    QVector<Lugar> lugares;
};

// The configured mask in the line edit's notation, with the number of characters it shows.
Conversao Converte(const QString& mascara)
{
    const int fim = int(mascara.indexOf(QLatin1Char(';')));
    const QString m = fim < 0 ? mascara : mascara.left(fim);
    const QStringList secoes = mascara.split(QLatin1Char(';'));
    const QChar branco = secoes.size() >= 3 && !secoes.at(2).isEmpty() ? secoes.at(2).at(0) : QLatin1Char('_');
    // Configured position characters and the line edit's characters for them.
    static const QString de = QStringLiteral("09#LlAaCc");
    static const QString para = QStringLiteral("90#AaNnXx");
    // Characters the line edit reads as positions or switches: written as literals.
    static const QString reservados = QStringLiteral("AaNnXx90DdHhBb#><![]{}\\");
    Conversao r;
    int entradas = 0;
    int caixa = 0;
    const auto literal = [&r](QChar c) { r.lugares.append({c, false, 0}); };
    for (int i = 0; i < m.size(); ++i) {
        const QChar c = m.at(i);
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= m.size())
                return {};
            r.entrada += QLatin1Char('\\');
            r.entrada += m.at(++i);
            ++r.posicoes;
            literal(m.at(i));
        } else if (c == QLatin1Char('<') && i + 1 < m.size() && m.at(i + 1) == QLatin1Char('>')) {
            r.entrada += QLatin1Char('!');
            caixa = 0;
            ++i;
        } else if (c == QLatin1Char('<') || c == QLatin1Char('>')) {
            r.entrada += c;
            caixa = c == QLatin1Char('>') ? 1 : -1;
        } else if (c == QLatin1Char('!')) {
            continue;
        } else if (const int k = int(de.indexOf(c)); k >= 0) {
            r.entrada += para.at(k);
            ++r.posicoes;
            ++entradas;
            r.lugares.append({QChar(), true, caixa});
        } else if (c == QLatin1Char('_')) {
            r.entrada += QLatin1Char(' ');
            ++r.posicoes;
            literal(QLatin1Char(' '));
        } else {
            if (reservados.contains(c))
                r.entrada += QLatin1Char('\\');
            r.entrada += c;
            ++r.posicoes;
            literal(c);
        }
    }
    if (entradas == 0)
        return {};
    // The line edit tells its mask back without the blank when that is a space.
    if (branco != QLatin1Char(' ')) {
        r.entrada += QLatin1Char(';');
        r.entrada += branco;
    }
    return r;
}

QByteArray NomePropriedade(const TZField& campo) { return "MascaraEdicao." + campo.FieldName().toUpper().toUtf8(); }

} // namespace

QString MascaraEntrada(const QString& mascara) { return Converte(mascara).entrada; }

QString FormataComMascara(const QString& texto, const QString& mascara)
{
    const Conversao c = Converte(mascara);
    if (c.entrada.isEmpty() || texto.isEmpty())
        return texto;
    QString saida;
    int k = 0;
    // The mask is followed as far as the text goes.
    for (const Lugar& l : c.lugares) {
        if (k >= texto.size())
            break;
        if (!l.posicao) {
            // A text stored with the literals has this one in place.
            if (texto.at(k) == l.literal)
                ++k;
            saida += l.literal;
            continue;
        }
        const QChar ch = texto.at(k++);
        saida += l.caixa > 0 ? ch.toUpper() : l.caixa < 0 ? ch.toLower() : ch;
    }
    saida += texto.mid(k);
    return saida.trimmed();
}

bool DefineMascaraEdicao(TZField& campo, const QString& mascara)
{
    Conversao c = Converte(mascara);
    if (campo.Size > 0 && c.posicoes > campo.Size)
        c = Conversao();
    if (TZQuery* ds = campo.DataSet())
        ds->setProperty(NomePropriedade(campo).constData(), c.entrada.isEmpty() ? QVariant() : QVariant(c.entrada));
    return !c.entrada.isEmpty();
}

QString MascaraEdicao(const TZField& campo)
{
    const TZQuery* ds = campo.DataSet();
    return ds ? ds->property(NomePropriedade(campo).constData()).toString() : QString();
}

void AplicaMascaraEdicao(QLineEdit& editor, const TZField& campo)
{
    const QString mascara = MascaraEdicao(campo);
    if (editor.inputMask() != mascara)
        editor.setInputMask(mascara);
}

QString TextoDigitado(const QLineEdit& editor)
{
    if (editor.inputMask().isEmpty())
        return editor.text();
    // What the mask shows with nothing typed: its literals.
    QLineEdit vazio;
    vazio.setInputMask(editor.inputMask());
    return editor.text() == vazio.text() ? QString() : editor.text();
}
