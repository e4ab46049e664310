#pragma once
// "Cadastro de Usuários": creates, edits, deactivates and reactivates the application's
// users, keeping together the ZV_USU row, the database login of the same name and the
// passwords; the right-hand side holds the permission tree and the user's roles.
#include <QHash>
#include <QVariant>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TZDataSetModel;
class TZELVARUpdateSQL;
class TZQuery;

class TfrmUsuarios : public QWidget {
    Q_OBJECT
public:
    explicit TfrmUsuarios(QWidget* pai = nullptr);
    ~TfrmUsuarios() override;

    // ---- data
    TZQuery* Usuario;
    TZELVARUpdateSQL* UpdateUsuario;
    TZQuery* Superior;
    TZQuery* Subordinados;
    TZQuery* Filial;
    TZQuery* TrazCodFilial;
    TZQuery* Parceiro;
    TZQuery* VerificaCODEXT;
    TZQuery* qrApelido;
    TZQuery* qr_CtaDif;
    TZQuery* qr_CtaGer;
    TZQuery* qr_Contas;
    TZQuery* qr_Cfg;
    TZQuery* qrPapeisUSU;
    TZELVARUpdateSQL* updPapeisUSU;
    TZQuery* qrPapeis;
    TZQuery* qrPermissoesPAP;
    TZQuery* qrPermissaoPapel;

    // ---- controls
    QComboBox* Localiza;
    QToolButton* btnScript;
    QToolButton* BtnNovo;
    QToolButton* BtnDesfaz;
    QToolButton* BtnDesativa;
    QToolButton* OkBtn;
    QLabel* lbDesativado;
    QTabWidget* pcDados;
    QLineEdit* edCODUSU;
    QComboBox* cbFILUSU;
    QLineEdit* edNOMUSU;
    QLineEdit* edAPEUSU;
    QComboBox* cbSuperior;
    QComboBox* cbNIVUSU;
    QLineEdit* edCODEXT;
    QLineEdit* edE_MAIL;
    QLineEdit* edSNHPOP;
    QLineEdit* edCHVMAT;
    QLineEdit* edSUPMAX;
    QComboBox* cbFILCLI;
    QLineEdit* edCODCLI;
    QToolButton* btParceiro;
    QLabel* lbNOMCLI;
    QCheckBox* ckFAZENQ;
    QCheckBox* ckFAZMON;
    QCheckBox* ckUSUCOB;
    QCheckBox* ckPalm;
    QLineEdit* edNUMPAL;
    QComboBox* cbCOMIMP;
    QCheckBox* ckCFGINI;
    QComboBox* cbUsuarioIni;
    QComboBox* cbCtaDif;
    QComboBox* cbEstrutura;
    QComboBox* cbCtaGer;
    QLabel* lbCtaGer;
    QToolButton* btPATZQB;
    QLineEdit* edHORRATCOR;
    QLineEdit* edPERRATCOB;
    QLineEdit* edMINRATCOB;
    QLineEdit* edHoras[7];
    QLineEdit* edINDPRO;
    QLineEdit* edMINDAT;
    QLineEdit* edMAXDAT;
    QComboBox* cbFILATV;
    QComboBox* cbCODCTR;
    QComboBox* cbCODSET;
    QLineEdit* edSenha;
    QLineEdit* edConfirma;
    QLineEdit* edVALSEN;
    QLineEdit* edPERCOM;
    QLineEdit* edLIMCRE;
    QLineEdit* edPATZQB;
    QLineEdit* edLIMCOM;
    QLineEdit* edPRZPAG_MIN;
    QLineEdit* edPRZPAG_MAX;
    QTabWidget* pcPermissoes;
    QTreeWidget* TreeView;
    QList<QToolButton*> BotoesArvore;
    QTableView* dbPapeis;
    QComboBox* dbPapeisCombo;
    QToolButton* btIncluiPapel;
    QToolButton* btExcluiPapel;

