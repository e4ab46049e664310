/*
 * Searches DAVs by optional criteria and loads the notes, items, manifests, manifest items and
 * separations of the DAV the result stands on. AbreOrcamentos builds its statement anew for each
 * search, while the five detail statements are set once in the constructor and get only a new key
 * from AbreDetalhes. AbreDetalhes therefore has to run after AbreOrcamentos, with the cursor on
 * the wanted DAV. A separation may hang on the DAV item or on the sale item that billed it, so the
 * statements that read separations join two branches, one per route. Manifest items are loaded for
 * the whole DAV and narrowed in memory to the current manifest.
 */
#include "ZVDHIORC.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"

#include <QMetaType>

TdmHistoricoOrcamento* dmHistoricoOrcamento = nullptr;

// Registers a creator that gives back the existing global when CriaDm-style code or an earlier
// call has already made it, so running it again does not produce a second module.
static TRegistraCriacaoInicial s_criacao(0, "dmHistoricoOrcamento", [](QObject* dono) -> QObject* {
    if (!dmHistoricoOrcamento)
        dmHistoricoOrcamento = new TdmHistoricoOrcamento(dono);
    return dmHistoricoOrcamento;
});

// Mirrors the conditions under which AbreOrcamentos adds its filter lines, and the two have to
// change together. Customer, dates and DAV number count only when both halves are filled, while
// the seller counts with either half: codfil "001" without a numped is no filter, but filven "001"
// alone is one.
bool TFiltroHistoricoOrcamento::AlgumFiltro() const
{
    return !(filcli.isEmpty() || codcli.isEmpty()) || !situacaoDav.isEmpty() || !(filven.isEmpty() && codven.isEmpty())
           || (de.isValid() && ate.isValid()) || !(codfil.isEmpty() || numped.isEmpty()) || !situacaoRomaneio.isEmpty()
           || !situacaoSeparacao.isEmpty() || !regiao.isEmpty() || !titulo.isEmpty();
}

// Gives the eight-character DAV number. Text shorter than nine characters is trimmed and padded
// with zeros, so "123" becomes "00000123", and blank text stays empty instead of turning into
// "00000000". Longer text loses its first two characters: the ten-digit "0000000123", the width of
// LPNPED in the search, also becomes "00000123".
QString NormalizaNumeroDav(const QString& texto)
{
    if (texto.size() < 9) {
        const QString t = texto.trimmed();
        return t.isEmpty() ? t : t.rightJustified(8, QLatin1Char('0'));
    }
    return texto.mid(2, 8);
}

// Cuts a DAV reference by fixed positions: three characters of branch, one of type, up to eight of
// number. "001O00000123" gives "001", "O" and "00000123". With fewer than five characters after
// trimming there is no room for a number, so it returns false and leaves chave as it was.
bool LeChaveDav(const QString& referencia, TChaveDav& chave)
{
    if (referencia.trimmed().size() < 5)
        return false;
    chave.codfil = referencia.left(3);
    chave.tipped = referencia.mid(3, 1);
    chave.numped = referencia.mid(4, 8).trimmed();
    return true;
}

