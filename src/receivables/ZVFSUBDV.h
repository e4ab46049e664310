#pragma once
// TfrmSubDivParcelas: the small dialog "Subdividir parcelas" that asks how many new
// instalments one instalment is split into. Made for each use and freed afterwards.
//
//     const int n = TfrmSubDivParcelas::ObtemQuantidade(vencimento, valor); // 0: cancelled
//
// Tests answer it through AoMostrar, called once the dialog is shown (it must close it).
#include "ZVUCurrency.h"

#include <QDialog>
#include <functional>

class QDate;
class QLabel;
class QPushButton;
class QSpinBox;

class TfrmSubDivParcelas : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSubDivParcelas(QWidget* pai = nullptr);
    ~TfrmSubDivParcelas() override;

    QLabel *lbValor, *lbVencimento;
    QSpinBox* edQuantidade;
    QPushButton *btOK, *btCancelar;

    // "Sub-Dividida em:" when "O&K" is pressed, 0 when "&Cancelar" closes the dialog.
    static int ObtemQuantidade(const QDate& vencimento, Currency valor);
    static std::function<void(TfrmSubDivParcelas&)> AoMostrar;
};
