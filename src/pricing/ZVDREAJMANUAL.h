#pragma once
// TdmReajManual: the data of the manual price adjustment ("Reajuste Manual de Preços").
//
//   Tabpre       the price tables (CODFIL, CODPRE, DESPRE) ordered by name
//   CFG          the four class names of the configuration and their lengths (TAMCL1..4)
//   Marca        the producer's name (TV_MAR) by :FILMAR, :CODMAR
//   Fornecedor   the supplier's name (TV_FOR) by :FILFOR, :CODFOR
//   qr_UsoGeral  scratch query (the psychological price of a computed price)
//   db_Rgpro     the window's own connection, pointed at the session's database when the
//                window opens (ConectaBancoSQLDirect) and closed when it closes
//   qrDin_Grade  the price rows found by the search, on db_Rgpro, with cached updates: the
//                edits stay in memory until they are programmed or abandoned
//   up_Grade     its update object: the insert into the programmed prices (TW_PRE), set
//                when the rows are programmed
//
// The lists run on the session's connection as it is when they open (the module is created
// at start-up, before the login). Every value typed in the filters reaches the statement
// as a bound parameter with its column's type; a "%" typed in a text filter keeps its LIKE
// meaning (it is a wildcard, as the LIKE the filter builds).
#include <QObject>
#include <QString>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// The filters of the search as the window holds them.
struct TFiltroReajManual {
    bool porCodigo = false;      // "Código": only table, reference, brand texts and price range
    QString referencia;
    bool porTabela = false;      // "Tabela"
    QString filPre;              // chosen price table (empty: none)
    qint64 codPre = 0;
    QString inicia, contem;      // product name "Inicia com" / "Contém"
    QString divisao, subdivisao;
    bool produtor = false;       // "Produtor" ticked
    QString filMar, codMar;
    bool fornecedor = false;     // "Fornecedor" ticked
    QString filFor, codFor;
    QString especificacao;
    bool departamento = false;   // box ticked and an entry chosen: the code below applies
    qint64 codDepartamento = 0;
    bool classe[4] = {false, false, false, false};
    qint64 codClasse[4] = {0, 0, 0, 0};
    QString marcaInicia, marcaContem;
    bool porValor = false;       // "Preço:" ticked
    QString valorDe, valorAte;   // bounds as typed ("12.50" or "12,50")
    int ordem = 0;               // 0 "Descrição", 1 "Referência"
};

// The checks a search makes before it runs, in order.
enum class TChecagemReajuste { Ok, SemReferencia, SemTabela, SemCondicao };
TChecagemReajuste ConfereFiltroReajuste(const TFiltroReajManual& f);
// The message of a failed check (empty for Ok).
QString MensagemChecagemReajuste(TChecagemReajuste c);
// True when the search would scan many products (no "Código" and a name prefix shorter than
// three characters), which the user confirms first.
bool PesquisaReajusteDemorada(const TFiltroReajManual& f);
// Whether the row's new values differ from the current ones as shown: the suggestion taken,
// or the active flag, the currency or the price changed.
bool LinhaReajusteAlterada(const QString& acatar, const QString& flagAtual, const QString& flagNova,
                           const QString& moedaAtual, const QString& moedaNova, const QString& precoAtual,
                           const QString& precoNovo);

class TdmReajManual : public QObject {
    Q_OBJECT
public:
    // The lists run on `conexao` (null: the session's connection when they run).
    explicit TdmReajManual(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmReajManual() override;

    TZQuery* Tabpre;
    TZQuery* CFG;
    TZQuery* Marca;
    TZQuery* Fornecedor;
    TZQuery* qr_UsoGeral;
    TZConnection* db_Rgpro;
    TZQuery* qrDin_Grade;
    TZELVARUpdateSQL* up_Grade;

    // Points db_Rgpro at the session's database and connects it (when not connected).
    void ConectaBanco(const QString& servidor);
    void DesconectaBanco();
    // Length of class n's name in the configuration (0: the class is not used).
    int TamanhoClasse(int n) const;
    QString NomeClasse(int n) const;

    // Builds and opens the grid's statement for the filters.
    void Pesquisa(const TFiltroReajManual& f);
    // The database's psychological price for a price (null when none).
    QVariant PrecoPsicologico(const QVariant& preco);
    // Inserts one programmed price per row put into edit since the search (rows marked in
    // EDITADO), for the user given, in one transaction of db_Rgpro. On failure nothing is
    // stored and the rows keep their edits.
    void Programa(const QString& filialUsuario, const QString& codigoUsuario);
    // Whether the grid holds edits not yet programmed (a row posted since the search, or an
    // edit in progress).
    bool TemAlteracoes() const;
    void AbandonaAlteracoes();

private:
    TZConnection* m_conexao;
    bool m_editando = false;
};

extern TdmReajManual* dmReajManual;
TdmReajManual* CriaDmReajManual();
