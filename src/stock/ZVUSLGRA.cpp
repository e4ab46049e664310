/*
 * Builds the text of one SELECT with a product's balances and prices per subdivision item, without
 * running it. From the inside out, it lists branch and grade lines, groups them as GRA, adds
 * subqueries per item that look back at GRA, and wraps the result as X to add up the balances. The
 * day chooses the source of the balances: TR_MOV for a past day, ZV_SAL and SALDOKIT otherwise.
 */
#include "ZVUSLGRA.h"

#include "ZVUDataSet.h"

#include <QStringList>

// With items 1, 2 and 3 that name balance item 2, just item 2 stays. Codes are compared as
// numbers, so "02" matches 2, and the input order is kept.
QVector<TItemSubdivisao> ItensIncluidos(const QVector<TItemSubdivisao>& itens)
{
    QVector<TItemSubdivisao> r;
    for (const TItemSubdivisao& i : itens) {
        const bool semSaldo = i.codsal.isNull() || i.codsal.toString().trimmed().isEmpty();
        if (semSaldo || i.codsal.toString().trimmed().toLongLong() == i.codite)
            r << i;
    }
    return r;
}

namespace {
QString Q(const QString& s) { return QuotedStr(s); }

// Ties a subquery to the current GRA line, so it works only inside a statement where GRA is in
// scope.
QString CondicaoItem(const char* alias, int codite, int estoque)
{
    const QString a = QString::fromLatin1(alias);
    return QStringLiteral("%1.CODFIL = GRA.CODFIL AND %1.FILMAT = GRA.FILMAT AND %1.CODMAT = GRA.CODMAT "
                          "AND %1.CODCOR = GRA.CODCOR AND %1.CODTAM = %2 AND %1.CODMUL = %3")
        .arg(a)
        .arg(codite)
        .arg(estoque);
}

// MAX reduces several matching prices to one value, as a scalar subquery must, and no price gives
// 0. A table with a blank FILDES serves every branch. The key "0015" stands for branch 001 and
// table 5.
QString Preco(const QString& tabela, int codite)
{
    return QStringLiteral("COALESCE((SELECT MAX(PRE.PRECOV) FROM ZV_PRE PRE INNER JOIN ZV_TPR TPR"
                          " ON TPR.CODFIL = PRE.FILPRE AND TPR.CODPRE = PRE.CODPRE"
                          " WHERE PRE.FILMAT = GRA.FILMAT AND PRE.CODMAT = GRA.CODMAT AND PRE.CODCOR = GRA.CODCOR"
                          " AND PRE.CODTAM = %1 AND (TRIM(TPR.FILDES) IS NULL OR TRIM(TPR.FILDES) = '' OR TPR.FILDES = GRA.CODFIL)"
                          " AND PRE.FILPRE || TRIM(TO_CHAR(PRE.CODPRE)) = %2), 0)")
        .arg(codite)
        .arg(Q(tabela));
}
} // namespace

