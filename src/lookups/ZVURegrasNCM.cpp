/*
 * Decides on NCM codes and genre entries from their text alone, and gathers the warning lines of
 * one save in TConferenciaNovosNCM, which remembers the codes it has seen.
 */
#include "ZVURegrasNCM.h"

bool TamanhoEscolhaNCMAceito(const QString& codigo, bool deProtocolo)
{
    const qsizetype n = codigo.trimmed().size();
    return deProtocolo || n == 8 || n == 2;
}

bool TamanhoConfirmaNCM(const QString& codigo)
{
    const qsizetype n = codigo.trimmed().size();
    return n == 8 || n == 2 || n == 4 || n == 6;
}

QString CodigoGeneroNCM(const QString& entrada) { return entrada.trimmed().left(2); }

QString DescricaoGeneroNCM(const QString& entrada)
{
    // In "22 (Bebidas)" the parentheses stand at 3 and 11, so 7 characters from position 4 are
    // taken. Using the last closing one keeps parentheses inside the description.
    const qsizetype abre = entrada.indexOf(QLatin1Char('('));
    const qsizetype fecha = entrada.lastIndexOf(QLatin1Char(')'));
    if (abre < 0 || fecha <= abre)
        return QString();
    return entrada.mid(abre + 1, fecha - abre - 1);
}

bool EntradaGeneroNCM(const QString& quatroPrimeiros)
{
    return quatroPrimeiros.size() >= 4 && quatroPrimeiros.at(3) == QLatin1Char('(');
}

void TConferenciaNovosNCM::Adiciona(const QString& codigo, bool existe)
{
    if (existe)
        m_linhas << QStringLiteral("Código NCM ") + codigo + QStringLiteral(" já existente. Verifique!");
    // Tested before the code is remembered, so its first visit adds no line here; a code typed
    // three times gives two.
    if (m_vistos.contains(codigo))
        m_linhas << QStringLiteral("Código NCM ") + codigo + QStringLiteral(" foi informado mais de uma vez. Verifique!");
    m_vistos << codigo;
}

QString TConferenciaNovosNCM::Mensagem() const
{
    QString texto;
    for (const QString& l : m_linhas)
        texto += QStringLiteral("\r\n") + l;
    return texto;
}
