#pragma once
// TdmReplicaGrade: the data of the grade replication (TfrmReplicaGrade). It finds the
// products of a grade by the dialog's filters and copies grade items of one product to
// the chosen ones: the items' rows of ZV_GRA and of every table that refers to ZV_GRA
// through a foreign key, one insert-select per table (the sources and targets joined by
// UNION ALL), in one transaction.
//
//     dm.qr_Cfg      CLASS1..CLASS4 and the classification's name of the configuration
//     dm.qr_Pro      the search result: VIRTUAL (the mark, in memory), SIGNAT, REFBAS,
//                    DESMAT, ESPMAT, NOMCLI, ULTNOM, MARCA, FILMAT, CODMAT
//     dm.qr_Vinculos the foreign keys that reference a table (set at run time)
//     dm.qr_Colunas  the columns of a table (ALL_TAB_COLUMNS)
#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TZConnection;
class TZQuery;

// A grade item of the source: "FILMAT;CODMAT;CODCOR;CODTAM;" read into its parts (CODMAT
// right-aligned to 5 characters with blanks, as stored).
struct TItemReplica {
    QString filmat, codmat;
    qint64 codcor = 0, codtam = 0;
    static bool Le(const QString& texto, TItemReplica& item);
};

// The search filters of the dialog; empty texts and unset codes are not used.
struct TFiltroReplica {
    QVariant codgra;
    bool basica = false;
    QString refbas;
    QString nomeInicia, nomeContem, marcaInicia, marcaContem;
    int situacao = 0; // 0 all, 1 active, 2 deactivated
    QString filProdutor, codProdutor;
    QString filClassificacao, seqClassificacao;
    QVariant departamento;
    QVariant classes[4];
};

// What happens to sale prices (ZV_PRE.PRECOV) and replacement costs (ZV_GRA.CUSREP).
enum TPrecoReplica { prMesmoOrigem = 0, prMenorDestino = 1, prNaoReplicar = 2 };

class TdmReplicaGrade : public QObject {
    Q_OBJECT
public:
    explicit TdmReplicaGrade(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmReplicaGrade() override;

    TZConnection* Conexao() const { return m_conexao; }
    TZQuery *qr_Cfg, *qr_Pro, *qr_Vinculos, *qr_Colunas;

    // Opens qr_Pro with the products that match (never those owning a source item).
    void Pesquisa(const TFiltroReplica& filtro, const QList<TItemReplica>& origens);
    // The grade items of the products with these base references that already have one
    // of the sources' division and subdivision pairs: "REFBAS - DESMAT - (division-subdivision)".
    QStringList Conflitos(const QStringList& referencias, const QList<TItemReplica>& origens);
    // The statements of the copy (ZV_GRA first).
    QStringList MontaComandos(const QList<TItemReplica>& origens, const QStringList& referencias, TPrecoReplica preco);
    // Runs the statements in one transaction (the caller's when one is open).
    void Executa(const QStringList& comandos);
    void FechaTabelas();

private:
    TZConnection* m_conexao;
};

extern TdmReplicaGrade* dmReplicaGrade;
TdmReplicaGrade* CriaDmReplicaGrade();
