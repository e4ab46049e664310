// Our bank-collection component: the masks the account set-up formats with, the slips' bar
// code and typeable line against the database's own slip routines, a FEBRABAN 240 remittance
// written from two documents and turned into the bank's answer, which both the component and
// the program's CNAB 240 return import read back, and a slip page whose bar code a bar-code
// reader decodes.
#include "ZVCobreBem.h"
#include "ZVDCOBBAN.h"
#include "ZVDCOBREBEM.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Builds accounts and titles in memory, lets the component write its files into temporary
// directories, and checks them by column position and against values the test database computes.
// LeLinhas and GravaLinhas carry files as CRLF lines, Trecho cuts columns out of them, and
// RetornoDaRemessa makes the bank's side from the remittance lines alone, so the readers get a
// file the component did not write. The fixture's tests share one connection and the session's
// branch 001. Where they switch features off in ZV_FUN, they do so in a transaction that is rolled
// back.
QStringList LeLinhas(const QString& arquivo)
{
    QFile f(arquivo);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
    // Skipping empty parts removes the piece after the last CRLF, so the list size is the number
    // of records; a blank line inside the file would go unnoticed too.
    return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// ASSERT_TRUE needs a function returning void, which is why this one can use it and LeLinhas uses
// EXPECT_TRUE. A failure leaves only this function; the calling test goes on.
void GravaLinhas(const QString& arquivo, const QStringList& linhas)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

// Takes positions as the bank layouts count them, from 1 and with both ends included: 158 to 163
// becomes mid(157, 6). A line that is too short gives a shorter or empty text, not an error.
QString Trecho(const QString& l, int de, int ate) { return l.mid(de - 1, ate - de + 1); }

// The bank's answer to a remittance as a bank writes it: the header marked as a return, every
// P segment answered by a T (settled, occurrence 06) and its Q by a U paying the full value on
// `pago`, R segments dropped, and the counters of the trailers recomputed.
QStringList RetornoDaRemessa(const QStringList& remessa, const QDate& pago)
{
    QStringList r;
    QString p;
    const QString dia = pago.toString(QStringLiteral("ddMMyyyy"));
    for (const QString& l : remessa) {
        // Index 7 is position 8, the record type: 0 file header, 1 batch header, 3 detail, 5 batch
        // trailer, 9 file trailer. Index 13 below is position 14, the segment letter of a detail.
        const QChar tipo = l[7];
        if (tipo == QLatin1Char('0'))
            r << l.left(142) + QLatin1Char('2') + l.mid(143);
        else if (tipo == QLatin1Char('1'))
            r << l.left(8) + QLatin1Char('T') + l.mid(9);
        else if (tipo == QLatin1Char('3') && l[13] == QLatin1Char('P'))
            p = l;
        else if (tipo == QLatin1Char('3') && l[13] == QLatin1Char('Q')) {
            // The file and batch headers are already in r, so the first T gets 2 - 1 = 1 and its
            // U, numbered with r.size(), gets 2; the second title gets 3 and 4. This holds for one
            // batch per file.
            const QString seq = QString::number(r.size() - 1).rightJustified(5, QLatin1Char('0'));
            // The pieces must add up to 240 characters. Since T leaves out P's positions 59-62,
            // the document number moves from 63-77 to 59-73, the due date from 78-85 to 74-81 and
            // the value from 86-100 to 82-96. The control number goes from 196-220 to 106-130. P
            // has to come before its Q, because p still holds the last P read.
            const QString t = Trecho(p, 1, 8) + seq + QStringLiteral("T 06") + Trecho(p, 18, 58) + Trecho(p, 63, 77)
                + Trecho(p, 78, 85) + Trecho(p, 86, 100) + Trecho(p, 1, 3) + QStringLiteral("00000 ") + Trecho(p, 196, 220)
                + QStringLiteral("09") + Trecho(l, 18, 33) + Trecho(l, 34, 73) + QStringLiteral("0000000000")
                + QString(15, QLatin1Char('0')) + QStringLiteral("0000000000") + QString(17, QLatin1Char(' '));
            // After the 17 leading characters come 60 zeros, so the title's value fills 78-92 and
            // again 93-107, and the payment date fills 138-145 and again 146-153. The rest is
            // zeros and blanks up to 240.
            const QString u = Trecho(p, 1, 8) + QString::number(r.size()).rightJustified(5, QLatin1Char('0'))
                + QStringLiteral("U 06") + QString(60, QLatin1Char('0')) + Trecho(p, 86, 100) + Trecho(p, 86, 100)
                + QString(30, QLatin1Char('0')) + dia + dia + QStringLiteral("    00000000") + QString(15, QLatin1Char('0'))
                + QString(30, QLatin1Char(' ')) + QStringLiteral("000") + QString(27, QLatin1Char(' '));
            // Both lines are built before either is added, since their sequence numbers come from
            // the size of r.
            r << t << u;
        } else if (tipo == QLatin1Char('5'))
            r << l.left(17) + QString::number(r.size()).rightJustified(6, QLatin1Char('0')) + l.mid(23);
        else if (tipo == QLatin1Char('9'))
            r << l.left(23) + QString::number(r.size() + 1).rightJustified(6, QLatin1Char('0')) + l.mid(29);
    }
    // The trailers count themselves. With two titles r holds six lines at the batch trailer, which
    // is the batch's count: its header, four details and the trailer, without the file header. At
    // the file trailer r holds seven, so the file's count is 7 + 1 = 8.
    return r;
}

class ComponenteCobranca : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        // Messages are answered with OK by this handler, so no test of the fixture depends on a
        // user; TearDown takes it away again, because it is set globally and not per test.
        DefineRespostaMensagens([](const TMensagemMostrada&) { return int(idOK); });
        IniciaEstadoSessao();
        // Branch 001 is also the one whose TD_FIL row the tests change or compare with the
        // remittance header.
        FilialAtual = FilialUsuario = QStringLiteral("001");
    }
    void TearDown() override { DefineRespostaMensagens(nullptr); }
    // Gives the single value of a query as text, so that database results compare directly with
    // the component's strings.
    static QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }

    // The Bradesco agreement of the demo company with two titles, one to a company with a fine
    // and one to a person.
    static void PreparaBradesco(TCobreBemConta& c, const QString& pasta)
    {
        // Must come first: the next three lines read the masks that belong to the bank and
        // portfolio chosen here, and AplicaMascara gives an empty text for an empty mask.
        c.ConfiguraBanco(QStringLiteral("237"), QStringLiteral("09"));
        c.CodigoAgencia = AplicaMascara(c.MascaraCodigoAgencia, QStringLiteral("0918"), QStringLiteral("3"));
        c.NumeroContaCorrente = AplicaMascara(c.MascaraContaCorrente, QStringLiteral("0023700"), QStringLiteral("4"));
        c.CodigoCedente = AplicaMascara(c.MascaraCodigoCedente, QStringLiteral("2370001"), QString());
        c.NomeCedente = QStringLiteral("TARVIX DEMO");
        c.CnpjCpfCedente = QStringLiteral("61987453000148");
        c.LocalPagamento = QStringLiteral("PREFERENCIALMENTE NA REDE BRADESCO OU BRADESCO EXPRESSO");
        c.ArquivoRemessa.Diretorio = pasta;
        c.ArquivoRemessa.Arquivo = QStringLiteral("CB180001.REM");
        // This number is expected as "000013" in positions 158-163 of the file header.
        c.ArquivoRemessa.Sequencia = 13;
        // Values, dates and percentages are texts in the Brazilian form, "150,25" and
        // "10/03/2027". Each title fills either cpf or cnpj and leaves the other empty. The second
        // has no fine, yet the remittance test expects an R segment for it as well.
        struct {
            const char *doc, *controle, *nome, *cpf, *cnpj, *vencimento, *valor, *multa, *nosso;
        } titulos[] = {
            {"001/0000091801", "001/    918001", "MERCEARIA D'OESTE LTDA", "", "61987453000229", "10/03/2027", "150,25", "2,00", "00000000123"},
            {"001/0000091802", "001/    918002", "JOAO DA SILVA", "39053344705", "", "15/04/2027", "80,00", "", "00000000124"},
        };
        for (const auto& t : titulos) {
            // d refers to the document held by the account, so filling it here is enough; nothing
            // has to be handed back.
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
};

} // namespace

