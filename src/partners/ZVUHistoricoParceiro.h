#pragma once
// The way into the partner history from the partner register. The history window, when the
// program has it, registers here how it opens on a partner's registration events (branch
// and code in its key fields, the event "Cadastros", its code check and its search run,
// then shown). Until one is registered nothing opens and the call answers false.
#include <QString>
#include <functional>

using TAberturaHistoricoParceiro = std::function<bool(const QString& filcli, const QString& codcli)>;
void DefineAberturaHistoricoParceiro(TAberturaHistoricoParceiro abertura);
// True when the history window opened on the partner. Its failures reach the caller.
bool AbreHistoricoParceiro(const QString& filcli, const QString& codcli);
