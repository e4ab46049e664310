/*
 * Finds the links between sale or DAV items and purchase-order items, checks changes to their
 * quantities and saves the edited links. The criteria become one query: a sales branch and a DAV
 * branch are joined by UNION ALL as ENC, then product, purchase order and supplier are added
 * around it. A search also opens two lists of open purchase-order items, one filtered by product
 * for choosing an item and one that tracks free quantities in memory. Edits stay in cached updates
 * until GravaEncomendas writes them in one transaction. The helpers that build the query append
 * text in a fixed order, and the module's queries hold the state that searching, editing and
 * saving share.
 */
#include "ZVDLCENC.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

#include <exception>

// Null until CriaDmVendasSobEncomenda runs for the first time, and null again once the instance it
// points to is destroyed, so the next call builds a new one.
TdmVendasSobEncomenda* dmVendasSobEncomenda = nullptr;

TdmVendasSobEncomenda* CriaDmVendasSobEncomenda()
{
    if (!dmVendasSobEncomenda)
        dmVendasSobEncomenda = new TdmVendasSobEncomenda();
    return dmVendasSobEncomenda;
}

// Runs during static initialisation, before main. The lambda ignores the QObject it receives and
// goes through the creator function, so registration and direct callers share one instance.
static TRegistraCriacaoInicial s_registro(300, "dmVendasSobEncomenda",
                                          [](QObject*) -> QObject* { return CriaDmVendasSobEncomenda(); });

// ------------------------------------------------------------------ criteria

