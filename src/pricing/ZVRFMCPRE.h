#pragma once
// The printed price formation ("Formação do Preço de Venda pelo Custo"): the rows loaded in
// the price formation window as they stand (typed values included), grouped by purchase
// document, each row in four blocks (item, acquisition cost, sale cost, final values), on a
// landscape A4 page, shown in the report preview. Without a default printer it only says so.
//
//     ImprimeFormacaoPreco(*dm->qrDin_ItensCompra, this);   // "&Imprimir" (F8)
//
// The rows are read as they are: neither the current row nor the grid moves.
#include <functional>

class QWidget;
class TZQuery;
struct TRBModelo;

void ImprimeFormacaoPreco(TZQuery& linhas, QWidget* pai);

// The built-in layout of the report.
TRBModelo ModeloFormacaoPreco();

// Seam for tests: answers whether a default printer can be opened (unset: the real check).
void DefineTesteImpressoraFormacaoPreco(std::function<bool()> teste);
