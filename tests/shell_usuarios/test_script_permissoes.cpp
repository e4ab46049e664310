// The permission script on the real server: which users, which grants, and the grants as
// PostgreSQL's catalogue shows them after the script ran.
#include "ZVFGeraUsuario.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"
#include "ZVUScriptPermissoes.h"

#include <QCheckBox>
#include <QFile>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

namespace {
// Builds a 1000-character permission string that is 'N' throughout except for 'S' at the given
// permission numbers. Numbers count from one while the string is indexed from zero, so
// Permissoes({4}) sets index 3. Each number has to lie between 1 and 1000.
QString Permissoes(std::initializer_list<int> numeros)
{
    QString p(1000, 'N');
    for (int n : numeros)
        p[n - 1] = 'S';
    return p;
}

// Fixture that gives each test a PostgreSQL login and a ZV_USU row under the same name, so that
// generated grants can be applied and then looked up in the catalogue. Messages are collected and
// answered with OK.
class ScriptPermissoes : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        // Saved users carry a SIGNAT above zero; the script leaves the others alone.
        Conexao()->ExecSQL("UPDATE ZV_USU SET SIGNAT = 2 WHERE SIGNAT >= 0");
        // Database logins belong to the whole cluster: the script runs for a login of this
        // test's own, never for the demo users the other tests log in with.
        usuario = QStringLiteral("SCRIPT%1").arg(QCoreApplication::applicationPid());
        // A run that stopped before TearDown leaves its role in the cluster, and a process id can
        // come round again. CREATE ROLE would then fail on the existing name, so any leftover is
        // dropped first.
        Conexao()->ExecSQL(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(usuario));
        // The quotes make PostgreSQL keep the capitals of the name. The catalogue queries in the
        // tests must therefore pass it in the same case.
        Conexao()->ExecSQL(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD 'x'").arg(usuario));
        // CODUSU is stored with leading blanks, while the tests ask for this user as plain "77".
        // Permissions 1 and 40 are on, and the expected roles in the tests below depend on them.
        Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, PERMIS, SIGNAT) VALUES ('002', '    77', '%1', '%2', 2)")
                               .arg(usuario, Permissoes({1, 40})));
        mensagens.clear();
        // The handler captures this fixture, so TearDown has to remove it before the object is
        // destroyed.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            return idOK;
        });
    }
    void TearDown() override
    {
        DefineRespostaMensagens(nullptr);
        // PostgreSQL refuses to drop a role that still holds privileges. DROP OWNED revokes what
        // the script granted in this database, and only then can DROP ROLE succeed.
        ExecutaComoSuperusuario(s_banco, QStringLiteral("DROP OWNED BY \"%1\"").arg(usuario));
        ExecutaComoSuperusuario(s_banco, QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(usuario));
    }
    // Reads the first value of a query as a boolean, for the catalogue checks. A null QVariant
    // converts to false.
    bool V(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toBool(); }
    // Each message as "title: text", in the order shown.
    QStringList mensagens;
    // Serves as role name, as APEUSU and as the name in the catalogue queries, so the three have
    // to stay identical.
    QString usuario;
};
} // namespace

