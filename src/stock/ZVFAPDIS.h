#pragma once
// TfrmAplicaDistribuicao: the MDI window "Distribuição de Estoque - Aplicar" (component name
// "frmAplicaDistribuicao", menu Compras > Distribuição > Aplicar, permission 283). The buyer
// chooses the origin and destination branches (and optionally a day, a state, a department,
// classes and a classification), lists the movements of saved distributions between them,
// marks the pending ones to apply and processes them (P&rocessar, F12) into one purchase
// order of the destination branch whose supplier is the origin branch (TdmAplicaDistribuicao).
//
// States: searching (Pesquisar enabled) and listing (Processar, Cancelar and the selection
// buttons enabled). A failed processing keeps the list so that it can be retried.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QDateEdit;
class QPushButton;
class QToolButton;
class TZGrade;
class TdmAplicaDistribuicao;

class TfrmAplicaDistribuicao : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAplicaDistribuicao(QWidget* pai = nullptr, TdmAplicaDistribuicao* dm = nullptr);
    ~TfrmAplicaDistribuicao() override;
    TdmAplicaDistribuicao* Dm() const { return m_dm; }

    QComboBox *cbFilialOrigem, *cbfilialdestino;
    QCheckBox* ck_data;
    QDateEdit* dt_data;
    QCheckBox* ck_situacao;
    QComboBox* cbSituacao;
    QCheckBox* ckClasse;
    QComboBox* cbFilcla;
    QLineEdit *edSeqcla, *edDescla;
    QToolButton* btSeqcla;
    QCheckBox *ckDepto, *ckClasse1, *ckClasse2, *ckClasse3, *ckClasse4;
    QComboBox *cbDepto, *cbClasse1, *cbClasse2, *cbClasse3, *cbClasse4;
    QLabel *DBTextClass1, *DBTextClass2, *DBTextClass3, *DBTextClass4;
    QPushButton* btPesquisar;
    TZGrade* gd;
    QPushButton *bt_InvSel, *bt_MarSel, *bt_DesSel, *btDesfaz, *btOk;

    void btPesquisarClick();
    void btOkClick();
    void btDesfazClick();
    void bt_InvSelClick();
    void bt_MarSelClick();
    void bt_DesSelClick();
    void edSeqclaCustomDlg();
    void edSeqclaExit();
    void CarregaDescricaoClassificacao(const QString& filial, const QString& sequencia);
    void HabilitaDepartamento();
    void HabilitaClassificacao();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaTela();
    void FormShow();
    void HabilitaClasse(int n);
    void EstadoPesquisa();
    void EstadoLista();
    void Marca(int modo);
    void LinhaAlterada();
    QCheckBox* CheckClasse(int n) const;
    QComboBox* ComboClasse(int n) const;
    QLabel* TextoClasse(int n) const;

    TdmAplicaDistribuicao* m_dm;
    bool m_mostrada = false;
};
