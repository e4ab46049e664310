/*
 * Builds and runs the queries behind the stock balance window. Most statements are fixed and
 * written once in the constructor, but the balance query gets new text for each search, because
 * its columns depend on the active stock kinds. A search takes the list from EstoquesAtivos to one
 * of the MontaSaldo methods, which write and bind qrDin_Saldo and leave the opening to the caller.
 * ChaveSaldo and RecalculaSaldos read that result, so they come after the opening. The key from
 * ChaveSaldo then selects promotions, price and pending deliveries.
 */
#include "ZVDSLEST.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGERPagamento.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"

#include <QDateTime>
#include <QTime>

TdmSalEst* dmSalEst = nullptr;

// Builds the module on the first call and returns the same object afterwards. It gets neither
// owner nor connection, so Conexao() falls back to ConexaoPadrao().
TdmSalEst* CriaDmSalEst()
{
    if (!dmSalEst)
        dmSalEst = new TdmSalEst();
    return dmSalEst;
}

// Constructed during static initialisation, so linking this unit is enough to register the module.
// The lambda ignores the QObject* it receives, so the module stays without an owner.
static TRegistraCriacaoInicial s_registro(300, "dmSalEst", [](QObject*) -> QObject* { return CriaDmSalEst(); });

namespace {

// The grade items a typed text names, each in every active branch: by grade reference, by
// the product's base reference, by one of its barcodes (columns REFPRO, the item's key,
// CODFIL, LOCALI).
void ItensDaReferencia(TSqlAdd& sql, const QString& alias)
{
    const QString colunas = QStringLiteral("GRA.REFPRO, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, FIL.CODFIL, GRA.LOCALI");
    sql.AdicionaLinha(QStringLiteral("  FROM (SELECT ") + colunas);
    sql.AdicionaLinha(QStringLiteral("          FROM TD_FIL FIL CROSS JOIN ZV_GRA GRA"));
    sql.AdicionaLinha(QStringLiteral("         WHERE FIL.FILATI = 'T' AND GRA.REFPRO = :REFPRO"));
    // UNION, not UNION ALL: an item found both by its reference and by a barcode, or by two routes
    // with the same text, must appear once per branch. A duplicate would be added twice by the
    // SUMs of the balance statements.
    sql.AdicionaLinha(QStringLiteral("        UNION"));
    sql.AdicionaLinha(QStringLiteral("        SELECT ") + colunas);
    sql.AdicionaLinha(QStringLiteral("          FROM TD_FIL FIL CROSS JOIN ZV_GRA GRA"));
    sql.AdicionaLinha(QStringLiteral("         INNER JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT"));
    sql.AdicionaLinha(QStringLiteral("         WHERE FIL.FILATI = 'T' AND PRO.REFBAS = :REFPRO"));
    sql.AdicionaLinha(QStringLiteral("        UNION"));
    sql.AdicionaLinha(QStringLiteral("        SELECT ") + colunas);
    sql.AdicionaLinha(QStringLiteral("          FROM TD_FIL FIL CROSS JOIN ZV_GRA GRA"));
    sql.AdicionaLinha(QStringLiteral("         INNER JOIN ZV_EAN EAN ON EAN.FILMAT = GRA.FILMAT AND EAN.CODMAT = GRA.CODMAT"));
    sql.AdicionaLinha(QStringLiteral("                AND EAN.CODCOR = GRA.CODCOR AND EAN.CODTAM = GRA.CODTAM"));
    sql.AdicionaLinha(QStringLiteral("         WHERE FIL.FILATI = 'T' AND EAN.CODEAN = :REFPRO) ") + alias);
}

// Balance at the close of one summary row: opening balance, minus sales, plus purchases and other
// entries, minus VENFIS. With SALANT 10, QTDVEN 3, QTDCOM 5, QTDOUT 0 and VENFIS 1 the result is
// 11. Each COALESCE keeps one null column from turning the whole sum into null.
const QString SaldoMovimento = QStringLiteral(
    "COALESCE(MOV.SALANT,0)-COALESCE(MOV.QTDVEN,0)+COALESCE(MOV.QTDCOM,0)+COALESCE(MOV.QTDOUT,0)-COALESCE(MOV.VENFIS,0)");

// Joins three selects that differ only in how :REFPRO is matched. They share one column list
// because UNION needs the same columns in each part, so a new column goes into parte once. UNION
// also folds equal rows: sizes of one product with identical descriptions come back as a single
// row.
void SqlDetalhe(TZQuery* q)
{
    const QStringList parte = {
        QStringLiteral("SELECT IPR.DESMAT, CL1.CLASS1, CL2.CLASS2, CL3.CLASS3, CL4.CLASS4, IPR.ESPMAT, IPR.NOMDIV,"),
        QStringLiteral("       IPR.ITEDIV, IPR.NOMSUB, IPR.ITESUB, DEP.DESDEP"),
        QStringLiteral("  FROM TV_IPR IPR"),
        QStringLiteral("  LEFT OUTER JOIN TD_CL1 CL1 ON CL1.CODTAB = IPR.CLASS1"),
        QStringLiteral("  LEFT OUTER JOIN TD_CL2 CL2 ON CL2.CODTAB = IPR.CLASS2"),
        QStringLiteral("  LEFT OUTER JOIN TD_CL3 CL3 ON CL3.CODTAB = IPR.CLASS3"),
        QStringLiteral("  LEFT OUTER JOIN TD_CL4 CL4 ON CL4.CODTAB = IPR.CLASS4"),
        QStringLiteral("  LEFT OUTER JOIN TD_DEP DEP ON DEP.CODTAB = IPR.DEPART"),
    };
    for (const QString& l : parte)
        q->SQL().Add(l);
    q->SQL().Add(QStringLiteral(" WHERE IPR.REFPRO = :REFPRO"));
    q->SQL().Add(QStringLiteral("UNION"));
    for (const QString& l : parte)
        q->SQL().Add(l);
    q->SQL().Add(QStringLiteral(" WHERE IPR.REFBAS = :REFPRO"));
    q->SQL().Add(QStringLiteral("UNION"));
    for (const QString& l : parte)
        q->SQL().Add(l);
    // The barcode join has to follow the shared outer joins and precede WHERE, which is why parte
    // stops before any condition.
    q->SQL().Add(QStringLiteral(" INNER JOIN ZV_EAN EAN ON EAN.FILMAT = IPR.FILMAT AND EAN.CODMAT = IPR.CODMAT"));
    q->SQL().Add(QStringLiteral("        AND EAN.CODCOR = IPR.CODCOR AND EAN.CODTAM = IPR.CODTAM"));
    q->SQL().Add(QStringLiteral(" WHERE EAN.CODEAN = :REFPRO"));
}

void SqlPromocoes(TZQuery* q)
{
    // An empty DATINI becomes 01/01/1900, so a promotion without a start counts as already begun;
    // an empty DATVAL never satisfies BETWEEN and leaves the promotion out. TRUNC removes the time
    // of day, so a promotion whose DATVAL is today at midnight still holds for the whole day.
    // Without a matching payment plan, PLANO reads 'QUALQUER'.
    for (const char* l : {
             "SELECT TPR.DESPRE AS TABELA, COALESCE(PLA.APEPGT,'QUALQUER') AS PLANO, CPM.PRECOP AS PROMOCAO,",
             "       CPM.DATVAL AS VALIDADE, COALESCE(CPM.DATINI, TO_DATE('01/01/1900','DD/MM/YYYY')) AS DATINI,",
             "       CPM.FILPRO, COALESCE(CPM.FILPRO || ' (' || FIL.NOMFIL || ')', CPM.FILPRO) AS NOMFIL",
             "  FROM ZV_PRE PRE",
             " INNER JOIN ZV_CPM CPM ON CPM.FILPRE = PRE.FILPRE AND CPM.SEQPRE = PRE.SEQUEN",
             "  LEFT OUTER JOIN ZV_PLA PLA ON PLA.FILPGT = CPM.FILPGT AND PLA.CODPGT = CPM.CODPGT",
             " INNER JOIN ZV_TPR TPR ON TPR.CODFIL = PRE.FILPRE AND TPR.CODPRE = PRE.CODPRE",
             "  LEFT OUTER JOIN TD_FIL FIL ON FIL.CODFIL = CPM.FILPRO",
             " WHERE TRUNC(AGORA()) BETWEEN COALESCE(CPM.DATINI, TO_DATE('01/01/1900','DD/MM/YYYY')) AND CPM.DATVAL",
             "   AND PRE.FILMAT = :FILMAT AND PRE.CODMAT = :CODMAT AND PRE.CODCOR = :CODCOR AND PRE.CODTAM = :CODTAM",
             "   AND TPR.SIGNAT >= 0",
             " ORDER BY TPR.DESPRE, PLA.APEPGT, CPM.FILPRO"})
        q->SQL().Add(QString::fromUtf8(l));
}

void SqlEntregas(TZQuery* q)
{
    // The ELSE branch can say 'Autorizado' because WHERE lets through only 'A' and '2'; admitting
    // another status means extending the CASE too. 'Autorizado' fills the VARCHAR(10) exactly, so
    // a longer label needs a wider cast.
    for (const char* l : {
             "SELECT VFOR.NOMCLI, PED.CODFIL, PED.NUMPED, PED.DATPED, PED.DATENT, PED.FILFOR, PED.CODFOR, IPE.QTDITE,",
             "       CAST(CASE WHEN PED.FLGEST = 'A' THEN 'Aberto' ELSE 'Autorizado' END AS VARCHAR(10)) AS SITUACAO",
             "  FROM ZV_PED PED",
             " INNER JOIN ZV_IPE IPE ON IPE.CODFIL = PED.CODFIL AND IPE.NUMPED = PED.NUMPED",
             "  LEFT OUTER JOIN TV_FOR VFOR ON VFOR.FILPAR = PED.FILFOR AND VFOR.CODPAR = PED.CODFOR",
             " WHERE PED.FLGEST IN ('A', '2') AND IPE.FLGEST = 'A'",
             "   AND IPE.FILMAT = :FILMAT AND IPE.CODMAT = :CODMAT AND IPE.CODCOR = :CODCOR AND IPE.CODTAM = :CODTAM",
             " ORDER BY PED.CODFIL, PED.CODFOR, PED.DATENT"})
        q->SQL().Add(QString::fromUtf8(l));
}

// Binds the item's key in the promotions, price and deliveries queries, whose statements must
// therefore keep these four parameter names. It neither closes nor opens the query; its callers do
// both around it.
void DefineChave(TZQuery* q, const TdmSalEst::TChave& chave)
{
    q->ParamByName(QStringLiteral("FILMAT")).SetAsString(chave.filmat);
    q->ParamByName(QStringLiteral("CODMAT")).SetAsString(chave.codmat);
    q->ParamByName(QStringLiteral("CODCOR")).SetAsInteger(chave.codcor);
    q->ParamByName(QStringLiteral("CODTAM")).SetAsInteger(chave.codtam);
}

} // namespace

