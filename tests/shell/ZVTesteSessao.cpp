/*
 * Gives tests of the login and session a private folder, a database user with rights, and scripted
 * answers to message boxes. The suite setup redirects the folders and then starts the base
 * database fixture; the user is created at the first request for its name. Around each test the
 * message handler and session state are set and the login form is deleted. Tests drive the form
 * through AbreLogin and Digita, and prepare or inspect data through Executa and Consulta, which
 * share one connection.
 */
#include "ZVTesteSessao.h"
#include "ZVDDB.h"
#include "ZVFSENHA.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUParametrosConexao.h"
#include "ZVUScriptPermissoes.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <memory>

static std::unique_ptr<QTemporaryDir> s_pasta;

void ZVSessaoTest::SetUpTestSuite()
{
    // The local INI file, the lock of the single instance and the registry-backed settings
    // of the program live in a folder of this test.
    s_pasta = std::make_unique<QTemporaryDir>();
    // TMPDIR changes only after the folder exists, so the folder itself is made in the usual
    // place. Both variables are set before the base setup, so code run from there on already sees
    // them.
    qputenv("TMPDIR", s_pasta->path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (s_pasta->path() + QStringLiteral("/config")).toUtf8());
    ZVDatabaseTest::SetUpTestSuite();
}

// Roles belong to the whole PostgreSQL cluster, so the process id keeps test processes running at
// the same time from sharing one.
static QString NomeUsuarioTeste() { return QStringLiteral("TST_%1").arg(QCoreApplication::applicationPid()); }

QString ZVSessaoTest::Usuario()
{
    static bool criado = false;
    const QString n = NomeUsuarioTeste();
    if (!criado) {
        criado = true;
        ExecutaComoSuperusuario(s_banco, QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(n));
        ExecutaComoSuperusuario(s_banco, QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD 'Tarvix25'").arg(n));
        // The row holds the role's password as an upper-case MD5, so the two must be changed
        // together. The codes 001 and 98 are also what AplicaDireitos receives below.
        Executa(QStringLiteral("INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, NOMUSU, PERMIS, SIGNAT, CSENHA, NIVUSU, VALSEN) VALUES "
                               "('001', '98', '%1', 'Usuário do teste', REPEAT('S', 1000), 1, UPPER(MD5('Tarvix25')), 1, "
                               "TIMESTAMP '2099-12-31 00:00:00')")
                    .arg(n));
        AplicaDireitos(QStringLiteral("001"), QStringLiteral("98"));
    }
    return n;
}

void ZVSessaoTest::AplicaDireitos(const QString& filial, const QString& codigo)
{
    TGeradorScriptPermissoes g(ZVDatabaseTest::Conexao());
    g.DefineUsuario(filial, codigo);
    const QStringList script = g.GeraScript();
    if (script.isEmpty())
        throw std::runtime_error("o script de permissões do usuário do teste saiu vazio");
    // Tables this database does not have yet are reported and passed over, as at a site; the
    // role grants of tests running at the same time may collide on the cluster's catalogue,
    // and the script is then applied again.
    for (int tentativa = 0;; ++tentativa) {
        // Up to 11 applications with 100 ms between them. A retry happens only if each remaining
        // error is a collision; one error of another kind throws at once. Both filters match
        // English message text.
        const auto r = g.AplicaScript(script);
        QStringList erros;
        for (const QString& e : r.erros)
            if (!e.contains(QLatin1String("does not exist")))
                erros << e;
        if (erros.isEmpty())
            return;
        const bool colisao = std::all_of(erros.cbegin(), erros.cend(),
                                         [](const QString& e) { return e.contains(QLatin1String("concurrently")); });
        if (!colisao || tentativa >= 10)
            throw std::runtime_error(erros.join(QLatin1Char('\n')).toStdString());
        QThread::msleep(100);
    }
}

void ZVSessaoTest::TearDownTestSuite()
{
    delete frmSenha;
    // PostgreSQL refuses to drop a database that still has sessions, so the program's connection
    // closes before the base teardown.
    if (DBGeral)
        DBGeral->Disconnect();
    ZVDatabaseTest::TearDownTestSuite();
    try {
        // Connects to the postgres database, since the role does not depend on the test's own. A
        // failed drop is ignored and leaves the role behind.
        ExecutaComoSuperusuario(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(NomeUsuarioTeste()));
    } catch (const std::exception&) {
    }
    s_pasta.reset();
}

void ZVSessaoTest::SetUp()
{
    // The handler captures this fixture object, so TearDown must remove it before the object is
    // gone. Types 3 and 4 get the answer chosen by the test, the others idOK.
    DefineRespostaMensagens([this](const TMensagemMostrada& m) {
        mensagens << m.mensagem;
        return (m.tipo >= 3 && m.tipo <= 4) ? respostaPergunta : idOK;
    });
    IniciaEstadoSessao();
    TfrmSenha::DefineParametros({});
}

void ZVSessaoTest::TearDown()
{
    delete frmSenha;
    frmSenha = nullptr;
    DefineRespostaMensagens(nullptr);
}

QString ZVSessaoTest::TextoConexao()
{
    const auto& c = ZVTestConfig::Get();
    return QStringLiteral("%1:%2/%3").arg(c.host).arg(c.port).arg(s_banco);
}

void ZVSessaoTest::ProcessaEventos()
{
    // Handling one event may post others, so several passes are made; the fixed count keeps a
    // repeating timer from holding the test.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

TfrmSenha* ZVSessaoTest::AbreLogin(const QStringList& parametros)
{
    delete frmSenha;
    // Parameters are static and must be set before the form is constructed. The connection text is
    // written after the opening events, so they cannot replace it. The form stays owned by
    // frmSenha: the next AbreLogin or TearDown deletes it.
    TfrmSenha::DefineParametros(parametros);
    frmSenha = new TfrmSenha;
    frmSenha->show();
    ProcessaEventos();
    frmSenha->cbAlias->setEditText(TextoConexao());
    return frmSenha;
}

void ZVSessaoTest::Digita(QWidget* campo, const QString& texto)
{
    // As the Tab key brings the person there: the field's text is selected and typing replaces it.
    campo->setFocus(Qt::TabFocusReason);
    // The events carry text but key code 0, and sendEvent delivers them before returning. An empty
    // text only moves the focus and leaves the old content.
    for (const QChar c : texto) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(campo, &press);
        QApplication::sendEvent(campo, &release);
    }
}

static TZConnection* Dono(const QString& banco)
{
    // Opened on the first call and reused, so the argument counts only then. Being apart from
    // DBGeral, it sees only what the program has committed.
    static std::unique_ptr<TZConnection> c;
    if (!c)
        c.reset(ConectaBancoTeste(banco));
    return c.get();
}

void ZVSessaoTest::Executa(const QString& sql) { Dono(s_banco)->ExecSQL(sql); }

QVariant ZVSessaoTest::Consulta(const QString& sql) { return Dono(s_banco)->ExecSQLScalar(sql); }
