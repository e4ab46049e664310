#include "ZVDDOMIN.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"

#include <QComboBox>

namespace {

class Dominios : public ZVDatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        // The user lists read ZV_USU; one active and one deactivated user of the tests.
        Conexao()->ExecSQL("INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, SIGNAT) VALUES "
                           "('001', 'T01', 'TESTE', 0), ('001', 'T02', 'ANTIGO', -2)");
    }
    QStringList Textos() const
    {
        QStringList r;
        for (int i = 0; i < combo.count(); ++i)
            r << combo.itemText(i);
        return r;
    }
    QStringList Codigos() const
    {
        QStringList r;
        for (int i = 0; i < combo.count(); ++i)
            r << combo.itemData(i).toString();
        return r;
    }
    int Conta(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toInt(); }
    QComboBox combo;
};

// Every list runs on the server and gives items with codes (one test: each index in a
// process of its own would copy the database 166 times).
TEST_F(Dominios, TodosOsIndicesPreenchemDoServidor)
{
    for (int indice = 0; indice < TdmDominio::QuantidadeDominios; ++indice) {
        TZQuery* q = CriaDmDominio()->Consulta(indice);
        ASSERT_NE(q, nullptr) << indice;
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(indice).arg(q->Name).toStdString());
        // The generic value lists are filled for one dictionary column, as their callers do.
        if (indice >= 153 && indice <= 158)
            PreencheComboDominioFiltro(&combo, indice, "CODARQ = 'PLA' AND NOMCPO = 'APLICA'");
        else
            PreencheComboDominio(&combo, indice);
        EXPECT_GT(combo.count(), 0);
        for (int i = 0; i < combo.count(); ++i)
            EXPECT_FALSE(combo.itemData(i).toString().isEmpty()) << combo.itemText(i).toStdString();
        EXPECT_EQ(combo.currentIndex(), -1);
    }
}

// The account lists give the account's key with the number right-aligned to 10: bank
// accounts (47) branch + number + type in 14 characters, managerial accounts (57) the three
// parts joined by "*".
TEST_F(Dominios, ContasComAChaveDaConta)
{
    PreencheComboDominio(&combo, 47);
    ASSERT_GT(combo.count(), 0);
    EXPECT_EQ(combo.count(), Conta("SELECT COUNT(*) FROM ZV_CTB CTB JOIN ZV_CTA CTA ON CTA.CODFIL = CTB.FILCTA"
                                   " AND CTA.SEQUEN = CTB.SEQCTA AND CTA.TIPCTA = CTB.TIPCTA"));
    EXPECT_TRUE(Codigos().contains(QStringLiteral("001         3N"))) << Codigos().join('|').toStdString();
    for (const QString& c : Codigos())
        EXPECT_EQ(c.size(), 14) << c.toStdString();
    PreencheComboDominio(&combo, 57);
    EXPECT_EQ(combo.count(), Conta("SELECT COUNT(*) FROM ZV_CTA WHERE TIPCTA = 'G'"));
    EXPECT_TRUE(Codigos().contains(QStringLiteral("001*        10*G"))) << Codigos().join('|').toStdString();
}

TEST_F(Dominios, FiliaisComCodigoNomeEDesativadas)
{
    PreencheComboDominio(&combo, 31);
    EXPECT_EQ(combo.count(), Conta("SELECT COUNT(*) FROM TD_FIL"));
    QStringList codigos = Codigos();
    QStringList ordenados = codigos;
    ordenados.sort();
    EXPECT_EQ(codigos, ordenados);
    EXPECT_EQ(combo.itemText(0), "001 (Matriz)");
    EXPECT_EQ(combo.itemData(0).toString(), "001");
    const int i = codigos.indexOf("003");
    ASSERT_GE(i, 0);
    EXPECT_EQ(combo.itemText(i), "003 (Depósito Antigo) --> Desativado");
}

struct CasoFiltro {
    int indice;
    const char* filtro;
    const char* contagem; // the rows the filtered list must show
};

void PrintTo(const CasoFiltro& c, std::ostream* os) { *os << c.indice << ": " << c.filtro; }

class DominiosFiltro : public Dominios, public ::testing::WithParamInterface<CasoFiltro> {};

