/*
 * Decides whether one marked row may be posted, and supplies the texts shown around that decision.
 * VerificaLinhaBaixa runs its tests in a fixed order and returns at the first refusal, carrying
 * message, box kind and column to focus; whatever lies outside the row is asked through the
 * callbacks.
 */
#include "ZVUBaixaRecebimento.h"

#include "ZVUFNGER.h"

namespace {

Currency R(Currency v) { return ArredondaValor(v, 2); }

TResultadoLinhaBaixa Recusa(const QString& mensagem, int tipo = 2, const QString& campo = QString())
{
    TResultadoLinhaBaixa r;
    r.aceita = false;
    r.mensagem = mensagem;
    r.tipo = tipo;
    r.campo = campo;
    return r;
}

// Looks at the first character alone and is case-sensitive. An empty kind is not refused here.
bool TipoCobrancaRecusado(const QString& tipcob)
{
    return tipcob.startsWith(QLatin1Char('+')) || tipcob.startsWith(QLatin1Char('-'))
        || tipcob.startsWith(QLatin1Char('E'));
}

} // namespace

TResultadoLinhaBaixa VerificaLinhaBaixa(const TLinhaBaixaRecebimento& linha, const TVerificacoesBaixa& v)
{
    const TValoresParcelaRecebida& l = linha.valores;
    // All three callbacks must be set: calling an empty std::function throws. The user's date
    // window is asked last, so a row refused earlier never reaches it.
    if (!v.dataFilial(linha.PAGAME))
        return Recusa(QStringLiteral("Data de Recebimento não está entre o intervalo de fechamento do financeiro. "
                                     "Verifique no Zelvar Config em Outros - Filiais."),
                      1);
    if (linha.VLRTAX < Currency(0))
        return Recusa(QStringLiteral("Valor da taxa bancária deve ter valor maior ou igual a zero."));
    // An equal fee is refused too: 5.00 on 5.00 received leaves nothing. A fee of 0.0040 rounds to
    // 0 and skips this test.
    if (R(linha.VLRTAX) > Currency(0) && R(l.VLRPGT) <= R(linha.VLRTAX))
        return Recusa(QStringLiteral("Valor da taxa bancária deve ser menor que o valor recebido."));
    // The empty message tells the caller to stop without a box, as the user has just answered. A
    // Yes does not accept the row yet; the bearer and user date tests still follow.
    if (R(l.VLRPGT) == Currency(0) && R(l.VLRDIF) == Currency(0) && !v.confirmaSemValor())
        return Recusa(QString());
    if (R(l.VLRPGT) < Currency(0))
        return Recusa(QStringLiteral("Valor recebido deve ter valor maior ou igual a zero."));
    if (R(l.VLRDIF) < Currency(0) || R(l.VLRDIFCOR) < Currency(0))
        return Recusa(QStringLiteral("Nova parcela deve ter valor maior ou igual a zero."));
    if (linha.semPortador)
        return Recusa(QStringLiteral("Selecione o portador."), 2, QStringLiteral("PORTAD"));
    if (TipoCobrancaRecusado(linha.TIPCOB))
        return Recusa(QStringLiteral("Selecione o portador."));
    // Compared unrounded, so even a balance of 0.0040 requires its bearer.
    if (l.VLRDIF > Currency(0) && linha.semPortadorSaldo)
        return Recusa(QStringLiteral("Selecione o portador do saldo restante."), 2, QStringLiteral("PORSAL"));
    if (!v.dataUsuario(linha.PAGAME))
        return Recusa(QStringLiteral("A data de recebimento está fora dos limites de dias definido para o usuário."), 2,
                      QStringLiteral("PAGAME"));
    TResultadoLinhaBaixa r;
    // With 100.00 due, 60.00 received and balance 0, the row is accepted but flagged, leaving the
    // decision to the caller.
    r.parcialSemSaldo = RecebimentoParcial(l) && R(l.VLRDIF) == Currency(0);
    return r;
}

Currency ValorRecebidoLiquido(Currency vlrpgt, Currency vlrtax)
{
    // 100.00 with a fee of 2.50 gives 97.50; a zero or negative fee leaves the amount unchanged.
    return vlrtax > Currency(0) ? vlrpgt - vlrtax : vlrpgt;
}

QString MensagemSemPesquisa() { return QStringLiteral("É preciso fazer uma pesquisa primeiro."); }

QString MensagemNenhumaMarcada() { return QStringLiteral("Marque pelo menos uma conta para iniciar a baixa."); }

QString PerguntaSemValorPago()
{
    return QStringLiteral("Recebimento sem valor pago e saldo informados. A parcela será baixada e o valor total será "
                          "informado como desconto. \r\n\r\nDeseja continuar?");
}

QString PerguntaParcialSemSaldo()
{
    return QStringLiteral("Existe recebimento(s) parcial com valor de saldo zero.\r\nDeseja confirmar o recebimento?");
}

QString MensagemSemPermissaoSaldoZero()
{
    return QStringLiteral("Usuário sem permissão \"432-Permite zerar saldo em recebimento parcial no Tarvix\".");
}
