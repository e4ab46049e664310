#pragma once
// The rule of the stock distribution: how much of each product a depot branch sends to each
// branch it supplies, from the rows the purchase suggestion returned in distribution mode
// (per product and branch: stock, need and the supplying depot; a depot names itself).
//
// One TRegProduto per balance row. The records live in two lists that share them: list A
// in the order of the balances (by branch) and list B, sorted for the allocation. The
// caller owns the records; DistribuiRegistros only changes QtdEst (a depot's stock still
// to hand out) and QtdMov (what a record receives), and leaves list A sorted by
// depot;branch, the order in which the movements are appended (GeraMovimento tells which
// records move).
//
// ZV_CFG.DISPOR:
//   'T'  proportional: list B by need (larger first, equal needs in their list order); when
//        the depot's stock is short of the total need each branch gets its share of the
//        stock, truncated to 4 decimals (products with decimals) or to whole units and
//        capped by what remains; one remainder pass then hands out what the truncation
//        left, one unit at a time, larger needs first; the depot's own record is served like a branch.
//   'F'  the depot keeps its own need first, then serves its branches in depot;branch order.
//   else the branches in depot;branch order, without the own-need step.
#include <QList>
#include <QString>

class TRegProduto {
public:
    QString FilEst;
    QString RefPro;
    QString FilMat;
    QString CodMat;
    qint32 CodCor = 0;
    qint32 CodTam = 0;
    double QtdEst = 0;
    double Necess = 0;
    double QtdMov = 0;
    QString CodDep;
    double MedVen = 0;
    QString Decima;

    // The depot's own record of the product.
    bool Deposito() const { return FilEst == CodDep; }
};

// CodDep + ";" + FilEst compared without regard to case, ascending (<0, 0, >0).
int ComparaDepositoFilial(const TRegProduto* a, const TRegProduto* b);
// Larger need first; equal needs compare as equal.
int ComparaNecessidade(const TRegProduto* a, const TRegProduto* b);

// The proportional share of a branch: its need over the total need N of the depot's branches,
// times the depot's stock at the start S, truncated (4 decimals or whole units by Decima),
// at most what the depot still holds.
double QuotaProporcional(const TRegProduto& deposito, const TRegProduto& filial, double estoqueInicial,
                         double necessidadeTotal);

// Allocates (see the file comment) and sorts list A by depot;branch.
void DistribuiRegistros(QList<TRegProduto*>& listaA, QList<TRegProduto*>& listaB, const QString& dispor);

// Whether a record becomes a movement (depot -> branch): something allocated, a branch record,
// a positive need.
bool GeraMovimento(const TRegProduto& r);
