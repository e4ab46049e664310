#pragma once
// What the files of the note maintenance window (ZVFCONNT*.cpp) share: how its controls are
// made and painted. Not for other windows.
#include <QString>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QToolButton;
class QWidget;
class TZGrade;

namespace ConNot {

// The colours of a control by role: info for what the user is expected to fill, white for
// what may be changed, grey for what is locked.
enum class TCor { Info, Branco, Cinza };
void Pinta(QWidget* w, TCor cor);
// Opens or locks a control (a bound one too: its binding then keeps it as set here), painted
// in `cor` when opened and grey when locked.
void Libera(QWidget* w, bool libera, TCor cor = TCor::Branco);
// A display field: shows its value, never typed into.
QLineEdit* Campo(QWidget* pai, const char* nome);
QComboBox* Lista(QWidget* pai, const char* nome);
QToolButton* Botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica = QString());
TZGrade* Grade(QWidget* pai, const char* nome, bool somenteLeitura = true);
// Adds "rotulo" and the control in row `linha` of a two-column form grid (at column pair
// `coluna`).
void Linha(QGridLayout* g, int linha, int coluna, const QString& rotulo, QWidget* w);

} // namespace ConNot
