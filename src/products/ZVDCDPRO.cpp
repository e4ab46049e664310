/*
 * Holds the queries a product window works with, from the product and its grade items to
 * suppliers, prices, stock, taxes and lookups. The constructor only declares SQL, write statements
 * and event rules. AbreProduto then stores the product's codes and opens the product, and Reabre
 * binds those codes into a dependent query as it opens it. Datasets created with a cache keep
 * their edits until they are applied, and Atualizacao builds their statements from the columns
 * each opening returns. The window takes part through callbacks that are tested for being set
 * before they are called.
 */
#include "ZVDCDPRO.h"

#include "ZVUCurrency.h"

#include "ZVUDataSet.h"
#include "ZVUDicionario.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUMensagem.h"
#include "ZVUProduto.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <QSet>

TdmProduto* dmProduto = nullptr;

// The update object of the personalised tables (ZVDGravaProduto.cpp).
TZELVARUpdateSQL* CriaAtualizacaoPersonalizada(QObject* dono);
// The statements of the kit, similar items, suggestions, nutrition and production inputs
// (ZVDProdutoComposicao.cpp).
QStringList SqlKit(const QString& condicao);
QStringList SqlGradeKit();
QStringList SqlSimilares();
QStringList ColunasLidasSimilares();
QStringList SqlSugestoes();
QStringList SqlNutricao();
QStringList SqlIndicesProducao();

TdmProduto* CriaDmProduto()
{
    // Built on the first request and reused afterwards. The destructor resets the pointer, so a
    // request made after the instance is gone builds a fresh one instead of returning a dead
    // object.
    if (!dmProduto)
        dmProduto = new TdmProduto();
    return dmProduto;
}

// The object passed to the lambda is ignored, so whoever asks for the creation does not become the
// parent of the shared instance.
static TRegistraCriacaoInicial s_registro(300, "dmProduto", [](QObject*) -> QObject* { return CriaDmProduto(); });

namespace {
const QStringList ChaveProduto{QStringLiteral("FILMAT"), QStringLiteral("CODMAT")};

QString Sql(const char* texto) { return QString::fromUtf8(texto); }

// The special-regime mark of a state row made in the cache (the read computes it).
void MarcaEspecial(TZQuery& q)
{
    TZField* especial = q.FindField(QStringLiteral("ESPECIAL"));
    if (!especial)
        return;
    // Only '0', once trimmed, is the ordinary regime. An empty REGESP gives 'T', just as a null
    // one falls into the ELSE of the CASE in the qrIUF statement, so a row made here and the same
    // row read back carry the same mark.
    const QString regime = q.FieldByName(QStringLiteral("REGESP")).AsString().trimmed();
    // The mark may be locked against typing, so the lock is lifted for this one assignment and put
    // back as it was found.
    const bool travado = especial->ReadOnly;
    especial->ReadOnly = false;
    especial->SetAsString(regime == QLatin1String("0") ? QStringLiteral("F") : QStringLiteral("T"));
    especial->ReadOnly = travado;
}

// The key filter of the tables read per product.
const QString porProduto = QStringLiteral(" WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT");
} // namespace

TdmProduto::TdmProduto(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmProduto"));
    DeclaraProdutoGrade();
    DeclaraKit();
    DeclaraFornecedores();
    DeclaraPrecos();
    DeclaraEstoque();
    DeclaraReferenciasVenda();
    DeclaraImpostos();
    DeclaraNutricaoInsumos();
    DeclaraAuxiliares();

    // Comes last because it attaches handlers to the datasets the Declara methods have just
    // created. Called any earlier it would go through pointers that are not set yet.
    RegrasDosDatasets();
}

// The product, its grade items and their user-defined characterisation.
void TdmProduto::DeclaraProdutoGrade()
{
    // FILMAT and CODMAT are among the parameter names Reabre recognises. A query that has to
    // follow the current product needs these names, or the variants ending in X, to receive its
    // codes.
    Produto = Nova("Produto", {Sql("SELECT PRO.* FROM ZV_PRO PRO WHERE PRO.FILMAT = :FILMAT AND PRO.CODMAT = :CODMAT")}, true);
    // The product's last purchase (FILCOM, SEQCOM) is kept by the purchases: this window
    // never writes it back.
    UpdatePRO = Atualizacao(Produto, QStringLiteral("ZV_PRO"), ChaveProduto, {"FILCOM", "SEQCOM"});

    // The items with the names of their division and subdivision items and lists, the
    // freight value, the document and date of the cost, and the pair and reference as read
    // (VIRTCOR, VIRTTAM, VIRTUAL). The joins are outer: an item whose division rows are
    // missing is still shown (and kept by the save).
    // Each item is read with its defaults (an empty flag is an active item, an empty cost
    // origin is manual, empty cost percentages, volume and sale multiple are 0: the checks
    // of the save find nothing to fill in a stored item) and with the ICMS and IPI
    // of its last purchase as percentages of the purchase price (ICMCOM and IPICOM hold the
    // values per purchase; this window only shows them and never writes them back).
    Grade = Nova("Grade",
                 {Sql("SELECT GRA.*, CAST('F' AS CHAR(1)) AS COPIAR,"),
                  Sql("       DIV.NOMITE AS DESCOR, SUB.NOMITE AS DESTAM, TDV.NOMDIV AS NOMCOR, TSB.NOMSUB AS NOMTAM,"),
                  Sql("       CAST(NVL(GRA.PERFRE, 0) * NVL(GRA.PRECOM, 0) / 100 AS NUMERIC(15,4)) AS VLRFRE,"),
                  Sql("       CAST(CASE WHEN GRA.ORICUS = 'C' THEN"),
                  Sql("                      (SELECT MIN(CMP.CODSER || '/' || LTRIM(CMP.SUBSER) || '-' || LTRIM(CMP.NUMNOT))"),
                  Sql("                         FROM TV_CMP CMP WHERE CMP.CODFIL = GRA.FILCOM AND CMP.SEQUEN = GRA.SEQCOM)"),
                  Sql("                 WHEN GRA.ORICUS = 'P' THEN"),
                  Sql("                      (SELECT MIN(PED.CODFIL || '-' || LPAD(TRIM(PED.NUMPED), 8, ' '))"),
                  Sql("                         FROM ZV_PED PED WHERE PED.CODFIL = GRA.FILPED AND PED.NUMPED = GRA.NUMPED)"),
                  Sql("                 ELSE 'manual' END AS VARCHAR(40)) AS DOCUME,"),
                  Sql("       CASE WHEN GRA.ORICUS = 'C' THEN GRA.DATCOM"),
                  Sql("            WHEN GRA.ORICUS = 'P' THEN (SELECT MIN(PED.ATU_EM) FROM ZV_PED PED"),
                  Sql("                                         WHERE PED.CODFIL = GRA.FILPED AND PED.NUMPED = GRA.NUMPED)"),
                  Sql("            ELSE GRA.ATU_EM END AS DATA,"),
                  Sql("       GRA.REFPRO AS VIRTUAL, GRA.CODCOR AS VIRTCOR, GRA.CODTAM AS VIRTTAM,"),
                  Sql("       CAST(NVL(GRA.GRAATI, 'T') AS CHAR(1)) AS OLD_GRAATI"),
                  Sql("  FROM ZV_GRA LIDO"),
                  Sql(" CROSS JOIN LATERAL JSONB_POPULATE_RECORD(LIDO, JSONB_BUILD_OBJECT("),
                  Sql("       'graati', COALESCE(NULLIF(TRIM(LIDO.GRAATI), ''), 'T'),"),
                  Sql("       'oricus', COALESCE(NULLIF(TRIM(LIDO.ORICUS), ''), 'M'),"),
                  Sql("       'daccus', COALESCE(LIDO.DACCUS, 0), 'aficus', COALESCE(LIDO.AFICUS, 0),"),
                  Sql("       'icmcus', COALESCE(LIDO.ICMCUS, 0), 'ipicus', COALESCE(LIDO.IPICUS, 0),"),
                  Sql("       'outcus', COALESCE(LIDO.OUTCUS, 0), 'perfre', COALESCE(LIDO.PERFRE, 0),"),
                  Sql("       'volume', COALESCE(LIDO.VOLUME, 0), 'qtdmul', COALESCE(LIDO.QTDMUL, 0),"),
                  Sql("       'icmcom', CASE WHEN LIDO.PRECOM > 0 AND LIDO.QTDCOM > 0"),
                  Sql("                      THEN LIDO.ICMCOM / LIDO.QTDCOM * 100 / LIDO.PRECOM ELSE 0 END,"),
                  Sql("       'ipicom', CASE WHEN LIDO.PRECOM > 0 AND LIDO.QTDCOM > 0"),
                  Sql("                      THEN LIDO.IPICOM / LIDO.QTDCOM * 100 / LIDO.PRECOM ELSE 0 END)) GRA"),
                  Sql("  LEFT JOIN ZV_DIV DIV ON DIV.CODITE = CAST(GRA.CODCOR AS VARCHAR(10))"),
                  Sql("  LEFT JOIN ZV_SUB SUB ON SUB.CODITE = CAST(GRA.CODTAM AS VARCHAR(10))"),
                  Sql("  LEFT JOIN TD_DIV TDV ON TDV.CODTAB = DIV.CODDIV"),
                  Sql("  LEFT JOIN TD_SUB TSB ON TSB.CODTAB = SUB.CODSUB"),
                  Sql(" WHERE LIDO.FILMAT = :FILMAT AND LIDO.CODMAT = :CODMAT"),
                  Sql(" ORDER BY NVL(DIV.ORDDIV, GRA.ORDDIV), NVL(SUB.ORDSUB, GRA.ORDSUB), GRA.CODCOR, GRA.CODTAM")},
                 true);
    // Modified items are found by the primary key: an item may have no reference.
    UpdateGrade = Atualizacao(Grade, QStringLiteral("ZV_GRA"),
                              {QStringLiteral("FILMAT"), QStringLiteral("CODMAT"), QStringLiteral("CODCOR"),
                               QStringLiteral("CODTAM")},
                              {"COPIAR", "DESCOR", "DESTAM", "NOMCOR", "NOMTAM", "VLRFRE", "DOCUME", "DATA", "VIRTUAL",
                               "VIRTCOR", "VIRTTAM", "OLD_GRAATI", "ICMCOM", "IPICOM"});
    // An item is deleted by FILMAT and SEQUEN, not by the four-part key used for changes. The
    // statement set here survives the openings of the dataset, since Atualizacao puts an existing
    // delete statement back after generating the others.
    UpdateGrade->DeleteSQL().Assign({QStringLiteral("DELETE FROM ZV_GRA WHERE FILMAT = :OLD_FILMAT AND SEQUEN = :OLD_SEQUEN")});
    // A changed item writes what this window edits and nothing else: the last purchase
    // (DATCOM, QTDCOM, FILCOM, SEQCOM), the classifications (GRAABC, GRAXYZ) and the other
    // columns kept by purchases and other features stay as the database has them. GRAATI is
    // written too: the activate and deactivate commands change it.
    Grade->ColunasAlteracao = {
        "REFPRO", "CODCOR", "CODTAM", "PESLIQ", "PESBRU", "BALTAR", "PROMOC", "PREPSI", "MARKUP", "MINQTD", "PTOQTD",
        "DESIDE", "DESMAX", "LOCALI", "PERLUC", "TEMREP", "PRECOM", "CUSREP", "TIPVAL", "VALIDA", "VOLUNI", "UNIEMB",
        "QTDEMB", "FORLIN", "UNIAPL", "CONAPL", "OBSERV", "CUSFRE", "UNIFOR", "QTDREP", "DACCUS", "AFICUS", "ICMTIP",
        "ICMCUS", "VOLUME", "IPICUS", "OUTCUS", "PERFRE", "ALIFRE", "MVACOM", "PREFIS", "QTDMUL", "DESTAQ", "ALTURA",
        "LARGUR", "PROFUN", "USABON", "QTDBON", "PERTOLREP", "VLRTOLREP", "PERIND", "ENVECO", "IMGGRU", "MAXPAR",
        "VALCON", "UNIDAD", "ORICUS", "FILPED", "NUMPED", "ITEPED", "ULTBAS", "GRAATI"};
    // The TP_ tables are read with every column they have. Their update objects come from
    // CriaAtualizacaoPersonalizada, so the AfterOpen hook that Atualizacao installs on other
    // datasets is not attached to these two.
    GradeTP = Nova("GradeTP", {Sql("SELECT * FROM TP_GRA") + porProduto}, true);
    ProdutoTP = Nova("ProdutoTP", {Sql("SELECT * FROM TP_PRO") + porProduto}, true);
    UpdateProdutoTP = CriaAtualizacaoPersonalizada(this);
    ProdutoTP->SetUpdateObject(UpdateProdutoTP);
    UpdateGradeTP = CriaAtualizacaoPersonalizada(this);
    GradeTP->SetUpdateObject(UpdateGradeTP);
}

