/*
 * Writes the SQL that finds the items to print labels for, with their prices and label quantities.
 * MontaSqlEtiquetas picks one of six source queries by the selection in TFiltroEtiquetas, wraps it
 * as SRC, joins the descriptive tables around it and adds the filters. Each source has to deliver
 * the four grade columns, FILPRE, CODPRE, SEQPRE, CODMOE, PRECOV, PRECOV2 and QTDETI, because the
 * outer query builds on them. Values travel as named parameters, bound either beside their line or
 * in Parametros, so a filter added to a source needs its binding there. Small helpers order the
 * rows, complete typed codes and build the template path.
 */
#include "ZVUETQPR.h"

#include "ZVUFNGER.h"
#include "ZVUSQLAD.h"

#include <QStringList>
#include <cmath>

namespace {

QString Grade(const QString& a, const QString& b) { return CondicaoGrade(a, b); }

// Condition that ties an alias to the first price table. The same two parameters appear in several
// places of one statement and are bound once, in Parametros; Tabela2 does the same for the second
// table.
QString Tabela1(const QString& alias)
{
    return QStringLiteral("%1.FILPRE = :T1FIL AND %1.CODPRE = :T1COD").arg(alias);
}
QString Tabela2(const QString& alias)
{
    return QStringLiteral("%1.FILPRE = :T2FIL AND %1.CODPRE = :T2COD").arg(alias);
}

// Stock of the grade item of `alias`: its balance rows (of branch b when "Somente Filial").
QString Estoque(const QString& alias, bool filial)
{
    // The inner NVLs let a row with one empty column still count, and the outer one turns the
    // empty sum of an item without balance rows into 0. Rows of 5 + 2 and 3 + null give 10. With
    // filial set the text needs the parameter FILIAL, so callers pass it only when f.filial is
    // filled.
    return QStringLiteral("NVL((SELECT SUM(NVL(SAL.QTDEST, 0) + NVL(SAL.RESERV, 0)) FROM ZV_SAL SAL WHERE ") +
           Grade(QStringLiteral("SAL"), alias) + (filial ? QStringLiteral(" AND SAL.CODFIL = :FILIAL") : QString()) +
           QStringLiteral("), 0)");
}

// The cast gives the parameter a numeric type wherever it is compared or returned. NUMERIC(7) has
// no decimals, so the typed quantity is a whole number of up to seven digits.
const QString kQ = QStringLiteral("CAST(:Q AS NUMERIC(7))");

// The quantity of labels when Q is 0 / greater than 0 ("Informada" or "Menor valor").
QString Quantidade(const QString& seZero, const QString& minimoCom, bool informada)
{
    // A typed quantity of 0 means "work it out" and takes seZero. Otherwise informada takes Q as
    // typed, and without it the smaller of Q and minimoCom wins: Q = 10 with minimoCom = 4 gives
    // 10 or 4. Both expressions are pasted in as SQL, so in a grouped query they must be
    // aggregates or depend on grouped columns.
    return QStringLiteral("CASE WHEN ") + kQ + QStringLiteral(" = 0 THEN ") + seZero + QStringLiteral(" ELSE ") +
           (informada ? kQ : QStringLiteral("GETMIN(") + kQ + QStringLiteral(", ") + minimoCom + QLatin1Char(')')) +
           QStringLiteral(" END");
}

// True while S has no value. Parametros gives S the value '0' when f.ateEstoque is set, which
// makes the condition false and sends the sources to their stock branch.
const QString kSemSaldo = QStringLiteral("ISNULL(CAST(:S AS VARCHAR(1))) = 'T'");

// Adds a line for each filled purchase filter; the query must already have the alias CMP and an
// open WHERE. The parameter names are bound in Parametros under the same tests, and
// FiltroCompraAtivo checks the same six fields, so a new filter touches all three.
void FiltrosCompra(TSqlAdd& sql, const TFiltroEtiquetas& f)
{
    sql.AdicionaLinhaSe(QStringLiteral("AND CMP.CODFIL = :COMFIL"), !f.comFilial.isEmpty());
    sql.AdicionaLinhaSe(QStringLiteral("AND CMP.FILFOR = :COMFILFOR"), !f.comFilFor.isEmpty());
    sql.AdicionaLinhaSe(QStringLiteral("AND CMP.CODFOR = :COMCODFOR"), !f.comCodFor.isEmpty());
    sql.AdicionaLinhaSe(QStringLiteral("AND CMP.CODSER = :COMSER"), !f.comSerie.isEmpty());
    sql.AdicionaLinhaSe(QStringLiteral("AND CMP.SUBSER = :COMSUB"), !f.comSubSerie.isEmpty());
    sql.AdicionaLinhaSe(QStringLiteral("AND CMP.NUMNOT = :COMNUM"), !f.comNumero.isEmpty());
}

// Selection 0: one row per purchase and grade item.
void FonteCompra(TSqlAdd& sql, const TFiltroEtiquetas& f)
{
    const QString comprado = QStringLiteral("SUM(NVL(ICO.QTDCOM, 0))");
    const QString estoque = QStringLiteral("SUM(NVL(SAL.QTDEST, 0) + NVL(SAL.RESERV, 0))");
    // Quantity used when Q is 0. With 10 bought and 15 in stock, S without a value gives 10, and S
    // with a value gives 15. With only 6 in stock, f.comprada still gives 10, while the
    // smaller-of-both branch and the stock branch give 6.
    const QString seZero = QStringLiteral("CASE WHEN ") + kSemSaldo + QStringLiteral(" THEN ") +
                           (f.comprada ? comprado : QStringLiteral("GETMIN(") + comprado + QStringLiteral(", ") + estoque + QLatin1Char(')')) +
                           QStringLiteral(" ELSE ") + estoque + QStringLiteral(" END");
    sql.AdicionaLinha(QStringLiteral("SELECT PRE.FILPRE, PRE.SEQUEN AS SEQPRE, PRE.CODPRE, ICO.FILMAT, ICO.CODMAT, ICO.CODCOR, "
                                     "ICO.CODTAM, PRE.CODMOE, MAX(PRE.PRECOV) AS PRECOV,"));
    sql.AdicionaLinha(Quantidade(seZero, comprado, f.informada) + QStringLiteral(" AS QTDETI,"));
    sql.AdicionaLinha(QStringLiteral("MAX(ICO.NUMITE) AS NUMITE, CMP.CODFIL AS FILCOM, CMP.SEQUEN AS SEQCOM, "
                                     "PRE2.FILPRE AS FILPRE2, PRE2.CODPRE AS CODPRE2, MAX(PRE2.PRECOV) AS PRECOV2"));
    sql.AdicionaLinha(QStringLiteral("FROM ZV_ICO ICO"));
    // The balance is matched by branch, grade item and CODMUL, the same place the purchase line
    // refers to. The outer join keeps a line that has no balance, and its stock then counts as 0.
    sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_SAL SAL ON SAL.CODFIL = ICO.CODFIL AND ") +
                      Grade(QStringLiteral("SAL"), QStringLiteral("ICO")) + QStringLiteral(" AND SAL.CODMUL = ICO.CODMUL"));
    sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_PRE PRE ON ") + Grade(QStringLiteral("PRE"), QStringLiteral("ICO")) +
                      QStringLiteral(" AND ") + Tabela1(QStringLiteral("PRE")));
    sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_PRE PRE2 ON ") + Grade(QStringLiteral("PRE2"), QStringLiteral("ICO")) +
                      QStringLiteral(" AND ") + Tabela2(QStringLiteral("PRE2")));
    sql.AdicionaLinha(QStringLiteral("INNER JOIN TV_CMP CMP ON CMP.CODFIL = ICO.CODFIL AND CMP.SEQUEN = ICO.SEQUEN"));
    // The NVLs matter: comparing a null with <> gives neither true nor false, so without them a
    // line with an empty SITMOV would drop out along with the 'C' ones.
    sql.AdicionaLinha(QStringLiteral("WHERE NVL(ICO.SITMOV, ' ') <> 'C' AND ICO.LANEST = 'S'"));
    // Accepting a null SAL.CODFIL keeps the purchase lines that found no balance row in the outer
    // join above.
    sql.AdicionaLinhaSe(QStringLiteral("AND ICO.CODFIL = :FILIAL AND (SAL.CODFIL IS NULL OR SAL.CODFIL = :FILIAL)"),
                        !f.filial.isEmpty());
    FiltrosCompra(sql, f);
    sql.AdicionaLinha(QStringLiteral("AND ") + CondicaoPeriodo(QStringLiteral("ICO.COM_DATOPE"), f.de, f.ate));
    // Repeating the table conditions in the WHERE removes the rows whose outer join found no
    // price, so an item needs a price in both tables to appear.
    sql.AdicionaLinha(QStringLiteral("AND ") + Tabela1(QStringLiteral("PRE")) + QStringLiteral(" AND ") + Tabela2(QStringLiteral("PRE2")));
    sql.AdicionaLinha(QStringLiteral("AND NVL(CMP.FLGEST, ' ') <> 'C' AND NVL(CMP.FINNFE, '0') <> '2'"));
    sql.AdicionaLinha(QStringLiteral("GROUP BY PRE.FILPRE, PRE.SEQUEN, PRE.CODPRE, CMP.CODFIL, CMP.SEQUEN, ICO.FILMAT, ICO.CODMAT, "
                                     "ICO.CODCOR, ICO.CODTAM, PRE.CODMOE, PRE2.FILPRE, PRE2.CODPRE"));
}

