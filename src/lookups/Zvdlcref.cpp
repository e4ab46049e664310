/*
 * Finds grade items by a typed code and lays out the grade of one product. AbreBusca runs a
 * statement that joins four ways of matching the code: grade reference, basic reference, extra bar
 * code and product code. AbreGrade then takes a product's key and opens three queries in order:
 * the subdivision titles, the grid whose columns are generated from those titles, and the flat
 * list of the items. The queries belong to the data module and stay open until FechaTodos or the
 * next call that rebuilds them.
 */
#include "Zvdlcref.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

#include <QStringList>

// The search statement writes this same text as a literal in its COALESCE columns, so both must
// change together.
const QString MarcadorSemItem = QStringLiteral("<...>");

namespace {
// A product's single grade item, or the marker when it has several (basic reference and
// product code).
void RamoProduto(TSqlAdd& sql, const QString& condicao, const QStringList& tipos)
{
    auto linha = [&](const QString& l) { sql.AdicionaLinha(l); };
    linha(QStringLiteral("SELECT FILMAT, CODMAT,"));
    // A product with one grade item shows that item's reference, colour and size codes. With four
    // items QTD is 4, so the row carries a null reference and -9 for both codes; the outer
    // COALESCE turns that null into the marker.
    linha(QStringLiteral("CASE QTD WHEN 1 THEN REFPRO"));
    linha(QStringLiteral("ELSE NULL END AS REFPRO,"));
    linha(QStringLiteral("CASE QTD WHEN 1 THEN CODCOR"));
    linha(QStringLiteral("ELSE -9 END AS CODCOR,"));
    linha(QStringLiteral("CASE QTD WHEN 1 THEN CODTAM"));
    linha(QStringLiteral("ELSE -9 END AS CODTAM"));
    linha(QStringLiteral("FROM (SELECT PRO.FILMAT, PRO.CODMAT,"));
    linha(QStringLiteral("COUNT(*) AS QTD,"));
    // MIN is there because the rows are grouped. In a group of one it returns that row's own
    // value; in larger groups the three minimums may come from different items, which is why the
    // outer CASE discards them.
    linha(QStringLiteral("MIN(GRA.REFPRO) AS REFPRO,"));
    linha(QStringLiteral("MIN(GRA.CODCOR) AS CODCOR,"));
    linha(QStringLiteral("MIN(GRA.CODTAM) AS CODTAM"));
    linha(QStringLiteral("FROM ZV_GRA GRA INNER JOIN ZV_PRO PRO ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT"));
    linha(condicao);
    // The conditions start with AND and must stand between the WHERE line and GROUP BY, so that
    // QTD counts only the rows they let through.
    for (const QString& t : tipos)
        linha(t);
    linha(QStringLiteral("GROUP BY PRO.FILMAT, PRO.CODMAT) TAB"));
}
} // namespace

