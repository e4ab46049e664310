/*
 * Lists a customer's open instalments and totals the ticked ones at their corrected value on a
 * chosen date. Pesquisa stores the customer and opens the list, the ticks are changed in memory
 * through DefineConsiderada, and TotalizaSelecionadas runs the same statement again for the date
 * it is given. The two results are matched by row number, so they depend on the shared text and
 * its ordering. Pesquisa must come first, since the totals use the customer it stored and the list
 * it opened.
 */
#include "ZVDSIMREC.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"

TdmSimulaRec* dmSimulaRec = nullptr;

TdmSimulaRec* CriaDmSimulaRec()
{
    if (!dmSimulaRec)
        dmSimulaRec = new TdmSimulaRec();
    return dmSimulaRec;
}

static TRegistraCriacaoInicial s_registro(300, "dmSimulaRec", [](QObject*) -> QObject* { return CriaDmSimulaRec(); });

namespace {
QString N(const char* t) { return QString::fromUtf8(t); }
} // namespace

// The initial tick compares the due date with the database's current day, not with :DATA, so an
// instalment due today starts as 'F'. :DATA affects just VALATU. VENDA joins series, NUMECF and
// note number, as in A/2-15, and adds CNT_RO in brackets when it is above zero, as in A/2-15[3].
QStringList MontaSqlSimulacao()
{
    return {N("SELECT CASE WHEN TRUNC(REC.DATVEN) < TRUNC(AGORA()) THEN 'T' ELSE 'F' END AS CONSIDERAR,"),
            N("       REC.DATVEN AS VENCIMENTO, REC.VLRPAR AS VALOR, VEN.CODFIL AS FILIAL,"),
            N("       REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR,"),
            N("       COALESCE(VEN.CODSER,'')||'/'||COALESCE(VEN.NUMECF,'')||'-'||TRIM(COALESCE(VEN.NUMNOT,''))||"),
            N("       CASE WHEN COALESCE(VEN.CNT_RO,0) > 0 THEN '['||VEN.CNT_RO||']' ELSE '' END AS VENDA,"),
            N("       REC.NUMPAR||'-'||TRIM(REC.SUBPAR) AS PARCELA, VEN.DATHOR AS DATAVENDA,"),
            N("       CalcRecAtu(REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR, 0, :DATA) AS VALATU,"),
            N("       PLA.APEPGT AS PLANO, PLA.DESANT,"),
            N("       OperacaoCaixa('REC', REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR) AS OPEREC"),
            N("  FROM ZV_REC REC"),
            N(" INNER JOIN ZV_VEN VEN ON VEN.CODFIL = REC.CODFIL AND VEN.SEQUEN = REC.SEQUEN"),
            N(" INNER JOIN ZV_PLA PLA ON VEN.FILPGT = PLA.FILPGT AND VEN.CODPGT = PLA.CODPGT"),
            N("WHERE REC.FLGEST = 'A'"),
            N("AND REC.SEQCHE IS NULL"),
            N("AND REC.CARTAO IS NULL"),
            N("AND VEN.FILCLI = :FILCLI"),
            N("AND VEN.CODCLI = :CODCLI"),
            // Both datasets read this text and are walked in step: instalments due on the same
            // day must come in the same order in both, so the order ends on the key.
            N("ORDER BY REC.DATVEN, REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR")};
}

TdmSimulaRec::TdmSimulaRec(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(N("dmSimulaRec"));
    qr_Parcelas = new TZQuery(m_conexao, this);
    qr_Parcelas->Name = N("qr_Parcelas");
    // Cached updates let a tick be posted in memory. No update object is set and nothing here
    // applies the cache, so the ticks do not reach the database.
    qr_Parcelas->CachedUpdates = true;
    qr_Parcelas->KeyFields = N("CODFIL;SEQUEN;NUMPAR;SUBPAR");
    qr_ParcelaAux = new TZQuery(m_conexao, this);
    qr_ParcelaAux->Name = N("qr_ParcelaAux");
    qr_Parceiro = new TZQuery(m_conexao, this);
    qr_Parceiro->Name = N("qr_Parceiro");
    qr_Parceiro->SQL().Assign({N("SELECT DISTINCT NOMCLI"), N("  FROM ZV_CLI"), N(" WHERE FILCLI = :FILCLI"), N("   AND CODCLI = :CODCLI")});
}

TdmSimulaRec::~TdmSimulaRec()
{
    if (dmSimulaRec == this)
        dmSimulaRec = nullptr;
}

TZConnection* TdmSimulaRec::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

