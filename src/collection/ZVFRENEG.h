#pragma once
// TfrmRenegocia ("frmRenegocia", "Manutenção de Renegociação", permission 141 checked by the
// menu): a collection clerk picks a customer, marks whole sales whose open instalments are to
// be renegotiated, chooses a renegotiation plan, adjusts its terms within the plan's limits
// (beyond them with permission 213) and saves: a new title sale with the new instalments
// replaces the old ones in one transaction, and the term may be printed.
//
// The data and the flow live in Tdmrenegocia (ZVDRENEG.h), the rules in ZVDRENEGRegras.h;
// this window holds the controls and hands each event over. Keys: F12 OK, F11 Imprimir, Esc
// Desfaz (or closes the window when there is nothing to undo); Enter moves to the next control
// outside grids. "Salva e Imprime", once chosen, stays on until the program ends.
#include <QWidget>

class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TRBPopupMenu;
class TZGrade;
class Currency;
class Tdmrenegocia;
struct TDialogoRenegocia;

class TfrmRenegocia : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRenegocia(QWidget* pai = nullptr, Tdmrenegocia* dm = nullptr);
    ~TfrmRenegocia() override;
    Tdmrenegocia* Dm() const { return m_dm; }

    // customer group "Cliente:"
    QComboBox* edParFil;
    QLineEdit* ComboDlgPar;
    QToolButton* ComboDlgParBotao;
    QLineEdit *DBNOMPAR, *DBULTNOM;
    QToolButton *btImprimir, *btDesfaz, *btOk;
    TRBPopupMenu* PopupMenuPrincipal;
    QAction *MenuItemSalva, *MenuItemSalvaImprime, *Padrao;
    // terms group "Condições de Renegociação:"
    QGroupBox* gbCondicoes;
    QComboBox* cb_Plano;
    QLineEdit *DBVLRDES, *dbVTAXDES, *DBVLRENT, *DBQTDPAR, *DBVLRPAR, *edTotal;
    QLabel* DBTAXDES;
    QDateEdit *ed_PriPar, *ed_SegPar;
    // grids
    TZGrade *grdVendas, *grdRenegociacao, *grdParcelas, *grdItens, *grdAposReneg;
    QTabWidget* pcRenegociacao;
    QComboBox *cb_Codser, *cb_Codctr;

    // ---- customer and sales
    void CarregaCliente(bool dialogo);
    // The "Renegociar" box of sale row `linha` (0-based) set by the user.
    void MarcaVenda(int linha, bool marcada);
    void SugereSerie();
    // ---- plan and terms (leaving each box)
    void cb_PlanoClick(int indice);
    void DBVLRENTExit();
    void DBQTDPARExit();
    void DBVLRPARExit();
    void DBVLRDESExit();
    void dbVTAXDESExit();
    void ed_PriParChange();
    void ed_PriParExit();
    void ed_SegParExit();
    // ---- toolbar
    void btOKClick();
    void btImprimirClick();
    void PadraoClick(const QString& caminhoModelo = QString());
    void btDesfazClick();
    void LimpaRenegociacao();
    // Save and print chosen in this run of the program.
    static bool SalvaEImprime();
    static void DefineSalvaEImprime(bool ligado);
    // True while the current run prints only.
    bool ImprimindoSomente() const { return m_somenteImprime; }

protected:
    void keyPressEvent(QKeyEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;
    void showEvent(QShowEvent* ev) override;

private:
    void CriaCliente();
    void CriaCondicoes();
    void CriaGrades();
    void CriaSerie();
    void MontaMenu();
    void MostraPlano();
    void MostraEstado();
    TDialogoRenegocia Dialogo();
    bool LeTermo(QLineEdit* caixa, const char* campo, Currency& valor);
    bool m_marcando = false;
    bool m_saidaCodigoDesligada = false;
    bool m_somenteImprime = false;
    bool m_ajustando = false;
    bool m_preparada = false;
    QString m_caminhoModelo;
    Tdmrenegocia* m_dm;
};
