// Users: identification, authentication, password rules, expiry and password change,
// against the demo users of the test database (password Tarvix25).
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSenhas.h"
#include "ZVUUsuarios.h"

#include <QCoreApplication>
#include <QDate>

namespace {
const QString SenhaDemo = QStringLiteral("Tarvix25");

// A database login of its own for the tests that change passwords (logins belong to the
// whole cluster, and the demo logins are shared by every test).
QString NovoLogin()
{
    static int n = 0;
    return QStringLiteral("T5_%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
}
} // namespace

class Usuarios : public ZVDatabaseTest {};

TEST_F(Usuarios, LocalizaPorApelidoOuCodigoExterno)
{
    struct Caso { QString id; bool achou; QString codigo; };
    const Caso casos[] = {
        {QStringLiteral("  42 "), true, QStringLiteral("  2")},   // CODEXT 0000000042
        {QStringLiteral("caixa"), true, QStringLiteral("  2")},
        {QStringLiteral(" Gerente "), true, QStringLiteral("  1")},
        {QStringLiteral("inativo"), false, QString()},
        {QStringLiteral("3"), false, QString()},                     // the inactive one's code
        {QStringLiteral("NINGUEM"), false, QString()},
        {QStringLiteral("x' OR '1'='1"), false, QString()},
    };
    for (const Caso& c : casos) {
        QString fil = QStringLiteral("keep"), cod = QStringLiteral("keep");
        EXPECT_EQ(LocalizaUsuario(c.id, fil, cod), c.achou) << c.id.toStdString();
        EXPECT_EQ(cod, c.achou ? c.codigo : QStringLiteral("keep")) << c.id.toStdString();
        EXPECT_EQ(fil, c.achou ? QStringLiteral("001") : QStringLiteral("keep"));
    }
}

TEST_F(Usuarios, SenhaLegada)
{
    // The demo user LEGADO keeps these halves; they depend on extended precision.
    EXPECT_EQ(CalculaSenhaLegada("001", "  5", 1, SenhaDemo), "2088405568");
    EXPECT_EQ(CalculaSenhaLegada("001", "  5", 2, SenhaDemo), "9156320030");
    EXPECT_EQ(CalculaSenhaLegada("001", "  5", 1, SenhaDemo + "   "), "2088405568");
    EXPECT_EQ(CalculaSenhaLegada("", "  5", 1, SenhaDemo), "");
    EXPECT_EQ(CalculaSenhaLegada("001", "  ", 1, SenhaDemo), "");
    EXPECT_EQ(CalculaSenhaLegada("001", "  5", 1, "   "), "");
    EXPECT_THROW(CalculaSenhaLegada("001", "ABC", 1, SenhaDemo), EConvertError);
}

TEST_F(Usuarios, AutenticaPorDigestoOuParLegado)
{
    // GERENTE also gets an older pair that would match "Outra123": CSENHA decides alone.
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_USU SET SENHA1 = '%1', SENHA2 = '%2' WHERE APEUSU = 'GERENTE'")
                           .arg(CalculaSenhaLegada("001", "  1", 1, "Outra123"),
                                CalculaSenhaLegada("001", "  1", 2, "Outra123")));
    struct Caso { QString usuario, senha; bool aceito; };
    const Caso casos[] = {
        {"GERENTE", SenhaDemo, true},
        {"GERENTE", "  Tarvix25 ", true},
        {"GERENTE", "tarvix25", false},
        {"GERENTE", "Outra123", false},
        {"gerente", SenhaDemo, false},      // used as given
        {"0000000042", SenhaDemo, true},    // CAIXA by external code
        {"42", SenhaDemo, false},
        {"INATIVO", SenhaDemo, false},
        {"LEGADO", SenhaDemo, true},
        {"LEGADO", "Tarvix26", false},
        {"LEGADO", "   ", false},
        {"GERENTE' --", SenhaDemo, false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ValidaSenhaUsuario(c.usuario, c.senha), c.aceito) << c.usuario.toStdString() << " / "
                                                                   << c.senha.toStdString();
}

TEST_F(Usuarios, AutenticacaoDaChaveEPermissoesComPapeis)
{
    QString fil, cod, perm;
    ASSERT_TRUE(AutenticaUsuario("CAIXA", SenhaDemo, fil, cod, perm));
    EXPECT_EQ(fil, "001");
    EXPECT_EQ(cod, "  2");
    ASSERT_EQ(perm.size(), 1000);
    // Own 40, the role "Caixas" gives 1 and 400.
    for (int n : {1, 40, 400})
        EXPECT_EQ(perm[n - 1], QLatin1Char('S')) << n;
    for (int n : {2, 39, 41, 401, 1000})
        EXPECT_EQ(perm[n - 1], QLatin1Char('N')) << n;
    const QString soPapeis = Conexao()->ExecSQLScalar("SELECT PERMISSOESUSUARIO('001', '  2', 'T') FROM DUAL").toString();
    EXPECT_EQ(soPapeis[39], QLatin1Char('N'));
    EXPECT_EQ(soPapeis[399], QLatin1Char('S'));
}

TEST_F(Usuarios, EstruturaDeContas)
{
    Conexao()->ExecSQL("UPDATE ZV_USU SET FILECT = '001', SEQECT = '7' WHERE APEUSU = 'GERENTE'");
    Conexao()->ExecSQL("UPDATE ZV_USU SET FILECT = '001', SEQECT = NULL WHERE APEUSU = 'CAIXA'");
    QString no = "x";
    ObtemEstruturaContaUsuario(" 001 ", "  1", no);
    EXPECT_EQ(no, "001         7") << "the group's key: the number right-aligned to 10";
    ObtemEstruturaContaUsuario("001", "  2", no);
    EXPECT_EQ(no, "");
}

TEST_F(Usuarios, RegrasDeSenha)
{
    Conexao()->ExecSQL("INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI) VALUES ('001', '77', 'Fulano')");
    Conexao()->ExecSQL("INSERT INTO ZV_CON (FILCLI, CODCLI, SEQCON, CONTAT, DATNAS) "
                       "VALUES ('001', '77', 1, 'Beltrano', TIMESTAMP '1980-03-15 00:00:00')");
    Conexao()->ExecSQL("UPDATE ZV_USU SET FILCLI = '001', CODCLI = '77' WHERE APEUSU = 'CAIXA'");
    struct Caso { QString apelido, senha, confirmacao, mensagem; };
    const Caso casos[] = {
        {"CAIXA", "", "", "A Senha é obrigatória!"},
        {"CAIXA", "a1b2c", "a1b2c", "A Senha deve ter no mínimo 6 caracteres!"},
        {"CAIXA", "a1b2c3!", "a1b2c3!", "A Senha pode apenas conter caracteres numéricos e alfanuméricos!"},
        {"CAIXA", "a1b2c3.123", "a1b2c3.123", "A Senha pode apenas conter caracteres numéricos e alfanuméricos!"},
        {"CAIXA", "a1b2c3", "a1b2c4", "A senha não confere com sua confirmação!"},
        {"CAIXA", "x9CaiXa7", "x9CaiXa7", "A senha não pode conter o apelido do usuário!"},
        {"CAIXA", "eltran", "eltran", "A senha não pode conter nomes relacionados ao cliente!"},
        {"CAIXA", "Beltrano", "Beltrano", "A senha não pode conter nomes relacionados ao cliente!"},
        {"CAIXA", "a1b2c3456", "a1b2c3456", "A senha não pode ser uma sequência de caracteres!"},
        {"CAIXA", "q7w9xzyx", "q7w9xzyx", "A senha não pode ser uma sequência de caracteres!"},
        {"CAIXA", "q7w9ZYX", "q7w9ZYX", "A senha não pode ser uma sequência de caracteres!"},
        {"CAIXA", "a1b2c3777", "a1b2c3777", "A senha não pode ter uma sequência de números iguais!"},
        {"CAIXA", "a1b2c3kkk", "a1b2c3kkk", "A senha não pode ter uma sequência de números iguais!"},
        {"CAIXA", "a1b2c3d4", "a1b2c3d4", ""},
        {"CAIXA", "ab9Bc0", "ab9Bc0", ""},   // runs that mix classes or cases do not count
        {"", "a1b2c3d4", "a1b2c3d4", ""},
        {"CAIXA", "x1503z", "x1503z", ""},   // the birthday 1503 does not hold the password
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ValidaRegrasSenha(c.apelido, c.senha, c.confirmacao), c.mensagem) << c.senha.toStdString();
}

TEST_F(Usuarios, ExpiracaoDaSenha)
{
    EXPECT_TRUE(VerificaSenhaExpirada("EXPIRADO"));
    EXPECT_FALSE(VerificaSenhaExpirada("GERENTE"));
    EXPECT_TRUE(VerificaSenhaExpirada("NINGUEM"));
    Conexao()->ExecSQL("UPDATE ZV_USU SET VALSEN = NULL WHERE APEUSU = 'CAIXA'");
    EXPECT_TRUE(VerificaSenhaExpirada("CAIXA"));
    Conexao()->ExecSQL("UPDATE ZV_CFG SET EXPIRAR_SENHA = NULL");
    EXPECT_FALSE(VerificaSenhaExpirada("EXPIRADO"));
    Conexao()->ExecSQL("UPDATE ZV_CFG SET EXPIRAR_SENHA = 0");
    EXPECT_FALSE(VerificaSenhaExpirada("EXPIRADO"));
}

class AlteracaoSenha : public ZVDatabaseTest {
protected:
    void TearDown() override
    {
        if (!m_login.isEmpty())
            Conexao()->ExecSQL(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(m_login));
    }
    // A user of the program that is also a database login.
    QString CriaUsuario(bool loginNoBanco)
    {
        const QString nome = NovoLogin();
        if (loginNoBanco) {
            Conexao()->ExecSQL(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD 'Antiga99'").arg(nome));
            m_login = nome;
        }
        Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, CSENHA, VALSEN) "
                                          "VALUES ('001', '    90', '%1', '%2', TIMESTAMP '2030-05-20 10:00:00')")
                               .arg(nome, DigestoSenha("Antiga99")));
        return nome;
    }
    QString m_login;
};

