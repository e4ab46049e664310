/*
 * Prepares the rows of an inventory of one branch on one day with three queries. Abre drives the
 * work: it closes what was open, reads the branch row, counts the grade items and only then writes
 * the text of the third query, which carries that count as a constant column. That text is rebuilt
 * at each call because the cost kinds, the count and the cost filter depend on the arguments. The
 * count and the rows use the same ZV_IUF condition in two separate texts, so a change to one
 * normally belongs in the other.
 */
#include "ZVDINVLE.h"

#include "ZVUDataSet.h"

#include <QMetaType>

// Drops every character that is not a digit before cutting, so bare and punctuated input give the
// same text: 12345678901234 becomes 12.345.678/9012-34.
QString FormataCnpj(const QString& cnpj)
{
    QString d;
    for (const QChar c : cnpj)
        if (c.isDigit())
            d += c;
    // Only the number of digits is tested, not the check digits. Any other length gives back the
    // input with its outer blanks removed.
    if (d.size() != 14)
        return cnpj.trimmed();
    return d.left(2) + QLatin1Char('.') + d.mid(2, 3) + QLatin1Char('.') + d.mid(5, 3) + QLatin1Char('/') + d.mid(8, 4)
           + QLatin1Char('-') + d.mid(12, 2);
}

namespace {
// The same special regime on both sides: a missing regime and a blank one are alike (TRIM of
// a blank text is an empty text, not NULL).
#define ZV_MESMO_REGIME "COALESCE(NULLIF(TRIM(IUF.REGESP), ''), ' ') = COALESCE(NULLIF(TRIM(FIL.REGESP), ''), ' ')"
// The grade items of the book: those whose product has a ZV_IUF row for the branch's state
// and special regime.
const char* const kItensDoEstado =
    "  FROM TV_IPR IPR INNER JOIN ZV_PRO PRO ON PRO.FILMAT = IPR.FILMAT AND PRO.CODMAT = IPR.CODMAT"
    " INNER JOIN TD_FIL FIL ON FIL.CODFIL = CAST(:CODFIL AS VARCHAR(3))"
    " WHERE EXISTS (SELECT 1 FROM ZV_IUF IUF WHERE IUF.FILMAT = IPR.FILMAT AND IUF.CODMAT = IPR.CODMAT"
    " AND IUF.ESTADO = FIL.UFLOJA AND " ZV_MESMO_REGIME ")";
} // namespace

TdmInventarioLegal::TdmInventarioLegal(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmInventarioLegal"));
    qrFilial = new TZQuery(m_conexao, this);
    qrFilial->Name = QStringLiteral("qrFilial");
    // MIN keeps the subselect to a single value even if several partner rows match, and gives NULL
    // when there is none. The five blanks before the 0 are part of the compared code.
    qrFilial->SQL().Add(QStringLiteral("SELECT FIL.*, (SELECT MIN(CLI.INSEST) FROM ZV_CLI CLI WHERE CLI.FILCLI = FIL.CODFIL"
                                       " AND CLI.CODCLI = '     0') AS INSEST, CAST(:DATA AS TIMESTAMP) AS DATA"
                                       " FROM TD_FIL FIL WHERE FIL.CODFIL = :CODFIL"));
    // The 18 characters are the 14 digits plus two dots, a slash and a hyphen.
    qrFilial->AdicionaCampoCalculado(QStringLiteral("CNPJ"), QMetaType::QString, 18);
    qrFilial->OnCalcFields = [](TZQuery& q) {
        q.FieldByName(QStringLiteral("CNPJ")).SetAsString(FormataCnpj(q.FieldByName(QStringLiteral("CGCFIL")).AsString()));
    };
    qrTotal = new TZQuery(m_conexao, this);
    qrTotal->Name = QStringLiteral("qrTotal");
    qrTotal->SQL().Add(QStringLiteral("SELECT COUNT(*) AS TOTAL") + QString::fromLatin1(kItensDoEstado));
    qrLivro = new TZQuery(m_conexao, this);
    qrLivro->Name = QStringLiteral("qrLivro");
}

TdmInventarioLegal::~TdmInventarioLegal() = default;

