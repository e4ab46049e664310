// Record signing, the access register and a whole login at the level of the shared
// routines, against the real server.
#include "ZVTestDb.h"
#include "ZVUConfigSeguranca.h"
#include "ZVUCRMD5.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroAcesso.h"
#include "ZVUSEGUR.h"
#include "ZVUSEGURDLL.h"
#include "ZVUSenhas.h"
#include "ZVUSessao.h"
#include "ZVUUsuarios.h"

#include <QFile>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace {

QString Libera(char* c)
{
    const QString r = QString::fromLatin1(c);
    LiberaTextoAssinatura(c);
    return r;
}

QString Hash(int id, int tipo) { return HexMD5(QByteArray::number(id) + ObtemChaveInterna(tipo).toLatin1()); }

// The row signature computed apart: AES-128-ECB, key MD5(key text 0), over the first 16
// characters of the row text's MD5 in hex.
QString AssinaturaEsperada(const QByteArray& linha)
{
    const QByteArray chave = CalculaMD5(ObtemChaveInterna(0));
    const QByteArray bloco = HexMD5(linha).toLatin1().left(16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    unsigned char out[32];
    int n = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(chave.constData()), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, out, &n, reinterpret_cast<const unsigned char*>(bloco.constData()), 16);
    EVP_CIPHER_CTX_free(ctx);
    return QString::fromLatin1(QByteArray(reinterpret_cast<char*>(out), 16).toHex().toUpper());
}

} // namespace

TEST(Assinatura, TabelasEParametros)
{
    const int id = 12345;
    const QByteArray h0 = Hash(id, 0).toLatin1(), h3 = Hash(id, 3).toLatin1(), outro = Hash(id + 1, 0).toLatin1();
    struct Caso { const char* tab; const char* texto; int id; QByteArray hash; const char* caminho; int emp; QString esperado; };
    const Caso casos[] = {
        {"zv_uid", "x", id, h0, "k", 0, "ERRO [Assinatura da zv_uid]: Parâmetro [pTab] inválido: \"zv_uid\"."},
        {"ZV_XYZ", "x", id, h0, "k", 0, "ERRO [Assinatura da ZV_XYZ]: Parâmetro [pTab] inválido: \"ZV_XYZ\"."},
        {"", "x", id, h0, "k", 0, "ERRO [Assinatura da ]: Parâmetro [pTab] inválido: \"\"."},
        {"ZV_PRO", "x", id, h3, "k", 3, "ERRO [Assinatura da ZV_PRO]: Parceiro sem permissão para assinar a tabela [ZV_PRO]."},
        {"ZV_UID", "x", id, h0, "k", 9, "ERRO [Assinatura da ZV_UID]: Parâmetro [pCodemp] inválido: \"9\"."},
        {"ZV_PRO", "", id, h0, "k", 0, "ERRO [Assinatura da ZV_PRO]: Parâmetro [pTexto] não informado."},
        {"ZV_PRO", "x", 0, h0, "k", 0, "ERRO [Assinatura da ZV_PRO]: Parâmetro [pID] não informado."},
        {"ZV_PRO", "x", id, "", "k", 0, "ERRO [Assinatura da ZV_PRO]: Parâmetro [pHashConexao] não informado."},
        {"ZV_PRO", "x", id, h0, "", 0, "ERRO [Assinatura da ZV_PRO]: Parâmetro [pCaminhoChavePrivada] não informado."},
        {"ZV_PRO", "x", id, outro, "k", 0, "ERRO Hash de Conexão não Confere!"},
        {"ZV_UID", "x", id, h0, "k", 3, "ERRO Hash de Conexão não Confere!"},   // kind 0 hash, company 3
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Libera(AssinaTab(c.tab, c.texto, c.id, c.hash.constData(), c.caminho, c.emp)), c.esperado) << c.tab;

    // Accepted: the signature of table + text + company code.
    EXPECT_EQ(Libera(AssinaTab("ZV_PRO", "linha", id, h0.constData(), "k", 0)), AssinaturaEsperada("ZV_PROlinha0"));
    EXPECT_EQ(Libera(AssinaTab("ZV_UID", "linha", id, h3.constData(), "k", 3)), AssinaturaEsperada("ZV_UIDlinha3"));
    EXPECT_EQ(Libera(ObtemVersaoAssinatura()), "5.11");
}

