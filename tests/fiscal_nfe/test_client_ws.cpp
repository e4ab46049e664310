// The middleware client against the middleware stand-in: the session request and its
// identifier, the signed envelope as written, the reading of answers, the expired session,
// the errors and their texts, and the settings of the authentication and the time-out.
#include "ZVTServidorMiddleware.h"
#include "ZVTesteNFe.h"
#include "ZVUAPIResult.h"
#include "ZVUClientWS.h"
#include "ZVUEscritorJSON.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// The expected error texts in this file spell this path out in brackets, so a change here has to
// be repeated there.
const QString Caminho = QStringLiteral("TNFeAPI/CancelarNFeSefaz");

// The keys are deliberately not alphabetical: ordered_json keeps the order of insertion, so a
// writer that sorted its members would show up in the envelope test.
nlohmann::ordered_json Dados()
{
    nlohmann::ordered_json d = nlohmann::ordered_json::object();
    // One string carries a slash, a quote, a backslash, a tab and a control character, so a single
    // envelope exercises each of these escapes.
    d["ZETA"] = "a/b\"c\\d\te\x01";
    d["ALFA"] = 4711;
    d["MEIO"] = "ção";
    return d;
}

// The local INI of this test alone (the settings are read from the temporary folder).
class IniPropria {
public:
    // Members are initialised in the order of their declaration, so m_dir is created while TMPDIR
    // still has its old value, and that value is saved before the body replaces it.
    IniPropria() : m_havia(qEnvironmentVariableIsSet("TMPDIR")), m_anterior(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", m_dir.path().toLocal8Bit());
    }
    // A variable that was not set before is removed again, not left empty, since the two differ
    // for code that asks whether it is set. This body runs before m_dir is destroyed, so TMPDIR
    // stops pointing to the folder before the folder goes.
    ~IniPropria()
    {
        if (m_havia)
            qputenv("TMPDIR", m_anterior);
        else
            qunsetenv("TMPDIR");
    }
    // The path is asked for on each call, after the constructor has redirected TMPDIR, so the
    // value goes to the temporary INI.
    void Define(const QString& nome, const QString& valor) { TIniFile(ObtemArquivoIni()).WriteString("Middleware", nome, valor); }

private:
    QTemporaryDir m_dir;
    bool m_havia;
    QByteArray m_anterior;
};

} // namespace

// Googletest builds a new fixture for each test, so the queued answers, the recorded requests and
// the session numbers start afresh. That is why 42 is the first session number in one test after
// another.
class ClientWS : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(servidor.Falhas().isEmpty()) << servidor.Falhas().join('\n').toStdString(); }
    TServidorMiddleware servidor;
};

TEST_F(ClientWS, SessaoLidaDaRespostaEStatusDiferenteDe200DaMenosUm)
{
    EXPECT_EQ(TClientWS::Conecta(servidor.UrlBase(), true), 42);
    ASSERT_EQ(servidor.Requisicoes.size(), 1);
    EXPECT_TRUE(servidor.Requisicoes[0].sessao);

    // Although 201 is a success in HTTP, anything but 200 yields session -1 here without an
    // exception. The service request still goes out, carrying Id -1, and its answer is returned as
    // usual.
    servidor.StatusSessao = 201;
    servidor.Responde(Caminho, TServidorMiddleware::Resposta(false, "3", "ok"));
    // Zero means that no session is open, so the call requests one and writes the number back
    // through this variable.
    qint64 sessao = 0;
    QString resposta;
    TClientWS::ExecutaServico(servidor.UrlBase(), Caminho, resposta, false, Dados(), sessao);
    EXPECT_EQ(sessao, -1);
    // Servicos() leaves the session requests out: by now there have been two of those and one
    // service call.
    ASSERT_EQ(servidor.Servicos().size(), 1);
    EXPECT_EQ(servidor.Servicos()[0].id, -1);
    EXPECT_EQ(resposta, TServidorMiddleware::Resposta(false, "3", "ok"));
}

