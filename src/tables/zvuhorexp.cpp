/*
 * Converts between stored office-hour periods and a grid of marked slots, seven columns per slot
 * row. CarregaPeriodos marks slots and Periodos reads the runs back, so a round trip widens a
 * period to slot borders.
 */
#include "zvuhorexp.h"

#include "ZVUDataHora.h"

#include <QStringList>

TQuadroExpediente::TQuadroExpediente(int minutos) : m_intervalo(qMax(1, minutos))
{
    // With 50 minutes, 1440 / 50 gives 28 rows covering 1400 minutes, so a 29th is added. The
    // lower bound of 1 keeps the division defined.
    m_linhas = 1440 / m_intervalo;
    if (m_linhas * m_intervalo < 1440)
        ++m_linhas;
    m_marcas.fill(false, m_linhas * 7);
}

QString TQuadroExpediente::Rotulo(int linha) const
{
    const int inicio = m_intervalo * (linha - 1);
    // Row 29 of 50-minute slots runs from 1400 to 1440, not 1450.
    const int fim = qMin(inicio + m_intervalo, 1440);
    return NormalizaHora(MinutosParaHora(inicio)) + QStringLiteral(" - ") + NormalizaHora(MinutosParaHora(fim));
}

bool TQuadroExpediente::Marcado(int linha, int coluna) const
{
    if (linha < 1 || linha > m_linhas || coluna < 1 || coluna > 7)
        return false;
    return m_marcas[(linha - 1) * 7 + coluna - 1];
}

void TQuadroExpediente::Marca(int linha, int coluna, bool marca)
{
    if (linha >= 1 && linha <= m_linhas && coluna >= 1 && coluna <= 7)
        m_marcas[(linha - 1) * 7 + coluna - 1] = marca;
}

void TQuadroExpediente::MarcaTodos(bool marca) { m_marcas.fill(marca); }

int TQuadroExpediente::ContaMarcados() const { return int(m_marcas.count(true)); }

void TQuadroExpediente::CarregaPeriodos(const QVector<TPeriodoExpediente>& periodos)
{
    for (const TPeriodoExpediente& p : periodos) {
        const int coluna = p.diaSemana + 1;
        // With 30-minute slots, 480 to 585 gives first row 17 and last row 19, raised to 20 by the
        // remainder of 15. An end of 1439 reaches row 48, the last.
        const int primeira = p.horaInicio / m_intervalo + 1;
        int ultima = p.horaFim / m_intervalo;
        // A period that ends inside a slot marks that slot.
        if (p.horaFim % m_intervalo != 0)
            ++ultima;
        for (int linha = primeira; linha <= ultima; ++linha)
            Marca(linha, coluna, true);
    }
}

QVector<TPeriodoExpediente> TQuadroExpediente::Periodos() const
{
    QVector<TPeriodoExpediente> r;
    for (int coluna = 1; coluna <= 7; ++coluna) {
        int linha = 1;
        while (linha <= m_linhas) {
            if (!Marcado(linha, coluna)) {
                ++linha;
                continue;
            }
            const int a = linha;
            while (linha <= m_linhas && Marcado(linha, coluna))
                ++linha;
            const int b = linha - 1;
            // Rows 17 to 20 of 30 minutes give 480 to 600. The inner loop has already passed the
            // run, so the search resumes after it.
            r.append({coluna - 1, m_intervalo * (a - 1), qMin(m_intervalo * b, 1439)});
        }
    }
    return r;
}

QStringList CabecalhosExpediente()
{
    return {QStringLiteral("Inicio - Final"), QStringLiteral(" Dom"), QStringLiteral(" Seg"), QStringLiteral(" Ter"),
            QStringLiteral(" Qua"), QStringLiteral(" Qui"), QStringLiteral(" Sex"), QString::fromUtf8(" Sáb")};
}

// minutos must not be zero, as it is the divisor of both remainders.
bool PeriodoCoerente(int horaInicio, int horaFim, int minutos)
{
    const int fim = horaFim == 1439 ? 1440 : horaFim;
    return horaInicio % minutos == 0 && fim % minutos == 0;
}
