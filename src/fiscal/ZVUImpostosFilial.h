#pragma once
// The branch that issues the fiscal document (or receives a transfer).
#include "ZVUCurrency.h"
#include "ZVUEnumeradores.h"

#include <QString>

class TImpostosFilial {
public:
    QString UF;
    bool MajoraBaseTransferencia = false;
    bool AplicaReducaoBase = true;
    bool IPINaBaseICMS = false;
    bool SubstitutoTributario = false;
    // 0 Simples Nacional, 1 normal, 2 normal with profit taxes scaled by the margin,
    // 3 Simples texts with CST codes.
    TEnumRegimeTributario RegimeTributario = 0;
    double PercentualDespesaVariavel1 = 0;
    double PercentualDespesaVariavel2 = 0;
    bool DestacaIPI = true;
    Currency AliquotaPIS;
    Currency AliquotaCOFINS;
    bool ConcedeCreditoSimples = true;
    Currency AliquotaCreditoSimples;
    quint8 SituacaoSimples = 0;
    QString TextoSubstituicao;
    quint8 TipoEstabelecimento = 0;
    bool DestacaIPITransferencia = false;
    QString CodigoEmpresa;
    Currency ValorMinimoRetencao;
    Currency AliquotaRetencao1;
    Currency AliquotaRetencao2;
    Currency AliquotaRetencao3;

    bool Valida() const;
};
