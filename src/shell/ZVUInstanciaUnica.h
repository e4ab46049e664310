#pragma once
// One running program per user: the first start holds a lock file and listens on a local
// socket, both in the user's private temporary folder (ObtemPastaTemporaria); a later start
// asks it to show its main window and ends. A lock left by a process that no longer runs does
// not count.
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;
class QWidget;

class TInstanciaUnica : public QObject {
    Q_OBJECT
public:
    // nome: the program's name without blanks (NomeSistema).
    explicit TInstanciaUnica(const QString& nome, QObject* parent = nullptr);
    ~TInstanciaUnica() override;

    // True when this is the only running instance (the lock is now ours).
    bool Adquire();
    // A later start: asks the running one to show itself. False when it does not answer yet
    // (still starting): the caller shows the error box.
    bool EntregaAoPrimeiro();
    // The first instance, once its main window exists: answers later starts by restoring and
    // raising that window; records its process id as "Handle" in the registry-backed INI.
    void Escuta(QWidget* janela);

    // The local socket's full path and the lock file's.
    QString NomeServidor() const { return m_nomeServidor; }
    QString CaminhoTrava() const { return m_caminhoTrava; }
    // Runs a later start completely: the hand-off, or the error box; the process then ends with 0.
    static int TrataSegundaInstancia(TInstanciaUnica& instancia);

signals:
    void Reativada();

private:
    QString m_nomeServidor;
    QString m_caminhoTrava;
    std::unique_ptr<QLockFile> m_trava;
    QLocalServer* m_servidor = nullptr;
    QWidget* m_janela = nullptr;
};

// Restores a minimised window and brings it to the front.
void RestauraETrazParaFrente(QWidget* janela);
