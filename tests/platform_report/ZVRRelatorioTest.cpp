// The report layer: layout of bands over a pipeline, templates, devices, viewer, designer.
#include "ZVRDesigner.h"
#include "ZVRDispositivos.h"
#include "ZVRPipeline.h"
#include "ZVRRelatorio.h"
#include "ZVRVisualizador.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
// Sales by branch: a page header with page numbers, one group per branch with its sum, a
// detail line per row and the report's total.
TRBModelo ModeloVendas()
{
    TRBModelo m;
    m.nome = "Vendas";
    m.bandas = {
        BandaRelatorio(TRBTipoBanda::CabecalhoPagina, 10, {ElementoRelatorio(TRBTipoElemento::Texto, 0, 80, "Relatório de vendas"),
                                                   ElementoRelatorio(TRBTipoElemento::Expressao, 130, 60, "Página [PAGE] de [PAGECOUNT]", {}, {}, 2)}),
        BandaRelatorio(TRBTipoBanda::CabecalhoGrupo, 6, {ElementoRelatorio(TRBTipoElemento::Expressao, 0, 60, "Filial [FILIAL]")}, "FILIAL"),
        BandaRelatorio(TRBTipoBanda::Detalhe, 5, {ElementoRelatorio(TRBTipoElemento::Campo, 5, 60, {}, "NOME"),
                                          ElementoRelatorio(TRBTipoElemento::Campo, 100, 40, {}, "VALOR", "#,##0.00", 2)}),
        BandaRelatorio(TRBTipoBanda::RodapeGrupo, 6, {ElementoRelatorio(TRBTipoElemento::Expressao, 100, 40, "[SUM:VALOR]", {}, "#,##0.00", 2),
                                              ElementoRelatorio(TRBTipoElemento::Expressao, 5, 40, "[COUNT] itens")}, "FILIAL"),
        BandaRelatorio(TRBTipoBanda::Sumario, 6, {ElementoRelatorio(TRBTipoElemento::Expressao, 60, 80, "Total [SUM:VALOR]", {}, "#,##0.00", 2)}),
    };
    return m;
}

void PreencheVendas(TRBMemPipeline& p, int linhas)
{
    p.DefineCampos({"FILIAL", "NOME", "VALOR"});
    for (int i = 0; i < linhas; ++i)
        p.AdicionaLinha({i < linhas / 2 ? "001" : "002", QStringLiteral("Produto %1").arg(i + 1), 1000.5 + i});
}

QStringList TextosPagina(const TRBPagina& pg)
{
    QStringList r;
    for (const TRBItem& it : pg.itens)
        if (it.tipo == TRBItem::Texto) r << it.texto;
    return r;
}

QStringList TodosTextos(const QVector<TRBPagina>& paginas)
{
    QStringList r;
    for (const TRBPagina& pg : paginas) r << TextosPagina(pg);
    return r;
}
}  // namespace

TEST(RelatorioLayout, GruposSomasEPaginas)
{
    TRBMemPipeline dados;
    PreencheVendas(dados, 4);
    TRBReport rel;
    rel.Modelo = ModeloVendas();
    rel.DefinePipeline({}, &dados);
    const QStringList t = TodosTextos(rel.Paginas());
    ASSERT_EQ(rel.PageCount(), 1);
    EXPECT_EQ(t, (QStringList{"Relatório de vendas", "Página 1 de 1", "Filial 001", "Produto 1", "1.000,50", "Produto 2",
                              "1.001,50", "2.002,00", "2 itens", "Filial 002", "Produto 3", "1.002,50", "Produto 4",
                              "1.003,50", "2.006,00", "2 itens", "Total 4.008,00"}));
}

