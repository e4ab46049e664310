/*
 * Holds the datasets of the purchase register and the rules that tie them together. The
 * constructor creates the queries with their update statements and then attaches the events.
 * AbreTabelasJanela opens the header first, as the items take CODFIL and SEQUEN from it; the items
 * in turn bring the discount lines and the product detail. New item rows, a changed account and
 * scrolling run through callbacks that fill defaults, rebuild the apportionments or refresh the
 * characterisation queries. Apportionments come in pairs, a working set and a stored set, chosen
 * by a number from 0 to 2.
 */
#include "ZVDCDCOM.h"

#include "ZVDDB.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERCaracterizacao.h"
#include "ZVURegistroJanelas.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <QRegularExpression>

TdmRegCompras* dmRegCompras = nullptr;

// Returns the shared module, creating it on the first call without an owner. The destructor sets
// the pointer back to null, so a call after the module was deleted creates a new one instead of
// handing out a dead pointer.
TdmRegCompras* CriaDmRegCompras()
{
    if (!dmRegCompras)
        dmRegCompras = new TdmRegCompras();
    return dmRegCompras;
}

static TRegistraCriacaoInicial s_registro(450, "dmRegCompras", [](QObject*) -> QObject* { return CriaDmRegCompras(); });

namespace {
QString Sql(const char* texto) { return QString::fromUtf8(texto); }
QString N(const char* nome) { return QString::fromLatin1(nome); }

// The order items with their grade item, product and order, filtered by the condition given.
QStringList ItensPedidoOnde(const char* onde)
{
    // The condition is passed with its own WHERE word and may name IPE, GRA, PRO or PED. The joins
    // are inner, so an order item whose grade item, product or order row is missing is left out.
    // The order's FLGEST is renamed PED_FLGEST because IPE.* already brings a FLGEST of its own.
    return {Sql("SELECT IPE.*, GRA.REFPRO, PRO.DESMAT, PRO.ESPMAT, PED.FILFOR, PED.CODFOR, PED.FLGEST AS PED_FLGEST"),
            Sql("  FROM ZV_IPE IPE"),
            Sql(" INNER JOIN ZV_GRA GRA ON GRA.FILMAT = IPE.FILMAT AND GRA.CODMAT = IPE.CODMAT"),
            Sql("                      AND GRA.CODCOR = IPE.CODCOR AND GRA.CODTAM = IPE.CODTAM"),
            Sql(" INNER JOIN ZV_PRO PRO ON PRO.FILMAT = IPE.FILMAT AND PRO.CODMAT = IPE.CODMAT"),
            Sql(" INNER JOIN ZV_PED PED ON PED.CODFIL = IPE.CODFIL AND PED.NUMPED = IPE.NUMPED"),
            Sql(onde),
            Sql(" ORDER BY IPE.CODFIL, IPE.NUMPED, IPE.NUMITE")};
}

// Cuts a comma-separated text into trimmed names and drops empty pieces. Long lists are written as
// adjacent literals that the compiler joins, so the comma at the end of a source line matters:
// "VLRTOT," followed by "NOTESP" gives two names, while without the comma they would become the
// single name VLRTOTNOTESP.
QStringList Lista(const char* colunas)
{
    QStringList l;
    for (const QString& c : QString::fromLatin1(colunas).split(QLatin1Char(','), Qt::SkipEmptyParts))
        l << c.trimmed();
    return l;
}

// Modify and delete statements of one table by its key as read; the insert is left empty.
void SemInsercao(TZELVARUpdateSQL* up)
{
    up->InsertSQL().Clear();
}

// Zeroes the named fields that exist in the dataset and are not read-only, passing over the rest
// in silence. That lets a new row be filled while some columns are locked, and a name that a
// select does not bring does no harm.
void ZeraSeGravavel(TZQuery& q, const QStringList& campos)
{
    for (const QString& c : campos) {
        TZField* f = q.FindField(c);
        if (f && !f->ReadOnly)
            f->SetValue(0);
    }
}

// A locked column stands for a locked grid: the new-row rules look at one field's read-only mark
// to decide whether to refuse the row. A field that is missing from the select counts as unlocked.
bool Travado(TZQuery& q, const char* campo)
{
    TZField* f = q.FindField(N(campo));
    return f && f->ReadOnly;
}
} // namespace

namespace ColunasCompra {
// The ZV_COM columns handed to GeraComandos for the purchase header. A column added here is not
// written when an existing purchase changes unless it is also put in AlteracaoCabecalho, which
// supplies the UPDATE.
QStringList InsercaoCabecalho()
{
    return Lista("CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATOPE, DATCMP, FLGEST, ATU_EM, QTDTOT, VLRTOT,"
                 "NOTESP, OUTTAX, DESCON, VLRLIQ, FILUSU, CODUSU, CODMOE, OBSERV, VLTXJU, INCOJU, INTPJU, MOEJUR, VLTXMU,"
                 "INTPMU, CONPGT, UFNOTA, ESPDOC, SIGNAT, SEQFAT, SEQFRE, TIPNOT, TIPPAR, SEQCAN, CODSET, SUBSTT, FILCTA,"
                 "SEQCTA, TIPCTA, VLRBON, NUMVOL, FILEND, NUMEND, OBSFAT, VLRRET, BASRET, CODCFO, ATUCUS, VLRNOT, BASSUB,"
                 "VLRFRE, PERFRE, ICMFRE, VLRIPI, DESPAR, OUTDES, CODDOP, RATEIO_FRETE, CHAVEA, VLRPIS, VLRCOF, TIPFRE,"
                 "VLRSRV, FINNFE, XMLNFE");
}
// The columns an update of the header writes. FILFOR, CODFOR, CODSER, NUMNOT, VLRTOT and VLRLIQ
// are among those left out, so changing them in the dataset of a stored purchase does not reach
// ZV_COM through this statement.
QStringList AlteracaoCabecalho()
{
    return Lista("FLGEST, ATU_EM, DESCON, OBSERV, UFNOTA, ESPDOC, SIGNAT, SUBSER, CODSET, SUBSTT, FILCTA, SEQCTA, TIPCTA,"
                 "VLRBON, FILEND, NUMEND, OBSFAT, VLRRET, CODCFO, VLTXJU, INCOJU, INTPJU, VLTXMU, INTPMU, MOEJUR, ATUCUS,"
                 "VLRNOT, BASSUB, VLRFRE, VLRIPI, DESPAR, ICMFRE, PERFRE, OUTDES, CODDOP, BASRET, RATEIO_FRETE, CHAVEA,"
                 "VLRPIS, VLRCOF, VLRSRV, TIPFRE, DATCMP, FINNFE");
}
// The columns of a product item in ZV_ICO. The key columns come first and stay in the UPDATE too,
// so an item can be renumbered: the statement sets the new NUMITE and finds the row by the old
// one.
QStringList ItemProduto()
{
    return Lista("CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, SITMOV, CODBUS, CODMUL, LANEST, QTDMOV,"
                 "QTDCOM, UNIVEN, UNICOM, VALCON, VLRITE, VLRDES, VLRMOV, ICO_OUTTAX, ICO_VLRFRE, PAUTAF, CODMOE, COM_DATOPE,"
                 "CUSANT, DATANT, CUSREP, VLRCAL, PERLUC, PREANT, PREATU, IPIITE, VLRIPI, IPIFRE, SITIPI, ICMITE, ICMITEDIF,"
                 "BASICM, BASICMDIF, VLRICM, VLRICMDIF, OUTICM, OUTICMDIF, ISEICM, ISEICMDIF, REDITE, REDITEDIF, ICMTIP,"
                 "CODORI, CODCST, CODCSTDIF, CSTXML, PERDIF, VLRDIF, MVACOM, MVACOMDIF, BASSUB, BASSUBDIF, VLR_ST, VLR_STDIF,"
                 "RED_ST, RED_STDIF, ICMVEN, ICMVENDIF, RETSUB, ICO_BASRET, ICO_VLRRET, SITPIS, SITCOF, BASPIS, BASCOF,"
                 "PERPIS, PERCOF, VLRPIS, VLRCOF, NATBCC, BASISS, PERISS, VLRISS, BASICMAGR, ALIICMAGR, VLRICMAGR, PERCRESN,"
                 "VLRCRESN, CODFCI, BASFCP, PERFCP, VLRFCP, BASFCP_ST, PERFCP_ST, VLRFCP_ST, BASFCP_RET, PERFCP_RET,"
                 "VLRFCP_RET, CODCFO, FILLOT, SEQLOT");
}
QStringList ItemServico()
{
    return Lista("CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, SITMOV, CODBUS, LANEST, QTDMOV,"
                 "QTDCOM, UNIVEN, UNICOM, VALCON, VLRITE, VLRDES, VLRMOV, ICO_OUTTAX, ICO_VLRFRE, CODMOE, COM_DATOPE,"
                 "CUSANT, DATANT, CUSREP, VLRCAL, PERLUC, PREANT, PREATU, IPIITE, VLRIPI, IPIFRE, SITIPI, ICMITE, ICMITEDIF,"
                 "BASICM, BASICMDIF, VLRICM, VLRICMDIF, OUTICM, OUTICMDIF, ISEICM, ISEICMDIF, REDITE, REDITEDIF, ICMTIP,"
                 "CODORI, CODCST, CODCSTDIF, MVACOM, MVACOMDIF, BASSUB, BASSUBDIF, VLR_ST, VLR_STDIF,"
                 "RED_ST, RED_STDIF, ICMVEN, ICMVENDIF, RETSUB, ICO_BASRET, ICO_VLRRET, SITPIS, SITCOF, BASPIS, BASCOF,"
                 "PERPIS, PERCOF, VLRPIS, VLRCOF, NATBCC, BASISS, PERISS, VLRISS, PERDIF, VLRDIF, CODCFO");
}
QStringList Parcela()
{
    return Lista("CODFIL, SEQUEN, NUMPAR, SUBPAR, FLGEST, VLRPAR, DATVEN, ATU_EM, FILUSU, CODUSU, DATPGT, VLRPGT, CONPGT,"
                 "DOCPGT, VLRDES, SIGNAT, FILAUT, CODAUT, FILPRO, CODPRO, VLRDIF, DATPRX, DUMMY, FILDOP, SEQDOP, CODBCO");
}
} // namespace ColunasCompra

namespace {
QStringList SemColunas(QStringList colunas, const QStringList& tirar)
{
    for (const QString& c : tirar)
        colunas.removeAll(c);
    return colunas;
}

// The UPDATE of a table writing only `colunas`, keyed by the key as read.
QStringList ComandoAlteracao(const QString& tabela, const QStringList& chaves, const QStringList& colunas)
{
    // For ZV_COMXCOM with key CODFIL, SEQUEN and columns FILCOM, SEQCOM the three lines read
    // UPDATE ZV_COMXCOM SET, then FILCOM = :FILCOM, SEQCOM = :SEQCOM, then WHERE CODFIL =
    // :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN. The OLD_ parameters stand for the key before editing,
    // which is what finds the row when the key itself was changed. An empty column or key list
    // would give a statement that is not valid SQL.
    QStringList sets, cond;
    for (const QString& c : colunas)
        sets << QStringLiteral("%1 = :%1").arg(c);
    for (const QString& c : chaves)
        cond << QStringLiteral("%1 = :OLD_%1").arg(c);
    return {QStringLiteral("UPDATE %1 SET").arg(tabela), QStringLiteral("  ") + sets.join(QStringLiteral(", ")),
            QStringLiteral("WHERE ") + cond.join(QStringLiteral(" AND "))};
}

// The texts of a CFOP list: a description made only of digits and signs gets a prefix.
QStringList SqlCfop(const char* prefixo)
{
    // TRANSLATE turns digits and signs into blanks, TRIM removes them and NULLIF makes the empty
    // rest null, so a description such as 1.102 comes out as null and gets the prefix, while a
    // text with a letter in it stays as stored. The prefix is pasted into a quoted SQL literal, so
    // it must not contain an apostrophe. Inactive codes are filtered out by CFOATI.
    return {Sql("SELECT CFO.CODTAB, CFO.CODCFO, CFO.CFOATI, CFO.MOVEST_DCFO,"),
            QStringLiteral("       CASE WHEN NULLIF(TRIM(TRANSLATE(CFO.DESCFO, '0123456789*+-/.', '               ')), '') IS NULL"),
            QStringLiteral("            THEN '%1' || CFO.DESCFO ELSE CFO.DESCFO END AS DESCFO,").arg(QString::fromUtf8(prefixo)),
            Sql("       CASE WHEN CFO.CFOATI = 'T' THEN 'ATIVADO' ELSE 'DESATIVADO' END AS STATUS,"),
            Sql("       SUBSTR(CFO.CODCFO, 1, 1) AS INICIAL_CFOP, CFOPGeradorCredito(CFO.CODCFO) AS GERACREDITO"),
            Sql("  FROM TD_CFO CFO"),
            Sql(" WHERE CFO.CFOATI = 'T'"),
            Sql(" ORDER BY CFO.CODCFO")};
}

// The columns of a referenced-note row (qr_COMXCOM and qr_DetalheCompra).
const char* ColunasNotaReferenciada =
    "       COM.CODFIL AS COM_CODFIL, COM.SEQUEN AS COM_SEQUEN, COM.FLGEST, COM.DATCMP, COM.FILFOR, COM.CODFOR,"
    " COM.CODSER, COM.SUBSER, COM.NUMNOT, COM.FILFOR || ' ' || COM.CODFOR AS CODIGO, COM.CHAVEA,"
    " COALESCE(COM.FINNFE, '1') AS FINNFE, COM.CHAVEA AS VIRTUAL, COM.VLRLIQ, CLI.NOMCLI, CLI.ULTNOM";
} // namespace

// Writes a field even when it is read-only, lifting the mark for the write and putting back the
// one it had. A name that the select does not bring is ignored, which lets CopiaCfopCabecalho
// serve the product and the service rows alike.
void TdmRegCompras::DefineForcado(TZQuery& q, const QString& campo, const QVariant& valor)
{
    TZField* f = q.FindField(campo);
    if (!f)
        return;
    const bool ro = f->ReadOnly;
    f->ReadOnly = false;
    f->SetValue(valor);
    f->ReadOnly = ro;
}

