/*
 * Reads the purchases waiting in the integration tables TI_COM, TI_ICO and TI_PAG so that one can
 * be chosen and imported; nothing is written here. Pesquisa lists the headers not yet taken, and
 * the branch, note, supplier and series of the chosen row then lead LeCabecalho, LeItens and
 * LeParcelas to its data. LeItemPedido finds the purchase order item that belongs to one note
 * item. The search and the supplier lookup use the module's own queries, while the Le... methods
 * fill a query the caller passes in and leave it open. The integration tables hold the supplier as
 * one text, three characters of branch followed by the code, which the joins take apart.
 */
#include "ZVDLCPDI.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUSQLAD.h"
#include "ZVUSessao.h"

namespace {
QString N(const char* nome) { return QString::fromLatin1(nome); }
QString Sql(const char* t) { return QString::fromUtf8(t); }
// A note number compared without its blanks and leading zeros ("000123" is 123).
const char* NotaSemZeros = "LTRIM(TRIM(%1), '0')";
// TRIM has to run inside LTRIM, because a leading blank would stop the zeros from being stripped:
// " 0042" becomes "0042" and then "42". It takes any SQL expression, so a column and a parameter
// can be reduced the same way.
QString SemZeros(const QString& coluna) { return QString::fromLatin1(NotaSemZeros).arg(coluna); }
} // namespace

TdmAchaPDI::TdmAchaPDI(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(N("dmAchaPDI"));
    qrDin_Pedido = new TZQuery(conexao, this);
    qrDin_Pedido->setObjectName(N("qrDin_Pedido"));
    Fornecedor = new TZQuery(conexao, this);
    Fornecedor->setObjectName(N("Fornecedor"));
    // REPASE_FOR is a typed null: readers find the column in the result, but never a value in it.
    Fornecedor->SQL().Assign({Sql("SELECT NOMCLI, ULTNOM, CAST(NULL AS VARCHAR(1)) AS REPASE_FOR FROM TV_FOR"),
                              Sql(" WHERE FILCLI = :FILFOR AND CODCLI = :CODFOR")});
}

// Builds the statement anew from the filters that are filled in. The period works on its own;
// supplier, series, subseries and note count only while porFornecedor is on.
void TdmAchaPDI::Pesquisa(const TFiltroImportacaoCompra& f)
{
    TZQuery* q = qrDin_Pedido;
    q->Close();
    TSqlAdd s(q);
    s.AdicionaLinha(Sql("SELECT COM.CODFIL, COM.NUMNOT, COM.DATOPE, COM.DATCMP, FRN.NOMCLI, FRN.ULTNOM, FRN.CODPAR,"));
    s.AdicionaLinha(Sql("       USU.APEUSU, COM.CODFOR, COM.CODSER"));
    s.AdicionaLinha(Sql("  FROM TI_COM COM"));
    s.AdicionaLinha(Sql("  LEFT JOIN ZV_USU USU ON COM.CODUSU = USU.CODUSU"));
    // COM.CODFOR "00142" splits into branch "001" and code "42", and both codes are padded to six
    // positions so that differing blanks do not matter. As a left join, it still lists a note
    // whose supplier is not registered, with empty names.
    s.AdicionaLinha(Sql("  LEFT JOIN TV_FOR FRN ON LPAD(SUBSTR(COM.CODFOR,4,LENGTH(COM.CODFOR)),6,' ') = LPAD(FRN.CODCLI,6,' ')"));
    s.AdicionaLinha(Sql("                      AND FRN.FILCLI = SUBSTR(COM.CODFOR,1,3)"));
    // MarcaCompraIntegracao sets 'Q' on a taken note, which removes it from this list. A null
    // FLGEST fails the comparison too.
    s.AdicionaLinha(Sql(" WHERE COM.FLGEST <>'Q'"));
    const bool fornecedor = f.porFornecedor && !f.filial.trimmed().isEmpty();
    if (fornecedor)
        s.AdicionaLinhaValor(Sql("   AND SUBSTR(COM.CODFOR,1,3) = :FILFOR"), N("FILFOR"), f.filial.trimmed());
    // The code is only half of the supplier key, so without a branch it is ignored. It is padded
    // to match the LPAD on the left side: "42" is bound as four blanks and 42.
    if (fornecedor && !f.codigo.trimmed().isEmpty())
        s.AdicionaLinhaValor(Sql("   AND LPAD(SUBSTR(COM.CODFOR,4,LENGTH(COM.CODFOR)),6,' ') = :CODFOR"), N("CODFOR"),
                             PreencheEsquerda(f.codigo.trimmed(), QLatin1Char(' '), 6));
    if (f.periodo)
        s.AdicionaLinha(QStringLiteral("   AND ") + MontaPeriodoSql(N("COM.DATCMP"), f.inicio, f.fim));
    if (f.porFornecedor && !f.serie.trimmed().isEmpty())
        s.AdicionaLinhaValor(Sql("   AND COM.CODSER = TRIM(CAST(:CODSER AS VARCHAR))"), N("CODSER"), f.serie);
    if (f.porFornecedor && !f.subserie.trimmed().isEmpty())
        s.AdicionaLinhaValor(Sql("   AND COM.SUBSER = :SUBSER"), N("SUBSER"), f.subserie);
    // Both sides lose blanks and leading zeros, so typing 123 finds a note stored as 000123.
    if (f.porFornecedor && !f.nota.trimmed().isEmpty())
        s.AdicionaLinhaValor(QStringLiteral("   AND ") + SemZeros(N("COM.NUMNOT")) + QStringLiteral(" = ")
                                 + SemZeros(N("CAST(:NUMNOT AS VARCHAR)")),
                             N("NUMNOT"), f.nota);
    s.AdicionaLinha(Sql(" ORDER BY COM.DATOPE,COM.CODFIL"));
    q->Open();
}