// Selection 1: the programmed prices of the first table in the period.
void FonteProgramado(TSqlAdd& sql, const TFiltroEtiquetas& f)
{
    // A purchase filter changes the meaning of the quantity: it becomes the purchased quantity of
    // the joined line, and Q plays no part. Without such a filter the stock serves both as the
    // value for Q = 0 and as the limit for a larger Q.
    const bool compra = f.FiltroCompraAtivo();
    const QString quantidade =
        compra ? QStringLiteral("ICO.QTDCOM")
               : Quantidade(Estoque(QStringLiteral("PR"), !f.filial.isEmpty()), Estoque(QStringLiteral("PR"), !f.filial.isEmpty()),
                            f.informada);
    sql.AdicionaLinha(QStringLiteral("SELECT PR.FILPRE, PRE.SEQUEN AS SEQPRE, PR.CODPRE, PR.FILMAT, PR.CODMAT, PR.CODCOR, "
                                     "PR.CODTAM, PR.CODMOE, PR.PRECOV, PR.PRECOV2, PR.ULTREA,"));
    sql.AdicionaLinha(quantidade + QStringLiteral(" AS QTDETI"));
    // Groups the programmed rows by table, item and price and keeps the latest ULTREA. Two
    // different prices for one item in the period therefore stay two rows, while repeats of the
    // same price become one.
    sql.AdicionaLinha(QStringLiteral("FROM (SELECT TW.FILPRE, TW.CODPRE, TW.FILMAT, TW.CODMAT, TW.CODCOR, TW.CODTAM, TW.CODMOE, "
                                     "TW.PRECOV, MAX(TW.ULTREA) AS ULTREA,"));
    // The price of the second table is the highest one programmed for the same item in the same
    // period, or 0 when there is none, so a missing second price does not remove the row.
    sql.AdicionaLinha(QStringLiteral("NVL((SELECT MAX(TW2.PRECOV) FROM TW_PRE TW2 WHERE ") + Grade(QStringLiteral("TW2"), QStringLiteral("TW")) +
                      QStringLiteral(" AND ") + Tabela2(QStringLiteral("TW2")) + QStringLiteral(" AND ") +
                      CondicaoPeriodo(QStringLiteral("TW2.ULTREA"), f.de, f.ate) + QStringLiteral("), 0) AS PRECOV2"));
    sql.AdicionaLinha(QStringLiteral("FROM TW_PRE TW WHERE ") + Tabela1(QStringLiteral("TW")) + QStringLiteral(" AND ") +
                      CondicaoPeriodo(QStringLiteral("TW.ULTREA"), f.de, f.ate));
    sql.AdicionaLinha(QStringLiteral("GROUP BY TW.FILPRE, TW.CODPRE, TW.FILMAT, TW.CODMAT, TW.CODCOR, TW.CODTAM, TW.CODMOE, "
                                     "TW.PRECOV) PR"));
    // The register row supplies SEQUEN, which the outer query needs as SEQPRE to look up
    // promotions. Being an inner join, it drops a programmed price whose item has no row in ZV_PRE
    // for that table.
    sql.AdicionaLinha(QStringLiteral("INNER JOIN ZV_PRE PRE ON ") + Grade(QStringLiteral("PRE"), QStringLiteral("PR")) +
                      QStringLiteral(" AND PRE.FILPRE = PR.FILPRE AND PRE.CODPRE = PR.CODPRE"));
    if (compra) {
        sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_ICO ICO ON ") + Grade(QStringLiteral("ICO"), QStringLiteral("PR")));
        sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN TV_CMP CMP ON CMP.CODFIL = ICO.CODFIL AND CMP.SEQUEN = ICO.SEQUEN"));
        // Opens the WHERE that FiltrosCompra continues with AND lines, so it must come before that
        // call. At least one of those filters is active here, and it tests a CMP column, which
        // discards the rows left without a purchase by the outer joins.
        sql.AdicionaLinha(QStringLiteral("WHERE NVL(CMP.FINNFE, '0') <> '2'"));
        FiltrosCompra(sql, f);
    }
}

