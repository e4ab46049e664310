/*
 * Searches received cheques, keeps them in one editable cached grid and applies the rules for
 * marking and changing rows. Pesquisa builds the SQL, opens DinCheque, then attaches the field
 * handlers through LigaRegras, so the later edits pass through those handlers whether they come
 * from a cell or from a method here. The handlers and the bulk methods share m_interno: while it
 * is true, a write is the program's own and the handlers let it through without reacting.
 * TotalCheques, TotalEfetivo and ValorEfetivoAnterior carry the running sums between handlers, and
 * FechaPesquisa resets them. The detail queries follow the current cheque only when their opening
 * methods are called.
 */
#include "ZVDCHCTR.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <QScopeGuard>

// A null pointer is constant initialisation, so it is in place before the static registration
// below runs, whatever the order in which source files are initialised.
TdmDepChe* dmDepChe = nullptr;

TdmDepChe* CriaDmDepChe()
{
    // Repeated calls hand back the same instance. The test has no lock, so the first call must not
    // race with another thread.
    if (!dmDepChe)
        dmDepChe = new TdmDepChe();
    return dmDepChe;
}

// Only the callback is registered during static initialisation; the data module is built when the
// callback runs. The owner passed in is ignored, so the instance has no QObject parent.
static TRegistraCriacaoInicial s_registro(300, "dmDepChe", [](QObject*) -> QObject* { return CriaDmDepChe(); });

namespace {

QString T(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }
// Returns the live field, not a snapshot: after the dataset moves, the same reference reads and
// writes the new current row. Take a copy of the value before a loop if the starting row's value
// is needed.
TZField& F(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)); }

// The loaded copies that unmarking puts back. The bearer code goes back with its type and
// description: a code left with another type is no bearer row, and the cheque would drop
// out of every later search.
const struct {
    // Both names of a pair must be columns of the cheque query, because Restaura looks each one up
    // by name.
    const char* campo;
    const char* copia;
} Copias[] = {{"CODBCO", "CODBCOOLD"}, {"CODAGE", "CODAGEOLD"}, {"NUMCON", "NUMCONOLD"}, {"NUMCHE", "NUMCHEOLD"},
              {"DATVEN", "DATVENOLD"}, {"ALINEA", "ALINEAOLD"}, {"PAGAME", "PAGAMEOLD"}, {"PORTAD", "PORTADOLD"},
              {"TIPCOB", "TIPCOBOLD"}, {"DESCOB", "DESCOBOLD"}, {"VLRDIF", "VLRDIFOLD"}, {"VLRFIN", "VLRFINOLD"}};

} // namespace

