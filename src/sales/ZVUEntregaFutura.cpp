/*
 * Checks and recomputes the quantities of a future-delivery row and builds the SQL text that
 * splits its sale item and DAV item. CalculaParcelas comes first: it turns the row into shares,
 * which the reduction and insertion builders then write through the same format tables. Both
 * builders of a split must therefore receive the same TParcelasDivisao and the same two column
 * switches, or the amount taken off one item differs from the amount given to the other. Nothing
 * is executed here: the statements come back as lists of lines, with the keys left as named
 * parameters for the caller to bind.
 */
#include "ZVUEntregaFutura.h"

#include "ZVUFNGER.h"
#include "ZVUZelvarException.h"

#include <cmath>
#include <vector>

namespace {

// One column and how its share is written. The tables of these entries also decide which columns
// CalculaParcelas divides and which shares the INSERT statements carry.
struct TFormato {
    // Points to a string literal, so it stays valid for the whole run.
    const char* coluna;
    // Significant digits counted over the whole number, not digits before the point.
    int precisao;
    int decimais;
};

// Sale-item columns that go with the quantity, with the format each is written in.
const std::vector<TFormato>& FormatosVenda()
{
    // Built once, on the first call, and never changed afterwards, so the pointers that Formato
    // returns into it stay valid. Each column here must also be reduced by SqlReduzItemVenda: one
    // listed only here would be given to the new item without leaving the old one, and one named
    // only in the reduction order would be reduced by 0.00.
    static const std::vector<TFormato> f = [] {
        std::vector<TFormato> r;
        const auto grupo = [&r](int p, int d, std::initializer_list<const char*> cols) {
            for (const char* c : cols)
                r.push_back({c, p, d});
        };
        grupo(14, 2, {"VLRMOV", "BASFCP", "VLRFCP", "BASFCP_ST", "VLRFCP_ST", "BASFCP_RET", "VLRFCP_RET"});
        grupo(12, 2, {"VLRDES", "BASICM", "BASIPI", "VLRICM", "VLRIPI", "BASISS", "BASPIS", "VLRPIS", "BASCOF", "VLRCOF",
                      "BASUBS", "SUBSTT", "OUTTAX", "VLRSIM", "QTDMPB", "VLRLIQRAT", "VLRIBP", "DESRAT", "VLRFRE", "VLRSEG",
                      "VLRSOC", "VLROPE", "VLROPEFIX", "VLRLUC", "SUBSTT_FUT", "ISEICM", "OUTICM", "DESICM", "VLRFLX",
                      "VLRABA", "VLRIBPFED", "VLRIBPEST", "VLRIBPMUN", "VLRCOMSUG", "BASIPICAL", "VLRIPICAL", "VLRICMFCP",
                      "VLRICMDES", "VLRICMORI", "BASICMDES", "BAS_II", "VLR_II", "VLRADU", "VLRPISCRE", "VLRCOFCRE",
                      "VLRANT", "VLRAFR", "VLRDIF", "VLRPISRET", "VLRCOFRET", "VLRSOCRET", "BASCOFRET", "BASEFE", "VLREFE"});
        grupo(9, 2, {"COMISS", "VLR001", "VLR002", "VLRIRR", "VLRISS", "COMIND"});
        grupo(16, 2, {"ALICOFVLR", "ALIPISVLR"});
        grupo(5, 2, {"SUBFRE"});
        grupo(14, 4, {"BAS_ST_COM", "VLR_ST_COM", "CUSREP_FREFIS", "CUSMED_FIS", "CUSSIM"});
        grupo(12, 4, {"VLRFILDES"});
        grupo(7, 4, {"REDSUB"});
        grupo(6, 4, {"ICMINT"});
        return r;
    }();
    return f;
}

// DAV-item columns that go with the quantity (VLRCUS, VLRPGT, QTDENT and QTDITE apart).
const std::vector<TFormato>& FormatosDav()
{
    // The same pairing holds with OrdemReducaoDav: a column has to be in both for the old and new
    // DAV items to add up.
    static const std::vector<TFormato> f = [] {
        std::vector<TFormato> r;
        const auto grupo = [&r](int p, int d, std::initializer_list<const char*> cols) {
            for (const char* c : cols)
                r.push_back({c, p, d});
        };
        grupo(12, 2, {"VLRFRE", "BASICM", "VLRICM", "BASSUB", "VLRSUB", "ISEICM", "DESRAT", "VLRSEG", "BASIPI", "VLRIPI",
                      "VLRIPIFRE", "VLRFREORI", "VLRABA", "BASPIS", "BASCOF", "VLRPIS", "VLRCOF", "VLRIRR", "VLRSOC", "VLRCOM",
                      "VLROPE", "VLROPEFIX", "VLRLUC", "DESICM", "DESCON"});
        grupo(14, 4, {"BASSTC", "VLRSTC", "VLRMCP", "VLRMCO"});
        grupo(12, 4, {"QTDORI", "PERMCP"});
        grupo(7, 4, {"PERMCO"});
        return r;
    }();
    return f;
}

// Exact, case-sensitive search. An unlisted column gives nullptr, which TextoVenda and TextoDav
// turn into 12 digits and 2 decimals.
const TFormato* Formato(const std::vector<TFormato>& lista, const QString& coluna)
{
    for (const TFormato& f : lista)
        if (coluna == QLatin1String(f.coluna))
            return &f;
    return nullptr;
}

// Tells whether a column depends on one of the two switches and, through presente, whether it may
// be named in a statement. REDEFE and PEREFE are copied rather than divided, but they follow the
// same switch as BASEFE and VLREFE.
bool Opcional(const QString& c, bool substtFut, bool icmsEfet, bool& presente)
{
    if (c == QLatin1String("SUBSTT_FUT")) {
        presente = substtFut;
        return true;
    }
    if (c == QLatin1String("BASEFE") || c == QLatin1String("VLREFE") || c == QLatin1String("REDEFE") || c == QLatin1String("PEREFE")) {
        presente = icmsEfet;
        return true;
    }
    presente = true;
    return false;
}

// The test that the sale statements apply before naming a column. With icmsEfet false, for
// example, BASEFE is left out of both the UPDATE and the INSERT.
bool Presente(const QString& c, bool substtFut, bool icmsEfet)
{
    bool presente = true;
    Opcional(c, substtFut, icmsEfet, presente);
    return presente;
}

// A field missing from the row reads as 0, and so does text that is not a number. A misspelt
// column therefore gives a zero share without any error; only the divisors are checked, in
// CalculaParcelas.
double Numero(const QVariantMap& l, const QString& campo) { return l.value(campo).toDouble(); }
QString Texto(const QVariantMap& l, const QString& campo) { return l.value(campo).toString(); }
Currency Quantidade(const QVariantMap& l, const char* campo) { return Currency::DoReal(l.value(QLatin1String(campo)).toDouble()); }

// The one place where a sale share becomes text. Reduction and insertion both go through it, which
// keeps the two amounts identical to the last digit.
QString TextoVenda(const TParcelasDivisao& p, const QString& c)
{
    const TFormato* f = Formato(FormatosVenda(), c);
    return FormataParcela(p.ive.value(c).toDouble(), f ? f->precisao : 12, f ? f->decimais : 2);
}

QString TextoDav(const TParcelasDivisao& p, const QString& c)
{
    const TFormato* f = Formato(FormatosDav(), c);
    return FormataParcela(p.ior.value(c).toDouble(), f ? f->precisao : 12, f ? f->decimais : 2);
}

// Splits the column lists below. They are adjacent literals that the compiler joins, so a literal
// followed by another must end in a comma, or the last name of one line and the first of the next
// become a single column.
QStringList Colunas(const char* lista)
{
    QStringList r;
    for (const QString& c : QString::fromLatin1(lista).split(QLatin1Char(','), Qt::SkipEmptyParts))
        r << c.trimmed();
    return r;
}

// The order in which the reduction of the existing sale item names its columns; "*" marks the
// fixed lines in the middle.
const char* const OrdemReducaoVenda1 =
    "VLRDES,COMISS,VLR001,VLR002,BASICM,BASIPI,VLRICM,VLRIPI,BASISS,BASPIS,VLRPIS,BASCOF,VLRCOF,VLRIRR,VLRISS,BASUBS,SUBSTT,"
    "OUTTAX,BAS_ST_COM,VLR_ST_COM,VLRSIM";
// Written after the fixed lines for QTDMPB, DUMMY, FLGFUT and SIGNAT. Only this half is filtered
// by Presente, so a column that depends on a switch belongs here and not in the first list.
const char* const OrdemReducaoVenda2 =
    "ICMINT,VLRLIQRAT,VLRIBP,SUBFRE,REDSUB,DESRAT,VLRFRE,VLRSEG,ALICOFVLR,ALIPISVLR,VLRSOC,VLROPE,VLROPEFIX,VLRLUC,SUBSTT_FUT,"
    "ISEICM,OUTICM,DESICM,COMIND,VLRFLX,VLRABA,VLRIBPFED,VLRIBPEST,VLRIBPMUN,VLRCOMSUG,BASIPICAL,VLRIPICAL,VLRFILDES,"
    "CUSREP_FREFIS,CUSMED_FIS,CUSSIM,VLRICMFCP,VLRICMDES,VLRICMORI,BASICMDES,BAS_II,VLR_II,VLRADU,VLRPISCRE,VLRCOFCRE,VLRANT,"
    "VLRAFR,VLRDIF,VLRPISRET,VLRCOFRET,VLRSOCRET,BASCOFRET,BASFCP,VLRFCP,BASFCP_ST,VLRFCP_ST,BASEFE,VLREFE,BASFCP_RET,VLRFCP_RET";
// VLRCUS, VLRPGT, QTDENT and QTDITE are absent because SqlReduzItemDav writes them itself, with
// their own formats.
const char* const OrdemReducaoDav =
    "VLRFRE,BASICM,VLRICM,BASSUB,VLRSUB,BASSTC,VLRSTC,ISEICM,DESRAT,VLRSEG,BASIPI,VLRIPI,VLRIPIFRE,VLRFREORI,VLRABA,BASPIS,"
    "BASCOF,VLRPIS,VLRCOF,VLRIRR,VLRSOC,VLRCOM,VLROPE,VLROPEFIX,VLRLUC,QTDORI,DESICM,DESCON,PERMCP,VLRMCP,PERMCO,VLRMCO";
// Copied unchanged from the existing sale item into the new one.
const char* const CopiadasVenda =
    "ICMTIP,VLRUNI,NATFIS,TIP001,TAX001,TAX002,REDITE,FILVDD,CODVDD,SITPIS,SITCOF,PERPIS,PERCOF,TAXICM,TAXIPI,TAXISS,TAXIRR,"
    "VLRORI,CODCST,SITIPI,INDREP,CODORI,NUMORI,ALISIM,CALSUB,SIGNAT,PENATU,MVAVEN,CODEAN,FILRES,CUSPRO,PERLUC,CUSMAR,ITEFIS,"
    "FRMPRE,CODCES,CODENQ,TRAIMP,FILOIP,SEQOIP,NUMADI,SEQMER,CODFCI,IPITRA,PERFCPDES,PERPARICM,ICMINTDES,TAXICMDES,TAXIPICAL,"
    "PERPISCRE,PERCOFCRE,PERDIF,TAXPISRET,TAXCOFRET,TAXSOCRET,PERFCP,PERCON_ST,PERFCP_ST,PERFCP_RET,REDEFE,PEREFE";
// Copied unchanged from the existing DAV item into the new one.
const char* const CopiadasDav =
    "FILRES,FILMAT,CODMAT,CODCOR,CODTAM,PERIPI,QTDPRE,VLRITE,FILFOR,CODFOR,PREUNI,RESULT,VLRENT,NUMFOR,MONTAR,PHOMAR,PHOTIP,"
    "PHOISO,PHOOUT,PROMOC,FILPAR,CODPAR,TIPPAR,FILUSU,CODUSU,APLICA,REPETE,PERIOD,DIADUR,CODAMB,FILDOU,SEQDOU,FILEQP,SEQEQP,"
    "FILORI,TIPORI,NUMORI,ITEORI,TIPPGT,FILRCT,SEQRCT,MVAVEN,TAXICM,TAXSUB,REDICM,REDSUB,SUBFRE,FILILI,SEQILI,NUMILI,ICMTIP,"
    "CUSPRO,PERLUC,CUSMAR,PERENT,ECFVEN,PROSUG,TIPDET,GARANT,SERITE,CODTER,OBSERV,COOVEN,PEROPEFIX,SUBTSF";

// Lines "COL = value," joined into the statement (the last without its comma).
void FechaLista(QStringList& linhas)
{
    // Has to run after the last assignment and before the WHERE line is added, since it looks only
    // at the last line of the list.
    if (!linhas.isEmpty() && linhas.last().endsWith(QLatin1Char(',')))
        linhas.last().chop(1);
}

} // namespace

