/*
 * Turns a plan and a base value into entry, installments and discount or surcharge, then lets one
 * of them be changed while the others are recomputed to fit. ValorBasePlano gives the base that
 * CalculaCondicoesPlano splits; GuardaAntigos records the result in the OLD_ twins, against which
 * the edits compare and from which they restore. Amounts become reduced fractions through De and
 * return to Currency only in Arredonda. LinhasParcelasApos then builds the preview rows,
 * VencimentoParcelaApos dates them and ChecaRenegociacao tests the finished rows. All state lives
 * in the plan passed in, and arithmetic failures raise EConvertError, caught here only by the two
 * discount edits.
 */
#include "ZVDRENEGRegras.h"

#include "ZVUFNGER.h"
#include "ZVUZelvarException.h"

#include <QStringList>

namespace {

using F = TFracaoRenegocia;

// Euclid's algorithm on the absolute values. The result is at least 1, even for two zeros, so
// Reduz can divide by it.
__int128 Mdc(__int128 a, __int128 b)
{
    if (a < 0)
        a = -a;
    if (b < 0)
        b = -b;
    while (b != 0) {
        const __int128 t = a % b;
        a = b;
        b = t;
    }
    return a == 0 ? 1 : a;
}

F Reduz(__int128 num, __int128 den)
{
    if (den == 0)
        throw EConvertError(QStringLiteral("Divisão por zero"));
    // The sign moves to the numerator because Negativo looks at num alone, while Compara and Piso
    // give the right answer only for a positive denominator.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Reducing after each operation keeps the factors small for the next cross multiplication. A
    // zero numerator comes out as 0/1, since the divisor is then den itself.
    const __int128 m = Mdc(num, den);
    return F{num / m, den / m};
}

__int128 Piso(__int128 num, __int128 den) // den > 0
{
    // Integer division truncates toward zero, so a negative inexact quotient is one too high: -7 /
    // 2 gives -3 and becomes -4.
    __int128 q = num / den;
    if ((num % den != 0) && (num < 0))
        --q;
    return q;
}

F Cem() { return F::Inteiro(100); }
F Milesimo() { return Reduz(1, 1000); }
F Centesimos(int c) { return Reduz(c, 100); }

bool Confirma(const TDialogoRenegocia& d, const QString& texto)
{
    // A dialog without this callback counts as the answer No, so values outside the limits are
    // refused.
    return d.ConfirmaForaDoPlano && d.ConfirmaForaDoPlano(texto);
}

void Avisa(const TDialogoRenegocia& d, const QString& texto, const QString& titulo)
{
    if (d.Avisa)
        d.Avisa(texto, titulo);
}

// |a − b| > 0.001
bool Difere(Currency a, Currency b)
{
    const F dif = F::De(a) - F::De(b);
    const F abs = dif.Negativo() ? F{-dif.num, dif.den} : dif;
    return Compara(abs, Milesimo()) > 0;
}

// Entry part F of a discount edit: 0 over the whole value, else PRIIDE % of the base.
F ParteEntrada(const TPlanoRenegocia& p, Currency base)
{
    return p.JURTOT ? F{} : F::De(p.PRIIDE) * F::De(base) / Cem();
}

// Entry and installment from the total and n (> 0), rounded to 2 decimals.
void DivideTotal(TPlanoRenegocia& p, Currency total)
{
    const F n = F::Inteiro(p.QTDPAR);
    // The order matters: the installment is derived from the typed entry, then the entry is
    // rewritten to absorb the rounding. Total 1000, entry 100 and 7 installments give 900 / 7 =
    // 128.57, and the entry becomes 1000 - 899.99 = 100.01.
    p.VLRPAR = ((F::De(total) - F::De(p.VLRENT)) / n).Arredonda(2);
    p.VLRENT = (F::De(total) - n * F::De(p.VLRPAR)).Arredonda(2);
}

} // namespace