TEST_F(AlteracaoSenha, ProgramaEBancoJuntosComNovaValidade)
{
    const QString nome = CriaUsuario(true);
    Conexao()->ExecSQL("UPDATE ZV_CFG SET EXPIRAR_SENHA = 30");
    ASSERT_EQ(AlteraSenhaSistema(nome, "Nova7x5k"), "");
    TZQuery q(Conexao());
    q.SQL().Add("SELECT CSENHA, SENHA1, VALSEN FROM ZV_USU WHERE APEUSU = :A");
    q.ParamByName("A").SetValue(nome);
    q.Open();
    EXPECT_EQ(q.FieldByName("CSENHA").AsString(), DigestoSenha("Nova7x5k"));
    EXPECT_TRUE(q.FieldByName("SENHA1").IsNull());
    const QDate hoje = Conexao()->ExecSQLScalar("SELECT AGORA() FROM DUAL").toDate();
    EXPECT_EQ(q.FieldByName("VALSEN").AsDate(), hoje.addDays(30));
    EXPECT_TRUE(ValidaSenhaUsuario(nome, "Nova7x5k"));

    // The database login takes the new password.
    TZConnection* c = ConectaBancoTeste(s_banco, nome, "Nova7x5k");
    EXPECT_TRUE(c->Connected());
    c->Disconnect();
    delete c;
    EXPECT_ANY_THROW(delete ConectaBancoTeste(s_banco, nome, "Antiga99"));

    // The same password again keeps the validity; a new one renews it.
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_USU SET VALSEN = TIMESTAMP '2031-01-02 00:00:00' WHERE APEUSU = '%1'").arg(nome));
    ASSERT_EQ(AlteraSenhaSistema(nome, "Nova7x5k"), "");
    EXPECT_EQ(Conexao()->ExecSQLScalar(QStringLiteral("SELECT VALSEN FROM ZV_USU WHERE APEUSU = '%1'").arg(nome)).toDate(),
              QDate(2031, 1, 2));
}