TdmSalEst::TdmSalEst(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmSalEst"));
    auto cria = [this](const char* nome) {
        auto* q = new TZQuery(m_conexao, this);
        q->Name = QString::fromLatin1(nome);
        q->setObjectName(q->Name);
        return q;
    };
    qr_Estoques = cria("qr_Estoques");
    qr_Estoques->SQL().Add(QStringLiteral("SELECT CODTAB, DESMUL, MULATI FROM TD_MUL"));
    Detalhe = cria("Detalhe");
    SqlDetalhe(Detalhe);
    qr_CFG = cria("qr_CFG");
    qr_CFG->SQL().Add(QStringLiteral("SELECT CLASS1, CLASS2, CLASS3, CLASS4 FROM ZV_CFG"));
    // Left without text here: one of the MontaSaldo methods must write the statement before the
    // first opening.
    qrDin_Saldo = cria("qrDin_Saldo");
    qrDin_Promocoes = cria("qrDin_Promocoes");
    SqlPromocoes(qrDin_Promocoes);
    qr_Preco = cria("qr_Preco");
    for (const char* l : {"select coalesce(precov,0) as precov", "  from TV_VAR",
                          " where filmat = :filmat and codmat = :codmat and codcor = :codcor and codtam = :codtam"})
        qr_Preco->SQL().Add(QString::fromLatin1(l));
    qr_EntregasPendentes = cria("qr_EntregasPendentes");
    SqlEntregas(qr_EntregasPendentes);
}

