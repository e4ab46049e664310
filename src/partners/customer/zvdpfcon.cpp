/*
 * Keeps the contract list of the pre-billing window in a cached query and writes the chosen status
 * back to ZV_CTT. A search replaces the SQL and reopens the query; the window then changes FLAG in
 * the cached rows, and Confirma turns those marks into FLGEST values and applies them. Two small
 * queries beside it read the current-account setting and a partner's names, and are closed again
 * after each read. The default instance is created on first request and shared through the global
 * pointer.
 */
#include "zvdpfcon.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVURegrasContrato.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmPreFaturaContrato* dmPreFaturaContrato = nullptr;

TdmPreFaturaContrato* CriaDmPreFaturaContrato()
{
    if (!dmPreFaturaContrato)
        dmPreFaturaContrato = new TdmPreFaturaContrato();
    return dmPreFaturaContrato;
}

static TRegistraCriacaoInicial s_registro(303, "dmPreFaturaContrato", [](QObject*) -> QObject* { return CriaDmPreFaturaContrato(); });

// Without a connection argument the queries run on the default one. Every query is a child of this
// object and goes away with it.
TdmPreFaturaContrato::TdmPreFaturaContrato(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmPreFaturaContrato"));
    qrContrato = new TZQuery(m_conexao, this);
    qrContrato->Name = QStringLiteral("qrContrato");
    // Edits stay in memory until ApplyUpdates, so marking rows does not touch the database and can
    // be dropped with CancelUpdates.
    qrContrato->CachedUpdates = true;
    qrContrato->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    up_Contrato = new TZELVARUpdateSQL(this);
    up_Contrato->setObjectName(QStringLiteral("up_Contrato"));
    // Only FLGEST is in the SET list, so the FLAG mark that the window edits never reaches the
    // table.
    up_Contrato->ModifySQL().Assign({QStringLiteral("UPDATE ZV_CTT SET FLGEST = :FLGEST"),
                                     QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    // Deleting contracts is no function of this window: the list offers no deletion.
    qrContrato->SetUpdateObject(up_Contrato);
    qrCFG = new TZQuery(m_conexao, this);
    qrCFG->Name = QStringLiteral("qrCFG");
    qrCFG->SQL().Add(QStringLiteral("select cc_workflow from zv_cfg"));
    qrParceiro = new TZQuery(m_conexao, this);
    qrParceiro->Name = QStringLiteral("qrParceiro");
    qrParceiro->SQL().Assign({QStringLiteral("SELECT NOMCLI, ULTNOM FROM ZV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI")});
}

TdmPreFaturaContrato::~TdmPreFaturaContrato()
{
    // Only the shared instance clears the global pointer; destroying a separately built one leaves
    // it in place.
    if (dmPreFaturaContrato == this)
        dmPreFaturaContrato = nullptr;
}

void TdmPreFaturaContrato::Pesquisa(const TFiltroPreFaturamento& f, const QString& codfil, const QString& filcli,
                                    const QString& codcli)
{
    // Marks of the previous search are discarded before its rows are closed and the SQL is
    // replaced.
    if (qrContrato->Active()) {
        qrContrato->CancelUpdates();
        qrContrato->Close();
    }
    qrContrato->SQL().Assign(MontaSqlPreFaturamento(f));
    if (f.porFilial)
        qrContrato->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    if (f.porCliente) {
        qrContrato->ParamByName(QStringLiteral("FILCLI")).SetAsString(filcli);
        qrContrato->ParamByName(QStringLiteral("CODCLI")).SetAsString(codcli);
    }
    qrContrato->Open();
}

// Reopens the query on each call, so a setting changed meanwhile is seen. No row and a blank value
// both give an empty string, which the window takes as not defined.
QString TdmPreFaturaContrato::ContaWorkflow()
{
    qrCFG->Close();
    qrCFG->Open();
    const QString c = qrCFG->IsEmpty() ? QString() : qrCFG->Fields(0).AsString().trimmed();
    qrCFG->Close();
    return c;
}

// When the partner is not found both names come back empty, so the caller never keeps those of an
// earlier partner.
bool TdmPreFaturaContrato::LeParceiro(const QString& filcli, const QString& codcli, QString& nome, QString& sobrenome)
{
    qrParceiro->Close();
    qrParceiro->ParamByName(QStringLiteral("FILCLI")).SetAsString(filcli);
    qrParceiro->ParamByName(QStringLiteral("CODCLI")).SetAsString(codcli);
    qrParceiro->Open();
    const bool achou = !qrParceiro->IsEmpty();
    nome = achou ? qrParceiro->Fields(0).AsString() : QString();
    sobrenome = achou ? qrParceiro->Fields(1).AsString() : QString();
    qrParceiro->Close();
    return achou;
}

// Walks all rows, not just the marked ones, and sets the status each should have. With an
// anticipation of 2, a marked row gets "2"; if the write fails and the user then unmarks that row,
// the next call puts its old value back.
void TdmPreFaturaContrato::Confirma(int antecipacao)
{
    TZQuery& q = *qrContrato;
    q.CheckBrowseMode();
    const TZBookmark marca = q.GetBookmark();
    q.DisableControls();
    for (q.First(); !q.Eof(); q.Next()) {
        TZField& flgest = q.FieldByName(QStringLiteral("FLGEST"));
        // A row unmarked after a failed confirmation gets its status back.
        const QString valor = q.FieldByName(QStringLiteral("FLAG")).AsString() == QLatin1String("T")
            ? QString::number(antecipacao)
            : flgest.OldValue().toString();
        // Rows that already hold the right value are not edited again.
        if (flgest.AsString() != valor) {
            q.Edit();
            flgest.SetAsString(valor);
            q.Post();
        }
    }
    q.GotoBookmark(marca);
    q.EnableControls();
    TTransacaoEscopo transacao(m_conexao);
    InformaUsuarioAoBanco(m_conexao);
    q.ApplyUpdates();
    transacao.Commit();
    // Must follow the commit: it drops the pending state of the rows, which a failed write still
    // needs for another try.
    q.CommitUpdates();
}
