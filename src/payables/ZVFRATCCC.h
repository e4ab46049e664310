#pragma once
// TfrmRATCCC: the modal dialog "Rateio de Contas Correntes". A payment document paid by
// current-account discount is spread over the supplier's current-account types: the grid
// shows one movement per type ("C/C", "Saldo C/C", "Descontar C/C") and the total below.
// Created once at start-up (frmRATCCC, data module dmRATCCC). Cancel keeps what was typed:
// the movements stay in the data module's cache until the payment writes or drops them.
#include "ZVUCurrency.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class TZGrade;
class TdmRATCCC;

class TfrmRATCCC : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRATCCC(QWidget* pai = nullptr, TdmRATCCC* dm = nullptr);
    ~TfrmRATCCC() override;
    TdmRATCCC* Dm() const { return m_dm; }

    TZGrade* gd_descontos;
    QLineEdit* ed_total;
    QPushButton *btCancela, *btOK;

    // Prepares the movements of document FILDOP + SEQDOP for the supplier and, when
    // `mostra`, lets the user apportion them; `total` receives the document's sum. True when
    // the dialog ended with OK (always when not shown).
    bool Rateia(const QString& filcli, const QString& codcli, Currency& total, bool mostra, const QString& seqdop,
                const QString& fildop);
    Currency SaldoParceiro(const QString& filcli, const QString& codcli);
    void AtualizaTotal();

    // How the dialog is run modally (tests answer it themselves).
    std::function<int(TfrmRATCCC&)> Executa;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TdmRATCCC* m_dm;
    bool m_atualizando = false;
};

extern TfrmRATCCC* frmRATCCC;
TfrmRATCCC* CriaFrmRATCCC();
