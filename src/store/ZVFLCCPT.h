#pragma once
// TfrmAchaCupom: the MDI window "Consulta de Operações de Caixa" (component name
// "frmAchaCupom", menu Tesouraria > Caixa > "Consulta de Operações de Caixa"). Finds POS
// transactions by period, coupon, operation type or transaction id (each group switched on by
// its check box) and shows the lines of the selected one with their credit and debit sums.
// Filter mode and result mode; F4 searches, Esc cancels or closes. Data in dmAchaCupom.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TdmAchaCupom;
class TZGrade;

class TfrmAchaCupom : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAchaCupom(QWidget* pai = nullptr, TdmAchaCupom* dm = nullptr);
    ~TfrmAchaCupom() override;
    TdmAchaCupom* Dm() const { return m_dm; }

    QGroupBox* gbCondicoes;
    QCheckBox *ckPeriodo, *ckCupom, *ckOperacao, *ckTransacao;
    QDateEdit *edDe, *edAte;
    QComboBox *cbFilial, *cbOperacao;
    QLineEdit *edSerie, *edNumero, *edECF, *edTransacao;
    QPushButton *btPesquisar, *btCancelar;
    TZGrade *gd_Cupom, *gd_Lancamentos;

    void btPesquisarClick();
    void btCancelarClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void CriaFiltros();
    void HabilitaBotoes(bool pesquisando);
    void TotalizaLancamentos();
    TdmAchaCupom* m_dm;
    bool m_mostrado = false;
};

extern TfrmAchaCupom* frmAchaCupom;
