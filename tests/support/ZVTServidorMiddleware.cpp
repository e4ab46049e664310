/*
 * Accepts HTTP requests on a loopback port, checks them and answers from queues filled beforehand.
 * NovaConexao hooks up a socket, Le gathers its bytes until a request is whole, and Atende checks
 * it, records it in Requisicoes and sends the reply. Checks add to the request's list of faults
 * instead of stopping at the first, and a non-empty list turns the reply into a 400 that carries
 * the reasons. Responde and EsperaMembros must be called before the request they concern arrives.
 * All of it runs on the event loop of the owning thread, so a client there must not block without
 * running one.
 */
#include "ZVTServidorMiddleware.h"

#include "ZVUSEGURDLL.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <nlohmann/json.hpp>

namespace {

const QByteArray Prefixo = "/middleware/rest/";

// Only ASCII letters and digits enter the hash, so punctuation, spaces and the bytes of accented
// letters do not affect it: {"Id":1,"Dados":{}} is hashed as Id1Dados. The returned text is copied
// into a QString before it is released.
QString Hash(const QByteArray& texto)
{
    QByteArray alfanumericos;
    for (char c : texto)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            alfanumericos += c;
    char* h = CalculaHashChave(0, alfanumericos.constData());
    const QString r = QString::fromLatin1(h);
    LiberaTextoAssinatura(h);
    return r;
}

// ordered_json keeps members as they came, which lets the callers compare order as well as names.
QStringList Membros(const nlohmann::ordered_json& objeto)
{
    QStringList r;
    for (auto it = objeto.begin(); it != objeto.end(); ++it)
        r << QString::fromStdString(it.key());
    return r;
}

QByteArray Razao(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

TServidorMiddleware::TServidorMiddleware() : m_servidor(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port; Porta() reads back the one chosen.
    m_servidor->listen(QHostAddress::LocalHost, 0);
    connect(m_servidor, &QTcpServer::newConnection, this, &TServidorMiddleware::NovaConexao);
}

TServidorMiddleware::~TServidorMiddleware() = default;

QString TServidorMiddleware::Porta() const { return QString::number(m_servidor->serverPort()); }

// Ends in "/", so a service path can be appended directly.
QString TServidorMiddleware::UrlBase() const
{
    return QStringLiteral("http://127.0.0.1:") + Porta() + QString::fromLatin1(Prefixo);
}

void TServidorMiddleware::Responde(const QString& caminho, const QByteArray& corpo, int status)
{
    m_respostas[caminho].enqueue({status, corpo});
}

// Replaces an earlier expectation for the path; on a path without one the names in "Dados" are not
// checked.
void TServidorMiddleware::EsperaMembros(const QString& caminho, const QStringList& membros)
{
    m_membros[caminho] = membros;
}

QList<TRequisicaoMiddleware> TServidorMiddleware::Servicos() const
{
    QList<TRequisicaoMiddleware> r;
    for (const auto& q : Requisicoes)
        if (!q.sessao)
            r << q;
    return r;
}

QStringList TServidorMiddleware::Falhas() const
{
    QStringList r;
    for (const auto& q : Requisicoes)
        for (const QString& f : q.falhas)
            r << q.caminho + QStringLiteral(": ") + f;
    return r;
}

// The control block goes through the JSON library, which escapes the texts, while conteudo is
// inserted as it is and must already be valid JSON. Resposta(false, "0", "ok") gives
// {"result":{"controle":{"err":false,"cod":"0","msg":"ok"}}}.
QByteArray TServidorMiddleware::Resposta(bool erro, const QString& codigo, const QString& mensagem,
                                         const QByteArray& conteudo)
{
    nlohmann::ordered_json controle;
    controle["err"] = erro;
    controle["cod"] = codigo.toStdString();
    controle["msg"] = mensagem.toStdString();
    QByteArray r = "{\"result\":{\"controle\":" + QByteArray::fromStdString(controle.dump());
    if (!conteudo.isEmpty())
        r += ",\"conteudo\":" + conteudo;
    return r + "}}";
}

QByteArray TServidorMiddleware::ConteudoEvento(const QString& xmlEvento)
{
    nlohmann::ordered_json c;
    c["livre"]["XMLEVENTO"] = xmlEvento.toStdString();
    return QByteArray::fromStdString(c.dump());
}

// The document holds two nProt: a fixed 999 in the event and the given protocol in the return, so
// a reader that takes the wrong one shows up. The two-argument arg() fills both places in one
// pass, so a percent sign in the protocol is not taken for a marker.
QString TServidorMiddleware::XmlEvento(const QString& protocolo, const QString& dhRegEvento)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe versao=\"1.00\">"
                          "<evento versao=\"1.00\"><infEvento Id=\"ID1101113519\"><nProt>999</nProt></infEvento></evento>"
                          "<retEvento versao=\"1.00\"><infEvento Id=\"ID135190000000001\"><tpAmb>1</tpAmb>"
                          "<cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo>"
                          "<nProt>%1</nProt><dhRegEvento>%2</dhRegEvento></infEvento></retEvento></procEventoNFe>")
        .arg(protocolo, dhRegEvento);
}

