/*
 * Lays out the cash closing report as three nested levels and connects it to its data.
 * ModeloFechamentoCaixa describes the page: a detail band for each day, holding a subreport of
 * shifts, which in turn holds a subreport of entries. The levels are joined only by pipeline names
 * and key field lists, so the names used in the layout must match those the constructor registers.
 * The constructor wraps the day, shift and entry queries of the data module and opens one further
 * query of its own for the totalisers. The destructor removes the reports before the pipelines
 * they read from.
 */
#include "ZVRFchCx.h"

#include "ZVDFchCx.h"
#include "ZVFDUMMY.h"
#include "ZVRDesigner.h"
#include "ZVRModelo.h"
#include "ZVRRelatorio.h"
#include "ZVUDataSet.h"
#include "ZVURelPipeline.h"

namespace {
using B = TRBTipoBanda;
using T = TRBTipoElemento;
// The part after the semicolon is the form for negative values, so a negative shift difference
// prints with its minus sign.
const QString Dinheiro = QStringLiteral("#,0.00;-#,0.00");

// Adds to ElementoRelatorio the 7-point size shared by this report and the bold flag. It does not
// set y, so an element that belongs lower in its band has y changed by the caller afterwards.
TRBElemento El(T tipo, double x, double largura, const QString& texto, const QString& campo = QString(),
               const QString& formato = QString(), int alinhamento = 0, bool negrito = false)
{
    TRBElemento e = ElementoRelatorio(tipo, x, largura, texto, campo, formato, alinhamento);
    e.tamanho = 7;
    e.negrito = negrito;
    return e;
}

// Column heading in bold. The text goes through UTF-8 because headings such as "Situação" carry
// accents.
TRBElemento Titulo(double x, double largura, const char* texto, int alinhamento = 0)
{
    return El(T::Texto, x, largura, QString::fromUtf8(texto), QString(), QString(), alinhamento, true);
}

// Model for a nested level: one title band and one detail band, without page header or footer,
// since those come from the outer report. Elements in `extra` join the same detail band, which
// then grows from 4.5 to 5.5 so that a subreport placed at y = 5 still starts inside it.
std::shared_ptr<TRBModelo> Nivel(const QVector<TRBElemento>& titulos, const QVector<TRBElemento>& linha,
                                 const QVector<TRBElemento>& extra = {})
{
    auto m = std::make_shared<TRBModelo>();
    m->bandas << BandaRelatorio(B::Titulo, 5, titulos);
    QVector<TRBElemento> detalhe = linha;
    detalhe << extra;
    m->bandas << BandaRelatorio(B::Detalhe, extra.isEmpty() ? 4.5 : 5.5, detalhe);
    return m;
}

// Subreport element whose right edge stays at 190 whatever its indent: x = 6 gives a width of 184,
// x = 10 gives 180. `mestre` and `detalhe` are semicolon lists paired by position, so both need
// the same number of fields in the same order.
TRBElemento Sub(double x, double y, const char* pipeline, const char* mestre, const char* detalhe, std::shared_ptr<TRBModelo> modelo)
{
    TRBElemento s = ElementoRelatorio(T::SubRelatorio, x, 190 - x, QString());
    s.y = y;
    s.pipeline = QString::fromLatin1(pipeline);
    s.campoMestre = QString::fromLatin1(mestre);
    s.campoDetalhe = QString::fromLatin1(detalhe);
    s.modelo = std::move(modelo);
    return s;
}

// The totalisers of every reduction, with their kind and rate named.
class TPipelineTotalizadores : public TZQueryPipeline {
public:
    using TZQueryPipeline::TZQueryPipeline;
    // ALIQUOTA and TIPO are worked out on each read from TOTALI and TIPTOT of the current row, so
    // they follow the query's cursor without any storage. The names are compared without regard to
    // case, and any other field goes straight to the query.
    QVariant Valor(const QString& campo) const override
    {
        if (campo.compare(QLatin1String("ALIQUOTA"), Qt::CaseInsensitive) == 0)
            return NomeAliquota(TZQueryPipeline::Valor(QStringLiteral("TOTALI")).toString());
        if (campo.compare(QLatin1String("TIPO"), Qt::CaseInsensitive) == 0)
            return NomeTipoTotalizador(TZQueryPipeline::Valor(QStringLiteral("TIPTOT")).toString());
        return TZQueryPipeline::Valor(campo);
    }
    // Announces the two calculated fields next to the real columns. A field added to Valor has to
    // be added here as well, or it will not appear in this list.
    QStringList Campos() const override { return TZQueryPipeline::Campos() << QStringLiteral("ALIQUOTA") << QStringLiteral("TIPO"); }
};
} // namespace