QStringList TiposEntregaOferecidos()
{
    return {QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("7")};
}

// Rounds twice: to the significant digits, then to the decimals. With 7 digits and 4 decimals,
// 1234.56789 becomes 1234.568 and is written "1234.5680". With 6 digits, 1234567 has too many
// integer digits and is written "1.23457E+06".
QString FormataParcela(double valor, int precisao, int decimais)
{
    // An infinity or a NaN would otherwise reach the SQL as the words "inf" or "nan".
    if (!std::isfinite(valor))
        throw Exception(QStringLiteral("Valor inválido na divisão do item."));
    // Zero has to leave here, because the logarithm below has no finite value for it. Negative
    // zero also compares equal to 0 and comes out without a sign.
    if (valor == 0)
        return QString::number(0.0, 'f', decimais);
    const double absoluto = std::fabs(valor);
    // Counts the digits before the point: 999 gives 3, 1000 gives 4, and anything below 1 gives 0.
    const int inteiros = absoluto < 1 ? 0 : int(std::floor(std::log10(absoluto))) + 1;
    if (inteiros > precisao)
        return QString::number(valor, 'E', precisao - 1);
    // Rounded to the significant digits first, then written with the decimals.
    const double arredondado = QString::number(valor, 'e', precisao - 1).toDouble();
    QString r = QString::number(arredondado, 'f', decimais);
    // A small negative value can round to zero and keep its sign: -0.004 with 2 decimals is
    // "-0.00" at this point and leaves as "0.00".
    if (r.startsWith(QLatin1Char('-')) && r.mid(1).toDouble() == 0)
        r.remove(0, 1);
    return r;
}

