/*
 * Builds the statements of three independent searches, over registered clients, questionnaires and
 * questions, and keeps one data module with one query for each. The statement builders do not
 * touch the modules: the caller passes a TSqlAdd and the filters, and an empty text or invalid
 * date adds no condition. The three modules follow the same pattern, with a global pointer filled
 * on first request and cleared by the destructor.
 */
#include "ZVDLCREG.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

TdmAchaRegistro* dmAchaRegistro = nullptr;
TdmAchaQue* dmAchaQue = nullptr;
TdmAchaPergunta* dmAchaPergunta = nullptr;

TdmAchaRegistro* CriaDmAchaRegistro()
{
    // The instance gets no parent and is reused by later calls, until its destructor resets the
    // pointer.
    if (!dmAchaRegistro)
        dmAchaRegistro = new TdmAchaRegistro();
    return dmAchaRegistro;
}

TdmAchaQue* CriaDmAchaQue()
{
    if (!dmAchaQue)
        dmAchaQue = new TdmAchaQue();
    return dmAchaQue;
}

TdmAchaPergunta* CriaDmAchaPergunta()
{
    if (!dmAchaPergunta)
        dmAchaPergunta = new TdmAchaPergunta();
    return dmAchaPergunta;
}

// Each lambda ignores the object it is given and returns the shared instance of its module.
static TRegistraCriacaoInicial s_reg(326, "dmAchaRegistro", [](QObject*) -> QObject* { return CriaDmAchaRegistro(); });
static TRegistraCriacaoInicial s_que(326, "dmAchaQue", [](QObject*) -> QObject* { return CriaDmAchaQue(); });
static TRegistraCriacaoInicial s_per(326, "dmAchaPergunta", [](QObject*) -> QObject* { return CriaDmAchaPergunta(); });

namespace {
QString Inicia(const QString& t) { return t + QStringLiteral("%"); }
QString Contem(const QString& t) { return QStringLiteral("%") + t + QStringLiteral("%"); }

// A null connection falls back to ConexaoPadrao(). The module is passed as the owner of the query,
// so the callers do not delete it.
TZQuery* NovaConsulta(QObject* dono, TZConnection* conexao, const char* nome)
{
    auto* q = new TZQuery(conexao ? conexao : ConexaoPadrao(), dono);
    q->Name = QString::fromLatin1(nome);
    return q;
}
} // namespace

void MontaSqlRegistros(TSqlAdd& sql, const TFiltroRegistro& f)
{
    sql.AdicionaLinha(QStringLiteral(" SELECT *"));
    sql.AdicionaLinha(QStringLiteral("   FROM ZV_CLI CLI INNER JOIN ZV_REG REG ON REG.FILCLI = CLI.FILCLI"));
    sql.AdicionaLinha(QStringLiteral("AND REG.CODCLI = CLI.CODCLI"));
    sql.AdicionaLinha(QStringLiteral(" WHERE 1=1"));
    // The pattern is built even for an empty text, where it would be a bare "%"; the emptiness
    // test beside it is what keeps that line out. Filling both the "starts with" and the
    // "contains" text requires a name to match both.
    sql.AdicionaFormatoSql(QStringLiteral("   AND CLI.NOMCLI LIKE '%s'"), !f.nomeInicia.isEmpty(), {Inicia(f.nomeInicia)});
    sql.AdicionaFormatoSql(QStringLiteral("   AND CLI.NOMCLI LIKE '%s'"), !f.nomeContem.isEmpty(), {Contem(f.nomeContem)});
    sql.AdicionaFormatoSql(QStringLiteral("   AND CLI.ULTNOM LIKE '%s'"), !f.sobreInicia.isEmpty(), {Inicia(f.sobreInicia)});
    sql.AdicionaFormatoSql(QStringLiteral("   AND CLI.ULTNOM LIKE '%s'"), !f.sobreContem.isEmpty(), {Contem(f.sobreContem)});
    // The document gets no wildcard, so it has to match in full unless the text itself carries a
    // "%".
    sql.AdicionaFormatoSql(QStringLiteral("   AND CLI.NUMDOC LIKE '%s'"), !f.documento.isEmpty(), {f.documento});
    sql.AdicionaLinha(QStringLiteral("ORDER BY NOMCLI, ULTNOM, NUMDOC "));
}

