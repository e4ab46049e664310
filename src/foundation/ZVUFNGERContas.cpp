#include "ZVUFNGERContas.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUSQLAD.h"

#include <QDate>
#include <QStringList>

namespace {

QString Mes(int m)
{
    return QString::number(m).rightJustified(2, QLatin1Char('0'));
}

QString Data(const QDate& d, const QString& hora = QString())
{
    if (hora.isEmpty())
        return QStringLiteral("TO_DATE('%1','DD/MM/YYYY')").arg(d.toString(QStringLiteral("dd/MM/yyyy")));
    return QStringLiteral("TO_DATE('%1 %2','DD/MM/YYYY HH24:MI:SS')").arg(d.toString(QStringLiteral("dd/MM/yyyy")), hora);
}

// The key of the tree's root inside the quoted text that connectby receives.
QString RaizArvore(const QString& chave)
{
    return TextoEntreAspas(chave);
}

} // namespace

void MontaSqlPrevistoRealizado(TZQuery* query, const QString& chaveRaiz)
{
    TSqlAdd sql(query);
    sql.AdicionaLinha(QStringLiteral("SELECT SUB.*,"));
    for (int m = 1; m <= 12; ++m) {
        const QString mm = Mes(m);
        sql.AdicionaLinha(QStringLiteral("       CASE WHEN COALESCE(SUB.PREV%1,0) = 0 THEN 0").arg(mm));
        sql.AdicionaLinha(QStringLiteral("            ELSE (SUB.VALOR%1-SUB.PREV%2)/SUB.PREV%2*100 END AS PERPREV%2%3")
                              .arg(m).arg(mm).arg(m < 12 ? QStringLiteral(",") : QString()));
    }
    sql.AdicionaLinha(QStringLiteral("  FROM ("));
    const bool oracle = ObtemTipoBanco() == tbOracle;
    // The PostgreSQL walk numbers the root 0; the report counts it 1 as Oracle's LEVEL does.
    const QString nivel = oracle ? QStringLiteral("LEVEL -1") : QStringLiteral("NIVEL");
    sql.AdicionaLinha(oracle ? QStringLiteral(" SELECT LEVEL AS NIVEL,") : QStringLiteral(" SELECT NIVEL + 1 AS NIVEL,"));
    for (int m = 1; m <= 12; ++m)
        sql.AdicionaLinha(QStringLiteral("        TotalContaAdm(CTA.CHV_ID,CTA.USERID,%1) AS VALOR%1,").arg(m));
    sql.AdicionaLinha(QStringLiteral("        SUBSTR(LPAD('       ', %1 )||CTA.TITCTA,1,250) AS TITULO,").arg(nivel));
    sql.AdicionaLinha(QStringLiteral("        TCTA.CODEXT,"));
    for (int m = 1; m <= 12; ++m)
        sql.AdicionaLinha(QStringLiteral("        TotalContaAdm(CTA.CHV_ID,CTA.USERID,%1,'V') AS PREV%1%2")
                              .arg(Mes(m), m < 12 ? QStringLiteral(",") : QString()));
    if (oracle) {
        sql.AdicionaLinha(QStringLiteral("   FROM (SELECT * FROM TW_CTA"));
        sql.AdicionaLinha(QStringLiteral("         WHERE USERID = USERENV('SESSIONID')"));
        sql.AdicionaLinha(QStringLiteral("         START WITH CHV_ID = %1 CONNECT BY PRIOR CHV_ID = CHVPAI").arg(QuotedStr(chaveRaiz)));
        sql.AdicionaLinha(QStringLiteral("         ORDER BY TITCTA) CTA"));
    } else {
        sql.AdicionaLinha(QStringLiteral("  FROM ("));
        sql.AdicionaLinha(MontaSqlArvore(QStringLiteral("CHV_ID,CHVPAI,USERID,TITCTA,FILCTA,TIPCTA,SEQCTA"),
                                         QStringLiteral("(SELECT * FROM TW_CTA WHERE USERID = USERENV('SESSIONID') ORDER BY TITCTA) "),
                                         QStringLiteral("CHV_ID"), QStringLiteral("CHVPAI"), RaizArvore(chaveRaiz), true));
        sql.AdicionaLinha(QStringLiteral(") CTA"));
    }
    sql.AdicionaLinha(QStringLiteral("         LEFT JOIN ZV_CTA TCTA ON CTA.FILCTA = TCTA.CODFIL"));
    sql.AdicionaLinha(QStringLiteral("AND CTA.SEQCTA = TCTA.SEQUEN"));
    sql.AdicionaLinha(QStringLiteral("AND CTA.TIPCTA = TCTA.TIPCTA"));
    if (oracle) {
        sql.AdicionaLinha(QStringLiteral("  WHERE USERID = USERENV('SESSIONID')"));
        sql.AdicionaLinha(QStringLiteral("  START WITH CTA.CHV_ID = %1 CONNECT BY PRIOR CTA.CHV_ID = CTA.CHVPAI").arg(QuotedStr(chaveRaiz)));
        sql.AdicionaLinha(QStringLiteral(" ORDER SIBLINGS BY CTA.TITCTA"));
    } else {
        sql.AdicionaLinha(QStringLiteral(" ORDER BY ORDEM"));
    }
    sql.AdicionaLinha(QStringLiteral("       ) SUB"));
}