// ------------------------------------------------------------------ exact fractions

TFracaoRenegocia TFracaoRenegocia::De(Currency c) { return Reduz(c.Bruto(), Currency::Escala); }

TFracaoRenegocia TFracaoRenegocia::Inteiro(qint64 n) { return F{n, 1}; }

Currency TFracaoRenegocia::Arredonda(int decimais) const
{
    // decimais must not exceed the decimals Currency stores, or Escala / escala below would be 0.
    // With 2 decimals, 2.345 (469/200) gives (93800 + 200) / 400 = 235, so 2.35; -2.345 gives
    // -234, so -2.34.
    __int128 escala = 1;
    for (int i = 0; i < decimais; ++i)
        escala *= 10;
    // floor(x × 10^d + 1/2): a half goes up.
    const __int128 q = Piso(2 * num * escala + den, 2 * den);
    const __int128 bruto = q * (Currency::Escala / escala);
    if (bruto > INT64_MAX || bruto < INT64_MIN)
        throw EConvertError(QStringLiteral("Valor fora do intervalo"));
    return Currency::DoBruto(static_cast<int64_t>(bruto));
}

TFracaoRenegocia operator+(TFracaoRenegocia a, TFracaoRenegocia b) { return Reduz(a.num * b.den + b.num * a.den, a.den * b.den); }
TFracaoRenegocia operator-(TFracaoRenegocia a, TFracaoRenegocia b) { return Reduz(a.num * b.den - b.num * a.den, a.den * b.den); }
TFracaoRenegocia operator*(TFracaoRenegocia a, TFracaoRenegocia b) { return Reduz(a.num * b.num, a.den * b.den); }
// A zero b puts 0 in the denominator, which Reduz rejects; a negative b is put right by its sign
// change.
TFracaoRenegocia operator/(TFracaoRenegocia a, TFracaoRenegocia b) { return Reduz(a.num * b.den, a.den * b.num); }

int Compara(TFracaoRenegocia a, TFracaoRenegocia b)
{
    // Cross multiplication compares without rounding, and keeps the order because both
    // denominators are positive.
    const __int128 x = a.num * b.den, y = b.num * a.den;
    return x < y ? -1 : (x > y ? 1 : 0);
}

// ------------------------------------------------------------------ plan

Currency TPlanoRenegocia::Total() const { return Currency::DoInteiro(QTDPAR) * VLRPAR + VLRENT; }

void TPlanoRenegocia::GuardaAntigos()
{
    // CalculaCondicoesPlano does not touch the twins, so they need this call once new terms are in
    // place. Otherwise a refused edit would bring back values from before those terms.
    OLD_QTDPAR = QTDPAR;
    OLD_VLRPAR = VLRPAR;
    OLD_VLRENT = VLRENT;
    OLD_VLRDES = VLRDES;
}

Currency ValorBasePlano(const TPlanoRenegocia& p, Currency somaOriginal, Currency somaAtualizada)
{
    const F juros = F::Inteiro(1) + F::De(p.JURREN) / Cem();
    // Over the original values, the updated sum and DESJUR play no part.
    if (p.SobreOriginal())
        return (F::De(somaOriginal) * juros).Arredonda(4);
    const F atu = F::De(somaAtualizada);
    // The discount reaches only the interest, which is the updated sum less the original. Original
    // 1000, updated 1200 and DESJUR 50 give 1100; JURREN 2 then makes it 1122.
    const F a = atu - F::De(p.DESJUR) / Cem() * (atu - F::De(somaOriginal));
    return (a * juros).Arredonda(4);
}

bool CalculaCondicoesPlano(TPlanoRenegocia& p, Currency v, bool modoPadrao, const QDate& hoje)
{
    return CalculaCondicoesPlano(p, v, modoPadrao, F::De(p.DE1IDE), hoje);
}

