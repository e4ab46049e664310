#pragma once
// TfrmProduto: the MDI window "Cadastro de Produtos" (component name "frmProduto"). The
// buyer finds a product by branch and code (typed, or through the product search) or by a
// grade reference (the grade search), or starts a new one with the next free code, and
// edits it on the pages "&Produto" and "&Grade". The datasets live in TdmProduto; this
// window holds the controls, the edit states, the column locks of the tab datasets, the
// permission gates and the deactivation. Saving is the save operation's (not here yet: OK
// only leaves the editing state after posting into the cache).
//
// The product search is TfrmAchaPro's, the grade search TfrmAchaGra's.
#include "ZVUProdutoAbas.h"

#include <QStringList>

class Exception;
#include <QWidget>
#include <functional>
#include <set>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QLineEdit;
class QAction;
class QDateTime;
class QMenu;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolButton;
class QVBoxLayout;
class TNavegadorDescricao;
class TZField;
class TZGrade;
class TZRecordViewPanel;
class TZRichEdit;
class TZQuery;
class TdmProduto;
class TfrmCaraterizacaoCadastro;

// The price formation by simulation, opened after "Salvar e Formar Preço por Simulação"
// for the product just saved (branch, code). Set by the price-formation window; unset,
// the menu item only saves.
using TFormacaoPrecoSimulacao = std::function<void(const QString& filmat, const QString& codmat)>;
void DefineFormacaoPrecoSimulacao(TFormacaoPrecoSimulacao formacao);

// The purchase-simulation update window ("Atualizando Simulação de Compra"), shown modally
// with its automatic flag after a save when updates are pending. Set by that window; unset,
// the save only counts the pending updates.
using TAtualizacaoSimulacaoCompra = std::function<void()>;
void DefineAtualizacaoSimulacaoCompra(TAtualizacaoSimulacaoCompra atualizacao);

// The replicate-grade dialog: copies the marked grade items ("FILMAT;CODMAT;CODCOR;CODTAM;"
// each) of grade `codgra` to other products; true when it reports success. Set by that
// dialog; unset, the copy reports nothing copied and the product is read again.
using TReplicacaoGrade = std::function<bool(const QVariant& codgra, const QStringList& itens)>;
void DefineReplicacaoGrade(TReplicacaoGrade replicacao);

// The picture dialog of the product picture: the file chosen, "" when cancelled. Set by
// tests; unset, the system's file dialog.
using TEscolhaImagemProduto = std::function<QString(QWidget* pai)>;
void DefineEscolhaImagemProduto(TEscolhaImagemProduto escolha);

// A characterisation frame of the register (product or grade attributes): its missing
// mandatory attributes ("" when none) and the write of its pending changes (after the
// product's commit, under the saved product's key). Set when the frame of the page
// "&2 - Caracterização" is loaded; unset means not loaded.
struct TCaracterizacaoCadastro {
    std::function<QString()> VerificaObrigatorios;
    std::function<void()> Grava;
};

class TfrmProduto : public QWidget {
    Q_OBJECT
public:
    explicit TfrmProduto(QWidget* pai = nullptr, TdmProduto* dm = nullptr);
    ~TfrmProduto() override;

    TdmProduto* Dm() const { return m_dm; }

