// The NF-e exchange folder: file names, request bytes, the housekeeping of old files, the
// answer format and the wait, against the issuing-program stand-in.
#include "ZVTEmissorNFe.h"
#include "ZVTesteNFe.h"
#include "ZVURetornoNFE.h"
#include "ZVURetornoStatusNFE.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Fourteen digits, the full width of the CNPJ part of a file name, so it enters the names without
// padding.
const QString Cnpj = QStringLiteral("11222333000181");
}

// Googletest builds a new fixture object for each test, so each one gets an empty folder of its
// own. The pause between waiting rounds is static in TRetornoNFE and shared by the whole process,
// which is why it is set before and put back after every test.
class RetornoNFe : public ::testing::Test {
protected:
    void SetUp() override
    {
        // At 20 ms a wait of thirty rounds takes about 0.6 s; at the 3000 ms restored in TearDown
        // it would take 90 s.
        TRetornoNFE::PausaEspera = 20;
        pasta = dir.path();
    }
    void TearDown() override { TRetornoNFE::PausaEspera = 3000; }
    // A file that can't be opened gives the marker "<ausente>", so a missing file is never
    // mistaken for an empty one in a comparison.
    QByteArray Bytes(const QString& nome) const
    {
        QFile f(QDir(pasta).filePath(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    }
    void Grava(const QString& nome, const QByteArray& conteudo) const
    {
        QFile f(QDir(pasta).filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    QStringList Arquivos() const { return QDir(pasta).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir;
    QString pasta;
};

TEST_F(RetornoNFe, NomesPreenchemComZerosEGuardamPartesLongas)
{
    // The name is the prefix, the CNPJ in 14 positions, the series in 3 and the number in 9: "1"
    // becomes 001 and "4711" becomes 000004711. Outer spaces are trimmed first, and the
    // inutilização id takes 10 positions. The widths are minimums, so the series 1234 and a number
    // of ten digits stay whole.
    EXPECT_EQ(TRetornoNFE::NomeConsultaStatus(Cnpj, "1", "4711"), "cs11222333000181001000004711");
    EXPECT_EQ(TRetornoNFE::NomeCancelamento(Cnpj, " 1 ", "4711 "), "canc11222333000181001000004711");
    EXPECT_EQ(TRetornoNFE::NomeCartaCorrecao(Cnpj, "1", "4711"), "cc11222333000181001000004711");
    EXPECT_EQ(TRetornoNFE::NomeInutilizacao(Cnpj, "25"), "inut112223330001810000000025");
    EXPECT_EQ(TRetornoNFE::NomeConsultaStatus("123", "1234", "1234567890"), "cs0000000000012312341234567890");
}

TEST_F(RetornoNFe, ParteDeNomeQueNaoEDigitoERecusadaSemGravarNada)
{
    // Separators, letters, an inner space and a minus sign are refused. " 1 " passes in the naming
    // test because outer spaces are trimmed before the digits are checked.
    for (const QString& valor : {QStringLiteral("../../etc"), QStringLiteral("1/2"), QStringLiteral("12a"),
                                 QStringLiteral("1 2"), QStringLiteral("-1")}) {
        SCOPED_TRACE(valor.toStdString());
        const TFalha f = Falha([&] { TRetornoNFE::EscreveCancelamento(pasta, Cnpj, valor, "4711", "justificativa longa"); });
        EXPECT_TRUE(f.houve);
        EXPECT_TRUE(f.mensagem.contains("\"" + valor + "\"")) << f.mensagem.toStdString();
        EXPECT_TRUE(Falha([&] { TRetornoNFE::EscreveInutilizacao(pasta, valor, "35", "24", Cnpj, "1", "1", "1", "j"); }).houve);
        EXPECT_TRUE(Falha([&] { TRetornoNFE::LeRetornoStatus(pasta, valor, "1", "1"); }).houve);
    }
    EXPECT_TRUE(Arquivos().isEmpty());
    // The parent folder is checked as well, because a value with "../" used in a path would have
    // put the file outside the exchange folder.
    EXPECT_TRUE(QDir(dir.path() + "/..").entryList({"*.erp"}).isEmpty());
}

TEST_F(RetornoNFe, PedidosGravadosByteAByte)
{
    TRetornoNFE::EscreveConsultaStatus(pasta, Cnpj, "1", "4711", 0);
    EXPECT_EQ(Bytes("cs11222333000181001000004711.erp"),
              "<versao>1.00\r\n<cnpj>11222333000181\r\n<serie>1\r\n<nnf>4711\r\n<tpconsulta>0\r\n");
    // Query type 2 writes no tpconsulta line, while 0 and 1 are written as they are.
    TRetornoNFE::EscreveConsultaStatus(pasta, Cnpj, "1", "4712", 2);
    EXPECT_EQ(Bytes("cs11222333000181001000004712.erp"), "<versao>1.00\r\n<cnpj>11222333000181\r\n<serie>1\r\n<nnf>4712\r\n");

    // The cancellation and the inutilização start with a UTF-8 byte order mark; the status query
    // and the correction letter don't. The trimmed series and number go into both the file name
    // and the content.
    TRetornoNFE::EscreveCancelamento(pasta, Cnpj, " 1", "4711 ", "  Cliente desistiu da compra  ");
    EXPECT_EQ(Bytes("canc11222333000181001000004711.erp"),
              "\xEF\xBB\xBF<versao>1.01\r\n<cnpj>11222333000181\r\n<serie>1\r\n<nnf>4711\r\n"
              "<xJust>Cliente desistiu da compra\r\n");

    TRetornoNFE::EscreveInutilizacao(pasta, "25", "35", "24", Cnpj, "1", "4711", "4711", "Numeração pulada");
    EXPECT_EQ(Bytes("inut112223330001810000000025.erp"),
              "\xEF\xBB\xBF<versao>1.00\r\n<id>25\r\n<cuf>35\r\n<ano>24\r\n<cnpj>11222333000181\r\n<serie>1\r\n"
              "<nnfini>4711\r\n<nnffim>4711\r\n<xJust>Numera\xC3\xA7\xC3\xA3o pulada\r\n");

    // The last argument counts from 1 and idsre from 0: sequence 1 is written as 0 and sequence 2
    // as 1.
    TRetornoNFE::EscreveCartaCorrecao(pasta, Cnpj, "1", "4711", "Correção do endereço", 1);
    EXPECT_EQ(Bytes("cc11222333000181001000004711.erp"),
              "<versao>1.00\r\n<cnpj>11222333000181\r\n<serie>1\r\n<nnf>4711\r\n"
              "<xcorrecao>Corre\xC3\xA7\xC3\xA3o do endere\xC3\xA7o\r\n<idsre>0\r\n");
    TRetornoNFE::EscreveCartaCorrecao(pasta, Cnpj, "1", "4711", "Outra", 2);
    EXPECT_TRUE(Bytes("cc11222333000181001000004711.erp").endsWith("<xcorrecao>Outra\r\n<idsre>1\r\n"));
}

TEST_F(RetornoNFe, NovoPedidoApagaOsArquivosAntigosDaMesmaNota)
{
    const QString base = "cs11222333000181001000004711";
    // A finished answer (.stat.ok) is removed too, so nothing left from an earlier request can
    // pass for the reply to the new one. Number 4712 differs in its last digit alone and has to
    // survive.
    for (const char* ext : {".erp", ".stat", ".ok", ".erro", ".stat.ok"})
        Grava(base + ext, "antigo");
    Grava("cs11222333000181001000004712.stat.ok", "outra nota");
    TRetornoNFE::EscreveConsultaStatus(pasta, Cnpj, "1", "4711", 1);
    EXPECT_EQ(Arquivos(), QStringList({base + ".erp", "cs11222333000181001000004712.stat.ok"}));
    EXPECT_TRUE(Bytes(base + ".erp").endsWith("<tpconsulta>1\r\n"));
}

TEST_F(RetornoNFe, RespostaLidaPorTagExataComContinuacaoDoMotivo)
{
    // Tags are compared exactly: CSTAT is not cstat, so Status stays empty, and dataemissao does
    // not fill Data. The line with the unknown tag is dropped, but the untagged line after it
    // still joins the motive, with no space between.
    const auto r = TRetornoNFE::InterpretaRetorno(
        "\xEF\xBB\xBF<versao>1.00\r\n<cnpj>11222333000181\r\n<serie>1\r\n<nnf>4711\r\n<CSTAT>9\r\n<dataemissao>01/02/2024\r\n"
        "<data>05/02/2024\r\n<nprot>135240000000001\r\n<chnfe>35240211222333000181550010000047111000047110\r\n"
        "<xmotivo>135 Evento registrado\r\n<outra>ignorada\r\ne vinculado a NF-e\r\n");
    EXPECT_EQ(r->Versao, "1.00");
    EXPECT_EQ(r->CNPJ, Cnpj);
    EXPECT_EQ(r->Serie, "1");
    EXPECT_EQ(r->Numero, "4711");
    EXPECT_EQ(r->Status, "");
    EXPECT_EQ(r->Data, "05/02/2024");
    EXPECT_EQ(r->Protocolo, "135240000000001");
    EXPECT_EQ(r->Chave, "35240211222333000181550010000047111000047110");
    EXPECT_EQ(r->Motivo, "135 Evento registradoe vinculado a NF-e");
    EXPECT_EQ(r->CodigoMotivo(), 135);

    // Bare line feeds work as well as CR LF, text before the first tag is skipped, and a motive
    // that doesn't start with digits gives code 0.
    const auto s = TRetornoNFE::InterpretaRetorno("antes\n<xmotivo>  Rejeição: número já inutilizado  \n<cstat>2\n");
    EXPECT_EQ(s->Motivo, QString::fromUtf8("Rejeição: número já inutilizado"));
    EXPECT_EQ(s->Status, "2");
    EXPECT_EQ(s->CodigoMotivo(), 0);
}

TEST_F(RetornoNFe, RespostaQueChegaDepoisEEncontradaERenomeada)
{
    TEmissorNFe emissor(pasta, 5);
    emissor.Responde("cs", {"<cstat>1", "<xmotivo>100 Autorizado o uso da NF-e"}, 70);
    TRetornoNFE::EscreveConsultaStatus(pasta, Cnpj, "1", "4711", 0);
    QElapsedTimer t;
    t.start();
    const auto r = TRetornoNFE::LeRetornoStatus(pasta, Cnpj, "1", "4711");
    ASSERT_TRUE(r);
    EXPECT_GE(t.elapsed(), 70);
    EXPECT_EQ(r->Status, "1");
    EXPECT_EQ(r->CodigoMotivo(), 100);
    // The request is gone and the answer has been renamed, so a later read can't take the same
    // answer as a new one.
    EXPECT_EQ(Arquivos(), QStringList({"cs11222333000181001000004711.stat.ok"}));
    EXPECT_TRUE(emissor.Falhas().isEmpty()) << emissor.Falhas().join('\n').toStdString();
}

TEST_F(RetornoNFe, SemRespostaDepoisDeTrintaRodadasNaoHaRetorno)
{
    TRetornoNFE::EscreveCancelamento(pasta, Cnpj, "1", "4711", "justificativa longa o bastante");
    QElapsedTimer t;
    t.start();
    // Running out of rounds gives an empty result, not an exception, and the unanswered request
    // stays in the folder.
    EXPECT_FALSE(TRetornoNFE::LeRetornoCancelamento(pasta, Cnpj, "1", "4711"));
    EXPECT_GE(t.elapsed(), 30 * 20);
    EXPECT_EQ(Arquivos(), QStringList({"canc11222333000181001000004711.erp"}));
}

TEST_F(RetornoNFe, PastaAusenteOuInexistente)
{
    const QString naoInformado = "TRetornoNFE: Caminho de integração com NF-e (PATNFE) não informado!";
    const QString naoExiste = "TRetornoNFE: Caminho de integração com NF-e (PATNFE) não existe (ou não pode ser acessado)!";
    // A path made of spaces counts as not given. Writers and readers check the folder alike, and a
    // missing folder is reported, not created.
    EXPECT_EQ(Falha([] { TRetornoNFE::EscreveConsultaStatus("  ", Cnpj, "1", "1", 0); }).mensagem, naoInformado);
    EXPECT_EQ(Falha([] { TRetornoNFE::LeRetornoInutilizacao("", Cnpj, "1"); }).mensagem, naoInformado);
    const QString inexistente = pasta + "/nao/existe";
    EXPECT_EQ(Falha([&] { TRetornoNFE::EscreveCartaCorrecao(inexistente, Cnpj, "1", "1", "x", 1); }).mensagem, naoExiste);
    EXPECT_EQ(Falha([&] { TRetornoNFE::LeRetornoCartaCorrecao(inexistente, Cnpj, "1", "1"); }).mensagem, naoExiste);
}
