/*
 * Runs the product maintenance window, which is in one of two modes: filters open and grids
 * locked, or grids open and filters locked. Cria builds the layout, connects the controls and
 * prepares the data, and HabilitaEdicao is the switch between the modes. In edit mode, marking,
 * saving and the keys work on the data module's sets, with the current tab choosing which set and
 * grid are meant. Leaving a cell through SaiDoControle comes before cancelling or closing, so that
 * a value still being typed reaches its row. Cancel closes the sets and returns to the filters,
 * while closing the window also drops the connection.
 */
#include "ZVFMANPRO.h"

#include "ZVCGrade.h"
#include "ZVDMANPRO.h"
#include "ZVFMANPROComum.h"
#include "ZVUDataSet.h"
#include "ZVUFuncoesForm.h"
#include "ZVUFuncoesTela.h"
#include "ZVUManProRegras.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ManProTela;

// Lets the window be opened by name. The factory can answer null, because Cria gives up when the
// filters cannot be prepared.
static TRegistraJanela s_registro("frmManPro", [](QWidget* pai) -> QWidget* { return TfrmManPro::Cria(pai); });

// Points to the window created last; the constructor sets it and the destructor clears it.
TfrmManPro* frmManPro = nullptr;

namespace {
// Marking modes.
constexpr int kMarca = 1, kInverte = 0, kDesmarca = -1;
} // namespace

// ---------------------------------------------------------------------------------------
// Creation

TfrmManPro* TfrmManPro::Cria(QWidget* pai, TdmManPro* dm)
{
    // Creation has two steps so that a failure in FormCreate can be handled with a complete
    // object. An exception deletes the window and goes on to the caller, while a null m_dm means
    // the user has already been told, and the caller gets null. In both cases the window is
    // deleted directly, since it was never closed and WA_DeleteOnClose does not act.
    auto* janela = new TfrmManPro(pai, dm);
    try {
        janela->FormCreate();
    } catch (...) {
        delete janela;
        throw;
    }
    if (!janela->m_dm) {
        delete janela;
        return nullptr;
    }
    return janela;
}

// Uses the data module given, or makes one with CriaDmManPro. MontaTela has to come before
// LigaEventos, which connects the controls it creates.
TfrmManPro::TfrmManPro(QWidget* pai, TdmManPro* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmManPro())
{
    setObjectName(QStringLiteral("frmManPro"));
    setWindowTitle(S("Manutenção de Produtos"));
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
    LigaEventos();
    frmManPro = this;
}

TfrmManPro::~TfrmManPro()
{
    // The grids are child widgets and are destroyed after this body, so they let go of the data
    // module's sets first.
    for (TZGrade* g : findChildren<TZGrade*>())
        g->SetDataSet(nullptr);
    // With two windows open the pointer belongs to the second; closing the first must leave it
    // alone.
    if (frmManPro == this)
        frmManPro = nullptr;
}

// The class boxes from the configuration (a failure there keeps the window from opening),
// the window's own connection (its errors reach the caller) and the exchange rule.
void TfrmManPro::FormCreate()
{
    try {
        // Closed first, so that the names are read again even if the configuration was already
        // open.
        m_dm->CFG->Close();
        m_dm->CFG->Open();
        // Boxes count from 0 and classes from 1: box 0 shows class 1 and box 3 shows class 4. A
        // class without a name leaves its box off, and HabilitaEdicao applies the same test later
        // from the label's text.
        for (int n = 0; n < 4; ++n) {
            const QString nome = m_dm->NomeClasse(n + 1);
            DBTextClass[n]->setText(nome);
            CheckBoxClasse[n]->setEnabled(!nome.isEmpty());
        }
    } catch (const std::exception& e) {
        GravaLogErro(QString::fromUtf8(e.what()), windowTitle(), objectName());
        MostraMensagem(S("Não foi possível preparar os filtros."), QStringLiteral("Erro"), 0);
        // The signal to Cria that the window must not open; nothing below may run after it, since
        // it all needs the data module.
        m_dm = nullptr;
        return;
    }
    m_dm->ConectaBanco(ServidorBanco);
    m_podeAlterar = VerificaRegraIntercambio(ConexaoPadrao(), QStringLiteral("PRO"), riAlterar);
    // The window starts in filter mode, with no set loaded for the grids.
    HabilitaEdicao(false);
}