// Compares the generated statements as text, without running them against a database.
TEST(LinhasConcessao, PermissoesViramPapeisEPrivilegios)
{
    // This is a plain TEST with no fixture behind it, so the database type is set here, before any
    // line is generated.
    DefineTipoBanco(1);
    // The two lists are matched differently. An entry of contem must equal a whole generated line,
    // while an entry of naoContem is a fragment searched for in the joined text, so any line that
    // mentions it fails the case. In the "BI" case the forbidden ZELVAR_QUORVEX_CONFIG is longer
    // than the expected ZELVAR_QUORVEX, so the expected line does not trip it.
    struct Caso {
        const char* nome;
        QString permis;
        QString usazqb;
        QStringList contem;
        QStringList naoContem;
    } casos[] = {
        {"sem permissões", Permissoes({}), "F",
         {"ALTER GROUP ZELVAR_BASICO ADD USER \"ANA\";", "GRANT INSERT, UPDATE, DELETE ON ZV_CTAXDCUS TO \"ANA\";"},
         {"ZELVAR_CADASTRA_PARCEIRO"}},
        {"registrar usuário", Permissoes({4}), "F",
         {"GRANT SELECT, INSERT, UPDATE, DELETE ON ZV_USU TO \"ANA\";", "GRANT SELECT, INSERT, UPDATE, DELETE ON ZV_PAPXUSU TO \"ANA\";"},
         {}},
        {"coluna do estorno", Permissoes({22}), "F", {"GRANT UPDATE(SEQCTA,ATU_EM,SIGNAT) ON ZV_PTR TO \"ANA\";"}, {}},
        {"consulta de estoque segue a 181", Permissoes({40}), "F", {}, {"ZELVAR_CONSULTA_ESTOQUE"}},
        {"181", Permissoes({181}), "F", {"ALTER GROUP ZELVAR_CONSULTA_ESTOQUE ADD USER \"ANA\";"}, {}},
        {"BI", Permissoes({}), "T", {"ALTER GROUP ZELVAR_QUORVEX ADD USER \"ANA\";"}, {"ZELVAR_QUORVEX_CONFIG"}},
    };
    for (const Caso& c : casos) {
        // Only usazqb and the permission string change from case to case. The login stays ANA,
        // which is why the expected lines can be written out in full.
        const QStringList l = LinhasConcessaoUsuario({"001", "1", c.usazqb, "F", "ANA", c.permis});
        for (const QString& s : c.contem)
            EXPECT_TRUE(l.contains(s)) << c.nome << ": " << s.toStdString() << "\n" << l.join("\n").toStdString();
        for (const QString& s : c.naoContem)
            EXPECT_FALSE(l.join("\n").contains(s)) << c.nome << ": " << s.toStdString();
    }
    // Orders typed or authorised: the role once either way.
    for (const QString& p : {Permissoes({73}), Permissoes({72, 73})})
        EXPECT_EQ(LinhasConcessaoUsuario({"001", "1", "F", "F", "ANA", p}).join("\n").count("ZELVAR_DIGITAR_PEDIDOS"), 1);
    // The basic role has to come first in the list, even for a user with no permission at all.
    EXPECT_EQ(LinhasConcessaoUsuario({"001", "1", "F", "F", "ANA", Permissoes({})}).first(),
              "ALTER GROUP ZELVAR_BASICO ADD USER \"ANA\";");
}

TEST_F(ScriptPermissoes, UsuariosDoScript)
{
    // Before DefineUsuario is called the generator works on the whole user list; afterwards it is
    // narrowed to one user.
    TGeradorScriptPermissoes g(Conexao());
    QStringList nomes;
    // The order of the names is checked too. The test's own login begins with SCRIPT, so it sorts
    // after the four demo names.
    for (const auto& u : g.AbreUsuarios())
        nomes << u.apeusu;
    // Active users but the schema owner, by login name; the deactivated one is left out.
    EXPECT_EQ(nomes, QStringList({"CAIXA", "EXPIRADO", "GERENTE", "LEGADO", usuario}));
    // Blanks around the branch and the code must not matter: " 001 " still finds the branch, and "
    // 2" is held as "  2", with blanks filled in on the left.
    g.DefineUsuario(" 001 ", " 2");
    EXPECT_EQ(g.CodigoScript, "  2");
    // Asserted rather than expected, because calling first() on an empty list is not allowed.
    ASSERT_EQ(g.AbreUsuarios().size(), 1);
    EXPECT_EQ(g.AbreUsuarios().first().apeusu, "CAIXA");
}