    // Identification and commands.
    QComboBox* EditFilial;
    QLineEdit* EditCodigo;
    QLineEdit *edDESMAT, *edESPMAT, *edDESECF, *edREFBAS;
    // Producer: branch, code, name and brands.
    QComboBox* cbFILMAR;
    QLineEdit *DBPRODUTOR, *wwDBEdit1;
    QToolButton* DBPRODUTORBotao;
    QComboBox* DBMARPRODUTOR;
    // Substitution margins of the state taxes ("Margem 01: 30%").
    QComboBox* DBLUCSUB;
    QLabel *sbDesativadoPro, *lb_Desativa;
    QPushButton *btNovo, *btBusca, *btAcha, *sbGerarSug, *bt_Duplicar, *btDesfaz, *btOk;
    QToolButton* btDesativa;
    // The NCM tax model: "Definir este produto como modelo de impostos para este NCM" and
    // "Aplicar as configurações de impostos para os demais produtos com este NCM", beside
    // the NCM on the characteristics page; the save reads them.
    QCheckBox *ck_ModeloParaNCM, *ck_AplicarParaNCM;
    QMenu* pm_Desativa;
    QMenu* pm_Salvar;
    QWidget* pnPrincipal;
    QTabWidget *pcGeral, *pcProduto, *pcImpostos, *pcGrade;
    QWidget *tsFederais, *tsEstaduais, *tsMunicipais, *tsImpFornecedores;
    QWidget *tsCaracteristicas, *tsImpostos, *tsSugVender, *tsPersonalizado, *tsGradePage, *tsProdutoPage;
    // The page "Pe&rsonalizado" of the product: the site's columns ("&1 - Campos") and its
    // characterisation attributes ("&2 - Caracterização").
    QTabWidget* pcPersonalizado;
    QWidget *tsCamposPro, *tsCaracterizacaoPro;
    TZRecordViewPanel* RecViewProduto;
    QWidget *tsItens, *tsEstoque, *tsTabelaPreco, *tsRefCompra, *tsFornecedores, *tsKit, *ts_Nut, *ts_IndiceProducao,
        *tsRefVenda, *tsSimilares, *tsGradeTP, *tsCusto;
    TNavegadorDescricao* wbDescricao;
    // The page "C&omplementos" and the online-store description's "Editar"
    // (ZvfcdproComplementos.cpp).
    QWidget* tsComplementos;
    QComboBox *DBVENEST, *DBCOMEST;
    QLineEdit* db_SUBFRE;
    QCheckBox* chDECIMA;
    QPushButton* bt_Editar;
    // The other header editors, on "&Características", "C&omplementos" and "Observação do
    // Produto" (ZvfcdproCabecalho.cpp).
    QComboBox *cbDepto, *cbClasse1, *cbClasse2, *cbClasse3, *cbClasse4, *DBCODANP, *cb_Finalidade, *cb_origempro,
        *cb_filcla, *DBCODIMG, *cbBrinde, *cbSaz, *cbEtique, *cbXYZ, *cbABC, *cb_montar, *cbCTR, *cb_lpc, *DBTIPDOC,
        *db_ARRTRU, *db_IIPTPR, *DBCODRGC, *db_CODNIV, *DBESTCHE;
    QLabel *lbClasse1, *lbClasse2, *lbClasse3, *lbClasse4;
    QGroupBox* gb_class;
    QLineEdit *cb_seqcla, *ed_descla, *DBPERSER, *DBTERASS, *edDESWEB, *DBDESECO;
    QToolButton* cb_seqclaBotao;
    QDateEdit* DBDATCAD;
    QCheckBox *chContrato, *chSUGSER, *chNUMEXT, *chCONTRO, *chENTREG, *chBALSIM, *chVALEST, *chIMPKIT, *chUSALOT,
        *chLOTONL, *chOBIMEI, *chCONFER;
    QWidget* tsObservacao;
    QPlainTextEdit* reOBSERVPRO;
    // The pictures of the product, its department and its picture group.
    QTabWidget* pcFicharioFotos;
    QWidget *tsFotoProduto, *tsFotoDepartamento, *tsFotoGrupo;
    QLabel *imIMGPRO, *imIMGDEP, *imCODIMG;
    QToolButton* sb_apagar;
    // The product picture from the file named in NOMIMG (cleared when it cannot be read);
    // returns the file name.
    QString PegaImagemPro();
    // The grade of the product and the items page ("&Itens" of "&Grade").
    QComboBox *cbGrade, *cbCODCOR, *cbCODTAM;
    QLabel *lbNomDiv, *lbIteDiv, *lbNomSub, *lbIteSub;
    QToolButton *btInsereGrade, *btApagaGrade, *btReplicarTudo, *btReplicarAbaixo, *tb_CancelaItemGrade, *bt_Inverter,
        *bt_Desmar, *bt_Marca, *bt_CopiarGrade, *bt_ocultar;
    // The navigator over the grade items (Ctrl+"," and Ctrl+"." on the "&Grade" page).
    QToolButton *nvGradeAnterior, *nvGradeProximo;
    QMenu *pm_Inverter, *pm_Marcar, *pm_Desmarcar;
    // The page "Perso&nalizado" of the grade: the site's columns of the item ("&1 - Campos")
    // and its characterisation attributes ("&2 - Caracterização").
    QTabWidget* pcGradeTP;
    QWidget *tsCamposTP, *tsCaracterizacaoTP;
    TZRecordViewPanel* RecViewGrade;
    TZGrade *grItens, *grEstoque, *grPreco, *grKit, *grFornecedores, *grRefCompra, *grRefVenda, *grSimilares, *grNut,
        *grItp, *grCusto, *grIUF, *grIMU, *grIFO, *grSugVen;

