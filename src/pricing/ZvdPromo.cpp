/*
 * Searches the promotional prices of ZV_CPM, joined to their item, price table, plan and lot, and
 * holds them for editing in quPromocoes. The free functions hold the rules: discount arithmetic,
 * the removed mark and the checks on a filter. A filter is turned into SQL by MontaPesquisa and
 * opened by Pesquisa, while AbreVazio opens the same columns with no rows for new entries. Posted
 * rows pass through AntesDeGravar and wait as cached updates, and the update statements touch
 * ZV_CPM alone. The constructor writes the text of the list and item queries but opens none of
 * them.
 */
#include "ZvdPromo.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUSessao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarObject.h"

#include <QDateTime>

// Shared instance, filled by CriaDmPromocoes and set back to null by the destructor, so a later
// call can build a new one.
TdmPromocoes* dmPromocoes = nullptr;

TdmPromocoes* CriaDmPromocoes()
{
    // Created on the first call, without an owner and with the default connection; later calls
    // return the same object.
    if (!dmPromocoes)
        dmPromocoes = new TdmPromocoes();
    return dmPromocoes;
}

// Registers the factory during static initialisation. It ignores the parent it is offered and
// returns the shared module, so it does no harm if a direct call created the module earlier.
static TRegistraCriacaoInicial s_registro(300, "dmPromocoes", [](QObject*) -> QObject* { return CriaDmPromocoes(); });

// ------------------------------------------------------------------ rules

double PercentualDescontoPromocao(double precoNormal, double precoPromocao)
{
    // A missing price on either side, or a promotion that is no cheaper, counts as no discount;
    // this also keeps the division away from zero. The PERCDE column in SelecaoPromocoes applies
    // the same rule in SQL, so change both together.
    if (precoNormal == 0 || precoNormal <= precoPromocao || precoPromocao == 0)
        return 0;
    // A normal price of 200 and a promotional price of 150 give 25.
    return (precoNormal - precoPromocao) * 100 / precoNormal;
}

double PrecoPromocaoPorDesconto(double precoNormal, double percentualDesconto)
{
    // The reverse calculation, with no rounding: 200 at 25 percent gives 150. A discount of 100
    // percent gives 0, which PercentualDescontoPromocao reads back as no discount.
    return precoNormal - percentualDesconto / 100 * precoNormal;
}

// A removed promotion is marked by this last day of validity, so the date cannot be used for a
// real promotion.
QDate DataPromocaoRemovida() { return QDate(1900, 1, 1); }

bool PromocaoRemovida(const QVariant& datval)
{
    // A row still without a last day is not a removed one.
    if (!datval.isValid() || datval.isNull())
        return false;
    // The time of day is dropped, so a timestamp at any hour of the marker day counts too.
    const QDate d = datval.typeId() == QMetaType::QDateTime ? datval.toDateTime().date() : datval.toDate();
    return d == DataPromocaoRemovida();
}

bool FiltroPromocoesPreenchido(const TFiltroPromocoes& f)
{
    // Blanks alone do not count as a filled filter.
    const auto tem = [](const QString& s) { return !s.trimmed().isEmpty(); };
    bool classe = false;
    for (int i = 0; i < 4; ++i)
        classe = classe || (f.classe[i] && tem(f.codigoClasse[i]));
    // A filter with a tick box counts when it is ticked and has its value; the name, brand and
    // division texts have no box and count by their text. The price table and the search without
    // branch count by the tick alone.
    return (f.porReferencia && tem(f.referencia)) || tem(f.nomeInicia) || tem(f.nomeContem) || tem(f.divisao)
           || tem(f.subdivisao) || (f.produtor && (tem(f.filialProdutor) || tem(f.codigoProdutor))) || f.tabela
           || (f.filial && tem(f.codigoFilial)) || (f.departamento && tem(f.codigoDepartamento)) || classe
           || !f.condicoesValidade.isEmpty() || (f.umPlano && tem(f.plano)) || (f.variosPlanos && !f.planos.isEmpty())
           || (f.usuario && tem(f.apelidoUsuario)) || tem(f.marcaInicia) || tem(f.marcaContem)
           || (f.porRefBas && tem(f.refBas)) || f.semFilial;
}

TVerificacaoPromocoes VerificaFiltroPromocoes(const TFiltroPromocoes& f)
{
    // The order decides the answer: a ticked box with an empty value is reported before the
    // general lack of filters, so the user hears which value is missing.
    if (f.porReferencia && f.referencia.trimmed().isEmpty())
        return TVerificacaoPromocoes::SemReferencia;
    if (f.porRefBas && f.refBas.trimmed().isEmpty())
        return TVerificacaoPromocoes::SemRefBas;
    if (f.filial && f.codigoFilial.trimmed().isEmpty())
        return TVerificacaoPromocoes::SemFilial;
    if (!FiltroPromocoesPreenchido(f))
        return TVerificacaoPromocoes::SemFiltro;
    // Without the reference, fewer than three letters of the name's beginning give Demorada,
    // whatever else is filled. "AB" with a division is still Demorada; "ABC" goes on to Pesquisa.
    if (!f.porReferencia && f.nomeInicia.trimmed().size() < 3)
        return TVerificacaoPromocoes::Demorada;
    return TVerificacaoPromocoes::Pesquisa;
}

