// The stock balance window: its controls, life cycle, keys and settings, and the seam of
// the stock entries' balance button. The search and the recalculation are in
// ZVFSLESTPesquisa.cpp.
#include "ZVFSLEST.h"

#include "ZVCGrade.h"
#include "ZVFSALNA.h"
#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesForm.h"
#include "ZVUIniLocal.h"
#include "ZVUManutencaoProduto.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFile>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

// Builds the stock balance window and drives it from first show to close. The constructor creates
// the panels, binds the grids to the queries of the data module and wires the events; the first
// show then loads the date, the active stock kinds, the captions and the remembered branch.
// Typing, the history and a calling window share one path: text in the product field,
// ComboDlgProdutoExit to look it up, btPesquisarClick to search. frmSalEst points at the latest
// window built and is cleared when that window closes, so callers can reuse it.
TfrmSalEst* frmSalEst = nullptr;

// Runs during static initialisation, so the window can be created by name with no other code
// referring to this class. The name is the same text the constructor sets as object name.
static TRegistraJanela s_registro("frmSalEst", [](QWidget* pai) -> QWidget* { return new TfrmSalEst(pai); });

namespace {
// The stock entries' balance button opens this window.
const bool s_saldo = [] {
    // The constant exists only for its initialiser: running it at program start installs the
    // callback, and the value true is of no use by itself.
    DefineSaldoEstoque([](QWidget* chamador, const QString& referencia) { TfrmSalEst::MostraSaldo(chamador, referencia); });
    return true;
}();

// Prefix of the INI section; ConfiguracaoFilial appends the user's nickname, so users of one
// machine keep separate branches.
const QString Secao = QStringLiteral("_frmSalEst");

QLineEdit* CampoLeitura(const char* nome, QWidget* pai)
{
    // NoFocus takes the field out of the Tab order, so Enter, which moves on with focusNextChild,
    // jumps over these display fields to the next real control.
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QString Coluna(const char* campo, int largura, const QString& titulo, const QString& grupo = QString())
{
    // Packs one column into the text form that SetSelected takes. All columns made here are
    // read-only; those that belong under one heading pass the same grupo.
    TZColunaGrade c;
    c.campo = QString::fromLatin1(campo);
    c.largura = largura;
    c.titulo = titulo;
    c.somenteLeitura = true;
    c.grupo = grupo;
    return c.Linha();
}

TZGrade* GradeLeitura(const char* nome, QWidget* pai, TZQuery* ds)
{
    // The flags close the grid's own ways of changing data, and NoEditTriggers keeps Qt from
    // opening a cell editor on a key or a double click.
    auto* g = new TZGrade(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->ReadOnly = true;
    g->Editing = false;
    g->AllowInsert = false;
    g->AllowDelete = false;
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->SetDataSet(ds);
    return g;
}

// The main window's work area: the caller's, else any top-level window's.
QMdiArea* AreaDeTrabalho(QWidget* chamador)
{
    // The walk starts at the caller itself and goes up through its parents; a null caller skips
    // the loop and falls to the search below.
    for (QWidget* w = chamador; w; w = w->parentWidget())
        if (auto* area = qobject_cast<QMdiArea*>(w))
            return area;
    // findChild looks through all levels below each top-level window, and the first area found
    // wins.
    for (QWidget* topo : QApplication::topLevelWidgets())
        if (auto* area = topo->findChild<QMdiArea*>())
            return area;
    // Null tells MostraSaldo to show the balance as a window of its own.
    return nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------
// Opening from the stock entries

void TfrmSalEst::MostraSaldo(QWidget* chamador, const QString& referencia)
{
    TfrmSalEst* janela = frmSalEst;
    if (!janela) {
        // Created without a parent because addSubWindow gives it one; the constructor already sets
        // frmSalEst.
        janela = new TfrmSalEst();
        if (QMdiArea* area = AreaDeTrabalho(chamador)) {
            QMdiSubWindow* sub = area->addSubWindow(janela);
            // The frame is deleted when closed, taking the balance window inside with it, so no
            // hidden empty frame stays in the area.
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->show();
            area->setActiveSubWindow(sub);
        } else {
            janela->show();
        }
    } else if (auto* sub = qobject_cast<QMdiSubWindow*>(janela->parentWidget())) {
        // Restored before it is activated, as activation alone could leave the window minimised.
        if (sub->isMinimized())
            sub->showNormal();
        if (sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
    } else {
        // The window stands outside any MDI frame, so it is brought forward as an ordinary
        // top-level window.
        janela->raise();
        janela->activateWindow();
    }
    // A result may be standing even in a window just created, since FormShow searches a reference
    // left in the history. It is cancelled first because a search locks the product field.
    if (janela->EmResultado())
        janela->sbDesfazClick();
    janela->ComboDlgProduto->setText(referencia);
    // setText causes no focus change, so the lookup that normally runs on leaving the field is
    // called by hand, and before the search.
    janela->ComboDlgProdutoExit();
    janela->btPesquisarClick();
}

// ---------------------------------------------------------------------------------------
// Construction

TfrmSalEst::TfrmSalEst(QWidget* pai, TdmSalEst* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmSalEst())
{
    setObjectName(QStringLiteral("frmSalEst"));
    setWindowTitle(QStringLiteral("Saldo Estoque"));
    // The window deletes itself on close, so it must be created with new and not be used by a
    // caller afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(760, 460);
    // With two windows built, the later one takes the pointer; this is why closing and destruction
    // compare it with this before clearing it.
    frmSalEst = this;

    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    raiz->addLayout(topo, 1);
    auto* esquerdo = new QWidget(this);
    esquerdo->setObjectName(QStringLiteral("pnEsquerdo"));
    esquerdo->setFixedWidth(250);
    topo->addWidget(esquerdo);
    auto* direito = new QWidget(this);
    direito->setObjectName(QStringLiteral("pnDireito"));
    topo->addWidget(direito, 1);
    CriaPainelEsquerdo(esquerdo);
    CriaPaginas(direito);
    CriaPromocoes(this);
    raiz->addWidget(gbPromocoes);
    // Wired only after the pages exist: adding the first tab makes QTabWidget emit currentChanged,
    // which would otherwise run PageControl1Change in a half-built window.
    LigaEventos();
    // Keys reach the focused child, not the window, so each child gets the filter. The loop must
    // stay after all creation steps; a widget created later is not covered.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

TfrmSalEst::~TfrmSalEst()
{
    // The handler captures this, so it must not stay in the query once the window is gone. It
    // covers a window destroyed without a close event.
    if (m_dm && m_dm->qrDin_Saldo)
        m_dm->qrDin_Saldo->AfterScroll = nullptr;
    if (frmSalEst == this)
        frmSalEst = nullptr;
}

void TfrmSalEst::CriaPainelEsquerdo(QWidget* painel)
{
    auto* l = new QVBoxLayout(painel);
    l->setContentsMargins(0, 0, 0, 0);

    auto* gbConsulta = new QGroupBox(QStringLiteral("Consulta Saldo:"), painel);
    gbConsulta->setObjectName(QStringLiteral("gbConsulta"));
    auto* lc = new QHBoxLayout(gbConsulta);
    auto* lbFinal = new QLabel(QStringLiteral("Saldo até Dia:"), gbConsulta);
    edFinal = new QDateEdit(gbConsulta);
    edFinal->setObjectName(QStringLiteral("edFinal"));
    edFinal->setCalendarPopup(true);
    edFinal->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    lbFinal->setBuddy(edFinal);
    lc->addWidget(lbFinal);
    lc->addWidget(edFinal, 1);
    l->addWidget(gbConsulta);

    auto* gbProduto = new QGroupBox(QStringLiteral("Produto:"), painel);
    gbProduto->setObjectName(QStringLiteral("gbProduto"));
    auto* g = new QGridLayout(gbProduto);
    ComboDlgProduto = new QLineEdit(gbProduto);
    ComboDlgProduto->setObjectName(QStringLiteral("ComboDlgProduto"));
    // QLineEdit applies the limit to setText too, so a reference handed over by code is also cut
    // at 20 characters.
    ComboDlgProduto->setMaxLength(20);
    ComboDlgProdutoBotao = new QToolButton(gbProduto);
    ComboDlgProdutoBotao->setObjectName(QStringLiteral("ComboDlgProdutoBotao"));
    ComboDlgProdutoBotao->setText(QStringLiteral("..."));
    // Without focus of its own, the button leaves the cursor in the product field when clicked, so
    // the click does not trigger the lookup made on leaving the field.
    ComboDlgProdutoBotao->setFocusPolicy(Qt::NoFocus);
    auto* lp = new QHBoxLayout;
    lp->addWidget(ComboDlgProduto, 1);
    lp->addWidget(ComboDlgProdutoBotao);
    g->addLayout(lp, 0, 0, 1, 2);
    DBDESMAT = CampoLeitura("DBDESMAT", gbProduto);
    DBESPMAT = CampoLeitura("DBESPMAT", gbProduto);
    DBITEDIV = CampoLeitura("DBITEDIV", gbProduto);
    DBITESUB = CampoLeitura("DBITESUB", gbProduto);
    DBDESDEP = CampoLeitura("DBDESDEP", gbProduto);
    lbNOMDIV = new QLabel(gbProduto);
    lbNOMDIV->setObjectName(QStringLiteral("lbNOMDIV"));
    lbNOMSUB = new QLabel(gbProduto);
    lbNOMSUB->setObjectName(QStringLiteral("lbNOMSUB"));
    g->addWidget(new QLabel(QStringLiteral("Descrição:"), gbProduto), 1, 0);
    g->addWidget(DBDESMAT, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Especificação:"), gbProduto), 2, 0);
    g->addWidget(DBESPMAT, 2, 1);
    g->addWidget(lbNOMDIV, 3, 0);
    g->addWidget(DBITEDIV, 3, 1);
    g->addWidget(lbNOMSUB, 4, 0);
    g->addWidget(DBITESUB, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Departamento:"), gbProduto), 5, 0);
    g->addWidget(DBDESDEP, 5, 1);
    l->addWidget(gbProduto);

    gbClasses = new QGroupBox(QStringLiteral("Classes"), painel);
    gbClasses->setObjectName(QStringLiteral("gbClasses"));
    auto* gc = new QGridLayout(gbClasses);
    // Arrays count from 0, names from 1: i = 2 gives lbClasse3 and DBCLASSE3, matching the field
    // CLASS3 that FormShow reads for the caption. The name passed to CampoLeitura is replaced at
    // once by the numbered one.
    for (int i = 0; i < 4; ++i) {
        lbClasse[i] = new QLabel(gbClasses);
        lbClasse[i]->setObjectName(QStringLiteral("lbClasse%1").arg(i + 1));
        DBCLASSE[i] = CampoLeitura("DBCLASSE", gbClasses);
        DBCLASSE[i]->setObjectName(QStringLiteral("DBCLASSE%1").arg(i + 1));
        gc->addWidget(lbClasse[i], i, 0);
        gc->addWidget(DBCLASSE[i], i, 1);
    }
    l->addWidget(gbClasses);

    auto* botoes = new QHBoxLayout;
    sbDesfaz = new QPushButton(QStringLiteral("&Cancelar"), painel);
    sbDesfaz->setObjectName(QStringLiteral("sbDesfaz"));
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), painel);
    btPesquisar->setObjectName(QStringLiteral("btPesquisar"));
    botoes->addWidget(sbDesfaz);
    botoes->addWidget(btPesquisar);
    l->addLayout(botoes);
    l->addStretch(1);
}

void TfrmSalEst::CriaPaginas(QWidget* painel)
{
    auto* l = new QVBoxLayout(painel);
    l->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(painel);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    l->addWidget(PageControl1);

    tsFilial = new QWidget(PageControl1);
    tsFilial->setObjectName(QStringLiteral("tsFilial"));
    auto* lf = new QVBoxLayout(tsFilial);
    auto* linha = new QHBoxLayout;
    lbPrecoVarejo = new QLabel(QStringLiteral("Preço de Venda no Varejo:"), tsFilial);
    lbPrecoVarejo->setObjectName(QStringLiteral("lbPrecoVarejo"));
    lbPreco = new QLabel(tsFilial);
    lbPreco->setObjectName(QStringLiteral("lbPreco"));
    RecalculaSaldo = new QPushButton(QStringLiteral("&Recalcula"), tsFilial);
    RecalculaSaldo->setObjectName(QStringLiteral("RecalculaSaldo"));
    linha->addWidget(lbPrecoVarejo);
    linha->addWidget(lbPreco);
    linha->addStretch(1);
    linha->addWidget(RecalculaSaldo);
    lf->addLayout(linha);
    // No columns are set here, because they depend on the active stock kinds; FormShow reads those
    // and then calls ColunasSaldo.
    griditens = GradeLeitura("griditens", tsFilial, m_dm->qrDin_Saldo);
    lf->addWidget(griditens, 1);
    PageControl1->addTab(tsFilial, QStringLiteral("Por Filial"));

    tsNatureza = new QWidget(PageControl1);
    tsNatureza->setObjectName(QStringLiteral("tsNatureza"));
    auto* ln = new QVBoxLayout(tsNatureza);
    // A data module on a connection other than ConexaoPadrao hands it to the frame, so this page
    // reads the same database as the others; on the default connection the frame gets null.
    freSaldoNatureza = new TfreSaldoNatureza(tsNatureza, m_dm->Conexao() == ConexaoPadrao() ? nullptr : m_dm->Conexao());
    ln->addWidget(freSaldoNatureza);
    PageControl1->addTab(tsNatureza, QStringLiteral("Pendente por Natureza"));

    tsEntregas = new QWidget(PageControl1);
    tsEntregas->setObjectName(QStringLiteral("tsEntregas"));
    auto* le = new QVBoxLayout(tsEntregas);
    grdEntregas = GradeLeitura("grdEntregas", tsEntregas, m_dm->qr_EntregasPendentes);
    // The group texts tell apart columns with equal titles: "Filial" is CODFIL under Pedido and
    // FILFOR under Fornecedor.
    const QString pedido = QStringLiteral("Pedido"), fornecedor = QStringLiteral("Fornecedor");
    grdEntregas->SetSelected({Coluna("CODFIL", 6, QStringLiteral("Filial"), pedido), Coluna("NUMPED", 10, QStringLiteral("Número"), pedido),
                              Coluna("DATPED", 10, QStringLiteral("Data"), pedido),
                              Coluna("DATENT", 10, QStringLiteral("Data Prevista"), pedido),
                              Coluna("QTDITE", 10, QStringLiteral("Quantidade"), pedido),
                              Coluna("SITUACAO", 10, QStringLiteral("Situacao"), pedido),
                              Coluna("FILFOR", 6, QStringLiteral("Filial"), fornecedor),
                              Coluna("CODFOR", 8, QStringLiteral("Código"), fornecedor),
                              Coluna("NOMCLI", 30, QStringLiteral("Nome"), fornecedor)});
    le->addWidget(grdEntregas);
    PageControl1->addTab(tsEntregas, QStringLiteral("Entregas Pendentes"));
}

void TfrmSalEst::CriaPromocoes(QWidget* painel)
{
    gbPromocoes = new QGroupBox(QStringLiteral("Promoções"), painel);
    gbPromocoes->setObjectName(QStringLiteral("gbPromocoes"));
    auto* l = new QVBoxLayout(gbPromocoes);
    grdPromocoes = GradeLeitura("grdPromocoes", gbPromocoes, m_dm->qrDin_Promocoes);
    grdPromocoes->SetSelected({Coluna("TABELA", 25, QStringLiteral("Tabela")), Coluna("PLANO", 12, QStringLiteral("Plano")),
                               Coluna("PROMOCAO", 12, QStringLiteral("Promoção")),
                               Coluna("DATINI", 10, QStringLiteral("Data Inicial")),
                               Coluna("VALIDADE", 10, QStringLiteral("Data Final")),
                               Coluna("NOMFIL", 20, QStringLiteral("Filial"))});
    l->addWidget(grdPromocoes);
    // The height is kept in the member as well as applied, so it stays known while the box is
    // hidden.
    m_alturaPromocoes = 140;
    gbPromocoes->setFixedHeight(m_alturaPromocoes);
    gbPromocoes->setVisible(false);
}

void TfrmSalEst::LigaEventos()
{
    connect(ComboDlgProdutoBotao, &QToolButton::clicked, this, [this] { ComboDlgProdutoCustomDlg(); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    // Cancelling comes before the focus, since Qt gives no focus to a field that is still
    // disabled.
    connect(sbDesfaz, &QPushButton::clicked, this, [this] {
        sbDesfazClick();
        ComboDlgProduto->setFocus();
    });
    connect(RecalculaSaldo, &QPushButton::clicked, this, [this] { RecalculaSaldoClick(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    // Runs on cursor moves of the balance query, by user or by code; m_posicionando marks the
    // latter. The lambda holds this, so closeEvent and the destructor both remove it.
    m_dm->qrDin_Saldo->AfterScroll = [this](TZQuery&) { griditensRowChanged(); };
}

// ---------------------------------------------------------------------------------------
// Life cycle

void TfrmSalEst::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Qt sends a show event each time the window reappears, for instance after being minimised.
    // The flag keeps FormShow to the first one, so a standing result is not reset, and it is set
    // beforehand so that a nested show cannot enter again.
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

void TfrmSalEst::FormShow()
{
    // The date comes from the server, so a wrong workstation clock does not shift the balance day.
    edFinal->setDate(ObtemDataHoraServidor().date());
    MostraPromocoes(false);
    m_estoques = m_dm->EstoquesAtivos();
    // The order matters: the stock kinds shape the empty balance, the query is opened on it, and
    // ColunasSaldo then lays out the grid, which thus has its columns before any search.
    m_dm->MontaSaldoVazio(m_estoques);
    m_dm->qrDin_Saldo->Open();
    ColunasSaldo(true);
    lbPreco->setVisible(false);
    // The class captions.
    m_dm->qr_CFG->Close();
    // Closed and opened again so that the captions are read afresh even if the query was left
    // open.
    m_dm->qr_CFG->Open();
    for (int i = 0; i < 4; ++i) {
        // A missing field or an empty configuration gives a blank caption instead of an error.
        TZField* f = m_dm->qr_CFG->FindField(QStringLiteral("CLASS%1").arg(i + 1));
        lbClasse[i]->setText(f && !m_dm->qr_CFG->IsEmpty() ? f->AsString() : QString());
    }
    // Read before the search below, which needs the remembered branch to place the grid.
    ConfiguracaoFilial(false);
    HabilitaPesquisa(true);
    ComboDlgProduto->setFocus();
    const QString referencia = ObtemReferenciaHistorico();
    if (!referencia.isEmpty()) {
        ComboDlgProduto->setText(referencia);
        ComboDlgProdutoExit();
        btPesquisarClick();
        // The focus goes to the grid only when the search gave a result; otherwise it is not moved
        // from here, so the user can correct the reference.
        if (m_resultado)
            griditens->setFocus();
    }
}

void TfrmSalEst::closeEvent(QCloseEvent* e)
{
    // FormCloseQuery, then FormClose.
    m_dm->qrDin_Saldo->AfterScroll = nullptr;
    // The row handler is removed before this, so closing the query cannot call griditensRowChanged
    // and disturb m_filial, which is saved just below.
    m_dm->qrDin_Saldo->Close();
    m_dm->Detalhe->Close();
    m_dm->qr_Estoques->Close();
    ConfiguracaoFilial(true);
    QWidget::closeEvent(e);
    // Cleared now and not only in the destructor: Qt deletes a closed window later, and in between
    // MostraSaldo must create a new one rather than reuse this.
    if (frmSalEst == this)
        frmSalEst = nullptr;
}

void TfrmSalEst::ConfiguracaoFilial(bool grava)
{
    // For a nickname ANA the section is "_frmSalEstANA".
    const QString secao = Secao + ApelidoUsuario;
    if (grava) {
        TIniFile ini(ObtemArquivoIni());
        // Erasing first drops any other key left in the section, so that only Filial remains.
        if (ini.SectionExists(secao))
            ini.EraseSection(secao);
        ini.WriteString(secao, QStringLiteral("Filial"), m_filial);
        return;
    }
    // With no INI file, or no section for this user, m_filial keeps its current value; CodigoLoja
    // serves only when the section exists without the key.
    if (!QFile::exists(ObtemArquivoIni()))
        return;
    TIniFile ini(ObtemArquivoIni());
    if (ini.SectionExists(secao))
        m_filial = ini.ReadString(secao, QStringLiteral("Filial"), CodigoLoja);
}

bool TfrmSalEst::eventFilter(QObject* objeto, QEvent* evento)
{
    // Leaving the product field looks the product up; a dialog or a message box taking the
    // focus for a moment is not leaving it.
    if (objeto == ComboDlgProduto && evento->type() == QEvent::FocusOut) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
        // The enabled test keeps a field locked by a search from being looked up again when it
        // loses the focus.
        if (ComboDlgProduto->isEnabled() && motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
            ComboDlgProdutoExit();
        // The event is passed on, not consumed, so the line edit still does its own focus
        // handling.
        return QWidget::eventFilter(objeto, evento);
    }
    // The widget test must precede the casts below. isAncestorOf stops at window borders, so keys
    // typed in a separate dialog are left alone.
    if (evento->type() != QEvent::KeyPress || !objeto->isWidgetType() || !isAncestorOf(static_cast<QWidget*>(objeto)))
        return QWidget::eventFilter(objeto, evento);
    auto* k = static_cast<QKeyEvent*>(evento);
    auto* w = static_cast<QWidget*>(objeto);
    switch (k->key()) {
    // Ctrl+F4 opens the product dialog, F4 alone searches. The key is consumed even when the
    // search button is disabled, so no control acts on it.
    case Qt::Key_F4:
        if (k->modifiers() & Qt::ControlModifier)
            ComboDlgProdutoCustomDlg();
        else if (btPesquisar->isEnabled())
            btPesquisarClick();
        return true;
    case Qt::Key_Escape:
        // The Cancel button's state decides: enabled means there is something to cancel, so Esc
        // does that and keeps the window; disabled means Esc closes it.
        if (!sbDesfaz->isEnabled()) {
            FechaForm(this);
        } else {
            sbDesfazClick();
            ComboDlgProduto->setFocus();
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter in the product field searches; elsewhere it goes to the next control,
        // except in texts and grids.
        if (w == ComboDlgProduto) {
            // The focus is still in the field, so the lookup has not run yet and must be done
            // before searching.
            ComboDlgProdutoExit();
            btPesquisarClick();
            return true;
        }
        // Climbs from the widget to the window, because the key may arrive at an inner part of a
        // grid or text. Returning false leaves Enter to that control.
        for (QWidget* p = w; p && p != this; p = p->parentWidget())
            if (qobject_cast<QTextEdit*>(p) || qobject_cast<QPlainTextEdit*>(p) || qobject_cast<QAbstractItemView*>(p))
                return false;
        // A focused button gets the key itself instead of losing the focus to the next control.
        if (qobject_cast<QAbstractButton*>(w))
            return false;
        // Moves along the Tab order; returning true then stops the old control from also acting on
        // Enter.
        focusNextChild();
        return true;
    default:
        return QWidget::eventFilter(objeto, evento);
    }
}
