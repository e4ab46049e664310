#pragma once
// TfrmFmcPre: the MDI window "Formação de preço pelo custo" (component name "frmFmcPre",
// menu Produtos > Preços > Formação pelo Custo and the tool-bar's "Formação Pelo Custo").
// The analyst finds purchase items ("da Compra") or registered products ("do Cadastro") by
// the conditions of the left panel; the search (F4) computes the average cost of what it
// finds, loads one row per grade item, purchase item and price table, and prepares each
// row's price from the registered profit or markup. In the grid the analyst types a price,
// a profit or a markup (TEdicaoFPV recomputes the row), takes suggestions, accepts rows and
// programs them (F12, "P&rogramar" and its variants) or prints them (F8). The detail pages
// under the grid follow the current row.
//
// States: searching (conditions enabled, the grid's side closed, no rows) and forming (rows
// loaded, conditions locked). A search with rows moves to forming; "&Cancelar" (Esc) and a
// successful programming move back (ReiniciaTela). Esc while searching closes the window;
// closing with accepted rows offers to program them first and always closes.
//
// Opened from the menu (Cria, through the dispatcher), or for a simulation by the product
// register and the bulk maintenance (AbreFormacaoPrecoExterna, AbreFormacaoPrecoReferencias):
// these close an open window, open a new one "do Cadastro" with "Simulação" and search at
// once, without the slow-search question. The unit-level globals below outlive the window.
//
// Data in TdmFmcPre (the start-up module dmFmcPre unless one is given).
#include "ZVUJanelaFPV.h"

#include <QList>
#include <QPair>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QAction;
class TZGrade;
class TZRichEdit;
class TdmFmcPre;
class TzvFiltroData;
class TzvSplitter;
struct TFiltroFmcPre;
struct TZAparenciaCelula;

// The product (filmat, codmat) or grade item (also codcor, codtam) last chosen on the
// "Produto" page.
struct TChaveProdutoFmcPre {
    QString filmat, codmat, codcor, codtam;
};
extern TChaveProdutoFmcPre ProdutoFormacaoPreco;
// 1 while the window serves an external simulation.
extern uint8_t FormacaoPrecoExterna;
// The external entry's references, each quoted, joined by commas ('A1','B2').
extern QString FormacaoPrecoReferencias;

class TfrmFmcPre : public QWidget, public IJanelaFPV {
    Q_OBJECT
public:
    explicit TfrmFmcPre(QWidget* pai = nullptr, TdmFmcPre* dm = nullptr);
    ~TfrmFmcPre() override;
    // The window ready to use (its opening steps run): null, after the error's message,
    // when it cannot be prepared.
    static TfrmFmcPre* Cria(QWidget* pai = nullptr, TdmFmcPre* dm = nullptr);

    TdmFmcPre* Dm() const { return m_dm; }
    // 'L' (Lucro) or 'M' (Markup): how each row's price is prepared.
    char OrigemPreco() const;
    bool Formando() const;

    // IJanelaFPV
    TMPBem* ClassificadorMPBem() override { return m_mpb.get(); }
    bool AplicaMPBem() override { return m_aplicaMPBem; }
    bool PisCofinsSemIcms() override { return m_pisCofinsSemIcms; }
    QString PrePsiUtiliza() override;
    TZQuery& qr_PrePsi() override;

    // Search conditions.
    QWidget* pnPesquisa;
    QGroupBox* gbOrigem;
    QRadioButton *rbCompra, *rbCadastro, *rbTodas, *rbUltima;
    QCheckBox* cdPorSimulacao;
    QComboBox* cbOrigemPreco;
    QTabWidget* pcFiltros;
    QWidget *tsDadosSobre, *tsSituacao, *tsProduto, *tsOrdem;
    QGroupBox *gbFornecedor, *gbDocumento, *gbTabela;
    QCheckBox* ckFornecedor;
    QComboBox* cbFilFor;
    QLineEdit *edCodFor, *edNomFor;
    QToolButton* btFornecedor;
    QComboBox* DBPARUF;
    QCheckBox* ckDocumento;
    QLineEdit *edFilDoc, *edSerie, *edSubserie, *edNumero;
    QComboBox *cbModoTabela, *cbTabela;
    TzvFiltroData* fdDatas;
    QGroupBox *gbDatas, *gbAtualizacao, *gbFormacao;
    QCheckBox *ckAtualizacao, *ckFormacao;
    QDateEdit *deAtuIni, *deAtuFim, *deFormacao;
    QGroupBox *gbProduto, *gbGrade, *gbClasses;
    QCheckBox* ckProduto;
    QComboBox* EdtFilialPro;
    QLineEdit* comboDlgcodigo;
    QToolButton* btProduto;
    QLineEdit *edDesMatPro, *edEspMatPro;
    QCheckBox* ckReferencia;
    QLineEdit* edReferencia;
    QToolButton* btReferencia;
    QLineEdit *edDesMatGra, *edEspMatGra, *edIteDiv, *edIteSub;
    QCheckBox* ckDepartamento;
    QComboBox* cbDepartamento;
    std::array<QCheckBox*, 4> ckClasse{};
    std::array<QComboBox*, 4> cbClasse{};
    QLineEdit *dbPercIni, *dbPercFim;
    QComboBox* DBComboOrd;
    QPushButton* btPesquisar;
    TzvSplitter* spPesquisa;