TEST_F(ClientWS, EnvelopeAssinadoComAOrdemEOsEscapesDoTexto)
{
    servidor.EsperaMembros(Caminho, {"ZETA", "ALFA", "MEIO"});
    servidor.Responde(Caminho, TServidorMiddleware::Resposta(false, "3", ""));
    // Answers for one path queue up and each call takes one, hence two for the two calls below.
    servidor.Responde(Caminho, TServidorMiddleware::Resposta(false, "3", ""));
    qint64 sessao = 7;
    QString resposta;
    TClientWS::ExecutaServico(servidor.UrlBase(), Caminho, resposta, false, Dados(), sessao);
    // With true a session is requested even though 7 is at hand, and its number, 42, replaces 7 in
    // the caller's variable.
    TClientWS::ExecutaServico(servidor.UrlBase(), Caminho, resposta, true, Dados(), sessao);
    EXPECT_EQ(sessao, 42);
    const auto servicos = servidor.Servicos();
    ASSERT_EQ(servicos.size(), 2);
    EXPECT_EQ(servicos[0].id, 7); // an open session is used as it is
    EXPECT_EQ(servicos[1].id, 42);
    const QByteArray parametros = "{\"Id\":42,\"Dados\":{\"ZETA\":\"a\\/b\\\"c\\\\d\\te\\u0001\",\"ALFA\":4711,"
                                  "\"MEIO\":\"\xC3\xA7\xC3\xA3o\"}}";
    // The signature is computed over the exact bytes of the Parametros value, so these must be
    // written once and sent unchanged; Assinatura itself comes after them, outside the signed
    // part.
    EXPECT_EQ(servicos[1].corpo, "{\"Parametros\":" + parametros + ",\"Assinatura\":\""
                                     + TClientWS::Assinatura(parametros).toLatin1() + "\"}");
}

TEST_F(ClientWS, AssinaturaSoDependeDeLetrasEDigitosAscii)
{
    const QString a = TClientWS::Assinatura("{\"Id\":1,\"Dados\":{\"X\":\"ab\"}}");
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(a).hasMatch());
    // Both texts reduce to Id1DadosXab once punctuation and spaces are dropped, so they share one
    // signature.
    EXPECT_EQ(TClientWS::Assinatura("Id 1 Dados X: a-b"), a);
    // The two bytes of ç are dropped as well. The literal is split because "\xA7ab" would be read
    // as a single hexadecimal escape.
    EXPECT_EQ(TClientWS::Assinatura("Id1DadosX\xC3\xA7" "ab"), a);
    EXPECT_NE(TClientWS::Assinatura("{\"Id\":2,\"Dados\":{\"X\":\"ab\"}}"), a);
    // Letters are not folded: ab and aB sign differently.
    EXPECT_NE(TClientWS::Assinatura("{\"Id\":1,\"Dados\":{\"X\":\"aB\"}}"), a);
}

TEST_F(ClientWS, EscritorDeNumeros)
{
    nlohmann::ordered_json v = nlohmann::ordered_json::array();
    v.push_back(-1);
    v.push_back(999999999999999LL);
    // Fifteen digits are written in full, but this number has nineteen and is rounded to fifteen
    // significant ones with an exponent: 1.23456789012345|6789 becomes 1.23456789012346E18.
    v.push_back(1234567890123456789LL);
    v.push_back(1.5);
    v.push_back(0.1);
    v.push_back(true);
    v.push_back(nullptr);
    EXPECT_EQ(EscreveJSON(v), "[-1,999999999999999,1.23456789012346E18,1.5,0.1,true,null]");
}

