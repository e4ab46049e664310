#pragma once
// The data module of the fiscal series mapping (ZV_FIS): one row per origin ('V' sales,
// 'C' purchases, 'F' freight), series and sub-series, with the series, sub-series and note
// model the tax files write and the export switch. Created at start-up; its queries take the
// session's connection when they open.
//
//     TdmTabFis* dm = CriaDmTabFis();
//     AtualizaSeriesNovas(QString&);    // INSERE_ZV_FIS in a transaction of its own
//     dm->qrExpFis->Open();             // edits stay cached until GravaSeries
#include <QObject>
#include <QString>
#include <QStringList>

class TZQuery;
class TZELVARUpdateSQL;

class TdmTabFis : public QObject {
    Q_OBJECT
public:
    explicit TdmTabFis(QObject* owner = nullptr);
    ~TdmTabFis() override;

    // Every mapping row in series order; EXPORT, SEREXP, SUBEXP, MODNOT and SERATI are edited
    // in cached updates. A blank and a null sub-series are the same row for the update.
    TZQuery* qrExpFis;
    TZELVARUpdateSQL* updExpFis;
    // The note models (TD_MNF) of the model column's drop-down.
    TZQuery* qrModelos;
};

extern TdmTabFis* dmTabFis;
TdmTabFis* CriaDmTabFis();

// Adds the series found in the documents and not yet mapped (database routine INSERE_ZV_FIS)
// in a transaction of its own. False, with the error's text, when it failed (rolled back).
bool AtualizaSeriesNovas(QString& erro);

// The origin's name as the windows show it: "Vendas", "Compras" or "Fretes".
QString NomeOrigemSerie(const QString& origem);

// The freight note models that the SPED carries.
bool ModeloFreteExportavel(const QString& modelo);

// The checks before saving the mapping, over (origin, series, model, export, active) of every
// row: the lines about active rows without a model (each ended by CR LF), and the list
// "(code)(code)..." of freight series marked for export whose model the SPED does not carry.
struct TLinhaSerie {
    QString origem, codser, modnot, exporta, ativa;
};
QString SeriesSemModelo(const QList<TLinhaSerie>& linhas);
QString FretesForaDoSped(const QList<TLinhaSerie>& linhas);

// Sets EXPORT to 'T' (marca) or 'F' on every row, or on the rows of one series code, keeping
// the current row.
void MarcaSeries(TZQuery* q, const QString& codser, bool marca);

// Applies the cached edits in a transaction of the main connection. False, with the error's
// text, when it failed (rolled back; the edits stay pending).
bool GravaSeries(QString& erro);
