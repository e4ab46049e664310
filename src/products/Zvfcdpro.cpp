#include "Zvfcdpro.h"

#include "ZVFCRTCAD.h"
#include "ZVCGrade.h"
#include "ZVCRecordView.h"
#include "ZVDCDPRO.h"
#include "ZVNavegadorDescricao.h"
#include "ZVFLCGRA.h"
#include "ZVFLCPAR.h"
#include "ZVFLCPRO.h"
#include "ZVUCodigos.h"
#include "ZVUConcorrencia.h"
#include "ZVUDataSet.h"
#include "ZVUDicionario.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUFuncoesTela.h"
#include "ZVUIniLocal.h"
#include "ZVUMascaraCampo.h"
#include "ZVUMensagem.h"
#include "ZVUProduto.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUValidaProduto.h"
#include "ZVUZelvarException.h"
#include "ZvfcdproComum.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

TfrmProduto* frmProduto = nullptr;

static TRegistraJanela s_registro("frmProduto", [](QWidget* pai) -> QWidget* { return new TfrmProduto(pai); });

namespace {
TAtualizacaoSimulacaoCompra& AtualizacaoSimulacaoCompra()
{
    static TAtualizacaoSimulacaoCompra atualizacao;
    return atualizacao;
}
TFormacaoPrecoSimulacao& FormacaoPrecoSimulacao()
{
    static TFormacaoPrecoSimulacao formacao;
    return formacao;
}

const QString SecaoIni = QStringLiteral("PRODUTOS");
const QString ChaveOcultar = QStringLiteral("OcultarGrade");
// Kept between openings of the window, as the program remembers it.
bool s_ocultarGrade = false;

QString Upper(const QString& t) { return t.toUpper(); }

// The configured location mask on the grade's location and the three stock locations; a
// mask they cannot take is dropped (the stock locations take it all three or none).
void AplicaMascaraLocalizacao(TdmProduto& dm, const QString& mascara)
{
    if (TZField* f = dm.Grade->FindField(QStringLiteral("LOCALI")))
        DefineMascaraEdicao(*f, mascara);
    const QStringList locais{QStringLiteral("LOCAL1"), QStringLiteral("LOCAL2"), QStringLiteral("LOCAL3")};
    bool aceita = true;
    for (const QString& c : locais)
        if (TZField* f = dm.qr_Estoque->FindField(c))
            aceita = DefineMascaraEdicao(*f, mascara) && aceita;
    if (!aceita)
        for (const QString& c : locais)
            if (TZField* f = dm.qr_Estoque->FindField(c))
                DefineMascaraEdicao(*f, QString());
}

// A grid over `ds` on a new page `aba` of `tabs`.
void grade(TZGrade*& g, const char* nome, TZQuery* ds, QWidget*& aba, const char* nomeAba, QTabWidget* tabs,
           const QString& titulo)
{
    aba = new QWidget(tabs);
    aba->setObjectName(QString::fromLatin1(nomeAba));
    auto* l = new QVBoxLayout(aba);
    g = new TZGrade(aba);
    g->setObjectName(QString::fromLatin1(nome));
    g->SetDataSet(ds);
    l->addWidget(g);
    tabs->addTab(aba, titulo);
}
} // namespace

void DefineFormacaoPrecoSimulacao(TFormacaoPrecoSimulacao formacao) { FormacaoPrecoSimulacao() = std::move(formacao); }
void DefineAtualizacaoSimulacaoCompra(TAtualizacaoSimulacaoCompra atualizacao)
{
    AtualizacaoSimulacaoCompra() = std::move(atualizacao);
}

TfrmProduto::TfrmProduto(QWidget* pai, TdmProduto* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmProduto())
{
    setObjectName(QStringLiteral("frmProduto"));
    setWindowTitle(QStringLiteral("Cadastro de Produtos"));
    setAttribute(Qt::WA_DeleteOnClose);
    frmProduto = this;
    MontaTela();
    Criacao();
}

TfrmProduto::~TfrmProduto()
{
    if (frmProduto == this)
        frmProduto = nullptr;
}

void TfrmProduto::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(MontaBarraBotoes());

    QVBoxLayout* principal = MontaIdentificacao(raiz);
    MontaPaginasProduto();
    MontaPaginasGrade();
    MontaPaginaItens(tsItens);
    MontaPaginaPrecos();
    MontaPaginasFornecedores();
    MontaPaginaEstoque();
    MontaPaginaRefVenda();
    MontaPaginasComposicao();
    MontaPaginasImpostos();
    MontaCabecalho();
    principal->addWidget(pcGeral);
    // The window's keys and the numeric typing limit, whichever control has the focus.
    for (QComboBox* c : findChildren<QComboBox*>())
        c->installEventFilter(this);
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->installEventFilter(this);
    // The code takes digits only (blanks stand for the digits not typed).
    EditCodigo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,5}")), EditCodigo));
    raiz->addWidget(pnPrincipal);

    LigaEventosTela();
}

// The buttons along the top and the save menu.
QHBoxLayout* TfrmProduto::MontaBarraBotoes()
{
    auto* barra = new QHBoxLayout;
    const auto botao = [&](QPushButton*& b, const char* nome, const QString& texto, const QString& dica) {
        b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        barra->addWidget(b);
    };
    botao(btNovo, "btNovo", QStringLiteral("&Novo"), QStringLiteral("Novo registro. Via teclado use F10"));
    botao(btBusca, "btBusca", QStringLiteral("&Produto"), QStringLiteral("Buscar produto por ordem alfabética. Via teclado use F4"));
    botao(btAcha, "btAcha", QStringLiteral("&Grade"), QStringLiteral("Buscar grade por ordem alfabética. Via teclado use Shift + F4"));
    botao(sbGerarSug, "sbGerarSug", QStringLiteral("&Sugere"), QStringLiteral("Gerar tabela de sugestão de venda"));
    botao(bt_Duplicar, "bt_Duplicar", QStringLiteral("D&uplicar"), QString());
    botao(btDesfaz, "btDesfaz", QStringLiteral("&Desfaz"), QStringLiteral("Cancelar edição do registro. Via teclado use Esc"));
    btDesativa = new QToolButton(this);
    btDesativa->setObjectName(QStringLiteral("btDesativa"));
    pm_Desativa = new QMenu(btDesativa);
    pm_Desativa->setObjectName(QStringLiteral("pm_Desativa"));
    barra->addWidget(btDesativa);
    botao(btOk, "btOk", QStringLiteral("O&K"), QStringLiteral("Gravar o registro. Via teclado use F12"));
    pm_Salvar = new QMenu(btOk);
    pm_Salvar->setObjectName(QStringLiteral("pm_Salvar"));
    pm_Salvar->addAction(QStringLiteral("Salvar"), this, [this] { Ok(); });
    pm_Salvar->addAction(QStringLiteral("Salvar e Formar Preço pela Grade"));
    pm_Salvar->addAction(QStringLiteral("Salvar e Formar Preço pelo Fornecedor"));
    pm_Salvar->addAction(QStringLiteral("Salvar e Formar Preço por Simulação"), this, [this] { SalvarFormarPrecoSimulacao(); });
    barra->addStretch();
    return barra;
}

// Branch, code and the deactivation labels; the description, ESPMAT and producer
// editors heading the main panel, whose layout is returned.
QVBoxLayout* TfrmProduto::MontaIdentificacao(QVBoxLayout* raiz)
{
    auto* ident = new QFormLayout;
    EditFilial = new QComboBox(this);
    EditFilial->setObjectName(QStringLiteral("EditFilial"));
    EditCodigo = new QLineEdit(this);
    EditCodigo->setObjectName(QStringLiteral("EditCodigo"));
    EditCodigo->setMaxLength(TamanhoCodigoProduto);
    ident->addRow(QStringLiteral("Filial:"), EditFilial);
    ident->addRow(QStringLiteral("Código:"), EditCodigo);
    pnPrincipal = new QWidget(this);
    pnPrincipal->setObjectName(QStringLiteral("pnPrincipal"));
    auto* principal = new QVBoxLayout(pnPrincipal);
    auto* cab = new QFormLayout;
    const auto editor = [&](QLineEdit*& e, const char* nome, const QString& rotulo) {
        e = new QLineEdit(pnPrincipal);
        e->setObjectName(QString::fromLatin1(nome));
        cab->addRow(rotulo, e);
    };
    editor(edDESMAT, "edDESMAT", QStringLiteral("Descrição:"));
    editor(edESPMAT, "edESPMAT", QStringLiteral("Especificação:"));
    editor(edDESECF, "edDESECF", QStringLiteral("ECF:"));
    editor(edREFBAS, "edREFBAS", QStringLiteral("Ref. Básica:"));
    cbFILMAR = new QComboBox(pnPrincipal);
    cbFILMAR->setObjectName(QStringLiteral("cbFILMAR"));
    DBPRODUTOR = new QLineEdit(pnPrincipal);
    DBPRODUTOR->setObjectName(QStringLiteral("DBPRODUTOR"));
    DBPRODUTOR->setMaxLength(6);
    DBPRODUTORBotao = new QToolButton(pnPrincipal);
    DBPRODUTORBotao->setObjectName(QStringLiteral("DBPRODUTORBotao"));
    DBPRODUTORBotao->setText(QStringLiteral("..."));
    wwDBEdit1 = new QLineEdit(pnPrincipal);
    wwDBEdit1->setObjectName(QStringLiteral("wwDBEdit1"));
    wwDBEdit1->setReadOnly(true);
    DBMARPRODUTOR = new QComboBox(pnPrincipal);
    DBMARPRODUTOR->setObjectName(QStringLiteral("DBMARPRODUTOR"));
    auto* produtor = new QHBoxLayout;
    produtor->addWidget(cbFILMAR);
    produtor->addWidget(DBPRODUTOR);
    produtor->addWidget(DBPRODUTORBotao);
    produtor->addWidget(wwDBEdit1);
    cab->addRow(QStringLiteral("Produtor:"), produtor);
    cab->addRow(QStringLiteral("Suas marcas:"), DBMARPRODUTOR);
    sbDesativadoPro = new QLabel(QStringLiteral("Este produto está desativado."), this);
    sbDesativadoPro->setObjectName(QStringLiteral("sbDesativadoPro"));
    lb_Desativa = new QLabel(this);
    lb_Desativa->setObjectName(QStringLiteral("lb_Desativa"));
    ident->addRow(sbDesativadoPro, lb_Desativa);
    raiz->addLayout(ident);
    principal->addLayout(cab);
    return principal;
}

