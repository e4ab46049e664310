// The freight register's O&K in a binary that links every library, as the program does: the
// freight calculator of the fiscal area is linked beside the register's own checks, so a
// type of one name in both would be destroyed by the other's destructor at the save.
#include "ZVTesteFrete.h"

namespace {

class FreteNoPrograma : public JanelaFrete {};

TEST_F(FreteNoPrograma, OkGravaOConhecimentoComAsDuasCompras)
{
    Abre();
    DigitaChave("10", "u", "", "000124");
    ASSERT_EQ(dm->qrDin_Compra->State(), TZDataSetState::dsInsert) << mensagens.join('|').toStdString();
    IncluiCompras({"881001", "881002"});
    ASSERT_EQ(dm->Item->RecordCount(), 2) << mensagens.join('|').toStdString();
    PreencheNovo();
    PreencheCentros();
    janela->btOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(janela->EditCodigo->isEnabled()) << "back to key entry";

    const QString seq = Valor("SELECT SEQUEN FROM ZV_COM WHERE TIPPAR = 'T' AND NUMNOT = '      124'").toString();
    ASSERT_FALSE(seq.isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT VLRLIQ FROM ZV_COM WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(seq)).toDouble(), 100.0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_COM WHERE FILFRE = '001' AND SEQFRE = '%1'").arg(seq)).toInt(), 2);
    EXPECT_DOUBLE_EQ(Valor("SELECT CUSFRE FROM ZV_ICO WHERE SEQUEN = '    881001'").toDouble(), 6.0);
    EXPECT_DOUBLE_EQ(Valor("SELECT CUSFRE FROM ZV_ICO WHERE SEQUEN = '    881002'").toDouble(), 10.0);
}

} // namespace
