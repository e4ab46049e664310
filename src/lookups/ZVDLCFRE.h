#pragma once
// The data module of the freight-document search (TfrmAchaFre) and the rules of its SQL.
//
// qrDin_Frete is the result (rebuilt on every search); it also answers the key check of
// LocalizaFrete and the silent read of ObtemDadosFrete. Compra lists the purchases a freight
// document carried, Transportadora the carrier's names, qrDin_BuscaCompra checks whether the
// purchase document of a returned freight document exists again ("Novo").
//
// Every value typed by a person or passed by a caller reaches the SQL as a bound parameter.
#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>

class TSqlAdd;
class TZConnection;
class TZQuery;

// The filters of a freight search as the dialog holds them.
struct TFiltroFrete {
    QDate inicial, final;  // period of the operation date; null when empty
    bool transportadora = false;
    QString filFor, codFor;
    bool quitada = true, aberta = true, devolvida = true;
    // Note mode: the series, subseries and number the caller gave (blank outside it).
    QString serie, subserie, numero;
};

// 'Q','A','D' for the ticked statuses, in that order; empty for none.
QString ListaSituacoesFrete(const TFiltroFrete& f);
// The carrier filter applies: box ticked, branch and code not blank.
bool FiltroTransportadoraAtivo(const TFiltroFrete& f);
// The date checks of the search: empty text when it may go on.
QString VerificaPeriodoFrete(const QDate& inicial, const QDate& final, const QDate& hoje);
// The search statement, clause by clause (values bound).
void MontaSqlFretes(TSqlAdd& sql, const TFiltroFrete& f);

class TdmAchaFre : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaFre(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmAchaFre() override;

    TZQuery* qrDin_Frete;
    TZQuery* Compra;
    TZQuery* Transportadora;
    TZQuery* qrDin_BuscaCompra;

    // The key check on qrDin_Frete: false without a query when branch and sequence joined
    // are blank.
    bool ExisteFrete(const QString& filial, const QString& sequencia);
    // Carrier, series, subseries and number of a freight document; the query is closed again.
    bool ObtemDados(const QString& filial, const QString& sequencia, QString& filFor, QString& codFor,
                    QString& serie, QString& subserie, QString& numero);
    void MontaPesquisa(const TFiltroFrete& f);
    void AbreCompras(const QString& filial, const QString& sequencia);
    // The carrier's names, the code right-aligned with blanks to 6.
    void AbreTransportadora(const QString& filial, const QString& codigo);
    // A purchase document of that carrier, series, subseries (null: none) and number that
    // is not cancelled.
    bool DocumentoExiste(const QString& filFor, const QString& codFor, const QString& serie, const QVariant& subserie,
                         const QString& numero);
};

extern TdmAchaFre* dmAchaFre;
TdmAchaFre* CriaDmAchaFre();
