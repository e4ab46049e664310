/*
 * Keeps the promotion dialog's working lists in memory and reads from the database the products
 * and prices that go into them. The constructor only writes the statements; AbreListas must run
 * before the lists are filled or the combos read, and calling it again empties the lists and
 * rereads the combos. ItensReferencia and ItensReferenciaBase both go through LeItens, which
 * returns plain structs, so their results do not depend on an open dataset. ObtemSequenciaPreco is
 * a separate lookup of a price row by its full six-column key.
 */
#include "ZVDCDCPM.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUUpSQL.h"

#include <memory>

TdmCadCpm* dmCadCpm = nullptr;

TdmCadCpm* CriaDmCadCpm()
{
    // Repeated calls share one module, and a call made after it was destroyed creates another,
    // since the destructor resets the global.
    if (!dmCadCpm)
        dmCadCpm = new TdmCadCpm();
    return dmCadCpm;
}

static TRegistraCriacaoInicial s_registro(300, "dmCadCpm", [](QObject*) -> QObject* { return CriaDmCadCpm(); });

namespace {

TZQuery* ConsultaCadCpm(QObject* dono, TZConnection* conexao, const char* nome, const QStringList& sql)
{
    auto* q = new TZQuery(conexao, dono);
    q->Name = QString::fromLatin1(nome);
    q->setObjectName(q->Name);
    q->SQL().Assign(sql);
    return q;
}

// A list kept in memory only: cached updates through an update object without statements,
// never applied.
TZELVARUpdateSQL* ListaEmMemoria(QObject* dono, TZQuery* q, const char* nome)
{
    // FechaListas also uses this flag to tell the lists filled by hand from the two combo queries.
    q->CachedUpdates = true;
    auto* u = new TZELVARUpdateSQL(dono);
    u->setObjectName(QString::fromLatin1(nome));
    q->SetUpdateObject(u);
    return u;
}

// Ends at the alias IPR, without a WHERE: the conditions LeItens appends refer to that alias and
// bring their own WHERE.
const QString ColunasItem = QStringLiteral(
    "SELECT IPR.NOMPRO, IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT,"
    "       IPR.ITEDIV, IPR.ITESUB, IPR.PRECOV, IPR.REFBAS"
    "  FROM TV_IPR IPR");

} // namespace

TdmCadCpm::TdmCadCpm(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmCadCpm"));
    // Selects no row but still defines the columns. The CASTs give a type and scale to those the
    // view lacks: PRECOP keeps 2 decimals, QTDCPM and QTDMIN keep 4, and the two NULLs become date
    // columns. A bare 0 or NULL would leave the type to the database.
    qrPro = ConsultaCadCpm(
        this, m_conexao, "qrPro",
        {QStringLiteral("SELECT CAST('F' AS CHAR(1)) AS VIRTUAL, IPR.REFPRO, IPR.NOMPRO,"),
         QStringLiteral("       CAST(0 AS NUMERIC(12,2)) AS PRECOP, CAST(0 AS NUMERIC(12,4)) AS QTDCPM,"),
         QStringLiteral("       CAST(0 AS NUMERIC(12,4)) AS QTDMIN, IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM,"),
         QStringLiteral("       CAST(NULL AS DATE) AS DATINI, CAST(NULL AS DATE) AS DATFIM, IPR.DESMAT, IPR.ESPMAT,"),
         QStringLiteral("       IPR.ITEDIV, IPR.ITESUB, IPR.PRECOV, IPR.REFBAS"),
         QStringLiteral("  FROM TV_IPR IPR"), QStringLiteral(" WHERE 0=1")});
    // The literals in the select reach no row, because none is fetched. Each new record therefore
    // gets its 'F' and zeros here; without this they would start as null.
    qrPro->OnNewRecord = [](TZQuery& q) {
        q.FieldByName(QStringLiteral("VIRTUAL")).SetValue(QStringLiteral("F"));
        for (const char* c : {"PRECOP", "QTDCPM", "QTDMIN"})
            q.FieldByName(QString::fromLatin1(c)).SetValue(0);
    };
    UpdatePro = ListaEmMemoria(this, qrPro, "UpdatePro");
    qrPla = ConsultaCadCpm(this, m_conexao, "qrPla",
                           {QStringLiteral("SELECT APEPGT, FILPGT, CODPGT FROM ZV_PLA WHERE 0=1")});
    UpdatePla = ListaEmMemoria(this, qrPla, "UpdatePla");
    // The branch is renamed FILPRE in this list, while qrComboTpr keeps it as CODFIL. Code copying
    // a table from the combo to the list has to map one name to the other.
    qrTpr = ConsultaCadCpm(this, m_conexao, "qrTpr",
                           {QStringLiteral("SELECT CODFIL AS FILPRE, CODPRE, DESPRE FROM ZV_TPR WHERE 0=1")});
    UpdateTpr = ListaEmMemoria(this, qrTpr, "UpdateTpr");
    qrFil = ConsultaCadCpm(this, m_conexao, "qrFil", {QStringLiteral("SELECT CODFIL FROM TD_FIL WHERE 0=1")});
    UpdateFil = ListaEmMemoria(this, qrFil, "UpdateFil");

    qrComboPla = ConsultaCadCpm(this, m_conexao, "qrComboPla",
                                {QStringLiteral("SELECT APEPGT, FILPGT, CODPGT FROM ZV_PLA ORDER BY APEPGT")});
    // A table whose SIGNAT is negative or null is left out of the choice.
    qrComboTpr = ConsultaCadCpm(this, m_conexao, "qrComboTpr",
                                {QStringLiteral("SELECT CODFIL, CODPRE, DESPRE FROM ZV_TPR"),
                                 QStringLiteral(" WHERE SIGNAT >= 0 ORDER BY DESPRE")});
}

