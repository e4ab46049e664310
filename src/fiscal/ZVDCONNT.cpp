/*
 * Holds the queries behind the consultation and maintenance of a sale's note, its printed report
 * included, together with the statements that write the edits back. The constructor builds them in
 * groups and opens none. AbreNota is the entry by branch and sequence: it looks up the note's key,
 * passes it to AbreVenda and then loads the correction letters through AbreCartas; the other
 * queries are left for their users to bind and open. One shared instance is reached through
 * DmConsultaNota, but separate instances with a connection of their own can exist beside it.
 */
#include "ZVDCONNT.h"

#include "ZVUDataSet.h"
#include "ZVUDicionario.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUUpSQL.h"

// Null until CriaDmConsultaNota first runs, and null again once that instance is destroyed. The
// constructor does not set it, so an instance created directly never becomes the shared one.
TDmConsultaNota* DmConsultaNota = nullptr;

TDmConsultaNota* CriaDmConsultaNota()
{
    // The pointer is assigned only after the constructor has returned, so code run during
    // construction must not rely on DmConsultaNota.
    if (!DmConsultaNota)
        DmConsultaNota = new TDmConsultaNota();
    return DmConsultaNota;
}

// Going through CriaDmConsultaNota reuses an instance that was already made on demand instead of
// creating a second one. The object handed to the lambda is ignored.
static TRegistraCriacaoInicial s_registro(200, "DmConsultaNota", [](QObject*) -> QObject* { return CriaDmConsultaNota(); });

namespace {
// Adds each text as one line of the statement and never clears what is there, so a statement can
// be put together in several calls, as the instalment columns of the report are. The texts are
// decoded as UTF-8 because some carry accents, such as 'Não'.
void Linhas(TZQuery* q, std::initializer_list<const char*> linhas)
{
    for (const char* l : linhas)
        q->SQL().Add(QString::fromUtf8(l));
}
// The same for the statement lists of an update object, which are handed over by reference.
void Linhas(TZStrings& s, std::initializer_list<const char*> linhas)
{
    for (const char* l : linhas)
        s.Add(QString::fromUtf8(l));
}
} // namespace

// The connection is stored in the initialiser list because Nova, used by the Cria methods below,
// gives it to each query it creates.
TDmConsultaNota::TDmConsultaNota(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("DmConsultaNota"));
    CriaVenda();
    CriaDetalhes();
    CriaContaCorrente();
    CriaEnderecos();
    CriaCartas();
    CriaRelatorio();
    CriaRelatorioItens();
}

TDmConsultaNota::~TDmConsultaNota()
{
    // Only the shared instance may reset the pointer; destroying a separate one must leave the
    // shared module reachable.
    if (DmConsultaNota == this)
        DmConsultaNota = nullptr;
}

// Creates a query on the module's connection with the module as owner, and gives it the same name
// in the Qt property and in its own Name field. The name is read as Latin-1, so keep it plain
// ASCII.
TZQuery* TDmConsultaNota::Nova(const char* nome)
{
    auto* q = new TZQuery(m_conexao, this);
    q->setObjectName(QString::fromLatin1(nome));
    q->Name = q->objectName();
    return q;
}

