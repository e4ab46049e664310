#pragma once
// TfrmFechaCaixa: the MDI window "Relatório de Fechamento de Caixa" (component name
// "frmFechaCaixa", menu Tesouraria > Caixa > "Consulta Fechamento"). The treasury lists the
// ECF days of a period (with the shift-only days), drills into a day's shifts, a shift's
// entries and its POS transactions, sets each day's closing status through the VIRTUAL
// column's list ("Fechado (Forçado)", "Reaberto", "Fechado (Correto)") with an observation,
// saves and prints the closing report (TfrmReportFechaCaixa). Data in dmFechaCaixa.
// Filter mode (filters and "&Pesquisar") and result mode (grids, "O&K", "&Cancelar");
// F4 searches, F12 saves and prints, Esc cancels or closes.
#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TdmFechaCaixa;
class TRBPopupMenu;
class TZGrade;
struct TFiltroFechamento;

class TfrmFechaCaixa : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFechaCaixa(QWidget* pai = nullptr, TdmFechaCaixa* dm = nullptr);
    ~TfrmFechaCaixa() override;
    TdmFechaCaixa* Dm() const { return m_dm; }

    QGroupBox* gbFiltros;
    QDateEdit *edDesde, *edAte;
    QCheckBox *ckFilial, *ckECF, *ckUsuario, *ckDiferenca;
    QComboBox *cbFilial, *cbUsuario, *cbOrdem;
    QLineEdit *edECF, *edDifInicial, *edDifFinal;
    QTreeWidget* tvSituacao;
    QPushButton *sbPesquisar, *btCancelar, *btOk;
    QToolButton* tbRelatorio;
    TRBPopupMenu* RBPopupMenu;
    QAction *miSalva, *miPadrao;
    QToolButton *btExpandeDia, *btExpandeTurno, *btExpandeOperacao;
    TZGrade *grdDias, *grdTurnos, *grdLancamentos, *grdTotais, *grdOperacoes, *grdItensOperacao;
    QTabWidget* pcDetalhe;
    // Opens a shift's spreadsheet ("Arquivo XLS" clicked); AbreDocumento unless replaced.
    std::function<bool(const QString&)> AbreArquivo;

    void sbPesquisarClick();
    void btCancelarClick();
    // Saves; false when a row was refused or the write failed (the message was shown).
    bool GravaFechamento();
    // Saves and prints with the template of the path (empty: the built-in layout).
    void Imprime(const QString& modelo = QString());
    void ExpandeDia();
    void ExpandeTurno();
    void ExpandeOperacao();
    QString FiltroTexto() const { return m_filtroTexto; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void CriaFiltros();
    void CriaBotoes();
    void CriaGrades();
    void FormShow();
    void PreencheComboLocal(QComboBox* combo, int codigo);
    TFiltroFechamento LeFiltro() const;
    bool ConfereFiltro(const TFiltroFechamento& f);
    void HabilitaFiltros(bool habilita);
    void MarcaFiltro(QCheckBox* ck, std::initializer_list<QWidget*> controles);
    void DiaMudou();
    void TurnoMudou();
    void AplicaSituacao();
    void RecolheTudo();
    TdmFechaCaixa* m_dm;
    QString m_filtroTexto;
    bool m_mostrado = false;
    bool m_mudandoSituacao = false;
};

extern TfrmFechaCaixa* frmFechaCaixa;
