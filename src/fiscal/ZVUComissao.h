#pragma once
// The commission rule of an item: which percentages add up (Composicao 0..6), on which
// base (TipoBase), and the additional commission.
#include "ZVUCurrency.h"

#include <QtGlobal>

class TComissao {
public:
    double PercentualComissao = 0;
    double PercentualBase1 = 0;
    double PercentualBase2 = 0;
    double PercentualComissaoAlternativa = 0;
    quint8 TipoBase = 0;
    quint8 Composicao = 0;
    Currency PercentualAdicional;

    // The commission amount, not rounded (the caller rounds).
    double CalculaComissao(double valorDeducao, double valorTotal, double valorItem, double parteNormal,
                           double parteAlternativa) const;
    double CalculaComissaoAdicional(double valor) const;
};
