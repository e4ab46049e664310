// The statements of the note maintenance built when a note opens: the items in a kit view,
// the instalments and the cheque detail through the data dictionary, the authorisations.
#include "ZVDCONNT.h"

#include "ZVUDataSet.h"
#include "ZVUDicionario.h"
#include "ZVUSQLAD.h"

namespace {
// Adds each literal as one line of the statement. The texts are read as UTF-8 because the captions
// among them carry accents; another decoding would change the column names the grid shows.
void Linhas(TSqlAdd& sql, std::initializer_list<const char*> linhas)
{
    for (const char* l : linhas)
        sql.AdicionaLinha(QString::fromUtf8(l));
}

// The select list of the items: the quoted aliases are the grid's captions.
void ColunasItens(TSqlAdd& sql)
{
    // The proportional net value shares the note's net, less its SUBSTT, by the item's part of
    // VLRNOT, then adds the item's own SUBSTT: VLRLIQ 110, SUBSTT 10, VLRNOT 200, VLRMOV 50 and
    // item SUBSTT 3 give 100 * 50 / 200 + 3 = 28. The tests for VLRNOT = 0 and QTDMOV = 0 prevent
    // a division by zero. VLRIBP falls back to the sum of its three parts when null, a null part
    // counting as 0. The last column has no comma because the FROM of JuncoesItens follows
    // directly.
    Linhas(sql, {
        "SELECT SUBSTR(DICM.DESDOM, 1, 30) AS \"Tipo Tributação\",",
        "       IVE.DUMMY AS \"Controle Interno\", IVE.SEQUEN AS \"Número Seq. Venda\", IVE.NUMEXT AS \"Núm.~Externo\",",
        "       IVE.NUMITE AS \"Item\", IVE.NUMORI AS \"Número de Origem\", IVE.ITEORI AS \"Item de Origem\",",
        "       IVE.COMISS AS \"Comissão\", IVE.EXPORT AS \"Exportar?\",",
        "       IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE,",
        "       IVE.FILVDD || IVE.CODVDD AS USUVDD, VDD.APEUSU AS APEVDD, IVE.FILVDD, IVE.CODVDD,",
        "       SUBSTR(DVIN.DESDOM, 1, 30) AS \"Vínculo\", FIL.NOMFIL AS \"Filial~Produto\",",
        "       IOR.FILRES AS \"Filial~Reserva\", IOR.CODFIL AS \"Filial do~Orçamento\",",
        "       IOR.NUMPED AS \"Número do~orçamento\", IOR.NUMITE AS \"Item do~Orçamento\",",
        "       SUBSTR(GETORIGEM(IVE.CODFIL, IVE.NUMORI, IVE.ITEORI), 1, 30) AS \"Origem\",",
        "       SUBSTR(DKIT.DESDOM, 1, 30) AS \"Kit\", SUBSTR(DSIT.DESDOM, 1, 30) AS \"Situação\",",
        "       SUBSTR(DEST.DESDOM, 1, 30) AS \"Estoque\", SUBSTR(DTIP.DESDOM, 1, 30) AS \"Tipo~Produto\",",
        "       (SELECT MIN(SUB.NOMITE) FROM ZV_SUB SUB WHERE SUB.CODITE = CAST(IVE.EMBORI AS VARCHAR(10)))",
        "       AS \"Embalagem~Original\",",
        "       IVE.VEN_DATHOR AS \"Data/Hora~Venda\", IVE.REDITE AS \"Base reduzida~ICMS\",",
        "       (COALESCE(VEN.VLRLIQ - COALESCE(VEN.SUBSTT, 0), 0)",
        "        * (CASE WHEN VEN.VLRNOT = 0 THEN 0 ELSE IVE.VLRMOV / VEN.VLRNOT END)) + COALESCE(IVE.SUBSTT, 0)",
        "       AS \"Valor Líquido~Proporcional\",",
        "       CASE WHEN IVE.TIP001 = 'M' THEN IVE.TAXICM ELSE 0 END AS \"% ICMS\",",
        "       CASE WHEN IVE.TIP001 = 'S' THEN IVE.TAXISS ELSE 0 END AS \"% ISS\",",
        "       CASE WHEN IVE.TIP001 = 'M' THEN IVE.VLRICM ELSE 0 END AS \"Valor~ICMS\",",
        "       CASE WHEN IVE.TIP001 = 'S' THEN IVE.VLRISS ELSE 0 END AS \"Valor~ISS\",",
        "       MUL.DESMUL AS \"Estoque~Multiplo\",",
        "       IVE.QTDMOV AS \"Qtde\",",
        "       CASE WHEN IVE.QTDMOV = 0 THEN 0 ELSE QTDCONVERTIDA(IVE.CODTAM, IVE.QTDMOV) END AS \"Qtde~Conv.\",",
        "       CASE WHEN IVE.QTDMOV = 0 THEN 0",
        "            ELSE QTDPENDENTE(IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE, IVE.QTDMOV) END AS \"Qtde~Pendente\",",
        "       CASE WHEN IVE.QTDMOV = 0 THEN 0 ELSE QTDENTREGUE(IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE) END AS \"Qtde~Entregue\",",
        "       CASE WHEN IVE.QTDMOV = 0 THEN 0 ELSE QTDDEVOLVIDA(IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE) END AS \"Qtde~Devolvida\",",
        "       COALESCE(IVE.VLRMOV, 0) AS \"Valor~Item\", IVE.EMBQTD AS \"Qtde~Original\",",
        "       IVE.VLRMOV AS \"Valor Item~não Totalizável\", SUBSTR(DTRI.DESDOM, 1, 30) AS \"Tributado\",",
        "       IPR.REFPRO AS \"Referência\", IPR.DESMAT AS \"Descrição\", IPR.ESPMAT AS \"Especificação\",",
        "       IPR.ITEDIV AS \"Divisão\", IPR.ITESUB AS \"Subdivisão\",",
        "       CAST(COALESCE(IVE.NATFIS, NaturezaVenda(VEN.UFLOJA, IVE.ICMTIP, NAT.NATDEN, NAT.NATFOR, VEN.SUBSTT))",
        "            AS CHAR(6)) AS \"CFOP\",",
        "       CASE WHEN NAT.TIPNAT = 'D'",
        "            THEN VEN_ORI.CODFIL || '-' || VEN_ORI.NUMECF || '/' || VEN_ORI.CODSER || VEN_ORI.NUMNOT",
        "            ELSE NotasVinculadas(IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE) END AS VINCULOS,",
        "       CASE WHEN IVE.QTDMOV = 0 THEN 0 ELSE ROUND(IVE.VLRMOV / IVE.QTDMOV, 4) END AS \"Valor~Unitário\",",
        "       IVE.VLRDES, IVE.COMIND,",
        "       COALESCE(IVE.VLRIBP, COALESCE(IVE.VLRIBPFED, 0) + COALESCE(IVE.VLRIBPEST, 0) + COALESCE(IVE.VLRIBPMUN, 0))",
        "       AS VLRIBP,",
        "       IVE.VLRIBPFED, IVE.VLRIBPEST, IVE.VLRIBPMUN, IVE.CODENQ, IVE.PERFCPDES, IVE.VLRICMFCP, IVE.VLRICMDES,",
        "       IVE.VLRICMORI, IVE.BASICMDES, IVE.PERPARICM, IVE.ICMINTDES, IVE.TAXICMDES, IVE.SITIPI, IVE.CODCES,",
        "       PRO.CODNCM, IVE.BAS_II, IVE.VLR_II, IVE.VLRADU, IVE.PERPISCRE, IVE.VLRPISCRE, IVE.PERCOFCRE,",
        "       IVE.VLRCOFCRE, IVE.VLRANT, IVE.TRAIMP, IVE.VLR_CM, IVE.VLRCMG,",
        "       CAST(OIP.DOCIMP || ' - ' || TO_CHAR(OIP.DATOPE, 'DD/MM/YYYY') || ' - ' || OIP.TIPDOC || ' - '",
        "            || DOIP.DESDOM AS VARCHAR(60)) AS DECIMP,",
        "       IPR.MARCA AS MARCA",
    });
}

// Supplies the aliases that ColunasItens selects from, so the two must change together. An item
// without its TV_IPR, ZV_VEN or TD_NAT row disappears from the result; the outer joins keep the
// item and leave their columns null.
void JuncoesItens(TSqlAdd& sql)
{
    // ZV_DOM is joined once for each coded field, under its own alias, with CODARQ and NOMCPO
    // naming the field and the code picking the description. DOIP matches on CODINT where the
    // others use CODCHR. An outer join repeats the item for each row it matches, so a join added
    // here should match one row at most.
    Linhas(sql, {
        "  FROM ZV_IVE IVE",
        " INNER JOIN TV_IPR IPR ON IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT",
        "                      AND IPR.CODCOR = IVE.CODCOR AND IPR.CODTAM = IVE.CODTAM",
        " INNER JOIN ZV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN",
        " INNER JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT",
        "  LEFT OUTER JOIN ZV_PRO PRO ON PRO.FILMAT = IVE.FILMAT AND PRO.CODMAT = IVE.CODMAT",
        "  LEFT OUTER JOIN ZV_DOM DICM ON DICM.CODARQ = 'IVE' AND DICM.NOMCPO = 'ICMTIP' AND DICM.CODCHR = IVE.ICMTIP",
        "  LEFT OUTER JOIN ZV_DOM DVIN ON DVIN.CODARQ = 'IVE' AND DVIN.NOMCPO = 'VINCUL' AND DVIN.CODCHR = IVE.VINCUL",
        "  LEFT OUTER JOIN ZV_DOM DKIT ON DKIT.CODARQ = 'IVE' AND DKIT.NOMCPO = 'SITKIT' AND DKIT.CODCHR = IVE.SITKIT",
        "  LEFT OUTER JOIN ZV_DOM DSIT ON DSIT.CODARQ = 'IVE' AND DSIT.NOMCPO = 'SITMOV' AND DSIT.CODCHR = IVE.SITMOV",
        "  LEFT OUTER JOIN ZV_DOM DEST ON DEST.CODARQ = 'IVE' AND DEST.NOMCPO = 'LANEST' AND DEST.CODCHR = IVE.LANEST",
        "  LEFT OUTER JOIN ZV_DOM DTIP ON DTIP.CODARQ = 'IVE' AND DTIP.NOMCPO = 'TIPPRO' AND DTIP.CODCHR = IVE.TIPPRO",
        "  LEFT OUTER JOIN ZV_DOM DTRI ON DTRI.CODARQ = 'IVE' AND DTRI.NOMCPO = 'TIP001' AND DTRI.CODCHR = IVE.TIP001",
        "  LEFT OUTER JOIN TD_FIL FIL ON FIL.CODFIL = IVE.FILMAT",
        "  LEFT OUTER JOIN TD_MUL MUL ON MUL.CODTAB = IVE.CODMUL",
        "  LEFT OUTER JOIN ZV_USU VDD ON VDD.FILUSU = IVE.FILVDD AND VDD.CODUSU = IVE.CODVDD",
        "  LEFT OUTER JOIN ZV_IOR IOR ON IOR.FILIVE = IVE.CODFIL AND IOR.SEQIVE = IVE.SEQUEN AND IOR.NUMIVE = IVE.NUMITE",
        "  LEFT OUTER JOIN ZV_VEN VEN_ORI ON VEN_ORI.CODFIL = IVE.FILORI AND VEN_ORI.SEQUEN = IVE.NUMORI",
        "  LEFT OUTER JOIN ZV_OIP OIP ON OIP.CODFIL = IVE.FILOIP AND OIP.SEQUEN = IVE.SEQOIP",
        "  LEFT OUTER JOIN ZV_DOM DOIP ON DOIP.CODARQ = 'OIP' AND DOIP.NOMCPO = 'TIPDOC' AND DOIP.CODINT = OIP.TIPDOC",
    });
}

// The kit view's condition on the item's kit role.
QString CondicaoKit(TVisaoKit visao)
{
    // SITKIT is '1' for a kit header, '2' for an ordinary item and '3' for a kit component. With
    // one header, its two components and one ordinary item, Headers gives two rows and Itens
    // three.
    switch (visao) {
    case TVisaoKit::Headers:
        return QStringLiteral("AND IVE.SITKIT IN ('1','2')");
    case TVisaoKit::Impresso:
        // Decided row by row from the item's own IMPKIT: 'T' lets components through, anything
        // else headers. Ordinary items pass either way.
        return QStringLiteral("AND IVE.SITKIT IN ('2', IIF_CHAR_CHAR(IVE.IMPKIT,'T','3','1'))");
    case TVisaoKit::Itens:
        break;
    }
    // Itens arrives here through its break, as would a value outside the enum, so a condition is
    // returned in every case.
    return QStringLiteral("AND IVE.SITKIT IN ('2','3')");
}
} // namespace

