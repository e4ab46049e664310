#pragma once
// TfrmCancelaPedComp: the MDI window "Cancela Itens de Pedido de Compra" (component name
// "frmCancelaPedComp", permission 316). The buyer finds open items of purchase orders, marks
// the items a supplier will not deliver and types the quantity cancelled; "O&K" (F12) saves,
// "  &Desfaz  " (Esc) drops the changes, "&Pesquisar" (F4) searches.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QVBoxLayout;
class TZGrade;
class TdmCancelaPedComp;

class TfrmCancelaPedComp : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCancelaPedComp(QWidget* pai = nullptr, TdmCancelaPedComp* dm = nullptr);
    ~TfrmCancelaPedComp() override;
    TdmCancelaPedComp* Dm() const { return m_dm; }

    QGroupBox* gbCriterios;
    QCheckBox *ckParceiro, *ckPedido, *ckProduto, *ckPeriodo;
    QComboBox *cbFilFor, *cbFilPed, *cbFilMat, *cbOrdenacao;
    QLineEdit *edCodFor, *edNomFor, *edNumPed, *edPedFor, *edCodMat, *edDesMat;
    QToolButton *btCodFor, *btCodMat;
    QDateEdit *dtInicial, *dtFinal;
    QCheckBox* ckNaoTransmitidos;
    QPushButton *btPesquisar, *btOK, *btDesfaz;
    QPushButton *btInverte, *btMarcaTodos, *btDesmarcaTodos, *btCancelaTotal, *btSomenteMarcados, *btDetalhe;
    QGroupBox* gbProduto;
    QLabel* lbProduto;
    TZGrade* gdItens;

    void btPesquisarClick();
    void btOKClick();
    void btDesfazClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    void MontaCriterios(QVBoxLayout* raiz);
    void MontaBotoes(QVBoxLayout* raiz);
    void MontaGrade(QVBoxLayout* raiz);
    void LigaComandos();
    void PreparaAbertura();
    bool TeclaJanela(QKeyEvent* e);
    void EstadoPesquisa();
    void EstadoLista();
    void Ferramentas();
    void MarcaLinha(int linha, bool marca);
    void Lista(int modo);  // 0 all, 1 none, 2 invert, 3 whole quantity
    void AtualizaEdicaoLinha();
    void AtualizaDetalhe();
    void edCodForExit();
    void edCodMatExit();
    TdmCancelaPedComp* m_dm;
    bool m_marcando = false;
};
