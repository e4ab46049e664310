/*
 * Searches failed transactions in ZV_LCF, records what the user decides about them and runs the
 * scheduled scripts. Pesquisa fills qrDin_LCF, and the later steps walk that same open list, so it
 * must stay open from the search to the end of the apply. GravaDecisoes has to come before
 * ExecutaProgramados, because it sets the FLGPRO flags that the run looks for. The decisions are
 * saved all together, while each script's outcome is saved alone, so one failing script leaves the
 * others' results in place.
 */
#include "ZVDMANUT.h"

#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUMANUT.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

#include <QMetaType>

TdmManutencaoScripts* dmManutencaoScripts = nullptr;

TdmManutencaoScripts* CriaDmManutencaoScripts()
{
    if (!dmManutencaoScripts)
        dmManutencaoScripts = new TdmManutencaoScripts();
    return dmManutencaoScripts;
}

// Made at start-up and kept for the whole run; its queries take the session's connection
// when they run.
static TRegistraCriacaoInicial s_registro(900, "dmManutencaoScripts", [](QObject*) -> QObject* { return CriaDmManutencaoScripts(); });

namespace {
inline QString N(const char* t) { return QString::fromUtf8(t); }
const QString TituloLog = QStringLiteral("Manutencao de Scripts");
const QString QuebraLinha = QStringLiteral("\r\n");

TZQuery* NovaQuery(QObject* dono, const char* nome)
{
    auto* q = new TZQuery(nullptr, dono);
    q->Name = QString::fromUtf8(nome);
    return q;
}

// The first flag that is not null decides, so the order of the WHEN lines is a priority. A row
// with both FLGEST and FLGPRO set counts as ABERTO, and a row with none of the four is EXECUTADO,
// without FLGEXE being looked at. DecisaoScript compares these exact words.
QString EstadoCalculado()
{
    return N("CAST(CASE WHEN LCF.FLGEST IS NOT NULL THEN 'ABERTO'"
             " WHEN LCF.FLGHIS IS NOT NULL THEN 'HISTORICO'"
             " WHEN LCF.FLGCAN IS NOT NULL THEN 'CANCELADO'"
             " WHEN LCF.FLGPRO IS NOT NULL THEN 'PROGRAMADO'"
             " ELSE 'EXECUTADO' END AS VARCHAR(40)) AS ESTADO");
}

// The SEQUEN of the log: trimmed and right-aligned in 10 characters.
QString SequenLog(const QString& sequen) { return sequen.trimmed().rightJustified(10, QLatin1Char(' ')); }
}  // namespace

// Commas become points before the check, so "12,50" is read as 12.50. "1.234,56" turns into
// "1.234.56", has two points and is refused, which means thousands separators are not accepted.
// Blank text answers true with temValor false, so callers must test temValor before using valor.
bool LeValorOperacao(const QString& texto, bool& temValor, Currency& valor)
{
    const QString t = QString(texto).replace(QLatin1Char(','), QLatin1Char('.')).trimmed();
    temValor = !t.isEmpty();
    if (!temValor)
        return true;
    if (t.count(QLatin1Char('.')) > 1)
        return false;
    return Currency::Converte(t, valor);
}

// Programar works as a switch: an ABERTO row becomes scheduled and a PROGRAMADO row goes back to
// open. Cancelar acts on ABERTO only. Any other pair, including every state under Verificar,
// returns no flags.
TDecisaoScript DecisaoScript(const QString& estado, TAcaoScript acao)
{
    TDecisaoScript d;
    // A null variant clears the column when it is written. EstadoCalculado tests for null, so the
    // old flag has to be emptied for the new state to show.
    const QVariant limpa;
    if (estado == QLatin1String("ABERTO") && acao == TAcaoScript::Cancelar)
        d.flags = {{N("FLGCAN"), N("T")}, {N("FLGEST"), limpa}};
    else if (estado == QLatin1String("ABERTO") && acao == TAcaoScript::Programar)
        d.flags = {{N("FLGPRO"), N("T")}, {N("FLGEST"), limpa}};
    else if (estado == QLatin1String("PROGRAMADO") && acao == TAcaoScript::Programar)
        d.flags = {{N("FLGEST"), N("T")}, {N("FLGPRO"), limpa}};
    return d;
}

