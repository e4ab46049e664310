#pragma once
// Small helpers shared by the sources of the partner window (not for other units).
#include "ZVCGrade.h"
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
// The in-cell look-up combo of a grid column: the code of `codigo` stored, the code and
// `descricao` offered.
inline TZEditorColuna Consulta(TZQuery* q, const char* codigo, const char* descricao)
{
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecLookup;
    e.lookup = q;
    e.campoCodigo = QString::fromLatin1(codigo);
    e.campoDescricao = QString::fromLatin1(descricao);
    return e;
}
inline bool Editavel(TZQuery* q)
{
    return q->Active() && (q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert);
}
} // namespace parceiro_tela
