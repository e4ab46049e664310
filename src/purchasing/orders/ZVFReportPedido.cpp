/*
 * Builds the printed layouts of the purchase order and of the two purchase suggestion views, and
 * runs the printout of an order. Small helpers make text, field, expression and line elements,
 * Tabela sets columns side by side, and the model functions stack the results in bands. The two
 * report windows join these models to pipelines over the caller's queries, under names that must
 * match those written in the models. ImprimePedido sorts the items by delivery branch while the
 * report is open and then puts the old order back, also when printing fails.
 */
#include "ZVFReportPedido.h"

#include "ZVDPedCompra.h"
#include "ZVFPedCompra.h"
#include "ZVFRELAT.h"
#include "ZVRDesigner.h"
#include "ZVRModelo.h"
#include "ZVRPipeline.h"
#include "ZVRRelatorio.h"
#include "RBPOPMEN.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURelPipeline.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <QComboBox>
#include <QFileInfo>

namespace {
using T = TRBTipoElemento;
using B = TRBTipoBanda;
// Captions hold accented letters, so they are read as UTF-8; the plain field names in the column
// tables go through Latin-1 instead.
QString U(const char* t) { return QString::fromUtf8(t); }

// x and largura are millimetres across the page and y is the offset down inside the band, so
// several rows can share one band.
TRBElemento Texto(double x, double largura, const QString& texto, bool negrito = false, double tamanho = 8, double y = 0)
{
    TRBElemento e = ElementoRelatorio(T::Texto, x, largura, texto);
    e.negrito = negrito;
    e.tamanho = tamanho;
    e.y = y;
    return e;
}
// The text size is fixed at 8. A name with a prefix, such as plPedido_Pedido.DESMOE, reads that
// pipeline; a bare one, such as REFPRO, reads the default pipeline of its report.
TRBElemento Campo(double x, double largura, const QString& campo, const QString& formato = QString(), int alinhamento = 0,
                  double y = 0)
{
    TRBElemento e = ElementoRelatorio(T::Campo, x, largura, QString(), campo, formato, alinhamento);
    e.tamanho = 8;
    e.y = y;
    return e;
}
// Bracketed names are replaced by their values and the text around them is kept, so
// "[plIDFCFG.CODFIL] / [plPedido_Pedido.CODFIL]" makes one string from two pipelines.
TRBElemento Expressao(double x, double largura, const QString& texto, const QString& formato = QString(), int alinhamento = 0,
                      double y = 0, double tamanho = 8)
{
    TRBElemento e = ElementoRelatorio(T::Expressao, x, largura, texto, QString(), formato, alinhamento);
    e.y = y;
    e.tamanho = tamanho;
    return e;
}
// The rule starts at the left margin and has no height, so y alone places it in the band.
TRBElemento Linha(double y, double largura)
{
    TRBElemento l = ElementoRelatorio(T::Linha, 0, largura, QString());
    l.y = y;
    l.altura = 0;
    return l;
}

// One table column. The pointers are kept as given, so the text must outlive the column, as string
// literals do. A null titulo gives a column with data but no caption.
struct Coluna {
    const char* titulo;
    const char* campo;
    double largura;
    const char* formato;
    int alinhamento;
};
// The titles and the fields of a table, left to right.
// The columns side by side from x; returns where the next one starts.
double Tabela(const QVector<Coluna>& colunas, QVector<TRBElemento>& titulos, QVector<TRBElemento>& campos, double x = 0)
{
    // Elements are appended to both lists, so a later call can go on from the returned x. Widths
    // 12, 30 and 35 from 0 put the columns at 0, 12 and 42 and return 77. A column without a title
    // still takes up its width, which keeps the other captions over their data.
    for (const Coluna& c : colunas) {
        if (c.titulo)
            titulos << Texto(x, c.largura, U(c.titulo), true, 7);
        campos << Campo(x, c.largura, QString::fromLatin1(c.campo), QString::fromLatin1(c.formato), c.alinhamento);
        x += c.largura;
    }
    return x;
}

// Report and designer become children of dono, which is how the windows' destructors find the
// reports. The object names matter too, since ImprimePedido asks for the order's report and
// designer by name. The designer is handed back through the reference parameter.
TRBReport* NovoRelatorio(QObject* dono, const char* nome, TRBDesigner*& designer, const char* nomeDesigner,
                         const QString& legenda, const TRBModelo& modelo)
{
    auto* r = new TRBReport(dono);
    r->setObjectName(QString::fromLatin1(nome));
    r->Modelo = modelo;
    designer = new TRBDesigner(dono);
    designer->setObjectName(QString::fromLatin1(nomeDesigner));
    designer->setProperty("Caption", legenda);
    designer->Report = r;
    return r;
}

// A4 landscape: 277 mm between the margins.
constexpr double LarguraPedido = 277;

// The order's header as the report reads it: the number without the blanks that pad it in
// the table.
class TPedidoPipeline : public TZQueryPipeline {
public:
    using TZQueryPipeline::TZQueryPipeline;
    // The name is compared without regard to case. A null stays null instead of becoming an empty
    // text, and a number stored as "   123" is printed as "123".
    QVariant Valor(const QString& campo) const override
    {
        const QVariant v = TZQueryPipeline::Valor(campo);
        if (campo.compare(QLatin1String("NUMPED"), Qt::CaseInsensitive) == 0 && !v.isNull())
            return v.toString().trimmed();
        return v;
    }
};

// Stacks a page header, a title block with the order's data and instalments, the items grouped by
// FILENT and a page footer. The pipeline names used here are bound in the TfrmReportPedido
// constructor; a name changed in one place must be changed in the other.
TRBModelo ModeloPedido()
{
    TRBModelo m;
    m.nome = U("Pedido de Compra");
    m.largura = 297;
    m.altura = 210;
    // The order's fields need this prefix because the report's default pipeline is that of the
    // items.
    const QString P = QStringLiteral("plPedido_Pedido.");
    // Page header.
    m.bandas << BandaRelatorio(
        B::CabecalhoPagina, 14,
        {Texto(0, 18, U("Pedido:"), true, 10), Expressao(18, 30, QStringLiteral("[plPedido_Pedido.NUMPED]"), {}, 0, 0, 10),
         Texto(55, 14, U("Filial:"), true, 10),
         Expressao(69, 30, QStringLiteral("[plIDFCFG.CODFIL] / [plPedido_Pedido.CODFIL]"), {}, 0, 0, 10),
         Expressao(100, 130, QStringLiteral("[plIDFCFG.NOMEMP]"), {}, 1, 0, 10), Texto(232, 18, U("Página:"), true, 10),
         Expressao(250, 27, QStringLiteral("[PAGE]"), {}, 2, 0, 10), Linha(12, LarguraPedido)});
    // The order block, its instalments and notes, on the first page.
    QVector<TRBElemento> bloco{
        Texto(0, 22, U("Fornecedor:"), true, 8, 0),
        Expressao(22, 120, QStringLiteral("[plPedido_Pedido.FILFOR] [plPedido_Pedido.CODFOR] [plPedido_Fornecedor.NOMCLI]"), {}, 0, 0),
        Texto(150, 14, U("Moeda:"), true, 8, 0), Campo(164, 40, P + QStringLiteral("DESMOE"), {}, 0, 0),
        Texto(0, 22, U("Criação:"), true, 8, 5), Campo(22, 25, P + QStringLiteral("DATPED"), QStringLiteral("dd/MM/yyyy"), 0, 5),
        Texto(50, 30, U("Data de Entrega:"), true, 8, 5),
        Campo(80, 25, P + QStringLiteral("DATENT"), QStringLiteral("dd/MM/yyyy"), 0, 5),
        Texto(110, 50, U("Nº do Pedido do Fornecedor:"), true, 8, 5), Campo(160, 40, P + QStringLiteral("PEDFOR"), {}, 0, 5),
        Texto(0, 22, U("Quantidade:"), true, 8, 10),
        Campo(22, 25, P + QStringLiteral("QTDTOT"), QStringLiteral("#,0.00"), 2, 10),
        Texto(50, 34, U("Valor dos Produtos:"), true, 8, 10),
        Campo(84, 25, P + QStringLiteral("VLRTOT"), QStringLiteral("#,0.00;(#,0.00)"), 2, 10), Texto(112, 14, U("Taxas:"), true, 8, 10),
        Campo(126, 25, P + QStringLiteral("OUTTAX"), QStringLiteral("$#,0.00;-$#,0.00"), 2, 10),
        Texto(154, 36, U("Desconto/Acréscimo:"), true, 8, 10),
        Campo(190, 25, P + QStringLiteral("DESCON"), QStringLiteral("#,0.00;-#,0.00"), 2, 10),
        Texto(218, 26, U("Valor Líquido:"), true, 8, 10),
        Campo(244, 30, P + QStringLiteral("VLRLIQ"), QStringLiteral("#,0.00;-#,0.00"), 2, 10),
        Texto(0, 22, U("Observação:"), true, 8, 15), Campo(22, 255, QStringLiteral("plIDFCFG.OBSERV"), {}, 0, 15)};
    // The instalments are a report within the report, with their own pipeline and their own title
    // and detail bands. They start at y 21, below the notes row at 15, in a band 28 high.
    TRBElemento parcelas = ElementoRelatorio(T::SubRelatorio, 0, 100, QString());
    parcelas.y = 21;
    parcelas.pipeline = QStringLiteral("plPedido_Condicoes");
    {
        // This block keeps its two lists apart from those of the items, which use the same names
        // further down. Bare names such as DATVEN are meant for the subreport's pipeline, not for
        // the items.
        auto modelo = std::make_shared<TRBModelo>();
        QVector<TRBElemento> titulos, campos;
        Tabela({{"Nº", "NUMPAR", 12, "", 0}, {"Vencimento", "DATVEN", 30, "dd/MM/yyyy", 0},
                {"Valor", "VLRPAR", 35, "$#,0.00;-$#,0.00", 2}},
               titulos, campos);
        modelo->bandas << BandaRelatorio(B::Titulo, 5, titulos) << BandaRelatorio(B::Detalhe, 4.5, campos);
        parcelas.modelo = modelo;
    }
    bloco << parcelas;
    m.bandas << BandaRelatorio(B::Titulo, 28, bloco);
    // Items, by delivery branch.
    QVector<TRBElemento> titulos, campos;
    // Columns without a caption carry on the one to their left: ESPMAT, NOMSUB and NOMITSUB print
    // under the product description, and RESICM beside ICMS.
    Tabela({{"Nº", "NUMITE", 10, "", 2},
            {"Referência", "REFPRO", 30, "", 0},
            {"Descrição do produto", "DESMAT", 55, "", 0},
            {nullptr, "ESPMAT", 35, "", 0},
            {nullptr, "NOMSUB", 20, "", 0},
            {nullptr, "NOMITSUB", 20, "", 0},
            {"Un", "UNIMEDCOM", 12, "", 0},
            {"Qtde", "QTDITE", 20, "#,0.00", 2},
            {"IPI", "IPIITE", 12, "#,0.00", 2},
            {"ICMS", "ICMITE", 12, "#,0.00", 2},
            {nullptr, "RESICM", 10, "", 0},
            {"Valor Item", "VLRITE", 25, "#,0.00;(#,0.00)", 2},
            {"Entrega", "FILENT", 14, "", 1}},
           titulos, campos);
    campos << Campo(266, 11, P + QStringLiteral("DESMOE"));
    titulos << Linha(5, LarguraPedido);
    // The heading belongs to a run of rows with the same FILENT, so the items must arrive sorted
    // by it, which ImprimePedido sees to before printing. Unsorted rows would repeat the heading
    // for the same branch.
    m.bandas << BandaRelatorio(B::CabecalhoGrupo, 6, titulos, QStringLiteral("FILENT"));
    m.bandas << BandaRelatorio(B::Detalhe, 4.5, campos);
    m.bandas << BandaRelatorio(B::RodapePagina, 8,
                               {Linha(0, LarguraPedido),
                                Expressao(0, 100, U("Zelvar Tarvix - Versão: [plIDFCFG.VEREXE]"), {}, 0, 1),
                                Expressao(120, 157, U("Emitido em [DATE] às [TIME] por [plIDFCFG.APEUSU]"), {}, 2, 1)});
    return m;
}

// The suggestion views: the filters, the legend, the columns and the footer totals.
TRBBanda CabecalhoSugestao(const QString& titulo, bool porFilial, double largura, const QVector<TRBElemento>& colunas = {})
{
    // The band grows from 26 to 32 when column captions are given, which makes room for their row
    // at y 26.
    TRBBanda b = BandaRelatorio(
        B::CabecalhoPagina, colunas.isEmpty() ? 26 : 32,
        {Texto(0, largura - 60, titulo, true, 11), Expressao(largura - 60, 60, QStringLiteral("[DATE] [TIME]"), {}, 2),
         Expressao(0, largura, QStringLiteral("Filial: [Filtros.FILIAL]"), {}, 0, 6),
         Expressao(0, largura, QStringLiteral("[Filtros.FILTROS]"), {}, 0, 10, 7),
         Texto(0, largura, porFilial ? U("TVPA - Total de Vendas do Período Avaliado") : U("TVPA - Total de Vendas no Período Avaliado"),
               false, 7, 15),
         Texto(0, largura / 3, U("MDPA - Média por Dia do Período Avaliado"), false, 7, 19),
         Texto(largura / 3, largura / 3, U("DECP - Dias para Esgotamento com Pedido"), false, 7, 19),
         Texto(2 * largura / 3, largura / 3, U("DESP - Dias para Esgotamento sem Pedido"), false, 7, 19),
         Linha(24, largura)});
    // Each element is taken by value, so moving it down to the caption row does not change the
    // caller's list.
    for (TRBElemento e : colunas) {
        e.y = 26;
        b.elementos << e;
    }
    return b;
}

// The suggestion's totals, each under its column of the detail band.
TRBBanda TotaisSugestao(const QVector<TRBElemento>& campos)
{
    // Position and width come from the detail column with the same field, so a total follows its
    // column when widths change. In the branch view SALREA comes after widths 12, 16, 16 and 14,
    // so its total sits at 58 with width 16. A name with no column in the list gets no total.
    QVector<TRBElemento> totais{Texto(0, 30, U("Totais"), true, 8)};
    for (const char* nome : {"SALREA", "VENDA01", "VENDA02", "VENDA03", "VENDA04", "VENDA05", "VENDA06", "VENPER", "MEDVEN"})
        for (const TRBElemento& c : campos)
            if (c.campo == QLatin1String(nome))
                totais << Expressao(c.x, c.largura, QStringLiteral("[SUM:%1]").arg(c.campo), QStringLiteral("#,0.00;-#,0.00"), 2);
    return BandaRelatorio(B::Sumario, 6, totais);
}

// The page number is placed from the right edge: with a width of 277 it begins at 237.
TRBBanda RodapeSugestao(double largura)
{
    return BandaRelatorio(B::RodapePagina, 6,
                          {Linha(0, largura), Expressao(0, 100, U("Usuário: [Filtros.NOMEUSU]"), {}, 0, 1),
                           Expressao(largura - 40, 40, U("Página: [PAGE]"), {}, 2, 1)});
}

// The titles here are expressions. Tabela makes plain text of a title and would print "[PERI01]"
// as it stands, so the views place these headings with Expressao.
const QVector<Coluna> ColunasVendas{{"[PERI01]", "VENDA01", 12, "#,0.00;-#,0.00", 2}, {"[PERI02]", "VENDA02", 12, "#,0.00;-#,0.00", 2},
                                    {"[PERI03]", "VENDA03", 12, "#,0.00;-#,0.00", 2}, {"[PERI04]", "VENDA04", 12, "#,0.00;-#,0.00", 2},
                                    {"[PERI05]", "VENDA05", 12, "#,0.00;-#,0.00", 2}, {"[PERI06]", "VENDA06", 12, "#,0.00;-#,0.00", 2}};

TRBModelo ModeloSugestaoGeral()
{
    TRBModelo m;
    m.nome = U("Sugestão de Compra - Visão Geral");
    m.largura = 297;
    m.altura = 210;
    QVector<TRBElemento> titulos, campos;
    // The returned x is kept because the sales columns are placed by hand next; the eleven widths
    // here add up to 164.
    double x = Tabela({{"Referência", "REFPRO", 22, "", 0},
            {"Descrição", "DESMAT", 25, "", 0},
            {"Especificação", "ESPMAT", 16, "", 0},
            {"Divisão", "ITEDIV", 14, "", 0},
            {"Subdivisão", "ITESUB", 14, "", 0},
            {"Un. Com.", "UNICOM", 10, "", 0},
            {"Neces.", "SUGCOM", 13, "#,0.00;-#,0.00", 2},
            {"Saldo", "QTDEST", 13, "#,0.00;-#,0.00", 2},
            {"Reserv", "RESERV", 12, "#,0.00;-#,0.00", 2},
            {"Sal.Real", "SALREA", 13, "#,0.00;-#,0.00", 2},
            {"Ped Pend", "QTDPEN", 12, "#,0.00;-#,0.00", 2}},
           titulos, campos);
    // Does the work of Tabela, but with an expression as the heading. Six columns of 12 take x
    // from 164 to 236, where the next table goes on.
    for (const Coluna& c : ColunasVendas) {
        // The period captions come with the rows.
        titulos << Expressao(x, c.largura, QString::fromLatin1(c.titulo), {}, 2, 0, 7);
        campos << Campo(x, c.largura, QString::fromLatin1(c.campo), QString::fromLatin1(c.formato), 2);
        x += c.largura;
    }
    Tabela({{"TVPA", "VENPER", 12, "#,0.00;-#,0.00", 2},
            {"Méd Mês", "MEDVEN", 12, "#,0.00;-#,0.00", 2},
            {"Preço de Compra", "PRECOM", 14, "#,0.00;-#,0.00", 2},
            {"Última Compra", "DATCOM", 14, "dd/MM/yyyy", 0},
            {"Dias Avaliados", "DIASAV", 8, "0", 2},
            {"MDPA", "MEDPERAVA", 9, "#,0.000;-#,0.000", 2},
            {"DECP", "TMPEST2", 7, "0", 2},
            {"DESP", "TMPEST", 7, "0", 2}},
           titulos, campos, x);
    // The captions travel in the page header, so they come back on each page and the detail band
    // holds data only.
    m.bandas << CabecalhoSugestao(m.nome, false, LarguraPedido, titulos);
    m.bandas << BandaRelatorio(B::Detalhe, 4.5, campos);
    m.bandas << TotaisSugestao(campos);
    m.bandas << RodapeSugestao(LarguraPedido);
    return m;
}

// Each product gets a heading with its own data, one line per branch and a footer. The captions of
// the branch lines are written out in the group header with fixed positions, apart from the widths
// in the table further down, so the two must be changed together.
TRBModelo ModeloSugestaoFilial()
{
    TRBModelo m;
    m.nome = U("Sugestão de Compra - Visão Por Filial");
    m.largura = 297;
    m.altura = 210;
    // The product's columns named once per page, above each product's group.
    m.bandas << CabecalhoSugestao(m.nome, true, LarguraPedido,
                                  {Texto(0, 25, U("Referência"), true, 7), Texto(25, 60, U("Descrição"), true, 7),
                                   Texto(85, 40, U("Especificação"), true, 7), Texto(125, 25, U("Divisão"), true, 7),
                                   Texto(150, 25, U("Subdivisão"), true, 7), Texto(175, 12, U("Un. Com."), true, 7)});
    // One group per product, one line per branch.
    m.bandas << BandaRelatorio(
        B::CabecalhoGrupo, 10,
        {Campo(0, 25, QStringLiteral("REFPRO")), Campo(25, 60, QStringLiteral("DESMAT")), Campo(85, 40, QStringLiteral("ESPMAT")),
         Campo(125, 25, QStringLiteral("ITEDIV")), Campo(150, 25, QStringLiteral("ITESUB")), Campo(175, 12, QStringLiteral("UNICOM")),
         Texto(187, 20, U("Vlr. Compra"), true, 7), Campo(207, 18, QStringLiteral("PRECOM"), QStringLiteral("#,0.00;-#,0.00"), 2),
         Texto(226, 18, U("Últ. Compra"), true, 7), Campo(244, 18, QStringLiteral("DATCOM"), QStringLiteral("dd/MM/yyyy")),
         Texto(0, 12, U("Filial"), true, 7, 5), Texto(12, 16, U("Neces."), true, 7, 5), Texto(28, 16, U("Saldo"), true, 7, 5),
         Texto(44, 14, U("Reser."), true, 7, 5), Texto(58, 16, U("Sal.Real"), true, 7, 5), Texto(74, 14, U("Ped Pend"), true, 7, 5),
         Expressao(88, 12, QStringLiteral("[PERI01]"), {}, 2, 5, 7), Expressao(100, 12, QStringLiteral("[PERI02]"), {}, 2, 5, 7),
         Expressao(112, 12, QStringLiteral("[PERI03]"), {}, 2, 5, 7), Expressao(124, 12, QStringLiteral("[PERI04]"), {}, 2, 5, 7),
         Expressao(136, 12, QStringLiteral("[PERI05]"), {}, 2, 5, 7), Expressao(148, 12, QStringLiteral("[PERI06]"), {}, 2, 5, 7),
         Texto(160, 14, U("TVPA"), true, 7, 5), Texto(174, 14, U("Med Mês"), true, 7, 5), Texto(188, 12, U("Dias Aval."), true, 7, 5),
         Texto(200, 14, U("MDPA"), true, 7, 5), Texto(214, 10, U("DECP"), true, 7, 5), Texto(224, 10, U("DESP"), true, 7, 5)},
        QStringLiteral("REFPRO"));
    QVector<TRBElemento> titulos, campos;
    // No column has a title, so titulos stays empty and only the data elements are used. The
    // positions repeat those of the group header: SUGCOM starts at 12, after the width of CODFIL,
    // with width 16, just like the "Neces." caption.
    Tabela({{nullptr, "CODFIL", 12, "", 0},
            {nullptr, "SUGCOM", 16, "#,0.00;-#,0.00", 2},
            {nullptr, "QTDEST", 16, "#,0.00;-#,0.00", 2},
            {nullptr, "RESERV", 14, "#,0.00;-#,0.00", 2},
            {nullptr, "SALREA", 16, "#,0.00;-#,0.00", 2},
            {nullptr, "QTDPEN", 14, "#,0.00;-#,0.00", 2},
            {nullptr, "VENDA01", 12, "#,0.00;-#,0.00", 2},
            {nullptr, "VENDA02", 12, "#,0.00;-#,0.00", 2},
            {nullptr, "VENDA03", 12, "#,0.00;-#,0.00", 2},
            {nullptr, "VENDA04", 12, "#,0.00;-#,0.00", 2},
            {nullptr, "VENDA05", 12, "#,0.00;-#,0.00", 2},
            {nullptr, "VENDA06", 12, "#,0.00;-#,0.00", 2},
            {nullptr, "VENPER", 14, "#,0.00;-#,0.00", 2},
            {nullptr, "MEDVEN", 14, "#,0.00;-#,0.00", 2},
            {nullptr, "DIASAV", 12, "0", 2},
            {nullptr, "MEDPERAVA", 14, "#,0.000;-#,0.000", 2},
            {nullptr, "TMPEST2", 10, "0", 2},
            {nullptr, "TMPEST", 10, "0", 2}},
           titulos, campos);
    m.bandas << BandaRelatorio(B::Detalhe, 4.5, campos);
    // NECEMP is read from the row as a ready value and printed once per product; the report does
    // not add it up.
    m.bandas << BandaRelatorio(B::RodapeGrupo, 6,
                               {Texto(0, 30, U("Neces. Emp."), true, 7),
                                Campo(30, 20, QStringLiteral("NECEMP"), QStringLiteral("#,0.00;-#,0.00"), 2)},
                               QStringLiteral("REFPRO"));
    m.bandas << TotaisSugestao(campos);
    m.bandas << RodapeSugestao(LarguraPedido);
    return m;
}
} // namespace