// Clears the text as well, so the query cannot be opened again until Pesquisa has rebuilt it.
void TdmAchaPDI::FechaPesquisa()
{
    qrDin_Pedido->Close();
    qrDin_Pedido->SQL().Clear();
}

// Only the parameters change; the text set in the constructor stays. Both values are compared as
// stored, so they must arrive with the padding TV_FOR uses.
void TdmAchaPDI::AbreFornecedor(const QString& filfor, const QString& codfor)
{
    Fornecedor->Close();
    Fornecedor->ParamByName(N("FILFOR")).SetAsString(filfor);
    Fornecedor->ParamByName(N("CODFOR")).SetAsString(codfor);
    Fornecedor->Open();
}

namespace {
// The internal CFOP code of an integration CFOP, with the fallback by the note's state.
QString CfopImportacao(const QString& cfop, const QString& uf)
{
    // MIN keeps each subquery to one value when several CODTAB share a CFOP, and gives null when
    // none matches, which sends COALESCE on to the fallback. An unknown CFOP with state 'SC' thus
    // takes the code of 1102, and with another or a null state that of 2102. Both arguments are
    // pasted into the SQL, so they must be column names or parameter expressions, not values.
    return QStringLiteral("COALESCE((SELECT MIN(CFO.CODTAB) FROM TD_CFO CFO WHERE TRIM(CFO.CODCFO) = CAST(%1 AS VARCHAR)),"
                          " (SELECT MIN(CFO.CODTAB) FROM TD_CFO CFO WHERE TRIM(CFO.CODCFO) ="
                          " CASE WHEN %2 = 'SC' THEN '1102' ELSE '2102' END))")
        .arg(cfop, uf);
}
} // namespace

