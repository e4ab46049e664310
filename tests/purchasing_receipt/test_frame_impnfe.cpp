// The import frame embedded in a small host widget, driven offscreen as a host window
// drives it: a good file read into the model, each kind of failure with its box and
// result 1, the file dialog through its seam, the tabs and columns, and no database row
// changed by a load.
#include "ZVCGrade.h"
#include "ZVDIMNFE.h"
#include "ZVFIMNFE.h"
#include "ZVTestDb.h"
#include "ZVFLCGRA.h"
#include "ZVTesteNFe.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "ZVUParceiro.h"
#include "ZVUSessao.h"
#include "ZVUXMLNFe.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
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
        DefinePermissoesSessao(QString());
        DefineRoteiroPesquisas(nullptr);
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
    // A new frame, after the session's permissions changed (it reads them at creation).
    void RecriaFrame()
    {
        delete m_frame;
        m_frame = new TfrmImpNFE(m_host.get(), Conexao());
        m_host->layout()->addWidget(m_frame);
    }
    // The grid's index of a field in the current row.
    QModelIndex Celula(TZGrade* g, const QString& campo)
    {
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            const int k = g->Modelo()->CampoDaColuna(c);
            if (k >= 0 && g->DataSet()->Fields(k).FieldName().compare(campo, Qt::CaseInsensitive) == 0)
                return g->model()->index(qMax(0, g->currentIndex().row()), c);
        }
        ADD_FAILURE() << campo.toStdString();
        return QModelIndex();
    }
    // Opens the cell's editor as a double click does; the editor (or its line).
    QWidget* Edita(TZGrade* g, const QString& campo)
    {
        const QModelIndex i = Celula(g, campo);
        g->setFocus();
        g->setCurrentIndex(i);
        g->edit(i);
        QApplication::processEvents();
        return g->indexWidget(i) ? g->indexWidget(i) : QApplication::focusWidget();
    }
    QString CampoAtual(TZGrade* g) { return g->CampoSelecionado().toUpper(); }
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
    EXPECT_EQ(m_frame->CarregaXML(0, false, GravaTemporario(NotaPropriaMercadoria("BNB"))), 2);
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
    EXPECT_EQ(m_frame->CarregaXML(0, true, GravaTemporario(NotaPropriaMercadoria("BNB"))), 0);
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

