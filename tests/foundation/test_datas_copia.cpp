#include "ZVTestDb.h"
#include "ZVTesteNegocios.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGERCopia.h"
#include "ZVUFNGERDatas.h"

#include <QDateTime>

namespace {

class JanelasDeData : public TesteNegocios {
public:
    static void SetUpTestSuite()
    {
        const char* linhas[] = {
            "INSERT INTO TD_FIL (CODFIL, NOMFIL, FILATI, FINMIN, FINMAX) VALUES ('001','Aberta','T',NULL,NULL),"
            "('002','Até o dia 10','T',NULL,TO_DATE('10/03/2026','DD/MM/YYYY')),"
            "('003','Desde o dia 5','T',TO_DATE('05/03/2026','DD/MM/YYYY'),NULL),"
            "('004','Do dia 5 ao 10','T',TO_DATE('05/03/2026','DD/MM/YYYY'),TO_DATE('10/03/2026','DD/MM/YYYY')) "
            "ON CONFLICT (CODFIL) DO UPDATE SET FINMIN = EXCLUDED.FINMIN, FINMAX = EXCLUDED.FINMAX",
            "INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, MINDAT, MAXDAT) VALUES ('001','T00001','HOJE',0,0),"
            "('001','T00002','SEMANA',7,2),('001','T00003','SEMMAXIMO',3,NULL)",
        };
        PreparaBanco(linhas);
    }
    void SetUp() override
    {
        TesteNegocios::SetUp();
        if (HasFatalFailure())
            return;
        VerificaDataFilial(QString(), true, QDateTime());
        VerificaDataUsuario(QString(), QString(), true, QDateTime());
    }
    static QDateTime Hoje(int dias = 0)
    {
        return Conexao()->ExecSQLScalar(QStringLiteral("SELECT AGORA() FROM DUAL")).toDateTime().addDays(dias);
    }
};

QDateTime Dia(int d)
{
    return QDateTime(QDate(2026, 3, d), QTime(15, 30));
}

TEST_F(JanelasDeData, JanelaFinanceiraDaFilial)
{
    struct Caso {
        const char* filial;
        int dia;
        bool aceita;
    };
    const Caso casos[] = {
        {"001", 1, true},  {"001", 31, true}, {"002", 10, true}, {"002", 11, false}, {"003", 4, false},
        {"003", 5, true},  {"004", 4, false}, {"004", 5, true},  {"004", 10, true},  {"004", 11, false},
    };
    for (const Caso& c : casos) {
        VerificaDataFilial(QString(), true, QDateTime());
        EXPECT_EQ(VerificaDataFilial(QString::fromLatin1(c.filial), false, Dia(c.dia)), c.aceita) << c.filial << " " << c.dia;
    }
}

TEST_F(JanelasDeData, JanelaLidaUmaVezPorSessaoAteOReinicio)
{
    EXPECT_FALSE(VerificaDataFilial("004", false, Dia(11)));
    // Later calls keep the window read first, whatever branch they name.
    EXPECT_FALSE(VerificaDataFilial("001", false, Dia(11)));
    Conexao()->ExecSQL(QStringLiteral("UPDATE TD_FIL SET FINMAX = NULL WHERE CODFIL = '004'"));
    EXPECT_FALSE(VerificaDataFilial("004", false, Dia(11)));
    EXPECT_FALSE(VerificaDataFilial("004", true, Dia(11)));   // the reset answers False
    EXPECT_TRUE(VerificaDataFilial("004", false, Dia(11)));
    Conexao()->ExecSQL(QStringLiteral("UPDATE TD_FIL SET FINMAX = TO_DATE('10/03/2026','DD/MM/YYYY') WHERE CODFIL = '004'"));
}

TEST_F(JanelasDeData, JanelaDoUsuarioEmTornoDeHoje)
{
    struct Caso {
        const char* usuario;
        int dias;
        bool aceita;
    };
    const Caso casos[] = {
        {"T00001", 0, true},  {"T00001", -1, false}, {"T00001", 1, false},
        {"T00002", -7, true}, {"T00002", -8, false}, {"T00002", 2, true}, {"T00002", 3, false},
        {"T00003", 0, false}, {"T00003", -3, false},   // an empty MAXDAT lets no date through
        {"T99999", 0, false},                          // no such user
    };
    for (const Caso& c : casos) {
        VerificaDataUsuario(QString(), QString(), true, QDateTime());
        EXPECT_EQ(VerificaDataUsuario("001", QString::fromLatin1(c.usuario), false, Hoje(c.dias)), c.aceita)
            << c.usuario << " " << c.dias;
    }
}

TEST_F(JanelasDeData, TrocaDeUsuarioLeANovaJanela)
{
    EXPECT_FALSE(VerificaDataUsuario("001", "T00001", false, Hoje(-3)));
    EXPECT_FALSE(VerificaDataUsuario("001", "T00002", false, Hoje(-3)));   // still the first user's window
    VerificaDataUsuario("001", "T00002", true, QDateTime());
    EXPECT_TRUE(VerificaDataUsuario("001", "T00002", false, Hoje(-3)));
}

TEST(CopiaRegistros, InsertSelectComMarcadores)
{
    const QList<QStringList> listas = {
        {"ZV_PRO", "FILMAT", "CODMAT", "DESPRO"},
        {"ZV_GRA", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "REFPRO", "LOCALI"},
    };
    QString sql;
    MontaSqlCopiaRegistros("ZV_PRO", {}, {"FILMAT", "CODMAT"}, listas, false, sql);
    EXPECT_EQ(sql, QStringLiteral("INSERT INTO ZV_PRO\r\n(FILMAT, CODMAT, DESPRO)\r\n(\r\nSELECT ':NEW_FILMAT', ':NEW_CODMAT', "
                                  "DESPRO\r\n  FROM ZV_PRO\r\n WHERE \r\nFILMAT = ':OLD_FILMAT'\r\n   AND CODMAT = "
                                  "':OLD_CODMAT'\r\n)"));
    MontaSqlCopiaRegistros("ZV_GRA", {"REFPRO"}, {"FILMAT", "CODMAT"}, listas, true, sql);
    EXPECT_TRUE(sql.contains(QStringLiteral("SELECT ':NEW_FILMAT', ':NEW_CODMAT', CODCOR, CODTAM, ':NEW_REFPRO', LOCALI")));
    EXPECT_TRUE(sql.endsWith(QStringLiteral("\r\n:CLAUSULA_ESPECIAL\r\n)")));
    // Names compared whole: COD and MAT are parts of key names, not keys.
    MontaSqlCopiaRegistros("ZV_X", {"PRECOV"}, {"FILMAT", "CODMAT"}, {{"ZV_X", "FILMAT", "CODMAT", "COD", "MAT", "PRECO", "PRECOV"}},
                           false, sql);
    EXPECT_TRUE(sql.contains(QStringLiteral("SELECT ':NEW_FILMAT', ':NEW_CODMAT', COD, MAT, PRECO, ':NEW_PRECOV'")));
}

TEST(CopiaRegistros, TabelasQueNaoSeCopiam)
{
    DefineTipoBanco(tbOracle);
    EXPECT_FALSE(VerificaTabelaCopiavel("PRO", "ZV_GRA"));
    EXPECT_TRUE(VerificaTabelaCopiavel("GRA", "ZV_GRA"));
    EXPECT_FALSE(VerificaTabelaCopiavel("GRA", "ZV_IVEXIPE"));
    EXPECT_FALSE(VerificaTabelaCopiavel("GRA", "ZV_CSC"));
    EXPECT_TRUE(VerificaTabelaCopiavel("PRO", "ZV_SAL"));
    DefineTipoBanco(tbPostgreSQL);
    EXPECT_TRUE(VerificaTabelaCopiavel("PRO", "ZV_GRA"));   // upper case is not the server's letter case
    EXPECT_FALSE(VerificaTabelaCopiavel("PRO", "zv_gra"));
}

class CopiaNoServidor : public ZVDatabaseTest {};

TEST_F(CopiaNoServidor, ModeloPreenchidoCopiaAsLinhas)
{
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, LOCALI) VALUES "
                                      "('001','000100',1,1,NULL,'X1'),('001','000100',1,2,NULL,'X2')"));
    QString sql;
    MontaSqlCopiaRegistros("ZV_GRA", {}, {"FILMAT", "CODMAT"},
                           {{"ZV_GRA", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "REFPRO", "LOCALI"}}, false, sql);
    sql.replace(QStringLiteral(":NEW_FILMAT"), QStringLiteral("001")).replace(QStringLiteral(":NEW_CODMAT"), QStringLiteral("000900"));
    sql.replace(QStringLiteral(":OLD_FILMAT"), QStringLiteral("001")).replace(QStringLiteral(":OLD_CODMAT"), QStringLiteral("000100"));
    EXPECT_EQ(Conexao()->ExecSQL(sql), 2);
    EXPECT_EQ(Conexao()->ExecSQLScalar(QStringLiteral("SELECT LOCALI FROM ZV_GRA WHERE CODMAT = '000900' AND CODTAM = 2")).toString(),
              QStringLiteral("X2"));
}

} // namespace
