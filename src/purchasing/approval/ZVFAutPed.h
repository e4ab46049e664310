#pragma once
// TfrmAutPed: the MDI window "Autorização de Pedidos" (component name "frmAutPed"; the menu
// asks for permission 73 or 264). A manager searches orders, sets their status ("Em Aberto",
// "Autorizado", "Reprovado") and remarks in the grid (73 for purchase orders, 264 for
// replenishment orders), sees the items of the current order and the buyers' monthly
// budgets ("&Verbas"), and saves everything with "O&K" (F12).
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QGroupBox;
class QLabel;
class TZGrade;
class TdmAutPed;
class TfrmVerbasMensais;

class TfrmAutPed : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAutPed(QWidget* pai = nullptr, TdmAutPed* dm = nullptr);
    ~TfrmAutPed() override;
    TdmAutPed* Dm() const { return m_dm; }
    TfrmVerbasMensais* Verbas() const { return m_verbas; }

    QGroupBox* gbCriterios;
    QCheckBox *ckParceiro, *ckSituacao, *ckPedido, *ckPedFor, *ckPeriodo, *ckTipo, *ckComprador;
    QCheckBox *chkAberto, *chkAutorizado, *chkReprovado;
    QComboBox *cbFilFor, *cbFilPed, *cbTipo, *cbOrdenacao, *cbComprador;
    QLineEdit *edCodFor, *edNomFor, *edNumPed, *edPedFor;
    QToolButton* btCodFor;
    QDateEdit *dtInicial, *dtFinal;
    QPushButton *btPesquisar, *btCancelar, *btOK, *btVerbas, *btDetalhe, *btDetalheProduto;
    QLabel *lbFornecedor, *lbProduto;
    TZGrade *gdPedidos, *gdItens;
    // Month last shown in the budget view ("MM/YYYY"; empty until first shown).
    QString MesVerbas() const { return m_mesVerbas; }

    void btPesquisarClick();
    void btOKClick();
    void btCancelarClick();
    void btVerbasClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void MontaTela();
    void MontaCriterios(QVBoxLayout* raiz);
    void MontaFiltro(QVBoxLayout* raiz);
    void MontaBotoes(QVBoxLayout* raiz);
    void MontaGrades(QVBoxLayout* raiz);
    void LigaComandos();
    void PreparaAbertura();
    bool TeclaJanela(QKeyEvent* e);
    void EstadoPesquisa();
    void AtualizaRodapes();
    void AplicaComprador();
    void edCodForExit();
    void AtualizaPermissaoLinha();
    void AtualizaDetalhes();
    TdmAutPed* m_dm;
    TfrmVerbasMensais* m_verbas;
    QString m_mesVerbas;
};
