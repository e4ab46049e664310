// TdmProduto: what the kit, similar items, sale suggestions, nutrition facts and production
// inputs of the grade items read and write: the statements of their datasets, the grade
// items they look up, and the rebuild of the suggestion pairs the points of sale read.
#include "ZVDCDPRO.h"

#include "ZVUDataSet.h"
#include "ZVUSugestoesVenda.h"
#include "ZVUTransacao.h"

namespace {
QString Sql(const char* texto) { return QString::fromUtf8(texto); }

// The name of a division or subdivision item (ZV_DIV, ZV_SUB keep the item code as text).
QString NomeItem(const char* tabela, const char* coluna, const QString& codigo)
{
    return Sql("(SELECT MIN(ITE.%1) FROM %2 ITE WHERE TRIM(ITE.CODITE) = CAST(%3 AS VARCHAR(10)))")
        .arg(QString::fromLatin1(coluna), QString::fromLatin1(tabela), codigo);
}
} // namespace

QStringList SqlKit(const QString& condicao)
{
    return {Sql("SELECT KIT.*, GRA.REFPRO, PRO.DESMAT,"),
            Sql("       ") + NomeItem("ZV_DIV", "NOMITE", QStringLiteral("KIT.CORITE")) + Sql(" AS DESCOR,"),
            Sql("       ") + NomeItem("ZV_SUB", "NOMITE", QStringLiteral("KIT.TAMITE")) + Sql(" AS DESTAM,"),
            Sql("       CAST(NVL(PRO.DECIMA, 'F') AS CHAR(1)) AS DECIMA, GRA.REFPRO AS VIRTUAL"),
            Sql("  FROM ZV_KIT KIT"),
            Sql("  LEFT JOIN ZV_GRA GRA ON GRA.FILMAT = KIT.FILITE AND GRA.CODMAT = KIT.CODITE"),
            Sql("                      AND GRA.CODCOR = KIT.CORITE AND GRA.CODTAM = KIT.TAMITE"),
            Sql("  LEFT JOIN ZV_PRO PRO ON PRO.FILMAT = KIT.FILITE AND PRO.CODMAT = KIT.CODITE"),
            condicao};
}

QStringList SqlGradeKit()
{
    return {Sql("SELECT GRA.FILMAT, GRA.CODMAT, GRA.REFPRO, PRO.DESMAT, GRA.CODCOR,"),
            Sql("       ") + NomeItem("ZV_DIV", "NOMITE", QStringLiteral("GRA.CODCOR")) + Sql(" AS DESCOR, GRA.CODTAM,"),
            Sql("       ") + NomeItem("ZV_SUB", "NOMITE", QStringLiteral("GRA.CODTAM")) + Sql(" AS DESTAM,"),
            Sql("       CAST(NVL(PRO.DECIMA, 'F') AS CHAR(1)) AS DECIMA"),
            Sql("  FROM ZV_GRA GRA"),
            Sql(" INNER JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT"),
            Sql(" WHERE GRA.FILMAT = :FILMAT AND GRA.CODMAT = :CODMAT AND GRA.CODCOR = :CODCOR AND GRA.CODTAM = :CODTAM")};
}

// Both items of a pair come from the product view; a pair whose items left it is not read.
QStringList SqlSimilares()
{
    return {Sql("SELECT SIM.*, IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV, IPR.ITESUB, IPR.UNIDAD, IPR.PRECOV,"),
            Sql("       SIP.REFPRO AS SIMREFPRO, SIP.DESMAT AS SIMDESMAT, SIP.ESPMAT AS SIMESPMAT, SIP.ITEDIV AS SIMITEDIV,"),
            Sql("       SIP.ITESUB AS SIMITESUB, SIP.UNIDAD AS SIMUNIDAD, SIP.PRECOV AS SIMPRECOV"),
            Sql("  FROM ZV_SIM SIM"),
            Sql(" INNER JOIN TV_IPR IPR ON IPR.FILMAT = SIM.FILMAT AND IPR.CODMAT = SIM.CODMAT"),
            Sql("                      AND IPR.CODCOR = SIM.CODCOR AND IPR.CODTAM = SIM.CODTAM"),
            Sql(" INNER JOIN TV_IPR SIP ON SIP.FILMAT = SIM.FILSIM AND SIP.CODMAT = SIM.CODSIM"),
            Sql("                      AND SIP.CODCOR = SIM.CORSIM AND SIP.CODTAM = SIM.TAMSIM"),
            Sql(" WHERE SIM.FILMAT = :FILMAT AND SIM.CODMAT = :CODMAT")};
}

QStringList ColunasLidasSimilares()
{
    QStringList colunas;
    for (const char* c : {"REFPRO", "DESMAT", "ESPMAT", "ITEDIV", "ITESUB", "UNIDAD", "PRECOV"})
        colunas << QString::fromLatin1(c) << QStringLiteral("SIM") + QString::fromLatin1(c);
    return colunas;
}