void TServidorMiddleware::NovaConexao()
{
    // One signal may stand for several waiting connections, hence the loop.
    while (QTcpSocket* s = m_servidor->nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] { Le(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            m_buffers.remove(s);
            s->deleteLater();
        });
    }
}

// TCP may deliver a request in pieces, so this returns and waits for the next readyRead until the
// headers and the announced body are there. With the blank line found at 200 and a content length
// of 50, it needs 254 bytes, 4 of them the separator. A request without a content length counts as
// having an empty body.
void TServidorMiddleware::Le(QTcpSocket* socket)
{
    QByteArray& b = m_buffers[socket];
    b += socket->readAll();
    const int fimCabecalho = b.indexOf("\r\n\r\n");
    if (fimCabecalho < 0)
        return;
    const QList<QByteArray> linhas = b.left(fimCabecalho).split('\n');
    QMap<QByteArray, QByteArray> cabecalhos;
    for (int i = 1; i < linhas.size(); ++i) {
        const int p = linhas[i].indexOf(':');
        // Names are stored in lower case because HTTP header names ignore case; trimming also
        // removes the CR left by the split.
        if (p > 0)
            cabecalhos[linhas[i].left(p).trimmed().toLower()] = linhas[i].mid(p + 1).trimmed();
    }
    const int tamanho = cabecalhos.value("content-length").toInt();
    if (b.size() < fimCabecalho + 4 + tamanho)
        return;
    const QByteArray corpo = b.mid(fimCabecalho + 4, tamanho);
    const QByteArray linha = linhas.value(0).trimmed();
    // b refers to an entry of m_buffers that goes away when the socket disconnects, so it is
    // emptied before the answer and not touched afterwards; corpo is a copy of its own.
    b.clear();
    Atende(socket, linha, cabecalhos, corpo);
}

