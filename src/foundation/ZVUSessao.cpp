#include "ZVUSessao.h"

#include <QFileInfo>
#include <QLocale>
#include <ctime>

const QString TituloSistema = QStringLiteral("Zelvar Merkanto Tarvix");
const QString NomeModulo = QStringLiteral("Tarvix");
const QString NomeSistema = QStringLiteral("ZelvarMerkantoTarvix");
const QString CodigoVersao = QStringLiteral("54d");
const QString VersaoBase = QStringLiteral("194");
const QString DetalheVersao;
const QString VersaoPersonalizada;
const QString CodigoModulo = QStringLiteral("VQ");

const QString ShortDateFormat = QStringLiteral("DD/MM/YYYY");

QString FormatoDataCurtaQt()
{
    return QString(ShortDateFormat).replace(QStringLiteral("DD"), QStringLiteral("dd")).replace(QStringLiteral("YYYY"), QStringLiteral("yyyy"));
}

void AplicaFormatoDataCurta()
{
    // Brazilian Portuguese: dates dd/MM/yyyy, decimal comma in the widgets.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void FixaFusoHorarioLocal()
{
    // Without TZ the C library checks /etc/localtime again on every conversion to local time
    // (a system call per date read from the database): the zone is read once for the session.
    if (qEnvironmentVariableIsEmpty("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime"))) {
        qputenv("TZ", ":/etc/localtime");
        tzset();
    }
}

int ObtemRelease() { return 2; }
int ObtemBuild() { return 10537; }
QString ObtemTextoBuild() { return QStringLiteral("build ") + QString::number(ObtemBuild()); }

QString ObtemTextoVersao()
{
    QString meio = CodigoVersao.mid(1, 3);
    if (meio.isEmpty())
        meio = QStringLiteral("0");
    return CodigoVersao.left(1) + QLatin1Char('.') + meio + QStringLiteral("-R") + QString::number(ObtemRelease());
}

bool SolicitaLogin = true;
bool LoginConcluido = false;
bool SessaoRegistrada = false;
QString CodigoUsuario;
QString FilialUsuario;
QString ApelidoUsuario;
QString SenhaBanco;
int NivelUsuario = 0;
QString FilialAtual;
QString FilialFixaUsuario;
std::array<bool, 1000> PermissoesSessao{};
uint8_t TipoBancoSessao = 0;
QString TipoBancoTexto;
QString ServidorBanco;
QString ServidorConexao;
QString BaseConexao;
QString AliasBanco;
QString ServidorBDE;
QString CodigoLoja;
bool UsaBI = false;
QString PastaConsultasBI;
bool PostoAtivo = false;
bool FarmaciaAtiva = false;
bool FilmesFotograficosAtivo = false;
bool IntegracaoPDAAtiva = false;
QString CaminhoBackup;
bool AtivaXP = false;
QString ImagemLogo;
QDateTime DataInicialPeriodo;
QDateTime DataFinalPeriodo;
QString AssuntoEmail;
QStringList ArquivosTemporarios;
TCacheMoedas CacheMoedas;
qint64 SessaoMiddleware = 0;
qint64 SessaoMiddlewareMatriz = 0;

bool TemPermissao(int numero)
{
    return numero >= 1 && numero <= 1000 && PermissoesSessao[numero - 1];
}

void DefinePermissoesSessao(const QString& permissoes)
{
    for (int i = 0; i < 1000; ++i)
        PermissoesSessao[i] = i < permissoes.size() && permissoes[i] == QLatin1Char('S');
}

void IniciaEstadoSessao()
{
    SolicitaLogin = true;
    LoginConcluido = false;
    SessaoRegistrada = false;
    CodigoUsuario.clear();
    FilialUsuario.clear();
    ApelidoUsuario.clear();
    SenhaBanco.clear();
    NivelUsuario = 0;
    FilialAtual.clear();
    FilialFixaUsuario.clear();
    PermissoesSessao.fill(false);
    AssuntoEmail.clear();
    CacheMoedas = {};
    ArquivosTemporarios.clear();
    PostoAtivo = FarmaciaAtiva = FilmesFotograficosAtivo = IntegracaoPDAAtiva = false;
}
