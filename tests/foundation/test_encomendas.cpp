/*
 * Checks how AtualizaEncomendasPedido ties waiting rows of ZV_IVEXIPE to purchase-order items and
 * frees them again. A test starts from three seeded rows, in some cases first marked by a direct
 * UPDATE, and passes a dataset of literals with new and old quantities, a screen name and a
 * status. It then reads the table back as one line of text per row and compares the whole list.
 * The rows live in a shared database, so SetUp has to restore them before each scenario.
 */
#include "ZVTestDb.h"
#include "ZVTesteNegocios.h"
#include "ZVUDataSet.h"
#include "ZVUFNGEREncomendas.h"

#include <memory>

namespace {

// Purchase order 001/P1 item 1 of the grade item 001/000100 colour 1 size 2; waiting
// quantities of 4 (customer order 001/E/100 item 1) and 8 (customer order 001/E/101
// item 1), older first, and one of 5 for another grade item.
class Encomendas : public TesteNegocios {
public:
    // The customer-order items are inserted once for the whole suite. Tests change only their
    // QTDVIN, which SetUp puts back to zero.
    static void SetUpTestSuite()
    {
        const char* linhas[] = {
            "INSERT INTO ZV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, QTDITE, VLRCUS, VLRPGT) VALUES "
            "('001','E','100',1,4,40,80),('001','E','101',1,8,80,160)",
        };
        PreparaBanco(linhas);
    }
    // Besides the call before each test, CasosEmQueNadaELigadoDeNovo calls this for every entry of
    // its table, so it must work on a table that already has rows: it deletes first and then
    // inserts.
    void SetUp() override
    {
        TesteNegocios::SetUp();
        // A fatal failure in the base class only leaves the base method, so without this check the
        // statements below would still run.
        if (HasFatalFailure())
            return;
        Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_IVEXIPE"));
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_IOR SET QTDVIN = 0"));
        // SEQUEN rises together with DATOPE, so a listing by SEQUEN shows the older row first. The
        // third row has size 3 and serves as the control that must stay as it is.
        Conexao()->ExecSQL(QStringLiteral(
            "INSERT INTO ZV_IVEXIPE (CODFIL, SEQUEN, FILIVE, SEQIVE, NUMIVE, FILPED, TIPPED, NUMPED, NUMITE, FILMAT, CODMAT, "
            "CODCOR, CODTAM, QTDENC, FLGEST, DATOPE) VALUES "
            "('001',1,'001','V1',1,'001','E','100',1,'001','000100',1,2,4,'A',TO_DATE('01/03/2026','DD/MM/YYYY')),"
            "('001',2,'001','V2',1,'001','E','101',1,'001','000100',1,2,8,'A',TO_DATE('02/03/2026','DD/MM/YYYY')),"
            "('001',3,'001','V3',1,'001','E','102',1,'001','000100',1,3,5,'A',NULL)"));
        // Numbers drawn from the sequence now come after 100. A row created by a split cannot
        // clash with SEQUEN 1 to 3 and is listed last.
        Conexao()->ExecSQL(QStringLiteral("SELECT setval('sqivexipe', 100) FROM DUAL"));
    }