void TdmProduto::DeclaraKit()
{
    // The kit components with the component's reference, description, division and
    // subdivision names and whether its product takes decimals; VIRTUAL keeps the last
    // reference accepted for the row.
    Kit = Nova("Kit", SqlKit(Sql(" WHERE KIT.FILMAT = :FILMAT AND KIT.CODMAT = :CODMAT ORDER BY PRO.DESMAT")), true);
    // Eight columns identify a component row: the first four are the grade item that owns the kit,
    // the last four the item used as component. The names in the second list come from joins or
    // are helpers of the grid and must stay out of the statements for ZV_KIT.
    UpdateKit = Atualizacao(Kit, QStringLiteral("ZV_KIT"),
                            {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "FILITE", "CODITE", "CORITE", "TAMITE"},
                            {"REFPRO", "DESMAT", "DESCOR", "DESTAM", "DECIMA", "VIRTUAL"});
    GradeKit = Nova("GradeKit", SqlGradeKit());
    // Reads ZV_KIT from the other side: the product's codes are compared with FILITE and CODITE,
    // so the rows are those in which the current product is a component of some kit.
    ProdutoKit = Nova("ProdutoKit", {Sql("SELECT * FROM ZV_KIT WHERE FILITE = :FILMAT AND CODITE = :CODMAT")});
}

// Suppliers, purchase references, discounts and the provider.
void TdmProduto::DeclaraFornecedores()
{
    // The suppliers of the stored items with their names; empty costs read as 0, an empty
    // origin as manual; the freight value and the net price are computed, never stored.
    PxF = Nova("PxF",
               {Sql("SELECT PXF.FILMAT, PXF.CODMAT, PXF.CODCOR, PXF.CODTAM, PXF.FILFOR, PXF.CODFOR, PXF.TIPFOR,"),
                Sql("       CLI.NOMCLI, CLI.ULTNOM, PXF.ORDPED, CAST(NVL(PXF.REPASE, 'F') AS CHAR(1)) AS REPASE,"),
                Sql("       PXF.PERICM, PXF.PERIPI, CAST(NVL(PXF.ORICUS, 'M') AS CHAR(1)) AS ORICUS, PXF.ATU_EM AS DATA,"),
                Sql("       COALESCE(PXF.PRECOM, 0) AS PRECOM, COALESCE(PXF.ICMCUS, 0) AS ICMCUS,"),
                Sql("       COALESCE(PXF.IPICUS, 0) AS IPICUS, COALESCE(PXF.OUTCUS, 0) AS OUTCUS,"),
                Sql("       COALESCE(PXF.PERFRE, 0) AS PERFRE,"),
                Sql("       CAST(COALESCE(PXF.PERFRE, 0) * COALESCE(PXF.PRECOM, 0) / 100 AS NUMERIC(15,4)) AS VLRFRE,"),
                Sql("       COALESCE(PXF.ALIFRE, 0) AS ALIFRE, PXF.ICMTIP, COALESCE(PXF.DACCUS, 0) AS DACCUS, PXF.ULTBAS,"),
                Sql("       COALESCE(PXF.AFICUS, 0) AS AFICUS, PXF.MVACOM, PXF.PRESIM, PXF.DACSIM,"),
                Sql("       CAST(PXF.PRESIM * (1 + COALESCE(PXF.DACSIM, 0) / 100) AS NUMERIC(15,4)) AS PRELIQ, PXF.FRESIM"),
                Sql("  FROM ZV_PXF PXF"),
                Sql(" INNER JOIN ZV_GRA GRA ON GRA.FILMAT = PXF.FILMAT AND GRA.CODMAT = PXF.CODMAT"),
                Sql("                      AND GRA.CODCOR = PXF.CODCOR AND GRA.CODTAM = PXF.CODTAM"),
                Sql("  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = PXF.FILFOR AND CLI.CODCLI = PXF.CODFOR"),
                Sql(" WHERE PXF.FILMAT = :FILMAT AND PXF.CODMAT = :CODMAT"),
                Sql(" ORDER BY CLI.NOMCLI, CLI.ULTNOM, PXF.CODCOR, PXF.CODTAM")},
               true);
    // The written columns are a fixed list here, not the columns read. VLRFRE and PRELIQ stay out
    // because the select computes them: PERFRE 5 on a PRECOM of 200 shows a VLRFRE of 10. PERICM,
    // PERIPI and ULTBAS are read as well but are not in the list either, so an edit of them in
    // this dataset is not written by these statements.
    UpdatePxF = new TZELVARUpdateSQL(this);
    UpdatePxF->GeraComandos(QStringLiteral("ZV_PXF"), {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "FILFOR", "CODFOR"},
                            {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "FILFOR", "CODFOR", "TIPFOR", "ORDPED", "REPASE",
                             "ORICUS", "PRECOM", "ICMCUS", "IPICUS", "OUTCUS", "PERFRE", "ALIFRE", "ICMTIP", "DACCUS",
                             "AFICUS", "MVACOM", "PRESIM", "DACSIM", "FRESIM"});
    PxF->SetUpdateObject(UpdatePxF);
    // The IPI and ICMS percentages of a purchase reference are its supplier row's (ZV_PXF);
    // ORGIPI and ORGICM keep them as read, so the save writes back only what changed.
    // VIRTUAL holds the last reference accepted for the row.
    RefCompra = Nova("RefCompra",
                     {Sql("SELECT REF.*, PXF.PERIPI, PXF.PERICM, PXF.PERIPI AS ORGIPI, PXF.PERICM AS ORGICM,"),
                      Sql("       FORN.NOMCLI, REF.REFFOR AS VIRTUAL"),
                      Sql("  FROM ZV_REF REF"),
                      Sql("  LEFT JOIN ZV_PXF PXF ON PXF.FILMAT = REF.FILMAT AND PXF.CODMAT = REF.CODMAT"),
                      Sql("                      AND PXF.CODCOR = REF.CODCOR AND PXF.CODTAM = REF.CODTAM"),
                      Sql("                      AND PXF.FILFOR = REF.FILFOR AND PXF.CODFOR = REF.CODFOR"),
                      Sql("  LEFT JOIN TV_FOR FORN ON FORN.FILCLI = REF.FILFOR AND FORN.CODCLI = REF.CODFOR"),
                      Sql(" WHERE REF.FILMAT = :FILMAT AND REF.CODMAT = :CODMAT")},
                     true);
    // REFFOR, the reference text itself, is part of the key. A corrected reference is therefore
    // found in the table by the text it had when it was read, not by the new one.
    UpdateRef = Atualizacao(RefCompra, QStringLiteral("ZV_REF"),
                            {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "FILFOR", "CODFOR", "REFFOR"},
                            {QStringLiteral("PERIPI"), QStringLiteral("PERICM"), QStringLiteral("ORGIPI"), QStringLiteral("ORGICM"),
                             QStringLiteral("NOMCLI"), QStringLiteral("VIRTUAL")});
    // Read for the whole product in the order of NUMDES. Which of the rows are seen is decided by
    // a record filter, not by this condition.
    Descontos = Nova("Descontos", {Sql("SELECT * FROM ZV_DXG") + porProduto + Sql(" ORDER BY NUMDES")}, true);
    UpdateDescontos = Atualizacao(Descontos, QStringLiteral("ZV_DXG"), {"CODFIL", "SEQUEN"}, {});
    // The false condition gives the dataset its columns without any row.
    Provedor = Nova("Provedor", {Sql("SELECT FILCLI, CODCLI, NOMCLI FROM TV_PVD WHERE 1 = 0")});
}

void TdmProduto::DeclaraPrecos()
{
    // The price rows of the product's stored items with their table (deactivated tables
    // have TABATV 'D') and the replication mark REPLIC, which is never stored. The update
    // statements write only the columns the register keeps; pricing owns the others.
    Preco = Nova("Preco",
                 {Sql("SELECT PRE.*, TPR.CODFIL, TPR.SIGNAT, TPR.DESPRE, GRA.REFPRO,"),
                  Sql("       CAST(CASE WHEN TPR.SIGNAT < 0 THEN 'D' ELSE 'A' END AS CHAR(1)) AS TABATV,"),
                  Sql("       CAST('T' AS CHAR(1)) AS REPLIC"),
                  Sql("  FROM ZV_PRE PRE"),
                  Sql(" INNER JOIN ZV_TPR TPR ON TPR.CODFIL = PRE.FILPRE AND TPR.CODPRE = PRE.CODPRE"),
                  Sql(" INNER JOIN ZV_GRA GRA ON GRA.FILMAT = PRE.FILMAT AND GRA.CODMAT = PRE.CODMAT"),
                  Sql("                      AND GRA.CODCOR = PRE.CODCOR AND GRA.CODTAM = PRE.CODTAM"),
                  Sql(" WHERE PRE.FILMAT = :FILMAT AND PRE.CODMAT = :CODMAT"),
                  Sql(" ORDER BY TPR.DESPRE, PRE.FILPRE, PRE.CODPRE, PRE.CODCOR, PRE.CODTAM")},
                 true);
    // A price row is found by FILPRE and SEQUEN. The codes of the table and of the item are
    // ordinary written columns here, not part of the search. With GeraComandos called directly,
    // the statements do not change with the columns read, unlike those made through Atualizacao.
    UpdatePreco = new TZELVARUpdateSQL(this);
    UpdatePreco->GeraComandos(QStringLiteral("ZV_PRE"), {"FILPRE", "SEQUEN"},
                              {"FILPRE", "CODPRE", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "ULTREA", "PRECOV", "CODMOE",
                               "FLGEST", "MULTIP", "DESMAX", "DESIDE", "MARKUP", "PERLUC"});
    Preco->SetUpdateObject(UpdatePreco);
    // There is no condition on SIGNAT, so deactivated tables are listed too, marked 'D'. A null
    // SIGNAT fails the comparison and counts as 'A'.
    TabelaPreco = Nova("TabelaPreco",
                       {Sql("SELECT TPR.CODFIL, TPR.CODPRE, TPR.DESPRE, TPR.SIGNAT,"),
                        Sql("       CAST(CASE WHEN TPR.SIGNAT < 0 THEN 'D' ELSE 'A' END AS CHAR(1)) AS TABATV"),
                        Sql("  FROM ZV_TPR TPR ORDER BY TPR.DESPRE, TPR.CODFIL, TPR.CODPRE")});
}

