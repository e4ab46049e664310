#pragma once
// The data module of the product-action window (TfrmAcaoPro) and the rules of its filters.
//
// The window selects products by filters and acts on the selection: mode 0 programs new
// prices (the automatic adjustment: one INSERT ... SELECT into the work table TW_PRE), mode 1
// creates an inventory count (a header in ZV_INV and one INSERT ... SELECT of its items into
// ZV_IIN from the branch's stock balance, ZVDACAOPRODInventario.cpp). The filters are read from the controls into TFiltroAcaoProd;
// FiltrosAplicaveis tells which of them take part (a single product switches the group
// filters off, except the brand name), MontaSqlReajuste writes the adjustment's statement.
// Every typed value reaches the statement bound, codes with their column's type; a "%"
// typed into a brand text keeps its LIKE meaning.
//
// The datasets carry no connection of their own: they run on the session's connection as it
// is when they run, so the module may be created at start-up, before the login.
#include <QObject>
#include <QString>
#include <QVariant>
#include <array>

class TSqlAdd;
class TZConnection;
class TZQuery;

// The filters as the window holds them (shared by both modes).
struct TFiltroAcaoProd {
    bool produto = false;  // "Produto"
    QString filialProduto, codigoProduto;
    bool produtor = false;  // "Produtor"
    QString filialProdutor, codigoProdutor;
    QVariant departamento;                // code of the chosen entry; null when none is chosen
    std::array<QVariant, 4> classes{};    // the same for classes 1 to 4
    bool fornecedor = false;  // "Fornecedor"
    QString filialFornecedor, codigoFornecedor;
    bool marca = false;  // "Marca"
    QString marcaInicia, marcaContem;
    bool preco = false;  // the price box
    QString precoInicial, precoFinal;  // as typed ("12,50")
    bool tabela = false;  // "Tab. de Preços"
    QString tabelaEscolhida;  // the chosen list entry: DESPRE, a tab, CODFIL and CODPRE
    bool desativados = false;  // "Considerar produtos desativados" (mode 1 only)
};

// The price table of a list entry, split at the tab: the branch is the three characters
// after it, the number the rest.
struct TTabelaPrecoEscolhida {
    QString filial;
    QString codigo;
};
TTabelaPrecoEscolhida SeparaTabelaPreco(const QString& entrada);
// The list entry of a price table.
QString EntradaTabelaPreco(const QString& despre, const QString& codfil, const QString& codpre);

struct TFiltrosAplicados {
    bool tabela = false;
    bool produto = false;
    bool produtor = false;
    bool departamento = false;
    std::array<bool, 4> classes{};
    bool fornecedor = false;
    bool marcaInicia = false;
    bool marcaContem = false;
    bool preco = false;
    // Producer, department, a class or the supplier: the product sub-select.
    bool grupo() const;
};
TFiltrosAplicados FiltrosAplicaveis(const TFiltroAcaoProd& f);

// A typed decimal as the database reads it: trimmed, "," turned into ".".
QString NumeroSql(const QString& digitado);

// What the automatic adjustment writes besides the filters.
struct TReajusteAutomatico {
    QString multiplicador;  // a plain number with a point, no group separators ("1.1")
    int decimais = 2;
    QString filialUsuario, codigoUsuario;
};
// The adjustment's statement: every price row of ZV_PRE that passes the filters gives one
// pending row of TW_PRE with the same currency and the price multiplied and rounded by the
// database's ROUND.
void MontaSqlReajuste(TSqlAdd& sql, const TFiltroAcaoProd& f, const TReajusteAutomatico& r);

