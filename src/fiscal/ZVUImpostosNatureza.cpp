/*
 * Tells whether the nature's type was given and whether the operation goes out, judged by the type
 * first.
 */
#include "ZVUImpostosNatureza.h"

#include "ZVUImpostosValidacao.h"

bool TImpostosNatureza::Valida() const
{
    if (Tipo == 15) {
        AdicionaMensagemImpostos(QStringLiteral("É obrigatório informar o Tipo da Natureza |TImpostosNatureza.Valida|."));
        return false;
    }
    return true;
}

bool TImpostosNatureza::EhSaida() const
{
    switch (Tipo) {
    case 1: case 3: case 6: case 7: case 8: case 9: case 10:
        return true;
    case 0: case 2: case 4: case 13: case 14:
        return false;
    // Types 5, 11, 12 and 15 upwards come here: "1102" does not go out, "5102" does, and so does a
    // blank CFOP.
    default: {
        const QString cfop = CFOPInterno.trimmed();
        return !cfop.startsWith(QLatin1Char('1')) && !cfop.startsWith(QLatin1Char('2'));
    }
    }
}
