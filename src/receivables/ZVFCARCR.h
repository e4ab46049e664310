#pragma once
// TfrmCartoes: the MDI window "Cartões" (component name "frmcartoes", permission 14 checked
// by the menu). The finance staff find card instalments by administrator, type, status,
// reconciliation, dates and value, then settle ("Baixar"), reverse ("Estornar"), change
// ("Alterar") or cancel ("Cancelar") the marked ones with "Gravar".
//
// Two states: criteria (criteria enabled, only "Pesquisar") and edit mode (a result is
// open, criteria greyed; marking, editing, replicating, "Gravar" and "Cancelar"). Keys: F4
// searches, F12 saves, Esc runs "Cancelar" or, without a result, closes the window; Enter
// moves to the next control outside grids.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTabWidget;
class QToolButton;
class TZGrade;
class TzvFiltroData;
class TdmCartoes;
struct TCriteriosCartoes;

class TfrmCartoes : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCartoes(QWidget* pai = nullptr, TdmCartoes* dm = nullptr);
    ~TfrmCartoes() override;
    TdmCartoes* Dm() const { return m_dm; }

    // ---- criteria
    QWidget* pnCriterios;
    QTabWidget* pgCriterios;
    QComboBox *cbCartao, *cbTipCar, *cbOper, *cb_Flgest, *DBCONCILIADO, *cbOrdem, *cbFilial, *cbUsuario;
    QLineEdit *ed_numaut, *ed_nsutrn, *ed_ValorInicial, *ed_ValorFinal;
    QCheckBox* cb_ValorParcela;
    QDateEdit* cb_DataPagamento;
    TzvFiltroData* FiltroData;
    QPushButton *btPesquisar, *btDesfaz, *btOK;

    // ---- result
    QToolButton *btMarcar, *btDesmarcar, *btInverter, *btnFinanceiro, *bt_Replicar;
    QMenu* pmReplicar;
    QAction *miReplicarTodos, *miReplicarMarcados;
    TZGrade* gdCartao;
    QTabWidget* pgDetalhes;
    TZGrade *gdOperacoes, *gdAlteracoes;

    void cbOperChange();
    void cb_ValorParcelaClick();
    void btPesquisarClick();
    void btDesfazClick();
    // "Gravar": true when the changes were written.
    bool btOKClick();
    void Marcacao(int modo); // 0 all, 1 none, 2 invert
    // Copies the current row's selected field to the marked rows (or every row).
    void Replicar(bool todos);
    void btnFinanceiroClick();
    void HabilitaEdicao(bool editando);
    bool Editando() const { return m_editando; }
    // The footer of a column ("" when none).
    QString TextoRodape(const QString& campo) const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* MontaGeral();
    QWidget* MontaFiltros();
    QWidget* MontaBotoes();
    QWidget* MontaResultado();
    void MontaGrade();
    void MontaDetalhes();
    void LigaEventos();
    bool FormKeyDown(QKeyEvent* e);
    TCriteriosCartoes Criterios() const;
    void gdCartaoRowChanged();
    void MostraDetalhes();
    void TotalizaMarcados();
    void AtualizaReplicar();
    void Grava();
    TdmCartoes* m_dm;
    bool m_editando = false;
    bool m_mostrado = false;
    bool m_marcando = false;
};
