/*
 * Copies one state's settings by whole assignment, so a field added to the class later is carried
 * over too.
 */
#include "ZVUImpostosEstaduais.h"

void TImpostosEstaduais::CopiaDe(const TImpostosEstaduais& o)
{
    if (&o == this)
        return;
    // Saved first because the assignment below overwrites both.
    const double forcada = PercentualReducaoForcada;
    const double fcp = PercentualFCP;
    *this = o;
    PercentualReducaoForcada = forcada;
    PercentualFCP = fcp;
}