bool CalculaCondicoesPlano(TPlanoRenegocia& p, Currency v, bool modoPadrao, const TFracaoRenegocia& taxa,
                           const QDate& hoje)
{
    // Default mode ignores taxa, so the shorter overload can pass DE1IDE in either mode.
    const F r = modoPadrao ? F::De(p.DE1IDE) : taxa;
    const F priide = F::De(p.PRIIDE);
    // 1. installments after the entry
    int n = p.QTDPAR;
    // PARIDE counts payments including the entry, so a positive PRIIDE takes one away from the
    // installments. A PRIIDE of -1 is not positive and leaves n at PARIDE.
    if (modoPadrao) {
        n = qMax(0, p.PARIDE);
        if (Compara(priide, F{}) > 0 && n > 0)
            --n;
    }
    // 2. divisor
    int k = 0;
    // A nonzero k makes the entry an exact share instead of a percentage. PRIIDE 33 or 34 with
    // PARIDE 3 means true thirds: at rate 0, a base of 900 gives an entry of 300 and two
    // installments of 300, where 33 % would give 297.
    if (p.PRIIDE == Currency::DoInteiro(-1))
        k = n;
    else if ((p.PRIIDE == Currency::DoInteiro(33) || p.PRIIDE == Currency::DoInteiro(34)) && p.PARIDE == 3)
        k = 3;
    // 3. whole-value rule
    const bool inteiro = n == 0 || p.JURTOT;
    // 4. entry and total
    const F vv = F::De(v);
    F e0, t;
    const auto entrada = [&](const F& sobre) {
        if (k > 0)
            return sobre / F::Inteiro(k);
        return p.ENTVLR ? priide : sobre * priide / Cem();
    };
    // The whole-value rule applies the rate first and takes the entry from the result; the other
    // rule spares the entry from the rate. Base 1000, rate 10, PRIIDE 20 % and n = 4 give total
    // 1100 with entry 220, or total 1080 with entry 200; the installment is 220 in both.
    if (inteiro) {
        t = vv + vv * r / Cem();
        e0 = entrada(t);
    } else {
        e0 = entrada(vv);
        t = vv + (vv - e0) * r / Cem();
    }
    // 5. installment, 6. the entry takes the remainder, 7. discount or surcharge
    const Currency parcela = n > 0 ? ((t - e0) / F::Inteiro(n)).Arredonda(4) : Currency();
    // Computed from the rounded installment, so entry plus installments equal t exactly. With n =
    // 0 the entry is the whole of t.
    F e = t - F::Inteiro(n) * F::De(parcela);
    // Uses the entry after it has taken the remainder, not e0, so the amount matches the entry
    // shown.
    const F d = inteiro ? vv * r / Cem() : (vv - e) * r / Cem();
    // 8. no negative entry
    if (e.Negativo())
        e = F{};
    // 9.
    if (parcela < Currency())
        return false;
    // The plan is written only from here on, after the negative installment has been refused. The
    // OLD_ twins are left to the caller.
    p.QTDPAR = n;
    p.VLRENT = e.Arredonda(4);
    // Recompute mode never reads hoje, which is why AplicaDesconto may pass an empty date.
    if (modoPadrao)
        p.DATPRI = hoje.addDays(p.PRAIDE);
    p.VLRPAR = parcela;
    p.VLRDES = d.Arredonda(4);
    return true;
}

// ------------------------------------------------------------------ dates

QDate CodificaDataValida(int ano, int mes, int dia)
{
    // A day below 1, or a month that does not exist, finds no valid date and ends in the empty
    // QDate.
    for (int d = dia; d >= 1; --d) {
        const QDate r(ano, mes, d);
        if (r.isValid())
            return r;
    }
    return QDate();
}

