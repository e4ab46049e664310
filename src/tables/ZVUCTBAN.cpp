/*
 * Checks a typed bank account and returns the text of all its failures, plus a flag asking the
 * window to restore the bank, agency and account. The checks run straight through without stopping
 * at the first failure. No query is made here: the duplicate and agreement counts must be read for
 * the current values before the call.
 */
#include "ZVUCTBAN.h"

#include "ZVUCurrency.h"

#include <QRegularExpression>

namespace {
const QString kFim = QStringLiteral("\r\n");

bool Vazio(const QString& s) { return s.trimmed().isEmpty(); }

// A number of the nosso número range; false when it is not one.
bool NumeroFaixa(const QString& texto, qint64& valor)
{
    bool ok = false;
    valor = texto.trimmed().toLongLong(&ok);
    return ok;
}
} // namespace

bool BancoSemDigitosSeparados(const QString& codbco)
{
    // Compared as text with its leading zeros, so "1" is not taken for "001".
    const QString b = codbco.trimmed();
    return b == QLatin1String("001") || b == QLatin1String("341");
}

TResultadoContaBancaria VerificaContaBancaria(const TContaBancariaDigitada& c)
{
    TResultadoContaBancaria r;
    const auto falha = [&r](const char* mensagem) { r.mensagens += QString::fromUtf8(mensagem) + kFim; };
    if (Vazio(c.nomage))
        falha("Informe o nome da Agência.");
    if (Vazio(c.codbco))
        falha("Informe o banco !");
    if (Vazio(c.numage))
        falha("Informe o Número da agência.");
    if (!BancoSemDigitosSeparados(c.codbco) && Vazio(c.digage))
        falha("Informe o DV da Agência.");
    if (Vazio(c.ctacrr))
        falha("Informe a Conta.");
    if (!BancoSemDigitosSeparados(c.codbco) && Vazio(c.digcrr))
        falha("Informe o DV da Conta.");
    if (c.codbco.trimmed() == QLatin1String("341") && Vazio(c.diga_c))
        falha("Informe o DV .");
    qint64 inicial = 0, final = 0;
    // The bounds are compared only when both are given and are whole numbers; equal bounds fail,
    // so 100 to 100 is refused.
    if (!Vazio(c.numini) && !Vazio(c.numfim) && NumeroFaixa(c.numini, inicial) && NumeroFaixa(c.numfim, final)
        && final <= inicial)
        falha("Nosso Número Inicial deve ser menor que Nosso Número Final.");
    if (c.duplicadas > 0)
        falha("Foi incluída uma conta que possue um valor de chave duplicado (Agência + Conta + Banco), verifique.");
    Currency percentual;
    // The limit is given in the raw units of Currency and is itself accepted, since only a greater
    // value fails.
    if (!Vazio(c.perpro) && Currency::Converte(c.perpro, percentual) && percentual > Currency::DoBruto(999990))
        falha("Percentual para pagamento progressivo deve ser inferior a 100%");
    static const QRegularExpression letra(QStringLiteral("[A-Za-z]"));
    if (c.ctacrr.trimmed().contains(letra))
        falha("Informe somente números para campo Conta.");
    if (Vazio(c.chetro))
        falha("Informe se esta conta usa ou não cheque troco.");
    // An existing account that was read with an agreement, but whose current key matches no
    // agreement rows, has had that key changed. Both lines belong to this one failure.
    if (!c.nova && c.temConvenio && c.conveniosAtuais == 0) {
        falha("Não é permitido alterar banco, agência ou conta, caso hajam lançamentos.");
        falha("Caso seja necessário, contate o suporte.");
        r.reverteBancoAgenciaConta = true;
    }
    return r;
}
