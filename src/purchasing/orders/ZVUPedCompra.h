#pragma once
// Rules of the purchase order that take values and return values: the keys as stored,
// the item value chain, the cascade of an item's discount lines, the status display and
// what Cancel/Activate does to an item. The data module and the window call them; the
// tests check them on their own.
//
// Value chain of an item (QTDPED in purchase units, VALCON stock units per purchase unit):
//     VLRITE = VLRBRU + VLRDES         (VLRDES negative for a discount)
//     VLRBRU = VLRUSD x QTDPED x VALCON
//     VLRITE = VLRUNI x QTDPED x VALCON
// Amounts are Currency; products and quotients are taken in extended precision and only
// the result is rounded by ArredondaValor (totals to 2 places, unit values to 4). A unit
// value of a row whose QTDPED x VALCON is 0 is 0: nothing is divided by zero.
#include "ZVUCurrency.h"

#include <QList>
#include <QDate>
#include <QString>

// Typed order numbers: trimmed and padded on the left with blanks to 8 ("12" is six blanks
// and "12"); an empty text stays empty. Supplier codes to 6, item sequences to 10.
QString NumeroPedidoArmazenado(const QString& digitado);
// The title of a sales month in the item grid: the Portuguese month abbreviation in
// capitals and the year ("DEZ/2026").
QString TituloMesVenda(const QDate& mes);

// The stock check of a replenishment order. The key of an entry: FILMAT as 3 digits and
// CODMAT as 5 digits with leading zeros, CODCOR, CODTAM and CODMUL right-aligned to 5;
// for a lot followed by FILLOT as 3 digits and SEQLOT right-aligned to 10.
QString ChaveValidacaoEstoque(const QString& filmat, const QString& codmat, int codcor, int codtam, int codmul,
                              const QString& fillot = QString(), const QString& seqlot = QString());
// The line of an entry whose asked quantity (Quantidade1) exceeds its balance (Quantidade2),
// both taken at 4 decimals; empty when the balance is enough.
QString LinhaEstoqueInsuficiente(const class TValidacaoEstoque& entrada, bool lote);
QString CodigoFornecedorArmazenado(const QString& digitado);
QString SequenciaItemArmazenada(qint64 sequencia);

// The values of one item row that the chain reads and writes.
struct TValoresItemPedido {
    double QTDPED = 0;
    double VALCON = 1;
    Currency VLRUNI;
    Currency VLRUSD;
    Currency VLRBRU;
    Currency VLRDES;
    Currency VLRITE;
};

// modo 1: VLRITE := round2(VLRUNI x QTDPED x VALCON); modo 2: VLRITE := round2(VLRBRU + VLRDES);
// any other mode changes nothing.
void CalculaVlrIte(TValoresItemPedido& v, int modo);
// modo 1: VLRBRU := round2(VLRUSD x QTDPED x VALCON); modo 2: VLRBRU := round2(VLRITE - VLRDES).
void CalculaVlrBru(TValoresItemPedido& v, int modo);
// VLRDES := round2(VLRITE - VLRBRU).
void CalculaVlrDes(TValoresItemPedido& v);
// VLRUNI := round4(VLRITE / QTDPED / VALCON), 0 when QTDPED or VALCON is 0.
void CalculaVlrUni(TValoresItemPedido& v);
// VLRUSD := round4(VLRBRU / QTDPED / VALCON), 0 when QTDPED or VALCON is 0.
void CalculaVlrUsd(TValoresItemPedido& v);
// TOTMTC = QTDPED x VOLUME, not rounded.
double CalculaTOTMTC(double qtdped, double volume);

// The item's discount lines (percentages: positive discount, negative surcharge) applied
// one after the other to VLRBRU; the answer is the signed VLRDES (value left - VLRBRU),
// not rounded. No line gives 0.
double DescontoProgressivo(double vlrbru, const QList<double>& percentuais);

