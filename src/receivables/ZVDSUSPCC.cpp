/*
 * Searches current-account entries by optional criteria and saves changes made to their status.
 * Pesquisa composes the statement with MontaSqlSuspensao, binds the values it collected and opens
 * the list with cached updates. Edits stay in memory until Grava writes them through upLancamentos
 * in one transaction, or FechaPesquisa drops them. A new search also drops them, so a caller that
 * wants to keep edits must ask AlteracoesPendentes before searching again.
 */
#include "ZVDSUSPCC.h"

#include "ZVUContaCorrente.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

#include <QScopeGuard>

TdmSuspCC* dmSuspCC = nullptr;

TdmSuspCC* CriaDmSuspCC()
{
    if (!dmSuspCC)
        dmSuspCC = new TdmSuspCC();
    return dmSuspCC;
}

static TRegistraCriacaoInicial s_registro(300, "dmSuspCC", [](QObject*) -> QObject* { return CriaDmSuspCC(); });

// Adds one condition per active criterion and puts the bound values in p, which is not cleared
// here and so should arrive empty. A criterion that is switched on but left blank adds nothing.
// The sale is an outer join, so entries without one are still found.
QStringList MontaSqlSuspensao(const TCriteriosSuspensaoCC& c, QVariantMap& p)
{
    QStringList l{
        QStringLiteral("SELECT CCC.CODFIL, CCC.SEQUEN, VEN.CODFIL AS FILVEN, VEN.CODSER,"),
        QStringLiteral("VEN.NUMECF, VEN.NUMNOT, CCC.DATOPE, CCC.VLRLAN, CCC.STATUS,"),
        QStringLiteral("CLI.NOMCLI, CLI.ULTNOM, CCC.COMPLE, CCC.NUMDOC, DCCC.DESCCC,"),
        QStringLiteral("CCC.FILFAT, CCC.SEQFAT, CASE WHEN CCC.CHKFAT = 'T' THEN 'Sim' ELSE 'Não' END AS FATURAR,"),
        QStringLiteral("OperacaoCaixa('CCC',CCC.codfil,CCC.sequen,'','') as OPECCC,"),
        QStringLiteral("CCC.ATULIM"),
        QStringLiteral("FROM ZV_CCC CCC INNER JOIN ZV_CLI CLI  ON CCC.FILCLI = CLI.FILCLI AND CCC.CODCLI = CLI.CODCLI"),
        QStringLiteral("INNER JOIN TD_CCC DCCC ON DCCC.CODTAB = CCC.TIPCCC"),
        QStringLiteral("LEFT OUTER JOIN ZV_VEN VEN  ON CCC.CODVEN = VEN.CODFIL AND CCC.SEQVEN = VEN.SEQUEN"),
        QStringLiteral("WHERE 1=1"),
    };
    // Adds the line and its value together, so a placeholder is not left without a value, nor a
    // value without its placeholder.
    const auto condicao = [&](bool se, const char* linha, const char* nome, const QVariant& valor) {
        if (!se)
            return;
        l << QString::fromLatin1(linha);
        p.insert(QString::fromLatin1(nome), valor);
    };
    condicao(c.filial && !c.codfil.trimmed().isEmpty(), "AND CCC.CODFIL = :CODFIL", "CODFIL", c.codfil);
    // One test governs both halves of the customer key, so they enter the statement together.
    const bool cliente = c.cliente && !c.filcli.trimmed().isEmpty();
    condicao(cliente, "AND CCC.FILCLI = :FILCLI", "FILCLI", c.filcli);
    condicao(cliente, "AND CCC.CODCLI = :CODCLI", "CODCLI", c.codcli);
    // Dates are written by code in the short date format.
    const auto data = [&](bool se, const QDate& d, const char* operador) {
        // TRUNC drops the time on both sides, so an entry made at 18:00 on the last day still
        // passes the <= limit. An invalid date leaves that side of the period open.
        if (se && d.isValid())
            l << QStringLiteral("AND TRUNC(CCC.DATOPE) %1  TRUNC(TO_DATE('%2','DD/MM/YYYY'))")
                     .arg(QLatin1String(operador), d.toString(QStringLiteral("dd/MM/yyyy")));
    };
    data(c.desde, c.dataDesde, ">=");
    data(c.ate, c.dataAte, "<=");
    if (c.situacao && !c.codSituacao.trimmed().isEmpty()) {
        // This code stands for a group of statuses and not for a stored value, so it becomes an
        // exclusion of 'F' and 'P'. Other codes are compared directly.
        if (c.codSituacao.trimmed() == CodigoAbertoSuspenso)
            l << QStringLiteral("AND CCC.STATUS NOT IN ('F','P')");
        else
            condicao(true, "AND CCC.STATUS = :STATUS", "STATUS", c.codSituacao.trimmed());
    }
    condicao(c.tipo && !c.codTipo.trimmed().isEmpty(), "AND CCC.TIPCCC = :TIPCCC", "TIPCCC",
             c.codTipo.trimmed().toLongLong());
    // Type 0 asks for entries with no invoice reference and type 1 for those with both parts of
    // it. Another value adds no condition.
    if (c.faturamento && c.tipoFaturamento == 0)
        l << QStringLiteral("AND CCC.SEQFAT IS NULL") << QStringLiteral("AND CCC.FILFAT IS NULL");
    else if (c.faturamento && c.tipoFaturamento == 1)
        l << QStringLiteral("AND CCC.SEQFAT IS NOT NULL") << QStringLiteral("AND CCC.FILFAT IS NOT NULL");
    // The ORDER BY list comes from the order table, never from input.
    if (!c.ordem.isEmpty())
        l << QStringLiteral(" ORDER BY %1").arg(c.ordem);
    return l;
}

