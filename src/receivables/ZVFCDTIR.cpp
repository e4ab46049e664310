/*
 * Opens an existing receivable title or starts a new one, and switches the window between
 * searching and editing. The search keys are gathered in m_criterios, where Situacao tells a new
 * title (2) from a found one (3). Leaving the code field, the search button and AbreTitulo all end
 * in CarregaTitulo, which loads the title query qrDin_Fatura and the instalment query PagVenda,
 * then sets up the controls. If that load fails, the title query is left closed, so callers test
 * Active() before they go on. HabilitaEdicao sets the broad state first, and HabilitaPorSituacao
 * and AbreEncontrado then adjust single controls, so their order matters. While m_abrindo is set,
 * focus changes caused by loading do not start another search.
 */
#include "ZVFCDTIR.h"

#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDTIR.h"
#include "ZVRCDTIR.h"
#include "ZVUCDTIR.h"
#include "ZVUCodigos.h"
#include "ZVDDOMIN.h"
#include "ZVFLCNOT.h"
#include "ZVFLCPAR.h"
#include "ZVRtf.h"
#include "ZVUAchaFat.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Registers a factory under the window's name during static initialisation. The factory passes
// just the parent, so the data module argument takes its default.
static TRegistraJanela s_registro("frmTituloAReceber", [](QWidget* pai) -> QWidget* { return new TfrmTituloAReceber(pai); });

namespace {
// Converts literals as UTF-8, which the accented captions and messages need to display correctly.
QString N(const char* t) { return QString::fromUtf8(t); }
const QString Aviso = QStringLiteral("Aviso");

QLineEdit* Edicao(QWidget* pai, const char* nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(N(nome));
    return e;
}
QComboBox* Combo(QWidget* pai, const char* nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(N(nome));
    return c;
}
// Without a focus policy the button does not take the focus when clicked, so the field being
// edited keeps it and gets no focus-out from the click.
QToolButton* Botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica = QString())
{
    auto* b = new QToolButton(pai);
    b->setObjectName(N(nome));
    b->setText(texto);
    b->setToolTip(dica);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

// Shared with the editing half of the window (ZVFCDTIREdicao.cpp).
void CorCampoTitulo(QWidget* w, QPalette::ColorRole papel)
{
    QPalette p = w->palette();
    // ToolTipBase acts as a marker for a fixed pale yellow instead of the palette's own tooltip
    // colour. Other roles take the application's current colour. Either way the result is stored
    // in Base, which input controls use as their background.
    p.setColor(QPalette::Base, papel == QPalette::ToolTipBase ? QColor(255, 255, 225) : QApplication::palette().color(papel));
    w->setPalette(p);
}
// Runs a handler so that its exceptions do not leave a Qt slot, which Qt does not support. EAbort
// ends the action silently, while Exception is shown to the user as an error message.
void ProtegidoTitulo(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
    }
}
// The control takes input again after DefineSomenteLeitura.
void LiberaCampoTitulo(QWidget* w)
{
    // A line edit has its own read-only flag, so clearing it is enough. Combos and date fields go
    // on to the steps below, which give back mouse input, tab and click focus, and the "ReadOnly"
    // property.
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setReadOnly(false);
        return;
    }
    w->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    w->setFocusPolicy(Qt::StrongFocus);
    w->setProperty("ReadOnly", false);
}
// Tells whether the query is open and holds a record being edited or inserted. A closed query
// gives false whatever its state says.
bool EditandoTitulo(const TZQuery* q)
{
    return q->Active() && (q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert);
}

TfrmTituloAReceber::TfrmTituloAReceber(QWidget* pai, TdmTituloAReceber* dm)
    : QWidget(pai), m_dm(dm ? dm : CriaDmTituloAReceber()), m_criterios(new TAchaFat())
{
    setObjectName(N("frmTituloAReceber"));
    setWindowTitle(N("Registro de Títulos a Receber"));
    // Closing the window deletes it, so a caller must not use its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(760, 480);
    m_criterios->TipNot = N("F");
    MontaTela();
}

TfrmTituloAReceber::~TfrmTituloAReceber()
{
    // The data module may have been passed in by the caller and may outlive the window. The scroll
    // hook set by FormShow is removed first, so it cannot run while the pending changes are
    // discarded.
    m_dm->PagVenda->AfterScroll = nullptr;
    m_dm->DescartaPendencias();
    delete m_criterios;
}

// The mode is kept in the search criteria: NovoTitulo sets 2 and AbreEncontrado sets 3.
// CarregaTitulo treats 2 as new and anything else as existing, so the value must be set before it
// is called.
int TfrmTituloAReceber::Modo() const { return m_criterios->Situacao; }

// Returns the code stored as item data, not the text shown in the list, and an empty string when
// no series is selected.
QString TfrmTituloAReceber::Serie() const { return cmbNroSerie->currentIndex() >= 0 ? cmbNroSerie->currentData().toString() : QString(); }

// ---- the screen

