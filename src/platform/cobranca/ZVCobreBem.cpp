/*
 * Produces bank slips (boletos) and exchanges FEBRABAN 240 files with the bank. ConfiguraBanco
 * fills the account from the bank table and must run before a remittance is written, since an
 * empty bank code is refused. Documents added to the account then go out as remittance segments or
 * printed slips, both drawing on the same text, amount and date helpers. A return file travels the
 * other way, its T and U segments merging into occurrences that replace the previous ones.
 * Problems found here are raised as ECobreBem, and a replaceable factory decides which
 * implementation callers receive.
 */
#include "ZVCobreBem.h"
#include "ZVCobreBem240.h"

#include "ZVRDispositivos.h"
#include "ZVRPagina.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QSaveFile>
#include <QMap>
#include <QRegularExpression>

namespace {

// ------------------------------------------------------------------ banks

const TCobreBemDadosBanco kBancos[] = {
    {"001", "BANCO DO BRASIL S.A.", "0000-0", "00000000-0", "0000000", "00000000000000000"},
    {"027", "BANCO DO ESTADO DE SANTA CATARINA", "000-0", "00000-00", "0000000", "0000000000"},
    {"033", "BANCO SANTANDER BRASIL S.A.", "0000", "000000000-0", "0000000", "000000000000-0"},
    {"041", "BANRISUL", "0000.00", "0000000000-0", "0000000000.0.00", "00000000-00"},
    {"085", "CECRED", "0000-0", "00000000-0", "0000000", "00000000000000000"},
    {"087", "UNICRED", "0000-0", "0000000-0", "0000000", "00000000000"},
    {"104", "CAIXA ECONOMICA FEDERAL", "0000", "00000000-0", "000000-0", "00000000000000000"},
    {"237", "BRADESCO", "0000-0", "0000000-0", "0000000", "00000000000"},
    {"341", "BANCO ITAU S.A.", "0000", "00000-0", "00000", "00000000"},
    {"356", "BANCO REAL S.A.", "0000", "0000000-0", "0000000", "0000000000000"},
    {"399", "HSBC BANK BRASIL S.A.", "0000", "0000000", "0000000", "0000000000"},
    {"409", "UNIBANCO", "0000", "000000-0", "0000000", "00000000000000"},
    {"422", "BANCO SAFRA S.A.", "0000-0", "00000000-0", "000000000", "000000000"},
    {"748", "SICREDI", "0000-0", "00000-0", "00000", "00000000-0"},
};

// The portfolios whose code in the component differs from the bank's short code kept with the
// agreement's portfolio (ZV_CCB.CARBCO, three characters), with their names; any other
// portfolio keeps its code and is named "Carteira " + code.
struct TCarteiraBanco {
    const char *banco, *carteira, *codigo, *nome;
};
// Rows whose two codes are equal are here for the name. The names hold accents and are read as
// UTF-8, unlike the codes.
const TCarteiraBanco kCarteiras[] = {
    {"001", "11", "11-7", "Cobrança simples vinculada"},
    {"001", "17", "17", "Cobrança simples (variação 019)"},
    {"001", "177", "17-7", "Cobrança simples, emissão pelo cedente"},
    {"001", "18", "18-7", "Cobrança simples, convênio de 7 posições"},
    {"104", "CR", "CR", "Cobrança rápida"},
    {"104", "RG", "RG", "Cobrança registrada"},
    {"237", "09", "09", "Cobrança simples com registro"},
    {"341", "109", "109", "Direta eletrônica sem emissão"},
    {"399", "CNR", "CNR", "Cobrança não registrada"},
    {"748", "A", "A", "Cobrança com registro"},
    {"748", "B", "B", "Cobrança sem registro"},
};

// The one layout name that ExigeFebraban240 accepts; ConfiguraBanco assigns it to both the
// remittance and the return.
const QString kFebraban240 = QStringLiteral("FEBRABAN240");

// ------------------------------------------------------------------ texts and numbers

QString Digitos(const QString& t)
{
    QString r;
    // isDigit also accepts digits of other scripts; the limit of 128 keeps just '0' to '9', which
    // the fixed-width fields and check digits need.
    for (QChar c : t)
        if (c.isDigit() && c.unicode() < 128)
            r += c;
    return r;
}

// RIGHT(LPAD(digits, n, '0'), n), as the slip routines of the database.
QString NumeroFixo(const QString& t, int n) { return Digitos(t).rightJustified(n, QLatin1Char('0')).right(n); }

// Cuts first and then pads with blanks, so the result has exactly n characters and the columns
// after it don't move.
QString Alfa(const QString& t, int n) { return t.left(n).leftJustified(n, QLatin1Char(' ')); }

// A formatted code ("9180-1", "00091801-2") split into its number and its check digit (the
// part after the last '-'); no '-' gives every digit as the number.
struct TCodigoDv {
    QString numero, dv;
};
// "9180-1" gives "9180" and "1". The split is at the last '-', and an earlier one is dropped by
// Digitos. A code ending in '-' has an empty check digit, which Alfa later writes as a blank.
TCodigoDv SeparaDv(const QString& t)
{
    const int i = t.lastIndexOf(QLatin1Char('-'));
    if (i < 0)
        return {Digitos(t), QString()};
    return {Digitos(t.left(i)), t.mid(i + 1).trimmed().left(1)};
}

// Converts an amount typed in either notation to whole cents: "1.234,56" and "1234.56" both give
// 123456. Blank text counts as zero, while unreadable text raises an error instead of passing as
// zero. Percentages go through here too, so "2,00" becomes 200.
qint64 Centavos(const QString& valor)
{
    QString t = valor.trimmed();
    if (t.isEmpty())
        return 0;
    // A comma marks Brazilian notation, where points separate thousands and must go before the
    // comma becomes the decimal point. Without a comma, a point is taken as the decimal mark.
    if (t.contains(QLatin1Char(',')))
        t = t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        throw ECobreBem(QStringLiteral("Valor inválido: \"%1\".").arg(valor));
    // Rounded, not truncated: 0.29 * 100 is slightly below 29 in binary floating point and would
    // lose a cent.
    return qRound64(v * 100.0);
}

// "10,50" in 15 columns gives "000000000001050". The padding doesn't cut, so an amount too long
// for its field lengthens the line and GravaArquivoRemessa refuses it.
QString ValorFixo(const QString& valor, int n) { return QString::number(Centavos(valor)).rightJustified(n, QLatin1Char('0')); }

// Text that isn't a real date in this form gives an invalid QDate and no error; the callers turn
// that into zeros.
QDate DataTexto(const QString& t)
{
    const QDate d = QDate::fromString(t.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d;
}

// "05/03/2024" becomes "05032024"; a blank or unreadable date fills the field with zeros.
QString DataFixa(const QString& t)
{
    const QDate d = DataTexto(t);
    return d.isValid() ? d.toString(QStringLiteral("ddMMyyyy")) : QStringLiteral("00000000");
}

// ------------------------------------------------------------------ check digits

QString Modulo10(const QString& numero)
{
    // Weights run 2, 1, 2, 1 from the rightmost digit, and the digits of each product are added.
    // For "1738" that is 16 (1+6), 3, 14 (1+4) and 1, a sum of 16, so the check digit is 4. The
    // argument must hold digits alone, because digitValue gives -1 for anything else.
    int soma = 0, peso = 2;
    for (int i = numero.size() - 1; i >= 0; --i) {
        const int p = numero[i].digitValue() * peso;
        soma += p / 10 + p % 10;
        // Swaps 2 and 1.
        peso = 3 - peso;
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten.
    return QString::number((10 - soma % 10) % 10);
}

// Weights start at 2 on the right, rise to base and start again at 2. "1234" with base 9 sums 8 +
// 9 + 8 + 5 = 30 and leaves 8. The remainder is returned raw because DvCaixa and
// CodigoBarrasBoleto replace the two-digit results differently.
int Resto11(const QString& numero, int base)
{
    int soma = 0, peso = 2;
    for (int i = numero.size() - 1; i >= 0; --i) {
        soma += numero[i].digitValue() * peso;
        peso = peso >= base ? 2 : peso + 1;
    }
    return soma % 11;
}

// The subtraction gives 1 to 11, and 10 and 11 become 0. "1234" leaves 8, so its digit is 3.
QString DvCaixa(const QString& n)
{
    const int d = 11 - Resto11(n, 9);
    return d > 9 ? QStringLiteral("0") : QString::number(d);
}

// Days since 07/10/1997 in four digits. The field ends at 9999, reached on 21/02/2025; the next
// day would be 10000 and wraps to (10000 - 1000) % 9000 + 1000 = 1000, after which the count
// cycles between 1000 and 9999. A date before the base gives zeros, as does an invalid one.
QString FatorVencimento(const QDate& vencimento)
{
    if (!vencimento.isValid())
        return QStringLiteral("0000");
    qint64 dias = QDate(1997, 10, 7).daysTo(vencimento);
    if (dias > 9999)
        dias = (dias - 1000) % 9000 + 1000;
    return QString::number(std::max<qint64>(dias, 0)).rightJustified(4, QLatin1Char('0'));
}

// Day of the year in three digits, then the last digit of the year: 05/03/2024 is day 65, giving
// "0654".
QString DataJuliana(const QDate& d)
{
    if (!d.isValid())
        return QStringLiteral("0000");
    return QString::number(d.dayOfYear()).rightJustified(3, QLatin1Char('0')) + QString::number(d.year() % 10);
}

} // namespace

// ------------------------------------------------------------------ bar code

QString CampoLivreBoleto(const QString& banco, const QString& agencia, const QString& conta, const QString& carteira,
                         const QString& nossoNumero, const QString& convenio, const QDate& vencimento)
{
    // Each branch must add up to exactly 25 digits, or the bar code misses its 44 and
    // LinhaDigitavelBoleto returns nothing. NumeroFixo pads the bank code first, so "1" and "001"
    // are the same bank here.
    const QString b = NumeroFixo(banco, 3);
    // The widths are 4 + 2 + 11 + 7 + 1. Our-number is cut to its first 11 characters before
    // NumeroFixo, which keeps the rightmost digits and would otherwise let a trailing check digit
    // push out the leading one.
    if (b == QLatin1String("237"))
        return NumeroFixo(agencia, 4) + NumeroFixo(carteira, 2) + NumeroFixo(nossoNumero.trimmed().left(11), 11)
            + NumeroFixo(conta, 7) + QLatin1Char('0');
    if (b == QLatin1String("341")) {
        // The first 8 characters leave out a check digit: "12345678-9" must give "12345678", while
        // NumeroFixo alone would give "23456789".
        const QString nn = NumeroFixo(nossoNumero.trimmed().left(8), 8);
        const QString ag = NumeroFixo(agencia, 4), cc = NumeroFixo(conta, 5), ca = NumeroFixo(carteira, 3);
        // Two modulo 10 digits are built in: one over agency, account, portfolio and our-number,
        // the other over agency and account. The order inside the first differs from the order in
        // which the parts are written. Widths: 3 + 8 + 1 + 4 + 5 + 1 + 3.
        return ca + nn + Modulo10(ag + cc + ca + nn) + ag + cc + Modulo10(ag + cc) + QStringLiteral("000");
    }
    if (b == QLatin1String("104")) {
        const QString nn = NumeroFixo(nossoNumero, 17), cv = NumeroFixo(convenio, 6);
        // The first two of the 17 digits of our-number are not carried over; the other fifteen go
        // in as 3, 3 and 9 around the fixed '1' and '4'. The agreement has its own check digit,
        // and these 24 digits together receive the last one below.
        const QString campo = cv + DvCaixa(cv) + nn.mid(2, 3) + QLatin1Char('1') + nn.mid(5, 3) + QLatin1Char('4') + nn.mid(8, 9);
        return campo + DvCaixa(campo);
    }
    // The one branch that uses the due date, as four digits from DataJuliana: 7 + 13 + 4 + 1.
    if (b == QLatin1String("399"))
        return NumeroFixo(convenio, 7) + NumeroFixo(nossoNumero, 13) + DataJuliana(vencimento) + QLatin1Char('2');
    return NumeroFixo(agencia, 4) + NumeroFixo(conta, 8) + NumeroFixo(nossoNumero, 13);
}

// Joins bank (3), currency digit 9, due factor (4), cents (10) and free field (25) into 43 digits,
// then inserts the general check digit as the fifth, for 44 in total. The digit is calculated over
// the other 43, so it has to be inserted last.
QString CodigoBarrasBoleto(const QString& banco, const QDate& vencimento, qint64 centavos, const QString& campoLivre)
{
    const QString semDv = NumeroFixo(banco, 3) + QLatin1Char('9') + FatorVencimento(vencimento)
        + QString::number(centavos).rightJustified(10, QLatin1Char('0')) + campoLivre;
    const int d = 11 - Resto11(semDv, 9);
    // Results of 10 and 11 become 1 here, where DvCaixa would give 0.
    const QString dv = (d == 0 || d == 10 || d == 11) ? QStringLiteral("1") : QString::number(d);
    return semDv.left(4) + dv + semDv.mid(4);
}

// Rearranges the 44 digits into the line a person types. The free field is spread over three
// blocks: the first has bank, currency and five of its digits, the other two have ten each, and
// each block ends in its own modulo 10 digit. The general check digit follows, then due factor and
// amount together. A code of another length gives an empty text.
QString LinhaDigitavelBoleto(const QString& codigo)
{
    if (codigo.size() != 44)
        return QString();
    QString c1 = codigo.left(4) + codigo.mid(19, 5), c2 = codigo.mid(24, 10), c3 = codigo.mid(34, 10);
    c1 += Modulo10(c1);
    c2 += Modulo10(c2);
    c3 += Modulo10(c3);
    return c1.left(5) + QLatin1Char('.') + c1.mid(5) + QLatin1Char(' ') + c2.left(5) + QLatin1Char('.') + c2.mid(5)
        + QLatin1Char(' ') + c3.left(5) + QLatin1Char('.') + c3.mid(5) + QLatin1Char(' ') + codigo.mid(4, 1)
        + QLatin1Char(' ') + codigo.mid(5, 14);
}

// ------------------------------------------------------------------ interface

const TCobreBemDadosBanco* DadosBancoCobreBem(const QString& banco)
{
    // The pointer refers to the constant table, so the caller must not free it. Codes are compared
    // as text after trimming: "1" doesn't find "001", and an unknown bank gives nullptr.
    for (const TCobreBemDadosBanco& b : kBancos)
        if (banco.trimmed() == QLatin1String(b.codigo))
            return &b;
    return nullptr;
}

QStringList BancosCobreBem()
{
    QStringList r;
    for (const TCobreBemDadosBanco& b : kBancos)
        r << QString::fromLatin1(b.codigo);
    return r;
}

// Names are not checked for duplicates. Use the returned reference before adding another entry, as
// growing the list may move its elements.
TCobreBemDado& TCobreBemDocumento::AdicionaDado(const QString& nome, const QString& valor)
{
    MeusDados.append({nome, valor});
    return MeusDados.last();
}

// With repeated names the first entry wins. A missing name and an empty value both come back as
// empty text.
QString TCobreBemDocumento::Dado(const QString& nome) const
{
    for (const TCobreBemDado& d : MeusDados)
        if (d.Nome == nome)
            return d.Valor;
    return QString();
}

// An unknown bank is refused before any field changes, so the account keeps its previous settings.
// The layouts are assigned here too, replacing what was set earlier.
void TCobreBemConta::ConfiguraBanco(const QString& banco, const QString& carteira)
{
    const TCobreBemDadosBanco* b = DadosBancoCobreBem(banco);
    if (!b)
        throw ECobreBem(QStringLiteral("Banco %1 não é atendido pelo componente de cobrança.").arg(banco.trimmed()));
    m_banco = QString::fromLatin1(b->codigo);
    MascaraCodigoAgencia = QString::fromLatin1(b->mascaraAgencia);
    MascaraContaCorrente = QString::fromLatin1(b->mascaraConta);
    MascaraCodigoCedente = QString::fromLatin1(b->mascaraCedente);
    MascaraNossoNumero = QString::fromLatin1(b->mascaraNossoNumero);
    CodigoCarteira = carteira.trimmed();
    NomeCarteira = QStringLiteral("Carteira ") + CodigoCarteira;
    // Either code matches, so bank 001 with "11" or "11-7" ends as "11-7", and configuring again
    // with a converted code changes nothing. With no match, the trimmed code and generic name set
    // above remain.
    for (const TCarteiraBanco& k : kCarteiras)
        if (m_banco == QLatin1String(k.banco) && (CodigoCarteira == QLatin1String(k.carteira) || CodigoCarteira == QLatin1String(k.codigo))) {
            CodigoCarteira = QString::fromLatin1(k.codigo);
            NomeCarteira = QString::fromUtf8(k.nome);
            break;
        }
    NomeBanco = QString::fromLatin1(b->nome);
    ArquivoRemessa.Layout = ArquivoRetorno.Layout = kFebraban240;
}

// Numbers start at 1, hence the - 1 when indexing; 0 and 4 raise an error.
QString TCobreBemConta::LayoutsBoleto(int numero) const
{
    static const char* const nomes[] = {"BoletoReciboSacado", "BoletoReciboPersonalizado", "Carne"};
    if (numero < 1 || numero > 3)
        throw ECobreBem(QStringLiteral("Layout de boleto %1 não existe.").arg(numero));
    return QString::fromLatin1(nomes[numero - 1]);
}

// Appends a blank document for the caller to fill through the reference, which should not be kept
// across another append.
TCobreBemDocumento& TCobreBemConta::AdicionaDocumento()
{
    DocumentosCobranca.append(TCobreBemDocumento());
    return DocumentosCobranca.last();
}

// ------------------------------------------------------------------ FEBRABAN 240 remittance

namespace {

// Formats the 240-column records of one remittance. It splits the account's codes once, on
// construction, and keeps a reference to the account, so it must not outlive it. The widths in
// each method add up to 240; changing one means adjusting a neighbouring filler.
struct TRemessa240 {
    const TCobreBemConta& c;
    QString banco, inscricao, tipoInscricao, convenio, agencia, dvAgencia, conta, dvConta, nome;

    explicit TRemessa240(const TCobreBemConta& conta) : c(conta)
    {
        banco = c.Banco();
        inscricao = Digitos(c.CnpjCpfCedente);
        // More than 11 digits means a company number (CNPJ), type 2; up to 11 counts as a personal
        // one (CPF), type 1.
        tipoInscricao = inscricao.size() > 11 ? QStringLiteral("2") : QStringLiteral("1");
        convenio = Digitos(c.CodigoCedente);
        const TCodigoDv ag = SeparaDv(c.CodigoAgencia), cc = SeparaDv(c.NumeroContaCorrente);
        agencia = ag.numero;
        dvAgencia = ag.dv;
        // The parameter has the same name as the member, so this-> is needed to reach the member.
        this->conta = cc.numero;
        dvConta = cc.dv;
        nome = c.NomeCedente;
    }
    // The 20-column account block (5 + 1 + 12 + 1 + 1) shared by both headers and segment P. A
    // missing check digit leaves a blank column.
    QString Conta() const
    {
        return NumeroFixo(agencia, 5) + Alfa(dvAgencia, 1) + NumeroFixo(conta, 12) + Alfa(dvConta, 1) + QLatin1Char(' ');
    }
    // The '1' after the ten blanks falls on column 143 and marks a remittance;
    // CarregaArquivosRetorno expects '2' there. Names are put in upper case before Alfa cuts them,
    // since that conversion can lengthen a text.
    QString CabecalhoArquivo(const QDateTime& agora) const
    {
        return banco + QStringLiteral("0000") + QLatin1Char('0') + Alfa(QString(), 9) + tipoInscricao
            + NumeroFixo(inscricao, 14) + Alfa(convenio, 20) + Conta() + Alfa(nome.toUpper(), 30)
            + Alfa(c.NomeBanco.toUpper(), 30) + Alfa(QString(), 10) + QLatin1Char('1')
            + agora.toString(QStringLiteral("ddMMyyyyHHmmss")) + NumeroFixo(QString::number(c.ArquivoRemessa.Sequencia), 6)
            + QStringLiteral("08701600") + Alfa(QString(), 69);
    }
    // The registration number takes 15 columns here against 14 in the file header, so the two
    // headers can't share one prefix.
    QString CabecalhoLote(const QDateTime& agora) const
    {
        return banco + QStringLiteral("0001") + QStringLiteral("1R01  045 ") + tipoInscricao + NumeroFixo(inscricao, 15)
            + Alfa(convenio, 20) + Conta() + Alfa(nome.toUpper(), 30) + Alfa(QString(), 80)
            + NumeroFixo(QString::number(c.ArquivoRemessa.Sequencia), 8) + agora.toString(QStringLiteral("ddMMyyyy"))
            + QStringLiteral("00000000") + Alfa(QString(), 33);
    }
    // The first 17 columns of a detail record: bank, batch 0001, record type 3, sequence number,
    // segment letter, a blank and the movement code. The letter falls on column 14, where the
    // return reader also looks for it. A document without a movement code is sent as "01".
    QString Inicio(int registro, QChar segmento, const TCobreBemDocumento& d) const
    {
        return banco + QStringLiteral("00013") + NumeroFixo(QString::number(registro), 5) + segmento + QLatin1Char(' ')
            + NumeroFixo(d.AcaoCobrancaRemessa.isEmpty() ? QStringLiteral("01") : d.AcaoCobrancaRemessa, 2);
    }
    // Interest and protest are each a code plus dependent fields that must agree: interest above
    // zero sends '1' with the due date, otherwise '3' with a zero date; protest days above zero
    // send '1' and the days, otherwise '3' and "00". An acceptance other than "A" goes out as "N".
    QString SegmentoP(int registro, const TCobreBemDocumento& d) const
    {
        const bool protesta = !d.DiasProtesto.trimmed().isEmpty() && Digitos(d.DiasProtesto).toInt() > 0;
        const bool juros = Centavos(d.ValorJurosDiaAtraso) > 0;
        return Inicio(registro, QLatin1Char('P'), d) + Conta() + Alfa(Digitos(d.NossoNumero), 20)
            + NumeroFixo(CodigoCarteira(), 1) + QStringLiteral("11") + (d.BancoEmiteBoleto ? QStringLiteral("1") : QStringLiteral("2"))
            + QLatin1Char('2') + Alfa(d.NumeroDocumento.trimmed(), 15) + DataFixa(d.DataVencimento)
            + ValorFixo(d.ValorDocumento, 15) + QStringLiteral("00000 ") + QStringLiteral("02")
            + (d.Aceite == QLatin1String("A") ? QStringLiteral("A") : QStringLiteral("N")) + DataFixa(d.DataDocumento)
            + (juros ? QStringLiteral("1") : QStringLiteral("3")) + (juros ? DataFixa(d.DataVencimento) : QStringLiteral("00000000"))
            + ValorFixo(d.ValorJurosDiaAtraso, 15) + QLatin1Char('0') + QStringLiteral("00000000")
            + ValorFixo(d.PercentualDesconto, 15) + QString(15, QLatin1Char('0')) + QString(15, QLatin1Char('0'))
            + Alfa(d.NumeroControle, 25) + (protesta ? QStringLiteral("1") : QStringLiteral("3"))
            + NumeroFixo(protesta ? d.DiasProtesto : QString(), 2) + QStringLiteral("0000") + QStringLiteral("09")
            + QStringLiteral("0000000000") + QLatin1Char(' ');
    }
    QString SegmentoQ(int registro, const TCobreBemDocumento& d) const
    {
        // The CNPJ has priority when both numbers are filled, and the type follows the same
        // choice: 2 for CNPJ, 1 for CPF, 0 when there is neither.
        const QString doc = Digitos(!d.CNPJSacado.isEmpty() ? d.CNPJSacado : d.CPFSacado);
        const QString tipo = !d.CNPJSacado.isEmpty() ? QStringLiteral("2") : (doc.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
        const QString cep = NumeroFixo(d.CepSacado, 8);
        return Inicio(registro, QLatin1Char('Q'), d) + tipo + NumeroFixo(doc, 15) + Alfa(d.NomeSacado.toUpper(), 40)
            + Alfa(d.EnderecoSacado.toUpper(), 40) + Alfa(d.BairroSacado.toUpper(), 15) + cep
            + Alfa(d.CidadeSacado.toUpper(), 15) + Alfa(d.EstadoSacado.toUpper(), 2) + QLatin1Char('0')
            + QString(15, QLatin1Char('0')) + Alfa(d.SacadorAvalista, 40) + QStringLiteral("000") + Alfa(QString(), 20)
            + Alfa(QString(), 8);
    }
    QString SegmentoR(int registro, const TCobreBemDocumento& d) const
    {
        // A percentage fine takes precedence over a fixed amount, as the record has room for one.
        // Code, date and value depend on this choice: "2,00" per cent is sent as code 2 and 200,
        // with two implied decimals.
        const bool percentual = !d.PercentualMultaAtraso.trimmed().isEmpty() && Centavos(d.PercentualMultaAtraso) > 0;
        const bool valor = !percentual && Centavos(d.ValorMultaAtraso) > 0;
        const QString codigo = percentual ? QStringLiteral("2") : valor ? QStringLiteral("1") : QStringLiteral("0");
        const QString multa = percentual ? ValorFixo(d.PercentualMultaAtraso, 15) : ValorFixo(d.ValorMultaAtraso, 15);
        return Inicio(registro, QLatin1Char('R'), d) + QLatin1Char('0') + QStringLiteral("00000000") + QString(15, QLatin1Char('0'))
            + QLatin1Char('0') + QStringLiteral("00000000") + QString(15, QLatin1Char('0')) + codigo
            + (codigo == QLatin1String("0") ? QStringLiteral("00000000") : DataFixa(d.DataVencimento)) + multa
            + Alfa(QString(), 10) + Alfa(d.PadroesBoleto.InstrucoesCaixa.section(QLatin1Char('\n'), 0, 0), 40)
            + Alfa(d.PadroesBoleto.InstrucoesCaixa.section(QLatin1Char('\n'), 1, 1), 40) + Alfa(QString(), 20)
            + QStringLiteral("00000000") + QStringLiteral("000") + QStringLiteral("00000") + QLatin1Char(' ')
            + QString(12, QLatin1Char('0')) + QStringLiteral("  ") + QLatin1Char('0') + Alfa(QString(), 9);
    }
    // The count received must already include the batch header and this trailer.
    QString TrailerLote(int registros) const
    {
        return banco + QStringLiteral("00015") + Alfa(QString(), 9) + NumeroFixo(QString::number(registros), 6)
            + QString(92, QLatin1Char('0')) + Alfa(QString(), 125);
    }
    // Here the count covers the whole file, both headers and both trailers included.
    QString TrailerArquivo(int registros) const
    {
        return banco + QStringLiteral("99999") + Alfa(QString(), 9) + QStringLiteral("000001")
            + NumeroFixo(QString::number(registros), 6) + QStringLiteral("000000") + Alfa(QString(), 205);
    }
    QString CodigoCarteira() const
    {
        // The CNAB 240 portfolio kind: 1 simple collection (the banks' usual portfolio).
        return QStringLiteral("1");
    }
};

// A blank directory leaves the name as given. QDir::filePath also returns an absolute name
// unchanged, so a full path overrides the directory.
QString CaminhoArquivo(const QString& diretorio, const QString& arquivo)
{
    if (arquivo.trimmed().isEmpty())
        throw ECobreBem(QStringLiteral("Nome do arquivo não informado."));
    return diretorio.trimmed().isEmpty() ? arquivo : QDir(diretorio).filePath(arquivo);
}

// The comparison is exact, case included; tipo just completes the message.
void ExigeFebraban240(const QString& layout, const char* tipo)
{
    if (layout != kFebraban240)
        throw ECobreBem(QStringLiteral("Layout de arquivo de %1 não suportado: \"%2\".").arg(QString::fromLatin1(tipo), layout));
}

} // namespace

// Builds all lines in memory, checks them and only then touches the disk, so a bad amount or a
// wrong length stops the job with no file created.
void TCobreBemZelvar::GravaArquivoRemessa()
{
    ExigeFebraban240(ArquivoRemessa.Layout, "remessa");
    if (m_banco.isEmpty())
        throw ECobreBem(QStringLiteral("Conta corrente do cedente não configurada."));
    const QString caminho = CaminhoArquivo(ArquivoRemessa.Diretorio, ArquivoRemessa.Arquivo);
    const TRemessa240 r(*this);
    // Read once so that both headers carry the same moment, even around midnight.
    const QDateTime agora = QDateTime::currentDateTime();
    QStringList linhas{r.CabecalhoArquivo(agora), r.CabecalhoLote(agora)};
    int registro = 0;
    // The sequence runs on across documents: with segment R the first takes 1 to 3 and the second
    // 4 to 6; without it, 1 to 2 and 3 to 4. Two increments in one chained << rely on the
    // left-to-right evaluation guaranteed since C++17.
    for (const TCobreBemDocumento& d : DocumentosCobranca) {
        linhas << r.SegmentoP(++registro, d) << r.SegmentoQ(++registro, d);
        if (!ArquivoRemessa.NaoGerarRegistroDetalhe3)
            linhas << r.SegmentoR(++registro, d);
    }
    // Adds the batch header and trailer to the details: two documents with segment R have 6
    // details, so the count is 8.
    linhas << r.TrailerLote(registro + 2);
    // The list lacks just this last line, hence the + 1; in the same example 9 lines are present
    // and the trailer says 10.
    linhas << r.TrailerArquivo(linhas.size() + 1);
    // Catches what the padding can't, such as an amount wider than its field, since one extra
    // character would shift the columns after it.
    for (const QString& l : linhas)
        if (l.size() != 240)
            throw ECobreBem(QStringLiteral("Linha de remessa com %1 posições.").arg(l.size()));
    // Written whole to a temporary file and put in place by commit: a failure never leaves half
    // a file nor takes away the previous one.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        throw ECobreBem(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2").arg(caminho, f.errorString()));
    // Latin-1 gives one byte per character, so 240 characters stay 240 bytes; UTF-8 would widen
    // accented letters and break the columns. The last line is terminated too.
    const QByteArray dados = (linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
    // A short write skips commit, and QSaveFile then discards the temporary file when it is
    // destroyed.
    if (f.write(dados) != dados.size() || !f.commit())
        throw ECobreBem(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(caminho));
}

// ------------------------------------------------------------------ FEBRABAN 240 return

namespace {

// Takes 1-based inclusive columns, as layouts are written: Campo(l, 143, 143) is the single
// character at index 142.
QString Campo(const QString& l, int de, int ate) { return l.mid(de - 1, ate - de + 1); }

QString DescricaoMotivo(const QString& codigo)
{
    // Built once, on the first call. A code outside the list yields "Motivo" plus the code, so it
    // still reaches the user.
    static const QMap<QString, QString> motivos{
        {QStringLiteral("01"), QStringLiteral("Código do banco inválido")},
        {QStringLiteral("02"), QStringLiteral("Código do registro detalhe inválido")},
        {QStringLiteral("03"), QStringLiteral("Código do segmento inválido")},
        {QStringLiteral("04"), QStringLiteral("Código de movimento não permitido para carteira")},
        {QStringLiteral("05"), QStringLiteral("Código de movimento inválido")},
        {QStringLiteral("08"), QStringLiteral("Nosso número inválido")},
        {QStringLiteral("09"), QStringLiteral("Nosso número duplicado")},
        {QStringLiteral("10"), QStringLiteral("Carteira inválida")},
        {QStringLiteral("16"), QStringLiteral("Data de vencimento inválida")},
        {QStringLiteral("20"), QStringLiteral("Valor do título inválido")},
        {QStringLiteral("45"), QStringLiteral("Nome do sacado não informado")},
        {QStringLiteral("46"), QStringLiteral("Tipo/número de inscrição do sacado inválidos")},
        {QStringLiteral("48"), QStringLiteral("CEP inválido")},
    };
    return motivos.value(codigo, QStringLiteral("Motivo %1").arg(codigo));
}

// A T or U segment through the FEBRABAN 240 reader the program's return import uses; a field
// that does not read names its line.
QVariantMap LeSegmento(const QString& l, int n, QVariantMap (*leitor)(const QString&, int))
{
    try {
        // The first three columns are the bank code, passed to the reader as a number: "001" goes
        // in as 1.
        return leitor(l, Digitos(Campo(l, 1, 3)).toInt());
    } catch (const ERetorno240& e) {
        throw ECobreBem(QStringLiteral("Linha %1 do retorno: %2").arg(n).arg(e.Mensagem()));
    }
}

// A missing date becomes the text "00/00/0000", not an empty one; DataTexto would read it as
// invalid.
QString DataRetorno(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("00/00/0000") : v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

// Creates the occurrence from the T segment, with title data and fee. The paid amounts and their
// dates come later, from the U segment through Liquidacao.
TCobreBemOcorrencia Ocorrencia(const QVariantMap& t)
{
    TCobreBemOcorrencia o;
    // Padded back to two digits, so movement 6 becomes "06"; the comparison that sets Pagamento
    // depends on this form.
    o.CodigoOcorrencia = QString::number(t.value(QStringLiteral("CODMOV")).toLongLong()).rightJustified(2, QLatin1Char('0'));
    o.NossoNumero = t.value(QStringLiteral("NOSNUM")).toString();
    o.Carteira = t.value(QStringLiteral("CARTEI")).toString();
    o.NumeroDocumento = t.value(QStringLiteral("NUMDOC")).toString();
    o.DataVencimento = DataRetorno(t.value(QStringLiteral("DATVEN")));
    o.ValorDocumento = t.value(QStringLiteral("VLRTIT")).toDouble();
    o.NumeroControle = t.value(QStringLiteral("IDEEMP")).toString();
    o.ValorTaxaCobranca = t.value(QStringLiteral("VLRTAR")).toDouble();
    const QString motivos = t.value(QStringLiteral("MOTOCO")).toString();
    // Reasons come packed two characters at a time: "084800" gives 08 and 48, with "00" and blank
    // pairs skipped. A lone last character is ignored.
    for (int i = 0; i + 1 < motivos.size(); i += 2) {
        const QString m = motivos.mid(i, 2);
        if (!m.trimmed().isEmpty() && m != QLatin1String("00"))
            o.MotivosOcorrencia.append({m, DescricaoMotivo(m)});
    }
    o.Pagamento = o.CodigoOcorrencia == QLatin1String("06") || o.CodigoOcorrencia == QLatin1String("17");
    return o;
}

// Completes the occurrence already in the list, so it is passed by reference. It runs for any U
// segment, whether or not the movement counts as a payment.
void Liquidacao(TCobreBemOcorrencia& o, const QVariantMap& u)
{
    o.ValorJurosPago = u.value(QStringLiteral("ACRESC")).toDouble();
    o.ValorDesconto = u.value(QStringLiteral("VLRDES")).toDouble();
    o.ValorAbatimento = u.value(QStringLiteral("VLRABT")).toDouble();
    o.ValorIOF = u.value(QStringLiteral("VLRIOF")).toDouble();
    o.ValorPago = u.value(QStringLiteral("VLRPAG")).toDouble();
    o.ValorCredito = u.value(QStringLiteral("VLRCRE")).toDouble();
    o.ValorOutrosAcrescimos = u.value(QStringLiteral("VLRO_C")).toDouble();
    o.DataOcorrencia = DataRetorno(u.value(QStringLiteral("DATOCO")));
    o.DataCredito = DataRetorno(u.value(QStringLiteral("DATCRE")));
}

} // namespace

// Replaces the account's holder data and occurrences with those of one return file. Record types
// other than the file header and the T and U details are passed over after the length check.
void TCobreBemZelvar::CarregaArquivosRetorno()
{
    ExigeFebraban240(ArquivoRetorno.Layout, "retorno");
    const QString caminho = CaminhoArquivo(ArquivoRetorno.Diretorio, ArquivoRetorno.Arquivo);
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ECobreBem(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(caminho, f.errorString()));
    // Latin-1 keeps one character per byte, so column positions hold. Empty lines are dropped
    // before numbering, so the line numbers in messages count the remaining ones.
    const QStringList linhas = QString::fromLatin1(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    // The file is read whole into locals: the component holds the occurrences of the file just
    // read, and a file that fails half way leaves neither its occurrences nor its header behind.
    bool cabecalho = false;
    QString cnpj, nomeCedente, nomeBanco;
    decltype(OcorrenciasCobranca) ocorrencias;
    int n = 0;
    for (const QString& l : linhas) {
        ++n;
        if (l.size() != 240)
            throw ECobreBem(QStringLiteral("Linha %1 do retorno com %2 posições (esperadas 240).").arg(n).arg(l.size()));
        // Column 8 is the record type. The length check above guarantees that this index exists.
        const QChar tipo = l[7];
        if (tipo == QLatin1Char('0')) {
            // Refuses a remittance chosen by mistake, which has '1' in this column.
            if (Campo(l, 143, 143) != QLatin1String("2"))
                throw ECobreBem(QStringLiteral("O arquivo \"%1\" não é um arquivo de retorno.").arg(caminho));
            cabecalho = true;
            cnpj = Digitos(Campo(l, 19, 32));
            nomeCedente = Campo(l, 73, 102).trimmed();
            nomeBanco = Campo(l, 103, 132).trimmed();
        } else if (tipo == QLatin1Char('3') && Campo(l, 14, 14) == QLatin1String("T")) {
            ocorrencias.append(Ocorrencia(LeSegmento(l, n, LeSegmentoT240)));
        } else if (tipo == QLatin1Char('3') && Campo(l, 14, 14) == QLatin1String("U")) {
            // A U segment has no occurrence of its own and completes the latest T, so their order
            // in the file matters.
            if (ocorrencias.isEmpty())
                throw ECobreBem(QStringLiteral("Segmento U sem segmento T na linha %1.").arg(n));
            Liquidacao(ocorrencias.last(), LeSegmento(l, n, LeSegmentoU240));
        }
    }
    if (!cabecalho)
        throw ECobreBem(QStringLiteral("O arquivo \"%1\" não tem cabeçalho de arquivo FEBRABAN 240.").arg(caminho));
    // Reached when the whole file has been read, so the fields change together.
    CnpjCpfCedente = cnpj;
    NomeCedente = nomeCedente;
    NomeBanco = nomeBanco;
    OcorrenciasCobranca = ocorrencias;
}

// ------------------------------------------------------------------ slips

namespace {

TRBItem Texto(double x, double y, double l, double a, const QString& t, double tamanho = 8, bool negrito = false)
{
    TRBItem i;
    i.tipo = TRBItem::Texto;
    i.r = QRectF(x, y, l, a);
    i.texto = t;
    i.fonte = QStringLiteral("Sans Serif");
    i.tamanho = tamanho;
    i.negrito = negrito;
    return i;
}

TRBItem Caixa(double x, double y, double l, double a)
{
    TRBItem i;
    i.tipo = TRBItem::Caixa;
    i.r = QRectF(x, y, l, a);
    i.espessura = 0.2;
    return i;
}

} // namespace

// Returns the slip's texts in a fixed order that ImprimeBoletos reads by position, from the bank
// at 0 to the bar code at 13. Inserting an entry in the middle would shift the printed fields. The
// index must be that of an existing document.
QStringList TCobreBemZelvar::TextoBoleto(int documento) const
{
    const TCobreBemDocumento& d = DocumentosCobranca.at(documento);
    // A code given in CodigosBoleto overrides the one taken from the formatted fields.
    const auto bruto = [](const QString& codigo, const QString& formatado) { return codigo.isEmpty() ? formatado : codigo; };
    // Agency and account lose their check digit first: NumeroFixo would turn "9180-1" into "1801"
    // in four columns, not "9180".
    const QString codigo = CodigoBarrasBoleto(
        m_banco, DataTexto(d.DataVencimento), Centavos(d.ValorDocumento),
        CampoLivreBoleto(m_banco, bruto(CodigosBoleto.Agencia, SeparaDv(CodigoAgencia).numero),
                         bruto(CodigosBoleto.Conta, SeparaDv(NumeroContaCorrente).numero),
                         bruto(CodigosBoleto.Carteira, CodigoCarteira), d.NossoNumero,
                         bruto(CodigosBoleto.Convenio, Digitos(CodigoCedente)), DataTexto(d.DataVencimento)));
    const QString sacado = d.NomeSacado + QStringLiteral(" - ") + (d.CNPJSacado.isEmpty() ? d.CPFSacado : d.CNPJSacado);
    // The holder's name falls back to the account's slip identification, and the document's
    // instructions to the account's, when they are empty.
    return {m_banco, LinhaDigitavelBoleto(codigo), LocalPagamento, d.DataVencimento,
            NomeCedente.isEmpty() ? PadroesBoleto.IdentificacaoCedente : NomeCedente, CodigoAgencia + QStringLiteral(" / ") + CodigoCedente,
            d.DataDocumento, d.NumeroDocumento, d.NossoNumero, d.ValorDocumento,
            d.PadroesBoleto.InstrucoesCaixa.isEmpty() ? PadroesBoleto.InstrucoesCaixa : d.PadroesBoleto.InstrucoesCaixa,
            sacado, d.EnderecoSacado + QStringLiteral(" - ") + d.BairroSacado + QStringLiteral(" - ") + d.CidadeSacado
                + QStringLiteral("/") + d.EstadoSacado + QStringLiteral(" ") + d.CepSacado,
            codigo};
}

// Lays out one page per document and sends them together at the end, so an error in a later
// document, such as an unreadable amount, stops the job before anything is printed.
void TCobreBemZelvar::ImprimeBoletos()
{
    if (DocumentosCobranca.isEmpty())
        throw ECobreBem(QStringLiteral("Nenhum documento de cobrança para imprimir."));
    QVector<TRBPagina> paginas;
    for (int i = 0; i < DocumentosCobranca.size(); ++i) {
        const QStringList t = TextoBoleto(i);
        TRBPagina p;
        p.numero = i + 1;
        const double x = 10, l = 190;
        double y = 20;
        p.itens << Texto(x, y, 30, 8, t[0] + QStringLiteral("-") + Modulo10(t[0]), 14, true)
                << Texto(x + 40, y + 1, 150, 7, t[1], 11, true);
        y += 10;
        // Draws a row of two boxes, 140 and 50 wide to match the full width l, with a small
        // caption above each value. It captures y by reference and moves it down 10, so the calls
        // below must follow the visual order.
        const auto linha = [&](const QString& r1, const QString& v1, const QString& r2, const QString& v2) {
            p.itens << Caixa(x, y, 140, 10) << Caixa(x + 140, y, 50, 10) << Texto(x + 1, y + 0.5, 138, 3, r1, 6)
                    << Texto(x + 1, y + 4, 138, 5, v1, 9) << Texto(x + 141, y + 0.5, 48, 3, r2, 6)
                    << Texto(x + 141, y + 4, 48, 5, v2, 9, true);
            y += 10;
        };
        linha(QStringLiteral("Local de pagamento"), t[2], QStringLiteral("Vencimento"), t[3]);
        linha(QStringLiteral("Cedente"), t[4], QStringLiteral("Agência / Código cedente"), t[5]);
        linha(QStringLiteral("Data do documento / Nº do documento"), t[6] + QStringLiteral("   ") + t[7],
              QStringLiteral("Nosso número"), t[8]);
        linha(QStringLiteral("Carteira"), CodigoCarteira, QStringLiteral("(=) Valor do documento"), t[9]);
        TRBItem instrucoes = Texto(x + 1, y + 0.5, 138, 28, QStringLiteral("Instruções\n") + t[10], 8);
        instrucoes.multilinha = true;
        p.itens << Caixa(x, y, l, 30) << instrucoes;
        y += 30;
        p.itens << Caixa(x, y, l, 14) << Texto(x + 1, y + 1, 188, 5, QStringLiteral("Sacado: ") + t[11], 8)
                << Texto(x + 1, y + 7, 188, 5, t[12], 8);
        y += 20;
        TRBItem barras;
        barras.tipo = TRBItem::Barras;
        barras.simbologia = 1;
        barras.r = QRectF(x, y, 103, 13);
        barras.texto = t[13];
        p.itens << barras;
        paginas << p;
    }
    const QString saida = PadroesBoleto.PadroesBoletoImpresso.ArquivoSaida;
    // With an output file set, the pages go to a PDF and no printer object is created; otherwise a
    // default QPrinter is used.
    if (!saida.isEmpty()) {
        GravaPDF(paginas, saida);
        return;
    }
    QPrinter impressora;
    ImprimePaginas(paginas, impressora);
}

// ------------------------------------------------------------------ scripted component

void TCobreBemRoteiro::Chamada(const char* membro) const
{
    // Records the name before testing for a simulated failure, so a call that fails is listed too.
    // The overrides below call this before the real method, which means a simulated failure leaves
    // the component's state as it was. Names must match the strings in Falhas exactly.
    const QString nome = QString::fromLatin1(membro);
    Chamadas << nome;
    if (Falhas.contains(nome))
        throw ECobreBem(QStringLiteral("Falha simulada em %1.").arg(nome));
}

void TCobreBemRoteiro::ConfiguraBanco(const QString& banco, const QString& carteira)
{
    Chamada("ConfiguraBanco");
    TCobreBemZelvar::ConfiguraBanco(banco, carteira);
}

QString TCobreBemRoteiro::LayoutsBoleto(int numero) const
{
    Chamada("LayoutsBoleto");
    return TCobreBemZelvar::LayoutsBoleto(numero);
}

void TCobreBemRoteiro::DefineSequenciaRemessa(int sequencia)
{
    Chamada("DefineSequenciaRemessa");
    TCobreBemZelvar::DefineSequenciaRemessa(sequencia);
}

void TCobreBemRoteiro::LimpaDocumentos()
{
    Chamada("LimpaDocumentos");
    TCobreBemZelvar::LimpaDocumentos();
}

void TCobreBemRoteiro::ConfiguraContaCorrente()
{
    Chamada("ConfiguraContaCorrente");
    TCobreBemZelvar::ConfiguraContaCorrente();
}

// A failure simulated here comes before the real method opens its output, so no file is written.
void TCobreBemRoteiro::GravaArquivoRemessa()
{
    Chamada("GravaArquivoRemessa");
    TCobreBemZelvar::GravaArquivoRemessa();
}

void TCobreBemRoteiro::ImprimeBoletos()
{
    Chamada("ImprimeBoletos");
    TCobreBemZelvar::ImprimeBoletos();
}

void TCobreBemRoteiro::CarregaArquivosRetorno()
{
    Chamada("CarregaArquivosRetorno");
    TCobreBemZelvar::CarregaArquivosRetorno();
}

// ------------------------------------------------------------------ factory

namespace {
// A static inside the function is created on first use, so a factory can be installed even while
// other globals are still being initialised.
TFabricaCobreBem& Fabrica()
{
    static TFabricaCobreBem f;
    return f;
}
} // namespace

// Uses the installed factory if there is one, otherwise the real component. The caller owns the
// result.
std::unique_ptr<TCobreBemConta> CriaCobreBem()
{
    if (Fabrica())
        return Fabrica()();
    return std::make_unique<TCobreBemZelvar>();
}

// Affects components created afterwards; existing ones stay as they are. Passing an empty factory
// brings back the default.
void DefineFabricaCobreBem(TFabricaCobreBem fabrica) { Fabrica() = std::move(fabrica); }