// The note: VEN.* and the computed columns. The series' model comes first so that MODNOT
// names it (the sale row has a MODNOT column of its own, read after it).
void TDmConsultaNota::CriaVenda()
{
    // The sale is found by what identifies the printed note (branch, NUMECF, series, number and
    // CNT_RO, null counting as 0), not by its sequence. User, seller, payment plan, customer,
    // nature, series and CODCTR are inner joins: if one is missing, the sale is not returned at
    // all. Addresses, vehicle and the GUI customer are optional. The cross join brings SISDFE and
    // repeats the sale for each row of ZV_CFG.
    Venda = Nova("Venda");
    // The rows come from a join, so edits are cached and written by the statement of upVenda
    // instead of directly.
    Venda->CachedUpdates = true;
    // DESCONTO_VAL is what remains of the net value without its extras, less VLRNOT: VLRLIQ 103,
    // VLRSEG 3, VLRFRE 10 and VLRNOT 100 give -10, and DESCONTO_PER -10 percent, so a discount is
    // negative and a surcharge positive. The divisions are guarded against a zero VLRNOT or
    // VLRLIQ. TIPO_DEVOLUCAO compares quantities sold and returned: 5 sold with -5 returned is
    // 'totalmente', with -2 'parcialmente', and without returned items it is null.
    Linhas(Venda, {
        "SELECT SER.MODNOT AS MODNOT, VEN.*,",
        "       CASE WHEN TRIM(ENE.ENDERE) = '' THEN NULL",
        "            ELSE ENE.ENDERE || ', ' || ENE.NUMERO || ' - ' || COALESCE(ENE.COMPLE, '') END AS ENDERE_ENT,",
        "       ENE.BAIRRO AS ENT_BAIRRO, ENE.NOMCID AS ENT_CIDADE, ENE.NUMERO AS ENT_NUMERO, ENE.SIGEST AS ENT_ESTADO,",
        "       ENE.LOCTRA AS ENT_PONTO, ENE.COMPLE AS ENT_COMPLE, ENE.ENDERE AS ENT_ENDERECO,",
        "       CASE WHEN TRIM(ENE.CODCEP) IS NULL THEN NULL ELSE ENE.CODCEP || '-' || ENE.CODLOG END AS ENT_CEP,",
        "       COALESCE(VEN.VLRSEG, 0) AS VLRSEG1, COALESCE(VEN.VLRFRE, 0) AS VLRFRE1,",
        "       COALESCE(VEN.BASUBS, 0) AS BASUBS1, COALESCE(VEN.SUBSTT, 0) AS SUBSTT1,",
        "       VEN.FILVEN || VEN.CODVEN AS USUVEN, VEN.FILVDP || VEN.CODVDP AS USUVENP,",
        "       VEN.FILVDP AS OLD_FILVDP, VEN.CODVDP AS OLD_CODVDP, VEN.FILVEN AS OLD_FILVEN, VEN.CODVEN AS OLD_CODVEN,",
        "       VEN.CMSIND AS OLD_CMSIND, VEN.FILGUI AS OLD_FILGUI, VEN.CODGUI AS OLD_CODGUI,",
        "       CASE WHEN VEN.VLRLIQ = 0 THEN 0 ELSE COALESCE(VEN.CMSIND, 0) / VEN.VLRLIQ * 100 END AS CMSIND_PER,",
        "       USU.APEUSU, VDD.APEUSU AS APEVEN, PLA.APEPGT, CLI.NOMCLI, CLI.ULTNOM,",
        "       COALESCE(VEN.DOCNFP, 'NULL') AS OLD_DOCNFP, NAT.NATURE,",
        "       CASE WHEN COALESCE(VEN.VLRNOT, 0) <> 0",
        "            THEN VEN.VLRLIQ - COALESCE(VEN.VLRSEG, 0) - COALESCE(VEN.OUTTAX, 0) - COALESCE(VEN.VLRFRE, 0)",
        "                 - COALESCE(VEN.SUBSTT, 0) - VEN.VLRNOT",
        "            ELSE 0 END AS DESCONTO_VAL,",
        "       CASE WHEN COALESCE(VEN.VLRNOT, 0) <> 0",
        "            THEN (VEN.VLRLIQ - COALESCE(VEN.VLRSEG, 0) - COALESCE(VEN.OUTTAX, 0) - COALESCE(VEN.VLRFRE, 0)",
        "                  - COALESCE(VEN.SUBSTT, 0) - VEN.VLRNOT) / VEN.VLRNOT * 100",
        "            ELSE 0 END AS DESCONTO_PER,",
        "       (SELECT COALESCE(SUM(IMP.VLR001), 0) FROM ZV_IVE IMP",
        "         WHERE IMP.CODFIL = VEN.CODFIL AND IMP.SEQUEN = VEN.SEQUEN AND IMP.TIP001 = 'M') AS VALOR_ICMS,",
        "       (SELECT COALESCE(SUM(IMP.TAX002), 0) FROM ZV_IVE IMP",
        "         WHERE IMP.CODFIL = VEN.CODFIL AND IMP.SEQUEN = VEN.SEQUEN AND IMP.TIP001 = 'M') AS VALOR_IPI,",
        "       CASE WHEN VEN.EMIDES = 'T' THEN 1 ELSE 2 END AS FREPOR,",
        "       CASE WHEN VEN.UFLOJA = 'T' THEN NAT.NATDEN ELSE NAT.NATFOR END AS CFOP,",
        "       CASE WHEN VEN.UFLOJA = 'F' THEN NAT.NATFOR ELSE NAT.NATDEN END AS NATUREZA,",
        "       CASE TipoVenda(VEN.CODFIL, VEN.SEQUEN) WHEN '+' THEN 'S' WHEN '-' THEN 'E' ELSE 'T' END AS TIPOVENDA,",
        "       TEE.DESEND AS DESENT, TEF.DESEND AS DESFAT, TEC.DESEND AS DESCOB,",
        "       VXP.PLACAS, VXP.QTD_KM,",
        "       CASE WHEN NOT EXISTS (SELECT 1 FROM ZV_IVE DEV",
        "                              WHERE DEV.FILORI = VEN.CODFIL AND DEV.NUMORI = VEN.SEQUEN AND DEV.QTDMOV < 0",
        "                                AND DEV.SITKIT IN ('2', '3') AND DEV.SITMOV <> 'C') THEN NULL",
        "            WHEN COALESCE((SELECT SUM(VND.QTDMOV) FROM ZV_IVE VND",
        "                            WHERE VND.CODFIL = VEN.CODFIL AND VND.SEQUEN = VEN.SEQUEN AND VND.QTDMOV > 0",
        "                              AND VND.SITKIT IN ('2', '3') AND VND.SITMOV <> 'C')",
        "                         - ABS((SELECT SUM(DEV.QTDMOV) FROM ZV_IVE DEV",
        "                                 WHERE DEV.FILORI = VEN.CODFIL AND DEV.NUMORI = VEN.SEQUEN AND DEV.QTDMOV < 0",
        "                                   AND DEV.SITKIT IN ('2', '3') AND DEV.SITMOV <> 'C')), 0) = 0",
        "            THEN 'Devolvida totalmente' ELSE 'Devolvida parcialmente' END AS TIPO_DEVOLUCAO,",
        "       CASE VEN.IMPEST WHEN 'P' THEN 'Estornada Não Impressa' WHEN 'I' THEN 'Estornada Impressa' END AS TIPO_ESTORNO,",
        "       GUI.NOMCLI AS GUI_NOMCLI, GUI.ULTNOM AS GUI_ULTNOM, CTR.DESCTR, CFG.SISDFE",
        "  FROM ZV_VEN VEN",
        " INNER JOIN ZV_USU USU ON USU.FILUSU = VEN.FILUSU AND USU.CODUSU = VEN.CODUSU",
        " INNER JOIN ZV_USU VDD ON VDD.FILUSU = VEN.FILVEN AND VDD.CODUSU = VEN.CODVEN",
        " INNER JOIN ZV_PLA PLA ON PLA.FILPGT = VEN.FILPGT AND PLA.CODPGT = VEN.CODPGT",
        " INNER JOIN ZV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI",
        " INNER JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT",
        " INNER JOIN TD_SER SER ON SER.CODSER = VEN.CODSER",
        " INNER JOIN TD_CTR CTR ON CTR.CODTAB = VEN.CODCTR",
        "  LEFT OUTER JOIN ZV_END ENE ON ENE.FILCLI = VEN.FILCLI AND ENE.CODCLI = VEN.CODCLI",
        "                            AND ENE.CODFIL = VEN.FILENT AND ENE.NUMEND = VEN.ENDENT",
        "  LEFT OUTER JOIN ZV_END ENF ON ENF.FILCLI = VEN.FILCLI AND ENF.CODCLI = VEN.CODCLI",
        "                            AND ENF.CODFIL = VEN.FILFAT AND ENF.NUMEND = VEN.ENDFAT",
        "  LEFT OUTER JOIN ZV_END ENC ON ENC.FILCLI = VEN.FILCLI AND ENC.CODCLI = VEN.CODCLI",
        "                            AND ENC.CODFIL = VEN.FILCOB AND ENC.NUMEND = VEN.ENDCOB",
        "  LEFT OUTER JOIN TD_END TEE ON TEE.CODTAB = ENE.TIPEND",
        "  LEFT OUTER JOIN TD_END TEF ON TEF.CODTAB = ENF.TIPEND",
        "  LEFT OUTER JOIN TD_END TEC ON TEC.CODTAB = ENC.TIPEND",
        "  LEFT OUTER JOIN ZV_VXP VXP ON VXP.CODFIL = VEN.CODFIL AND CAST(VXP.SEQUEN AS VARCHAR(10)) = TRIM(VEN.SEQUEN)",
        "  LEFT OUTER JOIN ZV_CLI GUI ON GUI.FILCLI = VEN.FILGUI AND GUI.CODCLI = VEN.CODGUI",
        " CROSS JOIN ZV_CFG CFG",
        " WHERE VEN.CODFIL = :CODFIL",
        "   AND VEN.NUMECF = :NUMECF",
        "   AND VEN.CODSER = :CODSER",
        "   AND VEN.NUMNOT = :NUMNOT",
        "   AND COALESCE(VEN.CNT_RO, 0) = :CNT_RO",
    });
    // The only columns of the sale the maintenance writes.
    upVenda = new TZELVARUpdateSQL(this);
    upVenda->setObjectName(QStringLiteral("upVenda"));
    // An edit to a column not listed here is not stored, so a new editable field has to be added
    // to this statement as well. The row is located by the key as it was read. No insert or delete
    // statement is given, which limits the object to changing existing sales.
    Linhas(upVenda->ModifySQL(), {
        "UPDATE ZV_VEN SET FILCLI = :FILCLI, CODCLI = :CODCLI, IMPRIM = :IMPRIM, FILENT = :FILENT, ENDENT = :ENDENT,",
        "       FILCOB = :FILCOB, ENDCOB = :ENDCOB, FILFAT = :FILFAT, ENDFAT = :ENDFAT, FILVEN = :FILVEN,",
        "       CODVEN = :CODVEN, DOCNFP = :DOCNFP, OBSERV = :OBSERV, OBSFIS = :OBSFIS, FILVDP = :FILVDP,",
        "       CODVDP = :CODVDP, FILGUI = :FILGUI, CODGUI = :CODGUI, CMSIND = :CMSIND, CHAVEA = :CHAVEA,",
        "       CODCTR = :CODCTR, SIGNAT = :SIGNAT, PROAUT = :PROAUT, DATAUT = :DATAUT, PROCAN = :PROCAN,",
        "       DATCAN = :DATCAN, NUMNFS = :NUMNFS, CHVCAN = :CHVCAN, SATCAN = :SATCAN",
        " WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN",
    });
    Venda->SetUpdateObject(upVenda);

    // Only the name, the cache and the update statement are set here. A SELECT put in later must
    // bring the seller, CODENQ, CODCES and the three key columns, because up_ive takes its
    // parameters from them.
    qrDin_Itens = Nova("qrDin_Itens");
    qrDin_Itens->CachedUpdates = true;
    up_ive = new TZELVARUpdateSQL(this);
    up_ive->setObjectName(QStringLiteral("up_ive"));
    // The key is bound from the current values, not the OLD_ ones, so CODFIL, SEQUEN and NUMITE
    // must stay untouched while an item is edited.
    Linhas(up_ive->ModifySQL(), {
        "UPDATE ZV_IVE SET FILVDD = :FILVDD, CODVDD = :CODVDD, CODENQ = :CODENQ, CODCES = :CODCES",
        " WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN AND NUMITE = :NUMITE",
    });
    qrDin_Itens->SetUpdateObject(up_ive);
}

