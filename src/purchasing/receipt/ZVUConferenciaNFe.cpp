/*
 * Maintains the reason text of an item row and works out what a supplier's note implies as the
 * item's unit cost. CalculaCustoReposicaoItem stores the cost and its differences in the item, and
 * CustoReposicaoDentroTolerancia only compares those stored differences with the tolerances, so
 * the calculation has to run first and again after any amount changes.
 */
#include "ZVUConferenciaNFe.h"

#include "ZVUFNGER.h"
#include "ZVUXMLItemNFe.h"
#include "ZVUXMLNFe.h"

namespace {
const QString Quebra = QStringLiteral("\r\n");

Currency Arredonda4(double v) { return Currency::DoReal(ArredondaValor(v, 4)); }
} // namespace

QString AdicionaMotivoTexto(const QString& motivo, const QString& texto)
{
    // An empty text counts as contained, so it leaves MOTIVO as it is.
    if (motivo.contains(texto))
        return motivo;
    if (motivo.trimmed().isEmpty())
        return texto;
    return motivo + Quebra + texto;
}

QString RemoveMotivoTexto(const QString& motivo, const QString& texto)
{
    const int p = motivo.indexOf(texto);
    // Only the first occurrence goes: "A", "B" and "C" on three lines, less "B", become "A" and
    // "C" on two.
    if (texto.isEmpty() || p < 0)
        return motivo;
    const QString antes = motivo.left(p).trimmed();
    const QString depois = motivo.mid(p + texto.size()).trimmed();
    return (antes + (p > 0 ? Quebra : QString()) + depois).trimmed();
}

void CalculaCustoReposicaoItem(TXMLItemNFe& item, bool lucroPresumido)
{
    const TXMLNFe* nota = item.NFe;
    const double q = item.Quantidade > Currency(0) ? item.Quantidade.ParaReal() : 1.0;
    const double valor = item.ValorProduto.ParaReal();
    const double aliquotaIPI = item.AliquotaIPI.ParaReal();
    double total = 0, seguro = 0, outras = 0, desconto = 0;
    if (nota) {
        total = (nota->ValorProdutos + nota->ValorServicos + nota->ValorIPI).ParaReal();
        seguro = nota->ValorSeguro.ParaReal();
        outras = nota->ValorOutrasDespesas.ParaReal();
        desconto = nota->ValorDesconto.ParaReal();
    }
    // The weight spreads note-level amounts over the items: 1,000.00 with 10% IPI in a note of
    // 2,200.00 weighs 1.1 x 1000 / 2200 = 0.5, so insurance of 40.00 adds 2.00 per unit when q is
    // 10. A zero total, or an item without a note, gives weight 0.
    const double peso = total != 0 ? (1 + aliquotaIPI / 100) * valor / total : 0;
    double custo = valor / q;
    custo += peso * seguro / q + peso * outras / q;
    if (item.TipoICMS == QLatin1String("3"))
        custo += item.ValorICMSST.ParaReal() / q;
    else
        custo -= item.ValorICMS.ParaReal() / q;
    custo += aliquotaIPI * valor / 100 / q;
    if (!lucroPresumido)
        custo -= item.ValorPIS.ParaReal() / q + item.ValorCOFINS.ParaReal() / q;
    // The note's discount lowers what the goods cost, with the item's weight.
    custo -= peso * desconto / q;
    item.CustoReposicaoCalculado = Arredonda4(custo);
    if (item.CustoReposicaoPreco > Currency(0)) {
        // A positive difference means the note is cheaper than the price table: 10.00 against 9.50
        // gives 0.50 and 5%.
        item.DiferencaValorReposicao = item.CustoReposicaoPreco - item.CustoReposicaoCalculado;
        item.DiferencaPercentualReposicao = Arredonda4(item.DiferencaValorReposicao.ParaReal() * 100
                                                       / item.CustoReposicaoPreco.ParaReal());
    } else {
        item.DiferencaValorReposicao = Currency(0);
        item.DiferencaPercentualReposicao = Currency(0);
    }
}

bool CustoReposicaoDentroTolerancia(const TXMLItemNFe& item, bool notaPropria)
{
    if (notaPropria)
        return true;
    // Both limits are inclusive, and once a value tolerance is set the percentage is not looked
    // at.
    if (item.ToleranciaValorReposicao > Currency(0))
        return -item.ToleranciaValorReposicao <= item.DiferencaValorReposicao
               && item.DiferencaValorReposicao <= item.ToleranciaValorReposicao;
    if (item.ToleranciaPercentualReposicao > Currency(0))
        return -item.ToleranciaPercentualReposicao <= item.DiferencaPercentualReposicao
               && item.DiferencaPercentualReposicao <= item.ToleranciaPercentualReposicao;
    return true;
}

void ZeraCustoReposicaoItem(TXMLItemNFe& item)
{
    item.CustoReposicaoGrade = Currency(0);
    item.CustoReposicaoPreco = Currency(0);
    item.CustoReposicaoCalculado = Currency(0);
    item.ToleranciaPercentualReposicao = Currency(0);
    item.DiferencaPercentualReposicao = Currency(0);
    item.ToleranciaValorReposicao = Currency(0);
    item.DiferencaValorReposicao = Currency(0);
}
