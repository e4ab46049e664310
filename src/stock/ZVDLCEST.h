#pragma once
// TdmLcto: the data of the manual stock-entry window (TFrmLcto).
//
//   Lancamento     the batch: an insert-only cached query over ZV_LAN opened empty (CODFIL
//                  IS NULL), its ZV_LAN columns followed by the row's working columns
//                  (SINAL, REFERENCIA, QTDDIG, VLRUNT, VLRDIG, product names, lot and
//                  transfer fields...); TIPLAN, CODMUL and CODMULPARA are held as texts
//                  (the list editors' codes). UpdateLan writes it (insert statement only).
//   Transferencia  the destination rows of the transfers, filled by the save (updTransferencia).
//
// The look-ups of the rows (reasons, grade items, unit values by price type, lots, users'
// day windows) and the items of a sales note or a purchase are read here with bound
// values; Grava applies both caches in one transaction.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// A reason of TD_LAN.
struct TMotivoLancamento {
    bool achou = false;
    QString codigo, descricao, sinal, lanvlr, lanedi;
};

// A grade item found for a typed reference (TV_IPR_FAST).
struct TProdutoLancamento {
    QString FILMAT, CODMAT, DESMAT, ESPMAT, NOMDIV, NOMSUB, ITEDIV, ITESUB, USALOT, VALEST, REFPRO;
    int CODCOR = 0, CODTAM = 0;
    QVariant QTDMUL;
};

// An item of a sales note or a purchase, as the batch takes it.
struct TItemDocumento {
    QVariant QTDDIG, VLRDIG;
    QString REFPRO, USALOT, FILMAT, CODMAT, FINNFE;
    int CODCOR = 0, CODTAM = 0;
};

class TdmLcto : public QObject {
    Q_OBJECT
public:
    explicit TdmLcto(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmLcto() override;

    TZConnection* Conexao() const { return m_conexao; }
    TZQuery *Lancamento, *Transferencia;
    TZELVARUpdateSQL *UpdateLan, *updTransferencia;

    // Opens the batch empty (the working columns' formats applied) and empties the
    // destination rows.
    void AbreLancamento();
    void LimpaTransferencia();

    TMotivoLancamento LeMotivo(const QString& codigo);
    // Grade items whose extra EAN, grade reference or basic reference is the text, in that
    // order; false when none.
    bool LocalizaProduto(const QString& texto, TProdutoLancamento& produto);
    // ValoresProduto(price type, grade item, branch); null when the server has no value.
    QVariant ValorProduto(const QString& lanvlr, const QString& filmat, const QString& codmat, int codcor, int codtam,
                          const QString& codfil);
    // Active lots of the product and colour with that number, under the item's size or the
    // balance size of its subdivision; 0 for an empty number.
    int ContaLotes(const QString& numlot, const QString& filmat, const QString& codmat, int codcor, int codtam);
    // MINDAT and MAXDAT of the user with that nickname (0 when missing).
    void LimitesUsuario(const QString& apelido, int& mindat, int& maxdat);
    QVector<TItemDocumento> ItensNota(const QString& codfil, const QString& codser, const QString& numecf,
                                      const QString& numnot, int cntRo);
    QVector<TItemDocumento> ItensCompra(const QString& codfil, const QString& sequen, const QString& filfor,
                                        const QString& codfor, const QString& codser, const QString& subser,
                                        const QString& numnot);
    // Both caches in one transaction (the batch first); the caches are marked applied only
    // after the commit. Errors reach the caller with everything rolled back and pending.
    void Grava();
    // The balances the entries will move: branch, grade item and sub-stock of every row.
    QList<QVariantList> SaldosMovidos() const;

private:
    TZConnection* m_conexao;
    TZQuery* m_consulta;
};
