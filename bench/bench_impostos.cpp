// The tax engine over a document of 990 items (the most an NF-e holds): CalculaImpostos
// against a bare loop over the same items that only adds their values, timed in the same
// run. Figures: items per second of the calculation and "razao", how many times the bare
// loop's time the calculation takes. Run with ./scripts/bench bench_impostos.
#include "ZVUImpostos.h"
#include "ZVUImpostosConfiguracoes.h"
#include "ZVUImpostosDocumento.h"
#include "ZVUImpostosEstaduais.h"
#include "ZVUImpostosFederais.h"
#include "ZVUImpostosFilial.h"
#include "ZVUImpostosItemDocumento.h"
#include "ZVUImpostosItemDocumentoList.h"
#include "ZVUImpostosNatureza.h"
#include "ZVUImpostosParceiro.h"
#include "ZVUImpostosProduto.h"
#include "ZVUImpostosUF.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include "ZVBenchIteracoes.h"
#include <benchmark/benchmark.h>

namespace {
constexpr int kItens = 990;

// A sale from SP to RJ to a contributor: taxed items, items under substitution, IPI.
void MontaDocumento(TImpostos& impostos)
{
    impostos.Configuracoes = new TImpostosConfiguracoes;
    auto* doc = new TImpostosDocumento;
    impostos.Documento = doc;
    doc->ValorFrete = 123.45;
    doc->ValorDescontoAcrescimo = -67.89;
    doc->Filial = new TImpostosFilial;
    doc->Filial->UF = QStringLiteral("SP");
    doc->Filial->RegimeTributario = 1;
    doc->Filial->AliquotaPIS = Currency::DoTexto(QStringLiteral("1.65"));
    doc->Filial->AliquotaCOFINS = Currency::DoTexto(QStringLiteral("7.6"));
    doc->Parceiro = new TImpostosParceiro;
    doc->Parceiro->SetChaveParceiro(QStringLiteral("001     7"));
    doc->Parceiro->TipoPessoa = 1;
    doc->Parceiro->InscricaoEstadual = QStringLiteral("123456");
    doc->Parceiro->ConsumidorFinal = false;
    doc->Natureza = new TImpostosNatureza;
    doc->Natureza->CFOPInterno = QStringLiteral("510200");
    doc->Natureza->CFOPInterestadual = QStringLiteral("610200");
    doc->UFOrigem = new TImpostosUF;
    doc->UFOrigem->SetSiglaUF(QStringLiteral("SP"));
    doc->UFOrigem->AliquotaInterna = 18;
    doc->UFDestino = new TImpostosUF;
    doc->UFDestino->SetSiglaUF(QStringLiteral("RJ"));
    doc->UFDestino->AliquotaInterestadual = 12;
    doc->UFDestino->AliquotaInterna = 20;
    for (int i = 0; i < kItens; ++i) {
        auto* item = new TImpostosItemDocumento;
        auto* ps = new TImpostosProduto;
        ps->ImpostosEstaduaisOrigem = new TImpostosEstaduais;
        ps->ImpostosEstaduaisDestino = new TImpostosEstaduais;
        ps->ImpostosFederais = new TImpostosFederais;
        const TTipoICMS tipo = i % 3 == 0 ? 4 : 1;
        for (TImpostosEstaduais* e : {ps->ImpostosEstaduaisOrigem, ps->ImpostosEstaduaisDestino}) {
            e->TipoICMS = tipo;
            e->AliquotaICMS = 18;
            e->PercentualMVA = 40;
        }
        ps->ImpostosFederais->AliquotaIPI = i % 2 ? 10 : 0;
        item->Chave = QString::number(i + 1);
        const double quantidade = 1 + i % 7;
        const double unitario = 10 + (i % 13) * 1.37;
        item->SetPrecoUnitarioSemVariacoes(unitario);
        item->SetPrecoVenda(unitario * quantidade);
        item->SetQuantidadeVendida(quantidade);
        item->ProdutoServico = ps;
        doc->Itens->Add(item);
    }
}

void BM_CalculaImpostos990Itens(benchmark::State& state)
{
    TImpostos impostos;
    MontaDocumento(impostos);
    const TImpostosItemDocumentoList& itens = *impostos.Documento->Itens;
    qint64 nsCalculo = 0;
    qint64 nsLaco = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        impostos.CalculaImpostos();
        nsCalculo += t.nsecsElapsed();

        t.restart();
        double soma = 0;
        for (const TImpostosItemDocumento* item : itens)
            soma += item->PrecoVenda() + item->ValorFrete + item->ValorDescontoAcrescimo;
        benchmark::DoNotOptimize(soma);
        nsLaco += t.nsecsElapsed();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItens);
    state.counters["razao"] = nsLaco > 0 ? double(nsCalculo) / double(nsLaco) : 0.0;
    state.counters["itens_por_s"] =
        benchmark::Counter(double(state.iterations()) * kItens * 1e9 / double(std::max<qint64>(nsCalculo, 1)));
}
BENCHMARK(BM_CalculaImpostos990Itens)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool ok = ExecutaBenchmarks();
    return ok ? 0 : 1;
}
