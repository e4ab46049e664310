/*
 * Runs the bank collection cycle: sending remittance files, printing slips, and reading and
 * applying return files. Free functions turn rows of the agreement and the titles, passed as field
 * maps, into the account and documents of a TCobreBemConta. The data module TdmCobreBem owns the
 * queries and that component. A run goes PreparaComponente, MontaDocumentosCobranca, then file
 * writing or printing; a return goes LeRetorno, which fills qrRetorno in memory, then
 * AplicaRetorno, which stores it. The title filter flags and the shared query qrGeral are state
 * that several of these steps change, so their order matters.
 */
#include "ZVDCOBREBEM.h"

#include "ZVUZelvarException.h"

// Fills the mask from right to left, so the last digits land at the end and the separators '-' and
// '.' are copied in place. With mask "0000.00", numero "1234" and digitos "00" the text "123400"
// becomes "1234.00". A number with more digits than the mask has places loses its leading ones.
QString AplicaMascara(const QString& mascara, const QString& numero, const QString& digitos)
{
    // An empty mask gives an empty result before the number is parsed, so in that case a blank or
    // non-numeric value raises no error.
    if (mascara.isEmpty())
        return QString();
    bool ok = false;
    // Parsing and printing the number again removes its own leading zeros; the padding to the mask
    // size restores what the mask needs. A blank text does not parse and ends in EConvertError.
    const qint64 valor = numero.trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(numero));
    // The check digits are joined before padding, so they always take the rightmost places: numero
    // "0012" with digitos "3" gives "123". The padding counts the separators as well, so there may
    // be more zeros than places; the surplus on the left is never copied.
    const QString cheio = (QString::number(valor) + digitos.trimmed()).rightJustified(mascara.size(), QLatin1Char('0'));
    QString r(mascara.size(), QLatin1Char(' '));
    int j = cheio.size() - 1;
    for (int i = mascara.size() - 1; i >= 0; --i) {
        const QChar m = mascara[i];
        // A separator uses up no digit: j moves only in the other branch.
        if (m == QLatin1Char('-') || m == QLatin1Char('.'))
            r[i] = m;
        else
            r[i] = j >= 0 ? cheio[j--] : QLatin1Char('0');
    }
    return r;
}

QString CompletaNossoNumero(const QString& valor, QChar preenchimento, const QString& mascaraNossoNumero)
{
    // The width is the full mask size, and a longer value comes back uncut. For a mask of eleven
    // characters "1" filled with '0' gives "00000000001", and "9" filled with '9' gives eleven
    // nines.
    return valor.rightJustified(mascaraNossoNumero.size(), preenchimento);
}

#include "ZVCobreBem.h"
#include "ZVUMensagem.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

