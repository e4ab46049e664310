#pragma once
// TfrmRecebeTitulos: the MDI window "Baixa de Títulos a Receber" (component name
// "frmRecebeTitulos"). No menu opens it: the dispatcher does, when the session reopens the
// windows of the last one. It needs permission 20 ("Receber títulos") when it opens, or it
// says so and closes.
//
// Finance staff list open title instalments by document, partner and due date, each with
// its corrected value at the receipt date ("Pagamento em"), mark them, adjust amount,
// balance, next due date and account, and press "O&K": the marked rows are checked, then
// each is written once in one transaction. Footers sum the marked rows.
//
// Two states as every search window: criteria ("&Pesquisar", F4) and result (grid, "O&K"
// F12, "&Cancelar" Esc). Enter moves to the next control outside grids.
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class TZGrade;
class TdmRecebeTitulos;
struct TCriteriosRecebeTitulos;

class TfrmRecebeTitulos : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRecebeTitulos(QWidget* pai = nullptr, TdmRecebeTitulos* dm = nullptr);
    ~TfrmRecebeTitulos() override;
    TdmRecebeTitulos* Dm() const { return m_dm; }

    QWidget* pnCriterios;
    QComboBox* edCODFIL;
    QLineEdit *edCODSER, *edSUBSER, *edNUMNOT, *edNUMPAR;
    QCheckBox* ckParceiro;
    QComboBox* edParFil;
    QLineEdit* ComboDlgPar;
    QToolButton* ComboDlgParBotao;
    QLineEdit* DBNOMPAR;
    QCheckBox *ckDesde, *ckAte;
    QDateEdit *dtDesde, *dtAte;
    QRadioButton* rbOrdem[4];
    QDateEdit* DtPgto;
    QPushButton *btCancelar, *btPesquisar, *btOK;
    QToolButton *btZoom, *btInverter, *btMarcarTodos, *btDesmarcarTodos, *btFinanceiro;
    TZGrade* grdItens;
    QWidget* pnDetalhe;
    QTreeWidget* lvParceiro;

    void BuscaParceiro(const QString& filial, const QString& codigo);
    void btPesquisarClick();
    void btCancelarClick();
    // "O&K": checks and writes the marked rows; true when they were written.
    bool btOKClick();
    void InverterClick();
    void MarcarTodosClick();
    void DesmarcarTodosClick();
    void ZoomClick();
    void FinanceiroClick();
    void ReiniciaTela();
    void AtualizaRodapes();
    QString TextoRodape(const QString& campo) const;
    bool DadosAlterados = false;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* MontaCriterios();
    QWidget* MontaBotoes();
    QWidget* MontaResultado();
    void MontaGrade();
    void LigaEventos();
    void LigaCampos();
    bool FormKeyDown(QKeyEvent* e);
    void HabilitaCriterios(bool habilita);
    void ColoreDocumento();
    TCriteriosRecebeTitulos Criterios() const;
    // The branch rule for marking row `linha`: the warnings shown when `mostra`; `regra`
    // receives 0 allowed, 1 allowed with a warning, 2 refused.
    int RegraLinha(int linha);
    void MarcaLinhaUsuario(int linha);
    void MarcacaoEmMassa(bool inverte);
    void AtualizaDetalhe();
    void FormActivate();
    TdmRecebeTitulos* m_dm;
    bool m_mostrado = false;
    bool m_zoom = false;
    bool m_marcando = false;
    bool m_semPermissao = false;
};
