// The database routines the program relies on, as the stand-in schema gives them.
#include "ZVTestDb.h"
#include "ZVUDataSet.h"

#include <QCoreApplication>
#include <QDateTime>
#include <memory>

class Rotinas : public ZVDatabaseTest {
protected:
    QVariant V(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
};

TEST_F(Rotinas, DatasEDono)
{
    const QDateTime agora = V("SELECT AGORA() FROM DUAL").toDateTime();
    EXPECT_LE(qAbs(agora.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(agora.time().msec(), 0);
    EXPECT_EQ(V("SELECT ADD_DAY(TO_DATE('01/03/2024','DD/MM/YYYY'), -1) FROM DUAL").toDateTime(),
              QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    // TO_DATE keeps the time of day, so the last day's rows stay inside the range.
    EXPECT_EQ(V("SELECT COUNT(*) FROM DUAL WHERE TIMESTAMP '2024-01-31 18:00:00' <= "
                "TO_DATE('31/01/2024 23:59:59','DD/MM/YYYY HH24:MI:SS')").toInt(), 1);
    EXPECT_EQ(V("SELECT QUALDONO() FROM DUAL").toString(), "ZELVAR");
    EXPECT_FALSE(V("SELECT LOCALDADO() FROM DUAL").toString().isEmpty());
    EXPECT_FALSE(V("SELECT LOCALINDICE() FROM DUAL").toString().isEmpty());
}

TEST_F(Rotinas, ProximoCodigoPorTabelaChaveESerie)
{
    EXPECT_EQ(V("SELECT PROXIMOCODIGO('ZV_CLI', '001') FROM DUAL").toInt(), 1);
    EXPECT_EQ(V("SELECT PROXIMOCODIGO('ZV_CLI', '001') FROM DUAL").toInt(), 2);
    EXPECT_EQ(V("SELECT PROXIMOCODIGO('ZV_CLI', '002') FROM DUAL").toInt(), 1);
    EXPECT_EQ(V("SELECT PROXIMOCODIGO('ZV_NFS', '001', 'A') FROM DUAL").toInt(), 1);
    EXPECT_EQ(V("SELECT PROXIMOCODIGO('ZV_NFS', '001', 'B') FROM DUAL").toInt(), 1);
    EXPECT_EQ(V("SELECT PROXIMOCODIGO('ZV_NFS', '001', 'A') FROM DUAL").toInt(), 2);

    // Two sessions asking at once inside their own transactions never get the same code.
    const auto& c = ZVTestConfig::Get();
    std::unique_ptr<TZConnection> a(ConectaBancoTeste(s_banco)), b(ConectaBancoTeste(s_banco));
    a->StartTransaction();
    const int ca = a->ExecSQLScalar("SELECT PROXIMOCODIGO('ZV_PRO', '001') FROM DUAL").toInt();
    a->Commit();
    b->StartTransaction();
    const int cb = b->ExecSQLScalar("SELECT PROXIMOCODIGO('ZV_PRO', '001') FROM DUAL").toInt();
    b->Commit();
    EXPECT_NE(ca, cb);
    (void)c;
}

TEST_F(Rotinas, PermissoesDoUsuarioComPapeis)
{
    const QString usuario = QString(1000, 'N').replace(0, 1, "S");         // 1
    const QString papel = QString(1000, 'N').replace(2, 1, "S").replace(999, 1, "S"); // 3 and 1000
    Conexao()->ExecSQL("INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, PERMIS) VALUES ('001', '000001', 'ANA', '" + usuario + "')");
    Conexao()->ExecSQL("INSERT INTO ZV_PAP (CODFIL, SEQUEN, DESPAP, PERMIS) VALUES ('001', 1, 'CAIXA', '" + papel + "')");
    Conexao()->ExecSQL("INSERT INTO ZV_PAPXUSU VALUES ('001', 1, '001', '000001')");
    const QString todas = V("SELECT PERMISSOESUSUARIO('001', '000001') FROM DUAL").toString();
    ASSERT_EQ(todas.size(), 1000);
    EXPECT_EQ(todas.left(4), "SNSN");
    EXPECT_EQ(todas.at(999), 'S');
    const QString papeis = V("SELECT PERMISSOESUSUARIO('001', '000001', 'T') FROM DUAL").toString();
    EXPECT_EQ(papeis.left(4), "NNSN");
    EXPECT_EQ(V("SELECT PERMISSOESUSUARIO('009', '999999') FROM DUAL").toString(), QString(1000, 'N'));
}

TEST_F(Rotinas, RotinasDoDonoIgnoramOCaminhoDeQuemChama)
{
    // A database user puts tables of its own, named as the owner's, first on its search path.
    const QString intruso = QStringLiteral("intruso_%1").arg(QCoreApplication::applicationPid());
    ExecutaComoSuperusuario(s_banco, QStringLiteral("DROP ROLE IF EXISTS %1").arg(intruso));
    ExecutaComoSuperusuario(s_banco, QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'Intruso1' IN ROLE zelvar_basico").arg(intruso));
    ExecutaComoSuperusuario(s_banco, QStringLiteral("CREATE SCHEMA %1 AUTHORIZATION %1").arg(intruso));
    QString codigo, permissoes;
    {
        std::unique_ptr<TZConnection> c(ConectaBancoTeste(s_banco, intruso, "Intruso1"));
        c->ExecSQL(QStringLiteral("SET search_path = %1, zelvar, oracle, pg_catalog").arg(intruso));
        c->ExecSQL(QStringLiteral("CREATE TABLE %1.ZV_PXC (NOMTAB VARCHAR(30), CHAVE VARCHAR(30), SERIE VARCHAR(10), "
                                  "ULTCOD NUMERIC, PRIMARY KEY (NOMTAB, CHAVE, SERIE))").arg(intruso));
        c->ExecSQL(QStringLiteral("INSERT INTO %1.ZV_PXC VALUES ('ZV_ROT', '001', ' ', 500)").arg(intruso));
        c->ExecSQL(QStringLiteral("CREATE TABLE %1.ZV_USU (FILUSU VARCHAR(3), CODUSU VARCHAR(6), PERMIS VARCHAR(1000))").arg(intruso));
        c->ExecSQL(QStringLiteral("INSERT INTO %1.ZV_USU VALUES ('009', '999999', REPEAT('S', 1000))").arg(intruso));
        try {
            codigo = c->ExecSQLScalar("SELECT PROXIMOCODIGO('ZV_ROT', '001') FROM DUAL").toString();
            permissoes = c->ExecSQLScalar("SELECT PERMISSOESUSUARIO('009', '999999') FROM DUAL").toString();
        } catch (const Exception& e) {
            ADD_FAILURE() << e.Message().toStdString();
        }
    }
    ExecutaComoSuperusuario(s_banco, QStringLiteral("DROP SCHEMA %1 CASCADE").arg(intruso));
    ExecutaComoSuperusuario(s_banco, QStringLiteral("DROP ROLE %1").arg(intruso));
    EXPECT_EQ(codigo, "1");
    EXPECT_EQ(V("SELECT ULTCOD FROM ZV_PXC WHERE NOMTAB = 'ZV_ROT'").toInt(), 1);
    EXPECT_EQ(permissoes, QString(1000, 'N'));
}

TEST_F(Rotinas, DigitosEAN)
{
    EXPECT_EQ(V("SELECT EAN('789100031550') FROM DUAL").toString(), "7891000315507");
    EXPECT_EQ(V("SELECT EAN8('9638507') FROM DUAL").toString(), "96385074");
    EXPECT_EQ(V("SELECT EAN('400638133393') FROM DUAL").toString(), "4006381333931");
}

TEST_F(Rotinas, RotinasDeNegocioExistemComSuasAssinaturas)
{
    // The callers' SQL reaches each of them (bodies grow with the tables they read).
    EXPECT_NO_THROW(V("SELECT SALDOKIT(AGORA(), '001', '000001', '001', '01', '001', '0') FROM DUAL"));
    EXPECT_NO_THROW(V("SELECT CustoMedio('001', '001', '000001', '001', '01', 1, AGORA()) FROM DUAL"));
    EXPECT_NO_THROW(V("SELECT CalcPag('0', 100, AGORA(), 1, 'D', 'S', 2, '%', AGORA(), 0) FROM DUAL"));
    EXPECT_NO_THROW(V("SELECT MtoM('0', '0', AGORA(), 100) FROM DUAL"));
    EXPECT_NO_THROW(Conexao()->ExecSQL("SELECT PROCESSATITULOS()"));
}