// Qt sends a show event every time the window is shown again, for example after being hidden. The
// flag makes FormShow run once, so the tab, the focus and the filter lists are not reset under the
// user, and it is set first so that a nested show cannot run it twice.
void TfrmManPro::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_mostrada) {
        m_mostrada = true;
        FormShow();
    }
}

void TfrmManPro::FormShow()
{
    // The filter panel at its own width, the results taking the rest.
    if (auto* divisor = findChild<QSplitter*>(QStringLiteral("Splitter1")))
        divisor->setSizes({pnlEsq->minimumWidth(), qMax(1, divisor->width() - pnlEsq->minimumWidth())});
    pc_Tabelas->setCurrentWidget(tabGrade);
    // isVisibleTo asks whether the field would be visible if this window were, so a field hidden
    // inside the window is not given the focus.
    if (edProdutoInicia->isEnabled() && edProdutoInicia->isVisibleTo(this))
        edProdutoInicia->setFocus();
    PreencheCombosFiltro();
    PreencheEditoresGrade();
    rbTodos->setChecked(true);
    // The same margins go to two controls: the grid's editor for DBLUCSUB and the DBLUCSUBS
    // control.
    PreencheMargensSubstituicao(EditorGrade(QStringLiteral("DBLUCSUB")));
    PreencheMargensSubstituicao(DBLUCSUBS);
    AplicaEditoresLista();
    CarregaNomeClassificacao();
    CarregaEstadosFiliais();
    FiltraCESTPorNCM(QString());
}

// ---------------------------------------------------------------------------------------
// Layout

void TfrmManPro::MontaTela()
{
    auto* raiz = new QHBoxLayout(this);
    raiz->setContentsMargins(2, 2, 2, 2);
    auto* divisor = Nomeia(new QSplitter(Qt::Horizontal, this), "Splitter1");
    pnlEsq = Nomeia(new QWidget(divisor), "pnlEsq");
    MontaPainelFiltros(pnlEsq);
    // At least 257 pixels, and as wide as the filter tabs need to show their captions and
    // their controls beside a scroll bar.
    int largura = qMax(257, pc_Filtros->tabBar()->sizeHint().width() + 8);
    // Each tab asks for its content plus a vertical scroll bar plus 8 pixels, and the largest
    // demand wins. If the tab bar needs 292, the start is 300; a tab with content of 290 and a
    // scroll bar of 17 then raises it to 315.
    for (QScrollArea* aba : pc_Filtros->findChildren<QScrollArea*>())
        largura = qMax(largura, aba->widget()->minimumSizeHint().width() + aba->verticalScrollBar()->sizeHint().width() + 8);
    pnlEsq->setMinimumWidth(largura);
    divisor->addWidget(pnlEsq);
    divisor->addWidget(MontaPainelDireito(divisor));
    // Extra width on resizing goes to the results; the filter panel keeps its size.
    divisor->setStretchFactor(0, 0);
    divisor->setStretchFactor(1, 1);
    // Without this the filter panel could be dragged shut despite its minimum width.
    divisor->setChildrenCollapsible(false);
    divisor->setSizes({largura, 1000});
    raiz->addWidget(divisor);
    // The hidden combos whose entries the grid editors offer.
    m_editores = Nomeia(new QWidget(this), "pnEditores");
    m_editores->setVisible(false);
    // By now the pages made by MontaPainelDireito and the hidden m_editores panel both exist.
    MontaGrades();
    resize(1180, 680);
}

