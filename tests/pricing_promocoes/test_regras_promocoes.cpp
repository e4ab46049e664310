// The promotion rules without a window: the discount both ways with its zero cases, the
// removal mark, the new-row and before-post stamps of the working rows, and the database
// numbering every inserted promotion whatever number the insert sends.
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUSessao.h"
#include "ZVUZelvarObject.h"
#include "ZvdPromo.h"

#include <QDateTime>
#include <cmath>
#include <memory>

namespace {

TEST(RegrasPromocoes, DescontoNosDoisSentidosSemArredondar)
{
    struct Caso {
        double normal, promocao, desconto;
    };
    const Caso casos[] = {
        {0, 5, 0},          // normal price 0
        {20, 20, 0},        // promotion equal to the normal price
        {20, 25, 0},        // promotion above it
        {20, 0, 0},         // no promotional price
        {20, 17, 15},       // 3.00 off 20.00
        {3, 2, 100.0 / 3},  // kept unrounded
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(PercentualDescontoPromocao(c.normal, c.promocao), c.desconto) << c.normal << " " << c.promocao;
    EXPECT_DOUBLE_EQ(PrecoPromocaoPorDesconto(20, 15), 17);
    EXPECT_DOUBLE_EQ(PrecoPromocaoPorDesconto(20, 100), 0);
    EXPECT_DOUBLE_EQ(PrecoPromocaoPorDesconto(9.99, 33.3333), 9.99 - 33.3333 / 100 * 9.99);
    EXPECT_DOUBLE_EQ(PrecoPromocaoPorDesconto(0, 50), 0);
}

TEST(RegrasPromocoes, RemocaoComparaADataNaoOTexto)
{
    EXPECT_TRUE(PromocaoRemovida(QDateTime(QDate(1900, 1, 1), QTime(0, 0))));
    EXPECT_TRUE(PromocaoRemovida(QDate(1900, 1, 1)));
    // The same day with a time is still the removal mark; other days and null are not.
    EXPECT_TRUE(PromocaoRemovida(QDateTime(QDate(1900, 1, 1), QTime(13, 5))));
    EXPECT_FALSE(PromocaoRemovida(QDateTime(QDate(1900, 1, 2), QTime(0, 0))));
    EXPECT_FALSE(PromocaoRemovida(QVariant()));
    EXPECT_FALSE(PromocaoRemovida(QString("01/01/1900 00:00:00")));
}

class DadosPromocoes : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        FilialUsuario = "001";
        CodigoUsuario = "  2";
        ApelidoUsuario = "CAIXA";
        dm = std::make_unique<TdmPromocoes>(nullptr, Conexao());
        dm->ContadorItens = &contador;
        dm->AbreVazio();
    }
    TZQuery* Q() const { return dm->quPromocoes; }
    TSequence contador{0};
    std::unique_ptr<TdmPromocoes> dm;
};

TEST_F(DadosPromocoes, NovaLinhaCarimbadaSoQuandoTemConteudo)
{
    TZQuery* q = Q();
    EXPECT_EQ(q->RecordCount(), 0);
    // Nothing filled: no user, no number, but a last day.
    q->Append();
    EXPECT_EQ(q->FieldByName("NOVO").AsString(), "T");
    q->Post();
    EXPECT_TRUE(q->FieldByName("CODUSU").IsNull());
    EXPECT_TRUE(q->FieldByName("NRLINHA").IsNull());
    EXPECT_EQ(q->FieldByName("DATVAL").AsDate(), QDate::currentDate());
    // A price: stamped with the user and numbered by the window's counter.
    q->Append();
    q->FieldByName("PRECOP").SetValue(9.5);
    q->Post();
    EXPECT_EQ(q->FieldByName("FILUSU").AsString(), "001");
    EXPECT_EQ(q->FieldByName("CODUSU").AsString(), "  2");
    EXPECT_EQ(q->FieldByName("APEUSU").AsString(), "CAIXA");
    EXPECT_EQ(q->FieldByName("NRLINHA").AsInteger(), 1);
    // A row the generation fills (branch given) keeps the user it was given.
    q->Append();
    q->FieldByName("FILCPM").SetAsString("001");
    q->FieldByName("CODUSU").SetAsString("  1");
    q->FieldByName("REFPRO").SetAsString("X");
    q->Post();
    EXPECT_EQ(q->FieldByName("CODUSU").AsString(), "  1");
    EXPECT_TRUE(q->FieldByName("NRLINHA").IsNull());
    // An edited row without a last day gets today's; its user stays.
    q->First();
    q->Edit();
    q->FieldByName("DATVAL").Clear();
    q->FieldByName("PRECOP").SetValue(1.0);
    q->Post();
    EXPECT_EQ(q->FieldByName("DATVAL").AsDate(), QDate::currentDate());
    EXPECT_TRUE(q->FieldByName("CODUSU").IsNull());
}

TEST_F(DadosPromocoes, FiltroEscondeRemovidasEGuardaAsAlteracoes)
{
    TZQuery* q = Q();
    dm->AnexaFiltroRemovidos();
    for (int i = 0; i < 3; ++i) {
        q->Append();
        q->FieldByName("PRECOP").SetValue(i + 1.0);
        q->FieldByName("DATVAL").SetValue(QDateTime(QDate::currentDate().addDays(i), QTime(0, 0)));
        q->Post();
    }
    q->First();
    q->Next();
    q->Edit();
    q->FieldByName("DATINI").SetValue(QDateTime(DataPromocaoRemovida(), QTime(0, 0)));
    q->FieldByName("DATVAL").SetValue(QDateTime(DataPromocaoRemovida(), QTime(0, 0)));
    q->Post();
    EXPECT_EQ(q->RecordCount(), 2);
    dm->DesanexaFiltroRemovidos();
    EXPECT_EQ(q->RecordCount(), 3);
}

TEST_F(DadosPromocoes, BancoNumeraTodaInsercao)
{
    TZConnection* c = Conexao();
    const QString seqpre = c->ExecSQLScalar("SELECT MIN(SEQUEN) FROM ZV_PRE WHERE FILPRE = '001'").toString();
    ASSERT_FALSE(seqpre.isEmpty());
    const QString base = QString("INSERT INTO ZV_CPM (FILCPM, SEQUEN, FILPRE, SEQPRE, PRECOP, DATVAL) VALUES "
                                 "('001', %1, '001', '%2', 1, CURRENT_DATE)");
    c->ExecSQL(base.arg("NULL", seqpre));
    const QString primeiro = c->ExecSQLScalar("SELECT MAX(SEQUEN) FROM ZV_CPM WHERE FILCPM = '001'").toString();
    // The number of a stored row sent again (an expansion replacing it) is not reused.
    c->ExecSQL(base.arg("'" + primeiro + "'", seqpre));
    c->ExecSQL(base.arg("'" + primeiro + "'", seqpre));
    EXPECT_EQ(c->ExecSQLScalar("SELECT COUNT(DISTINCT SEQUEN) FROM ZV_CPM WHERE FILCPM = '001' AND SEQUEN >= '" + primeiro + "'")
                  .toInt(),
              3);
}

} // namespace
