#pragma once
// TItemBaixaParcialList: an ordered list of references to settlement entries
// (TItemBaixaParcial) with its kind: 0 the receipt side, 1 the order side, 2 a result or a
// filtered list. A list never owns its entries; the settlement that made them does.
#include <QString>
#include <memory>
#include <vector>

class TItemBaixaParcial;

class TItemBaixaParcialList {
public:
    explicit TItemBaixaParcialList(int tipo) : Tipo(tipo) {}

    int Tipo;
    std::vector<TItemBaixaParcial*> Itens;

    int Count() const { return int(Itens.size()); }
    TItemBaixaParcial* operator[](int i) const { return Itens[size_t(i)]; }
    void Add(TItemBaixaParcial* item) { Itens.push_back(item); }

    // A new list of kind 2 with the entries of `lista` of that grade item, in list order;
    // null when none matches.
    static std::unique_ptr<TItemBaixaParcialList> FiltraPorGrade(const TItemBaixaParcialList& lista,
                                                                 const QString& chaveGrade);
    // Every entry of `lista` other than `item` (by Sequencia) whose Chave equals item's gets
    // novaChave; `item` keeps its key. After a split the other settlements of the order item
    // point to the new item that holds the rest.
    static void TrocaChave(const TItemBaixaParcial& item, TItemBaixaParcialList& lista, const QString& novaChave);
};
