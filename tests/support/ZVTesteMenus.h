#pragma once
// Menus driven offscreen as a person does: a button's menu popped up and a submenu opened
// with the arrow keys (a menu fills itself as it shows), an item found by its caption.
#include "ZVTesteControles.h"

#include <QMenu>

namespace ZVControles {

// Pops the menu up and, given one of its items, opens that item's submenu (Down to the item,
// Right to open it). Returns the menu last opened, still showing.
inline QMenu* AbreMenu(QMenu* menu, QAction* submenu = nullptr)
{
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    if (!submenu)
        return menu;
    for (int i = 0; i < menu->actions().size() && menu->activeAction() != submenu; ++i)
        Tecla(menu, Qt::Key_Down);
    Tecla(menu, Qt::Key_Right);
    return submenu->menu();
}

// Closes the menu and the submenus open from it.
inline void FechaMenu(QMenu* menu)
{
    for (QAction* a : menu->actions())
        if (a->menu() && a->menu()->isVisible())
            FechaMenu(a->menu());
    menu->close();
    QApplication::processEvents();
}

// The item whose caption is the text given (hot-key marks left out, case ignored).
inline QAction* ItemDoMenu(const QMenu* menu, const QString& texto)
{
    for (QAction* a : menu->actions())
        if (QString(a->text()).remove(QLatin1Char('&')).compare(texto, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

} // namespace ZVControles