QWidget* TfrmManPro::MontaPainelDireito(QWidget* pai)
{
    // Named apart from other windows' panels: the panel lock keeps its state by name.
    pn_Dir = Nomeia(new QWidget(pai), "pn_DirManPro");
    auto* l = new QVBoxLayout(pn_Dir);
    l->setContentsMargins(0, 0, 0, 0);
    auto* meio = new QHBoxLayout;
    pc_Tabelas = Nomeia(new QTabWidget(pn_Dir), "pc_Tabelas");
    // The page is taken by reference so that the member itself is set; ConjuntoAtivo and
    // GradeAtiva later compare those members with the current tab.
    const auto aba = [this](QWidget*& pagina, const char* nome, const QString& titulo) {
        pagina = Nomeia(new QWidget(pc_Tabelas), nome);
        auto* lp = new QVBoxLayout(pagina);
        lp->setContentsMargins(0, 0, 0, 0);
        pc_Tabelas->addTab(pagina, titulo);
    };
    aba(tabGrade, "tabGrade", S("Gr&ade"));
    aba(tabProdutos, "tabProdutos", S("Pr&oduto"));
    aba(tabSaldo, "tabSaldo", S("&Saldo"));
    aba(tabFornecedor, "tabFornecedor", S("Fo&rnecedor"));
    aba(tabPrecos, "tabPrecos", S("&Preços"));
    aba(tabImpostosEst, "tabImpostosEst", S("&Impostos Estaduais"));
    aba(tabImpostosFornecedor, "tabImpostosFornecedor", S("Impostos de &Fornecedores"));
    // The stretch gives the tabs all the spare width and leaves the toolbar at its own.
    meio->addWidget(pc_Tabelas, 1);
    MontaBarraGrade(pn_Dir);
    meio->addWidget(tbgrade);
    l->addLayout(meio, 1);
    MontaBotoes(pn_Dir);
    l->addWidget(pn_Botoes);
    return pn_Dir;
}

// The vertical toolbar at the right edge: marking and the replicate menu.
void TfrmManPro::MontaBarraGrade(QWidget* pai)
{
    tbgrade = Nomeia(new QWidget(pai), "tbgrade");
    auto* l = new QVBoxLayout(tbgrade);
    l->setContentsMargins(0, 0, 0, 0);
    const auto botao = [this, l](const char* nome, const QString& dica, QStyle::StandardPixmap figura) {
        auto* b = Nomeia(new QToolButton(tbgrade), nome);
        b->setToolTip(dica);
        b->setIcon(style()->standardIcon(figura));
        // A click must not take the focus from the grid, so the cell the user is on stays the
        // current one.
        b->setFocusPolicy(Qt::NoFocus);
        l->addWidget(b);
        return b;
    };
    bt_InverterSelecao = botao("bt_InverterSelecao", S("Inverter a seleção"), QStyle::SP_BrowserReload);
    bt_MarcaTodos = botao("bt_MarcaTodos", S("Marcar todas"), QStyle::SP_DialogApplyButton);
    bt_DesmarcarTodos = botao("bt_DesmarcarTodos", S("Desmarcar todas"), QStyle::SP_DialogResetButton);
    bt_Replicar = botao("bt_Replicar", S("Replicar valores"), QStyle::SP_ArrowDown);
    l->addStretch();
    pm_Replicar = Nomeia(new QMenu(this), "pm_Replicar");
    const auto item = [this](QAction*& a, const char* nome, const QString& texto) {
        a = pm_Replicar->addAction(texto);
        a->setObjectName(QString::fromLatin1(nome));
    };
    item(ReplicaremTodos1, "ReplicaremTodos1", S("Replicar para todos"));
    item(Replicarparamarcados1, "Replicarparamarcados1", S("Replicar para marcados"));
    pm_Replicar->addSeparator();
    item(ReplicarAjCustodeReposioparatodos1, "ReplicarAjCustodeReposioparatodos1",
         S("Replicar \"aj. % custo de reposição\" para todos"));
    item(ReplicarAjCustodeReposioparamarcados1, "ReplicarAjCustodeReposioparamarcados1",
         S("Replicar \"aj. % custo de reposição\" para  marcados"));
    pm_Replicar->addSeparator();
    item(MarcartodosFormarpreco1, "MarcartodosFormarpreco1", S("Marcar todos \"Formar preço?\""));
    item(DesmarcartodosFormarpreco1, "DesmarcartodosFormarpreco1", S("Desmarcar todos \"Formar preço?\""));
    item(InverteraselecaodeFormarpreco1, "InverteraselecaodeFormarpreco1", S("Inverter a seleção de \"Formar preço?\""));
    bt_Replicar->setMenu(pm_Replicar);
    // Only the arrow opens the menu; a click on the button itself still sends its own signal.
    bt_Replicar->setPopupMode(QToolButton::MenuButtonPopup);
}

