#pragma once
// The data module of the purchase search (TfrmAchaCom), the rules of its search, and the
// fiscal-series check that other windows use without the dialog.
//
// qrDin_Compra is the result query over TV_COM (with the supplier, the freight document the
// purchase is attached to and its carrier); VIRTUAL is the tick column, edited in memory
// only. It also serves the direct reads (a purchase by key, its document data, a purchase by
// NF-e access key), which close it again. Fornecedor gives the name and trade name of the
// chosen supplier; qrDin_BuscaCompra checks whether a cancelled note has a live purchase.
// Every value typed by a person or handed in by a caller reaches the statements quoted
// through the one quoting routine.
//
// ValidaSerie: before a supplier document is saved (purchase register, supplier invoice,
// payable title, freight document) its fiscal series must be known and active in ZV_FIS,
// the table that drives the fiscal export files. The caller passes the series and
// subseries as typed (or read from the supplier's NF-e file), the logged-in user's branch
// and code and the origin ('C' purchase, 'F' freight, others allowed), and stops its save
// when the answer is false.
//   - the series is cut to 2 characters and upper-cased for CODSER (SEREXP keeps it whole);
//     the subseries is right-aligned to 3 with blanks; subseries "000" matches any subseries;
//   - an active row: true, nothing shown;
//   - no row: after an information box, a user must authorise permission 42 "Configurar
//     Sistema" (AutorizaPermissao); then the row is inserted (EXPORT 'F', SERATI 'T');
//   - a deactivated row: likewise, then every row of that series and subseries, whatever
//     its origin, is made active again;
//   - refused or cancelled: an information box and false, nothing written.
// The write runs in the scoped transaction guard on the session's connection: committed
// when the guard opened the transaction, rolled back (and the error passed on) on failure.
#include <QChar>
#include <QDate>
#include <QObject>
#include <QString>

class TSqlAdd;
class TZConnection;
class TZQuery;

// The filters of a purchase search as the dialog holds them.
struct TFiltroCompra {
    bool multipla = false;            // ticking mode: no freight purchases (TIPNOT 'F')
    bool fornecedor = false;          // tick "Código"
    QString filFornecedor, codFornecedor;
    bool documento = false;           // tick of the document group
    QString serie, subserie, numero;
    bool filial = false;              // tick "Filial"
    QString codFilial;
    bool finalidade = false;          // tick "Finalidade"
    QString finNFe;
    bool admiteComplementar = true;   // false leaves out FINNFE '2'
    bool quitada = true, aberta = true, devolvida = true;
    QDate inicial, final;
    int ordenacao = -1;               // -1 none, 0 "Data da Compra", 1 "Documento"
    // Supplier, series and number given with both ticks: no situation and no period.
    bool NotaIdentificada() const;
};

// The search statement of the purchase search.
void MontaSqlCompras(TSqlAdd& sql, const TFiltroCompra& f);
// A purchase row may be ticked: not returned ('D') and not attached to a freight document.
bool CompraSelecionavel(const QString& flgest, bool comFrete);
// Picture of the situation column: 29 attached to a freight document, else 50 'Q', 9 'D',
// 24 any other.
int FiguraSituacaoCompra(const QString& flgest, bool comFrete);

// The document data of a purchase.
struct TDadosCompra {
    QString filfor, codfor, codser, subser, numnot;
};

class TdmAchaCom : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaCom(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmAchaCom() override;

    TZQuery* qrDin_Compra;
    TZQuery* Fornecedor;
    TZQuery* qrDin_BuscaCompra;

    // The direct lookup on TV_COM; false when branch and sequence joined are blank.
    bool ExisteCompra(const QString& filial, const QString& sequencia);
    // False for a blank branch or sequence, or when no purchase has that key.
    bool ObtemDadosCompra(const QString& filial, const QString& sequencia, TDadosCompra& dados);
    // The first purchase with that NF-e access key; false for a blank key or none.
    bool ObtemCompraPorChave(const QString& chave, QString& filial, QString& sequencia);
    void AbreFornecedor(const QString& filial, const QString& codigo);
    void MontaPesquisa(const TFiltroCompra& f);
    // TV_CMP holds a live purchase (SEQCAN null) of the note; a null subseries matches null.
    bool NotaReprocessada(const QString& filfor, const QString& codfor, const QString& codser, const QVariant& subser,
                          const QString& numnot);

private:
    // Runs a direct read on qrDin_Compra (record filter off); the caller reads the row.
    void AbreLeitura();
};

extern TdmAchaCom* dmAchaCom;
TdmAchaCom* CriaDmAchaCom();

// Texts of the fiscal-series check.
extern const QString MsgNovaSerie;             // insert announced
extern const QString MsgSerieDesativada;       // reactivation announced (no final full stop)
extern const QString MsgSemPermissaoNovaSerie;
extern const QString MsgSemPermissaoAtivarSerie;

// The column values of a new ZV_FIS row for the given series, subseries and origin.
struct TSerieFiscal {
    QString codser;  // CODSER
    QString subser;  // SUBSER
    QString serexp;  // SEREXP
    QString subexp;  // SUBEXP
    QString nomser;  // NOMSER
};
TSerieFiscal MontaSerieFiscal(const QString& serie, const QString& subserie, QChar origem);

bool ValidaSerie(const QString& serie, const QString& subserie, const QString& filialUsuario,
                 const QString& codigoUsuario, QChar origem, TZConnection* conexao = nullptr);
