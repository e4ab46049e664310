// The Sintegra writer against the real server: the file of a small month compared byte for
// byte with its golden file, the per-state files of a branch in Santa Catarina, the work
// tables left empty for every session, two sessions filling at once, and a file that cannot
// be written.
#include "ZVTesteSintegra.h"

#include "ZVDSintegra.h"
#include "ZVUMensagem.h"

#include <QDir>
#include <QTemporaryDir>

using namespace ZVSintegraTeste;

namespace {
// The directory macro must be defined by the build as a string literal, since it is joined to the
// slash at compile time.
QString Golden(const char* nome) { return QStringLiteral(ZV_SINTEGRA_GOLDEN_DIR "/") + QString::fromLatin1(nome); }

// The scenario is loaded once and shared by the tests of the suite, while the message list and the
// temporary folder are new for each test because GoogleTest builds a fixture object per test.
class SintegraArquivo : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        // This static method hides the one of the base class, so the base has to be called
        // explicitly, and before the scenario, which needs the connection.
        ZVDatabaseTest::SetUpTestSuite();
        CriaCenario(Conexao());
    }

protected:
    void SetUp() override
    {
        // Message boxes are recorded in order and answered with yes, so a run never waits for a
        // person. The handler captures this fixture, so TearDown must remove it before the object
        // is destroyed.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas << m.mensagem;
            return idYes;
        });
    }
    void TearDown() override { DefineRespostaMensagens(nullptr); }

    // Rows of the work tables that any session committed (none should remain).
    qint64 LinhasTrabalho()
    {
        // Counts through the test's own connection, which cannot see rows another session has not
        // committed. The result is one sum over six tables, so a failure does not tell which table
        // kept rows.
        qint64 n = 0;
        for (const char* t : {"TW_VEN_FIS", "TW_IVE_FIS", "TW_COM_FIS", "TW_ICO_FIS", "TW_FIS_75", "TW_INV_FIS"})
            n += Conexao()->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t)).toLongLong();
        return n;
    }

    QStringList caixas;
    QTemporaryDir pasta;
};
}  // namespace