// The page "&Produto": characteristics, complements, taxes, sale suggestions and the
// personalised page.
void TfrmProduto::MontaPaginasProduto()
{
    pcGeral = new QTabWidget(pnPrincipal);
    pcGeral->setObjectName(QStringLiteral("pcGeral"));
    tsProdutoPage = new QWidget(pcGeral);
    auto* lProduto = new QVBoxLayout(tsProdutoPage);
    pcProduto = new QTabWidget(tsProdutoPage);
    pcProduto->setObjectName(QStringLiteral("pcProduto"));
    lProduto->addWidget(pcProduto);
    tsCaracteristicas = new QWidget(pcProduto);
    tsCaracteristicas->setObjectName(QStringLiteral("tsCaracteristicas"));
    auto* lCar = new QVBoxLayout(tsCaracteristicas);
    wbDescricao = new TNavegadorDescricao(tsCaracteristicas);
    wbDescricao->setObjectName(QStringLiteral("wbDescricao"));
    lCar->addWidget(wbDescricao);
    pcProduto->addTab(tsCaracteristicas, QStringLiteral("&Características"));
    MontaPaginaComplementos();
    tsImpostos = new QWidget(pcProduto);
    tsImpostos->setObjectName(QStringLiteral("tsImpostos"));
    auto* lImp = new QVBoxLayout(tsImpostos);
    pcImpostos = new QTabWidget(tsImpostos);
    pcImpostos->setObjectName(QStringLiteral("pcImpostos"));
    lImp->addWidget(pcImpostos);
    DBLUCSUB = new QComboBox(tsImpostos);
    DBLUCSUB->setObjectName(QStringLiteral("DBLUCSUB"));
    lImp->addWidget(DBLUCSUB);
    tsFederais = new QWidget(pcImpostos);
    tsFederais->setObjectName(QStringLiteral("tsFederais"));
    {
        auto* lFed = new QVBoxLayout(tsFederais);
        ck_ModeloParaNCM = new QCheckBox(QStringLiteral("Definir este produto como modelo de\nimpostos para este NCM"), tsFederais);
        ck_ModeloParaNCM->setObjectName(QStringLiteral("ck_ModeloParaNCM"));
        lFed->addWidget(ck_ModeloParaNCM);
        lFed->addStretch();
    }
    pcImpostos->addTab(tsFederais, QStringLiteral("&Federais"));
    grade(grIUF, "grIUF", m_dm->qrIUF, tsEstaduais, "tsEstaduais", pcImpostos, QStringLiteral("&Estaduais"));
    grade(grIMU, "grIMU", m_dm->qrIMU, tsMunicipais, "tsMunicipais", pcImpostos, QStringLiteral("&Municipais"));
    grade(grIFO, "grIFO", m_dm->qrIFO, tsImpFornecedores, "tsImpFornecedores", pcImpostos, QStringLiteral("For&necedores"));
    pcProduto->addTab(tsImpostos, QStringLiteral("&Impostos"));
    grade(grSugVen, "grSugVen", m_dm->qrDin_SugVen, tsSugVender, "tsSugVender", pcProduto, QStringLiteral("&Sug. ao Vender"));
    tsPersonalizado = new QWidget(pcProduto);
    tsPersonalizado->setObjectName(QStringLiteral("tsPersonalizado"));
    {
        const auto p = ZvfcdproComum::MontaPaginaPersonalizada(tsPersonalizado, "pcPersonalizado", "tsCamposPro",
                                                               "tsCaracterizacaoPro", "RecViewProduto");
        pcPersonalizado = p.abas;
        tsCamposPro = p.campos;
        tsCaracterizacaoPro = p.caracterizacao;
        RecViewProduto = p.painel;
    }
    pcProduto->addTab(tsPersonalizado, QStringLiteral("Pe&rsonalizado"));
    pcGeral->addTab(tsProdutoPage, QStringLiteral("&Produto"));
}

// The page "&Grade" and its pages.
void TfrmProduto::MontaPaginasGrade()
{
    tsGradePage = new QWidget(pcGeral);
    auto* lGrade = new QVBoxLayout(tsGradePage);
    pcGrade = new QTabWidget(tsGradePage);
    pcGrade->setObjectName(QStringLiteral("pcGrade"));
    lGrade->addWidget(pcGrade);
    grade(grItens, "grItens", m_dm->Grade, tsItens, "tsItens", pcGrade, QStringLiteral("&Itens"));
    grade(grEstoque, "grEstoque", m_dm->qr_Estoque, tsEstoque, "tsEstoque", pcGrade, QStringLiteral("Esto&que"));
    grade(grRefVenda, "grRefVenda", m_dm->RefVenda, tsRefVenda, "tsRefVenda", pcGrade, QStringLiteral("&Referências de Venda"));
    grade(grSimilares, "grSimilares", m_dm->Similares, tsSimilares, "tsSimilares", pcGrade, QStringLiteral("Si&milares"));
    tsGradeTP = new QWidget(pcGrade);
    tsGradeTP->setObjectName(QStringLiteral("tsGradeTP"));
    pcGrade->addTab(tsGradeTP, QStringLiteral("Perso&nalizado"));
    grade(grPreco, "grPreco", m_dm->Preco, tsTabelaPreco, "tsTabelaPreco", pcGrade, QStringLiteral("&Tabelas de Preço"));
    grade(grFornecedores, "grFornecedores", m_dm->PxF, tsFornecedores, "tsFornecedores", pcGrade, QStringLiteral("&Fornecedores"));
    grade(grRefCompra, "grRefCompra", m_dm->RefCompra, tsRefCompra, "tsRefCompra", pcGrade, QStringLiteral("Dados para &Compra"));
    grade(grKit, "grKit", m_dm->Kit, tsKit, "tsKit", pcGrade, QStringLiteral("Kit-&0"));
    grade(grNut, "grNut", m_dm->qr_Nut, ts_Nut, "ts_Nut", pcGrade, QStringLiteral("Informações Nutricionais-&1"));
    grade(grItp, "grItp", m_dm->qr_Itp, ts_IndiceProducao, "ts_IndiceProducao", pcGrade, QStringLiteral("Índices Técnicos de Produção-&2"));
    grade(grCusto, "grCusto", m_dm->qrCusto, tsCusto, "tsCusto", pcGrade, QStringLiteral("&Variações de Custo"));
    pcGeral->addTab(tsGradePage, QStringLiteral("&Grade"));
}

void TfrmProduto::LigaEventosTela()
{
    connect(btNovo, &QPushButton::clicked, this, [this] { Novo(); });
    connect(btBusca, &QPushButton::clicked, this, [this] { BuscaPorProduto(); });
    connect(btAcha, &QPushButton::clicked, this, [this] { BuscaPorGrade(); });
    connect(btDesfaz, &QPushButton::clicked, this, [this] { Desfaz(); });
    connect(btOk, &QPushButton::clicked, this, [this] { Ok(); });
    connect(bt_Duplicar, &QPushButton::clicked, this, [this] { DuplicaProduto(); });
    connect(btDesativa, &QToolButton::clicked, this, [this] {
        if (btDesativa->menu()) {
            btDesativa->showMenu();
            MarcaItensGrade(false);
        } else {
            Ativa();
        }
        // The current item's pages follow its new state.
        if (m_editando)
            LinhaGradeMudou();
    });
    // Enter ends the typing and the move to the next control that follows ends it again: the
    // typed code is read once (the load writes the padded code back, unmodified).
    connect(EditCodigo, &QLineEdit::editingFinished, this, [this] {
        if (!EditCodigo->isModified())
            return;
        EditCodigo->setModified(false);
        CodigoSaiu();
    });
    connect(edDESMAT, &QLineEdit::editingFinished, this, [this] { CampoSaiu(edDESMAT, QStringLiteral("DESMAT")); });
    connect(edESPMAT, &QLineEdit::editingFinished, this, [this] { CampoSaiu(edESPMAT, QStringLiteral("ESPMAT")); });
    connect(edDESECF, &QLineEdit::editingFinished, this, [this] { CampoSaiu(edDESECF, QStringLiteral("DESECF")); });
    connect(edREFBAS, &QLineEdit::editingFinished, this, [this] { CampoSaiu(edREFBAS, QStringLiteral("REFBAS")); });
    // Each exit runs the rule, changed or not (editingFinished is only sent after a change).
    for (const auto& [editor, campo] : {std::pair{edDESMAT, "DESMAT"}, std::pair{edESPMAT, "ESPMAT"},
                                        std::pair{edDESECF, "DESECF"}, std::pair{edREFBAS, "REFBAS"}})
        ZvfcdproComum::AoSair(editor, [this, editor, campo] { CampoSaiu(editor, QString::fromLatin1(campo)); });
    ZvfcdproComum::AoSair(DBPRODUTOR, [this] { ProdutorSaiu(); });
    connect(DBPRODUTORBotao, &QToolButton::clicked, this, [this] { BuscaProdutor(); });
    connect(cbFILMAR, &QComboBox::activated, this, [this] { FilialProdutorEscolhida(); });
    connect(DBMARPRODUTOR, &QComboBox::activated, this, [this](int i) {
        TZQuery& pro = *m_dm->Produto;
        if (m_editando && (pro.State() == TZDataSetState::dsEdit || pro.State() == TZDataSetState::dsInsert))
            pro.FieldByName(QStringLiteral("ITEMAR")).SetValue(DBMARPRODUTOR->itemData(i));
    });
    connect(pcProduto, &QTabWidget::currentChanged, this, [this](int i) { PaginaProdutoMudou(i); });
    m_dm->GradeAlterada = [this] { HabilitaAbasGrade(); };
    m_dm->FornecedoresAlterados = [this] { HabilitaAbasGrade(); };
    m_dm->PaginaGradeAtiva = [this] { return pcGeral->currentWidget() == tsGradePage; };
}