namespace {

// A field missing from the row reads as an empty text here, and as 0 in N below, so callers cannot
// tell a missing column from an empty one.
QString T(const QVariantMap& m, const char* campo) { return m.value(QString::fromLatin1(campo)).toString(); }
double N(const QVariantMap& m, const char* campo) { return m.value(QString::fromLatin1(campo)).toDouble(); }
QString Valor2(double v) { return QString::number(v, 'f', 2); }
QString DataTexto(const QVariant& v)
{
    // A null or unreadable date becomes an empty text instead of an error.
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The slip logo of an image folder (a path prefix that ends in its separator): the file
// "logoboleto.jpg" in any letter case, by the name it has on disk; empty when there is none.
QString LogotipoBoleto(const QString& imagens)
{
    if (imagens.isEmpty())
        return QString();
    // QFileInfo splits the folder from the file name so that the folder can be listed. The result
    // is built on the prefix again, which keeps the path in the form the agreement gave it.
    const QFileInfo prefixo(imagens + QStringLiteral("logoboleto.jpg"));
    const QStringList nomes = prefixo.dir().entryList(QDir::Files);
    for (const QString& n : nomes)
        if (n.compare(prefixo.fileName(), Qt::CaseInsensitive) == 0)
            return imagens + n;
    return QString();
}

// A percentage with two decimals and a comma, rounded to two significant digits (2.25 gives
// "2,30", 10.5 "11,00").
QString PercentualDoisDigitos(double v)
{
    // Zero has to leave here, because its logarithm below is not finite.
    if (v == 0)
        return QStringLiteral("0,00");
    // The factor moves the second significant digit to the units place, where the rounding
    // happens. For 2.25 it is 10, so 22.5 rounds to 23 and gives 2.3; for 10.5 it is 1; for 0.256
    // it is 100, which gives 0.26.
    const double fator = std::pow(10.0, 1 - std::floor(std::log10(std::fabs(v))));
    return QString::number(std::round(v * fator) / fator, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

// Fills the account from the agreement row. Returns false only when the holder needs a full file
// name and the path is an existing folder; by then the bank data is already set, but the file name
// and the slip layout are not.
bool PreparaContaCobreBem(TCobreBemConta& c, const QVariantMap& cedente, const QVariantMap& portador,
                          const QString& caminhoRemessa, bool arquivoMulta)
{
    const QString banco = T(cedente, "CODBCO").trimmed();
    // Bank and portfolio are set first, since the masks, the layout and CodigoCarteira are read
    // from the account further down.
    c.ConfiguraBanco(banco, T(cedente, "CARBCO"));
    // The beneficiary named in the remittance header and on the slips: the agreement's branch.
    c.NomeCedente = T(cedente, "RAZSOC").trimmed();
    // Only the digits are kept; GravaLinhasRetorno later writes them, cut to 14, to the return
    // header.
    c.CnpjCpfCedente = T(cedente, "CGCFIL").remove(QRegularExpression(QStringLiteral("[^0-9]")));
    if (banco == QLatin1String("356") || banco == QLatin1String("033"))
        c.ArquivoRemessa.Layout = c.ArquivoRetorno.Layout = QStringLiteral("FEBRABAN240");
    // The agreement can only switch detail record 3 off: a flag that is already set stays set.
    // AbreCedenteCobreBem supplies 'T' when the GERSGR column is not available, so the record is
    // then not suppressed by this line.
    if (c.ArquivoRemessa.Layout == QLatin1String("FEBRABAN240") && !c.ArquivoRemessa.NaoGerarRegistroDetalhe3)
        c.ArquivoRemessa.NaoGerarRegistroDetalhe3 = T(cedente, "GERSGR") != QLatin1String("T");
    // The agency depends on the bank. Bank 104 with "SIG14" takes no check digit, while 041 and
    // 748 skip the first character: for 041 "01234" becomes "1234.00". Every other case masks the
    // whole number with DIGAGE.
    const QString numage = T(cedente, "NUMAGE");
    if (banco == QLatin1String("104") && T(cedente, "APECRB") == QLatin1String("SIG14"))
        c.CodigoAgencia = AplicaMascara(c.MascaraCodigoAgencia, numage, QString());
    else if (banco == QLatin1String("041"))
        c.CodigoAgencia = AplicaMascara(QStringLiteral("0000.00"), numage.mid(1, 4), QStringLiteral("00"));
    else if (banco == QLatin1String("748"))
        c.CodigoAgencia = AplicaMascara(c.MascaraCodigoAgencia, numage.mid(1, 4), T(cedente, "DIGAGE"));
    else
        c.CodigoAgencia = AplicaMascara(c.MascaraCodigoAgencia, numage, T(cedente, "DIGAGE"));
    c.NumeroContaCorrente = AplicaMascara(c.MascaraContaCorrente, T(cedente, "CTACRR"), T(cedente, "DIGCRR"));
    // The agreement number is kept as stored because some uses need it without a mask. For bank
    // 033, agency "1234" and agreement "567" are padded to 9 and 11 characters and joined as
    // "00000123400000000567".
    const QString convenio = T(cedente, "CONVENIO");
    // Bank 041 has a mask of its own: "1234567890123" becomes "1234567890.1.23". For 085 an
    // agreement longer than the mask is taken unchanged, since masking would drop its leading
    // digits.
    if (banco == QLatin1String("041"))
        c.CodigoCedente = AplicaMascara(QStringLiteral("0000000000.0.00"), convenio, QString());
    else if (banco == QLatin1String("085") && convenio.size() > c.MascaraCodigoCedente.size())
        c.CodigoCedente = convenio;
    else
        c.CodigoCedente = AplicaMascara(c.MascaraCodigoCedente, convenio, QString());
    // The bank's configuration values.
    if (banco == QLatin1String("409"))
        c.OutroDadoConfiguracao1 = QStringLiteral("03");
    else if (banco == QLatin1String("104"))
        c.OutroDadoConfiguracao1 = QStringLiteral("S");
    else if (banco == QLatin1String("001"))
        c.OutroDadoConfiguracao1 = c.CodigoCarteira == QLatin1String("18-7") ? QStringLiteral("728") : QStringLiteral("019");
    else if (banco == QLatin1String("033"))
        c.OutroDadoConfiguracao1 = numage.rightJustified(9, QLatin1Char('0')) + convenio.rightJustified(11, QLatin1Char('0'));
    else if (banco == QLatin1String("748")) {
        // Portfolios other than A and B leave OutroDadoConfiguracao2 as it was.
        c.OutroDadoConfiguracao1 = QStringLiteral("3");
        if (c.CodigoCarteira == QLatin1String("A"))
            c.OutroDadoConfiguracao2 = QStringLiteral("1");
        else if (c.CodigoCarteira == QLatin1String("B"))
            c.OutroDadoConfiguracao2 = QStringLiteral("3");
    } else if (banco == QLatin1String("041"))
        c.OutroDadoConfiguracao1 = QStringLiteral("08");
    else
        c.OutroDadoConfiguracao1 = QStringLiteral("019");
    // The our-number range.
    if (banco == QLatin1String("001") && c.CodigoCarteira == QLatin1String("11-7")) {
        // This portfolio gets a range of zeros with equal start and end, and ProximoNossoNumero is
        // left alone.
        c.InicioNossoNumero = c.FimNossoNumero = CompletaNossoNumero(QStringLiteral("0"), QLatin1Char('0'), c.MascaraNossoNumero);
    } else {
        c.InicioNossoNumero = CompletaNossoNumero(QStringLiteral("1"), QLatin1Char('0'), c.MascaraNossoNumero);
        c.FimNossoNumero = CompletaNossoNumero(QStringLiteral("9"), QLatin1Char('9'), c.MascaraNossoNumero);
        // PRXTIT is padded, not masked, so it must already be free of separators; a value longer
        // than the mask is kept whole.
        c.ProximoNossoNumero = CompletaNossoNumero(T(cedente, "PRXTIT").trimmed(), QLatin1Char('0'), c.MascaraNossoNumero);
    }
    // Replaces the account number set above, so it has to stay after that assignment.
    if (banco == QLatin1String("027") && c.MascaraContaCorrente == QLatin1String("00000-00"))
        c.NumeroContaCorrente = convenio;
    // The slip codes take the values as stored, without masks or check digits.
    c.CodigosBoleto.Agencia = numage.trimmed();
    c.CodigosBoleto.Conta = T(cedente, "CTACRR").trimmed();
    c.CodigosBoleto.Convenio = convenio.trimmed();
    c.CodigosBoleto.Carteira = T(cedente, "CARBCO").trimmed();
    // The remittance folder and file.
    const QFileInfo caminho(caminhoRemessa);
    // QFileInfo splits at the last separator: "/out/REM.TXT" gives the folder "/out" and the name
    // "REM.TXT". A folder therefore needs its final separator, as "/out" alone would give "/" and
    // "out".
    c.ArquivoRemessa.Diretorio = caminho.path();
    // For these holders GravaRemessa rewrites columns of the finished file through CaminhoRemessa,
    // which only works when that path names the file itself.
    if (!T(portador, "NUMAGE_NOSNUM").trimmed().isEmpty() && caminho.isDir()) {
        MostraMensagem(QStringLiteral("Para este portador deve-se informar o nome completo do arquivo."), QStringLiteral("Aviso"), 1);
        return false;
    }
    // Bank 001's fine file is "Multa_" + the name, also for a holder that needs the full file
    // name: under the same name it would replace the main file of the same remittance.
    c.ArquivoRemessa.Arquivo = (arquivoMulta && banco == QLatin1String("001") ? QStringLiteral("Multa_") : QString()) + caminho.fileName();
    // For bank 001 this overrides the choice made from GERSGR above: the main file goes without
    // detail record 3 and the fine file with it. It must stay after that choice.
    if (banco == QLatin1String("001"))
        c.ArquivoRemessa.NaoGerarRegistroDetalhe3 = !arquivoMulta;
    // Slip images and layout.
    const QString imagens = T(cedente, "LOGOBOLETO");
    c.PadroesBoleto.PadroesBoletoImpresso.CaminhoImagensCodigoBarras = imagens;
    c.PadroesBoleto.PadroesBoletoImpresso.ArquivoLogotipo = LogotipoBoleto(imagens);
    // A null or non-numeric LAYPAD reads as 0 and selects the branch that clears the custom
    // receipt and layout.
    const int laypad = cedente.value(QStringLiteral("LAYPAD")).toInt();
    if (laypad != 0) {
        c.PadroesBoleto.PadroesBoletoImpresso.HTMLReciboPersonalizado = T(cedente, "RECSAC");
        c.PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto = c.LayoutsBoleto(laypad);
        // IdentificacaoCedente is written only with a custom layout; the other branch does not
        // clear it.
        c.PadroesBoleto.IdentificacaoCedente = T(cedente, "FILENDERE") + QStringLiteral(" - ") + T(cedente, "FILNUMERO")
            + QStringLiteral(" - ") + T(cedente, "FILBAIRRO") + QLatin1Char(' ') + T(cedente, "FILNOMCID") + QLatin1Char(' ')
            + T(cedente, "FILUFLOJA") + QLatin1Char(' ') + T(cedente, "FILCODCEP");
    } else {
        c.PadroesBoleto.PadroesBoletoImpresso.HTMLReciboPersonalizado.clear();
        c.PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto.clear();
    }
    return true;
}

// Gives the file the number after the stored one, so SEQREM 41 gives 42. GravaRemessa calls it
// once the documents are built, and writes the component's number back only after the user
// confirms the file.
void DefineSequenciaRemessaCobreBem(TCobreBemConta& c, const QVariantMap& cedente)
{
    try {
        c.DefineSequenciaRemessa(cedente.value(QStringLiteral("SEQREM")).toInt() + 1);
    } catch (const std::exception& e) {
        // The component's error has its text in Mensagem(); for others what() has to serve.
        const auto* cobreBem = dynamic_cast<const ECobreBem*>(&e);
        MostraMensagem(QStringLiteral("Erro ao gerar sequenciador do arquivo de remessa.\r\n")
                           + (cobreBem ? cobreBem->Mensagem() : QString::fromUtf8(e.what())),
                       QStringLiteral("Erro"), 0);
        // The error is passed on after the message, so that GravaRemessa leaves before any file is
        // written.
        throw;
    }
    // For this bank and portfolio the settings made in PreparaContaCobreBem are overridden, so the
    // call has to come after it. The texts cleared are those of the account; each document carries
    // its own.
    if (c.Banco() == QLatin1String("341") && c.CodigoCarteira == QLatin1String("109")) {
        c.OutroDadoConfiguracao1 = QStringLiteral("000");
        c.PadroesBoleto.Demonstrativo.clear();
        c.PadroesBoleto.InstrucoesCaixa.clear();
        c.ArquivoRemessa.NaoGerarRegistroDetalhe2 = true;
    }
}

namespace {

// Copies the payer's name, document and address from the title row into the document.
void Sacado(TCobreBemDocumento& d, const QVariantMap& t, const QString& banco)
{
    d.NomeSacado = T(t, "NOME");
    // Only payers with ESTRAN equal to "F" have a tax number, the same test DocumentosValidos
    // uses.
    if (T(t, "ESTRAN") == QLatin1String("F")) {
        // The length in characters decides the field: 14 digits go to CNPJSacado, 11 or fewer to
        // CPFSacado. NUMDOC must therefore come without punctuation, which would count too.
        const QString doc = T(t, "NUMDOC").trimmed();
        (doc.size() > 11 ? d.CNPJSacado : d.CPFSacado) = doc;
    } else {
        d.CNPJSacado.clear();
        d.CPFSacado.clear();
    }
    if (banco == QLatin1String("748")) {
        // Bank 748 gets the neighbourhood at the end of the address, and a fixed text in the field
        // for it.
        d.EnderecoSacado = T(t, "ENDERECO") + QLatin1Char(' ') + T(t, "BAIRRO");
        d.BairroSacado = QStringLiteral("000000");
    } else {
        d.EnderecoSacado = T(t, "ENDERECO");
        d.BairroSacado = T(t, "BAIRRO");
    }
    d.CidadeSacado = T(t, "NOMCID");
    d.EstadoSacado = T(t, "SIGEST");
    d.CepSacado = T(t, "CEP");
}

// Both marks mean that MULTA is a percentage; any other TIPO_MULTA, blank included, makes it an
// amount of money.
bool Percentual(const QVariantMap& t) { return T(t, "TIPO_MULTA") == QLatin1String("%") || T(t, "TIPO_MULTA") == QLatin1String("#"); }

} // namespace

// Adds one document for a title row and returns a reference to the one held by the account.
// General values come first and the bank rules after them, some replacing what was set before, so
// the order counts. The payment place is stored on the account, not on the document: each title
// writes it again, and a bank without a rule and with a blank LOCPAG leaves it unchanged.
TCobreBemDocumento& AdicionaDocumentoCobreBem(TCobreBemConta& c, const QVariantMap& t, const QVariantMap& cedente,
                                              const QVariantMap& portador, bool arquivoMulta)
{
    const QString banco = c.Banco();
    const auto eh = [&banco](const char* b) { return banco == QLatin1String(b); };
    // True for every title of bank 087, but for 237 only in portfolio "09" and when the title
    // itself has NUMAGE_NOSNUM, so titles of the same run can differ. It decides the guarantor
    // text and the payment place.
    const bool bradescoCorrespondente = eh("087") || (eh("237") && c.CodigoCarteira == QLatin1String("09")
                                                      && !T(t, "NUMAGE_NOSNUM").trimmed().isEmpty());
    const double multa = N(t, "MULTA");
    TCobreBemDocumento& d = c.AdicionaDocumento();
    d.NumeroDocumento = T(t, "DOCUMENTO");
    // Bank 748 takes the first ten characters of the document with spaces turned into zeros: "AB
    // 12" becomes "AB012".
    d.NumeroControle = eh("748") ? T(t, "DOCUMENTO").left(10).replace(QLatin1Char(' '), QLatin1Char('0')) : T(t, "CONTROLE");
    d.NaoGerarMensagemProtesto = true;
    Sacado(d, t, banco);
    d.DataDocumento = DataTexto(t.value(QStringLiteral("DT_DOC")));
    // A title without a due date leaves the document's own default in place.
    if (!t.value(QStringLiteral("DATVEN")).isNull())
        d.DataVencimento = DataTexto(t.value(QStringLiteral("DATVEN")));
    d.DataProcessamento = DataTexto(t.value(QStringLiteral("DT_PROC")));
    d.ValorDocumento = Valor2(N(t, "VLRPAR"));
    d.ValorJurosDiaAtraso = Valor2(N(t, "JURMOR"));
    (Percentual(t) ? d.PercentualMultaAtraso : d.ValorMultaAtraso) = Valor2(multa);
    if (eh("341") && T(t, "CODREM") == QLatin1String("01") && multa != 0)
        d.AdicionaDado(QStringLiteral("GeraRegistroMulta"), QStringLiteral("S"));
    d.PercentualDesconto = Valor2(N(t, "JURDES"));
    d.ValorOutrosAcrescimos = Valor2(N(t, "OUTROS"));
    d.PadroesBoleto.Demonstrativo = T(t, "DEMONSTRATIVO");
    d.PadroesBoleto.InstrucoesCaixa = T(t, "INSTRUCAO");
    // When the bank generates the number, NossoNumero is still filled below from the title.
    d.BancoGeraNossoNumero = eh("001") && T(portador, "ENVNOS") == QLatin1String("F");
    // Only 399, and 104 outside both "SIG14" and portfolio "CR", pass the number through the mask,
    // which requires an integer NOSNUM. All other cases take the stored text as it is.
    if (eh("399")) {
        d.CalculaDacNossoNumero = true;
        d.NossoNumero = AplicaMascara(c.MascaraNossoNumero, T(t, "NOSNUM"), QString());
    } else if (eh("104") && !(T(cedente, "APECRB") == QLatin1String("SIG14") || c.CodigoCarteira == QLatin1String("CR")))
        d.NossoNumero = AplicaMascara(c.MascaraNossoNumero, T(t, "NOSNUM"), QString());
    else
        d.NossoNumero = T(t, "NOSNUM");
    d.AcaoCobrancaRemessa = T(t, "CODREM");
    d.InstrucaoCobranca3 = QStringLiteral("2");
    if (bradescoCorrespondente) {
        // One text holds the owner's tax number padded to 14 digits, the name cut to 60
        // characters, and the branch address.
        d.SacadorAvalista = T(t, "CGCFIL_SEM_MASK").rightJustified(14, QLatin1Char('0')) + QLatin1Char(' ') + T(t, "RAZSOC").left(60)
            + QStringLiteral(" - ENDEREÇO: ") + T(cedente, "FILENDERE") + QStringLiteral(", ") + T(cedente, "FILNUMERO")
            + QStringLiteral(" - ") + T(cedente, "FILBAIRRO") + QStringLiteral(" - ") + T(cedente, "FILNOMCID") + QStringLiteral(", ")
            + T(cedente, "FILUFLOJA") + QStringLiteral(" - ") + T(cedente, "FILCODCEP");
        d.AdicionaDado(QStringLiteral("CodigoUsoBanco"), QStringLiteral("_____________"));
    } else if (!eh("001")) {
        // Bank 001 gets neither the guarantor text nor this entry of zeros.
        d.AdicionaDado(QStringLiteral("CNPJCPFSacadorAvalista"), QStringLiteral("00000000000"));
    }
    d.TipoDocumentoCobranca = eh("104") ? (T(cedente, "APECRB") == QLatin1String("SIG14") ? QStringLiteral("DM") : QStringLiteral("RC"))
                            : eh("748") ? QStringLiteral("DMI") : QStringLiteral("DM");
    const int codprt = t.value(QStringLiteral("CODPRT")).toInt();
    // Bank 422 has fixed protest data and ignores CODPRT and PRZPRT.
    if (eh("422")) {
        d.Aceite = QStringLiteral("A");
        d.InstrucaoCobranca1 = QStringLiteral("01");
        d.DiasProtesto = QStringLiteral("00");
    } else {
        // CODPRT 0 means no protest for every bank that gets here; 2 means the same except for
        // bank 001, where it still sends PRZPRT.
        const bool semProtesto = eh("001") ? codprt == 0 : (codprt == 0 || codprt == 2);
        d.DiasProtesto = semProtesto ? QStringLiteral("0") : T(t, "PRZPRT");
        if (eh("001")) {
            // False for portfolio "17-7", and for "17" while the configuration value is "019".
            // PreparaContaCobreBem sets that value, so it must have run before.
            d.BancoEmiteBoleto = !(c.CodigoCarteira == QLatin1String("17-7")
                                   || (c.CodigoCarteira == QLatin1String("17") && c.OutroDadoConfiguracao1 == QLatin1String("019")));
            d.AdicionaDado(QStringLiteral("TipoDocumentoEscritural"), QStringLiteral("Sim"));
        }
    }
    if (eh("085"))
        d.AdicionaDado(QStringLiteral("TipoDocumentoTradicional"), QStringLiteral("Sim"));
    // The fine file for bank 001 needs an amount, so a percentage is converted: 2 % of a title of
    // 200.00 gives "4.00". The percentage set earlier stays on the document.
    if (eh("001") && arquivoMulta && multa > 0)
        d.ValorMultaAtraso = Valor2(Percentual(t) ? N(t, "VLRPAR") * multa / 100.0 : multa);
    if ((eh("237") || eh("033")) && multa > 0) {
        // Replaces the percentage written above with a point and two decimals: 2.25 was "2.25" and
        // becomes "2,30".
        if (Percentual(t))
            d.PercentualMultaAtraso = PercentualDoisDigitos(multa);
        else
            d.ValorMultaAtraso = Valor2(multa);
        d.ValorJurosDiaAtraso = Valor2(N(t, "JURMOR"));
    }
    // The payment place.
    if (!T(cedente, "LOCPAG").trimmed().isEmpty())
        c.LocalPagamento = T(cedente, "LOCPAG");
    else if (eh("104"))
        c.LocalPagamento = QStringLiteral("PREFERENCIALMENTE NAS CASAS LOTÉRICAS E AGÊNCIAS DA CAIXA");
    else if (eh("033"))
        c.LocalPagamento = QStringLiteral("PREFERENCIALMENTE NO GRUPO SANTANDER");
    else if (bradescoCorrespondente)
        c.LocalPagamento = QStringLiteral("PREFERENCIALMENTE NA REDE BRADESCO OU BRADESCO EXPRESSO");
    else if (eh("085"))
        c.LocalPagamento = QStringLiteral("Pagável preferencialmente nas cooperativas do sistema CECRED. Após vencimento, pagar "
                                          "somente na cooperativa ACREDICOOP.");
    d.ControleProcessamentoDocumento.GravaRemessa = 0;
    if (eh("748"))
        d.AdicionaDado(QStringLiteral("NumeroBancoXMaiusculo"), QStringLiteral("X"));
    if (eh("041"))
        d.AdicionaDado(QStringLiteral("Agencia4Digitos"), QStringLiteral("S"));
    return d;
}

#include "ZVUDataSet.h"
#include "ZVUServidor.h"

// Opens the agreement of the holder and leaves the query on its first row, or returns false when
// there is none. Columns that depend on a feature are replaced by constants of the same name, so
// the code that reads them works in either case.
bool AbreCedenteCobreBem(TZQuery* q, const QVariantMap& portador)
{
    const bool locpag = ExisteFuncionalidade(QStringLiteral("LOCPAG"));
    const bool gersgr = ExisteFuncionalidade(QStringLiteral("GERSGR"));
    q->Close();
    q->SQL().Assign({QStringLiteral("SELECT CB01.*,"),
                     locpag ? QStringLiteral("       CCB.LOCPAG,") : QStringLiteral("       CAST(NULL AS VARCHAR(100)) AS LOCPAG,"),
                     gersgr ? QStringLiteral("       CCB.GERSGR") : QStringLiteral("       CAST('T' AS CHAR(1)) AS GERSGR"),
                     QStringLiteral("  FROM TV_IXT_CB01 CB01"),
                     QStringLiteral(" INNER JOIN ZV_CCB CCB ON CCB.CODCCB = CB01.CODCCB AND CCB.CODBCO = CB01.CODBCO"),
                     QStringLiteral(" WHERE CB01.CODBCO = :CODBCO AND CB01.NUMAGE = :NUMAGE AND CB01.CTACRR = :CTACRR"),
                     QStringLiteral("   AND CB01.CODCCB = :CODCCB"),
                     QStringLiteral(" ORDER BY CB01.CODFIL, CB01.CODBCO")});
    // The four key fields are read from the holder's map under the same names as the parameters.
    for (const char* c : {"CODBCO", "NUMAGE", "CTACRR", "CODCCB"})
        q->ParamByName(QString::fromLatin1(c)).SetValue(portador.value(QString::fromLatin1(c)));
    q->Open();
    q->First();
    return !q->IsEmpty();
}

// Copies the current record into a map. The names are put in upper case because map keys are
// case-sensitive and the readers ask for names such as "CODBCO". Of two fields with the same name,
// the later one wins.
QVariantMap LinhaCobreBem(TZQuery* q)
{
    QVariantMap r;
    for (int i = 0; i < q->FieldCount(); ++i)
        r.insert(q->Fields(i).FieldName().toUpper(), q->Fields(i).Value());
    return r;
}

// Stores the number that went on the document in NOSNUM2, where NossoNumeroTitulo finds it when
// the return comes. Cancelled titles and systems without the feature are skipped with false, and
// false also means that no title matched the key.
bool GuardaNossoNumeroCobreBem(TZConnection* conexao, const QVariantMap& titulo, const QString& nossoNumero)
{
    if (titulo.value(QStringLiteral("FLGTIT")).toString() == QLatin1String("C") || !ExisteFuncionalidade(QStringLiteral("NOSSO_NUM")))
        return false;
    TZQuery q(conexao);
    q.SQL().Assign({QStringLiteral("UPDATE ZV_TIT SET NOSNUM2 = :NOSNUM2"),
                    QStringLiteral(" WHERE NOSNUM = :NOSNUM AND CODFIL = :CODFIL AND SEQUEN = :SEQUEN")});
    q.ParamByName(QStringLiteral("NOSNUM2")).SetValue(nossoNumero);
    // SEQUEN must be the title's own sequence here; MontaDocumentosCobranca exchanges it in the
    // map before calling.
    for (const char* c : {"NOSNUM", "CODFIL", "SEQUEN"})
        q.ParamByName(QString::fromLatin1(c)).SetValue(titulo.value(QString::fromLatin1(c)));
    return q.ExecSQL() > 0;
}

// ------------------------------------------------------------------ the window's rules

#include "ZVCobreBem.h"
#include "ZVDCOBBAN.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Picks the readable text of an error. The two library types are asked for their own message
// first; any other exception has its what() read as UTF-8.
QString TextoErro(const std::exception& e)
{
    if (const auto* z = dynamic_cast<const Exception*>(&e))
        return z->Message();
    if (const auto* c = dynamic_cast<const ECobreBem*>(&e))
        return c->Mensagem();
    return QString::fromUtf8(e.what());
}

// The three conditions of the title list (with the prefix of the view's alias, or none).
QString CondicoesTitulos(const QString& p)
{
    // Inclusions must not be cancelled or overdue, date changes must not be overdue, and other
    // codes pass in every state. TRUNC drops the time, so a title due today still passes. The list
    // and MarcaInstrucoesEnviadas share this text, which makes what is marked as sent match what
    // was listed. The marker %1 is replaced everywhere: "IXT." gives IXT.CODREM, an empty prefix
    // plain CODREM.
    return QStringLiteral("((%1CODREM = %1INT_INC_TIT AND %1DATVEN >= TRUNC(AGORA()) AND %1FLGTIT <> 'C') OR "
                          "(%1CODREM = %1INT_ALT_DAT AND %1DATVEN >= TRUNC(AGORA())) OR "
                          "(%1CODREM NOT IN (%1INT_INC_TIT, %1INT_ALT_DAT)))")
        .arg(p);
}

} // namespace

// Turns the marked codes into an SQL condition, for example CODREM IN ('01','06'). An empty result
// means no restriction: MarcaInstrucoesEnviadas then adds nothing to its query.
QString FiltroCodigosRemessa(const QList<TNoRemessaCobreBem>& nos, bool grupoVisivel)
{
    if (nos.isEmpty() || !grupoVisivel)
        return QString();
    QStringList marcados;
    for (const TNoRemessaCobreBem& n : nos)
        if (n.marcado)
            marcados << QuotedStr(n.chave1);
    return QStringLiteral("CODREM IN (") + marcados.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Classifies the marked nodes as entries, those with chave2 "01", or others. At most one of the
// three flags is true: a mixture is refused, and with nothing marked all stay false. chaveEntrada
// keeps the chave1 of the last marked entry, even in a mixture.
TRegraSantander RegraSantander(const QList<TNoRemessaCobreBem>& nos)
{
    TRegraSantander r;
    bool entradas = false, outros = false;
    for (const TNoRemessaCobreBem& n : nos) {
        if (!n.marcado)
            continue;
        if (n.chave2 == QLatin1String("01")) {
            entradas = true;
            r.chaveEntrada = n.chave1;
        } else {
            outros = true;
        }
    }
    r.recusa = entradas && outros;
    r.soEntradas = entradas && !outros;
    r.soOutros = outros && !entradas;
    return r;
}

// Overwrites the columns de to ate, counted from 1 and both included, in each line that starts
// with inicio. Columns 360 to 366 are the indexes 359 to 365, seven characters. A failure is shown
// to the user and returned as false.
bool AjustaArquivoRemessa(const QString& arquivo, QChar inicio, int de, int ate, QChar preenchimento)
{
    try {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
        // The file is handled as bytes, so a column stays one byte whatever the accented letters
        // are, and the other content is not converted.
        const QByteArray dados = f.readAll();
        f.close();
        // One CRLF anywhere makes the whole output CRLF, as the breaks are removed and joined
        // again below.
        const bool crlf = dados.contains("\r\n");
        QList<QByteArray> linhas = dados.split('\n');
        // A final line break leaves an empty last piece after the split. It is taken off and the
        // break is added again at the end, so the file keeps its ending.
        const bool finalComQuebra = !linhas.isEmpty() && linhas.last().isEmpty();
        if (finalComQuebra)
            linhas.removeLast();
        for (QByteArray& l : linhas) {
            if (l.endsWith('\r'))
                l.chop(1);
            // Lines shorter than the last column are left alone; this also keeps the loop inside
            // the line.
            if (!l.isEmpty() && l.at(0) == inicio.toLatin1() && l.size() >= ate)
                for (int i = de - 1; i < ate; ++i)
                    l[i] = preenchimento.toLatin1();
        }
        const QByteArray quebra = crlf ? QByteArray("\r\n") : QByteArray("\n");
        QByteArray saida = linhas.join(quebra);
        if (finalComQuebra)
            saida += quebra;
        // QSaveFile replaces the original only on a successful commit, so a write that fails
        // halfway leaves the old file as it was.
        QSaveFile s(arquivo);
        if (!s.open(QIODevice::WriteOnly) || s.write(saida) != saida.size() || !s.commit())
            throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, s.errorString()));
        return true;
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 1);
        return false;
    }
}

// ------------------------------------------------------------------ the data module

TdmCobreBem* dmCobreBem = nullptr;

// Returns the one shared module, created on the first call; the destructor resets the pointer, so
// a later call would create a new one.
TdmCobreBem* CriaDmCobreBem()
{
    if (!dmCobreBem)
        dmCobreBem = new TdmCobreBem();
    return dmCobreBem;
}

// The function registered ignores the object passed to it and returns the shared module.
static TRegistraCriacaoInicial s_dmCobreBem(300, "dmCobreBem", [](QObject*) -> QObject* { return CriaDmCobreBem(); });

// Creates the queries and gives the fixed ones their SQL without opening them. The SQL of the
// title, agreement and general queries is set where they are used.
TdmCobreBem::TdmCobreBem(QObject* owner, TZConnection* conexao)
    : QObject(owner)
    , m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmCobreBem"));
    const auto consulta = [this](const char* nome) {
        auto* q = new TZQuery(m_conexao, this);
        q->Name = QString::fromLatin1(nome);
        return q;
    };
    qrPortador = consulta("qrPortador");
    qrCedente = consulta("qrCedente");
    qrTitulos = consulta("qrTitulos");
    qrGeral = consulta("qrGeral");
    qrRetorno = consulta("qrRetorno");
    qr_DRET = consulta("qr_DRET");
    // The order of this list matters: Portador is a position in it, and PortadorEscolhido turns
    // that position into a record.
    qrPortador->SQL().Assign({
        QStringLiteral("SELECT COB.DESCOB, CTB.CODBCO, CTB.NUMAGE, CTB.CTACRR, BXC.CODCCB, CRB.APECRB, CCB.ENVNOS,"),
        QStringLiteral("       CTB.NUMAGE_NOSNUM"),
        QStringLiteral("  FROM ZV_CTBXCCB BXC"),
        QStringLiteral(" INNER JOIN ZV_CTB CTB ON CTB.CODBCO = BXC.CODBCO AND CTB.NUMAGE = BXC.NUMAGE AND CTB.CTACRR = BXC.CTACRR"),
        QStringLiteral(" INNER JOIN TD_COB COB ON COB.FILCTA = CTB.FILCTA AND COB.SEQCTA = CTB.SEQCTA"),
        QStringLiteral("                      AND COALESCE(COB.TIPCTA, CTB.TIPCTA) = CTB.TIPCTA AND COB.CODCCB = BXC.CODCCB"),
        QStringLiteral(" INNER JOIN ZV_CCB CCB ON CCB.CODBCO = BXC.CODBCO AND CCB.CODCCB = BXC.CODCCB"),
        QStringLiteral("  LEFT JOIN ZV_CRB CRB ON CRB.CODTAB = CCB.CODCRB"),
        QStringLiteral(" WHERE COB.GERTIT = 'T'"),
        QStringLiteral(" ORDER BY COB.DESCOB")});
    qr_DRET->SQL().Assign({QStringLiteral("SELECT DRET.FLGNEW, RET.CODBCO, RET.RETBCO"),
                           QStringLiteral("  FROM TD_RET DRET"),
                           QStringLiteral(" INNER JOIN ZV_RET RET ON RET.CODRET = DRET.CODTAB"),
                           QStringLiteral(" ORDER BY RET.CODBCO, RET.RETBCO")});
    // WHERE 1=0 gives an empty set with the right fields, which AdicionaOcorrencia then fills.
    // DESREJ is an extra text field of this query only, used to count and register rejections.
    qrRetorno->SQL().Assign({
        QStringLiteral("SELECT CODFIL, SEQARQ, CODLOT, SEQREG, CARTEI, FLGEST, NUMDOC, DATCRE, DATOCO, DATVEN, DIGACC, DIGAGE,"),
        QStringLiteral("       DIGA_C, DIG_CC, TIPDOC, CODERR, CODMOE, CODMOV, BCOCOR, CBANCO, CODAGE, NUMCON, COD_CC, ACRESC,"),
        QStringLiteral("       VLRCRE, VLRIOF, VLRO_D, VLRO_S, VLRPAG, VLRTAR, VLRTIT, MOTOCO, NOSNUM, IDEEMP, NOMCLI, AGECOB,"),
        QStringLiteral("       BCOCOB, DESRET, FLGNEW, CAST(NULL AS VARCHAR(4000)) AS DESREJ"),
        QStringLiteral("  FROM ZV_RTB"),
        QStringLiteral(" WHERE 1=0")});
    // Posted rows stay in memory. They reach the database only through the INSERT statements of
    // GravaLinhasRetorno, and the pending updates are cancelled on closing.
    qrRetorno->CachedUpdates = true;
    // Three independent conditions that a title must all pass: the selected codes, the fine, and
    // not being cancelled. m_filtroMulta is 0 for no test, 1 for titles without a fine and 2 for
    // titles with a fine above zero.
    qrTitulos->OnFilterRecord = [this](TZQuery& q) {
        if (m_filtroCodigos && !m_codigos.contains(q.FieldByName(QStringLiteral("CODREM")).AsString().trimmed()))
            return false;
        const double multa = q.FieldByName(QStringLiteral("MULTA")).AsFloat();
        if ((m_filtroMulta == 1 && multa != 0) || (m_filtroMulta == 2 && !(multa > 0)))
            return false;
        return !(m_semCancelados && q.FieldByName(QStringLiteral("FLGTIT")).AsString() == QLatin1String("C"));
    };
}

