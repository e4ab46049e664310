#pragma once
// TdmFmcPre: the data of the price formation window (instance dmFmcPre, created at start-up;
// its queries take the session's connection when they open unless one is given).
//   qrDin_ItensCompra  one row per grade item, purchase item and price table: the view
//                      TV_FPV (origin "da Compra") or TV_FPV_SIM ("do Cadastro") with the
//                      supplier and the price table's state. Cached: the rows are edited in
//                      memory by THelperFPV and never written back through the dataset (its
//                      update statement on TW_FPV is never applied); saving uses statements
//                      of its own.
//   qr_PrePsi          the psychological price of one price (THelperFPV writes its text).
//   Parceiro           the chosen supplier (ZV_CLI by :FILCLI, :CODCLI), for its name.
//   TabelasPrecos      every price table (CODFIL, CODPRE, DESPRE) by name: the table chooser.
//   MemVar             one in-memory row, PERCINI and PERCFIM: the variation filter.
//   qr_cfg             the configuration row: PRE_PSI_UTILIZA, FPV_PRECO_SIMULADO and the
//                      captions of the four product classes ('Classe1' to 'Classe4' unset).
//   UsoGeral2          scratch query (the supplier's states, the MP do Bem table).
//
// The search (Pesquisa) takes the window's conditions as a TFiltroFmcPre: the average cost of
// every grade item and branch of the filtered rows first, in one transaction, then the rows.
// Every value typed by the user reaches the statements bound; the references list is taken
// as the caller built it (each reference through QuotedStr, see MontaListaReferencias).
//
// The window may also open the rows itself, giving its own lines after "WHERE 1 = 1":
//
//     dm->AbreItensCompra(TdmFmcPre::oCompra, 'L', [&](TSqlAdd& sql) {
//         sql.AdicionaLinhaValor("AND FPV.UF_FOR = :UF_FOR", "UF_FOR", uf);
//     });
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class TSqlAdd;
class TVirtualTable;
class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;
struct TFiltroFmcPre;

class TdmFmcPre : public QObject {
    Q_OBJECT
public:
    // Where the rows come from: the purchase items or the product register's simulated cost.
    enum TOrigemDados { oCompra, oCadastro };

    // conexao: the connection of every query; none (the default) stands for the session's.
    explicit TdmFmcPre(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmFmcPre() override;

    // The connection given at construction, else the session's as it is now.
    TZConnection* Conexao() const;
    TZQuery* qrDin_ItensCompra;
    TZQuery* qr_PrePsi;
    TZELVARUpdateSQL* updItensCompra;
    TZQuery* Parceiro;
    TZQuery* TabelasPrecos;
    TVirtualTable* MemVar;
    TZQuery* qr_cfg;
    TZQuery* UsoGeral2;

    // Builds and opens the rows. origemFormacao 'L' prepares each row's price from the
    // registered profit, 'M' from the registered markup.
    void AbreItensCompra(TOrigemDados origem, char origemFormacao,
                         const std::function<void(TSqlAdd&)>& condicoes = nullptr);

    // The search: the average cost of the filtered rows (CalculaCustoMedio), then the rows
    // with the filters, the last-purchase conditions and the order. A failure of the average
    // cost reaches the caller with nothing opened.
    void Pesquisa(const TFiltroFmcPre& filtro);
    // CALCULACUSTOMEDIO once per branch and grade item of the rows the filters give (the
    // last-purchase conditions and the order left out), all in one transaction of the
    // connection (its own unless one is open); any error rolls it back and is rethrown.
    // Answers how many groups were calculated.
    int CalculaCustoMedio(const TFiltroFmcPre& filtro);
    // The filter lines after "WHERE 1 = 1", in the window's order; with `pesquisa` also the
    // last-purchase conditions and the ORDER BY of the main query.
    static void AdicionaCondicoes(TSqlAdd& sql, const TFiltroFmcPre& filtro, bool pesquisa);

    // The supplier's name query reopened for the key (empty keys give no row).
    void AbreParceiro(const QString& filial, const QString& codigo);
    // The states of the supplier's addresses, each once.
    QStringList EstadosFornecedor(const QString& filial, const QString& codigo);
    // The state of the supplier's main address; empty when none.
    QString ObtemUFFornecedor(const QString& filial, const QString& codigo);
    // ZV_MPB has a row: the MP do Bem check is on.
    bool ExisteMPBem();
    // The configuration row reopened.
    void AbreConfiguracao();
    // ZV_CFG.FPV_PRECO_SIMULADO is set ('T'), read from qr_cfg (reopened when closed).
    bool PrecoSimuladoAtivo();
    QString PrePsiUtiliza() const;
    // The caption of class n (1 to 4).
    QString CaptionClasse(int n) const;
    // MemVar open with its one row (0 and 0) in edit.
    void AbreMemVar();

private:
    static void AdicionaColunas(TSqlAdd& sql);
    static void AdicionaColunasCarga(TSqlAdd& sql, char origemFormacao);
    static void AdicionaOrigem(TSqlAdd& sql, TOrigemDados origem);
    void PreparaCampos();
    TZConnection* m_conexao;
};

// The search conditions of the price formation window as they apply: an empty text (or an
// invalid date) is a filter that does not apply. The window works out which apply.
struct TFiltroFmcPre {
    TdmFmcPre::TOrigemDados origem = TdmFmcPre::oCompra;
    char origemFormacao = 'L';  // 'L' registered profit, 'M' registered markup
    bool ultima = false;        // "da Compra": only the grade item's last purchase
    // Supplier and its state.
    QString filFor, codFor, ufFor;
    // Variation of PERDIF: between -percIni and percFim (both already absolute).
    bool variacao = false;
    double percIni = 0, percFim = 0;
    // Purchase document; subserieNula: "SUBSER IS NULL" (series and number without subseries).
    QString docFilial, docSerie, docSubserie, docNumero;
    bool subserieNula = false;
    // One product (filmat, codmat) or one grade item (also codcor, codtam).
    QString filmat, codmat, codcor, codtam;
    // Department and classes 1 to 4: the codes chosen.
    QString departamento;
    std::array<QString, 4> classes{};
    // Cost-update period ("do Cadastro") and the formation date ("Anterior à").
    QDate atualizacaoInicio, atualizacaoFim;
    QDate formacaoAnterior;
    // The external entry's references: quoted and joined by commas ('A1','B2').
    QString referencias;
    // "da Compra": one condition per filled row of the Situação date filter (joined by OR).
    QStringList condicoesDatas;
    // Price tables: 'A' active only, 'S' only the table, 'E' all but the table, 'T' all.
    char modoTabela = 'A';
    QString tabelaFilial;
    qint64 tabelaCodigo = 0;
    // 0 document, product, table; 1 product, table, document; 2 table, product, document.
    int ordem = 0;
};

// The references list of the external entry: each reference through QuotedStr, joined by
// commas ("'A1','B''2'"); blank references are left out.
QString MontaListaReferencias(const QStringList& referencias);

extern TdmFmcPre* dmFmcPre;
TdmFmcPre* CriaDmFmcPre();
