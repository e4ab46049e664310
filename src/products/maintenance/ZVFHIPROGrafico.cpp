/*
 * Turns the stock movements of one item into bar and line charts, on screen and on paper.
 * MontaGraficos writes two SQL statements into the data module's qrDin_Grafico and qrDin_Giro and
 * opens them; the rows are then copied into Qt Charts series, one category per row. The two open
 * datasets are the shared state: a change of format or measure, and printing, read them again
 * without a new query. The branch, stock kind and presentation filters therefore take effect only
 * when MontaGraficos runs again. Printing draws separate charts from the same datasets and hands
 * them to a report as PNG pictures.
 */
#include "ZVFHIPROGrafico.h"

#include "ZVDDOMIN.h"
#include "ZVDHIPRO.h"
#include "ZVFRELAT.h"
#include "ZVRModelo.h"
#include "ZVRPipeline.h"
#include "ZVRRelatorio.h"
#include "ZVUDataSet.h"
#include "ZVUFrmMsg.h"
#include "ZVUMensagem.h"
#include "ZVUSQLAD.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace {
QString U(const char* t) { return QString::fromUtf8(t); }

// Both hooks are global to the process, so setting one affects the charts of every window. While a
// hook is empty, Imprime and CopiasImpressao use the real printer test and the real print dialog.
std::function<bool()> g_testeImpressora;
std::function<bool(QPrinter&)> g_configuraImpressora;

// Notebook pages.
enum { PaginaBarras = 0, PaginaLinhas = 1, PaginaGiroBar = 2, PaginaGiroLin = 3 };

// The period of a row: its label and its sort key, by the presentation chosen.
struct TPeriodo {
    // These are TO_CHAR masks, not finished texts. They stay empty for the weekly presentation,
    // whose label and key are computed by fixed SQL expressions instead.
    QString titulo, grupo;
    bool semanal = false;
};
// Receives the index of ComboApresentacao. Whatever is neither weekly nor daily, including -1 for
// no selection, is treated as monthly.
TPeriodo Periodo(int apresentacao)
{
    switch (apresentacao) {
    case TGraficoHisPro::ApresentacaoSemanal:
        return {QString(), QString(), true};
    case TGraficoHisPro::ApresentacaoDiaria:
        return {QStringLiteral("DD/MM/YYYY"), QStringLiteral("YYYYMMDD"), false};
    default:
        // The label and the key differ because the key is sorted as text: 202312 comes before
        // 202401, whereas month names would sort alphabetically.
        return {QStringLiteral("MON/YYYY"), QStringLiteral("YYYYMM"), false};
    }
}

// The lines that name the period of a movement (label and sort key) in the inner statements.
void AdicionaPeriodo(TSqlAdd& sql, const TPeriodo& p)
{
    // Exactly one pair of label and key is written, either from the masks or from the weekly
    // expressions. The text ends in a comma, so the caller must go on with further columns.
    sql.AdicionaFormato(QStringLiteral("SELECT TO_CHAR( MOV.DATMOV, '%s' ) AS TITULO,"), !p.semanal, {p.titulo});
    sql.AdicionaFormato(QStringLiteral("TO_CHAR( MOV.DATMOV, '%s') AS GRUPO,"), !p.semanal, {p.grupo});
    // Subtracts the day number of the week and adds 1 for the first day, or 7 for the last. With
    // weeks numbered from Sunday = 1, Wednesday 10/01/2024 has day number 4, giving -3 and +3
    // days: "07/01 à 13/01/2024". The min() is needed because the weekly GROUP BY holds the key
    // but not the label.
    sql.AdicionaLinhaSe(QStringLiteral("SELECT min(TO_CHAR(ADD_DAY(MOV.DATMOV,-TO_NUMBER(TO_CHAR(MOV.DATMOV,'D'))+1),'DD/MM')||"),
                        p.semanal);
    sql.AdicionaLinhaSe(U("' à '||TO_CHAR(ADD_DAY(MOV.DATMOV,-TO_NUMBER(TO_CHAR(MOV.DATMOV,'D'))+7),'DD/MM/YYYY')) AS TITULO,"),
                        p.semanal);
    // The same expression stands in the GROUP BY of AdicionaFiltroMovimento; the two must be
    // changed together or the database rejects the column as not grouped.
    sql.AdicionaLinhaSe(QStringLiteral("TO_CHAR( ADD_DAY(MOV.DATMOV,PrimeiroDiaAno(MOV.DATMOV)), 'YYYYWW') AS GRUPO,"), p.semanal);
}

// FROM, WHERE and the period's GROUP BY lines shared by both statements.
struct TFiltroMovimento {
    // The branch list is ready SQL for the IN clause, as ListaFiliais returns it: quoted codes
    // separated by commas, or NULL. The other codes are plain values that get their quotes in the
    // statement.
    QString filiais, filmat, codmat;
    int codcor = 0, codtam = 0;
    // When false, estoque is ignored and the movements of all stock kinds are added together.
    bool porEstoque = false;
    QString estoque;
    QDate inicio, fim;
};
// Goes after the inner column list. It leaves the GROUP BY open with a trailing comma, so the
// caller must finish it with the columns it selected without an aggregate.
void AdicionaFiltroMovimento(TSqlAdd& sql, const TFiltroMovimento& f, const TPeriodo& p)
{
    sql.AdicionaLinha(QStringLiteral("FROM TR_MOV MOV INNER JOIN TD_MUL MUL ON MOV.CODMUL = MUL.CODTAB"));
    sql.AdicionaFormato(QStringLiteral("WHERE MOV.CODFIL IN ( %s )"), true, {f.filiais});
    sql.AdicionaFormatoSql(QStringLiteral("AND MOV.FILMAT = '%s'"), true, {f.filmat});
    sql.AdicionaFormatoSql(QStringLiteral("AND MOV.CODMAT = '%s'"), true, {f.codmat});
    sql.AdicionaFormatoSql(QStringLiteral("AND MOV.CODCOR = '%s'"), true, {QString::number(f.codcor)});
    sql.AdicionaFormatoSql(QStringLiteral("AND MOV.CODTAM = '%s'"), true, {QString::number(f.codtam)});
    sql.AdicionaFormatoSql(QStringLiteral("AND MOV.CODMUL = '%s'"), f.porEstoque, {f.estoque});
    sql.AdicionaFormato(QStringLiteral("AND MOV.DATMOV BETWEEN TO_DATE('%s','DD/MM/YYYY') AND TO_DATE('%s','DD/MM/YYYY')"), true,
                        {f.inicio.toString(QStringLiteral("dd/MM/yyyy")), f.fim.toString(QStringLiteral("dd/MM/yyyy"))});
    sql.AdicionaFormato(QStringLiteral("GROUP BY TO_CHAR( MOV.DATMOV, '%s' ), TO_CHAR( MOV.DATMOV, '%s'),"), !p.semanal,
                        {p.titulo, p.grupo});
    sql.AdicionaLinhaSe(QStringLiteral("GROUP BY TO_CHAR( ADD_DAY(MOV.DATMOV,PrimeiroDiaAno(MOV.DATMOV)), 'YYYYWW'),"), p.semanal);
}

