/*
 * Keeps the amounts of an instalment being received consistent after one of them is edited.
 * RecalculaParcelaRecebida picks one routine by the edited field; each derives the balances first
 * and the differences from them, so the order of assignments inside matters.
 */
#include "ZVUCalcRecebimento.h"

#include "ZVUFNGER.h"
#include "ZVUZelvarException.h"

#include <limits>

namespace {

Currency R(Currency x) { return ArredondaValor(x, 2); }

// a x b / c computed whole and rounded once to four decimals, a half to the even neighbour.
Currency MultiplicaDivide(Currency a, Currency b, Currency c)
{
    if (c == Currency())
        throw EConvertError(QStringLiteral("Divisão por zero"));
    // The product of two 64-bit raw values can exceed 64 bits, hence the wider type. Dividing by a
    // third raw value cancels one scale factor, so the quotient is again a raw Currency.
    __int128 n = __int128(a.Bruto()) * __int128(b.Bruto());
    __int128 d = c.Bruto();
    // Moves the sign to the numerator, so that the remainder can be compared with a positive
    // divisor.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    __int128 q = n / d;
    const __int128 resto = n % d;
    const __int128 dobro = (resto < 0 ? -resto : resto) * 2;
    // Raw 5 / 2 stays at 2 and 7 / 2 goes to 4. The direction comes from n because q may have
    // truncated to 0: -2 / 3 must become -1.
    if (dobro > d || (dobro == d && (q % 2) != 0))
        q += (n < 0) ? -1 : 1;
    if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min())
        throw EConvertError(QStringLiteral("Valor fora do intervalo"));
    return Currency::DoBruto(int64_t(q));
}

Currency NaoNegativo(Currency x) { return x < Currency() ? Currency() : x; }

// VLRDESPAR with test value `teste` and balance `saldo`.
Currency DiferencaParcela(const TValoresParcelaRecebida& v, Currency teste, Currency saldo)
{
    // With VLRORI 100, 60 as test value and a balance of 40 the result is 0, as the instalment is
    // still open; with no balance and VLRTOTREC 95 it is -5. It reads VLRTOTREC from v, so that
    // must be up to date before the call.
    const Currency d = teste - v.VLRORI;
    if (d > Currency())
        return v.VLRTOTREC - v.VLRORI;
    if (d == Currency())
        return Currency();
    return saldo == Currency() ? v.VLRTOTREC - v.VLRORI : Currency();
}

void RecebidoAlterado(TValoresParcelaRecebida& v)
{
    if (v.VLRPAR > v.VLRCOR) {
        v.VLRDIF = R(v.VLRPAR) - R(v.VLRPGT);
        v.VLRDIFCOR = v.VLRDIF;
    } else {
        // Face 100, corrected 110 and 55 received leave 55 corrected, which is 55 x 100 / 110 = 50
        // at face value; VLRDES is then 55 + 50 - 100 = 5.
        v.VLRDIFCOR = R(v.VLRCOR) - R(v.VLRPGT);
        v.VLRDIF = MultiplicaDivide(v.VLRDIFCOR, v.VLRPAR, v.VLRCOR);
    }
    // Must come before VLRDES: 120 received on 100 leaves balance 0 and a difference of 20, which
    // a balance of -20 would cancel out.
    v.VLRDIF = NaoNegativo(v.VLRDIF);
    v.VLRDIFCOR = NaoNegativo(v.VLRDIFCOR);
    v.VLRDES = R(v.VLRPGT + v.VLRDIF - v.VLRPAR);
    v.VLRTOTREC = R(v.VLRTOT) + R(v.VLRPGT);
    v.VLRDESPAR = DiferencaParcela(v, v.VLRTOT, v.VLRDIF);
}