// The pipelines are built on the data module's own query objects, so dm must outlive this window,
// and moving those queries elsewhere during a printout would disturb it.
TfrmReportPedido::TfrmReportPedido(TdmPedCompra* dm, QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmReportPedido"));
    setWindowTitle(QStringLiteral("Report Builder - Pedido"));
    m_pedido = std::make_unique<TPedidoPipeline>(dm->Pedido);
    m_item = std::make_unique<TZQueryPipeline>(dm->Item);
    m_condicoes = std::make_unique<TZQueryPipeline>(dm->Condicoes);
    m_fornecedor = std::make_unique<TZQueryPipeline>(dm->Fornecedor);
    m_descontos = std::make_unique<TZQueryPipeline>(dm->qr_DescPed);
    // The installation's row and the order's notes as plain text.
    m_idfcfg = std::make_unique<TRBMemPipeline>(
        QStringList{QStringLiteral("NOMEMP"), QStringLiteral("CODFIL"), QStringLiteral("APEUSU"), QStringLiteral("VEREXE"),
                    QStringLiteral("OBSERV")});
    QString nomemp;
    // A failed lookup of the company name does not stop the printout: the error is dropped and the
    // heading shows a blank name.
    try {
        nomemp = dm->Conexao()->ExecSQLScalar(QStringLiteral("SELECT NOMEMP FROM ZV_CFG")).toString();
    } catch (...) {
    }
    // The order's OBSERV is rich text, so it is converted here and printed from plIDFCFG rather
    // than from the order's pipeline. Without a loaded order the text is empty.
    const QString observacao = dm->Pedido->Active() && !dm->Pedido->IsEmpty()
        ? ConverteRtfTexto(dm->Pedido->FieldByName(QStringLiteral("OBSERV")).AsString())
        : QString();
    // The values must follow the order of the names given above, NOMEMP first and OBSERV last.
    m_idfcfg->AdicionaLinha({nomemp, FilialAtual, ApelidoUsuario, VersaoBase, observacao});
    rpPedido = NovoRelatorio(this, "rpPedido", dsPedido, "dsPedido", U("Zelvar ReportBuilder - Pedidos"), ModeloPedido());
    // The empty name makes the items the default source, which serves bare fields such as REFPRO
    // and the FILENT group. The next line offers the same pipeline under its own name.
    rpPedido->DefinePipeline(QString(), m_item.get());
    rpPedido->DefinePipeline(QStringLiteral("plPedido_Item"), m_item.get());
    rpPedido->DefinePipeline(QStringLiteral("plPedido_Pedido"), m_pedido.get());
    rpPedido->DefinePipeline(QStringLiteral("plPedido_Condicoes"), m_condicoes.get());
    rpPedido->DefinePipeline(QStringLiteral("plPedido_Fornecedor"), m_fornecedor.get());
    rpPedido->DefinePipeline(QStringLiteral("plDes_Ped"), m_descontos.get());
    rpPedido->DefinePipeline(QStringLiteral("plIDFCFG"), m_idfcfg.get());
}

