#pragma once
// Driving a window offscreen as a person does: the window active (so that focus changes are
// real and fields are left with their exit handlers), text typed key by key and the field left
// with Tab, a list item chosen with the arrow keys (each step is a choice the window answers),
// a grid cell clicked or double-clicked, a cell's editor opened and its value taken in as
// leaving the cell does.
#include "ZVCGrade.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace ZVControles {

inline void Ativa(QWidget* janela)
{
    janela->show();
    QApplication::setActiveWindow(janela);
    QApplication::processEvents();
}

inline void Tecla(QWidget* w, int tecla, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& texto = QString())
{
    QKeyEvent aperta(QEvent::KeyPress, tecla, mods, texto);
    QApplication::sendEvent(w, &aperta);
    QKeyEvent solta(QEvent::KeyRelease, tecla, mods, texto);
    QApplication::sendEvent(w, &solta);
    QApplication::processEvents();
}

// Text typed key by key into the focused control (no key code: what a keyboard layout sends).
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

// Tab: the focus goes on to the next control.
inline void Sai(QWidget* w) { Tecla(w, Qt::Key_Tab); }

// Typed key by key over what the field held, then left with Tab.
inline void Digita(QLineEdit* e, const QString& texto)
{
    e->setFocus(Qt::TabFocusReason);
    e->selectAll();
    Tecla(e, Qt::Key_Backspace);
    for (const QChar c : texto)
        Tecla(e, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    Sai(e);
}

// The list's item chosen with the arrow keys from where it stands.
inline void Escolhe(QComboBox* c, int indice)
{
    c->setFocus(Qt::TabFocusReason);
    for (int passos = 0; c->currentIndex() != indice && passos < 1000; ++passos)
        Tecla(c, c->currentIndex() < indice ? Qt::Key_Down : Qt::Key_Up);
}

// The grid's cell of the field (columns include hidden fields: found by the field's name).
inline QModelIndex Celula(TZGrade* g, int linha, const QString& campo)
{
    for (int s = 0; s < g->Modelo()->columnCount(); ++s) {
        const int c = g->Modelo()->CampoDaColuna(s);
        if (c >= 0 && g->DataSet()->Fields(c).FieldName().compare(campo, Qt::CaseInsensitive) == 0)
            return g->Modelo()->index(linha, s);
    }
    return QModelIndex();
}

// A left click (or a double click) on the cell, as the mouse gives it; on a tick cell, on
// its box. With Ctrl (or Shift) held, the row is added to the grid's selection.
inline void ClicaCelula(QAbstractItemView* g, const QModelIndex& celula, bool duplo = false,
                        Qt::KeyboardModifiers teclas = Qt::NoModifier)
{
    g->scrollTo(celula);
    QPoint p = g->visualRect(celula).center();
    if (celula.data(Qt::CheckStateRole).isValid()) {
        QStyleOptionViewItem opcao;
        opcao.initFrom(g->viewport());
        opcao.rect = g->visualRect(celula);
        opcao.features |= QStyleOptionViewItem::HasCheckIndicator;
        opcao.widget = g;
        p = g->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opcao, g).center();
    }
    QList<QEvent::Type> tipos{QEvent::MouseButtonPress, QEvent::MouseButtonRelease};
    if (duplo)
        tipos << QEvent::MouseButtonDblClick << QEvent::MouseButtonRelease;
    for (const QEvent::Type t : tipos) {
        QMouseEvent e(t, p, g->viewport()->mapToGlobal(p), Qt::LeftButton,
                      t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, teclas);
        QApplication::sendEvent(g->viewport(), &e);
    }
    QApplication::processEvents();
}

// Opens the cell's editor as a double click does; the editor (or what holds the focus).
inline QWidget* EditaCelula(TZGrade* g, int linha, const QString& campo)
{
    const QModelIndex i = Celula(g, linha, campo);
    g->setFocus();
    g->setCurrentIndex(i);
    g->edit(i);
    QApplication::processEvents();
    return g->indexWidget(i) ? g->indexWidget(i) : QApplication::focusWidget();
}

// Ends a cell edit as leaving the cell does: the value goes in, the editor closes.
inline void ConfirmaCelula(TZGrade* g, QWidget* editor)
{
    emit g->itemDelegate()->commitData(editor);
    emit g->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    QApplication::processEvents();
}

} // namespace ZVControles