// A category axis keeps each label once: a label met again gets its number of occurrence,
// so that every row keeps its own bar.
QStringList RotulosUnicos(const QStringList& rotulos)
{
    // The turnover statement can return several rows for one period. Labels JAN/2024, JAN/2024,
    // FEV/2024 become JAN/2024, JAN/2024 (2), FEV/2024; if the second were dropped, the later bars
    // would stand over the wrong labels.
    QStringList unicos;
    QHash<QString, int> vistos;
    for (const QString& r : rotulos) {
        const int n = ++vistos[r];
        unicos << (n == 1 ? r : QStringLiteral("%1 (%2)").arg(r).arg(n));
    }
    return unicos;
}

// The column values and labels of every row of a dataset.
QList<double> Valores(TZQuery* q, const QString& campo)
{
    // A null or closed dataset, or a column it lacks, gives an empty list rather than an error, so
    // charts can be drawn before any search. Row order is kept, which lets position i here match
    // position i in Rotulos.
    QList<double> v;
    const int c = q && q->Active() ? q->IndiceCampo(campo) : -1;
    if (c < 0)
        return v;
    for (int i = 0; i < q->RecordCount(); ++i)
        v << q->ValorLinha(i, c).toDouble();
    return v;
}
QStringList Rotulos(TZQuery* q)
{
    QStringList r;
    const int c = q && q->Active() ? q->IndiceCampo(QStringLiteral("TITULO")) : -1;
    if (c < 0)
        return r;
    for (int i = 0; i < q->RecordCount(); ++i)
        r << q->ValorLinha(i, c).toString();
    return r;
}