    // The purchase-order item as the caller's dataset holds it.
    static std::unique_ptr<TZQuery> Item(double qtdite, double qtdcan, const char* flgest, bool cancela,
                                         const char* oldFlgest, double oldQtdite, double oldQtdcan)
    {
        auto q = std::make_unique<TZQuery>(ConexaoPadrao());
        // Each arg call fills the lowest marker still open, so the calls must keep this order: two
        // numbers for %1 and %2, three texts at once for %3 to %5, two numbers for %6 and %7.
        q->SQL().Add(QStringLiteral(
            "SELECT '001' AS CODFIL, 'P1' AS NUMPED, 1 AS NUMITE, '001' AS FILMAT, '000100' AS CODMAT, 1 AS CODCOR, "
            "2 AS CODTAM, %1 AS QTDITE, %2 AS QTDCAN, '%3' AS FLGEST, %4 AS CANCELA, '%5' AS OLD_FLGEST, "
            "%6 AS OLD_QTDITE, %7 AS OLD_QTDCAN FROM DUAL")
                         .arg(qtdite).arg(qtdcan).arg(QString::fromLatin1(flgest), cancela ? "TRUE" : "FALSE",
                                                      QString::fromLatin1(oldFlgest))
                         .arg(oldQtdite).arg(oldQtdcan));
        q->Open();
        return q;
    }
    // Gives one text per size 2 row. "100 4 E P1/1 V1 01/03" reads as customer order 100, quantity
    // 4, status E, purchase order P1 item 1, SEQIVE V1, 1 March. A row that is not linked has
    // nothing on either side of the slash.
    static QStringList Linhas()
    {
        TZQuery q(ConexaoPadrao());
        q.SQL().Add(QStringLiteral("SELECT NUMPED, QTDENC, FLGEST, NUMIPE, ITEIPE, FILIVE, SEQIVE, DATOPE FROM ZV_IVEXIPE "
                                   "WHERE CODTAM = 2 ORDER BY SEQUEN"));
        q.Open();
        QStringList l;
        for (q.First(); !q.Eof(); q.Next())
            l << QStringLiteral("%1 %2 %3 %4/%5 %6 %7")
                     .arg(q.FieldByName("NUMPED").AsString())
                     .arg(q.FieldByName("QTDENC").AsFloat())
                     .arg(q.FieldByName("FLGEST").AsString(), q.FieldByName("NUMIPE").AsString(),
                          q.FieldByName("ITEIPE").AsString(), q.FieldByName("SEQIVE").AsString(),
                          q.FieldByName("DATOPE").AsDate().toString("dd/MM"));
        return l;
    }
    // Reads the linked quantity by order number alone, which is enough because each seeded
    // customer order has a single item.
    static double Vinculado(const char* pedido)
    {
        return ConexaoPadrao()
            ->ExecSQLScalar(QStringLiteral("SELECT QTDVIN FROM ZV_IOR WHERE NUMPED = '%1'").arg(QString::fromLatin1(pedido)))
            .toDouble();
    }
};

// The item has 10 open. The older row takes 4, leaving 6 for the row of 8, so that one is split: 6
// become linked and the other 2 go to a new waiting row with the same SEQIVE and date.
TEST_F(Encomendas, ItemDeDezLigaOPrimeiroInteiroEDivideOSegundo)
{
    auto item = Item(10, 0, "A", false, "A", 8, 0);
    AtualizaEncomendasPedido("frmPedComp", *item, "2");
    EXPECT_EQ(Linhas(), (QStringList{"100 4 E P1/1 V1 01/03", "101 6 E P1/1 V2 02/03", "101 2 A / V2 02/03"}));
    EXPECT_DOUBLE_EQ(Vinculado("101"), 6.0);   // PROCESSA_ENCOMENDA ran for the split row's order
    EXPECT_DOUBLE_EQ(Vinculado("100"), 0.0);   // and only for it
    EXPECT_EQ(Conexao()->ExecSQLScalar(QStringLiteral("SELECT FLGEST FROM ZV_IVEXIPE WHERE CODTAM = 3")).toString(),
              QStringLiteral("A"));   // another grade item is never touched
}

// Both rows start linked, 12 in all, and the item drops to 5 with 1 cancelled. The older row fills
// the 4 that remain exactly, so the second is left waiting whole, without a split.
TEST_F(Encomendas, ReducaoLiberaEReligaSoOQueCabe)
{
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_IVEXIPE SET FLGEST = 'E', FILIPE = '001', NUMIPE = 'P1', ITEIPE = 1 "
                                      "WHERE SEQUEN IN (1, 2)"));
    auto item = Item(5, 1, "A", false, "A", 12, 0);   // 4 left open
    AtualizaEncomendasPedido("frmPedComp", *item, "");
    EXPECT_EQ(Linhas(), (QStringList{"100 4 E P1/1 V1 01/03", "101 8 A / V2 02/03"}));
}

