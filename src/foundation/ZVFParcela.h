#pragma once
// TfrmParcela "Parcelamento": the instalment dialog every window that plans payments
// calls (purchase orders, the purchase register, freight bills and supplier invoices,
// receivable titles, the payables re-instalment, commitments). The caller presets the
// number of instalments, the days to the first one, the interval and the total; the user
// chooses count, first date, interval or a fixed day of the month, the calculation, the
// precision and where the remainder goes, and confirms with OK.
//
// The answer is one text per instalment, in due-date order:
//     "dd/mm/yyyy;1234,56"
// the due date (10 characters), ";" and the exact value with the decimal comma, no
// thousands separators, no needless zeros and never an exponent ("33,34", "100000,01",
// "2", "-0,5"); LeEntradaParcela reads it back. Nothing (nullopt) when cancelled.
//
// One dialog for the whole run: Dia Fixo, Cálculo, Precisão, Lançar resto and the maximum
// count keep what the previous call left; each call sets date, count, interval and value.
//
// Tests drive the real dialog through DefineAcaoParcelamento (set its controls, press
// btOk or btCancelar).
#include <QDate>
#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

#include "ZVUCurrency.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The choices of the dialog's combo boxes, as their item indexes.
enum TCalculoParcela : int { cpComArredondamento = 0, cpSemArredondamento = 1 };
enum TRestoParcela : int { rpPrimeiraParcela = 0, rpUltimaParcela = 1, rpIgnoraResto = 2 };

// The values of `quantidade` instalments of `total`: the quotient with `decimais` (0 to 4)
// decimals in its fraction, rounded (half to even) or truncated toward zero, every
// instalment the same value, the remainder (maybe negative) added to the first or the last
// one or ignored. Exact (no floating point). Empty for a count below 1.
QList<Currency> ValoresParcelas(Currency total, int quantidade, int decimais, int calculo, int resto);
// The due dates: the first date, then each previous one plus `intervalo` days, or under
// Dia Fixo the first date's day in each following month (its last day when shorter).
QList<QDate> DatasParcelas(const QDate& primeira, int quantidade, int intervalo, bool diaFixo);
// An instalment value as the answer writes it: "1234,56", "33", "-0,5".
QString TextoValorParcela(Currency valor);
// The answer's lines for the dates and values (as many as the shorter list).
QStringList LinhasParcelas(const QList<QDate>& datas, const QList<Currency>& valores);
// The checks of OK, in order, joined as the error box shows them; empty when all pass.
QString ErrosParcelamento(bool temData, int quantidade, int intervalo, bool temValor, int calculo, int resto);

class TfrmParcela : public QDialog {
    Q_OBJECT
public:
    // Opens the dialog with the presets. Texts as the caller holds them: an empty count or
    // interval is left empty for the user; an empty `diasPrimeira` keeps `data` as the
    // first date, otherwise the first date is `data` plus those days.
    static std::optional<QStringList> GeraParcelas(const QString& qtdParcelas, const QString& diasPrimeira,
                                                   const QString& intervalo, Currency valor, const QDate& data);
    // The same with numbers; 0 stands for "not given" (an empty text).
    static std::optional<QStringList> GeraParcelas(int numero, int dias, int intervalo, Currency valor, const QDate& data);
    // A total in floating point would reach the int constructor of Currency: pass a Currency.
    static std::optional<QStringList> GeraParcelas(int, int, int, double, const QDate&) = delete;
    static std::optional<QStringList> GeraParcelas(const QString&, const QString&, const QString&, double,
                                                   const QDate&) = delete;
    // The largest count the dialog accepts, for this and every later opening (99 at start).
    static void DefineMaximoParcelas(int maximo);
    static int MaximoParcelas();
    // The one dialog of the run (made on first use).
    static TfrmParcela& Instancia();

    QDateEdit* DATPAR = nullptr;
    QCheckBox* ck_datfix = nullptr;
    QSpinBox* QTDPAR = nullptr;
    QSpinBox* INTDIA = nullptr;
    QLineEdit* VLRTOT = nullptr;
    QComboBox* TIPCLC = nullptr;
    QComboBox* PREPAR = nullptr;
    QComboBox* RESPAR = nullptr;
    QPushButton* btCancelar = nullptr;
    QPushButton* btOk = nullptr;

    // The lines of the last OK.
    const QStringList& Linhas() const { return m_linhas; }
    // The count and interval as typed (0 when empty or unreadable).
    int Quantidade() const;
    int Intervalo() const;
    // The total; nullopt when the box is empty or unreadable.
    std::optional<Currency> Valor() const { return m_valor; }
    void DefineValor(std::optional<Currency> valor);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    TfrmParcela();
    void MontaTela();
    void Prepara(const QString& qtdParcelas, const QString& diasPrimeira, const QString& intervalo, Currency valor,
                 const QDate& data);
    void btOkClick();
    void ck_datfixClick();

    std::optional<Currency> m_valor;
    QStringList m_linhas;
    // Count and interval as the caller gave them, put into the boxes again once shown (a
    // spin box rewrites its text from its value when it appears).
    QString m_textoQtd, m_textoIntervalo;
};

// Runs when the dialog has been filled for a call, instead of waiting for a person: it
// sets the controls and clicks btOk or btCancelar. A dialog still open afterwards (no
// button pressed, or OK refused) counts as cancelled. nullptr: a person answers.
using TAcaoParcelamento = std::function<void(TfrmParcela&)>;
void DefineAcaoParcelamento(TAcaoParcelamento acao);

// A pt-BR amount as an edit shows it ("1.234,56", "-12,5", "150"): the thousands points
// dropped, the comma read as the decimal mark whatever the locale. False for an unreadable
// text.
bool LeValorTexto(const QString& texto, Currency& valor);

// One entry of the generator's answer, "dd/mm/yyyy;value" (the value may carry thousands
// points): false when either part cannot be read.
bool LeEntradaParcela(const QString& entrada, QDate& vencimento, Currency& valor);