// Stock rows, the balance subdivision and the grade header.
void TdmProduto::DeclaraEstoque()
{
    // One row per branch and stock kind of the product's grade items; a kit item shows the
    // smallest balance its components allow.
    qr_Estoque = Nova("qr_Estoque",
                      {Sql("SELECT SAL.CODFIL, SAL.CODFIL || '(' || FIL.NOMFIL || ')' AS NOMFIL, SAL.QTDREP, SAL.PTOPED,"),
                       Sql("       SAL.QTDMIN, SAL.QTDMAX, SAL.RESERV, SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM,"),
                       Sql("       SAL.SEQUEN, SAL.CODMUL, SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3, SAL.REPCMP, SAL.PRECMP,"),
                       Sql("       SAL.MOVEST, SAL.MOVEST AS OLDMOVEST, SAL.FAZCMP, SAL.FLGATI,"),
                       Sql("       CASE WHEN MAX(KIT.FILMAT) IS NULL THEN SAL.QTDEST"),
                       Sql("            ELSE MIN(SALDOKIT(TRUNC(CAST(AGORA() AS DATE)), GRA.FILMAT, GRA.CODMAT, GRA.CODCOR,"),
                       Sql("                              GRA.CODTAM, SAL.CODFIL, SAL.CODMUL)) END AS QTDEST,"),
                       Sql("       MUL.DESMUL, GRA.REFPRO"),
                       Sql("  FROM ZV_SAL SAL"),
                       Sql(" INNER JOIN TD_FIL FIL ON FIL.CODFIL = SAL.CODFIL"),
                       Sql(" INNER JOIN TD_MUL MUL ON MUL.CODTAB = SAL.CODMUL"),
                       Sql(" INNER JOIN ZV_GRA GRA ON GRA.FILMAT = SAL.FILMAT AND GRA.CODMAT = SAL.CODMAT"),
                       Sql("                      AND GRA.CODCOR = SAL.CODCOR AND GRA.CODTAM = SAL.CODTAM"),
                       Sql("  LEFT JOIN ZV_KIT KIT ON KIT.FILMAT = GRA.FILMAT AND KIT.CODMAT = GRA.CODMAT"),
                       Sql("                      AND KIT.CODCOR = GRA.CODCOR AND KIT.CODTAM = GRA.CODTAM"),
                       Sql(" WHERE SAL.FILMAT = CAST(:FILMAT AS VARCHAR(3)) AND SAL.CODMAT = CAST(:CODMAT AS VARCHAR(15))"),
                       Sql("   AND (MUL.MULATI = 'T' OR SAL.QTDEST <> 0)"),
                       Sql(" GROUP BY SAL.CODFIL, FIL.NOMFIL, SAL.QTDREP, SAL.PTOPED, SAL.QTDMIN, SAL.QTDMAX, SAL.RESERV,"),
                       Sql("          SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, SAL.SEQUEN, SAL.CODMUL, SAL.LOCAL1,"),
                       Sql("          SAL.LOCAL2, SAL.LOCAL3, SAL.REPCMP, SAL.PRECMP, SAL.MOVEST, SAL.FAZCMP, SAL.FLGATI,"),
                       Sql("          SAL.QTDEST, MUL.DESMUL, GRA.REFPRO, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM"),
                       Sql(" ORDER BY SAL.CODFIL, MUL.DESMUL")},
                      true);
    UpdateEstoque = new TZELVARUpdateSQL(this);
    // CODMUL is part of the key because an item has a row for each stock kind of a branch. QTDEST
    // and RESERV are read but not listed for writing, so the balances are only shown here.
    UpdateEstoque->GeraComandos(QStringLiteral("ZV_SAL"), {"CODFIL", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "CODMUL"},
                                {"QTDREP", "PTOPED", "QTDMIN", "QTDMAX", "LOCAL1", "LOCAL2", "LOCAL3", "MOVEST",
                                 "FAZCMP", "FLGATI"});
    // The save writes new stock rows with the modify statement too (the database made
    // them with the grade item): the row is found by its key as it stands.
    {
        // In the condition, CODFIL = :OLD_CODFIL turns into CODFIL = :CODFIL, and so on for the
        // rest of the key. No key column is among the written ones, so the old and the new key
        // cannot differ through this statement. The change lasts because the statements are
        // generated only once; the hook of Atualizacao would rebuild them at the next opening and
        // lose it.
        QStringList modifica = UpdateEstoque->ModifySQL().Lines();
        for (QString& l : modifica)
            l.replace(QStringLiteral(":OLD_"), QStringLiteral(":"));
        UpdateEstoque->ModifySQL().Assign(modifica);
    }
    qr_Estoque->SetUpdateObject(UpdateEstoque);
    // The balance subdivision of a grade: CODSAL of its subdivision group and that item's name.
    qr_CodigoSaldo = Nova("qr_CodigoSaldo",
                          {Sql("SELECT SUB.CODTAB, SUB.CODSAL,"),
                           Sql("       (SELECT MIN(ITE.NOMITE) FROM ZV_SUB ITE"),
                           Sql("         WHERE ITE.CODSUB = SUB.CODTAB AND TRIM(ITE.CODITE) = CAST(SUB.CODSAL AS VARCHAR(10))) AS NOMSAL"),
                           Sql("  FROM TD_GRA GRA INNER JOIN TD_SUB SUB ON SUB.CODTAB = GRA.CODSUB"),
                           Sql(" WHERE GRA.CODTAB = :CODTAB")});
    // CODGRA, like CODTAB in the query above, is not a parameter name Reabre fills. Its value has
    // to be set separately before the opening.
    CabGrade = Nova("CabGrade", {Sql("SELECT * FROM TD_GRA WHERE CODTAB = :CODGRA")});
}

// Sale references, similar products, sale suggestions and the grade item by reference.
void TdmProduto::DeclaraReferenciasVenda()
{
    // Sale references with their class (a reference of no known class is not read) and the
    // key as read.
    RefVenda = Nova("RefVenda",
                    {Sql("SELECT EAN.*, TEA.DESEAN, EAN.CODEAN AS OLD_CODEAN, EAN.CODFIL AS OLD_CODFIL, EAN.SEQUEN AS OLD_SEQUEN"),
                     Sql("  FROM ZV_EAN EAN"),
                     Sql(" INNER JOIN TD_EAN TEA ON TEA.CODTAB = EAN.USOEAN"),
                     Sql(" WHERE EAN.FILMAT = :FILMAT AND EAN.CODMAT = :CODMAT")},
                    true);
    // DESEAN comes from the join, and the three OLD_ columns are copies of the key made by the
    // select. None of them is a column to store, so they are kept out of the generated statements.
    UpdateRefVenda = Atualizacao(RefVenda, QStringLiteral("ZV_EAN"), {"CODFIL", "SEQUEN", "FILMAT", "CODMAT", "CODCOR", "CODTAM"},
                                 {QStringLiteral("DESEAN"), QStringLiteral("OLD_CODEAN"), QStringLiteral("OLD_CODFIL"),
                                  QStringLiteral("OLD_SEQUEN")});
    // Deletes by the reference text as read together with the grade item, in place of CODFIL and
    // SEQUEN. Atualizacao finds this text already present when the dataset opens and keeps it.
    UpdateRefVenda->DeleteSQL().Assign({QStringLiteral("DELETE FROM ZV_EAN"),
                                        QStringLiteral("WHERE CODEAN = :OLD_CODEAN AND FILMAT = :OLD_FILMAT AND CODMAT = :OLD_CODMAT"),
                                        QStringLiteral("  AND CODCOR = :OLD_CODCOR AND CODTAM = :OLD_CODTAM")});
    D_EAN = Nova("D_EAN", {Sql("SELECT CODTAB, DESEAN FROM TD_EAN ORDER BY DESEAN")});
    Similares = Nova("Similares", SqlSimilares(), true);
    // ColunasLidasSimilares belongs to SqlSimilares: a joined column added to the select must be
    // added to that list too, or the generated statements would try to write it to ZV_SIM.
    UpdateSimilares = Atualizacao(Similares, QStringLiteral("ZV_SIM"), {"CODFIL", "SEQUEN"}, ColunasLidasSimilares());

    qrDin_SugVen = Nova("qrDin_SugVen", SqlSugestoes(), true);
    // HABILITA is excluded from the statements like the joined names, so it lives only in the
    // dataset. It still decides whether a row stays: the AfterPost rule in RegrasDosDatasets
    // deletes a row that has none.
    UpdateSugVen = Atualizacao(qrDin_SugVen, QStringLiteral("ZV_CXG"), {"CODFIL", "SEQUEN"},
                               {"HABILITA", "REFPRO", "ITEDIV", "ITESUB", "NOMCLI", "ULTNOM", "DESMAT", "ESPMAT"});
    // A grade item by reference, with whether its product is of contract type.
    ReferenciaPro = Nova("ReferenciaPro", {Sql("SELECT IPR.*, CAST(NVL(PRO.CONTRA, 'F') AS CHAR(1)) AS CONTRA FROM TV_IPR IPR"),
                                           Sql(" INNER JOIN ZV_PRO PRO ON PRO.FILMAT = IPR.FILMAT AND PRO.CODMAT = IPR.CODMAT"),
                                           Sql(" WHERE IPR.REFPRO = :REFPRO")});
}

