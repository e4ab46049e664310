/*
 * Builds the statements for a search of purchase orders and for their open items, and holds the
 * queries that run them. Both statements take their supplier, situation and period clauses from
 * the same two helpers, so the two lists follow the same rules. MontaPesquisa and MontaItens only
 * write the text into a closed query; the caller opens it. FiltraItens then narrows the loaded
 * items to the ticked orders in memory, without a new statement, and has an effect only once the
 * item query is open.
 */
#include "ZVDLCPED.h"

#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

// Five blanks and a zero. The blanks are part of the code, so it must not be trimmed before it is
// compared.
const QString FornecedorReposicao = QStringLiteral("     0");

namespace {
// Kept in the unnamed namespace because ZVDLCNOT.h declares a global function with the same name
// and parameter.
bool Preenchido(const QString& t) { return !t.trimmed().isEmpty(); }

// The conditions the order and the item statements share.
void CondicoesComuns(TSqlAdd& sql, const TFiltroPedido& f)
{
    auto valor = [&](const QString& prefixo, const QString& texto) { sql.AdicionaLinha(prefixo + QuotedStr(texto)); };
    // The supplier's code counts only together with its branch. The branch alone is still a filter
    // of its own, added just below.
    const bool comCodigo = f.fornecedor && Preenchido(f.filFornecedor) && Preenchido(f.codFornecedor);
    if (f.fornecedor && Preenchido(f.filFornecedor))
        valor(QStringLiteral("AND PED.FILFOR = "), f.filFornecedor);
    if (f.pedidoFornecedor && Preenchido(f.pedFor))
        valor(QStringLiteral("AND PED.PEDFOR = "), f.pedFor.trimmed());
    // Exactly one CODFOR clause is added. Replenishment wins over a chosen supplier, and with
    // neither the replenishment orders are shut out: branch 01 without a code gives FILFOR = '01'
    // and CODFOR <> '     0'.
    if (f.reposicao)
        valor(QStringLiteral("AND PED.CODFOR = "), FornecedorReposicao);
    else if (comCodigo)
        valor(QStringLiteral("AND PED.CODFOR = "), f.codFornecedor);
    else
        valor(QStringLiteral("AND PED.CODFOR <> "), FornecedorReposicao);
}

void CondicoesSituacaoPeriodo(TSqlAdd& sql, const TFiltroPedido& f)
{
    // The order must match the situacoes array of the filter, since the index alone links a box to
    // its code.
    static const char* const codigos[5] = {"'E'", "'A'", "'C'", "'2'", "'0'"};
    QStringList situacoes;
    for (int i = 0; i < 5; ++i)
        if (f.situacoes[i])
            situacoes << QString::fromLatin1(codigos[i]);
    // The first two boxes give IN ('E','A'). With none ticked no clause is added, so orders of any
    // situation come back; with all five ticked an order with another code or a null one is still
    // left out.
    if (!situacoes.isEmpty())
        sql.AdicionaLinha(QStringLiteral("AND PED.FLGEST IN (%1)").arg(situacoes.join(QLatin1Char(','))));
    // A single date is ignored; the period needs both. Their order is not checked here.
    if (f.inicial.isValid() && f.final.isValid())
        sql.AdicionaLinha(QStringLiteral("AND ") + MontaPeriodoDatas(QStringLiteral("PED.DATPED"), f.inicial, f.final));
}
} // namespace

// References A1 and B2 give 'A1','B2'. An empty list gives an empty text, which switches the
// reference filter off in MontaSqlPedidos. The quoting has to happen here, because the result goes
// into the IN list unchanged.
QString MontaFiltroReferencias(const QStringList& referencias)
{
    QStringList r;
    for (const QString& ref : referencias)
        r << QuotedStr(ref);
    return r.join(QLatin1Char(','));
}

