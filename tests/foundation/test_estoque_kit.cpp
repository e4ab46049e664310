/*
 * Checks the stock balances of single items and kits along several paths: the database function
 * SALDOKIT, the query text from MontaSqlSaldoReferencia, the dataset and grid filled by
 * MostraSaldoReferencia, and the single values from ObtemSaldoLote and ObtemSaldoItem. The tests
 * share rows seeded once for the suite, and the expected numbers are worked out from those rows. A
 * test that changes a row must therefore put it back. Dates are counted from the database clock.
 */
#include "ZVTestDb.h"
#include "ZVTesteNegocios.h"
#include "ZVUDataSet.h"
#include "ZVUFNGEREstoque.h"
#include "ZVUGradeSaldo.h"
#include "ZVUMensagem.h"

#include <QDate>
#include <QLocale>

namespace {

// Branches 001 and 002 active, 003 not; stock kinds 0 and 1 active, 2 not.
// Reference CAM-01: two grade items of product 000100 (colour 1, sizes 1 and 2), base
// reference CAM, bar code 7891234567895 on size 2.
// Reference KIT-01: a kit of two shirts (size 1) and one cap.
class Estoque : public TesteNegocios {
public:
    // Runs once for the suite, so the tests must leave these rows as they find them.
    static void SetUpTestSuite()
    {
        // Some rows are there to spoil a wrong result: the 99 pieces in closed branch 003 and the
        // 50 pieces of order P2, whose FLGEST is C, must not show up in any total. The upserts on
        // TD_FIL and ZV_SAL overwrite rows that already exist, and TD_MUL is emptied first so that
        // it holds exactly these three kinds.
        const char* linhas[] = {
            "INSERT INTO TD_FIL (CODFIL, NOMFIL, FILATI) VALUES ('001','Matriz','T'),('002','Centro','T'),('003','Fechada','F') "
            "ON CONFLICT (CODFIL) DO UPDATE SET FILATI = EXCLUDED.FILATI",
            "DELETE FROM TD_MUL",
            "INSERT INTO TD_MUL (CODTAB, DESMUL, MULATI) VALUES (0,'Loja','T'),(1,'Depósito','T'),(2,'Avariado','F')",
            "INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, REFBAS) VALUES ('001','000100','Camisa','CAM'),"
            "('001','000200','Boné',NULL),('001','000300','Kit camisa e boné',NULL)",
            "INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, LOCALI) VALUES "
            "('001','000100',1,1,'CAM-01','001','A1'),('001','000100',1,2,'CAM-02','001',NULL),"
            "('001','000200',0,0,'BON-01','001',NULL),('001','000300',0,0,'KIT-01','001',NULL)",
            "INSERT INTO ZV_EAN (FILMAT, CODMAT, CODCOR, CODTAM, CODEAN) VALUES ('001','000100',1,2,'7891234567895')",
            "INSERT INTO ZV_KIT (FILMAT, CODMAT, CODCOR, CODTAM, FILITE, CODITE, CORITE, TAMITE, QTDITE) VALUES "
            "('001','000300',0,0,'001','000100',1,1,2),('001','000300',0,0,'001','000200',0,0,1)",
            "INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV, PRECMP, LOCAL1) VALUES "
            "('001','001','000100',1,1,0,10,1,20,'P1'),('001','001','000100',1,1,1,1.5,0,20,NULL),"
            "('002','001','000100',1,1,0,2,0,20,NULL),('001','001','000100',1,2,0,4,0,25,NULL),"
            "('003','001','000100',1,1,0,99,0,20,NULL),"
            "('001','001','000200',0,0,0,3,0,5,NULL),('001','001','000300',0,0,0,0,1,NULL,NULL) "
            "ON CONFLICT ON CONSTRAINT PK_ZV_SAL DO UPDATE SET QTDEST = EXCLUDED.QTDEST, RESERV = EXCLUDED.RESERV, "
            "PRECMP = EXCLUDED.PRECMP, LOCAL1 = EXCLUDED.LOCAL1",
            // Movement summaries: ten days ago 6 in stock, five days ago 6 - 2 sold + 3 bought.
            "INSERT INTO TR_MOV (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, DATMOV, SALANT, QTDVEN, QTDCOM) VALUES "
            "('001','001','000100',1,1,0,TRUNC(AGORA())-10,6,0,0),('001','001','000100',1,1,0,TRUNC(AGORA())-5,6,2,3),"
            "('001','001','000200',0,0,0,TRUNC(AGORA())-10,1,0,0)",
            "INSERT INTO ZV_PED (CODFIL, NUMPED, FLGEST) VALUES ('001','P1','A'),('001','P2','C')",
            "INSERT INTO ZV_IPE (CODFIL, NUMPED, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE, QTDCAN, QTDENT, FLGEST) VALUES "
            "('001','P1',1,'001','000100',1,1,12,2,3,'A'),('001','P2',1,'001','000100',1,1,50,0,0,'A')",
            "INSERT INTO ZV_MLT (CODFIL, FILLOT, SEQLOT, CODMUL, DATMOV, QTDMOV) VALUES "
            "('001','001','L1',0,AGORA(),10),('001','001','L1',0,AGORA(),-2.5)",
        };
        PreparaBanco(linhas);
    }
    // Takes the day from the database rather than from this machine, so that it agrees with the
    // seeded movements, which are dated relative to AGORA().
    static QDate Hoje() { return Conexao()->ExecSQLScalar(QStringLiteral("SELECT AGORA() FROM DUAL")).toDateTime().date(); }
};

// A NULL result comes back as 0 here, so a test that must tell the two apart has to look at the
// scalar itself.
double Valor(const char* sql)
{
    return ConexaoPadrao()->ExecSQLScalar(QString::fromUtf8(sql)).toDouble();
}

// A kit's balance is the smallest, over its components, of balance divided by quantity per kit.
// The kit's own ZV_SAL row has QTDEST 0, so the 3 can only come from the components.
TEST_F(Estoque, SaldoDoKitVemDosComponentes)
{
    // 10 shirts make 5 kits, 3 caps 3 kits: 3 kits.
    EXPECT_DOUBLE_EQ(Valor("SELECT SALDOKIT(AGORA(),'001','000300',0,0,'001',0) FROM DUAL"), 3.0);
    // Ten days ago: 6 shirts (3 kits) and 1 cap: 1 kit.
    EXPECT_DOUBLE_EQ(Valor("SELECT SALDOKIT(TRUNC(AGORA())-10,'001','000300',0,0,'001',0) FROM DUAL"), 1.0);
    // Branch 002 has no cap: no kit; a grade item that is no kit has no kit balance.
    EXPECT_DOUBLE_EQ(Valor("SELECT SALDOKIT(AGORA(),'001','000300',0,0,'002',0) FROM DUAL"), 0.0);
    // Checked with isNull because the answer must be NULL, not zero, for an item without
    // components.
    EXPECT_TRUE(ConexaoPadrao()->ExecSQLScalar(QStringLiteral("SELECT SALDOKIT(AGORA(),'001','000100',1,1,'001',0) FROM DUAL")).isNull());
}

TEST_F(Estoque, SaldoKitFracionadoETruncadoNaGrade)
{
    // Five shirts at two per kit make 2.5 kits, fewer than the 3 caps allow. SALDOKIT returns the
    // fraction, while the grid below shows 2.
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_SAL SET QTDEST = 5 WHERE CODFIL = '001' AND CODMAT = '000100' AND CODTAM = 1 AND CODMUL = 0"));
    EXPECT_DOUBLE_EQ(Valor("SELECT SALDOKIT(AGORA(),'001','000300',0,0,'001',0) FROM DUAL"), 2.5);
    TZQuery q(ConexaoPadrao());
    TGradeSaldo grade;
    MostraSaldoReferencia(&q, &grade, QStringLiteral("KIT-01"));
    // Fatal on purpose: if the branch were not found, the fields below would be read from some
    // other record.
    ASSERT_TRUE(q.Locate(QStringLiteral("CODFIL"), QStringLiteral("001")));
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("QTD1")).AsFloat(), 2.0);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("SLD1")).AsFloat(), 1.0);   // one reserved
    EXPECT_TRUE(q.FieldByName(QStringLiteral("RES2")).IsNull());                // no ELSE for a kit
    // Back to the seeded 10, which the other tests count on.
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_SAL SET QTDEST = 10 WHERE CODFIL = '001' AND CODMAT = '000100' AND CODTAM = 1 AND CODMUL = 0"));
}

