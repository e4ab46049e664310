#pragma once
// The items of a freight calculation, in the caller's order; the list owns them.
#include <functional>
#include <memory>
#include <vector>

class TItemFrete;

class TItemFreteList {
public:
    TItemFreteList();
    ~TItemFreteList();
    TItemFreteList(const TItemFreteList&) = delete;
    TItemFreteList& operator=(const TItemFreteList&) = delete;

    // Takes the item and returns its position.
    int Adiciona(TItemFrete* item);
    int Count() const { return int(m_itens.size()); }
    TItemFrete* Items(int posicao) const { return m_itens.at(size_t(posicao)).get(); }
    void Clear();

    // Largest ValorFrete first; items of equal freight keep their order.
    void OrdenaPorValorFreteDecrescente();
    // Ascending by the integer value of Chave. A key that is not an integer raises
    // EConvertError naming the key, and the list keeps its order.
    void OrdenaPorChave();

private:
    std::vector<std::unique_ptr<TItemFrete>> m_itens;
};