TEST(RelatorioLayout, QuebraDePaginaRepeteCabecalhoENumera)
{
    TRBMemPipeline dados;
    PreencheVendas(dados, 120);  // 5 mm each: about 50 rows a page
    TRBReport rel;
    rel.Modelo = ModeloVendas();
    rel.DefinePipeline({}, &dados);
    const auto& paginas = rel.Paginas();
    ASSERT_GE(paginas.size(), 3);
    for (const TRBPagina& pg : paginas) {
        const QStringList t = TextosPagina(pg);
        EXPECT_EQ(t.value(1), QStringLiteral("Página %1 de %2").arg(pg.numero).arg(paginas.size()));
        for (const TRBItem& it : pg.itens)  // nothing runs past the bottom margin
            EXPECT_LE(it.r.bottom(), pg.tamanho.height() - 10 + 1e-6);
        // Every page with rows says which branch they belong to, under the page header.
        if (t.filter("Produto").size()) {
            EXPECT_TRUE(t.value(2).startsWith("Filial 00")) << pg.numero;
        }
        // A group header never ends a page: its first row follows it.
        const int ultimoCabecalho = t.lastIndexOf(QRegularExpression("^Filial "));
        if (ultimoCabecalho >= 0) EXPECT_TRUE(t.value(ultimoCabecalho + 1).startsWith("Produto")) << pg.numero;
    }
    EXPECT_TRUE(TextosPagina(paginas.last()).contains("Total " + FormataValorRelatorio(120 * 1000.5 + 119 * 120 / 2.0, "#,##0.00")));
}

// A book whose pages carry their total: the header shows what the earlier pages summed
// (nothing on the first page), the footer the total so far, the folio is the page plus one.
TEST(RelatorioLayout, ValorTransportadoDePaginaEmPagina)
{
    TRBMemPipeline dados({"NOME", "VALOR"});
    for (int i = 0; i < 120; ++i)
        dados.AdicionaLinha({QStringLiteral("Item %1").arg(i + 1), 1.25});
    TRBReport rel;
    rel.Modelo.bandas = {
        BandaRelatorio(TRBTipoBanda::CabecalhoPagina, 10, {ElementoRelatorio(TRBTipoElemento::Expressao, 0, 40, "Folha [PAGE:1]"),
                                                            ElementoRelatorio(TRBTipoElemento::Expressao, 60, 60, "[CARRY:VALOR]", {}, "#,##0.00")}),
        BandaRelatorio(TRBTipoBanda::Detalhe, 5, {ElementoRelatorio(TRBTipoElemento::Campo, 0, 60, {}, "VALOR", "#,##0.00")}),
        BandaRelatorio(TRBTipoBanda::RodapePagina, 6, {ElementoRelatorio(TRBTipoElemento::Expressao, 0, 60, "A transportar [RUNSUM:VALOR]", {}, "#,##0.00")}),
    };
    rel.DefinePipeline({}, &dados);
    const auto& paginas = rel.Paginas();
    ASSERT_GE(paginas.size(), 3);
    double anterior = 0;
    for (const TRBPagina& pg : paginas) {
        const QStringList t = TextosPagina(pg);
        EXPECT_EQ(t.value(0), QStringLiteral("Folha %1").arg(pg.numero + 1));
        const int linhas = t.filter(QRegularExpression("^1,25$")).size();
        if (pg.numero == 1)
            EXPECT_EQ(t.value(1), "") << "the first page shows no carried value";
        else
            EXPECT_EQ(t.value(1), FormataValorRelatorio(anterior, "#,##0.00")) << pg.numero;
        anterior += linhas * 1.25;
        EXPECT_EQ(t.last(), "A transportar " + FormataValorRelatorio(anterior, "#,##0.00")) << pg.numero;
    }
    EXPECT_DOUBLE_EQ(anterior, 150.0);
}

// A page header that shows a field of the main pipeline reads the first row, also when the
// pages are made again (the preview first, then the printer or a file).
TEST(RelatorioLayout, CabecalhoDaPaginaLeAPrimeiraLinhaATodaVez)
{
    TRBMemPipeline dados;
    PreencheVendas(dados, 2);
    TRBReport rel;
    rel.Modelo = ModeloVendas();
    rel.Modelo.bandas[0].elementos << ElementoRelatorio(TRBTipoElemento::Expressao, 80, 50, "Cliente [NOME]");
    rel.DefinePipeline({}, &dados);
    for (int vez = 1; vez <= 2; ++vez) {
        rel.GeraPaginas();
        EXPECT_EQ(TextosPagina(rel.Paginas().first()).value(2), "Cliente Produto 1") << vez;
    }
}

