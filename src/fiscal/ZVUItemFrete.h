#pragma once
// One item of a document whose freight is calculated: what the caller gives (key, delivery
// type, product kind, quantity, value, weight, subsidy and increase percents) and what the
// calculator writes back (the item's freight before and after subsidies).
#include <QString>
#include <cstdint>

class TMensagemValidacaoList;

class TItemFrete {
public:
    QString Chave;                              // integer digits: remainders re-sort the list by it
    double Quantidade = 0;
    uint8_t TipoEntrega = 8;                    // 0..7 the sales delivery types, 8 none
    uint8_t TipoProduto = 0;                    // 0 goods; 1 and 2 non-material kinds
    double PercentualSubsidioValorProduto = 0;  // percent of the item value granted as subsidy
    double PercentualSubsidioCustoFrete = 0;    // percent of the item's freight granted as subsidy
    double ValorItem = 0;                       // unit value
    double Peso = 0;                            // gross weight per unit
    double PercentualAcrescimo = 0;             // added to the apportioned freight (weight, delivery)
    double QuantidadeEntrega = 0;               // multiplier of ValorItem (per delivery, by value)
    double ValorDeducao = 0;                    // subtracted there

    // Results.
    double ValorFrete() const { return m_valorFrete; }
    double ValorSubsidioValorProduto = 0;
    double ValorSubsidioCustoFrete = 0;
    double ValorFreteSemSubsidio = 0;
    // Stores the net freight, and also the freight before subsidies while that is still 0.
    void SetValorFrete(double valor);

    // Delivery types that take no freight: "Cliente Leva" (0) and "Retira no Depósito" (3).
    bool SemEntrega() const { return TipoEntrega == 0 || TipoEntrega == 3; }

    // Adds the item's messages (origin "TItemFrete.Valida") to the list; false when any
    // check failed. Every check runs.
    bool Valida(TMensagemValidacaoList& mensagens, uint8_t tipoCobranca, uint8_t tipoControle) const;

private:
    double m_valorFrete = 0;
};
