#pragma once
// The keys of the small register windows (brands, films, classifications): F4 presses the
// search button, F12 the OK button, Esc the cancel button, or closes the window while the
// cancel button is off; Enter outside a grid moves to the next control.
class QAbstractButton;
class QEvent;
class QKeyEvent;
class QWidget;

enum class TTeclaCadastro { Outra, Tratada, ProximoControle };

// What the key did in `janela`; ProximoControle asks the window to move the focus on.
TTeclaCadastro TrataTeclaCadastro(QWidget* janela, const QKeyEvent* e, QAbstractButton* pesquisa, QAbstractButton* ok,
                                  QAbstractButton* cancela);

// F4, F12 and Esc: the keys a control of these windows passes to its window (a combo would
// open its list on F4).
bool TeclaDaJanela(const QEvent* ev);
