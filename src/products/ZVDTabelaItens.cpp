/*
 * Loads, edits and checks the items of the division and subdivision tables with one shared
 * implementation. TdmTabDiv and TdmTabSub each hand a TTabelaItens to the base constructor, which
 * composes the SQL of its queries from it. AbreItens loads one group into Itens, whose changes
 * stay in the cache until they are applied through Salva. EmUso and OrdenaDivisao work on what the
 * database holds, so neither takes account of changes still in the cache.
 */
#include "ZVDTabelaItens.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmTabDiv* dmTabDiv = nullptr;
TdmTabSub* dmTabSub = nullptr;

TdmTabDiv* CriaDmTabDiv()
{
    if (!dmTabDiv)
        dmTabDiv = new TdmTabDiv();
    return dmTabDiv;
}

TdmTabSub* CriaDmTabSub()
{
    if (!dmTabSub)
        dmTabSub = new TdmTabSub();
    return dmTabSub;
}

static TRegistraCriacaoInicial s_div(301, "dmTabDiv", [](QObject*) -> QObject* { return CriaDmTabDiv(); });
static TRegistraCriacaoInicial s_sub(301, "dmTabSub", [](QObject*) -> QObject* { return CriaDmTabSub(); });

// The names in t are joined into the SQL as they are, so they must be valid identifiers and never
// text typed by a user.
TdmTabelaItens::TdmTabelaItens(const TTabelaItens& t, const QString& nome, QObject* owner, TZConnection* conexao)
    : QObject(owner), m_tabela(t), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(nome);
    Lista = new TZQuery(m_conexao, this);
    Lista->Name = t.subdivisao ? QStringLiteral("subdivisao") : QStringLiteral("divisao");
    Lista->SQL().Add(QStringLiteral("SELECT CODTAB, ") + t.nomeLista + QStringLiteral(" AS NOME FROM ") + t.lista);
    Lista->SQL().Add(QStringLiteral(" ORDER BY ") + t.nomeLista);

    Itens = new TZQuery(m_conexao, this);
    Itens->Name = t.subdivisao ? QStringLiteral("DinGridSub") : QStringLiteral("DinGridDiv");
    // CODITE comes back a second time as CODINT. The statements of Salva do not write that copy.
    Itens->SQL().Add(QStringLiteral("SELECT ") + t.alias + QStringLiteral(".*,") + t.alias + QStringLiteral(".CODITE AS CODINT"));
    Itens->SQL().Add(QStringLiteral("  FROM ") + t.tabela + QLatin1Char(' ') + t.alias);
    Itens->SQL().Add(QStringLiteral(" WHERE ") + t.alias + QLatin1Char('.') + t.grupo + QStringLiteral(" = :CODGRU"));
    Itens->SQL().Add(QStringLiteral(" ORDER BY ") + t.alias + QLatin1Char('.') + t.ordem + QStringLiteral(", ") + t.alias
                     + QStringLiteral(".NOMITE"));
    Itens->CachedUpdates = true;
    Itens->KeyFields = QStringLiteral("CODITE");
    // Every row is fetched as the query opens: the last code is the last row's.
    Itens->AfterOpen = [](TZQuery& q) {
        q.Last();
        q.First();
    };

    Salva = new TZELVARUpdateSQL(this);
    Salva->setObjectName(QStringLiteral("Salva"));
    const QString g = t.grupo, o = t.ordem;
    // Only subdivisions have FATCON, hence the two sets of statements. Neither UPDATE sets CODITE
    // or the group column, so an edit can't give an item a new code or move it to another group.
    if (!t.subdivisao) {
        Salva->InsertSQL().Add(QStringLiteral("INSERT INTO ZV_DIV (CODITE, CODDIV, NOMITE, ORDDIV, NOMEXT)"));
        Salva->InsertSQL().Add(QStringLiteral("VALUES (:CODITE, :CODDIV, :NOMITE, :ORDDIV, :NOMEXT)"));
        Salva->ModifySQL().Add(QStringLiteral("UPDATE ZV_DIV SET NOMITE = :NOMITE, ORDDIV = :ORDDIV, NOMEXT = :NOMEXT"));
        Salva->ModifySQL().Add(QStringLiteral(" WHERE CODDIV = :OLD_CODDIV AND CODITE = :OLD_CODITE"));
    } else {
        Salva->InsertSQL().Add(QStringLiteral("INSERT INTO ZV_SUB (CODITE, CODSUB, NOMITE, ORDSUB, FATCON, NOMEXT)"));
        Salva->InsertSQL().Add(QStringLiteral("VALUES (:CODITE, :CODSUB, :NOMITE, :ORDSUB, :FATCON, :NOMEXT)"));
        Salva->ModifySQL().Add(QStringLiteral("UPDATE ZV_SUB SET NOMITE = :NOMITE, ORDSUB = :ORDSUB, FATCON = :FATCON, NOMEXT = :NOMEXT"));
        // The factor as read takes part in the row's identity; an empty factor matches an
        // empty one, so that an item stored without a factor can be given one.
        Salva->ModifySQL().Add(QStringLiteral(" WHERE CODSUB = :OLD_CODSUB AND CODITE = :OLD_CODITE"));
        // In SQL null never equals null, so -1 takes its place on both sides. A row read with
        // factor 2 that meanwhile holds 3 no longer matches, and the update changes nothing.
        Salva->ModifySQL().Add(QStringLiteral("   AND NVL(FATCON, -1) = NVL(CAST(:OLD_FATCON AS NUMERIC), -1)"));
    }
    // Unlike the update of a subdivision, the delete does not compare the factor: code and group
    // are enough.
    Salva->DeleteSQL().Add(QStringLiteral("DELETE FROM ") + t.tabela);
    Salva->DeleteSQL().Add(QStringLiteral(" WHERE CODITE = :OLD_CODITE AND ") + g + QStringLiteral(" = :OLD_") + g);
    Q_UNUSED(o);
    Itens->SetUpdateObject(Salva);

    qrUso = new TZQuery(m_conexao, this);
    qrUso->Name = QStringLiteral("qrUso");
    // The inner join gives one row per grade item using the code: three uses count 3, and an
    // unused code counts 0. The grade's column is cast because CODITE is compared as text.
    qrUso->SQL().Add(QStringLiteral("SELECT COUNT(*) AS QUANTI FROM ") + t.tabela + QLatin1Char(' ') + t.alias);
    qrUso->SQL().Add(QStringLiteral(" INNER JOIN ZV_GRA GRA ON CAST(GRA.") + t.colunaGrade + QStringLiteral(" AS VARCHAR(10)) = ")
                     + t.alias + QStringLiteral(".CODITE"));
    qrUso->SQL().Add(QStringLiteral(" WHERE ") + t.alias + QStringLiteral(".CODITE = :CODITE"));
}