// Gives each chart exactly one category axis below and one value axis at the left. EixoX, EixoY
// and AjustaEixos depend on that pair and on those types.
QChart* NovoGrafico(const QString& titulo)
{
    auto* chart = new QChart;
    chart->setTitle(titulo);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // A light plot area, so that the white series stay visible.
    chart->setPlotAreaBackgroundBrush(QColor(236, 236, 236));
    chart->setPlotAreaBackgroundVisible(true);
    auto* x = new QBarCategoryAxis(chart);
    auto* y = new QValueAxis(chart);
    y->setLabelFormat(QStringLiteral("%.2f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    return chart;
}
// The cast is unchecked, so both accessors are only for charts made by NovoGrafico.
QBarCategoryAxis* EixoX(QChart* c) { return static_cast<QBarCategoryAxis*>(c->axes(Qt::Horizontal).value(0)); }
QValueAxis* EixoY(QChart* c) { return static_cast<QValueAxis*>(c->axes(Qt::Vertical).value(0)); }

// The series has to be in the chart before an axis can be attached to it. From then on the chart
// owns the series.
void Anexa(QChart* c, QAbstractSeries* s)
{
    c->addSeries(s);
    s->attachAxis(EixoX(c));
    s->attachAxis(EixoY(c));
}
QBarSet* NovaBarra(QBarSeries* serie, const QString& titulo, const QColor& cor)
{
    auto* b = new QBarSet(titulo);
    b->setColor(cor);
    b->setBorderColor(Qt::darkGray);
    // The series takes ownership of the set, and the order of these calls is the order of the bars
    // within a category.
    serie->append(b);
    return b;
}
QLineSeries* NovaLinha(QChart* c, const QString& titulo, const QColor& cor)
{
    auto* l = new QLineSeries;
    l->setName(titulo);
    QPen pen(cor);
    pen.setWidth(2);
    l->setPen(pen);
    l->setPointsVisible(true);
    Anexa(c, l);
    return l;
}

// Replaces the values but keeps the set itself, so its colour, its legend entry and the pointer
// held by the caller stay valid. An empty list leaves no bars.
void DefineBarras(QBarSet* b, const QList<double>& v)
{
    b->remove(0, b->count());
    b->append(v);
}
// The row number serves as the x value because a category axis centres category i on i: the values
// 5 and 8 become the points (0, 5) and (1, 8), right over the first two labels.
void DefineLinha(QLineSeries* l, const QList<double>& v)
{
    QList<QPointF> pontos;
    for (int i = 0; i < v.size(); ++i)
        pontos << QPointF(i, v[i]);
    l->replace(pontos);
}

// The category labels and a value range that holds every visible value (and zero). A left
// axis given a step (the turnover charts: 0.05) keeps its ticks on multiples of the step.
void AjustaEixos(QChart* c, const QStringList& rotulos, const QList<QList<double>>& series, double passo = 0)
{
    QBarCategoryAxis* x = EixoX(c);
    x->clear();
    x->append(RotulosUnicos(rotulos));
    // Without rows there is no first or last label to use as a range, so the axis is left empty.
    if (!rotulos.isEmpty())
        x->setRange(x->at(0), x->at(x->count() - 1));
    // Starting both limits at 0 is what keeps zero in the range: values from 40 to 90 give 0 to
    // 90, and values from -30 to -10 give -30 to 0.
    double minimo = 0, maximo = 0;
    for (const QList<double>& s : series)
        for (double v : s) {
            minimo = qMin(minimo, v);
            maximo = qMax(maximo, v);
        }
    // With no rows, or with zeros only, the range would have no height. It is opened to one step,
    // or to 1 on an axis without a step.
    if (maximo - minimo < 1e-9)
        maximo = minimo + (passo > 0 ? passo : 1);
    QValueAxis* y = EixoY(c);
    if (passo > 0) {
        // At most about ten ticks: the step grows by whole multiples of the given one.
        const double passos = std::ceil((maximo - minimo) / passo);
        // For example, values up to 1.23 with a step of 0.05 need 25 steps; 25 / 10 rounds up to a
        // scale of 3, so the interval is 0.15. Below ten steps the scale stays at 1 and the given
        // step is used as it is.
        const double escala = qMax(1.0, std::ceil(passos / 10));
        const double intervalo = passo * escala;
        y->setTickType(QValueAxis::TicksDynamic);
        y->setTickAnchor(0);
        y->setTickInterval(intervalo);
        // Both ends are rounded outwards to a multiple of the interval, so that they fall on ticks
        // counted from the anchor at 0. With an interval of 0.15, a maximum of 1.23 becomes 1.35.
        y->setRange(std::floor(minimo / intervalo) * intervalo, std::ceil(maximo / intervalo) * intervalo);
    } else {
        // Leaves 5% of the maximum free above the highest value, for example 210 for 200, before
        // Qt widens the range to round numbers and chooses the ticks.
        y->setRange(minimo, maximo * 1.05);
        y->applyNiceNumbers();
    }
}

// ---------------------------------------------------------------------------------------
// Print forms: the page header with the item and its three charts.

// The chart drawn at twice its size in pixels, so that it stays sharp once the page scales
// it to the width of the paper.
QByteArray ImagemGrafico(QChart* chart, const QSize& tamanho)
{
    // The view takes ownership of the chart and destroys it on return, so the caller must not use
    // the chart after this call.
    QChartView view(chart);
    view.setRenderHint(QPainter::Antialiasing);
    // The view has to be shown for the chart to be laid out at the requested size; this attribute
    // lets that happen without a window appearing on the screen.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(tamanho);
    view.show();
    QImage imagem(tamanho * 2, QImage::Format_ARGB32);
    imagem.fill(Qt::white);
    {
        // The view's scene scaled onto the whole picture.
        QPainter p(&imagem);
        p.setRenderHint(QPainter::Antialiasing);
        view.render(&p, QRectF(imagem.rect()), view.viewport()->rect());
    }
    // The painter ended with the block above, so the picture is complete before it is encoded.
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    imagem.save(&b, "PNG");
    return png;
}

// One print chart: two series (or one) over the period labels, bars or lines.
QByteArray GraficoImpressao(bool barras, const QStringList& rotulos, const QList<std::pair<QString, QList<double>>>& series,
                            const QList<QColor>& cores, double passo = 0)
{
    // A chart made only for this picture, so printing does not disturb the series on the screen.
    // It is deleted inside ImagemGrafico.
    auto* chart = NovoGrafico(QString());
    QList<QList<double>> valores;
    if (barras) {
        // All bar sets share one series so that the bars of a period stand side by side, whereas
        // each line below needs a series of its own. In both cases cores must hold at least as
        // many colours as there are series.
        auto* s = new QBarSeries;
        for (int i = 0; i < series.size(); ++i)
            DefineBarras(NovaBarra(s, series[i].first, cores[i]), series[i].second);
        Anexa(chart, s);
    }
    for (int i = 0; i < series.size(); ++i) {
        if (!barras) {
            QLineSeries* l = NovaLinha(chart, series[i].first, cores[i]);
            QPen pen = l->pen();
            pen.setWidth(3);
            l->setPen(pen);
            DefineLinha(l, series[i].second);
        }
        // Collected for bars and lines alike, because the value axis must cover all the series
        // together.
        valores << series[i].second;
    }
    EixoX(chart)->setLabelsAngle(-90);
    AjustaEixos(chart, rotulos, valores, passo);
    // The proportion of 1000 by 370 (2.70) nearly equals that of the report's image element, 190
    // by 70 (2.71). Change the two together to keep the charts from being distorted.
    return ImagemGrafico(chart, QSize(1000, 370));
}

// Holds one print job: a report whose only band is a page header, and a pipeline with the single
// row that the band reads. Prepara must be called before the preview runs, since the constructor
// leaves the pipeline without a row.
class TFrmimpGrafico : public QWidget {
public:
    TFrmimpGrafico(bool barras) : m_barras(barras)
    {
        setObjectName(barras ? QStringLiteral("FrmimpBar") : QStringLiteral("FrmimpLin"));
        setWindowTitle(barras ? U("Imprime Gráficos de Barras") : U("Imprime Gráficos de Linhas"));
        Relatorio = new TRBReport(this);
        Relatorio->setObjectName(barras ? QStringLiteral("QuickcharBar") : QStringLiteral("Quickcharlin"));
        // The column order is a contract with Prepara, which adds its values by position: the
        // eight texts first, then the three pictures.
        m_cabecalho = std::make_unique<TRBMemPipeline>(
            QStringList{QStringLiteral("REFERENCIA"), QStringLiteral("DATA"), QStringLiteral("DESMAT"), QStringLiteral("ESPMAT"),
                        QStringLiteral("NOMDIV"), QStringLiteral("ITEDIV"), QStringLiteral("NOMSUB"), QStringLiteral("ITESUB"),
                        QStringLiteral("VALORES"), QStringLiteral("QUANTIDADES"), QStringLiteral("GIRO")});
        // The report gets a plain pointer and m_cabecalho keeps the ownership, which is why the
        // destructor has to follow a fixed order.
        Relatorio->DefinePipeline(QString(), m_cabecalho.get());
        // Has to come after setWindowTitle, because the model takes its name from the window
        // title.
        Relatorio->Modelo = Modelo();
    }
    // Members are destroyed before the QWidget base deletes its children. Left to that order, the
    // report would outlive the pipeline it points to, so it is deleted here by hand.
    ~TFrmimpGrafico() override
    {
        // The report goes before the pipeline it reads.
        for (TRBReport* r : findChildren<TRBReport*>())
            delete r;
    }

    // The item's texts (division and subdivision captions already trimmed and followed by ":")
    // and the three charts from the chart datasets.
    void Prepara(const QVariantList& textos, TZQuery* grafico, TZQuery* giro)
    {
        // Closed datasets do not stop the print: they only give charts without labels or values.
        const QStringList rotulos = Rotulos(grafico);
        const QList<QColor> cores{Qt::blue, Qt::red};
        QVariantList linha = textos;
        linha << GraficoImpressao(m_barras, rotulos,
                                  {{QStringLiteral("Vendas"), Valores(grafico, QStringLiteral("VLRVEN"))},
                                   {QStringLiteral("Compras"), Valores(grafico, QStringLiteral("VLRCOM"))}},
                                  cores);
        linha << GraficoImpressao(m_barras, rotulos,
                                  {{QStringLiteral("Vendas"), Valores(grafico, QStringLiteral("QTDVEN"))},
                                   {QStringLiteral("Compras"), Valores(grafico, QStringLiteral("QTDCOM"))}},
                                  cores);
        // The turnover needs labels from its own dataset, because its rows need not match those of
        // the movement dataset in number.
        linha << GraficoImpressao(m_barras, Rotulos(giro),
                                  {{QStringLiteral("Giro de Estoque"), Valores(giro, QStringLiteral("VLRGIR"))}}, {Qt::blue}, 0.05);
        // Clearing first keeps the pipeline at one row even if Prepara is called again on the same
        // form.
        m_cabecalho->Limpa();
        m_cabecalho->AdicionaLinha(linha);
    }

    TRBReport* Relatorio;

private:
    static TRBElemento Texto(double x, double y, double largura, const QString& texto, bool negrito = true)
    {
        TRBElemento e = ElementoRelatorio(TRBTipoElemento::Texto, x, largura, texto);
        e.y = y;
        e.negrito = negrito;
        return e;
    }
    // The field name must be one of the pipeline columns listed in the constructor.
    static TRBElemento Campo(double x, double y, double largura, const QString& campo)
    {
        TRBElemento e = ElementoRelatorio(TRBTipoElemento::Campo, x, largura, QString(), campo);
        e.y = y;
        return e;
    }
    static TRBElemento Imagem(double y, const QString& campo)
    {
        TRBElemento e = ElementoRelatorio(TRBTipoElemento::Imagem, 0, 190, QString(), campo);
        e.y = y;
        e.altura = 70;
        return e;
    }
    // Puts the whole page into one header band, 26 + 3 * 77 = 257 high: the item's texts and a
    // rule at the top, then three equal blocks, each with a caption and a picture.
    TRBModelo Modelo() const
    {
        TRBModelo m;
        m.nome = windowTitle();
        QVector<TRBElemento> e{Texto(0, 0.5, 28, U("Referência:")), Campo(28, 0.5, 60, QStringLiteral("REFERENCIA")),
                               Texto(140, 0.5, 12, QStringLiteral("Data:")), Campo(152, 0.5, 38, QStringLiteral("DATA")),
                               Texto(0, 6.5, 28, U("Descrição:")), Campo(28, 6.5, 162, QStringLiteral("DESMAT")),
                               Texto(0, 12.5, 28, U("Especificação:")), Campo(28, 12.5, 162, QStringLiteral("ESPMAT")),
                               Campo(0, 18.5, 28, QStringLiteral("NOMDIV")), Campo(28, 18.5, 67, QStringLiteral("ITEDIV")),
                               Campo(95, 18.5, 28, QStringLiteral("NOMSUB")), Campo(123, 18.5, 67, QStringLiteral("ITESUB"))};
        // Positions 8 and 10 are the NOMDIV and NOMSUB fields, captions that come from the data
        // and are set bold like the fixed ones. An element inserted before them shifts these
        // indexes.
        e[8].negrito = e[10].negrito = true;
        TRBElemento linha = ElementoRelatorio(TRBTipoElemento::Linha, 0, 190, QString());
        linha.y = 24.5;
        linha.altura = 0;
        e << linha;
        const double topo = 26;
        const QStringList titulos{QStringLiteral("Valores:"), QStringLiteral("Quantidades:"), QStringLiteral("Giro:")};
        const QStringList campos{QStringLiteral("VALORES"), QStringLiteral("QUANTIDADES"), QStringLiteral("GIRO")};
        // Block i starts at 26 + 77 * i. For i = 1 the caption is at 103 and the picture runs from
        // 108.5 to 178.5, which leaves 1.5 before the next caption at 180.
        for (int i = 0; i < 3; ++i) {
            e << Texto(0, topo + i * 77, 60, titulos[i]);
            e << Imagem(topo + 5.5 + i * 77, campos[i]);
        }
        m.bandas << BandaRelatorio(TRBTipoBanda::CabecalhoPagina, topo + 3 * 77, e);
        return m;
    }

    bool m_barras;
    std::unique_ptr<TRBMemPipeline> m_cabecalho;
};
} // namespace

// ---------------------------------------------------------------------------------------

void TGraficoHisPro::DefineTesteImpressoraPadrao(std::function<bool()> teste) { g_testeImpressora = std::move(teste); }
// The function given here replaces the print dialog. It may change the printer it receives, of
// which the copy count is read afterwards; returning false counts as cancelling.
void TGraficoHisPro::DefineConfiguracaoImpressora(std::function<bool(QPrinter&)> resposta)
{
    g_configuraImpressora = std::move(resposta);
}

// The data module is not owned and is not touched during construction. The controls must exist
// before PreencheListas, which fills them and applies the check box rules.
TGraficoHisPro::TGraficoHisPro(QWidget* pai, TDmhispro* dm) : QWidget(pai), m_dm(dm)
{
    setObjectName(QStringLiteral("GraficoHisPro"));
    CriaFiltro();
    CriaGraficos();
    PreencheListas();
}

// The filter group is deleted here only while it has no parent; once a layout has placed it in a
// window, that window frees it and a delete here would be a second owner.
TGraficoHisPro::~TGraficoHisPro()
{
    if (m_grupo && !m_grupo->parent())
        delete m_grupo;
}

QWidget* TGraficoHisPro::GrupoFiltro() const { return GroupGrafico; }

void TGraficoHisPro::CriaFiltro()
{
    // Without a parent until the window places it in its own layout (then the window owns it).
    GroupGrafico = new QGroupBox(U("Gráfico:"));
    GroupGrafico->setObjectName(QStringLiteral("GroupGrafico"));
    m_grupo = GroupGrafico;
    auto* g = new QGridLayout(GroupGrafico);
    CheckFil = new QCheckBox(QStringLiteral("Filial"), GroupGrafico);
    CheckFil->setObjectName(QStringLiteral("CheckFil"));
    ComboFil = new QComboBox(GroupGrafico);
    ComboFil->setObjectName(QStringLiteral("ComboFil"));
    TipoGrafico = new QComboBox(GroupGrafico);
    TipoGrafico->setObjectName(QStringLiteral("TipoGrafico"));
    TipoGrafico->addItems({QStringLiteral("Barras"), QStringLiteral("Linhas")});
    chkEstoque = new QCheckBox(QStringLiteral("Estoque"), GroupGrafico);
    chkEstoque->setObjectName(QStringLiteral("chkEstoque"));
    ComboEstoque = new QComboBox(GroupGrafico);
    ComboEstoque->setObjectName(QStringLiteral("ComboEstoque"));
    ComboApresentacao = new QComboBox(GroupGrafico);
    ComboApresentacao->setObjectName(QStringLiteral("ComboApresentacao"));
    // The position of each item is the value passed to Periodo, so the order must agree with the
    // presentation constants.
    ComboApresentacao->addItems({QStringLiteral("Mensal"), QStringLiteral("Semanal"), U("Diário")});
    g->addWidget(CheckFil, 0, 0);
    g->addWidget(ComboFil, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Formato"), GroupGrafico), 1, 0);
    g->addWidget(TipoGrafico, 1, 1);
    g->addWidget(chkEstoque, 2, 0);
    g->addWidget(ComboEstoque, 2, 1);
    g->addWidget(new QLabel(U("Apresentação"), GroupGrafico), 3, 0);
    g->addWidget(ComboApresentacao, 3, 1);
    // toggled also fires when code changes the box. The exit rules count on this: they only untick
    // the box and leave it to this handler to disable and clear the list.
    connect(CheckFil, &QCheckBox::toggled, this, [this] { CheckFilClick(); });
    connect(chkEstoque, &QCheckBox::toggled, this, [this] { chkEstoqueClick(); });
    // Connected after addItems on purpose of order: filling the list moves its index from -1 to 0,
    // and TipoGraficoChange would then run before CriaGraficos has made the buttons and pages it
    // uses.
    connect(TipoGrafico, &QComboBox::currentIndexChanged, this, [this] { TipoGraficoChange(); });
    for (QWidget* w : {static_cast<QWidget*>(ComboFil), static_cast<QWidget*>(ComboEstoque), static_cast<QWidget*>(ComboApresentacao)})
        w->installEventFilter(this);
}

void TGraficoHisPro::CriaGraficos()
{
    auto* l = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    TipoValores = new QGroupBox(QStringLiteral("Exibir"), this);
    TipoValores->setObjectName(QStringLiteral("TipoValores"));
    auto* lt = new QHBoxLayout(TipoValores);
    grupoExibir = new QButtonGroup(this);
    rbValores = new QRadioButton(QStringLiteral("Valores"), TipoValores);
    rbQuantidades = new QRadioButton(QStringLiteral("Quantidades"), TipoValores);
    rbGiros = new QRadioButton(QStringLiteral("Giros"), TipoValores);
    int id = 0;
    // The ids 0, 1 and 2 follow this order and are what checkedId returns, so they must agree with
    // ExibeValores, ExibeQuantidades and ExibeGiros.
    for (QRadioButton* r : {rbValores, rbQuantidades, rbGiros}) {
        lt->addWidget(r);
        grupoExibir->addButton(r, id++);
    }
    rbValores->setChecked(true);
    connect(grupoExibir, &QButtonGroup::idClicked, this, [this] { TipoValoresClick(); });
    btimprime = new QPushButton(QStringLiteral("&Imprimir"), this);
    btimprime->setObjectName(QStringLiteral("btimprime"));
    connect(btimprime, &QPushButton::clicked, this, [this] { btimprimeClick(); });
    topo->addWidget(TipoValores);
    topo->addStretch();
    topo->addWidget(btimprime);
    l->addLayout(topo);

    Notebook = new QStackedWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    l->addWidget(Notebook, 1);
    // Each call appends a page, so the four calls below must keep the order of the page constants,
    // from PaginaBarras = 0 to PaginaGiroLin = 3.
    const auto pagina = [this](const char* nomePagina, const char* nomeGrafico, QChart* chart) {
        auto* view = new QChartView(chart, Notebook);
        view->setObjectName(QString::fromLatin1(nomeGrafico));
        view->setRenderHint(QPainter::Antialiasing);
        view->setProperty("pagina", QString::fromLatin1(nomePagina));
        Notebook->addWidget(view);
        return view;
    };

    QChart* barras = NovoGrafico(QStringLiteral("Valores"));
    EixoX(barras)->setLabelsAngle(-90);
    auto* serieBarras = new QBarSeries;
    BarCompras = NovaBarra(serieBarras, QStringLiteral("Compras"), Qt::red);
    BarVendas = NovaBarra(serieBarras, QStringLiteral("Vendas"), Qt::blue);
    BarOutros_Pos = NovaBarra(serieBarras, U("Tot. Outros Lançtos se positivos"), Qt::yellow);
    BarOutros_Neg = NovaBarra(serieBarras, U("Tot. Outros Lançtos se negativos"), Qt::white);
    Anexa(barras, serieBarras);
    // The balance is a line on the bar chart, sharing its axes; AjustaSeries shows it for
    // quantities only.
    LinesSaldo = NovaLinha(barras, QStringLiteral("Saldo"), Qt::green);
    DBChartBar = pagina("Barras", "DBChartBar", barras);

    QChart* linhas = NovoGrafico(QStringLiteral("Valores"));
    // Turned as well: daily and weekly labels do not fit side by side.
    EixoX(linhas)->setLabelsAngle(-90);
    LinesVendas = NovaLinha(linhas, QStringLiteral("Vendas"), Qt::blue);
    LinesCompras = NovaLinha(linhas, QStringLiteral("Compras"), Qt::red);
    LinesOutros_Pos = NovaLinha(linhas, U("Tot. Outros Lançtos se Positivos"), Qt::yellow);
    LinesOutros_Neg = NovaLinha(linhas, U("Tot. Outros Lançtos se Negativos"), Qt::white);
    LinesSaldo2 = NovaLinha(linhas, QStringLiteral("Saldo"), Qt::green);
    DBChartLin = pagina("Linhas", "DBChartLin", linhas);

    QChart* giroBarras = NovoGrafico(QStringLiteral("Valores"));
    auto* serieGiro = new QBarSeries;
    BarGiro = NovaBarra(serieGiro, QStringLiteral("Giro de Estoque"), Qt::blue);
    Anexa(giroBarras, serieGiro);
    DBChartGiroBar = pagina("GiroBar", "DBChartGiroBar", giroBarras);

    QChart* giroLinhas = NovoGrafico(QStringLiteral("Valores"));
    LinesGiro = NovaLinha(giroLinhas, QStringLiteral("Giro de Estoque"), Qt::blue);
    DBChartGiroLin = pagina("GiroLin", "DBChartGiroLin", giroLinhas);
    for (QChartView* v : {DBChartGiroBar, DBChartGiroLin})
        EixoY(v->chart())->setLabelFormat(QStringLiteral("%.2f"));
    Notebook->setCurrentIndex(PaginaBarras);
}

void TGraficoHisPro::PreencheListas()
{
    PreencheComboDominio(ComboFil, 31);
    PreencheComboDominio(ComboEstoque, 68);
    // The boxes start unticked, so no toggled signal has applied their rules yet. Calling the
    // handlers directly disables both lists and removes a selection left by the filling.
    CheckFilClick();
    chkEstoqueClick();
}

// ---------------------------------------------------------------------------------------
// Filter rules.

void TGraficoHisPro::CheckFilClick()
{
    ComboFil->setEnabled(CheckFil->isChecked());
    // ListaFiliais looks at the list and not at the box, so the selection must be cleared here for
    // the branch filter to be really off.
    if (!CheckFil->isChecked())
        ComboFil->setCurrentIndex(-1);
}

void TGraficoHisPro::chkEstoqueClick()
{
    ComboEstoque->setEnabled(chkEstoque->isChecked());
    if (!chkEstoque->isChecked())
        ComboEstoque->setCurrentIndex(-1);
}

// Leaving the branch list empty withdraws the filter: unticking the box fires CheckFilClick, which
// disables the list.
void TGraficoHisPro::ComboFilExit()
{
    if (ComboFil->currentText().trimmed().isEmpty())
        CheckFil->setChecked(false);
}

void TGraficoHisPro::ComboEstoqueExit()
{
    if (ComboEstoque->currentText().trimmed().isEmpty())
        chkEstoque->setChecked(false);
}

// Makes leaving another branch list run ComboFilExit as well. The rule still tests the text of
// ComboFil, not that of the list given here. The list must not be null and is not owned.
void TGraficoHisPro::CompartilhaSaidaFilial(QComboBox* lista)
{
    m_listasFilial << lista;
    lista->installEventFilter(this);
}

bool TGraficoHisPro::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut) {
        // A list opening its own drop-down has not been left: the focus goes to the drop-down
        // (first for a pop-up, then to the drop-down's view).
        auto* lista = qobject_cast<QComboBox*>(o);
        const QWidget* foco = QApplication::focusWidget();
        const bool suspensa = static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason
                              || (lista && foco && foco->window() == lista->view()->window());
        // Without this exit, opening the drop-down of a still empty list would untick its box and
        // disable the list while the user is choosing.
        if (suspensa)
            return QWidget::eventFilter(o, e);
        // Leaving the presentation list also applies the stock kind rule. The event itself is
        // passed on in all cases, so the lists keep their normal focus behaviour.
        if (o == ComboFil || m_listasFilial.contains(lista))
            ComboFilExit();
        else if (o == ComboEstoque || o == ComboApresentacao)
            ComboEstoqueExit();
    }
    return QWidget::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------
// Statements.

QString TGraficoHisPro::ListaFiliais() const
{
    // A selected entry with an empty code is treated like no selection and falls through to the
    // full list of branches.
    if (ComboFil->currentIndex() >= 0 && !ComboFil->currentData().toString().isEmpty())
        return QuotedStr(ComboFil->currentData().toString());
    // The branch dataset is opened on first need and left open, so later statements reuse its
    // rows.
    TZQuery* f = m_dm->Filiais;
    if (!f->Active())
        f->Open();
    QStringList filiais;
    const int c = f->IndiceCampo(QStringLiteral("CODFIL"));
    for (int i = 0; i < f->RecordCount(); ++i)
        filiais << QuotedStr(f->ValorLinha(i, c).toString());
    // No branch registered: the list stays valid SQL and matches nothing.
    return filiais.isEmpty() ? QStringLiteral("NULL") : filiais.join(QLatin1Char(','));
}

// Only writes the statement; MontaGraficos opens it. The inner select gives one row per period
// with the totals, and the outer one adds the balance and splits the other movements by sign.
void TGraficoHisPro::MontaSqlGrafico(const QString& filmat, const QString& codmat, int codcor, int codtam,
                                     const QDateTime& inicio, const QDateTime& fim)
{
    const TPeriodo p = Periodo(ComboApresentacao->currentIndex());
    // A ticked box without a chosen kind does not filter. The flag governs several places that
    // must agree: the balance arguments, the CODMUL column, its condition and its place in the
    // GROUP BY.
    const bool kind = chkEstoque->isChecked() && ComboEstoque->currentIndex() >= 0;
    const TFiltroMovimento f{ListaFiliais(), filmat, codmat, codcor, codtam, kind, ComboEstoque->currentData().toString(),
                             inicio.date(), fim.date()};
    TZQuery* q = m_dm->qrDin_Grafico;
    q->Close();
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("SELECT (SELECT SUM( SaldoDaFilial(INT.MAXDAT,INT.FILMAT,INT.CODMAT,"));
    // Exactly one of these two lines is added, and each one closes the parentheses of SUM and
    // SaldoDaFilial.
    sql.AdicionaLinhaSe(QStringLiteral("INT.CODCOR,INT.CODTAM,FIL.CODFIL,INT.CODMUL))"), kind);
    sql.AdicionaLinhaSe(QStringLiteral("INT.CODCOR,INT.CODTAM,FIL.CODFIL))"), !kind);
    sql.AdicionaLinha(QStringLiteral("FROM TD_FIL FIL"));
    sql.AdicionaLinha(QStringLiteral(")  AS SALDO,"));
    sql.AdicionaLinha(QStringLiteral("TITULO,GRUPO,"));
    sql.AdicionaLinha(QStringLiteral("VLRVEN ,VLRCOM,QTDVEN,QTDCOM,DESMUL,"));
    // Splits one signed total into two columns that are never negative, so both can be drawn
    // upwards: -12.5 gives 0 in VLROUT_POS and 12.5 in VLROUT_NEG.
    sql.AdicionaLinha(QStringLiteral("CASE WHEN VLROUT>0 THEN VLROUT"));
    sql.AdicionaLinha(QStringLiteral("ELSE 0"));
    sql.AdicionaLinha(QStringLiteral("END AS VLROUT_POS,"));
    sql.AdicionaLinha(QStringLiteral("CASE WHEN VLROUT<0 THEN ABS(VLROUT)"));
    sql.AdicionaLinha(QStringLiteral("ELSE 0"));
    sql.AdicionaLinha(QStringLiteral("END AS VLROUT_NEG,"));
    sql.AdicionaLinha(QStringLiteral("CASE WHEN QTDOUT>0 THEN QTDOUT"));
    sql.AdicionaLinha(QStringLiteral("ELSE 0"));
    sql.AdicionaLinha(QStringLiteral("END AS QTDOUT_POS,"));
    sql.AdicionaLinha(QStringLiteral("CASE WHEN QTDOUT<0 THEN ABS(QTDOUT)"));
    sql.AdicionaLinha(QStringLiteral("ELSE 0"));
    sql.AdicionaLinha(QStringLiteral("END AS QTDOUT_NEG"));
    sql.AdicionaLinha(QStringLiteral("FROM("));
    AdicionaPeriodo(sql, p);
    sql.AdicionaLinha(QStringLiteral("SUM(COALESCE(MOV.QTDVEN,0)) AS QTDVEN,SUM(COALESCE(MOV.VLRVEN,0)) AS VLRVEN,"));
    sql.AdicionaLinha(QStringLiteral("SUM(COALESCE(MOV.QTDCOM,0)) AS QTDCOM,SUM(COALESCE(MOV.VLRCOM,0)) AS VLRCOM,"));
    // COALESCE is applied to each term because in SQL a null added to a number gives null, which
    // would lose the other term.
    sql.AdicionaLinha(QStringLiteral("SUM(COALESCE(MOV.QTDOUT,0)+COALESCE(MOV.VENFIS,0)) AS QTDOUT,"
                                     "SUM(COALESCE(MOV.VLROUT,0)+COALESCE(MOV.VENFIN,0)) AS VLROUT,"));
    sql.AdicionaLinha(QStringLiteral("MIN(MUL.DESMUL) AS DESMUL,"));
    // The date of the last movement in the period is the date for which the outer select asks the
    // balance.
    sql.AdicionaLinha(QStringLiteral("max(MOV.DATMOV) AS MAXDAT,MOV.FILMAT,MOV.CODMAT,MOV.CODCOR,MOV.CODTAM"));
    sql.AdicionaLinhaSe(QStringLiteral(",MOV.CODMUL"), kind);
    AdicionaFiltroMovimento(sql, f, p);
    // Completes the GROUP BY left open by AdicionaFiltroMovimento; these columns must match those
    // selected above without an aggregate.
    sql.AdicionaLinha(QStringLiteral("MOV.FILMAT,MOV.CODMAT,MOV.CODCOR,MOV.CODTAM"));
    sql.AdicionaLinhaSe(QStringLiteral(",MOV.CODMUL"), kind);
    sql.AdicionaLinha(QStringLiteral(") INT"));
    sql.AdicionaLinha(QStringLiteral("ORDER BY GRUPO"));
}

