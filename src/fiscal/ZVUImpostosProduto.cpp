/*
 * Validates goods without letting an exception reach the caller.
 */
#include "ZVUImpostosProduto.h"

bool TImpostosProduto::Valida()
{
    try {
        return TImpostosProdutoServico::Valida();
    } catch (...) {
        return false;
    }
}
