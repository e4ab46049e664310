/*
 * Runs the window that creates, loads, edits and cancels purchase orders and, under another object
 * name, replenishment orders. The widgets are built first; FormCreate then opens the datasets of
 * TdmPedCompra on a blank order and binds the controls, and the first show fills the domain
 * combos. The window alternates between choosing an order's key and editing it: CarregaPedido
 * enters the second mode and BtnDesfazClick leaves it. A load opens header, items, supplier, terms
 * and discounts in a fixed order, and the order's status then narrows what may be edited.
 * m_tipoPedido, m_editando and m_itensEditaveis carry these decisions between the methods.
 */
#include "ZVFPedCompra.h"
#include "ZVFSugCom.h"

#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDDOMIN.h"
#include "ZVDPedCompra.h"
#include "ZVFAtualizaIFC.h"
#include "ZVFDescontos.h"
#include "ZVFLCPED.h"
#include "ZVUCodigos.h"
#include "ZVRtf.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUExportaGrade.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVUPedCompra.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"
#include "ZVUZelvarException.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The data module of the order window in use, shared with code outside the window. Several order
// windows may be open, so AjustaDataModule sets it again when a window becomes active and when the
// item cursor moves. It is a plain reference and owns nothing.
TdmPedCompra* dmPedidoAtual = nullptr;

// Runs during static initialisation and hands the window registry a factory for the purchase
// window. The window deletes itself when closed, so the factory must create it with new.
static TRegistraJanela s_registro("frmPedCompra", [](QWidget* pai) -> QWidget* { return new TfrmPedCompra(pai); });

namespace {
// Replaceable hooks, empty until one of the Define functions below is called, so each use tests
// them first. With g_contagemSimulacao set, the window's own check of the purchase-cost queue is
// not used; with g_existeDescarte set, it answers in place of ExisteDescarte.
std::function<int()> g_contagemSimulacao;
std::function<void()> g_mostraSimulacao;
std::function<void(const QString&)> g_historico;
std::function<bool(TfrmPedCompra&)> g_existeDescarte;

// Supplier code that marks an order to one's own branch. It is compared with CODFOR without
// trimming, so the blanks that make it 6 characters wide are part of the value.
const QString CodigoFilialPropria = QStringLiteral("     0");

QToolButton* Botao(QWidget* pai, const QString& texto, const QString& nome)
{
    auto* b = new QToolButton(pai);
    b->setText(texto);
    b->setObjectName(nome);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QLineEdit* Edicao(QWidget* pai, const QString& nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    return e;
}

void PreencheDominio(QComboBox* combo, int indice)
{
    PreencheComboDominio(combo, indice);
}

// Appends to both lists and keeps them parallel, text i belonging to value i. A caller that reuses
// the lists for another combo must clear them first, as FormShow does.
void ValoresDoCombo(QComboBox* combo, QStringList& textos, QStringList& valores)
{
    for (int i = 0; i < combo->count(); ++i) {
        textos << combo->itemText(i);
        valores << combo->itemData(i).toString();
    }
}

QString Campo(TZQuery* q, const char* nome) { return q->FieldByName(QString::fromLatin1(nome)).AsString(); }
} // namespace

// Both hooks are replaced together. A count without a show function makes FormCreate count and
// open nothing; an empty count brings back the window's own check.
void DefineContagemSimulacao(std::function<int()> contagem, std::function<void()> mostra)
{
    g_contagemSimulacao = std::move(contagem);
    g_mostraSimulacao = std::move(mostra);
}


void DefineExisteDescarte(std::function<bool(TfrmPedCompra&)> existe) { g_existeDescarte = std::move(existe); }

void DefineHistoricoProduto(std::function<void(const QString&)> historico) { g_historico = std::move(historico); }

// Does nothing until a handler has been set by DefineHistoricoProduto.
void MostraHistoricoProduto(const QString& referencia)
{
    if (g_historico)
        g_historico(referencia);
}

// Uses the module it is given or creates one. The object name decides between purchase and
// replenishment, and FormCreate reads it back, so it must be set before that call. Because of
// WA_DeleteOnClose an accepted close destroys the window, which rules out creating it on the
// stack.
TfrmPedCompra::TfrmPedCompra(QWidget* pai, TdmPedCompra* dm, const QString& nome)
    : QWidget(pai), m_dm(dm ? dm : CriaDmPedCompra())
{
    setObjectName(nome);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(nome.toLower() == QLatin1String("frmpedcompra") ? QStringLiteral("Pedidos de Compras")
                                                                    : QStringLiteral("Pedidos de Reposição"));
    MontaTela();
    FormCreate();
}

TfrmPedCompra::~TfrmPedCompra()
{
    // The grid goes after this destructor: leaving it then is no user's act.
    QObject::disconnect(m_saidaItens);
    // Another order window may have taken the shared reference meanwhile; it is cleared just when
    // it still points to this window's module.
    if (dmPedidoAtual == m_dm)
        dmPedidoAtual = nullptr;
    // New items take the remembered ICMS only while the register window exists.
    if (m_dm && m_tipoPedido == QLatin1Char('C'))
        m_dm->JanelaRegistroAberta = false;
}

// The pages must exist before the builders fill them. The event filter is installed last because
// findChildren returns the widgets created so far; a control created later would miss the function
// keys, the Enter handling and the numeric limit of eventFilter.
void TfrmPedCompra::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    MontaBarraSuperior(raiz);
    MontaCabecalho(raiz);

    // Pages.
    Fichario = new QTabWidget(this);
    Fichario->setObjectName(QStringLiteral("Fichario"));
    tsGeral = new QWidget(Fichario);
    tsItens = new QWidget(Fichario);
    Fichario->addTab(tsGeral, QStringLiteral("&1 - Geral"));
    Fichario->addTab(tsItens, QStringLiteral("&2 - Itens"));
    raiz->addWidget(Fichario, 1);
    MontaAbaGeral();
    MontaAbaCondicoes();
    MontaAbaDescontos();
    MontaAbaObservacoes();
    MontaAbaItens();
    LigaComandosTela();