// Instalments, cheques, user-defined columns, series, customer search, log, billed sales,
// operations, indicator, services.
void TDmConsultaNota::CriaDetalhes()
{
    // This query and the next get no statement here; whoever opens one has to fill its SQL first.
    qrDin_Parcelas = Nova("qrDin_Parcelas");
    qrDin_Detalhes = Nova("qrDin_Detalhes");
    qrNotaTP = Nova("qrNotaTP");
    // The star lets a user-defined column added to the table appear without a change to this
    // statement.
    Linhas(qrNotaTP, {"SELECT TPV.* FROM TP_VEN TPV WHERE TPV.CODFIL = :CODFIL AND TPV.SEQUEN = :SEQUEN"});
    qu_Serie = Nova("qu_Serie");
    Linhas(qu_Serie, {"SELECT CODSER FROM TD_SER ORDER BY CODSER"});

    qrCheques = Nova("qrCheques");
    // Starts from the instalments, so one without a cheque gives no row, while a cheque that
    // covers instalments 1 and 2 comes twice, once with each number. A total over these rows would
    // count that cheque's value twice. Customer, user and bearer are optional, so a cheque is
    // still listed when one of them is not found.
    Linhas(qrCheques, {
        "SELECT CHR.*, CLI.NOMCLI, USU.APEUSU, COB.DESCOB, REC.NUMPAR, REC.SUBPAR,",
        "       SUBSTR((SELECT DOM.DESDOM FROM ZV_DOM DOM",
        "                WHERE DOM.CODARQ = 'CHR' AND DOM.NOMCPO = 'FLGEST' AND DOM.CODCHR = CHR.FLGEST), 1, 30) AS STATUS",
        "  FROM ZV_REC REC",
        " INNER JOIN ZV_CHR CHR ON CHR.CODFIL = REC.FILREC AND CHR.SEQUEN = REC.SEQCHE",
        "  LEFT OUTER JOIN ZV_CLI CLI ON CLI.FILCLI = CHR.FILCLI AND CLI.CODCLI = CHR.CODCLI",
        "  LEFT OUTER JOIN ZV_USU USU ON USU.FILUSU = CHR.FILUSU AND USU.CODUSU = CHR.CODUSU",
        "  LEFT OUTER JOIN TD_COB COB ON COB.CODTAB = CHR.PORTAD",
        " WHERE REC.CODFIL = :CODFIL",
        "   AND REC.SEQUEN = :SEQUEN",
        " ORDER BY REC.NUMPAR, REC.SUBPAR",
    });

    qrBusca = Nova("qrBusca");
    Linhas(qrBusca, {"SELECT FILCLI, CODCLI, NOMCLI, ULTNOM FROM ZV_CLI WHERE FILCLI = :PFILCLI AND CODCLI = :PCODCLI"});

    qr_Log = Nova("qr_Log");
    // User and machine are left joins, so a log entry stays visible even when either record cannot
    // be found.
    Linhas(qr_Log, {
        "SELECT LOG.*, USU.APEUSU, UID.NOMMAQ, UID.NOMSIS, UID.USEROS, UID.VERBAS, UID.VERSIS",
        "  FROM TL_VEN LOG",
        "  LEFT OUTER JOIN ZV_USU USU ON USU.FILUSU = LOG.FILUSU AND USU.CODUSU = LOG.CODUSU",
        "  LEFT OUTER JOIN ZV_UID UID ON UID.CODUID = LOG.CODUID",
        " WHERE LOG.FILVEN = :codfil",
        "   AND LOG.SEQVEN = :sequen",
        " ORDER BY LOG.DATOPE",
    });
    qr_Aut = Nova("qr_Aut");

    qrVendasFaturadas = Nova("qrVendasFaturadas");
    // In ZV_CCC, CODVEN holds the branch of the sale, whereas in ZV_VEN the column of that name is
    // the seller's code. EXISTS is used instead of a join so that a sale with three entries in the
    // same invoice is listed once. Only entries with status 'P' or 'A' count.
    Linhas(qrVendasFaturadas, {
        "SELECT VEN.CODFIL, VEN.CODSER, VEN.NUMECF, VEN.NUMNOT, VEN.DATHOR, VEN.VLRNOT, VEN.DESCON, VEN.VLRLIQ",
        "  FROM ZV_VEN VEN",
        " WHERE EXISTS (SELECT 1 FROM ZV_CCC CCC",
        "                WHERE CCC.CODVEN = VEN.CODFIL AND CCC.SEQVEN = VEN.SEQUEN",
        "                  AND CCC.FILFAT = :pFILFAT AND CCC.SEQFAT = :pSEQFAT AND CCC.STATUS IN ('P', 'A'))",
        " ORDER BY VEN.DATHOR, VEN.CODFIL, VEN.SEQUEN",
    });

    qr_Ope = Nova("qr_Ope");
    // Lists the operation rows of the transactions tied to one receivable (FILREC, SEQREC). ZV_OPE
    // only serves to find the transactions; being inside EXISTS, it cannot repeat a row when
    // several of its records match.
    Linhas(qr_Ope, {
        "SELECT OPE.CODFIL, OPE.NUMECF, OPE.TRN_ID, OPE.CUPFIS, OPE.NUMITE, OPE.VLROPE, OPE.DATOPE, OPE.TIPOPE,",
        "       Rtf2txt(OPE.DOCUME) AS DOCUME, OPE.CLIENTE",
        "  FROM TV_OPE OPE",
        " WHERE OPE.CODFIL = :CODFIL",
        "   AND OPE.NUMECF = :NUMECF",
        "   AND EXISTS (SELECT 1 FROM ZV_OPE REC",
        "                WHERE REC.CODFIL = OPE.CODFIL AND REC.NUMECF = OPE.NUMECF AND REC.TRN_ID = OPE.TRN_ID",
        "                  AND REC.FILREC = :FILREC AND REC.SEQREC = :SEQREC)",
        " ORDER BY OPE.DATOPE, OPE.NUMITE",
    });

    qr_Parceiro = Nova("qr_Parceiro");
    Linhas(qr_Parceiro, {
        "SELECT PAR.NOMCLI, PAR.ULTNOM, PAR.NUMDOC, PAR.FILCLI, PAR.CODCLI FROM TV_PAR PAR",
        " WHERE PAR.FILPAR = :FILPAR AND PAR.CODPAR = :CODPAR",
    });
    qr_Consulta_SAV = Nova("qr_Consulta_SAV");
    Linhas(qr_Consulta_SAV, {"SELECT SAV.* FROM TV_SAV SAV WHERE SAV.VEN_CODFIL = :CODFIL AND SAV.VEN_SEQUEN = :SEQUEN"});
}

