#pragma once
// TBaixaParcial: sets the received quantities of purchase items against the open quantities
// of purchase-order items, grade item by grade item, oldest first, in memory.
//
//     TBaixaParcial b;
//     b.Adiciona(ChaveItemCompra(...), ChaveGradeItem(...), 0, qtdmov, com_datope);  // received
//     b.Adiciona(ChaveItemPedido(...), ChaveGradeItem(...), 1, qtdite - qtdcan, datped); // ordered
//     if (TItemBaixaParcialList* r = b.Processa())
//         for (auto* e : r->Itens) ... e->Chave (order item) gave e->Quantidade to e->ChaveVinculo
//
// Both sides are sorted by grade key, then date, then the order of addition; each receipt
// takes from the order items of its grade in that order until its balance is used up.
// Balances are compared at 4 decimals. The settlement owns every entry it made; the lists
// (and the lists filtered from them) only refer to them.
#include "ZVUItemBaixaParcialList.h"

#include <QDateTime>

class TBaixaParcial {
public:
    TBaixaParcial();
    ~TBaixaParcial();
    TBaixaParcial(const TBaixaParcial&) = delete;
    TBaixaParcial& operator=(const TBaixaParcial&) = delete;

    TItemBaixaParcialList Recebimentos{0};
    TItemBaixaParcialList Pedidos{1};
    TItemBaixaParcialList Baixas{2};

    // How many times Adiciona was called (above zero: something was added).
    int Count() const { return m_contador; }
    // lado 0 adds a receipt, 1 an order item; any other side adds nothing (the count still
    // grows).
    void Adiciona(const QString& chave, const QString& chaveGrade, int lado, double quantidade, const QDateTime& data);
    // The counter of side 0, 1 or 2 raised by one; 0 for any other side.
    int ProximaSequencia(int lado);
    // Settles the receipts against the order items; the result list, or null when empty.
    TItemBaixaParcialList* Processa();
    void Ordena();

private:
    TItemBaixaParcial* Guarda(TItemBaixaParcial* item);
    std::vector<std::unique_ptr<TItemBaixaParcial>> m_entradas;
    int m_sequencias[3] = {0, 0, 0};
    int m_contador = 0;
};