// ------------------------------------------------------------------ module

namespace {
TZQuery* Consulta(QObject* dono, TZConnection* conexao, const char* nome)
{
    auto* q = new TZQuery(conexao, dono);
    q->Name = QString::fromLatin1(nome);
    q->setObjectName(q->Name);
    return q;
}

void Linhas(TZQuery* q, std::initializer_list<const char*> linhas)
{
    for (const char* l : linhas)
        q->SQL().Add(QString::fromUtf8(l));
}

// Writes a field that the window keeps read-only (item number, user nickname).
void Escreve(TZField& campo, const QVariant& valor)
{
    // Puts back the state it found instead of forcing read-only, so a field that was writable
    // remains so.
    const bool somenteLeitura = campo.ReadOnly;
    campo.ReadOnly = false;
    campo.SetValue(valor);
    campo.ReadOnly = somenteLeitura;
}

// The four-part key of a grade item. The columns carry no table prefix, so this fits queries on a
// single table; qrTabPre, which joins two, spells the key out with PRE.
const char* const kItemGrade = "FILMAT = :FILMAT AND CODMAT = :CODMAT AND CODCOR = :CODCOR AND CODTAM = :CODTAM";

// The select list and joins of the working rows: stored rows (novo false) or the empty set
// of "Novo" (normal price from the view, no lot condition).
void SelecaoPromocoes(TSqlAdd& sql, bool novo)
{
    // The placeholder stands for the normal price column, which differs between stored and new
    // rows. The zero test comes first in the CASE, so the division is not reached with a price of
    // 0.
    const QString percde = QStringLiteral(
        "       CASE WHEN COALESCE(%1,0) = 0 OR %1 <= CPM.PRECOP OR COALESCE(CPM.PRECOP,0) = 0 THEN 0"
        " ELSE (%1 - CPM.PRECOP) * 100 / %1 END AS PERCDE,");
    sql.AdicionaLinha(QStringLiteral("SELECT 'F' AS VIRTUAL, '%1' AS NOVO,").arg(novo ? QLatin1Char('T') : QLatin1Char('F')));
    // A promotion without a plan has a null SIGNAT after the left join; the comparison is then not
    // true and the row falls to 'T', as active.
    sql.AdicionaLinha(novo ? QStringLiteral("       'F' AS PLANO_ATIVO,")
                           : QStringLiteral("       CASE WHEN PLA.SIGNAT < 0 THEN 'F' ELSE 'T' END AS PLANO_ATIVO,"));
    // NRLINHA starts at 0, which AntesDeGravar takes as not yet numbered. The mark for a
    // deactivated plan is added to APEPGT in this list alone, so conditions must compare with the
    // plain PLA.APEPGT.
    for (const char* l : {
             "       CPM.FILCPM, CPM.SEQUEN, CPM.FILPRE, CPM.SEQPRE, CPM.FILPGT, CPM.CODPGT, CPM.PRECOP, CPM.DATINI,",
             "       CPM.DATVAL, CPM.FILUSU, CPM.CODUSU, CPM.FILPRO, CPM.FILLOT, CPM.SEQLOT, CPM.QTDCPM, CPM.QTDMIN,",
             "       0 AS NRLINHA, IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM,",
             "       TPR.DESPRE,",
             "       CAST(PLA.APEPGT || CASE WHEN PLA.SIGNAT < 0 THEN ' --> Desativado' ELSE '' END AS VARCHAR(30)) AS APEPGT,",
             "       USU.APEUSU, TPR.CODFIL AS TPRFIL, TPR.CODPRE AS TPRCOD, IPR.ITEDIV, IPR.ITESUB,"})
        sql.AdicionaLinha(QString::fromLatin1(l));
    // Stored rows show the price of their own price table entry; the set for new rows takes the
    // item's price from the view.
    sql.AdicionaLinha(novo ? QStringLiteral("       IPR.PRECOV,") : QStringLiteral("       PRE.PRECOV,"));
    sql.AdicionaLinha(QStringLiteral("       IPR.REFBAS, IPR.REFBAS AS OLDREF, 'F' AS VIRPLA, 'F' AS VIRPRE,"));
    sql.AdicionaLinha(percde.arg(novo ? QStringLiteral("IPR.PRECOV") : QStringLiteral("PRE.PRECOV")));
    // The inner joins leave out a promotion whose price entry, user, table or item does not exist.
    // Plan, brand and lot are optional and use left joins, so their absence leaves blank columns.
    for (const char* l : {
             "       MAR.DESMAR, IPR.USALOT, LOT.NUMLOT, LOT.CODFOR AS LOT_CODFOR, LOT.FILFOR AS LOT_FILFOR,",
             "       VFOR.NOMCLI AS LOT_NOMFOR, VFOR.ULTNOM AS LOT_ULTNOM",
             "  FROM ZV_CPM CPM",
             " INNER JOIN ZV_PRE PRE ON CPM.FILPRE = PRE.FILPRE AND CPM.SEQPRE = PRE.SEQUEN",
             " INNER JOIN ZV_USU USU ON CPM.FILUSU = USU.FILUSU AND CPM.CODUSU = USU.CODUSU",
             " INNER JOIN ZV_TPR TPR ON PRE.FILPRE = TPR.CODFIL AND PRE.CODPRE = TPR.CODPRE",
             " INNER JOIN TV_IPR IPR ON PRE.FILMAT = IPR.FILMAT AND PRE.CODMAT = IPR.CODMAT",
             "       AND PRE.CODCOR = IPR.CODCOR AND PRE.CODTAM = IPR.CODTAM",
             "  LEFT JOIN ZV_PLA PLA ON CPM.FILPGT = PLA.FILPGT AND CPM.CODPGT = PLA.CODPGT",
             "  LEFT JOIN ZV_MAR MAR ON IPR.FILMAR = MAR.FILMAR AND IPR.CODMAR = MAR.CODMAR AND IPR.ITEMAR = MAR.ITEMAR"})
        sql.AdicionaLinha(QString::fromLatin1(l));
    // The active-lot test belongs to the join and not to the WHERE: a promotion whose lot is
    // inactive is still listed, with the lot's number and supplier blank.
    sql.AdicionaLinha(novo ? QStringLiteral("  LEFT JOIN ZV_LOT LOT ON CPM.FILLOT = LOT.CODFIL AND CPM.SEQLOT = LOT.SEQUEN")
                           : QStringLiteral("  LEFT JOIN ZV_LOT LOT ON CPM.FILLOT = LOT.CODFIL AND CPM.SEQLOT = LOT.SEQUEN"
                                            " AND LOT.LOTATI = 'T'"));
    sql.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN TV_FOR VFOR ON VFOR.FILCLI = LOT.FILFOR AND VFOR.CODCLI = LOT.CODFOR"));
}

// Conditions of the filters that do not apply with the reference ticked, in the search's order.
void CondicoesProduto(TSqlAdd& sql, const TFiltroPromocoes& f)
{
    // The test looks at the typed text, not at the bound one, because the latter already carries
    // "%": a blank name would otherwise become a condition that drops rows with a null
    // description.
    const auto texto = [&sql](const QString& linha, const QString& parametro, const QString& valor, const QString& valorSql) {
        if (!valor.trimmed().isEmpty())
            sql.AdicionaLinhaValor(linha, parametro, valorSql);
    };
    const QString pct = QStringLiteral("%");
    texto(QStringLiteral("    AND IPR.DESMAT LIKE :NOMINI"), QStringLiteral("NOMINI"), f.nomeInicia, f.nomeInicia + pct);
    // Both parts are made non-null before joining, so an item without ESPMAT can still match by
    // its DESMAT. The text may also match across the seam of the two.
    texto(QStringLiteral("    AND COALESCE(IPR.DESMAT,'') || COALESCE(IPR.ESPMAT,'') LIKE :NOMCON"), QStringLiteral("NOMCON"),
          f.nomeContem, pct + f.nomeContem + pct);
    // Without the "somente" tick the division is a prefix: "10" finds "10" and "101". With it, the
    // exact comparison further down is used instead, so just one of the two conditions is added.
    if (!f.divisaoSomente)
        texto(QStringLiteral("    AND IPR.ITEDIV LIKE :ITEDIV"), QStringLiteral("ITEDIV"), f.divisao, f.divisao + pct);
    if (!f.subdivisaoSomente)
        texto(QStringLiteral("    AND IPR.ITESUB LIKE :ITESUB"), QStringLiteral("ITESUB"), f.subdivisao, f.subdivisao + pct);
    if (f.produtor && !f.filialProdutor.trimmed().isEmpty() && !f.codigoProdutor.trimmed().isEmpty())
        sql.AdicionaLinhaValores(QStringLiteral("    AND IPR.FILMAR = :FILMAR AND IPR.CODMAR = :CODMAR"),
                                 {{QStringLiteral("FILMAR"), f.filialProdutor}, {QStringLiteral("CODMAR"), f.codigoProdutor}});
    // The code is bound as text and converted by the database, so "007" matches 7, while a code
    // that is not a number makes the query fail when opened.
    if (f.departamento && !f.codigoDepartamento.trimmed().isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("    AND IPR.DEPART = CAST(:DEPART AS NUMERIC)"), QStringLiteral("DEPART"),
                               f.codigoDepartamento.trimmed());
    // The arrays count from 0 and the columns from 1: index 0 becomes CLASS1 with its parameter
    // :CLASS1.
    for (int i = 0; i < 4; ++i)
        if (f.classe[i] && !f.codigoClasse[i].trimmed().isEmpty())
            sql.AdicionaLinhaValor(QStringLiteral("    AND IPR.CLASS%1 = CAST(:CLASS%1 AS NUMERIC)").arg(i + 1),
                                   QStringLiteral("CLASS%1").arg(i + 1), f.codigoClasse[i].trimmed());
    if (f.usuario && !f.apelidoUsuario.isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("    AND USU.APEUSU = :APEUSU"), QStringLiteral("APEUSU"), f.apelidoUsuario);
    if (f.divisaoSomente)
        texto(QStringLiteral("    AND IPR.ITEDIV = :ITEDIV"), QStringLiteral("ITEDIV"), f.divisao, f.divisao);
    if (f.subdivisaoSomente)
        texto(QStringLiteral("    AND IPR.ITESUB = :ITESUB"), QStringLiteral("ITESUB"), f.subdivisao, f.subdivisao);
    if (f.variosPlanos && !f.planos.isEmpty()) {
        // One parameter per plan, so names with commas or quotes need no care. Three plans give IN
        // (:PLANO0,:PLANO1,:PLANO2).
        QStringList nomes;
        for (int i = 0; i < f.planos.size(); ++i)
            nomes << QStringLiteral(":PLANO%1").arg(i);
        sql.AdicionaLinha(QStringLiteral("    AND PLA.APEPGT IN (%1)").arg(nomes.join(QLatin1Char(','))));
        // The numbering must match the names generated above, as the values are bound by name.
        for (int i = 0; i < f.planos.size(); ++i)
            sql.AdicionaParametro(QStringLiteral("PLANO%1").arg(i), f.planos[i]);
    }
}
} // namespace

