#pragma once
// TfrmManutTitulos: the MDI window "Ajuste de Contas a Receber" (component name
// "frmManutTitulos", permission 21 checked by the menu). The finance staff correct the due
// date, value or bearer of open sales instalments before they are received, and split one
// instalment into several new ones ("Subdividir parcela").
//
// Two states: criteria (criteria enabled, only "Pesquisar") and result (criteria greyed;
// grid, "Zoom", "Subdividir parcela", the mark buttons, "Financeiro", "O&K" and
// "Cancelar"). Keys: F4 searches, F12 saves, Esc runs "Cancelar" or, without a result,
// closes the window; Enter moves to the next control outside grids.
#include <QVariant>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class QTreeWidget;
class TZGrade;
class TdmManutTitulos;
struct TCriteriosManutTitulos;

class TfrmManutTitulos : public QWidget {
    Q_OBJECT
public:
    explicit TfrmManutTitulos(QWidget* pai = nullptr, TdmManutTitulos* dm = nullptr);
    ~TfrmManutTitulos() override;
    TdmManutTitulos* Dm() const { return m_dm; }

    // ---- criteria ("Condições de Busca")
    QWidget* pnCriterios;
    QCheckBox *CheckBoxPar, *CheckBoxPer;
    QComboBox *edParFil, *edCODFIL, *cmbSerie, *DBComboOrd;
    QLineEdit *ComboDlgPar, *DBNOMPAR, *edtECF, *EdtDocumento;
    QToolButton* ComboDlgParBotao;
    QSpinBox* speNUMPAR;
    QDateEdit *DtInicial, *DtFinal;
    QPushButton *btPesquisar, *btCancelar, *btOK;

    // ---- result
    QToolButton *btZoom, *btSubDividir, *bt_InvAju, *bt_MarAju, *bt_DesAju, *btnFinanceiro;
    TZGrade* grdItens;
    QTreeWidget* lvDetalhe;

    void LocalizaCliente(bool dialogo);
    void btPesquisarClick();
    void btCancelarClick();
    // "O&K": true when the adjustment was committed.
    bool btOKClick();
    void btSubDividirClick();
    void Marcacao(int modo); // 0 all, 1 none, 2 invert
    void btZoomClick();
    void btnFinanceiroClick();
    // The footer of "Valor da~Parcela".
    QString TextoRodape() const;
    // Something was adjusted since the search (a due date, value or bearer changed).
    bool Ajustado() const { return m_ajustado; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* MontaCriterios();
    QWidget* MontaBotoes();
    QWidget* MontaResultado();
    void MontaGrade();
    void LigaEventos();
    bool FormKeyDown(QKeyEvent* e);
    TCriteriosManutTitulos Criterios() const;
    void TravaFiltros(bool trava);
    void grdItensChanged();
    void grdItensFieldChanged(int coluna, const QVariant& anterior);
    void Desmarca();
    void PoeValor(const QString& campo, const QVariant& valor);
    void TotalizaParcelas();
    void ReiniciaTela();
    TdmManutTitulos* m_dm;
    bool m_ajustado = false;
    bool m_regras = false;
    bool m_mostrado = false;
    bool m_zoom = false;
};
