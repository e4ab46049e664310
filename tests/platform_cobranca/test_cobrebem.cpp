// Our bank-collection component on its own: the banks it serves and their portfolios, unknown
// layouts and bad files, a slip page whose bar code a bar-code reader decodes, a bank's return
// read with that bank's positions, and the scripted component that fails any member.
#include "ZVCobreBem.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList LeLinhas(const QString& arquivo)
{
    QFile f(arquivo);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
    return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

void GravaLinhas(const QString& arquivo, const QStringList& linhas)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

// A 240-position record: `fundo` everywhere, then each text at its position (from 1).
QString Registro(QChar fundo, std::initializer_list<std::pair<int, const char*>> campos)
{
    QString l(240, fundo);
    for (const auto& [de, texto] : campos)
        l.replace(de - 1, int(qstrlen(texto)), QString::fromLatin1(texto));
    return l;
}

// The Bradesco account with two titles, one to a company with a fine and one to a person.
void PreparaBradesco(TCobreBemConta& c, const QString& pasta)
{
    c.ConfiguraBanco(QStringLiteral("237"), QStringLiteral("09"));
    c.CodigoAgencia = QStringLiteral("0918-3");
    c.NumeroContaCorrente = QStringLiteral("0023700-4");
    c.CodigoCedente = QStringLiteral("2370001");
    c.NomeCedente = QStringLiteral("TARVIX DEMO");
    c.CnpjCpfCedente = QStringLiteral("61987453000148");
    c.LocalPagamento = QStringLiteral("PREFERENCIALMENTE NA REDE BRADESCO OU BRADESCO EXPRESSO");
    c.ArquivoRemessa.Diretorio = pasta;
    c.ArquivoRemessa.Arquivo = QStringLiteral("CB180001.REM");
    c.ArquivoRemessa.Sequencia = 13;
    struct {
        const char *doc, *controle, *nome, *cpf, *cnpj, *vencimento, *valor, *multa, *nosso;
    } titulos[] = {
        {"001/0000091801", "001/    918001", "MERCEARIA D'OESTE LTDA", "", "61987453000229", "10/03/2027", "150,25", "2,00", "00000000123"},
        {"001/0000091802", "001/    918002", "JOAO DA SILVA", "39053344705", "", "15/04/2027", "80,00", "", "00000000124"},
    };
    for (const auto& t : titulos) {
        TCobreBemDocumento& d = c.AdicionaDocumento();
        d.NumeroDocumento = QString::fromUtf8(t.doc);
        d.NumeroControle = QString::fromUtf8(t.controle);
        d.NomeSacado = QString::fromUtf8(t.nome);
        d.CPFSacado = QString::fromLatin1(t.cpf);
        d.CNPJSacado = QString::fromLatin1(t.cnpj);
        d.EnderecoSacado = QStringLiteral("RUA DO COMERCIO, 10");
        d.BairroSacado = QStringLiteral("CENTRO");
        d.CidadeSacado = QStringLiteral("SAO PAULO");
        d.EstadoSacado = QStringLiteral("SP");
        d.CepSacado = QStringLiteral("01310-100");
        d.DataDocumento = QStringLiteral("01/03/2027");
        d.DataVencimento = QString::fromLatin1(t.vencimento);
        d.DataProcessamento = QStringLiteral("01/03/2027");
        d.ValorDocumento = QString::fromLatin1(t.valor);
        d.PercentualMultaAtraso = QString::fromLatin1(t.multa);
        d.NossoNumero = QString::fromLatin1(t.nosso);
        d.AcaoCobrancaRemessa = QStringLiteral("01");
        d.PadroesBoleto.InstrucoesCaixa = QStringLiteral("Não receber após 30 dias do vencimento.");
    }
}

} // namespace

TEST(CobreBemComponente, BancosConhecidosEDesconhecidos)
{
    EXPECT_EQ(BancosCobreBem().size(), 14);
    for (const QString& b : BancosCobreBem()) {
        TCobreBemZelvar c;
        c.ConfiguraBanco(b, QStringLiteral("17"));
        EXPECT_FALSE(c.MascaraContaCorrente.isEmpty()) << b.toStdString();
        EXPECT_EQ(c.CodigoCarteira, QStringLiteral("17"));
        EXPECT_EQ(c.ArquivoRemessa.Layout, QStringLiteral("FEBRABAN240"));
    }
    TCobreBemZelvar c;
    try {
        c.ConfiguraBanco(QStringLiteral("756"), QStringLiteral("1"));
        FAIL() << "banco 756 aceito";
    } catch (const ECobreBem& e) {
        EXPECT_EQ(e.Mensagem(), QStringLiteral("Banco 756 não é atendido pelo componente de cobrança."));
    }
    EXPECT_EQ(c.LayoutsBoleto(3), QStringLiteral("Carne"));
    EXPECT_THROW(c.LayoutsBoleto(4), ECobreBem);
}