TdmPromocoes::TdmPromocoes(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmPromocoes"));
    CriaPromocoes();
    CriaListas();
    CriaConsultasItem();
}

TdmPromocoes::~TdmPromocoes()
{
    // An instance built separately, for example with its own connection, must not clear the
    // pointer to the shared one.
    if (dmPromocoes == this)
        dmPromocoes = nullptr;
}

// Resolved at each call and not stored, so a module built without a connection follows whatever
// the default is at that moment.
TZConnection* TdmPromocoes::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

void TdmPromocoes::CriaPromocoes()
{
    quPromocoes = Consulta(this, m_conexao, "quPromocoes");
    // Posted rows stay in memory until the updates are applied, which is why AlteracoesPendentes
    // looks at UpdatesPending and FechaTudo can still discard them.
    quPromocoes->CachedUpdates = true;
    UpdatePromocoes = new TZELVARUpdateSQL(this);
    UpdatePromocoes->setObjectName(QStringLiteral("UpdatePromocoes"));
    // The row is found by the key as it was loaded (OLD_), and the key itself is not among the
    // columns set. A new ZV_CPM column has to be added here, in the insert and in the select list.
    UpdatePromocoes->ModifySQL().Assign(
        {QStringLiteral("UPDATE ZV_CPM SET FILPRE = :FILPRE, SEQPRE = :SEQPRE, FILPGT = :FILPGT, CODPGT = :CODPGT,"),
         QStringLiteral("       PRECOP = :PRECOP, DATVAL = :DATVAL, FILUSU = :FILUSU, CODUSU = :CODUSU, DATINI = :DATINI,"),
         QStringLiteral("       FILPRO = :FILPRO, FILLOT = :FILLOT, SEQLOT = :SEQLOT, QTDCPM = :QTDCPM, QTDMIN = :QTDMIN"),
         QStringLiteral(" WHERE FILCPM = :OLD_FILCPM AND SEQUEN = :OLD_SEQUEN")});
    UpdatePromocoes->InsertSQL().Assign(
        {QStringLiteral("INSERT INTO ZV_CPM (FILCPM, SEQUEN, FILPRE, SEQPRE, FILPGT, CODPGT, PRECOP, DATVAL, FILUSU, CODUSU,"),
         QStringLiteral("                    DATINI, FILPRO, FILLOT, SEQLOT, QTDCPM, QTDMIN)"),
         QStringLiteral("VALUES (:FILCPM, :SEQUEN, :FILPRE, :SEQPRE, :FILPGT, :CODPGT, :PRECOP, :DATVAL, :FILUSU, :CODUSU,"),
         QStringLiteral("        :DATINI, :FILPRO, :FILLOT, :SEQLOT, :QTDCPM, :QTDMIN)")});
    UpdatePromocoes->DeleteSQL().Add(QStringLiteral("DELETE FROM ZV_CPM WHERE FILCPM = :OLD_FILCPM AND SEQUEN = :OLD_SEQUEN"));
    // The select joins several tables, so the writing goes through these statements. Columns such
    // as DESMAR or PRECOV can change in the row without reaching the database.
    quPromocoes->SetUpdateObject(UpdatePromocoes);
    quPromocoes->OnNewRecord = [this](TZQuery& q) { NovoRegistro(q); };
    quPromocoes->BeforePost = [this](TZQuery& q) { AntesDeGravar(q); };
}

