/*
 * Holds the items through unique_ptr and sorts by moving those pointers, so a TItemFrete* obtained
 * earlier stays valid after a sort, though its position may change.
 */
#include "ZVUItemFreteList.h"
#include "ZVUFNGER.h"
#include "ZVUItemFrete.h"

#include <algorithm>

TItemFreteList::TItemFreteList() = default;
TItemFreteList::~TItemFreteList() = default;

int TItemFreteList::Adiciona(TItemFrete* item)
{
    m_itens.emplace_back(item);
    return Count() - 1;
}

void TItemFreteList::Clear() { m_itens.clear(); }

void TItemFreteList::OrdenaPorValorFreteDecrescente()
{
    std::stable_sort(m_itens.begin(), m_itens.end(),
                     [](const auto& a, const auto& b) { return a->ValorFrete() > b->ValorFrete(); });
}

void TItemFreteList::OrdenaPorChave()
{
    // Every key is converted before anything moves, so a bad key leaves the list whole.
    std::vector<std::pair<int, std::unique_ptr<TItemFrete>*>> chaves;
    chaves.reserve(m_itens.size());
    // Each pair stores the address of a slot in m_itens, so that vector must not be resized until
    // the pointers have been moved out.
    for (auto& item : m_itens)
        chaves.emplace_back(TextoParaInteiro(item->Chave), &item);
    // Comparing numbers puts key 9 before key 10, which text order would reverse.
    std::stable_sort(chaves.begin(), chaves.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::unique_ptr<TItemFrete>> ordenados;
    ordenados.reserve(m_itens.size());
    for (auto& c : chaves)
        ordenados.push_back(std::move(*c.second));
    m_itens = std::move(ordenados);
}