// Builds the item select in pieces, because products and services differ in some columns, one join
// and the TIPPRO filter, and Oracle differs from the other form in how one order item is picked.
// Whoever adds a column must mind the commas at the ends of the pieces: they are joined in the
// order in which they are appended, with IMU_SITTRI as the last column.
QStringList TdmRegCompras::SqlItens(bool servicos, int tipoBanco)
{
    const bool oracle = tipoBanco == 0;
    QStringList s;
    // ULTVLR is the highest unit value among the branch's items of this grade item on the latest
    // COM_DATOPE that has a positive quantity. With two items on that date, 10.00 for 2 and 18.00
    // for 3, it is 6.00. The QTDMOV > 0 test also keeps the division away from zero. SALDO comes
    // as a plain zero typed NUMERIC(15,2).
    s << Sql("SELECT TO_CHAR('F') AS VIRTUAL, ROUND(ICO.VLRMOV / NVLZ(ICO.QTDMOV, 1), 4) AS VLRUNI,")
      << Sql("       ICO.CODFIL, ICO.SEQUEN, ICO.NUMITE, ICO.SITMOV, ICO.FILMAT, ICO.CODMAT, ICO.CODCOR, ICO.CODTAM,")
      << Sql("       ICO.QTDMOV, ICO.VLRMOV, ICO.VLRIPI, COALESCE(ICO.IPIITE, 0.00) AS IPIITE, ICO.CUSANT, ICO.DATANT,")
      << Sql("       ICO.CUSREP, ICO.PREANT, ICO.PREATU, ICO.PERLUC, ICO.VLRCAL, COALESCE(ICO.ICMITE, 0.00) AS ICMITE,")
      << Sql("       COALESCE(ICO.ICMITEDIF, 0.00) AS ICMITEDIF, COALESCE(ICO.BASICM, 0.00) AS BASICM,")
      << Sql("       COALESCE(ICO.BASICMDIF, 0.00) AS BASICMDIF, ICO.VLRICM, ICO.VLRICMDIF, ICO.OUTICM, ICO.ISEICM,")
      << Sql("       ICO.CODMOE, ICO.TIPPRO, ICO.LANEST, ICO.COM_DATOPE, ICO.QTDCOM, ICO.UNIVEN, ICO.UNICOM, ICO.VALCON,")
      << Sql("       ICO.CODBUS, ICO.PAUTAF, ICO.CODCFO,")
      << Sql("       IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, GRA.PRECOM, GRA.PESBRU,")
      << Sql("       COALESCE(ICO.IPIITE, 0.00) AS ORGIPI, COALESCE(ICO.ICMITEDIF, 0.00) AS ORGICM,")
      << Sql("       MEDVEN.UNIMED AS CMEDVEN, MEDCOM.UNIMED AS CMEDCOM, PRO.DECIMA, IPR.NOMDIV, IPR.NOMSUB,")
      << Sql("       IPR.ITEDIV AS NOMITDIV, IPR.ITESUB AS NOMITSUB,")
      << Sql("       IPE.OLDCODFIL, IPE.OLDNUMPED, IPE.OLDNUMITE, IPE.OLDORDITE, IPR.REFPRO AS OLDREFPRO,")
      << Sql("       ICO.OUTICM AS OLDOUTICM, ICO.ISEICM AS OLDISEICM, IPE.QTDPED, CAST(0.00 AS NUMERIC(15,2)) AS SALDO,")
      << Sql("       IPE.CODMOEPED, IPE.DESMOEPED, IPE.VLRPED, IPE.VLRUNIPED, IUF.SUBTRI,")
      << Sql("       CAST(CASE WHEN NULLIF(TRIM(TRANSLATE(CFO.DESCFO, '0123456789*+-/.', '               ')), '') IS NULL")
      << Sql("                 THEN 'Cfop: ' || CFO.DESCFO ELSE CFO.DESCFO END AS VARCHAR(50)) AS DESCFO,")
      << Sql("       CFO.CODCFO AS CFOCOD,")
      << Sql("       (SELECT MAX(U.VLRMOV / U.QTDMOV) FROM ZV_ICO U")
      << Sql("         WHERE U.CODFIL = ICO.CODFIL AND U.FILMAT = ICO.FILMAT AND U.CODMAT = ICO.CODMAT")
      << Sql("           AND U.CODCOR = ICO.CODCOR AND U.CODTAM = ICO.CODTAM AND U.QTDMOV > 0")
      << Sql("           AND U.COM_DATOPE = (SELECT MAX(U2.COM_DATOPE) FROM ZV_ICO U2")
      << Sql("                                WHERE U2.CODFIL = ICO.CODFIL AND U2.FILMAT = ICO.FILMAT AND U2.CODMAT = ICO.CODMAT")
      << Sql("                                  AND U2.CODCOR = ICO.CODCOR AND U2.CODTAM = ICO.CODTAM AND U2.QTDMOV > 0)) AS ULTVLR,");
    if (!servicos)
        s << Sql("       CASE WHEN PXF.FILMAT IS NULL THEN 'F' ELSE 'T' END AS EXISTE_PXF, COM.FILFOR, COM.CODFOR,");
    // A discount shows as a negative figure: with VLRMOV 90, VLRITE 100 and no ICO_OUTTAX,
    // VLRDES_TOT is -10 and PERDES_TOT is 90 / 100 * 100 - 100 = -10. A null or zero VLRITE gives
    // 0 instead of a division by zero. CODORI and CODCST fall back on the ZV_IVE row reached
    // through ZV_TRA when the purchase item has none: a code 060 there splits into CODORI 0 and
    // CODCST 60.
    s << Sql("       ICO.VLRDES, ICO.VLRMOV - COALESCE(ICO.VLRDES, 0) AS VLRBRU_TOT, CAST(0.00 AS NUMERIC(15,2)) AS PERDES_BRU,")
      << Sql("       CAST(0.0000 AS NUMERIC(15,4)) AS VLRBRU_UNI, PXF.REPASE,")
      << Sql("       ICO.VLRMOV - COALESCE(ICO.ICO_OUTTAX, 0) - ICO.VLRITE AS VLRDES_TOT,")
      << Sql("       CASE WHEN COALESCE(ICO.VLRITE, 0) = 0 THEN 0 ELSE (ICO.VLRMOV / ICO.VLRITE * 100) - 100 END AS PERDES_TOT,")
      << Sql("       ROUND(ICO.VLRITE / NVLZ(ICO.QTDMOV, 1), 4) AS VLRITE_UNI, ICO.VLRITE, PXF.REPASE AS REPASE_PXF, ICO.ICMTIP,")
      << Sql("       DOM.DESDOM, DOMORI.DESDOM AS DESORI, DOMCST.DESDOM AS DESCST, IPR.REFBAS, ICM.RESICM, IRE.ICMSRE,")
      << Sql("       IPR.PRECOV, CL1.CLASS1 AS DESCL1, CL2.CLASS2 AS DESCL2, CL3.CLASS3 AS DESCL3, CL4.CLASS4 AS DESCL4,")
      << Sql("       DEP.DESDEP, TRI.CODTRI AS DESTRI, CTR.DESCTR,")
      << Sql("       CASE IUF.SUBTRI WHEN '0' THEN 'Tributado' WHEN '1' THEN 'Não tributado' WHEN '2' THEN 'Isento'")
      << Sql("                       WHEN '3' THEN 'Substituído' WHEN '4' THEN 'Isento no Estado' END AS SITTRI,")
      << Sql("       ICO.REDITE, ICO.REDITEDIF, COM.ICMFRE, GRA.CUSFRE, ICO.IPIFRE,")
      << Sql("       TPP.APELID, TPP.GARANT, TPP.LANCAM, TPG.CORFAB, TPG.VALCAL, TPG.VALIDA, TPG.FIGURA,")
      << Sql("       ICO.VLRIPI + COALESCE(ICO.IPIFRE, 0) AS VLRIPI_ITEM, ICO.MVACOM, ICO.MVACOMDIF, ICO.RETSUB,")
      << Sql("       ICO.ICO_BASRET, ICO.ICO_VLRRET, ICO.ICO_VLRFRE, ICO.ICO_OUTTAX, SAL.FAZCMP, IPR.MARCA,")
      << Sql("       ICO.BASSUB, ICO.BASSUBDIF, ICO.ISEICMDIF, ICO.OUTICMDIF, ICO.VLR_ST, ICO.VLR_STDIF,")
      << Sql("       COALESCE(ICO.CODORI, CAST(SUBSTR(IVE.CODCST, 1, 1) AS NUMERIC)) AS CODORI,")
      << Sql("       CAST(COALESCE(ICO.CODCST, SUBSTR(IVE.CODCST, 2, 2)) AS CHAR(3)) AS CODCST,")
      << Sql("       ICO.VLRPIS, ICO.VLRCOF, ICO.SITCOF, ICO.SITPIS, ICO.SITIPI, ICO.BASPIS, ICO.BASCOF, ICO.PERPIS,")
      << Sql("       ICO.PERCOF, ICO.ICMVEN, ICO.ICMVENDIF, ICO.RED_STDIF, ICO.RED_ST, ICO.CODCSTDIF,")
      << Sql("       CAST(PRO.CODNCM AS VARCHAR(8)) AS CODNCM, CAST(PRO.CODNCM AS VARCHAR(8)) AS OLD_CODNCM,")
      << Sql("       CFOPGeradorCredito(CFO.CODCFO) AS CFOP_GERACREDITO, ICO.NATBCC, ICO.BASISS,");
    if (servicos)
        s << Sql("       ICO.VLRISS, ICO.CSTXML, ICO.PERISS, CAST(NULL AS VARCHAR(4000)) AS INCONSISTENCIA_ITEM, ICO.PERCRESN,")
          << Sql("       ICO.VLRCRESN, ICO.CODMUL, ICO.PERDIF, ICO.VLRDIF, IPR.SIGNAT, ICO.CODFCI,");
    else
        s << Sql("       ICO.VLRISS, ICO.PERISS, ICO.CODMUL, CAST(NULL AS VARCHAR(4000)) AS INCONSISTENCIA_ITEM,")
          << Sql("       COALESCE(PRO.USALOT, 'F') AS USALOT, LOT.NUMLOT, ICO.FILLOT, ICO.SEQLOT, ICO.BASICMAGR, ICO.ALIICMAGR,")
          << Sql("       ICO.VLRICMAGR, ICO.PERCRESN, ICO.VLRCRESN, ICO.CSTXML, ICO.PERDIF, ICO.VLRDIF, IPR.SIGNAT, ICO.CODFCI,")
          << Sql("       ICO.BASFCP, ICO.PERFCP, ICO.VLRFCP, ICO.BASFCP_ST, ICO.PERFCP_ST, ICO.VLRFCP_ST, ICO.BASFCP_RET,")
          << Sql("       ICO.PERFCP_RET, ICO.VLRFCP_RET, COALESCE(PRO.LOTONL, 'F') AS LOTONL,");
    // The product, grade item and branch are inner joins, so an item lacking one of them
    // disappears from the result; a left join that finds nothing leaves its columns null.
    s << Sql("       IMU.SITTRI AS IMU_SITTRI")
      << Sql("  FROM TV_IPR IPR")
      << Sql(" INNER JOIN ZV_ICO ICO ON ICO.FILMAT = IPR.FILMAT AND ICO.CODMAT = IPR.CODMAT")
      << Sql("                      AND ICO.CODCOR = IPR.CODCOR AND ICO.CODTAM = IPR.CODTAM")
      << Sql(" INNER JOIN ZV_PRO PRO ON PRO.FILMAT = ICO.FILMAT AND PRO.CODMAT = ICO.CODMAT")
      << Sql(" INNER JOIN ZV_GRA GRA ON GRA.FILMAT = ICO.FILMAT AND GRA.CODMAT = ICO.CODMAT")
      << Sql("                      AND GRA.CODCOR = ICO.CODCOR AND GRA.CODTAM = ICO.CODTAM")
      // Units are stored by their code text; a unit missing from TD_MED leaves its text empty.
      << Sql("  LEFT JOIN TD_MED MEDVEN ON CAST(MEDVEN.CODTAB AS VARCHAR(6)) = ICO.UNIVEN")
      << Sql("  LEFT JOIN TD_MED MEDCOM ON CAST(MEDCOM.CODTAB AS VARCHAR(6)) = ICO.UNICOM")
      << Sql(" INNER JOIN TD_FIL FIL ON FIL.CODFIL = ICO.CODFIL")
      << Sql("  LEFT OUTER JOIN (");
    // VLRPED brings the order item's value down to what was not cancelled: with VLRITE 100, QTDPED
    // 10, QTDITE 10, QTDCAN 2 and VALCON 2 it is (100 / 10) * ((10 - 2) / 2) = 40. An order item
    // without a quantity gives 0. The QTDPED handed to the outer select is QTDITE less QTDCAN, 8
    // here, not the stored QTDPED.
    const char* colunasIpe =
        "VIPE.FILICO, VIPE.SEQICO, VIPE.NUMICO, VIPE.FLGEST, VIPE.CODFIL AS OLDCODFIL, VIPE.NUMPED AS OLDNUMPED,"
        " VIPE.NUMITE AS OLDNUMITE, VIPE.ORDITE AS OLDORDITE, VIPE.CODMOE AS CODMOEPED, DMOE.DESMOE AS DESMOEPED,"
        " (COALESCE(VIPE.QTDITE,0)-COALESCE(VIPE.QTDCAN,0)) AS QTDPED, VIPE.VLRUNI AS VLRUNIPED,"
        " CASE WHEN COALESCE(VIPE.QTDITE,0) > 0"
        " THEN (VIPE.VLRITE / VIPE.QTDPED) * ((VIPE.QTDITE - VIPE.QTDCAN)/VIPE.VALCON) ELSE 0 END AS VLRPED";
    // Several order items can point at one purchase item, and joining them as they are would
    // repeat the purchase item's row. Both forms keep one per FILICO, SEQICO, NUMICO. Oracle
    // numbers them with ROW_NUMBER in no fixed order and keeps number 1; the other form uses
    // DISTINCT ON, whose ORDER BY has to begin with the same three columns and which takes the
    // lowest CODFIL, NUMPED, NUMITE.
    if (oracle)
        s << QStringLiteral("        SELECT TAB.* FROM (SELECT %1,").arg(QString::fromLatin1(colunasIpe))
          << Sql("                ROW_NUMBER() OVER(PARTITION BY FILICO, SEQICO, NUMICO ORDER BY NULL) rn")
          << Sql("           FROM ZV_IPE VIPE LEFT JOIN TD_MOE DMOE ON VIPE.CODMOE = DMOE.CODTAB")
          << Sql("          WHERE VIPE.FILICO IS NOT NULL) TAB WHERE RN = 1");
    else
        s << Sql("        SELECT TAB.* FROM (SELECT DISTINCT ON (VIPE.FILICO, VIPE.SEQICO, VIPE.NUMICO)")
          << QStringLiteral("                %1").arg(QString::fromLatin1(colunasIpe))
          << Sql("           FROM ZV_IPE VIPE LEFT JOIN TD_MOE DMOE ON VIPE.CODMOE = DMOE.CODTAB")
          << Sql("          WHERE VIPE.FILICO IS NOT NULL")
          << Sql("          ORDER BY VIPE.FILICO, VIPE.SEQICO, VIPE.NUMICO, VIPE.CODFIL, VIPE.NUMPED, VIPE.NUMITE) TAB");
    // The status test belongs to the join and not to the WHERE clause, so a purchase item whose
    // order item has another status, or that has no order, stays in the result with the order
    // columns null. It is applied after one order item was picked. The tax row of ZV_IUF is the
    // one for the state and REGESP of the item's branch.
    s << Sql("  ) IPE ON IPE.FILICO = ICO.CODFIL AND IPE.SEQICO = ICO.SEQUEN AND IPE.NUMICO = ICO.NUMITE")
      << Sql("       AND IPE.FLGEST IN ('E','C')")
      << Sql("  LEFT OUTER JOIN TD_CFO CFO ON CFO.CODTAB = ICO.CODCFO")
      << Sql("  LEFT OUTER JOIN ZV_IUF IUF ON IUF.FILMAT = ICO.FILMAT AND IUF.CODMAT = ICO.CODMAT")
      << Sql("       AND ((IUF.FILMAT IS NULL) OR (IUF.ESTADO = FIL.UFLOJA AND IUF.REGESP=FIL.REGESP))")
      << Sql("  LEFT OUTER JOIN TV_COM COM ON COM.CODFIL = ICO.CODFIL AND COM.SEQUEN = ICO.SEQUEN")
      << Sql("  LEFT OUTER JOIN ZV_PXF PXF ON PXF.FILFOR = COM.FILFOR AND PXF.CODFOR = COM.CODFOR")
      << Sql("       AND PXF.FILMAT = ICO.FILMAT AND PXF.CODMAT = ICO.CODMAT AND PXF.CODCOR = ICO.CODCOR AND PXF.CODTAM = ICO.CODTAM")
      << Sql("  LEFT OUTER JOIN ZV_DOM DOM ON DOM.CODARQ = 'ICO' AND DOM.NOMCPO = 'ICMTIP' AND DOM.CODCHR = ICO.ICMTIP")
      << Sql("  LEFT OUTER JOIN ZV_DOM DOMORI ON DOMORI.CODARQ = 'ICO' AND DOMORI.NOMCPO = 'CODORI' AND DOMORI.CODINT = ICO.CODORI")
      << Sql("  LEFT OUTER JOIN ZV_DOM DOMCST ON DOMCST.CODARQ = 'ICO' AND DOMCST.NOMCPO = 'CODCST' AND DOMCST.CODSTR = ICO.CODCST")
      << Sql("  LEFT OUTER JOIN TD_CL1 CL1 ON CL1.CODTAB = IPR.CLASS1")
      << Sql("  LEFT OUTER JOIN TD_CL2 CL2 ON CL2.CODTAB = IPR.CLASS2")
      << Sql("  LEFT OUTER JOIN TD_CL3 CL3 ON CL3.CODTAB = IPR.CLASS3")
      << Sql("  LEFT OUTER JOIN TD_CL4 CL4 ON CL4.CODTAB = IPR.CLASS4")
      << Sql("  LEFT OUTER JOIN TD_DEP DEP ON DEP.CODTAB = IPR.DEPART")
      << Sql("  LEFT OUTER JOIN TD_TRI TRI ON TRI.CODTAB = IUF.CODTRI")
      << Sql("  LEFT OUTER JOIN TD_CTR CTR ON CTR.CODTAB = PRO.CODCTR")
      << Sql("  LEFT OUTER JOIN TD_ICM ICM ON ICM.CODTAB = IUF.RESICM")
      << Sql("  LEFT OUTER JOIN TD_IRE IRE ON IRE.CODTAB = IUF.REDALI")
      << Sql("  LEFT OUTER JOIN TP_PRO TPP ON TPP.FILMAT = ICO.FILMAT AND TPP.CODMAT = ICO.CODMAT");
    if (!servicos)
        s << Sql("  LEFT OUTER JOIN ZV_LOT LOT ON LOT.CODFIL = ICO.FILLOT AND LOT.SEQUEN = ICO.SEQLOT");
    // ZV_TRA and ZV_IVE are joined for the CODORI and CODCST fallback. The TIPPRO filter divides
    // the items of one purchase between the two datasets, '1' to services and '0' or '2' to
    // products, so an item of another type appears in neither.
    s << Sql("  LEFT OUTER JOIN TP_GRA TPG ON TPG.FILMAT = ICO.FILMAT AND TPG.CODMAT = ICO.CODMAT")
      << Sql("       AND TPG.CODCOR = ICO.CODCOR AND TPG.CODTAM = ICO.CODTAM")
      << Sql("  LEFT OUTER JOIN ZV_SAL SAL ON SAL.FILMAT = ICO.FILMAT AND SAL.CODMAT = ICO.CODMAT AND SAL.CODCOR = ICO.CODCOR")
      << Sql("       AND SAL.CODTAM = ICO.CODTAM AND SAL.CODFIL = ICO.CODFIL AND SAL.CODMUL = ICO.CODMUL")
      << Sql("  LEFT OUTER JOIN ZV_TRA TRA ON TRA.FILICO = ICO.CODFIL AND TRA.SEQICO = ICO.SEQUEN AND TRA.NUMICO = ICO.NUMITE")
      << Sql("  LEFT OUTER JOIN ZV_IVE IVE ON IVE.CODFIL = TRA.FILIVE AND IVE.SEQUEN = TRA.SEQIVE AND IVE.NUMITE = TRA.NUMIVE")
      << Sql("  LEFT OUTER JOIN ZV_IMU IMU ON IMU.FILMAT = ICO.FILMAT AND IMU.CODMAT = ICO.CODMAT AND IMU.CODCID = FIL.CODCID")
      << Sql(" WHERE ICO.CODFIL = :CODFIL AND ICO.SEQUEN = :SEQUEN")
      << (servicos ? Sql("   AND IPR.TIPPRO = '1'") : Sql("   AND IPR.TIPPRO IN ('0', '2')"))
      << Sql(" ORDER BY ICO.NUMITE");
    return s;
}