// Creation: the data module's datasets, the configuration switches, the exchange rules.
void TfrmProduto::Criacao()
{
    m_editando = false;
    m_refsCarga.clear();
    m_dm->AbreTabelas();
    m_dm->qr_CTA_VENEST->Open();
    m_dm->qr_CTA_COMEST->Open();
    try {
        TZQuery cfg(m_dm->Conexao());
        cfg.SQL().Add(QStringLiteral("SELECT MASK_LOCALI, PATIPOREF, TIPFAR FROM ZV_CFG"));
        cfg.Open();
        m_mascara = cfg.FieldByName(QStringLiteral("MASK_LOCALI")).AsString();
        bool ok = false;
        m_tipoReferencia = cfg.FieldByName(QStringLiteral("PATIPOREF")).AsString().toInt(&ok);
        if (!ok)
            m_tipoReferencia = 0;
        m_farmacia = cfg.FieldByName(QStringLiteral("TIPFAR")).AsString() == QLatin1String("T");
    } catch (const Exception&) {
        MostraMensagem(QStringLiteral("Erro na abertura da tabela de configuração"), QStringLiteral("Erro"), 0);
        m_mascara.clear();
        m_tipoReferencia = 0;
    }
    // The items' columns are titled before any product is read (the pharmacy's columns
    // known by now); a grade chosen later sets them again.
    DefineColunasGrade();
    DefineAparencia(true);
    m_podeIncluir = VerificaRegraIntercambio(m_dm->Conexao(), QStringLiteral("PRO"), riIncluir);
    m_podeAlterar = VerificaRegraIntercambio(m_dm->Conexao(), QStringLiteral("PRO"), riAlterar);
}

void TfrmProduto::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_mostrada)
        return;
    m_mostrada = true;
    m_avisoUnidade = false;
    EditFilial->clear();
    TZQuery fil(m_dm->Conexao());
    fil.SQL().Add(QStringLiteral("SELECT CODFIL, NOMFIL FROM TD_FIL ORDER BY CODFIL"));
    fil.Open();
    for (fil.First(); !fil.Eof(); fil.Next())
        EditFilial->addItem(fil.FieldByName(QStringLiteral("CODFIL")).AsString() + QStringLiteral(" - ")
                                + fil.FieldByName(QStringLiteral("NOMFIL")).AsString(),
                            fil.FieldByName(QStringLiteral("CODFIL")).AsString());
    cbFILMAR->clear();
    for (int i = 0; i < EditFilial->count(); ++i)
        cbFILMAR->addItem(EditFilial->itemText(i), EditFilial->itemData(i));
    PreencheMargens();
    MontaMenuDesativacao();
    lb_Desativa->clear();
    EditFilial->setCurrentIndex(EditFilial->findData(FilialAtual));
    pcGeral->setCurrentWidget(tsProdutoPage);
    pcGrade->setCurrentWidget(tsItens);
    pcProduto->setCurrentWidget(tsCaracteristicas);
    HabilitaEdicao(false);
    TIniFile ini(ObtemArquivoIni());
    s_ocultarGrade = ini.ReadBool(SecaoIni, ChaveOcultar, s_ocultarGrade);
    OcultaItensInativos(s_ocultarGrade);
    MostraDesativacao();
}

void TfrmProduto::PreencheMargens()
{
    DBLUCSUB->clear();
    TZQuery* m = m_dm->Substituido;
    m_dm->Reabre(m);
    for (m->First(); !m->Eof(); m->Next())
        DBLUCSUB->addItem(LegendaMargem(int(m->FieldByName(QStringLiteral("CODMAR")).AsInteger()),
                                        m->FieldByName(QStringLiteral("MARGEM")).Value()),
                          m->FieldByName(QStringLiteral("CODMAR")).Value());
}

void TfrmProduto::MontaMenuDesativacao()
{
    pm_Desativa->clear();
    TZQuery* d = m_dm->Desativa;
    d->Close();
    d->Open();
    for (d->First(); !d->Eof(); d->Next()) {
        const int codigo = int(d->FieldByName(QStringLiteral("CODTAB")).AsInteger());
        QAction* a = pm_Desativa->addAction(d->FieldByName(QStringLiteral("DESINA")).AsString());
        a->setData(codigo);
        connect(a, &QAction::triggered, this, [this, codigo] { DesativaProduto(codigo); });
    }
}

void TfrmProduto::HabilitaEdicao(bool editando)
{
    m_editando = editando;
    pnPrincipal->setEnabled(editando);
    EditFilial->setEnabled(!editando);
    EditCodigo->setEnabled(!editando);
    btDesativa->setEnabled(editando && m_podeAlterar);
    btDesfaz->setEnabled(editando);
    btOk->setEnabled(editando);
    btBusca->setEnabled(!editando);
    btAcha->setEnabled(!editando);
    sbGerarSug->setEnabled(!editando);
    btNovo->setEnabled(!editando && m_podeIncluir);
    bt_Duplicar->setEnabled(editando && m_podeIncluir);
    if (editando)
        edDESMAT->setFocus();
    else if (EditFilial->isEnabled())
        EditFilial->setFocus();
    if (pcGeral->isEnabled())
        pcGeral->setCurrentWidget(tsProdutoPage);
    if (pcGrade->isEnabled())
        pcGrade->setCurrentWidget(tsItens);
}

void TfrmProduto::DefineAparencia(bool bloqueado)
{
    if (pcGeral->isEnabled())
        pcGeral->setCurrentWidget(tsProdutoPage);
    if (pcProduto->isEnabled())
        pcProduto->setCurrentWidget(tsCaracteristicas);
    pcGeral->setEnabled(!bloqueado);
    const QString branco = QStringLiteral("background-color: white;");
    const QString cinza = QStringLiteral("background-color: palette(button);");
    const QString obrigatorio = QStringLiteral("background-color: palette(tool-tip-base);");
    ZvfcdproComum::DefineFundo(EditFilial, bloqueado ? branco : cinza);
    ZvfcdproComum::DefineFundo(EditCodigo, bloqueado ? branco : cinza);
    ZvfcdproComum::DefineFundo(edDESMAT, bloqueado ? cinza : obrigatorio);
    for (QLineEdit* e : {edESPMAT, edDESECF, edREFBAS})
        ZvfcdproComum::DefineFundo(e, bloqueado ? cinza : branco);
    AparenciaCabecalho(bloqueado);
}

void TfrmProduto::CodigoSaiu()
{
    if (m_carregando || m_editando || !EditCodigo->isEnabled())
        return;
    m_novo = false;
    LeProduto(false);
}

void TfrmProduto::Novo()
{
    if (m_editando || !m_podeIncluir)
        return;
    m_carregando = true;
    m_novo = true;
    pcGeral->setCurrentWidget(tsProdutoPage);
    setUpdatesEnabled(false);
    m_dm->AbreProduto(FilialAtual, QString());
    const double codigo = ObtemProximoCodigo(true, QStringLiteral("PRO"), QStringLiteral("Produto"), m_dm->Produto,
                                             QStringLiteral("FILMAT"), QStringLiteral("CODMAT"), FilialAtual,
                                             TamanhoCodigoProduto, true);
    if (codigo > 0) {
        EditFilial->setCurrentIndex(EditFilial->findData(FilialAtual));
        EditCodigo->setText(CodigoProdutoArmazenado(QString::number(qint64(codigo))));
        LeProduto(true);
        if (m_editando)
            PreencheImpostosUnicos();
    } else {
        m_novo = false;
    }
    m_carregando = false;
    setUpdatesEnabled(true);
    m_avisoUnidade = true;
    if (m_editando)
        DefineAparencia(false);
}

// A product picked by its key (in a search, or the one another user saved): its branch and
// code in the header, then loaded.
void TfrmProduto::CarregaProdutoEscolhido(const QString& filial, const QString& codigo)
{
    m_carregando = true;
    EditFilial->setCurrentIndex(EditFilial->findData(filial));
    EditCodigo->setText(codigo);
    LeProduto(false);
    m_carregando = false;
    if (m_editando && m_podeAlterar)
        DefineAparencia(false);
}

void TfrmProduto::BuscaPorProduto()
{
    m_novo = false;
    btBusca->setEnabled(false);
    QString filial, codigo;
    if (CriaFrmAchaPro()->LocalizaProduto(filial, codigo)) {
        CarregaProdutoEscolhido(filial, codigo);
    } else {
        btBusca->setEnabled(!m_editando);
    }
}