TdmCobreBem::~TdmCobreBem()
{
    // Only the shared instance clears the pointer; destroying another one must not affect it.
    if (dmCobreBem == this)
        dmCobreBem = nullptr;
}

// A module created without a connection uses the default one.
TZConnection* TdmCobreBem::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

void TdmCobreBem::CriaComponente() { m_componente = CriaCobreBem(); }

// Until CriaComponente runs again, Componente() throws. GravaRemessa calls this after a failure,
// so a half-filled component is not used again.
void TdmCobreBem::LiberaComponente() { m_componente.reset(); }

TCobreBemConta& TdmCobreBem::Componente() const
{
    if (!m_componente)
        throw ECobreBem(QStringLiteral("O componente de cobrança não está disponível. Abra a janela novamente."));
    return *m_componente;
}

void TdmCobreBem::AbrePortadores()
{
    qrPortador->Close();
    qrPortador->Open();
}

// Returns the chosen holder as a map, empty when nothing valid is chosen. It moves the cursor of
// qrPortador: Portador counts from 0 and records from 1, so Portador 0 is record 1.
QVariantMap TdmCobreBem::PortadorEscolhido()
{
    if (Portador < 0 || !qrPortador->Active() || Portador >= qrPortador->RecordCount())
        return {};
    qrPortador->SetRecNo(Portador + 1);
    return LinhaCobreBem(qrPortador);
}

