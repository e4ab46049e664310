// Menus gated by permissions, BI flags, database users and privileges on the real server,
// and the health checks of the login.
#include "ZVTestDb.h"
#include "ZVUConfigSeguranca.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"
#include "ZVUMenuPermissoes.h"
#include "ZVUSenhas.h"
#include "ZVUUsuariosBanco.h"
#include "ZVUVerificaBanco.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>
#include <array>

namespace {
QString NovoLogin()
{
    static int n = 0;
    return QStringLiteral("T5B_%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
}

QString Permissoes(std::initializer_list<int> numeros)
{
    QString s(1000, QLatin1Char('N'));
    for (int n : numeros)
        s[n - 1] = QLatin1Char('S');
    return s;
}

// Answers every message box and keeps what was shown.
struct Mensagens {
    explicit Mensagens(int resposta = idOK)
    {
        DefineRespostaMensagens([this, resposta](const TMensagemMostrada& m) { vistas << m; return resposta; });
    }
    ~Mensagens() { DefineRespostaMensagens(nullptr); }
    QList<TMensagemMostrada> vistas;
};
} // namespace

TEST(MenuPermissoes, MenusEBarras)
{
    std::array<bool, 1000> f{};
    f[4] = true;   // 5
    f[34] = false; // 35
    QMenu principal;
    QMenu* grupo = principal.addMenu("Grupo");            // untagged: walked
    QAction* a5 = grupo->addAction("5");
    DefineTagAcao(a5, 5);
    QAction* a6 = grupo->addAction("6");
    DefineTagAcao(a6, 6);
    QMenu* m35 = principal.addMenu("35");                 // tagged: its items are left alone
    DefineTagAcao(m35->menuAction(), 35);
    QAction* dentro = m35->addAction("dentro");
    DefineTagAcao(dentro, 5);
    dentro->setEnabled(false);
    QAction* alto = principal.addAction("1001");
    DefineTagAcao(alto, 1001);
    QAction* zero = principal.addAction("0");
    zero->setEnabled(false);

    EXPECT_EQ(AplicaHabilitacaoMenu(&principal, f), 0);
    EXPECT_TRUE(a5->isEnabled());
    EXPECT_FALSE(a6->isEnabled());
    EXPECT_FALSE(m35->menuAction()->isEnabled());
    EXPECT_FALSE(dentro->isEnabled());
    EXPECT_TRUE(alto->isEnabled());
    EXPECT_FALSE(zero->isEnabled());

    a6->setEnabled(true);
    AplicaHabilitacaoSubmenu(grupo, f);
    EXPECT_FALSE(a6->isEnabled());

    QToolBar barra;
    QAction* b5 = barra.addAction("5");
    DefineTagAcao(b5, 5);
    QAction* b6 = barra.addAction("6");
    DefineTagAcao(b6, 6);
    QAction* b0 = barra.addAction("0");
    b0->setVisible(false);
    AplicaVisibilidadeBarra(&barra, f);
    EXPECT_TRUE(b5->isVisible());
    EXPECT_FALSE(b6->isVisible());
    EXPECT_FALSE(b0->isVisible());
}

TEST(MenuPermissoes, MesclaBI)
{
    struct Caso { QString papel, usuario; QString esperado400a403; };
    const Caso casos[] = {
        {Permissoes({401}), Permissoes({}), "NNNN"},            // 401 without 400 adds nothing
        {Permissoes({400, 401}), Permissoes({}), "SSNN"},
        {Permissoes({400, 402}), Permissoes({401}), "SSSN"},
        {Permissoes({403}), Permissoes({400}), "SNNS"},
        {"", Permissoes({402}), "NNSN"},
        {Permissoes({}), Permissoes({400, 401, 402, 403}), "SSSS"}, // never removes
    };
    for (const Caso& c : casos)
        EXPECT_EQ(MesclaPermissoesBI(c.papel, c.usuario).mid(399, 4), c.esperado400a403);
}

class BancoSeguranca : public ZVDatabaseTest {
protected:
    void TearDown() override
    {
        for (const QString& l : m_logins)
            ExecutaComoSuperusuario(s_banco, QStringLiteral("DROP OWNED BY \"%1\"; DROP ROLE IF EXISTS \"%1\"").arg(l));
        DefineArquivoConfiguracaoSeguranca(QString());
    }
    QString Login()
    {
        m_logins << NovoLogin();
        return m_logins.last();
    }
    static QString Flags(const QString& apelido)
    {
        return Conexao()->ExecSQLScalar("SELECT USAZQB||EDIZQB||AGEZQB||USAZQC FROM ZV_USU WHERE APEUSU = " + QuotedStr(apelido))
            .toString();
    }
    QStringList m_logins;
};

TEST_F(BancoSeguranca, AtualizaFlagsBI)
{
    // CAIXA: own 40, role "Caixas" (001/900) gives 1 and 400.
    Conexao()->ExecSQL("UPDATE ZV_USU SET PERMIS = '" + Permissoes({401, 403}) + "' WHERE APEUSU = 'CAIXA'");
    Conexao()->ExecSQL("UPDATE ZV_USU SET PERMIS = '" + Permissoes({400, 402}) + "', USAZQC = 'T' WHERE APEUSU = 'EXPIRADO'");
    AtualizaPermissoesBI("001", "900", "", "");
    EXPECT_EQ(Flags("CAIXA"), "TTFT");
    EXPECT_EQ(Flags("EXPIRADO"), "FFFT"); // not the role's: untouched
    AtualizaPermissoesBI("", "", "001", "  4");
    EXPECT_EQ(Flags("EXPIRADO"), "TFTF"); // recomputed, not only raised
    AtualizaPermissoesBI("", "", "", "");
    EXPECT_EQ(Flags("GERENTE"), "TTTT");
    EXPECT_EQ(Flags("LEGADO"), "TTTT");
}

TEST_F(BancoSeguranca, CriaUsuarioConcedeERevoga)
{
    const QString nome = Login();
    ASSERT_TRUE(TemPrivilegioCriarUsuario("ZELVAR"));
    EXPECT_FALSE(TemPrivilegioCriarUsuario("CAIXA"));
    EXPECT_FALSE(VerificaSuperUsuario("ZELVAR"));

    QString senha;
    CriaUsuarioBanco(nome, senha, "CAIXA"); // may not create: nothing happens
    EXPECT_FALSE(ExisteUsuarioBanco(nome));
    CriaUsuarioBanco(nome, senha, "ZELVAR");
    EXPECT_EQ(senha, ObtemSenhaPadraoBanco());
    ASSERT_TRUE(ExisteUsuarioBanco(nome));
    delete ConectaBancoTeste(s_banco, nome, senha);

    // An existing user keeps its password.
    QString outra = "Outra123";
    CriaUsuarioBanco(nome, outra, "ZELVAR");
    delete ConectaBancoTeste(s_banco, nome, senha);
    EXPECT_ANY_THROW(delete ConectaBancoTeste(s_banco, nome, "Outra123"));

    AlteraSenhaUsuarioBanco(nome, "Nova'9x");
    delete ConectaBancoTeste(s_banco, nome, "Nova'9x");

    // Grants and the clean-up that strips them.
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU) VALUES ('001', '    80', '%1')").arg(nome));
    Conexao()->ExecSQL(MontaConcedePrivilegio("ZV_PAP", "SELECT", "DESPAP", QuotaUsuarioBanco(nome)));
    TZConnection* c = ConectaBancoTeste(s_banco, nome, "Nova'9x");
    // The column grant reaches the listed column only.
    EXPECT_NO_THROW(c->ExecSQLScalar("SELECT MAX(DESPAP) FROM zelvar.ZV_PAP"));
    EXPECT_ANY_THROW(c->ExecSQLScalar("SELECT MAX(PERMIS) FROM zelvar.ZV_PAP"));
    delete c;
    Conexao()->ExecSQL(MontaConcedePapel("zelvar_basico", nome));
    c = ConectaBancoTeste(s_banco, nome, "Nova'9x");
    EXPECT_NO_THROW(c->ExecSQLScalar("SELECT COUNT(*) FROM zelvar.ZV_CLI"));
    delete c;