TdmCadCpm::~TdmCadCpm()
{
    // Only the shared instance resets the global; one created separately leaves it alone.
    if (dmCadCpm == this)
        dmCadCpm = nullptr;
}

void TdmCadCpm::AbreListas()
{
    // Closing throws away whatever the last run listed: every opening starts empty.
    FechaListas();
    // The combos are reopened along with the lists, so plans and tables registered since the last
    // opening appear.
    for (TZQuery* q : {qrPro, qrPla, qrTpr, qrFil, qrComboPla, qrComboTpr})
        q->Open();
}

void TdmCadCpm::FechaListas()
{
    for (TZQuery* q : {qrPro, qrPla, qrTpr, qrFil, qrComboPla, qrComboTpr}) {
        // AbreListas calls this before anything was opened, hence the Active test. Pending rows
        // are cancelled before the close because they have no statements to be written with.
        if (q->Active() && q->CachedUpdates)
            q->CancelUpdates();
        q->Close();
    }
}

// condicao becomes part of the SQL text, so it must be fixed text from the callers; what the user
// typed travels in valor. The condition has to contain :VALOR, which is bound in all cases.
QVector<TItemGradeCadCpm> TdmCadCpm::LeItens(const QString& condicao, const QString& valor)
{
    TZQuery q(m_conexao);
    q.SQL().Add(ColunasItem);
    q.SQL().Add(condicao);
    q.ParamByName(QStringLiteral("VALOR")).SetAsString(valor);
    q.Open();
    QVector<TItemGradeCadCpm> r;
    for (q.First(); !q.Eof(); q.Next()) {
        const auto t = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); };
        const auto v = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).Value(); };
        // Filled by position: nine texts, then three variants, in the order TItemGradeCadCpm
        // declares them. Two swapped texts would still compile. Colour, size and price stay
        // variants so that their type and a null survive.
        r.push_back({t("REFPRO"), t("REFBAS"), t("NOMPRO"), t("FILMAT"), t("CODMAT"), t("DESMAT"), t("ESPMAT"),
                     t("ITEDIV"), t("ITESUB"), v("CODCOR"), v("CODTAM"), v("PRECOV")});
    }
    return r;
}

QVector<TItemGradeCadCpm> TdmCadCpm::ItensReferencia(const QString& refpro)
{
    return LeItens(QStringLiteral(" WHERE IPR.REFPRO = :VALOR"), refpro);
}

QVector<TItemGradeCadCpm> TdmCadCpm::ItensReferenciaBase(const QString& refbas)
{
    // Division and subdivision order come first; the colour and size codes settle ties, so the
    // grade is listed the same way each time.
    return LeItens(QStringLiteral(" WHERE IPR.REFBAS = :VALOR ORDER BY IPR.ORDDIV, IPR.ORDSUB, IPR.CODCOR, IPR.CODTAM"),
                   refbas);
}

// The key goes in as bound parameters, never spliced into the text.
QString TdmCadCpm::ObtemSequenciaPreco(const QString& filmat, const QString& codmat, const QVariant& codcor,
                                       const QVariant& codtam, const QString& filpre, const QVariant& codpre,
                                       QVariant* precov)
{
    TZQuery q(m_conexao);
    q.SQL().Assign({QStringLiteral("SELECT SEQUEN, PRECOV"), QStringLiteral("  FROM ZV_PRE PRE"),
                    QStringLiteral(" WHERE PRE.FILMAT = :FILMAT"), QStringLiteral("   AND PRE.CODMAT = :CODMAT"),
                    QStringLiteral("   AND PRE.CODCOR = :CODCOR"), QStringLiteral("   AND PRE.CODTAM = :CODTAM"),
                    QStringLiteral("   AND PRE.FILPRE = :FILPRE"), QStringLiteral("   AND PRE.CODPRE = :CODPRE")});
    q.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q.ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    q.ParamByName(QStringLiteral("CODCOR")).SetValue(codcor);
    q.ParamByName(QStringLiteral("CODTAM")).SetValue(codtam);
    q.ParamByName(QStringLiteral("FILPRE")).SetAsString(filpre);
    q.ParamByName(QStringLiteral("CODPRE")).SetValue(codpre);
    q.Open();
    // Fields are read by position: 0 is SEQUEN and 1 is PRECOV, so the select list must keep that
    // order. The caller's variable is overwritten even when no row is found, so an old price
    // cannot remain in it.
    if (precov)
        *precov = q.IsEmpty() ? QVariant() : q.Fields(1).Value();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}