void TdmInventarioLegal::Abre(const QString& filial, const QDate& data, bool comImpostos, bool somenteComCusto)
{
    // The old results are closed before parameters and text change. Every call starts from this
    // state, whatever the previous one left open.
    Fecha();
    const QDateTime dia(data, QTime(0, 0));
    qrFilial->ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    qrFilial->ParamByName(QStringLiteral("DATA")).SetAsDateTime(dia);
    qrFilial->Open();
    qrTotal->ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    qrTotal->Open();
    const qint64 total = qrTotal->FieldByName(QStringLiteral("TOTAL")).AsInteger();

    // The pairs of kinds: with recoverable taxes 4 and 5, without 2 and 3. Our database's
    // CUSTOMEDIO gives the unit cost by the even kind and the total (financial balance) by
    // the odd one, and each goes to the column of its meaning.
    const int unitario = comImpostos ? 4 : 2;
    // With comImpostos false the unit cost asks for kind 2 and the total for kind 3; with it true,
    // 4 and 5.
    const int totalCusto = comImpostos ? 5 : 3;
    auto custo = [](int tipo) {
        return QStringLiteral("CUSTOMEDIO(FIL.CODFIL, IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, %1, CAST(:DATA AS TIMESTAMP))")
            .arg(tipo);
    };
    TZQuery& q = *qrLivro;
    q.SQL().Clear();
    // The values are cut, not rounded: a total of 10.999 becomes 10.99. The arguments go quantity,
    // total, unit, so their order must follow the column names and not the order of the kinds.
    q.SQL().Add(QStringLiteral("SELECT TRUNC(%1, 3) AS QTDEST, TRUNC(%2, 2) AS CUSTOTOT, TRUNC(%3, 4) AS CUSTOUNI,")
                    .arg(custo(1), custo(totalCusto), custo(unitario)));
    q.SQL().Add(QStringLiteral("       %1 AS TOTAL, PRO.CODNCM AS CODFIS, FIL.UFLOJA AS ESTADO, MED.UNIMED,").arg(total));
    q.SQL().Add(QStringLiteral("       SUBSTR(IPR.FILMAT || ' ' || IPR.CODMAT || '-' || IPR.CODCOR || '-' || IPR.CODTAM, 1, 20) AS CODIGO,"));
    q.SQL().Add(QStringLiteral("       IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, IPR.REFPRO, IPR.NOMPRO"));
    q.SQL().Add(QStringLiteral("  FROM TV_IPR IPR INNER JOIN ZV_PRO PRO ON PRO.FILMAT = IPR.FILMAT AND PRO.CODMAT = IPR.CODMAT"));
    q.SQL().Add(QStringLiteral("       INNER JOIN TD_FIL FIL ON FIL.CODFIL = CAST(:CODFIL AS VARCHAR(3))"));
    // The outer join keeps a product whose unit has no TD_MED row; its UNIMED is then NULL.
    q.SQL().Add(QStringLiteral("       LEFT OUTER JOIN TD_MED MED ON CAST(MED.CODTAB AS VARCHAR(6)) = PRO.UNIDAD"));
    q.SQL().Add(QStringLiteral(" WHERE EXISTS (SELECT 1 FROM ZV_IUF IUF WHERE IUF.FILMAT = IPR.FILMAT AND IUF.CODMAT = IPR.CODMAT"));
    q.SQL().Add(QStringLiteral("               AND IUF.ESTADO = FIL.UFLOJA AND " ZV_MESMO_REGIME ")"));
    // Without COALESCE a NULL CODFPS would make NOT IN unknown and silently drop the item.
    q.SQL().Add(QStringLiteral("   AND COALESCE(PRO.CODFPS, ' ') NOT IN ('07', '08')"));
    // The statement is wrapped as LIV because a WHERE cannot use the column aliases of its own
    // SELECT. The filter thus sees the truncated figures: a unit cost of 0.00004 has become 0 and
    // the row is left out.
    const QString texto = q.SQL().Text();
    q.SQL().Clear();
    q.SQL().Add(QStringLiteral("SELECT * FROM (") + texto + QStringLiteral(") LIV"));
    if (somenteComCusto)
        q.SQL().Add(QStringLiteral(" WHERE LIV.QTDEST > 0 AND LIV.CUSTOUNI > 0 AND LIV.CUSTOTOT > 0"));
    q.SQL().Add(QStringLiteral(" ORDER BY LIV.NOMPRO, LIV.CODIGO"));
    // Bound only now, after the final text is in place. One value for each name serves all the
    // places where :CODFIL and :DATA appear.
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    q.ParamByName(QStringLiteral("DATA")).SetAsDateTime(dia);
    q.Open();
}

void TdmInventarioLegal::Fecha()
{
    for (TZQuery* q : {qrLivro, qrTotal, qrFilial})
        q->Close();
}