QString TdmCobreBem::BancoPortador() { return PortadorEscolhido().value(QStringLiteral("CODBCO")).toString().trimmed(); }

// Returns the agreement row the query stands on, or an empty map when the query is closed or
// empty.
QVariantMap TdmCobreBem::Cedente() { return qrCedente->Active() && !qrCedente->IsEmpty() ? LinhaCobreBem(qrCedente) : QVariantMap(); }

// ------------------------------------------------------------------ set-up and documents

TdmCobreBem::TPreparo TdmCobreBem::PreparaComponente(bool arquivoMulta)
{
    // The checks run from the branch to the holder to the agreement, and each one warns the user
    // itself, so callers only need the result. GravaRemessa goes on only with Preparado, while
    // GeraBoletos and LeRetorno stop only at SemConvenio.
    if (Filial.trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("É necessário informar uma filial."), QStringLiteral("Aviso"), 1);
        return TPreparo::Aviso;
    }
    const QVariantMap portador = PortadorEscolhido();
    if (portador.isEmpty()) {
        MostraMensagem(QStringLiteral("É necessário informar um portador."), QStringLiteral("Aviso"), 1);
        return TPreparo::Aviso;
    }
    if (!AbreCedenteCobreBem(qrCedente, portador)) {
        MostraMensagem(QStringLiteral("Configure corretamente a conta bancária para o portador selecionado."), QStringLiteral("Aviso"), 1);
        // The window may not have set this callback, hence the test.
        if (AoLimparTela)
            AoLimparTela();
        return TPreparo::SemConvenio;
    }
    qrCedente->First();
    return PreparaContaCobreBem(Componente(), LinhaCobreBem(qrCedente), portador, CaminhoRemessa, arquivoMulta) ? TPreparo::Preparado
                                                                                                                : TPreparo::Aviso;
}

