#pragma once
// The tax profile of one item's product or service. It owns the parts it references:
// the state taxes of the origin and destination states, the federal taxes, the optional
// CFOP endings and the import taxes. Goods are TImpostosProduto, services TImpostosServico.
#include "ZVUImpostosEstaduais.h"

#include <QString>

class TImpostosFederais;
class TImpostosNaturezaProduto;
class TImpostosImportacao;

class TImpostosProdutoServico {
public:
    TImpostosProdutoServico() = default;
    virtual ~TImpostosProdutoServico();
    TImpostosProdutoServico(const TImpostosProdutoServico&) = delete;
    TImpostosProdutoServico& operator=(const TImpostosProdutoServico&) = delete;

    TImpostosEstaduais* ImpostosEstaduaisOrigem = nullptr;
    TImpostosEstaduais* ImpostosEstaduaisDestino = nullptr;
    TImpostosFederais* ImpostosFederais = nullptr;
    double BaseSTRetidaUnitaria = 0;
    double ValorSTRetidoUnitario = 0;
    double AcrescimoBaseTransferencia1 = 0;
    double AcrescimoBaseTransferencia2 = 0;
    TOrigemProduto OrigemProduto = 0;
    bool ProducaoPropria = false;
    TImpostosNaturezaProduto* CFOPsPorNatureza = nullptr;
    QString CEST;
    TImpostosImportacao* ImpostosImportacao = nullptr;
    bool SujeitoST = false;
    double CustoBaseSTRetido = 0;

    // Both the federal and the origin state parts are required.
    virtual bool Valida();
};
