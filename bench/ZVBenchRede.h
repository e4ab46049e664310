#pragma once
// The chain's benchmarks: with ZV_BENCH_REDE set they read the chain database that
// ./scripts/bench-data fills (tarvix_rede, or the name ZV_BENCH_REDE holds), without a copy and
// without writing; otherwise (the smoke run of ./test) a scratch copy of the demo database.
// Each compares a window or dialog with its bare statement and prints the statement's plan:
// a sequential scan of a big table (or a read of a whole index of it) that runs once per row of
// an outer part of the plan (a subplan, the inner side of a nested loop) is what makes a window
// answer after seconds.
#include "ZVBench.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

// The chain database's name, or empty when the benchmarks run on the demo copy.
inline QString BancoRede()
{
    const char* v = std::getenv("ZV_BENCH_REDE");
    if (!v || !*v)
        return {};
    const QString nome = QString::fromUtf8(v);
    return nome == QLatin1String("1") ? QStringLiteral("tarvix_rede") : nome;
}

// Connects the session's dmGeral to the chain database, or to a scratch demo copy; its name.
inline QString ConectaBancoRede()
{
    const QString rede = BancoRede();
    if (rede.isEmpty())
        return ConectaBancoBench();
    if (!dmGeral) {
        const auto& c = ZVTestConfig::Get();
        TdmGeral* dm = CriaDmGeral();
        DefineTipoBanco(tbPostgreSQL);
        dm->ConectaBanco(tbPostgreSQL, QStringLiteral("%1:%2").arg(c.host).arg(c.port), rede, c.owner,
                         c.ownerPassword);
        // A database made from the template does not inherit the template's search_path
        // (ALTER DATABASE ... SET): the session takes the one the program's databases have.
        ConexaoPadrao()->ExecSQL(QStringLiteral("SET search_path = %1, oracle, pg_catalog, public").arg(c.owner));
    }
    return rede;
}

namespace zv_bench_plano {
struct No {
    QString tipo, relacao;
    double linhas = 0;
};

inline double LinhasTabela(const QString& tabela)
{
    QSqlQuery q(QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt()));
    q.prepare(QStringLiteral("SELECT reltuples FROM pg_class WHERE relname = lower(?) AND relkind IN ('r', 'p', 'm')"));
    q.addBindValue(tabela);
    return q.exec() && q.next() ? q.value(0).toDouble() : 0;
}

// Walks the plan: `porLinha` says the node runs once per row of an outer part.
inline void Percorre(const QJsonObject& no, bool porLinha, int nivel, QStringList& texto, QStringList& falhas)
{
    const QString tipo = no.value(QStringLiteral("Node Type")).toString();
    const QString relacao = no.value(QStringLiteral("Relation Name")).toString();
    const QString parentesco = no.value(QStringLiteral("Parent Relationship")).toString();
    if (parentesco == QLatin1String("SubPlan"))
        porLinha = true;
    QString linha = QString(nivel * 2, QLatin1Char(' ')) + tipo;
    if (!relacao.isEmpty())
        linha += QStringLiteral(" on ") + relacao;
    const QString indice = no.value(QStringLiteral("Index Name")).toString();
    if (!indice.isEmpty())
        linha += QStringLiteral(" using ") + indice;
    linha += QStringLiteral("  (rows=%1%2)")
                 .arg(no.value(QStringLiteral("Plan Rows")).toDouble(), 0, 'f', 0)
                 .arg(porLinha ? QStringLiteral(", per row") : QString());
    texto << linha;
    // An index scan without an index condition (an index read whole for its order, say for
    // a MIN) reads the table as a sequential scan does.
    const bool indiceInteiro = (tipo == QLatin1String("Index Scan") || tipo == QLatin1String("Index Only Scan")) &&
                               !no.contains(QStringLiteral("Index Cond"));
    if ((tipo == QLatin1String("Seq Scan") || indiceInteiro) && porLinha) {
        const double n = LinhasTabela(relacao);
        if (n > 100000)
            falhas << QStringLiteral("%1 (%2 rows) scanned per row%3")
                          .arg(relacao)
                          .arg(n, 0, 'f', 0)
                          .arg(indiceInteiro ? QStringLiteral(" (whole index ") + indice + QLatin1Char(')') : QString());
    }
    const QJsonArray filhos = no.value(QStringLiteral("Plans")).toArray();
    // The inner side of a nested loop runs once per row of its outer side: not per row when
    // the outer side yields at most one row (a unique key's row, an aggregate without groups).
    bool laco = tipo == QLatin1String("Nested Loop");
    for (const auto& f : filhos) {
        const QJsonObject filho = f.toObject();
        if (laco && filho.value(QStringLiteral("Parent Relationship")).toString() == QLatin1String("Outer") &&
            filho.value(QStringLiteral("Plan Rows")).toDouble() <= 1)
            laco = false;
    }
    for (const auto& f : filhos) {
        const QJsonObject filho = f.toObject();
        const bool interno = laco && filho.value(QStringLiteral("Parent Relationship")).toString() == QLatin1String("Inner");
        Percorre(filho, porLinha || interno, nivel + 1, texto, falhas);
    }
}
} // namespace zv_bench_plano

// Prints the plan of `sql` (EXPLAIN, not run) under `nome`; the scans of tables over 100,000
// rows that run once per outer row, one line each (empty when the plan is sound).
inline QStringList ConferePlano(const QString& nome, const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt()));
    QStringList falhas;
    if (!q.exec(QStringLiteral("EXPLAIN (FORMAT JSON) ") + sql) || !q.next()) {
        falhas << QStringLiteral("EXPLAIN failed: ") + q.lastError().text();
        std::fprintf(stderr, "%s: %s\n", qPrintable(nome), qPrintable(falhas.first()));
        return falhas;
    }
    const QJsonArray raiz = QJsonDocument::fromJson(q.value(0).toString().toUtf8()).array();
    QStringList texto;
    zv_bench_plano::Percorre(raiz.at(0).toObject().value(QStringLiteral("Plan")).toObject(), false, 1, texto, falhas);
    std::fprintf(stderr, "plan of %s:\n%s\n", qPrintable(nome), qPrintable(texto.join(QLatin1Char('\n'))));
    for (const auto& f : falhas)
        std::fprintf(stderr, "  PLAN CHECK FAILED: %s\n", qPrintable(f));
    return falhas;
}

// For a benchmark: the plan printed, and the run marked failed when the check fails.
inline bool PlanoAceito(benchmark::State& state, const QString& nome, const QString& sql)
{
    const QStringList falhas = ConferePlano(nome, sql);
    if (falhas.isEmpty())
        return true;
    state.SkipWithError(qPrintable(falhas.join(QStringLiteral("; "))));
    return false;
}
