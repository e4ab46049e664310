// The SQL text builder and the Variant-table helpers.
#include "ZVUDataSet.h"
#include "ZVUFormat.h"
#include "ZVUSQLAD.h"

#include <gtest/gtest.h>

TEST(SqlAdd, LinhasSimplesCondicionaisEFormatadas)
{
    TZQuery q;
    q.SQL().Add("SELECT * FROM ANTIGO");
    TSqlAdd s = TSqlAdd::CreateQuery(&q);
    EXPECT_EQ(q.SQL().Count(), 0) << "o construtor esvazia o SQL";
    s.AdicionaLinha("SELECT *");
    s.AdicionaLinha("  FROM ZV_CLI");
    s.AdicionaLinhaSe(" WHERE 1 = 0", false);
    s.AdicionaFormato(" WHERE CODFIL = '%s' AND SEQUEN = %d", true, {"001", 5});
    // With the condition false nothing is formatted, so arguments that do not fit raise nothing.
    s.AdicionaFormato(" AND X = %d", false, {"não é número"});
    EXPECT_EQ(q.SQL().Text(), "SELECT *\r\n  FROM ZV_CLI\r\n WHERE CODFIL = '001' AND SEQUEN = 5\r\n");
    EXPECT_THROW(s.AdicionaFormato(" AND X = %d", true, {"não é número"}), EConvertError);
    EXPECT_THROW(s.AdicionaFormato(" AND X = %s %s", true, {"um"}), EConvertError);
}

TEST(SqlAdd, BufferSoChegaAoSqlNoAplica)
{
    TZQuery q;
    TSqlAdd s = TSqlAdd::CreateUniQuery(&q, true);
    s.AdicionaLinha("SELECT 1");
    EXPECT_EQ(q.SQL().Count(), 0);
    s.AplicaSql();
    EXPECT_EQ(q.SQL().Text(), "SELECT 1\r\n");
    s.AdicionaLinha("  FROM DUAL");
    s.AplicaSql();
    EXPECT_EQ(q.SQL().Text(), "SELECT 1\r\n  FROM DUAL\r\n");
}

TEST(SqlAdd, ValoresDeForaNuncaEntramCrus)
{
    TZQuery q;
    TSqlAdd s(&q);
    s.AdicionaFormatoSql(" WHERE NOMCLI = '%s' AND SEQUEN = %d", true, {"D'Ávila' OR '1'='1", 3});
    EXPECT_EQ(q.SQL().Text(), " WHERE NOMCLI = 'D''Ávila'' OR ''1''=''1' AND SEQUEN = 3\r\n");
    TZQuery p;
    TSqlAdd b(&p);
    b.AdicionaLinha("SELECT * FROM ZV_CLI");
    b.AdicionaLinhaValor(" WHERE NOMCLI = :NOMCLI", "NOMCLI", "O'Brien");
    b.AdicionaLinhaValores("   AND DATCAD >= :INI AND SEQUEN > :SEQ", {{"INI", QDate(2024, 1, 31)}, {"SEQ", -1}});
    EXPECT_EQ(p.TextoExecutado(), "SELECT * FROM ZV_CLI\r\n WHERE NOMCLI = 'O''Brien'\r\n"
                                  "   AND DATCAD >= DATE '2024-01-31' AND SEQUEN > (-1)\r\n");
}

