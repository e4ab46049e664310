#include "ZVUInicioPrograma.h"
#include "BIObject.h"
#include "ZVFAlterarSenha.h"
#include "ZVFAlterarSenha.h"
#include "ZVFESPER.h"
#include "ZVFPRINC.h"
#include "ZVFSENHA.h"
#include "ZVUBackupDiario.h"
#include "ZVUCriacaoInicial.h"
#include "ZVUExportaGrade.h"
#include "ZVUFNGER.h"
#include "ZVULayoutGrade.h"
#include "ZVUFrmMsg.h"
#include "ZVUInstanciaUnica.h"
#include "ZVUParametrosConexao.h"
#include "ZVUSessao.h"
#include "ZVUSessaoPrincipal.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTimer>

static std::function<int()>& VerificacaoProblemasNaBase()
{
    static std::function<int()> verificacao;
    return verificacao;
}

void DefineVerificacaoProblemasNaBase(std::function<int()> verificacao) { VerificacaoProblemasNaBase() = std::move(verificacao); }

TSessaoPrincipal* LigaSessaoJanela(TfrmMenu* janela)
{
    auto* s = new TSessaoPrincipal(janela);
    s->AbreFormulario = [janela](const QString& nome) { janela->AbreFormulario(nome); };
    s->AplicaPermissoes = [janela] { janela->AplicaPermissoes(); };
    s->AplicaTema = [janela](bool claro) { janela->AplicaTema(claro); };
    s->DefineNomeClassificacao = [janela](const QString& nome) { janela->NomeClassificacao = nome; };
    s->LeBarras = [janela](const QString& arquivo) {
        QSettings ini(arquivo, QSettings::IniFormat);
        janela->LeLayout(ini);
        janela->LeBarras(ini);
    };
    s->GravaBarras = [janela](const QString& arquivo) {
        QSettings ini(arquivo, QSettings::IniFormat);
        janela->GravaBarras(ini);
        janela->GravaLayout(ini);
    };
    s->AlteraSenhaAposLogin = [janela] { VerificaAlteracaoSenhaLogin(janela); };
    s->AcionaBI = [janela] {
        QMenu* consultas = nullptr;
        QMenu* ajuda = nullptr;
        for (QMenu* m : janela->findChildren<QMenu*>()) {
            if (m->menuAction()->objectName() == QLatin1String("MenuItemConsultas"))
                consultas = m;
            if (m->title().remove(QLatin1Char('&')) == QLatin1String("Ajuda"))
                ajuda = m;
        }
        if (!consultas)
            return;
        // The "Consultas" toolbar button drops down the same menu: one component serves both.
        auto* bi = janela->findChild<TZelvarBI*>(QStringLiteral("ZelvarBI"));
        if (!bi) {
            bi = new TZelvarBI(janela);
            bi->setObjectName(QStringLiteral("ZelvarBI"));
            bi->SetMenuItem(consultas);
        }
        bi->JanelaDona = janela;
        bi->BCOTipo = TipoBancoSessao != 0 ? TBancoDados::bdPostgreSQL : TBancoDados::bdOracle;
        bi->DirConsulta = PastaConsultasBI;
        bi->Usuario = ApelidoUsuario;
        bi->BCOUsuario = ApelidoUsuario;
        bi->BCOAlias = AliasBanco;
        bi->BCOServidor = ServidorBDE;
        bi->BCOSenha = SenhaBanco;
        bi->Modulo = NomeModulo;
        bi->SetMenuSobre(ajuda);
        bi->DesconectaBI();
        bi->MontaMenuBI();
    };
    s->AposIniciarSessao = [janela] {
        TBackupDiario backup(DBGeral, ApelidoUsuario, SenhaBanco, TConfigBackup::Le(ObtemArquivoIni()), janela);
        return backup.Executa() == TBackupDiario::TResultado::Continua;
    };
    // An expired or unsafe password is changed right after the login.
    s->AlteraSenhaAposLogin = [janela] { VerificaAlteracaoSenhaLogin(janela); };
    // Every grid of a window the dispatcher opens (and of the start-up grid forms) takes the
    // user's column layout; a moved column or a new width is saved and read back at once.
    janela->ConfigSalvaGridLocal = [](QWidget* form) {
        const TEventoGrade recarrega = [](TZGrade& grade) { RecarregaConfigGrade(&grade, true); };
        ConfiguraGradesIni(form, ApelidoUsuario, recarrega, recarrega);
        InstalaEditorGrades(form);
    };
    janela->VerificaProblemasNaBase = VerificacaoProblemasNaBase();
    janela->AoPrimeiraAtivacao = [s, janela] {
        // After a session started: entries the database could not confirm are reported at once.
        if (s->PrimeiraAtivacao() && janela->VerificaProblemasNaBase && janela->VerificaProblemasNaBase() != 0)
            janela->btAlertClick();
    };
    janela->AoAtivar = [s] {
        if (LoginConcluido)
            s->AtualizaPeriodo();
    };
    janela->AoFechar = [s] { return s->FechaJanela(); };
    janela->AoTrocarUsuario = [s, janela] {
        s->TrocadeUsuarioClick();
        janela->MontaMenuArvore();
    };
    return s;
}