QDate SomaMeses(int meses, const QDate& data)
{
    if (!data.isValid())
        return QDate();
    // Counts months from year 0 with January as 0, so the division carries into the year.
    // 15/11/2023 plus 3 is 24276 + 10 + 3 = 24289, which gives year 2024, remainder 1: February.
    int total = data.year() * 12 + (data.month() - 1) + meses;
    const int ano = total / 12;
    const int mes = total % 12 + 1;
    return CodificaDataValida(ano, mes, data.day());
}

QDate CalculaSegundoVencimento(const TPlanoRenegocia& p, const QDate& primeira)
{
    if (p.PERIOD != 0)
        return primeira.addDays(p.PERIOD);
    return SomaMeses(1, primeira);
}

void AjustaSegundoVencimento(TPlanoRenegocia& p, bool forca, const QDate& primeira)
{
    if (p.QTDPAR < 1) {
        p.DATSEG = QDate();
        return;
    }
    if (!p.DATSEG.isValid() || forca)
        p.DATSEG = CalculaSegundoVencimento(p, primeira);
}

QDate VencimentoParcelaApos(const TPlanoRenegocia& p, int i, const QDate& hojeServidor)
{
    if (i == 0)
        return p.DATPRI;
    // Each row counts from DATSEG, not from the row before, so a short month does not lower the
    // later days: 31/01 is followed by 28/02 and then 31/03. PERIOD has no influence past DATSEG.
    if (p.DATSEG.isValid())
        return SomaMeses(i - 1, p.DATSEG);
    return SomaMeses(i, hojeServidor);
}

QList<TLinhaAposRenegocia> LinhasParcelasApos(const TPlanoRenegocia& p)
{
    QList<TLinhaAposRenegocia> r;
    if (p.VLRENT > Currency())
        r << TLinhaAposRenegocia{0, ArredondaValor(p.VLRENT, 2)};
    const Currency parcela = ArredondaValor(p.VLRPAR, 2);
    for (int i = 1; i <= p.QTDPAR && p.VLRPAR > Currency(); ++i)
        r << TLinhaAposRenegocia{i, parcela};
    // Guards first() and last() below, which need at least one row.
    if (r.isEmpty())
        return r;
    Currency soma;
    for (const TLinhaAposRenegocia& l : r)
        soma += l.valor;
    // For an entry of 0.0001 and 3 installments of 33.3333, the rows hold 0.00 and 3 × 33.33 =
    // 99.99 against a total of 100.00. The missing 0.01 goes to the entry, which therefore
    // survives the removal below; removing empty rows first would lose that place.
    const Currency resto = ArredondaValor(p.Total(), 2) - soma;
    // A row takes the remainder only if it stays positive, so an entry too small for a negative
    // remainder passes it to the last row.
    if (r.first().i == 0 && r.first().valor + resto > Currency())
        r.first().valor += resto;
    else if (r.last().valor + resto > Currency())
        r.last().valor += resto;
    // Decided on the stored amounts: an entry of 0.0001 or an installment under half a cent
    // rounds to 0,00 and holds nothing of the total.
    r.removeIf([](const TLinhaAposRenegocia& l) { return l.valor <= Currency(); });
    return r;
}

QList<Currency> ValoresParcelasApos(const TPlanoRenegocia& p)
{
    QList<Currency> r;
    for (const TLinhaAposRenegocia& l : LinhasParcelasApos(p))
        r << l.valor;
    return r;
}

QString NumeroParcelaApos(int contagem) { return QString::number(contagem).rightJustified(2, QLatin1Char(' ')); }

// ------------------------------------------------------------------ limits

bool EntradaNosLimites(const TPlanoRenegocia& p, Currency total, Currency x)
{
    // With percentage limits and a total of 0, both bounds stay 0 and only an entry of 0 passes.
    // PRIMIN 10 and PRIMAX 30 on a total of 500 allow 50.00 to 150.00, ends included.
    Currency minimo, maximo;
    if (p.ENTVLR) {
        minimo = ArredondaValor(p.PRIMIN, 2);
        maximo = ArredondaValor(p.PRIMAX, 2);
    } else if (total != Currency()) {
        minimo = (F::De(p.PRIMIN) / Cem() * F::De(total)).Arredonda(2);
        maximo = (F::De(p.PRIMAX) / Cem() * F::De(total)).Arredonda(2);
    }
    return minimo <= x && x <= maximo;
}

