// Two sessions saving the same rows at once: the balances locked in key order, a save the
// server ended for a deadlock run again, and a wait for another session's row that ends.
#include "ZVTestDb.h"
#include "ZVUConcorrencia.h"
#include "ZVUDataSet.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <QVariant>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

namespace {

class Concorrencia : public ZVDatabaseTest {
protected:
    // Two grade items of the demo with a balance in branch 001, sub-stock 0.
    static QList<QVariantList> Saldos()
    {
        return {{QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("  174"), 1, 1, 0},
                {QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("  174"), 1, 2, 0}};
    }
    static QString Entrada(const QVariantList& s, int qtd)
    {
        return QStringLiteral("INSERT INTO ZV_LAN (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, DATMOV, QTDMOV)"
                              " VALUES ('%1', '%2', '%3', %4, %5, %6, CURRENT_TIMESTAMP, %7)")
            .arg(s[0].toString(), s[1].toString(), s[2].toString(), s[3].toString(), s[4].toString(), s[5].toString())
            .arg(qtd);
    }
    static double Saldo(const QVariantList& s)
    {
        return Conexao()
            ->ExecSQLScalar(QStringLiteral("SELECT QTDEST FROM ZV_SAL WHERE CODFIL = '%1' AND FILMAT = '%2' AND CODMAT = '%3'"
                                           " AND CODCOR = %4 AND CODTAM = %5 AND CODMUL = %6")
                                .arg(s[0].toString(), s[1].toString(), s[2].toString(), s[3].toString(), s[4].toString(),
                                     s[5].toString()))
            .toDouble();
    }
};

// A meeting point that gives up after a while (a session stuck behind the other's lock never
// comes).
class Encontro {
public:
    void Chega()
    {
        std::unique_lock<std::mutex> l(m_m);
        ++m_chegaram;
        m_cv.notify_all();
        m_cv.wait_for(l, std::chrono::milliseconds(600), [this] { return m_chegaram >= 2; });
    }

private:
    std::mutex m_m;
    std::condition_variable m_cv;
    int m_chegaram = 0;
};

// Two stock entries of the same two items, one listing them in the opposite order of the
// other, each posting its first row before the other posts its second: with the balances
// locked first in key order neither fails; without, the server ends one for a deadlock.
TEST_F(Concorrencia, EntradasDeItensEmOrdensOpostas)
{
    for (const bool travaAntes : {true, false}) {
        SCOPED_TRACE(travaAntes ? "balances locked first" : "rows as the document lists them");
        const QList<QVariantList> saldos = Saldos();
        const double antes0 = Saldo(saldos[0]), antes1 = Saldo(saldos[1]);
        Encontro encontro;
        std::atomic<int> deadlocks{0}, outras{0};
        auto sessao = [&](int ordem) {
            std::unique_ptr<TZConnection> con(ConectaBancoTeste(s_banco));
            const QVariantList primeiro = saldos[ordem], segundo = saldos[1 - ordem];
            try {
                TTransacaoEscopo t(*con);
                if (travaAntes)
                    TravaSaldosEmOrdem(*con, {primeiro, segundo});
                con->ExecSQL(Entrada(primeiro, 1));
                encontro.Chega();
                con->ExecSQL(Entrada(segundo, 1));
                t.Commit();
            } catch (const Exception& e) {
                (ConflitoDeGravacao(e) ? deadlocks : outras)++;
                if (ConflitoDeGravacao(e))
                    EXPECT_TRUE(e.Message().contains(QStringLiteral("Outro usuário estava gravando"))) << e.what();
                else
                    ADD_FAILURE() << e.what();
            }
        };
        std::thread a(sessao, 0), b(sessao, 1);
        a.join();
        b.join();
        EXPECT_EQ(outras, 0);
        EXPECT_EQ(deadlocks, travaAntes ? 0 : 1);
        const int salvas = 2 - deadlocks;
        EXPECT_DOUBLE_EQ(Saldo(saldos[0]), antes0 + salvas);
        EXPECT_DOUBLE_EQ(Saldo(saldos[1]), antes1 + salvas);
    }
}

// The save the server ends for a deadlock runs again and then succeeds; a conflict that stays
// goes up after three attempts, in Portuguese; other errors are not repeated.
TEST_F(Concorrencia, GravacaoRepetidaAposDeadlock)
{
    Conexao()->ExecSQL(QStringLiteral("CREATE TABLE ZV_TSTCONC (CODIGO INTEGER PRIMARY KEY, VALOR INTEGER)"));
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_TSTCONC VALUES (1, 0), (2, 0)"));
    std::unique_ptr<TZConnection> minha(ConectaBancoTeste(s_banco));
    std::mutex m;
    std::condition_variable cv;
    bool outraTemALinha2 = false, euTenhoALinha1 = false;
    // The other session: row 2 first, then row 1 once this one holds it.
    std::thread outra([&] {
        std::unique_ptr<TZConnection> con(ConectaBancoTeste(s_banco));
        TTransacaoEscopo t(*con);
        con->ExecSQL(QStringLiteral("UPDATE ZV_TSTCONC SET VALOR = VALOR + 10 WHERE CODIGO = 2"));
        {
            std::unique_lock<std::mutex> l(m);
            outraTemALinha2 = true;
            cv.notify_all();
            cv.wait(l, [&] { return euTenhoALinha1; });
        }
        // This session waits on row 2 first: its deadlock check runs first and it is the one ended.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        con->ExecSQL(QStringLiteral("UPDATE ZV_TSTCONC SET VALOR = VALOR + 10 WHERE CODIGO = 1"));
        t.Commit();
    });
    int tentativas = 0;
    GravaRepetindoConflitos(minha.get(), [&] {
        ++tentativas;
        TTransacaoEscopo t(*minha);
        minha->ExecSQL(QStringLiteral("UPDATE ZV_TSTCONC SET VALOR = VALOR + 1 WHERE CODIGO = 1"));
        if (tentativas == 1) {
            std::unique_lock<std::mutex> l(m);
            cv.wait(l, [&] { return outraTemALinha2; });
            euTenhoALinha1 = true;
            cv.notify_all();
        }
        minha->ExecSQL(QStringLiteral("UPDATE ZV_TSTCONC SET VALOR = VALOR + 1 WHERE CODIGO = 2"));
        t.Commit();
    });
    outra.join();
    EXPECT_EQ(tentativas, 2);
    EXPECT_EQ(Conexao()->ExecSQLScalar(QStringLiteral("SELECT SUM(VALOR) FROM ZV_TSTCONC")).toInt(), 22);

    // A conflict at every attempt, and an error of another kind.
    struct Caso {
        const char* codigo;
        int tentativas;
    };
    for (const Caso& c : {Caso{"40P01", 3}, Caso{"40001", 3}, Caso{"23505", 1}}) {
        SCOPED_TRACE(c.codigo);
        int n = 0;
        try {
            GravaRepetindoConflitos(minha.get(), [&] {
                ++n;
                throw EDatabaseError(TextoErroServidor(QStringLiteral("ERROR: raw"), QString::fromLatin1(c.codigo)),
                                     QString::fromLatin1(c.codigo));
            });
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.CodigoNativo, QString::fromLatin1(c.codigo));
            EXPECT_EQ(e.Message().startsWith(QStringLiteral("Outro usuário")), c.tentativas == 3) << e.what();
        }
        EXPECT_EQ(n, c.tentativas);
    }
}

