#pragma once
// TdmRegCompras: the data module of the purchase register (global instance dmRegCompras,
// created once and kept until the program ends). It owns every dataset of one purchase and
// the lookups of the register window:
//
//   the purchase being edited   qrDin_Compra (header), qr_Produto and qr_Servicos (items),
//                               PagCompra (instalments), the apportionment grids
//                               qrDin_CentroDeCusto, CentroDeResultados, ContasContabeis and
//                               their deleters qrDin_TabTemp*, the discount lines quDescon
//                               and qrDin_DescXGrade, the referenced notes qr_COMXCOM, the
//                               order items qrDin_Pedido / NovoPedido, ProdutoFornecedor;
//   lookups                     Fornecedor, qrCliente, qrEnd, CTA, CTR, qrCFG, DDOP, qrCFOP,
//                               qrCFOPItens, qrDominio, qrCST, qrOrigem, qr_IED, Detalhe...;
//   other connections           qr_UpdXml, qrItemxLote, qrSaldoEstoque on the central
//                               connection (dmGeral's Db); the characterisation queries
//                               qr_Crt* on db_Impressao, connected only while a save runs.
//
// The editable datasets keep their changes in memory (cached updates) until the save applies
// them inside its transaction; every update statement must touch exactly one row. The
// header's modify statement writes only the columns a stored purchase may change.
//
//     dmRegCompras->AbreTabelasJanela(TipoBancoSessao);   // what the window opens at creation
//     dmRegCompras->FechaTabelasJanela();                 // what it closes when it goes
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class TVirtualTable;
class TZConnection;
class TZELVARUpdateSQL;
class TZField;
class TZQuery;

// The columns of the purchase tables as the update objects write them.
namespace ColunasCompra {
// Header columns stored by the insert (every stored column but FILFRE).
QStringList InsercaoCabecalho();
// The header columns a stored purchase may change (its modify statement).
QStringList AlteracaoCabecalho();
// Product item columns (insert and, without the ISS ones, modify).
QStringList ItemProduto();
// Service item columns (insert; modify without the ISS ones).
QStringList ItemServico();
// Instalment columns (26).
QStringList Parcela();
} // namespace ColunasCompra

class TdmRegCompras : public QObject {
    Q_OBJECT
public:
    // geral: the register's database (the main window's "Geral"); central: dmGeral's Db.
    // Both default to the session's connection.
    explicit TdmRegCompras(QObject* owner = nullptr, TZConnection* geral = nullptr, TZConnection* central = nullptr);
    ~TdmRegCompras() override;

    TZConnection* Conexao() const { return m_geral; }
    TZConnection* ConexaoCentral() const { return m_central; }
    // The characterisation queries' connection ("impressao"): connected with the session's
    // parameters by ConectaImpressao, disconnected by DesconectaImpressao.
    TZConnection* db_Impressao;
    void ConectaImpressao();
    void DesconectaImpressao();

    // The purchase.
    TZQuery *qrDin_Compra, *Fornecedor, *qr_Produto, *qr_Servicos, *PagCompra, *qrDin_Pedido, *NovoPedido, *Detalhe;
    // Apportionments.
    TZQuery *qrDin_CentroDeCusto, *qrDin_TabTemp, *CentroDeResultados, *qrDin_TabTemp2, *ContasContabeis, *qrDin_TabTemp3;
    // Lookups.
    TZQuery *CTA, *qrCFG, *qrRateio, *qrTotal, *qrRateioUnidade, *CTR, *qrEnd, *qrCliente, *qrCFOP, *qrCFOPItens,
        *qrDominio, *qrCST, *qrOrigem, *DDOP, *qr_IED, *qr_com;
    // Discounts, costs, branches, taxes, referenced notes, lots.
    TZQuery *quDescon, *qrDin_DescXGrade, *qr_graico, *qr_SQLCUSREP, *qr_fil, *qr_Impostos, *qr_COMXCOM, *qr_DetalheCompra,
        *qrItemxLote, *qrSaldoEstoque, *qrInsertIXL, *qrInsertLOT, *qrInsertSLT, *qrDetalhe2, *ProdutoFornecedor,
        *qrDetalheServico;
    TVirtualTable *vt_PXF, *vt_Visao;
    // Report data, XML text, scratch queries.
    TZQuery *qr_CrtPro, *qr_CrtCli, *qr_CrtEnd, *qr_CrtGra, *qr_UpdXml, *qrDin_CondPgto, *Pedido2, *qr_Geral, *qrDin_ExecIPIICM;

    TZELVARUpdateSQL *UpdateCompra, *UpdateProduto, *updateServicos, *UpdateSQLPagCompra, *UpdatePedido, *upNovoPedido,
        *updateCentrodeCusto, *UpdateTemp, *updNegocio, *updTabTemp2, *updContasContabeis, *updTabTemp3, *up_COMXCOM,
        *UpdateDescon, *updDescxGrade, *UpdProdutoFornecedor, *upCTA, *upItemxLote;

