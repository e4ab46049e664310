/*
 * Selects and re-keys settlement entries by exact key text; the lists hold pointers, so a key
 * changed through one list is seen in any other that holds the entry.
 */
#include "ZVUItemBaixaParcialList.h"

#include "ZVUItemBaixaParcial.h"

std::unique_ptr<TItemBaixaParcialList> TItemBaixaParcialList::FiltraPorGrade(const TItemBaixaParcialList& lista,
                                                                             const QString& chaveGrade)
{
    std::unique_ptr<TItemBaixaParcialList> r;
    for (TItemBaixaParcial* i : lista.Itens)
        if (i->ChaveGrade == chaveGrade) {
            if (!r)
                r = std::make_unique<TItemBaixaParcialList>(2);
            r->Add(i);
        }
    return r;
}

void TItemBaixaParcialList::TrocaChave(const TItemBaixaParcial& item, TItemBaixaParcialList& lista, const QString& novaChave)
{
    const QString antiga = item.Chave;
    // Entries sharing item's Sequencia are skipped even when they are other objects.
    for (TItemBaixaParcial* i : lista.Itens)
        if (i->Sequencia != item.Sequencia && i->Chave == antiga)
            i->Chave = novaChave;
}