    // Keys: the window previews them before the focused control.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// Top bar: the order key and the commands.
void TfrmPedCompra::MontaBarraSuperior(QVBoxLayout* raiz)
{
    auto* barra = new QHBoxLayout;
    barra->addWidget(new QLabel(QStringLiteral("Código:"), this));
    EditFilial = new QComboBox(this);
    EditFilial->setObjectName(QStringLiteral("EditFilial"));
    barra->addWidget(EditFilial);
    EditCodigo = Edicao(this, QStringLiteral("EditCodigo"));
    EditCodigo->setMaxLength(8);
    barra->addWidget(EditCodigo);
    btBusca = Botao(this, QStringLiteral("&Busca"), QStringLiteral("btBusca"));
    btNovo = Botao(this, QStringLiteral("&Novo"), QStringLiteral("btNovo"));
    btDesfaz = Botao(this, QStringLiteral("&Desfaz"), QStringLiteral("btDesfaz"));
    btCopia = Botao(this, QStringLiteral("Có&pia"), QStringLiteral("btCopia"));
    btDesativa = Botao(this, QStringLiteral("&Cancela"), QStringLiteral("btDesativa"));
    btSugestao = Botao(this, QStringLiteral("&Sugestão"), QStringLiteral("btSugestao"));
    OkBtn = Botao(this, QStringLiteral("O&K"), QStringLiteral("OkBtn"));
    for (QToolButton* b : {btBusca, btNovo, btDesfaz, btCopia, btDesativa, btSugestao, OkBtn})
        barra->addWidget(b);
    pmOk = new QMenu(this);
    MenuItemSalva = pmOk->addAction(QStringLiteral("Salva"));
    MenuItemSalva->setObjectName(QStringLiteral("MenuItemSalva"));
    MenuItemSalva->setCheckable(true);
    pmRelatorios = new TRBPopupMenu(this);
    pmRelatorios->setObjectName(QStringLiteral("pmRelatorios"));
    pmRelatorios->setTitle(QStringLiteral("Salva e Imprime"));
    pmRelatorios->RBIniVar = QStringLiteral("Pedidos");
    MenuItemSalvaImprime = pmOk->addMenu(pmRelatorios);
    MenuItemSalvaImprime->setObjectName(QStringLiteral("MenuItemSalvaImprime"));
    MenuItemSalvaImprime->setCheckable(true);
    MenuPadrao = pmRelatorios->addAction(QStringLiteral("Padrão"));
    MenuPadrao->setObjectName(QStringLiteral("MenuPadrao"));
    OkBtn->setMenu(pmOk);
    // The button's face runs OkBtnClick and its arrow opens the menu. A menu choice stays in
    // m_salvaImprime and m_modeloImpressao, so a later click on the face repeats the last choice.
    OkBtn->setPopupMode(QToolButton::MenuButtonPopup);
    ckTransmitido = new QCheckBox(QStringLiteral("Transmitido"), this);
    // The box shows the order's state and is not for typing. It ignores the mouse and takes no
    // focus, which keeps it readable without the look of a disabled control.
    ckTransmitido->setAttribute(Qt::WA_TransparentForMouseEvents);
    ckTransmitido->setFocusPolicy(Qt::NoFocus);
    ckBuscaEstatisticas = new QCheckBox(QStringLiteral("Busca Estatísticas"), this);
    ckBuscaEstatisticas->setChecked(true);
    barra->addWidget(ckTransmitido);
    barra->addWidget(ckBuscaEstatisticas);
    barra->addWidget(new QLabel(QStringLiteral("Tabela de Preços:"), this));
    cbTabelaPreco = new QComboBox(this);
    cbTabelaPreco->setObjectName(QStringLiteral("cbTabelaPreco"));
    barra->addWidget(cbTabelaPreco);
    raiz->addLayout(barra);
}

// Header: supplier, status, padlocks, address.
void TfrmPedCompra::MontaCabecalho(QVBoxLayout* raiz)
{
    pnCabecalho = new QWidget(this);
    auto* cab = new QGridLayout(pnCabecalho);
    cab->addWidget(new QLabel(QStringLiteral("Fornecedor:"), pnCabecalho), 0, 0);
    cbFILFOR = new QComboBox(pnCabecalho);
    cbFILFOR->setObjectName(QStringLiteral("cbFILFOR"));
    edCODFOR = Edicao(pnCabecalho, QStringLiteral("edCODFOR"));
    edCODFOR->setMaxLength(6);
    btFornecedor = Botao(pnCabecalho, QStringLiteral("..."), QStringLiteral("btFornecedor"));
    edNomeFornecedor = Edicao(pnCabecalho, QStringLiteral("edNomeFornecedor"));
    edNomeFornecedor->setReadOnly(true);
    imStatus = new QLabel(pnCabecalho);
    imStatus->setObjectName(QStringLiteral("imStatus"));
    imCadeadoAberto = new QLabel(pnCabecalho);
    imCadeadoFechado = new QLabel(pnCabecalho);
    CarregaImagemForm(imCadeadoAberto, 31, 24);
    CarregaImagemForm(imCadeadoFechado, 30, 24);
    cab->addWidget(cbFILFOR, 0, 1);
    cab->addWidget(edCODFOR, 0, 2);
    cab->addWidget(btFornecedor, 0, 3);
    cab->addWidget(edNomeFornecedor, 0, 4);
    cab->addWidget(imStatus, 0, 5);
    cab->addWidget(imCadeadoAberto, 0, 6);
    cab->addWidget(imCadeadoFechado, 0, 7);
    cab->addWidget(new QLabel(QStringLiteral("Endereço:"), pnCabecalho), 1, 0);
    cbEndereco = new QComboBox(pnCabecalho);
    cbEndereco->setObjectName(QStringLiteral("cbEndereco"));
    cbEndereco->setMinimumContentsLength(79);
    cab->addWidget(cbEndereco, 1, 1, 1, 4);
    ckATUPED = new QCheckBox(QStringLiteral("Atualiza dados para a formação de preço"), pnCabecalho);
    cab->addWidget(ckATUPED, 1, 5, 1, 3);
    lbCONVEN = new QLabel(QStringLiteral("Cond. Pagto:"), pnCabecalho);
    edCONVEN = Edicao(pnCabecalho, QStringLiteral("edCONVEN"));
    lbNegociacao = new QLabel(QStringLiteral("Negociação:"), pnCabecalho);
    cbNegociacao = new QComboBox(pnCabecalho);
    cbNegociacao->addItems({QStringLiteral("A Prazo"), QStringLiteral("A Vista"), QStringLiteral("Negociado")});
    ckVencimentoEntrega = new QCheckBox(QStringLiteral("Vencimento vinculado à entrega"), pnCabecalho);
    ckDescarteManual = new QCheckBox(QStringLiteral("Descarte Manual"), pnCabecalho);
    cab->addWidget(lbCONVEN, 2, 0);
    cab->addWidget(edCONVEN, 2, 1);
    cab->addWidget(lbNegociacao, 2, 2);
    cab->addWidget(cbNegociacao, 2, 3);
    cab->addWidget(ckVencimentoEntrega, 2, 4);
    cab->addWidget(ckDescarteManual, 2, 5, 1, 3);
    raiz->addWidget(pnCabecalho);
}

// "&1 - Geral": dates, totals, currency, document and the detail tabs.
void TfrmPedCompra::MontaAbaGeral()
{
    auto* geral = new QGridLayout(tsGeral);
    geral->addWidget(new QLabel(QStringLiteral("Criação"), tsGeral), 0, 0);
    edDATPED = new QDateEdit(tsGeral);
    edDATENT = new QDateEdit(tsGeral);
    for (QDateEdit* d : {edDATPED, edDATENT}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // Qt shows the special text when the date equals the minimum, so 01/01/1900 stands for an
        // empty date and appears blank.
        d->setSpecialValueText(QStringLiteral(" "));
        d->setMinimumDate(QDate(1900, 1, 1));
        PermiteDataEmBranco(d);
    }
    geral->addWidget(edDATPED, 0, 1);
    geral->addWidget(new QLabel(QStringLiteral("Previsão Entrega"), tsGeral), 0, 2);
    geral->addWidget(edDATENT, 0, 3);
    struct Total {
        QLineEdit** ed;
        const char* nome;
        const char* rotulo;
    };
    // Each entry holds the address of a member pointer, and the loop creates the edit, stores it
    // there and gives it a row of its own. The first entry lands on row 1 and the last on row 8,
    // so a new total needs just a new entry.
    const Total totais[] = {{&edQTDTOT, "edQTDTOT", "Quantidade"},   {&edVLRTOT, "edVLRTOT", "Valor do Pedido"},
                            {&edOUTTAX, "edOUTTAX", "Taxas"},        {&edVLRBON, "edVLRBON", "Bonificação"},
                            {&edVLRFRE, "edVLRFRE", "Valor do Frete"}, {&edVLRLIQ, "edVLRLIQ", "Valor Líquido"},
                            {&edPEDFOR, "edPEDFOR", "Nº Ped. Fornecedor"}, {&edDESESP, "edDESESP", "% Desc./Acrés."}};
    int linha = 1;
    for (const Total& t : totais) {
        geral->addWidget(new QLabel(QString::fromUtf8(t.rotulo), tsGeral), linha, 0);
        *t.ed = Edicao(tsGeral, QString::fromLatin1(t.nome));
        geral->addWidget(*t.ed, linha, 1);
        ++linha;
    }
    for (QLineEdit* e : {edQTDTOT, edVLRTOT, edVLRFRE, edVLRLIQ})
        e->setReadOnly(true);
    btPoliticaFrete = Botao(tsGeral, QStringLiteral("Calcular Frete"), QStringLiteral("btPoliticaFrete"));
    {
        auto* menu = new QMenu(btPoliticaFrete);
        miFretePadrao = menu->addAction(QStringLiteral("Pela política de frete padrão"));
        miFretePadrao->setObjectName(QStringLiteral("miFretePadrao"));
        miFreteEncomenda = menu->addAction(QStringLiteral("Pela política de frete para encomenda"));
        miFreteEncomenda->setObjectName(QStringLiteral("miFreteEncomenda"));
        btPoliticaFrete->setMenu(menu);
        btPoliticaFrete->setPopupMode(QToolButton::MenuButtonPopup);
        // The freight commands start disabled, since no order and no supplier are loaded yet.
        btPoliticaFrete->setEnabled(false);
        miFretePadrao->setEnabled(false);
        miFreteEncomenda->setEnabled(false);
    }
    // Looks for the row of the freight value instead of using a fixed number, which would go wrong
    // as soon as an entry were added above it in the table of totals. With the present table it is
    // row 5.
    for (int l = 0; l < geral->rowCount(); ++l)
        if (geral->itemAtPosition(l, 1) && geral->itemAtPosition(l, 1)->widget() == edVLRFRE)
            geral->addWidget(btPoliticaFrete, l, 2);
    geral->addWidget(new QLabel(QStringLiteral("Moeda:"), tsGeral), linha, 0);
    cbCODMOE = new QComboBox(tsGeral);
    cbCODMOE->setObjectName(QStringLiteral("cbCODMOE"));
    geral->addWidget(cbCODMOE, linha++, 1);
    geral->addWidget(new QLabel(QStringLiteral("Documento:"), tsGeral), linha, 0);
    cbCODDOP = new QComboBox(tsGeral);
    cbCODDOP->setObjectName(QStringLiteral("cbCODDOP"));
    geral->addWidget(cbCODDOP, linha++, 1);

    pcDetalhes = new QTabWidget(tsGeral);
    tsCondicoes = new QWidget(pcDetalhes);
    tsDescontos = new QWidget(pcDetalhes);
    tsObservacoes = new QWidget(pcDetalhes);
    pcDetalhes->addTab(tsCondicoes, QStringLiteral("&3 - Condições"));
    pcDetalhes->addTab(tsDescontos, QStringLiteral("&4 - Desconto/Acréscimo"));
    pcDetalhes->addTab(tsObservacoes, QStringLiteral("&5 - Observações"));
    // The tabs stand beside the fields and span the rows used so far. Row 0 holds the dates, 1 to
    // 8 the totals, 9 the currency and 10 the document, so `linha` is 11 here.
    geral->addWidget(pcDetalhes, 0, 4, linha, 1);
}

// "&3 - Condições".
void TfrmPedCompra::MontaAbaCondicoes()
{
    auto* cond = new QVBoxLayout(tsCondicoes);
    auto* barraCond = new QHBoxLayout;
    btIncluiCondicao = Botao(tsCondicoes, QStringLiteral("Incluir condição"), QStringLiteral("btIncluiCondicao"));
    btExcluiCondicao = Botao(tsCondicoes, QStringLiteral("Excluir condição"), QStringLiteral("btExcluiCondicao"));
    btSugereCondicao = Botao(tsCondicoes, QStringLiteral("Sugerir o nº de pagamentos"), QStringLiteral("btSugereCondicao"));
    for (QToolButton* b : {btIncluiCondicao, btExcluiCondicao, btSugereCondicao})
        barraCond->addWidget(b);
    cond->addLayout(barraCond);
    grCondicoes = new TZGrade(tsCondicoes);
    grCondicoes->setObjectName(QStringLiteral("grCondicoes"));
    grCondicoes->SetSelected({QStringLiteral("NUMPAR\t2\tNº\tT"), QStringLiteral("DATVEN\t11\tData\tF\tVencimento"),
                              QStringLiteral("DIASAPARTPED\t10\tDias a partir~do pedido\tF\tVencimento"),
                              QStringLiteral("DIASAPARTENT\t10\tDias a partir~da entrega\tF\tVencimento"),
                              QStringLiteral("VLRPAR\t11\tParcela\tF")});
    cond->addWidget(grCondicoes);
}

// "&4 - Desconto/Acréscimo".
void TfrmPedCompra::MontaAbaDescontos()
{
    auto* desc = new QVBoxLayout(tsDescontos);
    auto* barraDesc = new QHBoxLayout;
    btIncluiDesconto = Botao(tsDescontos, QStringLiteral("Incluir deconto/acréscimo"), QStringLiteral("btIncluiDesconto"));
    btExcluiDesconto = Botao(tsDescontos, QStringLiteral("Excluir deconto/acréscimo"), QStringLiteral("btExcluiDesconto"));
    barraDesc->addWidget(btIncluiDesconto);
    barraDesc->addWidget(btExcluiDesconto);
    barraDesc->addWidget(new QLabel(QStringLiteral("± Valor"), tsDescontos));
    edDESCON = Edicao(tsDescontos, QStringLiteral("edDESCON"));
    barraDesc->addWidget(edDESCON);
    desc->addLayout(barraDesc);
    grDescontos = new TZGrade(tsDescontos);
    grDescontos->setObjectName(QStringLiteral("grDescontos"));
    grDescontos->SetSelected({QStringLiteral("NUMDES\t4\tNº:\tT"), QStringLiteral("DIGITAVEL\t8\t(%) Percentual:\tF"),
                              QStringLiteral("TIPO\t10\tTipo:\tF"), QStringLiteral("TIPDES\t30\tDescrição:\tF")});
    desc->addWidget(grDescontos);
}

// "&5 - Observações".
void TfrmPedCompra::MontaAbaObservacoes()
{
    auto* obs = new QVBoxLayout(tsObservacoes);
    lbObservacao = new QLabel(QStringLiteral("Observação"), tsObservacoes);
    lbObservacao->setObjectName(QStringLiteral("lbObservacao"));
    obs->addWidget(lbObservacao);
    DBOBSERV = new TZRichEdit(tsObservacoes);
    DBOBSERV->setObjectName(QStringLiteral("DBOBSERV"));
    obs->addWidget(DBOBSERV);
}

// Items page.
void TfrmPedCompra::MontaAbaItens()
{
    auto* itens = new QVBoxLayout(tsItens);
    auto* barraItens = new QHBoxLayout;
    btIncluiItem = Botao(tsItens, QStringLiteral("Incluir item"), QStringLiteral("btIncluiItem"));
    btExcluiItem = Botao(tsItens, QStringLiteral("Excluir item"), QStringLiteral("btExcluiItem"));
    btZoom = Botao(tsItens, QStringLiteral("Detalhe"), QStringLiteral("btZoom"));
    btZoom->setCheckable(true);
    btZoom->setToolTip(QStringLiteral("Ativa exibição detalhada"));
    btHistorico = Botao(tsItens, QStringLiteral("Exibir histórico dos produtos"), QStringLiteral("btHistorico"));
    btExcluiSelecionados = Botao(tsItens, QStringLiteral("Excluir selecionados"), QStringLiteral("btExcluiSelecionados"));
    btInverteSelecao = Botao(tsItens, QStringLiteral("Inverter seleção"), QStringLiteral("btInverteSelecao"));
    btMarcaTodos = Botao(tsItens, QStringLiteral("Marcar todos"), QStringLiteral("btMarcaTodos"));
    btDesmarcaTodos = Botao(tsItens, QStringLiteral("Desmarcar todos"), QStringLiteral("btDesmarcaTodos"));
    btDescontoItem = Botao(tsItens, QStringLiteral("Descontos"), QStringLiteral("btDescontoItem"));
    // The lot box's search: every lot of the current item.
    btLote = Botao(tsItens, QStringLiteral("Lote..."), QStringLiteral("btLote"));
    btExcluiSelecionados->setToolTip(QStringLiteral("Excluir itens selecionados"));
    btInverteSelecao->setToolTip(QStringLiteral("Inverte a seleção das compras na grade."));
    btMarcaTodos->setToolTip(QStringLiteral("Marca todas as compras  na grade."));
    btDesmarcaTodos->setToolTip(QStringLiteral("Desmarca todas as compras selecionadas na grade."));
    bt_Replicar = Botao(tsItens, QStringLiteral("Replicar"), QStringLiteral("bt_Replicar"));
    pm_Replicar = new QMenu(bt_Replicar);
    pm_Replicar->setObjectName(QStringLiteral("pm_Replicar"));
    mi_ReplicarParaTodos = pm_Replicar->addAction(QStringLiteral("Replicar para todos"));
    mi_ReplicarParaTodos->setObjectName(QStringLiteral("mi_ReplicarParaTodos"));
    mi_ReplicarParaMarcados = pm_Replicar->addAction(QStringLiteral("Replicar para marcados"));
    mi_ReplicarParaMarcados->setObjectName(QStringLiteral("mi_ReplicarParaMarcados"));
    bt_Replicar->setMenu(pm_Replicar);
    bt_Replicar->setPopupMode(QToolButton::MenuButtonPopup);
    // Starts disabled; pm_ReplicarPopup runs again at each change of the grid's current cell and
    // when the menu opens.
    bt_Replicar->setEnabled(false);
    bt_MostrarVendas = Botao(tsItens, QStringLiteral("Vendas"), QStringLiteral("bt_MostrarVendas"));
    bt_MostrarVendas->setCheckable(true);
    bt_MostrarVendas->setToolTip(QStringLiteral("Ativa exibição de dados de venda e giro de estoque"));
    bt_MostrarCompras = Botao(tsItens, QStringLiteral("Compras"), QStringLiteral("bt_MostrarCompras"));
    bt_MostrarCompras->setCheckable(true);
    bt_MostrarCompras->setToolTip(QStringLiteral("Ativa exibição de dados de compra"));
    for (QToolButton* b : {btIncluiItem, btExcluiItem, btZoom, btHistorico, btExcluiSelecionados, btInverteSelecao,
                           btMarcaTodos, btDesmarcaTodos, bt_Replicar, bt_MostrarVendas, bt_MostrarCompras, btDescontoItem,
                           btLote})
        barraItens->addWidget(b);
    ckFiltroFilialEntrega = new QCheckBox(QStringLiteral("Filial de Entrega:"), tsItens);
    cbFilialEntrega = new QComboBox(tsItens);
    barraItens->addWidget(ckFiltroFilialEntrega);
    barraItens->addWidget(cbFilialEntrega);
    itens->addLayout(barraItens);
    DBGridItens = new TZGrade(tsItens);
    DBGridItens->setObjectName(QStringLiteral("DBGridItens"));
    itens->addWidget(DBGridItens, 1);
    pnDetalheProduto = new QWidget(tsItens);
    pnDetalheProduto->setObjectName(QStringLiteral("pnDetalheProduto"));
    auto* detalhe = new QVBoxLayout(pnDetalheProduto);
    detalhe->setContentsMargins(0, 0, 0, 0);
    lvDetalheProduto = new QTreeWidget(pnDetalheProduto);
    lvDetalheProduto->setObjectName(QStringLiteral("lvDetalheProduto"));
    lvDetalheProduto->setRootIsDecorated(false);
    lvDetalheProduto->setHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("Especificação"), QStringLiteral("Unid."),
                                       QStringLiteral("Divisão"), QStringLiteral("Subdivisão")});
    detalhe->addWidget(lvDetalheProduto);
    pnDetalheProduto->hide();
    itens->addWidget(pnDetalheProduto);
}