namespace {

bool Preenchido(const QString& s) { return !s.trimmed().isEmpty(); }
// A period with only one valid date counts as not given. The criterion is then dropped altogether
// instead of becoming an open-ended range.
bool Periodo(bool marcado, const QDate& de, const QDate& ate) { return marcado && de.isValid() && ate.isValid(); }

// The text of a purchase-order item as PEDIDO and PED_EM_ABERTO show it.
QString TextoPedido(const char* ped, const char* ipe)
{
    // Branch and number come from the first alias, the item order from the second. Branch '01',
    // number '000123' and ORDITE 4 give "01000123 - Item : 4". This text also serves as a lookup
    // key into PED_EM_ABERTO, so the search and the open-item lists must keep building it here; a
    // difference in one space would make the lookups miss.
    return QStringLiteral("%1.CODFIL||%1.NUMPED||' - Item : '||%2.ORDITE").arg(QLatin1String(ped), QLatin1String(ipe));
}

// A code outside the list becomes an empty text, so a new status has to be added here to be seen
// on screen. The raw FLGEST is selected as well, and it is the raw code that gets saved.
const char* const SituacaoEncomenda = "CASE ENC.FLGEST WHEN 'A' THEN 'A Encomendar' WHEN 'C' THEN 'Cancelado' "
                                      "WHEN 'E' THEN 'Encomendado' WHEN 'R' THEN 'Recebido' ELSE '' END";
const char* const SituacaoItemPedido = "CASE IPE.FLGEST WHEN 'A' THEN 'Em aberto' WHEN 'C' THEN 'Cancelado' "
                                       "WHEN 'E' THEN 'Entregue' ELSE '' END";
const char* const SituacaoPedido = "CASE PED.FLGEST WHEN '0' THEN 'Reprovado' WHEN '2' THEN 'Autorizado' "
                                   "WHEN 'A' THEN 'Em aberto' WHEN 'C' THEN 'Cancelado' WHEN 'E' THEN 'Entregue' ELSE '' END";
// What is still free of a purchase-order item: ordered minus every link that is not cancelled.
const char* const LivreItemPedido = "COALESCE(IPE.QTDITE, 0) - COALESCE((SELECT SUM(IXL.QTDENC) FROM ZV_IVEXIPE IXL "
                                    "WHERE IXL.FILIPE = IPE.CODFIL AND IXL.NUMIPE = IPE.NUMPED AND IXL.ITEIPE = IPE.NUMITE "
                                    "AND IXL.FLGEST <> 'C'), 0)";

void SelecaoExterna(TSqlAdd& s)
{
    // Purchase orders are joined with LEFT JOIN, so a link with no order has NULL here and is
    // given an empty text rather than a partial one.
    const QString pedido = QStringLiteral("CASE WHEN PED.NUMPED IS NULL THEN '' ELSE ") + TextoPedido("PED", "IPE")
                           + QStringLiteral(" END");
    s.AdicionaLinha(QStringLiteral("SELECT ENC.CODFIL, ENC.SEQUEN, ENC.DATINC, ENC.ATU_EM, ENC.FILPED, ENC.TIPPED, ENC.NUMPED,"));
    s.AdicionaLinha(QStringLiteral("       ENC.NUMITE, ENC.FILIPE, ENC.NUMIPE, ENC.ITEIPE,"));
    // The OLD_ columns repeat the values as read and take no part in the UPDATE. InsereRestos
    // compares QTDENC with OLD_QTDENC to find the rows that were lowered.
    s.AdicionaLinha(QStringLiteral("       ENC.FILIPE AS OLD_FILIPE, ENC.NUMIPE AS OLD_NUMIPE, ENC.ITEIPE AS OLD_ITEIPE,"));
    s.AdicionaLinha(QStringLiteral("       ") + QLatin1String(SituacaoEncomenda) + QStringLiteral(" AS SITENC,"));
    s.AdicionaLinha(QStringLiteral("       ENC.FILMAT, ENC.CODMAT, ENC.CODCOR, ENC.CODTAM, 0 AS QTDPED_DISPONIVEL, ENC.FLGEST,"));
    s.AdicionaLinha(QStringLiteral("       ENC.QTDENC, ENC.VIRTUAL, ENC.QTDENC AS OLD_QTDENC,"));
    s.AdicionaLinha(QStringLiteral("       CASE ENC.VIRTUAL WHEN 'O' THEN 'DAV' ELSE 'Venda' END AS TIPO_OPE,"));
    s.AdicionaLinha(QStringLiteral("       ENC.DATHOR2, ENC.VLRNOT2, ENC.VLRLIQ2, ENC.CODFIL2, ENC.NATURE, ENC.DOCUME, ENC.CODSER,"));
    s.AdicionaLinha(QStringLiteral("       ENC.NUMECF, ENC.NUMNOT, IPE.CODFIL AS CODFIL_PEDIDO, ENC.NUMLOT,"));
    s.AdicionaLinha(QStringLiteral("       IPR.NOMPRO, IPR.REFBAS, IPR.REFPRO, IPR.QTDMUL,"));
    // The same expression is selected under three names, so PEDIDO, OLD_PEDIDO and NEW_PEDIDO
    // start equal in each row while remaining separate fields.
    for (const char* nome : {"PEDIDO", "OLD_PEDIDO", "NEW_PEDIDO"})
        s.AdicionaLinha(QStringLiteral("       ") + pedido + QStringLiteral(" AS ") + QLatin1String(nome) + QLatin1Char(','));
    s.AdicionaLinha(QStringLiteral("       PED.FLGEST AS SIT_PEDIDO, IPE.QTDITE,"));
    // The row's own link is already counted as taken. With 10 ordered, this link at 4, another at
    // 3 and a cancelled one at 2, the result is 10 - 7 = 3. A row with no purchase-order item
    // gives 0.
    s.AdicionaLinha(QStringLiteral("       CASE WHEN IPE.NUMPED IS NULL THEN 0 ELSE ") + QLatin1String(LivreItemPedido)
                    + QStringLiteral(" END AS QTD_DISPONIVEL,"));
    s.AdicionaLinha(QStringLiteral("       ") + QLatin1String(SituacaoItemPedido) + QStringLiteral(" AS SITPED,"));
    s.AdicionaLinha(QStringLiteral("       PED.FILFOR, PED.CODFOR, PED.DATPED, FRN.NOMCLI, PED.DATENT"));
}

// The sales branch of ENC: links made on a sale item.
void RamoVendas(TSqlAdd& s, const TCriteriosEncomenda& c)
{
    // Opens the derived table that RamoDavs closes with ") ENC", so neither branch is valid SQL
    // alone. UNION ALL pairs columns by position: a column added, removed or moved here needs the
    // same change in the DAV branch.
    s.AdicionaLinha(QStringLiteral("  FROM (SELECT IXI.CODFIL, IXI.SEQUEN, IXI.DATINC, IXI.ATU_EM, IXI.FILPED, IXI.TIPPED, IXI.NUMPED,"));
    s.AdicionaLinha(QStringLiteral("               IXI.NUMITE, IXI.FILIPE, IXI.NUMIPE, IXI.ITEIPE, IXI.FILMAT, IXI.CODMAT, IXI.CODCOR,"));
    s.AdicionaLinha(QStringLiteral("               IXI.CODTAM, IXI.FLGEST, IXI.QTDENC, CAST('V' AS CHAR(1)) AS VIRTUAL,"));
    s.AdicionaLinha(QStringLiteral("               VEN.DATHOR AS DATHOR2, VEN.VLRNOT AS VLRNOT2, VEN.VLRLIQ AS VLRLIQ2,"));
    s.AdicionaLinha(QStringLiteral("               VEN.CODFIL AS CODFIL2, VEN.CODNAT AS NATURE, VEN.FILCLI, VEN.CODCLI, VEN.CODVEN,"));
    s.AdicionaLinha(QStringLiteral("               VEN.FILVEN, VEN.CODAVU, VEN.CODSER, VEN.NUMECF, VEN.NUMNOT,"));
    // Sales have no DAV type or number. The typed blanks hold these positions so that the column
    // count and types agree with the DAV branch.
    s.AdicionaLinha(QStringLiteral("               CAST(' ' AS CHAR(1)) AS TIPORC, CAST('        ' AS VARCHAR(10)) AS NUMORC,"));
    // Builds the document text from series, ECF and note number. Series '1', ECF ' 2', note '
    // 345' and CNT_RO 0 give "1/2-345"; with CNT_RO 3 the result is "1/2-345[3]".
    s.AdicionaLinha(QStringLiteral("               COALESCE(VEN.CODSER, '')||'/'||LTRIM(VEN.NUMECF)||'-'||LTRIM(VEN.NUMNOT)||"));
    s.AdicionaLinha(QStringLiteral("               CASE WHEN VEN.CNT_RO > 0 THEN '['||VEN.CNT_RO||']' ELSE '' END AS DOCUME,"));
    s.AdicionaLinha(QStringLiteral("               LOT.NUMLOT"));
    s.AdicionaLinha(QStringLiteral("          FROM ZV_IVEXIPE IXI"));
    // The inner joins select the branch: a link that matches no sale item drops out here. The lot
    // is joined with LEFT JOIN because a link without a lot must still be listed.
    s.AdicionaLinha(QStringLiteral("         INNER JOIN ZV_IVE IVE ON IVE.CODFIL = IXI.FILIVE AND IVE.SEQUEN = IXI.SEQIVE AND IVE.NUMITE = IXI.NUMIVE"));
    s.AdicionaLinha(QStringLiteral("         INNER JOIN ZV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN"));
    s.AdicionaLinha(QStringLiteral("          LEFT JOIN ZV_LOT LOT ON LOT.CODFIL = IXI.FILLOT AND LOT.SEQUEN = IXI.SEQLOT"));
    // An always-true condition lets each optional criterion start with AND, whether or not another
    // one precedes it.
    s.AdicionaLinha(QStringLiteral("         WHERE 1=1"));
    // The condition decides whether the line is added, but the argument list is evaluated either
    // way. The conditional expression therefore avoids building the period text when the box is
    // not marked.
    s.AdicionaFormato(QStringLiteral("           AND %s"), Periodo(c.periodoVenda, c.vendaDe, c.vendaAte),
                      {c.periodoVenda ? MontaPeriodoSql(QStringLiteral("VEN.DATHOR"), c.vendaDe, c.vendaAte) : QString()});
    const bool doc = c.documento;
    // The parts of the document are independent, so a search by number alone works. The test
    // ignores blanks but the value is bound as typed, so any padding in the criterion reaches the
    // comparison.
    if (doc && Preenchido(c.docFilial))
        s.AdicionaLinhaValor(QStringLiteral("           AND VEN.CODFIL = :DOC_CODFIL"), QStringLiteral("DOC_CODFIL"), c.docFilial);
    if (doc && Preenchido(c.docSerie))
        s.AdicionaLinhaValor(QStringLiteral("           AND VEN.CODSER = :DOC_CODSER"), QStringLiteral("DOC_CODSER"), c.docSerie);
    if (doc && Preenchido(c.docEcf))
        s.AdicionaLinhaValor(QStringLiteral("           AND VEN.NUMECF = :DOC_NUMECF"), QStringLiteral("DOC_NUMECF"), c.docEcf);
    if (doc && Preenchido(c.docNumero))
        s.AdicionaLinhaValor(QStringLiteral("           AND VEN.NUMNOT = :DOC_NUMNOT"), QStringLiteral("DOC_NUMNOT"), c.docNumero);
    // CODNAT is compared as a number. Text that is not a whole number converts to 0, and the
    // search then looks for nature 0.
    if (c.natureza && Preenchido(c.codnat))
        s.AdicionaLinhaValor(QStringLiteral("           AND VEN.CODNAT = :CODNAT"), QStringLiteral("CODNAT"), c.codnat.trimmed().toLongLong());
}

// The DAV branch of ENC: links made on a DAV item.
void RamoDavs(TSqlAdd& s, const TCriteriosEncomenda& c)
{
    // UNION ALL keeps equal rows, so no link is lost to duplicate removal. The columns below must
    // follow the order of the sales branch, which also supplies their names.
    s.AdicionaLinha(QStringLiteral("        UNION ALL"));
    s.AdicionaLinha(QStringLiteral("        SELECT IXI.CODFIL, IXI.SEQUEN, IXI.DATINC, IXI.ATU_EM, IXI.FILPED, IXI.TIPPED, IXI.NUMPED,"));
    s.AdicionaLinha(QStringLiteral("               IXI.NUMITE, IXI.FILIPE, IXI.NUMIPE, IXI.ITEIPE, IXI.FILMAT, IXI.CODMAT, IXI.CODCOR,"));
    s.AdicionaLinha(QStringLiteral("               IXI.CODTAM, IXI.FLGEST, IXI.QTDENC, CAST('O' AS CHAR(1)) AS VIRTUAL,"));
    s.AdicionaLinha(QStringLiteral("               ORC.PED_EM AS DATHOR2,"));
    // The gross value of a DAV is the sum of VLRPGT over its items, whereas a sale reads it from
    // VLRNOT. Both arrive as VLRNOT2, the column that the value range in CondicoesExternas tests.
    s.AdicionaLinha(QStringLiteral("               (SELECT SUM(ITE.VLRPGT) FROM ZV_IOR ITE WHERE ITE.CODFIL = ORC.CODFIL"));
    s.AdicionaLinha(QStringLiteral("                   AND ITE.TIPPED = ORC.TIPPED AND ITE.NUMPED = ORC.NUMPED) AS VLRNOT2,"));
    s.AdicionaLinha(QStringLiteral("               ORC.VLRTOT AS VLRLIQ2, ORC.CODFIL AS CODFIL2, 0 AS NATURE, ORC.FILCLI, ORC.CODCLI,"));
    // Typed blanks stand in for the sale-only columns, just as the sales branch does for TIPORC
    // and NUMORC.
    s.AdicionaLinha(QStringLiteral("               ORC.CODVEN, ORC.FILVEN, CAST('                    ' AS VARCHAR(20)) AS CODAVU,"));
    s.AdicionaLinha(QStringLiteral("               CAST(' ' AS VARCHAR(3)) AS CODSER, CAST(' ' AS VARCHAR(3)) AS NUMECF,"));
    s.AdicionaLinha(QStringLiteral("               CAST(' ' AS VARCHAR(9)) AS NUMNOT, IXI.TIPPED AS TIPORC, IXI.NUMPED AS NUMORC,"));
    // The cast removes padding and leading zeros: branch '01', type 'D' and number '  000123' read
    // "Orçamento 01-D/123". It also means that NUMPED must hold digits only, or the cast fails.
    s.AdicionaLinha(QStringLiteral("               'Orçamento '||ORC.CODFIL||'-'||ORC.TIPPED||'/'||CAST(TRIM(ORC.NUMPED) AS INTEGER) AS DOCUME,"));
    s.AdicionaLinha(QStringLiteral("               LOT.NUMLOT"));
    s.AdicionaLinha(QStringLiteral("          FROM ZV_IVEXIPE IXI"));
    // A DAV link is found by branch, type, number and item together. Leaving one out would match a
    // link to several items and repeat it in the result.
    s.AdicionaLinha(QStringLiteral("         INNER JOIN ZV_IOR IOR ON IOR.CODFIL = IXI.FILPED AND IOR.TIPPED = IXI.TIPPED"));
    s.AdicionaLinha(QStringLiteral("                AND IOR.NUMPED = IXI.NUMPED AND IOR.NUMITE = IXI.NUMITE"));
    s.AdicionaLinha(QStringLiteral("         INNER JOIN ZV_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.TIPPED = IOR.TIPPED AND ORC.NUMPED = IOR.NUMPED"));
    s.AdicionaLinha(QStringLiteral("          LEFT JOIN ZV_LOT LOT ON LOT.CODFIL = IXI.FILLOT AND LOT.SEQUEN = IXI.SEQLOT"));
    s.AdicionaLinha(QStringLiteral("         WHERE 1=1"));
    s.AdicionaFormato(QStringLiteral("           AND %s"), Periodo(c.periodoDav, c.davDe, c.davAte),
                      {c.periodoDav ? MontaPeriodoSql(QStringLiteral("ORC.PED_EM"), c.davDe, c.davAte) : QString()});
    // This tests the status of the DAV item (IOR), not that of the DAV header.
    if (c.situacaoDav && Preenchido(c.flgDav))
        s.AdicionaLinhaValor(QStringLiteral("           AND IOR.FLGEST = :DAV_FLGEST"), QStringLiteral("DAV_FLGEST"), c.flgDav);
    if (c.dav && Preenchido(c.davFilial))
        s.AdicionaLinhaValor(QStringLiteral("           AND IOR.CODFIL = :DAV_CODFIL"), QStringLiteral("DAV_CODFIL"), c.davFilial);
    if (c.dav && Preenchido(c.davNumero))
        s.AdicionaLinhaValor(QStringLiteral("           AND IOR.NUMPED = :DAV_NUMPED"), QStringLiteral("DAV_NUMPED"), c.davNumero);
    s.AdicionaLinha(QStringLiteral("       ) ENC"));
}

void JuncoesExternas(TSqlAdd& s)
{
    // An inner join: a link whose product, colour and size have no row in TV_IPR is left out of
    // the search.
    s.AdicionaLinha(QStringLiteral(" INNER JOIN TV_IPR IPR ON IPR.FILMAT = ENC.FILMAT AND IPR.CODMAT = ENC.CODMAT"));
    s.AdicionaLinha(QStringLiteral("        AND IPR.CODCOR = ENC.CODCOR AND IPR.CODTAM = ENC.CODTAM"));
    // These are left joins because a link still to be ordered has no purchase-order item, and so
    // no order or supplier. Inner joins would hide exactly those rows.
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_IPE IPE ON IPE.CODFIL = ENC.FILIPE AND IPE.NUMPED = ENC.NUMIPE AND IPE.NUMITE = ENC.ITEIPE"));
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_PED PED ON PED.CODFIL = IPE.CODFIL AND PED.NUMPED = IPE.NUMPED"));
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN TV_FOR FRN ON FRN.FILPAR = PED.FILFOR AND FRN.CODPAR = PED.CODFOR"));
    // The separation with the link's branch and sequence, matched on the separation's whole
    // key (CODFIL and SEQUEN, right-aligned to 10): at most one, so a link is never repeated.
    // It adds no column.
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_IVO IVO ON IVO.CODFIL = ENC.CODFIL"));
    s.AdicionaLinha(QStringLiteral("        AND IVO.SEQUEN = LPAD(CAST(ENC.SEQUEN AS VARCHAR(10)), 10, ' ')"));
}

void CondicoesExternas(TSqlAdd& s, const TCriteriosEncomenda& c)
{
    s.AdicionaLinha(QStringLiteral(" WHERE 1=1"));
    // Adds the line and binds its value only when the condition holds. The value is passed as a
    // parameter, so quotes in what was typed cannot change the SQL.
    const auto valor = [&s](bool se, const char* linha, const char* nome, const QVariant& v) {
        if (se)
            s.AdicionaLinhaValor(QString::fromLatin1(linha), QString::fromLatin1(nome), v);
    };
    valor(c.situacao && Preenchido(c.flgest), "   AND ENC.FLGEST = :ENC_FLGEST", "ENC_FLGEST", c.flgest);
    s.AdicionaFormato(QStringLiteral("   AND %s"), Periodo(c.periodoEncomenda, c.encomendaDe, c.encomendaAte),
                      {c.periodoEncomenda ? MontaPeriodoSql(QStringLiteral("ENC.DATINC"), c.encomendaDe, c.encomendaAte) : QString()});
    valor(c.referencia && Preenchido(c.refpro), "   AND IPR.REFPRO = :REFPRO", "REFPRO", c.refpro.trimmed());
    valor(c.parceiro && Preenchido(c.codcli), "   AND ENC.CODCLI = :CODCLI", "CODCLI", c.codcli);
    valor(c.parceiro && Preenchido(c.filcli), "   AND ENC.FILCLI = :FILCLI", "FILCLI", c.filcli);
    valor(c.vendedor && Preenchido(c.filven), "   AND ENC.FILVEN = :FILVEN", "FILVEN", c.filven);
    valor(c.vendedor && Preenchido(c.codven), "   AND ENC.CODVEN = :CODVEN", "CODVEN", c.codven);
    // Separate flags say whether a limit was given, so 0 is usable as a limit. Either end may be
    // left open, unlike the date periods.
    valor(c.valor && c.valor1Informado, "   AND ENC.VLRNOT2 >= :VALOR1", "VALOR1", c.valor1);
    valor(c.valor && c.valor2Informado, "   AND ENC.VLRNOT2 <= :VALOR2", "VALOR2", c.valor2);
    // PED comes from a left join, so its columns are NULL for a link without a purchase order. Any
    // filter on PED or IPE therefore also removes the links still to be ordered.
    valor(c.fornecedor && Preenchido(c.filfor), "   AND PED.FILFOR = :FILFOR", "FILFOR", c.filfor);
    valor(c.fornecedor && Preenchido(c.codfor), "   AND PED.CODFOR = :CODFOR", "CODFOR", c.codfor);
    valor(c.pedidoFornecedor && Preenchido(c.pedfor), "   AND PED.PEDFOR = :PEDFOR", "PEDFOR", c.pedfor.trimmed());
    const QString situacoes = SituacoesItemEncomenda(c);
    // With no box ticked the line is omitted and unlinked rows stay. Ticking all three is not the
    // same: the IN test then drops rows without a purchase-order item.
    s.AdicionaFormato(QStringLiteral("   AND IPE.FLGEST IN (%s)"), !situacoes.isEmpty(), {situacoes});
    s.AdicionaFormato(QStringLiteral("   AND %s"), Periodo(c.periodoPedido, c.pedidoDe, c.pedidoAte),
                      {c.periodoPedido ? MontaPeriodoSql(QStringLiteral("PED.DATPED"), c.pedidoDe, c.pedidoAte) : QString()});
    // A sale criterion is applied inside the sales branch only, so without this line the DAV rows
    // would come through unfiltered. The next line does the reverse for DAVs. With criteria of
    // both kinds active the two lines exclude each other and the search finds nothing.
    s.AdicionaLinhaSe(QStringLiteral("   AND ENC.VIRTUAL = 'V'"), FiltroVendaAtivo(c));
    s.AdicionaLinhaSe(QStringLiteral("   AND ENC.VIRTUAL = 'O'"), FiltroDavAtivo(c));
}

// TCriteriosEncomenda::ordenacao is an index into this table, and ItensOrdenacaoEncomenda lists
// the captions in the same order. Insert or move an entry in both places, or a caption will select
// another sort.
const char* const Ordenacoes[] = {
    "ORDER BY ENC.CODFIL, ENC.SEQUEN",
    "ORDER BY ENC.DATINC, ENC.DOCUME, IPR.NOMPRO",
    "ORDER BY ENC.ATU_EM, ENC.DOCUME, IPR.NOMPRO",
    "ORDER BY ENC.DATHOR2, ENC.DOCUME, IPR.NOMPRO",
    "ORDER BY ENC.DOCUME, ENC.DATHOR2, IPR.NOMPRO",
    "ORDER BY PED.CODFIL, PED.NUMPED, IPR.NOMPRO, PED.DATPED",
};

} // namespace