void TdmCobreBem::DefineSequenciaRemessa() { DefineSequenciaRemessaCobreBem(Componente(), Cedente()); }

// The filter function reads flags that the query knows nothing about, so every change to them
// needs this call to test the records again. With no condition active the filter is switched off.
void TdmCobreBem::RefazFiltro()
{
    qrTitulos->SetFiltered(m_filtroCodigos || m_filtroMulta != 0 || m_semCancelados);
    qrTitulos->Refiltra();
}

// While the list is closed the choice is only stored; PesquisaTitulos applies it when it opens the
// list.
void TdmCobreBem::DefineFiltroCodigos(bool ativo, const QStringList& codigos)
{
    m_filtroCodigos = ativo;
    m_codigos = codigos;
    if (qrTitulos->Active())
        RefazFiltro();
}

// Builds one document for each title that passes the filters. For a bank 001 remittance it also
// splits the list: the main file takes titles without a fine, the fine file those with one, so a
// title does not appear in both.
void TdmCobreBem::MontaDocumentosCobranca(bool arquivoMulta, bool remessa)
{
    TCobreBemConta& c = Componente();
    try {
        // Clears the documents even when the list turns out empty, so those of an earlier run do
        // not remain. An error of the component is ignored here, but not at the second clearing
        // below.
        c.LimpaDocumentos();
    } catch (const ECobreBem&) {
    }
    const bool bb = BancoPortador() == QLatin1String("001");
    if (bb && remessa)
        m_filtroMulta = arquivoMulta ? 2 : 1;
    if (bb)
        RefazFiltro();
    const QVariantMap cedente = Cedente(), portador = PortadorEscolhido();
    if (!qrTitulos->IsEmpty()) {
        for (const char* campo : {"JURMOR", "JURDES", "VLRPAR", "MULTA"})
            ConfiguraCampoNumerico(&qrTitulos->FieldByName(QString::fromLatin1(campo)), 12, 2, false, 2);
        // These flags tell GravaRemessa that the pass found titles; without them it writes no file
        // for bank 001. They are only ever set here, so the caller resets them first.
        if (bb)
            (arquivoMulta ? TitulosMulta : TitulosPrincipais) = true;
        c.LimpaDocumentos();
        for (qrTitulos->First(); !qrTitulos->Eof(); qrTitulos->Next()) {
            // A copy that can be changed: the document is built from the original row, and SEQUEN
            // is replaced afterwards for the update only.
            QVariantMap titulo = LinhaCobreBem(qrTitulos);
            const TCobreBemDocumento& d = AdicionaDocumentoCobreBem(c, titulo, cedente, portador, arquivoMulta);
            // The our-number is kept on the title (the view's SEQUEN is the instruction's).
            titulo.insert(QStringLiteral("SEQUEN"), titulo.value(QStringLiteral("SEQTIT")));
            GuardaNossoNumeroCobreBem(Conexao(), titulo, d.NossoNumero);
        }
        qrTitulos->First();
    }
    if (bb) {
        // The split applies only while the documents are built, so the full list returns here. If
        // an exception skips this, GravaRemessa resets the flag in its handler.
        m_filtroMulta = 0;
        RefazFiltro();
    }
}

// ------------------------------------------------------------------ title list and codes

void TdmCobreBem::PesquisaTitulos()
{
    // Runs the query again for the chosen holder and branch. The fine and cancelled filters are
    // reset, but the code selection survives and is applied after opening.
    const QVariantMap portador = PortadorEscolhido();
    qrTitulos->Close();
    qrTitulos->SQL().Assign({QStringLiteral("SELECT IXT.*, FIL.RAZSOC, MASKCNPJ(FIL.CGCFIL) AS CGCFIL, FIL.CGCFIL AS CGCFIL_SEM_MASK"),
                             QStringLiteral("  FROM TV_IXT_CB02 IXT"),
                             QStringLiteral(" INNER JOIN TD_FIL FIL ON FIL.CODFIL = IXT.CODFIL"),
                             QStringLiteral(" WHERE IXT.CODBCO = :CODBCO AND IXT.NUMAGE = :NUMAGE AND IXT.CTACRR = :CTACRR"),
                             QStringLiteral("   AND IXT.CODCCB = :CODCCB AND IXT.CODFIL = :CODFIL"),
                             QStringLiteral("   AND ") + CondicoesTitulos(QStringLiteral("IXT.")),
                             QStringLiteral(" ORDER BY IXT.CODREM, IXT.CODFIL, IXT.CODBCO, IXT.SEQUEN")});
    for (const char* c : {"CODBCO", "NUMAGE", "CTACRR", "CODCCB"})
        qrTitulos->ParamByName(QString::fromLatin1(c)).SetValue(portador.value(QString::fromLatin1(c)));
    qrTitulos->ParamByName(QStringLiteral("CODFIL")).SetValue(Filial.trimmed());
    m_filtroMulta = 0;
    m_semCancelados = false;
    qrTitulos->Open();
    RefazFiltro();
}