// The state, city and supplier tax rows.
void TdmProduto::DeclaraImpostos()
{
    // The state rows with the special-regime mark, the reductions of the row's rule and the
    // rate of its ICMS code; VIRTUAL is the grid's replication mark, never stored. The
    // maintenance columns are read (the tax model copies them) but not written here.
    qrIUF = Nova("qrIUF", {Sql("SELECT IUF.*, CAST(CASE WHEN TRIM(IUF.REGESP) = '0' THEN 'F' ELSE 'T' END AS CHAR(1)) AS ESPECIAL,"),
                           Sql("       IRE.ICMSRE, IRE.REDCON, ICM.RESICM AS ICM_RESICM"),
                           Sql("  FROM ZV_IUF IUF"),
                           Sql("  LEFT JOIN TD_IRE IRE ON IRE.CODTAB = IUF.REDALI"),
                           Sql("  LEFT JOIN TD_ICM ICM ON ICM.CODTAB = IUF.RESICM"),
                           Sql(" WHERE IUF.FILMAT = :FILMAT AND IUF.CODMAT = :CODMAT ORDER BY IUF.ESTADO, IUF.REGESP")},
                 true);
    // REGESP is part of the key, so one state can have both an ordinary row and a special one.
    // Finding a row by ESTADO alone is not enough for that reason.
    upIUF = Atualizacao(qrIUF, QStringLiteral("ZV_IUF"), {"FILMAT", "CODMAT", "ESTADO", "REGESP"},
                        {"ESPECIAL", "ICMSRE", "REDCON", "ICM_RESICM", "CODFIS", "CODTRI", "DUMMY", "ATU_EM"});
    qrIUF->AdicionaCampoMemoria(QStringLiteral("VIRTUAL"), QMetaType::QString, QStringLiteral("F"), 1);
    // The state label: a special regime (REGESP other than '0') is named after the state.
    qrIUF->AdicionaCampoCalculado(QStringLiteral("NOMEST"), QMetaType::QString, 20);
    // SP with REGESP '1' reads "SP (Especial)"; with '0' or an empty REGESP it reads just "SP".
    qrIUF->OnCalcFields = [](TZQuery& q) {
        const QString uf = q.FieldByName(QStringLiteral("ESTADO")).AsString();
        const QString regime = q.FieldByName(QStringLiteral("REGESP")).AsString().trimmed();
        q.FieldByName(QStringLiteral("NOMEST"))
            .SetAsString(regime.isEmpty() || regime == QLatin1String("0") ? uf : uf + QStringLiteral(" (Especial)"));
    };
    // The pairs of state and regime in use among the branches, without repeats.
    // CompletaImpostosEstaduais makes sure the product has a row for each of them. A null regime
    // is read as '0' so that it matches an ordinary state row.
    qrUFFIL = Nova("qrUFFIL", {Sql("SELECT DISTINCT FIL.UFLOJA AS ESTADO, COALESCE(FIL.REGESP, '0') AS REGESP"),
                               Sql("  FROM TD_FIL FIL WHERE FIL.UFLOJA IS NOT NULL ORDER BY 1, 2")});
    qrIRE = Nova("qrIRE", {Sql("SELECT * FROM TD_IRE ORDER BY ICMSRE")});
    // The city rows with "city/state" (at most 38 characters) of the municipality.
    const QString cidade = Sql("CAST(SUBSTR(COALESCE(MUN.NOMCID, '') || '/' || COALESCE(MUN.SIGEST, ''), 1, 38) AS VARCHAR(38)) AS CIDADE");
    qrIMU = Nova("qrIMU", {Sql("SELECT IMU.FILMAT, IMU.CODMAT, IMU.CODCID, IMU.RESISS, IMU.SITTRI, IMU.EXIISS, IMU.NATNFS,"),
                           Sql("       IMU.TRINFS, CAST(IMU.DESRPS AS VARCHAR(4000)) AS DESRPS, IMU.ATU_EM, IMU.ASSINA, IMU.CODUID,"),
                           Sql("       IMU.CODIBG, ") + cidade,
                           Sql("  FROM ZV_IMU IMU LEFT JOIN ZV_MUN MUN ON MUN.CODIGO = IMU.CODCID"),
                           Sql(" WHERE IMU.FILMAT = :FILMAT AND IMU.CODMAT = :CODMAT ORDER BY IMU.CODCID")},
                 true);
    upIMU = Atualizacao(qrIMU, QStringLiteral("ZV_IMU"), {"FILMAT", "CODMAT", "CODCID"},
                        {"CIDADE", "ATU_EM", "ASSINA", "CODUID", "CODIBG"});
    // The cities of the branches, without repeats. CIDADE is built by the same expression as in
    // qrIMU, so CompletaImpostosMunicipais can copy the text into a new row and it looks like one
    // read from the database.
    qrCIDFIL = Nova("qrCIDFIL", {Sql("SELECT DISTINCT FIL.CODCID, ") + cidade,
                                 Sql("  FROM TD_FIL FIL LEFT JOIN ZV_MUN MUN ON MUN.CODIGO = FIL.CODCID"),
                                 Sql(" WHERE FIL.CODCID IS NOT NULL ORDER BY 1")});
    // The supplier rows with the partner's names and the description of the goods' origin.
    qrIFO = Nova("qrIFO", {Sql("SELECT IFO.*, PAR.NOMCLI, PAR.ULTNOM, DOM.DESDOM AS DESORI FROM ZV_IFO IFO"),
                           Sql(" INNER JOIN ZV_CLI PAR ON PAR.FILCLI = IFO.FILFOR AND PAR.CODCLI = IFO.CODFOR"),
                           Sql("  LEFT JOIN ZV_DOM DOM ON DOM.CODARQ = 'PRO' AND DOM.NOMCPO = 'ORIPRO' AND DOM.CODCHR = IFO.ORIPRO"),
                           Sql(" WHERE IFO.FILMAT = :FILMAT AND IFO.CODMAT = :CODMAT ORDER BY IFO.FILFOR, IFO.CODFOR, IFO.UF_ORI")},
                 true);
    // The three excluded columns come from joins. The partner is joined strictly, so a tax row is
    // read only while its partner exists in ZV_CLI; a missing origin description merely leaves
    // DESORI null.
    upIFO = Atualizacao(qrIFO, QStringLiteral("ZV_IFO"), {"CODFIL", "SEQUEN"},
                        {QStringLiteral("NOMCLI"), QStringLiteral("ULTNOM"), QStringLiteral("DESORI")});
}

void TdmProduto::DeclaraNutricaoInsumos()
{
    // Nutrition rows are addressed by the grade item itself, production inputs by a CODFIL and
    // SEQUEN of their own. The rules for new rows follow this: ItemGradeAtual is asked to fill a
    // branch for qr_Itp but not for qr_Nut.
    qr_Nut = Nova("qr_Nut", SqlNutricao(), true);
    up_Nut = Atualizacao(qr_Nut, QStringLiteral("ZV_NUT"), {"FILMAT", "CODMAT", "CODTAM", "CODCOR"}, {"REFPRO", "TXTREC"});
    qr_Itp = Nova("qr_Itp", SqlIndicesProducao(), true);
    up_Itp = Atualizacao(qr_Itp, QStringLiteral("ZV_ITP"), {"CODFIL", "SEQUEN"}, {"REFPRO", "DESMAT", "DESCOR", "DESTAM"});
}

// Cost variations and the lookups and helpers of the window.
void TdmProduto::DeclaraAuxiliares()
{
    // Cost variations: the product's movements with the purchase price, freight and
    // replacement cost of the purchase item and the purchase's supplier, newest first.
    qrCusto = Nova("qrCusto",
                   {Sql("SELECT MOV.DATMOV, MOV.CODFIL, MOV.CODCOR, MOV.CODTAM, MOV.CODMUL,"),
                    Sql("       ICO.VLRMOV / CASE WHEN ICO.QTDMOV = 0 THEN 1 ELSE ICO.QTDMOV END AS PRECOM,"),
                    Sql("       ICO.CUSFRE, ICO.CUSREP, COM.FILFOR, COM.CODFOR"),
                    Sql("  FROM TR_MOV MOV"),
                    Sql(" INNER JOIN ZV_ICO ICO ON ICO.CODFIL = MOV.FILICO AND ICO.SEQUEN = MOV.SEQICO AND ICO.NUMITE = MOV.NUMICO"),
                    Sql("  LEFT JOIN ZV_COM COM ON COM.CODFIL = ICO.CODFIL AND COM.SEQUEN = ICO.SEQUEN"),
                    Sql(" WHERE MOV.FILMAT = :FILMATX AND MOV.CODMAT = :CODMATX"),
                    Sql("   AND (COALESCE(ICO.VLRMOV, 0) <> 0 OR COALESCE(ICO.CUSFRE, 0) <> 0 OR COALESCE(ICO.CUSREP, 0) <> 0)"),
                    Sql(" ORDER BY MOV.DATMOV DESC, MOV.CODFIL, MOV.CODCOR, MOV.CODTAM, MOV.CODMUL")});
    Marca = Nova("Marca", {Sql("SELECT NOMCLI FROM TV_MAR WHERE FILCLI = :FILMAR AND CODCLI = :CODMAR")});
    // Opens with its two columns and no rows until AbreMarcasProdutor replaces the text with the
    // brands of a real producer.
    qrProdutor = Nova("qrProdutor", {Sql("SELECT ITEMAR, DESMAR FROM ZV_MAR WHERE 1 = 0")});
    Filial = Nova("Filial", {Sql("SELECT NOMFIL FROM TD_FIL WHERE CODFIL = :FILMAT")});
    // CODFIL receives the current branch when Reabre opens this query, and the subquery turns that
    // branch into its state. The margins are thus those of the state the branch is in.
    Substituido = Nova("Substituido", {Sql("SELECT SBT.CODMAR, SBT.MARGEM FROM TV_SBT SBT"),
                                       Sql(" WHERE SBT.ESTADO = (SELECT FIL.UFLOJA FROM TD_FIL FIL WHERE FIL.CODFIL = :CODFIL)"),
                                       Sql(" ORDER BY SBT.CODMAR")});
    CFG = Nova("CFG", {Sql("SELECT * FROM ZV_CFG")});
    Desativa = Nova("Desativa", {Sql("SELECT CODTAB, DESINA FROM TD_INA WHERE INAATI = 'T' AND USOINA IN ('Q', 'P') ORDER BY DESINA")});
    qr_Mon = Nova("qr_Mon", {Sql("SELECT CODTAB, DESMON FROM TD_MON ORDER BY DESMON")});
    CTR = Nova("CTR", {Sql("SELECT CODTAB, DESCTR FROM TD_CTR WHERE CTRATI = 'T' ORDER BY DESCTR")});
    // ORDER BY 4 means the fourth selected column, the title computed by COD_TITCTA. A column
    // inserted before it would silently change the sorting. The same text feeds two datasets, so
    // each keeps a position of its own.
    const QStringList contas{Sql("SELECT CTA.CODFIL, CTA.SEQUEN, CTA.TIPCTA, COD_TITCTA(CTA.CODFIL, CTA.SEQUEN) AS TITCTA"),
                             Sql("  FROM ZV_CTA CTA WHERE CTA.TIPCTA = 'G' AND CTA.USOCTA = 'O' ORDER BY 4")};
    qr_CTA_VENEST = Nova("qr_CTA_VENEST", contas);
    qr_CTA_COMEST = Nova("qr_CTA_COMEST", contas);
    // These three are created without SQL and get their text where they are used. TabelasDaJanela
    // must pass over them, as there is no fixed statement to open.
    UsoGeral = Nova("UsoGeral", {});
    qrUsoGeral = Nova("qrUsoGeral", {});
    qrDin_ExecIPIICM = Nova("qrDin_ExecIPIICM", {});
}