// The queries are created as children of this object and live as long as it does. A null
// connection is accepted and kept as null; Conexao() resolves it at each call.
TdmDepChe::TdmDepChe(QObject* owner, TZConnection* conexao)
    : QObject(owner)
    , m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmDepChe"));
    const auto consulta = [this](const char* nome, const QStringList& sql = {}) {
        auto* q = new TZQuery(m_conexao, this);
        q->Name = QString::fromLatin1(nome);
        if (!sql.isEmpty())
            q->SQL().Assign(sql);
        return q;
    };
    DinCheque = consulta("DinCheque");
    // Posting a row only changes the local cache. That is what lets FechaPesquisa throw the edits
    // away with CancelUpdates.
    DinCheque->CachedUpdates = true;
    DinCheque->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    UpdateCheque = new TZELVARUpdateSQL(this);
    // NOME, FORNECEDOR, DESCOB, VLRFIN and VIRTUAL are absent from the SET list: they serve the
    // grid, and what is saved is the code or amount behind them, such as PORTAD for DESCOB or
    // VLRDIF for VLRFIN. A new editable column must be added here too, or its change never reaches
    // the table. The OLD_ parameters carry the values as loaded, so the row is still found after
    // FLGEST itself is changed.
    UpdateCheque->ModifySQL().Assign({
        QStringLiteral("UPDATE ZV_CHR"),
        QStringLiteral("   SET FILCLI = :FILCLI, CODCLI = :CODCLI, CODBCO = :CODBCO, CODAGE = :CODAGE,"),
        QStringLiteral("       NUMCON = :NUMCON, NUMCHE = :NUMCHE, FLGEST = :FLGEST, ALINEA = :ALINEA,"),
        QStringLiteral("       PORTAD = :PORTAD, VLRCHE = :VLRCHE, VLRDIF = :VLRDIF, PAGAME = :PAGAME,"),
        QStringLiteral("       DATVEN = :DATVEN, ATU_EM = :ATU_EM, TIPCOB = :TIPCOB, OBSLOG = :OBSLOG,"),
        QStringLiteral("       NUMDOC = :NUMDOC, PLACAS = :PLACAS, CDCMC7 = :CDCMC7, FILFOR = :FILFOR,"),
        QStringLiteral("       SEQFOR = :SEQFOR, FILUSU = :FILUSU, CODUSU = :CODUSU"),
        QStringLiteral(" WHERE CODFIL = :OLD_CODFIL"),
        QStringLiteral("   AND SEQUEN = :OLD_SEQUEN"),
        // A cheque another user moved meanwhile is not overwritten.
        QStringLiteral("   AND FLGEST = :OLD_FLGEST"),
    });
    DinCheque->SetUpdateObject(UpdateCheque);
    DinTotais = consulta("DinTotais");
    DinDetalhe = consulta("DinDetalhe");
    // The outer joins keep a log line in the list even when its user or workstation row does not
    // exist.
    LogChr = consulta("LogChr", {QStringLiteral("SELECT LOG.DATOPE, LOG.MSGLOG, USU.APEUSU, UID.NOMMAQ, UID.NOMSIS,"),
                                 QStringLiteral("       UID.USEROS, UID.VERBAS, UID.VERSIS"),
                                 QStringLiteral("  FROM TL_CHR LOG"),
                                 QStringLiteral("  LEFT OUTER JOIN ZV_USU USU ON (USU.FILUSU = LOG.FILUSU AND USU.CODUSU = LOG.CODUSU)"),
                                 QStringLiteral("  LEFT OUTER JOIN ZV_UID UID ON (UID.CODUID = LOG.CODUID)"),
                                 QStringLiteral(" WHERE LOG.CODFIL = :CODFIL"), QStringLiteral("   AND LOG.SEQCHE = :SEQUEN"),
                                 QStringLiteral(" ORDER BY LOG.DATOPE, LOG.SEQUEN")});
    // The subquery finds the transactions linked to the cheque, and the outer query then lists the
    // operations of those transactions for the given branch and NUMECF. Operations that are not
    // linked to the cheque themselves therefore appear as well, as long as they share a TRN_ID
    // with one that is.
    qr_Ope = consulta("qr_Ope", {QStringLiteral("SELECT OPE.NUMITE, OPE.CUPFIS, OPE.VLROPE, Rtf2txt(OPE.TIPOPE) AS TIPOPE,"),
                                 QStringLiteral("       Rtf2txt(OPE.DOCUME) AS DOCUME, OPE.DATOPE, OPE.CLIENTE"),
                                 QStringLiteral("  FROM TV_OPE OPE"),
                                 QStringLiteral(" WHERE OPE.CODFIL = :CODFIL"), QStringLiteral("   AND OPE.NUMECF = :NUMECF"),
                                 QStringLiteral("   AND OPE.TRN_ID IN (SELECT X.TRN_ID FROM ZV_OPE X"),
                                 QStringLiteral("                       WHERE X.FILCHR = :FILCHR AND X.SEQCHR = :SEQCHR)"),
                                 QStringLiteral(" ORDER BY OPE.DATOPE, OPE.NUMITE")});
    Parceiro = consulta("Parceiro", {QStringLiteral("SELECT NOMCLI FROM ZV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI")});
    Fornecedor = consulta("Fornecedor", {QStringLiteral("SELECT NOMCLI FROM TV_FOR WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI")});
    // Without COALESCE, a null ULTNOM would turn the whole concatenated name into null.
    qrBusca = consulta("qrBusca", {QStringLiteral("SELECT COALESCE(NOMCLI,'')||' '||COALESCE(ULTNOM,'') AS NOME"),
                                   QStringLiteral("  FROM ZV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI")});
    Usuario = consulta("Usuario", {QStringLiteral("SELECT CODUSU, FILUSU FROM ZV_USU WHERE APEUSU = :APEUSU")});
    qrATV = consulta("qrATV", {QStringLiteral("SELECT FILATV FROM ZV_USU WHERE FILUSU = :FILUSU AND CODUSU = :CODUSU")});
    // Narrower than qrPortad: it also requires COBATI = 'T' and leaves out the types '+' and '-'.
    // AplicaPortador searches this list, so a description found only in qrPortad does not resolve
    // there.
    qrCHR = consulta("qrCHR", {QStringLiteral("SELECT CODTAB, TIPCOB, DESCOB, CODTAB||'*'||TIPCOB AS CHAVE FROM TD_COB"),
                               QStringLiteral(" WHERE CODTAB >= 0 AND TIPCOB NOT IN ('E','+','-','C') AND COBATI = 'T'"),
                               QStringLiteral(" ORDER BY DESCOB")});
    qrPortad = consulta("qrPortad", {QStringLiteral("SELECT CODTAB, TIPCOB, DESCOB FROM TD_COB"),
                                     QStringLiteral(" WHERE CODTAB >= 0 AND TIPCOB NOT IN ('E','C') ORDER BY DESCOB")});
    // With inner joins throughout, a bearer that has no linked account returns no row instead of a
    // row of nulls.
    quContasBanc = consulta("quContasBanc", {
        QStringLiteral("SELECT CTB.CODBCO, CTB.NUMAGE, CTB.CTACRR, CTB.MAXCHE, CTB.VLRCHE"),
        QStringLiteral("  FROM TD_COB COB"),
        QStringLiteral(" INNER JOIN ZV_CTA CTA ON (CTA.CODFIL = COB.FILCTA AND CTA.SEQUEN = COB.SEQCTA)"),
        QStringLiteral(" INNER JOIN ZV_CTB CTB ON (CTB.FILCTA = CTA.CODFIL AND CTB.SEQCTA = CTA.SEQUEN AND CTB.TIPCTA = CTA.TIPCTA)"),
        QStringLiteral(" WHERE COB.CODTAB = :PORTAD"),
        QStringLiteral("   AND COB.TIPCOB = :TIPCOB"),
    });
    DinRegistro = consulta("DinRegistro");
    // EXPORT is fixed to 'F' in the statement; the other columns must be given as parameters
    // before each execution.
    qr_ccc = consulta("qr_ccc", {
        QStringLiteral("INSERT INTO ZV_CCC (CODFIL, CODUSU, FILCLI, FILUSU, CODCLI, NUMDOC, COMPLE, DATOPE,"),
        QStringLiteral("                    TIPCCC, VLRLAN, STATUS, EXPORT, PORORI, FILCHR, SEQCHR)"),
        QStringLiteral("VALUES (:CODFIL, :CODUSU, :FILCLI, :FILUSU, :CODCLI, :NUMDOC, :COMPLE, :DATOPE,"),
        QStringLiteral("        :TIPCCC, :VLRLAN, :STATUS, 'F', :PORORI, :FILCHR, :SEQCHR)"),
    });
    qrGeral = consulta("qrGeral");
    // Gives DinDetalhe its statement with a condition that matches nothing and leaves it closed,
    // so it has valid SQL before the first search.
    AbreParcelas(true);
}

