/*
 * Checks a freight bill before it is saved and computes the amounts that depend on each other
 * while it is typed: net value, ICMS, and cost-centre percentages and values. VerificaFrete sorts
 * its findings into three lists: errors, inconsistencies the user may accept, and purchases
 * without weight. The Texto functions turn those lists into the messages shown, using JuntaFrete
 * for the first two. Nothing is kept between calls, so the caller must pass current values each
 * time and act on the result itself.
 */
#include "ZVUCDFRE.h"

#include "ZVUFNGER.h"
#include "ZVUFormat.h"

const QString SeparadorFrete = QStringLiteral("\n\r");

namespace {
bool Vazio(const QString& s) { return s.trimmed().isEmpty(); }

// The cost-centre and business-unit walks: the total, missing and repeated codes, and the
// total against the net value in whole units.
void VerificaCentros(const QVector<TCentroFrete>& linhas, bool centavos, const TDadosVerificacaoFrete& d, const QString& nenhum,
                     const QString& semCodigo, const QString& repetido, const QString& total, QStringList& erros)
{
    // With no rows there is one message and no total check, which would only repeat the problem.
    if (linhas.isEmpty()) {
        erros << nenhum;
        return;
    }
    Currency soma;
    QString vistos;
    for (const TCentroFrete& c : linhas) {
        // Cost centres are rounded to cents row by row before adding; business units are added
        // with their four decimals.
        soma += centavos ? ArredondaValor(c.valor, 2) : c.valor;
        if (Vazio(c.codigo))
            erros << semCodigo;
        // The codes seen are kept in one string such as "_00007_00012", where the underscore marks
        // the start of a code. A blank code is recorded too, so two blank rows are reported both
        // as missing and as repeated.
        const QString codigo = QLatin1Char('_') + PreencheEsquerda(c.codigo.trimmed(), QLatin1Char('0'), 5);
        if (vistos.contains(codigo))
            erros << repetido;
        else
            vistos += codigo;
    }
    // Comparing whole units leaves room for apportioning differences: a net of 100,40 and a sum of
    // 99,60 both become 100 and agree.
    if (InteiroParFrete(d.valorLiquido) != InteiroParFrete(soma))
        erros << QStringLiteral("O Valor Líquido (") + d.vlrliq + QStringLiteral(") não confere com o Total de ") + total +
                     QStringLiteral("(") + TextoGeralFrete(soma) + QStringLiteral(")");
}
} // namespace

// Rounds to a whole unit with an exact half going to the even neighbour: 2,5 gives 2 and 3,5 gives
// 4.
Currency InteiroParFrete(Currency valor)
{
    const int64_t escala = Currency::Escala;
    int64_t q = valor.Bruto() / escala;
    const int64_t r = valor.Bruto() % escala;
    const int64_t metade = escala / 2;
    // Division truncates towards zero and the remainder keeps the sign, so negatives need the
    // mirrored branch. For -3,5, q is -3 and q % 2 is -1, which is why oddness is tested against
    // zero; the result is -4.
    if (r > metade || (r == metade && (q % 2 != 0)))
        ++q;
    else if (r < -metade || (r == -metade && (q % 2 != 0)))
        --q;
    return Currency::DoInteiro(q);
}

QString TextoGeralFrete(Currency valor) { return valor.ParaTexto().replace(QLatin1Char('.'), QLatin1Char(',')); }

// The separator before the first entry is kept: TextoErrosFrete cuts it off, while
// TextoIncoerenciasFrete uses it to leave a blank line. An empty list gives an empty text.
QString JuntaFrete(const QStringList& entradas)
{
    QString s;
    for (const QString& e : entradas)
        s += SeparadorFrete + e;
    return s;
}

