/*
 * Assembles the price formation statement from pieces, opens it as a cached dataset and answers
 * the small look-ups its window needs. Pesquisa first calls the average cost function for the
 * products the filter reaches and commits, then opens the rows through AbreItensCompra. Both
 * statements take their conditions from AdicionaCondicoes, whose pesquisa flag reserves the
 * last-purchase test and the ordering for the row select. Several look-ups share UsoGeral2 and
 * close it after copying their answer. The class captions and PrePsiUtiliza depend on
 * AbreConfiguracao having run.
 */
#include "ZVDFMCPRE.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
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

TdmFmcPre* dmFmcPre = nullptr;

TdmFmcPre* CriaDmFmcPre()
{
    // Created at the first request and shared afterwards. The destructor resets the global, so a
    // later request builds a fresh module.
    if (!dmFmcPre)
        dmFmcPre = new TdmFmcPre();
    return dmFmcPre;
}

static TRegistraCriacaoInicial s_registro(300, "dmFmcPre", [](QObject*) -> QObject* { return CriaDmFmcPre(); });

namespace {
TZQuery* NovaConsulta(TZConnection* conexao, QObject* dono, const char* nome)
{
    auto* q = new TZQuery(conexao, dono);
    q->Name = QString::fromLatin1(nome);
    return q;
}
} // namespace

// Nothing is opened here. Some queries get their full text now; qrDin_ItensCompra and UsoGeral2
// stay without a statement until the method that uses them writes it.
TdmFmcPre::TdmFmcPre(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmFmcPre"));
    qrDin_ItensCompra = NovaConsulta(m_conexao, this, "qrDin_ItensCompra");
    qrDin_ItensCompra->CachedUpdates = true;
    // Never applied: the rows are saved by statements of their own.
    updItensCompra = new TZELVARUpdateSQL(this);
    updItensCompra->ModifySQL().Assign({QStringLiteral("UPDATE TW_FPV SET"),
                                        QStringLiteral("       EDPRECAL = :EDPRECAL, EDPERLUC = :EDPERLUC,"),
                                        QStringLiteral("       MARKUPCAL = :MARKUPCAL, EDPREMUL = :EDPREMUL, ALTERADO = :ALTERADO"),
                                        QStringLiteral(" WHERE FILMAT = :OLD_FILMAT AND CODMAT = :OLD_CODMAT"),
                                        QStringLiteral("   AND CODCOR = :OLD_CODCOR AND CODTAM = :OLD_CODTAM")});
    qrDin_ItensCompra->SetUpdateObject(updItensCompra);

    qr_PrePsi = NovaConsulta(m_conexao, this, "qr_PrePsi");

    Parceiro = NovaConsulta(m_conexao, this, "Parceiro");
    Parceiro->SQL().Add(QStringLiteral("SELECT * FROM ZV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"));

    TabelasPrecos = NovaConsulta(m_conexao, this, "TabelasPrecos");
    TabelasPrecos->SQL().Add(QStringLiteral("SELECT CODFIL, CODPRE, DESPRE FROM ZV_TPR ORDER BY DESPRE"));

    // A table in memory for the two ends of the variation range. The display format affects how
    // the numbers are shown, not the stored value.
    MemVar = new TVirtualTable(this);
    MemVar->Name = QStringLiteral("MemVar");
    MemVar->AdicionaCampo(QStringLiteral("PERCINI"), QMetaType::Double).DisplayFormat = QStringLiteral("#,##0.00");
    MemVar->AdicionaCampo(QStringLiteral("PERCFIM"), QMetaType::Double).DisplayFormat = QStringLiteral("#,##0.00");

    qr_cfg = NovaConsulta(m_conexao, this, "qr_cfg");
    // NVL replaces a null caption with "Classe1" and so on. A caption made of blanks passes
    // through here and is handled by CaptionClasse.
    qr_cfg->SQL().Add(QStringLiteral("SELECT PRE_PSI_UTILIZA, FPV_PRECO_SIMULADO,"));
    qr_cfg->SQL().Add(QStringLiteral("       NVL(CLASS1, 'Classe1') AS CLASS1, NVL(CLASS2, 'Classe2') AS CLASS2,"));
    qr_cfg->SQL().Add(QStringLiteral("       NVL(CLASS3, 'Classe3') AS CLASS3, NVL(CLASS4, 'Classe4') AS CLASS4"));
    qr_cfg->SQL().Add(QStringLiteral("  FROM ZV_CFG"));

    UsoGeral2 = NovaConsulta(m_conexao, this, "UsoGeral2");
}

