/*
 * Audits the database with 21 numbered SELECT checks, each listing rows that need attention, such
 * as negative stock or overdue cheques. The number ties the parts together: SqlChecagem picks the
 * query, Dicas the hint, NosAuditoria the title and its place, and TdmAuditoriaBase keeps one
 * query object per number in m_consultas. Executa runs a check and stores the text of a failed
 * query in m_erros; Estado later derives the result from the query object. MontaResumoAuditoria
 * asks for such states through a callback and turns them into a text summary. A new check needs an
 * entry in each of the three number tables.
 */
#include "zvdaudit.h"

#include "ZVUDataSet.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUZelvarException.h"

#include <QElapsedTimer>

namespace {
inline QString N(const char* t) { return QString::fromUtf8(t); }

// A limit of some days before now: the configured number (or its default), negated.
QString LimiteDias(const char* coluna, int padrao)
{
    // The result is an SQL expression, not a date: with "CFG.DAT_RESERV" and 7 it reads
    // add_day(agora(), cast(coalesce(CFG.DAT_RESERV,7)*-1 as integer)), so an empty setting counts
    // as 7 days. The table alias in coluna must be in scope where the text is inserted.
    return N("add_day(agora(), cast(coalesce(%1,%2)*-1 as integer))").arg(N(coluna)).arg(padrao);
}

// A note's number as a number; NULL when the note's number is not made of digits (such a note
// would otherwise stop the whole check with a conversion error).
QString NumeroNota(const char* alias)
{
    // LTRIM strips leading digits: '123' leaves nothing, NVL turns a NULL length into 0, and the
    // cast gives 123; '12A' leaves 'A', length 1, and the CASE gives NULL. The first test keeps
    // blank numbers away from the cast.
    return N("CASE WHEN LENGTH(TRIM(%1.NUMNOT)) > 0 AND NVL(LENGTH(LTRIM(TRIM(%1.NUMNOT),'0123456789')),0) = 0"
             " THEN CAST(TRIM(%1.NUMNOT) AS NUMERIC) END")
        .arg(N(alias));
}

// One SELECT of the incomplete-registration check per missing datum.
struct TFaltaCadastro {
    // A fixed text carries its own SQL quotes; CFG.CATEG1 has none, so the value of that column is
    // shown instead.
    const char* falta;    // the text of "Falta" (an SQL expression)
    const char* juncoes;  // joins besides ZV_CLI and ZV_CFG
    const char* condicao;
    bool soPessoas;       // only persons (FLGTIP = 0)
    const char* flag;     // the ZV_CFG column that switches the line off with 'F'
};

// The address entry uses a LEFT JOIN so that a client without a ZV_END row is reported; the CEP
// entry uses an INNER JOIN, so the same client is not reported for the CEP as well. FLGNAC 'F'
// requires NOMCID and SIGEST, other values ESTRAN. The phone entry reports only when all four
// number columns are NULL, and the spouse entries apply only to ESTCIV 2 or 5.
const TFaltaCadastro FaltasCadastro[] = {
    {"'Data de Nascimento'", "", "CLI.DATNAS IS NULL", true, "CLI_DATNAS"},
    {"'Sexo'", "", "COALESCE(CLI.CODSEX,0) = 0", true, "CLI_CODSEX"},
    {"'Estado Civil'", "", "COALESCE(CLI.ESTCIV,0) = 0", true, "CLI_ESTCIV"},
    {"CFG.CATEG1", "", "COALESCE(CLI.CATEG1,0) = 0", false, "CLI_CATEG1"},
    {"CFG.CATEG2", "", "COALESCE(CLI.CATEG2,0) = 0", false, "CLI_CATEG2"},
    {"CFG.CATEG3", "", "COALESCE(CLI.CATEG3,0) = 0", false, "CLI_CATEG3"},
    {"'Doc. do Conjuge'", "", "CLI.DOCCON IS NULL AND CLI.ESTCIV IN (2,5)", true, "CLI_DOCCON"},
    {"'Nascimento do Conjuge'", "", "CLI.NASCON IS NULL AND CLI.ESTCIV IN (2,5)", true, "CLI_NASCON"},
    {"'Nome do Conjuge'", "", "CLI.CONJUG IS NULL AND CLI.ESTCIV IN (2,5)", true, "CLI_CONJUG"},
    {"'Segundo documento'", "", "CLI.INSEST IS NULL", true, "CLI_INSEST"},
    {"'Endereço'", "LEFT JOIN ZV_END ENC ON ENC.FILCLI = CLI.FILCLI AND ENC.CODCLI = CLI.CODCLI",
     "ENC.FILCLI IS NULL OR ENC.ENDERE IS NULL"
     " OR (CASE WHEN ENC.FLGNAC = 'F' THEN ENC.NOMCID ELSE ENC.ESTRAN END) IS NULL"
     " OR (CASE WHEN ENC.FLGNAC = 'F' THEN ENC.SIGEST ELSE ENC.ESTRAN END) IS NULL",
     false, "CLI_ENDERE"},
    {"'CEP'", "INNER JOIN ZV_END ENC ON ENC.FILCLI = CLI.FILCLI AND ENC.CODCLI = CLI.CODCLI",
     "ENC.FLGNAC = 'F' AND (ENC.CODCEP IS NULL OR ENC.CODLOG IS NULL)", false, "CLI_CODCEP"},
    {"'Telefone'",
     "LEFT JOIN ZV_END ENC ON ENC.FILCLI = CLI.FILCLI AND ENC.CODCLI = CLI.CODCLI"
     " LEFT JOIN ZV_SPC SPC ON SPC.FILCLI = CLI.FILCLI AND SPC.CODCLI = CLI.CODCLI",
     "CLI.TELCON IS NULL AND CLI.CELCON IS NULL AND ENC.NUMFON IS NULL AND SPC.NUMCEL IS NULL", false, "CLI_NUMFON"},
    {"'Documento'", "", "CLI.NUMDOC IS NULL", false, "USADOC"},
};

// Builds one SELECT per entry of FaltasCadastro, so a client lacking three data gets three lines,
// while UNION merges equal lines that come from several address rows. The SELECTs must keep the
// same five columns in the same order, because UNION matches them by position and ORDER BY 2, 3
// sorts the whole result by the two name columns.
QString SqlCadastrosIncompletos()
{
    QStringList selects;
    for (const TFaltaCadastro& f : FaltasCadastro) {
        // The cross join puts the configuration columns beside each client. It relies on ZV_CFG
        // holding a row; with none, nothing would be listed.
        QString s = N("SELECT CLI.FILCLI || '-' || LTRIM(CLI.CODCLI) \"Código\", CLI.NOMCLI \"Nome / Razão Social\",\n"
                      "       CLI.ULTNOM \"Sobrenome / Nome Fantasia\", CLI.ULTCOM \"Última Venda\", %1 \"Falta\"\n"
                      "  FROM ZV_CLI CLI CROSS JOIN ZV_CFG CFG\n")
                        .arg(N(f.falta));
        // Only the first character is tested, so an entry without joins needs "" and not a null
        // pointer.
        if (*f.juncoes)
            s += N("  ") + N(f.juncoes) + N("\n");
        // Left out are the client that the configuration names in VC_FILCLI and VC_CODCLI, the one
        // with code 0 padded by five blanks, and those whose SIGNAT is negative or NULL. A flag
        // that was not filled reads as 'T', so only an explicit 'F' switches a line off.
        s += N(" WHERE COALESCE(CLI.FILCLI,'') || COALESCE(CLI.CODCLI,'') <> COALESCE(CFG.VC_FILCLI,'') || "
               "COALESCE(CFG.VC_CODCLI,'')\n"
               "   AND CLI.CODCLI <> '     0' AND CLI.SIGNAT >= 0 AND COALESCE(CFG.%1,'T') <> 'F'\n")
                 .arg(N(f.flag));
        if (f.soPessoas)
            s += N("   AND CLI.FLGTIP = 0\n");
        // Without the parentheses, an OR inside the condition would escape the filters joined by
        // AND before it.
        s += N("   AND (") + N(f.condicao) + N(")");
        selects << s;
    }
    return selects.join(N("\nUNION\n")) + N("\nORDER BY 2, 3");
}

// The grade item of a sale item in TV_IPR (alias, item alias).
QString JuncaoIpr(const char* ipr, const char* item)
{
    // The alias lets one query join TV_IPR twice, as SqlVinculadasProduto does with IPO and IPL.
    // Being an inner join, it drops an item whose four keys have no match there.
    return N("INNER JOIN TV_IPR %1 ON %1.FILMAT = %2.FILMAT AND %1.CODMAT = %2.CODMAT AND %1.CODCOR = %2.CODCOR"
             " AND %1.CODTAM = %2.CODTAM")
        .arg(N(ipr), N(item));
}

QString SqlReservasAntigas()
{
    // Two sources share one result: estimates with RESERV 'T', and sale items with LANEST 'R' that
    // no item names as its origin. The first SELECT names the columns for both, so the second must
    // keep their order. Each .arg binds only to the literal it follows, which is why the limit is
    // passed twice. The outer ORDER BY sorts by reservation date, branch and document.
    return N("SELECT * FROM (\n"
             "SELECT ORC.CODFIL \"Filial\", 'Orçamento' \"Tipo\", ORC.NUMPED \"Documento\", ORC.PED_EM \"Reservado Desde\",\n"
             "       IOR.QTDITE \"Quantidade\", IPR.NOMPRO \"Produto\"\n"
             "  FROM ZV_ORC ORC CROSS JOIN ZV_CFG CFG\n"
             " INNER JOIN ZV_USU USU ON USU.FILUSU = ORC.FILVEN AND USU.CODUSU = ORC.CODVEN\n"
             " INNER JOIN ZV_IOR IOR ON IOR.CODFIL = ORC.CODFIL AND IOR.TIPPED = ORC.TIPPED AND IOR.NUMPED = ORC.NUMPED\n"
             " ")
        + JuncaoIpr("IPR", "IOR")
        + N("\n WHERE ORC.RESERV = 'T' AND ORC.FLGEST = 'A' AND IOR.FLGEST = 'A'\n"
            "   AND ORC.PED_EM < %1\n"
            "UNION\n"
            "SELECT IVE.CODFIL, NAT.NATURE, COALESCE(VEN.CODSER,'') || '/' || COALESCE(TRIM(VEN.NUMECF),'') || '-' || COALESCE(TRIM(VEN.NUMNOT),''),\n"
            "       VEN.DATHOR,\n"
            "       IVE.QTDMOV, IPR.NOMPRO\n"
            "  FROM ZV_IVE IVE CROSS JOIN ZV_CFG CFG\n"
            " INNER JOIN ZV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN\n"
            " INNER JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT\n"
            " ")
              .arg(LimiteDias("CFG.DAT_RESERV", 7))
        + JuncaoIpr("IPR", "IVE")
        + N("\n WHERE IVE.LANEST = 'R'\n"
            "   AND NOT EXISTS (SELECT 1 FROM ZV_IVE CON WHERE CON.CODFIL = IVE.FILORI AND CON.NUMORI = IVE.SEQUEN\n"
            "                      AND CON.ITEORI = IVE.NUMITE)\n"
            "   AND IVE.VEN_DATHOR < %1\n"
            ") RES\n"
            "ORDER BY 4, 1, 3")
              .arg(LimiteDias("CFG.DAT_RESERV", 7));
}

QString SqlChequesNaoRecebidos()
{
    // Each FLGEST has its own tolerance after the due date: by default 4 days for 'D', 7 for 'P'
    // and 2 for 'A'. For 'V' the deposits decide: a cheque with NUMDEP 1 due 8 days ago is listed,
    // one with NUMDEP 2 only when it is more than 10 days overdue. The arguments fill %1 to %5 in
    // the order of the conditions, so both must change together. The LEFT JOINs keep cheques
    // without a domain text or a client.
    return N("SELECT CH.CODFIL \"Filial\", CH.DATVEN \"Vencimento\", DOM.DESDOM \"Situação\", CH.CODBCO \"Banco\",\n"
             "       CH.CODAGE \"Agência\", CH.NUMCON \"Conta\", CH.NUMCHE \"Cheque\", CH.VLRCHE \"Valor\",\n"
             "       CH.NUMDEP \"Depósitos\", CH.ALINEA \"Alinea\", CH.NUMDOC \"CPF/CNPJ\",\n"
             "       CASE WHEN CLI.FLGTIP = 0 THEN COALESCE(CLI.NOMCLI,'') || ' ' || COALESCE(CLI.ULTNOM,'')\n"
             "            ELSE CLI.ULTNOM END \"Cliente\"\n"
             "  FROM ZV_CHR CH CROSS JOIN ZV_CFG CFG\n"
             "  LEFT JOIN ZV_DOM DOM ON DOM.CODARQ = 'CHR' AND DOM.NOMCPO = 'FLGEST' AND DOM.CODCHR = CH.FLGEST\n"
             "  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = CH.FILCLI AND CLI.CODCLI = CH.CODCLI\n"
             " WHERE (CH.FLGEST = 'D' AND CH.DATVEN < %1)\n"
             "    OR (CH.FLGEST = 'P' AND CH.DATVEN < %2)\n"
             "    OR (CH.FLGEST = 'V' AND CH.NUMDEP < 2 AND CH.DATVEN < %3)\n"
             "    OR (CH.FLGEST = 'V' AND CH.NUMDEP >= 2 AND CH.DATVEN < %4)\n"
             "    OR (CH.FLGEST = 'A' AND CH.DATVEN < %5)\n"
             " ORDER BY CH.DATVEN, CH.CODFIL, CH.CODBCO, CH.CODAGE, CH.NUMCON, CH.NUMCHE")
        .arg(LimiteDias("CFG.DAT_CHRDEP", 4), LimiteDias("CFG.DAT_CHRDES", 7), LimiteDias("CFG.DAT_CHRDEV1", 7),
             LimiteDias("CFG.DAT_CHRDEV2", 10), LimiteDias("CFG.DAT_CHRPRE", 2));
}

QString SqlVinculadasQuantidade()
{
    // A cancelled item (SITMOV 'C') shows its quantity in QTDCAN and counts 0 as original, so a
    // positive linked quantity is enough to list it. Example: an item of 5 with linked items of -3
    // and -4 gives QTDVIN 7 and is listed; with 2 and 3 it gives 5 and stays out. Cancelled linked
    // items are not summed, and COALESCE turns the NULL sum of an item without links into 0.
    return N("SELECT ITE.CODFIL \"Filial\", ITE.DOCUMENTO \"Documento\", ITE.DATHOR \"Data\", ITE.QTDCAN \"Qtd. Cancelada\",\n"
             "       ITE.QTDORI \"Qtd. Original\", ITE.QTDVIN \"Qtd. Vinculada\", GRA.REFPRO \"Referência\",\n"
             "       CLI.NOMCLI \"Cliente\"\n"
             "  FROM (SELECT VEN.CODFIL, COALESCE(VEN.CODSER,'') || '/' || COALESCE(VEN.NUMECF,'') || '-' || COALESCE(LTRIM(VEN.NUMNOT),'')\n"
             "               DOCUMENTO,\n"
             "               VEN.DATHOR, VEN.FILCLI, VEN.CODCLI, IVE.FILMAT, IVE.CODMAT, IVE.CODCOR, IVE.CODTAM,\n"
             "               CASE WHEN IVE.SITMOV = 'C' THEN IVE.QTDMOV ELSE 0 END QTDCAN,\n"
             "               CASE WHEN IVE.SITMOV = 'C' THEN 0 ELSE IVE.QTDMOV END QTDORI,\n"
             "               (SELECT SUM(ABS(VIN.QTDMOV)) FROM ZV_IVE VIN\n"
             "                 WHERE VIN.CODFIL = IVE.FILORI AND VIN.NUMORI = IVE.SEQUEN AND VIN.ITEORI = IVE.NUMITE\n"
             "                   AND COALESCE(VIN.SITMOV,' ') <> 'C') QTDVIN\n"
             "          FROM ZV_VEN VEN\n"
             "         INNER JOIN ZV_IVE IVE ON IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN\n"
             "         WHERE VEN.VINCUL = 'T') ITE\n"
             " INNER JOIN ZV_GRA GRA ON GRA.FILMAT = ITE.FILMAT AND GRA.CODMAT = ITE.CODMAT AND GRA.CODCOR = ITE.CODCOR\n"
             "       AND GRA.CODTAM = ITE.CODTAM\n"
             "  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = ITE.FILCLI AND CLI.CODCLI = ITE.CODCLI\n"
             " WHERE COALESCE(ITE.QTDVIN,0) > COALESCE(ITE.QTDORI,0)\n"
             " ORDER BY ITE.CODFIL, ITE.DOCUMENTO");
}

QString SqlVinculadasProduto()
{
    // LNK is the linked item and ORI the item it points to through NUMORI and ITEORI; each brings
    // its own note and product name. One differing key is enough to list the pair, so a difference
    // in CODTAM alone counts as divergent.
    return N("SELECT LNK.CODFIL \"Filial\",\n"
             "       COALESCE(VVI.CODSER,'') || '/' || COALESCE(VVI.NUMECF,'') || '-' || COALESCE(LTRIM(VVI.NUMNOT),'') \"Nota Vinculada\",\n"
             "       COALESCE(VOR.CODSER,'') || '/' || COALESCE(VOR.NUMECF,'') || '-' || COALESCE(LTRIM(VOR.NUMNOT),'') \"Nota Original\",\n"
             "       VVI.DATHOR \"Data Vinculo\", VOR.DATHOR \"Data Original\", LNK.QTDMOV \"Qtd. Vinculada\",\n"
             "       ORI.QTDMOV \"Qtd. Original\", IPO.NOMPRO \"Produto Orinal\", IPL.NOMPRO \"Produto Vinculado\"\n"
             "  FROM ZV_IVE LNK\n"
             " INNER JOIN ZV_IVE ORI ON ORI.FILORI = LNK.CODFIL AND ORI.SEQUEN = LNK.NUMORI AND ORI.NUMITE = LNK.ITEORI\n"
             " INNER JOIN ZV_VEN VVI ON VVI.CODFIL = LNK.CODFIL AND VVI.SEQUEN = LNK.SEQUEN\n"
             " INNER JOIN ZV_VEN VOR ON VOR.CODFIL = ORI.CODFIL AND VOR.SEQUEN = ORI.SEQUEN\n"
             " ")
        + JuncaoIpr("IPO", "ORI") + N("\n ") + JuncaoIpr("IPL", "LNK")
        + N("\n WHERE LNK.CODFIL IS NOT NULL AND LNK.NUMORI IS NOT NULL\n"
            "   AND (ORI.FILMAT <> LNK.FILMAT OR ORI.CODMAT <> LNK.CODMAT OR ORI.CODCOR <> LNK.CODCOR\n"
            "        OR ORI.CODTAM <> LNK.CODTAM)\n"
            " ORDER BY VVI.DATHOR");
}

QString SqlEmTransitoAtrasados()
{
    // The limit comes from the note's nature and is 7 when empty; it stands in both the delay
    // column and the filter, so a new default has to change in both. The column counts days beyond
    // the limit: 10 days on the way with a limit of 7 shows 3. The filter also compares the time
    // of day, so a note that left at 08:00 seven days ago appears after 08:00 with a delay of 0.
    return N("SELECT VEN.CODFIL \"Filial Origem\", CLI.FILCLI \"Filial Destino\", VEN.CODSER \"Série\",\n"
             "       VEN.NUMECF \"Sub-Série\", VEN.NUMNOT \"Nota\", VEN.VLRLIQ \"Valor\", PRO.DESMAT \"Produto\",\n"
             "       GRA.REFPRO \"Referência\", CLI.NOMCLI \"Destino\", VEN.DATHOR \"Data Saída\",\n"
             "       CAST(TRUNC(agora()) AS DATE) - CAST(TRUNC(VEN.DATHOR) AS DATE) - COALESCE(NAT.LIMITE,7) \"Dias em Atraso\"\n"
             "  FROM ZV_TRA TRA\n"
             " INNER JOIN ZV_IVE IVE ON IVE.CODFIL = TRA.FILIVE AND IVE.SEQUEN = TRA.SEQIVE AND IVE.NUMITE = TRA.NUMIVE\n"
             " INNER JOIN ZV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN\n"
             " INNER JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT\n"
             " INNER JOIN ZV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI\n"
             " INNER JOIN ZV_GRA GRA ON GRA.FILMAT = IVE.FILMAT AND GRA.CODMAT = IVE.CODMAT AND GRA.CODCOR = IVE.CODCOR\n"
             "       AND GRA.CODTAM = IVE.CODTAM\n"
             " INNER JOIN ZV_PRO PRO ON PRO.FILMAT = IVE.FILMAT AND PRO.CODMAT = IVE.CODMAT\n"
             " WHERE TRA.FILICO IS NULL AND VEN.FLGEST <> 'C'\n"
             "   AND VEN.DATHOR < %1\n"
             " ORDER BY VEN.DATHOR")
        .arg(LimiteDias("NAT.LIMITE", 7));
}

QString SqlVincularAntiga()
{
    // The age limit belongs to the note's nature, so of two notes with the same date only one may
    // be listed. QtdPendente is a database function; an item drops out once it returns 0 or less.
    // A NULL VINCUL reads as 'F' and leaves the note out.
    return N("SELECT VEN.CODFIL \"Filial\",\n"
             "       COALESCE(VEN.CODSER,'') || '/' || COALESCE(VEN.NUMECF,'') || '-' || COALESCE(VEN.NUMNOT,'') \"Nota\",\n"
             "       VEN.DATHOR \"Data\", IVE.QTDMOV \"Qtd. Item\",\n"
             "       QtdPendente(IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE, IVE.QTDMOV) \"Qtd. Pendente\",\n"
             "       IVE.VLRMOV \"Valor Item\", IPR.NOMPRO \"Produto\"\n"
             "  FROM ZV_VEN VEN\n"
             " INNER JOIN ZV_IVE IVE ON IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN\n"
             " INNER JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT\n"
             " ")
        + JuncaoIpr("IPR", "IVE")
        + N("\n WHERE COALESCE(VEN.VINCUL,'F') = 'T'\n"
            "   AND VEN.DATHOR < %1\n"
            "   AND QtdPendente(IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE, IVE.QTDMOV) > 0\n"
            " ORDER BY VEN.DATHOR, VEN.CODFIL, VEN.CODSER, VEN.NUMECF, VEN.NUMNOT")
              .arg(LimiteDias("NAT.LIMITE", 7));
}

// Maps the number of a check to its SQL. The numbers must agree with Dicas and NosAuditoria; one
// outside 1 to 21 gives a null QString.
QString SqlChecagem(int numero)
{
    switch (numero) {
    case 1:
        return N("SELECT IPR.NOMPRO \"Produto\", IPR.REFPRO \"Referência\", SAL.QTDEST \"Quandidade\", MUL.DESMUL \"Estoque\"\n"
                 "  FROM ZV_SAL SAL\n"
                 " INNER JOIN TD_MUL MUL ON MUL.CODTAB = COALESCE(SAL.CODMUL, 0)\n"
                 " ")
            + JuncaoIpr("IPR", "SAL") + N("\n WHERE SAL.QTDEST < 0\n ORDER BY IPR.NOMPRO");
    case 2:
        return N("SELECT NOMPRO \"Produto\", REFPRO \"Referência\"\n"
                 "  FROM TV_IPR\n"
                 " WHERE PRECOV IS NULL OR PRECOV = 0\n"
                 " ORDER BY NOMPRO");
    case 3:
        // The cross join pairs each product with each distinct UFLOJA, so a product with no ZV_IUF
        // row appears once per state: 2 such products and 3 states give 6 lines.
        return N("SELECT PRO.DESMAT || CASE WHEN isnull(COALESCE(PRO.ESPMAT,'')) = 'T' THEN '' ELSE ' - ' || PRO.ESPMAT END \"Produto\",\n"
                 "       UFS.UFLOJA \"UF\", PRO.FILMAT || '-' || LTRIM(PRO.CODMAT) \"Código\", PRO.REFBAS \"Ref. Básica\"\n"
                 "  FROM ZV_PRO PRO\n"
                 " CROSS JOIN (SELECT DISTINCT UFLOJA FROM TD_FIL) UFS\n"
                 "  LEFT JOIN ZV_IUF IUF ON IUF.FILMAT = PRO.FILMAT AND IUF.CODMAT = PRO.CODMAT\n"
                 " WHERE IUF.FILMAT IS NULL\n"
                 " ORDER BY PRO.DESMAT, PRO.ESPMAT");
    case 4:
        return SqlReservasAntigas();
    case 5:
        return SqlCadastrosIncompletos();
    case 6:
        // The LEFT JOIN keeps a title whose error code has no text in ZV_DOM; the raw CODERR is
        // then shown as the reason.
        return N("SELECT TIT.CODFIL \"Filial\", TIT.CODBCO \"Banco\", TIT.NOSNUM \"Nosso Número\",\n"
                 "       COALESCE(DOM.DESDOM, TIT.CODERR) \"Motivo\", TIT.VLRORI \"Valor Original\"\n"
                 "  FROM ZV_TIT TIT\n"
                 "  LEFT JOIN ZV_DOM DOM ON DOM.CODARQ = 'TIT' AND DOM.NOMCPO = 'CODERR' AND DOM.CODCHR = TIT.CODERR\n"
                 " WHERE TIT.FLGEST = 'I'");
    case 7:
        // The first 8 characters of a CNPJ identify the company and the rest the branch and check
        // digits, so an address of another branch of the same company is not listed. A NULL
        // CLI.NUMDOC makes the comparison unknown and keeps the row out.
        return N("SELECT CLI.NOMCLI \"Razão Social\", CLI.ULTNOM \"Nome fantasia\", CLI.NUMDOC \"CNPJ Parceiro\",\n"
                 "       ENC.NUMDOC \"CNPJ Endereço\", CLI.FILCLI || TRIM(CLI.CODCLI) \"Código\"\n"
                 "  FROM ZV_CLI CLI\n"
                 " INNER JOIN ZV_END ENC ON ENC.FILCLI = CLI.FILCLI AND ENC.CODCLI = CLI.CODCLI\n"
                 " WHERE CLI.FLGTIP <> 0 AND ENC.NUMDOC IS NOT NULL\n"
                 "   AND SUBSTR(ENC.NUMDOC,1,8) <> SUBSTR(CLI.NUMDOC,1,8)");
    case 8:
        // The subquery keeps the 8-character roots that occur more than once, and the outer query
        // lists the clients that have them. Sorting by NUMDOC puts the clients of one root next to
        // each other.
        return N("SELECT CLI.NOMCLI \"Razão Social\", CLI.ULTNOM \"Nome fantasia\", CLI.NUMDOC \"CNPJ\",\n"
                 "       CLI.FILCLI || TRIM(CLI.CODCLI) \"Código\"\n"
                 "  FROM ZV_CLI CLI\n"
                 " WHERE CLI.FLGTIP <> 0 AND CLI.NUMDOC IS NOT NULL\n"
                 "   AND SUBSTR(CLI.NUMDOC,1,8) IN (SELECT SUBSTR(DUP.NUMDOC,1,8) FROM ZV_CLI DUP\n"
                 "                                   WHERE DUP.FLGTIP <> 0 AND DUP.NUMDOC IS NOT NULL\n"
                 "                                   GROUP BY SUBSTR(DUP.NUMDOC,1,8) HAVING COUNT(*) > 1)\n"
                 " ORDER BY CLI.NUMDOC");
    case 9:
        // COALESCE keeps one NULL part from making the whole concatenation NULL, as standard SQL
        // would. CODSER '--' is left out of the document: 'A' with CUPFIS '000123' shows
        // 'A-000123', while '--' shows '000123'. Longer results are cut at 10 characters.
        return N("SELECT CODFIL \"Filial\", DATHOR \"Data\",\n"
                 "       SUBSTR(CASE WHEN CODSER = '--' THEN '' ELSE COALESCE(CODSER,'') || '-' END || COALESCE(TRIM(CUPFIS),''),1,10) \"Documento\",\n"
                 "       NUMECF \"ECF\",\n"
                 "       COALESCE(SUBSTR(TIPOPE,1,10),'') || CASE WHEN CODERR IS NOT NULL THEN ',' || CODERR ELSE '' END \"Tipo Transação\",\n"
                 "       TRN_ID \"Número Transação\"\n"
                 "  FROM ZV_LCF\n"
                 " WHERE FLGEST = 'T'");
    case 10:
        return N("SELECT /*+RULE*/ ECF.CUPINI \"Cupom Inicial\", ECF.CUPFIM \"Cupom Final\", ECF.CODFIL \"Filial\",\n"
                 "       ECF.DATOPE \"Data\", SUBSTR(CAST(ECF.CNT_RZ AS VARCHAR(20)),1,10) \"Leitura Z\", ECF.NUMECF \"ECF\"\n"
                 "  FROM TR_ECF ECF\n"
                 " WHERE ECF.DIAFEC IS NULL\n"
                 "   AND ECF.CODFIL IN (SELECT FIL.CODFIL FROM TD_FIL FIL)");
    case 11:
        return N("SELECT CODFIL \"Filial\", NUMECF \"ECF\", DE \"De\", ATE \"Até\", ULTTRN \"Última Transação\"\n"
                 "  FROM TV_FID");
    case 12:
        return SqlVincularAntiga();
    case 13:
        return SqlEmTransitoAtrasados();
    // Example: notes 1, 2, 3, 8 and 9 of one series and sub-series give MENOR 1. Note 1 is not
    // above it and is skipped; 2, 3 and 9 find their predecessors; 8 looks for 7 padded with five
    // blanks, finds nothing and reports 7, while 4 to 6 are not reported. The lookup relies on
    // NUMNOT being stored right-aligned in 6 places. A number not made of digits has a NULL NUMERO
    // and fails the comparison with MENOR.
    case 14:
        // The lowest number of each branch, series and sub-series comes from one pass over the
        // notes (an analytic MIN), not from a look at the whole series for every note. The
        // predecessor is padded to 6 places but never cut: a 7-digit number keeps its digits.
        return N("SELECT VEN.CODFIL \"Filial\", VEN.CODSER \"Série\", VEN.NUMECF \"Sub-Série\", VEN.NUMERO - 1 \"Nota\"\n"
                 "  FROM (SELECT NUM.CODFIL, NUM.CODSER, NUM.NUMECF, NUM.NUMNOT, NUM.NUMERO,\n"
                 "               MIN(NUM.NUMERO) OVER (PARTITION BY NUM.CODFIL, NUM.CODSER, NUM.NUMECF) MENOR\n"
                 "          FROM (SELECT NOT1.CODFIL, NOT1.CODSER, NOT1.NUMECF, NOT1.NUMNOT, %1 NUMERO\n"
                 "                  FROM ZV_VEN NOT1 WHERE NOT1.CODSER NOT IN ('CC','CF')) NUM) VEN\n"
                 " WHERE VEN.NUMECF IS NOT NULL AND VEN.NUMERO > VEN.MENOR\n"
                 "   AND NOT EXISTS (SELECT 1 FROM ZV_VEN ANT\n"
                 "                    WHERE ANT.CODFIL = VEN.CODFIL AND ANT.CODSER = VEN.CODSER\n"
                 "                      AND ANT.NUMNOT = LPAD(CAST(VEN.NUMERO - 1 AS VARCHAR(9)),\n"
                 "                                            GREATEST(LENGTH(CAST(VEN.NUMERO - 1 AS VARCHAR(9))),6),' '))\n"
                 " ORDER BY VEN.CODFIL, VEN.CODSER, VEN.NUMECF, VEN.NUMNOT")
            .arg(NumeroNota("NOT1"));
    case 15:
        return SqlChequesNaoRecebidos();
    // The tolerance is a fixed day here, not a configured limit. The inner join also leaves out
    // receivables whose card is not in TD_CAR.
    case 16:
        // CARTAO is text and CODTAB a number: compared as text, so a CARTAO that is not a number
        // cannot stop the check with a conversion error (a zero-padded '0925' does not match 925).
        return N("SELECT CAR.DESOUT \"Cartão\", REC.CODFIL \"Filial\", REC.DATVEN \"Vencimento\", REC.VLRPAR \"Valor\",\n"
                 "       COALESCE(VEN.CODSER,'') || '/' || COALESCE(VEN.NUMECF,'') || '-' || COALESCE(VEN.NUMNOT,'') \"Nota\"\n"
                 "  FROM ZV_REC REC\n"
                 " INNER JOIN TD_CAR CAR ON CAST(CAR.CODTAB AS VARCHAR(20)) = TRIM(REC.CARTAO)\n"
                 " INNER JOIN ZV_VEN VEN ON VEN.CODFIL = REC.CODFIL AND VEN.SEQUEN = REC.SEQUEN\n"
                 " WHERE REC.CARTAO IS NOT NULL AND REC.FLGEST = 'A'\n"
                 "   AND REC.DATVEN < add_day(agora(), -1)\n"
                 " ORDER BY CAR.DESOUT, REC.CODFIL, REC.DATVEN");
    case 17:
        return N("SELECT CODFIL \"Filial\", NUMECF \"ECF\", DATOPE \"Data\", NUMDOC \"Documentos\", VLRLAN \"Valor\",\n"
                 "       COALESCE(COMPLE,'') || CASE WHEN PLACAS IS NOT NULL THEN ' - Placas:' || PLACAS ELSE '' END \"Complemento\"\n"
                 "  FROM ZV_CCC\n"
                 " WHERE STATUS = 'S'\n"
                 " ORDER BY CODFIL, NUMECF, DATOPE");
    case 18:
        // An instalment with FLGEST 'X' is listed only when no row of the same NUMPAR has a higher
        // SUBPAR: if SUBPAR 1 is 'X' and SUBPAR 2 exists, nothing is shown for SUBPAR 1. Cancelled
        // notes and those not later than the fixed start date are left out.
        return N("SELECT VEN.CODFIL filial, VEN.CODSER serie, VEN.NUMECF ecf, VEN.NUMNOT nota, VEN.DATHOR Data_Hora,\n"
                 "       REC.NUMPAR Parcela, REC.SUBPAR SubParcela, REC.DATVEN Vencimento, REC.PAGAME Estorno,\n"
                 "       REC.VLRPAR Valor, CLI.NOMCLI Cliente\n"
                 "  FROM ZV_REC REC\n"
                 " INNER JOIN ZV_VEN VEN ON VEN.CODFIL = REC.CODFIL AND VEN.SEQUEN = REC.SEQUEN\n"
                 "  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI\n"
                 " WHERE REC.FLGEST = 'X' AND VEN.FLGEST <> 'C'\n"
                 "   AND VEN.DATHOR > TO_DATE('01/01/2003','DD/MM/YYYY')\n"
                 "   AND NOT EXISTS (SELECT 1 FROM ZV_REC SUB\n"
                 "                    WHERE SUB.CODFIL = REC.CODFIL AND SUB.SEQUEN = REC.SEQUEN\n"
                 "                      AND SUB.NUMPAR = REC.NUMPAR AND SUB.SUBPAR > REC.SUBPAR)\n"
                 " ORDER BY VEN.DATHOR");
    case 19:
        return SqlVinculadasQuantidade();
    case 20:
        return SqlVinculadasProduto();
    case 21:
        // Three groups are listed: notes not cancelled whose FLGNFE is not '1'; notes with FLGNFE
        // '8' whatever their FLGEST; and cancelled notes with FLGNFE '0' or '2', or with '1' and
        // no FILEST. A NULL FLGNFE makes each of these comparisons unknown, so such a note is not
        // listed. The inner joins also require the note's user and client to exist.
        return N("SELECT VEN.CODFIL \"Filial\", VEN.CODSER \"Série\", VEN.NUMECF \"Sub-Série\",\n"
                 "       %1 \"Nota\", VEN.DATHOR \"Data Venda\", DES.DESDOM \"Situação da Nota\",\n"
                 "       DNF.DESDOM \"Situação da NFe\", CLI.NOMCLI \"Cliente\"\n"
                 "  FROM ZV_VEN VEN\n"
                 " INNER JOIN TD_SER SER ON SER.CODSER = VEN.CODSER\n"
                 " INNER JOIN ZV_USU USU ON USU.CODUSU = VEN.CODUSU AND USU.FILUSU = VEN.FILUSU\n"
                 " INNER JOIN ZV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI\n"
                 "  LEFT JOIN ZV_DOM DNF ON DNF.CODARQ = 'VEN ' AND DNF.NOMCPO = 'FLGNFE' AND DNF.CODCHR = VEN.FLGNFE\n"
                 "  LEFT JOIN ZV_DOM DES ON DES.CODARQ = 'VEN ' AND DES.NOMCPO = 'FLGEST' AND DES.CODCHR = VEN.FLGEST\n"
                 " WHERE SER.MODNOT = '55'\n"
                 "   AND ((VEN.FLGEST <> 'C' AND VEN.FLGNFE <> '1')\n"
                 "        OR VEN.FLGNFE = '8'\n"
                 "        OR (VEN.FLGEST = 'C' AND (VEN.FLGNFE IN ('0','2') OR (VEN.FLGNFE = '1' AND VEN.FILEST IS NULL))))\n"
                 " ORDER BY VEN.DATHOR")
            .arg(NumeroNota("VEN"));
    default:
        return QString();
    }
}

// Indexed by check number, so a text added or removed in the middle moves each later hint to the
// wrong check; slot 0 only fills the place before check 1. Adjacent literals join into one hint,
// so a forgotten comma merges two hints without a compile error.
const char* const Dicas[22] = {
    "",
    "Para que não ocorra que uma venda não seja concluída em função de não haver estoque, o sistema permite que o "
    "estoque fique negativo. Normalmente está ocorrência é um erro administrativo que deve ser verificado.\r\n"
    "Para isto certifique-se que os lançamentos estão corretos consultando a movimentação do produto.",
    "",
    "Produtos sem alíquota de ICMS não poderão ser vendidos. ",
    "Produtos reservados podem impedir a sua venda.\r\n"
    "Configure no programa de configuração a quantidade máxima de dias aceitável para as reservas.",
    "Configure no programa de configuração quais dados do cadastro de parceiros são obrigatórios ou desejáveis.",
    "Configure os itens faltantes na tela de configuração de CNAB e depois utilize a tela de manutenção de títulos "
    "para reprocessar o título.",
    "Filiais devem ser cadastradas como endereços da matriz e não como outro cliente. Os cadastros já efetuados "
    "devem ser corrigidos unindo-os pelo programa de utilitários do sistema.",
    "Parceiros da mesma empresa (mesma raiz de CNPJ) estão cadastrados mais de uma vez. Uma filial deve ser "
    "cadastrada como endereço da matriz; una os cadastros repetidos pelo programa de utilitários do sistema.",
    "Procure as causas e as soluções com a equipe técnica interna ou com o suporte do fabricante.\r\n"
    "Estas transações não processadas causam inconsistências em diversos relatórios, por isso devem ser "
    "resolvidas antes da emissão dos relatórios.",
    "Verifique se as transações inválidas (item anterior) explicam o dia não ter sido fechado.\r\n"
    "Caso contrário, verifique se o servidor do ponto de venda não está fora do ar ou mal configurado.",
    "Toda transação do ponto de venda possui um número sequencial.\r\n"
    "Estes saltos na numeração são transações que a base de dados não processou; o arquivo de registro do "
    "programa do ponto de venda informa a causa.",
    "Estas notas deveriam ter a sua nota vinculada, que não foi emitida.\r\n"
    "No programa de configuração, defina por natureza os dias aceitáveis para aguardar a nota vinculada.",
    "Estes produtos não foram recebidos pela filial de destino nem cancelados.\r\n"
    "No programa de configuração, defina na tabela de naturezas os dias aceitáveis para aguardar a entrada da "
    "transferência.",
    "Saltos em número de documento fiscal devem ser investigados pois podem representar tentativas de burlar o "
    "sistema. Certifique de que o documento não foi efetivamente impresso. \r\n"
    "Esta auditoria apresenta apenas o número imediatamente anterior ao próximo número encontrado. Por exemplo, "
    "caso existam os documentos 1, 2, 3, 8, 9 e 10, faltando os documentos 4, 5 6 e 7, então esta auditoria "
    "apresentará o documento 7 como faltante.",
    "",
    "",
    "",
    "",
    "Notas vinculadas cujas notas originais apresentam quantidades menores ou estão canceladas. O programa do ponto "
    "de venda não permite esta situação, mas alterações feitas diretamente na base de dados podem causá-la; "
    "verifique os procedimentos administrativos e solicite uma validação ao fabricante ou ao seu representante.",
    "As notas vinculadas possuem produtos diferentes dos produtos das notas originais. O programa do ponto de venda "
    "não permite esta situação; verifique se a base de dados não foi alterada indevidamente.",
    "Atualize a situação da NF-e pelo menu Principal, Vendas\\Títulos, \"Atualização de Status de NF-e\".",
};
}  // namespace

