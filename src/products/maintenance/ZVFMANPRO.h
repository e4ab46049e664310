#pragma once
// TfrmManPro: the MDI window "Manutenção de Produtos" (component name "frmManPro", menu
// Produtos > Manutenção, action acManutencaoProdutos). Product staff narrow the catalogue in
// the filter panel on the left (tabs "&Geral", "&Produto" and "Impostos &Estaduais") and one
// search ("&Pesquisar", F4) fills the seven result tabs on the right (grade items, products,
// balances, supplier links, prices, state taxes, supplier taxes) with the rows of the same
// products, each in its grid over a result set of TdmManPro.
//
// Two modes (HabilitaEdicao): filtering (filter panel and "&Pesquisar" enabled; OK, Cancel,
// the marking buttons and the grade, balance, supplier and price grids disabled) and editing
// (the reverse) after a search that found rows. Rows are marked ("Replicar") on the active
// tab with the toolbar on the right; a marked row counts as a changed row of its set. Cancel
// asks before dropping changes of the grade, balance or price set and returns to filtering.
// When the data-exchange rules forbid changing products at this installation, every search
// ends with the right panel locked but for Cancel. Closing drops unsaved changes silently.
//
// Keys: F4 search, F12 OK, Esc Cancel (or close when Cancel is off), Enter OK while results
// are open and OK is on, otherwise Enter moves to the next control (not in grids).
//
// The files: ZVFMANPRO.cpp (frame, modes, marking, Cancel, tabs, keys, closing),
// ZVFMANPROFiltros.cpp (filter panel, its switching, look-ups and checks),
// ZVFMANPROPesquisa.cpp (the search), ZVFMANPROGrades.cpp (grids, editors, formats),
// ZVFMANPROReplica.cpp (replicate, the replacement-cost adjustment, the price formation call),
// ZVFMANPROGrava.cpp (the save), ZVFMANPROEdicaoGrade.cpp (the rules of typed cells: wiring,
// grade, supplier, price and balance grids) and ZVFMANPROEdicaoProduto.cpp (product, state-tax
// and supplier-tax grids).
#include <QStringList>
#include <QWidget>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QModelIndex;
class TZField;
class TZGrade;
class TZQuery;
class TdmManPro;
struct TFiltroManPro;
struct TPainelManPro;
struct TZAparenciaCelula;
enum class TConjuntoManPro;

class TfrmManPro : public QWidget {
    Q_OBJECT
public:
    explicit TfrmManPro(QWidget* pai = nullptr, TdmManPro* dm = nullptr);
    ~TfrmManPro() override;
    // The window as the menu opens it: null, after "Não foi possível preparar os filtros."
    // (title "Erro"), when the class names of the configuration cannot be read.
    static TfrmManPro* Cria(QWidget* pai = nullptr, TdmManPro* dm = nullptr);

    TdmManPro* Dm() const { return m_dm; }
    // Whether product rows may be changed at this installation (exchange rule "PRO", change).
    bool PodeAlterarProdutos() const { return m_podeAlterar; }
    bool EmEdicao() const { return m_edicao; }

    // ------------------------------------------------ left: the filter panel
    QWidget* pnlEsq;
    QTabWidget* pc_Filtros;
    QWidget *tabGeral, *tabOutrosFiltros, *tabImpostosEstaduais;
    QPushButton* bt_Pesquisar;
    // "&Geral"
    QGroupBox *grbREFBAS, *grbNomeProd, *gb_Espec, *grbMarca, *rgAtivos, *gbFilial;
    QCheckBox *ckREFBAS, *ckRefpro, *ckFilial, *ckEstoque;
    QLineEdit *edREFBAS, *edREFPRO, *edProdutoInicia, *edProdutoCom, *ed_EspIni, *ed_EspCon, *edMarIni, *edMarCon;
    QRadioButton *rbTodos, *rbAtivos, *rbDesativados;
    QButtonGroup* grupoAtivos;
    QComboBox *dbFilial, *cbEstoque;
    // "&Produto"
    QGroupBox* grbOutrosFiltros;
    QCheckBox *CheckBoxDepto, *CheckBoxMarca, *ck_cla, *ck_lpc, *ck_Fornecedor, *ck_codniv, *ck_CODNCM, *ck_NCMDesativado,
        *ck_SemNCM;
    QCheckBox* CheckBoxClasse[4];
    QComboBox* ComboClasse[4];
    QLabel* DBTextClass[4];
    QComboBox *ComboDepto, *edMarcaFil, *cb_filcla, *cb_lpc, *cb_filfor, *cb_codniv;
    // The code fields and their dialog buttons.
    QLineEdit *ComboDlgMarca, *cb_seqcla, *cd_CODFOR, *cd_CODNCM;
    QToolButton *ComboDlgMarcaBotao, *cb_seqclaBotao, *cd_CODFORBotao, *cd_CODNCMBotao;
    QLineEdit *DBNOMMAR, *ed_descla, *ed_nomfor;
    // "Impostos &Estaduais"
    QGroupBox* gbImpostosEstaduais;
    QCheckBox *ck_UfImpEst, *DBREGESP, *ck_AliquotaICMSImpEst, *ck_AliquotaEspImpEst, *ck_ProdSubstImpEst, *ck_RetencaoImpEst,
        *ck_ReducaoEst7ImpEst, *ck_ReducaoEst12ImpEst, *ck_LucroSubsImpEst, *ck_SituacaoTributariaImpEst, *ck_CfopProdImpEst,
        *CheckBoxMVA, *ck_MvaComp4ImpEst, *ck_MvaComp7ImpEst, *ck_MvaComp12ImpEst, *ck_PERFCP;
    QComboBox *DBUF, *DBALIQICMS, *DBALIQESP, *DBPRODSUBS, *DBRETENCAOME, *DBREDUCAO7, *DBREDUCAO12, *DBLUCSUBS, *DBSITTRIB,
        *DBCFOPPROD;
    QLineEdit *edMVAFiltro1, *edMVAFiltro2, *edtMVACOMP4, *edtMVACOMP7, *edtMVACOMP12, *edtPERFCP;

