#pragma once
// The chain's load and report benchmarks, one table of cases per program: a window (or its
// data module, as the window drives it) opens a stored document or a report's data, and the
// statements it ran are run again bare in the same iteration. Each case is given by
//
//   nome      what is loaded, e.g. "compra" ("Carga/compra/razao", "Carga/compra/plano");
//   prepara   builds the window once and picks the document by a query (the supplier with
//             most notes, the order with most items...); a text saying why the case cannot
//             run (no such document), or empty;
//   carrega   the load as the window does it (timed), deferred work included;
//   desfaz    back to an empty window (not timed).
//
// The statements a load sends are taken from libpq's trace of the session's connections
// (Rastro): every one, whatever sends it (a dataset, a scalar look-up, a search dialog the
// load opens, a routine's call).
//
// The bare side is those statements, in the order and number the window sent them, each read
// to its last column by a forward-only QSqlQuery: the ratio window/bare is what the window
// adds over the server's work and the transfer of the rows. "plano" prints the plan of every
// distinct statement with the time it took once (ConferePlano; ZV_BENCH_SQL set prints the
// statement too) and fails when one scans a table of more than 100,000 rows once per outer
// row.
#include "ZVBenchRede.h"
#include "ZVFAchaBase.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlRecord>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <vector>

struct TCasoCarga {
    QString nome;
    std::function<QString()> prepara;
    std::function<void()> carrega;
    std::function<void()> desfaz;
    // The demo company has no document of this kind: on the demo copy the case only says so
    // (on the chain a missing document is an error).
    bool semDocumentoNaDemo = false;
};

// Connects to the chain database (read only: no statement of a load may write there) or to a
// scratch demo copy; its name.
inline QString ConectaBancoCargas()
{
    static bool somenteLeitura = false;
    const QString banco = ConectaBancoRede();
    if (!BancoRede().isEmpty() && !somenteLeitura) {
        ConexaoPadrao()->ExecSQL(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
        somenteLeitura = true;
    }
    return banco;
}

namespace zv_bench_cargas {

// The cases' windows (kept until the program ends).
inline QList<QWidget*>& Janelas()
{
    static QList<QWidget*> janelas;
    return janelas;
}

// A statement as the server received it, with the dataset that ran it.
struct Comando {
    QString origem, texto;
};

// Records every statement the session's connections send while alive, through libpq's own
// trace of the protocol (PQtrace on each open PostgreSQL connection): the datasets' opens, the
// scalar look-ups, the search dialogs a load opens, whatever runs them. A simple-protocol
// "Query" message is one statement, its text as it was sent.
class Rastro {
public:
    Rastro()
    {
        m_arquivo = open_memstream(&m_texto, &m_tamanho);
        for (const QString& nome : QSqlDatabase::connectionNames()) {
            QSqlDatabase db = QSqlDatabase::database(nome, false);
            if (!db.isOpen() || !db.driver())
                continue;
            const QVariant h = db.driver()->handle();
            // Qt names the handle's type PGconn* or, after libpq's struct, pg_conn*.
            if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
                continue;
            PGconn* c = *static_cast<PGconn* const*>(h.constData());
            PQtrace(c, m_arquivo);
            PQsetTraceFlags(c, PQTRACE_SUPPRESS_TIMESTAMPS);
            m_conexoes << c;
        }
    }
    ~Rastro() { Encerra(); }
    // The statements sent, in order.
    std::vector<Comando> Encerra()
    {
        std::vector<Comando> r;
        if (!m_arquivo)
            return r;
        for (PGconn* c : m_conexoes)
            PQuntrace(c);
        std::fclose(m_arquivo);
        m_arquivo = nullptr;
        const QByteArray texto(m_texto, qsizetype(m_tamanho));
        std::free(m_texto);
        // Each message starts a line with its direction (F from the client, B from the server),
        // its length and its name; a "Query" message carries one statement, as sent.
        static const QRegularExpression inicio(QStringLiteral("\n(?=[FB]\t\\d+\t[A-Za-z])"));
        for (const QString& m : QString::fromUtf8(texto).split(inicio)) {
            static const QRegularExpression consulta(QStringLiteral("^F\t\\d+\tQuery\t \"(.*)\"\\s*$"),
                                                      QRegularExpression::DotMatchesEverythingOption);
            const QRegularExpressionMatch c = consulta.match(m);
            if (c.hasMatch())
                r.push_back({QString::number(r.size() + 1), c.captured(1)});
        }
        return r;
    }

private:
    FILE* m_arquivo = nullptr;
    char* m_texto = nullptr;
    size_t m_tamanho = 0;
    QList<PGconn*> m_conexoes;
};

// The statement with its literals taken out: statements of one shape share a plan.
inline QString Forma(const QString& texto)
{
    static const QRegularExpression literais(QStringLiteral("'(?:[^']|'')*'|\\b\\d+(?:\\.\\d+)?\\b"));
    static const QRegularExpression brancos(QStringLiteral("\\s+"));
    QString r = texto;
    r.replace(literais, QStringLiteral("?"));
    r.replace(brancos, QStringLiteral(" "));
    return r.trimmed();
}

inline bool EhConsulta(const QString& texto)
{
    const QString t = texto.trimmed().left(10).toUpper();
    return t.startsWith(QLatin1String("SELECT")) || t.startsWith(QLatin1String("WITH")) || t.startsWith(QLatin1String("("));
}

// Runs the statements bare, every row read to its last column; the rows read.
inline qint64 ExecutaSoltos(const std::vector<Comando>& comandos)
{
    QSqlDatabase db = QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt());
    qint64 n = 0;
    for (const Comando& c : comandos) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(c.texto))
            throw std::runtime_error(qPrintable(QStringLiteral("%1: %2").arg(c.origem, q.lastError().text())));
        const int colunas = q.record().count();
        while (q.next()) {
            for (int i = 0; i < colunas; ++i)
                benchmark::DoNotOptimize(q.value(i));
            ++n;
        }
    }
    return n;
}

