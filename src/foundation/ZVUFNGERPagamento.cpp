#include "ZVUFNGERPagamento.h"
#include "ZVUTransacao.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"

#include <QDateTime>
#include <cmath>

namespace {

QString DataHora(const QDateTime& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

int ProximoNumero(const QString& coluna, const QString& filial, const QString& pedido)
{
    TZQuery q(ConexaoPadrao());
    q.SQL().Add(QStringLiteral("SELECT MAX(%1) AS %1 FROM ZV_IPE WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED").arg(coluna));
    q.ParamByName(QStringLiteral("CODFIL")).SetValue(filial);
    q.ParamByName(QStringLiteral("NUMPED")).SetValue(pedido);
    q.Open();
    const TZField& f = q.FieldByName(coluna);
    return f.IsNull() ? 0 : static_cast<int>(f.AsInteger()) + 1;
}

} // namespace

QString TextoReal(double valor)
{
    QString texto = QString::number(valor, 'g', 15);
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    return texto.toUpper();
}

QString LiteralNumerico(const QString& valor)
{
    bool ok = false;
    valor.trimmed().toDouble(&ok);
    return ok ? valor.trimmed() : QuotedStr(valor);
}

int AtualizaSignat(bool passo, const QVariant& valor)
{
    int v = valor.isNull() ? 0 : valor.toInt();
    if (v == 0)
        v = 2;
    if (!passo)
        return -v;
    if (v >= 0)
        return v >= 98 ? 2 : v + 1;
    return v <= -98 ? -2 : v - 1;
}

void AtualizaSignat(bool passo, TZField& campo)
{
    campo.SetValue(AtualizaSignat(passo, campo.Value()));
}

void ProximaSubparcela(const QString& filial, const QString& sequencia, const QString& parcela, QString& resultado)
{
    TZQuery q(ConexaoPadrao());
    q.SQL().Add(QStringLiteral("SELECT MAX(SUBPAR) AS SUBPAR FROM TV_PGT WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN AND "));
    q.SQL().Add(QStringLiteral("NUMPAR = :NUMPAR"));
    q.ParamByName(QStringLiteral("CODFIL")).SetValue(filial);
    q.ParamByName(QStringLiteral("SEQUEN")).SetValue(sequencia);
    q.ParamByName(QStringLiteral("NUMPAR")).SetValue(parcela);
    q.Open();
    const QString maximo = q.FieldByName(QStringLiteral("SUBPAR")).AsString().trimmed();
    const int proximo = maximo.isEmpty() ? 0 : maximo.toInt() + 1;
    resultado = QString::number(proximo).rightJustified(2, QLatin1Char(' '));
}

int ProximoItemPedido(const QString& filial, const QString& pedido)
{
    return ProximoNumero(QStringLiteral("NUMITE"), filial, pedido);
}

int ProximaOrdemItemPedido(const QString& filial, const QString& pedido)
{
    return ProximoNumero(QStringLiteral("ORDITE"), filial, pedido);
}

double CalculaValorPagamento(const QString& moeda, const QString& incidenciaJuros, const QString& periodoJuros,
                             double valor, const QDateTime& vencimento, double taxaJuros, double taxaMulta,
                             const QString& periodoMulta, const QDateTime& pagamento, bool flag)
{
    TZQuery q(ConexaoPadrao());
    q.ParamCheck = false;
    q.SQL().Add(QStringLiteral("SELECT CalcPag(%1,").arg(QuotedStr(moeda)));
    q.SQL().Add(QStringLiteral("               %1    ,").arg(TextoReal(valor)));
    q.SQL().Add(QStringLiteral("               TO_DATE('%1','DD/MM/YYYY HH24:MI:SS'),").arg(DataHora(vencimento)));
    q.SQL().Add(QStringLiteral("%1    ,").arg(TextoReal(taxaJuros)));
    q.SQL().Add(QStringLiteral("               %1,").arg(QuotedStr(incidenciaJuros)));
    q.SQL().Add(QStringLiteral("%1,").arg(QuotedStr(periodoJuros)));
    q.SQL().Add(QStringLiteral("%1    ,").arg(TextoReal(taxaMulta)));
    q.SQL().Add(QStringLiteral("%1,").arg(QuotedStr(periodoMulta)));
    q.SQL().Add(QStringLiteral("               TO_DATE('%1','DD/MM/YYYY HH24:MI:SS'),").arg(DataHora(pagamento)));
    q.SQL().Add(flag ? QStringLiteral("              1) AS VALOR            ")
                     : QStringLiteral("              0) AS VALOR            "));
    q.SQL().Add(QStringLiteral("  FROM DUAL                         "));
    q.Open();
    return q.FieldByName(QStringLiteral("VALOR")).AsFloat();
}

double ConverteMoeda(const QString& moedaOrigem, const QString& moedaDestino, const QDateTime& data, double valor)
{
    TZQuery q(ConexaoPadrao());
    q.ParamCheck = false;
    q.SQL().Add(QStringLiteral("SELECT MtoM(%1,").arg(QuotedStr(moedaOrigem)));
    q.SQL().Add(QStringLiteral("            %1,").arg(QuotedStr(moedaDestino)));
    q.SQL().Add(QStringLiteral("               TO_DATE('%1','DD/MM/YYYY HH24:MI:SS'),").arg(DataHora(data)));
    q.SQL().Add(QStringLiteral("               %1    ").arg(TextoReal(valor)));
    q.SQL().Add(QStringLiteral("            ) AS VALOR            "));
    q.SQL().Add(QStringLiteral("  FROM DUAL"));
    q.Open();
    return q.FieldByName(QStringLiteral("VALOR")).AsFloat();
}

Currency ConverteMoeda(const QString& moedaOrigem, const QString& moedaDestino, const QDateTime& data, Currency valor,
                       TZConnection* conexao)
{
    if (valor == Currency() || moedaOrigem.trimmed() == moedaDestino.trimmed())
        return valor;
    TZQuery q(conexao ? conexao : ConexaoPadrao());
    q.SQL().Add(QStringLiteral("SELECT MtoM(CAST(:DE AS VARCHAR), CAST(:PARA AS VARCHAR), CAST(:DATA AS TIMESTAMP),"));
    q.SQL().Add(QStringLiteral("            CAST(:VALOR AS NUMERIC)) AS VALOR"));
    q.ParamByName(QStringLiteral("DE")).SetAsString(moedaOrigem);
    q.ParamByName(QStringLiteral("PARA")).SetAsString(moedaDestino);
    q.ParamByName(QStringLiteral("DATA")).SetAsDateTime(data);
    q.ParamByName(QStringLiteral("VALOR")).SetAsCurrency(valor);
    q.Open();
    return q.FieldByName(QStringLiteral("VALOR")).AsCurrency();
}

bool ConsultaPendenciaAutorizacao()
{
    TZQuery q(ConexaoPadrao());
    q.SQL().Add(QStringLiteral("SELECT PENAUT FROM ZV_CFG "));
    q.Open();
    return !q.IsEmpty() && q.FieldByName(QStringLiteral("PENAUT")).AsString() == QLatin1String("T");
}

bool VerificaDigitacaoAtacado(const QString& filial)
{
    TZQuery q(ConexaoPadrao());
    q.SQL().Add(QStringLiteral("SELECT DIGITACAO_ATACADO "));
    q.SQL().Add(QStringLiteral("  FROM TD_FIL"));
    q.SQL().Add(QStringLiteral(" WHERE CODFIL = :CODFIL"));
    q.ParamByName(QStringLiteral("CODFIL")).SetValue(filial);
    q.Open();
    if (q.IsEmpty())
        return false;
    const QString v = q.FieldByName(QStringLiteral("DIGITACAO_ATACADO")).AsString().trimmed().toUpper();
    return v == QLatin1String("T") || v == QLatin1String("S") || v == QLatin1String("TRUE") || v == QLatin1String("1");
}

void ProcessaTitulos()
{
    TZConnection* db = ConexaoPadrao();
    TTransacaoEscopo transacao(db);
    try {
        db->ExecSQL(MontaExecucaoFuncao(QStringLiteral("PROCESSATITULOS()")));
        transacao.Commit();
    } catch (const Exception& e) {
        const QString texto = QStringLiteral("Erro ao processar títulos!\r\n") + e.Message();
        GravaLogErro(texto, QStringLiteral("ProcessaTitulos:"), QString());
        transacao.Rollback();
        MostraMensagem(texto, QStringLiteral("Erro"), 0);
        throw;
    }
}
