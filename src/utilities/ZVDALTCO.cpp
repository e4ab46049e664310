/*
 * Searches the configuration change log through one shared data module. CriaDmAltConf makes the
 * module on first use, and Pesquisa rebuilds the query from the filled filters and opens it,
 * leaving the result in qrDin_AltConf for the caller to read.
 */
#include "ZVDALTCO.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

#include <QDateTime>

TdmAltConf* dmAltConf = nullptr;

// Later calls return the same instance. It has no parent, and its destructor resets the pointer,
// so a call after deletion builds a new one.
TdmAltConf* CriaDmAltConf()
{
    if (!dmAltConf)
        dmAltConf = new TdmAltConf();
    return dmAltConf;
}

static TRegistraCriacaoInicial s_registro(900, "dmAltConf", [](QObject*) -> QObject* { return CriaDmAltConf(); });

namespace {
inline QString N(const char* t) { return QString::fromUtf8(t); }
}  // namespace

// An empty result tells Pesquisa to add no condition. "ab" gives "AB%", or "%AB%" when contem is
// true.
QString PadraoAlteracao(const QString& texto, bool contem)
{
    const QString t = texto.trimmed().toUpper();
    if (t.isEmpty())
        return QString();
    return contem ? N("%") + t + N("%") : t + N("%");
}

TdmAltConf::TdmAltConf(QObject* owner) : QObject(owner)
{
    setObjectName(N("dmAltConf"));
    // Parented to the module, which deletes it.
    qrDin_AltConf = new TZQuery(nullptr, this);
    qrDin_AltConf->Name = N("qrDin_AltConf");
}

TdmAltConf::~TdmAltConf()
{
    // Destroying some other instance leaves the shared pointer alone.
    if (dmAltConf == this)
        dmAltConf = nullptr;
}

void TdmAltConf::Pesquisa(const TFiltroAlteracoes& f)
{
    qrDin_AltConf->Close();
    TSqlAdd s(qrDin_AltConf);
    s.AdicionaLinha(N("SELECT CFG.CODTAB, CFG.TABELA, CFG.DATOPE, CFG.FILUSU, CFG.CODUSU, CFG.DE, CFG.PARA, CFG.COLUNA, CFG.OPERAD,"));
    s.AdicionaLinha(N("       XID.USEROS, XID.NOMMAQ, XID.VERBAS, XID.VERSIS, XID.NOMSIS, USU.APEUSU, USU.NOMUSU,"));
    s.AdicionaLinha(N("       CASE CFG.OPERAD WHEN 'A' THEN 'ALTERAÇÃO' WHEN 'E' THEN 'EXCLUSÃO' WHEN 'I' THEN 'INCLUSÃO' END AS OPERACAO"));
    s.AdicionaLinha(N("  FROM TL_CFG CFG"));
    // The left joins keep changes whose session or user is not found. A filter on a USU or XID
    // column still drops them, since a comparison with NULL is not true.
    s.AdicionaLinha(N("  LEFT JOIN ZV_UID XID ON CFG.CODUID = XID.CODUID"));
    s.AdicionaLinha(N("  LEFT JOIN ZV_USU USU ON CFG.FILUSU = USU.FILUSU AND CFG.CODUSU = USU.CODUSU"));
    // Always true, so each filter below can start with AND whichever others are present.
    s.AdicionaLinha(N(" WHERE 1 = 1"));
    if (!f.usuario.trimmed().isEmpty())
        s.AdicionaLinhaValor(N("   AND USU.APEUSU = :APEUSU"), N("APEUSU"), f.usuario.trimmed());
    if (f.inicial.isValid())
        s.AdicionaLinhaValor(N("   AND CFG.DATOPE >= :DATINI"), N("DATINI"), QDateTime(f.inicial, QTime(0, 0, 0)));
    // The last second of the day is used so that changes made during the final date are included;
    // midnight would leave them out.
    if (f.final.isValid())
        s.AdicionaLinhaValor(N("   AND CFG.DATOPE <= :DATFIM"), N("DATFIM"), QDateTime(f.final, QTime(23, 59, 59)));
    if (!f.tabela.trimmed().isEmpty())
        s.AdicionaLinhaValor(N("   AND CFG.TABELA = :TABELA"), N("TABELA"), f.tabela.trimmed().toUpper());
    // Pairs each column with its "starts with" and "contains" texts. Both may be filled and then
    // both must match, hence a separate parameter name for each. The texts are references into f,
    // which outlives the table.
    const struct {
        const char* coluna;
        const QString& texto;
        bool contem;
        const char* parametro;
    } textos[] = {
        {"CFG.DE", f.deInicia, false, "DEINI"},           {"CFG.DE", f.deContem, true, "DECON"},
        {"CFG.PARA", f.paraInicia, false, "PARAINI"},     {"CFG.PARA", f.paraContem, true, "PARACON"},
        {"CFG.COLUNA", f.colunaInicia, false, "COLINI"},  {"CFG.COLUNA", f.colunaContem, true, "COLCON"},
        {"XID.USEROS", f.usuarioSOInicia, false, "SOINI"}, {"XID.USEROS", f.usuarioSOContem, true, "SOCON"},
        {"XID.NOMMAQ", f.maquinaInicia, false, "MAQINI"}, {"XID.NOMMAQ", f.maquinaContem, true, "MAQCON"},
        {"XID.VERSIS", f.versaoInicia, false, "VERINI"},  {"XID.VERSIS", f.versaoContem, true, "VERCON"},
    };
    for (const auto& t : textos) {
        const QString padrao = PadraoAlteracao(t.texto, t.contem);
        if (!padrao.isEmpty())
            s.AdicionaLinhaValor(QStringLiteral("   AND UPPER(TRIM(%1)) LIKE CAST(:%2 AS VARCHAR)").arg(N(t.coluna), N(t.parametro)),
                                 N(t.parametro), padrao);
    }
    if (!f.operacao.trimmed().isEmpty())
        s.AdicionaLinhaValor(N("   AND UPPER(TRIM(CFG.OPERAD)) = :OPERAD"), N("OPERAD"), f.operacao.trimmed().toUpper());
    s.AdicionaLinha(N(" ORDER BY CFG.DATOPE"));
    qrDin_AltConf->Open();
}