void TdmAchaPDI::LeCabecalho(TZQuery& q, const QString& codfil, const QString& numnot, const QString& codfor,
                             const QString& codser)
{
    q.Close();
    TSqlAdd s(q);
    s.AdicionaLinha(Sql("SELECT COM.*, FRN.FILPAR AS FILFRN, FRN.CODCLI AS CODCLIF, MOE.CODTAB AS CODMOE_TAB,"));
    // COM.* already brings NUMEND as stored; NUMEND_IMP is the same number with 1 in place of a
    // null.
    s.AdicionaLinha(Sql("       MOJ.CODTAB AS MOEJUR, COALESCE(COM.NUMEND,1) AS NUMEND_IMP,"));
    s.AdicionaLinha(QStringLiteral("       ") + CfopImportacao(N("COM.CODCFO"), N("COM.UFNOTA")) + QStringLiteral(" AS CFOP"));
    s.AdicionaLinha(Sql("  FROM TI_COM COM"));
    s.AdicionaLinha(Sql("  LEFT JOIN TV_FOR FRN ON LPAD(SUBSTR(COM.CODFOR,4,LENGTH(COM.CODFOR)),6,' ') = LPAD(FRN.CODCLI,6,' ')"));
    s.AdicionaLinha(Sql("                      AND FRN.FILCLI = SUBSTR(COM.CODFOR,1,3)"));
    // The note's CODMOE is matched against the description DESMOE, not against a code; the
    // internal code comes from CODTAB.
    s.AdicionaLinha(Sql("  LEFT JOIN TD_MOE MOE ON MOE.DESMOE = COM.CODMOE"));
    s.AdicionaLinha(Sql("  LEFT JOIN TD_MOE MOJ ON MOJ.DESMOE = COM.CODMOE"));
    // The four key columns are compared exactly as stored, so pass the values of the row Pesquisa
    // returned, neither trimmed nor padded.
    s.AdicionaLinhaValores(Sql(" WHERE COM.CODFIL = :CODFIL AND COM.NUMNOT = :NUMNOT AND COM.CODFOR = :CODFOR AND COM.CODSER = :CODSER"),
                           {{N("CODFIL"), codfil}, {N("NUMNOT"), numnot}, {N("CODFOR"), codfor}, {N("CODSER"), codser}});
    q.Open();
}

// Here the series comes before the supplier, the reverse of LeCabecalho. Being all strings,
// swapped arguments compile and simply find no items.
void TdmAchaPDI::LeItens(TZQuery& q, const QString& codfil, const QString& numnot, const QString& codser,
                         const QString& codfor, const QString& ufnota)
{
    q.Close();
    TSqlAdd s(q);
    s.AdicionaLinha(Sql("SELECT TIC.CODFIL, TIC.NUMNOT, TIC.NUMITE, TIC.IPIITE, TIC.CODMAT, TIC.BASICM, TIC.CODCFO,"));
    s.AdicionaLinha(Sql("       TIC.CODMOE, TIC.CUSFRE, TIC.VLRMOV, TIC.FREFIS, TIC.ICMITE, TIC.ISEICM, TIC.OUTICM, TIC.QTDMOV,"));
    s.AdicionaLinha(Sql("       TIC.SITMOV, TIC.TIPPRO, TIC.VALCON, TIC.VLRICM, TIC.LANEST, TIC.QTDCOM, TIC.DATANT, TIC.CUSANT,"));
    s.AdicionaLinha(Sql("       TIC.CUSREP, TIC.PERLUC, TIC.PREANT, TIC.PREATU, TIC.VLRCAL, TIC.CODBUS, TIC.CODFOR, TIC.VLRDES,"));
    s.AdicionaLinha(Sql("       TIC.VLRITE, TIC.CODSER, TIC.ITEPED, TIC.ICMTIP,"));
    s.AdicionaLinha(Sql("       GRA.FILMAT, GRA.CODMAT AS CODMAT2, GRA.CODCOR, GRA.CODTAM, GRA.REFPRO AS REFGRA,"));
    s.AdicionaLinha(Sql("       COALESCE(MED1.UNIMED, TIC.UNICOM) AS MEDCOM, COALESCE(MED2.UNIMED, TIC.UNIVEN) AS MEDVEN,"));
    s.AdicionaLinha(Sql("       DOM.DESDOM,"));
    // The state arrives as a parameter because the items are read without their header. It is
    // trimmed since the fallback compares it with 'SC' exactly.
    s.AdicionaLinhaValor(QStringLiteral("       ") + CfopImportacao(N("TIC.CODCFO"), N("CAST(:UFNOTA AS VARCHAR)"))
                             + QStringLiteral(" AS CFOCOD,"),
                         N("UFNOTA"), ufnota.trimmed());
    // CODPED holds the order's branch in its first three characters and the number after them:
    // "0011234" gives FILPED "001" and CODPED "1234", the two parts LeItemPedido takes.
    s.AdicionaLinha(Sql("       SUBSTR(TIC.CODPED,1,3) AS FILPED, SUBSTR(TIC.CODPED,4,11) AS CODPED,"));
    // Typed nulls that only give the result these two columns; this read puts no value in them.
    s.AdicionaLinha(Sql("       CAST(NULL AS NUMERIC) AS QTDPED, CAST(NULL AS VARCHAR(30)) AS DESMOEPED"));
    s.AdicionaLinha(Sql("  FROM TI_ICO TIC"));
    // The product key comes from the grade whose CODEXT equals the note's CODMAT. An item without
    // such a grade is still returned, with FILMAT, CODMAT2, CODCOR and CODTAM null.
    s.AdicionaLinha(Sql("  LEFT JOIN ZV_GRA GRA ON GRA.CODEXT = TIC.CODMAT"));
    s.AdicionaLinha(Sql("  LEFT JOIN TD_MED MED1 ON MED1.UNIMED = TIC.UNICOM"));
    s.AdicionaLinha(Sql("  LEFT JOIN TD_MED MED2 ON MED2.UNIMED = TIC.UNIVEN"));
    s.AdicionaLinha(Sql("  LEFT JOIN ZV_DOM DOM ON DOM.CODARQ = 'ICO' AND DOM.NOMCPO = 'ICMTIP' AND DOM.CODCHR = TIC.ICMTIP"));
    // Unlike the header's exact key, the item key is compared without blanks, and the number
    // without leading zeros, so items stored as "123" still belong to a header stored as "000123".
    s.AdicionaLinhaValores(QStringLiteral(" WHERE ") + SemZeros(N("TIC.NUMNOT")) + QStringLiteral(" = ")
                               + SemZeros(N("CAST(:NUMNOT AS VARCHAR)")),
                           {{N("NUMNOT"), numnot}});
    s.AdicionaLinhaValores(Sql("   AND TRIM(TIC.CODSER) = TRIM(CAST(:CODSER AS VARCHAR)) AND TRIM(TIC.CODFIL) = TRIM(CAST(:CODFIL AS VARCHAR))"),
                           {{N("CODSER"), codser}, {N("CODFIL"), codfil}});
    s.AdicionaLinhaValor(Sql("   AND TRIM(TIC.CODFOR) = TRIM(CAST(:CODFOR AS VARCHAR))"), N("CODFOR"), codfor);
    s.AdicionaLinha(Sql(" ORDER BY TIC.NUMITE"));
    q.Open();
}

