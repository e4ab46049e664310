#include "ZVUEsperaExterna.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QList>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <exception>
#include <thread>

namespace {

int s_esperas = 0;
// The modal window active when each running wait began, innermost last.
QList<QPointer<QWidget>> s_modais;

QWidget* ModalAtiva()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeModalWidget() : nullptr;
}

// A modal window opened while the innermost wait runs (a message some other part of the
// program shows from a timer) takes input as usual: modality keeps the waiting window out,
// and without input it could never be closed and the wait never end.
bool DeModalNova(QObject* objeto)
{
    QWidget* modal = ModalAtiva();
    if (!modal || (!s_modais.isEmpty() && s_modais.last() == modal))
        return false;
    QWidget* w = qobject_cast<QWidget*>(objeto);
    if (auto* janela = qobject_cast<QWindow*>(objeto)) {
        for (QWidget* topo : QApplication::topLevelWidgets())
            if (topo->windowHandle() == janela)
                w = topo;
    }
    if (!w)
        return qobject_cast<QAction*>(objeto) != nullptr;
    for (w = w->window(); w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w == modal)
            return true;
    return false;
}

// What a person does with the keyboard and the mouse. Releases are not among them: alone
// they do nothing, and a button pressed before the wait began is let go cleanly.
const QEvent::Type TiposEntrada[] = {
    QEvent::KeyPress,    QEvent::Shortcut,         QEvent::MouseButtonPress, QEvent::MouseButtonDblClick,
    QEvent::MouseMove,   QEvent::NonClientAreaMouseButtonPress,               QEvent::NonClientAreaMouseButtonDblClick,
    QEvent::Wheel,       QEvent::ContextMenu,      QEvent::TouchBegin,       QEvent::TouchUpdate,
    QEvent::TabletPress, QEvent::TabletMove,       QEvent::DragEnter,        QEvent::DragMove,
    QEvent::Drop,        QEvent::InputMethod,
};

class TFiltroEntradaEspera : public QObject {
protected:
    bool eventFilter(QObject* objeto, QEvent* e) override
    {
        if (std::find(std::begin(TiposEntrada), std::end(TiposEntrada), e->type()) != std::end(TiposEntrada))
            return !DeModalNova(objeto);
        switch (e->type()) {
        case QEvent::Close:
            // The window manager's close button; a close asked by the program itself passes.
            if (e->spontaneous() && !DeModalNova(objeto)) {
                e->ignore();
                return true;
            }
            return false;
        default:
            return QObject::eventFilter(objeto, e);
        }
    }
};

TFiltroEntradaEspera* s_filtro = nullptr;

bool NaLinhaDaJanela()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Input that came in with the answer, still queued when the wait's loop ended, is dropped
// too rather than taken once the wait is over.
void DescartaEntradaPendente()
{
    for (const QEvent::Type tipo : TiposEntrada)
        QCoreApplication::removePostedEvents(nullptr, tipo);
    QCoreApplication::processEvents();
}

} // namespace

TEsperaExterna::TEsperaExterna()
{
    if (!NaLinhaDaJanela())
        return;
    s_modais.append(QPointer<QWidget>(ModalAtiva()));
    if (s_esperas++ > 0)
        return;
    s_filtro = new TFiltroEntradaEspera;
    QCoreApplication::instance()->installEventFilter(s_filtro);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

TEsperaExterna::~TEsperaExterna()
{
    if (!NaLinhaDaJanela() || s_esperas == 0)
        return;
    if (!s_modais.isEmpty())
        s_modais.removeLast();
    if (--s_esperas > 0)
        return;
    QCoreApplication::instance()->removeEventFilter(s_filtro);
    delete s_filtro;
    s_filtro = nullptr;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

bool TEsperaExterna::EmEspera() { return s_esperas > 0; }

void TEsperaExterna::Pausa(int milissegundos)
{
    if (!NaLinhaDaJanela()) {
        QThread::msleep(qMax(0, milissegundos));
        return;
    }
    const TEsperaExterna espera;
    QEventLoop laco;
    QTimer::singleShot(milissegundos, &laco, &QEventLoop::quit);
    laco.exec();
    DescartaEntradaPendente();
}

void TEsperaExterna::Roda(QEventLoop& laco)
{
    const TEsperaExterna espera;
    laco.exec();
    DescartaEntradaPendente();
}

void TEsperaExterna::Executa(const std::function<void()>& chamada)
{
    if (!NaLinhaDaJanela()) {
        chamada();
        return;
    }
    const TEsperaExterna espera;
    QEventLoop laco;
    std::exception_ptr erro;
    // The quit is queued to this thread: it ends the loop even when the call was over
    // before the loop began.
    std::thread linha([&] {
        try {
            chamada();
        } catch (...) {
            erro = std::current_exception();
        }
        QMetaObject::invokeMethod(&laco, [&laco] { laco.quit(); }, Qt::QueuedConnection);
    });
    laco.exec();
    linha.join();
    DescartaEntradaPendente();
    if (erro)
        std::rethrow_exception(erro);
}
