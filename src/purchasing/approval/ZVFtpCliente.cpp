/*
 * Uploads files and sends commands to an FTP server through a single libcurl handle. Conecta
 * creates the handle and logs in; MudaPasta, Envia and Comandos then reuse it, each building its
 * address with Url from the folder in m_pasta and running it through Executa, which turns a
 * failure into an exception. These three throw unless Conecta has succeeded. Options stay on the
 * handle from one call to the next, so each operation sets the ones it depends on and clears those
 * that must not carry over.
 */
#include "ZVFtpCliente.h"

#include "ZVUEsperaExterna.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QUrl>
#include <curl/curl.h>
#include <memory>
#include <stdexcept>

namespace {

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// Feeds an upload from the open QFile. A read error gives -1, which as a size_t would be a huge
// count, so it becomes the abort code; 0 tells libcurl that the file has ended.
size_t LeArquivo(char* destino, size_t tamanho, size_t n, void* arquivo)
{
    const qint64 lidos = static_cast<QFile*>(arquivo)->read(destino, qint64(tamanho * n));
    return lidos < 0 ? CURL_READFUNC_ABORT : size_t(lidos);
}

// Reports everything as consumed, since a smaller count makes libcurl fail the transfer. Without
// this callback, received data would go to standard output.
size_t Descarta(char*, size_t tamanho, size_t n, void*)
{
    return tamanho * n;
}

// Frees the command list on every way out of Comandos, including an exception from Executa.
struct ListaCurl {
    curl_slist* lista = nullptr;
    ~ListaCurl() { curl_slist_free_all(lista); }
};

} // namespace

TZFtpCliente::TZFtpCliente()
{
    // A function-local static is initialised once, so the global libcurl setup runs with the first
    // client and is not repeated for later ones.
    static CurlGlobal global;
}

TZFtpCliente::~TZFtpCliente()
{
    if (m_curl)
        curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

// Builds the address for `nome`; an empty name leaves a trailing "/", which addresses the folder
// itself. Folder "/a/b c" with "x.txt" gives "%2F/a/b%20c/x.txt" after the host, and "a//b" gives
// "a/b/".
QString TZFtpCliente::Url(const QString& nome) const
{
    // The folder's parts as path segments; a leading "/" makes it absolute ("%2F").
    QString caminho;
    const QStringList partes = m_pasta.split(QLatin1Char('/'));
    // Splitting an empty string still yields one empty part, which would be taken for a leading
    // "/"; the isEmpty test keeps an empty folder meaning the login folder.
    for (int i = 0; i < partes.size() && !m_pasta.isEmpty(); ++i) {
        if (partes[i].isEmpty()) {
            if (i == 0)
                caminho += QStringLiteral("%2F/");
            continue;
        }
        caminho += QString::fromLatin1(QUrl::toPercentEncoding(partes[i])) + QLatin1Char('/');
    }
    return QStringLiteral("ftp://") + Host.trimmed() + QLatin1Char('/') + caminho
        + QString::fromLatin1(QUrl::toPercentEncoding(nome));
}

void TZFtpCliente::Executa(const char* passo)
{
    CURL* c = static_cast<CURL*>(m_curl);
    // Cleared first, so that a failure which writes no detail falls back to curl_easy_strerror and
    // not to the text of an earlier step.
    m_erro[0] = 0;
    // The transfer runs beside the windows, which keep painting and take no input until
    // the server has answered.
    CURLcode r = CURLE_OK;
    TEsperaExterna::Executa([&] { r = curl_easy_perform(c); });
    if (r != CURLE_OK) {
        QString texto = QString::fromLocal8Bit(m_erro[0] ? m_erro : curl_easy_strerror(r));
        throw std::runtime_error(QString(QStringLiteral("%1: %2").arg(QString::fromUtf8(passo), texto)).toStdString());
    }
}

void TZFtpCliente::Conecta()
{
    if (m_curl)
        curl_easy_cleanup(static_cast<CURL*>(m_curl));
    m_conectado = false;
    m_pasta.clear();
    CURL* c = curl_easy_init();
    if (!c)
        throw std::runtime_error(QString(QStringLiteral("Cliente FTP indisponível")).toStdString());
    m_curl = c;
    const QByteArray usuario = Usuario.toUtf8(), senha = Senha.toUtf8();
    curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
    // libcurl keeps this pointer and does not copy the buffer, so m_erro has to live as long as
    // the handle. The user name and password are copied, which is why local byte arrays are enough
    // for them.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_erro);
    curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    // Both limits are in seconds: one covers connecting, the other the wait for each server reply.
    // Neither caps the length of a whole upload.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(TempoLimite));
    curl_easy_setopt(c, CURLOPT_FTP_RESPONSE_TIMEOUT, long(TempoLimite));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Descarta);
    // Logs in and stays in the login folder.
    const QByteArray url = Url(QString()).toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    Executa("Conexão");
    // Set only after the login has succeeded, because Executa throws otherwise.
    m_conectado = true;
}

