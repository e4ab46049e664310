// The second copy of a note printed after a save ("Salva e Imprime"), read back from the PDF
// of the report window: the built-in layout block by block, the instalments in three columns
// without the cancelled one, the items by product name and then by number, the net value in
// words; the print flags by route (a later F12 keeps printing alphabetically until "O&K");
// a failure while printing leaves the note saved.
#include "RBPOPMEN.h"
#include "ZVFDUMMY.h"
#include "ZVRCONNT.h"
#include "ZVRRelatorio.h"
#include "ZVURelPipeline.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTesteCorrecaoNota.h"

#include <QAction>
#include <QImage>
#include <QTemporaryDir>
#include <QToolButton>

using namespace ZVControles;

namespace {
class SegundaVia : public JanelaCorrecaoNota {
protected:
    // The note saved through an action; the pages printed (-1: no report window).
    int Salva(const std::function<void()>& acao, QString* texto = nullptr)
    {
        const QString pdf = pasta.filePath(QStringLiteral("via%1.pdf").arg(++impressoes));
        TImpressaoTeste opcoes;
        opcoes.pdf = pdf;
        opcoes.relatorio = &relatorio;
        const int paginas = ImprimeRelatorioDaAcao(acao, opcoes);
        if (texto && paginas > 0)
            *texto = TextoPdf(pdf);
        ultimoPdf = pdf;
        return paginas;
    }
    QTemporaryDir pasta;
    QString relatorio, ultimoPdf;
    int impressoes = 0;
};

// The positions of texts in the printout, in order of appearance (-1 when missing).
bool EmOrdem(const QString& texto, const QStringList& partes)
{
    int de = 0;
    for (const QString& p : partes) {
        const int i = texto.indexOf(p, de);
        if (i < 0)
            return false;
        de = i + p.size();
    }
    return true;
}
} // namespace

TEST_F(SegundaVia, AlfabeticaImprimeEUmF12SeguinteTambem)
{
    Abre();
    ASSERT_TRUE(janela->NotaAberta());
    dm->Venda->FieldByName("OBSERV").SetAsString(QStringLiteral("Impressa de novo"));
    QString texto;
    ASSERT_GT(Salva([this] { janela->SIAlfabetica->trigger(); }, &texto), 0) << mensagens.join('\n').toStdString();
    EXPECT_EQ(relatorio, "rpConNot");
    EXPECT_EQ(Valor("SELECT OBSERV FROM ZV_VEN WHERE SEQUEN = '     11401'"), "Impressa de novo") << "saved first";
    EXPECT_FALSE(janela->NotaAberta()) << "then reset";
    EXPECT_TRUE(janela->MenuItemSalvaImprime->isChecked());
    EXPECT_FALSE(janela->MenuItemSalva->isChecked());
    // Header, addressee, issuer and the blocks of the layout.
    for (const char* t : {"2ª VIA", "11401", "DESTINATÁRIO / REMETENTE", "MARCOS TEIXEIRA", "EMISSOR", "FATURA",
                          "DADOS DO PRODUTO", "CÁLCULO DO IMPOSTO", "TRANSPORTADOR/VOLUMES TRANSPORTADOS",
                          "DADOS ADICIONAIS", "Venda com isenção de IPI", "VALOR POR EXTENSO:", "QUATRO MIL"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
    // Instalments 01 to 09 without the cancelled 04; items by product name.
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(texto.contains(QStringLiteral("%1-0").arg(n, 2, 10, QLatin1Char('0'))), n != 4) << n;
    EXPECT_TRUE(EmOrdem(texto, {"CABO DE REDE", "CABO DE REDE", "NOTEBOOK 14"})) << texto.toStdString();
    PrimeiraPaginaPdf(ultimoPdf).save(pasta.filePath("segunda_via.png"));
    if (!qEnvironmentVariableIsEmpty("ZV_GUARDA_FIGURAS"))
        QFile::copy(ultimoPdf, qEnvironmentVariable("ZV_GUARDA_FIGURAS") + "/segunda_via.pdf");

    // F12 keeps both flags: printed again, still by name.
    Abre();
    ASSERT_GT(Salva([this] { Tecla(janela->Ednota, Qt::Key_F12); }, &texto), 0);
    EXPECT_TRUE(EmOrdem(texto, {"CABO DE REDE", "NOTEBOOK 14"}));
    // "O&K" clears the print flag; "Padrão" prints by item number.
    Abre();
    EXPECT_EQ(Salva([this] { janela->btOk->click(); }), -1);
    Abre();
    ASSERT_GT(Salva([this] { janela->SIPadrao->trigger(); }, &texto), 0);
    EXPECT_TRUE(EmOrdem(texto, {"NOTEBOOK 14", "CABO DE REDE"})) << texto.toStdString();
    // "Salva" saves without printing and leaves the marks "Padrão" set.
    Abre();
    EXPECT_EQ(Salva([this] { janela->MenuItemSalva->trigger(); }), -1);
    EXPECT_FALSE(janela->MenuItemSalva->isChecked());
    EXPECT_TRUE(janela->MenuItemSalvaImprime->isChecked());
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(janela->pmGrava->RBList, QStringList{"<< RAIZ >>=\\SEGVIA\\"});
    EXPECT_EQ(janela->pmGrava->RBIniVar, "NOTAS");
}

// The report cannot be prepared: the note stays saved and the window keeps it.
TEST_F(SegundaVia, FalhaAoImprimirDeixaANotaGravada)
{
    Abre();
    dm->Venda->FieldByName("OBSERV").SetAsString(QStringLiteral("Gravada sem via"));
    ExecutaComoSuperusuario(s_banco, "ALTER VIEW zelvar.TV_IPR RENAME TO TV_IPR_X");
    const int paginas = Salva([this] { janela->SIPadrao->trigger(); });
    ExecutaComoSuperusuario(s_banco, "ALTER VIEW zelvar.TV_IPR_X RENAME TO TV_IPR");
    EXPECT_EQ(paginas, -1);
    EXPECT_EQ(Valor("SELECT OBSERV FROM ZV_VEN WHERE SEQUEN = '     11401'"), "Gravada sem via");
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(titulos[0], "Erro");
    EXPECT_TRUE(janela->NotaAberta()) << "the window is not reset";
}

// A layout of the user's own reads the shared report header (company, branch, user) as well.
TEST_F(SegundaVia, CabecalhoCompartilhadoParaLayoutsDoUsuario)
{
    TfrmReportConNot relatorioNota(dm.get(), QStringLiteral("CEM REAIS"));
    EXPECT_EQ(relatorioNota.rpConNot->Pipeline(QStringLiteral("plIDFCFG")),
              static_cast<TRBDataPipeline*>(ObtemDummy()->dsIDFCFG));
    EXPECT_EQ(relatorioNota.ppVariable3GetText(), "CEM REAIS");
}