void MontaSqlBuscaReferencia(TSqlAdd& sql, const QString& codigo, bool excluiServicos, bool somenteServicos)
{
    auto linha = [&](const QString& l) { sql.AdicionaLinha(l); };
    // The branches all compare with this one quoted literal; the raw code is not concatenated
    // anywhere else.
    const QString valor = QuotedStr(codigo);
    // With both flags set the two conditions contradict each other and the search finds nothing. A
    // product with a null TIPPRO passes neither condition.
    QStringList condicoes;
    if (excluiServicos)
        condicoes << QStringLiteral("AND PRO.TIPPRO <>  '1'");
    if (somenteServicos)
        condicoes << QStringLiteral("AND PRO.TIPPRO =   '1'");
    linha(QStringLiteral("SELECT PRO.FILMAT, PRO.CODMAT, PRO.DESMAT, PRO.ESPMAT, PRO.SIGNAT,"));
    linha(QStringLiteral("PRO.CONTRA, INT.CODCOR, INT.CODTAM, PRO.REFBAS,"));
    linha(QStringLiteral("COALESCE(INT.REFPRO,'<...>') AS REFPRO,"));
    linha(QStringLiteral("COALESCE(DIV.NOMITE,'<...>') AS DIVISAO,"));
    linha(QStringLiteral("COALESCE(SUB.NOMITE,'<...>') AS SUBDIVISAO"));
    // The branches are joined with UNION ALL, which keeps repeated rows: a single-item product
    // whose REFPRO and REFBAS both equal the code comes back twice.
    linha(QStringLiteral("FROM ("));
    // 1. grade reference
    linha(QStringLiteral("SELECT GRA.FILMAT,GRA.CODMAT,GRA.REFPRO,GRA.CODCOR,GRA.CODTAM"));
    linha(QStringLiteral("FROM ZV_GRA GRA"));
    // The product table is joined only when a condition needs its PRO alias; without conditions
    // the grade table is enough.
    if (!condicoes.isEmpty())
        linha(QStringLiteral("INNER JOIN ZV_PRO PRO ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT"));
    linha(QStringLiteral("WHERE GRA.REFPRO = ") + valor);
    for (const QString& t : condicoes)
        linha(t);
    // 2. basic reference
    linha(QStringLiteral("UNION ALL"));
    RamoProduto(sql, QStringLiteral("WHERE PRO.REFBAS = ") + valor, condicoes);
    // 3. extra bar codes
    linha(QStringLiteral("UNION ALL"));
    linha(QStringLiteral("SELECT EAN.FILMAT,EAN.CODMAT,GRA.REFPRO,EAN.CODCOR,EAN.CODTAM"));
    linha(QStringLiteral("FROM ZV_GRA GRA INNER JOIN ZV_EAN EAN ON GRA.FILMAT = EAN.FILMAT AND GRA.CODMAT = EAN.CODMAT"));
    linha(QStringLiteral("AND GRA.CODCOR = EAN.CODCOR AND GRA.CODTAM = EAN.CODTAM"));
    // This branch carries no service condition of its own; the outer WHERE at the end filters its
    // rows.
    linha(QStringLiteral("WHERE EAN.CODEAN = ") + valor);
    // 4. product code
    linha(QStringLiteral("UNION ALL"));
    RamoProduto(sql, QStringLiteral("WHERE PRO.CODMAT = ") + valor, condicoes);
    linha(QStringLiteral(") INT"));
    linha(QStringLiteral("INNER JOIN ZV_PRO PRO ON INT.FILMAT = PRO.FILMAT AND INT.CODMAT = PRO.CODMAT"));
    // The item codes of the divisions and subdivisions are kept as text.
    linha(QStringLiteral("LEFT OUTER JOIN ZV_DIV DIV ON CAST(INT.CODCOR AS VARCHAR(10)) = DIV.CODITE"));
    // Left joins keep an item whose division or subdivision has no row; its name then shows as the
    // marker.
    linha(QStringLiteral("LEFT OUTER JOIN ZV_SUB SUB ON CAST(INT.CODTAM AS VARCHAR(10)) = SUB.CODITE"));
    if (!condicoes.isEmpty()) {
        // The conditions start with AND, so a WHERE that is true for each row gives them something
        // to follow.
        linha(QStringLiteral(" WHERE 1=1"));
        for (const QString& t : condicoes)
            linha(t);
    }
}

// ------------------------------------------------------------------ data module

TdmAchaRef* dmAchaRef = nullptr;

TdmAchaRef* CriaDmAchaRef()
{
    if (!dmAchaRef)
        dmAchaRef = new TdmAchaRef();
    return dmAchaRef;
}

// Registered through CriaDmAchaRef, so whoever asks first creates the one shared module.
static TRegistraCriacaoInicial s_registro(300, "dmAchaRef", [](QObject*) -> QObject* { return CriaDmAchaRef(); });

TdmAchaRef::TdmAchaRef(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmAchaRef"));
    TZConnection* c = conexao ? conexao : ConexaoPadrao();
    auto nova = [&](const char* nome) {
        auto* q = new TZQuery(c, this);
        q->Name = QString::fromLatin1(nome);
        q->setObjectName(q->Name);
        return q;
    };
    qrDin_Busca = nova("qrDin_Busca");
    qrTitulo = nova("qrTitulo");
    qrDin_Grid = nova("qrDin_Grid");
    qrDin_Consulta = nova("qrDin_Consulta");
}

TdmAchaRef::~TdmAchaRef()
{
    // A module created apart from the shared one must not clear the global pointer when it goes.
    if (dmAchaRef == this)
        dmAchaRef = nullptr;
}

void TdmAchaRef::AbreBusca(const QString& codigo, bool excluiServicos, bool somenteServicos)
{
    qrDin_Busca->Close();
    TSqlAdd sql(qrDin_Busca);
    MontaSqlBuscaReferencia(sql, codigo, excluiServicos, somenteServicos);
    qrDin_Busca->Open();
}

