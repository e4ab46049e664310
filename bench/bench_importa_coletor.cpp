// Importing a collector file of 50,000 readings up to its check window: the file's lines
// cut by the layout, each reading inserted into TW_IIN with bound values, and the check
// window's query opened; against the same 50,000 bound inserts into TW_IIN in a bare loop,
// same run. Both inside a transaction rolled back at the end, as a cancelled review does.
// Needs the scratch cluster of ./test (./scripts/bench bench_importa_coletor).
#include "ZVBench.h"
#include "ZVDDB.h"
#include "ZVUInven.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZvdInven.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>

namespace {
constexpr int kLeituras = 50000;

QString Arquivo()
{
    static QString texto;
    if (texto.isEmpty()) {
        texto.reserve(kLeituras * 20);
        for (int i = 0; i < kLeituras; ++i)
            texto += QStringLiteral("1;%1;%2,5\r\n").arg(7890000000000LL + i % 500).arg(i % 9);
    }
    return texto;
}

TLayoutColetor Layout()
{
    TLayoutColetor l;
    l.delimitador = 59;
    l.colRef = 2;
    l.colQtd = 3;
    l.sepDec = QStringLiteral(",");
    return l;
}

void BM_ImportaAteRevisao(benchmark::State& state)
{
    ConectaBancoBench();
    FilialAtual = QStringLiteral("001");
    TdmInventario dm(nullptr, dmGeral->Db);
    for (auto _ : state) {
        TTransacaoEscopo t(*dmGeral->Db);
        const TLayoutColetor l = Layout();
        for (const QString& linha : LinhasDoArquivo(l, Arquivo())) {
            const TLeituraColetor leitura = LeLinhaColetor(l, linha);
            dm.InsereLeitura(leitura.referencia, FilialAtual, leitura.quantidade, false);
        }
        dm.AbreLeituras();
        benchmark::DoNotOptimize(dm.Leituras->RecordCount());
        dm.Leituras->Close();
        t.Rollback();
    }
    state.SetItemsProcessed(state.iterations() * kLeituras);
}
BENCHMARK(BM_ImportaAteRevisao)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(2));

void BM_InsercoesSimples(benchmark::State& state)
{
    ConectaBancoBench();
    QSqlDatabase db = QSqlDatabase::database(dmGeral->Db->NomeConexaoQt());
    for (auto _ : state) {
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO TW_IIN (USERID, REFPRO, CODFIL, CONULT, ZERESQ) "
                                 "VALUES (USERENV('SESSIONID'), TRIM(CAST(:REFPRO AS VARCHAR(40))), :CODFIL, :CONULT, 'F')"));
        for (int i = 0; i < kLeituras; ++i) {
            q.bindValue(QStringLiteral(":REFPRO"), QString::number(7890000000000LL + i % 500));
            q.bindValue(QStringLiteral(":CODFIL"), QStringLiteral("001"));
            q.bindValue(QStringLiteral(":CONULT"), (i % 9) + 0.5);
            q.exec();
        }
        db.rollback();
    }
    state.SetItemsProcessed(state.iterations() * kLeituras);
}
BENCHMARK(BM_InsercoesSimples)->Unit(benchmark::kMillisecond)->Iterations(IteracoesBench(2));
} // namespace

int main(int argc, char** argv) { return ExecutaBench(argc, argv); }