    // Window state the tab operations read.
    bool Editando() const { return m_editando; }
    bool NovoProduto() const { return m_novo; }
    bool PodeIncluir() const { return m_podeIncluir; }
    bool PodeAlterar() const { return m_podeAlterar; }
    QString MascaraLocalizacao() const { return m_mascara; }
    int TipoReferencia() const { return m_tipoReferencia; }
    bool OcultaInativos() const { return m_ocultar; }
    const QStringList& ReferenciasCarregadas() const { return m_refsCarga; }
    QString DescricaoWebCarregada() const { return m_descricaoWeb; }
    // The loaded product is the tax model of its NCM.
    bool ModeloNCM() const { return m_modeloNcm; }

    // The operations, as the commands run them.
    void HabilitaEdicao(bool editando);
    void DefineAparencia(bool bloqueado);
    void Novo();
    void BuscaPorProduto();
    void BuscaPorGrade();
    void LeProduto(bool novo);
    void Desfaz();
    void AbandonaEdicao();
    void CarregaProdutoEscolhido(const QString& filial, const QString& codigo);
    bool CriadoPorOutroUsuario(const Exception& e);
    void Ok();
    // Checks the product and, when it passes, writes it in one transaction and reads it
    // back; true when written. On false the window stays editing with the first problem's
    // page in front and every change kept.
    bool GravaProduto();
    // The characterisation frames, when loaded.
    TCaracterizacaoCadastro CaracterizacaoProduto, CaracterizacaoGrade;
    // The frames on the pages "&2 - Caracterização" of the product and of the grade item
    // (created when first loaded).
    TfrmCaraterizacaoCadastro *frmCaraterizacaoProduto = nullptr, *frmCaraterizacaoGrade = nullptr;
    // The frame of a characterisation page, created on the page at first use, with its
    // check and write set in `ganchos`.
    TfrmCaraterizacaoCadastro* FrameCaracterizacao(QWidget* pagina, TfrmCaraterizacaoCadastro*& frame,
                                                   TCaracterizacaoCadastro& ganchos);
    void Ativa();
    void DesativaProduto(int codigoMotivo);
    void MostraDesativacao();
    void MarcaItensGrade(bool ativos);
    void OcultaItensInativos(bool ocultar);
    void Bloqueia(bool bloquear, int numero);
    void SalvarFormarPrecoSimulacao();
    // The producer of the product ("MARCA") or of the current sale suggestion ("SUGESTAO"),
    // through the producer search; nothing changes when it is cancelled.
    void SelecionaProdutor(QString& filial, QString& codigo, const QString& alvo);
    // Leaving the producer code: the producer looked up and its brands listed.
    void ProdutorSaiu();
    // The producer's dialog button: the search always opens; a choice lists the brands.
    void BuscaProdutor();
    // The branch of the producer chosen on its own.
    void FilialProdutorEscolhida();
    // The producer's name and its brands as the product holds them (the brand of ITEMAR
    // selected, none when it is not one of them); `foca` puts the cursor on the brands.
    void MostraProdutor(bool foca);
    // Switching decimal quantities off zeroes the fractional sale multiples of the items.
    void ZeraMultiploFracionario();
    // "Editar": the description in the HTML editor, kept for the save when confirmed.
    void EditaDescricao();
    void LimpaNavegador();