TdmFmcPre::~TdmFmcPre()
{
    // An instance created on its own connection may be destroyed while the shared one lives; the
    // comparison keeps the global intact in that case.
    if (dmFmcPre == this)
        dmFmcPre = nullptr;
}

// Looked up at each use, so without a connection of its own the module works on the default one of
// that moment.
TZConnection* TdmFmcPre::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

void TdmFmcPre::AbreItensCompra(TOrigemDados origem, char origemFormacao,
                                const std::function<void(TSqlAdd&)>& condicoes)
{
    qrDin_ItensCompra->Close();
    TSqlAdd sql(qrDin_ItensCompra);
    // The order of these calls is the order of the SQL text. The fixed columns end with a comma,
    // so the load expressions must follow directly; those end without one, so FROM can come next.
    // A column added at the end of either piece must respect this.
    AdicionaColunas(sql);
    AdicionaColunasCarga(sql, origemFormacao);
    AdicionaOrigem(sql, origem);
    // An always-true start, so each condition can be appended with a leading AND whether or not
    // another came before it.
    sql.AdicionaLinha(QStringLiteral("WHERE 1 = 1"));
    // Calling an empty std::function throws, so it is tested first. Without conditions the whole
    // view is opened.
    if (condicoes)
        condicoes(sql);
    qrDin_ItensCompra->Open();
    // Comes after Open because it looks up the result's fields by name.
    PreparaCampos();
}

void TdmFmcPre::AdicionaColunas(TSqlAdd& sql)
{
    // Read as UTF-8 because some column expressions hold accented texts such as "Elástica".
    for (const char* linha : cColunas)
        sql.AdicionaLinha(QString::fromUtf8(linha));
}

// PRECAL, EDPRECAL, EDPREMUL and PRESUG: a first display only, before the window prepares
// every row from the registered profit (L) or markup (M).
void TdmFmcPre::AdicionaColunasCarga(TSqlAdd& sql, char origemFormacao)
{
    // 'M' takes the price from the markup, anything else the registered PRECAL. With VLRMRK 60 and
    // a markup of 40 the price is 60 / (1 - 0.40) = 100.
    const QString preco = origemFormacao == 'M' ? QString::fromLatin1(cPrecoPeloMarkup) : QStringLiteral("FPV.PRECAL");
    // The one expression replaces each %1. EDPREMUL is the price times the table's multiplier: a
    // price of 100 with MULTIP 12 shows 1200.
    sql.AdicionaLinha(QStringLiteral("       %1 AS PRECAL, %1 AS EDPRECAL, (%1) * FPV.MULTIP AS EDPREMUL,").arg(preco));
    // The CASE has no ELSE, so PRESUG is null when PREPSI is not 'T' or there is no price to
    // round.
    sql.AdicionaLinha(QStringLiteral("       CASE WHEN FPV.PREPSI = 'T' AND (%1) IS NOT NULL").arg(preco));
    sql.AdicionaLinha(QStringLiteral("            THEN CAST(PRECOPSICOLOGICO(%1) AS FLOAT) END AS PRESUG").arg(preco));
}

void TdmFmcPre::AdicionaOrigem(TSqlAdd& sql, TOrigemDados origem)
{
    // Both views take the alias FPV, so columns, conditions and ordering are written once for
    // either origin. The joins below are inner: a row whose supplier or price table is not
    // registered is not listed. The cross join gives one line per price table as long as ZV_IDF
    // yields a single head office; more than one would repeat each item.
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
    // These sizes equal the VARCHAR lengths in the column CASTs (256, 30 and 10). Change both
    // sides together.
    qrDin_ItensCompra->FieldByName(QStringLiteral("TEXTO_MPDOBEM")).Size = 256;
    qrDin_ItensCompra->FieldByName(QStringLiteral("DESC_TIPMPB")).Size = 30;
    qrDin_ItensCompra->FieldByName(QStringLiteral("DESULTELA")).Size = 10;
}