struct Estado {
    TCasoCarga caso;
    bool preparado = false;
    bool dispensado = false; // no document on the demo copy, as the case allows
    QString falta;
    std::vector<Comando> comandos;
};

inline void DescarregaEventos()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Builds the case once and traces one load (after a first one that warms the window up and
// creates what it creates lazily).
inline bool Prepara(Estado& e, benchmark::State& state)
{
    if (!e.preparado) {
        e.preparado = true;
        try {
            ConectaBancoCargas();
            e.falta = e.caso.prepara();
            if (!e.falta.isEmpty() && e.caso.semDocumentoNaDemo && BancoRede().isEmpty()) {
                e.dispensado = true;
                e.falta = QStringLiteral("not measured on the demo copy: ") + e.falta;
            }
            if (e.falta.isEmpty()) {
                e.caso.carrega();
                DescarregaEventos();
                e.caso.desfaz();
                DescarregaEventos();
                Rastro r;
                e.caso.carrega();
                DescarregaEventos();
                e.comandos = r.Encerra();
                e.caso.desfaz();
                DescarregaEventos();
                if (e.comandos.empty())
                    e.falta = QStringLiteral("the load ran no traced statement");
            }
        } catch (const Exception& x) {
            e.falta = x.Message();
        } catch (const std::exception& x) {
            e.falta = QString::fromUtf8(x.what());
        }
        if (!e.falta.isEmpty())
            std::fprintf(stderr, "%s: %s\n", qPrintable(e.caso.nome), qPrintable(e.falta));
    }
    if (!e.falta.isEmpty()) {
        if (e.dispensado) {
            for (auto _ : state)
                benchmark::DoNotOptimize(e.dispensado);
        } else {
            state.SkipWithError(qPrintable(e.falta));
        }
        return false;
    }
    return true;
}

// The plan of every distinct statement of the load.
inline void Plano(Estado& e, benchmark::State& state)
{
    if (!Prepara(e, state))
        return;
    QSet<QString> vistas;
    QStringList falhas;
    int n = 0;
    for (const Comando& c : e.comandos) {
        if (!EhConsulta(c.texto) || vistas.contains(Forma(c.texto)))
            continue;
        vistas.insert(Forma(c.texto));
        ++n;
        QElapsedTimer t;
        t.start();
        ExecutaSoltos({c});
        const QString titulo = QStringLiteral("%1 #%2 (%3 ms) [%4]")
                                   .arg(e.caso.nome)
                                   .arg(n)
                                   .arg(t.nsecsElapsed() / 1e6, 0, 'f', 1)
                                   .arg(Forma(c.texto).left(110));
        for (const QString& f : ConferePlano(titulo, c.texto))
            falhas << QStringLiteral("#%1 %2").arg(n).arg(f);
        // ZV_BENCH_SQL set: the statement itself under its plan.
        if (qEnvironmentVariableIsSet("ZV_BENCH_SQL"))
            std::fprintf(stderr, "%s\n", qPrintable(c.texto));
    }
    std::fprintf(stderr, "%s: %d statements run, %d distinct checked, %s\n", qPrintable(e.caso.nome), int(e.comandos.size()),
                 n, falhas.isEmpty() ? "plan check passed" : "PLAN CHECK FAILED");
    if (!falhas.isEmpty()) {
        state.SkipWithError(qPrintable(falhas.join(QStringLiteral("; "))));
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(n);
    state.counters["comandos"] = double(n);
}

// The window's load and the same statements bare, both in each iteration.
inline void Razao(Estado& e, benchmark::State& state)
{
    if (!Prepara(e, state))
        return;
    double janela = 0, soltos = 0, pintura = 0;
    for (auto _ : state) {
        // The case's windows paint apart: painting a window the size of the screen costs the
        // same whatever the document, and is timed on its own.
        for (QWidget* w : Janelas())
            w->setUpdatesEnabled(false);
        QElapsedTimer t;
        t.start();
        e.caso.carrega();
        DescarregaEventos();
        janela += t.nsecsElapsed() / 1e6;
        t.restart();
        for (QWidget* w : Janelas())
            w->setUpdatesEnabled(true);
        DescarregaEventos();
        pintura += t.nsecsElapsed() / 1e6;
        state.PauseTiming();
        e.caso.desfaz();
        DescarregaEventos();
        state.ResumeTiming();
        t.restart();
        benchmark::DoNotOptimize(ExecutaSoltos(e.comandos));
        soltos += t.nsecsElapsed() / 1e6;
    }
    const double n = double(state.iterations());
    state.counters["janela_ms"] = janela / n;
    state.counters["soltos_ms"] = soltos / n;
    state.counters["pintura_ms"] = pintura / n;
    state.counters["comandos"] = double(e.comandos.size());
    state.counters["razao"] = soltos > 0 ? janela / soltos : 0;
}

inline std::vector<std::unique_ptr<Estado>>& Estados()
{
    static std::vector<std::unique_ptr<Estado>> estados;
    return estados;
}
} // namespace zv_bench_cargas

// Registers "<grupo>/<case>/plano" and "<grupo>/<case>/razao" for every case.
inline void RegistraCasosCarga(const char* grupo, const std::vector<TCasoCarga>& casos, int iteracoes = 5)
{
    using namespace zv_bench_cargas;
    for (const TCasoCarga& c : casos) {
        Estados().push_back(std::make_unique<Estado>());
        Estado* e = Estados().back().get();
        e->caso = c;
        const std::string base = std::string(grupo) + "/" + c.nome.toStdString();
        benchmark::RegisterBenchmark((base + "/plano").c_str(), [e](benchmark::State& s) { Plano(*e, s); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((base + "/razao").c_str(), [e](benchmark::State& s) { Razao(*e, s); })
            ->Iterations(IteracoesBench(iteracoes))
            ->Unit(benchmark::kMillisecond);
    }
}

// ---- what the cases share: the document picked by a query, the session, the windows kept
// until the end, the messages the windows show.

// The first row of a query that picks the document; empty when there is none.
inline QVariantList EscolheDocumento(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt()));
    if (!q.exec(sql))
        throw std::runtime_error(qPrintable(q.lastError().text()));
    QVariantList r;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i);
    return r;
}

