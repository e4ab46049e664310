#pragma once
// Version constants and the state of the logged-in session, read by every subsystem.
// The login fills it, the session start and the main window's close change it.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// Version and title constants.
extern const QString TituloSistema;       // "Zelvar Merkanto Tarvix"
extern const QString NomeModulo;          // "Tarvix"
extern const QString NomeSistema;         // "ZelvarMerkantoTarvix"
extern const QString CodigoVersao;        // "54d"
extern const QString VersaoBase;          // "194"
extern const QString DetalheVersao;       // ""
extern const QString VersaoPersonalizada; // ""
extern const QString CodigoModulo;        // "VQ"
int ObtemRelease();                       // 2
int ObtemBuild();                         // 10537
QString ObtemTextoBuild();                // "build 10537"
QString ObtemTextoVersao();               // "5.4d-R2"

// Short date format of the process: "DD/MM/YYYY" in every window whatever the machine's
// settings (AplicaFormatoDataCurta makes it the locale's short format for Qt's widgets).
extern const QString ShortDateFormat;  // "DD/MM/YYYY"
QString FormatoDataCurtaQt();           // "dd/MM/yyyy"
void AplicaFormatoDataCurta();
// The local time zone read once for the session (the TZ variable, when it is not set).
void FixaFusoHorarioLocal();

// Session state.
extern bool SolicitaLogin;
extern bool LoginConcluido;
extern bool SessaoRegistrada;
extern QString CodigoUsuario;
extern QString FilialUsuario;
extern QString ApelidoUsuario;
extern QString SenhaBanco;
extern int NivelUsuario;
extern QString FilialAtual;
extern QString FilialFixaUsuario;
extern std::array<bool, 1000> PermissoesSessao;
extern uint8_t TipoBancoSessao;
extern QString TipoBancoTexto;
extern QString ServidorBanco;
extern QString ServidorConexao;
extern QString BaseConexao;
extern QString AliasBanco;
extern QString ServidorBDE;
extern QString CodigoLoja;
extern bool UsaBI;
extern QString PastaConsultasBI;
extern bool PostoAtivo;
extern bool FarmaciaAtiva;
extern bool FilmesFotograficosAtivo;
extern bool IntegracaoPDAAtiva;
extern QString CaminhoBackup;
extern bool AtivaXP;
extern QString ImagemLogo;
extern QDateTime DataInicialPeriodo;
extern QDateTime DataFinalPeriodo;
extern QString AssuntoEmail;
extern QStringList ArquivosTemporarios;
struct TCacheMoedas {
    QStringList codigos;
    QStringList descricoes;
};
extern TCacheMoedas CacheMoedas;
// Session identifiers of the branch's middleware and of the head office's (0: none open);
// only the middleware client writes them.
extern qint64 SessaoMiddleware;
extern qint64 SessaoMiddlewareMatriz;

// Permission n (1 to 1000) granted in this session.
bool TemPermissao(int numero);
// Fills PermissoesSessao from a permission string ('S' at position n grants n).
void DefinePermissoesSessao(const QString& permissoes);
// Back to the initial values (start-up, user switch).
void IniciaEstadoSessao();
