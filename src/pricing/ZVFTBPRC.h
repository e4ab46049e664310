#pragma once
// TfrmTblPrc: the MDI window "Listas de Preços" (component name "frmTblPrc", menu Tabelas >
// Lista de Preços, action acTabLista). A price list (ZV_TPR) is chosen in `lcpreco` or begun
// with "&Novo" and edited in the panel `pnlFilho`; "O&K" checks and saves it in one
// transaction and then runs the bulk operations chosen in the two option groups on the
// list's price rows (ZV_PRE), each after its question.
//
// Two modes (ModoEdicao): browse (the chooser and Novo active) and edit (the panel, Desfaz,
// Desativa, OK and the option groups active). Keys: F6 deactivates or reactivates, F10 new,
// F12 OK, each while its button is enabled; Esc undoes while Desfaz is enabled, else closes;
// Enter moves to the next control.
//
// A save that fails (a check, the new code, the database) stops there: the window stays in
// edit mode with the user's values and no bulk operation runs. Closing with changes asks
// whether to save them; a save that fails then keeps the window open.
//
// Data in TdmTblPrc (the start-up module "dmTblPrc" unless one is given).
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TdmTblPrc;

class TfrmTblPrc : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTblPrc(QWidget* pai = nullptr, TdmTblPrc* dm = nullptr);
    ~TfrmTblPrc() override;
    // The window as the menu opens it, its lists open; null (after the error box) when they
    // cannot be read.
    static TfrmTblPrc* Cria(QWidget* pai = nullptr, TdmTblPrc* dm = nullptr);

    TdmTblPrc* Dm() const { return m_dm; }
    bool Editando() const { return m_editando; }

    QComboBox* lcpreco;
    QToolButton *BtnNovo, *BtnDesfaz, *BtnDesativa, *BtnOk;
    QLabel* sbDesativado;
    QWidget* pnlFilho;
    QComboBox* cbCODFIL;
    QLineEdit *edCODPRE, *DBDESPRE, *edMULTIP, *edPERLUC;
    QDateEdit *edDATMIN, *edDATMAX;
    QComboBox *cbVAREJO, *cbCODCTR, *cbFIL_CK;
    QCheckBox *chPlanos, *chCateg1, *chCateg2, *chCateg3, *chuf, *chfilial, *cb_TOTQTD;
    QComboBox *lcPlanos, *cbCATEG1, *cbCATEG2, *cbCATEG3, *cbESTADO, *cbFILDES;
    QToolButton* sb_Fil_ck;
    QGroupBox *rgGerPre, *rgMultiplicador;
    QButtonGroup *grupoGerPre, *grupoMultiplicador;

    // The chosen item of an option group (0-based), -1 when none.
    int ItemGerPre() const;
    int ItemMultiplicador() const;

    void BtnNovoClick();
    void BtnDesfazClick();
    void BtnDesativaClick();
    // True when the list was saved (the bulk operations run or not).
    bool BtnOkClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* ev) override;

private:
    void MontaTela();
    QWidget* MontaBarra();
    void MontaPainel();
    void MontaOpcoes();
    void VinculaCampos();
    void Conecta();
    void FormShow();
    void PreencheListas();
    void RecarregaEscolha();

    void ModoEdicao(bool editando);
    void EditaListasDePrecos(bool novo);
    void MarcaOpcionais();
    void MostraSinal();
    void LimpaOpcoes();
    static void LimpaGrupo(QButtonGroup* g);
    void lcprecoCloseUp(int indice);
    void lcPlanosCloseUp();
    void OpcionalClicado(QCheckBox* caixa);
    void sb_Fil_ckClick();

    bool Alterado() const;
    void DefineCampo(const char* campo, const QVariant& valor);
    QString ConfereLista();
    bool GravaLista();
    void GeraPrecos();
    void AplicaMultiplicador();

    TdmTblPrc* m_dm;
    bool m_editando = false;
    bool m_novo = false;
};