int ObtemMaiorNivelConta(const QString& chaveRaiz)
{
    TZQuery q(ConexaoPadrao());
    q.ParamCheck = false;
    if (ObtemTipoBanco() == tbOracle) {
        q.SQL().Add(QStringLiteral(" SELECT MAX(LEVEL) AS  MAIOR"));
        q.SQL().Add(QStringLiteral("   FROM TW_CTA CTA"));
        q.SQL().Add(QStringLiteral("  WHERE USERID = USERENV('SESSIONID')"));
        q.SQL().Add(QStringLiteral("  START WITH CTA.CHV_ID = %1 CONNECT BY PRIOR CTA.CHV_ID = CTA.CHVPAI").arg(QuotedStr(chaveRaiz)));
    } else {
        // The walk numbers the root 0; the root is level 1.
        q.SQL().Add(QStringLiteral("SELECT MAX(NIVEL) + 1 AS MAIOR"));
        q.SQL().Add(QStringLiteral(" FROM ("));
        q.SQL().Add(MontaSqlArvore(QStringLiteral("CHV_ID,CHVPAI,USERID,TITCTA"),
                                   QStringLiteral("(SELECT * FROM TW_CTA WHERE USERID = USERENV('SESSIONID'))"),
                                   QStringLiteral("CHV_ID"), QStringLiteral("CHVPAI"), RaizArvore(chaveRaiz), true));
        q.SQL().Add(QStringLiteral(") CTA"));
    }
    q.Open();
    return static_cast<int>(q.FieldByName(QStringLiteral("MAIOR")).AsInteger());
}

