// Recording an own NF-e of 990 items (the layout's maximum) as a sale through the data
// module of "Importação de NF-e própria" (the header and every item through the datasets'
// cached updates, in one transaction), against the same rows inserted by bare prepared
// statements in one transaction, in the same run. Counter "razao" is the recording's time
// over the bare inserts'. Needs the scratch cluster of ./test
// (./scripts/bench bench_grava_nfe_propria).
#include "ZVBenchIteracoes.h"
#include "ZVDCDINF.h"
#include "ZVDDB.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUNatureza.h"
#include "ZVUParceiro.h"
#include "ZVUProdutoServico.h"
#include "ZVUSessao.h"
#include "ZVUXMLItemNFe.h"
#include "ZVUXMLNFe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
// Empty until Prepara creates the scratch database, so main can tell whether there is one to drop.
QString g_banco;
TdmGeral* g_dm = nullptr;
std::unique_ptr<TdmImpNFePropria> g_venda;
std::unique_ptr<TXMLNFe> g_nota;
constexpr int kItens = 990;

// A rows' columns and values, as the recording wrote them once.
struct Linhas {
    QStringList colunas;
    QVector<QVector<QVariant>> valores;
};
// Filled once by Prepara from a real recording, then only read: the bare inserts of each iteration
// write these same columns and values.
Linhas g_cabecalho, g_itens;

// Walks the open dataset from its first row to the end and leaves it there. Values follow the
// order of colunas, so position i in a row belongs to column i; InserePreparado binds by that
// position.
Linhas Copia(TZQuery* q)
{
    Linhas r;
    r.colunas = q->NomesCamposDados();
    for (q->First(); !q->Eof(); q->Next()) {
        QVector<QVariant> v;
        for (const QString& c : r.colunas) {
            const QVariant x = q->FieldByName(c).Value();
            // Currency is the program's own type, so it is kept as text and the bare query binds
            // it without the SQL driver having to know it.
            v << (VariantEhCurrency(x) ? QVariant(x.value<Currency>().ParaTexto()) : x);
        }
        r.valores << v;
    }
    return r;
}

// Does its work once, with g_venda as the mark that it is done. It connects, builds the note in
// memory, records it once untimed to capture the rows, then deletes them so the first timed
// recording starts without them.
void Prepara()
{
    if (g_venda)
        return;
    g_banco = CriaBancoTeste();
    g_dm = CriaDmGeral();
    const auto& c = ZVTestConfig::Get();
    DefineTipoBanco(tbPostgreSQL);
    g_dm->ConectaBanco(tbPostgreSQL, QStringLiteral("%1:%2").arg(c.host).arg(c.port), g_banco, c.owner, c.ownerPassword);
    FilialAtual = QStringLiteral("003");
    FilialUsuario = QStringLiteral("001");
    CodigoUsuario = QStringLiteral("     2");

    g_nota = std::make_unique<TXMLNFe>(QStringLiteral("41261212345678000195550010000000421000000420"));
    TXMLNFe& n = *g_nota;
    n.Filial = FilialAtual;
    n.Numero = QStringLiteral("42");
    n.Serie = QStringLiteral("1");
    n.DataEmissao = QDateTime(QDate(2026, 12, 10), QTime(9, 30));
    n.ValorNota = Currency::DoTexto(QStringLiteral("12345.67"));
    n.ValorProdutos = n.ValorNota;
    n.Destinatario = std::make_unique<TParceiro>();
    n.Destinatario->Filial = QStringLiteral("001");
    n.Destinatario->Codigo = QStringLiteral("   403");
    for (int i = 1; i <= kItens; ++i) {
        auto item = std::make_unique<TXMLItemNFe>();
        // The item points back to the note, which g_nota keeps on the heap at a fixed address
        // until main resets it.
        item->NFe = &n;
        item->NumeroItem = i;
        item->TipoItem = QStringLiteral("0");
        item->ProdutoServico = std::make_unique<TProdutoServico>();
        item->ProdutoServico->FilialMaterial = QStringLiteral("001");
        item->ProdutoServico->CodigoMaterial = QStringLiteral("000103");
        item->ProdutoServico->CodigoBarras = QStringLiteral("7895550001118");
        item->Natureza = std::make_unique<TNatureza>();
        item->Natureza->Cfop = QStringLiteral("5102");
        // Quantities cycle through 1 to 50: item 1 gets 2, item 49 gets 50, item 50 gets 1 and
        // item 990 gets 41.
        item->Quantidade = Currency::DoTexto(QString::number(i % 50 + 1));
        item->ValorUnitario = Currency::DoTexto(QStringLiteral("12.3457"));
        item->ValorProduto = Currency::DoTexto(QStringLiteral("100.00"));
        item->TipoICMS = QStringLiteral("0");
        item->CST = QStringLiteral("000");
        item->BaseICMS = item->ValorProduto;
        item->AliquotaICMS = Currency::DoTexto(QStringLiteral("12"));
        // 12% of the base of 100.00.
        item->ValorICMS = Currency::DoTexto(QStringLiteral("12.00"));
        item->CSTPIS = item->CSTCOFINS = QStringLiteral("01");
        item->CalculoSubstituicao = QStringLiteral("R");
        // release gives up this pointer's hold, so the item outlives the loop turn; item is null
        // from here on.
        n.Itens.Adiciona(item.release());
    }
    g_venda = std::make_unique<TdmImpNFePropria>(g_dm->Db);
    g_venda->AbreTabelasVenda();
    g_venda->GravaVenda(n);
    // The copies must be taken while the datasets still hold the recorded sale.
    g_cabecalho = Copia(g_venda->qr_Venda);
    g_itens = Copia(g_venda->qr_ItemVenda);
    g_dm->Db->ExecSQL(QStringLiteral("DELETE FROM ZV_IVE"));
    g_dm->Db->ExecSQL(QStringLiteral("DELETE FROM ZV_VEN WHERE CODFIL = '003'"));
}

