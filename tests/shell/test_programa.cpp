// The program as a person starts it: the binary with the five login values, the single
// instance, and the main window's close that saves the session.
#include "ZVTesteSessao.h"
#include "BIObject.h"
#include "ZVFAlterarSenha.h"
#include "ZVFPRINC.h"
#include "ZVFSENHA.h"
#include "ZVFUsuarios.h"
#include "ZVUIniLocal.h"
#include "ZVUFNGER.h"
#include "ZVUInicioPrograma.h"
#include "ZVUInstanciaUnica.h"
#include "ZVUDataSet.h"
#include "ZVUParametrosConexao.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUSessaoPrincipal.h"

#include <unistd.h>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLocalSocket>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <functional>

class Programa : public ZVSessaoTest {
protected:
    // The program offscreen, with the given temporary folder and settings (empty: this test's).
    static void Inicia(QProcess& p, const QStringList& parametros, const QString& pasta = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (!pasta.isEmpty()) {
            env.insert("TMPDIR", pasta);
            env.insert("XDG_CONFIG_HOME", pasta + "/config");
            env.insert("ZV_TESTE_SAIDA", pasta + "/saida.txt");
        }
        p.setProcessEnvironment(env);
        p.start(ZV_TARVIX_BIN, parametros);
    }
    // The main window of this process with its session, logged in by the five values.
    TfrmMenu* AbreSessao(TSessaoPrincipal** sessao = nullptr, const std::function<void(TfrmMenu*)>& antesDeMostrar = {})
    {
        const auto& c = ZVTestConfig::Get();
        auto* menu = new TfrmMenu;
        TSessaoPrincipal* s = LigaSessaoJanela(menu);
        if (antesDeMostrar)
            antesDeMostrar(menu);
        TfrmSenha::DefineParametros({Usuario(), QStringLiteral("%1:%2").arg(c.host).arg(c.port), "Tarvix25", "Tarvix25", "001"});
        s->DialogoLogin()->cbAlias->setEditText(TextoConexao());
        menu->show();
        ProcessaEventos();
        if (sessao)
            *sessao = s;
        return menu;
    }
    // Settings of the machine for the program: the demo alias pointing at the test database.
    static void DefineAlias(const QString& pastaConfig)
    {
        const auto& c = ZVTestConfig::Get();
        QDir().mkpath(pastaConfig + "/Zelvar");
        QFile f(pastaConfig + "/Zelvar/ZELVAR2000.INI.conf");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[BDE]\nZELVAR_POSTGRESQL\\DRIVER=PostgreSQL\nZELVAR_POSTGRESQL\\SERVER%20NAME=%1:%2\n"
                               "ZELVAR_POSTGRESQL\\DATABASE%20NAME=%3\n")
                    .arg(c.host)
                    .arg(c.port)
                    .arg(s_banco)
                    .toUtf8());
    }
};

TEST_F(Programa, CincoValoresDaLinhaDeComandoAbremAJanelaPrincipal)
{
    Executa("UPDATE ZV_USU SET CFGINI = 'T' WHERE APEUSU = '" + Usuario() + "'");
    QTemporaryDir pasta;
    DefineAlias(pasta.filePath("config"));
    const auto& c = ZVTestConfig::Get();
    QProcess p;
    Inicia(p, {Usuario(), QStringLiteral("%1:%2").arg(c.host).arg(c.port), "Tarvix25", "Tarvix25", "002"}, pasta.path());
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);

    const QStringList linhas = TIniFile::LeLinhas(pasta.filePath("saida.txt"));
    EXPECT_TRUE(linhas.contains("ApelidoUsuario=" + Usuario())) << linhas.join(" ").toStdString();
    EXPECT_TRUE(linhas.contains("FilialAtual=002"));
    EXPECT_TRUE(linhas.contains("Permissoes=1000"));
    EXPECT_TRUE(linhas.contains("Titulo=Zelvar Merkanto Tarvix - Loja Centro - 61.987.453/0002-29"));
    const QImage tela(pasta.filePath("saida.txt.png"));
    ASSERT_FALSE(tela.isNull());
    EXPECT_GT(tela.width(), 300);
    // Kept for a person to look at.
    QDir().mkpath(QDir::currentPath() + "/telas");
    QFile::remove(QDir::currentPath() + "/telas/janela_principal_apos_login.png");
    QFile::copy(pasta.filePath("saida.txt.png"), QDir::currentPath() + "/telas/janela_principal_apos_login.png");

    // The close saved the session: last login choices on the machine, the user's settings in
    // the database (the local file keeps only its machine sections), no temporary table left.
    TIniFile ini(pasta.filePath(QStringLiteral("tarvix-%1/tarvix.INI").arg(geteuid())));
    EXPECT_EQ(ini.ReadString("GERAL", "ULTIMO_USUARIO", ""), Usuario());
    EXPECT_EQ(ini.ReadString("GERAL", "ULTIMO_TIPO_BANCO", ""), "1");
    EXPECT_EQ(ini.ReadString("GERAL", "PG_CON_DATABASE", ""), s_banco);
    EXPECT_FALSE(ini.SectionExists(Usuario()));
    const QString regini = Consulta("SELECT REGINI FROM ZV_INI WHERE MODULO = 'VQ' AND CODUSU = '98'").toString();
    EXPECT_TRUE(regini.contains("[" + Usuario() + "]\rtela0=\rstatus0=0\r")) << regini.toStdString();
    EXPECT_TRUE(QDir(pasta.filePath(QStringLiteral("tarvix-%1").arg(geteuid()))).entryList({"$*.DB"}, QDir::Files).isEmpty());
}