// The static list is built on the first call and then shared, so the returned reference stays
// valid. -1 marks a heading for the checks that follow it. The order here is the order of the
// summary, not that of the numbers; each number from 1 to 21 appears once, and a check left out
// here would be missing from the summary.
const QList<TNoAuditoria>& NosAuditoria()
{
    static const QList<TNoAuditoria> nos = {
        {-1, N("Produtos")},
        {13, N("Em Trânsito Atrasados")},
        {1, N("Estoques Negativos")},
        {2, N("Sem Preço Varejo")},
        {3, N("Sem Alíquota Impostos")},
        {4, N("Reservas Antigas")},
        {-1, N("Clientes")},
        {5, N("Cadastros Incompletos")},
        {7, N("Endereços com CNPJ divergente")},
        {8, N("Filiais cadastradas como clientes")},
        {6, N("Títulos Inconsistentes")},
        {-1, N("CheckOuts")},
        {10, N("Dias Não Fechados")},
        {9, N("Transações Inválidas")},
        {11, N("Transações Inexistentes")},
        {-1, N("Notas Fiscais Emitidas")},
        {12, N("A Vincular Antiga")},
        {14, N("Números Inexistentes")},
        {21, N("Inconsistências da NFe")},
        {19, N("Vinculadas Qtd. Inconsistentes")},
        {20, N("Vinculadas Prod. Divergentes")},
        {-1, N("A Receber")},
        {16, N("Cartão de Crédito a Receber")},
        {15, N("Cheques Não Recebidos")},
        {17, N("Conta Corrente Suspensa")},
        {18, N("Parcelas ausentes")},
    };
    return nos;
}

