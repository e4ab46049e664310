#include "ZVUProdutoAbas.h"

#include "ZVUCurrency.h"

#include <algorithm>
#include <cmath>

const QString MensagemIcmsAcima100 = QStringLiteral("Porcentagem de ICMS deve ser menor ou igual a 100");
const QString MensagemFornecedorRepetido = QStringLiteral("Este Fornecedor já foi informado para este produto.");
const QString MensagemFornecedorComReferencias =
    QStringLiteral("Não é permitido alterar um fornecedor que possua iten(s) de referência de compra cadastrado(s).");
const QString MensagemReferenciaFornecedorRepetida = QStringLiteral("Esta referência já foi informada para este fornecedor.");

namespace {
qint64 Inteiro(const QVariant& v) { return v.toString().trimmed().toLongLong(); }
QString Texto(const QVariant& v) { return v.toString(); }
} // namespace

TChavePreco ChavePreco(const QVariant& filpre, const QVariant& codpre, const QVariant& filmat, const QVariant& codmat,
                       const QVariant& codcor, const QVariant& codtam)
{
    return {Texto(filpre), Inteiro(codpre), Texto(filmat), Texto(codmat), Inteiro(codcor), Inteiro(codtam)};
}

QString LegendaReplicarPreco(const QString& tituloColuna, bool marcados)
{
    return QStringLiteral("Replicar '") + QString(tituloColuna).replace(QLatin1Char('~'), QLatin1Char(' '))
        + (marcados ? QStringLiteral("' selecionado para marcados") : QStringLiteral("' selecionado para todos"));
}

bool ColunaReplicavelPreco(const QString& campo)
{
    static const QStringList colunas{"PRECOV", "DESMAX", "MARKUP", "MULTIP", "PERLUC", "DESIDE"};
    return colunas.contains(campo.toUpper());
}

bool MarkupInvalido(const QVariant& markup)
{
    const QString texto = markup.toString().trimmed();
    if (texto.isEmpty())
        return false;
    Currency valor;
    if (!Currency::Converte(texto, valor))
        return false;
    return valor < Currency(0) || valor > Currency(99);
}

Currency ValorFrete(Currency precoCompra, Currency percentualFrete) { return precoCompra * percentualFrete / Currency(100); }

std::optional<Currency> PercentualFrete(Currency valorFrete, Currency precoCompra)
{
    if (precoCompra == Currency(0))
        return std::nullopt;
    return valorFrete * Currency(100) / precoCompra;
}

// The percentage is not divided first: it has four decimals, and a hundredth of it would
// lose the last two.
Currency PrecoLiquido(Currency precoSimulado, Currency percentualSimulado)
{
    return precoSimulado * (Currency(100) + percentualSimulado) / Currency(100);
}

std::optional<Currency> PrecoSimulado(Currency precoLiquido, Currency percentualSimulado)
{
    const Currency fator = Currency(100) + percentualSimulado;
    if (fator == Currency(0))
        return std::nullopt;
    return precoLiquido * Currency(100) / fator;
}

QVariant LimitaDesconto(const QVariant& percentual)
{
    if (percentual.isNull() || percentual.toString().trimmed().isEmpty())
        return percentual;
    bool ok = false;
    const double v = percentual.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        return QVariant();
    return std::clamp(std::round(v), 1.0, 99.0);
}

QString PerguntaExclusaoFornecedor(int referencias, int descontos)
{
    if (referencias <= 0 && descontos <= 0)
        return QString();
    const QString crlf = QStringLiteral("\r\n");
    const auto linha = [&](int n, const char* fim) {
        return QStringLiteral("- ") + QString::number(n) + QLatin1Char(' ')
            + (n > 1 ? QStringLiteral("Itens") : QStringLiteral("Item")) + QString::fromUtf8(fim) + crlf;
    };
    QString texto = QStringLiteral("As seguintes informações serão perdidas: ") + crlf;
    if (referencias > 0)
        texto += linha(referencias, " de Referência de Compra.");
    if (descontos > 0)
        texto += linha(descontos, " de Descontos na Grade.");
    return texto + crlf + QStringLiteral("Deseja excluir mesmo assim?");
}
