#pragma once
// TfrmSaldoGrade: the MDI window "Saldo Por Grade" (opened as "frmSaldoGrade" by the menu
// action acSaldoPorGrade, permission 428). For one product, picked by its base reference,
// it shows a matrix of balances and prices: one line per active branch (or the chosen one)
// and division item, one set of columns per included subdivision item. The conditions sit
// in the left panel ("Condições de Busca"); "&Pesquisar" (F4) checks them all and shows
// every problem at once, then opens the matrix and switches to result mode; "&Cancela"
// (Esc) goes back to the conditions. "Tipo de Exibição:" shows balances, retail or
// wholesale prices.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TZGrade;
class TdmSaldoGrade;

class TfrmSaldoGrade : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSaldoGrade(QWidget* pai = nullptr, TdmSaldoGrade* dm = nullptr);
    ~TfrmSaldoGrade() override;

    TdmSaldoGrade* Dm() const { return m_dm; }

    QLineEdit* edREFBAS;
    QToolButton* btREFBAS;
    QLineEdit *edDESMAT, *edESPMAT, *edDEPART;
    QLabel* lbClasse[4];
    QLineEdit* edClasse[4];
    QDateEdit* edData;
    QCheckBox* chFilial;
    QComboBox *cbFilial, *cbVarejo, *cbAtacado, *cbEstoque;
    QPushButton *btCancela, *btPesquisar;
    QComboBox* edFiltroColunas;
    TZGrade* grdPesquisa;

    void LocalizaProduto(const QString& referencia);
    void HabilitaFiltros(bool filtro);
    bool ProdutoCarregado() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* ev) override;

private:
    void MontaTela();
    void FormShow();
    void btPesquisarClick();
    void btCancelarClick();
    void edREFBASExit();
    void edREFBASCustomDlg();
    void chFilialClick();
    void edFiltroColunasChange();
    void MostraProduto();
    void PesquisaSaldo(const QString& filmat, const QString& codmat, const QDate& dia, const QString& estoque,
                       const QString& atacado, const QString& varejo, const QString& filial, int grade);
    void FechaPesquisa();

    TdmSaldoGrade* m_dm;
    bool m_mostrada = false;
    QString m_refbasLida;
};
