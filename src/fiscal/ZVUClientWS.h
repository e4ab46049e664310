#pragma once
// The client of the branch middleware, the HTTP service that issues and manages a branch's
// electronic fiscal documents. Class functions without state; the session identifier lives
// in a variable of the caller, passed by reference (0 or below: no session), and the client
// writes a new one into it whenever it opens a session.
//
// Every request is a POST to "http://<ip>:<port>/middleware/rest/" + the service's path,
// content type "application/json;charset=UTF-8", with HTTP basic authentication, run to
// completion in a local event loop (windows keep painting). A session is opened with
// "TConexaoAPI/ConectaMiddleware"; a service request carries the envelope
// {"Parametros":{"Id":<session>,"Dados":{...}},"Assinatura":"<32 hex>"} whose signature is
// the key-0 MD5 of the letters and digits of the exact "Parametros" text (see
// ZVUEscritorJSON.h for how that text is written).
//
// Settings, section [Middleware] of the local INI: Usuario and Senha of the basic
// authentication, TempoLimite in milliseconds (absent, 0 or below: 60 seconds, so that a
// middleware that takes the connection and never answers does not hold the window for
// ever). The password is never written to a log.
#include "ZVUEnumeradores.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <nlohmann/json_fwd.hpp>

class QNetworkAccessManager;
class TAPIResult;

struct TConfigMiddleware {
    QString Usuario;
    QString Senha;
    static constexpr int TempoLimitePadrao = 60000;
    int TempoLimite = TempoLimitePadrao;
    // The local INI's values, the suite's fixed user and password when the INI has none.
    static TConfigMiddleware Le();
};

// One HTTP client as the middleware expects it.
class TClienteHTTP {
public:
    explicit TClienteHTTP(const TConfigMiddleware& configuracao);
    ~TClienteHTTP();
    // Posts the JSON body and returns the HTTP status, the body in `resposta`. Connection
    // failures, statuses of 400 and above ("HTTP/1.1 <code> <reason>") and the time-out raise.
    int Post(const QString& url, const QByteArray& corpo, QByteArray& resposta);

private:
    TConfigMiddleware m_configuracao;
    std::unique_ptr<QNetworkAccessManager> m_gerente;
};

class TClientWS {
public:
    // Posts the session request every time it is called; the new identifier, -1 when the
    // middleware answered with a status other than 200.
    static qint64 Conecta(const QString& urlBase, bool forca);
    // {"Parametros":{"Id":sessao,"Dados":dados},"Assinatura":...}
    static nlohmann::ordered_json MontaParametros(const nlohmann::ordered_json& dados, qint64 sessao);
    // Sends one service request (a new session first when forced or none is open) and
    // returns the raw answer, also in `resposta`. An answer that says the session expired
    // is sent once more with a new session.
    static QString ExecutaServico(const QString& urlBase, const QString& caminhoApi, QString& resposta, bool forca,
                                  const nlohmann::ordered_json& dados, qint64& sessao);
    // ExecutaServico followed by TrataRetorno with content; the result is the caller's.
    static std::unique_ptr<TAPIResult> Executa(const QString& urlBase, const QString& caminhoApi, bool forca,
                                               const nlohmann::ordered_json& dados, qint64& sessao);
    static std::unique_ptr<TAPIResult> TrataRetorno(const QString& resposta, bool comConteudo);
    static std::unique_ptr<TAPIResult> ResultadoErro(const QString& mensagem);
    static QString MontaURL(const QString& urlBase, const QString& caminhoApi);
    // "http://" + ip + ":" + port + "/middleware/rest/"
    static QString MontaURLBase(const QString& ip, const QString& porta);
    static std::unique_ptr<TClienteHTTP> CriaHTTP();
    // The signature of a "Parametros" text: 32 upper-case hexadecimal digits.
    static QString Assinatura(const QByteArray& textoParametros);
};

// Phrase of an answer whose session identifier is no longer valid.
extern const QString FraseAcessoExpirado;
