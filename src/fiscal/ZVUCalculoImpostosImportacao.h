#pragma once
// The calculator of import documents (nature type 14): FOB converted with the exchange
// rates, international freight shared by weight and insurance by FOB, the customs value,
// import duty, IPI, import PIS and COFINS, the ICMS over all of them, PIS and COFINS at
// the normal rates and the codes of an import item. Its figures are fixed point.
#include "ZVUCalculoImpostosClass.h"

class TCalculoImpostosImportacao : public TCalculoImpostosClass {
public:
    using TCalculoImpostosClass::TCalculoImpostosClass;
    void Calcula() override;
};