TdmSalEst::~TdmSalEst()
{
    // Only the instance held by the global clears it, so destroying a separately built module
    // leaves the shared one reachable. Once cleared, CriaDmSalEst() would build a new one.
    if (dmSalEst == this)
        dmSalEst = nullptr;
}

TZConnection* TdmSalEst::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

// Reopens the query so that changed kinds are seen, and filters in code because the statement
// reads active and inactive kinds alike. A kind's position in the returned list becomes its column
// number: with codes 0 (active), 1 (inactive) and 2 (active), code 0 gets QTD1 and code 2 gets
// QTD2.
QList<TdmSalEst::TEstoque> TdmSalEst::EstoquesAtivos()
{
    qr_Estoques->Close();
    qr_Estoques->Open();
    QList<TEstoque> r;
    for (qr_Estoques->First(); !qr_Estoques->Eof(); qr_Estoques->Next())
        if (qr_Estoques->FieldByName(QStringLiteral("MULATI")).AsString() == QLatin1String("T"))
            r.append({qr_Estoques->FieldByName(QStringLiteral("CODTAB")).AsString(),
                      qr_Estoques->FieldByName(QStringLiteral("DESMUL")).AsString()});
    return r;
}

// The column names and numbers must match those of MontaSaldoAtual, since the grid is laid out
// from either. Every fragment but the last column carries its own comma, so the statement stays
// valid when the list of kinds is empty.
void TdmSalEst::MontaSaldoVazio(const QList<TEstoque>& estoques)
{
    qrDin_Saldo->Close();
    TSqlAdd sql(qrDin_Saldo);
    sql.AdicionaLinha(QStringLiteral("SELECT '' as REFPRO, '' as CODFIL,"));
    for (int n = 1; n <= estoques.size(); ++n) {
        const QString k = QString::number(n);
        sql.AdicionaLinha(QStringLiteral("0.00 AS QTD%1,").arg(k));
        sql.AdicionaLinha(QStringLiteral("0.00 AS RES%1,").arg(k));
        sql.AdicionaLinha(QStringLiteral("0.00 AS SLD%1,").arg(k));
        sql.AdicionaLinha(QStringLiteral("' ' AS LOC%1,").arg(k));
    }
    for (const char* l : {"0.00 AS QTDPED,", "'' as FILMAT,", "'' as CODMAT,", "0 as CODCOR,", "0 as CODTAM", "FROM dual",
                          "WHERE 1=0"})
        sql.AdicionaLinha(QString::fromLatin1(l));
}

