/*
 * Holds the two queries behind the suggestion-list search and builds the search text from a
 * filter. A search goes through MontaPesquisa, which closes qr_BusSgLis and rewrites its SQL but
 * leaves the opening to the caller; AbreItens then loads the items of one chosen list.
 * FiltroSugestaoListaPreenchido and MontaSqlSugestoesLista share the same test for a blank filter,
 * so they agree on which conditions count. The module is a single global instance, created on
 * first request and cleared by its own destructor.
 */
#include "ZVDACHASLI.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

TdmAchaSli* dmAchaSli = nullptr;

TdmAchaSli* CriaDmAchaSli()
{
    // Created on the first call, with no parent and no connection given; later calls return the
    // same object until its destructor resets the global.
    if (!dmAchaSli)
        dmAchaSli = new TdmAchaSli();
    return dmAchaSli;
}

// Registering happens while static objects are initialised, but the module is built only when the
// lambda runs. The lambda ignores its QObject argument.
static TRegistraCriacaoInicial s_registro(300, "dmAchaSli", [](QObject*) -> QObject* { return CriaDmAchaSli(); });

namespace {
// Text made only of blanks counts as empty, so it never becomes a condition.
bool Preenchido(const QString& texto) { return !texto.trimmed().isEmpty(); }
} // namespace

bool FiltroSugestaoListaPreenchido(const TFiltroSugestaoLista& f)
{
    // The branch needs both the tick and a code: a code left over with the box unticked does not
    // count as a filter.
    if (f.filial && Preenchido(f.codigoFilial))
        return true;
    // Pointers avoid copying the strings. A new text filter must be added both here and in
    // MontaSqlSugestoesLista, or the two will disagree on whether a search has conditions.
    for (const QString* t : {&f.numero, &f.descricaoInicia, &f.descricaoContem, &f.produtoInicia, &f.produtoContem,
                             &f.referencia, &f.especificacaoInicia, &f.especificacaoContem, &f.divisao, &f.subdivisao})
        if (Preenchido(*t))
            return true;
    return false;
}

void MontaSqlSugestoesLista(TSqlAdd& sql, const TFiltroSugestaoLista& f)
{
    // The join to the items repeats a list once per item. Only SLI columns are selected, so
    // DISTINCT folds those repeats back into one row; adding an ISL or VIPR column here would
    // bring them back.
    sql.AdicionaLinha(QStringLiteral("SELECT DISTINCT(SLI.CODFIL||SLI.SEQUEN) AS VIRTUAL,"));
    sql.AdicionaLinha(QStringLiteral("       SLI.CODFIL, SLI.SEQUEN, SLI.DATINC, SLI.ATU_EM, SLI.DESLPR, SLI.SIGNAT"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_SLI SLI"));
    // Left joins keep lists without items while no product filter is in use. Once a VIPR condition
    // is added, such lists drop out, because a null never satisfies it.
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_ISL ISL ON ISL.CODFIL = SLI.CODFIL AND ISL.SEQUEN = SLI.SEQUEN"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN TV_IPR VIPR ON ISL.FILMAT = VIPR.FILMAT AND ISL.CODMAT = VIPR.CODMAT"));
    sql.AdicionaLinha(QStringLiteral("                       AND ISL.CODCOR = VIPR.CODCOR AND ISL.CODTAM = VIPR.CODTAM"));
    // Always true, so that each optional condition below can start with AND whichever one comes
    // first.
    sql.AdicionaLinha(QStringLiteral(" WHERE 1 = 1"));
    // Neither helper trims: a description typed as " AB" searches for " AB%", leading blank
    // included. The division and subdivision filters trim before calling it.
    const auto inicia = [](const QString& t) { return t + QLatin1Char('%'); };
    const auto contem = [](const QString& t) { return QLatin1Char('%') + t + QLatin1Char('%'); };
    if (Preenchido(f.descricaoInicia))
        sql.AdicionaLinhaValor(QStringLiteral("   AND SLI.DESLPR LIKE :DESINI"), QStringLiteral("DESINI"), inicia(f.descricaoInicia));
    if (Preenchido(f.descricaoContem))
        sql.AdicionaLinhaValor(QStringLiteral("   AND SLI.DESLPR LIKE :DESCON"), QStringLiteral("DESCON"), contem(f.descricaoContem));
    // Compared by equality, so the number has to be padded as it is stored: "123" becomes seven
    // blanks followed by "123".
    if (Preenchido(f.numero))
        sql.AdicionaLinhaValor(QStringLiteral("   AND SLI.SEQUEN = :SEQUEN"), QStringLiteral("SEQUEN"),
                               PreencheEsquerda(f.numero.trimmed(), QLatin1Char(' '), 10));
    if (f.filial && Preenchido(f.codigoFilial))
        sql.AdicionaLinhaValor(QStringLiteral("   AND SLI.CODFIL = :CODFIL"), QStringLiteral("CODFIL"), f.codigoFilial);
    if (Preenchido(f.referencia))
        sql.AdicionaLinhaValor(QStringLiteral("   AND VIPR.REFPRO = :REFPRO"), QStringLiteral("REFPRO"), f.referencia.trimmed());
    if (Preenchido(f.produtoInicia))
        sql.AdicionaLinhaValor(QStringLiteral("   AND VIPR.DESMAT LIKE :PROINI"), QStringLiteral("PROINI"), inicia(f.produtoInicia));
    if (Preenchido(f.produtoContem))
        sql.AdicionaLinhaValor(QStringLiteral("   AND VIPR.DESMAT LIKE :PROCON"), QStringLiteral("PROCON"), contem(f.produtoContem));
    if (Preenchido(f.especificacaoInicia))
        sql.AdicionaLinhaValor(QStringLiteral("   AND VIPR.ESPMAT LIKE :ESPINI"), QStringLiteral("ESPINI"),
                               inicia(f.especificacaoInicia));
    if (Preenchido(f.especificacaoContem))
        sql.AdicionaLinhaValor(QStringLiteral("   AND VIPR.ESPMAT LIKE :ESPCON"), QStringLiteral("ESPCON"),
                               contem(f.especificacaoContem));
    if (Preenchido(f.divisao))
        sql.AdicionaLinhaValor(QStringLiteral("   AND VIPR.ITEDIV LIKE :ITEDIV"), QStringLiteral("ITEDIV"), inicia(f.divisao.trimmed()));
    if (Preenchido(f.subdivisao))
        sql.AdicionaLinhaValor(QStringLiteral("   AND VIPR.ITESUB LIKE :ITESUB"), QStringLiteral("ITESUB"),
                               inicia(f.subdivisao.trimmed()));
    sql.AdicionaLinha(QStringLiteral(" ORDER BY DESLPR"));
}

