// The permission script on the real server: which users, which grants, and the grants as
// PostgreSQL's catalogue shows them after the script ran.
#include "ZVFGeraUsuario.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"
#include "ZVUScriptPermissoes.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>

namespace {
QString Permissoes(std::initializer_list<int> numeros)
{
    QString p(1000, 'N');
    for (int n : numeros)
        p[n - 1] = 'S';
    return p;
}

class ScriptPermissoes : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        // Saved users carry a SIGNAT above zero; the script leaves the others alone.
        Conexao()->ExecSQL("UPDATE ZV_USU SET SIGNAT = 2 WHERE SIGNAT >= 0");
        // Database logins belong to the whole cluster: the script runs for a login of this
        // test's own, never for the demo users the other tests log in with.
        usuario = QStringLiteral("SCRIPT%1").arg(QCoreApplication::applicationPid());
        Conexao()->ExecSQL(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(usuario));
        Conexao()->ExecSQL(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD 'x'").arg(usuario));
        Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, PERMIS, SIGNAT) VALUES ('002', '    77', '%1', '%2', 2)")
                               .arg(usuario, Permissoes({1, 40})));
        mensagens.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            return idOK;
        });
    }
    void TearDown() override
    {
        DefineRespostaMensagens(nullptr);
        ExecutaComoSuperusuario(s_banco, QStringLiteral("DROP OWNED BY \"%1\"").arg(usuario));
        ExecutaComoSuperusuario(s_banco, QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(usuario));
    }
    bool V(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toBool(); }
    QStringList mensagens;
    QString usuario;
};
} // namespace

TEST(LinhasConcessao, PermissoesViramPapeisEPrivilegios)
{
    DefineTipoBanco(1);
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
        const QStringList l = LinhasConcessaoUsuario({"001", "1", c.usazqb, "F", "ANA", c.permis});
        for (const QString& s : c.contem)
            EXPECT_TRUE(l.contains(s)) << c.nome << ": " << s.toStdString() << "\n" << l.join("\n").toStdString();
        for (const QString& s : c.naoContem)
            EXPECT_FALSE(l.join("\n").contains(s)) << c.nome << ": " << s.toStdString();
    }
    // Orders typed or authorised: the role once either way.
    for (const QString& p : {Permissoes({73}), Permissoes({72, 73})})
        EXPECT_EQ(LinhasConcessaoUsuario({"001", "1", "F", "F", "ANA", p}).join("\n").count("ZELVAR_DIGITAR_PEDIDOS"), 1);
    EXPECT_EQ(LinhasConcessaoUsuario({"001", "1", "F", "F", "ANA", Permissoes({})}).first(),
              "ALTER GROUP ZELVAR_BASICO ADD USER \"ANA\";");
}

TEST_F(ScriptPermissoes, UsuariosDoScript)
{
    TGeradorScriptPermissoes g(Conexao());
    QStringList nomes;
    for (const auto& u : g.AbreUsuarios())
        nomes << u.apeusu;
    // Active users but the schema owner, by login name; the deactivated one is left out.
    EXPECT_EQ(nomes, QStringList({"CAIXA", "EXPIRADO", "GERENTE", "LEGADO", usuario}));
    g.DefineUsuario(" 001 ", " 2");
    EXPECT_EQ(g.CodigoScript, "  2");
    ASSERT_EQ(g.AbreUsuarios().size(), 1);
    EXPECT_EQ(g.AbreUsuarios().first().apeusu, "CAIXA");
}