// How an order's status shows in the window when it is loaded.
struct TExibicaoStatusPedido {
    int Imagem = -1;             // index in the shared 24-pixel list; -1: unchanged
    bool Conhecido = false;      // one of 'E', 'A', 'C', '2', '0'
    bool BotaoCancelaHabilitado = true;
    QString LegendaBotao;        // "&Cancela" / "&Ativa" (empty: unchanged)
    QString DicaBotao;
    QString DicaStatus;
    bool CopiaHabilitada = true;
    bool FiltroEntregaHabilitado = true;
    bool Editavel = true;
    bool Reaberto = false;       // a rejected order reopened as 'A'
};
TExibicaoStatusPedido ExibicaoStatusPedido(const QString& flgest);

// Cancel/Activate of the order in memory: the new header status ('C'/'0' -> 'A',
// 'A' -> 'C', others unchanged) and what happens to each item.
QString StatusPedidoAlternado(const QString& flgest);
// Cancelling: items 'A', '1' and '2' become 'C'.
bool ItemCancelavel(const QString& flgestItem);
// Activating: a 'C' item without a receiving purchase item (SEQICO empty) goes back to 'A'.
bool ItemReativavel(const QString& flgestItem, const QString& seqico);

// Messages of an item discount line being posted ("" when it may be posted).
QString ErrosDescontoItem(const QVariant& descon, const QVariant& tipdes);

// Item columns that code fills and the buyer never types while the item columns are
// protected (letter case ignored).
bool CampoProtegidoItem(const QString& campo);
// Item columns the buyer types on an open item (highlighted while the grid is editable).
bool ColunaDeDigitacaoItem(const QString& campo);

// One item as the order totals read it.
struct TItemTotalPedido {
    QString FLGEST;
    double QTDPED = 0;
    Currency VLRITE;
    double IPIITE = 0; // percent
    Currency VLRFRE;
};
// The order totals: QTDTOT the sum of QTDPED, VLRTOT the items' value with IPI
// (VLRITE + IPIITE% of VLRITE, to 4 places), VLRFRE the items' freight. Cancelled items
// count only in a cancelled order.
struct TTotaisPedido {
    double QTDTOT = 0;
    Currency VLRTOT;
    Currency VLRFRE;
};
TTotaisPedido SomaItensPedido(const QList<TItemTotalPedido>& itens, bool pedidoCancelado);
// The net value: OUTTAX + VLRTOT + VLRFRE - VLRBON + DESCON, to 4 places.
Currency ValorLiquidoPedido(Currency outtax, Currency vlrtot, Currency vlrfre, Currency vlrbon, Currency descon);
// The order's discount and surcharge lines (signed percentages) applied one after the
// other to VLRTOT + OUTTAX - VLRBON. Aplica is false without lines (or when base and
// remainder are both 0): the order's DESCON then stays as it is. Otherwise DESCON is
// remainder - base (negative after discounts) and VLRLIQ the net value with it.
struct TDescontoPedido {
    bool Aplica = false;
    Currency DESCON;
    Currency VLRLIQ;
};
TDescontoPedido DescontoPedido(Currency vlrtot, Currency outtax, Currency vlrbon, Currency vlrfre,
                               const QList<double>& percentuais);

// The header amounts of an order, as computed (to 4 places) or as stored (to 2).
struct TValoresCabecalhoPedido {
    Currency VLRTOT;
    Currency OUTTAX;
    Currency VLRBON;
    Currency VLRFRE;
    Currency DESCON;
    Currency VLRLIQ;
};
// The header amounts as the order's two-decimal columns keep them: VLRLIQ rounded to cents
// (the figure the instalments add up to), every other part rounded to cents too, and the
// cent that rounding the parts one by one gains or loses taken by DESCON (by VLRTOT when
// the order has no discount), so that the stored figures add up:
//     VLRLIQ = VLRTOT + OUTTAX + VLRFRE - VLRBON + DESCON
TValoresCabecalhoPedido ArredondaCabecalhoPedido(const TValoresCabecalhoPedido& v);