// Take 10 sold, 2 already delivered, 1 separated and 3 to deliver. With type '5', qtdfut is 10 - 2
// - 3 = 5 and qtdpen is 10 - 5 - 2 = 3, the quantity to deliver. With another type, qtdfut is 10 -
// 2 - 1 - 3 = 4 and qtdpen is 10 - 4 - 2 - 3 = 1, the separated quantity.
TQuantidadesEntrega RecalculaEntrega(Currency qtdmov, Currency qtdjaent, Currency qtdsep, Currency entregar, const QString& tipent)
{
    const bool futura = tipent.trimmed() == QLatin1String("5");
    // Negative input counts as zero. There is no upper limit here: 12 out of 10 gives a qtdfut of
    // -2, and ValidaLinhaEntrega is what refuses such a quantity.
    if (entregar < Currency())
        entregar = Currency();
    TQuantidadesEntrega r;
    r.qtdfut = qtdmov - qtdjaent - (futura ? Currency() : qtdsep) - entregar;
    // Uses the qtdfut computed just above, so the two assignments cannot change places.
    r.qtdpen = qtdmov - r.qtdfut - qtdjaent - (futura ? Currency() : entregar);
    // True when nothing remains on the existing item, as when all 10 of 10 go to type '0' with
    // none delivered or separated. With type '5' the same 10 stay in qtdpen, so the flag is false.
    r.cancelaOriginal = r.qtdfut == Currency() && r.qtdpen == Currency() && qtdsep == Currency() && qtdjaent == Currency();
    return r;
}