TdmProduto::~TdmProduto()
{
    // A second instance can be made with its own connection. Destroying that one must not take
    // away the pointer to the shared instance.
    if (dmProduto == this)
        dmProduto = nullptr;
}

TZQuery* TdmProduto::Nova(const char* nome, const QStringList& sql, bool cache)
{
    // Making this object the parent does two jobs: the query is destroyed with it, and
    // TabelasDaJanela can find the query among the direct children. A dataset created in another
    // way would be missed by AbreTabelas and FechaTabelas.
    auto* q = new TZQuery(m_conexao, this);
    q->setObjectName(QString::fromUtf8(nome));
    q->Name = q->objectName();
    q->CachedUpdates = cache;
    for (const QString& l : sql)
        q->SQL().Add(l);
    return q;
}

// The statements follow the columns the dataset read, less the computed ones, so a site's
// extra columns are written too.
TZELVARUpdateSQL* TdmProduto::Atualizacao(TZQuery* ds, const QString& tabela, const QStringList& chaves,
                                          const QStringList& calculadas)
{
    auto* up = new TZELVARUpdateSQL(this);
    ds->SetUpdateObject(up);
    // Both the excluded names and the columns reported by the dataset are put in upper case before
    // they are compared, so the case in which the database returns a name makes no difference.
    QSet<QString> fora;
    for (const QString& c : calculadas)
        fora.insert(c.toUpper());
    // A handler already on the dataset is kept and called once the statements are ready. The
    // reverse does not hold: assigning a new AfterOpen after this call would drop the hook, and
    // the statements would no longer be generated.
    auto anterior = ds->AfterOpen;
    // The captures are copies because the handler runs at later openings, long after the
    // parameters of this method are gone.
    ds->AfterOpen = [up, tabela, chaves, fora, anterior](TZQuery& q) {
        QStringList colunas;
        for (const QString& c : q.NomesCamposDados())
            if (!fora.contains(c.toUpper()))
                colunas << c.toUpper();
        // A delete statement that already exists is saved and put back after the generation, which
        // is how the special ones of Grade and RefVenda are kept. From the second opening on, the
        // saved text may simply be the one generated the first time, which is the same since table
        // and keys are fixed.
        const QStringList apagar = up->DeleteSQL().Text().isEmpty() ? QStringList() : up->DeleteSQL().Lines();
        up->GeraComandos(tabela, chaves, colunas);
        if (!apagar.isEmpty())
            up->DeleteSQL().Assign(apagar);
        if (anterior)
            anterior(q);
    };
    return up;
}

QList<TZQuery*> TdmProduto::TabelasDaJanela() const
{
    QList<TZQuery*> lista;
    // The account lookups and the general-purpose queries are named as exceptions. Testing for
    // empty SQL alone would not do for qrUsoGeral, because DescricaoWeb leaves a statement in it
    // that must not be run along with the window's tables.
    for (TZQuery* q : findChildren<TZQuery*>(QString(), Qt::FindDirectChildrenOnly))
        if (q != qrDin_ExecIPIICM && q != qr_CTA_VENEST && q != qr_CTA_COMEST && q != UsoGeral && q != qrUsoGeral
            && !q->SQL().Text().trimmed().isEmpty())
            lista << q;
    return lista;
}

void TdmProduto::AbreTabelas()
{
    // Opens with whatever parameter values are set at the moment and leaves open datasets
    // untouched. To move a dataset to the current product Reabre is needed, since it closes the
    // dataset and binds the codes.
    for (TZQuery* q : TabelasDaJanela())
        if (!q->Active())
            q->Open();
}

void TdmProduto::FechaTabelas()
{
    for (TZQuery* q : TabelasDaJanela())
        q->Close();
    // TabelasDaJanela leaves these two out, so AbreTabelas does not open them; they still have to
    // be closed along with the rest.
    qr_CTA_VENEST->Close();
    qr_CTA_COMEST->Close();
}

void TdmProduto::AbreProduto(const QString& filmat, const QString& codmat)
{
    // The codes are stored first because Reabre takes the parameters from them. Only the product
    // itself is opened here: the dependent datasets keep the rows of the previous product until
    // each is reopened.
    m_filmat = filmat;
    m_codmat = codmat;
    Reabre(Produto);
}

namespace {
// One display rule shared by a group of columns. The entry for DESECO, VENPIS, VENCOF and PER_II,
// for example, gives the four fields 5 digits with 2 decimals.
struct FormatoNumerico {
    QStringList colunas;
    int digitos;
    int decimais;
};

void Formata(TZQuery* ds, const QList<FormatoNumerico>& formatos)
{
    // A closed dataset is passed over, and so are columns it does not have or that are not
    // numeric. The lists can therefore name columns that some databases lack without causing an
    // error.
    if (!ds->Active())
        return;
    for (const FormatoNumerico& f : formatos)
        for (const QString& c : f.colunas)
            if (TZField* campo = ds->FindField(c); campo && campo->Numerico())
                ConfiguraCampoNumerico(campo, f.digitos, f.decimais, false, 0);
}
} // namespace

void TdmProduto::FormataProduto()
{
    // Touches Produto alone, so it can run right after AbreProduto, before the dependent datasets
    // are open.
    Formata(Produto, {{{"VALCON"}, 14, 4},
                      {{"DESECO", "VENPIS", "VENCOF", "PER_II"}, 5, 2},
                      {{"VLRPIS", "VLRCOF"}, 15, 5},
                      {{"VENPISIMP", "VENCOFIMP"}, 6, 4}});
}

void TdmProduto::FormataDependentes()
{
    // Every dataset below is checked for being open, either here or inside Formata and
    // FormataPrecos, so the method may run when only some of them are.
    if (Grade->Active()) {
        Formata(Grade, {{{"VALCON", "CUSFRE", "PTOQTD", "PESLIQ", "PESBRU"}, 14, 4},
                        {{"DACCUS", "ICMCUS", "IPICUS", "PERFRE", "ULTBAS", "PERIND"}, 5, 2},
                        {{"VOLUME"}, 15, 5},
                        {{"AFICUS", "OUTCUS", "VLRFRE", "MVACOM", "PREFIS"}, 12, 2},
                        {{"ALTURA", "LARGUR", "PROFUN"}, 10, 2},
                        {{"BALTAR"}, 7, 4},
                        {{"QTDMUL"}, 7, 2},
                        {{"MAXPAR"}, 3, 0}});
        FormataCamposDicionario(Grade, QStringLiteral("GRA"), QStringLiteral("NOMCPO"));
    }
    if (Kit->Active())
        FormataCamposDicionario(Kit, QStringLiteral("KIT"), QStringLiteral("NOMCPO"));
    Formata(PxF, {{{"OUTCUS", "PRECOM", "VLRFRE", "ULTBAS", "MVACOM", "PRESIM", "PRELIQ", "FRESIM"}, 12, 2},
                  {{"DACCUS", "AFICUS", "PERICM", "PERIPI", "ICMCUS", "IPICUS", "ORDPED", "PERFRE", "ALIFRE", "DACSIM"}, 5, 2}});
    Formata(qr_Nut, {{{"VALCAL", "VALCAR", "VALPRO", "VALGOR", "VALSAT", "VALCOL", "VALCIO", "VALSOD"}, 5, 2},
                     {{"VALFER"}, 5, 1},
                     {{"PERCAL", "PERCAR", "PERPRO", "PERGOR", "PERSAT", "PERCOL", "PERFER", "PERCIO", "PERSOD"}, 4, 2}});
    Formata(qr_Itp, {{{"QTDINS"}, 12, 4}});
    FormataPrecos();
    Formata(qrCusto, {{{"CUSREP"}, 12, 4}, {{"PRECOM"}, 5, 2}});
    Formata(Similares, {{{"SIMPRECOV"}, 8, 2}});
    // Supplier references: only a column whose first row holds a value.
    if (RefCompra->Active() && !RefCompra->IsEmpty()) {
        // Moves to the first row and does not return to the former one, so the caller finds the
        // dataset on its first record. With PERIPI 0 there and 10 in the second row, the column
        // keeps the format it had.
        RefCompra->First();
        for (const char* c : {"PERIPI", "PERICM"})
            if (TZField* campo = RefCompra->FindField(QString::fromLatin1(c)); campo && campo->Numerico() && campo->AsFloat() != 0)
                ConfiguraCampoNumerico(campo, 5, 2, false, 0);
    }
    Formata(qrIUF, {{{"MVAVEN", "MVAC04", "MVAC07", "MVAC12"}, 12, 2}, {{"REDSIM"}, 6, 4}, {{"REDINT", "PERFCP"}, 5, 2}});
    Formata(qrIFO, {{{"PERIPI", "PERICM_INT_ORIG", "PERICM_INT_DEST", "PERICM_FOR_DEST", "REDICM", "PERMVA"}, 5, 2}});
    if (qr_Estoque->Active())
        FormataCamposDicionario(qr_Estoque, QStringLiteral("SAL"), QStringLiteral("NOMCPO"));
}

void TdmProduto::FormataPrecos()
{
    if (Preco->Active()) {
        // Sale price decimals from the configuration, 4 when it gives less than 1.
        int decimais = CFG->Active() && !CFG->IsEmpty() ? int(CFG->FieldByName(QStringLiteral("CKPAPREDEC")).AsInteger()) : 0;
        // A closed or empty CFG also ends here, since it counts as 0 decimals. With CKPAPREDEC at
        // 2 the price is shown with 12 digits and 2 decimals, without it with 4 decimals.
        if (decimais < 1)
            decimais = 4;
        Formata(Preco, {{{"PRECOV"}, 12, decimais}, {{"PERLUC"}, 5, 2}});
        FormataCamposDicionario(Preco, QStringLiteral("PRE"), QStringLiteral("NOMCPO"));
    }
}

bool TdmProduto::ProdutoEhModeloNCM(const QString& filmat, const QString& codmat)
{
    // The product counts as a model when at least one row of ZV_NCM names it. COUNT returns a row
    // even when nothing matches, so there is no empty result to test for.
    TZQuery q(Conexao());
    q.SQL().Add(QStringLiteral("SELECT COUNT(*) AS MODELO FROM ZV_NCM WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"));
    q.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q.ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    q.Open();
    return q.FieldByName(QStringLiteral("MODELO")).AsInteger() > 0;
}

bool TdmProduto::ProdutoGravado(const QString& filmat, const QString& codmat)
{
    // Asks the table instead of the Produto dataset, so a product that is still only in the cache
    // is reported as not stored.
    TZQuery q(Conexao());
    q.SQL().Add(QStringLiteral("SELECT COUNT(*) AS N FROM ZV_PRO WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"));
    q.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q.ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    q.Open();
    return q.FieldByName(QStringLiteral("N")).AsInteger() > 0;
}

