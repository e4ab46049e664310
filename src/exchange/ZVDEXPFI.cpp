/*
 * Keeps one shared module of export queries and offers the operations that work on it.
 * CriaDmExpFis builds the module on first need, and AbreValidacao and GravaModelosCfop reach it
 * through that function, so neither depends on start-up having run. Validation rewrites its query
 * for each run, while the note-model queries have fixed text and collect edits until
 * GravaModelosCfop writes them.
 */
#include "ZVDEXPFI.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmExpFis* dmExpFis = nullptr;

TdmExpFis* CriaDmExpFis()
{
    if (!dmExpFis)
        dmExpFis = new TdmExpFis();
    return dmExpFis;
}

// The lambda ignores its argument, so the module has no parent. Creation from here and creation on
// first use end at the same instance.
static TRegistraCriacaoInicial s_registro(900, "dmExpFis", [](QObject*) -> QObject* { return CriaDmExpFis(); });

namespace {
TZQuery* Consulta(QObject* dono, const QString& nome, const QStringList& linhas)
{
    auto* q = new TZQuery(nullptr, dono);
    q->Name = nome;
    for (const QString& l : linhas)
        q->SQL().Add(l);
    return q;
}
}  // namespace

TdmExpFis::TdmExpFis(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmExpFis"));
    qrExpFis = Consulta(this, QStringLiteral("qrExpFis"),
                        {QStringLiteral("SELECT *"), QStringLiteral("  FROM ZV_FIS"), QStringLiteral(" WHERE SERATI = 'T'"),
                         QStringLiteral("   AND EXPORT = 'T'"), QStringLiteral(" ORDER BY CODSER,SUBSER,NOMSER")});
    // Left without text because AbreValidacao writes the statement for each run.
    qrValidacao = Consulta(this, QStringLiteral("qrValidacao"), {});
    qr_nat = Consulta(this, QStringLiteral("qr_nat"),
                      {QStringLiteral("SELECT * FROM TD_NAT"), QStringLiteral(" WHERE CODTAB <> 0"), QStringLiteral("ORDER BY CODTAB")});
    qr_cfop = Consulta(this, QStringLiteral("qr_cfop"),
                       {QStringLiteral("SELECT * FROM TD_CFO"), QStringLiteral(" WHERE CODTAB <> 0"), QStringLiteral("ORDER BY CODTAB")});
    upd_nat = new TZELVARUpdateSQL(this);
    // NATMOD is the one column written back; an edit to another column of the grid would not be
    // stored by this statement.
    upd_nat->ModifySQL().Assign(
        {QStringLiteral("UPDATE TD_NAT"), QStringLiteral("   SET NATMOD = :NATMOD"), QStringLiteral(" WHERE CODTAB = :OLD_CODTAB")});
    upd_cfop = new TZELVARUpdateSQL(this);
    upd_cfop->ModifySQL().Assign(
        {QStringLiteral("UPDATE TD_CFO"), QStringLiteral("   SET CFOMOD = :CFOMOD"), QStringLiteral(" WHERE CODTAB = :OLD_CODTAB")});
    qr_nat->CachedUpdates = true;
    qr_nat->SetUpdateObject(upd_nat);
    qr_cfop->CachedUpdates = true;
    qr_cfop->SetUpdateObject(upd_cfop);
}

TdmExpFis::~TdmExpFis()
{
    // Destroying a separately built instance must not clear the pointer to the shared one.
    if (dmExpFis == this)
        dmExpFis = nullptr;
}

// The terms come in the fixed order V, C, F: purchases and sales give "ORIGEM = 'V' OR ORIGEM =
// 'C'". There are no outer parentheses, so add them before joining the result to another condition
// with AND.
QString FiltroOrigemSeries(bool compras, bool vendas, bool fretes)
{
    QStringList termos;
    if (vendas)
        termos << QStringLiteral("ORIGEM = 'V'");
    if (compras)
        termos << QStringLiteral("ORIGEM = 'C'");
    if (fretes)
        termos << QStringLiteral("ORIGEM = 'F'");
    return termos.size() == 3 ? QString() : termos.join(QStringLiteral(" OR "));
}

// The flags run purchases, freight, sales here but purchases, sales, freight in
// FiltroOrigemSeries; the compiler accepts a swap silently. Starting from 'T' keeps the IN list
// from being empty: purchases and sales give 'T','C','V'. The query stays open so the caller can
// list the rows.
bool AbreValidacao(const QString& filial, const QDate& inicio, const QDate& fim, bool compras, bool fretes, bool vendas)
{
    QString tipos = QStringLiteral("'T'");
    if (compras)
        tipos += QStringLiteral(",'C'");
    if (fretes)
        tipos += QStringLiteral(",'F'");
    if (vendas)
        tipos += QStringLiteral(",'V'");
    TZQuery* q = CriaDmExpFis()->qrValidacao;
    q->Close();
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("SELECT * FROM TV_VSI  "));
    sql.AdicionaLinhaValor(QStringLiteral(" WHERE (CODFIL = :CODFIL OR CODFIL IS NULL)"), QStringLiteral("CODFIL"), filial);
    // Each OR pair needs its parentheses: AND binds tighter, and without them rows could slip past
    // the branch or kind conditions.
    sql.AdicionaLinha(QStringLiteral("   AND (") + MontaPeriodoSql(QStringLiteral("DATOPE"), inicio, fim) + QStringLiteral(" OR DATOPE IS NULL)"));
    sql.AdicionaLinha(QStringLiteral("   AND TIPREG IN (") + tipos + QStringLiteral(") "));
    q->Open();
    return !q->IsEmpty();
}

void GravaModelosCfop()
{
    TdmExpFis* dm = CriaDmExpFis();
    const bool nat = dm->qr_nat->Active() && dm->qr_nat->UpdatesPending();
    const bool cfop = dm->qr_cfop->Active() && dm->qr_cfop->UpdatesPending();
    if (!nat && !cfop)
        return;
    TTransacaoEscopo t(ConexaoPadrao());
    if (nat)
        dm->qr_nat->ApplyUpdates();
    if (cfop)
        dm->qr_cfop->ApplyUpdates();
    // The caches are cleared only after the database commit. If either ApplyUpdates throws,
    // CommitUpdates is not reached for either query, so no edits are marked as saved when they
    // were not.
    t.Commit();
    if (nat)
        dm->qr_nat->CommitUpdates();
    if (cfop)
        dm->qr_cfop->CommitUpdates();
}
