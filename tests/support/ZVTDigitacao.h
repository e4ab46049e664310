#pragma once
// Typing into a window as a person does: key by key into the control that has the focus,
// then Enter, or Tab to the next control (a real change of focus, so the exit rules and the
// bound field see what they see in use).
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace ZVTDigitacao {

inline void Tecla(QWidget* w, int tecla, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent aperta(QEvent::KeyPress, tecla, mods);
    QApplication::sendEvent(w, &aperta);
    QKeyEvent solta(QEvent::KeyRelease, tecla, mods);
    QApplication::sendEvent(w, &solta);
    QApplication::processEvents();
}

inline void Teclas(QWidget* w, const QString& texto)
{
    for (const QChar c : texto) {
        QKeyEvent aperta(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &aperta);
        QKeyEvent solta(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &solta);
    }
    QApplication::processEvents();
}

// The field's text replaced by what is typed (an empty text erases it).
inline void Substitui(QLineEdit* e, const QString& texto)
{
    QApplication::setActiveWindow(e->window());
    e->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    e->selectAll();
    if (texto.isEmpty())
        Tecla(e, Qt::Key_Delete);
    Teclas(e, texto);
}

// Typed and confirmed with Enter.
inline void DigitaEConfirma(QLineEdit* e, const QString& texto)
{
    Substitui(e, texto);
    Tecla(e, Qt::Key_Return);
}

// Typed and left with Tab for the next control.
inline void DigitaESai(QLineEdit* e, const QString& texto)
{
    Substitui(e, texto);
    Tecla(e, Qt::Key_Tab);
}

} // namespace ZVTDigitacao