// A problem in the database raises the alert on the first activation, a modal window; the
// program closed from inside that window's loop must not touch the main window afterwards.
TEST_F(Programa, FechadoDuranteOAlertaDaBaseTerminaSemFalha)
{
    Executa("INSERT INTO ZV_LID (CODFIL, NUMECF, TRN_ID, DATHOR, TIPOPE, VLROPE) "
            "VALUES ('001', '001', 990001, CURRENT_TIMESTAMP, 'VEN', 10.00)");
    Executa("INSERT INTO ZV_OPE (CODFIL, NUMECF, TRN_ID, NUMOPE, VLROPE, DATOPE, TIPOPE, DOCUME) "
            "VALUES ('001', '001', 990001, 1, 10.00, CURRENT_TIMESTAMP, 'CHQ', 'Sem contrapartida')");
    QTemporaryDir pasta;
    DefineAlias(pasta.filePath("config"));
    const auto& c = ZVTestConfig::Get();
    QProcess p;
    Inicia(p, {Usuario(), QStringLiteral("%1:%2").arg(c.host).arg(c.port), "Tarvix25", "Tarvix25", "001"}, pasta.path());
    const bool terminou = p.waitForFinished(60000);
    Executa("DELETE FROM ZV_OPE WHERE CODFIL = '001' AND NUMECF = '001' AND TRN_ID = 990001");
    Executa("DELETE FROM ZV_LID WHERE CODFIL = '001' AND NUMECF = '001' AND TRN_ID = 990001");
    ASSERT_TRUE(terminou);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(TIniFile::LeLinhas(pasta.filePath("saida.txt")).contains("FilialAtual=001"));
}

TEST_F(Programa, SegundoInicioMostraOPrimeiroETermina)
{
    TInstanciaUnica primeira(NomeSistema);
    ASSERT_TRUE(primeira.Adquire());
    QWidget janela;
    janela.showMinimized();
    primeira.Escuta(&janela);
    bool reativada = false;
    QObject::connect(&primeira, &TInstanciaUnica::Reativada, [&] { reativada = true; });

    QProcess p;
    Inicia(p, {});
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 20000) {
        ProcessaEventos();
        p.waitForFinished(10);
    }
    ProcessaEventos();
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(reativada);
    EXPECT_FALSE(janela.isMinimized());
}

TEST_F(Programa, ProgramaQueCaiuNaoImpedeONovoInicio)
{
    TInstanciaUnica instancia(NomeSistema);
    const QString trava = instancia.CaminhoTrava();
    // A running program (waiting at its login) that is killed leaves its lock behind.
    QProcess p;
    Inicia(p, {});
    QElapsedTimer t;
    t.start();
    // Killed only once the lock names its process: a kill between the file's creation and
    // its contents would leave a lock that tells nothing about who held it.
    const auto travaEscrita = [&] {
        qint64 pid = 0;
        QString maquina, programa;
        return QLockFile(trava).getLockInfo(&pid, &maquina, &programa) && pid > 0;
    };
    while (!travaEscrita() && t.elapsed() < 20000)
        p.waitForFinished(10);
    ASSERT_TRUE(travaEscrita());
    EXPECT_FALSE(instancia.Adquire());
    p.kill();
    p.waitForFinished();
    EXPECT_TRUE(QFile::exists(trava));
    EXPECT_TRUE(instancia.Adquire());
}