// Selection 2: the prices of the first table changed in the period.
void FonteEfetivado(TSqlAdd& sql, const TFiltroEtiquetas& f)
{
    const QString estoque = Estoque(QStringLiteral("PR"), !f.filial.isEmpty());
    // The quantity is computed outside the grouped subquery, where the stock lookup can use the
    // columns of PR directly and the grouping stays free of it.
    sql.AdicionaLinha(QStringLiteral("SELECT PR.*, ") + Quantidade(estoque, estoque, f.informada) + QStringLiteral(" AS QTDETI"));
    sql.AdicionaLinha(QStringLiteral("FROM (SELECT PRE.FILPRE, PRE.SEQUEN AS SEQPRE, PRE.CODPRE, PRE.FILMAT, PRE.CODMAT, "
                                     "PRE.CODCOR, PRE.CODTAM, PRE.CODMOE, PRE.PRECOV, PRE2.PRECOV AS PRECOV2, "
                                     "MAX(LPRE.DATOPE) AS DATOPE"));
    // TL_PRE only decides which prices changed in the period; the price printed is the one now in
    // ZV_PRE. A price changed three times gives three rows here, which the grouping reduces to one
    // with the latest DATOPE.
    sql.AdicionaLinha(QStringLiteral("FROM TL_PRE LPRE INNER JOIN ZV_PRE PRE ON LPRE.FILPRE = PRE.FILPRE AND LPRE.SEQPRE = PRE.SEQUEN"));
    sql.AdicionaLinha(QStringLiteral("INNER JOIN ZV_PRE PRE2 ON ") + Grade(QStringLiteral("PRE2"), QStringLiteral("PRE")) +
                      QStringLiteral(" AND ") + Tabela2(QStringLiteral("PRE2")));
    sql.AdicionaLinha(QStringLiteral("WHERE ") + Tabela1(QStringLiteral("PRE")) + QStringLiteral(" AND ") +
                      CondicaoPeriodo(QStringLiteral("LPRE.DATOPE"), f.de, f.ate));
    sql.AdicionaLinha(QStringLiteral("GROUP BY PRE.FILPRE, PRE.SEQUEN, PRE.CODPRE, PRE.FILMAT, PRE.CODMAT, PRE.CODCOR, PRE.CODTAM, "
                                     "PRE.CODMOE, PRE.PRECOV, PRE2.PRECOV) PR"));
}

// Selection 3: one row per grade item over the sales of the period.
void FonteVenda(TSqlAdd& sql, const TFiltroEtiquetas& f)
{
    const QString vendido = QStringLiteral("SUM(NVL(IVE.QTDMOV, 0))");
    const QString estoque = Estoque(QStringLiteral("IVE"), !f.filial.isEmpty());
    // Quantity used when Q is 0: the smaller of sold and stock while S has no value, otherwise the
    // stock. With 3 sold and 8 in stock that is 3 or 8. The stock is a subquery tied to the grade
    // columns of IVE, which is valid in this grouped query because all four are in the GROUP BY.
    const QString seZero = QStringLiteral("CASE WHEN ") + kSemSaldo + QStringLiteral(" THEN GETMIN(") + vendido +
                           QStringLiteral(", ") + estoque + QStringLiteral(") ELSE ") + estoque + QStringLiteral(" END");
    sql.AdicionaLinha(QStringLiteral("SELECT PRE.FILPRE, PRE.SEQUEN AS SEQPRE, PRE.CODPRE, IVE.FILMAT, IVE.CODMAT, IVE.CODCOR, "
                                     "IVE.CODTAM, PRE.CODMOE, PRE.PRECOV, PRE2.FILPRE AS FILPRE2, PRE2.CODPRE AS CODPRE2, "
                                     "PRE2.PRECOV AS PRECOV2,"));
    sql.AdicionaLinha(Quantidade(seZero, vendido, f.informada) + QStringLiteral(" AS QTDETI,"));
    sql.AdicionaLinha(QStringLiteral("MAX(VEN.CODFIL) AS FILVEN, MAX(VEN.SEQUEN) AS SEQVEN"));
    sql.AdicionaLinha(QStringLiteral("FROM ZV_IVE IVE"));
    // Inner joins to both price tables: a sold item without a price in either one gets no label
    // row.
    sql.AdicionaLinha(QStringLiteral("INNER JOIN ZV_PRE PRE ON ") + Grade(QStringLiteral("PRE"), QStringLiteral("IVE")) +
                      QStringLiteral(" AND ") + Tabela1(QStringLiteral("PRE")));
    sql.AdicionaLinha(QStringLiteral("INNER JOIN ZV_PRE PRE2 ON ") + Grade(QStringLiteral("PRE2"), QStringLiteral("IVE")) +
                      QStringLiteral(" AND ") + Tabela2(QStringLiteral("PRE2")));
    sql.AdicionaLinha(QStringLiteral("INNER JOIN ZV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN"));
    sql.AdicionaLinha(QStringLiteral("WHERE NVL(IVE.SITMOV, ' ') <> 'C' AND IVE.LANEST = 'S'"));
    sql.AdicionaLinhaSe(QStringLiteral("AND IVE.CODFIL = :FILIAL"), !f.filial.isEmpty());
    sql.AdicionaLinha(QStringLiteral("AND ") + CondicaoPeriodo(QStringLiteral("IVE.VEN_DATHOR"), f.de, f.ate));
    sql.AdicionaLinhaSe(QStringLiteral("AND VEN.CODFIL = :VENFIL"), !f.venFilial.isEmpty());
    sql.AdicionaLinhaSe(QStringLiteral("AND VEN.CODSER = :VENSER"), !f.venSerie.isEmpty());
    sql.AdicionaLinhaSe(QStringLiteral("AND VEN.NUMECF = :VENECF"), !f.venEcf.isEmpty());
    sql.AdicionaLinhaSe(QStringLiteral("AND VEN.NUMNOT = :VENNUM"), !f.venNumero.isEmpty());
    // The nature is a number in which 0 is a usable code, so a negative value, not 0, stands for
    // "no filter". The department, the classes and the label format follow the same rule.
    sql.AdicionaLinhaSe(QStringLiteral("AND VEN.CODNAT = :CODNAT"), f.natureza >= 0);
    sql.AdicionaLinha(QStringLiteral("AND NVL(VEN.FLGEST, ' ') <> 'C'"));
    sql.AdicionaLinha(QStringLiteral("GROUP BY PRE.FILPRE, PRE.SEQUEN, PRE.CODPRE, IVE.FILMAT, IVE.CODMAT, IVE.CODCOR, IVE.CODTAM, "
                                     "PRE.CODMOE, PRE.PRECOV, PRE2.FILPRE, PRE2.CODPRE, PRE2.PRECOV"));
}