bool TaxaNosLimites(const TPlanoRenegocia& p, const TFracaoRenegocia& taxa)
{
    // The margin of 0.02 points absorbs the cents: 5 % of 33.33 is stored as 1.67, which read back
    // is about 5.0105 %, and a DE1MAX of 5.00 must still accept it.
    const F minimo = F::De(ArredondaValor(p.DE1MIN, 2)) - Centesimos(2);
    const F maximo = F::De(ArredondaValor(p.DE1MAX, 2)) + Centesimos(2);
    return Compara(minimo, taxa) <= 0 && Compara(taxa, maximo) <= 0;
}

bool TaxaNosLimites(const TPlanoRenegocia& p, Currency taxa) { return TaxaNosLimites(p, F::De(taxa)); }

QString MensagemSemPermissaoForaDoPlano()
{
    return QStringLiteral("Usuário sem permissão \"213 - Aceitar venda fora do plano\"");
}

// ------------------------------------------------------------------ editing

TEdicaoRenegocia EditaEntrada(TPlanoRenegocia& p, Currency total, const TDialogoRenegocia& d)
{
    const auto recusa = [&p] {
        p.VLRENT = p.OLD_VLRENT;
        return TEdicaoRenegocia::Recusada;
    };
    // Without installments the entry is the whole total, and DivideTotal would have nothing to
    // divide by.
    if (p.QTDPAR == 0)
        return recusa();
    if (Compara(F::De(p.VLRENT), F::De(total) + Milesimo()) > 0 || p.VLRENT < Currency()) {
        Avisa(d, QStringLiteral("O valor da entrada não deve ser menor que zero e nem maior que o valor total."),
              QStringLiteral("Aviso."));
        return recusa();
    }
    if (!EntradaNosLimites(p, total, p.VLRENT)
        && !Confirma(d, QStringLiteral("O valor da entrada está fora dos limites para este plano, Continuar?")))
        return recusa();
    // Needs the total passed in: p.Total() would already mix the typed entry with the old
    // installment.
    DivideTotal(p, total);
    p.OLD_VLRPAR = p.VLRPAR;
    p.OLD_VLRENT = p.VLRENT;
    return TEdicaoRenegocia::Aceita;
}

TEdicaoRenegocia EditaQuantidadeParcelas(TPlanoRenegocia& p, Currency total, const TDialogoRenegocia& d)
{
    if (p.QTDPAR == p.OLD_QTDPAR)
        return TEdicaoRenegocia::SemAlteracao;
    const auto recusa = [&p] {
        p.QTDPAR = p.OLD_QTDPAR;
        return TEdicaoRenegocia::Recusada;
    };
    if (p.QTDPAR < 0)
        return recusa();
    // PARMIN and PARMAX count the entry as a payment, even when it is 0. With PARMAX 6, 5
    // installments pass and 6 raise the question.
    const int pagamentos = p.QTDPAR + 1;
    if ((pagamentos < p.PARMIN || pagamentos > p.PARMAX)
        && !Confirma(d, QStringLiteral("O número de parcelas está fora\rdos limites para este plano. Continuar?")))
        return recusa();
    if (p.QTDPAR > 0) {
        DivideTotal(p, total);
    } else {
        p.VLRPAR = Currency();
        p.VLRENT = total;
    }
    p.OLD_VLRPAR = p.VLRPAR;
    p.OLD_VLRENT = p.VLRENT;
    p.OLD_QTDPAR = p.QTDPAR;
    return TEdicaoRenegocia::Aceita;
}