// The item grid's editors: the two ICMS kinds and the two origins as drop-downs (text shown,
// code stored), the ST flag as a tick, the reference with its search button, the reasons in
// a read-only window; Enter moves to the next cell the user may change.
TEST_F(FrameImpNFE, EditoresDaGradeDeItens)
{
    DefinePermissoesSessao(QString(396, QLatin1Char('N')) + QLatin1Char('S'));
    RecriaFrame();
    // The sock priced in the table the grade search lists.
    Conexao()->ExecSQL("INSERT INTO ZV_PRE (FILPRE, CODPRE, FILMAT, CODMAT, CODCOR, CODTAM, PRECOV) VALUES "
                       "('001', 1, '001', '000103', 0, 0, 19.90)");
    TFiltroGrade filtro;
    int buscas = 0;
    DefineRoteiroPesquisas([&](TfrmAchaBase& d) {
        auto* busca = qobject_cast<TfrmAchaGra*>(&d);
        ASSERT_TRUE(busca);
        ++buscas;
        filtro = busca->Filtro();
        d.Digita("edGradeInicia", "meia");
        d.Tecla(Qt::Key_F4);
        ASSERT_EQ(d.Consulta()->RecordCount(), 1);
        d.EscolheLinha(0);
        d.Tecla(Qt::Key_F12);
    });
    // Every item of the note on the Itens tab.
    ASSERT_EQ(m_frame->CarregaXML(1, true, ArquivoTeste("nfe400_nfeproc.xml")), 0);
    TZQuery* q = m_frame->dmImpNFE->qr_Item;
    ASSERT_EQ(q->RecordCount(), 2);
    q->First();
    TZGrade* g = m_frame->grItens;

    const TZEditorColuna* tipo = g->EditorColuna("PRO_ICMTIP");
    ASSERT_TRUE(tipo);
    EXPECT_EQ(tipo->tipo, TZEditorColuna::ecLista);
    EXPECT_EQ(tipo->itens, QStringList({"Tributado", "Não Tributado", "Isento", "Substituído", "Isento no Estado"}));
    EXPECT_EQ(tipo->valores, QStringList({"0", "1", "2", "3", "4"}));
    ASSERT_TRUE(g->EditorColuna("XML_ICMTIP"));
    const TZEditorColuna* origem = g->EditorColuna("PRO_ORIPRO");
    ASSERT_TRUE(origem);
    EXPECT_EQ(origem->tipo, TZEditorColuna::ecLista);
    EXPECT_FALSE(origem->valores.isEmpty());
    EXPECT_EQ(origem->itens.size(), m_frame->cbOrigemCadastro->count());
    EXPECT_EQ(g->EditorColuna("XML_ORIPRO")->valores, origem->valores);
    ASSERT_TRUE(g->EditorColuna("FLGSUB"));
    EXPECT_EQ(g->EditorColuna("FLGSUB")->tipo, TZEditorColuna::ecMarca);
    // The grid shows the kind's word, not its code.
    EXPECT_EQ(q->FieldByName("PRO_ICMTIP").AsString(), "0");
    EXPECT_EQ(g->model()->data(Celula(g, "PRO_ICMTIP")).toString(), "Tributado");

    // A kind picked in the drop-down is stored as its code; Enter goes on to the next
    // cell the user may change (the IPI rate of the company's view).
    auto* combo = qobject_cast<QComboBox*>(Edita(g, "PRO_ICMTIP"));
    ASSERT_TRUE(combo);
    combo->setCurrentIndex(3);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(combo, &enter);
    QApplication::processEvents();
    EXPECT_EQ(q->FieldByName("PRO_ICMTIP").AsString(), "3");
    EXPECT_EQ(CampoAtual(g), "PRO_PERIPI");
    // Enter on a cell not being edited moves too.
    QApplication::sendEvent(g, &enter);
    EXPECT_EQ(CampoAtual(g), "PRO_REDICM");

    // The ST flag is a tick: "T" checked, "F" not.
    EXPECT_TRUE(g->model()->flags(Celula(g, "FLGSUB")) & Qt::ItemIsUserCheckable);
    g->model()->setData(Celula(g, "FLGSUB"), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(q->FieldByName("FLGSUB").AsString(), "T");
    g->model()->setData(Celula(g, "FLGSUB"), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(q->FieldByName("FLGSUB").AsString(), "F");
    q->Post();

    // The reference's button opens the grade search with the goods filter.
    QWidget* ref = Edita(g, "REFPRO");
    ASSERT_TRUE(ref);
    auto* botao = ref->parentWidget()->findChild<QToolButton*>(QStringLiteral("botao"));
    ASSERT_TRUE(botao);
    botao->click();
    EXPECT_EQ(buscas, 1);
    EXPECT_TRUE(filtro.excluiServicos);
    EXPECT_FALSE(filtro.somenteServicos);
    EXPECT_EQ(q->FieldByName("REFPRO").AsString(), "B-200");
    EXPECT_EQ(q->FieldByName("DESMAT").AsString(), "MEIA ESPORTIVA");

    // The reasons open read-only in their own window.
    QString titulo, texto;
    bool somenteLeitura = false;
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_TRUE(w);
        titulo = w->windowTitle();
        auto* mm = w->findChild<QPlainTextEdit*>();
        ASSERT_TRUE(mm);
        texto = mm->toPlainText();
        somenteLeitura = mm->isReadOnly();
        static_cast<QDialog*>(w)->reject();
    });
    const QModelIndex motivo = Celula(g, "MOTIVO");
    g->setCurrentIndex(motivo);
    emit g->doubleClicked(motivo);
    EXPECT_EQ(titulo, "Motivo da Inconsistência");
    EXPECT_EQ(texto, q->FieldByName("MOTIVO").AsString().replace("\r\n", "\n"));
    EXPECT_FALSE(texto.isEmpty());
    EXPECT_TRUE(somenteLeitura);

    // Without permission 397 only the reference can be changed.
    m_frame->LiberaXML();
    DefinePermissoesSessao(QString());
    RecriaFrame();
    ASSERT_EQ(m_frame->CarregaXML(1, true, ArquivoTeste("nfe400_nfeproc.xml")), 0);
    g = m_frame->grItens;
    EXPECT_TRUE(g->model()->flags(Celula(g, "REFPRO")) & Qt::ItemIsEditable);
    for (const char* campo : {"PRO_ICMTIP", "PRO_PERIPI", "PRO_ORIPRO", "XML_PERICM", "PRO_BASICM"})
        EXPECT_FALSE(g->model()->flags(Celula(g, campo)) & Qt::ItemIsEditable) << campo;
    EXPECT_FALSE(g->model()->flags(Celula(g, "FLGSUB")) & Qt::ItemIsUserCheckable);
}