// Commands.
void TfrmPedCompra::LigaComandosTela()
{
    connect(btBusca, &QToolButton::clicked, this, [this] { btnBuscaClick(); });
    connect(btNovo, &QToolButton::clicked, this, [this] { BtnNovoClick(); });
    connect(btDesfaz, &QToolButton::clicked, this, [this] { BtnDesfazClick(); });
    connect(btDesativa, &QToolButton::clicked, this, [this] { BtnDesativaClick(); });
    connect(btSugestao, &QToolButton::clicked, this, [this] { BtnSugestaoClick(); });
    connect(btCopia, &QToolButton::clicked, this, [this] { BtnCopiaClick(); });
    connect(OkBtn, &QToolButton::clicked, this, [this] { OkBtnClick(); });
    connect(MenuItemSalva, &QAction::triggered, this, [this] {
        // Both entries are checkable but not grouped, so they are switched by hand. Without this a
        // click on the entry already checked would uncheck it and leave no choice marked.
        MenuItemSalva->setChecked(true);
        MenuItemSalvaImprime->setChecked(false);
        m_salvaImprime = false;
        OkBtnClick();
    });
    connect(MenuPadrao, &QAction::triggered, this, [this] {
        MenuItemSalvaImprime->setChecked(true);
        MenuItemSalva->setChecked(false);
        m_salvaImprime = true;
        // An empty path means no template was chosen from the folders. It has to be cleared
        // because an earlier choice would otherwise still be in the member.
        m_modeloImpressao.clear();
        OkBtnClick();
    });
    // A template of the menu's folders: saved and printed with it.
    pmRelatorios->OnRBEventItem = [this](QAction*) {
        MenuItemSalvaImprime->setChecked(true);
        MenuItemSalva->setChecked(false);
        m_salvaImprime = true;
        m_modeloImpressao = pmRelatorios->CaminhoEscolhido();
        OkBtnClick();
    };
    connect(btZoom, &QToolButton::clicked, this, [this] { btZoomClick(); });
    connect(btHistorico, &QToolButton::clicked, this, [this] { btHistoricoClick(); });
    connect(btDescontoItem, &QToolButton::clicked, this, [this] { btDescontoItemClick(); });
    connect(btLote, &QToolButton::clicked, this, [this] {
        if (m_dm->Item->Active() && !m_dm->Item->IsEmpty())
            db_NUMLOTCustomDlg(false);
    });
    connect(btPoliticaFrete, &QToolButton::clicked, this, [this] { btPoliticaFreteClick(nullptr); });
    connect(miFretePadrao, &QAction::triggered, this, [this] { btPoliticaFreteClick(miFretePadrao); });
    connect(miFreteEncomenda, &QAction::triggered, this, [this] { btPoliticaFreteClick(miFreteEncomenda); });
    connect(bt_Replicar, &QToolButton::clicked, this, [this] { bt_ReplicarClick(bt_Replicar); });
    connect(mi_ReplicarParaTodos, &QAction::triggered, this, [this] { bt_ReplicarClick(mi_ReplicarParaTodos); });
    connect(mi_ReplicarParaMarcados, &QAction::triggered, this, [this] { bt_ReplicarClick(mi_ReplicarParaMarcados); });
    connect(pm_Replicar, &QMenu::aboutToShow, this, [this] { pm_ReplicarPopup(); });
    connect(btMarcaTodos, &QToolButton::clicked, this, [this] { bt_MarcaTodosClick(); });
    connect(btDesmarcaTodos, &QToolButton::clicked, this, [this] { bt_DesmarcaTodosClick(); });
    connect(btInverteSelecao, &QToolButton::clicked, this, [this] { bt_InvSelecaoClick(); });
    connect(btExcluiSelecionados, &QToolButton::clicked, this, [this] { btExcluiSelecionadoClick(); });
    connect(bt_MostrarVendas, &QToolButton::clicked, this, [this] { bt_MostrarVendasClick(); });
    connect(bt_MostrarCompras, &QToolButton::clicked, this, [this] { bt_MostrarComprasClick(); });
    connect(EditCodigo, &QLineEdit::editingFinished, this, [this] { EditCodigoExit(); });
    connect(Fichario, &QTabWidget::currentChanged, this, [this](int i) { FicharioChange(i); });
    // Leaving the discount tab drops an empty last line.
    connect(pcDetalhes, &QTabWidget::currentChanged, this, [this](int i) {
        // The index belongs to the tab just entered, so this test is true whenever another tab
        // than the discounts comes to the front.
        if (pcDetalhes->widget(i) != tsDescontos)
            m_dm->DescartaDescontoPedidoVazio();
    });
    connect(DBOBSERV, &QTextEdit::textChanged, this, [this] { AtualizaCaptionObservacao(); });
    connect(btIncluiDesconto, &QToolButton::clicked, this, [this] {
        if (m_dm->qr_DescPed->Active())
            try {
                m_dm->qr_DescPed->Append();
            } catch (const EAbort&) {
            }
    });
    connect(btExcluiDesconto, &QToolButton::clicked, this, [this] {
        if (m_dm->qr_DescPed->Active() && !m_dm->qr_DescPed->IsEmpty())
            m_dm->qr_DescPed->Delete();
    });
}

