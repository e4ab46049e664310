#pragma once
// TfrmAlaCcc: the MDI window "Alteração de Lançamentos em Conta Corrente" (component name
// "frmAlaCcc", permission 197 checked by the menu). Finance staff find current-account
// entries and correct their value, plates and billing mark, move them to another customer
// (permission 240) or account type (permission 196), one by one or by replicating one cell to
// all or to the marked rows, and see the change log of each entry and of a customer.
//
// Two states: filtering (filters enabled, "Pesquisar") and editing (list open, the grid's
// buttons). Which cell of a row may change follows CampoAlteravelCC (ZVUContaCorrente.h),
// for typing, replicating and painting alike. "OK" refuses a list with an entry without
// value, then writes every change in one transaction; a failure keeps the list and its
// changes. Keys: F4 searches, F12 saves, Esc cancels the list or, without one, closes the
// window; Enter moves to the next control of the filters.
//
// Layout, filters and search in ZVFALACCC.cpp; the grid's rules, replication and saving in
// ZVFALACCCEdicao.cpp.
#include "ZVUContaCorrente.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTextEdit;
class QToolButton;
class TZField;
class TZGrade;
class TdmAlaCcc;

class TfrmAlaCcc : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAlaCcc(QWidget* pai = nullptr, TdmAlaCcc* dm = nullptr);
    ~TfrmAlaCcc() override;
    TdmAlaCcc* Dm() const { return m_dm; }

    // ---- "Condições de Busca"
    QWidget* pnFiltros;
    QCheckBox* ch_Cliente;
    QComboBox* cb_FilCli;
    QLineEdit* cd_CodCli;
    QToolButton* cd_CodCliBotao;
    QLineEdit* ed_NomCli;
    QCheckBox* ch_Periodo;
    QDateEdit *dt_PerIni, *dt_PerFim;
    QCheckBox* ch_Usuario;
    QComboBox* cb_ApeUsu;
    QCheckBox* ch_Tipccc;
    QComboBox* cb_Tipccc;
    QCheckBox* ch_Valor;
    QLineEdit *ed_ValIni, *ed_ValFim;
    QCheckBox* ch_Placas;
    QLineEdit* ed_Placas;
    QCheckBox* ch_Status;
    QComboBox* cb_Status;
    QCheckBox* ch_Fatura;
    QComboBox* cb_Fatura;
    QPushButton *bt_Pesquisar, *bt_Cancelar;

    // ---- the list
    QPushButton *bt_OK, *bt_Financeiro, *bt_Log;
    QToolButton *bt_MarcarTodos, *bt_DesmarcarTodos, *bt_Inverter, *bt_Replicar;
    QMenu* pm_Replicar;
    QAction *mi_ReplicarTodos, *mi_ReplicarMarcados;
    QLabel* lb_Total;
    TZGrade* gd_Ccc;
    TZGrade* gd_Log;
    QTextEdit* re_MsgLog;

    // ---- filters and search (ZVFALACCC.cpp)
    void BuscaCliente(bool dialogo);
    void bt_PesquisarClick();
    void bt_CancelarClick();
    void bt_FinanceiroClick();
    void bt_LogClick();
    bool Filtrando() const;
    // The rights of the list found (types, customers, plates).
    const TDireitosAlteracaoCC& Direitos() const { return m_direitos; }

    // ---- grid, replication and saving (ZVFALACCCEdicao.cpp)
    // The field may change on the current row.
    bool CampoAlteravelLinha(const QString& campo) const;
    // Marks: every row, none, each one inverted.
    void Marca(int modo);
    // Copies the current cell's value to every row (or to the marked ones) where it may change.
    void Replica(bool somenteMarcados);
    // The replication menu follows the current column.
    void AtualizaReplicacao();
    // "OK": true when the changes were written.
    bool bt_OKClick();
    // The total of the marked rows ("0,00").
    void AtualizaTotal();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    QWidget* MontaFiltros();
    QGroupBox* MontaCliente();
    QWidget* MontaLista();
    void MontaGrade();
    void MontaGradeLog();
    void LigaEventos();
    void LigaGrade();
    void DefineEstado(bool filtrando);
    TCriteriosAlteracaoCC Criterios();
    // After a search: the rights of the list and the first row's rules.
    void PreparaEdicao();
    // The row the cursor is on: its rules and its log.
    void LinhaMudou();
    void AplicaRegrasLinha();
    TLinhaAlteracaoCC LinhaAtual() const;
    // The grid's customer button: the partner search for the current entry.
    void EscolheCliente();
    void MostraMensagemLog();
    bool FormKeyDown(QKeyEvent* e);
    TdmAlaCcc* m_dm;
    TDireitosAlteracaoCC m_direitos;
    bool m_mostrado = false;
    bool m_percorrendo = false;
    bool m_definindoCliente = false;
};
