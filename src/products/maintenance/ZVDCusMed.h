#pragma once
// TdmCusMed: the data of the average-cost recalculation (TfrmCusMed). Its queries run on the
// connection given at construction, else the program's live one (the session's main
// connection), so the routine also serves callers without the dialog (the legal inventory
// book brings a branch's average costs up to date before it prints).
//   qrPendentes  the stock rows of kind 0 whose average cost is not up to date (ATU_CM 'F' or
//                empty), of one branch (:CODFIL) or, without one, of every branch.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class TZConnection;
class TZQuery;

class TdmCusMed : public QObject {
    Q_OBJECT
public:
    explicit TdmCusMed(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    TZConnection* Conexao() const;

    TZQuery* qrPendentes;

    // One expression per pending stock row, "CalculaCustoMedio('CODFIL','FILMAT','CODMAT',
    // 'CODCOR','CODTAM')" with the values as read (each through the quoting routine), in key
    // order; an empty branch takes every branch.
    QStringList ExpressoesPendentes(const QString& filial);
    // Evaluates one expression (MontaExecucaoFuncao) in a transaction of its own: committed
    // when it ran, rolled back and thrown when it failed. Inside a caller's transaction it
    // only runs (the caller owns that transaction).
    void Recalcula(const QString& expressao);

private:
    TZConnection* m_conexao;
};

// What a run shows while it goes: the number of statements before the first, the number of
// the statement about to run (from 0), and the pending user-interface work, let through
// after statements 0, 10, 20...
struct TAcompanhaCustoMedio {
    std::function<void(int total)> inicio;
    std::function<void(int indice, int total)> passo;
    std::function<void()> processaEventos;
};

// Recalculates the pending average costs of the branch (every branch when empty), one
// statement and one transaction per stock row. The first failure stops the run: its row is
// rolled back (those done before stay), "Erro atualizando Custo Médio. Erro: " and the error
// are shown (error box titled "Aviso", also logged) and false is returned. True when every
// row was done (or none was pending).
bool RecalculaCustoMedioPendente(TdmCusMed& dm, const QString& filial, const TAcompanhaCustoMedio* acompanha = nullptr);
