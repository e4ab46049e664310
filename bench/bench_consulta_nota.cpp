// Opening a note of 1,000 items in "Manutenção de Notas" by its key (every query of the
// opening: the note, the items with their quantity functions, the instalments through the
// data dictionary, operations, sellers, the three address lists, user-defined columns,
// cheques, entries, log, authorisations, indicator, letters), against the same statements
// (the texts the opening ran, parameters written in) run bare on the same connection in the
// same run; the ratio (counter "razao" of BM_RazaoJanelaSobreConsultas) is what to watch.
// Closing the note between the runs is not timed. Needs the scratch cluster of ./test
// (./scripts/bench bench_consulta_nota); the smoke run of ./test uses 20 items.
#include "ZVBench.h"
#include "ZVDCONNT.h"
#include "ZVFAchaBase.h"
#include "ZVFCONNT.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {
int g_itens = 0;
QString g_banco;
TDmConsultaNota* g_dm = nullptr;
TFrmConNot* g_janela = nullptr;
QStringList g_comandos;

// A note of the demo's customer with g_itens items, two instalments (a cheque, the current
// account), two entries and an operation.
void CriaNota(TZConnection* b)
{
    g_itens = BenchFumaca() ? 20 : 1000;
    b->ExecSQL("INSERT INTO ZV_VEN (CODFIL, SEQUEN, NUMECF, CODSER, NUMNOT, CNT_RO, DATHOR, FILUSU, CODUSU, FILVEN, CODVEN,"
               " FILCLI, CODCLI, FILPGT, CODPGT, CODNAT, CODCTR, UFLOJA, FLGEST, VLRNOT, VLRLIQ, FILENT, ENDENT, FILFAT,"
               " ENDFAT, FINANC, MODNOT)"
               " VALUES ('001', '    989001', '001', 'N1', ' 98901', 0, '2026-12-20 10:00:00', '001', '  1', '001', '  1',"
               " '001', '  8921', '001', '002', 1, 1, 'T', 'A', 1000, 1000, '001', 2, '001', 1, 'T', '55')");
    b->ExecSQL(QStringLiteral("INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, VEN_DATHOR, QTDMOV,"
                              " VLRMOV, SITKIT, IMPKIT, SITMOV, LANEST, TIPPRO, TIP001, ICMTIP, TAXICM, VLRICM, VLR001,"
                              " CODMUL, FILVDD, CODVDD)"
                              " SELECT '001', '    989001', i, '001', '074002', 0, 0, '2026-12-20 10:00:00', 1, 1, '2',"
                              " 'F', 'A', 'T', 'P', 'M', '0', 18, 0.18, 0.18, 1, '001', '  1'"
                              " FROM generate_series(1, %1) AS i")
                   .arg(g_itens));
    b->ExecSQL("INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, SEQCHE, FILREC) VALUES"
               " ('001', '    989001', ' 1', ' 0', '2027-01-20', 500, 'P', '    989001', '001'),"
               " ('001', '    989001', ' 2', ' 0', '2027-02-20', 500, 'A', NULL, NULL)");
    b->ExecSQL("INSERT INTO ZV_CHR (CODFIL, SEQUEN, FILCLI, CODCLI, CODBCO, NUMCHE, VLRCHE, FLGEST, PAGAME) VALUES"
               " ('001', '    989001', '001', '  8921', '341', '000001', 500, 'C', '2027-01-21')");
    b->ExecSQL("INSERT INTO ZV_CCC (CODFIL, SEQUEN, FILCLI, CODCLI, TIPCCC, VLRLAN, DATOPE, STATUS, CODVEN, SEQVEN, NUMPAR,"
               " SUBPAR) VALUES ('001', '    989001', '001', '  8921', 1, -250, '2026-12-20', 'A', '001', '    989001', ' 2',"
               " ' 0'), ('001', '    989002', '001', '  8921', 1, -250, '2026-12-20', 'A', '001', '    989001', ' 2', ' 0')");
    b->ExecSQL("INSERT INTO ZV_LID (CODFIL, NUMECF, TRN_ID, DATHOR, CUPFIS) VALUES ('001', '001', 989001, '2026-12-20', '98901')");
    b->ExecSQL("INSERT INTO ZV_OPE (CODFIL, NUMECF, TRN_ID, NUMOPE, VLROPE, FILREC, SEQREC, TIPOPE, DOCUME) VALUES"
               " ('001', '001', 989001, 1, 500, '001', '    989001', 'CHQ', 'Cheque'),"
               " ('001', '001', 989001, 2, -500, NULL, NULL, 'REC', 'Baixa')");
    for (const char* t : {"ZV_VEN", "ZV_IVE", "ZV_REC", "ZV_CHR", "ZV_CCC", "ZV_OPE"})
        b->ExecSQL(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
}

void AbrePelaJanela()
{
    g_janela->DefineChave(QStringLiteral("001"), QStringLiteral("N1"), QStringLiteral("001"), QStringLiteral("98901"));
    g_janela->EdnotaExit();
    if (!g_janela->NotaAberta() || g_dm->qrDin_Itens->RecordCount() != g_itens)
        throw std::runtime_error("a nota não foi aberta");
}

void Prepara()
{
    if (!g_banco.isEmpty())
        return;
    g_banco = ConectaBancoBench();
    FilialAtual = FilialUsuario = QStringLiteral("001");
    CodigoUsuario = QStringLiteral("  1");
    TipoBancoSessao = 1;
    DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    DefineRespostaMensagens([](const TMensagemMostrada& m) { return m.tipo >= 3 ? int(idYes) : int(idOK); });
    DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
    CriaNota(ConexaoPadrao());
    g_dm = new TDmConsultaNota(nullptr, ConexaoPadrao());
    g_janela = new TFrmConNot(nullptr, g_dm);
    g_janela->show();
    // The statements of one opening, as the server received them.
    AbrePelaJanela();
    for (TZQuery* q : {g_dm->Venda, g_dm->qrDin_Itens, g_dm->qrDin_Parcelas, g_dm->qr_Ope, g_dm->qrVendedores,
                       g_dm->qrEndEnt, g_dm->qrEndFat, g_dm->qrEndCob, g_dm->qrNotaTP, g_dm->qrCheques, g_dm->qrLanca,
                       g_dm->qr_Log, g_dm->qr_Aut, g_dm->qr_Parceiro, g_dm->qrCartaConsulta, g_dm->qrBusca})
        g_comandos << q->TextoExecutado();
    g_janela->LimpaNota();
}

void ConsultasDiretas(QSqlDatabase& db)
{
    for (const QString& sql : g_comandos) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(sql))
            throw std::runtime_error(q.lastError().text().toStdString());
        while (q.next()) {
        }
    }
}

void BM_AbreNotaPelaJanela(benchmark::State& state)
{
    Prepara();
    for (auto _ : state) {
        AbrePelaJanela();
        state.PauseTiming();
        g_janela->LimpaNota();
        state.ResumeTiming();
    }
}

void BM_ConsultasDiretasDaAbertura(benchmark::State& state)
{
    Prepara();
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    for (auto _ : state)
        ConsultasDiretas(db);
}

// Both in the same iteration, timed apart: "razao" is the window's time over the bare
// statements'.
void BM_RazaoJanelaSobreConsultas(benchmark::State& state)
{
    Prepara();
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    qint64 janela = 0, direta = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        AbrePelaJanela();
        janela += t.nsecsElapsed();
        g_janela->LimpaNota();
        t.restart();
        ConsultasDiretas(db);
        direta += t.nsecsElapsed();
    }
    state.counters["razao"] = direta > 0 ? double(janela) / double(direta) : 0.0;
}
BENCHMARK(BM_ConsultasDiretasDaAbertura)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AbreNotaPelaJanela)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RazaoJanelaSobreConsultas)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return ExecutaBench(argc, argv, [] {
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        delete g_janela;
        delete g_dm;
    });
}
