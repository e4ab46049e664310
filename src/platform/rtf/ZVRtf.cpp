#include "ZVRtf.h"

#include <QList>
#include <QPalette>
#include <QStringList>

namespace {
// Characters 0x80 to 0x9F of code page 1252 (0 where the code page has none).
const char16_t Cp1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                             0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                             0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QChar DeCp1252(int v)
{
    if (v >= 0x80 && v < 0xA0 && Cp1252[v - 0x80])
        return QChar(Cp1252[v - 0x80]);
    return QChar(v);
}

int ParaCp1252(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (Cp1252[i] == u)
            return 0x80 + i;
    return -1;
}

// Groups whose content is not text of the document.
bool Destino(const QString& palavra)
{
    static const QStringList destinos{
        QStringLiteral("fonttbl"),   QStringLiteral("colortbl"),          QStringLiteral("stylesheet"),
        QStringLiteral("info"),      QStringLiteral("pict"),              QStringLiteral("header"),
        QStringLiteral("footer"),    QStringLiteral("listtable"),         QStringLiteral("listoverridetable"),
        QStringLiteral("generator"), QStringLiteral("rsidtbl"),           QStringLiteral("themedata"),
        QStringLiteral("latentstyles"), QStringLiteral("datastore"),      QStringLiteral("xmlnstbl")};
    return destinos.contains(palavra);
}

struct Grupo {
    bool ignora = false;
    int uc = 1;
};
} // namespace

bool EhRtf(const QString& texto)
{
    int i = 0;
    while (i < texto.size() && texto.at(i).isSpace())
        ++i;
    return texto.mid(i, 5) == QLatin1String("{\\rtf");
}

QString TextoDoRtf(const QString& rtf)
{
    QString saida;
    QList<Grupo> pilha{Grupo()};
    int pular = 0; // fallback characters still to skip after \uN
    const int n = rtf.size();
    const auto escreve = [&](QChar c) {
        if (pular > 0) {
            --pular;
            return;
        }
        if (!pilha.last().ignora)
            saida += c;
    };
    int i = 0;
    while (i < n) {
        const QChar c = rtf[i];
        if (c == QLatin1Char('{')) {
            pilha.append(pilha.last());
            pular = 0;
            ++i;
        } else if (c == QLatin1Char('}')) {
            if (pilha.size() > 1)
                pilha.removeLast();
            pular = 0;
            ++i;
        } else if (c == QLatin1Char('\\')) {
            ++i;
            if (i >= n)
                break;
            const QChar d = rtf[i];
            if (d == QLatin1Char('\\') || d == QLatin1Char('{') || d == QLatin1Char('}')) {
                escreve(d);
                ++i;
            } else if (d == QLatin1Char('\'')) {
                bool ok = false;
                const int v = rtf.mid(i + 1, 2).toInt(&ok, 16);
                if (ok)
                    escreve(DeCp1252(v));
                i += 3;
            } else if (d == QLatin1Char('*')) {
                pilha.last().ignora = true;
                ++i;
            } else if (d == QLatin1Char('~')) {
                escreve(QLatin1Char(' '));
                ++i;
            } else if (d.isLetter()) {
                int j = i;
                while (j < n && rtf[j].isLetter())
                    ++j;
                const QString palavra = rtf.mid(i, j - i);
                const int inicioNumero = j;
                while (j < n && (rtf[j].isDigit() || (j == inicioNumero && rtf[j] == QLatin1Char('-'))))
                    ++j;
                const QString numero = rtf.mid(inicioNumero, j - inicioNumero);
                if (j < n && rtf[j] == QLatin1Char(' '))
                    ++j;
                i = j;
                pular = 0;
                Grupo& g = pilha.last();
                if (Destino(palavra)) {
                    g.ignora = true;
                } else if (palavra == QLatin1String("uc")) {
                    g.uc = numero.toInt();
                } else if (palavra == QLatin1String("u")) {
                    int v = numero.toInt();
                    if (v < 0)
                        v += 65536;
                    if (!g.ignora && v > 0)
                        saida += QChar(char16_t(v));
                    pular = g.uc;
                } else if (!g.ignora && (palavra == QLatin1String("par") || palavra == QLatin1String("line"))) {
                    saida += QStringLiteral("\r\n");
                } else if (!g.ignora && palavra == QLatin1String("tab")) {
                    saida += QLatin1Char('\t');
                }
            } else {
                ++i;
            }
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            ++i;
        } else {
            escreve(c);
            ++i;
        }
    }
    return saida;
}

QString TextoParaEditor(const QString& valor)
{
    if (!EhRtf(valor)) {
        QString t = valor;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return t;
    }
    QString t = TextoDoRtf(valor);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return t;
}

QString TextoParaRtf(const QString& texto)
{
    if (texto.isEmpty())
        return QString();
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString r = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
                               "\\pard\\f0\\fs20 ");
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
            r += QLatin1Char('\\');
            r += c;
        } else if (c == QLatin1Char('\n')) {
            r += QStringLiteral("\\par\r\n");
        } else if (c == QLatin1Char('\t')) {
            r += QStringLiteral("\\tab ");
        } else if (u >= 0x20 && u < 0x80) {
            r += c;
        } else if (const int v = ParaCp1252(u); v >= 0x80) {
            r += QStringLiteral("\\'") + QString::number(v, 16).rightJustified(2, QLatin1Char('0'));
        } else if (u >= 0x20) {
            r += QStringLiteral("\\u") + QString::number(qint16(u)) + QLatin1Char('?');
        }
    }
    r += QStringLiteral("\\par\r\n}");
    return r;
}

TZRichEdit::TZRichEdit(QWidget* pai) : QTextEdit(pai)
{
    setAcceptRichText(false);
}

void TZRichEdit::CarregaTexto(const QString& valor)
{
    m_valor = valor;
    m_texto = TextoParaEditor(valor);
    setPlainText(m_texto);
}

QString TZRichEdit::Rtf() const
{
    return Alterado() ? TextoParaRtf(toPlainText()) : m_valor;
}

bool TZRichEdit::Alterado() const { return toPlainText() != m_texto; }

void TZRichEdit::AdicionaLinha(const QString& linha)
{
    const QString atual = toPlainText();
    setPlainText(atual.isEmpty() ? linha : atual + QLatin1Char('\n') + linha);
}

void TZRichEdit::DefineTravado(bool travado)
{
    m_travado = travado;
    AplicaSomenteLeitura();
}

void TZRichEdit::DefineSomenteLeituraCampo(bool somenteLeitura)
{
    m_somenteLeituraCampo = somenteLeitura;
    AplicaSomenteLeitura();
}

void TZRichEdit::AplicaSomenteLeitura()
{
    const bool leitura = m_travado || m_somenteLeituraCampo;
    setReadOnly(leitura);
    QPalette p = palette();
    p.setColor(QPalette::Base, QPalette().color(leitura ? QPalette::Button : QPalette::Base));
    setPalette(p);
}
