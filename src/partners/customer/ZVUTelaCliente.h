#pragma once
// Screen helpers the customer tools' windows share: the colours of a control, a number typed
// in a filter, and a filter group switched on by its check box.
#include <QList>
#include <QPalette>
#include <QVariant>

class QCheckBox;
class QLineEdit;
class QWidget;

// The control's base colour taken from `papel` (Base: window, ToolTipBase: required,
// Button: disabled).
void PintaControle(QWidget* controle, QPalette::ColorRole papel);
// The amount typed ("12,5" or "12.5") as an exact value; null when empty or unreadable.
QVariant NumeroDigitado(const QLineEdit* edicao);
// The check box enables its group's inputs and paints them on the window colour (off:
// disabled, button-face colour); the group starts off.
void LigaGrupoFiltro(QCheckBox* caixa, const QList<QWidget*>& controles);
