#pragma once
// The data module of the lot search (TfrmAchaLot) and the rules of its SQL.
//
// qrDin_Lote is the result (rebuilt on every search), qrBuscas the lookup of a lot by its
// natural key (branch, supplier, reference, lot number), qr_BuscasNumLot the active lots of a
// given number on the balance item of a grade item, qr_SaldoLote the balances of the current
// lot, qr_Fornecedor the names of the supplier typed in the filter, qr_Grade the balance item
// of a reference and qr_Referencia the reference of a grade item.
//
// Balance item: a lot is recorded on the grade item that carries the stock of a reference.
// An item whose subdivision (TD_SUB) names a balance subdivision CODSAL is replaced by the
// item of the same product and colour whose size is CODSAL.
//
// Every value typed by a person or passed by a caller reaches the SQL as a bound parameter.
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

class TSqlAdd;
class TZConnection;
class TZQuery;

// The filters of a lot search as the dialog holds them.
struct TFiltroLote {
    bool produto = false;
    QString referencia;
    bool fornecedor = false;
    QString filFor, codFor;
    bool compra = false;
    QString serie, subserie, numero;
    bool lote = false;
    QString numLot;
    bool validade = false;
    QDate inicial, final;  // null when empty
    int ordem = 0;         // index of the order list
    bool somenteSaldoPositivo = false;
    bool lotesInativos = false;
};

// The order list's items and the text each puts after ORDER BY.
QStringList ItensOrdemLote();
QString OrdemLote(int indice);
// Every condition box blank, whatever its tick.
bool FiltroLoteVazio(const TFiltroLote& f);
// The search statement, clause by clause (values bound).
void MontaSqlLotes(TSqlAdd& sql, const TFiltroLote& f);

class TdmAchaLot : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaLot(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmAchaLot() override;

    TZQuery* qrDin_Lote;
    TZQuery* qr_Fornecedor;
    TZQuery* qr_Grade;
    TZQuery* qrBuscas;
    TZQuery* qr_BuscasNumLot;
    TZQuery* qr_SaldoLote;
    TZQuery* qr_Referencia;

    // qrBuscas opened with the natural key; true when a lot comes back.
    bool BuscaLote(const QString& codfil, const QString& filfor, const QString& codfor, const QString& refpro,
                   const QString& numlot);
    // qr_BuscasNumLot opened with the item and the lot number.
    void AbreLotesItem(const QString& filmat, const QString& codmat, const QString& codcor, const QString& codtam,
                       const QString& numlot);
    void AbreSaldo(const QString& codfil, const QString& sequen);
    void AbreFornecedor(const QString& filcli, const QString& codcli);
    // qr_Grade opened with a reference; true when the reference has a balance item.
    bool AbreGrade(const QString& refpro);
    // The reference of a grade item (empty when there is none).
    QString ReferenciaItem(const QString& filmat, const QString& codmat, int codcor, int codtam);
    void MontaPesquisa(const TFiltroLote& f);
};

extern TdmAchaLot* dmAchaLot;
TdmAchaLot* CriaDmAchaLot();
