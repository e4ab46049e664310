#pragma once
// TfrmPedCompra: the MDI window "Pedidos de Compras" (component name "frmPedCompra",
// permission 72, Compras > Pedidos > Registro). In browse mode only the order key (branch
// combo and number), the price table, "&Busca" and "&Novo" are usable; loading an order or
// asking for a new one (CarregaPedido) enters edit mode, where what may change follows the
// order's status; "&Desfaz" and a successful save return to browse mode. Cancel/Activate
// flips the order and its items in memory; nothing reaches the database before the save.
//
// The datasets are TdmPedCompra's. Keys: F2 copy, F4 search, F6 cancel/activate, F10 new,
// F12 OK, each only while its button is enabled (otherwise the key passes on); Esc undoes
// in edit mode and closes in browse mode.
//
// What other windows provide sits behind seams that tests may set: the purchase-cost
// simulation count shown at creation (DefineContagemSimulacao), the limits of the save
// (DefineLimitesPedido) and the product history (DefineHistoricoProduto).
#include "ZVUCurrency.h"

#include <QDateTime>
#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class TRBPopupMenu;
class TZRichEdit;
class TZGrade;
class TZQuery;
class TdmPedCompra;
class TfrmPedCompra;

// Pending updates of the purchase-cost simulation; when above 0 the simulation window is
// shown at creation. Unset: the simulation window's own count and window (TfrmAtualizaIFC).
void DefineContagemSimulacao(std::function<int()> contagem, std::function<void()> mostra = {});
// What the save asks of other windows: the branch purchase limit and the user's payment
// term and purchase limits (true: go on; unset: go on) and the shortfall line of a manually
// discarded item (unset: nothing).
void DefineLimitesPedido(std::function<bool(TfrmPedCompra&)> limiteFilial,
                         std::function<bool(TfrmPedCompra&)> limitesUsuario);
void DefineGravaDescarte(std::function<void(TfrmPedCompra&)> grava);
// What a change of supplier asks of the item taxes: the refill of every item for the new
// supplier (on "Yes" to the question; unset: RecalculaItensFornecedor).
void DefineAcoesFornecedor(std::function<void(TfrmPedCompra&)> recalculaItens);
// Whether shortfall lines were already sent for the order (its supplier and external
// number); when so, the load locks the supplier. Unset: false.
void DefineExisteDescarte(std::function<bool(TfrmPedCompra&)> existe);
// The product history (unset: nothing). The suggestion button opens the purchase
// suggestion (AbreSugestaoCompra).
void DefineHistoricoProduto(std::function<void(const QString& codbus)> historico);
// The product history of a reference (CODBUS / REFPRO) through the history set above; the
// order window and the purchase suggestion both show it so. Unset: nothing is shown.
void MostraHistoricoProduto(const QString& referencia);

// The data module of the order window in use (purchase or replenishment), re-pointed by
// AjustaDataModule.
extern TdmPedCompra* dmPedidoAtual;