void TZFtpCliente::MudaPasta(const QString& pasta)
{
    if (!m_conectado)
        throw std::runtime_error(QString(QStringLiteral("Não conectado ao servidor de FTP")).toStdString());
    QString p = pasta.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Replaces the previous folder and is not appended to it: relative paths count from the login
    // folder each time.
    m_pasta = p;
    // Visits the folder so that a missing one fails here.
    CURL* c = static_cast<CURL*>(m_curl);
    const QByteArray url = Url(QString()).toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
    Executa("Pasta");
}

void TZFtpCliente::Envia(const QString& arquivoLocal, const QString& nomeServidor)
{
    if (!m_conectado)
        throw std::runtime_error(QString(QStringLiteral("Não conectado ao servidor de FTP")).toStdString());
    QFile f(arquivoLocal);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QString(QStringLiteral("Não foi possível ler o arquivo %1").arg(arquivoLocal)).toStdString());
    CURL* c = static_cast<CURL*>(m_curl);
    const QByteArray url = Url(nomeServidor).toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, LeArquivo);
    // The handle holds a pointer to the local file object, so Executa has to finish before this
    // method returns.
    curl_easy_setopt(c, CURLOPT_READDATA, &f);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(f.size()));
    try {
        Executa("Envio");
    } catch (...) {
        // Upload mode is switched off on failure as well, since the handle remains in use and `f`
        // is about to be destroyed.
        curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
        throw;
    }
    curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
}

// Sends the commands in the order given; libcurl stops at the first one the server refuses, and
// Executa then throws.
void TZFtpCliente::Comandos(const QStringList& comandos)
{
    if (!m_conectado)
        throw std::runtime_error(QString(QStringLiteral("Não conectado ao servidor de FTP")).toStdString());
    CURL* c = static_cast<CURL*>(m_curl);
    QList<QByteArray> textos;
    ListaCurl lista;
    for (const QString& cmd : comandos) {
        textos << cmd.toUtf8();
        lista.lista = curl_slist_append(lista.lista, textos.last().constData());
    }
    // The commands run after the change to the folder (and nothing is transferred).
    const QByteArray url = Url(QString()).toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, lista.lista);
    try {
        Executa("Comando");
    } catch (...) {
        // The list is freed when this method ends, so the handle must not keep pointing to it or a
        // later operation would run it again.
        curl_easy_setopt(c, CURLOPT_POSTQUOTE, nullptr);
        throw;
    }
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, nullptr);
}

void TZFtpCliente::Renomeia(const QString& de, const QString& para)
{
    // RNTO has to follow its RNFR directly, so both go in one call. The names are sent as they
    // are, without the percent-encoding used in addresses.
    Comandos({QStringLiteral("RNFR ") + de, QStringLiteral("RNTO ") + para});
}

void TZFtpCliente::Site(const QString& comando)
{
    Comandos({QStringLiteral("SITE ") + comando});
}

void TZFtpCliente::Desconecta()
{
    if (m_curl)
        curl_easy_cleanup(static_cast<CURL*>(m_curl));
    // Nulling the pointer keeps the destructor or a second call from freeing the handle twice.
    // Host and login data are left alone, so Conecta can be called again.
    m_curl = nullptr;
    m_conectado = false;
    m_pasta.clear();
}
