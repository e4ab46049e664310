/*
 * Keeps the office hours of a branch as periods counted in minutes of the day, replaces them as a
 * whole and shows the week as a table of marked slots. GravaExpediente builds on LePeriodos, which
 * leaves qrExpediente open on the branch, and calls AtualizaDiasUteis within its own transaction.
 * MostraQuadro fills only the table in memory. One shared instance serves the callers of
 * CriaDmHorasExpediente, and its destructor clears the shared pointer.
 */
#include "zvdhorexp.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmHorasExpediente* dmHorasExpediente = nullptr;

// Builds the instance on the first call and returns the same one afterwards. Once that instance is
// destroyed, the next call builds another.
TdmHorasExpediente* CriaDmHorasExpediente()
{
    if (!dmHorasExpediente)
        dmHorasExpediente = new TdmHorasExpediente();
    return dmHorasExpediente;
}

static TRegistraCriacaoInicial s_registro(400, "dmHorasExpediente", [](QObject*) -> QObject* { return CriaDmHorasExpediente(); });

TdmHorasExpediente::TdmHorasExpediente(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmHorasExpediente"));
    qrExpediente = new TZQuery(nullptr, this);
    qrExpediente->Name = QStringLiteral("qrExpediente");
    qrExpediente->SQL().SetText(QStringLiteral("SELECT CODFIL, SEQUEN, DIASEM, HORINI, HORFIM\n"
                                               "  FROM ZV_EXP\n"
                                               " WHERE CODFIL = :FILIAL\n"
                                               " ORDER BY DIASEM, HORINI"));
    qrExpediente->CachedUpdates = true;
    upExpediente = new TZELVARUpdateSQL(this);
    const QString chave = QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN");
    upExpediente->SetSQL(ukModify, {QStringLiteral("UPDATE ZV_EXP SET CODFIL = :CODFIL, SEQUEN = :SEQUEN, DIASEM = :DIASEM, "
                                                   "HORINI = :HORINI, HORFIM = :HORFIM"),
                                    chave});
    upExpediente->SetSQL(ukInsert, {QStringLiteral("INSERT INTO ZV_EXP (CODFIL, SEQUEN, DIASEM, HORINI, HORFIM)"),
                                    QStringLiteral(" VALUES (:CODFIL, :SEQUEN, :DIASEM, :HORINI, :HORFIM)")});
    upExpediente->SetSQL(ukDelete, {QStringLiteral("DELETE FROM ZV_EXP"), chave});
    qrExpediente->SetUpdateObject(upExpediente);
    qrCoerencia = new TZQuery(nullptr, this);
    qrCoerencia->Name = QStringLiteral("qrCoerencia");
    qrDiasUteis = new TZQuery(nullptr, this);
    qrDiasUteis->Name = QStringLiteral("qrDiasUteis");
    vtHoras = new TVirtualTable(this);
    vtHoras->Name = QStringLiteral("vtHoras");
    vtHoras->AdicionaCampo(QStringLiteral("HORARIO"), QMetaType::QString, 20);
    for (int d = 1; d <= 7; ++d)
        vtHoras->AdicionaCampo(QStringLiteral("D%1").arg(d), QMetaType::QString, 1);
}

TdmHorasExpediente::~TdmHorasExpediente()
{
    // Only the shared instance clears the pointer, so destroying a separately made object does not
    // disturb it.
    if (dmHorasExpediente == this)
        dmHorasExpediente = nullptr;
}

// The database returns the remainder of each start and end by the slot length, and one remainder
// above zero is enough for false. With 30 minutes, a period from 480 to 720 leaves 0 and 0 and
// passes; one from 490 to 720 leaves 10 and fails. A branch with no periods passes. The length is
// a divisor, so it must not be zero.
bool TdmHorasExpediente::DivisaoCoerente(const QString& filial, int minutos)
{
    // The length is a whole number of the window's own (never typed text).
    const QString l = QString::number(minutos);
    qrCoerencia->Close();
    // An end at 1439, the last minute of the day, is tested as 1440: with slots of 60 that leaves
    // 0, where 1439 itself would leave 59.
    qrCoerencia->SQL().SetText(QStringLiteral("SELECT MOD(HORINI,") + l + QStringLiteral(") AS DIVINI,\n")
                               + QStringLiteral("       CASE WHEN HORFIM <> 1439 THEN MOD(HORFIM,") + l
                               + QStringLiteral(") ELSE MOD((HORFIM+1),") + l + QStringLiteral(") END AS DIVFIM\n")
                               + QStringLiteral("  FROM ZV_EXP\n WHERE CODFIL = :FILIAL"));
    qrCoerencia->ParamByName(QStringLiteral("FILIAL")).SetValue(filial);
    qrCoerencia->Open();
    bool coerente = true;
    for (qrCoerencia->First(); !qrCoerencia->Eof() && coerente; qrCoerencia->Next())
        coerente = qrCoerencia->FieldByName(QStringLiteral("DIVINI")).AsInteger() <= 0
                   && qrCoerencia->FieldByName(QStringLiteral("DIVFIM")).AsInteger() <= 0;
    qrCoerencia->Close();
    return coerente;
}