void TfrmProduto::BuscaPorGrade()
{
    m_novo = false;
    btAcha->setEnabled(false);
    QString referencia;
    TfrmAchaGra* achaGra = CriaFrmAchaGra();
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    if (achaGra->LocalizaGrade(referencia) && achaGra->ObtemChaveGrade(referencia, filmat, codmat, codcor, codtam)) {
        CarregaProdutoEscolhido(filmat, codmat);
    } else {
        btAcha->setEnabled(!m_editando);
    }
}

// Loads the product of EditFilial + EditCodigo (a new one when `novo`) into the data
// module and the window. Nothing happens while editing.
void TfrmProduto::LeProduto(bool novo)
{
    if (m_editando)
        return;
    TdmProduto& dm = *m_dm;
    m_descricaoWeb.clear();
    m_personalizadoProduto = false;
    // The characterisation is loaded again with the product's pages.
    CaracterizacaoProduto = {};
    CaracterizacaoGrade = {};
    dm.GradeComCodigoSaldo = false;
    const QString filial = EditFilial->currentData().toString();
    QString codigo = EditCodigo->text().trimmed();
    dm.CFG->Close();
    dm.CFG->Open();
    if (codigo.isEmpty())
        return;
    if (EhProdutoAuxiliar(filial, codigo, dm.CFG->FieldByName(QStringLiteral("FILMAT_AUX")).AsString(),
                          dm.CFG->FieldByName(QStringLiteral("CODMAT_AUX")).AsString())) {
        MostraMensagem(MensagemProdutoAuxiliar(), QStringLiteral("Aviso"), 2);
        EditCodigo->setFocus();
        return;
    }
    codigo = CodigoProdutoArmazenado(codigo);
    EditCodigo->setText(codigo);
    // Values typed in the characterisation of the product or of its items before the
    // reload are abandoned with the rest (the same product keeps its items' values while
    // it is edited).
    for (TfrmCaraterizacaoCadastro* f : {frmCaraterizacaoProduto, frmCaraterizacaoGrade})
        if (f)
            f->DescartaPendentes();
    ck_ModeloParaNCM->setChecked(false);
    ck_AplicarParaNCM->setChecked(false);
    dm.AbreProduto(filial, codigo);
    dm.FormataProduto();
    m_avisoUnidade = false;
    dm.DefineFiltroGrade(m_ocultar ? QStringLiteral(" GRAATI <> 'F'") : QString());

    // Redrawing of the grids is resumed whatever happens below.
    struct Congela {
        QList<TZQuery*> ds;
        ~Congela()
        {
            for (TZQuery* q : ds)
                q->EnableControls();
        }
    } congela{{dm.Grade, dm.GradeTP, dm.qrIUF, dm.qrIMU}};
    for (TZQuery* q : congela.ds)
        q->DisableControls();

    TZQuery& pro = *dm.Produto;
    if (novo) {
        m_avisoUnidade = true;
        pro.Insert();
        pro.FieldByName(QStringLiteral("FILMAT")).SetAsString(filial);
        pro.FieldByName(QStringLiteral("CODMAT")).SetAsString(codigo);
        pro.FieldByName(QStringLiteral("REFBAS")).SetAsString(filial + codigo.trimmed());
        pro.FieldByName(QStringLiteral("ATU_EM")).SetValue(ObtemDataHoraServidor());
        const QList<QPair<const char*, QVariant>> padroes{
            {"UNIDAD", "0"}, {"UNIFOR", "0"}, {"VALCON", 1}, {"DECIMA", "F"}, {"TIPPRO", "0"}, {"ETIQUE", 0},
            {"ICMFED", "F"}, {"SUBFED", "F"}, {"CODSAZ", 0}, {"CLSXYZ", 1}, {"CLSABC", 1}, {"CLASS1", 0},
            {"CLASS2", 0}, {"CLASS3", 0}, {"CLASS4", 0}, {"CODGRA", 0}, {"DEPART", 0}, {"NUMEXT", "F"},
            {"MONTAR", "F"}, {"BRINDE", 0}, {"CONTRO", "F"}, {"CODCTR", 0}, {"ENTREG", "F"}, {"RETCOF", "T"},
            {"SUGSER", "F"}, {"VALEST", "T"}, {"ISEPIS", "F"}, {"ARRTRU", "A"}, {"IIPTPR", "T"}, {"IMPKIT", "F"},
            {"SITIPI", "3"}, {"SITPIS", "01"}, {"SITCOF", "01"}, {"CODFPS", "00"}, {"ORIPRO", "0"}, {"CODRGC", 0},
            {"USALOT", "F"}, {"LOTONL", "F"}, {"CODIMG", 0}, {"OBIMEI", "F"}, {"CONFER", "T"}, {"ESTCHE", 0},
            {"FOR060", "F"}};
        for (const auto& [coluna, valor] : padroes)
            if (TZField* f = pro.FindField(QString::fromLatin1(coluna)))
                f->SetValue(valor);
        LimpaNavegador();
    } else {
        if (pro.IsEmpty() || pro.FieldByName(QStringLiteral("FILMAT")).IsNull()) {
            MostraMensagem(MensagemCodigoInexistente, TituloSistema, 2);
            HabilitaEdicao(false);
            return;
        }
        m_descricaoWeb = dm.DescricaoWeb(filial, codigo);
        LimpaNavegador();
        wbDescricao->CarregaHtml(m_descricaoWeb);
    }

    if (pro.State() != TZDataSetState::dsInsert)
        pro.Edit();
    for (const char* c : {"BALSIM", "ISEPIS", "SUBFED"})
        if (pro.FieldByName(QString::fromLatin1(c)).IsNull())
            pro.FieldByName(QString::fromLatin1(c)).SetAsString(QStringLiteral("F"));
    if (pro.FieldByName(QStringLiteral("RETCOF")).IsNull())
        pro.FieldByName(QStringLiteral("RETCOF")).SetAsString(QStringLiteral("T"));
    dm.Reabre(dm.Filial);

    dm.Reabre(dm.Grade);
    CarregaListaReferencias();
    m_refsCarga.clear();
    {
        const TZBookmark marca = dm.Grade->GetBookmark();
        for (dm.Grade->First(); !dm.Grade->Eof(); dm.Grade->Next())
            m_refsCarga << dm.Grade->FieldByName(QStringLiteral("REFPRO")).AsString();
        dm.Grade->GotoBookmark(marca);
    }
    m_gradeVaziaCarga = dm.Grade->IsEmpty();
    if (m_gradeVaziaCarga) {
        if (novo || pro.FieldByName(QStringLiteral("BALSIM")).AsString() == QLatin1String("T"))
            pro.FieldByName(QStringLiteral("CODGRA")).SetValue(0);
        else
            pro.FieldByName(QStringLiteral("CODGRA")).Clear();
    }
    for (TZQuery* q : {dm.Kit, dm.PxF, dm.qr_Nut, dm.qr_Itp, dm.RefCompra, dm.Descontos, dm.RefVenda, dm.Preco,
                       dm.qrCusto, dm.qr_Estoque, dm.Similares, dm.GradeTP, dm.ProdutoTP, dm.qrDin_SugVen, dm.qrIUF,
                       dm.qrIMU, dm.qrIFO})
        dm.Reabre(q);
    dm.FormataDependentes();
    AplicaMascaraLocalizacao(dm, m_mascara);
    dm.Marca->Close();
    dm.Marca->ParamByName(QStringLiteral("FILMAR")).SetValue(pro.FieldByName(QStringLiteral("FILMAR")).Value());
    dm.Marca->ParamByName(QStringLiteral("CODMAR")).SetValue(pro.FieldByName(QStringLiteral("CODMAR")).Value());
    dm.Marca->Open();
    if (pro.FieldByName(QStringLiteral("SUGSER")).IsNull())
        pro.FieldByName(QStringLiteral("SUGSER")).SetAsString(QStringLiteral("F"));
    m_obrigaCodEan = dm.CFG->FieldByName(QStringLiteral("OBRIGA_CODEAN")).AsString() == QLatin1String("T");
    grRefVenda->AtualizaCores();
    for (int n = 0; n <= 5; ++n)
        Bloqueia(true, n);

    // Picture paths of the personalised grade columns use backslashes.
    if (dm.GradeTP->FindField(QStringLiteral("FIGURA"))) {
        for (dm.GradeTP->First(); !dm.GradeTP->Eof(); dm.GradeTP->Next()) {
            const QString fig = dm.GradeTP->FieldByName(QStringLiteral("FIGURA")).AsString();
            if (fig.contains(QLatin1Char('/'))) {
                dm.GradeTP->Edit();
                dm.GradeTP->FieldByName(QStringLiteral("FIGURA")).SetAsString(QString(fig).replace(QLatin1Char('/'), QLatin1Char('\\')));
                dm.GradeTP->Post();
            }
        }
    }
    dm.CompletaImpostosEstaduais();
    dm.CompletaImpostosMunicipais();

    // The grade of the product in its combo, chosen without a user: no item is created.
    {
        const QVariant codgra = pro.FieldByName(QStringLiteral("CODGRA")).Value();
        cbGrade->clear();
        for (const auto& [codigo, nome, ativa] : dm.Grades())
            cbGrade->addItem(ativa ? nome : nome + QStringLiteral(" --> Desativado"), codigo);
        int indice = -1;
        for (int i = 0; i < cbGrade->count() && indice < 0; ++i)
            if (cbGrade->itemData(i).toString().trimmed() == codgra.toString().trimmed() && !codgra.toString().isEmpty())
                indice = i;
        // A grade code without its grade (0: the product without grade) is shown by its code.
        if (indice < 0 && !codgra.toString().trimmed().isEmpty()) {
            cbGrade->addItem(codgra.toString().trimmed(), codgra);
            indice = cbGrade->count() - 1;
        }
        cbGrade->setCurrentIndex(indice);
        EscolheGrade(false);
        LigaRegrasGrade(true);
    }
    m_modeloNcm = !novo && dm.ProdutoEhModeloNCM(filial, codigo);
    ck_ModeloParaNCM->setChecked(m_modeloNcm);
    m_ncmCarga = pro.FieldByName(QStringLiteral("CODNCM")).AsString();
    for (QWidget* aba : {tsFederais, tsEstaduais, tsMunicipais, tsImpFornecedores})
        pcImpostos->setTabEnabled(pcImpostos->indexOf(aba), true);
    PreparaImpostosCarga();

    MostraCampos();
    CarregaImagens();
    FechaTipoProduto();
    TipoProdutoMudou();
    MostraDesativacao();
    HabilitaAbasGrade();
    DefineAparencia(false);
    HabilitaEdicao(true);
    if (!m_podeAlterar && !novo)
        HabilitaPainel(pnPrincipal, 0);
}