QString SqlAuditoria(int numero) { return SqlChecagem(numero); }

// The bounds keep the index inside Dicas, so a heading's -1 gives an empty hint. They have to grow
// together with the array.
QString DicaAuditoria(int numero) { return numero >= 1 && numero <= 21 ? N(Dicas[numero]) : QString(); }

QString InstrucoesAuditoria()
{
    return N("1 - Dê um duplo clique no item da lista para auditá-lo, ou utilize o botão Todos para auditar todos os "
             "itens de uma só vez.\n\n"
             "2 - Clicando em um item já auditado, os seus dados são apresentados.\n\n"
             "3 - Na grade apresentada após a auditoria do item, o ícone do seu título exporta os dados para diversos "
             "formatos.\n\n"
             "4 - O botão Instruções apresenta novamente esta página.\n\n"
             "5 - O botão Resumo apresenta um resumo da auditoria.");
}

// MontaResumoAuditoria skips the first two lines, the empty one and the heading, with mid(2), so a
// change to them has to be made there too. The SQL keeps its line breaks, each line indented by
// five blanks.
QStringList TextoErroAuditoria(const QString& mensagem, const QString& sql)
{
    QStringList linhas{QString(), N("Falha na busca das informações:"), mensagem};
    for (const QString& l : sql.split(QLatin1Char('\n')))
        linhas << N("     ") + l;
    return linhas;
}

