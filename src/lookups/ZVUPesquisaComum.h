#pragma once
// Small pieces the simpler search dialogs share: edits typed in upper case, the plain
// message box (text and OK under the program's title) and a labelled pair of "Inicia com"
// and "Contém" edits.
#include <QString>

class QGridLayout;
class QLineEdit;
class QWidget;

// Keeps the edit's text in upper case as it is typed.
void EditMaiusculas(QLineEdit* edit);
// A named line edit; maximo 0 leaves the length free.
QLineEdit* CriaEditPesquisa(QWidget* pai, const QString& nome, int maximo = 0, bool maiusculas = false);
// The plain box: the text under the program's title, OK only.
void MostraMensagemSimples(const QString& texto);
