/*
 * Builds the datasets of a purchase order and the rules that tie them together: header, items,
 * payment conditions, discounts, supplier and product lookups. The constructor creates the queries
 * first and then attaches event handlers, because the handlers dereference those queries. Header
 * discount lines flow through renumbering and the cascade into DESCON and VLRLIQ of the header,
 * while item discount lines are held in one cached set and filtered in memory to the current item.
 * Guard flags shared by the handlers stop a change made by code from triggering the same rule
 * again. The supplier routines expect the order's items, and for the linking step the list of
 * unlinked products, to be open before they run.
 */
#include "ZVDPedCompra.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUPedCompra.h"
#include "ZVUTransacao.h"
#include "ZVURegistroJanelas.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <cmath>

// The shared instance: CriaDmPedCompra fills it on first use and the destructor clears it, so it
// can be null before the first and after the second.
TdmPedCompra* dmPedCompra = nullptr;

// Runs passo once per row and then puts the cursor back where it was, also when passo throws. An
// inactive or empty dataset returns at once without calling passo. The callback works on the
// dataset's current row, so it should not move the cursor itself.
void PercorreLinhas(TZQuery* q, const std::function<void()>& passo)
{
    if (!q->Active() || q->IsEmpty())
        return;
    // An edit in progress is settled before the bookmark is taken, so that the walk starts from
    // browse state.
    q->CheckBrowseMode();
    const TZBookmark marca = q->GetBookmark();
    q->DisableControls();
    // Shared by the normal and the failing exit, so that DisableControls is matched by one
    // EnableControls on either path.
    const auto volta = [&] {
        // When passo throws halfway through an edit the row is still open; it is cancelled here,
        // because returning to the bookmark would otherwise start from a half-edited row.
        if (q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        // passo may have deleted the marked row; the bookmark is then no longer valid and the
        // cursor stays where the walk ended.
        if (q->BookmarkValid(marca))
            q->GotoBookmark(marca);
        q->EnableControls();
    };
    try {
        for (q->First(); !q->Eof(); q->Next())
            passo();
    } catch (...) {
        // The state is restored before the exception goes on, so the caller's handler already sees
        // the dataset on its old row with controls enabled.
        volta();
        throw;
    }
    volta();
}

// Creates the module on the first call and returns the same instance afterwards. Once that
// instance is destroyed the pointer is null again, so a later call builds a new one.
TdmPedCompra* CriaDmPedCompra()
{
    if (!dmPedCompra)
        dmPedCompra = new TdmPedCompra();
    return dmPedCompra;
}

// The creation callback ignores the QObject it receives and goes through CriaDmPedCompra, so
// start-up and a direct call share one instance.
static TRegistraCriacaoInicial s_registro(440, "dmPedCompra", [](QObject*) -> QObject* { return CriaDmPedCompra(); });

namespace {
// The literals are read as UTF-8 because some statements carry accented text, such as 'Acréscimo',
// which handlers later compare with the field's value.
QString Sql(const char* texto) { return QString::fromUtf8(texto); }

// Columns of the header the register writes (EXPORT and NOMARQ are written elsewhere).
const QStringList ColunasPedido{
    "CODFIL", "NUMPED", "FLGEST", "TIPFOR", "FILFOR", "CODFOR", "FILUSU", "CODUSU", "CODMOE", "QTDTOT", "VLRTOT",
    "OUTTAX", "VLRBON", "DESCON", "VLRFRE", "VLRLIQ", "FILAPR", "CODAPR", "ATU_EM", "DATPED", "DATENT", "SIGNAT",
    "CONPGT", "OBSERV", "PEDFOR", "VENENT", "CONVEN", "CODCON", "FILEND", "NUMEND", "DATENV", "PEDEXT", "ATUPED",
    "CODDOP", "DESESP", "FREORI"};
// Columns of ZV_IPE handed to the update commands. Joined names, sales figures and work columns
// such as VIRTUAL, TRODES, VLRUSD or QTDATE are left out, so editing them changes the row in
// memory without being part of the stored item. A new stored column has to be added here as well
// as to the table.
const QStringList ColunasItem{
    "CODFIL", "NUMPED", "SEQUEN", "NUMITE", "ORDITE", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "CODBUS", "FLGEST",
    "ATU_EM", "DATREB", "QTDPED", "VALCON", "QTDITE", "VLRUNI", "VLRITE", "VLRDES", "IPIITE", "ICMITE", "BASICM",
    "VLRICM", "OUTICM", "ISEICM", "VLRVEN", "FILENT", "QTDCAN", "QTDENT", "CODMOE", "CODMUL", "FILICO", "SEQICO",
    "NUMICO", "FILLOT", "SEQLOT", "VLRFRE", "UNICOM", "UNIVEN"};

// One sales month of the item query: TOTALVENDA for the branch, or 0 without statistics.
QString VendaMes(int mes, const char* alias)
{
    // The first arg replaces both %1 markers with the month and the second fills %2 with the table
    // alias: month 3 with IPE gives :DT3INI, :DT3FIM and IPE.FILMAT. The names must match those
    // bound in ParametrizaItens.
    return QStringLiteral("       CASE WHEN CAST(:BUSCA AS VARCHAR(1)) = 'F' THEN 0 ELSE TOTALVENDA(CAST(:DT%1INI AS TIMESTAMP), "
                          "CAST(:DT%1FIM AS TIMESTAMP), %2.FILMAT, %2.CODMAT, %2.CODCOR, %2.CODTAM, CAST(:FILIAL AS VARCHAR(3))) END")
        .arg(mes)
        .arg(QString::fromLatin1(alias));
}
} // namespace

// Returns the six complete months before hoje, newest first, as pairs of first and last day. The
// current month is left out: any day in March gives February at index 0 and the previous September
// at index 5.
QList<QPair<QDate, QDate>> MesesVendas(const QDate& hoje)
{
    QList<QPair<QDate, QDate>> meses;
    // Starting from day 1 keeps addMonths exact; starting from the 31st, a shorter month would
    // clip the day.
    QDate primeiro(hoje.year(), hoje.month(), 1);
    for (int i = 0; i < 6; ++i) {
        primeiro = primeiro.addMonths(-1);
        // The last day is the first plus the month's length minus one: a February of 29 days gives
        // 1 + 28 = 29.
        meses.append({primeiro, primeiro.addDays(primeiro.daysInMonth() - 1)});
    }
    return meses;
}

// Uses the given connection, or ConexaoPadrao() when it is null. The queries are created here but
// not opened; the Abre methods bind parameters and open them.
TdmPedCompra::TdmPedCompra(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmPedCompra"));
    CriaDatasetsPedido();
    CriaDatasetsItens();
    CriaDatasetsFornecedorDetalhe();
    CriaDatasetsCondicoesDescontos();
    CriaDatasetsConsultas();

    // Must stay after the Cria calls: it assigns handlers through Item, quDescon and qr_DescPed,
    // which are not set until then.
    RegrasDosDatasets();
}

// The order's header.
void TdmPedCompra::CriaDatasetsPedido()
{
    // One row per order. The lateral address query ends in LIMIT 1 and is joined ON TRUE, so a
    // supplier with several addresses does not multiply the header, and one with none still
    // returns it with null address columns. MAX_NUMITE is 0 for an order without items.
    Pedido = Nova("Pedido",
                  {Sql("SELECT PED.*, USU.APEUSU, MOE.DESMOE, CLI.PEDELE,"),
                   Sql("       ENDE.ENDERECO, ENDE.ENDFIL, ENDE.ENDNUM, CAST(NULL AS VARCHAR(4)) AS DDD, CAST(NULL AS VARCHAR(4)) AS DDI,"),
                   Sql("       ENDE.NUMFON, ENDE.NUMDOC AS DOCEND, ENDE.CODCEP, ENDE.DESEND, DOP.DESDOP,"),
                   Sql("       (SELECT COALESCE(MAX(IPE.NUMITE), 0) FROM ZV_IPE IPE"),
                   Sql("         WHERE IPE.CODFIL = PED.CODFIL AND IPE.NUMPED = PED.NUMPED) AS MAX_NUMITE"),
                   Sql("  FROM ZV_PED PED"),
                   Sql("  LEFT JOIN ZV_USU USU ON USU.FILUSU = PED.FILUSU AND USU.CODUSU = PED.CODUSU"),
                   Sql("  LEFT JOIN TD_MOE MOE ON MOE.CODTAB = PED.CODMOE"),
                   Sql("  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = PED.FILFOR AND CLI.CODCLI = PED.CODFOR"),
                   Sql("  LEFT JOIN TD_DOP DOP ON DOP.CODTAB = PED.CODDOP"),
                   // The order's address, or the supplier's first one while it has none.
                   Sql("  LEFT JOIN LATERAL (SELECT E.CODFIL AS ENDFIL, E.NUMEND AS ENDNUM, E.NUMFON, E.NUMDOC, E.CODCEP,"),
                   Sql("                            CAST(E.TIPEND AS VARCHAR(10)) AS DESEND,"),
                   Sql("                            TRIM(COALESCE(E.ENDERE, '')) || ', ' || TRIM(COALESCE(E.NUMERO, '')) || ' / '"),
                   Sql("                            || TRIM(COALESCE(E.BAIRRO, '')) || ' / ' || TRIM(COALESCE(E.NOMCID, '')) || ' / '"),
                   Sql("                            || COALESCE(E.SIGEST, '') || ' / ' || TRIM(COALESCE(E.NUMFON, '')) AS ENDERECO"),
                   Sql("                       FROM ZV_END E"),
                   Sql("                      WHERE E.FILCLI = PED.FILFOR AND E.CODCLI = PED.CODFOR"),
                   Sql("                      ORDER BY CASE WHEN E.CODFIL = PED.FILEND AND E.NUMEND = PED.NUMEND THEN 0 ELSE 1 END,"),
                   Sql("                               E.CODFIL, E.NUMEND"),
                   Sql("                      LIMIT 1) ENDE ON TRUE"),
                   Sql(" WHERE PED.CODFIL = :CODFIL AND PED.NUMPED = :NUMPED")},
                  true);
    // The supplier's two freight policies and the one the order uses: work values of the
    // loaded order, set by the freight routines, never stored and never a change of the order.
    for (const char* nome : {"FOR_CODFRE", "FOR_CODFRE_ENC", "PED_CODFRE"})
        Pedido->AdicionaCampoMemoria(QString::fromLatin1(nome), QMetaType::Double);
    updPed = new TZELVARUpdateSQL(this);
    // CODFIL and NUMPED locate the row to update. The joined columns, such as APEUSU or ENDERECO,
    // are for display and are not in the written list.
    updPed->GeraComandos(QStringLiteral("ZV_PED"), {"CODFIL", "NUMPED"}, ColunasPedido);
    Pedido->SetUpdateObject(updPed);
}

// The order's items.
void TdmPedCompra::CriaDatasetsItens()
{
    // Besides the stored columns, the query adds work flags starting at 'F' and OLD_ copies of
    // quantity, state and grade key, so the loaded values stay available after the user edits the
    // row. VLRBRU takes the discount back out of the item value: VLRITE 110 with VLRDES 10 gives
    // 100. SALREA is stock minus reservations: 30 and 12 give 18.
    QStringList item{
        Sql("SELECT IPE.*,"),
        Sql("       CAST('F' AS VARCHAR(1)) AS VIRTUAL, CAST('F' AS VARCHAR(1)) AS NOVO_ITEM, CAST('F' AS VARCHAR(1)) AS ICMIPI_SUG,"),
        Sql("       CAST('F' AS VARCHAR(1)) AS TRODES, CAST(0.00 AS NUMERIC(7,2)) AS PERBAS, CAST(0 AS NUMERIC(15,4)) AS QTDDES,"),
        Sql("       IPE.QTDPED AS QTDATE,"),
        Sql("       IPE.QTDPED AS OLD_QTDPED, IPE.QTDITE AS OLD_QTDITE, IPE.FLGEST AS OLD_FLGEST, IPE.FILMAT AS OLD_FILMAT,"),
        Sql("       IPE.CODMAT AS OLD_CODMAT, IPE.CODCOR AS OLD_CODCOR, IPE.CODTAM AS OLD_CODTAM, IPE.CODBUS AS OLD_CODBUS,"),
        Sql("       COALESCE(IPE.IPIITE, 0) AS ORGIPI, COALESCE(IPE.ICMITE, 0) AS ORGICM,"),
        Sql("       COALESCE(IPE.VLRITE, 0) - COALESCE(IPE.VLRDES, 0) AS VLRBRU,"),
        Sql("       ROUND((COALESCE(IPE.VLRITE, 0) - COALESCE(IPE.VLRDES, 0)) / NVLZ(IPE.QTDPED, 1), 4) AS VLRUSD,"),
        Sql("       COALESCE(IPE.QTDPED, 0) * COALESCE(GRA.VOLUME, 0) AS TOTMTC,"),
        Sql("       PRO.DESMAT, PRO.ESPMAT, PRO.DECIMA, DIV.NOMDIV, SUB.NOMSUB,"),
        Sql("       GRA.ITEDIV AS NOMITDIV, GRA.ITESUB AS NOMITSUB, GRA.REFPRO, PRO.REFBAS, PRO.QTDMUL,"),
        Sql("       GRA.PESBRU, GRA.PESLIQ, PRO.TIPPRO,"),
        Sql("       PRO.SUBFRE, PRO.DESFRE, PRO.VALEST, PRO.SIGNAT AS SIGNAT,"),
        Sql("       GRA.PREFIS, PRO.CODEXT, COALESCE(GRA.VOLUME, 0) AS VOLUME,"),
        Sql("       COALESCE(PRO.USALOT, 'F') AS USALOT, MAR.DESMAR,"),
        Sql("       IPE.UNICOM AS UNIMEDCOM, COALESCE(NULLIF(TRIM(MEDC.UNIMED), ''), IPE.UNICOM) AS DESMEDCOM,"),
        Sql("       IPE.UNIVEN AS UNIMEDVEN, COALESCE(NULLIF(TRIM(MEDV.UNIMED), ''), IPE.UNIVEN) AS DESMEDVEN,"),
        Sql("       MUL.DESMUL, IUF.RESICM, PRE.PRECOV,"),
        Sql("       (SELECT MIN(REF.REFFOR) FROM ZV_REF REF"),
        Sql("         WHERE REF.FILMAT = IPE.FILMAT AND REF.CODMAT = IPE.CODMAT AND REF.CODCOR = IPE.CODCOR AND REF.CODTAM = IPE.CODTAM"),
        Sql("           AND REF.FILFOR = CAST(:FILFOR AS VARCHAR(3)) AND REF.CODFOR = CAST(:CODFOR AS VARCHAR(10))) AS REFFOR,"),
        Sql("       SAL.PTOPED, SAL.QTDMIN, COALESCE(SAL.QTDREP, 0) AS QTDREP, SAL.QTDMAX, SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3,"),
        Sql("       COALESCE(SAL.QTDEST, 0) AS QTDEST, COALESCE(SAL.RESERV, 0) AS RESERV,"),
        Sql("       COALESCE(SAL.QTDEST, 0) - COALESCE(SAL.RESERV, 0) AS SALREA,"),
        Sql("       DET.NOMFOR, DET.DOCUME, CAST(NULL AS VARCHAR(4000)) AS PAGAMENTOS, CAST(NULL AS VARCHAR(4000)) AS DOCPAG,"),
        Sql("       (SELECT AGREGATXT(CAST(OIP.CODFIL || '/' || TRIM(OIP.NUMPED) AS TEXT)) FROM ZV_IPE OIP"),
        Sql("         WHERE OIP.FILICO = DET.FILCOM AND OIP.SEQICO = DET.SEQCOM AND OIP.FILMAT = IPE.FILMAT"),
        Sql("           AND OIP.CODMAT = IPE.CODMAT) AS OLDNUMPED,"),
        Sql("       DET.PRECOM, DET.DATCOM, DET.OLDQTDCOM,")};
    // MEDVEN divides by 6 whatever the months hold, so 60 units sold in a single month still
    // average 10. The inner joins decide which items appear: an item is listed when it has a
    // ZV_IUF row for the state of the IDF branch and a ZV_PRE row in the table given by FILPRE and
    // CODPRE. Descriptions, stock and lot are left joins and may be null.
    item << Sql("       VEN.VENDA1, VEN.VENDA2, VEN.VENDA3, VEN.VENDA4, VEN.VENDA5, VEN.VENDA6, VEN.GIREST,")
         << Sql("       VEN.VENDA1 + VEN.VENDA2 + VEN.VENDA3 + VEN.VENDA4 + VEN.VENDA5 + VEN.VENDA6 AS TOTVEN,")
         << Sql("       (VEN.VENDA1 + VEN.VENDA2 + VEN.VENDA3 + VEN.VENDA4 + VEN.VENDA5 + VEN.VENDA6) / 6 AS MEDVEN,")
         << Sql("       LOT.NUMLOT, LOT.FILFOR AS LOT_FILFOR, LOT.CODFOR AS LOT_CODFOR, LCLI.NOMCLI AS LOT_NOMFOR, LCLI.ULTNOM AS LOT_ULTNOM")
         << Sql("  FROM ZV_IPE IPE")
         << Sql(" INNER JOIN ZV_PRO PRO ON PRO.FILMAT = IPE.FILMAT AND PRO.CODMAT = IPE.CODMAT")
         << Sql(" INNER JOIN ZV_GRA GRA ON GRA.FILMAT = IPE.FILMAT AND GRA.CODMAT = IPE.CODMAT")
         << Sql("                      AND GRA.CODCOR = IPE.CODCOR AND GRA.CODTAM = IPE.CODTAM")
         << Sql(" INNER JOIN ZV_IDF IDF ON 1 = 1")
         << Sql(" INNER JOIN TD_FIL FIL ON FIL.CODFIL = IDF.CODLOJ")
         << Sql(" INNER JOIN ZV_IUF IUF ON IUF.FILMAT = IPE.FILMAT AND IUF.CODMAT = IPE.CODMAT AND IUF.ESTADO = FIL.UFLOJA")
         << Sql("                      AND COALESCE(IUF.REGESP, '0') = '0'")
         << Sql(" INNER JOIN ZV_PRE PRE ON PRE.FILMAT = IPE.FILMAT AND PRE.CODMAT = IPE.CODMAT AND PRE.CODCOR = IPE.CODCOR")
         << Sql("                      AND PRE.CODTAM = IPE.CODTAM AND PRE.FILPRE = CAST(:FILPRE AS VARCHAR(3))")
         << Sql("                      AND PRE.CODPRE = CAST(:CODPRE AS NUMERIC)")
         << Sql("  LEFT JOIN TD_GRA GRD ON GRD.CODTAB = PRO.CODGRA")
         << Sql("  LEFT JOIN TD_DIV DIV ON DIV.CODTAB = GRD.CODDIV")
         << Sql("  LEFT JOIN TD_SUB SUB ON SUB.CODTAB = GRD.CODSUB")
         << Sql("  LEFT JOIN ZV_MAR MAR ON MAR.FILMAR = PRO.FILMAR AND MAR.CODMAR = PRO.CODMAR AND MAR.ITEMAR = PRO.ITEMAR")
         << Sql("  LEFT JOIN TD_MED MEDC ON CAST(MEDC.CODTAB AS VARCHAR(6)) = IPE.UNICOM")
         << Sql("  LEFT JOIN TD_MED MEDV ON CAST(MEDV.CODTAB AS VARCHAR(6)) = IPE.UNIVEN")
         << Sql("  LEFT JOIN TD_MUL MUL ON MUL.CODTAB = IPE.CODMUL")
         << Sql("  LEFT JOIN ZV_SAL SAL ON SAL.CODFIL = CAST(:FILIAL AS VARCHAR(3)) AND SAL.FILMAT = IPE.FILMAT")
         << Sql("                     AND SAL.CODMAT = IPE.CODMAT AND SAL.CODCOR = IPE.CODCOR AND SAL.CODTAM = IPE.CODTAM")
         << Sql("                     AND SAL.CODMUL = IPE.CODMUL")
         << Sql("  LEFT JOIN TV_GRA_DET DET ON DET.FILMAT = IPE.FILMAT AND DET.CODMAT = IPE.CODMAT")
         << Sql("                         AND DET.CODCOR = IPE.CODCOR AND DET.CODTAM = IPE.CODTAM")
         << Sql("  LEFT JOIN ZV_LOT LOT ON LOT.CODFIL = IPE.FILLOT AND LOT.SEQUEN = IPE.SEQLOT")
         << Sql("  LEFT JOIN ZV_CLI LCLI ON LCLI.FILCLI = LOT.FILFOR AND LCLI.CODCLI = LOT.CODFOR")
         << Sql("  LEFT JOIN LATERAL (SELECT");
    // Writes the columns VENDA1 to VENDA6, with VENDA1 the most recent month. The sums above refer
    // to them by these names, so the count here and the sums must change together.
    for (int mes = 1; mes <= 6; ++mes)
        item << VendaMes(mes, "IPE") + QStringLiteral(" AS VENDA%1,").arg(mes);
    // The turnover covers the whole six months in one span: month 6 is the oldest and month 1 the
    // newest, hence DT6INI to DT1FIM. As with the sales columns, BUSCA = 'F' returns 0 in place of
    // the calculation.
    item << Sql("       CASE WHEN CAST(:BUSCA AS VARCHAR(1)) = 'F' THEN 0 ELSE GIROESTOQUE(CAST(:DT6INI AS TIMESTAMP),")
         << Sql("            CAST(:DT1FIM AS TIMESTAMP), IPE.FILMAT, IPE.CODMAT, IPE.CODCOR, IPE.CODTAM, CAST(:FILIAL AS VARCHAR(3))) END AS GIREST")
         << Sql("  ) VEN ON TRUE")
         << Sql(" WHERE IPE.CODFIL = CAST(:CODFIL AS VARCHAR(3)) AND IPE.NUMPED = CAST(:NUMPED AS VARCHAR(10))")
         << Sql("   AND IPE.CODMUL = 0")
         << Sql(" ORDER BY IPE.ORDITE");
    // Cached, so item edits wait in memory until the updates are applied. The query lists rows
    // with CODMUL 0, in ORDITE order.
    Item = Nova("Item", item, true);
    UpdateItem = new TZELVARUpdateSQL(this);
    // Updates find the item by CODFIL, NUMPED and NUMITE. SEQUEN is an ordinary column here,
    // although the item discounts use it as their link.
    UpdateItem->GeraComandos(QStringLiteral("ZV_IPE"), {"CODFIL", "NUMPED", "NUMITE"}, ColunasItem);
    Item->SetUpdateObject(UpdateItem);
}

// The supplier and an item's product detail.
void TdmPedCompra::CriaDatasetsFornecedorDetalhe()
{
    // Joined to ZV_PXF, the supplier comes back once per linked grade item, with its own data
    // repeated; a supplier without products gives one row with null product columns. The PERIPI
    // and PERICM of the link win, and IPICUS and ICMCUS stand in when those are null.
    Fornecedor = Nova("Fornecedor",
                      {Sql("SELECT FORN.FILPAR, FORN.CODPAR, FORN.NOMCLI, FORN.ULTNOM, FORN.NUMDOC, CLI.PEDELE,"),
                       Sql("       CLI.CODFRE, CLI.CODFRE_ENC, CLI.OBSFOR, CLI.PREENT, CLI.DESCON, CLI.TIPDES,"),
                       Sql("       PXF.FILMAT, PXF.CODMAT, PXF.CODCOR, PXF.CODTAM,"),
                       Sql("       COALESCE(PXF.PERIPI, PXF.IPICUS) AS PERIPI, COALESCE(PXF.PERICM, PXF.ICMCUS) AS PERICM,"),
                       Sql("       PXF.BASICM, PXF.DACCUS"),
                       Sql("  FROM TV_FOR FORN"),
                       Sql("  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = FORN.FILPAR AND CLI.CODCLI = FORN.CODPAR"),
                       Sql("  LEFT JOIN ZV_PXF PXF ON PXF.FILFOR = FORN.FILPAR AND PXF.CODFOR = FORN.CODPAR"),
                       Sql(" WHERE FORN.FILPAR = CAST(:FILPAR AS VARCHAR(3)) AND FORN.CODPAR = CAST(:CODPAR AS VARCHAR(10))")});

    // Product data for one grade item, with column names largely matching those of the item query
    // so that values can be carried across by name. TIPPED 'C' takes VALPRO by the VALOR_AQUISICAO
    // setting together with the supplier, and other values use VALORTRANSFERENCIA without one;
    // both settings default to 'C'.
    QStringList detalhe{
        Sql("SELECT PRO.FILMAT, PRO.CODMAT, GRA.CODCOR, GRA.CODTAM, PRO.DESMAT, PRO.ESPMAT, PRO.DECIMA, GRA.REFPRO,"),
        Sql("       PRO.UNIFOR AS UNICOM, PRO.UNIDAD AS UNIVEN,"),
        Sql("       PRO.UNIFOR AS UNIMEDCOM, PRO.UNIDAD AS UNIMEDVEN, PRO.VALCON, PRO.QTDMUL,"),
        Sql("       COALESCE(NULLIF(TRIM(MEDC.UNIMED), ''), PRO.UNIFOR) AS DESMEDCOM,"),
        Sql("       COALESCE(NULLIF(TRIM(MEDV.UNIMED), ''), PRO.UNIDAD) AS DESMEDVEN,"),
        Sql("       DIV.NOMDIV, SUB.NOMSUB, GRA.ITEDIV AS NOMITDIV, GRA.ITESUB AS NOMITSUB, PRO.REFBAS, PRO.CODEXT,"),
        Sql("       COALESCE(GRA.VOLUME, 0) AS VOLUME, COALESCE(PRO.USALOT, 'F') AS USALOT, PRO.TIPPRO, GRA.PESLIQ, GRA.PESBRU,"),
        Sql("       PRO.SUBFRE, PRO.DESFRE, PRO.VALEST, PRO.SIGNAT,"),
        Sql("       COALESCE(SAL.QTDEST, 0) - COALESCE(SAL.RESERV, 0) AS SALREA,"),
        Sql("       CAST(NULL AS VARCHAR(4000)) AS PAGAMENTOS, CAST(NULL AS VARCHAR(4000)) AS DOCPAG, CAST(NULL AS VARCHAR(4000)) AS OLDNUMPED,"),
        Sql("       GRA.CUSREP, SAL.QTDMIN AS MINQTD, SAL.PTOPED AS PTOQTD, COALESCE(SAL.QTDREP, 0) AS QTDREP, SAL.QTDMAX,"),
        Sql("       COALESCE(SAL.QTDEST, 0) AS QTDEST, COALESCE(SAL.RESERV, 0) AS RESERV,")};
    // These parameters are called DATINI1 to DATFIM6 and the branch is CODFIL, unlike the DT1INI
    // style and FILIAL of the item query, so the two cannot share one binding routine.
    for (int mes = 1; mes <= 6; ++mes)
        detalhe << QStringLiteral("       TOTALVENDA(CAST(:DATINI%1 AS TIMESTAMP), CAST(:DATFIM%1 AS TIMESTAMP), GRA.FILMAT, GRA.CODMAT,"
                                  " GRA.CODCOR, GRA.CODTAM, CAST(:CODFIL AS VARCHAR(3))) AS VENDA%1,").arg(mes);
    // The turnover has its own span in DATINI and DATFIM, separate from the six numbered pairs;
    // both must be bound along with the months.
    detalhe << Sql("       GIROESTOQUE(CAST(:DATINI AS TIMESTAMP), CAST(:DATFIM AS TIMESTAMP), GRA.FILMAT, GRA.CODMAT, GRA.CODCOR,")
            << Sql("                   GRA.CODTAM, CAST(:CODFIL AS VARCHAR(3))) AS GIREST,")
            << Sql("       DET.NOMFOR, DET.DOCUME, DET.PRECOM, DET.DATCOM, DET.OLDQTDCOM, PRE.PRECOV,")
            << Sql("       CASE WHEN CAST(:TIPPED AS VARCHAR(1)) = 'C'")
            << Sql("            THEN ValoresProduto(COALESCE(CFG.VALOR_AQUISICAO, 'C'), GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM,")
            << Sql("                                CAST(:FILIAL_PED AS VARCHAR(3)), 0, CAST(:FILFOR AS VARCHAR(3)), CAST(:CODFOR AS VARCHAR(10)))")
            << Sql("            ELSE ValoresProduto(COALESCE(CFG.VALORTRANSFERENCIA, 'C'), GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM,")
            << Sql("                                CAST(:FILIAL_PED AS VARCHAR(3))) END AS VALPRO")
            << Sql("  FROM ZV_PRO PRO")
            << Sql(" INNER JOIN ZV_GRA GRA ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT")
            << Sql(" INNER JOIN ZV_CFG CFG ON 1 = 1")
            << Sql("  LEFT JOIN TD_GRA GRD ON GRD.CODTAB = PRO.CODGRA")
            << Sql("  LEFT JOIN TD_DIV DIV ON DIV.CODTAB = GRD.CODDIV")
            << Sql("  LEFT JOIN TD_SUB SUB ON SUB.CODTAB = GRD.CODSUB")
            << Sql("  LEFT JOIN TD_MED MEDC ON CAST(MEDC.CODTAB AS VARCHAR(6)) = PRO.UNIFOR")
            << Sql("  LEFT JOIN TD_MED MEDV ON CAST(MEDV.CODTAB AS VARCHAR(6)) = PRO.UNIDAD")
            << Sql("  LEFT JOIN ZV_SAL SAL ON SAL.CODFIL = CAST(:CODFIL AS VARCHAR(3)) AND SAL.FILMAT = GRA.FILMAT")
            << Sql("                     AND SAL.CODMAT = GRA.CODMAT AND SAL.CODCOR = GRA.CODCOR AND SAL.CODTAM = GRA.CODTAM AND SAL.CODMUL = 0")
            << Sql("  LEFT JOIN TV_GRA_DET DET ON DET.FILMAT = GRA.FILMAT AND DET.CODMAT = GRA.CODMAT")
            << Sql("                         AND DET.CODCOR = GRA.CODCOR AND DET.CODTAM = GRA.CODTAM")
            << Sql("  LEFT JOIN ZV_PRE PRE ON PRE.FILMAT = GRA.FILMAT AND PRE.CODMAT = GRA.CODMAT AND PRE.CODCOR = GRA.CODCOR")
            << Sql("                     AND PRE.CODTAM = GRA.CODTAM AND PRE.FILPRE = CAST(:FILPRE AS VARCHAR(3))")
            << Sql("                     AND PRE.CODPRE = CAST(:CODPRE AS NUMERIC)")
            << Sql(" WHERE GRA.FILMAT = CAST(:FILMAT AS VARCHAR(3)) AND GRA.CODMAT = CAST(:CODMAT AS VARCHAR(15))")
            << Sql("   AND GRA.CODCOR = CAST(:CODCOR AS NUMERIC) AND GRA.CODTAM = CAST(:CODTAM AS NUMERIC)");
    Detalhe = Nova("Detalhe", detalhe);
}

// Payment conditions, discounts and the supplier's products.
void TdmPedCompra::CriaDatasetsCondicoesDescontos()
{
    // Due dates are also shown as days from the order and from the delivery date. Both dates are
    // cut to the day first, so the hour does not shift the count: ordered on the 1st and due on
    // the 31st of the same month gives 30. A due date before delivery gives a negative
    // DIASAPARTENT.
    Condicoes = Nova("Condicoes",
                     {Sql("SELECT CPE.*, PED.DATPED AS DATAPEDIDO, PED.DATENT AS DATAENTREGA,"),
                      Sql("       CAST(DATE_TRUNC('day', CPE.DATVEN) AS DATE) - CAST(DATE_TRUNC('day', PED.DATPED) AS DATE) AS DIASAPARTPED,"),
                      Sql("       CAST(DATE_TRUNC('day', CPE.DATVEN) AS DATE) - CAST(DATE_TRUNC('day', PED.DATENT) AS DATE) AS DIASAPARTENT"),
                      Sql("  FROM ZV_CPE CPE"),
                      Sql("  LEFT JOIN ZV_PED PED ON PED.CODFIL = CPE.CODFIL AND PED.NUMPED = CPE.NUMPED"),
                      Sql(" WHERE CPE.CODFIL = :CODFIL AND CPE.NUMPED = :NUMPED"),
                      Sql(" ORDER BY CPE.NUMPAR")},
                     true);
    UpdateCond = new TZELVARUpdateSQL(this);
    // The day counts and order dates of the query are derived, so of the editable data DATVEN and
    // VLRPAR are what gets stored.
    UpdateCond->GeraComandos(QStringLiteral("ZV_CPE"), {"CODFIL", "NUMPED", "NUMPAR"},
                             {"CODFIL", "NUMPED", "NUMPAR", "DATVEN", "VLRPAR"});
    Condicoes->SetUpdateObject(UpdateCond);

    // The sign of DESCON carries the kind of line: a stored -5 is shown as DIGITAVEL 5 with TIPO
    // 'Acréscimo', and 5 as 5 with 'Desconto'. A null DESCON falls into the ELSE branch and reads
    // 'Desconto'.
    qr_DescPed = Nova("qr_DescPed",
                      {Sql("SELECT DES.*, ABS(DES.DESCON) AS DIGITAVEL,"),
                       Sql("       CAST(CASE WHEN DES.DESCON < 0 THEN 'Acréscimo' ELSE 'Desconto' END AS VARCHAR(10)) AS TIPO,"),
                       Sql("       TDS.TIPDES AS DESCRICAO"),
                       Sql("  FROM ZV_PEDXDDES DES"),
                       Sql("  LEFT JOIN TD_DES TDS ON TDS.CODTAB = DES.TIPDES"),
                       Sql(" WHERE DES.CODFIL = :CODFIL AND DES.NUMPED = :NUMPED"),
                       Sql(" ORDER BY DES.NUMDES")},
                      true);
    up_DescPed = new TZELVARUpdateSQL(this);
    // DIGITAVEL and TIPO are not written; the handlers in RegrasDosDatasets fold them into DESCON,
    // which is stored.
    up_DescPed->GeraComandos(QStringLiteral("ZV_PEDXDDES"), {"CODFIL", "NUMPED", "NUMDES"},
                             {"CODFIL", "NUMPED", "NUMDES", "TIPDES", "DESCON"});
    qr_DescPed->SetUpdateObject(up_DescPed);

    // There is no WHERE clause: the discount lines of all items are loaded, and OnFilterRecord
    // narrows them to the current one. Moving between items therefore needs no new query, and
    // unsaved lines of other items stay in the cache.
    quDescon = Nova("quDescon", {Sql("SELECT DXI.* FROM ZV_DXI DXI ORDER BY DXI.CODFIL, DXI.SEQIPE, DXI.NUMDES")}, true);
    UpdateDescon = new TZELVARUpdateSQL(this);
    UpdateDescon->GeraComandos(QStringLiteral("ZV_DXI"), {"CODFIL", "SEQIPE", "NUMDES"},
                               {"CODFIL", "SEQIPE", "NUMDES", "DESCON", "TIPDES"});
    quDescon->SetUpdateObject(UpdateDescon);

    // The condition 1 = 0 gives the column layout without rows; AbreDescontosGrade replaces the
    // text with the real selection.
    qrDin_DescXGrade = Nova("qrDin_DescXGrade", {Sql("SELECT DXG.* FROM ZV_DXG DXG WHERE 1 = 0")}, true);
    updDescxGrade = new TZELVARUpdateSQL(this);
    // SEQUEN identifies a row for update but is not among the written columns.
    updDescxGrade->GeraComandos(QStringLiteral("ZV_DXG"), {"CODFIL", "SEQUEN"},
                                {"CODFIL", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "FILFOR", "CODFOR", "NUMDES", "DESCON",
                                 "TIPDES"});
    qrDin_DescXGrade->SetUpdateObject(updDescxGrade);

    // Placeholder text; AbreProdutosSemFornecedor assigns the real statement, which also returns
    // DESMAT and ESPMAT.
    qrDin_ProdXFor = Nova("qrDin_ProdXFor", {Sql("SELECT IPE.FILMAT, IPE.CODMAT, IPE.CODCOR, IPE.CODTAM FROM ZV_IPE IPE WHERE 1 = 0")});
    // Opens empty on purpose: VinculaProdutosFornecedor uses it to append new links, so existing
    // ones need not be loaded.
    ZV_PXF = Nova("ZV_PXF", {Sql("SELECT PXF.* FROM ZV_PXF PXF WHERE 1 = 0")}, true);
    UPDPXF = new TZELVARUpdateSQL(this);
    // A new link is written with its key and TIPFOR. The tax percentages are filled by the UPDATE
    // in SalvaIPIICM, which needs the link to exist.
    UPDPXF->GeraComandos(QStringLiteral("ZV_PXF"), {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "FILFOR", "CODFOR"},
                         {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "FILFOR", "CODFOR", "TIPFOR"});
    ZV_PXF->SetUpdateObject(UPDPXF);
    qrDin_ExecIPIICM = Nova("qrDin_ExecIPIICM", {});
}

// Addresses, electronic orders, price tables, simulations and scratch.
void TdmPedCompra::CriaDatasetsConsultas()
{
    // Addresses with a negative SIGNAT stay in the list and get ' - DESATIVADO' appended, so an
    // order that already uses one can still show it. A null SIGNAT counts as 0, that is, active.
    qrEnd = Nova("qrEnd",
                 {Sql("SELECT E.FILCLI, E.CODCLI, E.CODFIL, E.NUMEND, COALESCE(E.SIGNAT, 0) AS SIGNAT, E.NOMCID, E.SIGEST, E.REGIAO,"),
                  Sql("       TRIM(COALESCE(E.NOMCID, '')) || ' / ' || CAST(COALESCE(E.TIPEND, 0) AS VARCHAR(5)) || ' / ' || E.CODFIL"),
                  Sql("       || ' / ' || TRIM(COALESCE(E.NUMDOC, '')) || ' / ' || COALESCE(E.SIGEST, '')"),
                  Sql("       || CASE WHEN COALESCE(E.SIGNAT, 0) < 0 THEN ' - DESATIVADO' ELSE '' END AS ENDERECO"),
                  Sql("  FROM ZV_END E"),
                  Sql(" WHERE E.FILCLI = CAST(:FILCLI AS VARCHAR(3)) AND E.CODCLI = CAST(:CODCLI AS VARCHAR(10))"),
                  Sql(" ORDER BY E.CODFIL, E.NUMEND")});
    // Highest PEDEXT of the supplier plus one: 41 gives 42, and a supplier without any gives 1.
    // The text column goes through TO_NUMBER so that 10 ranks above 9.
    qrPedext = Nova("qrPedext",
                    {Sql("SELECT COALESCE(MAX(TO_NUMBER(PEDEXT)), 0) + 1 AS PEDEXT FROM ZV_PED"),
                     Sql(" WHERE FILFOR = CAST(:pfilfor AS VARCHAR(3)) AND CODFOR = CAST(:pcodfor AS VARCHAR(10))"),
                     Sql("   AND TRIM(PEDEXT) IS NOT NULL")});
    DDOP = Nova("DDOP", {Sql("SELECT CODTAB, DESDOP FROM TD_DOP ORDER BY DESDOP")});
    // Tables with a negative SIGNAT are left out, and a null one counts as 0 and is listed.
    // FILCODPRE joins branch and code into a single value, as CODPRE is selected together with its
    // branch.
    qr_TabPre = Nova("qr_TabPre",
                     {Sql("SELECT TPR.CODFIL, TPR.CODPRE, TPR.DESPRE, TPR.TOTQTD,"),
                      Sql("       TPR.CODFIL || CAST(TPR.CODPRE AS VARCHAR(10)) AS FILCODPRE,"),
                      Sql("       TPR.CATEG1, TPR.CATEG2, TPR.CATEG3"),
                      Sql("  FROM ZV_TPR TPR WHERE COALESCE(TPR.SIGNAT, 0) >= 0 ORDER BY TPR.DESPRE")});
    // The COALESCE calls cover null columns of a row that exists. When no row matches the grade
    // item, supplier, buying branch and state of origin the result is empty, which callers must
    // tell apart from zero rates.
    Simulado = Nova("Simulado",
                    {Sql("SELECT COALESCE(IFC.BASIPI, 0) AS BASIPI, COALESCE(IFC.VLRIPI, 0) AS VLRIPI,"),
                     Sql("       COALESCE(IFC.PERICM, 0) AS PERICM, COALESCE(IFC.REDICM, 0) AS REDICM"),
                     Sql("  FROM ZV_IFC IFC"),
                     Sql(" WHERE IFC.FILMAT = :FILMAT AND IFC.CODMAT = :CODMAT AND IFC.CODCOR = :CODCOR AND IFC.CODTAM = :CODTAM"),
                     Sql("   AND IFC.FILFOR = :FILFOR AND IFC.CODFOR = :CODFOR AND IFC.FILCMP = :FILCMP AND IFC.UF_ORI = :UF_ORI")});
    qrDFRE = Nova("qrDFRE", {Sql("SELECT * FROM TD_FRE WHERE CODTAB = :CODFRE")});
    // Freight price for a region, policy and weight. BETWEEN includes both limits, so a weight of
    // 10 still belongs to a band from 5 to 10. Bands priced at zero or less are ignored and can
    // leave the result empty.
    qrFRP = Nova("qrFRP", {Sql("SELECT FRP.CODFRE, FRP.CODREG, FRP.CODPES, FRP.VLRFRE, DFRE.DESFRE, DREG.REGIAO, DPES.DESPES,"),
                           Sql("       DPES.PESINI, DPES.PESFIM"),
                           Sql("  FROM ZV_FRP FRP"),
                           Sql(" INNER JOIN TD_FRE DFRE ON DFRE.CODTAB = FRP.CODFRE"),
                           Sql(" INNER JOIN TD_REG DREG ON DREG.CODTAB = FRP.CODREG"),
                           Sql(" INNER JOIN TD_PES DPES ON DPES.CODTAB = FRP.CODPES"),
                           Sql(" WHERE FRP.CODREG = :REGIAO AND FRP.CODFRE = :CODFRE"),
                           Sql("   AND CAST(:PESO AS NUMERIC) BETWEEN DPES.PESINI AND DPES.PESFIM AND FRP.VLRFRE > 0")});
    // Scratch query whose text is replaced by ProximaSequenciaItem and MesmaEmpresa. Both read
    // what they need and close it, so no result should be kept in it across calls.
    qr_UsoGeral = Nova("qr_UsoGeral", {});
}

// Clears the shared pointer when it refers to this object; destroying a second instance, made with
// its own connection, leaves the shared one in place.
TdmPedCompra::~TdmPedCompra()
{
    if (dmPedCompra == this)
        dmPedCompra = nullptr;
}

// Common factory for the queries: sets the names and the SQL and leaves the dataset closed. With
// cache set, posted changes stay in memory until they are applied. An empty list gives a query
// whose text is assigned at run time.
TZQuery* TdmPedCompra::Nova(const char* nome, const QStringList& sql, bool cache)
{
    auto* q = new TZQuery(m_conexao, this);
    q->setObjectName(QString::fromUtf8(nome));
    q->Name = q->objectName();
    q->CachedUpdates = cache;
    for (const QString& l : sql)
        q->SQL().Add(l);
    return q;
}

// Attaches the events that keep the datasets consistent. Several of them write fields whose own
// handlers then run, so the order of assignments and the guard flags matter when changing this
// method.
void TdmPedCompra::RegrasDosDatasets()
{
    // The percentages last typed on an item are remembered for the next new item.
    Item->AfterOpen = [this](TZQuery& q) {
        // The field handlers are attached in AfterOpen, so they are set again on the fields found
        // each time Item is opened.
        for (const char* nome : {"ICMITE", "IPIITE"}) {
            if (TZField* f = q.FindField(QString::fromLatin1(nome))) {
                const bool icms = QLatin1String(nome) == QLatin1String("ICMITE");
                // The flag is captured by value, because the handler runs long after the loop has
                // ended. Any change of the field is remembered, including one made by code.
                f->OnChange = [this, icms](TZField& campo) {
                    (icms ? IcmsLembrado : IpiLembrado) = campo.AsFloat();
                };
            }
        }
    };
    // Fills a new item from the remembered percentages. A remembered 0 means nothing to suggest,
    // so typing 0 on one item stops the suggestion for the next.
    Item->OnNewRecord = [this](TZQuery& q) {
        // The ICMS suggestion needs the register window open and is skipped when ObrigaIcmsPedido
        // is set; the IPI suggestion below has neither condition.
        if (JanelaRegistroAberta && !ObrigaIcmsPedido && IcmsLembrado != 0)
            q.FieldByName(QStringLiteral("ICMITE")).SetAsFloat(IcmsLembrado);
        if (IpiLembrado != 0)
            q.FieldByName(QStringLiteral("IPIITE")).SetAsFloat(IpiLembrado);
        if (JanelaReposicaoAberta)
            q.FieldByName(QStringLiteral("NOVO_ITEM")).SetAsString(QStringLiteral("T"));
        // Fills the flags that are still null, so it has to come after NOVO_ITEM was set to 'T'
        // above; running it first would not lose the 'T' but would write the field twice.
        for (const char* nome : {"VIRTUAL", "NOVO_ITEM", "ICMIPI_SUG", "TRODES"})
            if (q.FieldByName(QString::fromLatin1(nome)).IsNull())
                q.FieldByName(QString::fromLatin1(nome)).SetAsString(QStringLiteral("F"));
    };
    // The visible discount lines depend on the current item, so a move in Item must filter
    // quDescon again.
    Item->AfterScroll = [this](TZQuery&) { FiltraDescontosItem(); };

    // Checks the line and ties it to the current item before it enters the cache. On an error the
    // message is shown and EAbort stops the post, leaving the line unposted.
    quDescon->BeforePost = [this](TZQuery& q) {
        const QString erros = ErrosDescontoItem(q.FieldByName(QStringLiteral("DESCON")).Value(),
                                                q.FieldByName(QStringLiteral("TIPDES")).Value());
        if (!erros.isEmpty()) {
            MostraMensagem(erros, QStringLiteral("Erro"), 0);
            throw EAbort(QString());
        }
        // The link is CODFIL plus the item's SEQUEN, stored as SEQIPE. Without a current item the
        // keys keep the values they already have.
        if (Item->Active() && !Item->IsEmpty()) {
            q.FieldByName(QStringLiteral("CODFIL")).SetAsString(Item->FieldByName(QStringLiteral("CODFIL")).AsString());
            q.FieldByName(QStringLiteral("SEQIPE")).SetAsString(Item->FieldByName(QStringLiteral("SEQUEN")).AsString());
        }
    };
    // Accepts the lines whose CODFIL and SEQIPE equal the current item's CODFIL and SEQUEN. With
    // Item closed or empty no line is accepted, so lines of an earlier item are not shown by
    // mistake.
    quDescon->OnFilterRecord = [this](TZQuery& q) {
        if (!Item->Active() || Item->IsEmpty())
            return false;
        return q.FieldByName(QStringLiteral("CODFIL")).AsString() == Item->FieldByName(QStringLiteral("CODFIL")).AsString()
            && q.FieldByName(QStringLiteral("SEQIPE")).AsString() == Item->FieldByName(QStringLiteral("SEQUEN")).AsString();
    };

    // Refuses a further line while the current one has neither a value nor a type, which keeps
    // blank lines from piling up. A line with just one of the two filled does not block.
    qr_DescPed->BeforeInsert = [](TZQuery& q) {
        if (q.Active() && !q.IsEmpty() && q.FieldByName(QStringLiteral("DESCON")).IsNull()
            && q.FieldByName(QStringLiteral("TIPDES")).IsNull())
            throw EAbort(QString());
    };
    // Header discount lines: a typed percentage makes a discount; the type list turns it
    // into a surcharge (negative DESCON) or back. Every change renumbers the lines and runs
    // the cascade.
    qr_DescPed->AfterOpen = [this](TZQuery& q) {
        if (TZField* f = q.FindField(QStringLiteral("DIGITAVEL")))
            f->OnChange = [this, &q](TZField& campo) {
                // The flag is set while either handler writes. Setting TIPO below would otherwise
                // run the TIPO handler, and writing DIGITAVEL would run this one again.
                if (m_ajustandoDesconto)
                    return;
                m_ajustandoDesconto = true;
                // The sign typed is ignored: -5 becomes 5, TIPO returns to 'Desconto' and DESCON
                // is 5. A surcharge is made by choosing the type after the value, since typing a
                // new value resets the type.
                const double v = std::abs(campo.AsFloat());
                if (campo.AsFloat() != v)
                    campo.SetAsFloat(v);
                q.FieldByName(QStringLiteral("TIPO")).SetAsString(QStringLiteral("Desconto"));
                q.FieldByName(QStringLiteral("DESCON")).SetAsFloat(v);
                m_ajustandoDesconto = false;
            };
        if (TZField* f = q.FindField(QStringLiteral("TIPO")))
            f->OnChange = [this, &q](TZField& campo) {
                if (m_ajustandoDesconto)
                    return;
                m_ajustandoDesconto = true;
                // Takes the size from DIGITAVEL and the sign from the type: 5 with 'Acréscimo'
                // stores -5, and switching back to 'Desconto' stores 5.
                const double v = std::abs(q.FieldByName(QStringLiteral("DIGITAVEL")).AsFloat());
                const bool acrescimo = campo.AsString() == QStringLiteral("Acréscimo");
                // Text other than the two known types is turned into 'Desconto', so the label
                // shown agrees with the positive DESCON stored below.
                if (!acrescimo && campo.AsString() != QLatin1String("Desconto"))
                    campo.SetAsString(QStringLiteral("Desconto"));
                q.FieldByName(QStringLiteral("DESCON")).SetAsFloat(acrescimo ? -v : v);
                m_ajustandoDesconto = false;
            };
    };
    // RenumeraDescontosPedido posts rows itself; without this check each of those posts would
    // start another renumbering.
    qr_DescPed->AfterPost = [this](TZQuery&) {
        if (m_renumerando)
            return;
        // Numbers are settled first and the cascade runs afterwards on the complete set of lines.
        RenumeraDescontosPedido();
        CalculaDescontoPedido();
    };
    // Deleting a line leaves a gap in NUMDES and changes the cascade, so the same two steps run
    // here as after a post.
    qr_DescPed->AfterDelete = [this](TZQuery&) {
        if (m_renumerando)
            return;
        RenumeraDescontosPedido();
        CalculaDescontoPedido();
    };
    // A new line takes the order's key from Pedido, which must therefore be on the right order.
    // NUMDES is not set here; the renumbering after the post assigns it.
    qr_DescPed->OnNewRecord = [this](TZQuery& q) {
        q.FieldByName(QStringLiteral("CODFIL")).SetAsString(Pedido->FieldByName(QStringLiteral("CODFIL")).AsString());
        q.FieldByName(QStringLiteral("NUMPED")).SetAsString(Pedido->FieldByName(QStringLiteral("NUMPED")).AsString());
    };
}

// Both keys are bound as received, so numped must already have the stored form. An unknown order
// leaves Pedido open and empty.
void TdmPedCompra::AbrePedido(const QString& codfil, const QString& numped)
{
    Pedido->Close();
    Pedido->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    Pedido->ParamByName(QStringLiteral("NUMPED")).SetAsString(numped);
    Pedido->Open();
}

// Binds the item query without opening it. The parameters are also kept in m_params.
void TdmPedCompra::ParametrizaItens(const TParametrosItens& p)
{
    m_params = p;
    // An invalid Hoje falls back to the current date; passing a date fixes the sales months,
    // whatever day the code runs.
    const auto meses = MesesVendas(p.Hoje.isValid() ? p.Hoje : QDate::currentDate());
    // List index 0 feeds DT1 and index 5 feeds DT6, so VENDA1 is the month just before the
    // reference date.
    for (int i = 0; i < 6; ++i) {
        Item->ParamByName(QStringLiteral("DT%1INI").arg(i + 1)).SetAsDateTime(meses[i].first.startOfDay());
        Item->ParamByName(QStringLiteral("DT%1FIM").arg(i + 1)).SetAsDateTime(meses[i].second.startOfDay());
    }
    Item->ParamByName(QStringLiteral("FILIAL")).SetAsString(p.Filial);
    // 'F' makes the query return 0 for sales and turnover in place of calling the statistics
    // functions, which matters because they would be evaluated for each item.
    Item->ParamByName(QStringLiteral("BUSCA")).SetAsString(p.BuscaEstatisticas ? QStringLiteral("T") : QStringLiteral("F"));
    Item->ParamByName(QStringLiteral("FILPRE")).SetAsString(p.FilPre);
    Item->ParamByName(QStringLiteral("CODPRE")).SetValue(p.CodPre);
    // The supplier does not restrict the items; it selects which supplier reference is shown as
    // REFFOR.
    Item->ParamByName(QStringLiteral("FILFOR")).SetAsString(p.FilFor);
    Item->ParamByName(QStringLiteral("CODFOR")).SetAsString(p.CodFor);
    Item->ParamByName(QStringLiteral("CODFIL")).SetAsString(p.CodFil);
    Item->ParamByName(QStringLiteral("NUMPED")).SetAsString(p.NumPed);
}

// Closes before binding, so that the open runs with the new parameters.
void TdmPedCompra::AbreItens(const TParametrosItens& p)
{
    Item->Close();
    ParametrizaItens(p);
    Item->Open();
    // The current item has changed with the reopening, so the discount lines are filtered against
    // it.
    FiltraDescontosItem();
}

// Loads the supplier with its linked products, one row for each. An unknown key leaves the dataset
// open and empty.
void TdmPedCompra::AbreFornecedor(const QString& filfor, const QString& codfor)
{
    Fornecedor->Close();
    Fornecedor->ParamByName(QStringLiteral("FILPAR")).SetAsString(filfor);
    Fornecedor->ParamByName(QStringLiteral("CODPAR")).SetAsString(codfor);
    Fornecedor->Open();
}

void TdmPedCompra::AbreCondicoes(const QString& codfil, const QString& numped)
{
    Condicoes->Close();
    Condicoes->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    Condicoes->ParamByName(QStringLiteral("NUMPED")).SetAsString(numped);
    Condicoes->Open();
}

// Opening also runs AfterOpen, which attaches the DIGITAVEL and TIPO handlers; the sign rule for
// DESCON depends on that.
void TdmPedCompra::AbreDescontosPedido(const QString& codfil, const QString& numped)
{
    qr_DescPed->Close();
    qr_DescPed->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    qr_DescPed->ParamByName(QStringLiteral("NUMPED")).SetAsString(numped);
    qr_DescPed->Open();
}

void TdmPedCompra::AbreEnderecos(const QString& filcli, const QString& codcli)
{
    qrEnd->Close();
    qrEnd->ParamByName(QStringLiteral("FILCLI")).SetAsString(filcli);
    qrEnd->ParamByName(QStringLiteral("CODCLI")).SetAsString(codcli);
    qrEnd->Open();
}

// Loads the lines of all items and then narrows them to the current one, so Item should be opened
// first; with Item closed the filter shows nothing.
void TdmPedCompra::AbreDescontosItens()
{
    quDescon->Close();
    quDescon->Open();
    FiltraDescontosItem();
}

// Applies the filter to the current item, and does nothing while quDescon is closed. This makes it
// harmless to call from Item's scroll event before the discounts are loaded.
void TdmPedCompra::FiltraDescontosItem()
{
    if (!quDescon->Active())
        return;
    // With the filter already on, the rows have to be tested again because the item changed and
    // not the filter; switching it on is needed just the first time or after SalvaDescontos turned
    // it off.
    if (quDescon->Filtered())
        quDescon->Refiltra();
    else
        quDescon->SetFiltered(true);
}

// Opens the discounts kept for a grade item and supplier in a branch, ordered by NUMDES, which is
// the order in which CopiaDescontosFornecedor copies them. Colour and size are passed as QVariant
// so that their database type is kept.
void TdmPedCompra::AbreDescontosGrade(const QString& codfil, const QString& filmat, const QString& codmat,
                                      const QVariant& codcor, const QVariant& codtam, const QString& filfor,
                                      const QString& codfor)
{
    qrDin_DescXGrade->Close();
    qrDin_DescXGrade->SQL().Assign(
        {QStringLiteral("SELECT DXG.* FROM ZV_DXG DXG"),
         QStringLiteral(" WHERE DXG.FILMAT = :FILMAT AND DXG.CODMAT = :CODMAT AND DXG.CODCOR = :CODCOR AND DXG.CODTAM = :CODTAM"),
         QStringLiteral("   AND DXG.FILFOR = :FILFOR AND DXG.CODFOR = :CODFOR AND DXG.CODFIL = :CODFIL"),
         QStringLiteral(" ORDER BY DXG.NUMDES")});
    qrDin_DescXGrade->ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    qrDin_DescXGrade->ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    qrDin_DescXGrade->ParamByName(QStringLiteral("CODCOR")).SetValue(codcor);
    qrDin_DescXGrade->ParamByName(QStringLiteral("CODTAM")).SetValue(codtam);
    qrDin_DescXGrade->ParamByName(QStringLiteral("FILFOR")).SetAsString(filfor);
    qrDin_DescXGrade->ParamByName(QStringLiteral("CODFOR")).SetAsString(codfor);
    qrDin_DescXGrade->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    qrDin_DescXGrade->Open();
}

// Gives the current item the discounts stored for its grade item and supplier and returns how many
// were copied. It returns 0 when there is no item, when quDescon is closed or when the item
// already has lines, so existing discounts are not overwritten or doubled.
int TdmPedCompra::CopiaDescontosFornecedor(const QString& filfor, const QString& codfor)
{
    if (!Item->Active() || Item->IsEmpty() || !quDescon->Active())
        return 0;
    // The emptiness test below concerns the current item, so the filter has to be up to date
    // before it.
    FiltraDescontosItem();
    if (!quDescon->IsEmpty())
        return 0;
    AbreDescontosGrade(Item->FieldByName(QStringLiteral("CODFIL")).AsString(), Item->FieldByName(QStringLiteral("FILMAT")).AsString(),
                       Item->FieldByName(QStringLiteral("CODMAT")).AsString(),
                       Item->FieldByName(QStringLiteral("CODCOR")).Value(),
                       Item->FieldByName(QStringLiteral("CODTAM")).Value(), filfor, codfor);
    int copiadas = 0;
    for (qrDin_DescXGrade->First(); !qrDin_DescXGrade->Eof(); qrDin_DescXGrade->Next()) {
        quDescon->Append();
        // Lines are numbered again from 1, so stored numbers 2, 5 and 7 become 1, 2 and 3 in the
        // same order.
        quDescon->FieldByName(QStringLiteral("NUMDES")).SetValue(++copiadas);
        quDescon->FieldByName(QStringLiteral("DESCON")).SetValue(qrDin_DescXGrade->FieldByName(QStringLiteral("DESCON")).Value());
        quDescon->FieldByName(QStringLiteral("TIPDES")).SetValue(qrDin_DescXGrade->FieldByName(QStringLiteral("TIPDES")).Value());
        // Posting runs BeforePost, which validates the line and fills CODFIL and SEQIPE from the
        // current item. A stored line that fails the check raises EAbort and ends the copy, with
        // the earlier lines already posted.
        quDescon->Post();
    }
    return copiadas;
}

// Reads the next external order number for the supplier. The number is calculated and not
// reserved, so it counts as taken once an order carrying it is stored.
qint64 TdmPedCompra::ProximoPedext(const QString& filfor, const QString& codfor)
{
    qrPedext->Close();
    qrPedext->ParamByName(QStringLiteral("pfilfor")).SetAsString(filfor);
    qrPedext->ParamByName(QStringLiteral("pcodfor")).SetAsString(codfor);
    qrPedext->Open();
    const qint64 n = qrPedext->FieldByName(QStringLiteral("PEDEXT")).AsInteger();
    qrPedext->Close();
    return n;
}

// Takes a value from the sequence SQIPE and returns it in the stored form given by
// SequenciaItemArmazenada. A drawn number is used up even if the item is later dropped, so gaps
// are normal.
QString TdmPedCompra::ProximaSequenciaItem()
{
    qr_UsoGeral->Close();
    qr_UsoGeral->SQL().Assign({MontaSqlSequencia(QStringLiteral("SQIPE"))});
    qr_UsoGeral->Open();
    const qint64 n = qr_UsoGeral->Fields(0).AsInteger();
    qr_UsoGeral->Close();
    return SequenciaItemArmazenada(n);
}

// Two branches belong to the same company when the first eight characters of their NUMDOC agree:
// 12345678 followed by 0001 and by 0002 match. The document is read from each branch's own ZV_CLI
// record, the one with CODCLI '     0', whose leading blanks are part of the key.
bool TdmPedCompra::MesmaEmpresa(const QString& filialA, const QString& filialB)
{
    qr_UsoGeral->Close();
    qr_UsoGeral->SQL().Assign({QStringLiteral("SELECT SUBSTR(A.NUMDOC, 1, 8) AS EMPRESA_A, SUBSTR(B.NUMDOC, 1, 8) AS EMPRESA_B"),
                               QStringLiteral("  FROM ZV_CLI A, ZV_CLI B"),
                               QStringLiteral(" WHERE A.FILCLI = :FILA AND A.CODCLI = '     0'"),
                               QStringLiteral("   AND B.FILCLI = :FILB AND B.CODCLI = '     0'")});
    qr_UsoGeral->ParamByName(QStringLiteral("FILA")).SetAsString(filialA);
    qr_UsoGeral->ParamByName(QStringLiteral("FILB")).SetAsString(filialB);
    qr_UsoGeral->Open();
    // The two records are cross-joined, so if either branch has none there is no row at all and
    // the answer is false.
    const bool mesma = !qr_UsoGeral->IsEmpty()
        && qr_UsoGeral->FieldByName(QStringLiteral("EMPRESA_A")).AsString()
               == qr_UsoGeral->FieldByName(QStringLiteral("EMPRESA_B")).AsString();
    qr_UsoGeral->Close();
    return mesma;
}

// Any content other than 'T', including null or blank, is returned as 'F', so the caller always
// gets one of the two letters.
QString TdmPedCompra::PadraoAtualizaPreco()
{
    const QString v = m_conexao->ExecSQLScalar(QStringLiteral("SELECT ATUPED FROM ZV_CFG")).toString().trimmed();
    return v == QLatin1String("T") ? QStringLiteral("T") : QStringLiteral("F");
}

bool TdmPedCompra::LeObrigaIcmsPedido()
{
    return m_conexao->ExecSQLScalar(QStringLiteral("SELECT OBRIG_ICMS_PED FROM ZV_CFG")).toString().trimmed()
        == QLatin1String("T");
}

// Sets digits, decimals and sign for the header's numeric fields. DESCON alone accepts negatives,
// because a net surcharge is kept as a negative discount.
void TdmPedCompra::FormataCabecalho()
{
    struct F {
        const char* campo;
        int digitos, decimais;
        bool negativo;
    };
    static const F cab[] = {{"QTDTOT", 10, 2, false}, {"VLRTOT", 10, 2, false}, {"OUTTAX", 10, 2, false},
                            {"VLRBON", 10, 2, false}, {"VLRLIQ", 10, 2, false}, {"DESCON", 10, 2, true},
                            {"DESESP", 5, 2, false},  {"VLRFRE", 12, 2, false}};
    // FindField is used so that a field absent from the dataset is skipped and does not raise an
    // error.
    for (const F& f : cab)
        if (TZField* c = Pedido->FindField(QString::fromLatin1(f.campo)))
            ConfiguraCampoNumerico(c, f.digitos, f.decimais, f.negativo, 0);
    if (TZField* c = Condicoes->FindField(QStringLiteral("VLRPAR")))
        ConfiguraCampoNumerico(c, 10, 2, false, 0);
}

void TdmPedCompra::FormataItens()
{
    // One entry serves several fields: campos is a list of names separated by single blanks, which
    // the loop splits. A double blank would give an empty name.
    struct F {
        const char* campos;
        int digitos, decimais;
    };
    static const F itens[] = {
        {"VALCON VLRUNI VLRUSD PRECOM MEDVEN", 14, 4},
        {"IPIITE ICMITE", 5, 2},
        {"BASICM VLRICM OUTICM ISEICM", 14, 2},
        {"VENDA1 VENDA2 VENDA3 VENDA4 VENDA5 VENDA6 TOTVEN", 9, 0},
        {"GIREST", 6, 4},
        {"TOTMTC", 15, 5},
        {"PRECOV", 12, 4},
        {"VLRVEN", 10, 2},
        {"QTDPED QTDITE QTDCAN QTDENT VLRITE VLRBRU VLRDES PTOPED QTDMIN QTDMAX QTDREP QTDATE VLRFRE", 12, 2}};
    // Among the item fields VLRDES is the one allowed to be negative; the flag is decided by name
    // because the table has no column for it.
    for (const F& f : itens)
        for (const QString& nome : QString::fromLatin1(f.campos).split(QLatin1Char(' ')))
            if (TZField* c = Item->FindField(nome))
                ConfiguraCampoNumerico(c, f.digitos, f.decimais, nome == QLatin1String("VLRDES"), 0);
}

// True when one of these four datasets holds posted changes not yet applied, or a row being edited
// that has been modified. Both tests are needed, since a value just typed is not yet among the
// pending updates.
bool TdmPedCompra::AlteracoesPendentes() const
{
    for (TZQuery* q : {Pedido, Item, Condicoes, qr_DescPed})
        if (q->Active() && (q->UpdatesPending() || q->Modified()))
            return true;
    return false;
}

namespace {
// Reads a money field as Currency, so that the sums use decimal money amounts and not binary
// fractions.
Currency ValorCampo(TZQuery* q, const char* nome)
{
    return Currency::DoReal(q->FieldByName(QString::fromLatin1(nome)).AsFloat());
}
} // namespace

// Adds up the items and writes the totals to the header. Returns false without writing when the
// header is not being edited or inserted, so the caller has to put Pedido in edit state first.
bool TdmPedCompra::CalculaTotaisPedido()
{
    QList<TItemTotalPedido> itens;
    if (Item->Active()) {
        // The loop moves the cursor, so the row number is kept and restored below; an empty set
        // gives no positive number and is left alone.
        const int linha = Item->RecNo();
        Item->DisableControls();
        for (Item->First(); !Item->Eof(); Item->Next())
            itens.append({Item->FieldByName(QStringLiteral("FLGEST")).AsString(),
                          Item->FieldByName(QStringLiteral("QTDPED")).AsFloat(), ValorCampo(Item, "VLRITE"),
                          Item->FieldByName(QStringLiteral("IPIITE")).AsFloat(), ValorCampo(Item, "VLRFRE")});
        if (linha > 0)
            Item->SetRecNo(linha);
        Item->EnableControls();
    }
    const TZDataSetState estado = Pedido->State();
    if (estado != TZDataSetState::dsEdit && estado != TZDataSetState::dsInsert)
        return false;
    // The cancelled state 'C' is passed on because SomaItensPedido treats a cancelled order's
    // items differently from those of a live one.
    const bool cancelado = Pedido->FieldByName(QStringLiteral("FLGEST")).AsString() == QLatin1String("C");
    const TTotaisPedido t = SomaItensPedido(itens, cancelado);
    Pedido->FieldByName(QStringLiteral("QTDTOT")).SetAsFloat(t.QTDTOT);
    Pedido->FieldByName(QStringLiteral("VLRTOT")).SetAsFloat(t.VLRTOT.ParaReal());
    Pedido->FieldByName(QStringLiteral("VLRFRE")).SetAsFloat(t.VLRFRE.ParaReal());
    // The net value is first calculated with the DESCON already on the header, which is what
    // counts when the order has no discount lines to apply.
    Pedido->FieldByName(QStringLiteral("VLRLIQ"))
        .SetAsFloat(ValorLiquidoPedido(ValorCampo(Pedido, "OUTTAX"), t.VLRTOT, t.VLRFRE, ValorCampo(Pedido, "VLRBON"),
                                       ValorCampo(Pedido, "DESCON"))
                        .ParaReal());
    // Comes last because the cascade starts from the VLRTOT and VLRFRE just written. When lines
    // apply it replaces DESCON and VLRLIQ, including the net value set above.
    CalculaDescontoPedido();
    return true;
}

// Writes the header's six money values back as rounded by ArredondaCabecalhoPedido. All are read
// before the first is written, so the rounding works on one consistent set.
void TdmPedCompra::ArredondaTotaisPedido()
{
    TValoresCabecalhoPedido v;
    v.VLRTOT = ValorCampo(Pedido, "VLRTOT");
    v.OUTTAX = ValorCampo(Pedido, "OUTTAX");
    v.VLRBON = ValorCampo(Pedido, "VLRBON");
    v.VLRFRE = ValorCampo(Pedido, "VLRFRE");
    v.DESCON = ValorCampo(Pedido, "DESCON");
    v.VLRLIQ = ValorCampo(Pedido, "VLRLIQ");
    const TValoresCabecalhoPedido r = ArredondaCabecalhoPedido(v);
    const QList<QPair<const char*, Currency>> valores{{"VLRTOT", r.VLRTOT}, {"OUTTAX", r.OUTTAX}, {"VLRBON", r.VLRBON},
                                                      {"VLRFRE", r.VLRFRE}, {"DESCON", r.DESCON}, {"VLRLIQ", r.VLRLIQ}};
    for (const auto& [nome, valor] : valores) {
        TZField& f = Pedido->FieldByName(QString::fromLatin1(nome));
        // A field may be read-only for the user; the mark is lifted for this one write and then
        // put back as it was.
        const bool protegido = f.ReadOnly;
        f.ReadOnly = false;
        f.SetAsCurrency(valor);
        f.ReadOnly = protegido;
    }
}

// Runs the header's discount lines through the cascade and stores the resulting DESCON and VLRLIQ.
// Nothing happens while the lines are closed or there is no order.
void TdmPedCompra::CalculaDescontoPedido()
{
    if (!qr_DescPed->Active() || !Pedido->Active() || Pedido->IsEmpty())
        return;
    QList<double> linhas;
    const int atual = qr_DescPed->RecNo();
    // A first line still being inserted may leave the dataset counted as empty, so the insert
    // state is tested too; CheckBrowseMode then settles the line before the values are collected.
    if (!qr_DescPed->IsEmpty() || qr_DescPed->State() == TZDataSetState::dsInsert) {
        qr_DescPed->CheckBrowseMode();
        for (qr_DescPed->First(); !qr_DescPed->Eof(); qr_DescPed->Next())
            linhas << qr_DescPed->FieldByName(QStringLiteral("DESCON")).AsFloat();
        // Settling the line can change the number of rows, so the old position is restored when it
        // still exists.
        if (atual > 0 && atual <= qr_DescPed->RecordCount())
            qr_DescPed->SetRecNo(atual);
    }
    const TDescontoPedido d = DescontoPedido(ValorCampo(Pedido, "VLRTOT"), ValorCampo(Pedido, "OUTTAX"),
                                             ValorCampo(Pedido, "VLRBON"), ValorCampo(Pedido, "VLRFRE"), linhas);
    // When the cascade does not apply, the header keeps its DESCON, which may have been typed by
    // hand.
    if (!d.Aplica)
        return;
    // Opens the header for editing if needed, so a change in the discount lines also marks the
    // order as changed. An edit or insert already in progress is continued.
    if (Pedido->State() == TZDataSetState::dsBrowse)
        Pedido->Edit();
    Pedido->FieldByName(QStringLiteral("DESCON")).SetAsFloat(d.DESCON.ParaReal());
    Pedido->FieldByName(QStringLiteral("VLRLIQ")).SetAsFloat(d.VLRLIQ.ParaReal());
}

// Makes NUMDES run 1, 2, 3 in the current row order: after the second of four lines is deleted, 1,
// 3, 4 becomes 1, 2, 3.
void TdmPedCompra::RenumeraDescontosPedido()
{
    if (!qr_DescPed->Active())
        return;
    const int atual = qr_DescPed->RecNo();
    // Set before CheckBrowseMode, because settling an open line can itself post and would call
    // this method again through AfterPost.
    m_renumerando = true;
    qr_DescPed->CheckBrowseMode();
    int numero = 0;
    for (qr_DescPed->First(); !qr_DescPed->Eof(); qr_DescPed->Next()) {
        ++numero;
        // Lines that already have the right number are not edited, so they do not become pending
        // updates without need.
        if (qr_DescPed->FieldByName(QStringLiteral("NUMDES")).AsInteger() == numero)
            continue;
        qr_DescPed->Edit();
        qr_DescPed->FieldByName(QStringLiteral("NUMDES")).SetAsInteger(numero);
        qr_DescPed->Post();
    }
    m_renumerando = false;
    if (atual > 0 && atual <= qr_DescPed->RecordCount())
        qr_DescPed->SetRecNo(atual);
}

// Removes a last discount line left blank and tells whether one was deleted. Lines before the last
// are not examined.
bool TdmPedCompra::DescartaDescontoPedidoVazio()
{
    if (!qr_DescPed->Active())
        return false;
    // An insert the user has not touched is cancelled and not deleted. It was not yet a line of
    // the order, so numbers and totals stay as they are and the result is false.
    if (qr_DescPed->State() == TZDataSetState::dsInsert && !qr_DescPed->Modified()) {
        qr_DescPed->Cancel();
        return false;
    }
    qr_DescPed->CheckBrowseMode();
    if (qr_DescPed->IsEmpty())
        return false;
    qr_DescPed->Last();
    // A line with either a value or a type counts as filled and is kept.
    if (!qr_DescPed->FieldByName(QStringLiteral("DESCON")).IsNull()
        || !qr_DescPed->FieldByName(QStringLiteral("TIPDES")).IsNull())
        return false;
    qr_DescPed->Delete();
    RenumeraDescontosPedido();
    CalculaDescontoPedido();
    return true;
}

// True when the configuration column holds 'T' after trimming; null, other text and an empty table
// all give false. Column names cannot be bound as parameters, which is why the name is joined to
// the text.
bool TdmPedCompra::ChaveConfiguracao(const QString& coluna)
{
    // The column name comes from the code, never from input.
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM ZV_CFG"));
    q.Open();
    return !q.IsEmpty() && q.Fields(0).AsString().trimmed() == QLatin1String("T");
}

// Lists which of the given grade items have no link to the supplier in ZV_PXF, and returns their
// number. The result stays open in qrDin_ProdXFor, where VinculaProdutosFornecedor reads it.
int TdmPedCompra::AbreProdutosSemFornecedor(const QList<TChaveGrade>& itens, const QString& filfor, const QString& codfor)
{
    qrDin_ProdXFor->Close();
    // An empty list would produce a table without rows, which is not valid SQL, so it ends here
    // with the dataset closed.
    if (itens.isEmpty())
        return 0;
    // The order's grade items as a table: on PostgreSQL a VALUES list (a union of a thousand
    // selects takes the planner seconds), elsewhere a union of one-row selects.
    const bool postgres = m_conexao->Provider() == TZProvider::PostgreSQL;
    QStringList linhas;
    // The item's index is added to its parameter names, so item 0 uses :FILMAT0 and item 12 uses
    // :FILMAT12. The casts give the untyped parameters the types the joins compare with.
    for (int i = 0; i < itens.size(); ++i)
        linhas << (postgres ? QStringLiteral("(CAST(:FILMAT%1 AS VARCHAR(3)), CAST(:CODMAT%1 AS VARCHAR(15)),"
                                             " CAST(:CODCOR%1 AS NUMERIC), CAST(:CODTAM%1 AS NUMERIC))")
                            : QStringLiteral("SELECT CAST(:FILMAT%1 AS VARCHAR(3)) AS FILMAT, CAST(:CODMAT%1 AS VARCHAR(15)) AS CODMAT,"
                                             " CAST(:CODCOR%1 AS NUMERIC) AS CODCOR, CAST(:CODTAM%1 AS NUMERIC) AS CODTAM FROM DUAL"))
                      .arg(i);
    const QString tabela = postgres ? QStringLiteral("(VALUES ") + linhas.join(QStringLiteral(",\r\n "))
                                          + QStringLiteral(") ITE (FILMAT, CODMAT, CODCOR, CODTAM)")
                                    : QStringLiteral("(") + linhas.join(QStringLiteral("\r\n UNION ALL ")) + QStringLiteral(") ITE");
    QStringList sql;
    // DISTINCT returns a grade item once even if the order has it on several lines, so it is not
    // linked twice. If the supplier itself is not in TV_FOR the inner query finds nothing and all
    // items with a product and grade record are listed.
    sql << QStringLiteral("SELECT DISTINCT ITE.FILMAT, ITE.CODMAT, ITE.CODCOR, ITE.CODTAM, PRO.DESMAT, PRO.ESPMAT")
        << QStringLiteral("  FROM ") + tabela
        << QStringLiteral(" INNER JOIN ZV_GRA GRA ON GRA.FILMAT = ITE.FILMAT AND GRA.CODMAT = ITE.CODMAT")
        << QStringLiteral("                      AND GRA.CODCOR = ITE.CODCOR AND GRA.CODTAM = ITE.CODTAM")
        << QStringLiteral(" INNER JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT")
        << QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM ZV_PXF PXF, TV_FOR FORN")
        << QStringLiteral("                    WHERE FORN.FILPAR = :FILFOR AND FORN.CODPAR = :CODFOR")
        << QStringLiteral("                      AND PXF.FILFOR = FORN.FILPAR AND PXF.CODFOR = FORN.CODPAR")
        << QStringLiteral("                      AND PXF.FILMAT = ITE.FILMAT AND PXF.CODMAT = ITE.CODMAT")
        << QStringLiteral("                      AND PXF.CODCOR = ITE.CODCOR AND PXF.CODTAM = ITE.CODTAM)")
        << QStringLiteral(" ORDER BY PRO.DESMAT, ITE.CODCOR, ITE.CODTAM");
    qrDin_ProdXFor->SQL().Assign(sql);
    // Uses the same index as the text built above; the list must not change between the two loops.
    for (int i = 0; i < itens.size(); ++i) {
        qrDin_ProdXFor->ParamByName(QStringLiteral("FILMAT%1").arg(i)).SetAsString(itens[i].FILMAT);
        qrDin_ProdXFor->ParamByName(QStringLiteral("CODMAT%1").arg(i)).SetAsString(itens[i].CODMAT);
        qrDin_ProdXFor->ParamByName(QStringLiteral("CODCOR%1").arg(i)).SetValue(itens[i].CODCOR);
        qrDin_ProdXFor->ParamByName(QStringLiteral("CODTAM%1").arg(i)).SetValue(itens[i].CODTAM);
    }
    qrDin_ProdXFor->ParamByName(QStringLiteral("FILFOR")).SetAsString(filfor);
    qrDin_ProdXFor->ParamByName(QStringLiteral("CODFOR")).SetAsString(codfor);
    qrDin_ProdXFor->Open();
    return qrDin_ProdXFor->RecordCount();
}

// Creates the missing links between the supplier and the products in qrDin_ProdXFor, which
// AbreProdutosSemFornecedor must have opened. An Exception drops the appended rows and the method
// returns normally, so the caller gets no sign of the failure.
void TdmPedCompra::VinculaProdutosFornecedor(const QString& filfor, const QString& codfor)
{
    try {
        TTransacaoEscopo transacao(*m_conexao);
        // Reopening gives an empty set, so rows from an earlier call are not applied again.
        ZV_PXF->Close();
        ZV_PXF->Open();
        for (qrDin_ProdXFor->First(); !qrDin_ProdXFor->Eof(); qrDin_ProdXFor->Next()) {
            ZV_PXF->Append();
            for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
                ZV_PXF->FieldByName(QString::fromLatin1(c)).SetValue(qrDin_ProdXFor->FieldByName(QString::fromLatin1(c)).Value());
            ZV_PXF->FieldByName(QStringLiteral("FILFOR")).SetAsString(filfor);
            ZV_PXF->FieldByName(QStringLiteral("CODFOR")).SetAsString(codfor);
            ZV_PXF->FieldByName(QStringLiteral("TIPFOR")).SetAsString(QStringLiteral("F"));
            ZV_PXF->Post();
        }
        ZV_PXF->ApplyUpdates();
        transacao.Commit();
        // The cache is marked as applied after the commit. Doing it earlier would lose the pending
        // rows if the commit failed.
        ZV_PXF->CommitUpdates();
    } catch (const Exception&) {
        ZV_PXF->CancelUpdates();
    }
    ZV_PXF->Close();
}

// Copies the current item's tax percentages to the supplier's link for that grade item. It is an
// UPDATE, so without a link in ZV_PXF no row changes; new links have to be created first.
void TdmPedCompra::SalvaIPIICM(const QString& filfor, const QString& codfor)
{
    // The ICMS base as a percentage of the item value, at full precision; the values are
    // bound, so no decimal comma ever reaches the statement.
    const double vlrite = Item->FieldByName(QStringLiteral("VLRITE")).AsFloat();
    const QString ipi = Item->FieldByName(QStringLiteral("IPIITE")).AsString().trimmed();
    qrDin_ExecIPIICM->Close();
    qrDin_ExecIPIICM->SQL().Assign(
        {QStringLiteral("UPDATE ZV_PXF SET PERIPI = :PERIPI, PERICM = :PERICM, BASICM = :BASICM"),
         QStringLiteral(" WHERE FILFOR = :FILFOR AND CODFOR = :CODFOR AND FILMAT = :FILMAT AND CODMAT = :CODMAT"),
         QStringLiteral("   AND CODCOR = :CODCOR AND CODTAM = :CODTAM")});
    // An empty IPI is stored as 0, whereas an empty ICMS is passed on as null.
    qrDin_ExecIPIICM->ParamByName(QStringLiteral("PERIPI")).SetAsFloat(ipi.isEmpty() ? 0.0 : Item->FieldByName(QStringLiteral("IPIITE")).AsFloat());
    qrDin_ExecIPIICM->ParamByName(QStringLiteral("PERICM")).SetValue(Item->FieldByName(QStringLiteral("ICMITE")).Value());
    // BASICM 80 on an item value of 200 is stored as 40 percent. An item value of zero has no
    // percentage, so null is stored and the division avoided.
    if (vlrite != 0)
        qrDin_ExecIPIICM->ParamByName(QStringLiteral("BASICM")).SetAsFloat(Item->FieldByName(QStringLiteral("BASICM")).AsFloat() * 100.0 / vlrite);
    else
        qrDin_ExecIPIICM->ParamByName(QStringLiteral("BASICM")).SetValue(QVariant(QMetaType(QMetaType::Double)));
    qrDin_ExecIPIICM->ParamByName(QStringLiteral("FILFOR")).SetAsString(filfor);
    qrDin_ExecIPIICM->ParamByName(QStringLiteral("CODFOR")).SetAsString(codfor);
    for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
        qrDin_ExecIPIICM->ParamByName(QString::fromLatin1(c)).SetValue(Item->FieldByName(QString::fromLatin1(c)).Value());
    // With the order's other writes when the save sends them in a batch.
    qrDin_ExecIPIICM->ExecSQLLote();
}

// Replaces the discounts kept for the grade item and supplier with those of the current item. It
// acts when TRODES is 'T'; an item whose discounts were left alone does not disturb the stored
// ones.
void TdmPedCompra::SalvaDescontos(const QString& filfor, const QString& codfor)
{
    if (Item->FieldByName(QStringLiteral("TRODES")).AsString() != QLatin1String("T"))
        return;
    const QString codfil = Item->FieldByName(QStringLiteral("CODFIL")).AsString();
    const QString sequen = Item->FieldByName(QStringLiteral("SEQUEN")).AsString();
    TZQuery apaga(m_conexao);
    // The old lines are deleted first and the current ones inserted afterwards, so removed lines
    // disappear too. An item without lines ends with none stored.
    apaga.SQL().Assign({QStringLiteral("DELETE FROM ZV_DXG WHERE CODFIL = :CODFIL AND FILMAT = :FILMAT AND CODMAT = :CODMAT"),
                        QStringLiteral("   AND CODCOR = :CODCOR AND CODTAM = :CODTAM AND FILFOR = :FILFOR AND CODFOR = :CODFOR")});
    apaga.ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
        apaga.ParamByName(QString::fromLatin1(c)).SetValue(Item->FieldByName(QString::fromLatin1(c)).Value());
    apaga.ParamByName(QStringLiteral("FILFOR")).SetAsString(filfor);
    apaga.ParamByName(QStringLiteral("CODFOR")).SetAsString(codfor);
    // These writes go with the order's others when the save sends them in a batch.
    apaga.ExecSQLLote();
    // The item's lines, whatever the in-memory filter shows.
    const bool filtrado = quDescon->Filtered();
    // The lines are chosen by the comparison in the loop, so the result does not depend on which
    // item the filter was last applied to.
    quDescon->SetFiltered(false);
    TZQuery insere(m_conexao);
    insere.SQL().Assign({QStringLiteral("INSERT INTO ZV_DXG (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMDES, DESCON, TIPDES)"),
                         QStringLiteral("VALUES (:CODFIL, :FILMAT, :CODMAT, :CODCOR, :CODTAM, :FILFOR, :CODFOR, :NUMDES, :DESCON, :TIPDES)")});
    // The filter is restored on both exits; left off, the window would show the discount lines of
    // all items together.
    try {
        for (quDescon->First(); !quDescon->Eof(); quDescon->Next()) {
            // The unfiltered set holds lines of other items and orders; CODFIL and SEQIPE pick out
            // those of this item.
            if (quDescon->FieldByName(QStringLiteral("CODFIL")).AsString() != codfil
                || quDescon->FieldByName(QStringLiteral("SEQIPE")).AsString() != sequen)
                continue;
            insere.ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
            for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
                insere.ParamByName(QString::fromLatin1(c)).SetValue(Item->FieldByName(QString::fromLatin1(c)).Value());
            insere.ParamByName(QStringLiteral("FILFOR")).SetAsString(filfor);
            insere.ParamByName(QStringLiteral("CODFOR")).SetAsString(codfor);
            for (const char* c : {"NUMDES", "DESCON", "TIPDES"})
                insere.ParamByName(QString::fromLatin1(c)).SetValue(quDescon->FieldByName(QString::fromLatin1(c)).Value());
            insere.ExecSQLLote();
        }
    } catch (...) {
        quDescon->SetFiltered(filtrado);
        throw;
    }
    quDescon->SetFiltered(filtrado);
}

// Sets the order's state to 'Y' directly in the table and at once, not in the save's batch. The
// number is converted to its stored form first, so callers may pass it as typed. An open Pedido
// does not see the change until it is reopened.
void TdmPedCompra::MarcaStatusPedido(const QString& codfil, const QString& numped)
{
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("UPDATE ZV_PED SET FLGEST = 'Y' WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED"));
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    q.ParamByName(QStringLiteral("NUMPED")).SetAsString(NumeroPedidoArmazenado(numped));
    q.ExecSQL();
}

