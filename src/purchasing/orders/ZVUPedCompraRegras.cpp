#include "ZVUPedCompraRegras.h"

#include "ZVUFNGER.h"
#include "ZVUFormat.h"

#include <cmath>

namespace {
using Estendido = long double;
Estendido Ext(Currency c) { return Estendido(c.Bruto()) / Estendido(Currency::Escala); }
Currency Arredonda(Estendido valor, int casas) { return Currency::DoReal(ArredondaValor(double(valor), casas)); }
QString Dinheiro(Currency v) { return FormatFloat(QStringLiteral("#,##0.00"), v.ParaReal()); }
} // namespace

bool QuantidadeMultiplaAceita(double qtdped, double qtdmul)
{
    if (qtdmul <= 0 || qtdped <= 0)
        return true;
    if (qtdmul > qtdped)
        return false;
    const qint64 divisor = qint64(std::trunc(ArredondaValor(qtdmul * 100, 0)));
    if (divisor == 0)
        return true;
    const qint64 dividendo = qint64(std::trunc(ArredondaValor(qtdped * 100, 0)));
    return dividendo % divisor == 0;
}

QString MensagemQuantidadeMultipla(double qtdmul)
{
    return QStringLiteral("A quantidade inserida deve ser um número múltiplo do número: ")
        + QString::number(qtdmul, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(".");
}

void RevaloraQuantidade(TValoresItemPedido& v)
{
    qint64 anterior = 0;
    if (v.VLRUNI != Currency())
        anterior = qint64(std::trunc((v.VLRITE / v.VLRUNI).ParaReal()));
    if (anterior == 0)
        anterior = 1;
    const Estendido desconto = ArredondaValor(double(Ext(v.VLRDES) / anterior), 3);
    const Estendido bruto = ArredondaValor(double(Ext(v.VLRBRU) / anterior), 3);
    const Estendido qtd = Estendido(v.QTDPED) * Estendido(v.VALCON);
    v.VLRDES = Arredonda(qtd * desconto, 2);
    v.VLRBRU = Arredonda(qtd * bruto, 2);
    v.VLRITE = Arredonda(Ext(v.VLRUNI) * qtd, 2);
}

double PercentualBaseIcms(double perbas) { return perbas == 0 ? 100 : perbas; }

Currency BaseIcms(double perbas, Currency vlrite)
{
    return Arredonda(Estendido(PercentualBaseIcms(perbas)) / 100 * Ext(vlrite), 4);
}

Currency ValorIcms(double icmite, Currency basicm) { return Arredonda(Estendido(icmite) / 100 * Ext(basicm), 4); }

Currency OutrasIcms(Currency vlrite, Currency basicm) { return vlrite - basicm; }

TCustoItem CustoItem(Currency valpro, double daccus)
{
    TCustoItem c;
    c.VLRUNI = c.VLRBRU = c.VLRUSD = valpro;
    if (daccus != 0)
        c.VLRUNI = Arredonda(Ext(valpro) * (Estendido(daccus) / 100 + 1), 4);
    c.VLRDES = c.VLRUNI - c.VLRBRU;
    return c;
}

TImpostosItem ImpostosSimulados(bool existe, double basipi, double vlripi, double pericm, double redicm)
{
    TImpostosItem r;
    if (!existe)
        return r;
    r.IPIITE = vlripi > 0 && basipi > 0 ? double(Estendido(vlripi) / Estendido(basipi) * 100) : 0;
    r.ICMITE = pericm;
    r.PERBAS = 100 - redicm;
    return r;
}

bool LeParcelaGerada(const QString& texto, QDate& vencimento, Currency& valor)
{
    vencimento = QDate::fromString(texto.left(10), QStringLiteral("dd/MM/yyyy"));
    QString numero = texto.mid(11).trimmed();
    numero.remove(QLatin1Char('.'));
    numero.replace(QLatin1Char(','), QLatin1Char('.'));
    return vencimento.isValid() && Currency::Converte(numero, valor);
}

bool DatasCrescentes(const QList<QDate>& datas)
{
    for (int i = 1; i < datas.size(); ++i)
        if (datas[i] < datas[i - 1])
            return false;
    return true;
}

int PrazoMedio(double diasXValor, double valor)
{
    if (valor <= 0)
        return 0;
    return int(std::trunc(diasXValor / valor));
}

QString MensagemLimiteFilial(Currency excesso, Currency limite)
{
    return QStringLiteral("Os pedidos de compras e o contas a pagar abertos e autorizados, ultrapassaram em R$") + Dinheiro(excesso)
        + QStringLiteral(" do limite estipulado para a filial (R$") + Dinheiro(limite) + QStringLiteral(").")
        + QStringLiteral("\r\n") + QStringLiteral("Deseja confirmar o pedido?");
}

QString MensagemLimiteUsuario(Currency excesso, Currency limite)
{
    return QStringLiteral("Os pedidos de compras e o contas a pagar abertos e autorizados ultrapassaram em R$") + Dinheiro(excesso)
        + QStringLiteral(" do limite estipulado para o usuário (R$") + Dinheiro(limite) + QStringLiteral(").")
        + QStringLiteral("\r\n\r\n") + QStringLiteral("Deseja confirmar o pedido?");
}

QString MensagemPrazoMedio(int minimo, int maximo, int calculado)
{
    return QStringLiteral("O prazo médio de pagamento está fora dos limites estipulados para o usuário.\r\n\r\nMínimo: ")
        + QString::number(minimo) + QStringLiteral(" / ") + QStringLiteral("Máximo: ") + QString::number(maximo)
        + QStringLiteral(" / ") + QStringLiteral("Calculado: ") + QString::number(calculado) + QStringLiteral("\r\n\r\n")
        + QStringLiteral("Deseja confirmar o pedido?");
}