// Without a connection passed in, the module uses ConexaoPadrao; the central connection falls back
// on dmGeral->Db and then on m_geral. As m_central may copy m_geral, the class has to declare
// m_geral first, since members are initialised in declaration order.
TdmRegCompras::TdmRegCompras(QObject* owner, TZConnection* geral, TZConnection* central)
    : QObject(owner)
    , m_geral(geral ? geral : ConexaoPadrao())
    , m_central(central ? central : (dmGeral && dmGeral->Db ? dmGeral->Db : m_geral))
{
    setObjectName(QStringLiteral("dmRegCompras"));
    db_Impressao = new TZConnection(this);
    db_Impressao->setObjectName(QStringLiteral("db_Impressao"));
    db_Impressao->Database = QStringLiteral("impressao");
    db_Impressao->ProviderName = QStringLiteral("PostgreSQL");
    db_Impressao->LoginPrompt = false;

    // The order has reasons: the header step keeps m_selecaoCompra for MontaSQLCompra, and
    // RegrasDosDatasets runs last because it sets events and a master source on datasets that the
    // steps before it create.
    CriaDatasetsCabecalho();
    CriaDatasetsItens();
    CriaDatasetsParcelas();
    CriaDatasetsPedidos();
    CriaDatasetsDetalheItem();
    CriaDatasetsRateios();
    CriaDatasetsConsultas();
    CriaDatasetsDescontosImpostos();
    CriaDatasetsNotasReferencia();
    CriaDatasetsLotes();
    CriaTabelasVirtuais();
    CriaDatasetsAuxiliares();

    RegrasDosDatasets();
}

// ---- header
void TdmRegCompras::CriaDatasetsCabecalho()
{
    // Until MontaSQLCompra replaces it, this select finds a note by supplier, series and number,
    // with TIPPAR 'F' and a blank subseries, and per branch takes the purchase with the highest
    // SEQUEN. The inner join to ZV_CTA means that a purchase without a matching account is not
    // found. TOT_VLRMOV comes as zero, and its line also marks where MontaSQLCompra inserts
    // further columns.
    qrDin_Compra = Nova("qrDin_Compra",
        {Sql("SELECT COM.*,"),
         // An item without a value (VLRITE null) counts as no discount.
         Sql("       (SELECT COALESCE(SUM(ICO.VLRMOV - COALESCE(ICO.ICO_OUTTAX, 0) - ICO.VLRITE), 0)"),
         Sql("          FROM ZV_ICO ICO WHERE ICO.CODFIL = COM.CODFIL AND ICO.SEQUEN = COM.SEQUEN) AS TOT_VLRDES,"),
         Sql("       CAST(COD_TITCTA(CTA.CODFIL, CTA.SEQUEN) AS VARCHAR(255)) AS TITCTA, FAT.NUMNOT AS FATNUMNOT,"),
         Sql("       CFO.CODCFO AS NATURE, CAST(0 AS FLOAT) AS TOT_VLRMOV, DOP.DESDOP,"),
         Sql("       CAST((SELECT COALESCE(SUM(ICO.VLRITE), 0) FROM ZV_ICO ICO"),
         Sql("              WHERE ICO.CODFIL = COM.CODFIL AND ICO.SEQUEN = COM.SEQUEN AND ICO.ICMTIP = '3') AS FLOAT)"),
         Sql("         AS VLRNOT_SUBSTT,"),
         Sql("       CAST((SELECT COALESCE(SUM(COALESCE(ICO.VLRFCP_ST, 0)), 0) FROM ZV_ICO ICO"),
         Sql("              WHERE ICO.CODFIL = COM.CODFIL AND ICO.SEQUEN = COM.SEQUEN) AS FLOAT) AS FCP_ST,"),
         Sql("       CASE WHEN COM.CHAVEA IS NULL THEN 'F' ELSE 'V' END AS IS_NFE,"),
         Sql("       CFOPGeradorCredito(CFO.CODCFO) AS GERACREDITO, COM.VLRFRE AS OLDVLRFRE"),
         Sql("  FROM TV_CMP COM"),
         Sql(" INNER JOIN ZV_CTA CTA ON CTA.CODFIL = COM.FILCTA AND CTA.SEQUEN = COM.SEQCTA AND CTA.TIPCTA = COM.TIPCTA"),
         Sql("  LEFT JOIN TV_CMP FAT ON FAT.CODFIL = COM.CODFIL AND FAT.SEQUEN = COM.SEQFAT"),
         Sql("  LEFT JOIN TD_CFO CFO ON CFO.CODTAB = COM.CODCFO"),
         Sql("  LEFT JOIN TD_FIL FIL ON FIL.CODFIL = COM.CODFIL"),
         Sql("  LEFT JOIN TP_CLI TPC ON TPC.FILCLI = COM.FILFOR AND TPC.CODCLI = COM.CODFOR"),
         Sql("  LEFT JOIN TP_END TPE ON TPE.FILCLI = COM.FILFOR AND TPE.CODCLI = COM.CODFOR"),
         Sql("                     AND TPE.CODFIL = COM.FILEND AND TPE.NUMEND = COM.NUMEND"),
         Sql("  LEFT JOIN TD_DOP DOP ON DOP.CODTAB = COM.CODDOP"),
         Sql(" WHERE COM.FILFOR = :FILFOR AND COM.CODFOR = :CODFOR AND COM.CODSER = :CODSER AND COM.NUMNOT = :NUMNOT"),
         Sql("   AND COM.TIPPAR = 'F' AND COALESCE(TRIM(COM.SUBSER), '') = ''"),
         Sql("   AND COM.SEQUEN = (SELECT MAX(C2.SEQUEN) FROM ZV_COM C2"),
         Sql("                      WHERE C2.CODFIL = COM.CODFIL AND C2.FILFOR = COM.FILFOR AND C2.CODFOR = COM.CODFOR"),
         Sql("                        AND C2.CODSER = COM.CODSER AND C2.NUMNOT = COM.NUMNOT AND C2.TIPPAR = 'F'"),
         Sql("                        AND COALESCE(TRIM(C2.SUBSER), '') = '')")},
        true);
    // Keeps the select without its last six lines, which are the WHERE clause, so that
    // MontaSQLCompra can add another one. A line added to or taken from that clause needs the 6
    // changed with it, or the stored part would carry a piece of the condition or lose a join.
    for (int i = 0; i < qrDin_Compra->SQL().Count() - 6; ++i)
        m_selecaoCompra << qrDin_Compra->SQL()[i];
    // The branch's PIS and COFINS rates, copied to the purchase when it is loaded or an order
    // linked: kept in memory, so the copy never marks a stored purchase as changed.
    for (const char* c : {"COMCOF", "COMPIS"})
        qrDin_Compra->AdicionaCampoMemoria(N(c), QMetaType::Double, 0.0);
    UpdateCompra = Atualizacao("UpdateCompra", qrDin_Compra);
    UpdateCompra->GeraComandos(N("ZV_COM"), {N("CODFIL"), N("SEQUEN")}, ColunasCompra::InsercaoCabecalho());
    UpdateCompra->ModifySQL().Assign(ComandoAlteracao(N("ZV_COM"), {N("CODFIL"), N("SEQUEN")}, ColunasCompra::AlteracaoCabecalho()));

    Fornecedor = Nova("Fornecedor",
        {Sql("SELECT VFOR.*, PXF.FILMAT, PXF.CODMAT, PXF.PERIPI, PXF.PERICM, PXF.ULTBAS, PXF.REPASE AS REPASE_PXF,"),
         Sql("       VFOR.REPASE AS REPASE_FOR"),
         Sql("  FROM TV_FOR VFOR"),
         Sql("  LEFT JOIN ZV_PXF PXF ON PXF.FILFOR = VFOR.FILCLI AND PXF.CODFOR = VFOR.CODCLI"),
         Sql(" WHERE VFOR.FILCLI = :FILFOR AND VFOR.CODCLI = :CODFOR")});
}

// ---- items (their SQL is set by MontaSQLProdutos / MontaSQLServicos)
void TdmRegCompras::CriaDatasetsItens()
{
    qr_Produto = Nova("qr_Produto", SqlItens(false, 1), true);
    UpdateProduto = Atualizacao("UpdateProduto", qr_Produto);
    UpdateProduto->GeraComandos(N("ZV_ICO"), {N("CODFIL"), N("SEQUEN"), N("NUMITE")}, ColunasCompra::ItemProduto());
    // The ISS columns are written when a product item is inserted, with the zeros of
    // NovaLinhaProduto, and are left out of the UPDATE, so an edit of the row does not overwrite
    // them.
    UpdateProduto->ModifySQL().Assign(ComandoAlteracao(N("ZV_ICO"), {N("CODFIL"), N("SEQUEN"), N("NUMITE")},
                                                       SemColunas(ColunasCompra::ItemProduto(), Lista("BASISS, PERISS, VLRISS"))));
    qr_Servicos = Nova("qr_Servicos", SqlItens(true, 1), true);
    updateServicos = Atualizacao("updateServicos", qr_Servicos);
    updateServicos->GeraComandos(N("ZV_ICO"), {N("CODFIL"), N("SEQUEN"), N("NUMITE")}, ColunasCompra::ItemServico());
    updateServicos->ModifySQL().Assign(ComandoAlteracao(N("ZV_ICO"), {N("CODFIL"), N("SEQUEN"), N("NUMITE")},
                                                        SemColunas(ColunasCompra::ItemServico(), Lista("BASISS, PERISS, VLRISS"))));
}

// ---- instalments
void TdmRegCompras::CriaDatasetsParcelas()
{
    // Instalments with status X or C are left out. VLRPAR is computed: with 100 due and nothing or
    // zero paid it shows 100, with 80 paid it shows 80. NUMERO joins the two numbers, so NUMPAR 2
    // and SUBPAR 1 read 2-1.
    PagCompra = Nova("PagCompra",
        {Sql("SELECT PAG.CODFIL, PAG.SEQUEN, PAG.NUMPAR, PAG.SUBPAR, PAG.FLGEST, DOM.DESDOM AS DESPAR,"),
         // The paid value where one was paid (a zero payment counts as none).
         Sql("       COALESCE(NULLIF(PAG.VLRPGT, 0), PAG.VLRPAR) AS VLRPAR, PAG.DATVEN, PAG.ATU_EM, PAG.FILUSU, PAG.CODUSU,"),
         Sql("       PAG.DATPGT, PAG.VLRPGT, PAG.CONPGT, PAG.DOCPGT, PAG.VLRDES, PAG.SIGNAT, PAG.FILAUT, PAG.CODAUT,"),
         Sql("       PAG.FILPRO, PAG.CODPRO, PAG.VLRDIF, PAG.DATPRX, PAG.DUMMY, PAG.FILDOP, PAG.SEQDOP, PAG.CODBCO,"),
         Sql("       CAST(PAG.NUMPAR || '-' || PAG.SUBPAR AS VARCHAR(5)) AS NUMERO"),
         Sql("  FROM TV_PGT PAG"),
         Sql("  LEFT JOIN ZV_DOM DOM ON DOM.CODARQ = 'PAG' AND DOM.NOMCPO = 'FLGEST' AND DOM.CODCHR = PAG.FLGEST"),
         Sql(" WHERE PAG.CODFIL = :CODFIL AND PAG.SEQUEN = :SEQUEN AND PAG.FLGEST NOT IN ('X', 'C')"),
         Sql(" ORDER BY PAG.NUMPAR, PAG.SUBPAR")},
        true);
    UpdateSQLPagCompra = Atualizacao("UpdateSQLPagCompra", PagCompra);
    UpdateSQLPagCompra->GeraComandos(N("ZV_PAG"), Lista("CODFIL, SEQUEN, NUMPAR, SUBPAR"), ColunasCompra::Parcela());
    UpdateSQLPagCompra->ModifySQL().Assign(ComandoAlteracao(N("ZV_PAG"), Lista("CODFIL, SEQUEN, NUMPAR, SUBPAR"),
                                                            SemColunas(ColunasCompra::Parcela(), Lista("CODFIL, SEQUEN, NUMPAR, SUBPAR"))));
}

// ---- order items
void TdmRegCompras::CriaDatasetsPedidos()
{
    const QStringList colunasPedido = Lista(
        "CODFIL, NUMPED, NUMITE, ORDITE, FILORI, PEDORI, ITEORI, FILENT, FILMAT, CODMAT, CODCOR, CODTAM, CODBUS, FLGEST,"
        "ATU_EM, QTDITE, QTDPED, QTDCAN, QTDENT, VLRVEN, IPIITE, ICMITE, CODMOE, UNICOM, UNIVEN, VALCON, CODMUL, VLRUNI,"
        "VLRITE, BASICM, VLRICM, OUTICM, ISEICM, VLRDES, FILICO, SEQICO, NUMICO");
    // Loads the items of one order that have FLGEST '2'. AbrePedidosImpressao borrows this dataset
    // under another condition, and FechaPedidosImpressao puts this text back.
    qrDin_Pedido = Nova("qrDin_Pedido",
        ItensPedidoOnde(" WHERE IPE.CODFIL = :CODFIL AND IPE.NUMPED = :NUMPED AND IPE.FLGEST = '2'"), true);
    UpdatePedido = Atualizacao("UpdatePedido", qrDin_Pedido);
    UpdatePedido->GeraComandos(N("ZV_IPE"), Lista("CODFIL, NUMPED, NUMITE"), colunasPedido);
    UpdatePedido->DeleteSQL().Clear();
    NovoPedido = Nova("NovoPedido", {Sql("SELECT IPE.* FROM ZV_IPE IPE WHERE 1 = 0")}, true);
    upNovoPedido = Atualizacao("upNovoPedido", NovoPedido);
    upNovoPedido->GeraComandos(N("ZV_IPE"), Lista("CODFIL, NUMPED, NUMITE"),
                               colunasPedido + Lista("DATREB, DUMMY, SEQUEN, FILIVE, NUMIVE, SEQIVE"));
    upNovoPedido->ModifySQL().Clear();
    upNovoPedido->DeleteSQL().Clear();
}

