/*
 * Calls the branch middleware's JSON services over HTTP and turns the answers into TAPIResult
 * objects. Executa is the full path: ExecutaServico gets a session from Conecta when needed,
 * MontaParametros wraps and signs the data, TClienteHTTP posts it, and TrataRetorno parses the
 * reply. The session identifier is the caller's variable, updated in place whenever a session is
 * opened. An expired session is recognised by a phrase in the answer and leads to a new session
 * and a repeat. Transport failures are exceptions, whereas errors reported by the service come
 * back inside the result.
 */
#include "ZVUClientWS.h"

#include "ZVUAPIResult.h"
#include "ZVUEscritorJSON.h"
#include "ZVUEsperaExterna.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUJSONUtil.h"
#include "ZVUSEGURDLL.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <nlohmann/json.hpp>

// Compared as plain text against the middleware's answers, so it has to match their wording
// exactly; otherwise an expired session is no longer renewed.
const QString FraseAcessoExpirado = QStringLiteral("ID de acesso expirado [Zelvar Middleware].");

namespace {

const QString CaminhoSessao = QStringLiteral("TConexaoAPI/ConectaMiddleware");

// The failure of a service request, already in its final words (not wrapped again).
class EErroServico : public Exception {
public:
    using Exception::Exception;
};

QString Mensagem(const std::exception& e) { return MensagemExcecao(e); }

std::string Texto(const QString& texto) { return TJSONUtil::FiltraCaracteres(texto).toStdString(); }

} // namespace

// ---------------------------------------------------------------- settings and HTTP

TConfigMiddleware TConfigMiddleware::Le()
{
    const TIniFile ini(ObtemArquivoIni());
    const QString secao = QStringLiteral("Middleware");
    TConfigMiddleware c;
    c.Usuario = ini.ReadString(secao, QStringLiteral("Usuario"), QStringLiteral("zelvar"));
    c.Senha = ini.ReadString(secao, QStringLiteral("Senha"), QStringLiteral("580794"));
    const int limite = ini.ReadInteger(secao, QStringLiteral("TempoLimite"), TempoLimitePadrao);
    // Zero or a negative number in the file falls back to the default, so the settings cannot
    // switch the time limit off.
    c.TempoLimite = limite > 0 ? limite : TempoLimitePadrao;
    return c;
}

TClienteHTTP::TClienteHTTP(const TConfigMiddleware& configuracao)
    : m_configuracao(configuracao)
    , m_gerente(std::make_unique<QNetworkAccessManager>())
{
    // The middleware is on the branch's network: never through a proxy of the machine.
    m_gerente->setProxy(QNetworkProxy::NoProxy);
}

// Defined here, where QNetworkAccessManager is a complete type, as deleting it through the
// unique_ptr requires.
TClienteHTTP::~TClienteHTTP() = default;

// Blocks the caller in a nested event loop until the reply ends. Returns any status below 400 with
// the body in resposta; a timeout, a missing HTTP status or a status from 400 up throws and leaves
// resposta unchanged.
int TClienteHTTP::Post(const QString& url, const QByteArray& corpo, QByteArray& resposta)
{
    QNetworkRequest requisicao{QUrl(url)};
    requisicao.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json;charset=UTF-8"));
    requisicao.setRawHeader("Authorization",
                            "Basic " + (m_configuracao.Usuario + QLatin1Char(':') + m_configuracao.Senha).toUtf8().toBase64());
    // A redirect is not followed: a 302 comes back to the caller as 302.
    requisicao.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Declared before the loop and the timer, so it is destroyed after them and the timer's lambda
    // never sees a dead reply.
    std::unique_ptr<QNetworkReply> reply(m_gerente->post(requisicao, corpo));
    bool esgotado = false;
    QEventLoop laco;
    // Connected before the wait so that the end of the reply stops the loop. A reply already
    // finished skips the loop, since its signal would not come again.
    QObject::connect(reply.get(), &QNetworkReply::finished, &laco, &QEventLoop::quit);
    QTimer limite;
    if (m_configuracao.TempoLimite > 0) {
        limite.setSingleShot(true);
        QObject::connect(&limite, &QTimer::timeout, &laco, [&] {
            esgotado = true;
            // abort() makes the reply emit finished, which ends the loop by the normal route;
            // esgotado is what tells a timeout from a real end.
            reply->abort();
        });
        limite.start(m_configuracao.TempoLimite);
    }
    // The wait takes no input: a second click or F12 meanwhile does not send again.
    if (!reply->isFinished())
        TEsperaExterna::Roda(laco);
    limite.stop();
    // Tested before the status, because an aborted reply would otherwise be reported with Qt's
    // cancellation text.
    if (esgotado)
        throw Exception(QStringLiteral("O Middleware não respondeu em %1 milissegundos.").arg(m_configuracao.TempoLimite));
    // No status means that no HTTP answer arrived, for example a refused connection, so Qt's own
    // error text is used.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw Exception(reply->errorString());
    const int codigo = status.toInt();
    // A 503 gives "HTTP/1.1 503 Service Unavailable"; trimming removes the blank left by an empty
    // reason.
    if (codigo >= 400)
        throw Exception(QStringLiteral("HTTP/1.1 %1 %2")
                            .arg(codigo)
                            .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                            .trimmed());
    resposta = reply->readAll();
    return codigo;
}