    // ------------------------------------------------ right: results, toolbar, buttons
    QWidget* pn_Dir;
    QTabWidget* pc_Tabelas;
    QWidget *tabGrade, *tabProdutos, *tabSaldo, *tabFornecedor, *tabPrecos, *tabImpostosEst, *tabImpostosFornecedor;
    TZGrade *GridProdutosGrade, *GridProdutos, *GridSaldo, *gd_Fornecedor, *gd_RefFor, *gd_Precos, *GridIE,
        *GridImpostosFornecedores;
    QWidget* pnRefFor;
    QWidget* tbgrade;
    QToolButton *bt_InverterSelecao, *bt_MarcaTodos, *bt_DesmarcarTodos, *bt_Replicar;
    QMenu* pm_Replicar;
    QAction *ReplicaremTodos1, *Replicarparamarcados1, *ReplicarAjCustodeReposioparatodos1,
        *ReplicarAjCustodeReposioparamarcados1, *MarcartodosFormarpreco1, *DesmarcartodosFormarpreco1,
        *InverteraselecaodeFormarpreco1;
    QWidget* pn_Botoes;
    QSpinBox* se_PercAjuste;
    QPushButton* bt_Cancelar;
    QToolButton* bt_Ok;
    QMenu* pm_Salvar;
    QAction *Salvar1, *SalvareFormarPrecoSim, *SalvareFormarPrecoGrade, *SalvareFormarPrecoFornecedor;

    // ------------------------------------------------ commands
    // The search (button "&Pesquisar", F4).
    void bt_PesquisarClick();
    // OK (F12, Enter with results open): the save (GravaAlteracoes).
    void bt_OkClick();
    void bt_CancelarClick();
    void bt_MarcaTodosClick();
    void bt_DesmarcarTodosClick();
    void bt_InverterSelecaoClick();
    // What follows a change of the active result tab.
    void pc_TabelasChange();
    // Filtering (false) or editing (true).
    void HabilitaEdicao(bool ativo);
    // The replacement-cost adjustment and the menu items that depend on the active tab.
    void HabilitaAjusteReposicao();
    // The code of the entry chosen in a combo ("" when none).
    QString ValorCombo(const QComboBox* combo) const;
    // The result set and grid of the active tab.
    TZQuery* ConjuntoAtivo() const;
    TZGrade* GradeAtiva() const;
    // The hidden combo that supplies a grid editor's entries (null when none of that name).
    QComboBox* EditorGrade(const QString& nome) const;

    // ------------------------------------------------ filter panel
    // The filter as its controls hold it, for the search.
    TFiltroManPro Filtro() const;
    // The panel's values for its checks.
    TPainelManPro Painel() const;
    // Fills a combo with the substitution margins of the installation's own state.
    void PreencheMargensSubstituicao(QComboBox* combo);
    // The CEST editor's list: the codes allowed for the NCM, or the whole list for none.
    void FiltraCESTPorNCM(const QString& ncm);
    // The NCM picker for the code typed; the code chosen goes into the box.
    void PesquisaNCM(const QString& ncm, QLineEdit* caixa);
    void AplicaNCMEscolhido(const QString& ncm, QLineEdit* caixa);
    void PesquisaProdutor(const QString& filial, const QString& codigo);
    void LocalizaFornecedorFiltro(const QString& filial, const QString& codigo);
    void LocalizaClasseFiltro(const QString& filial, const QString& sequencia);
    // The states of the chain's branches, into EstadosFiliais.
    void CarregaEstadosFiliais();

