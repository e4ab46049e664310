#pragma once
// TfrmContasAReceber: the MDI window "Recebimento de Contas" (component name
// "frmContasAReceber", permission 17 checked by the menu). The finance staff find open sales
// instalments by partner, document, dates, bearer, our number or indicator, see each one
// corrected to the receipt date, mark them, adjust amount, fee, balance and bearers, and
// post them in one go.
//
// Two states: criteria (criteria panel enabled, only "&Pesquisar") and result (criteria
// greyed, grid and its toolbar enabled, "O&K" and "&Cancelar"). Keys: F4 searches, F12
// posts, Esc cancels the result or, without one, closes the window; Enter moves to the next
// control outside grids and memos.
//
// The search, marking, zoom and footers live in ZVFBXCTR.cpp; the cell editing, the bearer
// replicate and the posting in ZVFBXCTRBaixa.cpp.
#include <QMap>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TZGrade;
class TzvFiltroData;
class TdmContasAReceber;
struct TCriteriosRecebimento;

class TfrmContasAReceber : public QWidget {
    Q_OBJECT
public:
    explicit TfrmContasAReceber(QWidget* pai = nullptr, TdmContasAReceber* dm = nullptr);
    ~TfrmContasAReceber() override;
    TdmContasAReceber* Dm() const { return m_dm; }

    // ---- criteria ("Condições de Busca")
    QWidget* pnCriterios;
    QCheckBox* ckParceiro;
    QComboBox* edParFil;
    QLineEdit* ComboDlgPar;
    QToolButton* ComboDlgParBotao;
    QLineEdit *DBNOMPAR, *DNULTNOM;
    QComboBox* edCODFIL;
    QLineEdit *edCODSER, *edSUBSER, *edNUMNOT, *edNUMPAR;
    TzvFiltroData* FiltroData;
    QCheckBox* ckPortador;
    QComboBox* ComboPortador;
    QCheckBox* ckNosNum;
    QLineEdit* ednosnum;
    QCheckBox* ckIndicador;
    QComboBox* edFilInd;
    QLineEdit* ComboDlgInd;
    QToolButton* ComboDlgIndBotao;
    QLineEdit *DBNOMCLIIND, *DBULTNOMIND;
    QDateEdit* DtPgto;
    QComboBox* DBComboOrd;
    QPushButton *btPesquisar, *btCancelar, *btOK;

    // ---- result
    QToolButton *btZoom, *btInverter, *btMarcarTodos, *btDesmarcarTodos, *btFinanceiro, *btReplicar;
    QMenu* pmReplicar;
    QAction *miReplicarTodos, *miReplicarMarcados;
    TZGrade* grdItens;
    QWidget* pnDetalhe;
    QTreeWidget* lvParceiro;

    // ---- search and selection (ZVFBXCTR.cpp)
    void BuscaParceiro(bool dialogo);
    void BuscaIndicador(bool dialogo);
    void btPesquisarClick();
    void btCancelarClick();
    // The "Receber" check box of the current row changed by the user (checks the branch).
    void MarcaLinhaAtual(bool marcar);
    void InverterClick();
    void MarcarTodosClick();
    void DesmarcarTodosClick();
    void ZoomClick();
    void FinanceiroClick();
    // Recomputes the footers over the marked rows.
    void AtualizaRodapes();
    // The footer text of a column ("" when it has none).
    QString TextoRodape(const QString& campo) const;
    // Back to the criteria state (detail off, result closed, criteria enabled and coloured).
    void ReiniciaTela();
    bool Zoom() const { return m_zoom; }
    // Set while the current row is a marked open row; cleared by a search and a posting.
    bool DadosAlterados = false;
    // True when the grid's column of `campo` is open for editing on the current row.
    bool CampoEditavelLinha(const QString& campo) const;

    // ---- editing and posting (ZVFBXCTRBaixa.cpp)
    // Opens the editable columns of the current row when it is a marked open row (and sets
    // DadosAlterados); refreshes the detail panel.
    void AtualizaEdicaoLinha();
    // "O&K": validates and posts; true when the receipts were posted.
    bool btOKClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    bool FormKeyDown(QKeyEvent* e);
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    struct TPassagemMarcacao;
    void MontaTela();
    QWidget* MontaParceiro();
    QWidget* MontaDocumento();
    QWidget* MontaSituacao();
    QWidget* MontaIndicador();
    QWidget* MontaRodapeCriterios();
    QWidget* MontaBotoes();
    QWidget* MontaResultado();
    void MontaGrade();
    void LigaEventos();
    void HabilitaCriterios(bool habilita);
    TCriteriosRecebimento Criterios() const;
    static bool DataPreenchida(const QDateEdit* d);
    void MostraResultado();
    void AtualizaDetalhe();
    void AtualizaNomes();
    // The branch rule for marking a row of `filialLinha` in one pass of marks: true when the
    // row may be marked (warnings and the first refusal counted in `p`, shown when `mostra`).
    bool ConfirmaMarcaOutraFilial(const QString& filialLinha, TPassagemMarcacao& p, bool mostra);
    // After the user changed the mark of row `linha`: the branch check, then the refresh.
    void MarcaLinha(int linha, bool marcar);
    void AposMarcacao();
    void MarcacaoEmMassa(bool inverte);
    void ConfiguraEdicaoBaixa();
    TdmContasAReceber* m_dm;
    bool m_mostrado = false;
    bool m_zoom = false;
    bool m_marcando = false;
    QString m_filialFixa;
    QMap<QString, QString> m_rodapes;
};