class TfrmPedCompra : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPedCompra(QWidget* pai = nullptr, TdmPedCompra* dm = nullptr,
                           const QString& nome = QStringLiteral("frmPedCompra"));
    ~TfrmPedCompra() override;

    TdmPedCompra* Dm() const { return m_dm; }

    // Top bar.
    QComboBox* EditFilial;
    QLineEdit* EditCodigo;
    QToolButton *btBusca, *btNovo, *btDesfaz, *btCopia, *btDesativa, *btSugestao, *OkBtn;
    QMenu* pmOk;
    TRBPopupMenu* pmRelatorios;
    QAction *MenuItemSalva, *MenuItemSalvaImprime, *MenuPadrao;
    QCheckBox *ckTransmitido, *ckBuscaEstatisticas;
    QComboBox* cbTabelaPreco;
    // Header.
    QWidget* pnCabecalho;
    QComboBox* cbFILFOR;
    QLineEdit *edCODFOR, *edNomeFornecedor;
    QToolButton* btFornecedor;
    QLabel *imStatus, *imCadeadoAberto, *imCadeadoFechado;
    QComboBox* cbEndereco;
    QCheckBox *ckATUPED, *ckVencimentoEntrega, *ckDescarteManual;
    QLineEdit *edCONVEN;
    QComboBox* cbNegociacao;
    QLabel *lbCONVEN, *lbNegociacao;
    // Pages.
    QTabWidget *Fichario, *pcDetalhes;
    QWidget *tsGeral, *tsItens, *tsCondicoes, *tsDescontos, *tsObservacoes;
    QDateEdit *edDATPED, *edDATENT;
    QLineEdit *edQTDTOT, *edVLRTOT, *edOUTTAX, *edVLRBON, *edVLRFRE, *edVLRLIQ, *edPEDFOR, *edDESESP, *edDESCON;
    QComboBox *cbCODMOE, *cbCODDOP;
    TZRichEdit* DBOBSERV;
    QLabel* lbObservacao;
    TZGrade *grCondicoes, *grDescontos, *DBGridItens;
    QToolButton *btIncluiCondicao, *btExcluiCondicao, *btSugereCondicao, *btIncluiDesconto, *btExcluiDesconto;
    QToolButton *btIncluiItem, *btExcluiItem, *btZoom, *btHistorico, *btExcluiSelecionados, *btInverteSelecao,
        *btMarcaTodos, *btDesmarcaTodos, *btDescontoItem, *btLote;
    QCheckBox* ckFiltroFilialEntrega;
    QComboBox* cbFilialEntrega;
    QWidget* pnDetalheProduto;
    // The current item's product in the detail view: one row under "Descrição",
    // "Especificação", "Unid.", then the item's division and subdivision names.
    QTreeWidget* lvDetalheProduto;

    // Freight: "Calcular Frete" and its two entries.
    QToolButton* btPoliticaFrete;
    QAction *miFretePadrao, *miFreteEncomenda;
    // Marks and the copy of a cell's value to other items.
    QToolButton* bt_Replicar;
    QMenu* pm_Replicar;
    QAction *mi_ReplicarParaTodos, *mi_ReplicarParaMarcados;
    // The sales and the last-purchase columns of the item grid.
    QToolButton *bt_MostrarVendas, *bt_MostrarCompras;

    // Window state.
    bool Editando() const { return m_editando; }
    QChar ModoCadastro() const { return m_modoCadastro; }
    QChar TipoPedido() const { return m_tipoPedido; }
    bool ObrigaIcms() const { return m_obrigaIcms; }
    bool DigitacaoAtacado() const { return m_atacado; }
    bool SalvaImprime() const { return m_salvaImprime; }
    bool FalhaAbertura() const { return m_falhaAbertura; }
    bool ExibicaoDetalhada() const { return m_detalhe; }
    int ProximoNumeroItem() { return ++m_numite; }
    int ProximaOrdemItem() { return ++m_ordite; }
    int ContadorNumeroItem() const { return m_numite; }
    int ContadorOrdemItem() const { return m_ordite; }
    int ContadorCondicoes() const { return m_condicoes; }
    // The item-number and line-order counters set from outside (items added in bulk).
    void DefineContadoresItens(int numite, int ordite)
    {
        m_numite = numite;
        m_ordite = ordite;
    }
    QStringList ColunasRemovidas() const { return m_colunasRemovidas; }

    // The operations, as the commands run them.
    void CarregaPedido(bool novo);
    virtual void EditCodigoExit();
    virtual void btnBuscaClick();
    virtual void BtnNovoClick();
    virtual void BtnDesfazClick();
    void BtnDesativaClick();
    // True when the order was saved (or, delivered or authorised, left without writing).
    virtual bool OkBtnClick();
    // The checks, the limit questions and the write of the whole order in one transaction;
    // a failure of the write rolls everything back, keeps every edit and is thrown.
    bool GravaPedido();
    // The instalments' total after the last renumbering (kind 1).
    double ValorParcelamento() const { return m_valorParcelamento; }
    // Rows numbered again: 0 items (ORDITE, NUMITE and SEQUEN of new rows), 1 instalments
    // (NUMPAR and their total), 2 header discount lines (NUMDES).
    void RenumeraLinhas(int tipo);
    void PreencheLinha(int tipo);
    // "Excluir item": the current item, its discount lines and its share of the totals.
    void btExcluiItemDeCompraClick();
    // The supplier: the search (empty key) or the typed key; its address, forecast, usual
    // discount, notes and freight come with it. True when a supplier was accepted.
    bool SelecionaFornecedor(const QString& filial, const QString& codigo);
    void DBCODFORExit();
    void DBCODFORCustomDlg();
    // VLRLIQ from the typed header amounts.
    void CalcVlrLiqExit();
    // Products into the items: the current row from a grade reference (CODBUS takes the
    // typed code when given), the reference looked up first, the search code left (typed
    // code, empty code: the grade multi-selection) and its search button.
    void PreencheItemProduto(const QString& codigo, const QString& alternativo, struct TRetorno& retorno);
    void LocalizaGradeItem(const QString& referencia, const QString& codigo, struct TRetorno& retorno);
    void AbreDetalheProduto();
    void DBCODBUSExit();
    void DBCODBUSCustomDlg();
    void BtnSugestaoClick();
    void BtnCopiaClick();
    void btZoomClick();
    void btHistoricoClick();
    // The item discount dialog on the current item (the supplier's default lines first when
    // the item has none).
    void btDescontoItemClick();
    void DefineModoEdicao(bool editar);
    void AjustaDataModule();
    void AjustaCoresCabecalho(bool pesquisa);
    void HabilitaEdicaoItens(bool habilita);
    void HabilitaEdicaoDetalhes(bool habilita);
    // Protected item columns are read-only (the columns code fills); false makes every
    // column writable so that code can fill rows, and is always followed by true.
    void ProtegeCamposItem(bool protege);
    bool CamposProtegidos() const { return m_protegido; }
    // Whether the order's status lets its items be edited (set by the load).
    bool ItensEditaveis() const { return m_itensEditaveis; }
    void ConfiguraMenuRelatorios();
    // The order totals from its items and the header discount cascade (false when the
    // order is not being edited: nothing changes).
    bool CalculaTotaisPedido();
    // Leaving the item grid for another control of the window: a row appended and left
    // untyped goes, and the header totals follow the items.
    void DBGridItensExit();
    // The item query's parameters from the window (order key, branch, statistics switch,
    // price table, supplier).
    void ParametrizaItens();
    // Whether the order-branch pair belong to the same company (ZV_CLI "     0" rows).
    bool MesmaEmpresa(const QString& filialA, const QString& filialB);

    // The item grid (ZVFPedCompraGrade.cpp). After the buyer typed a column of the current
    // item: the value chain of the row, the order multiple, the ICMS base and values, the
    // entry branch, the attended quantity and the lot, then volume and footer.
    void DBGridItensFieldChanged(const QString& campo);
    // QTDITE := QTDPED x VALCON (x 1 when VALCON is not above 0).
    void CalculaQtdIte();
    // Runs value-chain steps on the current item's values and writes back what changed.
    void AplicaCadeiaItem(const std::function<void(struct TValoresItemPedido&)>& passos);
    void CalculaFooter();
    void DBGridItensUpdateFooter();
    Currency TotalVolume() const { return m_totalVolume; }
    void chkFilialEntClick();
    void FiltraFilialEntrega();
    void LimpaFiltroFilialEntrega();
    // The manual discard: the attended quantity checked (QTDDES set), the shortfall line
    // written to TI_DES, and whether the order's supplier and external number have any.
    bool ValidaDescarte();
    void GravaDescarte();
    bool ExisteDescarte();
    // The lot of the current item: the search (from the grid after a typed number, or from
    // the lot button with every lot of the item offered) and its clearing.
    void db_NUMLOTCustomDlg(bool pelaGrade);
    void LimpaLoteItem();
    // The supplier row of the current item's grade item in Fornecedor (the cursor left on it).
    bool LocalizaProdutoFornecedor();

    // Costs and header (ZVFPedCompraCabecalho.cpp). The acquisition-value mode and the
    // simulation's purchase branch of ZV_CFG, read at every show.
    void LeConfiguracaoAquisicao();
    QChar ModoValorAquisicao() const { return m_modoValorAquisicao; }
    QString FilialCompraSimulacao() const { return m_filialCompraSimulacao; }
    // Every item filled again from its reference (a deactivated product asked about).
    void RecalculaItensFornecedor();
    // The state and the region of the supplier's chosen address.
    QString UFFornecedor();
    QVariant RegiaoFornecedor();
    // The address list: opened (its state remembered), closed on an address (the order
    // takes it; another state in the simulated mode asks to recalculate the items), left.
    void luEndBeforeDropDown();
    void luEndCloseUp();
    void luEndExit();
    // The supplier branch of a new order: the first branch of the current branch's CODDEP.
    void SugereFilialFornecedor();
    // The payment-condition code and negotiation fields, for suppliers of electronic orders
    // other than the configured one.
    void ExibeCamposNegociacao(bool pedidoEletronico);
    // An order date after the server's becomes the server's date and time.
    void DBDATPEDExit();

    // Payment conditions and limits (ZVFPedCompraCondicoes.cpp).
    void btIncluiParcelaClick();
    void btExcluiParcelaClick();
    void btSugereParcelaClick();
    void DBGridCondicoesFieldChanged(const QString& campo);
    void DBGridCondicoesUpdateFooter();
    bool DataCrescente();
    // The days column of every instalment (DIASAPARTPED or DIASAPARTENT) from a date.
    void CalculaDiasCondicoes(const QString& coluna, const QDateTime& referencia);
    void LimpaDiasCondicoes(const QString& coluna);
    void DBDATPEDChange();
    void DBDATENTChange();
    void CarregaLimitesUsuario();
    // True blocks the save.
    bool VerificaLimiteFilial();
    // True lets the save go on.
    bool ValidaLimitesUsuario();

    // Freight (ZVFPedCompraFrete.cpp). The supplier's policies into the order and the
    // entries; the button (null or miFretePadrao: standard, miFreteEncomenda: special
    // order); the calculation (true when the freight was written); its weight check, the
    // order's gross weight and the zeroing of every freight value.
    void CarregaPoliticasFrete();
    void btPoliticaFreteClick(QAction* entrada = nullptr);
    bool CalculaFretePedido(bool zera, bool mensagens);
    bool ValidaPesoItensFrete(bool mensagens);
    double CalculaPesoTotalPedido();
    void ZeraFretePedido();

    // Marks and replication (ZVFPedCompraFerramentas.cpp). The replicate button follows the
    // grid's current column; the copy goes to the marked items (origem: the button or
    // mi_ReplicarParaMarcados) or to all of them (mi_ReplicarParaTodos).
    void pm_ReplicarPopup();
    void bt_ReplicarClick(QObject* origem);
    void bt_MarcaTodosClick();
    void bt_DesmarcaTodosClick();
    void bt_InvSelecaoClick();
    void btExcluiSelecionadoClick();
    // The sales and purchase columns shown and hidden; the month titles of the sales.
    void bt_MostrarVendasClick();
    void bt_MostrarComprasClick();
    void AtualizaTitulosVendas();
    // The copy of another order into the one being edited.
    void CopiaPedido(const QString& filial, const QString& numero);
    // The replenishment stock check of the origin branch (ZVFPedReposicao.cpp): false with the
    // lines of the items the origin cannot serve, by product and by lot; the entries of one
    // mode (1 by product, 2 by lot) with the balances of the origin.
    bool ValidaEstoqueReposicao(QString& texto);
    void MontaListaValidacaoEstoque(int modo, class TValidacaoEstoqueList& lista);
    // The printout after "Salva e Imprime" (ZVFReportPedido.cpp): the items grouped by delivery
    // branch for the report, then in their order again.
    void ImprimePedido();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void changeEvent(QEvent* e) override;

