// TdmProduto: what the grade items page reads from the database besides its datasets.
#include "ZVDCDPRO.h"

#include "ZVUDataSet.h"

namespace {
// Runs one existence query for the table named in tabela. The name goes into the SQL text itself
// because a table name cannot be a bound parameter, so it must be a fixed name from the code, as
// the three callers below pass; the four key values are bound.
bool ExisteItem(TZConnection* conexao, const QString& tabela, const QString& filmat, const QString& codmat,
                const QVariant& codcor, const QVariant& codtam)
{
    TZQuery q(conexao);
    // The codes are compared as text: some tables keep them as text, others as numbers.
    q.SQL().Add(QStringLiteral("SELECT 1 FROM %1 WHERE FILMAT = CAST(:FILMAT AS VARCHAR(3)) "
                               "AND CODMAT = CAST(:CODMAT AS VARCHAR(20)) "
                               "AND TRIM(CAST(CODCOR AS VARCHAR(10))) = CAST(:CODCOR AS VARCHAR(10)) "
                               "AND TRIM(CAST(CODTAM AS VARCHAR(10))) = CAST(:CODTAM AS VARCHAR(10))")
                    .arg(tabela));
    q.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q.ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    // The trim here mirrors the TRIM in the statement, so " 3" finds a stored "3 ". The match is
    // on text, not on number: "03" does not find 3. FILMAT and CODMAT are bound as given,
    // untrimmed.
    q.ParamByName(QStringLiteral("CODCOR")).SetAsString(codcor.toString().trimmed());
    q.ParamByName(QStringLiteral("CODTAM")).SetAsString(codtam.toString().trimmed());
    q.Open();
    return !q.IsEmpty();
}
} // namespace

bool TdmProduto::ExisteItemInventario(const QString& filmat, const QString& codmat, const QVariant& codcor,
                                      const QVariant& codtam)
{
    return ExisteItem(m_conexao, QStringLiteral("ZV_IIN"), filmat, codmat, codcor, codtam);
}

namespace {
// COUNT gives back one row even when nothing matches, so QTD is read without an IsEmpty test.
int ContaCaracterizacoes(TZConnection* conexao, const QString& uso)
{
    TZQuery q(conexao);
    q.SQL().Add(QStringLiteral("SELECT COUNT(*) AS QTD FROM TD_CRT WHERE USODET = :USODET"));
    q.ParamByName(QStringLiteral("USODET")).SetAsString(uso);
    q.Open();
    return static_cast<int>(q.FieldByName(QStringLiteral("QTD")).AsInteger());
}
} // namespace

int TdmProduto::ContaCaracterizacoesGrade() { return ContaCaracterizacoes(m_conexao, QStringLiteral("G")); }

int TdmProduto::ContaCaracterizacoesProduto() { return ContaCaracterizacoes(m_conexao, QStringLiteral("P")); }

bool TdmProduto::ExisteReferenciaVenda(const QString& filmat, const QString& codmat, const QVariant& codcor,
                                       const QVariant& codtam)
{
    return ExisteItem(m_conexao, QStringLiteral("ZV_EAN"), filmat, codmat, codcor, codtam);
}

bool TdmProduto::ExisteItemVenda(const QString& filmat, const QString& codmat, const QVariant& codcor,
                                 const QVariant& codtam)
{
    return ExisteItem(m_conexao, QStringLiteral("ZV_IVE"), filmat, codmat, codcor, codtam);
}