void TdmPromocoes::CriaListas()
{
    quPlanoPgto = Consulta(this, m_conexao, "quPlanoPgto");
    // The first half brings the plans valid at this moment. The second adds plans outside their
    // dates that some promotion still uses, so that those promotions can find their plan; they are
    // marked by VIRTUAL 'T' and the suffix. NOMPGT keeps the plain name for comparisons.
    Linhas(quPlanoPgto,
           {"SELECT CAST(PLA.APEPGT || CASE WHEN PLA.SIGNAT < 0 THEN ' --> Desativado' ELSE '' END AS VARCHAR(30)) AS APEPGT,",
            "       PLA.APEPGT AS NOMPGT, PLA.FILPGT, PLA.CODPGT, 'F' AS VIRTUAL,",
            "       CASE WHEN PLA.SIGNAT < 0 THEN 'F' ELSE 'T' END AS ATIVO",
            "  FROM ZV_PLA PLA",
            " WHERE AGORA() BETWEEN PLA.DATMIN AND PLA.DATMAX",
            "UNION",
            "SELECT CAST(PLA.APEPGT || ' --> Desativado' AS VARCHAR(30)) AS APEPGT,",
            "       PLA.APEPGT AS NOMPGT, PLA.FILPGT, PLA.CODPGT, 'T' AS VIRTUAL,",
            "       CASE WHEN PLA.SIGNAT < 0 THEN 'F' ELSE 'T' END AS ATIVO",
            "  FROM ZV_PLA PLA",
            " WHERE NOT (AGORA() BETWEEN COALESCE(PLA.DATMIN, AGORA()) AND COALESCE(PLA.DATMAX, AGORA()))",
            "   AND EXISTS (SELECT 1 FROM ZV_CPM CPM WHERE CPM.FILPGT = PLA.FILPGT AND CPM.CODPGT = PLA.CODPGT)",
            " ORDER BY APEPGT"});
    quTabelaPreco = Consulta(this, m_conexao, "quTabelaPreco");
    // Shared by the two table selects of the union. The third select answers these eleven columns
    // with NULLs by position, so adding a column here needs one more NULL there.
    const char* colunas = "       TPR.NOMPRE, TPR.DATMIN, TPR.DATMAX, TPR.FILPGT, TPR.CODPGT, TPR.VAREJO, TPR.CATEG1, TPR.CATEG2,"
                          " TPR.CATEG3, TPR.SIGNAT, TPR.MULTIP,";
    // Enabled tables, then disabled ones with a suffix and VIRTUAL 'T', then an entry for every
    // table with a blank branch and code 0, which must not be taken for a real table.
    Linhas(quTabelaPreco,
           {"SELECT TPR.CODFIL, TPR.CODPRE, TPR.ATU_EM,", colunas, "       CAST(TPR.DESPRE AS VARCHAR(60)) AS DESPRE, 'F' AS VIRTUAL",
            "  FROM ZV_TPR TPR WHERE COALESCE(TPR.SIGNAT, 0) >= 0",
            "UNION ALL",
            "SELECT TPR.CODFIL, TPR.CODPRE, TPR.ATU_EM,", colunas,
            "       CAST(TPR.DESPRE || ' - DESATIVADO' AS VARCHAR(60)) AS DESPRE, 'T' AS VIRTUAL",
            "  FROM ZV_TPR TPR WHERE TPR.SIGNAT < 0",
            "UNION ALL",
            "SELECT '   ', 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,",
            "       CAST('<<TODOS>>' AS VARCHAR(60)), 'F' FROM DUAL",
            " ORDER BY DESPRE"});
    qr_auxTabpre = Consulta(this, m_conexao, "qr_auxTabpre");
    Linhas(qr_auxTabpre,
           {"SELECT CAST(CODFIL AS CHAR(3)) AS CODFIL, CODPRE,",
            "       CAST(DESPRE || CASE WHEN SIGNAT < 0 THEN ' - DESATIVADO' ELSE '' END AS VARCHAR(30)) AS DESPRE",
            "  FROM ZV_TPR ORDER BY DESPRE"});
    qr_UsuarioLancou = Consulta(this, m_conexao, "qr_UsuarioLancou");
    qr_UsuarioLancou->SQL().Add(QStringLiteral("select apeusu from zv_usu order by apeusu"));
    qr_CFG = Consulta(this, m_conexao, "qr_CFG");
    // The TAMCL lengths are 0 for a class name that is null or blank, which is how
    // ClasseConfigurada tells that a class is not in use.
    Linhas(qr_CFG, {"SELECT CLASS1, CLASS2, CLASS3, CLASS4,",
                    "       COALESCE(LENGTH(TRIM(CLASS1)), 0) AS TAMCL1, COALESCE(LENGTH(TRIM(CLASS2)), 0) AS TAMCL2,",
                    "       COALESCE(LENGTH(TRIM(CLASS3)), 0) AS TAMCL3, COALESCE(LENGTH(TRIM(CLASS4)), 0) AS TAMCL4",
                    "  FROM ZV_CFG"});
    qr_Marca = Consulta(this, m_conexao, "qr_Marca");
    qr_Marca->SQL().Add(QStringLiteral("SELECT NOMCLI FROM TV_MAR WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"));
}

