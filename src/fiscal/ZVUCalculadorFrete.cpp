/*
 * Works out the freight of a document and splits it among its items. CalculeFrete validates the
 * policy and the data, then runs a fixed chain: weight, number of deliveries, total freight,
 * minimum, discount, item totals and split. The steps hand their results on through the fields of
 * Dados, and later ones read what earlier ones wrote, so their order matters. The weight, the item
 * total and the product subsidy total are added to what Dados holds on entry, so they must start
 * at zero for a fresh calculation.
 */
#include "ZVUCalculadorFrete.h"
#include "ZVUDadosFrete.h"
#include "ZVUFNGER.h"
#include "ZVUItemFrete.h"
#include "ZVUPoliticaFrete.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QDir>
#include <QLocale>

namespace {
const QString cCalculeFrete = QStringLiteral("CalculeFrete");
const QString cRateio = QStringLiteral("CalculaRateioItensFrete");

// Shares are rounded one by one with this, so their sum can miss the total by some cents;
// CalculaRateioItensFrete deals with that difference.
double R2(double valor) { return ArredondaValor(valor, 2); }

// A number as the general floating-point conversion writes it: up to 15 significant
// digits, no grouping, the locale's decimal mark, an exponent as in 1E20 or 1E-5.
QString Numero(double valor)
{
    if (valor == 0)
        valor = 0; // no "-0"
    QString t = QString::number(valor, 'g', 15);
    const qsizetype e = t.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // For "1e-05" the exponent text is "-05": the sign is noted and removed, the leading zero
        // dropped, and the result is "1E-5". The loop keeps at least one digit.
        QString expoente = t.mid(e + 1);
        const bool negativo = expoente.startsWith(QLatin1Char('-'));
        if (negativo || expoente.startsWith(QLatin1Char('+')))
            expoente.remove(0, 1);
        while (expoente.size() > 1 && expoente.startsWith(QLatin1Char('0')))
            expoente.remove(0, 1);
        t = t.left(e) + QLatin1Char('E') + (negativo ? QStringLiteral("-") : QString()) + expoente;
    }
    // QString::number writes a point whatever the locale, so the decimal mark is put in at the
    // end.
    t.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return t;
}

QString Item(int i) { return QStringLiteral("Item ") + QString::number(i); }

// Clears all four freight amounts, so that no value from an earlier calculation enters the sums of
// the split.
void Zera(TItemFrete& item)
{
    item.SetValorFrete(0);
    item.ValorFreteSemSubsidio = 0;
    item.ValorSubsidioValorProduto = 0;
    item.ValorSubsidioCustoFrete = 0;
}
} // namespace

TCalculadorFrete::TCalculadorFrete() = default;

TCalculadorFrete::TCalculadorFrete(TPoliticaFrete* politica, TDadosFrete* dados)
    : Politica(politica)
    , Dados(dados)
{
}

TCalculadorFrete::~TCalculadorFrete() = default;

// Does nothing unless CalculeFrete was asked to log. With logging on, a failed write raises and
// ends the calculation partway, with Dados already partly filled.
void TCalculadorFrete::Log(const QString& nome, const QString& texto)
{
    if (!GravaLog)
        return;
    // A single reading of the clock serves the file name and the line, so the two cannot disagree
    // around midnight. Relogio, when set, replaces the system clock.
    const QDateTime agora = Relogio ? Relogio() : QDateTime::currentDateTime();
    const QString pasta = ObtemPastaTemporaria() + QStringLiteral("Log");
    QDir().mkpath(pasta); // a folder that cannot be made shows up as the file's error
    const QString arquivo = pasta + QLatin1Char('/') + agora.toString(QStringLiteral("dd_MM_yy")) + QStringLiteral("_Order.txt");
    const QString linha = agora.toString(FormatoDataCurtaQt()) + QLatin1Char(' ')
        + agora.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" - ") + nome + QLatin1Char(' ') + texto;
    QString erro;
    if (!AnexaArquivoTexto(arquivo, linha + QStringLiteral("\r\n"), &erro))
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo + QStringLiteral(": ") + erro);
}

// Brackets a step in the log. A step's name followed by 1 with no matching 2 shows that the step
// raised.
void TCalculadorFrete::ExecutaPasso(const QString& passo, void (TCalculadorFrete::*metodo)())
{
    Log(cCalculeFrete, passo + QStringLiteral(" 1"));
    (this->*metodo)();
    Log(cCalculeFrete, passo + QStringLiteral(" 2"));
}