// Looks for a grade item that holds the reference as its own REFPRO or through a ZV_EAN row, and
// returns a label for messages. With DESMAT "Camisa", ESPMAT "Polo", colour 2 "Azul", size 0 and
// key 001/00123 the result is "Camisa - Polo - Azul", Código: 001-00123. An empty result means
// that no item holds it.
QString TdmProduto::DonoReferencia(const QString& referencia)
{
    // A blank reference has no owner; without this exit the query could match items stored with an
    // empty one.
    if (referencia.trimmed().isEmpty())
        return QString();
    TZQuery q(m_conexao);
    // ZV_DIV and ZV_SUB are left joined so that an item whose colour or size has no row there is
    // still found; its name then reads as empty.
    for (const char* l :
         {"SELECT PRO.DESMAT, PRO.ESPMAT, ISNULL(PRO.ESPMAT) AS SEMESP, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM,",
          "       DIV.NOMEXT AS EXTCOR, SUB.NOMEXT AS EXTTAM",
          "  FROM ZV_GRA GRA",
          " INNER JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT",
          "  LEFT JOIN ZV_DIV DIV ON DIV.CODITE = CAST(GRA.CODCOR AS VARCHAR(10))",
          "  LEFT JOIN ZV_SUB SUB ON SUB.CODITE = CAST(GRA.CODTAM AS VARCHAR(10))",
          " WHERE GRA.REFPRO = CAST(:REF AS VARCHAR(20))",
          "    OR EXISTS (SELECT 1 FROM ZV_EAN EAN WHERE EAN.CODEAN = CAST(:REF AS VARCHAR(20))",
          "                AND EAN.FILMAT = GRA.FILMAT AND EAN.CODMAT = GRA.CODMAT",
          "                AND EAN.CODCOR = GRA.CODCOR AND EAN.CODTAM = GRA.CODTAM)"})
        q.SQL().Add(QString::fromLatin1(l));
    q.ParamByName(QStringLiteral("REF")).SetAsString(referencia);
    q.Open();
    if (q.IsEmpty())
        return QString();
    const auto texto = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); };
    QString d = QStringLiteral("\"") + texto("DESMAT");
    if (texto("SEMESP") != QLatin1String("T"))
        d += QStringLiteral(" - ") + texto("ESPMAT");
    // Code 0 adds no part to the label, so an item with colour and size 0 is named by the
    // product's texts alone.
    if (q.FieldByName(QStringLiteral("CODCOR")).AsInteger() != 0)
        d += QStringLiteral(" - ") + texto("EXTCOR");
    if (q.FieldByName(QStringLiteral("CODTAM")).AsInteger() != 0)
        d += QStringLiteral(" - ") + texto("EXTTAM");
    return d + QStringLiteral("\", Código: ") + texto("FILMAT") + QStringLiteral("-") + texto("CODMAT").trimmed();
}

// Sets existe only after a row was read. The names may still be empty for a grade that exists,
// because division and subdivision are left joined, so callers must test existe and not the names.
TdmProduto::TGradeLida TdmProduto::LeGrade(const QVariant& codgra)
{
    TGradeLida g;
    bool numero = false;
    // A code that is not a whole number leaves numero false, and the query then looks for code 0:
    // " 12 " is read as 12, "A12" as 0.
    const qint64 codigo = codgra.toString().trimmed().toLongLong(&numero);
    TZQuery q(m_conexao);
    for (const char* l : {"SELECT TDV.NOMDIV, TSB.NOMSUB, TSB.CODSAL",
                          "  FROM TD_GRA GRA",
                          "  LEFT JOIN TD_DIV TDV ON TDV.CODTAB = GRA.CODDIV",
                          "  LEFT JOIN TD_SUB TSB ON TSB.CODTAB = GRA.CODSUB",
                          " WHERE GRA.CODTAB = :CODGRA"})
        q.SQL().Add(QString::fromLatin1(l));
    q.ParamByName(QStringLiteral("CODGRA")).SetAsInteger(numero ? codigo : 0);
    q.Open();
    if (q.IsEmpty())
        return g;
    g.existe = true;
    g.nomeDivisao = q.FieldByName(QStringLiteral("NOMDIV")).AsString();
    g.nomeSubdivisao = q.FieldByName(QStringLiteral("NOMSUB")).AsString();
    g.codigoSaldo = q.FieldByName(QStringLiteral("CODSAL")).Value();
    return g;
}

// CODTAB breaks ties in the order, so grades with equal names keep a stable sequence.
QList<std::tuple<QVariant, QString, bool>> TdmProduto::Grades()
{
    QList<std::tuple<QVariant, QString, bool>> grades;
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT CODTAB, NOMGRA, GRAATI FROM TD_GRA ORDER BY NOMGRA, CODTAB"));
    q.Open();
    // The third value is true unless GRAATI is exactly 'F', so a grade with a blank flag counts as
    // active.
    for (q.First(); !q.Eof(); q.Next())
        grades.append({q.FieldByName(QStringLiteral("CODTAB")).Value(), q.FieldByName(QStringLiteral("NOMGRA")).AsString(),
                       q.FieldByName(QStringLiteral("GRAATI")).AsString() != QLatin1String("F")});
    return grades;
}
