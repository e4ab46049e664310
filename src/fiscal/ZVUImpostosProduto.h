#pragma once
// The tax profile of goods: an item whose profile is a TImpostosProduto is a goods item.
#include "ZVUImpostosProdutoServico.h"

class TImpostosProduto : public TImpostosProdutoServico {
public:
    // The inherited check; False when it raises.
    bool Valida() override;
};