QString ConfereMultiploEntrega(double entregar, double qtdmul)
{
    // No multiple or no quantity means nothing to check. Written as negations, the comparisons
    // also let a NaN out here.
    if (!(qtdmul > 0) || !(entregar > 0))
        return QString();
    // Whole hundredths make the remainder exact. For a multiple of 0.5, a quantity of 1.5 gives
    // 150 % 50 = 0 and passes, while 1.75 gives 175 % 50 = 25 and brings the warning.
    const qint64 e = qint64(std::trunc(ArredondaValor(entregar * 100, 0)));
    const qint64 m = qint64(std::trunc(ArredondaValor(qtdmul * 100, 0)));
    // A multiple too small to fill a hundredth, such as 0.001, becomes 0; testing m <= 0 first
    // keeps it from being a divisor.
    if (qtdmul <= entregar && (m <= 0 || e % m == 0))
        return QString();
    // The multiple as the sale shows it: "6", "0,5".
    QString texto = Currency::DoReal(qtdmul).ParaTexto();
    texto.replace(QLatin1Char('.'), QLatin1Char(','));
    return QStringLiteral("A quantidade inserida deve ser um número múltiplo do número: ") + texto + QStringLiteral(".");
}

// Stops at the first failed check, so the order decides which warning the user sees. The type
// comes first because the quantity range, the address rule and the lot rule all depend on it.
QString ValidaLinhaEntrega(const QVariantMap& l)
{
    const QString item = Texto(l, QStringLiteral("DOCUME")).trimmed() + QLatin1Char('-')
                         + QString::number(l.value(QStringLiteral("NUMITE")).toLongLong());
    const QString tipent = Texto(l, QStringLiteral("TIPENT")).trimmed();
    // The OLD_ fields hold the values that the current ones are compared with. Both sides are
    // trimmed, so padding alone does not count as a change.
    const bool tipoMudou = tipent != Texto(l, QStringLiteral("OLD_TIPENT")).trimmed();
    const bool enderecoMudou = Texto(l, QStringLiteral("FILEND")).trimmed() != Texto(l, QStringLiteral("OLD_FILEND")).trimmed()
                               || Texto(l, QStringLiteral("NUMEND")).trimmed() != Texto(l, QStringLiteral("OLD_NUMEND")).trimmed();
    const Currency entregar = Quantidade(l, "ENTREGAR");
    const Currency qtdmov = Quantidade(l, "QTDMOV");
    const Currency jaEntregue = Quantidade(l, "QTDJAENT");
    const Currency separada = Quantidade(l, "QTDSEP");
    if (tipent.isEmpty())
        return QStringLiteral("Tipo de entrega não informado para o item ") + item + QStringLiteral("!");
    // A new type needs a quantity to move; with zero there would be no share to split off.
    if (tipoMudou && entregar == Currency())
        return QStringLiteral("É necessário informar quantidade a entregar para o item ") + item
               + QStringLiteral(" com o novo tipo de entrega!");
    const bool futura = tipent == QLatin1String("5");
    // With 10 sold, 2 delivered and 1 separated, type '5' accepts from 1 to 8, because the
    // separated unit is part of the quantity. The other types accept from 0 to 7, because it is
    // already taken out.
    const Currency minimo = futura ? separada : Currency();
    const Currency maximo = futura ? qtdmov - jaEntregue : qtdmov - (jaEntregue + separada);
    // A zero maximum ends here with its own message; the next check would speak of a range from 0
    // to 0.
    if (maximo == Currency())
        return QStringLiteral("É permitido apenas alterar o endereço do item ") + item
               + QStringLiteral(" porque ele já foi totalmente separado!");
    if (entregar < minimo || entregar > maximo)
        return QStringLiteral("A quantidade a ser entregue para o item ") + item + QStringLiteral(" deve variar entre ")
               + FormataParcela(minimo.ParaReal(), 10, 4) + QStringLiteral(" e ") + FormataParcela(maximo.ParaReal(), 10, 4)
               + QStringLiteral("!");
    // Once part of the item is delivered, a new address is accepted only together with a new type.
    if (enderecoMudou && !tipoMudou && jaEntregue > Currency())
        return QStringLiteral("Para alterar o endereço de entrega do item ") + item
               + QStringLiteral(" informe um novo tipo de entrega. Este item já foi separado e possui nota de remessa!");
    // Type '7' is exempt from the lot, and so is a product whose USALOT is not 'T'.
    if (tipent != QLatin1String("7") && Texto(l, QStringLiteral("NUMLOT")).trimmed().isEmpty()
        && Texto(l, QStringLiteral("USALOT")).trimmed() == QLatin1String("T"))
        return QStringLiteral("É obrigatório informar o número de lote, para produtos que usam lote ") + item + QStringLiteral("!");
    return QString();
}

