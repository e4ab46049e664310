/*
 * Builds the statement that finds a supplier's own reference among the grade items, and holds the
 * query meant to run it. Control enters at MontaProdutos, which closes the query and hands it,
 * through a TSqlAdd, to the free function that writes the lines; opening it is left to the caller.
 * A shared module is created on first request and published through a global pointer, which its
 * destructor clears.
 */
#include "ZVDLCPMR.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

void MontaSqlReferenciaFornecedor(TSqlAdd& sql, const TFiltroReferenciaFornecedor& f)
{
    auto linha = [&](const QString& l) { sql.AdicionaLinha(l); };
    if (f.marcacao)
        linha(QStringLiteral(" SELECT TO_CHAR('F') AS VIRTUAL, PRO.FILMAT, PRO.CODMAT, PRO.DESMAT, REF.FILFOR, REF.CODFOR, REF.TIPFOR, REF.REFFOR,"));
    else
        linha(QStringLiteral("SELECT PRO.FILMAT, PRO.CODMAT, PRO.DESMAT, REF.FILFOR, REF.CODFOR, REF.TIPFOR, REF.REFFOR,"));
    linha(QStringLiteral("GRA.REFPRO, DIV.NOMITE AS DESDIV, SUB.NOMITE AS DESSUB"));
    linha(QStringLiteral(" FROM ZV_GRA GRA INNER JOIN ZV_REF REF ON GRA.FILMAT = REF.FILMAT AND GRA.CODMAT = REF.CODMAT"));
    linha(QStringLiteral("AND GRA.CODCOR = REF.CODCOR AND GRA.CODTAM = REF.CODTAM"));
    linha(QStringLiteral("INNER JOIN ZV_PRO PRO ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT"));
    // The item codes of the divisions and subdivisions are kept as text.
    linha(QStringLiteral("INNER JOIN ZV_DIV DIV  ON DIV.CODITE  = CAST(GRA.CODCOR AS VARCHAR(10))"));
    linha(QStringLiteral("INNER JOIN ZV_SUB SUB  ON SUB.CODITE  = CAST(GRA.CODTAM AS VARCHAR(10))"));
    // Nothing is selected from DDIV or DSUB: being inner joins, they drop the items whose CODDIV
    // or CODSUB has no matching CODTAB.
    linha(QStringLiteral("INNER JOIN TD_DIV DDIV ON DIV.CODDIV  = DDIV.CODTAB"));
    linha(QStringLiteral("INNER JOIN TD_SUB DSUB ON SUB.CODSUB  = DSUB.CODTAB"));
    linha(QStringLiteral(" WHERE REF.FILFOR = ") + QuotedStr(f.filFor));
    linha(QStringLiteral("   AND REF.CODFOR = ") + QuotedStr(f.codFor));
    linha(QStringLiteral("   AND REF.TIPFOR = ") + QuotedStr(f.tipFor));
    linha(QStringLiteral("   AND REFFOR     = ") + QuotedStr(f.referencia));
    if (f.excluiServicos)
        linha(QStringLiteral("AND PRO.TIPPRO <>  '1'"));
    if (f.somenteServicos)
        linha(QStringLiteral("AND PRO.TIPPRO =   '1'"));
    // Coalesce matters to NOT IN: with a null FILMAT_AUX the comparison would be unknown, and
    // items of other FILMAT values that share the remaining three codes would vanish too. With
    // '000' just that one item is left out.
    linha(QStringLiteral("and (GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM) not in"));
    linha(QStringLiteral("(select Coalesce(FILMAT_AUX, '000'), CODMAT_AUX, CODCOR_AUX, CODTAM_AUX from ZV_CFG)"));
    linha(QStringLiteral(" ORDER BY PRO.DESMAT"));
}

TdmBuscaProdRef* dmBuscaProdRef = nullptr;

TdmBuscaProdRef* CriaDmBuscaProdRef()
{
    if (!dmBuscaProdRef)
        dmBuscaProdRef = new TdmBuscaProdRef();
    return dmBuscaProdRef;
}

static TRegistraCriacaoInicial s_registro(300, "dmBuscaProdRef", [](QObject*) -> QObject* { return CriaDmBuscaProdRef(); });

TdmBuscaProdRef::TdmBuscaProdRef(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmBuscaProdRef"));
    qr_Produto = new TZQuery(conexao ? conexao : ConexaoPadrao(), this);
    qr_Produto->Name = QStringLiteral("qr_Produto");
    qr_Produto->setObjectName(qr_Produto->Name);
    // Ticks stay in memory: nothing is ever written back.
    qr_Produto->CachedUpdates = true;
}

TdmBuscaProdRef::~TdmBuscaProdRef()
{
    // A module built apart from the shared one must not clear the global pointer when it dies.
    if (dmBuscaProdRef == this)
        dmBuscaProdRef = nullptr;
}

void TdmBuscaProdRef::MontaProdutos(const TFiltroReferenciaFornecedor& f)
{
    qr_Produto->Close();
    TSqlAdd sql(qr_Produto);
    MontaSqlReferenciaFornecedor(sql, f);
}
