#pragma once
// TZFtpCliente: the FTP client of the program (electronic purchase orders), over libcurl.
//
// One session: Conecta logs in (host "name[:port]", user and password given apart, never
// in a URL nor in any log), MudaPasta sets the server folder, Envia uploads a local file
// under a name into that folder, Renomeia renames a file of that folder (RNFR, RNTO), Site
// sends "SITE <command>", Desconecta ends the session (QUIT). The connection is kept open
// between the steps. Every failure raises std::runtime_error with the server's or libcurl's text (UTF-8);
// libcurl's verbose output stays off, so the password is never printed. Each step waits for
// the server through TEsperaExterna: the windows keep painting and take no input meanwhile.
#include <QString>

class TZFtpCliente {
public:
    TZFtpCliente();
    ~TZFtpCliente();
    TZFtpCliente(const TZFtpCliente&) = delete;
    TZFtpCliente& operator=(const TZFtpCliente&) = delete;

    QString Host;
    QString Usuario;
    QString Senha;
    // Seconds to wait for a connection and for each answer of the server.
    int TempoLimite = 30;

    void Conecta();
    bool Conectado() const { return m_conectado; }
    // The folder is relative to the login folder ("/" first for an absolute one).
    void MudaPasta(const QString& pasta);
    void Envia(const QString& arquivoLocal, const QString& nomeServidor);
    void Renomeia(const QString& de, const QString& para);
    void Site(const QString& comando);
    void Desconecta();

private:
    QString Url(const QString& nome) const;
    // Runs the prepared request; raises with the error text.
    void Executa(const char* passo);
    void Comandos(const QStringList& comandos);
    void* m_curl = nullptr;
    QString m_pasta;
    bool m_conectado = false;
    char m_erro[512] = {};
};