TdmDepChe::~TdmDepChe()
{
    // An instance built separately, for example on another connection, leaves the shared pointer
    // alone when it dies. When the shared one dies, the next CriaDmDepChe() builds a new one.
    if (dmDepChe == this)
        dmDepChe = nullptr;
}

TZConnection* TdmDepChe::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

// ------------------------------------------------------------------ look-ups

QString TdmDepChe::FilialFixaUsuario()
{
    qrATV->Close();
    qrATV->ParamByName(QStringLiteral("FILUSU")).SetValue(FilialUsuario);
    qrATV->ParamByName(QStringLiteral("CODUSU")).SetValue(CodigoUsuario);
    qrATV->Open();
    // A user with no row and a user with a blank FILATV give the same empty result.
    const QString r = qrATV->IsEmpty() ? QString() : T(qrATV, "FILATV").trimmed();
    qrATV->Close();
    return r;
}

bool TdmDepChe::LeUsuario(const QString& apelido, QString& filusu, QString& codusu)
{
    Usuario->Close();
    Usuario->ParamByName(QStringLiteral("APEUSU")).SetValue(apelido);
    Usuario->Open();
    const bool achou = !Usuario->IsEmpty();
    // Both outputs are overwritten even when the nickname is unknown, so values from an earlier
    // call cannot survive a failed look-up.
    filusu = achou ? T(Usuario, "FILUSU") : QString();
    codusu = achou ? T(Usuario, "CODUSU") : QString();
    return achou;
}

// ------------------------------------------------------------------ search

int TdmDepChe::Pesquisa(const TCriteriosCheque& c)
{
    // Closing first drops unsaved edits of the previous search; a caller that wants to ask the
    // user must test AlteracoesPendentes before calling.
    FechaPesquisa();
    // Each statement gets its own parameter map, filled while its SQL is built, so the values must
    // be set after the matching Assign.
    QVariantMap p, pt;
    DinCheque->SQL().Assign(MontaSqlCheques(c, p));
    for (auto it = p.cbegin(); it != p.cend(); ++it)
        DinCheque->ParamByName(it.key()).SetValue(it.value());
    // The totals are only prepared here, with the same criteria as the grid; the query itself runs
    // when AbreTotais is called.
    DinTotais->SQL().Assign(MontaSqlTotaisCheques(c, pt));
    for (auto it = pt.cbegin(); it != pt.cend(); ++it)
        DinTotais->ParamByName(it.key()).SetValue(it.value());
    Acao = c.acao.isEmpty() ? QLatin1Char('M') : c.acao.trimmed().at(0);
    Situacao = c.situacao.trimmed();
    TipoCheque = c.tipoCheque;
    PreDescontoCalculado = false;
    TotalCheques = TotalEfetivo = ValorEfetivoAnterior = Currency();
    DinCheque->Open();
    for (const char* campo : {"VLRCHE", "VLRFIN", "VLRDIF", "VLRORIREG", "VLRTRO"})
        ConfiguraCampoNumerico(&F(DinCheque, campo), 12, 2, false, 0);
    const int n = DinCheque->RecordCount();
    // An empty result is closed again, so methods that begin by testing Active() return at once
    // instead of working on a grid without rows.
    if (n == 0) {
        FechaPesquisa();
        return 0;
    }
    // The rules need the fields that exist once the query is open, and AfterScroll must be
    // attached before the move to the first row.
    LigaRegras();
    AjustaColunasEditaveis();
    DinCheque->First();
    // AfterScroll does not reload the log and the operations, so whoever moves to another cheque
    // must call this again.
    AbreDetalhesCheque();
    return n;
}

