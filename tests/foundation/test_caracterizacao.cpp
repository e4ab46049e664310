#include "ZVTestDb.h"
#include "ZVTesteNegocios.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERCaracterizacao.h"

namespace {

// Product characterisations Cor predominante (order 2) and Tecido (order 1); one for grade
// items; none for customers; one for addresses.
class Caracterizacoes : public TesteNegocios {
public:
    static void SetUpTestSuite()
    {
        const char* linhas[] = {
            "DELETE FROM TD_LCR", "DELETE FROM TD_CRT",
            "INSERT INTO TD_CRT (CODTAB, DESCRT, USODET, ORDCRT) VALUES (1,'Cor predominante','P',2),(2,'Tecido;fio','P',1),"
            "(3,'Gola','G',1),(4,'Ponto de referência','E',1)",
            "INSERT INTO ZV_CRTXPRO (FILMAT, CODMAT, CODCRT, USODET, DESCRT) VALUES ('001','000100',1,'P','Azul'),"
            "('001','000100',2,'P','Algodão\\poliéster'),('001','000200',1,'P','O''Neil')",
            "INSERT INTO ZV_CRTXGRA (FILMAT, CODMAT, CODCOR, CODTAM, CODCRT, USODET, DESCRT) VALUES ('001','000100',1,2,3,'G','V')",
            "INSERT INTO ZV_CRTXEND (FILCLI, CODCLI, FILEND, NUMEND, CODCRT, USODET, DESCRT) VALUES "
            "('001','000010','001',1,4,'E','Perto da praça'),('001','000010','001',2,4,'E','Esquina')",
        };
        PreparaBanco(linhas);
    }
    void SetUp() override
    {
        TesteNegocios::SetUp();
        if (HasFatalFailure())
            return;
        CarregaCaracterizacoes();
    }
    void TearDown() override { LiberaCaracterizacoes(); }

    // Runs the statement and returns its one row as "column=value" texts.
    static QStringList Linha(const QString& sql)
    {
        TZQuery q(ConexaoPadrao());
        q.ParamCheck = false;
        q.SQL().SetText(sql);
        q.Open();
        EXPECT_EQ(q.RecordCount(), 1) << sql.toStdString();
        QStringList l;
        for (int i = 0; i < q.FieldCount(); ++i)
            l << q.Fields(i).FieldName() + "=" + (q.Fields(i).IsNull() ? QStringLiteral("<null>") : q.Fields(i).AsString());
        return l;
    }
};

TEST_F(Caracterizacoes, ListasEmCachePorUso)
{
    const QStringList* produto = GerenciaCaracterizacoes("P", "G");
    ASSERT_NE(produto, nullptr);
    EXPECT_EQ(*produto, (QStringList{"00002;Tecidofio;", "00001;Cor predominante;"}));
    EXPECT_EQ(GerenciaCaracterizacoes("C", "G"), nullptr);   // no characterisation of customers
    ASSERT_NE(GerenciaCaracterizacoes("X", "G"), nullptr);
    EXPECT_TRUE(GerenciaCaracterizacoes("X", "G")->isEmpty());
    LiberaCaracterizacoes();
    EXPECT_EQ(GerenciaCaracterizacoes("P", "G"), nullptr);
}

TEST_F(Caracterizacoes, ProdutoNumaLinhaComBarraInvertidaTrocada)
{
    QString sql;
    MontaSqlCaracterizacaoProduto({"001", "000100", "", ""}, sql);
    EXPECT_TRUE(sql.startsWith(QStringLiteral("SELECT '001' AS \"FILMAT\",'000100' AS \"CODMAT\", "))) << sql.toStdString();
    EXPECT_TRUE(sql.endsWith(QStringLiteral(" FROM DUAL")));
    EXPECT_EQ(Linha(sql), (QStringList{"FILMAT=001", "CODMAT=000100", "Tecidofio=Algodão/poliéster", "Cor predominante=Azul"}));
}

TEST_F(Caracterizacoes, ProdutoSemValoresTemColunasVazias)
{
    QString sql;
    MontaSqlCaracterizacaoProduto({"001", "000999", "", ""}, sql);
    EXPECT_EQ(Linha(sql), (QStringList{"FILMAT=001", "CODMAT=000999", "Tecidofio=", "Cor predominante="}));
}

TEST_F(Caracterizacoes, AspasNosValoresNaoQuebramAInstrucao)
{
    QString sql;
    MontaSqlCaracterizacaoProduto({"001", "000200", "", ""}, sql);
    EXPECT_EQ(Linha(sql), (QStringList{"FILMAT=001", "CODMAT=000200", "Tecidofio=", "Cor predominante=O'Neil"}));
    MontaSqlCaracterizacaoProduto({"001", "0' OR '1'='1", "", ""}, sql);
    EXPECT_EQ(Linha(sql).mid(2), (QStringList{"Tecidofio=", "Cor predominante="}));
}

TEST_F(Caracterizacoes, GradeEEnderecoComChavesCompletas)
{
    QString sql;
    MontaSqlCaracterizacaoGrade({"001", "000100", "1", "2"}, sql);
    EXPECT_EQ(Linha(sql), (QStringList{"FILMAT=001", "CODMAT=000100", "CODCOR=1", "CODTAM=2", "Gola=V"}));
    MontaSqlCaracterizacaoEndereco({"001", "000010", "001", "2"}, sql);
    EXPECT_EQ(Linha(sql), (QStringList{"FILCLI=001", "CODCLI=000010", "FILEND=001", "NUMEND=2", "Ponto de referência=Esquina"}));
}

TEST_F(Caracterizacoes, SemDeclaradasOuSemChaveDevolveOFallback)
{
    QString sql;
    MontaSqlCaracterizacaoCliente({"001", "000010", "", ""}, sql);
    EXPECT_EQ(sql, QStringLiteral("SELECT FILCLI, CODCLI FROM ZV_CRTXCLI  WHERE 1=0"));
    MontaSqlCaracterizacaoProduto({" ", "", "", ""}, sql);
    EXPECT_EQ(sql, QStringLiteral("SELECT FILMAT, CODMAT FROM ZV_CRTXPRO WHERE 1=0"));
    LiberaCaracterizacoes();
    MontaSqlCaracterizacaoGrade({"001", "000100", "1", "2"}, sql);
    EXPECT_EQ(sql, QStringLiteral("SELECT FILMAT, CODMAT, CODCOR, CODTAM FROM ZV_CRTXGRA  WHERE 1=0"));
    TZQuery q(ConexaoPadrao());
    q.SQL().SetText(sql);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 0);
}

} // namespace