// AplicaMascara joins number and check digits, without outer blanks, and fills the zeros of the
// mask from the right, leaving separators in place. "0031281" and "7" make eight digits for the
// six of "00000-0", so "312817" stays and gives "31281-7". With "57" and no check digit the 7
// still lands behind the dash, since the mask does not know which part a digit came from. These
// tests need no database and so use no fixture.
TEST(MascarasCobranca, AplicaMascaraECompletaNossoNumero)
{
    struct {
        const char *mascara, *numero, *digitos, *esperado;
    } casos[] = {
        {"0000.00", "1234", "56", "1234.56"},
        {"00000-0", "0031281", "7", "31281-7"},
        {"0000-0", "57", "", "0005-7"},               // shorter than the mask: zeros on the left
        {"000-0", "123456", "7", "456-7"},            // longer: the rightmost digits stay
        {"0000000000.0.00", "1234567", "", "0000001234.5.67"},
        {"", "123", "4", ""},
        {"00000000-0", " 91801 ", " 2 ", "00091801-2"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(AplicaMascara(QString::fromLatin1(c.mascara), QString::fromLatin1(c.numero), QString::fromLatin1(c.digitos)),
                  QString::fromLatin1(c.esperado))
            << c.mascara << " " << c.numero;
    // A letter, an empty number and a decimal point are each refused with an exception. An empty
    // check digit is accepted, as the cases above show, but an empty number is not.
    for (const char* ruim : {"12A4", "", "1.5"})
        EXPECT_THROW(AplicaMascara(QStringLiteral("0000"), QString::fromLatin1(ruim), QString()), EConvertError) << ruim;
    // The number is filled up to the length of the whole mask, separator included: "00000000-0"
    // has ten characters, so "1" becomes nine zeros and a 1. A number longer than the mask is
    // returned uncut, unlike in AplicaMascara.
    EXPECT_EQ(CompletaNossoNumero(QStringLiteral("1"), QLatin1Char('0'), QStringLiteral("00000000-0")), QStringLiteral("0000000001"));
    EXPECT_EQ(CompletaNossoNumero(QStringLiteral("9"), QLatin1Char('9'), QStringLiteral("00000")), QStringLiteral("99999"));
    EXPECT_EQ(CompletaNossoNumero(QStringLiteral("123456"), QLatin1Char('0'), QStringLiteral("00000")), QStringLiteral("123456"));
}

// One table for both: the component's bar code and typeable line are those the database's
// slip routines give for the same title data.
TEST_F(ComponenteCobranca, CodigoDeBarrasIgualAoDoBanco)
{
    // The two Itaú dates lie on either side of the turn of the FEBRABAN due-date factor, which
    // reaches 9999 on 2025-02-21 and starts again at 1000 the next day. 99999999.99 fills all ten
    // digits of the value field and 0.01 is its smallest amount. The last case has no due date.
    struct {
        const char *banco, *agencia, *conta, *carteira, *nosso, *convenio, *vencimento, *valor;
    } casos[] = {
        {"237", "0918", "0023700", "09", "00000000123", "", "2027-03-10", "150.25"},
        {"341", "0057", "12345", "109", "12345678", "", "2025-02-21", "1.00"},
        {"341", "0057", "12345", "109", "12345678", "", "2025-02-22", "99999999.99"},
        {"104", "1565", "000123", "RG", "14000000000000042", "654321", "2026-12-31", "10.10"},
        {"399", "0321", "1234567", "CNR", "123", "7654321", "2027-01-05", "0.01"},
        {"001", "9180", "91801", "17", "1234567000001", "1234567", "", "57.00"},
    };
    for (const auto& c : casos) {
        // An empty text gives an invalid QDate, which goes to the component as it is and to the
        // database as NULL.
        const QDate venc = QDate::fromString(QString::fromLatin1(c.vencimento), Qt::ISODate);
        const QString campo = CampoLivreBoleto(QString::fromLatin1(c.banco), QString::fromLatin1(c.agencia), QString::fromLatin1(c.conta),
                                               QString::fromLatin1(c.carteira), QString::fromLatin1(c.nosso),
                                               QString::fromLatin1(c.convenio), venc);
        // The component takes whole cents. Rounding is needed because a double cannot hold values
        // such as 10.10 exactly, and cutting off the fraction could lose a cent; here the result
        // is 1010.
        const QString codigo = CodigoBarrasBoleto(QString::fromLatin1(c.banco), venc,
                                                  qRound64(QString::fromLatin1(c.valor).toDouble() * 100), campo);
        const QString vencSql = venc.isValid() ? QStringLiteral("TIMESTAMP '%1'").arg(venc.toString(Qt::ISODate)) : QStringLiteral("NULL::TIMESTAMP");
        // The due date, %2, is used twice, for the bar code and for the free field, and the bank,
        // %1, as well. One arg call with all eight texts fills them in a single pass, in the order
        // bank, due date, value, agency, account, portfolio, our-number, agreement.
        const QString sqlCodigo = QStringLiteral("ZV_BOL_CODIGO_BARRAS('%1', %2, %3, ZV_BOL_CAMPO_LIVRE('%1', '%4', '%5', '%6', '%7', '%8', %2))")
                                      .arg(QString::fromLatin1(c.banco), vencSql, QString::fromLatin1(c.valor), QString::fromLatin1(c.agencia),
                                           QString::fromLatin1(c.conta), QString::fromLatin1(c.carteira), QString::fromLatin1(c.nosso),
                                           QString::fromLatin1(c.convenio));
        EXPECT_EQ(codigo.size(), 44) << c.banco;
        EXPECT_EQ(codigo, Valor(QStringLiteral("SELECT ") + sqlCodigo)) << c.banco << " " << c.vencimento;
        // The database's line is made from its own bar code and not from the component's, so the
        // two sides stay independent.
        EXPECT_EQ(LinhaDigitavelBoleto(codigo), Valor(QStringLiteral("SELECT ZV_BOL_LINHA_DIGITAVEL(") + sqlCodigo + QStringLiteral(")")))
            << c.banco;
    }
    // A text that is not a full bar code gives an empty line, not an exception.
    EXPECT_EQ(LinhaDigitavelBoleto(QStringLiteral("123")), QString());
}

// From the agreement to the slip: for every bank the component serves, the bar code of a slip
// set up from an agreement row and a title is the one the database's slip routine gives for
// that title (its raw agency, account, portfolio, our-number and agreement).
TEST_F(ComponenteCobranca, CodigoDeBarrasDoBoletoIgualAoDoTitulo)
{
    QTemporaryDir pasta;
    struct {
        const char *banco, *carteira;
    } casos[] = {{"001", "17"}, {"027", "1"}, {"033", "101"}, {"041", "1"}, {"085", "1"}, {"087", "1"}, {"104", "RG"},
                 {"237", "09"}, {"341", "109"}, {"356", "1"}, {"399", "CNR"}, {"409", "1"}, {"422", "1"}, {"748", "A"}};
    for (const auto& c : casos) {
        // The agreement row carries the check digits 5 and 2 for agency and account, while the SQL
        // below gets only 1234 and 91801. A check digit slipping from the masked values into the
        // free field would therefore show as a difference.
        const QVariantMap cedente{{"CODBCO", c.banco}, {"CARBCO", c.carteira}, {"NUMAGE", "1234"}, {"DIGAGE", "5"},
                                  {"CTACRR", "91801"}, {"DIGCRR", "2"}, {"CONVENIO", "654321"}, {"PRXTIT", "1"},
                                  {"SEQREM", 0}, {"LAYPAD", 0}, {"GERSGR", "T"}};
        const QVariantMap titulo{{"DOCUMENTO", "001/ 000091801"}, {"CONTROLE", "001/    918001"}, {"NOME", "MERCEARIA"},
                                 {"DATVEN", QDate(2027, 3, 10)}, {"VLRPAR", 150.25}, {"NOSNUM", "123"}, {"CODREM", "01"}};
        // A new component for each bank, so that no setting or document of the previous bank is
        // carried over and the slip is always number 0.
        TCobreBemZelvar k;
        ASSERT_TRUE(PreparaContaCobreBem(k, cedente, {}, pasta.filePath(QStringLiteral("R.REM")), false)) << c.banco;
        AdicionaDocumentoCobreBem(k, titulo, cedente, {}, false);
        const QString sql = QStringLiteral("ZV_BOL_CODIGO_BARRAS('%1', TIMESTAMP '2027-03-10', 150.25, "
                                           "ZV_BOL_CAMPO_LIVRE('%1', '1234', '91801', '%2', '123', '654321', TIMESTAMP '2027-03-10'))")
                                .arg(QString::fromLatin1(c.banco), QString::fromLatin1(c.carteira));
        // The slip's texts are found by place: the typeable line is the second entry and the bar
        // code the last. A text added to the slip at either of these ends would move them.
        const QStringList texto = k.TextoBoleto(0);
        EXPECT_EQ(texto.last().toStdString(), Valor(QStringLiteral("SELECT ") + sql).toStdString()) << c.banco;
        EXPECT_EQ(texto[1].toStdString(), Valor(QStringLiteral("SELECT ZV_BOL_LINHA_DIGITAVEL(") + sql + QStringLiteral(")")).toStdString())
            << c.banco;
    }
}

// The remittance the component writes, answered by the bank, reads back through the
// component and through the program's own CNAB 240 import.
TEST_F(ComponenteCobranca, RemessaFebraban240VoltaComoRetorno)
{
    QTemporaryDir pasta;
    TCobreBemZelvar c;
    PreparaBradesco(c, pasta.path());
    c.GravaArquivoRemessa();
    const QStringList remessa = LeLinhas(pasta.filePath(QStringLiteral("CB180001.REM")));
    // An assertion that stops the test, because the checks below index the lines up to the ninth.
    ASSERT_EQ(remessa.size(), 10);  // header, batch header, P Q R twice, two trailers
    for (const QString& l : remessa)
        EXPECT_EQ(l.size(), 240);
    // Position 143 tells a remittance, 1, from a return, 2; RetornoDaRemessa changes exactly this
    // character of the header.
    EXPECT_EQ(Trecho(remessa[0], 143, 143), "1");
    EXPECT_EQ(Trecho(remessa[0], 158, 163), "000013");
    EXPECT_EQ(Trecho(remessa[2], 14, 14) + Trecho(remessa[3], 14, 14) + Trecho(remessa[4], 14, 14), "PQR");
    // 150,25 is written in cents without a separator, 15025, filled with zeros to 15 digits.
    EXPECT_EQ(Trecho(remessa[2], 86, 100), "000000000015025");
    EXPECT_EQ(Trecho(remessa[2], 196, 220).trimmed(), "001/    918001");
    EXPECT_EQ(Trecho(remessa[3], 34, 73).trimmed(), "MERCEARIA D'OESTE LTDA");
    // The 2 in position 66 marks the fine as a percentage, and 75-89 hold 2,00 with two implied
    // decimals, that is 200 filled to 15 digits.
    EXPECT_EQ(Trecho(remessa[4], 66, 66) + Trecho(remessa[4], 75, 89), "2000000000000200");  // fine 2%
    // The batch trailer counts the batch header, the six segments and itself: 1 + 6 + 1 = 8.
    EXPECT_EQ(Trecho(remessa[8], 18, 23), "000008");
    // Without detail record 3 there is no R segment.
    c.ArquivoRemessa.NaoGerarRegistroDetalhe3 = true;
    c.ArquivoRemessa.Arquivo = QStringLiteral("SEM_R.REM");
    c.GravaArquivoRemessa();
    // The same two titles are written again: ten lines less the two R segments.
    EXPECT_EQ(LeLinhas(pasta.filePath(QStringLiteral("SEM_R.REM"))).size(), 8);

    const QString retorno = pasta.filePath(QStringLiteral("RET.TXT"));
    // Made from the first remittance, still in memory with its R segments. The payment date is the
    // day before the first title is due.
    GravaLinhas(retorno, RetornoDaRemessa(remessa, QDate(2027, 3, 9)));

    c.ArquivoRetorno.Diretorio = pasta.path();
    c.ArquivoRetorno.Arquivo = QStringLiteral("RET.TXT");
    // Emptied first, so that the two occurrences expected below can only come from this file.
    c.OcorrenciasCobranca.clear();
    c.CarregaArquivosRetorno();
    ASSERT_EQ(c.OcorrenciasCobranca.size(), 2);
    const TCobreBemOcorrencia& o = c.OcorrenciasCobranca[0];
    EXPECT_EQ(o.CodigoOcorrencia, "06");
    EXPECT_TRUE(o.Pagamento);
    EXPECT_EQ(o.NossoNumero, "00000000123");
    EXPECT_EQ(o.NumeroControle, "001/    918001");
    EXPECT_EQ(o.NumeroDocumento, "001/0000091801");
    // The paid amount comes from the U segment, while the occurrence code and the numbers checked
    // above come from the T; one occurrence joins both lines of a title.
    EXPECT_DOUBLE_EQ(o.ValorPago, 150.25);
    EXPECT_EQ(o.DataCredito, "09/03/2027");
    EXPECT_EQ(c.NomeCedente, "TARVIX DEMO");
    EXPECT_EQ(c.CnpjCpfCedente, "61987453000148");

    // The return's header carries this CNPJ, copied from the remittance, so branch 001 is given
    // the same number before the import reads the file.
    Conexao()->ExecSQL(QStringLiteral("UPDATE TD_FIL SET CGCFIL = '61987453000148' WHERE CODFIL = '001'"));
    TdmCobBan leitor(nullptr, Conexao());
    // The counters are passed to each call and carry the state from line to line, so one object
    // serves the whole file and the lines must go in file order. An empty result means the line
    // was accepted.
    TContadoresRetorno k;
    for (const QString& l : LeLinhas(retorno))
        ASSERT_EQ(leitor.ProcessaLinhaRetorno(l, k), QString()) << l.left(20).toStdString();
    ASSERT_EQ(leitor.Registros().size(), 2);
    // The second record is checked because it shows that the titles are kept apart: its own
    // control number and 80.00, not the first title's 150.25.
    EXPECT_EQ(leitor.Registros()[1].value("IDEEMP").toString(), "001/    918002");
    EXPECT_EQ(leitor.Registros()[1].value("VLRPAG").toDouble(), 80.0);
    EXPECT_EQ(leitor.Registros()[1].value("CODMOV").toInt(), 6);
    EXPECT_TRUE(k.trailerLido);
}

// Each demo agreement, read from the database: the component set up from it and given two
// titles writes a remittance whose header names the branch, and the bank's answer to it is
// accepted by the program's own CNAB 240 return import.
TEST_F(ComponenteCobranca, ConveniosDeDemonstracaoDaRemessaAoRetorno)
{
    QTemporaryDir pasta;
    // The first four columns select the agreement; the last three are what the set-up must make of
    // it. Banco do Brasil appears twice with different accounts and portfolios, and an empty
    // layout means that none is set.
    struct {
        const char *banco, *agencia, *conta;
        int carteira;
        const char *codigoCarteira, *configuracao, *layout;
    } casos[] = {
        {"001", "9180", "91801", 1, "17", "019", "BoletoReciboSacado"},
        {"001", "9181", "91818", 18, "18-7", "728", ""},
        {"237", "0918", "0023700", 1, "09", "019", "BoletoReciboPersonalizado"},
        {"341", "0918", "34100", 1, "109", "000", ""},
    };
    for (const auto& c : casos) {
        const QVariantMap portador{{"CODBCO", c.banco}, {"NUMAGE", c.agencia}, {"CTACRR", c.conta}, {"CODCCB", c.carteira},
                                   {"ENVNOS", "T"}, {"NUMAGE_NOSNUM", ""}};
        TZQuery q(Conexao());
        ASSERT_TRUE(AbreCedenteCobreBem(&q, portador)) << c.banco << " " << c.carteira;
        // The row is copied into a map, which the set-up, the sequence and each document then use
        // without going back to the query.
        const QVariantMap cedente = LinhaCobreBem(&q);
        TCobreBemZelvar k;
        // The portfolio is part of the name, R001_1.REM and R001_18.REM, so that the two
        // agreements of bank 001 do not write to the same file.
        const QString arquivo = QStringLiteral("R%1_%2.REM").arg(QString::fromLatin1(c.banco)).arg(c.carteira);
        ASSERT_TRUE(PreparaContaCobreBem(k, cedente, portador, pasta.filePath(arquivo), false));
        // Takes the file's number from the agreement's SEQREM; the header is checked below for
        // that number plus one.
        DefineSequenciaRemessaCobreBem(k, cedente);
        // Joined with bars into one text, so a failure shows all three settings side by side.
        EXPECT_EQ(k.CodigoCarteira + "|" + k.OutroDadoConfiguracao1 + "|" + k.PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto,
                  QString::fromLatin1(c.codigoCarteira) + "|" + c.configuracao + "|" + c.layout)
            << c.banco << " " << c.carteira;
        for (const char* seq : {"918001", "918002"}) {
            // DOCUMENTO and CONTROLE pad the same number differently. The control number, with its
            // four blanks, must survive both files unchanged, as it comes back as IDEEMP.
            const QVariantMap titulo{{"DOCUMENTO", QStringLiteral("001/ 000%1").arg(seq)}, {"CONTROLE", QStringLiteral("001/    %1").arg(seq)},
                                     {"NOME", "MERCEARIA BOA VISTA"}, {"ESTRAN", "F"}, {"NUMDOC", "61987453000229"},
                                     {"ENDERECO", "RUA A, 1"}, {"BAIRRO", "CENTRO"}, {"NOMCID", "SAO PAULO"}, {"SIGEST", "SP"},
                                     {"CEP", "01310100"}, {"DT_DOC", QDate(2027, 3, 1)}, {"DATVEN", QDate(2027, 3, 10)},
                                     {"DT_PROC", QDate(2027, 3, 2)}, {"VLRPAR", 150.25}, {"NOSNUM", seq}, {"CODREM", "01"},
                                     {"CODPRT", 0}};
            AdicionaDocumentoCobreBem(k, titulo, cedente, portador, false);
        }
        k.GravaArquivoRemessa();
        const QStringList remessa = LeLinhas(pasta.filePath(arquivo));
        ASSERT_FALSE(remessa.isEmpty());
        // The expected CNPJ and name are read from the branch row, so the check holds whatever
        // that row contains. The name field has 30 positions, so RAZSOC must fit in them for the
        // comparison to hold.
        EXPECT_EQ(Trecho(remessa[0], 19, 32), Valor("SELECT CGCFIL FROM TD_FIL WHERE CODFIL = '001'")) << c.banco;
        EXPECT_EQ(Trecho(remessa[0], 73, 102).trimmed(), Valor("SELECT UPPER(RAZSOC) FROM TD_FIL WHERE CODFIL = '001'")) << c.banco;
        EXPECT_EQ(Trecho(remessa[0], 158, 163).toInt(), cedente.value("SEQREM").toInt() + 1) << c.banco;
        const QString retorno = pasta.filePath(arquivo + QStringLiteral(".RET"));
        GravaLinhas(retorno, RetornoDaRemessa(remessa, QDate(2027, 3, 9)));
        // A new reader and new counters for each agreement; otherwise the records of the files
        // before would be added to the two expected here.
        TdmCobBan leitor(nullptr, Conexao());
        TContadoresRetorno cont;
        for (const QString& l : LeLinhas(retorno))
            ASSERT_EQ(leitor.ProcessaLinhaRetorno(l, cont), QString()) << c.banco << " " << l.left(20).toStdString();
        ASSERT_EQ(leitor.Registros().size(), 2) << c.banco;
        EXPECT_EQ(leitor.Registros()[1].value("IDEEMP").toString(), "001/    918002") << c.banco;
        EXPECT_DOUBLE_EQ(leitor.Registros()[1].value("VLRPAG").toDouble(), 150.25) << c.banco;
        EXPECT_TRUE(cont.trailerLido) << c.banco;
    }
}

// The agreement row of a holder with and without the portfolio features, and the our-number
// kept on the title inside the caller's transaction.
TEST_F(ComponenteCobranca, CedenteDoPortadorENossoNumeroDoTitulo)
{
    const QVariantMap itau{{"CODBCO", "341"}, {"NUMAGE", "0918"}, {"CTACRR", "34100"}, {"CODCCB", 1}};
    // Both values are chosen to differ from what the query gives without the features, an empty
    // LOCPAG and 'T', so the two situations cannot be confused.
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_CCB SET LOCPAG = 'PAGAVEL EM QUALQUER BANCO', GERSGR = 'F'"
                                      " WHERE CODBCO = '341' AND CODCCB = 1"));
    TZQuery q(Conexao());
    ASSERT_TRUE(AbreCedenteCobreBem(&q, itau));
    QVariantMap cedente = LinhaCobreBem(&q);
    EXPECT_EQ(cedente.value("CONVENIO").toString(), "34100");
    EXPECT_EQ(cedente.value("APECRB").toString(), "ITAU");
    EXPECT_EQ(cedente.value("FILNUMERO").toString(), "1000");
    EXPECT_EQ(cedente.value("LAYPAD").toInt(), 0);
    EXPECT_EQ(cedente.value("LOCPAG").toString(), "PAGAVEL EM QUALQUER BANCO");
    EXPECT_EQ(cedente.value("GERSGR").toString(), "F");
    {
        // With the two features deleted, the row must show the defaults although ZV_CCB still
        // holds the values set above. The query is opened again to see this, and the rollback
        // brings the features back for what follows.
        TTransacaoEscopo t(Conexao());
        Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_FUN WHERE NOMFUN IN ('LOCPAG', 'GERSGR')"));
        ASSERT_TRUE(AbreCedenteCobreBem(&q, itau));
        EXPECT_EQ(LinhaCobreBem(&q).value("LOCPAG").toString(), "");
        EXPECT_EQ(LinhaCobreBem(&q).value("GERSGR").toString(), "T");
        t.Rollback();
    }
    // The same account with a portfolio for which it has no agreement: the answer is false, not an
    // empty row.
    EXPECT_FALSE(AbreCedenteCobreBem(&q, {{"CODBCO", "341"}, {"NUMAGE", "0918"}, {"CTACRR", "34100"}, {"CODCCB", 2}}));

    // The set-up and a document from that row.
    QTemporaryDir pasta;
    TCobreBemZelvar c;
    // Uses the map copied before the features were switched off, so GERSGR is still 'F' and the R
    // segment is turned off below.
    ASSERT_TRUE(PreparaContaCobreBem(c, cedente, itau, pasta.filePath("IT.REM"), false));
    // The account gets its check digit, 34100-5, while agency and agreement stay bare.
    EXPECT_EQ(c.CodigoAgencia + " " + c.NumeroContaCorrente + " " + c.CodigoCedente, "0918 34100-5 34100");
    EXPECT_EQ(c.ProximoNossoNumero, "00000100");
    EXPECT_TRUE(c.ArquivoRemessa.NaoGerarRegistroDetalhe3);  // GERSGR 'F'
    const QVariantMap titulo{{"CODFIL", "001"}, {"SEQUEN", "    918901"}, {"NOSNUM", "918901"}, {"FLGTIT", "A"}};
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_TIT (CODFIL, SEQUEN, NOSNUM, FLGEST) VALUES ('001', '    918901', '918901', 'A')"));
    const QString nosso = AdicionaDocumentoCobreBem(c, titulo, cedente, itau, false).NossoNumero;
    // COALESCE turns NULL into '-', so a NOSNUM2 never written can be told from an empty one.
    const QString lido = QStringLiteral("SELECT COALESCE(NOSNUM2, '-') FROM ZV_TIT WHERE SEQUEN = '    918901'");
    {
        // The number is visible inside the transaction and gone after the rollback, which proves
        // that GuardaNossoNumeroCobreBem leaves the commit to its caller.
        TTransacaoEscopo t(Conexao());
        EXPECT_TRUE(GuardaNossoNumeroCobreBem(Conexao(), titulo, nosso));
        EXPECT_EQ(Valor(lido), "918901");
        t.Rollback();
    }
    EXPECT_EQ(Valor(lido), "-");
    QVariantMap cancelado = titulo;
    // A cancelled title is refused by its FLGTIT alone; the row in ZV_TIT is still the active one
    // inserted above.
    cancelado["FLGTIT"] = "C";
    EXPECT_FALSE(GuardaNossoNumeroCobreBem(Conexao(), cancelado, nosso));
    TTransacaoEscopo t(Conexao());
    Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_FUN WHERE NOMFUN = 'NOSSO_NUM'"));
    EXPECT_FALSE(GuardaNossoNumeroCobreBem(Conexao(), titulo, nosso));
    // Read before the rollback, so '-' shows that neither refused call wrote anything, rather than
    // that a write was undone.
    EXPECT_EQ(Valor(lido), "-");
    t.Rollback();
}