    // ---- operations
    void FormShow();
    // Leaving the lookup box with a nickname (empty: the box's text).
    void LocalizaExit();
    void EditaUsuario(bool novo);
    void BtnNovoClick();
    // True when the row and its roles reached the database.
    bool OkBtnClick();
    void BtnDesativaClick();
    void BtnDesfazClick();
    void btnScriptClick();
    bool FormCloseQuery();
    void AbreQueryUsuario();
    void Confirma(const QString& filial, const QString& codigo);
    void MostraPermissoes(bool dePapeis, const QString& textoPapeis = QString());
    void Permissoes();
    void btIncluiPapelClick();
    void dbPapeisCloseUp(const QString& descricao);
    void btExcluiPapelClick();
    void edCODEXTExit();
    void edCHVMATExit();
    void btPATZQBClick();
    // The account-structure nodes, depth first, indented by level.
    void MontaArvoreEstrutura();

    // Role-granted string of the row (PERPAP) as the screen holds it.
    QString PermissoesPapeis() const { return m_perpap; }
    bool ModoInclusaoUsuario = false;
    bool EditandoProprioUsuario = false;
    bool DesativacaoRecente = false;

    // Seams for tests and for runs without the neighbouring dialogs: the partner search
    // (true and the key when one was chosen; unset, the program's partner search runs),
    // the folder picker and the script window.
    std::function<bool(QString& filial, QString& codigo)> LocalizaParceiro;
    std::function<void(const QString& filial, const QString& codigo)> AbreScript;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // What the steps of one OK share.
    struct GravacaoUsuario {
        QString textoLocaliza;
        QString apelido;
        QString senha;
        QString confirmacao;
        bool senhaNova = false;
        QString erros;
        QString filusu;
        QString codusu;
        bool gravou = false;
    };

    void MontaTela();
    QHBoxLayout* MontaBarra();
    void MontaAbaIdentificacao();
    void MontaAbaComplemento();
    void MontaAbaPreferencias();
    void MontaAbaCobranca();
    void MontaAbaProjetos();
    QGridLayout* MontaLadoEsquerdo(QWidget* esquerda);
    void MontaAbaPermissoes();
    void MontaAbaPapeis();
    void LigaEventosTela();
    void PreparaGravacaoUsuario(GravacaoUsuario& g);
    bool ConfereSenhasUsuario(GravacaoUsuario& g);
    bool ConfereApelidoUnico(const GravacaoUsuario& g);
    void ConfereCamposUsuario(GravacaoUsuario& g);
    void ConferePermissoesUsuario(GravacaoUsuario& g);
    bool PreparaRegistroUsuario(const GravacaoUsuario& g);
    bool GravaUsuarioBanco(GravacaoUsuario& g);
    void VoltaANavegacao(const GravacaoUsuario& g);
    void MontaDados();
    bool EhDono(const QString& apelido) const;
    bool Administrador() const;
    void CarregaTela();
    void GravaTela();
    void AjustaModoEdicao(bool edicao);
    void AjustaBotoes(bool edicao);
    void ReabrePapeis();
    void ProtegeCamposPapel(bool protege);
    void PosicionaApelido(const QString& apelido);
    void BuscaNomeParceiro();
    bool Concedida(int numero) const;
    QString LeMensagensHoras();
    QString GravaLoginBanco(bool existente, const QString& apelido, const QString& senha, const QString& confirmacao,
                            bool senhaNova, QString& aviso);
    void ArvoreAlterada(QTreeWidgetItem* no);
    void AtualizaLimiteCompra();
    QString Dono() const;

    QString m_perpap;
    // The guarded columns as the row was shown for editing (after the editors' defaults).
    QHash<QString, QVariant> m_protegidosIniciais;
    QVariant m_valsenCarregada;
    QString m_codextCarregado;
    TZDataSetModel* m_modeloPapeis;
    bool m_carregando = false;
};
