#pragma once
// The data module of the supplier-reference dialog (TFrmBuscaProdRef): qr_Produto lists the
// grade items a supplier links to one of its own references (ZV_REF), with the product's
// description and the names of the item's division and subdivision; the auxiliary item of
// the configuration is never listed. The tick column VIRTUAL, when asked for, is kept in
// memory only. The reference and the supplier's key reach the statement quoted by the one
// quoting routine.
#include <QObject>
#include <QString>

class TSqlAdd;
class TZConnection;
class TZQuery;

// The criteria of one listing.
struct TFiltroReferenciaFornecedor {
    QString referencia;
    QString filFor, codFor, tipFor;
    bool marcacao = false;        // the tick column VIRTUAL ('F') first
    bool excluiServicos = false;  // TIPPRO '1' is a service
    bool somenteServicos = false;
};

void MontaSqlReferenciaFornecedor(TSqlAdd& sql, const TFiltroReferenciaFornecedor& f);

class TdmBuscaProdRef : public QObject {
    Q_OBJECT
public:
    explicit TdmBuscaProdRef(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmBuscaProdRef() override;

    TZQuery* qr_Produto;

    // Rebuilds qr_Produto (closed) for the criteria.
    void MontaProdutos(const TFiltroReferenciaFornecedor& f);
};

extern TdmBuscaProdRef* dmBuscaProdRef;
TdmBuscaProdRef* CriaDmBuscaProdRef();