void TDmConsultaNota::MontaItens(const QString& filial, const QString& sequencia, TVisaoKit visao)
{
    // Closed first, because the statement is about to be replaced.
    qrDin_Itens->Close();
    TSqlAdd sql(qrDin_Itens, true);
    ColunasItens(sql);
    JuncoesItens(sql);
    // The bracket opened here is closed by the next line, and CondicaoKit starts with AND, so
    // these lines must keep their order.
    sql.AdicionaLinhaValor(QStringLiteral(" where (IVE.CODFIL=:CODFIL"), QStringLiteral("CODFIL"), filial);
    sql.AdicionaLinhaValor(QStringLiteral("   AND IVE.SEQUEN=:SEQUEN)"), QStringLiteral("SEQUEN"), sequencia);
    sql.AdicionaLinha(CondicaoKit(visao));
    sql.AdicionaLinha(QStringLiteral(" ORDER BY IVE.NUMITE"));
    // Must follow the last added line and come before Open, which runs what was put into the
    // query.
    sql.AplicaSql();
    qrDin_Itens->Open();
}

void TDmConsultaNota::AbreParcelas(const QString& filial, const QString& sequencia)
{
    // These columns are added to those of the dictionary. The date comes from a subquery on the
    // instalment's cheque, looked up by FILREC and not CODFIL, and is null unless that cheque has
    // FLGEST 'B' or 'C'. The subquery must find one row at most.
    const QString extras = QStringLiteral(
        "REC.CODFIL, REC.SEQCHE, REC.NUMPAR, REC.SEQUEN AS SEQAUX, REC.SUBPAR AS SUBAUX,\r\n"
        "       (SELECT CHR.PAGAME FROM ZV_CHR CHR WHERE CHR.CODFIL = REC.FILREC AND CHR.SEQUEN = REC.SEQCHE"
        " AND CHR.FLGEST IN ('B','C')) AS \"Data da Baixa\"");
    QString sql;
    // Built before the query is closed, so an abort here leaves qrDin_Parcelas as it was. The
    // condition text also carries the ORDER BY.
    MontaSelectDicionario(QStringLiteral("TV"), QStringLiteral("REC"), extras, QString(),
                          QStringLiteral("REC.CODFIL = :CODFIL AND REC.SEQUEN = :SEQUEN ORDER BY REC.NUMPAR, REC.SUBPAR"), QString(), sql);
    // The text is the same for every note: the values go in as parameters of a closed query.
    qrDin_Parcelas->Close();
    // Text() may end with a line break that sql lacks, so both forms count as equal. An unchanged
    // statement is left in place and only its parameters get new values.
    if (qrDin_Parcelas->SQL().Text() != sql && qrDin_Parcelas->SQL().Text() != sql + QStringLiteral("\r\n")) {
        qrDin_Parcelas->SQL().Clear();
        qrDin_Parcelas->SQL().Add(sql);
    }
    qrDin_Parcelas->ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    qrDin_Parcelas->ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequencia);
    qrDin_Parcelas->Open();
}

