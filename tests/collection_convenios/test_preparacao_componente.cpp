// The component's set-up from an agreement and its documents from the listed titles, read
// back member by member, with each bank's own rules; the remittance sequence; the holder
// that needs a full file name.
#include "ZVCobreBem.h"
#include "ZVDCOBREBEM.h"
#include "ZVUMensagem.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The base row of a listed title, keyed by column name. Tests change single columns on a copy, so
// a change here moves expected strings in several tests. The figures are easy to trace: a parcel
// of 150.0 with a fine of 2 percent gives 3.00, and NUMDOC has 14 characters, the length of a
// CNPJ.
QVariantMap Titulo()
{
    return {{"DOCUMENTO", "001/ 000091801"}, {"CONTROLE", "001/    918001"}, {"NOME", "MERCEARIA BOA VISTA"},
            {"ESTRAN", "F"}, {"NUMDOC", "61987453000229"}, {"ENDERECO", "RUA A, 1"}, {"BAIRRO", "CENTRO"},
            {"NOMCID", "SAO PAULO"}, {"SIGEST", "SP"}, {"CEP", "01310100"}, {"DT_DOC", QDate(2027, 3, 1)},
            {"DATVEN", QDate(2027, 3, 10)}, {"DT_PROC", QDate(2027, 3, 2)}, {"VLRPAR", 150.0}, {"JURMOR", 0.05},
            {"TIPO_MULTA", "%"}, {"MULTA", 2.0}, {"JURDES", 0.0}, {"OUTROS", 0.0}, {"NOSNUM", "123"}, {"FLGTIT", "A"},
            {"CODREM", "01"}, {"CODPRT", 1}, {"PRZPRT", "5"}, {"NUMAGE_NOSNUM", ""}, {"RAZSOC", "TARVIX DEMO LTDA"},
            {"CGCFIL_SEM_MASK", "61987453000148"}, {"DEMONSTRATIVO", "Parcela 1/3"}, {"INSTRUCAO", "Não receber após 30 dias"}};
}

// The base agreement row for a given bank and portfolio. Some values are deliberately not in their
// final form: PRXTIT has spaces around 42, NUMAGE has a leading zero, and CGCFIL is masked, so the
// set-up has to trim, cut and strip them before the expected members match.
QVariantMap Cedente(const char* banco, const char* carteira)
{
    return {{"CODBCO", banco}, {"CARBCO", carteira}, {"NUMAGE", "01234"}, {"DIGAGE", "5"}, {"CTACRR", "91801"},
            {"DIGCRR", "2"}, {"CONVENIO", "1234567"}, {"PRXTIT", " 42 "}, {"SEQREM", 12}, {"LOGOBOLETO", ""},
            {"LAYPAD", 0}, {"RECSAC", "<p>recibo</p>"}, {"APECRB", ""}, {"FILENDERE", "AVENIDA PAULISTA"},
            {"FILNUMERO", "1000"}, {"FILBAIRRO", "BELA VISTA"}, {"FILNOMCID", "SAO PAULO"}, {"FILUFLOJA", "SP"},
            {"FILCODCEP", "01310-100"}, {"LOCPAG", ""}, {"GERSGR", "T"}, {"RAZSOC", "TARVIX DEMO LTDA"},
            {"CGCFIL", "61.987.453/0001-48"}};
}

// Flattens a document's custom entries to Nome=Valor pairs joined by commas, in the order they
// were added. The order is therefore part of what the table checks, and a document without entries
// gives an empty string.
QString Dados(const TCobreBemDocumento& d)
{
    QStringList r;
    for (const TCobreBemDado& e : d.MeusDados)
        r << e.Nome + "=" + e.Valor;
    return r.join(",");
}

} // namespace

