/*
 * Holds manual stock entries in memory and saves them to ZV_LAN together. Lancamento and
 * Transferencia are cached queries that open without rows and share one column list for their
 * insert statements; rows posted to them reach the database only in Grava. The look-ups that help
 * to fill those rows all run on one internal query, m_consulta, which each method closes,
 * rewrites, reads and closes again. Grava collects the affected balances, locks them, applies both
 * caches in one transaction and then marks them as written.
 */
#include "ZVDLCEST.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUSQLAD.h"
#include "ZVUConcorrencia.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

namespace {
// The ZV_LAN columns the save writes, in insert order.
const QStringList& ColunasInsercao()
{
    // This list produces both the column names and the parameter names of the insert. A column
    // added here must also be in SelectLancamento under the same name, as the parameter takes its
    // value from the field so named.
    static const QStringList c = {"CODFIL", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "DATMOV", "ATU_EM", "QTDMOV",
                                  "VLRMOV", "FILUSU", "CODUSU", "TIPMOV", "NUMEXT", "SITMOV", "DOCUME", "TIPLAN",
                                  "OBSERV", "CODMUL", "FILORI", "CODORI", "FILDES", "CODDES", "FILLOT", "SEQLOT"};
    return c;
}

// Gives the text for both cached queries, so their ZV_LAN columns cannot drift apart. With
// trabalho true, columns used only while the batch is being typed are added.
QString SelectLancamento(bool trabalho)
{
    QString s = QStringLiteral(
        "SELECT LAN.CODFIL, LAN.FILMAT, LAN.CODMAT, LAN.CODCOR, LAN.CODTAM, LAN.DATMOV, LAN.ATU_EM, LAN.QTDMOV, "
        "LAN.VLRMOV, LAN.FILUSU, LAN.CODUSU, LAN.TIPMOV, LAN.NUMEXT, LAN.SITMOV, LAN.DOCUME, "
        "CAST(LAN.TIPLAN AS VARCHAR(6)) AS TIPLAN, LAN.OBSERV, CAST(LAN.CODMUL AS VARCHAR(3)) AS CODMUL, LAN.FILORI, "
        "LAN.CODORI, LAN.FILDES, LAN.CODDES, LAN.FILLOT, LAN.SEQLOT");
    // Each CAST of NULL gives a field a type and width with no table column behind it.
    // ColunasInsercao names none of them, so their contents are not part of the insert.
    if (trabalho)
        s += QStringLiteral(
            ", CAST(NULL AS VARCHAR(1)) AS SINAL, CAST(NULL AS VARCHAR(20)) AS REFERENCIA, CAST(NULL AS FLOAT) AS QTDDIG, "
            "CAST(NULL AS FLOAT) AS VLRUNT, CAST(NULL AS FLOAT) AS VLRDIG, CAST(NULL AS VARCHAR(30)) AS DESMAT, "
            "CAST(NULL AS VARCHAR(30)) AS ESPMAT, CAST(NULL AS VARCHAR(20)) AS ITEDIV, CAST(NULL AS VARCHAR(20)) AS ITESUB, "
            "CAST(NULL AS VARCHAR(20)) AS NOMDIV, CAST(NULL AS VARCHAR(20)) AS NOMSUB, CAST(NULL AS VARCHAR(60)) AS DESLAN, "
            "CAST(NULL AS VARCHAR(60)) AS MULORI, CAST(NULL AS VARCHAR(60)) AS MULDES, CAST(NULL AS VARCHAR(1)) AS LANEDI, "
            "CAST(NULL AS VARCHAR(1)) AS LANVLR, CAST(NULL AS VARCHAR(1)) AS USALOT, CAST(NULL AS VARCHAR(30)) AS NUMLOT, "
            "CAST(NULL AS VARCHAR(3)) AS LOT_FILMAT, CAST(NULL AS VARCHAR(15)) AS LOT_CODMAT, "
            "CAST(NULL AS INTEGER) AS LOT_CODCOR, CAST(NULL AS INTEGER) AS LOT_CODTAM, "
            "CAST(NULL AS VARCHAR(64)) AS LOT_NOMFOR, CAST(NULL AS VARCHAR(30)) AS LOT_ULTNOM, "
            "CAST(NULL AS VARCHAR(3)) AS CODMULPARA, CAST(NULL AS VARCHAR(30)) AS USUORI, "
            "CAST(NULL AS VARCHAR(30)) AS USUDES, CAST(NULL AS VARCHAR(20)) AS REFPRO, CAST(NULL AS VARCHAR(1)) AS VALEST, "
            "CAST(NULL AS FLOAT) AS QTDMUL");
    return s + QStringLiteral(" FROM ZV_LAN LAN WHERE LAN.CODFIL IS NULL");
}

// Builds the insert from the shared list and ties it to the query. For CODFIL, the column goes in
// the first line and :CODFIL at the same position in VALUES. No update or delete text is set, so
// the caches are meant for new rows only.
TZELVARUpdateSQL* NovaAtualizacao(QObject* dono, const char* nome, TZQuery* ds)
{
    auto* u = new TZELVARUpdateSQL(dono);
    u->setObjectName(QString::fromLatin1(nome));
    QStringList parametros;
    for (const QString& c : ColunasInsercao())
        parametros << QLatin1Char(':') + c;
    u->InsertSQL().Add(QStringLiteral("INSERT INTO ZV_LAN (") + ColunasInsercao().join(QStringLiteral(", ")) + QLatin1Char(')'));
    u->InsertSQL().Add(QStringLiteral("VALUES (") + parametros.join(QStringLiteral(", ")) + QLatin1Char(')'));
    ds->SetUpdateObject(u);
    return u;
}

QString Texto(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }
} // namespace

