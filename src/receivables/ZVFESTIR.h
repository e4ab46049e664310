#pragma once
// TfrmEstornaTitulos: the MDI window "Estorno de Títulos a Receber" (component name
// "frmEstornaTitulos"). No menu opens it: the dispatcher does, when the session reopens the
// windows of the last one. It needs permission 22 ("Estornar títulos") when it opens, or it
// says so and closes.
//
// Finance staff list received title instalments by document, partner and receipt period,
// mark them and press "O&K": each marked row becomes 'X' (reversed) in one transaction.
// Footers sum the marked rows. On close the period is written back to the session's period.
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
class TdmEstornaTitulosAReceber;
struct TCriteriosEstornaTitulos;

class TfrmEstornaTitulos : public QWidget {
    Q_OBJECT
public:
    explicit TfrmEstornaTitulos(QWidget* pai = nullptr, TdmEstornaTitulosAReceber* dm = nullptr);
    ~TfrmEstornaTitulos() override;
    TdmEstornaTitulosAReceber* Dm() const { return m_dm; }

    QWidget* pnCriterios;
    QComboBox* edCODFIL;
    QLineEdit *edCODSER, *edSUBSER, *edNUMNOT, *edNUMPAR;
    QCheckBox* ckParceiro;
    QComboBox* edParFil;
    QLineEdit* ComboDlgPar;
    QToolButton* ComboDlgParBotao;
    QLineEdit* DBNOMPAR;
    QCheckBox* ckPeriodo;
    QDateEdit *dtInicial, *dtFinal;
    QRadioButton* rbOrdem[4];
    QPushButton *btCancelar, *btPesquisar, *btOK;
    QToolButton *btZoom, *btInverter, *btMarcarTodos, *btDesmarcarTodos, *btFinanceiro;
    TZGrade* grdItens;
    QWidget* pnDetalhe;
    QTreeWidget* lvParceiro;

    void BuscaParceiro(const QString& filial, const QString& codigo);
    void btPesquisarClick();
    void btCancelarClick();
    bool btOKClick();
    void InverterClick();
    void MarcarTodosClick();
    void DesmarcarTodosClick();
    void ZoomClick();
    void FinanceiroClick();
    void ReiniciaTela();
    void HabilitaCor(bool habilita);
    void ExecutaSomatorioGrid();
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
    bool FormKeyDown(QKeyEvent* e);
    TCriteriosEstornaTitulos Criterios() const;
    void AtualizaDetalhe();
    void FormActivate();
    TdmEstornaTitulosAReceber* m_dm;
    bool m_mostrado = false;
    bool m_zoom = false;
    bool m_semPermissao = false;
};