TEdicaoRenegocia EditaValorParcela(TPlanoRenegocia& p, Currency total, const TDialogoRenegocia& d)
{
    if (!Difere(p.VLRPAR, p.OLD_VLRPAR))
        return TEdicaoRenegocia::SemAlteracao;
    const auto recusa = [&p] {
        p.VLRPAR = p.OLD_VLRPAR;
        return TEdicaoRenegocia::Recusada;
    };
    if (p.QTDPAR == 0)
        return recusa();
    // Here the entry gives way to the typed installment: total 1000 with 4 × 230 leaves 80. With 4
    // × 260 it would be -40, refused below; a negative installment fails there too, by pushing the
    // entry above the total.
    const Currency novaEntrada = (F::De(total) - F::Inteiro(p.QTDPAR) * F::De(p.VLRPAR)).Arredonda(2);
    if (Compara(F::De(novaEntrada), F::De(total) + Milesimo()) > 0 || novaEntrada < Currency())
        return recusa();
    // The limits are consulted only when the plan sets a PRIMIN above 0.
    if (p.PRIMIN > Currency() && !EntradaNosLimites(p, total, novaEntrada)
        && !Confirma(d, QStringLiteral("Com esta Alteração, o valor da entrada\rfica fora dos limites para este plano. "
                                       "Continuar?")))
        return recusa();
    p.VLRENT = novaEntrada;
    p.OLD_VLRENT = p.VLRENT;
    p.OLD_VLRPAR = p.VLRPAR;
    return TEdicaoRenegocia::Aceita;
}

namespace {

const QString PerguntaTaxa()
{
    return QStringLiteral("O valor do desconto/acréscimo \r\nestá fora dos limites para este plano\r\nContinuar?");
}

// The common end of the two discount edits: limits, question and recompute with the rate.
TEdicaoRenegocia AplicaDesconto(TPlanoRenegocia& p, Currency base, const F& taxa, const TDialogoRenegocia& d)
{
    // A discount is a negative VLRDES; one larger than the base would leave less than nothing to
    // pay. The callers put VLRDES back on a refusal.
    if (p.VLRDES + base < Currency())
        return TEdicaoRenegocia::Recusada;
    if (!TaxaNosLimites(p, taxa) && !Confirma(d, PerguntaTaxa()))
        return TEdicaoRenegocia::Recusada;
    // Keeps QTDPAR but derives the entry again from PRIIDE, so an entry typed earlier is replaced.
    if (!CalculaCondicoesPlano(p, base, false, taxa, QDate()))
        return TEdicaoRenegocia::Recusada;
    p.OLD_VLRENT = p.VLRENT;
    p.OLD_VLRPAR = p.VLRPAR;
    p.OLD_VLRDES = p.VLRDES;
    return TEdicaoRenegocia::Aceita;
}

} // namespace

TEdicaoRenegocia EditaValorDesconto(TPlanoRenegocia& p, Currency base, const TDialogoRenegocia& d, QString& erro)
{
    if (!Difere(p.VLRDES, p.OLD_VLRDES))
        return TEdicaoRenegocia::SemAlteracao;
    try {
        // The rate refers to the part it acts on. Base 1000 with PRIIDE 20 leaves 800, so a VLRDES
        // of -40 is a rate of -5. If nothing is left, the division raises the error caught below.
        const F resto = F::De(base) - ParteEntrada(p, base);
        const F taxa = F::De(p.VLRDES) * Cem() / resto;
        const TEdicaoRenegocia r = AplicaDesconto(p, base, taxa, d);
        if (r == TEdicaoRenegocia::Aceita)
            p.TAXDES = (F::De(p.VLRDES) * Cem() / resto).Arredonda(4);
        else
            p.VLRDES = p.OLD_VLRDES;
        return r;
    } catch (const Exception& e) {
        erro = QStringLiteral("Erro: ") + e.Message();
        return TEdicaoRenegocia::Erro;
    }
}