    // The states of the chain's branches (read when the window shows).
    QStringList EstadosFiliais;

    // ------------------------------------------------ Editing (ZVFMANPROEdicao*.cpp)
    // What a typed cell sets off in each grid (the field's name in upper case). Values that
    // code writes (these rules, replicate, the save) set nothing off.
    void GridProdutosGradeFieldChanged(const QString& campo);
    void gd_FornecedorFieldChanged(const QString& campo);
    void gd_PrecosFieldChanged(const QString& campo);
    void GridProdutosFieldChanged(const QString& campo);
    void GridIEFieldChanged(const QString& campo);
    void GridImpostosFornecedoresFieldChanged(const QString& campo);
    // The "Formar preço?" commands of the supplier tab (each only while that tab is shown).
    void MarcartodosFormarpreco1Click();
    void DesmarcartodosFormarpreco1Click();
    void InverteraselecaodeFormarpreco1Click();
    // Which columns of the current row of the active grid may be typed (after a search, a tab
    // change or a change of the current cell).
    void AplicaEditabilidadeAtual();
    // The type rules of the current product row: a material loses its service description; a
    // service or outsourced product gets the fiscal purpose '9'.
    void LimpaServicoMaterial();
    void DefineFinalidadeServico();
    // The NCM check of the current product row, as leaving its NCM editor runs it.
    void DBCODNCMExit();
    // The NCM of the product row last entered or last changed.
    QString UltimoNCM;

    // ------------------------------------------------ Replicate and save (ZVFMANPROReplica.cpp,
    // ZVFMANPROGrava.cpp)
    // The save (OK, F12, Enter, "Salvar", and the first step of "Salvar e Formar Preço por
    // Simulação"). Every row of the seven sets is checked in turn; the first problem is told
    // (title "Aviso"), its tab and cell brought forward and false answered; what the checks
    // corrected themselves stays. Otherwise every change is written in one transaction of the
    // window's own connection, the sets are closed, the purchase-simulation queue is worked when
    // rows wait, the window goes back to filtering, and true is answered. A database error rolls
    // the transaction back, keeps every change of the seven sets pending (saving again writes
    // each once) and goes on to the caller (the program's error handler shows it).
    bool GravaAlteracoes(QObject* origem = nullptr);
    // The replicate menu for the selected column of the active tab: its two captions, or the
    // button off for a column that may not be typed.
    void pm_ReplicarPopup();
    // The selected cell's value copied to the rows of the active tab's set: all of them, or the
    // marked ones when `sender` is Replicarparamarcados1. The grids' typing rules do not run.
    void ReplicaremTodos1Click(QObject* sender);
    // Every grade row's replacement cost (the marked ones when `sender` is
    // ReplicarAjCustodeReposioparamarcados1) changed by se_PercAjuste percent; rows without one
    // stay without; the percentage goes back to 0.
    void ReplicarAjCustodeReposioparatodos1Click(QObject* sender);
    // "Salvar e Formar Preço por Simulação": the save, then the price formation by simulation on
    // the grade references of the supplier rows marked "Formar preço?".
    void SalvareFormarPrecoSimClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // Frame (ZVFMANPRO.cpp).
    void FormCreate();
    void FormShow();
    void MontaTela();
    QWidget* MontaPainelDireito(QWidget* pai);
    void MontaBarraGrade(QWidget* pai);
    void MontaBotoes(QWidget* pai);
    void LigaEventos();
    void LigaTeclas();
    void SaiDoControle();
    void Marca(int modo);
    void PintaControle(QWidget* w, const QColor& cor);
    bool EnterConfirma() const;

    // Filter panel (ZVFMANPROFiltros.cpp).
    void MontaPainelFiltros(QWidget* pai);
    QWidget* MontaAbaGeral();
    QWidget* MontaAbaProduto();
    void MontaOutrosFiltros(QWidget* aba);
    QWidget* MontaAbaImpostos();
    void LigaFiltros();
    void LigaImpostos();
    void PreencheCombosFiltro();
    void CarregaNomeClassificacao();
    void CheckBoxClick(QCheckBox* caixa);
    void CaixaReferencia(QCheckBox* caixa);
    void CaixaNCM(QCheckBox* caixa);
    void AplicaCaixa(QCheckBox* caixa);
    void ReaplicaCaixas();
    QList<QWidget*> ControlesDaCaixa(const QCheckBox* caixa) const;
    void ComboDlgMarcaExit();
    void cb_seqclaExit();
    void cd_CODFORExit();
    void MostraDescricaoClasse(const QString& filial, const QString& sequencia);
    void MostraNomeFornecedor(const QString& filial, const QString& codigo);
    // The checks of "&Pesquisar"; false when one stopped the search (its message shown).
    bool ChecaFiltros();
    void MostraFalha(int numero, const QString& mensagem);