// The kind HABILITA: '2' a grade item, '1' a product, '0' a rule.
QStringList SqlSugestoes()
{
    return {Sql("SELECT CXG.*,"),
            Sql("       CAST(CASE WHEN CXG.CORCXG IS NOT NULL THEN '2' WHEN CXG.FILCXG IS NOT NULL THEN '1' ELSE '0' END"),
            Sql("            AS VARCHAR(1)) AS HABILITA,"),
            Sql("       GRA.REFPRO, ") + NomeItem("ZV_DIV", "NOMITE", QStringLiteral("GRA.CODCOR")) + Sql(" AS ITEDIV,"),
            Sql("       ") + NomeItem("ZV_SUB", "NOMITE", QStringLiteral("GRA.CODTAM")) + Sql(" AS ITESUB,"),
            Sql("       MAR.NOMCLI, MAR.ULTNOM, PRO.DESMAT, PRO.ESPMAT"),
            Sql("  FROM ZV_CXG CXG"),
            Sql("  LEFT JOIN ZV_GRA GRA ON GRA.FILMAT = CXG.FILCXG AND GRA.CODMAT = CXG.CODCXG"),
            Sql("                      AND GRA.CODCOR = CXG.CORCXG AND GRA.CODTAM = CXG.TAMCXG"),
            Sql("  LEFT JOIN ZV_CLI MAR ON MAR.FILCLI = CXG.FILMAR AND MAR.CODCLI = CXG.CODMAR"),
            Sql("  LEFT JOIN ZV_PRO PRO ON PRO.FILMAT = CXG.FILCXG AND PRO.CODMAT = CXG.CODCXG"),
            Sql(" WHERE CXG.FILMAT = :FILMAT AND CXG.CODMAT = :CODMAT"),
            Sql(" ORDER BY CXG.CODFIL, CXG.SEQUEN")};
}

// TXTREC: the recipe as plain text.
QStringList SqlNutricao()
{
    return {Sql("SELECT NUT.*, GRA.REFPRO, RTF2TXT(NUT.RECEIT) AS TXTREC"),
            Sql("  FROM ZV_NUT NUT"),
            Sql("  LEFT JOIN ZV_GRA GRA ON GRA.FILMAT = NUT.FILMAT AND GRA.CODMAT = NUT.CODMAT"),
            Sql("                      AND GRA.CODCOR = NUT.CODCOR AND GRA.CODTAM = NUT.CODTAM"),
            Sql(" WHERE NUT.FILMAT = :FILMAT AND NUT.CODMAT = :CODMAT")};
}

// The inputs with the input item's reference, description and the names of its division
// and subdivision items (an item code missing from those lists leaves its name empty).
QStringList SqlIndicesProducao()
{
    return {Sql("SELECT ITP.CODFIL, ITP.SEQUEN, ITP.FILMAT, ITP.CODMAT, ITP.CODCOR, ITP.CODTAM, ITP.FILINS, ITP.CODINS,"),
            Sql("       ITP.CORINS, ITP.TAMINS, ITP.QTDINS, GRA.REFPRO, PRO.DESMAT,"),
            Sql("       ") + NomeItem("ZV_DIV", "NOMEXT", QStringLiteral("ITP.CORINS")) + Sql(" AS DESCOR,"),
            Sql("       ") + NomeItem("ZV_SUB", "NOMEXT", QStringLiteral("ITP.TAMINS")) + Sql(" AS DESTAM"),
            Sql("  FROM ZV_ITP ITP"),
            Sql(" INNER JOIN ZV_GRA GRA ON GRA.FILMAT = ITP.FILINS AND GRA.CODMAT = ITP.CODINS"),
            Sql("                      AND GRA.CODCOR = ITP.CORINS AND GRA.CODTAM = ITP.TAMINS"),
            Sql(" INNER JOIN ZV_PRO PRO ON PRO.FILMAT = ITP.FILINS AND PRO.CODMAT = ITP.CODINS"),
            Sql(" WHERE ITP.FILMAT = :FILMAT AND ITP.CODMAT = :CODMAT"),
            Sql(" ORDER BY ITP.FILMAT, ITP.CODMAT, ITP.CODCOR, ITP.CODTAM, PRO.DESMAT")};
}

void TdmProduto::AbreGradeKit(const QString& filmat, const QString& codmat, int codcor, int codtam)
{
    GradeKit->Close();
    GradeKit->ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    GradeKit->ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    GradeKit->ParamByName(QStringLiteral("CODCOR")).SetAsInteger(codcor);
    GradeKit->ParamByName(QStringLiteral("CODTAM")).SetAsInteger(codtam);
    GradeKit->Open();
}

bool TdmProduto::AbreReferenciaPro(const QString& refpro)
{
    ReferenciaPro->Close();
    ReferenciaPro->ParamByName(QStringLiteral("REFPRO")).SetAsString(refpro);
    ReferenciaPro->Open();
    return !ReferenciaPro->IsEmpty();
}

TdmProduto::TItemProduto TdmProduto::LeItemProduto(const QString& filmat, const QString& codmat, int codcor, int codtam)
{
    TItemProduto item;
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT REFPRO, DESMAT, ESPMAT, ITEDIV, ITESUB, UNIDAD, PRECOV FROM TV_IPR"));
    q.SQL().Add(QStringLiteral(" WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT AND CODCOR = :CODCOR AND CODTAM = :CODTAM"));
    q.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q.ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    q.ParamByName(QStringLiteral("CODCOR")).SetAsInteger(codcor);
    q.ParamByName(QStringLiteral("CODTAM")).SetAsInteger(codtam);
    q.Open();
    if (q.IsEmpty())
        return item;
    item.existe = true;
    for (int i = 0; i < q.FieldCount(); ++i)
        item.valores.insert(q.Fields(i).FieldName().toUpper(), q.Fields(i).Value());
    return item;
}

bool TdmProduto::LeDescricaoProduto(const QString& filmat, const QString& codmat, QString& desmat, QString& espmat)
{
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT DESMAT, ESPMAT FROM ZV_PRO WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"));
    q.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q.ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    q.Open();
    if (q.IsEmpty())
        return false;
    desmat = q.FieldByName(QStringLiteral("DESMAT")).AsString();
    espmat = q.FieldByName(QStringLiteral("ESPMAT")).AsString();
    return true;
}

int TdmProduto::GeraTabelaSugestoes() { return GeraTabelaSugestoesVenda(m_conexao); }