// Turns stock rows into columns: the joins give one row per stock kind, and a CASE on the kind
// inside each SUM sends its figure to that kind's numbered columns. The numbers follow the
// position in estoques, so the caller must read the columns with the same list.
void TdmSalEst::MontaSaldoAtual(const QList<TEstoque>& estoques, bool kit, const QString& referencia, const QDate& data)
{
    qrDin_Saldo->Close();
    TSqlAdd sql(qrDin_Saldo);
    sql.AdicionaLinha(QStringLiteral("SELECT GRA.REFPRO, GRA.CODFIL,"));
    // The stock size's balance in the size's own unit; a factor left empty (or zero) counts 1.
    const QString fator = QStringLiteral("(CASE WHEN DSUB.CODSAL IS NULL THEN 1 ELSE COALESCE(NULLIF(SUB.FATCON,0),1) END)");
    // The kit balance is computed by the database for the date in :DATKIT and cut to whole kits;
    // the conversion factor plays no part in it.
    const QString saldoKit = QStringLiteral(
        "COALESCE(TRUNC(SALDOKIT(:DATKIT,GRA.FILMAT,GRA.CODMAT,GRA.CODCOR,GRA.CODTAM,GRA.CODFIL,SAL.CODMUL)),0)");
    for (int i = 0; i < estoques.size(); ++i) {
        const QString c = LiteralNumerico(estoques[i].codigo), n = QString::number(i + 1);
        if (!kit) {
            sql.AdicionaLinha(QStringLiteral("SUM(CASE MUL.CODTAB WHEN %1 THEN SAL.QTDEST / %2 ELSE 0 END) AS QTD%3,").arg(c, fator, n));
            sql.AdicionaLinha(QStringLiteral("SUM(CASE MUL.CODTAB WHEN %1 THEN SAL.RESERV / %2 ELSE 0 END) AS RES%3,").arg(c, fator, n));
            // The COALESCE calls matter here: a null RESERV would make the difference null, and
            // SUM would then skip the quantity. With QTDEST 8 and RESERV null the balance must be
            // 8.
            sql.AdicionaLinha(QStringLiteral("SUM(CASE MUL.CODTAB WHEN %1 THEN (COALESCE(SAL.QTDEST,0) - COALESCE(SAL.RESERV,0)) / %2 "
                                             "ELSE 0 END) AS SLD%3,").arg(c, fator, n));
        } else {
            sql.AdicionaLinha(QStringLiteral("SUM(CASE MUL.CODTAB WHEN %1 THEN %2 END) AS QTD%3,").arg(c, saldoKit, n));
            sql.AdicionaLinha(QStringLiteral("SUM(CASE MUL.CODTAB WHEN %1 THEN COALESCE(SAL.RESERV,0) END ) AS RES%2,").arg(c, n));
            // Reservations come off the number of kits that can be made up: 5 possible and 2
            // reserved leave 3. Without an ELSE, a kind that has no stock row gives null rather
            // than 0.
            sql.AdicionaLinha(QStringLiteral("SUM(CASE MUL.CODTAB WHEN %1 THEN %2 - COALESCE(SAL.RESERV,0) END) AS SLD%3,").arg(c, saldoKit, n));
        }
        sql.AdicionaLinha(QStringLiteral("CAST(BuscaLocalizacao(SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, SAL.CODFIL, %1, "
                                         "GRA.LOCALI) AS VARCHAR(100)) AS LOC%2,").arg(c, n));
    }
    // A group can hold a row for each stock kind, while pending orders belong to the item as a
    // whole. Taking the figure on kind 0 alone, through MAX, counts it once; a group without a row
    // of kind 0 shows 0.
    sql.AdicionaLinha(QStringLiteral("MAX(CASE SAL.CODMUL WHEN 0 THEN PedidoPendente(GRA.CODFIL, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, "
                                     "GRA.CODTAM) ELSE 0 END) AS QTDPED,"));
    // The key comes from GRA and not from SAL, because SAL.CODTAM may be another size that carries
    // the stock. Later lookups then use the size that was searched.
    sql.AdicionaLinha(QStringLiteral("MIN(GRA.FILMAT) AS FILMAT, MIN(GRA.CODMAT) AS CODMAT, MIN(GRA.CODCOR) AS CODCOR, "
                                     "MIN(GRA.CODTAM) AS CODTAM"));
    ItensDaReferencia(sql, QStringLiteral("GRA"));
    sql.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN ZV_SUB SUB ON SUB.CODITE = CAST(GRA.CODTAM AS VARCHAR(10))"));
    sql.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN TD_SUB DSUB ON DSUB.CODTAB = SUB.CODSUB"));
    sql.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN ZV_SAL SAL ON SAL.CODFIL = GRA.CODFIL AND SAL.FILMAT = GRA.FILMAT"));
    sql.AdicionaLinha(QStringLiteral("   AND SAL.CODMAT = GRA.CODMAT AND SAL.CODCOR = GRA.CODCOR"));
    // A size with CODTAM 7 whose subdivision has CODSAL 3 reads the stock row of size 3; with a
    // null CODSAL it reads its own row 7.
    sql.AdicionaLinha(QStringLiteral("   AND SAL.CODTAM = COALESCE(DSUB.CODSAL, GRA.CODTAM)"));
    sql.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN TD_MUL MUL ON SAL.CODMUL = MUL.CODTAB"));
    // SAL.CODMUL must stay out of the grouping, or each kind would get a row of its own instead of
    // its columns. GRA.LOCALI is in it because the LOC columns use it outside any aggregate.
    sql.AdicionaLinha(QStringLiteral(" GROUP BY SAL.CODFIL, SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, GRA.REFPRO, GRA.CODFIL, "
                                     "GRA.LOCALI"));
    sql.AdicionaLinha(QStringLiteral(" ORDER BY SAL.CODFIL ASC"));
    qrDin_Saldo->ParamByName(QStringLiteral("REFPRO")).SetAsString(referencia);
    // Bound for kits only, since the other form of the statement has no :DATKIT.
    if (kit)
        qrDin_Saldo->ParamByName(QStringLiteral("DATKIT")).SetAsDateTime(data.startOfDay());
}