    // ---- the grade items (ZvfcdproGrade.cpp)
    // The grade shown in cbGrade chosen (`doUsuario` false when the load sets it).
    void EscolheGrade(bool doUsuario);
    // "Inclui": appends an empty item.
    void InsereItemGrade();
    // Entering the division or subdivision combo (the single item of a product without grade).
    void EntraComboItem();
    // The division or subdivision item chosen in its combo for the current item.
    void EscolheItemCombo(QComboBox* combo);
    // Leaving a column of the items grid (the defaults of a new item).
    void SaiColunaGrade();
    // "Exclui": the checks, the loss question and the removal in memory.
    void ApagaItemGrade();
    // "Ativa/Desativa item de grade".
    void AtivaDesativaItemGrade();
    // The flag menus: every item's `campo` marked ('T'), cleared ('F') or inverted (' ').
    void MarcaColunaGrade(const QString& campo, QChar modo);
    // The two replication commands over the field of the grid's current column.
    void ReplicaParaTodos();
    void ReplicaAbaixo();
    // Ctrl+V in the items grid.
    void ColaNaGrade();
    // "Copia as grades selecionadas".
    void CopiaGradesSelecionadas();
    // Page change of the grade tab and row change of the items grid.
    void PaginaGradeMudou();
    void LinhaGradeMudou();
    // The references of the items being edited.
    bool ReferenciaNaLista(const QString& referencia) const { return m_listaReferencias.contains(referencia); }
    // Whether the grade's subdivision has a balance item.
    bool GradeComSaldo() const { return m_gradeSaldo; }

    // ---- the price tables of the items ("&Tabelas de Preço", ZvfcdproPrecos.cpp)
    QToolButton *btReplicaTodos, *btReplicaMarcados, *tbReplicarvalor, *btInvAtiva, *btMarcaAtiva, *btDesmarcaAtiva;
    QMenu *pmReplicarValor, *pmInverterPreco, *pmMarcarPrecos, *pmDesmarcarPreco;
    QAction *ReplicaremTodos, *Replicarparamarcados, *Replicarvalores1;
    // The missing price rows of the stored items inserted at once, the typed prices kept
    // across the re-read, and the list of the price keys rebuilt.
    void GeraPrecosGrade();
    // The current item's missing rows (one per price table) added to the cache.
    void CompletaPrecosItem();
    // The page made ready for the current item (and its rows narrowed to it).
    void PreparaPaginaPrecos();
    // "Replicar valor para todos os itens" (both buttons): the current row's price into the
    // item's rows of active tables.
    void ReplicaPrecoItem();
    // The menu: the current cell's value into every item's rows of active tables (only
    // those marked "Replicar" with `marcados`).
    void ReplicaValorPreco(bool marcados);
    // "Replicar coluna "Valor" para todos": the item's prices to every item, by position.
    void ReplicaColunaValor();
    // The marking commands: `campo` FLGEST or REPLIC, `modo` 'T', 'F' or ' ' (invert).
    void MarcaPrecos(const QString& campo, QChar modo, bool todosItens);
    // The markup of the item's price rows checked (leaving the markup cell).
    void ConfereMarkupPrecos();
    // The replication menu enabled and captioned for the current column of the price grid.
    void AtualizaMenuReplicar();

    // ---- suppliers and purchase data ("&Fornecedores", "Dados para &Compra",
    // ZvfcdproFornecedores.cpp)
    QToolButton *btInsereFor, *btApagaFor, *btCopiaFornecedor, *btReplicaRepase;
    TZGrade* gdDescon;
    // The supplier of the current row: the typed branch, code and type taken at once when
    // all three are given, else the supplier-or-provider search (cancelled: so is the row).
    void SelecionaFornecedor(const QString& filial, const QString& codigo, const QString& tipo);
    void InsereFornecedor();
    void ApagaFornecedor();
    void CopiaFornecedor();
    void ReplicaRepasse();
    void PreparaPaginaFornecedores();
    void PreparaPaginaDadosCompra();
    // Leaving the supplier code cell and the supplier reference cell.
    void SaiCodigoFornecedor();
    void SaiReferenciaFornecedor();