// The bottom bar: the replacement-cost adjustment, Cancel and OK with its save menu.
void TfrmManPro::MontaBotoes(QWidget* pai)
{
    pn_Botoes = Nomeia(new QWidget(pai), "pn_Botoes");
    auto* l = new QHBoxLayout(pn_Botoes);
    l->setContentsMargins(0, 2, 0, 0);
    l->addWidget(Nomeia(new QLabel(S("% de ajuste no custo de reposição :"), pn_Botoes), "lbPercAjuste"));
    se_PercAjuste = Nomeia(new QSpinBox(pn_Botoes), "se_PercAjuste");
    // Negative values are allowed, so the adjustment can lower the cost as well as raise it.
    se_PercAjuste->setRange(-1000, 1000);
    se_PercAjuste->setSingleStep(1);
    l->addWidget(se_PercAjuste);
    l->addStretch();
    bt_Cancelar = Nomeia(new QPushButton(S("&Cancelar"), pn_Botoes), "bt_Cancelar");
    // With auto-default off, Enter on a focused Cancel does not press it but goes on to
    // keyPressEvent.
    bt_Cancelar->setAutoDefault(false);
    bt_Cancelar->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    l->addWidget(bt_Cancelar);
    bt_Ok = Nomeia(new QToolButton(pn_Botoes), "bt_Ok");
    bt_Ok->setText(S("   O&K"));
    bt_Ok->setToolTip(S("Confirmar a ação sobre o(s) itens(s) alterados. Via teclado use F12"));
    bt_Ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    bt_Ok->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pm_Salvar = Nomeia(new QMenu(this), "pm_Salvar");
    Salvar1 = pm_Salvar->addAction(S("Salvar"));
    Salvar1->setObjectName(QStringLiteral("Salvar1"));
    SalvareFormarPrecoSim = pm_Salvar->addAction(S("Salvar e Formar Preço por Simulação"));
    SalvareFormarPrecoSim->setObjectName(QStringLiteral("SalvareFormarPrecoSim"));
    SalvareFormarPrecoGrade = pm_Salvar->addAction(S("Salvar e Formar Preço pela Grade"));
    SalvareFormarPrecoGrade->setObjectName(QStringLiteral("SalvareFormarPrecoGrade"));
    // The action exists with its name but takes no place in the menu until it is made visible; the
    // supplier one below is treated alike.
    SalvareFormarPrecoGrade->setVisible(false);
    SalvareFormarPrecoFornecedor = pm_Salvar->addAction(S("Salvar e Formar Preço pelo Fornecedor"));
    SalvareFormarPrecoFornecedor->setObjectName(QStringLiteral("SalvareFormarPrecoFornecedor"));
    SalvareFormarPrecoFornecedor->setVisible(false);
    bt_Ok->setMenu(pm_Salvar);
    bt_Ok->setPopupMode(QToolButton::MenuButtonPopup);
    l->addWidget(bt_Ok);
}

// Runs after MontaTela, when the controls exist. The handlers are also called from keys and menus,
// which is why OK and Cancel test their own button again.
void TfrmManPro::LigaEventos()
{
    connect(bt_Pesquisar, &QPushButton::clicked, this, [this] { bt_PesquisarClick(); });
    connect(bt_Cancelar, &QPushButton::clicked, this, [this] { bt_CancelarClick(); });
    connect(bt_Ok, &QToolButton::clicked, this, [this] { bt_OkClick(); });
    connect(Salvar1, &QAction::triggered, this, [this] { bt_OkClick(); });
    connect(bt_MarcaTodos, &QToolButton::clicked, this, [this] { bt_MarcaTodosClick(); });
    connect(bt_DesmarcarTodos, &QToolButton::clicked, this, [this] { bt_DesmarcarTodosClick(); });
    connect(bt_InverterSelecao, &QToolButton::clicked, this, [this] { bt_InverterSelecaoClick(); });
    // Connected after the tabs were added, because adding the first page already changes the
    // current tab. From here on the signal also comes when code switches the tab, but not when the
    // page asked for is already current.
    connect(pc_Tabelas, &QTabWidget::currentChanged, this, [this] { pc_TabelasChange(); });
    LigaFiltros();
    LigaReplica();
    LigaEdicao();
    LigaTeclas();
}

