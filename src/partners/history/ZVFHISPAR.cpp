/*
 * Runs the partner history window: it builds the screen in code, takes a partner with optional
 * period, product and status filters, and shows events, chart, financial summary and debts on four
 * pages. A search checks the input, stores the partner key in m_filcli and m_codcli, unloads the
 * pages and loads the one in front, and AtivaPagina loads the others when their tab is opened. On
 * the events page each cursor move restarts a timer, and when it fires the item and instalment
 * grids are filled for the current row. The queries belong to the data module, so the printouts
 * use the same data sets as the screen and rely on the order in which they are opened.
 */
#include "ZVFHISPAR.h"

#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDHISPAR.h"
#include "ZVFCDPAR.h"
#include "ZVFHISPARREL.h"
#include "ZVFLCDIR.h"
#include "ZVFLCGRA.h"
#include "ZVFLCPAR.h"
#include "ZVFRELAT.h"
#include "ZVFRVIEW.h"
#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUDicionario.h"
#include "ZVUFNGER.h"
#include "ZVUFrmMsg.h"
#include "ZVUFuncoesForm.h"
#include "ZVUHistParcRegras.h"
#include "ZVUHistoricoParceiro.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVRRelatorio.h"
#include "uCompact.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidgetItemIterator>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The partner of the last search, visible outside the window. FormCreate clears both values and
// btPesquisarClick fills them.
QString FilialParceiroHistorico;
QString CodigoParceiroHistorico;
// The open history window or null. The constructor sets it and the destructor clears it, which is
// how TrazJanelaHistorico knows whether to reuse a window.
TfrmHistParc* frmHistParc = nullptr;

// Lets the window be created by its name, under the parent that the registry passes.
static TRegistraJanela s_registro("frmHistParc", [](QWidget* pai) -> QWidget* { return new TfrmHistParc(pai); });

namespace {
const QString Erro = QStringLiteral("Erro");
// Start of the ini section names. The user's nickname is appended, so with the nickname ANA the
// window settings are in _frmHistParcANA.
const QString Secao = QStringLiteral("_frmHistParc");
// Three tops followed by three heights, in the order events, items, instalments.
// GuardaPosicoesPaineis depends on it: panel i uses entries i and i + 3.
const char* const ChavesGeometria[] = {"pn_EventosTop", "pn_ItensTop", "pn_ParcelasTop", "pn_EventosH", "pn_ItensH", "pn_ParcelasH"};
constexpr int IndiceDominioFiliais = 31;
// When set, it replaces the default printer check in MenuGraficoClick.
std::function<bool()> g_testeImpressora;
// Opens an instalment and answers whether the list must be read again. While it is empty,
// grdParcelasFieldChanged does nothing.
TfrmHistParc::TMostraParcela g_mostraParcela;

// Window colour for an enabled control, button face for a disabled one.
void Pinta(QWidget* w, bool habilitado)
{
    QPalette p = w->palette();
    // The colours come from the application palette and not from the widget, so a control that was
    // greyed gets its normal colour back.
    p.setColor(QPalette::Base, habilitado ? QApplication::palette().color(QPalette::Base)
                                          : QApplication::palette().color(QPalette::Button));
    w->setPalette(p);
}

QString U(const char* t) { return QString::fromUtf8(t); }

// The history registers itself on the partner register's way in at start-up.
struct TRegistraAbertura {
    // Runs during static initialisation and only stores callbacks; no window or module is created
    // until one of them is called.
    TRegistraAbertura()
    {
        DefineAberturaHistoricoParceiro([](const QString& f, const QString& c) { return AbreHistoricoParceiroJanela(f, c); });
        DefineAberturaHistoricoCadastro([](const QString& f, const QString& c) { return AbreHistoricoParceiroCadastro(f, c); });
        DefineFichaCadastroHistorico([] {
            TdmHistParc* dm = CriaDmHistParc();
            // The report form is built by a callback, so it exists only if the receiver asks for
            // it. It works on the module's own queries.
            return TFichaCadastroHistorico{dm->DimHistorico, dm->qrContatos,
                                           [dm]() -> QWidget* { return new TfrmReportBuilderShared(dm); }};
        });
    }
} s_abertura;
} // namespace

void TfrmHistParc::DefineTesteImpressoraPadrao(std::function<bool()> teste) { g_testeImpressora = std::move(teste); }
void TfrmHistParc::DefineMostraParcela(TMostraParcela mostra) { g_mostraParcela = std::move(mostra); }

// ---------------------------------------------------------------------------------------
// Opening

namespace {
// The history window in front: created as an MDI child of the main window when absent.
TfrmHistParc* TrazJanelaHistorico()
{
    // An open window is reused. A new one goes into the first MDI area found among the top-level
    // widgets, or stands alone when there is none.
    TfrmHistParc* janela = frmHistParc;
    if (!janela) {
        janela = new TfrmHistParc();
        QMdiArea* area = nullptr;
        // The new window has no parent yet and is therefore a top-level widget itself, so it is
        // left out of the search.
        for (QWidget* topo : QApplication::topLevelWidgets())
            if (!area && topo != janela)
                if (auto* a = topo->findChild<QMdiArea*>())
                    area = a;
        if (area) {
            QMdiSubWindow* sub = area->addSubWindow(janela);
            // The attribute goes on the sub-window: closing it deletes it together with the
            // history window inside, whose destructor then clears frmHistParc.
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->show();
        } else {
            janela->setAttribute(Qt::WA_DeleteOnClose);
            janela->show();
        }
    } else {
        // Inside an MDI area the sub-window is what must be activated; raising the inner widget
        // would not bring it forward.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(janela->parentWidget())) {
            if (sub->mdiArea())
                sub->mdiArea()->setActiveSubWindow(sub);
            sub->raise();
        }
        janela->show();
        janela->raise();
    }
    return janela;
}
} // namespace

// Opens the history of a given partner and searches at once. The answer tells whether the partner
// exists, not whether it has events.
bool AbreHistoricoParceiroJanela(const QString& filial, const QString& codigo)
{
    TfrmHistParc* janela = TrazJanelaHistorico();
    const QString cod = PreencheCodigoParceiro(codigo);
    // For an unknown partner the window is already in front, but its fields and results stay as
    // they were.
    if (!CriaFrmAchaPar()->ExisteParceiro(filial.trimmed(), cod))
        return false;
    janela->SelecionaParceiro(filial.trimmed(), cod);
    janela->btPesquisarClick();
    return true;
}

// Success is judged by the key that the window reports after the search. A search stopped by one
// of its checks leaves another key there, and the answer is false.
bool AbreHistoricoParceiroCadastro(const QString& filial, const QString& codigo)
{
    TfrmHistParc* janela = TrazJanelaHistorico();
    janela->AbrePeloCadastro(filial, codigo);
    return janela->CodigoPesquisa() == PreencheCodigoParceiro(codigo) && janela->FilialPesquisa() == filial.trimmed();
}

// Fills the fields and then calls the same handlers that the user's actions would trigger, ending
// with the search.
void TfrmHistParc::AbrePeloCadastro(const QString& filial, const QString& codigo)
{
    DefineFilial(edParFil, filial);
    ComboParCod->setText(codigo.trimmed());
    // Marks the code as handled; otherwise btPesquisarClick would see a pending edit and look the
    // partner up a second time.
    ComboParCod->setModified(false);
    // "Cadastros", with the tree of that kind, as when the user picks it.
    ComboEvento->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, the signal that rebuilds the tree, so the handler
    // is called by hand.
    ComboEventoCloseUp();
    ComboParCodExit();
    btPesquisarClick();
}

// The widgets must exist before FormCreate, which fills the combos and selects a partner. Without
// a module argument the shared one is used.
TfrmHistParc::TfrmHistParc(QWidget* pai, TdmHistParc* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmHistParc())
{
    setObjectName(QStringLiteral("frmHistParc"));
    setWindowTitle(U("Histórico de Parceiro"));
    frmHistParc = this;
    Compact = new TCompactFile(this);
    Compact->CriarAquivoTMP = false;
    Compact->MostreProgresso = false;
    MontaTela();
    FormCreate();
}

// Leaves the global alone when it already points to another window.
TfrmHistParc::~TfrmHistParc()
{
    if (frmHistParc == this)
        frmHistParc = nullptr;
}

// The summary labels are found by object name: VLRSAL leads to the label DBVLRSAL. The result is
// null when a column has no label.
QLabel* TfrmHistParc::ValorResumo(const QString& campo) const { return findChild<QLabel*>(QStringLiteral("DB") + campo.toUpper()); }

// Builds the widgets first and connects the signals last, so filling the controls does not start
// any handler.
void TfrmHistParc::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    MontaBarraFerramentas(raiz);

    auto* corpo = new QHBoxLayout;
    raiz->addLayout(corpo, 1);
    auto* esquerda = new QVBoxLayout;
    corpo->addLayout(esquerda);

    MontaGrupoParceiro(esquerda);
    MontaCondicoesBusca(esquerda);
    // The order of these four calls is the order of the tabs, and AtivaPagina uses it as page
    // number: events 1, chart 2, summary 3, debts 4. A new tab in between would shift the numbers.
    MontaPaginaEventos(corpo);
    MontaPaginaGrafico();
    MontaResumoFinanceiro();
    MontaPaginaDividas();
    tmrEventos = new QTimer(this);
    tmrEventos->setObjectName(QStringLiteral("tmrEventos"));
    // Must stay a repeating timer. A single-shot one is already inactive when timeout is emitted,
    // and tmrEventosTimer returns at once if the timer is not active.
    tmrEventos->setSingleShot(false);
    tmrEventos->stop();

    MontaMenuImpressao();
    LigaBusca();
    LigaPaginas();
    // With the filter on every child, the shortcut keys work wherever the focus is. Widgets
    // created after this loop would not be covered.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    resize(1100, 700);
}

void TfrmHistParc::MontaBarraFerramentas(QVBoxLayout* raiz)
{
    // Tool bar.
    auto* barra = new QHBoxLayout;
    btImpressao = new QToolButton(this);
    btImpressao->setObjectName(QStringLiteral("btImpressao"));
    btImpressao->setText(QStringLiteral("  &Imprimir"));
    btImpressao->setToolTip(QStringLiteral("Imprimir documento das Vendas ou Compras. Via teclado use F8."));
    // Only the arrow opens the menu. A click on the button itself goes to btImpressaoClick, which
    // tells the user to choose a model.
    btImpressao->setPopupMode(QToolButton::MenuButtonPopup);
    // Stays disabled until a search has passed its checks.
    btImpressao->setEnabled(false);
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), this);
    btPesquisar->setObjectName(QStringLiteral("btPesquisar"));
    btPesquisar->setToolTip(QStringLiteral("Pesquisar. Via teclado use F4"));
    btCadastro = new QPushButton(QStringLiteral("&Cadastro"), this);
    btCadastro->setObjectName(QStringLiteral("btCadastro"));
    btCadastro->setToolTip(QStringLiteral("Abre a tela de cadastro."));
    barra->addWidget(btImpressao);
    barra->addWidget(btPesquisar);
    barra->addWidget(btCadastro);
    barra->addStretch();
    raiz->addLayout(barra);
}

void TfrmHistParc::MontaGrupoParceiro(QVBoxLayout* esquerda)
{
    // Partner.
    auto* gbParceiro = new QGroupBox(QStringLiteral("Parceiro:"), this);
    auto* gp = new QGridLayout(gbParceiro);
    edParFil = new QComboBox(gbParceiro);
    edParFil->setObjectName(QStringLiteral("edParFil"));
    ComboParCod = new QLineEdit(gbParceiro);
    ComboParCod->setObjectName(QStringLiteral("ComboParCod"));
    // The same length as the padded partner code.
    ComboParCod->setMaxLength(6);
    ComboParCodBotao = new QToolButton(gbParceiro);
    ComboParCodBotao->setText(QStringLiteral("..."));
    DBNOMPAR = new QLineEdit(gbParceiro);
    DBNOMPAR->setObjectName(QStringLiteral("DBNOMPAR"));
    DBNOMPAR->setReadOnly(true);
    dbUltNom = new QLineEdit(gbParceiro);
    dbUltNom->setObjectName(QStringLiteral("dbUltNom"));
    dbUltNom->setReadOnly(true);
    // Restricts the documents by branch. It is separate from edParFil, whose branch is part of the
    // partner's key.
    edFilFil = new QComboBox(gbParceiro);
    edFilFil->setObjectName(QStringLiteral("edFilFil"));
    gp->addWidget(edParFil, 0, 0);
    gp->addWidget(ComboParCod, 0, 1);
    gp->addWidget(ComboParCodBotao, 0, 2);
    gp->addWidget(DBNOMPAR, 1, 0, 1, 3);
    gp->addWidget(dbUltNom, 2, 0, 1, 3);
    gp->addWidget(new QLabel(QStringLiteral("Filtrar por"), gbParceiro), 3, 0);
    gp->addWidget(edFilFil, 3, 1, 1, 2);
    esquerda->addWidget(gbParceiro);
}

void TfrmHistParc::MontaCondicoesBusca(QVBoxLayout* esquerda)
{
    auto* gbCondicoes = new QGroupBox(U("Condições de Busca"), this);
    gbCondicoes->setObjectName(QStringLiteral("gbCondicoes"));
    auto* lcb = new QVBoxLayout(gbCondicoes);
    PageControl1 = new QTabWidget(gbCondicoes);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    lcb->addWidget(PageControl1);
    MontaAbaEvento();
    MontaAbaFiltros();
    esquerda->addWidget(gbCondicoes, 1);
}