    // ---- stock per branch ("Esto&que", ZvfcdproEstoque.cpp)
    QComboBox* cbMultiploEstoque;
    QCheckBox* cbMultiploEstoqueFiltra;
    // The item's stock rows, with a row (sub-stock 0) for every branch that has none.
    void CarregaEstoqueFiliais();
    // "Filtrar estoque": the chosen sub-stock's rows of every item, else all rows.
    void FiltraMultiploEstoque();

    // ---- sale references ("&Referências de Venda", ZvfcdproRefVenda.cpp)
    QToolButton *btInsereRefVenda, *btApagaRefVenda;
    void FiltraReferenciasVenda();
    void InsereReferenciaVenda();
    void ApagaReferenciaVenda();
    // Leaving the reference cell: a code that is no EAN is told, and kept.
    void SaiCodigoReferenciaVenda();

    // ---- kit components ("Kit-&0", ZvfcdproKit.cpp)
    QToolButton *btInsereKit, *btApagaKit, *bt_InvKit, *bt_MarKit, *bt_DesKit;
    QMenu *pm_InvKit, *pm_MarKit, *pm_DesKit;
    // The page made ready for the current item (permission 313 already granted).
    void PreparaKit();
    // The grade item of `referencia` (the search when unknown or empty) becomes the
    // component of the current kit row, after the kit's checks.
    void SelecionaItemKit(const QString& referencia);
    void InsereItemKit();
    void ApagaItemKit();
    // Leaving the reference cell (`mesmaLinha`: for another cell of the same row) and the
    // quantity cell.
    void SaiReferenciaKit(bool mesmaLinha);
    void SaiQuantidadeKit();
    // The flag menus: `campo` BRINDE or FLGIMP of every component of the current item
    // marked ('T'), cleared ('F') or inverted (' ').
    void MarcaColunaKit(const QString& campo, QChar modo);

    // ---- similar items ("Si&milares", ZvfcdproSimilares.cpp)
    QWidget* nvSimilares;
    QToolButton *btInsereSimilar, *btApagaSimilar, *btGravaSimilar, *btCancelaSimilar;
    void FiltraSimilares();
    // The similar item of the current row by reference (the search when unknown or empty).
    void EscolheItemSimilar(const QString& referencia);
    void SaiReferenciaSimilar();

    // ---- suggestions when selling ("&Sug. ao Vender", "&Sugerir ao Vender",
    // ZvfcdproSugestoes.cpp): one panel, moved between the two pages.
    QWidget *paSugVen, *tsSugVenGrade, *nvSug;
    QToolButton *btInsereSug, *btApagaSug, *btGravaSug, *btCancelaSug, *btPrimeiraSug, *btAnteriorSug, *btProximaSug,
        *btUltimaSug, *btCodigoProduto, *btRefPro, *btCodigoMarca;
    QComboBox *cbHabilita, *cbFilialProduto, *cbFilialMarca, *cbClass1, *cbClass2, *cbClass3, *cbClass4, *cbDepartamento;
    QLineEdit *cdCodigoProduto, *cdRefPro, *cdCodigoMarca, *edDesmatSug, *edEspmatSug, *edItedivSug, *edItesubSug,
        *edNomcliSug;
    void CarregaSugestoes();
    void HabilitaTipoSugestao(const QString& tipo);
    void EscolheProdutoSugerido(const QString& filial, const QString& codigo);
    void EscolheItemSugerido(const QString& referencia);
    // Leaving the product code, the item reference and the producer code.
    void SaiCodigoProdutoSugerido();
    void SaiReferenciaSugerida();
    void SaiCodigoMarcaSugestao();
    // "&Sugere": the pairs the points of sale read, rebuilt for every product.
    void sbGerarSugClick();

    // ---- nutrition facts ("Informações Nutricionais-&1", ZvfcdproNutricao.cpp)
    TZRichEdit* reReceit;
    QLineEdit* comboFig;
    QToolButton *comboFigBotao, *btApagaNut;
    void PreparaNutricional();
    void ApagaNutricional();
    // The figure's file dialog ("Arquivo de Imagem").
    void EscolheFigura();