TEST_F(AlteracaoSenha, SemValidadeESemLoginNoBanco)
{
    const QString nome = CriaUsuario(false);
    Conexao()->ExecSQL("UPDATE ZV_CFG SET EXPIRAR_SENHA = NULL");
    EXPECT_FALSE(ExisteUsuarioBanco(nome));
    ASSERT_EQ(AlteraSenhaSistema(nome, "Nova7x5k"), "");
    EXPECT_TRUE(Conexao()->ExecSQLScalar(QStringLiteral("SELECT VALSEN FROM ZV_USU WHERE APEUSU = '%1'").arg(nome)).isNull());
    EXPECT_FALSE(VerificaSenhaExpirada(nome));
    EXPECT_TRUE(ValidaSenhaUsuario(nome, "Nova7x5k"));
}

TEST_F(AlteracaoSenha, FalhaNoBancoMantemSenhaDoPrograma)
{
    // A login the session may not alter: the program password changes, the message says so.
    const QString nome = CriaUsuario(false);
    ExecutaComoSuperusuario(s_banco, QStringLiteral("CREATE ROLE \"%1\" LOGIN SUPERUSER PASSWORD 'Antiga99'").arg(nome));
    m_login.clear();
    const QString r = AlteraSenhaSistema(nome, "Nova7x5k");
    ExecutaComoSuperusuario(s_banco, QStringLiteral("DROP ROLE \"%1\"").arg(nome));
    EXPECT_TRUE(r.startsWith("A senha no sistema foi alterada. \r\nMas não foi possível alterar a senha no banco!\r\n\r\n"))
        << r.toStdString();
    EXPECT_TRUE(ValidaSenhaUsuario(nome, "Nova7x5k"));
}