// Blanks around the reference are ignored, and a reference counts as a kit only if it has
// components. Quotes are part of the text looked up, so the last one matches no reference.
TEST_F(Estoque, VerificaReferenciaKit)
{
    EXPECT_TRUE(VerificaReferenciaKit(QStringLiteral(" KIT-01 ")));
    EXPECT_FALSE(VerificaReferenciaKit(QStringLiteral("CAM-01")));
    EXPECT_FALSE(VerificaReferenciaKit(QStringLiteral("X' OR '1'='1")));
}

TEST_F(Estoque, SaldoAtualPorTipoDeEstoque)
{
    QString sql;
    // The columns are numbered by position in this list, not by kind code: kind 0 gives QTD1 and
    // kind 1 gives QTD2. With today as the stock date the query reads the current balances in
    // ZV_SAL.
    MontaSqlSaldoReferencia(QStringLiteral(" CAM-01 "), {QStringLiteral("0"), QStringLiteral("1")}, false, Hoje(), Hoje(), sql);
    EXPECT_TRUE(sql.contains(QStringLiteral("LEFT OUTER JOIN ZV_SAL SAL")));
    TZQuery q(ConexaoPadrao());
    q.SQL().SetText(sql);
    q.Open();
    // PostgreSQL folds unquoted names to lower case, hence the lower-case names in this list,
    // while FieldByName below finds them in capitals.
    QStringList nomes = q.FieldNames();
    const int qtd1 = nomes.indexOf(QStringLiteral("qtd1"));
    // The slice below needs a valid start, so a missing column has to stop the test here.
    ASSERT_GE(qtd1, 0);
    EXPECT_EQ(nomes.mid(qtd1, 6), (QStringList{"qtd1", "res1", "sld1", "qtd2", "res2", "sld2"}));
    ASSERT_EQ(q.RecordCount(), 2);   // branches 001 and 002 (003 is closed)
    ASSERT_TRUE(q.Locate(QStringLiteral("CODFIL"), QStringLiteral("001")));
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("QTD1")).AsFloat(), 10);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("SLD1")).AsFloat(), 9);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("QTD2")).AsFloat(), 1.5);
    // Both kinds together: 10 + 1.5 = 11.5 pieces at a PRECMP of 20 make 230.
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("TOTCOM")).AsFloat(), 230);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("QTDPED")).AsFloat(), 7);   // 12 - 2 cancelled - 3 received
}