void TfrmProduto::SelecionaProdutor(QString& filial, QString& codigo, const QString& alvo)
{
    if (!CriaFrmAchaPar()->LocalizaProdutor(filial, codigo))
        return;
    TdmProduto& dm = *m_dm;
    const auto reabreMarca = [&] {
        dm.Marca->Close();
        dm.Marca->ParamByName(QStringLiteral("FILMAR")).SetAsString(filial);
        dm.Marca->ParamByName(QStringLiteral("CODMAR")).SetAsString(codigo);
        dm.Marca->Open();
    };
    if (alvo == QLatin1String("MARCA")) {
        TZQuery& pro = *dm.Produto;
        if (pro.State() != TZDataSetState::dsEdit && pro.State() != TZDataSetState::dsInsert)
            pro.Edit();
        pro.FieldByName(QStringLiteral("FILMAR")).SetAsString(filial);
        pro.FieldByName(QStringLiteral("CODMAR")).SetAsString(codigo);
        pro.FieldByName(QStringLiteral("TIPMAR")).SetAsString(QStringLiteral("M"));
        reabreMarca();
    } else if (alvo == QLatin1String("SUGESTAO")) {
        TZQuery& sug = *dm.qrDin_SugVen;
        if (sug.State() != TZDataSetState::dsEdit && sug.State() != TZDataSetState::dsInsert)
            sug.Edit();
        sug.FieldByName(QStringLiteral("FILMAR")).SetAsString(filial);
        sug.FieldByName(QStringLiteral("CODMAR")).SetAsString(codigo);
        sug.FieldByName(QStringLiteral("TIPMAR")).SetAsString(QStringLiteral("M"));
        reabreMarca();
        sug.FieldByName(QStringLiteral("NOMCLI")).SetValue(dm.Marca->IsEmpty() ? QVariant() : dm.Marca->FieldByName(QStringLiteral("NOMCLI")).Value());
        sug.Post();
    }
    MostraCampos();
}

void TfrmProduto::ProdutorSaiu()
{
    TZQuery& pro = *m_dm->Produto;
    // The cursor sent on to the brands leaves this field once more.
    if (!m_editando || !pro.Active() || m_saindoProdutor)
        return;
    const QScopedValueRollback<bool> saindo(m_saindoProdutor, true);
    const QString digitado = DBPRODUTOR->text().trimmed();
    if (digitado.isEmpty()) {
        // The producer taken away, and its brand with it.
        if (!pro.FieldByName(QStringLiteral("CODMAR")).IsNull() || !pro.FieldByName(QStringLiteral("ITEMAR")).IsNull()) {
            ZvfcdproComum::Edita(pro);
            pro.FieldByName(QStringLiteral("CODMAR")).Clear();
            pro.FieldByName(QStringLiteral("ITEMAR")).Clear();
        }
        MostraProdutor(false);
        return;
    }
    // The product keeps its producer until the search chooses one.
    const QString filmar = pro.FieldByName(QStringLiteral("FILMAR")).AsString();
    const QString codmar = pro.FieldByName(QStringLiteral("CODMAR")).AsString();
    QString filial = cbFILMAR->currentData().toString();
    QString codigo = CodigoProdutorArmazenado(digitado);
    SelecionaProdutor(filial, codigo, QStringLiteral("MARCA"));
    if (pro.FieldByName(QStringLiteral("FILMAR")).AsString() != filmar
        || pro.FieldByName(QStringLiteral("CODMAR")).AsString() != codmar)
        pro.FieldByName(QStringLiteral("ITEMAR")).Clear();
    MostraProdutor(true);
}

void TfrmProduto::BuscaProdutor()
{
    TZQuery& pro = *m_dm->Produto;
    if (!m_editando || !pro.Active())
        return;
    const QString filmar = pro.FieldByName(QStringLiteral("FILMAR")).AsString();
    const QString codmar = pro.FieldByName(QStringLiteral("CODMAR")).AsString();
    QString filial, codigo;
    SelecionaProdutor(filial, codigo, QStringLiteral("MARCA"));
    if (pro.FieldByName(QStringLiteral("FILMAR")).AsString() == filmar
        && pro.FieldByName(QStringLiteral("CODMAR")).AsString() == codmar)
        return;
    pro.FieldByName(QStringLiteral("ITEMAR")).Clear();
    MostraProdutor(true);
}

void TfrmProduto::FilialProdutorEscolhida()
{
    TZQuery& pro = *m_dm->Produto;
    if (!m_editando || !pro.Active())
        return;
    const QString filial = cbFILMAR->currentData().toString();
    if (pro.FieldByName(QStringLiteral("FILMAR")).AsString() == filial)
        return;
    ZvfcdproComum::Edita(pro);
    pro.FieldByName(QStringLiteral("FILMAR")).SetAsString(filial);
    pro.FieldByName(QStringLiteral("ITEMAR")).Clear();
    TdmProduto& dm = *m_dm;
    dm.Marca->Close();
    dm.Marca->ParamByName(QStringLiteral("FILMAR")).SetAsString(filial);
    dm.Marca->ParamByName(QStringLiteral("CODMAR")).SetValue(pro.FieldByName(QStringLiteral("CODMAR")).Value());
    dm.Marca->Open();
    MostraProdutor(false);
}

void TfrmProduto::MostraProdutor(bool foca)
{
    TdmProduto& dm = *m_dm;
    TZQuery& pro = *dm.Produto;
    DBMARPRODUTOR->clear();
    const bool ativo = pro.Active();
    const QString filmar = ativo ? pro.FieldByName(QStringLiteral("FILMAR")).AsString() : QString();
    const QString codmar = ativo ? pro.FieldByName(QStringLiteral("CODMAR")).AsString() : QString();
    const int fil = cbFILMAR->findData(filmar);
    if (fil >= 0)
        cbFILMAR->setCurrentIndex(fil);
    DBPRODUTOR->setText(codmar.trimmed());
    wwDBEdit1->setText(ativo && dm.Marca->Active() && !dm.Marca->IsEmpty()
                           ? dm.Marca->FieldByName(QStringLiteral("NOMCLI")).AsString()
                           : QString());
    if (!codmar.trimmed().isEmpty() && dm.AbreMarcasProdutor(filmar, codmar)) {
        const QString item = pro.FieldByName(QStringLiteral("ITEMAR")).AsString().trimmed();
        int indice = -1;
        for (dm.qrProdutor->First(); !dm.qrProdutor->Eof(); dm.qrProdutor->Next()) {
            const QVariant codigo = dm.qrProdutor->FieldByName(QStringLiteral("ITEMAR")).Value();
            if (!item.isEmpty() && codigo.toString().trimmed() == item)
                indice = DBMARPRODUTOR->count();
            DBMARPRODUTOR->addItem(dm.qrProdutor->FieldByName(QStringLiteral("DESMAR")).AsString(), codigo);
        }
        DBMARPRODUTOR->setCurrentIndex(indice);
        DBMARPRODUTOR->setEnabled(true);
        DBMARPRODUTOR->setStyleSheet(QStringLiteral("background-color: white;"));
        if (foca)
            DBMARPRODUTOR->setFocus();
    } else {
        DBMARPRODUTOR->setEnabled(false);
        DBMARPRODUTOR->setStyleSheet(QStringLiteral("background-color: palette(button);"));
        dm.qrProdutor->Close();
    }
}

void TfrmProduto::MostraCampos()
{
    TZQuery& pro = *m_dm->Produto;
    MostraProdutor(false);
    edDESMAT->setText(pro.FieldByName(QStringLiteral("DESMAT")).AsString());
    edESPMAT->setText(pro.FieldByName(QStringLiteral("ESPMAT")).AsString());
    edDESECF->setText(pro.FieldByName(QStringLiteral("DESECF")).AsString());
    edREFBAS->setText(pro.FieldByName(QStringLiteral("REFBAS")).AsString());
    MostraComplementos();
    MostraCabecalho();
}