// ------------------------------------------------------------------ split

TParcelasDivisao CalculaParcelas(const QVariantMap& l, bool substtFut, bool icmsEfet)
{
    // A sale share is the quantity to deliver times the column's value per unit sold: 4 out of 10
    // with a VLRMOV of 100 gives 4 * (100 / 10) = 40. The three divisors are tested before any
    // share is computed, so a zero raises an Exception instead of producing an infinity or a NaN.
    const double entregar = Numero(l, QStringLiteral("ENTREGAR"));
    const double qtdmov = Numero(l, QStringLiteral("QTDMOV"));
    const double qtdite = Numero(l, QStringLiteral("QTDITE"));
    const double fatcon = Numero(l, QStringLiteral("FATCON"));
    if (qtdmov == 0)
        throw Exception(QStringLiteral("A quantidade do item da venda é zero."));
    if (qtdite == 0)
        throw Exception(QStringLiteral("A quantidade do item do DAV é zero."));
    if (fatcon == 0)
        throw Exception(QStringLiteral("O fator de conversão do item do DAV é zero."));
    TParcelasDivisao p;
    for (const TFormato& f : FormatosVenda()) {
        const QString c = QLatin1String(f.coluna);
        // A column that is switched off still gets an entry, with 0, but the statement builders
        // skip it as long as they receive the same switches.
        p.ive[c] = Presente(c, substtFut, icmsEfet) ? entregar * (Numero(l, c) / qtdmov) : 0.0;
    }
    // FATCON converts sale units into DAV units: 12 to deliver with a factor of 6 is 2 on the DAV
    // item.
    p.qtdIor = entregar / fatcon;
    for (const TFormato& f : FormatosDav()) {
        const QString c = QLatin1String(f.coluna);
        // The IOR_ prefix separates DAV fields from sale fields of the same name, such as VLRFRE.
        // With qtdIor 2, QTDITE 5 and IOR_DESCON 10, the share is 2 * (10 / 5) = 4.
        p.ior[c] = p.qtdIor * (Numero(l, QStringLiteral("IOR_") + c) / qtdite);
    }
    // Replaces the value that the loop has just stored, so it must stay after it. Freight is
    // shared over the sale quantity: IOR_VLRFRE 30 with 12 out of a QTDMOV of 40 gives 9, whatever
    // QTDITE is.
    p.ior[QStringLiteral("VLRFRE")] = entregar * (Numero(l, QStringLiteral("IOR_VLRFRE")) / qtdmov);
    // These two are read without the IOR_ prefix and are not in FormatosDav, so the loop does not
    // cover them.
    p.ior[QStringLiteral("VLRCUS")] = p.qtdIor * (Numero(l, QStringLiteral("VLRCUS")) / qtdite);
    p.ior[QStringLiteral("VLRPGT")] = p.qtdIor * (Numero(l, QStringLiteral("VLRPGT")) / qtdite);
    return p;
}

