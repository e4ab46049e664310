#pragma once
// TdmVendasSobEncomenda: the data of "Vendas sob encomenda" (TfrmVendasSobEncomenda) and of
// its picker "Pedidos em aberto" (TfrmPedAbe). One global instance made at start-up
// (dmVendasSobEncomenda, CriaDmVendasSobEncomenda() makes it when start-up has not); every
// dataset runs on the session's main connection, taken when a query opens.
//
//   qrDin_VenSobEnc    the special-order links (ZV_IVEXIPE) found by the search, each with its
//                      sale or DAV, product and linked purchase-order item; cached updates
//                      written by up_VenSobEnc (quantity, link and status by the row's key).
//   qr_PedEmAberto     the open purchase-order items offered by the picker (PED_EM_ABERTO is
//                      the text a row's PEDIDO takes), filtered in memory to one grade item.
//   qr_QtdPedEmAberto  the free quantity of each open purchase-order item, adjusted in memory
//                      while links are edited and never written.
//   qr_Parceiro, qr_Fornecedor, qr_Produto   names of the customer, supplier and reference.
//   qr_Var             the two bounds of the value filter (VALOR1, VALOR2).
//
// Every value typed by the user reaches the search as a bound parameter.
#include "ZVUCurrency.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

class TZELVARUpdateSQL;
class TZQuery;
class TZConnection;

// The filters of one search as the window holds them (texts as chosen or typed).
struct TCriteriosEncomenda {
    // "Geral"
    bool situacao = false;
    QString flgest;                     // 'A', 'C', 'E' or 'R'
    bool periodoEncomenda = false;
    QDate encomendaDe, encomendaAte;
    bool referencia = false;
    QString refpro;
    bool parceiro = false;
    QString filcli, codcli;             // code as stored (6 wide)
    bool vendedor = false;
    QString filven, codven;             // codven: the user's CODUSU found by its nickname
    bool valor = false;
    double valor1 = 0, valor2 = 0;
    bool valor1Informado = false, valor2Informado = false;
    int ordenacao = 0;
    // "Vendas"
    bool periodoVenda = false;
    QDate vendaDe, vendaAte;
    bool documento = false;
    QString docFilial, docSerie, docEcf, docNumero;
    bool natureza = false;
    QString codnat;                     // TD_NAT.CODTAB found by the nature's text
    // "DAV"
    bool situacaoDav = false;
    QString flgDav;                     // 'A', 'C' or 'E'
    bool periodoDav = false;
    QDate davDe, davAte;
    bool dav = false;
    QString davFilial, davNumero;
    // "Pedido"
    bool fornecedor = false;
    QString filfor, codfor;
    bool pedidoFornecedor = false;
    QString pedfor;
    // "Situação do Item:" in the order Entregue, Cancelado, Em aberto.
    bool itemEntregue = false, itemCancelado = false, itemAberto = false;
    bool periodoPedido = false;
    QDate pedidoDe, pedidoAte;
};

// The items of "Ordenação", in order.
QStringList ItensOrdenacaoEncomenda();
// The quoted codes of the ticked item situations ("'E','C'"), empty when none.
QString SituacoesItemEncomenda(const TCriteriosEncomenda& c);
// A sale-side filter (sale period, any document field, nature) is active.
bool FiltroVendaAtivo(const TCriteriosEncomenda& c);
// A DAV-side filter (DAV situation, DAV period, DAV branch or number) is active.
bool FiltroDavAtivo(const TCriteriosEncomenda& c);
// Builds the search statement of qrDin_VenSobEnc into `q` (SQL and bound parameters).
void MontaSqlVendasSobEncomenda(TZQuery& q, const TCriteriosEncomenda& c);

// The check of a new quantity on order against the quantity read and the product's ordering
// multiple (in hundredths). arredonda: ZV_CFG.ARREDONDAM is 'T' (a multiple is suggested).
struct TConferenciaQuantidade {
    enum Tipo { Aceita, Recusa, Sugere };
    Tipo tipo = Aceita;
    QString mensagem;   // the warning, or the question of a suggestion
    Currency sugestao;  // the suggested quantity
};
TConferenciaQuantidade ConfereQuantidadeEncomenda(Currency quantidade, Currency lida, Currency multiplo, bool arredonda);
// A quantity as the messages show it ("6", "0,5").
QString TextoQuantidadeEncomenda(Currency q);

// A DAV item whose links were split by a save: PROCESSA_ENCOMENDA runs for it.
struct TItemDavEncomenda {
    QString filialPedido, filped, tipped, numped;
    qint64 numite = 0;
};

class TdmVendasSobEncomenda : public QObject {
    Q_OBJECT
public:
    explicit TdmVendasSobEncomenda(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmVendasSobEncomenda() override;
    TZConnection* Conexao() const;

    TZQuery* qrDin_VenSobEnc;
    TZELVARUpdateSQL* up_VenSobEnc;
    TZQuery* qr_PedEmAberto;
    TZQuery* qr_QtdPedEmAberto;
    TZQuery* qr_Parceiro;
    TZQuery* qr_Fornecedor;
    TZQuery* qr_Produto;
    TZQuery* qr_Var;

    // Opens the names of a customer, a supplier, a reference; false when none.
    bool AbreParceiro(const QString& filcli, const QString& codcli);
    bool AbreFornecedor(const QString& filfor, const QString& codfor);
    bool AbreProduto(const QString& refpro);
    // Opens qr_Var with both bounds at 0.
    void AbreValores();
    // The natures' texts and codes (TD_NAT by NATURE).
    void CarregaNaturezas(QStringList& textos, QStringList& codigos);
    // ZV_CFG.ARREDONDAM is 'T'.
    bool ArredondaMultiplo();

    // Runs the search; with rows opens both open-order lists, without rows closes them all.
    // Returns the rows found.
    int Pesquisa(const TCriteriosEncomenda& c);
    // Closes the result and both open-order lists (pending edits dropped).
    void FechaPesquisa();
    // Closes every dataset of the module.
    void FechaTudo();

    // Filters qr_PedEmAberto to one grade item; false when it has no open item.
    bool FiltraPedidosGrade(const QString& filmat, const QString& codmat, const QVariant& codcor, const QVariant& codtam);
    // The free quantity of an open purchase-order item by its text (0 when not listed), and
    // adding to it (in memory only).
    Currency ObtemQtdDisponivelPedido(const QString& pedido);
    // The purchase-order item of that text is in the open list.
    bool PedidoEmAberto(const QString& pedido);
    void AjustaQtdDisponivelPedido(const QString& pedido, Currency quantidade);

    // Writes the edits of the result in one transaction (see ZVDLCENC.cpp); raises on failure,
    // everything rolled back and the edits kept.
    void GravaEncomendas();

private:
    void CriaConsultas();
    void MontaAbertos();
    void InsereRestos(QList<TItemDavEncomenda>& itens);
    void GravaLinhas();
    void ProcessaItensDav(const QList<TItemDavEncomenda>& itens, bool aposFalha);
    TZConnection* m_conexao;
    QString m_filtroGrade[4];
};

extern TdmVendasSobEncomenda* dmVendasSobEncomenda;
TdmVendasSobEncomenda* CriaDmVendasSobEncomenda();