// Selection 4: the items of the budgets dated in the period.
void FonteDav(TSqlAdd& sql, const TFiltroEtiquetas& f)
{
    sql.AdicionaLinha(QStringLiteral("SELECT ORC.VLRADI, ORC.DDDCLI, ORC.TELCLI, ORC.FILPRE, ORC.CODPRE, PRE.SEQUEN AS SEQPRE, "
                                     "IOR.CONCLU, IOR.QTDORI, IOR.FILMAT, IOR.CODMAT, IOR.CODCOR, IOR.CODTAM, PRE.PRECOV, "
                                     "PLA.CODMOE, PRE2.PRECOV AS PRECOV2,"));
    // The label quantity is the sum of the item quantities of the budgets; neither Q nor the stock
    // enters this selection. The maxima of branch, number and type are the keys by which
    // MontaSqlEtiquetas joins ZV_ORC again.
    sql.AdicionaLinha(QStringLiteral("SUM(IOR.QTDITE) AS QTDETI, MAX(IOR.NUMITE) AS NUMITE, MAX(ORC.CODFIL) AS FILPED, "
                                     "MAX(ORC.NUMPED) AS NUMPED, MAX(ORC.TIPPED) AS TIPPED"));
    sql.AdicionaLinha(QStringLiteral("FROM ZV_ORC ORC INNER JOIN ZV_IOR IOR ON IOR.CODFIL = ORC.CODFIL AND IOR.NUMPED = ORC.NUMPED "
                                     "AND IOR.TIPPED = ORC.TIPPED"));
    // The price comes from the table written in the budget itself, not from the first table of the
    // filter. The outer WHERE then keeps only the rows whose table is also the first one, so
    // budgets made with another table are left out.
    sql.AdicionaLinha(QStringLiteral("INNER JOIN ZV_PRE PRE ON ") + Grade(QStringLiteral("PRE"), QStringLiteral("IOR")) +
                      QStringLiteral(" AND PRE.FILPRE = ORC.FILPRE AND PRE.CODPRE = ORC.CODPRE"));
    sql.AdicionaLinha(QStringLiteral("INNER JOIN ZV_PRE PRE2 ON ") + Grade(QStringLiteral("PRE2"), QStringLiteral("IOR")) +
                      QStringLiteral(" AND ") + Tabela2(QStringLiteral("PRE2")));
    sql.AdicionaLinha(QStringLiteral("INNER JOIN ZV_PLA PLA ON PLA.FILPGT = ORC.FILPGT AND PLA.CODPGT = ORC.CODPGT"));
    sql.AdicionaLinha(QStringLiteral("WHERE ") + CondicaoPeriodo(QStringLiteral("ORC.PED_EM"), f.de, f.ate));
    sql.AdicionaLinhaSe(QStringLiteral("AND ORC.CODFIL = :DAVFIL"), !f.davFilial.isEmpty());
    // Giving a branch or a number also fixes the type to 'O'. With the period alone, the other
    // types come in too.
    sql.AdicionaLinhaSe(QStringLiteral("AND ORC.TIPPED = 'O'"), !f.davFilial.isEmpty() || !f.davNumero.isEmpty());
    sql.AdicionaLinhaSe(QStringLiteral("AND ORC.NUMPED = :DAVNUM"), !f.davNumero.isEmpty());
    sql.AdicionaLinha(QStringLiteral("GROUP BY ORC.VLRADI, ORC.DDDCLI, ORC.TELCLI, ORC.FILPRE, ORC.CODPRE, PRE.SEQUEN, IOR.CONCLU, "
                                     "IOR.QTDORI, IOR.FILMAT, IOR.CODMAT, IOR.CODCOR, IOR.CODTAM, PRE.PRECOV, PLA.CODMOE, "
                                     "PRE2.PRECOV"));
}

// Selections 5 and 6: the register's grade items with a price in each of the two tables.
void FonteCadastro(TSqlAdd& sql, const TFiltroEtiquetas& f)
{
    // Stock is not consulted here. Q = 0 gives one label per item and any other Q gives Q. For
    // seNenhuma the quantity is the literal 1 and the text has no Q, which matches Parametros,
    // where Q is not bound for that selection.
    const QString quantidade = f.selecao == seNenhuma
                                   ? QStringLiteral("1")
                                   : QStringLiteral("CASE WHEN ") + kQ + QStringLiteral(" = 0 THEN 1 ELSE ") + kQ + QStringLiteral(" END");
    sql.AdicionaLinha(QStringLiteral("SELECT PRE.FILPRE, PRE.SEQUEN AS SEQPRE, PRE.CODPRE, PRE.FILMAT, PRE.CODMAT, PRE.CODCOR, "
                                     "PRE.CODTAM, PRE.CODMOE, PRE.PRECOV, PRE2.FILPRE AS FILPRE2, PRE2.CODPRE AS CODPRE2, "
                                     "PRE2.PRECOV AS PRECOV2, ") + quantidade + QStringLiteral(" AS QTDETI"));
    sql.AdicionaLinha(QStringLiteral("FROM ZV_PRE PRE INNER JOIN ZV_PRE PRE2 ON ") + Grade(QStringLiteral("PRE2"), QStringLiteral("PRE")) +
                      QStringLiteral(" AND ") + Tabela2(QStringLiteral("PRE2")));
    // The first table is filtered here because the outer query leaves its own test of it out for
    // seCadastro.
    sql.AdicionaLinha(QStringLiteral("WHERE ") + Tabela1(QStringLiteral("PRE")));
}

} // namespace

// Select-list column, alias included, for a query that has IPR. It gathers the division names of
// the item's size and replaces the line breaks between them with commas, as in "Azul, Verde".
// CODCOR is left out of the match on purpose of the result: every colour registered for that
// product and size contributes its name, if its division is active.
QString ExpressaoDivisoes()
{
    return QStringLiteral("(SELECT REPLACE(AGREGATXT(TRIM(DIV.NOMITE)), CHR(10), ', ') FROM ZV_GRA GRD "
                          "INNER JOIN ZV_DIV DIV ON DIV.CODITE = CAST(GRD.CODCOR AS VARCHAR(10)) "
                          "INNER JOIN TD_DIV TDV ON TDV.CODTAB = DIV.CODDIV "
                          "WHERE GRD.FILMAT = IPR.FILMAT AND GRD.CODMAT = IPR.CODMAT AND GRD.CODTAM = IPR.CODTAM "
                          "AND TDV.DIVATI = 'T') AS DIVISOES_DA_SUBDIVISAO");
}

// A promotion without a start date counts as already begun, since the missing date is replaced by
// the current moment. One without DATVAL is never current, because BETWEEN with a null limit is
// not true. Both limits are inclusive.
QString PromocaoVigente(const QString& alias)
{
    return QStringLiteral("AGORA() BETWEEN NVL(%1.DATINI, AGORA()) AND %1.DATVAL").arg(alias);
}

