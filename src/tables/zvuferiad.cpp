/*
 * Checks one typed holiday and builds the error lines for it. Blank fields are read as 0, so they
 * flow through the same date test as typed numbers, and TextoErrosFeriados joins the lines for
 * display.
 */
#include "zvuferiad.h"

#include <QDate>

namespace {
bool Vazio(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }
// Text that is not a number also gives 0, which no calendar day or month accepts.
int Numero(const QVariant& v) { return Vazio(v) ? 0 : v.toString().trimmed().toInt(); }
QString DoisDigitos(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
} // namespace

QString TextoDataFeriado(const TFeriadoDigitado& f)
{
    QString t = DoisDigitos(Numero(f.dia)) + QLatin1Char('/') + DoisDigitos(Numero(f.mes));
    if (!Vazio(f.ano))
        t += QLatin1Char('/') + QString::number(Numero(f.ano));
    return t;
}

QStringList ConfereFeriado(const TFeriadoDigitado& f, int anoAtual)
{
    QStringList linhas;
    // Without a year, 29/02 passes only if anoAtual is a leap year: 2024 accepts it, 2023 does
    // not.
    const int ano = Vazio(f.ano) ? anoAtual : Numero(f.ano);
    if (!QDate::isValid(ano, Numero(f.mes), Numero(f.dia)) || ano < 1)
        linhas << QStringLiteral("\"") + TextoDataFeriado(f) + QLatin1Char(' ') + f.motivo + QStringLiteral("\" ")
                      + QString::fromUtf8("não é uma data válida.");
    if (f.motivo.trimmed().isEmpty())
        linhas << QStringLiteral("Faltou definir um motivo para o feriado.");
    // A blank day therefore gives two lines, this one and the invalid date above.
    if (Vazio(f.mes) || Vazio(f.dia))
        linhas << QString::fromUtf8("Dia ou mês com valores inválidos.");
    return linhas;
}

QString TextoErrosFeriados(const QStringList& linhas)
{
    QString t;
    for (const QString& l : linhas)
        t += QStringLiteral("\r\n") + l;
    return t.mid(2);
}