TEST_F(ClientWS, LeituraDasRespostas)
{
    struct Caso {
        const char* texto;
        bool erro;
        TEnumCodigoRetorno codigo;
        QString mensagem;
    };
    // Member names match in either case, and controle may stand outside result. An error member
    // wins over a result beside it, so cod 1 there still gives crDesconhecido. Line breaks and
    // control characters are removed from its text. The **ABORTE** mark is cut out of the message
    // and, in the last case, is alone what makes the answer an error. The code must match exactly:
    // " 3" with its space is unknown. Without controle the message is the result itself, written
    // again as JSON.
    const Caso casos[] = {
        {"nada disso", true, TEnumCodigoRetorno::crDesconhecido, "Retorno não é um JSON válido. [TClientWS.TrataRetorno]."},
        {"{\"error\":\"Serviço indisponível\"}", true, TEnumCodigoRetorno::crDesconhecido, "Serviço indisponível"},
        {"{\"error\":\"Linha um\\r\\nLinha dois\\u0007\"}", true, TEnumCodigoRetorno::crDesconhecido, "Linha umLinha dois"},
        {"{\"ERROR\":\"Sessão recusada\",\"result\":{\"controle\":{\"cod\":\"1\"}}}", true,
         TEnumCodigoRetorno::crDesconhecido, "Sessão recusada"},
        {"{\"result\":{\"controle\":{\"err\":true,\"cod\":\"-1\",\"msg\":\"Nota inexistente**ABORTE**\"}}}", true,
         TEnumCodigoRetorno::crMenos1, "Nota inexistente"},
        {"{\"controle\":{\"ERR\":false,\"COD\":\"7\",\"msg\":\"sem result\"}}", false, TEnumCodigoRetorno::cr7, "sem result"},
        {"{\"result\":{\"controle\":{\"cod\":\" 3\"}}}", false, TEnumCodigoRetorno::crDesconhecido, ""},
        {"{\"result\":{\"conteudo\":{\"int\":5},\"z\":\"a/b\"}}", false, TEnumCodigoRetorno::crDesconhecido,
         "{\"conteudo\":{\"int\":5},\"z\":\"a\\/b\"}"},
        {"{\"result\":{\"z\":\"**ABORTE**parou\"}}", true, TEnumCodigoRetorno::crDesconhecido, "{\"z\":\"parou\"}"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const auto r = TClientWS::TrataRetorno(QString::fromUtf8(c.texto), true);
        EXPECT_EQ(r->Controle()->Erro, c.erro);
        EXPECT_EQ(r->Controle()->Codigo, c.codigo);
        EXPECT_EQ(r->Controle()->Mensagem, c.mensagem);
    }
    // Valid JSON whose root is an array raises an exception, whereas text that is no JSON at all
    // comes back as a result with Erro set.
    const TFalha f = Falha([] { TClientWS::TrataRetorno("[1,2]", true); });
    EXPECT_TRUE(f.houve);
    EXPECT_TRUE(f.mensagem.endsWith(" [TClientWS.TrataRetorno]")) << f.mensagem.toStdString();
}

TEST_F(ClientWS, LeituraDoConteudo)
{
    const QString texto = "{\"result\":{\"controle\":{\"err\":false,\"cod\":\"1\",\"msg\":\"\"},\"conteudo\":"
                          "{\"int\":9007199254740993,\"str\":\"Texto\",\"curr\":12.34567,\"bool\":true,"
                          "\"date\":\"10/05/2019 14:30:00\",\"livre\":{\"XMLEVENTO\":\"<x/>\"}}}}";
    auto r = TClientWS::TrataRetorno(texto, true);
    const TConteudo* c = r->Conteudo();
    // This is 2^53 + 1, which a double cannot hold; reading it through one would give
    // 9007199254740992.
    EXPECT_EQ(c->Inteiro, 9007199254740993LL);
    EXPECT_EQ(c->Texto, "Texto");
    // Currency keeps four decimals, so 12.34567 is rounded to 12.3457.
    EXPECT_EQ(c->Moeda, Currency::DoReal(12.3457));
    EXPECT_TRUE(c->Logico);
    // Dates are read day first: 10/05/2019 is the 10th of May.
    EXPECT_EQ(c->Data, QDateTime(QDate(2019, 5, 10), QTime(14, 30)));
    ASSERT_TRUE(c->TemLivre);
    EXPECT_EQ(c->Livre.value("XMLEVENTO").toString(), "<x/>");
    // With false the content is left at its defaults while controle is still read. The variable c
    // belongs to the earlier result, so the content is asked for again.
    r = TClientWS::TrataRetorno(texto, false);
    EXPECT_FALSE(r->Conteudo()->TemLivre);
    EXPECT_EQ(r->Conteudo()->Inteiro, 0);
    EXPECT_EQ(r->Controle()->Codigo, TEnumCodigoRetorno::cr1);
}

TEST_F(ClientWS, SessaoExpiradaAbreOutraEReenviaUmaVez)
{
    // The call opens session 42, gets this notice, opens 43 and sends the same data again; the
    // caller sees only the second answer and is left with 43.
    servidor.Responde(Caminho, "{\"error\":\"ID de acesso expirado [Zelvar Middleware].\"}");
    servidor.Responde(Caminho, TServidorMiddleware::Resposta(false, "5", "Cancelada"));
    qint64 sessao = 0;
    const auto r = TClientWS::Executa(servidor.UrlBase(), Caminho, false, Dados(), sessao);
    EXPECT_EQ(r->Controle()->Mensagem, "Cancelada");
    EXPECT_EQ(r->Controle()->Codigo, TEnumCodigoRetorno::cr5);
    EXPECT_EQ(sessao, 43);
    const auto servicos = servidor.Servicos();
    ASSERT_EQ(servicos.size(), 2);
    EXPECT_EQ(servicos[0].id, 42);
    EXPECT_EQ(servicos[1].id, 43);
    EXPECT_EQ(servicos[1].dados, servicos[0].dados);

    // Expired again with the new session: a clear error, no third try.
    servidor.Responde(Caminho, "ID de acesso expirado [Zelvar Middleware].");
    // The notice is recognised as plain text too, not only inside an error member.
    servidor.Responde(Caminho, "ID de acesso expirado [Zelvar Middleware].");
    const TFalha f = Falha([&] { TClientWS::Executa(servidor.UrlBase(), Caminho, true, Dados(), sessao); });
    EXPECT_EQ(f.classe, "Exception");
    EXPECT_TRUE(f.mensagem.startsWith("Erro ao executar serviço [TNFeAPI/CancelarNFeSefaz] : "));
    EXPECT_TRUE(f.mensagem.contains("ID de acesso expirado [Zelvar Middleware]."));
    // Two calls from the first part and two from this one; a third try would make five.
    EXPECT_EQ(servidor.Servicos().size(), 4);
}

TEST_F(ClientWS, FalhasDeConexaoEStatusDeErro)
{
    QTcpServer livre;
    // Port 0 lets the system pick a free port. Its number is read before the close, after which
    // nothing listens there and the connection is refused.
    livre.listen(QHostAddress::LocalHost, 0);
    const QString semServidor = TClientWS::MontaURLBase("127.0.0.1", QString::number(livre.serverPort()));
    livre.close();
    qint64 sessao = 0;
    QString resposta;
    TFalha f = Falha([&] { TClientWS::ExecutaServico(semServidor, Caminho, resposta, true, Dados(), sessao); });
    EXPECT_TRUE(f.mensagem.startsWith(
        "Erro ao executar serviço [TNFeAPI/CancelarNFeSefaz] : Erro ao realizar conexão com o Middleware: "))
        << f.mensagem.toStdString();
    EXPECT_TRUE(f.mensagem.endsWith(" [TClientWS.Conecta]."));

    // A 500 on the session request raises an exception, unlike the 201 that only gives -1.
    servidor.StatusSessao = 500;
    f = Falha([&] { TClientWS::Conecta(servidor.UrlBase(), true); });
    EXPECT_EQ(f.mensagem, "Erro ao realizar conexão com o Middleware: HTTP/1.1 500 Internal Server Error [TClientWS.Conecta].");

    // The session must succeed again, so that the status of the service is what fails. The body is
    // valid JSON, which shows that the status alone decides.
    servidor.StatusSessao = 200;
    servidor.Responde(Caminho, "{}", 500);
    f = Falha([&] { TClientWS::Executa(servidor.UrlBase(), Caminho, true, Dados(), sessao); });
    EXPECT_EQ(f.mensagem, "Erro ao executar serviço [TNFeAPI/CancelarNFeSefaz] : HTTP/1.1 500 Internal Server Error");
}

TEST_F(ClientWS, UsuarioSenhaETempoLimiteVemDaConfiguracao)
{
    IniPropria ini;
    servidor.Usuario = "loja";
    servidor.Senha = "s3cr3t";
    ini.Define("Usuario", "loja");
    ini.Define("Senha", "s3cr3t");
    EXPECT_EQ(TClientWS::Conecta(servidor.UrlBase(), true), 42);

    // A middleware that takes the connection and never answers.
    QTcpServer mudo;
    // The system completes the connection for a listening socket, but no code here reads or
    // answers, so only the time-out ends the wait.
    mudo.listen(QHostAddress::LocalHost, 0);
    ini.Define("TempoLimite", "150");
    qint64 sessao = 0;
    QString resposta;
    const TFalha f = Falha([&] {
        TClientWS::ExecutaServico(TClientWS::MontaURLBase("127.0.0.1", QString::number(mudo.serverPort())), Caminho,
                                  resposta, true, Dados(), sessao);
    });
    EXPECT_EQ(f.mensagem, "Erro ao executar serviço [TNFeAPI/CancelarNFeSefaz] : Erro ao realizar conexão com o "
                          "Middleware: O Middleware não respondeu em 150 milissegundos. [TClientWS.Conecta].");
    EXPECT_EQ(TConfigMiddleware::Le().Senha, "s3cr3t");
}

TEST(ClientWSSemServidor, ConfiguracaoPadraoEUrl)
{
    IniPropria ini;
    const TConfigMiddleware c = TConfigMiddleware::Le();
    EXPECT_EQ(c.Usuario, "zelvar");
    EXPECT_EQ(c.Senha, "580794");
    // A middleware that never answers does not hold the window for ever: 60 seconds unless
    // the INI says otherwise (0 and below are no limit of their own).
    EXPECT_EQ(c.TempoLimite, 60000);
    // The default is no upper bound either: 120000 is taken as it is.
    for (const auto& [valor, esperado] : {std::pair{"150", 150}, std::pair{"0", 60000}, std::pair{"-1", 60000},
                                          std::pair{"120000", 120000}}) {
        ini.Define("TempoLimite", valor);
        EXPECT_EQ(TConfigMiddleware::Le().TempoLimite, esperado) << valor;
    }
    // Outer spaces are trimmed and exactly one slash joins base and path, whether or not the base
    // ends in one.
    EXPECT_EQ(TClientWS::MontaURL(" http://h:1/middleware/rest/ ", "A/B"), "http://h:1/middleware/rest/A/B");
    EXPECT_EQ(TClientWS::MontaURL("http://h:1/middleware/rest", "A/B"), "http://h:1/middleware/rest/A/B");
    EXPECT_EQ(TClientWS::MontaURLBase("10.0.0.5", "8090"), "http://10.0.0.5:8090/middleware/rest/");
}