// A null connection is replaced by ConexaoPadrao(), and all three queries use the resulting one.
// That is what lets the transaction in Grava cover both caches.
TdmLcto::TdmLcto(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmLcto"));
    Lancamento = new TZQuery(m_conexao, this);
    Lancamento->Name = QStringLiteral("Lancamento");
    // Posted rows stay in the cache until ApplyUpdates, so a batch can be discarded without
    // touching ZV_LAN.
    Lancamento->CachedUpdates = true;
    Lancamento->SQL().Add(SelectLancamento(true));
    UpdateLan = NovaAtualizacao(this, "UpdateLan", Lancamento);

    Transferencia = new TZQuery(m_conexao, this);
    Transferencia->Name = QStringLiteral("Transferencia");
    Transferencia->CachedUpdates = true;
    Transferencia->SQL().Add(SelectLancamento(false));
    updTransferencia = NovaAtualizacao(this, "updTransferencia", Transferencia);

    // One query serves all the look-ups, so a look-up must copy its values out before another
    // starts; they cannot be nested.
    m_consulta = new TZQuery(m_conexao, this);
}

TdmLcto::~TdmLcto() = default;

// Discards any batch in progress and leaves an empty one open. Transferencia is left alone:
// LimpaTransferencia has to be called for it.
void TdmLcto::AbreLancamento()
{
    if (Lancamento->Active()) {
        // A row still being edited is cancelled first, then the posted but unsaved rows are
        // dropped, and only then is the query closed.
        if (Lancamento->State() == TZDataSetState::dsEdit || Lancamento->State() == TZDataSetState::dsInsert)
            Lancamento->Cancel();
        Lancamento->CancelUpdates();
        Lancamento->Close();
    }
    Lancamento->Open();
    // Done after Open, and again at every opening, because the formats are set on the fields of
    // the open query.
    for (const char* c : {"QTDDIG", "VLRUNT", "VLRDIG"})
        ConfiguraCampoNumerico(&Lancamento->FieldByName(QString::fromLatin1(c)), 12, 4, false, 0);
}

// Ends with the query open and empty, whether or not it was open before; rows not yet saved are
// lost.
void TdmLcto::LimpaTransferencia()
{
    if (Transferencia->Active()) {
        Transferencia->CancelUpdates();
        Transferencia->Close();
    }
    Transferencia->Open();
}