inline QString Texto(const QVariantList& linha, int coluna) { return linha.value(coluna).toString(); }

// A code chosen in a list by its data (added when the list lacks it: a branch of the chain
// that the demo lists do not show).
inline void EscolheCodigo(QComboBox* c, const QString& codigo)
{
    int i = c->findData(codigo);
    if (i < 0)
        i = c->findData(codigo.trimmed());
    if (i < 0) {
        c->addItem(codigo, codigo);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

// Typed and left: the text set as typed and the exit handlers run.
inline void DigitaESaiCarga(QLineEdit* e, const QString& texto)
{
    e->setText(texto);
    e->setModified(true);
    emit e->editingFinished();
}

// The session in the document's branch: user 1 (GERENTE) holding every permission.
inline void SessaoCarga(const QString& filial)
{
    FilialAtual = FilialUsuario = filial;
    CodigoUsuario = QStringLiteral("1");
    ApelidoUsuario = QStringLiteral("GERENTE");
    TipoBancoSessao = 1;
    DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
}

namespace zv_bench_cargas {
inline QList<QObject*>& Modulos()
{
    static QList<QObject*> modulos;
    return modulos;
}
// The last messages the windows showed.
inline QStringList& Mensagens()
{
    static QStringList mensagens;
    return mensagens;
}
} // namespace zv_bench_cargas

// The case's window shown and active (kept until the program ends).
template <class J>
J* MostraJanelaCarga(J* janela)
{
    zv_bench_cargas::Janelas() << janela;
    janela->setAttribute(Qt::WA_DeleteOnClose, false);
    janela->resize(1200, 760);
    janela->show();
    QApplication::setActiveWindow(janela);
    QCoreApplication::processEvents();
    return janela;
}

// The case's data module (kept until the program ends).
template <class D>
D* GuardaModuloCarga(D* dm)
{
    zv_bench_cargas::Modulos() << dm;
    return dm;
}

// The load's check: a failure names what failed and the messages the window showed.
inline void ExigeCarga(bool condicao, const char* falha)
{
    const QString mostradas = zv_bench_cargas::Mensagens().join(QStringLiteral(" | "));
    zv_bench_cargas::Mensagens().clear();
    if (!condicao)
        throw std::runtime_error(qPrintable(QString::fromUtf8(falha) + QStringLiteral(" (") + mostradas + QLatin1Char(')')));
}

// The program's main: messages answered (questions Yes: abandon an unchanged load; notices
// OK) and noted, search dialogs closed, the cases run, then every window closed (questions
// No) and freed with its data module.
inline int ExecutaBenchCargas(int argc, char** argv, const std::function<void()>& limpa = {})
{
    using namespace zv_bench_cargas;
    DefineRespostaMensagens([](const TMensagemMostrada& m) {
        Mensagens() << m.titulo + QStringLiteral(": ") + m.mensagem;
        if (Mensagens().size() > 20)
            Mensagens().removeFirst();
        return m.tipo >= 3 ? int(idYes) : int(idOK);
    });
    DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
    return ExecutaBench(argc, argv, [limpa] {
        if (limpa)
            limpa();
        DefineRespostaMensagens([](const TMensagemMostrada& m) { return m.tipo >= 3 ? int(idNo) : int(idOK); });
        for (QWidget* j : Janelas()) {
            j->close();
            delete j;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qDeleteAll(Modulos());
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
    });
}
