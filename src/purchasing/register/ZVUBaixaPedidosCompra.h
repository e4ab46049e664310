#pragma once
// Settling purchase-order items when a purchase is saved.
//
// Each order item linked to a received purchase item (or, with automatic settlement, matched
// with one: same grade item, oldest order first) is marked delivered into it ('E', FILICO,
// SEQICO, NUMICO, QTDENT); an order item received only in part keeps the received part and
// its rest becomes a new open item 'A' of the same order (next NUMITE and ORDITE, FILORI,
// PEDORI, ITEORI naming the item it came from); orders of which an item was fully received
// are set 'Y'; the customer special orders of a split item follow (ZVUEncomenda.h).
//
// One TBaixaPedidosCompra lives for one save, inside its transaction, and serves the pass
// over the product items and then the one over the service items. In each pass:
//
//     TBaixaPedidosCompra baixa(conexao, central, dm->qrDin_Pedido, dm->qrCFOPItens);
//     baixa.BaixaPedidos = ...; baixa.PedidoVinculado = ...; baixa.Finalidade = FINNFE;
//     baixa.FilialFornecedor = FILFOR; baixa.CodigoFornecedor = CODFOR;
//     baixa.PreparaBaixa(*itens);                 // before the items are prepared
//     for each item, in edit mode: (its own preparation) baixa.BaixaItem(*itens, agora); post
//     (the items' pending updates applied)
//     baixa.GravaPedidos();                       // order items, special orders, 'Y' orders
//   and after both passes, when the new order items exist:
//     baixa.ExecutaComandosPedidos();
//
// A complementary note (Finalidade "2") settles nothing.
//
// A failing order-item write does not end the save: it runs under a savepoint, the warning
// "Ocorreu o seguinte erro ao gravar itens de pedido: ..." is shown and the save goes on.
// The order items are locked (FOR UPDATE) by the query that reads them, so a concurrent save
// of the same items waits and then reads them as the first one left them; the order's ZV_PED
// row is locked before its new item numbers are taken from the highest stored, so that two
// saves splitting items of one order never pick the same.
#include "ZVUEncomenda.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <set>

class TBaixaParcial;
class TItemBaixaParcialList;
class TZConnection;
class TZQuery;

class TControlePedido {
public:
    QString NumeroPedido;
    int ProximoItem = 0;
    int ProximaOrdem = 0;
};

// The order-items query of the settlement up to " WHERE 1 = 1"; the conditions follow it.
QStringList SqlItensPedidoBaixa();
// Its order: oldest order first, then the smaller quantity.
QString OrdemItensPedidoBaixa();
// The lines that limit the order items to authorised orders of the supplier with something
// still open and not cancelled.
QStringList CondicoesPedidosAbertos(const QString& filfor, const QString& codfor);
// A grade-item condition of the buffer: `abertura` + "(GRA.FILMAT = ..." for the first one
// (abertura "AND (" opens the group that "    )" closes), "OR (GRA.FILMAT = ..." after it.
QString CondicaoGrade(bool primeira, const QString& abertura, const QString& filmat, const QString& codmat, int codcor,
                      int codtam);

class TBaixaPedidosCompra {
public:
    TBaixaPedidosCompra(TZConnection* conexao, TZConnection* central, TZQuery* qrDin_Pedido, TZQuery* qrCFOPItens);
    ~TBaixaPedidosCompra();
    TBaixaPedidosCompra(const TBaixaPedidosCompra&) = delete;
    TBaixaPedidosCompra& operator=(const TBaixaPedidosCompra&) = delete;

    bool BaixaPedidos = false;     // automatic settlement (ZV_CFG.BAIPED)
    bool PedidoVinculado = false;  // orders were linked with "&Pedido" in this entry
    QString Finalidade;            // the purchase's FINNFE ("2" complementary)
    QString FilialFornecedor, CodigoFornecedor;

    // The state of one save.
    QStringList PedidosAtendidos;  // "CODFIL;NUMPED;" of the orders to set 'Y'
    QStringList ComandosPedidos;   // the origin of each new order item
    std::map<QString, TControlePedido> ControlePedidos;
    TEncomendaList Encomendas;

    bool Complementar() const { return Finalidade == QLatin1String("2"); }
    bool BaixaDesejada() const { return !Complementar() && (BaixaPedidos || PedidoVinculado); }

    // The receipts and the order items of the dataset, settled; true when there is a result.
    bool PreparaBaixa(TZQuery& itens);
    // Before the save's transaction: the items of the dataset that its settlement will link to
    // an order item, worked out as PreparaBaixa does over the order items as they stand, read
    // without locking them. `numero` gives the current row's item number as the save will
    // write it; the answer holds those numbers.
    std::set<int> ItensAtendidosPrevistos(TZQuery& itens, const std::function<int(TZQuery&)>& numero);
    // The settlement of the current item (in edit mode) against its order items.
    void BaixaItem(TZQuery& itens, const QDateTime& agora);
    // The order rows, the special orders and the 'Y' orders; qrDin_Pedido is closed.
    void GravaPedidos();
    // The origin of the new order items (after both passes, when the rows exist).
    void ExecutaComandosPedidos();

    // The settled order item (current row of qrDin_Pedido) against the purchase item being
    // processed: the received part kept, the rest a new order item; novaChave answers the
    // new item's key, or "".
    void DesdobraItemPedido(TZQuery& itens, const std::map<QString, QVariant>& copia, QString& novaChave);

private:
    // The receipts of the dataset added to `baixa` under the keys `chaveItem` gives, and the
    // conditions of the order-items query after " WHERE 1 = 1" (empty: no order item wanted).
    QStringList AdicionaRecebimentos(TZQuery& itens, TBaixaParcial& baixa, const std::function<QString(TZQuery&)>& chaveItem);
    // The open order items of the query added to `baixa`.
    void AdicionaPedidos(TZQuery& pedidos, TBaixaParcial& baixa);
    void DistribuiEncomendas(const std::map<QString, QVariant>& copia, double recebido, int novoItem);
    void ReservaNumeros(const QString& filial, const QString& numero, int& numite, int& ordite);

    TZConnection* m_conexao;
    TZConnection* m_central;
    TZQuery* m_pedidos;
    TZQuery* m_cfops;
    std::unique_ptr<TBaixaParcial> m_baixa;
    TItemBaixaParcialList* m_resultado = nullptr;
};