void TdmDepChe::AbreTotais()
{
    // Calling it again for the same search costs nothing, and before the first search there is no
    // SQL to run.
    if (DinTotais->Active() || DinTotais->SQL().Count() == 0)
        return;
    DinTotais->Open();
    ConfiguraCampoNumerico(&F(DinTotais, "SOMA"), 12, 2, false, 0);
}

void TdmDepChe::AbreDetalhesCheque()
{
    // Closing before the test makes sure the details of a previous cheque do not stay on show when
    // there is no current one.
    LogChr->Close();
    qr_Ope->Close();
    if (!DinCheque->Active() || DinCheque->IsEmpty())
        return;
    const QString fil = T(DinCheque, "CODFIL"), seq = T(DinCheque, "SEQUEN");
    LogChr->ParamByName(QStringLiteral("CODFIL")).SetValue(fil);
    LogChr->ParamByName(QStringLiteral("SEQUEN")).SetValue(seq);
    LogChr->Open();
    qr_Ope->ParamByName(QStringLiteral("CODFIL")).SetValue(fil);
    qr_Ope->ParamByName(QStringLiteral("NUMECF")).SetValue(T(DinCheque, "NUMECF"));
    qr_Ope->ParamByName(QStringLiteral("FILCHR")).SetValue(fil);
    qr_Ope->ParamByName(QStringLiteral("SEQCHR")).SetValue(seq);
    qr_Ope->Open();
}

void TdmDepChe::AbreParcelas(bool vazio)
{
    DinDetalhe->Close();
    QStringList l{QStringLiteral(" SELECT VEN.CODFIL,VEN.NUMECF,VEN.CODSER,VEN.NUMNOT,"), QStringLiteral("REC.NUMPAR,REC.SUBPAR,"),
                  QStringLiteral("VEN.DATHOR,VEN.VLRLIQ,"), QStringLiteral("CLI.NOMCLI,CLI.ULTNOM"),
                  QStringLiteral("   FROM ZV_VEN VEN INNER JOIN ZV_CLI CLI ON (CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI)"),
                  QStringLiteral("INNER JOIN ZV_REC REC ON (REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN)")};
    // With vazio true the state of DinCheque is not even looked at, which is how the constructor
    // can call this before any search.
    const bool semCheque = vazio || !DinCheque->Active() || DinCheque->IsEmpty();
    if (semCheque) {
        l << QStringLiteral("WHERE 1=0");
    } else {
        l << QStringLiteral("  WHERE 1=1") << QStringLiteral("    AND REC.FILREC = :FILREC")
          << QStringLiteral("    AND REC.SEQCHE = :SEQCHE");
    }
    l << QStringLiteral("  ORDER BY VEN.CODFIL,VEN.NUMECF,VEN.CODSER,VEN.NUMNOT,REC.NUMPAR,REC.SUBPAR");
    DinDetalhe->SQL().Assign(l);
    // The empty variant has no FILREC or SEQCHE parameter and stays closed, so the parameters are
    // set only past this point.
    if (semCheque)
        return;
    DinDetalhe->ParamByName(QStringLiteral("FILREC")).SetValue(T(DinCheque, "CODFIL"));
    DinDetalhe->ParamByName(QStringLiteral("SEQCHE")).SetValue(T(DinCheque, "SEQUEN"));
    DinDetalhe->Open();
}