// Lists the bank's remittance codes as tree nodes. Both keys are padded to two digits, so 1
// becomes "01": chave1 is the bank's code, used for filtering, and chave2 the system's, which
// RegraSantander compares with "01".
QList<TNoRemessaCobreBem> TdmCobreBem::CodigosRemessa(const QString& banco)
{
    TZQuery q(Conexao());
    q.SQL().Assign({QStringLiteral("SELECT DREM.DESREM, COALESCE(REM.CODREM, DREM.CODTAB) AS CODREM, REM.OCOBCO"),
                    QStringLiteral("  FROM TD_REM DREM"),
                    QStringLiteral("  LEFT JOIN ZV_REM REM ON REM.CODREM = DREM.CODTAB AND REM.CODBCO = :CODBCO"),
                    QStringLiteral(" WHERE REM.OCOBCO IS NOT NULL"),
                    QStringLiteral(" ORDER BY REM.OCOBCO")});
    q.ParamByName(QStringLiteral("CODBCO")).SetValue(banco.trimmed());
    q.Open();
    QList<TNoRemessaCobreBem> r;
    for (q.First(); !q.Eof(); q.Next()) {
        TNoRemessaCobreBem n;
        n.chave1 = PreencheEsquerda(q.FieldByName(QStringLiteral("OCOBCO")).AsString().trimmed(), QLatin1Char('0'), 2);
        n.chave2 = PreencheEsquerda(QString::number(q.FieldByName(QStringLiteral("CODREM")).AsInteger()), QLatin1Char('0'), 2);
        n.descricao = q.FieldByName(QStringLiteral("DESREM")).AsString();
        r << n;
    }
    return r;
}

// Checks that each payer with ESTRAN "F" has a document number. It stops at the first one without
// it and leaves the cursor there; on success the cursor is at the end.
bool TdmCobreBem::DocumentosValidos()
{
    for (qrTitulos->First(); !qrTitulos->Eof(); qrTitulos->Next())
        if (qrTitulos->FieldByName(QStringLiteral("NUMDOC")).AsString().trimmed().isEmpty()
            && qrTitulos->FieldByName(QStringLiteral("ESTRAN")).AsString() == QLatin1String("F"))
            return false;
    return true;
}

// ------------------------------------------------------------------ remittance

bool TdmCobreBem::GravaRemessa(const QString& filtroCodigos)
{
    // The holder is read once at the start and used again after the transaction, when the
    // agreement is reopened.
    const QVariantMap portador = PortadorEscolhido();
    const QString banco = portador.value(QStringLiteral("CODBCO")).toString().trimmed();
    try {
        // The scope starts before the documents are built, because building them already writes
        // NOSNUM2 to the titles. An exception leaves without reaching Commit.
        TTransacaoEscopo transacao(Conexao());
        TitulosPrincipais = false;
        // The cause has already been shown by PreparaComponente; the exception takes the common
        // way out, which also releases the component.
        if (PreparaComponente(false) != TPreparo::Preparado)
            throw EAbort(QStringLiteral("Operação cancelada."));
        MontaDocumentosCobranca(false, true);
        DefineSequenciaRemessa();
        // Bank 001 may have only titles with a fine, and then no main file is written. Other banks
        // write the file without this test.
        if (banco != QLatin1String("001") || TitulosPrincipais)
            Componente().GravaArquivoRemessa();
        if (banco == QLatin1String("001")) {
            TitulosMulta = false;
            // The second pass prepares the account again, which changes the file name to "Multa_"
            // and switches detail record 3 on. The sequence number is not drawn a second time.
            if (PreparaComponente(true) != TPreparo::Preparado)
                throw EAbort(QStringLiteral("Operação cancelada."));
            MontaDocumentosCobranca(true, true);
            if (TitulosMulta)
                Componente().GravaArquivoRemessa();
        }
        // If the user answers no, the sequence, the sent dates and the bank counter stay
        // unchanged, so the instructions can be sent again. The files stay on disk, and the commit
        // below still keeps the NOSNUM2 values.
        if (MostraMensagem(QStringLiteral("O arquivo foi criado corretamente?"), QStringLiteral("Aviso"), 3) == idYes) {
            // Puts zeros in columns 360 to 366 of the lines starting with '2' in the finished
            // file.
            if (!portador.value(QStringLiteral("NUMAGE_NOSNUM")).toString().trimmed().isEmpty())
                AjustaArquivoRemessa(CaminhoRemessa, QLatin1Char('2'), 360, 366, QLatin1Char('0'));
            const QVariantMap cedente = Cedente();
            qrGeral->Close();
            // CODCCB is not in the condition, so all agreements of the same bank account share the
            // sequence.
            qrGeral->SQL().Assign({QStringLiteral("UPDATE ZV_CTBXCCB"), QStringLiteral("  SET SEQREM = :SEQREM"),
                                   QStringLiteral(" WHERE CODBCO = :CODBCO AND NUMAGE = :NUMAGE AND CTACRR = :CTACRR")});
            qrGeral->ParamByName(QStringLiteral("SEQREM")).SetValue(Componente().ArquivoRemessa.Sequencia);
            for (const char* c : {"CODBCO", "NUMAGE", "CTACRR"})
                qrGeral->ParamByName(QString::fromLatin1(c)).SetValue(cedente.value(QString::fromLatin1(c)));
            qrGeral->ExecSQL();
            // This call closes qrGeral and replaces its SQL, so the sequence update has to be
            // finished before it.
            MarcaInstrucoesEnviadas(filtroCodigos);
            qrGeral->SQL().Assign({QStringLiteral("UPDATE TD_BCO SET PRXREM = COALESCE(PRXREM,0)+1"),
                                   QStringLiteral(" WHERE CBANCO = :CBANCO")});
            qrGeral->ParamByName(QStringLiteral("CBANCO")).SetValue(banco);
            qrGeral->ExecSQL();
        }
        transacao.Commit();
    } catch (const std::exception& e) {
        // The error may have come in the middle of a bank 001 pass, with the list still limited to
        // titles with or without a fine.
        m_filtroMulta = 0;
        if (qrTitulos->Active())
            RefazFiltro();
        MostraMensagem(QStringLiteral("Não foi possível gerar arquivo de remessa.\r\n") + TextoErro(e), QStringLiteral("Aviso"), 1);
        LiberaComponente();
        return false;
    }
    PesquisaTitulos();
    // Reopened so that the next remittance starts from the SEQREM just stored.
    AbreCedenteCobreBem(qrCedente, portador);
    return true;
}

// Sets the sent date on the instructions of this remittance. The keys come from the same view and
// conditions as the title list, narrowed by the same codes, so a change to one selection must be
// made in the other. filtroCodigos goes into the SQL as text and is expected in the form that
// FiltroCodigosRemessa builds.
void TdmCobreBem::MarcaInstrucoesEnviadas(const QString& filtroCodigos)
{
    const QVariantMap portador = PortadorEscolhido();
    QStringList sql{QStringLiteral("UPDATE ZV_IXT SET DATENV = AGORA() "),
                    QStringLiteral(" WHERE (CODFIL, SEQUEN) IN (SELECT CODFIL, SEQUEN FROM TV_IXT_CB02"),
                    QStringLiteral("                             WHERE CODBCO = :CODBCO AND NUMAGE = :NUMAGE AND CTACRR = :CTACRR"),
                    QStringLiteral("                               AND CODCCB = :CODCCB AND CODFIL = :CODFIL"),
                    QStringLiteral("                               AND ") + CondicoesTitulos(QString())};
    if (!filtroCodigos.isEmpty())
        sql << QStringLiteral("                               AND (") + filtroCodigos + QLatin1Char(')');
    // Instructions that already have a sent date keep it.
    sql << QStringLiteral("                           )") << QStringLiteral("   AND DATENV IS NULL");
    if (!Filial.trimmed().isEmpty())
        sql << QStringLiteral("   AND CODFIL = :CODFIL");
    qrGeral->Close();
    qrGeral->SQL().Assign(sql);
    for (const char* c : {"CODBCO", "NUMAGE", "CTACRR", "CODCCB"})
        qrGeral->ParamByName(QString::fromLatin1(c)).SetValue(portador.value(QString::fromLatin1(c)));
    qrGeral->ParamByName(QStringLiteral("CODFIL")).SetValue(Filial.trimmed());
    qrGeral->ExecSQL();
}

// ------------------------------------------------------------------ slips

void TdmCobreBem::GeraBoletos()
{
    // Slips are not printed for cancelled titles, so these are hidden while the documents are
    // built.
    m_semCancelados = true;
    RefazFiltro();
    // The destructor removes the restriction on every way out, including the early return and an
    // exception from the component.
    struct TRemoveFiltro {
        TdmCobreBem* dm;
        ~TRemoveFiltro()
        {
            dm->m_semCancelados = false;
            if (dm->qrTitulos->Active())
                dm->RefazFiltro();
        }
    } remove{this};
    if (PreparaComponente(false) == TPreparo::SemConvenio)
        return;
    // With remessa false, bank 001 titles are not split by fine, and all of them go into one print
    // run.
    MontaDocumentosCobranca(false, false);
    Componente().ImprimeBoletos();
}

// ------------------------------------------------------------------ return

QString TdmCobreBem::ProximaSequenciaArquivoCobreBem() { return ProximaSequenciaArquivoRetorno(qrGeral); }

// Finds the title's own number from the one sent to the bank. MAX returns one row in every case:
// null, read as an empty text, when nothing matches, and the greatest number when several titles
// do.
QString TdmCobreBem::NossoNumeroTitulo(const QString& nossoNumero)
{
    qrGeral->Close();
    qrGeral->SQL().Assign({QStringLiteral("SELECT MAX(NOSNUM) AS NOSNUM FROM ZV_TIT"), QStringLiteral(" WHERE NOSNUM2 = :NOSNUM2")});
    qrGeral->ParamByName(QStringLiteral("NOSNUM2")).SetValue(nossoNumero);
    qrGeral->Open();
    const QString r = qrGeral->FieldByName(QStringLiteral("NOSNUM")).AsString();
    qrGeral->Close();
    return r;
}