// Current-account entries of the sale, and the sellers' list.
void TDmConsultaNota::CriaContaCorrente()
{
    qrLanca = Nova("qrLanca");
    qrLanca->CachedUpdates = true;
    // CCC.CODVEN is compared with the sale's branch, as in qrVendasFaturadas. FATURAR, SITUACAO
    // and FATURA are texts worked out for display: a CHKFAT that is null or not 'T' reads 'Não',
    // and FATURA only tells whether SEQFAT is filled. To change what they show, the stored columns
    // have to change.
    Linhas(qrLanca, {
        "SELECT CCC.*, USU.APEUSU, CLI.NOMCLI AS CLIENTE, TCC.DESCCC,",
        "       CASE WHEN CCC.CHKFAT = 'T' THEN 'Sim' ELSE 'Não' END AS FATURAR,",
        "       SUBSTR((SELECT DOM.DESDOM FROM ZV_DOM DOM",
        "                WHERE DOM.CODARQ = 'CCC' AND DOM.NOMCPO = 'STATUS' AND DOM.CODCHR = CCC.STATUS), 1, 30) AS SITUACAO,",
        "       CASE WHEN CCC.SEQFAT IS NULL THEN 'Não' ELSE 'Sim' END AS FATURA",
        "  FROM ZV_CCC CCC",
        "  LEFT OUTER JOIN ZV_USU USU ON USU.FILUSU = CCC.FILUSU AND USU.CODUSU = CCC.CODUSU",
        "  LEFT OUTER JOIN ZV_CLI CLI ON CLI.FILCLI = CCC.FILCLI AND CLI.CODCLI = CCC.CODCLI",
        "  LEFT OUTER JOIN TD_CCC TCC ON TCC.CODTAB = CCC.TIPCCC",
        " WHERE CCC.CODVEN = :CODFIL",
        "   AND CCC.SEQVEN = :SEQUEN",
        " ORDER BY CCC.NUMPAR, CCC.SUBPAR, CCC.DATOPE, CCC.SEQUEN",
    });
    // Modify only: the maintenance neither adds nor removes entries.
    upLanca = new TZELVARUpdateSQL(this);
    upLanca->setObjectName(QStringLiteral("upLanca"));
    // Five columns are written. An edit to another one, for instance the status or a computed
    // text, stays on the screen and does not reach the table.
    Linhas(upLanca->ModifySQL(), {
        "update ZV_CCC set NUMDOC = :NUMDOC, VLRLAN = :VLRLAN, TIPCCC = :TIPCCC, COMPLE = :COMPLE, PLACAS = :PLACAS",
        " where CODFIL = :OLD_CODFIL and SEQUEN = :OLD_SEQUEN",
    });
    qrLanca->SetUpdateObject(upLanca);

    qrVendedores = Nova("qrVendedores");
    qrVendedores->CachedUpdates = true;
    // Here FILVEN and SEQVEN identify the sale and FILVDD and CODVDD the seller. CHAVE joins the
    // seller's two key parts into one value, built the same way as USUVEN in the sale query. Rows
    // with a TIPVDD other than 'O' are not shown.
    Linhas(qrVendedores, {
        "SELECT VDD.*, VDD.FILVDD || VDD.CODVDD AS CHAVE",
        "  FROM ZV_VDD VDD",
        " WHERE VDD.FILVEN = :FILVEN",
        "   AND VDD.SEQVEN = :SEQVEN",
        "   AND VDD.TIPVDD = 'O'",
        " ORDER BY VDD.CODFIL, VDD.SEQUEN",
    });
    // The insert gives neither SEQUEN nor TIPVDD: the database fills them.
    upVendedores = new TZELVARUpdateSQL(this);
    upVendedores->setObjectName(QStringLiteral("upVendedores"));
    Linhas(upVendedores->ModifySQL(), {
        "UPDATE ZV_VDD SET FILPED = :FILPED, TIPPED = :TIPPED, NUMPED = :NUMPED, FILVEN = :FILVEN, SEQVEN = :SEQVEN,",
        "       DATINC = :DATINC, FILVDD = :FILVDD, CODVDD = :CODVDD",
        " WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN",
    });
    Linhas(upVendedores->InsertSQL(), {
        "INSERT INTO ZV_VDD (CODFIL, FILPED, TIPPED, NUMPED, FILVEN, SEQVEN, DATINC, FILVDD, CODVDD)",
        "VALUES (:CODFIL, :FILPED, :TIPPED, :NUMPED, :FILVEN, :SEQVEN, :DATINC, :FILVDD, :CODVDD)",
    });
    // Rows are changed and deleted by the SEQUEN they were read with. A row just inserted has that
    // number only in the database, so it must be read back before either statement can find it.
    Linhas(upVendedores->DeleteSQL(), {"DELETE FROM ZV_VDD WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"});
    qrVendedores->SetUpdateObject(upVendedores);
}