void TfrmTituloAReceber::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    // The controls must be built before the connections below, because those use the pointers that
    // the Monta methods fill in.
    raiz->addWidget(MontaBarra());
    auto* corpo = new QHBoxLayout;
    corpo->addWidget(MontaGeral(), 3);
    corpo->addWidget(MontaParcelas(), 2);
    raiz->addLayout(corpo, 1);

    connect(btBusca, &QToolButton::clicked, this, [this] { ProtegidoTitulo([this] { btBuscaClick(); }); });
    connect(btDesfaz, &QToolButton::clicked, this, [this] { ProtegidoTitulo([this] { btDesfazClick(); }); });
    // The button itself and "Salva" confirm with false. "Padrão" and the items of the report menu,
    // all under "Salva e Imprime", confirm with true.
    connect(btOK, &QToolButton::clicked, this, [this] { ProtegidoTitulo([this] { Confirma(false); }); });
    connect(Salva, &QAction::triggered, this, [this] { ProtegidoTitulo([this] { Confirma(false); }); });
    connect(Padrao, &QAction::triggered, this, [this] { ProtegidoTitulo([this] { Confirma(true); }); });
    RBPopupMenu->OnRBEventItem = [this](QAction*) { ProtegidoTitulo([this] { Confirma(true); }); };
    connect(btRepetir, &QToolButton::clicked, this, [this] { ProtegidoTitulo([this] { btRepetirClick(); }); });
    connect(btnFinanceiro, &QToolButton::clicked, this, [this] { ProtegidoTitulo([this] { btnFinanceiroClick(); }); });
    connect(btCODFOR, &QToolButton::clicked, this, [this] { ProtegidoTitulo([this] { ParceiroEscolhido(QString(), QString()); }); });
    connect(btInclui, &QToolButton::clicked, this, [this] { ProtegidoTitulo([this] { btIncluiClick(); }); });
    connect(btExclui, &QToolButton::clicked, this, [this] { ProtegidoTitulo([this] { btExcluiClick(); }); });
    connect(btParcelar, &QToolButton::clicked, this, [this] { ProtegidoTitulo([this] { btParcelarClick(); }); });
    // The activated signal fires on a choice by the user and not when code sets the index.
    // MostraTitulo can therefore fill these combos without running the change handlers.
    connect(lc_ContaPrevista, QOverload<int>::of(&QComboBox::activated), this, [this] { ProtegidoTitulo([this] { ContaPrevistaChange(); }); });
    connect(DBPortador, QOverload<int>::of(&QComboBox::activated), this, [this] { ProtegidoTitulo([this] { PortadorChange(); }); });
    connect(lc_PlanoPgto, QOverload<int>::of(&QComboBox::activated), this, [this] { ProtegidoTitulo([this] { PlanoChange(); }); });
    connect(LookupContas, QOverload<int>::of(&QComboBox::activated), this, [this] { ProtegidoTitulo([this] { ContaChange(); }); });
    connect(DBComboCentroCusto, QOverload<int>::of(&QComboBox::activated), this, [this] { ProtegidoTitulo([this] { UnidadeChange(); }); });
    // Unlike the combos above, the series listens to currentIndexChanged, so CodSer also follows
    // when code such as AbreEncontrado selects the series.
    connect(cmbNroSerie, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { m_criterios->CodSer = Serie(); });
    for (QComboBox* c : {cb_EndEnt, cb_EndCob, cb_EndFat})
        connect(c, QOverload<int>::of(&QComboBox::activated), this, [this, c] { ProtegidoTitulo([this, c] { EnderecoExit(c); }); });
    // Every control's keys and exits pass the window first (the grid and the menus keep
    // theirs). Installed before the fields are bound: the binding writes the value first.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != GridParcelas && !GridParcelas->isAncestorOf(w) && !qobject_cast<QMenu*>(w))
            w->installEventFilter(this);
}

QWidget* TfrmTituloAReceber::MontaBarra()
{
    auto* barra = new QWidget(this);
    auto* l = new QHBoxLayout(barra);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(N("Série"), barra));
    cmbNroSerie = Combo(barra, "cmbNroSerie");
    l->addWidget(cmbNroSerie);
    l->addWidget(new QLabel(N("Cód. Avulso"), barra));
    edCODAVU = Edicao(barra, "edCODAVU");
    edCODAVU->setMaxLength(12);
    // Converts the code to capitals while it is typed. Calling setText does not emit textEdited,
    // so there is no recursion, but it moves the cursor to the end. Typing "b" between "A" and "C"
    // leaves the cursor at 2; setText would move it to 3, so the saved position is put back.
    connect(edCODAVU, &QLineEdit::textEdited, edCODAVU, [this](const QString& t) {
        const int p = edCODAVU->cursorPosition();
        edCODAVU->setText(t.toUpper());
        edCODAVU->setCursorPosition(p);
    });
    l->addWidget(edCODAVU);
    l->addWidget(new QLabel(N("Documento"), barra));
    edNroNota = Edicao(barra, "edNroNota");
    edNroNota->setReadOnly(true);
    edNroNota->setFocusPolicy(Qt::NoFocus);
    // The mask accepts up to eight digits, none of them required, and shows an underscore for each
    // empty place. The field is read-only and gets its number from code.
    edNroNota->setInputMask(N("99999999;_"));
    l->addWidget(edNroNota);
    l->addStretch();
    btRepetir = Botao(barra, "btRepetir", N("&Repetir"), N("Cadastrar Compromisso"));
    btRepetir->setCheckable(true);
    btnFinanceiro = Botao(barra, "btnFinanceiro", N("&Financeiro"));
    btBusca = Botao(barra, "btBusca", N("&Busca"), N("Buscar por ordem alfabética. Via teclado use F4"));
    btDesfaz = Botao(barra, "btDesfaz", N("&Desfaz"), N("Cancelar edição do registro. Via teclado use Esc"));
    btOK = Botao(barra, "btOK", N("O&K"), N("Gravar o registro. Via teclado use F12"));
    menuOK = new QMenu(btOK);
    menuOK->setObjectName(N("menuOK"));
    Salva = menuOK->addAction(N("Salva"));
    Salva->setCheckable(true);
    Salva->setChecked(true);
    RBPopupMenu = new TRBPopupMenu(this);
    RBPopupMenu->setObjectName(N("RBPopupMenu"));
    RBPopupMenu->setTitle(N("Salva e Imprime"));
    RBPopupMenu->RBList = {EntradaModelosTituloAReceber()};
    RBPopupMenu->RBIniVar = N("TITULOSAVULSOS");
    Padrao = RBPopupMenu->addAction(N("Padrão"));
    SalvaEImprime = menuOK->addMenu(RBPopupMenu);
    SalvaEImprime->setCheckable(true);
    btOK->setMenu(menuOK);
    // With this mode the main part of the button still emits clicked and saves directly, while the
    // arrow beside it opens the menu.
    btOK->setPopupMode(QToolButton::MenuButtonPopup);
    for (QToolButton* b : {btRepetir, btnFinanceiro, btBusca, btDesfaz, btOK})
        l->addWidget(b);
    return barra;
}

