// The checks of an imported NF-e, driven through the import frame in a host widget
// offscreen against the real server: parties by import kind, every product-matching
// route, the item rows and their reasons, a reference typed in the grid, the company's
// tax view recalculated by the real tax engine and stored on confirmation, and the
// replacement-cost tolerance with a supervisor's authorisation.
#include "ZVCGrade.h"
#include "ZVDIMNFE.h"
#include "ZVFIMNFE.h"
#include "ZVFckaut.h"
#include "ZVTestDb.h"
#include "ZVTesteNFe.h"
#include "ZVFLCGRA.h"
#include "ZVUConferenciaNFe.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "ZVUProdutoServico.h"
#include "ZVUSessao.h"
#include "ZVUXMLItemNFe.h"
#include "ZVUXMLNFe.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

namespace {
// The supplier-tax rows the confirmation writes (the demo keeps rows of its own for the boot
// BT992, product 010501, which no note here names).
const QString kIfoDaNota = QStringLiteral("SELECT COUNT(*) FROM ZV_IFO WHERE CODMAT <> '010501'");

const QString Quebra = QStringLiteral("\r\n");

QString PropriaMercadoria(const QString& codigo) { return NotaPropriaMercadoria(codigo); }

QString Compra(const QString& codigo1, const QString& ean1 = QStringLiteral("7891000315507"),
               const QString& codigo2 = QStringLiteral("B-200"))
{
    QString t = TextoTeste("nfe400_nfeproc.xml");
    t = TrocaElemento(t, "<det nItem=\"1\">", "cProd", codigo1);
    t = TrocaElemento(t, "<det nItem=\"1\">", "cEAN", ean1);
    return TrocaElemento(t, "<det nItem=\"2\">", "cProd", codigo2);
}

QString Permissoes(std::initializer_list<int> numeros)
{
    QString p(1000, QLatin1Char('N'));
    for (int n : numeros)
        p[n - 1] = QLatin1Char('S');
    return p;
}

class ConferenciaNFe : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        FilialAtual = QStringLiteral("003");
        FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  2");
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            m_mensagens.append(m);
            return m.tipo == 3 ? m_respostaPergunta : int(idOK);
        });
        m_host = std::make_unique<QWidget>();
        new QVBoxLayout(m_host.get());
        m_host->resize(1000, 500);
        m_host->show();
        CriaFrame({});
    }
    void TearDown() override
    {
        m_frame->LiberaXML();
        m_host.reset();
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        DefinePermissoesSessao(QString());
        if (frmAutoriza)
            frmAutoriza->AoMostrar = nullptr;
    }
    // A frame for a user holding these permissions (read at creation).
    void CriaFrame(std::initializer_list<int> permissoes)
    {
        DefinePermissoesSessao(Permissoes(permissoes));
        delete m_frame;
        m_frame = new TfrmImpNFE(m_host.get(), Conexao());
        m_host->layout()->addWidget(m_frame);
    }
    int Carrega(int tipo, bool conferir, const QString& texto)
    {
        return m_frame->CarregaXML(tipo, conferir, GravaTemporario(texto));
    }
    TZQuery* Itens() { return m_frame->dmImpNFE->qr_Item; }
    QString Campo(const char* campo) { return Itens()->FieldByName(QLatin1String(campo)).AsString(); }
    Currency Valor(const char* campo) { return Itens()->FieldByName(QLatin1String(campo)).AsCurrency(); }
    bool VaiParaItem(int posicao) { return Itens()->Locate(QStringLiteral("NUMITE"), QString::number(posicao)); }
    TProdutoServico& Produto(int posicao) { return *m_frame->ObtemXMLNFe()->Itens.Item(posicao - 1)->ProdutoServico; }
    void Executa(const QString& sql) { Conexao()->ExecSQL(sql); }
    QModelIndex Celula(const QString& campo)
    {
        TZGrade* g = m_frame->grItens;
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            const int k = g->Modelo()->CampoDaColuna(c);
            if (k >= 0 && g->DataSet()->Fields(k).FieldName().compare(campo, Qt::CaseInsensitive) == 0)
                return g->model()->index(Itens()->RecNo() - 1, c);
        }
        ADD_FAILURE() << campo.toStdString();
        return QModelIndex();
    }
    // Types into a cell as a person does and leaves it with Enter.
    void Digita(const QString& campo, const QString& texto)
    {
        TZGrade* g = m_frame->grItens;
        const QModelIndex i = Celula(campo);
        g->setFocus();
        g->setCurrentIndex(i);
        g->edit(i);
        QApplication::processEvents();
        QWidget* editor = g->indexWidget(i);
        auto* linha = qobject_cast<QLineEdit*>(editor);
        if (!linha && editor)
            linha = editor->findChild<QLineEdit*>();
        ASSERT_TRUE(linha) << campo.toStdString();
        linha->setText(texto);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(linha, &enter);
        // The grid commits after the key, and the frame reacts after the commit.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    QStringList Mensagens() const
    {
        QStringList r;
        for (const auto& m : m_mensagens)
            r << m.mensagem;
        return r;
    }

    std::unique_ptr<QWidget> m_host;
    TfrmImpNFE* m_frame = nullptr;
    QList<TMensagemMostrada> m_mensagens;
    int m_respostaPergunta = idYes;
};

} // namespace

