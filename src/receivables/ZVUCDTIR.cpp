/*
 * Validates a free title before saving and prepares the values and texts used for it. The checks
 * collect every failure instead of stopping at the first, so the user sees them all at once.
 */
#include "ZVUCDTIR.h"

#include "ZVUFNGER.h"

#include <QLocale>

const QString MensagemCodigoAvulsoInvalido =
    QStringLiteral("Só é permitido inserir letras, números e os caracteres (-), (_) e (/) sem espaços!");

// Compares code units with ASCII ranges, because a general letter test would also let accented
// letters through.
bool CodigoAvulsoValido(const QString& codigo)
{
    for (const QChar c : codigo) {
        const ushort u = c.unicode();
        const bool letra = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        const bool digito = u >= '0' && u <= '9';
        if (!letra && !digito && u != '-' && u != '_' && u != '/')
            return false;
    }
    return true;
}

// The locale is fixed, so the text does not depend on the machine's settings: 1234.5 gives
// "1.234,50".
QString TextoTotalTitulo(Currency valor)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(ArredondaValor(valor, 2).ParaReal(), 'f', 2);
}

QStringList VerificaTituloAReceber(const TDadosTituloAReceber& d)
{
    QStringList m;
    if (d.filcli.trimmed().isEmpty() || d.codcli.trimmed().isEmpty())
        m << QStringLiteral("Informe o Parceiro!");
    if (d.conta.trimmed().isEmpty())
        m << QStringLiteral("Informe a Conta!");
    // The expected account is demanded just when the bearer is "NAO USA"; an empty bearer is left
    // to the next check.
    if (d.contaPrevistaObrigatoria && d.contaPrevista.trimmed().isEmpty() && d.portador.trimmed() == QLatin1String("NAO USA"))
        m << QStringLiteral("Informe a Conta Prevista para Recebimento!");
    if (d.portadorObrigatorio && d.portador.trimmed().isEmpty())
        m << QStringLiteral("Informe o Portador para Recebimento!");
    if (!d.temUnidade)
        m << QStringLiteral("Informe a Unidade de Negócio!");
    // The comparison runs only when a date was given, so a missing date yields one message. Today
    // itself passes.
    if (!d.temDataOperacao)
        m << QStringLiteral("Informe a data de Venda!");
    else if (d.dataOperacao > d.hojeServidor)
        m << QStringLiteral("A Data de Operação não pode ser maior que a data de hoje!");
    if (d.apepgt.trimmed().isEmpty())
        m << QStringLiteral("Informe o Plano de Pagamento");
    if (d.vlrnot == Currency())
        m << QStringLiteral("O valor bruto precisa ser informado!");
    if (d.vencimentos.isEmpty()) {
        m << QStringLiteral("Informe as condições de pagamento da fatura!");
    } else {
        // Compares neighbours, so equal due dates pass; the break keeps the message from
        // repeating.
        for (int i = 1; i < d.vencimentos.size(); ++i)
            if (d.vencimentos[i] < d.vencimentos[i - 1]) {
                m << QStringLiteral("As datas de vencimento no parcelamento da fatura não estão em ordem crescente!");
                break;
            }
    }
    // Comparing the formatted texts makes the test work to the cent and guarantees that two
    // differing totals also look different in the message.
    if (d.flgest != QLatin1String("C")) {
        const QString total = TextoTotalTitulo(d.totalParcelas), liquido = TextoTotalTitulo(d.vlrliq);
        if (total != liquido)
            m << QStringLiteral("O total do parcelamento da fatura (%1) é diferente do valor líquido (%2)!").arg(total, liquido);
    }
    return m;
}

// One per line. Joined with a line feed only: the message box shows LF CR as two line breaks,
// which would leave a blank line between the messages.
QString TextoMensagensTitulo(const QStringList& mensagens) { return mensagens.join(QStringLiteral("\n")); }

// descon carries its own sign: 100.00 + 5.00 with -10.00 gives 95.00. Rounding happens once, after
// the sum.
Currency ValorLiquidoTitulo(Currency vlrnot, Currency outtax, Currency descon)
{
    return ArredondaValor(vlrnot + outtax + descon, 2);
}

// Positions count from 0. A short key does not fail: mid returns shorter or empty parts.
TChaveConta PartesChaveConta(const QString& chave)
{
    return {chave.mid(0, 3), chave.mid(3, 10), chave.mid(13, 1)};
}