TEdicaoRenegocia EditaTaxaDesconto(TPlanoRenegocia& p, Currency base, const TDialogoRenegocia& d, QString& erro)
{
    try {
        const F resto = F::De(base) - ParteEntrada(p, base);
        // Tested before VLRDES is written; the later division would also raise, but only after
        // VLRDES had been overwritten with 0.
        if (resto.Zero())
            throw EConvertError(QStringLiteral("Divisão por zero"));
        p.VLRDES = (F::De(p.TAXDES) * resto / Cem()).Arredonda(2);
        // The rate is read back from the rounded amount, so limits and terms follow the cents
        // actually charged rather than the typed rate.
        const F taxa = F::De(p.VLRDES) * Cem() / resto;
        const TEdicaoRenegocia r = AplicaDesconto(p, base, taxa, d);
        if (r != TEdicaoRenegocia::Aceita)
            p.VLRDES = p.OLD_VLRDES;
        return r;
    } catch (const Exception& e) {
        erro = QStringLiteral("Erro: ") + e.Message();
        return TEdicaoRenegocia::Erro;
    }
}

TEdicaoRenegocia EditaPrimeiroVencimento(const TPlanoRenegocia& p, const QDate& hoje, const TDialogoRenegocia& d)
{
    // An empty date is treated like a past one.
    if (!p.DATPRI.isValid() || p.DATPRI < hoje) {
        Avisa(d, QStringLiteral("A data da primeira parcela deve ser maior ou igual a hoje."), QStringLiteral("Aviso."));
        return TEdicaoRenegocia::AntesDeHoje;
    }
    // Today counts as 0 and both ends are allowed: with PRAMIN 5 and PRAMAX 30, 10/03 accepts
    // 15/03 to 09/04.
    const qint64 dias = hoje.daysTo(p.DATPRI);
    if (dias < p.PRAMIN || dias > p.PRAMAX) {
        Avisa(d, QStringLiteral("A data da primeira parcela está fora dos limites deste plano."), QStringLiteral("Aviso."));
        return TEdicaoRenegocia::Recusada;
    }
    return TEdicaoRenegocia::Aceita;
}

// ------------------------------------------------------------------ checks of OK

QString ChecaRenegociacao(const QString& serie, const QString& unidade, const TPlanoRenegocia& p,
                          const QList<TParcelaAposRenegocia>& parcelas)
{
    const QString sep = QStringLiteral("\n\r");
    QString r;
    if (serie.trimmed().isEmpty())
        r += sep + QStringLiteral("Informe a Série!");
    if (unidade.trimmed().isEmpty())
        r += sep + QStringLiteral("Informe a Unidade de Negócio!");
    // A positive entry takes one of the 99 places, so 99 installments pass alone but not with an
    // entry.
    if ((p.VLRENT > Currency() ? 1 : 0) + p.QTDPAR >= 100)
        r += sep + QStringLiteral("Renegociação não pode gerar mais que 99 parcelas!");
    for (const TParcelaAposRenegocia& a : parcelas) {
        if (!a.DATVEN.isValid())
            r += sep + QStringLiteral("Faltou informar o Vencimento da Parcela nº ") + a.NUMPAR + QStringLiteral("!");
        if (!a.temValor)
            r += sep + QStringLiteral("Faltou informar o Valor da Parcela nº ") + a.NUMPAR + QStringLiteral("!");
        else if (a.VLRPAR == Currency())
            r += sep + QStringLiteral("O Valor da Parcela nº ") + a.NUMPAR + QStringLiteral(" tem que ser diferente de 0,00!");
    }
    return r;
}

QString CodigoAvulsoRenegocia(const QString& serie, const QString& numnot)
{
    // Padding does not cut longer text: "1" and "123" give "01000123", while a longer series or
    // number lengthens the code.
    return serie.trimmed().rightJustified(2, QLatin1Char('0')) + numnot.trimmed().rightJustified(6, QLatin1Char('0'));
}