QStringList ItensOrdenacaoEncomenda()
{
    // Position matters: entry n describes Ordenacoes[n]. The first caption says there is no
    // sorting, yet its query still sorts by the link's key, which keeps the row order stable.
    return {QStringLiteral("Sem Ordenação"), QStringLiteral("Data Encomenda + Documento + Produto"),
            QStringLiteral("Data Atualização + Documento + Produto"), QStringLiteral("Data Venda + Documento + Produto"),
            QStringLiteral("Documento + Data Venda + Produto"), QStringLiteral("Pedido + Produto + Data Pedido")};
}

QString SituacoesItemEncomenda(const TCriteriosEncomenda& c)
{
    // Returns quoted codes ready for an IN list: delivered and open give 'E','A'. They are put
    // into the SQL as text, which works because they come from these literals and not from input.
    // An empty result means no filter.
    QStringList l;
    if (c.itemEntregue)
        l << QStringLiteral("'E'");
    if (c.itemCancelado)
        l << QStringLiteral("'C'");
    if (c.itemAberto)
        l << QStringLiteral("'A'");
    return l.join(QLatin1Char(','));
}

bool FiltroVendaAtivo(const TCriteriosEncomenda& c)
{
    // Must repeat the conditions under which RamoVendas adds a criterion. A sale criterion added
    // there but not here would filter the sales and still let every DAV row into the result.
    return Periodo(c.periodoVenda, c.vendaDe, c.vendaAte)
           || (c.documento && (Preenchido(c.docFilial) || Preenchido(c.docSerie) || Preenchido(c.docEcf) || Preenchido(c.docNumero)))
           || (c.natureza && Preenchido(c.codnat));
}