void TdmDepChe::FechaPesquisa()
{
    for (TZQuery* q : {DinTotais, LogChr, qr_Ope, DinDetalhe})
        q->Close();
    TZQuery* q = DinCheque;
    if (q->Active()) {
        // Detached first because cancelling, removing the filter and closing can move the cursor,
        // and the handler reads fields of the row it lands on.
        q->AfterScroll = nullptr;
        // A row still being edited is abandoned first; CancelUpdates then discards the changes
        // already posted to the cache.
        if (q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        q->CancelUpdates();
        q->SetFiltered(false);
        q->Close();
    }
    PreDescontoCalculado = false;
    TotalCheques = TotalEfetivo = ValorEfetivoAnterior = Currency();
}

bool TdmDepChe::AlteracoesPendentes() const
{
    const TZQuery* q = DinCheque;
    // A row in edit or insert counts as pending even before anything is posted.
    return q->Active() && (q->State() != TZDataSetState::dsBrowse || q->UpdatesPending());
}

// ------------------------------------------------------------------ grid rules

void TdmDepChe::AjustaColunasEditaveis()
{
    TZQuery* q = DinCheque;
    if (!q->Active())
        return;
    // Sets the base state, locking whatever is outside the fixed list. The exceptions below must
    // come after this loop, or it would lock them again.
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i).ReadOnly = !ColunasSempreEditaveisCheque().contains(q->Fields(i).FieldName(), Qt::CaseInsensitive);
    F(q, "DATVEN").ReadOnly = !VencimentoEditavelCheque(Situacao);
    F(q, "PAGAME").ReadOnly = !PagamentoEditavelCheque(Acao);
    F(q, "VLRFIN").ReadOnly = !ValorFinalEditavelCheque(Acao);
    for (const char* c : {"FILFOR", "SEQFOR", "TIPCCC"})
        F(q, c).ReadOnly = !FornecedorEditavelCheque(Acao);
    // The bearer code is written by the bearer look-up (DESCOB) for every action, the file
    // action included (its cheques must be given a bank bearer); it is locked only by the
    // pre-discount. The type follows the code; the client follows the client change.
    for (const char* c : {"PORTAD", "TIPCOB", "VLRDIF", "FILCLI", "CODCLI", "NOME", "FORNECEDOR"})
        F(q, c).ReadOnly = false;
}

bool TdmDepChe::Marcada() const
{
    // Speaks of the current row only, and is false for a closed or empty grid.
    return DinCheque->Active() && !DinCheque->IsEmpty() && T(DinCheque, "VIRTUAL") == QLatin1String("T");
}

void TdmDepChe::LigaRegras()
{
    TZQuery* q = DinCheque;
    for (int i = 0; i < q->FieldCount(); ++i) {
        TZField& f = q->Fields(i);
        const QString nome = f.FieldName().toUpper();
        // The mark must stay changeable on an unmarked row, so it gets no guard; otherwise no row
        // could ever be marked.
        if (nome == QLatin1String("VIRTUAL")) {
            f.OnChange = [this](TZField& c) { Marcou(c); };
            continue;
        }
        // Only marked rows change; the program's own writes pass.
        f.OnValidate = [this](TZField&) {
            if (!m_interno && !Marcada())
                throw EAbort(QString());
        };
    }
    // Replaces the guard set by the loop, so it has to come after it and repeat the marked-row
    // test itself. Choosing a description is what brings in the code and type.
    F(q, "DESCOB").OnValidate = [this](TZField& f) {
        if (m_interno)
            return;
        if (!Marcada())
            throw EAbort(QString());
        AplicaPortador(f.AsString());
    };
    // Also replaces the loop's guard. The check writes back to this same field, and m_interno
    // stops that write from starting another check.
    F(q, "SEQFOR").OnValidate = [this](TZField& f) {
        if (m_interno)
            return;
        if (!Marcada())
            throw EAbort(QString());
        ConfereFornecedorDigitado(f);
    };
    // Runs after the new value is in the field, so the old one is known only from
    // ValorEfetivoAnterior. With VLRCHE 100 and a received value lowered from 100 to 90, VLRDIF
    // becomes 10 and a TotalEfetivo of 300 becomes 300 - 100 + 90 = 290.
    F(q, "VLRFIN").OnChange = [this](TZField& f) {
        if (m_interno)
            return;
        m_interno = true;
        TZQuery* d = f.DataSet();
        const Currency novo = f.AsCurrency();
        F(d, "VLRDIF").SetAsCurrency(F(d, "VLRCHE").AsCurrency() - novo);
        m_interno = false;
        if (Marcada()) {
            TotalEfetivo = TotalEfetivo - ValorEfetivoAnterior + novo;
            ValorEfetivoAnterior = novo;
        }
    };
    // Keeps ValorEfetivoAnterior tied to the current row. Without it, the first edit after a move
    // would take the previous row's value off the total.
    q->AfterScroll = [this](TZQuery& d) {
        ValorEfetivoAnterior = F(&d, "VLRFIN").AsCurrency();
        F(&d, "PAGAME").ReadOnly = !PagamentoEditavelCheque(Acao);
        F(&d, "VLRFIN").ReadOnly = !ValorFinalEditavelCheque(Acao);
    };
    ValorEfetivoAnterior = q->IsEmpty() ? Currency() : F(q, "VLRFIN").AsCurrency();
}

