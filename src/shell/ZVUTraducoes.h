#pragma once
// Qt's own texts (the window menu of the work area, the file dialogs, the buttons of a button
// box) in Brazilian Portuguese, from the Qt translations the system has installed.

// Installs them once for the whole program; true when the Portuguese texts were found.
bool InstalaTraducoesQt();
