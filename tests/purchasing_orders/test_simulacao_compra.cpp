// The purchase-cost simulation queue on the real server and the real tax engine: changes
// the database's triggers queue are worked into ZV_IFC in one transaction; a failure
// leaves the queue and ZV_IFC as they were; rows another session claimed are left alone.
#include "ZVDAtualizaIFC.h"
#include "ZVFAtualizaIFC.h"
#include "ZVTestDb.h"
#include "ZVUAtualizaIFC.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

TEST(RegrasSimulacaoCompra, SelecaoPorOrigemEChave)
{
    const TSelecaoIFC pxf = SelecaoOrigemIFC("PXF", "001  700    0   12001     8");
    ASSERT_TRUE(pxf.Valido);
    QStringList valores;
    for (const auto& [nome, valor] : pxf.Parametros)
        valores << nome + "=" + valor.toString();
    EXPECT_EQ(valores.join(';').toStdString(), "FILMAT=001;CODMAT=  700;CODCOR=0;CODTAM=12;FILFOR=001;CODFOR=     8");
    EXPECT_EQ(SelecaoOrigemIFC("DFRE", " 7").Parametros.value(0).second.toLongLong(), 7);
    EXPECT_FALSE(SelecaoOrigemIFC("PRO", "   ").Valido);
    EXPECT_FALSE(SelecaoOrigemIFC("XYZ", "001").Valido);
    EXPECT_EQ(ChaveIFC("001", "  700", 0, 12, "001", "     8", "PR", "001").toStdString(), "001  700    0   12001     8PR001");
    EXPECT_EQ(ChaveIFC("001", "  700", 0, 12, "001", "     8", "PR", "001").size(), 32);

    TLinhaSimulacao l;
    l.FILMAT = "001";
    l.CODMAT = "  700";
    l.DESMAT = "CANETA";
    l.UF_ORI = "PR";
    l.UFLOJA = "SP";
    l.FILFOR = "001";
    l.CODFOR = "     8";
    l.NOMCLI = "FORNECEDOR";
    l.ULTNOM = "FORN";
    l.ICMTIP = "0";
    l.PERICM_INT_DEST = 0.004;
    EXPECT_EQ(VerificaAliquotasIFC(l).toStdString(),
              "% ICMS Interno no Destino não informado. Guia Impostos de Fornecedores do Cadastro de Produtos. Produto 001/  700 "
              "CANETA. UF PR. Fornecedor 001/     8 FORNECEDOR FORN.");
    l.PERICM_INT_DEST = 18;
    EXPECT_TRUE(VerificaAliquotasIFC(l).isEmpty());
    l.ICMTIP = "3";
    EXPECT_TRUE(VerificaAliquotasIFC(l).startsWith("% ICMS Interestadual no Destino não informado."));
    l.UF_ORI = "SP";
    EXPECT_TRUE(VerificaAliquotasIFC(l).startsWith("% ICMS Interno na Origem não informado."));
    l.ICMTIP = "1";
    EXPECT_TRUE(VerificaAliquotasIFC(l).isEmpty());
}

