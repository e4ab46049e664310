#pragma once
// A referenced NF-e of a document (NFref/refNFe): its key is the document's key followed
// by the reference's position among the children of ide from the first NFref.
#include "ZVUZelvarList.h"

#include <QVariant>

class TXMLRefNFe : public TZelvarObject {
public:
    explicit TXMLRefNFe(const QVariant& chave = QVariant()) : TZelvarObject(chave.toString()) {}
    QString ChaveReferenciada; // refNFe
};

// An owning list that hands its items back as T (another class raises TZelvarException).
template <class T>
class TZelvarListaDe : public TZelvarList {
public:
    T* Item(int posicao) const { return ObtemItemComo<T>(posicao); }
};
