#pragma once
// The data module of the grade-reference search (TfrmAchaRef).
//
// qrDin_Busca resolves a typed code in one statement: as grade reference, as basic
// reference (one row per product), as extra bar code and as product code, the four kept
// with their duplicates (UNION ALL). A product found by basic reference or product code
// that has more than one grade item comes with the marker "<...>" as its REFPRO (and -9 as
// its division and subdivision items). The typed code reaches the statement quoted by the
// one quoting routine.
// qrTitulo lists a product's subdivision items (the grade grid's columns), qrDin_Grid the
// grade grid (one row per division item, a column "T_" + CODTAM per subdivision item
// holding the grade reference of the item that combines both), qrDin_Consulta the
// product's grade items.
#include <QObject>
#include <QString>

class TSqlAdd;
class TZConnection;
class TZQuery;

// The text that stands for a product without a single item.
extern const QString MarcadorSemItem;  // "<...>"

void MontaSqlBuscaReferencia(TSqlAdd& sql, const QString& codigo, bool excluiServicos, bool somenteServicos);

class TdmAchaRef : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaRef(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmAchaRef() override;

    TZQuery* qrDin_Busca;
    TZQuery* qrTitulo;
    TZQuery* qrDin_Grid;
    TZQuery* qrDin_Consulta;

    // Rebuilds and opens qrDin_Busca.
    void AbreBusca(const QString& codigo, bool excluiServicos, bool somenteServicos);
    // Opens qrTitulo, then the grade grid and the items of the product.
    void AbreGrade(const QString& filmat, const QString& codmat);
    void FechaTodos();
};

extern TdmAchaRef* dmAchaRef;
TdmAchaRef* CriaDmAchaRef();
