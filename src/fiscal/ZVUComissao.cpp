/*
 * Works out commission amounts from the percentages of a rule, taking every base and part from its
 * arguments and storing nothing between calls.
 */
#include "ZVUComissao.h"

#include "ZVUFNGER.h"

double TComissao::CalculaComissao(double valorDeducao, double valorTotal, double valorItem, double parteNormal,
                                  double parteAlternativa) const
{
    double base = TipoBase == 1 ? valorItem : valorTotal;
    // Types 7 and 8 have already taken valorTotal as base, since only type 1 uses the item's own
    // value.
    if (TipoBase == 7 || TipoBase == 8)
        base -= valorDeducao;
    double variavel = PercentualComissao;
    const double alternativa = ArredondaValor(PercentualComissaoAlternativa, 4);
    // Blends the two rates by the share each part has in the total: parts 600 at 5% and 400 at 2%
    // of 1000 give (8 + 30) * 100 / 1000 = 3.8%. A zero total would divide by zero, so it keeps
    // the normal rate.
    if (alternativa != 0 && alternativa != ArredondaValor(PercentualComissao, 4) && valorTotal != 0)
        variavel = (parteAlternativa * PercentualComissaoAlternativa / 100 + parteNormal * PercentualComissao / 100) * 100
            / valorTotal;
    double percentual = 0;
    switch (Composicao) {
    case 0: percentual = PercentualBase1; break;
    case 1: percentual = variavel; break;
    case 2: percentual = PercentualBase2; break;
    case 3: percentual = variavel + PercentualBase1; break;
    case 4: percentual = PercentualBase2 + PercentualBase1; break;
    case 5: percentual = PercentualBase2 + variavel; break;
    case 6: percentual = PercentualBase2 + variavel + PercentualBase1; break;
    default: percentual = 0; break;
    }
    return percentual * base / 100;
}

double TComissao::CalculaComissaoAdicional(double valor) const
{
    return valor * PercentualAdicional.ParaReal() / 100;
}