void DiferencaAlterada(TValoresParcelaRecebida& v)
{
    // Face 100, received 60 and difference -10 leave a balance of 30. A difference of 50 puts the
    // test at 50 < 60, so the receipt becomes 150 with no balance.
    if (v.VLRPAR - v.VLRDES >= v.VLRPGT) {
        v.VLRDIF = R(v.VLRPAR) - R(v.VLRPGT) + R(v.VLRDES);
        v.VLRDIFCOR = MultiplicaDivide(v.VLRDIF, v.VLRCOR, v.VLRPAR);
    } else {
        v.VLRPGT = R(v.VLRPAR) + R(v.VLRDES);
        v.VLRDIF = Currency();
        v.VLRDIFCOR = Currency();
    }
}

void SaldoAlterado(TValoresParcelaRecebida& v)
{
    v.VLRDIFCOR = MultiplicaDivide(v.VLRDIF, v.VLRCOR, v.VLRPAR);
    v.VLRDES = v.VLRPGT + v.VLRDIF - v.VLRPAR;
    v.VLRDESPAR = DiferencaParcela(v, v.VLRTOTREC, v.VLRDIFCOR);
}

void SaldoCorrigidoAlterado(TValoresParcelaRecebida& v)
{
    // Tested ahead of the division so the user gets this explanation, not the general division
    // error.
    if (v.VLRCOR == Currency())
        throw TZelvarException(MensagemSaldoSemCambio());
    v.VLRDIF = MultiplicaDivide(v.VLRDIFCOR, v.VLRPAR, v.VLRCOR);
    v.VLRDES = v.VLRPGT + v.VLRDIF - v.VLRPAR;
    v.VLRDESPAR = DiferencaParcela(v, v.VLRTOTREC, v.VLRDIFCOR);
}

} // namespace

TValoresParcelaRecebida ValoresIniciaisParcela(Currency vlrpar, Currency vlrcor, Currency vlrori, Currency vlrtot)
{
    TValoresParcelaRecebida v;
    v.VLRPAR = vlrpar;
    v.VLRCOR = vlrcor;
    v.VLRPGT = vlrcor;
    v.VLRDES = vlrcor - vlrpar;
    v.VLRORI = vlrori;
    v.VLRTOT = vlrtot;
    v.VLRTOTREC = vlrtot + vlrcor;
    // Nothing received before, original 100 and corrected 105 give 0 + 105 - 100 = 5.
    v.VLRDESPAR = (vlrtot - vlrori > Currency()) ? vlrtot - vlrori : vlrtot + vlrcor - vlrori;
    return v;
}

void RecalculaParcelaRecebida(TValoresParcelaRecebida& v, TCampoRecebimento alterado)
{
    // The work is done on a copy, so an exception in any branch, including a division by a zero
    // VLRPAR, leaves the caller's row untouched.
    TValoresParcelaRecebida novo = v;
    switch (alterado) {
    case TCampoRecebimento::VLRPGT:
        RecebidoAlterado(novo);
        break;
    case TCampoRecebimento::VLRDES:
        DiferencaAlterada(novo);
        break;
    case TCampoRecebimento::VLRDIF:
        SaldoAlterado(novo);
        break;
    case TCampoRecebimento::VLRDIFCOR:
        SaldoCorrigidoAlterado(novo);
        break;
    }
    v = novo;
}

QString MensagemSaldoSemCambio()
{
    return QStringLiteral("Parcela sem valor corrigido (<Sem Câmbio>): informe o saldo pelo valor da parcela.");
}

bool RecebimentoParcial(const TValoresParcelaRecebida& v)
{
    // Falling short of either value is enough: 105 received on face 100 and corrected 110 is
    // partial.
    return R(v.VLRPGT) < R(v.VLRPAR) || R(v.VLRPGT) < R(v.VLRCOR);
}

bool GeraSubParcela(const TValoresParcelaRecebida& v) { return R(v.VLRDIF) > Currency(); }

QString TextoSemCambio() { return QStringLiteral("<Sem Câmbio>"); }
