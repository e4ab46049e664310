#pragma once
// TfrmMovInven: the MDI window "Movimento de Inventário" (opened as "frmMovInven" by the menu
// action acInvMov, permission 209). For a branch and a period it prints the stock movements
// with the running average cost of one grade item (picked by reference) or of the items of
// a department and classes. Each ticked box enables its own line. "&Imprimir" (F6) checks
// the conditions in order (each refusal puts the focus on its field), asks before a run
// without a product and previews the report (built-in layout, "Padrão", or a MOVINV
// template of the button's menu). Esc closes the window.
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;
class TRBPopupMenu;
class TdmMovInven;

class TfrmMovInven : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMovInven(QWidget* pai = nullptr, TdmMovInven* dm = nullptr);
    ~TfrmMovInven() override;

    TdmMovInven* Dm() const { return m_dm; }
    QDateEdit *edDatIni, *edDatFim;
    QComboBox* cbFilial;
    QCheckBox* chProduto;
    QLineEdit* edReferencia;
    QToolButton* btReferencia;
    QLabel* lbNomePro;
    QCheckBox* chDepartamento;
    QComboBox* cbDepartamento;
    QCheckBox* chClasse[4];
    QLabel* lbClasse[4];
    QComboBox* cbClasse[4];
    QToolButton* btImprimir;
    TRBPopupMenu* pmImprime;
    QAction* Padrao;

    void btImprimirClick();
    bool ProdutoEscolhido() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void LocalizaProduto(const QString& referencia);
    void ReferenciaExit();
    void ReferenciaBotao();
    void Imprime();
    TdmMovInven* m_dm;
    bool m_mostrada = false;
    QString m_modelo;
    QString m_lida;
};
