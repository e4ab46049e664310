#pragma once
// The partner tools' windows preview the keys of their controls: a list takes F4 (it opens
// its items) and a date its own keys before the window would see them. Every control of the
// window sends its key presses to the window's eventFilter first. Grids and lists of items
// (and what lies inside them, their cell editors) and pop-ups (menus) keep their keys; what
// they leave still reaches the window.
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QWidget>

inline void PreviaTeclasControles(QWidget* janela)
{
    for (QWidget* w : janela->findChildren<QWidget*>()) {
        bool emLista = false;
        for (QWidget* p = w; p && p != janela && !emLista; p = p->parentWidget())
            emLista = qobject_cast<QAbstractItemView*>(p) != nullptr || p->isWindow();
        if (!emLista)
            w->installEventFilter(janela);
    }
}

// For the window's eventFilter: a previewed key press handled by `trata` (the window's key
// handler). Enter is left to the control (a typed code is taken) and comes back to the
// window on its own.
template <class Trata>
bool TeclaPreviaTratada(QEvent* e, Trata trata)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    auto* k = static_cast<QKeyEvent*>(e);
    return k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter && trata(k);
}
