#pragma once
// Small helpers shared by the sources of the partner window (not for other units).
#include "ZVCGrade.h"
#include "ZVUDataSet.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>
#include <functional>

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
// The current row put in edit when it is only being shown.
inline void PoeEmEdicao(TZQuery* q)
{
    if (q->State() == TZDataSetState::dsBrowse && !q->IsEmpty())
        q->Edit();
}
// A field written by the window's rules whatever its read-only state says.
inline void DefineCampo(TZQuery* q, const char* campo, const QVariant& valor)
{
    TZField& f = q->FieldByName(QString::fromLatin1(campo));
    const bool leitura = f.ReadOnly;
    f.ReadOnly = false;
    f.SetValue(valor);
    f.ReadOnly = leitura;
}
// None of the fields holds more than blanks.
inline bool CamposVazios(TZQuery* q, std::initializer_list<const char*> campos)
{
    for (const char* c : campos)
        if (TZField* f = q->FindField(QString::fromLatin1(c)); f && !f->IsNull() && !f->AsString().trimmed().isEmpty())
            return false;
    return true;
}
// "Inclui" of a list: the row being typed is posted (and checked) first; a refused post
// keeps it. With `emBranco`, no row is added while the last one is still blank.
void IncluiLinha(TZQuery* q, const std::function<bool()>& emBranco = nullptr);
// "Exclui" of a list.
inline void ExcluiLinha(TZQuery* q)
{
    if (q->Active() && !q->IsEmpty())
        q->Delete();
}
} // namespace parceiro_tela