// Each row lays its changes over the default agreement, holder and title, sets up a new component,
// adds one document, and compares both with strings joined by bars. A new bank needs only a new
// row, provided its strings keep the field order given in the struct.
TEST(PreparacaoComponente, RegrasDeCadaBanco)
{
    QTemporaryDir pasta;
    // The file does not exist in the folder; the set-up is given only its path, which it splits
    // into the folder and the file name read back below.
    const QString caminho = pasta.filePath("REM.TXT");
    struct Caso {
        const char *banco, *carteira;
        // Asks for the fine file instead of the main one. For bank 001 this shows in the file
        // name, as REM.TXT becomes Multa_REM.TXT.
        bool multa;
        // Only the differing columns are listed. A key already in the defaults is replaced and a
        // new key is added, so an empty map means the defaults unchanged.
        QVariantMap cedente, portador, titulo;  // changes over the defaults
        // The widths are the bank's own. Account 91801 with digit 2 is expected as 00091801-2 for
        // bank 001, 0091801-2 for 237 and 91801-2 for 341. Agreement 654321 for bank 104 becomes
        // 065432-1: the last digit is split off and the rest is filled to six. For 341 and 748,
        // 1234567 keeps its last five digits, 34567.
        const char* conta;      // agency | account | agreement | configuration 1 | file | R segment off
        // The two rows of bank 104 differ in APECRB and CODPRT: with SIG14 and protest code 2 the
        // our-number stays 123, the kind is DM and the protest days are 0; without them the
        // expected values are 00000000000000123, RC and 5. An empty payer's document, as in the
        // 341 row, leaves two bars side by side.
        const char* documento;  // our-number | control | kind | protest | payer's document | custom entries
        // The place of payment. The 087 row fills LOCPAG and expects that text back; the other
        // rows leave it empty and expect the bank's own wording, or nothing where the bank has
        // none.
        const char* local;
    } casos[] = {
        {"001", "17", false, {{"NUMAGE", "9180"}, {"DIGAGE", "1"}}, {}, {},
         "9180-1|00091801-2|1234567|019|REM.TXT|1", "123|001/    918001|DM|5|61987453000229|TipoDocumentoEscritural=Sim", ""},
        {"001", "18", true, {{"NUMAGE", "9180"}, {"DIGAGE", "1"}}, {}, {},
         "9180-1|00091801-2|1234567|728|Multa_REM.TXT|0", "123|001/    918001|DM|5|61987453000229|TipoDocumentoEscritural=Sim", ""},
        {"041", "1", false, {}, {}, {},
         "1234.00|0000091801-2|0000001234.5.67|08|REM.TXT|0",
         "123|001/    918001|DM|5|61987453000229|CNPJCPFSacadorAvalista=00000000000,Agencia4Digitos=S", ""},
        {"104", "RG", false, {{"NUMAGE", "1565"}, {"DIGAGE", ""}, {"APECRB", "SIG14"}, {"CONVENIO", "654321"}}, {}, {{"CODPRT", 2}},
         "1565|00091801-2|065432-1|S|REM.TXT|0", "123|001/    918001|DM|0|61987453000229|CNPJCPFSacadorAvalista=00000000000",
         "PREFERENCIALMENTE NAS CASAS LOTÉRICAS E AGÊNCIAS DA CAIXA"},
        {"104", "RG", false, {{"NUMAGE", "1565"}, {"DIGAGE", ""}, {"CONVENIO", "654321"}}, {}, {},
         "1565|00091801-2|065432-1|S|REM.TXT|0",
         "00000000000000123|001/    918001|RC|5|61987453000229|CNPJCPFSacadorAvalista=00000000000",
         "PREFERENCIALMENTE NAS CASAS LOTÉRICAS E AGÊNCIAS DA CAIXA"},
        {"237", "09", false, {{"NUMAGE", "0918"}, {"DIGAGE", "3"}}, {{"NUMAGE_NOSNUM", "0918"}}, {{"NUMAGE_NOSNUM", "0918"}},
         "0918-3|0091801-2|1234567|019|REM.TXT|0", "123|001/    918001|DM|5|61987453000229|CodigoUsoBanco=_____________",
         "PREFERENCIALMENTE NA REDE BRADESCO OU BRADESCO EXPRESSO"},
        {"341", "109", false, {{"NUMAGE", "0057"}, {"DIGAGE", ""}}, {}, {{"ESTRAN", "T"}},
         "0057|91801-2|34567|019|REM.TXT|0", "123|001/    918001|DM|5||GeraRegistroMulta=S,CNPJCPFSacadorAvalista=00000000000", ""},
        {"399", "CNR", false, {{"NUMAGE", "0321"}, {"DIGAGE", ""}}, {}, {{"NUMDOC", "39053344705"}},
         "0321|0918012|1234567|019|REM.TXT|0", "0000000123|001/    918001|DM|5|39053344705|CNPJCPFSacadorAvalista=00000000000", ""},
        {"422", "1", false, {}, {}, {},
         "1234-5|00091801-2|001234567|019|REM.TXT|0", "123|001/    918001|DM|00|61987453000229|CNPJCPFSacadorAvalista=00000000000", ""},
        {"748", "A", false, {}, {}, {},
         "1234-5|91801-2|34567|3|REM.TXT|0",
         "123|001/000009|DMI|5|61987453000229|CNPJCPFSacadorAvalista=00000000000,NumeroBancoXMaiusculo=X", ""},
        {"033", "101", false, {{"NUMAGE", "4321"}, {"DIGAGE", ""}}, {}, {},
         "4321|000091801-2|1234567|00000432100001234567|REM.TXT|0",
         "123|001/    918001|DM|5|61987453000229|CNPJCPFSacadorAvalista=00000000000", "PREFERENCIALMENTE NO GRUPO SANTANDER"},
        {"085", "1", false, {{"CONVENIO", "12345678"}}, {}, {},
         "1234-5|00091801-2|12345678|019|REM.TXT|0",
         "123|001/    918001|DM|5|61987453000229|CNPJCPFSacadorAvalista=00000000000,TipoDocumentoTradicional=Sim",
         "Pagável preferencialmente nas cooperativas do sistema CECRED. Após vencimento, pagar somente na cooperativa ACREDICOOP."},
        {"087", "1", false, {{"LOCPAG", "EM QUALQUER BANCO"}}, {}, {},
         "1234-5|0091801-2|1234567|019|REM.TXT|0", "123|001/    918001|DM|5|61987453000229|CodigoUsoBanco=_____________",
         "EM QUALQUER BANCO"},
        {"027", "1", false, {}, {}, {},
         "234-5|1234567|1234567|019|REM.TXT|0", "123|001/    918001|DM|5|61987453000229|CNPJCPFSacadorAvalista=00000000000", ""},
        {"356", "1", false, {{"GERSGR", "F"}, {"DIGAGE", ""}}, {}, {},
         "1234|0091801-2|1234567|019|REM.TXT|1", "123|001/    918001|DM|5|61987453000229|CNPJCPFSacadorAvalista=00000000000", ""},
        {"409", "1", false, {{"DIGAGE", ""}}, {}, {},
         "1234|091801-2|1234567|03|REM.TXT|0", "123|001/    918001|DM|5|61987453000229|CNPJCPFSacadorAvalista=00000000000", ""},
    };
    for (const Caso& c : casos) {
        // The holder row starts with ENVNOS as T; the second test passes F to see the opposite
        // case, where the bank generates the our-number.
        QVariantMap cedente = Cedente(c.banco, c.carteira), portador{{"CODBCO", c.banco}, {"ENVNOS", "T"}}, titulo = Titulo();
        for (auto i = c.cedente.begin(); i != c.cedente.end(); ++i)
            cedente[i.key()] = i.value();
        for (auto i = c.portador.begin(); i != c.portador.end(); ++i)
            portador[i.key()] = i.value();
        for (auto i = c.titulo.begin(); i != c.titulo.end(); ++i)
            titulo[i.key()] = i.value();
        // A new component for each row, so that nothing set for one bank can satisfy the
        // expectations of the next. Reuse of one component has its own test further down.
        TCobreBemZelvar k;
        // Stops the test at the first refused set-up, because the comparisons below would only
        // repeat the same failure for a component that was never filled.
        ASSERT_TRUE(PreparaContaCobreBem(k, cedente, portador, caminho, c.multa)) << c.banco;
        // One joined string per row shows the whole account at once when a comparison fails, and a
        // misplaced value is seen in its position.
        EXPECT_EQ(QStringList({k.CodigoAgencia, k.NumeroContaCorrente, k.CodigoCedente, k.OutroDadoConfiguracao1, k.ArquivoRemessa.Arquivo,
                               k.ArquivoRemessa.NaoGerarRegistroDetalhe3 ? "1" : "0"})
                      .join("|"),
                  QString::fromUtf8(c.conta))
            << c.banco << " " << c.carteira;
        // Compared as QDir rather than as text, so a trailing separator in the component's folder
        // makes no difference.
        EXPECT_EQ(QDir(k.ArquivoRemessa.Diretorio), QDir(pasta.path())) << c.banco;
        EXPECT_EQ(k.NomeCedente + "|" + k.CnpjCpfCedente, "TARVIX DEMO LTDA|61987453000148") << c.banco;
        // The stored next number is trimmed and filled with zeros to the length of the bank's
        // mask: with a mask of eleven characters, " 42 " becomes 00000000042. Portfolio 11-7 of
        // bank 001 is the exception and gets no next number here.
        EXPECT_EQ(k.ProximoNossoNumero, k.Banco() == "001" && k.CodigoCarteira == "11-7" ? "" : QString("42").rightJustified(k.MascaraNossoNumero.size(), '0'))
            << c.banco;
        const TCobreBemDocumento& d = AdicionaDocumentoCobreBem(k, titulo, cedente, portador, c.multa);
        // The CNPJ and CPF are joined because a payer is expected to have at most one of them;
        // whichever is filled appears alone, and a value in both would show up as a longer string.
        EXPECT_EQ(QStringList({d.NossoNumero, d.NumeroControle, d.TipoDocumentoCobranca, d.DiasProtesto, d.CNPJSacado + d.CPFSacado, Dados(d)})
                      .join("|"),
                  QString::fromUtf8(c.documento))
            << c.banco << " " << c.carteira;
        EXPECT_EQ(k.LocalPagamento, QString::fromUtf8(c.local)) << c.banco;
    }
}

