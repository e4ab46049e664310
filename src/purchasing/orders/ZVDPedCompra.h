#pragma once
// TdmPedCompra: the purchase-order data module (global instance dmPedCompra). It owns the
// order's datasets over the database "Geral": the header Pedido (one ZV_PED row with the
// supplier's address, payment document and the order's highest item number MAX_NUMITE),
// the items Item (ZV_IPE of sub-stock 0 with product, units, stock, price, last purchase,
// sales and lot columns), the instalments Condicoes, the header discount lines qr_DescPed,
// the item discount lines quDescon (filtered to the current item), the supplier and its
// product links, and the small lookups. Header, items, instalments and discount lines keep
// their changes in memory (cached updates) until the save applies them.
//
//     dmPedCompra->AbreTabelas(FilialAtual);          // every dataset, on a blank order
//     dmPedCompra->AbrePedido("001", "     101");      // the header of an order
//     dmPedCompra->ParametrizaItens(params); dmPedCompra->Item->Open();
//
// The item query keeps inner joins with the product, the grade item, the installation's
// branch, the product's ICMS row in that branch's state and the price row of the chosen
// price table: an item missing any of them is not listed. With BUSCA 'F' its sales and
// turnover columns are 0 and the sales routines are not called.
#include <QDate>
#include <functional>
#include <QList>
#include <QPair>
#include <QVariant>
#include <QObject>
#include <QString>
#include <QStringList>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// The item query's parameters (ParametrizaItens).
struct TParametrosItens {
    QString CodFil, NumPed;
    QString Filial;             // the order's branch (stock, sales)
    bool BuscaEstatisticas = true;
    QString FilPre;             // price table
    QVariant CodPre;
    QString FilFor, CodFor;     // the supplier (its reference column)
    QDate Hoje;                 // the server's date: month 1 is the month before
};

// First and last day of the sales months 1..6 counted back from the month before `hoje`.
QList<QPair<QDate, QDate>> MesesVendas(const QDate& hoje);

