#pragma once
// Customer special orders that follow a split purchase-order item.
//
// A special order (a sale item waiting for ordered goods) is tied to the purchase-order item
// that supplies it by a row of ZV_IVEXIPE (key CODFIL + SEQUEN; FILIPE, NUMIPE, ITEIPE the
// order item; FILPED, TIPPED, NUMPED, NUMITE the sales-order item; QTDENC the quantity).
// When a save splits a partly received order item, TEncomendaList::Distribui keeps with the
// received item what the received quantity covers and moves the rest to the new item; each
// change is a TEncomenda whose statements (SQLVinculo, SQLPedidoVenda) the save runs after
// it has written the order items (ExecutaEncomendas).
//
//     TEncomendaList enc;
//     double acumulado = 0;
//     for (each link row of the order item) enc.Distribui(vinculo, recebido, novoItem, acumulado, central);
//     ...
//     enc.ExecutaEncomendas(*conexao);
#include "ZVUZelvarList.h"

#include <QString>
#include <memory>
#include <set>

class TZConnection;

class TEncomenda : public TZelvarObject {
public:
    explicit TEncomenda(const QString& chave = QString()) : TZelvarObject(chave) {}

    int Operacao = 0;  // 0 nothing, 1 insert a copy of a link row, 2 update a link row
    int ItemNovo = 0;
    double QtdEncomenda = 0;
    QString Filial;
    QString Sequencia;
    QString SequenciaOrigem;
    QString FilialPedidoCompra;
    QString PedidoCompra;
    int ItemPedidoCompra = 0;
    QString FilialPedidoVenda;
    QString TipoPedidoVenda;
    QString PedidoVenda;
    int ItemPedidoVenda = 0;
    bool Executada = false;

    // The statement for ZV_IVEXIPE ("" for Operacao 0). Values from the rows go through the
    // one quoting routine; numbers are written by code.
    QString SQLVinculo() const;
    // The statement for the sales order ("" without a sales order or for Operacao 0).
    QString SQLPedidoVenda() const;
};

// One link row of ZV_IVEXIPE as Distribui reads it.
struct TVinculoEncomenda {
    QString CODFIL, SEQUEN, FILIPE, NUMIPE, FILPED, TIPPED, NUMPED;
    int ITEIPE = 0, NUMITE = 0;
    double QTDENC = 0;
};

class TEncomendaList : public TZelvarList {
public:
    void Adiciona(TEncomenda* encomenda) { TZelvarList::Adiciona(encomenda); }
    TEncomenda* Atual() const { return dynamic_cast<TEncomenda*>(TZelvarList::Atual()); }
    TEncomenda* Item(int i) const { return ObtemItemComo<TEncomenda>(i); }

    // One link row against the received quantity `recebido` of its order item, with the
    // accumulator `acumulado` of the links before it: covered links stay, a link that
    // crosses the received quantity is split (its copy with a new SEQUEN drawn from
    // PROXIMOCODIGO('ZV_IVEXIPE', branch) on `central` moves to the new item `novoItem`),
    // a link beyond it moves whole.
    void Distribui(const TVinculoEncomenda& vinculo, double recebido, int novoItem, double& acumulado,
                   TZConnection* central);
    // The changes whose Operacao is in `operacoes` and whose order item (branch (3), order (8),
    // item (5), right-aligned) is `chave`. The new list only refers to them.
    std::vector<TEncomenda*> FiltraPorItemPedido(const QString& chave, const std::set<int>& operacoes) const;
    // Runs the statements of the changes not yet executed (Operacao 1 or 2), in list order:
    // the link statement, then the sales-order statement when there is a sales order.
    // A change that would tie a special order to an order item of `naoGravados` (keys as
    // ChaveItemPedido: new items whose row could not be written) is skipped, and so is the
    // change that keeps the covered part of the link it was split from: the link stays whole
    // on the item it named.
    void ExecutaEncomendas(TZConnection& conexao, const std::set<QString>& naoGravados = {});
};

// The links of an order item read from ZV_IVEXIPE (FLGEST other than 'C'), in the order read.
std::vector<TVinculoEncomenda> LeVinculosEncomenda(TZConnection* conexao, const QString& filipe, const QString& numipe,
                                                    int iteipe);
