#pragma once
// TFrmsugcom: "Sugestão de Compra", the modal window of the purchase suggestion over
// TDmsugcom. The purchase-order window (mode 0), the replenishment-order window (mode 1)
// and the stock distribution (mode 2) open it through AbreSugestaoCompra. It has two
// states: filters (the pages "Sugestão", "Produtos", "Outros Filtros" with the ordering
// list, "&Limpar Filtros" and "&Pesquisar") and result (the product grid with its toolbar,
// "Cadastrado" with the ICMS and IPI percentages, "&Cancelar" and "O&K").
//
// The search checks the filters in their fixed order (ValidaFiltrosSugestao), copies them
// into TParametrosSugestao, opens the statement and remembers the filters per mode in the
// local INI (sections "SUGESTAOCOMPRA", "SUGESTAOREPOSICAO", "SUGESTAODISTRIBUI"). OK
// writes the edited last-purchase prices (permission 410) and adds every suggested item to
// the order that opened the window (AdicionaItensPedido), then offers a new search.
//
// Keys, in every control of the window (the grid and its cell editors included): F4 search,
// F12 OK, Esc cancel (result) or close (filters), Enter OK when enabled (outside the grid)
// and otherwise the next control, Ctrl+Left/Right the filter panel.
//
// OK's drop-down is the report menu: "Salva", or "Salva e Imprime" with the templates of
// "Visão por Filial" (folder \SUGVIFIL) and "Visão Geral" (\SUGVIGER). The choice is kept for
// the process (ImprimeAoSalvar, VisaoImpressao): a later plain OK repeats it.
#include <QDialog>
#include <QPair>
#include <QStringList>
#include <QVector>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QToolButton;
class QWidget;
class TDmsugcom;
class TRBPopupMenu;
class TZGrade;
class TfrmPedCompra;
struct TFiltrosSugestao;
struct TParametrosSugestao;

// Opens the suggestion (see the class comment). Without permission 285 the warning is
// shown and nothing opens. pedido: the order window the items go to (modes 0 and 1).
bool AbreSugestaoCompra(bool reposicao, const QString& filialFornecedor, const QString& codigoFornecedor,
                        const QString& filialExcluida, bool distribuicao, double ipi, double icms,
                        TfrmPedCompra* pedido = nullptr);

// The print choice of OK, kept for the whole process: whether OK prints after saving and
// the view printed ("VisaoPorFilial" or "VisaoGeral").
extern bool ImprimeAoSalvar;
extern QString VisaoImpressao;


class TFrmsugcom : public QDialog {
    Q_OBJECT
public:
    explicit TFrmsugcom(QWidget* pai = nullptr, TDmsugcom* dm = nullptr);
    ~TFrmsugcom() override;

    TDmsugcom* Dm() const { return m_dm; }
    int Modo() const { return m_modo; }
    // Prepares a showing: mode, caller's supplier and excluded branch, ICMS/IPI presets.
    void Prepara(int modo, const QString& filfor, const QString& codfor, const QString& excluida, double ipi, double icms,
                 TfrmPedCompra* pedido);
    bool EstadoResultado() const { return m_resultado; }
    // Ends a showing (the column choice saved, the datasets closed).
    void done(int resultado) override;

    // The local INI section of the mode.
    QString SecaoSugestao() const;

    // Filters.
    QWidget *pnFiltros, *pnResultado;
    QTabWidget* PCTipo;
    QWidget *tsSugestao, *tsProdutos, *tsOutros;
    QComboBox *Cmbcomparativo, *CmbSaldo, *ComboFil, *DBComboOrd;
    QDateEdit *DtEstoque, *dtVenDe, *dtVenAte, *dtProporcionalIni, *dtProporcionalFim, *dtDatDesde;
    QLineEdit *edHorDe, *edHorAte, *edHorDesde, *edCrescimento;
    QCheckBox *CheckBoxFil, *cb_DiasSemPromocao, *CheckBoxConsiderarTransfVenda, *ck_TransferenciasNaSugestao,
        *CheckBoxGiroEstoque, *CheckBoxMesAtual;
    QSpinBox* seMeses;
    QCheckBox* CheckBoxDepto;
    QComboBox* ComboDepto;
    std::array<QCheckBox*, 4> CheckBoxClasse;
    std::array<QComboBox*, 4> ComboClasse;
    QCheckBox *CheckBoxFornecedor, *CheckBoxMarca, *ck_Classe, *ck_Abc, *ck_Xyz;
    QComboBox *edFornecedorFil, *edMarcaFil, *cbFilcla, *cb_Abc, *cb_Xyz;
    QLineEdit *ComboDlgFornecedor, *ComboDlgMarca, *cbdSeqcla, *DBNOMFOR, *DBNOMMAR, *edDescla;
    QToolButton *btFornecedor, *btMarca, *btClassificacao;
    QLineEdit *edMarIni, *edMarCon, *edProdutoInicia, *edProdutoCom;
    QComboBox *luTPR1, *luTPR2;
    QCheckBox* CBOrdemFornecedor;
    QLineEdit *edOrdFornecedor_de, *edOrdFornecedor_ate;
    QCheckBox* ckMultEstoques;
    QListWidget* lbEstoques;
    QLabel* lbEstoquesSelecionados;
    QToolButton *btMarcaEstoques, *btDesmarcaEstoques, *btInverteEstoques;
    QCheckBox *chkProdDes, *chkFORLIN, *chPedAberto, *chkSemSaldoDeposito, *chkSemNecessidade, *chkDepositoAbaixoMinimo,
        *ckReposicaoParaQtdMin;
    QToolButton *btLimpar, *btPesquisar;
    // Result.
    TZGrade* Gridprodutos;
    QToolButton *btZoom, *btHistorico, *btFiltrar, *btEstoque, *bt_Tracking, *btCancelar, *btOK;
    TRBPopupMenu* pmOK;
    QMenu* pmColunas;
    QAction *MenuSalva, *MenuSalvaImprime, *VisaoPorFilial, *VisaoGeral;
    QWidget* pnZoom;
    QLabel* lbZoom;
    QCheckBox* ckCadastrado;
    QSpinBox *seICMS, *seIPI;
    // The stock position of the current product per branch, below the result grid.
    QSplitter* spSaldo;
    TZGrade* grdSaldo;