// ---------------------------------------------------------------------------------------
// Modes

void TfrmManPro::HabilitaEdicao(bool ativo)
{
    // Set before anything else, since the tab changes further down run pc_TabelasChange, which
    // must see the new mode.
    m_edicao = ativo;
    // A closed set counts as empty. The sets are looked at when this method runs, so they have to
    // be opened before edit mode is switched on.
    const auto vazio = [this](TConjuntoManPro c) {
        TZQuery* q = m_dm->Conjunto(c);
        return !q->Active() || q->IsEmpty();
    };
    // 1 and 2: the buttons of the right side.
    bt_Cancelar->setEnabled(ativo);
    bt_Ok->setEnabled(ativo);
    // One of the two sets with rows is enough: an empty grade set with three balance rows still
    // turns on marking and replicating.
    const bool marcaveis = ativo && (!vazio(TConjuntoManPro::Grade) || !vazio(TConjuntoManPro::Saldo));
    for (QToolButton* b : {bt_InverterSelecao, bt_MarcaTodos, bt_DesmarcarTodos, bt_Replicar})
        b->setEnabled(marcaveis);
    // 3: the four switched grids.
    const QList<QPair<TZGrade*, TConjuntoManPro>> grades{{GridProdutosGrade, TConjuntoManPro::Grade},
                                                          {GridSaldo, TConjuntoManPro::Saldo},
                                                          {gd_Fornecedor, TConjuntoManPro::Fornecedor},
                                                          {gd_Precos, TConjuntoManPro::Precos}};
    for (const auto& [grade, conjunto] : grades)
        grade->setEnabled(ativo && !vazio(conjunto));
    // Follows the supplier set as gd_Fornecedor does, but stays out of the list above, so its
    // colour is not changed here.
    gd_RefFor->setEnabled(ativo && !vazio(TConjuntoManPro::Fornecedor));
    // 4: the filter side.
    for (QWidget* w : std::initializer_list<QWidget*>{grbREFBAS, grbNomeProd, gb_Espec, grbMarca, gbFilial, grbOutrosFiltros,
                                                      rgAtivos, bt_Pesquisar, DBUF})
        w->setEnabled(!ativo);
    // Two conditions, as leaving edit mode must not switch on a box whose class has no name.
    for (int n = 0; n < 4; ++n)
        CheckBoxClasse[n]->setEnabled(!ativo && !DBTextClass[n]->text().isEmpty());
    // Going back to the filters does not open this by itself; its check box must be ticked.
    DBREGESP->setEnabled(!ativo && ck_UfImpEst->isChecked());
    if (ativo) {
        // 5: the filters look locked, the grids open.
        for (QWidget* w : std::initializer_list<QWidget*>{edREFBAS, edProdutoInicia, edProdutoCom, ed_EspIni, ed_EspCon, edMarIni,
                                                          edMarCon, dbFilial, cbEstoque, edMarcaFil, ComboDlgMarca, cb_filcla,
                                                          cb_seqcla, cb_lpc, cb_codniv, ComboDepto, DBUF, cb_filfor, cd_CODFOR})
            PintaControle(w, CorDesabilitada());
        // A grid without rows was left disabled above and keeps the locked colour.
        for (const auto& [grade, conjunto] : grades)
            if (grade->isEnabled())
                PintaControle(grade, CorJanela());
        // Entering edit mode leaves the current tabs alone; only the way back, below, returns both
        // notebooks to their first choice.
        return;
    }
    // 6: back to the filters, each following its box again.
    pc_Filtros->setCurrentWidget(tabGeral);
    pc_Tabelas->setCurrentWidget(tabGrade);
    for (const auto& [grade, conjunto] : grades)
        PintaControle(grade, CorDesabilitada());
    for (QWidget* w : std::initializer_list<QWidget*>{edProdutoInicia, edProdutoCom, ed_EspIni, ed_EspCon, edMarIni, edMarCon})
        PintaControle(w, CorJanela());
    ReaplicaCaixas();
}

