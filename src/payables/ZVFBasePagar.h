#pragma once
// TfrmBasePagar: the layout and way of working the payables windows share (payment,
// scheduling, authorisation, reversal, adjustment). On the left the filter panel
// "Condições de Busca" (supplier, situation rows, document, ordering) with Pesquisar,
// Cancelar and OK below it; on the right the installment grid `grdItens` with its vertical
// toolbar (Zoom first, Financeiro last), the zoom panel and room for a second grid.
//
// How a window plugs in (see TfrmContasAPagar):
//   - derive, set up its data module, then call MontaTela() from its constructor;
//   - Itens(): the installment dataset; MontaGrade(): the columns of grdItens and
//     SetDataSet; ColunasEditaveis(): the columns left editable at each search;
//   - Situacoes()/Ordenacoes(): the rows of FiltroData and the items of DBComboOrd;
//   - MontaCriteriosExtras(): extra panel controls (the payment date) above "Ordenação";
//     MontaBarraExtras(): its own toolbar buttons; MontaAbaixoGrade(): a second grid;
//   - AbreParceiro(): the supplier name of the panel (the data module's Parceiro query);
//   - ValidaPesquisa(): its own checks before "Informe a ordenação!"; ExecutaPesquisa():
//     builds and opens the search (CondicoesParcelas/OrdemParcelas of ZVUBasePagar) and
//     answers the row count; AposPesquisa(): what it does once rows were found;
//   - Grava(): the OK processing (true on success); ConfirmaCancelamento(): the question of
//     Cancelar; FechaDados(): closes its datasets on a reset; HabilitaTrabalho(): its own
//     buttons in either state; CoresCelula(): its cell colours; LinhaMudou(): row changes.
//
// Keys: F4 Pesquisar, F12 OK, Esc Cancelar (closes the window in the search state), Enter
// moves to the next control outside grids and multi-line editors.
#include "ZVUBasePagar.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class TZGrade;
class TZQuery;
class TzvFiltroData;
struct TZAparenciaCelula;

class TfrmBasePagar : public QWidget {
    Q_OBJECT
public:
    // nome: the component name the menu opens ("frmContasAPagar"); titulo: the caption.
    TfrmBasePagar(QWidget* pai, const QString& nome, const QString& titulo);
    ~TfrmBasePagar() override;

    QWidget* pnCriterios = nullptr;
    QCheckBox* CheckBoxPar = nullptr;
    QComboBox* edParFil = nullptr;
    QLineEdit* ComboDlgPar = nullptr;
    QToolButton* ComboDlgParBotao = nullptr;
    QLineEdit* DBNOMPAR = nullptr;
    TzvFiltroData* FiltroData = nullptr;
    QCheckBox* ckDocumento = nullptr;
    QComboBox* edCODFIL = nullptr;
    QLineEdit *edCODSER = nullptr, *edSUBSER = nullptr, *edNUMNOT = nullptr, *edNUMPAR = nullptr;
    QComboBox* DBComboOrd = nullptr;
    QPushButton *btPesquisar = nullptr, *btCancelar = nullptr, *btOK = nullptr;
    TZGrade* grdItens = nullptr;
    QWidget* pnBarraItens = nullptr;
    QToolButton *btZoom = nullptr, *btFinanceiro = nullptr;
    QWidget* pnZoom = nullptr;
    QTreeWidget* lvZoom = nullptr;