QWidget* TfrmTituloAReceber::MontaGeral()
{
    pnGeral = new QWidget(this);
    pnGeral->setObjectName(N("pnGeral"));
    auto* l = new QVBoxLayout(pnGeral);
    auto* cab = new QHBoxLayout;
    auto* f = new QFormLayout;
    auto* parceiro = new QHBoxLayout;
    EditFilial = Combo(pnGeral, "EditFilial");
    DBCODFOR = Edicao(pnGeral, "DBCODFOR");
    DBCODFOR->setMaxLength(6);
    btCODFOR = Botao(pnGeral, "btCODFOR", N("..."));
    parceiro->addWidget(EditFilial);
    parceiro->addWidget(DBCODFOR);
    parceiro->addWidget(btCODFOR);
    f->addRow(N("Parceiro"), parceiro);
    DBNOMFOR = Edicao(pnGeral, "DBNOMFOR");
    DBULTFOR = Edicao(pnGeral, "DBULTFOR");
    // The partner's names are display fields: they can neither be typed in nor reached with Tab.
    for (QLineEdit* e : {DBNOMFOR, DBULTFOR}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    f->addRow(N("Razão Social"), DBNOMFOR);
    f->addRow(N("Nome Fantasia"), DBULTFOR);
    cb_EndEnt = Combo(pnGeral, "cb_EndEnt");
    cb_EndCob = Combo(pnGeral, "cb_EndCob");
    cb_EndFat = Combo(pnGeral, "cb_EndFat");
    f->addRow(N("Endereço de entrega:"), cb_EndEnt);
    f->addRow(N("Endereço de cobrança:"), cb_EndCob);
    f->addRow(N("Endereço de faturamento:"), cb_EndFat);
    DBDATHOR = new QDateEdit(pnGeral);
    DBDATHOR->setObjectName(N("DBDATHOR"));
    DBDATHOR->setDisplayFormat(N("dd/MM/yyyy"));
    DBDATHOR->setCalendarPopup(true);
    f->addRow(N("Operação"), DBDATHOR);
    LookupContas = Combo(pnGeral, "LookupContas");
    f->addRow(N("Conta"), LookupContas);
    DBComboCentroCusto = Combo(pnGeral, "DBComboCentroCusto");
    f->addRow(N("Unidade de Negócio"), DBComboCentroCusto);
    lc_ContaPrevista = Combo(pnGeral, "lc_ContaPrevista");
    f->addRow(N("Conta Prevista para Recebimento"), lc_ContaPrevista);
    DBPortador = Combo(pnGeral, "DBPortador");
    f->addRow(N("Portador"), DBPortador);
    lc_PlanoPgto = Combo(pnGeral, "lc_PlanoPgto");
    f->addRow(N("Plano de Pagamento"), lc_PlanoPgto);
    cab->addLayout(f, 1);
    auto* figuras = new QVBoxLayout;
    Imagem = new QLabel(pnGeral);
    Imagem->setObjectName(N("Imagem"));
    FlagCom = new QLabel(pnGeral);
    FlagCom->setObjectName(N("FlagCom"));
    figuras->addWidget(Imagem);
    figuras->addWidget(FlagCom);
    figuras->addStretch();
    cab->addLayout(figuras);
    l->addLayout(cab);
    gbTotais = new QGroupBox(N("Totais"), pnGeral);
    gbTotais->setObjectName(N("gbTotais"));
    auto* ft = new QFormLayout(gbTotais);
    edFatura = Edicao(gbTotais, "edFatura");
    edDescAcres = Edicao(gbTotais, "edDescAcres");
    edValorLiq = Edicao(gbTotais, "edValorLiq");
    edValorLiq->setReadOnly(true);
    edValorLiq->setFocusPolicy(Qt::NoFocus);
    ft->addRow(N("Valor Bruto"), edFatura);
    ft->addRow(N("Desc/Acrésc"), edDescAcres);
    ft->addRow(N("Valor Líquido"), edValorLiq);
    l->addWidget(gbTotais);
    auto* gObs = new QGroupBox(N("Observações"), pnGeral);
    DBOBSERV = new TZRichEdit(gObs);
    DBOBSERV->setObjectName(N("DBOBSERV"));
    (new QVBoxLayout(gObs))->addWidget(DBOBSERV);
    l->addWidget(gObs, 1);
    // Fields an existing title still takes.
    edFatura->setProperty("Tag", 1);
    DBComboCentroCusto->setProperty("Tag", 9999);
    return pnGeral;
}

QWidget* TfrmTituloAReceber::MontaParcelas()
{
    pnParcelas = new QGroupBox(N("Parcelamento"), this);
    pnParcelas->setObjectName(N("pnParcelas"));
    auto* l = new QVBoxLayout(pnParcelas);
    auto* barra = new QHBoxLayout;
    btInclui = Botao(pnParcelas, "btInclui", N("Inclui"), N("Incluir parcela"));
    btExclui = Botao(pnParcelas, "btExclui", N("Exclui"), N("Excluir parcela"));
    btParcelar = Botao(pnParcelas, "btParcelar", N("Parcelar"), N("Sugerir o nº de pagamentos"));
    for (QToolButton* b : {btInclui, btExclui, btParcelar})
        barra->addWidget(b);
    barra->addStretch();
    l->addLayout(barra);
    GridParcelas = new TZGrade(pnParcelas);
    GridParcelas->setObjectName(N("GridParcelas"));
    // Each entry holds field, width, title and a T or F flag, separated by tabs. The flag is F on
    // the due date and the value, the two columns that ColoreGrade can paint as open for input.
    GridParcelas->SetSelected({N("NUMERO\t6\tNº\tT"), N("DATVEN\t10\tVencimento\tF"), N("VLRPAR_PAGO\t14\tValor\tF"),
                               N("SITUACAO\t10\tSituação\tT")});
    TZEditorColuna data;
    data.tipo = TZEditorColuna::ecData;
    GridParcelas->DefineEditorColuna(N("DATVEN"), data);
    // The footer is plain text written by the window, so it must be refreshed whenever the
    // instalments change. CarregaTitulo writes a zero total when there are none.
    GridParcelas->DefineRodape(N("VLRPAR_PAGO"), rfTexto);
    GridParcelas->AllowDelete = false;
    ColoreGrade();
    l->addWidget(GridParcelas, 1);
    return pnParcelas;
}

void TfrmTituloAReceber::ColoreGrade()
{
    GridParcelas->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        const QColor cinza = QApplication::palette().color(QPalette::Button);
        // HabilitaEdicao enables the code field exactly when no title is being edited, so its
        // state serves here as the sign to paint the whole grid grey.
        if (edCODAVU->isEnabled()) {
            a.fundo = cinza;
            return;
        }
        const QString est = m_dm->PagVenda->FieldByName(N("FLGEST")).AsString().trimmed();
        // A blank status counts as open, just like "A". With either one, the due date and value
        // cells turn pale yellow with black text. With "P", for example, they stay grey, as the
        // number and situation columns do in all cases.
        const bool aberta = est.isEmpty() || est == QLatin1String("A");
        if ((campo == QLatin1String("DATVEN") || campo == QLatin1String("VLRPAR_PAGO")) && aberta) {
            a.fundo = QColor(255, 255, 225);
            a.texto = Qt::black;
        } else {
            a.fundo = cinza;
        }
    };
}

