#pragma once
// THelperFPV: the feed between a price formation row (a row of TdmFmcPre::qrDin_ItensCompra)
// and the calculator. Every recalculation runs the calculator twice on the current row,
// which the caller has put in edit state: once without the table's multiplier, handing back
// the results asked for, and once with it, of which only the multiplied price (EDPREMUL)
// and the psychological suggestion (PRESUG) are kept.
//
//     THelperFPV::Calcula(*dm->qrDin_ItensCompra, janela, 0, 6); // after a typed price
//     THelperFPV::Calcula(linha, janela, 1, 5);                  // after a typed profit
//     THelperFPV::Calcula(linha, janela, 2, 3);                  // after a typed markup
//
// Errors (a non-numeric NCM, the database's psychological-price query) reach the caller;
// the row keeps what was written before.
#include <cstdint>
#include <memory>
#include <optional>

class IJanelaFPV;
class TCalculadorFPV;
class TZQuery;

class THelperFPV {
public:
    THelperFPV() = delete;

    static void Calcula(TZQuery& linha, IJanelaFPV& janela, uint8_t modo, uint8_t saidas);
    // A calculator filled from the current row and the window, already run.
    static std::unique_ptr<TCalculadorFPV> CriaCalculador(TZQuery& linha, IJanelaFPV& janela, uint8_t modo,
                                                          bool multiplicador, uint8_t saidas);
    // The results of the run without multiplier, into the row.
    static void GravaResultados(TZQuery& linha, const TCalculadorFPV& c);
    // The multiplied price and the psychological suggestion, into the row.
    static void GravaPrecoMultiplicado(TZQuery& linha, IJanelaFPV& janela, const TCalculadorFPV& c);
    // The database's psychological price for the calculator's price; none where the
    // database gives none (the row then shows no suggestion rather than a price of 0).
    static std::optional<double> ObtemPrecoPsicologico(const TCalculadorFPV& c, TZQuery& qr_PrePsi);
    // Its query's text and parameter: the price as text with a point on PostgreSQL, as a
    // float on Oracle.
    static void PreparaPrecoPsicologico(const TCalculadorFPV& c, TZQuery& qr_PrePsi);
};

// The explanation shown for an item found exempt under MP do Bem.
extern const char* const cTextoMPDoBem;