TEST_F(ScriptPermissoes, GeraEAplicaNoBanco)
{
    TGeradorScriptPermissoes g(Conexao());
    g.DefineUsuario("002", "77");
    const QStringList script = g.GeraScript();
    ASSERT_FALSE(script.isEmpty());
    const QString u = "\"" + usuario + "\"";
    EXPECT_TRUE(script.contains("ALTER GROUP ZELVAR_CADASTRA_PARCEIRO ADD USER " + u + ";")) << script.join("\n").toStdString();
    EXPECT_FALSE(script.join("\n").contains("GERENTE"));
    const auto r = g.AplicaScript(script);
    EXPECT_TRUE(r.ok) << r.erros.join("\n").toStdString();
    EXPECT_TRUE(V("SELECT pg_has_role('" + usuario + "', 'zelvar_basico', 'MEMBER')"));
    EXPECT_TRUE(V("SELECT pg_has_role('" + usuario + "', 'zelvar_cadastra_parceiro', 'MEMBER')"));
    EXPECT_FALSE(V("SELECT pg_has_role('" + usuario + "', 'zelvar_precos', 'USAGE')"));
    EXPECT_TRUE(V("SELECT has_table_privilege('" + usuario + "', 'zelvar.zv_ctaxdcus', 'INSERT')"));
    // Nothing makes the user a superuser or lets it create roles or databases.
    EXPECT_FALSE(V("SELECT rolsuper OR rolcreaterole OR rolcreatedb FROM pg_roles WHERE rolname = '" + usuario + "'"));
}

TEST_F(ScriptPermissoes, ApelidoComAspasNaoConcedeAOutros)
{
    // A login name that closes the quotes and names PUBLIC, as a crafted row could hold it.
    const QString malicioso = "CAIXA\",PUBLIC--";
    EXPECT_TRUE(LinhasConcessaoUsuario({"001", "1", "F", "F", malicioso, Permissoes({4})})
                    .contains("GRANT SELECT, INSERT, UPDATE, DELETE ON ZV_USU TO \"CAIXA\"\",PUBLIC--\";"));
    Conexao()->ExecSQL("INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, PERMIS, SIGNAT) VALUES ('002', '    78', "
                       + QuotedStr(malicioso) + ", '" + Permissoes({4}) + "', 2)");
    TGeradorScriptPermissoes g(Conexao());
    g.DefineUsuario("002", "78");
    const auto r = g.AplicaScript(g.GeraScript());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM information_schema.table_privileges "
                                       "WHERE grantee = 'PUBLIC' AND table_schema = 'zelvar'").toInt(),
              0);
    Conexao()->ExecSQL("DELETE FROM ZV_USU WHERE CODUSU = '    78'");
}

TEST_F(ScriptPermissoes, FalhasNaAplicacao)
{
    TGeradorScriptPermissoes g(Conexao());
    const QStringList script = {"SELECT 1;", "linha sem ponto e vírgula", "SELECT * FROM NAO_EXISTE;", "SELECT 2;",
                                "SELECT 3 AS x"};
    int feitas = 0;
    auto r = g.AplicaScript(script, [&](int n) { feitas = n; });
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.interrompido);
    ASSERT_EQ(r.erros.size(), 2) << r.erros.join("\n").toStdString();
    EXPECT_TRUE(r.erros[0].contains("nao_existe"));
    // The last line, without a semicolon, runs with its last character removed ("SELECT 3 AS ").
    EXPECT_TRUE(r.erros[1].contains("syntax error"));
    EXPECT_EQ(feitas, script.size());
    g.PararNaFalha = true;
    r = g.AplicaScript(script);
    EXPECT_TRUE(r.interrompido);
    EXPECT_EQ(r.erros.size(), 1);
}

TEST_F(ScriptPermissoes, JanelaGeraAplicaEFecha)
{
    TFRMGeraUsuario w(Conexao(), "002", "77", usuario);
    w.show();
    w.sbAplica->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(w.sbAplica->isEnabled());
    ASSERT_EQ(mensagens.size(), 1) << mensagens.join("\n").toStdString();
    EXPECT_EQ(mensagens[0], "Aviso!: Permissões aplicadas com sucesso");
    EXPECT_TRUE(w.RichEditErros->toPlainText().startsWith("Todas as operações foram realizadas com sucesso."));

    // Saving the script and the log.
    QTemporaryDir dir;
    w.PerguntaArquivo = [&](const QString&, const QString&) { return dir.filePath("log"); };
    w.btExcluiParcelaClick();
    QFile f(dir.filePath("log.SQL"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(texto.contains(" --------- Script executado -------- "));
    EXPECT_TRUE(texto.contains("ZELVAR_BASICO"));
}