// Takes one user from the stored row to live privileges: the script is generated, applied, and its
// effect read back from PostgreSQL rather than from the generator.
TEST_F(ScriptPermissoes, GeraEAplicaNoBanco)
{
    TGeradorScriptPermissoes g(Conexao());
    g.DefineUsuario("002", "77");
    const QStringList script = g.GeraScript();
    ASSERT_FALSE(script.isEmpty());
    // Generated statements quote the login name, so the expected line has to carry the quotes as
    // well.
    const QString u = "\"" + usuario + "\"";
    EXPECT_TRUE(script.contains("ALTER GROUP ZELVAR_CADASTRA_PARCEIRO ADD USER " + u + ";")) << script.join("\n").toStdString();
    // GERENTE is another active user, whose name would appear here if the script were generated
    // for everyone.
    EXPECT_FALSE(script.join("\n").contains("GERENTE"));
    const auto r = g.AplicaScript(script);
    EXPECT_TRUE(r.ok) << r.erros.join("\n").toStdString();
    // The script writes role names in capitals but unquoted, and PostgreSQL folds those to lower
    // case. ZELVAR_BASICO is therefore looked up as zelvar_basico, while the quoted login keeps
    // its capitals.
    EXPECT_TRUE(V("SELECT pg_has_role('" + usuario + "', 'zelvar_basico', 'MEMBER')"));
    EXPECT_TRUE(V("SELECT pg_has_role('" + usuario + "', 'zelvar_cadastra_parceiro', 'MEMBER')"));
    // Permissions 1 and 40 do not bring the price role. USAGE asks whether the role's privileges
    // are available to the login without SET ROLE; MEMBER, used above, asks whether it belongs to
    // the role.
    EXPECT_FALSE(V("SELECT pg_has_role('" + usuario + "', 'zelvar_precos', 'USAGE')"));
    EXPECT_TRUE(V("SELECT has_table_privilege('" + usuario + "', 'zelvar.zv_ctaxdcus', 'INSERT')"));
    // Nothing makes the user a superuser or lets it create roles or databases.
    EXPECT_FALSE(V("SELECT rolsuper OR rolcreaterole OR rolcreatedb FROM pg_roles WHERE rolname = '" + usuario + "'"));
}

TEST_F(ScriptPermissoes, ApelidoComAspasNaoConcedeAOutros)
{
    // A login name that closes the quotes and names PUBLIC, as a crafted row could hold it.
    const QString malicioso = "CAIXA\",PUBLIC--";
    // Inside a quoted PostgreSQL identifier a double quote is written twice. The name
    // CAIXA",PUBLIC-- thus becomes "CAIXA"",PUBLIC--", one odd name, instead of two grantees
    // followed by a comment.
    EXPECT_TRUE(LinhasConcessaoUsuario({"001", "1", "F", "F", malicioso, Permissoes({4})})
                    .contains("GRANT SELECT, INSERT, UPDATE, DELETE ON ZV_USU TO \"CAIXA\"\",PUBLIC--\";"));
    // Here the name is a string literal rather than an identifier, so it goes through QuotedStr,
    // and the table holds it with its double quote intact.
    Conexao()->ExecSQL("INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, PERMIS, SIGNAT) VALUES ('002', '    78', "
                       + QuotedStr(malicioso) + ", '" + Permissoes({4}) + "', 2)");
    TGeradorScriptPermissoes g(Conexao());
    g.DefineUsuario("002", "78");
    const auto r = g.AplicaScript(g.GeraScript());
    // No role has this name, so the statements fail and the result must report it.
    EXPECT_FALSE(r.ok);
    // Had the name split in two, the grant on ZV_USU would have reached PUBLIC and would be
    // counted here.
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM information_schema.table_privileges "
                                       "WHERE grantee = 'PUBLIC' AND table_schema = 'zelvar'").toInt(),
              0);
    Conexao()->ExecSQL("DELETE FROM ZV_USU WHERE CODUSU = '    78'");
}