namespace {

// The ELSE takes in a null FLGEST as well as codes not listed, so those DAVs read 'Concluído'.
const QString SituacaoDav = QStringLiteral(
    "CASE ORC.FLGEST WHEN 'A' THEN 'Em Aberto' WHEN 'E' THEN 'Vendido' WHEN 'C' THEN 'Cancelado' ELSE 'Concluído' END");

// One branch of the search's union: the DAV items billed (with the separations of the sale
// item) or all DAV items with the separations made on them.
void RamoPesquisa(TSqlAdd& sql, bool faturados)
{
    // Both branches share this column list because UNION matches columns by position; a column
    // added here must also be added to the outer SELECTs of AbreOrcamentos if it is to reach the
    // result.
    sql.AdicionaLinha(QStringLiteral("SELECT DISTINCT ORC.CODFIL, ORC.NUMPED, ORC.FLGEST AS FLGORC, ROM.FLGEST AS FLGROM,"));
    sql.AdicionaLinha(QStringLiteral("       IVO.FLGEST AS FLGIVO, ORC.FILPRE, ORC.CODPRE, ") + SituacaoDav + QStringLiteral(" AS SITUAC,"));
    sql.AdicionaLinha(QStringLiteral("       PLA.DESPGT, VEN.APEUSU AS APEVEN, ORC.PED_EM, ORC.QTDPAR, ORC.VLRPAR, ORC.VLRTOT,"));
    sql.AdicionaLinha(QStringLiteral("       ORC.VLRDES, ORC.DATENT, ORC.SINAL, APR.APEUSU AS APEAPR, ORC.FILCLI, ORC.CODCLI,"));
    // The region name comes from the item's own delivery address first and from the DAV's address
    // when the item gives none. REGIAO below follows the same preference for the code, so one DAV
    // with items going to two regions carries two different values here.
    sql.AdicionaLinha(QStringLiteral("       ORC.FILVEN, ORC.CODVEN, COALESCE(REG2.REGIAO, REG1.REGIAO) AS DESREG, CLI.NOMCLI,"));
    sql.AdicionaLinha(QStringLiteral("       IOR.NUMITE, PES.VOLUME, PES.PESBRU, IOR.QTDITE,"));
    sql.AdicionaLinha(QStringLiteral("       COALESCE(EN2.REGIAO, EN1.REGIAO) AS REGIAO, ORC.TIPPED,"));
    sql.AdicionaLinha(QStringLiteral("       CASE ORC.TIPPED WHEN 'O' THEN 'Orçamento' WHEN 'S' THEN 'Ordem de Serviço' END AS TITULO,"));
    // Without FILADI the CASE yields null rather than a lone "/"; with FILADI "001" and SEQADI "
    // 45" the text is "001/45".
    sql.AdicionaLinha(QStringLiteral("       CAST(CASE WHEN ORC.FILADI IS NOT NULL THEN ORC.FILADI || '/' || TRIM(ORC.SEQADI) END"));
    sql.AdicionaLinha(QStringLiteral("            AS VARCHAR(254)) AS ADIANTAMENTOCC, ORC.VLRADI"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_ORC ORC"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_IOR IOR ON IOR.CODFIL = ORC.CODFIL AND IOR.TIPPED = ORC.TIPPED AND IOR.NUMPED = ORC.NUMPED"));
    // The inner join leaves unbilled DAV items out of this branch. They are still found through
    // the other branch, which does not touch ZV_IVE.
    if (faturados)
        sql.AdicionaLinha(QStringLiteral(
            " INNER JOIN ZV_IVE IVE ON IVE.CODFIL = IOR.FILIVE AND IVE.SEQUEN = IOR.SEQIVE AND IVE.NUMITE = IOR.NUMIVE"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN TV_IOR_PESO PES ON PES.CODFIL = IOR.CODFIL AND PES.TIPPED = IOR.TIPPED"));
    sql.AdicionaLinha(QStringLiteral("                           AND PES.NUMPED = IOR.NUMPED AND PES.NUMITE = IOR.NUMITE"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_PLA PLA ON PLA.FILPGT = ORC.FILPGT AND PLA.CODPGT = ORC.CODPGT"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_USU VEN ON VEN.FILUSU = ORC.FILVEN AND VEN.CODUSU = ORC.CODVEN"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_END EN1 ON EN1.FILCLI = ORC.FILCLI AND EN1.CODCLI = ORC.CODCLI"));
    sql.AdicionaLinha(QStringLiteral("                      AND EN1.CODFIL = ORC.FILENT AND EN1.NUMEND = ORC.NUMENT"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN TD_REG REG1 ON REG1.CODTAB = EN1.REGIAO"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_END EN2 ON EN2.FILCLI = ORC.FILCLI AND EN2.CODCLI = ORC.CODCLI"));
    sql.AdicionaLinha(QStringLiteral("                      AND EN2.CODFIL = IOR.FILEND AND EN2.NUMEND = IOR.NUMEND"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN TD_REG REG2 ON REG2.CODTAB = EN2.REGIAO"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = ORC.FILCLI AND CLI.CODCLI = ORC.CODCLI"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_USU APR ON APR.FILUSU = ORC.FILAPR AND APR.CODUSU = ORC.CODAPR"));
    // Separations and manifests are left joined so that DAVs without them stay in the search, with
    // FLGIVO and FLGROM null. An item with several separations returns several rows here, which
    // AbreOrcamentos folds before adding up weight and volume.
    if (faturados)
        sql.AdicionaLinha(QStringLiteral(
            "  LEFT JOIN ZV_IVO IVO ON IVO.FILIVE = IVE.CODFIL AND IVO.SEQIVE = IVE.SEQUEN AND IVO.NUMIVE = IVE.NUMITE"));
    else
        sql.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_IVO IVO ON IVO.FILPED = IOR.CODFIL AND IVO.NUMPED = IOR.NUMPED"
                                         " AND IVO.TIPPED = IOR.TIPPED AND IVO.NUMITE = IOR.NUMITE"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_ROM ROM ON ROM.CODFIL = IVO.FILROM AND ROM.SEQUEN = IVO.SEQROM"));
}

// The notes of the DAV (branch and number): billed, derived from them, derived from those.
const char* const SqlNotas = R"SQL(
SELECT DISTINCT VEN.CODFIL, VEN.SEQUEN, VEN.CODSER, VEN.NUMNOT, VEN.NUMECF,
       CASE VEN.FLGEST WHEN 'A' THEN 'Aberto' WHEN 'Q' THEN 'Quitado' ELSE 'Cancelado' END AS FLGEST,
       VEN.VLRLIQ, VEN.VLRNOT, VEN.DESCON, VEN.DATHOR, VDD.APEUSU AS APEVDD, USU.APEUSU,
       SUBSTR(CASE WHEN VEN.UFLOJA = 'T' THEN NAT.NATDEN ELSE NAT.NATFOR END, 1, 4) || ' - ' || NAT.NATURE AS NATURE
  FROM ZV_VEN VEN
 INNER JOIN ZV_USU VDD ON VDD.FILUSU = VEN.FILVEN AND VDD.CODUSU = VEN.CODVEN
 INNER JOIN ZV_USU USU ON USU.FILUSU = VEN.FILUSU AND USU.CODUSU = VEN.CODUSU
 INNER JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT
 WHERE (VEN.CODFIL, VEN.SEQUEN) IN (
        SELECT IOR.FILIVE, IOR.SEQIVE FROM ZV_IOR IOR
         WHERE IOR.CODFIL = :CODFIL AND IOR.NUMPED = :NUMPED AND IOR.FILIVE IS NOT NULL
        UNION
        SELECT B.CODFIL, B.SEQUEN FROM ZV_IOR IOR
         INNER JOIN ZV_IVE B ON B.FILORI = IOR.FILIVE AND B.NUMORI = IOR.SEQIVE AND B.ITEORI = IOR.NUMIVE
         WHERE IOR.CODFIL = :CODFIL AND IOR.NUMPED = :NUMPED
        UNION
        SELECT C.CODFIL, C.SEQUEN FROM ZV_IOR IOR
         INNER JOIN ZV_IVE B ON B.FILORI = IOR.FILIVE AND B.NUMORI = IOR.SEQIVE AND B.ITEORI = IOR.NUMIVE
         INNER JOIN ZV_IVE C ON C.FILORI = B.CODFIL AND C.NUMORI = B.SEQUEN AND C.ITEORI = B.NUMITE
         WHERE IOR.CODFIL = :CODFIL AND IOR.NUMPED = :NUMPED)
 ORDER BY VEN.DATHOR, VEN.CODFIL, VEN.SEQUEN
)SQL";

// The manifests of one route: 'IVE' through the separations of the billed sale items, 'IOR'
// through the separations of the DAV items.
QString SqlRomaneios(bool pelaVenda)
{
    // %1 receives the join that reaches the separation and %2 the kind of join to the user.
    // Carrier and driver names pass through ZV_REL with TIPPAR 'T' or 'O', so a partner lacking
    // that relation row shows no name even if it exists in ZV_CLI.
    QString s = QStringLiteral(R"SQL(
SELECT DISTINCT ROM.CODFIL, ROM.SEQUEN, ROM.VLRFRE, ROM.PLACAS, ROM.OBSERV, ROM.DATOPE,
       CASE ROM.FLGEST WHEN 'A' THEN 'Aberto' WHEN 'E' THEN 'Entregue' ELSE 'Fechado' END AS FLGEST,
       USU.APEUSU, TRA.NOMCLI AS NOMTRA, TRA.ULTNOM AS ULTTRA, MOT.NOMCLI AS NOMMOT, MOT.ULTNOM AS ULTMOT,
       IRO.CODFIL AS IROCODFIL, IRO.SEQUEN AS IROSEQUEN
  FROM ZV_IOR IOR
 INNER JOIN ZV_IVO IVO ON %1
 INNER JOIN ZV_ROM ROM ON ROM.CODFIL = IVO.FILROM AND ROM.SEQUEN = IVO.SEQROM
 %2 JOIN ZV_USU USU ON USU.FILUSU = ROM.FILUSU AND USU.CODUSU = ROM.CODUSU
  LEFT JOIN ZV_IRO IRO ON IRO.CODFIL = ROM.CODFIL AND IRO.SEQUEN = ROM.SEQUEN
  LEFT JOIN ZV_REL RTR ON RTR.FILPAR = ROM.FILTRA AND RTR.CODPAR = ROM.CODTRA AND RTR.TIPPAR = 'T'
  LEFT JOIN ZV_CLI TRA ON TRA.FILCLI = RTR.FILPAR AND TRA.CODCLI = RTR.CODPAR
  LEFT JOIN ZV_REL RMO ON RMO.FILPAR = ROM.FILMOT AND RMO.CODPAR = ROM.CODMOT AND RMO.TIPPAR = 'O'
  LEFT JOIN ZV_CLI MOT ON MOT.FILCLI = RMO.FILPAR AND MOT.CODCLI = RMO.CODPAR
 WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED)SQL");
    // The sale route needs the manifest's user to exist, while the DAV route keeps the manifest
    // with a null APEUSU.
    return pelaVenda ? s.arg(QStringLiteral("IVO.FILIVE = IOR.FILIVE AND IVO.SEQIVE = IOR.SEQIVE AND IVO.NUMIVE = IOR.NUMIVE"),
                             QStringLiteral("INNER"))
                     : s.arg(QStringLiteral("IVO.FILPED = IOR.CODFIL AND IVO.TIPPED = IOR.TIPPED AND IVO.NUMPED = IOR.NUMPED"
                                            " AND IVO.NUMITE = IOR.NUMITE"),
                             QStringLiteral(" LEFT"));
}

// There is no ELSE here, unlike SituacaoDav: a code outside the list gives a null text.
const QString SituacaoSeparacao = QStringLiteral(
    "CASE IVO.FLGEST WHEN 'A' THEN 'Aberto' WHEN 'C' THEN 'Cancelado' WHEN 'D' THEN 'Devolver' WHEN 'E' THEN 'Entregue'"
    " WHEN 'F' THEN 'Em Falta' WHEN 'N' THEN 'Não Separar' WHEN 'O' THEN 'Encomendado' WHEN 'P' THEN 'Separado' END");

QString SqlItensRomaneio()
{
    // The shared head of both branches, with %1 standing for the quantity column. The manifest key
    // of the separation is renamed CODFIL and SEQUEN because the filter on qrItensRomaneio
    // compares these two names with those of qrRomaneios.
    const QString comum = QStringLiteral(
        "SELECT IVO.FILROM AS CODFIL, IVO.SEQROM AS SEQUEN, IPR.REFPRO, IPR.DESMAT AS NOMPRO, IPR.ITEDIV, IPR.ITESUB,"
        " %1 AS QTDITE, ")
        + SituacaoSeparacao
        + QStringLiteral(" AS SITUACAO,"
                         " CASE WHEN IRO.ENTREG = 'E' THEN 'Entregue' ELSE 'Aberto' END AS ENTREG"
                         "  FROM ZV_IOR IOR");
    // The sale branch shows the quantity of the sale item (QTDMOV) and the DAV branch that of the
    // DAV item (QTDITE). FILROM IS NOT NULL drops separations not yet on a manifest. ZV_IRO is
    // left joined, so an item with no row there reads 'Aberto' in ENTREG. The final ORDER BY goes
    // by position since it sorts the whole union: manifest branch, manifest number, then REFPRO.
    return comum.arg(QStringLiteral("IVE.QTDMOV"))
           + QStringLiteral(
               " INNER JOIN ZV_IVE IVE ON IVE.CODFIL = IOR.FILIVE AND IVE.SEQUEN = IOR.SEQIVE AND IVE.NUMITE = IOR.NUMIVE"
               " INNER JOIN ZV_IVO IVO ON IVO.FILIVE = IVE.CODFIL AND IVO.SEQIVE = IVE.SEQUEN AND IVO.NUMIVE = IVE.NUMITE"
               " INNER JOIN TV_IPR_FAST IPR ON IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT"
               "                           AND IPR.CODCOR = IVE.CODCOR AND IPR.CODTAM = IVE.CODTAM"
               "  LEFT JOIN ZV_IRO IRO ON IRO.CODFIL = IVO.FILROM AND IRO.SEQUEN = IVO.SEQROM AND IRO.FILVEN = IVE.CODFIL"
               "                      AND IRO.SEQVEN = IVE.SEQUEN AND IRO.NUMIVE = IVE.NUMITE"
               " WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED AND IVO.FILROM IS NOT NULL"
               " UNION ALL ")
           + comum.arg(QStringLiteral("IOR.QTDITE"))
           + QStringLiteral(
               " INNER JOIN ZV_IVO IVO ON IVO.FILPED = IOR.CODFIL AND IVO.TIPPED = IOR.TIPPED AND IVO.NUMPED = IOR.NUMPED"
               "                      AND IVO.NUMITE = IOR.NUMITE"
               " INNER JOIN TV_IPR_FAST IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT"
               "                           AND IPR.CODCOR = IOR.CODCOR AND IPR.CODTAM = IOR.CODTAM"
               "  LEFT JOIN ZV_IRO IRO ON IRO.CODFIL = IVO.FILROM AND IRO.SEQUEN = IVO.SEQROM AND IRO.FILPED = IOR.CODFIL"
               "                      AND IRO.TIPPED = IOR.TIPPED AND IRO.NUMPED = IOR.NUMPED AND IRO.ITEPED = IOR.NUMITE"
               " WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED AND IVO.FILROM IS NOT NULL"
               " ORDER BY 1, 2, 3");
}

// One branch of the separations: made on the DAV item, or on the sale item that billed it.
QString RamoSeparacoes(bool pelaVenda)
{
    // Text that identifies the source document. For a sale with series "1", no NUMECF, NUMNOT
    // "4567" and CNT_RO 2 it is "NF 1/-4567[2]"; COALESCE keeps a missing part from making the
    // whole text null where the database does so. For a DAV the cast to a number drops the leading
    // zeros, "00000123" giving "Orçamento 001-O/123", and requires NUMPED to hold digits.
    const QString documento =
        pelaVenda ? QStringLiteral("'NF ' || COALESCE(VEN.CODSER, '') || '/' || COALESCE(LTRIM(VEN.NUMECF), '') || '-'"
                                   " || COALESCE(LTRIM(VEN.NUMNOT), '') || CASE WHEN VEN.CNT_RO > 0 THEN '[' ||"
                                   " CAST(VEN.CNT_RO AS VARCHAR(10)) || ']' ELSE '' END")
                  : QStringLiteral("'Orçamento ' || IVO.FILPED || '-' || IVO.TIPPED || '/' ||"
                                   " CAST(CAST(IVO.NUMPED AS NUMERIC(10)) AS VARCHAR(10))");
    // The arg() call binds to the last literal alone, which holds the %1 of DOCITE, so the
    // document text is joined in untouched. QTDEST and RESERV sum the balance rows of the product
    // in the branch FILVOL and are null, not zero, when there are none. QTDSEP depends on the
    // state: the missing quantity for 'F', the contents for 'P', and the database function
    // QTD_A_SEPARAR for the rest.
    QString s = QStringLiteral(
                    "SELECT IVO.CODFIL, IVO.SEQUEN, IVO.FLGEST, DOM.DESDOM AS SITUACAO,"
                    " CASE WHEN ROM.PLACAS IS NOT NULL THEN ROM.PLACAS || '-' || ROM.CODFIL || '/' || TRIM(ROM.SEQUEN) END"
                    " AS CARGAS, CAST(")
                + documento
                + QStringLiteral(
                    " AS VARCHAR(60)) AS DOCUME, %1 AS DOCITE, IPR.REFPRO, IPR.REFBAS, IPR.DESMAT, IPR.UNIDAD,"
                    " IVO.CONTEM, IVO.QTDFAL,"
                    " (SELECT SUM(SAL.QTDEST) FROM ZV_SAL SAL WHERE SAL.CODFIL = IVO.FILVOL AND SAL.FILMAT = IOR.FILMAT"
                    "    AND SAL.CODMAT = IOR.CODMAT AND SAL.CODCOR = IOR.CODCOR AND SAL.CODTAM = IOR.CODTAM) AS QTDEST,"
                    " (SELECT SUM(SAL.RESERV) FROM ZV_SAL SAL WHERE SAL.CODFIL = IVO.FILVOL AND SAL.FILMAT = IOR.FILMAT"
                    "    AND SAL.CODMAT = IOR.CODMAT AND SAL.CODCOR = IOR.CODCOR AND SAL.CODTAM = IOR.CODTAM) AS RESERV,"
                    " PES.PESBRU, PES.VOLUME, IVO.DATSEP, IOR.VLRITE AS VLRUNI, CLI.NOMCLI, REG.REGIAO, USV.APEUSU AS APEVEN,"
                    " CASE IVO.FLGEST WHEN 'F' THEN IVO.QTDFAL WHEN 'P' THEN IVO.CONTEM ELSE QTD_A_SEPARAR(IVO.FILIVE,"
                    " IVO.SEQIVE, IVO.NUMIVE, IVO.FILPED, IVO.TIPPED, IVO.NUMPED, IVO.NUMITE) END AS QTDSEP"
                    "  FROM ZV_IOR IOR"
                    " INNER JOIN ZV_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.TIPPED = IOR.TIPPED AND ORC.NUMPED = IOR.NUMPED")
                    .arg(pelaVenda ? QStringLiteral("IVO.NUMIVE") : QStringLiteral("IVO.NUMITE"));
    // ZV_VEN is joined on the sale route because the 'NF' text above reads its columns; the DAV
    // route builds its text from ZV_IVO alone.
    if (pelaVenda)
        s += QStringLiteral(
            " INNER JOIN ZV_IVO IVO ON IVO.FILIVE = IOR.FILIVE AND IVO.SEQIVE = IOR.SEQIVE AND IVO.NUMIVE = IOR.NUMIVE"
            " INNER JOIN ZV_VEN VEN ON VEN.CODFIL = IVO.FILIVE AND VEN.SEQUEN = IVO.SEQIVE");
    else
        s += QStringLiteral(" INNER JOIN ZV_IVO IVO ON IVO.FILPED = IOR.CODFIL AND IVO.TIPPED = IOR.TIPPED"
                            " AND IVO.NUMPED = IOR.NUMPED AND IVO.NUMITE = IOR.NUMITE");
    // The address key falls back from the item to the DAV column by column. TIPPED is fixed to 'O'
    // in the text, so the statement has no :TIPPED parameter and AbreDetalhes opens it without
    // one.
    s += QStringLiteral(
        " INNER JOIN TV_IPR_FAST IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT"
        "                           AND IPR.CODCOR = IOR.CODCOR AND IPR.CODTAM = IOR.CODTAM"
        "  LEFT JOIN TV_IOR_PESO PES ON PES.CODFIL = IOR.CODFIL AND PES.TIPPED = IOR.TIPPED AND PES.NUMPED = IOR.NUMPED"
        "                           AND PES.NUMITE = IOR.NUMITE"
        "  LEFT JOIN ZV_ROM ROM ON ROM.CODFIL = IVO.FILROM AND ROM.SEQUEN = IVO.SEQROM"
        "  LEFT JOIN ZV_DOM DOM ON DOM.CODARQ = 'IVO' AND DOM.NOMCPO = 'FLGEST' AND DOM.CODCHR = IVO.FLGEST"
        "  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = ORC.FILCLI AND CLI.CODCLI = ORC.CODCLI"
        "  LEFT JOIN ZV_END EN ON EN.FILCLI = ORC.FILCLI AND EN.CODCLI = ORC.CODCLI"
        "                     AND EN.CODFIL = COALESCE(IOR.FILEND, ORC.FILENT) AND EN.NUMEND = COALESCE(IOR.NUMEND, ORC.NUMENT)"
        "  LEFT JOIN TD_REG REG ON REG.CODTAB = EN.REGIAO"
        "  LEFT JOIN ZV_USU USV ON USV.FILUSU = ORC.FILVEN AND USV.CODUSU = ORC.CODVEN"
        " WHERE IOR.CODFIL = :CODFIL AND IOR.NUMPED = :NUMPED AND IOR.TIPPED = 'O'");
    return s;
}

const char* const SqlItens = R"SQL(
SELECT IOR.ORDITE, IOR.NUMITE,
       CASE IOR.FLGEST WHEN 'A' THEN 'Em Aberto' WHEN 'E' THEN 'Vendido' WHEN 'C' THEN 'Cancelado'
                       WHEN 'T' THEN 'Em andamento' WHEN 'R' THEN 'Reservado' ELSE 'Concluído' END AS SITUAC,
       IPR.REFPRO, CASE WHEN TIN.SEQUEN IS NOT NULL THEN TIN.DESMAT ELSE IPR.DESMAT END AS DESMAT,
       CASE WHEN TIN.SEQUEN IS NOT NULL THEN TIN.ESPMAT ELSE IPR.ESPMAT END AS ESPMAT,
       IOR.QTDITE, IOR.VLRENT, IOR.VLRITE, IOR.VLRITE - IOR.VLRENT AS VLRDES,
       CASE WHEN COALESCE(IOR.VLRITE, 0) <> 0 AND COALESCE(IOR.VLRENT, 0) <> 0
            THEN IOR.VLRITE / IOR.VLRENT * 100 - 100 ELSE 0 END AS TAXDES,
       ROUND(IOR.QTDITE * IOR.VLRENT, 2) AS VLRPGT, ROUND(IOR.QTDITE * IOR.VLRITE, 2) AS VLRCUS,
       ROUND(IOR.QTDITE * IOR.VLRITE - IOR.QTDITE * IOR.VLRENT, 2) AS TOTDES,
       CASE WHEN EQP.SEQUEN IS NULL THEN NULL WHEN EQP.CODFIL IS NULL THEN TRIM(EQP.SEQUEN)
            ELSE EQP.CODFIL || '/' || TRIM(EQP.SEQUEN) END AS CODEQP, EQP.DESEQP,
       VEN.CODFIL AS FILNOT, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT, IOR.NUMFOR, IPR.ITEDIV AS NOMITDIV,
       IPR.ITESUB AS NOMITSUB, MAR.DESMAR, IOR.ENTREG,
       CASE IOR.PERENT WHEN 'M' THEN 'MANHÃ' WHEN 'T' THEN 'TARDE' WHEN 'N' THEN 'NOITE' END AS PERENT
  FROM ZV_IOR IOR
 INNER JOIN TV_IPR IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT AND IPR.CODCOR = IOR.CODCOR
                      AND IPR.CODTAM = IOR.CODTAM
 INNER JOIN ZV_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.TIPPED = IOR.TIPPED AND ORC.NUMPED = IOR.NUMPED
  LEFT JOIN ZV_VEN VEN ON VEN.CODFIL = IOR.FILIVE AND VEN.SEQUEN = IOR.SEQIVE
  LEFT JOIN ZV_BSC BSC ON BSC.FILPED = IOR.CODFIL AND BSC.TIPPED = IOR.TIPPED AND BSC.NUMPED = IOR.NUMPED
                      AND BSC.ITEPED = IOR.NUMITE
  LEFT JOIN ZV_TIN TIN ON TIN.CODFIL = BSC.FILTIN AND TIN.SEQUEN = BSC.SEQTIN
  LEFT JOIN ZV_EQP EQP ON EQP.CODFIL = IOR.FILEQP AND EQP.SEQUEN = IOR.SEQEQP
  LEFT JOIN ZV_MAR MAR ON MAR.FILMAR = IPR.FILMAR AND MAR.CODMAR = IPR.CODMAR AND MAR.ITEMAR = IPR.ITEMAR
 WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED
 ORDER BY IOR.ORDITE, IOR.NUMITE
)SQL";

void Texto(TZQuery* q, const QString& sql) { q->SQL().SetText(sql); }

} // namespace

// Without a connection m_conexao stays null, and Conexao() then resolves the default one at each
// call. The detail statements are set here once; only their parameters change later.
TdmHistoricoOrcamento::TdmHistoricoOrcamento(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmHistoricoOrcamento"));
    auto cria = [this](const char* nome) {
        auto* q = new TZQuery(m_conexao, this);
        q->setObjectName(QString::fromLatin1(nome));
        q->Name = q->objectName();
        return q;
    };
    qrOrcamento = cria("qrOrcamento");
    qrNotas = cria("qrNotas");
    // The statement follows the origin columns of ZV_IVE two steps beyond the billed sale: a note
    // made from the sale is found, and so is a note made from that one, but not a further step.
    // The IN over a UNION lists a note once even if several items lead to it.
    Texto(qrNotas, QString::fromUtf8(SqlNotas));
    qrItens = cria("qrItens");
    Texto(qrItens, QString::fromUtf8(SqlItens));
    // REPLICAR is not a column of SqlItens. It lives in memory as the tick of an item, written by
    // MarcaItens and read by ItensMarcados, and never has to match anything in the database.
    qrItens->AdicionaCampoMemoria(QStringLiteral("REPLICAR"), QMetaType::QString, QStringLiteral("T"), 1);
    qrRomaneios = cria("qrRomaneios");
    // DISTINCT acts within each branch and UNION ALL does not merge across them, so a manifest
    // reached by both routes comes once from each.
    Texto(qrRomaneios, SqlRomaneios(true) + QStringLiteral(" UNION ALL ") + SqlRomaneios(false)
                           + QStringLiteral(" ORDER BY 1, 2"));
    qrItensRomaneio = cria("qrItensRomaneio");
    Texto(qrItensRomaneio, SqlItensRomaneio());
    qrSeparacoes = cria("qrSeparacoes");
    // Both branches cast DOCUME to the same VARCHAR(60) and use the same aliases, which lets the
    // union be sorted by name.
    Texto(qrSeparacoes, RamoSeparacoes(false) + QStringLiteral(" UNION ALL ") + RamoSeparacoes(true)
                            + QStringLiteral(" ORDER BY DOCUME, DOCITE, REFBAS"));
    // Keeps the items whose key equals that of the manifest under the cursor. With the manifests
    // closed or empty there is no key to compare, so every item is hidden.
    qrItensRomaneio->OnFilterRecord = [this](TZQuery& q) {
        if (!qrRomaneios->Active() || qrRomaneios->IsEmpty())
            return false;
        return q.FieldByName(QStringLiteral("CODFIL")).AsString() == qrRomaneios->FieldByName(QStringLiteral("CODFIL")).AsString()
               && q.FieldByName(QStringLiteral("SEQUEN")).AsString()
                      == qrRomaneios->FieldByName(QStringLiteral("SEQUEN")).AsString();
    };
    // The filter result depends on the cursor of another dataset, so moving to another manifest
    // has to trigger it again; otherwise the items of the previous one would stay on view.
    qrRomaneios->AfterScroll = [this](TZQuery&) { FiltraItensRomaneio(); };
    CriaImpressao();
}

// Clears the global only when it points to this instance, so destroying a second module, such as
// one made with its own connection, leaves the global usable.
TdmHistoricoOrcamento::~TdmHistoricoOrcamento()
{
    if (dmHistoricoOrcamento == this)
        dmHistoricoOrcamento = nullptr;
}

TZConnection* TdmHistoricoOrcamento::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

// Runs the procedure with no arguments in a transaction of its own. The connection is taken once,
// so the transaction and the statement share it, and an exception from ExecSQL leaves before
// Commit is reached.
void TdmHistoricoOrcamento::VinculaRomaneio()
{
    TZConnection* c = Conexao();
    TTransacaoEscopo t(c);
    c->ExecSQL(MontaExecucaoProcedure(QStringLiteral("VINCULA_ROMANEIO"), QString()));
    t.Commit();
}

// The statement has three levels: the union of the two branches, a DISTINCT that applies the
// filters and drops the separation and manifest states, and a grouping that sums. An item of
// volume 0.5 and quantity 4 with two separations in different states is two rows in the union, one
// after the DISTINCT, and adds 2 to VOLUME instead of 4.
void TdmHistoricoOrcamento::AbreOrcamentos(const TFiltroHistoricoOrcamento& f)
{
    TZQuery* q = qrOrcamento;
    q->Close();
    TSqlAdd sql(q);
    // Weight and volume add up the DAV's items that pass the filters, each item once although
    // it may come in both branches of the union or with several separations.
    sql.AdicionaLinha(QStringLiteral("SELECT DISTINCT CODFIL, NUMPED, LPAD(NUMPED, 10, '0') AS LPNPED, FLGORC, SITUAC, DESPGT,"));
    // A down payment counts as one more instalment: QTDPAR 3 with SINAL above zero shows 4. A null
    // SINAL adds nothing.
    sql.AdicionaLinha(QStringLiteral("       APEVEN, PED_EM, FILPRE, CODPRE, QTDPAR + CASE WHEN SINAL > 0 THEN 1 ELSE 0 END AS QTDPAR,"));
    sql.AdicionaLinha(QStringLiteral("       VLRPAR, VLRTOT, VLRDES, DATENT, APEAPR, FILCLI, CODCLI, FILVEN, CODVEN, DESREG, NOMCLI,"));
    sql.AdicionaLinha(QStringLiteral("       SUM(VOLUME * QTDITE) AS VOLUME, SUM(PESBRU * QTDITE) AS PESBRU, REGIAO, TIPPED, TITULO,"));
    sql.AdicionaLinha(QStringLiteral("       ADIANTAMENTOCC, VLRADI"));
    // NUMITE has to stay in this list: without it two items of equal weight, volume and quantity
    // would fold into one and the sums would come out short. Adding FLGROM or FLGIVO would do the
    // reverse and count an item once per state.
    sql.AdicionaLinha(QStringLiteral("  FROM (SELECT DISTINCT CODFIL, NUMPED, FLGORC, SITUAC, DESPGT, APEVEN, PED_EM, FILPRE, CODPRE,"));
    sql.AdicionaLinha(QStringLiteral("               QTDPAR, SINAL, VLRPAR, VLRTOT, VLRDES, DATENT, APEAPR, FILCLI, CODCLI, FILVEN, CODVEN,"));
    sql.AdicionaLinha(QStringLiteral("               DESREG, NOMCLI, REGIAO, TIPPED, TITULO, ADIANTAMENTOCC, VLRADI, NUMITE, VOLUME, PESBRU,"));
    sql.AdicionaLinha(QStringLiteral("               QTDITE"));
    sql.AdicionaLinha(QStringLiteral("  FROM ("));
    RamoPesquisa(sql, true);
    sql.AdicionaLinha(QStringLiteral(" UNION"));
    RamoPesquisa(sql, false);
    sql.AdicionaLinha(QStringLiteral(") MOV"));
    // A condition that holds for all rows, so that the optional lines below can each begin with
    // AND whichever of them are present.
    sql.AdicionaLinha(QStringLiteral(" WHERE 1=1"));
    if (!f.filcli.isEmpty() && !f.codcli.isEmpty())
        sql.AdicionaLinhaValores(QStringLiteral("   AND FILCLI = :FILCLI AND CODCLI = :CODCLI"),
                                 {{QStringLiteral("FILCLI"), f.filcli}, {QStringLiteral("CODCLI"), f.codcli}});
    if (!f.situacaoDav.isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("   AND FLGORC = :FLGORC"), QStringLiteral("FLGORC"), f.situacaoDav);
    if (!f.filven.isEmpty() || !f.codven.isEmpty())
        sql.AdicionaLinhaValores(QStringLiteral("   AND FILVEN = :FILVEN AND CODVEN = :CODVEN"),
                                 {{QStringLiteral("FILVEN"), f.filven}, {QStringLiteral("CODVEN"), f.codven}});
    // TRUNC removes the time from PED_EM, so the last day counts in full: with 1 to 3 May, a DAV
    // of 3 May at 17:40 is found. With just one valid date no limit is set.
    if (f.de.isValid() && f.ate.isValid())
        sql.AdicionaLinhaValores(QStringLiteral("   AND TRUNC(PED_EM) BETWEEN :DATINI AND :DATFIM"),
                                 {{QStringLiteral("DATINI"), QDateTime(f.de, QTime(0, 0))},
                                  {QStringLiteral("DATFIM"), QDateTime(f.ate, QTime(0, 0))}});
    if (!f.codfil.isEmpty() && !f.numped.isEmpty())
        sql.AdicionaLinhaValores(QStringLiteral("   AND CODFIL = :CODFIL AND NUMPED = :NUMPED"),
                                 {{QStringLiteral("CODFIL"), f.codfil}, {QStringLiteral("NUMPED"), f.numped}});
    // The manifest and separation states are tested per row of the union, so the weight and volume
    // of a DAV cover its matching items and not the whole DAV.
    if (!f.situacaoRomaneio.isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("   AND FLGROM = :FLGROM"), QStringLiteral("FLGROM"), f.situacaoRomaneio);
    if (!f.situacaoSeparacao.isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("   AND FLGIVO = :FLGIVO"), QStringLiteral("FLGIVO"), f.situacaoSeparacao);
    // REGIAO is bound as a number; text that is not a number converts to 0.
    if (!f.regiao.isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("   AND REGIAO = :REGIAO"), QStringLiteral("REGIAO"), f.regiao.toLongLong());
    // With no type chosen the search still keeps to 'O' and 'S', the two types for which the
    // branches have a TITULO.
    if (!f.titulo.isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("   AND TIPPED = :TIPPED"), QStringLiteral("TIPPED"), f.titulo);
    else
        sql.AdicionaLinha(QStringLiteral("   AND ((TIPPED = 'O') OR (TIPPED = 'S'))"));
    sql.AdicionaLinha(QStringLiteral("       ) ITE"));
    // REGIAO and DESREG are part of the group, so a DAV delivering to two regions gives two rows,
    // each with its own sums. SINAL is grouped because the instalment count reads it.
    sql.AdicionaLinha(QStringLiteral(" GROUP BY REGIAO, DESREG, PED_EM, NOMCLI, CODFIL, TIPPED, NUMPED, FLGORC, SITUAC, DESPGT,"));
    sql.AdicionaLinha(QStringLiteral("          APEVEN, QTDPAR, TITULO, FILPRE, CODPRE, VLRPAR, VLRTOT, VLRDES, DATENT, SINAL, APEAPR,"));
    sql.AdicionaLinha(QStringLiteral("          FILCLI, CODCLI, FILVEN, CODVEN, ADIANTAMENTOCC, VLRADI"));
    sql.AdicionaLinha(QStringLiteral(" ORDER BY NUMPED, TIPPED"));
    q->Open();
}

// Closes the details before testing for a current DAV, so an empty or closed search leaves no data
// of the previous DAV behind.
void TdmHistoricoOrcamento::AbreDetalhes()
{
    FechaDetalhes();
    if (!qrOrcamento->Active() || qrOrcamento->IsEmpty())
        return;
    const QString codfil = qrOrcamento->FieldByName(QStringLiteral("CODFIL")).AsString();
    const QString tipped = qrOrcamento->FieldByName(QStringLiteral("TIPPED")).AsString();
    const QString numped = qrOrcamento->FieldByName(QStringLiteral("NUMPED")).AsString();
    // Binds the key and opens one query. tipo must match the text: SqlNotas and RamoSeparacoes
    // have no :TIPPED, so it is false for them.
    auto chave = [&](TZQuery* q, bool tipo) {
        q->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
        q->ParamByName(QStringLiteral("NUMPED")).SetAsString(numped);
        if (tipo)
            q->ParamByName(QStringLiteral("TIPPED")).SetAsString(tipped);
        q->Open();
    };
    chave(qrNotas, false);
    // The manifests open before their items because the filter reads the current manifest. A
    // scroll event during this opening finds qrItensRomaneio closed, and FiltraItensRomaneio then
    // does nothing; the explicit call after SetFiltered applies the filter to the manifest
    // reached.
    chave(qrRomaneios, true);
    chave(qrItensRomaneio, true);
    qrItensRomaneio->SetFiltered(true);
    FiltraItensRomaneio();
    chave(qrSeparacoes, false);
    chave(qrItens, true);
}

void TdmHistoricoOrcamento::FiltraItensRomaneio()
{
    if (qrItensRomaneio->Active())
        qrItensRomaneio->Refiltra();
}

void TdmHistoricoOrcamento::FechaDetalhes()
{
    for (TZQuery* q : {qrNotas, qrItens, qrRomaneios, qrItensRomaneio, qrSeparacoes})
        q->Close();
}

// The details belong to the current row of qrOrcamento, so they are closed before it.
void TdmHistoricoOrcamento::FechaTudo()
{
    FechaImpressao();
    FechaDetalhes();
    qrOrcamento->Close();
}

void TdmHistoricoOrcamento::MarcaItens(TMarcacao marcacao)
{
    TZQuery* q = qrItens;
    if (!q->Active())
        return;
    const int coluna = q->IndiceCampo(QStringLiteral("REPLICAR"));
    for (int l = 0; l < q->RecordCount(); ++l) {
        QString v = marcacao == TMarcacao::Todos ? QStringLiteral("T") : QStringLiteral("F");
        if (marcacao == TMarcacao::Inverte)
            v = q->ValorLinha(l, coluna).toString() == QLatin1String("F") ? QStringLiteral("T") : QStringLiteral("F");
        q->DefineValorMemoria(l, coluna, v);
    }
}

// Gives the NUMITE of the rows ticked exactly "T", in the query's order (ORDITE, then NUMITE). The
// list is empty both when nothing is ticked and when the items are closed, so a caller that must
// tell these apart has to check Active() itself.
QList<int> TdmHistoricoOrcamento::ItensMarcados() const
{
    QList<int> r;
    const TZQuery* q = qrItens;
    if (!q->Active())
        return r;
    const int marca = q->IndiceCampo(QStringLiteral("REPLICAR"));
    const int item = q->IndiceCampo(QStringLiteral("NUMITE"));
    for (int l = 0; l < q->RecordCount(); ++l)
        if (q->ValorLinha(l, marca).toString() == QLatin1String("T"))
            r << q->ValorLinha(l, item).toInt();
    return r;
}
