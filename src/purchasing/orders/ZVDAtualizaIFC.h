#pragma once
// TdmAtualizaIFC: works the purchase-cost simulation queue (TM_IFC) into ZV_IFC.
//
// A run claims the queued rows of this session (FLGEST 'P', USERID the session id) inside
// one transaction, reads the distinct (ORIGEM, REGIST) pairs it claimed, and for each pair
// selects the ZV_IFC rows it touches (ZVUAtualizaIFC.h) and collects what to write:
// deletions, guarded insertions of missing rows and one UPDATE per recalculated row. Only
// then it writes: deletions, each insertion followed at once by the recalculation of the
// inserted row (selected by its eight key values, so product codes longer than the IFC
// key's five characters are found too), updates; deletes the claimed queue rows and commits. Any failure rolls the
// whole run back (the queue rows return to 'N', ZV_IFC is as it was) and is thrown with
// the text of the step that failed. Two sessions never take each other's rows.
//
//     TdmAtualizaIFC dm(conexao);
//     if (dm.ContaPendencias() > 0) dm.Executa();
#include "ZVUAtualizaIFC.h"

#include <QObject>
#include <QPair>
#include <QStringList>
#include <functional>

class TZConnection;
class TZQuery;
struct TLinhaSimulacao;

class TdmAtualizaIFC : public QObject {
    Q_OBJECT
public:
    explicit TdmAtualizaIFC(TZConnection* conexao = nullptr, QObject* owner = nullptr);
    ~TdmAtualizaIFC() override;

    // 0 when ZV_CFG.FPV_PRECO_SIMULADO is off; else the distinct (ORIGEM, REGIST) pairs of
    // the rows queued 'N'. Errors come back as "Erro verificando número de atualizações. Erro: ...".
    int ContaPendencias();
    // One whole run (see the class comment); `avanca` runs after each pair, `efetivando`
    // once all pairs are worked, before the collected statements are written.
    void Executa(const std::function<void()>& avanca = {}, const std::function<void()>& efetivando = {});
    // The warning of a document the engine refuses (the row is skipped and the run goes on).
    std::function<void(const QString&)> AoAvisar;

    // The lists of the last run, in the order they were collected.
    QStringList Exclusoes;
    struct TInsercao {
        QString Sql;         // the guarded INSERT
        QString Chave;       // the row's IFC key (REGIST layout)
        TSelecaoIFC Selecao; // the inserted row by its eight key values
    };
    QList<TInsercao> Insercoes;
    QStringList Atualizacoes;

private:
    void ProcessaPar(const QString& origem, const QString& registro, const TSelecaoIFC* linha = nullptr);
    void Insere(const QString& filmat, const QString& codmat, qint64 codcor, qint64 codtam, const QString& filfor,
                const QString& codfor, const QString& ufori, const QString& filcmp);
    void RecalculaLinha(TZQuery& selecao);
    void ProcessaListas();
    TZConnection* m_conexao;
    bool m_excluiTudo = false;
};