// Prepares the window in an order later steps count on. The ICMS setting and the order type come
// first, because the opening of the datasets and the choice of columns use them; the datasets are
// then opened on a blank key, so that their fields exist when the controls are bound. The grids,
// the rules and the mode of choosing an order follow.
void TfrmPedCompra::FormCreate()
{
    // 1. ICMS typed per order.
    try {
        m_obrigaIcms = m_dm->LeObrigaIcmsPedido();
    } catch (const Exception& e) {
        MostraErroOriginal(QStringLiteral("Erro ao carregar campo [OBRIG_ICMS_PED] da tabela de configurações"), e.Message());
        // Without this setting the window cannot work, so the exception goes on out of the
        // constructor and the caller gets no window. A failure in opening the datasets below is
        // treated differently: the window exists and closes itself.
        throw;
    }
    m_dm->ObrigaIcmsPedido = m_obrigaIcms;
    m_dm->JanelaRegistroAberta = true;
    // 2.
    AjustaDataModule();
    // 'C' is the purchase window and 'R' the replenishment window. It must be known before the
    // datasets are opened, since TIPPED of Detalhe takes it.
    m_tipoPedido = objectName().toLower() == QLatin1String("frmpedcompra") ? QLatin1Char('C') : QLatin1Char('R');
    m_dm->JanelaReposicaoAberta = m_tipoPedido == QLatin1Char('R');
    // 3.
    ckFiltroFilialEntrega->setChecked(false);
    m_protegido = false;
    m_numite = m_ordite = m_condicoes = 0;
    // 4. The datasets, on a blank order.
    try {
        m_dm->qr_TabPre->Close();
        m_dm->qr_TabPre->Open();
        cbTabelaPreco->clear();
        // The combo is filled in record order without skipping a row, because ParametrizaItens
        // finds the record again by the combo's index.
        for (m_dm->qr_TabPre->First(); !m_dm->qr_TabPre->Eof(); m_dm->qr_TabPre->Next())
            cbTabelaPreco->addItem(Campo(m_dm->qr_TabPre, "DESPRE"), Campo(m_dm->qr_TabPre, "FILCODPRE"));
        m_dm->AbrePedido(FilialAtual, QString(8, QLatin1Char(' ')));
        // The item query takes its parameters at opening, so it is closed, parametrised from the
        // blank header and opened again.
        m_dm->Item->Close();
        ParametrizaItens();
        m_dm->Item->Open();
        m_dm->Detalhe->Close();
        m_dm->Detalhe->ParamByName(QStringLiteral("TIPPED")).SetAsString(QString(m_tipoPedido));
        for (const char* nome : {"FILFOR", "CODFOR"})
            m_dm->Detalhe->ParamByName(QString::fromLatin1(nome)).SetAsString(QString());
        m_dm->Detalhe->Open();
        m_dm->AbreFornecedor(QString(), QString());
        m_dm->AbreCondicoes(FilialAtual, QString(8, QLatin1Char(' ')));
        m_dm->AbreDescontosItens();
        m_dm->AbreDescontosPedido(FilialAtual, QString(8, QLatin1Char(' ')));
    } catch (const Exception& e) {
        m_falhaAbertura = true;
        MostraErroOriginal(QStringLiteral("Falha na abertura da tabela."), e.Message());
        // The constructor is still running, so the close waits for the event loop. Meanwhile
        // m_falhaAbertura keeps showEvent from calling FormShow and closeEvent from asking about
        // changes.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }

    // Controls bound to the datasets.
    VinculaCampo(edPEDFOR, m_dm->Pedido, QStringLiteral("PEDFOR"));
    VinculaCampo(edQTDTOT, m_dm->Pedido, QStringLiteral("QTDTOT"));
    VinculaCampo(edVLRTOT, m_dm->Pedido, QStringLiteral("VLRTOT"));
    VinculaCampo(edOUTTAX, m_dm->Pedido, QStringLiteral("OUTTAX"));
    VinculaCampo(edVLRBON, m_dm->Pedido, QStringLiteral("VLRBON"));
    VinculaCampo(edVLRFRE, m_dm->Pedido, QStringLiteral("VLRFRE"));
    VinculaCampo(edVLRLIQ, m_dm->Pedido, QStringLiteral("VLRLIQ"));
    VinculaCampo(edDESESP, m_dm->Pedido, QStringLiteral("DESESP"));
    VinculaCampo(edDESCON, m_dm->Pedido, QStringLiteral("DESCON"));
    VinculaCampo(edCODFOR, m_dm->Pedido, QStringLiteral("CODFOR"));
    VinculaCampo(edCONVEN, m_dm->Pedido, QStringLiteral("CONVEN"));
    VinculaCampo(edDATPED, m_dm->Pedido, QStringLiteral("DATPED"));
    VinculaCampo(edDATENT, m_dm->Pedido, QStringLiteral("DATENT"));
    VinculaCampo(ckATUPED, m_dm->Pedido, QStringLiteral("ATUPED"));
    VinculaCampo(ckVencimentoEntrega, m_dm->Pedido, QStringLiteral("VENENT"));
    VinculaCampo(DBOBSERV, m_dm->Pedido, QStringLiteral("OBSERV"));
    // Binds by position: "A Prazo" is stored as P, "A Vista" as V and "Negociado" as N. Both lists
    // must keep the order of the texts put in the combo by MontaCabecalho.
    VinculaCampo(cbNegociacao, m_dm->Pedido, QStringLiteral("CODCON"))
        ->DefineValoresCombo({QStringLiteral("A Prazo"), QStringLiteral("A Vista"), QStringLiteral("Negociado")},
                             {QStringLiteral("P"), QStringLiteral("V"), QStringLiteral("N")});
    // After the bindings, so that the typed values are in the header when these run.
    connect(edCODFOR, &QLineEdit::editingFinished, this, [this] { DBCODFORExit(); });
    connect(btFornecedor, &QToolButton::clicked, this, [this] { DBCODFORCustomDlg(); });
    for (QLineEdit* e : {edDESCON, edOUTTAX, edVLRBON})
        connect(e, &QLineEdit::editingFinished, this, [this] { CalcVlrLiqExit(); });
    connect(btIncluiItem, &QToolButton::clicked, this, [this] {
        // An append while another item is pending may end in EAbort when that item cannot be
        // posted; the user then simply stays on it.
        if (m_dm->Item->Active() && !DBGridItens->ReadOnly)
            try {
                m_dm->Item->Append();
            } catch (const EAbort&) {
            }
    });
    connect(btExcluiItem, &QToolButton::clicked, this, [this] { btExcluiItemDeCompraClick(); });
    grCondicoes->SetDataSet(m_dm->Condicoes);
    {
        // The discount types of domain list 51.
        QComboBox tipos;
        PreencheComboDominio(&tipos, 51);
        TZEditorColuna editor;
        editor.tipo = TZEditorColuna::ecLista;
        for (int i = 0; i < tipos.count(); ++i) {
            editor.itens << tipos.itemText(i);
            editor.valores << tipos.itemData(i).toString();
        }
        grDescontos->DefineEditorColuna(QStringLiteral("TIPDES"), editor);
        TZEditorColuna tipo;
        tipo.tipo = TZEditorColuna::ecLista;
        tipo.itens = {QStringLiteral("Acréscimo"), QStringLiteral("Desconto")};
        grDescontos->DefineEditorColuna(QStringLiteral("TIPO"), tipo);
    }
    grDescontos->SetDataSet(m_dm->qr_DescPed);

    QStringList colunas{
        QStringLiteral("FLGEST\t3\tSit.\tT"),         QStringLiteral("VIRTUAL\t3\tMarca\tF"),
        QStringLiteral("ORDITE\t4\tItem\tT"),         QStringLiteral("CODBUS\t15\tCódigo\tF"),
        QStringLiteral("REFPRO\t15\tReferência\tT"),  QStringLiteral("DESMAT\t30\tDescrição\tT"),
        QStringLiteral("ESPMAT\t20\tEspecificação\tT"), QStringLiteral("DESMEDCOM\t6\tUnid.\tT"),
        QStringLiteral("NOMDIV\t10\tDivisão\tT"),     QStringLiteral("NOMITDIV\t10\tItem~Divisão\tT"),
        QStringLiteral("NOMSUB\t10\tSubdivisão\tT"),  QStringLiteral("NOMITSUB\t10\tItem~Subdivisão\tT"),
        QStringLiteral("QTDPED\t10\tQuantidade\tF"),  QStringLiteral("VALCON\t8\tConversão\tF"),
        QStringLiteral("QTDITE\t10\tQuantidade~Estoque\tT"), QStringLiteral("QTDATE\t10\tQuantidade~Atendida\tF"),
        QStringLiteral("VLRUSD\t12\tValor Unitário~Sem Desconto\tT"), QStringLiteral("VLRUNI\t12\tValor~Unitário\tF"),
        QStringLiteral("VLRBRU\t12\tValor Total~Sem Desconto\tT"), QStringLiteral("VLRDES\t12\tDesconto\tT"),
        QStringLiteral("VLRITE\t12\tValor~Total\tF"), QStringLiteral("IPIITE\t6\t% IPI\tF"),
        QStringLiteral("ICMITE\t6\t% ICMS\tF"),       QStringLiteral("FILENT\t4\tFilial de~Entrega\tF"),
        QStringLiteral("PRECOV\t10\tPreço de~Venda\tT"), QStringLiteral("REFFOR\t15\tRef.~Fornecedor\tT"),
        QStringLiteral("NUMLOT\t12\tLote\tF"),        QStringLiteral("LOT_CODFOR\t6\tFornecedor~do Lote\tT"),
        QStringLiteral("LOT_NOMFOR\t20\tNome do~Fornecedor\tT"), QStringLiteral("LOT_ULTNOM\t20\tFantasia\tT")};
    // 5. (in part) The lot columns, and the lot box's search, belong to the replenishment window.
    btLote->setVisible(m_tipoPedido != QLatin1Char('C'));
    // The columns are taken out before SetSelected, and m_colunasRemovidas keeps the names of
    // those really found in the list.
    if (m_tipoPedido == QLatin1Char('C')) {
        for (const QString& c : {QStringLiteral("NUMLOT"), QStringLiteral("LOT_CODFOR"), QStringLiteral("LOT_NOMFOR"),
                                 QStringLiteral("LOT_ULTNOM")})
            if (RemoveColunaGrade(colunas, c))
                m_colunasRemovidas << c;
    }
    DBGridItens->SetSelected(colunas);
    // E is a delivered item and C a cancelled one; any other value, the empty one included, gets
    // the third picture.
    DBGridItens->DefineColunaFigura(QStringLiteral("FLGEST"), [](const QVariant& v) {
        const QString s = v.toString();
        return s == QLatin1String("E") ? 50 : s == QLatin1String("C") ? 9 : 24;
    });
    DBGridItens->SetDataSet(m_dm->Item);
    {
        // The search code: its button opens the searches; leaving the cell takes the code.
        TZEditorColuna busca;
        busca.tipo = TZEditorColuna::ecReticencias;
        busca.aoClicar = [this](TZGrade&) { DBCODBUSCustomDlg(); };
        DBGridItens->DefineEditorColuna(QStringLiteral("CODBUS"), busca);
        connect(DBGridItens->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& atual, const QModelIndex& anterior) {
                    // Left for another column or another row: the row being typed is still current.
                    if (!anterior.isValid() || atual == anterior)
                        return;
                    // The grid's column number is turned into a field index through the model,
                    // because hidden or moved columns make the two differ. -1 stands for a column
                    // without a field or a grid without a model, and then nothing is taken.
                    const int campo = DBGridItens->Modelo() ? DBGridItens->Modelo()->CampoDaColuna(anterior.column()) : -1;
                    if (campo >= 0 && m_dm->Item->Fields(campo).FieldName().compare(QLatin1String("CODBUS"), Qt::CaseInsensitive) == 0)
                        DBCODBUSExit();
                });
        connect(DBGridItens->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { pm_ReplicarPopup(); });
    }
    // The tests go from strong to weak: the item's status first, then a read-only cell, then the
    // entry columns. A delivered item therefore stays grey even in a column that is otherwise
    // typed.
    DBGridItens->OnCalcCellColors = [this](TZGrade& grade, const QString& campo, TZAparenciaCelula& a) {
        const QString situacao = m_dm->Item->FieldByName(QStringLiteral("FLGEST")).AsString();
        if (situacao == QLatin1String("E") || situacao == QLatin1String("C")) {
            // Delivered and cancelled items: grey with black text.
            a.fundo = palette().color(QPalette::Button);
            a.texto = Qt::black;
            return;
        }
        const TZField* f = m_dm->Item->FindField(campo);
        // A cell can be read-only by its field, as ProtegeCamposItem sets it, or by the grid
        // column's own flag. Either one is enough.
        bool somenteLeitura = f && f->ReadOnly;
        for (const TZColunaGrade& c : grade.Colunas())
            if (c.campo.compare(campo, Qt::CaseInsensitive) == 0 && c.somenteLeitura)
                somenteLeitura = true;
        if (somenteLeitura) {
            a.fundo = palette().color(QPalette::Button);
        } else if (!grade.ReadOnly && ColunaDeDigitacaoItem(campo)) {
            // The entry columns of an open item while the grid is editable.
            a.fundo = palette().color(QPalette::ToolTipBase);
        }
    };
    // Whether the grid may be edited depends also on the current item, so it is worked out again
    // at each move while an order is open. The module reference is refreshed even when there is no
    // item.
    connect(m_dm->Item, &TZQuery::CursorMovido, this, [this](int) {
        AjustaDataModule();
        if (!m_dm->Item->Active() || m_dm->Item->IsEmpty())
            return;
        if (m_editando)
            AjustaSomenteLeituraGrade();
        AtualizaDetalheProduto();
    });

    LigaRegras();

    // 5.
    AjustaCoresCabecalho(true);
    m_atacado = VerificaDigitacaoAtacado(FilialAtual);
    ConfiguraMenuRelatorios();
    // Puts the window in the mode of choosing an order: key fields on, header and pages off.
    DefineModoEdicao(false);
    imCadeadoAberto->hide();
    imCadeadoFechado->hide();
    // A kept layout may already hold the sales columns.
    AtualizaTitulosVendas();

    // 6. Pending updates of the purchase-cost simulation.
    if (g_contagemSimulacao) {
        if (g_contagemSimulacao() > 0 && g_mostraSimulacao)
            g_mostraSimulacao();
    } else {
        try {
            // A failure in the simulation is shown but does not keep the order window from
            // opening.
            TfrmAtualizaIFC::AbreSeHouverPendencias(this, m_dm->Conexao());
        } catch (const Exception& e) {
            MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        }
    }
}

void TfrmPedCompra::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Qt sends a show event again whenever a hidden window reappears. The flag lets FormShow run
    // once, since a second run would fill the combos and bind them anew and jump back to the first
    // page in the middle of an order.
    if (!m_mostrada && !m_falhaAbertura) {
        m_mostrada = true;
        FormShow();
    }
}

void TfrmPedCompra::FormShow()
{
    for (QComboBox* c : {EditFilial, cbFILFOR, cbFilialEntrega})
        PreencheDominio(c, 31);
    PreencheDominio(cbCODMOE, 21);
    QStringList textos, valores;
    ValoresDoCombo(cbFILFOR, textos, valores);
    // The window decides when the supplier branch and the currency may be chosen (the
    // order's status), not the showing of their fields.
    cbFILFOR->setProperty("HabilitacaoDaJanela", true);
    cbCODMOE->setProperty("HabilitacaoDaJanela", true);
    VinculaCampo(cbFILFOR, m_dm->Pedido, QStringLiteral("FILFOR"))->DefineValoresCombo(textos, valores);
    // ValoresDoCombo appends, so without clearing, the supplier branches would be offered to the
    // currency binding as well.
    textos.clear();
    valores.clear();
    ValoresDoCombo(cbCODMOE, textos, valores);
    VinculaCampo(cbCODMOE, m_dm->Pedido, QStringLiteral("CODMOE"))->DefineValoresCombo(textos, valores);
    const int i = EditFilial->findData(FilialAtual);
    if (i >= 0)
        EditFilial->setCurrentIndex(i);
    Fichario->setCurrentWidget(tsGeral);
    imCadeadoAberto->hide();
    imCadeadoFechado->hide();
    ckDescarteManual->setVisible(FarmaciaAtiva);
    ckVencimentoEntrega->setVisible(FarmaciaAtiva);
    CarregaTabelaPrecoPadrao();
    LeConfiguracaoAquisicao();
}