// ---------------------------------------------------------------- client

QString TClientWS::MontaURL(const QString& urlBase, const QString& caminhoApi)
{
    // Adds the slash only when the base lacks one, so caminhoApi is expected without a leading
    // slash.
    const QString base = urlBase.trimmed();
    return base.endsWith(QLatin1Char('/')) ? base + caminhoApi : base + QLatin1Char('/') + caminhoApi;
}

QString TClientWS::MontaURLBase(const QString& ip, const QString& porta)
{
    return QStringLiteral("http://") + ip.trimmed() + QLatin1Char(':') + porta.trimmed()
        + QStringLiteral("/middleware/rest/");
}

std::unique_ptr<TClienteHTTP> TClientWS::CriaHTTP() { return std::make_unique<TClienteHTTP>(TConfigMiddleware::Le()); }

QString TClientWS::Assinatura(const QByteArray& textoParametros)
{
    // Latin-1 maps each byte to one character and back, so the conversions themselves do not alter
    // the bytes being hashed.
    const QByteArray base = ExtraiAlfanumericos(QString::fromLatin1(textoParametros)).toLatin1();
    char* hash = CalculaHashChave(0, base.constData());
    // Copied into a QString before the buffer is released; the buffer goes back through
    // LiberaTextoAssinatura, not delete or free.
    const QString r = QString::fromLatin1(hash);
    LiberaTextoAssinatura(hash);
    return r;
}

// Returns the new session identifier, or -1 when the status is below 400 but not 200. As -1 is not
// positive, the next ExecutaServico call with it opens a session again.
qint64 TClientWS::Conecta(const QString& urlBase, bool forca)
{
    try {
        // Posted bare, without the "Parametros" and "Assinatura" envelope that service calls
        // carry.
        nlohmann::ordered_json pedido = nlohmann::ordered_json::object();
        pedido["VersaoLayout"] = 2;
        pedido["CodigoEmpresa"] = 0;
        pedido["UserOS"] = Texto(ObtemUsuarioWindows());
        pedido["DataSolicitacao"] = Texto(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        pedido["NomeMaquina"] = Texto(ObtemNomeComputador());
        pedido["VersaoBase"] = VersaoBase.toInt();
        pedido["NomeSistema"] = Texto(NomeSistema);
        pedido["VersaoSistema"] = Texto(ObtemTextoVersao());
        QByteArray resposta;
        const int status = CriaHTTP()->Post(MontaURL(urlBase, CaminhoSessao), EscreveJSON(pedido), resposta);
        if (status != 200)
            return -1;
        // The answer is {"result":{"SessaoID":<id>}}: what stands between the colon and "}}".
        QString texto = QString::fromUtf8(resposta);
        // Traced on {"result":{"SessaoID":123}}: the first brace is at 0 and the colon after the
        // key at 21, so 22 characters go and "123}}" remains; removing "}}" leaves "123".
        const qsizetype chave = texto.indexOf(QLatin1String("SessaoID"));
        if (chave >= 0) {
            const qsizetype doisPontos = texto.indexOf(QLatin1Char(':'), chave);
            const qsizetype chaveAberta = texto.indexOf(QLatin1Char('{'));
            if (doisPontos >= 0 && chaveAberta >= 0 && chaveAberta < doisPontos)
                texto.remove(chaveAberta, doisPontos - chaveAberta + 1);
        }
        const qsizetype fim = texto.indexOf(QLatin1String("}}"));
        if (fim >= 0)
            texto.remove(fim, 2);
        texto.remove(QLatin1Char('\r'));
        texto.remove(QLatin1Char('\n'));
        return TextoParaInt64(texto.trimmed());
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Erro ao realizar conexão com o Middleware: ") + Mensagem(e)
                        + QStringLiteral(" [TClientWS.Conecta]."));
    }
}

nlohmann::ordered_json TClientWS::MontaParametros(const nlohmann::ordered_json& dados, qint64 sessao)
{
    nlohmann::ordered_json parametros = nlohmann::ordered_json::object();
    parametros["Id"] = sessao;
    // Anything but an object, such as null or an array, is sent as {}.
    parametros["Dados"] = dados.is_object() ? dados : nlohmann::ordered_json::object();
    nlohmann::ordered_json envelope = nlohmann::ordered_json::object();
    envelope["Parametros"] = parametros;
    // Signs the serialised "Parametros" alone, so both members must be in place by now; changing
    // them afterwards would invalidate the signature.
    envelope["Assinatura"] = Assinatura(EscreveJSON(parametros)).toStdString();
    return envelope;
}