// Built from the inside out where nesting demands it: the entries model must exist before the
// shifts model that embeds it, and the shifts model before the day band.
TRBModelo ModeloFechamentoCaixa()
{
    TRBModelo m;
    m.nome = QStringLiteral("Relatório de Fechamento de Caixa");
    m.esquerda = m.direita = m.superior = m.inferior = 6.35;
    QVector<TRBElemento> cabecalho{El(T::Expressao, 0, 120, QStringLiteral("[Geral.NOMEMP]"), QString(), QString(), 0, true),
                                   El(T::Texto, 0, 120, QStringLiteral("Relatório de Fechamento de Caixa"), QString(), QString(), 0, true),
                                   El(T::Expressao, 130, 30, QStringLiteral("Filial: [Geral.CODFIL]")),
                                   El(T::Expressao, 165, 30, QStringLiteral("Página: [PAGE]"), QString(), QString(), 2),
                                   El(T::Campo, 0, 195, QString(), QStringLiteral("Filtros.FILTROS"))};
    // These indexes follow the order of the list above, so inserting an element there shifts them.
    // Elements 0 and 3 stay on the first line. The filter text starts at 10 and is 22 high, ending
    // at 32, just above the column headings at 33.
    cabecalho[1].y = 5;
    cabecalho[2].y = 5;
    cabecalho[4].y = 10;
    cabecalho[4].altura = 22;
    cabecalho[4].multilinha = true;
    // Positions and widths repeat those of the fields in the day band below. A column moved or
    // resized here must be changed there too, or heading and value drift apart.
    const struct {
        double x, largura;
        const char* titulo;
        int alinhamento;
    } colunas[] = {{0, 12, "Filial", 0},          {12, 12, "ECF", 0},          {24, 26, "Data da Operação", 0},
                   {50, 32, "Fechamento", 0},     {82, 18, "Redução Z", 2},    {100, 30, "Total Inicial", 2},
                   {130, 30, "Total Final", 2},   {162, 20, "Situação", 1}};
    for (const auto& c : colunas) {
        TRBElemento t = Titulo(c.x, c.largura, c.titulo, c.alinhamento);
        t.y = 33;
        cabecalho << t;
    }
    m.bandas << BandaRelatorio(B::CabecalhoPagina, 38, cabecalho);

    auto lancamentos = Nivel({Titulo(0, 40, "Origem"), Titulo(40, 45, "Descrição"), Titulo(85, 40, "Meio Pagamento"),
                              Titulo(125, 40, "Valor do Lançamento", 2)},
                             {El(T::Campo, 0, 40, QString(), QStringLiteral("NOMEORIGEM")),
                              El(T::Campo, 40, 45, QString(), QStringLiteral("CX_DES")),
                              El(T::Campo, 85, 40, QString(), QStringLiteral("MEIO_P")),
                              El(T::Campo, 125, 40, QString(), QStringLiteral("VLRLAN"), Dinheiro, 2)});
    // Shifts level. Each shift carries its entries as a subreport, matched on branch and SEQUEN,
    // which have the same names on both sides.
    auto turnos = Nivel({Titulo(0, 32, "Abertura"), Titulo(32, 32, "Fechamento"), Titulo(64, 30, "Usuário"),
                         Titulo(94, 34, "Valor do Fechamento", 2), Titulo(128, 30, "Diferença", 2)},
                        {El(T::Campo, 0, 32, QString(), QStringLiteral("DATABE"), QStringLiteral("dd/MM/yyyy hh:mm")),
                         El(T::Campo, 32, 32, QString(), QStringLiteral("DATFEC"), QStringLiteral("dd/MM/yyyy hh:mm")),
                         El(T::Campo, 64, 30, QString(), QStringLiteral("APEUSU")),
                         El(T::Campo, 94, 34, QString(), QStringLiteral("VLRFEC"), Dinheiro, 2),
                         El(T::Campo, 128, 30, QString(), QStringLiteral("VLRDIF"), Dinheiro, 2)},
                        {Sub(10, 5, "plLancamentos", "CODFIL;SEQUEN", "CODFIL;SEQUEN", lancamentos)});
    // Day level. The link to the shifts pairs fields with different names: NUMECF with CODORI and
    // DATOPE with DATA, while CODFIL matches itself. The subreport starts at 5.5 in a band 6 high,
    // below the day's own values.
    m.bandas << BandaRelatorio(B::Detalhe, 6,
                               {El(T::Campo, 0, 12, QString(), QStringLiteral("CODFIL")),
                                El(T::Campo, 12, 12, QString(), QStringLiteral("NUMECF")),
                                El(T::Campo, 24, 26, QString(), QStringLiteral("DATOPE"), QStringLiteral("dd/MM/yyyy")),
                                El(T::Campo, 50, 32, QString(), QStringLiteral("DATFEC"), QStringLiteral("dd/MM/yyyy hh:mm")),
                                El(T::Campo, 82, 18, QString(), QStringLiteral("CNT_RZ"), QString(), 2),
                                El(T::Campo, 100, 30, QString(), QStringLiteral("GT_INI"), Dinheiro, 2),
                                El(T::Campo, 130, 30, QString(), QStringLiteral("GT_FIM"), Dinheiro, 2),
                                El(T::Campo, 162, 20, QString(), QStringLiteral("DIAFEC"), QString(), 1),
                                Sub(6, 5.5, "plTurnos", "CODFIL;NUMECF;DATOPE", "CODFIL;CODORI;DATA", turnos)});
    TRBElemento versao = El(T::Expressao, 0, 80, QStringLiteral("Zelvar Tarvix - Versão: [Geral.VERSAO]"));
    TRBElemento emitido = El(T::Expressao, 95, 100, QStringLiteral("Emitido em [DATE] às [TIME] por [Geral.APEUSU]"),
                             QString(), QString(), 2);
    m.bandas << BandaRelatorio(B::RodapePagina, 6, {versao, emitido});
    return m;
}

