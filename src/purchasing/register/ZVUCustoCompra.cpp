/*
 * Builds SQL text for a purchase's replacement cost and for finding where a grade item's earlier
 * cost comes from, and words the report of costs that moved too far. Nothing here runs SQL:
 * callers get text, and VariacaoCusto reads current costs through its callback. The aliases in
 * ExpressaoCustoReposicao exist only inside the statement SqlCustoReposicao wraps around it, so
 * the two must change together.
 */
#include "ZVUCustoCompra.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"

namespace {
// The line break is part of the SQL: terms of the cost expression end in -- remarks, and without a
// line feed the rest of the expression would be commented out.
const QString LFCR = QStringLiteral("\n\r");
// Used in both an IN and a NOT IN, so an item adds its ST value or subtracts its ICMS credit, not
// both. A null CODCSTDIF passes neither test and both give 0.
const char* const CSTsST = "'10','201','202','30','203','60','500','70'";

// A header value's share of the item: value x item weight / purchase total.
QString Parcela(const QString& valor)
{
    // The weight includes the item's IPI: with a freight of 50, VLRMOV 200, IPIITE 10 and VLRTOT
    // 1000 the share is 50 * 220 / 1000 = 11. The value is pasted in unbracketed, so a sum passed
    // here needs its own parentheses.
    return valor + QStringLiteral(" * (ICO.VLRMOV * (1 + COALESCE(ICO.IPIITE,0)/100)) / NVLZ(COM.VLRTOT,1)");
}
} // namespace

QString ExpressaoCustoReposicao(const QString& regimeTributario)
{
    // Appended to each term ahead of its remark, so every term is per unit: a share of 11 over
    // QTDMOV 10 adds 1.10.
    const QString q = QStringLiteral(" / NVLZ(ICO.QTDMOV,1)");
    QStringList l;
    l << QStringLiteral("   ( ICO.VLRMOV") + q + QStringLiteral(" -- valor unitario")
      << QStringLiteral(" + ") + Parcela(QStringLiteral("COM.DESCON")) + q + QStringLiteral(" -- desconto")
      << QStringLiteral(" + ") + Parcela(QStringLiteral("COALESCE(COM.OUTDES,0)")) + q + QStringLiteral(" -- outras despesas")
      << QStringLiteral(" + ") + Parcela(QStringLiteral("COALESCE(COM.DESPAR,0)")) + q + QStringLiteral(" -- despesas acessorias")
      << QStringLiteral(" + (CASE WHEN ICO.CODCSTDIF IN (%1) THEN ICO.VLR_STDIF ELSE 0 END)").arg(QLatin1String(CSTsST)) + q
             + QStringLiteral(" -- substituicao tributaria")
      << QStringLiteral(" + COALESCE(ICO.ICO_VLRRET,0)") + q + QStringLiteral(" -- ST retida")
      << QStringLiteral(" + ") + Parcela(QStringLiteral("COALESCE(COM.VLRFRE,0)")) + q + QStringLiteral(" -- frete")
      << QStringLiteral(" + ") + Parcela(QStringLiteral("COM.OUTTAX")) + q + QStringLiteral(" -- outras taxas")
      << QStringLiteral(" + (ICO.VLRMOV * COALESCE(ICO.IPIITE,0) / 100)") + q + QStringLiteral(" -- IPI");
    if (regimeTributario.trimmed() != QLatin1String("S"))
        l << QStringLiteral(" - (CASE WHEN ICO.CODCSTDIF NOT IN (%1) THEN ICO.VLRICMDIF ELSE 0 END)").arg(QLatin1String(CSTsST)) + q
                 + QStringLiteral(" -- credito de ICMS")
          << QStringLiteral(" - COALESCE(ICO.VLRPIS,0)") + q + QStringLiteral(" -- credito de PIS")
          << QStringLiteral(" - COALESCE(ICO.VLRCOF,0)") + q + QStringLiteral(" -- credito de COFINS");
    l << QStringLiteral("   ) AS CUSREP");
    return l.join(LFCR);
}

QStringList SqlCustoReposicao(const QString& expressao, const QString& codfil, const QString& sequen)
{
    const QString f = TextoEntreAspas(codfil), s = TextoEntreAspas(sequen);
    // The subselect's own tables carry aliases, so plain ZV_ICO there means the row being updated,
    // and matching NUMITE too gives each item its own cost. An item without a match in an inner
    // join gets a null CUSREP. VTT is an ungrouped SUM, thus exactly one row, and the cross join
    // neither drops nor repeats items.
    return {QStringLiteral("UPDATE ZV_ICO                                                              "),
            QStringLiteral("SET CUSREP =                                                               "),
            QStringLiteral("    ( SELECT                                                               "),
            expressao,
            QStringLiteral("      FROM ZV_ICO ICO INNER JOIN TV_CMP COM ON ICO.CODFIL = COM.CODFIL     "),
            QStringLiteral("AND ICO.SEQUEN = COM.SEQUEN                                                "),
            QStringLiteral("INNER JOIN TD_FIL FIL ON ICO.CODFIL = FIL.CODFIL                           "),
            QStringLiteral("INNER JOIN ZV_PRO PRO ON ICO.FILMAT = PRO.FILMAT AND ICO.CODMAT = PRO.CODMAT"),
            QStringLiteral("CROSS JOIN (SELECT SUM(VLRMOV) AS TOTSTT                                   "),
            QStringLiteral("FROM ZV_ICO STT INNER JOIN TD_FIL FIL ON STT.CODFIL=FIL.CODFIL             "),
            QStringLiteral("WHERE STT.CODFIL = '%1'                                                    ").arg(f),
            QStringLiteral("AND STT.SEQUEN = '%1'                                                      ").arg(s),
            QStringLiteral("AND STT.ICMTIP = '3'                                                       "),
            QStringLiteral(") VTT                                                                      "),
            QStringLiteral("WHERE ICO.CODFIL = ZV_ICO.CODFIL                                           "),
            QStringLiteral("AND ICO.SEQUEN = ZV_ICO.SEQUEN                                             "),
            QStringLiteral("AND ICO.NUMITE = ZV_ICO.NUMITE                                             "),
            QStringLiteral(")                                                                          "),
            QStringLiteral("WHERE CODFIL = '%1'                                                        ").arg(f),
            QStringLiteral("AND SEQUEN = '%1'                                                          ").arg(s)};
}

