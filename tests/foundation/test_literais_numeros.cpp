// Values written into SQL text and numbers read back: every connection reads backslashes
// literally whatever the server says, characters are quoted, and NUMERIC values travel
// exactly (read, shown, compared as OLD_ values and written back).
#include "ZVTestDb.h"
#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUUpSQL.h"

#include <memory>

class LiteraisNumeros : public ZVDatabaseTest {
protected:
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
};

TEST_F(LiteraisNumeros, BarraInvertidaNuncaEscapaAspaMesmoComOServidorAntigo)
{
    Conexao()->ExecSQL("CREATE TABLE T_LOGIN (APEUSU VARCHAR(20))");
    Conexao()->ExecSQL("INSERT INTO T_LOGIN VALUES ('ANA'), ('BIA')");
    // The database (as an old server or a careless administrator would) reads backslashes
    // as escapes; the program's connection must not.
    ExecutaComoSuperusuario(s_banco, QStringLiteral("ALTER DATABASE %1 SET standard_conforming_strings = off").arg(s_banco));
    std::unique_ptr<TZConnection> con(ConectaBancoTeste(s_banco));
    ExecutaComoSuperusuario(s_banco, QStringLiteral("ALTER DATABASE %1 RESET standard_conforming_strings").arg(s_banco));
    EXPECT_EQ(con->ExecSQLScalar("SHOW standard_conforming_strings").toString(), "on");
    for (const QString& v : {QStringLiteral("x\\' OR 1=1 --"), QStringLiteral("\\"), QStringLiteral("a\\'b")}) {
        TZQuery q(con.get());
        q.SQL().Add("SELECT COUNT(*) AS N, MAX(:V) AS V FROM T_LOGIN WHERE APEUSU = :V");
        q.ParamByName("V").SetValue(v);
        q.Open();
        EXPECT_EQ(q.FieldByName("N").AsInteger(), 0) << v.toStdString();
    }
    TZQuery q(con.get());
    q.SQL().Add("SELECT :V AS V FROM DUAL");
    q.ParamByName("V").SetValue(QStringLiteral("C:\\temp\\'x'"));
    q.Open();
    EXPECT_EQ(q.FieldByName("V").AsString(), "C:\\temp\\'x'");
}

TEST_F(LiteraisNumeros, CaractereEhTextoEntreAspas)
{
    EXPECT_EQ(SqlLiteral(QVariant::fromValue('\'')), "''''");
    EXPECT_EQ(SqlLiteral(QVariant::fromValue('S')), "'S'");
    EXPECT_EQ(SqlLiteral(QVariant::fromValue(static_cast<signed char>(-5))), "(-5)");
    EXPECT_EQ(SqlLiteral(QVariant::fromValue(static_cast<unsigned char>(200))), "200");
    TZQuery q(Conexao());
    q.SQL().Add("SELECT :C AS C, COUNT(*) AS N FROM DUAL WHERE 1 = 0 OR :C = ''''");
    q.ParamByName("C").SetValue(QVariant::fromValue('\''));
    q.Open();
    EXPECT_EQ(q.FieldByName("C").AsString(), "'");
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);
}

TEST_F(LiteraisNumeros, NumericIdaEVoltaExatoPeloObjetoDeAtualizacao)
{
    Conexao()->ExecSQL("CREATE TABLE T_NUM (ID NUMERIC(5) PRIMARY KEY, VALOR NUMERIC(20,4), TAXA NUMERIC(12,8), "
                       "PRECO NUMERIC(15,2), NOME VARCHAR(10))");
    Conexao()->ExecSQL("INSERT INTO T_NUM VALUES (1, 12345678901234.5678, 0.00001, 10.50, 'A')");
    TZQuery q(Conexao());
    TZELVARUpdateSQL up;
    q.CachedUpdates = true;
    q.SQL().Add("SELECT * FROM T_NUM");
    // Every column in the condition: an old value that came back rounded matches no row.
    up.ModifySQL().Assign({"UPDATE T_NUM SET VALOR = :VALOR, TAXA = :TAXA, NOME = :NOME",
                           " WHERE ID = :OLD_ID AND VALOR = :OLD_VALOR AND TAXA = :OLD_TAXA AND PRECO = :OLD_PRECO"});
    q.SetUpdateObject(&up);
    q.Open();
    EXPECT_EQ(q.FieldByName("VALOR").AsCurrency(), Currency::DoTexto("12345678901234.5678"));
    EXPECT_EQ(q.FieldByName("VALOR").AsString(), "12345678901234.5678");
    EXPECT_EQ(q.FieldByName("TAXA").AsString(), "0.00001");
    EXPECT_EQ(Currency::DoTexto(q.FieldByName("TAXA").AsString()), Currency());
    EXPECT_DOUBLE_EQ(q.FieldByName("TAXA").AsFloat(), 0.00001);
    EXPECT_EQ(q.FieldByName("PRECO").AsString(), "10.5");
    EXPECT_EQ(q.FieldByName("PRECO").AsCurrency(), Currency::DoTexto("10.5"));
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1);
    EXPECT_TRUE(q.Locate("PRECO", 10.5));

    q.Edit();
    q.FieldByName("NOME").SetValue("B");
    q.Post();
    q.ApplyUpdates();
    EXPECT_EQ(Valor("SELECT VALOR::text || '|' || TAXA::text || '|' || NOME FROM T_NUM").toString(),
              "12345678901234.5678|0.00001000|B");

    // A value set as an amount, then saved again from the values just written.
    q.Edit();
    q.FieldByName("VALOR").SetAsCurrency(Currency::DoTexto("98765432109876.5432"));
    q.Post();
    q.ApplyUpdates();
    q.Edit();
    q.FieldByName("NOME").SetValue("C");
    q.Post();
    q.ApplyUpdates();
    EXPECT_EQ(Valor("SELECT VALOR::text || '|' || NOME FROM T_NUM").toString(), "98765432109876.5432|C");
}

TEST_F(LiteraisNumeros, RealEmTextoSemNotacaoCientifica)
{
    TZQuery q(Conexao());
    q.SQL().Add("SELECT CAST(0.00001 AS DOUBLE PRECISION) AS D FROM DUAL");
    q.Open();
    EXPECT_EQ(q.FieldByName("D").AsString(), "0.00001");
    EXPECT_EQ(Currency::DoTexto(q.FieldByName("D").AsString()), Currency());
}