// A failed validation returns false and leaves its reasons in Mensagens; a missing policy or data
// object raises instead.
bool TCalculadorFrete::CalculeFrete(bool gravaLog)
{
    if (!Politica || !Dados)
        throw TZelvarException(QStringLiteral("Política e dados do frete não informados."));
    GravaLog = gravaLog;
    Log(cCalculeFrete, QStringLiteral("1"));
    if (!ValidaPoliticaFrete()) {
        Log(cCalculeFrete, QStringLiteral("Result := False porque ValidaPoliticaFrete retornou falso"));
        return false;
    }
    if (!ValidaDadosFrete()) {
        Log(cCalculeFrete, QStringLiteral("Result := False porque ValidaDadosFrete retornou falso"));
        return false;
    }
    // Comes first because the number of deliveries, the price by weight and most of the split
    // rules use this weight.
    ExecutaPasso(QStringLiteral("CalculaPesoTotal"), &TCalculadorFrete::CalculaPesoTotal);
    ExecutaPasso(QStringLiteral("CalculaCapacidadeVeiculo"), &TCalculadorFrete::CalculaCapacidadeVeiculo);
    ExecutaPasso(QStringLiteral("CalculaValorTotalFrete"), &TCalculadorFrete::CalculaValorTotalFrete);
    // The minimum goes before the discount. With a freight of 80, a minimum of 100 and a 10
    // percent discount with no threshold, the result is 90; the other order would give 100.
    ExecutaPasso(QStringLiteral("CalculaFreteMinimo"), &TCalculadorFrete::CalculaFreteMinimo);
    ExecutaPasso(QStringLiteral("CalculaDescontoMinimo"), &TCalculadorFrete::CalculaDescontoMinimo);
    // Five steps have run by now, so a false result here leaves the weight, the number of
    // deliveries and the total freight already changed in Dados.
    if (!ValidaItensFrete()) {
        Log(cCalculeFrete, QStringLiteral("Result := False porque ValidaItensFrete retornou falso"));
        return false;
    }
    // The split reads the item total and the product subsidies that this step works out.
    ExecutaPasso(QStringLiteral("CalculaValorTotalItens"), &TCalculadorFrete::CalculaValorTotalItens);
    ExecutaPasso(cRateio, &TCalculadorFrete::CalculaRateioItensFrete);
    return true;
}

// Each test belongs to a different charge type, so one policy draws at most one message. Zero and
// negative values fail alike.
bool TCalculadorFrete::ValidaPoliticaFrete()
{
    const QString origem = QStringLiteral("TCalculadorFrete.ValidaPoliticaFrete");
    const TPoliticaFrete& p = *Politica;
    bool ok = true;
    const auto aviso = [&](bool falhou, const QString& texto) {
        if (falhou) {
            Mensagens.AdicionaMensagem(TMensagemValidacao::tmAviso, origem, texto);
            ok = false;
        }
    };
    aviso(p.TipoCobranca == tcfPeso && !(p.ValorPeso > 0),
          QStringLiteral("É obrigatório informar a coluna DFRE_VALPES para politica de frete \"Valor por Peso\"."));
    aviso(p.TipoCobranca == tcfEntrega && !(p.ValorEntrega > 0),
          QStringLiteral("É obrigatório informar a coluna DFRE_VALENT para politica de frete \"Valor por Entrega\"."));
    aviso(p.TipoCobranca == tcfValorVenda && !(p.PercentualVenda > 0),
          QStringLiteral("Cálculo por valor da venda ainda não implementado."));
    aviso(p.TipoCobranca == tcfQuantidade && !(p.ValorQuantidade > 0),
          QStringLiteral("É obrigatório informar a coluna DFRE_VALQTD para politica de frete \"Valor por Quantidade\"."));
    // This amount belongs to the calculator and not to the policy. No step of the calculation sets
    // it, so it must be filled in before CalculeFrete is called.
    aviso(p.TipoCobranca == tcfRegiao && !(ValorFreteRegiao > 0),
          QStringLiteral("O veículo selecionado usa política de frete de \"Valor por Região\", mas não foram encontradas "
                         "faixas de frete para a região do cliente.\n\rFavor cadastrar no Zelvar Vodarevuv Tarvix em "
                         "\"Principal >> Tabelas >> Fretes por Região e Peso\"."));
    return ok;
}

