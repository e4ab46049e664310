#include "ZVTestDb.h"
#include "ZVTesteNegocios.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGERContas.h"

#include <QDate>

namespace {

// Account tree of this session: Despesas > (Bancos, Aluguel > Condomínio), with actual and
// planned values for January and February of the current year.
// Average cost of 001/000100 1/1 in branch 001: 10 in at 5,00 (01/03), 10 in at 7,00
// (05/03), 5 out (10/03, a sale), 2 out (20/03); another item without balance.
class ContasECusto : public TesteNegocios {
public:
    static void SetUpTestSuite()
    {
        const char* linhas[] = {
            "INSERT INTO TW_CTA (USERID, CHV_ID, CHVPAI, TITCTA, FILCTA, SEQCTA, TIPCTA) "
            "SELECT USERENV('SESSIONID'), C.* FROM (VALUES ('R', NULL, 'Despesas', '001', '    990001', 'G'),"
            "('B', 'R', 'Bancos', '001', '    990002', 'G'), ('A', 'R', 'Aluguel', '001', '    990003', 'G'),"
            "('A1', 'A', 'Condomínio', '001', '    990004', 'G')) AS C",
            "INSERT INTO TW_CTA (USERID, CHV_ID, CHVPAI, TITCTA) VALUES (-1, 'X', 'R', 'De outra sessão')",
            "INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, CODEXT) VALUES ('001','    990001','G','3.1'),('001','    990003','G','3.1.2')",
            "INSERT INTO ZV_CTAMES (CODFIL, SEQUEN, TIPCTA, ANOMES, VLRREA, VLRPRE) VALUES "
            "('001','    990002','G',EXTRACT(YEAR FROM AGORA())*100+1,30,20),('001','    990003','G',EXTRACT(YEAR FROM AGORA())*100+1,100,100),"
            "('001','    990004','G',EXTRACT(YEAR FROM AGORA())*100+1,20,40),('001','    990004','G',EXTRACT(YEAR FROM AGORA())*100+2,15,0)",
            "INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DEPART, CLASS1) VALUES ('001','000100','Camisa',7,3),('001','000200','Boné',8,1)",
            "INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO) VALUES ('001','000100',1,1,'CAM'),('001','000200',0,0,'BON')",
            "INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST) VALUES "
            "('001','001','000100',1,1,0,13),('001','001','000200',0,0,0,0) "
            "ON CONFLICT ON CONSTRAINT PK_ZV_SAL DO UPDATE SET QTDEST = EXCLUDED.QTDEST",
            "INSERT INTO TR_CUSMED (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, TIPMOV, NATURE, DOCUME, CODSER, QTDMOV, "
            "GER_CUSTO, FIS_CUSTO) VALUES "
            "('001','001','000100',1,1,TO_DATE('01/03/2026 09:00','DD/MM/YYYY HH24:MI'),'E','COMPRA','NF 1','1',10,50,45),"
            "('001','001','000100',1,1,TO_DATE('05/03/2026 09:00','DD/MM/YYYY HH24:MI'),'E','COMPRA','NF 2','1',10,70,65),"
            "('001','001','000100',1,1,TO_DATE('10/03/2026 18:00','DD/MM/YYYY HH24:MI'),'B','VENDA','CF 9','CF',5,NULL,NULL),"
            "('001','001','000100',1,1,TO_DATE('20/03/2026 10:00','DD/MM/YYYY HH24:MI'),'B','AJUSTE','AJ 1',NULL,2,NULL,NULL)",
            "INSERT INTO TR_MOV (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, DATMOV, QTDVEN) VALUES "
            "('001','001','000100',1,1,0,TO_DATE('10/03/2026','DD/MM/YYYY'),5)",
        };
        PreparaBanco(linhas);
    }

