// The NF-e correction letters of an open note in "Manutenção de Notas": "Inclui" refused for
// a note that is not an NF-e or not authorised, a letter written in the letter dialog that goes
// through each channel's stand-in (branch middleware, exchange folder) and lands in ZV_CEE,
// and "Imprimir Carta" by channel, with its success and failure.
#include "ZVCGrade.h"
#include "ZVFCDCEE.h"
#include "ZVTEmissorNFe.h"
#include "ZVTServidorMiddleware.h"
#include "ZVTesteCorrecaoNota.h"
#include "ZVURetornoNFE.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <nlohmann/json.hpp>

using namespace ZVControles;

namespace {
QByteArray ConteudoCarta(const QString& protocolo, const QString& data)
{
    nlohmann::ordered_json c;
    c["str"] = protocolo.toStdString();
    c["date"] = data.toStdString();
    return QByteArray::fromStdString(c.dump());
}

class CartasDaNota : public JanelaCorrecaoNota {
protected:
    void SetUp() override
    {
        JanelaCorrecaoNota::SetUp();
        const auto& c = ZVTestConfig::Get();
        ServidorConexao = QStringLiteral("%1:%2").arg(c.host).arg(c.port);
        BaseConexao = s_banco;
        ApelidoUsuario = c.owner;
        SenhaBanco = c.ownerPassword;
        SessaoMiddleware = 0;
        TRetornoNFE::PausaEspera = 10;
        Sql("UPDATE TD_FIL SET PATNFE = " + QuotedStr(pasta.path()) + ", CGCFIL = '11.222.333/0001-81', "
            "IP_MIDDLE = '127.0.0.1', PORTA_MIDDLE = " + QuotedStr(servidor.Porta()) + " WHERE CODFIL = '001'");
    }
    void TearDown() override
    {
        TfrmCartaCorrecao::AoMostrar = nullptr;
        TRetornoNFE::PausaEspera = 3000;
        EXPECT_TRUE(servidor.Falhas().isEmpty()) << servidor.Falhas().join('\n').toStdString();
        JanelaCorrecaoNota::TearDown();
    }
    // The channel is read when the window is made: a new window for each.
    void Canal(int sisdfe)
    {
        Sql(QStringLiteral("UPDATE ZV_CFG SET SISDFE = %1").arg(sisdfe));
        if (janela)
            janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString Cartas() { return Valor("SELECT string_agg(INDEMI || '|' || PROTOC || '|' || TEXTOC, ',' ORDER BY SEQUEN) "
                                    "FROM ZV_CEE WHERE SEQVEN = '     11401'"); }

    QTemporaryDir pasta;
    TServidorMiddleware servidor;
};
class CartasPorCanal : public CartasDaNota {};
class ImpressaoDaCarta : public CartasDaNota {};
} // namespace

TEST_F(CartasDaNota, InclusaoRecusadaSemNFeAutorizada)
{
    const struct {
        const char* serie;
        const char* ecf;
        const char* numero;
        const char* mensagem;
    } casos[] = {
        {"S9", "2", "8924", "Inclusão não permitida.\r\nMotivo: modelo da Nota não definido com NF-e."},
        {"N1", "1", "11402", "Inclusão não permitida.\r\nMotivo: necessário que NF-e esteja autorizada."},
    };
    int dialogos = 0;
    TfrmCartaCorrecao::AoMostrar = [&dialogos](TfrmCartaCorrecao& f) {
        ++dialogos;
        f.reject();
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        mensagens.clear();
        Abre(QString::fromLatin1(c.numero), QString::fromLatin1(c.serie), QString::fromLatin1(c.ecf));
        ASSERT_TRUE(janela->NotaAberta()) << mensagens.join('\n').toStdString();
        janela->btIncluiCarta->click();
        EXPECT_EQ(mensagens, QStringList{QString::fromUtf8(c.mensagem)});
    }
    // The SAT coupon is refused by its model even once authorised.
    Sql("UPDATE ZV_VEN SET FLGNFE = '1' WHERE SEQUEN = '      8924'");
    mensagens.clear();
    Abre("8924", "S9", "2");
    janela->btIncluiCarta->click();
    EXPECT_EQ(mensagens.size(), 1);
    EXPECT_EQ(dialogos, 0);
}

// A letter written in the dialog, through the middleware and then the exchange folder.
TEST_F(CartasPorCanal, CartaPorCadaCanalChegaAoZV_CEE)
{
    TfrmCartaCorrecao::AoMostrar = [](TfrmCartaCorrecao& f) {
        f.mmTEXTOC->setPlainText(QStringLiteral("Correção do bairro do destinatário"));
        f.sb_Ok->click();
        if (f.isVisible())
            f.reject();
    };
    Canal(0);
    servidor.Responde("TNFeAPI/CartaCorrecao",
                      TServidorMiddleware::Resposta(false, "1", "", ConteudoCarta("135260000114001", "18/12/2026 09:00:00")));
    servidor.Responde("TNFeAPI/ImprimeEventoNFe", TServidorMiddleware::Resposta(false, "1", "Impresso"));
    Abre();
    janela->btIncluiCarta->click();
    EXPECT_EQ(Cartas().toStdString(), "S|135260000114001|Correcao do bairro do destinatario") << mensagens.join('\n').toStdString();
    EXPECT_EQ(dm->qrCartaConsulta->RecordCount(), 1) << "the list reopened with the letter";

    // The issuing program names its files by the series' external code, digits only.
    Sql("UPDATE TD_SER SET SEREXT = '1' WHERE CODSER = 'N1'");
    Canal(1);
    TEmissorNFe emissor(pasta.path());
    emissor.Responde("cc", {"<versao>1.00", "<cstat>2", "<nprot>135260000114002", "<data>18/12/2026 10:00:00",
                            "<xmotivo>135 Evento registrado e vinculado a NF-e"});
    Abre();
    janela->btIncluiCarta->click();
    EXPECT_TRUE(emissor.Falhas().isEmpty()) << emissor.Falhas().join('\n').toStdString();
    EXPECT_EQ(Cartas().toStdString(), "S|135260000114001|Correcao do bairro do destinatario,"
                                      "S|135260000114002|Correcao do bairro do destinatario")
        << mensagens.join('\n').toStdString();
}

// "Imprimir Carta": nothing without a letter; refused on the exchange folder; the middleware's
// answer told either way; the password never in a message.
TEST_F(ImpressaoDaCarta, ImpressaoDaCartaPorCanal)
{
    Canal(0);
    Abre();
    janela->btImprimirCarta->click();
    EXPECT_TRUE(mensagens.isEmpty()) << "no letter: nothing happens";
    Sql("INSERT INTO ZV_CEE (CODFIL, SEQUEN, DATINC, INDEMI, TEXTOC, DATREG, PROTOC, FILVEN, SEQVEN) VALUES "
        "('001', '    114001', '2026-12-17 09:00:00', 'S', 'Correção do CEP', '2026-12-17 09:01:00', "
        "'135260000114009', '001', '     11401')");
    Abre();
    servidor.Responde("TNFeAPI/ImprimeEventoNFe", TServidorMiddleware::Resposta(false, "1", "Impresso"));
    servidor.Responde("TNFeAPI/ImprimeEventoNFe", TServidorMiddleware::Resposta(true, "0", "Impressora desligada"));
    janela->btImprimirCarta->click();
    janela->btImprimirCarta->click();
    EXPECT_EQ(mensagens, (QStringList{"Impressão realizada com sucesso.",
                                      "Não foi possível imprimir a Carta de Correção.\r\nMotivo: Impressora desligada"}));
    EXPECT_EQ(titulos, (QStringList{"Informação", "Erro"}));
    const auto servicos = servidor.Servicos();
    ASSERT_EQ(servicos.size(), 2);
    const auto dados = nlohmann::ordered_json::parse(servicos[0].dados.toStdString());
    EXPECT_EQ(dados["ProtocoloEvento"], "135260000114009");
    EXPECT_EQ(dados["Numero"], 11401);
    for (const QString& m : mensagens)
        EXPECT_FALSE(m.contains(SenhaBanco));

    Canal(1);
    mensagens.clear();
    Abre();
    janela->btImprimirCarta->click();
    EXPECT_EQ(mensagens, QStringList{"Opção não disponível para Mensageria Emite NF-e."});
    EXPECT_EQ(servidor.Servicos().size(), 2) << "nothing sent";
}