// The three address lists of the customer (delivery, invoice, charge), one text per address.
void TDmConsultaNota::CriaEnderecos()
{
    // The three lists share one statement but need separate queries, since each keeps its own
    // parameters and current row. The text joins city, address type, branch, document and state:
    // "Recife/Comercial/01/123/PE". A missing part leaves its place empty between the slashes, as
    // in "Recife//01//PE". An address with negative SIGNAT stays in the list and gets " -
    // DESATIVADO" at the end.
    auto lista = [this](const char* nome) {
        TZQuery* q = Nova(nome);
        Linhas(q, {
            "SELECT ENDE.FILCLI, ENDE.CODCLI, ENDE.CODFIL, ENDE.SIGNAT, ENDE.NUMEND, ENDE.NOMCID, ENDE.SIGEST,",
            "       COALESCE(TRIM(ENDE.NOMCID), '') || '/' || COALESCE(TRIM(TEN.DESEND), '') || '/'",
            "       || COALESCE(TRIM(ENDE.CODFIL), '') || '/' || COALESCE(TRIM(ENDE.NUMDOC), '') || '/'",
            "       || COALESCE(TRIM(ENDE.SIGEST), '')",
            "       || CASE WHEN ENDE.SIGNAT < 0 THEN ' - DESATIVADO' ELSE '' END AS ENDERECO",
            "  FROM ZV_END ENDE",
            "  LEFT OUTER JOIN TD_END TEN ON TEN.CODTAB = ENDE.TIPEND",
            " WHERE ENDE.FILCLI = :FILCLI",
            "   AND ENDE.CODCLI = :CODCLI",
            " ORDER BY ENDE.CODFIL, ENDE.NUMEND",
        });
        return q;
    };
    // FILCLI and CODCLI must be set in each of the three before opening; binding one does nothing
    // for the others.
    qrEndEnt = lista("qrEndEnt");
    qrEndFat = lista("qrEndFat");
    qrEndCob = lista("qrEndCob");
}