// Runs on a change of VIRTUAL made by the user or by Marca. The bulk methods set m_interno and do
// their own sums, so a row is not counted twice.
void TdmDepChe::Marcou(TZField& f)
{
    if (m_interno)
        return;
    TZQuery* q = f.DataSet();
    if (f.AsString() == QLatin1String("T")) {
        TotalCheques += F(q, "VLRCHE").AsCurrency();
        TotalEfetivo += F(q, "VLRFIN").AsCurrency();
        ValorEfetivoAnterior = F(q, "VLRFIN").AsCurrency();
        return;
    }
    TotalCheques -= F(q, "VLRCHE").AsCurrency();
    // Must come before Restaura, since the total holds the edited value. For a cheque loaded at
    // 100 and edited to 90, taking off 90 leaves 0; restoring first would take off 100 and leave
    // -10.
    TotalEfetivo -= F(q, "VLRFIN").AsCurrency();
    Restaura();
}

void TdmDepChe::Restaura()
{
    TZQuery* q = DinCheque;
    // VIRTUAL is already "F" at this point, so without the flag the guards would refuse these
    // writes as edits of an unmarked row. It also keeps the VLRFIN handler from recalculating
    // VLRDIF, which comes back from its own copy.
    m_interno = true;
    F(q, "PORTAD").ReadOnly = false;
    F(q, "TIPCOB").ReadOnly = false;
    F(q, "VLRFIN").ReadOnly = false;
    F(q, "DATVEN").ReadOnly = false;
    F(q, "PAGAME").ReadOnly = false;
    try {
        for (const auto& c : Copias)
            F(q, c.campo).SetValue(F(q, c.copia).Value());
    } catch (...) {
        // The flag must not stay on after a failure: the marked-row guards would let every later
        // edit through.
        m_interno = false;
        throw;
    }
    m_interno = false;
    F(q, "DATVEN").ReadOnly = !VencimentoEditavelCheque(Situacao);
    F(q, "PAGAME").ReadOnly = !PagamentoEditavelCheque(Acao);
    F(q, "PORTAD").ReadOnly = Acao == QLatin1Char('P');
    F(q, "VLRFIN").ReadOnly = !ValorFinalEditavelCheque(Acao);
    ValorEfetivoAnterior = F(q, "VLRFIN").AsCurrency();
}

void TdmDepChe::Marca(bool marcada)
{
    TZQuery* q = DinCheque;
    // Returning when the mark already has the wanted value keeps the row from being added to or
    // taken off the totals a second time.
    if (!q->Active() || q->IsEmpty() || Marcada() == marcada)
        return;
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
    // This write triggers Marcou, so the totals, and on unmarking the restored values, are done
    // before the row is posted.
    F(q, "VIRTUAL").SetAsString(marcada ? QStringLiteral("T") : QStringLiteral("F"));
    q->Post();
}

void TdmDepChe::MarcaTodos()
{
    TZQuery* q = DinCheque;
    if (!q->Active())
        return;
    q->CheckBrowseMode();
    const int volta = q->RecNo();
    // The sums restart at zero and the loop counts every row, including those marked before, so
    // the result does not depend on the earlier selection.
    TotalCheques = TotalEfetivo = Currency();
    q->DisableControls();
    m_interno = true;
    for (q->First(); !q->Eof(); q->Next()) {
        if (T(q, "VIRTUAL") != QLatin1String("T")) {
            q->Edit();
            F(q, "VIRTUAL").SetAsString(QStringLiteral("T"));
            q->Post();
        }
        TotalCheques += F(q, "VLRCHE").AsCurrency();
        TotalEfetivo += F(q, "VLRFIN").AsCurrency();
    }
    m_interno = false;
    // Going back to the starting row also fires AfterScroll, which sets ValorEfetivoAnterior for
    // that row again.
    q->SetRecNo(volta);
    q->EnableControls();
}

void TdmDepChe::DesmarcaTodos()
{
    TZQuery* q = DinCheque;
    if (!q->Active())
        return;
    q->CheckBrowseMode();
    const int volta = q->RecNo();
    q->DisableControls();
    m_interno = true;
    for (q->First(); !q->Eof(); q->Next())
        if (T(q, "VIRTUAL") == QLatin1String("T")) {
            q->Edit();
            F(q, "VIRTUAL").SetAsString(QStringLiteral("F"));
            q->Post();
        }
    m_interno = false;
    // With no row left marked both sums are zero, so nothing needs to be subtracted row by row.
    TotalCheques = TotalEfetivo = Currency();
    q->SetRecNo(volta);
    q->EnableControls();
}