TEST(PreparacaoComponente, MultasSequenciaEImpressos)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("REM.TXT");
    // Bank 001's fine file: the fine's value from its percentage; the main file keeps the percentage.
    QVariantMap cedente = Cedente("001", "17");
    TCobreBemZelvar bb;
    PreparaContaCobreBem(bb, cedente, {}, caminho, true);
    // The fine flag must match the one given to the set-up. The title's 2 percent of 150.00 is
    // expected as the value 3.00, with the percentage still present beside it.
    const TCobreBemDocumento& multa = AdicionaDocumentoCobreBem(bb, Titulo(), cedente, {{"ENVNOS", "F"}}, true);
    EXPECT_EQ(multa.ValorMultaAtraso, "3.00");
    EXPECT_EQ(multa.PercentualMultaAtraso, "2.00");
    EXPECT_TRUE(multa.BancoGeraNossoNumero);
    EXPECT_FALSE(multa.BancoEmiteBoleto);
    // Bradesco: the percentage written with a comma; a fine in value stays a value.
    cedente = Cedente("237", "09");
    TCobreBemZelvar bradesco;
    PreparaContaCobreBem(bradesco, cedente, {}, caminho, false);
    EXPECT_EQ(AdicionaDocumentoCobreBem(bradesco, Titulo(), cedente, {}, false).PercentualMultaAtraso, "2,00");
    QVariantMap valor = Titulo();
    // With V the same MULTA of 2.0 is read as money, so it goes to the value as 2.00 and the
    // percentage must stay empty.
    valor["TIPO_MULTA"] = "V";
    const TCobreBemDocumento& v = AdicionaDocumentoCobreBem(bradesco, valor, cedente, {}, false);
    EXPECT_EQ(v.ValorMultaAtraso, "2.00");
    EXPECT_EQ(v.PercentualMultaAtraso, "");
    // A foreign payer has no document; an 11-character one is a CPF.
    QVariantMap estrangeiro = Titulo();
    estrangeiro["ESTRAN"] = "T";
    // The title still carries a 14-character NUMDOC, so the empty result comes from ESTRAN alone.
    const TCobreBemDocumento& e = AdicionaDocumentoCobreBem(bradesco, estrangeiro, cedente, {}, false);
    EXPECT_EQ(e.CPFSacado + e.CNPJSacado, "");
    // The remittance sequence; Itaú's portfolio 109 turns off detail record 2.
    cedente = Cedente("341", "109");
    TCobreBemZelvar itau;
    PreparaContaCobreBem(itau, cedente, {}, caminho, false);
    // A marker text, planted so that the check below can tell that defining the sequence clears
    // the cashier's instructions.
    itau.PadroesBoleto.InstrucoesCaixa = "x";
    DefineSequenciaRemessaCobreBem(itau, cedente);
    // The agreement holds the last sequence used, 12, and the file takes the one after it.
    EXPECT_EQ(itau.ArquivoRemessa.Sequencia, 13);
    // Defining the sequence also changes this member: the table above expects 019 for bank 341
    // straight after the set-up.
    EXPECT_EQ(itau.OutroDadoConfiguracao1, "000");
    EXPECT_TRUE(itau.ArquivoRemessa.NaoGerarRegistroDetalhe2);
    EXPECT_EQ(itau.PadroesBoleto.InstrucoesCaixa, "");
    // Slip layout: 0 is the component's default; another number names the layout and the
    // beneficiary's address.
    EXPECT_EQ(itau.PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto, "");
    cedente["LAYPAD"] = 2;
    // The same component is set up a second time, so the layout members must follow the changed
    // agreement row instead of keeping the first result.
    PreparaContaCobreBem(itau, cedente, {}, caminho, false);
    EXPECT_EQ(itau.PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto, "BoletoReciboPersonalizado");
    EXPECT_EQ(itau.PadroesBoleto.PadroesBoletoImpresso.HTMLReciboPersonalizado, "<p>recibo</p>");
    EXPECT_EQ(itau.PadroesBoleto.IdentificacaoCedente, "AVENIDA PAULISTA - 1000 - BELA VISTA SAO PAULO SP 01310-100");
    // Bank 001 portfolio 11-7: a range of zeros, the next number untouched.
    TCobreBemZelvar onze;
    // A value set beforehand shows that the set-up leaves the member alone; starting from an empty
    // one, a cleared member would look the same as an untouched one.
    onze.ProximoNossoNumero = "7";
    PreparaContaCobreBem(onze, Cedente("001", "11-7"), {}, caminho, false);
    EXPECT_EQ(onze.InicioNossoNumero, QString(17, '0'));
    EXPECT_EQ(onze.ProximoNossoNumero, "7");
}