// The header editors write into the edit buffer when left: descriptions in upper case,
// the description trimmed, and an empty base reference becomes branch + code.
void TfrmProduto::CampoSaiu(QLineEdit* ed, const QString& campo)
{
    TZQuery& pro = *m_dm->Produto;
    if (!m_editando || (pro.State() != TZDataSetState::dsEdit && pro.State() != TZDataSetState::dsInsert))
        return;
    // The online-store title keeps the case it was typed in.
    const bool descricao = campo == QLatin1String("DESMAT") || campo == QLatin1String("DESWEB");
    QString texto = campo == QLatin1String("REFBAS") || campo == QLatin1String("DESWEB") ? ed->text() : Upper(ed->text());
    if (descricao && !texto.trimmed().isEmpty())
        texto = texto.trimmed();
    // Left unchanged, nothing is written (a written value marks the product as changed).
    if (pro.FieldByName(campo).AsString() != texto)
        pro.FieldByName(campo).SetAsString(texto);
    if (descricao && pro.FieldByName(QStringLiteral("REFBAS")).AsString().trimmed().isEmpty())
        pro.FieldByName(QStringLiteral("REFBAS")).SetAsString(EditFilial->currentData().toString() + EditCodigo->text().trimmed());
    MostraCampos();
}

void TfrmProduto::HabilitaAbasGrade()
{
    TdmProduto& dm = *m_dm;
    const bool vazia = !dm.Grade->Active() || dm.Grade->IsEmpty();
    const auto liga = [this](QWidget* aba, bool ligada) { pcGrade->setTabEnabled(pcGrade->indexOf(aba), ligada); };
    if (vazia)
        pcGrade->setCurrentWidget(tsItens);
    for (QWidget* aba : {tsTabelaPreco, tsEstoque, ts_Nut, ts_IndiceProducao, tsRefVenda, tsGradeTP})
        liga(aba, !vazia);
    liga(tsRefCompra, !vazia && dm.PxF->Active() && !dm.PxF->IsEmpty());
}

void TfrmProduto::MostraDesativacao()
{
    TZQuery& pro = *m_dm->Produto;
    const bool desativado = pro.Active() && !pro.IsEmpty() && pro.FieldByName(QStringLiteral("SIGNAT")).AsFloat() < 0;
    sbDesativadoPro->setVisible(desativado);
    if (desativado) {
        TZQuery q(m_dm->Conexao());
        q.SQL().Add(QStringLiteral("SELECT DESINA FROM TD_INA WHERE CODTAB = :CODTAB"));
        q.ParamByName(QStringLiteral("CODTAB")).SetValue(pro.FieldByName(QStringLiteral("CODINA")).Value());
        q.Open();
        lb_Desativa->setText(QStringLiteral("(") + (q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("DESINA")).AsString())
                             + QStringLiteral(")"));
        btDesativa->setMenu(nullptr);
        btDesativa->setText(QStringLiteral("  &Ativa  "));
    } else {
        lb_Desativa->clear();
        btDesativa->setMenu(pm_Desativa);
        btDesativa->setPopupMode(QToolButton::MenuButtonPopup);
        btDesativa->setText(QStringLiteral("D&esativa"));
    }
    btDesativa->setToolTip(DicaDesativacao(desativado));
}

void TfrmProduto::MarcaItensGrade(bool ativos)
{
    TZQuery& g = *m_dm->Grade;
    if (!g.Active())
        return;
    TZField& graati = g.FieldByName(QStringLiteral("GRAATI"));
    TZField& copiar = g.FieldByName(QStringLiteral("COPIAR"));
    const bool roGraati = graati.ReadOnly, roCopiar = copiar.ReadOnly;
    graati.ReadOnly = copiar.ReadOnly = false;
    g.DisableControls();
    const TZBookmark marca = g.GetBookmark();
    for (g.First(); !g.Eof(); g.Next()) {
        g.Edit();
        graati.SetAsString(ativos ? QStringLiteral("T") : QStringLiteral("F"));
        if (!ativos)
            copiar.SetAsString(QStringLiteral("F"));
        g.Post();
    }
    g.GotoBookmark(marca);
    g.EnableControls();
    graati.ReadOnly = roGraati;
    copiar.ReadOnly = roCopiar;
}

void TfrmProduto::DesativaProduto(int codigoMotivo)
{
    TZQuery& pro = *m_dm->Produto;
    if (pro.State() != TZDataSetState::dsEdit && pro.State() != TZDataSetState::dsInsert)
        pro.Edit();
    pro.FieldByName(QStringLiteral("CODINA")).SetValue(codigoMotivo);
    m_novo = false;
    AtualizaSignat(false, pro.FieldByName(QStringLiteral("SIGNAT")));
    if (pro.FieldByName(QStringLiteral("SIGNAT")).AsFloat() < 0)
        MarcaItensGrade(false);
    MostraDesativacao();
}

void TfrmProduto::Ativa()
{
    DesativaProduto(0);
    MarcaItensGrade(true);
}

void TfrmProduto::OcultaItensInativos(bool ocultar)
{
    m_ocultar = ocultar;
    s_ocultarGrade = ocultar;
    m_dm->DefineFiltroGrade(ocultar ? QStringLiteral(" GRAATI <> 'F'") : QString());
    bt_ocultar->setText(ocultar ? QStringLiteral("Exibir") : QStringLiteral("Ocultar"));
    bt_ocultar->setToolTip(ocultar ? QStringLiteral("Exibir Itens Inativos") : QStringLiteral("Ocultar Itens Inativos"));
}

void TfrmProduto::Bloqueia(bool bloquear, int numero)
{
    static const QList<QStringList> livres{
        {"FILFOR", "CODFOR", "ORDPED", "ORDVIR", "OUTCUS", "DACCUS", "AFICUS", "ICMCUS", "IPICUS", "PRECOM", "VLRFRE",
         "PERFRE", "ALIFRE", "ICMTIP", "REPASE", "MVACOM", "DACSIM", "PRESIM", "PRELIQ", "FRESIM"},
        {"REFPRO", "QTDITE", "FLGIMP", "BRINDE"},
        {},
        {"REFFOR", "PERIPI", "PERICM"},
        {"PRECOV", "CODMOE", "FLGEST", "REPLIC", "MARKUP", "MULTIP", "DESMAX", "PERLUC", "DESIDE"},
        {"PTOPED", "QTDMIN", "LOCAL1", "LOCAL2", "LOCAL3", "QTDREP", "REPCMP", "MOVEST", "PRECMP", "FAZCMP", "FLGATI",
         "QTDMAX"}};
    TdmProduto& dm = *m_dm;
    TZQuery* const alvos[] = {dm.PxF, dm.Kit, nullptr, dm.RefCompra, dm.Preco, dm.qr_Estoque};
    if (numero < 0 || numero > 5 || !alvos[numero])
        return;
    TZQuery& ds = *alvos[numero];
    // Prices may be changed only with permission 70.
    const bool liberaListadas = numero != 4 || TemPermissao(70);
    for (int i = 0; i < ds.FieldCount(); ++i) {
        TZField& f = ds.Fields(i);
        if (!bloquear)
            f.ReadOnly = false;
        else
            f.ReadOnly = !(liberaListadas && livres[numero].contains(f.FieldName().toUpper()));
    }
}

TfrmCaraterizacaoCadastro* TfrmProduto::FrameCaracterizacao(QWidget* pagina, TfrmCaraterizacaoCadastro*& frame,
                                                            TCaracterizacaoCadastro& ganchos)
{
    if (!frame) {
        frame = new TfrmCaraterizacaoCadastro(pagina, m_dm->Conexao());
        if (!pagina->layout())
            new QVBoxLayout(pagina);
        pagina->layout()->addWidget(frame);
    }
    TfrmCaraterizacaoCadastro* f = frame;
    TdmProduto* dm = m_dm;
    ganchos.VerificaObrigatorios = [f] { return f->VerificaObrigatorios(); };
    // After the commit: the values of a new product take the code it was saved with.
    ganchos.Grava = [f, dm] {
        f->AjustaChave(dm->FilmatGravado(), dm->CodmatGravado());
        f->Grava();
    };
    return f;
}

// Once per loaded product: the site's columns of TP_PRO (when it has any beyond the key)
// and the characterisation, when product attributes are configured.
void TfrmProduto::CarregaPersonalizadoProduto()
{
    TdmProduto& dm = *m_dm;
    TZQuery& tp = *dm.ProdutoTP;
    if (m_personalizadoProduto || !tp.Active())
        return;
    m_personalizadoProduto = true;
    const bool campos = tp.NomesCamposDados().size() >= 3;
    if (campos)
        ConfiguraPainelRegistro(QStringLiteral("PPRO"), RecViewProduto, &tp, QStringLiteral("FILMAT,CODMAT,"));
    pcPersonalizado->setTabVisible(pcPersonalizado->indexOf(tsCamposPro), campos);
    const bool caracteriza = dm.ContaCaracterizacoesProduto() > 0;
    pcPersonalizado->setTabVisible(pcPersonalizado->indexOf(tsCaracterizacaoPro), caracteriza);
    if (caracteriza)
        FrameCaracterizacao(tsCaracterizacaoPro, frmCaraterizacaoProduto, CaracterizacaoProduto)
            ->CarregaProduto(dm.Produto->FieldByName(QStringLiteral("FILMAT")).AsString(),
                             dm.Produto->FieldByName(QStringLiteral("CODMAT")).AsString());
    else
        CaracterizacaoProduto = {};
    if (QWidget* w = pcPersonalizado->currentWidget())
        for (QWidget* c : w->findChildren<QWidget*>())
            if (c->focusPolicy() != Qt::NoFocus && c->isVisibleTo(w) && c->isEnabled()) {
                c->setFocus();
                break;
            }
}