// Runs the database function UPDGRAIPE for one item of the order. It is sent through ExecSQLLote,
// so it goes with the save's other statements; numped is bound as received and must be in the
// stored form.
void TdmPedCompra::AtualizaFormacaoPreco(const QString& codfil, const QString& numped, qint64 numite)
{
    TZQuery q(m_conexao);
    q.SQL().Add(MontaExecucaoFuncao(QStringLiteral("UPDGRAIPE(CAST(:CODFIL AS VARCHAR(3)), CAST(:NUMPED AS VARCHAR(10)), CAST(:NUMITE AS NUMERIC))")));
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    q.ParamByName(QStringLiteral("NUMPED")).SetAsString(numped);
    q.ParamByName(QStringLiteral("NUMITE")).SetAsInteger(numite);
    q.ExecSQLLote();
}

// Tells whether the grade item may be bought for the branch. Only an explicit 'F' in FAZCMP
// forbids it: a missing stock row, a null or any other value allows the purchase.
bool TdmPedCompra::ProdutoPermiteCompra(const QString& filmat, const QString& codmat, const QVariant& codcor,
                                        const QVariant& codtam, const QString& filial, int codmul)
{
    TZQuery q(m_conexao);
    // The auxiliary product named in ZV_CFG is excluded from the check and so may be bought
    // whatever its FAZCMP says. When that setting is null, the substitutes '000' and -1 keep the
    // comparison from becoming null, which would drop the row.
    q.SQL().Assign({QStringLiteral("SELECT SAL.FAZCMP FROM ZV_SAL SAL, ZV_CFG CFG"),
                    QStringLiteral(" WHERE SAL.FILMAT = :FILMAT AND SAL.CODMAT = :CODMAT AND SAL.CODCOR = :CODCOR AND SAL.CODTAM = :CODTAM"),
                    QStringLiteral("   AND SAL.CODFIL = :CODFIL AND SAL.CODMUL = :CODMUL"),
                    QStringLiteral("   AND NOT (SAL.FILMAT = COALESCE(CFG.FILMAT_AUX, '000') AND SAL.CODMAT = COALESCE(CFG.CODMAT_AUX, '')"),
                    QStringLiteral("            AND SAL.CODCOR = COALESCE(CFG.CODCOR_AUX, -1) AND SAL.CODTAM = COALESCE(CFG.CODTAM_AUX, -1))")});
    q.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q.ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    q.ParamByName(QStringLiteral("CODCOR")).SetValue(codcor);
    q.ParamByName(QStringLiteral("CODTAM")).SetValue(codtam);
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    q.ParamByName(QStringLiteral("CODMUL")).SetAsInteger(codmul);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        if (q.Fields(0).AsString().trimmed() == QLatin1String("F"))
            return false;
    return true;
}

// Returns the product's base reference, or an empty string when nothing is found. The join asks
// for at least one grade item; several repeat the same REFBAS, so the first row is enough. The
// branch code is trimmed, while codmat is used exactly as given because blanks may belong to the
// key.
QString TdmPedCompra::ReferenciaBase(const QString& filmat, const QString& codmat)
{
    TZQuery q(m_conexao);
    q.SQL().Assign({QStringLiteral("SELECT PRO.REFBAS FROM ZV_PRO PRO"),
                    QStringLiteral(" INNER JOIN ZV_GRA GRA ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT"),
                    QStringLiteral(" WHERE GRA.FILMAT = :FILMAT AND GRA.CODMAT = :CODMAT")});
    q.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat.trimmed());
    q.ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}