void MontaSqlQuestionarios(TSqlAdd& sql, const TFiltroQuestionario& f)
{
    sql.AdicionaLinha(QStringLiteral("SELECT FILQUE, CODQUE, TITQUE, DATINI, DATFIM, ATU_EM "));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_QUE"));
    sql.AdicionaLinha(QStringLiteral(" WHERE 1=1"));
    // The column is turned to capitals but the text is not, so the caller must pass it in capitals
    // for it to match.
    sql.AdicionaFormatoSql(QStringLiteral("   AND UPPER(TITQUE) LIKE '%s'"), !f.inicia.isEmpty(), {Inicia(f.inicia)});
    sql.AdicionaFormatoSql(QStringLiteral("   AND UPPER(TITQUE) LIKE '%s'"), !f.contem.isEmpty(), {Contem(f.contem)});
    // The time goes after a blank: glued to the year ("01/01/202600:00:00") PostgreSQL
    // refuses the text.
    sql.AdicionaFormatoSql(QStringLiteral("   AND DATINI >= TO_DATE( '%s' , 'DD/MM/YYYY HH24:MI:SS')"), f.inicio.isValid(),
                           {f.inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 00:00:00")});
    // The limit is the last second of the chosen day: for 05/03/2026 it is '05/03/2026 23:59:59',
    // which keeps questionnaires that end during that day. The whole period has to lie inside the
    // two limits, not just overlap them.
    sql.AdicionaFormatoSql(QStringLiteral("   AND DATFIM <= TO_DATE( '%s' , 'DD/MM/YYYY HH24:MI:SS')"), f.fim.isValid(),
                           {f.fim.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 23:59:59")});
    sql.AdicionaLinha(QStringLiteral(" ORDER BY TITQUE"));
}

void MontaSqlPerguntas(TSqlAdd& sql, const TFiltroPergunta& f)
{
    sql.AdicionaLinha(QStringLiteral("SELECT DISTINCT FILPER,CODPER,TITPER,MSGPER,OBSPER"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_PER"));
    sql.AdicionaLinha(QStringLiteral(" WHERE 1=1"));
    // Each row pairs a column with its "starts with" and "contains" texts. The pointers refer to
    // strings inside f, which outlives the table, so nothing is copied.
    const std::pair<const char*, std::pair<const QString*, const QString*>> colunas[] = {
        {"   AND UPPER(TITPER) LIKE '%s'", {&f.titInicia, &f.titContem}},
        {"   AND UPPER(MSGPER) LIKE '%s'", {&f.perInicia, &f.perContem}},
        {"   AND UPPER(OBSPER) LIKE '%s'", {&f.comInicia, &f.comContem}},
    };
    // Up to six conditions come out of this loop, all joined by AND. As with the questionnaires,
    // the texts are expected in capitals.
    for (const auto& [linha, textos] : colunas) {
        const QString l = QString::fromLatin1(linha);
        sql.AdicionaFormatoSql(l, !textos.first->isEmpty(), {Inicia(*textos.first)});
        sql.AdicionaFormatoSql(l, !textos.second->isEmpty(), {Contem(*textos.second)});
    }
    sql.AdicionaLinha(QStringLiteral(" ORDER BY TITPER"));
}

TdmAchaRegistro::TdmAchaRegistro(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmAchaRegistro"));
    Registro = NovaConsulta(this, conexao, "Registro");
}

TdmAchaRegistro::~TdmAchaRegistro()
{
    // The comparison protects the shared instance when another TdmAchaRegistro, built directly, is
    // destroyed; the other two destructors do the same for their own pointers.
    if (dmAchaRegistro == this)
        dmAchaRegistro = nullptr;
}

TdmAchaQue::TdmAchaQue(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmAchaQue"));
    PesquisaQue = NovaConsulta(this, conexao, "PesquisaQue");
}

TdmAchaQue::~TdmAchaQue()
{
    if (dmAchaQue == this)
        dmAchaQue = nullptr;
}

TdmAchaPergunta::TdmAchaPergunta(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmAchaPergunta"));
    Pergunta = NovaConsulta(this, conexao, "Pergunta");
}

TdmAchaPergunta::~TdmAchaPergunta()
{
    if (dmAchaPergunta == this)
        dmAchaPergunta = nullptr;
}