bool FiltroDavAtivo(const TCriteriosEncomenda& c)
{
    // The counterpart for RamoDavs, with the same duty to stay in step with the criteria applied
    // there.
    return (c.situacaoDav && Preenchido(c.flgDav)) || Periodo(c.periodoDav, c.davDe, c.davAte)
           || (c.dav && (Preenchido(c.davFilial) || Preenchido(c.davNumero)));
}

void MontaSqlVendasSobEncomenda(TZQuery& q, const TCriteriosEncomenda& c)
{
    TSqlAdd s(q);
    // The calls write consecutive pieces of one statement: column list, the two halves of ENC,
    // joins, conditions, order. They cannot be swapped.
    SelecaoExterna(s);
    RamoVendas(s, c);
    RamoDavs(s, c);
    JuncoesExternas(s);
    CondicoesExternas(s, c);
    const int n = int(std::size(Ordenacoes));
    // An index outside the table, such as -1 when nothing is selected, falls back to entry 0
    // instead of reading past the array.
    s.AdicionaLinha(QString::fromLatin1(Ordenacoes[c.ordenacao >= 0 && c.ordenacao < n ? c.ordenacao : 0]));
}

// ------------------------------------------------------------------ quantity rule

QString TextoQuantidadeEncomenda(Currency q) { return q.ParaTexto().replace(QLatin1Char('.'), QLatin1Char(',')); }

