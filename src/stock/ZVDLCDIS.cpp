/*
 * Searches the stock distributions of ZV_DIS with a statement written anew for each call. Pesquisa
 * first adds the fixed columns and joins, then one condition for each filter that is filled in,
 * adding its value together with its line so that text and parameters stay in step. Conditions on
 * products or states look into the items of ZV_IDI through subselects, so a distribution with
 * several matching items still gives no repeated rows.
 */
#include "ZVDLCDIS.h"

#include "ZVUDataSet.h"
#include "ZVUSQLAD.h"

// The connection is handed on as received; no default takes its place here.
TdmBuscaDistribuicaoEstoque::TdmBuscaDistribuicaoEstoque(QObject* owner, TZConnection* conexao) : QObject(owner)
{
    setObjectName(QStringLiteral("dmBuscaDistribuicaoEstoque"));
    qrPesquisa = new TZQuery(conexao, this);
    qrPesquisa->setObjectName(QStringLiteral("qrPesquisa"));
}

void TdmBuscaDistribuicaoEstoque::Pesquisa(const TFiltroBuscaDistribuicao& f)
{
    qrPesquisa->Close();
    TSqlAdd s(qrPesquisa);
    s.AdicionaLinha(QStringLiteral("SELECT DIS.CODFIL, DIS.SEQUEN, DIS.DATOPE, DIS.FILFOR, DIS.CODFOR, DIS.NUMEND,"));
    s.AdicionaLinha(QStringLiteral("       CLI.NOMCLI, CLI.ULTNOM,"));
    // A part is present when it holds more than blanks (on PostgreSQL an empty text is not NULL).
    s.AdicionaLinha(QStringLiteral("       CASE WHEN NULLIF(TRIM(ENDE.NOMCID), '') IS NULL THEN '' ELSE TRIM(ENDE.NOMCID) || '/' END ||"));
    // Each part brings its own trailing slash, so an absent one leaves no doubled slash. With city
    // Recife, blank DESEND, CODFIL 001, blank NUMDOC and SIGEST PE, the result is Recife/001/PE.
    s.AdicionaLinha(QStringLiteral("       CASE WHEN NULLIF(TRIM(TEN.DESEND), '') IS NULL THEN '' ELSE TRIM(TEN.DESEND) || '/' END ||"));
    s.AdicionaLinha(QStringLiteral("       CASE WHEN NULLIF(TRIM(ENDE.CODFIL), '') IS NULL THEN '' ELSE ENDE.CODFIL || '/' END ||"));
    s.AdicionaLinha(QStringLiteral("       CASE WHEN NULLIF(TRIM(ENDE.NUMDOC), '') IS NULL THEN '' ELSE ENDE.NUMDOC || '/' END ||"));
    s.AdicionaLinha(QStringLiteral("       NVL(ENDE.SIGEST, '') AS ENDERE"));
    s.AdicionaLinha(QStringLiteral("  FROM ZV_DIS DIS"));
    // Outer joins keep a distribution in the result even when its partner or address row is not
    // found.
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = DIS.FILFOR AND CLI.CODCLI = DIS.CODFOR"));
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_END ENDE ON ENDE.FILCLI = DIS.FILFOR AND ENDE.CODCLI = DIS.CODFOR"));
    s.AdicionaLinha(QStringLiteral("                      AND ENDE.CODFIL = DIS.FILEND AND ENDE.NUMEND = DIS.NUMEND"));
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN TD_END TEN ON TEN.CODTAB = ENDE.TIPEND"));
    // Always true; it lets each optional condition start with AND whether or not another came
    // before.
    s.AdicionaLinha(QStringLiteral(" WHERE 1 = 1"));
    const QString mascara = QStringLiteral("'DD/MM/YYYY HH24:MI:SS'");
    // The bound text must follow the mask and fill its 19 characters, as in 05/03/2024 00:00:00.
    if (f.de.isValid())
        s.AdicionaLinhaValor(QStringLiteral("   AND DIS.DATOPE >= TO_DATE(CAST(:DATINI AS VARCHAR(19)), %1)").arg(mascara),
                             QStringLiteral("DATINI"), f.de.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 00:00:00"));
    // The upper limit runs to the last second of the day, so operations made during that day are
    // included.
    if (f.ate.isValid())
        s.AdicionaLinhaValor(QStringLiteral("   AND DIS.DATOPE <= TO_DATE(CAST(:DATFIM AS VARCHAR(19)), %1)").arg(mascara),
                             QStringLiteral("DATFIM"), f.ate.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 23:59:59"));
    // Both description tests sit in one subselect, so the same item has to pass both: an item
    // starting with CAM and another containing AZUL do not together select the distribution.
    if (!f.inicia.isEmpty() || !f.contem.isEmpty()) {
        s.AdicionaLinha(QStringLiteral("   AND (DIS.CODFIL, DIS.SEQUEN) IN (SELECT IDI.CODFIL, IDI.SEQUEN FROM ZV_IDI IDI"));
        s.AdicionaLinha(QStringLiteral("        INNER JOIN TV_IPR IPR ON IPR.FILMAT = IDI.FILMAT AND IPR.CODMAT = IDI.CODMAT"));
        s.AdicionaLinha(QStringLiteral("                             AND IPR.CODCOR = IDI.CODCOR AND IPR.CODTAM = IDI.CODTAM"));
        s.AdicionaLinha(QStringLiteral("        WHERE 1 = 1"));
        if (!f.inicia.isEmpty())
            s.AdicionaLinhaValor(QStringLiteral("          AND IPR.DESMAT LIKE :INICIA"), QStringLiteral("INICIA"),
                                 f.inicia + QLatin1Char('%'));
        if (!f.contem.isEmpty())
            s.AdicionaLinhaValor(QStringLiteral("          AND IPR.DESMAT LIKE :CONTEM"), QStringLiteral("CONTEM"),
                                 QLatin1Char('%') + f.contem + QLatin1Char('%'));
        s.AdicionaLinha(QStringLiteral("       )"));
    }
    // This is a subselect of its own, so the item in the wanted state may differ from the one that
    // matched the description.
    if (!f.estado.isEmpty())
        s.AdicionaLinhaValor(QStringLiteral("   AND (DIS.CODFIL, DIS.SEQUEN) IN (SELECT IDI.CODFIL, IDI.SEQUEN FROM ZV_IDI IDI"
                                            " WHERE IDI.FLGEST = :FLGEST)"),
                             QStringLiteral("FLGEST"), f.estado);
    s.AdicionaLinha(QStringLiteral(" ORDER BY DIS.CODFIL, DIS.SEQUEN"));
    qrPesquisa->Open();
}