TEST(Assinatura, CifraCodificacaoEHashes)
{
    const QString c = Libera(CriptografaTexto("0123456789ABCDEF0123"));
    EXPECT_EQ(c.size(), 2 * (32 + 1));
    EXPECT_TRUE(c.endsWith("00"));
    EXPECT_EQ(Libera(CalculaHashChave(4, "abc")), HexMD5("abc" + ObtemChaveInterna(4).toLatin1()));
    EXPECT_EQ(Libera(CalculaHashChave(77, "abc")), Libera(CalculaHashChave(0, "abc")));
    EXPECT_EQ(CalculaHashConexao(42), Hash(42, 0));
    for (int i = 0; i < 20; ++i) {
        const int id = Conecta(0);
        EXPECT_GE(id, 0);
        EXPECT_LE(id, 999999998);
    }
    EXPECT_EQ(CodificaTexto("AB").size(), 6);
    EXPECT_EQ(CodificaTexto("ABC").size(), 12);
    EXPECT_NE(CodificaTexto("AB"), CodificaTexto("BA"));
    EXPECT_EQ(QString::fromLatin1(CodificaTextoC("Senha1")), CodificaTexto("Senha1"));
}

TEST(Assinatura, TextoDoRegistroDeSessao)
{
    const QDateTime d(QDate(2026, 3, 5), QTime(7, 8, 9));
    EXPECT_EQ(TextoRegistroSessao(7, " joao ", "caixa01", d, 194, "5.4d-R2", "ZelvarMerkantoTarvix", 4321),
              "7JOAO05/03/2026 07:08:09CAIXA011945.4D-R2ZELVARMERKANTOTARVIX4321");
    EXPECT_EQ(TextoRegistroSessao(7, "JOAO", "CAIXA01  ", QDateTime(), 194, "5.4D-R2", " zelvarmerkantotarvix", 4321),
              "7JOAOCAIXA011945.4D-R2ZELVARMERKANTOTARVIX4321");
}

TEST(Assinatura, RSAComChaveCifrada)
{
    EVP_PKEY* chave = EVP_RSA_gen(1024);
    ASSERT_NE(chave, nullptr);
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, chave, nullptr, nullptr, 0, nullptr, nullptr);
    char* dados = nullptr;
    const long n = BIO_get_mem_data(bio, &dados);
    const QByteArray pem(dados, n);
    BIO_free(bio);

    QTemporaryDir dir;
    const QString caminho = dir.filePath("chvasn1.prv");
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(CifraChavePrivada(pem));
    f.close();

    const int id = 777;
    const QByteArray hash = Hash(id, 0).toLatin1();
    char* assinatura = nullptr;
    EXPECT_EQ(Libera(AssinaturaRSA(id, hash.constData(), "texto assinado", caminho.toLocal8Bit().constData(), &assinatura)), "");
    ASSERT_NE(assinatura, nullptr);
    const QByteArray bytes = QByteArray::fromHex(QByteArray(assinatura));
    EXPECT_EQ(QString::fromLatin1(assinatura), QString::fromLatin1(bytes.toHex().toUpper()));
    LiberaTextoAssinatura(assinatura);

    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestVerifyInit(ctx, nullptr, EVP_md5(), nullptr, chave);
    EXPECT_EQ(EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(),
                               reinterpret_cast<const unsigned char*>("texto assinado"), 14), 1);
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(chave);

    char* nada = nullptr;
    EXPECT_EQ(Libera(AssinaturaRSA(id + 1, hash.constData(), "x", caminho.toLocal8Bit().constData(), &nada)),
              "Hash de Conexão não Confere!");
    EXPECT_TRUE(Libera(AssinaturaRSA(id, hash.constData(), "x", "/nao/existe.prv", &nada))
                    .startsWith("Não foi possível ler a chave privada."));
    EXPECT_EQ(nada, nullptr);

    // Through the session's side.
    CaminhoChavePrivada = caminho;
    IdConexao = QString::number(id);
    EXPECT_EQ(AssinaTextoRSA("abc").size(), 256);
    CaminhoChavePrivada = "/nao/existe.prv";
    EXPECT_THROW(AssinaTextoRSA("abc"), Exception);
}

