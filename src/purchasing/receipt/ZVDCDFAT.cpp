/*
 * Loads and saves one purchase invoice, a TV_CMP row with TIPNOT 'F', together with its
 * instalments and the purchase documents it gathers. The constructor builds the queries once; the
 * Abre methods then fill them by key, and edits wait in cached updates until GravaNovo or
 * GravaExistente writes them. Both saves follow the same order inside one transaction: post,
 * ApplyUpdates, Commit, and only then AplicaApos to empty the caches. Documents belong to the
 * invoice through SEQFAT, which holds the invoice's SEQUEN, so a new invoice must be inserted
 * before anything can point to it. Reading goes through TV_CMP, while the invoice itself is
 * written to ZV_COM.
 */
#include "ZVDCDFAT.h"

#include "ZVDCDFRE.h"
#include "ZVRtf.h"
#include "ZVUCDComum.h"
#include "ZVUCDFAT.h"
#include "ZVUConcorrencia.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUServidor.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <QScopeGuard>

// Set by CriaDmFatura and put back to null by the destructor, so it does not outlive the module it
// points to.
TdmFatura* dmFatura = nullptr;

// Returns the shared module, creating it on the first call. It is created without an owner, so no
// Qt parent deletes it; once it is destroyed, the next call builds a new one.
TdmFatura* CriaDmFatura()
{
    if (!dmFatura)
        dmFatura = new TdmFatura();
    return dmFatura;
}

using namespace ZVRegistro;

// Runs while static objects are initialised and stores only the factory. The lambda ignores the
// QObject it receives, so the module gets no owner this way either.
static TRegistraCriacaoInicial s_registro(462, "dmFatura", [](QObject*) -> QObject* { return CriaDmFatura(); });

namespace {
// Reads each byte as one Latin-1 character, which suits plain ASCII names and SQL. Accented text
// in a UTF-8 source would come out garbled here and belongs in QStringLiteral.
QString N(const char* nome) { return QString::fromLatin1(nome); }
} // namespace

