/*
 * Holds the queries of the customer questionnaire and builds the text of the one that picks the
 * questions. The constructor creates the datasets on one connection; a method then closes its
 * dataset, sets the parameters and opens it again, so a dataset keeps the result of the last call.
 * MaximoPerguntas gives the limit in the form AbrePerguntas expects, and MontaConsultaPerguntas
 * turns it and the interview into SQL. Answers gather in the cache of qrRespCli after
 * AbreRespostasCliente and go to the database in GravaRespostas.
 */
#include "ZVDRESQ.h"

#include <algorithm>

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"

TdmRespQuest* dmRespQuest = nullptr;

// Returns the shared module, built on the first call with the default connection and no owner. If
// that instance is destroyed, the destructor clears dmRespQuest and the next call builds a new
// one.
TdmRespQuest* CriaDmRespQuest()
{
    if (!dmRespQuest)
        dmRespQuest = new TdmRespQuest();
    return dmRespQuest;
}

// Registered during static initialisation. The lambda drops the owner it receives, so the module
// made here has no Qt parent.
static TRegistraCriacaoInicial s_registro(311, "dmRespQuest", [](QObject*) -> QObject* { return CriaDmRespQuest(); });

namespace {
// The questionnaire's column of each point-of-contact flag (the second flag selects none).
const char* const ColunasContato[] = {"REGMKT", nullptr, "REGPRE", "REGVEN", "REGCLI", "REGSAC", "REGWOR"};
} // namespace