    // Rows, details and actions.
    QWidget* pnDireita;
    TZGrade* grdItens;
    QToolButton *btZoom, *btDesfaz, *btInverte, *btMarca, *btDesmarca, *btSugestoes;
    QMenu *pmInverte, *pmMarca, *pmDesmarca;
    QTreeWidget* lvZoom;
    QTabWidget* pcDetalhes;
    QWidget *tsCompra, *tsObs, *tsItem, *tsCustoAquisicao, *tsCustoVenda, *tsValoresFinais;
    TZRichEdit* reObs;
    QLabel *lbSubFed, *lbSinalIcm, *lbSinalIcmFre, *lbSinalDes, *lbSinalDesEsp, *lbTextoMPBem;
    QCheckBox* ckIsentoMPBem;
    QToolButton* btAjudaDesEsp;
    QPushButton *btMarkupCadastrado, *btImprimir, *btCancelar;
    QToolButton* btProgramar;
    QMenu* pmProgramar;
    QAction *acProgramar, *acProgramarMarkup, *acProgramarLucro, *acProgramarMarkupLucro;

    // Search (F4) and its look-ups.
    void btPesquisarClick();
    void OrigemDadosClick(QObject* sender);
    void rbUltimaClick();
    void rbTodasClick();
    void SelecionaFornecedor(const QString& filial, const QString& codigo);
    QString ObtemUFFornecedor(const QString& filial, const QString& codigo);
    void SelecionaProduto(const QString& filial, const QString& codigo);
    void SelecionaItemGrade(const QString& referencia);
    void comboDlgcodigoExit();
    void edCodForExit();
    void edReferenciaExit();

    // Rows.
    void ZoomClick();
    void btCancelarClick();
    void ReiniciaTela();
    // "P&rogramar" and its variants; true when stored.
    bool Programa(bool gravaMarkup, bool gravaLucro);
    void ImprimirClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void EntregaCelulaAberta();
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // Layout, one part per function.
    void MontaTela();
    void MontaOrigem(QWidget* pai);
    void MontaDadosSobre();
    void MontaSituacao();
    void MontaProduto();
    void MontaOrdem();
    void MontaGrade(QWidget* pai);
    QWidget* MontaBarraLateral(QWidget* pai);
    void MontaZoom(QWidget* pai);
    void MontaDetalhes(QWidget* pai);
    void MontaPaginaCompra();
    void MontaPaginaItem();
    void MontaPaginaCustoAquisicao();
    void MontaPaginaCustoVenda();
    void MontaPaginaValoresFinais();
    QWidget* MontaBarraInferior(QWidget* pai);
    void Conecta();
    void ConectaCaixas();
    // Opening.
    void FormCreate();
    void FormShow();
    void PreencheCombos();
    void PreencheTabelas();
    // Search steps.
    bool VerificaCondicoes();
    void ConcluiEdicoes();
    bool ConfirmaPesquisa();
    bool VerificaPreenchimento();
    bool MontaFiltro(TFiltroFmcPre& filtro);
    bool AbreLinhas(const TFiltroFmcPre& filtro);
    void PreparaLinhas();
    void ConfiguraCampos();
    void EstadoPesquisa();
    void EstadoFormacao();
    // Check boxes and their controls.
    void HabilitaCaixa(QCheckBox* caixa);
    void AplicaCaixas();
    void ExclusaoProdutoReferencia(QCheckBox* marcada);
    void ModoTabelaAlterado();
    void UFSaida();
    void AlinhaSubserie();
    void AlinhaNumero();
    // Rows.
    void CelulaDigitada(int campo);
    void MostraDetalhado(bool detalhado);
    void AtualizaDetalhes();
    void AtualizaSinais();
    void PintaCelula(const QString& campo, TZAparenciaCelula& a) const;
    void MarcaColuna(int acao, int coluna);
    void Acao(const std::function<void()>& passo);
    QLabel* Valor(QWidget* pai, const char* campo);

    TdmFmcPre* m_dm;
    std::unique_ptr<TMPBem> m_mpb;
    bool m_aplicaMPBem = false;
    bool m_pisCofinsSemIcms = false;
    bool m_detalhado = true;
    bool m_buscando = false;
    bool m_tratandoCelula = false;
    QString m_fornecedorBuscado;
    // The labels of the detail pages by the field they show.
    QList<QPair<QString, QLabel*>> m_valores;
};

extern TfrmFmcPre* frmFmcPre;

// The external entry. The caller has checked the switch (VerificaFormacaoPrecoSimulado) and
// saved its record; these close an open window, open a new one on the session's database
// "do Cadastro" with "Simulação" and search at once:
// - the product register: the product (branch, code) on the "Produto" page;
// - the bulk maintenance: the references of its rows marked for price formation.
// The window opened, or null when it could not be prepared.
TfrmFmcPre* AbreFormacaoPrecoExterna(const QString& filmat, const QString& codmat, TdmFmcPre* dm = nullptr);
TfrmFmcPre* AbreFormacaoPrecoReferencias(const QStringList& referencias, TdmFmcPre* dm = nullptr);
// ZV_CFG.FPV_PRECO_SIMULADO is set; otherwise the warning telling how to set it, and false.
bool VerificaFormacaoPrecoSimulado(TdmFmcPre* dm = nullptr);