TEST(RelatorioLayout, CampoComONomeDoPipelineDaBanda)
{
    // "vendas.NOME" names the band's own pipeline, whether the template names it or it is the main one.
    TRBMemPipeline dados;
    PreencheVendas(dados, 2);
    for (const QString& doModelo : {QString("vendas"), QString()}) {
        TRBReport rel;
        rel.Modelo.pipeline = doModelo;
        rel.Modelo.bandas = {BandaRelatorio(TRBTipoBanda::Detalhe, 5, {ElementoRelatorio(TRBTipoElemento::Campo, 0, 60, {}, "vendas.NOME"),
                                                                   ElementoRelatorio(TRBTipoElemento::Expressao, 70, 60, "<[vendas.VALOR]>")})};
        rel.DefinePipeline({}, &dados);
        rel.DefinePipeline("vendas", &dados);
        EXPECT_EQ(TodosTextos(rel.Paginas()), (QStringList{"Produto 1", "<1000,5>", "Produto 2", "<1001,5>"})) << doModelo.toStdString();
    }
}

TEST(RelatorioLayout, SemLinhasAindaTemUmaPaginaComSumario)
{
    TRBMemPipeline dados({"FILIAL", "NOME", "VALOR"});
    TRBReport rel;
    rel.Modelo = ModeloVendas();
    rel.DefinePipeline({}, &dados);
    ASSERT_EQ(rel.PageCount(), 1);
    EXPECT_EQ(TextosPagina(rel.Paginas()[0]).last(), "Total 0,00");
}