void TfrmHistParc::MontaAbaEvento()
{
    tsEvento = new QWidget(PageControl1);
    auto* le = new QVBoxLayout(tsEvento);
    lb_spc = new QLabel(U("Registro no \"SPC\""), tsEvento);
    lb_spc->setObjectName(QStringLiteral("lb_spc"));
    lb_spc->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // SelecionaParceiro shows the warning when the partner has open registrations.
    lb_spc->hide();
    le->addWidget(lb_spc);
    auto* gbPeriodo = new QGroupBox(U("Período:"), tsEvento);
    auto* lpe = new QHBoxLayout(gbPeriodo);
    CheckBoxPer = new QCheckBox(gbPeriodo);
    CheckBoxPer->setObjectName(QStringLiteral("CheckBoxPer"));
    DtInicial = new QDateEdit(gbPeriodo);
    DtInicial->setObjectName(QStringLiteral("DtInicial"));
    DtFinal = new QDateEdit(gbPeriodo);
    DtFinal->setObjectName(QStringLiteral("DtFinal"));
    for (QDateEdit* d : {DtInicial, DtFinal}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        d->setEnabled(false);
        // The lowest date stands for no date: btPesquisarClick replaces a final date at this value
        // with today.
        d->setMinimumDate(QDate(1899, 12, 30));
    }
    lpe->addWidget(CheckBoxPer);
    lpe->addWidget(new QLabel(QStringLiteral("Inicial"), gbPeriodo));
    lpe->addWidget(DtInicial);
    lpe->addWidget(new QLabel(QStringLiteral("Final"), gbPeriodo));
    lpe->addWidget(DtFinal);
    le->addWidget(gbPeriodo);
    auto* gbConsiderar = new QGroupBox(QStringLiteral("Considerar:"), tsEvento);
    auto* lc = new QGridLayout(gbConsiderar);
    ComboEvento = new QComboBox(gbConsiderar);
    ComboEvento->setObjectName(QStringLiteral("ComboEvento"));
    // Each entry carries the event code as its data. The window decides by that code, so captions
    // can change freely, but the ini file stores the index and depends on the order.
    for (const TTipoEventoHistorico& t : TiposEventoHistorico())
        ComboEvento->addItem(t.legenda, t.codigo);
    comboProduto = new QLineEdit(gbConsiderar);
    comboProduto->setObjectName(QStringLiteral("comboProduto"));
    comboProduto->setMaxLength(15);
    comboProdutoBotao = new QToolButton(gbConsiderar);
    comboProdutoBotao->setText(QStringLiteral("..."));
    DBDESMAT = new QLineEdit(gbConsiderar);
    DBDESMAT->setObjectName(QStringLiteral("DBDESMAT"));
    DBDESMAT->setReadOnly(true);
    DBESPMAT = new QLineEdit(gbConsiderar);
    DBESPMAT->setObjectName(QStringLiteral("DBESPMAT"));
    DBESPMAT->setReadOnly(true);
    lc->addWidget(ComboEvento, 0, 0, 1, 3);
    lc->addWidget(new QLabel(QStringLiteral("Produto:"), gbConsiderar), 1, 0);
    lc->addWidget(comboProduto, 1, 1);
    lc->addWidget(comboProdutoBotao, 1, 2);
    lc->addWidget(DBDESMAT, 2, 0, 1, 3);
    lc->addWidget(DBESPMAT, 3, 0, 1, 3);
    le->addWidget(gbConsiderar);
    auto* pnApresentacao = new QGroupBox(U("Forma de apresentação"), tsEvento);
    pnApresentacao->setObjectName(QStringLiteral("pnApresentacao"));
    auto* lap = new QVBoxLayout(pnApresentacao);
    auto* gbOrdem = new QGroupBox(U("Ordenação"), pnApresentacao);
    lap->addWidget(gbOrdem);
    auto* lo = new QVBoxLayout(gbOrdem);
    DBComboOrd = new QComboBox(gbOrdem);
    DBComboOrd->setObjectName(QStringLiteral("DBComboOrd"));
    // The index of the chosen entry is passed on as the sort order of searches and printouts, so
    // entries must not be moved without changing the statements.
    DBComboOrd->addItems({QStringLiteral("Data"), QStringLiteral("Data decrescente"), QStringLiteral("Evento e Data"),
                          QStringLiteral("Evento e Documento"), QStringLiteral("Documento")});
    lo->addWidget(DBComboOrd);
    le->addWidget(pnApresentacao);
    le->addStretch();
    PageControl1->addTab(tsEvento, QStringLiteral("&1. Evento"));
}

void TfrmHistParc::MontaAbaFiltros()
{
    tsFiltros = new QWidget(PageControl1);
    auto* lf = new QVBoxLayout(tsFiltros);
    Tree = new QTreeWidget(tsFiltros);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setHeaderHidden(true);
    // Needed for the FocusIn that starts TreeEnter. The loop in MontaTela installs the same filter
    // again, but Qt keeps one entry per filter object, so events are not handled twice.
    Tree->installEventFilter(this);
    lf->addWidget(Tree, 1);
    auto* lbt = new QHBoxLayout;
    bt_Contrair = new QPushButton(QStringLiteral("&Contrai"), tsFiltros);
    bt_Expandir = new QPushButton(QStringLiteral("&Expande"), tsFiltros);
    bt_Desmarca = new QPushButton(QStringLiteral("&Limpa"), tsFiltros);
    bt_Marca = new QPushButton(QStringLiteral("&Marca"), tsFiltros);
    for (QPushButton* b : {bt_Contrair, bt_Expandir, bt_Desmarca, bt_Marca})
        lbt->addWidget(b);
    lf->addLayout(lbt);
    PageControl1->addTab(tsFiltros, QStringLiteral("&2. Filtros"));
}

void TfrmHistParc::MontaPaginaEventos(QHBoxLayout* corpo)
{
    // Right: the pages.
    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    // While it is disabled, the currentChanged handler loads nothing, so no query runs before the
    // first search.
    PageControl2->setEnabled(false);
    corpo->addWidget(PageControl2, 3);

    tsPrinc = new QWidget(PageControl2);
    tsPrinc->setObjectName(QStringLiteral("tsPrinc"));
    auto* lp = new QVBoxLayout(tsPrinc);
    ttSplitter = new QSplitter(Qt::Vertical, tsPrinc);
    lp->addWidget(ttSplitter);
    pn_Eventos = new QWidget(ttSplitter);
    auto* lev = new QVBoxLayout(pn_Eventos);
    lev->setContentsMargins(0, 0, 0, 0);
    grdEventos = new TZGrade(pn_Eventos);
    grdEventos->setObjectName(QStringLiteral("grdEventos"));
    grdEventos->ReadOnly = true;
    grdEventos->Editing = false;
    grdEventos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdEventos->setToolTip(U("Um duplo \"click\" apresenta mais detalhes sobre este evento"));
    lev->addWidget(grdEventos);
    pnlMemoMSGEVE = new QWidget(pn_Eventos);
    auto* lm = new QVBoxLayout(pnlMemoMSGEVE);
    lm->setContentsMargins(0, 0, 0, 0);
    DBMemoMSGEVE = new QTextEdit(pnlMemoMSGEVE);
    DBMemoMSGEVE->setObjectName(QStringLiteral("DBMemoMSGEVE"));
    DBMemoMSGEVE->setReadOnly(true);
    lm->addWidget(DBMemoMSGEVE);
    lev->addWidget(pnlMemoMSGEVE);
    // Appears only for events whose details include a text.
    pnlMemoMSGEVE->hide();

    pn_Itens = new QWidget(ttSplitter);
    pn_Itens->setObjectName(QStringLiteral("pn_Itens"));
    auto* li = new QHBoxLayout(pn_Itens);
    li->setContentsMargins(0, 0, 0, 0);
    grdItens = new TZGrade(pn_Itens);
    grdItens->setObjectName(QStringLiteral("grdItens"));
    grdItens->ReadOnly = true;
    grdItens->Editing = false;
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    li->addWidget(grdItens, 1);
    // This column of buttons is shown for e-mail events only; grdEventosRowChanged switches it.
    pn_BtnEnviaMail = new QWidget(pn_Itens);
    auto* lbe = new QVBoxLayout(pn_BtnEnviaMail);
    bt_EnviaMail = new QToolButton(pn_BtnEnviaMail);
    bt_EnviaMail->setObjectName(QStringLiteral("bt_EnviaMail"));
    bt_EnviaMail->setText(QStringLiteral("Re-enviar e-mail"));
    bt_EnviaMail->setToolTip(QStringLiteral("Re-enviar e-mail"));
    lbe->addWidget(bt_EnviaMail);
    lbe->addStretch();
    li->addWidget(pn_BtnEnviaMail);

    pn_Parcelas = new QWidget(ttSplitter);
    pn_Parcelas->setObjectName(QStringLiteral("pn_Parcelas"));
    auto* lpa = new QHBoxLayout(pn_Parcelas);
    lpa->setContentsMargins(0, 0, 0, 0);
    grdParcelas = new TZGrade(pn_Parcelas);
    grdParcelas->setObjectName(QStringLiteral("grdParcelas"));
    grdParcelas->ReadOnly = true;
    grdParcelas->Editing = false;
    grdParcelas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lpa->addWidget(grdParcelas, 1);
    // Holds two tool bars that share the same place. For an e-mail event the attachments are
    // shown, for a sale the payment promise, and for other events the whole panel is hidden.
    pn_BtnEmail = new QWidget(pn_Parcelas);
    auto* lbm = new QVBoxLayout(pn_BtnEmail);
    tb_BtnEmail = new QToolBar(pn_BtnEmail);
    bt_AnexosMail = new QToolButton(tb_BtnEmail);
    bt_AnexosMail->setObjectName(QStringLiteral("bt_AnexosMail"));
    bt_AnexosMail->setText(QStringLiteral("Anexos"));
    bt_AnexosMail->setToolTip(QStringLiteral("Manipular Arquivos Anexos "));
    tb_BtnEmail->addWidget(bt_AnexosMail);
    tb_Cobranca = new QToolBar(pn_BtnEmail);
    bt_Cobranca = new QToolButton(tb_Cobranca);
    bt_Cobranca->setObjectName(QStringLiteral("bt_Cobranca"));
    bt_Cobranca->setText(QStringLiteral("Promessa"));
    bt_Cobranca->setToolTip(QStringLiteral("Promessa pagamento"));
    tb_Cobranca->addWidget(bt_Cobranca);
    lbm->addWidget(tb_BtnEmail);
    lbm->addWidget(tb_Cobranca);
    lbm->addStretch();
    lpa->addWidget(pn_BtnEmail);
    // Both panels wait until CarregaDetalhesEvento has something to show in them.
    pn_Itens->hide();
    pn_Parcelas->hide();
    PageControl2->addTab(tsPrinc, QStringLiteral("&Eventos"));

    // These two menus serve the side buttons, the double click and the right click of the grids
    // alike.
    me_EnviaMail = new QMenu(this);
    ime_ReenviaMail = me_EnviaMail->addAction(QStringLiteral("Re-enviar E-Mail"));
    me_AnexoMail = new QMenu(this);
    ime_SalvaAnexos = me_AnexoMail->addAction(QStringLiteral("Salvar Todos Anexos em Disco"));
    me_AnexoMail->addSeparator();
    ime_VisualizaAnexo = me_AnexoMail->addAction(QStringLiteral("Visualizar Anexo"));
}

void TfrmHistParc::MontaPaginaGrafico()
{
    tsGrafico = new QWidget(PageControl2);
    tsGrafico->setObjectName(QStringLiteral("tsGrafico"));
    auto* lg = new QVBoxLayout(tsGrafico);
    DBChartBar = CriaGraficoHistorico(tsGrafico);
    lg->addWidget(DBChartBar);
    PageControl2->addTab(tsGrafico, U("&Gráfico Financeiro"));
}