// Text fields are filled with the Base colour, but many styles draw a combo with the Button
// colour, so a combo needs both set to look locked.
void TfrmManPro::PintaControle(QWidget* w, const QColor& cor)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, cor);
    if (qobject_cast<QComboBox*>(w))
        p.setColor(QPalette::Button, cor);
    w->setPalette(p);
}

// The replacement-cost adjustment is for the grade tab's CUSREP column; the "Formar preço?"
// items are for the supplier tab.
void TfrmManPro::HabilitaAjusteReposicao()
{
    TZQuery* grade = m_dm->qrDin_ProdutoGra;
    // The grid's selected field is part of the test, so the result goes stale when the user moves
    // to another column, and the method has to be run again then.
    const bool ajuste = pc_Tabelas->currentWidget() == tabGrade && grade->Active() && !grade->IsEmpty()
                        && GridProdutosGrade->CampoSelecionado().toUpper() == QLatin1String("CUSREP");
    se_PercAjuste->setEnabled(ajuste);
    ReplicarAjCustodeReposioparatodos1->setEnabled(ajuste);
    ReplicarAjCustodeReposioparamarcados1->setEnabled(ajuste);
    // Depends on the tab alone, not on whether the supplier set has rows.
    const bool fornecedor = pc_Tabelas->currentWidget() == tabFornecedor;
    for (QAction* a : {MarcartodosFormarpreco1, DesmarcartodosFormarpreco1, InverteraselecaodeFormarpreco1})
        a->setEnabled(fornecedor);
}

// ---------------------------------------------------------------------------------------
// Active tab

TZQuery* TfrmManPro::ConjuntoAtivo() const
{
    // Pairs each page with its set. GradeAtiva has the same seven pages, and the two lists must
    // agree, or marking would change rows of a set other than the one on show. Null means that no
    // page matched.
    QWidget* aba = pc_Tabelas->currentWidget();
    const QList<QPair<QWidget*, TConjuntoManPro>> abas{
        {tabGrade, TConjuntoManPro::Grade},           {tabProdutos, TConjuntoManPro::Produto},
        {tabSaldo, TConjuntoManPro::Saldo},           {tabFornecedor, TConjuntoManPro::Fornecedor},
        {tabPrecos, TConjuntoManPro::Precos},         {tabImpostosEst, TConjuntoManPro::Impostos},
        {tabImpostosFornecedor, TConjuntoManPro::ImpostosFornecedor}};
    for (const auto& [pagina, conjunto] : abas)
        if (pagina == aba)
            return m_dm->Conjunto(conjunto);
    return nullptr;
}

// The grid side of the pairing in ConjuntoAtivo; callers must be ready for null.
TZGrade* TfrmManPro::GradeAtiva() const
{
    QWidget* aba = pc_Tabelas->currentWidget();
    const QList<QPair<QWidget*, TZGrade*>> abas{{tabGrade, GridProdutosGrade}, {tabProdutos, GridProdutos},
                                                {tabSaldo, GridSaldo},          {tabFornecedor, gd_Fornecedor},
                                                {tabPrecos, gd_Precos},         {tabImpostosEst, GridIE},
                                                {tabImpostosFornecedor, GridImpostosFornecedores}};
    for (const auto& [pagina, grade] : abas)
        if (pagina == aba)
            return grade;
    return nullptr;
}