void TdmPromocoes::CriaConsultasItem()
{
    const QString item = QString::fromLatin1(kItemGrade);
    quProduto = Consulta(this, m_conexao, "quProduto");
    Linhas(quProduto, {"SELECT DESMAT, ESPMAT, FILMAT, CODMAT, CODCOR, CODTAM, ITEDIV, ITESUB, PRECOV, REFBAS, USALOT",
                       "  FROM TV_IPR WHERE REFPRO = :REFPRO"});
    // Goes from item and price table code to the ZV_PRE entry, whose FILPRE and SEQUEN are what a
    // promotion stores as FILPRE and SEQPRE.
    quPreencheTabelaPreco = Consulta(this, m_conexao, "quPreencheTabelaPreco");
    quPreencheTabelaPreco->SQL().Add(QStringLiteral("SELECT FILPRE, SEQUEN, PRECOV FROM ZV_PRE"));
    quPreencheTabelaPreco->SQL().Add(QStringLiteral(" WHERE ") + item + QStringLiteral(" AND FILPRE = :FILPRE AND CODPRE = :CODPRE"));
    // The opposite check: whether a given ZV_PRE entry belongs to this item. No row means that it
    // does not.
    quValidaTabelaPreco = Consulta(this, m_conexao, "quValidaTabelaPreco");
    quValidaTabelaPreco->SQL().Add(QStringLiteral("SELECT FILPRE, SEQUEN FROM ZV_PRE"));
    quValidaTabelaPreco->SQL().Add(QStringLiteral(" WHERE ") + item + QStringLiteral(" AND FILPRE = :FILPRE AND SEQUEN = :SEQUEN"));
    // The price entries of one item over the enabled tables; a null SIGNAT counts as enabled.
    qrTabPre = Consulta(this, m_conexao, "qrTabPre");
    Linhas(qrTabPre, {"SELECT PRE.*, TPR.DESPRE, TPR.SIGNAT AS TPR_SIGNAT",
                      "  FROM ZV_PRE PRE INNER JOIN ZV_TPR TPR ON PRE.FILPRE = TPR.CODFIL AND PRE.CODPRE = TPR.CODPRE",
                      " WHERE PRE.FILMAT = :FILMAT AND PRE.CODMAT = :CODMAT AND PRE.CODCOR = :CODCOR AND PRE.CODTAM = :CODTAM",
                      "   AND COALESCE(TPR.SIGNAT, 0) >= 0"});
    qrPro = Consulta(this, m_conexao, "qrPro");
    qrPro->SQL().Add(QStringLiteral("SELECT REFPRO, REFBAS, FILMAT, CODMAT FROM TV_IPR WHERE REFBAS = :REFBAS ORDER BY REFPRO"));
    qrRef = Consulta(this, m_conexao, "qrRef");
    qrRef->SQL().Add(QStringLiteral("SELECT REFPRO, REFBAS FROM TV_IPR WHERE REFBAS = :REFBAS ORDER BY REFPRO"));
}

