/*
 * Decides whether special price and additional service rows may be saved, builds their messages
 * and comparison keys, and turns week grids into delivery windows. No function keeps state: a row
 * goes in, and a verdict or a text comes out. For prices, a yes/no check that stops at the first
 * failure stands beside a collector that adds a line for each failed check; the date order and the
 * multiple rule are written out in both, so a change to one has to be made in the other.
 */
#include "ZVURegrasCliente.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"

#include <cmath>

namespace {
const QString CR = QStringLiteral("\r");
}

bool MultiploAcompanhamentoValido(int diaacp, int period)
{
    // As written, negative values included (a zero divisor never reaches a remainder: a
    // smaller zero meets the first test of its pair).
    if (diaacp <= 0 && period > 0)
        return false;
    // 7 days against a period of 30 leave a remainder of 2 and fail; 10 against 30 leave 0 and
    // pass.
    if (diaacp < period && period % diaacp != 0)
        return false;
    if (diaacp > 0 && period <= 0)
        return false;
    if (period < diaacp && diaacp % period != 0)
        return false;
    return true;
}

bool CondicaoPrecoCompleta(const TCondicaoPreco& c)
{
    if (!c.datini.isValid() || !c.datfim.isValid() || !c.cliente || !c.produto || !c.qtdmin || c.period.isNull()
        || !c.apeacp || c.diaacp.isNull())
        return false;
    // Equal dates pass, which allows a condition of a single day.
    if (c.datini > c.datfim)
        return false;
    return MultiploAcompanhamentoValido(c.diaacp.toInt(), c.period.toInt());
}

QString ErrosCondicaoPreco(const TCondicaoPreco& c)
{
    QString e;
    const auto linha = [&e](const char* t) { e += QString::fromUtf8(t) + CR; };
    if (!c.datini.isValid())
        linha("Informe a Data de Início de Vigência Dias Acompanhamento");
    if (!c.datfim.isValid())
        linha("Informe a Data de Fim de Vigência Dias Acompanhamento");
    // A missing date counts as zero (the oldest of all).
    const bool fora = c.datini.isValid() && (!c.datfim.isValid() || c.datini > c.datfim);
    if (fora)
        linha("Data de Início de Vigencia dev ser inferior a Data Final de Vigencia");
    if (!c.cliente)
        linha("Informe o cliente");
    if (!c.produto)
        linha("Informe o produto");
    if (!c.qtdmin)
        linha("Informe a quantidade mínima");
    if (c.period.isNull())
        linha("Informe o Período");
    if (!c.apeacp)
        linha("Informe o usuário de Acompanhamento");
    if (c.diaacp.isNull())
        linha("Informe o campo Dias Acompanhamento");
    // A null count reads as 0, so a missing period beside 5 follow-up days gets its own line above
    // and also the one asking for a period above zero; with both missing nothing is added from
    // here on.
    const int d = c.diaacp.toInt(), p = c.period.toInt();
    const QString multiplo = QStringLiteral("Os campos Periodo e Dias Acompanhamento devem ser múltiplos");
    if (d <= 0 && p > 0)
        linha("Dias para acompanhamento deve ser maior que zero");
    else if (d < p && p % d != 0)
        e += multiplo + CR;
    if (d > 0 && p <= 0)
        linha("Período deve ser maior que zero");
    else if (p < d && d % p != 0)
        e += multiplo + CR;
    return e;
}

QString ErroInicioVigencia(const TCondicaoPreco& c, const QDate& hoje)
{
    // Rows already stored may keep a past start, and a missing start is left to
    // ErrosCondicaoPreco.
    if (c.nova && c.datini.isValid() && c.datini < hoje)
        return QStringLiteral("Data de Início deve ser maior ou igual a data de hoje") + CR;
    return QString();
}

QString ErroServicoOferecido(const TServicoOferecido& s)
{
    const auto vazio = [](const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); };
    if (vazio(s.codsad))
        return QStringLiteral("Informe o tipo do Serviço Adicional.");
    if (vazio(s.filmat))
        return QStringLiteral("Informe uma referência válida para produto do Serviço Adicional.");
    const bool semValor = vazio(s.valsad), semPercentual = vazio(s.persad);
    // Rounded to whole numbers as the save does (halves to even).
    const auto inteiro = [](const QVariant& v) { return std::nearbyint(CurrencyDeVariant(v).ParaReal()); };
    // An amount of 0.50 rounds to 0 and does not count as informed; 0.51 rounds to 1 and does.
    if ((semValor && semPercentual) || (inteiro(s.valsad) < 1 && inteiro(s.persad) < 1))
        return QStringLiteral("O valor ou o percentual sobre o preço do Serviço Adicional deve ser informado.");
    // A typed 0 is not blank, so 10 in one field and 0 in the other is refused here.
    if (!semValor && !semPercentual)
        return QStringLiteral("Informe somente o valor ou somente o percentual do Serviço Adicional, .");
    if (s.codseg.trimmed().isEmpty())
        return QStringLiteral("Informe o Código na Seguradora.");
    return QString();
}

QString ChaveServicoDesativado(const QString& codfil, const QString& sequen)
{
    return codfil + QLatin1Char(';') + PreencheEsquerda(sequen, QLatin1Char(' '), 10) + QLatin1Char(';');
}

QString ChaveItemServico(const QString& filmat, const QString& codmat, const QString& codcor, const QString& codtam,
                         const QString& codsad)
{
    return filmat + codmat + codcor + codtam + codsad;
}

QString LinhaServicoDuplicado(const QString& refpro, const QString& dessad)
{
    // Both values go in through one arg call, so a "%2" inside the reference stays plain text.
    return QStringLiteral("- Produto: %1 / Serviço: %2").arg(refpro, dessad);
}

QList<TJanelaEntrega> JanelasDasMarcas(const TMarcasSemana& marcas)
{
    QList<TJanelaEntrega> r;
    for (int dia = 0; dia < 7; ++dia) {
        // -1 means no open run; it starts afresh for each weekday, so no window crosses midnight.
        int inicio = -1;
        for (int slot = 0; slot < 96; ++slot) {
            if (marcas[dia][slot] && inicio < 0)
                inicio = 15 * slot;
            else if (!marcas[dia][slot] && inicio >= 0) {
                // The first unmarked slot gives the exclusive end: slots 32 to 35 open at 480 and
                // close at slot 36 with 540, that is 8:00 to 9:00.
                r << TJanelaEntrega{dia, inicio, 15 * slot};
                inicio = -1;
            }
        }
        // A run that includes slot 95 meets no unmarked slot, so it is closed here.
        if (inicio >= 0)
            r << TJanelaEntrega{dia, inicio, 1440};
    }
    return r;
}

bool JanelaNosQuartos(int horini, int horfim)
{
    // 1439 leaves 14 and would fail, so it is taken as 1440, which leaves 0. The start gets no
    // such reading.
    const int divfim = horfim == 1439 ? (horfim + 1) % 15 : horfim % 15;
    return horini % 15 == 0 && divfim == 0;
}