QVector<TPeriodoExpediente> TdmHorasExpediente::LePeriodos(const QString& filial)
{
    TZQuery* q = qrExpediente;
    // Changes still cached from an earlier use are dropped, so that the list holds only what the
    // new reading brings.
    if (q->Active())
        q->CancelUpdates();
    q->Close();
    q->ParamByName(QStringLiteral("FILIAL")).SetValue(filial);
    q->Open();
    QVector<TPeriodoExpediente> r;
    for (q->First(); !q->Eof(); q->Next())
        r.append({int(q->FieldByName(QStringLiteral("DIASEM")).AsInteger()), int(q->FieldByName(QStringLiteral("HORINI")).AsInteger()),
                  int(q->FieldByName(QStringLiteral("HORFIM")).AsInteger())});
    return r;
}

// The replacement is prepared in the cache and reaches the database only at ApplyUpdates. An empty
// list of periods leaves the branch with no office hours.
void TdmHorasExpediente::GravaExpediente(const QString& filial, const QVector<TPeriodoExpediente>& periodos)
{
    TZQuery* q = qrExpediente;
    LePeriodos(filial);
    try {
        // Every stored period of the branch goes; the marked runs come in its place.
        while (!q->IsEmpty()) {
            // Each deletion shortens the list, so the loop goes back to the first row until none
            // is left.
            q->First();
            q->Delete();
        }
        for (const TPeriodoExpediente& p : periodos) {
            q->Append();
            q->FieldByName(QStringLiteral("CODFIL")).SetValue(filial);
            q->FieldByName(QStringLiteral("DIASEM")).SetValue(p.diaSemana);
            q->FieldByName(QStringLiteral("HORINI")).SetValue(p.horaInicio);
            q->FieldByName(QStringLiteral("HORFIM")).SetValue(p.horaFim);
            q->Post();
        }
        TTransacaoEscopo transacao(q->Connection());
        q->ApplyUpdates();
        // It runs after ApplyUpdates, when the new periods have been sent, and before Commit, so
        // that an error here also undoes the periods.
        AtualizaDiasUteis(filial);
        transacao.Commit();
        q->CommitUpdates();
    } catch (...) {
        // The transaction object belongs to the try block, so it has already been destroyed when
        // this handler starts. What remains is to clear the cache, cancelling an unfinished row
        // first.
        if (q->Active()) {
            if (q->State() != TZDataSetState::dsBrowse)
                q->Cancel();
            q->CancelUpdates();
        }
        throw;
    }
}

void TdmHorasExpediente::AtualizaDiasUteis(const QString& filial)
{
    qrDiasUteis->Close();
    qrDiasUteis->SQL().SetText(MontaExecucaoFuncao(QStringLiteral("InsereDiasUteisFilial(:FILIAL)")));
    qrDiasUteis->ParamByName(QStringLiteral("FILIAL")).SetValue(filial);
    qrDiasUteis->ExecSQL();
}

void TdmHorasExpediente::MostraQuadro(const TQuadroExpediente& quadro)
{
    TVirtualTable* v = vtHoras;
    v->DisableControls();
    v->Close();
    v->Open();
    for (int linha = 1; linha <= quadro.Linhas(); ++linha) {
        v->Append();
        // Only marked slots write their day field; the others leave it unset.
        v->FieldByName(QStringLiteral("HORARIO")).SetValue(quadro.Rotulo(linha));
        for (int d = 1; d <= 7; ++d)
            if (quadro.Marcado(linha, d))
                v->FieldByName(QStringLiteral("D%1").arg(d)).SetValue(QStringLiteral("M"));
        v->Post();
    }
    v->First();
    v->EnableControls();
}

void TdmHorasExpediente::Fecha()
{
    if (qrExpediente->Active()) {
        if (qrExpediente->State() != TZDataSetState::dsBrowse)
            qrExpediente->Cancel();
        qrExpediente->CancelUpdates();
    }
    qrExpediente->Close();
    vtHoras->Close();
}