// Posts at most twice. With forca false, session 57 is reused and session 0 is replaced first; if
// the answer says the session expired, a new one is opened and the same data is sent again.
QString TClientWS::ExecutaServico(const QString& urlBase, const QString& caminhoApi, QString& resposta, bool forca,
                                  const nlohmann::ordered_json& dados, qint64& sessao)
{
    try {
        for (int tentativa = 0;; ++tentativa) {
            resposta.clear();
            if (forca || sessao <= 0)
                sessao = Conecta(urlBase, forca);
            QByteArray corpo;
            CriaHTTP()->Post(MontaURL(urlBase, caminhoApi), EscreveJSON(MontaParametros(dados, sessao)), corpo);
            resposta = QString::fromUtf8(corpo);
            if (!resposta.contains(FraseAcessoExpirado))
                return resposta;
            // A session opened moments ago and already refused would not improve with more tries,
            // so the loop stops here.
            if (tentativa >= 1)
                throw Exception(QStringLiteral("o Middleware deu como expirada também a sessão aberta agora (")
                                + FraseAcessoExpirado + QLatin1Char(')'));
            forca = true;
        }
    } catch (const std::exception& e) {
        const QString mensagem = QStringLiteral("Erro ao executar serviço [") + caminhoApi + QStringLiteral("] : ")
            + Mensagem(e);
        GravaLogDiario(mensagem);
        // The distinct type tells Executa that the text already has its prefix and is in the log.
        throw EErroServico(mensagem);
    }
}

std::unique_ptr<TAPIResult> TClientWS::Executa(const QString& urlBase, const QString& caminhoApi, bool forca,
                                               const nlohmann::ordered_json& dados, qint64& sessao)
{
    try {
        for (int tentativa = 0;; ++tentativa) {
            QString resposta;
            ExecutaServico(urlBase, caminhoApi, resposta, forca, dados, sessao);
            std::unique_ptr<TAPIResult> resultado = TrataRetorno(resposta, true);
            if (tentativa >= 1 || !resultado->Controle()->Mensagem.contains(FraseAcessoExpirado))
                return resultado;
            forca = true;
        }
    } catch (const EErroServico&) {
        // This handler must precede the general one, which would add the prefix and write the log
        // a second time.
        throw;
    } catch (const std::exception& e) {
        const QString mensagem = QStringLiteral("Erro ao executar serviço [") + caminhoApi + QStringLiteral("] : ")
            + Mensagem(e);
        GravaLogDiario(mensagem);
        throw Exception(mensagem);
    }
}

// Reports a failure as a result instead of an exception, so callers of Executa have to test
// Controle()->Erro before using the content.
std::unique_ptr<TAPIResult> TClientWS::ResultadoErro(const QString& mensagem)
{
    auto r = std::make_unique<TAPIResult>();
    r->Controle()->Erro = true;
    r->Controle()->Codigo = TEnumCodigoRetorno::crDesconhecido;
    r->Controle()->Mensagem = mensagem;
    return r;
}

std::unique_ptr<TAPIResult> TClientWS::TrataRetorno(const QString& resposta, bool comConteudo)
{
    const QString cauda = QStringLiteral(" [TClientWS.TrataRetorno]");
    try {
        const QByteArray texto = resposta.toUtf8();
        // The false turns off parse exceptions: bad or empty text yields a discarded value and
        // becomes an error result, while valid JSON that is not an object, such as [1], throws.
        const auto documento = nlohmann::ordered_json::parse(texto.begin(), texto.end(), nullptr, false);
        if (documento.is_discarded())
            return ResultadoErro(QStringLiteral("Retorno não é um JSON válido. [TClientWS.TrataRetorno]."));
        if (!documento.is_object())
            throw Exception(QStringLiteral("O retorno do Middleware não é um objeto JSON."));
        // "error" as written, else in upper case (member names are looked up in both cases).
        auto erro = documento.find("error");
        if (erro == documento.end())
            erro = documento.find("ERROR");
        // The member's presence decides, whatever its value; one that is not a string, such as
        // {"error":{"code":5}}, is shown as its JSON text.
        if (erro != documento.end())
            return ResultadoErro(erro->is_string()
                                     ? TJSONUtil::FiltraCaracteres(QString::fromStdString(erro->get<std::string>()))
                                     : QString::fromUtf8(EscreveJSON(*erro)));
        auto resultado = std::make_unique<TAPIResult>();
        TAPIResultHelper::LeJSON(*resultado, texto, comConteudo);
        return resultado;
    } catch (Exception& e) {
        // Caught by reference and rethrown with a bare throw, so the same object goes on with its
        // own type and the longer message.
        GravaLogDiario(e.Message() + cauda);
        e.SetMessage(e.Message() + cauda);
        throw;
    } catch (const std::exception& e) {
        GravaLogDiario(Mensagem(e) + cauda);
        throw Exception(Mensagem(e) + cauda);
    }
}
