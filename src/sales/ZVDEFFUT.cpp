/*
 * Finds sale items with quantity still due for future delivery and writes what the user decides
 * about them. Pesquisa fills three datasets from the same criteria: the items, the customers'
 * addresses and the volumes. Edits to items and volumes are cached and go out through their update
 * objects, while AlteraEnderecoEntrega and AlteraTipoEntrega send statements straight away through
 * Executa. AlteraTipoEntrega splits an item: it reduces or cancels the original sale and DAV
 * items, consumes the special-order links, then inserts a new pair. Nothing here starts or ends a
 * transaction, so the caller has to hold one around these writes.
 */
#include "ZVDEFFUT.h"

#include "ZVUDataSet.h"
#include "ZVUEntregaFutura.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUUpSQL.h"

#include <memory>

TdmEfetivaEntregaFutura* dmEfetivaEntregaFutura = nullptr;

// Builds the shared module on first use; later calls return the same one until its destructor
// clears the pointer.
TdmEfetivaEntregaFutura* CriaDmEfetivaEntregaFutura()
{
    if (!dmEfetivaEntregaFutura)
        dmEfetivaEntregaFutura = new TdmEfetivaEntregaFutura();
    return dmEfetivaEntregaFutura;
}

static TRegistraCriacaoInicial s_registro(300, "dmEfetivaEntregaFutura",
                                          [](QObject*) -> QObject* { return CriaDmEfetivaEntregaFutura(); });

// ------------------------------------------------------------------ search statements