TEST(CobreBemComponente, LayoutsDesconhecidosEArquivosRuins)
{
    QTemporaryDir pasta;
    TCobreBemZelvar c;
    PreparaBradesco(c, pasta.path());
    c.ArquivoRemessa.Layout = QStringLiteral("CNAB400");
    try {
        c.GravaArquivoRemessa();
        FAIL();
    } catch (const ECobreBem& e) {
        EXPECT_EQ(e.Mensagem(), QStringLiteral("Layout de arquivo de remessa não suportado: \"CNAB400\"."));
    }
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("CB180001.REM"))));
    // A folder that does not exist: an error and no file.
    c.ArquivoRemessa.Layout = QStringLiteral("FEBRABAN240");
    c.ArquivoRemessa.Diretorio = pasta.filePath(QStringLiteral("nao_existe"));
    EXPECT_THROW(c.GravaArquivoRemessa(), ECobreBem);
    // A remittance is not a return; a missing file says so. Writing over a remittance leaves a
    // neighbour named like a temporary file alone.
    c.ArquivoRemessa.Diretorio = pasta.path();
    GravaLinhas(pasta.filePath(QStringLiteral("CB180001.REM.tmp")), {QStringLiteral("do usuario")});
    GravaLinhas(pasta.filePath(QStringLiteral("CB180001.REM")), {QStringLiteral("anterior")});
    c.GravaArquivoRemessa();
    EXPECT_EQ(LeLinhas(pasta.filePath(QStringLiteral("CB180001.REM.tmp"))), QStringList{QStringLiteral("do usuario")});
    EXPECT_EQ(LeLinhas(pasta.filePath(QStringLiteral("CB180001.REM"))).size(), 10);
    c.ArquivoRetorno.Diretorio = pasta.path();
    c.ArquivoRetorno.Arquivo = QStringLiteral("CB180001.REM");
    EXPECT_THROW(c.CarregaArquivosRetorno(), ECobreBem);
    c.ArquivoRetorno.Arquivo = QStringLiteral("NADA.RET");
    EXPECT_THROW(c.CarregaArquivosRetorno(), ECobreBem);
}


// A slip page rendered as PDF: a bar-code reader finds the Interleaved 2 of 5 code of the title.
TEST(CobreBemComponente, BoletoComCodigoDeBarrasLegivel)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (pdftoppm.isEmpty() || zbarimg.isEmpty())
        GTEST_SKIP() << "pdftoppm ou zbarimg ausente";
    QTemporaryDir pasta;
    TCobreBemZelvar c;
    PreparaBradesco(c, pasta.path());
    c.DocumentosCobranca.removeLast();
    const QString pdf = pasta.filePath(QStringLiteral("boletos.pdf"));
    c.PadroesBoleto.PadroesBoletoImpresso.ArquivoSaida = pdf;
    c.ImprimeBoletos();
    const QStringList texto = c.TextoBoleto(0);
    const QString codigo = texto.last();
    EXPECT_EQ(codigo, CodigoBarrasBoleto(QStringLiteral("237"), QDate(2027, 3, 10), 15025,
                                         CampoLivreBoleto(QStringLiteral("237"), QStringLiteral("0918"), QStringLiteral("0023700"),
                                                          QStringLiteral("09"), QStringLiteral("00000000123"), QString(), QDate())));
    EXPECT_EQ(texto[1], LinhaDigitavelBoleto(codigo));
    ASSERT_EQ(QProcess::execute(pdftoppm, {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf,
                                           pasta.filePath(QStringLiteral("pagina"))}),
              0);
    const QStringList imagens = QDir(pasta.path()).entryList({QStringLiteral("pagina*.png")});
    ASSERT_EQ(imagens.size(), 1);
    QProcess leitor;
    leitor.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), pasta.filePath(imagens[0])});
    ASSERT_TRUE(leitor.waitForFinished(30000));
    EXPECT_EQ(QString::fromLatin1(leitor.readAllStandardOutput()).trimmed(), codigo);
    // No document, no slip.
    c.DocumentosCobranca.clear();
    EXPECT_THROW(c.ImprimeBoletos(), ECobreBem);
}

