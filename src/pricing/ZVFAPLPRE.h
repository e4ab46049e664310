#pragma once
// TfrmAplPre: the MDI window "Aplica Preços" (component name "frmAplPre", menu Produtos >
// Preços > Aplica, action acAplPre). The reviewer searches the programmed prices (TW_PRE)
// by product filters, sees each beside the current price with the difference in percent,
// marks the rows to apply, may delete rows, and confirms with "O&K" (F12): the marked rows
// are applied by key, then the deleted rows removed, each in a transaction of its own.
// "Apli&car" applies every pending row of every user, "&Limpar" deletes every row; both act
// without a search, on the whole table as it is when they run. With "Ver todos" the review
// also lists applied rows and is for consultation only.
//
// States: filtering (filters, "&Limpar", "&Pesquisar", "Apli&car", "Ver todos") and
// reviewing ("O&K", "&Cancelar", delete and mark buttons; "O&K" and the marks not with
// "Ver todos"). Space toggles the current row's mark while "O&K" is enabled.
//
// Data in TdmAplPre (the start-up module "dmAplPre" unless one is given).
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TZGrade;
class TdmAplPre;
struct TFiltroAplPre;

class TfrmAplPre : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAplPre(QWidget* pai = nullptr, TdmAplPre* dm = nullptr);
    ~TfrmAplPre() override;
    // The window as the menu opens it: null (after "Não foi possível preparar os filtros")
    // when the configuration cannot be read.
    static TfrmAplPre* Cria(QWidget* pai = nullptr, TdmAplPre* dm = nullptr);

    TdmAplPre* Dm() const { return m_dm; }

    QWidget* pnFiltros;
    QGroupBox *gbReferencia, *gbNome, *gbGrade, *gbOutros, *gbOrdem, *gbProduto;
    QCheckBox* CheckBoxRef;
    QLineEdit* edReferencia;
    QLineEdit *edIniciaCom, *edContem, *edDivisao, *edSubdivisao;
    QCheckBox *ckClasse1, *ckClasse2, *ckClasse3, *ckClasse4, *ckDepto, *CheckBoxMarca, *CheckBoxUsu;
    QComboBox *cbClasse1, *cbClasse2, *cbClasse3, *cbClasse4, *cbDepto, *cbFilMar, *cbUsuario;
    QLineEdit *edCodMar, *edNomMar;
    QToolButton* btMarca;
    QRadioButton *rbCodigo, *rbDescricao, *rbReferencia;
    QCheckBox* ckVerTodos;
    TZGrade* grdPrecos;
    QLabel *lbDesMat, *lbEspMat, *lbTituloDiv, *lbIteDiv, *lbTituloSub, *lbIteSub;
    QPushButton *btLimpar, *btPesquisar, *btAplicaTodos, *btOk, *btCancelar;
    QToolButton *btExclui, *btInverte, *btMarcaTodos, *btDesmarca;

    void btPesquisarClick();
    // "O&K": true when the review was stored and closed.
    bool btOkClick();
    void btCancelarClick();
    void btAplicaTodosClick();
    void btLimparClick();
    void btExcluiClick();
    // 0 invert, 1 mark all, -1 clear all.
    void MarcaTodos(int modo);
    void AlternaMarcaAtual();
    void btMarcaClick();
    void edCodMarExit();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaTela();
    void MontaFiltros();
    void MontaGrade();
    void MontaBotoes();
    void Conecta();
    void FormShow();
    void PreparaFiltros();
    TFiltroAplPre Filtro() const;
    bool Revisando() const;
    void EstadoFiltro();
    void EstadoRevisao();
    void MostraProduto();
    void MostraProdutor(const QString& filial, const QString& codigo);
    void HabilitaCaixa(QCheckBox* caixa, std::initializer_list<QWidget*> controles);
    void RefLigada();
    void ConfiguraCampos();
    bool GravaRevisao();
    QCheckBox* CheckClasse(int n) const;
    QComboBox* ComboClasse(int n) const;

    TdmAplPre* m_dm;
    bool m_mostrada = false;
    bool m_buscando = false;
};