void TdmDepChe::InverteSelecao()
{
    TZQuery* q = DinCheque;
    if (!q->Active())
        return;
    q->CheckBrowseMode();
    const int volta = q->RecNo();
    q->DisableControls();
    m_interno = true;
    for (q->First(); !q->Eof(); q->Next()) {
        // Decided before the edit, because the same answer also gives the sign for the totals
        // below.
        const bool marcar = T(q, "VIRTUAL") != QLatin1String("T");
        q->Edit();
        F(q, "VIRTUAL").SetAsString(marcar ? QStringLiteral("T") : QStringLiteral("F"));
        q->Post();
        const Currency v = F(q, "VLRCHE").AsCurrency(), e = F(q, "VLRFIN").AsCurrency();
        // Adjusts the existing sums instead of restarting them. With a marked cheque of 100 and an
        // unmarked one of 40, the total goes 100 - 100 + 40 = 40.
        TotalCheques += marcar ? v : -v;
        TotalEfetivo += marcar ? e : -e;
    }
    m_interno = false;
    q->SetRecNo(volta);
    q->EnableControls();
}

bool TdmDepChe::LocalizaCmc7(const QString& digitos)
{
    TZQuery* q = DinCheque;
    if (!q->Active() || digitos.isEmpty())
        return false;
    q->CheckBrowseMode();
    const int c = q->IndiceCampo(QStringLiteral("CDCMC7"));
    // Reads the loaded rows by index without moving the cursor, so a failed search leaves the user
    // on the same row. Record numbers start at 1, hence i + 1 on a hit. The row's value is trimmed
    // but the digits received are not, so the caller must pass them without blanks.
    for (int i = 0; i < q->RecordCount(); ++i)
        if (q->ValorLinha(i, c).toString().trimmed().compare(digitos, Qt::CaseInsensitive) == 0) {
            q->SetRecNo(i + 1);
            Marca(true);
            return true;
        }
    return false;
}

void TdmDepChe::TrocaCliente(const QString& filcli, const QString& codcli)
{
    TZQuery* q = DinCheque;
    if (!Marcada())
        return;
    qrBusca->Close();
    qrBusca->ParamByName(QStringLiteral("FILCLI")).SetValue(filcli);
    qrBusca->ParamByName(QStringLiteral("CODCLI")).SetValue(codcli);
    qrBusca->Open();
    // A client that is not found still has its key written, with an empty name.
    const QString nome = qrBusca->IsEmpty() ? QString() : T(qrBusca, "NOME");
    qrBusca->Close();
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
    F(q, "NOME").SetAsString(nome);
    F(q, "FILCLI").SetAsString(filcli);
    F(q, "CODCLI").SetAsString(codcli);
    q->Post();
}

void TdmDepChe::TrocaFornecedor(const QString& filfor, const QString& seqfor)
{
    TZQuery* q = DinCheque;
    if (!Marcada())
        return;
    QString nome;
    // If either part of the key is missing, the look-up is skipped and the name is written empty.
    if (!filfor.isEmpty() && !seqfor.isEmpty()) {
        qrBusca->Close();
        qrBusca->ParamByName(QStringLiteral("FILCLI")).SetValue(filfor);
        qrBusca->ParamByName(QStringLiteral("CODCLI")).SetValue(seqfor);
        qrBusca->Open();
        nome = qrBusca->IsEmpty() ? QString() : T(qrBusca, "NOME");
        qrBusca->Close();
    }
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
    // Otherwise writing SEQFOR would start the typed-code check and look the supplier up a second
    // time.
    m_interno = true;
    F(q, "FORNECEDOR").SetAsString(nome);
    F(q, "FILFOR").SetAsString(filfor);
    F(q, "SEQFOR").SetAsString(seqfor);
    m_interno = false;
    q->Post();
}

// A supplier code typed into the row: aligned as the search aligns it and looked up among the
// suppliers of the row's branch (the user's branch when none is given); its name fills the
// row. An empty code clears the supplier; an unknown one is refused and the cell goes back.
void TdmDepChe::ConfereFornecedorDigitado(TZField& f)
{
    TZQuery* q = f.DataSet();
    const QString digitado = f.AsString().trimmed();
    m_interno = true;
    // Clears the flag on each way out: the empty code, the unknown supplier and the normal end.
    const auto fim = qScopeGuard([this] { m_interno = false; });
    if (digitado.isEmpty()) {
        f.Clear();
        F(q, "FILFOR").Clear();
        F(q, "FORNECEDOR").Clear();
        return;
    }
    QString filial = T(q, "FILFOR").trimmed();
    if (filial.isEmpty())
        filial = FilialAtual;
    const QString codigo = PreencheEsquerda(digitado, QLatin1Char(' '), 6);
    Fornecedor->Close();
    Fornecedor->ParamByName(QStringLiteral("FILCLI")).SetValue(filial);
    Fornecedor->ParamByName(QStringLiteral("CODCLI")).SetValue(codigo);
    Fornecedor->Open();
    const bool achou = !Fornecedor->IsEmpty();
    const QString nome = achou ? T(Fornecedor, "NOMCLI") : QString();
    Fornecedor->Close();
    // Thrown before any field is written, so the row's branch and supplier name stay as they were.
    if (!achou)
        throw Exception(QStringLiteral("Fornecedor %1/%2 não encontrado! Informe o código de um fornecedor cadastrado.")
                            .arg(filial, digitado));
    f.SetAsString(codigo);
    F(q, "FILFOR").SetAsString(filial);
    F(q, "FORNECEDOR").SetAsString(nome);
}

