#pragma once
// TfrmRegCompras: the MDI window "Registro de Compras" (component name "frmRegCompras",
// Compras > Registro, permission 35 to type purchases or 39 to consult them). One window at
// a time; it is freed when closed.
//
// Two modes: key entry (supplier branch and code, series, subseries, note number; Busca and
// Importar) and an open purchase (header and tabs enabled, the key locked). DefineModoTela
// switches between them and decides, with the session's permission 35, what may be typed;
// DefineCoresCabecalho and ColoreControles paint the fields (window colour editable, button
// face read-only, info-tip yellow required). Controls with a positive "Tag" are left alone
// by the generic read-only and colouring passes.
//
// The datasets are TdmRegCompras's. Keys are seen by the window before its controls: F4
// Busca, Esc Desfaz (or close), F6 Cancela, F8 Pedido, F12 OK; Enter moves to the next
// control except in grids and rich-text memos.
//
// What other windows provide sits behind seams: the save (DefineGravacaoCompra, the
// register's own when unset), the lots register (CadastraLote of ZVUManutencaoProduto.h), the financial entries viewer (ZVFVisLctos.h), the fuel unloading
// window (DefineDescargaCombustivel; unset, the unloading checks of the purchase run and
// tell their two messages) and a stand-in for the NF-e import of "Importar NF-e"
// (DefineImportacaoNFe; unset, the register's own import through the embedded frame).
//
// Opening a purchase: leaving the note number (edNroNotaExit) either loads the stored
// purchase of the supplier note (CarregaCompra; read-only but for its fiscal columns), asks
// which one through the purchase search when the note is in several branches or cancelled,
// or starts a new purchase with its defaults (NovaCompra), optionally rescuing the items of
// the cancelled note with their order links moved on. The instalments (RenumeraLinhas,
// btSugereParcelaClick through the instalment generator) and the three apportionment grids
// (cost centres, business units, accounting accounts: percentages and values derived from
// each other against the net value) belong to the open purchase; nothing reaches the
// database before the save.
#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "ZVUCurrency.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
struct TZAparenciaCelula;
class TRBPopupMenu;
class TZGrade;
class TZQuery;
class TZRichEdit;
class TBaixaParcial;
class TBaixaPedidosCompra;
class TdmRegCompras;
class TfrmImpNFE;
class TfrmItemCompraxLote;
class TfrmRegCompras;
class TRegrasItemCompra;
class TRegrasCampoItem;
class TXMLNFe;
class TXMLItemNFe;
class QAction;
class TValidacaoCompra;
struct TContextoValidacao;

// State of the register that outlives its window.
extern QString ModoCompra;   // '' none, 'I' new purchase, 'E' stored purchase
extern bool CompraNova;
extern QString UFFilial;
extern bool ImprimeAoGravar;

// The save (validation and write): 0 nothing written, 1 committed, 2 rolled back. Unset:
// the register's own writing half (GravaCompraBanco) after the checks.
void DefineGravacaoCompra(std::function<int(TfrmRegCompras&)> grava);
// The fuel unloading of a saved purchase: supplier branch, supplier code (6), flag, caller,
// note number (9), subseries (3), series.
using TDescargaCombustivel = std::function<void(const QString& filfor, const QString& codfor, int flag, QWidget* chamador,
                                                const QString& numnot, const QString& subser, const QString& codser)>;
void DefineDescargaCombustivel(TDescargaCombustivel descarga);
// Replaces the import of a supplier NF-e XML ("Importar NF-e") for tests of what surrounds
// it. Unset: btImportarClick.
void DefineImportacaoNFe(std::function<void(TfrmRegCompras&)> importa);
// The checks and confirmations that precede the save (true: go on), replaced for tests of
// what surrounds the save. Unset: the register's own (ValidaGravacao).
void DefineValidacaoCompra(std::function<bool(TfrmRegCompras&)> valida);
// Replaces the lots dialog of the individualised items of a new purchase, asked before it
// is written (false stops the save). Unset: the dialog "Item de Compra x Lote".
void DefineLotesItensGravacao(std::function<bool(TfrmRegCompras&)> lotes);

class TfrmRegCompras : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRegCompras(QWidget* pai = nullptr, TdmRegCompras* dm = nullptr);
    ~TfrmRegCompras() override;

    TdmRegCompras* Dm() const { return m_dm; }

    // Toolbar.
    QToolButton *btnFinanceiro, *btImportar, *btBusca, *btDesfaz, *btPedido, *btDesativa, *btOk;
    QMenu *pm_Importar, *PopupMenuPrincipal;
    TRBPopupMenu* pmRelatorios;
    QAction *MenuItemSalva, *MenuItemSalvaImprime, *MenuPadrao, *MenuFilial;
    // Keys.
    QWidget* pnlBotoes;
    QComboBox* EditFilial;
    QLineEdit *DBCODFOR, *edNroSerie, *edSubserie, *edNroNota;
    QToolButton* btDBCODFOR;
    QCheckBox* ck_ConfereItens;
    QLabel *lbVinculoFatura, *lbFATNUMNOT;
    // Pages.
    QStackedWidget* nb_Principal;
    QWidget *pgPrincipal, *pgImportacaoNFE;
    // Header.
    QWidget* pnlHeader;
    QLineEdit *edRazaoSocial, *edNomeFantasia;
    QLabel *lbRegimeSimples, *FlagCom, *imCabecalho;
    QComboBox* luEnd;
    QGroupBox* ckSemCompromisso;
    QRadioButton *rbNotaFiscal, *rbNFFatura;
    QCheckBox* cbAtuCus;
    QGroupBox* ck_TipoRateio;
    QRadioButton *rbRateioPeso, *rbRateioValor;
    // Tabs.
    QTabWidget *Fichario, *pcdados, *pcNegocios;
    QWidget *FichaGeral, *FichaProdutos, *FichaServicos;
    QWidget *tsTotais, *tsFiscais, *tsOutros, *tsParcelamentos, *tsRateios, *tsObservacoes, *tsInconsistencias, *tsReferencias;
    // "&4 - Totais da Compra".
    QLineEdit *edQtdTot, *edValorTotal, *edOutrasTaxas, *edDescAcres, *edBonif, *edValorLiq, *dbTOT_VLRDES, *dbVLRNOT,
        *ed_cofins, *ed_pis, *DBVLRSRV, *edSUBSTT, *edBASSUB, *DB_FCP_ST, *DBIPITOT, *EDVLRFRE, *DBPERFRE, *DBICMFRE;
    QDateEdit *DBDATCMP, *DBDATOPE;
    QComboBox* DBComboCODMOE;
    // "&5 - Fiscais".
    QComboBox *DBComboUFNOTA, *DBNATURE, *DBFINNFE, *DBTIPFRE, *db_NATBCC;
    QLineEdit *edEspecie, *edNumVol, *DBBASRET, *DBVLRRET, *DBCHAVEA;
    // "&6 - Outros" and the payment.
    QLineEdit *dbOUTDES, *dbDESPAR, *DBVLTXMU, *DBVLTXJU;
    QToolButton *btAvisoDESPAR, *btAvisoOUTDES;
    QComboBox *DBComboINTPMU, *DBComboINCOJU, *DBComboINTPJU, *DBComboMOEJUR, *DBComboCODSET, *DBComboCODCUS, *bdLkCmbDESDOP;
    // Instalments, apportionments, notes, inconsistencies, referenced notes.
    TZGrade *GridParcelas, *GridCentroDeCusto, *GridCentroDeResultados, *GridContasContabeis, *gd_Referencias;
    QToolButton *btIncluiParcela, *btExcluiParcela, *btSugereParcela, *btAdiciona, *btApaga, *bt_Retencao;
    QComboBox *cmbCTA, *cbCTR;
    QGroupBox *gbUnidades, *gbContas;
    QWidget* tbUnidades;
    TZRichEdit* rt_ObservacaoRegistro;
    QPlainTextEdit* MemoError;
    // Items and services.
    TZGrade *gd_Produtos, *gd_Servicos;
    QToolButton *btIncluiItem, *btExcluiItem, *btIncluiServico, *btExcluiServico, *btCalcula, *btReplica, *btReplicaServico,
        *bt_EditarNFE, *bt_Recalcular;
    // "Lotes": the lots of the individual-lot items of a stored purchase (read-only).
    QToolButton* btVisualizarLotes;
    QComboBox *dbCFOPgrid, *dbPERDES_TOT, *cb_SITCOF, *cb_SITPIS, *cb_SITIPI, *dbCSTgrid, *dbORIgrid, *DBCSTDIF,
        *DBCFOPServicos, *cb_SITPISServicos, *cb_SITCOFServicos, *DBNATBCC_SERV;
    QLineEdit *DBREFPRO, *DBCODNCM, *DBREFPROServicos, *DBCODNCMServicos;
    // Apportionment buttons of the cost centres and accounting accounts; the NF-e import frame.
    QToolButton *btInsereCentroDeCusto, *btApagaCentroDeCusto, *btnInsereContasContabeis, *btnApagaContasContabeis;
    TfrmImpNFE* frmImportacaoNFE;
    // Help panel.
    QWidget* pn_FundoAjuda;
    QLabel* pn_Ajuda;
    QToolButton* bt_FecharAjuda;

    // Window state shared by the register's operations.
    bool CompraAberta = false;
    bool Gravando = false;
    bool CompraDeNFe = false;
    bool CarregandoXML = false;
    bool TemParcelaPaga = false;
    bool PedidoVinculado = false;
    bool EstornaCustos = false;
    bool MostraRepasse = false;
    bool PISSemICMS = false;
    bool BaixaPedidos = false;
    bool DigitacaoAtacado = false;
    QString RegimeTributarioFilial;
    bool PermiteCreditoSimples = false;
    bool CreditaPISCOFINS = false;
    bool LucroPresumido = false;
    bool ComprasSemLote = false;
    bool AutorizaCustoPendente = false;
    QString FilialAutorizador, CodigoAutorizador, PermissoesAutorizador;
    QStringList* ReferenciasInformadas = nullptr;
    QStringList* ReferenciasXML = nullptr;
    QStringList* LinhasXML = nullptr;
    int SequenciaParcela = 0;
    int SequenciaItem = 0;
    double TotalParcelas = 0, ValorNotaCalculado = 0, PercentualRepasse = 0, DivisorQtdMov = 1, DivisorQtdCom = 1;
    // The exact sums under the item grids, by column (upper case): products and services.
    std::map<QString, Currency> TotaisItens, TotaisServicos;
    // True when the creation failed ("Falha na abertura da tabela."): the window closes itself.
    bool FalhaAbertura() const { return m_falhaAbertura; }

    // Modes and colours.
    void DefineModoTela(bool aberta, bool nova);
    void DefineCoresCabecalho(bool aberta, bool editavel);
    void ColoreControles(QWidget* container, bool somenteLeitura);
    void MostraVinculoFatura();
    void FechaAjuda();
    bool UsaPostoCombustivel();
    bool TemItensCombustivel(const QString& codfil, const QString& sequen);
    bool LeMostraRepasse();
    bool ObtemMostraRepasse() const { return MostraRepasse; }
    bool ExisteFuncaoPISSemICMS();
    bool LeBaixaPedido();
    void MontaMenuRelatorios();
    // The save: the checks and confirmations (ValidaGravacao), then the writing half.
    int GravaCompra();
    // The first half of the save, in its order: preparation, header rules, row rules,
    // totals and apportionments, referenced notes, the purchase/supplier cost-update
    // consistency, the two message lists (errors stop; inconsistencies need a confirmation
    // and a supervisor with permission 360), the cost authorisation (233), the warnings of
    // a never-saved purchase, the ST totals, the lots, the tax summary, the products not
    // linked to the supplier (115) and the freight apportionment. False: the save stops
    // there with nothing written (the rows keep what the checks normalised).
    bool ValidaGravacao();
    TContextoValidacao ContextoValidacao();
    bool MostraListasValidacao(const TValidacaoCompra& v);
    bool ConfirmacoesGravacao(const TValidacaoCompra& v);
    // The lots dialog of the individual-lot items for ModoCompra (closing the window asks
    // nothing meanwhile); false when it was cancelled.
    bool MostraLotesItens();
    // The dialog "Item de Compra x Lote" of this window, created on first use.
    TfrmItemCompraxLote* ItemCompraxLote();
    void btVisualizarLotesClick();
    // A pending authorisation row (ZV_AUT, written by the save) in the dialog's buffer.
    void RegistraAutorizacao(const QString& mensagem, const QString& complemento, int tipo);
    // Working values of the last checks, for the writing half.
    bool SemProdutosGravacao = true, SemServicosGravacao = true;
    bool VinculaProdutosFornecedor = false;
    QStringList CustosReposicaoGravacao;
    // While the message lists are shown, closing asks nothing.
    bool ConsultaFechamentoDesligada = false;
    // Turns the five header keys into an open purchase: the stored one of the supplier note
    // (the search when the note is in several branches or was cancelled), or a new one.
    // With a branch and sequence (Busca's choice) that very purchase is opened. False when
    // the action stops there (a message, a cancelled search, a refused new purchase, a
    // rescue without items); the callers then leave the delivery address alone. Never
    // reloads over an open purchase.
    bool CarregaCompra(const QString& codfil = QString(), const QString& sequen = QString());
    // The note number: the registered count, the XML question, the normalised number, the
    // supplier check and the load, the delivery address.
    void edNroNotaExit();
    void ValidaNumeroNota();
    void BuscaCompraFornecedor();
    // A new purchase with its defaults (the document's series when an NF-e is given).
    bool NovaCompra(TXMLNFe* documento);
    void LeTipoRateioFrete();
    // Copies the items of the cancelled purchase into the new one; moves the current item's
    // order link to the open order line that continues it.
    bool ResgataItensCompra(const QString& codfil, const QString& sequen);
    void RevinculaItemPedido();
    bool RaizCNPJDiferente();
    void LeParametroComprasSemLote();
    void AbreLotesItens();
    bool ExisteItemComLote();
    // Field locks of the item queries: every column writable (False) or only the entry
    // columns (True); the fiscal columns of a stored purchase writable again.
    void BloqueiaCamposItens(bool bloqueia);
    void LiberaCamposFiscais();
    // The remembered cancelled purchase and the search's new-document answer of the last load.
    QString FilialCancelada, SequenciaCancelada;
    bool NovoDocumentoBusca = false;

    // Instalments: kind 0 renumbers and totals the instalments, kind 1 the product items
    // (with their lot links) and, with `servicos`, the services after them.
    void RenumeraLinhas(int tipo, bool servicos = false);
    void RenumeraLinha(int tipo);
    void ReiniciaParcelas(int registros);
    void GridParcelasFieldChanged();
    void GridParcelasUpdateFooter();
    void btIncluiParcelaClick();
    void btExcluiParcelaClick();
    void btSugereParcelaClick();
    void ckSemCompromissoClick();

    // Apportionment grids (0 cost centres, 1 business units, 2 accounting accounts).
    void AbreCentroDeCustos() { AbreRateio(0); }
    void AbreCentrodeResultados() { AbreRateio(1); }
    void AbreContasContabeis() { AbreRateio(2); }
    void InicializaCentroDeCustos() { InicializaRateio(0); }
    void InicializaCentroDeResultados() { InicializaRateio(1); }
    void InicializaContasContabeis() { InicializaRateio(2); }
    void CalculaPercentuaisDeCustos() { CalculaPercentuaisRateio(0); }
    void CalculaPercentuaisDeResultados() { CalculaPercentuaisRateio(1); }
    void CalculaPercentuaisDeContas() { CalculaPercentuaisRateio(2); }
    void AbreRateio(int grade);
    void InicializaRateio(int grade);
    void CalculaPercentuaisRateio(int grade);
    void RateioFieldChanged(int grade, const QString& campo);
    void RateioUpdateFooter(int grade);
    void InsereLinhaRateio(int grade);
    void ApagaLinhaRateio(int grade);
    void btInsereCentroDeCustoClick() { InsereLinhaRateio(0); }
    void btApagaCentroDeCustoClick() { ApagaLinhaRateio(0); }
    void btnInsereContasContabeisClick() { InsereLinhaRateio(2); }
    void btnApagaContasContabeisClick() { ApagaLinhaRateio(2); }
    // The account chosen in the accounting grid's account column (the list positions CTA on
    // it by its key) goes into its row; a choice that cannot be taken leaves the row's title.
    void cmbCTACloseUp();
    void RestauraTituloConta();
    TZGrade* GradeRateio(int grade) const;

    // Commands.
    void btOKClick();
    void MenuItemSalvaClick();
    void MenuPadraoClick();
    void btDesfazClick();
    void btBuscaClick();
    void btnFinanceiroClick();
    void bt_FecharAjudaClick() { FechaAjuda(); }
    void btAdicionaClick();
    void btApagaClick();
    void FicharioChange(int indice);

    // Header fields.
    void DBCODFORExit();
    void DBCODFORCustomDlg();
    // Loads the supplier into the header (the search when none has the key); raises EAbort
    // after the warning when the user may not buy from that partner.
    void ValidaFornecedor(const QString& filial, const QString& codigo);
    bool PermiteCompraFilial(const QString& filialLogada, const QString& filialFornecedor);
    void edNroSerieExit();
    void edSubserieExit();
    void luEndChange();
    void bdLkCmbDESDOPChange();
    void edValorLiqExit();
    void btAvisoDESPARClick();
    void btCalculaClick();
    void SugereContaContabil();

    // Values and taxes of the current product item: the rules of TRegrasItemCompra with
    // the window's state (RegrasItem fills it in before each use); the events of the item
    // lookups and of the ST buttons.
    TRegrasItemCompra& RegrasItem();
    double RateiaValorItem(TZQuery* itens, bool rateia, double valor);
    bool VendaVeiculoConsumidorFinal();
    bool CalculaValorBruto();
    void CalculaPercentualBruto();
    void CalculaValorMovimento();
    void CalculaDescontoTotal();
    bool CalculaDescontoComposto(const QString& campo);
    void AplicaRepasse();
    bool ObtemRepasseFornecedorProduto();
    void DBComboUFNOTAExit();
    void AlteraCST(TZQuery* ds, bool recalcula, const QString& cst);
    void AplicaSituacaoICMS(TZQuery* ds, bool doComboTipo);
    void CalculaICMSItem();
    void AplicaReducaoBaseICMS(TZQuery* ds);
    int AtualizaImpostosFornecedorProduto();
    void dbCSTgridCloseUp();
    void DBICMTIPCloseUp();
    void DBICMTIPExit(const QString& texto);
    void dbORIgridCloseUp();
    // The branch's PIS/COFINS regime: the nine columns added to or removed from both grids;
    // with copiaCabecalho the header's COMCOF and COMPIS take the branch's rates.
    void ConfiguraPISCOFINSFilial(bool copiaCabecalho = true);
    void CalculaIPIItem(const QString& campo);
    void CalculaPISCOFINS(TZQuery* ds);
    void cb_SITPISCloseUp();
    void cb_SITCOFCloseUp();
    double ObtemMVAProduto();
    void RecalculaSubstituicao(bool totais, bool ajusta, bool pergunta, bool buscaMVA);
    void bt_RecalcularClick();
    // sender bt_Retencao computes the retained values; the edit DBVLRRET only the bases.
    void CalculaRetencaoST(QObject* sender);
    void DBVLRRETExit();
    // The text of the gross-percentage editor (the chained form).
    QString TextoPercentualBruto;

    // ---- the products grid: reference entry, insertion, look-ups, columns and locks
    // (ZVFCDCOMItens.cpp). The columns are configured once (ConfiguraGradeProdutos); the
    // reference cell resolves what was typed when it is left (and before a save or when the
    // grid is left), its button picks items; each chosen reference fills a row (IncluiItem).
    QToolButton *btZoom = nullptr, *btHistorico = nullptr;
    QWidget* pnlZoom = nullptr;
    QTreeWidget* lvProduto = nullptr;
    QComboBox* DBICMTIP = nullptr;
    QLineEdit* dbPERDES_BRU = nullptr;
    void ConfiguraGradeProdutos();
    void ConfiguraListasItens();
    void DBREFPROEnter();
    void DBREFPROExit();
    void DBREFPROCustomDlg();
    void btIncluiItemDeCompraClick();
    void btExcluiItemDeCompraClick();
    // A reference typed in the grid and not yet resolved is resolved now (as leaving the
    // cell does): before a save and when the grid is left.
    void ConfirmaReferenciaDigitada();
    bool ProdutoCompravelNaFilial(const QString& filmat, const QString& codmat, int codcor, int codtam,
                                  const QString& codfil, int codmul);
    void ObtemReferenciaBase(const QString& filmat, const QString& codmat, QString& refbas);
    bool ConfereTipoReferencia(const QString& referencia, bool produto);
    bool ReferenciaProdutoAuxiliar(const QString& referencia);
    // False when the user answered No (the row is gone).
    bool ConfirmaItemRepetido(TZQuery* q);
    void AplicaTipoICMSFornecedor();
    // False when the row could not be filled (its message was shown).
    bool LocalizaGradeItem(const QString& referencia, const QString& codigoBusca, bool servico);
    void ExcluiItem(TZQuery* q);
    // Fills the current row of the items (or service items) from a grade reference; false
    // after a failure (a kit header: the row is gone), whose message was shown.
    bool IncluiItem(const QString& referencia, const QString& codigoBusca, bool servico);
    bool ProdutoCabecalhoKit(const QString& filmat, const QString& codmat, int codcor, int codtam);
    QString ObtemNCMProduto(const QString& filmat, const QString& codmat);
    // Empty when the code is valid (or empty), else the message.
    QString ValidaNCM(const QString& codigo);
    void AjustaNATBCC(TZQuery* q);
    // NATBCC may be filled for the current row of q (the rule of AjustaNATBCC).
    static bool NATBCCPermitido(TZQuery* q);
    void DBCODNCMCustomDlg();
    void DBCODNCMExit();
    void DBNATUREDropDown();
    void DBNATURECloseUp();
    void dbCFOPgridDropDown();
    void dbCFOPgridCloseUp(bool servicos);
    void db_NATBCCDropDown();
    void gd_ProdutosBeforePaint();
    void gd_ProdutosChanged();
    // A typed cell of the products grid changed (the grid's field-changed event): the rule of
    // its column. Detached while the reference of a refused service is given back and while
    // the NATBCC rule writes.
    void gd_ProdutosFieldChanged(int campo);
    void gd_ProdutosCalcCellColors(const QString& campo, TZAparenciaCelula& a);
    // The picture of the SITMOV column: 50 stored, 9 cancelled, 24 any other.
    static int FiguraSituacaoItem(const QString& sitmov);
    void gd_ProdutosExit();
    void btZoomClick();
    void btHistoricoClick();
    // The totals of the items and of the header: the footers of both grids (of a tab
    // shown), the header's totals and the expected note total, the total after the IPI.
    void SomaTotaisItens();
    void AtualizaTotaisCompra();
    void CalcVlrLiqExit();
    void DBIPITOTExit();

    // ---- the cell rules of the items (TRegrasCampoItem with the window's state),
    // replication, the discounts of an item and the freight (ZVFCDCOMRegras.cpp).
    TRegrasCampoItem& RegrasCampo();
    void CalculaValoresUnitarios(TZQuery* ds);
    QToolButton* btRateio = nullptr;
    QMenu* pm_Replicar = nullptr;
    QAction *mi_ReplicarParaTodos = nullptr, *mi_ReplicarParaMarcados = nullptr;
    void ConfiguraRegrasItens();
    void pm_ReplicarPopup();
    // Every item from mi_ReplicarParaTodos; the marked items from any other sender.
    void mi_ReplicarParaTodosClick(QObject* sender);
    void dbPERDES_BRUCustomDlg();
    void RateiaFrete();
    void RateiaFreteItem(QChar modo, double peso);
    void ck_TipoRateioClick();
    void EDVLRFREExit();
    void btRateioClick();

    // ---- the services tab (ZVFCDCOMServicos.cpp): the grid, its lists, locks and colours,
    // the reference entry restricted to services and the tab's commands.
    QToolButton *bt_ZoomServicos = nullptr, *bt_HistoricoServicos = nullptr;
    QWidget* pnl_ZoomServicos = nullptr;
    QTreeWidget* lv_ZoomServicos = nullptr;
    void ConfiguraGradeServicos();
    void ConfiguraListasServicos();
    void gd_ServicosCellChanged();
    void gd_ServicosCalcCellColors(const QString& campo, TZAparenciaCelula& a);
    void gd_ServicosFieldChanged(int campo);
    void gd_ServicosExit();
    void bt_IncluirServicoClick();
    void bt_ExcluirServicoClick();
    void bt_ZoomServicosClick();
    void bt_HistoricoServicosClick();
    void DBREFPROServicosExit();
    void DBREFPROServicosCustomDlg();
    void DBCODNCMServicosExit();
    void DBCODNCMServicosCustomDlg();
    bool IncluiServicosEscolhidos(const QStringList& lista, bool botao);
    // The item grids' keys (gd_ProdutosKeyDown, gd_ServicosKeyDown): the replicate commands
    // evaluated again; F4 in the reference column opens the reference's search. True when
    // the key was consumed.
    bool TeclaGradeItens(QWidget* foco, int tecla);
    // The filters the CFOP lists were given at their last drop-down ("" none).
    QString FiltroCFOP, FiltroCFOPItens;

    // ---- the writing half of the save (ZVFCDCOMGrava.cpp): one transaction on the
    // register's database, the steps of a stored purchase or of a new one, the commit, the
    // NF-e XML stored after it, the cost-variation warning, the print and the reset.
    // 0 nothing written, 1 committed, 2 rolled back.
    int GravaCompraBanco();
    void DataEntradaItens(TZQuery* itens);
    void CompletaAutorizacoes();
    void GravaMotivoRejeicao();
    // The purchase's items that no order item points to ("- Item: n Ref: r", CR LF); their
    // numbers in `numeros` when given.
    QString ItensSemPedido(const QString& codfil, const QString& sequen, std::set<int>* numeros = nullptr);
    // Items of a new purchase left without an order after orders were linked by hand: the
    // question and the supervisor's consent (permission 259) are asked before the save's
    // transaction opens, from the rows on screen and the order items as they stand, so that
    // nothing stays locked while a person answers. Raises the save's failure on No or a
    // refusal. The save checks again on the rows it wrote, without asking, and takes the
    // supervisor over into the authoriser fields at that point.
    struct TConsentimentoSemPedido {
        std::set<int> itens;  // the numbers of the items consented to
        QString filial, codigo, permissoes;  // the supervisor who consented
    };
    TConsentimentoSemPedido AutorizaItensSemPedido(TBaixaPedidosCompra& baixa);
    // The same lines as ItensSemPedido, foreseen from the rows on screen.
    QString ItensSemPedidoPrevistos(TBaixaPedidosCompra& baixa, std::set<int>& numeros);
    void AlteraComplementos();
    void RecusaNotaGravadaPorOutro();
    void TravaItensCompra();
    void InsereComplementos();
    void GravaNotasReferencia();
    void GravaXMLCompra();
    // Pending statements of a save run after its writes: the NCM updates (bound values)
    // and the order-item origins queued while order items are split.
    struct TComandoPendente {
        QString sql;
        QList<QPair<QString, QVariant>> parametros;
    };
    QList<TComandoPendente> ComandosNCM;
    // The settlement of the linked order items of the save in progress (null outside it).
    TBaixaPedidosCompra* BaixaPedidosGravacao = nullptr;
    QDateTime AgoraBaixaPedidos;
    // The inconsistency list the user accepted in the last checks (empty when none).
    QString InconsistenciasAceitas;
    // Cost and product updates of the save (ZVFCDCOMCustos.cpp).
    void InsereFornecedorProduto();
    void AtualizaFornecedorProduto();
    void EnfileiraNCM(TZQuery* itens);
    void AtualizaCustoReposicao();
    // Every product item's grade item refreshed from its previous cost source (qr_graico
    // as it stands); false when UPDGRAICO failed and `trataFalha` showed why.
    void AtualizaGradeCompras();
    QString VerificaVariacaoCusto(const QStringList& lista);
    // Order links of the items (ZVUGravaItensPedido.cpp): prepares and writes the items of
    // one grid; the settlement of the linked order items runs in its own steps.
    void GravaItensPedido(TZQuery* itens, bool semItens);
    bool BaixaPedidosDesejada() const;
    void PreparaBaixaPedidos(TZQuery* itens);
    void BaixaItemPedido(TZQuery* itens);
    void GravaPedidosBaixados();
    // Lots of the items (ZVFCDCOMLotes.cpp).
    void ValidaLoteItem();
    bool LocalizaLote(const QString& numlot, const QString& filfor, QString& filial, QString& sequencia,
                      const QVariant& codtam, const QVariant& codcor, const QString& codmat, const QString& filmat,
                      const QString& codfor);
    void DefineLoteItem(const QString& filial, const QString& sequencia);
    void GravaLotesItens();
    // Cancelling and reactivating a stored purchase (ZVFCDCOMCancela.cpp).
    void BtDesativaClick();
    bool TemItensDevolvidos(const QString& codfil, const QString& sequen);
    bool TemTitulosPagar(const QString& codfil, const QString& sequen);
    // The purchase log and the report printed after a save (ZVFCDCOMRelatorio.cpp).
    void GravaLogCompra();
    void ImprimeCompra();
    // Referenced notes (ZVFCDCOMReferencias.cpp): "Inclui" and "Exclui" of the tab, the key
    // typed in the grid's VIRTUAL cell or the purchase picked with the cell's button, the row
    // filled from the purchase of that key (a non-empty message says why it cannot be). A row
    // left without a key is dropped when its cell, its row or the grid is left.
    QToolButton *btIncluirNotaReferencia = nullptr, *btExcluirNotaReferencia = nullptr;
    void btIncluirNotaReferenciaClick();
    void btExcluirNotaReferenciaClick();
    // False when the typed key was refused (its message shown).
    bool DBVIRTUALExit();
    void DBVIRTUALCustomDlg();
    void PreencheNotaReferencia(const QString& filial, const QString& sequencia, QString& mensagem);
    void DefineEdicaoNotaReferencia(TZQuery* ds, bool editavel);
    void gdNotaReferenciaFieldChanged();
    void gdNotaReferenciaCalcCellColors(const QString& campo, TZAparenciaCelula& a);
    // The picture of the FLGEST cell: 50 for "E", 9 for "C", 24 for any other state.
    static int gdNotaReferenciaDrawDataCell(const QString& flgest);
    // The row being typed when OK is clicked: a blank one dropped, a typed key looked up;
    // false when the key was refused.
    bool ConfirmaNotaReferenciaDigitada();
    void LigaNotasReferencia();
    // Columns, editors and the grid's events (once the grid shows its dataset).
    void LigaGradeNotasReferencia();
    // The template chosen in the OK button's report menu (empty: the built-in layout).
    QString ModeloImpressao;
    // Wires the commands of the parts above (called once by the constructor).
    void LigaComandosGravacao();
    // ---- imports (ZVFCDCOMImportaNFe.cpp, ZVFCDCOMIntegracao.cpp): the supplier's NF-e XML
    // through the embedded frame, the views comparison, the integration tables.
    QAction *mi_importarNfe = nullptr, *mi_ImportarIntCompras = nullptr;
    QToolButton* tb_visao = nullptr;
    int ProdutosImportados = 0, ServicosImportados = 0;
    bool FornecedorSimplesXML = false; // ZV_CLI.SIMPLE of the document's issuer
    // The integration purchase (TI_COM: CODFIL, NUMNOT, CODFOR, CODSER) the new purchase was
    // copied from; empty otherwise. The save marks it taken (TdmRegCompras::MarcaCompraIntegracao).
    QStringList IntegracaoEscolhida;
    void ConfiguraImportacao();
    void btImportarClick();
    void mi_importarNfeClick() { btImportarClick(); }
    void frmImportacaoNFEbt_OkClick();
    void frmImportacaoNFEbt_CancelarClick();
    void BloqueiaComandosImportacao();
    // Fills the register from a loaded document; every refusal ends in Desfaz.
    void ImportaXMLNFe(TXMLNFe* documento);
    bool ExisteCompraNota(const QString& numero, const QString& chave);
    void BloqueiaVisaoFornecedor(TZQuery* ds, bool somenteLeitura);
    void bt_EditarNFEClick();
    void ck_ConfereItensClick();
    void GravaConfereItens();
    bool CustoReposicaoNaTolerancia(const TXMLItemNFe& item) const;
    void tb_VisaoClick();
    void mi_ImportarIntComprasClick();
    void PreparaCompraIntegracao();
    QString ImportaNotasReferenciadas(TXMLNFe& documento);
    bool ImportaItensXML(TXMLNFe& documento);
    bool ImportaProdutoXML(TXMLItemNFe& item, int posicao, bool complementar);
    bool ImportaServicoXML(TXMLItemNFe& item);
    QString ReferenciaItemXML(const TXMLItemNFe& item);
    // ---- purchase orders in the purchase (ZVFCDCOMPedidos.cpp): "&Pedido" links orders of
    // the supplier and brings their open items in (or links the items loaded from an NF-e),
    // the offer after an NF-e load, and the linked-orders window ("Pedidos", btPedidos).
    QToolButton* btPedidos = nullptr;
    int ContadorItensPedido = 0;
    void ConfiguraPedidos();
    void btPedidoClick();
    // After an NF-e load: "&Pedido" when the supplier has an authorised order and the save does
    // not settle by itself (it reads ReferenciasXML); a failure is only logged.
    void OferecePedidosFornecedor();
    void AdicionaItensPedido(TZQuery* itensPedido);
    void CopiaDescontosItemPedido(TZQuery* itensPedido, int numero);
    void VinculaItensImportados(TZQuery* itens, TZQuery* itensPedido, TBaixaParcial& baixa);
    void btPedidosClick();
    // The branch and company rules of the chosen orders (TD_FIL.BAIFIL, BAIOUT of the working
    // branch), for every distinct order; false when one stops the command.
    bool ConfereFilialEmpresaPedidos(TZQuery* itensPedido);

    // The branch code chosen in EditFilial.
    QString FilialEscolhida() const;
    // Whether a control is read-only (any kind the read-only pass handles).
    static bool SomenteLeitura(const QWidget* w);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void MontaTela();
    void MontaBarraFerramentas(QVBoxLayout* raiz);
    void MontaChaves(QVBoxLayout* raiz);
    void MontaPaginas(QVBoxLayout* raiz);
    void MontaCabecalho(QVBoxLayout* principal);
    void MontaFichario(QVBoxLayout* principal);
    void MontaAbaTotais();
    void MontaAbaFiscais();
    void MontaAbaOutros();
    void MontaAbaParcelamentos();
    void MontaAbaRateios();
    void MontaAbasTexto();
    void MontaAbasItens();
    void MontaPainelAjuda(QVBoxLayout* raiz);
    void LigaComandosTela();
    // The steps of CarregaCompra, over the state they share.
    struct TCargaCompra;
    void LimpaEstadoCarga();
    void PreparaCargaCompra(TCargaCompra& k, const QString& sequenEscolhida);
    bool ConfereChaveCarga(const TCargaCompra& k);
    void AbreCompraDaChave(const TCargaCompra& k, const QString& codfilEscolhida, const QString& sequenEscolhida);
    bool ConfereDocumentoDaChave(TCargaCompra& k);
    bool EscolheCompraDaNota(const TCargaCompra& k);
    std::optional<bool> AbreOuIniciaCompra(const TCargaCompra& k);
    void HabilitaCompraCarregada(const TCargaCompra& k);
    void AbreItensCarregados(const TCargaCompra& k);
    void AbreParcelasCarregadas();
    void MostraTipoNotaCarregada(const TCargaCompra& k);
    bool ResgataItensCancelados(const TCargaCompra& k);
    void AjustaFiscaisCarregados(const TCargaCompra& k);
    // The steps of GravaCompraBanco.
    void DescartaItensSemReferencia();
    void GravaCabecalhoCompra();
    void GravaAlteracaoCompra();
    void GravaInclusaoCompra();
    void GravaCabecalhoNovaCompra();
    void GravaLogNotasItens(const QString& codfil, const QString& sequen);
    void GravaServicosNovaCompra(const QString& codfil, const QString& sequen);
    void GravaParcelasNovaCompra(const QString& codfil, const QString& sequen);
    void AtualizaGradeDaCompra(const QString& codfil, const QString& sequen);
    void GravaDescontosItens(const QString& codfil, const QString& sequen);
    void ExecutaComandosNCM();
    void ConfereItensSemPedido(const TConsentimentoSemPedido& consentimento);
    void ConcluiGravacao();
    void LimpaTelaGravada();
    // The steps of AdicionaItensPedido, over the state they share.
    struct TAdicaoPedido;
    void AdicionaItemPedido(TZQuery* ped, TAdicaoPedido& a);
    void PreencheItemPedidoValores(TZQuery* q, TZQuery* ped, double aberto, TRegrasItemCompra& regras);
    void PreencheItemPedidoProduto(TZQuery* q, TZQuery* ped, bool produto, TRegrasItemCompra& regras);
    void PreencheItemPedidoQuantidades(TZQuery* q, TZQuery* ped, bool produto);
    void CopiaDescontosServicosPedido(TZQuery* ped, const TAdicaoPedido& a);
    void VinculaItensNFePedido(TZQuery* ped, TAdicaoPedido& adicao);
    // The steps of IncluiItem, over the state they share.
    struct TInclusaoItem;
    void CopiaDetalheItem(TInclusaoItem& it);
    void AplicaImpostosItem(const TInclusaoItem& it);
    // The steps of ConfirmacoesGravacao.
    struct TAvisosGravacao;
    bool AutorizaCustoPendenteGravacao();
    void LeAvisosItens(const TValidacaoCompra& v, TAvisosGravacao& a);
    bool ConfirmaAvisosNovaCompra(const TValidacaoCompra& v, const TAvisosGravacao& a);
    bool ConfirmaTotaisST(const TAvisosGravacao& a);
    void VinculaProdutosNovosFornecedor();
    // The steps of ImportaXMLNFe.
    bool AbreCompraXML(TXMLNFe& d);
    void PreencheCabecalhoXML(TXMLNFe& d);
    void LocalizaUFEnderecoXML(TXMLNFe& d);
    void ImportaDuplicatasXML(TXMLNFe& d);
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    bool FormKeyDown(QWidget* foco, int tecla);
    void PreencheCombos();
    void PreencheListasCabecalho();
    void MostraListasCabecalho();
    void VinculaCampos();
    void AtualizaEnderecoCombo();
    void SelecionaEndereco(int linha);
    void DesfazSemPergunta();
    void MontaGradesAbertura();
    void FormataCabecalhoCarregado();
    void MostraSituacaoCompra();
    void FechaBusca();
    bool m_eventosRateio[3] = {true, true, true};
    bool m_rodapeRateio[3] = {true, true, true};
    bool m_eventosParcelas = true;

    void DevolveEstadoItem();
    void AplicaFiltroCFOP(TZQuery* q, QString& filtro, const QString& texto);
    bool IncluiSelecionadas(const QStringList& lista, bool botao);
    bool IncluiAtacado(const QStringList& lista, const QString& codigo, bool reusaSeVazia);
    void PostaLinhaItem(TZQuery* q);
    void ListaCFOPItens();
    void EntraCelulaProdutos(const QString& campo);
    QVariant DescricaoCFOPItem(const QVariant& chave);
    int m_campoAlteradoDesligado = 0;
    QMetaObject::Connection m_conexaoFoco;
    bool m_refproSaidaLigada = false;
    bool m_resolvendoReferencia = false;
    TdmRegCompras* m_dm;
    TfrmItemCompraxLote* m_itemCompraxLote = nullptr;
    TRegrasItemCompra* m_regras = nullptr;
    TRegrasCampoItem* m_regrasCampo = nullptr;
    bool m_resolvendoServico = false;
    QMetaObject::Connection m_conexaoFocoServicos;
    QMetaObject::Connection m_conexaoFocoReferencias;
    bool m_posicionandoReferencia = false;
    bool m_falhaAbertura = false;
    bool m_mostrada = false;
    bool m_fechado = false;
    bool m_trocandoEndereco = false;
};