void MontaSqlPedidos(TSqlAdd& sql, const TFiltroPedido& f)
{
    auto linha = [&](const QString& l) { sql.AdicionaLinha(l); };
    // DISTINCT works on the whole row, not just on the number in parentheses. It is needed because
    // the product join below repeats an order for each matching item. VIRTUAL, the tick, starts as
    // 'F'.
    linha(QStringLiteral("SELECT DISTINCT(PED.NUMPED) AS NUMPED, TO_CHAR('F') AS VIRTUAL, USU2.APEUSU AS SOLICITANTE,PED.FLGEST,PED.CODFIL,PED.DATPED,"));
    linha(QStringLiteral("PED.DATENT,FORN.NOMCLI,FORN.ULTNOM,USU.APEUSU,PED.PEDFOR"));
    // Left joins keep orders that have no approver or requester yet. The supplier is an inner
    // join, so an order whose supplier is not in TV_FOR is not listed.
    linha(QStringLiteral("FROM ZV_PED PED  LEFT JOIN ZV_USU USU  ON (PED.FILAPR = USU.FILUSU  AND PED.CODAPR = USU.CODUSU)"));
    linha(QStringLiteral("LEFT JOIN ZV_USU USU2 ON (PED.FILUSU = USU2.FILUSU AND PED.CODUSU = USU2.CODUSU)"));
    linha(QStringLiteral("INNER JOIN TV_FOR FORN ON (PED.FILFOR = FORN.FILPAR AND PED.CODFOR = FORN.CODPAR)"));
    // Needed only for the GRA.REFPRO condition below, which depends on the same flag.
    if (f.produto) {
        linha(QStringLiteral("INNER JOIN ZV_IPE IPE  ON (PED.CODFIL = IPE.CODFIL  AND PED.NUMPED = IPE.NUMPED)"));
        linha(QStringLiteral("INNER JOIN ZV_GRA GRA  ON  IPE.FILMAT = GRA.FILMAT AND IPE.CODMAT = GRA.CODMAT"));
        linha(QStringLiteral("AND  IPE.CODCOR = GRA.CODCOR AND IPE.CODTAM = GRA.CODTAM"));
    }
    linha(QStringLiteral(" WHERE 1 = 1"));
    CondicoesComuns(sql, f);
    // Ticked even with an empty field: nothing is found then.
    if (f.produto)
        linha(QStringLiteral("AND GRA.REFPRO = ") + QuotedStr(f.refPro));
    if (!f.referencias.isEmpty()) {
        // EXISTS asks for at least one item with one of the references and adds no rows of its
        // own. GRA inside the subquery is separate from the outer GRA, so this filter and the
        // product filter can be used together, even on different items of an order.
        linha(QStringLiteral("AND EXISTS(SELECT 1 AS OK"));
        linha(QStringLiteral("FROM ZV_IPE REF INNER JOIN ZV_GRA GRA ON REF.FILMAT = GRA.FILMAT"));
        linha(QStringLiteral("AND REF.CODMAT = GRA.CODMAT"));
        linha(QStringLiteral("AND REF.CODCOR = GRA.CODCOR"));
        linha(QStringLiteral("AND REF.CODTAM = GRA.CODTAM"));
        linha(QStringLiteral("WHERE 1 = 1"));
        linha(QStringLiteral("AND GRA.REFPRO IN (%1)").arg(f.referencias));
        linha(QStringLiteral("AND PED.CODFIL = REF.CODFIL"));
        linha(QStringLiteral("AND PED.NUMPED = REF.NUMPED"));
        linha(QStringLiteral(")"));
    }
    CondicoesSituacaoPeriodo(sql, f);
    // The three sort columns are in the select list, as DISTINCT requires.
    linha(QStringLiteral(" ORDER BY PED.DATPED,PED.CODFIL,PED.NUMPED"));
}

