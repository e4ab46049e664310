#pragma once
// A date field driven as a person does: reached with Tab (its first part selected), the
// digits typed ("31012026") and left with Tab; or erased: all selected and Delete.
#include "ZVTesteControles.h"

#include <QDateEdit>

namespace ZVControles {

inline void EntraNaData(QDateEdit* d)
{
    QApplication::setActiveWindow(d->window());
    d->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

inline void DigitaData(QDateEdit* d, const QString& digitos)
{
    EntraNaData(d);
    Teclas(d, digitos);
    Tecla(d, Qt::Key_Tab);
}

inline void ApagaData(QDateEdit* d)
{
    EntraNaData(d);
    Tecla(d, Qt::Key_A, Qt::ControlModifier);
    Tecla(d, Qt::Key_Delete);
    Tecla(d, Qt::Key_Tab);
}

} // namespace ZVControles