TEST(PreparacaoComponente, PortadorComNossoNumeroPedeNomeCompleto)
{
    QTemporaryDir pasta;
    QStringList mensagens;
    // Replaces the answer to message boxes: the text is recorded and idOK returned, so the test
    // can read the message. The handler holds a reference to the local list, so it must be removed
    // before the test returns; an ASSERT placed in between could leave it pointing at a dead list.
    DefineRespostaMensagens([&mensagens](const TMensagemMostrada& m) {
        mensagens << m.titulo + ": " + m.mensagem;
        return int(idOK);
    });
    TCobreBemZelvar k;
    // The holder has an our-number agency and the path is only the folder, so the set-up must warn
    // and return false without filling in the file name.
    EXPECT_FALSE(PreparaContaCobreBem(k, Cedente("237", "09"), {{"NUMAGE_NOSNUM", "0918"}}, pasta.path(), false));
    EXPECT_EQ(mensagens, QStringList{"Aviso: Para este portador deve-se informar o nome completo do arquivo."});
    EXPECT_EQ(k.ArquivoRemessa.Arquivo, "");
    // Without the agency of the our-number a folder is taken as it is.
    EXPECT_TRUE(PreparaContaCobreBem(k, Cedente("237", "09"), {}, pasta.filePath("CB.REM"), false));
    EXPECT_EQ(k.ArquivoRemessa.Arquivo, "CB.REM");
    DefineRespostaMensagens(nullptr);
}

