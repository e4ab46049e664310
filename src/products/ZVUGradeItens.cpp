/*
 * Holds the message texts and the small decisions about grade items: whether one may be deleted
 * and what is lost with it, whether a reference fits its configured type, the package volume, the
 * toggling of a flag column and the key of a copied item. The functions work only on their
 * arguments and change nothing outside. Those that refuse something return the message to show,
 * and an empty text when they have no objection.
 */
#include "ZVUGradeItens.h"

#include <cmath>

namespace {
// Must stay above the messages: objects at this level are initialised in the order they are
// defined, and the messages below are built from this one.
const QString LFCR = QStringLiteral("\n\r");
}

const QString MensagemItemInventario =
    QStringLiteral("O item de grade selecionado está contido em ") + LFCR + QStringLiteral("um ou mais inventários, não pode ser removido.");
const QString MensagemItemVenda = QStringLiteral("O item de grade selecionado está contido em ") + LFCR
    + QStringLiteral("um ou mais itens de venda e não pode ser removido.");
const QString MensagemItemReferenciaVenda = QStringLiteral("O item de grade selecionado está contido na tabela de ") + LFCR
    + QStringLiteral("Referências de Venda e não pode ser removido.");
const QString MensagemTrocaGrade = QStringLiteral("Para alterar este item, siga os seguintes passos:\n"
                                                  "- Elimine todos os itens de grade.\n"
                                                  "- Altere a grade e inclua os novos itens.");
const QString MensagemGradeInformada = QStringLiteral("\nEsta grade já foi informada para este produto.");
const QString MensagemDesativarTodos =
    QStringLiteral("Não é possível desativar todos os itens de grade, para isso desative o produto.");
const QString MensagemMarkup = QStringLiteral("O valor válido para Markup é de 0% a 99%.");
const QString MensagemDivisaoFixa =
    QStringLiteral("Não é possível alterar a divisão e subdivisão.\nCaso deseje exclua e inclua outro item.");

// Only the first use found is reported, in the order of the tests. With 3 prices and 5 stock
// records the text speaks of the 3 prices alone; the stock records show up once the prices are
// gone.
QString RecusaExclusaoItem(const TUsoItemGrade& uso)
{
    // The literals hold accented letters, hence fromUtf8 on the plain char pointers.
    const auto recusa = [](int n, const char* ha, const char* naoPode) {
        return QStringLiteral("Há ") + QString::number(n) + QString::fromUtf8(ha) + LFCR + QString::fromUtf8(naoPode);
    };
    if (uso.referenciasCompra)
        return recusa(uso.referenciasCompra, " itens de referências de compra.",
                      "Não é possível excluir item de grade com itens de referência de compra. ");
    if (uso.referenciasVenda)
        return recusa(uso.referenciasVenda, " itens de referências de venda.",
                      "Não é possível excluir item de grade com itens de referência de venda. ");
    if (uso.precos)
        return recusa(uso.precos, " itens de tabelas de preço.",
                      "Não é possível excluir item de grade com itens de tabelas de preço de compra. ");
    if (uso.estoques)
        return recusa(uso.estoques, " informações sobre Saldo de Estoque.",
                      "Não é possível excluir item de grade com informações sobre Saldo de Estoque. ");
    if (uso.nutricionais)
        return recusa(uso.nutricionais, " itens de Informações Nutricionais.",
                      "Não é possível excluir item de grade com Informações Nutricionais. ");
    if (uso.indicesProducao)
        return recusa(uso.indicesProducao, " itens de Índices Técnicos de Produção já gravados no banco de dados.",
                      "Não é possível excluir item de grade com Índices Técnicos de Produção. ");
    return QString();
}

// Unlike the refusals, these losses add up: similar products and suggestions each contribute a
// line, and a count of zero contributes none.
QString PerdaExclusaoItem(const TUsoItemGrade& uso)
{
    QString texto;
    if (uso.similares)
        texto += QString::number(uso.similares) + QStringLiteral(" Itens de Produtos Similares serão perdidos. ") + LFCR;
    if (uso.sugestoes)
        texto += QString::number(uso.sugestoes) + QStringLiteral(" Itens de Sugestão de Venda serão perdidos. ") + LFCR;
    return texto;
}

// Only A to Z count, in either case; digits, punctuation and accented letters do not.
bool TemLetras(const QString& texto)
{
    for (const QChar c : texto.toUpper())
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            return true;
    return false;
}

// A reference without letters passes for every type, before `eanValido` is looked at. With
// letters, type 1 always refuses, type 3 refuses unless `eanValido` is set, and other types
// accept.
QString RecusaTipoReferencia(const QString& referencia, int tipoReferencia, bool eanValido)
{
    if (!TemLetras(referencia))
        return QString();
    if (tipoReferencia == 1)
        return QStringLiteral("Tipo de Referência está configurada para aceitar apenas Referência Numérica.");
    if (tipoReferencia == 3 && !eanValido)
        return QStringLiteral("Tipo de Referência está configurada para aceitar apenas Referência numérica ou EAN Válido.");
    return QString();
}

// The division by 1000000 turns cubic centimetres into cubic metres. The product is rounded to a
// whole number first, so 1.5 x 1.5 x 1.5 = 3.375 counts as 3 and gives 0.000003. A zero or
// negative measure makes the volume 0.
double VolumeMetrosCubicos(double altura, double largura, double profundidade)
{
    if (altura <= 0 || largura <= 0 || profundidade <= 0)
        return 0;
    // Rounded to the column's six decimals, so that 10 x 20 x 30 is exactly 0.006.
    return std::round(altura * largura * profundidade) / 1000000.0;
}

// Mode 'T' or 'F' forces that value whatever the current one is; any other mode inverts it. A null
// or empty flag counts as not set and becomes "T".
QString ValorMarcaColuna(const QVariant& atual, QChar modo)
{
    if (modo == QLatin1Char('T') || modo == QLatin1Char('F'))
        return QString(modo);
    return atual.toString() == QLatin1String("T") ? QStringLiteral("F") : QStringLiteral("T");
}

// The separators keep neighbouring codes apart: "1" and "23" give "1;23;", while "12" and "3" give
// "12;3;". A null division or subdivision leaves its place empty, as in "1;23;;;", so null and
// empty text share a key.
QString ChaveCopiaGrade(const QString& filmat, const QString& codmat, const QVariant& codcor, const QVariant& codtam)
{
    return filmat + QLatin1Char(';') + codmat + QLatin1Char(';') + codcor.toString() + QLatin1Char(';') + codtam.toString()
        + QLatin1Char(';');
}