TEST(Assinatura, VersoesComparadasComoVersoes)
{
    struct Caso { QString a, b; int r; };
    const Caso casos[] = {
        {"10.0", "2.4", 1}, {"5.11", "5.2", 1}, {"5.11", "6,0", -1}, {"2,4", "2.4", 0}, {"2.4", "2.4.0", 0},
        {"9.4", "15", -1}, {"1.0", "5.11", -1},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ComparaVersoes(c.a, c.b), c.r) << c.a.toStdString() << " " << c.b.toStdString();
    EXPECT_THROW(ComparaVersoes("5.x", "1"), EConvertError);
    EXPECT_THROW(ComparaVersoes("", "1"), EConvertError);
}

class RegistroAcesso : public ZVDatabaseTest {
protected:
    static int Linhas(const QString& filtro)
    {
        return Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_UID WHERE " + filtro).toInt();
    }
    static void Registra(TZConnection* c)
    {
        c->StartTransaction();
        try {
            RegistraAcesso("joao", "caixa01", ObtemTextoVersao(), NomeSistema, c, 5, true, 'T');
        } catch (...) {
            c->Rollback();
            throw;
        }
        c->Commit();
    }
};

TEST_F(RegistroAcesso, LinhaAssinadaEFimDasSessoesMortas)
{
    Conexao()->ExecSQL("UPDATE ZV_IDF SET VERSEG = '2,4'");
    const qint64 viva = Conexao()->ExecSQLScalar("SELECT pg_backend_pid()").toLongLong();
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_UID (CODUID, SESSION_ID, TERMIN) VALUES "
                                      "(900001, 2000000001, 'F'), (900002, 2000000002, 'F'), (900003, 2000000003, 'F'), "
                                      "(900004, %1, 'F')").arg(viva));
    Registra(Conexao());
    EXPECT_EQ(Linhas("CODUID BETWEEN 900001 AND 900003 AND TERMIN = 'T'"), 3);
    EXPECT_EQ(Linhas("CODUID = 900004 AND TERMIN = 'F'"), 1);

    TZQuery q(Conexao());
    q.SQL().Add("SELECT * FROM ZV_UID WHERE CODUID < 900000");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("TERMIN").AsString(), "F");
    EXPECT_EQ(q.FieldByName("ASSINS").AsString(), "T");
    EXPECT_EQ(q.FieldByName("USEROS").AsString(), "joao");
    EXPECT_EQ(q.FieldByName("NOMSIS").AsString(), NomeSistema);
    EXPECT_EQ(q.FieldByName("VERSIS").AsString(), ObtemTextoVersao());
    EXPECT_EQ(q.FieldByName("VERBAS").AsInteger(), 194);
    EXPECT_EQ(q.FieldByName("SESSION_ID").AsInteger(), viva);
    const QString texto = TextoRegistroSessao(q.FieldByName("CODUID").AsInteger(), "joao", "caixa01",
                                              q.FieldByName("DATOPE").AsDateTime(), 194, ObtemTextoVersao(), NomeSistema, viva);
    EXPECT_EQ(q.FieldByName("ASSINA").AsString(), AssinaturaEsperada("ZV_UID" + texto.toLatin1() + "0"));
    EXPECT_FALSE(IdConexao.isEmpty());
}

