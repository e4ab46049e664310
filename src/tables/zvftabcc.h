#pragma once
// TfrmTabDesDccc ("Descontos para pagamento de C/C"): the discounts a customer earns for paying a
// current account within some days, per branch, for one current-account type. "&Pesquisar"
// opens the type's steps in the grid (an empty list starts with a new row); "O&K" checks them
// (stopping at the first incomplete step, then listing repeated branch/days) and writes them
// in one transaction, every step taking the searched type; "&Cancela" drops them.
//
// Keys: F4 searches, F12 saves, Esc cancels (closes when "&Cancela" is off); Enter moves to the
// next control outside the grid.
#include <QWidget>

class QComboBox;
class QToolButton;
class TdmTabDesDccc;
class TZGrade;

class TfrmTabDesDccc : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTabDesDccc(QWidget* pai = nullptr, TdmTabDesDccc* dm = nullptr);
    ~TfrmTabDesDccc() override;
    TdmTabDesDccc* Dm() const { return m_dm; }

    QComboBox *cmbCC, *cbFilial;
    QToolButton *btnPesquisa, *btnIncluiItem, *btnExcluiItem, *btnCancela, *btnOK;
    TZGrade* GridCC;

    void btnPesquisaClick();
    void btnIncluiItemClick();
    void btnExcluiItemClick();
    // The save; false when the checks refused it or it failed (the steps then stay in the grid,
    // pending).
    bool btnOKClick();
    // False when the user kept the edit.
    bool btnCancelaClick();
    bool ValidaDescontos();

protected:
    bool eventFilter(QObject* alvo, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    void Conecta();
    void FormShow();
    bool Alterado() const;
    void Ociosa();

    TdmTabDesDccc* m_dm;
};
