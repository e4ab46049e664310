/*
 * Builds, runs and saves the search over current-account entries in ZV_CCC. Pesquisa turns the
 * criteria into SQL text plus a map of named values, binds them and opens qr_DinCcc. Edits then
 * collect in that dataset's cache until Grava sends them through up_Ccc or FechaPesquisa drops
 * them. The totals and checks read the same cached rows, so they include changes not yet saved.
 * AbreLog depends on the current row of the list and has to be called again when that row changes.
 */
#include "ZVDALACCC.h"

#include "ZVUContaCorrente.h"
#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

#include <QScopeGuard>

TdmAlaCcc* dmAlaCcc = nullptr;

// Creates the module on the first call and returns the same object afterwards. The destructor
// resets the global, so a call made after destruction builds a new one instead of returning a dead
// pointer.
TdmAlaCcc* CriaDmAlaCcc()
{
    if (!dmAlaCcc)
        dmAlaCcc = new TdmAlaCcc();
    return dmAlaCcc;
}

// Static initialisation only hands over the lambda; the module is created when the registry calls
// it.
static TRegistraCriacaoInicial s_registro(300, "dmAlaCcc", [](QObject*) -> QObject* { return CriaDmAlaCcc(); });

// Returns the statement line by line and fills `p` with one value for each :NAME it wrote. Both
// come from the same condition, so the caller can bind exactly the keys of the map.
QStringList MontaSqlAlteracao(const TCriteriosAlteracaoCC& c, const QString& filusu, const QString& codusu,
                              QVariantMap& p)
{
    // The LEFT JOINs keep entries whose customer, type or user has no matching row. VALOR is 'F'
    // only when NUMECF and CONTRA are both null; one of them filled is enough for 'T'. WHERE 1=1
    // lets every later condition start with AND, whichever comes first.
    QStringList l{
        QStringLiteral("SELECT CCC.*, CLI.NOMCLI, DCC.DESCCC, USU.APEUSU,"),
        ExpressaoSituacaoAlteracao(QStringLiteral("CCC.STATUS")) + QStringLiteral(" AS ESTADO, CCC.NUMECF, CCC.STATUS,"),
        QStringLiteral("CASE WHEN CCC.SEQFAT IS NULL THEN 'Não' ELSE 'Sim' END AS FATURA,"),
        QStringLiteral("CASE WHEN CCC.NUMECF IS NULL AND CCC.CONTRA IS NULL THEN 'F' ELSE 'T' END AS VALOR"),
        QStringLiteral("FROM ZV_CCC CCC LEFT JOIN ZV_CLI CLI ON CCC.FILCLI = CLI.FILCLI"),
        QStringLiteral("AND CCC.CODCLI = CLI.CODCLI"),
        QStringLiteral("LEFT JOIN TD_CCC DCC ON DCC.CODTAB = CCC.TIPCCC"),
        QStringLiteral("LEFT JOIN ZV_USU USU ON USU.FILUSU = CCC.FILUSU"),
        QStringLiteral("AND USU.CODUSU = CCC.CODUSU"),
        QStringLiteral("WHERE 1=1"),
    };
    // Adds the line and its parameter together or not at all. A parameter without its line would
    // make the binding in Pesquisa look for a name the statement does not have.
    const auto condicao = [&](bool se, const char* linha, const char* nome, const QVariant& valor) {
        if (!se)
            return;
        l << QString::fromLatin1(linha);
        p.insert(QString::fromLatin1(nome), valor);
    };
    // The period is written by code from the dates chosen.
    if (c.periodo && c.inicio.isValid() && c.fim.isValid())
        l << QStringLiteral("AND ") + MontaPeriodoDatas(QStringLiteral("CCC.DATOPE"), c.inicio, c.fim);
    condicao(c.placas && !c.textoPlacas.trimmed().isEmpty(), "AND CCC.PLACAS = :PLACAS", "PLACAS", c.textoPlacas.toUpper());
    // The typed nickname only decides whether the filter applies; the comparison uses the key
    // passed in by the caller. Both halves of the key are added under the same test.
    const bool usuario = c.usuario && !c.apelido.trimmed().isEmpty();
    condicao(usuario, "AND CCC.FILUSU = :FILUSU", "FILUSU", filusu);
    condicao(usuario, "AND CCC.CODUSU = :CODUSU", "CODUSU", codusu);
    const bool cliente = c.cliente && !c.filcli.trimmed().isEmpty() && !c.codcli.trimmed().isEmpty();
    condicao(cliente, "AND CCC.FILCLI = :FILCLI", "FILCLI", c.filcli);
    condicao(cliente, "AND CCC.CODCLI = :CODCLI", "CODCLI", c.codcli);
    // The argument is converted even when the condition is off; a blank text then gives 0, which
    // is discarded.
    condicao(c.tipo && !c.codTipo.trimmed().isEmpty(), "AND CCC.TIPCCC = :TIPCCC", "TIPCCC", c.codTipo.trimmed().toLongLong());
    condicao(c.situacao && !c.codSituacao.trimmed().isEmpty(), "AND CCC.STATUS = :STATUS", "STATUS", c.codSituacao.trimmed());
    // Each end of the range stands alone: with only an initial value of 10.00 the statement gets
    // VLRLAN >= 10.00 and no upper limit. Both ends are inclusive.
    condicao(c.valor && c.temValorInicial, "AND CCC.VLRLAN >= :VALINI", "VALINI", c.valorInicial.ParaVariant());
    condicao(c.valor && c.temValorFinal, "AND CCC.VLRLAN <= :VALFIM", "VALFIM", c.valorFinal.ParaVariant());
    // Index 0 asks for both invoice columns null and index 1 for both filled, so an entry with
    // just one of them appears in neither list. Another index adds no condition.
    if (c.faturamento && c.tipoFaturamento == 0)
        l << QStringLiteral("AND CCC.SEQFAT IS NULL") << QStringLiteral("AND CCC.FILFAT IS NULL");
    else if (c.faturamento && c.tipoFaturamento == 1)
        l << QStringLiteral("AND CCC.SEQFAT IS NOT NULL") << QStringLiteral("AND CCC.FILFAT IS NOT NULL");
    l << QStringLiteral(" ORDER BY CCC.DATOPE");
    return l;
}