    TZQuery q(Conexao());
    q.SQL().SetText(MontaSqlLimpaPermissoes());
    q.ParamByName("APEUSU").SetValue(nome);
    q.Open();
    QStringList comandos;
    for (q.First(); !q.Eof(); q.Next())
        comandos << q.FieldByName("COMANDO").AsString();
    const QString todos = comandos.join("\n");
    EXPECT_FALSE(todos.contains("CREATEUSER", Qt::CaseInsensitive));
    EXPECT_FALSE(todos.contains("CREATEDB", Qt::CaseInsensitive));
    EXPECT_FALSE(todos.contains("GRANT ALL", Qt::CaseInsensitive));
    EXPECT_TRUE(todos.contains("REVOKE SELECT ON zelvar.zv_pap FROM \"" + nome + "\";")) << todos.toStdString();
    EXPECT_TRUE(todos.contains("ALTER GROUP zelvar_basico DROP USER \"" + nome + "\";")) << todos.toStdString();
    for (const QString& cmd : comandos)
        Conexao()->ExecSQL(cmd);
    c = ConectaBancoTeste(s_banco, nome, "Nova'9x");
    EXPECT_ANY_THROW(c->ExecSQLScalar("SELECT COUNT(*) FROM zelvar.ZV_CLI"));
    EXPECT_ANY_THROW(c->ExecSQLScalar("SELECT COUNT(*) FROM zelvar.ZV_PAP"));
    delete c;
}