// The reports were given raw pointers to the pipelines. Members are destroyed before QWidget
// deletes its children, so without this loop the reports would outlive the pipelines they read.
TfrmReportPedido::~TfrmReportPedido()
{
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}

// Holds two reports, each with its own default query: geral feeds the general view and porFilial
// the one by branch. Both read the filters from one shared pipeline.
TfrmReportSugestao::TfrmReportSugestao(TZQuery* geral, TZQuery* porFilial, const QStringList& filtros, QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmReportSugestao"));
    setWindowTitle(QStringLiteral("Report Builder - Sugestao"));
    m_geral = std::make_unique<TZQueryPipeline>(geral);
    m_filial = std::make_unique<TZQueryPipeline>(porFilial);
    m_filtros = std::make_unique<TRBMemPipeline>(QStringList{QStringLiteral("FILIAL"), QStringLiteral("FILTROS"), QStringLiteral("NOMEUSU")});
    // The filters become a single text with one line each, because the layout prints them in one
    // [Filtros.FILTROS] element. The values follow the order of the three names above.
    m_filtros->AdicionaLinha({FilialAtual, filtros.join(QStringLiteral("\r\n")), ApelidoUsuario});
    const QString legenda = U("Zelvar ReportBuilder - Sugestão de Compras");
    rpSugestao = NovoRelatorio(this, "rpSugestao", dsSugestao, "dsSugestao", legenda, ModeloSugestaoGeral());
    rpSugestao2 = NovoRelatorio(this, "rpSugestao2", dsSugestao2, "dsSugestao2", legenda, ModeloSugestaoFilial());
    rpSugestao->DefinePipeline(QString(), m_geral.get());
    rpSugestao2->DefinePipeline(QString(), m_filial.get());
    for (TRBReport* r : {rpSugestao, rpSugestao2})
        r->DefinePipeline(QStringLiteral("Filtros"), m_filtros.get());
}

