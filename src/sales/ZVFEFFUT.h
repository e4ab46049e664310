#pragma once
// TfrmEfetivaEntregaFutura: the MDI window "Efetivação de Entrega Futura" (component name
// "frmEfetivaEntregaFutura", permission 250 checked by the menu). Staff find the sale items sold
// for future delivery (DAV items of type '5') and, per item, release a quantity for delivery
// ("Quantidade a Entregar"), move it to another delivery type, change the delivery address or
// choose the lot; "O&K" writes every ticked item in one transaction.
//
// Two states: criteria (filters and "&Pesquisar" enabled) and edit (grid, its toolbar,
// "&Cancelar" and "O&K"). Every confirmation, saved or not, ends back in the criteria state with
// the grid's edits dropped. Keys: F4 searches, F12 confirms, Esc cancels the edit or, without one,
// closes the window; Enter moves to the next control outside the grid.
//
// The criteria and the search live in ZVFEFFUT.cpp; the grid and its row rules in
// ZVFEFFUTGrade.cpp; the confirmation and the split in ZVFEFFUTGrava.cpp.
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QItemSelectionModel;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;
class TZField;
class TZGrade;
class TzvFiltroData;
class TdmEfetivaEntregaFutura;
struct TCriteriosEntregaFutura;

class TfrmEfetivaEntregaFutura : public QWidget {
    Q_OBJECT
public:
    explicit TfrmEfetivaEntregaFutura(QWidget* pai = nullptr, TdmEfetivaEntregaFutura* dm = nullptr);
    ~TfrmEfetivaEntregaFutura() override;
    TdmEfetivaEntregaFutura* Dm() const { return m_dm; }

    QWidget* lpFiltros;
    QCheckBox* CheckBoxPar;
    QComboBox* edParFil;
    QLineEdit* ComboDlgPar;
    QToolButton* btParceiro;
    QLineEdit *DBNOMPAR, *DNULTNOM;
    QCheckBox* ckDocumento;
    QComboBox* edCODFIL;
    QLineEdit *edCODSER, *edNUMECF, *edNUMNOT;
    TzvFiltroData* FiltroData;
    QCheckBox* ck_previsao;
    QDateEdit *DataInicial, *DataFinal;
    QComboBox* cbOrdenacao;
    QPushButton *btPesquisar, *btCancelar, *btOk;
    QWidget* ToolBar;
    QToolButton *tbInverte, *tbMarcaTodos, *tbDesmarcaTodos, *tbConsultaNota, *bt_replicar;
    QMenu* pm_Replicar;
    QAction *ReplicaremTodos1, *Replicarparamarcados1;
    TZGrade* gridEntrega;
    // The delivery types (domain 82): the grid's editor offers the five a future delivery may take.
    QComboBox* cb_TipEnt;

    bool SubsttFut() const { return m_substtFut; }
    bool IcmsEfet() const { return m_icmsEfet; }

    // ---- criteria and search (ZVFEFFUT.cpp)
    void SelecionaParceiro(const QString& filial, const QString& codigo);
    void btPesquisarClick();
    void btCancelarClick();
    void HabilitaEdicao(bool editando);
    TCriteriosEntregaFutura Criterios() const;

    // ---- grid (ZVFEFFUTGrade.cpp)
    void tbInverteClick();
    void tbMarcaTodosClick();
    void tbDesmarcaTodosClick();
    void tbConsultaNotaClick();
    void pm_ReplicarPopup();
    // todos: every row ("Replicar para Todos" and the button); otherwise the rows ticked in "Replicar".
    void ReplicaremTodos1Click(bool todos = true);
    // The lot choice: porGrade when the grid reports a typed lot number, else the cell's button.
    void db_NUMLOTCustomDlg(bool porGrade);
    void LimpaLote();
    void VerificaSaldoLote();

    // ---- confirmation (ZVFEFFUTGrava.cpp)
    void btOkClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    QWidget* MontaCriterios();
    QWidget* MontaBotoes();
    QWidget* MontaFerramentas();
    void LigaEventos();
    // ---- grid (ZVFEFFUTGrade.cpp)
    void MontaGrade();
    void PreparaCampos();
    void gridEntregaFieldChanged(TZField& f);
    void RegraEntregar();
    void RecalculaLinha();
    void SaiDaGrade(QWidget* botao);
    void EnderecoAlterado();
    void LinhaMudou();
    void DefineSemEvento(const char* campo, const QVariant& valor);
    void MarcaTodos(int modo);
    // ---- confirmation (ZVFEFFUTGrava.cpp)
    bool ValidaMarcadas();
    void MarcaVolumes(const QVariantMap& linha);
    void GravaMarcadas();
    void AlteraEnderecoEntrega(const QVariantMap& linha);
    void AlteraTipoEntrega(const QVariantMap& linha);
    void FimConfirmacao();
    QVariantMap LinhaAtual() const;

    QPointer<TdmEfetivaEntregaFutura> m_dm;
    bool m_mostrado = false;
    bool m_substtFut = false;
    bool m_icmsEfet = false;
    int m_semEvento = 0;
    bool m_confirmando = false;
    bool m_saindoParceiro = false;
    QPointer<QItemSelectionModel> m_selecao;
};
