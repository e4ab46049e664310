/*
 * Loads one customer's contracts with their items, coverages and change log, holds the edits in
 * memory and writes them back together. AbreCliente fills the four queries, the edits gather in
 * the three that use cached updates, and Grava sends them in one transaction, while Fecha throws
 * away whatever was not saved. The lookups for customers, partners, items and equipment share a
 * single query, UsoGeral, each replacing its statement, so none may rely on another's result still
 * being open.
 */
#include "ZvdManCo.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVURegrasContrato.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

// Points to the shared instance, or is null before the first creation and after that instance is
// destroyed.
TdmManContratos* dmManContratos = nullptr;

// Creates the module on the first call and hands back the same one afterwards; once it is
// destroyed, the next call builds a new one.
TdmManContratos* CriaDmManContratos()
{
    if (!dmManContratos)
        dmManContratos = new TdmManContratos();
    return dmManContratos;
}

// Registration happens during static initialisation, but the module itself is built only when the
// lambda is called. The lambda disregards the parent it receives and goes through
// CriaDmManContratos, so it cannot produce a second shared instance.
static TRegistraCriacaoInicial s_registro(302, "dmManContratos", [](QObject*) -> QObject* { return CriaDmManContratos(); });

namespace {
const QStringList ColunasInsercaoContrato{
    "CODFIL", "SEQUEN", "CONTRA", "FILMAT", "CODMAT", "DATCAD", "DATINI", "DATFIM", "DATFAT", "FILUSU", "CODUSU",
    "VLRMES", "PERIOD", "CODHOM", "FILEMP", "CODEMP", "TIPCTT", "CARENC", "PRIVEN", "FLGEST", "OBSERV", "CTTPRO",
    "FILCLI", "CODCLI", "PARTOT", "PARFAT", "QTDFAT", "QTDLAN", "COMISS", "CODCOR", "CODTAM", "ULTREA", "TIPCCC",
    "FILREG", "SEQREG"};
// Columns an UPDATE may write. The key, the customer, DATCAD and the billing progress (DATFAT,
// PARFAT, QTDFAT) are left out, so changing them on a loaded row does not reach the table through
// this statement. A new editable column has to be added here as well as to the insert list.
const QStringList ColunasAlteracaoContrato{"FILMAT", "CODMAT", "DATINI", "DATFIM", "VLRMES", "PERIOD", "CODHOM", "FILEMP",
                                           "CODEMP", "TIPCTT", "CARENC", "FLGEST", "OBSERV", "CTTPRO", "PARTOT", "QTDLAN",
                                           "COMISS", "CODCOR", "CODTAM", "ULTREA", "TIPCCC", "PRIVEN"};

TZQuery* NovaQuery(TZConnection* c, QObject* dono, const char* nome)
{
    auto* q = new TZQuery(c, dono);
    q->Name = QString::fromLatin1(nome);
    return q;
}

// Builds the SET list with each placeholder named after its column: FILMAT and CODMAT give "FILMAT
// = :FILMAT, CODMAT = :CODMAT".
QString Sets(const QStringList& colunas)
{
    QStringList s;
    for (const QString& c : colunas)
        s << QStringLiteral("%1 = :%1").arg(c);
    return s.join(QStringLiteral(", "));
}
} // namespace