// ---- showing

void TfrmTituloAReceber::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The setup belongs to the first showing alone. FormShow makes a signal connection and refills
    // the combos, so running it again would connect the grid twice and drop the user's selections.
    if (!m_mostrada) {
        m_mostrada = true;
        // As an MDI child the window is activated through its frame, which tells only itself.
        if (auto* moldura = qobject_cast<QMdiSubWindow*>(parentWidget()))
            connect(moldura, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates antes, Qt::WindowStates depois) {
                // The frame also reports changes such as maximising or minimising, so only a step
                // from inactive to active counts as an activation.
                if ((depois & Qt::WindowActive) && !(antes & Qt::WindowActive))
                    Ativada();
            });
        ProtegidoTitulo([this] { FormShow(); });
    }
    Imagem->setVisible(false);
}

// Handles activation events delivered to the window itself, alongside the frame signal connected
// in showEvent. The event still goes on to QWidget.
bool TfrmTituloAReceber::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        Ativada();
    return QWidget::event(e);
}

// Whenever the window is activated the new/existing picture is hidden.
void TfrmTituloAReceber::Ativada() { Imagem->setVisible(false); }

void TfrmTituloAReceber::FormShow()
{
    PreencheComboDominio(EditFilial, 31);
    PreencheComboDominio(DBComboCentroCusto, 42);
    PreencheComboDominioFiltro(DBPortador, 20, N("CODTAB >= 0 AND tipcob not in ('E','+','-') AND COBATI='T'"));
    PreencheComboDominioFiltro(cmbNroSerie, 30, N("TITAVU = 'T'"));
    // Qt selects the first item when a combo that was empty is filled, so the selection is cleared
    // to make the user choose.
    for (QComboBox* c : {DBComboCentroCusto, DBPortador, cmbNroSerie})
        c->setCurrentIndex(-1);
    // The account queries must be open before PreencheCombos walks through them.
    m_dm->AbreContas();
    PreencheCombos();
    // Opening with empty keys gives the grid a dataset to attach to before there is a title.
    // CarregaTitulo opens the same query again with the real keys.
    m_dm->AbreParcelas(QString(), QString());
    GridParcelas->SetDataSet(m_dm->PagVenda);
    // A changed cell leads to a recalculation of the instalments only while m_eventos is set, so
    // code can change cells with it cleared without starting one.
    connect(GridParcelas->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int) {
        if (m_eventos)
            ProtegidoTitulo([this] { RecalculaParcelas(); });
    });
    // The read-only flag belongs to the field and not to the row, so it is set again at each move.
    // Going from a row with status "A" to one with "P" or "X" locks its value and due date, and
    // going back unlocks them. SITUACAO stays locked on all rows.
    m_dm->PagVenda->AfterScroll = [](TZQuery& q) {
        const QString est = q.FieldByName(QStringLiteral("FLGEST")).AsString();
        const bool fixa = est == QLatin1String("P") || est == QLatin1String("X");
        q.FieldByName(QStringLiteral("VLRPAR_PAGO")).ReadOnly = fixa;
        q.FieldByName(QStringLiteral("DATVEN")).ReadOnly = fixa;
        q.FieldByName(QStringLiteral("SITUACAO")).ReadOnly = true;
    };
    EditFilial->setCurrentIndex(EditFilial->findData(FilialAtual));
    HabilitaEdicao(false, false);
    btRepetir->setEnabled(false);
    // Focus comes last because HabilitaEdicao has just enabled the series combo, and a disabled
    // control cannot take it.
    cmbNroSerie->setFocus();
}