TdmAlaCcc::TdmAlaCcc(QObject* owner, TZConnection* conexao)
    : QObject(owner)
    , m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmAlaCcc"));
    const auto consulta = [this](const char* nome, const QStringList& sql) {
        auto* q = new TZQuery(m_conexao, this);
        q->Name = QString::fromLatin1(nome);
        q->SQL().Assign(sql);
        return q;
    };
    // Starts without a statement; Pesquisa assigns one for each search.
    qr_DinCcc = consulta("qr_DinCcc", {});
    qr_DinCcc->CachedUpdates = true;
    qr_DinCcc->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    qr_DinCcc->AdicionaCampoMemoria(QStringLiteral("VIRTUAL"), QMetaType::QString, QStringLiteral("F"), 1);
    up_Ccc = new TZELVARUpdateSQL(this);
    // The OLD_ parameters carry the key as it was read. Only these six columns are written, so a
    // new editable column has to be added here to be saved.
    up_Ccc->ModifySQL().Assign({QStringLiteral("UPDATE ZV_CCC"), QStringLiteral("   SET FILCLI = :FILCLI,"),
                                QStringLiteral("       CODCLI = :CODCLI,"), QStringLiteral("       VLRLAN = :VLRLAN,"),
                                QStringLiteral("       TIPCCC = :TIPCCC,"), QStringLiteral("       PLACAS = :PLACAS,"),
                                QStringLiteral("       CHKFAT = :CHKFAT"), QStringLiteral(" WHERE CODFIL = :OLD_CODFIL"),
                                QStringLiteral("   AND SEQUEN = :OLD_SEQUEN")});
    qr_DinCcc->SetUpdateObject(up_Ccc);
    qr_Parceiro = consulta("qr_Parceiro", {QStringLiteral("SELECT DISTINCT FILCLI, CODCLI, NOMCLI, ULTNOM"),
                                           QStringLiteral("  FROM ZV_CLI"), QStringLiteral(" WHERE FILCLI = :FILCLI"),
                                           QStringLiteral("   AND CODCLI = :CODCLI")});
    // The row comes from literals, not from a table. Cached updates let the window edit the two
    // values in memory, and no update object is attached to write them.
    qr_Var = consulta("qr_Var", {QStringLiteral("SELECT 0.00 AS VALOR1, 0.00 AS VALOR2"), QStringLiteral("  FROM DUAL")});
    qr_Var->CachedUpdates = true;
    // LEFT JOINs keep log lines whose user or session is not found, while lines without a message
    // are left out. SEQUEN settles the order of lines with the same DATOPE.
    qr_Log = consulta("qr_Log", {QStringLiteral("SELECT LOG.DATOPE, LOG.MSGLOG, USU.APEUSU, UID.NOMMAQ, UID.NOMSIS,"),
                                 QStringLiteral("       UID.USEROS, UID.VERBAS, UID.VERSIS"),
                                 QStringLiteral("  FROM TL_CCC LOG"),
                                 QStringLiteral("  LEFT JOIN ZV_USU USU ON USU.FILUSU = LOG.FILUSU AND USU.CODUSU = LOG.CODUSU"),
                                 QStringLiteral("  LEFT JOIN ZV_UID UID ON UID.CODUID = LOG.CODUID"),
                                 QStringLiteral(" WHERE LOG.FILCCC = :filccc"), QStringLiteral("   AND LOG.SEQCCC = :seqccc"),
                                 QStringLiteral("   AND LOG.MSGLOG IS NOT NULL"), QStringLiteral(" ORDER BY LOG.DATOPE, LOG.SEQUEN")});
    qr_Tipos = consulta("qr_Tipos", {QStringLiteral("SELECT CODTAB, DESCCC FROM TD_CCC ORDER BY DESCCC")});
}

// Clears the global only when it points to this object, so destroying a separate instance leaves
// the shared one reachable.
TdmAlaCcc::~TdmAlaCcc()
{
    if (dmAlaCcc == this)
        dmAlaCcc = nullptr;
}

// A connection given to the constructor wins; otherwise the default one is looked up at each call.
TZConnection* TdmAlaCcc::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

// Closing before opening reruns the literal query, which puts the range back to 0.00. The numeric
// format is set after Open, on the fields of the opened row.
void TdmAlaCcc::AbreAuxiliares()
{
    qr_Var->Close();
    qr_Var->Open();
    for (const char* c : {"VALOR1", "VALOR2"})
        ConfiguraCampoNumerico(&qr_Var->FieldByName(QString::fromLatin1(c)), 12, 2, false, 0);
    qr_Tipos->Close();
    qr_Tipos->Open();
}

bool TdmAlaCcc::AbreParceiro(const QString& filcli, const QString& codcli)
{
    qr_Parceiro->Close();
    qr_Parceiro->ParamByName(QStringLiteral("FILCLI")).SetAsString(filcli);
    qr_Parceiro->ParamByName(QStringLiteral("CODCLI")).SetAsString(codcli);
    qr_Parceiro->Open();
    return !qr_Parceiro->IsEmpty();
}

// Pending changes of the previous list are discarded first, so the caller must ask the user
// beforehand (AlteracoesPendentes). The statement is assigned before the values are bound, because
// the parameters belong to it. An empty result leaves the dataset open and returns 0.
int TdmAlaCcc::Pesquisa(const TCriteriosAlteracaoCC& c, const QString& filusu, const QString& codusu)
{
    FechaPesquisa();
    QVariantMap parametros;
    qr_DinCcc->SQL().Assign(MontaSqlAlteracao(c, filusu, codusu, parametros));
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        qr_DinCcc->ParamByName(it.key()).SetValue(it.value());
    qr_DinCcc->Open();
    ConfiguraCampoNumerico(&qr_DinCcc->FieldByName(QStringLiteral("VLRLAN")), 12, 2, false, 0);
    return qr_DinCcc->RecordCount();
}

