#pragma once
// A stand-in of the branch middleware for the tests: an HTTP server on a free loopback port
// that checks every request as the real middleware would (path, content type, basic
// authentication, member order, signature of the "Parametros" text) and answers by script.
// It runs in the test's thread: the client's local event loop serves it.
//
// Session requests get {"result":{"SessaoID":<n>}} with n = ProximaSessao, ProximaSessao+1,
// ... (status StatusSessao). Service requests get, in turn, the answers queued for their
// path; a request that breaks a rule is answered 400 and noted in its Falhas.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

struct TRequisicaoMiddleware {
    QString caminho;      // after "/middleware/rest/"
    QByteArray corpo;
    bool sessao = false;  // a session request
    qint64 id = 0;        // "Id" of a service request
    QStringList membros;  // members of the session request, or of "Dados", in order
    QByteArray dados;     // "Dados" as it was sent
    QStringList falhas;
};

class TServidorMiddleware : public QObject {
public:
    TServidorMiddleware();
    ~TServidorMiddleware() override;

    QString Ip() const { return QStringLiteral("127.0.0.1"); }
    QString Porta() const;
    QString UrlBase() const;

    int StatusSessao = 200;
    qint64 ProximaSessao = 42;
    QString Usuario = QStringLiteral("zelvar");
    QString Senha = QStringLiteral("580794");
    // Service requests are answered this many milliseconds after they arrived (a slow
    // middleware); session requests at once.
    int AtrasoServico = 0;

    // Queues an answer for the service path.
    void Responde(const QString& caminho, const QByteArray& corpo, int status = 200);
    // Members "Dados" must have, in this order, on the path.
    void EsperaMembros(const QString& caminho, const QStringList& membros);

    QList<TRequisicaoMiddleware> Requisicoes;
    QList<TRequisicaoMiddleware> Servicos() const;
    QStringList Falhas() const;

    // {"result":{"controle":{"err":..,"cod":..,"msg":..}[,"conteudo":conteudo]}}
    static QByteArray Resposta(bool erro, const QString& codigo, const QString& mensagem,
                               const QByteArray& conteudo = QByteArray());
    // A "conteudo" block whose "livre" object carries the event document.
    static QByteArray ConteudoEvento(const QString& xmlEvento);
    // An event document (procEventoNFe) with the protocol and registration date-time.
    static QString XmlEvento(const QString& protocolo, const QString& dhRegEvento);

private:
    void NovaConexao();
    void Le(QTcpSocket* socket);
    void Atende(QTcpSocket* socket, const QByteArray& linha, const QMap<QByteArray, QByteArray>& cabecalhos,
                const QByteArray& corpo);
    QTcpServer* m_servidor;
    QMap<QTcpSocket*, QByteArray> m_buffers;
    QMap<QString, QQueue<QPair<int, QByteArray>>> m_respostas;
    QMap<QString, QStringList> m_membros;
};
