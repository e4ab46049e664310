// The work table of programmed prices (TW_PRE) and the database's apply step: a row turned
// applied becomes the current price of its price row (ZV_PRE by price table and grade item),
// on the demo's coffee REA-CAFE in the retail table (18,90 in reais, active).
#include "ZVTestDb.h"
#include "ZVUDataSet.h"

#include <QDateTime>
#include <QStringList>

namespace {

class ProgramacaoPrecos : public ZVDatabaseTest {
protected:
    void SetUp() override { Conexao()->StartTransaction(); }
    void TearDown() override
    {
        if (Conexao()->InTransaction())
            Conexao()->Rollback();
    }
    QVariant Escalar(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    // A pending row of the coffee in table 001/tabela; its SEQUEN.
    QString Programa(int tabela, const QString& preco, int moeda, const QString& flgest, int diasAtras)
    {
        return Escalar(QStringLiteral("INSERT INTO TW_PRE (FILPRE,CODPRE,FILMAT,CODMAT,CODCOR,CODTAM,FILUSU,CODUSU,FLGEST,"
                                      "CODMOE,PRECOV,ULTREA) VALUES ('001',%1,'001','098401',0,0,'001','  1',%2,%3,%4,"
                                      "AGORA() - INTERVAL '%5 days') RETURNING SEQUEN")
                           .arg(tabela)
                           .arg(flgest.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(flgest))
                           .arg(moeda)
                           .arg(preco)
                           .arg(diasAtras))
            .toString();
    }
    QString Preco(const QString& coluna, int tabela = 1)
    {
        return Escalar(QStringLiteral("SELECT %1::TEXT FROM ZV_PRE WHERE FILPRE = '001' AND CODPRE = %2 AND FILMAT = '001' "
                                      "AND CODMAT = '098401' AND CODCOR = 0 AND CODTAM = 0")
                           .arg(coluna)
                           .arg(tabela))
            .toString();
    }
};

TEST_F(ProgramacaoPrecos, UmaLinhaNovaComecaPendenteComChaveDoBanco)
{
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO TW_PRE (FILPRE,CODPRE,FILMAT,CODMAT,CODCOR,CODTAM,FLGAPL,PRECOV,ULTREA) "
                                      "VALUES ('001',1,'001','098401',0,0,NULL,19,AGORA())"));
    Programa(1, QStringLiteral("19"), 1, QString(), 0);
    EXPECT_EQ(Escalar("SELECT COUNT(*) FROM TW_PRE WHERE CODMAT = '098401' AND PRECOV = 19 AND FLGAPL = 'F' "
                      "AND CODFIL IS NOT NULL AND TRIM(SEQUEN) <> ''").toInt(), 2);
    // Nothing is applied by programming.
    EXPECT_EQ(Preco("PRECOV"), "18.9000");
}

// Applying writes the price, the currency, the active flag when the row carries one, and the
// time of applying; among rows applied together the latest programmed stands, rows applied
// one after the other stand in that order.
TEST_F(ProgramacaoPrecos, AplicarTornaOPrecoAtual)
{
    struct Programado {
        const char* preco;
        int moeda;
        const char* flgest;
        int diasAtras;
    };
    struct Caso {
        const char* nome;
        QList<Programado> linhas;
        bool umAUm;  // one UPDATE per row, in the order programmed; else one for all
        const char* preco;
        const char* moeda;
        const char* flgest;
    } casos[] = {
        {"preço e moeda, sem FLGEST", {{"19.99", 2, "", 1}}, false, "19.9900", "2", "T"},
        {"FLGEST levado quando vem", {{"17.50", 1, "F", 1}}, false, "17.5000", "1", "F"},
        {"dois juntos: o mais recente", {{"22.00", 1, "", 1}, {"21.00", 1, "", 2}}, false, "22.0000", "1", "T"},
        {"um a um: o último aplicado", {{"23.00", 1, "", 1}, {"24.00", 1, "F", 2}}, true, "24.0000", "1", "F"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Conexao()->StartSavepoint(QStringLiteral("caso"));
        QStringList seqs;
        for (const Programado& p : c.linhas)
            seqs << Programa(1, QString::fromLatin1(p.preco), p.moeda, QString::fromLatin1(p.flgest), p.diasAtras);
        const QDateTime antes = Escalar("SELECT AGORA()").toDateTime();
        if (c.umAUm)
            for (const QString& s : seqs)
                Conexao()->ExecSQL(QStringLiteral("UPDATE TW_PRE SET FLGAPL = 'T' WHERE SEQUEN = '%1'").arg(s));
        else
            Conexao()->ExecSQL(QStringLiteral("UPDATE TW_PRE SET FLGAPL = 'T' WHERE SEQUEN IN ('%1')").arg(seqs.join("','")));
        EXPECT_EQ(Preco("PRECOV"), c.preco);
        EXPECT_EQ(Preco("CODMOE"), c.moeda);
        EXPECT_EQ(Preco("FLGEST"), c.flgest);
        EXPECT_GE(Escalar(QStringLiteral("SELECT ULTREA FROM ZV_PRE WHERE FILPRE = '001' AND CODPRE = 1 "
                                         "AND CODMAT = '098401'")).toDateTime(), antes);
        // The other tables of the item keep their prices.
        EXPECT_EQ(Preco("PRECOV", 2), "16.5000");
        Conexao()->RollbackToSavepoint(QStringLiteral("caso"));
    }
}

TEST_F(ProgramacaoPrecos, LinhaSemLinhaDePrecoNaoMudaNada)
{
    // The demo's coffee has no price in table 871.
    const QString antes = Escalar("SELECT STRING_AGG(FILPRE||CODPRE||FILMAT||CODMAT||PRECOV||COALESCE(CODMOE,0), ',' "
                                  "ORDER BY FILPRE,CODPRE,FILMAT,CODMAT) FROM ZV_PRE").toString();
    const QString seq = Programa(871, QStringLiteral("30"), 1, QStringLiteral("T"), 0);
    EXPECT_EQ(Conexao()->ExecSQL(QStringLiteral("UPDATE TW_PRE SET FLGAPL = 'T' WHERE SEQUEN = '%1'").arg(seq)), 1);
    EXPECT_EQ(Escalar(QStringLiteral("SELECT FLGAPL FROM TW_PRE WHERE SEQUEN = '%1'").arg(seq)).toString(), "T");
    EXPECT_EQ(Escalar("SELECT STRING_AGG(FILPRE||CODPRE||FILMAT||CODMAT||PRECOV||COALESCE(CODMOE,0), ',' "
                      "ORDER BY FILPRE,CODPRE,FILMAT,CODMAT) FROM ZV_PRE").toString(),
              antes);
    // An applied row touched again is not applied a second time.
    Conexao()->ExecSQL("UPDATE ZV_PRE SET PRECOV = 18.90 WHERE CODMAT = '098401' AND CODPRE = 1");
    const QString outra = Programa(1, QStringLiteral("31"), 1, QString(), 0);
    Conexao()->ExecSQL(QStringLiteral("UPDATE TW_PRE SET FLGAPL = 'T' WHERE SEQUEN = '%1'").arg(outra));
    Conexao()->ExecSQL("UPDATE ZV_PRE SET PRECOV = 18.90 WHERE CODMAT = '098401' AND CODPRE = 1");
    Conexao()->ExecSQL(QStringLiteral("UPDATE TW_PRE SET FLGAPL = 'T', PRECOV = 32 WHERE SEQUEN = '%1'").arg(outra));
    EXPECT_EQ(Preco("PRECOV"), "18.9000");
}

} // namespace