void MontaConsultaPerguntas(TZQuery* query, const TEntrevistaQuestionario& e, int maxPer)
{
    // The text is rebuilt for each interview because the number of conditions depends on its
    // flags. The query has to be closed before and opened after, as AbrePerguntas does.
    TSqlAdd s = TSqlAdd::CreateQuery(query);
    s.AdicionaLinha(QStringLiteral("SELECT QUE.FILQUE, QUE.CODQUE, QUE.TITQUE, QUE.REGCLI, QUE.REGVEN, QUE.REGPRE, QUE.REGMKT,"));
    s.AdicionaLinha(QStringLiteral("       QUE.REGSAC, QUE.REGWOR, QUE.AVISTA, PER.FILPER, PER.CODPER, PER.TITPER, PER.MSGPER,"));
    s.AdicionaLinha(QStringLiteral("       PER.OBSPER, RES.FILCLI, RES.CODCLI, QUE.PRIPER AS PRIQUE, PER.PRIPER, PER.FORREP,"));
    s.AdicionaLinha(QStringLiteral("       IQU.NUMIQV"));
    s.AdicionaLinha(QStringLiteral("  FROM ZV_PER PER"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_IQU IQU ON IQU.FILPER = PER.FILPER AND IQU.CODPER = PER.CODPER"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_QUE QUE ON QUE.FILQUE = IQU.FILQUE AND QUE.CODQUE = IQU.CODQUE"));
    // The customer's last answer to each question (its day).
    s.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN (SELECT R.FILCLI, R.CODCLI, R.FILPER, R.CODPER, TRUNC(MAX(R.DATHOR)) AS DATHOR"));
    s.AdicionaLinha(QStringLiteral("                     FROM ZV_RES R"));
    s.AdicionaLinha(QStringLiteral("                    WHERE R.FILCLI = %1 AND R.CODCLI = %2")
                        .arg(QuotedStr(e.filcli), QuotedStr(e.codcli)));
    // The grouping gives one row per question, so a question answered several times is not
    // repeated by the join. A question without answers keeps its row, with the RES columns null.
    s.AdicionaLinha(QStringLiteral("                    GROUP BY R.FILCLI, R.CODCLI, R.FILPER, R.CODPER) RES"));
    s.AdicionaLinha(QStringLiteral("    ON RES.FILPER = PER.FILPER AND RES.CODPER = PER.CODPER"));
    // Found when the answer is the generic consumer's.
    s.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN ZV_CFG CFG ON CFG.VC_FILCLI = RES.FILCLI AND CFG.VC_CODCLI = RES.CODCLI"));
    s.AdicionaLinha(QStringLiteral(" WHERE PER.SIGNAT >= 0"));
    s.AdicionaLinha(QStringLiteral("   AND TRUNC(AGORA()) BETWEEN QUE.DATINI AND QUE.DATFIM"));
    // The flags are taken by position, so ColunasContato has to keep their order. Each marked flag
    // adds its own AND: flags 0 and 2 marked require both REGMKT and REGPRE at 'T', and with no
    // flag marked nothing is filtered here.
    for (int i = 0; i < int(std::size(ColunasContato)); ++i)
        s.AdicionaLinhaSe(QStringLiteral("   AND QUE.%1 = 'T'").arg(QLatin1String(ColunasContato[i])),
                          ColunasContato[i] && e.Marcado(i));
    // Repetition: once (1), by period (2), else every time. A periodic question comes back
    // when the months since its last answer exceed the period (days as a share of the
    // current month).
    s.AdicionaLinha(QStringLiteral("   AND (PER.REPETE IS NULL OR PER.REPETE NOT IN (1, 2) OR RES.DATHOR IS NULL"));
    // In a 30-day month PERIOD 0 gives 15 / 30 = 0.5 month and PERIOD 1 gives 7 / 30, about 0.23.
    // The cast turns the day text into a number for the division. A PERIOD outside 0 to 6 makes
    // the CASE null, so that question does not come back once answered.
    s.AdicionaLinha(QStringLiteral("        OR (PER.REPETE = 2 AND MONTHS_BETWEEN(TRUNC(AGORA()), RES.DATHOR) >"));
    s.AdicionaLinha(QStringLiteral("            CASE PER.PERIOD WHEN 0 THEN 15 / CAST(TO_CHAR(LAST_DAY(AGORA()), 'DD') AS NUMERIC)"));
    s.AdicionaLinha(QStringLiteral("                            WHEN 1 THEN 7 / CAST(TO_CHAR(LAST_DAY(AGORA()), 'DD') AS NUMERIC)"));
    s.AdicionaLinha(QStringLiteral("                            WHEN 2 THEN 1 WHEN 3 THEN 2 WHEN 4 THEN 3 WHEN 5 THEN 6 WHEN 6 THEN 12 END))"));
    s.AdicionaLinha(QStringLiteral("   AND (COALESCE(QUE.AVISTA, 'T') <> 'F' OR CFG.VC_CODCLI IS NULL)"));
    QString limite;
    if (maxPer != SemLimitePerguntas) {
        // The limit can be written at two places, 'O' before the ORDER BY and 'P' after it; an
        // empty result adds no line at that place.
        MontaLimiteLinhas(maxPer, 'O', limite);
        s.AdicionaLinhaSe(limite, !limite.isEmpty());
    }
    s.AdicionaLinha(QStringLiteral(" ORDER BY IQU.NUMIQV, QUE.PRIPER DESC, PER.FORREP DESC, PER.PRIPER DESC"));
    if (maxPer != SemLimitePerguntas) {
        limite.clear();
        MontaLimiteLinhas(maxPer, 'P', limite);
        s.AdicionaLinhaSe(limite, !limite.isEmpty());
    }
}

TdmRespQuest::TdmRespQuest(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmRespQuest"));
    qrCliente = Nova("qrCliente", {QStringLiteral("SELECT COUNT(*) AS QTD FROM ZV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI")});
    qrMaxPer = Nova("qrMaxPer", {QStringLiteral("SELECT MAXPER FROM ZV_CFG")});
    // Left without text, because MontaConsultaPerguntas writes it before each opening.
    qrDin_Perg = Nova("qrDin_Perg", {});
    qrResp = Nova("qrResp", {QStringLiteral("SELECT OPC.CODOPC, OPC.NOMOPC, OPC.COMENT, PER.PRIPER, PER.MULESC"),
                             QStringLiteral("  FROM ZV_PER PER"),
                             QStringLiteral(" INNER JOIN ZV_OPC OPC ON OPC.FILPER = PER.FILPER AND OPC.CODPER = PER.CODPER"),
                             QStringLiteral(" WHERE PER.FILPER = :FILPER AND PER.CODPER = :CODPER"),
                             QStringLiteral(" ORDER BY OPC.CODOPC")});
    qrRespCli = Nova("qrRespCli",
                     {QStringLiteral("SELECT CODFIL, SEQUEN, FILCLI, CODCLI, FILQUE, CODQUE, FILPER, CODPER, NUMIQU, CODOPC,"),
                      QStringLiteral("       DATHOR, COMENT"),
                      QStringLiteral("  FROM ZV_RES"),
                      QStringLiteral(" WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI AND DATHOR = :DATHOR")},
                     true);
    // Cached rows go back to ZV_RES, identified by CODFIL and SEQUEN.
    qrRespCli->DefineTabelaAtualizacao(QStringLiteral("ZV_RES"), {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN")});
    qrRespCli->OnNewRecord = [](TZQuery& q) { q.FieldByName(QStringLiteral("CODFIL")).SetValue(FilialAtual); };
    qrOpcao = Nova("qrOpcao", {QStringLiteral("SELECT COMENT FROM ZV_OPC"),
                               QStringLiteral(" WHERE FILPER = :FILPER AND CODPER = :CODPER AND CODOPC = :CODOPC")});
}

TdmRespQuest::~TdmRespQuest()
{
    // A module built elsewhere with its own owner must not clear the shared pointer when it dies.
    if (dmRespQuest == this)
        dmRespQuest = nullptr;
}

TZQuery* TdmRespQuest::Nova(const char* nome, const QStringList& sql, bool cache)
{
    auto* q = new TZQuery(m_conexao, this);
    q->setObjectName(QString::fromUtf8(nome));
    q->Name = q->objectName();
    q->CachedUpdates = cache;
    for (const QString& l : sql)
        q->SQL().Add(l);
    return q;
}

bool TdmRespQuest::ExisteCliente(const QString& filcli, const QString& codcli)
{
    qrCliente->Close();
    qrCliente->ParamByName(QStringLiteral("FILCLI")).SetAsString(filcli);
    qrCliente->ParamByName(QStringLiteral("CODCLI")).SetAsString(codcli);
    qrCliente->Open();
    const bool existe = qrCliente->FieldByName(QStringLiteral("QTD")).AsInteger() > 0;
    qrCliente->Close();
    return existe;
}

int TdmRespQuest::MaximoPerguntas()
{
    qrMaxPer->Close();
    qrMaxPer->Open();
    // A stored negative becomes 0, which asks nothing; left as it is, -1 would read as
    // SemLimitePerguntas and ask every question due.
    const int maximo = qrMaxPer->IsEmpty() || qrMaxPer->FieldByName(QStringLiteral("MAXPER")).IsNull()
        ? SemLimitePerguntas
        : std::max(0, int(qrMaxPer->FieldByName(QStringLiteral("MAXPER")).AsInteger()));
    qrMaxPer->Close();
    return maximo;
}

void TdmRespQuest::AbrePerguntas(const TEntrevistaQuestionario& entrevista, int maxPer)
{
    qrDin_Perg->Close();
    MontaConsultaPerguntas(qrDin_Perg, entrevista, maxPer);
    qrDin_Perg->Open();
}

void TdmRespQuest::AbreOpcoes(const QString& filper, const QString& codper)
{
    qrResp->Close();
    qrResp->ParamByName(QStringLiteral("FILPER")).SetAsString(filper);
    qrResp->ParamByName(QStringLiteral("CODPER")).SetAsString(codper);
    qrResp->Open();
}

void TdmRespQuest::AbreRespostasCliente(const TEntrevistaQuestionario& entrevista)
{
    qrRespCli->Close();
    qrRespCli->ParamByName(QStringLiteral("FILCLI")).SetAsString(entrevista.filcli);
    qrRespCli->ParamByName(QStringLiteral("CODCLI")).SetAsString(entrevista.codcli);
    qrRespCli->ParamByName(QStringLiteral("DATHOR")).SetAsDateTime(entrevista.dathor);
    qrRespCli->Open();
}

int TdmRespQuest::RegraComentario(const QString& filper, const QString& codper, const QString& codopc)
{
    qrOpcao->Close();
    qrOpcao->ParamByName(QStringLiteral("FILPER")).SetAsString(filper);
    qrOpcao->ParamByName(QStringLiteral("CODPER")).SetAsString(codper);
    // A code that is not a number converts to 0 and is looked up as option 0.
    qrOpcao->ParamByName(QStringLiteral("CODOPC")).SetAsInteger(codopc.trimmed().toLongLong());
    qrOpcao->Open();
    const int regra = qrOpcao->IsEmpty() || qrOpcao->Fields(0).IsNull() ? 1 : int(qrOpcao->Fields(0).AsInteger());
    qrOpcao->Close();
    return regra;
}

void TdmRespQuest::GravaRespostas()
{
    TTransacaoEscopo t(m_conexao);
    // CommitUpdates comes after the commit. If ApplyUpdates or Commit throws, it is not reached
    // and the cached answers can be sent again.
    qrRespCli->ApplyUpdates();
    t.Commit();
    qrRespCli->CommitUpdates();
}

void TdmRespQuest::FechaTudo()
{
    // The other datasets are closed by the methods that read them.
    for (TZQuery* q : {qrDin_Perg, qrResp, qrRespCli})
        q->Close();
}