TVerificacaoFrete VerificaFrete(const TDadosVerificacaoFrete& d)
{
    TVerificacaoFrete v;
    QStringList& e = v.erros;
    if (!d.temMoeda)
        e << QStringLiteral("Informe a moeda.");
    if (Vazio(d.datope))
        e << QStringLiteral("Informe a data de compra.");
    // The amounts are tested here as texts, so a typed zero counts as informed.
    if (Vazio(d.vlrtot))
        e << QStringLiteral("Informe o Valor do Frete.");
    if (Vazio(d.basfre))
        e << QStringLiteral("Informe o valor para Base de Cálculo do ICMS para este frete.");
    if (Vazio(d.perfre))
        e << QStringLiteral("Informe o valor para Alíquota ICMS para este frete.");
    if (Vazio(d.icmfre))
        e << QStringLiteral("Informe o valor para o ICMS para este frete.");
    if (Vazio(d.iseicm))
        e << QStringLiteral("Informe o valor de Isento ICMS para este frete.");
    if (Vazio(d.outicm))
        e << QStringLiteral("Informe o valor de Outros ICMS para este frete.");
    // These mismatches go to the inconsistencies, not the errors. Net 1.000,00 agrees with base
    // 800,00 + exempt 150,00 + others 50,00, and a base of 800,00 at 12% needs ICMS of 96,00. A
    // blank rate does not skip the second comparison.
    if (!Vazio(d.vlrliq) && !Vazio(d.basfre) && !Vazio(d.iseicm) && !Vazio(d.outicm)) {
        if (ArredondaValor(d.baseCalculo + d.isento + d.outros, 2) != ArredondaValor(d.valorLiquido, 2))
            v.incoerencias << QStringLiteral("Valor Líquido não confere com Base de Cálculo + Isento ICMS + Outros ICMS.");
        if (ArredondaValor(d.baseCalculo * d.aliquota / Currency(100), 2) != ArredondaValor(d.valorIcms, 2))
            v.incoerencias << QStringLiteral("Valor do ICMS não confere com Base de Cálculo x Alíquota ICMS.");
    }
    if (Vazio(d.contaCentroCusto))
        e << QStringLiteral("Informe o Centro de Custo");
    if (Vazio(d.setor))
        e << QStringLiteral("Informe o Setor");
    if (Vazio(d.correcao))
        e << QStringLiteral("Informe o Índice de Correção de Juros");
    if (Vazio(d.tipoJuros))
        e << QStringLiteral("Informe o Tipo de Juros");
    if (Vazio(d.tipoMulta))
        e << QStringLiteral("Informe o Tipo de Multa");
    if (Vazio(d.filcta) || Vazio(d.seqcta) || Vazio(d.tipcta))
        e << QStringLiteral("É preciso selecionar uma Conta para este Frete .");
    if (Vazio(d.uf))
        e << QStringLiteral("Informe a unidade federativa de entrada");
    if (Vazio(d.cfop))
        e << QStringLiteral("Informe o CFOP de entrada");
    if (Vazio(d.tipoFrete))
        e << QStringLiteral("Informe o Tipo de Frete.");
    if (Vazio(d.cst))
        e << QStringLiteral("Informe o Código CST de Frete.");
    if (Vazio(d.sitpis))
        e << QStringLiteral("Informe o Código CST de PIS.");
    if (Vazio(d.sitcof))
        e << QStringLiteral("Informe o Código CST de COFINS.");
    if (Vazio(d.natureza))
        e << QStringLiteral("Informe a Natureza do Frete.");
    // Interest, penalty and instalment conditions are required only of a freight bill that is also
    // an invoice.
    if (d.fatura) {
        if (!d.temMoedaJuros)
            e << QStringLiteral("Informe a moeda referente aos juros.");
        if (!d.temCorrecao)
            e << QStringLiteral("Informe o tipo de correção para este frete.");
        if (!d.temTipoJuros)
            e << QStringLiteral("Informe o tipo de juro para este frete.");
        if (!d.temTipoMulta)
            e << QStringLiteral("Informe o tipo de multa para este frete.");
        if (d.natbccGravavel && Vazio(d.natbcc))
            e << QStringLiteral("Informe a Base de Cálculo de Crédito de PIS/Cofins.");
        // Having no instalments is an error even for a cancelled bill; cancelling only skips the
        // limit, order and total checks.
        if (d.parcelas == 0) {
            e << QStringLiteral("Informe as condições de pagamento do frete.");
        } else if (!d.cancelado) {
            if (d.parcelas > MaximoParcelasFrete)
                e << TextoMaximoParcelasFrete();
            if (!d.vencimentosEmOrdem)
                e << QStringLiteral("As datas de vencimento no parcelamento do ") + QStringLiteral("frete não estão em ordem crescente.");
            // Only a new bill has its instalments compared with the net. The comparison is between
            // the formatted texts, so a difference that two decimals do not show is accepted and
            // the message never displays two equal amounts.
            if (d.novo) {
                const QString total = FormatFloat(QStringLiteral("#,##0.00"), d.totalParcelas.ParaReal());
                const QString liquido = FormatFloat(QStringLiteral("#,##0.00"), d.valorLiquido.ParaReal());
                if (total != liquido)
                    e << QStringLiteral("O total do parcelamento do frete (") + total + QStringLiteral(") é diferente do valor líquido (") +
                             liquido + QStringLiteral(").");
            }
        }
    }
    // Both apportionments are checked whether or not the bill is an invoice or cancelled.
    VerificaCentros(d.centros, true, d, QStringLiteral("Efetue o Rateio por Centros de Custos"),
                    QStringLiteral("Existe Centro de Custo não Informado"), QStringLiteral("Existem Centro de Custos repetidos."),
                    QStringLiteral("Centro de Custo"), e);
    VerificaCentros(d.unidades, false, d, QStringLiteral("Efetue o Rateio por Unidade de Negócio"),
                    QStringLiteral("Existe Centro de Negócio"), QStringLiteral("Existem Centro de Negócio Repetido."),
                    QStringLiteral("Negócio"), e);
    if (d.compras.isEmpty()) {
        e << QStringLiteral("Deve haver pelo menos uma nota de compra.");
    } else {
        // Both loops watch the flag, so several repeated purchases still give a single message.
        bool repetida = false;
        for (int i = 0; i < d.compras.size() && !repetida; ++i)
            for (int j = 0; j < d.compras.size() && !repetida; ++j) {
                const TCompraFrete &a = d.compras[i], &b = d.compras[j];
                if (i != j && a.filfor == b.filfor && a.codfor == b.codfor && a.codser == b.codser && a.subser == b.subser &&
                    a.numnot == b.numnot) {
                    e << QStringLiteral("Há compras repetidas.");
                    repetida = true;
                }
            }
    }
    if (d.rateioPorPeso)
        for (const TCompraFrete& c : d.compras)
            if (c.temPeso == QLatin1String("V"))
                v.semPeso << c.identificacao;
    // Without apportioning by weight the list stays empty and this is true. Missing weights are
    // not errors; TextoSemPesoFrete announces that the product values will be used instead.
    v.pesoPermitido = v.semPeso.isEmpty();
    return v;
}