// With a stock date before today the balance comes from the TR_MOV summaries, and the last date
// sets how far they are read. Seven days back lies between the two summaries, so only the older
// one counts; with today as the limit the second one counts too.
TEST_F(Estoque, SaldoHistoricoRefeitoDosMovimentos)
{
    QString sql;
    const QDate ontem = Hoje().addDays(-1);
    MontaSqlSaldoReferencia(QStringLiteral("CAM-01"), {QStringLiteral("0")}, false, ontem, Hoje().addDays(-7), sql);
    EXPECT_TRUE(sql.startsWith(QStringLiteral("select DAT.REFPRO as REFPRO, ")));
    TZQuery q(ConexaoPadrao());
    q.SQL().SetText(sql);
    q.Open();
    ASSERT_TRUE(q.Locate(QStringLiteral("CODFIL"), QStringLiteral("001")));
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("QTD1")).AsFloat(), 6);    // the summary of ten days ago
    // The current ZV_SAL row has one piece reserved, but the rebuilt balance shows no reservation.
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("RES1")).AsFloat(), 0);
    MontaSqlSaldoReferencia(QStringLiteral("CAM-01"), {QStringLiteral("0")}, false, ontem, Hoje(), sql);
    q.SQL().SetText(sql);
    q.Open();
    ASSERT_TRUE(q.Locate(QStringLiteral("CODFIL"), QStringLiteral("001")));
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("QTD1")).AsFloat(), 7);    // 6 - 2 + 3
    ASSERT_TRUE(q.Locate(QStringLiteral("CODFIL"), QStringLiteral("002")));
    // Branch 002 has 2 pieces in ZV_SAL today. The zero shows that the rebuilt balance does not
    // fall back on them.
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("QTD1")).AsFloat(), 0);    // no movement there
}

TEST_F(Estoque, SaldoDoKitNaDataDoEstoque)
{
    QString sql;
    // The true marks the reference as a kit, so the quantity is worked out from the components: 10
    // shirts make 5 and 3 caps make 3, hence 3. The one reserved on the kit's own row then leaves
    // 2.
    MontaSqlSaldoReferencia(QStringLiteral("KIT-01"), {QStringLiteral("0")}, true, Hoje(), Hoje(), sql);
    TZQuery q(ConexaoPadrao());
    q.SQL().SetText(sql);
    q.Open();
    ASSERT_TRUE(q.Locate(QStringLiteral("CODFIL"), QStringLiteral("001")));
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("QTD1")).AsFloat(), 3);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("SLD1")).AsFloat(), 2);
}