void TfrmHistParc::MontaResumoFinanceiro()
{
    // Financial summary.
    tsResumo = new QWidget(PageControl2);
    tsResumo->setObjectName(QStringLiteral("tsResumo"));
    auto* lr = new QGridLayout(tsResumo);
    // Adds one line of the summary and names its labels after the column: DB plus the name for the
    // value, lb plus the name for the caption. MostraResumo and AjustaResumoFinanceiro find them
    // by these names, so a renamed column in the RFP statement must be renamed here too.
    const auto valor = [this](QWidget* pai, QFormLayout* f, const QString& legenda, const char* campo) {
        auto* l = new QLabel(pai);
        l->setObjectName(QStringLiteral("DB") + QString::fromLatin1(campo));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* cap = new QLabel(legenda, pai);
        cap->setObjectName(QStringLiteral("lb") + QString::fromLatin1(campo));
        f->addRow(cap, l);
        return l;
    };
    auto* gbPagar = new QGroupBox(QStringLiteral("A pagar (-)"), tsResumo);
    auto* fp = new QFormLayout(gbPagar);
    valor(gbPagar, fp, U("Vencidas não pagas"), "RFF_VLRVEN");
    valor(gbPagar, fp, QStringLiteral("A Vencer"), "RFF_VLRAVE");
    pnPagas = new QWidget(gbPagar);
    auto* fpp = new QFormLayout(pnPagas);
    valor(pnPagas, fpp, QStringLiteral("Pagas"), "RFF_VLRPGT");
    fp->addRow(pnPagas);
    auto* gbReceber = new QGroupBox(QStringLiteral("A receber (+)"), tsResumo);
    auto* fr = new QFormLayout(gbReceber);
    valor(gbReceber, fr, U("Vencidas não recebidas"), "RFC_VLRVEN");
    valor(gbReceber, fr, QStringLiteral("A Vencer"), "RFC_VLRAVE");
    pnRecebidas = new QWidget(gbReceber);
    auto* frr = new QFormLayout(pnRecebidas);
    valor(pnRecebidas, frr, QStringLiteral("Recebidas em Dinheiro e Outros"), "RFC_VLRPGT");
    fr->addRow(pnRecebidas);
    valor(gbReceber, fr, U("Rec. Cartão e Cheque"), "RFC_VLRCCH");
    valor(gbReceber, fr, QStringLiteral("Rec. Cheque a comp."), "RFC_VLRCHE");
    valor(gbReceber, fr, U("Rec. Cartão a baixar"), "RFC_VLRCAR");
    valor(gbReceber, fr, QStringLiteral("Saldo de C/C"), "RFC_VLRCCC");
    pnTotalGeral = new QWidget(tsResumo);
    auto* ft = new QFormLayout(pnTotalGeral);
    valor(pnTotalGeral, ft, QStringLiteral("Total geral"), "VLRSAL");
    auto* gbOutros = new QGroupBox(tsResumo);
    auto* fo = new QFormLayout(gbOutros);
    valor(gbOutros, fo, QStringLiteral("Total de Parcelas:"), "TOTPAR");
    valor(gbOutros, fo, QStringLiteral("Total Atrasos (dias):"), "TOTATR");
    valor(gbOutros, fo, QStringLiteral("Maior Atraso (dias):"), "MAIATR");
    valor(gbOutros, fo, U("Atraso Médio (dias):"), "MEDATR");
    valor(gbOutros, fo, U("Última Venda:"), "ULTCOMFORMAT");
    valor(gbOutros, fo, U("Limite de Crédito:"), "VALOR1");
    auto* gbInd = new QGroupBox(QStringLiteral("Indicadores do Cliente"), tsResumo);
    auto* gi = new QGridLayout(gbInd);
    const QStringList colunas{U("Situação"), QStringLiteral("Pagto Iniciado"), QStringLiteral("Pontualidade"), U("Índice")};
    for (int i = 0; i < colunas.size(); ++i)
        gi->addWidget(new QLabel(colunas[i], gbInd), 0, i + 1);
    gi->addWidget(new QLabel(QStringLiteral("Sim"), gbInd), 1, 2);
    gi->addWidget(new QLabel(U("Não"), gbInd), 1, 3);
    gi->addWidget(new QLabel(QStringLiteral("Em dia"), gbInd), 1, 4);
    gi->addWidget(new QLabel(QStringLiteral("Atrasadas"), gbInd), 1, 5);
    const QStringList linhas{QStringLiteral("Quitadas"), QStringLiteral("Abertas"), QStringLiteral("Renegociadas")};
    for (int i = 0; i < linhas.size(); ++i)
        gi->addWidget(new QLabel(linhas[i], gbInd), i + 2, 0);
    // The name is put in upper case because MostraResumo compares upper-case field names; quit_p
    // becomes DBQUIT_P.
    const auto ind = [&](const char* campo, int linha, int coluna) {
        auto* l = new QLabel(gbInd);
        l->setObjectName(QStringLiteral("DB") + QString::fromLatin1(campo).toUpper());
        gi->addWidget(l, linha, coluna);
        return l;
    };
    ind("quit_p", 2, 4);
    ind("quit_a", 2, 5);
    ind("aber_p", 3, 2);
    ind("aber_f", 3, 3);
    ind("aber_s", 3, 4);
    ind("aber_a", 3, 5);
    DB_renego = ind("renego", 4, 1);
    // This label loses its regular name DBRENEGO, so the lookup by column name no longer finds it.
    // MostraResumo fills it through the pointer, with padding.
    DB_renego->setObjectName(QStringLiteral("DB_renego"));
    ind("indice", 2, 6);
    lr->addWidget(gbPagar, 0, 0);
    lr->addWidget(gbReceber, 0, 1);
    lr->addWidget(pnTotalGeral, 1, 1);
    lr->addWidget(gbOutros, 1, 0);
    lr->addWidget(gbInd, 2, 0, 1, 2);
    // Looked up only now, since the helper above created them. AjustaResumoFinanceiro uses the
    // balance caption through its pointer.
    lbRFF_VLRVEN = findChild<QLabel*>(QStringLiteral("lbRFF_VLRVEN"));
    lbRFC_VLRVEN = findChild<QLabel*>(QStringLiteral("lbRFC_VLRVEN"));
    lbVLRSAL = findChild<QLabel*>(QStringLiteral("lbVLRSAL"));
    PageControl2->addTab(tsResumo, QStringLiteral("&Resumo Financeiro"));
}

void TfrmHistParc::MontaPaginaDividas()
{
    pg_Dividas = new QWidget(PageControl2);
    pg_Dividas->setObjectName(QStringLiteral("pg_Dividas"));
    auto* ld = new QVBoxLayout(pg_Dividas);
    gd_Dividas = new TZGrade(pg_Dividas);
    gd_Dividas->setObjectName(QStringLiteral("gd_Dividas"));
    gd_Dividas->ReadOnly = true;
    gd_Dividas->Editing = false;
    gd_Dividas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each entry gives the field, the width and the heading, separated by tabs. These columns are
    // the same for all searches, so they are set once here; those of the events grid are rebuilt
    // each time.
    gd_Dividas->SetSelected({QStringLiteral("NUMDOC\t15\tCPF/CNPJ\tT"), QStringLiteral("DOCUME\t27\tDocumento\tT"),
                             QStringLiteral("CODFIL\t3\tFilial\tT"), U("VLRDIV\t10\tValor da Dívida\tT"),
                             U("OCORRE\t10\tOcorrências\tT"), QStringLiteral("DESDIV\t49\tOrigem\tT"),
                             QStringLiteral("VENCIMENTO\t10\tVencimento\tT")});
    ld->addWidget(gd_Dividas);
    PageControl2->addTab(pg_Dividas, U("&Dívidas"));
}

void TfrmHistParc::MontaMenuImpressao()
{
    // Print menu.
    RBPopupMenu = new TRBPopupMenu(this);
    RBPopupMenu->setObjectName(QStringLiteral("RBPopupMenu"));
    RBPopupMenu->RBIniVar = QStringLiteral("HistoricoParceiros");
    // Creates a submenu whose first entry is the standard model. LigaPaginas connects that entry
    // through actions().first(), so nothing may be inserted before it.
    const auto submenu = [this](const char* nome, const QString& legenda, const char* padrao) {
        auto* m = new QMenu(legenda, RBPopupMenu);
        QAction* a = RBPopupMenu->addMenu(m);
        a->setObjectName(QString::fromLatin1(nome));
        QAction* p = m->addAction(U("Padrão"));
        p->setObjectName(QString::fromLatin1(padrao));
        return a;
    };
    MenuCompras = submenu("MenuCompras", QStringLiteral("Compras"), "MenuImpComprasPadrao");
    MenuVendas = submenu("MenuVendas", QStringLiteral("Vendas"), "MenuImpVendasPadrao");
    MenuVendasItens = submenu("MenuVendasItens", QStringLiteral("Vendas/Itens"), "MenuImpVendasItensPadrao");
    MenuCadastros = submenu("MenuCadastros", QStringLiteral("Cadastros"), "MenuImpCadastrosPadrao");
    MenuEventos = RBPopupMenu->addAction(QStringLiteral("Eventos"));
    MenuEventos->setObjectName(QStringLiteral("MenuEventos"));
    MenuGrafico = RBPopupMenu->addAction(U("Gráfico"));
    MenuGrafico->setObjectName(QStringLiteral("MenuGrafico"));
    MenuResumo = RBPopupMenu->addAction(QStringLiteral("Resumo"));
    MenuResumo->setObjectName(QStringLiteral("MenuResumo"));
    MenuDividas = submenu("MenuDividas", U("Dívidas"), "MenuImpDividas");
    // Pairs the object name of each submenu with its folder of models. The names must match the
    // ones given to the submenus above.
    RBPopupMenu->RBList = {QStringLiteral("MenuCompras=\\HiParCom"), QStringLiteral("MenuVendas=\\HiParVen"),
                           QStringLiteral("MenuVendasItens=\\HiParVenIte"), QStringLiteral("MenuCadastros=\\HiParCad"),
                           QStringLiteral("MenuDividas=\\HiParDiv")};
    RBPopupMenu->DataSource = m_dm->Cfg;
    RBPopupMenu->DataField = QStringLiteral("RBPATH");
    btImpressao->setMenu(RBPopupMenu);
}

void TfrmHistParc::LigaBusca()
{
    // Wiring.
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btCadastro, &QPushButton::clicked, this, [this] { btCadastroClick(); });
    connect(btImpressao, &QToolButton::clicked, this, [this] { btImpressaoClick(); });
    connect(ComboParCod, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also fires when the field merely loses the focus, so only a real edit
        // starts a lookup. The mark is cleared first, because the lookup may move the focus and
        // bring the signal back. While the window closes nothing is looked up.
        if (!m_fechando && ComboParCod->isModified()) {
            ComboParCod->setModified(false);
            ComboParCodExit();
        }
    });
    connect(ComboParCodBotao, &QToolButton::clicked, this, [this] { ComboParCodCustomDlg(); });
    connect(comboProduto, &QLineEdit::editingFinished, this, [this] {
        if (!m_fechando && comboProduto->isModified()) {
            comboProduto->setModified(false);
            comboProdutoExit();
        }
    });
    // Without a reference the descriptions would belong to no product. PesquisaEventos likewise
    // ignores the product while this text is empty.
    connect(comboProduto, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty()) {
            DBDESMAT->clear();
            DBESPMAT->clear();
        }
    });
    connect(comboProdutoBotao, &QToolButton::clicked, this, [this] { comboProdutoCustomDlg(); });
    // activated comes only from the user's choice and rebuilds the tree. The next signal also
    // comes from changes made in code, such as LeIni, where only the product field has to follow.
    connect(ComboEvento, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboEventoCloseUp(); });
    connect(ComboEvento, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { HabilitaProduto(); });
    connect(CheckBoxPer, &QCheckBox::clicked, this, [this] { CheckBoxPerClick(); });
    connect(Tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        // Toggling a group node toggles its status nodes.
        if (item->childCount() == 0)
            return;
        const Qt::CheckState s = item->checkState(0);
        // Keeps the changes to the children from entering this handler again.
        QSignalBlocker b(Tree);
        for (int i = 0; i < item->childCount(); ++i)
            item->child(i)->setCheckState(0, s);
    });
    connect(bt_Contrair, &QPushButton::clicked, this, [this] { Tree->collapseAll(); });
    connect(bt_Expandir, &QPushButton::clicked, this, [this] { Tree->expandAll(); });
    // Visits groups and statuses alike, so the signal that copies a group's state to its children
    // is not needed and stays blocked.
    const auto marcaTudo = [this](Qt::CheckState s) {
        QSignalBlocker b(Tree);
        for (QTreeWidgetItemIterator it(Tree); *it; ++it)
            (*it)->setCheckState(0, s);
    };
    connect(bt_Desmarca, &QPushButton::clicked, this, [marcaTudo] { marcaTudo(Qt::Unchecked); });
    connect(bt_Marca, &QPushButton::clicked, this, [marcaTudo] { marcaTudo(Qt::Checked); });
}

