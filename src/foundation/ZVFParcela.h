#pragma once
// TfrmParcela "Parcelamento": the instalment generator every window that plans payments
// calls (purchase orders, freight bills, payables ...). The caller presets the number of
// instalments, the days to the first one, the days between them, the total and the base
// date; the buyer may change them and confirms. The answer is one text per instalment,
//     "dd/mm/yyyy;1.234,56"
// the due date, ";" and the value with thousands separators and the decimal comma (read
// it with ',' as the decimal mark whatever the locale); nothing when cancelled. The values
// share the total in cents, the last instalment taking the remainder.
//
// Callers whose presets come in another order map them at their call site. Tests answer
// the dialog through DefineRespostaParcelamento (the presets in, the answer out).
#include <QDate>
#include <QStringList>
#include <functional>
#include <optional>

class Currency;

struct TPresetParcelamento {
    int Numero = 1;
    int Dias = 0;
    int Intervalo = 30;
    double Total = 0;
    QDate Base;
    // Largest number of instalments the dialog accepts (0: no limit of the caller's).
    int Maximo = 0;
};

namespace TfrmParcela {
std::optional<QStringList> GeraParcelas(int numero, int dias, int intervalo, double total, const QDate& base);
// Limits the number of instalments of the next GeraParcelas call only (a caller whose
// instalment numbers must stay within two digits).
void DefineMaximoParcelas(int maximo);
// The instalments the dialog proposes for the presets.
QStringList Parcelas(const TPresetParcelamento& p);
} // namespace TfrmParcela

using TRespostaParcelamento = std::function<std::optional<QStringList>(const TPresetParcelamento&)>;
void DefineRespostaParcelamento(TRespostaParcelamento resposta);

// A pt-BR amount as an edit shows it ("1.234,56", "-12,5", "150"): the thousands points
// dropped, the comma read as the decimal mark whatever the locale. False for an unreadable
// text.
bool LeValorTexto(const QString& texto, Currency& valor);

// One entry of the generator's answer, "dd/mm/yyyy;value" (the value may carry thousands
// points): false when either part cannot be read.
bool LeEntradaParcela(const QString& entrada, QDate& vencimento, Currency& valor);