QString MontaSqlSaldoGrade(const TParametrosSaldoGrade& p, const QVector<TItemSubdivisao>& itens)
{
    // Without items the column list and the SLDTOT sum would be empty and the statement invalid.
    if (itens.isEmpty())
        return QString();
    const QString dia = p.dia.toString(QStringLiteral("dd/MM/yyyy"));
    // Reaches the last second of the day so that rows stamped during that day still count.
    const QString fimDoDia = QStringLiteral("TO_DATE('%1 23:59:59', 'DD/MM/YYYY HH24:MI:SS')").arg(dia);
    const bool passado = p.dia < p.hoje;
    QStringList colunas, soma;
    for (const TItemSubdivisao& i : itens) {
        const int c = i.codite;
        QString saldo;
        // Takes the latest TR_MOV row up to that day: SALANT 10, QTDVEN 3, QTDCOM 5, QTDOUT 0 and
        // VENFIS 1 give 11. No row gives 0.
        if (passado) {
            saldo = QStringLiteral("COALESCE((SELECT COALESCE(MOV.SALANT, 0) - COALESCE(MOV.QTDVEN, 0) + COALESCE(MOV.QTDCOM, 0)"
                                   " + COALESCE(MOV.QTDOUT, 0) - COALESCE(MOV.VENFIS, 0) FROM TR_MOV MOV WHERE %1"
                                   " AND MOV.DATMOV = (SELECT MAX(ULT.DATMOV) FROM TR_MOV ULT WHERE %2 AND ULT.DATMOV <= %3)), 0)")
                        .arg(CondicaoItem("MOV", c, p.estoque), CondicaoItem("ULT", c, p.estoque), fimDoDia);
        } else {
            // A missing or zero conversion factor counts as 1 (never a division by zero).
            saldo = QStringLiteral("COALESCE((SELECT CASE WHEN GRA.PROKIT = 'F' THEN"
                                   " (COALESCE(SAL.QTDEST, 0) - COALESCE(SAL.RESERV, 0))"
                                   " / CASE WHEN GRA.CODSAL IS NULL THEN 1 ELSE COALESCE(NULLIF(GRA.FATCON, 0), 1) END"
                                   " ELSE TRUNC(COALESCE(SALDOKIT(TO_DATE(%1, 'DD/MM/YYYY'), GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, %2,"
                                   " GRA.CODFIL, %3), 0)) - COALESCE(SAL.RESERV, 0) END"
                                   " FROM ZV_SAL SAL WHERE %4), 0)")
                        .arg(Q(dia))
                        .arg(c)
                        .arg(p.estoque)
                        .arg(CondicaoItem("SAL", c, p.estoque));
        }
        // Item 7 gives SLD7, VAR7 and ATA7. A repeated item code would repeat column names, so
        // codes must be unique in the list.
        colunas << saldo + QStringLiteral(" AS SLD%1").arg(c) << Preco(p.tabelaVarejo, c) + QStringLiteral(" AS VAR%1").arg(c)
                << Preco(p.tabelaAtacado, c) + QStringLiteral(" AS ATA%1").arg(c);
        soma << QStringLiteral("X.SLD%1").arg(c);
    }
    QString filial;
    if (!p.filial.trimmed().isEmpty())
        filial = QStringLiteral(" AND FIL.CODFIL = ") + Q(p.filial);
    const QString linhas =
        QStringLiteral("SELECT FIL.CODFIL, SUBSTR(FIL.CODFIL || ' - ' || FIL.NOMFIL, 1, 50) AS FILIAL, IPR.ITEDIV,"
                       " IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, TSB.CODSAL,"
                       // the factor divides by the balance item only: without one it would
                       // split a line by the sizes' own factors
                       " CASE WHEN TSB.CODSAL IS NULL THEN NULL ELSE IPR.FATCON END AS FATCON,"
                       " CASE WHEN EXISTS (SELECT 1 FROM ZV_KIT KIT WHERE KIT.FILMAT = IPR.FILMAT AND KIT.CODMAT = IPR.CODMAT"
                       " AND KIT.CODCOR = IPR.CODCOR AND KIT.CODTAM = IPR.CODTAM) THEN 'T' ELSE 'F' END AS PROKIT"
                       " FROM TD_FIL FIL CROSS JOIN TV_IPR IPR LEFT OUTER JOIN TD_SUB TSB ON TSB.CODTAB = IPR.CODSUB"
                       " WHERE FIL.FILATI = 'T'%1 AND IPR.FILMAT = %2 AND IPR.CODMAT = %3"
                       " AND (TSB.CODSAL IS NULL OR TSB.CODSAL = IPR.CODTAM)")
            .arg(filial, Q(p.filmat), Q(p.codmat));
    // Brings the grade lines down to one per group. 'T' sorts after 'F', so MAX marks the group as
    // a kit as soon as one of its lines is.
    const QString gra = QStringLiteral("SELECT CODFIL, FILIAL, ITEDIV, FILMAT, CODMAT, CODCOR, MAX(PROKIT) AS PROKIT, CODSAL,"
                                       " FATCON FROM (%1) L GROUP BY CODFIL, FILIAL, ITEDIV, FILMAT, CODMAT, CODCOR, CODSAL, FATCON")
                            .arg(linhas);
    // The extra level is needed because a SELECT cannot use its own column aliases in the same
    // list, and SLDTOT adds the SLD columns.
    return QStringLiteral("SELECT X.*, %1 AS SLDTOT FROM (SELECT GRA.CODFIL, GRA.FILIAL, GRA.ITEDIV, GRA.FILMAT, GRA.CODMAT,"
                          " GRA.CODCOR, GRA.CODSAL, GRA.FATCON, %2 FROM (%3) GRA) X ORDER BY X.FILIAL, X.ITEDIV, X.CODCOR")
        .arg(soma.join(QStringLiteral(" + ")), colunas.join(QStringLiteral(", ")), gra);
}