void MontaSqlMovimentoCustoMedio(const QString& filial, const QString& filialProduto, const QString& codigoProduto,
                                 int cor, int tamanho, const QDate& inicio, const QDate& fim, bool porGrupo,
                                 bool umProduto, const QStringList* filtros, QString& sql)
{
    Q_UNUSED(filtros);
    sql.clear();
    if (ObtemTipoBanco() != tbOracle && ObtemTipoBanco() != tbPostgreSQL)
        return;
    const QString fil = QuotedStr(filial);
    const QString filMat = QuotedStr(filialProduto);
    const QString codMat = QuotedStr(codigoProduto);
    const QString dataInicio = Data(inicio);
    const QString vespera = QStringLiteral("add_day(%1,-1)").arg(dataInicio);
    const QString item = QStringLiteral("SAL.CODFIL,SAL.FILMAT,SAL.CODMAT,SAL.CODCOR,SAL.CODTAM");
    const QString periodo = QStringLiteral("%1 AND %2").arg(Data(inicio, QStringLiteral("00:00:00")),
                                                              Data(fim, QStringLiteral("23:59:59")));
    QStringList l;
    l << QStringLiteral("SELECT IPR.DEPART, IPR.CLASS1, IPR.CLASS2, IPR.CLASS3, IPR.CLASS4,")
      << QStringLiteral("       initcap(lower(CM.NATURE)) AS NATURE, CM.DOCUME, CM.QTDMOV, CM.TIPMOV, CM.CODFIL,")
      << QStringLiteral("       CM.FILMAT, CM.CODMAT, CM.CODCOR, CM.CODTAM, CM.DATMOV, CM.ORD_CM, CM.VLRMOV,")
      << QStringLiteral("       CASE WHEN CM.TIPMOV <> 'S' THEN CM.DATMOV END AS DATA,")
      << QStringLiteral("       CM.SAL_CM AS SALDO, CM.GER_FINANC, CM.FIS_FINANC, CM.GER_CUSTO, CM.FIS_CUSTO,")
      << QStringLiteral("       CASE WHEN CM.QTDMOV = 0 THEN 0 ELSE CM.GER_CUSTO / CM.QTDMOV END AS GER_CUSTO_UNI,")
      << QStringLiteral("       CASE WHEN CM.QTDMOV = 0 THEN 0 ELSE CM.FIS_CUSTO / CM.QTDMOV END AS FIS_CUSTO_UNI,")
      << QStringLiteral("       CASE WHEN CM.SAL_CM = 0 THEN 0 ELSE CM.GER_FINANC / CM.SAL_CM END AS GER_MEDIO,")
      << QStringLiteral("       CASE WHEN CM.SAL_CM = 0 THEN 0 ELSE CM.FIS_FINANC / CM.SAL_CM END AS FIS_MEDIO")
      << QStringLiteral("  FROM (SELECT TO_CHAR('SALDO ANTERIOR') AS NATURE, NULL AS DOCUME, 0.00 AS QTDMOV, 'S' AS TIPMOV,")
      << QStringLiteral("               SAL.CODFIL, SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, %1 AS DATMOV,").arg(dataInicio)
      << QStringLiteral("               0 AS ORD_CM, NULL AS VLRMOV,")
      << QStringLiteral("               CUSTOMEDIO(%1,1,%2,'T','T') AS SAL_CM,").arg(item, vespera)
      << QStringLiteral("               CUSTOMEDIO(%1,5,%2,'T','T') AS GER_FINANC,").arg(item, vespera)
      << QStringLiteral("               CUSTOMEDIO(%1,3,%2,'T','T') AS FIS_FINANC,").arg(item, vespera)
      << QStringLiteral("               0.00 AS GER_CUSTO, 0.00 AS FIS_CUSTO, NULL AS CODSER, %1 AS DATFIS").arg(dataInicio)
      << QStringLiteral("          FROM ZV_SAL SAL")
      << QStringLiteral("         WHERE SAL.CODMUL = 0")
      << QStringLiteral("           AND SAL.CODFIL = %1").arg(fil);
    if (umProduto)
        l << QStringLiteral("           AND SAL.FILMAT = %1 AND SAL.CODMAT = %2 AND SAL.CODCOR = %3 AND SAL.CODTAM = %4")
                 .arg(filMat, codMat).arg(cor).arg(tamanho);
    l << QStringLiteral("           AND CUSTOMEDIO(%1,1,%2) > 0").arg(item, dataInicio)
      << QStringLiteral("        UNION ALL")
      << QStringLiteral("        SELECT M.NATURE, M.DOCUME, M.QTDMOV, M.TIPMOV, M.CODFIL, M.FILMAT, M.CODMAT, M.CODCOR,")
      << QStringLiteral("               M.CODTAM, M.DATMOV, M.ORD_CM, M.VLRMOV, M.SAL_CM, M.GER_FINANC, M.FIS_FINANC,")
      << QStringLiteral("               M.GER_CUSTO, M.FIS_CUSTO, M.CODSER, M.DATFIS");
    if (ObtemTipoBanco() == tbPostgreSQL) {
        // The running balances of the branch's movements (of the one item when asked): the
        // views run them over every branch and item before the filter below applies.
        const QString movimentos = umProduto
                                       ? QStringLiteral("CUSMED_MOVIMENTOS(%1,%2,%3,%4,%5)")
                                             .arg(fil, filMat, codMat).arg(cor).arg(tamanho)
                                       : QStringLiteral("CUSMED_MOVIMENTOS(%1,NULL,NULL,NULL,NULL)").arg(fil);
        l << QStringLiteral("          FROM %1 M").arg(movimentos);
        if (porGrupo)
            l << QStringLiteral("         WHERE date_trunc('month', M.DATMOV) <= %1").arg(Data(fim))
              << QStringLiteral("           AND date_trunc('month', M.DATMOV) + interval '1 month - 1 day' >= %1").arg(dataInicio);
    } else if (porGrupo) {
        l << QStringLiteral("          FROM tv_cusmedgru M")
          << QStringLiteral("         WHERE M.datini <= %1 AND M.datfim >= %2").arg(Data(fim), dataInicio);
    } else {
        l << QStringLiteral("          FROM tv_cusmed M");
    }
    l << QStringLiteral("       ) CM")
      << QStringLiteral("  INNER JOIN tv_ipr IPR ON IPR.FILMAT = CM.FILMAT AND IPR.CODMAT = CM.CODMAT")
      << QStringLiteral("         AND IPR.CODCOR = CM.CODCOR AND IPR.CODTAM = CM.CODTAM");
    if (umProduto)
        l << QStringLiteral(" WHERE CM.CODFIL = %1 AND CM.FILMAT = %2 AND CM.CODMAT = %3").arg(fil, filMat, codMat)
          << QStringLiteral("   AND CM.CODCOR = %1 AND CM.CODTAM = %2").arg(cor).arg(tamanho);
    else
        l << QStringLiteral(" WHERE (CM.CODFIL,CM.FILMAT,CM.CODMAT,CM.CODCOR,CM.CODTAM) IN")
          << QStringLiteral("       (SELECT DISTINCT CODFIL, FILMAT, CODMAT, CODCOR, CODTAM FROM TR_MOV")
          << QStringLiteral("         WHERE QTDVEN <> 0 AND CODFIL = %1").arg(fil)
          << QStringLiteral("           AND COALESCE(DATMOV,AGORA()) BETWEEN %1)").arg(periodo);
    if (porGrupo) {
        l << QStringLiteral("   AND CM.DATMOV BETWEEN %1").arg(periodo)
          << QStringLiteral(" ORDER BY CM.FILMAT, CM.CODMAT, CM.CODCOR, CM.CODTAM, ABS(CM.ORD_CM),TRUNC(CM.DATMOV)");
    } else {
        l << QStringLiteral("   -- the wider range lets the database use its index; the exact filter follows")
          << QStringLiteral("   AND CM.DATMOV BETWEEN add_day(%1,-1) AND add_day(%2,1)").arg(dataInicio, Data(fim, QStringLiteral("23:59:59")))
          << QStringLiteral("   AND CASE WHEN CM.CODSER IN ('CF','TK')")
          << QStringLiteral("            THEN CASE WHEN CM.DATFIS BETWEEN %1 THEN 1 ELSE 0 END").arg(periodo)
          << QStringLiteral("            ELSE CASE WHEN CM.DATMOV BETWEEN %1 THEN 1 ELSE 0 END").arg(periodo)
          << QStringLiteral("       END = 1")
          << QStringLiteral(" ORDER BY TRUNC(CM.DATMOV), ABS(CM.ORD_CM),CM.DATMOV");
    }
    sql = l.join(QStringLiteral("\r\n"));
}