void TDmConsultaNota::CriaCartas()
{
    qrCartaConsulta = Nova("qrCartaConsulta");
    qrCartaConsulta->CachedUpdates = true;
    // The letter's own branch is CODFIL, but the parameter of that name is compared with FILVEN,
    // the branch of the sale. SEFAZ is only the readable form of INDEMI ('Receita Federal' fills
    // its 15 characters exactly) and is null for a value other than 'S' or 'R'; INDEMI is selected
    // too because the insert stores it.
    Linhas(qrCartaConsulta, {
        "SELECT CEE.CODFIL, CEE.SEQUEN, CEE.DATINC,",
        "       CAST(CASE CEE.INDEMI WHEN 'S' THEN 'SEFAZ' WHEN 'R' THEN 'Receita Federal' END AS VARCHAR(15)) AS SEFAZ,",
        "       CEE.TEXTOC, CEE.DATREG, CEE.PROTOC, CEE.FILVEN, CEE.SEQVEN, CEE.INDEMI",
        "  FROM ZV_CEE CEE",
        " WHERE CEE.FILVEN = :CODFIL",
        "   AND CEE.SEQVEN = :SEQUEN",
        " ORDER BY CEE.SEQUEN",
    });
    upCartaConsulta = new TZELVARUpdateSQL(this);
    upCartaConsulta->setObjectName(QStringLiteral("upCartaConsulta"));
    // Insert only; SEQUEN and DATINC travel empty and the database fills them.
    Linhas(upCartaConsulta->InsertSQL(), {
        "INSERT INTO ZV_CEE (CODFIL, SEQUEN, DATINC, INDEMI, TEXTOC, DATREG, PROTOC, FILVEN, SEQVEN)",
        "VALUES (:CODFIL, :SEQUEN, :DATINC, :INDEMI, :TEXTOC, :DATREG, :PROTOC, :FILVEN, :SEQVEN)",
    });
    qrCartaConsulta->SetUpdateObject(upCartaConsulta);
    // A failed store reaches the letter dialog, which tells it in its own words.
    qrCartaConsulta->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
}

// Customer, instalments, ICMS base, carrier and issuing branch of the report.
void TDmConsultaNota::CriaRelatorio()
{
    qrCliente = Nova("qrCliente");
    // Both address joins go by customer alone, so a customer with 2 addresses gives 2 x 2 = 4
    // rows. The order puts the first address on both sides of the first row, which makes that row
    // the one to print; dropping the ORDER BY would leave it to chance. NOME adds ULTNOM only when
    // FLGTIP is 0.
    Linhas(qrCliente, {
        "SELECT CLI.*, ENE.*,",
        "       CASE WHEN CLI.FLGTIP = 0 THEN CLI.NOMCLI || ' ' || CLI.ULTNOM ELSE CLI.NOMCLI END AS NOME,",
        "       CASE WHEN TRIM(ENF.ENDERE) = '' THEN NULL",
        "            ELSE ENF.ENDERE || ', ' || ENF.NUMERO || ' - ' || COALESCE(ENF.COMPLE, '') END AS ENDERECO,",
        "       CASE WHEN TRIM(ENE.CODCEP) IS NULL THEN NULL ELSE ENE.CODCEP || '-' || ENE.CODLOG END AS CEP",
        "  FROM ZV_CLI CLI",
        "  LEFT OUTER JOIN ZV_SPC SPC ON SPC.FILCLI = CLI.FILCLI AND SPC.CODCLI = CLI.CODCLI",
        "  LEFT OUTER JOIN ZV_END ENE ON ENE.FILCLI = CLI.FILCLI AND ENE.CODCLI = CLI.CODCLI",
        "  LEFT OUTER JOIN ZV_END ENF ON ENF.FILCLI = CLI.FILCLI AND ENF.CODCLI = CLI.CODCLI",
        " WHERE CLI.FILCLI = :FILCLI",
        "   AND CLI.CODCLI = :CODCLI",
        " ORDER BY ENE.CODFIL, ENE.NUMEND, ENF.CODFIL, ENF.NUMEND",
    });
    qrRec1 = Nova("qrRec1");
    // Sorting by the numeric value keeps instalment 10 after 2, which a text order would reverse.
    // Numbers are padded for print, "1" becoming "01", and dates arrive as text. This query does
    // not filter by number, so it returns sub-instalments and the numbers of the other two columns
    // as well.
    Linhas(qrRec1, {
        "SELECT LPAD(TRIM(NUMPAR), 2, '0') AS NUMPAR, VLRPAR, TO_CHAR(DATVEN, 'DD/MM/YYYY') AS DATVEN, SUBPAR",
        "  FROM ZV_REC",
        " WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN AND FLGEST <> 'C'",
        " ORDER BY TO_NUMBER(NUMPAR)",
    });
    // Instalments 2, 5, 8 ... 29 and 3, 6, 9 ... 30 without sub-instalment (each number as
    // the points of sale write it: "02", "2" or " 2").
    auto colunaParcelas = [this](const char* nome, int primeira) {
        // For a start of 2 the loop runs 2, 5, 8 up to 29. The 2 is written as '02', '2' and ' 2';
        // 11 has the same form three times, and removing duplicates leaves one. The list ends with
        // 16 values: 3 x 3 for the single digits plus 7 for the others. An instalment above 30 is
        // in neither column.
        TZQuery* q = Nova(nome);
        QStringList numeros;
        for (int n = primeira; n <= 30; n += 3)
            numeros << QStringLiteral("'%1'").arg(n, 2, 10, QLatin1Char('0')) << QStringLiteral("'%1'").arg(n)
                    << QStringLiteral("'%1'").arg(n, 2, 10, QLatin1Char(' '));
        numeros.removeDuplicates();
        Linhas(q, {"SELECT LPAD(TRIM(NUMPAR), 2, '0') AS NUMPAR, VLRPAR, TO_CHAR(DATVEN, 'DD/MM/YYYY') AS DATVEN, SUBPAR",
                   "  FROM ZV_REC",
                   " WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN AND FLGEST <> 'C'"});
        // A parameter stands for one value, not a list, so the numbers are written into the text;
        // they come from the loop above and not from input.
        q->SQL().Add(QStringLiteral("   AND NUMPAR IN (") + numeros.join(QStringLiteral(", ")) + QLatin1Char(')'));
        Linhas(q, {"   AND TO_NUMBER(TRIM(SUBPAR)) = 0", " ORDER BY TO_NUMBER(NUMPAR)"});
        return q;
    };
    qrRec2 = colunaParcelas("qrRec2", 2);
    qrRec3 = colunaParcelas("qrRec3", 3);
    qrBaseICMS = Nova("qrBaseICMS");
    // Each item is reduced by REDITE and then adjusted by the sale's DESCON, which is added and so
    // lowers the base only when negative: VLRMOV 200, REDITE 10 and DESCON -5 give 180, then 171.
    // Rounding is done per item before the sum, so rounding only the total could differ by cents.
    // Without items the result is 0, not null.
    Linhas(qrBaseICMS, {
        "SELECT COALESCE(SUM(ROUND(IVE.VLRMOV - IVE.VLRMOV * COALESCE(IVE.REDITE, 0) / 100",
        "                          + (IVE.VLRMOV - IVE.VLRMOV * COALESCE(IVE.REDITE, 0) / 100) * COALESCE(VEN.DESCON, 0) / 100,",
        "                          2)), 0) AS BASICM",
        "  FROM ZV_IVE IVE",
        " INNER JOIN ZV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN",
        " WHERE IVE.SEQUEN = :SEQUEN AND IVE.CODFIL = :CODFIL AND IVE.ICMTIP <> '3' AND IVE.SITKIT <> '3'",
    });
    qrTra = Nova("qrTra");
    // The address is an inner join: a carrier without one gives no row, and one with several gives
    // a row for each, the lowest branch and number first.
    Linhas(qrTra, {
        "SELECT TRA.NUMDOC, ENDE.INSEST, TRA.NOMCLI || ' ' || COALESCE(TRA.ULTNOM, '') AS NOME,",
        "       CASE WHEN TRIM(ENDE.ENDERE) = '' THEN NULL",
        "            ELSE ENDE.ENDERE || ', ' || ENDE.NUMERO || ' - ' || COALESCE(ENDE.COMPLE, '') END AS ENDERECO,",
        "       ENDE.NOMCID, ENDE.SIGEST",
        "  FROM TV_TRA TRA",
        " INNER JOIN ZV_END ENDE ON ENDE.FILCLI = TRA.FILCLI AND ENDE.CODCLI = TRA.CODCLI",
        " WHERE TRA.FILCLI = :FILCLI AND TRA.CODCLI = :CODCLI",
        " ORDER BY ENDE.CODFIL, ENDE.NUMEND",
    });
    qr_fil = Nova("qr_fil");
    // The branch's own address hangs on a customer record of that branch with code 0 and FLGTIP 5.
    // The code is stored padded to six characters, so the blanks in the literal are part of the
    // key. The city name comes from ZV_MUN when the address has a known CODCID, otherwise from the
    // address itself.
    Linhas(qr_fil, {
        "SELECT FIL.RAZSOC, FIL.CGCFIL, ENDE.ENDERE || ', ' || ENDE.NUMERO AS ENDERECO, ENDE.BAIRRO, ENDE.INSEST,",
        "       ENDE.CODDDD, ENDE.NUMFON, ENDE.SIGEST, COALESCE(MUN.NOMCID, ENDE.NOMCID) AS NOMCID,",
        "       ENDE.CODCEP || '-' || ENDE.CODLOG AS CEP",
        "  FROM TD_FIL FIL",
        " INNER JOIN ZV_CLI CLI ON CLI.FILCLI = FIL.CODFIL AND CLI.CODCLI = '     0' AND CLI.FLGTIP = 5",
        "  LEFT OUTER JOIN ZV_END ENDE ON ENDE.FILCLI = CLI.FILCLI AND ENDE.CODCLI = CLI.CODCLI",
        "  LEFT OUTER JOIN ZV_MUN MUN ON MUN.CODIGO = ENDE.CODCID",
        " WHERE FIL.CODFIL = :FILIAL",
        " ORDER BY ENDE.CODFIL, ENDE.NUMEND",
    });
}

