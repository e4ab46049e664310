#pragma once
// Small helpers shared by the sources of the partner window (not for other units).
#include "ZVUDataSet.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace parceiro_tela {
// Info background for required fields, the window colour for editable ones, the button
// face for read-only ones.
inline void Pinta(QWidget* w, QPalette::ColorRole papel)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette(w).color(papel));
    w->setPalette(p);
}
inline void PintaObrigatorio(QWidget* w, bool obrigatorio)
{
    Pinta(w, obrigatorio ? QPalette::ToolTipBase : QPalette::Base);
}
// The binding of a control writes what was typed (the window's rules run before the
// binding sees the focus leave).
void GravaVinculoDe(QWidget* w);
inline bool Editavel(TZQuery* q)
{
    return q->Active() && (q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert);
}
} // namespace parceiro_tela