TEST_F(Usuarios, ManutencaoEContaDiferenca)
{
    QList<TMensagemMostrada> vistas;
    DefineRespostaMensagens([&](const TMensagemMostrada& m) { vistas << m; return idOK; });
    EXPECT_FALSE(VerificaManutencao());
    Conexao()->ExecSQL("UPDATE ZV_IDF SET MANUT = 'T'");
    EXPECT_TRUE(VerificaManutencao());
    Conexao()->ExecSQL("DELETE FROM ZV_IDF");
    EXPECT_TRUE(VerificaManutencao());
    ASSERT_EQ(vistas.size(), 2);
    EXPECT_EQ(vistas[0].mensagem, "O sistema está em manutenção. Tente novamente mais tarde.");
    EXPECT_EQ(vistas[1].mensagem, "Erro na verificação de manutenção!");

    vistas.clear();
    Conexao()->ExecSQL("UPDATE ZV_USU SET FILDIF = '001', SEQDIF = '5', TIPDIF = 'C' WHERE APEUSU = 'GERENTE'");
    Conexao()->ExecSQL("UPDATE ZV_USU SET FILDIF = '001', SEQDIF = '5' WHERE APEUSU = 'CAIXA'");
    EXPECT_TRUE(VerificaContaDiferenca(" GERENTE "));
    EXPECT_FALSE(VerificaContaDiferenca("CAIXA"));
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_EQ(vistas[0].mensagem, "Usuário CAIXA sem conta diferença. Verifique no cadastro de usuários.");
    EXPECT_EQ(vistas[0].titulo, "Aviso.");
    DefineRespostaMensagens(nullptr);
}