// ------------------------------------------------------------------------------ search

namespace {
// Must pick the same view as AdicionaOrigem; otherwise costs would be calculated for a different
// set of products than the one listed.
QString VisaoOrigem(TdmFmcPre::TOrigemDados origem)
{
    return origem == TdmFmcPre::oCadastro ? QStringLiteral("TV_FPV_SIM") : QStringLiteral("TV_FPV");
}

// Blanks alone count as not filled. This only tests: most callers then bind the text as it came,
// untrimmed, so codes must already be in their stored form.
bool Preenchido(const QString& s) { return !s.trimmed().isEmpty(); }

// Each part of the document key is optional on its own, so a number alone finds that number in all
// branches and series. RPAD turns a stored "1" into "1 ", so docSerie has to arrive with the same
// padding.
void AdicionaCondicoesDocumento(TSqlAdd& sql, const TFiltroFmcPre& f)
{
    if (Preenchido(f.docFilial))
        sql.AdicionaLinhaValor(QStringLiteral("AND FPV.CODFIL     = :DOC_CODFIL"), QStringLiteral("DOC_CODFIL"), f.docFilial);
    // The series as the register keeps it, padded or not, against the series padded to 2.
    if (Preenchido(f.docSerie))
        sql.AdicionaLinhaValor(QStringLiteral("AND RPAD(FPV.CODSER, 2) = :CODSER"), QStringLiteral("CODSER"), f.docSerie);
    if (Preenchido(f.docSubserie))
        sql.AdicionaLinhaValor(QStringLiteral("AND FPV.SUBSER     = :SUBSER"), QStringLiteral("SUBSER"), f.docSubserie);
    // An equality never matches a null, so documents without a subseries need this separate test.
    // Setting it together with a filled docSubserie asks for two contradictory things and finds
    // nothing.
    sql.AdicionaLinhaSe(QStringLiteral("AND FPV.SUBSER IS NULL"), f.subserieNula);
    if (Preenchido(f.docNumero))
        sql.AdicionaLinhaValor(QStringLiteral("AND FPV.NUMNOT     = :NUMNOT"), QStringLiteral("NUMNOT"), f.docNumero);
}

void AdicionaCondicoesProduto(TSqlAdd& sql, const TFiltroFmcPre& f)
{
    // Branch and code form one key, so half of it adds no condition.
    if (Preenchido(f.filmat) && Preenchido(f.codmat))
        sql.AdicionaLinhaValores(QStringLiteral("AND FPV.FILMAT     = :FILMAT AND FPV.CODMAT = :CODMAT"),
                                 {{QStringLiteral("FILMAT"), f.filmat}, {QStringLiteral("CODMAT"), f.codmat}});
    // Colour and size are bound as numbers: " 12" becomes 12, and text that is not a number
    // becomes 0. They do not require a product code, so one colour and size can be searched across
    // products.
    if (Preenchido(f.codcor) && Preenchido(f.codtam))
        sql.AdicionaLinhaValores(QStringLiteral("AND FPV.CODCOR     = :CODCOR AND FPV.CODTAM = :CODTAM"),
                                 {{QStringLiteral("CODCOR"), f.codcor.trimmed().toLongLong()},
                                  {QStringLiteral("CODTAM"), f.codtam.trimmed().toLongLong()}});
    if (Preenchido(f.departamento))
        sql.AdicionaLinhaValor(QStringLiteral("AND FPV.DEPART = :DEPART"), QStringLiteral("DEPART"), f.departamento);
    // The array starts at 0 and the columns at 1, so classes[0] filters CLASS1 and classes[3]
    // filters CLASS4.
    for (int n = 1; n <= 4; ++n)
        if (Preenchido(f.classes[n - 1]))
            sql.AdicionaLinhaValor(QStringLiteral("AND FPV.CLASS%1 = :CLASS%1").arg(n), QStringLiteral("CLASS%1").arg(n),
                                   f.classes[n - 1]);
}

void AdicionaCondicoesTabela(TSqlAdd& sql, const TFiltroFmcPre& f)
{
    // Branch and code joined as text: branch "01" with code 5 gives "015".
    const QString tabela = f.tabelaFilial + QString::number(f.tabelaCodigo);
    switch (f.modoTabela) {
    case 'S':
        // The joined text cannot tell branch "1" with code 12 from branch "11" with code 2, so the
        // two columns are compared separately as well.
        sql.AdicionaLinhaValor(QStringLiteral("AND COALESCE(FPV.FILPRE,'')||COALESCE(FPV.CODPRE,0) =  :TABELA"),
                               QStringLiteral("TABELA"), tabela);
        sql.AdicionaLinhaValor(QStringLiteral("AND FPV.FILPRE = :FILPRE"), QStringLiteral("FILPRE"), f.tabelaFilial);
        sql.AdicionaLinhaValor(QStringLiteral("AND FPV.CODPRE =   :CODPRE"), QStringLiteral("CODPRE"), f.tabelaCodigo);
        break;
    case 'E':
        // COALESCE matters here: a null branch or code would otherwise make the comparison unknown
        // and drop the row instead of keeping it.
        sql.AdicionaLinhaValor(QStringLiteral("AND COALESCE(FPV.FILPRE,'')||COALESCE(FPV.CODPRE,0) <> :TABELA"),
                               QStringLiteral("TABELA"), tabela);
        break;
    case 'A':
        // Rows with a null TPR_SIGNAT fail this test too.
        sql.AdicionaLinha(QStringLiteral("AND FPV.TPR_SIGNAT >= 0"));
        break;
    // Any other mode adds no condition, so all price tables are searched.
    default:
        break;
    }
}

// The chosen key comes first and the remaining columns settle ties. FPV.PRECAL is the view's own
// price, so the last tie-break ignores the markup price that may be shown under the name PRECAL.
void AdicionaOrdem(TSqlAdd& sql, int ordem)
{
    switch (ordem) {
    case 1:
        sql.AdicionaLinha(QStringLiteral("ORDER BY FPV.DESMAT, FPV.ESPMAT, FPV.ORDDIV, FPV.ORDSUB, FPV.DESPRE, FPV.DOCUME, FPV.PRECAL"));
        break;
    case 2:
        sql.AdicionaLinha(QStringLiteral("ORDER BY FPV.DESPRE, FPV.DESMAT, FPV.ESPMAT, FPV.ORDDIV, FPV.ORDSUB, FPV.DOCUME, FPV.PRECAL"));
        break;
    // Covers order 0 and any unknown value: by document, then product, then table.
    default:
        sql.AdicionaLinha(QStringLiteral("ORDER BY FPV.DOCUME, FPV.DESMAT, FPV.ESPMAT, FPV.ORDDIV, FPV.ORDSUB, FPV.DESPRE, FPV.PRECAL"));
        break;
    }
}
} // namespace

