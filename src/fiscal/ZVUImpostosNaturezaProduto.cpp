/*
 * Writes and reads the CFOP endings through one index mapping, so both reach the same slot.
 */
#include "ZVUImpostosNaturezaProduto.h"

// Packs the six types into rows 0 to 5; callers must test for -1 before indexing.
int TImpostosNaturezaProduto::Indice(int tipo)
{
    switch (tipo) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 8: return 4;
    case 9: return 5;
    default: return -1;
    }
}

QString TImpostosNaturezaProduto::Terminacao(int tipo, bool interna, bool consumidorFinal) const
{
    const int i = Indice(tipo);
    // Type 8, interstate, final consumer reads FTerminacoes[4][1][0].
    return i < 0 ? QString() : FTerminacoes[i][interna ? 0 : 1][consumidorFinal ? 0 : 1];
}

void TImpostosNaturezaProduto::DefineTerminacao(int tipo, bool interna, bool consumidorFinal, const QString& terminacao)
{
    const int i = Indice(tipo);
    if (i >= 0)
        FTerminacoes[i][interna ? 0 : 1][consumidorFinal ? 0 : 1] = terminacao;
}
