// The import frame embedded in a small host widget, driven offscreen as a host window
// drives it: a good file read into the model, each kind of failure with its box and
// result 1, the file dialog through its seam, the tabs and columns, and no database row
// changed by a load.
#include "ZVCGrade.h"
#include "ZVDIMNFE.h"
#include "ZVFIMNFE.h"
#include "ZVTestDb.h"
#include "ZVTesteNFe.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUParceiro.h"
#include "ZVUSessao.h"
#include "ZVUXMLNFe.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

namespace {

class FrameImpNFE : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        FilialAtual = QStringLiteral("003");
        m_mensagens.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            m_mensagens.append(m);
            return int(idOK);
        });
        m_dialogos = 0;
        TfrmImpNFE::DefineRespostaArquivo([this] {
            ++m_dialogos;
            return m_arquivoDialogo;
        });
        m_host = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_host.get());
        m_frame = new TfrmImpNFE(m_host.get(), Conexao());
        layout->addWidget(m_frame);
        m_host->resize(900, 500);
        m_host->show();
    }
    void TearDown() override
    {
        m_frame->LiberaXML();
        m_host.reset();
        TfrmImpNFE::DefineRespostaArquivo(nullptr);
        DefineRespostaMensagens(nullptr);
    }
    // Every row of the tables a load could touch, as one text.
    QString Retrato()
    {
        QString r;
        for (const char* tabela : {"ZV_IFO", "ZV_CLI", "ZV_REL", "ZV_END", "TD_FIL", "TD_SER", "TD_EST"})
            r += Conexao()
                     ->ExecSQLScalar(QStringLiteral("SELECT md5(COALESCE(string_agg(t::text, '|' ORDER BY t::text), ''))"
                                                    " FROM %1 t")
                                         .arg(tabela))
                     .toString();
        return r;
    }
    QStringList Titulos(TZGrade* g)
    {
        QStringList r;
        for (const TZColunaGrade& c : g->Colunas())
            r << (c.grupo.isEmpty() ? c.titulo : c.grupo + "/" + c.titulo);
        return r;
    }

    std::unique_ptr<QWidget> m_host;
    TfrmImpNFE* m_frame = nullptr;
    QList<TMensagemMostrada> m_mensagens;
    QString m_arquivoDialogo;
    int m_dialogos = 0;
};

} // namespace

TEST_F(FrameImpNFE, LeArquivoBomParaOModelo)
{
    const QString antes = Retrato();
    // Checking every item: the frame stays for the user (0), tables open.
    EXPECT_EQ(m_frame->CarregaXML(1, true, ArquivoTeste("nfe400_nfeproc.xml")), 0);
    EXPECT_TRUE(m_mensagens.isEmpty());
    EXPECT_EQ(m_dialogos, 0);
    EXPECT_FALSE(m_frame->Carregando);
    TXMLNFe* nfe = m_frame->ObtemXMLNFe();
    ASSERT_TRUE(nfe);
    EXPECT_EQ(nfe->Chave, "35240561000523000122550010000012341000012345");
    EXPECT_EQ(nfe->TipoImportacao, 1);
    EXPECT_EQ(nfe->Itens.Count(), 2);
    EXPECT_EQ(nfe->ValorNota, C("180.35"));
    EXPECT_TRUE(m_frame->dmImpNFE->qr_Item->Active());
    EXPECT_TRUE(m_frame->dmImpNFE->qr_Emitente->Active());
    // OK re-validates and keeps the document; Cancel releases it and closes the tables.
    m_frame->bt_Ok->click();
    EXPECT_EQ(m_frame->ObtemXMLNFe(), nfe);
    EXPECT_TRUE(m_mensagens.isEmpty());
    m_frame->bt_Cancelar->click();
    EXPECT_EQ(m_frame->ObtemXMLNFe(), nullptr);
    EXPECT_FALSE(m_frame->dmImpNFE->qr_Item->Active());

    // Without the item check the document is taken at once (2): tables closed and empty.
    EXPECT_EQ(m_frame->CarregaXML(0, false, ArquivoTeste("nfe310_propria.xml")), 2);
    EXPECT_TRUE(m_mensagens.isEmpty());
    ASSERT_TRUE(m_frame->ObtemXMLNFe());
    EXPECT_EQ(m_frame->ObtemXMLNFe()->Destinatario->Codigo, "   403");
    EXPECT_FALSE(m_frame->dmImpNFE->qr_Item->Active());
    // Confirming an own-NF-e import stores nothing and keeps the document.
    m_frame->ConfirmaImportacao();
    EXPECT_TRUE(m_frame->ObtemXMLNFe());
    EXPECT_EQ(Retrato(), antes);
    m_frame->LiberaXML();
    EXPECT_EQ(m_frame->ObtemXMLNFe(), nullptr);
    m_frame->LiberaXML(); // nothing loaded: only the tables
}