// The same order applies here: the reports go first, while the three pipelines they point to still
// exist.
TfrmReportSugestao::~TfrmReportSugestao()
{
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}

// ---------------------------------------------------------------------------------------

void TfrmPedCompra::ImprimePedido()
{
    TZQuery* item = m_dm->Item;
    TZQuery* ped = m_dm->Pedido;
    // These two texts are swapped by plain replacement, so they must match the item query letter
    // for letter; a mismatch changes nothing and raises no error. Neither contains the other, so
    // the swap can be undone exactly.
    const QString ordem = QStringLiteral("ORDER BY IPE.ORDITE");
    const QString porEntrega = QStringLiteral("ORDER BY IPE.FILENT,IPE.ORDITE");
    const auto reabre = [&](const QString& de, const QString& para) {
        item->Close();
        // The text can be changed once the query is closed. The parameters are filled in again
        // before Open, and the formats are applied last because they belong to the opened result.
        item->SQL().SetText(item->SQL().Text().replace(de, para));
        ParametrizaItens();
        item->Open();
        m_dm->FormataItens();
    };
    // 1.
    reabre(ordem, porEntrega);
    // Keeps the window's controls from following the cursor while the report walks these queries.
    // The items were reopened before this, so volta has to undo the two steps in reverse.
    for (TZQuery* q : {item, m_dm->Condicoes, ped})
        q->DisableControls();
    // 5. Also after a failure of the printout; a failure of its own then only goes to the
    // error log, the printout's error is the one the user sees.
    const auto volta = [&] {
        // Enables the same three queries that were disabled above, one call for each, and then
        // brings back the original item order.
        for (TZQuery* q : {item, m_dm->Condicoes, ped})
            q->EnableControls();
        reabre(porEntrega, ordem);
    };
    try {
        // 2. The template folder of the menu's first entry and the template chosen there.
        const QString entrada = pmRelatorios->RBList.value(0);
        // value(0) gives an empty text when the menu has no entry, so an empty list does not fail
        // at the index.
        const QString modelo = ObtemCaminhoRelatorio(entrada, m_modeloImpressao);
        // 3.-4.
        QWidget* formulario = nullptr;
        // A local copy, so that the factory below holds the data module's pointer and not this
        // window.
        TdmPedCompra* dm = m_dm;
        // The names rpPedido and dsPedido must stay equal to the object names set in the
        // TfrmReportPedido constructor. The template path is passed only when it is an existing
        // file; a folder or a missing file becomes an empty path.
        TFRMRELATORIOS* janela = TFRMRELATORIOS::CriaRelatorio(
            this, [dm]() -> QWidget* { return new TfrmReportPedido(dm); }, formulario, QStringLiteral("rpPedido"),
            QStringLiteral("dsPedido"), QFileInfo(modelo).isFile() ? modelo : QString(), QString(), ped->FieldByName(QStringLiteral("FILFOR")).AsString(),
            ped->FieldByName(QStringLiteral("CODFOR")).AsString(), QString(), QString(), QString(), false, true, QString());
        // Without a supplier row the title is built with an empty name instead of reading a field
        // from an empty query.
        const QString fornecedor = m_dm->Fornecedor->Active() && !m_dm->Fornecedor->IsEmpty()
            ? m_dm->Fornecedor->FieldByName(QStringLiteral("NOMCLI")).AsString()
            : QString();
        // The padding of the number is trimmed here too: branch "001" and number "   123" end the
        // title with "001/123".
        janela->setWindowTitle(QStringLiteral("Pedido de Compra - ") + fornecedor + QStringLiteral(" - ")
                               + ped->FieldByName(QStringLiteral("CODFIL")).AsString() + QLatin1Char('/')
                               + ped->FieldByName(QStringLiteral("NUMPED")).AsString().trimmed());
        // exec returns only when the window is closed, so the items keep the printing order for as
        // long as it is open.
        janela->exec();
        delete janela;
    } catch (...) {
        // Restoring has its own try so that its error cannot take the place of the one being
        // handled.
        try {
            volta();
        } catch (const Exception& e) {
            RegistraErroPasso(e);
        }
        // The inner handler has ended by now, so this throws the printout's exception again, not
        // the one from volta.
        throw;
    }
    // On the normal path there is no earlier error to protect, so a failure while restoring goes
    // on to the caller.
    volta();
}