// The checks run from strict to lenient: above the quantity read, zero or less, then the multiple.
// When none objects, the result is returned as constructed. The multiple leads either to a refusal
// or, if rounding is enabled, to a suggestion the user must confirm.
TConferenciaQuantidade ConfereQuantidadeEncomenda(Currency quantidade, Currency lida, Currency multiplo, bool arredonda)
{
    TConferenciaQuantidade r;
    const auto recusa = [&r](const QString& m) {
        r.tipo = TConferenciaQuantidade::Recusa;
        r.mensagem = m;
        return r;
    };
    const QString aumento = QStringLiteral("Não é permitido aumentar a quantidade da encomenda.");
    if (quantidade > lida)
        return recusa(aumento);
    // A negative quantity would leave a remainder above the quantity read: refused as 0 is.
    if (quantidade <= Currency())
        return recusa(QStringLiteral("A quantidade da encomenda não pode ser 0."));
    // Without a positive multiple there is nothing to check, and any quantity up to the one read
    // is accepted.
    if (multiplo <= Currency())
        return r;
    // Both values become whole hundredths, so the remainder is computed on integers: 2.5 turns
    // into 250. Decimals beyond the second are rounded away before the test.
    const qint64 q = qint64(ArredondaValor(quantidade.ParaReal() * 100, 0));
    const qint64 m = qint64(ArredondaValor(multiplo.ParaReal() * 100, 0));
    // A multiple below half a hundredth rounds to 0 and would cause a division by zero, so it is
    // ignored. A quantity that rounds to 0 leaves no remainder with any multiple, hence the extra
    // demand that the multiple not exceed the quantity.
    if (m <= 0 || (q % m == 0 && multiplo <= quantidade))
        return r;
    const QString texto = QStringLiteral("A quantidade inserida deve ser um número múltiplo do número: ")
                          + TextoQuantidadeEncomenda(multiplo) + QStringLiteral(".");
    if (!arredonda)
        return recusa(texto);
    // Rounds up to the next multiple with integer division. For quantity 7 and multiple 5: (700 +
    // 499) / 500 = 2, times 500 = 1000, so 10 is suggested. If 12 was read the suggestion stands;
    // if 8 was read, the check below refuses it.
    const qint64 s = ((q + m - 1) / m) * m;
    const Currency sugestao = Currency::DoReal(ArredondaValor(double(s) / 100.0, 4));
    // The suggestion may not raise the quantity above what was read.
    if (sugestao > lida)
        return recusa(aumento);
    r.tipo = TConferenciaQuantidade::Sugere;
    r.sugestao = sugestao;
    r.mensagem = texto + QStringLiteral("\nO sistema sugere ") + TextoQuantidadeEncomenda(sugestao)
                 + QStringLiteral(". Deseja adicionar essa quantidade ao item?");
    return r;
}

// ------------------------------------------------------------------ data module

TdmVendasSobEncomenda::TdmVendasSobEncomenda(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmVendasSobEncomenda"));
    CriaConsultas();
}

TdmVendasSobEncomenda::~TdmVendasSobEncomenda()
{
    // Another instance may be built directly with its own connection. Destroying that one must not
    // clear the pointer to the shared instance.
    if (dmVendasSobEncomenda == this)
        dmVendasSobEncomenda = nullptr;
}

// The default connection is asked for at each call rather than stored, and it is used only when
// the module was given none.
TZConnection* TdmVendasSobEncomenda::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

void TdmVendasSobEncomenda::CriaConsultas()
{
    const auto consulta = [this](const char* nome, const QStringList& sql) {
        auto* q = new TZQuery(m_conexao, this);
        q->Name = QString::fromLatin1(nome);
        q->SQL().Assign(sql);
        return q;
    };
    // Created without SQL, because MontaSqlVendasSobEncomenda writes the text for each search.
    // Cached updates hold the edits until GravaLinhas applies them, and the key fields match the
    // WHERE clause of the UPDATE below.
    qrDin_VenSobEnc = consulta("qrDin_VenSobEnc", {});
    qrDin_VenSobEnc->CachedUpdates = true;
    qrDin_VenSobEnc->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    up_VenSobEnc = new TZELVARUpdateSQL(this);
    // Only these five columns of a link are written; the rest of the search result is for display.
    // GravaLinhas tests the same five for changes, so a column added here must be tested there
    // too, or a change to it alone would not be saved.
    up_VenSobEnc->ModifySQL().Assign({QStringLiteral("UPDATE ZV_IVEXIPE"),
                                      QStringLiteral("   SET QTDENC = :QTDENC, FILIPE = :FILIPE, NUMIPE = :NUMIPE,"),
                                      QStringLiteral("       ITEIPE = :ITEIPE, FLGEST = :FLGEST"),
                                      QStringLiteral(" WHERE CODFIL = :CODFIL"), QStringLiteral("   AND SEQUEN = :SEQUEN")});
    qrDin_VenSobEnc->SetUpdateObject(up_VenSobEnc);
    qr_PedEmAberto = consulta("qr_PedEmAberto", {});
    // (FILMAT = ...) AND (CODMAT = ...) AND (CODCOR = ...) AND (CODTAM = ...), colour and size
    // compared as numbers.
    qr_PedEmAberto->OnFilterRecord = [this](TZQuery& q) {
        // Branch and material must match as exact text. Colour and size compare by value, so "1"
        // matches "001"; a criterion that is not numeric converts to 0.
        return q.FieldByName(QStringLiteral("FILMAT")).AsString() == m_filtroGrade[0]
               && q.FieldByName(QStringLiteral("CODMAT")).AsString() == m_filtroGrade[1]
               && q.FieldByName(QStringLiteral("CODCOR")).AsFloat() == m_filtroGrade[2].toDouble()
               && q.FieldByName(QStringLiteral("CODTAM")).AsFloat() == m_filtroGrade[3].toDouble();
    };
    // This list is edited in memory while links are changed. FechaPesquisa cancels those edits,
    // and the save works on qrDin_VenSobEnc alone, so they are never sent to the database.
    qr_QtdPedEmAberto = consulta("qr_QtdPedEmAberto", {});
    qr_QtdPedEmAberto->CachedUpdates = true;
    qr_QtdPedEmAberto->KeyFields = QStringLiteral("CODFIL;NUMPED;NUMITE");
    qr_Parceiro = consulta("qr_Parceiro", {QStringLiteral("SELECT DISTINCT FILCLI, CODCLI, NOMCLI, ULTNOM FROM ZV_CLI"),
                                           QStringLiteral(" WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI")});
    qr_Fornecedor = consulta("qr_Fornecedor", {QStringLiteral("SELECT NOMCLI, ULTNOM FROM TV_FOR"),
                                               QStringLiteral(" WHERE FILCLI = :FILFOR AND CODCLI = :CODFOR")});
    qr_Produto = consulta("qr_Produto", {QStringLiteral("SELECT DESMAT, ESPMAT FROM TV_IPR WHERE REFPRO = :REFPRO")});
    // A single row from DUAL gives the two limits of the value range a dataset to be edited in.
    // Cached updates keep those edits away from the database.
    qr_Var = consulta("qr_Var", {QStringLiteral("SELECT CAST(0.00 AS FLOAT) AS VALOR1, CAST(0.00 AS FLOAT) AS VALOR2 FROM DUAL")});
    qr_Var->CachedUpdates = true;
}