TEST_F(FrameImpNFE, ArquivoPeloDialogo)
{
    // A cancelled dialog: 1 and nothing shown.
    m_arquivoDialogo.clear();
    EXPECT_EQ(m_frame->CarregaXML(1, false, QString()), 1);
    EXPECT_EQ(m_dialogos, 1);
    EXPECT_TRUE(m_mensagens.isEmpty());
    EXPECT_EQ(m_frame->ObtemXMLNFe(), nullptr);
    // A name of blanks opens the dialog too; the chosen file is read.
    m_arquivoDialogo = ArquivoTeste("nfe400_nfeproc.xml");
    EXPECT_EQ(m_frame->CarregaXML(1, true, "   "), 0);
    EXPECT_EQ(m_dialogos, 2);
    EXPECT_TRUE(m_frame->ObtemXMLNFe());
}

// Each kind of failure ends with its box, once, and result 1; no row of the database
// changes.
TEST_F(FrameImpNFE, FalhasMostradasUmaVez)
{
    const QString compra = TextoTeste("nfe400_nfeproc.xml");
    struct Caso {
        QString arquivo;
        int tipo;
        QString mensagem; // the start of the message
        QString titulo;
        int caixa;
        bool documento; // what was read stays loaded
    };
    const Caso casos[] = {
        {ArquivoTeste("nao_existe.xml"), 1, "Não foi possível validar o XML.", "Erro", 0, false},
        {GravaTemporario(compra, "nota.txt"), 1, "Não foi possível validar o XML.", "Erro", 0, false},
        {ArquivoTeste("nao_xml.xml"), 1, "O arquivo selecionado não é um XML válido.", "Erro", 0, true},
        {ArquivoTeste("versao_invalida.xml"), 1, "O XML não está no padrão estabelecido pelo SEFAZ, versão inválida.",
         "Erro", 0, true},
        {ArquivoTeste("nfe400_nfeproc.xml"), 0,
         "O CNPJ \"61000523000122\" do emitente da nota não é igual ao da filial logada.", "Erro", 0, true},
        {GravaTemporario(TrocaElemento(compra, "<ICMSTot>", "vNF", "1,5")), 1,
         "Erro ao converter \"1,5\" para numérico, origem: Totais da NF |vNF|", "Erro", 0, true},
        {GravaTemporario(TrocaElemento(compra, "", "finNFe", "7")), 1, "Finalidade de NF-e inválida",
         "Aviso: Importar NFe", 2, true},
        {GravaTemporario(TrocaElemento(compra, "<enderEmit>", "CEP", "01310-100")), 1,
         "Não foi possível carregar os dados do XML: ", "Aviso", 1, true},
    };
    const QString antes = Retrato();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        m_mensagens.clear();
        EXPECT_EQ(m_frame->CarregaXML(c.tipo, true, c.arquivo), 1);
        ASSERT_EQ(m_mensagens.size(), 1);
        EXPECT_TRUE(m_mensagens[0].mensagem.startsWith(c.mensagem)) << m_mensagens[0].mensagem.toStdString();
        EXPECT_EQ(m_mensagens[0].titulo, c.titulo);
        EXPECT_EQ(m_mensagens[0].tipo, c.caixa);
        EXPECT_TRUE(m_frame->Carregando);
        EXPECT_EQ(m_frame->ObtemXMLNFe() != nullptr, c.documento);
        m_frame->LiberaXML();
        EXPECT_EQ(m_frame->ObtemXMLNFe(), nullptr);
    }
    EXPECT_EQ(Retrato(), antes);
}