// Selects the configured price table. The combo's data is FILCODPRE, so the key is built as branch
// text followed by the number: branch "001" with table 2 is searched as "0012". With either
// setting blank, or with no such table in the list, nothing stays selected.
void TfrmPedCompra::CarregaTabelaPrecoPadrao()
{
    const QVariant filpre = m_dm->Conexao()->ExecSQLScalar(QStringLiteral("SELECT FILPRE FROM ZV_CFG"));
    const QVariant codpre = m_dm->Conexao()->ExecSQLScalar(QStringLiteral("SELECT CODPRE FROM ZV_CFG"));
    if (filpre.toString().trimmed().isEmpty() || codpre.toString().trimmed().isEmpty()) {
        cbTabelaPreco->setCurrentIndex(-1);
        return;
    }
    cbTabelaPreco->setCurrentIndex(cbTabelaPreco->findData(filpre.toString() + QString::number(codpre.toLongLong())));
}

void TfrmPedCompra::changeEvent(QEvent* e)
{
    // ActivationChange comes both on gaining and on losing the activation; the second test lets
    // just the window that became active take the shared reference.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        AjustaDataModule();
    QWidget::changeEvent(e);
}

void TfrmPedCompra::AjustaDataModule()
{
    // The controls were bound to this window's module when it was created; only the shared
    // reference follows the window in use.
    dmPedidoAtual = m_dm;
}

// Gathers the parameters of the item query from the header, the branch combo, the price table and
// the server's date. It must run between closing and opening Item, after the header was opened,
// because the order's key and its supplier come from there.
void TfrmPedCompra::ParametrizaItens()
{
    TParametrosItens p;
    p.CodFil = m_dm->Pedido->Active() ? Campo(m_dm->Pedido, "CODFIL") : FilialAtual;
    p.NumPed = m_dm->Pedido->Active() ? Campo(m_dm->Pedido, "NUMPED") : QString(8, QLatin1Char(' '));
    // A blank header has no record and gives an empty branch. The chosen branch takes its place,
    // or the current one when the combo has not been filled yet.
    if (p.CodFil.isEmpty())
        p.CodFil = EditFilial->currentData().toString().isEmpty() ? FilialAtual : EditFilial->currentData().toString();
    p.Filial = EditFilial->currentData().toString().isEmpty() ? FilialAtual : EditFilial->currentData().toString();
    p.BuscaEstatisticas = ckBuscaEstatisticas->isChecked();
    const int linha = cbTabelaPreco->currentIndex();
    if (linha >= 0 && m_dm->qr_TabPre->Active()) {
        // Combo rows count from 0 and records from 1, so the first table is record 1. This holds
        // as long as the combo keeps the record order given by FormCreate. With no table selected,
        // FilPre and CodPre stay unset.
        m_dm->qr_TabPre->SetRecNo(linha + 1);
        p.FilPre = Campo(m_dm->qr_TabPre, "CODFIL");
        p.CodPre = m_dm->qr_TabPre->FieldByName(QStringLiteral("CODPRE")).Value();
    }
    if (m_dm->Pedido->Active()) {
        p.FilFor = Campo(m_dm->Pedido, "FILFOR");
        p.CodFor = Campo(m_dm->Pedido, "CODFOR");
    }
    try {
        // The server's date is preferred so that all stations work with the same day; the local
        // clock stands in when the server cannot be asked.
        p.Hoje = ObtemDataHoraServidor().date();
    } catch (const Exception&) {
        p.Hoje = QDate::currentDate();
    }
    m_dm->ParametrizaItens(p);
}

bool TfrmPedCompra::MesmaEmpresa(const QString& filialA, const QString& filialB)
{
    return m_dm->MesmaEmpresa(filialA, filialB);
}

void TfrmPedCompra::ConfiguraMenuRelatorios()
{
    const QString pasta = m_tipoPedido == QLatin1Char('C') ? QStringLiteral("PEDIDOS") : QStringLiteral("REPOSICAO");
    // Points the menu to two folders: the one of the order type and, below it, one named after the
    // current branch.
    pmRelatorios->RBList = {QStringLiteral("MenuItemSalvaImprime=") + pasta,
                            QStringLiteral("MenuFilial=") + pasta + QLatin1Char('\\') + FilialAtual};
    QAction* filial = nullptr;
    // The branch entry is looked up by name first, so a second call reuses it and merely refreshes
    // its text instead of adding another submenu.
    for (QAction* a : pmRelatorios->actions())
        if (a->objectName() == QLatin1String("MenuFilial"))
            filial = a;
    if (!filial) {
        auto* sub = new QMenu(pmRelatorios);
        filial = pmRelatorios->addMenu(sub);
        filial->setObjectName(QStringLiteral("MenuFilial"));
    }
    filial->setText(QStringLiteral("Relatórios da Filial ") + FilialAtual);
}

void TfrmPedCompra::DefineModoEdicao(bool editar)
{
    // The flag must change before the controls do. Disabling or leaving EditCodigo can end its
    // editing, and EditCodigoExit would start a load if it did not yet find m_editando set.
    m_editando = editar;
    // This group and the next are opposites: header, pages and order commands work while an order
    // is open, the key fields, search and new while none is. These are the broad settings;
    // MostraStatusPedido narrows them afterwards according to the status.
    for (QWidget* w : {static_cast<QWidget*>(pnCabecalho), static_cast<QWidget*>(Fichario), static_cast<QWidget*>(cbFILFOR),
                       static_cast<QWidget*>(edCODFOR), static_cast<QWidget*>(cbCODMOE), static_cast<QWidget*>(edPEDFOR),
                       static_cast<QWidget*>(edDATENT), static_cast<QWidget*>(btDesativa), static_cast<QWidget*>(btDesfaz),
                       static_cast<QWidget*>(btCopia), static_cast<QWidget*>(btSugestao), static_cast<QWidget*>(OkBtn)})
        w->setEnabled(editar);
    for (QWidget* w : {static_cast<QWidget*>(EditFilial), static_cast<QWidget*>(EditCodigo),
                       static_cast<QWidget*>(cbTabelaPreco), static_cast<QWidget*>(btBusca), static_cast<QWidget*>(btNovo)})
        w->setEnabled(!editar);
    if (editar)
        cbFILFOR->setFocus();
    else if (EditFilial->isEnabled())
        EditFilial->setFocus();
    Fichario->setCurrentWidget(tsGeral);
}

// Paints the side of the window that is not in use in the button colour. `pesquisa` means an order
// is being chosen, or the one shown is not editable. Apart from the two check boxes and the return
// to the first detail tab, it changes colours and not what is enabled.
void TfrmPedCompra::AjustaCoresCabecalho(bool pesquisa)
{
    const QColor janela = palette().color(QPalette::Base);
    const QColor botao = palette().color(QPalette::Button);
    const QColor info = palette().color(QPalette::ToolTipBase);
    auto pinta = [](QWidget* w, const QColor& cor) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, cor);
        w->setPalette(p);
    };
    ckVencimentoEntrega->setEnabled(!pesquisa);
    ckDescarteManual->setEnabled(!pesquisa);
    for (QWidget* w : {static_cast<QWidget*>(edVLRBON), static_cast<QWidget*>(edPEDFOR), static_cast<QWidget*>(edDESCON),
                       static_cast<QWidget*>(edOUTTAX), static_cast<QWidget*>(cbCODMOE), static_cast<QWidget*>(edDATPED),
                       static_cast<QWidget*>(edDATENT), static_cast<QWidget*>(DBOBSERV), static_cast<QWidget*>(cbEndereco),
                       static_cast<QWidget*>(cbFILFOR), static_cast<QWidget*>(edCODFOR), static_cast<QWidget*>(cbCODDOP),
                       static_cast<QWidget*>(edDESESP), static_cast<QWidget*>(edCONVEN), static_cast<QWidget*>(cbNegociacao),
                       static_cast<QWidget*>(grCondicoes)})
        pinta(w, pesquisa ? botao : janela);
    for (QWidget* w : {static_cast<QWidget*>(EditFilial), static_cast<QWidget*>(EditCodigo), static_cast<QWidget*>(cbTabelaPreco)})
        pinta(w, pesquisa ? janela : botao);
    if (pesquisa) {
        pcDetalhes->setCurrentIndex(0);
    } else {
        pinta(edCONVEN, info);
        // The supplier is highlighted when it can still be changed, so the enabled state has to be
        // settled before this call, as MostraStatusPedido does.
        if (cbFILFOR->isEnabled() || edCODFOR->isEnabled()) {
            pinta(cbFILFOR, info);
            pinta(edCODFOR, info);
        }
    }
}

// Sets what hangs on the order being editable outside the item grid: terms, discounts and notes.
// HabilitaEdicaoItens calls it first and then adds the item controls, so the two cannot drift
// apart.
void TfrmPedCompra::HabilitaEdicaoDetalhes(bool habilita)
{
    grCondicoes->ReadOnly = !habilita;
    grDescontos->ReadOnly = !habilita;
    DBOBSERV->DefineTravado(!habilita);
    for (QWidget* w : {static_cast<QWidget*>(btIncluiCondicao), static_cast<QWidget*>(btExcluiCondicao),
                       static_cast<QWidget*>(btSugereCondicao), static_cast<QWidget*>(btIncluiItem),
                       static_cast<QWidget*>(btExcluiItem), static_cast<QWidget*>(btHistorico),
                       static_cast<QWidget*>(btIncluiDesconto), static_cast<QWidget*>(btExcluiDesconto),
                       static_cast<QWidget*>(ckVencimentoEntrega), static_cast<QWidget*>(ckDescarteManual),
                       static_cast<QWidget*>(edDESCON)})
        w->setEnabled(habilita);
}

void TfrmPedCompra::HabilitaEdicaoItens(bool habilita)
{
    HabilitaEdicaoDetalhes(habilita);
    for (QWidget* w : {static_cast<QWidget*>(btIncluiItem), static_cast<QWidget*>(btExcluiItem),
                       static_cast<QWidget*>(btZoom), static_cast<QWidget*>(btExcluiSelecionados),
                       static_cast<QWidget*>(btInverteSelecao), static_cast<QWidget*>(btMarcaTodos),
                       static_cast<QWidget*>(btDesmarcaTodos), static_cast<QWidget*>(btDescontoItem),
                       static_cast<QWidget*>(btLote), static_cast<QWidget*>(pnDetalheProduto)})
        w->setEnabled(habilita);
    // The grid has three switches for this. They go together, so that a locked grid also offers no
    // new line.
    DBGridItens->ReadOnly = !habilita;
    DBGridItens->AllowInsert = habilita;
    DBGridItens->Editing = habilita;
}

// Sets or lifts the read-only flag of the protected item fields. Fields for which
// CampoProtegidoItem answers false come out writable in both cases, so a flag set on them
// elsewhere is lost here. The wish is kept in m_protegido even when Item is closed, but the fields
// are then not touched.
void TfrmPedCompra::ProtegeCamposItem(bool protege)
{
    m_protegido = protege;
    TZQuery* item = m_dm->Item;
    if (!item->Active())
        return;
    for (int i = 0; i < item->FieldCount(); ++i) {
        TZField& f = item->Fields(i);
        f.ReadOnly = protege && CampoProtegidoItem(f.FieldName());
    }
}

void TfrmPedCompra::AjustaSomenteLeituraGrade()
{
    // The grid follows the order's status; a cancelled item received by a purchase is
    // not edited.
    const bool recebidoCancelado = !m_dm->Item->IsEmpty() && !Campo(m_dm->Item, "SEQICO").trimmed().isEmpty()
        && Campo(m_dm->Item, "FLGEST") == QLatin1String("C");
    // Three reasons lock the grid, and one is enough. In an open order a cancelled item with
    // SEQICO filled locks it, and moving on to an open item unlocks it again, which is why the
    // method runs at each cursor move.
    DBGridItens->ReadOnly = !m_itensEditaveis || Campo(m_dm->Pedido, "FLGEST") == QLatin1String("C") || recebidoCancelado;
}

void TfrmPedCompra::AtualizaDetalheProduto()
{
    TZQuery* item = m_dm->Item;
    lvDetalheProduto->clear();
    if (!item->Active() || item->IsEmpty())
        return;
    // Clearing a QTreeWidget keeps its header, so the names of the division and subdivision
    // columns are written for each item. The row itself is added in detail mode alone.
    QTreeWidgetItem* cab = lvDetalheProduto->headerItem();
    cab->setText(3, Campo(item, "NOMDIV"));
    cab->setText(4, Campo(item, "NOMSUB"));
    if (!m_detalhe)
        return;
    new QTreeWidgetItem(lvDetalheProduto, QStringList{Campo(item, "DESMAT"), Campo(item, "ESPMAT"), Campo(item, "DESMEDCOM"),
                                           Campo(item, "NOMITDIV"), Campo(item, "NOMITSUB")});
}

