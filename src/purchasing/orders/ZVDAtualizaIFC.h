#pragma once
// TdmAtualizaIFC: works the purchase-cost simulation queue (TM_IFC) into ZV_IFC.
//
// A run claims the queued rows of this session (FLGEST 'P', USERID the session id) inside
// one transaction, reads the distinct (ORIGEM, REGIST) pairs it claimed, and for each pair
// selects the ZV_IFC rows it touches (ZVUAtualizaIFC.h) and collects what to write:
// deletions, guarded insertions of missing rows and one UPDATE per recalculated row. Only
// then it writes: deletions, each insertion followed at once by the recalculation of the
// inserted row, updates; deletes the claimed queue rows and commits. Any failure rolls the
// whole run back (the queue rows return to 'N', ZV_IFC is as it was) and is thrown with
// the text of the step that failed. Two sessions never take each other's rows.
//
//     TdmAtualizaIFC dm(conexao);
//     if (dm.ContaPendencias() > 0) dm.Executa();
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
    // One whole run (see the class comment); `avanca` runs after each pair.
    void Executa(const std::function<void()>& avanca = {});
    // The warning of a document the engine refuses (the row is skipped and the run goes on).
    std::function<void(const QString&)> AoAvisar;

    // The lists of the last run, in the order they were collected.
    QStringList Exclusoes;
    QList<QPair<QString, QString>> Insercoes; // statement, IFC key
    QStringList Atualizacoes;

private:
    void ProcessaPar(const QString& origem, const QString& registro);
    void RecalculaLinha(TZQuery& selecao);
    void ProcessaListas();
    TZConnection* m_conexao;
    bool m_excluiTudo = false;
};
