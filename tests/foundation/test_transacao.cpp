// The scoped transaction guard: it commits or rolls back only the transaction it opened.
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUTransacao.h"

#include <memory>

class Transacao : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        Conexao()->ExecSQL("DROP TABLE IF EXISTS T_TRA");
        Conexao()->ExecSQL("CREATE TABLE T_TRA (N NUMERIC(5))");
    }
    qint64 Linhas() { return Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM T_TRA").toLongLong(); }
};

TEST_F(Transacao, AbreConfirmaEDesfazSoOQueAbriu)
{
    {
        TTransacaoEscopo t(*Conexao());
        EXPECT_TRUE(t.Abriu());
        Conexao()->ExecSQL("INSERT INTO T_TRA VALUES (1)");
        t.Commit();
        EXPECT_FALSE(Conexao()->InTransaction());
    }
    {
        TTransacaoEscopo t(*Conexao());
        Conexao()->ExecSQL("INSERT INTO T_TRA VALUES (2)");
        // Left without Commit: rolled back.
    }
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(Linhas(), 1);

    // Inside a caller's transaction the guard neither commits nor rolls back.
    Conexao()->StartTransaction();
    Conexao()->ExecSQL("INSERT INTO T_TRA VALUES (3)");
    {
        TTransacaoEscopo t(*Conexao());
        EXPECT_FALSE(t.Abriu());
        Conexao()->ExecSQL("INSERT INTO T_TRA VALUES (4)");
        t.Commit();
        EXPECT_TRUE(Conexao()->InTransaction());
    }
    {
        TTransacaoEscopo t(*Conexao());
        t.Rollback();
    }
    EXPECT_TRUE(Conexao()->InTransaction());
    Conexao()->Rollback();
    EXPECT_EQ(Linhas(), 1);

    TTransacaoEscopo nulo(static_cast<TZConnection*>(nullptr));
    EXPECT_FALSE(nulo.Abriu());
    nulo.Commit();
}

// Handing the transaction over: ownership passes to the caller's guard, whose Commit() is its
// only end and whose scope rolls it back; the routine's guard ends nothing once it gave it.
TEST_F(Transacao, EntregaPassaATransacaoAoChamador)
{
    const auto rotina = [this](TTransacaoEscopo& saida, int valor) {
        TTransacaoEscopo t(*Conexao());
        Conexao()->ExecSQL(QStringLiteral("INSERT INTO T_TRA VALUES (%1)").arg(valor));
        saida = t.Entrega();
        EXPECT_FALSE(t.Abriu());
        t.Rollback(); // owns nothing any more: no effect
    };
    {
        TTransacaoEscopo recebida;
        EXPECT_FALSE(recebida.Abriu());
        rotina(recebida, 1);
        EXPECT_TRUE(recebida.Abriu());
        EXPECT_TRUE(Conexao()->InTransaction()) << "the routine's guard left its scope without ending it";
        recebida.Commit();
    }
    EXPECT_EQ(Linhas(), 1);
    {
        TTransacaoEscopo recebida;
        rotina(recebida, 2);
        // The caller fails before its commit: leaving its scope rolls back.
    }
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(Linhas(), 1);

    // Inside a transaction the routine did not open, nothing is handed over.
    Conexao()->StartTransaction();
    {
        TTransacaoEscopo recebida;
        rotina(recebida, 3);
        EXPECT_FALSE(recebida.Abriu());
        recebida.Rollback();
    }
    EXPECT_TRUE(Conexao()->InTransaction());
    Conexao()->Rollback();

    // The caller's guard owns the transaction and the routine runs inside it: the empty
    // hand-over neither rolls back nor replaces it, and the caller's commit keeps both writes.
    {
        TTransacaoEscopo chamador(*Conexao());
        Conexao()->ExecSQL("INSERT INTO T_TRA VALUES (5)");
        rotina(chamador, 6);
        EXPECT_TRUE(chamador.Abriu());
        EXPECT_TRUE(Conexao()->InTransaction());
        chamador.Commit();
    }
    EXPECT_EQ(Linhas(), 3);
    Conexao()->ExecSQL("DELETE FROM T_TRA WHERE N > 1");

    // A guard that still owns a transaction and is given another one rolls its own back.
    std::unique_ptr<TZConnection> outra(ConectaBancoTeste(s_banco));
    {
        TTransacaoEscopo g(*Conexao());
        Conexao()->ExecSQL("INSERT INTO T_TRA VALUES (4)");
        TTransacaoEscopo h(*outra);
        g = std::move(h);
        EXPECT_FALSE(Conexao()->InTransaction());
        EXPECT_TRUE(outra->InTransaction());
        EXPECT_TRUE(g.Abriu());
        EXPECT_FALSE(h.Abriu());
    }
    EXPECT_FALSE(outra->InTransaction());
    EXPECT_EQ(Linhas(), 1);
}
