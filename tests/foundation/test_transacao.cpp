// The scoped transaction guard: it commits or rolls back only the transaction it opened.
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUTransacao.h"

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