    static double Custo(int tipo, const char* data)
    {
        return ConexaoPadrao()
            ->ExecSQLScalar(QStringLiteral("SELECT CustoMedio('001','001','000100',1,1,%1,TO_DATE('%2','DD/MM/YYYY')) FROM DUAL")
                                .arg(tipo)
                                .arg(QString::fromLatin1(data)))
            .toDouble();
    }
};

TEST_F(ContasECusto, PrevistoRealizadoDaSubarvoreNaOrdemDoPercurso)
{
    TZQuery q(ConexaoPadrao());
    MontaSqlPrevistoRealizado(&q, QStringLiteral("R"));
    q.Open();
    QStringList titulos;
    for (q.First(); !q.Eof(); q.Next())
        titulos << q.FieldByName("NIVEL").AsString() + ":" + q.FieldByName("TITULO").AsString();
    ASSERT_EQ(titulos.size(), 4);
    EXPECT_EQ(titulos[0], QStringLiteral("1:Despesas"));
    EXPECT_TRUE(titulos.contains(QStringLiteral("3:  Condomínio")));
    EXPECT_EQ(titulos.indexOf(QStringLiteral("3:  Condomínio")), titulos.indexOf(QStringLiteral("2: Aluguel")) + 1);
    q.First();
    EXPECT_EQ(q.FieldByName("CODEXT").AsString(), QStringLiteral("3.1"));
    EXPECT_DOUBLE_EQ(q.FieldByName("VALOR1").AsFloat(), 150);    // the whole subtree
    EXPECT_DOUBLE_EQ(q.FieldByName("PREV01").AsFloat(), 160);
    EXPECT_DOUBLE_EQ(q.FieldByName("PERPREV01").AsFloat(), -6.25);
    EXPECT_DOUBLE_EQ(q.FieldByName("PERPREV02").AsFloat(), 0);   // nothing planned
    ASSERT_TRUE(q.Locate("TITULO", QStringLiteral(" Bancos")));
    EXPECT_DOUBLE_EQ(q.FieldByName("PERPREV01").AsFloat(), 50);
    EXPECT_EQ(ObtemMaiorNivelConta(QStringLiteral("R")), 3);
    EXPECT_EQ(ObtemMaiorNivelConta(QStringLiteral("A")), 2);
    EXPECT_EQ(ObtemMaiorNivelConta(QStringLiteral("x' OR '1'='1")), 0);
}

TEST_F(ContasECusto, CustoMedioNaData)
{
    struct Caso {
        int tipo;
        const char* data;
        double esperado;
    };
    const Caso casos[] = {
        {1, "28/02/2026", 0},   {1, "01/03/2026", 10}, {5, "01/03/2026", 50}, {4, "05/03/2026", 6},
        {2, "05/03/2026", 5.5}, {1, "10/03/2026", 15}, {5, "10/03/2026", 90}, {3, "10/03/2026", 82.5},
        {4, "31/03/2026", 6},   {1, "31/03/2026", 13},
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(Custo(c.tipo, c.data), c.esperado) << c.tipo << " " << c.data;
}

TEST_F(ContasECusto, RazaoDeUmProdutoComSaldoAnterior)
{
    QString sql;
    MontaSqlMovimentoCustoMedio("001", "001", "000100", 1, 1, QDate(2026, 3, 5), QDate(2026, 3, 15), false, true, nullptr, sql);
    TZQuery q(ConexaoPadrao());
    q.ParamCheck = false;
    q.SQL().SetText(sql);
    q.Open();
    QStringList linhas;
    for (q.First(); !q.Eof(); q.Next())
        linhas << QStringLiteral("%1 %2 %3 %4").arg(q.FieldByName("NATURE").AsString()).arg(q.FieldByName("SALDO").AsFloat())
                      .arg(q.FieldByName("GER_FINANC").AsFloat()).arg(q.FieldByName("GER_MEDIO").AsFloat());
    EXPECT_EQ(linhas, (QStringList{"Saldo Anterior 10 50 5", "Compra 20 120 6", "Venda 15 90 6"}));
    q.First();
    EXPECT_TRUE(q.FieldByName("DATA").IsNull());
    EXPECT_EQ(q.FieldByName("DEPART").AsInteger(), 7);
}

TEST_F(ContasECusto, SemSaldoNaDataInicialNaoHaLinhaDeSaldoAnterior)
{
    QString sql;
    MontaSqlMovimentoCustoMedio("001", "001", "000100", 1, 1, QDate(2026, 2, 1), QDate(2026, 2, 28), false, true, nullptr, sql);
    TZQuery q(ConexaoPadrao());
    q.ParamCheck = false;
    q.SQL().SetText(sql);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 0);
}

TEST_F(ContasECusto, RazaoDosProdutosVendidosNoPeriodo)
{
    QString sql;
    // The sale of the 10th is a coupon (series CF): its fiscal date decides.
    MontaSqlMovimentoCustoMedio("001", "", "", 0, 0, QDate(2026, 3, 1), QDate(2026, 3, 10), false, false, nullptr, sql);
    TZQuery q(ConexaoPadrao());
    q.ParamCheck = false;
    q.SQL().SetText(sql);
    q.Open();
    // The opening row (balance 0 the day before, 10 at the end of the 1st) and the three
    // movements up to the 10th; the item without sales is out.
    EXPECT_EQ(q.RecordCount(), 4);
    MontaSqlMovimentoCustoMedio("001", "", "", 0, 0, QDate(2026, 3, 11), QDate(2026, 3, 31), false, false, nullptr, sql);
    q.SQL().SetText(sql);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 0);   // nothing sold in that period
    MontaSqlMovimentoCustoMedio("001", "", "", 0, 0, QDate(2026, 3, 1), QDate(2026, 3, 31), true, false, nullptr, sql);
    q.SQL().SetText(sql);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 5);
}