// Another user of the machine may create any name in the shared temporary folder first (here
// a folder where the lock used to be): the lock and the socket are in this user's own folder,
// so the program still starts, and a later start still finds it.
TEST_F(Programa, TravaNaPastaTemporariaDoUsuario)
{
    const QString compartilhada = QDir::temp().filePath(QStringLiteral("%1-%2.lock").arg(NomeSistema).arg(getuid()));
    ASSERT_TRUE(QDir().mkpath(compartilhada));
    struct Remove {
        QString p;
        ~Remove() { QDir(p).removeRecursively(); }
    } remove{compartilhada};

    TInstanciaUnica primeira(NomeSistema);
    ASSERT_TRUE(primeira.Adquire());
    const QFileInfo trava(primeira.CaminhoTrava());
    EXPECT_TRUE(trava.exists());
    EXPECT_EQ(trava.absolutePath() + QLatin1Char('/'), ObtemPastaTemporaria());
    EXPECT_EQ(QFileInfo(primeira.NomeServidor()).absolutePath(), trava.absolutePath());
    EXPECT_EQ(QFileInfo(trava.absolutePath()).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                                               | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    QWidget janela;
    primeira.Escuta(&janela);
    TInstanciaUnica segunda(NomeSistema);
    EXPECT_FALSE(segunda.Adquire());
    QLocalSocket s;
    s.connectToServer(segunda.NomeServidor());
    EXPECT_TRUE(s.waitForConnected(2000)) << s.errorString().toStdString();
}

TEST_F(Programa, FecharComJanelasAbertasPerguntaESalvaASessao)
{
    Executa("UPDATE ZV_USU SET CFGINI = 'T' WHERE APEUSU = '" + Usuario() + "'");
    TfrmMenu* menu = AbreSessao();
    ASSERT_TRUE(LoginConcluido) << mensagens.join("|").toStdString();
    ASSERT_EQ(ArquivosTemporarios.size(), 1);
    const QString temporario = ArquivosTemporarios.first();
    EXPECT_TRUE(QFile::exists(temporario));

    QList<QMdiSubWindow*> filhas;
    for (const char* nome : {"frmUm", "frmDois", "frmTres"}) {
        auto* w = new QTextEdit;
        w->setObjectName(nome);
        filhas << menu->AreaTrabalho()->addSubWindow(w);
        filhas.last()->show();
    }
    filhas[1]->showMinimized();

    // "No" keeps the program running and saves nothing.
    respostaPergunta = 7;
    EXPECT_FALSE(menu->close());
    EXPECT_EQ(mensagens.last(), "Fechar o Zelvar Merkanto Tarvix?");
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM ZV_INI").toInt(), 0);

    respostaPergunta = 6;
    EXPECT_TRUE(menu->close());
    const QString regini = Consulta("SELECT REGINI FROM ZV_INI WHERE MODULO = 'VQ' AND CODUSU = '98'").toString();
    EXPECT_TRUE(regini.contains("[" + Usuario() + "]\rtela0=frmUm\rstatus0=0\rtela1=frmDois\rstatus1=1\rtela2=frmTres\rstatus2=0\r"))
        << regini.toStdString();
    EXPECT_TRUE(menu->AreaTrabalho()->subWindowList().isEmpty());
    EXPECT_FALSE(QFile::exists(temporario));
    // The session state is released.
    EXPECT_FALSE(LoginConcluido);
    EXPECT_TRUE(ApelidoUsuario.isEmpty());
    EXPECT_FALSE(TemPermissao(241));
    delete menu;
}

TEST_F(Programa, InicioDaSessaoReabreAsTelasDaSecaoPadrao)
{
    // Two windows of the dispatcher's list, built here as plain windows.
    for (const char* nome : {"frmPedCompra", "frmParceiro"})
        RegistraJanela(nome, [nome](QWidget*) {
            auto* w = new QTextEdit;
            w->setObjectName(nome);
            return w;
        });
    // No section of the user: the screens of "DEFAULT"; state 2 maximised, 7 as opened.
    TIniFile::GravaLinhas(ObtemArquivoIni(), {"[DEFAULT]", "tela0=frmParceiro", "status0=7", "tela1=frmPedCompra", "status1=2"});
    TfrmMenu* menu = AbreSessao();
    ASSERT_TRUE(LoginConcluido) << mensagens.join("|").toStdString();
    const QList<QMdiSubWindow*> filhas = menu->AreaTrabalho()->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(filhas.size(), 2);
    EXPECT_EQ(filhas[0]->widget()->objectName(), "frmParceiro");
    EXPECT_FALSE(filhas[0]->isMinimized());
    EXPECT_EQ(filhas[1]->widget()->objectName(), "frmPedCompra");
    EXPECT_TRUE(filhas[1]->isMaximized());
    // The currency cache of the login.
    EXPECT_FALSE(CacheMoedas.descricoes.isEmpty());
    EXPECT_EQ(CacheMoedas.codigos.size(), CacheMoedas.descricoes.size());
    EXPECT_FALSE(CacheMoedas.descricoes.contains(""));
    respostaPergunta = 6;
    menu->close();
    delete menu;
}

TEST_F(Programa, SecaoDoUsuarioSemTelasNaoReabreNada)
{
    RegistraJanela("frmParceiro", [](QWidget*) {
        auto* w = new QTextEdit;
        w->setObjectName("frmParceiro");
        return w;
    });
    // What the save writes when no screen was open: the user's own list, empty, which does
    // not give way to the screens of "DEFAULT".
    TIniFile::GravaLinhas(ObtemArquivoIni(), {"[" + Usuario() + "]", "tela0=", "status0=0", "[DEFAULT]", "tela0=frmParceiro", "status0=0"});
    TfrmMenu* menu = AbreSessao();
    ASSERT_TRUE(LoginConcluido) << mensagens.join("|").toStdString();
    EXPECT_TRUE(menu->AreaTrabalho()->subWindowList().isEmpty());
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join("|").toStdString();
    respostaPergunta = 6;
    menu->close();
    delete menu;
}

// The screens of the last session reopen only where the user's menus lead: the list comes
// from the local file or, for a user with a template user, from the template's settings.
struct TCasoReabertura {
    const char* nome;
    bool doModelo;
    bool cadastroUsuarios;  // permission 4
};
void PrintTo(const TCasoReabertura& c, std::ostream* os) { *os << c.nome; }
class ReaberturaDeTelas : public Programa, public ::testing::WithParamInterface<TCasoReabertura> {};

TEST_P(ReaberturaDeTelas, CadastroDeUsuariosSoComAPermissao)
{
    const TCasoReabertura& c = GetParam();
    RegistraJanela("frmParceiro", [](QWidget*) {
        auto* w = new QTextEdit;
        w->setObjectName("frmParceiro");
        return w;
    });
    if (!c.cadastroUsuarios)
        Executa("UPDATE ZV_USU SET PERMIS = OVERLAY(PERMIS PLACING 'N' FROM 4 FOR 1) WHERE APEUSU = '" + Usuario() + "'");
    const QString telas = "tela0=frmParceiro\rstatus0=0\rtela1=frmUsuarios\rstatus1=2\r";
    if (c.doModelo) {
        Executa("INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, NOMUSU, PERMIS, SIGNAT, CSENHA, NIVUSU, VALSEN) VALUES "
                "('001', '97', 'MODELOTELAS', 'Modelo', REPEAT('S', 1000), 0, UPPER(MD5('Modelo25')), 1, TIMESTAMP '2099-12-31 00:00:00')");
        Executa("INSERT INTO ZV_INI (FILUSU, CODUSU, MODULO, REGINI) VALUES ('001', '97', 'VQ', '[MODELOTELAS]\r" + telas + "')");
        Executa("UPDATE ZV_USU SET FILINI = '001', CODINI = '97' WHERE APEUSU = '" + Usuario() + "'");
    } else {
        QStringList linhas = {"[" + Usuario() + "]"};
        linhas += telas.split('\r', Qt::SkipEmptyParts);
        TIniFile::GravaLinhas(ObtemArquivoIni(), linhas);
    }

    TfrmMenu* menu = AbreSessao();
    ASSERT_TRUE(LoginConcluido) << mensagens.join("|").toStdString();
    // The session went on: menus gated, temporary table made, nothing shown.
    EXPECT_EQ(menu->ItemMenu("Usuários > Cadastro")->isEnabled(), c.cadastroUsuarios);
    EXPECT_EQ(ArquivosTemporarios.size(), 1);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join("|").toStdString();
    const QList<QMdiSubWindow*> filhas = menu->AreaTrabalho()->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(filhas.size(), c.cadastroUsuarios ? 2 : 1);
    EXPECT_EQ(filhas[0]->widget()->objectName(), "frmParceiro");
    if (c.cadastroUsuarios) {
        EXPECT_TRUE(qobject_cast<TfrmUsuarios*>(filhas[1]->widget()));
        EXPECT_TRUE(filhas[1]->isMaximized());
    }
    // The list itself is left as it was.
    TIniFile ini(ObtemArquivoIni());
    EXPECT_EQ(ini.ReadString(Usuario(), "tela1", ""), "frmUsuarios");
    EXPECT_EQ(ini.ReadString(Usuario(), "status1", ""), "2");
    respostaPergunta = 6;
    menu->close();
    delete menu;
}

INSTANTIATE_TEST_SUITE_P(Programa, ReaberturaDeTelas,
                         ::testing::Values(TCasoReabertura{"ArquivoLocalSemPermissao", false, false},
                                           TCasoReabertura{"ModeloSemPermissao", true, false},
                                           TCasoReabertura{"ArquivoLocalComPermissao", false, true},
                                           TCasoReabertura{"ModeloComPermissao", true, true}),
                         [](const ::testing::TestParamInfo<TCasoReabertura>& i) { return std::string(i.param.nome); });

TEST_F(Programa, SairDoLoginFechaAJanelaPrincipalSemSessao)
{
    auto* menu = new TfrmMenu;
    TSessaoPrincipal* sessao = LigaSessaoJanela(menu);
    TfrmSenha* login = sessao->DialogoLogin();
    // The person leaves the login as soon as it shows.
    QTimer::singleShot(0, login, [login] { login->btnSai->click(); });
    menu->show();
    ProcessaEventos();
    EXPECT_FALSE(LoginConcluido);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(ArquivosTemporarios.isEmpty());
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM ZV_UID").toInt(), 0);
    delete menu;
}

TEST_F(Programa, GravarSessaoConectaOBancoSoParaACopiaEDesconectaDeNovo)
{
    Executa("UPDATE ZV_USU SET CFGINI = 'T' WHERE APEUSU = '" + Usuario() + "'");
    TSessaoPrincipal* sessao = nullptr;
    TfrmMenu* menu = AbreSessao(&sessao);
    ASSERT_TRUE(LoginConcluido);
    DBGeral->Disconnect();
    sessao->GravaSessao();
    EXPECT_FALSE(DBGeral->Connected());
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM ZV_INI WHERE CODUSU = '98'").toInt(), 1);
    // A PostgreSQL session leaves the Oracle keys of the machine as they were.
    TIniFile ini(ObtemArquivoIni());
    EXPECT_FALSE(ini.ValueExists("GERAL", "ORA_CON_SID"));
    EXPECT_EQ(ini.ReadString("GERAL", "PG_CON_DATABASE", ""), s_banco);
    menu->close();
    delete menu;
}

TEST_F(Programa, TrocaObrigatoriaCanceladaVoltaAoLoginSemLinhaDeComando)
{
    Executa("UPDATE ZV_USU SET VALSEN = TIMESTAMP '2020-01-01 00:00:00' WHERE APEUSU = '" + Usuario() + "'");
    int trocas = 0;
    TfrmAlterarSenha::AoMostrar = [&trocas](TfrmAlterarSenha& w) {
        ++trocas;
        w.bt_Cancela->click();
    };
    int logins = 0;
    auto* menu = new TfrmMenu;
    TSessaoPrincipal* sessao = LigaSessaoJanela(menu);
    const auto& c = ZVTestConfig::Get();
    TfrmSenha::DefineParametros({Usuario(), QStringLiteral("%1:%2").arg(c.host).arg(c.port), "Tarvix25", "Tarvix25", "001"});
    TfrmSenha* login = sessao->DialogoLogin();
    login->cbAlias->setEditText(TextoConexao());
    // The login shown again waits for the person, who leaves. The password change runs in
    // between (queries, its own modal window), so the person acts once the login is back on
    // the screen, however long that takes.
    QObject::connect(login, &QDialog::finished, login, [&logins, login] {
        if (++logins != 1)
            return;
        auto* pessoa = new QTimer(login);
        pessoa->setInterval(10);
        QObject::connect(pessoa, &QTimer::timeout, login, [login, pessoa] {
            if (!login->isVisible())
                return;
            pessoa->stop();
            pessoa->deleteLater();
            login->btnSai->click();
        });
        pessoa->start();
    });
    menu->show();
    ProcessaEventos();
    TfrmAlterarSenha::AoMostrar = nullptr;
    EXPECT_EQ(trocas, 1);
    EXPECT_EQ(logins, 2);
    EXPECT_FALSE(LoginConcluido);
    EXPECT_FALSE(menu->isVisible());
    delete menu;
}

namespace {
QMenu* MenuDe(TfrmMenu* janela, const QString& nomeOuTitulo)
{
    for (QMenu* m : janela->findChildren<QMenu*>())
        if (m->menuAction()->objectName() == nomeOuTitulo || m->title().remove(QLatin1Char('&')) == nomeOuTitulo)
            return m;
    return nullptr;
}

QStringList Textos(QMenu* m)
{
    QStringList r;
    for (QAction* a : m->actions())
        r << a->text();
    return r;
}
} // namespace

TEST_F(Programa, ConsultasDoBISeguemOUsuarioEFalhaDoBINaoImpedeASessao)
{
    // The user's query folder: one model query of the module under "Vendas".
    QTemporaryDir consultas;
    ASSERT_TRUE(QDir().mkpath(consultas.filePath(NomeModulo + "/Vendas")));
    QFile modelo(consultas.filePath(NomeModulo + "/Vendas/Estoque.ZQM"));
    ASSERT_TRUE(modelo.open(QIODevice::WriteOnly));
    modelo.close();
    qputenv("ZV_BI_INI", consultas.filePath("ZelvarBI.ini").toLocal8Bit());
    struct Caso {
        const char* usaBI;
        const char* biblioteca;  // folder of the add-on under the tests' build
        bool habilitado;
        bool menuMontado;
        QString mensagem;  // the BI message of the session start, empty: none
    };
    const Caso casos[] = {
        {"F", "v3", false, false, ""},
        {"T", "v3", true, true, ""},
        {"T", "nada", true, false, "Não foi possível acionar o Zelvar BI\nArquivo ZelvarBI.dll não foi encontrado!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.usaBI) + " " + c.biblioteca);
        Executa(QStringLiteral("UPDATE ZV_USU SET USAZQB = '%1', PATZQB = '%2' WHERE APEUSU = '%3'")
                    .arg(c.usaBI, consultas.path(), Usuario()));
        TZelvarBI::DescarregaBiblioteca();
        TZelvarBI::DefinePastaBiblioteca(QStringLiteral(ZV_BI_PASTA "/") + c.biblioteca);
        mensagens.clear();
        TfrmMenu* menu = AbreSessao();
        ASSERT_TRUE(LoginConcluido) << mensagens.join("|").toStdString();
        EXPECT_EQ(UsaBI, c.habilitado);
        EXPECT_EQ(PastaConsultasBI, consultas.path());
        QMenu* menuConsultas = MenuDe(menu, "MenuItemConsultas");
        ASSERT_NE(menuConsultas, nullptr);
        auto* botao = menu->findChild<QToolButton*>("tbConsultas");
        ASSERT_NE(botao, nullptr);
        EXPECT_EQ(menuConsultas->isEnabled(), c.habilitado);
        EXPECT_EQ(botao->isEnabled(), c.habilitado);
        EXPECT_EQ(Textos(menuConsultas).contains("Vendas"), c.menuMontado);
        QMenu* ajuda = MenuDe(menu, "Ajuda");
        ASSERT_NE(ajuda, nullptr);
        EXPECT_EQ(Textos(ajuda).contains("Sobre o ZELVAR BI Browser"), c.menuMontado);
        if (c.mensagem.isEmpty())
            EXPECT_FALSE(mensagens.join("|").contains("Zelvar BI")) << mensagens.join("|").toStdString();
        else
            EXPECT_TRUE(mensagens.contains(c.mensagem)) << mensagens.join("|").toStdString();
        menu->close();
        delete menu;
    }
    TZelvarBI::DescarregaBiblioteca();
}

TEST_F(Programa, ProblemasDaBaseAvisadosNaPrimeiraAtivacao)
{
    const QString aviso = "Existem lançamentos não confirmados. Comunique ao administrador do sistema";
    for (const int problemas : {0, 1}) {
        SCOPED_TRACE(problemas);
        mensagens.clear();
        int verificacoes = 0;
        TfrmMenu* menu = AbreSessao(nullptr, [&](TfrmMenu* m) {
            m->VerificaProblemasNaBase = [&] {
                ++verificacoes;
                return problemas;
            };
        });
        ASSERT_TRUE(LoginConcluido) << mensagens.join("|").toStdString();
        EXPECT_GE(verificacoes, 1);
        // The test's user is not of level 0: a warning instead of the problems window.
        EXPECT_EQ(mensagens.contains(aviso), problemas == 1) << mensagens.join("|").toStdString();
        menu->close();
        delete menu;
    }
}
