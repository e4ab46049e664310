#include "ZVDFMCPRE.h"

#include "ZVUDataSet.h"
#include "ZVUSQLAD.h"
#include "ZVUUpSQL.h"

namespace {
// The row's columns that come from the view and the register as they are, or nearly.
const char* const cColunas[] = {
    // control
    "SELECT CAST(' ' AS CHAR(1)) AS ALTERADO, CAST('F' AS CHAR(1)) AS ACASUG,",
    // purchase document and supplier
    "       FPV.SEQUEN, FPV.CODFIL, FPV.CODSER, FPV.SUBSER, FPV.NUMNOT, FPV.NUMITE, FPV.DATOPE, FPV.DATCMP,",
    "       FPV.ATU_EM, FPV.DOCUME, FPV.OBSERV, FPV.FILFOR, FPV.CODFOR, FPV.UF_FOR, CLI.NOMCLI, CLI.ULTNOM,",
    // purchase totals
    "       FPV.VLRFRE, FPV.VLRSEG, FPV.IPICOM, FPV.ICMCOM, FPV.VLRSUB, FPV.VLRTOT, FPV.DESCON, FPV.OUTTAX,",
    "       FPV.VLRLIQ, FPV.MVACOM, FPV.VLRRET_ITE, FPV.DESPAR, FPV.OUTDES,",
    // product
    "       FPV.FILMAT, FPV.CODMAT, FPV.CODCOR, FPV.CODTAM, FPV.REFPRO, FPV.DESMAT, FPV.ESPMAT, FPV.ITEDIV,",
    "       FPV.ITESUB, FPV.ORDDIV, FPV.ORDSUB, FPV.DEPART, FPV.CLASS1, FPV.CLASS2, FPV.CLASS3, FPV.CLASS4,",
    "       FPV.SUBFED, FPV.PAUTAF, FPV.QTDMOV, FPV.VLRMOV,",
    // unit cost parts (discounts as absolute values, their signs in the _ORI columns)
    "       FPV.VLRUNI, FPV.DESITE, FPV.DESITE_ORI, FPV.VLRDESESP, FPV.VLRDESESP_ORI, FPV.FREITE, FPV.IPIITE, FPV.VLRIPI,",
    "       FPV.ICMITE, FPV.VLRICM, FPV.SUBITE, FPV.VLRRET_UNI, FPV.ALIFRE, FPV.ICMFRE, FPV.ST_FRE, FPV.SEGITE,",
    "       FPV.OUTRAS, FPV.TAXITE, NVL(FPV.COMPIS, 0) + NVL(FPV.COMCOF, 0) AS PISCOFINS,",
    "       NVL(FPV.VLR_COMCOF, 0) + NVL(FPV.VLR_COMPIS, 0) AS VLR_PISCOF, FPV.PISFRE, FPV.ALIICMAGR,",
    "       FPV.VLRICMAGR, FPV.MARGEM, FPV.ALIINT, FPV.CUSAQS,",
    // shares of the cost parts
    "       FPV.PARVLR, FPV.PARDES, FPV.PARDES_ORI, FPV.PARDESESP, FPV.PARDESESP_ORI, FPV.PARFRE, FPV.PARIPI,",
    "       FPV.PARICM, FPV.PARSUB, FPV.VLRRET_PAR,",
    "       FPV.PICFRE, FPV.PSTFRE, FPV.PARSEG, FPV.PAROUT, FPV.PARTAX,",
    "       NVL(FPV.PAR_COMPIS, 0) + NVL(FPV.PAR_COMCOF, 0) AS PAR_PISCOF, FPV.PFRPIS, FPV.PARICMAGR,",
    "       FPV.PARMAR, FPV.PARALI, FPV.PARAQS,",
    // sale percentages
    "       FPV.VENPIS, FPV.VENCOF, FPV.COMPIS, FPV.COMCOF, FPV.PERSOC, FPV.PERSOC_R, FPV.PERIRE, FPV.PERIRE_R,",
    "       FPV.PERIVE, FPV.PERIVE_PERTOT, FPV.PERCOM, FPV.PEROPE, FPV.PEROPEFIX, FPV.PERENC, FPV.REGTRI,",
    "       FPV.TIPLUC, FPV.SUBTRI,",
    // sale values and shares
    "       FPV.VLR_VENPIS, FPV.VLR_VENCOF, FPV.VLR_COMPIS, FPV.VLR_COMCOF, FPV.VLRSOC, FPV.VLRIRE, FPV.VLRIVE,",
    "       FPV.VLRCOM, FPV.VLROPE, FPV.VLROPEFIX, FPV.VLRENC,",
    "       NVL(FPV.VLR_VENPIS, 0) + NVL(FPV.VLR_VENCOF, 0) + NVL(FPV.VLRSOC, 0) + NVL(FPV.VLRIRE, 0)",
    "       + NVL(FPV.VLRCOM, 0) + NVL(FPV.VLROPE, 0) + NVL(FPV.VLRIVE, 0) AS TOTVEN, FPV.CUSFIN, FPV.VLRLUC,",
    "       FPV.PAR_VENPIS, FPV.PAR_VENCOF, FPV.PARCTS, FPV.PARIRE, FPV.PARIVE, FPV.PARCOM, FPV.PAROPE,",
    // price table
    "       FPV.FILPRE, FPV.CODPRE, FPV.DESPRE, FPV.VAREJO,",
    "       CAST(CASE WHEN FPV.VAREJO IN (0, 2) THEN 'VAREJO' WHEN FPV.VAREJO = 3 THEN 'REVENDA'",
    "                 ELSE 'ATACADO' END AS VARCHAR(8)) AS FINALIDADE_TPR,",
    "       FPV.MULTIP, TPR.UF_TPR, FPV.RESICM * (1 - FPV.ICMSRE / 100) AS RESICM, FPV.CODMOE, FPV.PRECOV,",
    "       FPV.VLRPRE, FPV.PREATU, FPV.DIFPRE, FPV.LUCATU, FPV.PERLUC, FPV.PERDIF, FPV.PERTOT, FPV.CUSREP,",
    "       FPV.AFICUS, FPV.ACRFIN, FPV.ATUCUS,",
    // markup
    "       NVL(FPV.MARKUP, 0) AS MARKUP, NVL(FPV.MARKUP, 0) AS MARKUPCAL, NVL(FPV.VLRMRK, 0) AS VLRMRK,",
    // price being formed (the load expressions follow)
    "       FPV.PERLUC AS EDPERLUC, FPV.PREPSI,",
    // MP do Bem
    "       FPV.CODNCM, FPV.TIPMPB,",
    "       CAST(CASE FPV.TIPMPB WHEN 'C' THEN 'Conjunto CPU Teclado e Mouse' WHEN 'T' THEN 'Tablets' END",
    "            AS VARCHAR(30)) AS DESC_TIPMPB,",
    "       CAST(CASE WHEN FPV.ORIPRO = '4' THEN 'T' ELSE 'F' END AS CHAR(1)) AS PPB,",
    "       CAST('F' AS CHAR(1)) AS ISEMPB, CAST(NULL AS VARCHAR(256)) AS TEXTO_MPDOBEM,",
    // demand
    "       FPV.ULTELA, FPV.DIAELA,",
    "       CAST(CASE WHEN FPV.ULTELA = 1 THEN 'Unitária' WHEN FPV.ULTELA > 1 THEN 'Elástica'",
    "                 WHEN FPV.ULTELA < 1 THEN 'Inelástica' END AS VARCHAR(10)) AS DESULTELA,",
};

// The price from the registered markup; a markup of 100 % or more has none (0).
const char* const cPrecoPeloMarkup =
    "CASE WHEN NVL(FPV.MARKUP, 0) < 100 THEN NVL(FPV.VLRMRK, 0) / (1 - NVL(FPV.MARKUP, 0) / 100) ELSE 0 END";
} // namespace