// The result is never empty: with no errors it still holds one separator, so test the lists and
// not this text to know whether something failed.
QString TextoErrosFrete(const TVerificacaoFrete& v)
{
    QString s = JuntaFrete(v.erros).mid(SeparadorFrete.size()) + SeparadorFrete;
    if (!v.incoerencias.isEmpty())
        s += SeparadorFrete + QStringLiteral("Também verifique: ") + JuntaFrete(v.incoerencias);
    return s;
}

QString TextoIncoerenciasFrete(const TVerificacaoFrete& v)
{
    return QStringLiteral("O sistema detectou as seguintes incoerências:") + SeparadorFrete +
           QStringLiteral("Confirma a gravação mesmo assim?") + SeparadorFrete + JuntaFrete(v.incoerencias);
}

QString TextoSemPesoFrete(const QStringList& identificacoes)
{
    // Lines here end in carriage return and line feed, the reverse of SeparadorFrete, so the two
    // are not interchangeable when a text is split or trimmed.
    QString s = QStringLiteral("A(s) seguinte(s) compra(s) possuem produto(s) que não possuem peso cadastrado:\r\n");
    for (const QString& c : identificacoes)
        s += QStringLiteral("Compra: ") + c + QStringLiteral("\r\n");
    return s + QStringLiteral("O frete será rateado pelo valor dos produtos.");
}