void TfrmHistParc::LigaPaginas()
{
    // Tabs count from 0 and pages from 1. A page that is already loaded is not loaded again, so
    // moving between tabs costs no query.
    connect(PageControl2, &QTabWidget::currentChanged, this, [this](int i) {
        if (!m_fechando && PageControl2->isEnabled())
            AtivaPagina(i + 1, true);
    });
    // The module can outlive this window. Passing this as the context ends the connections when
    // the window is destroyed.
    connect(m_dm->DimEventos, &TZQuery::CursorMovido, this, [this](int) { grdEventosRowChanged(); });
    connect(m_dm->Itens, &TZQuery::CursorMovido, this, [this](int) { grdItensRowChanged(); });
    connect(m_dm->Parcelas, &TZQuery::CursorMovido, this, [this](int) { grdParcelasRowChanged(); });
    connect(tmrEventos, &QTimer::timeout, this, [this] { tmrEventosTimer(); });
    connect(grdEventos, &QAbstractItemView::doubleClicked, this, [this] { MostraDetalhesEvento(); });
    connect(grdItens, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_tipo == QLatin1String("MAI"))
            me_EnviaMail->popup(QCursor::pos());
    });
    connect(grdParcelas, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_tipo == QLatin1String("MAI"))
            me_AnexoMail->popup(QCursor::pos());
    });
    // The pop-ups of an e-mail event (the grids ask for them only while one is chosen).
    connect(grdItens, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { me_EnviaMail->popup(grdItens->viewport()->mapToGlobal(p)); });
    connect(grdParcelas, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { me_AnexoMail->popup(grdParcelas->viewport()->mapToGlobal(p)); });
    connect(bt_EnviaMail, &QToolButton::clicked, this, [this] { bt_EnviaMailClick(); });
    connect(ime_ReenviaMail, &QAction::triggered, this, [this] { bt_EnviaMail->click(); });
    connect(bt_AnexosMail, &QToolButton::clicked, this, [this] { me_AnexoMail->popup(QCursor::pos()); });
    connect(ime_SalvaAnexos, &QAction::triggered, this, [this] { ime_SalvaAnexosClick(false); });
    connect(ime_VisualizaAnexo, &QAction::triggered, this, [this] { ime_SalvaAnexosClick(true); });
    connect(bt_Cobranca, &QToolButton::clicked, this, [this] { bt_CobrancaClick(); });
    connect(ttSplitter, &QSplitter::splitterMoved, this, [this] { GuardaPosicoesPaineis(); });
    // The text is blue when COREVE is 1 or more and black otherwise, including when the query has
    // no such column.
    grdEventos->OnCalcCellColors = [this](TZGrade&, const QString&, TZAparenciaCelula& a) {
        a.fundo = QApplication::palette().color(QPalette::Button);
        TZField* cor = m_dm->DimEventos->FindField(QStringLiteral("COREVE"));
        a.texto = cor && cor->AsInteger() >= 1 ? QColor(Qt::blue) : QColor(Qt::black);
    };
    for (TZGrade* g : {grdItens, grdParcelas}) {
        g->OnColumnMoved = [](TZGrade& grade) {
            // A grid has no ini section until ConfiguraGradeIni has given it one, and nothing is
            // saved before that.
            if (grade.IniAttributes.Enabled)
                grade.SaveToIniFile();
        };
        g->OnColWidthChanged = g->OnColumnMoved;
    }
    // Template items print with the handler of their submenu.
    RBPopupMenu->OnRBEventItem = [this](QAction* item) {
        // A template entry is matched to its submenu by its parent or by the widgets that show it.
        // The submenu then decides which report receives the template.
        const QList<QObject*> donos = item->associatedObjects();
        QString modelo = RBPopupMenu->CaminhoEscolhido();
        // The chosen path may already be the file. If it is a folder, the chosen file name is
        // appended to it.
        if (!QFileInfo(modelo).isFile())
            modelo = IncluiBarraFinal(modelo) + RBPopupMenu->ArquivoEscolhido();
        for (QAction* sub : {MenuCompras, MenuVendas, MenuVendasItens, MenuCadastros, MenuDividas}) {
            // An entry is also passed over while its submenu is disabled for the current kind of
            // event.
            if ((item->parent() != sub->menu() && !donos.contains(sub->menu())) || !sub->isEnabled())
                continue;
            if (sub == MenuCompras) btImpComClick(modelo);
            else if (sub == MenuVendas) btImpVenClick(modelo);
            else if (sub == MenuVendasItens) MenuImpVenItePadraoClick(modelo);
            else if (sub == MenuCadastros) btImpCadClick(modelo);
            else MenuImpDividasClick(modelo);
        }
    };
    // The standard entries call the same handlers as the templates, only without a model path.
    connect(MenuCompras->menu()->actions().first(), &QAction::triggered, this, [this] { btImpComClick(); });
    connect(MenuVendas->menu()->actions().first(), &QAction::triggered, this, [this] { btImpVenClick(); });
    connect(MenuVendasItens->menu()->actions().first(), &QAction::triggered, this, [this] { MenuImpVenItePadraoClick(); });
    connect(MenuCadastros->menu()->actions().first(), &QAction::triggered, this, [this] { btImpCadClick(); });
    connect(MenuDividas->menu()->actions().first(), &QAction::triggered, this, [this] { MenuImpDividasClick(); });
    connect(MenuEventos, &QAction::triggered, this, [this] { MenuEventosClick(); });
    connect(MenuGrafico, &QAction::triggered, this, [this] { MenuGraficoClick(); });
    connect(MenuResumo, &QAction::triggered, this, [this] { MenuResumoClick(); });
}

// ---------------------------------------------------------------------------------------
// Life cycle

void TfrmHistParc::FormCreate()
{
    PreencheComboDominio(edParFil, IndiceDominioFiliais);
    PreencheComboDominio(edFilFil, IndiceDominioFiliais);
    // The blank first entry means all branches: TextoFilial returns an empty text for it and no
    // branch is sent to the queries.
    edFilFil->insertItem(0, QString(), QString());
    edFilFil->setCurrentIndex(0);
    DefineFilial(edParFil, FilialAtual);
    // Hides the summary tab. It appears when AbreResumoFinanceiro runs in mode 0 for a user who
    // has the permission.
    AjustaResumoFinanceiro(1);
    // A partner already selected elsewhere is filled in, but not searched. Both parts of the key
    // are needed for that.
    const QString fil = ObtemFilialParceiroSelecionado();
    const QString cod = ObtemCodigoParceiroSelecionado();
    if (!fil.isEmpty() && !cod.isEmpty()) {
        DefineFilial(edParFil, fil);
        ComboParCod->setText(cod.trimmed());
        SelecionaParceiro(fil, cod);
    }
    // Empty keys mean that no search has been made yet. In that state PesquisaEventos takes the
    // partner from the fields.
    m_filcli.clear();
    m_codcli.clear();
    FilialParceiroHistorico.clear();
    CodigoParceiroHistorico.clear();
    HabilitaProduto();
}

void TfrmHistParc::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The settings are read on the first show only, so hiding and showing the window keeps what
    // the user has chosen since.
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
    FormActivate();
}

void TfrmHistParc::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Skips activations before the first show, when FormShow has not prepared the window yet.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && m_mostrado)
        FormActivate();
}

void TfrmHistParc::FormShow()
{
    try {
        RBPopupMenu->AtualizaItens();
    } catch (const std::exception&) {
        // Without a report folder the menu keeps its own items.
    }
    bt_EnviaMail->setEnabled(false);
    bt_AnexosMail->setEnabled(false);
    bt_Cobranca->setEnabled(false);
    PageControl1->setCurrentWidget(tsEvento);
    // The period is remembered between windows of the same session: closeEvent stores it and it is
    // taken up here, with today as the fallback.
    DtInicial->setDate(DataInicialPeriodo.isValid() ? DataInicialPeriodo.date() : QDate::currentDate());
    DtFinal->setDate(DataFinalPeriodo.isValid() ? DataFinalPeriodo.date() : QDate::currentDate());
    // Must come before the tree is built, since the saved event kind decides which filter groups
    // it has.
    LeIni();
    MontaArvoreFiltros();
}

// Reads the partner again each time the window is activated, because AbreDivida and
// PreparaImpressao take the document from Parceiro and another window may have changed or closed
// it.
void TfrmHistParc::FormActivate()
{
    if (!TextoFilial(edParFil).isEmpty() && !ComboParCod->text().trimmed().isEmpty())
        m_dm->AbreParceiro(TextoFilial(edParFil), ComboParCod->text());
    HabilitaProduto();
}

void TfrmHistParc::closeEvent(QCloseEvent* e)
{
    // Set before anything is closed, so cursor moves and lost focus caused by the closing do not
    // start new lookups or the timer.
    m_fechando = true;
    tmrEventos->stop();
    m_dm->FechaTudo();
    // Deletes the attachments that were unpacked for viewing. Files saved to a folder chosen by
    // the user are not in this list.
    for (const QString& a : m_temporarios)
        if (QFile::exists(a))
            QFile::remove(a);
    m_temporarios.clear();
    DataInicialPeriodo = DtInicial->date().startOfDay();
    DataFinalPeriodo = DtFinal->date().startOfDay();
    GravaIni();
    lb_spc->hide();
    QWidget::closeEvent(e);
    // Inside an MDI area the sub-window deletes this widget as its child; elsewhere the window has
    // to remove itself.
    if (!parentWidget() || !qobject_cast<QMdiSubWindow*>(parentWidget()))
        deleteLater();
}

// Reads the settings of the current user. Keys that are missing from the file leave the panel
// positions and the sort order as they are.
void TfrmHistParc::LeIni()
{
    TIniFile ini(ObtemArquivoIni());
    const QString secao = Secao + ApelidoUsuario;
    for (int i = 0; i < 6; ++i)
        if (ini.ValueExists(secao, QString::fromLatin1(ChavesGeometria[i])))
            m_geometria[i] = ini.ReadString(secao, QString::fromLatin1(ChavesGeometria[i]), QString());
    if (ini.ValueExists(secao, QStringLiteral("ComboOrdena")))
        DBComboOrd->setCurrentIndex(TextoParaInteiroPadrao(ini.ReadString(secao, QStringLiteral("ComboOrdena"), QStringLiteral("0")), 0));
    bool ok = false;
    const int evento = ini.ReadString(secao, QStringLiteral("SelEve"), QStringLiteral("0")).trimmed().toInt(&ok);
    // A value that is not a number or lies outside the list selects nothing, and the search then
    // asks for an event. With 10 entries, a saved 12 gives -1. Without a saved value the first
    // entry is chosen.
    ComboEvento->setCurrentIndex(ok && evento >= 0 && evento < ComboEvento->count() ? evento : -1);
}

void TfrmHistParc::GravaIni()
{
    TIniFile ini(ObtemArquivoIni());
    const QString secao = Secao + ApelidoUsuario;
    // The section is erased first, so everything that must survive has to be written again below,
    // including positions that did not change in this session.
    ini.EraseSection(secao);
    ini.WriteString(secao, QStringLiteral("SelEve"), QString::number(ComboEvento->currentIndex()));
    for (int i = 0; i < 6; ++i)
        ini.WriteString(secao, QString::fromLatin1(ChavesGeometria[i]), m_geometria[i]);
    ini.WriteString(secao, QStringLiteral("ComboOrdena"), QString::number(DBComboOrd->currentIndex()));
}

// Runs when the user moves a splitter. Otherwise m_geometria keeps what LeIni read, and GravaIni
// writes those values back.
void TfrmHistParc::GuardaPosicoesPaineis()
{
    const QWidget* p[] = {pn_Eventos, pn_Itens, pn_Parcelas};
    for (int i = 0; i < 3; ++i) {
        m_geometria[i] = QString::number(p[i]->y());
        m_geometria[i + 3] = QString::number(p[i]->height());
    }
}