TEST_F(SintegraArquivo, ArquivoDoMesIgualAoModelo)
{
    const QString nome = pasta.filePath(QStringLiteral("SINT.TXT"));
    TSintegra s(Opcoes(s_banco, QStringLiteral("091"), nome));
    ASSERT_TRUE(s.Gera()) << caixas.join(QLatin1Char('|')).toStdString();
    // Comparing the whole list also proves that no other box, such as a question, came up during
    // the run.
    EXPECT_EQ(caixas, QStringList{QStringLiteral("Arquivo \"") + nome + QStringLiteral("\" gerado com sucesso.")});
    const QByteArray gerado = LeArquivo(nome);
    // Setting this variable renews the golden file from the current output. The inner scope closes
    // the file before it is read below, so in such a run the comparison only reads back what was
    // just written.
    if (qEnvironmentVariableIsSet("ZV_SINTEGRA_GRAVA_MODELO")) {
        QFile f(Golden("sintegra_091.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(gerado);
    }
    EXPECT_EQ(gerado, LeArquivo(Golden("sintegra_091.txt")));
    for (const QByteArray& linha : gerado.split('\n'))
        if (!linha.isEmpty())
            EXPECT_EQ(linha.size(), 127) << linha.toStdString();  // 126 and the carriage return
    EXPECT_EQ(LinhasTrabalho(), 0);
}

TEST_F(SintegraArquivo, FilialDeSantaCatarinaGeraUmArquivoPorEstado)
{
    const QString nome = pasta.filePath(QStringLiteral("SC.TXT"));
    TOpcoesSintegra o = Opcoes(s_banco, QStringLiteral("092"), nome);
    // Only the purchases stay on, so each file holds a single document record.
    o.vendas = o.fretes = o.reg54 = o.reg60I = o.reg60D = o.reg60R = false;
    TSintegra s(o);
    ASSERT_TRUE(s.Gera()) << caixas.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(caixas, QStringList{QStringLiteral("Arquivos do Sintegra gerados com sucesso.")});
    // The main file comes first; the state's file takes the same name with _RS before the
    // extension.
    EXPECT_EQ(s.ArquivosGerados(), (QStringList{nome, pasta.filePath(QStringLiteral("SC_RS.TXT"))}));
    for (const QString& arquivo : s.ArquivosGerados()) {
        SCOPED_TRACE(arquivo.toStdString());
        const QList<QByteArray> linhas = LeArquivo(arquivo).split('\n');
        SCOPED_TRACE(LeArquivo(arquivo).toStdString());
        // 10, 11, one 50 of the purchase from RS, its trailer, and the empty tail after the last CR LF.
        ASSERT_EQ(linhas.size(), 5);
        // The state sits at offset 38, after the type (2), the supplier's number (14), its
        // registration (14) and the date (8).
        EXPECT_TRUE(linhas[2].startsWith("5033444555000100") && linhas[2].mid(38, 2) == "RS") << linhas[2].toStdString();
        EXPECT_TRUE(linhas[3].startsWith("9061987453000992")) << linhas[3].toStdString();
        // Reads as type 50 with 00000001 record, then 99 with 00000004 in all: the 10, the 11, the
        // 50 and this trailer.
        EXPECT_TRUE(linhas[3].contains("50000000019900000004")) << linhas[3].toStdString();
    }
    EXPECT_EQ(LinhasTrabalho(), 0);
}

TEST_F(SintegraArquivo, DuasSessoesVeemSoAsSuasLinhas)
{
    TSintegra a(Opcoes(s_banco, QStringLiteral("091"), pasta.filePath(QStringLiteral("A.TXT"))));
    TOpcoesSintegra ob = Opcoes(s_banco, QStringLiteral("092"), pasta.filePath(QStringLiteral("B.TXT")));
    TSintegra b(ob);
    // The steps are called by hand instead of through Gera so that both transactions stay open,
    // and filled, at the same time.
    a.LimpaTabelasTrabalho();
    b.LimpaTabelasTrabalho();
    TZConnection* ca = a.Dados()->DBSintegra;
    TZConnection* cb = b.Dados()->DBSintegra;
    ca->StartTransaction();
    cb->StartTransaction();
    a.PreencheTabelas(QStringLiteral("%%"));
    b.PreencheTabelas(QStringLiteral("%%"));
    auto conta = [](TZConnection* c, const char* sql) { return c->ExecSQLScalar(QString::fromLatin1(sql)).toLongLong(); };
    // Each session reads its own work rows, in the tables and through the views.
    EXPECT_EQ(conta(ca, "SELECT COUNT(*) FROM TW_VEN_FIS"), 4);
    EXPECT_EQ(conta(ca, "SELECT COUNT(*) FROM TW_COM_FIS"), 2);
    EXPECT_EQ(conta(cb, "SELECT COUNT(*) FROM TW_VEN_FIS"), 0);
    EXPECT_EQ(conta(cb, "SELECT COUNT(*) FROM TW_COM_FIS"), 1);
    EXPECT_EQ(conta(cb, "SELECT COUNT(*) FROM TV_FIS_50C"), 1);
    EXPECT_EQ(conta(ca, "SELECT COUNT(*) FROM TV_FIS_50C"), 1);
    EXPECT_EQ(conta(cb, "SELECT COUNT(*) FROM TV_FIS_75"), 1);
    EXPECT_EQ(conta(ca, "SELECT COUNT(*) FROM TW_INV_FIS"), 1);
    // The test's own connection sees none of them.
    EXPECT_EQ(LinhasTrabalho(), 0);
    ca->Rollback();
    cb->Rollback();
    EXPECT_EQ(LinhasTrabalho(), 0);
}

TEST_F(SintegraArquivo, ArquivoQueNaoPodeSerGravadoEhInformado)
{
    // The folders in this path do not exist, so creating the file fails.
    const QString nome = pasta.filePath(QStringLiteral("nao/existe/SINT.TXT"));
    TSintegra s(Opcoes(s_banco, QStringLiteral("091"), nome));
    EXPECT_FALSE(s.Gera());
    ASSERT_EQ(caixas.size(), 2);
    EXPECT_TRUE(caixas[0].contains(QStringLiteral("Não foi possível criar o arquivo"))) << caixas[0].toStdString();
    EXPECT_EQ(caixas[1], QStringLiteral("Atenção: arquivo \"") + nome + QStringLiteral("\" não foi gerado."));
    // A failed run must still end its transaction and leave no work rows behind.
    EXPECT_FALSE(s.Dados()->DBSintegra->InTransaction());
    EXPECT_EQ(LinhasTrabalho(), 0);
}

TEST_F(SintegraArquivo, ConexaoRecusadaNaoGeraNada)
{
    TOpcoesSintegra o = Opcoes(s_banco, QStringLiteral("091"), pasta.filePath(QStringLiteral("X.TXT")));
    o.senha = QStringLiteral("senha errada");
    // The connection is made in the constructor, so a wrong password stops everything before Gera
    // could be called.
    EXPECT_ANY_THROW(TSintegra s(o));
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("X.TXT"))));
}
