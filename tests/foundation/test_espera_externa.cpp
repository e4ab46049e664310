// Waiting for an outside answer: the three kinds of wait keep timers running and take no
// keyboard or mouse input, neither while they last nor afterwards (nothing is kept for
// later); a blocking call's exception reaches the caller; input comes back when the
// outermost wait ends.
#include "ZVUEsperaExterna.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

// A window with a field and a button, counting what reaches them.
struct Janela {
    QWidget janela;
    QLineEdit* campo = new QLineEdit(&janela);
    QPushButton* botao = new QPushButton(QStringLiteral("O&K"), &janela);
    int cliques = 0;
    Janela()
    {
        botao->move(0, 40);
        QObject::connect(botao, &QPushButton::clicked, [this] { ++cliques; });
        janela.show();
        QApplication::setActiveWindow(&janela);
        campo->setFocus();
        QApplication::processEvents();
    }
    // What a person does meanwhile: a letter typed, the button clicked, both sent at once
    // and both handed over later by the window system.
    void Usa()
    {
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(campo, &tecla);
        const QPoint meio = botao->rect().center();
        QMouseEvent aperta(QEvent::MouseButtonPress, meio, botao->mapToGlobal(meio), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(botao, &aperta);
        QMouseEvent solta(QEvent::MouseButtonRelease, meio, botao->mapToGlobal(meio), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(botao, &solta);
        QCoreApplication::postEvent(campo, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b")));
        QCoreApplication::postEvent(botao, new QMouseEvent(QEvent::MouseButtonPress, meio, botao->mapToGlobal(meio),
                                                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(botao, new QMouseEvent(QEvent::MouseButtonRelease, meio, botao->mapToGlobal(meio),
                                                           Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }
};

} // namespace

TEST(EsperaExterna, CadaEsperaRodaOsTemporizadoresENaoTomaEntrada)
{
    const struct {
        const char* nome;
        std::function<void()> espera;
    } esperas[] = {
        {"pausa", [] { TEsperaExterna::Pausa(150); }},
        {"laço até o sinal",
         [] {
             QEventLoop laco;
             QTimer::singleShot(150, &laco, &QEventLoop::quit);
             TEsperaExterna::Roda(laco);
         }},
        {"chamada que bloqueia", [] { TEsperaExterna::Executa([] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }); }},
    };
    for (const auto& c : esperas) {
        SCOPED_TRACE(c.nome);
        Janela j;
        bool rodou = false;
        bool emEspera = false;
        QTimer::singleShot(30, &j.janela, [&] {
            rodou = true;
            emEspera = TEsperaExterna::EmEspera();
            j.Usa();
        });
        c.espera();
        QApplication::processEvents();
        EXPECT_TRUE(rodou) << "timers run during the wait";
        EXPECT_TRUE(emEspera);
        EXPECT_FALSE(TEsperaExterna::EmEspera());
        EXPECT_EQ(j.campo->text(), QString()) << "nothing typed, then or later";
        EXPECT_EQ(j.cliques, 0);
        // Once the wait is over the window takes input again.
        j.Usa();
        QApplication::processEvents();
        EXPECT_EQ(j.campo->text(), "ab");
        EXPECT_EQ(j.cliques, 2);
    }
}

TEST(EsperaExterna, ChamadaQueBloqueiaDevolveOErroEEsperasAninhadas)
{
    EXPECT_THROW(TEsperaExterna::Executa([] { throw std::runtime_error("servidor caiu"); }), std::runtime_error);
    EXPECT_FALSE(TEsperaExterna::EmEspera());

    // A wait inside another (a timer that looks at a folder while a reply is awaited):
    // input comes back only when the outer one ends.
    Janela j;
    bool aindaEmEspera = false;
    TEsperaExterna::Executa([] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
    QEventLoop laco;
    QTimer::singleShot(10, &laco, [&] {
        TEsperaExterna::Pausa(20);
        aindaEmEspera = TEsperaExterna::EmEspera();
        j.Usa();
        laco.quit();
    });
    TEsperaExterna::Roda(laco);
    QApplication::processEvents();
    EXPECT_TRUE(aindaEmEspera);
    EXPECT_EQ(j.cliques, 0);
    EXPECT_EQ(j.campo->text(), QString());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy cursor is gone";
}

// A message box that some timer shows while a wait runs can be answered: without that the
// box could never close and the wait never end. The waiting window stays out meanwhile.
TEST(EsperaExterna, CaixaModalAbertaDuranteAEsperaRecebeEntrada)
{
    Janela j;
    bool respondida = false;
    bool fechadaAForca = false;
    QTimer::singleShot(20, &j.janela, [&] {
        QMessageBox caixa(QMessageBox::Question, QStringLiteral("Pergunta"), QStringLiteral("Continua?"),
                          QMessageBox::Yes | QMessageBox::No, &j.janela);
        QTimer::singleShot(30, &caixa, [&] {
            j.Usa();
            QAbstractButton* sim = caixa.button(QMessageBox::Yes);
            const QPoint meio = sim->rect().center();
            QMouseEvent aperta(QEvent::MouseButtonPress, meio, sim->mapToGlobal(meio), Qt::LeftButton, Qt::LeftButton,
                               Qt::NoModifier);
            QApplication::sendEvent(sim, &aperta);
            QMouseEvent solta(QEvent::MouseButtonRelease, meio, sim->mapToGlobal(meio), Qt::LeftButton, Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(sim, &solta);
        });
        // Should the click be dropped, the box is closed here so that the test ends.
        QTimer::singleShot(2000, &caixa, [&] {
            fechadaAForca = true;
            caixa.done(QMessageBox::No);
        });
        respondida = caixa.exec() == QMessageBox::Yes;
    });
    TEsperaExterna::Pausa(100);
    QApplication::processEvents();
    EXPECT_TRUE(respondida);
    EXPECT_FALSE(fechadaAForca);
    EXPECT_EQ(j.cliques, 0);
    EXPECT_EQ(j.campo->text(), QString());
}
