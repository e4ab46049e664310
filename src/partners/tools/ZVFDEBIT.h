#pragma once
// TfrmDebitos: the MDI window "Resumo de Débitos" (component name "frmDebitos", permission
// 286 checked by the menu). For one customer it shows the current-account invoices open and
// paid (with the debits each billed), the debits not yet billed, the sales by state, the
// pending cheques, the limits per account type and the total debt. It only reads. F4
// searches, Esc closes the window.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TZGrade;
class TzvFiltroData;
class TdmDebitos;

class TfrmDebitos : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDebitos(QWidget* pai = nullptr, TdmDebitos* dm = nullptr);
    ~TfrmDebitos() override;
    TdmDebitos* Dm() const { return m_dm; }

    QWidget* pnCriterios;
    QComboBox *cbCliFil, *cbOrdem;
    QLineEdit *ComboDlgCli, *edNomCli;
    QToolButton* ComboDlgCliBotao;
    QCheckBox* ckIgnorar;
    TzvFiltroData *fdAVista, *fdFatPagos;
    QPushButton *btPesquisar, *btDesfaz;
    QTabWidget *PageControl, *pcVendas;
    TZGrade *grdFatAberto, *grdDetFatAberto, *grdFatPago, *grdDetFatPago, *grdNaoFat, *grdAVistaA, *grdAVistaQ, *grdAVistaC,
        *grdCheques, *grdLimite;
    QLabel *lbPrxFat, *lbFatAbertos, *lbNaoFaturados, *lbChequesDevolvidos, *lbChequesPendentes, *lbVendasAbertas, *lbTotal;

    void ComboDlgCliExit();
    void ComboDlgCliCustomDlg();
    void SelecionaCliente(const QString& filial, const QString& codigo);
    void cbCliFilChange();
    void btPesquisarClick();
    void btDesfazClick();
    void HabilitaPesquisa(bool resultados);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    // The window's keys (also previewed from its controls); true when the key was handled.
    bool FormKeyDown(QKeyEvent* e);
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    TdmDebitos* m_dm;
    bool m_mostrado = false;
};