// ---- an item's product detail
void TdmRegCompras::CriaDatasetsDetalheItem()
{
    // ULT finds the latest date on which the branch has the grade item with a positive quantity,
    // and ULTVLR takes the highest unit value of that date, the same rule as in SqlItens.
    // EXISTE_PXF is tested with EXISTS, so several ZV_PXF rows do not repeat the result row. MIN
    // in the unit lookups keeps them to one value when a code occurs twice in TD_MED.
    Detalhe = Nova("Detalhe",
        {Sql("SELECT IPR.*, PRO.UNIDAD AS UNIVEN, PRO.UNIFOR AS UNICOM, COALESCE(PRO.USALOT, 'F') AS USALOT,"),
         Sql("       COALESCE(PRO.LOTONL, 'F') AS LOTONL, PRO.SITPISCOM, PRO.SITCOFCOM, IMU.SITTRI AS IMU_SITTRI,"),
         // The sale and purchase units by their TD_MED names (the code's text when none).
         Sql("       COALESCE((SELECT MIN(M.UNIMED) FROM TD_MED M WHERE CAST(M.CODTAB AS VARCHAR(6)) = PRO.UNIDAD),"),
         Sql("                PRO.UNIDAD) AS DESVEN,"),
         Sql("       COALESCE((SELECT MIN(M.UNIMED) FROM TD_MED M WHERE CAST(M.CODTAB AS VARCHAR(6)) = PRO.UNIFOR),"),
         Sql("                PRO.UNIFOR) AS DESCOM,"),
         Sql("       (SELECT G.PESBRU FROM ZV_GRA G WHERE G.FILMAT = IPR.FILMAT AND G.CODMAT = IPR.CODMAT"),
         Sql("           AND G.CODCOR = IPR.CODCOR AND G.CODTAM = IPR.CODTAM) AS PESBRU,"),
         Sql("       ULT.ULTDAT,"),
         Sql("       (SELECT MAX(U.VLRMOV / U.QTDMOV) FROM ZV_ICO U"),
         Sql("         WHERE U.CODFIL = CAST(:CODFIL AS VARCHAR(3)) AND U.FILMAT = IPR.FILMAT AND U.CODMAT = IPR.CODMAT"),
         Sql("           AND U.CODCOR = IPR.CODCOR AND U.CODTAM = IPR.CODTAM AND U.QTDMOV > 0"),
         Sql("           AND U.COM_DATOPE = ULT.ULTDAT) AS ULTVLR,"),
         Sql("       CASE WHEN EXISTS (SELECT 1 FROM ZV_PXF PXF WHERE PXF.FILMAT = IPR.FILMAT AND PXF.CODMAT = IPR.CODMAT"),
         Sql("                            AND PXF.CODCOR = IPR.CODCOR AND PXF.CODTAM = IPR.CODTAM"),
         Sql("                            AND PXF.FILFOR = CAST(:FILFOR AS VARCHAR(3)) AND PXF.CODFOR = CAST(:CODFOR AS VARCHAR(10)))"),
         Sql("            THEN 'T' ELSE 'F' END AS EXISTE_PXF"),
         Sql("  FROM TV_IPR IPR"),
         Sql(" INNER JOIN ZV_PRO PRO ON PRO.FILMAT = IPR.FILMAT AND PRO.CODMAT = IPR.CODMAT"),
         Sql("  LEFT JOIN TD_FIL FIL ON FIL.CODFIL = CAST(:CODFIL AS VARCHAR(3))"),
         Sql("  LEFT JOIN ZV_IMU IMU ON IMU.FILMAT = IPR.FILMAT AND IMU.CODMAT = IPR.CODMAT AND IMU.CODCID = FIL.CODCID"),
         Sql("  LEFT JOIN LATERAL (SELECT MAX(U.COM_DATOPE) AS ULTDAT FROM ZV_ICO U"),
         Sql("                      WHERE U.CODFIL = CAST(:CODFIL AS VARCHAR(3)) AND U.FILMAT = IPR.FILMAT"),
         Sql("                        AND U.CODMAT = IPR.CODMAT AND U.CODCOR = IPR.CODCOR AND U.CODTAM = IPR.CODTAM"),
         Sql("                        AND U.QTDMOV > 0) ULT ON TRUE"),
         Sql(" WHERE IPR.FILMAT = :FILMAT AND IPR.CODMAT = :CODMAT AND IPR.CODCOR = :CODCOR AND IPR.CODTAM = :CODTAM")});

    // The same detail for a service item, on parameters only (Detalhe follows the product rows).
    qrDetalheServico = Nova("qrDetalheServico", Detalhe->SQL().Lines());
}

// ---- apportionments
void TdmRegCompras::CriaDatasetsRateios()
{
    // The apportionments come in pairs: this working set receives the new lines and has no delete
    // statement, while qrDin_TabTemp holds the lines already stored and has no insert. CODFIL IS
    // NULL makes both open without rows, as the column is part of the key. VIRTUAL is a computed
    // column where AplicaRateioPadraoConta puts the percentage of the line; it is not in the
    // column list and so is not written.
    qrDin_CentroDeCusto = Nova("qrDin_CentroDeCusto",
        {Sql("SELECT CUS.*, CAST(0.00 AS NUMERIC(12,2)) AS VIRTUAL, DCUS.CUSATI, DCUS.CENCUS"),
         Sql("  FROM ZV_CUS CUS LEFT JOIN TD_CUS DCUS ON DCUS.CODTAB = CUS.CODCUS"),
         Sql(" WHERE CUS.CODFIL IS NULL")},
        true);
    updateCentrodeCusto = Atualizacao("updateCentrodeCusto", qrDin_CentroDeCusto);
    updateCentrodeCusto->GeraComandos(N("ZV_CUS"), Lista("CODFIL, SEQUEN, CODCUS"), Lista("CODFIL, SEQUEN, CODCUS, VLRRAT, TIPNOT"));
    updateCentrodeCusto->DeleteSQL().Clear();
    qrDin_TabTemp = Nova("qrDin_TabTemp", {Sql("SELECT CUS.* FROM ZV_CUS CUS WHERE CUS.CODFIL IS NULL")}, true);
    UpdateTemp = Atualizacao("UpdateTemp", qrDin_TabTemp);
    UpdateTemp->GeraComandos(N("ZV_CUS"), Lista("CODFIL, SEQUEN, CODCUS"), Lista("CODFIL, SEQUEN, CODCUS, VLRRAT, TIPNOT"));
    SemInsercao(UpdateTemp);

    CentroDeResultados = Nova("CentroDeResultados",
        {Sql("SELECT CTR.*, CAST(0.00 AS NUMERIC(12,2)) AS VIRTUAL, DCTR.CTRATI, DCTR.DESCTR"),
         Sql("  FROM ZV_CTR CTR LEFT JOIN TD_CTR DCTR ON DCTR.CODTAB = CTR.CODCTR"),
         Sql(" WHERE CTR.CODFIL IS NULL")},
        true);
    updNegocio = Atualizacao("updNegocio", CentroDeResultados);
    updNegocio->GeraComandos(N("ZV_CTR"), Lista("CODFIL, SEQUEN, CODCTR"), Lista("CODFIL, SEQUEN, CODCTR, VLRRAT, TIPNOT"));
    qrDin_TabTemp2 = Nova("qrDin_TabTemp2", {Sql("SELECT CTR.* FROM ZV_CTR CTR WHERE CTR.CODFIL IS NULL")}, true);
    updTabTemp2 = Atualizacao("updTabTemp2", qrDin_TabTemp2);
    updTabTemp2->GeraComandos(N("ZV_CTR"), Lista("CODFIL, SEQUEN, CODCTR"), Lista("CODFIL, SEQUEN, CODCTR, VLRRAT, TIPNOT"));
    SemInsercao(updTabTemp2);

    ContasContabeis = Nova("ContasContabeis",
        {Sql("SELECT CXC.*, CAST(COD_TITCTA(CTA.CODFIL, CTA.SEQUEN) AS VARCHAR(255)) AS TITCTA,"),
         Sql("       CAST(COD_TITCTA(CTA.CODFIL, CTA.SEQUEN) AS VARCHAR(255)) AS DESCTA, CAST(0.00 AS NUMERIC(12,2)) AS VIRTUAL"),
         Sql("  FROM ZV_COMXCTA CXC"),
         Sql("  LEFT JOIN ZV_CTA CTA ON CTA.CODFIL = CXC.FILCTA AND CTA.SEQUEN = CXC.SEQCTA AND CTA.TIPCTA = CXC.TIPCTA"),
         Sql(" WHERE CXC.CODFIL IS NULL")},
        true);
    updContasContabeis = Atualizacao("updContasContabeis", ContasContabeis);
    updContasContabeis->GeraComandos(N("ZV_COMXCTA"), Lista("CODFIL, SEQUEN, FILCTA, SEQCTA, TIPCTA"),
                                     Lista("CODFIL, SEQUEN, FILCTA, SEQCTA, TIPCTA, TIPNOT, VLRRAT"));
    qrDin_TabTemp3 = Nova("qrDin_TabTemp3", {Sql("SELECT CXC.* FROM ZV_COMXCTA CXC WHERE CXC.CODFIL IS NULL")}, true);
    updTabTemp3 = Atualizacao("updTabTemp3", qrDin_TabTemp3);
    updTabTemp3->GeraComandos(N("ZV_COMXCTA"), Lista("CODFIL, SEQUEN, FILCTA, SEQCTA, TIPCTA"),
                              Lista("CODFIL, SEQUEN, FILCTA, SEQCTA, TIPCTA, TIPNOT, VLRRAT"));
    SemInsercao(updTabTemp3);
}

// ---- lookups
void TdmRegCompras::CriaDatasetsConsultas()
{
    CTA = Nova("CTA",
        {Sql("SELECT CTA.CODFIL, CTA.SEQUEN, CTA.TIPCTA, COD_TITCTA(CTA.CODFIL, CTA.SEQUEN) AS TITCTA,"),
         // The key in one text: the account grid's list gives it, as titles repeat from branch to branch.
         Sql("       CTA.CODFIL || '/' || CTA.SEQUEN || '/' || CTA.TIPCTA AS CHAVE"),
         Sql("  FROM ZV_CTA CTA"),
         Sql(" WHERE CTA.TIPCTA = 'G' AND CTA.USOCTA = 'O'"),
         Sql(" ORDER BY 4")},
        true);
    upCTA = Atualizacao("upCTA", CTA);
    qrCFG = Nova("qrCFG",
        {Sql("SELECT TDC.FILCTA AS FILCTA_MER_REV, TDC.SEQCTA AS SEQCTA_MER_REV, TDC.TIPCTA AS TIPCTA_MER_REV,"),
         Sql("       CAST(COD_TITCTA(CTA.CODFIL, CTA.SEQUEN) AS VARCHAR(255)) AS TITCTA"),
         Sql("  FROM TD_CTA TDC"),
         Sql(" INNER JOIN ZV_CTA CTA ON CTA.CODFIL = TDC.FILCTA AND CTA.SEQUEN = TDC.SEQCTA AND CTA.TIPCTA = TDC.TIPCTA"),
         Sql(" WHERE TDC.CFGCOL = 'TIPCTA_MER_REV'")});
    // The default split of an account by cost centre; the parameters are named CODFIL and SEQUEN
    // but hold the account's key, not the purchase's. CODCUS is cast to a number so that ORDER BY
    // 4 puts 9 before 10, where text would put 10 first.
    qrRateio = Nova("qrRateio",
        {Sql("SELECT D.FILCTA, D.SEQCTA, D.TIPCTA, CAST(D.CODCUS AS NUMERIC(6)) AS CODCUS, D.RATEIO"),
         Sql("  FROM ZV_CTAXDCUS D"),
         Sql(" WHERE D.FILCTA = :CODFIL AND D.SEQCTA = :SEQUEN"),
         Sql("   AND EXISTS (SELECT 1 FROM ZV_CTA CTA WHERE CTA.CODFIL = D.FILCTA AND CTA.SEQUEN = D.SEQCTA AND CTA.TIPCTA = D.TIPCTA)"),
         Sql(" ORDER BY 4")});
    qrTotal = Nova("qrTotal", {Sql("SELECT SUM(D.RATEIO) AS TOTAL FROM ZV_CTAXDCUS D WHERE D.FILCTA = :CODFIL AND D.SEQCTA = :SEQUEN")});
    qrRateioUnidade = Nova("qrRateioUnidade",
        {Sql("SELECT D.FILCTA, D.SEQCTA, D.TIPCTA, D.CODCTR, D.RATEIO"),
         Sql("  FROM ZV_CTAXDCTR D"),
         Sql(" WHERE D.FILCTA = :CODFIL AND D.SEQCTA = :SEQUEN"),
         Sql("   AND EXISTS (SELECT 1 FROM ZV_CTA CTA WHERE CTA.CODFIL = D.FILCTA AND CTA.SEQUEN = D.SEQCTA AND CTA.TIPCTA = D.TIPCTA)"),
         Sql(" ORDER BY D.CODCTR")});
    CTR = Nova("CTR", {Sql("SELECT * FROM TD_CTR ORDER BY DESCTR")});
    // ENDERECO is one line of text, for example Curitiba/Entrega/001/123/PR, with ' - DESATIVADO'
    // added when SIGNAT is below zero. The parts that may be null are wrapped in COALESCE because
    // one null would make the whole joined text null on PostgreSQL. CODIBG is taken from ZV_MUN
    // when the city has one there and from the address otherwise.
    qrEnd = Nova("qrEnd",
        {Sql("SELECT E.FILCLI, E.CODCLI, E.CODFIL, E.NUMEND, E.NUMDOC, E.TIPEND, E.ENDERE, E.NUMERO, E.BAIRRO, E.CODCID,"),
         Sql("       E.NOMCID, E.SIGEST, E.CODCEP, E.SIGNAT, DEND.DESEND, COALESCE(MUN.CODIBG, E.CODIBG) AS CODIBG,"),
         Sql("       TRIM(COALESCE(E.NOMCID, '')) || '/' || TRIM(COALESCE(DEND.DESEND, '')) || '/' || E.CODFIL || '/'"),
         Sql("       || TRIM(COALESCE(E.NUMDOC, '')) || '/' || COALESCE(E.SIGEST, '')"),
         Sql("       || CASE WHEN E.SIGNAT < 0 THEN ' - DESATIVADO' ELSE '' END AS ENDERECO"),
         Sql("  FROM ZV_END E"),
         Sql("  LEFT JOIN TD_END DEND ON DEND.CODTAB = E.TIPEND"),
         Sql("  LEFT JOIN ZV_MUN MUN ON MUN.CODIGO = E.CODCID"),
         Sql(" WHERE E.FILCLI = :FILCLI AND E.CODCLI = :CODCLI"),
         Sql(" ORDER BY E.CODFIL, E.NUMEND")});
    qrCliente = Nova("qrCliente",
        {Sql("SELECT FORN.FILCLI, FORN.CODCLI, FORN.NOMCLI, FORN.ULTNOM, FORN.ATUCUS, FORN.REPASE, FORN.SIGNAT, FIL.MOD_VQ,"),
         Sql("       FORN.SIMPLE"),
         Sql("  FROM TV_FOR FORN"),
         Sql("  LEFT JOIN TD_FIL FIL ON FIL.CODFIL = FORN.FILCLI"),
         Sql(" WHERE FORN.FILCLI = :PFILCLI AND FORN.CODCLI = :PCODCLI")});
    // The two lists have the same rows and differ in prefix, but their current rows have to stay
    // independent: CopiaCfopCabecalho reads the current row of qrCFOP as the header's code, and
    // moving it for an item would change what new lines receive.
    qrCFOP = Nova("qrCFOP", SqlCfop("Cfop: "));
    qrCFOPItens = Nova("qrCFOPItens", SqlCfop("CFOP: "));
    qrDominio = Nova("qrDominio", {Sql("SELECT * FROM ZV_DOM WHERE CODARQ = 'ICO' AND NOMCPO = 'ICMTIP'")});
    // The codes are padded to five characters for sorting, which orders them as numbers: 10, 60,
    // 102 become 00010, 00060, 00102, whereas plain text would put 102 before 60.
    qrCST = Nova("qrCST",
        {Sql("SELECT CODSTR AS CODCST, DESDOM AS DESCST FROM ZV_DOM WHERE CODARQ = 'ICO' AND NOMCPO = 'CODCST'"),
         Sql(" ORDER BY LPAD(TRIM(CODSTR), 5, '0')")});
    qrOrigem = Nova("qrOrigem",
        {Sql("SELECT CODINT, DESDOM AS DESORI FROM ZV_DOM WHERE CODARQ = 'ICO' AND NOMCPO = 'CODORI' ORDER BY CODINT")});
    DDOP = Nova("DDOP", {Sql("SELECT * FROM TD_DOP")});
    qr_IED = Nova("qr_IED", {Sql("SELECT INCLUI, ALTERA, EXCLUI FROM ZV_IED WHERE TABELA = 'COM'")});
    qr_com = Nova("qr_com",
        {Sql("SELECT PRO.DESMAT, PRO.CLASS1, ICO.QTDMOV, ICO.CODFIL, ICO.SEQUEN, ICO.NUMITE"),
         Sql("  FROM ZV_ICO ICO"),
         Sql(" INNER JOIN ZV_PRO PRO ON PRO.FILMAT = ICO.FILMAT AND PRO.CODMAT = ICO.CODMAT"),
         Sql(" INNER JOIN TD_CL1 CL1 ON CL1.CODTAB = PRO.CLASS1"),
         Sql(" WHERE CL1.COMBUS = 'T' AND ICO.CODFIL = :CODFIL AND ICO.SEQUEN = :SEQUEN")});
}