    // ---- production inputs ("Índices Técnicos de Produção-&2", ZvfcdproNutricao.cpp)
    QToolButton *tb_IncluiItp, *tb_ExcluiItp;
    void PreparaIndiceProducao();
    bool BuscaInsumo(const QString& referencia);
    void SaiReferenciaInsumo();
    void IncluiInsumo();
    void ExcluiInsumo();
    // The problems of every input of the product for the checks before a save (empty when
    // none); the grade items stand on the item of the last problem.
    QString ValidaIndicesProducao();

    // ---- the tab "&Impostos" (ZvfcdproImpostos.cpp, ZvfcdproImpostosMunFor.cpp)
    // Characteristics page: type, assembly pattern, NCM (and its search), service code.
    QComboBox *cbTipo, *cb_CODMON, *cbCODSRV;
    // The kind of a service (FLGSER: normal, equipment, coverage, contract), and the labels
    // of the kind and of the service code (greyed with their combos by the type).
    QComboBox* cbServico;
    QLabel *lbTipoServico, *lbServico;
    QLineEdit* cd_CodNCM;
    QToolButton* cd_CodNCMBotao;
    // "&Federais" and "Complemento".
    QComboBox *cbRESIRR, *cbRESIPI, *cb_SITIPI, *cb_SITPIS, *cb_SITCOF, *DBSITPISCOM, *DBSITCOFCOM, *cbTIPMPB, *cb_CODENQ,
        *DBCODCES;
    QLineEdit *ed_COD_EX, *DB_VLRPIS, *DB_VLRCOF, *DB_VENPIS, *DB_VENCOF, *DBVENPISIMP, *DBVENCOFIMP, *DBPER_II;
    QTextEdit* reOBSMPB;
    QCheckBox *DBRETCOF, *ck_SUBFED, *DBISEPIS, *DBFOR060;
    QWidget* tsImpostosComplemento;
    // "&Estaduais": the rows, their tool bar and the replication menu.
    QToolButton *bt_IncluiIUF, *bt_ExcluiIUF, *bt_Replicar;
    QMenu* pm_Replicar;
    QAction *mi_ReplicarParaTodos, *mi_ReplicarParaMarcados;
    // "For&necedores".
    QToolButton *bt_IncluirImpostosFornecedores, *bt_ExcluirImpostosFornecedores, *bt_ReplicarImpostosFornecedor;
    QAction* miCopiaImpostosEstaduais;