// Takes the latest COM_DATOPE among purchases with ATUCUS 'T' and items with SITMOV 'N'. Purchases
// sharing that date each give a row, and MAX(NUMITE) picks one item where a purchase repeats the
// grade item.
QStringList SqlUltimaCompraGrade(bool incluiEstaCompra)
{
    QStringList l{
        QStringLiteral("SELECT ICO.CODFIL, ICO.SEQUEN, MAX(ICO.NUMITE) AS NUMITE"),
        QStringLiteral("  FROM ZV_ICO ICO"),
        QStringLiteral(" WHERE ICO.FILMAT = :FILMAT AND ICO.CODMAT = :CODMAT AND ICO.CODCOR = :CODCOR AND ICO.CODTAM = :CODTAM"),
        QStringLiteral("   AND (ICO.CODFIL, ICO.SEQUEN) IN (SELECT I1.CODFIL, I1.SEQUEN FROM ZV_ICO I1"),
        QStringLiteral("                                     WHERE I1.FILMAT = ICO.FILMAT AND I1.CODMAT = ICO.CODMAT"),
        QStringLiteral("                                       AND I1.CODCOR = ICO.CODCOR AND I1.CODTAM = ICO.CODTAM"),
        QStringLiteral("                                       AND I1.SITMOV = 'N')"),
        QStringLiteral("   AND ICO.COM_DATOPE = (SELECT MAX(ICO2.COM_DATOPE) FROM ZV_ICO ICO2"),
        QStringLiteral("                          INNER JOIN ZV_COM C2 ON C2.CODFIL = ICO2.CODFIL AND C2.SEQUEN = ICO2.SEQUEN"),
        QStringLiteral("                          WHERE C2.ATUCUS = 'T' AND ICO2.SITMOV = 'N'"),
        QStringLiteral("                            AND ICO2.FILMAT = ICO.FILMAT AND ICO2.CODMAT = ICO.CODMAT"),
        QStringLiteral("                            AND ICO2.CODCOR = ICO.CODCOR AND ICO2.CODTAM = ICO.CODTAM")};
    // Filters ICO2, so it has to stand before the parenthesis that closes the date subselect.
    if (!incluiEstaCompra)
        l << QStringLiteral("                            AND (ICO2.CODFIL||ICO2.SEQUEN) <> (CAST(:CHAVE AS VARCHAR(13)))");
    // The EXISTS returns rows only while ZV_GRA still names :CHAVE as the grade item's purchase.
    // It also means :CHAVE must be bound in both variants.
    l << QStringLiteral("                        )")
      << QStringLiteral("   AND EXISTS (SELECT 1 FROM ZV_GRA GRA WHERE GRA.FILMAT = ICO.FILMAT AND GRA.CODMAT = ICO.CODMAT")
      << QStringLiteral("                 AND GRA.CODCOR = ICO.CODCOR AND GRA.CODTAM = ICO.CODTAM")
      << QStringLiteral("                 AND GRA.FILCOM || GRA.SEQCOM = CAST(:CHAVE AS VARCHAR(13)))")
      << QStringLiteral(" GROUP BY ICO.CODFIL, ICO.SEQUEN");
    return l;
}

QString NumeroCurto(double valor)
{
    QString t = QString::number(valor, 'f', 10);
    // Stops once the point is gone, so zeros of the whole part survive: 10.0000000000 becomes
    // "10", not "1".
    while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
        t.chop(1);
    // A tiny negative value rounds to -0.0000000000 and would otherwise print as "-0".
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString VariacaoCusto(const QStringList& lista, double percentual,
                      const std::function<QVariant(const QStringList& partes)>& custoAtual)
{
    QString texto;
    const double p = ArredondaValor(percentual, 2);
    for (const QString& entrada : lista) {
        const QStringList partes = entrada.split(QLatin1Char(';'));
        // The earlier cost is read from partes[5], so shorter entries are passed over.
        if (partes.size() < 6)
            continue;
        const QVariant atual = custoAtual(partes);
        if (!atual.isValid() || atual.isNull())
            continue;
        const double novo = ArredondaValor(atual.toDouble(), 2);
        const double antigo = ArredondaValor(QString(partes[5]).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), 2);
        if (novo == antigo)
            continue;
        // The band includes its limits: from 10 with 5 percent, t is 0.5 and 9.50 to 10.50 goes
        // unreported, while 10.51 gives a line. With 0 percent every change of a cent is reported.
        const double t = antigo * p / 100;
        if (novo <= ArredondaValor(antigo + t, 2) && novo >= ArredondaValor(antigo - t, 2))
            continue;
        texto += QStringLiteral("\r\nProduto ") + partes[0].trimmed() + QStringLiteral(" - Custo Reposição Anterior: R$")
            + NumeroCurto(antigo) + QStringLiteral(" - Custo Reposição Atual: R$") + NumeroCurto(novo);
    }
    return texto;
}