// The mode decides which arguments count: with `farmacia` only codbus and codfor are used,
// otherwise only filped, codped and iteped. In both modes an empty result means that no order item
// was found.
void TdmAchaPDI::LeItemPedido(TZQuery& q, bool farmacia, const QString& codbus, const QString& codfor,
                              const QString& filped, const QString& codped, const QVariant& iteped)
{
    q.Close();
    TSqlAdd s(q);
    if (farmacia) {
        // The order item of the same search code and supplier ordered in the quantity the
        // note brings. When several match, the last one (branch, order, item) is taken whole:
        // its key never mixes columns of different order items.
        s.AdicionaLinha(Sql("SELECT IPE.CODFIL, IPE.NUMPED, IPE.NUMITE, IPE.ORDITE, IPE.QTDITE, MOE.DESMOE, IPE.VLRITE,"));
        s.AdicionaLinha(Sql("       MOE.CODTAB AS CODMOE"));
        s.AdicionaLinha(Sql("  FROM ZV_IPE IPE"));
        s.AdicionaLinha(Sql("  JOIN ZV_PED PED ON PED.CODFIL = IPE.CODFIL AND PED.NUMPED = IPE.NUMPED"));
        s.AdicionaLinha(Sql("  LEFT JOIN TD_MOE MOE ON IPE.CODMOE = MOE.CODTAB"));
        // The supplier is expected as branch plus trimmed code, with no blanks between them:
        // FILFOR "001" and CODFOR "    42" are compared as "00142".
        s.AdicionaLinhaValores(Sql(" WHERE IPE.CODBUS = :CODBUS AND PED.FILFOR || TRIM(PED.CODFOR) = :CODFOR"),
                               {{N("CODBUS"), codbus}, {N("CODFOR"), codfor}});
        // EXISTS instead of a join keeps one row per order item even when several note items match
        // it.
        s.AdicionaLinha(Sql("   AND EXISTS (SELECT 1 FROM TI_ICO ICO WHERE ICO.CODBUS = IPE.CODBUS AND ICO.QTDCOM = IPE.QTDITE"));
        s.AdicionaLinha(Sql("                                      AND ICO.CODFOR = PED.FILFOR || TRIM(PED.CODFOR))"));
        // The descending order puts the chosen item in the first row. Further matches follow it,
        // so only that row should be read.
        s.AdicionaLinha(Sql(" ORDER BY IPE.CODFIL DESC, IPE.NUMPED DESC, IPE.NUMITE DESC"));
    } else {
        // The order item the row names or, when it was split, the item that continues it
        // (the one whose origin points at it): key, quantity, value and currency of that item.
        s.AdicionaLinha(Sql("SELECT COALESCE(ORI.CODFIL, IPE.CODFIL) AS CODFIL, COALESCE(ORI.NUMPED, IPE.NUMPED) AS NUMPED,"));
        s.AdicionaLinha(Sql("       COALESCE(ORI.NUMITE, IPE.NUMITE) AS NUMITE, COALESCE(ORI.ORDITE, IPE.ORDITE) AS ORDITE,"));
        s.AdicionaLinha(Sql("       COALESCE(ORI.QTDITE, IPE.QTDITE) AS QTDITE, MOE.DESMOE,"));
        s.AdicionaLinha(Sql("       COALESCE(ORI.VLRITE, IPE.VLRITE) AS VLRITE, MOE.CODTAB AS CODMOE"));
        s.AdicionaLinha(Sql("  FROM ZV_IPE IPE"));
        // If item 3 was split and item 7 has ITEORI 3, ORI is item 7 and its values win in the
        // COALESCEs; with no such item ORI is null and item 3 itself is returned. Only one step is
        // followed: an item that continues 7 is not looked up.
        s.AdicionaLinha(Sql("  LEFT JOIN ZV_IPE ORI ON ORI.FILORI = IPE.CODFIL AND ORI.PEDORI = IPE.NUMPED AND ORI.ITEORI = IPE.NUMITE"));
        s.AdicionaLinha(Sql("  LEFT JOIN TD_MOE MOE ON MOE.CODTAB = COALESCE(ORI.CODMOE, IPE.CODMOE)"));
        // NUMPED is stored right-aligned in eight positions, so "1234" is bound as four blanks and
        // 1234. A null item number is bound as -1, which keeps the parameter numeric.
        s.AdicionaLinhaValores(Sql(" WHERE IPE.CODFIL = :FILPED AND IPE.NUMPED = :NUMPED AND IPE.NUMITE = CAST(:NUMITE AS NUMERIC)"),
                               {{N("FILPED"), filped},
                                {N("NUMPED"), PreencheEsquerda(codped.trimmed(), QLatin1Char(' '), 8)},
                                {N("NUMITE"), iteped.isNull() ? QVariant(-1) : iteped}});
    }
    q.Open();
}