void TDmConsultaNota::AbreDetalheCheque(const QString& filial, const QString& sequenciaCheque)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the branch text is
    // not replaced by the cheque's sequence. The quotes stand in the pattern, and both values pass
    // through TextoEntreAspas before going between them.
    AbreConsultaDicionario(QStringLiteral("ZV"), qrDin_Detalhes, QStringLiteral("CHR"),
                           QStringLiteral("CHR.CODFIL='%1' AND CHR.SEQUEN='%2'")
                               .arg(TextoEntreAspas(filial), TextoEntreAspas(sequenciaCheque)));
}

// Joins two lists with UNION ALL: authorisations tied directly to the sale, and those of the
// orders its items came from. Both find the note by the same four-part key.
void TDmConsultaNota::AbreAutorizacoes(const QString& filial, const QString& ecf, const QString& serie,
                                       const QString& numero)
{
    qr_Aut->Close();
    TSqlAdd sql(qr_Aut, true);
    // The suffix keeps the parameter names of the two halves apart: the first uses :CODFIL, the
    // second :CODFIL2, both with the same value.
    auto chave = [&](const QString& sufixo) {
        sql.AdicionaLinhaValor(QStringLiteral(" WHERE VEN.CODFIL = :CODFIL") + sufixo, QStringLiteral("CODFIL") + sufixo, filial);
        sql.AdicionaLinhaValor(QStringLiteral("   AND VEN.NUMECF = :NUMECF") + sufixo, QStringLiteral("NUMECF") + sufixo, ecf);
        sql.AdicionaLinhaValor(QStringLiteral("   AND VEN.CODSER = :CODSER") + sufixo, QStringLiteral("CODSER") + sufixo, serie);
        sql.AdicionaLinhaValor(QStringLiteral("   AND VEN.NUMNOT = :NUMNOT") + sufixo, QStringLiteral("NUMNOT") + sufixo, numero);
    };
    // Shared by both halves because a UNION needs matching columns. CODAUT is user branch and
    // code, as in '001/25'; when both are blank only '/' remains after TRIM and the result is
    // NULL.
    const char* colunas =
        "SELECT CASE WHEN TRIM(AUT.FILUSU||'/'||AUT.CODUSU) = '/' THEN NULL ELSE TRIM(AUT.FILUSU||'/'||AUT.CODUSU) END"
        " AS CODAUT, RES.APEUSU AS APERES, AUT.COMPLE AS COMAUT, AUT.DATOPE AS DATAUT";
    Linhas(sql, {colunas, "  FROM ZV_VEN VEN",
                 " INNER JOIN ZV_AUT AUT ON AUT.CODFIL = VEN.CODFIL AND AUT.SEQVEN = VEN.SEQUEN",
                 " INNER JOIN ZV_USU RES ON RES.FILUSU = AUT.FILUSU AND RES.CODUSU = AUT.CODUSU"});
    chave(QString());
    // Goes from the note to its ZV_IOR rows and from there to the authorisations of each order, by
    // branch, TIPPED and NUMPED.
    Linhas(sql, {"UNION ALL", colunas, "  FROM ZV_VEN VEN",
                 " INNER JOIN ZV_IOR IOR ON IOR.FILIVE = VEN.CODFIL AND IOR.SEQIVE = VEN.SEQUEN",
                 " INNER JOIN ZV_AUT AUT ON AUT.CODFIL = IOR.CODFIL AND AUT.TIPPED = IOR.TIPPED AND AUT.NUMPED = IOR.NUMPED",
                 " INNER JOIN ZV_USU RES ON RES.FILUSU = AUT.FILUSU AND RES.CODUSU = AUT.CODUSU"});
    chave(QStringLiteral("2"));
    // Belongs to the second SELECT only. ZV_IOR has a row per item, so an order with three items
    // on the note would show each authorisation three times; grouping folds them into one. The
    // first expression must stay equal to CODAUT in colunas, and a column added there must be
    // added here as well.
    Linhas(sql, {" GROUP BY CASE WHEN TRIM(AUT.FILUSU||'/'||AUT.CODUSU) = '/' THEN NULL"
                 " ELSE TRIM(AUT.FILUSU||'/'||AUT.CODUSU) END, RES.APEUSU, AUT.COMPLE, AUT.DATOPE"});
    sql.AplicaSql();
    qr_Aut->Open();
}