// Runs when the number's editing ends, by losing the focus as well as by Enter. m_editando keeps
// an open order from being loaded again, and m_carregando covers the moments when the window
// itself writes in the field.
void TfrmPedCompra::EditCodigoExit()
{
    if (m_editando || m_carregando)
        return;
    Fichario->setCurrentWidget(tsGeral);
    CarregaPedido(false);
    AtualizaEnderecos();
}

void TfrmPedCompra::btnBuscaClick()
{
    if (m_editando)
        return;
    Fichario->setCurrentWidget(tsGeral);
    QString filial = EditFilial->currentData().toString();
    QString numero = NumeroPedidoArmazenado(EditCodigo->text());
    TfrmAchaPed busca(this);
    if (busca.LocalizaPedido(filial, numero, m_tipoPedido == QLatin1Char('R'))) {
        const int i = EditFilial->findData(filial);
        if (i >= 0)
            EditFilial->setCurrentIndex(i);
        m_carregando = true;
        // The stored number may be wider than the field: the field shows its digits and the
        // load takes the number as stored.
        EditCodigo->setText(numero.trimmed());
        m_carregando = false;
        // Keeps the number exactly as stored for the one load that follows. If "      123" was
        // found, the field shows 123 and CarregaPedido, seeing the same digits, uses the stored
        // text instead of padding it anew. It is cleared afterwards so that a number typed later
        // is not mixed with it.
        m_numeroEscolhido = numero;
        CarregaPedido(false);
        m_numeroEscolhido.clear();
    }
    AtualizaEnderecos();
}

// Fills the address list after a load. When no order was opened, m_editando is still false and
// nothing happens, so callers may call it without checking the result of the load.
void TfrmPedCompra::AtualizaEnderecos()
{
    if (!m_editando || !m_dm->Pedido->Active() || m_dm->Pedido->IsEmpty())
        return;
    // Clearing and filling the combo would otherwise send change signals as if the user had picked
    // an address.
    const QSignalBlocker bloqueio(cbEndereco);
    cbEndereco->setEnabled(true);
    TZQuery* ped = m_dm->Pedido;
    if (ped->State() == TZDataSetState::dsBrowse)
        ped->Edit();
    // An order without an address of its own takes the one in ENDFIL and ENDNUM. Values the order
    // already holds are kept, with a NUMEND of 0 counted as not filled.
    if (Campo(ped, "FILEND").trimmed().isEmpty() && !ped->FieldByName(QStringLiteral("ENDFIL")).IsNull())
        ped->FieldByName(QStringLiteral("FILEND")).SetValue(ped->FieldByName(QStringLiteral("ENDFIL")).Value());
    if (ped->FieldByName(QStringLiteral("NUMEND")).AsInteger() == 0 && !ped->FieldByName(QStringLiteral("ENDNUM")).IsNull())
        ped->FieldByName(QStringLiteral("NUMEND")).SetValue(ped->FieldByName(QStringLiteral("ENDNUM")).Value());
    cbEndereco->clear();
    if (m_dm->qrEnd->Active()) {
        for (m_dm->qrEnd->First(); !m_dm->qrEnd->Eof(); m_dm->qrEnd->Next())
            cbEndereco->addItem(Campo(m_dm->qrEnd, "ENDERECO"), m_dm->qrEnd->FieldByName(QStringLiteral("NUMEND")).Value());
        m_dm->qrEnd->Locate(QStringLiteral("NUMEND"), ped->FieldByName(QStringLiteral("NUMEND")).Value());
        cbEndereco->setCurrentIndex(cbEndereco->findData(ped->FieldByName(QStringLiteral("NUMEND")).Value()));
    }
    if (cbEndereco->currentIndex() < 0)
        cbEndereco->setEditText(Campo(ped, "ENDERECO"));
    luEndBeforeDropDown();
}

void TfrmPedCompra::BtnNovoClick()
{
    if (m_editando)
        return;
    ckFiltroFilialEntrega->setChecked(false);
    // The negotiation fields start hidden; CarregaPedido decides about them through
    // ExibeCamposNegociacao once the supplier is known.
    for (QWidget* w : {static_cast<QWidget*>(edCONVEN), static_cast<QWidget*>(cbNegociacao),
                       static_cast<QWidget*>(lbCONVEN), static_cast<QWidget*>(lbNegociacao)})
        w->hide();
    ckDescarteManual->setChecked(false);
    cbEndereco->clear();
    cbEndereco->setEnabled(false);
    m_dm->qrEnd->Close();
    TZQuery contador(m_dm->Conexao());
    contador.SQL().Add(QStringLiteral("SELECT NUMPED FROM ZV_PED WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED"));
    // The number is obtained for the current branch, with the query given to test whether a number
    // is already in use. A result of 0 or less means none was obtained, and the window stays in
    // the mode of choosing an order.
    const double numero = ObtemProximoCodigo(true, QStringLiteral("PED"), QStringLiteral("Produto"), &contador,
                                             QStringLiteral("CODFIL"), QStringLiteral("NUMPED"), FilialAtual, 8, true);
    if (numero <= 0)
        return;
    const int i = EditFilial->findData(FilialAtual);
    if (i >= 0)
        EditFilial->setCurrentIndex(i);
    m_carregando = true;
    // Order numbers are kept 8 wide with blanks on the left: 123 becomes five blanks and 123.
    EditCodigo->setText(QString::number(qint64(numero)).rightJustified(8, QLatin1Char(' ')));
    m_carregando = false;
    CarregaPedido(true);
    AjustaCoresCabecalho(false);
}

// Opens an order, or a blank record for a new one, and enters the editing mode. The number is
// taken from EditCodigo in both cases. The mode changes late, after the header and items are open,
// so an order that is not found leaves the window as it was, ready for another number.
void TfrmPedCompra::CarregaPedido(bool novo)
{
    if (m_editando)
        return;
    const QString numero = EditCodigo->text().trimmed();
    if (numero.isEmpty())
        return;
    // 1.
    m_valorParcelamento = 0;
    const QString atuped = m_dm->PadraoAtualizaPreco();
    m_modoCadastro = QLatin1Char('E');
    const QString filial = EditFilial->currentData().toString().isEmpty() ? FilialAtual : EditFilial->currentData().toString();
    // Prefers the number as the search found it, provided the field still shows the same digits; a
    // number typed by hand goes through NumeroPedidoArmazenado.
    const QString numped = !novo && !m_numeroEscolhido.isEmpty() && m_numeroEscolhido.trimmed() == numero
        ? m_numeroEscolhido
        : NumeroPedidoArmazenado(numero);
    TZQuery* ped = m_dm->Pedido;

    if (novo) {
        // 2.
        m_modoCadastro = QLatin1Char('I');
        m_dm->AbrePedido(filial, numped);
        ped->Append();
        ped->FieldByName(QStringLiteral("CODFIL")).SetAsString(filial);
        ped->FieldByName(QStringLiteral("NUMPED")).SetAsString(numped);
        // A new order starts open, and MostraStatusPedido later reads this value to set the
        // controls.
        ped->FieldByName(QStringLiteral("FLGEST")).SetAsString(QStringLiteral("A"));
        ped->FieldByName(QStringLiteral("TIPFOR")).SetAsString(QStringLiteral("F"));
        ped->FieldByName(QStringLiteral("DATPED")).SetAsDateTime(ObtemDataHoraServidor());
        ped->FieldByName(QStringLiteral("CODMOE")).SetAsInteger(0);
        ped->FieldByName(QStringLiteral("VENENT")).SetAsString(QStringLiteral("F"));
        ped->FieldByName(QStringLiteral("ATUPED")).SetAsString(atuped);
        // A replenishment is supplied by one's own company, so the supplier code is fixed here.
        // The load of an existing order uses the same code to tell the two kinds apart.
        if (m_tipoPedido == QLatin1Char('R')) {
            ped->FieldByName(QStringLiteral("CODFOR")).SetAsString(CodigoFilialPropria);
            m_dm->AbreFornecedor(Campo(ped, "FILFOR"), CodigoFilialPropria);
        }
        if (m_tipoPedido == QLatin1Char('C'))
            SugereFilialFornecedor();
        ExibeCamposNegociacao(m_dm->Fornecedor->Active() && Campo(m_dm->Fornecedor, "PEDELE") == QLatin1String("T"));
        ped->FieldByName(QStringLiteral("SIGNAT")).SetAsInteger(2);
        {
            // Blocks textChanged while the notes are emptied, so that loading does not pass for
            // typing. The document's modified mark is cleared for the same reason.
            const QSignalBlocker b(DBOBSERV);
            DBOBSERV->CarregaTexto(QString());
        }
        DBOBSERV->document()->setModified(false);
        imCadeadoAberto->hide();
        imCadeadoFechado->hide();
    } else {
        // 3.
        m_dm->AbrePedido(filial, numped);
        // An order of the other kind counts as missing. The replenishment window needs the
        // own-branch supplier code; the purchase window refuses that code when both branches
        // belong to the same company. The same code with a branch of another company is thus still
        // a purchase.
        bool falta = ped->IsEmpty();
        if (!falta) {
            const QString codfor = Campo(ped, "CODFOR");
            if (m_tipoPedido == QLatin1Char('R'))
                falta = codfor != CodigoFilialPropria;
            else
                falta = codfor == CodigoFilialPropria && MesmaEmpresa(Campo(ped, "CODFIL"), Campo(ped, "FILFOR"));
        }
        if (falta) {
            // 4.
            imCadeadoAberto->hide();
            imCadeadoFechado->hide();
            MostraMensagem(m_tipoPedido == QLatin1Char('R') ? QStringLiteral("Código da reposição não existe!")
                                                            : QStringLiteral("Código do pedido de compra não existe!"),
                           QStringLiteral("Aviso"), 2);
            // The window empties the field itself here, so EditCodigoExit must not react to it.
            m_carregando = true;
            EditCodigo->clear();
            m_carregando = false;
            EditCodigo->setFocus();
            return;
        }
        m_dm->AbreEnderecos(Campo(ped, "FILFOR"), Campo(ped, "CODFOR"));
        cbEndereco->setEnabled(true);
        // 'T' means the order was already transmitted, and of the two padlocks just the one that
        // fits is visible.
        const bool transmitido = Campo(ped, "EXPORT") == QLatin1String("T");
        ckTransmitido->setChecked(transmitido);
        imCadeadoFechado->setVisible(transmitido);
        imCadeadoAberto->setVisible(!transmitido);
    }

    // 5.1
    m_dm->DDOP->Close();
    m_dm->DDOP->Open();
    {
        const QSignalBlocker b(cbCODDOP);
        cbCODDOP->clear();
        for (m_dm->DDOP->First(); !m_dm->DDOP->Eof(); m_dm->DDOP->Next())
            cbCODDOP->addItem(Campo(m_dm->DDOP, "DESDOP"), Campo(m_dm->DDOP, "CODTAB"));
    }
    m_dm->FormataCabecalho();
    // A new order is already in insert state. An existing one is put in edit state now, because
    // the steps below may write to it, such as the reopening in MostraStatusPedido.
    if (ped->State() == TZDataSetState::dsBrowse)
        ped->Edit();
    // 5.2
    m_dm->Item->Close();
    ParametrizaItens();
    m_dm->Item->Open();
    m_dm->FiltraDescontosItem();
    // 5.3
    m_numite = int(ped->FieldByName(QStringLiteral("MAX_NUMITE")).AsInteger());
    m_ordite = m_dm->Item->RecordCount();
    // 5.4
    ProtegeCamposItem(true);
    // Enables the whole editing side first. MostraStatusPedido must come later, since the other
    // way round this call would undo the limits of a delivered or cancelled order.
    DefineModoEdicao(true);
    // btZoomClick is a toggle, so calling it with the detail on turns it off. Each order therefore
    // starts with the full grid.
    if (m_detalhe)
        btZoomClick();
    m_dm->FormataItens();
    // 5.5
    m_dm->AbreFornecedor(Campo(ped, "FILFOR"), Campo(ped, "CODFOR"));
    // Remembers the supplier as loaded. eventFilter takes it again when the code field gets the
    // focus, so the values tell what it was before the typing.
    m_filforEntrada = Campo(ped, "FILFOR");
    m_codforEntrada = Campo(ped, "CODFOR");
    edNomeFornecedor->setText(m_dm->Fornecedor->IsEmpty() ? QString() : Campo(m_dm->Fornecedor, "NOMCLI"));
    ExibeCamposNegociacao(!m_dm->Fornecedor->IsEmpty() && Campo(m_dm->Fornecedor, "PEDELE") == QLatin1String("T"));
    // 5.6
    m_dm->AbreCondicoes(Campo(ped, "CODFIL"), Campo(ped, "NUMPED"));
    m_dm->FormataCabecalho();
    m_condicoes = m_dm->Condicoes->RecordCount();
    // Adds up the instalments on top of the 0 set at the start of the load. Terms of 100, 100 and
    // 50 leave 250 in m_valorParcelamento.
    for (m_dm->Condicoes->First(); !m_dm->Condicoes->Eof(); m_dm->Condicoes->Next())
        m_valorParcelamento += m_dm->Condicoes->FieldByName(QStringLiteral("VLRPAR")).AsFloat();
    m_dm->Condicoes->First();
    // 5.7
    ckFiltroFilialEntrega->setEnabled(true);
    ckFiltroFilialEntrega->setChecked(false);
    // 5.8
    MostraStatusPedido();
    // 5.11
    m_dm->AbreDescontosPedido(Campo(ped, "CODFIL"), Campo(ped, "NUMPED"));
    // 5.12 Shortfall lines already sent for the order lock its supplier. Otherwise the
    // supplier stays as the status left it (a delivered or cancelled order is not unlocked).
    if (!Campo(ped, "PEDEXT").trimmed().isEmpty() && (g_existeDescarte ? g_existeDescarte(*this) : ExisteDescarte())) {
        cbFILFOR->setEnabled(false);
        edCODFOR->setEnabled(false);
        btFornecedor->setEnabled(false);
    }
    if (TZField* f = m_dm->Item->FindField(QStringLiteral("QTDATE")))
        f->Visible = ckDescarteManual->isChecked();
    // The grid takes over a change of Visible when its columns are updated, so this has to follow
    // the line above.
    DBGridItens->AtualizaColunas();
    AtualizaCaptionObservacao();
    // 5.13 The supplier's freight policies.
    CarregaPoliticasFrete();
}