    // The operations, as the controls run them.
    void btPesquisarClick();
    void btOKClick();
    void btCancelarClick();
    void btLimparClick();
    void btZoomClick();
    void btHistoricoClick();
    void btFiltrarClick();
    void bt_TrackingClick();
    void CmbcomparativoChange();
    // OK's menu: "Salva", and a print entry (a "Padrão" or a template of a view).
    void MenuSalvaClick();
    void ImprimeClick(QAction* item);
    // Adds the result to the order window (mode 0 and 1).
    void AdicionaItensPedido(TfrmPedCompra& pedido);
    // Distribution mode: one product row per change of reference and one need row per
    // result row into the stock distribution's datasets.
    void TransfereDistribuicao();
    // The printout in the view of VisaoImpressao, and the filter lines printed with it.
    void ImprimeSugestao();
    QStringList DescreveFiltros() const;
    // The stock panel: shown (built for the current product) or hidden; refreshed on every
    // row change while shown; its footers.
    void btEstoqueClick();
    void AtualizaSaldo();
    void grdSaldoUpdateFooter();
    bool SaldoVisivel() const { return m_saldoVisivel; }
    // Totals of the panel: per sub-stock kind QTDn, RESn, SLDn, and TOTCOM, TOTFRE, TOTREP,
    // QTDPED.
    struct TTotaisSaldo {
        QVector<double> Quantidade, Reserva, Saldo;
        double TotalCompra = 0, TotalFrete = 0, TotalReposicao = 0, Pedido = 0;
    };
    const TTotaisSaldo& TotaisSaldo() const { return m_totais; }
    // The filters as the checks read them, and as the search copies them.
    TFiltrosSugestao LeFiltrosTela() const;
    void GravaFiltros();
    void LeFiltros();
    // The number of marked sub-stocks caption (empty when none).
    QString TextoEstoquesSelecionados() const;
    // Whether a result row is drawn in bold (tracking signal out of -4 to 4).
    bool LinhaDestacada() const;
    static const QStringList& ColunasFixas();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void reject() override;

private:
    void MontaTela();
    QWidget* MontaPaginaSugestao();
    QWidget* MontaPaginaProdutos();
    QWidget* MontaPaginaOutros();
    QWidget* MontaResultado();
    void LigaEventos();
    void FormShow();
    void PreencheListas();
    void HabilitaEtapa(bool resultado);
    void AjustaControlesFiltro();
    void AplicaPredefinicoes(bool leFiltros);
    void PreparaEstoqueMaximo();
    void LimpaGrupo(QCheckBox* caixa);
    void PreparaResultado(const TParametrosSugestao& p);
    void TitulosColunas(const TParametrosSugestao& p);
    void MostraFalha(const QString& mensagem, int pagina, const QString& controle);
    void SaiDoCodigoFornecedor();
    void SaiDoCodigoProdutor();
    void SaiDaClassificacao();
    void AtualizaZoom();
    void AtualizaMenuColunas();
    void MarcaEstoques(int modo); // 0 all, 1 none, 2 invert
    // A key pressed in the window or one of its controls; true when the window took it.
    bool TrataTecla(QKeyEvent* e, QWidget* alvo);
    void AplicaZoom();
    void TitulosDeGrupo();
    void LegendasMenuOK();
    void TotalizaSaldos();
    void MontaColunasSaldo();
    void GravaEstoques();

    TDmsugcom* m_dm;
    int m_modo = 0;
    QString m_filfor, m_codfor, m_excluida;
    TfrmPedCompra* m_pedido = nullptr;
    bool m_resultado = false;
    bool m_zoom = false;
    bool m_destaca = false;
    bool m_ok = false;
    double m_mesesPesquisa = -1;
    bool m_saldoVisivel = false;
    TTotaisSaldo m_totais;
    QStringList m_tiposEstoque;
};

extern TFrmsugcom* Frmsugcom;
TFrmsugcom* CriaFrmsugcom();