class TdmPedCompra : public QObject {
    Q_OBJECT
public:
    explicit TdmPedCompra(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmPedCompra() override;

    TZConnection* Conexao() const { return m_conexao; }

    TZQuery *Pedido, *Item, *Fornecedor, *Detalhe, *Condicoes, *qr_DescPed, *quDescon, *qrDin_DescXGrade,
        *qrDin_ProdXFor, *ZV_PXF, *qrDin_ExecIPIICM, *qrEnd, *qrPedext, *DDOP, *qr_TabPre, *Simulado, *qrDFRE, *qrFRP,
        *qr_UsoGeral;
    TZELVARUpdateSQL *updPed, *UpdateItem, *UpdateCond, *up_DescPed, *UpdateDescon, *updDescxGrade, *UPDPXF;

    // The ICMS and IPI percentages last typed on an item: new items take them.
    double IcmsLembrado = 0;
    double IpiLembrado = 0;
    // Set by the window: whether the register window exists (new items take the
    // remembered ICMS only then) and whether ICMS is typed per order.
    bool JanelaRegistroAberta = false;
    bool ObrigaIcmsPedido = false;
    // Set in the replenishment variant: new items are marked NOVO_ITEM 'T'.
    bool JanelaReposicaoAberta = false;

    // The header of an order (branch, stored number) or of no order (blank number).
    void AbrePedido(const QString& codfil, const QString& numped);
    void ParametrizaItens(const TParametrosItens& p);
    void AbreItens(const TParametrosItens& p);
    void AbreFornecedor(const QString& filfor, const QString& codfor);
    void AbreCondicoes(const QString& codfil, const QString& numped);
    void AbreDescontosPedido(const QString& codfil, const QString& numped);
    void AbreEnderecos(const QString& filcli, const QString& codcli);
    // Every item discount line (quDescon), filtered in memory to the current item.
    void AbreDescontosItens();
    void FiltraDescontosItem();
    // The supplier's default discount lines of a grade item in a branch into qrDin_DescXGrade.
    void AbreDescontosGrade(const QString& codfil, const QString& filmat, const QString& codmat,
                            const QVariant& codcor, const QVariant& codtam, const QString& filfor,
                            const QString& codfor);
    // Copies the supplier's default lines (ZV_DXG) into the current item's discount lines
    // when the item has none; answers how many were copied.
    int CopiaDescontosFornecedor(const QString& filfor, const QString& codfor);

    // Next PEDEXT of a supplier.
    qint64 ProximoPedext(const QString& filfor, const QString& codfor);
    // Next item SEQUEN (sequence SQIPE), 10 characters.
    QString ProximaSequenciaItem();
    // Whether the two branches belong to one company (the same CNPJ root of their own
    // partner rows "     0").
    bool MesmaEmpresa(const QString& filialA, const QString& filialB);
    // ZV_CFG.ATUPED ('T'/'F') and ZV_CFG.OBRIG_ICMS_PED = 'T'.
    QString PadraoAtualizaPreco();
    bool LeObrigaIcmsPedido();

    // Display formats of the header and instalments, and of the items.
    void FormataCabecalho();
    void FormataItens();

    // Whether any of header, items, instalments and header discounts holds unsaved changes.
    bool AlteracoesPendentes() const;

    // Order totals from the items in the list (QTDTOT, VLRTOT with IPI, VLRFRE, VLRLIQ),
    // then the header discount cascade. Outside edit or insert of the header nothing is
    // written (false).
    bool CalculaTotaisPedido();
    // The header discount and surcharge lines in cascade into DESCON and VLRLIQ; without
    // lines the header's DESCON stays as typed.
    void CalculaDescontoPedido();
    // The header amounts rounded for their two-decimal columns so that they still add up
    // (ArredondaCabecalhoPedido); the header must be in edit or insert.
    void ArredondaTotaisPedido();
    // Header discount lines numbered 1..n in their order.
    void RenumeraDescontosPedido();
    // The last header discount line is dropped when it has neither a percentage nor a
    // type (the grid or its tab was left); true when one was dropped.
    bool DescartaDescontoPedidoVazio();

    // A 'T'/'F' switch of ZV_CFG read by the order window (PRAZO_ENT_PEDIDO, PARC_PEDIDO,
    // FILTRA_FORNEC_PEDIDO); true when it is 'T'.
    bool ChaveConfiguracao(const QString& coluna);
    // The grade items of the list (FILMAT, CODMAT, CODCOR, CODTAM) the supplier has no ZV_PXF
    // row for, with DESMAT and ESPMAT, into qrDin_ProdXFor; answers how many.
    struct TChaveGrade {
        QString FILMAT, CODMAT;
        QVariant CODCOR, CODTAM;
    };
    int AbreProdutosSemFornecedor(const QList<TChaveGrade>& itens, const QString& filfor, const QString& codfor);
    // One ZV_PXF link per row of qrDin_ProdXFor, in a transaction of its own; a failure is
    // rolled back and swallowed.
    void VinculaProdutosFornecedor(const QString& filfor, const QString& codfor);
    // The supplier's memory of an item: its IPI, ICMS and ICMS base (as a percentage of the
    // item value) on the grade item's link; its discount lines as the grade item's defaults.
    void SalvaIPIICM(const QString& filfor, const QString& codfor);
    void SalvaDescontos(const QString& filfor, const QString& codfor);
    // The header's 'Y' marker after the items are written (the database gives the status).
    void MarcaStatusPedido(const QString& codfil, const QString& numped);
    // The grade item's price-formation data from one order item (UPDGRAIPE).
    void AtualizaFormacaoPreco(const QString& codfil, const QString& numped, qint64 numite);

    // False only when the grade item's stock row of the branch and stock kind says it is not
    // bought there (FAZCMP 'F'); the configuration's auxiliary product is never refused.
    // The product's base reference (REFBAS), empty when the product has no grade item.
    QString ReferenciaBase(const QString& filmat, const QString& codmat);
    bool ProdutoPermiteCompra(const QString& filmat, const QString& codmat, const QVariant& codcor, const QVariant& codtam,
                              const QString& filial, int codmul);

private:
    TZQuery* Nova(const char* nome, const QStringList& sql, bool cache = false);
    void RegrasDosDatasets();
    // The constructor's groups of datasets, in their order.
    void CriaDatasetsPedido();
    void CriaDatasetsItens();
    void CriaDatasetsFornecedorDetalhe();
    void CriaDatasetsCondicoesDescontos();
    void CriaDatasetsConsultas();

    TZConnection* m_conexao;
    TParametrosItens m_params;
    bool m_renumerando = false;
    bool m_ajustandoDesconto = false;
};

// The walk over the rows of a dataset with its controls frozen and its current row kept: a
// row being edited is handed over first; on a failure the row the step was editing is
// dropped, the cursor and the controls are restored, and the failure goes on.
void PercorreLinhas(TZQuery* q, const std::function<void()>& passo);

extern TdmPedCompra* dmPedCompra;
TdmPedCompra* CriaDmPedCompra();

// The answer of a product fill: Status 2 accepted, 0 the product is deactivated (Mensagem
// holds its DESMAT and ESPMAT) or the reference was not found.
struct TRetorno {
    int Status = 2;
    QString Mensagem;
};