void TdmCobreBem::AbreRetornoVazio()
{
    // Pending rows of an earlier file are dropped before closing, so they cannot be mixed with the
    // new ones.
    if (qrRetorno->Active())
        qrRetorno->CancelUpdates();
    qrRetorno->Close();
    qrRetorno->Open();
    for (const char* campo : {"ACRESC", "VLRCRE", "VLRIOF", "VLRO_D", "VLRO_S", "VLRPAG", "VLRTAR", "VLRTIT"})
        ConfiguraCampoNumerico(&qrRetorno->FieldByName(QString::fromLatin1(campo)), 12, 2, false, 2);
}

void TdmCobreBem::FechaRetorno()
{
    if (qrRetorno->Active())
        qrRetorno->CancelUpdates();
    qrRetorno->Close();
}

void TdmCobreBem::LeRetorno(const QString& caminho)
{
    // Without an agreement the set-up has warned and cleared the window: nothing is read.
    if (PreparaComponente(false) == TPreparo::SemConvenio)
        return;
    // The preparation above has set the bank and the return layout, which must be in place before
    // the file is loaded.
    TCobreBemConta& c = Componente();
    // Occurrences of a file read before are removed, otherwise they would be added to the grid
    // again.
    c.OcorrenciasCobranca.clear();
    const QFileInfo arquivo(caminho);
    c.ArquivoRetorno.Diretorio = arquivo.path();
    c.ArquivoRetorno.Arquivo = arquivo.fileName();
    c.CarregaArquivosRetorno();
    AbreRetornoVazio();
    // This number only fills the rows on screen; AplicaRetorno draws another for the records it
    // stores.
    const QString numero = ProximaSequenciaArquivoCobreBem();
    // Reopened for each file so that changes to the situations are seen; AdicionaOcorrencia looks
    // them up here for every reason.
    qr_DRET->Close();
    qr_DRET->Open();
    const QVariantMap portador = PortadorEscolhido();
    // Screen updates stop while the rows are added. Both ways out enable them again, or the grid
    // would stay frozen after an error.
    qrRetorno->DisableControls();
    try {
        for (int i = 0; i < c.OcorrenciasCobranca.size(); ++i)
            AdicionaOcorrencia(c.OcorrenciasCobranca.at(i), i, numero, portador);
    } catch (...) {
        qrRetorno->EnableControls();
        qr_DRET->Close();
        throw;
    }
    qrRetorno->EnableControls();
    qr_DRET->Close();
    qrRetorno->First();
}

