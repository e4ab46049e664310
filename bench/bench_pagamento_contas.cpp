// "Pagamento de Contas" over 20,000 open installments of one supplier (4,000 purchases of five
// installments): the data module's search (statement built, CALCPAGATU per row, result read,
// PreparaParcelas) and mark all, against the same statement run bare through Qt SQL on the
// same connection, reading every row. "razao" of BM_RazaoPesquisaMarca is what to watch.
// Needs the scratch cluster of ./test (./scripts/bench bench_pagamento_contas); ./test's smoke
// run uses 10 purchases.
#include "ZVBench.h"
#include "ZVDCTAPAG.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

bool g_preparado = false;
qint64 g_esperadas = 0;
TdmContasAPagar* g_dm = nullptr;
TCriteriosPagamento g_criterios;

void Prepara()
{
    if (g_preparado)
        return;
    g_preparado = true;
    ConectaBancoBench();
    TZConnection* b = ConexaoPadrao();
    const int compras = BenchFumaca() ? 10 : 4000;
    b->ExecSQL("INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM) VALUES ('001', '  9069', 'FORNECEDOR BENCH', 'BENCH')");
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, "
                              "CODMOE, FLGEST) SELECT '001', lpad((9060000 + v)::text, 10, ' '), '001', '  9069', '1', '  1', "
                              "lpad((9060000 + v)::text, 9, ' '), CURRENT_DATE - 30, 500, 0, 'A' FROM generate_series(1, %1) AS v")
                   .arg(compras));
    b->ExecSQL("INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, VLRPGT) "
               "SELECT COM.CODFIL, COM.SEQUEN, lpad(p::text, 2, ' '), ' 0', CURRENT_DATE + (p - 3) * 30, 100, 'A', 0 "
               "FROM ZV_COM COM CROSS JOIN generate_series(1, 5) AS p WHERE COM.CODFOR = '  9069'");
    for (const char* t : {"ZV_COM", "ZV_PAG", "ZV_CLI"})
        b->ExecSQL(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
    g_esperadas = qint64(compras) * 5;
    FilialAtual = FilialUsuario = QStringLiteral("001");
    DefineRespostaMensagens([](const TMensagemMostrada& m) { return m.tipo >= 3 ? int(idNo) : int(idOK); });
    g_dm = new TdmContasAPagar(nullptr, b);
    g_dm->Filial = QStringLiteral("001");
    g_dm->Permissao48 = true;
    g_criterios.parceiro = true;
    g_criterios.filPar = QStringLiteral("001");
    g_criterios.codPar = QStringLiteral("  9069");
    g_criterios.ordenacao = 0;
    g_criterios.dataPagamento = QDate::currentDate();
}

// The search, PreparaParcelas and mark all.
qint64 PesquisaEMarca()
{
    QElapsedTimer t;
    t.start();
    const int linhas = g_dm->Pesquisa(g_criterios);
    g_dm->MarcaTodos();
    const qint64 ns = t.nsecsElapsed();
    return linhas == g_esperadas && g_dm->QtdePendentes == g_esperadas ? ns : -1;
}

qint64 Simples()
{
    const QString sql = g_dm->DimContas->TextoExecutado();
    QSqlDatabase db = QSqlDatabase::database(g_dm->Conexao()->NomeConexaoQt());
    QElapsedTimer t;
    t.start();
    qint64 linhas = 0;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(sql);
    while (q.next())
        ++linhas;
    const qint64 ns = t.nsecsElapsed();
    return linhas == g_esperadas ? ns : -1;
}

void BM_RazaoPesquisaMarca(benchmark::State& state)
{
    Prepara();
    MedeRazaoBench(state, double(g_esperadas), PesquisaEMarca, Simples,
                   "a pesquisa não trouxe ou não marcou as parcelas em aberto");
}

BENCHMARK(BM_RazaoPesquisaMarca)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(3));

} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        delete g_dm;
        g_dm = nullptr;
        DefineRespostaMensagens(nullptr);
    });
}