// Takes the shares off the existing DAV item by subtracting in the database, so each column falls
// from its stored value and not from the value in the row.
QStringList SqlReduzItemDav(const QVariantMap&, const TParcelasDivisao& p)
{
    QStringList s{QStringLiteral(" UPDATE ZV_IOR")};
    s << QStringLiteral("    SET VLRCUS = VLRCUS - %1, ").arg(FormataParcela(p.ior.value(QStringLiteral("VLRCUS")).toDouble(), 10, 2));
    s << QStringLiteral("        VLRPGT = VLRPGT - %1,").arg(FormataParcela(p.ior.value(QStringLiteral("VLRPGT")).toDouble(), 10, 2));
    s << QStringLiteral("        QTDENT = QTDENT - %1,").arg(FormataParcela(p.qtdIor, 10, 4));
    s << QStringLiteral("        QTDITE = QTDITE - %1,").arg(FormataParcela(p.qtdIor, 10, 4));
    // A negative share reads "X = X - -5.00". The blank before %2 matters: without it the two
    // minus signs would start an SQL comment.
    for (const QString& c : Colunas(OrdemReducaoDav))
        s << QStringLiteral("        %1 = %1 - %2,").arg(c, TextoDav(p, c));
    FechaLista(s);
    s << QStringLiteral("  WHERE CODFIL = :IOR_CODFIL") << QStringLiteral("    AND TIPPED = :IOR_TIPPED")
      << QStringLiteral("    AND NUMPED = :IOR_NUMPED") << QStringLiteral("    AND NUMITE = :IOR_NUMITE");
    return s;
}

QStringList SqlReduzItemVenda(const QVariantMap& l, const TParcelasDivisao& p, bool substtFut, bool icmsEfet)
{
    const double entregar = Numero(l, QStringLiteral("ENTREGAR"));
    QStringList s{QStringLiteral(" UPDATE ZV_IVE")};
    // QTDFUT and QTDPEN are set, not subtracted, so the row must already carry the quantities that
    // are to remain on the item. The lines that follow subtract from the stored values.
    s << QStringLiteral("    SET QTDFUT = %1,").arg(FormataParcela(Numero(l, QStringLiteral("QTDFUT")), 12, 4));
    s << QStringLiteral("        QTDPEN = %1,").arg(FormataParcela(Numero(l, QStringLiteral("QTDPEN")), 12, 4));
    s << QStringLiteral("        VLRMOV = VLRMOV - %1,").arg(TextoVenda(p, QStringLiteral("VLRMOV")));
    s << QStringLiteral("        QTDMOV = QTDMOV - %1,").arg(FormataParcela(entregar, 12, 4));
    s << QStringLiteral("        QTD_CM = QTD_CM - %1,").arg(FormataParcela(entregar, 10, 4));
    for (const QString& c : Colunas(OrdemReducaoVenda1))
        s << QStringLiteral("        %1 = %1 - %2,").arg(c, TextoVenda(p, c));
    // TRUNC moves only the whole part. SqlInsereItemVenda wraps the same text in the same way, so
    // a share of 2.75 takes 2 from the old item and gives 2 to the new one.
    s << QStringLiteral("        QTDMPB = QTDMPB - TRUNC(%1),").arg(TextoVenda(p, QStringLiteral("QTDMPB")));
    s << QStringLiteral("        DUMMY  = 'A',") << QStringLiteral("        FLGFUT = 'E',") << QStringLiteral("        SIGNAT = :SIGNAT,");
    for (const QString& c : Colunas(OrdemReducaoVenda2))
        if (Presente(c, substtFut, icmsEfet))
            s << QStringLiteral("        %1 = %1 - %2,").arg(c, TextoVenda(p, c));
    FechaLista(s);
    s << QStringLiteral("  WHERE CODFIL = :CODFIL") << QStringLiteral("    AND SEQUEN = :SEQUEN") << QStringLiteral("    AND NUMITE = :NUMITE");
    return s;
}

// Changes only the flag; unlike SqlReduzItemDav, it leaves the quantities and values of the row as
// they were.
QStringList SqlCancelaItemDav()
{
    return {QStringLiteral(" UPDATE ZV_IOR"), QStringLiteral("    SET FLGEST = 'C'"), QStringLiteral("  WHERE CODFIL = :IOR_CODFIL"),
            QStringLiteral("    AND TIPPED = :IOR_TIPPED"), QStringLiteral("    AND NUMPED = :IOR_NUMPED"),
            QStringLiteral("    AND NUMITE = :IOR_NUMITE")};
}