// Reads a reason by its numeric code. The text is converted first, so " 012 " looks for 12, while
// an empty or non-numeric text returns with achou false and no query run.
TMotivoLancamento TdmLcto::LeMotivo(const QString& codigo)
{
    TMotivoLancamento m;
    bool ok = false;
    const qint64 n = codigo.trimmed().toLongLong(&ok);
    if (!ok)
        return m;
    TZQuery* q = m_consulta;
    q->Close();
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral("SELECT CODTAB, DESLAN, SINLAN, LANVLR, LANEDI FROM TD_LAN WHERE CODTAB = :CODTAB"));
    q->ParamByName(QStringLiteral("CODTAB")).SetAsInteger(n);
    q->Open();
    if (!q->IsEmpty()) {
        m.achou = true;
        m.codigo = Texto(q, "CODTAB");
        m.descricao = Texto(q, "DESLAN");
        // The short codes are trimmed, so a column filled with blanks counts as empty in
        // comparisons; the code and the description are kept as read.
        m.sinal = Texto(q, "SINLAN").trimmed();
        m.lanvlr = Texto(q, "LANVLR").trimmed();
        m.lanedi = Texto(q, "LANEDI").trimmed();
    }
    q->Close();
    return m;
}

// Runs three searches in one statement and takes the first row. ORDEM ranks them: a text that is
// the EAN of one item and the REFPRO of another yields the EAN's item. When nothing is found, the
// caller's structure stays unchanged.
bool TdmLcto::LocalizaProduto(const QString& texto, TProdutoLancamento& p)
{
    static const QString colunas = QStringLiteral(
        "SELECT IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, IPR.DESMAT, IPR.ESPMAT, IPR.NOMDIV, IPR.NOMSUB, "
        "IPR.ITEDIV, IPR.ITESUB, IPR.USALOT, IPR.VALEST, IPR.QTDMUL, IPR.REFPRO, %1 AS ORDEM");
    TZQuery* q = m_consulta;
    q->Close();
    q->SQL().Clear();
    q->SQL().Add(colunas.arg(1) + QStringLiteral(" FROM TV_IPR_FAST IPR INNER JOIN ZV_EAN EAN ON EAN.FILMAT = IPR.FILMAT "
                                                 "AND EAN.CODMAT = IPR.CODMAT AND EAN.CODCOR = IPR.CODCOR "
                                                 "AND EAN.CODTAM = IPR.CODTAM WHERE EAN.CODEAN = :EAN"));
    q->SQL().Add(QStringLiteral("UNION ALL ") + colunas.arg(2) + QStringLiteral(" FROM TV_IPR_FAST IPR WHERE IPR.REFPRO = :REF"));
    q->SQL().Add(QStringLiteral("UNION ALL ") + colunas.arg(3) + QStringLiteral(" FROM TV_IPR_FAST IPR WHERE IPR.REFBAS = :BAS"));
    // The numbers are column positions: 15 is ORDEM, and 1 to 4 are the item's key, which settles
    // ties within a rank. Adding or moving a column in colunas means changing them too.
    q->SQL().Add(QStringLiteral("ORDER BY 15, 1, 2, 3, 4"));
    for (const char* n : {"EAN", "REF", "BAS"})
        q->ParamByName(QString::fromLatin1(n)).SetAsString(texto);
    q->Open();
    const bool achou = !q->IsEmpty();
    if (achou) {
        p.FILMAT = Texto(q, "FILMAT");
        p.CODMAT = Texto(q, "CODMAT");
        p.CODCOR = int(q->FieldByName(QStringLiteral("CODCOR")).AsInteger());
        p.CODTAM = int(q->FieldByName(QStringLiteral("CODTAM")).AsInteger());
        p.DESMAT = Texto(q, "DESMAT");
        p.ESPMAT = Texto(q, "ESPMAT");
        p.NOMDIV = Texto(q, "NOMDIV");
        p.NOMSUB = Texto(q, "NOMSUB");
        p.ITEDIV = Texto(q, "ITEDIV");
        p.ITESUB = Texto(q, "ITESUB");
        p.USALOT = Texto(q, "USALOT").trimmed();
        p.VALEST = Texto(q, "VALEST").trimmed();
        p.REFPRO = Texto(q, "REFPRO");
        // Kept as a variant so that a missing multiple can be told from 0.
        p.QTDMUL = q->FieldByName(QStringLiteral("QTDMUL")).Value();
    }
    q->Close();
    return achou;
}

