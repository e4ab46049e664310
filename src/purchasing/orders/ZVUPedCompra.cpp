#include "ZVUPedCompra.h"
#include "ZVUFormat.h"
#include "ZVUValidacaoEstoque.h"

#include "ZVUFNGER.h"

#include <QStringList>
#include <QVariant>

QString TituloMesVenda(const QDate& mes)
{
    static const char* const nomes[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
    if (!mes.isValid())
        return QString();
    return QString::fromLatin1(nomes[mes.month() - 1]) + QLatin1Char('/') + QString::number(mes.year());
}

QString ChaveValidacaoEstoque(const QString& filmat, const QString& codmat, int codcor, int codtam, int codmul,
                              const QString& fillot, const QString& seqlot)
{
    const auto zeros = [](const QString& t, int n) { return QString::number(t.trimmed().toLongLong()).rightJustified(n, QLatin1Char('0')); };
    const auto brancos = [](const QString& t, int n) { return t.trimmed().rightJustified(n, QLatin1Char(' ')); };
    QString chave = zeros(filmat, 3) + zeros(codmat, 5) + brancos(QString::number(codcor), 5)
        + brancos(QString::number(codtam), 5) + brancos(QString::number(codmul), 5);
    if (!fillot.trimmed().isEmpty() || !seqlot.trimmed().isEmpty())
        chave += zeros(fillot, 3) + brancos(seqlot, 10);
    return chave;
}

QString LinhaEstoqueInsuficiente(const TValidacaoEstoque& e, bool lote)
{
    if (ArredondaValor(e.Quantidade2, 4) - ArredondaValor(e.Quantidade1, 4) >= 0)
        return QString();
    const QString formato = QStringLiteral(",0.####");
    QString linha = lote ? QStringLiteral("- Estoque insuficiente para o lote ") + e.NUMLOT + QStringLiteral(" do produto: ")
                         : QStringLiteral("- Estoque insuficiente para o produto: ");
    linha += e.REFPRO.trimmed() + QStringLiteral(" - ") + e.Descricao + QStringLiteral(" (Disponível: ")
        + FormatFloat(formato, e.Quantidade2) + QStringLiteral(" / ") + QStringLiteral("Informado: ")
        + FormatFloat(formato, e.Quantidade1) + QStringLiteral(")");
    if (!e.DESMUL.trimmed().isEmpty())
        linha += QStringLiteral(" no Estoque: ") + e.DESMUL;
    return linha + QStringLiteral("\r\n");
}

QString NumeroPedidoArmazenado(const QString& digitado)
{
    const QString t = digitado.trimmed();
    return t.isEmpty() ? QString() : t.rightJustified(8, QLatin1Char(' '));
}

QString CodigoFornecedorArmazenado(const QString& digitado)
{
    const QString t = digitado.trimmed();
    return t.isEmpty() ? QString() : t.rightJustified(6, QLatin1Char(' '));
}

QString SequenciaItemArmazenada(qint64 sequencia)
{
    return QString::number(sequencia).rightJustified(10, QLatin1Char(' '));
}

namespace {
using Estendido = long double;

Estendido Ext(Currency c) { return Estendido(c.Bruto()) / Estendido(Currency::Escala); }

Currency Arredonda(Estendido valor, int casas)
{
    return Currency::DoReal(ArredondaValor(double(valor), casas));
}
} // namespace

void CalculaVlrIte(TValoresItemPedido& v, int modo)
{
    if (modo == 1)
        v.VLRITE = Arredonda(Ext(v.VLRUNI) * Estendido(v.QTDPED) * Estendido(v.VALCON), 2);
    else if (modo == 2)
        v.VLRITE = Arredonda(Ext(v.VLRBRU) + Ext(v.VLRDES), 2);
}

void CalculaVlrBru(TValoresItemPedido& v, int modo)
{
    if (modo == 1)
        v.VLRBRU = Arredonda(Ext(v.VLRUSD) * Estendido(v.QTDPED) * Estendido(v.VALCON), 2);
    else if (modo == 2)
        v.VLRBRU = Arredonda(Ext(v.VLRITE) - Ext(v.VLRDES), 2);
}

void CalculaVlrDes(TValoresItemPedido& v)
{
    v.VLRDES = Arredonda(Ext(v.VLRITE) - Ext(v.VLRBRU), 2);
}

// A zero conversion factor with a quantity would divide by zero: the unit value is 0 then,
// as for a zero quantity.
void CalculaVlrUni(TValoresItemPedido& v)
{
    if (v.QTDPED == 0 || v.VALCON == 0)
        v.VLRUNI = Currency();
    else
        v.VLRUNI = Arredonda(Ext(v.VLRITE) / Estendido(v.QTDPED) / Estendido(v.VALCON), 4);
}

void CalculaVlrUsd(TValoresItemPedido& v)
{
    if (v.QTDPED == 0 || v.VALCON == 0)
        v.VLRUSD = Currency();
    else
        v.VLRUSD = Arredonda(Ext(v.VLRBRU) / Estendido(v.QTDPED) / Estendido(v.VALCON), 4);
}

double CalculaTOTMTC(double qtdped, double volume) { return double(Estendido(qtdped) * Estendido(volume)); }

double DescontoProgressivo(double vlrbru, const QList<double>& percentuais)
{
    if (percentuais.isEmpty())
        return 0;
    Estendido v = vlrbru;
    for (double p : percentuais)
        v = v - v * Estendido(p) / 100;
    return double(v - Estendido(vlrbru));
}

TExibicaoStatusPedido ExibicaoStatusPedido(const QString& flgest)
{
    TExibicaoStatusPedido e;
    const QString ativoDica = QStringLiteral("Cancela o pedido. Via teclado use F6");
    if (flgest == QLatin1String("E")) {
        e.Conhecido = true;
        e.Imagem = 50;
        e.BotaoCancelaHabilitado = false;
        e.DicaStatus = QStringLiteral("Este pedido já foi entregue.");
        e.CopiaHabilitada = false;
        e.FiltroEntregaHabilitado = false;
        e.Editavel = false;
    } else if (flgest == QLatin1String("A")) {
        e.Conhecido = true;
        e.Imagem = 24;
        e.LegendaBotao = QStringLiteral("&Cancela");
        e.DicaBotao = ativoDica;
        e.DicaStatus = QStringLiteral("Este pedido está ativo.");
    } else if (flgest == QLatin1String("C")) {
        e.Conhecido = true;
        e.Imagem = 9;
        e.LegendaBotao = QStringLiteral("&Ativa");
        e.DicaBotao = QStringLiteral("Ativa o pedido. Via teclado use F6");
        e.DicaStatus = QStringLiteral("Este pedido foi cancelado.");
    } else if (flgest == QLatin1String("2")) {
        e.Conhecido = true;
        e.Imagem = 29;
        e.BotaoCancelaHabilitado = false;
        e.DicaStatus = QStringLiteral("Este pedido foi autorizado.");
        e.CopiaHabilitada = false;
        e.FiltroEntregaHabilitado = false;
        e.Editavel = false;
    } else if (flgest == QLatin1String("0")) {
        e.Conhecido = true;
        e.Imagem = 24;
        e.LegendaBotao = QStringLiteral("&Cancela");
        e.DicaBotao = ativoDica;
        e.DicaStatus = QStringLiteral("Este pedido está ativo.");
        e.Reaberto = true;
    }
    return e;
}

QString StatusPedidoAlternado(const QString& flgest)
{
    if (flgest == QLatin1String("C") || flgest == QLatin1String("0"))
        return QStringLiteral("A");
    if (flgest == QLatin1String("A"))
        return QStringLiteral("C");
    return flgest;
}

bool ItemCancelavel(const QString& flgestItem)
{
    return flgestItem == QLatin1String("A") || flgestItem == QLatin1String("1") || flgestItem == QLatin1String("2");
}

bool ItemReativavel(const QString& flgestItem, const QString& seqico)
{
    return flgestItem == QLatin1String("C") && seqico.trimmed().isEmpty();
}

QString ErrosDescontoItem(const QVariant& descon, const QVariant& tipdes)
{
    QString erros;
    if (descon.isNull() || descon.toString().trimmed().isEmpty())
        erros += QStringLiteral("Informe o desconto!\r");
    if (tipdes.isNull() || tipdes.toString().trimmed().isEmpty())
        erros += QStringLiteral("Informe o tipo de desconto!\r");
    return erros;
}

bool CampoProtegidoItem(const QString& campo)
{
    static const QStringList protegidos{
        "ORDITE", "FLGEST", "QTDCAN", "QTDENT", "DESMAT", "ESPMAT", "DESMEDCOM", "DESMEDVEN", "NOMDIV", "NOMITDIV",
        "NOMSUB", "NOMITSUB", "PRECOM", "DATCOM", "PTOPED", "VENDA1", "VENDA2", "VENDA3", "VENDA4", "VENDA5", "VENDA6",
        "TOTVEN", "MEDVEN", "GIREST", "QTDMIN", "QTDMAX", "QTDREP", "REFBAS", "CODMUL", "DESMUL", "NOMFOR", "RESERV",
        "SALREA", "DOCUME", "DOCPAG", "PAGAMENTOS", "OLDNUMPED", "OLDQTDCOM", "TOTMTC", "PRECOV", "LOT_FILFOR",
        "LOT_CODFOR", "LOT_NOMFOR", "LOT_ULTNOM", "VLRFRE", "QTDITE"};
    return protegidos.contains(campo.toUpper());
}

bool ColunaDeDigitacaoItem(const QString& campo)
{
    static const QStringList digitacao{"CODBUS", "QTDPED", "VALCON", "VLRITE", "FILENT", "VLRUNI",
                                       "ICMITE", "BASICM", "VLRICM", "OUTICM", "ISEICM", "REFPRO"};
    return digitacao.contains(campo.toUpper());
}

TTotaisPedido SomaItensPedido(const QList<TItemTotalPedido>& itens, bool pedidoCancelado)
{
    TTotaisPedido t;
    Estendido valor = 0;
    Estendido quantidade = 0;
    for (const TItemTotalPedido& i : itens) {
        if (!pedidoCancelado && i.FLGEST == QLatin1String("C"))
            continue;
        quantidade += Estendido(i.QTDPED);
        valor += Ext(i.VLRITE) + Estendido(i.IPIITE) / 100 * Ext(i.VLRITE);
        t.VLRFRE += i.VLRFRE;
    }
    t.QTDTOT = double(quantidade);
    t.VLRTOT = Arredonda(valor, 4);
    return t;
}

Currency ValorLiquidoPedido(Currency outtax, Currency vlrtot, Currency vlrfre, Currency vlrbon, Currency descon)
{
    return outtax + vlrtot + vlrfre - vlrbon + descon;
}

TDescontoPedido DescontoPedido(Currency vlrtot, Currency outtax, Currency vlrbon, Currency vlrfre,
                               const QList<double>& percentuais)
{
    TDescontoPedido d;
    if (percentuais.isEmpty())
        return d;
    const Estendido base = Ext(vlrtot) + Ext(outtax) - Ext(vlrbon);
    Estendido resto = base;
    for (double p : percentuais)
        resto = resto - Estendido(p) * resto / 100;
    if (base == 0 && resto == 0)
        return d;
    d.Aplica = true;
    d.DESCON = Arredonda(resto - base, 4);
    d.VLRLIQ = ValorLiquidoPedido(outtax, vlrtot, vlrfre, vlrbon, d.DESCON);
    return d;
}

TValoresCabecalhoPedido ArredondaCabecalhoPedido(const TValoresCabecalhoPedido& v)
{
    TValoresCabecalhoPedido r;
    r.VLRLIQ = ArredondaValor(v.VLRLIQ, 2);
    r.VLRTOT = ArredondaValor(v.VLRTOT, 2);
    r.OUTTAX = ArredondaValor(v.OUTTAX, 2);
    r.VLRBON = ArredondaValor(v.VLRBON, 2);
    r.VLRFRE = ArredondaValor(v.VLRFRE, 2);
    r.DESCON = ArredondaValor(v.DESCON, 2);
    const Currency resto = r.VLRLIQ - ValorLiquidoPedido(r.OUTTAX, r.VLRTOT, r.VLRFRE, r.VLRBON, r.DESCON);
    if (v.DESCON != Currency())
        r.DESCON += resto;
    else
        r.VLRTOT += resto;
    return r;
}