void TfrmTituloAReceber::PreencheCombos()
{
    const QSignalBlocker b1(LookupContas), b2(lc_ContaPrevista);
    // Each item shows TITCTA and carries the account key as its data. MostraTitulo later finds the
    // title's account by that key, so text and data must not be swapped.
    LookupContas->clear();
    for (m_dm->contas->First(); !m_dm->contas->Eof(); m_dm->contas->Next())
        LookupContas->addItem(m_dm->contas->FieldByName(N("TITCTA")).AsString(), m_dm->contas->FieldByName(N("CHAVE")).AsString());
    lc_ContaPrevista->clear();
    for (m_dm->contas_pag->First(); !m_dm->contas_pag->Eof(); m_dm->contas_pag->Next())
        lc_ContaPrevista->addItem(m_dm->contas_pag->FieldByName(N("TITCTA")).AsString(),
                                  m_dm->contas_pag->FieldByName(N("CHAVE_PAG")).AsString());
    LookupContas->setCurrentIndex(-1);
    lc_ContaPrevista->setCurrentIndex(-1);
}

// ---- opening

void TfrmTituloAReceber::edCODAVUExit()
{
    // The exit is ignored while a title is being opened, since loading moves the focus itself, and
    // when the field is disabled, which means a title is already being edited.
    if (m_abrindo || !edCODAVU->isEnabled())
        return;
    // 1.
    if (!CodigoAvulsoValido(edCODAVU->text())) {
        MostraMensagem(MensagemCodigoAvulsoInvalido, Aviso, 1);
        edCODAVU->setFocus();
        return;
    }
    // 2.
    if (cmbNroSerie->currentIndex() < 0 || edCODAVU->text().trimmed().isEmpty())
        return;
    m_abrindo = true;
    // The guard clears the flag on each way out, including an exception. A flag left set would
    // stop the field from searching again.
    const auto volta = qScopeGuard([this] { m_abrindo = false; });
    // 3.
    m_criterios->Limpa();
    m_criterios->CodFil = FilialAtual;
    m_criterios->CodAvu = edCODAVU->text().trimmed();
    m_criterios->CodSer = Serie();
    // 4.
    QString filial = m_criterios->CodFil, serie = m_criterios->CodSer, numero, codAvu = m_criterios->CodAvu, codCli, filCli;
    TfrmLocalizaNF busca(this);
    if (busca.LocalizaTituloAvulso(filial, serie, numero, codAvu, codCli, filCli, true)) {
        // A match is opened only when code, customer, series, number and branch are all filled.
        // Once the search has returned true, no new title is started, even if one of these is
        // blank.
        if (!codAvu.isEmpty() && !codCli.isEmpty() && !serie.isEmpty() && !numero.isEmpty() && !filial.isEmpty())
            AbreEncontrado(serie, codAvu, numero, filial, filCli, codCli);
        return;
    }
    // 5.
    NovoTitulo();
}

void TfrmTituloAReceber::NovoTitulo()
{
    m_criterios->Situacao = 2;
    m_criterios->FilFor = EditFilial->currentData().toString();
    // The customer code is padded on the left to six characters, so "123" becomes three spaces and
    // "123". An empty field stays empty and is not turned into six spaces.
    m_criterios->CodFor = DBCODFOR->text().trimmed().isEmpty() ? QString() : PreencheEsquerda(DBCODFOR->text().trimmed(), QLatin1Char(' '), 6);
    CarregaTitulo();
    // CarregaTitulo closes the query when no number could be obtained, and then there is no record
    // to write to.
    if (!m_dm->qrDin_Fatura->Active())
        return;
    btRepetir->setEnabled(false);
    lc_PlanoPgto->setEnabled(true);
    // The operation date comes from the server's clock, so it does not depend on the
    // workstation's. It is set after the load because the record must be in insert state.
    m_dm->qrDin_Fatura->FieldByName(N("DBDATHOR")).SetAsDateTime(ObtemDataHoraServidor());
}

void TfrmTituloAReceber::AbreEncontrado(const QString& serie, const QString& codAvu, const QString& numero, const QString& filial,
                                        const QString& filCli, const QString& codCli)
{
    m_criterios->CodFil = filial;
    m_criterios->CodAvu = codAvu.trimmed();
    m_criterios->CodSer = serie;
    m_criterios->NumNot = numero;
    m_criterios->FilFor = filCli;
    m_criterios->CodFor = codCli;
    cmbNroSerie->setCurrentIndex(cmbNroSerie->findData(serie));
    edCODAVU->setText(codAvu.trimmed());
    edNroNota->setText(numero.trimmed());
    // Branch and customer must be in their controls before CarregaTitulo, which reads both from
    // there to load the addresses of an existing title.
    EditFilial->setCurrentIndex(EditFilial->findData(filCli));
    DBCODFOR->setText(codCli);
    BuscaParceiro(filCli, codCli);
    m_criterios->Situacao = 3;
    CarregaTitulo();
    // The title may not have been found, in which case the query is closed and the controls below
    // must not be opened for editing.
    if (!m_dm->qrDin_Fatura->Active())
        return;
    btRepetir->setEnabled(true);
    FlagCom->setVisible(true);
    // CarregaTitulo leaves an existing title mostly grey and read-only. These four are opened
    // again afterwards; done earlier, HabilitaEdicao would undo it.
    for (QWidget* w : std::initializer_list<QWidget*>{DBComboCentroCusto, LookupContas, EditFilial, DBCODFOR}) {
        w->setEnabled(true);
        CorCampoTitulo(w, QPalette::ToolTipBase);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{LookupContas, EditFilial, DBCODFOR, cb_EndEnt, cb_EndCob, cb_EndFat})
        LiberaCampoTitulo(w);
    // The payment plan of an existing title stays fixed. HabilitaEdicao has just enabled this
    // combo, so it has to be disabled after the load.
    lc_PlanoPgto->setEnabled(false);
    AtualizaBotaoCompromisso();
}

