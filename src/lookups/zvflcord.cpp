/*
 * Builds and runs a modal search for sales documents, with filters on two tabs and two grids: the
 * documents found and, below, the items of the current one. A search copies the controls into
 * m_filtro with Filtro, and MontaSql passes that copy to the data module, which prepares
 * qrDin_Pes. Moving through the result reaches AbreItens through LinhaAlterada, and AbreItens
 * opens qr_Item by the document's key. FormShow refills the lists from the database before use,
 * and Timer1 can rerun the last search while the dialog is open.
 */
#include "zvflcord.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVFLCGRA.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TfrmAchaOrd* frmAchaOrd = nullptr;
// Read in FormShow to build the type list, so a caller must set it before Mostra; a change made
// while the dialog is open has no effect until the next showing.
QString TfrmAchaOrd::TiposPermitidos;

TfrmAchaOrd* CriaFrmAchaOrd()
{
    // The form is created without a parent widget and kept between uses, so tick marks and typed
    // text survive from one showing to the next unless FormShow resets them.
    if (!frmAchaOrd)
        frmAchaOrd = new TfrmAchaOrd(nullptr, CriaDmAchaOrd());
    return frmAchaOrd;
}

static TRegistraCriacaoInicial s_registro(300, "frmAchaOrd", [](QObject*) -> QObject* { return CriaFrmAchaOrd(); });

namespace {
// No selection gives an empty string, which the callers treat as "nothing chosen".
QString Codigo(const QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData().toString() : QString(); }

void EscolheCodigo(QComboBox* c, const QString& codigo)
{
    // A blank code clears the selection. So does a code that is not in the list, because findData
    // then returns -1.
    c->setCurrentIndex(codigo.trimmed().isEmpty() ? -1 : c->findData(codigo));
}

QComboBox* Lista(QWidget* pai, const char* nome, std::initializer_list<std::pair<const char*, const char*>> itens)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    for (const auto& [texto, valor] : itens)
        c->addItem(QString::fromUtf8(texto), QString::fromLatin1(valor));
    // Qt selects the first item added to an empty combo box. Going back to -1 makes the list start
    // with no choice, so Codigo returns an empty string until the user picks something.
    c->setCurrentIndex(-1);
    return c;
}