TEST_F(ScriptPermissoes, FalhasNaAplicacao)
{
    TGeradorScriptPermissoes g(Conexao());
    // Five lines that must yield exactly two errors: one for the missing table and one for the cut
    // last line. The second line is not SQL, yet it adds no error of its own.
    const QStringList script = {"SELECT 1;", "linha sem ponto e vírgula", "SELECT * FROM NAO_EXISTE;", "SELECT 2;",
                                "SELECT 3 AS x"};
    int feitas = 0;
    // The callback receives how many lines have been dealt with, failed ones included, so it ends
    // at 5 although two of them failed.
    auto r = g.AplicaScript(script, [&](int n) { feitas = n; });
    EXPECT_FALSE(r.ok);
    // Errors alone do not count as an interruption: with PararNaFalha left at its default the run
    // goes through to the end.
    EXPECT_FALSE(r.interrompido);
    ASSERT_EQ(r.erros.size(), 2) << r.erros.join("\n").toStdString();
    // The table name is unquoted in the script, so PostgreSQL folds it and its error message shows
    // it in lower case.
    EXPECT_TRUE(r.erros[0].contains("nao_existe"));
    // The last line, without a semicolon, runs with its last character removed ("SELECT 3 AS ").
    EXPECT_TRUE(r.erros[1].contains("syntax error"));
    EXPECT_EQ(feitas, script.size());
    // Now the run ends at the missing table. The syntax error of the last line is never reached,
    // which leaves one error instead of two.
    g.PararNaFalha = true;
    r = g.AplicaScript(script);
    EXPECT_TRUE(r.interrompido);
    EXPECT_EQ(r.erros.size(), 1);
}

// Drives the window as a person would: one click generates and applies the script, then the log is
// saved to disk and read back.
TEST_F(ScriptPermissoes, JanelaGeraAplicaEFecha)
{
    TFRMGeraUsuario w(Conexao(), "002", "77", usuario);
    w.show();
    w.sbAplica->click();
    // Applying accepts the dialog, but w lives on the stack, so its controls can still be read
    // afterwards.
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(w.sbAplica->isEnabled());
    ASSERT_EQ(mensagens.size(), 1) << mensagens.join("\n").toStdString();
    EXPECT_EQ(mensagens[0], "Aviso!: Permissões aplicadas com sucesso");
    EXPECT_TRUE(w.RichEditErros->toPlainText().startsWith("Todas as operações foram realizadas com sucesso."));

    // Saving the script and the log.
    QTemporaryDir dir;
    // The hook answers in place of the file dialog. It returns a path ending in "log" and the
    // result is opened as log.SQL, so the save has to add the extension itself.
    w.PerguntaArquivo = [&](const QString&, const QString&) { return dir.filePath("log"); };
    w.btExcluiParcelaClick();
    QFile f(dir.filePath("log.SQL"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(texto.contains(" --------- Script executado -------- "));
    EXPECT_TRUE(texto.contains("ZELVAR_BASICO"));
}

// The demo users hold the rights the permission script gives them, and nothing else of their
// own: no group with every right on every table.
TEST_F(ScriptPermissoes, DemoTemOsDireitosQueOScriptDa)
{
    const QStringList demo = {"CAIXA", "EXPIRADO", "GERENTE", "LEGADO"};
    // The two patterns must between them cover every line the generator produces for the demo
    // users. The first captures role and login; the second captures privileges, object and login.
    const QRegularExpression papel(QStringLiteral("^ALTER GROUP (\\S+) ADD USER \"(.+)\";$"));
    const QRegularExpression tabela(QStringLiteral("^GRANT (.+) ON (\\S+) TO \"(.+)\";$"));
    TGeradorScriptPermissoes g(Conexao());
    // Counts the demo users that were really checked, because a name missing from AbreUsuarios
    // would otherwise just skip its checks.
    int vistos = 0;
    for (const TUsuarioScript& u : g.AbreUsuarios()) {
        if (!demo.contains(u.apeusu))
            continue;
        ++vistos;
        SCOPED_TRACE(u.apeusu.toStdString());
        QStringList papeis;
        for (const QString& linha : LinhasConcessaoUsuario(u)) {
            if (const auto m = papel.match(linha); m.hasMatch()) {
                // Kept in lower case, as PostgreSQL stores unquoted names, and used again below to
                // look for memberships that the script does not give.
                papeis << m.captured(1).toLower();
                EXPECT_TRUE(V(QStringLiteral("SELECT pg_has_role('%1', '%2', 'MEMBER')").arg(u.apeusu, m.captured(1).toLower())))
                    << linha.toStdString();
            } else if (const auto t = tabela.match(linha); t.hasMatch()) {
                // The script names tables without a schema, so it is added here. For a name that
                // does not exist, to_regclass returns NULL instead of raising an error, which lets
                // the loop skip it.
                const QString objeto = QStringLiteral("zelvar.") + t.captured(2).toLower();
                // A table this database does not have yet: the script reports it and goes on.
                if (Conexao()->ExecSQLScalar(QStringLiteral("SELECT to_regclass('%1')").arg(objeto)).isNull())
                    continue;
                QString privs = t.captured(1);
                // A bracket means a grant on columns. For "UPDATE(SEQCTA,ATU_EM,SIGNAT)" the
                // bracket is at index 6: left(6) gives UPDATE, and mid(7) without its last
                // character gives the three column names.
                if (const int abre = privs.indexOf('('); abre >= 0) {
                    const QString priv = privs.left(abre).trimmed();
                    // has_column_privilege raises an error for a column that does not exist, so
                    // each column is first looked up in information_schema and left out when
                    // absent.
                    for (const QString& col : privs.mid(abre + 1).chopped(1).split(','))
                        if (Conexao()->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = "
                                                                    "'zelvar' AND table_name = '%1' AND column_name = '%2'")
                                                         .arg(t.captured(2).toLower(), col.trimmed().toLower()))
                                .toInt() > 0)
                        EXPECT_TRUE(V(QStringLiteral("SELECT has_column_privilege('%1', '%2', '%3', '%4')")
                                          .arg(u.apeusu, objeto, col.trimmed().toLower(), priv)))
                            << linha.toStdString();
                } else {
                    // Privileges are asked for one at a time because has_table_privilege, given a
                    // comma-separated list, is true as soon as one of them is held. The split
                    // leaves blanks after the commas, hence the trimming.
                    for (const QString& priv : privs.split(','))
                        EXPECT_TRUE(V(QStringLiteral("SELECT has_table_privilege('%1', '%2', '%3')").arg(u.apeusu, objeto, priv.trimmed())))
                            << linha.toStdString();
                }
            } else {
                // A new kind of statement in the generator lands here and fails the test until a
                // pattern and a check are added for it.
                ADD_FAILURE() << "linha não reconhecida: " << linha.toStdString();
            }
        }
        // No role the script does not give.
        TZQuery q(Conexao());
        // pg_roles is joined twice, once for the role and once for its member. pg_auth_members
        // records direct memberships, so a role reached only through another role is not listed.
        q.SQL().Add("SELECT r.rolname FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.roleid "
                    "JOIN pg_roles u ON u.oid = m.member WHERE u.rolname = :USUARIO");
        q.ParamByName("USUARIO").SetAsString(u.apeusu);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            EXPECT_TRUE(papeis.contains(q.FieldByName("ROLNAME").AsString().toLower())) << q.FieldByName("ROLNAME").AsString().toStdString();
    }
    // Without this count the test would pass with nothing checked if the demo users disappeared
    // from the list.
    EXPECT_EQ(vistos, demo.size());
}