// Marks the item cancelled and takes the quantity to deliver off both stored balances, while
// QTDMOV and the value columns stay. Here QTDFUT is reduced from its stored value, whereas
// SqlReduzItemVenda overwrites it.
QStringList SqlCancelaItemVenda(const QVariantMap& l)
{
    const QString entregar = FormataParcela(Numero(l, QStringLiteral("ENTREGAR")), 12, 4);
    return {QStringLiteral(" UPDATE ZV_IVE"), QStringLiteral("    SET SITMOV = 'C', "),
            QStringLiteral("        QTDFUT = QTDFUT - %1,").arg(entregar), QStringLiteral("        QTDPEN = QTDPEN - %1,").arg(entregar),
            QStringLiteral("        DUMMY  = 'A',"), QStringLiteral("        FLGFUT = 'E',"), QStringLiteral("        SIGNAT = :SIGNAT"),
            QStringLiteral("  WHERE CODFIL = :CODFIL"), QStringLiteral("    AND SEQUEN = :SEQUEN"), QStringLiteral("    AND NUMITE = :NUMITE")};
}

// Reaches every link row of the sale item, because the condition names only the item's key and not
// the current state of the link.
QStringList SqlCancelaVinculos()
{
    return {QStringLiteral(" UPDATE ZV_IVEXIPE"), QStringLiteral("    SET FLGEST = 'C'  "), QStringLiteral("  WHERE FILIVE = :CODFIL "),
            QStringLiteral("    AND SEQIVE = :SEQUEN "), QStringLiteral("    AND NUMIVE = :NUMITE")};
}

// Builds an INSERT fed by a SELECT on the existing item, so that a plain column name in the value
// list copies that column. If the keys match no row, the statement inserts nothing and raises no
// error by itself.
QStringList SqlInsereItemVenda(const QVariantMap& l, const TParcelasDivisao& p, bool substtFut, bool icmsEfet)
{
    const QString tipo = Texto(l, QStringLiteral("TIPENT")).trimmed();
    const double entregar = Numero(l, QStringLiteral("ENTREGAR"));
    QStringList colunas, valores;
    // Keeps the two lists the same length and in the same order. The first value given for a
    // column wins, so a share added early is not replaced by a later copy, and no column is named
    // twice.
    const auto par = [&](const QString& c, const QString& v) {
        if (colunas.contains(c))
            return;
        colunas << c;
        valores << v;
    };
    for (const char* c : {"CODFIL", "SEQUEN", "FILMAT", "CODMAT", "CODCOR", "CODTAM"})
        par(QLatin1String(c), QLatin1String(c));
    par(QStringLiteral("NUMITE"), QStringLiteral("CAST(:NOVO_NUMITE AS NUMERIC)"));
    par(QStringLiteral("QTDMOV"), FormataParcela(entregar, 10, 4));
    for (const TFormato& f : FormatosVenda()) {
        const QString c = QLatin1String(f.coluna);
        if (!Presente(c, substtFut, icmsEfet))
            continue;
        par(c, c == QLatin1String("QTDMPB") ? QStringLiteral("TRUNC(%1)").arg(TextoVenda(p, c)) : TextoVenda(p, c));
    }
    par(QStringLiteral("SITKIT"), QStringLiteral("'2'"));
    par(QStringLiteral("LANEST"), QStringLiteral("'R'"));
    par(QStringLiteral("CODMUL"), QStringLiteral("0"));
    par(QStringLiteral("VEN_DATHOR"), QStringLiteral("AGORA()"));
    par(QStringLiteral("DUMMY"), QStringLiteral("'A'"));
    par(QStringLiteral("FILLOT"), QStringLiteral("CAST(:FILLOT AS VARCHAR(3))"));
    par(QStringLiteral("SEQLOT"), QStringLiteral("CAST(:SEQLOT AS VARCHAR(10))"));
    // Types '0', '2' and '3' start with the quantity pending and a null FLGFUT. Type '7' has it in
    // both QTDPEN and QTDFUT, with FLGFUT 'E'. For any other type the three columns are not named,
    // so the new row gets the database's defaults.
    const bool pendente = tipo == QLatin1String("0") || tipo == QLatin1String("2") || tipo == QLatin1String("3");
    const bool encomenda = tipo == QLatin1String("7");
    if (pendente || encomenda) {
        par(QStringLiteral("QTDPEN"), FormataParcela(entregar, 12, 4));
        par(QStringLiteral("FLGFUT"), encomenda ? QStringLiteral("'E'") : QStringLiteral("CAST(NULL AS CHAR(1))"));
    }
    if (encomenda)
        par(QStringLiteral("QTDFUT"), FormataParcela(entregar, 12, 4));
    for (const QString& c : Colunas(CopiadasVenda))
        if (Presente(c, substtFut, icmsEfet))
            par(c, c);
    QStringList s{QStringLiteral("INSERT INTO ZV_IVE (") + colunas.join(QStringLiteral(", ")) + QStringLiteral(")")};
    s << QStringLiteral("SELECT ") + valores.join(QStringLiteral(", "));
    s << QStringLiteral("  FROM ZV_IVE") << QStringLiteral(" WHERE CODFIL = :CODFIL") << QStringLiteral("   AND SEQUEN = :SEQUEN")
      << QStringLiteral("   AND NUMITE = :NUMITE");
    return s;
}