// ---- discounts, costs, branches, taxes
void TdmRegCompras::CriaDatasetsDescontosImpostos()
{
    quDescon = Nova("quDescon",
        {Sql("SELECT FILICO, SEQICO, NUMICO, NUMDES, DESCON, TIPDES FROM ZV_DESXICO"),
         Sql(" WHERE FILICO = :FILICO AND SEQICO = :SEQICO ORDER BY NUMICO, NUMDES")},
        true);
    UpdateDescon = Atualizacao("UpdateDescon", quDescon);
    UpdateDescon->GeraComandos(N("ZV_DESXICO"), Lista("FILICO, SEQICO, NUMICO, NUMDES"), Lista("FILICO, SEQICO, NUMICO, NUMDES, DESCON, TIPDES"));
    qrDin_DescXGrade = Nova("qrDin_DescXGrade",
        {Sql("SELECT FILICO, SEQICO, NUMICO, NUMDES, DESCON, TIPDES FROM ZV_DESXICO"),
         Sql(" WHERE FILICO = :FILICO AND SEQICO = :SEQICO ORDER BY NUMICO, NUMDES")},
        true);
    updDescxGrade = Atualizacao("updDescxGrade", qrDin_DescXGrade);
    updDescxGrade->GeraComandos(N("ZV_DESXICO"), Lista("FILICO, SEQICO, NUMICO, NUMDES"), Lista("FILICO, SEQICO, NUMICO, NUMDES, DESCON, TIPDES"));
    qr_graico = Nova("qr_graico",
        {Sql("SELECT ICO.CODFIL, ICO.SEQUEN, MAX(ICO.NUMITE) AS NUMITE"),
         Sql("  FROM ZV_ICO ICO"),
         Sql(" WHERE ICO.FILMAT = :FILMAT AND ICO.CODMAT = :CODMAT AND ICO.CODCOR = :CODCOR AND ICO.CODTAM = :CODTAM"),
         Sql("   AND ICO.QTDMOV > 0 AND ICO.SITMOV = 'N' AND ICO.CODFIL || ICO.SEQUEN <> CAST(:CHAVE AS VARCHAR(13))"),
         Sql("   AND ICO.COM_DATOPE = (SELECT MAX(I2.COM_DATOPE) FROM ZV_ICO I2"),
         Sql("                          INNER JOIN ZV_COM C2 ON C2.CODFIL = I2.CODFIL AND C2.SEQUEN = I2.SEQUEN"),
         Sql("                          WHERE C2.ATUCUS = 'T' AND I2.FILMAT = ICO.FILMAT AND I2.CODMAT = ICO.CODMAT"),
         Sql("                            AND I2.CODCOR = ICO.CODCOR AND I2.CODTAM = ICO.CODTAM AND I2.QTDMOV > 0"),
         Sql("                            AND I2.SITMOV = 'N' AND I2.CODFIL || I2.SEQUEN <> CAST(:CHAVE AS VARCHAR(13)))"),
         Sql("   AND EXISTS (SELECT 1 FROM ZV_GRA GRA WHERE GRA.FILMAT = ICO.FILMAT AND GRA.CODMAT = ICO.CODMAT"),
         Sql("                 AND GRA.CODCOR = ICO.CODCOR AND GRA.CODTAM = ICO.CODTAM"),
         Sql("                 AND GRA.FILCOM || GRA.SEQCOM = CAST(:CHAVE AS VARCHAR(13)))"),
         Sql(" GROUP BY ICO.CODFIL, ICO.SEQUEN")});
    qr_SQLCUSREP = Nova("qr_SQLCUSREP", {Sql("SELECT SQL_CUSREP FROM ZV_CFG")});
    qr_fil = Nova("qr_fil",
        {Sql("SELECT CAST(SUBSTR(CGCFIL, 1, 8) AS VARCHAR(8)) AS CNPJ, CGCFIL, BAIFIL, BAIOUT FROM TD_FIL WHERE CODFIL = :CODFIL")});
    // REGESP is taken from the branch in :CODFIL; when that is null, from the branch in
    // ZV_CFG.FILCMP, and failing that from the one in ZV_IDF.CODLOJ. The cast gives a null
    // parameter a type. A subquery used as a value must return a single row, so ZV_CFG and ZV_IDF
    // are expected to hold one.
    qr_Impostos = Nova("qr_Impostos",
        {Sql("SELECT IUF.FILMAT, IUF.CODMAT, IUF.ESTADO, IUF.REGESP, IUF.MVAVEN, IUF.MVAC04, IUF.MVAC07, IUF.MVAC12,"),
         Sql("       IUF.RESICM AS CODRESICM, IUF.LUCSUB, IUF.SUBTRI, IUF.INSAGR, IUF.CALSUB, IUF.REDICM, IUF.PERFCP,"),
         Sql("       IUF.REDALI, ICM.RESICM, IRE.ICMSRE"),
         Sql("  FROM ZV_IUF IUF"),
         Sql("  LEFT JOIN TD_ICM ICM ON ICM.CODTAB = IUF.RESICM"),
         Sql("  LEFT JOIN TD_IRE IRE ON IRE.CODTAB = IUF.REDALI"),
         Sql(" WHERE IUF.FILMAT = :FILMAT AND IUF.CODMAT = :CODMAT AND IUF.ESTADO = :ESTADO"),
         Sql("   AND IUF.REGESP = (SELECT FIL.REGESP FROM TD_FIL FIL"),
         Sql("                      WHERE FIL.CODFIL = COALESCE(CAST(:CODFIL AS VARCHAR(3)), (SELECT CFG.FILCMP FROM ZV_CFG CFG),"),
         Sql("                                                  (SELECT IDF.CODLOJ FROM ZV_IDF IDF)))")});
}

// ---- referenced notes
void TdmRegCompras::CriaDatasetsNotasReferencia()
{
    qr_COMXCOM = Nova("qr_COMXCOM",
        {Sql("SELECT CXC.CODFIL, CXC.SEQUEN, CXC.FILDOC, CXC.SEQDOC, CXC.FILCOM, CXC.SEQCOM,"),
         Sql(ColunasNotaReferenciada),
         Sql("  FROM ZV_COMXCOM CXC"),
         Sql("  LEFT JOIN ZV_COM COM ON COM.CODFIL = CXC.FILCOM AND COM.SEQUEN = CXC.SEQCOM"),
         Sql("  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = COM.FILFOR AND CLI.CODCLI = COM.CODFOR"),
         Sql(" WHERE CXC.FILDOC = :CODFIL AND CXC.SEQDOC = :SEQUEN"),
         Sql(" ORDER BY CXC.SEQUEN")},
        true);
    up_COMXCOM = Atualizacao("up_COMXCOM", qr_COMXCOM);
    // SEQUEN is not in the insert list, so a new row is sent without it. The UPDATE can change
    // which purchase is referenced but not which note refers to it.
    up_COMXCOM->GeraComandos(N("ZV_COMXCOM"), Lista("CODFIL, SEQUEN"), Lista("CODFIL, FILDOC, SEQDOC, FILCOM, SEQCOM"));
    up_COMXCOM->ModifySQL().Assign(ComandoAlteracao(N("ZV_COMXCOM"), Lista("CODFIL, SEQUEN"), Lista("FILCOM, SEQCOM")));
    qr_DetalheCompra = Nova("qr_DetalheCompra",
        {Sql("SELECT"), Sql(ColunasNotaReferenciada),
         Sql("  FROM ZV_COM COM"),
         Sql("  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = COM.FILFOR AND CLI.CODCLI = COM.CODFOR"),
         Sql(" WHERE COM.CODFIL = :CODFIL AND COM.SEQUEN = :SEQUEN")});
}

// ---- lots (central connection)
void TdmRegCompras::CriaDatasetsLotes()
{
    // A lot appears once per purchase item it is linked to, since the join goes through
    // ZV_ICOXLOT; QTDMOV is the quantity of that link. CODFIL exists on both sides, so the link's
    // is renamed IXL_CODFIL, and plain CODFIL and SEQUEN are the lot's key, the one the update
    // statements use.
    qrItemxLote = Nova("qrItemxLote",
        {Sql("SELECT CAST('F' AS VARCHAR(1)) AS VIRTUAL, CAST('T' AS VARCHAR(1)) AS NOVO_LOTE,"),
         Sql("       IXL.CODFIL AS IXL_CODFIL, IXL.FILICO, IXL.SEQICO, IXL.ITEICO, IXL.FILLOT, IXL.SEQLOT, IXL.QTDMOV,"),
         Sql("       LOT.CODFIL, LOT.SEQUEN, LOT.FILMAT, LOT.CODMAT, LOT.CODCOR, LOT.CODTAM, LOT.FILFOR, LOT.CODFOR,"),
         Sql("       LOT.NUMLOT, LOT.TONALI, LOT.TAMANH, LOT.DATVAL, LOT.QTDINI, LOT.QTDEST, LOT.FLGPON, LOT.PERABA,"),
         Sql("       LOT.LOTATI, LOT.CODALT, LOT.CODEXT, IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV, IPR.ITESUB"),
         Sql("  FROM ZV_LOT LOT"),
         Sql(" INNER JOIN ZV_ICOXLOT IXL ON IXL.FILLOT = LOT.CODFIL AND IXL.SEQLOT = LOT.SEQUEN"),
         Sql(" INNER JOIN ZV_ICO ICO ON ICO.CODFIL = IXL.FILICO AND ICO.SEQUEN = IXL.SEQICO AND ICO.NUMITE = IXL.ITEICO"),
         Sql(" INNER JOIN TV_IPR_FAST IPR ON IPR.FILMAT = ICO.FILMAT AND IPR.CODMAT = ICO.CODMAT"),
         Sql("                           AND IPR.CODCOR = ICO.CODCOR AND IPR.CODTAM = ICO.CODTAM"),
         Sql(" WHERE ICO.CODFIL = :CODFIL AND ICO.SEQUEN = :SEQUEN"),
         Sql(" ORDER BY ICO.CODFIL, ICO.SEQUEN, ICO.NUMITE, LOT.CODFIL, LOT.SEQUEN")},
        true, m_central);
    upItemxLote = Atualizacao("upItemxLote", qrItemxLote);
    upItemxLote->GeraComandos(N("ZV_LOT"), Lista("CODFIL, SEQUEN"),
                              Lista("CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMLOT, TONALI, TAMANH,"
                                    "DATVAL, QTDINI, QTDEST, FLGPON, PERABA, LOTATI, CODALT, CODEXT"));
    qrSaldoEstoque = Nova("qrSaldoEstoque",
        {Sql("SELECT SAL.CODFIL, FIL.NOMFIL, SAL.CODMUL, MUL.DESMUL"),
         Sql("  FROM ZV_SAL SAL"),
         Sql(" INNER JOIN TD_FIL FIL ON FIL.CODFIL = SAL.CODFIL AND FIL.FILATI = 'T'"),
         Sql(" INNER JOIN TD_MUL MUL ON MUL.CODTAB = SAL.CODMUL AND MUL.MULATI = 'T'"),
         Sql(" WHERE SAL.FILMAT = :FILMAT AND SAL.CODMAT = :CODMAT AND SAL.CODCOR = :CODCOR AND SAL.CODTAM = :CODTAM"),
         Sql(" ORDER BY SAL.CODFIL, SAL.CODMUL")},
        false, m_central);
    // These three are plain inserts without a cache: the link between purchase item and lot, the
    // lot itself and its ZV_SLT row with QTDEST. The lot is identified by CODFIL and SEQUEN, which
    // the caller supplies, and the other two repeat that key as FILLOT and SEQLOT. They run on the
    // general connection, while qrItemxLote reads through the central one.
    qrInsertIXL = Nova("qrInsertIXL",
        {Sql("INSERT INTO ZV_ICOXLOT (CODFIL, FILICO, SEQICO, ITEICO, FILLOT, SEQLOT, QTDMOV)"),
         Sql("VALUES (:CODFIL, :FILICO, :SEQICO, :ITEICO, :FILLOT, :SEQLOT, :QTDMOV)")});
    qrInsertLOT = Nova("qrInsertLOT",
        {Sql("INSERT INTO ZV_LOT (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMLOT, TONALI, TAMANH,"),
         Sql("                    DATVAL, FLGPON, PERABA, CODALT, CODEXT)"),
         Sql("VALUES (:CODFIL, :SEQUEN, :FILMAT, :CODMAT, :CODCOR, :CODTAM, :FILFOR, :CODFOR, :NUMLOT, :TONALI, :TAMANH,"),
         Sql("        :DATVAL, :FLGPON, :PERABA, :CODALT, :CODEXT)")});
    qrInsertSLT = Nova("qrInsertSLT",
        {Sql("INSERT INTO ZV_SLT (CODFIL, CODMUL, FILLOT, SEQLOT, QTDEST) VALUES (:CODFIL, :CODMUL, :FILLOT, :SEQLOT, :QTDEST)")});
    qrDetalhe2 = Nova("qrDetalhe2",
        {Sql("SELECT DISTINCT MEDV.UNIMED AS DESVEN, MEDC.UNIMED AS DESCOM"),
         Sql("  FROM ZV_IPE IPE"),
         Sql("  LEFT JOIN TD_MED MEDV ON CAST(MEDV.CODTAB AS VARCHAR(6)) = IPE.UNIVEN"),
         Sql("  LEFT JOIN TD_MED MEDC ON CAST(MEDC.CODTAB AS VARCHAR(6)) = IPE.UNICOM"),
         Sql(" WHERE IPE.FILMAT = :FILMAT AND IPE.CODMAT = :CODMAT AND IPE.CODCOR = :CODCOR AND IPE.CODTAM = :CODTAM")});
    ProdutoFornecedor = Nova("ProdutoFornecedor", {Sql("SELECT PXF.* FROM ZV_PXF PXF WHERE 1 = 0")}, true);
    UpdProdutoFornecedor = Atualizacao("UpdProdutoFornecedor", ProdutoFornecedor);
    // One row per grade item and supplier: the colour and size belong to the table's key.
    UpdProdutoFornecedor->GeraComandos(N("ZV_PXF"), Lista("FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR"),
                                       Lista("FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR, PERIPI, PERICM, BASICM"));
}