static bool AbreChave(TZQuery* q, const QString& p1, const QString& v1, const QString& p2 = QString(), const QString& v2 = QString())
{
    // Closing first makes Open run the query again with the new values. An empty second name means
    // the query has a single parameter. The result tells whether a row was found, and the query
    // stays open for reading its fields.
    q->Close();
    q->ParamByName(p1).SetAsString(v1);
    if (!p2.isEmpty())
        q->ParamByName(p2).SetAsString(v2);
    q->Open();
    return !q->IsEmpty();
}

bool TdmVendasSobEncomenda::AbreParceiro(const QString& filcli, const QString& codcli)
{
    return AbreChave(qr_Parceiro, QStringLiteral("FILCLI"), filcli, QStringLiteral("CODCLI"), codcli);
}

bool TdmVendasSobEncomenda::AbreFornecedor(const QString& filfor, const QString& codfor)
{
    return AbreChave(qr_Fornecedor, QStringLiteral("FILFOR"), filfor, QStringLiteral("CODFOR"), codfor);
}

bool TdmVendasSobEncomenda::AbreProduto(const QString& refpro) { return AbreChave(qr_Produto, QStringLiteral("REFPRO"), refpro); }

void TdmVendasSobEncomenda::AbreValores()
{
    // Closing and opening again brings both limits back to 0.00.
    qr_Var->Close();
    qr_Var->Open();
    ConfiguraCampoNumerico(&qr_Var->FieldByName(QStringLiteral("VALOR1")), 12, 2, false, 0);
    ConfiguraCampoNumerico(&qr_Var->FieldByName(QStringLiteral("VALOR2")), 12, 2, false, 0);
}

