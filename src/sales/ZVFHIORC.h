#pragma once
// TfrmHistoricoOrcamento: the MDI window "Movimentação de DAV - PAF/ECF Requisito XXVI"
// (component name "frmHistoricoOrcamento", menu Parceiro > "Movimentação de DAV", permission
// 324 checked by the menu). Office staff find DAVs by situation (of the DAV, of a manifest or
// of a separation), seller, period, customer, DAV, region and title, and follow the current
// one on four tabs: its items (ticked for the print), the notes that billed it and those
// derived from them (one opens in the note window through "Consulta nota"), the manifests
// with their items, and the separations. "Imprimir" prints the ticked items as the
// "DOCUMENTO AUXILIAR DE VENDA" (TfrmImpMovDav, ZVRHIORC.h).
//
// The window makes its own TdmHistoricoOrcamento and frees it when closed. Two states:
// filters (filters and "Pesquisar" on) and result (the reverse; "Cancelar" or Esc goes
// back). F4 searches, Esc cancels the result or closes the window, Enter moves on (not in
// grids). Shown with a DAV key as the history reference (ObtemReferenciaHistorico), it
// searches that DAV at once.
#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class TdmHistoricoOrcamento;
class TFRMRELATORIOS;
class TfrmImpMovDav;
class TRBPopupMenu;
class TZGrade;
struct TFiltroHistoricoOrcamento;

class TfrmHistoricoOrcamento : public QWidget {
    Q_OBJECT
public:
    explicit TfrmHistoricoOrcamento(QWidget* pai = nullptr);
    ~TfrmHistoricoOrcamento() override;
    TdmHistoricoOrcamento* Dm() const { return m_dm; }

    // Filters.
    QCheckBox *chSitDav, *chSitRomaneio, *chSitSeparacao, *chVendedor, *chPeriodo, *chDav, *chRegiao, *chTitulo;
    QComboBox *cbSitDav, *cbSitRomaneio, *cbSitSeparacao, *cbVendedor, *cbFilCli, *cbFilDav, *cbRegiao, *cbTitulo;
    QDateEdit *edDe, *edAte;
    QLineEdit *edCodCli, *edNomCli, *edUltNom, *edNumDav;
    QToolButton *btCliente, *btDav;
    QPushButton *btPesquisar, *btCancelar;
    // Result.
    TZGrade *grdOrcamento, *grdItens, *grdNotas, *grdRomaneios, *grdItensRomaneio, *grdSeparacoes;
    QTabWidget* pcDetalhes;
    QWidget *tsItens, *tsNotas, *tsRomaneios, *tsSeparacoes;
    QToolButton *bt_MarcarTodos, *bt_DesmarcarTodos, *bt_InverteSelecao, *btImprimir, *btConsultaNota;
    QToolBar* tbNotas;
    TRBPopupMenu* pmImprimir;
    QAction* Padrao;

    void btPesquisarClick();
    void btCancelarClick();
    // Leaving the code (saindo) clears the customer when branch or code is empty; the
    // button searches in any case.
    void SelecionaCliente(bool saindo = true);
    void LocalizaDav();
    void EdNumDavExit();
    void btConsultaNotaClick();
    void btImprimirClick();
    void qrOrcamentoAfterScroll();
    bool EmResultado() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QWidget* CriaFiltros();
    QWidget* CriaSituacoes(QWidget* pai);
    QWidget* CriaClienteDav(QWidget* pai);
    QWidget* CriaResultado();
    void CriaAbaItens();
    void CriaAbaNotas();
    void CriaAbaRomaneios();
    void CriaAbaSeparacoes();
    void ConfiguraGrades();
    void LigaEventos();
    void FormShow();
    void AbreChaveHistorico();
    void HabilitaFiltro(QCheckBox* caixa);
    void EstadoResultado(bool resultado);
    bool ChecaFiltros();
    TFiltroHistoricoOrcamento Filtro() const;
    void VinculaRomaneios();
    void FormataOrcamentos();
    void AtualizaTotal();
    bool TeclaJanela(QKeyEvent* k, QObject* objeto);
    void DescartaImpressao(const QList<QPointer<TFRMRELATORIOS>>& antes, const QPointer<TfrmImpMovDav>& holder,
                           const QString& erro);

    TdmHistoricoOrcamento* m_dm;
    QWidget* m_filtros = nullptr;
    QWidget* m_holder = nullptr;
    bool m_mostrado = false;
};