void TdmProduto::Reabre(TZQuery* ds)
{
    ds->Close();
    // Parameters are recognised by name in any case: FILMATX and CODMATX, which qrCusto uses, take
    // the same codes as FILMAT and CODMAT, and CODFIL takes the current branch. A parameter with
    // another name keeps the value it had, so the caller must set it beforehand.
    for (const QString& p : ds->ParamNames()) {
        const QString n = p.toUpper();
        if (n == QLatin1String("FILMAT") || n == QLatin1String("FILMATX"))
            ds->ParamByName(p).SetAsString(m_filmat);
        else if (n == QLatin1String("CODMAT") || n == QLatin1String("CODMATX"))
            ds->ParamByName(p).SetAsString(m_codmat);
        else if (n == QLatin1String("CODFIL"))
            ds->ParamByName(p).SetAsString(FilialAtual);
    }
    ds->Open();
}

// Only whether the text is empty matters here, not what it says: any text hides the inactive
// items, an empty one shows them all. A caller that needs the text for something else has to
// interpret it itself.
void TdmProduto::DefineFiltroGrade(const QString& texto)
{
    // Nothing is done when both the text and the filter state already agree. The second test is
    // needed because the dataset's filter may have been switched elsewhere while the remembered
    // text stayed the same.
    if (texto == m_filtroGrade && Grade->Filtered() == !texto.isEmpty())
        return;
    m_filtroGrade = texto;
    if (texto.isEmpty()) {
        Grade->OnFilterRecord = nullptr;
        Grade->SetFiltered(false);
        return;
    }
    // Only 'F' hides an item, so one whose GRAATI is still empty, such as a row just added,
    // remains visible.
    Grade->OnFilterRecord = [](TZQuery& q) { return q.FieldByName(QStringLiteral("GRAATI")).AsString() != QLatin1String("F"); };
    Grade->SetFiltered(true);
}

void TdmProduto::GuardaItemGrade(TZQuery&)
{
    const bool vazia = Grade->IsEmpty();
    // The leading :: calls the free function of the same name; without it the compiler would look
    // at this method. The codes are read only when there is a current item, and null values stand
    // in for them otherwise.
    const QString m = ::GuardaItemGrade(vazia, vazia ? QVariant() : Grade->FieldByName(QStringLiteral("CODCOR")).Value(),
                                        vazia ? QVariant() : Grade->FieldByName(QStringLiteral("CODTAM")).Value());
    if (!m.isEmpty()) {
        // A non-empty text is a refusal. It is shown here, and the EAbort then stops the insertion
        // that was about to start; it carries no text because the user has already been told.
        MostraMensagem(m, TituloSistema, 2);
        throw EAbort(QString());
    }
}

void TdmProduto::ItemGradeAtual(TZQuery& ds, bool codfil)
{
    if (codfil)
        ds.FieldByName(QStringLiteral("CODFIL")).SetAsString(FilialAtual);
    // Without a current grade item the four codes are set to null, so the new row does not appear
    // to belong to an item. Active is tested before IsEmpty because a closed Grade has no rows to
    // ask about.
    for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"}) {
        const QString n = QString::fromLatin1(c);
        ds.FieldByName(n).SetValue(Grade->Active() && !Grade->IsEmpty() ? Grade->FieldByName(n).Value() : QVariant());
    }
}

void TdmProduto::RegrasDosDatasets()
{
    // The codes come from the Produto row and not from m_filmat and m_codmat, so the new row
    // follows whatever the product row holds at that moment. Produto must be open when a rule
    // using this runs.
    const auto doProduto = [this](TZQuery& ds) {
        ds.FieldByName(QStringLiteral("FILMAT")).SetValue(Produto->FieldByName(QStringLiteral("FILMAT")).Value());
        ds.FieldByName(QStringLiteral("CODMAT")).SetValue(Produto->FieldByName(QStringLiteral("CODMAT")).Value());
    };
    // Kit components, personalised item rows and sale references hang on the current grade item.
    // The check runs before the insertion, so a refusal leaves no half-made row behind.
    Kit->BeforeInsert = [this](TZQuery& q) { GuardaItemGrade(q); };
    GradeTP->BeforeInsert = [this](TZQuery& q) { GuardaItemGrade(q); };
    RefVenda->BeforeInsert = [this](TZQuery& q) { GuardaItemGrade(q); };

    ProdutoTP->AfterInsert = doProduto;
    // Attached to CTR as well, where it writes the personalised product row.
    CTR->AfterInsert = [this, doProduto](TZQuery&) {
        // Only a row already being edited or inserted can take values, so in any other state the
        // personalised product row is left as it is.
        if (ProdutoTP->State() == TZDataSetState::dsEdit || ProdutoTP->State() == TZDataSetState::dsInsert)
            doProduto(*ProdutoTP);
    };
    GradeTP->OnNewRecord = [this, doProduto](TZQuery& q) {
        doProduto(q);
        q.FieldByName(QStringLiteral("CODCOR")).SetValue(Grade->FieldByName(QStringLiteral("CODCOR")).Value());
        q.FieldByName(QStringLiteral("CODTAM")).SetValue(Grade->FieldByName(QStringLiteral("CODTAM")).Value());
    };
    // The current grade item supplies the division and subdivision codes, so the grade must be on
    // the item the reference is meant for. SEQUEN, the other half of the key with CODFIL, is not
    // filled here.
    RefVenda->OnNewRecord = [this, doProduto](TZQuery& q) {
        q.FieldByName(QStringLiteral("CODFIL")).SetAsString(FilialAtual);
        doProduto(q);
        q.FieldByName(QStringLiteral("CODCOR")).SetValue(Grade->FieldByName(QStringLiteral("CODCOR")).Value());
        q.FieldByName(QStringLiteral("CODTAM")).SetValue(Grade->FieldByName(QStringLiteral("CODTAM")).Value());
    };
    // A component starts with a quantity of 1. Its codes are not filled by this rule.
    Kit->OnNewRecord = [](TZQuery& q) { q.FieldByName(QStringLiteral("QTDITE")).SetValue(1); };
    qr_Nut->OnNewRecord = [this](TZQuery& q) { ItemGradeAtual(q, false); };
    qr_Itp->OnNewRecord = [this](TZQuery& q) { ItemGradeAtual(q, true); };
    Similares->AfterInsert = [this](TZQuery& q) { ItemGradeAtual(q, true); };
    qrDin_SugVen->OnNewRecord = [this, doProduto](TZQuery& q) {
        doProduto(q);
        // An item without both codes shows the product's own suggestions: a row added there
        // is one of them (an item's row needs both codes to be shown and expanded).
        const auto vazio = [this](const char* c) {
            const QVariant v = Grade->FieldByName(QString::fromLatin1(c)).Value();
            return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
        };
        // An unset PaginaGradeAtiva counts as no. On the grade page, with item 3/5 current, the
        // new suggestion gets CODCOR 3 and CODTAM 5; on another page both become null and the
        // suggestion belongs to the product as a whole. IsEmpty is tested before the codes so that
        // they are read only from an existing row.
        const bool daGrade = PaginaGradeAtiva && PaginaGradeAtiva() && !Grade->IsEmpty() && !vazio("CODCOR") && !vazio("CODTAM");
        q.FieldByName(QStringLiteral("CODCOR")).SetValue(daGrade ? Grade->FieldByName(QStringLiteral("CODCOR")).Value() : QVariant());
        q.FieldByName(QStringLiteral("CODTAM")).SetValue(daGrade ? Grade->FieldByName(QStringLiteral("CODTAM")).Value() : QVariant());
        if (q.State() == TZDataSetState::dsInsert)
            q.FieldByName(QStringLiteral("CODFIL")).SetAsString(FilialAtual);
    };
    // A row just inserted has no HABILITA yet, so the window is told an empty one. The AfterScroll
    // rule of ReferenciaPro makes the same call with the value of the current row.
    qrDin_SugVen->AfterInsert = [this](TZQuery&) {
        if (SugestaoAlterada)
            SugestaoAlterada(QString());
    };
    // A row posted without HABILITA is taken out again. If it was already stored, the deletion
    // waits in the cache like any other edit of this dataset.
    qrDin_SugVen->AfterPost = [](TZQuery& q) {
        if (q.FieldByName(QStringLiteral("HABILITA")).AsString().isEmpty())
            q.Delete();
    };
    ReferenciaPro->AfterScroll = [this](TZQuery&) {
        if (qrDin_SugVen->Active() && SugestaoAlterada)
            SugestaoAlterada(qrDin_SugVen->FieldByName(QStringLiteral("HABILITA")).AsString());
    };
    qrIUF->OnNewRecord = [this, doProduto](TZQuery& q) {
        // A new row needs its state and REDINT open for typing whatever the previous row had
        // locked. These two locks are not put back here, in contrast to the one on RESICM further
        // down.
        for (const char* c : {"ESTADO", "REDINT"})
            if (TZField* f = q.FindField(QString::fromLatin1(c)))
                f->ReadOnly = false;
        doProduto(q);
        // The regime defaults to that of the row qrUFFIL stands on, or '0' when that query is
        // closed or empty. It has to be set before MarcaEspecial, which derives the mark from it.
        q.FieldByName(QStringLiteral("REGESP")).SetValue(qrUFFIL->Active() && !qrUFFIL->IsEmpty()
                                                              ? qrUFFIL->FieldByName(QStringLiteral("REGESP")).Value()
                                                              : QVariant(QStringLiteral("0")));
        MarcaEspecial(q);
        // The rate column is locked for an outsourced product; a new row still starts at 0.
        TZField& icms = q.FieldByName(QStringLiteral("RESICM"));
        const bool travada = icms.ReadOnly;
        icms.ReadOnly = false;
        icms.SetValue(0);
        icms.ReadOnly = travada;
        q.FieldByName(QStringLiteral("LUCSUB")).SetValue(0);
        q.FieldByName(QStringLiteral("SUBTRI")).SetAsString(QStringLiteral("0"));
        q.FieldByName(QStringLiteral("INSAGR")).SetAsString(QStringLiteral("F"));
        q.FieldByName(QStringLiteral("CALSUB")).SetAsString(QStringLiteral("R"));
        q.FieldByName(QStringLiteral("REGESPIMP")).SetAsString(QStringLiteral("F"));
        q.FieldByName(QStringLiteral("REDICM")).SetAsString(QStringLiteral("T"));
        // A null becomes 0 and a value already there is kept. A locked field is left alone in this
        // rule, while CompletaImpostosEstaduais lifts the lock because its rows need the value in
        // any case.
        TZField& persrv = q.FieldByName(QStringLiteral("PERSRV"));
        if (!persrv.ReadOnly)
            persrv.SetValue(persrv.IsNull() ? 0.0 : persrv.AsFloat());
    };
    // The percentages start at 0 and the flags at fixed letters, so a new row has no nulls in
    // them. CODFIL is only half of the row's key: SEQUEN is not set here.
    qrIFO->AfterInsert = [doProduto](TZQuery& q) {
        q.FieldByName(QStringLiteral("CODFIL")).SetAsString(FilialAtual);
        doProduto(q);
        for (const char* c : {"PERIPI", "PERICM_INT_ORIG", "PERICM_INT_DEST", "PERICM_FOR_DEST", "REDICM", "PERMVA"})
            q.FieldByName(QString::fromLatin1(c)).SetValue(0);
        q.FieldByName(QStringLiteral("FLGSUB")).SetAsString(QStringLiteral("F"));
        q.FieldByName(QStringLiteral("ICMTIP")).SetAsString(QStringLiteral("0"));
        q.FieldByName(QStringLiteral("FLGRED_ICM_P_ST")).SetAsString(QStringLiteral("F"));
    };
    // A supplier-tax row without a supplier is dropped without a word.
    qrIFO->BeforePost = [](TZQuery& q) {
        // The row is cancelled first, and only then does the EAbort stop the Post under way.
        // Without the exception the Post would go on after its row had been withdrawn.
        if (q.FieldByName(QStringLiteral("CODFOR")).AsString().trimmed().isEmpty()) {
            q.Cancel();
            throw EAbort(QString());
        }
    };
    Grade->BeforePost = [this](TZQuery& q) {
        // While GradeComCodigoSaldo is set, an item cannot keep a VALCON or UNIDAD of its own:
        // whatever was typed is replaced at each post by 1 and by the item's UNIFOR.
        if (GradeComCodigoSaldo) {
            q.FieldByName(QStringLiteral("VALCON")).SetValue(1);
            q.FieldByName(QStringLiteral("UNIDAD")).SetValue(q.FieldByName(QStringLiteral("UNIFOR")).Value());
        }
    };
    // The callback is looked up when the event happens, not now, so the window may connect to it
    // after this object has been built, or not at all.
    const auto gradeMudou = [this](TZQuery&) {
        if (GradeAlterada)
            GradeAlterada();
    };
    Grade->AfterInsert = gradeMudou;
    Grade->AfterDelete = gradeMudou;
    const auto fornecedoresMudaram = [this](TZQuery&) {
        if (FornecedoresAlterados)
            FornecedoresAlterados();
    };
    PxF->AfterInsert = fornecedoresMudaram;
    PxF->AfterDelete = fornecedoresMudaram;
    Descontos->BeforePost = [this](TZQuery& q) {
        // The check comes before the codes are filled, so a refused discount stays in editing as
        // the user left it and only the message is shown.
        const QString erros = ErrosDesconto(q.FieldByName(QStringLiteral("DESCON")).Value(),
                                            q.FieldByName(QStringLiteral("TIPDES")).Value());
        if (!erros.isEmpty()) {
            MostraMensagem(erros, QStringLiteral("Aviso"), 1);
            throw EAbort(QString());
        }
        // Only a new discount takes its codes, and it takes them from the row RefCompra stands on,
        // which must be the reference it is meant for. Editing it later does not move it to
        // another reference, even if RefCompra has moved on.
        if (q.State() == TZDataSetState::dsInsert) {
            q.FieldByName(QStringLiteral("CODFIL")).SetAsString(FilialAtual);
            for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "FILFOR", "CODFOR"}) {
                const QString n = QString::fromLatin1(c);
                q.FieldByName(n).SetValue(RefCompra->FieldByName(n).Value());
            }
        }
    };
    Descontos->OnNewRecord = [this](TZQuery& q) {
        TZField& n = q.FieldByName(QStringLiteral("NUMDES"));
        // The number comes from ProximoDesconto and not from the user. The field may be locked for
        // that reason, so it is opened for the assignment and then returned to its former state.
        const bool somenteLeitura = n.ReadOnly;
        n.ReadOnly = false;
        n.SetValue(ProximoDesconto());
        n.ReadOnly = somenteLeitura;
    };
    // Until a supplier reference is chosen the discount grid shows nothing.
    Descontos->BeforeOpen = [](TZQuery& q) {
        // A filter that is already on is left alone, so reopening the dataset does not discard a
        // selection made before. The filter set here rejects all rows and stays until another one
        // replaces it.
        if (!q.Filtered()) {
            // CODFIL = '': no row has an empty branch.
            q.OnFilterRecord = [](TZQuery&) { return false; };
            q.SetFiltered(true);
        }
    };
    // A line with neither a reference nor a quantity is taken as blank and removed. Either of the
    // two is enough to keep it, so an unfinished line with only a quantity is not lost.
    qr_Itp->AfterPost = [](TZQuery& q) {
        if (q.FieldByName(QStringLiteral("REFPRO")).AsString().trimmed().isEmpty() && q.FieldByName(QStringLiteral("QTDINS")).IsNull())
            q.Delete();
    };
    // A similar-item row posted without its similar item could never be stored: it goes.
    Similares->AfterPost = [](TZQuery& q) {
        if (q.FieldByName(QStringLiteral("FILSIM")).IsNull() || q.FieldByName(QStringLiteral("CODSIM")).IsNull())
            q.Delete();
    };
}