// Mode 1: the new inventory count as the window's page and the session give it.
struct TInventarioNovo {
    QString filial;  // the session's branch: the inventory's and the balance rows'
    QString numero;  // from the sequence SqInv, right-aligned in 10
    QString titulo;  // as typed
    QVariant subEstoque;  // CODMUL of the chosen sub-stock; null: every sub-stock
    QString filialUsuario, codigoUsuario;  // the creator
    bool auditoria = false;  // "Auditoria": the sample below replaces the product filters
    int quantidade = 0;  // "Quantidade": the items wanted; 0 when it does not apply
    QString amostra;  // the audit sample's condition (CondicaoAmostraAuditoria)
};
// The page's problems, one per line (CR LF); empty when there are none.
QString ProblemasInventarioNovo(const QString& titulo, const QVariant& subEstoque, bool todosSubEstoques);
// The items' statement: one row per grade item of the branch's balance rows that pass the
// filters (kits and subdivision items whose balance is kept under another size left out),
// quantity and reserve summed, numbered from 1 by the row-number expression of the
// sequence `sequenciaRownum`. The quantity limits the balance rows read on Oracle and the
// grade items inserted on PostgreSQL. The price table and the price range take no part.
void MontaSqlItensInventario(TSqlAdd& sql, const TFiltroAcaoProd& f, const TInventarioNovo& inv, int sequenciaRownum);
// The audit's candidates: SEQUEN of every balance row of TV_SLE of the branch (and
// sub-stock) that passes the product filters.
void MontaSqlCandidatosAuditoria(TSqlAdd& sql, const TFiltroAcaoProd& f, const TInventarioNovo& inv, int sequenciaRownum);
// `quantidade` distinct values drawn at random from the non-empty candidates, each with
// the same chance, by a generator seeded with `semente`; all of them when there are not
// more than that. In the candidates' order.
QStringList SorteiaAmostra(QStringList candidatos, int quantidade, quint32 semente);
// "SLE.SEQUEN IN('...','...') ", split into groups of 1000 (Oracle's limit of a list);
// with no value a condition that holds for no row.
QString CondicaoAmostraAuditoria(const QStringList& sequencias);
// The open-inventory check's condition on the new inventory's items (aliases IIN, aINV).
QString CondicaoInventarioAberto(const TInventarioNovo& inv);

class TdmAcaoProd : public QObject {
    Q_OBJECT
public:
    // conexao: the connection of every dataset; none (the default) stands for the session's.
    explicit TdmAcaoProd(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmAcaoProd() override;

    TZQuery* CFG;            // captions of the four class filters
    TZQuery* qrDin_Produto;  // the product look-up and the statements of both actions
    TZQuery* Marca;          // name of the chosen producer
    TZQuery* Fornecedor;     // name of the chosen supplier
    TZQuery* qrDin_UsoGeral; // list of price tables
    TZQuery* qr_MultEst;     // active sub-stocks

    // The caption of class n (1 to 4) from CFG (open).
    QString CaptionClasse(int n) const;
    void AbreMarca(const QString& filial, const QString& codigo);
    void AbreFornecedor(const QString& filial, const QString& codigo);
    // DESMAT of the product; empty when there is none.
    QString DescricaoProduto(const QString& filial, const QString& codigo);
    // Every price table as a list entry (EntradaTabelaPreco), in the order read.
    QStringList TabelasPreco();
    // Runs the automatic adjustment in one transaction; the number of rows programmed.
    // A database error rolls back and reaches the caller.
    int ProgramaReajuste(const TFiltroAcaoProd& f, const TReajusteAutomatico& r);

    // Mode 1, each step inside the caller's transaction. The next value of SqInv,
    // right-aligned in 10.
    QString ProximoNumeroInventario();
    // The header, open ('A').
    void InsereCabecalhoInventario(const TInventarioNovo& inv);
    void InsereItensInventario(const TFiltroAcaoProd& f, const TInventarioNovo& inv, int sequenciaRownum);
    int ContaItensInventario(const TInventarioNovo& inv);
    // The audit's candidates (MontaSqlCandidatosAuditoria), sorted; under a row-number
    // sequence of their own.
    QStringList CandidatosAuditoria(const TFiltroAcaoProd& f, const TInventarioNovo& inv);
};

extern TdmAcaoProd* dmAcaoProd;
TdmAcaoProd* CriaDmAcaoProd();