// ---- values kept in step while a bill is typed

QString NumeroParcelaFrete(int n) { return QString::number(n).rightJustified(2, QLatin1Char(' ')); }

QString TextoMaximoParcelasFrete()
{
    return QStringLiteral("O parcelamento do frete admite no máximo %1 parcelas.").arg(MaximoParcelasFrete);
}

// Each date is compared with the one before it. Equal dates pass, and an empty list counts as
// ordered.
bool VencimentosEmOrdemFrete(const QVector<QDate>& vencimentos)
{
    if (vencimentos.isEmpty())
        return true;
    QDate referencia = vencimentos.first();
    for (const QDate& d : vencimentos) {
        if (d < referencia)
            return false;
        referencia = d;
    }
    return true;
}

// The discount is expected negative. With freight 100,00, insurance 10,00, no service and a
// discount of -120,00, 120 exceeds 110, so the discount is dropped, descontoZerado tells the
// caller, and the net is 110,00.
TLiquidoFrete LiquidoFrete(Currency frete, Currency seguro, Currency desconto, Currency servico)
{
    TLiquidoFrete r;
    r.desconto = desconto;
    if (desconto < Currency(0) && -desconto > frete - servico + seguro) {
        r.desconto = Currency();
        r.descontoZerado = true;
    }
    r.liquido = ArredondaValor(servico + frete + seguro + r.desconto, 2);
    return r;
}

// A zero base gives 0 instead of dividing by it. For 12,345 over 100,00 the quotient is 1234,5
// hundredths of a percent; the half goes to the even 1234, giving 12,34%.
Currency PercentualCentroFrete(Currency valor, Currency base)
{
    if (base == Currency(0))
        return Currency();
    // valor / base x 100 in hundredths of a percent: valor x 10^4 / base, a half to the even.
    __int128 num = __int128(valor.Bruto()) * 10000;
    // The product is held in 128 bits because a raw value times 10,000 can exceed 64 bits.
    __int128 den = base.Bruto();
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den, r = num % den;
    // Moves a negative quotient down to the floor so that the remainder is positive and one
    // rounding test serves both signs.
    if (r < 0) {
        --q;
        r += den;
    }
    if (2 * r > den || (2 * r == den && q % 2 != 0))
        ++q;
    // Hundredths of a percent become the four-decimal raw value: 1234 x 100 = 123400, which is
    // 12,3400.
    return Currency::DoBruto(int64_t(q) * 100);
}

// Goes the opposite way to PercentualCentroFrete, but rounding may leave a gap: three rows of
// 33,33% on 100,00 add up to 99,99, which VerificaCentros accepts because it compares whole units.
Currency ValorCentroFrete(Currency percentual, Currency base) { return percentual * base / Currency(100); }

// A base of 1.000,00 at 12% gives 120,00, rounded to cents like the amount VerificaFrete compares.
Currency IcmsFrete(Currency base, Currency aliquota) { return ArredondaValor(aliquota / Currency(100) * base, 2); }

// Either situation alone is enough. One that does not start with a number simply gives no credit,
// with no separate failure result as in CreditoPisCofinsFatura.
bool CreditoPisCofinsFrete(const QString& cfop, const QString& geraCredito, const QString& sitpis, bool sitpisGravavel,
                           const QString& sitcof, bool sitcofGravavel)
{
    const QString c = cfop.trimmed();
    if (c.isEmpty() || !QStringLiteral("123").contains(c.at(0)) || geraCredito == QLatin1String("F"))
        return false;
    auto credita = [](const QString& situacao, bool gravavel) {
        if (situacao.trimmed().isEmpty() || !gravavel)
            return false;
        bool ok = false;
        const int n = situacao.left(2).toInt(&ok);
        return ok && ((n >= 50 && n <= 56) || (n >= 60 && n <= 66));
    };
    return credita(sitpis, sitpisGravavel) || credita(sitcof, sitcofGravavel);
}

// Expects a decimal comma: "1.234,56" becomes "1234,56", but "1234.56" would become "123456".
QString SemMilharesFrete(const QString& texto) { return QString(texto).remove(QLatin1Char('.')); }