// Works in two steps: the derived table DAT finds, per item, branch and kind, the date of the last
// summary up to the day asked, and the outer join fetches that summary's figures. For the 10th,
// with summaries on the 3rd, 8th and 12th, the row of the 8th is used. No LOC columns are written
// here.
void TdmSalEst::MontaSaldoPassado(const QList<TEstoque>& estoques, const QString& referencia, const QDate& data)
{
    qrDin_Saldo->Close();
    TSqlAdd sql(qrDin_Saldo);
    sql.AdicionaLinha(QStringLiteral("SELECT DAT.REFPRO, DAT.CODFIL,"));
    for (int i = 0; i < estoques.size(); ++i) {
        const QString c = LiteralNumerico(estoques[i].codigo), n = QString::number(i + 1);
        sql.AdicionaLinha(QStringLiteral("SUM(CASE MUL.CODTAB WHEN %1 THEN %2 ELSE 0 END) AS QTD%3,").arg(c, SaldoMovimento, n));
        sql.AdicionaLinha(QStringLiteral("0.00 as RES%1,").arg(n));
        // The same expression as QTD, because reservations are fixed at zero in this statement.
        sql.AdicionaLinha(QStringLiteral("SUM(CASE MUL.CODTAB WHEN %1 THEN %2 ELSE 0 END) AS SLD%3,").arg(c, SaldoMovimento, n));
    }
    sql.AdicionaLinha(QStringLiteral("MAX(CASE MUL.CODTAB WHEN 0 THEN PedidoPendente(DAT.CODFIL,DAT.FILMAT,DAT.CODMAT,DAT.CODCOR,"
                                     "DAT.CODTAM) ELSE 0 END) AS QTDPED,"));
    sql.AdicionaLinha(QStringLiteral("DAT.FILMAT, DAT.CODMAT, DAT.CODCOR, DAT.CODTAM"));
    sql.AdicionaLinha(QStringLiteral("  FROM (SELECT PRO.REFPRO, PRO.FILMAT, PRO.CODMAT, PRO.CODCOR, PRO.CODTAM, PRO.CODFIL,"));
    // An item with no movement up to the date has a null kind. Counting it as kind 0 lets it pass
    // the inner join with TD_MUL below; its null date then matches no summary, so its balances
    // come out as 0.
    sql.AdicionaLinha(QStringLiteral("               MAX(MOV.DATMOV) AS DATMOV, COALESCE(MOV.CODMUL,0) AS CODMUL"));
    ItensDaReferencia(sql, QStringLiteral("PRO"));
    sql.AdicionaLinha(QStringLiteral("          LEFT JOIN TR_MOV MOV ON MOV.FILMAT = PRO.FILMAT AND MOV.CODMAT = PRO.CODMAT"));
    sql.AdicionaLinha(QStringLiteral("           AND MOV.CODCOR = PRO.CODCOR AND MOV.CODTAM = PRO.CODTAM"));
    // The date limit belongs in the join condition: in a WHERE it would discard items without
    // movement and undo the outer join.
    sql.AdicionaLinha(QStringLiteral("           AND MOV.CODFIL = PRO.CODFIL AND MOV.DATMOV <= :DATFIM"));
    sql.AdicionaLinha(QStringLiteral("         GROUP BY MOV.CODFIL, MOV.CODMUL, PRO.REFPRO, PRO.FILMAT, PRO.CODMAT, PRO.CODCOR, PRO.CODTAM, "
                                     "PRO.CODFIL) DAT"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN TD_MUL MUL ON MUL.CODTAB = DAT.CODMUL"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN TR_MOV MOV ON DAT.CODFIL = MOV.CODFIL AND DAT.FILMAT = MOV.FILMAT"));
    sql.AdicionaLinha(QStringLiteral("   AND DAT.CODMAT = MOV.CODMAT AND DAT.CODCOR = MOV.CODCOR AND DAT.CODTAM = MOV.CODTAM"));
    sql.AdicionaLinha(QStringLiteral("   AND DAT.DATMOV = MOV.DATMOV AND DAT.CODMUL = MOV.CODMUL"));
    sql.AdicionaLinha(QStringLiteral(" GROUP BY DAT.CODFIL, DAT.FILMAT, DAT.CODMAT, DAT.CODCOR, DAT.CODTAM, DAT.REFPRO"));
    sql.AdicionaLinha(QStringLiteral(" ORDER BY DAT.CODFIL ASC"));
    qrDin_Saldo->ParamByName(QStringLiteral("REFPRO")).SetAsString(referencia);
    // The last second of the day keeps summaries stamped with a time on that date inside the
    // limit.
    qrDin_Saldo->ParamByName(QStringLiteral("DATFIM")).SetAsDateTime(QDateTime(data, QTime(23, 59, 59)));
}

