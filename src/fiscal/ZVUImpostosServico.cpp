/*
 * Frees the municipal part; the base destructor then frees the rest of the profile.
 */
#include "ZVUImpostosServico.h"

#include "ZVUImpostosMunicipais.h"

TImpostosServico::~TImpostosServico()
{
    delete ImpostosMunicipais;
}