// Without a connection argument the module works on ConexaoPadrao(); every query and both
// transactions then use that same m_conexao, which is what lets a rollback undo them together.
TdmFatura::TdmFatura(QObject* owner, TZConnection* geral) : QObject(owner), m_conexao(geral ? geral : ConexaoPadrao())
{
    setObjectName(N("dmFatura"));

    // Has no SQL yet: AbreFatura writes it at each opening, because the condition on SEQCAN
    // changes.
    qrDin_Fatura = Cria("qrDin_Fatura", true);
    // The SELECT joins TV_CMP to ZV_CLI, so the statements that write the row are given explicitly
    // and name ZV_COM alone.
    UpdateFatura = new TZELVARUpdateSQL(this);
    qrDin_Fatura->SetUpdateObject(UpdateFatura);
    // SEQUEN is not among the inserted columns; the database supplies it and GravaNovo reads it
    // back through LeSequenciaGravada. A column missing from this list is not stored for a new
    // invoice, even if the window fills it.
    UpdateFatura->InsertSQL().Assign(
        SqlInsercao(N("ZV_COM"), ListaColunas("CODFIL, FILFOR, CODFOR, TIPPAR, TIPNOT, NOTESP, CODSER, SUBSER, NUMNOT, FLGEST, SEQCAN,"
                                    "DATCMP, DATOPE, CODMOE, QTDTOT, VLRTOT, OUTTAX, DESCON, VLRLIQ, VLTXJU, INCOJU, INTPJU,"
                                    "MOEJUR, VLTXMU, INTPMU, CODSET, UFNOTA, CODCFO, CODTRI, CODFPS, SITPIS, SITCOF, NATBCC,"
                                    "CHAVEA, OBSFAT, OBSERV, ATU_EM, FILUSU, CODUSU, SIGNAT")));
    // A saved invoice keeps its values, dates and currency.
    UpdateFatura->ModifySQL().Assign(
        SqlAlteracao(N("ZV_COM"),
                  ListaColunas("ATU_EM, OBSERV, SIGNAT, SEQCAN, FLGEST, CODSET, OBSFAT, VLTXJU, INCOJU, INTPJU, VLTXMU, INTPMU,"
                        "MOEJUR, UFNOTA, CODCFO, CODTRI, CODFPS, SITPIS, SITCOF, CHAVEA, NATBCC"),
                  {N("CODFIL"), N("SEQUEN")}, N("OLD_")));

    Item = Cria("Item", true);
    Item->SQL().Add(N("SELECT COM.CODFIL, COM.SEQUEN, COM.FLGEST, COM.FILFOR, COM.CODFOR, COM.CODSER, COM.SUBSER, COM.NUMNOT,"));
    Item->SQL().Add(N("       COM.SEQFAT, COM.DATCMP, COM.ATU_EM, COM.SIGNAT, COM.CODMOE, COM.FILUSU, COM.CODUSU,"));
    // Builds the document label: series 'A', sub-series '1' and number '123' give 'A-1/123', and
    // without a sub-series 'A/123'. GravaExistente copies this label into the cancellation notes.
    Item->SQL().Add(N("       CAST(COM.CODSER || CASE WHEN ISNULL(LTRIM(RTRIM(COM.SUBSER))) = 'T' THEN '' ELSE '-' || COM.SUBSER END"));
    Item->SQL().Add(N("            || '/' || COM.NUMNOT AS VARCHAR(20)) AS VIRTUAL,"));
    Item->SQL().Add(N("       MOE.DESMOE, COM.VLRLIQ"));
    Item->SQL().Add(N("  FROM TV_CMP COM"));
    Item->SQL().Add(N("  LEFT JOIN TD_MOE MOE ON COM.CODMOE = MOE.CODTAB"));
    Item->SQL().Add(N(" WHERE COM.CODFIL = :CODFIL AND COM.SEQFAT = :SEQFAT"));
    Item->SQL().Add(N(" ORDER BY COM.CODFIL, COM.SEQUEN"));
    // The link only, by the document's key, which the window never changes (exactly one row
    // each); VLRCOR is the document's net value in the invoice's currency.
    UpdateItem = DefineVinculoDocumentos(Item, "ATU_EM, SIGNAT, SEQFAT");

    // Reads a single document by its own key. The left joins keep the row even when its partner or
    // currency has no match, leaving those names null.
    Detalhe = Cria("Detalhe");
    Detalhe->SQL().Add(N("SELECT COM.FLGEST, COM.DATCMP, COM.CODMOE, COM.SEQFAT, MOE.DESMOE, COM.VLRLIQ, PVD.NOMCLI, PVD.ULTNOM"));
    Detalhe->SQL().Add(N("  FROM TV_CMP COM"));
    Detalhe->SQL().Add(N("  LEFT JOIN ZV_CLI PVD ON COM.FILFOR = PVD.FILCLI AND COM.CODFOR = PVD.CODCLI"));
    Detalhe->SQL().Add(N("  LEFT JOIN TD_MOE MOE ON COM.CODMOE = MOE.CODTAB"));
    Detalhe->SQL().Add(N(" WHERE COM.CODFIL = :CODFIL AND COM.SEQUEN = :SEQUEN"));

    PagCompra = Cria("PagCompra", true);
    PagCompra->SQL().Add(N("SELECT PGT.* FROM TV_PGT PGT WHERE PGT.CODFIL = :CODFIL AND PGT.SEQUEN = :SEQUEN"));
    PagCompra->SQL().Add(N(" ORDER BY PGT.NUMPAR, PGT.SUBPAR, PGT.DATVEN"));
    UpdatePagCompra = new TZELVARUpdateSQL(this);
    PagCompra->SetUpdateObject(UpdatePagCompra);
    DefineGravacaoParcelas(UpdatePagCompra);

    qrDin_BuscaFat = Cria("qrDin_BuscaFat");

    // The condition 1 = 0 brings the columns but no rows, so the set opens as an empty list to be
    // filled in memory. It gets no update object here and neither save method applies it.
    qrListaCompras = Cria("qrListaCompras", true);
    qrListaCompras->SQL().Add(N("SELECT TIPNOT, SEQFAT, SEQCAN, SUBSER, CODFOR, FILFOR, CODFIL, SEQUEN, FLGEST, NUMNOT, NOMCLI,"));
    qrListaCompras->SQL().Add(N("       ULTNOM, CODSER, DATCMP, DATOPE, VLRLIQ, OBSFAT"));
    qrListaCompras->SQL().Add(N("  FROM TV_PESFAT WHERE 1 = 0"));

    qrCliente = Cria("qrCliente");
    qrCliente->SQL().Add(N("SELECT NOMCLI, ULTNOM FROM ZV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"));

    qrDin_TabTemp = Cria("qrDin_TabTemp");

    qr_CFOP = Cria("qr_CFOP");
    qr_CFOP->SQL().Add(N("SELECT CFO.*, CFOPGeradorCredito(CFO.CODCFO) AS GERACREDITO FROM TD_CFO CFO ORDER BY CFO.CODTAB"));

    // Publishes the list through the registry record; the destructor withdraws that record before
    // the query disappears.
    Registro.qrListaCompras = qrListaCompras;
}