// Runs after each side, outside both timed spans, so the next write can use the same keys again.
// Every row of ZV_IVE goes, which suits only a scratch database.
void Limpa()
{
    g_dm->Db->ExecSQL(QStringLiteral("DELETE FROM ZV_IVE"));
    g_dm->Db->ExecSQL(QStringLiteral("DELETE FROM ZV_VEN WHERE CODFIL = '003'"));
}

// Prepares one statement with a placeholder per column and executes it for each row, putting
// sequen in place of the copied SEQUEN. It returns false at the first failure and leaves the
// transaction to the caller.
bool InserePreparado(QSqlDatabase& db, const QString& tabela, const Linhas& l, const QString& sequen)
{
    QSqlQuery q(db);
    QStringList marcas;
    for (int i = 0; i < l.colunas.size(); ++i)
        marcas << QStringLiteral("?");
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(tabela, l.colunas.join(QLatin1Char(',')), marcas.join(QLatin1Char(',')))))
        return false;
    // Stays -1 when there is no such column; no index then matches and every value is bound as
    // copied.
    int posSequen = -1;
    for (int i = 0; i < l.colunas.size(); ++i)
        if (l.colunas[i].compare(QLatin1String("SEQUEN"), Qt::CaseInsensitive) == 0)
            posSequen = i;
    for (const QVector<QVariant>& linha : l.valores) {
        for (int i = 0; i < linha.size(); ++i)
            q.bindValue(i, i == posSequen ? QVariant(sequen) : linha[i]);
        if (!q.exec())
            return false;
    }
    return true;
}

void BM_GravaVendaNFePropria(benchmark::State& state)
{
    Prepara();
    // The false stops Qt from opening the connection here: the bare inserts share the one the data
    // module already uses.
    QSqlDatabase db = QSqlDatabase::database(g_dm->Db->NomeConexaoQt(), false);
    double programa = 0, preparado = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // Opening the tables is inside the timed span, so it counts as part of the recording.
        g_venda->AbreTabelasVenda();
        g_venda->GravaVenda(*g_nota);
        const double a = t.nsecsElapsed() / 1e9;
        Limpa();

        t.restart();
        db.transaction();
        // Header and items get the same SEQUEN, which keeps them together; if the header fails,
        // the items are not tried.
        const bool ok = InserePreparado(db, QStringLiteral("ZV_VEN"), g_cabecalho, QStringLiteral("         1"))
                        && InserePreparado(db, QStringLiteral("ZV_IVE"), g_itens, QStringLiteral("         1"));
        if (!ok) {
            db.rollback();
            state.SkipWithError("inserção preparada falhou");
            // SkipWithError does not leave the loop by itself.
            break;
        }
        db.commit();
        const double b = t.nsecsElapsed() / 1e9;
        Limpa();

        // Only the recording becomes the benchmark's reported time, in seconds; the bare inserts
        // show up just in the counters.
        state.SetIterationTime(a);
        programa += a;
        preparado += b;
    }
    state.counters["itens"] = kItens;
    // Still zero if the first insert failed, and the division is then skipped. Seconds become
    // milliseconds per iteration: 0.5 s over 5 iterations gives 100.
    if (preparado > 0) {
        state.counters["razao"] = programa / preparado;
        state.counters["preparado_ms"] = preparado * 1000 / double(state.iterations());
    }
}

BENCHMARK(BM_GravaVendaNFePropria)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(5));
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool ok = ExecutaBenchmarks();
    // The sale module works on g_dm's connection, so it goes before the disconnect, and the
    // disconnect comes before the drop because PostgreSQL refuses to drop a database in use.
    g_venda.reset();
    g_nota.reset();
    if (g_dm)
        g_dm->Db->Disconnect();
    if (!g_banco.isEmpty())
        ApagaBancoTeste(g_banco);
    return ok ? 0 : 1;
}
