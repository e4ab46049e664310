// The cheques printed from the print list: in text mode through the report window to a file
// standing for the printer port (the built-in layout, then a saved text layout that sends the
// printer's control codes, checked byte by byte), and as a PDF.
#include "ZVDPGTCH.h"
#include "ZVFRELAT.h"
#include "ZVRModelo.h"
#include "ZVRPGTCH.h"
#include "ZVRRelatorio.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUPGTCH.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }

const char* const Cenario = R"SQL(
INSERT INTO TD_DOP (CODTAB, DESDOP, DOPATI, MODPGT) VALUES (915201, 'P CHEQUE', 'T', 0);
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, FLGTIP, DATOPE, GLOBAL) VALUES
 ('001', '  9153', 'MARIA', 'SOUZA', 0, TIMESTAMP '2024-01-01', 'I');
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, CODMOE, FLGEST) VALUES
 ('001', '    915201', '001', '  9153', '1', '  1', '   915201', TIMESTAMP '2026-11-10', 1234.50, 0, 'A');
INSERT INTO ZV_DOP (CODFIL, SEQUEN, FLGEST, DOMDOP, STDDOP, VLRDOC, DATPGT, NUMDOC, NUMIMP, CHETRO) VALUES
 ('001', '    915201', 'A', 915201, 1, 1234.50, TIMESTAMP '2031-12-05', '1', 0, 'F');
INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT, VLRDIF, FILDOP, SEQDOP) VALUES
 ('001', '    915201', ' 1', ' 0', TIMESTAMP '2031-12-01', 1234.50, 'P', TIMESTAMP '2031-12-05', 1234.50, 0, '001', '    915201');
)SQL";

QByteArray Le(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ImpressaoCheques : public ZVDatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        Conexao()->ExecSQL(N(Cenario));
    }
    void SetUp() override
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem;
            return 1;
        });
        dm = std::make_unique<TdmChequesPagos>(nullptr, Conexao());
        TFiltroChequesPagos f;
        f.filial = N("001");
        f.domdop = N("915201");
        f.cidade = N("CURITIBA");
        f.ligaExpandido = *LeCodigoControleImpressora(PadraoLigaExpandido());
        f.desligaExpandido = *LeCodigoControleImpressora(PadraoDesligaExpandido());
        ASSERT_EQ(dm->Pesquisa(f), 1);
    }
    void TearDown() override { DefineRespostaMensagens(nullptr); }
    // Prints the list in text mode with the layout given (none: the built-in one); the bytes
    // that reached the port.
    QByteArray ImprimeTexto(const TRBModelo* modelo)
    {
        const QString arquivo = pasta.filePath(N("imprime.txt")), porta = pasta.filePath(N("lpt1"));
        QWidget* formulario = nullptr;
        TdmChequesPagos* d = dm.get();
        auto classe = [d, modelo]() -> QWidget* {
            auto* f = new TfrmReportCheques(d);
            if (modelo)
                f->rpCheques->Modelo = *modelo;
            return f;
        };
        std::unique_ptr<TFRMRELATORIOS> janela(TFRMRELATORIOS::CriaRelatorioTexto(
            nullptr, classe, formulario, N("rpCheques"), N("dsCheques"), arquivo, true, porta, QString(), false, QString(),
            QString()));
        janela->ImprimeTexto();
        return Le(porta);
    }
    std::unique_ptr<TdmChequesPagos> dm;
    QTemporaryDir pasta;
    QStringList mensagens;
};

TEST_F(ImpressaoCheques, ModoTextoComOLayoutPadrao)
{
    const QByteArray saida = ImprimeTexto(nullptr);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(N(" | ")).toStdString();
    const QString texto = QString::fromUtf8(saida);
    EXPECT_TRUE(texto.contains(N("#1.234,50#"))) << saida.toStdString();
    EXPECT_TRUE(texto.contains(LinhasExtensoCheque(dm->qrDinCheques->FieldByName(N("EXTENSO_TOTAL")).AsString()).linha1));
    EXPECT_TRUE(texto.contains(N("MARIA SOUZA")));
    EXPECT_TRUE(texto.contains(N("CURITIBA")));
    EXPECT_TRUE(texto.contains(N("dezembro"))) << "the month's full name";
    EXPECT_FALSE(saida.contains('\x1b')) << "the built-in layout does not send the codes";
}

// A saved text layout that places the codes around the amount sends ESC W 1 and ESC W 0.
TEST_F(ImpressaoCheques, LayoutDeTextoEnviaOsCodigosDaImpressora)
{
    TRBModelo m = ModeloCheques();
    TRBElemento liga = ElementoRelatorio(TRBTipoElemento::Campo, 0, 10, QString(), N("LIGAEXPANDIDO"));
    TRBElemento desliga = ElementoRelatorio(TRBTipoElemento::Campo, 12, 10, QString(), N("DESLIGAEXPANDIDO"));
    liga.y = desliga.y = 2;
    m.bandas[0].elementos << liga << desliga;
    const QByteArray saida = ImprimeTexto(&m);
    EXPECT_TRUE(saida.contains(QByteArray("\x1bW1"))) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QByteArray("\x1bW0")));
    EXPECT_LT(saida.indexOf("\x1bW1"), saida.indexOf("\x1bW0"));
}

// A saved layout that lists the paid items of each cheque gets those of the document being
// printed, linked by branch and sequence.
TEST_F(ImpressaoCheques, LayoutSalvoListaAsParcelasDoDocumento)
{
    dm->qrDocumentos->Close();
    TRBModelo m = ModeloCheques();
    TRBElemento sub = ElementoRelatorio(TRBTipoElemento::SubRelatorio, 5, 100, {});
    sub.pipeline = N("plDocumentos");
    sub.campoMestre = N("CODFIL;SEQUEN");
    sub.campoDetalhe = N("FILDOP;SEQDOP");
    sub.modelo = std::make_shared<TRBModelo>();
    sub.modelo->bandas = {BandaRelatorio(TRBTipoBanda::Detalhe, 5,
                                         {ElementoRelatorio(TRBTipoElemento::Expressao, 0, 60, N("Item [DOCUME] [NUMPAR]"))})};
    sub.y = 40;
    m.bandas[0].elementos << sub;
    const QString texto = QString::fromUtf8(ImprimeTexto(&m));
    EXPECT_TRUE(texto.contains(N("Item 1/1-915201  1"))) << texto.toStdString();
}

TEST_F(ImpressaoCheques, Pdf)
{
    TfrmReportCheques holder(dm.get());
    holder.rpCheques->DeviceType = N("PDFFile");
    holder.rpCheques->TextFileName = pasta.filePath(N("cheques.pdf"));
    holder.rpCheques->AllowPrintToFile = true;
    holder.rpCheques->ShowPrintDialog = false;
    holder.rpCheques->Print();
    EXPECT_TRUE(Le(pasta.filePath(N("cheques.pdf"))).startsWith("%PDF"));
    EXPECT_EQ(holder.rpCheques->PageCount(), 1);
}

} // namespace