TEST(SqlLiteralTexto, UmaRotinaParaTodosOsValores)
{
    struct Caso {
        QVariant v;
        const char* pg;
        const char* ora;
    } casos[] = {
        {QVariant(), "NULL", "NULL"},
        {QString(""), "NULL", "NULL"},
        {QString("a'b"), "'a''b'", "'a''b'"},
        {QString("c:\\x"), "'c:\\x'", "'c:\\x'"},
        {42, "42", "42"},
        {-7, "(-7)", "(-7)"},
        {2.5, "2.5", "2.5"},
        {true, "TRUE", "1"},
        {QDate(2024, 1, 31), "DATE '2024-01-31'", "TO_DATE('31/01/2024','DD/MM/YYYY')"},
        {QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)), "TIMESTAMP '2024-01-31 23:59:59'",
         "TO_DATE('31/01/2024 23:59:59','DD/MM/YYYY HH24:MI:SS')"},
        {QByteArray("\x01\xff", 2), "'\\x01ff'::bytea", "HEXTORAW('01ff')"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(SqlLiteral(c.v, TZProvider::PostgreSQL), c.pg) << c.pg;
        EXPECT_EQ(SqlLiteral(c.v, TZProvider::Oracle), c.ora) << c.ora;
    }
    EXPECT_THROW(SqlLiteral(QString("a") + QChar(0)), EDatabaseError);
    EXPECT_THROW(SqlLiteral(std::nan("")), EDatabaseError);
}

TEST(FormatoTexto, PlaceholdersDoFormat)
{
    EXPECT_EQ(Format("%s-%d-%5.2f-%-4s|-%3d-%x-%%", {"a", 7, 3.14159, "b", 5, 255}), "a-7- 3.14-b   |-  5-FF-%");
    EXPECT_EQ(Format("%1:s %0:s", {"a", "b"}), "b a");
    EXPECT_EQ(Format("%.3d", {7}), "007");
}

TEST(Matriz, AdicionaLocalizaESepara)
{
    QVariant t;
    EXPECT_EQ(LocalizaLinhaMatriz(t, "abc", 0), -1) << "tabela vazia";
    EXPECT_EQ(AdicionaLinhaMatriz(t, {"ABC", 10}), 0);
    EXPECT_EQ(AdicionaLinhaMatriz(t, {"x", 20}), 1);
    EXPECT_EQ(LocalizaLinhaMatriz(t, "abc", 0), 0);
    EXPECT_EQ(LocalizaLinhaMatriz(t, 20, 1), 1);
    EXPECT_EQ(LocalizaLinhaMatriz(t, 10, 1), 0);
    EXPECT_EQ(LocalizaLinhaMatriz(t, 30, 1), -1);
    EXPECT_EQ(LocalizaLinhaMatriz(t, "x", 5), -1) << "coluna que não existe";
    EXPECT_EQ(LocalizaLinhaMatriz(QVariant(5), 5, 0), -1) << "não é tabela";

    SeparaTextoMatriz("a; b;;c;", ';', t);
    const QVariantList linhas = t.toList();
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_EQ(linhas[0].toList()[0].toString(), "a");
    EXPECT_EQ(linhas[1].toList()[0].toString(), "b");
    EXPECT_EQ(linhas[2].toList()[0].toString(), "");
    EXPECT_EQ(linhas[3].toList()[0].toString(), "c");
    SeparaTextoMatriz("", ';', t);
    EXPECT_FALSE(t.isValid());
}

TEST(FormatoTexto, FormatFloatDosFormatosDeExibicao)
{
    struct Caso {
        const char* formato;
        double valor;
        const char* esperado;
    } casos[] = {
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0.00", -1234567.891, "-1.234.567,89"},
        {"#,##0.00", 0.5, "0,50"},
        {"0.###", 2.5, "2,5"},
        {"#,##0", 999.6, "1.000"},
        {"R$ #,##0.00", 10, "R$ 10,00"},
        {"#,##0.00;(#,##0.00)", -3, "(3,00)"},
        {"#,##0.00;-#,##0.00;Zero", 0, "Zero"},
        {"0000", 42, "0042"},
        {"##,###,#0.#0", 150, "150,00"},
        {"##,###,#0.#0##", 2.5, "2,50"},
        {"#0.#0", 0.5, "0,50"},
        {"0#", 7, "07"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FormatFloat(c.formato, c.valor), c.esperado) << c.formato << " " << c.valor;
}
