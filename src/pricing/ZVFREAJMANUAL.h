#pragma once
// TfrmReajManual: the window "Reajuste Manual de Preços" (component name frmReajManual, menu
// Produtos > Preços > Reajuste Manual). The user finds price rows by product filters, edits
// the new price, currency and active flag of each grade item and price table in the grid,
// multiplies the prices ("C&alcular"), takes the database's psychological suggestion,
// copies one price to other rows and programs the rows put into edit into the programmed
// prices ("P&rogramar"). Nothing is written to the current prices here.
//
// The grid runs on a connection of the window's own (the data module's db_Rgpro), opened
// when the window is created and closed when it closes; a window whose filters cannot be
// prepared is not created (Cria answers null after saying so).
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class TZGrade;
class TZQuery;
class TdmReajManual;
struct TFiltroReajManual;
struct TZAparenciaCelula;

class TfrmReajManual : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReajManual(QWidget* pai = nullptr, TdmReajManual* dm = nullptr);
    ~TfrmReajManual() override;
    // Builds the window and prepares it (configuration read, own connection opened); null,
    // after the message, when that fails.
    static TfrmReajManual* Cria(QWidget* pai = nullptr, TdmReajManual* dm = nullptr);
    TdmReajManual* Dm() const { return m_dm; }

    // Filters.
    QWidget* pnFiltros;
    QGroupBox *gbReferencia, *gbPrecos, *gbNome, *gbGrade, *gbMarca, *gbProdutor, *gbFornecedor, *gbEspecificacao;
    QCheckBox *CheckBoxRef, *CheckBoxTabela, *CheckBoxMarca, *CheckBoxFornec, *CheckBoxDepto, *cb_Valor;
    QCheckBox* CheckBoxClasse[4];
    QLineEdit *edReferencia, *edGradeInicia, *edGradeCom, *Eddivisao, *Edsubdivisao, *edmarcaini, *edmarcacon;
    QLineEdit *ComboDlgMarca, *ComboDlgFornec, *edEspecificacao, *ed_ValIni, *ed_ValFim;
    QComboBox *Cmbtabela, *edMarcaFil, *ComboFilFornec, *ComboDepto, *DBComboOrd, *DBComboMoe;
    QComboBox* ComboClasse[4];
    QLabel *lbNomeMarca, *lbNomeFornec;
    QToolButton *btMarca, *btFornec;
    QTabWidget* pcFiltros;
    QPushButton* btPesquisar;

    // Grid, detail and actions.
    TZGrade* dbgGrade;
    QListWidget* lbDetalhe;
    QDoubleSpinBox* se_Mult;
    QPushButton *bt_Mult, *SpeCancela, *SpeGrava;
    QToolButton *btZoom, *btInverte, *btMarcaTodos, *btDesmarca, *bt_Acatar, *btReplicar;
    QMenu *pmInverte, *pmMarca, *pmDesmarca, *pmReplicar;

    void PesquisarClick();
    void CalcularClick();
    void AcatarClick();
    // False when the programming failed (the edits stay in the grid).
    bool SpeGravaClick();
    void SpeCancelaClick();
    void ZoomClick();
    void ReplicaPreco(bool somenteMarcados);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    enum class TAcaoMarca { Marca, Desmarca, Inverte };
    bool Prepara();
    void CriaFiltros(QWidget* painel);
    void CriaAbaFiltros(QWidget* aba);
    void CriaAbaOutros(QWidget* aba);
    void CriaGrade(QWidget* painel);
    void CriaBarraDireita(QWidget* painel);
    void CriaRodape(QWidget* painel);
    void LigaEventos();
    void FormShow();
    void EstadoPesquisa();
    void EstadoEdicao();
    void ConfiguraCampos();
    TFiltroReajManual Filtro() const;
    void CodigoAlterado();
    void LimiteSaida(QLineEdit* e);
    void ProdutorSaida();
    void FornecedorSaida();
    void BuscaProdutor(const QString& filial, const QString& codigo);
    void BuscaFornecedor(const QString& filial, const QString& codigo);
    void AcatarAlterado();
    void Marca(const QString& campo, TAcaoMarca acao);
    // Runs the step on every row and comes back to the current one.
    void ParaCadaLinha(const std::function<void(TZQuery&)>& passo);
    void MostraDetalhe(bool mostra);
    void AtualizaDetalhe();
    void PintaCelula(const QString& campo, TZAparenciaCelula& aparencia) const;

    TdmReajManual* m_dm;
    bool m_mostrado = false;
    bool m_conferindoAcatar = false;
    bool m_detalhe = false;
};
