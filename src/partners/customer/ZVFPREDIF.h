#pragma once
// TfrmPreDif "Preço Diferenciado": the special conditions a customer gets on a grade item
// (discount, minimum quantity, validity, consumption period, a user who follows the customer
// every so many days), optionally limited to some branches.
//
// Searching: the filter pages (each group switched on by its check box) and "&Pesquisar".
// The search passes to editing (a search without rows leaves one new row): conditions are
// added ("Preencha corretamente o registro ou exclua-o" while a row is incomplete), typed,
// deactivated (the "Ativo" box) and deleted with their branch rows; the branch list of the
// current row opens below the grid ("Filiais"). "O&K" collects every row's problems and
// shows them together, or writes everything in one transaction; "&Cancelar" drops the edits.
// The grid's own Insert and Ctrl+Delete keys run the add and delete of the window.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TZGrade;
class TZQuery;
class TdmPreDif;
struct TFiltroPreDif;

class TfrmPreDif : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPreDif(QWidget* pai = nullptr, TdmPreDif* dm = nullptr);
    ~TfrmPreDif() override;

    TdmPreDif* Dm() const { return m_dm; }
    bool Editando() const { return m_editando; }
    bool FiliaisAbertas() const { return m_filiaisAbertas; }

    QTabWidget* pcFiltros;
    // Principal
    QCheckBox *ck_Produto, *ck_Cliente, *ck_Desconto, *ck_Quantidade, *ck_Vigencia, *ck_Periodo;
    QComboBox *cb_ProFil, *cb_CliFil;
    QLineEdit *cb_ProCod, *ed_ProNome, *ed_CliCod, *ed_CliNome;
    QToolButton *bt_ProCod, *bt_CliCod;
    QLineEdit *ed_DescontoDe, *ed_DescontoAte, *ed_QuantidadeDe, *ed_QuantidadeAte, *ed_PeriodoDe, *ed_PeriodoAte;
    QDateEdit *dt_VigenciaDe, *dt_VigenciaAte;
    QRadioButton *rb_Todos, *rb_Ativos, *rb_Desativados;
    // Alterações, Registro, Acomp.
    QCheckBox *ck_UsuAlteracao, *ck_DataAlteracao, *ck_UsuRegistro, *ck_DataRegistro, *ck_DataUltimo, *ck_UsuAcomp, *ck_DiasAcomp;
    QComboBox *cb_UsuAlteracao, *cb_UsuRegistro, *cb_UsuAcomp;
    QDateEdit *dt_AlteracaoDe, *dt_AlteracaoAte, *dt_RegistroDe, *dt_RegistroAte, *dt_UltimoDe, *dt_UltimoAte;
    QLineEdit *ed_DiasDe, *ed_DiasAte;

    QPushButton *bt_pesquisar, *bt_cancelar, *bt_ok;
    TZGrade* gd_predif;
    QToolButton *bt_inc, *bt_Excluir, *tb_filiais;
    QWidget* pn_filiais;
    TZGrade* gd_filiais;
    QToolButton *bt_incfil, *bt_delfil;

    void bt_pesquisarClick();
    void bt_incClick();
    void bt_okClick();
    void bt_cancelarClick();
    void bt_ExcluirClick();
    void ed_CliCodExit();
    void cb_ProCodExit();
    // The current row's customer (typed code, empty opens the search), item (reference,
    // empty opens the search) and follow-up user (nickname).
    void cb_codcliExit(const QString& filial, const QString& codigo);
    void cb_refproExit(const QString& referencia);
    void cb_usuacoCloseUp(const QString& apelido);
    // The branch list of the current row.
    void ex_filiaisBeforeExpand();
    void ex_filiaisBeforeCollapse();
    void bt_incfilClick();
    void bt_delfilClick();
    // A branch chosen for the current branch row.
    void cb_codfilCloseUp(const QString& filial);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* ev) override;
    void showEvent(QShowEvent* e) override;

private:
    TZQuery& Condicoes() const;
    TZQuery& Filiais() const;
    void Estado(bool editando);
    bool MontaFiltro(TFiltroPreDif& f);
    void NovaCondicao();
    void CompletaChave(bool linhaFilial);
    void ConfiguraGrades();
    void RemoveFiliaisRepetidas(const QString& filial);
    TdmPreDif* m_dm;
    bool m_editando = false;
    bool m_filiaisAbertas = false;
    bool m_escrevendo = false;
    QString m_filialFiltro, m_sequenciaFiltro;
};