    // State rows: "Inclui", "Exclui" (a branch row is refused), the replication of the
    // current column's value to every row or to the marked ones, and whether the service
    // percentage may be typed (an assembly pattern on a material product).
    void IncluiEstadual();
    void ExcluiEstadual();
    void ReplicaEstadual(bool todos);
    void AtualizaMenuReplicarEstadual();
    void AjustaEdicaoPERSRV();
    // The titles of the reduction-rule list as the row or the FLGRED cell set them.
    QStringList TitulosReducaoAtuais() const { return m_titulosReducao; }
    // Federal page: a CST left (its pair follows), a rate left (a negative one is told).
    void SaiSituacaoPisCofins(QComboBox* combo);
    void SaiNumeroFederal(QLineEdit* editor);
    // The CEST list of the product's NCM; an inactive entry chosen is refused.
    void MontaListaCest();
    void CestEscolhido();
    // The NCM: stored from a text of 8 or 2 characters; checked when its field is left
    // (model offered, CEST list rebuilt); searched with the NCM search.
    void DefineNCM(const QString& texto);
    void SaiNCM();
    void BuscaNCM();
    // The service code from the combo's text; shown at the load; gone for a material.
    void SaiServico();
    void MostraServicoProduto();
    void LimpaServicoMaterial();
    // The product type left: service percentage, ISS rows and service code follow it.
    void TipoProdutoSaiu();
    // The product type changed (and after each load): the editors a material, a service
    // or an outsourced product uses; a service loses its stock accounts and gets a kind.
    void TipoProdutoMudou();
    // The product type chosen (and during the load): municipal rows reset, a service uses
    // no lots.
    void FechaTipoProduto();
    // A new product: every tax list of the product and of the current state row that offers
    // one active entry only comes chosen (and the only reduction rule).
    void PreencheImpostosUnicos();
    // Municipal rows: editable for services and outsourced products only; reset for a
    // material.
    void AjustaEdicaoImpostosMunicipais();
    void LiberaEdicaoImpostosMunicipais();
    void LimpaImpostoMunicipal();
    void ReiniciaImpostosMunicipais();
    // Supplier rows: "Inclui", "Exclui", the supplier of the current row (the search when
    // branch or code is blank), the typed key left, and the producer's rows copied from the
    // state rows ("Usar produtor e copiar de impostos estaduais").
    void IncluiImpostoFornecedor();
    void ExcluiImpostoFornecedor();
    void BuscaFornecedorImposto(const QString& filial, const QString& codigo);
    void SaiFornecedorImposto();
    void UsaProdutorImpostosEstaduais();
    void CopiaImpostosEstaduaisFornecedor(const QString& filmar, const QString& codmar);
    // The NCM tax model: mode 2 offers the model to the open product (its caches), mode 1
    // copies it to every other product of the NCM in the database.
    void AplicaModeloNCM(int modo, const QString& codncm);
    // A model check box clicked (permission 379; "Aplicar" follows "Definir").
    void ModeloNCMClicado(QCheckBox* caixa);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaTela();
    QHBoxLayout* MontaBarraBotoes();
    QVBoxLayout* MontaIdentificacao(QVBoxLayout* raiz);
    void MontaPaginasProduto();
    void MontaPaginasGrade();
    void LigaEventosTela();
    void Criacao();
    void MontaMenuDesativacao();
    void PreencheMargens();
    void MostraCampos();
    void CampoSaiu(QLineEdit* ed, const QString& campo);
    void CodigoSaiu();
    // "D&uplicar": saves, copies the product into a new one and loads the copy.
    void DuplicaProduto();
    void PaginaProdutoMudou(int indice);
    void HabilitaAbasGrade();
    bool AlteracoesPendentes() const;
    void MostraPaginaProblema(int pagina, const QString& controle);
    // After the commit: the product read back and the window out of editing.
    void RecarregaGravado();
    // The tax pages (ZvfcdproImpostos.cpp, ZvfcdproImpostosMunFor.cpp).
    void MontaPaginasImpostos();
    void MontaPaginaEstaduais();
    void MontaPaginaMunicipais();
    void MontaPaginaImpostosFornecedores();
    void PreparaImpostosCarga();
    bool LinhaDeFilial() const;
    void LinhaEstadualMudou();
    void CampoEstadualAlterado(TZField& f);
    void DefineRegraReducao(const QVariant& codigo);
    QVariant TextoAliquotaICM(const QVariant& codigo);
    void CarregaModeloNCM(TZQuery& federais, TZQuery& municipais, TZQuery& estaduais, TZQuery& fornecedores);
    void AplicaModeloFornecedor();
    bool m_regrasImpostos = true;
    bool m_regrasImpostosFornecedor = true;
    QStringList m_ufsFiliais;
    QStringList m_titulosReducao;
    QString m_ncmMemoria;
    QList<bool> m_cestsAtivos;
    // The grade items (ZvfcdproGrade.cpp).
    void MontaPaginaItens(QWidget* aba);
    void LigaRegrasGrade(bool ligar);
    void CampoGradeAlterado(TZField& f);
    void RegraReferencia(TZField& f);
    void ConfereParItem();
    void CopiaItemAnterior();
    void DefineColunasGrade();
    void PreencheCombosItens();
    void MostraItemCombos();
    void CarregaListaReferencias();
    void Replica(bool todos);
    bool PaginaPermitida(int permissao, const QString& titulo);
    void CarregaPersonalizadoItem();
    void DefineCoresSubgrades();
    void ConfereMarkupGrade();
    // Kit, similar items, suggestions, nutrition and production inputs.
    void MontaPaginasComposicao();
    void MontaPaginaKit();
    void MontaPaginaSimilares();
    void MontaPaginaSugestoes();
    void MontaNavegadorSugestoes(QHBoxLayout* linha);
    void MontaGradeSugestoes(QHBoxLayout* linha);
    void MontaGruposSugestao(QVBoxLayout* painel);
    void MontaGrupoClassesSugestao(QVBoxLayout* painel);
    void PreencheFiliaisSugestao();
    void LigaEventosSugestao();
    void LigaNavegadorSugestoes();
    void LigaLinhaSugestao();
    void MontaPaginasNutricaoInsumos();
    void MostraSugestao();
    // The page "C&omplementos" (ZvfcdproComplementos.cpp).
    void MontaPaginaComplementos();
    void MostraComplementos();
    void ContaEstoqueEscolhida(QComboBox* combo, const QString& sufixo);
    void SubsidioFreteSaiu();
    // The other header editors (ZvfcdproCabecalho.cpp).
    void MontaCabecalho();
    void LeNomesClasses(QStringList& rotulos, QString& classificacao);
    QGroupBox* MontaGrupoCaracteristicas(const QStringList& rotulos, const QString& classificacao);
    void MontaFotos(QGroupBox* gbCar);
    void MontaGruposComplementos();
    void MontaPaginaObservacao();
    void LigaEventosCabecalho();
    void MostraCabecalho();
    void AparenciaCabecalho(bool bloqueado);
    void TipoCabecalho(const QString& tipo);
    void MostraClassificacao();
    void SequenciaClassificacaoSaiu();
    void BuscaClassificacao();
    void DestacaANP();
    void RegraControlado();
    void RegraLote();
    void RegraSugestaoServico();
    void DataCadastroSaiu();
    void CarregaPersonalizadoProduto();
    // The personalised page of the product was prepared for the loaded product.
    bool m_personalizadoProduto = false;
    void CarregaImagens();
    void EscolheImagemProduto();
    void ApagaImagemProduto();
    void MostraImagemTabela(QLabel* imagem, QWidget* aba, const QString& arquivo);
    bool m_sugereServicos = false;