bool TCalculadorFrete::ValidaDadosFrete()
{
    const QString origem = QStringLiteral("TCalculadorFrete.ValidaDadosFrete");
    const TDadosFrete& d = *Dados;
    bool ok = true;
    // Does not stop at the first failure, so the user gets the messages of all failed tests
    // together.
    const auto falha = [&](bool falhou, int tipo, const QString& texto) {
        if (falhou) {
            Mensagens.AdicionaMensagem(tipo, origem, texto);
            ok = false;
        }
    };
    // A region of 0 means the client has none, which matters only when freight is charged by
    // region.
    falha(d.Regiao == 0 && Politica->TipoCobranca == tcfRegiao, TMensagemValidacao::tmAviso,
          QStringLiteral("O veículo selecionado usa a política de frete \"Valor por Região\", e o cliente não tem uma "
                         "região cadastrada.\n\rFavor preencher a Região no Zelvar Merkanto Tarvix, em \"Principal >> "
                         "Parceiro >> Cadastro >>> Endereços\"."));
    falha(!(d.QuantidadeTotal > 0), TMensagemValidacao::tmErro,
          QStringLiteral("É obrigatório informar a quantidade total de itens."));
    falha(d.TipoControle == 0, TMensagemValidacao::tmErro, QStringLiteral("É obrigatório informar o tipo de controle."));
    return ok;
}

// Goes through the whole list even after a failure, so that each item can add its own messages.
bool TCalculadorFrete::ValidaItensFrete()
{
    bool ok = true;
    for (int i = 0; i < Dados->Itens.Count(); ++i)
        if (!Dados->Itens.Items(i)->Valida(Mensagens, Politica->TipoCobranca, Dados->TipoControle))
            ok = false;
    return ok;
}

// Adds quantity times unit weight for the items that are delivered: 3 of 20 and 2 of 15 give 90.
// The product type is not looked at here, unlike in CalculaValorTotalItens.
void TCalculadorFrete::CalculaPesoTotal()
{
    TDadosFrete& d = *Dados;
    for (int i = 0; i < d.Itens.Count(); ++i) {
        const TItemFrete& item = *d.Itens.Items(i);
        if (item.SemEntrega())
            continue;
        d.PesoBruto += item.Quantidade * item.Peso;
        Log(QStringLiteral("CalculaPesoTotal"), QStringLiteral("DadosFrete.PesoBruto = ") + Numero(d.PesoBruto));
    }
}

// Divides the weight by the vehicle's capacity and rounds up, with at least one delivery. The
// ratio is first rounded to two decimals, so a tiny excess adds none: with a capacity of 1000, a
// weight of 2500 gives 2.5 and so 3 deliveries, while 2004 gives 2.00 and so 2.
void TCalculadorFrete::CalculaCapacidadeVeiculo()
{
    const QString nome = QStringLiteral("CalculaCapacidadeVeiculo");
    TDadosFrete& d = *Dados;
    // Zero stands for no capacity given and must leave here, before the division.
    if (d.PesoMaximoVeiculo == 0) {
        d.QtdEntrega = 1;
        Log(nome, QStringLiteral("QtdEntrega = 1  peso max = 0"));
        return;
    }
    const double razao = d.PesoBruto / d.PesoMaximoVeiculo;
    const double inteiro = TruncaDecimais(razao, 0);
    if (inteiro < 1) {
        d.QtdEntrega = 1;
        Log(nome, QStringLiteral("QtdEntrega = 1  DadosFrete.PesoBruto / DadosFrete.PesoMaximoVeiculo < 1"));
        return;
    }
    d.QtdEntrega = R2(razao) > inteiro ? inteiro + 1 : inteiro;
    Log(nome, QStringLiteral("QtdEntrega = ") + Numero(d.QtdEntrega));
}

