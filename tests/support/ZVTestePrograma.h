#pragma once
// The whole program started inside a test as a person starts it: its settings in a folder of the
// suite's own pointing at a fresh database, the login window answered, the main window shown and
// the login waited for. Only for tests that link the shell (the header is all inline for that).
//
//   class MinhaJanelaNoPrograma : public ZVPrograma::TTesteNoPrograma {};
//   TEST_F(MinhaJanelaNoPrograma, AbrePeloMenu)
//   {
//       QStringList caixas;                   // the message boxes answered meanwhile
//       ASSERT_TRUE(IniciaPrograma(caixas));  // logged in as GERENTE on branch 001
//       principal->ItemMenu(QStringLiteral("Produtos > ..."))->trigger();
//       ZVPrograma::Espera(50);
//       ...
//   }
#include "ZVFPRINC.h"
#include "ZVFSENHA.h"
#include "ZVTestDb.h"
#include "ZVUInicioPrograma.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace ZVPrograma {

// Lets the event loop run for the time given (timers, posted events, deferred deletes).
inline void Espera(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::sendPostedEvents();
    }
}

// What of a message box goes into the list of boxes answered: its text alone, or its title
// and text as "Título: texto".
enum class TTextoCaixa { Mensagem, TituloEMensagem };

class TTesteNoPrograma : public ::testing::Test {
public:
    // The settings folder and the database live as long as the suite: each suite of a binary
    // starts from settings of its own.
    static void SetUpTestSuite()
    {
        qputenv("XDG_CONFIG_HOME", (Pasta().path() + QStringLiteral("/config")).toUtf8());
        Banco() = CriaBancoTeste();
        const auto& c = ZVTestConfig::Get();
        QDir().mkpath(Pasta().path() + QStringLiteral("/config/Zelvar"));
        QFile f(Pasta().path() + QStringLiteral("/config/Zelvar/ZELVAR2000.INI.conf"));
        if (f.open(QIODevice::WriteOnly))
            f.write(QStringLiteral("[BDE]\nZELVAR_POSTGRESQL\\DRIVER=PostgreSQL\nZELVAR_POSTGRESQL\\SERVER%20NAME=%1:%2\n"
                                   "ZELVAR_POSTGRESQL\\DATABASE%20NAME=%3\n")
                        .arg(c.host)
                        .arg(c.port)
                        .arg(Banco())
                        .toUtf8());
    }
    static void TearDownTestSuite()
    {
        if (ConexaoPadrao())
            ConexaoPadrao()->Disconnect();
        ApagaBancoTeste(Banco());
        PastaDaSuite().reset();
    }

protected:
    void TearDown() override
    {
        DefineRespostaMensagens(nullptr);
        if (principal) {
            principal->AoFechar = nullptr;
            principal->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Starts the program as GERENTE on branch 001 and waits for the login. From here on every
    // message box is answered (questions with the answer given, the rest with OK) and its text
    // (or title and text) added to caixas, which is emptied again once the login is through.
    ::testing::AssertionResult IniciaPrograma(QStringList& caixas, int respostaPerguntas = idNo,
                                              TTextoCaixa texto = TTextoCaixa::Mensagem)
    {
        DefineRespostaMensagens([&caixas, respostaPerguntas, texto](const TMensagemMostrada& m) {
            caixas << (texto == TTextoCaixa::TituloEMensagem ? m.titulo + QStringLiteral(": ") + m.mensagem : m.mensagem);
            return m.tipo >= 3 ? respostaPerguntas : int(idOK);
        });
        const auto& c = ZVTestConfig::Get();
        TfrmSenha::DefineParametros({QStringLiteral("GERENTE"), QStringLiteral("%1:%2").arg(c.host).arg(c.port),
                                     QStringLiteral("Tarvix25"), QStringLiteral("Tarvix25"), QStringLiteral("001")});
        // A start begins from the session state of a new process: the previous test closed its
        // main window without the session's own closing (which clears that state), and a login
        // left marked as done would let the wait below pass at once while the new window, finding
        // no login to make, closes itself.
        IniciaEstadoSessao();
        principal = CriaJanelaPrincipal(false);
        principal->showMaximized();
        QElapsedTimer t;
        t.start();
        while (!LoginConcluido && t.elapsed() < 60000)
            Espera(20);
        if (!LoginConcluido)
            return ::testing::AssertionFailure() << "login não concluído: " << caixas.join(" | ").toStdString();
        caixas.clear();
        return ::testing::AssertionSuccess();
    }

    static QString& Banco()
    {
        static QString banco;
        return banco;
    }
    static QTemporaryDir& Pasta()
    {
        auto& pasta = PastaDaSuite();
        if (!pasta)
            pasta = std::make_unique<QTemporaryDir>();
        return *pasta;
    }

    QPointer<TfrmMenu> principal;

private:
    static std::unique_ptr<QTemporaryDir>& PastaDaSuite()
    {
        static std::unique_ptr<QTemporaryDir> pasta;
        return pasta;
    }
};

} // namespace ZVPrograma