// Uses a query of its own, so the module's open datasets keep their position. No match answers
// false; if several products share the base reference, the first row read decides.
bool TdmSalEst::ReferenciaBasicaComGrade(const QString& referencia)
{
    TZQuery q(Conexao());
    q.SQL().Add(QStringLiteral("SELECT REFBAS, CODGRA FROM ZV_PRO WHERE REFBAS = :REFBAS"));
    q.ParamByName(QStringLiteral("REFBAS")).SetAsString(referencia);
    q.Open();
    return !q.IsEmpty() && q.FieldByName(QStringLiteral("CODGRA")).AsInteger() >= 1;
}

// One binding serves all three parts of the UNION. Closing first makes the reopening run with the
// new text.
void TdmSalEst::AbreDetalhe(const QString& referencia)
{
    Detalhe->Close();
    Detalhe->ParamByName(QStringLiteral("REFPRO")).SetAsString(referencia);
    Detalhe->Open();
}

// Moves the cursor of qrDin_Saldo to its first row although the method is const, so a caller that
// needs its current row must save the position. The query must be open.
TdmSalEst::TChave TdmSalEst::ChaveSaldo() const
{
    TChave c;
    qrDin_Saldo->First();
    c.filmat = qrDin_Saldo->FieldByName(QStringLiteral("FILMAT")).AsString();
    c.codmat = qrDin_Saldo->FieldByName(QStringLiteral("CODMAT")).AsString();
    c.codcor = static_cast<int>(qrDin_Saldo->FieldByName(QStringLiteral("CODCOR")).AsInteger());
    c.codtam = static_cast<int>(qrDin_Saldo->FieldByName(QStringLiteral("CODTAM")).AsInteger());
    return c;
}

