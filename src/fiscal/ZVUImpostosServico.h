#pragma once
// The tax profile of a service: the only profile the ISS and the withholdings apply to.
#include "ZVUImpostosProdutoServico.h"

class TImpostosMunicipais;

class TImpostosServico : public TImpostosProdutoServico {
public:
    ~TImpostosServico() override;
    TImpostosMunicipais* ImpostosMunicipais = nullptr; // owned
};
