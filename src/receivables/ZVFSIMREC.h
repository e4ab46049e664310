#pragma once
// TFrmSimulaRec: the MDI window "Simulação de Recebimento em Datas Futuras" (component name
// "FrmSimulaRec", menu A Receber > Vendas > Simulação, permission 139). It lists a
// customer's open sales instalments with their value and their corrected value at a chosen
// payment date, lets the user pick instalments and totals both over the picked ones. It
// writes nothing.
//
// Criteria state (customer, "Pesquisar" F4) and result state (grid, picks, the date,
// "Cancelar" Esc). Changing the date recomputes the totals, then searches again (the picks
// return to the overdue instalments).
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TZGrade;
class TdmSimulaRec;

class TFrmSimulaRec : public QWidget {
    Q_OBJECT
public:
    explicit TFrmSimulaRec(QWidget* pai = nullptr, TdmSimulaRec* dm = nullptr);
    ~TFrmSimulaRec() override;
    TdmSimulaRec* Dm() const { return m_dm; }

    QComboBox* cb_Filial;
    QLineEdit* cb_Parceiro;
    QToolButton* cb_ParceiroBotao;
    QLineEdit* ed_Parceiro;
    QDateEdit* ed_Data;
    QPushButton *bt_Pesquisar, *bt_Cancelar;
    QToolButton *bt_InvRec, *bt_MarcarTodos, *bt_DesmarcarTodos, *btnFinanceiro;
    TZGrade* gd_Parcelas;
    QLabel *lbTotalParcelas, *lbTotalData;

    void LocalizaCliente(const QString& filial, const QString& codigo);
    void bt_PesquisarClick();
    void bt_CancelarClick();
    void TotalizaSelecionadas();
    void HabilitaPesquisa(bool criterios);
    void InverteSelecao();
    void MarcaTodos(bool marca);
    void FinanceiroClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    void ed_DataChange();
    bool FormKeyDown(QKeyEvent* e);
    TdmSimulaRec* m_dm;
    bool m_mostrado = false;
    bool m_marcando = false;
};