// Serves two statements, the row select and the grouping in CalculaCustoMedio. The second joins
// neither CLI nor TPR, so conditions added here may refer to FPV columns alone, and those must
// exist in both views.
void TdmFmcPre::AdicionaCondicoes(TSqlAdd& sql, const TFiltroFmcPre& f, bool pesquisa)
{
    const bool compra = f.origem == oCompra;
    if (Preenchido(f.filFor) && Preenchido(f.codFor))
        sql.AdicionaLinhaValores(QStringLiteral("AND FPV.FILFOR = :FILFOR  AND FPV.CODFOR =  :CODFOR"),
                                 {{QStringLiteral("FILFOR"), f.filFor}, {QStringLiteral("CODFOR"), f.codFor}});
    if (Preenchido(f.ufFor))
        sql.AdicionaLinhaValor(QStringLiteral("AND FPV.UF_FOR = :UF_FOR"), QStringLiteral("UF_FOR"), f.ufFor);
    // percIni is entered as a positive fall and negated here: 5 and 10 become BETWEEN -5 AND 10,
    // while 0 and 10 leave only unchanged or higher prices.
    if (f.variacao)
        sql.AdicionaLinhaValores(QStringLiteral("AND FPV.PERDIF BETWEEN :PERCINI AND :PERCFIM"),
                                 {{QStringLiteral("PERCINI"), -f.percIni}, {QStringLiteral("PERCFIM"), f.percFim}});
    AdicionaCondicoesDocumento(sql, f);
    AdicionaCondicoesProduto(sql, f);
    // Both dates are needed; a period with one end missing is ignored.
    if (f.atualizacaoInicio.isValid() && f.atualizacaoFim.isValid())
        sql.AdicionaLinha(QStringLiteral("AND ") + MontaPeriodoSql(QStringLiteral("FPV.ATU_EM"), f.atualizacaoInicio, f.atualizacaoFim));
    // Applies to the purchase origin alone. A null ATUCUS does not satisfy "<>", so those rows are
    // left out as well.
    sql.AdicionaLinhaSe(QStringLiteral("AND FPV.ATUCUS <> 'F'"), compra);
    if (f.formacaoAnterior.isValid())
        sql.AdicionaLinhaValor(QStringLiteral("AND FPV.GRA_DATFPV < :DATFPV"), QStringLiteral("DATFPV"), f.formacaoAnterior);
    // Keeps a row when its branch, sequence and item equal those recorded in the GRA_ columns. The
    // cost run skips this, so it covers products whose matching purchases are not the recorded
    // one.
    if (pesquisa && compra && f.ultima) {
        sql.AdicionaLinha(QStringLiteral("AND FPV.GRA_FILCOM = FPV.CODFIL"));
        sql.AdicionaLinha(QStringLiteral("AND FPV.GRA_SEQCOM = FPV.SEQUEN"));
        sql.AdicionaLinha(QStringLiteral("AND FPV.GRA_ITECOM = FPV.NUMITE"));
    }
    // Built by MontaListaReferencias: every reference quoted.
    if (Preenchido(f.referencias))
        sql.AdicionaLinha(QStringLiteral("AND FPV.REFPRO IN  (") + f.referencias + QLatin1Char(')'));
    // The date conditions arrive as finished SQL pieces. The parentheses hold the ORs together;
    // without them one matching date would let a row past all the filters above.
    if (compra && !f.condicoesDatas.isEmpty())
        sql.AdicionaLinha(QStringLiteral(" AND (") + f.condicoesDatas.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
    AdicionaCondicoesTabela(sql, f);
    // Must stay last, and out of the cost run: CalculaCustoMedio appends GROUP BY after these
    // conditions, and an ORDER BY in front of it would be invalid SQL.
    if (pesquisa)
        AdicionaOrdem(sql, f.ordem);
}

// Calls the database's average cost function once per branch and product and returns the number of
// calls, not the number of purchase rows. With no match it returns 0 and still commits.
int TdmFmcPre::CalculaCustoMedio(const TFiltroFmcPre& f)
{
    TZConnection* conexao = Conexao();
    TZQuery grupos(conexao);
    {
        TSqlAdd sql(grupos);
        sql.AdicionaLinha(QStringLiteral("SELECT FPV.CODFIL, FPV.FILMAT, FPV.CODMAT, FPV.CODCOR, FPV.CODTAM"));
        sql.AdicionaLinha(QStringLiteral("FROM %1 FPV").arg(VisaoOrigem(f.origem)));
        sql.AdicionaLinha(QStringLiteral("WHERE 1 = 1"));
        AdicionaCondicoes(sql, f, false);
        // A product found in three price tables of one branch gives three rows in the view but a
        // single group, so its cost is calculated once.
        sql.AdicionaLinha(QStringLiteral("GROUP BY FPV.CODFIL, FPV.FILMAT, FPV.CODMAT, FPV.CODCOR, FPV.CODTAM"));
    }
    // Opened before the groups are read, so reading and calculating share one transaction. An
    // error on the way leaves before the commit and no partial set of costs is kept.
    TTransacaoEscopo transacao(conexao);
    grupos.Open();
    // The values go into the text of the call, not into parameters, so they are quoted here,
    // colour and size included.
    const auto texto = [&grupos](const char* campo) { return QuotedStr(grupos.FieldByName(QLatin1String(campo)).AsString()); };
    TZQuery custo(conexao);
    int calculados = 0;
    {
        // One call per group, sent together.
        TZLoteComandos lote(conexao);
        for (grupos.First(); !grupos.Eof(); grupos.Next()) {
            // The five values are passed to a single arg call, which replaces all markers in one
            // pass; chained calls could mistake a "%1" inside a code for a marker.
            const QString chamada = QStringLiteral("CALCULACUSTOMEDIO(%1,%2,%3,%4,%5)")
                                        .arg(texto("CODFIL"), texto("FILMAT"), texto("CODMAT"), texto("CODCOR"), texto("CODTAM"));
            // One query object serves the whole loop, so the previous call is cleared before the
            // next is written.
            custo.SQL().Clear();
            custo.SQL().Add(MontaExecucaoFuncao(chamada));
            custo.ExecSQLLote();
            ++calculados;
        }
        // The queued calls are sent before the commit below; sent later, they would fall outside
        // this transaction.
        lote.Envia();
    }
    grupos.Close();
    transacao.Commit();
    return calculados;
}

void TdmFmcPre::Pesquisa(const TFiltroFmcPre& f)
{
    // Closed before the calculation, so if that fails the window is left without rows instead of
    // with rows from the previous search.
    qrDin_ItensCompra->Close();
    CalculaCustoMedio(f);
    // The lambda runs before AbreItensCompra returns, so holding f by reference is enough.
    AbreItensCompra(f.origem, f.origemFormacao, [&f](TSqlAdd& sql) { AdicionaCondicoes(sql, f, true); });
}

// {"A1", "", "B2"} gives 'A1','B2'. A list of blanks gives an empty text, which AdicionaCondicoes
// takes as no filter, so an invalid "IN ()" is never written.
QString MontaListaReferencias(const QStringList& referencias)
{
    QStringList r;
    for (const QString& ref : referencias)
        if (Preenchido(ref))
            r << QuotedStr(ref);
    return r.join(QLatin1Char(','));
}

// ------------------------------------------------------------------------------ look-ups

void TdmFmcPre::AbreParceiro(const QString& filial, const QString& codigo)
{
    // Closed before the new key is bound, and left open at the end, because the caller reads the
    // partner's fields from the dataset itself.
    Parceiro->Close();
    Parceiro->ParamByName(QStringLiteral("FILCLI")).SetAsString(filial);
    Parceiro->ParamByName(QStringLiteral("CODCLI")).SetAsString(codigo);
    Parceiro->Open();
}

QStringList TdmFmcPre::EstadosFornecedor(const QString& filial, const QString& codigo)
{
    // UsoGeral2 is shared with the other look-ups, so a result still open in it is closed before
    // the statement is replaced. No caller may keep reading it across these methods.
    UsoGeral2->Close();
    TSqlAdd sql(UsoGeral2);
    sql.AdicionaLinha(QStringLiteral("SELECT DISTINCT SIGEST"));
    sql.AdicionaLinha(QStringLiteral("FROM ZV_END"));
    sql.AdicionaLinhaValores(QStringLiteral("WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI "),
                             {{QStringLiteral("FILCLI"), filial}, {QStringLiteral("CODCLI"), codigo}});
    UsoGeral2->Open();
    QStringList estados;
    for (UsoGeral2->First(); !UsoGeral2->Eof(); UsoGeral2->Next()) {
        const QString uf = UsoGeral2->FieldByName(QStringLiteral("SIGEST")).AsString().trimmed();
        // DISTINCT compares the stored values; once trimmed, "SP" and "SP " are the same state, so
        // repeats are checked again here.
        if (!uf.isEmpty() && !estados.contains(uf))
            estados << uf;
    }
    UsoGeral2->Close();
    return estados;
}

// Follows the address number recorded on the partner, so it answers one state, while
// EstadosFornecedor collects those of all the partner's addresses.
QString TdmFmcPre::ObtemUFFornecedor(const QString& filial, const QString& codigo)
{
    UsoGeral2->Close();
    TSqlAdd sql(UsoGeral2);
    sql.AdicionaLinha(QStringLiteral("SELECT TEND.SIGEST"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_CLI CLI"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_END TEND ON TEND.CODFIL = CLI.FILEND AND TEND.NUMEND = CLI.NUMEND"));
    sql.AdicionaLinha(QStringLiteral("       AND TEND.FILCLI = CLI.FILCLI AND TEND.CODCLI = CLI.CODCLI"));
    sql.AdicionaLinhaValores(QStringLiteral(" WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI"),
                             {{QStringLiteral("FILCLI"), filial}, {QStringLiteral("CODCLI"), codigo}});
    UsoGeral2->Open();
    // No row means an unknown partner or a recorded address that does not exist; both give an
    // empty state.
    const QString uf = UsoGeral2->IsEmpty() ? QString() : UsoGeral2->FieldByName(QStringLiteral("SIGEST")).AsString().trimmed();
    UsoGeral2->Close();
    return uf;
}

bool TdmFmcPre::ExisteMPBem()
{
    QString limite;
    // Existence is all that matters, so the limit asks for a single row instead of fetching the
    // table.
    MontaLimiteLinhas(1, 'T', limite);
    UsoGeral2->Close();
    UsoGeral2->SQL().Clear();
    UsoGeral2->SQL().Add(QStringLiteral("SELECT 1 AS OK FROM ZV_MPB WHERE 1=1 ") + limite);
    UsoGeral2->Open();
    const bool existe = !UsoGeral2->IsEmpty();
    UsoGeral2->Close();
    return existe;
}

void TdmFmcPre::AbreConfiguracao()
{
    // Closing first makes a repeated call reread ZV_CFG instead of keeping the old values.
    qr_cfg->Close();
    qr_cfg->Open();
}

bool TdmFmcPre::PrecoSimuladoAtivo()
{
    // Opens the configuration on demand, unlike the const readers below, so it can be the first
    // call made. A missing row counts as not active.
    if (!qr_cfg->Active())
        AbreConfiguracao();
    return !qr_cfg->IsEmpty() && qr_cfg->FieldByName(QStringLiteral("FPV_PRECO_SIMULADO")).AsString() == QLatin1String("T");
}

QString TdmFmcPre::PrePsiUtiliza() const
{
    // Being const, it does not open the configuration: before AbreConfiguracao the answer is
    // empty, the same as with no row.
    if (!qr_cfg->Active() || qr_cfg->IsEmpty())
        return QString();
    return qr_cfg->FieldByName(QStringLiteral("PRE_PSI_UTILIZA")).AsString();
}

QString TdmFmcPre::CaptionClasse(int n) const
{
    const QString padrao = QStringLiteral("Classe%1").arg(n);
    if (!qr_cfg->Active() || qr_cfg->IsEmpty())
        return padrao;
    // The query has already replaced nulls; the trim catches captions of blanks, so the window
    // still gets "Classe3" instead of an empty label. n must be 1 to 4 once the configuration is
    // open.
    const QString c = qr_cfg->FieldByName(QStringLiteral("CLASS%1").arg(n)).AsString().trimmed();
    return c.isEmpty() ? padrao : c;
}

void TdmFmcPre::AbreMemVar()
{
    if (!MemVar->Active())
        MemVar->Open();
    // Ends an edit left open by the previous use, since this method itself leaves the row in edit.
    MemVar->CheckBrowseMode();
    // The table keeps a single row: the first call appends it and later calls reuse it.
    if (MemVar->IsEmpty())
        MemVar->Append();
    else
        MemVar->Edit();
    MemVar->FieldByName(QStringLiteral("PERCINI")).SetAsFloat(0);
    MemVar->FieldByName(QStringLiteral("PERCFIM")).SetAsFloat(0);
    MemVar->Post();
    MemVar->First();
    // The zeros are posted first, then the row is put back in edit so new values can be entered
    // directly. What is entered stays in the edit buffer until it is posted.
    MemVar->Edit();
}
