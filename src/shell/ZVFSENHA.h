#pragma once
// The login dialog "Inicialização": database kind, database user and password, application
// password and working branch; connects the session, checks versions, user, password and
// rights, fills the session state and closes with LoginConcluido telling the outcome.
// Two passes of OK: the first checks the credentials and reveals the branch choice; a second
// OK with unchanged credentials only completes the branch and the session set-up.
#include <QDialog>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TZQuery;

class TfrmSenha : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSenha(QWidget* parent = nullptr);
    ~TfrmSenha() override;

    QGroupBox* rgTipoBanco;
    QRadioButton* rbOracle;
    QRadioButton* rbPostgreSQL;
    QLineEdit* edtUsuario;
    QLineEdit* edtSenha;
    QLineEdit* edtServidor;
    QComboBox* cbAlias;
    QLineEdit* edtZelvar;
    QLabel* LabelZelvar;
    QComboBox* EditFilial;
    QPushButton* btnOK;
    QPushButton* btnSai;

    // Positional command-line values: user, server, database password, application
    // password, branch. All five given make the login run by itself.
    static void DefineParametros(const QStringList& parametros);

    // What the login leaves for the main window: its caption and the status bar panels
    // 6 (branch code), 7 (nickname), 8 (branch name), 9 (version) with their hints.
    QString LegendaJanelaPrincipal;
    QStringList PaineisStatus;
    QStringList DicasStatus;
    QString NomeFilial;
    QString CnpjFilial;
    // Report header query text of the session (version, kind, company, user, branch).
    QString SqlCabecalhoRelatorio;

    int rgTipoBancoItemIndex() const;
    void SetrgTipoBancoItemIndex(int i);
    bool LoginAutomatico() const { return m_loginAutomatico; }

    void btnOKClick();
    void btnSaiClick();
    void rgTipoBancoClick();
    void BuscaParametros();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void FormCreate();
    void FormShow();
    void FormActivate();
    // What the steps of one OK share.
    struct EstadoLogin {
        bool primeiraPassagem = false;
        bool mesmasCredenciais = false;
        QString usuario;
        QString usuarioMaiusc;
        QString dono;
        QString apelido;         // nickname of the user's row read by the checks
        QString usuarioMaiusc2;  // the user as the session takes it
        QString apelidoSessao;   // nickname of the session's user
    };
    void ExecutaOK();
    bool ConfereCamposLogin(EstadoLogin& estado);
    bool ConectaSessao(const EstadoLogin& estado);
    bool ConfereVersaoBase();
    bool ConfereUsuarioDBA(EstadoLogin& estado);
    bool AbreTabelasControle(const EstadoLogin& estado);
    bool ConfereAcessoUsuario(EstadoLogin& estado);
    bool ConfereSenhaSistema(const EstadoLogin& estado);
    bool EscolheFilial(EstadoLogin& estado);
    bool DefinePermissoesUsuario(EstadoLogin& estado);
    void GuardaDadosSessao(const EstadoLogin& estado);
    void MontaLegendaFilial();
    void ApagaTemporariosUsuario();
    void PreparaCabecalhoRelatorio(const EstadoLogin& estado);
    void ConcluiLogin(const EstadoLogin& estado);
    bool FilialRevelada() const { return m_filialRevelada; }
    void RevelaFilial(bool sim);
    int PreencheFiliais(const QString& filtroCodigo, bool comFiltro);
    QString ValorFilial(int indice) const;
    QString TextoFilial() const;
    bool ConectaGeral(const QString& usuario, const QString& senha);
    // Puts the focus on the control where the login stops; answers false (go no further).
    bool Para(QWidget* controle);
    void FilialEnterOuSaida(bool enter);

    QString m_titulo;
    QString UltimaSenhaBanco, UltimoUsuario, UltimoServidor, UltimaSenhaSistema;
    bool m_filialRevelada = false;
    bool m_loginAutomatico = false;
    bool m_executando = false;
    bool m_concluido = false;  // this showing completed a login
    TZQuery* Usuario;
    TZQuery* Filial;
};

extern TfrmSenha* frmSenha;