// One component set up for one holder after another: the bank's name and the portfolio follow
// the last set-up; the portfolio code kept with the agreement becomes the component's; the slip
// logo is found whatever its letter case; Bradesco's fine percentage has two significant digits.
TEST(PreparacaoComponente, ContasEmSequenciaLogotipoEPercentual)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("REM.TXT");
    // Shared by the whole test on purpose: a member left over from the previous bank would make
    // the next comparison fail.
    TCobreBemZelvar k;
    struct {
        // The portfolio goes in as kept in the agreement and comes out as the component's code: 11
        // becomes 11-7 and 18 becomes 18-7, while 09 and 109 stay as they are. The start of the
        // range has the bank's width, 17 digits for 001, 11 for 237 and 8 for 341.
        const char *banco, *carteira, *nomeBanco, *codigo, *inicio;
    } contas[] = {
        {"001", "11", "BANCO DO BRASIL S.A.", "11-7", "00000000000000000"},
        {"237", "09", "BRADESCO", "09", "00000000001"},
        {"001", "18", "BANCO DO BRASIL S.A.", "18-7", "00000000000000001"},
        {"341", "109", "BANCO ITAU S.A.", "109", "00000001"},
    };
    // Bank 001 comes back after 237, with another portfolio, so the order of the rows also checks
    // a return to a bank used before.
    for (const auto& c : contas) {
        ASSERT_TRUE(PreparaContaCobreBem(k, Cedente(c.banco, c.carteira), {}, caminho, false));
        EXPECT_EQ(k.NomeBanco + "|" + k.CodigoCarteira + "|" + k.InicioNossoNumero,
                  QString::fromLatin1(c.nomeBanco) + "|" + c.codigo + "|" + c.inicio)
            << c.banco << " " << c.carteira;
        EXPECT_FALSE(k.NomeCarteira.isEmpty());
    }

    // The logo: none in the folder, then one written in lower case.
    QVariantMap cedente = Cedente("237", "09");
    // The agreement names the folder, not the image, and ends it with a slash; the logo path
    // expected below is this folder followed by the file name as found on disk.
    cedente["LOGOBOLETO"] = pasta.path() + "/";
    PreparaContaCobreBem(k, cedente, {}, caminho, false);
    EXPECT_EQ(k.PadroesBoleto.PadroesBoletoImpresso.ArquivoLogotipo, "");
    for (const char* nome : {"logoboleto.jpg", "LOGOBOLETO.JPG"}) {
        // The lower-case file must go before the upper-case one is made. Where file names ignore
        // case, opening the second name would reuse the first file and keep its old spelling;
        // elsewhere both would exist and either could be found. On the first pass there is nothing
        // to remove.
        QDir(pasta.path()).remove("logoboleto.jpg");
        QFile logo(pasta.filePath(nome));
        ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
        logo.close();
        PreparaContaCobreBem(k, cedente, {}, caminho, false);
        EXPECT_EQ(k.PadroesBoleto.PadroesBoletoImpresso.ArquivoLogotipo, pasta.path() + "/" + nome);
        EXPECT_TRUE(QFile::exists(k.PadroesBoleto.PadroesBoletoImpresso.ArquivoLogotipo));
    }

    // The fine percentage of banks 237 and 033.
    struct {
        double multa;
        // Rounding to two significant digits comes first and the two decimals are written
        // afterwards: 2.25 becomes 2.3 and then 2,30, and 10.5 becomes 11 and then 11,00. Both are
        // exact halves, so they also fix that a half rounds up and not to the even digit.
        const char* texto;
    } multas[] = {{2.0, "2,00"}, {2.25, "2,30"}, {10.5, "11,00"}, {0.456, "0,46"}};
    for (const auto& m : multas) {
        QVariantMap titulo = Titulo();
        titulo["MULTA"] = m.multa;
        // Relies on the component and the agreement row both being left on bank 237 by the logo
        // steps above.
        EXPECT_EQ(AdicionaDocumentoCobreBem(k, titulo, cedente, {}, false).PercentualMultaAtraso, m.texto) << m.multa;
    }
}