// Sees the events of all child widgets before they do. Returning true consumes the key, and
// anything not handled goes to the base class.
bool TfrmHistParc::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == Tree && evento->type() == QEvent::FocusIn)
        TreeEnter();
    // isAncestorOf limits the shortcuts to this window's own widgets.
    if (evento->type() == QEvent::KeyPress && objeto->isWidgetType() && isAncestorOf(static_cast<QWidget*>(objeto))) {
        auto* k = static_cast<QKeyEvent*>(evento);
        switch (k->key()) {
        case Qt::Key_Escape:
            FechaForm(this);
            return true;
        case Qt::Key_F8:
            // The key is consumed even while the button is disabled, so it does not reach the
            // focused control.
            if (btImpressao->isEnabled())
                btImpressaoClick();
            return true;
        case Qt::Key_F4:
            if (btPesquisar->isEnabled())
                btPesquisarClick();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Text editors and lists need Enter for themselves, so it is left to them.
            if (qobject_cast<QTextEdit*>(objeto) || qobject_cast<QPlainTextEdit*>(objeto) || qobject_cast<QAbstractItemView*>(objeto))
                return false;
            // The line edit never receives this key, so its signal is emitted here. When the focus
            // then moves on, the signal comes again, and the isModified test keeps that from
            // causing a second lookup.
            if (auto* l = qobject_cast<QLineEdit*>(objeto))
                emit l->editingFinished();
            focusNextChild();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

// ---------------------------------------------------------------------------------------
// Partner and product

QString TfrmHistParc::TextoFilial(const QComboBox* combo) const
{
    // Reads the branch code from the entry's data and not from its caption. No selection and the
    // blank entry both give an empty text.
    const QString dado = combo->currentData().toString().trimmed();
    return combo->currentIndex() >= 0 && !dado.isEmpty() ? dado : QString();
}

// A branch that is not in the list is added, so partners of an unlisted branch can still be shown.
// An empty branch adds nothing and may leave the combo without a selection.
void TfrmHistParc::DefineFilial(QComboBox* combo, const QString& filial)
{
    int i = combo->findData(filial.trimmed());
    if (i < 0 && !filial.trimmed().isEmpty()) {
        combo->addItem(filial.trimmed(), filial.trimmed());
        i = combo->count() - 1;
    }
    combo->setCurrentIndex(i);
}

// Puts a partner on the screen: key, names and the SPC warning. No events are loaded; that waits
// for the search.
void TfrmHistParc::SelecionaParceiro(const QString& filial, const QString& codigo)
{
    // LocalizaParceiro receives the key as variables and may change it, so from here on the local
    // copies count and not the arguments. If it fails, the screen stays as it was.
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    DefineFilial(edParFil, fil);
    ComboParCod->setText(cod.trimmed());
    ComboParCod->setModified(false);
    m_dm->AbreParceiro(fil, cod);
    DBNOMPAR->setText(m_dm->Parceiro->IsEmpty() ? QString() : m_dm->Parceiro->FieldByName(QStringLiteral("NOMCLI")).AsString());
    dbUltNom->setText(m_dm->Parceiro->IsEmpty() ? QString() : m_dm->Parceiro->FieldByName(QStringLiteral("ULTNOM")).AsString());
    // Needs both parts of the key; without them the warning keeps its state.
    if (!fil.trimmed().isEmpty() && !cod.trimmed().isEmpty())
        lb_spc->setVisible(m_dm->ContaRegistrosSpc(fil, cod) > 0);
}

// The code is padded before the lookup, so the user can type it without its leading part.
void TfrmHistParc::ComboParCodExit()
{
    SelecionaParceiro(TextoFilial(edParFil), PreencheCodigoParceiro(ComboParCod->text()));
}

// An empty key leaves the choice of the partner to LocalizaParceiro.
void TfrmHistParc::ComboParCodCustomDlg() { SelecionaParceiro(QString(), QString()); }

// Works like the partner lookup: LocalizaGrade may change ref, and a failure leaves everything as
// it was. Produto stays open, because PesquisaEventos reads material, colour and size from it.
void TfrmHistParc::SelecionaProduto(const QString& referencia)
{
    QString ref = referencia;
    if (!CriaFrmAchaGra()->LocalizaGrade(ref))
        return;
    m_dm->AbreProduto(ref);
    if (!m_dm->Produto->IsEmpty()) {
        comboProduto->setText(m_dm->Produto->FieldByName(QStringLiteral("REFPRO")).AsString());
        comboProduto->setModified(false);
        DBDESMAT->setText(m_dm->Produto->FieldByName(QStringLiteral("DESMAT")).AsString());
        DBESPMAT->setText(m_dm->Produto->FieldByName(QStringLiteral("ESPMAT")).AsString());
    }
}

void TfrmHistParc::comboProdutoExit()
{
    const QString r = comboProduto->text().trimmed();
    // An empty field means no product filter. Passing it on would act like the button, which asks
    // LocalizaGrade for a choice.
    if (!r.isEmpty())
        SelecionaProduto(r);
}

void TfrmHistParc::comboProdutoCustomDlg() { SelecionaProduto(QString()); }

// The product can be edited only for event code 02. For the other kinds the field is disabled and
// greyed, but its text is kept.
void TfrmHistParc::HabilitaProduto()
{
    const bool vendas = ComboEvento->currentData().toString() == QLatin1String("02");
    comboProduto->setEnabled(vendas);
    Pinta(comboProduto, vendas);
}

void TfrmHistParc::ComboEventoCloseUp()
{
    // The new nodes carry no tags yet, so TreeEnter must be allowed to tag them again.
    m_arvoreMarcada = false;
    MontaArvoreFiltros();
    HabilitaProduto();
}

void TfrmHistParc::CheckBoxPerClick()
{
    const bool p = CheckBoxPer->isChecked();
    DtInicial->setEnabled(p);
    DtFinal->setEnabled(p);
    Pinta(DtInicial, p);
    Pinta(DtFinal, p);
    // Takes the user straight to the first date. Unticking disables the dates but keeps their
    // values.
    if (p)
        DtInicial->setFocus();
}

// ---------------------------------------------------------------------------------------
// Filter tree

void TfrmHistParc::LimpaArvoreFiltros() { Tree->clear(); }

// The group number counts from 1, so group 1 is element 0 of the list. The caller must pass an
// existing number.
void TfrmHistParc::AdicionaGrupoFiltro(int numero)
{
    const TGrupoFiltroHistorico& g = GruposFiltroHistorico()[numero - 1];
    QSignalBlocker b(Tree);
    auto* raiz = new QTreeWidgetItem(Tree, {g.legenda});
    for (const TStatusFiltroHistorico& s : g.status)
        new QTreeWidgetItem(raiz, {s.legenda});
    // Walks the whole tree and not just the new group. Earlier groups are ticked and expanded
    // again, which changes nothing while the tree is being built.
    for (QTreeWidgetItemIterator it(Tree); *it; ++it) {
        (*it)->setFlags((*it)->flags() | Qt::ItemIsUserCheckable);
        (*it)->setCheckState(0, Qt::Checked);
        (*it)->setExpanded(true);
    }
}

// Starts from an empty tree, so earlier choices are lost and everything is ticked again. With no
// event chosen, or a kind without groups, the tree stays empty and its buttons are disabled.
void TfrmHistParc::MontaArvoreFiltros()
{
    LimpaArvoreFiltros();
    const TTipoEventoHistorico* tipo = TipoEventoPorCodigo(ComboEvento->currentData().toString());
    if (tipo)
        for (int g : tipo->grupos)
            AdicionaGrupoFiltro(g);
    const bool tem = Tree->topLevelItemCount() > 0;
    Pinta(Tree, tem);
    for (QPushButton* b : {bt_Contrair, bt_Expandir, bt_Desmarca, bt_Marca})
        b->setEnabled(tem);
}

// Gives the nodes the tags by which searches and printouts recognise the groups. It runs when the
// tree first gets the focus after a change of event; until then the roots have no tag and
// PesquisaEventos passes over them.
void TfrmHistParc::TreeEnter()
{
    if (m_arvoreMarcada)
        return;
    for (int r = 0; r < Tree->topLevelItemCount(); ++r) {
        QTreeWidgetItem* raiz = Tree->topLevelItem(r);
        for (const TGrupoFiltroHistorico& g : GruposFiltroHistorico()) {
            // Groups are recognised by their caption, so two groups in the list must not share
            // one.
            if (raiz->text(0) != g.legenda)
                continue;
            raiz->setData(0, Qt::UserRole, g.TagRaiz());
            for (int i = 0; i < raiz->childCount(); ++i)
                if (raiz->child(i)->data(0, Qt::UserRole).toString().isEmpty())
                    raiz->child(i)->setData(0, Qt::UserRole, g.TagStatus(i));
        }
    }
    m_arvoreMarcada = true;
}

// ---------------------------------------------------------------------------------------
// Search

void TfrmHistParc::btPesquisarClick()
{
    // F4 starts the search with the cursor still in a field, so a pending edit is completed here.
    // Otherwise the search could use a partner or product that was not looked up yet.
    if (QWidget* f = QApplication::focusWidget(); f && isAncestorOf(f))
        if (auto* l = qobject_cast<QLineEdit*>(f); l && l->isModified())
            emit l->editingFinished();
    focusNextChild();
    if (DBComboOrd->currentIndex() < 0)
        DBComboOrd->setCurrentIndex(0);
    PageControl2->setEnabled(true);
    if (CheckBoxPer->isChecked()) {
        // An invalid or lowest date counts as not filled in and becomes today. It is done before
        // the comparison, so the check uses the date that will be searched.
        if (!DtFinal->date().isValid() || DtFinal->date() <= DtFinal->minimumDate())
            DtFinal->setDate(QDate::currentDate());
        if (DtInicial->date() > DtFinal->date()) {
            MostraMensagem(U("Data inicial não pode ser maior que a data final!"), Erro, 0);
            return;
        }
    }
    if (TextoFilial(edParFil).isEmpty() || ComboParCod->text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o parceiro!"), Erro, 0);
        return;
    }
    // An empty tree passes, since some kinds of event have no filters to tick.
    if (Tree->topLevelItemCount() > 0) {
        bool algum = false;
        for (QTreeWidgetItemIterator it(Tree); *it && !algum; ++it)
            algum = (*it)->checkState(0) == Qt::Checked;
        if (!algum) {
            MostraMensagem(QStringLiteral("Informe ao menos um filtro para a pesquisa!"), Erro, 0);
            return;
        }
    }
    if (ComboEvento->currentIndex() < 0) {
        MostraMensagem(QStringLiteral("Informe o evento a considerar!"), Erro, 0);
        ComboEvento->setFocus();
        return;
    }
    const QString codigo = ComboEvento->currentData().toString();
    // Code 01 always searches with every filter: the tree is built again fully ticked and then
    // locked. The order matters, because MontaArvoreFiltros enables the buttons that are disabled
    // here.
    if (codigo == QLatin1String("01")) {
        m_arvoreMarcada = false;
        MontaArvoreFiltros();
        Tree->setEnabled(false);
        Pinta(Tree, false);
        for (QPushButton* b : {bt_Contrair, bt_Expandir, bt_Desmarca, bt_Marca})
            b->setEnabled(false);
    } else {
        Tree->setEnabled(true);
        Pinta(Tree, true);
        for (QPushButton* b : {bt_Contrair, bt_Expandir, bt_Desmarca, bt_Marca})
            b->setEnabled(Tree->topLevelItemCount() > 0);
    }
    btImpressao->setEnabled(true);
    // Purchases and sales start disabled and are enabled by the kind of event: both for 01, sales
    // for 02, purchases for 09, and neither for the others.
    MenuCompras->setEnabled(false);
    MenuVendas->setEnabled(false);
    for (QAction* a : {MenuEventos, MenuGrafico, MenuResumo, MenuDividas, MenuVendasItens})
        a->setEnabled(true);
    if (codigo == QLatin1String("01")) {
        MenuCompras->setEnabled(true);
        MenuVendas->setEnabled(true);
        MenuCadastros->setEnabled(true);
    } else if (codigo == QLatin1String("02")) {
        MenuVendas->setEnabled(true);
    } else if (codigo == QLatin1String("09")) {
        MenuCompras->setEnabled(true);
    }
    // Fixes the partner of this search. Pages opened later use this key, even if the user has
    // typed another code in the meantime.
    m_filcli = TextoFilial(edParFil);
    m_codcli = PreencheCodigoParceiro(ComboParCod->text());
    FilialParceiroHistorico = m_filcli;
    CodigoParceiroHistorico = m_codcli;
    // Only prepares the statement for the new partner. It runs when the debts page is loaded or a
    // printout needs it.
    AbreDivida();
    // All pages are marked as unloaded before the front one is loaded. Without this, AtivaPagina
    // would find that page already loaded and keep showing the previous partner.
    for (int p = 1; p <= 4; ++p)
        AtivaPagina(p, false);
    AtivaPagina(PageControl2->currentIndex() + 1, true);
}

// Loads or unloads one page and records its state in m_carregada, which is indexed by the page
// number 1 to 4. A request for the state the page already has does nothing.
void TfrmHistParc::AtivaPagina(int pagina, bool carrega)
{
    // CarregaDetalhesEvento fills some details only while a grid has the focus, so the events grid
    // receives it first.
    if (PageControl2->currentWidget() == tsPrinc && grdEventos->isVisible() && grdEventos->isEnabled())
        grdEventos->setFocus();
    if (pagina < 1 || pagina > 4 || m_carregada[pagina] == carrega)
        return;
    if (carrega) {
        switch (pagina) {
        case 1: PesquisaEventos(); break;
        case 2: AbreGrafico(); break;
        case 3:
            AbreResumoFinanceiro(0);
            CarregaDetalhesEvento();
            break;
        case 4: CarregaDividas(); break;
        }
    } else {
        switch (pagina) {
        case 1:
            // The details go with the events; left open, they would show rows of an event that is
            // no longer listed.
            m_dm->DimEventos->Close();
            m_dm->Itens->Close();
            m_dm->Parcelas->Close();
            break;
        // The chart is given no data set, so it does not keep drawing from the closed query.
        case 2: m_dm->DimGrafico->Close(); AtualizaGraficoHistorico(DBChartBar, nullptr); break;
        case 3: m_dm->RFP->Close(); break;
        case 4: m_dm->qr_Divida->Close(); break;
        }
    }
    // An exception that leaves the switch skips this line. The page then still counts as unloaded
    // and the next visit tries again.
    m_carregada[pagina] = carrega;
}

// The common way out when the events or their details cannot be read. The timer is stopped first,
// so it does not start another load on the closed queries.
void TfrmHistParc::FalhaEventos(const QString& texto)
{
    tmrEventos->stop();
    for (TZQuery* q : {m_dm->DimEventos, m_dm->Itens, m_dm->Parcelas, m_dm->Produto})
        q->Close();
    bt_EnviaMail->setEnabled(false);
    bt_AnexosMail->setEnabled(false);
    btImpressao->setEnabled(false);
    MostraMensagem(QStringLiteral("Privilégios insuficientes.\n\r") + texto, Erro, 0);
}

// Collects the filter from the screen, runs the search and prepares the grid and the details of
// the first event. Database errors end in FalhaEventos and are not passed on.
void TfrmHistParc::PesquisaEventos()
{
    try {
        TFiltroEventosHistorico f;
        f.codigoEvento = ComboEvento->currentData().toString();
        // The key of the last search has priority; the fields are used only when there is none.
        f.filcli = m_filcli.isEmpty() ? TextoFilial(edParFil) : m_filcli;
        f.codcli = m_codcli.isEmpty() ? ComboParCod->text() : m_codcli;
        f.filialDocumentos = TextoFilial(edFilFil);
        for (int r = 0; r < Tree->topLevelItemCount(); ++r) {
            QTreeWidgetItem* raiz = Tree->topLevelItem(r);
            const QString tag = raiz->data(0, Qt::UserRole).toString();
            // Only tagged roots count. The tag ve_Root loses its last 5 characters and leaves ve,
            // the identifier of the group.
            if (!tag.endsWith(QLatin1String("_Root")))
                continue;
            const TGrupoFiltroHistorico* g = GrupoFiltroPorIdentificador(tag.left(tag.size() - 5));
            if (!g)
                continue;
            QVector<bool> marcados;
            // The states are collected in the order of the child nodes, which AdicionaGrupoFiltro
            // created in the order of the group's statuses, so position i means the same status in
            // both lists.
            for (int i = 0; i < raiz->childCount(); ++i)
                marcados << (raiz->child(i)->checkState(0) == Qt::Checked);
            f.listas.insert(g->identificador, ListaStatusGrupo(*g, marcados));
        }
        f.periodo = CheckBoxPer->isChecked();
        f.inicio = DtInicial->date();
        f.fim = DtFinal->date();
        f.ordem = DBComboOrd->currentIndex();
        // Reads the product again if a reference has been bound before, so the filter uses current
        // data. A product that was never looked up has a null parameter and is skipped.
        if (m_dm->Produto->Active() || !m_dm->Produto->SQL().Text().isEmpty()) {
            if (m_dm->Produto->FindParam(QStringLiteral("REFPRO")) && !m_dm->Produto->ParamByName(QStringLiteral("REFPRO")).IsNull()) {
                m_dm->Produto->Close();
                m_dm->Produto->Open();
            }
        }
        // The filter needs both a text in the field and a product row that was found.
        if (!comboProduto->text().trimmed().isEmpty() && m_dm->Produto->Active() && !m_dm->Produto->IsEmpty()) {
            f.produto = true;
            f.filmat = m_dm->Produto->FieldByName(QStringLiteral("FILMAT")).AsString();
            f.codmat = m_dm->Produto->FieldByName(QStringLiteral("CODMAT")).AsString();
            f.codcor = int(m_dm->Produto->FieldByName(QStringLiteral("CODCOR")).AsInteger());
            f.codtam = int(m_dm->Produto->FieldByName(QStringLiteral("CODTAM")).AsInteger());
        }
        DBMemoMSGEVE->clear();
        m_dm->AbreEventos(f);
        if (m_dm->Produto->Active()) {
            m_dm->Produto->Close();
            m_dm->Produto->Open();
        }
    } catch (const Exception& e) {
        FalhaEventos(e.Message());
        return;
    }
    // Without events the details are closed and hidden, so nothing of the previous partner
    // remains, and the events page comes to the front with the message.
    if (m_dm->DimEventos->IsEmpty()) {
        for (TZQuery* q : {m_dm->DimEventos, m_dm->Itens, m_dm->Parcelas})
            q->Close();
        pn_Itens->hide();
        pn_Parcelas->hide();
        pnlMemoMSGEVE->hide();
        bt_EnviaMail->setEnabled(false);
        bt_AnexosMail->setEnabled(false);
        bt_Cobranca->setEnabled(false);
        PageControl2->setCurrentWidget(tsPrinc);
        MostraMensagem(QStringLiteral("Não há nenhum evento para este parceiro."), Erro, 0);
        return;
    }
    bt_EnviaMail->setEnabled(true);
    bt_AnexosMail->setEnabled(true);
    bt_Cobranca->setEnabled(TemPermissao(161));
    ConfiguraCampoNumerico(&m_dm->DimEventos->FieldByName(QStringLiteral("VLREVE")), 12, 2, false, 4);
    PreparaGradeEventos();
    // Called by hand so that the buttons match the first row even if opening the query did not
    // report a cursor move.
    grdEventosRowChanged();
    if (PageControl2->currentWidget() == tsResumo)
        AbreResumoFinanceiro(0);
    CarregaDetalhesEvento();
    // The details were just loaded directly, so the timer started by grdEventosRowChanged would
    // only load them a second time.
    tmrEventos->stop();
}

void TfrmHistParc::PreparaGradeEventos()
{
    QStringList colunas{QStringLiteral("DATOPE\t10\tData\tT"), QStringLiteral("DESEVE\t40\tEvento\tT"),
                        QStringLiteral("CODFIL\t4\tFilial\tT"), U("EVE_ID\t15\tIdentificação\tT"),
                        U("SITEVE\t30\tSituação\tT"), QStringLiteral("VLREVE\t15\tValor\tT"),
                        U("APEUSU\t15\tApelido\tT\tUsuário"), U("NOMUSU\t20\tNome\tT\tUsuário")};
    const QString codigo = ComboEvento->currentData().toString();
    if (codigo == QLatin1String("03")) {
        // The list has 8 entries at this point, so the due date goes in at index 8 and the payment
        // at 9. qMin keeps both positions valid if the base list gets shorter.
        colunas.insert(qMin(8, int(colunas.size())), QStringLiteral("DATVEN\t10\tVencimento\tT"));
        colunas.insert(qMin(9, int(colunas.size())), QStringLiteral("PAGAME\t10\tPagamento\tT"));
    } else if ((codigo == QLatin1String("07") || codigo == QLatin1String("02")) && m_dm->DimEventos->FindField(QStringLiteral("DESPGT"))) {
        colunas << QStringLiteral("DESPGT\t30\tPlano de Pagamento\tT");
    }
    // These two serve the row colour and the text panel, and are not meant as columns.
    for (const char* c : {"COREVE", "MSGEVE"})
        if (TZField* f = m_dm->DimEventos->FindField(QString::fromLatin1(c)))
            f->Visible = false;
    grdEventos->SetSelected(colunas);
    if (grdEventos->DataSet() != m_dm->DimEventos)
        grdEventos->SetDataSet(m_dm->DimEventos);
    // Needed even when the data set is already attached, since the columns depend on the kind of
    // event just searched.
    grdEventos->AtualizaColunas();
    grdEventos->viewport()->update();
}

// ---------------------------------------------------------------------------------------
// Details

bool TfrmHistParc::FocoNaGrade(const QWidget* grade) const
{
    // Asks the window first, because it remembers its focused child even while another window is
    // active. The application's focus is the fallback.
    const QWidget* f = focusWidget();
    if (!f)
        f = QApplication::focusWidget();
    // The events grid also counts as focused when the focus is on its viewport.
    return f == grade || (grade == grdEventos && f == grdEventos->viewport());
}

// Runs at every cursor move in the events. The buttons follow at once, while the queries for the
// details wait for the timer.
void TfrmHistParc::grdEventosRowChanged()
{
    if (m_fechando)
        return;
    // Each move starts the 300 ms again, so holding the arrow key over 20 rows loads the details
    // once, for the row where the cursor rests.
    tmrEventos->stop();
    tmrEventos->setInterval(0);
    tmrEventos->setInterval(300);
    tmrEventos->start();
    // No row gives an empty type, which takes the last branch and hides the side buttons.
    const QString tipo = m_dm->DimEventos->Active() && !m_dm->DimEventos->IsEmpty()
        ? m_dm->DimEventos->FieldByName(QStringLiteral("TIPEVE")).AsString().trimmed()
        : QString();
    // Only e-mail events let the grids ask for a context menu; for other types the policy is set
    // back, so the e-mail menus cannot open.
    if (tipo == QLatin1String("MAI")) {
        grdParcelas->setContextMenuPolicy(Qt::CustomContextMenu);
        grdItens->setContextMenuPolicy(Qt::CustomContextMenu);
        pn_BtnEmail->show();
        tb_BtnEmail->show();
        tb_Cobranca->hide();
        pn_BtnEnviaMail->show();
    } else if (tipo == QLatin1String("VEN")) {
        grdParcelas->setContextMenuPolicy(Qt::NoContextMenu);
        grdItens->setContextMenuPolicy(Qt::NoContextMenu);
        pn_BtnEmail->show();
        tb_BtnEmail->hide();
        tb_Cobranca->show();
        pn_BtnEnviaMail->hide();
    } else {
        grdParcelas->setContextMenuPolicy(Qt::NoContextMenu);
        grdItens->setContextMenuPolicy(Qt::NoContextMenu);
        pn_BtnEmail->hide();
        pn_BtnEnviaMail->hide();
    }
}

void TfrmHistParc::tmrEventosTimer()
{
    // Ignores a timeout that arrives after the timer was stopped.
    if (!tmrEventos->isActive())
        return;
    // Stopped before loading, so one pause gives one load even if the queries take longer than the
    // interval.
    tmrEventos->stop();
    try {
        CarregaDetalhesEvento();
    } catch (const Exception& e) {
        FalhaEventos(e.Message());
    }
}

void TfrmHistParc::ConfiguraGradeIni(TZGrade* grade)
{
    grade->SetSelected({});
    grade->IniAttributes.Enabled = true;
    grade->IniAttributes.FileName = ObtemArquivoIni();
    // The section joins grid, user and event caption, so each user has separate column layouts per
    // kind of event. With the nickname ANA and the caption Vendas, grdItens uses
    // _frmHistParcgrdItensANA_Vendas.
    grade->IniAttributes.SectionName = Secao + grade->objectName() + ApelidoUsuario + QLatin1Char('_') + ComboEvento->currentText();
    grade->LoadFromIniFile();
}

// Loads items, instalments and text of the current event. DetalhesTipoEvento says which of them
// the type has, and the focus decides how much is read.
void TfrmHistParc::CarregaDetalhesEvento()
{
    TZQuery* ev = m_dm->DimEventos;
    if (!ev->Active())
        return;
    ++m_cargasDetalhes;
    setUpdatesEnabled(false);
    // Turns painting on again on every way out, including the early return and exceptions. Without
    // it the window would stay frozen.
    struct Libera {
        QWidget* w;
        ~Libera() { w->setUpdatesEnabled(true); }
    } libera{this};
    ConfiguraGradeIni(grdItens);
    ConfiguraGradeIni(grdParcelas);
    if (ev->IsEmpty())
        return;
    // These three fields identify the event for the actions that follow: re-send, attachments and
    // payment promise.
    m_tipo = ev->FieldByName(QStringLiteral("TIPEVE")).AsString().trimmed();
    m_codfil = ev->FieldByName(QStringLiteral("CODFIL")).AsString();
    m_chave = ev->FieldByName(QStringLiteral("CHVEVE")).AsString();
    const TDetalhesTipoEvento d = DetalhesTipoEvento(m_tipo, m_codfil, m_chave);
    const bool focoEventos = FocoNaGrade(grdEventos);
    // The items depend on the focus in the events; the instalments also accept the focus in the
    // items, which lets them be read again from there.
    const bool focoItens = focoEventos || FocoNaGrade(grdItens);
    const bool eventosAtivo = PageControl2->currentWidget() == tsPrinc;

    // Loads one detail grid. A source that the type does not use is closed and hidden only when
    // the type has no details at all or the required grid has the focus; otherwise it stays as it
    // is.
    const auto carrega = [&](const TFonteDetalhe& fonte, TZQuery* q, TZGrade* grade, QWidget* painel, bool foco) {
        if (!fonte.usa) {
            if (d.nenhum || foco) {
                q->Close();
                painel->hide();
            }
            return;
        }
        // Sources marked soComFoco are read only when the user is on the grid they depend on.
        if (fonte.soComFoco && !foco)
            return;
        AbreConsultaDicionario(fonte.prefixo, q, fonte.tabela, fonte.condicao);
        FormataCamposDicionario(q, fonte.tabela, QStringLiteral("NOMUSU"));
        if (grade->DataSet() != q)
            grade->SetDataSet(q);
        grade->AtualizaColunas();
        // For a sale the panel is shown only while the events page is in front; for other types it
        // is shown regardless.
        painel->setVisible(m_tipo != QLatin1String("VEN") || eventosAtivo);
    };
    carrega(d.itens, m_dm->Itens, grdItens, pn_Itens, focoEventos);
    carrega(d.parcelas, m_dm->Parcelas, grdParcelas, pn_Parcelas, focoItens);
    if (d.texto) {
        if (focoEventos) {
            TZField* msg = ev->FindField(QStringLiteral("MSGEVE"));
            DBMemoMSGEVE->setPlainText(msg ? msg->AsString() : QString());
            pnlMemoMSGEVE->show();
        }
    } else {
        pnlMemoMSGEVE->hide();
    }
    // Brings the buttons and the stored instalment into line with the rows just loaded, in case no
    // cursor move was reported.
    grdItensRowChanged();
    grdParcelasRowChanged();
    pn_Parcelas->update();
    grdParcelas->viewport()->update();
}

// Opens the full record of the event on a double click. It uses the separate query Detalhes, so
// the item and instalment grids keep their rows.
void TfrmHistParc::MostraDetalhesEvento()
{
    TZQuery* ev = m_dm->DimEventos;
    if (!ev->Active() || ev->IsEmpty())
        return;
    m_tipo = ev->FieldByName(QStringLiteral("TIPEVE")).AsString().trimmed();
    m_codfil = ev->FieldByName(QStringLiteral("CODFIL")).AsString();
    m_chave = ev->FieldByName(QStringLiteral("CHVEVE")).AsString();
    const TVisaoRegistro v = VisaoRegistroEvento(m_tipo, m_codfil, m_chave);
    // An empty table name means that the type has no record to show.
    if (v.tabela.isEmpty()) {
        MostraMensagem(QStringLiteral("Não há dados detalhados a visualizar!"), QStringLiteral("Mensagem"), 0);
        return;
    }
    AbreConsultaDicionario(v.prefixo, m_dm->Detalhes, v.tabela, v.condicao);
    MostraDetalheRegistro(m_dm->Detalhes, v.titulo, false);
}

void TfrmHistParc::grdItensRowChanged() { bt_EnviaMail->setEnabled(m_dm->Itens->Active() && !m_dm->Itens->IsEmpty()); }

void TfrmHistParc::grdParcelasRowChanged()
{
    TZQuery* p = m_dm->Parcelas;
    const bool tem = p->Active() && !p->IsEmpty();
    // Both buttons act on the current row, so they need one.
    bt_AnexosMail->setEnabled(tem);
    bt_Cobranca->setEnabled(tem);
    // Nothing of the previous row survives a row that lacks it.
    m_parcela.clear();
    m_subparcela.clear();
    m_situacao.clear();
    if (!tem)
        return;
    try {
        // Throws for a missing column, so a statement that does not match gives a message instead
        // of an empty value.
        const auto campo = [p](const QString& nome) {
            TZField* f = p->FindField(nome);
            if (!f)
                throw Exception(QStringLiteral("Campo '%1' não encontrado").arg(nome));
            return f->AsString();
        };
        m_parcela = p->FindField(QStringLiteral("Parcela")) ? campo(QStringLiteral("Parcela")) : QString();
        // Orders have no sub-instalment or status. Their fields stay empty, and bt_CobrancaClick
        // then refuses them, because the status is not Aberto.
        if (m_tipo != QLatin1String("PED") && p->FindField(QStringLiteral("Parcela"))) {
            m_subparcela = campo(QStringLiteral("Sub-Parcela"));
            m_situacao = campo(U("Situação"));
        }
    } catch (const Exception& e) {
        MostraMensagem(QStringLiteral("Erro : ") + e.Message(), Erro, 0);
    }
}

void TfrmHistParc::bt_CobrancaClick()
{
    // Uses the status that grdParcelasRowChanged stored for the current row. Only an open
    // instalment can receive a promise date.
    if (m_situacao.trimmed() != QLatin1String("Aberto")) {
        MostraMensagem(U("Esta parcela não esta em Aberto. Não é possível alterar Data Promessa"), U("Atenção"), 2);
        return;
    }
    TZQuery q(m_dm->Conexao());
    q.SQL().Add(QStringLiteral("SELECT COB_FIL_GERENTE, COB_COD_GERENTE FROM ZV_CFG"));
    q.Open();
    // Refuses only when both parts of the manager's key are blank; one filled part is enough to go
    // on.
    if (q.IsEmpty() || (q.FieldByName(QStringLiteral("COB_FIL_GERENTE")).AsString().trimmed().isEmpty()
                        && q.FieldByName(QStringLiteral("COB_COD_GERENTE")).AsString().trimmed().isEmpty())) {
        MostraMensagem(U("Gerente de Cobrança não cadastrado.\r\nCadastre-o nas configurações de cobrança do configurador."),
                       U("Atenção"), 2);
        return;
    }
    if (!TemPermissao(161)) {
        MostraMensagem(U("Usuário não tem permissão para gerar ou alterar cobrança para cliente (Cobrança -> 161 Gerar Cobrança)."),
                       U("Atenção"), 2);
        return;
    }
    grdParcelasFieldChanged();
}

void TfrmHistParc::grdParcelasFieldChanged()
{
    // Reads the instalments again only if the callback reports a change, so the grid shows the new
    // values.
    if (g_mostraParcela && g_mostraParcela(m_codfil, m_chave, m_parcela, m_subparcela)) {
        m_dm->Parcelas->Close();
        m_dm->Parcelas->Open();
    }
}

// ---------------------------------------------------------------------------------------
// E-mail

void TfrmHistParc::bt_EnviaMailClick()
{
    // Asked first because confirming queues a new message.
    if (MostraMensagem(QStringLiteral("Tem certeza de que quer re-enviar este E-Mail?"), U("Confirmação"), 3) != idYes)
        return;
    try {
        // For an e-mail event the event key is the number of the message. The callback runs once
        // for each attachment whose file is missing, and the re-send goes on after it.
        m_dm->ReenviaEmail(m_codfil, m_chave, [] {
            MostraMensagem(U("Arquivo em anexo não existe."), QStringLiteral("ERRO"), 0);
        });
        // Reached only when the message was queued; a failure goes to the handler below.
        QApplication::beep();
        MostraMensagem(QStringLiteral("E-Mail foi Re-enviado!"), QStringLiteral("Mensagem"), 2);
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), Erro, 0);
    }
}

