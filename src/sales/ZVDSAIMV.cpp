/*
 * Builds and opens the joined list of sales and their items. The module is one global object, made
 * by the start-up registration or on demand by the creator function, whichever runs first. A
 * search goes through AbreVendas, which takes the SQL from TextoPesquisa, binds the values, opens
 * the query and then sets up the fields of the result. Both functions apply the same blank tests
 * to the filter, so the parameters in the text and the values bound must be changed together.
 */
#include "ZVDSAIMV.h"

#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

TdmSaidasMovimentacao* dmSaidasMovimentacao = nullptr;

TdmSaidasMovimentacao* CriaDmSaidasMovimentacao()
{
    if (!dmSaidasMovimentacao)
        dmSaidasMovimentacao = new TdmSaidasMovimentacao(nullptr);
    return dmSaidasMovimentacao;
}

// An instance that already exists is handed back as it is; dono does not become its owner.
static TRegistraCriacaoInicial s_criacao(0, "dmSaidasMovimentacao", [](QObject* dono) -> QObject* {
    if (!dmSaidasMovimentacao)
        dmSaidasMovimentacao = new TdmSaidasMovimentacao(dono);
    return dmSaidasMovimentacao;
});

TdmSaidasMovimentacao::TdmSaidasMovimentacao(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmSaidasMovimentacao"));
    QryVendas = new TZQuery(m_conexao, this);
    QryVendas->setObjectName(QStringLiteral("QryVendas"));
    QryVendas->Name = QryVendas->objectName();
    // Selects no row until the first search.
    QryVendas->SQL().SetText(QStringLiteral("SELECT * FROM ZV_VEN WHERE 1 = 0"));
}

TdmSaidasMovimentacao::~TdmSaidasMovimentacao()
{
    // Deleting an instance that is not the shared one leaves the global pointing where it was.
    if (dmSaidasMovimentacao == this)
        dmSaidasMovimentacao = nullptr;
}

QString TdmSaidasMovimentacao::TextoPesquisa(const TFiltroSaidas& f)
{
    // The inner joins drop a sale without customer, nature or items, while the left join keeps an
    // item whose product is not in TV_IPR, with null product columns. WHERE 1=1 lets the optional
    // conditions be appended with AND.
    QStringList l{
        QStringLiteral("SELECT CLI.NOMCLI, CLI.ULTNOM, IPR.NOMPRO, IPR.REFPRO,"),
        QStringLiteral("       CASE IPR.TIPPRO WHEN '0' THEN 'Material' ELSE 'Serviço' END AS TIPPRO, VEN.*, DNAT.NATURE, IVE.*,"),
        QStringLiteral("       CAST(CASE IVE.SITMOV WHEN 'C' THEN 'T' ELSE 'F' END AS CHAR(1)) AS FLGCAN"),
        QStringLiteral("  FROM ZV_VEN VEN"),
        QStringLiteral("  JOIN ZV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI"),
        QStringLiteral("  JOIN TD_NAT DNAT ON DNAT.CODTAB = VEN.CODNAT"),
        QStringLiteral("  JOIN ZV_IVE IVE ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN"),
        QStringLiteral("  LEFT JOIN TV_IPR IPR ON IVE.FILMAT = IPR.FILMAT AND IVE.CODMAT = IPR.CODMAT"),
        QStringLiteral("                      AND IVE.CODCOR = IPR.CODCOR AND IVE.CODTAM = IPR.CODTAM"),
        QStringLiteral(" WHERE 1=1")};
    if (!f.filial.trimmed().isEmpty())
        l << QStringLiteral("    AND VEN.CODFIL = :CODFIL ");
    if (!f.ecf.trimmed().isEmpty())
        l << QStringLiteral("    AND VEN.NUMECF = :NUMECF ");
    l << QStringLiteral("    AND VEN.DATHOR BETWEEN :DATINI AND :DATFIM ");
    l << QStringLiteral(" ORDER BY VEN.DATHOR, VEN.CODFIL, VEN.NUMECF, VEN.NUMNOT, IVE.NUMITE");
    return l.join(QLatin1Char('\n'));
}

void TdmSaidasMovimentacao::AbreVendas(const TFiltroSaidas& f)
{
    TZQuery* q = QryVendas;
    q->Close();
    q->SQL().SetText(TextoPesquisa(f));
    if (!f.filial.trimmed().isEmpty())
        q->ParamByName(QStringLiteral("CODFIL")).SetAsString(f.filial.trimmed());
    if (!f.ecf.trimmed().isEmpty())
        q->ParamByName(QStringLiteral("NUMECF")).SetAsString(f.ecf.trimmed());
    // The whole days, from 00:00:00 of the first to 23:59:59 of the last.
    q->ParamByName(QStringLiteral("DATINI")).SetAsDateTime(QDateTime(f.inicio, QTime(0, 0, 0)));
    // BETWEEN includes both ends, so the same day in inicio and fim covers that one day.
    q->ParamByName(QStringLiteral("DATFIM")).SetAsDateTime(QDateTime(f.fim, QTime(23, 59, 59)));
    q->Open();
    // Both sides of the comparison go through AjustaNomeBanco, so the names are compared in the
    // same form.
    const QString cancelado = AjustaNomeBanco(QStringLiteral("FLGCAN"));
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i).ReadOnly = AjustaNomeBanco(q->Fields(i).FieldName()) != cancelado;
    for (const char* c : {"VLRNOT", "VLRLIQ", "QTD_CM", "VLRMOV"})
        if (TZField* campo = q->FindField(QString::fromLatin1(c)))
            ConfiguraCampoNumerico(campo, 10, 2, false, 0);
}
