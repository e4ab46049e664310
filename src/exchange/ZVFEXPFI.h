#pragma once
// "Exportação Fiscal": where the Sintegra file of a branch and period is made. Opened from the
// menu (Comunicação > Exportação > Fiscal > Sintegra) by the name "frmExportacaoFiscal"; its
// queries live in TdmExpFis. O&K (F12) checks permission 147 first, then the input (each
// refusal puts the focus on the control to correct), the series marked for export and the
// validation view (its problems shown on page "Validações" with the question whether to go
// on); then it saves the note-model edits of the CFOP pages and hands the run to TSintegra.
// The five optional-record boxes are kept in the local INI file, section "SINTEGRA".
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QComboBox;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TZGrade;

class TfrmExportacaoFiscal : public QWidget {
    Q_OBJECT
public:
    explicit TfrmExportacaoFiscal(QWidget* pai = nullptr);
    ~TfrmExportacaoFiscal() override;

    void btOkClick();
    void ckVendasClick();
    void bt_serieClick();

    QCheckBox *ckCompras, *ckVendas, *ckFretes, *ckInventario;
    QCheckBox *cb_60D, *cb_60I, *cb_60R, *cb_54, *cb_61R;
    QDateEdit *DataInicial, *DataFinal;
    QLineEdit* path;
    QToolButton* btPath;
    QComboBox* cbFilial;
    QRadioButton *rbGerencialSim, *rbGerencialNao;
    QLineEdit* Edit1;
    QPushButton *bt_serie, *btOK;
    QProgressBar* pbExport;
    QLabel* lblExporta;
    QTabWidget* pcPaginas;
    TZGrade *gdSeries, *gdValidacao, *gdNat, *gdCfop;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void MontaFiltros(QWidget* pagina);
    void MontaPaginas();
    void FormCreate();
    bool ValidaEntrada();
    bool ConfirmaValidacao();
    void ExecutaExportacao();
    bool m_lido = false;
};
