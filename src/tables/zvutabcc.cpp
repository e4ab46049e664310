/*
 * Checks a list of discount steps in one pass, collecting branch/days keys as it goes. An
 * incomplete step returns at once, so duplicates are reported only when every step is filled in.
 */
#include "zvutabcc.h"

#include "ZVUCurrency.h"
#include "ZVUDataSet.h"

#include <QStringList>

namespace {
bool Vazio(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

QString TextoValor(const QVariant& v)
{
    if (Vazio(v))
        return QString();
    // Going through Currency gives equal amounts the same text, whatever form the variant holds
    // them in.
    const Currency c = CurrencyDeVariant(v);
    return c.ParaTexto();
}
} // namespace

TFalhaDescontosCC ConfereDescontosCC(const QVector<TPassoDescontoCC>& passos)
{
    QStringList vistas, duplicadas;
    for (int i = 0; i < passos.size(); ++i) {
        const TPassoDescontoCC& p = passos[i];
        // Branch 1 with 30 days gives "1/30". A key seen three times is still listed once.
        const QString chave = (Vazio(p.filial) ? QString() : p.filial.toString().trimmed()) + QLatin1Char('/') + TextoValor(p.dias);
        if (vistas.contains(chave)) {
            if (!duplicadas.contains(chave))
                duplicadas << chave;
        } else {
            vistas << chave;
        }
        const auto falta = [i](const char* mensagem) {
            return TFalhaDescontosCC{QString::fromUtf8("Faltam informações"), QString::fromUtf8(mensagem), i};
        };
        if (Vazio(p.dias) || CurrencyDeVariant(p.dias) == Currency(0))
            return falta("Informe a quantidade de dias para o pagamento maior que 0!");
        // Zero and positive discounts are refused; -2 passes.
        if (Vazio(p.desconto) || CurrencyDeVariant(p.desconto) >= Currency(0))
            return falta("Informe um desconto menor que 0!");
        if (Vazio(p.filial))
            return falta("Informe a filial!");
    }
    // The empty result has no title, which is what Falhou tests.
    if (duplicadas.isEmpty())
        return {};
    // passo is not given, so it keeps its default of -1.
    return {QString::fromUtf8("Informações inconsistentes"),
            QString::fromUtf8("As seguintes Filiais/Dias estão duplicados, acerte-os.\r\n") + duplicadas.join(QStringLiteral(",\r\n"))};
}
