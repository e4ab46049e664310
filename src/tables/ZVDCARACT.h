#pragma once
// TdmCaracterizacao: the data of the characterisation register (TfrmCaracterizacao). For
// one kind of record (USODET: P product, G grade item, C partner, E partner address):
//
//     qr_Caract   the attributes of the kind (TD_CRT), cached, written by O&K
//     qr_Lcr      every list entry (TD_LCR) with OLD_DESLES, the text as stored; cached
//     qr_Seq      new codes: PROXIMOCODIGO(table, branch)
//     qr_Busca    usage counts of the value tables
//     qr_UsoGeral the node statements (insert, rename, move, order, delete), written at once
//
// The nodes (TD_DET) are read and written through the functions below, each statement
// with its values bound; the window owns the transactions.
#include <QList>
#include <QObject>
#include <QVariant>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// A grouping node as read for the tree.
struct TNoCaracterizacao {
    qint64 codigo = 0;
    QString descricao;
};

class TdmCaracterizacao : public QObject {
    Q_OBJECT
public:
    // Null connection: the session's main connection when a query runs.
    explicit TdmCaracterizacao(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmCaracterizacao() override;

    TZConnection* Conexao() const;
    TZQuery *qr_Caract, *qr_Lcr, *qr_Seq, *qr_Busca, *qr_UsoGeral;
    TZELVARUpdateSQL* UpdateLcr;

    void AbreEspecificacoes(const QString& uso);
    // The next code of a table for a branch (PROXIMOCODIGO).
    qint64 Sequencia(const QString& tabela, const QString& filial);
    // The children of a node (0: the roots) of a kind, by ORDDET, DESDET.
    QList<TNoCaracterizacao> Filhos(const QString& uso, qint64 pai);
    // Value rows of a kind that use an attribute (with a stored text: that text).
    int ValoresDoAtributo(const QString& uso, qint64 codcrt, const QString& texto = QString());
    // Value rows of a kind that use any attribute hanging on the nodes.
    int ValoresDosNos(const QString& uso, const QList<qint64>& nos);
    // Node statements; the rows they changed.
    int InsereNo(qint64 codigo, const QString& uso, const QString& descricao, qint64 pai, int ordem);
    int RenomeiaNo(qint64 codigo, const QString& antiga, const QString& nova, int ordem);
    int MoveNo(qint64 codigo, qint64 paiAntigo, qint64 paiNovo);
    int OrdenaNo(qint64 codigo, int ordem);
    // The nodes with the attributes and list entries hanging on them.
    void ExcluiNos(const QList<qint64>& nos);
    void FechaTabelas();

private:
    TZConnection* m_conexao;
    int Executa(const QString& sql, const QVariantList& valores);
};

extern TdmCaracterizacao* dmCaracterizacao;
TdmCaracterizacao* CriaDmCaracterizacao();