class SimulacaoCompra : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem;
            return int(idOK);
        });
        // A product of two grade items sold by the supplier 001/8 from Paraná to branch 001 (SP).
        Sql("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, SIGNAT, CODRGC) VALUES"
            " ('001', '  700', 'CANETA', 'CANETA', 'AZUL', 'CN7', '0', 1, 1)");
        Sql("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, SIGNAT) VALUES"
            " ('001', '  700', 0, 1, 'CN7-1', 1), ('001', '  700', 0, 2, 'CN7-2', 1)");
        Sql("INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR, PRESIM, DACSIM, FRESIM)"
            " SELECT FILMAT, CODMAT, CODCOR, CODTAM, '001', '     8', 'F', 100, 0, 0 FROM ZV_GRA WHERE CODMAT = '  700'");
        Sql("UPDATE TD_FIL SET REGTRI = 'N', TIPLUC = 'R', IE_FIL = '110042490114', UFLOJA = 'SP', DESIPI = 'T' WHERE CODFIL = '001'");
        Sql("UPDATE ZV_CFG SET FPV_PRECO_SIMULADO = 'T', FILCMP = '001'");
        Sql("DELETE FROM TM_IFC");
    }
    void TearDown() override { DefineRespostaMensagens(nullptr); }
    void Sql(const QString& sql) { Conexao()->ExecSQL(sql); }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    // The supplier's tax row of the product: its insertion is queued by the database.
    void IncluiIFO(double interno = 18)
    {
        Sql(QStringLiteral("INSERT INTO ZV_IFO (FILMAT, CODMAT, FILFOR, CODFOR, UF_ORI, CODFIL, PERIPI, PERICM_INT_ORIG,"
                           " PERICM_INT_DEST, PERICM_FOR_DEST, REDICM, PERMVA, ORIPRO, ICMTIP, FLGSUB)"
                           " VALUES ('001', '  700', '001', '     8', 'PR', '001', 10, 18, %1, 12, 0, 0, '0', '0', 'F')")
                .arg(interno));
    }
    QString Linhas(const QString& sql)
    {
        TZQuery q(Conexao());
        q.SQL().Add(sql);
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList c;
            for (int i = 0; i < q.FieldCount(); ++i)
                c << q.Fields(i).AsString().trimmed();
            r << c.join(',');
        }
        return r.join('|');
    }
    QStringList mensagens;
};