TdmFmcPre::TdmFmcPre(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmFmcPre"));
    qrDin_ItensCompra = new TZQuery(m_conexao, this);
    qrDin_ItensCompra->Name = QStringLiteral("qrDin_ItensCompra");
    qrDin_ItensCompra->CachedUpdates = true;
    // Never applied: the rows are saved by statements of their own.
    updItensCompra = new TZELVARUpdateSQL(this);
    updItensCompra->ModifySQL().Assign({QStringLiteral("UPDATE TW_FPV SET"),
                                        QStringLiteral("       EDPRECAL = :EDPRECAL, EDPERLUC = :EDPERLUC,"),
                                        QStringLiteral("       MARKUPCAL = :MARKUPCAL, EDPREMUL = :EDPREMUL, ALTERADO = :ALTERADO"),
                                        QStringLiteral(" WHERE FILMAT = :OLD_FILMAT AND CODMAT = :OLD_CODMAT"),
                                        QStringLiteral("   AND CODCOR = :OLD_CODCOR AND CODTAM = :OLD_CODTAM")});
    qrDin_ItensCompra->SetUpdateObject(updItensCompra);

    qr_PrePsi = new TZQuery(m_conexao, this);
    qr_PrePsi->Name = QStringLiteral("qr_PrePsi");
}