// The balance and supplier grids lock their descriptive columns when their tab shows.
void TfrmManPro::pc_TabelasChange()
{
    // Refreshed first, because both the cost adjustment and the "Formar preço?" items depend on
    // the tab that has just become current.
    HabilitaAjusteReposicao();
    QWidget* aba = pc_Tabelas->currentWidget();
    if (aba == tabSaldo)
        TravaColunas(TConjuntoManPro::Saldo, TdmManPro::ColunasSomenteLeitura(TConjuntoManPro::Saldo));
    else if (aba == tabFornecedor)
        TravaColunas(TConjuntoManPro::Fornecedor, TdmManPro::ColunasSomenteLeitura(TConjuntoManPro::Fornecedor));
    if (TZGrade* g = GradeAtiva())
        g->viewport()->update();
    AplicaEditabilidadeAtual();
}

// ---------------------------------------------------------------------------------------
// Marking

void TfrmManPro::bt_MarcaTodosClick() { Marca(kMarca); }
void TfrmManPro::bt_DesmarcarTodosClick() { Marca(kDesmarca); }
void TfrmManPro::bt_InverterSelecaoClick() { Marca(kInverte); }

// Every row of the active tab's set, with its display frozen; each row changed is edited,
// so a marked row is a changed row of its set.
void TfrmManPro::Marca(int modo)
{
    // Any mode other than kMarca and kDesmarca falls to inverting. The mark is kept in the field
    // VIRTUAL, and the command travels as an int that MarcaCampo turns back into its type.
    const ManProRegras::TComandoMarcaManPro comando = modo == kMarca      ? ManProRegras::TComandoMarcaManPro::Marca
                                                      : modo == kDesmarca ? ManProRegras::TComandoMarcaManPro::Desmarca
                                                                          : ManProRegras::TComandoMarcaManPro::Inverte;
    MarcaCampo(ConjuntoAtivo(), QStringLiteral("VIRTUAL"), int(comando));
}

// A mark column of a set ("Replicar", "Formar preço?") set by a command on every row, with the
// set's display frozen, back at the row that was current.
void TfrmManPro::MarcaCampo(TZQuery* q, const QString& campo, int comando)
{
    // Null is allowed for the set, since ConjuntoAtivo can answer it.
    if (!q || !q->Active() || q->IsEmpty())
        return;
    // Settles a row still being edited before its place is kept and the walk moves away from it.
    q->CheckBrowseMode();
    const TZBookmark marca = q->GetBookmark();
    q->DisableControls();
    // The restoring sits in a destructor so that it also happens when Edit, SetAsString or Post
    // throws; otherwise the grid would stay frozen. The row is restored before the display is
    // turned on, so the walk is never seen.
    struct Volta {
        TZQuery* q;
        TZBookmark marca;
        ~Volta()
        {
            q->GotoBookmark(marca);
            q->EnableControls();
        }
    } volta{q, marca};
    for (q->First(); !q->Eof(); q->Next()) {
        TZField& f = q->FieldByName(campo);
        const QString novo = ManProRegras::NovaMarca(f.AsString(), ManProRegras::TComandoMarcaManPro(comando));
        // An empty answer means the row already has the mark wanted. Skipping it avoids an edit
        // that would turn an untouched row into a changed one.
        if (novo.isEmpty())
            continue;
        q->Edit();
        f.SetAsString(novo);
        q->Post();
    }
}

// ---------------------------------------------------------------------------------------
// OK, Cancel

void TfrmManPro::bt_OkClick()
{
    // F12, Enter and the "Salvar" menu item arrive here without passing through the button, so its
    // state is tested again.
    if (!bt_Ok->isEnabled())
        return;
    GravaAlteracoes(bt_Ok);
}

void TfrmManPro::bt_CancelarClick()
{
    if (!bt_Cancelar->isEnabled())
        return;
    // Must come before the question, or a value still in the cell editor would be missed by
    // TemAlteracoes.
    SaiDoControle();
    // Changes in the grade, balance and price sets raise the question. Any answer other than yes
    // returns with the sets open and edit mode still on.
    if (m_dm->TemAlteracoes({TConjuntoManPro::Grade, TConjuntoManPro::Saldo, TConjuntoManPro::Precos})
        && MostraMensagem(S("Dados alterados. Deseja abandonar alterações?"), S("Abandono de alteração"), 3) != idYes)
        return;
    pc_Tabelas->setCurrentWidget(tabGrade);
    m_dm->FechaConjuntos();
    for (TZQuery* q : {m_dm->Qr_Classi, m_dm->qr_Produtor, m_dm->qr_MarcaProdutor, m_dm->qr_ANP, m_dm->qrOrigem})
        q->Close();
    // Called directly because the tab change above sends no signal when the grade tab was already
    // current; it comes after the sets are closed so that it judges their new state.
    HabilitaAjusteReposicao();
    // Comes last, when the sets are closed, and opens the filters for a new search.
    HabilitaEdicao(false);
}

