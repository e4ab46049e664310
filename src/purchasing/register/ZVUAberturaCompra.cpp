#include "ZVUAberturaCompra.h"

#include "ZVUFNGER.h"

namespace {
// num / den rounded to the nearest integer, a half to the even one (den > 0).
int64_t DivideParaPar(__int128 num, __int128 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) {
        q -= 1;
        r += den;
    }
    // now num = q * den + r, 0 <= r < den
    const __int128 dobro = 2 * r;
    if (dobro > den || (dobro == den && (q % 2 != 0)))
        q += 1;
    return int64_t(q);
}
} // namespace

QString NumeroNotaCompra(const QString& digitado)
{
    return PreencheEsquerda(RemoveZerosEsquerda(digitado.trimmed()).trimmed(), QLatin1Char(' '), 9);
}

Currency ArredondaCentavos(Currency valor)
{
    // 1/10,000 units to cents and back.
    return Currency::DoBruto(DivideParaPar(valor.Bruto(), 100) * 100);
}

std::optional<Currency> PercentualRateio(Currency valor, Currency base)
{
    if (base.Bruto() == 0)
        return std::nullopt;
    // valor / base * 100, in hundredths of a percent.
    const int64_t centesimos = DivideParaPar(__int128(valor.Bruto()) * 10000, base.Bruto());
    return Currency::DoBruto(centesimos * 100);
}

Currency ValorRateio(Currency percentual, Currency base)
{
    // percentual / 100 * base, in cents: (p / 10^4) * (b / 10^4) / 100 * 100 cents.
    const int64_t centavos = DivideParaPar(__int128(percentual.Bruto()) * base.Bruto(), __int128(10000) * 10000);
    return Currency::DoBruto(centavos * 100);
}