// A component that refuses the remittance sequence: the error box, and the error goes on.
TEST(PreparacaoComponente, SequenciaRecusadaMostraErroESegue)
{
    QStringList mensagens;
    DefineRespostaMensagens([&mensagens](const TMensagemMostrada& m) {
        mensagens << m.titulo + ": " + m.mensagem;
        return int(idOK);
    });
    TCobreBemRoteiro k;
    // The scripted component throws from any call named in this list, which stands for a refusal
    // by the component itself.
    k.Falhas = QStringList{"DefineSequenciaRemessa"};
    const QVariantMap cedente = Cedente("341", "109");
    // The box is shown and the exception still reaches the caller, so a caller must not take the
    // closed message for a handled error.
    EXPECT_THROW(DefineSequenciaRemessaCobreBem(k, cedente), ECobreBem);
    // The box joins a fixed first line and the exception's own text with a carriage return and
    // line feed.
    EXPECT_EQ(mensagens, QStringList{"Erro: Erro ao gerar sequenciador do arquivo de remessa.\r\nFalha simulada em DefineSequenciaRemessa."});
    EXPECT_EQ(k.ArquivoRemessa.Sequencia, 0);
    k.Falhas.clear();
    DefineSequenciaRemessaCobreBem(k, cedente);
    // The retry with the same agreement row gives 12 + 1 again: the refused attempt used up no
    // number.
    EXPECT_EQ(k.ArquivoRemessa.Sequencia, 13);
    // The refused call is recorded as well, hence two entries for one successful definition.
    EXPECT_EQ(k.Chamadas, QStringList({"DefineSequenciaRemessa", "DefineSequenciaRemessa"}));
    DefineRespostaMensagens(nullptr);
}

