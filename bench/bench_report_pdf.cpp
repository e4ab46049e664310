// Rendering a 1,000-page report of 50,000 rows to PDF (pages per second: items_per_second).
#include "ZVBenchIteracoes.h"
#include "ZVRDispositivos.h"
#include "ZVRPipeline.h"
#include "ZVRRelatorio.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// Times laying out the pages and writing the PDF together. The data and the band model are built
// once, before the loop.
static void BM_RelatorioPDF(benchmark::State& state)
{
    TRBMemPipeline dados({"CODIGO", "NOME", "QUANT", "VALOR"});
    // The values repeat every 1,000 rows, from 0 to 10,239.75, so the formatted numbers vary in
    // width.
    for (int i = 0; i < 50000; ++i)
        dados.AdicionaLinha({i + 1, QStringLiteral("Produto de teste número %1").arg(i + 1), i % 97, 10.25 * (i % 1000)});
    TRBReport rel;
    TRBBanda cab{TRBTipoBanda::CabecalhoPagina, 10, {}, {ElementoRelatorio(TRBTipoElemento::Texto, 0, 100, "Estoque de produtos"),
                                                        ElementoRelatorio(TRBTipoElemento::Expressao, 130, 60, "Página [PAGE] de [PAGECOUNT]", {}, {}, 2),
                                                        ElementoRelatorio(TRBTipoElemento::Linha, 0, 190, {})}};
    // Element 2 is the rule under the heading: at 9 within a band 10 high, and with no height of
    // its own, it is drawn flat near the band's lower edge.
    cab.elementos[2].y = 9; cab.elementos[2].altura = 0;
    // The row height sets the page count: 50 rows of 5.2 take 260, or 276 with the header and
    // footer, and 50,000 rows at 50 a page make 1,000 pages.
    TRBBanda det{TRBTipoBanda::Detalhe, 5.2, {}, {ElementoRelatorio(TRBTipoElemento::Campo, 0, 20, {}, "CODIGO", {}, 2),
                                                  ElementoRelatorio(TRBTipoElemento::Campo, 25, 90, {}, "NOME"),
                                                  ElementoRelatorio(TRBTipoElemento::Campo, 120, 20, {}, "QUANT", "#,##0", 2),
                                                  ElementoRelatorio(TRBTipoElemento::Campo, 145, 45, {}, "VALOR", "#,##0.00", 2)}};
    TRBBanda rod{TRBTipoBanda::RodapePagina, 6, {}, {ElementoRelatorio(TRBTipoElemento::Expressao, 0, 190, "Total da página: [SUM:VALOR]", {}, "#,##0.00", 2)}};
    rel.Modelo.bandas = {cab, det, rod};
    // The report is given the address of the data, which is declared earlier and so outlives it.
    rel.DefinePipeline({}, &dados);
    QTemporaryDir dir;
    int paginas = 0;
    for (auto _ : state) {
        rel.GeraPaginas();
        paginas = rel.Paginas().size();
        GravaPDF(rel.Paginas(), dir.filePath("bench.pdf"));
    }
    state.counters["paginas"] = paginas;
    // Pages are the items counted, so two iterations of 1,000 pages report 2,000 items over the
    // measured time.
    state.SetItemsProcessed(state.iterations() * paginas);
}
BENCHMARK(BM_RelatorioPDF)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(2));

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);  // fonts need the application object
    benchmark::Initialize(&argc, argv);
    const bool ok = ExecutaBenchmarks();
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