// Differs from the movement statement in that the inner rows are also split by branch and carry
// the first and last movement dates, between which GiroEstoque is asked for the turnover.
void TGraficoHisPro::MontaSqlGiro(const QString& filmat, const QString& codmat, int codcor, int codtam,
                                  const QDateTime& inicio, const QDateTime& fim)
{
    const TPeriodo p = Periodo(ComboApresentacao->currentIndex());
    const bool kind = chkEstoque->isChecked() && ComboEstoque->currentIndex() >= 0;
    const TFiltroMovimento f{ListaFiliais(), filmat, codmat, codcor, codtam, kind, ComboEstoque->currentData().toString(),
                             inicio.date(), fim.date()};
    TZQuery* q = m_dm->qrDin_Giro;
    q->Close();
    TSqlAdd sql(q);
    sql.AdicionaLinha(
        QStringLiteral("SELECT GiroEstoque(INT.MINDAT,INT.MAXDAT,INT.FILMAT,INT.CODMAT,INT.CODCOR,INT.CODTAM,NULL) AS VLRGIR,"));
    sql.AdicionaLinha(QStringLiteral("TITULO,GRUPO,DESMUL"));
    sql.AdicionaLinha(QStringLiteral("FROM("));
    AdicionaPeriodo(sql, p);
    sql.AdicionaLinha(QStringLiteral("MIN(MUL.DESMUL) AS DESMUL,"));
    sql.AdicionaLinha(QStringLiteral("max(MOV.DATMOV) AS MAXDAT,"));
    sql.AdicionaLinha(QStringLiteral("min(MOV.DATMOV) AS MINDAT,"));
    sql.AdicionaLinha(QStringLiteral("MOV.FILMAT,MOV.CODMAT,MOV.CODCOR,MOV.CODTAM,MOV.CODFIL"));
    sql.AdicionaLinhaSe(QStringLiteral(",MOV.CODMUL"), kind);
    AdicionaFiltroMovimento(sql, f, p);
    sql.AdicionaLinha(QStringLiteral("MOV.FILMAT,MOV.CODMAT,MOV.CODCOR,MOV.CODTAM,MOV.CODFIL"));
    sql.AdicionaLinhaSe(QStringLiteral(",MOV.CODMUL"), kind);
    sql.AdicionaLinha(QStringLiteral(") INT"));
    // Merges branches whose dates coincide. If one branch moved from 02/01 to 30/01 and another
    // from 05/01 to 30/01, January keeps two rows with the same label, which RotulosUnicos then
    // tells apart.
    sql.AdicionaLinha(QStringLiteral("GROUP BY TITULO,GRUPO,DESMUL,MAXDAT,MINDAT,FILMAT,CODMAT,CODCOR,CODTAM"));
    sql.AdicionaLinha(QStringLiteral("ORDER BY GRUPO"));
}