QString TextoResumoAplicacao(int invalidos, int validos, int erros)
{
    QString t = QString::number(invalidos) + N("- script(s) inválido(s).") + QuebraLinha + QString::number(validos)
        + N("- script(s) válido(s).");
    if (erros > 0)
        t += QuebraLinha + QString::number(erros) + N("- erro(s) no processamento.");
    return t;
}

int PermissaoAcaoScript(TAcaoScript acao)
{
    switch (acao) {
    case TAcaoScript::Verificar: return 118;
    case TAcaoScript::Cancelar: return 119;
    case TAcaoScript::Programar: return 120;
    default: return 0;
    }
}

// A cancelled row is reopened only if it has no entry in TL_LCF, is recent enough for the 120-day
// limit and has no matching row in ZV_LID. The log test leaves alone the rows whose script was
// changed through this module, since GravaDecisoes logs those edits.
QString SqlDesfazCancelamentos(uint8_t tipoBanco)
{
    // On Oracle the comparison function is called with its qualifier, on other databases by its
    // bare name.
    const QString equal = tipoBanco == tbOracle ? N("DIZOZEZU.Equal") : N("Equal");
    QStringList l;
    l << N("UPDATE ZV_LCF LCF SET FLGEST = 'T', FLGCAN = NULL")
      << N(" WHERE LCF.FLGCAN = 'T'")
      << N("   AND NOT EXISTS (SELECT 1 FROM TL_LCF LLCF WHERE LLCF.CODFIL = LCF.CODFIL AND LLCF.SEQUEN = LCF.SEQUEN)")
      << N("   AND LCF.DATHOR >= ADD_DAY(TRUNC(Agora()),-120)");
    // PostgreSQL gets one more condition, so fewer rows qualify there.
    if (tipoBanco == tbPostgreSQL)
        l << N("   AND LCF.MSGERR LIKE '%Script já processado.%'");
    // The parenthesis opened here stays open through the loop below and is closed on the last line
    // added. A condition placed after that closing would apply to the UPDATE instead of the
    // subquery.
    l << N("   AND NOT EXISTS (SELECT 1 FROM ZV_LID LID")
      << N("                    WHERE LID.CODFIL = LCF.CODFIL AND LID.NUMECF = LCF.NUMECF")
      << N("                      AND LID.DATHOR = LCF.DATHOR AND LID.CUPFIS = LCF.CUPFIS AND LID.DATFIS = LCF.DATFIS");
    // Each name adds one comparison to the subquery; "BUILD" gives AND Equal(LID.BUILD, LCF.BUILD)
    // = 1. All of them must hold for a ZV_LID row to count as the same operation and keep the
    // script cancelled.
    static const char* const iguais[] = {"TRN_ID", "TIPOPE", "CODSER", "VLROPE", "VERSAO", "RELEAS", "VERBAS", "BUILD", "CONCCF",
                                         "CONGNF", "CONGRG", "CONCDC", "TIPDOC", "CONCOO", "FILPED", "TIPPED", "NUMPED"};
    for (const char* c : iguais)
        l << QStringLiteral("                      AND %1(LID.%2, LCF.%2) = 1").arg(equal, N(c));
    l.last() += N(")");
    return l.join(N("\n"));
}

void DesfazCancelamentosAutomaticos()
{
    TZQuery* lista = CriaDmManutencaoScripts()->qrDin_LCF;
    TZConnection* con = lista->Connection();
    try {
        // The scope lives inside the try block, so it has already ended when the message box opens
        // and waits for the user.
        TTransacaoEscopo t(con);
        con->ExecSQL(SqlDesfazCancelamentos(ObtemTipoBanco()));
        t.Commit();
    } catch (const std::exception& e) {
        MostraMensagem(N("Erro ao desfazer cancelamentos automáticos [PK_LID].") + QuebraLinha + MensagemExcecao(e), N("Erro"), 0);
    }
}

