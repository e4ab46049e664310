#pragma once
// What typing one cell of an item does to the rest of the purchase: the cell rules of the
// product and service rows, the totals of both grids and of the header, the freight and
// ICMS base apportionment and the replication of a value to the items. Everything here
// works on the register's datasets through a TRegrasItemCompra (the value chain and the
// taxes of one item) and knows no widget, so tests run it on in-memory tables.
//
// TRegrasCampoItem::CampoAlterado is the products grid's field-changed handler: after its
// entry checks (permission 35, ICMTIP only while the purchase is new, a row with a
// reference) it runs the rule groups below once, in this fixed order, each only when the
// changed column is one of its triggers, with the items' controls disabled for the pass
// (so no write of a rule starts another pass), and sums the totals at the end. A failure
// inside a group still enables the controls and reaches the caller.
//
//    1- 5  quantities, moved quantity, order balance      28-36  net value, discounts, units
//    6-22  ICMS base, reduction, rate, value, PIS/COFINS   37-43  IPI, base by ICMS kind
//   23-27  gross value, discount lines, pass-through       44-49  tax substitution
//                                                          50-58  CST, NATBCC, lot, credit, FCP
//
// "Restoring" a column gives it back its value as fetched (null on a row added since the
// purchase was loaded). CampoServicoAlterado is the services grid's twin (its 22 rules).
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

#include "ZVUCurrency.h"

class TRegrasItemCompra;
class TZQuery;

class TRegrasCampoItem {
public:
    explicit TRegrasCampoItem(TRegrasItemCompra& regras) : R(regras) {}
    TRegrasItemCompra& R;

    bool Permissao = true;                          // the login holds permission 35
    bool* CompraNova = nullptr;                     // the register's flag; S5/S6 set it for their run
    bool CarregandoXML = false;                     // an NF-e XML is being loaded into the grid
    QStringList* ReferenciasInformadas = nullptr;   // references already in the purchase
    TZQuery* Descontos = nullptr;                   // quDescon: the items' discount lines
    std::function<void(TZQuery*)> AjustaNATBCC;     // the NATBCC rule of an item dataset
    std::function<void()> ValidaLoteItem;           // the typed lot of the current item
    std::function<void()> SomaTotaisItens;          // footers, at the end of every pass
    std::function<void()> AtualizaTotaisCompra;     // header totals (services' VLRMOV)

    void CampoAlterado(const QString& campo);
    void CampoServicoAlterado(const QString& campo);

    // VLRUNI and VLRITE_UNI of the current row from the totals and quantities (a quantity
    // that is not positive divides by 1).
    static void CalculaValoresUnitarios(TZQuery* ds);
    // "_ST" of BASFCP_ST, empty of BASFCP.
    static QString ObtemSufixoCampo(const QString& nome);
    // Puts an open dataset in edit (unless editing or inserting) and writes the number.
    static void DefineValorCampo(TZQuery* ds, const QString& campo, double valor);
    // The item's discount lines (NUMICO = numite) removed from quDescon.
    static void ApagaDescontosItem(TZQuery* descontos, const QVariant& numite);

private:
    bool Nova() const;
    void DefineNova(bool v);
    void Grupos(const QString& c);
    // The groups of Grupos, in their order.
    void GruposQuantidade(const QString& c);
    void GruposBaseICMS(const QString& c);
    void GruposAliquotasICMS(const QString& c);
    void GruposValoresBrutos(const QString& c);
    void GruposDescontosIPI(const QString& c);
    void GruposSubstituicao(const QString& c);
    void GruposComplementos(const QString& c);
    void Servicos(const QString& c);
    void PassoDescontoItem(TZQuery* q); // steps 4 and 5 of the item discount groups
    void DescontoDoLiquido(TZQuery* q);
};

// ---- totals (both grids and the header)

// The exact sums of the summed columns of one item dataset, by column name (upper case).
using TTotaisItens = std::map<QString, Currency>;
// Columns summed under the products grid (VLRDES and VLRBRU_TOT only with the gross
// columns shown) and under the services grid.
QStringList ColunasTotaisProdutos(bool mostraRepasse);
QStringList ColunasTotaisServicos();
// Every row of `ds` into the accumulators of `colunas`; VLRDES_TOT is taken to cents per
// row first. Nothing moves: rows are read where they stand.
TTotaisItens SomaColunasItens(TZQuery* ds, const QStringList& colunas);
// x * 100 rounded to a whole number, a half to the even neighbour, then / 100.
double R2Par(double valor);
// The expected note total of the header; with `zeraNulos` the empty amounts are first
// written as 0 (otherwise they count as 0 and stay empty).
double CalculaValorNota(TZQuery* cabecalho, bool vendaVeiculoConsumidorFinal, bool zeraNulos = true);
// VLRTOT after the header's IPI was typed.
void TotalAposIPI(TZQuery* cabecalho);
// Sums both item datasets into the header's totals; returns the expected note total.
double AtualizaTotaisCompra(TZQuery* produtos, TZQuery* servicos, TZQuery* cabecalho, bool vendaVeiculoConsumidorFinal);

// ---- freight and ICMS base apportionment

struct TRateioFrete {
    explicit TRateioFrete(TRegrasItemCompra& regras) : R(regras) {}
    TRegrasItemCompra& R;
    QChar Modo = QLatin1Char('V');        // 'P' by weight, 'V' by value (the radio group)
    // The header's freight over the product items (nothing for an NF-e purchase, a zero
    // note value or a freight read back from the database). The no-weight warning switches
    // Modo to 'V'.
    void RateiaFrete();
    // The current item's share.
    void RateiaFreteItem(QChar modo, double pesoTotal);
    // The problems of the ICMS base suggestion; false after the warning, the items standing
    // on the first item with a problem.
    bool ValidaRateioBase();
    // The items' ICMS base, exempt and other amounts from the note's net value; the first
    // item absorbs the difference to the target.
    void RateiaBaseICMS(bool ambas);
};

// ---- replicating a value to the items

struct TReplicacaoItens {
    explicit TReplicacaoItens(TRegrasItemCompra& regras) : R(regras) {}
    TRegrasItemCompra& R;
    TZQuery* Descontos = nullptr;     // quDescon
    TZQuery* Origens = nullptr;       // qrOrigem (DESORI -> CODINT)
    std::function<void(TZQuery*)> AjustaNATBCC;
    std::function<void()> SomaTotaisItens;
    // Whether the column can be replicated from the current row of `ds`.
    static bool Replicavel(TZQuery* ds, const QString& campo, bool compraNova);
    // Copies the current row's value of `campo` to every row (todos) or to the marked
    // rows (VIRTUAL 'T') and runs the column's rule on each; false (after the warning)
    // for a column whose type cannot be replicated.
    bool Replica(TZQuery* ds, const QString& campo, bool todos);
};