// Turns the order's status into what the window shows and allows. A status ExibicaoStatusPedido
// does not know leaves picture and button as they were and counts as editable. The method expects
// the header in edit or insert state, since it may write FLGEST.
void TfrmPedCompra::MostraStatusPedido()
{
    TZQuery* ped = m_dm->Pedido;
    const TExibicaoStatusPedido e = ExibicaoStatusPedido(Campo(ped, "FLGEST"));
    bool editavel = true;
    if (e.Conhecido) {
        imStatus->setProperty("imagem", e.Imagem);
        CarregaImagemForm(imStatus, e.Imagem, 24);
        imStatus->setToolTip(e.DicaStatus);
        btDesativa->setEnabled(e.BotaoCancelaHabilitado);
        // An empty caption means the status has no cancel or reactivate action of its own, and the
        // former text stays on the button.
        if (!e.LegendaBotao.isEmpty()) {
            btDesativa->setText(e.LegendaBotao);
            btDesativa->setToolTip(e.DicaBotao);
        }
        btCopia->setEnabled(e.CopiaHabilitada);
        if (!e.FiltroEntregaHabilitado)
            ckFiltroFilialEntrega->setEnabled(false);
        editavel = e.Editavel;
        // A rejected order goes back to 'A' here. The tests further down read FLGEST again, so
        // they already treat it as an open order.
        if (e.Reaberto) {
            ped->FieldByName(QStringLiteral("FLGEST")).SetAsString(QStringLiteral("A"));
            MostraMensagem(QStringLiteral("Este pedido estava reprovado e foi reaberto."), QStringLiteral("Aviso"), 1);
        }
    }
    // 5.9 The replenishment window keeps an open order editable.
    if (m_tipoPedido == QLatin1Char('R') && Campo(ped, "FLGEST") == QLatin1String("A")) {
        // Repeats the broad enabling for an open replenishment order, which overrides what the
        // status switched off above.
        DefineModoEdicao(true);
        ckFiltroFilialEntrega->setEnabled(true);
        ckFiltroFilialEntrega->setChecked(false);
        editavel = true;
    }
    // Kept for AjustaSomenteLeituraGrade, which needs the order's answer again at each move
    // between items.
    m_itensEditaveis = editavel;
    // 5.10
    const bool cancelado = Campo(ped, "FLGEST") == QLatin1String("C");
    // Must be set before AtualizaBotoesItens, which reads this button's enabled state as the sign
    // that the order is editable.
    btSugestao->setEnabled(editavel);
    // Sets the item controls by editability alone; AtualizaBotoesItens then takes the commands
    // away from a cancelled order.
    HabilitaEdicaoItens(editavel);
    cbFILFOR->setEnabled(editavel && !cancelado);
    edCODFOR->setEnabled(editavel && !cancelado);
    btFornecedor->setEnabled(editavel && !cancelado);
    for (QWidget* w : {static_cast<QWidget*>(btIncluiCondicao), static_cast<QWidget*>(btExcluiCondicao),
                       static_cast<QWidget*>(btSugereCondicao)})
        w->setEnabled(editavel);
    AtualizaBotoesItens();
    btHistorico->setEnabled(editavel);
    for (QWidget* w : {static_cast<QWidget*>(edDATPED), static_cast<QWidget*>(edDATENT), static_cast<QWidget*>(cbCODMOE),
                       static_cast<QWidget*>(edPEDFOR)})
        w->setEnabled(editavel);
    AjustaCoresCabecalho(!editavel);
    AjustaSomenteLeituraGrade();
}

void TfrmPedCompra::AtualizaBotoesItens()
{
    const bool cancelado = Campo(m_dm->Pedido, "FLGEST") == QLatin1String("C");
    // No separate flag is read here: the suggestion button stands for an editable order. Code that
    // switches that button for another reason would also switch the item commands at the next
    // call.
    const bool editavel = btSugestao->isEnabled();
    for (QWidget* w : {static_cast<QWidget*>(btIncluiItem), static_cast<QWidget*>(btExcluiItem),
                       static_cast<QWidget*>(btExcluiSelecionados), static_cast<QWidget*>(btInverteSelecao),
                       static_cast<QWidget*>(btDesmarcaTodos), static_cast<QWidget*>(btMarcaTodos),
                       static_cast<QWidget*>(btDescontoItem), static_cast<QWidget*>(btLote)})
        w->setEnabled(editavel && !cancelado);
}

void TfrmPedCompra::AtualizaCaptionObservacao()
{
    if (!m_dm->Pedido->Active() || m_dm->Pedido->IsEmpty())
        return;
    lbObservacao->setText(QStringLiteral("Observação: pedido ") + Campo(m_dm->Pedido, "CODFIL") + QLatin1Char('-')
                          + Campo(m_dm->Pedido, "NUMPED").trimmed());
}

bool TfrmPedCompra::AlteracoesPendentes() const { return m_dm->AlteracoesPendentes(); }

// Leaves the order and goes back to choosing one, asking first when there are changes. Orders with
// status E or 2 are left without a question. Answering no keeps everything as it is, apart from
// the boxes already reset above. Header and items are not closed here; the next load opens them
// again.
void TfrmPedCompra::BtnDesfazClick()
{
    pnCabecalho->setEnabled(true);
    Fichario->setEnabled(true);
    ckTransmitido->setChecked(false);
    ckFiltroFilialEntrega->setChecked(false);
    const QString status = m_dm->Pedido->Active() ? Campo(m_dm->Pedido, "FLGEST") : QString();
    if (status != QLatin1String("E") && status != QLatin1String("2") && AlteracoesPendentes()) {
        if (MostraMensagem(QStringLiteral("Foram alterados dados do pedido. Deseja abandonar as alterações?"),
                           QStringLiteral("Abandono de alteração"), 3)
            == idNo)
            return;
    }
    DefineModoEdicao(false);
    AjustaCoresCabecalho(true);
    m_dm->AbreDescontosItens();
    imCadeadoAberto->hide();
    imCadeadoFechado->hide();
}

void TfrmPedCompra::DesativaItens()
{
    TZQuery* item = m_dm->Item;
    // The state must be read before the next call, because ProtegeCamposItem overwrites
    // m_protegido. Lifting the protection lets the loop write the status, and the end of the
    // method puts back what was in force.
    const bool protegido = m_protegido;
    ProtegeCamposItem(false);
    for (item->First(); !item->Eof(); item->Next())
        if (ItemCancelavel(Campo(item, "FLGEST"))) {
            item->Edit();
            item->FieldByName(QStringLiteral("FLGEST")).SetAsString(QStringLiteral("C"));
            item->Post();
        }
    ProtegeCamposItem(protegido);
}

// The counterpart of DesativaItens, with the same handling of the protection. The decision also
// looks at SEQICO, the field that marks an item received by a purchase, and a reactivated item
// loses its cancelled quantity.
void TfrmPedCompra::ReativaItens()
{
    TZQuery* item = m_dm->Item;
    const bool protegido = m_protegido;
    ProtegeCamposItem(false);
    for (item->First(); !item->Eof(); item->Next())
        if (ItemReativavel(Campo(item, "FLGEST"), Campo(item, "SEQICO"))) {
            item->Edit();
            item->FieldByName(QStringLiteral("FLGEST")).SetAsString(QStringLiteral("A"));
            item->FieldByName(QStringLiteral("QTDCAN")).SetAsInteger(0);
            item->Post();
        }
    ProtegeCamposItem(protegido);
}

// Switches the order between open and cancelled in the datasets. StatusPedidoAlternado gives the
// status back unchanged when there is nothing to switch, and then neither header nor items are
// touched.
void TfrmPedCompra::BtnDesativaClick()
{
    if (!m_editando || !btDesativa->isEnabled())
        return;
    TZQuery* ped = m_dm->Pedido;
    const QString antes = Campo(ped, "FLGEST");
    const QString depois = StatusPedidoAlternado(antes);
    if (depois == antes)
        return;
    if (ped->State() == TZDataSetState::dsBrowse)
        ped->Edit();
    ped->FieldByName(QStringLiteral("FLGEST")).SetAsString(depois);
    // The loops below run through the whole item list; with the controls detached the grid does
    // not follow each step. EnableControls must follow in pair, after the cursor is back on the
    // first item.
    m_dm->Item->DisableControls();
    if (depois == QLatin1String("A"))
        ReativaItens();
    else
        DesativaItens();
    m_dm->Item->First();
    m_dm->Item->EnableControls();
    // Picture, caption and tooltip are taken from the new status, so the button offers the
    // opposite action from now on.
    const TExibicaoStatusPedido e = ExibicaoStatusPedido(depois);
    imStatus->setProperty("imagem", e.Imagem);
    CarregaImagemForm(imStatus, e.Imagem, 24);
    imStatus->setToolTip(e.DicaStatus);
    btDesativa->setText(e.LegendaBotao);
    btDesativa->setToolTip(e.DicaBotao);
    // The buttons and the grid read FLGEST, so they are adjusted after the header has its new
    // status.
    AtualizaBotoesItens();
    AjustaSomenteLeituraGrade();
}

