#pragma once
// TdmDuplicaProduto: the data of the product duplication (TfrmDuplicaProduto). It reads
// the source product and its grade items, and builds and runs the copy: one insert-select
// per table that refers to the product or to its grade items (found through the database's
// foreign keys), with the new key and texts written as quoted literals.
//
//     dm.qr_Pro      the source product (REFBAS, FILMAT, CODMAT, ESPMAT, DESMAT) and NOVREF
//     dm.qr_Gra      its grade items: DUPLIC ('T'), the key, GRAATI, REFPRO, NOVREF, NOMDIV,
//                    NOMSUB, by division and subdivision order
//     dm.qr_Prox     the source product row, for the next-code routine
//     dm.qr_Vinculos the foreign keys that reference a table (set at run time)
//     dm.qr_Colunas  the columns of a table (ALL_TAB_COLUMNS)
//
// The cached datasets are never applied: their marks and new references stay in memory.
#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TZConnection;
class TZQuery;

// What a duplication copies: the source, the new product and the grade items chosen.
struct TDuplicacaoProduto {
    QString filmat, codmat;          // the source
    QString novaFilial, novoCodigo;  // the new key (code padded to 5)
    QString refbas, desmat, espmat;  // the new texts
    struct Item {
        QVariant codcor, codtam;
        QString novref;              // blank: null (the reference type allows it)
        bool marcado = true;
    };
    QList<Item> itens;
};

class TdmDuplicaProduto : public QObject {
    Q_OBJECT
public:
    explicit TdmDuplicaProduto(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmDuplicaProduto() override;

    TZConnection* Conexao() const { return m_conexao; }
    TZQuery *qr_Pro, *qr_Gra, *qr_Prox, *qr_Vinculos, *qr_Colunas;

    void AbreOrigem(const QString& filmat, const QString& codmat);
    void FechaTabelas();
    // PATIPOREF of the configuration (raises when it cannot be read).
    int TipoReferencia();
    // Products with this base reference; grade items with this reference.
    int ContaReferenciaBasica(const QString& referencia);
    int ContaReferenciaGrade(const QString& referencia);

    // The statements of the copy, in the order they run.
    QStringList MontaComandos(const TDuplicacaoProduto& d);
    // Runs the statements in one transaction (the caller's when one is open), handing each
    // to `mostra` before it runs; raises on the first error, after the rollback.
    void Executa(const QStringList& comandos, const std::function<void(const QString&)>& mostra = {});

private:
    TZConnection* m_conexao;
};

extern TdmDuplicaProduto* dmDuplicaProduto;
TdmDuplicaProduto* CriaDmDuplicaProduto();