// The items printed on the note, in item order (the report rebuilds it with its order).
void TDmConsultaNota::CriaRelatorioItens()
{
    qrItensPedido = Nova("qrItensPedido");
    // PRECOV is the item's value per unit, 150 for 3 units giving 50, and DESCONTO its percentage,
    // 15 on 150 giving 10. VLRIBP uses the stored total and falls back to the sum of the federal,
    // state and municipal parts. CODCES gets its dots, 1234567 becoming 12.345.67. SITKIT '2' is
    // accepted for any item; the other accepted value, '3' or '1', is picked by the item's own
    // IMPKIT. An item linked to several ZV_IOR rows comes once for each.
    Linhas(qrItensPedido, {
        "SELECT IPR.REFPRO, IPR.NOMPRO, IPR.UNIDAD AS MEDUNI, IVE.VLRMOV / NVLZ(IVE.QTDMOV, 1) AS PRECOV, VEN.DESCON,",
        "       IVE.QTDMOV, ((IVE.VLRDES * 100) / NVLZ(IVE.VLRMOV, 1)) AS DESCONTO, COALESCE(IVE.TAXICM, 0) AS ICMS,",
        "       SUBSTR(SIT.DESDOM, 1, 30) AS SITUACAO, IVE.VLRMOV AS TOTITE, IOR.FILRES, IPR.DESMAT, IPR.ESPMAT, IVE.COMIND,",
        "       COALESCE(IVE.VLRIBP, COALESCE(IVE.VLRIBPFED, 0) + COALESCE(IVE.VLRIBPEST, 0) + COALESCE(IVE.VLRIBPMUN, 0))",
        "       AS VLRIBP, IVE.VLRIBPFED, IVE.VLRIBPEST, IVE.VLRIBPMUN, IVE.CODENQ, IVE.PERFCPDES, IVE.VLRICMFCP,",
        "       IVE.VLRICMDES, IVE.VLRICMORI, IVE.BASICMDES, IVE.PERPARICM, IVE.ICMINTDES, IVE.TAXICMDES, IVE.SITIPI,",
        "       PRO.CODNCM,",
        "       CAST(SUBSTR(IVE.CODCES, 1, 2) || '.' || SUBSTR(IVE.CODCES, 3, 3) || '.' || SUBSTR(IVE.CODCES, 6, 2)",
        "            AS VARCHAR(9)) AS CODCES,",
        "       IVE.BAS_II, IVE.VLR_II, IVE.VLRADU, IVE.PERPISCRE, IVE.VLRPISCRE, IVE.PERCOFCRE, IVE.VLRCOFCRE, IVE.VLRANT,",
        "       IVE.TRAIMP, IVE.VLR_CM, IVE.VLRCMG,",
        "       CAST(OIP.DOCIMP || ' - ' || TO_CHAR(OIP.DATOPE, 'DD/MM/YYYY') || ' - ' || OIP.TIPDOC || ' - '",
        "            || DOIP.DESDOM AS VARCHAR(60)) AS DECIMP,",
        "       IPR.MARCA",
        "  FROM ZV_IVE IVE",
        " INNER JOIN ZV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN",
        " INNER JOIN TV_IPR IPR ON IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT",
        "                      AND IPR.CODCOR = IVE.CODCOR AND IPR.CODTAM = IVE.CODTAM",
        "  LEFT OUTER JOIN ZV_PRO PRO ON PRO.FILMAT = IVE.FILMAT AND PRO.CODMAT = IVE.CODMAT",
        "  LEFT OUTER JOIN ZV_DOM SIT ON SIT.CODARQ = 'IVE' AND SIT.NOMCPO = 'SITMOV' AND SIT.CODCHR = IVE.SITMOV",
        "  LEFT OUTER JOIN ZV_IOR IOR ON IOR.FILIVE = IVE.CODFIL AND IOR.SEQIVE = IVE.SEQUEN AND IOR.NUMIVE = IVE.NUMITE",
        "  LEFT OUTER JOIN ZV_OIP OIP ON OIP.CODFIL = IVE.FILOIP AND OIP.SEQUEN = IVE.SEQOIP",
        "  LEFT OUTER JOIN ZV_DOM DOIP ON DOIP.CODARQ = 'OIP' AND DOIP.NOMCPO = 'TIPDOC' AND DOIP.CODINT = OIP.TIPDOC",
        " WHERE IVE.CODFIL = :CODFIL AND IVE.SEQUEN = :SEQUEN",
        "   AND IVE.SITKIT IN ('2', IIF_CHAR_CHAR(IVE.IMPKIT, 'T', '3', '1'))",
        " ORDER BY IVE.NUMITE ASC",
    });
}

