#pragma once
// The data module of one NF-e status update (exchange folder): the query of the branch's
// pending notes, the polling timer, the counters and the progress shown in the window's
// memo. TFacadeNFE runs it.
//
// A run: Inicializa, CriaArquivos (one status query per pending note, then the timer
// starts), rounds of TimerRetornoTimer every IntervaloRetorno milliseconds until every
// answer came or MaximoTentativas rounds were done, Finaliza. A round never starts while
// another one runs (the folder's waits keep the event loop going).
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QPlainTextEdit;
class QTimer;
class TRetornoNFE;
class TRetornoStatusNFE;
class TZConnection;
class TZQuery;

class TdmFacadeNFE : public QObject {
    Q_OBJECT
public:
    static constexpr int MaximoTentativas = 15;
    // Milliseconds between rounds (5,000; tests shorten it).
    static int IntervaloRetorno;
    // Seam for tests: every progress shown (stage, message), besides the memo.
    static std::function<void(const QString& etapa, const QString& mensagem)> AoMostrarProgresso;

    explicit TdmFacadeNFE(TZConnection* conexao, QObject* owner = nullptr);
    ~TdmFacadeNFE() override;

    QPointer<QPlainTextEdit> Memo;
    int Tentativa = 0;
    TZConnection* Conexao;
    int Total = 0;
    int Processados = 0;
    std::unique_ptr<TRetornoNFE> Leitor;

    TZQuery* qr_NFes;
    QTimer* TimerRetorno;

    void Inicializa();
    // True when status queries were written and the timer started.
    bool CriaArquivos(const QString& filial, const QDate& inicio, const QDate& fim);
    // Writes the answer's access key and status into the sale when the answer is complete.
    void GravaRetorno(const TRetornoStatusNFE& retorno, const QString& filial, const QString& ecf,
                      const QString& serie, const QString& numero, int cro);
    bool Finalizado() const { return Tentativa >= MaximoTentativas; }
    void EncerraTentativas() { Tentativa = MaximoTentativas; }
    void Finaliza();
    void MostraProgresso(const QString& etapa, const QString& mensagem);
    void TimerRetornoTimer();

    // An error a round could not show as a stage (it ends the run; the caller raises it).
    QString ErroRodada;

private:
    QString MensagemRodada() const;
    bool m_emRodada = false;
};

// The data module of the running update (null when none).
extern TdmFacadeNFE* dmFacadeNFE;