void TfrmProduto::PaginaProdutoMudou(int indice)
{
    QWidget* aba = pcProduto->widget(indice);
    if (aba == tsSugVender && m_editando && !TemPermissao(288)) {
        MostraMensagem(QStringLiteral("Usuário sem permissão \"288 - Acesso a sugerir ao vender\""),
                       QStringLiteral("Aviso Permissão"), 1);
        pcProduto->setCurrentWidget(tsCaracteristicas);
    } else if (aba == tsSugVender && m_editando) {
        CarregaSugestoes();
    } else if (aba == tsPersonalizado && m_editando) {
        CarregaPersonalizadoProduto();
    } else if (aba == tsImpostos && m_editando && m_modeloNcm && !TemPermissao(379)) {
        MostraMensagem(QStringLiteral("Este produto está definido como modelo de impostos para o NCM ") + m_ncmCarga
                           + QStringLiteral(".\nPara editar os impostos você precisa da permissão \"379 - Definir modelo de impostos por NCM\""),
                       QStringLiteral("Aviso"), 1);
        for (QWidget* aba : {tsFederais, tsEstaduais, tsMunicipais, tsImpFornecedores})
            pcImpostos->setTabEnabled(pcImpostos->indexOf(aba), false);
    }
}

bool TfrmProduto::AlteracoesPendentes() const
{
    TdmProduto& dm = *m_dm;
    for (TZQuery* q : {dm.Produto, dm.Kit, dm.Grade, dm.PxF, dm.qr_Nut, dm.qr_Itp}) {
        if (!q->Active())
            continue;
        if (q->UpdatesPending() || q->State() == TZDataSetState::dsInsert
            || (q->State() == TZDataSetState::dsEdit && q->Modified()))
            return true;
    }
    return false;
}

void TfrmProduto::Desfaz()
{
    if (!m_editando)
        return;
    if (AlteracoesPendentes()
        && MostraMensagem(QStringLiteral("Foram alterados dados do produto. Deseja abandonar as alterações?"),
                          QStringLiteral("Abandono de alteração"), 3)
               != idYes)
        return;
    AbandonaEdicao();
}

void TfrmProduto::AbandonaEdicao()
{
    m_novo = false;
    m_avisoUnidade = false;
    pcGeral->setCurrentWidget(tsProdutoPage);
    pcGrade->setCurrentWidget(tsItens);
    if (m_dm->Grade->Active() && m_dm->Grade->State() != TZDataSetState::dsBrowse)
        m_dm->Grade->Cancel();
    if (m_dm->Produto->Active() && m_dm->Produto->State() != TZDataSetState::dsBrowse)
        m_dm->Produto->Cancel();
    LimpaNavegador();
    if (!m_podeAlterar)
        HabilitaPainel(pnPrincipal, 1);
    HabilitaEdicao(false);
    DefineAparencia(true);
    m_dm->qr_CTA_VENEST->Close();
    m_dm->qr_CTA_VENEST->Open();
}

void TfrmProduto::Ok()
{
    if (!m_editando)
        return;
    // OK takes the focus away from the editor in use: the checks made on leaving it run first.
    QWidget* foco = focusWidget();
    const auto saindo = [foco](TZGrade* g, const char* campo) {
        if (!foco || (foco != g && !g->isAncestorOf(foco)))
            return false;
        return g->CampoSelecionado().compare(QLatin1String(campo), Qt::CaseInsensitive) == 0;
    };
    if (saindo(grFornecedores, "CODFOR"))
        SaiCodigoFornecedor();
    else if (saindo(grRefCompra, "REFFOR"))
        SaiReferenciaFornecedor();
    else if (saindo(grPreco, "MARKUP"))
        ConfereMarkupPrecos();
    else if (saindo(grRefVenda, "CODEAN"))
        SaiCodigoReferenciaVenda();
    setFocus();
    if (!GravaProduto())
        return;
    // The sub-stock filter goes after a save.
    cbMultiploEstoqueFiltra->setChecked(false);
    FiltraMultiploEstoque();
    if (!m_podeAlterar)
        HabilitaPainel(pnPrincipal, 1);
    DefineAparencia(true);
}

void TfrmProduto::MostraPaginaProblema(int pagina, const QString& controle)
{
    using P = TPaginaProduto;
    const P p = P(pagina);
    const auto mostra = [](QTabWidget* tabs, QWidget* aba) {
        if (tabs->isEnabled() && tabs->isTabEnabled(tabs->indexOf(aba)))
            tabs->setCurrentWidget(aba);
    };
    const bool doProduto = p == P::Produto || p == P::Caracteristicas || p == P::Complementos || p == P::Federais
        || p == P::Estaduais || p == P::ImpFornecedores || p == P::Personalizado || p == P::SugVen || p == P::Observacao;
    if (doProduto)
        mostra(pcGeral, tsProdutoPage);
    else if (p != P::Nenhuma)
        mostra(pcGeral, tsGradePage);
    switch (p) {
    case P::Caracteristicas:
        mostra(pcProduto, tsCaracteristicas);
        break;
    case P::Complementos:
        mostra(pcProduto, tsComplementos);
        break;
    case P::Federais:
    case P::Estaduais:
    case P::ImpFornecedores:
        mostra(pcProduto, tsImpostos);
        mostra(pcImpostos, p == P::Federais ? tsFederais : p == P::Estaduais ? tsEstaduais : tsImpFornecedores);
        break;
    case P::Personalizado:
        mostra(pcProduto, tsPersonalizado);
        break;
    case P::SugVen:
        mostra(pcProduto, tsSugVender);
        break;
    case P::Observacao:
        mostra(pcProduto, tsObservacao);
        break;
    case P::Itens:
        mostra(pcGrade, tsItens);
        break;
    case P::SugVenGrade:
        mostra(pcGrade, tsSugVenGrade);
        break;
    case P::Kit:
        mostra(pcGrade, tsKit);
        break;
    case P::Fornecedores:
        mostra(pcGrade, tsFornecedores);
        break;
    case P::RefVenda:
        mostra(pcGrade, tsRefVenda);
        break;
    case P::TabelaPreco:
        mostra(pcGrade, tsTabelaPreco);
        break;
    case P::GradeTP:
        mostra(pcGrade, tsGradeTP);
        break;
    case P::IndiceProducao:
        mostra(pcGrade, ts_IndiceProducao);
        break;
    default:
        break;
    }
    // The grids of the checks' messages by the names this window gives them.
    static const QList<QPair<QString, QString>> grades{{"gdGrade", "grItens"}, {"gdKit", "grKit"},
                                                       {"gdPxF", "grFornecedores"}, {"gdRefVenda", "grRefVenda"},
                                                       {"gdIUF", "grIUF"}, {"gd_Itp", "grItp"}};
    QString nome = controle.section(QLatin1Char('.'), 0, 0);
    for (const auto& [deles, nosso] : grades)
        if (nome == deles)
            nome = nosso;
    if (nome.isEmpty())
        return;
    if (QWidget* w = findChild<QWidget*>(nome); w && w->isEnabled())
        w->setFocus();
}