// The item and the period come from the caller, the other filters from the controls. The turnover
// is filled here because AjustaSeries leaves its pages alone and only fills the movement page
// being shown.
void TGraficoHisPro::MontaGraficos(const QString& filmat, const QString& codmat, int codcor, int codtam,
                                   const QDateTime& inicio, const QDateTime& fim)
{
    MontaSqlGrafico(filmat, codmat, codcor, codtam, inicio, fim);
    m_dm->qrDin_Grafico->Open();
    MontaSqlGiro(filmat, codmat, codcor, codtam, inicio, fim);
    m_dm->qrDin_Giro->Open();
    PreencheGiro();
    AjustaSeries();
}

// ---------------------------------------------------------------------------------------
// Series.

void TGraficoHisPro::PreencheGiro()
{
    // Fills the bar and the line version together, so changing the format while the turnover is
    // shown only has to change the page.
    const QStringList rotulos = Rotulos(m_dm->qrDin_Giro);
    const QList<double> giro = Valores(m_dm->qrDin_Giro, QStringLiteral("VLRGIR"));
    DefineBarras(BarGiro, giro);
    AjustaEixos(DBChartGiroBar->chart(), rotulos, {giro}, 0.05);
    DefineLinha(LinesGiro, giro);
    AjustaEixos(DBChartGiroLin->chart(), rotulos, {giro}, 0.05);
}

