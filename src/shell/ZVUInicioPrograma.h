#pragma once
// The program's start: single instance, splash, the main window and the start-up objects,
// the session hooks of the main window, and the message loop.
#include <QStringList>
#include <functional>

class TfrmMenu;
class TSessaoPrincipal;

// Gives the main window its session: first activation (login, session start, daily backup),
// every activation (period of filters), close (session save) and change of user.
TSessaoPrincipal* LigaSessaoJanela(TfrmMenu* janela);
// The database-problems check that LigaSessaoJanela gives the main window (1 problems, 0
// none); the program sets it before it starts, the check living in a higher area.
void DefineVerificacaoProblemasNaBase(std::function<int()> verificacao);

// The main window with its session and the start-up objects, created as the program creates
// them (the login runs when the window first shows). temImpressora: whether the default
// printer could be opened (the objects that need it are left out otherwise).
TfrmMenu* CriaJanelaPrincipal(bool temImpressora);

// Runs the program; parametros are the positional command-line values (user, server,
// database password, application password, branch). Returns the exit code.
int ExecutaPrograma(const QStringList& parametros);