    // The price tables (ZvfcdproPrecos.cpp).
    void MontaPaginaPrecos();
    void CompletaPrecosDoItem(const QVariant& codcor, const QVariant& codtam, const QDateTime& agora);
    void CompletaPrecosTodosItens();
    void LinhaPrecoMudou();
    void ReplicarMarcado(TZField& f);
    // Suppliers and purchase data (ZvfcdproFornecedores.cpp).
    void MontaPaginasFornecedores();
    void CampoFornecedorAlterado(TZField& f);
    void LinhaReferenciaMudou();
    bool m_regrasFornecedor = true;
    // FILMAT, CODMAT, FILFOR and CODFOR of the supplier row as they were when its edit began.
    QStringList m_fornecedorAntesEdicao;
    // Stock and sale references (ZvfcdproEstoque.cpp, ZvfcdproRefVenda.cpp).
    void MontaPaginaEstoque();
    void MontaPaginaRefVenda();
    void CodigoVendaAlterado(TZField& f);
    bool m_regrasRefVenda = true;
    std::set<TChavePreco> m_chavesPreco;
    bool m_regrasPreco = true;
    QStringList m_listaReferencias;
    QVariant m_gradeAnterior;
    QString m_textoGradeAnterior;
    bool m_gradeSaldo = false;
    bool m_regrasGrade = true;
    bool m_escolhendoGrade = false;
    // The personalised page was prepared for the current item (cleared at every row change).
    bool m_personalizadoCarregado = false;
    // A replication is writing into the items (the markup is checked once, after it).
    bool m_replicando = false;
    // The field rules are the items grid's and the item combos': they run for what the user
    // types there, never for what code writes into the items.
    bool EdicaoDoUsuario() const;

    TdmProduto* m_dm;
    bool m_editando = false;
    bool m_novo = false;
    bool m_podeIncluir = true;
    bool m_podeAlterar = true;
    bool m_farmacia = false;
    // ZV_CFG.OBRIGA_CODEAN at the load: the sale-reference grid is shown as mandatory.
    bool m_obrigaCodEan = false;
    bool m_avisoUnidade = false;
    bool m_ocultar = false;
    bool m_gradeVaziaCarga = false;
    bool m_carregando = false;
    bool m_saindoProdutor = false;
    bool m_mostrada = false;
    bool m_modeloNcm = false;
    QString m_mascara;
    int m_tipoReferencia = 0;
    QString m_descricaoWeb;
    QString m_ncmCarga;
    QStringList m_refsCarga;
};

extern TfrmProduto* frmProduto;
