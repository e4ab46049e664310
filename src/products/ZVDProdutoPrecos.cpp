// TdmProduto: what the price tables of the grade items read and write outside the cache.
#include "ZVDCDPRO.h"

#include "ZVUDataSet.h"

namespace {
// The pairs (price table, stored grade item of the product) without a price row. Every
// table counts, deactivated ones too; a pair is matched column by column.
const char* const ParesSemPreco = " FROM ZV_TPR TPR CROSS JOIN ZV_GRA GRA"
                                  " WHERE GRA.FILMAT = :FILMAT AND GRA.CODMAT = :CODMAT"
                                  "   AND GRA.CODCOR IS NOT NULL AND GRA.CODTAM IS NOT NULL"
                                  "   AND NOT EXISTS (SELECT 1 FROM ZV_PRE PRE"
                                  "                    WHERE PRE.FILPRE = TPR.CODFIL AND PRE.CODPRE = TPR.CODPRE"
                                  "                      AND PRE.FILMAT = GRA.FILMAT AND PRE.CODMAT = GRA.CODMAT"
                                  "                      AND PRE.CODCOR = GRA.CODCOR AND PRE.CODTAM = GRA.CODTAM)";
} // namespace

int TdmProduto::GeraPrecosFaltantes(const QString& filmat, const QString& codmat)
{
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT COUNT(*) AS N") + QString::fromLatin1(ParesSemPreco));
    q.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q.ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    q.Open();
    if (q.FieldByName(QStringLiteral("N")).AsInteger() <= 0)
        return 0;
    TZQuery insere(m_conexao);
    insere.SQL().Add(QStringLiteral("INSERT INTO ZV_PRE (FILPRE, CODPRE, FILMAT, CODMAT, CODCOR, CODTAM, ULTREA, CODMOE, FLGEST, DESIDE)"));
    insere.SQL().Add(QStringLiteral("SELECT TPR.CODFIL, TPR.CODPRE, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, AGORA(), 0, 'T', 0")
                     + QString::fromLatin1(ParesSemPreco));
    insere.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    insere.ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    return insere.ExecSQL();
}