QVariant TdmLcto::ValorProduto(const QString& lanvlr, const QString& filmat, const QString& codmat, int codcor, int codtam,
                               const QString& codfil)
{
    TZQuery* q = m_consulta;
    q->Close();
    q->SQL().Clear();
    // Selecting a function from DUAL gives exactly one row, so there is no test for an empty
    // result; a missing value shows up as NULL in VALOR.
    q->SQL().Add(QStringLiteral("SELECT ValoresProduto(:LANVLR, :FILMAT, :CODMAT, :CODCOR, :CODTAM, :CODFIL) AS VALOR FROM DUAL"));
    q->ParamByName(QStringLiteral("LANVLR")).SetAsString(lanvlr);
    q->ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q->ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    q->ParamByName(QStringLiteral("CODCOR")).SetAsInteger(codcor);
    q->ParamByName(QStringLiteral("CODTAM")).SetAsInteger(codtam);
    q->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    q->Open();
    const TZField& f = q->FieldByName(QStringLiteral("VALOR"));
    // The value is copied out before Close. A NULL becomes an invalid QVariant, which the caller
    // can tell from a price of 0.
    const QVariant v = f.IsNull() ? QVariant() : QVariant(f.AsFloat());
    q->Close();
    return v;
}

// Counts rather than fetches, so the caller can tell no lot, a single lot and several apart.
int TdmLcto::ContaLotes(const QString& numlot, const QString& filmat, const QString& codmat, int codcor, int codtam)
{
    // A number made only of blanks also counts as empty and runs no query. Otherwise the number is
    // bound as received, without trimming.
    if (numlot.trimmed().isEmpty())
        return 0;
    TZQuery* q = m_consulta;
    q->Close();
    q->SQL().Clear();
    // The lot's size may be the item's own or the one MAX finds through ZV_SUB. If the subselect
    // finds nothing it gives NULL, the second comparison fails and only the item's own size
    // counts.
    for (const char* l : {"SELECT COUNT(*) AS QTD FROM ZV_LOT LOT",
                          " WHERE LOT.FILMAT = :FILMAT AND LOT.CODMAT = :CODMAT AND LOT.CODCOR = :CODCOR",
                          "   AND LOT.NUMLOT = :NUMLOT AND LOT.LOTATI = 'T'",
                          "   AND (LOT.CODTAM = :CODTAM OR LOT.CODTAM = (",
                          "        SELECT MAX(DSUB.CODSAL) FROM ZV_SUB SUB INNER JOIN TD_SUB DSUB ON DSUB.CODTAB = SUB.CODSUB",
                          "         WHERE SUB.CODITE = :CODITE))"})
        q->SQL().Add(QString::fromLatin1(l));
    q->ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q->ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    q->ParamByName(QStringLiteral("CODCOR")).SetAsInteger(codcor);
    q->ParamByName(QStringLiteral("NUMLOT")).SetAsString(numlot);
    q->ParamByName(QStringLiteral("CODTAM")).SetAsInteger(codtam);
    // The same size goes in twice, as the number 12 for CODTAM and as the text "12" for CODITE.
    q->ParamByName(QStringLiteral("CODITE")).SetAsString(QString::number(codtam));
    q->Open();
    const int n = int(q->FieldByName(QStringLiteral("QTD")).AsInteger());
    q->Close();
    return n;
}

void TdmLcto::LimitesUsuario(const QString& apelido, int& mindat, int& maxdat)
{
    // Both limits are set before the query, so an unknown nickname leaves 0 and 0, not what the
    // caller's variables held.
    mindat = maxdat = 0;
    TZQuery* q = m_consulta;
    q->Close();
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral("SELECT MINDAT, MAXDAT FROM ZV_USU WHERE APEUSU = :APEUSU"));
    q->ParamByName(QStringLiteral("APEUSU")).SetAsString(apelido);
    q->Open();
    if (!q->IsEmpty()) {
        mindat = int(q->FieldByName(QStringLiteral("MINDAT")).AsInteger());
        maxdat = int(q->FieldByName(QStringLiteral("MAXDAT")).AsInteger());
    }
    q->Close();
}