// What a login may do outside the program, statement by statement: the cashier reads and writes
// the business tables but not the users, their roles, the configuration or the statements the
// program runs, never reads a digest and learns only whether a password is right; the manager
// keeps every right.
TEST_F(ScriptPermissoes, CaixaForaDoProgramaNaoMexeNoQueOProtege)
{
    // One statement run under one login, with pode telling whether PostgreSQL must let it through.
    struct Caso {
        const char* usuario;
        const char* sql;
        bool pode;
    };
    // PostgreSQL checks privileges whether or not a row matches, so an update with WHERE 1 = 0
    // shows whether the right exists without changing data; the GERENTE updates assign columns to
    // themselves for the same end. SELECT * on ZV_USU is refused although a select of named
    // columns passes, because the star also takes in the digest columns.
    const Caso casos[] = {
        {"CAIXA", "UPDATE ZV_USU SET PERMIS = REPEAT('S', 1000) WHERE APEUSU = 'CAIXA'", false},
        {"CAIXA", "INSERT INTO ZV_PAPXUSU (FILPAP, SEQPAP, FILUSU, CODUSU) VALUES ('001', 900, '001', '  3')", false},
        {"CAIXA", "UPDATE ZV_PAP SET PERMIS = REPEAT('S', 1000)", false},
        {"CAIXA", "UPDATE ZV_CFG SET EXPIRAR_SENHA = NULL", false},
        {"CAIXA", "UPDATE ZV_CFG SET SQL_CUSREP = 'SELECT 1'", false},
        {"CAIXA", "INSERT INTO ZV_OUT (CODEXP, CODTAB, SQLOUT) VALUES (999, 'X', 'SELECT 1')", false},
        {"CAIXA", "UPDATE ZV_OUT SET SQLOUT = 'SELECT 1'", false},
        {"CAIXA", "SELECT CSENHA FROM ZV_USU WHERE APEUSU = 'GERENTE'", false},
        {"CAIXA", "SELECT SENHA1, SENHA2 FROM ZV_USU WHERE APEUSU = 'LEGADO'", false},
        {"CAIXA", "SELECT * FROM ZV_USU", false},
        {"CAIXA", "SELECT DISABLETRIGGERS('ZV_GRA')", false},
        {"CAIXA", "SELECT GRAVA_SENHA_USUARIO('GERENTE', UPPER(MD5('Roubada1')))", false},
        {"CAIXA", "SELECT APEUSU, NOMUSU, PERMIS, VALSEN FROM ZV_USU", true},
        {"CAIXA", "SELECT PERMISSOESUSUARIO('001', '  2')", true},
        {"CAIXA", "SELECT SQL_CUSREP FROM ZV_CFG", true},
        {"CAIXA", "UPDATE ZV_CLI SET NOMCLI = NOMCLI WHERE 1 = 0", true},
        {"CAIXA", "SELECT GRAVA_SENHA_USUARIO('CAIXA', UPPER(MD5('Tarvix25')))", true},
        {"GERENTE", "UPDATE ZV_CFG SET SQL_CUSREP = SQL_CUSREP", true},
        {"GERENTE", "UPDATE ZV_OUT SET SQLOUT = SQLOUT", true},
        {"GERENTE", "UPDATE ZV_PAP SET DESPAP = DESPAP", true},
        {"GERENTE", "UPDATE ZV_USU SET PERMIS = PERMIS WHERE APEUSU = 'CAIXA'", true},
        {"GERENTE", "SELECT CSENHA FROM ZV_USU", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.usuario) + ": " + c.sql);
        // Each case gets its own connection under the login being tested, so the server applies
        // that login's rights and a failed statement cannot disturb the next case.
        std::unique_ptr<TZConnection> con(ConectaBancoTeste(s_banco, c.usuario, "Tarvix25"));
        bool pode = true;
        QString erro;
        try {
            con->ExecSQL(c.sql);
        } catch (const Exception& e) {
            pode = false;
            erro = e.Message();
        }
        EXPECT_EQ(pode, c.pode) << erro.toStdString();
        // A misspelt table or column would throw as well and look like a refusal. The message must
        // therefore speak of missing rights, in the English or the Portuguese wording, or contain
        // "não pode alterar".
        if (!pode)
            EXPECT_TRUE(erro.contains("permission denied") || erro.contains("permissão negada") || erro.contains("não pode alterar"))
                << erro.toStdString();
    }
    // The password check answers yes or no, never the digest.
    std::unique_ptr<TZConnection> caixa(ConectaBancoTeste(s_banco, "CAIXA", "Tarvix25"));
    // CAIXA may not select CSENHA, as the cases above show, but may call this function, which
    // compares inside the database and hands back a single letter: S for a match, N for a
    // mismatch.
    EXPECT_EQ(caixa->ExecSQLScalar("SELECT CONFERE_SENHA_USUARIO('GERENTE', UPPER(MD5('Tarvix25')), '', '')").toString(), "S");
    EXPECT_EQ(caixa->ExecSQLScalar("SELECT CONFERE_SENHA_USUARIO('GERENTE', UPPER(MD5('Outra123')), '', '')").toString(), "N");
    EXPECT_EQ(caixa->ExecSQLScalar("SELECT CONFERE_SENHA_USUARIO('LEGADO', '', '', '')").toString(), "A");
}