// Follows the same pattern as SqlInsereItemVenda, with its own key. Its shares pass through
// TextoDav, the text that SqlReduzItemDav subtracts.
QStringList SqlInsereItemDav(const TParcelasDivisao& p)
{
    QStringList colunas, valores;
    const auto par = [&](const QString& c, const QString& v) {
        if (colunas.contains(c))
            return;
        colunas << c;
        valores << v;
    };
    par(QStringLiteral("CODFIL"), QStringLiteral("CAST(:IOR_CODFIL AS VARCHAR(3))"));
    par(QStringLiteral("TIPPED"), QStringLiteral("CAST(:IOR_TIPPED AS CHAR(1))"));
    par(QStringLiteral("NUMPED"), QStringLiteral("CAST(:IOR_NUMPED AS VARCHAR(10))"));
    par(QStringLiteral("NUMITE"), QStringLiteral("CAST(:NOVO_NUMITE AS NUMERIC)"));
    par(QStringLiteral("ORDITE"), QStringLiteral("CAST(:NOVO_ORDITE AS NUMERIC)"));
    par(QStringLiteral("FILIVE"), QStringLiteral("CAST(:CODFIL AS VARCHAR(3))"));
    par(QStringLiteral("SEQIVE"), QStringLiteral("CAST(:SEQUEN AS VARCHAR(10))"));
    // NOVO_NUMIVE is the number of the sale item this row points to and NOVO_NUMITE its own number
    // on the DAV; they are bound separately and need not be equal.
    par(QStringLiteral("NUMIVE"), QStringLiteral("CAST(:NOVO_NUMIVE AS NUMERIC)"));
    par(QStringLiteral("TIPENT"), QStringLiteral("CAST(:TIPENT AS VARCHAR(2))"));
    par(QStringLiteral("FILEND"), QStringLiteral("CAST(:FILEND AS VARCHAR(3))"));
    par(QStringLiteral("NUMEND"), QStringLiteral("CAST(:NUMEND AS NUMERIC)"));
    par(QStringLiteral("ENTREG"), QStringLiteral("AGORA()"));
    // One parameter fills both QTDITE and QTDENT. It comes from the caller, as do :VLRCUS and
    // :VLRPGT, so the bound values must equal what SqlReduzItemDav takes off (qtdIor at 4
    // decimals, the two values at 2) for the items to add up.
    par(QStringLiteral("QTDITE"), QStringLiteral("CAST(:QTDITE AS NUMERIC)"));
    par(QStringLiteral("QTDENT"), QStringLiteral("CAST(:QTDITE AS NUMERIC)"));
    par(QStringLiteral("ATU_EM"), QStringLiteral("AGORA()"));
    par(QStringLiteral("FLGEST"), QStringLiteral("CAST('E' AS CHAR(1))"));
    par(QStringLiteral("VLRCUS"), QStringLiteral("CAST(:VLRCUS AS NUMERIC)"));
    par(QStringLiteral("VLRPGT"), QStringLiteral("CAST(:VLRPGT AS NUMERIC)"));
    par(QStringLiteral("CODMUL"), QStringLiteral("CAST(:CODMUL AS NUMERIC)"));
    par(QStringLiteral("FILLOT"), QStringLiteral("CAST(:FILLOT AS VARCHAR(3))"));
    par(QStringLiteral("SEQLOT"), QStringLiteral("CAST(:SEQLOT AS VARCHAR(10))"));
    for (const TFormato& f : FormatosDav())
        par(QLatin1String(f.coluna), TextoDav(p, QLatin1String(f.coluna)));
    for (const QString& c : Colunas(CopiadasDav))
        par(c, c);
    QStringList s{QStringLiteral(" INSERT INTO ZV_IOR (") + colunas.join(QStringLiteral(", ")) + QStringLiteral(")")};
    s << QStringLiteral(" SELECT ") + valores.join(QStringLiteral(", "));
    s << QStringLiteral("   FROM ZV_IOR") << QStringLiteral("  WHERE CODFIL = :IOR_CODFIL") << QStringLiteral("    AND TIPPED = :IOR_TIPPED")
      << QStringLiteral("    AND NUMPED = :IOR_NUMPED") << QStringLiteral("    AND NUMITE = :IOR_NUMITE");
    return s;
}

// Appends the trimmed type to a fixed prefix, so '5' gives MUL_TIPENT5. Type '1' has a column
// although TiposEntregaOferecidos does not offer it. Checking the list first also keeps unknown
// text out of the column name.
QString ColunaEstoqueTipoEntrega(const QString& tipent)
{
    const QString t = tipent.trimmed();
    static const QStringList comEstoque{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                        QStringLiteral("5"), QStringLiteral("7")};
    return comEstoque.contains(t) ? QStringLiteral("MUL_TIPENT") + t : QString();
}
