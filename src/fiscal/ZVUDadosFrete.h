#pragma once
// The document whose freight is calculated: its items, the inputs the caller sets
// (total quantity, region, kind of document, vehicle capacity) and the totals the
// calculator computes. The computed sums are not reset by a new calculation.
#include "ZVUItemFreteList.h"

#include <QString>
#include <cstdint>

class TDadosFrete {
public:
    TDadosFrete();
    ~TDadosFrete();

    TItemFreteList Itens;
    double ValorTotalFrete = 0;                // result: total freight
    double ValorTotalItens = 0;                // computed: value x quantity of the goods that take freight
    double PesoBruto = 0;                      // computed: total gross weight
    double QtdEntrega = 0;                     // computed: number of deliveries
    double QuantidadeTotal = 0;                // input: total quantity of the document's items
    int32_t Regiao = 0;                        // input: region of the partner's address, 0 none
    double ValorTotalSubsidioValorProduto = 0; // computed
    double ValorTotalSubsidioCustoFrete = 0;   // computed
    int32_t CodigoTabelaFrete = 0;             // input: the policy's code (informative)
    // Kind of document: 0 not set (refused by the validation); any other value gives every
    // item delivery type 8; 1 and 2 also make the per-delivery charge flat and ask for the
    // weight of the items under a per-weight policy.
    uint8_t TipoControle = 0;
    double PesoMaximoVeiculo = 0;              // input: vehicle capacity, 0 when not given

    double TotalSubsidios() const { return ValorTotalSubsidioValorProduto + ValorTotalSubsidioCustoFrete; }

    // Appends an item. Delivery type: 8 whenever TipoControle is set, else the first
    // character '0'..'7' (8 for anything else). Product kind: "0", "1", "2", else 0.
    void AdicionaItem(const QString& chave, const QString& tipoEntrega, const QString& tipoProduto, double quantidade,
                      double percentualSubsidioValorProduto, double percentualSubsidioCustoFrete, double valorItem,
                      double peso, double percentualAcrescimo, double quantidadeEntrega, double valorDeducao);

    // The net freight of the last item with exactly this key; 0 when there is none.
    double ObtemFreteItem(const QString& chave) const;
};
