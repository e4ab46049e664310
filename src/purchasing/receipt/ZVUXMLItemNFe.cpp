/*
 * Defines construction and destruction where the owned product types are complete.
 */
#include "ZVUXMLItemNFe.h"

#include "ZVUNatureza.h"
#include "ZVUProdutoServico.h"

TXMLItemNFe::TXMLItemNFe(const QVariant& chave) : TZelvarObject(chave.toString()) {}

TXMLItemNFe::~TXMLItemNFe() = default;