void TGraficoHisPro::TipoGraficoChange()
{
    // The page follows from two choices, format and measure. A format other than TipoLinhas counts
    // as bars, also when nothing is selected.
    const bool giros = grupoExibir->checkedId() == ExibeGiros;
    if (TipoGrafico->currentIndex() == TipoLinhas)
        Notebook->setCurrentIndex(giros ? PaginaGiroLin : PaginaLinhas);
    else
        Notebook->setCurrentIndex(giros ? PaginaGiroBar : PaginaBarras);
    // Needed after the page change, since a movement page may still hold the values of another
    // measure or an earlier search.
    AjustaSeries();
}

void TGraficoHisPro::TipoValoresClick() { TipoGraficoChange(); }

void TGraficoHisPro::AjustaSeries()
{
    // Redraws the visible movement page from the open dataset. With the turnover selected the
    // titles stay as they were and the method ends at the page test.
    const int exibir = grupoExibir->checkedId();
    if (exibir == ExibeValores || exibir == ExibeQuantidades) {
        const bool valores = exibir == ExibeValores;
        const QString titulo = valores ? QStringLiteral("Valores") : QStringLiteral("Quantidades");
        DBChartBar->chart()->setTitle(titulo);
        DBChartLin->chart()->setTitle(titulo);
    }
    const int pagina = Notebook->currentIndex();
    if (pagina != PaginaBarras && pagina != PaginaLinhas)
        return;
    TZQuery* q = m_dm->qrDin_Grafico;
    const bool valores = exibir == ExibeValores;
    const auto coluna = [&](const char* valor, const char* quantidade) {
        return Valores(q, QString::fromLatin1(valores ? valor : quantidade));
    };
    const QList<double> vendas = coluna("VLRVEN", "QTDVEN");
    const QList<double> compras = coluna("VLRCOM", "QTDCOM");
    const QList<double> positivos = coluna("VLROUT_POS", "QTDOUT_POS");
    const QList<double> negativos = coluna("VLROUT_NEG", "QTDOUT_NEG");
    // For values the balance is left empty as well as hidden; otherwise its numbers would still
    // stretch the value axis.
    const QList<double> saldo = valores ? QList<double>() : Valores(q, QStringLiteral("SALDO"));
    QList<QList<double>> visiveis{vendas, compras, positivos, negativos, saldo};
    // Only the visible chart is filled; the other one gets its data when TipoGraficoChange
    // switches to it.
    if (pagina == PaginaBarras) {
        DefineBarras(BarVendas, vendas);
        DefineBarras(BarCompras, compras);
        DefineBarras(BarOutros_Pos, positivos);
        DefineBarras(BarOutros_Neg, negativos);
        DefineLinha(LinesSaldo, saldo);
        LinesSaldo->setVisible(!valores);
        AjustaEixos(DBChartBar->chart(), Rotulos(q), visiveis);
    } else {
        DefineLinha(LinesVendas, vendas);
        DefineLinha(LinesCompras, compras);
        DefineLinha(LinesOutros_Pos, positivos);
        DefineLinha(LinesOutros_Neg, negativos);
        DefineLinha(LinesSaldo2, saldo);
        LinesSaldo2->setVisible(!valores);
        AjustaEixos(DBChartLin->chart(), Rotulos(q), visiveis);
    }
}