void TfrmPedCompra::BtnSugestaoClick()
{
    // The delivery-branch filter is switched off so that the loop below does not run over a
    // filtered list.
    ckFiltroFilialEntrega->setChecked(false);
    // The purchase window asks for its supplier's items; the replenishment window for the
    // items its origin branch (the supplier-branch combo) can supply.
    const bool reposicao = m_tipoPedido == QLatin1Char('R');
    const QString filfor = Campo(m_dm->Pedido, "FILFOR");
    const QString codfor = Campo(m_dm->Pedido, "CODFOR");
    // Purchase passes the supplier and leaves the origin branch empty; replenishment does the
    // opposite and passes FILFOR as the origin branch.
    AbreSugestaoCompra(reposicao, reposicao ? QString() : filfor, reposicao ? QString() : codfor,
                       reposicao ? filfor : QString(), false, m_dm->IpiLembrado, m_dm->IcmsLembrado, this);
    CalculaTotaisPedido();
    // Every item filled again from its reference and valued again; an item the branch may
    // not buy is dropped.
    TZQuery* item = m_dm->Item;
    if (!item->Active())
        return;
    // Goes through the items with a while loop because the step differs: a kept item is posted and
    // passed by Next, while a deleted one makes the following item current by itself.
    item->First();
    while (!item->Eof()) {
        TRetorno retorno;
        if (item->State() == TZDataSetState::dsBrowse)
            item->Edit();
        PreencheItemProduto(Campo(item, "CODBUS"), QString(), retorno);
        // The four steps work on one set of values in this order, so that a later step finds what
        // the earlier ones worked out. Changing the order can change the result.
        AplicaCadeiaItem([](TValoresItemPedido& v) {
            CalculaVlrIte(v, 1);
            CalculaVlrBru(v, 2);
            CalculaVlrDes(v);
            CalculaVlrUsd(v);
        });
        if (!m_dm->ProdutoPermiteCompra(Campo(item, "FILMAT"), Campo(item, "CODMAT"), item->FieldByName(QStringLiteral("CODCOR")).Value(),
                                        item->FieldByName(QStringLiteral("CODTAM")).Value(), FilialAtual, 0)) {
            MostraMensagem(QStringLiteral("Esse Produto não pode ser comprado nessa Filial!"), QStringLiteral("Aviso"), 2);
            // The changes not yet posted are dropped first, so that the delete works on a record
            // in browse state. Calling Next after it would skip an item: after deleting the second
            // of three, the third is already current.
            item->Cancel();
            item->Delete();
            continue;
        }
        if (item->State() != TZDataSetState::dsBrowse)
            item->Post();
        item->Next();
    }
    item->First();
    ProtegeCamposItem(true);
    CalculaTotaisPedido();
}

// Toggles between the full grid and a shorter one with the detail panel below. The description
// columns hidden in the grid are the ones the panel shows for the current item. As it flips
// m_detalhe, a caller that wants a given state must look at the flag first, as CarregaPedido does.
void TfrmPedCompra::btZoomClick()
{
    m_detalhe = !m_detalhe;
    for (const char* nome : {"DESMAT", "ESPMAT", "DESMEDCOM", "NOMDIV", "NOMITDIV", "NOMSUB", "NOMITSUB"})
        if (m_dm->Item->Active())
            if (TZField* f = m_dm->Item->FindField(QString::fromLatin1(nome)))
                f->Visible = !m_detalhe;
    DBGridItens->AtualizaColunas();
    // The height limit leaves room for the panel, and QWIDGETSIZE_MAX lifts it again.
    DBGridItens->setMaximumHeight(m_detalhe ? 327 : QWIDGETSIZE_MAX);
    pnDetalheProduto->setVisible(m_detalhe);
    AtualizaDetalheProduto();
    // The click has already switched the checkable button, and a call from the code has not.
    // Setting it from m_detalhe makes both cases agree.
    btZoom->setChecked(m_detalhe);
    btZoom->setToolTip(m_detalhe ? QStringLiteral("Desativa exibição detalhada") : QStringLiteral("Ativa exibição detalhada"));
}

void TfrmPedCompra::btHistoricoClick()
{
    if (m_dm->Item->Active() && !m_dm->Item->IsEmpty())
        MostraHistoricoProduto(Campo(m_dm->Item, "CODBUS"));
}

void TfrmPedCompra::btDescontoItemClick()
{
    TZQuery* item = m_dm->Item;
    // The discounts belong to items the grid lets edit.
    if (!item->Active() || item->IsEmpty() || !btDescontoItem->isEnabled() || DBGridItens->ReadOnly)
        return;
    // The supplier's discounts are copied before the dialog opens, so that it can start from them.
    m_dm->CopiaDescontosFornecedor(Campo(m_dm->Pedido, "FILFOR"), Campo(m_dm->Pedido, "CODFOR"));
    // The dialog writes VLRDES and TRODES into the item on O&K and does not call Edit itself, so
    // the item must be in edit or insert state by now.
    if (item->State() == TZDataSetState::dsBrowse)
        item->Edit();
    TFrmDescontos dialogo(m_dm, this);
    dialogo.exec();
}

// Keeps the user off the items page until supplier and currency are set. Sending the user back
// changes the page once more and calls this method again, but with the general page, which leaves
// at the first test.
void TfrmPedCompra::FicharioChange(int indice)
{
    AtualizaTitulosVendas();
    if (Fichario->widget(indice) != tsItens || !m_dm->Pedido->Active())
        return;
    if (Campo(m_dm->Pedido, "CODFOR").trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Defina primeiro o fornecedor para poder prosseguir!"), QStringLiteral("Erro"), 0);
        Fichario->setCurrentWidget(tsGeral);
    } else if (m_dm->Pedido->FieldByName(QStringLiteral("CODMOE")).IsNull()) {
        MostraMensagem(QStringLiteral("Defina primeiro a moeda para poder prosseguir!"), QStringLiteral("Erro"), 0);
        Fichario->setCurrentWidget(tsGeral);
    }
}

// Answers whether the key was used up. A disabled button answers false, and the key then goes on
// to the focused control.
bool TfrmPedCompra::TeclaDeFuncao(int tecla)
{
    auto roda = [](QToolButton* b, const std::function<void()>& acao) {
        if (!b->isEnabled())
            return false;
        acao();
        return true;
    };
    switch (tecla) {
    case Qt::Key_F2:
        return roda(btCopia, [this] { BtnCopiaClick(); });
    case Qt::Key_F4:
        return roda(btBusca, [this] { btnBuscaClick(); });
    case Qt::Key_F6:
        return roda(btDesativa, [this] { BtnDesativaClick(); });
    case Qt::Key_F10:
        return roda(btNovo, [this] { BtnNovoClick(); });
    case Qt::Key_F12:
        return roda(OkBtn, [this] { OkBtnClick(); });
    case Qt::Key_Escape:
        // The undo button is enabled while an order is open. The first Esc therefore leaves the
        // order and the next one closes the window.
        if (btDesfaz->isEnabled())
            BtnDesfazClick();
        else
            close();
        return true;
    default:
        return false;
    }
}

void TfrmPedCompra::keyPressEvent(QKeyEvent* e)
{
    if (TeclaDeFuncao(e->key()))
        e->accept();
    else if (e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F35)
        e->ignore();
    else
        QWidget::keyPressEvent(e);
}

bool TfrmPedCompra::CalculaTotaisPedido() { return m_dm->CalculaTotaisPedido(); }

// Leaving the grid drops a new line the user did not type in, and then adds up the order. Without
// the cancel an untouched line would stay pending in the dataset.
void TfrmPedCompra::DBGridItensExit()
{
    TZQuery* item = m_dm->Item;
    if (!item->Active())
        return;
    if (item->State() == TZDataSetState::dsInsert && !item->Modified())
        item->Cancel();
    CalculaTotaisPedido();
}

// Sees the events of the controls that existed when MontaTela installed it. The focus and show
// events are observed and go on their way; keys may be taken here, and returning true keeps them
// from the control.
bool TfrmPedCompra::eventFilter(QObject* objeto, QEvent* evento)
{
    // Leaving the discount grid drops an empty last line.
    if (evento->type() == QEvent::FocusOut && objeto == grDescontos)
        m_dm->DescartaDescontoPedidoVazio();
    // The address list opens: the state of the address the order holds now.
    if (evento->type() == QEvent::Show && objeto == cbEndereco->view()->parentWidget())
        luEndBeforeDropDown();
    // Entering the supplier code: the supplier the header holds now.
    if (evento->type() == QEvent::FocusIn && objeto == edCODFOR && m_dm->Pedido->Active()) {
        // Taken before the user types, so that leaving the field can compare the new code with the
        // old supplier.
        m_filforEntrada = m_dm->Pedido->FieldByName(QStringLiteral("FILFOR")).AsString();
        m_codforEntrada = m_dm->Pedido->FieldByName(QStringLiteral("CODFOR")).AsString();
    }
    if (evento->type() != QEvent::KeyPress)
        return QWidget::eventFilter(objeto, evento);
    auto* w = qobject_cast<QWidget*>(objeto);
    // Keys inside a modal dialog of the window are the dialog's.
    if (!w || w->window() != window())
        return false;
    auto* k = static_cast<QKeyEvent*>(evento);
    const int tecla = k->key();
    if (tecla == Qt::Key_F2 || tecla == Qt::Key_F4 || tecla == Qt::Key_F6 || tecla == Qt::Key_F10
        || tecla == Qt::Key_F12 || tecla == Qt::Key_Escape) {
        // An open drop-down list closes with Esc as usual.
        if (tecla == Qt::Key_Escape)
            if (auto* c = qobject_cast<QComboBox*>(w); c && c->view() && c->view()->isVisible())
                return false;
        return TeclaDeFuncao(tecla);
    }
    // Enter moves on like Tab, except in notes and grids.
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        // The editor of a grid cell is a child of the view's viewport, so its grandparent is the
        // view; this is why two levels of parents are tested. Enter then belongs to the grid and
        // ends the cell's editing.
        const bool ficaNoControle = qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
            || qobject_cast<QAbstractItemView*>(w) || (w->parentWidget() && qobject_cast<QAbstractItemView*>(w->parentWidget()))
            || (w->parentWidget() && w->parentWidget()->parentWidget()
                && qobject_cast<QAbstractItemView*>(w->parentWidget()->parentWidget()));
        if (ficaNoControle)
            return false;
        if (w == EditCodigo) {
            // The number is taken once, after the focus moved on.
            {
                // Moving the focus ends the editing of the field and would send editingFinished,
                // which loads the order. The signal is blocked and EditCodigoExit is called once
                // by hand below.
                const QSignalBlocker b(EditCodigo);
                focusNextChild();
            }
            if (!m_editando)
                EditCodigoExit();
            return true;
        }
        // In the other controls the lost focus still ends the editing, so their exit rules run as
        // they do with Tab.
        focusNextChild();
        return true;
    }
    const QString texto = k->text();
    // Just single printable characters are examined; arrows, Backspace and pasted text are not
    // limited here.
    if (texto.size() == 1 && texto.at(0).isPrint()) {
        QChar c = texto.at(0);
        LimitaDigitacaoNumerica(c, w);
        if (c.unicode() == 7)
            QApplication::beep();
        // LimitaDigitacaoNumerica answers through the character it receives by reference: zero
        // swallows the key silently, and code 7 swallows it with a beep.
        if (c.isNull() || c.unicode() == 7)
            return true;
    }
    return false;
}

// Asks about pending changes and then closes the datasets. No question comes after a failed
// opening, without changes, or while the OK button is disabled. In the last case no order is open,
// or its editing was already abandoned by BtnDesfazClick, so the user is not asked twice.
void TfrmPedCompra::closeEvent(QCloseEvent* e)
{
    if (m_falhaAbertura || !AlteracoesPendentes() || !OkBtn->isEnabled()) {
        e->accept();
    } else {
        const int r = MostraMensagem(QStringLiteral("Foram alterados dados do pedido. Deseja gravar as alterações antes de sair da tela?"),
                                     QStringLiteral("Aviso"), 4);
        // Cancel keeps the window and the order as they are. No falls through to the accept below
        // and drops the changes.
        if (r == idCancel) {
            e->ignore();
            return;
        }
        if (r == idYes) {
            // The window closes only when the order was saved.
            if (!OkBtnClick() || m_editando) {
                // m_editando is tested besides the result, because a save that leaves the order
                // open is not taken as finished.
                e->ignore();
                return;
            }
        }
        e->accept();
    }
    // FormClose: the datasets of the window are closed.
    for (TZQuery* q : {m_dm->Pedido, m_dm->Detalhe, m_dm->Item, m_dm->Fornecedor, m_dm->Condicoes, m_dm->qr_DescPed,
                       m_dm->qrDin_DescXGrade, m_dm->quDescon, m_dm->qr_TabPre})
        q->Close();
    // Comes last because an accepted close deletes the window, and the data module must still be
    // reachable while the datasets are closed.
    QWidget::closeEvent(e);
}