TEST(RelatorioLayout, FormataValores)
{
    struct Caso { QVariant valor; QString formato; QString esperado; };
    const Caso casos[] = {
        {1234.5, "#,##0.00", "1.234,50"},
        {QString("1234.567"), "0.00", "1234,57"},  // numeric columns arrive as text
        {-7.0, "R$ #,##0.00", "R$ -7,00"},
        {-5.0, "$#,0.00;-$#,0.00", "-$5,00"},
        {QString("1234.5"), "$#,0.00;-$#,0.00", "$1.234,50"},
        {0.0, "$#,0.00;-$#,0.00", "$0,00"},
        {QDate(2026, 3, 9), {}, "09/03/2026"},
        {QDateTime(QDate(2026, 3, 9), QTime(14, 5)), {}, "09/03/2026 14:05:00"},
        {QString("abc"), "#,##0", "abc"},
        {QVariant(), "#,##0", ""},
        {42, {}, "42"},
        // Sections: the negative one writes the value without its sign, the zero one its text.
        {-1234.5, "#,0.00;(#,0.00)", "(1.234,50)"},
        {1234.5, "#,0.00;(#,0.00)", "1.234,50"},
        {-3.0, "$#,0.00;-$#,0.00", "-$3,00"},
        {0.0, "#,0.00;-#,0.00;zero", "zero"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FormataValorRelatorio(c.valor, c.formato), c.esperado) << c.valor.toString().toStdString();
}

TEST(RelatorioLayout, SubRelatorioComDrillDown)
{
    TRBMemPipeline pedidos({"NUMERO"}), itens({"PEDIDO", "ITEM"});
    pedidos.AdicionaLinha({1});
    pedidos.AdicionaLinha({2});
    itens.AdicionaLinha({1, "Arroz"});
    itens.AdicionaLinha({2, "Feijão"});
    itens.AdicionaLinha({1, "Café"});
    TRBElemento sub = ElementoRelatorio(TRBTipoElemento::SubRelatorio, 10, 100, {});
    sub.pipeline = "itens"; sub.campoMestre = "NUMERO"; sub.campoDetalhe = "PEDIDO"; sub.drillDown = true;
    sub.modelo = std::make_shared<TRBModelo>();
    sub.modelo->bandas = {BandaRelatorio(TRBTipoBanda::Detalhe, 5, {ElementoRelatorio(TRBTipoElemento::Campo, 0, 50, {}, "ITEM")})};
    TRBReport rel;
    rel.Modelo.bandas = {BandaRelatorio(TRBTipoBanda::Detalhe, 5, {ElementoRelatorio(TRBTipoElemento::Expressao, 0, 40, "Pedido [NUMERO]"), sub})};
    rel.DefinePipeline({}, &pedidos);
    rel.DefinePipeline("itens", &itens);
    EXPECT_TRUE(rel.TemDrillDown());
    EXPECT_EQ(TodosTextos(rel.Paginas()), (QStringList{"Pedido 1", "Pedido 2"}));
    rel.ExpandDrillDowns();
    EXPECT_EQ(TodosTextos(rel.Paginas()), (QStringList{"Pedido 1", "Arroz", "Café", "Pedido 2", "Feijão"}));
    const TRBPagina& pg = rel.Paginas()[0];
    EXPECT_DOUBLE_EQ(pg.itens[1].r.left(), 10 + 10 + 0);  // margin + subreport's x
    rel.CollapseDrillDowns();
    EXPECT_EQ(TodosTextos(rel.Paginas()).size(), 2);
    rel.Modelo.bandas[0].elementos[1].drillDown = false;
    EXPECT_FALSE(rel.TemDrillDown());
}

// A group footer prints once the next row was read: its fields, its band event and the
// link of its subreport still see the group's last row; a subreport over the pipeline the
// rows go by on is never walked from a footer (it would move the rows under the report).
TEST(RelatorioLayout, RodapeDeGrupoLeAUltimaLinhaDoGrupo)
{
    TRBMemPipeline vendas({"VENDA", "PARCELA"}), itens({"VENDA", "ITEM"});
    for (const auto& [venda, parcela] : {std::pair{1, 1}, {1, 2}, {2, 1}, {3, 1}, {3, 2}})
        vendas.AdicionaLinha({venda, parcela});
    for (const auto& [venda, item] : {std::pair{1, "Arroz"}, {2, "Feijão"}, {1, "Café"}, {3, "Sal"}})
        itens.AdicionaLinha({venda, QString::fromUtf8(item)});
    TRBElemento sub = ElementoRelatorio(TRBTipoElemento::SubRelatorio, 10, 100, {});
    sub.pipeline = "itens"; sub.campoMestre = "VENDA"; sub.campoDetalhe = "VENDA";
    sub.modelo = std::make_shared<TRBModelo>();
    sub.modelo->bandas = {BandaRelatorio(TRBTipoBanda::Detalhe, 5, {ElementoRelatorio(TRBTipoElemento::Campo, 0, 50, {}, "ITEM")})};
    TRBElemento mesmo = sub;  // the main pipeline again: left alone
    mesmo.pipeline = "vendas"; mesmo.campoMestre = mesmo.campoDetalhe = QString();
    TRBReport rel;
    rel.Modelo.bandas = {
        BandaRelatorio(TRBTipoBanda::CabecalhoGrupo, 5, {ElementoRelatorio(TRBTipoElemento::Expressao, 0, 40, "Venda [VENDA]")}, "VENDA"),
        BandaRelatorio(TRBTipoBanda::Detalhe, 5, {ElementoRelatorio(TRBTipoElemento::Expressao, 0, 40, "Parcela [PARCELA]")}),
        BandaRelatorio(TRBTipoBanda::RodapeGrupo, 5,
                       {ElementoRelatorio(TRBTipoElemento::Expressao, 0, 40, "Fim [VENDA]/[PARCELA]"), sub, mesmo}, "VENDA")};
    rel.DefinePipeline({}, &vendas);
    rel.DefinePipeline("vendas", &vendas);
    rel.DefinePipeline("itens", &itens);
    QStringList eventos;
    rel.BeforeBandPrint = [&](const TRBBanda& b, const TRBDataPipeline* linha) {
        if (b.tipo == TRBTipoBanda::RodapeGrupo)
            eventos << (linha ? linha->Valor("VENDA").toString() + "/" + linha->Valor("PARCELA").toString() : QString());
        return true;
    };
    EXPECT_EQ(TodosTextos(rel.Paginas()),
              (QStringList{"Venda 1", "Parcela 1", "Parcela 2", "Fim 1/2", "Arroz", "Café", "Venda 2", "Parcela 1", "Fim 2/1",
                           "Feijão", "Venda 3", "Parcela 1", "Parcela 2", "Fim 3/2", "Sal"}));
    EXPECT_EQ(eventos, (QStringList{"1/2", "2/1", "3/2"}));
}

TEST(RelatorioModelo, GravaELeOMesmoModelo)
{
    QTemporaryDir dir;
    TRBModelo m = ModeloVendas();
    m.largura = 297; m.altura = 210;
    TRBElemento sub = ElementoRelatorio(TRBTipoElemento::SubRelatorio, 3, 90, {});
    sub.pipeline = "itens"; sub.drillDown = true;
    sub.modelo = std::make_shared<TRBModelo>();
    sub.modelo->bandas = {BandaRelatorio(TRBTipoBanda::Detalhe, 4, {ElementoRelatorio(TRBTipoElemento::CodigoBarras, 0, 40, {}, "EAN")})};
    m.bandas[2].elementos.append(sub);
    const QString arq = dir.filePath("vendas.rtm");
    m.Salva(arq);
    const TRBModelo lido = TRBModelo::Carrega(arq);
    EXPECT_EQ(lido.ParaJson(), m.ParaJson());
    EXPECT_EQ(lido.bandas[2].elementos[2].modelo->bandas[0].elementos[0].campo, "EAN");

    QFile ruim(dir.filePath("ruim.rtm"));
    ASSERT_TRUE(ruim.open(QIODevice::WriteOnly));
    ruim.write("{\"bandas\":[{\"tipo\":\"lateral\"}]}");
    ruim.close();
    for (const QString& arquivo : {dir.filePath("ruim.rtm"), dir.filePath("falta.rtm")})
        EXPECT_THROW(TRBModelo::Carrega(arquivo), std::runtime_error);
}

class RelatorioDispositivos : public ::testing::Test {
protected:
    void SetUp() override
    {
        PreencheVendas(dados, 60);
        rel.Modelo = ModeloVendas();
        rel.DefinePipeline({}, &dados);
        rel.AllowPrintToFile = true;
    }
    QString Grava(const QString& tipo, const QString& nome)
    {
        rel.DeviceType = tipo;
        rel.TextFileName = dir.filePath(nome);
        rel.Print();
        return rel.TextFileName;
    }
    QByteArray Le(const QString& arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    TRBMemPipeline dados;
    TRBReport rel;
};

TEST_F(RelatorioDispositivos, PdfTemAsPaginasEOsTextos)
{
    rel.Modelo.bandas[0].elementos[0].texto = "Vendas por filial";  // "fi" stays two letters, no ligature
    const QString pdf = Grava("PDFFile", "vendas.pdf");
    EXPECT_TRUE(Le(pdf).startsWith("%PDF"));
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished());
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains("Página 1 de 2")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Página 2 de 2"));
    EXPECT_TRUE(texto.contains("Produto 60"));
    EXPECT_TRUE(texto.contains("1.059,50"));
    EXPECT_TRUE(texto.contains("Vendas por filial")) << texto.toStdString();
}

TEST_F(RelatorioDispositivos, ImagensUmaPorPagina)
{
    for (const char* ext : {"bmp", "jpg"}) {
        Grava("GraphicFile", QStringLiteral("IMGxxxxx.%1").arg(ext));
        for (int pg = 1; pg <= 2; ++pg) {
            QImage img(dir.filePath(QStringLiteral("IMG%1.%2").arg(pg, 5, 10, QChar('0')).arg(ext)));
            ASSERT_FALSE(img.isNull()) << ext << pg;
            EXPECT_NEAR(double(img.height()) / img.width(), 297.0 / 210.0, 0.01);
            EXPECT_NEAR(img.width() * 1000.0 / img.dotsPerMeterX(), 210, 1) << ext;  // an A4 page, in millimetres
        }
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("IMG00003.%1").arg(ext))));
    }
}

