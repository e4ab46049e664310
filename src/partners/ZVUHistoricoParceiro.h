#pragma once
// The ways into the partner history from windows that do not link it. The history window,
// when the program has it, registers two openers here at start-up:
// - AbreHistoricoParceiro, the routine other windows call with a partner key: the code is
//   right-aligned to 6; when the partner exists it is selected and searched with the kind
//   the user left chosen; nothing else happens when it does not exist;
// - AbreHistoricoCadastroParceiro, the partner register's "&Histórico": branch and code go
//   into the history's key fields, the event "Cadastros" is chosen, its code check and its
//   search run, and the window is shown.
// Until one is registered nothing opens and the call answers false.
#include <QString>
#include <functional>

using TAberturaHistoricoParceiro = std::function<bool(const QString& filcli, const QString& codcli)>;
void DefineAberturaHistoricoParceiro(TAberturaHistoricoParceiro abertura);
void DefineAberturaHistoricoCadastro(TAberturaHistoricoParceiro abertura);
// True when the history window opened on the partner. Its failures reach the caller.
bool AbreHistoricoParceiro(const QString& filcli, const QString& codcli);
bool AbreHistoricoCadastroParceiro(const QString& filcli, const QString& codcli);