void TServidorMiddleware::Atende(QTcpSocket* socket, const QByteArray& linha,
                                 const QMap<QByteArray, QByteArray>& cabecalhos, const QByteArray& corpo)
{
    TRequisicaoMiddleware q;
    q.corpo = corpo;
    const QList<QByteArray> partes = linha.split(' ');
    const QByteArray alvo = partes.value(1);
    if (partes.value(0) != "POST")
        q.falhas << QStringLiteral("método %1").arg(QString::fromLatin1(partes.value(0)));
    if (!alvo.startsWith(Prefixo))
        q.falhas << QStringLiteral("URL %1").arg(QString::fromLatin1(alvo));
    q.caminho = QString::fromLatin1(alvo.mid(Prefixo.size()));
    q.sessao = q.caminho == QLatin1String("TConexaoAPI/ConectaMiddleware");
    if (cabecalhos.value("content-type") != "application/json;charset=UTF-8")
        q.falhas << QStringLiteral("content type %1").arg(QString::fromLatin1(cabecalhos.value("content-type")));
    // Built from the current Usuario and Senha at each request, so a test may change them between
    // calls.
    if (cabecalhos.value("authorization") != "Basic " + (Usuario + QLatin1Char(':') + Senha).toUtf8().toBase64())
        q.falhas << QStringLiteral("autenticação");

    int status = 200;
    QByteArray resposta;
    // With exceptions turned off, bad JSON gives a discarded value, tested on the next line.
    const auto json = nlohmann::ordered_json::parse(corpo.begin(), corpo.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        q.falhas << QStringLiteral("corpo não é um objeto JSON");
    } else if (q.sessao) {
        q.membros = Membros(json);
        const QStringList esperados{"VersaoLayout", "CodigoEmpresa", "UserOS", "DataSolicitacao",
                                    "NomeMaquina",  "VersaoBase",    "NomeSistema", "VersaoSistema"};
        // Names are compared first because the value checks below index a const object, which
        // requires the members to exist.
        if (q.membros != esperados)
            q.falhas << QStringLiteral("membros da sessão: ") + q.membros.join(QLatin1Char(','));
        else if (json["VersaoLayout"] != 2 || json["CodigoEmpresa"] != 0 || !json["VersaoBase"].is_number_integer()
                 || !json["UserOS"].is_string() || !json["NomeMaquina"].is_string()
                 || !QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                         .match(QString::fromStdString(json["DataSolicitacao"].get<std::string>()))
                         .hasMatch())
            q.falhas << QStringLiteral("valores da sessão");
        status = StatusSessao;
        // The session number advances even if the request has faults and the 400 further down
        // replaces this reply.
        resposta = "{\"result\":{\"SessaoID\":" + QByteArray::number(ProximaSessao++) + "}}\r\n";
    } else {
        // The signature is checked over the text of "Parametros" exactly as received, so it is cut
        // out by pattern; parsing and writing it again could change spaces or number forms.
        static const QRegularExpression envelope(QStringLiteral("^\\{\"Parametros\":(.*),\"Assinatura\":\"([0-9A-F]{32})\"\\}$"),
                                                 QRegularExpression::DotMatchesEverythingOption);
        const auto m = envelope.match(QString::fromUtf8(corpo));
        if (!m.hasMatch()) {
            q.falhas << QStringLiteral("envelope");
        } else {
            const QByteArray parametros = m.captured(1).toUtf8();
            if (Hash(parametros) != m.captured(2))
                q.falhas << QStringLiteral("assinatura");
            const auto p = nlohmann::ordered_json::parse(parametros.begin(), parametros.end(), nullptr, false);
            // The comparison of names must stay before the uses of p["Id"] and p["Dados"], which
            // need both members present.
            if (p.is_discarded() || Membros(p) != QStringList{"Id", "Dados"} || !p["Id"].is_number_integer()
                || !p["Dados"].is_object()) {
                q.falhas << QStringLiteral("Parametros");
            } else {
                q.id = p["Id"].get<qint64>();
                q.membros = Membros(p["Dados"]);
                // dump() writes compact JSON in the order of arrival, without the spaces the
                // client may have sent.
                q.dados = QByteArray::fromStdString(p["Dados"].dump());
                if (m_membros.contains(q.caminho) && m_membros[q.caminho] != q.membros)
                    q.falhas << QStringLiteral("membros de Dados: ") + q.membros.join(QLatin1Char(','));
            }
        }
        // An answer is used up even when the request has faults and gets a 400. An empty queue
        // gives a 404 but adds no fault to the request.
        auto& fila = m_respostas[q.caminho];
        if (fila.isEmpty()) {
            status = 404;
            resposta = "{\"error\":\"sem resposta preparada\"}";
        } else {
            std::tie(status, resposta) = fila.dequeue();
        }
    }
    if (!q.falhas.isEmpty()) {
        status = 400;
        resposta = q.falhas.join(QStringLiteral("; ")).toUtf8();
    }
    const bool sessao = q.sessao;
    // Recorded before the reply is sent, so a test finds the request here once its client has the
    // answer.
    Requisicoes << q;
    // Content-Length counts the bytes of the encoded body, not its characters.
    const QByteArray texto = "HTTP/1.1 " + QByteArray::number(status) + ' ' + Razao(status)
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(resposta.size())
        + "\r\nConnection: close\r\n\r\n" + resposta;
    const auto responde = [socket, texto] {
        socket->write(texto);
        // Qt closes the connection only after the pending bytes are written.
        socket->disconnectFromHost();
    };
    if (sessao || AtrasoServico <= 0)
        responde();
    else
        QTimer::singleShot(AtrasoServico, socket, responde);
}