void TdmDepChe::TrocaPortador(const QString& descob)
{
    TZQuery* q = DinCheque;
    if (!Marcada())
        return;
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
    // Only the description is written here; its validation handler runs AplicaPortador, which
    // fills in the code and type.
    F(q, "DESCOB").SetAsString(descob);
    q->Post();
}

void TdmDepChe::AplicaPortador(const QString& descob)
{
    TZQuery* q = DinCheque;
    // Opened on first use and left open, so later choices search the rows already loaded.
    if (!qrCHR->Active())
        qrCHR->Open();
    if (!qrCHR->Locate(QStringLiteral("DESCOB"), descob))
        return;
    // A locked bearer (after the pre-discount) keeps its code and type: the dataset refuses
    // the write and the description goes back.
    m_interno = true;
    const auto fim = qScopeGuard([this] { m_interno = false; });
    F(q, "PORTAD").SetValue(F(qrCHR, "CODTAB").Value());
    F(q, "TIPCOB").SetAsString(T(qrCHR, "TIPCOB"));
}

QString TdmDepChe::Replica(const QString& campo)
{
    TZQuery* q = DinCheque;
    const QString nome = campo.toUpper();
    if (nome != QLatin1String("TIPCCC") && nome != QLatin1String("PAGAME"))
        return QString();
    q->CheckBrowseMode();
    TZField& f = q->FieldByName(nome);
    if (f.IsNull())
        return QString();
    // Copied before the loop because f follows the cursor and would otherwise show each visited
    // row's own value. A null in the starting row stops the copy earlier, so marked rows are not
    // blanked.
    const QVariant valor = f.Value();
    const int volta = q->RecNo();
    q->DisableControls();
    for (q->First(); !q->Eof(); q->Next())
        if (T(q, "VIRTUAL") == QLatin1String("T")) {
            q->Edit();
            f.SetValue(valor);
            q->Post();
        }
    q->SetRecNo(volta);
    q->EnableControls();
    return QString();
}

QString TdmDepChe::ReplicaPortador()
{
    TZQuery* q = DinCheque;
    q->CheckBrowseMode();
    const QString descob = T(q, "DESCOB"), tipcob = T(q, "TIPCOB");
    const QVariant portad = F(q, "PORTAD").Value();
    // Tested before the blank-type exit, so under action 'G' a row without a bearer type gets this
    // refusal instead of a silent return.
    if (Acao == QLatin1Char('G') && tipcob != QLatin1String("B"))
        return QString::fromUtf8("É necessário escolher um portador que seja bancário. O escolhido não é.");
    if (tipcob.trimmed().isEmpty())
        return QString();
    const int volta = q->RecNo();
    const bool travado = F(q, "PORTAD").ReadOnly;
    // Lifts a lock on the code for the duration of the copy; the state found is put back after the
    // loop.
    F(q, "PORTAD").ReadOnly = false;
    q->DisableControls();
    for (q->First(); !q->Eof(); q->Next())
        if (T(q, "VIRTUAL") == QLatin1String("T")) {
            q->Edit();
            // The description goes first because its handler may write a code and type from qrCHR.
            // The two writes after it then have the last word, and they also cover a description
            // that is not in that list.
            F(q, "DESCOB").SetAsString(descob);
            F(q, "PORTAD").SetValue(portad);
            F(q, "TIPCOB").SetAsString(tipcob);
            q->Post();
        }
    F(q, "PORTAD").ReadOnly = travado;
    q->SetRecNo(volta);
    q->EnableControls();
    return QString();
}

void TdmDepChe::ReplicaFornecedor()
{
    TZQuery* q = DinCheque;
    q->CheckBrowseMode();
    const QString filfor = T(q, "FILFOR"), seqfor = T(q, "SEQFOR"), nome = T(q, "FORNECEDOR");
    // An incomplete supplier key copies nothing, so this method cannot be used to clear the
    // supplier of the marked rows.
    if (filfor.trimmed().isEmpty() || seqfor.trimmed().isEmpty())
        return;
    const int volta = q->RecNo();
    q->DisableControls();
    for (q->First(); !q->Eof(); q->Next())
        if (T(q, "VIRTUAL") == QLatin1String("T")) {
            q->Edit();
            // The key is copied as it stands in the starting row; with the flag on, the supplier
            // table is not queried for each row.
            m_interno = true;
            F(q, "FORNECEDOR").SetAsString(nome);
            F(q, "FILFOR").SetAsString(filfor);
            F(q, "SEQFOR").SetAsString(seqfor);
            m_interno = false;
            q->Post();
        }
    q->SetRecNo(volta);
    q->EnableControls();
}
