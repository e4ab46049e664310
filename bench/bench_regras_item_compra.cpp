// One cell change of a purchase item as the register runs it whenever the user leaves a
// cell: the rule pass of the changed column on a purchase of 990 product items (the most
// an NF-e carries), then the totals of every row (SomaColunasItens); against a bare loop
// that adds the same columns over the same rows, timed in the same run. Figures: "razao",
// how many times the bare loop's time one change takes. Run with
// ./scripts/bench bench_regras_item_compra.
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegrasItemCompra.h"
#include "ZVUValoresItemCompra.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include "ZVBenchIteracoes.h"
#include <benchmark/benchmark.h>

namespace {
constexpr int kItens = 990;

// Builds the two in-memory tables the rules work on. Fields go in before Open and rows after it,
// and both tables come back open with their rows posted: kItens items and a single header row,
// which holds the purchase's own totals.
void MontaCompra(TVirtualTable& itens, TVirtualTable& cab)
{
    itens.AdicionaCampo(QStringLiteral("NUMITE"), QMetaType::Int);
    for (const char* c : {"REFPRO", "CODCST", "CODCSTDIF", "ICMTIP", "SITPIS", "SITCOF", "FILMAT", "CODMAT"})
        itens.AdicionaCampo(QString::fromLatin1(c), QMetaType::QString, 20);
    // The benchmark sums this same list, so every column it looks up by index later exists here.
    // VLRITE, VLRMOV, BASICM and BASICMDIF, filled further down, are in neither handwritten list
    // and have to come from this one.
    for (const QString& c : ColunasTotaisProdutos(true))
        itens.AdicionaCampo(c, QMetaType::Double);
    for (const char* c : {"QTDCOM", "VALCON", "QTDMOV", "VLRITE_UNI", "VLRUNI", "PERDES_TOT", "REDITE", "REDITEDIF", "ICMITE",
                          "ICMITEDIF", "IPIITE", "VLRIPI", "PERPIS", "PERCOF", "QTDPED", "SALDO"})
        itens.AdicionaCampo(QString::fromLatin1(c), QMetaType::Double);
    itens.Open();
    for (int i = 0; i < kItens; ++i) {
        itens.Append();
        itens.FieldByName(QStringLiteral("NUMITE")).SetValue(i + 1);
        itens.FieldByName(QStringLiteral("REFPRO")).SetValue(QStringLiteral("REF%1").arg(i));
        itens.FieldByName(QStringLiteral("CODCSTDIF")).SetValue(QStringLiteral("00"));
        itens.FieldByName(QStringLiteral("ICMTIP")).SetValue(QStringLiteral("0"));
        // Quantities cycle through 1 to 7 and prices through 13 steps from 10 to 26.44, so
        // neighbouring rows differ while every run gets the same data. Row i = 8 has quantity 2
        // and price 10 + 8 * 1.37 = 20.96, hence a VLRITE of 41.92.
        const double qtd = 1 + i % 7, unitario = 10 + (i % 13) * 1.37;
        // Every value here must be a double: the braced list needs one pair type, so writing 1 for
        // 1.0 would not compile.
        for (const auto& [c, v] : {std::pair{"QTDCOM", qtd}, std::pair{"VALCON", 1.0}, std::pair{"QTDMOV", qtd},
                                   std::pair{"VLRITE_UNI", unitario}, std::pair{"VLRITE", qtd * unitario},
                                   std::pair{"VLRMOV", qtd * unitario}, std::pair{"BASICM", qtd * unitario},
                                   std::pair{"BASICMDIF", qtd * unitario}, std::pair{"ICMITE", 18.0}, std::pair{"ICMITEDIF", 18.0}})
            itens.FieldByName(QString::fromLatin1(c)).SetValue(v);
        itens.Post();
    }
    for (const char* c : {"VLRLIQ", "VLRNOT", "SUBSTT", "FCP_ST", "VLRFRE", "DESCON", "VLRIPI", "VLRBON", "OUTTAX", "COMPIS", "COMCOF"})
        cab.AdicionaCampo(QString::fromLatin1(c), QMetaType::Double);
    cab.AdicionaCampo(QStringLiteral("XMLNFE"), QMetaType::QString, 100);
    cab.Open();
    cab.Append();
    cab.FieldByName(QStringLiteral("VLRLIQ")).SetValue(100000.0);
    cab.FieldByName(QStringLiteral("VLRNOT")).SetValue(100000.0);
    cab.Post();
}

void BM_CelulaDoItem990Itens(benchmark::State& state)
{
    // Every message is answered Yes, so a rule that asks something does not hold up the timing.
    // The handler is taken away again at the end of the benchmark.
    DefineRespostaMensagens([](const TMensagemMostrada&) { return int(idYes); });
    TVirtualTable itens, cab;
    MontaCompra(itens, cab);
    TRegrasItemCompra r;
    // The rules keep plain pointers to the tables and to the flag below. These locals are declared
    // before the objects that point to them, so they are destroyed after them.
    r.Itens = &itens;
    r.Cabecalho = &cab;
    r.CompraNova = true;
    bool nova = true;
    TRegrasCampoItem regras(r);
    regras.CompraNova = &nova;
    const QStringList colunas = ColunasTotaisProdutos(true);
    TTotaisItens totais;
    // The totals hook sums the same columns as the bare loop, which keeps the two sides
    // comparable. The result goes to a variable outside the loop, so it can be kept from being
    // optimised away.
    regras.SomaTotaisItens = [&] { totais = SomaColunasItens(&itens, colunas); };
    itens.SetRecNo(kItens / 2);
    qint64 nsRegras = 0, nsLaco = 0;
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        itens.Edit();
        // The price runs 12.5, 13.5 up to 16.5 and then starts again, so two changes in a row
        // never write the same value and each pass is a real change.
        itens.FieldByName(QStringLiteral("VLRITE_UNI")).SetValue(12.5 + (n++ % 5));
        regras.CampoAlterado(QStringLiteral("VLRITE_UNI"));
        nsRegras += t.nsecsElapsed();

        t.restart();
        Currency soma;
        for (const QString& c : colunas) {
            // The column index is looked up once per column, not per row, so the bare loop's time
            // is nearly all reading and adding.
            const int k = itens.IndiceCampo(c);
            for (int i = 0; i < itens.RecordCount(); ++i)
                soma += CurrencyDeVariant(itens.ValorLinha(i, k));
        }
        benchmark::DoNotOptimize(soma);
        nsLaco += t.nsecsElapsed();
    }
    benchmark::DoNotOptimize(totais);
    // Both sums cover the same iterations, so they divide directly without a mean. 30 ms of rules
    // against 10 ms of loop gives 3.
    state.counters["razao"] = nsLaco > 0 ? double(nsRegras) / double(nsLaco) : 0.0;
    DefineRespostaMensagens(nullptr);
}
BENCHMARK(BM_CelulaDoItem990Itens)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool ok = ExecutaBenchmarks();
    return ok ? 0 : 1;
}
