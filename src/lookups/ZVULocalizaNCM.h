#pragma once
// The NCM look-ups of the registers (products, purchases, bulk product maintenance, tax
// protocols), all answered by the NCM window of the configuration tables (TfrmNCM):
//
//     QString ncm;
//     if (LocalizaNCM(typed, this, ncm)) ...     // the chosen code
//
// LocalizaNCM opens a fresh, hidden, plain (non-MDI) NCM window modally as the picker and
// frees it afterwards. The typed code only decides the mode: one or two characters open
// the search by genre (the chapters), a longer code or none the complete search, with
// nothing preselected. True with the chosen code when the user confirms; false with an
// empty code otherwise.
//
// The look-ups of a typed code warn with the NCM window's own messages ("Código Inválido",
// "Este código está desativado!", title "Aviso").
#include <QString>

class QLineEdit;
class QWidget;

enum class TModoPesquisaNCM { Genero, Completo };

// The mode a passed code opens the picker in.
TModoPesquisaNCM ModoPesquisaNCM(const QString& codigo);
bool LocalizaNCM(const QString& digitado, QWidget* chamador, QString& escolhido);
// The protocol register's picker: acts only for the caller "frmCadastroProtocolo" (otherwise
// nothing happens and both results stay as they were); accepts a chosen row of any length
// and hands back its name too.
bool LocalizaNCMProtocolo(const QString& digitado, QString& nome, QWidget* chamador, QString& escolhido);
// The name of the code typed in the control: empty when it is blank or refused (a code of
// fewer than 2 or more than 8 characters, unknown, or deactivated), after the warning.
void ObtemNomeNCM(const QLineEdit* controle, QString& nome);
void ObtemNomeNCM(const QString& digitado, QString& nome);
// Whether a code may be used: a blank one may; a code of the wrong length, unknown or
// deactivated may not, after the warning.
bool ValidaNCM(const QString& codigo);
// Whether ZV_NCM has a row with exactly this code.
bool ExisteNCM(const QString& codigo);
