/*
 * Keeps the items in the order added and deletes them when the list is cleared or destroyed.
 */
#include "ZVUImpostosItemDocumentoList.h"

#include "ZVUImpostosItemDocumento.h"

TImpostosItemDocumentoList::~TImpostosItemDocumentoList()
{
    Clear();
}

int TImpostosItemDocumentoList::Add(TImpostosItemDocumento* item)
{
    FItens.push_back(item);
    return Count() - 1;
}

void TImpostosItemDocumentoList::Clear()
{
    // The swap empties the list before the first delete, so it never holds a pointer to a freed
    // item.
    std::vector<TImpostosItemDocumento*> itens;
    itens.swap(FItens);
    for (TImpostosItemDocumento* item : itens)
        delete item;
}