TEST_P(DominiosFiltro, FiltroComWhereOuAnd)
{
    const CasoFiltro& c = GetParam();
    PreencheComboDominioFiltro(&combo, c.indice, c.filtro);
    const int esperado = Conta(c.contagem);
    EXPECT_GT(esperado, 0);
    EXPECT_EQ(combo.count(), esperado);
    // The filter does not outlive the call.
    PreencheComboDominio(&combo, c.indice);
    EXPECT_GT(combo.count(), esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DominiosFiltro,
    ::testing::Values(
        // no WHERE in the query: the filter comes in as WHERE
        CasoFiltro{20, "(TIPCOB = 'P' OR TIPCOB = 'B')", "SELECT COUNT(*) FROM TD_COB WHERE TIPCOB IN ('P', 'B')"},
        // WHERE TIPCON = 'J' already there: AND
        CasoFiltro{48, "CODTAB = 1", "SELECT COUNT(*) FROM TD_CON WHERE TIPCON = 'J' AND CODTAB = 1"},
        CasoFiltro{153, "CODARQ = 'PLA' AND NOMCPO = 'APLICA'",
                   "SELECT COUNT(*) FROM ZV_DOM WHERE CODARQ = 'PLA' AND NOMCPO = 'APLICA'"},
        CasoFiltro{91, "NIVNAE = 1", "SELECT COUNT(*) FROM ZV_NAE WHERE NIVNAE = 1"},
        CasoFiltro{95, "LENGTH(CODNCM) = 2", "SELECT COUNT(*) FROM ZV_NCM WHERE LENGTH(CODNCM) = 2"},
        // placeholder after the query's own WHERE (it stood before it)
        CasoFiltro{29, "CODTAB = 1", "SELECT COUNT(*) FROM TD_CUS WHERE CUSATI = 'T' AND CODTAB = 1"},
        CasoFiltro{122, "CODCHR = 'A'", "SELECT COUNT(*) FROM ZV_DOM WHERE CODARQ = 'COM' AND NOMCPO = 'NATFRE' AND CODCHR = 'A'"}));

TEST_F(Dominios, ListaInteiraDeValoresDoDicionario)
{
    PreencheComboDominioFiltro(&combo, 153, "CODARQ = 'PLA' AND NOMCPO = 'APLICA'");
    EXPECT_EQ(Textos(), (QStringList{"Vendas", "Compras", "Ambos", QString::fromUtf8("Sem parcelamento próprio"),
                                     "Exclusivo de um plano"}));
    EXPECT_EQ(Codigos(), (QStringList{"0", "1", "2", "4", "6"}));
}

TEST_F(Dominios, ValoresDigitadosVaoComoParametros)
{
    const QString digitado = "001' OR '1'='1";
    PreencheComboDominioFiltro(&combo, 31, "CODFIL = :CODFIL", {{"CODFIL", digitado}});
    EXPECT_EQ(combo.count(), 0);
    PreencheComboDominioFiltro(&combo, 31, "CODFIL = :CODFIL", {{"CODFIL", "002"}});
    EXPECT_EQ(Codigos(), QStringList{"002"});
}

TEST_F(Dominios, TabelaDePrecoNegativaDesativadaEConstanteNunca)
{
    PreencheComboDominio(&combo, 159);
    EXPECT_TRUE(Textos().contains("Tabela antiga --> Desativado"));
    EXPECT_TRUE(Codigos().contains("0013"));
    PreencheComboDominio(&combo, 126);
    EXPECT_TRUE(Textos().contains("ANTIGO --> Desativado"));
    EXPECT_TRUE(Codigos().contains("001T02F"));
    PreencheComboDominio(&combo, 55); // constant 'T': no suffix
    for (const QString& t : Textos())
        EXPECT_FALSE(t.contains("Desativado")) << t.toStdString();
}

TEST_F(Dominios, ConsultaDinamicaFixa)
{
    PreencheComboDominio(&combo, 165);
    EXPECT_EQ(Textos(), (QStringList{"Bônus", "Desconto na Venda", "Desconto no Item", "Preço do Item", "Rodapé do Cupom"}));
    EXPECT_EQ(combo.itemData(0).toString(), "BONUS");
}

TEST_F(Dominios, FalhasLimpamOComboERestauramOTexto)
{
    TZQuery* q = CriaDmDominio()->Consulta(20);
    const QString original = q->SQL().Text();
    PreencheComboDominio(&combo, 20);
    ASSERT_GT(combo.count(), 0);
    EXPECT_THROW(PreencheComboDominioFiltro(&combo, 20, "COLUNA_QUE_NAO_EXISTE = 1"), EDatabaseError);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(q->SQL().Text(), original);
    EXPECT_FALSE(q->Active());

    for (int indice : {-1, 166, 255}) {
        PreencheComboDominio(&combo, 20);
        EXPECT_THROW(PreencheComboDominio(&combo, indice), Exception) << indice;
        EXPECT_EQ(combo.count(), 0);
    }
}

} // namespace