// One meaning of the average-cost kinds for every reader: 3 units that cost 30 (fiscal) and
// 24 (managerial) give the unit costs 10 and 8 through kinds 2 and 4 and the totals 30 and
// 24 through kinds 3 and 5; the unit value of the price types "M" and "G" and the ledger's
// balance columns read them so.
TEST_F(ContasECusto, TiposDoCustoMedioUnitarioETotalEmCadaLeitor)
{
    for (const char* l : {
             "INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DEPART, CLASS1) VALUES ('001','000300','Meia',7,3)",
             "INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO) VALUES ('001','000300',0,0,'MEI')",
             "INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST) VALUES "
             "('001','001','000300',0,0,0,3) ON CONFLICT ON CONSTRAINT PK_ZV_SAL DO UPDATE SET QTDEST = EXCLUDED.QTDEST",
             "INSERT INTO TR_CUSMED (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, TIPMOV, NATURE, QTDMOV, GER_CUSTO, "
             "FIS_CUSTO) VALUES ('001','001','000300',0,0,TO_DATE('01/04/2026','DD/MM/YYYY'),'E','COMPRA',3,24,30)"})
        ConexaoPadrao()->ExecSQL(QString::fromUtf8(l));
    const auto valor = [](const QString& expressao) {
        return ConexaoPadrao()->ExecSQLScalar(QStringLiteral("SELECT ") + expressao + QStringLiteral(" FROM DUAL")).toDouble();
    };
    const struct {
        const char* expressao;
        double esperado;
    } casos[] = {
        {"CustoMedio('001','001','000300',0,0,1,TO_DATE('30/04/2026','DD/MM/YYYY'))", 3},
        {"CustoMedio('001','001','000300',0,0,2,TO_DATE('30/04/2026','DD/MM/YYYY'))", 10},
        {"CustoMedio('001','001','000300',0,0,3,TO_DATE('30/04/2026','DD/MM/YYYY'))", 30},
        {"CustoMedio('001','001','000300',0,0,4,TO_DATE('30/04/2026','DD/MM/YYYY'))", 8},
        {"CustoMedio('001','001','000300',0,0,5,TO_DATE('30/04/2026','DD/MM/YYYY'))", 24},
        {"ValoresProduto('M','001','000300',0,0,'001')", 10},
        {"ValoresProduto('G','001','000300',0,0,'001')", 8},
    };
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(valor(QString::fromLatin1(c.expressao)), c.esperado) << c.expressao;

    QString sql;
    MontaSqlMovimentoCustoMedio("001", "001", "000300", 0, 0, QDate(2026, 4, 2), QDate(2026, 4, 30), false, true, nullptr, sql);
    TZQuery q(ConexaoPadrao());
    q.ParamCheck = false;
    q.SQL().SetText(sql);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1) << "the opening row";
    EXPECT_DOUBLE_EQ(q.FieldByName("SALDO").AsFloat(), 3);
    EXPECT_DOUBLE_EQ(q.FieldByName("FIS_FINANC").AsFloat(), 30);
    EXPECT_DOUBLE_EQ(q.FieldByName("FIS_MEDIO").AsFloat(), 10);
    EXPECT_DOUBLE_EQ(q.FieldByName("GER_FINANC").AsFloat(), 24);
    EXPECT_DOUBLE_EQ(q.FieldByName("GER_MEDIO").AsFloat(), 8);
}

} // namespace

namespace {

TEST(ContasOracle, ArvoreComConnectByEIrmaosPorTitulo)
{
    DefineTipoBanco(tbOracle);
    TZQuery q(nullptr);
    MontaSqlPrevistoRealizado(&q, QStringLiteral("R'1"));
    DefineTipoBanco(tbPostgreSQL);
    const QString sql = q.SQL().Text();
    EXPECT_TRUE(sql.contains(QStringLiteral(" SELECT LEVEL AS NIVEL,")));
    EXPECT_TRUE(sql.contains(QStringLiteral("SUBSTR(LPAD('       ', LEVEL -1 )||CTA.TITCTA,1,250) AS TITULO,")));
    EXPECT_TRUE(sql.contains(QStringLiteral("START WITH CTA.CHV_ID = 'R''1' CONNECT BY PRIOR CTA.CHV_ID = CTA.CHVPAI")));
    EXPECT_TRUE(sql.contains(QStringLiteral(" ORDER SIBLINGS BY CTA.TITCTA")));
    EXPECT_TRUE(sql.contains(QStringLiteral("ELSE (SUB.VALOR12-SUB.PREV12)/SUB.PREV12*100 END AS PERPREV12\r\n")));
}

} // namespace