TEST_F(RelatorioDispositivos, TextosEmHtmlRtfEArquivoDePaginas)
{
    const QString html = QString::fromUtf8(Le(Grava("HTMLFile", "vendas.html")));
    EXPECT_TRUE(html.contains("<td align=\"right\">1.000,50</td>"));
    const QString camadas = QString::fromUtf8(Le(Grava("HTMLLayerFile", "vendas.htm")));
    EXPECT_TRUE(camadas.contains("position:absolute") && camadas.contains(">Relatório de vendas<"));
    const QByteArray rtf = Le(Grava("RTFFile", "vendas.rtf"));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("Relat\\u243?rio de vendas"));
    EXPECT_TRUE(rtf.contains("\\page"));

    const QVector<TRBPagina> lidas = LeArquivoPaginas(Grava("ArchiveFile", "vendas.raf"));
    ASSERT_EQ(lidas.size(), rel.Paginas().size());
    EXPECT_EQ(TodosTextos(lidas), TodosTextos(rel.Paginas()));
    EXPECT_EQ(lidas[1].itens[3].r, rel.Paginas()[1].itens[3].r);
    QFile outro(dir.filePath("outro.raf"));
    ASSERT_TRUE(outro.open(QIODevice::WriteOnly));
    outro.write("nada");
    outro.close();
    EXPECT_THROW(LeArquivoPaginas(outro.fileName()), std::runtime_error);
}