TEST_F(BancoSeguranca, NomesESenhasComoIdentificadoresELiterais)
{
    EXPECT_EQ(QuotaUsuarioBanco("MARIA"), "\"MARIA\"");
    EXPECT_EQ(QuotaUsuarioBanco("a\"b"), "\"a\"\"b\"");
    EXPECT_THROW(QuotaUsuarioBanco(""), EDatabaseError);
    EXPECT_THROW(QuotaUsuarioBanco(QString(64, 'A')), EDatabaseError);
    // The server receives the SCRAM verifier computed here, never the password itself.
    const QString altera = MontaAlteraSenha("MARIA", "a'b Segredo");
    EXPECT_TRUE(altera.startsWith("ALTER USER \"MARIA\" WITH PASSWORD 'SCRAM-SHA-256$4096:")) << altera.toStdString();
    EXPECT_FALSE(altera.contains("Segredo"));
    EXPECT_NE(MontaAlteraSenha("MARIA", "a'b Segredo"), altera) << "a new salt every time";
    EXPECT_EQ(MontaConcedePapel("VENDAS", "MARIA"), "ALTER GROUP VENDAS ADD USER \"MARIA\";");
    EXPECT_EQ(MontaConcedePrivilegio("ZV_PTR", "UPDATE", "SEQCTA,ATU_EM,SIGNAT", "MARIA"),
              "GRANT UPDATE(SEQCTA,ATU_EM,SIGNAT) ON ZV_PTR TO MARIA;");
    EXPECT_EQ(MontaConcedePrivilegio("ZV_PTR", "UPDATE", "(SEQCTA)", "MARIA"), "GRANT UPDATE(SEQCTA) ON ZV_PTR TO MARIA;");
    EXPECT_EQ(MontaConcedePrivilegio("ZV_PTR", "DELETE", "", "MARIA"), "GRANT DELETE ON ZV_PTR TO MARIA;");
    EXPECT_EQ(MontaSqlUsuarioDBA("MARIA"), "");
    QString s = "x";
    MontaScriptSinonimos("001", "  1", true, s);
    EXPECT_EQ(s, "");
    s = "x";
    MontaScriptRemoveSinonimos("", "", s);
    EXPECT_EQ(s, "");

    // A name that would end the statement is one identifier.
    const QString nome = Login() + "\"; DROP TABLE ZV_USU; --";
    m_logins.last() = nome;
    QString senha = "S3nha";
    CriaUsuarioBanco(nome, senha, "ZELVAR");
    EXPECT_TRUE(ExisteUsuarioBanco(nome));
    EXPECT_NO_THROW(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_USU"));
    m_logins.last().replace("\"", "\"\"");

    // Oracle texts.
    DefineTipoBanco(tbOracle);
    EXPECT_EQ(MontaAlteraSenha("MARIA", "abc123"), "ALTER USER MARIA IDENTIFIED BY \"abc123\"");
    EXPECT_THROW(MontaAlteraSenha("MARIA; DROP", "abc"), EDatabaseError);
    EXPECT_THROW(MontaAlteraSenha("MARIA", "a\"b"), EDatabaseError);
    EXPECT_EQ(MontaConcedePapel("VENDAS", "MARIA"), "GRANT VENDAS TO MARIA;");
    EXPECT_EQ(MontaConcedePrivilegio("ZV_PTR", "UPDATE", "SEQCTA,ATU_EM,SIGNAT", "MARIA"),
              "GRANT UPDATE(SEQCTA,ATU_EM,SIGNAT) ON ZV_PTR TO MARIA;");
    EXPECT_EQ(MontaConcedePrivilegio("ZV_PTR", "UPDATE", "(SEQCTA)", "MARIA"), "GRANT UPDATE(SEQCTA) ON ZV_PTR TO MARIA;");
    EXPECT_EQ(MontaSqlUsuarioDBA("O'NEIL"),
              "SELECT GRANTEE\r\n  FROM DBA_ROLE_PRIVS\r\n WHERE GRANTEE = 'O''NEIL'\r\n   AND GRANTED_ROLE = 'DBA'");
    EXPECT_TRUE(MontaSqlLimpaPermissoes().contains("FROM ALL_COL_PRIVS B, ZV_USU A"));
    EXPECT_TRUE(VerificaSuperUsuario("QUALQUER"));
    DefineTipoBanco(tbPostgreSQL);
}

TEST_F(BancoSeguranca, VersaoDoServidor)
{
    Mensagens m;
    const QString v = ObtemVersaoPostgres();
    EXPECT_TRUE(v.startsWith("15.")) << v.toStdString();
    EXPECT_TRUE(VerificaVersaoBanco());
    EXPECT_TRUE(m.vistas.isEmpty());

    QTemporaryDir dir;
    const QString ini = dir.filePath("seguranca.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Seguranca]\nVersaoMinimaPostgreSQL=16\n");
    f.close();
    DefineArquivoConfiguracaoSeguranca(ini);
    EXPECT_FALSE(VerificaVersaoBanco());
    ASSERT_EQ(m.vistas.size(), 1);
    EXPECT_EQ(m.vistas[0].mensagem, "Versão de banco incompatível: " + v + "\nEsperada versão: 16 ou superior");
    EXPECT_EQ(m.vistas[0].tipo, 0);
    EXPECT_FALSE(VerificaLoginDuplicado("GERENTE"));
    EXPECT_TRUE(VerificaEstatisticasBanco(true));
}

TEST_F(BancoSeguranca, TriggersDesabilitadas)
{
    Conexao()->ExecSQL("CREATE FUNCTION T5_NADA() RETURNS TRIGGER AS $$ BEGIN RETURN NEW; END $$ LANGUAGE plpgsql");
    Conexao()->ExecSQL("CREATE TRIGGER T5_TRG BEFORE UPDATE ON ZV_PAPXUSU FOR EACH ROW EXECUTE FUNCTION T5_NADA()");
    EXPECT_TRUE(VerificaObjetosInvalidos(false));
    Conexao()->ExecSQL("SELECT DISABLETRIGGERS('ZV_PAPXUSU')");
    {
        Mensagens m;
        EXPECT_FALSE(VerificaObjetosInvalidos(false));
        ASSERT_EQ(m.vistas.size(), 1);
        EXPECT_EQ(m.vistas[0].mensagem, "Há trigger desabilitadas na base.\nInforme o administrador do banco de dados.");
    }
    {
        Mensagens m(idNo);
        EXPECT_FALSE(VerificaObjetosInvalidos(true));
        ASSERT_EQ(m.vistas.size(), 1);
        EXPECT_EQ(m.vistas[0].mensagem, "Há triggers desabilitadas no banco.\nDeseja que o sistema tente habilitá-las?");
    }
    {
        // The owner repairs a table that also has foreign keys.
        Mensagens m(idYes);
        EXPECT_TRUE(VerificaObjetosInvalidos(true));
        EXPECT_EQ(m.vistas.size(), 1);
    }
    EXPECT_TRUE(VerificaObjetosInvalidos(false));
}

TEST_F(BancoSeguranca, TabelaSomatorioEChavesEstrangeiras)
{
    Conexao()->ExecSQL("INSERT INTO TW_SUM (USERID, VLRSUM) VALUES (2000000001, 5)");
    IniciaTabelaSomatorio();
    const qint64 pid = Conexao()->ExecSQLScalar("SELECT pg_backend_pid()").toLongLong();
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM TW_SUM").toInt(), 1);
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT USERID FROM TW_SUM").toLongLong(), pid);
    IniciaTabelaSomatorio();
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM TW_SUM").toInt(), 1);

    TZQuery q(Conexao());
    q.SQL().SetText(MontaSqlChavesEstrangeiras());
    q.ParamByName("TABLE_NAME").SetValue("zv_usu");
    q.Open();
    QStringList linhas;
    for (q.First(); !q.Eof(); q.Next())
        linhas << q.FieldByName("TABLE_NAME").AsString() + "." + q.FieldByName("CONSTRAINT_NAME").AsString() + "."
                      + q.FieldByName("COLUMN_NAME").AsString() + "=" + q.FieldByName("PKCOLUMN_NAME").AsString();
    EXPECT_EQ(linhas, QStringList({"ZV_AUS.FK_ZV_AUS_USU.FILUSU=FILUSU", "ZV_AUS.FK_ZV_AUS_USU.CODUSU=CODUSU",
                                   "ZV_PAPXUSU.FK_PAPXUSU_USU.FILUSU=FILUSU", "ZV_PAPXUSU.FK_PAPXUSU_USU.CODUSU=CODUSU"}));
}
