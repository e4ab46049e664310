#pragma once
// The items of a fiscal document, in the order the caller adds them; the list owns them.
#include <cstddef>
#include <vector>

class TImpostosItemDocumento;

class TImpostosItemDocumentoList {
public:
    TImpostosItemDocumentoList() = default;
    ~TImpostosItemDocumentoList();
    TImpostosItemDocumentoList(const TImpostosItemDocumentoList&) = delete;
    TImpostosItemDocumentoList& operator=(const TImpostosItemDocumentoList&) = delete;

    // Takes ownership; returns the position.
    int Add(TImpostosItemDocumento* item);
    int Count() const { return int(FItens.size()); }
    TImpostosItemDocumento* Items(int posicao) const { return FItens.at(std::size_t(posicao)); }
    void Clear();

    auto begin() const { return FItens.begin(); }
    auto end() const { return FItens.end(); }

private:
    std::vector<TImpostosItemDocumento*> FItens;
};