// Withdraws the registry and the global pointer only if they refer to this instance, so destroying
// a second module leaves the registered one in place.
TdmFatura::~TdmFatura()
{
    if (RegistroFaturas() == &Registro)
        DefineRegistroFaturas(nullptr);
    if (dmFatura == this)
        dmFatura = nullptr;
}

TZQuery* TdmFatura::Cria(const char* nome, bool cache) { return CriaConsultaModulo(m_conexao, this, nome, cache); }

// Both save methods lift this protection just for the loop that writes the links, and a scope
// guard puts it back.
void TdmFatura::ProtegeCamposCompra(bool protege) { ProtegeCamposDocumentos(Item, protege); }

// Drops unsaved work. In each open query the row under edit is cancelled first, then the cached
// changes, and then the query is closed. Closed queries are skipped, so a repeated call does no
// harm.
void TdmFatura::DescartaPendencias()
{
    for (TZQuery* q : {qrDin_Fatura, Item, PagCompra, qrListaCompras}) {
        if (!q->Active())
            continue;
        if (q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        if (q->CachedUpdates)
            q->CancelUpdates();
        q->Close();
    }
}

// ---- opening

void TdmFatura::CondicoesChave(TSqlAdd& sql, const TChaveFatura& c)
{
    // Opens the WHERE clause, so callers must already have written FROM and the joins, with COM as
    // the alias, and may add only AND lines afterwards.
    sql.AdicionaLinhaValor(N(" WHERE COM.CODFIL = :CODFIL"), N("CODFIL"), c.codfil);
    sql.AdicionaLinhaValor(N("   AND COM.FILFOR = :FILFOR"), N("FILFOR"), c.filfor);
    sql.AdicionaLinhaValor(N("   AND COM.CODFOR = :CODFOR"), N("CODFOR"), c.codfor);
    sql.AdicionaLinhaValor(N("   AND COM.CODSER = :CODSER"), N("CODSER"), c.codser);
    sql.AdicionaLinhaValor(N("   AND COM.NUMNOT = :NUMNOT"), N("NUMNOT"), c.numnot);
    sql.AdicionaLinha(N("   AND COM.TIPNOT = 'F'"));
    // Invoices are looked up without a sub-series. SEQCAN is deliberately not tested here: each
    // caller decides whether cancelled invoices count.
    sql.AdicionaLinha(N("   AND COM.SUBSER IS NULL"));
}

// A blank seqcan opens the invoice that is not cancelled; otherwise the one carrying that
// cancellation number. Both can exist under the same key, so the choice matters. With no match the
// query is open but empty.
void TdmFatura::AbreFatura(const TChaveFatura& chave, const QString& seqcan)
{
    qrDin_Fatura->Close();
    TSqlAdd sql(qrDin_Fatura);
    sql.AdicionaLinha(N("SELECT COM.*, CLI.NOMCLI, CLI.ULTNOM"));
    sql.AdicionaLinha(N("  FROM TV_CMP COM"));
    sql.AdicionaLinha(N("  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = COM.FILFOR AND CLI.CODCLI = COM.CODFOR"));
    CondicoesChave(sql, chave);
    if (seqcan.trimmed().isEmpty())
        sql.AdicionaLinha(N("   AND COM.SEQCAN IS NULL"));
    else
        sql.AdicionaLinhaValor(N("   AND COM.SEQCAN = :SEQCAN"), N("SEQCAN"), seqcan);
    qrDin_Fatura->Open();
    // The names are C strings, hence qstrcmp: == would compare addresses, not text. Only DESCON
    // passes true for the fourth argument.
    for (const char* c : {"QTDTOT", "VLRTOT", "OUTTAX", "VLRLIQ", "VLTXJU", "VLTXMU", "DESCON"})
        if (TZField* f = qrDin_Fatura->FindField(N(c)))
            ConfiguraCampoNumerico(f, 12, 2, qstrcmp(c, "DESCON") == 0, 2);
    // These two amounts are displayed but locked against editing.
    for (const char* c : {"VLRTOT", "VLRLIQ"})
        if (TZField* f = qrDin_Fatura->FindField(N(c)))
            f->ReadOnly = true;
}

// With semCancelamento the count covers only invoices not cancelled, otherwise cancelled ones too.
// The inner join leaves out invoices whose partner is not in ZV_CLI, while AbreFatura's left join
// still opens them.
int TdmFatura::ContaFaturas(const TChaveFatura& chave, bool semCancelamento)
{
    qrDin_BuscaFat->Close();
    TSqlAdd sql(qrDin_BuscaFat);
    sql.AdicionaLinha(N("SELECT COUNT(*) AS QTD"));
    sql.AdicionaLinha(N("  FROM TV_CMP COM"));
    sql.AdicionaLinha(N(" INNER JOIN ZV_CLI CLI ON CLI.FILCLI = COM.FILFOR AND CLI.CODCLI = COM.CODFOR"));
    CondicoesChave(sql, chave);
    sql.AdicionaLinhaSe(N("   AND COM.SEQCAN IS NULL"), semCancelamento);
    qrDin_BuscaFat->Open();
    const int n = qrDin_BuscaFat->FieldByName(N("QTD")).AsInteger();
    qrDin_BuscaFat->Close();
    return n;
}

// On return qrDin_BuscaFat stays open on the result, so its fields can be read. Read them before
// calling ContaFaturas, which closes and rewrites the same query.
bool TdmFatura::LeFaturaCancelada(const TChaveFatura& chave, const QString& seqcan)
{
    qrDin_BuscaFat->Close();
    TSqlAdd sql(qrDin_BuscaFat);
    sql.AdicionaLinha(N("SELECT COM.*, CLI.NOMCLI, CLI.ULTNOM"));
    sql.AdicionaLinha(N("  FROM TV_CMP COM"));
    sql.AdicionaLinha(N(" INNER JOIN ZV_CLI CLI ON CLI.FILCLI = COM.FILFOR AND CLI.CODCLI = COM.CODFOR"));
    CondicoesChave(sql, chave);
    sql.AdicionaLinhaValor(N("   AND COM.SEQCAN = :SEQCAN"), N("SEQCAN"), seqcan);
    qrDin_BuscaFat->Open();
    return !qrDin_BuscaFat->IsEmpty();
}

// seqfat is the invoice's SEQUEN, not a document's; AbreDetalhe, by contrast, takes the document's
// own SEQUEN.
void TdmFatura::AbreItens(const QString& codfil, const QString& seqfat)
{
    ReabreConsulta(Item, {{"CODFIL", codfil}, {"SEQFAT", seqfat}});
    for (const char* c : {"VLRCOR", "VLRLIQ"})
        ConfiguraCampoNumerico(Item->FindField(N(c)), 12, 2, false, 2);
}

void TdmFatura::AbreDetalhe(const QString& codfil, const QString& sequen)
{
    ReabreConsulta(Detalhe, {{"CODFIL", codfil}, {"SEQUEN", sequen}});
}

void TdmFatura::AbrePagCompra(const QString& codfil, const QString& sequen)
{
    ReabreConsulta(PagCompra, {{"CODFIL", codfil}, {"SEQUEN", sequen}});
    // The query selects PGT.*, so the fields depend on the view; an absent one is skipped instead
    // of failing.
    for (const char* c : {"VLRPAR", "VLRPGT", "VLRDES", "VLRDIF"})
        if (TZField* f = PagCompra->FindField(N(c)))
            ConfiguraCampoNumerico(f, 12, 2, false, 2);
    if (TZField* f = PagCompra->FindField(N("SITUACAO")))
        f->ReadOnly = true;
}

// Reopening empties the list, since the SELECT returns no rows: whatever was added in memory is
// lost.
void TdmFatura::AbreListaCompras()
{
    qrListaCompras->Close();
    qrListaCompras->Open();
}

// When the partner is not found it returns false and clears both names, so no earlier text remains
// in the caller's variables.
bool TdmFatura::LeParceiro(const QString& filial, const QString& codigo, QString& nome, QString& fantasia)
{
    qrCliente->Close();
    qrCliente->ParamByName(N("FILCLI")).SetAsString(filial);
    qrCliente->ParamByName(N("CODCLI")).SetAsString(codigo);
    qrCliente->Open();
    const bool tem = !qrCliente->IsEmpty();
    nome = tem ? qrCliente->FieldByName(N("NOMCLI")).AsString() : QString();
    fantasia = tem ? qrCliente->FieldByName(N("ULTNOM")).AsString() : QString();
    qrCliente->Close();
    return tem;
}

// The decision is left to the database function: any non-zero result allows the partner. The query
// is shared with GeraCredito, so the answer is copied before closing.
bool TdmFatura::PermiteParceiro(const QString& filial, const QString& codigo)
{
    qrDin_TabTemp->Close();
    TSqlAdd sql(qrDin_TabTemp);
    sql.AdicionaLinha(N("SELECT VePagtoFuncionario(CAST(:FILIAL AS VARCHAR), CAST(:CODIGO AS VARCHAR)) AS OK FROM DUAL"));
    sql.AdicionaParametro(N("FILIAL"), filial);
    sql.AdicionaParametro(N("CODIGO"), codigo);
    qrDin_TabTemp->Open();
    const bool ok = qrDin_TabTemp->FieldByName(N("OK")).AsInteger() != 0;
    qrDin_TabTemp->Close();
    return ok;
}

// Returns the function's answer as raw text; qr_CFOP shows the same function's result for each
// code in its list.
QString TdmFatura::GeraCredito(const QString& cfop)
{
    qrDin_TabTemp->Close();
    TSqlAdd sql(qrDin_TabTemp);
    sql.AdicionaLinhaValor(N("SELECT CFOPGeradorCredito(CAST(:CFOP AS VARCHAR)) AS GERACREDITO FROM DUAL"), N("CFOP"), cfop);
    qrDin_TabTemp->Open();
    const QString r = qrDin_TabTemp->FieldByName(N("GERACREDITO")).AsString();
    qrDin_TabTemp->Close();
    return r;
}

// ---- saving

QString TdmFatura::LeSequenciaGravada(const TChaveFatura& chave)
{
    // A local query on the same connection sees the row just inserted, before the commit, and
    // leaves the module's own queries untouched.
    TZQuery q(m_conexao);
    TSqlAdd sql(q);
    sql.AdicionaLinha(N("SELECT COM.SEQUEN FROM TV_CMP COM"));
    CondicoesChave(sql, chave);
    sql.AdicionaLinha(N("   AND COM.SEQCAN IS NULL"));
    sql.AdicionaLinha(N("   AND COM.SEQUEN IS NOT NULL"));
    q.Open();
    // Exactly one row must match. Zero or two would make the instalments and documents point to a
    // wrong invoice, so the exception makes GravaNovo roll everything back.
    if (q.RecordCount() != 1)
        throw Exception(QStringLiteral("A fatura gravada não foi encontrada pela sua chave (%1 registros).").arg(q.RecordCount()));
    return q.FieldByName(N("SEQUEN")).AsString();
}

// Forgets the cached changes as already stored. Call it only after Commit: if the caches were
// emptied earlier and the transaction failed, a new attempt would have nothing left to write.
void TdmFatura::AplicaApos()
{
    for (TZQuery* q : {qrDin_Fatura, Item, PagCompra})
        if (q->Active())
            q->CommitUpdates();
}

// Inserts the invoice, its instalments and the links as one unit and returns the new SEQUEN. On
// failure it rolls back, leaves the invoice in edit and passes the exception on.
QString TdmFatura::GravaNovo(const TOpcoesGravacaoFatura& o)
{
    TZQuery& doc = *qrDin_Fatura;
    TTransacaoEscopo t(*m_conexao);
    try {
        // One server time is used for the invoice, the instalments and the documents, so their
        // stamps agree whatever the workstation's clock says.
        const QDateTime agora = ObtemDataHoraServidor();
        // 1. The invoice.
        if (doc.State() == TZDataSetState::dsBrowse)
            doc.Edit();
        doc.FieldByName(N("ATU_EM")).SetAsDateTime(agora);
        doc.FieldByName(N("FILUSU")).SetAsString(o.filialUsuario);
        doc.FieldByName(N("CODUSU")).SetAsString(o.codigoUsuario);
        AtualizaSignat(true, doc.FieldByName(N("SIGNAT")));
        doc.Post();
        // Placed between Post and ApplyUpdates: the row already holds its final values, but the
        // insert has not yet been sent.
        RecusaNotaGravadaPorOutro(*m_conexao, doc);
        doc.ApplyUpdates();
        const QString codfil = doc.FieldByName(N("CODFIL")).AsString();
        // Needs the insert above to have been applied; steps 2 and 3 both depend on this number.
        const QString sequen = LeSequenciaGravada(o.chave);

        // 2. The instalments, in list order.
        if (PagCompra->Active())
            GravaParcelasNovas(PagCompra, codfil, sequen, agora, o.filialUsuario, o.codigoUsuario);

        // 3. The documents point to the invoice (one row each).
        {
            ProtegeCamposCompra(false);
            // Settles any row still under edit before the loop starts moving through the set.
            Item->CheckBrowseMode();
            Item->DisableControls();
            // The guard also runs when a Post throws, so the controls and the field protection are
            // not left switched off.
            const auto volta = qScopeGuard([this] {
                Item->EnableControls();
                ProtegeCamposCompra(true);
            });
            for (Item->First(); !Item->Eof(); Item->Next()) {
                Item->Edit();
                Item->FieldByName(N("SEQFAT")).SetAsString(sequen);
                Item->FieldByName(N("ATU_EM")).SetAsDateTime(agora);
                AtualizaSignat(true, Item->FieldByName(N("SIGNAT")));
                Item->Post();
            }
        }
        Item->ApplyUpdates();

        // 4.
        t.Commit();
        // The row in memory still lacks the key the database gave it. It is filled in after the
        // commit and before AplicaApos, which clears this change from the cache; a later
        // GravaExistente needs it because the update finds its row by the old CODFIL and SEQUEN.
        doc.Edit();
        TdmFrete::DefineForcado(doc, N("SEQUEN"), sequen);
        doc.Post();
        AplicaApos();
        return sequen;
    } catch (...) {
        // The cached documents may still carry the SEQUEN that was rolled back; the next attempt's
        // loop overwrites it with the new one.
        t.Rollback();
        // Back to the invoice as typed: the next attempt inserts it again.
        if (doc.State() == TZDataSetState::dsBrowse)
            doc.Edit();
        throw;
    }
}

// Saves changes to a stored invoice. FLGEST 'D', set before the call, turns the save into a
// cancellation, which also releases the documents.
void TdmFatura::GravaExistente()
{
    TZQuery& doc = *qrDin_Fatura;
    if (doc.State() == TZDataSetState::dsBrowse)
        doc.Edit();
    // Keeps the stored form of the notes, formatting included, for the restore in the catch block.
    const QVariant notasAntes = doc.FieldByName(N("OBSERV")).Value();
    const bool cancelada = doc.FieldByName(N("FLGEST")).AsString() == QLatin1String("D");
    TTransacaoEscopo t(*m_conexao);
    try {
        const QDateTime agora = ObtemDataHoraServidor();
        // This converted text reaches the record only on a cancellation or when the notes are too
        // long; otherwise OBSERV is saved as it stands.
        QString notas = TextoParaEditor(doc.FieldByName(N("OBSERV")).AsString());
        // 1. A cancellation unlinks the documents and lists them in the record notes.
        if (cancelada) {
            QVector<TDocumentoCancelado> lista;
            QString quando;
            Item->CheckBrowseMode();
            // A first pass only collects the labels and dates, so the notes are complete before
            // the second pass changes any document.
            for (Item->First(); !Item->Eof(); Item->Next()) {
                // Takes the stamp of the first document, which GravaNovo set when linking it,
                // unless the document has been written since. It must be read before the second
                // pass replaces ATU_EM.
                if (quando.isEmpty())
                    quando = Item->FieldByName(N("ATU_EM")).AsDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
                lista.append({Item->FieldByName(N("VIRTUAL")).AsString(),
                              Item->FieldByName(N("DATCMP")).AsDateTime().toString(QStringLiteral("dd/MM/yyyy"))});
            }
            notas = NotasCancelamentoFatura(notas, quando, lista);
            doc.FieldByName(N("OBSERV")).SetAsString(notas);
            ProtegeCamposCompra(false);
            Item->DisableControls();
            {
                const auto volta = qScopeGuard([this] {
                    Item->EnableControls();
                    ProtegeCamposCompra(true);
                });
                for (Item->First(); !Item->Eof(); Item->Next()) {
                    Item->Edit();
                    // A null SEQFAT releases the document: AbreItens no longer finds it under this
                    // invoice.
                    Item->FieldByName(N("SEQFAT")).Clear();
                    Item->FieldByName(N("ATU_EM")).SetAsDateTime(agora);
                    AtualizaSignat(true, Item->FieldByName(N("SIGNAT")));
                    Item->Post();
                }
            }
            Item->ApplyUpdates();
        } else if (doc.FieldByName(N("OBSERV")).AsString().size() > MaximoNotasFatura) {
            // 2. Notes stored over 4,000 characters are written back as their text, cut to
            // 4,000 (an RTF document cut in the middle would be unreadable).
            doc.FieldByName(N("OBSERV")).SetAsString(CortaNotasFatura(notas));
        }
        // 3.
        AtualizaSignat(true, doc.FieldByName(N("SIGNAT")));
        doc.Post();
        doc.ApplyUpdates();
        t.Commit();
        AplicaApos();
    } catch (...) {
        t.Rollback();
        // The documents unlinked in the cache go back as stored; the notes as they were, so
        // that another attempt does not list the documents twice.
        if (cancelada && Item->Active()) {
            // The row under edit must be left before the cached changes of the whole set can be
            // undone.
            if (Item->State() != TZDataSetState::dsBrowse)
                Item->Cancel();
            Item->CancelUpdates();
        }
        // The invoice has to be in edit before its notes can be put back; the other typed values
        // stay for the next attempt.
        if (doc.State() == TZDataSetState::dsBrowse)
            doc.Edit();
        doc.FieldByName(N("OBSERV")).SetValue(notasAntes);
        throw;
    }
}