namespace {
// Shared ending of ItensNota and ItensCompra, which must have set the text and bound all
// parameters before calling it. It opens the query, copies each row into a list and closes it; no
// rows give an empty list.
QVector<TItemDocumento> LeItens(TZQuery* q)
{
    QVector<TItemDocumento> itens;
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        TItemDocumento i;
        // Quantity and value stay variants, so a NULL in the document is not turned into 0.
        i.QTDDIG = q->FieldByName(QStringLiteral("QTDDIG")).Value();
        i.VLRDIG = q->FieldByName(QStringLiteral("VLRDIG")).Value();
        i.REFPRO = Texto(q, "REFPRO");
        i.USALOT = Texto(q, "USALOT").trimmed();
        i.FILMAT = Texto(q, "FILMAT");
        i.CODMAT = Texto(q, "CODMAT");
        i.CODCOR = int(q->FieldByName(QStringLiteral("CODCOR")).AsInteger());
        i.CODTAM = int(q->FieldByName(QStringLiteral("CODTAM")).AsInteger());
        // FindField is used because only ItensCompra selects FINNFE; for a sales note the member
        // stays empty.
        if (TZField* f = q->FindField(QStringLiteral("FINNFE")))
            i.FINNFE = f->AsString().trimmed();
        itens << i;
    }
    q->Close();
    return itens;
}
} // namespace

// Finds the note by branch, series, NUMECF, number and CNT_RO, and returns its items in NUMITE
// order. The selected columns must keep the aliases QTDDIG and VLRDIG, since LeItens reads them by
// those names.
QVector<TItemDocumento> TdmLcto::ItensNota(const QString& codfil, const QString& codser, const QString& numecf,
                                           const QString& numnot, int cntRo)
{
    TZQuery* q = m_consulta;
    q->Close();
    q->SQL().Clear();
    for (const char* l : {"SELECT IVE.QTDMOV AS QTDDIG, IVE.VLRMOV AS VLRDIG, IPR.REFPRO, IPR.USALOT, IPR.FILMAT, IPR.CODMAT,",
                          "       IPR.CODCOR, IPR.CODTAM",
                          "  FROM ZV_IVE IVE INNER JOIN ZV_VEN VEN ON VEN.SEQUEN = IVE.SEQUEN AND VEN.CODFIL = IVE.CODFIL",
                          "       INNER JOIN TV_IPR IPR ON IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT",
                          "                            AND IPR.CODTAM = IVE.CODTAM AND IPR.CODCOR = IVE.CODCOR",
                          " WHERE VEN.CODFIL = :CODFIL AND VEN.CODSER = :CODSER",
                          "   AND COALESCE(VEN.NUMECF, ' ') = COALESCE(CAST(:NUMECF AS VARCHAR(3)), ' ')",
                          "   AND VEN.NUMNOT = :NUMNOT AND VEN.CNT_RO = :CNT_RO",
                          " ORDER BY IVE.NUMITE"})
        q->SQL().Add(QString::fromLatin1(l));
    // NUMECF is compared through COALESCE on both sides, because a plain equality between two
    // NULLs is not true and would miss the note.
    q->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    q->ParamByName(QStringLiteral("CODSER")).SetAsString(codser);
    q->ParamByName(QStringLiteral("NUMECF")).SetAsString(numecf);
    q->ParamByName(QStringLiteral("NUMNOT")).SetAsString(numnot);
    q->ParamByName(QStringLiteral("CNT_RO")).SetAsInteger(cntRo);
    return LeItens(q);
}