TEST_F(FrameImpNFE, AbasEColunas)
{
    EXPECT_EQ(m_frame->pnTitulo->text(), "Conferência de Itens de NFE:");
    EXPECT_EQ(m_frame->pcConferencia->tabText(0), "&Itens");
    EXPECT_EQ(m_frame->pcConferencia->tabText(1), "&Emitente");
    EXPECT_EQ(m_frame->pcConferencia->tabText(2), "&Destinatário");
    EXPECT_EQ(m_frame->bt_Cancelar->text(), "&Cancelar");
    EXPECT_EQ(m_frame->bt_Cancelar->toolTip(), "Cancelar Importação. Via teclado use Esc");
    EXPECT_EQ(m_frame->bt_Ok->text(), "&OK");
    EXPECT_EQ(m_frame->bt_Ok->toolTip(), "Recomeçar Validação. Via teclado use F12");
    const QStringList parte = {"Motivo da Inconsistência", "CNPJ", "Nome", "Nome Fantasia", "Endereço", "Número",
                               "Complemento", "Bairro", "Município", "UF", "CEP", "País", "IE"};
    EXPECT_EQ(Titulos(m_frame->grEmitente), parte);
    QStringList destinatario = parte;
    destinatario[1] = "CNPJ/CPF";
    EXPECT_EQ(Titulos(m_frame->grDestinatario), destinatario);
    QStringList itens = {"Número", "Tipo do Item", "Referência do Item", "Descrição do Item",
                         "Especificação do Item", "Referência Básica", "Motivo da Inconsistência", "Código", "EAN",
                         "Descrição", "Unidade Comercial", "NCM", "CFOP"};
    for (const char* t : {"Origem do Produto", "Tipo de Tributação", "Base IPI", "% IPI", "Valor IPI",
                          "% Redução~Base ICMS", "Base ICMS", "% ICMS", "Valor ICMS", "% MVA",
                          "% Redução~Base Substituição", "Base de~Substituição", "% Substituição",
                          "Valor Substituição"})
        itens << QStringLiteral("Emitente/") + t << QStringLiteral("Cadastrado/") + t;
    itens << "Regime ST/Retém ICMS ST?" << "Custo Reposição/Grade" << "Custo Reposição/Preço"
          << "Custo Reposição/Calculado" << "% Tolerância/Cadastro" << "% Tolerância/Diferença"
          << "Valor Tolerância/Cadastro" << "Valor Tolerância/Diferença";
    EXPECT_EQ(Titulos(m_frame->grItens), itens);

    // The tax, origin and replacement-cost columns show only in a purchase import.
    EXPECT_EQ(m_frame->CarregaXML(0, true, ArquivoTeste("nfe310_propria.xml")), 0);
    QStringList propria = m_frame->grItens->CamposMostrados();
    EXPECT_TRUE(propria.contains("REFPRO", Qt::CaseInsensitive));
    EXPECT_FALSE(propria.contains("XML_BASICM", Qt::CaseInsensitive));
    EXPECT_FALSE(propria.contains("PRO_ORIPRO", Qt::CaseInsensitive));
    EXPECT_FALSE(propria.contains("CUSREP", Qt::CaseInsensitive));
    m_frame->LiberaXML();
    EXPECT_EQ(m_frame->CarregaXML(1, true, ArquivoTeste("nfe400_nfeproc.xml")), 0);
    const QStringList compra = m_frame->grItens->CamposMostrados();
    EXPECT_TRUE(compra.contains("XML_BASICM", Qt::CaseInsensitive));
    EXPECT_TRUE(compra.contains("PRO_ORIPRO", Qt::CaseInsensitive));
    EXPECT_TRUE(compra.contains("FLGSUB", Qt::CaseInsensitive));
    EXPECT_TRUE(compra.contains("VLRDIFREP", Qt::CaseInsensitive));

    // F12 re-validates, Esc runs Cancel, from inside the grid.
    QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    QApplication::sendEvent(m_frame->grItens, &f12);
    EXPECT_TRUE(m_frame->ObtemXMLNFe());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(m_frame->grItens, &esc);
    EXPECT_EQ(m_frame->ObtemXMLNFe(), nullptr);
}