// Gives no result of its own: the caller finds out through Venda->IsEmpty() whether the note
// exists. For a sale whose CNT_RO is null, cnt must be 0, as the statement compares it that way.
void TDmConsultaNota::AbreVenda(const QString& filial, const QString& ecf, const QString& serie, const QString& numero,
                                int cnt)
{
    Venda->Close();
    Venda->ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    Venda->ParamByName(QStringLiteral("NUMECF")).SetAsString(ecf);
    Venda->ParamByName(QStringLiteral("CODSER")).SetAsString(serie);
    Venda->ParamByName(QStringLiteral("NUMNOT")).SetAsString(numero);
    Venda->ParamByName(QStringLiteral("CNT_RO")).SetAsInteger(cnt);
    Venda->Open();
}

// Translates branch and sequence into the note's key, because the statement of Venda accepts only
// that key. The result is false when the sale does not exist, and also when it exists but one of
// the inner joins of Venda finds no partner.
bool TDmConsultaNota::AbreNota(const QString& filial, const QString& sequencia)
{
    TZQuery chave(m_conexao);
    chave.SQL().Add(QStringLiteral("SELECT NUMECF, CODSER, NUMNOT, COALESCE(CNT_RO, 0) AS CNT_RO FROM ZV_VEN"));
    chave.SQL().Add(QStringLiteral(" WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"));
    chave.ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    chave.ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequencia);
    chave.Open();
    if (chave.IsEmpty()) {
        // Closed so that the previous note does not stay on display as if it were the one asked
        // for.
        Venda->Close();
        return false;
    }
    // CNT_RO was already turned from null into 0 by the lookup, matching the comparison made in
    // Venda.
    AbreVenda(filial, chave.FieldByName(QStringLiteral("NUMECF")).AsString(),
              chave.FieldByName(QStringLiteral("CODSER")).AsString(), chave.FieldByName(QStringLiteral("NUMNOT")).AsString(),
              int(chave.FieldByName(QStringLiteral("CNT_RO")).AsInteger()));
    AbreCartas(filial, sequencia);
    return !Venda->IsEmpty();
}

// Can be called alone to reload the letters. After an insert this is what brings in the SEQUEN and
// DATINC filled by the database.
void TDmConsultaNota::AbreCartas(const QString& filial, const QString& sequencia)
{
    qrCartaConsulta->Close();
    qrCartaConsulta->ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    qrCartaConsulta->ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequencia);
    qrCartaConsulta->Open();
}

// The database puts the sentence together: NUMECF 1, series A, number 500 and branch 01 give "Nota
// Fiscal 1 - A/500 emitida na filial 01 está relacionada a esta". The values are not trimmed, so
// padding in a column shows in the text. An unknown sale gives an empty string, which the caller
// can add without a test.
QString TDmConsultaNota::ObservacaoNotaRelacionada(const QString& filial, const QString& sequenciaFatura)
{
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT 'Nota Fiscal '||numecf||' - '||codser||'/'||numnot||' emitida na filial '||codfil||"
                               "' está relacionada a esta' AS obs"));
    q.SQL().Add(QStringLiteral("  FROM ZV_VEN WHERE codfil = :codfil AND sequen = :sequen"));
    q.ParamByName(QStringLiteral("codfil")).SetAsString(filial);
    q.ParamByName(QStringLiteral("sequen")).SetAsString(sequenciaFatura);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("obs")).AsString();
}
