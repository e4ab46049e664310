#pragma once
// The rules of the future-delivery window (TfrmEfetivaEntregaFutura) that take values and give
// values: the recomputation of a row when its quantity to deliver or its delivery type changes,
// the sale multiple, the checks of a ticked row before the confirmation, and the split of an
// item that moves to another delivery type (the share of each value and tax column and the
// statements that reduce the existing sale and DAV items and insert the new ones).
//
// A row is passed as a map of its fields by name (upper case), as the search gives them.
//
// Shares are computed in floating point from the row and written into the statements as text
// (FormataParcela): the same text is taken off the existing item and given to the new one, so
// the two add up to the value before the split in the written precision.
#include "ZVUCurrency.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The delivery types a future-delivery item may move to, besides keeping the future delivery
// ('5'): "TIPENT IN ('0','2','3','5','7')".
QStringList TiposEntregaOferecidos();

// A value as the split writes it: rounded to at most `precisao` significant digits, in fixed
// notation with `decimais` decimals and a point (scientific notation when the integer part needs
// more digits than `precisao`).
QString FormataParcela(double valor, int precisao, int decimais);

// The quantities of a row after its quantity to deliver or its type changed.
struct TQuantidadesEntrega {
    Currency qtdfut;
    Currency qtdpen;
    bool cancelaOriginal = false;
};
TQuantidadesEntrega RecalculaEntrega(Currency qtdmov, Currency qtdjaent, Currency qtdsep, Currency entregar, const QString& tipent);

// The quantity to deliver against the grade item's sale multiple (compared in hundredths): empty
// when accepted, else the warning.
QString ConfereMultiploEntrega(double entregar, double qtdmul);

// The checks of one ticked row before the confirmation, in their order: empty when it passes,
// else the warning.
QString ValidaLinhaEntrega(const QVariantMap& linha);

// ---- the split of an item whose delivery type changed

// The shares of a row: column name -> share, for the sale item (IVE), the DAV item (IOR) and the
// quantities (ENTREGAR / FATCON as "QTDIOR"). Raises Exception on a zero QTDMOV, QTDITE or FATCON.
struct TParcelasDivisao {
    QVariantMap ive;
    QVariantMap ior;
    double qtdIor = 0;
};
TParcelasDivisao CalculaParcelas(const QVariantMap& linha, bool substtFut, bool icmsEfet);

// The statements of the split (keys as parameters :CODFIL, :SEQUEN, :NUMITE and :IOR_CODFIL,
// :IOR_TIPPED, :IOR_NUMPED, :IOR_NUMITE; the existing SIGNAT as :SIGNAT).
QStringList SqlReduzItemDav(const QVariantMap& linha, const TParcelasDivisao& p);
QStringList SqlReduzItemVenda(const QVariantMap& linha, const TParcelasDivisao& p, bool substtFut, bool icmsEfet);
QStringList SqlCancelaItemDav();
QStringList SqlCancelaItemVenda(const QVariantMap& linha);
QStringList SqlCancelaVinculos();
// The new sale item, copied from the existing one (parameters :NOVO_NUMITE, :FILLOT, :SEQLOT).
QStringList SqlInsereItemVenda(const QVariantMap& linha, const TParcelasDivisao& p, bool substtFut, bool icmsEfet);
// The new DAV item, copied from the existing one (parameters :NOVO_*, :TIPENT, :FILEND, :NUMEND,
// :QTDITE, :VLRCUS, :VLRPGT, :CODMUL, :FILLOT, :SEQLOT).
QStringList SqlInsereItemDav(const TParcelasDivisao& p);
// The column of TD_FIL that holds the sub-stock of a delivery type; empty for a type without one.
QString ColunaEstoqueTipoEntrega(const QString& tipent);
