#pragma once
// The arithmetic of an open purchase, apart from any window: the supplier-note key texts,
// the instalment footer and the generator's entries, and the apportionment grids'
// percentages and values. Amounts are exact (Currency); every rounding here takes a half to
// the even neighbour (0.125 -> 0.12, 0.375 -> 0.38).
//
//     NumeroNotaCompra("000123")                 == "      123"
//     PercentualRateio(250, 1000)                == 25.00   (nullopt when the base is 0)
//     ValorRateio(33.33, 1000)                   == 333.30
//     LeEntradaParcela("05/03/2024;1.234,56")    -> 5 March 2024, 1234.56
#include "ZVFParcela.h"
#include "ZVUCurrency.h"

#include <QDate>
#include <QString>
#include <optional>

// The typed note number without its leading zeros (the last digit kept), trimmed and
// right-aligned with blanks to 9 (never cut).
QString NumeroNotaCompra(const QString& digitado);

// A value rounded to cents.
Currency ArredondaCentavos(Currency valor);

// The percentage (2 decimals) that `valor` is of `base`; none when the base is 0.
std::optional<Currency> PercentualRateio(Currency valor, Currency base);
// The value (cents) of a percentage of `base`.
Currency ValorRateio(Currency percentual, Currency base);