namespace {

// Binds the values whose placeholders sit in the source queries or are common to every selection.
// The two price tables and FILATU are used by all selections and are bound without a test; the
// rest goes through se, which binds only when its condition holds.
void Parametros(TSqlAdd& sql, const TFiltroEtiquetas& f)
{
    sql.AdicionaParametro(QStringLiteral("T1FIL"), f.filTabela1);
    sql.AdicionaParametro(QStringLiteral("T1COD"), f.codTabela1);
    sql.AdicionaParametro(QStringLiteral("T2FIL"), f.filTabela2);
    sql.AdicionaParametro(QStringLiteral("T2COD"), f.codTabela2);
    sql.AdicionaParametro(QStringLiteral("FILATU"), f.filialAtual);
    const auto se = [&](const char* nome, bool ativo, const QVariant& valor) {
        if (ativo)
            sql.AdicionaParametro(QString::fromLatin1(nome), valor);
    };
    const int s = f.selecao;
    se("Q", s == seCompra || s == seProgramado || s == seEfetivado || s == seVenda || s == seCadastro, f.quantidade);
    se("S", s == seCompra || s == seVenda, f.ateEstoque ? QStringLiteral("0") : QString());
    // The comparison relies on the order of the selection values: purchase, programmed, changed
    // and sale come first, and those are the ones whose sources filter by branch.
    se("FILIAL", !f.filial.isEmpty() && s <= seVenda, f.filial);
    // Purchase parameters belong to the purchase selection and to programmed prices with a
    // purchase filter, the two cases that call FiltrosCompra.
    const bool compra = s == seCompra || (s == seProgramado && f.FiltroCompraAtivo());
    se("COMFIL", compra && !f.comFilial.isEmpty(), f.comFilial);
    se("COMFILFOR", compra && !f.comFilFor.isEmpty(), f.comFilFor);
    se("COMCODFOR", compra && !f.comCodFor.isEmpty(), f.comCodFor);
    se("COMSER", compra && !f.comSerie.isEmpty(), f.comSerie);
    se("COMSUB", compra && !f.comSubSerie.isEmpty(), f.comSubSerie);
    se("COMNUM", compra && !f.comNumero.isEmpty(), f.comNumero);
    se("VENFIL", s == seVenda && !f.venFilial.isEmpty(), f.venFilial);
    se("VENSER", s == seVenda && !f.venSerie.isEmpty(), f.venSerie);
    se("VENECF", s == seVenda && !f.venEcf.isEmpty(), f.venEcf);
    se("VENNUM", s == seVenda && !f.venNumero.isEmpty(), f.venNumero);
    se("CODNAT", s == seVenda && f.natureza >= 0, f.natureza);
    se("DAVFIL", s == seDav && !f.davFilial.isEmpty(), f.davFilial);
    // The budget number is compared as text of eight digits, so 123 has to go in as 00000123 to be
    // found.
    se("DAVNUM", s == seDav && !f.davNumero.isEmpty(), PreencheEsquerda(f.davNumero.trimmed(), QLatin1Char('0'), 8));
}

} // namespace

// A grade item is identified by four columns together. The two-argument arg fills both marks in
// one pass, so each alias lands in all its places and the text of the first is not searched for
// marks again.
QString CondicaoGrade(const QString& a, const QString& b)
{
    return QStringLiteral("%1.FILMAT = %2.FILMAT AND %1.CODMAT = %2.CODMAT AND %1.CODCOR = %2.CODCOR AND %1.CODTAM = %2.CODTAM")
        .arg(a, b);
}

// Besides reporting the filters, this decides the shape of the programmed price query: one filled
// field is enough to join the purchases and take the quantity from them.
bool TFiltroEtiquetas::FiltroCompraAtivo() const
{
    return !comFilial.isEmpty() || !comFilFor.isEmpty() || !comCodFor.isEmpty() || !comSerie.isEmpty() ||
           !comSubSerie.isEmpty() || !comNumero.isEmpty();
}

// Tells whether a register selection would cover everything. Other selections return false
// straight away. The label format, the kind of reference and the promotion filters do not count as
// filters here, so a search with only those still returns true.
bool SemFiltroCadastro(const TFiltroEtiquetas& f)
{
    if (f.selecao != seCadastro)
        return false;
    const bool algum = f.produtoAtivo || !f.produtorFil.isEmpty() || f.departamento >= 0 || f.classe[0] >= 0 ||
                       f.classe[1] >= 0 || f.classe[2] >= 0 || f.classe[3] >= 0 || !f.refBas.isEmpty() ||
                       !f.nomeInicia.isEmpty() || !f.nomeContem.isEmpty() || !f.especInicia.isEmpty() ||
                       !f.especContem.isEmpty() || !f.marcaInicia.isEmpty() || !f.marcaContem.isEmpty();
    return !algum;
}

// Needs the aliases SAL and IPR in the query; JuncaoLocalizacao supplies the first. The result is
// padded with blanks to 40 characters.
QString ExpressaoLocalizacao()
{
    return QStringLiteral("CAST(RPAD(FormataLocalizacao(SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3, IPR.LOCALI),40,' ') AS VARCHAR(40))");
}

// Joins a balance row only if its own three location columns produce a location, which is why NULL
// is passed in place of the product's LOCALI. An item without such a row keeps SAL null, and
// ExpressaoLocalizacao then has just the product's location to work with. The test must stay in
// the ON clause; in a WHERE it would remove those items.
QString JuncaoLocalizacao(const QString& aliasGrade, const QString& parametroFilial)
{
    return QStringLiteral("LEFT OUTER JOIN ZV_SAL SAL ON SAL.CODFIL = :%1 AND %2"
                          " AND FormataLocalizacao(SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3, NULL) IS NOT NULL")
        .arg(parametroFilial, CondicaoGrade(QStringLiteral("SAL"), aliasGrade));
}

// A range from midnight to 23:59:59.999 counts as whole days and goes to MontaPeriodoSql with the
// dates alone. Any other time, such as a start at 08:00, gives a BETWEEN on both moments to the
// second, with both ends included. The dates are written into the text, so no parameter has to be
// bound for the period.
QString CondicaoPeriodo(const QString& coluna, const QDateTime& de, const QDateTime& ate)
{
    const QTime meiaNoite(0, 0), fimDia(23, 59, 59, 999);
    if (de.time() == meiaNoite && ate.time() == fimDia)
        return MontaPeriodoSql(coluna, de.date(), ate.date());
    const QString f = QStringLiteral("dd/MM/yyyy HH:mm:ss");
    return coluna + QStringLiteral(" BETWEEN TO_DATE('") + de.toString(f) + QStringLiteral("','DD/MM/YYYY HH24:MI:SS') AND TO_DATE('") +
           ate.toString(f) + QStringLiteral("','DD/MM/YYYY HH24:MI:SS')");
}