TdmAchaSli::TdmAchaSli(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmAchaSli"));
    // Each query gets this module as owner, and its name is set both as Name and as the Qt object
    // name.
    auto nova = [&](const char* nome) {
        auto* q = new TZQuery(conexao, this);
        q->Name = QString::fromLatin1(nome);
        q->setObjectName(q->Name);
        return q;
    };
    qr_BusSgLis = nova("qr_BusSgLis");
    qr_BusItem = nova("qr_BusItem");
    // This text is fixed, so AbreItens only has to change the two parameters. The left join keeps
    // an item in the result even when TV_IPR has no matching row.
    qr_BusItem->SQL().Assign(
        {QStringLiteral("SELECT ISL.CODFIL, ISL.SEQUEN, ISL.NUMITE, ISL.FILMAT, ISL.CODMAT, ISL.CODCOR, ISL.CODTAM,"),
         QStringLiteral("       VIPR.REFPRO, VIPR.NOMPRO AS DESMAT, VIPR.ESPMAT, VIPR.ITEDIV, VIPR.ITESUB, VIPR.NOMDIV, VIPR.NOMSUB"),
         QStringLiteral("  FROM ZV_ISL ISL"),
         QStringLiteral("  LEFT JOIN TV_IPR VIPR ON ISL.FILMAT = VIPR.FILMAT AND ISL.CODMAT = VIPR.CODMAT"),
         QStringLiteral("                       AND ISL.CODCOR = VIPR.CODCOR AND ISL.CODTAM = VIPR.CODTAM"),
         QStringLiteral(" WHERE ISL.CODFIL = :CODFIL AND ISL.SEQUEN = :SEQUEN"),
         QStringLiteral(" ORDER BY ISL.CODFIL, ISL.SEQUEN, ISL.NUMITE")});
}

TdmAchaSli::~TdmAchaSli()
{
    // The check matters when a second instance is destroyed: the global must go on pointing at the
    // one still in use.
    if (dmAchaSli == this)
        dmAchaSli = nullptr;
}

// Uses a local query on the connection of qr_BusSgLis, so a search already shown there is not
// disturbed. The number is matched as given, so the caller must pass it padded to 10 as the search
// does.
bool TdmAchaSli::ExisteLista(const QString& filial, const QString& numero)
{
    TZQuery q(qr_BusSgLis->Connection());
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("SELECT SLI.CODFIL, SLI.SEQUEN"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_SLI SLI"));
    sql.AdicionaLinhaValor(QStringLiteral(" WHERE SLI.CODFIL = :CODFIL"), QStringLiteral("CODFIL"), filial.trimmed());
    sql.AdicionaLinhaValor(QStringLiteral("   AND SLI.SEQUEN = :SEQUEN"), QStringLiteral("SEQUEN"), numero);
    q.Open();
    return !q.IsEmpty();
}

void TdmAchaSli::MontaPesquisa(const TFiltroSugestaoLista& f)
{
    // Closed before its text is replaced; the caller opens it afterwards.
    qr_BusSgLis->Close();
    TSqlAdd sql(qr_BusSgLis);
    MontaSqlSugestoesLista(sql, f);
}

void TdmAchaSli::AbreItens(const QString& filial, const QString& numero)
{
    // Closing first makes the new parameters take effect, since Open has to run the statement
    // again.
    qr_BusItem->Close();
    qr_BusItem->ParamByName(QStringLiteral("CODFIL")).SetValue(filial);
    qr_BusItem->ParamByName(QStringLiteral("SEQUEN")).SetValue(numero);
    qr_BusItem->Open();
}

void TdmAchaSli::Fecha()
{
    qr_BusSgLis->Close();
    qr_BusItem->Close();
}