// Gives the product a row for each pair of state and regime among the branches, leaves the rows
// already there as they are and returns how many it added. With branches in SP/0, SP/1 and MG/0
// and a stored row for SP/0 only, it adds two and returns 2; a second run returns 0. Both qrIUF
// and Produto must be open, since the rule for new rows takes the codes from Produto.
int TdmProduto::CompletaImpostosEstaduais()
{
    int inseridas = 0;
    // The loop moves the cursor and adds rows, which the grid should not follow step by step. Each
    // way out of the method has to enable the controls again, hence the call in the handler as
    // well as at the end.
    qrIUF->DisableControls();
    // A branch row of the last product may have left the state locked.
    TZField* estado = qrIUF->FindField(QStringLiteral("ESTADO"));
    const bool estadoTravado = estado && estado->ReadOnly;
    if (estado)
        estado->ReadOnly = false;
    try {
        // Reopened so that a branch added or moved to another state since the last call is taken
        // into account.
        qrUFFIL->Close();
        qrUFFIL->Open();
        for (qrUFFIL->First(); !qrUFFIL->Eof(); qrUFFIL->Next()) {
            const QString uf = qrUFFIL->FieldByName(QStringLiteral("ESTADO")).AsString();
            const QString reg = qrUFFIL->FieldByName(QStringLiteral("REGESP")).AsString();
            // Both columns are needed: searching by state alone, the row SP/0 would be found for
            // SP/1 and the special row would never be made.
            if (!qrIUF->Locate(QStringList{QStringLiteral("ESTADO"), QStringLiteral("REGESP")}, QVariantList{uf, reg})) {
                // A branch row: it shows its taxes ('D') and reduces for contributors.
                qrIUF->Append();
                qrIUF->FieldByName(QStringLiteral("ESTADO")).SetAsString(uf);
                qrIUF->FieldByName(QStringLiteral("REGESP")).SetAsString(reg);
                MarcaEspecial(*qrIUF);
                // Append has already run the OnNewRecord rule, which set CALSUB to 'R'. These
                // assignments have to come after it to prevail.
                qrIUF->FieldByName(QStringLiteral("CALSUB")).SetAsString(QStringLiteral("D"));
                qrIUF->FieldByName(QStringLiteral("FLGRED")).SetAsString(QStringLiteral("C"));
                // The service percentage is written whether or not the page lets it be
                // typed (the lock may still be the last product's).
                TZField& persrv = qrIUF->FieldByName(QStringLiteral("PERSRV"));
                const bool travado = persrv.ReadOnly;
                persrv.ReadOnly = false;
                persrv.SetValue(persrv.IsNull() ? 0.0 : persrv.AsFloat());
                persrv.ReadOnly = travado;
                qrIUF->Post();
                ++inseridas;
            }
        }
        qrIUF->First();
    } catch (...) {
        // The state's lock is returned to what it was on failure too, and the exception then goes
        // on to the caller.
        if (estado)
            estado->ReadOnly = estadoTravado;
        qrIUF->EnableControls();
        throw;
    }
    if (estado)
        estado->ReadOnly = estadoTravado;
    qrIUF->EnableControls();
    return inseridas;
}

// Does for cities what CompletaImpostosEstaduais does for states, and returns the number of rows
// added. RegrasDosDatasets has no rule for new rows of qrIMU, so the product's codes are written
// here, from the ones AbreProduto stored.
int TdmProduto::CompletaImpostosMunicipais()
{
    int inseridas = 0;
    qrIMU->DisableControls();
    // The rows are made with every column writable (a material product's are locked).
    QList<TZField*> travados;
    // Only the fields found locked are remembered. Locking every field again at the end would also
    // close those that were open before, so destrava goes through this list, on success and on
    // failure alike.
    for (int i = 0; i < qrIMU->FieldCount(); ++i)
        if (qrIMU->Fields(i).ReadOnly) {
            travados << &qrIMU->Fields(i);
            qrIMU->Fields(i).ReadOnly = false;
        }
    const auto destrava = [&travados] {
        for (TZField* f : travados)
            f->ReadOnly = true;
    };
    try {
        qrCIDFIL->Close();
        qrCIDFIL->Open();
        for (qrCIDFIL->First(); !qrCIDFIL->Eof(); qrCIDFIL->Next()) {
            const QString cid = qrCIDFIL->FieldByName(QStringLiteral("CODCID")).AsString();
            if (!qrIMU->Locate(QStringLiteral("CODCID"), cid)) {
                qrIMU->Append();
                qrIMU->FieldByName(QStringLiteral("FILMAT")).SetAsString(m_filmat);
                qrIMU->FieldByName(QStringLiteral("CODMAT")).SetAsString(m_codmat);
                qrIMU->FieldByName(QStringLiteral("CODCID")).SetAsString(cid);
                // The city's name is not stored with the row, being in upIMU's list of excluded
                // columns. It is copied so that the new row shows it without being read again.
                qrIMU->FieldByName(QStringLiteral("CIDADE")).SetValue(qrCIDFIL->FieldByName(QStringLiteral("CIDADE")).Value());
                qrIMU->FieldByName(QStringLiteral("SITTRI")).SetAsString(QStringLiteral("N"));
                qrIMU->Post();
                ++inseridas;
            }
        }
        qrIMU->First();
    } catch (...) {
        destrava();
        qrIMU->EnableControls();
        throw;
    }
    destrava();
    qrIMU->EnableControls();
    return inseridas;
}

