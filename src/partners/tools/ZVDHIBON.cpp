/*
 * Lists partners' bonuses together with a situation worked out by the database at the moment of
 * the query. AbreParceiro loads one partner by key; separately, AbreHistorico passes a filter to
 * MontaSqlHistoricoBonus, which only composes text and parameters, then opens the result and locks
 * its fields. The situation shown and the situation filtered come from the same SQL expression, so
 * they cannot disagree.
 */
#include "ZVDHIBON.h"

#include "ZVDHISPAR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"

TdmHistoricoBonus* dmHistoricoBonus = nullptr;

TdmHistoricoBonus* CriaDmHistoricoBonus()
{
    if (!dmHistoricoBonus)
        dmHistoricoBonus = new TdmHistoricoBonus();
    return dmHistoricoBonus;
}

static TRegistraCriacaoInicial s_registro(330, "dmHistoricoBonus", [](QObject*) -> QObject* { return CriaDmHistoricoBonus(); });

namespace {
// The situation column: one expression for the list and for the filter.
QString SqlSituacao()
{
    // The order of the cases matters: a redeemed bonus stays redeemed however old it is. Expiry
    // needs both tests: with 30 days, a bonus of 1 March expires from 1 April on, provided
    // DATA_BONUS is not before the bonus. With no DATA_BONUS the limit falls back to 1900, so
    // later bonuses stay open.
    return QStringLiteral(
        "CAST(CASE WHEN BON.DATRES IS NOT NULL THEN 'Resgatado'"
        " WHEN TRUNC(ADD_DAY(BON.DATOPE, COALESCE((SELECT MAX(CFG.DIAS_BONUS) FROM ZV_CFG CFG), 0))) < TRUNC(agora())"
        " AND BON.DATOPE <= COALESCE((SELECT MAX(CFG.DATA_BONUS) FROM ZV_CFG CFG), TO_DATE('01/01/1900','DD/MM/YYYY'))"
        " THEN 'Expirado' ELSE 'Em Aberto' END AS VARCHAR(10))");
}
} // namespace

// These texts must match the literals in SqlSituacao letter for letter, because the filter
// compares the two.
QString TextoSituacaoBonus(TSituacaoBonus s)
{
    switch (s) {
    case TSituacaoBonus::Expirado: return QStringLiteral("Expirado");
    case TSituacaoBonus::Resgatado: return QStringLiteral("Resgatado");
    default: return QStringLiteral("Em Aberto");
    }
}

TSqlHistorico MontaSqlHistoricoBonus(const TFiltroBonus& f)
{
    TSqlHistorico r;
    QStringList& l = r.linhas;
    l << QStringLiteral("SELECT BON.CODFIL, BON.DATOPE, BON.VLRLAN, BON.DATRES, BON.FILCLI, BON.CODCLI, CLI.NOMCLI, CLI.ULTNOM,")
      << QStringLiteral("       ") + SqlSituacao() + QStringLiteral(" AS DESSIT")
      << QStringLiteral("  FROM ZV_BON BON")
      << QStringLiteral(" INNER JOIN ZV_CLI CLI ON CLI.FILCLI = BON.FILCLI AND CLI.CODCLI = BON.CODCLI")
      << QStringLiteral(" WHERE 1=1");
    if (f.filial) {
        l << QStringLiteral("   AND BON.CODFIL = :CODFIL");
        r.parametros << qMakePair(QStringLiteral("CODFIL"), QVariant(f.codFilial.trimmed()));
    }
    if (f.parceiro) {
        l << QStringLiteral("   AND BON.FILCLI = :FILCLI") << QStringLiteral("   AND BON.CODCLI = :CODCLI");
        // A blank code is passed on blank and not padded.
        r.parametros << qMakePair(QStringLiteral("FILCLI"), QVariant(f.filcli.trimmed()))
                     << qMakePair(QStringLiteral("CODCLI"), QVariant(f.codcli.trimmed().isEmpty() ? QString() : PreencheCodigoParceiro(f.codcli)));
    }
    if (f.situacao) {
        // DATRES alone decides a redeemed bonus; the other situations also need the computed text.
        if (f.codSituacao == TSituacaoBonus::Resgatado)
            l << QStringLiteral("   AND BON.DATRES IS NOT NULL");
        else
            l << QStringLiteral("   AND BON.DATRES IS NULL") << QStringLiteral("   AND ") + SqlSituacao() + QStringLiteral(" = '")
                      + TextoSituacaoBonus(f.codSituacao) + QLatin1Char('\'');
    }
    // Each condition arrives complete and must hold together with the others; no parameter is
    // added for it here.
    for (const QString& c : f.condicoesData)
        l << QStringLiteral("   AND ") + c + QStringLiteral("\r\n");
    l << QStringLiteral("ORDER BY") << QStringLiteral("BON.FILCLI, BON.CODCLI, BON.DATOPE");
    return r;
}

TdmHistoricoBonus::TdmHistoricoBonus(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmHistoricoBonus"));
    qrParceiro = new TZQuery(m_conexao, this);
    qrParceiro->setObjectName(QStringLiteral("qrParceiro"));
    qrParceiro->SQL().Add(QStringLiteral("SELECT NOMCLI, ULTNOM, NUMDOC, FILCLI, CODCLI FROM ZV_CLI WHERE FILCLI = :FILPAR AND CODCLI = :CODPAR"));
    qrHisBonus = new TZQuery(m_conexao, this);
    qrHisBonus->setObjectName(QStringLiteral("qrHisBonus"));
    qrHisBonus->CachedUpdates = true;
}

TdmHistoricoBonus::~TdmHistoricoBonus()
{
    if (dmHistoricoBonus == this)
        dmHistoricoBonus = nullptr;
}

// The query stays open even when no partner is found, so callers must go by the result.
bool TdmHistoricoBonus::AbreParceiro(const QString& filcli, const QString& codcli)
{
    qrParceiro->Close();
    qrParceiro->ParamByName(QStringLiteral("FILPAR")).SetAsString(filcli.trimmed());
    qrParceiro->ParamByName(QStringLiteral("CODPAR")).SetAsString(PreencheCodigoParceiro(codcli));
    qrParceiro->Open();
    return !qrParceiro->IsEmpty();
}

void TdmHistoricoBonus::AbreHistorico(const TFiltroBonus& filtro)
{
    TdmHistParc::Aplica(qrHisBonus, MontaSqlHistoricoBonus(filtro));
    qrHisBonus->Open();
    // Formatting and locking need the fields, which exist once the query is open.
    ConfiguraCampoNumerico(&qrHisBonus->FieldByName(QStringLiteral("VLRLAN")), 12, 2, false, 0);
    for (int i = 0; i < qrHisBonus->FieldCount(); ++i)
        qrHisBonus->Fields(i).ReadOnly = true;
}
