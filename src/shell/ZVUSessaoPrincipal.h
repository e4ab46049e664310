#pragma once
// The session as the main window lives it: the login and session start at the first
// activation, the session save at close and at the change of user, the local settings read
// at start-up and the currency cache loaded at login.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QMainWindow;
class QMdiArea;
class QWidget;
class TIniFile;
class TZConnection;
class TfrmSenha;

// Currency cache (CacheMoedas) from TD_MOE through the given connection.
void CarregaDominios(TZConnection* conexao);
// Fills codes (CODTAB) and texts (the column) from the SQL text, "CAMPO" replaced by the column.
void CarregaLista(TZConnection* conexao, const QString& sql, const QString& coluna, QStringList& codigos, QStringList& textos);
// General keys of the local INI file read at start-up, and the logo written back at the end.
void LeConfiguracaoLocal();
void GravaImagemLogo();

class TSessaoPrincipal : public QObject {
    Q_OBJECT
public:
    explicit TSessaoPrincipal(QMainWindow* janela);
    ~TSessaoPrincipal() override;

    // What the main window gives the session (set by whoever creates the window):
    std::function<void(const QString& nome)> AbreFormulario;  // the dispatcher
    std::function<void()> AplicaPermissoes;                   // menus and toolbars by permission
    std::function<void(const QString& arquivoIni)> LeBarras;  // toolbar and layout settings
    std::function<void(const QString& arquivoIni)> GravaBarras;
    // Before the menus are gated: the classification caption of the configuration row.
    std::function<void(const QString& nome)> DefineNomeClassificacao;
    // The light menu theme (GERAL "MenuClaro").
    std::function<void(bool claro)> AplicaTema;
    // The BI add-on of a user who uses it (menus of queries); raises on failure.
    std::function<void()> AcionaBI;
    // First activation after the session start (the daily backup); false ends the program.
    std::function<bool()> AposIniciarSessao;
    // Shown after a login; leaves LoginConcluido False to ask the login again.
    std::function<void()> AlteraSenhaAposLogin;

    bool IniciaSessao();
    void GravaSessao();
    // First activation of the main window: splash away, session start. False: the program ends.
    bool PrimeiraAtivacao();
    // The close of the main window; False refuses it.
    bool FechaJanela();
    void TrocadeUsuarioClick();
    // Every activation: the default period of filters becomes the current month.
    void AtualizaPeriodo();

    // Reopens one saved screen in its state, when a command of the user leads to it.
    void ReabreTela(const QString& nome, int estado);
    static void AplicaEstadoJanela(QWidget* form, int estado);
    bool CriaTabelaTemporaria();
    QString TabelaTemporaria() const { return m_tabelaTemporaria; }
    TfrmSenha* DialogoLogin();

    bool CriandoJanelaPrincipal = false;

private:
    QMdiArea* AreaMdi() const;
    void AplicaResultadoLogin();
    QMainWindow* m_janela;
    std::unique_ptr<TIniFile> IniFile;
    QString m_tabelaTemporaria;
};

// The session of the program's main window (null before it exists).
extern TSessaoPrincipal* SessaoPrincipal;