TEST_F(RegistroAcesso, VersaoDoComponenteRecusada)
{
    struct Caso { QString verseg, mensagem; };
    const Caso casos[] = {
        {"", "A versão da REZADAD.dll não foi configurada no banco de dados."},
        {"6,0", "A REZADAD.dll está com uma versão inferior a mínima exigida pelo sistema(6,0)."},
        {"10.0", "A REZADAD.dll está com uma versão inferior a mínima exigida pelo sistema(10.0)."},
        {"cinco", "Except ao Converte versão para numerico."},
    };
    for (const Caso& c : casos) {
        Conexao()->ExecSQL("UPDATE ZV_IDF SET VERSEG = " + QuotedStr(c.verseg));
        try {
            Registra(Conexao());
            ADD_FAILURE() << "aceito: " << c.verseg.toStdString();
        } catch (const EDLLError& e) {
            EXPECT_EQ(e.Message(), c.mensagem);
        }
        EXPECT_EQ(Linhas("1=1"), 0);
        QFile log(ArquivoLogErro());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray conteudo = log.readAll();
        EXPECT_TRUE(conteudo.contains(c.mensagem.toUtf8()) || conteudo.contains(c.mensagem.toLatin1()))
            << c.mensagem.toStdString();
        EXPECT_TRUE(conteudo.contains("RegistraAcesso:"));
    }
    // 5.11 is not below 5.2 as versions are compared.
    Conexao()->ExecSQL("UPDATE ZV_IDF SET VERSEG = '5.2'");
    EXPECT_NO_THROW(Registra(Conexao()));
}

TEST_F(RegistroAcesso, SemAFuncionalidadeASSINS)
{
    Conexao()->ExecSQL("DELETE FROM ZV_FUN WHERE NOMFUN = 'ASSINS'");
    Registra(Conexao());
    EXPECT_EQ(Linhas("ASSINS IS NULL AND ASSINA IS NOT NULL"), 1);
}

// A demo user logs in with its own database login: found, password checked, not expired,
// permissions of the session set, the access registered and signed.
TEST_F(RegistroAcesso, LoginDeUsuarioDemo)
{
    TZConnection* sessao = ConectaBancoTeste(s_banco, "GERENTE", "Tarvix25");
    DefineConexaoPadrao(sessao);
    QString fil, cod, perm;
    EXPECT_TRUE(LocalizaUsuario(" gerente ", fil, cod));
    ASSERT_TRUE(AutenticaUsuario("GERENTE", "Tarvix25", fil, cod, perm));
    EXPECT_EQ(cod, "  1");
    DefinePermissoesSessao(perm);
    EXPECT_TRUE(TemPermissao(1) && TemPermissao(432));
    EXPECT_FALSE(VerificaSenhaExpirada("GERENTE"));
    EXPECT_FALSE(VerificaManutencao());
    Registra(sessao);
    const qint64 pid = sessao->ExecSQLScalar("SELECT pg_backend_pid()").toLongLong();
    EXPECT_EQ(Linhas(QStringLiteral("SESSION_ID = %1 AND TERMIN = 'F' AND USEROS = 'joao'").arg(pid)), 1);

    // A wrong password, an inactive user and an expired password end there.
    EXPECT_FALSE(ValidaSenhaUsuario("GERENTE", "Tarvix26"));
    EXPECT_FALSE(LocalizaUsuario("INATIVO", fil, cod));
    EXPECT_FALSE(ValidaSenhaUsuario("INATIVO", "Tarvix25"));
    EXPECT_TRUE(ValidaSenhaUsuario("EXPIRADO", "Tarvix25"));
    EXPECT_TRUE(VerificaSenhaExpirada("EXPIRADO"));
    EXPECT_EQ(ValidaRegrasSenha("EXPIRADO", "abc", "abc"), "A Senha deve ter no mínimo 6 caracteres!");
    EXPECT_EQ(ValidaRegrasSenha("EXPIRADO", "Expirado9", "Expirado9"), "A senha não pode conter o apelido do usuário!");

    DefineConexaoPadrao(Conexao());
    sessao->Disconnect();
    delete sessao;
}