TEST_F(RelatorioDispositivos, PlanilhasGuardamNumerosComoNumeros)
{
    const QVector<TRBCelula> celulas = CelulasPaginas(rel.Paginas());
    // Row 3 of the first page: the first detail line, name in one column, value in another.
    auto celula = [&](const QString& texto) {
        for (const TRBCelula& c : celulas) if (c.texto == texto) return c;
        return TRBCelula{};
    };
    EXPECT_EQ(celula("Produto 1").linha, celula("1.000,50").linha);
    EXPECT_LT(celula("Produto 1").coluna, celula("1.000,50").coluna);
    EXPECT_DOUBLE_EQ(celula("1.000,50").valor.toDouble(), 1000.5);
    EXPECT_FALSE(celula("Produto 1").valor.isValid());

    EXPECT_TRUE(Le(Grava("ExcelFile", "vendas.xlsx")).startsWith("PK"));
    for (bool quattro : {false, true}) {
        const QByteArray wk = Le(Grava(quattro ? "QuattroFile" : "LotusFile", quattro ? "vendas.wq1" : "vendas.wk1"));
        // Walk the records: BOF, then cells, then EOF.
        ASSERT_GE(wk.size(), 6);
        EXPECT_EQ(qFromLittleEndian<quint16>(wk.constData() + 4), quattro ? 0x5120 : 0x0406);
        int pos = 0, rotulos = 0, numeros = 0;
        quint16 codigo = 0;
        bool achouValor = false;
        while (pos + 4 <= wk.size()) {
            codigo = qFromLittleEndian<quint16>(wk.constData() + pos);
            const quint16 tam = qFromLittleEndian<quint16>(wk.constData() + pos + 2);
            if (codigo == 0x0F) ++rotulos;
            if (codigo == 0x0E) {
                ++numeros;
                achouValor |= qFromLittleEndian<double>(wk.constData() + pos + 9) == 1000.5;
            }
            pos += 4 + tam;
        }
        EXPECT_EQ(pos, wk.size());
        EXPECT_EQ(codigo, 0x01);
        EXPECT_GT(rotulos, 60);
        EXPECT_GE(numeros, 60);
        EXPECT_TRUE(achouValor);
    }
}

TEST_F(RelatorioDispositivos, TextoPorColunasELinhas)
{
    const QByteArray t = Le(Grava("ReportTextFile", "vendas.txt"));
    const QList<QByteArray> linhas = t.split('\n');
    // Three-character gutter, then the page at 10 characters per inch: the value ends at
    // column (100 + 40) / 2.54 = 55; the accented header is Latin-1.
    EXPECT_TRUE(linhas[0].startsWith("   Relat\xf3rio de vendas    "));
    EXPECT_TRUE(linhas[0].trimmed().endsWith("P\xe1gina 1 de 2"));
    int detalhe = -1;
    for (int i = 0; i < linhas.size(); ++i) if (linhas[i].contains("Produto 1\x20")) { detalhe = i; break; }
    ASSERT_GE(detalhe, 0);
    const QByteArray l = linhas[detalhe].chopped(1);
    EXPECT_EQ(l.indexOf("Produto 1"), 3 + 2);         // x 5 mm -> column 2
    EXPECT_EQ(l.indexOf("1.000,50") + 8, 3 + 55);     // right-aligned to column 55
}