// Returns the message of a conflict, or an empty text when there is none. If the item has a
// reference, only that one is checked, against the REFBAS of the products, and refBas is not
// looked at. Otherwise refBas is searched first among the products' REFBAS and then among the
// items' REFPRO. limpaRefBas becomes true only when refBas itself is the one in conflict, so the
// caller knows which field to clear.
QString TdmProduto::ValidaReferenciaBasica(const QString& refBas, const QString& refGrade, bool& limpaRefBas)
{
    limpaRefBas = false;
    if (refBas.trimmed().isEmpty() && refGrade.trimmed().isEmpty())
        return QString();
    TZQuery q(Conexao());
    // All searches share one query, so outro and prefixo speak of the row found by the latest
    // search. They must be used before the next search replaces it.
    const auto procura = [&](const QString& sql, const QString& valor) {
        q.Close();
        q.SQL().Clear();
        q.SQL().Add(sql);
        q.ParamByName(QStringLiteral("REF")).SetAsString(valor.trimmed());
        q.Open();
        return !q.IsEmpty();
    };
    // A reference found on the current product is no conflict. Either code being different is
    // enough to make it another product, since the same CODMAT may exist under another FILMAT.
    const auto outro = [&]() {
        return !(q.FieldByName(QStringLiteral("FILMAT")).AsString() == m_filmat
                 && q.FieldByName(QStringLiteral("CODMAT")).AsString() == m_codmat);
    };
    const auto prefixo = [&]() {
        return PrefixoProdutoReferencia(q.FieldByName(QStringLiteral("DESMAT")).AsString(),
                                        q.FieldByName(QStringLiteral("FILMAT")).AsString(),
                                        q.FieldByName(QStringLiteral("CODMAT")).AsString());
    };
    const QString porRefBas = QStringLiteral("SELECT PRO.FILMAT, PRO.CODMAT, PRO.DESMAT, PRO.REFBAS FROM ZV_PRO PRO WHERE PRO.REFBAS = :REF");
    if (!refGrade.trimmed().isEmpty()) {
        if (procura(porRefBas, refGrade) && outro())
            return MensagemReferenciaGradeUsada(prefixo(), q.FieldByName(QStringLiteral("REFBAS")).AsString());
        return QString();
    }
    if (procura(porRefBas, refBas)) {
        // The reference is already this product's own REFBAS, so the search among the grade items
        // is not made.
        if (!outro())
            return QString();
        limpaRefBas = true;
        return MensagemReferenciaBasicaUsada(prefixo(), q.FieldByName(QStringLiteral("REFBAS")).AsString());
    }
    if (procura(QStringLiteral("SELECT PRO.FILMAT, PRO.CODMAT, PRO.DESMAT, GRA.REFPRO FROM ZV_GRA GRA "
                               "INNER JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT "
                               "WHERE GRA.REFPRO = :REF"),
                refBas)
        && outro()) {
        limpaRefBas = true;
        return MensagemReferenciaProdutoUsada(prefixo(), q.FieldByName(QStringLiteral("REFPRO")).AsString());
    }
    return QString();
}

// Returns the reason why the item cannot be removed, or an empty text when neither table mentions
// it. Mind the order of the parameters: codtam comes before codcor here, while ExisteKitItemGrade
// takes codcor first. All are plain integers, so the compiler would not notice a swap.
QString TdmProduto::VerificaRemocaoItemGrade(const QString& filmat, const QString& codmat, int codtam, int codcor)
{
    // A table name cannot be a bound parameter, so it is put into the text and comes only from the
    // two literals below; the codes go in as parameters.
    const auto existe = [&](const QString& tabela) {
        TZQuery q(Conexao());
        // ZV_AUT keeps the item codes as text: both tables are compared as text.
        q.SQL().Add(QStringLiteral("SELECT COUNT(*) AS N FROM %1 WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT "
                                   "AND TRIM(CAST(CODCOR AS VARCHAR(10))) = CAST(:CODCOR AS VARCHAR(10)) "
                                   "AND TRIM(CAST(CODTAM AS VARCHAR(10))) = CAST(:CODTAM AS VARCHAR(10))").arg(tabela));
        q.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
        q.ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
        q.ParamByName(QStringLiteral("CODCOR")).SetAsString(QString::number(codcor));
        q.ParamByName(QStringLiteral("CODTAM")).SetAsString(QString::number(codtam));
        q.Open();
        return q.FieldByName(QStringLiteral("N")).AsInteger() > 0;
    };
    // Budgets are checked before sales and the first hit ends the search, so an item present in
    // both tables gets only the first message.
    if (existe(QStringLiteral("ZV_IOR")))
        return QStringLiteral("O item de grade selecionado está contido em um ou mais itens de orçamento\n\re não pode ser removido.");
    if (existe(QStringLiteral("ZV_AUT")))
        return QStringLiteral("O item de grade selecionado já foi vendido ou autorizado para venda\n\re não pode ser removido.");
    return QString();
}

bool TdmProduto::ExisteKitItemGrade(const QString& filmat, const QString& codmat, int codcor, int codtam)
{
    // Looks for the item as owner of a kit, not as a component of one. Only stored rows are
    // counted: components still in Kit's cache are not seen.
    TZQuery q(Conexao());
    q.SQL().Add(QStringLiteral("SELECT COUNT(*) AS N FROM ZV_KIT WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT "
                               "AND CODCOR = :CODCOR AND CODTAM = :CODTAM"));
    q.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q.ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    q.ParamByName(QStringLiteral("CODCOR")).SetAsInteger(codcor);
    q.ParamByName(QStringLiteral("CODTAM")).SetAsInteger(codtam);
    q.Open();
    return q.FieldByName(QStringLiteral("N")).AsInteger() > 0;
}

namespace {
// The text of a code column's value; a numeric column's value may be a decimal.
QString ValorComoTexto(const QVariant& v)
{
    // Currency is a type of this program, so its text comes from its own ParaTexto and not from
    // the general conversion of QVariant. It is tested first for that reason.
    if (VariantEhCurrency(v))
        return v.value<Currency>().ParaTexto();
    return v.isNull() ? QString() : v.toString().trimmed();
}
} // namespace

bool TdmProduto::EhCombustivel(const QVariant& classe)
{
    // A numeric column's value comes as a decimal: its text is the code.
    const QString codigo = ValorComoTexto(classe);
    // A product without a class is not a fuel, and there is no need to ask the database.
    if (codigo.isEmpty())
        return false;
    TZQuery q(Conexao());
    q.SQL().Add(QStringLiteral("SELECT COMBUS FROM TD_CL1 WHERE CODTAB = :CODTAB"));
    // The code passes through a double because its text may carry decimals: "12.00" gives 12,
    // where a direct conversion to an integer would fail. A text that is not a number gives 0.
    q.ParamByName(QStringLiteral("CODTAB")).SetAsInteger(qint64(codigo.toDouble()));
    q.Open();
    return !q.IsEmpty() && q.FieldByName(QStringLiteral("COMBUS")).AsString() == QLatin1String("T");
}

QString TdmProduto::DescricaoClassificacao(const QString& filcla, const QString& seqcla)
{
    // The key has two parts, and with either of them blank there is nothing to look up.
    if (filcla.trimmed().isEmpty() || seqcla.trimmed().isEmpty())
        return QString();
    TZQuery q(Conexao());
    q.SQL().Add(QStringLiteral("SELECT DESCLA FROM ZV_CLA WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"));
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(filcla);
    q.ParamByName(QStringLiteral("SEQUEN")).SetAsString(seqcla);
    q.Open();
    // An unknown classification gives the same empty text as a blank code, so the caller cannot
    // tell the two cases apart.
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("DESCLA")).AsString();
}

namespace {
// Shared by the image lookups. The caller's statement must take its key in a parameter named
// CODTAB and select the wanted column first, because the result is read by position: the column is
// IMGDEP in one case and NOMIMG in the other.
QString ArquivoDaTabela(TZConnection* conexao, const QString& sql, const QVariant& valor)
{
    const QString codigo = ValorComoTexto(valor);
    if (codigo.isEmpty())
        return QString();
    TZQuery q(conexao);
    q.SQL().Add(sql);
    q.ParamByName(QStringLiteral("CODTAB")).SetAsInteger(qint64(codigo.toDouble()));
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString().trimmed();
}
} // namespace

QString TdmProduto::ImagemDepartamento(const QVariant& codigo)
{
    return ArquivoDaTabela(Conexao(), QStringLiteral("SELECT IMGDEP FROM TD_DEP WHERE CODTAB = :CODTAB"), codigo);
}

QString TdmProduto::ImagemGrupo(const QVariant& codigo)
{
    return ArquivoDaTabela(Conexao(), QStringLiteral("SELECT NOMIMG FROM TD_IMG WHERE CODTAB = :CODTAB"), codigo);
}

QString TdmProduto::DescricaoWeb(const QString& filmat, const QString& codmat)
{
    // Oracle keeps it in the product row just read.
    if (Conexao()->Provider() != TZProvider::PostgreSQL) {
        // This branch does not use filmat and codmat: the text is that of the current row of
        // Produto, which must therefore be the product asked for. A closed dataset or a missing
        // column gives an empty text.
        TZField* desdet = Produto->Active() ? Produto->FindField(QStringLiteral("DESDET")) : nullptr;
        // Each carriage return and each line feed becomes one space, so a line end made of both
        // leaves two. The statement for PostgreSQL makes the same replacements in the database.
        return desdet ? desdet->AsString().trimmed().replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '))
                      : QString();
    }
    // This query is shared for passing uses: its text is replaced and any result it held is lost.
    // The description is copied into a variable before the query is closed again.
    qrUsoGeral->Close();
    qrUsoGeral->SQL().Clear();
    qrUsoGeral->SQL().Add(QStringLiteral("SELECT CAST(REPLACE(REPLACE(TRIM(PRO.DESDET) ,cHR(13), ' '),cHR(10), ' ') AS TEXT) AS DESDET "));
    qrUsoGeral->SQL().Add(QStringLiteral("  FROM ZV_PRO PRO WHERE PRO.FILMAT = :FILMAT AND PRO.CODMAT = :CODMAT"));
    qrUsoGeral->ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    qrUsoGeral->ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    qrUsoGeral->Open();
    const QString texto = qrUsoGeral->IsEmpty() ? QString() : qrUsoGeral->FieldByName(QStringLiteral("DESDET")).AsString();
    qrUsoGeral->Close();
    return texto;
}

bool TdmProduto::AbreMarcasProdutor(const QString& filmar, const QString& codmar)
{
    // The new text needs FILMAR and CODMAR, names that Reabre does not fill, so this method is the
    // way to change the producer. The query stays open for the caller to list the brands; false
    // means the producer has none.
    qrProdutor->Close();
    qrProdutor->SQL().Clear();
    qrProdutor->SQL().Add(QStringLiteral("SELECT ITEMAR, DESMAR FROM ZV_MAR"));
    qrProdutor->SQL().Add(QStringLiteral(" WHERE FILMAR = :FILMAR "));
    qrProdutor->SQL().Add(QStringLiteral("   AND CODMAR = :CODMAR "));
    qrProdutor->SQL().Add(QStringLiteral(" ORDER BY DESMAR"));
    qrProdutor->ParamByName(QStringLiteral("FILMAR")).SetAsString(filmar);
    qrProdutor->ParamByName(QStringLiteral("CODMAR")).SetAsString(codmar);
    qrProdutor->Open();
    return !qrProdutor->IsEmpty();
}

// Without a connection of its own the object uses the default one, asked for at each call and not
// stored.
TZConnection* TdmProduto::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }
