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
// What other windows provide sits behind seams: the save (DefineGravacaoCompra, 0 until
// set), the financial entries viewer (ZVFVisLctos.h), the fuel unloading
// window (DefineDescargaCombustivel; unset, the unloading checks of the purchase run and
// tell their two messages) and the NF-e import of "Importar NF-e" (DefineImportacaoNFe;
// unset, nothing is imported).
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
#include <QWidget>
#include <functional>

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
class TRBPopupMenu;
class TZGrade;
class TZQuery;
class TZRichEdit;
class TdmRegCompras;
class TfrmImpNFE;
class TfrmRegCompras;
class TRegrasItemCompra;
class TXMLNFe;

// State of the register that outlives its window.
extern QString ModoCompra;   // '' none, 'I' new purchase, 'E' stored purchase
extern bool CompraNova;
extern QString UFFilial;
extern bool ImprimeAoGravar;

// The save (validation and write): 0 nothing written, 1 committed, 2 rolled back. Unset: 0.
void DefineGravacaoCompra(std::function<int(TfrmRegCompras&)> grava);
// The fuel unloading of a saved purchase: supplier branch, supplier code (6), flag, caller,
// note number (9), subseries (3), series.
using TDescargaCombustivel = std::function<void(const QString& filfor, const QString& codfor, int flag, QWidget* chamador,
                                                const QString& numnot, const QString& subser, const QString& codser)>;
void DefineDescargaCombustivel(TDescargaCombustivel descarga);
// The import of a supplier NF-e XML into the register ("Importar NF-e"). Unset: nothing.
void DefineImportacaoNFe(std::function<void(TfrmRegCompras&)> importa);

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
    double TotalParcelas = 0, ValorNotaCalculado = 0, TotaisItens = 0, PercentualRepasse = 0, DivisorQtdMov = 1,
           DivisorQtdCom = 1;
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
    int GravaCompra();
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
    TdmRegCompras* m_dm;
    TRegrasItemCompra* m_regras = nullptr;
    bool m_falhaAbertura = false;
    bool m_mostrada = false;
    bool m_fechado = false;
    bool m_trocandoEndereco = false;
};
