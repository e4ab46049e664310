#pragma once
// TfrmRazaoAuxiliar: the MDI window "Razão Auxiliar" (component name "frmRazaoAuxiliar",
// menu A Receber > Razão Auxiliar, permission 200). It takes a period and, optionally, one
// customer, fills the per-session work table and shows the receivables ledger report
// (TfrmRepRazAux) in the shared report window. "Imprimir" (F6) prints with the template last
// chosen in its pop-up ("Padrão": the built-in layout); Esc closes.
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class TRBPopupMenu;
class TdmRazaoAuxiliar;
struct TFiltroRazao;

class TfrmRazaoAuxiliar : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRazaoAuxiliar(QWidget* pai = nullptr, TdmRazaoAuxiliar* dm = nullptr);
    ~TfrmRazaoAuxiliar() override;
    TdmRazaoAuxiliar* Dm() const { return m_dm; }

    QDateEdit *dtDatIni, *dtDatFim;
    QCheckBox* chCliente;
    QComboBox* cbFilCli;
    QLineEdit* cdCodCli;
    QToolButton* cdCodCliBotao;
    QLineEdit* edNomCli;
    QToolButton* btImprimir; // the pop-up opens from its arrow
    TRBPopupMenu* PopupMenuPrincipal;
    QAction* MenuPadrao;

    void LocalizaCliente(const QString& filial, const QString& codigo);
    void btImprimirClick();
    TFiltroRazao Filtro() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void chClienteClick();
    bool FormKeyDown(QKeyEvent* e);
    TdmRazaoAuxiliar* m_dm;
};