// Unpacks all attachments of the current e-mail. For viewing they go to the temporary folder and
// are opened; for saving they go to a folder chosen by the user.
void TfrmHistParc::ime_SalvaAnexosClick(bool visualizar)
{
    QString destino;
    if (visualizar) {
        destino = ObtemPastaTemporaria();
    } else {
        destino = ObtemPastaPrograma();
        // When no folder is chosen nothing is unpacked.
        if (!LocalizaDiretorio(destino))
            return;
        destino = IncluiBarraFinal(destino);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Gives the cursor back on every way out, also when a query or the unpacking throws.
    struct Cursor {
        ~Cursor() { QApplication::restoreOverrideCursor(); }
    } cursor;
    m_dm->AbreAnexos(m_codfil, m_chave);
    TZQuery* anx = m_dm->qr_Anx;
    for (anx->First(); !anx->Eof(); anx->Next()) {
        // Compact is shared by all attachments. Without clearing the lists, files of the previous
        // package would be opened again with the next one.
        Compact->Files.clear();
        Compact->FilesExtractOrigem.clear();
        Compact->FilesExtractDestino.clear();
        const QString pacote = anx->FieldByName(QStringLiteral("ANEXO")).AsString().replace(QLatin1Char('\\'), QLatin1Char('/'));
        // A package that cannot be unpacked is skipped and the others still follow.
        if (!Compact->Descompacta(pacote, destino))
            continue;
        if (!visualizar)
            continue;
        for (const QString& arquivo : Compact->FilesExtractDestino) {
            m_temporariosCriada = true;
            // Noted before it is opened, so closeEvent can delete it.
            m_temporarios << arquivo;
            AbreDocumento(arquivo);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Financial tabs

void TfrmHistParc::AbreResumoFinanceiro(int modo)
{
    // Without permission 147 nothing is read and the tab stays hidden, as FormCreate left it.
    if (!TemPermissao(147)) {
        MostraMensagem(U("Você não tem a permissão \"147 - Ver pagamentos a funcionários\", alguns dados financeiros não serão exibidos!"),
                       U("Informação"), 2);
        return;
    }
    // Without a searched partner there is nothing to read, but the tab is still adjusted.
    if (!m_codcli.trimmed().isEmpty()) {
        m_dm->AbreResumo(m_filcli, m_codcli);
        for (const char* c : {"RFC_VLRVEN", "RFC_VLRAVE", "RFC_VLRCAR", "RFC_VLRCHE", "RFC_VLRCCH", "RFC_VLRPGT", "RFF_VLRVEN",
                              "RFF_VLRAVE", "RFF_VLRPGT", "RFC_VLRCCC", "VLRSAL", "VALOR1"})
            ConfiguraCampoNumerico(&m_dm->RFP->FieldByName(QString::fromLatin1(c)), 12, 2, QLatin1String(c) == QLatin1String("VLRSAL"), 0);
        MostraResumo();
    }
    // Mode 0 shows the tab. Mode 1 hides it, which lets a sales printout use the figures without
    // opening the page.
    AjustaResumoFinanceiro(modo);
}

void TfrmHistParc::MostraResumo()
{
    TZQuery* r = m_dm->RFP;
    // Goes through the columns of the query and fills the label named after each one; columns
    // without a label are skipped. An empty result clears the labels, so no figures of another
    // partner remain.
    for (int i = 0; i < r->FieldCount(); ++i)
        if (QLabel* l = ValorResumo(r->Fields(i).FieldName()))
            l->setText(r->IsEmpty() ? QString() : r->Fields(i).DisplayText());
    TZQuery* ind = m_dm->qr_IndCli;
    for (int i = 0; i < ind->FieldCount(); ++i) {
        const QString nome = ind->Fields(i).FieldName().toUpper();
        // This count is padded to 6 characters, and its label is reached through the pointer
        // because it has a different name.
        if (nome == QLatin1String("RENEGO"))
            DB_renego->setText(ind->IsEmpty() ? QString() : PreencheEsquerda(ind->Fields(i).AsString(), QLatin1Char(' '), 6));
        else if (QLabel* l = findChild<QLabel*>(QStringLiteral("DB") + nome))
            l->setText(ind->IsEmpty() ? QString() : ind->Fields(i).DisplayText());
    }
}

void TfrmHistParc::AjustaResumoFinanceiro(int modo)
{
    const int indice = PageControl2->indexOf(tsResumo);
    if (modo == 0) {
        pnPagas->show();
        pnTotalGeral->show();
        pnRecebidas->show();
        for (const char* n : {"lbRFF_VLRVEN", "DBRFF_VLRVEN", "lbRFC_VLRVEN", "DBRFC_VLRVEN"})
            if (auto* l = findChild<QLabel*>(QString::fromLatin1(n)))
                l->setStyleSheet(QStringLiteral("color: red;"));
        // Only a balance below zero is red: -0.01 is red, while 0.00 and a missing balance are
        // blue.
        const bool negativo = m_dm->RFP->Active() && !m_dm->RFP->IsEmpty()
            && m_dm->RFP->FieldByName(QStringLiteral("VLRSAL")).AsCurrency() < Currency();
        const QString cor = negativo ? QStringLiteral("color: red;") : QStringLiteral("color: blue;");
        lbVLRSAL->setStyleSheet(cor);
        ValorResumo(QStringLiteral("VLRSAL"))->setStyleSheet(cor);
        PageControl2->setTabVisible(indice, true);
    } else if (modo == 1) {
        PageControl2->setTabVisible(indice, false);
    }
}

void TfrmHistParc::AbreDivida()
{
    // The document comes from the partner row and decides the statement. Without a row an empty
    // text is passed.
    const QString numdoc = m_dm->Parceiro->Active() && !m_dm->Parceiro->IsEmpty()
        ? m_dm->Parceiro->FieldByName(QStringLiteral("NUMDOC")).AsString()
        : QString();
    m_dm->PreparaDivida(numdoc, m_filcli, m_codcli);
    AtualizaRodapeDividas();
}

void TfrmHistParc::CarregaDividas()
{
    m_dm->qr_Divida->DisableControls();
    // Connects the grid again even if the query fails.
    struct Retoma {
        TZQuery* q;
        ~Retoma() { q->EnableControls(); }
    } retoma{m_dm->qr_Divida};
    m_totalDivida = m_dm->AbreDivida();
    // The value column is formatted only when there are rows to show.
    if (!m_dm->qr_Divida->IsEmpty())
        ConfiguraCampoNumerico(&m_dm->qr_Divida->FieldByName(QStringLiteral("VLRDIV")), 12, 2, false, 0);
    if (gd_Dividas->DataSet() != m_dm->qr_Divida)
        gd_Dividas->SetDataSet(m_dm->qr_Divida);
    AtualizaRodapeDividas();
}

void TfrmHistParc::AtualizaRodapeDividas()
{
    // Writes the total under the value column with two decimals and grouped thousands.
    gd_Dividas->DefineTextoRodape(QStringLiteral("VLRDIV"), FormataValorRelatorio(m_totalDivida, QStringLiteral("#,##0.00")));
}

void TfrmHistParc::AbreGrafico()
{
    // The partner is the one searched, but the period and the branch are read from the screen at
    // the moment the page is loaded.
    m_dm->AbreGrafico(m_filcli, m_codcli, CheckBoxPer->isChecked(), DtInicial->date(), DtFinal->date(), TextoFilial(edFilFil));
    AtualizaGraficoHistorico(DBChartBar, m_dm->DimGrafico);
}

// ---------------------------------------------------------------------------------------
// Partner register

void TfrmHistParc::btCadastroClick()
{
    focusNextChild();
    // Either of the two permissions is enough.
    if (!TemPermissao(1) && !TemPermissao(280)) {
        MostraMensagem(U("Usuário sem permissão 01 ou 280 - Cadastro de parceiro."), QStringLiteral("Aviso"), 2);
        return;
    }
    const QString fil = TextoFilial(edParFil);
    const QString cod = ComboParCod->text().trimmed();
    if (fil.isEmpty() || cod.isEmpty()) {
        MostraMensagem(QStringLiteral("Preencha os dados do parceiro."), QStringLiteral("Aviso"), 2);
        return;
    }
    try {
        TfrmParceiro* cadastro = frmParceiro;
        // A visible register is only activated. A missing or hidden one is placed in the MDI area
        // of this window, or stands alone if there is none.
        if (!cadastro || !cadastro->isVisible()) {
            cadastro = cadastro ? cadastro : new TfrmParceiro();
            QMdiArea* area = nullptr;
            if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
                area = sub->mdiArea();
            // The second test keeps a register that already has a sub-window from being wrapped in
            // another.
            if (area && !qobject_cast<QMdiSubWindow*>(cadastro->parentWidget())) {
                QMdiSubWindow* s = area->addSubWindow(cadastro);
                s->setAttribute(Qt::WA_DeleteOnClose);
            } else if (!cadastro->parentWidget()) {
                cadastro->setAttribute(Qt::WA_DeleteOnClose);
            }
        } else if (auto* sub = qobject_cast<QMdiSubWindow*>(cadastro->parentWidget())) {
            if (sub->mdiArea())
                sub->mdiArea()->setActiveSubWindow(sub);
        }
        if (auto* sub = qobject_cast<QMdiSubWindow*>(cadastro->parentWidget()))
            sub->show();
        cadastro->show();
        cadastro->raise();
        // A register busy with another partner first drops its edits (asking when there are
        // changes); a user who keeps them keeps that partner, key fields and data alike.
        if (cadastro->Editando()) {
            cadastro->btnDesfazClick();
            if (cadastro->Editando())
                return;
        }
        const int i = cadastro->EditFilial->findData(fil);
        // A branch that the register does not list leaves its combo unchanged.
        if (i >= 0)
            cadastro->EditFilial->setCurrentIndex(i);
        cadastro->EditCodigo->setText(cod);
        // setText does not count as leaving the field, so the handler is called to bring up the
        // partner.
        cadastro->EditCodigoExit();
    } catch (const Exception&) {
        MostraMensagem(U("Não foi possível abrir o cadastro !"), Erro, 0);
    }
}

// ---------------------------------------------------------------------------------------
// Printouts

void TfrmHistParc::btImpressaoClick()
{
    MostraMensagem(U("Escolha um modelo de impressão pressionando a seta ao lado deste botão"), QStringLiteral("Aviso"), 1);
}

// Collects the filter of the printouts. Unlike the pages, it takes the partner from the fields on
// the screen and not from the stored key.
TFiltroRelatorioHistorico TfrmHistParc::FiltroRelatorio() const
{
    TFiltroRelatorioHistorico f;
    f.filcli = TextoFilial(edParFil);
    f.codcli = PreencheCodigoParceiro(ComboParCod->text());
    f.periodo = CheckBoxPer->isChecked();
    f.inicio = DtInicial->date();
    f.fim = DtFinal->date();
    f.ordem = DBComboOrd->currentIndex();
    for (int r = 0; r < Tree->topLevelItemCount(); ++r) {
        QTreeWidgetItem* raiz = Tree->topLevelItem(r);
        const QString tag = raiz->data(0, Qt::UserRole).toString();
        QVector<bool> marcados;
        for (int i = 0; i < raiz->childCount(); ++i)
            marcados << (raiz->child(i)->checkState(0) == Qt::Checked);
        // Only the groups ve and cm, sales and purchases, affect the printouts. If the tree has no
        // tags yet, both lists keep their initial values.
        if (tag == QLatin1String("ve_Root"))
            f.listaVenda = ListaStatusGrupo(*GrupoFiltroPorIdentificador(QStringLiteral("ve")), marcados).lista;
        if (tag == QLatin1String("cm_Root")) {
            f.raizCompraMarcada = raiz->checkState(0) == Qt::Checked;
            f.listaCompra = ListaStatusGrupo(*GrupoFiltroPorIdentificador(QStringLiteral("cm")), marcados).lista;
        }
    }
    return f;
}

void TfrmHistParc::AbreContatos()
{
    // The key comes from the report's own row, so AbreRelatorio must run first. If the report is
    // empty, the contacts stay closed.
    TZQuery* h = m_dm->DimHistorico;
    m_dm->qrContatos->Close();
    if (!h->Active() || h->IsEmpty())
        return;
    m_dm->qrContatos->ParamByName(QStringLiteral("FILCLI")).SetAsString(h->FieldByName(QStringLiteral("FILCLI")).AsString());
    m_dm->qrContatos->ParamByName(QStringLiteral("CODCLI")).SetAsString(h->FieldByName(QStringLiteral("CODCLI")).AsString());
    m_dm->qrContatos->Open();
}

// Makes sure that the debts are open for the report, and reports false when printing must stop. If
// they are already open, the document is not checked.
bool TfrmHistParc::PreparaImpressao()
{
    if (m_dm->qr_Divida->Active())
        return true;
    const QString numdoc = m_dm->Parceiro->Active() && !m_dm->Parceiro->IsEmpty()
        ? m_dm->Parceiro->FieldByName(QStringLiteral("NUMDOC")).AsString().trimmed()
        : QString();
    // Without a document the debts cannot be looked up for the report, so the user is told and the
    // printout ends.
    if (numdoc.isEmpty()) {
        MostraMensagem(QStringLiteral("Parceiro não possui documento (CPF/CNPJ)."), QStringLiteral("Aviso"), 1);
        return false;
    }
    m_dm->PreparaDivida(numdoc, m_filcli, m_codcli);
    m_dm->qr_Divida->Open();
    return true;
}

// Shows the print dialog for one report and waits for it. The data sets must have been opened
// before the call.
void TfrmHistParc::Imprime(const QString& relatorio, const QString& designer, const QString& modelo)
{
    m_dm->qr_Divida->DisableControls();
    // Keeps the debts grid detached while the dialog is open, so it does not follow the report
    // through the rows.
    struct Retoma {
        TZQuery* q;
        ~Retoma() { q->EnableControls(); }
    } retoma{m_dm->qr_Divida};
    QWidget* formulario = nullptr;
    TdmHistParc* dm = m_dm;
    // Passes a factory instead of a finished form, so formulario stays null here. The factory
    // captures the module and not this window.
    TFRMRELATORIOS* janela = TFRMRELATORIOS::CriaRelatorio(
        this, [dm]() -> QWidget* { return new TfrmReportBuilderShared(dm); }, formulario, relatorio, designer, modelo, QString(),
        m_filcli, m_codcli, QString(), QString(), QString(), false, true, QString());
    janela->exec();
    delete janela;
}

namespace {
// Opens the main data of a printout and tells whether it has rows. Callers pass 0 for purchases, 1
// for sales and 2 for the register.
bool AbreRelatorio(TdmHistParc* dm, int tipo, const TFiltroRelatorioHistorico& f)
{
    TdmHistParc::Aplica(dm->DimHistorico, MontaSqlRelatorio(tipo, f));
    dm->DimHistorico->Open();
    return !dm->DimHistorico->IsEmpty();
}
} // namespace

// The answer of AbreRelatorio is not used, so the sales report also opens without sales. The
// contacts are read after it because they take the partner from its row.
void TfrmHistParc::btImpVenClick(const QString& modelo)
{
    AtivaPagina(1, true);
    AbreRelatorio(m_dm, 1, FiltroRelatorio());
    AbreContatos();
    // Loads the summary figures that go with the report. It is skipped while the summary is in
    // front, because mode 1 would hide that tab.
    if (PageControl2->currentWidget() != tsResumo)
        AbreResumoFinanceiro(1);
    if (!PreparaImpressao())
        return;
    Imprime(QStringLiteral("rpHisParVenda"), QStringLiteral("dsHisParVenda"), modelo);
}

// Follows the sales printout with type 0, but loads the summary as a page, which also makes its
// tab visible.
void TfrmHistParc::btImpComClick(const QString& modelo)
{
    AtivaPagina(1, true);
    AtivaPagina(3, true);
    AbreRelatorio(m_dm, 0, FiltroRelatorio());
    AbreContatos();
    if (!PreparaImpressao())
        return;
    Imprime(QStringLiteral("rpHisParCompra"), QStringLiteral("dsHisParCompra"), modelo);
}

// The same steps as for purchases, with type 2 and the reports of the register.
void TfrmHistParc::btImpCadClick(const QString& modelo)
{
    AtivaPagina(1, true);
    AtivaPagina(3, true);
    AbreRelatorio(m_dm, 2, FiltroRelatorio());
    AbreContatos();
    if (!PreparaImpressao())
        return;
    Imprime(QStringLiteral("rpHisParCadastros"), QStringLiteral("dsHisParCadastros"), modelo);
}

void TfrmHistParc::MenuEventosClick()
{
    if (!m_dm->DimEventos->Active())
        PesquisaEventos();
    // Tested a second time because PesquisaEventos closes the query when it fails or finds
    // nothing, and has already shown its message.
    if (!m_dm->DimEventos->Active())
        return;
    m_dm->DimEventos->DisableControls();
    // Restores the events grid on every way out, including the returns below.
    struct Retoma {
        TZQuery* q;
        ~Retoma() { q->EnableControls(); }
    } retoma{m_dm->DimEventos};
    if (!PreparaImpressao())
        return;
    if (!AbreRelatorio(m_dm, 2, FiltroRelatorio())) {
        MostraMensagem(QStringLiteral("Nenhum registro encontrado."), QStringLiteral("Aviso"), 1);
        return;
    }
    Imprime(QStringLiteral("rpHistParEventos"), QStringLiteral("dsHistParEventos"), QString());
}

void TfrmHistParc::MenuResumoClick()
{
    AtivaPagina(1, true);
    AtivaPagina(3, true);
    if (!PreparaImpressao())
        return;
    // Unlike the sales printout, this one stops with a message when there are no rows.
    if (!AbreRelatorio(m_dm, 1, FiltroRelatorio())) {
        MostraMensagem(QStringLiteral("Nenhum registro encontrado."), QStringLiteral("Aviso"), 1);
        return;
    }
    Imprime(QStringLiteral("rpResumoFinanceiro"), QStringLiteral("dsResumoFinanceiro"), QString());
}

void TfrmHistParc::MenuImpDividasClick(const QString& modelo)
{
    // Loading the page first opens the debts, so PreparaImpressao then finds them ready.
    AtivaPagina(4, true);
    if (!PreparaImpressao())
        return;
    if (!AbreRelatorio(m_dm, 2, FiltroRelatorio())) {
        MostraMensagem(QStringLiteral("Nenhum registro encontrado."), QStringLiteral("Aviso"), 1);
        return;
    }
    Imprime(QStringLiteral("rpDivida"), QStringLiteral("dsDivida"), modelo);
}

void TfrmHistParc::MenuImpVenItePadraoClick(const QString& modelo)
{
    AtivaPagina(1, true);
    TZQuery* itens = m_dm->DimHistoricoItem;
    // Sales and items use the same filter object, so both statements cover the same period,
    // partner and statuses.
    const TFiltroRelatorioHistorico f = FiltroRelatorio();
    AbreRelatorio(m_dm, 1, f);
    QString select;
    // Writes the SELECT of the items into the last argument. The joins add the sale and the
    // customer, by which the filter can select, and the product columns that are printed.
    MontaSelectDicionario(QStringLiteral("ZV"), QStringLiteral("IVE"),
                          QStringLiteral("IVE.CODFIL, IVE.SEQUEN, IPR.REFPRO as \"Referência\", IPR.DESMAT as \"Descrição\", "
                                         "IPR.ESPMAT as \"Especificação\", IPR.ITEDIV as \"Divisão\", IPR.ITESUB as \"Subdivisão\", "
                                         "getorigem(IVE.CODFIL,IVE.NUMORI,IVE.ITEORI) as \"Origem\""),
                          QStringLiteral("       INNER JOIN ZV_VEN VEN ON IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN\r\n"
                                         "       INNER JOIN ZV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI\r\n"
                                         "       INNER JOIN TV_IPR_FAST IPR ON IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT"
                                         " AND IPR.CODCOR = IVE.CODCOR AND IPR.CODTAM = IVE.CODTAM"),
                          QString(), QString(), select);
    TdmHistParc::Aplica(itens, MontaSqlRelatorioItens(select, f));
    itens->Open();
    // Done after opening, when the fields of the result exist.
    FormataCamposDicionario(itens, QStringLiteral("IVE"), QStringLiteral("NOMUSU"));
    // The report links each sale to its items by branch and sequence (ModeloVendas).
    AbreContatos();
    if (PageControl2->currentWidget() != tsResumo)
        AbreResumoFinanceiro(1);
    if (!PreparaImpressao())
        return;
    Imprime(QStringLiteral("rpHisParVendaItens"), QStringLiteral("dsHisParVendaItens"), modelo);
}

void TfrmHistParc::MenuGraficoClick()
{
    // The injected test takes the place of the real printer check when it has been set.
    const bool impressora = g_testeImpressora ? g_testeImpressora() : TFuncoesImpressora::TestaImpressoraPadrao();
    if (!impressora) {
        MostraMensagem(U("Não é possível utilizar esta opção de impressão sem uma impressora padrão configurada no Windows."),
                       QStringLiteral("Aviso"), 1);
        return;
    }
    // Changing the tab may already load the chart. The call that follows covers the case where the
    // chart was in front but not loaded, and otherwise does nothing.
    PageControl2->setCurrentWidget(tsGrafico);
    AtivaPagina(2, true);
    auto* form = new TfrmGraficoHiparFin(m_dm->DimGrafico);
    AbreRelatorio(m_dm, 1, FiltroRelatorio());
    TZQuery* h = m_dm->DimHistorico;
    // The heading comes from the first row of the report. Without rows the labels keep the text of
    // the form.
    if (!h->IsEmpty()) {
        h->First();
        const auto c = [h](const char* n) { return h->FieldByName(QString::fromLatin1(n)).AsString(); };
        form->lbCliente->setText(c("NOME"));
        form->lbEndereco->setText(c("ENDERE") + QStringLiteral(" - ") + c("NUMERO") + QStringLiteral(" - ") + c("BAIRRO")
                                  + QStringLiteral(" - ") + c("COMPLE"));
        form->lbCPF->setText(c("DOCUME"));
        form->lbTelefone->setText(c("TELEFONE"));
        form->lbEmpresa->setText(c("NOMEMP"));
    }
    // Takes the first character and the next two: a VersaoBase that starts with 315 is shown as
    // 3.15.
    form->Qrversao->setText(QStringLiteral(" Zelvar Tarvix - Versão ") + VersaoBase.left(1) + QLatin1Char('.') + VersaoBase.mid(1, 2));
    form->QRChart1->setVisible(true);
    form->PreparaRelatorio();
    QWidget* formulario = form;
    // Here the form is already built and handed over, so the factory is empty, unlike in Imprime.
    TFRMRELATORIOS* janela = TFRMRELATORIOS::CriaRelatorio(this, {}, formulario, QStringLiteral("QuickcharBar"), QString(),
                                                           QString(), QString(), m_filcli, m_codcli, QString(), QString(),
                                                           QString(), false, false, QString());
    janela->exec();
    delete janela;
}