// Empties the charts but not the datasets. While qrDin_Grafico stays open, the next change of
// format or measure draws its rows again, so a caller that wants them gone must close it too.
void TGraficoHisPro::Limpa()
{
    for (QBarSet* b : {BarCompras, BarVendas, BarOutros_Pos, BarOutros_Neg, BarGiro})
        DefineBarras(b, {});
    for (QLineSeries* l : {LinesSaldo, LinesVendas, LinesCompras, LinesOutros_Pos, LinesOutros_Neg, LinesSaldo2, LinesGiro})
        l->clear();
    for (QChartView* v : {DBChartBar, DBChartLin, DBChartGiroBar, DBChartGiroLin})
        EixoX(v->chart())->clear();
}

// ---------------------------------------------------------------------------------------
// Print.

int TGraficoHisPro::CopiasImpressao()
{
    // This printer object lives only for the question; the number of copies is all that leaves the
    // method, with 0 standing for a cancelled dialog.
    QPrinter impressora;
    impressora.setCopyCount(1);
    bool aceito;
    if (g_configuraImpressora) {
        aceito = g_configuraImpressora(impressora);
    } else {
        QPrintDialog dialogo(&impressora, this);
        aceito = dialogo.exec() == QDialog::Accepted;
    }
    return aceito ? impressora.copyCount() : 0;
}

