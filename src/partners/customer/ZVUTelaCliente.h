#pragma once
// Screen helpers the customer tools' windows share: a number typed in a filter, and a filter
// group switched on by its check box.
#include <QList>
#include <QVariant>

class QCheckBox;
class QLineEdit;
class QWidget;

// The amount typed ("12,5" or "12.5") as an exact value; null when empty or unreadable.
QVariant NumeroDigitado(const QLineEdit* edicao);
// The check box enables its group's inputs and paints them on the window colour (off:
// disabled, button-face colour) with the foundation's ColoreCamposObrigatorios; the group
// starts as the box is.
void LigaGrupoFiltro(QCheckBox* caixa, const QList<QWidget*>& controles);
