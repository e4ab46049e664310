#pragma once
// TfrmSaidasMovimentacao: the MDI window "Movimentação de Saída - PAF/ECF Requisito XXVI"
// (component name "frmSaidasMovimentacao", menu Vendas\Títulos > "Movimentação de Saída",
// permission 325 checked by the menu). For a period (whole days; the current month when
// shown), optionally one branch chosen from its list and one fiscal printer, it lists every
// item of every sale with its note's data and prints the list (TfrmReportSaidasMovimentacao,
// built-in layout "Padrão" or a template of the pop-up). Data in dmSaidasMovimentacao.
// Two states: filtering (filters and "&Pesquisar" on) and listing (filters locked until
// "&Cancelar"). F6 searches, F8 prints, Esc cancels or closes.
#include <QWidget>

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TdmSaidasMovimentacao;
class TRBPopupMenu;
class TZGrade;

class TfrmSaidasMovimentacao : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSaidasMovimentacao(QWidget* pai = nullptr, TdmSaidasMovimentacao* dm = nullptr);
    ~TfrmSaidasMovimentacao() override;
    TdmSaidasMovimentacao* Dm() const { return m_dm; }

    QComboBox* cbFilial;
    QLineEdit* edECF;
    QDateEdit *edDataInicial, *edDataFinal;
    QPushButton *btPesquisar, *btCancelar, *btImprime;
    TRBPopupMenu* RBPopupMenu;
    QAction* MenuPadrao;
    TZGrade* grdVendas;

    void PesquisaSaidas();
    void btCancelarClick();
    void btImprimeClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void FormShow();
    void BloqueiaFiltros(bool bloqueia);
    TdmSaidasMovimentacao* m_dm;
    bool m_mostrado = false;
};

extern TfrmSaidasMovimentacao* frmSaidasMovimentacao;