// ---- in-memory tables
void TdmRegCompras::CriaTabelasVirtuais()
{
    vt_PXF = new TVirtualTable(this);
    vt_PXF->setObjectName(QStringLiteral("vt_PXF"));
    vt_PXF->AdicionaCampo(N("FILMAT"), QMetaType::QString, 20);
    vt_PXF->AdicionaCampo(N("CODMAT"), QMetaType::QString, 20);
    vt_PXF->AdicionaCampo(N("CODCOR"), QMetaType::LongLong);
    vt_PXF->AdicionaCampo(N("CODTAM"), QMetaType::LongLong);
    vt_PXF->AdicionaCampo(N("DESMAT"), QMetaType::QString, 20);
    vt_PXF->AdicionaCampo(N("ESPMAT"), QMetaType::QString, 20);
    for (const char* c : {"ICMITEDIF", "IPIITE", "BASICMDIF"})
        ConfiguraCampoNumerico(&vt_PXF->AdicionaCampo(N(c), QMetaType::Double), 12, 2, false, 0);
    // Sets tax figures side by side per item: twelve columns titled Fornecedor, twelve with the
    // suffix DIF titled Empresa, and NUMITE, 25 in total. A name added to the list below therefore
    // brings two columns.
    vt_Visao = new TVirtualTable(this);
    vt_Visao->setObjectName(QStringLiteral("vt_Visao"));
    vt_Visao->AdicionaCampo(N("NUMITE"), QMetaType::LongLong).DisplayLabel = QStringLiteral("Item");
    for (const char* c : {"CODCST", "MVACOM", "REDITE", "VLR_ST", "BASSUB", "BASICM", "ISEICM", "OUTICM", "ICMITE", "VLRICM",
                          "ICMVEN", "RED_ST"}) {
        const bool texto = qstrcmp(c, "CODCST") == 0;
        const int tipo = texto ? QMetaType::QString : QMetaType::Double;
        vt_Visao->AdicionaCampo(N(c), tipo, texto ? 3 : 0).DisplayLabel = QStringLiteral("Fornecedor");
        vt_Visao->AdicionaCampo(N(c) + QStringLiteral("DIF"), tipo, texto ? 3 : 0).DisplayLabel = QStringLiteral("Empresa");
    }
}

// ---- report data, XML, scratch
void TdmRegCompras::CriaDatasetsAuxiliares()
{
    qr_CrtPro = Nova("qr_CrtPro", {}, false, db_Impressao);
    qr_CrtCli = Nova("qr_CrtCli", {}, false, db_Impressao);
    qr_CrtEnd = Nova("qr_CrtEnd", {}, false, db_Impressao);
    qr_CrtGra = Nova("qr_CrtGra", {}, false, db_Impressao);
    qr_UpdXml = Nova("qr_UpdXml", {}, false, m_central);
    qrDin_CondPgto = Nova("qrDin_CondPgto", {});
    Pedido2 = Nova("Pedido2", {});
    qr_Geral = Nova("qr_Geral", {});
    qrDin_ExecIPIICM = Nova("qrDin_ExecIPIICM", {});
}

TdmRegCompras::~TdmRegCompras()
{
    // A module created apart from the shared one must not clear the pointer to it, hence the
    // comparison.
    if (dmRegCompras == this)
        dmRegCompras = nullptr;
}

TZQuery* TdmRegCompras::Nova(const char* nome, const QStringList& sql, bool cache, TZConnection* conexao)
{
    auto* q = new TZQuery(conexao ? conexao : m_geral, this);
    q->setObjectName(QString::fromUtf8(nome));
    q->Name = q->objectName();
    q->CachedUpdates = cache;
    for (const QString& l : sql)
        q->SQL().Add(l);
    return q;
}

TZELVARUpdateSQL* TdmRegCompras::Atualizacao(const char* nome, TZQuery* ds)
{
    auto* up = new TZELVARUpdateSQL(this);
    up->setObjectName(QString::fromUtf8(nome));
    ds->SetUpdateObject(up);
    return up;
}

// Copies the settings of m_geral at the moment of connecting. An open connection is left as it is,
// so after a change of m_geral DesconectaImpressao has to come first. Being a session of its own,
// it does not see what m_geral has written but not committed.
void TdmRegCompras::ConectaImpressao()
{
    if (db_Impressao->Connected())
        return;
    db_Impressao->ProviderName = m_geral->ProviderName;
    db_Impressao->Server = m_geral->Server;
    db_Impressao->Database = m_geral->Database;
    db_Impressao->Username = m_geral->Username;
    db_Impressao->Password = m_geral->Password;
    db_Impressao->Port = m_geral->Port;
    db_Impressao->SpecificOptions = m_geral->SpecificOptions;
    db_Impressao->Connect();
}

void TdmRegCompras::DesconectaImpressao()
{
    for (TZQuery* q : {qr_CrtPro, qr_CrtCli, qr_CrtEnd, qr_CrtGra})
        q->Close();
    if (db_Impressao->Connected())
        db_Impressao->Disconnect();
}

void TdmRegCompras::MontaSQLProdutos(int tipoBanco)
{
    MontaSqlItens(qr_Produto, SqlItens(false, tipoBanco));
}

void TdmRegCompras::MontaSQLServicos(int tipoBanco)
{
    MontaSqlItens(qr_Servicos, SqlItens(true, tipoBanco));
}

// Swaps the select of an item dataset and reopens it on the current header. Without a header row
// CODFIL and SEQUEN become null, and as a comparison with null is not true the dataset opens
// empty. For qr_Produto the open also reloads the discount lines through AfterOpen.
void TdmRegCompras::MontaSqlItens(TZQuery* q, const QStringList& sql)
{
    q->DisableControls();
    try {
        q->Close();
        q->SQL().Assign(sql);
        const bool cabecalho = qrDin_Compra->Active() && !qrDin_Compra->IsEmpty();
        q->ParamByName(N("CODFIL")).SetValue(cabecalho ? qrDin_Compra->FieldByName(N("CODFIL")).Value() : QVariant());
        q->ParamByName(N("SEQUEN")).SetValue(cabecalho ? qrDin_Compra->FieldByName(N("SEQUEN")).Value() : QVariant());
    } catch (...) {
        q->Open();
        q->EnableControls();
        throw;
    }
    // The open has a handler of its own, apart from the one above, so a failing open is not tried
    // a second time; the controls are enabled again before the error goes on.
    try {
        q->Open();
    } catch (...) {
        q->EnableControls();
        throw;
    }
    q->EnableControls();
}

// Gives the numeric columns their digits and decimals in groups, for example 14 digits with 4
// decimals for VLRUNI. Names missing from a select are passed over. AbreTabelasJanela calls it
// once both item selects are in place and open.
void TdmRegCompras::FormataCamposItens(bool mostraRepasse)
{
    auto formata = [](TZQuery* q, const char* campos, int digitos, int decimais) {
        for (const QString& c : Lista(campos))
            if (TZField* f = q->FindField(c))
                ConfiguraCampoNumerico(f, digitos, decimais, false, 0);
    };
    TZQuery* p = qr_Produto;
    formata(p, "VLRMOV, VLRPED, VLRUNIPED, ICMITE, IPIITE, PRECOM, VLRITE, ICO_BASRET, ICO_VLRRET, ICO_VLRFRE, ICO_OUTTAX,"
               "BASPIS, BASCOF, VLRPIS, VLRCOF, VLRICMAGR, VLRDIF", 12, 2);
    formata(p, "QTDMOV, QTDPED, ULTVLR, QTDCOM", 12, 4);
    formata(p, "ICMITEDIF, VLRICM, VLRICMDIF, BASICM, BASICMDIF, OUTICM, ISEICM, OUTICMDIF, ISEICMDIF, VLRIPI_ITEM, PERDES_TOT,"
               "VLRDES_TOT, BASSUB, BASSUBDIF, VLR_ST, VLR_STDIF, PAUTAF, BASICMAGR, VLRCRESN, BASFCP, VLRFCP, BASFCP_ST,"
               "VLRFCP_ST, BASFCP_RET, VLRFCP_RET", 14, 2);
    formata(p, "SALDO, VALCON, VLRUNI, VLRITE_UNI, MVACOM, MVACOMDIF", 14, 4);
    formata(p, "REDITE, REDITEDIF, RED_ST, RED_STDIF, PERCRESN", 7, 4);
    formata(p, "ICMVEN, ICMVENDIF, PERPIS, PERCOF, ALIICMAGR, PERFCP, PERFCP_ST, PERFCP_RET", 6, 4);
    formata(p, "PERDIF", 5, 2);
    if (mostraRepasse) {
        formata(p, "VLRBRU_TOT, PERDES_BRU", 14, 2);
        formata(p, "VLRBRU_UNI", 14, 4);
        formata(p, "VLRDES", 12, 2);
    }
    TZQuery* s = qr_Servicos;
    formata(s, "VLRMOV, BASISS, VLRISS, BASCOF, VLRCOF, BASPIS, VLRPIS, ICMITE, VLRDIF", 12, 2);
    formata(s, "QTDMOV, ULTVLR", 12, 4);
    formata(s, "VLRUNI, PRECOM", 14, 4);
    formata(s, "BASICM, VLRICM, OUTICM, ISEICM, BASICMDIF, ICMITEDIF, VLRICMDIF, OUTICMDIF, ISEICMDIF", 14, 2);
    formata(s, "REDITE, REDITEDIF", 7, 4);
    formata(s, "PERCOF, PERPIS", 6, 4);
    formata(s, "PERISS, PERDIF", 5, 2);
}

// The order matters. The header is opened before MontaSQLProdutos and MontaSQLServicos, which read
// its CODFIL and SEQUEN, and Detalhe comes after qr_Produto, its master, and after the header,
// from which it takes the supplier. With the header still closed, the items would come back empty.
void TdmRegCompras::AbreTabelasJanela(int tipoBanco, bool mostraRepasse)
{
    for (TZQuery* q : {qrCFOP, qrCFOPItens, qrDominio, qrOrigem, qrCST, DDOP, qrDin_Compra, CTA, Fornecedor})
        q->Open();
    MontaSQLProdutos(tipoBanco);
    MontaSQLServicos(tipoBanco);
    FormataCamposItens(mostraRepasse);
    for (TZQuery* q : {qr_COMXCOM, Detalhe, qrDin_Pedido})
        q->Open();
}

// Closing qrDin_Compra fires its AfterClose event and with it MostraVinculoFatura, so whatever
// that callback touches must still exist, or the callback must have been cleared. PagCompra and
// NovoPedido are closed here although AbreTabelasJanela does not open them.
void TdmRegCompras::FechaTabelasJanela()
{
    for (TZQuery* q : {CTA, qrDin_Compra, DDOP, Fornecedor, qr_Produto, PagCompra, Detalhe, qrDin_Pedido, NovoPedido, qrCFOP,
                       qrCFOPItens, qrDominio, qrOrigem, qrCST, qr_COMXCOM})
        q->Close();
}

// Counts both posted rows waiting in the cache (UpdatesPending) and a row still being edited
// (Modified). It looks at the header, the product items and the instalments; pending services,
// apportionments, discounts or lots do not make it true.
bool TdmRegCompras::AlteracoesPendentes() const
{
    for (TZQuery* q : {qrDin_Compra, qr_Produto, PagCompra})
        if (q->Active() && (q->UpdatesPending() || q->Modified()))
            return true;
    return false;
}

int TdmRegCompras::AbreEnderecos(const QString& filcli, const QString& codcli)
{
    qrEnd->Close();
    qrEnd->ParamByName(N("FILCLI")).SetAsString(filcli);
    qrEnd->ParamByName(N("CODCLI")).SetAsString(codcli);
    qrEnd->Open();
    return qrEnd->RecordCount();
}

bool TdmRegCompras::AbreCliente(const QString& filcli, const QString& codcli)
{
    qrCliente->Close();
    qrCliente->ParamByName(N("PFILCLI")).SetAsString(filcli);
    qrCliente->ParamByName(N("PCODCLI")).SetAsString(codcli);
    qrCliente->Open();
    return !qrCliente->IsEmpty();
}

void TdmRegCompras::RegrasDosDatasets()
{
    qr_Produto->OnNewRecord = [this](TZQuery& q) { NovaLinhaProduto(q); };
    qr_Servicos->OnNewRecord = [this](TZQuery& q) { NovaLinhaServico(q); };
    qr_COMXCOM->OnNewRecord = [](TZQuery& q) {
        if (Travado(q, "VIRTUAL"))
            throw EAbort(QString());
    };
    // MostraVinculoFatura runs when the header opens, closes or is about to move. The callback is
    // looked up at the moment of the event, so it can be set or cleared after this setup.
    auto vinculo = [this](TZQuery&) {
        if (MostraVinculoFatura)
            MostraVinculoFatura();
    };
    qrDin_Compra->AfterOpen = vinculo;
    qrDin_Compra->AfterClose = vinculo;
    qrDin_Compra->BeforeScroll = vinculo;
    // The product detail follows the current item (once a run of moves ends); the supplier is
    // the header's.
    Detalhe->DetalheTardio = true;
    Detalhe->SetMasterSource(qr_Produto, QStringLiteral("CODFIL;FILMAT;CODMAT;CODCOR;CODTAM"));
    // The master source supplies CODFIL and the grade item; FILFOR and CODFOR, needed for
    // EXISTE_PXF, come from the header just before the open. Without a header row this event
    // leaves the two parameters as they were.
    Detalhe->BeforeOpen = [this](TZQuery& q) {
        if (qrDin_Compra->Active() && !qrDin_Compra->IsEmpty())
            for (const char* c : {"FILFOR", "CODFOR"})
                q.ParamByName(N(c)).SetValue(qrDin_Compra->FieldByName(N(c)).Value());
    };
    // The discount lines of every item of the purchase come with the items.
    qr_Produto->AfterOpen = [this](TZQuery&) { quDescon->Close(); quDescon->Open(); };
    RegrasDescontos();
}

// An empty item dataset has no row to read the purchase from, so its own query parameters are
// used: they still hold the CODFIL and SEQUEN it was opened with. With the items closed the
// parameters stay as they were. AbreDescontosItens takes this event off for one open and calls
// this method to put it back.
void TdmRegCompras::RegrasDescontos()
{
    quDescon->BeforeOpen = [this](TZQuery& q) {
        if (qr_Produto->Active()) {
            q.ParamByName(N("FILICO")).SetValue(qr_Produto->IsEmpty() ? qr_Produto->ParamByName(N("CODFIL")).Value()
                                                                       : qr_Produto->FieldByName(N("CODFIL")).Value());
            q.ParamByName(N("SEQICO")).SetValue(qr_Produto->IsEmpty() ? qr_Produto->ParamByName(N("SEQUEN")).Value()
                                                                       : qr_Produto->FieldByName(N("SEQUEN")).Value());
        }
    };
}

// The header's CODCFO is merely tested for null; the values come from the current row of qrCFOP,
// which therefore has to stand on the header's code. The item stores CODTAB in CODCFO and shows
// the list's CODCFO in CFOCOD. DefineForcado is used so that a read-only mark on these columns
// does not get in the way.
void TdmRegCompras::CopiaCfopCabecalho(TZQuery& q)
{
    if (!qrDin_Compra->Active() || qrDin_Compra->IsEmpty() || qrDin_Compra->FieldByName(N("CODCFO")).IsNull())
        return;
    if (!qrCFOP->Active() || qrCFOP->IsEmpty())
        return;
    DefineForcado(q, N("CODCFO"), qrCFOP->FieldByName(N("CODTAB")).Value());
    DefineForcado(q, N("DESCFO"), qrCFOP->FieldByName(N("DESCFO")).Value());
    DefineForcado(q, N("CFOCOD"), qrCFOP->FieldByName(N("CODCFO")).Value());
    DefineForcado(q, N("CFOP_GERACREDITO"), qrCFOP->FieldByName(N("GERACREDITO")).Value());
}