void MontaSqlItensPedido(TSqlAdd& sql, const TFiltroPedido& f)
{
    auto linha = [&](const QString& l) { sql.AdicionaLinha(l); };
    // Items start ticked, unlike the orders, which start with 'F'.
    linha(QStringLiteral("SELECT TO_CHAR('T') AS VIRTUAL, IPE.CODFIL, IPE.NUMPED, IPE.NUMITE, IPE.QTDITE, IPR.DESMAT,"));
    linha(QStringLiteral("IPE.CODBUS, IPE.FILMAT, IPE.CODMAT, IPE.CODCOR, IPE.CODTAM, IPR.ITEDIV, IPR.ITESUB,"));
    linha(QStringLiteral("IPE.QTDPED, IPE.VLRUNI, IPE.VLRITE, IPE.VLRVEN, IPE.IPIITE, IPR.ESPMAT,"));
    linha(QStringLiteral("IPE.ICMITE, IPE.BASICM, IPE.VLRICM, IPE.OUTICM, IPE.ISEICM,"));
    linha(QStringLiteral("IPE.CODMOE, IPE.ATU_EM, IPE.FLGEST, IPE.FILICO, IPE.SEQICO,"));
    linha(QStringLiteral("IPE.NUMICO, IPE.FILENT, IPR.REFPRO, IPR.TIPPRO, MOE.DESMOE, PED.DESCON,"));
    linha(QStringLiteral("PED.VLRBON, PED.OUTTAX, Rtf2txt(PED.observ) as OBSERV, PED.VLRTOT, PED.VLRLIQ, PED.DATPED,"));
    linha(QStringLiteral("IPE.UNICOM, IPE.UNIVEN, IPE.VALCON, IPE.QTDCAN, IPE.ITEORI, IPE.VLRDES, IPE.SEQUEN,"));
    // The rate is a percentage of the item's value: 10 on 200.00 gives 20.00.
    linha(QStringLiteral("IPE.IPIITE*VLRITE/100 AS VLRIPI, IPE.CODMUL, IPR.REFBAS, FIL.CGCFIL,"));
    linha(QStringLiteral("CAST(SUBSTR(FIL.CGCFIL,1,8) AS VARCHAR(8)) AS CNPJ, IPE.ORDITE, IPR.MARCA"));
    // The order is joined under the alias PED because the shared helpers write their conditions on
    // PED columns. Renaming it here or in MontaSqlPedidos would break them.
    linha(QStringLiteral("FROM ZV_IPE IPE INNER JOIN ZV_PED PED ON PED.CODFIL = IPE.CODFIL AND PED.NUMPED = IPE.NUMPED"));
    linha(QStringLiteral("INNER JOIN TD_MOE MOE ON IPE.CODMOE = MOE.CODTAB"));
    linha(QStringLiteral("INNER JOIN TV_IPR IPR ON IPE.FILMAT = IPR.FILMAT AND IPE.CODMAT = IPR.CODMAT"));
    linha(QStringLiteral("AND IPE.CODCOR = IPR.CODCOR AND IPE.CODTAM = IPR.CODTAM"));
    linha(QStringLiteral("INNER JOIN TD_FIL FIL ON IPE.CODFIL = FIL.CODFIL"));
    // These three conditions always apply, whatever the filter says. This is the item's own
    // situation; the boxes of the dialog test that of the order, PED.FLGEST.
    linha(QStringLiteral(" WHERE IPE.FLGEST = 'A'"));
    // What was ordered less what was cancelled: 10 with 4 cancelled stays, 10 with 10 cancelled
    // goes. A null in either quantity also drops the item.
    linha(QStringLiteral("AND (IPE.QTDITE - IPE.QTDCAN) > 0"));
    linha(QStringLiteral("AND IPE.FILICO IS NULL"));
    CondicoesComuns(sql, f);
    // Only the single product reference is applied to items. The caller's list in f.referencias is
    // not, so an order found through it shows its other open items too.
    if (f.produto)
        linha(QStringLiteral("AND IPR.REFPRO = ") + QuotedStr(f.refPro));
    CondicoesSituacaoPeriodo(sql, f);
    linha(QStringLiteral(" ORDER BY IPE.CODFIL, IPE.NUMPED, IPE.ORDITE"));
}

// ------------------------------------------------------------------ data module

TdmAchaPed* dmAchaPed = nullptr;

// Creates the shared module on first use, without a parent and on the default connection.
TdmAchaPed* CriaDmAchaPed()
{
    if (!dmAchaPed)
        dmAchaPed = new TdmAchaPed();
    return dmAchaPed;
}

static TRegistraCriacaoInicial s_registro(300, "dmAchaPed", [](QObject*) -> QObject* { return CriaDmAchaPed(); });