TEST_F(Estoque, GradeDeSaldoComColunasPorTipoAtivoERodape)
{
    TZQuery q(ConexaoPadrao());
    TGradeSaldo grade;
    MostraSaldoReferencia(&q, &grade, QStringLiteral("CAM-01"));
    QStringList campos;
    for (const TColunaGrade& c : grade.Colunas())
        campos << c.campo;
    // Four columns for each active kind, between the branch and the quantity on order. Kind 2 is
    // inactive and gets none, so the numbering stops at 2.
    EXPECT_EQ(campos, (QStringList{"CODFIL", "QTD1", "RES1", "SLD1", "LOC1", "QTD2", "RES2", "SLD2", "LOC2", "QTDPED"}));
    // Index 5 is QTD2, so its group carries the description of kind 1.
    EXPECT_EQ(grade.Colunas()[5].grupo, QStringLiteral("Depósito"));
    EXPECT_EQ(grade.Colunas()[2].titulo, QStringLiteral("Reserva~Atual"));
    EXPECT_EQ(q.RecordCount(), 2);
    ASSERT_TRUE(q.Locate(QStringLiteral("CODFIL"), QStringLiteral("001")));
    EXPECT_EQ(q.FieldByName(QStringLiteral("LOC1")).AsString(), QStringLiteral("P1"));
    // The ZV_SAL row for kind 1 has no LOCAL1, so the location comes from LOCALI of the grade
    // item.
    EXPECT_EQ(q.FieldByName(QStringLiteral("LOC2")).AsString(), QStringLiteral("A1"));   // the item's default location
    // The footer adds up the branches shown, 10 + 2 = 12. The expected text is built with the
    // default locale because the decimal sign depends on it.
    EXPECT_EQ(grade.Rodape(QStringLiteral("QTD1")), QLocale().toString(12.0, 'f', 4));
    EXPECT_EQ(grade.Rodape(QStringLiteral("QTD2")), QLocale().toString(1.5, 'f', 4));
}

// The same argument may be a bar code, which leads to the one grade item it belongs to, or a base
// reference, which brings in all grade items of the product. The grid is optional: with nullptr
// only the dataset is filled.
TEST_F(Estoque, ReferenciaPorCodigoDeBarrasOuReferenciaBase)
{
    TZQuery q(ConexaoPadrao());
    MostraSaldoReferencia(&q, nullptr, QStringLiteral("7891234567895"));
    ASSERT_TRUE(q.Locate(QStringLiteral("CODFIL"), QStringLiteral("001")));
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODTAM")).AsInteger(), 2);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("QTD1")).AsFloat(), 4);
    // Two sizes in two active branches give four records. Size 2 has no ZV_SAL row in branch 002
    // but is listed all the same.
    MostraSaldoReferencia(&q, nullptr, QStringLiteral("CAM"));
    // Two grade items in branch 001 with stock, one in 002 with stock, one without any.
    EXPECT_EQ(q.RecordCount(), 4);
}

TEST_F(Estoque, ErroAoBuscarSaldoEMostradoSemExcecao)
{
    QStringList vistas;
    // Records each message and answers OK in place of a user. The handler refers to the local
    // list, so it has to be removed before this test ends.
    DefineRespostaMensagens([&](const TMensagemMostrada& m) { vistas << m.titulo + "|" + m.mensagem; return idOK; });
    // This connection is never opened, which makes the query fail.
    TZConnection desligada;
    TZQuery semConexao(&desligada);
    EXPECT_NO_THROW(MostraSaldoReferencia(&semConexao, nullptr, QStringLiteral("CAM-01")));
    DefineRespostaMensagens(nullptr);
    // Exactly one message is expected, and the check also protects the access to the first element
    // below.
    ASSERT_EQ(vistas.size(), 1);
    // Only the beginning is compared, since the text after the line break depends on the error.
    EXPECT_TRUE(vistas[0].startsWith(QStringLiteral("Erro|Ocorreu um erro ao buscar Saldo de Estoque\n\r")));
}

// The lot balance is the sum of its movements, 10 - 2.5 = 7.5. A lot or item that is not found
// gives 0 rather than an error.
TEST_F(Estoque, SaldoDeLoteEDeItem)
{
    EXPECT_DOUBLE_EQ(ObtemSaldoLote(ConexaoPadrao(), "001", "001", "L1", 0), 7.5);
    EXPECT_DOUBLE_EQ(ObtemSaldoLote(ConexaoPadrao(), "001", "001", "NAOEXISTE", 0), 0.0);
    EXPECT_DOUBLE_EQ(ObtemSaldoLote(ConexaoPadrao(), "001", "001", "L1' OR '1'='1", 0), 0.0);
    // The 0 between colour and size is the stock kind.
    EXPECT_DOUBLE_EQ(ObtemSaldoItem(ConexaoPadrao(), "001", "000100", 1, 0, 1, "001"), 9.0);   // 10 less 1 reserved
    // Unlike SLD1 in the grid, this result does not take off the one reserved on the kit's own
    // row.
    EXPECT_DOUBLE_EQ(ObtemSaldoItem(ConexaoPadrao(), "001", "000300", 0, 0, 0, "001"), 3.0);   // the kit
    EXPECT_DOUBLE_EQ(ObtemSaldoItem(ConexaoPadrao(), "001", "000100", 9, 0, 9, "001"), 0.0);
}

} // namespace