bool TfrmProduto::GravaProduto()
{
    TdmProduto& dm = *m_dm;
    // The checks and the save write into the grade items: the field rules stay off.
    struct Regras {
        bool& ligadas;
        bool antes;
        ~Regras() { ligadas = antes; }
    } regras{m_regrasGrade, m_regrasGrade};
    m_regrasGrade = false;
    pcGeral->setCurrentWidget(tsProdutoPage);
    TContextoValidacaoProduto ctx;
    ctx.oracle = dm.Conexao() && dm.Conexao()->Provider() == TZProvider::Oracle;
    ctx.tipoReferencia = m_tipoReferencia;
    ctx.mascaraLocalizacao = m_mascara;
    ctx.novo = m_novo;
    if (dm.qrUFFIL->Active())
        for (dm.qrUFFIL->First(); !dm.qrUFFIL->Eof(); dm.qrUFFIL->Next())
            ctx.ufsFiliais << dm.qrUFFIL->FieldByName(QStringLiteral("ESTADO")).AsString().trimmed();
    ctx.gradeComSaldo =
        dm.LeSubdivisaoSaldo(dm.Produto->FieldByName(QStringLiteral("CODGRA")).Value(), ctx.codigoSaldo, ctx.nomeSaldo);
    // The classification group takes the configured classification name.
    if (dm.CFG->Active() && !dm.CFG->IsEmpty()) {
        const QString classificacao = dm.CFG->FieldByName(QStringLiteral("NOME_CLASSIFICACAO")).AsString().trimmed();
        if (!classificacao.isEmpty())
            ctx.rotuloClassificacao = classificacao;
    }
    ctx.textoSituacaoIPI = [&dm](const QVariant& situacao) { return dm.TextoSituacaoIPI(situacao); };
    ctx.mostraPagina = [this](TPaginaProduto pagina, const QString& controle) { MostraPaginaProblema(int(pagina), controle); };
    ctx.caracterizacaoProduto = CaracterizacaoProduto.VerificaObrigatorios;
    ctx.caracterizacaoGrade = CaracterizacaoGrade.VerificaObrigatorios;
    ctx.pergunta = [](const QString& m, const QString& t) { return MostraMensagem(m, t, 3); };
    ctx.aviso = [](const QString& m, const QString& t) { MostraMensagem(m, t, 1); };
    ctx.indicesProducao = [this] { return ValidaIndicesProducao(); };
    ctx.carregaSugestoes = [this] { CarregaSugestoes(); };

    TValidacaoProduto v;
    TFimValidacao fim = TFimValidacao::Continua;
    try {
        fim = ValidaProduto(dm, ctx, v);
    } catch (const EAbort&) {
        return false;
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Aviso"), 1);
        return false;
    }
    if (v.PaginaMovida())
        MostraPaginaProblema(int(v.Pagina()), v.Controle());
    if (fim != TFimValidacao::Continua)
        return false;
    if (v.Erros().isEmpty() && !v.Desejaveis().isEmpty()
        && MostraMensagem(v.PerguntaDesejaveis(), QStringLiteral("Aviso"), 3) != idYes)
        v.RecusaDesejaveis();
    if (!v.Erros().isEmpty()) {
        MostraMensagem(v.TextoErros(), QStringLiteral("Aviso"), 2);
        return false;
    }

    // The price rows of every price table for the grade items are completed before the
    // transaction (the stored items' missing rows are inserted at once).
    try {
        CompletaPrecosTodosItens();
    } catch (const Exception& e) {
        if (!CriadoPorOutroUsuario(e))
            MostraMensagem(QStringLiteral("Não foi possível completar a Transação. Erro: ") + e.Message(), QStringLiteral("Erro"), 1);
        return false;
    }
    bool gravado = false;
    try {
        dm.GravaProduto([](const QString& erro) {
            MostraMensagem(QStringLiteral("Erro ao executar a função AtualizaMov.\n\r") + erro, QStringLiteral("Erro"), 0);
        });
        gravado = true;
        const QString filmat = dm.FilmatGravado(), codmat = dm.CodmatGravado();
        if (dm.Conexao()->Provider() == TZProvider::PostgreSQL)
            dm.GravaDescricaoWeb(filmat, codmat, m_descricaoWeb);
        for (const TCaracterizacaoCadastro* c : {&CaracterizacaoProduto, &CaracterizacaoGrade})
            if (c->VerificaObrigatorios && c->Grava)
                c->Grava();
        // The NCM model link stands apart: a failure there is logged and leaves the product saved.
        if (ck_ModeloParaNCM->isChecked())
            dm.DefineModeloNCM(filmat, codmat, dm.NcmGravado());
        // The product's taxes copied to the other products of its NCM.
        if (ck_ModeloParaNCM->isChecked() && ck_AplicarParaNCM->isChecked())
            AplicaModeloNCM(1, dm.NcmGravado());
        if (dm.ContaPendenciasSimulacao() > 0 && AtualizacaoSimulacaoCompra())
            AtualizacaoSimulacaoCompra()();
        m_novo = false;
        dm.AbreProduto(filmat, codmat);
        dm.FormataProduto();
        dm.qr_CTA_VENEST->Close();
        dm.qr_CTA_VENEST->Open();
        m_modeloNcm = dm.ProdutoEhModeloNCM(filmat, codmat);
        HabilitaEdicao(false);
        return true;
    } catch (const EAbort&) {
        if (gravado)
            RecarregaGravado();
        return false;
    } catch (const Exception& e) {
        // The data module put the price locks back and left the header in edit. After the
        // commit the product is saved: it is read back and the window leaves editing, so
        // that it never shows a header in edit over caches already marked written.
        if (gravado)
            RecarregaGravado();
        else if (CriadoPorOutroUsuario(e))
            return false;
        MostraMensagem(QStringLiteral("Não foi possível completar a Transação. Erro: ") + e.Message(), QStringLiteral("Erro"), 1);
        return false;
    }
}

// A new product whose code another user saved first (two users starting the same code): the
// save refused by its key is said in words, the edits stay unless the user would rather load
// the product as it was saved.
bool TfrmProduto::CriadoPorOutroUsuario(const Exception& e)
{
    if (!m_novo || !ChaveDuplicada(e))
        return false;
    TZQuery& pro = *m_dm->Produto;
    const QString filmat = pro.FieldByName(QStringLiteral("FILMAT")).AsString();
    const QString codmat = pro.FieldByName(QStringLiteral("CODMAT")).AsString();
    // Another key refused (a reference or a bar code already stored) is told as it is.
    if (!m_dm->ProdutoGravado(filmat, codmat))
        return false;
    if (MostraMensagem(QStringLiteral("Este produto acabou de ser criado por outro usuário com o mesmo código: nada foi "
                                      "gravado e suas alterações continuam na tela.\r\nDeseja abandoná-las e carregar o "
                                      "produto gravado?"),
                       QStringLiteral("Aviso"), 3)
        != idYes)
        return true;
    AbandonaEdicao();
    CarregaProdutoEscolhido(filmat, codmat);
    return true;
}

void TfrmProduto::RecarregaGravado()
{
    TdmProduto& dm = *m_dm;
    try {
        m_novo = false;
        dm.AbreProduto(dm.FilmatGravado(), dm.CodmatGravado());
        dm.FormataProduto();
        dm.qr_CTA_VENEST->Close();
        dm.qr_CTA_VENEST->Open();
        m_modeloNcm = dm.ProdutoEhModeloNCM(dm.FilmatGravado(), dm.CodmatGravado());
        HabilitaEdicao(false);
    } catch (const Exception& e) {
        RegistraErroPasso(e);
    }
}

void TfrmProduto::SalvarFormarPrecoSimulacao()
{
    TZQuery q(m_dm->Conexao());
    q.SQL().Add(QStringLiteral("SELECT FPV_PRECO_SIMULADO FROM ZV_CFG"));
    q.Open();
    if (q.IsEmpty() || q.FieldByName(QStringLiteral("FPV_PRECO_SIMULADO")).AsString() != QLatin1String("T")) {
        const QString programa = TIniFile(ObtemArquivoIni())
                                     .ReadString(QStringLiteral("CONFIGURACAO"), QStringLiteral("Programa"),
                                                 QStringLiteral("Configurador"));
        MostraMensagem(QStringLiteral("Formação por Preço Simulado não está ativada na base.\n")
                           + QStringLiteral("Para ativá-la é necessário ir em: \n") + programa
                           + QStringLiteral(" >>> Outros >>> Ambiente >>> Guia \"Produto\" >>> Guia \"Formação de Preço de Venda\"\n")
                           + QStringLiteral("e habilitar opção \"Habilitar Formação por Preço Simulado\""),
                       QStringLiteral("Aviso"), 1);
        return;
    }
    if (!m_editando)
        return;
    const QString filmat = EditFilial->currentData().toString();
    const QString codmat = EditCodigo->text();
    setFocus();
    Ok();
    // A refused or failed save leaves the window editing: no price formation then.
    if (m_editando)
        return;
    if (const TFormacaoPrecoSimulacao& formacao = FormacaoPrecoSimulacao())
        formacao(filmat, codmat);
}

void TfrmProduto::closeEvent(QCloseEvent* e)
{
    const bool pendente = m_editando && AlteracoesPendentes();
    if (pendente && btOk->isEnabled()) {
        const int r = MostraMensagem(
            QStringLiteral("Foram alterados dados do produto. Deseja gravar as alterações antes de sair da tela?"),
            QStringLiteral("Aviso"), 4);
        if (r == idCancel) {
            e->ignore();
            return;
        }
        if (r == idYes) {
            Ok();
            if (m_editando) {
                e->ignore();
                return;
            }
        } else {
            m_novo = false;
            m_avisoUnidade = false;
            HabilitaEdicao(false);
        }
    }
    // The control being left runs its exit rule before the window goes.
    if (QWidget* foco = focusWidget())
        foco->clearFocus();
    TIniFile(ObtemArquivoIni()).WriteBool(SecaoIni, ChaveOcultar, m_ocultar);
    if (m_dm->Produto->Active() && m_dm->Produto->State() != TZDataSetState::dsBrowse)
        m_dm->Produto->Cancel();
    LigaRegrasGrade(false);
    m_dm->FechaTabelas();
    m_dm->GradeAlterada = nullptr;
    m_dm->FornecedoresAlterados = nullptr;
    m_dm->PaginaGradeAtiva = nullptr;
    e->accept();
}

void TfrmProduto::keyPressEvent(QKeyEvent* e)
{
    const auto aperta = [](QAbstractButton* b) {
        if (b->isEnabled())
            b->click();
    };
    switch (e->key()) {
    case Qt::Key_F10:
        aperta(btNovo);
        return;
    case Qt::Key_F4:
        aperta(e->modifiers() & Qt::ShiftModifier ? btAcha : btBusca);
        return;
    case Qt::Key_F6:
        if (btDesativa->isEnabled())
            btDesativa->click();
        return;
    case Qt::Key_F12:
        aperta(btOk);
        return;
    case Qt::Key_Comma:
    case Qt::Key_Period:
    case Qt::Key_Less:
    case Qt::Key_Greater:
        // Ctrl+"<" and Ctrl+">" move through the grade items.
        if ((e->modifiers() & Qt::ControlModifier) && pcGeral->currentWidget() == tsGradePage) {
            const bool anterior = e->key() == Qt::Key_Comma || e->key() == Qt::Key_Less;
            aperta(anterior ? nvGradeAnterior : nvGradeProximo);
            return;
        }
        QWidget::keyPressEvent(e);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter moves to the next control, except in memos and grids.
        QWidget* f = focusWidget();
        const auto emGrade = [](QWidget* w) {
            for (; w; w = w->parentWidget())
                if (qobject_cast<QAbstractItemView*>(w))
                    return true;
            return false;
        };
        if (f && !qobject_cast<QTextEdit*>(f) && !qobject_cast<QPlainTextEdit*>(f) && !emGrade(f)) {
            focusNextChild();
            return;
        }
        QWidget::keyPressEvent(e);
        return;
    }
    case Qt::Key_Escape:
        if (btDesfaz->isEnabled())
            btDesfaz->click();
        else
            close();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}
