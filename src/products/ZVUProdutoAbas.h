#pragma once
// Rules of the grade pages of the product register that need neither a window nor a
// database: the key of a price row, the captions of the price replication menu, the
// purchase-cost formulas of a supplier row (exact, four decimals) and the question asked
// before a supplier is removed.
//
//     ChavePreco("001", 2, "001", "  174", 1, 12) != ChavePreco("001", 2, "001", "  174", 11, 2)
//     ValorFrete(Currency(200), Currency(5))              -> 10
//     PrecoLiquido(Currency(100), Currency(-10))          -> 90
//     PerguntaExclusaoFornecedor(2, 1)  -> "As seguintes informações serão perdidas: \r\n- 2 Itens ..."
#include <QString>
#include <QVariant>
#include <optional>
#include <tuple>

class Currency;

// A price row's natural key: price table (branch, code) and grade item (branch, code,
// division item, subdivision item), compared column by column.
using TChavePreco = std::tuple<QString, qint64, QString, QString, qint64, qint64>;
TChavePreco ChavePreco(const QVariant& filpre, const QVariant& codpre, const QVariant& filmat, const QVariant& codmat,
                       const QVariant& codcor, const QVariant& codtam);

// The replication menu item of the price grid for a column title ("Desconto~Máximo (%)"):
// "Replicar 'Desconto Máximo (%)' selecionado para todos" / "... para marcados".
QString LegendaReplicarPreco(const QString& tituloColuna, bool marcados);
// The columns of the price grid whose values the menu replicates.
bool ColunaReplicavelPreco(const QString& campo);
// A markup out of 0 to 99 (a blank one counts as 0).
bool MarkupInvalido(const QVariant& markup);

// Supplier row: freight value from the percentage of the purchase price, and back (no
// answer while the price is 0); the net price of the simulated price with its discount or
// increase percentage (a null percentage counts 0), and back (no answer at -100).
Currency ValorFrete(Currency precoCompra, Currency percentualFrete);
std::optional<Currency> PercentualFrete(Currency valorFrete, Currency precoCompra);
Currency PrecoLiquido(Currency precoSimulado, Currency percentualSimulado);
std::optional<Currency> PrecoSimulado(Currency precoLiquido, Currency percentualSimulado);

// A typed discount percentage kept within 1 to 99 whole percent, as its spin editor keeps
// it; empty stays empty.
QVariant LimitaDesconto(const QVariant& percentual);

// The question before a supplier goes with its purchase references and discounts; empty
// when both counts are 0 (the row goes without a question).
QString PerguntaExclusaoFornecedor(int referencias, int descontos);

// The messages of the pages.
extern const QString MensagemIcmsAcima100;
extern const QString MensagemFornecedorRepetido;
extern const QString MensagemFornecedorComReferencias;
extern const QString MensagemReferenciaFornecedorRepetida;