    // The search: the panel read, checked, confirmed when it may be long, run; the working
    // state when rows were found.
    void btPesquisarClick();
    // Asks (ConfirmaCancelamento) and goes back to the search state; true when it did.
    bool btCancelarClick();
    // Runs Grava when OK is enabled; back to the search state (ReiniciaTela) when it succeeded.
    bool btOkClick();
    void btZoomClick();
    bool ZoomAtivo() const { return m_zoom; }
    // The supplier search of the panel: with the dialog (both keys empty) or with the typed keys.
    void BuscaParceiro(bool dialogo);
    // 1 enables the filter controls (and those their check boxes turn on), 0 disables them.
    void HabilitaCor(bool habilita);
    // The panel as search criteria (codes padded, document values only when checked).
    TCriteriosParcelas LeCriterios() const;
    // Back to the search state: datasets closed (FechaDados), zoom off, panel enabled.
    virtual void ReiniciaTela();
    // Footers and colours after the totals changed.
    virtual void AtualizaRodapes() {}

protected:
    void MontaTela();

    virtual TZQuery* Itens() const = 0;
    virtual void MontaGrade() = 0;
    virtual QStringList ColunasEditaveis() const = 0;
    virtual QVector<TSituacaoPagar> Situacoes() const { return SituacoesPagamento(); }
    virtual QStringList Ordenacoes() const { return ItensOrdenacaoPagar(); }
    virtual void MontaCriteriosExtras(QGridLayout* /*rodape*/, int& /*linha*/) {}
    virtual void MontaBarraExtras(QVBoxLayout* /*barra*/) {}
    virtual void MontaAbaixoGrade(QVBoxLayout* /*area*/) {}
    virtual bool AbreParceiro(const QString& filcli, const QString& codcli, QString& nome) = 0;
    virtual QString ValidaPesquisa(const TCriteriosParcelas& c) const;
    // Title and kind (MostraMensagem) of the refusal ValidaPesquisa gave (default "Erro", 0).
    virtual QString TituloRecusaPesquisa(int& tipo) const;
    // The message of a search that found nothing.
    virtual QString TextoNadaEncontrado() const;
    // The dataset the zoom panel shows and whose partner columns it hides (default Itens()).
    virtual TZQuery* ItensZoom() const { return Itens(); }
    // The zoom button's hints without their final full stop (scheduling, authorisation, adjustment).
    void DicaZoomSemPonto();
    // Whether the search asks "Pesquisa pedido" first (default: the supplier filter is off).
    virtual bool PerguntaPesquisaLonga(const TCriteriosParcelas& c) const;
    // Origin of the entries "Financeiro" shows for the current row (default "PAG").
    virtual QString OrigemFinanceiro() const;
    virtual int ExecutaPesquisa(const TCriteriosParcelas& c) = 0;
    virtual void AposPesquisa() {}
    virtual bool Grava() = 0;
    virtual bool ConfirmaCancelamento() { return true; }
    virtual void FechaDados() = 0;
    virtual void HabilitaTrabalho(bool /*trabalho*/) {}
    virtual void CoresCelula(const QString& /*campo*/, TZAparenciaCelula& /*aparencia*/) {}
    virtual void LinhaMudou() {}
    // Every key the window sees passes here first (the payment refreshes a button).
    virtual void AoTeclar() {}
    // Closing: after the question on cached changes, before the window goes.
    virtual void AoFechar() {}
    // The question closing asks while cached changes wait for OK.
    virtual QString PerguntaFechamento() const;

    void EstadoTrabalho(bool trabalho);
    void AtualizaZoom();
    // While cells are painted: the cell of that column in the grid's current row.
    bool CelulaSelecionada(const QString& campo) const;

    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void AtualizaDicaZoom();
    QWidget* MontaCriterios();
    QWidget* MontaBotoes();
    QWidget* MontaResultado();
    void LigaEventos();
    void PreparaGrade();
    void MostraPrimeiraVez();
    void AtualizaNomeParceiro(const QString& filcli, const QString& codcli);
    bool FormKeyDown(QKeyEvent* e);
    bool m_mostrado = false;
    bool m_zoom = false;
    bool m_dicaZoomSemPonto = false;
    QString m_chaveAtual;
};

// The branch the user works in (ZV_USU.FILATV), empty when none is set.
QString FilialAtivaUsuario(const QString& filusu, const QString& codusu);
