#pragma once
// A freight policy: one row of the freight-policy table (TD_FRE) as the freight calculator
// reads it. The caller fills the fields from the row; the charging type comes from the
// DFRE_TIPCOB letter through ConverteTipoCobranca.
#include <QString>
#include <cstdint>

// How a policy charges the total freight (one byte, stored as a letter in DFRE_TIPCOB).
using TTipoCobrancaFrete = uint8_t;
constexpr TTipoCobrancaFrete tcfValorVenda = 0;   // 'V': per sale value, computes no freight
constexpr TTipoCobrancaFrete tcfEntrega = 1;      // 'E': "Valor por Entrega"
constexpr TTipoCobrancaFrete tcfPeso = 2;         // 'P': "Valor por Peso"
constexpr TTipoCobrancaFrete tcfQuantidade = 3;   // 'Q': "Valor por Quantidade"
constexpr TTipoCobrancaFrete tcfRegiao = 4;       // 'R': "Valor por Região"
// Any other letter, or an empty column: no rule of the calculator applies, so the policy
// computes no freight.
constexpr TTipoCobrancaFrete tcfNaoInformado = 255;

class TPoliticaFrete {
public:
    double ValorPeso = 0;          // DFRE_VALPES: value per unit of gross weight
    double MinimoDesconto = 0;     // DFRE_MINDES: total freight from which the discount applies (0: always)
    double ValorQuantidade = 0;    // DFRE_VALQTD: value per unit of quantity
    double PercentualVenda = 0;    // DFRE_PERVEN: percent of the sale value (only validated)
    double ValorEntrega = 0;       // DFRE_VALENT: value per delivery
    double PercentualDesconto = 0; // DFRE_PERDES: discount percent on the total freight
    double FreteMinimo = 0;        // DFRE_FREMIN: minimum freight
    int32_t Codigo = 0;            // CODTAB
    QString Descricao;             // DESFRE
    TTipoCobrancaFrete TipoCobranca = tcfValorVenda; // DFRE_TIPCOB
    QString Ativo;                 // FREATI as read ('T'/'F'); the calculation ignores it

    // The type of a DFRE_TIPCOB text, by its first character only: V, E, P, Q, R (capitals);
    // tcfNaoInformado for anything else or an empty text.
    static TTipoCobrancaFrete ConverteTipoCobranca(const QString& tipo);
};