// ------------------------------------------------------------------ working rows

void TdmPromocoes::NovoRegistro(TZQuery& q)
{
    q.FieldByName(QStringLiteral("NOVO")).SetAsString(QStringLiteral("T"));
    // VIRTUAL is optional in the dataset, hence the lookup that may give null; NOVO is required.
    if (TZField* f = q.FindField(QStringLiteral("VIRTUAL")))
        f->SetAsString(QStringLiteral("F"));
}

// A new row that holds anything is stamped with the user and numbered; a row without a last
// day gets today's date, in any state.
void TdmPromocoes::AntesDeGravar(TZQuery& q)
{
    // A field holding blanks counts as empty, like a null one.
    const auto vazio = [&q](const char* nome) {
        const TZField& f = q.FieldByName(QString::fromLatin1(nome));
        return f.IsNull() || f.AsString().trimmed().isEmpty();
    };
    // A new row without key or content is left unstamped. DATVAL is among the tests, so this must
    // run before today's date is filled in below; otherwise an untouched row would look filled.
    if (q.State() == TZDataSetState::dsInsert && vazio("FILCPM")
        && (!vazio("REFPRO") || !vazio("DESPRE") || !vazio("APEPGT") || !vazio("PRECOP") || !vazio("DATVAL"))) {
        Escreve(q.FieldByName(QStringLiteral("FILUSU")), FilialUsuario);
        Escreve(q.FieldByName(QStringLiteral("CODUSU")), CodigoUsuario);
        Escreve(q.FieldByName(QStringLiteral("APEUSU")), ApelidoUsuario);
        TZField& linha = q.FieldByName(QStringLiteral("NRLINHA"));
        // A row that already has its number keeps it and the counter does not advance. Without a
        // counter the number stays as it is.
        if ((linha.IsNull() || linha.AsInteger() == 0) && ContadorItens)
            Escreve(linha, ContadorItens->Proximo());
    }
    // Midnight of the current day, so the date carries no time. It is written through Escreve in
    // case the window holds the column read-only.
    if (q.FieldByName(QStringLiteral("DATVAL")).IsNull())
        Escreve(q.FieldByName(QStringLiteral("DATVAL")), QDateTime(QDate::currentDate(), QTime(0, 0)));
}