// Walks NosAuditoria in order and asks estado about each check; headings are written without
// asking. Error texts are gathered in r.erros and appended after the list, so that long SQL texts
// do not break it up. No check has to have been run before.
TResumoAuditoria MontaResumoAuditoria(const std::function<TEstadoAuditoria(int)>& estado, const QDateTime& quando)
{
    TResumoAuditoria r;
    r.texto << QString() << N("AUDITORIA DE BASE DE DADOS:") << N("--------------------------") << QString();
    for (const TNoAuditoria& no : NosAuditoria()) {
        if (no.numero < 0) {
            r.texto << no.titulo + N(":");
            continue;
        }
        const TEstadoAuditoria e = estado(no.numero);
        QString linha = N("   ") + no.titulo;
        switch (e.situacao) {
        case TSituacaoAuditoria::NaoAvaliado: linha += N(": Não avaliado."); break;
        case TSituacaoAuditoria::SemOcorrencia: linha += N(": Não há ocorrência deste item."); break;
        case TSituacaoAuditoria::ComOcorrencias: linha += N(": %1 Ocorrência(s).").arg(e.linhas); break;
        case TSituacaoAuditoria::Erro:
            linha += N(": Erro na avaliação.");
            r.erros << no.titulo.toUpper() + N(": ");
            // Leaves the message and the SQL, without the empty line and heading of
            // TextoErroAuditoria; a list of two lines or fewer adds nothing.
            r.erros << e.erro.mid(2);
            break;
        }
        r.texto << linha;
    }
    if (!r.erros.isEmpty())
        r.texto << QString() << N("ERROS NA BUSCA DOS DADOS:") << N("------------------------") << QString() << r.erros;
    r.texto << QString() << N("----------------------------------")
            << N("Auditado em ") + quando.toString(N("dd/MM/yyyy")) + N(", as ") + quando.toString(N("hh:mm:ss"));
    return r;
}