// The reasons of a row, one per line.
TEST(MotivosNFe, AdicionaERemove)
{
    const QString a = "Produto não encontrado.", b = "Divergência do cálculo dos impostos.";
    EXPECT_EQ(AdicionaMotivoTexto("", a), a);
    EXPECT_EQ(AdicionaMotivoTexto("  ", a), a);
    EXPECT_EQ(AdicionaMotivoTexto(a, b), a + Quebra + b);
    EXPECT_EQ(AdicionaMotivoTexto(a + Quebra + b, a), a + Quebra + b);
    struct Caso {
        QString motivo, texto, resultado;
    };
    const Caso casos[] = {
        {a + Quebra + b, a, b},
        {a + Quebra + b, b, a},
        {a, a, ""},
        {a, b, a},
        {"x" + Quebra + a + Quebra + "y", a, "x" + Quebra + "y"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(RemoveMotivoTexto(c.motivo, c.texto), c.resultado) << c.motivo.toStdString();
}

// The unit cost a note implies, and the tolerance against the price table's cost.
TEST(CustoReposicaoNFe, CalculoETolerancia)
{
    TXMLNFe nota;
    nota.ValorProdutos = C("100");
    auto* item = new TXMLItemNFe;
    nota.Itens.Adiciona(item);
    item->NFe = &nota;
    item->Quantidade = C("10");
    item->ValorProduto = C("100");
    item->ValorICMS = C("18");
    item->ValorPIS = C("1.65");
    item->ValorCOFINS = C("7.60");
    item->ValorFrete = C("30"); // never in the cost
    nota.ValorFrete = C("30");
    item->TipoICMS = "0";
    // 10 - 1.8 - 0.165 - 0.76
    CalculaCustoReposicaoItem(*item, false);
    EXPECT_EQ(item->CustoReposicaoCalculado, C("7.275"));
    // Presumed profit keeps PIS and COFINS; ST replaces the ICMS for a "Substituído" item.
    CalculaCustoReposicaoItem(*item, true);
    EXPECT_EQ(item->CustoReposicaoCalculado, C("8.2"));
    item->TipoICMS = "3";
    item->ValorICMSST = C("5");
    CalculaCustoReposicaoItem(*item, true);
    EXPECT_EQ(item->CustoReposicaoCalculado, C("10.5"));
    // Quantity 0: per one unit. IPI from the rate; insurance, other expenses and the
    // note's discount by the item's weight (value with IPI over products + IPI).
    item->Quantidade = C("0");
    item->TipoICMS = "0";
    item->ValorICMS = C("0");
    item->AliquotaIPI = C("10");
    nota.ValorIPI = C("10");
    nota.ValorSeguro = C("11");
    nota.ValorOutrasDespesas = C("22");
    nota.ValorDesconto = C("33");
    CalculaCustoReposicaoItem(*item, true);
    EXPECT_EQ(item->CustoReposicaoCalculado, C("110")); // 100 + 10 + 11 + 22 - 33
    EXPECT_EQ(item->DiferencaValorReposicao, C("0"));    // no price-table cost

    struct Caso {
        const char *vlrtol, *pertol, *preco, *custo;
        bool propria, dentro;
    };
    const Caso casos[] = {
        {"0.50", "10", "10.00", "10.60", false, false}, // the value tolerance decides
        {"0", "5", "10.00", "10.50", false, true},      // exactly -5 %
        {"0", "5", "10.00", "10.51", false, false},
        {"0", "0", "10.00", "99", false, true},         // no tolerance, no limit
        {"0.50", "0", "10.00", "9.50", false, true},
        {"0.50", "0", "10.00", "10.60", true, true},     // own NF-e
        {"0.50", "0", "0", "10.60", false, true},        // no price-table cost
    };
    for (const Caso& c : casos) {
        ZeraCustoReposicaoItem(*item);
        item->ToleranciaValorReposicao = C(c.vlrtol);
        item->ToleranciaPercentualReposicao = C(c.pertol);
        item->CustoReposicaoPreco = C(c.preco);
        item->CustoReposicaoCalculado = C(c.custo);
        if (item->CustoReposicaoPreco > Currency(0)) {
            item->DiferencaValorReposicao = item->CustoReposicaoPreco - item->CustoReposicaoCalculado;
            item->DiferencaPercentualReposicao = item->DiferencaValorReposicao * Currency(100) / item->CustoReposicaoPreco;
        }
        EXPECT_EQ(CustoReposicaoDentroTolerancia(*item, c.propria), c.dentro) << c.custo << " " << c.vlrtol;
    }
}

// Every matching route on the real server, by import kind.
TEST_F(ConferenciaNFe, RotasDeCorrespondencia)
{
    // An issuer that is a branch of the company (partner code 0), for the point-of-sale route.
    // (The demo data may already hold the branch's own row: it takes this document.)
    Executa("INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NUMDOC) VALUES "
            "('002', '     0', 'LOJA', 'CENTRO', '30123456000172') "
            "ON CONFLICT (FILCLI, CODCLI) DO UPDATE SET NOMCLI = EXCLUDED.NOMCLI, ULTNOM = EXCLUDED.ULTNOM, "
            "NUMDOC = EXCLUDED.NUMDOC");
    Executa("INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR) VALUES ('002', '     0', 'F') ON CONFLICT DO NOTHING");
    const QString deFilial = TrocaElemento(Compra("001000101-1-2", ""), "<emit>", "CNPJ", "30123456000172");
    struct Caso {
        const char* nome;
        int tipo;
        QString texto;
        bool achou;
        const char *referencia, *codmat;
        int cor, tamanho;
    };
    const Caso casos[] = {
        {"referência do fornecedor", 1, Compra("A-100"), true, "A-100", "000101", 1, 1},
        {"código de barras extra", 1, Compra("ZZ-1"), true, "7891000315507", "000102", 0, 0},
        {"referência da grade", 1, Compra("B-200", ""), true, "B-200", "000103", 0, 0},
        {"código com apóstrofo", 1, Compra("O'B-1' OR '1'='1", ""), false, "", "", 0, 0},
        {"referência do PDV de outro fornecedor", 1, Compra("001000101-1-2", ""), false, "", "", 0, 0},
        {"referência básica numa compra", 1, Compra("CMB", ""), false, "", "", 0, 0},
        {"serviço para mercadoria", 1, Compra("SRV-1", ""), false, "", "", 0, 0},
        {"referência do PDV de uma filial", 1, deFilial, true, "CAM-AZ-M", "000101", 1, 2},
        {"própria: referência básica de três itens", 0, PropriaMercadoria("CMB"), true, "CMB", "000101", -9, -9},
        {"própria: código do produto", 0, PropriaMercadoria("000101"), true, "000101", "000101", -9, -9},
        {"própria: referência básica de um item", 0, PropriaMercadoria("BNB"), true, "BNB", "000102", 0, 0},
        {"própria: referência do PDV", 0, PropriaMercadoria("001000101-2-1"), true, "001000101-2-1", "000101", 2, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        m_mensagens.clear();
        EXPECT_EQ(Carrega(c.tipo, true, c.texto), 0);
        EXPECT_TRUE(m_mensagens.isEmpty()) << Mensagens().join("|").toStdString();
        ASSERT_TRUE(m_frame->ObtemXMLNFe());
        const TProdutoServico& p = Produto(1);
        EXPECT_EQ(p.Referencia, c.referencia);
        EXPECT_EQ(p.CodigoMaterial, c.codmat);
        if (c.achou) {
            EXPECT_EQ(p.CodigoCor, c.cor);
            EXPECT_EQ(p.CodigoTamanho, c.tamanho);
        }
        ASSERT_TRUE(VaiParaItem(1));
        EXPECT_EQ(Campo("REFPRO"), c.referencia);
        EXPECT_EQ(Campo("CODMAT"), c.codmat);
        EXPECT_EQ(Campo("MOTIVO").contains("Produto não encontrado."), !c.achou);
        m_frame->LiberaXML();
    }
}

// Parties by import kind, the rows of the first load and the re-validation of the OK button.
TEST_F(ConferenciaNFe, PartesEItens)
{
    // Everything registered and matched, no check asked: taken at once.
    EXPECT_EQ(Carrega(1, false, Compra("A-100")), 2);
    EXPECT_TRUE(m_mensagens.isEmpty()) << Mensagens().join("|").toStdString();
    EXPECT_FALSE(Itens()->Active());
    m_frame->LiberaXML();

    // With the check asked every item has a row.
    EXPECT_EQ(Carrega(1, true, Compra("A-100")), 0);
    EXPECT_EQ(Itens()->RecordCount(), 2);
    ASSERT_TRUE(VaiParaItem(1));
    EXPECT_EQ(Campo("TIPO"), "Produto");
    EXPECT_EQ(Campo("XML_NUMITE"), "1");
    EXPECT_EQ(Campo("CODIGO"), "A-100");
    EXPECT_EQ(Campo("EAN"), "7891000315507");
    EXPECT_EQ(Campo("DESCRICAO"), "PARAFUSO SEXTAVADO 10MM");
    EXPECT_EQ(Campo("NCM"), "73181500");
    EXPECT_EQ(Campo("DESMAT"), "CAMISETA BASICA");
    EXPECT_EQ(Campo("REFBAS"), "CMB");
    EXPECT_EQ(Campo("UNIDADECOMERCIAL"), "CX");
    EXPECT_EQ(Valor("QTDMOV"), C("10"));
    EXPECT_EQ(Valor("XML_PERICM"), C("18"));
    EXPECT_EQ(Valor("XML_PERIPI"), C("5"));
    EXPECT_EQ(Campo("XML_ICMTIP"), "0");
    EXPECT_EQ(Campo("XML_ORIPRO"), "1");
    EXPECT_TRUE(Campo("MOTIVO").contains("Primeira compra para este produto/fornecedor."));
    EXPECT_TRUE(m_frame->ValidaXML()); // OK: nothing left to fix
    m_frame->LiberaXML();

    // An unregistered supplier: its row on the Emitente tab, reported by every OK.
    EXPECT_EQ(Carrega(1, false, TrocaElemento(Compra("A-100"), "<emit>", "CNPJ", "99888777000166")), 0);
    TZQuery* emitente = m_frame->dmImpNFE->qr_Emitente;
    ASSERT_EQ(emitente->RecordCount(), 1);
    EXPECT_EQ(emitente->FieldByName("MOTIVO").AsString(), "Este CNPJ não está cadastrado para nenhum Fornecedor.");
    EXPECT_EQ(emitente->FieldByName("CNPJ").AsString(), "99888777000166");
    EXPECT_EQ(emitente->FieldByName("CEP").AsString(), "01310100");
    EXPECT_EQ(emitente->FieldByName("MUNICIPIO").AsString(), "3550308");
    EXPECT_EQ(m_frame->pcConferencia->currentWidget(), m_frame->tsEmitente);
    m_mensagens.clear();
    EXPECT_FALSE(m_frame->ValidaXML());
    ASSERT_EQ(m_mensagens.size(), 1);
    EXPECT_EQ(m_mensagens[0].mensagem,
              "Erro(s) encontrado(s): " + Quebra + " - O CNPJ deste fornecedor não está cadastrado no sistema." + Quebra);
    EXPECT_EQ(m_mensagens[0].titulo, "Aviso");
    EXPECT_EQ(m_mensagens[0].tipo, 2);
    m_frame->LiberaXML();

    // A supplier known by one of its addresses' CNPJ is registered; the branch's CNPJ
    // typed with punctuation is compared by its digits.
    EXPECT_EQ(Carrega(1, false, TrocaElemento(Compra("ZZ-1", "", "ZZ-2"), "<emit>", "CNPJ", "71020304000169")), 0);
    EXPECT_EQ(m_frame->dmImpNFE->qr_Emitente->RecordCount(), 0);
    EXPECT_EQ(m_frame->dmImpNFE->qr_Destinatario->RecordCount(), 0);
    EXPECT_EQ(Itens()->RecordCount(), 2); // two unmatched items
    m_frame->LiberaXML();

    // Own NF-e to an unknown customer; a note of services only is refused.
    EXPECT_EQ(Carrega(0, false, TrocaElemento(PropriaMercadoria("BNB"), "<dest>", "CNPJ", "55444333000122")), 0);
    ASSERT_EQ(m_frame->dmImpNFE->qr_Destinatario->RecordCount(), 1);
    EXPECT_EQ(m_frame->dmImpNFE->qr_Destinatario->FieldByName("MOTIVO").AsString(),
              "Este CNPJ/CPF não está cadastrado para nenhum Cliente.");
    m_frame->LiberaXML();
    m_mensagens.clear();
    EXPECT_EQ(m_frame->CarregaXML(0, false, ArquivoTeste("nfe310_propria.xml")), 1);
    ASSERT_EQ(m_mensagens.size(), 1);
    EXPECT_EQ(m_mensagens[0].mensagem,
              "Não é permitido importar NFe somente com serviço(s). Esta NF deve ser lançada manualmente.");
    EXPECT_EQ(m_mensagens[0].titulo, "Aviso: Importar NFe");
    m_frame->LiberaXML();

    // Two items on the same reference: a third row "Item Duplicado", and the OK does not pass
    // over it as an unmatched item.
    EXPECT_EQ(Carrega(1, true, Compra("A-100", "", "A-100")), 0);
    EXPECT_EQ(Itens()->RecordCount(), 3);
    Itens()->Last();
    EXPECT_EQ(Campo("REFPRO"), "A-100");
    EXPECT_EQ(Campo("MOTIVO"), "Item Duplicado");
    m_mensagens.clear();
    EXPECT_TRUE(m_frame->ValidaXML());
    EXPECT_TRUE(m_mensagens.isEmpty());
}

// An unmatched item fixed by typing its reference in the grid; the OK re-validation passes.
TEST_F(ConferenciaNFe, ReferenciaDigitadaNaGrade)
{
    // The sock priced in the table the grade search lists.
    Executa("INSERT INTO ZV_PRE (FILPRE, CODPRE, FILMAT, CODMAT, CODCOR, CODTAM, PRECOV) VALUES "
            "('001', 1, '001', '000103', 0, 0, 19.90)");
    EXPECT_EQ(Carrega(1, false, Compra("A-100", "", "ZZ-9")), 0);
    ASSERT_EQ(Itens()->RecordCount(), 1);
    EXPECT_EQ(Campo("NUMITE"), "2");
    EXPECT_TRUE(Campo("MOTIVO").startsWith("Produto não encontrado."));
    m_mensagens.clear();
    EXPECT_FALSE(m_frame->ValidaXML());
    ASSERT_EQ(m_mensagens.size(), 1);
    EXPECT_TRUE(m_mensagens[0].mensagem.contains(" - Produto não encontrado: Item número 2."));

    // A reference that matches nothing opens the grade search with the typed key; the
    // reference chosen there ties the item.
    int buscas = 0;
    TFiltroGrade filtro;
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
    Digita("REFPRO", "MEIA");
    EXPECT_EQ(buscas, 1);
    EXPECT_TRUE(filtro.excluiServicos);
    EXPECT_FALSE(filtro.somenteServicos);
    EXPECT_EQ(Campo("REFPRO"), "B-200");
    EXPECT_EQ(Campo("DESMAT"), "MEIA ESPORTIVA");
    EXPECT_FALSE(Campo("MOTIVO").contains("Produto não encontrado."));
    EXPECT_EQ(Produto(2).CodigoMaterial, "000103");
    EXPECT_EQ(Produto(2).Referencia, "B-200");

    // Cleared again: unmatched, its product forgotten.
    Digita("REFPRO", "");
    EXPECT_TRUE(Campo("MOTIVO").contains("Produto não encontrado."));
    EXPECT_EQ(Campo("DESMAT"), "");
    EXPECT_EQ(Produto(2).Referencia, "");
    EXPECT_EQ(Produto(2).CodigoMaterial, "");

    // Typed right: the OK passes and the host confirms.
    Digita("REFPRO", "7895550001118");
    EXPECT_EQ(Campo("DESMAT"), "MEIA ESPORTIVA");
    m_mensagens.clear();
    EXPECT_TRUE(m_frame->ValidaXML());
    EXPECT_TRUE(m_mensagens.isEmpty()) << Mensagens().join("|").toStdString();
    m_frame->ConfirmaImportacao();
    EXPECT_EQ(Conexao()->ExecSQLScalar(kIfoDaNota).toInt(), 0); // no permission 397
    EXPECT_EQ(m_frame->ObtemXMLNFe()->Itens.Item(1)->ProdutoServico->Referencia, "7895550001118");
}

// A service item (its ISSQN group) keeps being a service when its reference is typed: the
// row's kind is read back as written ("Serviço"), so the reason and the search are the
// service's.
TEST_F(ConferenciaNFe, ReferenciaDigitadaNumServico)
{
    QString texto = Compra("A-100", "", "ZZ-9");
    const int fim = texto.indexOf("</imposto>", texto.indexOf("<det nItem=\"2\">"));
    ASSERT_GT(fim, 0);
    texto.insert(fim, "<ISSQN><vBC>50.00</vBC><vAliq>5.00</vAliq><vISSQN>2.50</vISSQN><cSitTrib>N</cSitTrib></ISSQN>");
    EXPECT_EQ(Carrega(1, false, texto), 0);
    ASSERT_TRUE(VaiParaItem(2));
    EXPECT_EQ(Campo("TIPO"), "Serviço");
    EXPECT_TRUE(Campo("MOTIVO").contains("Serviço não encontrado.")) << Campo("MOTIVO").toStdString();

    TFiltroGrade filtro;
    int buscas = 0;
    DefineRoteiroPesquisas([&](TfrmAchaBase& d) {
        if (auto* busca = qobject_cast<TfrmAchaGra*>(&d))
            filtro = busca->Filtro();
        ++buscas;
    });
    Digita("REFPRO", "NADA-1");
    EXPECT_EQ(buscas, 1);
    EXPECT_TRUE(filtro.somenteServicos);
    EXPECT_FALSE(filtro.excluiServicos);
    EXPECT_TRUE(Campo("MOTIVO").contains("Serviço não encontrado.")) << Campo("MOTIVO").toStdString();
    EXPECT_FALSE(Campo("MOTIVO").contains("Produto não encontrado.")) << Campo("MOTIVO").toStdString();
}

// With permission 397 the company's view is editable: a changed rate is recalculated by
// the tax engine, the cells recoloured, and OK stores the view in ZV_IFO.
TEST_F(ConferenciaNFe, VisaoDaEmpresaComPermissao397)
{
    CriaFrame({397});
    EXPECT_EQ(Carrega(1, true, Compra("A-100")), 0);
    ASSERT_TRUE(VaiParaItem(1));
    // First purchase: the note's figures, recalculated.
    EXPECT_EQ(Valor("PRO_PERIPI"), C("5"));
    EXPECT_EQ(Valor("PRO_PERICM"), C("18"));
    EXPECT_EQ(Campo("UF_ORI"), "SP");
    EXPECT_EQ(Campo("FLGSUB"), "F");
    EXPECT_EQ(Campo("PRO_ICMTIP"), "0");
    EXPECT_EQ(Campo("PRO_ORIPRO"), "1");
    const Currency ipiAntes = Valor("PRO_VLRIPI");
    EXPECT_GT(ipiAntes, C("0"));
    TZGrade* g = m_frame->grItens;
    EXPECT_TRUE(g->model()->flags(Celula("PRO_PERIPI")) & Qt::ItemIsEditable);

    Digita("PRO_PERIPI", "10");
    ASSERT_TRUE(VaiParaItem(1));
    EXPECT_EQ(Valor("PRO_PERIPI"), C("10"));
    EXPECT_GT(Valor("PRO_VLRIPI"), ipiAntes);
    EXPECT_TRUE(Campo("MOTIVO").contains("Divergência do cálculo dos impostos."));
    EXPECT_EQ(g->model()->data(Celula("PRO_PERIPI"), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 176));
    EXPECT_EQ(g->model()->data(Celula("PRO_ICMTIP"), Qt::BackgroundRole).value<QColor>(), QColor(198, 255, 198));

    EXPECT_TRUE(m_frame->ValidaXML());
    m_frame->ConfirmaImportacao();
    EXPECT_EQ(Conexao()->ExecSQLScalar(kIfoDaNota).toInt(), 2);
    const QString linha = Conexao()
                              ->ExecSQLScalar("SELECT CODFIL || '|' || TRIM(SEQUEN) || '|' || FILFOR || CODFOR || '|' "
                                              "|| UF_ORI || '|' || PERIPI || '|' || PERICM_INT_DEST || '|' "
                                              "|| PERICM_INT_ORIG || '|' || ICMTIP || '|' || ORIPRO || '|' || FLGSUB "
                                              "FROM ZV_IFO WHERE CODMAT = '000101'")
                              .toString();
    EXPECT_TRUE(linha.contains(QRegularExpression("^003\\|\\d+\\|001   401\\|SP\\|10\\.0+\\|18\\.0+\\|18\\.0+\\|0\\|1\\|F$")))
        << linha.toStdString();
    m_frame->LiberaXML();

    // The next note of this supplier takes the stored view: no first-purchase reason.
    EXPECT_EQ(Carrega(1, true, Compra("A-100")), 0);
    ASSERT_TRUE(VaiParaItem(1));
    EXPECT_EQ(Valor("PRO_PERIPI"), C("10"));
    EXPECT_FALSE(Campo("MOTIVO").contains("Primeira compra"));
    m_frame->ConfirmaImportacao();
    EXPECT_EQ(Conexao()->ExecSQLScalar(kIfoDaNota).toInt(), 2);

    // Without the permission the view is read-only.
    m_frame->LiberaXML();
    CriaFrame({});
    EXPECT_EQ(Carrega(1, true, Compra("A-100")), 0);
    ASSERT_TRUE(VaiParaItem(1));
    EXPECT_FALSE(m_frame->grItens->model()->flags(Celula("PRO_PERIPI")) & Qt::ItemIsEditable);
}

// The ST margin of an own NF-e's item by the state it comes from.
TEST_F(ConferenciaNFe, MargemST)
{
    TProdutoServico p;
    p.FilialMaterial = "001";
    p.CodigoMaterial = "000101";
    struct Caso {
        const char* uf;
        const char* aliquota;
        const char* margem;
    };
    const Caso casos[] = {{"SP", "12", "50"}, {"SP", "7", "55"}, {"SP", "4", "60"}, {"SP", "18", "40"}, {"PR", "12", "40"}};
    for (const Caso& c : casos)
        EXPECT_EQ(m_frame->ObtemMVA(p, c.uf, C(c.aliquota)), C(c.margem)) << c.uf << c.aliquota;
    p.CodigoMaterial = "000102";
    EXPECT_EQ(m_frame->ObtemMVA(p, "SP", C("12")), C("0"));
}

// An item beyond the tolerance keeps the note for the user; its OK asks, and a supervisor
// authorises with permission 381.
TEST_F(ConferenciaNFe, CustoForaDaTolerancia)
{
    Executa("UPDATE ZV_GRA SET VLRTOLREP = 0.50 WHERE CODMAT = '000101' AND CODCOR = 1 AND CODTAM = 1");
    Executa("INSERT INTO ZV_PRE (FILPRE, CODPRE, FILMAT, CODMAT, CODCOR, CODTAM, PRECOV, CUSREP) VALUES "
            "('001', 1, '001', '000101', 1, 1, 19.90, 10.00)");
    EXPECT_EQ(Carrega(1, false, Compra("A-100")), 0);
    ASSERT_EQ(Itens()->RecordCount(), 1);
    EXPECT_TRUE(Campo("MOTIVO").contains("Custo de reposição atual excedeu a margem de tolerância cadastrada."));
    EXPECT_EQ(Valor("PRE_CUSREP"), C("10"));
    EXPECT_EQ(Valor("GRA_VLRTOLREP"), C("0.5"));
    EXPECT_EQ(Valor("VLRDIFREP"), C("10") - Valor("CUSREP"));

    // No: the check fails.
    m_respostaPergunta = idNo;
    m_mensagens.clear();
    EXPECT_FALSE(m_frame->ValidaXML());
    ASSERT_EQ(m_mensagens.size(), 1);
    EXPECT_EQ(m_mensagens[0].tipo, 3);
    EXPECT_EQ(m_mensagens[0].mensagem,
              "Os custos de reposição atual excedeu a margem de tolerância cadastrada." + Quebra
                  + "As diferenças podem ser autorizadas mediante permissão " + Quebra
                  + "381 - \"Autorizar margem de tolerância para custo de reposição\"." + Quebra
                  + "Deseja prosseguir com as inconsistências abaixo?" + Quebra
                  + "Custos de reposição do Item número 1 excedeu a margem de tolerância cadastrada." + Quebra);

    // Yes: a supervisor authorises in the real dialog.
    m_respostaPergunta = idYes;
    CriaFrmAutoriza()->AoMostrar = [](TfrmAutoriza& f) {
        f.edNome->setText("GERENTE");
        f.edSenha->setText("Tarvix25");
        f.btnOk->click();
    };
    EXPECT_TRUE(m_frame->ValidaXML());
    EXPECT_EQ(m_frame->FilialAutorizador, "001");
    EXPECT_EQ(m_frame->CodigoAutorizador.trimmed(), "1");
    // The reason stays on the row.
    ASSERT_TRUE(VaiParaItem(1));
    EXPECT_TRUE(Campo("MOTIVO").contains("Custo de reposição atual excedeu"));

    // A user holding 381 is never asked.
    m_frame->LiberaXML();
    CriaFrame({381});
    EXPECT_EQ(Carrega(1, false, Compra("A-100")), 0);
    m_mensagens.clear();
    EXPECT_TRUE(m_frame->ValidaXML());
    EXPECT_TRUE(m_mensagens.isEmpty());
}
