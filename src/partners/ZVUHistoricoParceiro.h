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
//
// The history also lends the partner register what prints the registration sheet after a
// save: its dataset DimHistorico, on which the register runs the sheet query, its contacts
// dataset qrContatos (the sheet's "Contatos" list, reopened by the register for the partner
// saved, since the history window may hold it open for another partner), and a maker of
// its report holder (the reports' form with "rpHisParCadastros" and its designer
// "dsHisParCadastros", which the report window owns and deletes). Until the history
// registers it, DimHistorico is null and the register prints nothing.
#include <QString>
#include <functional>

class QWidget;
class TZQuery;

struct TFichaCadastroHistorico {
    TZQuery* DimHistorico = nullptr;
    TZQuery* Contatos = nullptr;
    std::function<QWidget*()> CriaRelatorios;
};
void DefineFichaCadastroHistorico(std::function<TFichaCadastroHistorico()> fonte);
TFichaCadastroHistorico FichaCadastroHistorico();

using TAberturaHistoricoParceiro = std::function<bool(const QString& filcli, const QString& codcli)>;
void DefineAberturaHistoricoParceiro(TAberturaHistoricoParceiro abertura);
void DefineAberturaHistoricoCadastro(TAberturaHistoricoParceiro abertura);
// True when the history window opened on the partner. Its failures reach the caller.
bool AbreHistoricoParceiro(const QString& filcli, const QString& codcli);
bool AbreHistoricoCadastroParceiro(const QString& filcli, const QString& codcli);
