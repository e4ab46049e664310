#pragma once
// TfrmDepChe: the MDI window "Cheques Recebidos" (component name "frmDepChe", permission 27
// checked by the menu). Office staff find received cheques by many criteria, see their
// instalments, point-of-sale operations and change log, choose one action for the batch, mark
// and adjust the cheques and confirm; the data and the rules are TdmDepChe's (ZVDCHCTR.h).
//
// Two modes: selection (the criteria panel pnlSelecao, "&Pesquisar") and grid (the result
// side pnlGrid, "&Cancelar" and "O&K"). Keys: F4 searches, F12 confirms, Esc cancels the
// result or, without one, closes the window; Enter moves to the next control outside grids
// and memos, and in the CMC7 box locates the cheque read.
//
// The save dialog of the bank files is a seam: EscolheArquivo answers it in tests (an empty
// name cancels that file).
#include <QStringList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QAction;
class TZGrade;
class TdmDepChe;
struct TCriteriosCheque;

class TfrmDepChe : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDepChe(QWidget* pai = nullptr, TdmDepChe* dm = nullptr);
    ~TfrmDepChe() override;
    TdmDepChe* Dm() const { return m_dm; }

    // The save dialog (title given); empty when cancelled. Unset: the usual dialog, starting
    // in the user's home folder.
    static std::function<QString(const QString& titulo)> EscolheArquivo;

    // ---- selection panel
    QWidget* pnlSelecao;
    QTabWidget* pcSelecao;
    QCheckBox *ckNroDep, *ckPortador, *ckVencDesde, *ckVencAte, *ckDescDesde, *ckDescAte, *ckRecDesde, *ckRecAte;
    QSpinBox* seNroDep;
    QComboBox* ComboPortador;
    QDateEdit *dtVencDesde, *dtVencAte, *dtDescDesde, *dtDescAte, *dtRecDesde, *dtRecAte;
    QLineEdit *edNroBco, *edCodAge, *edNumChe, *edConta, *ed_AgeFil, *edorigemECF, *edPlaca;
    QCheckBox *ck_ExpBradesco, *CheckBoxUsuario, *ckPlaca;
    QComboBox *ComboFilOrigem, *ComboUsuario;
    QCheckBox *ckVendaDesde, *ckVendaAte, *CheckBoxPar, *ckDoc;
    QDateEdit *dtVendaDesde, *dtVendaAte;
    QComboBox *edParFil, *edCODFIL, *ComboCODSER;
    QLineEdit *ComboDlgPar, *DBNOMCLI, *edDoc, *edNUMECF, *edNUMNOT;
    QToolButton* btParceiro;
    QCheckBox *ckFornecedor, *CheckCHRFOR;
    QComboBox* cbfilfor;
    QLineEdit *cbcodfor, *dbNOMFOR;
    QToolButton* btFornecedor;
    QComboBox *DBComboSituacao, *DBComboAcao, *DBComboOrd;
    QCheckBox* cb_ValorCheque;
    QLineEdit *ed_ValorInicial, *ed_ValorFinal;
    QRadioButton *rbTodos, *rbVista, *rbPrazo;
    QPushButton *btCancela, *btPesquisar, *btOK;

    // ---- result side
    QWidget* pnlGrid;
    QTabWidget *pcResultado, *pcDetalhes;
    TZGrade *grdItens, *grdTotais, *grdDetalhe, *gd_Ope, *grdLogChr;
    QToolButton *btParcelas, *bt_InvAcao, *br_MarAcao, *bt_DesAcao, *btFinanceiro, *btReplicar, *btZoom;
    QMenu* pm_Replicar;
    QAction *acReplicar, *acReplicarPortador, *acReplicarFornecedor;
    QWidget* pnlDetalhe;
    QListWidget* lbZoom;
    QPlainTextEdit* DBOBSLOG;
    QComboBox *edCliFil, *cb_filfor;
    QLineEdit *edCliCod, *edCliNome, *cb_seqfor;
    QToolButton* btCliente;
    QLineEdit* edCMC7;
    QPushButton* btLocalizar;
    QProgressBar* pbArquivo;
    QGroupBox* gbPreDesconto;
    QLineEdit *VLRDES, *TAXSER, *VLROPE;
    QPushButton* btCalcula;

    void btPesquisarClick();
    // "O&K": true when the cheques were saved.
    bool btOKClick();
    void btCancelaClick();
    void Encerra();
    void MontaAcoes();
    void AtualizaValorOperacao();
    void btLocalizarClick();
    void btCalculaClick();
    void SelecionaParceiro(bool dialogo);
    void SelecionaFornecedor(const QString& filial, const QString& codigo, QChar modo);
    void ReplicaClick();
    void ReplicaPortadorClick();
    void ReplicaFornecedorClick();
    void TrocaClienteClick(bool dialogo);
    void btFinanceiroClick();
    // Switches a panel's controls off (remembering those already off, per slot 1 or 2) or
    // back on.
    void HabilitaPainelCheques(QWidget* painel, bool habilita, int slot);
    bool Selecionando() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void AtualizaNomeParceiro();
    void AplicaZoom();
    void PreencheZoom();
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    QWidget* MontaAnalitica();
    QWidget* MontaSintetica();
    QWidget* MontaVendas();
    QWidget* MontaFornecedor();
    QWidget* MontaOutros();
    QWidget* MontaBotoes();
    QWidget* MontaResultado();
    QWidget* MontaBarraGrade();
    QWidget* MontaDetalhes();
    QWidget* MontaPreDesconto();
    void MontaGrades();
    void LigaEventos();
    void PreencheListas();
    void AjustaCores(bool grade);
    void ModoGrade(bool grade);
    TCriteriosCheque Criterios() const;
    void LinhaMudou();
    void AtualizaRodapes();
    void GeraArquivos(bool deposito, const QString& lista, const QString& tipcob, const QString& portad, int tipo);
    void AtualizaPeriodo();
    bool FormKeyDown(QKeyEvent* e);
    TdmDepChe* m_dm;
    QStringList m_desabilitados[2];
    bool m_mostrado = false;
};