QComboBox* Combo(QWidget* pai, const char* nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

QCheckBox* Tique(QWidget* pai, const char* nome, const QString& texto = QString())
{
    auto* c = new QCheckBox(texto, pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

QLineEdit* Edit(QWidget* pai, const char* nome, bool leitura = false)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    if (leitura) {
        e->setReadOnly(true);
        // Without a focus policy the Tab key and the mouse skip the field; it only displays what a
        // lookup returned.
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

QGroupBox* grupo(QWidget* pai, QVBoxLayout* l, const QString& titulo)
{
    auto* g = new QGroupBox(titulo, pai);
    l->addWidget(g);
    return g;
}

// 'C' 9, 'O' 50, 'A' 24, 'E' 55; in the items also 'T' 23 and 'R' 52; others 91.
int FiguraSituacao(const QVariant& v, bool item)
{
    const QString s = v.toString();
    if (s == QLatin1String("C"))
        return 9;
    if (s == QLatin1String("O"))
        return 50;
    if (s == QLatin1String("A"))
        return 24;
    if (s == QLatin1String("E"))
        return 55;
    // T and R have a figure only for items. The same letters in the document grid fall through to
    // 91, as does an empty or null value.
    if (item && s == QLatin1String("T"))
        return 23;
    if (item && s == QLatin1String("R"))
        return 52;
    return 91;
}
} // namespace

// dm has to be set before the body runs, since MontaTela connects the item grid to dm->qr_Item and
// DefineConsulta takes dm->qrDin_Pes. A null modulo falls back to the shared data module.
TfrmAchaOrd::TfrmAchaOrd(QWidget* pai, TdmAchaOrd* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmAchaOrd())
{
    setObjectName(QStringLiteral("frmAchaOrd"));
    setWindowTitle(QStringLiteral("Pesquisa Orçamento"));
    resize(980, 620);
    // These three fields together identify a document; AbreItens passes the same three to open its
    // items.
    CamposChave = {QStringLiteral("CODFIL"), QStringLiteral("NUMPED"), QStringLiteral("TIPPED")};
    TextoNenhumaEscolha = QStringLiteral("Nenhum pedido foi selecionado!");
    MontaTela();
    Grade()->setObjectName(QStringLiteral("gdPedido"));
    DefineConsulta(dm->qrDin_Pes);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // The timer already runs from construction. Unless "Em Aprovação" is ticked and chosen by
    // then, its first tick just stops it, and btPesquisarClick starts it again.
    Timer1->start();
}

TfrmAchaOrd::~TfrmAchaOrd()
{
    // Clears the global only for the shared form, so that CriaFrmAchaOrd builds a new one instead
    // of returning a destroyed object.
    if (frmAchaOrd == this)
        frmAchaOrd = nullptr;
}

// Ties a group of controls to its tick box: they are enabled only while it is ticked, and their
// background changes to the button colour when they are not. The values stay in the disabled
// controls, so Filtro must pass on the tick as well as the value.
void TfrmAchaOrd::Liga(QCheckBox* tique, const QList<QWidget*>& controles)
{
    // The list is captured by value because the lambda outlives this call and runs again at each
    // toggle.
    auto ajusta = [tique, controles] {
        const bool marcado = tique->isChecked();
        for (QWidget* w : controles) {
            w->setEnabled(marcado);
            QPalette p = w->palette();
            p.setColor(QPalette::Base, QApplication::palette().color(marcado ? QPalette::Base : QPalette::Button));
            w->setPalette(p);
        }
    };
    connect(tique, &QCheckBox::toggled, this, ajusta);
    // toggled is not emitted for the initial state, so the controls are adjusted once by hand.
    ajusta();
}

// pnFiltros and Splitter come from the base class. Controls are created tab by tab, in the order
// they appear, and the item grid comes last because it rearranges the splitter.
void TfrmAchaOrd::MontaTela()
{
    auto* lp = new QVBoxLayout(pnFiltros);
    lp->setContentsMargins(0, 0, 0, 0);
    pcFiltros = new QTabWidget(pnFiltros);
    pcFiltros->setObjectName(QStringLiteral("pcFiltros"));
    lp->addWidget(pcFiltros);
    auto* p1 = new QWidget(pcFiltros);
    auto* p2 = new QWidget(pcFiltros);
    pcFiltros->addTab(p1, QStringLiteral("Filtros"));
    pcFiltros->addTab(p2, QStringLiteral("+ Filtros"));
    auto* l1 = new QVBoxLayout(p1);
    auto* l2 = new QVBoxLayout(p2);

    // ---- Filtros
    MontaGruposReservaPeriodo(p1, l1);
    MontaGruposVendedorCliente(p1, l1);
    MontaGruposOrdemServicoTipo(p1, l1);
    l1->addStretch();

    // ---- + Filtros
    MontaGrupoAprovacao(p2, l2);
    MontaGruposVeiculoSituacao(p2, l2);
    MontaGruposProdutoItem(p2, l2);
    l2->addStretch();

    MontaGradeItens();
}

// Reservation number, order branch, block number and period.
void TfrmAchaOrd::MontaGruposReservaPeriodo(QWidget* p1, QVBoxLayout* l1)
{
    auto* lRes = new QHBoxLayout;
    lRes->addWidget(new QLabel(QStringLiteral("Nº de Reserva "), p1));
    ed_NumRes = Edit(p1, "ed_NumRes");
    lRes->addWidget(ed_NumRes);
    l1->addLayout(lRes);

    auto* gPed = grupo(p1, l1, QStringLiteral("Pedido"));
    auto* lPed = new QHBoxLayout(gPed);
    chfilial = Tique(gPed, "chfilial", QStringLiteral("Filial"));
    cbFilial = Combo(gPed, "cbFilial");
    lPed->addWidget(chfilial);
    lPed->addWidget(cbFilial);
    Liga(chfilial, {cbFilial});

    auto* lBlo = new QHBoxLayout;
    lBlo->addWidget(new QLabel(QStringLiteral("Nº de Bloco "), p1));
    ed_NumBlo = Edit(p1, "ed_NumBlo");
    lBlo->addWidget(ed_NumBlo);
    l1->addLayout(lBlo);

    auto* gPer = grupo(p1, l1, QStringLiteral("Período"));
    auto* lPer = new QGridLayout(gPer);
    dtde = CriaData(gPer, QStringLiteral("dtde"));
    dtate = CriaData(gPer, QStringLiteral("dtate"));
    // The period starts as today only. FormShow does not reset it, so a period chosen earlier
    // remains when the form is shown again.
    DefineDataDe(dtde, QDate::currentDate());
    DefineDataDe(dtate, QDate::currentDate());
    lPer->addWidget(new QLabel(QStringLiteral("De:"), gPer), 0, 0);
    lPer->addWidget(dtde, 0, 1);
    lPer->addWidget(new QLabel(QStringLiteral("Até:"), gPer), 1, 0);
    lPer->addWidget(dtate, 1, 1);
}

void TfrmAchaOrd::MontaGruposVendedorCliente(QWidget* p1, QVBoxLayout* l1)
{
    auto* gVen = grupo(p1, l1, QStringLiteral("Vendedor"));
    auto* lVen = new QHBoxLayout(gVen);
    chVendedor = Tique(gVen, "chVendedor");
    cbvendedor = Combo(gVen, "cbvendedor");
    lVen->addWidget(chVendedor);
    lVen->addWidget(cbvendedor);
    Liga(chVendedor, {cbvendedor});

    auto* gCli = grupo(p1, l1, QStringLiteral("Cliente"));
    auto* lCli = new QGridLayout(gCli);
    chCliente = Tique(gCli, "chCliente");
    cbfilcli = Combo(gCli, "cbfilcli");
    cdcliente = Edit(gCli, "cdcliente");
    // Six characters is also the width to which SaiCliente pads the code before the lookup.
    cdcliente->setMaxLength(6);
    btCliente = new QToolButton(gCli);
    btCliente->setObjectName(QStringLiteral("btCliente"));
    btCliente->setText(QStringLiteral("..."));
    ednome = Edit(gCli, "ednome", true);
    edsobrenome = Edit(gCli, "edsobrenome", true);
    lCli->addWidget(chCliente, 0, 0);
    lCli->addWidget(cbfilcli, 0, 1);
    lCli->addWidget(cdcliente, 0, 2);
    lCli->addWidget(btCliente, 0, 3);
    lCli->addWidget(ednome, 1, 0, 1, 4);
    lCli->addWidget(edsobrenome, 2, 0, 1, 4);
    Liga(chCliente, {cbfilcli, cdcliente, btCliente});
    // editingFinished comes when the field loses focus or Enter is pressed, so a typed code is
    // checked then. The button instead starts the lookup with both keys empty.
    connect(cdcliente, &QLineEdit::editingFinished, this, [this] { SaiCliente(); });
    connect(btCliente, &QToolButton::clicked, this, [this] { BuscaCliente(QString(), QString()); });
}

// The service order's task filter, and the kind of document that enables it.
void TfrmAchaOrd::MontaGruposOrdemServicoTipo(QWidget* p1, QVBoxLayout* l1)
{
    gbOrdemServico = grupo(p1, l1, QStringLiteral("Ordem de Serviço"));
    gbOrdemServico->setObjectName(QStringLiteral("gbOrdemServico"));
    auto* lOs = new QGridLayout(gbOrdemServico);
    chSituacao = Tique(gbOrdemServico, "chSituacao", QStringLiteral("Situação das Tarefas"));
    cbTipFlgSit = Lista(gbOrdemServico, "cbTipFlgSit", {{"Possui Tarefas", "0"}, {"Não Possui Tarefas", "1"}});
    cbFlgSit = Combo(gbOrdemServico, "cbFlgSit");
    lOs->addWidget(chSituacao, 0, 0, 1, 2);
    lOs->addWidget(cbTipFlgSit, 1, 0);
    lOs->addWidget(cbFlgSit, 1, 1);
    Liga(chSituacao, {cbTipFlgSit, cbFlgSit});
    // Ticking the filter picks "Possui Tarefas" if nothing was chosen yet, so tipoTarefa does not
    // go out as -1. An earlier choice is kept.
    connect(chSituacao, &QCheckBox::toggled, this, [this](bool marcado) {
        if (marcado && cbTipFlgSit->currentIndex() < 0)
            cbTipFlgSit->setCurrentIndex(0);
    });
    // Disabled until DAV-OS is chosen in cb_Operacao. Filtro also tests this state, so a tick left
    // in the group has no effect for another type.
    gbOrdemServico->setEnabled(false);

    auto* gTipo = grupo(p1, l1, QStringLiteral("Tipo"));
    auto* lTipo = new QHBoxLayout(gTipo);
    ck_Operacao = Tique(gTipo, "ck_Operacao", QStringLiteral("Tipo"));
    cb_Operacao = Combo(gTipo, "cb_Operacao");
    lTipo->addWidget(ck_Operacao);
    lTipo->addWidget(cb_Operacao);
    Liga(ck_Operacao, {cb_Operacao});
    // DAV-OS chosen: the service-order group offers the task filter.
    connect(cb_Operacao, &QComboBox::currentIndexChanged, this,
            [this] { gbOrdemServico->setEnabled(Codigo(cb_Operacao) == QLatin1String("S")); });
}

// Credit and customer approval.
void TfrmAchaOrd::MontaGrupoAprovacao(QWidget* p2, QVBoxLayout* l2)
{
    auto* gApr = grupo(p2, l2, QStringLiteral("Aprovação de Crédito/Cliente"));
    auto* lApr = new QGridLayout(gApr);
    chAprov = Tique(gApr, "chAprov", QStringLiteral("Aprovação de Crédito"));
    cbAprova = Lista(gApr, "cbAprova", {{"Aprovado", "A"}, {"Reprovado", "R"}, {"Em Aprovação", "E"}});
    lcDescAprova = Combo(gApr, "lcDescAprova");
    // The list of reasons appears only for "Aprovado" and "Reprovado"; AprovacaoAlterada shows and
    // fills it. Filtro reads this visibility to decide whether a reason counts.
    lcDescAprova->setVisible(false);
    ck_TipoEntrega = Tique(gApr, "ck_TipoEntrega", QStringLiteral("Considerar o tipo \"Não Entrega (Apenas Orçamento)\""));
    ck_TipoEntrega->setEnabled(false);
    chAprCli = Tique(gApr, "chAprCli", QStringLiteral("Aprovação de Cliente"));
    cbAprCli = Lista(gApr, "cbAprCli", {{"Aberto", "A"}, {"Aprovado", "1"}, {"Reprovado", "2"}});
    lApr->addWidget(chAprov, 0, 0);
    lApr->addWidget(cbAprova, 0, 1);
    lApr->addWidget(lcDescAprova, 1, 0, 1, 2);
    lApr->addWidget(ck_TipoEntrega, 2, 0, 1, 2);
    lApr->addWidget(chAprCli, 3, 0);
    lApr->addWidget(cbAprCli, 3, 1);
    Liga(chAprov, {cbAprova, lcDescAprova});
    Liga(chAprCli, {cbAprCli});
    // Ticking the approval filter sets ck_TipoEntrega from the current choice: ticked for A, R or
    // no choice, unticked for E. Unticking it only disables ck_TipoEntrega and leaves its mark as
    // it was.
    connect(chAprov, &QCheckBox::toggled, this, [this](bool marcado) {
        ck_TipoEntrega->setEnabled(marcado);
        if (marcado)
            ck_TipoEntrega->setChecked(Codigo(cbAprova) != QLatin1String("E"));
    });
    // activated is emitted only when the user picks an entry, not on setCurrentIndex, so code that
    // changes the choice does not overwrite the user's mark in ck_TipoEntrega.
    connect(cbAprova, &QComboBox::activated, this, [this] {
        const QString a = Codigo(cbAprova);
        if (a == QLatin1String("A") || a == QLatin1String("R"))
            ck_TipoEntrega->setChecked(true);
        else if (a == QLatin1String("E"))
            ck_TipoEntrega->setChecked(false);
    });
    connect(cbAprova, &QComboBox::currentIndexChanged, this, [this] {
        // While the form is hidden the reasons are not queried; FormShow loads them if the
        // approval filter is ticked.
        if (isVisible())
            AprovacaoAlterada();
    });
}

// Vehicle, and the situation of the DAV/PV.
void TfrmAchaOrd::MontaGruposVeiculoSituacao(QWidget* p2, QVBoxLayout* l2)
{
    gbVeiculo = grupo(p2, l2, QStringLiteral("Veículo"));
    gbVeiculo->setObjectName(QStringLiteral("gbVeiculo"));
    auto* lVei = new QGridLayout(gbVeiculo);
    ed_Placas = Edit(gbVeiculo, "ed_Placas");
    ed_Placas->setMaxLength(7);
    // Turns plates to upper case while typing. textEdited is not emitted by setText, so the
    // handler does not call itself. setText moves the cursor to the end, which is why the position
    // is saved first: typing "b" in the middle of "AC" would otherwise leave the cursor after the
    // C.
    connect(ed_Placas, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int p = ed_Placas->cursorPosition();
            ed_Placas->setText(t.toUpper());
            ed_Placas->setCursorPosition(p);
        }
    });
    ed_Km = Edit(gbVeiculo, "ed_Km");
    lVei->addWidget(new QLabel(QStringLiteral("Placas"), gbVeiculo), 0, 0);
    lVei->addWidget(ed_Placas, 0, 1);
    lVei->addWidget(new QLabel(QStringLiteral("Km"), gbVeiculo), 1, 0);
    lVei->addWidget(ed_Km, 1, 1);

    auto* gSit = grupo(p2, l2, QStringLiteral("Situação do DAV/PV"));
    auto* lSit = new QHBoxLayout(gSit);
    ck_Situacao = Tique(gSit, "ck_Situacao");
    cb_Situacao = Lista(gSit, "cb_Situacao", {{"Aberto", "A"}, {"Cancelado", "C"}, {"Vendido", "E"}});
    lSit->addWidget(ck_Situacao);
    lSit->addWidget(cb_Situacao);
    Liga(ck_Situacao, {cb_Situacao});
    // Each new tick starts with no situation chosen, so a choice from an earlier search is not
    // reused unnoticed.
    connect(ck_Situacao, &QCheckBox::toggled, this, [this](bool marcado) {
        if (marcado)
            cb_Situacao->setCurrentIndex(-1);
    });
}

// Product, the items' situation and the seller's business unit.
void TfrmAchaOrd::MontaGruposProdutoItem(QWidget* p2, QVBoxLayout* l2)
{
    auto* gPro = grupo(p2, l2, QStringLiteral("Produto"));
    auto* lPro = new QGridLayout(gPro);
    chProduto = Tique(gPro, "chProduto", QStringLiteral("Descrição"));
    cdproduto = Edit(gPro, "cdproduto");
    btProduto = new QToolButton(gPro);
    btProduto->setObjectName(QStringLiteral("btProduto"));
    btProduto->setText(QStringLiteral("..."));
    eddesmat = Edit(gPro, "eddesmat", true);
    edespmat = Edit(gPro, "edespmat", true);
    lPro->addWidget(chProduto, 0, 0);
    lPro->addWidget(cdproduto, 0, 1);
    lPro->addWidget(btProduto, 0, 2);
    lPro->addWidget(eddesmat, 1, 0, 1, 3);
    lPro->addWidget(edespmat, 2, 0, 1, 3);
    Liga(chProduto, {cdproduto, btProduto});
    // A typed reference goes through ConfirmaGra, which resolves it to the product key used by the
    // filter. The text alone does not reach TFiltroOrcamento.
    connect(cdproduto, &QLineEdit::editingFinished, this, [this] {
        if (!cdproduto->text().trimmed().isEmpty()) {
            ConfirmaGra(cdproduto->text());
        } else {
            eddesmat->clear();
            edespmat->clear();
            m_filmat.clear();
            m_codmat.clear();
        }
    });
    connect(btProduto, &QToolButton::clicked, this, [this] { ConfirmaGra(QString()); });

    auto* gSitIte = grupo(p2, l2, QStringLiteral("Situação"));
    auto* lSitIte = new QGridLayout(gSitIte);
    ckSituacaoItem = Tique(gSitIte, "ckSituacaoItem");
    CBExcetoSituacao = Lista(gSitIte, "CBExcetoSituacao", {{"Situação", "0"}, {"Exceto Situação", "1"}});
    // Lista leaves the box without a choice; this one starts at "Situação", and Filtro takes only
    // index 1 as "Exceto Situação".
    CBExcetoSituacao->setCurrentIndex(0);
    CBSituacaoItem = Combo(gSitIte, "CBSituacaoItem");
    lSitIte->addWidget(ckSituacaoItem, 0, 0);
    lSitIte->addWidget(CBExcetoSituacao, 0, 1);
    lSitIte->addWidget(CBSituacaoItem, 1, 0, 1, 2);
    Liga(ckSituacaoItem, {CBExcetoSituacao, CBSituacaoItem});

    auto* gCtr = grupo(p2, l2, QStringLiteral("Unidade de Negócios do Vendedor"));
    auto* lCtr = new QHBoxLayout(gCtr);
    ck_ctr = Tique(gCtr, "ck_ctr");
    cb_ctr = Combo(gCtr, "cb_ctr");
    lCtr->addWidget(ck_ctr);
    lCtr->addWidget(cb_ctr);
    Liga(ck_ctr, {cb_ctr});
}

// The documents above, the items of the current one below.
void TfrmAchaOrd::MontaGradeItens()
{
    auto* direita = new QSplitter(Qt::Vertical);
    TZGrade* grade = Grade();
    Splitter->replaceWidget(1, direita);
    direita->addWidget(grade);
    gd_Itens = new TZGrade(direita);
    gd_Itens->setObjectName(QStringLiteral("gd_Itens"));
    gd_Itens->ReadOnly = true;
    gd_Itens->Editing = false;
    gd_Itens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    direita->addWidget(gd_Itens);
    Splitter->setStretchFactor(1, 1);
    gd_Itens->SetDataSet(dm->qr_Item);
    // Each entry holds the field name, the width and the heading, separated by tabs, followed by a
    // flag.
    gd_Itens->SetSelected({QStringLiteral("REFPRO\t13\tReferência\tT"), QStringLiteral("NOMPRO\t38\tProduto\tT"),
                           QStringLiteral("NUMITE\t5\tItem\tT"), QStringLiteral("QTDITE\t5\tQtd.\tT"),
                           QStringLiteral("VLRITE\t10\tValor\tT"), QStringLiteral("FLGEST\t1\tSit.\tT")});
    // The two grids share FiguraSituacao but differ in its second argument: a T becomes figure 23
    // among the items and 91 among the documents.
    gd_Itens->DefineColunaFigura(QStringLiteral("FLGEST"), [](const QVariant& v) { return FiguraSituacao(v, true); });
    Grade()->DefineColunaFigura(QStringLiteral("FLGEST"), [](const QVariant& v) { return FiguraSituacao(v, false); });
}

// ------------------------------------------------------------------ approval, customer, product

void TfrmAchaOrd::AprovacaoAlterada()
{
    const QString a = Codigo(cbAprova);
    lcDescAprova->clear();
    if (a == QLatin1String("A") || a == QLatin1String("R")) {
        dm->AbreAprovacao(a);
        TZQuery* q = dm->qr_Aprovacao;
        for (q->First(); !q->Eof(); q->Next())
            lcDescAprova->addItem(q->FieldByName(QStringLiteral("desapr")).AsString(),
                                  q->FieldByName(QStringLiteral("codtab")).AsString());
        // Adding the first item selected it; without this reset a search would filter by a reason
        // nobody chose.
        lcDescAprova->setCurrentIndex(-1);
        lcDescAprova->setVisible(true);
    } else {
        dm->AbreAprovacao(QString());
        lcDescAprova->setVisible(false);
    }
}

// Customer branch and code are only useful together: if either is blank, both are cleared along
// with the names. Otherwise the code is right-aligned to six characters, so "123" is looked up as
// three spaces and "123".
void TfrmAchaOrd::SaiCliente()
{
    const QString filial = Codigo(cbfilcli), codigo = cdcliente->text();
    if (filial.trimmed().isEmpty() || codigo.trimmed().isEmpty()) {
        cbfilcli->setCurrentIndex(-1);
        cdcliente->clear();
        ednome->clear();
        edsobrenome->clear();
        return;
    }
    BuscaCliente(filial, PreencheEsquerda(codigo.trimmed(), QLatin1Char(' '), 6));
}

void TfrmAchaOrd::BuscaCliente(const QString& filial, const QString& codigo)
{
    // The lookup works on these copies, and the branch and code are read back from them
    // afterwards, so the screen shows the partner found and not the text typed.
    QString fil = filial, cod = codigo;
    const bool achou = CriaFrmAchaPar()->LocalizaParceiro(fil, cod);
    const QSignalBlocker bloqueio(cdcliente);
    if (!achou) {
        cbfilcli->setCurrentIndex(-1);
        cdcliente->clear();
        ednome->clear();
        edsobrenome->clear();
        return;
    }
    EscolheCodigo(cbfilcli, fil);
    cdcliente->setText(cod);
    // value() returns an empty string for an index outside the list, so a customer with fewer than
    // two names leaves the fields blank.
    const QStringList nomes = dm->NomesCliente(fil, cod);
    ednome->setText(nomes.value(0));
    edsobrenome->setText(nomes.value(1));
}

// Resolves a reference to a product and shows its description. An empty reference, passed by the
// button, starts the lookup with nothing filled in. The key parts go to m_filmat, m_codmat,
// m_codcor and m_codtam, which Filtro copies later. The result is false when the lookup finds no
// grade.
bool TfrmAchaOrd::ConfirmaGra(const QString& referencia)
{
    QString ref = referencia;
    // Blocked before the lookup runs: if the field loses focus meanwhile, its editingFinished must
    // not call this method a second time.
    const QSignalBlocker bloqueio(cdproduto);
    if (!CriaFrmAchaGra()->LocalizaGrade(ref)) {
        cdproduto->clear();
        eddesmat->clear();
        edespmat->clear();
        m_filmat.clear();
        m_codmat.clear();
        return false;
    }
    CriaFrmAchaGra()->ObtemChaveGrade(ref, m_filmat, m_codmat, m_codcor, m_codtam);
    cdproduto->setText(ref.trimmed());
    dm->AbreGrade(ref.trimmed());
    TZQuery* q = dm->qrBusGrade;
    if (q->IsEmpty()) {
        cdproduto->clear();
        eddesmat->clear();
        edespmat->clear();
    } else {
        eddesmat->setText(q->FieldByName(QStringLiteral("DESMAT")).AsString());
        const QString especificacao = q->FieldByName(QStringLiteral("DIVISAO")).AsString() + QStringLiteral(" - ")
                                      + q->FieldByName(QStringLiteral("SUBDIVISAO")).AsString();
        // A specification with no content is left blank: two empty parts give " - ", and two
        // unused ones give "NAO USA - NAO USA". With only one part unused, as in "AZUL - NAO USA",
        // the whole text is shown.
        edespmat->setText(especificacao == QLatin1String(" - ") || especificacao == QLatin1String("NAO USA - NAO USA")
                              ? QString()
                              : especificacao);
    }
    return true;
}

// ------------------------------------------------------------------ search

TFiltroOrcamento TfrmAchaOrd::Filtro() const
{
    TFiltroOrcamento f;
    f.numRes = ed_NumRes->text();
    f.filial = chfilial->isChecked();
    f.codFil = Codigo(cbFilial);
    f.numBlo = ed_NumBlo->text();
    f.de = DataDe(dtde);
    f.ate = DataDe(dtate);
    f.vendedor = chVendedor->isChecked();
    f.vendedorChave = Codigo(cbvendedor);
    f.cliente = chCliente->isChecked();
    f.filCli = Codigo(cbfilcli);
    f.codCli = cdcliente->text();
    f.tarefas = chSituacao->isChecked() && gbOrdemServico->isEnabled();
    f.tipoTarefa = cbTipFlgSit->currentIndex();
    f.situacaoTarefa = Codigo(cbFlgSit);
    f.tipo = ck_Operacao->isChecked();
    f.tipoPedido = Codigo(cb_Operacao);
    f.aprovacao = chAprov->isChecked();
    f.aprova = Codigo(cbAprova);
    f.tipoEntrega = ck_TipoEntrega->isChecked();
    // isHidden is used instead of isVisible because a control on the tab that is not in front is
    // invisible without having been hidden. The same holds for gbVeiculo below.
    if (!lcDescAprova->isHidden() && lcDescAprova->currentIndex() >= 0)
        f.motivo = lcDescAprova->currentData();
    f.aprCli = chAprCli->isChecked();
    f.aprCliValor = Codigo(cbAprCli);
    if (!gbVeiculo->isHidden()) {
        f.placas = ed_Placas->text();
        f.km = ed_Km->text();
    }
    f.situacao = ck_Situacao->isChecked();
    f.situacaoValor = Codigo(cb_Situacao);
    f.produto = chProduto->isChecked();
    f.filmat = m_filmat;
    f.codmat = m_codmat;
    f.codcor = m_codcor;
    f.codtam = m_codtam;
    f.situacaoItem = ckSituacaoItem->isChecked();
    f.excetoSituacao = CBExcetoSituacao->currentIndex() == 1;
    f.situacaoItemValor = Codigo(CBSituacaoItem);
    f.centro = ck_ctr->isChecked();
    // With no unit selected, centroValor keeps its default value.
    if (cb_ctr->currentIndex() >= 0)
        f.centroValor = cb_ctr->currentData();
    return f;
}

// Validates the period and the filter, then rebuilds and opens the query. The two early returns
// leave the previous result and its items untouched. The grid is disabled before opening and
// enabled again only if rows came back.
void TfrmAchaOrd::btPesquisarClick()
{
    // Moving the focus makes the field being edited emit editingFinished, so a customer or product
    // code just typed is resolved before Filtro reads it.
    if (QWidget* w = QApplication::focusWidget(); w && isAncestorOf(w))
        focusNextChild();
    const QDate de = DataDe(dtde), ate = DataDe(dtate);
    // Checked only when both dates are valid; equal dates pass and mean a single day.
    if (de.isValid() && ate.isValid() && ate < de) {
        MostraMensagem(QStringLiteral("Data inicial maior que data final."), QStringLiteral("Aviso"), 1);
        return;
    }
    // MontaSql takes no argument and reads m_filtro, so the snapshot must be stored before it is
    // called.
    m_filtro = Filtro();
    if (!TemCondicaoOrcamento(m_filtro)) {
        MostraMensagem(QStringLiteral("Selecione pelo menos uma condição!"), QStringLiteral("Aviso"), 1);
        return;
    }
    MontaSql();
    ConfiguraColunas();
    Grade()->setEnabled(false);
    dm->qr_Item->Close();
    dm->qrDin_Pes->Open();
    // Started before the test for an empty result, so while "Em Aprovação" is chosen the query is
    // still repeated and can show documents that arrive later.
    Timer1->start();
    LimpaChaveEscolhida();
    if (dm->qrDin_Pes->IsEmpty()) {
        dm->qrDin_Pes->Close();
        MostraMensagem(QStringLiteral("Nenhum Pedido satisfaz a condição de pesquisa!"), QStringLiteral("Aviso"), 1);
        return;
    }
    ConfiguraCampoNumerico(&dm->qrDin_Pes->FieldByName(QStringLiteral("VLRTOT")), 12, 2, false, 0);
    Grade()->setEnabled(true);
    Grade()->setFocus();
    if (Grade()->model())
        Grade()->setCurrentIndex(Grade()->model()->index(0, 0));
    GradeAlterada();
}

void TfrmAchaOrd::MontaSql() { dm->MontaPesquisa(m_filtro); }

void TfrmAchaOrd::ConfiguraColunas()
{
    QStringList colunas{QStringLiteral("FLGEST\t3\tSit.\tT"), QStringLiteral("CODFIL\t3\tFilial\tT"),
                        QStringLiteral("DES_TIPPED\t15\tTipo\tT"), QStringLiteral("LPNPED\t10\tNúmero\tT"),
                        QStringLiteral("APRCLI\t3\tAprovação ~de Cliente\tT"), QStringLiteral("PED_EM\t18\tData\tT"),
                        QStringLiteral("DATENT\t10\tEntrega\tT"), QStringLiteral("DESENT\t30\tTipo de Entrega\tT"),
                        QStringLiteral("VLRTOT\t10\tValor Total\tT"), QStringLiteral("CODCLI\t10\tCódigo Cliente\tT"),
                        QStringLiteral("NOMCLI\t50\tNome Cliente\tT"), QStringLiteral("APEUSU\t50\tVendedor\tT")};
    // The vehicle columns appear only when FormShow left the vehicle group visible, the same
    // condition under which Filtro reads plates and km.
    if (!gbVeiculo->isHidden())
        colunas << QStringLiteral("PLACAS\t10\tPlacas\tT") << QStringLiteral("QTD_KM\t10\tQtd. Km\tT");
    colunas << QStringLiteral("NUMBLO\t10\tNº de Bloco\tT");
    Grade()->SetSelected(colunas);
}

void TfrmAchaOrd::LinhaAlterada() { AbreItens(); }

// Reopens the items for the current document. With the search closed or empty there is no key to
// read, so the item query is closed and the lower grid shows no leftovers from another document.
void TfrmAchaOrd::AbreItens()
{
    TZQuery* q = dm->qrDin_Pes;
    if (!q->Active() || q->IsEmpty()) {
        dm->qr_Item->Close();
        return;
    }
    dm->AbreItens(q->FieldByName(QStringLiteral("CODFIL")).AsString(), q->FieldByName(QStringLiteral("NUMPED")).AsString(),
                  q->FieldByName(QStringLiteral("TIPPED")).AsString());
    // The number format is applied after each opening, and the columns are refreshed after it so
    // that the grid picks it up.
    ConfiguraCampoNumerico(&dm->qr_Item->FieldByName(QStringLiteral("VLRITE")), 12, 2, false, 0);
    gd_Itens->AtualizaColunas();
}

// Reopens qrDin_Pes with the SQL of the last search; the controls decide only whether to go on,
// and filters changed since then wait for the next search. The selection returns to the first row
// at each reading that finds documents.
void TfrmAchaOrd::Timer1Timer()
{
    if (chAprov->isChecked() && Codigo(cbAprova) == QLatin1String("E")) {
        TZQuery* q = dm->qrDin_Pes;
        q->Close();
        q->Open();
        if (!q->IsEmpty()) {
            Grade()->setEnabled(true);
            if (Grade()->model())
                Grade()->setCurrentIndex(Grade()->model()->index(0, 0));
            GradeAlterada();
        }
        QApplication::beep();
    } else {
        Timer1->stop();
    }
}

void TfrmAchaOrd::btOKClick()
{
    // Leaves the field being edited, as the search does. The grid is exempt, so confirming from it
    // keeps the focus on the chosen row.
    if (QWidget* w = QApplication::focusWidget(); w && isAncestorOf(w) && w != Grade())
        focusNextChild();
    if (!dm->qrDin_Pes->Active() || dm->qrDin_Pes->IsEmpty()) {
        MostraMensagem(TextoNenhumaEscolha, QStringLiteral("Erro"), 0);
        return;
    }
    accept();
}

// ------------------------------------------------------------------ show and close

int TfrmAchaOrd::Mostra() { return ExibeDialogo(); }

// Prepares the kept form for a new showing. Lists are refilled because their contents come from
// the database, while choices are carried over by code and not by position. The type list depends
// on TiposPermitidos and decides whether the type filter is free or fixed.
void TfrmAchaOrd::FormShow()
{
    setWindowTitle(QStringLiteral("Pesquisa DAV/Pré-Venda"));
    Apelido = ApelidoUsuario;
    if (chAprov->isChecked())
        AprovacaoAlterada();
    const std::pair<QComboBox*, int> listas[] = {{cbFilial, 31}, {cbfilcli, 31}, {cbvendedor, 55},
                                                 {cbFlgSit, 77}, {CBSituacaoItem, 80}, {cb_ctr, 38}};
    for (const auto& [combo, dominio] : listas) {
        // Saved before refilling, because the index may point to another entry afterwards. A code
        // that no longer exists leaves the combo without a choice.
        const QString escolhido = Codigo(combo);
        PreencheComboDominio(combo, dominio);
        EscolheCodigo(combo, escolhido);
    }
    ed_NumBlo->setEnabled(true);
    // This visibility is later read by Filtro and ConfiguraColunas, so it has to be settled before
    // the first search.
    gbVeiculo->setVisible(dm->UsaPlaca());
    dm->qr_Cfg->Close();
    const QString escolhido = Codigo(cb_Operacao);
    cb_Operacao->clear();
    if (TiposPermitidos.contains(QLatin1Char('O')))
        cb_Operacao->addItem(QStringLiteral("DAV"), QStringLiteral("O"));
    if (TiposPermitidos.contains(QLatin1Char('S')))
        cb_Operacao->addItem(QStringLiteral("DAV-OS"), QStringLiteral("S"));
    if (TiposPermitidos.contains(QLatin1Char('P')))
        cb_Operacao->addItem(QStringLiteral("Pré-Venda"), QStringLiteral("P"));
    EscolheCodigo(cb_Operacao, escolhido);
    // With a single permitted type the filter is ticked and locked: "S" alone, for example, leaves
    // DAV-OS selected and the task group enabled. setChecked triggers the handler from Liga, which
    // enables the combo, so the combo must be disabled after it. Focus goes to chfilial since the
    // locked box cannot take it.
    if (cb_Operacao->count() == 1) {
        ck_Operacao->setChecked(true);
        ck_Operacao->setEnabled(false);
        cb_Operacao->setCurrentIndex(0);
        cb_Operacao->setEnabled(false);
        chfilial->setFocus();
    } else {
        ck_Operacao->setEnabled(true);
        // With several types, or none, each showing starts with the type filter off, even if it
        // was ticked before; the choice restored in the combo stays but does not count until the
        // box is ticked.
        ck_Operacao->setChecked(false);
        ck_Operacao->setFocus();
    }
}

void TfrmAchaOrd::FormClose()
{
    dm->qr_Aprovacao->Close();
    dm->qr_Cfg->Close();
    // The form object outlives the dialog, so a running timer would go on repeating the query and
    // beeping after it closed.
    Timer1->stop();
}