namespace {

// A date of the component (DD/MM/YYYY); null when it does not read as one.
QVariant DataOcorrencia(const QString& t)
{
    // The format is strict, so "00/00/0000" and "31/02/2024" both give null.
    const QDate d = QDate::fromString(t.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

} // namespace

// Adds one occurrence of the return file to qrRetorno as a row. Bank, agency and account come from
// the chosen holder, not from the file, so they are equal in all rows.
void TdmCobreBem::AdicionaOcorrencia(const TCobreBemOcorrencia& o, int indice, const QString& arquivo, const QVariantMap& portador)
{
    const auto campo = [this](const char* nome) -> TZField& { return qrRetorno->FieldByName(QString::fromLatin1(nome)); };
    const QString banco = portador.value(QStringLiteral("CODBCO")).toString().trimmed();
    qrRetorno->Append();
    campo("CODFIL").SetValue(FilialAtual);
    campo("SEQARQ").SetValue(arquivo);
    campo("CODLOT").SetValue(1);
    campo("SEQREG").SetValue(indice + 1);
    // CARTEI is numeric: a blank portfolio, or one with letters, stays null.
    if (ContemSoDigitos(o.Carteira.trimmed()) && !o.Carteira.trimmed().isEmpty())
        campo("CARTEI").SetValue(o.Carteira.trimmed().toLongLong());
    campo("FLGEST").SetValue(QStringLiteral("E"));
    QString nosso;
    if (ExisteFuncionalidade(QStringLiteral("NOSSO_NUM")))
        nosso = NossoNumeroTitulo(o.NossoNumero);
    // Without the feature, or when no title is found, the number from the bank is used as it came.
    if (nosso.isEmpty())
        nosso = o.NossoNumero;
    campo("NOSNUM").SetValue(nosso);
    const QString controle = o.NumeroControle;
    // The control text counts as a reference only with '/' as its fourth character, and its first
    // 14 characters are kept: "001/12345678901234" gives "001/1234567890". Otherwise the field is
    // empty.
    campo("IDEEMP").SetValue(controle.size() > 4 && controle.at(3) == QLatin1Char('/') ? controle.left(14).trimmed() : QString());
    campo("NUMDOC").SetValue(o.NumeroDocumento);
    campo("CODMOV").SetValue(o.CodigoOcorrencia.trimmed().toInt());
    if (o.Pagamento) {
        // Two forms of an empty credit date are recognised, and the date of the occurrence then
        // takes its place. Occurrences that are not payments get no DATCRE.
        const bool semCredito = o.DataCredito == QLatin1String("  /  /20  ") || o.DataCredito == QLatin1String("00/00/0000");
        campo("DATCRE").SetValue(DataOcorrencia(semCredito ? o.DataOcorrencia : o.DataCredito));
    }
    campo("DATOCO").SetValue(DataOcorrencia(o.DataOcorrencia));
    campo("CBANCO").SetValue(banco.toInt());
    campo("CODAGE").SetValue(portador.value(QStringLiteral("NUMAGE")).toString().trimmed().toInt());
    campo("COD_CC").SetValue(portador.value(QStringLiteral("CTACRR")));
    for (const char* zero : {"NUMCON", "DIGA_C", "CODERR", "BCOCOR", "VLRO_S", "TIPDOC"})
        campo(zero).SetValue(0);
    campo("CODMOE").SetValue(9);
    // For example, 1.00 of other additions, 2.50 of interest and 3.00 of fine give 6.50.
    campo("ACRESC").SetValue(o.ValorOutrosAcrescimos + o.ValorJurosPago + o.ValorMultaPaga);
    // Which amount is stored depends on the bank: 341 keeps credit and payment apart, 237 uses the
    // credited amount for both, and the rest use the paid amount for both.
    if (banco == QLatin1String("341")) {
        campo("VLRCRE").SetValue(o.ValorCredito);
        campo("VLRPAG").SetValue(o.ValorPago);
    } else {
        campo("VLRCRE").SetValue(o.ValorPago);
        campo("VLRPAG").SetValue(o.ValorPago);
    }
    if (banco == QLatin1String("237")) {
        campo("VLRCRE").SetValue(o.ValorCredito);
        campo("VLRPAG").SetValue(o.ValorCredito);
    }
    campo("VLRTAR").SetValue(o.ValorTaxaCobranca);
    campo("VLRIOF").SetValue(o.ValorOutrosAcrescimos);
    // A row has room for one reason, so with several the last one stays. Without any, FLGNEW,
    // DESRET, MOTOCO and DESREJ are not filled.
    for (const TCobreBemMotivo& m : o.MotivosOcorrencia) {
        // The lookup uses the occurrence code, not the reason, so it gives the same situation on
        // every turn; no match gives an empty text.
        const QVariant situacao = qr_DRET->Lookup({QStringLiteral("CODBCO"), QStringLiteral("RETBCO")},
                                                  {banco, o.CodigoOcorrencia.trimmed()}, QStringLiteral("FLGNEW"));
        campo("FLGNEW").SetValue(situacao.toString());
        campo("DESRET").SetValue(m.Descricao.trimmed());
        campo("MOTOCO").SetValue(m.Codigo);
        if (o.Pagamento)
            campo("DESREJ").SetValue(QString());
        else if (situacao.toString().toUpper() == QLatin1String("I"))
            campo("DESREJ").SetValue(m.Descricao.trimmed() + QStringLiteral("\r\n"));
    }
    qrRetorno->Post();
}

// Stores the loaded return in one transaction. Recusada leaves the rows in place for another try;
// after Aplicada or Falhou they are closed, and the file has to be read again.
TdmCobreBem::TAplicacao TdmCobreBem::AplicaRetorno()
{
    try {
        if (!qrRetorno->Active() || qrRetorno->IsEmpty()) {
            MostraMensagem(QStringLiteral("Não há nenhum retorno para ser aplicado."), QStringLiteral("Aviso"), 1);
            return TAplicacao::Recusada;
        }
        qrGeral->Close();
        qrGeral->SQL().Assign({QStringLiteral("select count(*) as qtd FROM TD_RET where codtab in (3,6,9,17,23,24,25,26,30) and flgnew is not null ")});
        qrGeral->Open();
        const qint64 configuradas = qrGeral->FieldByName(QStringLiteral("QTD")).AsInteger();
        qrGeral->Close();
        // The query names nine codes, so a lower count means that at least one has no new
        // situation set.
        if (configuradas < 9) {
            MostraMensagem(QStringLiteral("Para aplicar o retorno do banco, todas as novas situações após recebimento devem ser cadastradas.\r\n"
                                          "Favor configurar no ZVConfig em \"Venda >> Cobrança Bancária >> Retornos\"."),
                           QStringLiteral("Aviso"), 1);
            return TAplicacao::Recusada;
        }
        int rejeitados = 0;
        // Counted before the transaction, because the rows are closed only after the final message
        // and the text needs the number.
        for (qrRetorno->First(); !qrRetorno->Eof(); qrRetorno->Next())
            if (!qrRetorno->FieldByName(QStringLiteral("DESREJ")).AsString().trimmed().isEmpty())
                ++rejeitados;
        qrRetorno->First();
        TTransacaoEscopo transacao(Conexao());
        IncluiMotivosRejeicao();
        // Header, batch and records share one file number, drawn inside the transaction.
        GravaLinhasRetorno(ProximaSequenciaArquivoCobreBem());
        transacao.Commit();
        QString texto = QStringLiteral("Processo encerrado com êxito.");
        if (rejeitados > 0)
            texto += QStringLiteral("\r\n - Encontrados ") + QString::number(rejeitados) + QStringLiteral(" registros rejeitados pelo banco.");
        MostraMensagem(texto, QStringLiteral("Informação"), 2);
        FechaRetorno();
        return TAplicacao::Aplicada;
    } catch (const std::exception& e) {
        // The transaction object was destroyed on leaving the try block, so it is gone before the
        // user sees this message.
        MostraMensagem(QStringLiteral("Processo cancelado com problemas.\r\n") + TextoErro(e), QStringLiteral("Erro"), 0);
        FechaRetorno();
        return TAplicacao::Falhou;
    }
}

// Adds reject reasons that the bank has not used before. The INSERT takes its row from DUAL under
// two conditions, so a known reason or an unregistered bank inserts nothing and raises no error.
// Codes are compared as numbers: "03" equals a stored 3, and a reason that occurs twice in the
// file is added once.
void TdmCobreBem::IncluiMotivosRejeicao()
{
    TZQuery q(Conexao());
    q.SQL().Assign({QStringLiteral("INSERT INTO TD_REJ"),
                    QStringLiteral("(CODBCO, CODREJ, DESREJ)"),
                    QStringLiteral("SELECT CAST(:CODBCO AS VARCHAR(3)), TO_NUMBER(CAST(:MOTOCO AS VARCHAR)), SUBSTR(CAST(:DESREJ AS VARCHAR), 1, 100)"),
                    QStringLiteral("  FROM DUAL"),
                    QStringLiteral(" WHERE NOT EXISTS (SELECT 1 AS OK"),
                    QStringLiteral("                     FROM TD_REJ"),
                    QStringLiteral("                    WHERE CODBCO = CAST(:CODBCO AS VARCHAR(3)) AND NUMEROOUNULO(CODREJ) = TO_NUMBER(CAST(:MOTOCO AS VARCHAR)))"),
                    QStringLiteral("   AND EXISTS (SELECT 1 AS OK"),
                    QStringLiteral("                 FROM TD_BCO"),
                    QStringLiteral("                WHERE CBANCO = CAST(:CODBCO AS VARCHAR(3)))")});
    for (qrRetorno->First(); !qrRetorno->Eof(); qrRetorno->Next()) {
        const QString desrej = qrRetorno->FieldByName(QStringLiteral("DESREJ")).AsString();
        const QString motivo = qrRetorno->FieldByName(QStringLiteral("MOTOCO")).AsString().trimmed();
        // Rows without a rejection are skipped, as are blank or non-numeric codes, which TO_NUMBER
        // could not convert.
        if (desrej.trimmed().isEmpty() || motivo.isEmpty() || !ContemSoDigitos(motivo))
            continue;
        try {
            // The row holds the bank as a number, so 1 is padded back to "001", the form the
            // tables use.
            q.ParamByName(QStringLiteral("CODBCO"))
                .SetValue(PreencheEsquerda(qrRetorno->FieldByName(QStringLiteral("CBANCO")).AsString().trimmed(), QLatin1Char('0'), 3));
            q.ParamByName(QStringLiteral("MOTOCO")).SetValue(motivo);
            q.ParamByName(QStringLiteral("DESREJ")).SetValue(desrej.trimmed());
            q.ExecSQL();
        } catch (const std::exception& e) {
            MostraMensagem(QStringLiteral("Erro ao incluir novo motivo de rejeição!\n\r") + TextoErro(e), QStringLiteral("Erro"), 0);
            // Passed on so that AplicaRetorno abandons the whole return.
            throw;
        }
    }
    qrRetorno->First();
}

// Writes the header, its single batch and then the records, all under the same file number. The
// component must still hold the agreement set by LeRetorno, since the company data of the header
// comes from it.
void TdmCobreBem::GravaLinhasRetorno(const QString& arquivo)
{
    TCobreBemConta& c = Componente();
    qrRetorno->First();
    // Reads the current row; for the header and the batch that is the first one, which is enough
    // because bank, agency and account are equal in all rows.
    const auto valor = [this](const char* nome) { return qrRetorno->FieldByName(QString::fromLatin1(nome)).Value(); };
    TZQuery q(Conexao());
    q.SQL().Assign({QStringLiteral("INSERT INTO ZV_HTB (CODFIL, SEQUEN, CBANCO, CODAGE, COD_CC, TIPDOC, DOCEMP, NOMEMP, NOMBCO)"),
                    QStringLiteral("VALUES (:CODFIL, :SEQUEN, :CBANCO, :CODAGE, :COD_CC, 1, :DOCEMP, :NOMEMP, :NOMBCO)")});
    q.ParamByName(QStringLiteral("CODFIL")).SetValue(FilialAtual);
    q.ParamByName(QStringLiteral("SEQUEN")).SetValue(arquivo);
    q.ParamByName(QStringLiteral("CBANCO")).SetValue(valor("CBANCO"));
    q.ParamByName(QStringLiteral("CODAGE")).SetValue(valor("CODAGE"));
    q.ParamByName(QStringLiteral("COD_CC")).SetValue(valor("COD_CC"));
    q.ParamByName(QStringLiteral("DOCEMP")).SetValue(c.CnpjCpfCedente.left(14));
    q.ParamByName(QStringLiteral("NOMEMP")).SetValue(c.NomeCedente.left(30));
    q.ParamByName(QStringLiteral("NOMBCO")).SetValue(c.NomeBanco.left(30));
    q.ExecSQL();
    q.SQL().Assign({QStringLiteral("INSERT INTO ZV_LTB (CODFIL, SEQARQ, CBANCO, CODAGE, COD_CC, CODLOT)"),
                    QStringLiteral("VALUES (:CODFIL, :SEQARQ, :CBANCO, :CODAGE, :COD_CC, 1)")});
    q.ParamByName(QStringLiteral("CODFIL")).SetValue(FilialAtual);
    q.ParamByName(QStringLiteral("SEQARQ")).SetValue(arquivo);
    q.ParamByName(QStringLiteral("CBANCO")).SetValue(valor("CBANCO"));
    q.ParamByName(QStringLiteral("CODAGE")).SetValue(valor("CODAGE"));
    q.ParamByName(QStringLiteral("COD_CC")).SetValue(valor("COD_CC"));
    q.ExecSQL();
    // Each name serves as table column, parameter and field of qrRetorno, so a new entry must
    // exist in both the table and that query.
    static const char* const colunas[] = {"CODFIL", "CBANCO", "CODAGE", "COD_CC", "CODLOT", "SEQREG", "CODMOV", "NUMDOC",
                                          "TIPDOC", "NOSNUM", "MOTOCO", "DESRET", "FLGNEW", "IDEEMP", "CARTEI", "VLRTAR",
                                          "ACRESC", "VLRPAG", "VLRCRE", "VLRIOF", "AGECOB", "BCOCOB", "DATOCO", "DATCRE"};
    // The two lists run in parallel, with constants for the last two columns; a name added to one
    // needs its value at the same position in the other.
    QStringList nomes{QStringLiteral("SEQARQ"), QStringLiteral("CODMOE"), QStringLiteral("BCOCOR")}, parametros{
                                                                                  QStringLiteral(":SEQARQ"), QStringLiteral("9"),
                                                                                  QStringLiteral("0")};
    for (const char* col : colunas) {
        nomes << QString::fromLatin1(col);
        parametros << QLatin1Char(':') + QString::fromLatin1(col);
    }
    q.SQL().Assign({QStringLiteral("INSERT INTO ZV_RTB (") + nomes.join(QStringLiteral(", ")) + QLatin1Char(')'),
                    QStringLiteral("VALUES (") + parametros.join(QStringLiteral(", ")) + QLatin1Char(')')});
    // Texts cut to the widths of ZV_RTB.
    const QHash<QString, int> larguras{{QStringLiteral("NUMDOC"), 15}, {QStringLiteral("NOSNUM"), 20}, {QStringLiteral("MOTOCO"), 10},
                                       {QStringLiteral("DESRET"), 60}, {QStringLiteral("IDEEMP"), 25}};
    for (qrRetorno->First(); !qrRetorno->Eof(); qrRetorno->Next()) {
        // The new file number replaces the one shown in the grid, so SEQARQ is not in the column
        // list.
        q.ParamByName(QStringLiteral("SEQARQ")).SetValue(arquivo);
        for (const char* col : colunas) {
            const QString nome = QString::fromLatin1(col);
            QVariant v = valor(col);
            // Nulls are left out of the cutting, as converting them to text would store an empty
            // value instead.
            if (larguras.contains(nome) && !v.isNull())
                v = v.toString().left(larguras.value(nome));
            // A blank portfolio is sent as null, since an empty text is not a number.
            if (nome == QLatin1String("CARTEI") && v.toString().trimmed().isEmpty())
                v = QVariant();
            q.ParamByName(nome).SetValue(v);
        }
        q.ExecSQL();
    }
}

// Closes the working data and resets the fine and cancelled filters. The list of holders stays
// open, and the code selection and the component are kept.
void TdmCobreBem::FechaTudo()
{
    FechaRetorno();
    qrCedente->Close();
    qrTitulos->Close();
    m_filtroMulta = 0;
    m_semCancelados = false;
}
