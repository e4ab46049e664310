#pragma once
// TFrmSuspCC: the MDI window "Suspensão de Lançamentos em Conta Corrente" (component name
// "frmSuspCC", permission 97 checked by the menu). Finance staff list current-account entries
// by customer, dates, status, account type, branch and billing, suspend or release them, and
// say whether each updates the limit balance.
//
// Two states: filtering (filters enabled, "Pesquisar" only) and editing (list open, filters
// greyed, "OK", "Cancelar" and "Financeiro"). In the list only "Situação" and "Atualiza limite
// de saldo?" can be changed, by the rules of ZVUContaCorrente.h; a refused status change
// shows its text and cancels the row's edit. "OK" writes every change in one transaction.
// Keys: F4 searches, F12 saves, Esc cancels the list or, without one, closes the window;
// Enter moves to the next control outside the grid.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class TZField;
class TZGrade;
class TdmSuspCC;
struct TCriteriosSuspensaoCC;

class TFrmSuspCC : public QWidget {
    Q_OBJECT
public:
    explicit TFrmSuspCC(QWidget* pai = nullptr, TdmSuspCC* dm = nullptr);
    ~TFrmSuspCC() override;
    TdmSuspCC* Dm() const { return m_dm; }

    // ---- "Opções de Pesquisa"
    QWidget* pnOpcoes;
    QCheckBox* chkcliente;
    QComboBox* cbfilcli;
    QLineEdit* cdcliente;
    QToolButton* cdclienteBotao;
    QLineEdit *edNomCli, *edUltNom;
    QCheckBox *ChkRlzDesde, *ChkRlzAte;
    QDateEdit *DtRlzDesde, *DtRlzAte;
    QCheckBox* chkStatus;
    QComboBox* cbSituacao;
    QCheckBox* chkTipoConta;
    QComboBox* lctipccc;
    QCheckBox* chkFilcli;
    QComboBox* cbFilial;
    QComboBox* cb_Ordem;
    QCheckBox* ch_Fatura;
    QComboBox* cb_Fatura;
    QPushButton *btPesquisar, *btCancelar, *btOK, *btFinanceiro;
    TZGrade* gdLancamentos;

    void btPesquisarClick();
    void btCancelarClick();
    // "OK": true when the changes were written.
    bool btOKClick();
    void btFinanceiroClick();
    // The customer look-up of the filter (the button opens the dialog; leaving the code field
    // looks the typed key up).
    void BuscaCliente(bool dialogo);
    bool Filtrando() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    QWidget* MontaCliente();
    QWidget* MontaDatas();
    QWidget* MontaOutrosFiltros();
    QWidget* MontaBotoes();
    void MontaGrade();
    void LigaEventos();
    void DefineEstado(bool filtrando);
    TCriteriosSuspensaoCC Criterios() const;
    void LimpaCliente();
    // The rules of the row the cursor is on: which of its cells may change.
    void AtualizaLinha();
    // A new status of the current row: the refusals, or ATULIM's follow-up.
    void SituacaoAlterada(TZField& campo);
    bool FormKeyDown(QKeyEvent* e);
    TdmSuspCC* m_dm;
    bool m_mostrado = false;
    bool m_tratandoSituacao = false;
};