// A row another session holds is waited for as long as the program's setting, then the user
// reads which table's record is in use; the statement's own transaction is left to its owner.
TEST_F(Concorrencia, EsperaPorRegistroEmUsoTermina)
{
    DefineEsperaBloqueioMs(300);
    std::unique_ptr<TZConnection> minha(ConectaBancoTeste(s_banco));
    DefineEsperaBloqueioMs(5000);
    std::unique_ptr<TZConnection> outra(ConectaBancoTeste(s_banco));
    EXPECT_EQ(outra->ExecSQLScalar(QStringLiteral("SHOW lock_timeout")).toString(), QStringLiteral("5s"));
    TTransacaoEscopo t(*outra);
    outra->ExecSQL(QStringLiteral("UPDATE ZV_PRO SET DESMAT = DESMAT WHERE FILMAT = '001' AND CODMAT = '  174'"));
    try {
        minha->ExecSQL(QStringLiteral("UPDATE ZV_PRO SET DESMAT = 'OUTRA' WHERE FILMAT = '001' AND CODMAT = '  174'"));
        ADD_FAILURE() << "the row was not in use";
    } catch (const Exception& e) {
        EXPECT_TRUE(EsperaDeBloqueioEsgotada(e));
        EXPECT_EQ(e.Message(), QStringLiteral("Um registro da tabela ZV_PRO está em uso por outro usuário e a espera "
                                              "terminou: nada foi gravado. Suas alterações continuam na tela; tente "
                                              "novamente em instantes."));
    }
    t.Rollback();
    // Once free, the same statement goes through.
    EXPECT_EQ(minha->ExecSQL(QStringLiteral("UPDATE ZV_PRO SET DESMAT = DESMAT WHERE FILMAT = '001' AND CODMAT = '  174'")), 1);
}

} // namespace