    // Sets a field that code fills although the grids show it read-only (its read-only
    // state is put back); a missing field is passed over.
    static void DefineForcado(TZQuery& q, const QString& campo, const QVariant& valor);

    // The SQL of the product and service item queries in the form of a database kind
    // (0 Oracle, 1 PostgreSQL): one row per purchase item with at most one order item.
    static QStringList SqlItens(bool servicos, int tipoBanco);
    // Puts that SQL into qr_Produto / qr_Servicos with CODFIL and SEQUEN of the header and
    // reopens them (their controls disabled meanwhile, enabled again in any case).
    void MontaSQLProdutos(int tipoBanco);
    void MontaSQLServicos(int tipoBanco);
    // Display formats of the item columns (with the pass-through columns when asked).
    void FormataCamposItens(bool mostraRepasse);

    // What the register window opens at creation, in its order (throws on the first
    // failure), and closes when it goes.
    void AbreTabelasJanela(int tipoBanco, bool mostraRepasse);
    void FechaTabelasJanela();

    // Whether the header, the items or the instalments hold changes not yet applied.
    bool AlteracoesPendentes() const;

    // Reopens qrEnd with the partner's addresses; answers how many.
    int AbreEnderecos(const QString& filcli, const QString& codcli);
    // Reopens qrCliente for the key; true when a supplier was found.
    bool AbreCliente(const QString& filcli, const QString& codcli);

    // The window's answers the module asks for: whether the pass-through columns are in
    // use (new item rows) and whether the REFPRO column of the items and services is
    // locked (the rows are then refused). Unset: off and unlocked.
    std::function<bool()> ObtemMostraRepasse;
    // After each open, close and scroll of the header (the invoice-link label).
    std::function<void()> MostraVinculoFatura;
    // The header's account was chosen: Algorithms of the account reaction. The window calls
    // it when the net value is left without instalments; `campo` is the changed field.
    void SrcCompraDataChange(const QString& campo);
    // The cost centres and business units seeded from the default apportionment of the
    // account FILCTA/SEQCTA, their values shares of the purchase's net value (the instalments
    // are left alone). The account reaction ends with it; a note loaded from an NF-e XML,
    // whose net value comes with it, runs it too.
    void AplicaRateioPadraoConta(const QVariant& filcta, const QVariant& seqcta);
    // Puts the account list `CTA` on the purchase's account (FILCTA, SEQCTA, TIPCTA); false
    // when there is no purchase or its account is not in the list.
    bool PosicionaContaCompra();
    // The header's selection as the load rebuilds it. By the supplier note (:FILFOR,
    // :CODFOR, :CODSER, :NUMNOT and, unless the subseries is blank, :SUBSER): one row per
    // branch, the highest SEQUEN of the note there; a blank subseries matches the purchases
    // whose SUBSER is blank after trimming. With `porSequencia`, the one purchase :CODFIL,
    // :SEQUEN. A purchase whose account has no ZV_CTA row is never found.
    void MontaSQLCompra(bool porSequencia, bool subserieEmBranco = true);
    // Registered purchases of a supplier note that are open or settled (FLGEST 'A', 'Q'):
    // supplier branch and code, the note number (9) and, when not blank, the subseries
    // compared trimmed. 0 without a branch, a code or a number.
    int ContaComprasNota(const QString& filfor, const QString& codfor, const QString& numnot, const QString& subser);
    // Imports of a purchase (ZVDCDCOMImportacao.cpp). The registered purchases (TV_COM, open
    // or settled) of a supplier note, with the subseries and the access key when not blank
    // (both compared trimmed); 0 without a branch, a code or a number.
    int ContaComprasNotaChave(const QString& filfor, const QString& codfor, const QString& numnot, const QString& subser,
                              const QString& chave);
    // The same test inside the save's transaction, after locking the supplier's partner row
    // (two users saving the same NF-e: the second one finds the first).
    bool NotaJaRegistradaGravacao(const QString& filfor, const QString& codfor, const QString& numnot,
                                  const QString& subser, const QString& chave);
    // Locks the supplier's partner row for the rest of the save's transaction: two saves of a
    // note of one supplier run their duplicate tests one after the other.
    void TravaFornecedorGravacao(const QString& filfor, const QString& codfor);
    // The registered partner of an NF-e issuer (ZV_CLI); `simples` its SIMPLE = 'T'.
    bool LeFornecedorXML(const QString& filcli, const QString& codcli, bool& simples);
    // Marks the integration purchase (CODFIL, NUMNOT, CODFOR, CODSER of TI_COM) as taken
    // (FLGEST 'Q': not offered again); the rows changed.
    int MarcaCompraIntegracao(const QStringList& chave);
    // The grade reference of a grade item; empty when there is none.
    QString ReferenciaGrade(const QString& filmat, const QString& codmat, int codcor, int codtam);
    // Whether the purchase has items (ZV_ICO).
    bool CompraTemItens(const QString& codfil, const QString& sequen);
    // Which of the grade items (FILMAT, CODMAT, CODCOR, CODTAM each) the supplier has a product
    // x supplier row for (ZV_PXF): their keys as ChaveGradeFornecedor writes them. Read in a
    // few statements for a whole note (by its products).
    QSet<QString> GradesDoFornecedor(const QString& filfor, const QString& codfor, const QList<QVariantList>& grades);
    static QString ChaveGradeFornecedor(const QVariant& filmat, const QVariant& codmat, const QVariant& codcor,
                                        const QVariant& codtam);
    // The open line of an order that continues the line `numite` of the order
    // (CODFIL, NUMPED): the highest NUMITE among the open lines whose ITEORI is `numite`
    // and whose quantity reaches `quantidade`. False when there is none.
    struct TLinhaPedido {
        QVariant codfil, numped, numite, ordite;
    };
    bool LinhaPedidoSeguinte(const QString& codfil, const QString& numped, const QVariant& numite, const QVariant& quantidade,
                             TLinhaPedido& linha);
    // The apportionment sets of the purchase (0 cost centres, 1 business units, 2 accounting
    // accounts): the work set reopened empty, and the stored set reopened on the rows of the
    // purchase (CODFIL, SEQUEN), with the percentage slot VIRTUAL and the lookup columns.
    TZQuery* RateioTrabalho(int grade) const;
    TZQuery* RateioGravado(int grade) const;
    void AbreRateioVazio(int grade);
    void AbreRateioGravado(int grade, const QVariant& codfil, const QVariant& sequen);
    // Drops the six apportionment sets with their pending changes (the rows typed and the
    // stored rows marked for deletion): what one purchase left must never reach the save
    // of the next.
    void DescartaRateios();
    // Reopens quDescon on the discount lines of the purchase's items.
    void AbreDescontosItens(const QVariant& codfil, const QVariant& sequen);
    // Turned off while the account reaction itself writes the header.
    bool ReacaoContaAtiva = true;
    // The cost-centre and business-unit footers and field-changed handlers of the window,
    // detached and attached by the account reaction; the instalment renumbering.
    std::function<void(bool ligado)> LigaEventosRateio;
    std::function<void()> AtualizaRodapesRateio;
    std::function<void(int registros)> ReiniciaParcelas;