// Adds the whole statement to sql, without ORDER BY, in the order select list, source, joins and
// conditions. The select list lines each end in a comma and rely on the final IPR.* line, which is
// written for every selection, to close the list. DISTINCT merges rows that the joins repeat with
// equal values.
void MontaSqlEtiquetas(TSqlAdd& sql, const TFiltroEtiquetas& f)
{
    const int s = f.selecao;
    // A negative format means any. Budgets and seNenhuma ignore the format, and the same flag
    // controls both the extra join to PROE and the condition that uses it.
    const bool formato = f.formato >= 0 && s != seDav && s != seNenhuma;
    // Select list.
    sql.AdicionaLinha(QStringLiteral("SELECT DISTINCT IPR.REFPRO AS REFPRO,"));
    sql.AdicionaLinhaSe(QStringLiteral("ORC.FILCLI, ORC.CODCLI, ORC.ATU_EM AS ATU_EM_ORC, CLI.NOMCLI, CLI.ULTNOM AS ULTNOM_CLI,"),
                        s == seDav);
    sql.AdicionaLinha(QStringLiteral("SRC.QTDETI,"));
    sql.AdicionaLinhaSe(QStringLiteral("SRC.NUMITE,"), s == seDav);
    sql.AdicionaLinha(QStringLiteral("MAR.DESMAR, CL1.CLASS1, CL2.CLASS2, CL3.CLASS3, CL4.CLASS4, DEP.DESDEP, SRC.PRECOV,"));
    sql.AdicionaLinhaSe(QStringLiteral("SRC.PRECOV2,"), s == seProgramado);
    // A VALCON that is null or 0 comes out as 1, so FATCON is never 0; a VALCON of 12 stays 12.
    sql.AdicionaLinha(QStringLiteral("SRC.CODTAM AS TAM, MOE.DESMOE, CASE WHEN NVL(IPR.VALCON, 0) = 0 THEN 1 ELSE IPR.VALCON END AS FATCON,"));
    sql.AdicionaLinha(ExpressaoLocalizacao() + QStringLiteral(" AS LOCALI,"));
    sql.AdicionaLinhaSe(QStringLiteral("SRC.NUMITE,"), s == seCompra);
    // Programmed prices have no item number, so the column is filled with 0.
    sql.AdicionaLinhaSe(QStringLiteral("0 AS NUMITE,"), s == seProgramado);
    // A programmed price has no promotion of its own.
    if (s == seProgramado)
        sql.AdicionaLinha(QStringLiteral("CAST(NULL AS NUMERIC) AS PRECOP,"));
    else
        sql.AdicionaLinha(QStringLiteral("(SELECT MIN(CPM2.PRECOP) FROM ZV_CPM CPM2 WHERE CPM2.FILPRE = SRC.FILPRE AND CPM2.SEQPRE = SRC.SEQPRE AND ") +
                          PromocaoVigente(QStringLiteral("CPM2")) +
                          (f.filialPromocao.isEmpty() ? QString() : QStringLiteral(" AND CPM2.FILPRO = :FILPROMO")) +
                          QStringLiteral(") AS PRECOP,"));
    sql.AdicionaLinha(QStringLiteral("0 AS VLRUNT,"));
    // The three branches deliver the same six columns, CODFIL, SEQCOM, SEQVEN, NUMECF, NUMNOT and
    // CODSER, with typed blanks where the selection has no such document. Whoever reads the result
    // can then count on these names in every selection.
    if (s == seCompra)
        sql.AdicionaLinha(QStringLiteral("CMP.CODFIL, CMP.SEQUEN AS SEQCOM, CAST(' ' AS VARCHAR(10)) AS SEQVEN, "
                                         "CAST(' ' AS VARCHAR(3)) AS NUMECF, CMP.NUMNOT, CMP.CODSER,"));
    else if (s == seVenda)
        sql.AdicionaLinha(QStringLiteral("VEN.CODFIL, CAST(' ' AS VARCHAR(10)) AS SEQCOM, VEN.SEQUEN AS SEQVEN, VEN.NUMECF, "
                                         "VEN.NUMNOT, VEN.CODSER,"));
    else
        sql.AdicionaLinha(QStringLiteral("CAST(' ' AS VARCHAR(3)) AS CODFIL, CAST(' ' AS VARCHAR(10)) AS SEQCOM, "
                                         "CAST(' ' AS VARCHAR(10)) AS SEQVEN, CAST(' ' AS VARCHAR(3)) AS NUMECF, "
                                         "CAST(' ' AS VARCHAR(10)) AS NUMNOT, CAST(' ' AS VARCHAR(3)) AS CODSER,"));
    sql.AdicionaLinhaSe(QStringLiteral("SRC.VLRADI, SRC.DDDCLI, SRC.TELCLI, SRC.CONCLU, SRC.QTDORI,"), s == seDav);
    // Programmed prices already wrote PRECOV2 further up, so the two tests together put the column
    // in the list exactly once.
    sql.AdicionaLinhaSe(QStringLiteral("SRC.PRECOV2,"), s != seProgramado);
    sql.AdicionaLinhaSe(ExpressaoDivisoes() + QLatin1Char(','), s != seCompra);
    // The extra columns go into the statement as they are written. They must be a plain
    // comma-separated list without a comma at either end, using aliases that exist in the joins
    // below.
    const QString usuario = f.colunasUsuario.trimmed().isEmpty() ? QString() : QStringLiteral(", ") + f.colunasUsuario;
    sql.AdicionaLinha((s == seVenda || s == seDav ? QStringLiteral("IPR.*, CLI.*, MARCLI.*, ENDE.*, SPC.*, TPC.*, TPP.*, TPE.*")
                                                  : QStringLiteral("IPR.*, CLI.*, ENDE.*, SPC.*, TPC.*, TPP.*, TPE.*"))
                      + usuario);
    // Source.
    sql.AdicionaLinha(QStringLiteral("FROM ("));
    switch (s) {
    case seCompra: FonteCompra(sql, f); break;
    case seProgramado: FonteProgramado(sql, f); break;
    case seEfetivado: FonteEfetivado(sql, f); break;
    case seVenda: FonteVenda(sql, f); break;
    case seDav: FonteDav(sql, f); break;
    // Covers seCadastro and seNenhuma; FonteCadastro tells the two apart itself.
    default: FonteCadastro(sql, f); break;
    }
    sql.AdicionaLinha(QStringLiteral(") SRC"));
    // Common outer part.
    sql.AdicionaLinha(QStringLiteral("INNER JOIN TV_IPR_FAST IPR ON ") + Grade(QStringLiteral("IPR"), QStringLiteral("SRC")));
    sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_CLI MARCLI ON MARCLI.FILCLI = IPR.FILMAR AND MARCLI.CODCLI = IPR.CODMAR"));
    // arg replaces every %1 of the text, so each pass writes a complete join with its own alias,
    // CL1 to CL4, as the select list expects.
    for (int i = 1; i <= 4; ++i)
        sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN TD_CL%1 CL%1 ON CL%1.CODTAB = IPR.CLASS%1").arg(i));
    sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN TD_DEP DEP ON DEP.CODTAB = IPR.DEPART"));
    sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN TD_MOE MOE ON MOE.CODTAB = SRC.CODMOE"));
    sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_MAR MAR ON MAR.FILMAR = IPR.FILMAR AND MAR.CODMAR = IPR.CODMAR "
                                     "AND MAR.ITEMAR = IPR.ITEMAR AND MAR.TIPMAR = IPR.TIPMAR"));
    sql.AdicionaLinha(JuncaoLocalizacao(QStringLiteral("IPR"), QStringLiteral("FILATU")));
    // SQL expression for the address number, pasted into the ENDE join below. Documents replace it
    // with the column that holds their own address, and other selections use address 1.
    QString numeroEndereco = QStringLiteral("1");
    if (s == seCompra) {
        sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN TV_CMP CMP ON CMP.CODFIL = SRC.FILCOM AND CMP.SEQUEN = SRC.SEQCOM"));
        sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_CLI CLI ON CLI.FILCLI = CMP.FILFOR AND CLI.CODCLI = CMP.CODFOR"));
        sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_USU USU ON USU.FILUSU = CMP.FILUSU AND USU.CODUSU = CMP.CODUSU"));
        numeroEndereco = QStringLiteral("CMP.NUMEND");
    } else if (s == seVenda) {
        sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_VEN VEN ON VEN.CODFIL = SRC.FILVEN AND VEN.SEQUEN = SRC.SEQVEN"));
        sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI"));
        sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_USU USU ON USU.FILUSU = VEN.FILVEN AND USU.CODUSU = VEN.CODVEN"));
        numeroEndereco = QStringLiteral("VEN.ENDFAT");
    } else if (s == seDav) {
        sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_ORC ORC ON ORC.CODFIL = SRC.FILPED AND ORC.NUMPED = SRC.NUMPED "
                                         "AND ORC.TIPPED = SRC.TIPPED"));
        sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_CLI CLI ON CLI.FILCLI = ORC.FILCLI AND CLI.CODCLI = ORC.CODCLI"));
        sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_USU USU ON USU.FILUSU = ORC.FILVEN AND USU.CODUSU = ORC.CODVEN"));
        numeroEndereco = QStringLiteral("ORC.NUMFAT");
    } else {
        // Without a document, CLI is the product's producer, the same row as MARCLI. That is why
        // the select list adds MARCLI.* only for sales and budgets.
        sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_CLI CLI ON CLI.FILCLI = IPR.FILMAR AND CLI.CODCLI = IPR.CODMAR"));
        // A join that never matches keeps the alias USU in the statement with null columns, so an
        // extra user column that names it still resolves.
        sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_USU USU ON 1 = 0"));
    }
    sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_END ENDE ON ENDE.FILCLI = CLI.FILCLI AND ENDE.CODCLI = CLI.CODCLI AND "
                                     "ENDE.NUMEND = ") + numeroEndereco);
    sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_SPC SPC ON SPC.FILCLI = CLI.FILCLI AND SPC.CODCLI = CLI.CODCLI"));
    sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN TP_CLI TPC ON TPC.FILCLI = CLI.FILCLI AND TPC.CODCLI = CLI.CODCLI"));
    sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN TP_PRO TPP ON TPP.FILMAT = IPR.FILMAT AND TPP.CODMAT = IPR.CODMAT"));
    sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN TP_END TPE ON TPE.FILCLI = ENDE.FILCLI AND TPE.CODCLI = ENDE.CODCLI "
                                     "AND TPE.CODFIL = ENDE.CODFIL AND TPE.NUMEND = ENDE.NUMEND"));
    sql.AdicionaLinhaSe(QStringLiteral("INNER JOIN ZV_PRO PROE ON PROE.FILMAT = IPR.FILMAT AND PROE.CODMAT = IPR.CODMAT"),
                        formato && s != seCadastro);
    // Conditions.
    sql.AdicionaLinha(QStringLiteral("WHERE IPR.SIGNAT >= 0"));
    sql.AdicionaLinhaSe(QStringLiteral("AND (SRC.FILPRE IS NULL OR (SRC.FILPRE = :T1FIL AND SRC.CODPRE = :T1COD))"), s != seCadastro);
    // Limited to selections whose source delivers FILPRE2 and CODPRE2. The programmed, changed and
    // budget sources have no such columns, and the line would make their statement invalid.
    sql.AdicionaLinhaSe(QStringLiteral("AND (SRC.FILPRE2 IS NULL OR (SRC.FILPRE2 = :T2FIL AND SRC.CODPRE2 = :T2COD))"),
                        s == seCompra || s == seVenda || s == seNenhuma);
    if (!f.produtorFil.isEmpty() && (s <= seCadastro))
        sql.AdicionaLinhaValores(QStringLiteral("AND IPR.FILMAR = :MARFIL AND IPR.CODMAR = :MARCOD"),
                                 {{QStringLiteral("MARFIL"), f.produtorFil}, {QStringLiteral("MARCOD"), f.produtorCod}});
    if (f.departamento >= 0 && s <= seCadastro)
        sql.AdicionaLinhaValor(QStringLiteral("AND IPR.DEPART = :DEPART"), QStringLiteral("DEPART"), f.departamento);
    // The classes apply to every selection, seNenhuma included, unlike the producer and the
    // department above.
    for (int i = 0; i < 4; ++i)
        if (f.classe[i] >= 0)
            sql.AdicionaLinhaValor(QStringLiteral("AND IPR.CLASS%1 = :CLASSE%1").arg(i + 1), QStringLiteral("CLASSE%1").arg(i + 1),
                                   f.classe[i]);
    // The format is read from IPR for the register and from PROE otherwise; PROE is joined above
    // under the matching test, and the two must stay in step.
    if (formato)
        sql.AdicionaLinhaValor(s == seCadastro ? QStringLiteral("AND IPR.ETIQUE = :ETIQUE") : QStringLiteral("AND PROE.ETIQUE = :ETIQUE"),
                               QStringLiteral("ETIQUE"), f.formato);
    const bool produto = f.produtoAtivo && (s == seCadastro || s == seNenhuma);
    if (produto)
        sql.AdicionaLinhaValores(QStringLiteral("AND IPR.FILMAT = :PROFIL AND IPR.CODMAT = :PROCOD"),
                                 {{QStringLiteral("PROFIL"), f.produtoFil}, {QStringLiteral("PROCOD"), f.produtoCod}});
    if (!f.refBas.trimmed().isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("AND IPR.REFBAS = :REFBAS"), QStringLiteral("REFBAS"), f.refBas);
    // Adds up to two LIKE conditions for a column. "abc" becomes abc% for a beginning and %abc%
    // for a part. Both can be active at once and are then joined by AND, which is why each needs a
    // parameter name of its own.
    const auto texto = [&](const QString& coluna, const QString& inicia, const QString& contem, const char* p1, const char* p2) {
        if (!inicia.isEmpty())
            sql.AdicionaLinhaValor(QStringLiteral("AND %1 LIKE :%2").arg(coluna, QString::fromLatin1(p1)), QString::fromLatin1(p1),
                                   inicia + QLatin1Char('%'));
        if (!contem.isEmpty())
            sql.AdicionaLinhaValor(QStringLiteral("AND %1 LIKE :%2").arg(coluna, QString::fromLatin1(p2)), QString::fromLatin1(p2),
                                   QLatin1Char('%') + contem + QLatin1Char('%'));
    };
    texto(QStringLiteral("IPR.DESMAT"), f.nomeInicia, f.nomeContem, "NOMINI", "NOMCON");
    texto(QStringLiteral("IPR.ESPMAT"), f.especInicia, f.especContem, "ESPINI", "ESPCON");
    if (s != seDav)
        texto(QStringLiteral("MAR.DESMAR"), f.marcaInicia, f.marcaContem, "MARINI", "MARCON");
    // Kind 1 keeps references whose trimmed length is not 13, kind 2 those of exactly 13, and
    // other values do not filter. An empty reference passes neither test, since its length is
    // null.
    sql.AdicionaLinhaSe(QStringLiteral("AND LENGTH(TRIM(IPR.REFPRO)) <> 13"), f.tipoReferencia == 1);
    sql.AdicionaLinhaSe(QStringLiteral("AND LENGTH(TRIM(IPR.REFPRO)) = 13"), f.tipoReferencia == 2);
    // FILPROMO is bound only if the text mentions it. Programmed prices have a null PRECOP and no
    // EXISTS test, so for them the name appears only in the validity subquery below.
    if (!f.filialPromocao.isEmpty() && (s != seProgramado || f.ValidadeAtiva())) {
        sql.AdicionaParametro(QStringLiteral("FILPROMO"), f.filialPromocao);
        sql.AdicionaLinhaSe(QStringLiteral("AND EXISTS (SELECT 1 FROM ZV_CPM CPM WHERE CPM.FILPRE = SRC.FILPRE AND "
                                           "CPM.SEQPRE = SRC.SEQPRE AND CPM.FILPRO = :FILPROMO)"),
                            s != seProgramado);
    }
    if (f.ValidadeAtiva()) {
        // Opens a subquery that stays open until f.validade is added with the closing parenthesis.
        // WHERE 1 = 1 lets the optional lines and f.validade follow as further conditions. The
        // match is by grade item, without looking at the price table, so a promotion in any table
        // qualifies the item.
        sql.AdicionaLinha(QStringLiteral("AND (IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM) IN (SELECT PRE3.FILMAT, PRE3.CODMAT, "
                                         "PRE3.CODCOR, PRE3.CODTAM FROM ZV_PRE PRE3 INNER JOIN ZV_CPM CPM3 ON "
                                         "CPM3.FILPRE = PRE3.FILPRE AND CPM3.SEQPRE = PRE3.SEQUEN WHERE 1 = 1"));
        sql.AdicionaLinhaSe(QStringLiteral("AND CPM3.FILPRO = :FILPROMO"), !f.filialPromocao.isEmpty());
        sql.AdicionaLinhaSe(QStringLiteral("AND ISNULL(TRIM(CPM3.FILPRO)) = 'T'"), f.semFilialPromocao);
        sql.AdicionaLinha(f.validade + QStringLiteral(")"));
    }
    if (s == seNenhuma) {
        const bool classe = f.classe[0] >= 0 || f.classe[1] >= 0 || f.classe[2] >= 0 || f.classe[3] >= 0;
        // Without a product, a validity or a class, this selection returns no rows instead of the
        // whole register. Name, brand and reference filters do not lift the block.
        sql.AdicionaLinhaSe(QStringLiteral("AND 1 = 0"), !produto && !f.ValidadeAtiva() && !classe);
    }
    Parametros(sql, f);
}

