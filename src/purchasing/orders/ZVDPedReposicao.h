#pragma once
// TdmPedReposicao: the data module of the replenishment-order window (global instance
// dmPedReposicao). A replenishment order lives in the purchase-order tables, with the
// origin branch in FILFOR and the branch's own partner code "     0" as supplier, so the
// module is the purchase-order module with the same datasets; only its instance differs,
// so that both windows can be open at once.
#include "ZVDPedCompra.h"

class TdmPedReposicao : public TdmPedCompra {
    Q_OBJECT
public:
    explicit TdmPedReposicao(QObject* owner = nullptr, TZConnection* conexao = nullptr);
};

extern TdmPedReposicao* dmPedReposicao;
TdmPedReposicao* CriaDmPedReposicao();