void TfrmTituloAReceber::btBuscaClick()
{
    btBusca->setEnabled(false);
    m_criterios->Limpa();
    m_criterios->CodFil = FilialAtual;
    QString filial = FilialAtual, serie = Serie(), numero, codAvu, codCli, filCli;
    TfrmLocalizaNF busca(this);
    // The search starts from the current branch and the selected series, with no code. If nothing
    // is chosen, the buttons return to the state for a new search and the title query is not
    // touched.
    if (!busca.LocalizaTituloAvulso(filial, serie, numero, codAvu, codCli, filCli, false)) {
        lc_PlanoPgto->setEnabled(true);
        btBusca->setEnabled(true);
        btRepetir->setEnabled(false);
        return;
    }
    // Loading disables the code field, which can take the focus away from it. The flag keeps that
    // exit from starting a second search.
    m_abrindo = true;
    const auto volta = qScopeGuard([this] { m_abrindo = false; });
    AbreEncontrado(serie, codAvu, numero, filial, filCli, codCli);
}

void TfrmTituloAReceber::AbreTitulo(const QString& serie, const QString& codAvu, const QString& numero, const QString& filial,
                                    const QString& filCli, const QString& codCli)
{
    // The first showing runs FormShow, which fills the combos. AbreEncontrado looks up the series
    // and branch in them, so they must be filled beforehand.
    if (!m_mostrada)
        show();
    m_abrindo = true;
    const auto volta = qScopeGuard([this] { m_abrindo = false; });
    m_criterios->Limpa();
    AbreEncontrado(serie, codAvu, numero, filial, filCli, codCli);
}

void TfrmTituloAReceber::CarregaTitulo()
{
    TZQuery* t = m_dm->qrDin_Fatura;
    // Callers usually have the flag set already. The earlier value is restored instead of false,
    // so their own protection lasts until they finish.
    const bool estavaAbrindo = m_abrindo;
    m_abrindo = true;
    const auto volta = qScopeGuard([this, estavaAbrindo] { m_abrindo = estavaAbrindo; });
    // An edit in progress is cancelled first and the cached changes are dropped next, so nothing
    // from the previous title carries over when the query is opened with other keys.
    if (t->Active()) {
        if (t->State() != TZDataSetState::dsBrowse)
            t->Cancel();
        t->CancelUpdates();
    }
    const bool novo = Modo() == 2;
    // 1.
    TChaveTituloAReceber chave;
    chave.codfil = m_criterios->CodFil;
    chave.filcli = m_criterios->FilFor;
    chave.codcli = m_criterios->CodFor;
    chave.codser = m_criterios->CodSer;
    chave.numnot = m_criterios->NumNot;
    chave.codavu = m_criterios->CodAvu;
    chave.tipnot = m_criterios->TipNot;
    m_dm->AbreTitulo(chave);
    if (!novo && t->IsEmpty()) {
        // The register's own text (the title found was removed meanwhile, or a caller gave a
        // key that matches none).
        MostraMensagem(N("Nenhum documento encontrado!"), Aviso, 2);
        // The closed query is the signal to the caller that nothing was loaded.
        t->Close();
        return;
    }
    // 2. and 3.
    m_dm->CarregaPlanos(novo);
    m_novo = novo;
    if (novo) {
        t->Insert();
        const QDateTime agora = ObtemDataHoraServidor();
        // A new title starts as open ("A") with all amounts at zero, and takes its keys and the
        // partner's names from the criteria.
        const std::pair<const char*, QVariant> valores[] = {
            {"CODFIL", chave.codfil}, {"FILCLI", chave.filcli}, {"CODCLI", chave.codcli}, {"CODSER", chave.codser},
            {"NUMNOT", chave.numnot}, {"FLGEST", N("A")}, {"OUTTAX", 0}, {"NOMCLI", m_criterios->NomCli},
            {"ULTNOM", m_criterios->UltNom}, {"DESCON", 0}, {"VLRNOT", 0}, {"VLRLIQ", 0}, {"DATHOR", agora}, {"TIPNOT", N("F")}};
        for (const auto& [campo, valor] : valores)
            t->FieldByName(N(campo)).SetValue(valor);
        if (!chave.codavu.trimmed().isEmpty())
            t->FieldByName(N("CODAVU")).SetAsString(chave.codavu);
        const double numero = m_dm->ProximoNumero(FilialAtual, m_criterios->CodSer);
        // Without a number no title is started.
        if (numero < 1) {
            // The started record is dropped and the window goes back to searching. AbreEncontrado
            // and NovoTitulo recognise this by the closed query.
            t->Cancel();
            t->Close();
            HabilitaEdicao(false, false);
            return;
        }
        // The cast to a whole number matters: QString::number would write the double 1234567 as
        // 1.23457e+06. The record gets the number padded to six characters, so 42 is stored after
        // four spaces, while the field on screen shows it without padding.
        m_criterios->NumNot = PreencheEsquerda(QString::number(qint64(numero)), QLatin1Char(' '), 6);
        edNroNota->setText(QString::number(qint64(numero)));
        t->FieldByName(N("NUMNOT")).SetAsString(m_criterios->NumNot);
    }
    // 4.
    if (t->State() == TZDataSetState::dsBrowse)
        t->Edit();
    // This writes into the record, so it has to follow the Edit above; a new title is already in
    // insert state.
    PreencheCamposTitulo();
    t->FieldByName(N("DATHOR")).SetAsDateTime(ObtemDataHoraServidor());
    // 5. to 7.
    for (QToolButton* b : {btInclui, btExclui, btParcelar})
        b->setEnabled(novo);
    // This is a first setting by new or existing. HabilitaPorSituacao below makes the final choice
    // from the title's situation.
    GridParcelas->AllowInsert = novo;
    CarregaImagemForm(Imagem, novo ? 50 : 29, 24);
    // The previous title's total is cleared before the instalments are loaded and added up again.
    m_total = Currency();
    MostraEstado();
    // 8.
    m_dm->AbreParcelas(m_criterios->CodFil, t->FieldByName(N("SEQUEN")).AsString());
    if (!m_dm->PagVenda->IsEmpty())
        RecalculaParcelas();
    else
        GridParcelas->DefineTextoRodape(N("VLRPAR_PAGO"), TextoTotalTitulo(Currency()));
    // 9.
    if (t->State() == TZDataSetState::dsBrowse)
        t->Edit();
    MostraTitulo();
    // The general state has to be set before HabilitaPorSituacao, which makes exceptions to it. In
    // the reverse order those exceptions would be overwritten.
    HabilitaEdicao(true, novo);
    // 10. and 11.
    HabilitaPorSituacao(novo);
    // 12.
    for (QComboBox* c : {cb_EndEnt, cb_EndCob, cb_EndFat})
        c->setEnabled(!novo);
    // The addresses are loaded at the end because, for an existing title, HabilitaEdicao clears
    // the selection of these three combos through CoresEdicao.
    if (!novo)
        CarregaEnderecos(EditFilial->currentData().toString(), PreencheEsquerda(DBCODFOR->text().trimmed(), QLatin1Char(' '), 6));
}

