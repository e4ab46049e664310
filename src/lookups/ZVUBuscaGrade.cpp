/*
 * Forwards grade searches to whichever pair of callbacks was registered last, kept in two
 * file-level variables.
 */
#include "ZVUBuscaGrade.h"

namespace {
TBuscaGrade g_busca;
std::function<void()> g_cancela;
} // namespace

bool LocalizaGrade(QString& chave, const TFiltroBuscaGrade& filtro)
{
    if (!g_busca)
        return false;
    // The search works on a copy, so one that changes the key and then answers false leaves the
    // caller's key intact.
    QString trabalho = chave;
    if (!g_busca(trabalho, filtro))
        return false;
    chave = trabalho;
    return true;
}

void CancelaBuscaGrade()
{
    if (g_cancela)
        g_cancela();
}

void DefineBuscaGrade(TBuscaGrade busca, std::function<void()> cancela)
{
    g_busca = std::move(busca);
    g_cancela = std::move(cancela);
}