void TdmPromocoes::AnexaFiltroRemovidos()
{
    // The filter works on the rows already loaded and the query is not run again: a promotion
    // given the removed date stays in the dataset, with its pending update, and is just not shown.
    quPromocoes->OnFilterRecord = [](TZQuery& q) { return !PromocaoRemovida(q.FieldByName(QStringLiteral("DATVAL")).Value()); };
    quPromocoes->SetFiltered(true);
}

void TdmPromocoes::DesanexaFiltroRemovidos()
{
    // Switched off before the handler goes away, the reverse of the order used to attach it.
    quPromocoes->SetFiltered(false);
    quPromocoes->OnFilterRecord = nullptr;
}

void TdmPromocoes::MontaVazio()
{
    quPromocoes->Close();
    TSqlAdd sql(quPromocoes);
    SelecaoPromocoes(sql, true);
    // The condition is false for every row, so the open dataset has the full set of columns and no
    // records, ready to receive new ones.
    sql.AdicionaLinha(QStringLiteral("WHERE 1 <> 1"));
}

void TdmPromocoes::AbreVazio()
{
    MontaVazio();
    quPromocoes->Open();
}

// The search: the filters in their fixed order, typed values bound (a typed "%" keeps its
// LIKE meaning); the validity conditions come built from dates by the date filter.
void TdmPromocoes::MontaPesquisa(const TFiltroPromocoes& f)
{
    // The old result is closed before its text is replaced, so unsaved changes must be dealt with
    // before coming here.
    quPromocoes->Close();
    TSqlAdd sql(quPromocoes);
    SelecaoPromocoes(sql, false);
    // A condition that is true for every row, so each filter below can begin with AND without
    // knowing whether it is the first.
    sql.AdicionaLinha(QStringLiteral("WHERE 1=1"));
    if (f.tabela) {
        sql.AdicionaLinhaValor(QStringLiteral("    AND PRE.FILPRE = :TABFIL"), QStringLiteral("TABFIL"), f.filialTabela);
        sql.AdicionaLinhaValor(QStringLiteral("    AND PRE.CODPRE = :TABCOD"), QStringLiteral("TABCOD"), qint64(f.codigoTabela));
    }
    // The exact reference takes the place of the product conditions as a group. The filters after
    // this one still apply, so a plan or branch can empty the result of a valid reference.
    if (f.porReferencia)
        sql.AdicionaLinhaValor(QStringLiteral("    AND IPR.REFPRO = :REFPRO"), QStringLiteral("REFPRO"), f.referencia.trimmed());
    else
        CondicoesProduto(sql, f);
    // Compared with the plain plan name; a text carrying the deactivated suffix from the lists
    // would find nothing.
    if (f.umPlano && !f.plano.isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("    AND PLA.APEPGT = :APEPGT"), QStringLiteral("APEPGT"), f.plano);
    if (f.porRefBas && !f.refBas.trimmed().isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("    AND IPR.REFBAS = :REFBAS"), QStringLiteral("REFBAS"), f.refBas.trimmed());
    if (!f.marcaInicia.trimmed().isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("    AND MAR.DESMAR LIKE :MARINI"), QStringLiteral("MARINI"), f.marcaInicia + QLatin1Char('%'));
    if (!f.marcaContem.trimmed().isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("    AND MAR.DESMAR LIKE :MARCON"), QStringLiteral("MARCON"),
                               QLatin1Char('%') + f.marcaContem + QLatin1Char('%'));
    // A promotion without a defined branch may hold the branch blank as well as null.
    const bool filial = f.filial && !f.codigoFilial.trimmed().isEmpty();
    // With both ticks the search widens: branch "001" brings its own promotions and those without
    // a branch. The parentheses keep the OR from undoing the other conditions.
    if (filial && f.semFilial)
        sql.AdicionaLinhaValor(QStringLiteral("    AND (COALESCE(TRIM(CPM.FILPRO), '') = '' OR CPM.FILPRO = :FILPRO)"),
                               QStringLiteral("FILPRO"), f.codigoFilial);
    else if (filial)
        sql.AdicionaLinhaValor(QStringLiteral("    AND CPM.FILPRO = :FILPRO"), QStringLiteral("FILPRO"), f.codigoFilial);
    else if (f.semFilial)
        sql.AdicionaLinha(QStringLiteral("    AND COALESCE(TRIM(CPM.FILPRO), '') = ''"));
    // The periods are alternatives to each other, but together they form one condition beside the
    // rest, hence the parentheses.
    if (!f.condicoesValidade.isEmpty())
        sql.AdicionaLinha(QStringLiteral(" AND (") + f.condicoesValidade.join(QStringLiteral(" OR ")) + QStringLiteral(")"));
    // Order 1 sorts by reference; any other value sorts by description, then division and
    // subdivision.
    sql.AdicionaLinha(f.ordem == 1 ? QStringLiteral("ORDER BY IPR.REFPRO,TPR.DESPRE,PLA.APEPGT,CPM.FILPRO")
                                   : QStringLiteral("ORDER BY IPR.DESMAT,IPR.ESPMAT,IPR.ITEDIV,IPR.ITESUB,TPR.DESPRE,PLA.APEPGT,CPM.FILPRO"));
}