TdmAchaPed::TdmAchaPed(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmAchaPed"));
    TZConnection* c = conexao ? conexao : ConexaoPadrao();
    auto nova = [&](const char* nome) {
        auto* q = new TZQuery(c, this);
        q->Name = QString::fromLatin1(nome);
        q->setObjectName(q->Name);
        return q;
    };
    qrDin_Pedido = nova("qrDin_Pedido");
    // The two lists are cached so that changes to VIRTUAL stay in memory.
    qrDin_Pedido->CachedUpdates = true;
    qr_DetPedido = nova("qr_DetPedido");
    qr_DetPedido->CachedUpdates = true;
    Fornecedor = nova("Fornecedor");
    Fornecedor->SQL().Add(QStringLiteral("SELECT NOMCLI,ULTNOM"));
    Fornecedor->SQL().Add(QStringLiteral("  FROM TV_FOR"));
    Fornecedor->SQL().Add(QStringLiteral(" WHERE FILCLI = :FILFOR"));
    Fornecedor->SQL().Add(QStringLiteral("   AND CODCLI = :CODFOR"));
    LocalizaGrade = nova("LocalizaGrade");
    LocalizaGrade->SQL().Add(QStringLiteral("SELECT IPR.REFPRO, IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, IPR.DESMAT, IPR.ESPMAT,"));
    LocalizaGrade->SQL().Add(QStringLiteral("       IPR.NOMDIV, IPR.NOMSUB, IPR.CUSREP, SAL.QTDEST, MED.UNIMED"));
    // Left joins, so a grade item without a stock balance or a known unit is still found. CODTAB
    // is cast to text to be compared with UNIDAD.
    LocalizaGrade->SQL().Add(QStringLiteral("  FROM TV_IPR IPR LEFT JOIN ZV_SAL SAL ON IPR.FILMAT = SAL.FILMAT AND IPR.CODMAT = SAL.CODMAT"));
    LocalizaGrade->SQL().Add(QStringLiteral("                                     AND IPR.CODCOR = SAL.CODCOR AND IPR.CODTAM = SAL.CODTAM"));
    LocalizaGrade->SQL().Add(QStringLiteral("       LEFT JOIN TD_MED MED ON IPR.UNIDAD = CAST(MED.CODTAB AS VARCHAR(6))"));
    LocalizaGrade->SQL().Add(QStringLiteral(" WHERE IPR.REFPRO = :REFERENCIA"));
    // Keeps an item when its key, such as 01;000123, is in m_selecao. The comparison is exact, so
    // the entries must be built from the same two fields with the same separator, blanks included.
    qr_DetPedido->OnFilterRecord = [this](TZQuery& q) {
        return m_selecao.contains(q.FieldByName(QStringLiteral("CODFIL")).AsString() + QLatin1Char(';') +
                                  q.FieldByName(QStringLiteral("NUMPED")).AsString());
    };
}

TdmAchaPed::~TdmAchaPed()
{
    // A module that is not the shared one must not clear the pointer to it.
    if (dmAchaPed == this)
        dmAchaPed = nullptr;
}

// Runs on a local query over the same connection, so the order list on screen is not disturbed and
// the query is gone on return.
bool TdmAchaPed::ExistePedido(const QString& filial, const QString& numero)
{
    TZQuery q(qrDin_Pedido->Connection());
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("SELECT CODFIL,NUMPED "));
    sql.AdicionaLinha(QStringLiteral("FROM ZV_PED "));
    sql.AdicionaLinha(QStringLiteral("WHERE CODFIL = ") + QuotedStr(filial));
    sql.AdicionaLinha(QStringLiteral("  AND NUMPED = ") + QuotedStr(numero));
    q.Open();
    return !q.IsEmpty();
}

void TdmAchaPed::AbreFornecedor(const QString& filial, const QString& codigo)
{
    // Closed first so that opening it again runs the statement with the new values.
    Fornecedor->Close();
    Fornecedor->ParamByName(QStringLiteral("FILFOR")).SetValue(filial);
    Fornecedor->ParamByName(QStringLiteral("CODFOR")).SetValue(codigo);
    Fornecedor->Open();
}

void TdmAchaPed::AbreLocalizaGrade(const QString& referencia)
{
    LocalizaGrade->Close();
    LocalizaGrade->ParamByName(QStringLiteral("REFERENCIA")).SetValue(referencia);
    LocalizaGrade->Open();
}

void TdmAchaPed::MontaPesquisa(const TFiltroPedido& f)
{
    qrDin_Pedido->Close();
    TSqlAdd sql(qrDin_Pedido);
    MontaSqlPedidos(sql, f);
}

void TdmAchaPed::MontaItens(const TFiltroPedido& f)
{
    qr_DetPedido->Close();
    // Switched off so that the selection of an earlier search does not hide the new items, and so
    // that the next FiltraItens turns the filter on afresh.
    qr_DetPedido->SetFiltered(false);
    TSqlAdd sql(qr_DetPedido);
    MontaSqlItensPedido(sql, f);
}

void TdmAchaPed::FiltraItens(const QStringList& selecao)
{
    // Stored even while the query is closed, but the filter is not switched on then; call this
    // again after opening the items.
    m_selecao = selecao;
    if (!qr_DetPedido->Active())
        return;
    // With the filter already on, only the list has changed, so the records are tested again
    // against it.
    if (qr_DetPedido->Filtered())
        qr_DetPedido->Refiltra();
    else
        qr_DetPedido->SetFiltered(true);
}