TdmSuspCC::TdmSuspCC(QObject* owner, TZConnection* conexao)
    : QObject(owner)
    , m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmSuspCC"));
    qrDin_Lancamentos = new TZQuery(m_conexao, this);
    qrDin_Lancamentos->Name = QStringLiteral("qrDin_Lancamentos");
    qrDin_Lancamentos->CachedUpdates = true;
    // The key names the same columns as the WHERE of the update below, so a changed row is written
    // back to the entry it came from.
    qrDin_Lancamentos->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    upLancamentos = new TZELVARUpdateSQL(this);
    // Just STATUS and ATULIM are written. The OLD_ parameters carry the key as it was read.
    upLancamentos->ModifySQL().Assign({QStringLiteral("UPDATE ZV_CCC"), QStringLiteral("   SET STATUS = :STATUS,"),
                                       QStringLiteral("       ATULIM = :ATULIM"), QStringLiteral(" WHERE CODFIL = :OLD_CODFIL"),
                                       QStringLiteral("   AND SEQUEN = :OLD_SEQUEN")});
    qrDin_Lancamentos->SetUpdateObject(upLancamentos);
    LookUpTipoConta = new TZQuery(m_conexao, this);
    LookUpTipoConta->Name = QStringLiteral("LookUpTipoConta");
    LookUpTipoConta->SQL().Assign({QStringLiteral("SELECT * FROM TD_CCC")});
}

TdmSuspCC::~TdmSuspCC()
{
    if (dmSuspCC == this)
        dmSuspCC = nullptr;
}

TZConnection* TdmSuspCC::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

// The values are bound after the text is assigned, because the parameters come from it.
int TdmSuspCC::Pesquisa(const TCriteriosSuspensaoCC& c)
{
    FechaPesquisa();
    QVariantMap parametros;
    qrDin_Lancamentos->SQL().Assign(MontaSqlSuspensao(c, parametros));
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        qrDin_Lancamentos->ParamByName(it.key()).SetValue(it.value());
    qrDin_Lancamentos->Open();
    ConfiguraCampoNumerico(&qrDin_Lancamentos->FieldByName(QStringLiteral("VLRLAN")), 12, 2, false, 0);
    return qrDin_Lancamentos->RecordCount();
}

void TdmSuspCC::FechaPesquisa()
{
    TZQuery* q = qrDin_Lancamentos;
    if (!q->Active())
        return;
    // The row in edit is cancelled first, then the changes already posted to the cache are
    // dropped, and the list closes with nothing pending.
    if (q->State() != TZDataSetState::dsBrowse)
        q->Cancel();
    q->CancelUpdates();
    q->Close();
}

bool TdmSuspCC::AlteracoesPendentes() const
{
    const TZQuery* q = qrDin_Lancamentos;
    // The state is tested as well as the cache, because a row still being edited has not been
    // posted yet.
    return q->Active() && (q->State() != TZDataSetState::dsBrowse || q->UpdatesPending());
}

// Needs an open list. The errors of ApplyUpdates go to the caller, which has to report them.
void TdmSuspCC::Grava()
{
    TZQuery* q = qrDin_Lancamentos;
    q->CheckBrowseMode();
    // The window tells the failure in its own words: no database-error dialog besides.
    const auto tratamento = q->OnErrorAtualizacao;
    q->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    // The guard puts the previous handler back on success and on failure alike. It is declared
    // before the transaction scope, so on an exception the transaction is closed first and the
    // handler is restored afterwards.
    const auto volta = qScopeGuard([q, tratamento] { q->OnErrorAtualizacao = tratamento; });
    TTransacaoEscopo t(*Conexao());
    q->ApplyUpdates();
    t.Commit();
    // The cache is cleared after the database commit. If the write or the commit throws, this line
    // is not reached and the changes stay pending, so the user can try again.
    q->CommitUpdates();
}
