#include "ZVUGRDIS.h"

#include "ZVUFNGER.h"

#include <QHash>
#include <algorithm>

int ComparaDepositoFilial(const TRegProduto* a, const TRegProduto* b)
{
    return QString::compare(a->CodDep + QLatin1Char(';') + a->FilEst, b->CodDep + QLatin1Char(';') + b->FilEst,
                            Qt::CaseInsensitive);
}

int ComparaNecessidade(const TRegProduto* a, const TRegProduto* b)
{
    if (a->Necess > b->Necess)
        return -1;
    if (a->Necess < b->Necess)
        return 1;
    return 0;
}

double QuotaProporcional(const TRegProduto& deposito, const TRegProduto& filial, double estoqueInicial,
                         double necessidadeTotal)
{
    const double percentual = filial.Necess / necessidadeTotal * 100;
    double quota = percentual / 100 * estoqueInicial;
    // A share that is whole in decimal (4 of 6 needs of 3 units: 2) can come out of the
    // binary arithmetic a hair under it (1.9999999999999996); the cut must not lose that unit.
    quota = TruncaDecimais(quota + 1e-9, CondicaoInteiro(filial.Decima == QLatin1String("T"), 4, 0));
    return std::min(quota, deposito.QtdEst);
}

namespace {
// The records of list B that a depot record serves (same product, supplied by that depot), in
// list B's order.
using TGrupo = QList<TRegProduto*>;
QString ChaveGrupo(const QString& referencia, const QString& deposito) { return referencia + QChar(0) + deposito; }

bool DoDeposito(const TRegProduto& d, const TRegProduto& l) { return l.RefPro == d.RefPro && l.CodDep == d.FilEst; }

void Aloca(TRegProduto& d, const TGrupo& listaB, bool proporcional, bool propria)
{
    const double inicial = d.QtdEst;
    double total = 0;
    for (const TRegProduto* l : listaB)
        if (DoDeposito(d, *l) && l->Necess > 0)
            total += l->Necess;

    // The depot's own need first.
    if (d.QtdEst > 0 && propria && d.Necess > 0) {
        d.QtdMov = d.Necess;
        d.QtdEst -= d.Necess;
    }

    for (TRegProduto* l : listaB) {
        if (!DoDeposito(d, *l))
            continue;
        if (!(d.QtdEst > 0 && l->Necess > 0))
            continue;
        if (!proporcional && l->Deposito())
            continue;
        if (proporcional && inicial < total)
            l->QtdMov = QuotaProporcional(d, *l, inicial, total);
        else
            l->QtdMov = d.QtdEst >= l->Necess ? l->Necess : d.QtdEst;
        d.QtdEst -= l->QtdMov;
        if (d.QtdEst == 0)
            break;
    }

    // What the truncation left over, in one pass.
    if (proporcional && d.QtdEst > 0) {
        for (TRegProduto* l : listaB) {
            if (!(d.QtdEst > 0))
                break;
            if (!DoDeposito(d, *l))
                continue;
            const double falta = l->Necess - l->QtdMov;
            if (falta > 0) {
                const double v = d.QtdEst <= 1 ? d.QtdEst : (falta > 1 ? 1 : falta);
                l->QtdMov += v;
                d.QtdEst -= v;
                if (d.QtdEst == 0)
                    break;
            }
        }
    }
}
} // namespace

void DistribuiRegistros(QList<TRegProduto*>& listaA, QList<TRegProduto*>& listaB, const QString& dispor)
{
    const bool proporcional = dispor == QLatin1String("T");
    const bool propria = dispor == QLatin1String("F");
    if (proporcional)
        std::stable_sort(listaB.begin(), listaB.end(),
                         [](const TRegProduto* a, const TRegProduto* b) { return ComparaNecessidade(a, b) < 0; });
    else
        std::stable_sort(listaB.begin(), listaB.end(),
                         [](const TRegProduto* a, const TRegProduto* b) { return ComparaDepositoFilial(a, b) < 0; });
    // Each depot record walks only its own group: the same records in the same order as a
    // walk over the whole of list B that skips the others.
    QHash<QString, TGrupo> grupos;
    for (TRegProduto* l : listaB)
        grupos[ChaveGrupo(l->RefPro, l->CodDep)] << l;
    const TGrupo vazio;
    for (TRegProduto* d : listaA)
        if (d->Deposito()) {
            const auto g = grupos.constFind(ChaveGrupo(d->RefPro, d->FilEst));
            Aloca(*d, g == grupos.constEnd() ? vazio : *g, proporcional, propria);
        }
    std::stable_sort(listaA.begin(), listaA.end(),
                     [](const TRegProduto* a, const TRegProduto* b) { return ComparaDepositoFilial(a, b) < 0; });
}

bool GeraMovimento(const TRegProduto& r) { return r.QtdMov > 0 && !r.Deposito() && r.Necess > 0; }