// Closes first even when there is no entry to show, so the log of an earlier entry does not stay
// on display.
void TdmAlaCcc::AbreLog()
{
    qr_Log->Close();
    if (!qr_DinCcc->Active() || qr_DinCcc->IsEmpty())
        return;
    qr_Log->ParamByName(QStringLiteral("filccc")).SetAsString(qr_DinCcc->FieldByName(QStringLiteral("CODFIL")).AsString());
    qr_Log->ParamByName(QStringLiteral("seqccc")).SetAsString(qr_DinCcc->FieldByName(QStringLiteral("SEQUEN")).AsString());
    qr_Log->Open();
}

void TdmAlaCcc::FechaPesquisa()
{
    qr_Log->Close();
    TZQuery* q = qr_DinCcc;
    if (!q->Active())
        return;
    // The row still being edited is cancelled before the cache is dropped; CancelUpdates deals
    // with rows already posted to it.
    if (q->State() != TZDataSetState::dsBrowse)
        q->Cancel();
    q->CancelUpdates();
    q->Close();
}

// Changes can sit in two places: in the row being edited, not yet posted, or in the cache after
// posting. Either one counts; a closed list has none.
bool TdmAlaCcc::AlteracoesPendentes() const
{
    const TZQuery* q = qr_DinCcc;
    return q->Active() && ((q->State() != TZDataSetState::dsBrowse && q->Modified()) || q->UpdatesPending());
}

Currency TdmAlaCcc::TotalMarcados() const
{
    const TZQuery* q = qr_DinCcc;
    Currency total;
    if (!q->Active())
        return total;
    const int marca = q->IndiceCampo(QStringLiteral("VIRTUAL"));
    const int valor = q->IndiceCampo(QStringLiteral("VLRLAN"));
    for (int i = 0, n = q->RecordCount(); i < n; ++i)
        if (q->ValorLinha(i, marca).toString() == QLatin1String("T"))
            total += CurrencyDeVariant(q->ValorLinha(i, valor));
    return total;
}

// Only a null value counts as missing; a typed 0.00 passes. A closed list is treated as having no
// rows and gives -1.
int TdmAlaCcc::LinhaSemValor() const
{
    const TZQuery* q = qr_DinCcc;
    const int valor = q->IndiceCampo(QStringLiteral("VLRLAN"));
    for (int i = 0, n = q->Active() ? q->RecordCount() : 0; i < n; ++i) {
        const QVariant v = q->ValorLinha(i, valor);
        if (!v.isValid() || v.isNull())
            return i;
    }
    return -1;
}

void TdmAlaCcc::Grava()
{
    TZQuery* q = qr_DinCcc;
    // Settles a row still in edit, so that its values are in the cache before ApplyUpdates reads
    // it.
    q->CheckBrowseMode();
    // The window shows the failure itself: no database-error dialog besides.
    const auto tratamento = q->OnErrorAtualizacao;
    q->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    // Puts the handler back on every way out, an exception included. It is declared before the
    // transaction, so it runs after the transaction scope has ended.
    const auto volta = qScopeGuard([q, tratamento] { q->OnErrorAtualizacao = tratamento; });
    TTransacaoEscopo t(*Conexao());
    q->ApplyUpdates();
    t.Commit();
    // The cache is marked as saved only after the database commit. If ApplyUpdates or Commit
    // raises, this line is not reached and the user can correct the rows and save again.
    q->CommitUpdates();
}

void TdmAlaCcc::FechaTudo()
{
    FechaPesquisa();
    qr_Parceiro->Close();
    qr_Var->Close();
    qr_Tipos->Close();
}
