/*
 * Holds the arithmetic and date rules of the billing as free functions that keep no state and open
 * no query; results depend only on the arguments. Criteria are checked first, since the cut-off
 * calculation takes the maximum date as valid. Discounts are signed, negative lowering the
 * balance, and instalment amounts are worked out apart from their due dates.
 */
#include "ZVDFATCCRegras.h"

#include "ZVUFNGER.h"

namespace {

Currency R2(Currency v) { return ArredondaValor(v, 2); }

// The day `dia` of the month of `d`, clamped to 30 in April, June, September and November
// and to 28 in February.
QDate DiaFixoNoMes(const QDate& d, int dia)
{
    const int mes = d.month();
    if ((mes == 4 || mes == 6 || mes == 9 || mes == 11) && dia > 30)
        dia = 30;
    else if (mes == 2 && dia > 28)
        dia = 28;
    // The last bound matters only for days the branches above let through; February stays at 28
    // even in a leap year.
    return QDate(d.year(), mes, qMin(dia, d.daysInMonth()));
}

} // namespace

// Returns the message of the first criterion that fails, or an empty string when all pass;
// optional fields are checked only when their option is on.
QString VerificaCriteriosFatCC(const TCriteriosFatCC& c)
{
    if (c.tipo.trimmed().isEmpty())
        return QStringLiteral("Informe o tipo de C/C.");
    if (c.filial && c.codfil.trimmed().isEmpty())
        return QStringLiteral("Selecione uma filial.");
    if (c.cliente && (c.filcli.trimmed().isEmpty() || c.codcli.trimmed().isEmpty()))
        return QStringLiteral("Preencha corretamente os dados do cliente.");
    if (c.faturarAte && !c.dataMaxima.isValid())
        return QStringLiteral("Preencha corretamente a data máxima para faturamento.");
    static const char* const categorias[] = {"Informe a primeira categoria.", "Informe a segunda categoria.",
                                             "Informe a terceira categoria."};
    for (int i = 0; i < 3; ++i)
        if (c.categoria[i] && c.codCategoria[i].trimmed().isEmpty())
            return QString::fromUtf8(categorias[i]);
    return QString();
}

QDate DataCorteFatCC(const TCriteriosFatCC& c, const QDate& dataProcesso, QString& recusa)
{
    recusa.clear();
    if (!c.faturarAte)
        return dataProcesso;
    // A maximum date equal to the process date is accepted; a later one fills `recusa` and yields
    // a null date, so callers must test one of them.
    if (c.dataMaxima > dataProcesso) {
        recusa = QStringLiteral("A data informada ") + c.dataMaxima.toString(QStringLiteral("dd/MM/yyyy"))
                 + QStringLiteral(" é maior do que os dias para retorno configurados para esta conta corrente.");
        return QDate();
    }
    return c.dataMaxima;
}

QString TextoSqlCorte(const QDate& corte)
{
    return QStringLiteral("TO_DATE('") + corte.toString(QStringLiteral("dd/MM/yyyy"))
           + QStringLiteral("','DD/MM/YYYY HH24:MI:SS')");
}

TDescontoLinhaFatCC DescontoPorPercentual(Currency vsaldo, Currency descon)
{
    TDescontoLinhaFatCC r;
    r.descon = descon;
    r.vlrdes = R2(vsaldo * descon / Currency(100));
    r.vlrliq = vsaldo + r.vlrdes;
    return r;
}

TDescontoLinhaFatCC DescontoPorValor(Currency vsaldo, Currency vlrdes)
{
    TDescontoLinhaFatCC r;
    r.vlrdes = vlrdes;
    r.vlrliq = vsaldo + vlrdes;
    // A zero balance gives 0 percent instead of dividing by zero. With 200 and -10 the result is
    // -5.
    r.descon = vsaldo == Currency() ? Currency() : R2(vlrdes * Currency(100) / vsaldo);
    return r;
}

TDescontoFatCC DescontoFaturamento(bool modoFaixa, Currency vsaldo, Currency faixaDescon, Currency faixaDesfat,
                                   Currency rowDescon, Currency rowVlrdes, Currency de1ide)
{
    TDescontoFatCC r;
    if (modoFaixa && faixaDescon > Currency()) {
        // The band discount arrives positive, so its percentage is negated to match the signed
        // convention: 200 with discount 10 and percentage 5 gives -5 and 190.
        r.percentual = -faixaDesfat;
        r.liquido = vsaldo - faixaDescon;
        r.dado = true;
    } else if (!modoFaixa && (rowDescon != Currency() || rowVlrdes != Currency())) {
        r.percentual = rowDescon;
        r.liquido = vsaldo + rowVlrdes;
        r.dado = true;
    } else {
        // Also reached in band mode without a band discount, where the row's own discount is
        // ignored.
        r.percentual = de1ide;
        r.liquido = (de1ide / Currency(100) + Currency(1)) * vsaldo;
    }
    return r;
}

QDate PrimeiroVencimentoFatCC(const QDate& base, int diafix, bool parcelado)
{
    if (diafix <= 0 || !base.isValid())
        return base;
    // A base already on the fixed day moves to the next month: day 10 with base 10 March gives 10
    // April.
    const QDate mes = base.day() < diafix ? base : base.addMonths(1);
    QDate d = DiaFixoNoMes(QDate(mes.year(), mes.month(), 1), diafix);
    // Other plans: the fixed day itself, or the last day of a shorter month.
    if (!parcelado)
        d = QDate(d.year(), d.month(), qMin(diafix, d.daysInMonth()));
    return d;
}

QDate ProximoVencimentoFatCC(const QDate& anterior, int diafix, int periodo)
{
    if (diafix <= 0)
        return periodo != 0 ? anterior.addDays(periodo) : anterior.addMonths(1);
    // Thirty days on picks the month, then the day is reset: 10 March gives 9 April, hence 10
    // April. `periodo` has no effect here.
    const QDate d = anterior.addDays(30);
    return d.day() == diafix ? d : DiaFixoNoMes(d, diafix);
}

QVector<Currency> ParcelasFatCC(Currency total, bool parcelado, int paride, Currency priide)
{
    if (!parcelado || paride <= 1)
        return {total};
    const Currency f0 = R2(total * priide / Currency(100));
    const Currency resto = R2((total - f0) / Currency(paride - 1));
    // The first instalment absorbs the rounding: 100 in 4 with 30 percent first gives 23.33 three
    // times and 30.01.
    QVector<Currency> r{R2(total - Currency(paride - 1) * resto)};
    for (int i = 2; i <= paride; ++i)
        r << resto;
    return r;
}