void TfrmTituloAReceber::HabilitaPorSituacao(bool novo)
{
    TZQuery* t = m_dm->qrDin_Fatura;
    const bool renegociada = t->FieldByName(N("RENEGOCIADA")).AsString() == QLatin1String("T");
    // A new title is editable without asking the data module; an existing one is checked by branch
    // and SEQUEN.
    const bool editavel = novo || m_dm->Editavel(t->FieldByName(N("CODFIL")).AsString(), t->FieldByName(N("SEQUEN")).AsString());
    const bool parcelas = editavel && !renegociada;
    for (QToolButton* b : {btInclui, btExclui, btParcelar})
        b->setEnabled(parcelas);
    GridParcelas->AllowInsert = parcelas;
    // A renegotiated title is treated as having no open instalment. An existing title with an open
    // one can change its gross value but not its discount; without one, the gross value is locked
    // too. A new title keeps both fields open.
    const bool aberta = ExisteParcelaAberta() && !renegociada;
    if (aberta || novo) {
        edFatura->setEnabled(true);
        CorCampoTitulo(edFatura, QPalette::ToolTipBase);
        gbTotais->setEnabled(true);
    }
    if (aberta && !novo) {
        edDescAcres->setEnabled(false);
        CorCampoTitulo(edDescAcres, QPalette::Base);
    }
    if (!aberta && !novo)
        edFatura->setEnabled(false);
}

void TfrmTituloAReceber::PreencheCamposTitulo()
{
    TCamposTituloAReceber c;
    c.codavu = edCODAVU->text().trimmed();
    c.codfil = FilialAtual;
    c.codser = m_criterios->CodSer;
    // The number is read from the record, which holds the one just drawn for a new title as well
    // as the one stored in an existing title.
    c.numnot = m_dm->qrDin_Fatura->FieldByName(N("NUMNOT")).AsString();
    c.flgtip = m_tipoParceiro;
    c.filialUsuario = FilialUsuario;
    c.codigoUsuario = CodigoUsuario;
    m_dm->PreencheCamposTitulo(c);
}

void TfrmTituloAReceber::MostraEstado()
{
    const QString est = m_dm->qrDin_Fatura->FieldByName(N("FLGEST")).AsString();
    if (est == QLatin1String("Q")) {
        CarregaImagemForm(FlagCom, 50, 24);
        FlagCom->setToolTip(N("Esta fatura já foi quitada."));
    } else if (est == QLatin1String("A")) {
        CarregaImagemForm(FlagCom, 24, 24);
        FlagCom->setToolTip(N("Esta fatura está em aberto."));
    } else {
        // Any status other than "Q" and "A" ends here and is shown as cancelled, so a further
        // status would need its own branch above.
        CarregaImagemForm(FlagCom, 9, 24);
        FlagCom->setToolTip(N("Esta fatura foi cancelada."));
    }
}