TEST_F(Encomendas, CasosEmQueNadaELigadoDeNovo)
{
    struct Caso {
        const char* tela;
        double qtdite, qtdcan;
        const char* flgest;
        bool cancela;
        const char* oldFlgest;
        double oldQtdite, oldQtdcan;
        const char* status;
        QStringList esperado;
    };
    // The only two outcomes in the table: both rows still linked as they were prepared, or both
    // waiting with the purchase order cleared.
    const QStringList ligadas = {"100 4 E P1/1 V1 01/03", "101 8 E P1/1 V2 02/03"};
    const QStringList soltas = {"100 4 A / V1 01/03", "101 8 A / V2 02/03"};
    const Caso casos[] = {
        // Cancelled whole on the cancellation screen: nothing is released.
        {"frmCancelaPedComp", 12, 12, "A", true, "A", 12, 0, "2", ligadas},
        // Status C on the purchase-order screen: skipped.
        {"frmPedComp", 12, 0, "C", false, "A", 12, 0, "2", ligadas},
        // Nothing changed on the purchase-order screen.
        {"frmPedComp", 12, 0, "A", false, "A", 12, 0, "2", ligadas},
        // Another new status: released, not linked again.
        {"FRMAUTPED", 12, 0, "A", false, "A", 12, 0, "3", soltas},
    };
    for (const Caso& c : casos) {
        // The framework prepares the rows once per test, not per loop pass. Without this call an
        // entry would start from what the one before it left behind.
        SetUp();
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_IVEXIPE SET FLGEST = 'E', FILIPE = '001', NUMIPE = 'P1', ITEIPE = 1 "
                                          "WHERE SEQUEN IN (1, 2)"));
        auto item = Item(c.qtdite, c.qtdcan, c.flgest, c.cancela, c.oldFlgest, c.oldQtdite, c.oldQtdcan);
        AtualizaEncomendasPedido(c.tela, *item, c.status);
        EXPECT_EQ(Linhas(), c.esperado) << c.tela << " " << c.flgest << " " << c.status;
        // The caller's dataset must still be on its first record after the call.
        EXPECT_EQ(item->RecNo(), 1);
    }
}

// The call resembles the last entry of the table above, where a new status frees rows with E. Here
// the rows have R and C and must keep both status and purchase order. The 12 open pieces find no
// waiting row of size 2 either.
TEST_F(Encomendas, LinhasRecebidasOuCanceladasNuncaSaoLiberadas)
{
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_IVEXIPE SET FLGEST = 'R', FILIPE = '001', NUMIPE = 'P1', ITEIPE = 1 WHERE SEQUEN = 1"));
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_IVEXIPE SET FLGEST = 'C', FILIPE = '001', NUMIPE = 'P1', ITEIPE = 1 WHERE SEQUEN = 2"));
    auto item = Item(12, 0, "A", false, "A", 12, 0);
    AtualizaEncomendasPedido("frmAutPed", *item, "9");
    EXPECT_EQ(Linhas(), (QStringList{"100 4 R P1/1 V1 01/03", "101 8 C P1/1 V2 02/03"}));
}

// Two items of one order, of the same grade item: what the first one frees (its quantity went
// to zero) is waiting for the second one, though no row of that grade item was waiting when
// the save began.
TEST_F(Encomendas, LinhaLiberadaPorUmItemVaiParaOSeguinteDaMesmaGrade)
{
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_IVEXIPE SET FLGEST = 'E', FILIPE = '001', NUMIPE = 'P1', ITEIPE = 1 "
                                      "WHERE SEQUEN IN (1, 2)"));
    TZQuery itens(ConexaoPadrao());
    // ORDER BY 3 sorts by NUMITE, so item 1, whose quantity fell from 12 to 0, comes before item
    // 2, which asks for 4. The test depends on this order, since item 1 frees what item 2 takes.
    itens.SQL().Add(QStringLiteral(
        "SELECT '001' AS CODFIL, 'P1' AS NUMPED, 1 AS NUMITE, '001' AS FILMAT, '000100' AS CODMAT, 1 AS CODCOR, 2 AS CODTAM, "
        "0 AS QTDITE, 0 AS QTDCAN, 'A' AS FLGEST, FALSE AS CANCELA, 'A' AS OLD_FLGEST, 12 AS OLD_QTDITE, 0 AS OLD_QTDCAN "
        "FROM DUAL UNION ALL "
        "SELECT '001', 'P1', 2, '001', '000100', 1, 2, 4, 0, 'A', FALSE, 'A', 0, 0 FROM DUAL ORDER BY 3"));
    itens.Open();
    AtualizaEncomendasPedido("frmPedComp", itens, "");
    // Row 100 moves from item 1 to item 2 and uses up its 4. Nothing is left for row 101, which
    // stays waiting.
    EXPECT_EQ(Linhas(), (QStringList{"100 4 E P1/2 V1 01/03", "101 8 A / V2 02/03"}));
    EXPECT_EQ(Conexao()->ExecSQLScalar(QStringLiteral("SELECT FLGEST FROM ZV_IVEXIPE WHERE CODTAM = 3")).toString(),
              QStringLiteral("A"));
}

} // namespace