void TdmSalEst::AbrePromocoes(const TChave& chave)
{
    qrDin_Promocoes->Close();
    DefineChave(qrDin_Promocoes, chave);
    qrDin_Promocoes->Open();
}

// Answers 0 both when the item has no row and when its price is null, so the caller can't tell
// these from a price of zero. The query is closed again because only the number leaves the method.
double TdmSalEst::PrecoVarejo(const TChave& chave)
{
    qr_Preco->Close();
    DefineChave(qr_Preco, chave);
    qr_Preco->Open();
    const double preco = qr_Preco->IsEmpty() ? 0 : qr_Preco->FieldByName(QStringLiteral("PRECOV")).AsFloat();
    qr_Preco->Close();
    return preco;
}

void TdmSalEst::AbreEntregas(const TChave& chave)
{
    qr_EntregasPendentes->Close();
    DefineChave(qr_EntregasPendentes, chave);
    qr_EntregasPendentes->Open();
}

// Runs one call per row and kind, so 12 rows and 3 kinds make 36 calls. qrDin_Saldo must be open;
// the loop leaves it at its end and doesn't reload it, so the caller reopens it to see new
// balances.
void TdmSalEst::RecalculaSaldos(const QList<TEstoque>& estoques)
{
    TZConnection* conexao = Conexao();
    // Declared before the loop so that an exception in any call leaves the scope without reaching
    // Commit, and no item is recalculated alone.
    TTransacaoEscopo transacao(conexao);
    const TZProvider provedor = conexao->Provider();
    TZQuery* s = qrDin_Saldo;
    for (s->First(); !s->Eof(); s->Next()) {
        const auto texto = [s](const char* campo) { return QuotedStr(s->FieldByName(QString::fromLatin1(campo)).AsString()); };
        const auto numero = [s, provedor](const char* campo) {
            return SqlLiteral(s->FieldByName(QString::fromLatin1(campo)).AsInteger(), provedor);
        };
        for (const TEstoque& e : estoques) {
            // The values become literals inside the expression: texts are quoted, numbers written
            // for the provider. The single arg call with six values fills the places in one pass,
            // so a "%1" inside a text isn't replaced again.
            const QString expressao = QStringLiteral("ATUALIZAMOV(%1,%2,%3,%4,%5,%6)")
                                          .arg(texto("CODFIL"), texto("FILMAT"), texto("CODMAT"), numero("CODCOR"),
                                               numero("CODTAM"), LiteralNumerico(e.codigo));
            conexao->ExecSQL(MontaExecucaoFuncao(expressao));
        }
    }
    transacao.Commit();
}