void TGraficoHisPro::Imprime()
{
    const bool impressora = g_testeImpressora ? g_testeImpressora() : TFuncoesImpressora::TestaImpressoraPadrao();
    if (!impressora) {
        MostraMensagem(U("Não é possível utilizar esta opção de impressão sem uma impressora padrão configurada no Windows."),
                       QStringLiteral("Aviso"), 1);
        return;
    }
    // Each copy is a preview of its own: with 3 copies the window opens three times in a row, and
    // with 0 not at all.
    const int copias = CopiasImpressao();
    for (int i = 0; i < copias; ++i)
        MostraImpressao(TipoGrafico->currentIndex() != TipoLinhas);
}

void TGraficoHisPro::MostraImpressao(bool barras)
{
    TZQuery* p = m_dm->Produto;
    // A closed or empty product dataset gives empty texts, in which case the division and
    // subdivision captions print as a lone colon.
    const auto campo = [p](const char* nome) {
        return p->Active() && !p->IsEmpty() ? p->FieldByName(QString::fromLatin1(nome)).AsString() : QString();
    };
    // The order must match the first eight pipeline columns of TFrmimpGrafico. When
    // TextoReferencia is set, its text takes the place of the REFPRO field.
    const QVariantList textos{TextoReferencia ? TextoReferencia() : campo("REFPRO"),
                              QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
                              campo("DESMAT"),
                              campo("ESPMAT"),
                              campo("NOMDIV").trimmed() + QLatin1Char(':'),
                              campo("ITEDIV"),
                              campo("NOMSUB").trimmed() + QLatin1Char(':'),
                              campo("ITESUB")};
    // Created without a parent and not deleted here, because the preview window takes it over; a
    // delete in this method would free it twice.
    auto* form = new TFrmimpGrafico(barras);
    form->Prepara(textos, m_dm->qrDin_Grafico, m_dm->qrDin_Giro);
    QWidget* formulario = form;
    // The preview window frees the form with itself.
    TFRMRELATORIOS* janela = TFRMRELATORIOS::CriaRelatorio(this, {}, formulario, form->Relatorio->objectName(), QString(),
                                                           QString(), QString(), QString(), QString(), QString(), QString(),
                                                           QString(), false, false, QString());
    // Blocks until the preview is closed, so the form and its report stay alive for as long as
    // they are shown.
    janela->exec();
    delete janela;
}
