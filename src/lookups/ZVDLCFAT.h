#pragma once
// The data module of the payables search (TfrmAchaFat) and the rules of its SQL.
//
// dinFatura is the result (rebuilt at every search; cached updates only so that its tick
// column VIRTUAL may be edited, nothing is ever applied), dinFornecedor the partner-name
// look-up, BuscaFat the purchase key query of the suite (never opened here).
//
// Every value of the criteria object and of the dialog reaches the SQL as a bound parameter;
// the caller's FiltroExtra line is appended unchanged. Dates are written as TO_DATE texts
// built by the program.
#include <QDate>
#include <QObject>
#include <QString>

class TAchaFat;
class TSqlAdd;
class TZConnection;
class TZQuery;

// What the dialog adds to the criteria object for a search.
struct TFiltroFatura {
    bool compra = false;      // purchase period (the object's dates)
    bool vencimento = false;  // due period
    QDate venIni, venFim;
    bool pagamento = false;   // payment period
    QDate pagIni, pagFim;
    QString codAvu;           // the dialog's loose-code edit
};

// The criteria's texts trimmed and padded to the table's widths (blank ones stay empty).
void AjustaCriteriosFatura(TAchaFat& p);
// "AN" -> "'A','N'"; a text with a quote or of one letter is returned as it is.
QString ListaTiposFatura(const QString& tipNot);
// ",'A'" for bit 1, ",'D'" for bit 2, ",'Q'" for bit 4, in that order.
QString ListaEstadosFatura(uint8_t estados);
// TO_DATE('DD/MM/YYYY 00:00:00' or ' 23:59:59', 'DD/MM/YYYY HH24:MI:SS').
QString DataSqlFatura(const QDate& data, bool fim);
// The search over TV_PESFAT.
void MontaSqlFaturas(TSqlAdd& sql, const TAchaFat& p, const TFiltroFatura& f);
// The direct read of one purchase by branch and sequence (and cancellation sequence).
// False, and nothing built, when branch, sequence or a given cancellation sequence is not
// a whole number: such a key names no purchase.
bool MontaSqlFaturaDireta(TSqlAdd& sql, const TAchaFat& p);

class TdmAchaFat : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaFat(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmAchaFat() override;

    TZQuery* dinFatura;
    TZQuery* dinFornecedor;
    TZQuery* BuscaFat;

    // The partner's names for the partner type: ZV_CLI for types 2 to 4, TV_PVD as a
    // supplier ('F', type 0) or a carrier ('T', type 1). False when not found.
    bool LocalizaParceiro(int tipo, const QString& filial, const QString& codigo, QString& nome, QString& fantasia);
};

extern TdmAchaFat* dmAchaFat;
TdmAchaFat* CriaDmAchaFat();