void TdmAchaRef::AbreGrade(const QString& filmat, const QString& codmat)
{
    // Used as the derived table of the grid statement; its two parameters become parameters of
    // that whole statement and are bound there.
    static const QString Itens = QStringLiteral(
        "SELECT GRA.CODCOR, GRA.CODTAM, GRA.REFPRO,GRA.ITEDIV,GRA.DESMAT,GRA.ESPMAT, 0 AS SALREA, 0 AS RESERV, 0 AS QTDEST, "
        "'F' AS EMBTEM FROM TV_IPR_FAST GRA WHERE  GRA.FILMAT   = :FILMAT AND  GRA.CODMAT   = :CODMAT ");
    // The three statements use the same two parameter names, so one helper binds the product key
    // for each of them before it opens.
    auto parametros = [&](TZQuery* q) {
        q->ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
        q->ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    };

    // The titles must be read first: their rows decide which columns the grid statement has.
    qrTitulo->Close();
    {
        TSqlAdd sql(qrTitulo);
        sql.AdicionaLinha(QStringLiteral("SELECT ITESUB,CODTAM,FATCON,ORDSUB"));
        sql.AdicionaLinha(QStringLiteral("FROM TV_IPR"));
        sql.AdicionaLinha(QStringLiteral("WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"));
        // Grouping by all the selected columns only removes the repetitions, as each subdivision
        // recurs for each division. ORDSUB then sets the left-to-right order of the grid columns.
        sql.AdicionaLinha(QStringLiteral("GROUP BY ITESUB,CODTAM,FATCON,ORDSUB"));
        sql.AdicionaLinha(QStringLiteral("ORDER BY ORDSUB"));
    }
    parametros(qrTitulo);
    qrTitulo->Open();

    // One column per subdivision item; CODTAM is a number read from the database.
    QString colunas;
    for (qrTitulo->First(); !qrTitulo->Eof(); qrTitulo->Next()) {
        // Going through an integer means only digits and a sign can reach the SQL text; a null or
        // non-numeric value becomes 0.
        const QString codtam = QString::number(qrTitulo->FieldByName(QStringLiteral("CODTAM")).AsVariant().toLongLong());
        // CODTAM 5 adds a column T_5 holding the REFPRO of that size, or null where the row's
        // colour has no such item. Each piece starts with a comma, so with no titles the statement
        // is still valid and lists only CODCOR and itediv.
        colunas += QStringLiteral(",MAX(CASE CODTAM WHEN %1 THEN REFPRO ELSE NULL END ) AS T_%1 ").arg(codtam);
    }
    qrDin_Grid->Close();
    {
        TSqlAdd sql(qrDin_Grid);
        // The two-argument form of arg replaces both places in one pass, so a percent sign inside
        // the inserted texts is not taken for a placeholder.
        sql.AdicionaLinha(QStringLiteral("SELECT CODCOR,itediv %1  FROM ( %2 ) TAB GROUP BY CODCOR,itediv ").arg(colunas, Itens));
    }
    parametros(qrDin_Grid);
    qrDin_Grid->Open();

    qrDin_Consulta->Close();
    {
        TSqlAdd sql(qrDin_Consulta);
        // One row per grade item, unpivoted. SALREA, RESERV, QTDEST, EMBTEM and PROMOC are
        // constants here, not values read from the view.
        sql.AdicionaLinha(QStringLiteral("SELECT GRA.CODCOR, GRA.CODTAM, GRA.REFPRO,GRA.ITEDIV,GRA.DESMAT,GRA.ESPMAT, 0 AS SALREA, "
                                         "0 AS RESERV, 0 AS QTDEST, 'F' AS EMBTEM, TO_CHAR(' ') AS PROMOC"));
        sql.AdicionaLinha(QStringLiteral("FROM TV_IPR_FAST GRA "));
        sql.AdicionaLinha(QStringLiteral("WHERE  GRA.FILMAT   = :FILMAT "));
        sql.AdicionaLinha(QStringLiteral("  AND  GRA.CODMAT   = :CODMAT "));
    }
    parametros(qrDin_Consulta);
    qrDin_Consulta->Open();
}

void TdmAchaRef::FechaTodos()
{
    // Closes the results but leaves the statements; AbreBusca and AbreGrade write theirs again
    // before opening.
    for (TZQuery* q : {qrDin_Busca, qrTitulo, qrDin_Grid, qrDin_Consulta})
        q->Close();
}