// The text starts with a space so that it can be added directly to the statement, and an empty
// text leaves the order open. Order 2 uses the document's item number and therefore works only for
// purchases and budgets. Orders 3 to 6 differ in whether description or specification leads and in
// which of ORDSUB and ORDDIV comes first.
QString OrdemEtiquetas(int selecao, int ordem)
{
    switch (ordem) {
    case 1: return QStringLiteral(" ORDER BY DESMAT, ESPMAT, REFBAS");
    case 2:
        return selecao == seCompra || selecao == seDav ? QStringLiteral(" ORDER BY NUMITE, DESMAT, ESPMAT") : QString();
    case 3: return QStringLiteral(" ORDER BY ESPMAT, ORDSUB, ORDDIV");
    case 4: return QStringLiteral(" ORDER BY ESPMAT, ORDDIV, ORDSUB");
    case 5: return QStringLiteral(" ORDER BY DESMAT, ESPMAT, ORDDIV, ORDSUB");
    case 6: return QStringLiteral(" ORDER BY DESMAT, ESPMAT, ORDSUB, ORDDIV");
    default: return QString();
    }
}

// Right-aligns a typed code with blanks: 12 with width 5 gets three blanks in front.
QString CompletaCodigo(const QString& texto, int largura)
{
    return PreencheEsquerda(texto.trimmed(), QLatin1Char(' '), largura);
}