// The argument order differs again from LeCabecalho and LeItens: branch, series, note, supplier.
void TdmAchaPDI::LeParcelas(TZQuery& q, const QString& codfil, const QString& codser, const QString& numnot,
                            const QString& codfor)
{
    q.Close();
    TSqlAdd s(q);
    s.AdicionaLinha(Sql("SELECT * FROM TI_PAG"));
    // Branch and series are compared as stored here, while LeItens trims them, so they must be
    // passed unaltered.
    s.AdicionaLinhaValores(Sql(" WHERE CODFIL = :CODFIL AND CODSER = :CODSER"), {{N("CODFIL"), codfil}, {N("CODSER"), codser}});
    s.AdicionaLinhaValor(QStringLiteral("   AND ") + SemZeros(N("NUMNOT")) + QStringLiteral(" = ")
                             + SemZeros(N("CAST(:NUMNOT AS VARCHAR)")),
                         N("NUMNOT"), numnot);
    // Only the chosen supplier's instalments: another supplier's note with the same series
    // and number in the branch keeps its own.
    s.AdicionaLinhaValor(Sql("   AND TRIM(CODFOR) = TRIM(CAST(:CODFOR AS VARCHAR))"), N("CODFOR"), codfor);
    s.AdicionaLinha(Sql(" ORDER BY NUMPAR, SUBPAR"));
    q.Open();
}