// Prepares the queries and their update commands without opening any; a null connection falls back
// to the default one. Each of the three editable queries gets its key fields, its SELECT and an
// update object, and the keys named in the three places must agree.
TdmManContratos::TdmManContratos(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmManContratos"));
    quContratos = NovaQuery(m_conexao, this, "quContratos");
    // Edits stay in memory until Grava applies them.
    quContratos->CachedUpdates = true;
    quContratos->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    // A field that exists only in memory: it is in neither the SELECT nor the column lists, so it
    // is not written to the table.
    quContratos->AdicionaCampoMemoria(QStringLiteral("NRLINHA"), QMetaType::Int, 0);
    // The inner joins drop a contract whose user or item has no match, while the left join keeps
    // one without a partner. NUMITE and NUMCOB carry the highest item and coverage number of the
    // contract, 0 when it has none.
    quContratos->SQL().Assign({
        QStringLiteral("SELECT CTT.*, CAST(' ' AS VARCHAR(1)) AS FIXO, USU.APEUSU,"),
        QStringLiteral("       IPR.DESMAT, IPR.ESPMAT, IPR.REFPRO, IPR.ITEDIV, IPR.ITESUB, IPR.NOMPRO,"),
        QStringLiteral("       EMP.NUMDOC, EMP.NOMCLI,"),
        QStringLiteral("       (SELECT COALESCE(MAX(ICT.NUMITE), 0) FROM ZV_ICT ICT"),
        QStringLiteral("         WHERE ICT.CODFIL = CTT.CODFIL AND ICT.SEQUEN = CTT.SEQUEN) AS NUMITE,"),
        QStringLiteral("       (SELECT COALESCE(MAX(CCT.NUMITE), 0) FROM ZV_CCT CCT"),
        QStringLiteral("         WHERE CCT.FILCTT = CTT.CODFIL AND CCT.SEQCTT = CTT.SEQUEN) AS NUMCOB"),
        QStringLiteral("  FROM ZV_CTT CTT"),
        QStringLiteral(" INNER JOIN ZV_USU USU ON USU.FILUSU = CTT.FILUSU AND USU.CODUSU = CTT.CODUSU"),
        QStringLiteral(" INNER JOIN TV_IPR IPR ON IPR.FILMAT = CTT.FILMAT AND IPR.CODMAT = CTT.CODMAT"),
        QStringLiteral("                      AND IPR.CODCOR = CTT.CODCOR AND IPR.CODTAM = CTT.CODTAM"),
        QStringLiteral("  LEFT JOIN ZV_CLI EMP ON EMP.FILCLI = CTT.FILEMP AND EMP.CODCLI = CTT.CODEMP"),
        QStringLiteral(" WHERE CTT.FILCLI = :PFILCLI AND CTT.CODCLI = :PCODCLI"),
        QStringLiteral(" ORDER BY CTT.FLGEST DESC, CTT.SEQUEN")});
    upContratos = new TZELVARUpdateSQL(this);
    upContratos->GeraComandos(QStringLiteral("ZV_CTT"), {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN")}, ColunasInsercaoContrato);
    // Comes after GeraComandos so that this narrower UPDATE takes the place of the general one.
    // The WHERE uses the :OLD_ names to tell the key of the row being changed from the new values.
    upContratos->ModifySQL().Assign({QStringLiteral("UPDATE ZV_CTT SET ") + Sets(ColunasAlteracaoContrato),
                                     QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    quContratos->SetUpdateObject(upContratos);

    quItens = NovaQuery(m_conexao, this, "quItens");
    quItens->CachedUpdates = true;
    quItens->KeyFields = QStringLiteral("CODFIL;SEQUEN;NUMITE");
    // Reads the items of all the customer's contracts in one go, through the join to ZV_CTT;
    // CODFIL and SEQUEN tell which contract an item belongs to. CODEQP joins branch and trimmed
    // number, such as "01/25", and is null for an item without equipment.
    quItens->SQL().Assign({
        QStringLiteral("SELECT ICT.CODFIL, ICT.SEQUEN, ICT.NUMITE, ICT.CTTPRO, ICT.FILMAT, ICT.CODMAT, ICT.CODCOR, ICT.CODTAM,"),
        QStringLiteral("       ICT.TIPPRO, ICT.FILEQP, ICT.SEQEQP, GRA.REFPRO, PRO.DESMAT, PRO.ESPMAT, GRA.ITEDIV, GRA.ITESUB,"),
        QStringLiteral("       EQP.DESEQP, EQP.NUMSER,"),
        QStringLiteral("       CASE WHEN ICT.FILEQP IS NOT NULL THEN ICT.FILEQP || '/' || TRIM(ICT.SEQEQP) END AS CODEQP"),
        QStringLiteral("  FROM ZV_ICT ICT"),
        QStringLiteral(" INNER JOIN ZV_GRA GRA ON GRA.FILMAT = ICT.FILMAT AND GRA.CODMAT = ICT.CODMAT"),
        QStringLiteral("                      AND GRA.CODCOR = ICT.CODCOR AND GRA.CODTAM = ICT.CODTAM"),
        QStringLiteral(" INNER JOIN ZV_CTT CTT ON CTT.CODFIL = ICT.CODFIL AND CTT.SEQUEN = ICT.SEQUEN"),
        QStringLiteral(" INNER JOIN ZV_PRO PRO ON PRO.FILMAT = ICT.FILMAT AND PRO.CODMAT = ICT.CODMAT"),
        QStringLiteral("  LEFT JOIN ZV_EQP EQP ON EQP.CODFIL = ICT.FILEQP AND EQP.SEQUEN = ICT.SEQEQP"),
        QStringLiteral(" WHERE CTT.FILCLI = :PFILCLI AND CTT.CODCLI = :PCODCLI"),
        QStringLiteral(" ORDER BY ICT.NUMITE")});
    upItens = new TZELVARUpdateSQL(this);
    upItens->GeraComandos(QStringLiteral("ZV_ICT"),
                          {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN"), QStringLiteral("NUMITE")},
                          {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN"), QStringLiteral("NUMITE"), QStringLiteral("CTTPRO"),
                           QStringLiteral("FILMAT"), QStringLiteral("CODMAT"), QStringLiteral("CODCOR"), QStringLiteral("CODTAM"),
                           QStringLiteral("TIPPRO"), QStringLiteral("FILEQP"), QStringLiteral("SEQEQP")});
    // The three key columns are missing from the SET list, so an item cannot be renumbered or
    // moved to another contract by an update.
    upItens->ModifySQL().Assign({QStringLiteral("UPDATE ZV_ICT SET ")
                                     + Sets({QStringLiteral("CTTPRO"), QStringLiteral("FILMAT"), QStringLiteral("CODMAT"),
                                             QStringLiteral("TIPPRO"), QStringLiteral("CODCOR"), QStringLiteral("CODTAM"),
                                             QStringLiteral("FILEQP"), QStringLiteral("SEQEQP")}),
                                 QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND NUMITE = :OLD_NUMITE")});
    quItens->SetUpdateObject(upItens);

    quCoberturas = NovaQuery(m_conexao, this, "quCoberturas");
    quCoberturas->CachedUpdates = true;
    quCoberturas->KeyFields = QStringLiteral("FILCTT;SEQCTT;NUMITE");
    // Coverages point to their contract through FILCTT and SEQCTT, not CODFIL and SEQUEN as the
    // items do; filters and new rows have to use these names.
    quCoberturas->SQL().Assign({
        QStringLiteral("SELECT CCT.FILCTT, CCT.SEQCTT, CCT.NUMITE, CCT.FILMAT, CCT.CODMAT, CCT.CODCOR, CCT.CODTAM,"),
        QStringLiteral("       GRA.REFPRO, PRO.DESMAT, PRO.ESPMAT, GRA.ITEDIV, GRA.ITESUB"),
        QStringLiteral("  FROM ZV_CCT CCT"),
        QStringLiteral(" INNER JOIN ZV_GRA GRA ON GRA.FILMAT = CCT.FILMAT AND GRA.CODMAT = CCT.CODMAT"),
        QStringLiteral("                      AND GRA.CODCOR = CCT.CODCOR AND GRA.CODTAM = CCT.CODTAM"),
        QStringLiteral(" INNER JOIN ZV_CTT CTT ON CTT.CODFIL = CCT.FILCTT AND CTT.SEQUEN = CCT.SEQCTT"),
        QStringLiteral(" INNER JOIN ZV_PRO PRO ON PRO.FILMAT = CCT.FILMAT AND PRO.CODMAT = CCT.CODMAT"),
        QStringLiteral(" WHERE CTT.FILCLI = :PFILCLI AND CTT.CODCLI = :PCODCLI"),
        QStringLiteral(" ORDER BY CCT.NUMITE")});
    upCoberturas = new TZELVARUpdateSQL(this);
    upCoberturas->GeraComandos(QStringLiteral("ZV_CCT"),
                               {QStringLiteral("FILCTT"), QStringLiteral("SEQCTT"), QStringLiteral("NUMITE")},
                               {QStringLiteral("FILCTT"), QStringLiteral("SEQCTT"), QStringLiteral("NUMITE"), QStringLiteral("FILMAT"),
                                QStringLiteral("CODMAT"), QStringLiteral("CODCOR"), QStringLiteral("CODTAM")});
    // As with the items, only the product columns can change; the key stays as it was inserted.
    upCoberturas->ModifySQL().Assign(
        {QStringLiteral("UPDATE ZV_CCT SET ")
             + Sets({QStringLiteral("FILMAT"), QStringLiteral("CODMAT"), QStringLiteral("CODCOR"), QStringLiteral("CODTAM")}),
         QStringLiteral(" WHERE FILCTT = :OLD_FILCTT AND SEQCTT = :OLD_SEQCTT AND NUMITE = :OLD_NUMITE")});
    quCoberturas->SetUpdateObject(upCoberturas);

    // The change log is for reading only: it has no cached updates and no update object, and Grava
    // leaves it alone. The left joins keep entries whose user or UID row is not found, and the
    // newest come first.
    quAlteracoes = NovaQuery(m_conexao, this, "quAlteracoes");
    quAlteracoes->SQL().Assign({
        QStringLiteral("SELECT LOG.CODFIL, LOG.SEQUEN, LOG.DATALT, USU.APEUSU, LOG.MSGLOG, UID.NOMMAQ, UID.NOMSIS, UID.USEROS,"),
        QStringLiteral("       UID.VERBAS, UID.VERSIS"),
        QStringLiteral("  FROM TL_CTT LOG"),
        QStringLiteral(" INNER JOIN ZV_CTT CTT ON CTT.CODFIL = LOG.CODFIL AND CTT.SEQUEN = LOG.SEQUEN"),
        QStringLiteral("  LEFT JOIN ZV_USU USU ON USU.FILUSU = LOG.FILUSU AND USU.CODUSU = LOG.CODUSU"),
        QStringLiteral("  LEFT JOIN ZV_UID UID ON UID.CODUID = LOG.CODUID"),
        QStringLiteral(" WHERE CTT.FILCLI = :PFILCLI AND CTT.CODCLI = :PCODCLI"),
        QStringLiteral(" ORDER BY LOG.DATALT DESC")});

    // Starts without a statement; each lookup below closes it, sets its own text, reads what it
    // needs and closes it again.
    UsoGeral = NovaQuery(m_conexao, this, "UsoGeral");
}

TdmManContratos::~TdmManContratos()
{
    // Only the shared instance clears the global pointer; destroying another instance leaves it as
    // it is.
    if (dmManContratos == this)
        dmManContratos = nullptr;
}

void TdmManContratos::AbreCliente(const QString& filcli, const QString& codcli)
{
    // Drops the previous customer's rows together with any unsaved edits, so a caller who wants to
    // keep them must call Grava first. It also means the parameters are set on closed queries.
    Fecha();
    // One loop serves all four because their statements use the same two parameter names; a query
    // added here needs them too.
    for (TZQuery* q : {quContratos, quItens, quCoberturas, quAlteracoes}) {
        q->ParamByName(QStringLiteral("PFILCLI")).SetAsString(filcli);
        q->ParamByName(QStringLiteral("PCODCLI")).SetAsString(codcli);
        q->Open();
    }
}

// Discards pending work and closes the queries in the reverse of the opening order. Calling it
// when nothing is open does no harm, as inactive queries are skipped.
void TdmManContratos::Fecha()
{
    for (TZQuery* q : {quAlteracoes, quCoberturas, quItens, quContratos}) {
        if (!q->Active())
            continue;
        // The row still being edited or inserted is abandoned first, then the changes already in
        // the cache are dropped, and only then is the query closed.
        if (q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        if (q->CachedUpdates)
            q->CancelUpdates();
        q->Close();
    }
}

// Takes the next number of the SQCTT sequence and shapes it as a contract key.
QString TdmManContratos::ProximaChaveContrato()
{
    UsoGeral->Close();
    UsoGeral->SQL().Assign({MontaSqlSequencia(QStringLiteral("SQCTT"))});
    UsoGeral->Open();
    const QString s = UsoGeral->FieldByName(QStringLiteral("SEQUEN")).AsString().trimmed();
    UsoGeral->Close();
    // Blanks fill the left side up to 10 characters, so "123" becomes seven blanks and "123". The
    // value is trimmed before this so that only its own characters count towards the width.
    return PreencheEsquerda(s, QLatin1Char(' '), 10);
}

// Asks the table and not quContratos, whose row may already carry an edited status; until Grava
// runs this gives the status as stored. A contract not yet in the table gives an empty text.
QString TdmManContratos::StatusAnterior(const QString& codfil, const QString& sequen)
{
    UsoGeral->Close();
    TSqlAdd sql(UsoGeral);
    sql.AdicionaLinhaValores(QStringLiteral("SELECT FLGEST FROM ZV_CTT WHERE CODFIL = :PCODFIL AND SEQUEN = :PSEQUEN"),
                             {{QStringLiteral("PCODFIL"), codfil}, {QStringLiteral("PSEQUEN"), sequen}});
    UsoGeral->Open();
    const QString s = UsoGeral->IsEmpty() ? QString() : UsoGeral->Fields(0).AsString();
    UsoGeral->Close();
    return s;
}

bool TdmManContratos::LeCliente(const QString& filcli, const QString& codcli, QString& nome, QString& sobrenome)
{
    UsoGeral->Close();
    TSqlAdd sql(UsoGeral);
    sql.AdicionaLinhaValores(QStringLiteral("SELECT NOMCLI, ULTNOM FROM ZV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"),
                             {{QStringLiteral("FILCLI"), filcli}, {QStringLiteral("CODCLI"), codcli}});
    UsoGeral->Open();
    const bool achou = !UsoGeral->IsEmpty();
    // When the customer is not found both names are emptied, so no earlier value remains in the
    // caller's variables.
    nome = achou ? UsoGeral->Fields(0).AsString() : QString();
    sobrenome = achou ? UsoGeral->Fields(1).AsString() : QString();
    UsoGeral->Close();
    return achou;
}

// Finds a customer key by document number. If several rows match, the first one returned is used,
// and no order is asked for.
bool TdmManContratos::ParceiroDoDocumento(const QString& numdoc, QString& filcli, QString& codcli)
{
    UsoGeral->Close();
    TSqlAdd sql(UsoGeral);
    sql.AdicionaLinha(QStringLiteral("SELECT CLI.FILCLI, CLI.CODCLI"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_CLI CLI "));
    sql.AdicionaLinhaValor(QStringLiteral(" WHERE CLI.NUMDOC = :NUMDOC "), QStringLiteral("NUMDOC"), numdoc);
    UsoGeral->Open();
    const bool achou = !UsoGeral->IsEmpty();
    // Without a match the caller's two codes keep their former values, so the return value has to
    // be checked before using them.
    if (achou) {
        filcli = UsoGeral->Fields(0).AsString();
        codcli = UsoGeral->Fields(1).AsString();
    }
    UsoGeral->Close();
    return achou;
}

bool TdmManContratos::LeParceiro(const QString& filcli, const QString& codcli, QString& numdoc, QString& nomcli)
{
    UsoGeral->Close();
    TSqlAdd sql(UsoGeral);
    sql.AdicionaLinha(QStringLiteral("SELECT CLI.FILCLI, CLI.CODCLI, CLI.NUMDOC, CLI.NOMCLI"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_CLI CLI "));
    sql.AdicionaLinhaValores(QStringLiteral(" WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI"),
                             {{QStringLiteral("FILCLI"), filcli}, {QStringLiteral("CODCLI"), codcli}});
    UsoGeral->Open();
    const bool achou = !UsoGeral->IsEmpty();
    // Unlike ParceiroDoDocumento, a miss here empties both outputs.
    numdoc = achou ? UsoGeral->FieldByName(QStringLiteral("NUMDOC")).AsString() : QString();
    nomcli = achou ? UsoGeral->FieldByName(QStringLiteral("NOMCLI")).AsString() : QString();
    UsoGeral->Close();
    return achou;
}

namespace {
// Copies the current row by field name; the query must be open on a row and offer all the columns
// listed in ColunasItem.
void LeItem(TZQuery& q, TItemGrade& i)
{
    i.filmat = q.FieldByName(QStringLiteral("FILMAT")).AsString();
    i.codmat = q.FieldByName(QStringLiteral("CODMAT")).AsString();
    i.codcor = int(q.FieldByName(QStringLiteral("CODCOR")).AsInteger());
    i.codtam = int(q.FieldByName(QStringLiteral("CODTAM")).AsInteger());
    i.refpro = q.FieldByName(QStringLiteral("REFPRO")).AsString();
    i.desmat = q.FieldByName(QStringLiteral("DESMAT")).AsString();
    i.espmat = q.FieldByName(QStringLiteral("ESPMAT")).AsString();
    i.nompro = q.FieldByName(QStringLiteral("NOMPRO")).AsString();
    i.itediv = q.FieldByName(QStringLiteral("ITEDIV")).AsString();
    i.itesub = q.FieldByName(QStringLiteral("ITESUB")).AsString();
}
// Shared by both item lookups so that their rows fit LeItem; a field added there needs its column
// here.
const QString ColunasItem = QStringLiteral(
    "SELECT FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, DESMAT, ESPMAT, NOMPRO, ITEDIV, ITESUB FROM TV_IPR");
} // namespace

bool TdmManContratos::LeItemReferencia(const QString& refpro, TItemGrade& item)
{
    UsoGeral->Close();
    TSqlAdd sql(UsoGeral);
    sql.AdicionaLinha(ColunasItem);
    sql.AdicionaLinhaValor(QStringLiteral(" WHERE REFPRO = :PREFPRO"), QStringLiteral("PREFPRO"), refpro);
    UsoGeral->Open();
    const bool achou = !UsoGeral->IsEmpty();
    // A reference that is not found leaves the caller's item untouched.
    if (achou)
        LeItem(*UsoGeral, item);
    UsoGeral->Close();
    return achou;
}

bool TdmManContratos::LeItemChave(const QString& filmat, const QString& codmat, int codcor, int codtam, TItemGrade& item)
{
    UsoGeral->Close();
    TSqlAdd sql(UsoGeral);
    sql.AdicionaLinha(ColunasItem);
    // Product, colour and size together identify one item, so all four columns are compared.
    sql.AdicionaLinhaValores(QStringLiteral(" WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT AND CODCOR = :CODCOR AND CODTAM = :CODTAM"),
                             {{QStringLiteral("FILMAT"), filmat}, {QStringLiteral("CODMAT"), codmat},
                              {QStringLiteral("CODCOR"), codcor}, {QStringLiteral("CODTAM"), codtam}});
    UsoGeral->Open();
    const bool achou = !UsoGeral->IsEmpty();
    // The item is reset before the result is looked at, so a miss returns a blank one, in contrast
    // to LeItemReferencia.
    item = TItemGrade();
    if (achou)
        LeItem(*UsoGeral, item);
    UsoGeral->Close();
    return achou;
}

bool TdmManContratos::LeEquipamento(const QString& codfil, const QString& sequen, TEquipamentoLido& e)
{
    UsoGeral->Close();
    TSqlAdd sql(UsoGeral);
    // NUMSER comes back under the name SEREQP, which is the name the read below must use.
    sql.AdicionaLinha(QStringLiteral("SELECT EQP.CODFIL, EQP.SEQUEN, EQP.FILCLI, EQP.CODCLI, EQP.DESEQP, EQP.NUMSER AS SEREQP"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_EQP EQP"));
    sql.AdicionaLinhaValores(QStringLiteral(" WHERE EQP.CODFIL = :CODFIL AND EQP.SEQUEN = :SEQUEN"),
                             {{QStringLiteral("CODFIL"), codfil}, {QStringLiteral("SEQUEN"), sequen}});
    UsoGeral->Open();
    const bool achou = !UsoGeral->IsEmpty();
    // On a miss the structure keeps whatever the caller had in it; only the return value tells the
    // difference.
    if (achou) {
        e.codfil = UsoGeral->FieldByName(QStringLiteral("CODFIL")).AsString();
        e.sequen = UsoGeral->FieldByName(QStringLiteral("SEQUEN")).AsString();
        e.filcli = UsoGeral->FieldByName(QStringLiteral("FILCLI")).AsString();
        e.codcli = UsoGeral->FieldByName(QStringLiteral("CODCLI")).AsString();
        e.deseqp = UsoGeral->FieldByName(QStringLiteral("DESEQP")).AsString();
        e.numser = UsoGeral->FieldByName(QStringLiteral("SEREQP")).AsString();
    }
    UsoGeral->Close();
    return achou;
}

// Reads the caption of the register number from the configuration table, whose first row is used.
QString TdmManContratos::TituloRegistro()
{
    UsoGeral->Close();
    UsoGeral->SQL().Assign({QStringLiteral("SELECT NOMNUMREG, NOMNUMSER FROM ZV_CFG")});
    UsoGeral->Open();
    if (UsoGeral->IsEmpty()) {
        // Closed before the throw, so the shared query is not left open for the next lookup. The
        // message is just the table name.
        UsoGeral->Close();
        throw Exception(QStringLiteral("ZV_CFG"));
    }
    const QString t = UsoGeral->FieldByName(QStringLiteral("NOMNUMREG")).AsString();
    UsoGeral->Close();
    return t;
}

// Writes contracts, items and coverages as one unit: either all three are committed or the commit
// is not reached.
void TdmManContratos::Grava()
{
    TTransacaoEscopo transacao(m_conexao);
    // Must stand after the transaction begins, as the setting lasts only as long as it does, and
    // before the updates, so that the triggers they fire can read it.
    InformaUsuarioAoBanco(m_conexao);
    // Contracts go first because the item and coverage rows carry the key of their contract, which
    // may be new in this same save.
    quContratos->ApplyUpdates();
    quItens->ApplyUpdates();
    quCoberturas->ApplyUpdates();
    transacao.Commit();
    // The caches are cleared only after the database commit. If an update or the commit throws,
    // these lines are skipped and the edits are still pending in the three queries for another
    // attempt.
    quContratos->CommitUpdates();
    quItens->CommitUpdates();
    quCoberturas->CommitUpdates();
}