TdmAuditoriaBase::TdmAuditoriaBase(QObject* dono) : QObject(dono) { setObjectName(N("dmAuditoriaBase")); }

TdmAuditoriaBase::~TdmAuditoriaBase() = default;

// Runs a check once: while its query stays in m_consultas, another call answers JaExecutado, even
// if the first one failed. An error derived from std::exception while opening the query becomes a
// return value and does not reach the caller.
TdmAuditoriaBase::TExecucao TdmAuditoriaBase::Executa(int numero, qint64* milissegundos)
{
    if (m_consultas.contains(numero))
        return TExecucao::JaExecutado;
    auto* q = new TZQuery(nullptr, this);
    q->Name = N("Query%1").arg(numero);
    q->SQL().Add(SqlAuditoria(numero));
    // Registered before it runs, so that Estado finds a failed check too and reads its closed
    // query as an error.
    m_consultas.insert(numero, q);
    m_maior = qMax(m_maior, numero);
    // ProcessaTitulos has to finish before the query of check 6 opens. If it throws, the query
    // stays closed and nothing is stored in m_erros here.
    if (numero == 6) {
        try {
            ProcessaTitulos();  // shows its own message when it fails
        } catch (...) {
            return TExecucao::ProcessamentoFalhou;
        }
    }
    // Started after ProcessaTitulos, so the time covers only the opening of the query. When that
    // fails, milissegundos is left unwritten.
    QElapsedTimer relogio;
    relogio.start();
    try {
        q->Open();
    } catch (const std::exception& e) {
        // Closing makes Active() false, which is how Estado tells a failed check from one without
        // rows.
        q->Close();
        m_erros.insert(numero, TextoErroAuditoria(MensagemExcecao(e), SqlAuditoria(numero)));
        return TExecucao::Falhou;
    }
    if (milissegundos)
        *milissegundos = relogio.elapsed();
    return TExecucao::Executado;
}

