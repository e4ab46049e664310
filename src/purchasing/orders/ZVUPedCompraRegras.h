#pragma once
// Rules of the order window's item grid, payment conditions and purchase limits that take
// values and return values. The window reads the row, calls these and writes the answer
// back; the tests check them on their own.
#include "ZVUCurrency.h"
#include "ZVUPedCompra.h"

#include <QDate>
#include <QList>
#include <QString>

// The order-multiple check of a typed quantity, on hundredths: the quantity passes when
// there is no multiple (0 or less), when it is not above 0, or when it is a whole multiple
// of the multiple (which may not exceed it). A multiple below 0.005 rounds to 0
// hundredths and is not tested.
bool QuantidadeMultiplaAceita(double qtdped, double qtdmul);
QString MensagemQuantidadeMultipla(double qtdmul);

// A valued row (VLRITE not 0) whose quantity changed to v.QTDPED: the per-unit discount and
// value without discount survive. The old stock quantity is Trunc(VLRITE / VLRUNI), 1 when
// that gives 0 or when VLRUNI is 0.
void RevaloraQuantidade(TValoresItemPedido& v);

// ICMS of a row: PERBAS 100 when empty or 0; BASICM = PERBAS% of VLRITE; VLRICM = ICMITE%
// of BASICM; OUTICM = VLRITE - BASICM.
double PercentualBaseIcms(double perbas);
Currency BaseIcms(double perbas, Currency vlrite);
Currency ValorIcms(double icmite, Currency basicm);
Currency OutrasIcms(Currency vlrite, Currency basicm);

// The cost of a new item from the product's cost value and the supplier's cost discount
// (negative) or surcharge (positive) in percent: VLRBRU and VLRUSD keep the cost value,
// VLRUNI gets the discount, VLRDES = VLRUNI - VLRBRU (unit values until a quantity).
struct TCustoItem {
    Currency VLRUNI, VLRBRU, VLRUSD, VLRDES;
};
TCustoItem CustoItem(Currency valpro, double daccus);

// The item taxes of the purchase-cost simulation (ZV_IFC): no row gives 0, 0 and base 100;
// a row gives IPI = VLRIPI / BASIPI in percent (0 unless both above 0), its ICMS rate and
// base 100 - REDICM.
struct TImpostosItem {
    double IPIITE = 0, ICMITE = 0, PERBAS = 100;
};
TImpostosItem ImpostosSimulados(bool existe, double basipi, double vlripi, double pericm, double redicm);

// One instalment of the instalment generator's answer ("dd/mm/yyyy;1.234,56"): the due date
// from the first 10 characters, the value from the 12th on with the thousands separator
// removed. False when the date or the value cannot be read.
bool LeParcelaGerada(const QString& texto, QDate& vencimento, Currency& valor);
// True when the dates never decrease (equal dates allowed; an empty list is true).
bool DatasCrescentes(const QList<QDate>& datas);

// The user's average payment term: Trunc(dias x valor / valor), 0 without value.
int PrazoMedio(double diasXValor, double valor);
// The questions of the limits, as the buyer reads them.
QString MensagemLimiteFilial(Currency excesso, Currency limite);
QString MensagemLimiteUsuario(Currency excesso, Currency limite);
QString MensagemPrazoMedio(int minimo, int maximo, int calculado);