TEST_F(SimulacaoCompra, DesligadaNaoContaENaoMexeNaFila)
{
    IncluiIFO();
    TdmAtualizaIFC dm(Conexao());
    EXPECT_EQ(dm.ContaPendencias(), 1);
    Sql("UPDATE ZV_CFG SET FPV_PRECO_SIMULADO = 'F'");
    EXPECT_EQ(dm.ContaPendencias(), 0);
    EXPECT_EQ(TfrmAtualizaIFC::AbreSeHouverPendencias(nullptr, Conexao()), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TM_IFC WHERE FLGEST = 'N'").toInt(), 1);
}

TEST_F(SimulacaoCompra, NovaLinhaDeImpostosCriaECalculaASimulacaoDeCadaItem)
{
    IncluiIFO();
    // The window's protocol: counted, shown, worked, closed by itself.
    EXPECT_EQ(TfrmAtualizaIFC::AbreSeHouverPendencias(nullptr, Conexao()), 1);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    // Interstate: the destination's interstate rate; the price holds the IPI of 10 %, which
    // stays out of the ICMS base.
    EXPECT_EQ(Linhas("SELECT CODTAM, FILCMP, BASIPI, VLRIPI, PERICM, BASICM, VLRICM FROM ZV_IFC WHERE CODMAT = '  700' ORDER BY CODTAM")
                  .toStdString(),
              "1,001,100,10,12,90,10.8|2,001,100,10,12,90,10.8");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TM_IFC").toInt(), 0);

    // A new simulated price, queued by the supplier-product row, recalculates that item only.
    Sql("UPDATE ZV_PXF SET PRESIM = 200 WHERE CODMAT = '  700' AND CODTAM = 2");
    TdmAtualizaIFC dm(Conexao());
    EXPECT_EQ(dm.ContaPendencias(), 1);
    dm.Executa();
    EXPECT_EQ(Linhas("SELECT CODTAM, VLRIPI, VLRICM FROM ZV_IFC WHERE CODMAT = '  700' ORDER BY CODTAM").toStdString(),
              "1,10,10.8|2,20,21.6");
    // An inactive product, or a price of 0, leaves the values as they were.
    Sql("UPDATE ZV_PXF SET PRESIM = 0 WHERE CODMAT = '  700' AND CODTAM = 1");
    Sql("UPDATE ZV_PRO SET SIGNAT = -1 WHERE CODMAT = '  700'");
    Sql("UPDATE ZV_PXF SET PRESIM = 300 WHERE CODMAT = '  700' AND CODTAM = 2");
    dm.Executa();
    EXPECT_EQ(Linhas("SELECT CODTAM, VLRIPI FROM ZV_IFC WHERE CODMAT = '  700' ORDER BY CODTAM").toStdString(), "1,10|2,20");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TM_IFC").toInt(), 0);
}

TEST_F(SimulacaoCompra, FalhaDesfazTudoEEnterTentaDeNovo)
{
    IncluiIFO();
    TdmAtualizaIFC dm(Conexao());
    dm.Executa();
    const QString antes = Linhas("SELECT * FROM ZV_IFC ORDER BY CODTAM");
    // A rate of 0.004 rounds to 0.00: the check fails and the whole run is rolled back.
    Sql("UPDATE ZV_IFO SET PERICM_INT_DEST = 0.004 WHERE CODMAT = '  700'");
    Sql("UPDATE ZV_PXF SET PRESIM = 50 WHERE CODMAT = '  700'");
    ASSERT_EQ(Valor("SELECT COUNT(*) FROM TM_IFC").toInt(), 3);
    TfrmAtualizaIFC janela(nullptr, Conexao());
    EXPECT_FALSE(janela.Processa());
    EXPECT_EQ(janela.Estado(), TfrmAtualizaIFC::esErro);
    EXPECT_TRUE(janela.mmLog->toPlainText().startsWith(
        "Erro ao processar registro. Erro: % ICMS Interno no Destino não informado. Guia Impostos de Fornecedores"))
        << janela.mmLog->toPlainText().toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TM_IFC WHERE FLGEST = 'N' AND USERID IS NULL").toInt(), 3);
    EXPECT_EQ(Linhas("SELECT * FROM ZV_IFC ORDER BY CODTAM"), antes);
    // Mended, Enter runs again and succeeds.
    Sql("UPDATE ZV_IFO SET PERICM_INT_DEST = 18 WHERE CODMAT = '  700'");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&janela, &enter);
    EXPECT_EQ(janela.Estado(), TfrmAtualizaIFC::esConcluido);
    EXPECT_EQ(Linhas("SELECT CODTAM, VLRIPI FROM ZV_IFC ORDER BY CODTAM").toStdString(), "1,5|2,5");
    // Enter does nothing outside the error state.
    QApplication::sendEvent(&janela, &enter);
    EXPECT_EQ(janela.Estado(), TfrmAtualizaIFC::esConcluido);

    // Opened by a caller: a retry that succeeds closes the window, as a first run would.
    Sql("UPDATE ZV_IFO SET PERICM_INT_DEST = 0.004 WHERE CODMAT = '  700'");
    Sql("UPDATE ZV_PXF SET PRESIM = 60 WHERE CODMAT = '  700'");
    TfrmAtualizaIFC chamada(nullptr, Conexao());
    chamada.ProcessaAoAtivar = true;
    chamada.show();
    for (int i = 0; i < 200 && chamada.Estado() != TfrmAtualizaIFC::esErro; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(chamada.Estado(), TfrmAtualizaIFC::esErro);
    EXPECT_TRUE(chamada.isVisible());
    Sql("UPDATE ZV_IFO SET PERICM_INT_DEST = 18 WHERE CODMAT = '  700'");
    QApplication::sendEvent(&chamada, &enter);
    EXPECT_EQ(chamada.Estado(), TfrmAtualizaIFC::esConcluido);
    EXPECT_FALSE(chamada.isVisible());
    EXPECT_EQ(chamada.result(), int(QDialog::Accepted));
}

TEST_F(SimulacaoCompra, LinhasDeOutraSessaoEFilialDeCompraNova)
{
    IncluiIFO();
    TdmAtualizaIFC dm(Conexao());
    dm.Executa();
    // Rows claimed by another session stay where they are; rows queued meanwhile are taken.
    Sql("INSERT INTO TM_IFC (CODFIL, SEQUEN, ORIGEM, REGIST, FLGEST, USERID) VALUES"
        " ('001', 'OUTRA', 'PRO', '001  700', 'P', -5)");
    Sql("UPDATE ZV_CFG SET FILCMP = '002'");
    Sql("UPDATE TD_FIL SET REGTRI = 'N', IE_FIL = '9012345678', UFLOJA = 'PR' WHERE CODFIL = '002'");
    EXPECT_EQ(dm.ContaPendencias(), 1);
    dm.Executa();
    EXPECT_EQ(Linhas("SELECT ORIGEM, FLGEST FROM TM_IFC").toStdString(), "PRO,P");
    // The purchase branch changed: every row again under 002, now an internal sale in PR.
    EXPECT_EQ(Linhas("SELECT CODTAM, FILCMP, PERICM FROM ZV_IFC ORDER BY CODTAM").toStdString(), "1,002,18|2,002,18");
    EXPECT_EQ(dm.Exclusoes, QStringList{"DELETE FROM ZV_IFC"});
    // A product without its class in TD_RGC is never selected.
    Sql("UPDATE ZV_PRO SET CODRGC = 99 WHERE CODMAT = '  700'");
    Sql("UPDATE ZV_PXF SET PRESIM = 500 WHERE CODMAT = '  700'");
    dm.Executa();
    EXPECT_TRUE(dm.Atualizacoes.isEmpty());
    EXPECT_EQ(Linhas("SELECT CODTAM, VLRIPI FROM ZV_IFC ORDER BY CODTAM").toStdString(), "1,10|2,10");
}

TEST_F(SimulacaoCompra, CodigoDeSeisCaracteresCalculadoAoCriarEAoMudarAFilialDeCompra)
{
    // The product codes of a real catalogue have six characters, one more than the IFC key holds.
    Sql("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, SIGNAT, CODRGC) VALUES"
        " ('001', '000710', 'LAPIS', 'LAPIS', 'HB', 'LP7', '0', 1, 1)");
    Sql("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, SIGNAT) VALUES ('001', '000710', 0, 0, 'LP7-0', 1)");
    Sql("INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR, PRESIM, DACSIM, FRESIM)"
        " VALUES ('001', '000710', 0, 0, '001', '     8', 'F', 100, 0, 0)");
    Sql("INSERT INTO ZV_IFO (FILMAT, CODMAT, FILFOR, CODFOR, UF_ORI, CODFIL, PERIPI, PERICM_INT_ORIG, PERICM_INT_DEST,"
        " PERICM_FOR_DEST, REDICM, PERMVA, ORIPRO, ICMTIP, FLGSUB) VALUES ('001', '000710', '001', '     8', 'PR', '001',"
        " 10, 18, 18, 12, 0, 0, '0', '0', 'F')");
    TdmAtualizaIFC dm(Conexao());
    dm.Executa();
    EXPECT_EQ(Linhas("SELECT FILCMP, VLRIPI, PERICM, VLRICM FROM ZV_IFC WHERE CODMAT = '000710'").toStdString(), "001,10,12,10.8");
    // A new purchase branch empties the table and inserts the rows again: their values are
    // calculated again under the new branch, not left empty.
    Sql("UPDATE TD_FIL SET REGTRI = 'N', IE_FIL = '9012345678', UFLOJA = 'PR' WHERE CODFIL = '002'");
    Sql("UPDATE ZV_CFG SET FILCMP = '002'");
    dm.Executa();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Linhas("SELECT FILCMP, VLRIPI, PERICM, VLRICM FROM ZV_IFC WHERE CODMAT = '000710'").toStdString(), "002,10,18,16.2");
}

} // namespace
