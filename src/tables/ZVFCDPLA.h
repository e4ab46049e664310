#pragma once
// TfrmPlanos ("Tabela de Planos"): the register of payment plans. The plan list "Plano:"
// and "&Novo" in browse mode; in edit mode the record panel with its seven tabs, "&Desfaz",
// "D&esativa" and "O&K". The save gathers every failed check into one "Aviso" box, draws the
// key of a new plan, makes its external code, walks the branch rows and writes the plan, its
// branch rows and its card rows in one transaction (TdmPlanos::GravaPlano).
//
// Keys: F6 (de)activates, F10 new, F12 saves, Esc undoes (closes in browse mode); Enter and
// the apostrophe move to the next control.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TdmPlanos;
class TZGrade;
struct TPlanoDigitado;

class TfrmPlanos : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPlanos(QWidget* pai = nullptr, TdmPlanos* dm = nullptr);
    ~TfrmPlanos() override;
    TdmPlanos* Dm() const { return m_dm; }
    bool Editando() const { return m_editando; }

    // Header.
    QComboBox* Localiza;
    QToolButton *BtnNovo, *BtnDesfaz, *BtnDesativa, *OkBtn;
    // Record panel.
    QWidget* pnlFilhoPla;
    QComboBox* DBFILUSU;
    QLineEdit *DBCODUSU, *DBDESPGT;
    QLabel* DesativadoPla;
    QTabWidget* Fichario;
    QWidget *tsCaracteristicas, *tsCondicoes, *tsTaxas, *tsRenegociacao, *tsMeios, *tsFiliais, *tsCategorias;
    // "Carac&terísticas".
    QLineEdit *DBAPEPGT, *DBPERIOD, *DBATRMAX, *DBMEDMAX, *DBNROMES, *DBcodext, *DBCARFAT;
    QComboBox *DBNivUsuPla, *DBCODCOB, *DBTIPPLA, *DBAPLICA, *DBPREINF, *lcNatureza;
    QLabel* lbNROMES;
    QCheckBox *DBFLGESP, *DBCARONL, *DBSOBNEG;
    // "Con&dições".
    QLineEdit *DBPRAMIN, *DBPRAMAX, *DBPRAIDE, *DBPRIMIN, *DBPRIMAX, *DBPRIIDE, *DBDE1MIN, *DBDE1MAX, *DBDE1IDE,
        *DBPARMIN, *DBPARMAX, *DBPARIDE, *DBPZOMIN, *DBPZOMAX, *DBPZOIDE, *DBABAMIN, *DBABAMAX, *DBVLRMIN, *DBVLRMAX,
        *DBMINPAR, *DBINDDES, *spDiasBaixa, *spDiasProtesto, *DBACRBOL;
    QDateEdit *DBDATMIN, *DBDATMAX;
    QToolButton* btAvisoINDDES;
    QComboBox *cbBaixaGrid, *cbProtestoGrid;
    // "Ta&xas".
    QLineEdit *DBPERENT, *DBPerComPla, *DBVLTXMU, *DBACRDIA, *DBCARMAX, *DBDESANT, *DBDIAANT, *DBDIATIT, *DBCHRREC,
        *DBBONPGT, *DBJURFLX, *DBDIAFLX;
    QComboBox *DBFORMUL, *DBCOMSOB, *DBCODMOE, *DBMOECOR, *DBComboINTPMU, *DBFLGJUR;
    QLabel* lbMOECOR;
    QCheckBox *DBJURTOT, *DESREC, *DBPropor;
    // "&Renegociação".
    QCheckBox* cb_Renego;
    QComboBox* cb_CalSob;
    QLineEdit *se_JurRen, *se_DesJur;
    // "&Meios de Pagamento".
    QCheckBox *USADIN, *USACAM, *USACRE, *USACHE, *USATEF, *USAC_C, *USAOUT, *USACPP, *USADEB;
    QComboBox *cb_tipccc, *CB_PLAOUT, *cb_codfin, *DBCARTAO;
    QGroupBox* gbCartoes;
    TZGrade* gdCartoes;
    QToolButton *btIncluiParcela, *btExcluiParcela;
    // "&Filiais/Unidades".
    TZGrade* gridFILXPLA;
    QToolButton *btIncluiFILXPLA, *btExcluiFILXPLA;
    // "&Categoria de Cliente".
    QLabel *lbCateg1, *lbCateg2, *lbCateg3;
    QCheckBox *ck_categ1, *ck_categ2, *ck_categ3;
    QComboBox *cb_categ1, *cb_categ2, *cb_categ3;

    // Handlers, as the buttons and keys run them.
    void BtnNovoClick();
    void BtnDesfazClick();
    void BtnDesativaClick();
    // The save; false when it was refused or failed (the plan stays in edit).
    bool OKBtnClick();
    void LocalizaExit();
    void DBAPLICAExit();
    void btAvisoINDDESClick();
    void btIncluiParcelaClick();
    void btExcluiParcelaClick();
    void DBCARTAOCloseUp();
    void btIncluiFILXPLAClick();
    void btExcluiFILXPLAClick();
    // The branch grid moved to another row: a stored row with neither unit nor branch goes.
    void gridFILXPLARowChanged();

protected:
    bool eventFilter(QObject* alvo, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Screen.
    void MontaTela();
    QWidget* MontaCabecalho();
    void MontaPainel();
    QWidget* MontaCaracteristicas();
    QWidget* MontaCondicoes();
    QWidget* MontaTaxas();
    QWidget* MontaRenegociacao();
    QWidget* MontaMeios();
    QWidget* MontaFiliais();
    QWidget* MontaCategorias();
    void Conecta();
    void FormShow();
    void PreencheListas();
    void VinculaCampos();
    void RecarregaLocaliza();
    // Modes and colours.
    void ReCarregaForm();
    void HabilitaEdicao(bool editando);
    void MudaCor(bool editando);
    void CorPrazoMedio(QLineEdit* parcelas, QLineEdit* prazo);
    void EditaPlano(bool novo);
    void DefaultsNovoPlano(bool novo);
    void MostraSinal();
    void RegraAplicabilidade(bool saindo);
    void FatParcHabilita();
    void FatParcDesabilita();
    void FatParcHabilitaCor();
    void FatParcDesabilitaCor();
    void TrataUsaDeb();
    void DBTIPPLAChange();
    void DBCODCOBChange();
    void Opcional(QCheckBox* caixa, QComboBox* lista, const char* campo);
    void USACPPClick();
    void CancelaEdicao();
    bool Alterado() const;
    void DefineCampo(const char* campo, const QVariant& valor);
    QVariant Campo(const char* campo) const;
    // Save steps.
    TPlanoDigitado ColetaPlano() const;
    bool SorteiaChave();
    void CodigoExterno(QString& mensagens);
    bool ConfereFiliais();
    void PreparaGravacao();
    bool Grava();

    TdmPlanos* m_dm;
    bool m_editando = false;
    bool m_novo = false;
};
