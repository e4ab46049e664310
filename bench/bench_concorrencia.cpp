// Many users saving at once: N copies of this program (4, 8 and 16; 2 in the smoke run), each
// with its own connection, save the same documents against one server for a while through
// the program's own save paths. Per kind of document and N: the saves that went through and
// those that failed (with their messages), saves per second, median and 95th-percentile time
// of a save, failed ones included (counters "gravacoes", "falhas", "gravacoes_s",
// "mediana_ms", "p95_ms"; a table on stderr at the end). A new document the program could not
// start counts as a failure, without a time.
//   pedido   a purchase order of the same 10 grade items, each user listing them in an order
//            of its own for every order, saved with the order window's OK;
//   entrada  a stock entry of two rows of the same two grade items, half the users listing
//            them the other way round, saved by the stock-entry window's data module.
// After each run the database must agree with what the users were told: every order saved
// holds all its items, every entry saved wrote both rows and moved both balances by as much.
// A run lasts ZV_BENCH_CONC_SEGUNDOS seconds (10 by default; 2 in the smoke run) or 2000
// saves per user; a user still running well after that is killed and counts as a failure.
// The users are this same program run as
//   bench_concorrencia --trabalhador <caso> <banco> <segundos> <indice> <etiqueta>
// which writes one line per save on stdout. Needs the scratch cluster of ./test
// (./scripts/bench bench_concorrencia).
#include "ZVBench.h"
#include "ZVDLCEST.h"
#include "ZVDPedCompra.h"
#include "ZVFPedCompra.h"
#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QProcess>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <tuple>
#include <vector>