// Fills the defaults of a new product row, or refuses the row with EAbort when REFPRO is locked.
// The tax figures start at 0 rather than null, and the CFOP follows the header's.
void TdmRegCompras::NovaLinhaProduto(TZQuery& q)
{
    if (Travado(q, "REFPRO"))
        throw EAbort(QString());
    // The controls are enabled again just if this method disabled them; a caller that had them off
    // keeps them off. The catch does the same before passing the error on.
    const bool desabilitou = !q.ControlsDisabled();
    if (desabilitou)
        q.DisableControls();
    try {
        for (const char* c : {"BASISS", "PERISS", "VLRISS"})
            q.FieldByName(N(c)).SetValue(0);
        ZeraSeGravavel(q, Lista("ICMITE, BASICM, VLRICM, OUTICM, ISEICM, ISEICMDIF, PERDIF, VLRDIF"));
        q.FieldByName(N("IPIITE")).SetValue(0);
        DefineForcado(q, N("CODMUL"), 0);
        CopiaCfopCabecalho(q);
        // In repasse mode further columns are zeroed, and VLRDES is made writable and stays so for
        // the rows after this one, as the mark belongs to the field and not to the row. The same
        // holds for REDITE and RETSUB below.
        if (ObtemMostraRepasse && ObtemMostraRepasse()) {
            q.FieldByName(N("VLRDES")).ReadOnly = false;
            for (const char* c : {"VLRDES", "VLRBRU_UNI", "VLRDES_TOT", "PERDES_BRU"})
                q.FieldByName(N(c)).SetValue(0);
        }
        q.FieldByName(N("REDITE")).ReadOnly = false;
        q.FieldByName(N("REDITE")).SetValue(0);
        q.FieldByName(N("PERDES_TOT")).SetValue(0);
        q.FieldByName(N("VLRITE_UNI")).SetValue(0);
        q.FieldByName(N("RETSUB")).ReadOnly = false;
        q.FieldByName(N("RETSUB")).SetValue(QStringLiteral("F"));
        ZeraSeGravavel(q, Lista("BASFCP, PERFCP, VLRFCP, BASFCP_ST, PERFCP_ST, VLRFCP_ST, BASFCP_RET, PERFCP_RET, VLRFCP_RET"));
    } catch (...) {
        if (desabilitou)
            q.EnableControls();
        throw;
    }
    if (desabilitou)
        q.EnableControls();
}

// Works like NovaLinhaProduto but goes in passes: zero what is writable, then lift the read-only
// mark of a second list, then fill in zeros, nulls and flags. The order counts, since RETSUB and
// LANEST are written after being unlocked. The read-only marks are not put back.
void TdmRegCompras::NovaLinhaServico(TZQuery& q)
{
    if (Travado(q, "REFPRO"))
        throw EAbort(QString());
    const bool desabilitou = !q.ControlsDisabled();
    if (desabilitou)
        q.DisableControls();
    try {
        ZeraSeGravavel(q, Lista("BASISS, PERISS, VLRISS, ICMITE, BASICM, VLRICM, OUTICM, ISEICM, BASSUB, VLR_ST, RED_ST, REDITE,"
                                "ICMVEN, BASICMDIF, VLRICMDIF, ICMITEDIF, BASSUBDIF, VLR_STDIF, RED_STDIF, REDITEDIF, ICMVENDIF,"
                                "MVACOMDIF, PERDIF, VLRDIF"));
        for (const QString& c : Lista("VLRIPI, QTDCOM, VLRDES, VLRITE, IPIITE, PAUTAF, VLRMOV, CODCST, SITIPI, NATBCC, RETSUB,"
                                      "ICO_BASRET, ICO_VLRRET, ICO_VLRFRE, LANEST"))
            if (TZField* f = q.FindField(c))
                f->ReadOnly = false;
        for (const QString& c : Lista("IPIITE, VLRIPI, VLRDES, VLRITE, VLRMOV, PAUTAF, VLRIPI_ITEM, ICO_BASRET, ICO_VLRRET, ICO_VLRFRE"))
            if (TZField* f = q.FindField(c))
                f->SetValue(0);
        for (const QString& c : Lista("CODCST, SITIPI, NATBCC, CODCSTDIF"))
            if (TZField* f = q.FindField(c))
                f->SetValue(QVariant());
        q.FieldByName(N("RETSUB")).SetValue(QStringLiteral("F"));
        q.FieldByName(N("LANEST")).SetValue(QStringLiteral("N"));
        CopiaCfopCabecalho(q);
    } catch (...) {
        if (desabilitou)
            q.EnableControls();
        throw;
    }
    if (desabilitou)
        q.EnableControls();
}

const QStringList& TdmRegCompras::ColunasParceiroCompra()
{
    if (m_colunasParceiroLidas)
        return m_colunasParceiro;
    const bool oracle = m_geral && m_geral->Provider() == TZProvider::Oracle;
    // Oracle and the other databases keep the column catalogue in different views; both queries
    // return the names in table order. The names are turned to upper case so that they compare
    // equal to the lists below whichever way the database folds them.
    const auto colunas = [this, oracle](const QString& tabela) {
        TZQuery q(m_geral);
        q.SQL().Assign({oracle ? Sql("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = QUALDONO()")
                               : Sql("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE UPPER(TABLE_SCHEMA) = QUALDONO()"),
                        Sql("   AND TABLE_NAME = :TABELA"),
                        oracle ? Sql(" ORDER BY COLUMN_ID") : Sql(" ORDER BY ORDINAL_POSITION")});
        q.ParamByName(N("TABELA")).SetAsString(AjustaNomeBanco(tabela));
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.Fields(0).AsString().toUpper();
        return r;
    };
    // Every column but the keys, which repeat the purchase's supplier and address, and
    // but a name the purchase already gives (the purchase's value is the one kept).
    QStringList usados = colunas(N("TV_CMP"));
    usados << Lista("FILCLI, CODCLI, CODFIL, NUMEND, COMCOF, COMPIS, TOT_VLRDES, TITCTA, FATNUMNOT, NATURE, TOT_VLRMOV,"
                    "DESDOP, VLRNOT_SUBSTT, FCP_ST, IS_NFE, GERACREDITO, OLDVLRFRE");
    // Column names are pasted into the select without quotes, so a name with a blank, an accent or
    // another unusual character is left out.
    static const QRegularExpression nome(QStringLiteral("^[A-Z_][A-Z0-9_$#]*$"));
    for (const auto& [tabela, alias] : {std::pair{N("TP_CLI"), N("TPC")}, std::pair{N("TP_END"), N("TPE")}})
        for (const QString& c : colunas(tabela))
            if (!usados.contains(c) && nome.match(c).hasMatch()) {
                // Adding the name to the used ones also settles clashes between the two tables: a
                // column found in both is taken from TP_CLI, which comes first in the loop, and
                // skipped in TP_END.
                m_colunasParceiro << alias + QLatin1Char('.') + c;
                usados << c;
            }
    m_colunasParceiroLidas = true;
    return m_colunasParceiro;
}

// Rewrites the header select from m_selecaoCompra and leaves the dataset closed, for the caller to
// set the parameters and open it. By sequence they are CODFIL and SEQUEN; by note they are FILFOR,
// CODFOR, CODSER, NUMNOT and, unless the subseries is blank, SUBSER.
void TdmRegCompras::MontaSQLCompra(bool porSequencia, bool subserieEmBranco)
{
    TZQuery* q = qrDin_Compra;
    QStringList linhas;
    for (const QString& linha : m_selecaoCompra) {
        // The line with TOT_VLRMOV ends in a comma and more columns follow it, so the inserted
        // line has to end in a comma too.
        linhas << linha;
        // The installation's own columns of the supplier and of its address follow the
        // computed ones.
        if (linha.contains(QLatin1String("AS TOT_VLRMOV")) && !ColunasParceiroCompra().isEmpty())
            linhas << QStringLiteral("       ") + ColunasParceiroCompra().join(QStringLiteral(", ")) + QLatin1Char(',');
    }
    if (porSequencia) {
        linhas << Sql(" WHERE COM.CODFIL = :CODFIL AND COM.SEQUEN = :SEQUEN");
    } else {
        // A blank subseries is NULL on Oracle and '' here: NULLIF makes both match.
        const auto filtros = [subserieEmBranco](const char* a) {
            const QString t = QString::fromLatin1(a);
            return QStringList{
                QStringLiteral("%1.FILFOR = :FILFOR AND %1.CODFOR = :CODFOR AND %1.TIPPAR = 'F' AND %1.CODSER = :CODSER").arg(t),
                subserieEmBranco ? QStringLiteral("   AND NULLIF(LTRIM(RTRIM(%1.SUBSER)), '') IS NULL").arg(t)
                                 : QStringLiteral("   AND %1.SUBSER = :SUBSER").arg(t),
                QStringLiteral("   AND %1.NUMNOT = :NUMNOT").arg(t)};
        };
        // The same conditions are written twice, for the outer rows and for the subquery that
        // picks the highest SEQUEN of each branch. With purchases 10 and 15 of the note in branch
        // 001 and 7 in branch 002, the result is 15 and 7, one row per branch.
        const QStringList com = filtros("COM"), sub = filtros("SUB");
        linhas << Sql(" WHERE ") + com[0] << com[1] << com[2]
               << Sql("   AND (COM.CODFIL, COM.SEQUEN) IN (SELECT SUB.CODFIL, MAX(SUB.SEQUEN) FROM TV_COM SUB")
               << Sql("                                    WHERE ") + sub[0] << QStringLiteral("                                    ") + sub[1]
               << QStringLiteral("                                    ") + sub[2]
               << Sql("                                    GROUP BY SUB.CODFIL)")
               << Sql(" ORDER BY COM.CODFIL");
    }
    q->Close();
    q->SQL().Assign(linhas);
}

// Counts the purchases of a note with FLGEST Q or A, without regard to the branch. A blank
// supplier or number gives 0 without a query. A blank subseries here means no filter, unlike
// MontaSQLCompra, where subserieEmBranco matches blank ones alone.
int TdmRegCompras::ContaComprasNota(const QString& filfor, const QString& codfor, const QString& numnot, const QString& subser)
{
    if (filfor.trimmed().isEmpty() || codfor.trimmed().isEmpty() || numnot.trimmed().isEmpty())
        return 0;
    TZQuery* q = qr_Geral;
    q->Close();
    QStringList sql{Sql("SELECT COUNT(*) AS QTD FROM TV_COM COM"),
                    Sql(" WHERE COM.FILFOR = :FILFOR AND COM.CODFOR = :CODFOR AND COM.NUMNOT = :NUMNOT"),
                    Sql("   AND COM.FLGEST IN ('Q', 'A')")};
    if (!subser.trimmed().isEmpty())
        sql << Sql("   AND TRIM(COM.SUBSER) = :SUBSER");
    q->SQL().Assign(sql);
    q->ParamByName(N("FILFOR")).SetAsString(filfor);
    q->ParamByName(N("CODFOR")).SetAsString(codfor);
    // Note numbers are compared filled on the left with blanks to nine characters, so 123 is
    // looked up as six blanks followed by 123.
    q->ParamByName(N("NUMNOT")).SetAsString(PreencheEsquerda(numnot, QLatin1Char(' '), 9));
    if (!subser.trimmed().isEmpty())
        q->ParamByName(N("SUBSER")).SetAsString(subser.trimmed());
    q->Open();
    const int n = int(q->FieldByName(N("QTD")).AsInteger());
    q->Close();
    return n;
}

// GROUP BY on the key reduces the answer to one row at most, however many items the purchase has.
// Products and services count alike, since ZV_ICO is read without a TIPPRO filter.
bool TdmRegCompras::CompraTemItens(const QString& codfil, const QString& sequen)
{
    TZQuery* q = qr_Geral;
    q->Close();
    q->SQL().Assign({Sql("SELECT ICO.CODFIL, ICO.SEQUEN FROM ZV_ICO ICO"),
                     Sql(" WHERE ICO.CODFIL = :CODFIL AND ICO.SEQUEN = :SEQUEN"),
                     Sql(" GROUP BY ICO.CODFIL, ICO.SEQUEN")});
    q->ParamByName(N("CODFIL")).SetAsString(codfil);
    q->ParamByName(N("SEQUEN")).SetAsString(sequen);
    q->Open();
    const bool tem = !q->IsEmpty();
    q->Close();
    return tem;
}

// The separator 0x1f keeps different parts from running together: A with BC and AB with C would
// otherwise give the same text. Colour and size are reduced to whole numbers first, so a 5 read as
// an integer and a 5 read as a decimal give the same key, and null counts as 0.
QString TdmRegCompras::ChaveGradeFornecedor(const QVariant& filmat, const QVariant& codmat, const QVariant& codcor,
                                           const QVariant& codtam)
{
    return filmat.toString() + QChar(0x1f) + codmat.toString() + QChar(0x1f) + QString::number(codcor.toLongLong()) + QChar(0x1f)
        + QString::number(codtam.toLongLong());
}

// Returns the keys of the supplier's ZV_PXF rows for the products asked for, in whatever colours
// and sizes they have. The set can thus hold grade items that were not in the list; a lookup in it
// has to build its key with ChaveGradeFornecedor. An empty list runs no query.
QSet<QString> TdmRegCompras::GradesDoFornecedor(const QString& filfor, const QString& codfor, const QList<QVariantList>& grades)
{
    QSet<QString> r;
    // The products of the grade items, a few hundred to a statement (an Oracle list holds
    // at most a thousand).
    QList<QPair<QString, QString>> produtos;
    QSet<QString> vistos;
    for (const QVariantList& g : grades) {
        const QString filmat = g.value(0).toString(), codmat = g.value(1).toString();
        if (!vistos.contains(filmat + QChar(0x1f) + codmat)) {
            vistos.insert(filmat + QChar(0x1f) + codmat);
            produtos << qMakePair(filmat, codmat);
        }
    }
    // With 650 different products the loop runs three statements, of 300, 300 and 50 pairs. The
    // parameter numbers start at 0 again in each of them.
    constexpr int PorComando = 300;
    for (int inicio = 0; inicio < produtos.size(); inicio += PorComando) {
        TZQuery q(m_geral);
        QStringList lista;
        for (int i = inicio; i < produtos.size() && i < inicio + PorComando; ++i)
            lista << QStringLiteral("(:FILMAT%1, :CODMAT%1)").arg(i - inicio);
        q.SQL().Assign({Sql("SELECT FILMAT, CODMAT, CODCOR, CODTAM FROM ZV_PXF"),
                        Sql(" WHERE FILFOR = :FILFOR AND CODFOR = :CODFOR"),
                        QStringLiteral("   AND (FILMAT, CODMAT) IN (%1)").arg(lista.join(QStringLiteral(", ")))});
        q.ParamByName(N("FILFOR")).SetAsString(filfor);
        q.ParamByName(N("CODFOR")).SetAsString(codfor);
        for (int i = inicio; i < produtos.size() && i < inicio + PorComando; ++i) {
            q.ParamByName(QStringLiteral("FILMAT%1").arg(i - inicio)).SetAsString(produtos[i].first);
            q.ParamByName(QStringLiteral("CODMAT%1").arg(i - inicio)).SetAsString(produtos[i].second);
        }
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            r.insert(ChaveGradeFornecedor(q.Fields(0).AsVariant(), q.Fields(1).AsVariant(), q.Fields(2).AsVariant(),
                                          q.Fields(3).AsVariant()));
    }
    return r;
}

// Looks in the order for the line that continues numite: its ITEORI points there, its FLGEST is
// 'A' and its QTDITE covers the quantity asked for. With several candidates the highest NUMITE
// wins. When none fits the method returns false and leaves linha as it was.
bool TdmRegCompras::LinhaPedidoSeguinte(const QString& codfil, const QString& numped, const QVariant& numite,
                                        const QVariant& quantidade, TLinhaPedido& linha)
{
    TZQuery q(m_geral);
    q.SQL().Assign({Sql("SELECT CODFIL, NUMPED, NUMITE, ORDITE FROM ZV_IPE"),
                    Sql(" WHERE (CODFIL, NUMPED, NUMITE) IN (SELECT CODFIL, NUMPED, MAX(NUMITE) FROM ZV_IPE"),
                    Sql("                                     WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED"),
                    Sql("                                       AND ITEORI = CAST(:ITEORI AS NUMERIC) AND FLGEST = 'A'"),
                    Sql("                                       AND QTDITE >= CAST(:QTDCOM AS NUMERIC)"),
                    Sql("                                     GROUP BY CODFIL, NUMPED)")});
    q.ParamByName(N("CODFIL")).SetAsString(codfil);
    q.ParamByName(N("NUMPED")).SetAsString(numped);
    q.ParamByName(N("ITEORI")).SetValue(numite);
    q.ParamByName(N("QTDCOM")).SetValue(quantidade);
    q.Open();
    if (q.IsEmpty())
        return false;
    linha = {q.FieldByName(N("CODFIL")).Value(), q.FieldByName(N("NUMPED")).Value(), q.FieldByName(N("NUMITE")).Value(),
             q.FieldByName(N("ORDITE")).Value()};
    return true;
}