// The query is closed first so that it runs again with the new group; AfterOpen then fetches all
// its rows.
void TdmTabelaItens::AbreItens(const QVariant& grupo)
{
    Itens->Close();
    Itens->ParamByName(QStringLiteral("CODGRU")).SetValue(grupo);
    Itens->Open();
}

// Queries afresh on each call, so grade items stored since the last one are counted. Closing qrUso
// at the end keeps no result open between calls.
bool TdmTabelaItens::EmUso(const QVariant& codigo)
{
    qrUso->Close();
    qrUso->ParamByName(QStringLiteral("CODITE")).SetAsString(codigo.toString());
    qrUso->Open();
    const bool uso = qrUso->FieldByName(QStringLiteral("QUANTI")).AsInteger() > 0;
    qrUso->Close();
    return uso;
}

// The values are, in order: item table, alias, group column, order column, table of groups, its
// name column, the column of ZV_GRA that holds the item's code, and whether this is the
// subdivision.
TdmTabDiv::TdmTabDiv(QObject* owner, TZConnection* conexao)
    : TdmTabelaItens({QStringLiteral("ZV_DIV"), QStringLiteral("DIV"), QStringLiteral("CODDIV"), QStringLiteral("ORDDIV"),
                      QStringLiteral("TD_DIV"), QStringLiteral("NOMDIV"), QStringLiteral("CODCOR"), false},
                     QStringLiteral("dmTabDiv"), owner, conexao)
{
}

TdmTabDiv::~TdmTabDiv()
{
    if (dmTabDiv == this)
        dmTabDiv = nullptr;
}

void TdmTabDiv::OrdenaDivisao(const QVariant& divisao)
{
    TTransacaoEscopo transacao(Conexao());
    // The conversion lets only a number into the text: 12 gives ORDENADIVISAO(12), and a value
    // that can't be converted gives 0.
    Conexao()->ExecSQL(MontaExecucaoFuncao(QStringLiteral("ORDENADIVISAO(") + QString::number(divisao.toLongLong())
                                           + QLatin1Char(')')));
    transacao.Commit();
}

TdmTabSub::TdmTabSub(QObject* owner, TZConnection* conexao)
    : TdmTabelaItens({QStringLiteral("ZV_SUB"), QStringLiteral("SUB"), QStringLiteral("CODSUB"), QStringLiteral("ORDSUB"),
                      QStringLiteral("TD_SUB"), QStringLiteral("NOMSUB"), QStringLiteral("CODTAM"), true},
                     QStringLiteral("dmTabSub"), owner, conexao)
{
}

TdmTabSub::~TdmTabSub()
{
    // Only the shared instance clears the pointer, so that CriaDmTabSub can build a new one
    // afterwards.
    if (dmTabSub == this)
        dmTabSub = nullptr;
}