// `dm` must be a valid data module, because its queries and connection are used at once.
TfrmReportFechaCaixa::TfrmReportFechaCaixa(TdmFechaCaixa* dm, QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmReportFechaCaixa"));
    setWindowTitle(QStringLiteral("Relatório de Fechamento de Caixa"));
    // Uses the same connection as the day query. The layout above does not print these rows; they
    // are there for templates that refer to plTotalizadores.
    m_totalizadores = std::make_unique<TZQuery>(dm->QryDias->Connection());
    m_totalizadores->SQL().SetText(QStringLiteral("SELECT * FROM ZV_ECF ORDER BY CODFIL, NUMECF, DATOPE, TIPTOT, TOTALI"));
    m_totalizadores->Open();
    m_dias = std::make_unique<TZQueryPipeline>(dm->QryDias);
    m_turnos = std::make_unique<TZQueryPipeline>(dm->QryRelTurnos);
    m_lancamentos = std::make_unique<TZQueryPipeline>(dm->QryRelLancamentos);
    m_totais = std::make_unique<TPipelineTotalizadores>(m_totalizadores.get());
    rpRelEcf = new TRBReport(this);
    rpRelEcf->setObjectName(QStringLiteral("rpRelEcf"));
    rpRelEcf->Modelo = ModeloFechamentoCaixa();
    // The day rows are registered twice: under the empty name for the main band, whose fields
    // carry no prefix, and as plDias for templates that name the pipeline.
    rpRelEcf->DefinePipeline(QString(), m_dias.get());
    rpRelEcf->DefinePipeline(QStringLiteral("plDias"), m_dias.get());
    rpRelEcf->DefinePipeline(QStringLiteral("plTurnos"), m_turnos.get());
    rpRelEcf->DefinePipeline(QStringLiteral("plLancamentos"), m_lancamentos.get());
    rpRelEcf->DefinePipeline(QStringLiteral("plTotalizadores"), m_totais.get());
    rpRelEcf->DefinePipeline(QStringLiteral("Geral"), ObtemDummy()->dsIDFCFG);
    dsRelEcf = new TRBDesigner(this);
    dsRelEcf->setObjectName(QStringLiteral("dsRelEcf"));
    dsRelEcf->Report = rpRelEcf;
}

TfrmReportFechaCaixa::~TfrmReportFechaCaixa()
{
    // QWidget would delete its children only after this class's members are gone, leaving the
    // reports with pointers to destroyed pipelines. Deleting them here keeps the pipelines alive
    // until the reports are finished. findChildren returns its own list, so the deletions do not
    // disturb the loop.
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}