void TdmPromocoes::Pesquisa(const TFiltroPromocoes& f)
{
    // Neither the filter check nor the pending changes are looked at here; the caller settles both
    // before searching.
    MontaPesquisa(f);
    quPromocoes->Open();
}

bool TdmPromocoes::AlteracoesPendentes() const
{
    const TZQuery* q = quPromocoes;
    // Covers a row still being typed as well as rows posted but not yet applied. A closed query
    // has nothing pending, and the Active test comes first so that the others are not asked of it.
    return q->Active() && (q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert || q->UpdatesPending());
}

// ------------------------------------------------------------------ lists

void TdmPromocoes::AbreConfiguracao()
{
    qr_CFG->Close();
    qr_CFG->Open();
}

bool TdmPromocoes::ClasseConfigurada(int n) const
{
    // The number goes from 1 to 4, matching the columns of qr_CFG. Before AbreConfiguracao, or
    // with an empty table, no class counts as configured.
    return qr_CFG->Active() && !qr_CFG->IsEmpty() && qr_CFG->FieldByName(QStringLiteral("TAMCL%1").arg(n)).AsInteger() > 0;
}

QString TdmPromocoes::Classe(int n) const
{
    // A class without a name gets a numbered label, such as "2ª Classe".
    if (!ClasseConfigurada(n))
        return QString::number(n) + QString::fromUtf8("ª Classe");
    return qr_CFG->FieldByName(QStringLiteral("CLASS%1").arg(n)).AsString().trimmed();
}

QString TdmPromocoes::NomeProdutor(const QString& filial, const QString& codigo)
{
    qr_Marca->Close();
    qr_Marca->ParamByName(QStringLiteral("FILCLI")).SetAsString(filial);
    qr_Marca->ParamByName(QStringLiteral("CODCLI")).SetAsString(codigo);
    qr_Marca->Open();
    // The name is copied out before the query closes; an unknown producer gives an empty text, not
    // an error.
    const QString nome = qr_Marca->IsEmpty() ? QString() : qr_Marca->FieldByName(QStringLiteral("NOMCLI")).AsString();
    qr_Marca->Close();
    return nome;
}

void TdmPromocoes::AbreListas()
{
    // Closed and opened again so that each call shows the current contents of the tables. The
    // class configuration has its own call.
    for (TZQuery* q : {quPlanoPgto, quTabelaPreco, qr_auxTabpre, qr_UsuarioLancou}) {
        q->Close();
        q->Open();
    }
}

void TdmPromocoes::FechaTudo()
{
    DesanexaFiltroRemovidos();
    if (quPromocoes->Active()) {
        // A row in edit or insert state is abandoned first, and after it the cached updates. Both
        // are lost without a question, so the caller asks through AlteracoesPendentes beforehand.
        if (quPromocoes->State() != TZDataSetState::dsBrowse)
            quPromocoes->Cancel();
        quPromocoes->CancelUpdates();
    }
    for (TZQuery* q : {quPromocoes, quProduto, quTabelaPreco, quValidaTabelaPreco, quPreencheTabelaPreco, quPlanoPgto, qr_auxTabpre,
                       qr_Marca, qr_CFG, qr_UsuarioLancou})
        q->Close();
}