// The focus leaves the control it is in, so that a cell being typed reaches its row.
void TfrmManPro::SaiDoControle()
{
    // This is the child that holds the focus within this window, even while another window is the
    // active one.
    QWidget* foco = focusWidget();
    if (!foco)
        return;
    for (TZGrade* g : findChildren<TZGrade*>())
        if (g->isAncestorOf(foco) || g == foco) {
            // The focus may be in a cell editor inside the grid. Moving it to the grid ends the
            // editor, and only then can CheckBrowseMode settle the row with the value typed.
            g->setFocus();
            if (g->DataSet() && g->DataSet()->Active())
                g->DataSet()->CheckBrowseMode();
            break;
        }
    // Asked again because the focus may have moved to the grid in the loop. Clearing it also ends
    // the typing in a field outside the grids.
    foco = focusWidget();
    if (foco)
        foco->clearFocus();
}

// ---------------------------------------------------------------------------------------
// Keys, closing

void TfrmManPro::LigaTeclas()
{
    const auto atalho = [this](int tecla, const std::function<void()>& acao) {
        auto* s = new QShortcut(QKeySequence(tecla), this);
        // The key answers only while the focus is within this window, so other windows open beside
        // it can use F4 and F12 for themselves.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, acao);
    };
    // A shortcut fires whatever the state of the button, hence the test: F4 does nothing in edit
    // mode, where HabilitaEdicao turns the search off.
    atalho(Qt::Key_F4, [this] {
        if (bt_Pesquisar->isEnabled())
            bt_PesquisarClick();
    });
    atalho(Qt::Key_F12, [this] {
        if (bt_Ok->isEnabled())
            bt_OkClick();
    });
    // Covers the grids that exist at this moment, so it has to run after MontaGrades; a grid
    // created later would need the filter installed on its own.
    for (TZGrade* g : findChildren<TZGrade*>())
        g->installEventFilter(this);
}

// Enter confirms while OK is on and a grade, balance or supplier set is open.
bool TfrmManPro::EnterConfirma() const
{
    // Any one of the three open sets is enough, even without rows, but OK must be enabled too.
    return bt_Ok->isEnabled()
           && (m_dm->qrDin_ProdutoGra->Active() || m_dm->qrDin_Saldo->Active() || m_dm->qrDin_Fornecedor->Active());
}

void TfrmManPro::keyPressEvent(QKeyEvent* e)
{
    // Only keys that the focused control did not use arrive here. Escape first leaves edit mode
    // through Cancel, and pressed again in filter mode it closes the window.
    switch (e->key()) {
    case Qt::Key_Escape:
        if (bt_Cancelar->isEnabled())
            bt_CancelarClick();
        else
            FechaForm(this);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // When there is nothing to confirm, Enter moves to the next field as Tab does, which is
        // the usual case in the filters.
        if (EnterConfirma())
            bt_OkClick();
        else
            focusNextChild();
        return;
    default: break;
    }
    QWidget::keyPressEvent(e);
}

void TfrmManPro::closeEvent(QCloseEvent* e)
{
    // Nothing is asked: changes not saved are dropped.
    SaiDoControle();
    // The sets are closed before the connection they were opened on is dropped.
    for (TZQuery* q : {m_dm->Substituido, m_dm->qr_MarcaProdutor, m_dm->qrOrigem, m_dm->Qr_Classi, m_dm->qr_Produtor, m_dm->qr_ANP})
        q->Close();
    m_dm->DesconectaBanco();
    e->accept();
}