// The title's fields in the controls that are not bound to it (combos chosen by code).
void TfrmTituloAReceber::MostraTitulo()
{
    TZQuery* t = m_dm->qrDin_Fatura;
    // The controls are bound at the first title and stay bound to the same query object. The
    // window property remembers this, so later titles do not bind them again.
    if (!property("vinculado").toBool()) {
        setProperty("vinculado", true);
        VinculaCampo(edFatura, t, N("VLRNOT"));
        VinculaCampo(edDescAcres, t, N("DESCON"));
        VinculaCampo(edValorLiq, t, N("VLRLIQ"));
        VinculaCampo(DBDATHOR, t, N("DBDATHOR"));
        VinculaCampo(DBOBSERV, t, N("OBSERV"));
    }
    const QSignalBlocker b1(LookupContas), b2(lc_ContaPrevista), b3(DBPortador), b4(lc_PlanoPgto), b5(DBComboCentroCusto);
    // When the stored key is not in the list, findData gives -1 and the combo shows nothing
    // selected.
    LookupContas->setCurrentIndex(LookupContas->findData(t->FieldByName(N("CHAVE")).AsString()));
    lc_ContaPrevista->setCurrentIndex(lc_ContaPrevista->findData(t->FieldByName(N("CHAVE_PAG")).AsString()));
    const QString portad = t->FieldByName(N("PORTAD")).AsString();
    // An empty code is handled apart, so it cannot match a list item whose own data is empty.
    DBPortador->setCurrentIndex(portad.isEmpty() ? -1 : DBPortador->findData(portad));
    CorCampoTitulo(lc_ContaPrevista, DBPortador->currentText().trimmed() == QLatin1String("NAO USA") ? QPalette::ToolTipBase
                                                                                                    : QPalette::Button);
    DBComboCentroCusto->setCurrentIndex(DBComboCentroCusto->findData(t->FieldByName(N("CODCTR")).AsString()));
    // The plans are listed again for each title, because CarregaPlanos loads them according to
    // whether the title is new.
    lc_PlanoPgto->clear();
    // The item data joins FILPGT and CODPGT in that order, so "01" and "003" give "01003". The
    // lookup below must join them the same way or the title's plan will not be found.
    for (m_dm->qrdimPlanos->First(); !m_dm->qrdimPlanos->Eof(); m_dm->qrdimPlanos->Next())
        lc_PlanoPgto->addItem(m_dm->qrdimPlanos->FieldByName(N("APEPGT")).AsString(),
                              m_dm->qrdimPlanos->FieldByName(N("FILPGT")).AsString() + m_dm->qrdimPlanos->FieldByName(N("CODPGT")).AsString());
    lc_PlanoPgto->setCurrentIndex(
        lc_PlanoPgto->findData(t->FieldByName(N("FILPGT")).AsString() + t->FieldByName(N("CODPGT")).AsString()));
}

// ---- states

void TfrmTituloAReceber::HabilitaEdicao(bool editando, bool novo)
{
    // The window uses three combinations: neither flag for searching, both for a new title, and
    // editando alone for an existing one. Disabling the panel also disables what is inside it,
    // whatever the single controls are set to below.
    pnGeral->setEnabled(editando);
    Imagem->setVisible(novo);
    cmbNroSerie->setEnabled(!editando);
    edCODAVU->setEnabled(!editando);
    btDesfaz->setEnabled(editando);
    btOK->setEnabled(editando);
    btnFinanceiro->setEnabled(editando);
    btBusca->setEnabled(!editando);
    const bool novoEditando = editando && novo;
    for (QWidget* w : std::initializer_list<QWidget*>{btInclui, btExclui, btParcelar, DBOBSERV, edFatura, edDescAcres, edValorLiq,
                                                      DBComboCentroCusto})
        w->setEnabled(novoEditando);
    EditFilial->setEnabled(novo);
    DBCODFOR->setEnabled(novo);
    btCODFOR->setEnabled(novo);
    CoresEdicao(editando, novo);
    // An existing title keeps what it was saved with; the tagged fields stay writable.
    DefineSomenteLeitura(pnGeral, editando && !novo);
    // These stay enabled for an existing title too, where the read-only setting above is what
    // restricts them. That is why AbreEncontrado must release LookupContas and not just enable it.
    for (QComboBox* c : {LookupContas, lc_ContaPrevista, DBPortador, lc_PlanoPgto})
        c->setEnabled(editando);
    DBDATHOR->setEnabled(editando);
    DefineSomenteLeitura(pnParcelas, false);
    // The net value sits inside the panel whose read-only state was just changed, so its own lock
    // is set again.
    edValorLiq->setReadOnly(true);
    // ColoreGrade picks its colours from the state of the code field, which changed above without
    // any change in the grid's data, so a repaint must be requested.
    GridParcelas->viewport()->update();
}

void TfrmTituloAReceber::CoresEdicao(bool editando, bool novo)
{
    const std::initializer_list<QWidget*> obrigatorios{DBComboCentroCusto, edFatura, DBDATHOR, LookupContas, lc_ContaPrevista,
                                                      DBPortador, lc_PlanoPgto, EditFilial, DBCODFOR};
    const std::initializer_list<QWidget*> livres{edDescAcres, DBOBSERV, cb_EndEnt, cb_EndCob, cb_EndFat};
    // Only a new title gets the input colours, yellow for one group and the normal background for
    // the other. Searching and existing titles continue below and turn grey.
    if (editando && novo) {
        CorCampoTitulo(cmbNroSerie, QPalette::Button);
        CorCampoTitulo(edCODAVU, QPalette::Button);
        for (QWidget* w : obrigatorios)
            CorCampoTitulo(w, QPalette::ToolTipBase);
        for (QWidget* w : livres)
            CorCampoTitulo(w, QPalette::Base);
        return;
    }
    CorCampoTitulo(cmbNroSerie, editando ? QPalette::Button : QPalette::Base);
    CorCampoTitulo(edCODAVU, editando ? QPalette::Button : QPalette::Base);
    for (QWidget* w : obrigatorios)
        CorCampoTitulo(w, QPalette::Button);
    for (QWidget* w : livres)
        CorCampoTitulo(w, QPalette::Button);
    // The address selection is emptied when searching and for an existing title alike, with
    // signals blocked. CarregaTitulo therefore loads the addresses after this.
    for (QComboBox* c : {cb_EndEnt, cb_EndCob, cb_EndFat}) {
        const QSignalBlocker b(c);
        c->setCurrentIndex(-1);
    }
}

void TfrmTituloAReceber::AtualizaBotaoCompromisso()
{
    TZQuery* t = m_dm->qrDin_Fatura;
    // A filled SEQAGC means the title has a commitment, shown by the pressed button and its hint.
    // Active() is tested first, so no field is read from a closed query.
    const bool agendado = t->Active() && !t->FieldByName(N("SEQAGC")).AsString().trimmed().isEmpty();
    btRepetir->setChecked(agendado);
    btRepetir->setToolTip(agendado ? N("Compromisso cadastrado!") : N("Cadastrar compromisso!"));
}