    // Search (ZVFMANPROPesquisa.cpp).
    bool ConfereNumeros(const TFiltroManPro& f);
    void TextosEditoresProduto();
    void PreparaGrades(bool achou);
    void TravaPainelDireito();

    // Grids (ZVFMANPROGrades.cpp).
    void MontaGrades();
    void MontaGradeItens();
    void MontaGradeProdutos();
    void MontaGradeSaldo();
    void MontaGradeFornecedor();
    void MontaGradePrecos();
    void MontaGradeImpostos();
    void MontaGradeImpostosFornecedor();
    void MontaEditoresLista();
    void AplicaEditoresConsulta();
    void PreencheEditoresGrade();
    void AplicaEditoresLista();
    QComboBox* NovoEditor(const char* nome);
    void TitulosClasses(TZGrade* grade, bool classificacao);
    void ColunaANP();
    void TravaColunas(TConjuntoManPro conjunto, const QStringList& colunas);
    void TravaSomenteLeitura();
    void FormatosResultados();
    void FormatosImpostos();
    void PintaGradeItens(const QString& campo, TZAparenciaCelula& a);
    void PintaSaldo(const QString& campo, TZAparenciaCelula& a);

    // Editing (ZVFMANPROEdicao*.cpp).
    void LigaEdicao();
    void PreparaEdicao();
    void CelulaAtualMudou(TZGrade* grade, const QModelIndex& atual);
    void MarcaFormarPreco(int comando);
    void MarcaCampo(TZQuery* q, const QString& campo, int comando);
    void EditavelGradeItens();
    void EditavelSaldo();
    void EditavelPrecos();
    void EditavelProduto(const QString& coluna);
    void EditavelImpostos();
    void EditavelImpostosFornecedor();
    void CustoManual(TZQuery* q, bool linkPedido);
    bool TrocaFrete(TZQuery* q, bool porValor);
    bool PrecoSimuladoFornecedor(const QString& campo);
    void ReferenciaDigitada();
    void ToleranciaSemPermissao();
    void ReservaApagada();
    void SugereServico();
    void UsaLoteDesmarcado();
    void NcmAlterado();
    void CestEscolhido();
    void ClassificacaoEscolhida();
    void ProdutorEscolhido();
    void MarcaEscolhida();
    void ContaEscolhida(const char* sufixo);
    void OrigemEscolhida();
    void ListaMarcasDoProdutor();
    void EditaObservacaoMPBem();
    void DBOBSMPBCloseDialog(const QString& texto);
    void PintaProduto(const QString& campo, TZAparenciaCelula& a);
    void PintaFornecedor(const QString& campo, TZAparenciaCelula& a);
    void PintaPrecos(const QString& campo, TZAparenciaCelula& a);
    void PintaImpostos(const QString& campo, TZAparenciaCelula& a);
    void PintaImpostosFornecedor(const QString& campo, TZAparenciaCelula& a);
    void PintaBase(TZQuery* q, const QString& campo, TZAparenciaCelula& a);
    void VaiParaCelula(TZGrade* grade, const QString& campo);
    // The product row whose NCM was last followed (UltimoNCM), -1 for none.
    int m_linhaNcm = -1;
    // The CEST editor holds the list of the current row's NCM (its column is the current one).
    bool m_cestDoNcm = false;

    // Replicate and save (ZVFMANPROReplica.cpp, ZVFMANPROGrava.cpp).
    void LigaReplica();
    void CelulaEntrou(TZGrade* grade, const QModelIndex& atual, const QModelIndex& anterior);
    // The tab shown, its grid focused on the current row's cell of the field.
    void LevaAoCampo(QWidget* aba, TZGrade* grade, const QString& campo);

    TdmManPro* m_dm;
    bool m_podeAlterar = true;
    bool m_edicao = false;
    bool m_mostrada = false;
    bool m_cestFiltrado = true;
    // An exit handler running (its dialog takes the focus away again).
    bool m_saindo = false;
    QWidget* m_editores = nullptr;
};

extern TfrmManPro* frmManPro;