void TCalculadorFrete::CalculaValorTotalFrete()
{
    const QString nome = QStringLiteral("CalculaValorTotalFrete");
    const TPoliticaFrete& p = *Politica;
    TDadosFrete& d = *Dados;
    switch (p.TipoCobranca) {
    case tcfPeso:
        d.ValorTotalFrete = p.ValorPeso * d.PesoBruto;
        Log(nome, QStringLiteral("Por peso = ") + Numero(d.ValorTotalFrete));
        break;
    case tcfEntrega:
        // Control types 1 and 2 pay for one delivery whatever the weight. The others pay for each:
        // 50 with 3 deliveries gives 150.
        d.ValorTotalFrete = (d.TipoControle == 1 || d.TipoControle == 2) ? p.ValorEntrega : p.ValorEntrega * d.QtdEntrega;
        Log(nome, QStringLiteral("Por quantidade de entrega = ") + Numero(d.ValorTotalFrete));
        break;
    case tcfQuantidade:
        d.ValorTotalFrete = p.ValorQuantidade * d.QuantidadeTotal;
        Log(nome, QStringLiteral("Por quantidade = ") + Numero(d.ValorTotalFrete));
        break;
    case tcfRegiao:
        d.ValorTotalFrete = ValorFreteRegiao;
        Log(nome, QStringLiteral("Por região = ") + Numero(d.ValorTotalFrete));
        break;
    default:
        break;
    }
}

// Only ever raises the freight, and a minimum of zero turns the step off. The price of a region is
// kept as it is, here and in CalculaDescontoMinimo.
void TCalculadorFrete::CalculaFreteMinimo()
{
    const TPoliticaFrete& p = *Politica;
    TDadosFrete& d = *Dados;
    if (p.TipoCobranca == tcfRegiao)
        return;
    if (p.FreteMinimo > 0 && d.ValorTotalFrete < p.FreteMinimo) {
        d.ValorTotalFrete = p.FreteMinimo;
        Log(QStringLiteral("CalculaFreteMinimo"), QStringLiteral("DadosFrete.ValorTotalFrete = ") + Numero(d.ValorTotalFrete));
    }
}

// MinimoDesconto is the freight from which the discount applies, 0 meaning from any value. With 10
// percent and a threshold of 200, a freight of 250 becomes 225 and one of 150 stays. The total
// compared already includes the minimum freight.
void TCalculadorFrete::CalculaDescontoMinimo()
{
    const TPoliticaFrete& p = *Politica;
    TDadosFrete& d = *Dados;
    if (p.TipoCobranca == tcfRegiao)
        return;
    if (p.PercentualDesconto > 0 && (p.MinimoDesconto == 0 || d.ValorTotalFrete >= p.MinimoDesconto)) {
        d.ValorTotalFrete = R2((1 - p.PercentualDesconto / 100) * d.ValorTotalFrete);
        Log(QStringLiteral("CalculaDescontoMinimo"),
            QStringLiteral("DadosFrete.ValorTotalFrete = ") + Numero(d.ValorTotalFrete));
    }
}

void TCalculadorFrete::CalculaValorTotalItens()
{
    const QString nome = QStringLiteral("CalculaValorTotalItens");
    TDadosFrete& d = *Dados;
    for (int i = 0; i < d.Itens.Count(); ++i) {
        TItemFrete& item = *d.Itens.Items(i);
        // The split uses the same test, so an item left out of this total gets no freight either.
        if (item.TipoProduto != 0 || item.SemEntrega())
            continue;
        d.ValorTotalItens += item.ValorItem * item.Quantidade;
        Log(nome, Item(i) + Numero(d.ValorTotalItens));
        // Rounded per item before it is added, so the total agrees with the amounts stored in the
        // items. An item of 50 with quantity 4 and 5 percent gives 10.
        if (item.PercentualSubsidioValorProduto > 0) {
            item.ValorSubsidioValorProduto =
                R2(item.ValorItem * item.Quantidade * (item.PercentualSubsidioValorProduto / 100));
            d.ValorTotalSubsidioValorProduto += item.ValorSubsidioValorProduto;
        } else {
            item.ValorSubsidioValorProduto = 0;
        }
        Log(nome, Item(i) + QStringLiteral(" -> ValorSubsidioValorProduto = ") + Numero(item.ValorSubsidioValorProduto));
        Log(nome, Item(i) + QStringLiteral(" -> ValorTotalSubsidioValorProduto = ")
                      + Numero(d.ValorTotalSubsidioValorProduto));
    }
}

