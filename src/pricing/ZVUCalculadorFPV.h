#pragma once
// TCalculadorFPV: forms the sale price of one grade item in one price table from its
// acquisition cost, the sale taxes and expenses (percentages of the price) and the wanted
// profit or markup. No database, no widgets: THelperFPV fills one from a price formation
// row, runs Calcula once, reads the results back and frees it.
//
//   Modo 0  the price is given, the profit follows;
//   Modo 1  the profit percentage is given, the price follows;
//   Modo 2  the markup percentage is given, the price follows.
//   Saidas  bits of the results handed back: 1 the price (also allows the table's
//           multiplier), 2 the profit percentage, 4 the markup percentage.
//
// Percentages are kept as percent (12.5 is 12.5 %). Every value the calculator stores is
// rounded to 4 places (ArredondaValor); TOTVEN, CUSFIN and the profit value of the
// price-from-profit step are sums left unrounded.
//
// With AplicaMPBem and an NCM, a first pass runs without PIS and COFINS on the sale and
// asks the MP do Bem classifier whether the item (at the price that pass formed) qualifies;
// an exempt item keeps those results, any other is calculated again with its rates.
// A non-numeric NCM raises EConvertError.
//
// No price can be formed from a markup of 100 % or more, from a price-from-profit divisor
// of 0 or a negative formula: the price is then 0 (the callers undo a row priced 0 or
// less). A price of 0 leaves a profit percentage of 0. No result is ever NaN or infinite.
#include <QDateTime>
#include <QString>
#include <cstdint>

class TMPBem;

class TCalculadorFPV {
public:
    enum : uint8_t { saPreco = 1, saLucro = 2, saMarkup = 4 };

    QString TIPLUC; // "R": CSLL and income tax charged on the profit
    double PercLucro = 0;
    double PercSocialPreco = 0;
    double PERSOC = 0;
    QString REGTRI;
    double PERIRE = 0;
    double PercRendaPreco = 0;
    double PERCOM = 0;
    double VENPIS = 0;
    double PEROPE = 0;
    double VENCOF = 0;
    double PEROPEFIX = 0;
    double PERIVE = 0;
    double CUSAQS = 0;
    double VLRSOC = 0;
    double VLRIRE = 0;
    double VLROPEFIX = 0;
    double VLR_VENPIS = 0;
    double VLROPE = 0;
    double VLRIVE = 0;
    double VLR_VENCOF = 0;
    double VLRCOM = 0;
    double CUSFIN = 0;
    double PARIVE = 0, PAROPE = 0, PAR_VENCOF = 0, PAR_VENPIS = 0, PARCOM = 0, PARCTS = 0, PARIRE = 0;
    double VLRLUC = 0;
    double PrecoSaida = 0;
    double VLRMRK = 0; // markup base
    double PercMarkupSaida = 0;
    double PercMarkup = 0;
    double Preco = 0;
    double PercLucroSaida = 0;
    bool PREPSI = false;
    double Multiplicador = 1;
    double TOTVEN = 0;
    uint8_t Saidas = 0;
    uint8_t Modo = 0;
    bool IsentoMPBem = false;
    QString CODNCM;
    QString TIPMPB; // "C" CPU, keyboard and mouse set; "T" tablet; ...
    QString PPB;    // "T": made under the basic production process
    TMPBem* ClassificadorMPBem = nullptr; // borrowed
    double PercLucroSalvo = 0, PrecoSalvo = 0, PercMarkupSalvo = 0, VenPisSalvo = 0, VenCofSalvo = 0;
    bool AplicaMPBem = false;
    bool PisCofinsSemIcms = false;
    // The date the MP do Bem items carry; empty means the moment of the check.
    QDateTime DataMPBem;

    void Calcula();
    // PrecoSaida in fixed notation with 4 decimals and a point ("125.0000").
    QString PrecoComoTexto() const;

private:
    void CalculaPorModo();
    void AplicaMultiplicador();
    void PrecoPeloLucro();
    void LucroPeloPreco();
    void PrecoPeloMarkup();
    void CalculaMarkup();
    void CalculaImpostosVenda();
    void CalculaContribuicaoSocial();
    void CalculaImpostoRenda();
    void CalculaDespesaFixa();
    void TotalizaCustoVenda();
    void TotalizaCustoFinal();
    void CalculaParticipacoes();
    void VerificaIsencaoMPBem();
    bool LucroReal() const { return TIPLUC == QLatin1String("R"); }
};