QString CompletaNumeroDav(const QString& texto)
{
    // A longer text loses its first two characters and gives the next eight, so 0100001234 becomes
    // 00001234. A shorter one, such as 1234, is filled with zeros to the same result. The length
    // is taken before trimming, so surrounding blanks count.
    if (texto.size() > 8)
        return texto.mid(2, 8);
    return PreencheEsquerda(texto.trimmed(), QLatin1Char('0'), 8);
}

// Reads a quantity with either decimal sign and cuts the fraction towards zero: "12,7" gives 12
// and "-1,5" gives -1. Null, empty or unreadable values give 0; so does "1.234,5", which holds two
// points after the replacement.
qint64 QuantidadeInteira(const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull())
        return 0;
    bool ok = false;
    const double d = valor.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? static_cast<qint64>(std::trunc(d)) : 0;
}

QString CaminhoModeloEtiqueta(const QString& pasta, const QString& rbfile)
{
    QString caminho = pasta;
    // Both kinds of slash are accepted as an ending here because the folder is normalized only
    // further down. The folder C:\etiq with the file sub\a.rtm gives C:/etiq/sub/a.rtm.
    if (!caminho.endsWith(QLatin1Char('/')) && !caminho.endsWith(QLatin1Char('\\')))
        caminho += QLatin1Char('/');
    QString arquivo = rbfile.trimmed();
    arquivo.replace(QLatin1Char('\\'), QLatin1Char('/'));
    caminho.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return caminho + arquivo;
}