// Needs the freight before subsidy and the product subsidy already set in the item. With a freight
// of 40, a cost subsidy of 25 percent and a product subsidy of 5, the cost subsidy is 10 and the
// net freight 25. The net can fall below zero; the split's loop corrects that.
void TCalculadorFrete::CalculaSubsidioCustoELiquido(TItemFrete& item)
{
    item.ValorSubsidioCustoFrete = R2(item.PercentualSubsidioCustoFrete / 100 * item.ValorFreteSemSubsidio);
    item.SetValorFrete(item.ValorFreteSemSubsidio - (item.ValorSubsidioValorProduto + item.ValorSubsidioCustoFrete));
}

// The surcharge is applied before the subsidies, so the cost subsidy is a percentage of the raised
// freight: a share of 40 with 10 percent becomes 44.
void TCalculadorFrete::RateiaComAcrescimo(TItemFrete& item, double rateado)
{
    item.ValorFreteSemSubsidio = R2((item.PercentualAcrescimo / 100 + 1) * rateado);
    CalculaSubsidioCustoELiquido(item);
}

// Gives each item its part of the total freight by weight, quantity or value, according to the
// charge type. It then puts rounding differences on one item and replaces the total with the sum
// of the net freights.
void TCalculadorFrete::CalculaRateioItensFrete()
{
    TDadosFrete& d = *Dados;
    // A reference, so the assignment at the end changes Dados. The loop does not write to it, and
    // each share is worked out from the same total.
    double& vtf = d.ValorTotalFrete;
    const double p = d.PesoBruto;
    double somaFrete = 0, somaSemSubsidio = 0, somaSubsidioCusto = 0;

    for (int i = 0; i < d.Itens.Count(); ++i) {
        TItemFrete& item = *d.Itens.Items(i);
        const double w = item.Peso * item.Quantidade;
        if (item.TipoProduto != 0 || item.SemEntrega()) {
            Zera(item);
            Log(cRateio, Item(i) + QStringLiteral(" -> Zera Frete, produto não é material e tipo de entrega é cliente "
                                                  "leva ou retira no depósito"));
        } else if (vtf == 0) {
            // Leaving here also keeps the region rule from dividing by a zero total.
            Zera(item);
            Log(cRateio, Item(i) + QStringLiteral(" -> Zera Frete, frete total = 0"));
        } else {
            bool calculou = false, comRateado = false, porValor = false;
            double rateado = 0;
            switch (Politica->TipoCobranca) {
            case tcfPeso:
                Log(cRateio, Item(i) + QStringLiteral(" -> Rateio por peso. Peso -> ") + Numero(p));
                if (p > 0) {
                    // The share follows the item's part of the weight: a freight of 100 over a
                    // weight of 90 gives an item of 60 the amount 66.67.
                    rateado = R2(vtf / p * w);
                    RateiaComAcrescimo(item, rateado);
                    calculou = comRateado = true;
                } else {
                    Zera(item);
                }
                break;
            case tcfEntrega:
                if (p > 0) {
                    Log(cRateio, Item(i) + QStringLiteral(" -> Rateio por quantidade de entrega."));
                    rateado = R2(vtf / p * w);
                    RateiaComAcrescimo(item, rateado);
                    calculou = comRateado = true;
                } else if (p == 0 && d.ValorTotalItens > 0) {
                    // With no weight the freight is split by value. ValorItem changes meaning
                    // here, from a unit price to the delivered value less the deduction: 10 times
                    // 3 less 5 is 25. With a freight of 20 and an item total of 100, that item's
                    // share is 5.
                    item.ValorItem = item.ValorItem * item.QuantidadeEntrega - item.ValorDeducao;
                    item.ValorFreteSemSubsidio = R2(vtf / d.ValorTotalItens * item.ValorItem);
                    CalculaSubsidioCustoELiquido(item);
                    calculou = porValor = true;
                } else {
                    Zera(item);
                }
                break;
            case tcfQuantidade:
                if (d.QuantidadeTotal > 0) {
                    Log(cRateio, Item(i) + QStringLiteral(" -> Rateio por quantidade."));
                    // The split by quantity adds no surcharge: 60 over 12 units gives an item of 3
                    // units the amount 15.
                    item.ValorFreteSemSubsidio = R2(vtf / d.QuantidadeTotal * item.Quantidade);
                    CalculaSubsidioCustoELiquido(item);
                    calculou = true;
                } else {
                    Zera(item);
                }
                break;
            case tcfRegiao:
                if (d.ValorTotalItens > 0 && p > 0) {
                    Log(cRateio, Item(i) + QStringLiteral(" -> Rateio por Região."));
                    rateado = R2(vtf / p * w);
                    // CalculaSubsidioCustoELiquido is not used here because it would subtract the
                    // item's own product subsidy. With a freight of 200, a document subsidy of 20,
                    // a share of 50 and a cost subsidy of 10 percent, the item loses 5 and 5 and
                    // ends at 40.
                    item.ValorFreteSemSubsidio = rateado;
                    item.ValorSubsidioCustoFrete = R2(item.PercentualSubsidioCustoFrete / 100 * rateado);
                    // The product-value subsidy of the whole document is spread in proportion
                    // to the item's freight.
                    item.SetValorFrete(
                        R2(rateado - (rateado * (d.ValorTotalSubsidioValorProduto / vtf) + item.ValorSubsidioCustoFrete)));
                    calculou = comRateado = true;
                } else {
                    Zera(item);
                }
                break;
            default: // per sale value, or no rule: the item is left as it is
                break;
            }
            if (calculou) {
                if (comRateado)
                    Log(cRateio, Item(i) + QStringLiteral("nValorFreteRateado ->  = ") + Numero(rateado));
                if (porValor)
                    Log(cRateio, Item(i) + QStringLiteral("ValorItem ->  = ") + Numero(item.ValorItem));
                Log(cRateio, Item(i) + QStringLiteral("ValorFreteSemSubsidio ->  = ") + Numero(item.ValorFreteSemSubsidio));
                Log(cRateio, Item(i) + QStringLiteral("ValorSubsidioCustoFrete ->  = ") + Numero(item.ValorSubsidioCustoFrete));
                Log(cRateio, Item(i) + QStringLiteral(" -> Valor Frete = ") + Numero(item.ValorFrete()));
            }
            // Must come before the sums, or one item's negative freight would lower the total of
            // the others.
            if (item.ValorFrete() < 0) {
                item.SetValorFrete(0);
                Log(cRateio, Item(i) + QStringLiteral(" -> Subsídio é maior que frete, por isso zera frete."));
            }
        }
        somaFrete += item.ValorFrete();
        somaSemSubsidio += item.ValorFreteSemSubsidio;
        somaSubsidioCusto += item.ValorSubsidioCustoFrete;
        Log(cRateio, Item(i) + QStringLiteral(" -> oItemFrete.ValorFreteSemSubsidio = ") + Numero(item.ValorFreteSemSubsidio));
    }

    d.ValorTotalSubsidioCustoFrete = somaSubsidioCusto;

    // Rounding correction of the net freight, made only without subsidies, since with them the net
    // sum is expected to differ from the total. Three equal items sharing 100 get 33.33 each, and
    // the missing 0.01 goes to the item sorted first, which becomes 33.34.
    if (vtf > 0 && somaFrete > 0 && d.TotalSubsidios() == 0 && vtf - somaFrete != 0) {
        d.Itens.OrdenaPorValorFreteDecrescente();
        TItemFrete& primeiro = *d.Itens.Items(0);
        primeiro.SetValorFrete(primeiro.ValorFrete() + (vtf - somaFrete));
        somaFrete = vtf;
        // The descending sort served only to find the largest item; the list goes back to key
        // order before anything else reads it.
        d.Itens.OrdenaPorChave();
        Log(cRateio, QStringLiteral("Diferença 1"));
    }
    // The freight before subsidy has to add up to the total even when subsidies exist, so this
    // correction does not test for them.
    if (vtf > 0 && somaSemSubsidio > 0 && vtf - somaSemSubsidio != 0) {
        d.Itens.OrdenaPorValorFreteDecrescente();
        d.Itens.Items(0)->ValorFreteSemSubsidio += vtf - somaSemSubsidio;
        somaSemSubsidio = vtf;
        d.Itens.OrdenaPorChave();
        Log(cRateio, QStringLiteral("Diferença 2"));
    }
    // From here the total is the net one and no longer the amount that was split: 100 with
    // subsidies of 15 ends at 85.
    vtf = somaFrete > 0 ? somaFrete : 0;
    Log(cRateio, QStringLiteral("Valor Total de Frete -> ") + Numero(vtf));
}