TdmFmcPre::~TdmFmcPre() = default;

void TdmFmcPre::AbreItensCompra(TOrigemDados origem, char origemFormacao,
                                const std::function<void(TSqlAdd&)>& condicoes)
{
    qrDin_ItensCompra->Close();
    TSqlAdd sql(qrDin_ItensCompra);
    AdicionaColunas(sql);
    AdicionaColunasCarga(sql, origemFormacao);
    AdicionaOrigem(sql, origem);
    sql.AdicionaLinha(QStringLiteral("WHERE 1 = 1"));
    if (condicoes)
        condicoes(sql);
    qrDin_ItensCompra->Open();
    PreparaCampos();
}

void TdmFmcPre::AdicionaColunas(TSqlAdd& sql)
{
    for (const char* linha : cColunas)
        sql.AdicionaLinha(QString::fromUtf8(linha));
}

// PRECAL, EDPRECAL, EDPREMUL and PRESUG: a first display only, before the window prepares
// every row from the registered profit (L) or markup (M).
void TdmFmcPre::AdicionaColunasCarga(TSqlAdd& sql, char origemFormacao)
{
    const QString preco = origemFormacao == 'M' ? QString::fromLatin1(cPrecoPeloMarkup) : QStringLiteral("FPV.PRECAL");
    sql.AdicionaLinha(QStringLiteral("       %1 AS PRECAL, %1 AS EDPRECAL, (%1) * FPV.MULTIP AS EDPREMUL,").arg(preco));
    sql.AdicionaLinha(QStringLiteral("       CASE WHEN FPV.PREPSI = 'T' AND (%1) IS NOT NULL").arg(preco));
    sql.AdicionaLinha(QStringLiteral("            THEN CAST(PRECOPSICOLOGICO(%1) AS FLOAT) END AS PRESUG").arg(preco));
}

void TdmFmcPre::AdicionaOrigem(TSqlAdd& sql, TOrigemDados origem)
{
    sql.AdicionaLinha(origem == oCadastro ? QStringLiteral("  FROM TV_FPV_SIM FPV") : QStringLiteral("  FROM TV_FPV FPV"));
    for (const char* linha : {
             "       INNER JOIN ZV_CLI CLI ON CLI.FILCLI = FPV.FILFOR AND CLI.CODCLI = FPV.CODFOR",
             // Each price table with the state it sells to: its destination branch's, or the
             // head office's when it has none.
             "       INNER JOIN (SELECT TPR.CODFIL, TPR.CODPRE, NVL(FIL.UFLOJA, MTZ.UFLOJA) AS UF_TPR",
             "                     FROM ZV_IDF IDF INNER JOIN TD_FIL MTZ ON MTZ.CODFIL = IDF.CODLOJ",
             "                          CROSS JOIN ZV_TPR TPR",
             "                          LEFT OUTER JOIN TD_FIL FIL ON TPR.FILDES = FIL.CODFIL) TPR",
             "               ON TPR.CODFIL = FPV.FILPRE AND TPR.CODPRE = FPV.CODPRE"})
        sql.AdicionaLinha(QString::fromLatin1(linha));
}

void TdmFmcPre::PreparaCampos()
{
    // Written only by the calculator feed.
    qrDin_ItensCompra->FieldByName(QStringLiteral("PRESUG")).ReadOnly = true;
    qrDin_ItensCompra->FieldByName(QStringLiteral("TEXTO_MPDOBEM")).Size = 256;
    qrDin_ItensCompra->FieldByName(QStringLiteral("DESC_TIPMPB")).Size = 30;
    qrDin_ItensCompra->FieldByName(QStringLiteral("DESULTELA")).Size = 10;
}