// The checked write of a row: only the columns changed are written, and only while they still
// hold what was read; an empty text stored as '' is the same empty value the program reads.
TEST_F(Concorrencia, EscritaConferidaSoDasColunasAlteradasEnquantoGuardamOQueFoiLido)
{
    ZVDatabaseTest::Conexao()->ExecSQL(
        QStringLiteral("CREATE TABLE ZV_TSTCONF (CODIGO INTEGER PRIMARY KEY, NOME VARCHAR(20), VALOR NUMERIC(15,4), OBS VARCHAR(20))"));
    ZVDatabaseTest::Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_TSTCONF VALUES (1, '', 1.5, NULL), (2, 'B', 2, 'X')"));
    const auto abre = [](TZQuery& q, int codigo) {
        q.SQL().SetText(QStringLiteral("SELECT CODIGO, NOME, VALOR, OBS FROM ZV_TSTCONF WHERE CODIGO = %1").arg(codigo));
        q.CachedUpdates = true;
        q.DefineTabelaAtualizacao(QStringLiteral("ZV_TSTCONF"), {QStringLiteral("CODIGO")});
        q.Open();
        q.Edit();
    };
    const auto lido = [](const QString& sql) { return ZVDatabaseTest::Conexao()->ExecSQLScalar(sql).toString(); };
    // A name stored as '' changed: written.
    {
        TZQuery q(ZVDatabaseTest::Conexao());
        abre(q, 1);
        q.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("A"));
        q.Post();
        EXPECT_NO_THROW(q.ApplyUpdates());
        EXPECT_EQ(lido("SELECT NOME FROM ZV_TSTCONF WHERE CODIGO = 1"), "A");
    }
    // Another user changed a column this one did not touch: both changes kept.
    {
        TZQuery q(ZVDatabaseTest::Conexao());
        abre(q, 2);
        ZVDatabaseTest::Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_TSTCONF SET OBS = 'OUTRO' WHERE CODIGO = 2"));
        q.FieldByName(QStringLiteral("VALOR")).SetValue(3);
        q.Post();
        EXPECT_NO_THROW(q.ApplyUpdates());
        EXPECT_EQ(lido("SELECT VALOR || '|' || OBS FROM ZV_TSTCONF WHERE CODIGO = 2"), "3.0000|OUTRO");
    }
    // Another user changed the same column: refused, nothing written.
    {
        TZQuery q(ZVDatabaseTest::Conexao());
        abre(q, 2);
        ZVDatabaseTest::Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_TSTCONF SET VALOR = 4 WHERE CODIGO = 2"));
        q.FieldByName(QStringLiteral("VALOR")).SetValue(5);
        q.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("C"));
        q.Post();
        try {
            q.ApplyUpdates();
            ADD_FAILURE() << "gravou sobre a alteração de outro usuário";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(TZELVARUpdateSQL::MensagemRegistroAlterado(QStringLiteral("ZV_TSTCONF"))))
                << e.Message().toStdString();
        }
        EXPECT_EQ(lido("SELECT VALOR || '|' || NOME FROM ZV_TSTCONF WHERE CODIGO = 2"), "4.0000|B");
    }
}