private:
    void MontaTela();
    void MontaBarraSuperior(QVBoxLayout* raiz);
    void MontaCabecalho(QVBoxLayout* raiz);
    void MontaAbaGeral();
    void MontaAbaCondicoes();
    void MontaAbaDescontos();
    void MontaAbaObservacoes();
    void MontaAbaItens();
    void LigaComandosTela();
    void FormCreate();
    void FormShow();
    void FicharioChange(int indice);
    void AtualizaEnderecos();
    void MostraStatusPedido();
    void ReativaItens();
    void DesativaItens();
    void AtualizaBotoesItens();
    void AtualizaCaptionObservacao();
    void AtualizaDetalheProduto();
    void AjustaSomenteLeituraGrade();
    // Runs the function key's command when its button is enabled (true: the key is used).
    bool TeclaDeFuncao(int tecla);
    void CarregaTabelaPrecoPadrao();
    bool AlteracoesPendentes() const;
    // The checks of the save in their order, each message preceded by LF CR.
    QString ValidaPedido();
    // Grade items of the order the supplier has no link for: confirmed, the links are written.
    void VinculaProdutosFornecedor();
    void EscrevePedido();
    void TravaItensGrade();
    // After a fill: the purchase check of the branch (accepted) or the deactivated question;
    // false when the row was dropped. quantidade: the wholesale entry's quantity.
    bool ConfirmaItem(const struct TRetorno& retorno, const QVariant& quantidade = QVariant());
    // The wholesale colour-by-size entry's lines (reference;quantity;) into rows.
    void IncluiLinhasAtacado(const QStringList& linhas);
    void FinalizaEntradaItens();
    // The grade multi-selection (filtered by the supplier when configured): every chosen grade
    // item into a row, the first into the current one. Nothing chosen: the message (of the
    // kind given), the row's edit cancelled, false.
    bool SelecionaItensGrade(int tipoMensagem);
    bool m_entrandoItem = false;
    QDateTime m_agoraRenumeracao;
    void SalvaIPIICM();
    void SalvaDescontos();
    // False when the change ended early (a quantity refused as not a multiple).
    bool RegrasCampoItem(const QString& campo);
    void RecalculaFreteItem();
    void MarcaItens(const std::function<QString(const QString&)>& marca);
    void AlternaColunas(QToolButton* botao, const QStringList& colunas, const QString& dicaMostrar,
                        const QString& dicaOcultar);
    // The rules of the item grid and of the instalment grid wired to their controls.
    void LigaRegras();
    bool ValidaPrazoMedio(double diasXValor, double valor);
    bool ValidaLimiteUsuario(double valorAberto);
    bool m_regrasGrade = false;
    bool m_regrasCondicoes = false;
    Currency m_totalVolume;
    QChar m_modoValorAquisicao = QLatin1Char('C');
    QString m_filialCompraSimulacao;
    QString m_ufFornecedorAnterior;
    int m_prazoMinimo = 0, m_prazoMaximo = 0;
    Currency m_limiteUsuario;

    TdmPedCompra* m_dm;
    bool m_editando = false;
    bool m_falhaAbertura = false;
    bool m_mostrada = false;
    bool m_protegido = false;
    bool m_itensEditaveis = false;
    bool m_obrigaIcms = false;
    bool m_atacado = false;
    bool m_salvaImprime = false;
    bool m_detalhe = false;
    bool m_carregando = false;
    QChar m_modoCadastro = QLatin1Char('E');
    QChar m_tipoPedido = QLatin1Char('C');
    int m_numite = 0;
    int m_ordite = 0;
    int m_condicoes = 0;
    double m_valorParcelamento = 0;
    QStringList m_colunasRemovidas;
    // The template chosen in the print menu (empty: the built-in layout).
    QString m_modeloImpressao;
    QString m_numeroEscolhido; // the stored number the search chose
    // The supplier the header held when its code field was entered.
    QString m_filforEntrada, m_codforEntrada;
    // The watch on the focus that tells when the item grid is left.
    QMetaObject::Connection m_saidaItens;
};