// Derives the state from the query object, not from a stored flag: no object leaves the default
// state, a closed one means an error, and an open one is judged by its row count. Closing a
// registered query elsewhere would therefore turn its result into an error.
TEstadoAuditoria TdmAuditoriaBase::Estado(int numero) const
{
    TEstadoAuditoria e;
    TZQuery* q = Consulta(numero);
    if (!q)
        return e;
    if (!q->Active()) {
        e.situacao = TSituacaoAuditoria::Erro;
        e.erro = TextoErro(numero);
        return e;
    }
    e.linhas = q->RecordCount();
    e.situacao = e.linhas == 0 ? TSituacaoAuditoria::SemOcorrencia : TSituacaoAuditoria::ComOcorrencias;
    return e;
}

void TdmAuditoriaBase::AtualizaSequenciaTransacoes()
{
    // Sets LIDPOS to 'T' where the next TRN_ID of the same CODFIL and NUMECF exists. With 1, 2 and
    // 4 recorded as 'F', 1 becomes 'T' while 2 and 4 stay 'F'; once 3 arrives, the next call turns
    // 2 to 'T'. Rows already 'T' are not examined again. The subquery may return one row at most,
    // so two successors with the same three keys would make the statement fail, and that error
    // reaches the caller.
    ConexaoPadrao()->ExecSQL(
        N("UPDATE ZV_LID SET LIDPOS = COALESCE((SELECT CAST('T' AS CHAR(1)) FROM ZV_LID PRX\n"
          "                                      WHERE PRX.CODFIL = ZV_LID.CODFIL AND PRX.NUMECF = ZV_LID.NUMECF\n"
          "                                        AND PRX.TRN_ID = ZV_LID.TRN_ID + 1), 'F')\n"
          " WHERE LIDPOS = 'F'"));
}
