/*
 * Defines construction and destruction where the owned partner types are complete.
 */
#include "ZVUXMLNFe.h"

#include "ZVUParceiro.h"
#include "ZVURecebimento.h"

TXMLNFe::TXMLNFe(const QString& chave) : TZelvarObject(chave) {}

TXMLNFe::~TXMLNFe() = default;