    // Characterisation queries following the purchase and the item (report data).
    void AtivaCaracterizacoes(bool ativa);
    bool CaracterizacoesAtivas() const { return m_caracterizacoes; }
    // The order items the saved purchase received (qrDin_Pedido, closed by the save) opened
    // for its report, and closed with the query's own text back.
    void AbrePedidosImpressao(const QString& codfil, const QString& sequen);
    void FechaPedidosImpressao();

private:
    TZQuery* Nova(const char* nome, const QStringList& sql, bool cache = false, TZConnection* conexao = nullptr);
    TZELVARUpdateSQL* Atualizacao(const char* nome, TZQuery* ds);
    void RegrasDosDatasets();
    // The constructor's groups of datasets, in their order.
    void CriaDatasetsCabecalho();
    void CriaDatasetsItens();
    void CriaDatasetsParcelas();
    void CriaDatasetsPedidos();
    void CriaDatasetsDetalheItem();
    void CriaDatasetsRateios();
    void CriaDatasetsConsultas();
    void CriaDatasetsDescontosImpostos();
    void CriaDatasetsNotasReferencia();
    void CriaDatasetsLotes();
    void CriaTabelasVirtuais();
    void CriaDatasetsAuxiliares();
    void RegrasDescontos();
    void NovaLinhaProduto(TZQuery& q);
    void NovaLinhaServico(TZQuery& q);
    void CopiaCfopCabecalho(TZQuery& q);
    void MontaSqlItens(TZQuery* q, const QStringList& sql);
    void PrincipalAfterScroll();
    void DetalheAfterScroll();

    TZConnection* m_geral;
    TZConnection* m_central;
    bool m_caracterizacoes = false;
    QString m_sqlPedidos;
    bool m_pedidosImpressao = false;
    bool m_reagindoConta = false;
    // The select list and joins of the header's selection (its filters are rebuilt).
    QStringList m_selecaoCompra;
    // The installation's own columns of TP_CLI and TP_END in the purchase's selection
    // (alias.column), read from the catalogue once.
    const QStringList& ColunasParceiroCompra();
    QStringList m_colunasParceiro;
    bool m_colunasParceiroLidas = false;
};

extern TdmRegCompras* dmRegCompras;
TdmRegCompras* CriaDmRegCompras();