// The members the per-bank table above does not read, one case a line: bank and portfolio,
// changes to the agreement row and to the title, the member and what it must hold.
TEST(PreparacaoComponente, DemaisMembrosPorBanco)
{
    QTemporaryDir pasta;
    // Ten characters longer than the sixty that the guarantor's text keeps of the company name.
    // The same case passes the document 123, which is filled with zeros to 14 digits.
    const QString longa = QString(70, QLatin1Char('R'));
    struct Caso {
        const char *banco, *carteira;
        // Protest code 2 shows why these changes are tried per bank: bank 001 still expects the 5
        // days of PRZPRT, while 237 expects 0. A null date is given as a typed empty QVariant and
        // must come out as an empty text between the bars.
        QVariantMap cedente, titulo;
        // A key of the map built in the loop below. Datas, Valores and Faixa are not members but
        // several of them joined by bars, in the order used there.
        const char* membro;
        QString esperado;
    } casos[] = {
        {"087", "1", {}, {{"CGCFIL_SEM_MASK", "123"}, {"RAZSOC", longa}}, "SacadorAvalista",
         "00000000000123 " + QString(60, QLatin1Char('R'))
             + QStringLiteral(" - ENDEREÇO: AVENIDA PAULISTA, 1000 - BELA VISTA - SAO PAULO, SP - 01310-100")},
        {"237", "09", {}, {{"NUMAGE_NOSNUM", "0918"}}, "SacadorAvalista",
         QStringLiteral("61987453000148 TARVIX DEMO LTDA - ENDEREÇO: AVENIDA PAULISTA, 1000 - BELA VISTA - SAO PAULO, SP - 01310-100")},
        {"237", "09", {}, {}, "SacadorAvalista", ""},
        {"748", "A", {}, {}, "EnderecoSacado", "RUA A, 1 CENTRO"},
        {"748", "A", {}, {}, "BairroSacado", "000000"},
        {"237", "09", {}, {}, "BairroSacado", "CENTRO"},
        {"748", "A", {}, {}, "OutroDadoConfiguracao2", "1"},
        {"748", "B", {}, {}, "OutroDadoConfiguracao2", "3"},
        {"748", "C", {}, {}, "OutroDadoConfiguracao2", ""},
        {"399", "CNR", {}, {}, "CalculaDacNossoNumero", "1"},
        {"237", "09", {}, {}, "CalculaDacNossoNumero", "0"},
        {"422", "1", {}, {}, "Aceite", "A"},
        {"422", "1", {}, {}, "InstrucaoCobranca1", "01"},
        {"341", "109", {}, {}, "Aceite", ""},
        {"341", "109", {}, {}, "InstrucaoCobranca3", "2"},
        {"341", "109", {}, {{"CODREM", "02"}}, "AcaoCobrancaRemessa", "02"},
        {"237", "09", {}, {}, "Datas", "01/03/2027|10/03/2027|02/03/2027"},
        {"237", "09", {}, {{"DATVEN", QVariant(QMetaType(QMetaType::QDate))}}, "Datas", "01/03/2027||02/03/2027"},
        {"237", "09", {}, {{"VLRPAR", 1234.5}, {"JURMOR", 0.4}}, "Valores", "1234.50|0.40"},
        {"237", "09", {}, {}, "Faixa", "00000000001|99999999999"},
        {"399", "CNR", {}, {}, "Faixa", "0000000001|9999999999"},
        {"001", "17", {}, {{"CODPRT", 2}}, "DiasProtesto", "5"},
        {"001", "17", {}, {{"CODPRT", 0}}, "DiasProtesto", "0"},
        {"237", "09", {}, {{"CODPRT", 2}}, "DiasProtesto", "0"},
        {"104", "CR", {}, {}, "NossoNumero", "123"},
        {"104", "RG", {}, {}, "NossoNumero", "00000000000000123"},
        {"085", "1", {{"CONVENIO", "7654321"}}, {}, "CodigoCedente", "7654321"},
        {"085", "1", {{"CONVENIO", "321"}}, {}, "CodigoCedente", "0000321"},
    };
    for (const Caso& c : casos) {
        QVariantMap cedente = Cedente(c.banco, c.carteira), titulo = Titulo();
        for (auto i = c.cedente.begin(); i != c.cedente.end(); ++i)
            cedente[i.key()] = i.value();
        for (auto i = c.titulo.begin(); i != c.titulo.end(); ++i)
            titulo[i.key()] = i.value();
        TCobreBemZelvar k;
        ASSERT_TRUE(PreparaContaCobreBem(k, cedente, {}, pasta.filePath("REM.TXT"), false)) << c.banco;
        const TCobreBemDocumento& d = AdicionaDocumentoCobreBem(k, titulo, cedente, {}, false);
        // Built again for each case from the component and document just filled. A new member to
        // test needs an entry here before a row can name it.
        const QMap<QString, QString> membros{
            {"SacadorAvalista", d.SacadorAvalista},
            {"EnderecoSacado", d.EnderecoSacado},
            {"BairroSacado", d.BairroSacado},
            {"OutroDadoConfiguracao2", k.OutroDadoConfiguracao2},
            {"CalculaDacNossoNumero", d.CalculaDacNossoNumero ? "1" : "0"},
            {"Aceite", d.Aceite},
            {"InstrucaoCobranca1", d.InstrucaoCobranca1},
            {"InstrucaoCobranca3", d.InstrucaoCobranca3},
            {"AcaoCobrancaRemessa", d.AcaoCobrancaRemessa},
            {"Datas", d.DataDocumento + "|" + d.DataVencimento + "|" + d.DataProcessamento},
            {"Valores", d.ValorDocumento + "|" + d.ValorJurosDiaAtraso},
            {"Faixa", k.InicioNossoNumero + "|" + k.FimNossoNumero},
            {"DiasProtesto", d.DiasProtesto},
            {"NossoNumero", d.NossoNumero},
            {"CodigoCedente", k.CodigoCedente},
        };
        // Needed because a lookup of an unknown key returns an empty string, so a misspelt name in
        // a row that expects an empty value would otherwise pass.
        ASSERT_TRUE(membros.contains(c.membro)) << c.membro;
        EXPECT_EQ(membros.value(c.membro).toStdString(), c.esperado.toStdString()) << c.banco << " " << c.carteira << " " << c.membro;
    }
}
