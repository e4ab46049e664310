#include "ZVUInstanciaUnica.h"
#include "ZVUAliasBanco.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSettings>
#include <QWidget>
#include <unistd.h>

TInstanciaUnica::TInstanciaUnica(const QString& nome, QObject* parent)
    : QObject(parent)
{
    // Per user: another user's program on the same machine is another instance. The lock and
    // the socket live in this user's private temporary folder: a name in the shared one could
    // be taken first by another user, and the program would then never start.
    const QString nomeBase = nome + QLatin1Char('-') + QString::number(getuid());
    const QString pasta = ObtemPastaTemporaria();
    m_nomeServidor = pasta + nomeBase;
    m_caminhoTrava = pasta + nomeBase + QStringLiteral(".lock");
    m_trava = std::make_unique<QLockFile>(m_caminhoTrava);
    m_trava->setStaleLockTime(0);
}

TInstanciaUnica::~TInstanciaUnica()
{
    if (m_servidor)
        m_servidor->close();
}

bool TInstanciaUnica::Adquire() { return m_trava->tryLock(0); }

bool TInstanciaUnica::EntregaAoPrimeiro()
{
    QLocalSocket s;
    s.connectToServer(m_nomeServidor);
    if (!s.waitForConnected(2000))
        return false;
    s.write("MOSTRA\n");
    s.flush();
    s.waitForBytesWritten(2000);
    // The running instance answers once its window is in front.
    s.waitForReadyRead(2000);
    s.disconnectFromServer();
    return true;
}

void RestauraETrazParaFrente(QWidget* janela)
{
    if (!janela)
        return;
    if (janela->isMinimized())
        janela->showNormal();
    janela->show();
    janela->raise();
    janela->activateWindow();
}

void TInstanciaUnica::Escuta(QWidget* janela)
{
    m_janela = janela;
    if (!m_servidor) {
        m_servidor = new QLocalServer(this);
        m_servidor->setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer::removeServer(m_nomeServidor);
        m_servidor->listen(m_nomeServidor);
        connect(m_servidor, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* c = m_servidor->nextPendingConnection()) {
                connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
                connect(c, &QLocalSocket::readyRead, this, [this, c] {
                    if (c->readAll().contains("MOSTRA")) {
                        RestauraETrazParaFrente(m_janela);
                        c->write("OK\n");
                        c->flush();
                        emit Reativada();
                    }
                });
            }
        });
    }
    auto reg = AbreRegistroZelvar();
    reg->setValue(NomeModulo + QStringLiteral("/Handle"), QString::number(QCoreApplication::applicationPid()));
}

int TInstanciaUnica::TrataSegundaInstancia(TInstanciaUnica& instancia)
{
    if (!instancia.EntregaAoPrimeiro())
        MostraMensagem(QStringLiteral("Não foi possível carregar o ") + TituloSistema + QStringLiteral(".\r\nFeche um ou mais aplicativos e tente novamente."),
                       TituloSistema, 0);
    return 0;
}