// For the tests of the whole program: ZV_TESTE_SAIDA names a file that receives the session
// state once the main window is ready, with a picture of the window beside it (.png); the
// program then closes its main window as a user would.
static void PreparaSaidaTeste(TfrmMenu* janela)
{
    const QString arquivo = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZV_TESTE_SAIDA"));
    if (arquivo.isEmpty())
        return;
    auto* timer = new QTimer(janela);
    QObject::connect(timer, &QTimer::timeout, janela, [janela, arquivo, timer] {
        if (!LoginConcluido || SolicitaLogin)
            return;
        // A window shown modally after the login (the database alert) is closed first, as a
        // user would close it before closing the program.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            return;
        }
        timer->stop();
        int permissoes = 0;
        for (bool p : PermissoesSessao)
            permissoes += p ? 1 : 0;
        QFile f(arquivo);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const QString texto = QStringLiteral("ApelidoUsuario=%1\nCodigoUsuario=%2\nFilialAtual=%3\nPermissoes=%4\nTitulo=%5\n")
                                      .arg(ApelidoUsuario, CodigoUsuario.trimmed(), FilialAtual)
                                      .arg(permissoes)
                                      .arg(janela->windowTitle());
            f.write(texto.toUtf8());
        }
        janela->grab().save(arquivo + QStringLiteral(".png"));
        janela->close();
    });
    timer->start(20);
}

TfrmMenu* CriaJanelaPrincipal(bool temImpressora)
{
    auto* janela = new TfrmMenu;
    janela->setAttribute(Qt::WA_DeleteOnClose);
    TSessaoPrincipal* sessao = LigaSessaoJanela(janela);
    sessao->CriandoJanelaPrincipal = true;
    CriaObjetosIniciais(qApp, temImpressora, [janela](QObject* o) {
        if (auto* w = qobject_cast<QWidget*>(o); w && janela->ConfigSalvaGridLocal)
            janela->ConfigSalvaGridLocal(w);
    });
    sessao->CriandoJanelaPrincipal = false;
    return janela;
}

int ExecutaPrograma(const QStringList& parametros)
{
    QApplication::setApplicationDisplayName(TituloSistema);
    LeConfiguracaoLocal();

    TInstanciaUnica instancia(NomeSistema);
    if (!instancia.Adquire())
        return TInstanciaUnica::TrataSegundaInstancia(instancia);

    auto* espera = new TfrmEspera;
    espera->show();
    espera->repaint();
    QApplication::processEvents();
    const bool temImpressora = TFuncoesImpressora::TestaImpressoraPadrao();

    TfrmSenha::DefineParametros(parametros);
    TfrmMenu* janela = CriaJanelaPrincipal(temImpressora);
    instancia.Escuta(janela);
    espera->close();
    espera->deleteLater();

    PreparaSaidaTeste(janela);
    QTimer::singleShot(0, janela, [janela] { janela->showMaximized(); });
    const int r = QApplication::exec();
    GravaImagemLogo();
    return r;
}