bool TdmSimulaRec::AbreParceiro(const QString& filcli, const QString& codcli)
{
    qr_Parceiro->Close();
    qr_Parceiro->ParamByName(N("FILCLI")).SetAsString(filcli);
    qr_Parceiro->ParamByName(N("CODCLI")).SetAsString(codcli);
    qr_Parceiro->Open();
    return !qr_Parceiro->IsEmpty();
}

// Both datasets are prepared here, which keeps their text and customer identical; just the date
// may differ.
void TdmSimulaRec::Parametros(TZQuery* q, const QDate& data)
{
    q->SQL().Assign(MontaSqlSimulacao());
    q->ParamByName(N("DATA")).SetAsDateTime(QDateTime(data, QTime(0, 0)));
    q->ParamByName(N("FILCLI")).SetAsString(m_filcli);
    q->ParamByName(N("CODCLI")).SetAsString(m_codcli);
}

// The customer is stored before Parametros reads it, and stays stored for later totals.
int TdmSimulaRec::Pesquisa(const QString& filcli, const QString& codcli, const QDate& data)
{
    Fecha();
    m_filcli = filcli;
    m_codcli = codcli;
    Parametros(qr_Parcelas, data);
    qr_Parcelas->Open();
    // An empty result is closed, so Considerada then answers false and the totals come out as
    // zero.
    if (qr_Parcelas->IsEmpty()) {
        qr_Parcelas->Close();
        return 0;
    }
    ConfiguraCampoNumerico(qr_Parcelas->FindField(N("VALOR")), 12, 2, false, 0);
    ConfiguraCampoNumerico(qr_Parcelas->FindField(N("VALATU")), 12, 2, false, 0);
    // The field objects are configured after opening, and the loop leaves CONSIDERAR as the one
    // field that can be edited.
    for (int i = 0; i < qr_Parcelas->FieldCount(); ++i)
        qr_Parcelas->Fields(i).ReadOnly = qr_Parcelas->Fields(i).FieldName().compare(N("CONSIDERAR"), Qt::CaseInsensitive) != 0;
    return qr_Parcelas->RecordCount();
}

void TdmSimulaRec::Fecha()
{
    if (qr_Parcelas->Active()) {
        // A row still in edit is cancelled before closing, so an unfinished tick is discarded.
        if (qr_Parcelas->State() != TZDataSetState::dsBrowse)
            qr_Parcelas->Cancel();
        qr_Parcelas->Close();
    }
    qr_ParcelaAux->Close();
}

// Rows count from zero. A closed list or a row out of range gives false, so callers need not check
// first.
bool TdmSimulaRec::Considerada(int linha) const
{
    TZQuery* q = qr_Parcelas;
    return q->Active() && linha >= 0 && linha < q->RecordCount()
           && q->ValorLinha(linha, q->IndiceCampo(N("CONSIDERAR"))).toString() == QLatin1String("T");
}

// The row must exist in the open list. Record numbers start at 1, so row 0 is record 1. The cursor
// moves to the row even when the tick already has the wanted value; just the edit is skipped.
void TdmSimulaRec::DefineConsiderada(int linha, bool considerada)
{
    TZQuery* q = qr_Parcelas;
    q->SetRecNo(linha + 1);
    if (Considerada(linha) == considerada)
        return;
    q->Edit();
    q->FieldByName(N("CONSIDERAR")).SetAsString(considerada ? N("T") : N("F"));
    q->Post();
}

// Ticked rows of 100 and 50 whose VALATU is 110 and 50 give valor 150 and corrigido 160. Without
// an open list both totals keep their initial value.
TTotaisSimulacao TdmSimulaRec::TotalizaSelecionadas(const QDate& data)
{
    TTotaisSimulacao t;
    TZQuery* q = qr_Parcelas;
    if (!q->Active())
        return t;
    // Settles a row still in edit, so that the ticks read below are the current ones.
    q->CheckBrowseMode();
    // The database computes VALATU, so a new date needs a new query. Running it on the second
    // dataset leaves the list and its ticks untouched.
    qr_ParcelaAux->Close();
    Parametros(qr_ParcelaAux, data);
    qr_ParcelaAux->Open();
    const int valor = q->IndiceCampo(N("VALOR"));
    const int atual = qr_ParcelaAux->IndiceCampo(N("VALATU"));
    // Row i of one result is paired with row i of the other, and the loop ends with the shorter
    // one.
    for (int i = 0; i < q->RecordCount() && i < qr_ParcelaAux->RecordCount(); ++i) {
        if (!Considerada(i))
            continue;
        t.valor += CurrencyDeVariant(q->ValorLinha(i, valor));
        t.corrigido += CurrencyDeVariant(qr_ParcelaAux->ValorLinha(i, atual));
    }
    qr_ParcelaAux->Close();
    return t;
}