TdmManutencaoScripts::TdmManutencaoScripts(QObject* owner) : QObject(owner)
{
    setObjectName(N("dmManutencaoScripts"));
    qrDin_LCF = NovaQuery(this, "qrDin_LCF");
    qrDin_LCF->CachedUpdates = true;
    // SEQUEN alone does not identify a row; the updates in this module use CODFIL and SEQUEN
    // together.
    qrDin_LCF->KeyFields = N("CODFIL;SEQUEN");
    qrDin_LCF->AdicionaCampoMemoria(N("FLAG"), QMetaType::QString, N("T"), 1);
    up_LCF = new TZELVARUpdateSQL(this);
    // MSGERR is left out on purpose of this statement's column list: an edited script is written
    // by GravaDecisoes with its own UPDATE, so ApplyUpdates saves the flags and VLROPE only.
    up_LCF->ModifySQL().Assign({N("UPDATE ZV_LCF SET FLGEST = :FLGEST, FLGHIS = :FLGHIS, FLGPRO = :FLGPRO,"),
                                N("       FLGCAN = :FLGCAN, FLGEXE = :FLGEXE, VLROPE = :VLROPE"),
                                N(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    qrDin_LCF->SetUpdateObject(up_LCF);

    qrDin_Log = NovaQuery(this, "qrDin_Log");
    qrDin_Log->CachedUpdates = true;
    up_Log = new TZELVARUpdateSQL(this);
    // DATOPE is the server's date and time of the change.
    up_Log->InsertSQL().Assign({N("INSERT INTO TL_LCF (CODFIL, SEQUEN, DATOPE, FILUSU, CODUSU, MSGLOG)"),
                                N("VALUES (:CODFIL, :SEQUEN, AGORA(), :FILUSU, :CODUSU, :MSGLOG)")});
    qrDin_Log->SetUpdateObject(up_Log);

    qrTipOpe = NovaQuery(this, "qrTipOpe");
    qrTipOpe->SQL().Add(N("SELECT DISTINCT TIPOPE FROM ZV_LCF WHERE TIPOPE IS NOT NULL ORDER BY TIPOPE"));
    qrDin_SalvaSQL = NovaQuery(this, "qrDin_SalvaSQL");
    qrValidaDiafec = NovaQuery(this, "qrValidaDiafec");
    qrLid = NovaQuery(this, "qrLid");
    Instrucao = NovaQuery(this, "Instrucao");
    // With parameter checking off, a colon inside a script's text is not taken for a parameter.
    Instrucao->ParamCheck = false;
}

TdmManutencaoScripts::~TdmManutencaoScripts()
{
    if (dmManutencaoScripts == this)
        dmManutencaoScripts = nullptr;
}

// Works in two passes: the SQL text is completed first, then the values are bound, because the
// parameters exist only once the text names them. Each filter therefore has two places to keep in
// step, the condition and its value.
void TdmManutencaoScripts::Pesquisa(const TFiltroScripts& f)
{
    // The log shows the current row of the list, so it is closed before that row goes away.
    qrDin_Log->Close();
    qrDin_LCF->Close();
    TZStrings& s = qrDin_LCF->SQL();
    s.Clear();
    s.Add(N("SELECT ") + EstadoCalculado() + N(","));
    s.Add(N("       LCF.CODFIL, LCF.SEQUEN, LCF.NUMECF, LCF.TRN_ID, LCF.DATHOR, LCF.CODSER, LCF.CUPFIS, LCF.TIPOPE,"));
    s.Add(N("       LCF.VLROPE, LCF.CODERR, ")
          + (ObtemTipoBanco() == tbPostgreSQL ? N("CAST(MSGERR as VARCHAR(5000000)) as MSGERR") : N("LCF.MSGERR")) + N(","));
    s.Add(N("       LCF.FLGEST, LCF.FLGHIS, LCF.FLGCAN, LCF.FLGPRO, LCF.FLGEXE, LCF.FILUSU, LCF.CODUSU, LCF.ATU_EM,"));
    s.Add(N("       LCF.VERSAO, LCF.RELEAS, LCF.VERBAS, LCF.BUILD, LCF.CONGNF, LCF.CONGRG, LCF.CONCDC, LCF.CONCOO,"));
    s.Add(N("       LCF.CONCCF, LCF.TIPDOC, LCF.FILPED, LCF.TIPPED, LCF.NUMPED, LCF.DATFIS, LCF.SISORI"));
    s.Add(N("  FROM ZV_LCF LCF"));
    // The always-true condition lets every filter below start with AND, whichever of them are
    // present.
    s.Add(N(" WHERE 1=1"));
    // Name and value pairs of the text filters wait here until the SQL is complete. A blank field
    // adds neither a condition nor a pair.
    QVector<QPair<QString, QString>> textos;
    if (!f.filial.trimmed().isEmpty()) {
        s.Add(N("  AND CODFIL = :CODFIL "));
        textos.append({N("CODFIL"), f.filial});
    }
    if (!f.serie.trimmed().isEmpty()) {
        s.Add(N("  AND CODSER = :CODSER "));
        textos.append({N("CODSER"), f.serie});
    }
    if (!f.ecf.trimmed().isEmpty()) {
        s.Add(N("  AND NUMECF = :NUMECF "));
        textos.append({N("NUMECF"), f.ecf});
    }
    if (!f.documento.trimmed().isEmpty()) {
        s.Add(N("  AND CUPFIS = :CUPFIS "));
        textos.append({N("CUPFIS"), f.documento});
    }
    if (f.temValor)
        s.Add(N("  AND VLROPE = :VLROPE "));
    // The period enters as text built by MontaPeriodoDatas, so there is no parameter to bind for
    // it later.
    if (f.datas)
        s.Add(N("  AND ") + MontaPeriodoDatas(N("DATHOR"), f.inicio, f.fim));
    // The list is narrowed to rows the action can change, matching DecisaoScript: open ones for
    // Cancelar, open or scheduled ones for Programar. Other actions list every state.
    if (f.acao == TAcaoScript::Cancelar)
        s.Add(N("  AND FLGEST = 'T'  "));
    else if (f.acao == TAcaoScript::Programar)
        s.Add(N("  AND (FLGEST = 'T' OR FLGPRO = 'T')"));
    if (f.tipo)
        s.Add(N("  AND (TIPOPE = :TIPOPE)"));
    s.Add(N("  AND SISORI = 'C'"));
    static const char* const ordens[] = {"DATHOR", "CODFIL", "CODSER", "CUPFIS"};
    // The index picks from fixed column names, so 2 sorts by CODSER. A value outside 0 to 3, such
    // as the default -1, leaves the order to the database.
    if (f.ordem >= 0 && f.ordem < 4)
        s.Add(N("ORDER BY ") + N(ordens[f.ordem]));
    for (const auto& [nome, valor] : textos)
        qrDin_LCF->ParamByName(nome).SetValue(valor);
    if (f.temValor)
        qrDin_LCF->ParamByName(N("VLROPE")).SetValue(f.valor.ParaVariant());
    if (f.tipo)
        qrDin_LCF->ParamByName(N("TIPOPE")).SetValue(f.tipoOperacao);
    qrDin_LCF->Open();
    if (TZField* v = qrDin_LCF->FindField(N("VLROPE")))
        v->DisplayFormat = N("#,##0.00");
}

void TdmManutencaoScripts::AbreLog(bool recentes)
{
    qrDin_Log->Close();
    TZStrings& s = qrDin_Log->SQL();
    s.Clear();
    s.Add(N("SELECT *"));
    s.Add(N("FROM TL_LCF LLCF LEFT JOIN ZV_UID IDU ON IDU.CODUID = LLCF.CODUID"));
    s.Add(N("WHERE LLCF.SEQUEN = :SEQUEN"));
    if (recentes)
        s.Add(N("ORDER BY LLCF.DATOPE DESC"));
    // Without a current row there is nothing to look up, so the log stays closed with its SQL
    // already set.
    if (!qrDin_LCF->Active() || qrDin_LCF->IsEmpty())
        return;
    qrDin_Log->ParamByName(N("SEQUEN")).SetValue(qrDin_LCF->FieldByName(N("SEQUEN")).AsString());
    qrDin_Log->Open();
}

void TdmManutencaoScripts::FechaLista()
{
    qrDin_Log->Close();
    // Flags and edits that were never applied are dropped here, without being written.
    if (qrDin_LCF->Active() && qrDin_LCF->UpdatesPending())
        qrDin_LCF->CancelUpdates();
    qrDin_LCF->Close();
}

// Walks the whole list once. Flag changes are only posted to the cache during the walk, while log
// rows and edited scripts go to the database at once; ApplyUpdates then sends the flags inside the
// same transaction. Any exception leaves the scope without Commit, and the caller gets false with
// the text in erro.
bool TdmManutencaoScripts::GravaDecisoes(TAcaoScript acao, QString& erro)
{
    TZConnection* con = qrDin_LCF->Connection();
    try {
        TTransacaoEscopo t(con);
        for (qrDin_LCF->First(); !qrDin_LCF->Eof(); qrDin_LCF->Next()) {
            TZField& script = qrDin_LCF->FieldByName(N("MSGERR"));
            // An edit is recognised by comparing the text with the value originally read, so
            // typing a change and undoing it counts as no edit.
            const bool editado = script.AsString() != script.OldValue().toString();
            // The decision applies to ticked rows only; an edit is logged and kept on every row
            // (a scheduled row runs its edited text even when unticked).
            const TDecisaoScript d = qrDin_LCF->FieldByName(N("FLAG")).AsString() == QLatin1String("T")
                ? DecisaoScript(qrDin_LCF->FieldByName(N("ESTADO")).AsString(), acao)
                : TDecisaoScript();
            if (d.Muda()) {
                qrDin_LCF->Edit();
                for (auto it = d.flags.cbegin(); it != d.flags.cend(); ++it)
                    qrDin_LCF->FieldByName(it.key()).SetValue(it.value());
                qrDin_LCF->Post();
            }
            if (!editado)
                continue;
            const QString codfil = qrDin_LCF->FieldByName(N("CODFIL")).AsString();
            const QString sequen = qrDin_LCF->FieldByName(N("SEQUEN")).AsString();
            // The INSERT of up_Log is executed directly, so qrDin_Log does not have to be open or
            // gain a row.
            TZQuery& log = up_Log->Query(ukInsert);
            log.ParamByName(N("CODFIL")).SetValue(codfil);
            // The log takes the padded form: "1234" is stored with six spaces in front. The UPDATE
            // of ZV_LCF further down uses the value exactly as the list holds it.
            log.ParamByName(N("SEQUEN")).SetValue(SequenLog(sequen));
            log.ParamByName(N("FILUSU")).SetValue(qrDin_LCF->FieldByName(N("FILUSU")).Value());
            log.ParamByName(N("CODUSU")).SetValue(qrDin_LCF->FieldByName(N("CODUSU")).Value());
            // The log keeps the text just as the user left it, whereas the row itself receives it
            // after RemoveComentariosSql.
            log.ParamByName(N("MSGLOG")).SetAsMemo(script.AsString());
            log.ExecSQL();
            qrDin_SalvaSQL->SQL().Assign({N("UPDATE ZV_LCF SET MSGERR = :msgerr"), N(" WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN")});
            qrDin_SalvaSQL->ParamByName(N("msgerr")).SetAsMemo(RemoveComentariosSql(script.AsString()));
            qrDin_SalvaSQL->ParamByName(N("CODFIL")).SetValue(codfil);
            qrDin_SalvaSQL->ParamByName(N("SEQUEN")).SetValue(sequen);
            qrDin_SalvaSQL->ExecSQL();
        }
        qrDin_LCF->ApplyUpdates();
        t.Commit();
        // The cache is told that its changes are saved only after the database commit succeeded.
        // Doing it earlier would lose the pending flags if Commit failed.
        qrDin_LCF->CommitUpdates();
        return true;
    } catch (const std::exception& e) {
        erro = MensagemExcecao(e);
        GravaLogErro(erro, TituloLog, N("0"));
        return false;
    }
}

// An empty resultado means the script worked; any text is its error. Works on the current row of
// qrDin_LCF, so the caller must not move the list between running the script and this call.
void TdmManutencaoScripts::RegistraResultado(const QString& script, const QString& resultado, TResumoExecucao& resumo)
{
    TZConnection* con = qrDin_LCF->Connection();
    TTransacaoEscopo t(con);
    const QString codfil = qrDin_LCF->FieldByName(N("CODFIL")).AsString();
    const QString sequen = qrDin_LCF->FieldByName(N("SEQUEN")).AsString();
    if (!resultado.isEmpty()) {
        // A failed script goes back to open and loses its schedule, so it is not run again until
        // someone schedules it once more.
        qrDin_SalvaSQL->SQL().Assign({N("UPDATE ZV_LCF SET FLGPRO = NULL, FLGEST = 'T', MSGERR = :MSGERR"),
                                      N(" WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN")});
        // The error is appended below the script in the same column, so the user sees both when
        // the row is listed again.
        qrDin_SalvaSQL->ParamByName(N("MSGERR")).SetAsMemo(script + N(" ") + QuebraLinha + resultado);
    } else {
        // With FLGPRO cleared and only FLGEXE set, the next search shows the row as EXECUTADO.
        qrDin_SalvaSQL->SQL().Assign({N("UPDATE ZV_LCF SET FLGPRO = NULL, FLGEXE = 'T'"),
                                      N(" WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN")});
    }
    qrDin_SalvaSQL->ParamByName(N("CODFIL")).SetValue(codfil);
    qrDin_SalvaSQL->ParamByName(N("SEQUEN")).SetValue(sequen);
    qrDin_SalvaSQL->ExecSQL();
    const QString tipo = qrDin_LCF->FieldByName(N("TIPOPE")).AsString().trimmed();
    // After a successful script of these three types, the rows of TR_ECF for the same CODFIL and
    // NUMECF whose DIAFEC is null are marked 'X'. Rows that already hold a value keep it. This
    // shares the transaction of the flag update, so both are saved or neither is.
    if (resultado.isEmpty()
        && (tipo == QLatin1String("VEN") || tipo == QLatin1String("CAN") || tipo == QLatin1String("FECHAECF"))) {
        qrValidaDiafec->SQL().Assign({N("UPDATE TR_ECF SET DIAFEC = 'X' "), N(" WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF"),
                                      N("  AND DIAFEC IS NULL  ")});
        qrValidaDiafec->ParamByName(N("CODFIL")).SetValue(codfil);
        qrValidaDiafec->ParamByName(N("NUMECF")).SetValue(qrDin_LCF->FieldByName(N("NUMECF")).AsString());
        qrValidaDiafec->ExecSQL();
    }
    t.Commit();
    // Counting waits for the commit. If saving fails, the exception reaches ExecutaProgramados and
    // the script is counted once, under erros.
    if (resultado.isEmpty())
        ++resumo.validos;
    else
        ++resumo.invalidos;
}

// Reads FLGPRO from the list in memory, so it sees the flags GravaDecisoes has just set without a
// new search. A row that was already scheduled and left unticked runs too, while a ticked one that
// the switch reopened does not.
TResumoExecucao TdmManutencaoScripts::ExecutaProgramados()
{
    TResumoExecucao resumo;
    for (qrDin_LCF->First(); !qrDin_LCF->Eof(); qrDin_LCF->Next()) {
        if (qrDin_LCF->FieldByName(N("FLGPRO")).AsString() != QLatin1String("T"))
            continue;
        // The try block covers a single row, so an exception is counted and logged and the loop
        // moves on to the next script.
        try {
            const QString script = qrDin_LCF->FieldByName(N("MSGERR")).AsString();
            QString resultado;
            ExecutaScript(script, resultado);
            RegistraResultado(script, resultado, resumo);
        } catch (const std::exception& e) {
            ++resumo.erros;
            // The running error count goes along as the last argument, so the third failure is
            // logged with "3".
            GravaLogErro(MensagemExcecao(e), TituloLog, QString::number(resumo.erros));
        }
    }
    return resumo;
}