TEST_F(RelatorioDispositivos, ImpressoraPaginaAPaginaEErros)
{
    const QString saida = dir.filePath("impressora.pdf");
    int perguntas = 0;
    TRBReport::DefineDialogoImpressao([&](QPrinter& p) {
        ++perguntas;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(saida);
        return true;
    });
    rel.DeviceType = "Printer";
    rel.Print();
    TRBReport::DefineDialogoImpressao({});
    EXPECT_EQ(perguntas, 1);
    EXPECT_TRUE(Le(saida).startsWith("%PDF"));

    QStringList recebidas;
    rel.OnPageReceive = [&](const TRBPagina& pg) {
        const QString nome = NomeArquivoPagina(dir.filePath("IMGxxxxx.PDF"), pg.numero);
        GravaPDF({pg}, nome);
        recebidas << QFileInfo(nome).fileName();
    };
    rel.PrintToDevices();
    EXPECT_EQ(recebidas, (QStringList{"IMG00001.PDF", "IMG00002.PDF"}));

    rel.AllowPrintToFile = false;
    EXPECT_THROW(Grava("PDFFile", "x.pdf"), std::runtime_error);
    rel.AllowPrintToFile = true;
    EXPECT_THROW(Grava("PDFFile", "nao/existe/x.pdf"), std::runtime_error);
    EXPECT_THROW(Grava("Fax", "x.fax"), std::runtime_error);
}

TEST(RelatorioVisualizador, NavegaEAmplia)
{
    TRBMemPipeline dados;
    PreencheVendas(dados, 160);
    TRBReport rel;
    rel.Modelo = ModeloVendas();
    rel.DefinePipeline({}, &dados);
    TRBViewer v;
    v.resize(600, 800);
    v.SetReport(&rel);
    rel.Print();
    ASSERT_EQ(v.PageCount(), rel.PageCount());
    EXPECT_EQ(v.AbsolutePageNo(), 1);
    v.LastPage();
    EXPECT_EQ(v.AbsolutePageNo(), v.PageCount());
    v.NextPage();
    EXPECT_EQ(v.AbsolutePageNo(), v.PageCount());
    v.PriorPage();
    EXPECT_EQ(v.AbsolutePageNo(), v.PageCount() - 1);
    v.GotoPage(-5);
    EXPECT_EQ(v.AbsolutePageNo(), 1);

    const double inteira = v.Escala();
    v.SetZoomSetting(TRBZoom::LarguraPagina);
    EXPECT_GT(v.Escala(), inteira);
    v.SetZoomPercentage(100);
    EXPECT_EQ(v.ZoomPercentage(), 100);
    EXPECT_FALSE(v.ImagemPagina().isNull());

    QTemporaryDir dir;
    GravaArquivoPaginas(dir.filePath("a.raf"), rel.Paginas());
    TRBViewer outro;
    outro.AbreArquivo(dir.filePath("a.raf"));
    EXPECT_EQ(outro.PageCount(), rel.PageCount());
}

TEST(RelatorioDesigner, EditaElementoEGrava)
{
    QTemporaryDir dir;
    TRBReport rel;
    rel.Modelo = ModeloVendas();
    rel.TemplateFileName = dir.filePath("vendas.rtm");
    TRBDesigner designer;
    designer.Report = &rel;
    TRBDesigner::DefineExecucao([](TRBDialogoDesigner& d) {
        d.Seleciona(0, 0);
        d.findChild<QLineEdit*>("edTexto")->setText("Vendas do mês");
        d.NovoElemento(TRBTipoElemento::Campo);
        d.findChild<QLineEdit*>("edCampo")->setText("FILIAL");
        d.Seleciona(4);
        d.ExcluiSelecionado();  // the summary band goes
        d.Grava();
        return true;
    });
    EXPECT_TRUE(designer.ShowModal());
    TRBDesigner::DefineExecucao([](TRBDialogoDesigner& d) {
        d.ExcluiSelecionado();
        return false;  // cancelled: nothing changes
    });
    EXPECT_FALSE(designer.ShowModal());
    TRBDesigner::DefineExecucao({});
    ASSERT_EQ(rel.Modelo.bandas.size(), 4);
    EXPECT_EQ(rel.Modelo.bandas[0].elementos[0].texto, "Vendas do mês");
    EXPECT_EQ(rel.Modelo.bandas[0].elementos.last().campo, "FILIAL");
    EXPECT_EQ(TRBModelo::Carrega(rel.TemplateFileName).ParaJson(), rel.Modelo.ParaJson());
}