void TdmVendasSobEncomenda::CarregaNaturezas(QStringList& textos, QStringList& codigos)
{
    // The two lists run in parallel: the code at position n belongs to the text at position n.
    // Both are cleared first, so repeated calls do not accumulate entries.
    textos.clear();
    codigos.clear();
    TZQuery q(Conexao());
    q.SQL().Add(QStringLiteral("SELECT CODTAB, NATURE FROM TD_NAT ORDER BY NATURE"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        textos << q.FieldByName(QStringLiteral("NATURE")).AsString();
        codigos << q.FieldByName(QStringLiteral("CODTAB")).AsString();
    }
}

bool TdmVendasSobEncomenda::ArredondaMultiplo()
{
    TZQuery q(Conexao());
    q.SQL().Add(QStringLiteral("SELECT ARREDONDAM FROM ZV_CFG"));
    q.Open();
    // Reads the first row only. An empty table, or any value other than T, means that quantities
    // are not rounded to the multiple.
    return !q.IsEmpty() && q.Fields(0).AsString().trimmed() == QLatin1String("T");
}

// ------------------------------------------------------------------ search

int TdmVendasSobEncomenda::Pesquisa(const TCriteriosEncomenda& c)
{
    // Any edits not yet saved are discarded here, so a caller that wants to keep them must save
    // before searching again.
    FechaPesquisa();
    MontaSqlVendasSobEncomenda(*qrDin_VenSobEnc, c);
    qrDin_VenSobEnc->Open();
    // With no result the query is closed again and the open-item lists stay closed. Callers can
    // rely on 0 meaning that there is no active search.
    if (qrDin_VenSobEnc->IsEmpty()) {
        qrDin_VenSobEnc->Close();
        return 0;
    }
    for (const char* campo : {"VLRNOT2", "VLRLIQ2"})
        ConfiguraCampoNumerico(&qrDin_VenSobEnc->FieldByName(QString::fromLatin1(campo)), 12, 2, false, 0);
    MontaAbertos();
    qr_PedEmAberto->Open();
    qr_QtdPedEmAberto->Open();
    return qrDin_VenSobEnc->RecordCount();
}

void TdmVendasSobEncomenda::MontaAbertos()
{
    // Asked once for both lists. An item offered in the first is looked up by its text in the
    // second, so both must apply the same rule on authorised orders.
    const bool autorizados = ConsultaPendenciaAutorizacao();
    {
        TSqlAdd s(qr_PedEmAberto);
        s.AdicionaLinha(QStringLiteral("SELECT ") + TextoPedido("IPE", "IPE") + QStringLiteral(" AS PED_EM_ABERTO,"));
        s.AdicionaLinha(QStringLiteral("       IPE.FILMAT, IPE.CODMAT, IPE.CODCOR, IPE.CODTAM, IPE.NUMITE, PED.FILFOR, PED.CODFOR,"));
        s.AdicionaLinha(QStringLiteral("       FRN.NOMCLI, IPE.CODFIL, IPE.NUMPED, IPE.QTDITE, SUM(IXI.QTDENC) AS QTDENC,"));
        s.AdicionaLinha(QStringLiteral("       ") + QLatin1String(SituacaoPedido) + QStringLiteral(" AS SITPED, PED.DATENT"));
        s.AdicionaLinha(QStringLiteral("  FROM ZV_IPE IPE"));
        s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_PED PED ON PED.CODFIL = IPE.CODFIL AND PED.NUMPED = IPE.NUMPED"));
        s.AdicionaLinha(QStringLiteral("  LEFT JOIN TV_FOR FRN ON FRN.FILPAR = PED.FILFOR AND FRN.CODPAR = PED.CODFOR"));
        // A left join, so an item that has no link yet is still offered.
        s.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_IVEXIPE IXI ON IXI.FILIPE = IPE.CODFIL AND IXI.NUMIPE = IPE.NUMPED AND IXI.ITEIPE = IPE.NUMITE"));
        s.AdicionaLinha(QStringLiteral(" WHERE IPE.FLGEST = 'A'"));
        s.AdicionaLinhaSe(QStringLiteral("   AND PED.FLGEST = '2'"), autorizados);
        // Grouping brings the joined links back to one row per purchase-order item. Any column
        // added to the SELECT outside the SUM has to be added here as well.
        s.AdicionaLinha(QStringLiteral(" GROUP BY IPE.CODFIL, IPE.NUMPED, IPE.ORDITE, IPE.FILMAT, IPE.CODMAT, IPE.CODCOR, IPE.CODTAM,"));
        s.AdicionaLinha(QStringLiteral("          IPE.NUMITE, PED.FILFOR, PED.CODFOR, FRN.NOMCLI, IPE.QTDITE, PED.FLGEST, PED.DATENT"));
        s.AdicionaLinha(QStringLiteral(" ORDER BY PED.DATENT, IPE.CODFIL, IPE.NUMPED"));
    }
    TSqlAdd s(qr_QtdPedEmAberto);
    s.AdicionaLinha(QStringLiteral("SELECT IPE.CODFIL, IPE.NUMPED, IPE.NUMITE, ") + TextoPedido("IPE", "IPE")
                    + QStringLiteral(" AS PED_EM_ABERTO,"));
    s.AdicionaLinha(QStringLiteral("       IPE.FILMAT, IPE.CODMAT, IPE.CODCOR, IPE.CODTAM, IPE.QTDITE,"));
    s.AdicionaLinha(QStringLiteral("       COALESCE(IPE.QTDITE, 0) - ") + QLatin1String(LivreItemPedido)
                    + QStringLiteral(" AS QTD_ENC,"));
    // The starting free quantity per item, which AjustaQtdDisponivelPedido then changes in memory.
    s.AdicionaLinha(QStringLiteral("       ") + QLatin1String(LivreItemPedido) + QStringLiteral(" AS QTD_DISPONIVEL"));
    s.AdicionaLinha(QStringLiteral("  FROM ZV_IPE IPE"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_PED PED ON PED.CODFIL = IPE.CODFIL AND PED.NUMPED = IPE.NUMPED"));
    s.AdicionaLinha(QStringLiteral(" WHERE IPE.FLGEST = 'A'"));
    s.AdicionaLinhaSe(QStringLiteral("   AND PED.FLGEST = '2'"), autorizados);
    s.AdicionaLinha(QStringLiteral(" ORDER BY IPE.CODFIL, IPE.NUMPED, IPE.NUMITE"));
}

void TdmVendasSobEncomenda::FechaPesquisa()
{
    if (qrDin_VenSobEnc->Active()) {
        // A row still being edited is abandoned first, then the cached changes of the other rows,
        // and only then is the query closed.
        if (qrDin_VenSobEnc->State() != TZDataSetState::dsBrowse)
            qrDin_VenSobEnc->Cancel();
        qrDin_VenSobEnc->CancelUpdates();
        qrDin_VenSobEnc->Close();
    }
    // Turns the filter off so that the next search starts with all open items, not those of the
    // last product chosen.
    qr_PedEmAberto->SetFiltered(false);
    qr_PedEmAberto->Close();
    if (qr_QtdPedEmAberto->Active()) {
        qr_QtdPedEmAberto->CheckBrowseMode();
        qr_QtdPedEmAberto->CancelUpdates();
        qr_QtdPedEmAberto->Close();
    }
}

void TdmVendasSobEncomenda::FechaTudo()
{
    FechaPesquisa();
    for (TZQuery* q : {qr_Parceiro, qr_Fornecedor, qr_Produto})
        q->Close();
    if (qr_Var->Active()) {
        qr_Var->CheckBrowseMode();
        qr_Var->CancelUpdates();
        qr_Var->Close();
    }
}

// ------------------------------------------------------------------ free quantities

bool TdmVendasSobEncomenda::FiltraPedidosGrade(const QString& filmat, const QString& codmat, const QVariant& codcor,
                                              const QVariant& codtam)
{
    // The list may be needed before a search has opened it. Its SQL is then still empty and has to
    // be built first.
    if (!qr_PedEmAberto->Active()) {
        if (qr_PedEmAberto->SQL().Count() == 0)
            MontaAbertos();
        qr_PedEmAberto->Open();
    }
    // The filter handler reads these four values, so they must be set before the filter is applied
    // below.
    m_filtroGrade[0] = filmat;
    m_filtroGrade[1] = codmat;
    m_filtroGrade[2] = codcor.toString();
    m_filtroGrade[3] = codtam.toString();
    // The filter may already be on from another product. It then has to be evaluated again for the
    // new values, rather than switched on.
    if (qr_PedEmAberto->Filtered())
        qr_PedEmAberto->Refiltra();
    else
        qr_PedEmAberto->SetFiltered(true);
    qr_PedEmAberto->First();
    return !qr_PedEmAberto->IsEmpty();
}

Currency TdmVendasSobEncomenda::ObtemQtdDisponivelPedido(const QString& pedido)
{
    TZQuery* q = qr_QtdPedEmAberto;
    // Zero is also the answer for an empty text or a closed list, so it does not by itself prove
    // that the item is used up. PedidoEmAberto tells whether the item is in the list.
    if (pedido.isEmpty() || !q->Active())
        return Currency();
    const QVariant v = q->Lookup({QStringLiteral("PED_EM_ABERTO")}, {pedido}, QStringLiteral("QTD_DISPONIVEL"));
    return CurrencyDeVariant(v);
}

bool TdmVendasSobEncomenda::PedidoEmAberto(const QString& pedido)
{
    TZQuery* q = qr_QtdPedEmAberto;
    // Looks the text up and asks for the same column back: a null answer means that no open item
    // has it.
    return !pedido.trimmed().isEmpty() && q->Active()
           && !q->Lookup({QStringLiteral("PED_EM_ABERTO")}, {pedido}, QStringLiteral("PED_EM_ABERTO")).isNull();
}

void TdmVendasSobEncomenda::AjustaQtdDisponivelPedido(const QString& pedido, Currency quantidade)
{
    TZQuery* q = qr_QtdPedEmAberto;
    if (pedido.isEmpty() || !q->Active() || !q->Locate(QStringLiteral("PED_EM_ABERTO"), pedido))
        return;
    q->Edit();
    TZField& f = q->FieldByName(QStringLiteral("QTD_DISPONIVEL"));
    // Adds a signed amount: with 10 free, -4 leaves 6 and a later +4 restores 10. No limit is
    // checked here, so callers compare with ObtemQtdDisponivelPedido first. An item missing from
    // the list is silently skipped.
    f.SetAsCurrency(f.AsCurrency() + quantidade);
    q->Post();
}

// ------------------------------------------------------------------ saving
//
// In one transaction: every row whose quantity was lowered splits off an unlinked remainder
// ("A Encomendar", the quantity taken away, the operation date copied; key and dates by the
// database); then every row whose quantity, link or status changed is written; then, also
// after a failure, PROCESSA_ENCOMENDA runs for every DAV item of a lowered row. A failure
// rolls everything back and the edits stay in the window.

void TdmVendasSobEncomenda::InsereRestos(QList<TItemDavEncomenda>& itens)
{
    TZQuery* r = qrDin_VenSobEnc;
    TZQuery ins(Conexao());
    // Copies the stored link but omits its purchase-order and lot columns, which is what leaves
    // the remainder unlinked. %1 is the place for the quantity and is filled in per row.
    ins.SQL().Assign({QStringLiteral("INSERT INTO ZV_IVEXIPE (CODFIL, FILIVE, SEQIVE, NUMIVE, FLGEST, QTDENC, FILMAT, CODMAT, CODCOR,"),
                      QStringLiteral("       CODTAM, FILPED, NUMPED, NUMITE, TIPPED, DATOPE)"),
                      QStringLiteral("(SELECT IXI.CODFIL, IXI.FILIVE, IXI.SEQIVE, IXI.NUMIVE, CAST('A' AS CHAR(1)) AS FLGEST,"),
                      QStringLiteral("        %1 AS QTDENC, IXI.FILMAT, IXI.CODMAT, IXI.CODCOR, IXI.CODTAM, IXI.FILPED,"),
                      QStringLiteral("        IXI.NUMPED, IXI.NUMITE, IXI.TIPPED, IXI.DATOPE"),
                      QStringLiteral("   FROM ZV_IVEXIPE IXI"),
                      QStringLiteral("  WHERE IXI.CODFIL = :CODFIL"),
                      QStringLiteral("    AND IXI.SEQUEN = :SEQUEN)")});
    // Keeps the untouched text, because replacing %1 uses it up and each lowered row needs its own
    // quantity.
    const QStringList modelo = ins.SQL().Lines();
    for (r->First(); !r->Eof(); r->Next()) {
        const Currency qtd = r->FieldByName(QStringLiteral("QTDENC")).AsCurrency();
        const Currency lida = r->FieldByName(QStringLiteral("OLD_QTDENC")).AsCurrency();
        if (!(qtd < lida))
            continue;
        QStringList sql = modelo;
        // Index 3 is the line containing %1, so adding a line above it in the statement shifts
        // this index. If 10 was read and 6 is left, the new row gets 4.0000 and the two together
        // still make 10.
        sql[3] = sql[3].arg((lida - qtd).ParaTextoFixo(4));
        ins.SQL().Assign(sql);
        ins.ParamByName(QStringLiteral("CODFIL")).SetAsString(r->FieldByName(QStringLiteral("CODFIL")).AsString());
        ins.ParamByName(QStringLiteral("SEQUEN")).SetValue(r->FieldByName(QStringLiteral("SEQUEN")).Value());
        // Exactly one row must result. If the link no longer exists the SELECT yields none, and
        // the exception stops the save before the reduced quantity is written without its
        // remainder.
        if (ins.ExecSQL() != 1)
            throw Exception(QStringLiteral("Falha na atualização"));
        // FILPED is filled only for links that come from a DAV; the others need no processing.
        // Items are added to the caller's list one by one, so those collected before a failure
        // remain available to it.
        if (!r->FieldByName(QStringLiteral("FILPED")).AsString().trimmed().isEmpty()) {
            TItemDavEncomenda i;
            i.filialPedido = r->FieldByName(QStringLiteral("CODFIL_PEDIDO")).AsString();
            i.filped = r->FieldByName(QStringLiteral("FILPED")).AsString();
            i.tipped = r->FieldByName(QStringLiteral("TIPPED")).AsString();
            i.numped = r->FieldByName(QStringLiteral("NUMPED")).AsString();
            i.numite = r->FieldByName(QStringLiteral("NUMITE")).AsInteger();
            itens << i;
        }
    }
}

void TdmVendasSobEncomenda::GravaLinhas()
{
    TZQuery* r = qrDin_VenSobEnc;
    r->CheckBrowseMode();
    const auto mudou = [r](const char* campo) {
        const TZField& f = r->FieldByName(QString::fromLatin1(campo));
        // Compares trimmed text, so a difference in padding alone does not cause a write.
        return f.Value().toString().trimmed() != f.OldValue().toString().trimmed();
    };
    // Limits the pass to modified rows for as long as this object lives, that is, until the method
    // ends.
    TTiposRegistro so(*r, rtModified);
    r->PercorreRegistros([&](TZUpdateStatus) {
        // Rows received or cancelled are never written; a row is written once, when its
        // quantity, link or status changed.
        const QString flg = r->FieldByName(QStringLiteral("FLGEST")).OldValue().toString();
        // Tests the status as read, not as edited. A link being cancelled now, from A to C, is
        // therefore still written, while one that was already cancelled is not.
        if (flg == QLatin1String("C") || flg == QLatin1String("R"))
            return;
        // Compared as amounts rather than text, so 5 and 5.0000 count as equal.
        const bool quantidade = r->FieldByName(QStringLiteral("QTDENC")).AsCurrency()
                                != CurrencyDeVariant(r->FieldByName(QStringLiteral("QTDENC")).OldValue());
        if (quantidade || mudou("FILIPE") || mudou("NUMIPE") || mudou("ITEIPE") || mudou("FLGEST"))
            r->AplicaRegistroPercorrido(ukModify);
    });
}

void TdmVendasSobEncomenda::ProcessaItensDav(const QList<TItemDavEncomenda>& itens, bool aposFalha)
{
    TZQuery p(Conexao());
    p.SQL().Add(MontaExecucaoProcedure(QStringLiteral("PROCESSA_ENCOMENDA"),
                                       QStringLiteral(":FILIPE, :FILPED, :TIPPED, :NUMPED, :NUMITE")));
    for (const TItemDavEncomenda& i : itens) {
        p.ParamByName(QStringLiteral("FILIPE")).SetAsString(i.filialPedido);
        p.ParamByName(QStringLiteral("FILPED")).SetAsString(i.filped);
        p.ParamByName(QStringLiteral("TIPPED")).SetAsString(i.tipped);
        // The number is trimmed and then padded on the left to 8 characters: "123" becomes five
        // blanks and 123. Trimming first gives the same result for a value that is already padded.
        p.ParamByName(QStringLiteral("NUMPED")).SetAsString(PreencheEsquerda(i.numped.trimmed(), QLatin1Char(' '), 8));
        p.ParamByName(QStringLiteral("NUMITE")).SetAsInteger(i.numite);
        // In the normal case an exception leaves this method, and GravaEncomendas then ends
        // without reaching its Commit.
        if (!aposFalha) {
            p.ExecSQL();
            continue;
        }
        // After a failed step the transaction is rolled back anyway; the calls' own failures
        // go to the log only, the step's failure is the one reported.
        try {
            p.ExecSQL();
        } catch (const Exception& e) {
            GravaLogErro(e.Message(), QStringLiteral("PROCESSA_ENCOMENDA"), QStringLiteral("dmVendasSobEncomenda"));
        }
    }
}

void TdmVendasSobEncomenda::GravaEncomendas()
{
    TZQuery* r = qrDin_VenSobEnc;
    if (!r->Active())
        return;
    // Completes an edit still open on the current row, so that it takes part in the save.
    r->CheckBrowseMode();
    TTransacaoEscopo t(Conexao());
    QList<TItemDavEncomenda> itens;
    // Holds the first failure until the DAV items have been processed, so that it can be reported
    // afterwards.
    std::exception_ptr falha;
    r->DisableControls();
    // Both steps move through the dataset. Controls are disabled meanwhile, and the bookmark
    // brings the user back to the same row.
    const TZBookmark marca = r->GetBookmark();
    // The writes run under a savepoint: a failed one is undone to it, so the transaction is
    // usable again and the calls below fail only for a reason of their own.
    try {
        ExecutaPassoTolerado(
            Conexao(),
            [&] {
                try {
                    InsereRestos(itens);
                    GravaLinhas();
                    // Called inside the step, so an error raised here is undone and reported like
                    // a failed write.
                    Conexao()->EnviaPendentes();
                } catch (...) {
                    // Notes the failure before passing it on: the helper needs the exception to
                    // undo the step, and this method must know of it even if the helper does not
                    // let it out.
                    falha = std::current_exception();
                    throw;
                }
            },
            nullptr);
    } catch (...) {
        // Also catches a failure of the helper itself, so the code below still runs and the
        // controls are enabled again.
        falha = std::current_exception();
    }
    if (r->BookmarkValid(marca))
        r->GotoBookmark(marca);
    r->EnableControls();
    // Runs after the links have been written and the controls enabled, so an exception from a call
    // cannot leave the window frozen.
    ProcessaItensDav(itens, falha != nullptr);
    // Leaves before both commits: the database changes are dropped and the cached edits remain, so
    // the user can correct them and save again.
    if (falha)
        std::rethrow_exception(falha);
    t.Commit();
    // Marks the edits as saved only once the database has accepted them. In the reverse order, a
    // failed commit would lose track of which rows still need writing.
    r->CommitUpdates();
}