// Works like ItensNota for purchases, but also returns FINNFE, with '0' standing for NULL.
QVector<TItemDocumento> TdmLcto::ItensCompra(const QString& codfil, const QString& sequen, const QString& filfor,
                                             const QString& codfor, const QString& codser, const QString& subser,
                                             const QString& numnot)
{
    TZQuery* q = m_consulta;
    q->Close();
    q->SQL().Clear();
    for (const char* l : {"SELECT ICO.QTDMOV AS QTDDIG, ICO.VLRMOV AS VLRDIG, IPR.REFPRO, IPR.USALOT, IPR.FILMAT, IPR.CODMAT,",
                          "       IPR.CODCOR, IPR.CODTAM, COALESCE(COM.FINNFE, '0') AS FINNFE",
                          "  FROM ZV_ICO ICO INNER JOIN ZV_COM COM ON COM.SEQUEN = ICO.SEQUEN AND COM.CODFIL = ICO.CODFIL",
                          "       INNER JOIN TV_IPR IPR ON IPR.FILMAT = ICO.FILMAT AND IPR.CODMAT = ICO.CODMAT",
                          "                            AND IPR.CODTAM = ICO.CODTAM AND IPR.CODCOR = ICO.CODCOR",
                          " WHERE COM.CODFIL = :CODFIL AND COM.SEQUEN = :SEQUEN AND COM.FILFOR = :FILFOR",
                          "   AND COM.CODFOR = :CODFOR AND COM.CODSER = :CODSER AND COM.NUMNOT = :NUMNOT"})
        q->SQL().Add(QString::fromLatin1(l));
    // A blank subseries means no condition on it, so purchases with any SUBSER match. The same
    // test guards the binding further down; both must agree, or the parameter would lack either
    // its place in the text or its value.
    if (!subser.trimmed().isEmpty())
        q->SQL().Add(QStringLiteral("   AND COM.SUBSER = :SUBSER"));
    q->SQL().Add(QStringLiteral(" ORDER BY ICO.NUMITE"));
    q->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    q->ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequen);
    q->ParamByName(QStringLiteral("FILFOR")).SetAsString(filfor);
    q->ParamByName(QStringLiteral("CODFOR")).SetAsString(codfor);
    q->ParamByName(QStringLiteral("CODSER")).SetAsString(codser);
    q->ParamByName(QStringLiteral("NUMNOT")).SetAsString(numnot);
    if (!subser.trimmed().isEmpty())
        q->ParamByName(QStringLiteral("SUBSER")).SetAsString(subser);
    return LeItens(q);
}

// The balances the entries will move (branch, grade item, sub-stock of every row).
QList<QVariantList> TdmLcto::SaldosMovidos() const
{
    // One key is added per visited row, in the order branch, item, sub-stock. Repeated keys are
    // neither merged nor sorted here: two entries of the same item give two equal keys.
    QList<QVariantList> chaves;
    for (TZQuery* q : {Lancamento, Transferencia}) {
        // A query that was never opened holds no rows and is skipped, so a batch without transfers
        // needs no special case.
        if (!q->Active())
            continue;
        // The visit makes each record current in turn, so the fields read through q belong to that
        // record.
        q->PercorreRegistros([&](TZUpdateStatus) {
            QVariantList chave;
            for (const char* c : {"CODFIL", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "CODMUL"})
                chave << q->FieldByName(QString::fromLatin1(c)).Value();
            chaves << chave;
        });
    }
    return chaves;
}

void TdmLcto::Grava()
{
    // Collected once, before the first attempt, and reused by each repetition, since the rows to
    // save do not change between attempts.
    const QList<QVariantList> saldos = SaldosMovidos();
    // Run again by itself when another user's save of the same items got in the way.
    GravaRepetindoConflitos(m_conexao, [&] {
        // The transaction lives inside the repeated block, so each attempt has its own. Leaving
        // the block by an exception before Commit ends that attempt with nothing kept.
        TTransacaoEscopo t(*m_conexao);
        // The balances are locked before the first insert and in the same transaction, so the
        // locks cover both ApplyUpdates calls.
        TravaSaldosEmOrdem(*m_conexao, saldos);
        Lancamento->ApplyUpdates();
        Transferencia->ApplyUpdates();
        t.Commit();
    });
    // Kept outside the repeated block on purpose: marking the rows as written before a successful
    // commit would leave a later attempt with nothing to insert. An error that leaves the block
    // skips both lines, so the batch can be saved again.
    Lancamento->CommitUpdates();
    Transferencia->CommitUpdates();
}