// An Itaú return: the our-number, portfolio and document come from Itaú's own positions of
// segment T (the same reader as the program's return import).
TEST(CobreBemComponente, RetornoItauComPosicoesDoBanco)
{
    QTemporaryDir pasta;
    GravaLinhas(pasta.filePath(QStringLiteral("ITAU.RET")),
                {Registro(QLatin1Char(' '), {{1, "34100000"}, {19, "61987453000148"}, {73, "TARVIX DEMO"}, {103, "BANCO ITAU SA"},
                                             {143, "2"}}),
                 Registro(QLatin1Char('0'), {{1, "3410001"}, {8, "3"}, {14, "T 06"}, {38, "109123456785"}, {59, "DOC0000001"},
                                             {106, "001/    918001           "}, {214, "03      "}}),
                 Registro(QLatin1Char('0'), {{1, "3410001"}, {8, "3"}, {14, "U 06"}, {78, "000000000015025"}, {138, "0903202710032027"},
                                             {154, "    "}, {181, "                              "}})});
    TCobreBemZelvar c;
    c.ConfiguraBanco(QStringLiteral("341"), QStringLiteral("109"));
    c.ArquivoRetorno.Diretorio = pasta.path();
    c.ArquivoRetorno.Arquivo = QStringLiteral("ITAU.RET");
    c.CarregaArquivosRetorno();
    ASSERT_EQ(c.OcorrenciasCobranca.size(), 1);
    const TCobreBemOcorrencia& o = c.OcorrenciasCobranca[0];
    EXPECT_EQ((QStringList{o.NossoNumero, o.Carteira, o.NumeroDocumento, o.NumeroControle, o.CodigoOcorrencia, o.DataOcorrencia,
                           o.DataCredito}),
              (QStringList{"123456785", "109", "DOC0000001", "001/    918001", "06", "09/03/2027", "10/03/2027"}));
    EXPECT_DOUBLE_EQ(o.ValorPago, 150.25);
    ASSERT_EQ(o.MotivosOcorrencia.size(), 1);
    EXPECT_EQ(o.MotivosOcorrencia[0].Codigo, "03");
    EXPECT_EQ(c.NomeCedente, "TARVIX DEMO");
    // A T record whose value does not read names its line.
    GravaLinhas(pasta.filePath(QStringLiteral("RUIM.RET")),
                {Registro(QLatin1Char(' '), {{1, "34100000"}, {143, "2"}}),
                 Registro(QLatin1Char('0'), {{1, "3410001"}, {8, "3"}, {14, "T 06"}, {82, "ABC"}})});
    c.ArquivoRetorno.Arquivo = QStringLiteral("RUIM.RET");
    try {
        c.CarregaArquivosRetorno();
        FAIL();
    } catch (const ECobreBem& e) {
        EXPECT_TRUE(e.Mensagem().startsWith("Linha 2 do retorno: ")) << e.Mensagem().toStdString();
    }
    // The failed file left the last good read as it was; reading it again replaces it, never adds to it.
    EXPECT_EQ(c.OcorrenciasCobranca.size(), 1);
    EXPECT_EQ(c.NomeBanco, "BANCO ITAU SA");
    c.ArquivoRetorno.Arquivo = QStringLiteral("ITAU.RET");
    c.CarregaArquivosRetorno();
    EXPECT_EQ(c.OcorrenciasCobranca.size(), 1);
}

// The scripted component: each member named fails with its own message, the others work.
TEST(CobreBemComponente, RoteiroFalhaOMembroPedido)
{
    QTemporaryDir pasta;
    const std::pair<const char*, std::function<void(TCobreBemRoteiro&)>> membros[] = {
        {"ConfiguraBanco", [](TCobreBemRoteiro& c) { c.ConfiguraBanco(QStringLiteral("237"), QStringLiteral("09")); }},
        {"LayoutsBoleto", [](TCobreBemRoteiro& c) { c.LayoutsBoleto(1); }},
        {"DefineSequenciaRemessa", [](TCobreBemRoteiro& c) { c.DefineSequenciaRemessa(14); }},
        {"LimpaDocumentos", [](TCobreBemRoteiro& c) { c.LimpaDocumentos(); }},
        {"ConfiguraContaCorrente", [](TCobreBemRoteiro& c) { c.ConfiguraContaCorrente(); }},
        {"GravaArquivoRemessa", [](TCobreBemRoteiro& c) { c.GravaArquivoRemessa(); }},
        {"ImprimeBoletos", [](TCobreBemRoteiro& c) { c.ImprimeBoletos(); }},
        {"CarregaArquivosRetorno", [](TCobreBemRoteiro& c) { c.CarregaArquivosRetorno(); }},
    };
    for (const auto& [nome, chama] : membros) {
        TCobreBemRoteiro c;
        PreparaBradesco(c, pasta.path());
        c.PadroesBoleto.PadroesBoletoImpresso.ArquivoSaida = pasta.filePath(QStringLiteral("b.pdf"));
        c.ArquivoRetorno.Diretorio = pasta.path();
        c.ArquivoRetorno.Arquivo = QStringLiteral("CB180001.RET");
        c.GravaArquivoRemessa();
        QFile::remove(pasta.filePath(QStringLiteral("CB180001.RET")));
        QFile::copy(pasta.filePath(QStringLiteral("CB180001.REM")), pasta.filePath(QStringLiteral("CB180001.RET")));
        c.Falhas = QStringList{QString::fromLatin1(nome)};
        try {
            chama(c);
            FAIL() << nome;
        } catch (const ECobreBem& e) {
            EXPECT_EQ(e.Mensagem(), QStringLiteral("Falha simulada em %1.").arg(QString::fromLatin1(nome)));
        }
        EXPECT_EQ(c.Chamadas.last(), QString::fromLatin1(nome));
    }
    TCobreBemRoteiro c;
    PreparaBradesco(c, pasta.path());
    c.DefineSequenciaRemessa(14);
    c.LimpaDocumentos();
    EXPECT_EQ(c.ArquivoRemessa.Sequencia, 14);
    EXPECT_TRUE(c.DocumentosCobranca.isEmpty());
}