namespace {

// ColunasValores cuts this list at comma plus space, so each piece must keep the space at its end.
// Without it two names would stay glued together and only the first would get the IVE prefix.
const char* const ColunasVenda =
    "COMISS, VLR001, VLR002, BASICM, VLRORI, BASIPI, VLRICM, VLRIPI, BASISS, SITPIS, TAXIRR, BASPIS, VLRPIS, BASCOF, VLRCOF, "
    "VLRIRR, VLRISS, SITCOF, PERPIS, PERCOF, TAXICM, TAXIPI, TAXISS, CODCST, TAX001, SITIPI, INDREP, CODORI, NUMORI, ALISIM, "
    "BASUBS, SUBSTT, OUTTAX, BAS_ST_COM, VLR_ST_COM, VLRSIM, QTDMPB, ICMINT, VLRLIQRAT, VLRIBP, SUBFRE, REDSUB, DESRAT, VLRFRE, "
    "VLRSEG, ALICOFVLR, ALIPISVLR, SUBSTT_FUT, CUSPRO, VLRSOC, VLROPE, VLROPEFIX, VLRLUC, PERLUC, CUSMAR, IPITRA, PERFCPDES, "
    "PERPARICM, ICMINTDES, TAXICMDES, TAXIPICAL, PERPISCRE, PERCOFCRE, PERDIF, TAXPISRET, TAXCOFRET, TAXSOCRET, PERFCP, "
    "PERCON_ST, PERFCP_ST, PERFCP_RET, REDEFE, PEREFE, BASEFE, VLREFE, ISEICM, OUTICM, DESICM, COMIND, VLRFLX, VLRABA, "
    "VLRIBPFED, VLRIBPEST, VLRIBPMUN, VLRCOMSUG, BASIPICAL, VLRIPICAL, VLRFILDES, CUSREP_FREFIS, CUSMED_FIS, CUSSIM, VLRICMFCP, "
    "VLRICMDES, VLRICMORI, BASICMDES, BAS_II, VLR_II, VLRADU, VLRPISCRE, VLRCOFCRE, VLRANT, VLRAFR, VLRDIF, VLRPISRET, "
    "VLRCOFRET, VLRSOCRET, BASCOFRET, BASFCP, VLRFCP, BASFCP_ST, VLRFCP_ST, BASFCP_RET, VLRFCP_RET";
// Names such as BASICM and VLRFRE are also in ColunasVenda, which is why these columns are
// selected under an IOR_ alias.
const char* const ColunasDav =
    "VLRFRE, BASICM, VLRICM, BASSUB, VLRSUB, BASSTC, VLRSTC, MVAVEN, TAXICM, TAXSUB, REDICM, REDSUB, ISEICM, SUBFRE, DESRAT, "
    "VLRSEG, BASIPI, VLRIPI, VLRIPIFRE, VLRFREORI, FILILI, SEQILI, NUMILI, VLRABA, ICMTIP, BASPIS, BASCOF, VLRPIS, VLRCOF, "
    "VLRIRR, VLRSOC, VLRCOM, VLROPE, VLROPEFIX, VLRLUC, QTDORI, DESICM, DESCON, PERMCP, VLRMCP, PERMCO, VLRMCO";

// A null result from the function counts as 0; otherwise the subtraction that gives QTDJAENT would
// turn null as well.
const char* const Pendente = "COALESCE(QTDPENDENTE(IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE, IVE.QTDMOV), 0)";

// The value and tax columns of the sale item and the DAV item, carried for the split; the
// optional ones only with their feature.
void ColunasValores(TSqlAdd& s, bool substtFut, bool icmsEfet)
{
    QStringList venda;
    for (const QString& c : QString::fromLatin1(ColunasVenda).split(QStringLiteral(", "))) {
        // Columns of a feature that is off are left out of the SELECT, so the search does not
        // mention them at all. The same flags go to the split, which must be called with the
        // values used in the search.
        if (c == QLatin1String("SUBSTT_FUT") && !substtFut)
            continue;
        if ((c == QLatin1String("REDEFE") || c == QLatin1String("PEREFE") || c == QLatin1String("BASEFE")
             || c == QLatin1String("VLREFE")) && !icmsEfet)
            continue;
        venda << QStringLiteral("IVE.") + c;
    }
    QStringList dav;
    for (const QString& c : QString::fromLatin1(ColunasDav).split(QStringLiteral(", ")))
        dav << QStringLiteral("IOR.%1 AS IOR_%1").arg(c);
    // Eight columns per line, each line closed with a comma because the DAV columns always follow.
    for (int i = 0; i < venda.size(); i += 8)
        s.AdicionaLinha(QStringLiteral("       ") + venda.mid(i, 8).join(QStringLiteral(", ")) + QLatin1Char(','));
    // The last group gets no comma, since FROM comes next. With the 42 names of the list there are
    // seven lines of six; for the last one i is 36 and 36 + 6 is not below 42.
    for (int i = 0; i < dav.size(); i += 6)
        s.AdicionaLinha(QStringLiteral("       ") + dav.mid(i, 6).join(QStringLiteral(", "))
                        + (i + 6 < dav.size() ? QStringLiteral(",") : QString()));
}

// Writes the SELECT list only; JuncoesNotas has to follow, as it supplies the aliases used here.
void SelecaoNotas(TSqlAdd& s, bool substtFut, bool icmsEfet)
{
    const QString pendente = QLatin1String(Pendente);
    s.AdicionaLinha(QStringLiteral("SELECT IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE, VEN.DOCUME, VEN.DATHOR, VEN.CODSER, VEN.NUMECF, VEN.NUMNOT,"));
    s.AdicionaLinha(QStringLiteral("       VEN.FILCLI, VEN.CODCLI, CLI.NOMCLI, CLI.ULTNOM,"));
    s.AdicionaLinha(QStringLiteral("       CASE WHEN VEN.UFLOJA = 'T' THEN NAT.NATDEN ELSE NAT.NATFOR END AS NATURE,"));
    s.AdicionaLinha(QStringLiteral("       VDD.APEUSU AS APVEND, VEN.VLRNOT, VEN.VLRLIQ, GRA.REFPRO, GRA.QTDMUL,"));
    s.AdicionaLinha(QStringLiteral("       PRO.DESMAT, PRO.ESPMAT, PRO.USALOT, PRO.VALEST, DIV.NOMITE AS ITEDIV, SUB.NOMITE AS ITESUB,"));
    s.AdicionaLinha(QStringLiteral("       IVE.FILMAT, IVE.CODMAT, IVE.CODCOR, IVE.CODTAM, IVE.VLRMOV, IVE.QTDMOV, IVE.VLRDES, IVE.SIGNAT,"));
    // The quantity is selected twice: QTDFUT can be edited while OLD_QTDFUT keeps the value read.
    s.AdicionaLinha(QStringLiteral("       COALESCE(IVE.QTDFUT, 0) AS QTDFUT, COALESCE(IVE.QTDFUT, 0) AS OLD_QTDFUT,"));
    // ENTREGAR starts equal to the pending quantity, and it is the amount ConsomeVinculos later
    // takes from the links.
    s.AdicionaLinha(QStringLiteral("       ") + pendente + QStringLiteral(" AS QTDPEN, ") + pendente + QStringLiteral(" AS ENTREGAR,"));
    // Already delivered is what is neither future nor pending: 10 moved, 4 future and 1 pending
    // give 5.
    s.AdicionaLinha(QStringLiteral("       COALESCE(IVE.QTDMOV, 0) - COALESCE(IVE.QTDFUT, 0) - ") + pendente + QStringLiteral(" AS QTDJAENT,"));
    // Adds CONTEM and QTDFAL over the item's volumes in one of the four listed statuses whose
    // FILIMP is null. An item without such volumes gets 0.
    s.AdicionaLinha(QStringLiteral("       COALESCE((SELECT SUM(COALESCE(SEP.CONTEM, 0) + COALESCE(SEP.QTDFAL, 0)) FROM ZV_IVO SEP"));
    s.AdicionaLinha(QStringLiteral("                  WHERE SEP.FILIVE = IVE.CODFIL AND SEP.SEQIVE = IVE.SEQUEN AND SEP.NUMIVE = IVE.NUMITE"));
    s.AdicionaLinha(QStringLiteral("                    AND SEP.FLGEST IN ('P','E','O','D') AND SEP.FILIMP IS NULL), 0) AS QTDSEP,"));
    s.AdicionaLinha(QStringLiteral("       ORC.NUMPED, ORC.DATENT, IOR.CODFIL AS IOR_CODFIL, IOR.TIPPED AS IOR_TIPPED,"));
    s.AdicionaLinha(QStringLiteral("       IOR.NUMPED AS IOR_NUMPED, IOR.NUMITE AS IOR_NUMITE, IOR.FILRES, IOR.CODMUL, IOR.QTDITE,"));
    s.AdicionaLinha(QStringLiteral("       IOR.VLRCUS, IOR.VLRPGT, IOR.VLRITE AS IOR_VLRITE, IOR.TIPENT, IOR.TIPENT AS OLD_TIPENT,"));
    // The address is selected twice so that AlteraEnderecoEntrega can tell whether it was changed.
    s.AdicionaLinha(QStringLiteral("       EDE.CODFIL AS FILEND, EDE.NUMEND, EDE.CODFIL AS OLD_FILEND, EDE.NUMEND AS OLD_NUMEND,"));
    s.AdicionaLinha(QStringLiteral("       CAST(EnderecoCompleto(EDE.FILCLI, EDE.CODCLI, EDE.CODFIL, EDE.NUMEND) AS VARCHAR(255)) AS ENDERECO,"));
    // CANCELA_ORIGINAL starts as 'F'; setting it to 'T' makes AlteraTipoEntrega cancel the
    // original items instead of reducing them.
    s.AdicionaLinha(QStringLiteral("       SUB_IOR.FATCON, CAST('F' AS CHAR(1)) AS CANCELA_ORIGINAL,"));
    s.AdicionaLinha(QStringLiteral("       IVE.FILLOT, IVE.SEQLOT, IVE.FILLOT AS OLD_FILLOT, IVE.SEQLOT AS OLD_SEQLOT, LOT.NUMLOT, LOT.FLGPON,"));
    s.AdicionaLinha(QStringLiteral("       VFOR.CODCLI AS LOT_CODFOR, VFOR.NOMCLI AS LOT_NOMFOR, VFOR.ULTNOM AS LOT_ULTNOM,"));
    s.AdicionaLinha(QStringLiteral("       SLT.QTDEST AS LOT_QTDEST, MUL.DESMUL,"));
    // This call has to come last, because it ends the list without a comma.
    ColunasValores(s, substtFut, icmsEfet);
}

void JuncoesNotas(TSqlAdd& s)
{
    s.AdicionaLinha(QStringLiteral("  FROM TV_VEN VEN INNER JOIN ZV_IVE IVE ON IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_PRO PRO ON PRO.FILMAT = IVE.FILMAT AND PRO.CODMAT = IVE.CODMAT"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_GRA GRA ON GRA.FILMAT = IVE.FILMAT AND GRA.CODMAT = IVE.CODMAT"));
    s.AdicionaLinha(QStringLiteral("        AND GRA.CODCOR = IVE.CODCOR AND GRA.CODTAM = IVE.CODTAM"));
    // The grade's codes are cast to text to be compared with CODITE.
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_DIV DIV ON CAST(GRA.CODCOR AS VARCHAR(10)) = DIV.CODITE"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_SUB SUB ON CAST(GRA.CODTAM AS VARCHAR(10)) = SUB.CODITE"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_USU VDD ON VDD.FILUSU = VEN.FILVEN AND VDD.CODUSU = VEN.CODVEN"));
    // As an inner join, this leaves out sale items that have no DAV item.
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_IOR IOR ON IOR.FILIVE = IVE.CODFIL AND IOR.SEQIVE = IVE.SEQUEN AND IOR.NUMIVE = IVE.NUMITE"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.NUMPED = IOR.NUMPED AND ORC.TIPPED = IOR.TIPPED"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_SUB SUB_IOR ON CAST(IOR.CODTAM AS VARCHAR(10)) = SUB_IOR.CODITE"));
    // The DAV's own address must exist for the item to appear, whereas the item's address (EDE) is
    // a left join and may be missing.
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_END ENT ON ENT.FILCLI = ORC.FILCLI AND ENT.CODCLI = ORC.CODCLI"));
    s.AdicionaLinha(QStringLiteral("        AND ENT.CODFIL = ORC.FILENT AND ENT.NUMEND = ORC.NUMENT"));
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN TD_END DET ON DET.CODTAB = ENT.TIPEND"));
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_END EDE ON EDE.FILCLI = ORC.FILCLI AND EDE.CODCLI = ORC.CODCLI"));
    s.AdicionaLinha(QStringLiteral("        AND EDE.CODFIL = IOR.FILEND AND EDE.NUMEND = IOR.NUMEND"));
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN TD_END DED ON DED.CODTAB = EDE.TIPEND"));
    // The test on LOTATI belongs to the join. In the WHERE clause it would remove the items
    // without a lot; here they stay, with the lot's columns empty.
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_LOT LOT ON LOT.CODFIL = IVE.FILLOT AND LOT.SEQUEN = IVE.SEQLOT AND LOT.LOTATI = 'T'"));
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN TV_FOR VFOR ON VFOR.FILCLI = LOT.FILFOR AND VFOR.CODCLI = LOT.CODFOR"));
    // The lot balance is looked up with the lot, branch and sub-stock of the DAV item, not with
    // the lot of the sale item used just above.
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN TV_SLT SLT ON SLT.FILLOT = IOR.FILLOT AND SLT.SEQLOT = IOR.SEQLOT"));
    s.AdicionaLinha(QStringLiteral("        AND SLT.CODFIL = IOR.FILRES AND SLT.CODMUL = IOR.CODMUL"));
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN TD_MUL MUL ON MUL.CODTAB = IOR.CODMUL"));
}

// The sale, its item, the DAV item and the DAV, as the address and volume lists join them.
void JuncoesItens(TSqlAdd& s)
{
    s.AdicionaLinha(QStringLiteral("  FROM ZV_VEN VEN INNER JOIN ZV_IVE IVE ON IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_IOR IOR ON IOR.FILIVE = IVE.CODFIL AND IOR.SEQIVE = IVE.SEQUEN AND IOR.NUMIVE = IVE.NUMITE"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.NUMPED = IOR.NUMPED AND ORC.TIPPED = IOR.TIPPED"));
}

bool Preenchido(const QString& s) { return !s.trimmed().isEmpty(); }

// The conditions every list shares: the fixed ones, then the criteria (bound) in their order.
void Condicoes(TSqlAdd& s, const TCriteriosEntregaFutura& c, bool dav)
{
    // Opens the WHERE clause, so every later condition starts with AND and the joins must already
    // be written. A null in a column tested with <> fails the test in SQL and drops the row.
    s.AdicionaLinha(QStringLiteral(" WHERE VEN.FLGEST <> 'C'"));
    s.AdicionaLinha(QStringLiteral("   AND IOR.TIPENT = '5'"));
    // Only the main list asks for this; the address and volume lists pass false and so may also
    // cover DAVs of another type.
    s.AdicionaLinhaSe(QStringLiteral("   AND ORC.TIPPED = 'O'"), dav);
    // Something still due: the pending quantity (QTDPEN) or the future one (QTDFUT). An item
    // whose released quantity went back to the future keeps QTDPEN 0 and must still be found.
    s.AdicionaLinha(QStringLiteral("   AND COALESCE(IVE.QTDPEN, 0) + COALESCE(IVE.QTDFUT, 0) > 0"));
    s.AdicionaLinha(QStringLiteral("   AND IVE.FLGFUT <> 'E'"));
    s.AdicionaLinha(QStringLiteral("   AND IVE.SITMOV <> 'C'"));
    // Branch and code identify the customer together, so with one of them blank the customer
    // filter is left out altogether.
    const bool parceiro = c.parceiro && Preenchido(c.filcli) && Preenchido(c.codcli);
    if (parceiro) {
        s.AdicionaLinhaValor(QStringLiteral("   AND VEN.FILCLI = :FILCLI"), QStringLiteral("FILCLI"), c.filcli);
        s.AdicionaLinhaValor(QStringLiteral("   AND VEN.CODCLI = :CODCLI"), QStringLiteral("CODCLI"), c.codcli);
    }
    // Each part of the document filters on its own: with only the number filled, notes of every
    // branch, series and NUMECF having that number are found. A blank part adds no condition.
    if (c.documento && Preenchido(c.codfil))
        s.AdicionaLinhaValor(QStringLiteral("   AND VEN.CODFIL = :DOC_CODFIL"), QStringLiteral("DOC_CODFIL"), c.codfil);
    if (c.documento && Preenchido(c.codser))
        s.AdicionaLinhaValor(QStringLiteral("   AND VEN.CODSER = :DOC_CODSER"), QStringLiteral("DOC_CODSER"), c.codser);
    if (c.documento && Preenchido(c.numecf))
        s.AdicionaLinhaValor(QStringLiteral("   AND VEN.NUMECF = :DOC_NUMECF"), QStringLiteral("DOC_NUMECF"), c.numecf);
    if (c.documento && Preenchido(c.numnot))
        s.AdicionaLinhaValor(QStringLiteral("   AND VEN.NUMNOT = :DOC_NUMNOT"), QStringLiteral("DOC_NUMNOT"), c.numnot);
    // These texts enter the statement as they are, so each must be a complete condition without
    // its leading AND.
    for (const QString& d : c.condicoesData)
        s.AdicionaLinha(QStringLiteral(" AND ") + d);
    // Without two valid dates there is no forecast filter. The interval runs from 00:00:00 of the
    // first day to 23:59:59 of the last, so that a DATENT with a time on the last day still falls
    // inside.
    if (c.previsao && c.previsaoDe.isValid() && c.previsaoAte.isValid()) {
        s.AdicionaFormato(QStringLiteral("   AND ORC.DATENT BETWEEN TO_DATE('%s 00:00:00','DD/MM/YYYY HH24:MI:SS')"), true,
                          {c.previsaoDe.toString(QStringLiteral("dd/MM/yyyy"))});
        // This AND is the second half of the BETWEEN opened by the previous call; the two lines
        // must stay together and in this order.
        s.AdicionaFormato(QStringLiteral("   AND TO_DATE('%s 23:59:59','DD/MM/YYYY HH24:MI:SS')"), true,
                          {c.previsaoAte.toString(QStringLiteral("dd/MM/yyyy"))});
    }
}

} // namespace

// The parts are appended in the order SQL needs them: columns, joins, conditions, sorting. The
// parameters are bound along the way, so the query is ready to open on return.
void MontaSqlEntregaFutura(TZQuery& q, const TCriteriosEntregaFutura& c, bool substtFut, bool icmsEfet)
{
    TSqlAdd s(q);
    SelecaoNotas(s, substtFut, icmsEfet);
    JuncoesNotas(s);
    Condicoes(s, c, true);
    // An ordering other than 1 sorts by the note's date and time. DOCUME and NUMITE then put the
    // items of a document in sequence.
    s.AdicionaLinha(c.ordenacao == 1 ? QStringLiteral("ORDER BY ORC.DATENT, VEN.DOCUME, IVE.NUMITE")
                                     : QStringLiteral("ORDER BY VEN.DATHOR, VEN.DOCUME, IVE.NUMITE"));
}

void MontaSqlEnderecosEntrega(TZQuery& q, const TCriteriosEntregaFutura& c)
{
    TSqlAdd s(q);
    s.AdicionaLinha(QStringLiteral("SELECT DISTINCT EDE.FILCLI, EDE.CODCLI, EDE.CODFIL, EDE.NUMEND,"));
    s.AdicionaLinha(QStringLiteral("       CAST(EnderecoCompleto(EDE.FILCLI,EDE.CODCLI,EDE.CODFIL,EDE.NUMEND) AS VARCHAR(255)) AS ENDERECO,"));
    // The address's own key as the picker stores it: two addresses of one text stay apart.
    s.AdicionaLinha(QStringLiteral("       CAST(EDE.CODFIL || '/' || EDE.NUMEND AS VARCHAR(20)) AS CHAVE"));
    JuncoesItens(s);
    // Joined by customer alone, so all addresses of the customers found are offered, not just the
    // one chosen for an item. A customer without addresses gives one row with the address columns
    // null.
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_END EDE ON ORC.FILCLI = EDE.FILCLI AND ORC.CODCLI = EDE.CODCLI"));
    Condicoes(s, c, false);
    s.AdicionaLinha(QStringLiteral("ORDER BY EDE.FILCLI, EDE.CODCLI, EDE.CODFIL, EDE.NUMEND"));
}

void MontaSqlVolumesEntrega(TZQuery& q, const TCriteriosEntregaFutura& c)
{
    TSqlAdd s(q);
    s.AdicionaLinha(QStringLiteral("SELECT IVO.FILVOL, IVO.SEQUEN, IVO.SIGNAT, IVO.FILIVE, IVO.SEQIVE, IVO.NUMIVE,"));
    // ALTERADO starts as 'F' in each row; a volume has to be set to 'T' to pass the filter of
    // qrDin_Ivo.
    s.AdicionaLinha(QStringLiteral("       CAST('F' AS CHAR(1)) AS ALTERADO, IVO.FLGEST"));
    JuncoesItens(s);
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_IVO IVO ON IVO.FILIVE = IVE.CODFIL AND IVO.SEQIVE = IVE.SEQUEN AND IVO.NUMIVE = IVE.NUMITE"));
    Condicoes(s, c, false);
    s.AdicionaLinha(QStringLiteral("ORDER BY IVO.FILIVE, IVO.SEQIVE, IVO.NUMIVE"));
}

// ------------------------------------------------------------------ data module

TdmEfetivaEntregaFutura::TdmEfetivaEntregaFutura(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmEfetivaEntregaFutura"));
    CriaConsultas();
}

TdmEfetivaEntregaFutura::~TdmEfetivaEntregaFutura()
{
    // A separately built instance leaves the shared pointer alone.
    if (dmEfetivaEntregaFutura == this)
        dmEfetivaEntregaFutura = nullptr;
}

TZConnection* TdmEfetivaEntregaFutura::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

void TdmEfetivaEntregaFutura::CriaConsultas()
{
    qrDinNotas = new TZQuery(m_conexao, this);
    qrDinNotas->Name = QStringLiteral("qrDinNotas");
    // Edits wait in memory until they are applied, and FechaPesquisa throws away whatever was not.
    qrDinNotas->CachedUpdates = true;
    qrDinNotas->KeyFields = QStringLiteral("CODFIL;SEQUEN;NUMITE");
    // VIRTUAL and APLICA exist only in memory and are not part of the SELECT or the UPDATE. APLICA
    // starts as 'T', so a row is included until it is unticked.
    qrDinNotas->AdicionaCampoMemoria(QStringLiteral("VIRTUAL"), QMetaType::QString, QStringLiteral("F"), 1);
    qrDinNotas->AdicionaCampoMemoria(QStringLiteral("APLICA"), QMetaType::QString, QStringLiteral("T"), 1);
    // Only the rows ticked in "Aplicar" while the confirmation runs.
    qrDinNotas->OnFilterRecord = [](TZQuery& q) { return q.FieldByName(QStringLiteral("APLICA")).AsString() == QLatin1String("T"); };
    updNotas = new TZELVARUpdateSQL(this);
    // QTDPEN goes with QTDFUT: the sale item holds QTDMOV = QTDFUT + QTDPEN + what was delivered
    // (QTDPENDENTE reads QTDPEN), so a release moves quantity from QTDFUT to QTDPEN and a
    // quantity taken back moves it to QTDFUT again; writing QTDFUT alone would count the
    // released quantity as delivered.
    updNotas->ModifySQL().Assign({QStringLiteral("UPDATE ZV_IVE"),
                                  QStringLiteral("   SET QTDFUT = :QTDFUT, QTDPEN = :QTDPEN, SIGNAT = :SIGNAT,"),
                                  QStringLiteral("       FILLOT = :FILLOT, SEQLOT = :SEQLOT"),
                                  QStringLiteral(" WHERE CODFIL = :CODFIL"), QStringLiteral("   AND SEQUEN = :SEQUEN"),
                                  QStringLiteral("   AND NUMITE = :NUMITE")});
    qrDinNotas->SetUpdateObject(updNotas);
    // A failed write reaches the confirmation, which says it once.
    qrDinNotas->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};

    Parceiro = new TZQuery(m_conexao, this);
    Parceiro->Name = QStringLiteral("Parceiro");
    Parceiro->SQL().Assign({QStringLiteral("SELECT NOMCLI, ULTNOM FROM ZV_CLI"), QStringLiteral(" WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI")});

    qrDin_End = new TZQuery(m_conexao, this);
    qrDin_End->Name = QStringLiteral("qrDin_End");
    // The key is read from m_filtroEndereco each time a row is tested, so changing it takes effect
    // only when the rows are tested again, as FiltraEnderecos does.
    qrDin_End->OnFilterRecord = [this](TZQuery& q) {
        return q.FieldByName(QStringLiteral("FILCLI")).AsString() == m_filtroEndereco[0]
               && q.FieldByName(QStringLiteral("CODCLI")).AsString() == m_filtroEndereco[1];
    };

    qrDin_Ivo = new TZQuery(m_conexao, this);
    qrDin_Ivo->Name = QStringLiteral("qrDin_Ivo");
    qrDin_Ivo->CachedUpdates = true;
    qrDin_Ivo->KeyFields = QStringLiteral("FILVOL;SEQUEN");
    up_Ivo = new TZELVARUpdateSQL(this);
    // Only the signature and the status of a volume are written back; ALTERADO is a selected
    // constant, not a column of the table.
    up_Ivo->ModifySQL().Assign({QStringLiteral("UPDATE ZV_IVO"), QStringLiteral("   SET SIGNAT = :SIGNAT, FLGEST = :FLGEST"),
                                QStringLiteral(" WHERE FILVOL = :FILVOL"), QStringLiteral("   AND SEQUEN = :SEQUEN")});
    qrDin_Ivo->SetUpdateObject(up_Ivo);
    qrDin_Ivo->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    // When the filter is on, just the volumes marked as changed are visible.
    qrDin_Ivo->OnFilterRecord = [](TZQuery& q) { return q.FieldByName(QStringLiteral("ALTERADO")).AsString() == QLatin1String("T"); };
}

// Returns false when the customer does not exist. Parceiro stays open either way, so the caller
// can read the names after a true result.
bool TdmEfetivaEntregaFutura::AbreParceiro(const QString& filcli, const QString& codcli)
{
    Parceiro->Close();
    Parceiro->ParamByName(QStringLiteral("FILCLI")).SetAsString(filcli);
    Parceiro->ParamByName(QStringLiteral("CODCLI")).SetAsString(codcli);
    Parceiro->Open();
    return !Parceiro->IsEmpty();
}

int TdmEfetivaEntregaFutura::Pesquisa(const TCriteriosEntregaFutura& c, bool substtFut, bool icmsEfet)
{
    // The previous search goes first, including its unsaved edits, which must not mix with the new
    // rows.
    FechaPesquisa();
    MontaSqlEntregaFutura(*qrDinNotas, c, substtFut, icmsEfet);
    qrDinNotas->Open();
    // With no items the address and volume lists are not opened at all, and the three datasets are
    // left closed.
    if (qrDinNotas->IsEmpty()) {
        qrDinNotas->Close();
        return 0;
    }
    // The fields exist only once the query is open, so this has to follow Open. The value fields
    // take 2 decimals, the quantities below take 4.
    for (const char* campo : {"VLRNOT", "VLRLIQ", "VLRMOV"})
        ConfiguraCampoNumerico(&qrDinNotas->FieldByName(QString::fromLatin1(campo)), 12, 2, false, 0);
    for (const char* campo : {"OLD_QTDFUT", "QTDPEN", "ENTREGAR", "QTDJAENT", "QTDSEP", "QTDMOV", "QTDFUT", "QTDITE", "LOT_QTDEST"})
        ConfiguraCampoNumerico(&qrDinNotas->FieldByName(QString::fromLatin1(campo)), 12, 4, false, 0);
    try {
        MontaSqlEnderecosEntrega(*qrDin_End, c);
        qrDin_End->Open();
        MontaSqlVolumesEntrega(*qrDin_Ivo, c);
        qrDin_Ivo->Open();
    } catch (...) {
        // If either secondary list fails, the items are closed too, so a search never remains half
        // open; the error then goes on to the caller.
        FechaPesquisa();
        throw;
    }
    return qrDinNotas->RecordCount();
}

void TdmEfetivaEntregaFutura::FechaPesquisa()
{
    for (TZQuery* q : {qrDinNotas, qrDin_Ivo}) {
        if (!q->Active())
            continue;
        // A row still being edited is abandoned before the cached changes are dropped, and the
        // filter is switched off so that the next search starts by showing all rows.
        if (q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        q->CancelUpdates();
        q->SetFiltered(false);
        q->Close();
    }
    // The address list is never edited here and has no cached updates, so switching off its filter
    // and closing it is enough.
    qrDin_End->SetFiltered(false);
    qrDin_End->Close();
}

void TdmEfetivaEntregaFutura::FiltraEnderecos(const QString& filcli, const QString& codcli)
{
    if (!qrDin_End->Active())
        return;
    // The key must be stored before the filter runs, because the filter function reads it from
    // here.
    m_filtroEndereco[0] = filcli;
    m_filtroEndereco[1] = codcli;
    const bool filtra = !filcli.isEmpty() || !codcli.isEmpty();
    // When the filter is already on, setting the flag again would change nothing, so the rows are
    // tested anew with the new key. Two empty values switch the filter off and show every address.
    if (filtra && qrDin_End->Filtered())
        qrDin_End->Refiltra();
    else
        qrDin_End->SetFiltered(filtra);
}

// ------------------------------------------------------------------ writing

void TdmEfetivaEntregaFutura::Executa(const QStringList& sql, const QVariantMap& parametros)
{
    TZQuery q(Conexao());
    q.SQL().Assign(sql);
    // Parameters are bound by name from the map, and names the statement does not use are ignored.
    // A name absent from the map gives an empty QVariant, the value used here for null, so a
    // misspelt key raises no error at this point.
    for (const QString& p : q.ParamNames())
        q.ParamByName(p).SetValue(parametros.value(p));
    // Recorded before execution, so after a failure the last entry of m_comandos is the statement
    // that failed.
    m_comandos << sql.join(QLatin1Char('\n'));
    q.ExecSQL();
}

// Blank text becomes null; other text is returned untrimmed, so " 01" keeps its space.
static QVariant TextoOuNulo(const QVariant& v) { return v.toString().trimmed().isEmpty() ? QVariant() : QVariant(v.toString()); }

void TdmEfetivaEntregaFutura::AlteraEnderecoEntrega(const QVariantMap& l)
{
    // Compared without outer spaces, so that padding alone does not count as a change and cause a
    // write.
    const auto texto = [&l](const char* c) { return l.value(QLatin1String(c)).toString().trimmed(); };
    if (texto("FILEND") == texto("OLD_FILEND") && texto("NUMEND") == texto("OLD_NUMEND"))
        return;
    QVariantMap p = l;
    // Each column becomes null on its own when blank, which is how an address is removed from the
    // item. NUMEND is converted to a number, FILEND stays text.
    p[QStringLiteral("FILEND")] = TextoOuNulo(l.value(QStringLiteral("FILEND")));
    p[QStringLiteral("NUMEND")] = texto("NUMEND").isEmpty() ? QVariant() : QVariant(texto("NUMEND").toLongLong());
    // The item is found through the IOR_ columns; CODFIL and NUMITE in the same map belong to the
    // sale item and would point to another row.
    Executa({QStringLiteral(" UPDATE ZV_IOR"), QStringLiteral("    SET FILEND = :FILEND,"), QStringLiteral("        NUMEND = :NUMEND"),
             QStringLiteral("  WHERE CODFIL = :IOR_CODFIL"), QStringLiteral("    AND TIPPED = :IOR_TIPPED"),
             QStringLiteral("    AND NUMPED = :IOR_NUMPED"), QStringLiteral("    AND NUMITE = :IOR_NUMITE")},
            p);
}

// The caller owns the returned query and must delete it. If opening fails it is deleted here,
// since the caller never receives it.
TZQuery* TdmEfetivaEntregaFutura::ObtemEstoquesTipoEntrega(const QString& codfil)
{
    auto* q = new TZQuery(Conexao());
    q->SQL().Assign({QStringLiteral(" SELECT MUL_TIPENT0,MUL_TIPENT1,MUL_TIPENT2,MUL_TIPENT3,MUL_TIPENT4,  MUL_TIPENT5,MUL_TIPENT7 FROM TD_FIL"),
                     QStringLiteral("  WHERE CODFIL = :CODFIL")});
    q->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    try {
        q->Open();
    } catch (...) {
        delete q;
        throw;
    }
    return q;
}

QVariant TdmEfetivaEntregaFutura::CodigoEstoque(const QString& codfil, const QString& tipent)
{
    const QString coluna = ColunaEstoqueTipoEntrega(tipent);
    // A delivery type without a sub-stock column gives null, which differs from the 0 returned
    // below for a branch that has no sub-stock set.
    if (coluna.isEmpty())
        return QVariant();
    // Read as an integer: a branch without its row or without the type's sub-stock gives 0.
    std::unique_ptr<TZQuery> q(ObtemEstoquesTipoEntrega(codfil));
    if (q->IsEmpty() || q->FieldByName(coluna).IsNull())
        return 0;
    return q->FieldByName(coluna).AsInteger();
}

// The special-order links of the item, 'A' before 'E', consume the quantity moved: a link that
// fits in what remains is cancelled, the first that does not is reduced by what remains.
void TdmEfetivaEntregaFutura::ConsomeVinculos(const QVariantMap& l)
{
    TZQuery q(Conexao());
    // Takes links with a quantity left and status 'A' or 'E'; sorting by the letter itself puts
    // 'A' first.
    q.SQL().Assign({QStringLiteral("SELECT IXI.CODFIL, IXI.SEQUEN, IXI.FLGEST, IXI.QTDENC"), QStringLiteral("  FROM ZV_IVEXIPE IXI"),
                    QStringLiteral(" INNER JOIN ZV_IVE IVE ON IXI.FILIVE = IVE.CODFIL AND IXI.SEQIVE = IVE.SEQUEN AND IXI.NUMIVE = IVE.NUMITE"),
                    QStringLiteral(" INNER JOIN ZV_IOR IOR ON IOR.FILIVE = IVE.CODFIL AND IOR.SEQIVE = IVE.SEQUEN AND IOR.NUMIVE = IVE.NUMITE"),
                    QStringLiteral(" WHERE IOR.CODFIL = :IOR_CODFIL"), QStringLiteral("   AND IOR.NUMPED = :IOR_NUMPED"),
                    QStringLiteral("   AND IOR.TIPPED = :IOR_TIPPED"), QStringLiteral("   AND IOR.NUMITE = :IOR_NUMITE"),
                    QStringLiteral("   AND IXI.QTDENC > 0"), QStringLiteral("   AND IXI.FLGEST IN ('A','E')"),
                    QStringLiteral(" ORDER BY IXI.FLGEST")});
    // The parameters carry the same names as the row's IOR_ columns, so they are filled straight
    // from it.
    for (const QString& p : q.ParamNames())
        q.ParamByName(p).SetValue(l.value(p));
    q.Open();
    double resta = l.value(QStringLiteral("ENTREGAR")).toDouble();
    // With 10 to deliver and links of 4, 8 and 5: the 4 is cancelled and 6 remain; the 8 does not
    // fit and drops to 2; the 5 is left alone.
    for (q.First(); !q.Eof(); q.Next()) {
        const double qtdenc = q.FieldByName(QStringLiteral("QTDENC")).AsFloat();
        const QVariantMap chave{{QStringLiteral("CODFIL"), q.FieldByName(QStringLiteral("CODFIL")).Value()},
                                {QStringLiteral("SEQUEN"), q.FieldByName(QStringLiteral("SEQUEN")).Value()}};
        // Both sides are rounded to 4 decimals, because subtraction leaves binary residue: 0.3 -
        // 0.1 falls slightly below 0.2, and a link of 0.2 would otherwise seem not to fit.
        if (ArredondaValor(qtdenc, 4) <= ArredondaValor(resta, 4)) {
            resta -= qtdenc;
            Executa({QStringLiteral(" UPDATE ZV_IVEXIPE"), QStringLiteral("    SET FLGEST = 'C'  "), QStringLiteral("  WHERE CODFIL = :CODFIL "),
                     QStringLiteral("    AND SEQUEN = :SEQUEN")},
                    chave);
        } else if (resta > 0) {
            // The remaining quantity is formatted into the statement itself with 4 decimals, not
            // bound, and the subtraction is done by the database on the stored value.
            Executa({QStringLiteral(" UPDATE ZV_IVEXIPE"), QStringLiteral("    SET QTDENC = QTDENC - %1 ").arg(FormataParcela(resta, 10, 4)),
                     QStringLiteral("  WHERE CODFIL = :CODFIL "), QStringLiteral("    AND SEQUEN = :SEQUEN")},
                    chave);
            // The link is larger than what remained, so this turns the remainder negative, and no
            // later link can pass either test.
            resta -= qtdenc;
        }
    }
}

void TdmEfetivaEntregaFutura::AlteraTipoEntrega(const QVariantMap& l, bool substtFut, bool icmsEfet)
{
    // m_comandos then holds the statements of this split only, not those of earlier ones.
    m_comandos.clear();
    // The shares are worked out from the row as it was read, before any statement changes the
    // items.
    const TParcelasDivisao p = CalculaParcelas(l, substtFut, icmsEfet);
    const bool todo = l.value(QStringLiteral("CANCELA_ORIGINAL")).toString().trimmed() == QLatin1String("T");
    // A partial delivery leaves the original sale and DAV items with the rest; a full one cancels
    // both, together with their links.
    if (!todo) {
        Executa(SqlReduzItemDav(l, p), l);
        Executa(SqlReduzItemVenda(l, p, substtFut, icmsEfet), l);
    } else {
        Executa(SqlCancelaItemDav(), l);
        Executa(SqlCancelaItemVenda(l), l);
        Executa(SqlCancelaVinculos(), l);
    }
    // Runs in both cases, after the original items were changed and before the new ones exist.
    ConsomeVinculos(l);

    // The inserts use this copy, whose values are replaced step by step; l keeps the original row,
    // which the number queries below still need for their keys.
    QVariantMap n = l;
    // Returns the first column of the first row as a number. The queries passed to it use MAX with
    // COALESCE, so there is always a row, and an empty set gives 1.
    const auto proximo = [this](const QStringList& sql, const QVariantMap& par) {
        TZQuery q(Conexao());
        q.SQL().Assign(sql);
        for (const QString& nome : q.ParamNames())
            q.ParamByName(nome).SetValue(par.value(nome));
        q.Open();
        return q.Fields(0).AsInteger();
    };
    // The new item takes the number after the highest in the sale: with items 1 to 3 it becomes 4.
    const qint64 numive = proximo({QStringLiteral(" SELECT COALESCE(MAX(NUMITE), 0)+1 AS NUMIVE  "), QStringLiteral("   FROM ZV_IVE"),
                                   QStringLiteral("  WHERE CODFIL = :CODFIL"), QStringLiteral("    AND SEQUEN = :SEQUEN")},
                                  l);
    // NOVO_NUMITE means the sale item's number for the first insert and is overwritten with the
    // DAV item's number before the second, so the order of these steps matters.
    n[QStringLiteral("NOVO_NUMITE")] = numive;
    // The new sale item takes each lot column on its own (empty: null); the DAV item both or none.
    n[QStringLiteral("FILLOT")] = TextoOuNulo(l.value(QStringLiteral("FILLOT")));
    n[QStringLiteral("SEQLOT")] = TextoOuNulo(l.value(QStringLiteral("SEQLOT")));
    Executa(SqlInsereItemVenda(l, p, substtFut, icmsEfet), n);
    // Done after the sale item is inserted, so that item keeps a lot column filled on its own
    // while the DAV item does not.
    if (n.value(QStringLiteral("FILLOT")).isNull() || n.value(QStringLiteral("SEQLOT")).isNull()) {
        n[QStringLiteral("FILLOT")] = QVariant();
        n[QStringLiteral("SEQLOT")] = QVariant();
    }

    const QStringList chaveDav{QStringLiteral("   FROM ZV_IOR"), QStringLiteral("  WHERE CODFIL = :IOR_CODFIL"),
                               QStringLiteral("    AND TIPPED = :IOR_TIPPED"), QStringLiteral("    AND NUMPED = :IOR_NUMPED")};
    // This number ties the new DAV item to the sale item just inserted.
    n[QStringLiteral("NOVO_NUMIVE")] = numive;
    n[QStringLiteral("NOVO_NUMITE")] = proximo(QStringList{QStringLiteral(" SELECT COALESCE(MAX(NUMITE), 0)+1 AS NUMITE  ")} + chaveDav, l);
    // The position is counted apart from the item number, as the highest ORDITE of the DAV need
    // not equal its highest NUMITE.
    n[QStringLiteral("NOVO_ORDITE")] = proximo(QStringList{QStringLiteral(" SELECT COALESCE(MAX(ORDITE), 0)+1 AS ORDITE  ")} + chaveDav, l);
    const QString filend = l.value(QStringLiteral("FILEND")).toString().trimmed();
    const QString numend = l.value(QStringLiteral("NUMEND")).toString().trimmed();
    // Branch and number make one address, so if either is blank the new DAV item gets neither.
    const bool endereco = !filend.isEmpty() && !numend.isEmpty();
    n[QStringLiteral("FILEND")] = endereco ? QVariant(filend) : QVariant();
    n[QStringLiteral("NUMEND")] = endereco ? QVariant(numend.toLongLong()) : QVariant();
    // The copied row still holds the original item's quantity, cost and payment values; without
    // these replacements the new item would repeat the whole instead of its share.
    n[QStringLiteral("QTDITE")] = p.qtdIor;
    n[QStringLiteral("VLRCUS")] = p.ior.value(QStringLiteral("VLRCUS"));
    n[QStringLiteral("VLRPGT")] = p.ior.value(QStringLiteral("VLRPGT"));
    n[QStringLiteral("TIPENT")] = l.value(QStringLiteral("TIPENT")).toString().trimmed();
    // The sub-stock follows the new delivery type and the sale's branch, replacing the one copied
    // from the original item.
    n[QStringLiteral("CODMUL")] = CodigoEstoque(l.value(QStringLiteral("CODFIL")).toString(), l.value(QStringLiteral("TIPENT")).toString());
    // Comes last because it refers to the sale item inserted above and needs all the values
    // prepared since then.
    Executa(SqlInsereItemDav(p), n);
}