// The working set of an apportionment: 0 is the cost centre, 1 the business unit, and another
// number falls to the accounts. RateioGravado and SqlRateio use the same numbering, so the three
// must change together.
TZQuery* TdmRegCompras::RateioTrabalho(int grade) const
{
    return grade == 0 ? qrDin_CentroDeCusto : grade == 1 ? CentroDeResultados : ContasContabeis;
}

TZQuery* TdmRegCompras::RateioGravado(int grade) const
{
    return grade == 0 ? qrDin_TabTemp : grade == 1 ? qrDin_TabTemp2 : qrDin_TabTemp3;
}

namespace {
// The select of an apportionment set, its rows chosen by `onde`.
QStringList SqlRateio(int grade, const QString& onde)
{
    // onde holds %1 where the table alias belongs, and arg replaces each occurrence of it, so "
    // WHERE %1.CODFIL = :CODFIL AND %1.SEQUEN = :SEQUEN" becomes a condition on CUS, CTR or COMX.
    // The accounts use an inner join, so a row whose account is missing from ZV_CTA is not listed.
    switch (grade) {
    case 0:
        return {Sql("SELECT CUS.*, CAST(0.00 AS NUMERIC(12,2)) AS VIRTUAL, DCUS.CUSATI, DCUS.CENCUS"),
                Sql("  FROM ZV_CUS CUS LEFT JOIN TD_CUS DCUS ON DCUS.CODTAB = CUS.CODCUS"), onde.arg(N("CUS"))};
    case 1:
        return {Sql("SELECT CTR.*, CAST(0.00 AS NUMERIC(12,2)) AS VIRTUAL, DCTR.CTRATI, DCTR.DESCTR"),
                Sql("  FROM ZV_CTR CTR LEFT JOIN TD_CTR DCTR ON DCTR.CODTAB = CTR.CODCTR"), onde.arg(N("CTR"))};
    default:
        return {Sql("SELECT COMX.CODFIL, COMX.SEQUEN, COMX.FILCTA, COMX.SEQCTA, COMX.TIPCTA, COMX.TIPNOT, COMX.VLRRAT,"),
                Sql("       CAST(COD_TITCTA(CTA.CODFIL, CTA.SEQUEN) AS VARCHAR(255)) AS TITCTA,"),
                Sql("       CAST(COD_TITCTA(CTA.CODFIL, CTA.SEQUEN) AS VARCHAR(255)) AS DESCTA, CAST(0.00 AS NUMERIC(12,2)) AS VIRTUAL"),
                Sql("  FROM ZV_COMXCTA COMX"),
                Sql(" INNER JOIN ZV_CTA CTA ON CTA.CODFIL = COMX.FILCTA AND CTA.SEQUEN = COMX.SEQCTA AND CTA.TIPCTA = COMX.TIPCTA"),
                onde.arg(N("COMX"))};
    }
}
} // namespace

// Pending lines are cancelled before closing, so that they do not turn up in a later save. The
// select is set again, which makes the dataset ready for AplicaRateioPadraoConta, where a plain
// reopen is expected to give no rows.
void TdmRegCompras::AbreRateioVazio(int grade)
{
    TZQuery* q = RateioTrabalho(grade);
    if (q->Active())
        q->CancelUpdates();
    q->Close();
    q->SQL().Assign(SqlRateio(grade, Sql(" WHERE %1.CODFIL IS NULL")));
    q->Open();
}

void TdmRegCompras::DescartaRateios()
{
    for (int grade = 0; grade < 3; ++grade)
        for (TZQuery* q : {RateioTrabalho(grade), RateioGravado(grade)}) {
            if (q->Active())
                q->CancelUpdates();
            q->Close();
        }
}

void TdmRegCompras::AbreRateioGravado(int grade, const QVariant& codfil, const QVariant& sequen)
{
    TZQuery* q = RateioGravado(grade);
    if (q->Active())
        q->CancelUpdates();
    q->Close();
    q->SQL().Assign(SqlRateio(grade, Sql(" WHERE %1.CODFIL = :CODFIL AND %1.SEQUEN = :SEQUEN")));
    q->ParamByName(N("CODFIL")).SetValue(codfil);
    q->ParamByName(N("SEQUEN")).SetValue(sequen);
    q->Open();
}

// Opens the discount lines for a purchase given by its key, whichever one the item dataset holds.
// The BeforeOpen event would overwrite the two parameters with the items' key, so it is taken off
// first.
void TdmRegCompras::AbreDescontosItens(const QVariant& codfil, const QVariant& sequen)
{
    quDescon->Close();
    quDescon->BeforeOpen = nullptr;
    quDescon->ParamByName(N("FILICO")).SetValue(codfil);
    quDescon->ParamByName(N("SEQICO")).SetValue(sequen);
    // The destructor puts the event back when the method ends, also when Open throws; otherwise
    // later opens would keep this fixed key.
    struct Volta {
        TdmRegCompras* dm;
        ~Volta() { dm->RegrasDescontos(); }
    } volta{this};
    quDescon->Open();
}

// Moves CTA to the header's account, matched on its three key columns. False covers no header, no
// account and an account that CTA does not list, such as one with a TIPCTA other than 'G'.
bool TdmRegCompras::PosicionaContaCompra()
{
    TZQuery* com = qrDin_Compra;
    if (!com->Active() || com->IsEmpty() || com->FieldByName(N("FILCTA")).IsNull())
        return false;
    if (!CTA->Active())
        CTA->Open();
    return CTA->Locate(QStringList{N("CODFIL"), N("SEQUEN"), N("TIPCTA")},
                       QVariantList{com->FieldByName(N("FILCTA")).Value(), com->FieldByName(N("SEQCTA")).Value(),
                                    com->FieldByName(N("TIPCTA")).Value()});
}

// Reacts to a new account title in the header: it copies the key from the current row of CTA,
// reopens the instalments and applies the account's default split. CTA must therefore already
// stand on the chosen account. Changes of other fields are ignored.
void TdmRegCompras::SrcCompraDataChange(const QString& campo)
{
    if (m_reagindoConta || !ReacaoContaAtiva)
        return;
    if (campo.compare(QStringLiteral("TITCTA"), Qt::CaseInsensitive) != 0)
        return;
    // The writes below change the header again and can bring control back here; the flag stops
    // that. The small struct clears it on leaving, also after an exception, since a flag left set
    // would switch the reaction off for good.
    m_reagindoConta = true;
    struct Volta {
        bool& b;
        ~Volta() { b = false; }
    } volta{m_reagindoConta};

    TZQuery* com = qrDin_Compra;
    if (com->State() == TZDataSetState::dsBrowse)
        com->Edit();
    const bool temConta = CTA->Active() && !CTA->IsEmpty();
    if (temConta) {
        com->FieldByName(N("FILCTA")).SetValue(CTA->FieldByName(N("CODFIL")).Value());
        com->FieldByName(N("SEQCTA")).SetValue(CTA->FieldByName(N("SEQUEN")).Value());
        com->FieldByName(N("TIPCTA")).SetValue(CTA->FieldByName(N("TIPCTA")).Value());
    }
    const QVariant filcta = temConta ? CTA->FieldByName(N("CODFIL")).Value() : QVariant();
    const QVariant seqcta = temConta ? CTA->FieldByName(N("SEQUEN")).Value() : QVariant();

    PagCompra->Close();
    PagCompra->ParamByName(N("CODFIL")).SetValue(com->FieldByName(N("CODFIL")).Value());
    PagCompra->ParamByName(N("SEQUEN")).SetValue(com->FieldByName(N("SEQUEN")).Value());
    PagCompra->Open();
    ConfiguraCampoNumerico(&PagCompra->FieldByName(N("VLRPAR")), 12, 2, false, 0);
    if (ReiniciaParcelas)
        ReiniciaParcelas(PagCompra->RecordCount());
    AplicaRateioPadraoConta(filcta, seqcta);
}

// Replaces the working cost-centre lines, and then the business-unit lines, by the default
// percentages of the account. The sum of the cost-centre percentages is checked before a line is
// added. The new lines are posted to the cache of the working sets and not yet written to the
// database.
void TdmRegCompras::AplicaRateioPadraoConta(const QVariant& filcta, const QVariant& seqcta)
{
    TZQuery* com = qrDin_Compra;
    // Reopens with the select already in place, which is the one with CODFIL IS NULL from the
    // constructor or from AbreRateioVazio, so the dataset comes back without rows. VLRRAT and
    // VIRTUAL are formatted anew after it.
    auto reabreVazio = [](TZQuery* q) {
        if (q->Active())
            q->CancelUpdates();
        q->Close();
        q->Open();
        for (const char* c : {"VLRRAT", "VIRTUAL"})
            if (TZField* f = q->FindField(N(c)))
                ConfiguraCampoNumerico(f, 12, 2, false, 0);
    };
    reabreVazio(qrDin_CentroDeCusto);
    for (TZQuery* q : {qrTotal, qrRateio}) {
        q->Close();
        q->ParamByName(N("CODFIL")).SetValue(filcta);
        q->ParamByName(N("SEQUEN")).SetValue(seqcta);
        q->Open();
    }

    const Currency liquido = com->FieldByName(N("VLRLIQ")).AsCurrency();
    // Percentages above 100 are not applied: the cost centres stay empty, the business
    // units too.
    if (qrTotal->FieldByName(N("TOTAL")).AsCurrency() > Currency::DoInteiro(100))
        return;
    // VIRTUAL receives the percentage and VLRRAT the amount: with a VLRLIQ of 1000.00 and a RATEIO
    // of 25 the line gets 250.00. Percentages that add up to less than 100 leave part of the value
    // unassigned.
    auto aplica = [&](TZQuery* destino, TZQuery* padrao, const char* codigo) {
        for (padrao->First(); !padrao->Eof(); padrao->Next()) {
            destino->Append();
            const Currency rateio = padrao->FieldByName(N("RATEIO")).AsCurrency();
            destino->FieldByName(N("VIRTUAL")).SetValue(rateio.ParaVariant());
            destino->FieldByName(N(codigo)).SetValue(padrao->FieldByName(N(codigo)).Value());
            destino->FieldByName(N("VLRRAT")).SetValue((liquido * rateio / Currency::DoInteiro(100)).ParaVariant());
            destino->Post();
        }
    };
    // The apportionment events are switched off while lines are posted one after another and back
    // on in both exits, normal and failed. The footers are then refreshed once, at the end of a
    // successful run.
    if (LigaEventosRateio)
        LigaEventosRateio(false);
    try {
        if (!qrRateio->IsEmpty())
            aplica(qrDin_CentroDeCusto, qrRateio, "CODCUS");
        qrRateioUnidade->Close();
        qrRateioUnidade->ParamByName(N("CODFIL")).SetValue(filcta);
        qrRateioUnidade->ParamByName(N("SEQUEN")).SetValue(seqcta);
        qrRateioUnidade->Open();
        reabreVazio(CentroDeResultados);
        if (!qrRateioUnidade->IsEmpty())
            aplica(CentroDeResultados, qrRateioUnidade, "CODCTR");
    } catch (...) {
        if (LigaEventosRateio)
            LigaEventosRateio(true);
        throw;
    }
    if (LigaEventosRateio)
        LigaEventosRateio(true);
    if (AtualizaRodapesRateio)
        AtualizaRodapesRateio();
}

// Switching on loads the definitions before the scroll events can use them; switching off removes
// the events before the release. Setting the events does not by itself read the current row: that
// happens at the next scroll.
void TdmRegCompras::AtivaCaracterizacoes(bool ativa)
{
    m_caracterizacoes = ativa;
    if (ativa) {
        CarregaCaracterizacoes();
        qrDin_Compra->AfterScroll = [this](TZQuery&) { PrincipalAfterScroll(); };
        qr_Produto->AfterScroll = [this](TZQuery&) { DetalheAfterScroll(); };
    } else {
        qrDin_Compra->AfterScroll = nullptr;
        qr_Produto->AfterScroll = nullptr;
        LiberaCaracterizacoes();
    }
}

namespace {
// Runs a ready SQL text; an empty one leaves the query closed. Backslashes are doubled, so a\b is
// sent as a\\b. ParamCheck goes off before the text is set, because no parameter is bound here and
// a colon inside a value would otherwise be taken for one.
void AbreCaracterizacao(TZQuery* q, QString sql)
{
    q->Close();
    if (sql.trimmed().isEmpty())
        return;
    sql.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    q->ParamCheck = false;
    q->SQL().SetText(sql);
    q->Open();
}
} // namespace

// Refreshes the supplier's and the address's characterisation for the header row. Without a header
// row it returns early, so the two queries keep their last state. They run on db_Impressao, which
// takes its settings from ConectaImpressao.
void TdmRegCompras::PrincipalAfterScroll()
{
    if (!qrDin_Compra->Active() || qrDin_Compra->IsEmpty())
        return;
    auto v = [this](const char* c) { return qrDin_Compra->FieldByName(N(c)).AsString(); };
    QString sql;
    MontaSqlCaracterizacaoCliente({v("FILFOR"), v("CODFOR")}, sql);
    AbreCaracterizacao(qr_CrtCli, sql);
    sql.clear();
    MontaSqlCaracterizacaoEndereco({v("FILFOR"), v("CODFOR"), v("FILEND"), v("NUMEND")}, sql);
    AbreCaracterizacao(qr_CrtEnd, sql);
}

// The same for the current item: by product with two key values, by grade item with four. While
// the characterisations are active it runs on each scroll of qr_Produto, which means up to two
// queries per move.
void TdmRegCompras::DetalheAfterScroll()
{
    if (!qr_Produto->Active() || qr_Produto->IsEmpty())
        return;
    auto v = [this](const char* c) { return qr_Produto->FieldByName(N(c)).AsString(); };
    QString sql;
    MontaSqlCaracterizacaoProduto({v("FILMAT"), v("CODMAT")}, sql);
    AbreCaracterizacao(qr_CrtPro, sql);
    sql.clear();
    MontaSqlCaracterizacaoGrade({v("FILMAT"), v("CODMAT"), v("CODCOR"), v("CODTAM")}, sql);
    AbreCaracterizacao(qr_CrtGra, sql);
}

// Lends qrDin_Pedido to printing: the order items linked to a purchase by FILICO and SEQICO,
// whatever their FLGEST. If the dataset is already open it is left as it is and nothing is
// borrowed, so the print then sees the rows already there.
void TdmRegCompras::AbrePedidosImpressao(const QString& codfil, const QString& sequen)
{
    if (qrDin_Pedido->Active() || m_pedidosImpressao)
        return;
    m_sqlPedidos = qrDin_Pedido->SQL().Text();
    // The flag is set before the new select is opened, so FechaPedidosImpressao can restore the
    // saved text even when Open fails.
    m_pedidosImpressao = true;
    qrDin_Pedido->SQL().Assign(ItensPedidoOnde(" WHERE IPE.FILICO = :FILICO AND IPE.SEQICO = :SEQICO"));
    qrDin_Pedido->ParamByName(N("FILICO")).SetValue(codfil);
    qrDin_Pedido->ParamByName(N("SEQICO")).SetValue(sequen);
    qrDin_Pedido->Open();
}

// Does nothing unless the dataset was borrowed, so it can be called without checking. Afterwards
// qrDin_Pedido is closed and has its former select again, whose parameters have to be set before
// the next open.
void TdmRegCompras::FechaPedidosImpressao()
{
    if (!m_pedidosImpressao)
        return;
    m_pedidosImpressao = false;
    qrDin_Pedido->Close();
    qrDin_Pedido->SQL().SetText(m_sqlPedidos);
}