namespace {
constexpr int ItensPedido = 10;
constexpr int GravacoesPorUsuario = 2000;
// Time a user has to connect and open its window before the run, and past the run's end.
constexpr int FolgaPreparoS = 60;
constexpr int FolgaFimS = 30;
const QString Fornecedor = QStringLiteral("     8");

int SegundosRodada()
{
    if (BenchFumaca())
        return 2;
    const int s = qEnvironmentVariableIntValue("ZV_BENCH_CONC_SEGUNDOS");
    return s > 0 ? s : 10;
}

struct TItemGrade {
    QString filmat, codmat, refpro, desmat, decima;
    int codcor = 0, codtam = 0;
};

// The grade items every user saves, the same in every process: active ones with a
// reference, those the supplier 001/8 sells first, in key order.
QVector<TItemGrade> ItensGrade()
{
    TZQuery q(ConexaoPadrao());
    q.SQL().Add(QStringLiteral(
        "SELECT G.FILMAT, G.CODMAT, G.CODCOR, G.CODTAM, G.REFPRO, P.DESMAT, P.DECIMA FROM ZV_GRA G "
        "JOIN ZV_PRO P ON P.FILMAT = G.FILMAT AND P.CODMAT = G.CODMAT "
        "WHERE G.GRAATI = 'T' AND G.SIGNAT > 0 AND P.SIGNAT > 0 AND COALESCE(G.REFPRO, '') <> '' "
        "ORDER BY CASE WHEN EXISTS (SELECT 1 FROM ZV_PXF X WHERE X.FILMAT = G.FILMAT AND X.CODMAT = G.CODMAT "
        "AND X.CODCOR = G.CODCOR AND X.CODTAM = G.CODTAM AND X.FILFOR = '001' AND X.CODFOR = :CODFOR) THEN 0 ELSE 1 END, "
        "G.FILMAT, G.CODMAT, G.CODCOR, G.CODTAM"));
    q.ParamByName(QStringLiteral("CODFOR")).SetAsString(Fornecedor);
    q.Open();
    QVector<TItemGrade> itens;
    for (q.First(); !q.Eof() && itens.size() < ItensPedido; q.Next()) {
        auto c = [&q](const char* nome) -> TZField& { return q.FieldByName(QString::fromLatin1(nome)); };
        itens.append({c("FILMAT").AsString(), c("CODMAT").AsString(), c("REFPRO").AsString(), c("DESMAT").AsString(),
                      c("DECIMA").AsString(), int(c("CODCOR").AsInteger()), int(c("CODTAM").AsInteger())});
    }
    // In key order: once the coordinator has the supplier sell them all, the same ones come
    // first, in another order.
    std::sort(itens.begin(), itens.end(), [](const TItemGrade& a, const TItemGrade& b) {
        return std::tie(a.filmat, a.codmat, a.codcor, a.codtam) < std::tie(b.filmat, b.codmat, b.codcor, b.codtam);
    });
    return itens;
}

// ---- the user (worker process)

// The last message the program showed; the window's own first line of an error box is left
// out (the server's reason follows it).
QString& UltimaMensagem()
{
    static QString m;
    return m;
}

void PreparaSessaoUsuario()
{
    FilialAtual = QStringLiteral("001");
    FilialUsuario = QStringLiteral("001");
    CodigoUsuario = QStringLiteral("  2");
    DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    DefineRespostaMensagens([](const TMensagemMostrada& m) {
        if (m.tipo >= 3)
            return int(idYes);
        QString t = m.mensagem;
        const int quebra = t.indexOf(QLatin1Char('\n'));
        if (m.titulo == QLatin1String("Erro") && quebra >= 0)
            t = t.mid(quebra + 1);
        UltimaMensagem() = m.titulo + QStringLiteral(": ") + t;
        return int(idOK);
    });
}

// A kind of document as a user saves it: `monta` fills the next document (not timed),
// `grava` saves it and says why it failed (empty when it saved).
struct TDocumentoUsuario {
    std::function<void(int rodada)> monta;
    std::function<QString()> grava;
    std::shared_ptr<QObject> dono;
};

TDocumentoUsuario PedidoUsuario(const QVector<TItemGrade>& itens, int indice, const QString& etiqueta)
{
    auto* dm = new TdmPedCompra(nullptr, ConexaoPadrao());
    auto* janela = new TfrmPedCompra(nullptr, dm);
    janela->show();
    std::shared_ptr<QObject> dono(dm, [janela](QObject* d) {
        delete janela;
        delete d;
    });
    auto monta = [=](int rodada) {
        if (janela->Editando())
            janela->btDesfaz->click();
        janela->btNovo->click();
        if (!janela->Editando())
            throw Exception(QStringLiteral("o pedido novo não abriu: ") + UltimaMensagem());
        TZQuery* ped = dm->Pedido;
        ped->FieldByName("FILFOR").SetAsString("001");
        ped->FieldByName("CODFOR").SetAsString(Fornecedor);
        ped->FieldByName("CODMOE").SetAsInteger(1);
        ped->FieldByName("PEDFOR").SetAsString(etiqueta);
        // Every user lists the items in an order of its own, another for every order.
        std::vector<int> ordem(itens.size());
        std::iota(ordem.begin(), ordem.end(), 0);
        std::shuffle(ordem.begin(), ordem.end(), std::mt19937(unsigned(indice * 7919 + rodada)));
        janela->ProtegeCamposItem(false);
        const QStringList c{"FILMAT", "CODMAT", "CODCOR", "CODTAM", "CODBUS", "DESMAT", "QTDPED", "VALCON",
                            "QTDITE", "VLRITE", "IPIITE", "ICMITE", "FILENT", "FLGEST", "CODMUL", "DECIMA"};
        for (int k : ordem) {
            const TItemGrade& g = itens[k];
            const QVariantList v{g.filmat, g.codmat, g.codcor, g.codtam, g.refpro, g.desmat, 2, 1, 2, 7.5, 0, 18, "001", "A", 0, g.decima};
            dm->Item->Append();
            for (int i = 0; i < c.size(); ++i)
                dm->Item->FieldByName(c[i]).SetValue(v[i]);
            dm->Item->Post();
        }
        janela->RenumeraLinhas(0);
        janela->ProtegeCamposItem(true);
        janela->CalculaTotaisPedido();
    };
    auto grava = [janela] {
        UltimaMensagem().clear();
        if (janela->OkBtnClick())
            return QString();
        return UltimaMensagem().isEmpty() ? QStringLiteral("o pedido não foi gravado") : UltimaMensagem();
    };
    return {monta, grava, dono};
}

TDocumentoUsuario EntradaUsuario(const QVector<TItemGrade>& itens, int indice, const QString& etiqueta)
{
    auto dm = std::make_shared<TdmLcto>(nullptr, ConexaoPadrao());
    // Half the users list the two items the other way round.
    const bool inverte = indice % 2 == 1;
    auto monta = [=](int) {
        dm->LimpaTransferencia();
        dm->AbreLancamento();
        const QDateTime agora = QDateTime::currentDateTime();
        TZQuery* q = dm->Lancamento;
        for (int k = 0; k < 2; ++k) {
            const TItemGrade& g = itens[inverte ? 1 - k : k];
            q->Append();
            const QStringList c{"CODFIL", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "CODMUL", "DATMOV", "ATU_EM", "QTDMOV",
                                "VLRMOV", "FILUSU", "CODUSU", "TIPMOV", "SITMOV", "DOCUME", "TIPLAN"};
            const QVariantList v{"001", g.filmat, g.codmat, g.codcor, g.codtam, "0", agora, agora, 1, 2.5,
                                 FilialUsuario, CodigoUsuario, "A", "N", etiqueta, "1"};
            for (int i = 0; i < c.size(); ++i)
                q->FieldByName(c[i]).SetValue(v[i]);
            q->Post();
        }
    };
    auto grava = [dm] {
        try {
            dm->Grava();
            return QString();
        } catch (const Exception& e) {
            return e.Message();
        }
    };
    return {monta, grava, dm};
}

void Escreve(const QString& linha)
{
    const QByteArray b = linha.toUtf8() + '\n';
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    std::fflush(stdout);
}

// Connects, opens its document, says "pronto", waits for the go on stdin, then saves until
// the time is up: "g ok <ms>" or "g falha <ms> <reason>" per save, "n falha <reason>" for a
// document it could not start, "fim <ms>" at the end.
int ExecutaUsuario(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FixaFusoHorarioLocal();
    QApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    if (a.size() != 7) {
        std::fprintf(stderr, "uso: --trabalhador <caso> <banco> <segundos> <indice> <etiqueta>\n");
        return 2;
    }
    const QString caso = a[2];
    const qint64 limiteMs = a[4].toLongLong() * 1000;
    try {
        ConectaSessaoBench(a[3]);
        PreparaSessaoUsuario();
        const QVector<TItemGrade> itens = ItensGrade();
        TDocumentoUsuario doc = caso == QLatin1String("pedido") ? PedidoUsuario(itens, a[5].toInt(), a[6])
                                                                : EntradaUsuario(itens, a[5].toInt(), a[6]);
        Escreve(QStringLiteral("pronto"));
        char vai[16];
        if (!std::fgets(vai, sizeof vai, stdin))
            return 2;
        QElapsedTimer total;
        total.start();
        for (int rodada = 0; rodada < GravacoesPorUsuario && total.elapsed() < limiteMs; ++rodada) {
            // A new document the program could not start (its number, say) is a failure the
            // user sees too, though no save was timed.
            try {
                doc.monta(rodada);
            } catch (const Exception& e) {
                Escreve(QStringLiteral("n falha ") + e.Message().simplified().left(80));
                continue;
            }
            QElapsedTimer t;
            t.start();
            const QString erro = doc.grava();
            const QString ms = QString::number(double(t.nsecsElapsed()) / 1e6, 'f', 2);
            Escreve(erro.isEmpty() ? QStringLiteral("g ok ") + ms
                                   : QStringLiteral("g falha %1 %2").arg(ms, erro.simplified().left(80)));
        }
        Escreve(QStringLiteral("fim %1").arg(total.elapsed()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "usuário %s: %s\n", qPrintable(a[5]), e.what());
        return 1;
    }
    DefineRespostaMensagens(nullptr);
    dmGeral->Db->Disconnect();
    return 0;
}

// ---- the coordinator

struct TResultado {
    int gravacoes = 0, falhas = 0, encerrados = 0;
    QVector<double> tempos; // every save's milliseconds, failed ones too
    QMap<QString, int> mensagens;
    qint64 msUsuarios = 0; // the longest a user spent saving
    void Falha(const QString& m)
    {
        ++falhas;
        ++mensagens[m];
    }
};

void LeLinha(TResultado& r, const QString& linha)
{
    const QStringList p = linha.split(QLatin1Char(' '));
    if (p.size() >= 3 && p[0] == QLatin1String("g")) {
        r.tempos << p[2].toDouble();
        if (p[1] == QLatin1String("ok"))
            ++r.gravacoes;
        else
            r.Falha(p.mid(3).join(QLatin1Char(' ')));
    } else if (p.size() >= 2 && p[0] == QLatin1String("n")) {
        r.Falha(p.mid(2).join(QLatin1Char(' ')));
    } else if (p.size() == 2 && p[0] == QLatin1String("fim")) {
        r.msUsuarios = std::max(r.msUsuarios, p[1].toLongLong());
    }
}

// Starts n users, lets them save together once all are ready, and collects what they said;
// users still running past the time allowed are killed and count as failures.
TResultado ExecutaUsuarios(const QString& caso, int n, int segundos, const QString& etiqueta)
{
    TResultado r;
    std::vector<std::unique_ptr<QProcess>> usuarios;
    int prontos = 0, terminados = 0;
    bool liberados = false, encerrando = false;
    QEventLoop laco;
    auto libera = [&] {
        if (liberados || prontos + terminados < n)
            return;
        liberados = true;
        for (auto& u : usuarios)
            if (u->state() == QProcess::Running)
                u->write("vai\n");
    };
    for (int i = 0; i < n; ++i) {
        auto* u = usuarios.emplace_back(std::make_unique<QProcess>()).get();
        u->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(u, &QProcess::readyReadStandardOutput, [&, u] {
            while (u->canReadLine()) {
                const QString linha = QString::fromUtf8(u->readLine()).trimmed();
                if (linha == QLatin1String("pronto")) {
                    ++prontos;
                    libera();
                } else
                    LeLinha(r, linha);
            }
        });
        QObject::connect(u, &QProcess::finished, [&](int codigo, QProcess::ExitStatus estado) {
            if (encerrando)
                return;
            if (estado != QProcess::NormalExit || codigo != 0)
                r.Falha(QStringLiteral("usuário terminou com código %1").arg(codigo));
            if (++terminados == n)
                laco.quit();
            libera();
        });
        u->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--trabalhador"), caso, BancoBench(), QString::number(segundos), QString::number(i), etiqueta});
        if (!u->waitForStarted(10000)) {
            r.Falha(QStringLiteral("usuário não iniciou: ") + u->errorString());
            ++terminados;
        }
    }
    QTimer::singleShot((FolgaPreparoS + segundos + FolgaFimS) * 1000, &laco, &QEventLoop::quit);
    if (terminados < n)
        laco.exec();
    encerrando = true;
    for (auto& u : usuarios)
        if (u->state() != QProcess::NotRunning) {
            u->kill();
            u->waitForFinished(5000);
            ++r.encerrados;
            r.Falha(QStringLiteral("usuário encerrado por exceder o tempo"));
        }
    return r;
}

QVector<TItemGrade>& ItensBench()
{
    static QVector<TItemGrade> itens;
    return itens;
}

// The scratch database and the grade items; every item is one the supplier sells (an order
// of an item it does not sell would ask the user first).
bool Prepara()
{
    if (!ItensBench().isEmpty())
        return true;
    ConectaBancoBench();
    ItensBench() = ItensGrade();
    for (const TItemGrade& g : ItensBench()) {
        TZQuery q(ConexaoPadrao());
        q.SQL().Add(QStringLiteral(
            "INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR) "
            "SELECT :FILMAT, :CODMAT, :CODCOR, :CODTAM, '001', :CODFOR, 'F' WHERE NOT EXISTS (SELECT 1 FROM ZV_PXF "
            "WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT AND CODCOR = :CODCOR AND CODTAM = :CODTAM "
            "AND FILFOR = '001' AND CODFOR = :CODFOR)"));
        q.ParamByName(QStringLiteral("FILMAT")).SetAsString(g.filmat);
        q.ParamByName(QStringLiteral("CODMAT")).SetAsString(g.codmat);
        q.ParamByName(QStringLiteral("CODCOR")).SetAsInteger(g.codcor);
        q.ParamByName(QStringLiteral("CODTAM")).SetAsInteger(g.codtam);
        q.ParamByName(QStringLiteral("CODFOR")).SetAsString(Fornecedor);
        q.ExecSQL();
    }
    return ItensBench().size() == ItensPedido;
}

// A number the database gives for the run (its rows tagged `etiqueta`, a balance).
double Consulta(const QString& sql, const QString& etiqueta, const TItemGrade* g = nullptr)
{
    TZQuery q(ConexaoPadrao());
    q.SQL().Add(sql);
    if (sql.contains(QLatin1String(":ETIQUETA")))
        q.ParamByName(QStringLiteral("ETIQUETA")).SetAsString(etiqueta);
    if (g) {
        q.ParamByName(QStringLiteral("FILMAT")).SetAsString(g->filmat);
        q.ParamByName(QStringLiteral("CODMAT")).SetAsString(g->codmat);
        q.ParamByName(QStringLiteral("CODCOR")).SetAsInteger(g->codcor);
        q.ParamByName(QStringLiteral("CODTAM")).SetAsInteger(g->codtam);
    }
    q.Open();
    return q.Fields(0).AsFloat();
}

double SaldoItem(const TItemGrade& g)
{
    return Consulta(QStringLiteral("SELECT COALESCE(SUM(QTDEST), 0) FROM ZV_SAL WHERE CODFIL = '001' AND FILMAT = :FILMAT "
                                   "AND CODMAT = :CODMAT AND CODCOR = :CODCOR AND CODTAM = :CODTAM AND CODMUL = 0"),
                    QString(), &g);
}

// What the run left in the database against what the users were told; empty when they
// agree. A killed user may have saved its last document without saying so.
QString Confere(const QString& caso, const QString& etiqueta, const TResultado& r, const double saldosAntes[2])
{
    const auto fora = [&r](double salvos) { return salvos < r.gravacoes || salvos > r.gravacoes + r.encerrados; };
    if (caso == QLatin1String("pedido")) {
        const double pedidos = Consulta(QStringLiteral("SELECT COUNT(*) FROM ZV_PED WHERE PEDFOR = :ETIQUETA"), etiqueta);
        const double incompletos = Consulta(
            QStringLiteral("SELECT COUNT(*) FROM ZV_PED P WHERE P.PEDFOR = :ETIQUETA AND (SELECT COUNT(*) FROM ZV_IPE I "
                           "WHERE I.CODFIL = P.CODFIL AND I.NUMPED = P.NUMPED) <> %1")
                .arg(ItensPedido),
            etiqueta);
        if (fora(pedidos) || incompletos > 0)
            return QStringLiteral("%1 pedidos gravados com sucesso, %2 no banco, %3 sem os %4 itens")
                .arg(r.gravacoes)
                .arg(pedidos)
                .arg(incompletos)
                .arg(ItensPedido);
        return {};
    }
    const double linhas = Consulta(QStringLiteral("SELECT COUNT(*) FROM ZV_LAN WHERE DOCUME = :ETIQUETA"), etiqueta);
    const double moveu0 = SaldoItem(ItensBench()[0]) - saldosAntes[0], moveu1 = SaldoItem(ItensBench()[1]) - saldosAntes[1];
    if (fora(linhas / 2) || std::fmod(linhas, 2) != 0 || moveu0 != linhas / 2 || moveu1 != linhas / 2)
        return QStringLiteral("%1 entradas gravadas com sucesso, %2 linhas no banco, saldos movidos em %3 e %4")
            .arg(r.gravacoes)
            .arg(linhas)
            .arg(moveu0)
            .arg(moveu1);
    return {};
}

double Percentil(QVector<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::clamp(int(std::ceil(p * v.size())) - 1, 0, int(v.size()) - 1)];
}

QStringList& Tabela()
{
    static QStringList linhas;
    return linhas;
}

void BM_GravacoesSimultaneas(benchmark::State& state, const QString& caso, int n)
{
    if (!Prepara()) {
        state.SkipWithError("a demonstração não tem os itens de grade do pedido");
        return;
    }
    static int rodada = 0;
    const QString etiqueta = QStringLiteral("CONC %1 %2 %3").arg(caso).arg(n).arg(++rodada);
    TResultado r;
    QString erro;
    for (auto _ : state) {
        const double saldos[2] = {SaldoItem(ItensBench()[0]), SaldoItem(ItensBench()[1])};
        r = ExecutaUsuarios(caso, n, SegundosRodada(), etiqueta);
        erro = Confere(caso, etiqueta, r, saldos);
    }
    const double porSegundo = r.msUsuarios > 0 ? r.gravacoes * 1000.0 / double(r.msUsuarios) : 0;
    const double mediana = Percentil(r.tempos, 0.5), p95 = Percentil(r.tempos, 0.95);
    state.counters["gravacoes"] = r.gravacoes;
    state.counters["falhas"] = r.falhas;
    state.counters["gravacoes_s"] = porSegundo;
    state.counters["mediana_ms"] = mediana;
    state.counters["p95_ms"] = p95;
    Tabela() << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                    .arg(caso, -8)
                    .arg(n, 3)
                    .arg(r.gravacoes, 10)
                    .arg(r.falhas, 7)
                    .arg(porSegundo, 12, 'f', 1)
                    .arg(mediana, 11, 'f', 1)
                    .arg(p95, 9, 'f', 1);
    for (auto m = r.mensagens.cbegin(); m != r.mensagens.cend(); ++m)
        Tabela() << QStringLiteral("    %1x %2").arg(m.value()).arg(m.key());
    if (!erro.isEmpty())
        state.SkipWithError(erro.toUtf8().constData());
    else if (r.gravacoes == 0)
        state.SkipWithError("nenhuma gravação terminou");
}

void MostraTabela()
{
    if (Tabela().isEmpty())
        return;
    std::fprintf(stderr, "\ncaso       N  gravacoes  falhas  gravacoes/s  mediana_ms   p95_ms\n");
    for (const QString& l : Tabela())
        std::fprintf(stderr, "%s\n", l.toUtf8().constData());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--trabalhador")
        return ExecutaUsuario(argc, argv);
    const std::vector<int> usuarios = BenchFumaca() ? std::vector<int>{2} : std::vector<int>{4, 8, 16};
    for (const char* caso : {"pedido", "entrada"})
        for (int n : usuarios)
            benchmark::RegisterBenchmark(QStringLiteral("BM_GravacoesSimultaneas/%1/%2").arg(QLatin1String(caso)).arg(n).toUtf8().constData(),
                                         [caso, n](benchmark::State& s) { BM_GravacoesSimultaneas(s, QString::fromLatin1(caso), n); })
                ->Iterations(1)
                ->UseRealTime()
                ->Unit(benchmark::kSecond);
    return ExecutaBench(argc, argv, MostraTabela);
}
