/*
 * Shows the database audit as a tree of checks beside a stack of pages, and runs the checks
 * through the data module m_dm. A double click on a check or the full run goes through Processa,
 * which runs the check if it has no query yet and sets its node's icon; MostraResultado then picks
 * the page from the state of that query. A single click runs nothing and only shows what m_dm
 * already holds. During a full run m_rodando makes the tree and key handlers return at once and
 * postpones closing, because RodaTodos lets events through between checks.
 */
#include "zvfaudit.h"

#include "ZVCGrade.h"
#include "ZVSpliter.h"
#include "ZVUDataSet.h"
#include "ZVUEsperaExterna.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUZelvarException.h"
#include "zvdaudit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The constructor of this static object registers the factory during static initialisation, so the
// window can be created by name without a direct call into this code.
static TRegistraJanela s_registro("frmAuditoriaBase", [](QWidget* pai) { return new TFrmAuditoriaBase(pai); });

namespace {
// The literals hold accented Portuguese text, so they are decoded explicitly as UTF-8.
inline QString N(const char* t) { return QString::fromUtf8(t); }

// The node's code: "-1" for a group, the check number for a check.
QString CodigoNo(const QTreeWidgetItem* no) { return no ? no->data(0, Qt::UserRole).toString() : QString(); }

QPlainTextEdit* NovoMemo(QWidget* pai, const char* nome)
{
    auto* m = new QPlainTextEdit(pai);
    m->setObjectName(N(nome));
    m->setReadOnly(true);
    return m;
}

QToolButton* NovoBotao(QWidget* pai, const char* nome, const char* texto, const char* dica, int figura)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(N(nome));
    b->setText(N(texto));
    b->setToolTip(N(dica));
    b->setIcon(FiguraForms(figura, 16));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}
}  // namespace

// The data module is a child of the window, so the queries and error texts it holds last as long
// as the window does. The three Monta calls must come before MostraInstrucoes, which uses
// PageControl, Instrucoes and PanelTitulo.
TFrmAuditoriaBase::TFrmAuditoriaBase(QWidget* pai) : QWidget(pai), m_dm(new TdmAuditoriaBase(this))
{
    setObjectName(N("frmAuditoriaBase"));
    setWindowTitle(N("Auditoria de base de dados"));
    // An accepted close deletes the window and its data module, so the next opening starts with no
    // check run.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 560);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(MontaBarra());
    auto* corpo = new QHBoxLayout();
    corpo->setSpacing(0);
    corpo->addWidget(MontaArvore());
    auto* divisor = new TzvSplitter(this, alLeft);
    divisor->SetName(N("zvSplitter1"));
    corpo->addWidget(divisor);
    corpo->addWidget(MontaPaginas(), 1);
    l->addLayout(corpo, 1);
    // FormCreate: the whole tree expanded, the instructions shown.
    TreeView->expandAll();
    MostraInstrucoes();
}

TFrmAuditoriaBase::~TFrmAuditoriaBase() = default;

QWidget* TFrmAuditoriaBase::MontaBarra()
{
    auto* barra = new QToolBar(this);
    barra->setObjectName(N("ToolBar1"));
    // The ampersand gives the button its Alt shortcut; the function keys named in the hints are
    // handled in keyPressEvent.
    BtnTodos = NovoBotao(this, "BtnTodos", "&Todos", "Validar todos os itens da auditoria. Via teclado use F2.", 50);
    BtnInstrucoes = NovoBotao(this, "BtnInstrucoes", "&Instruções", "Instruções para utilização. Via teclado use F3.", 2);
    BtnResumo = NovoBotao(this, "BtnResumo", "&Resumo", "Resumo da Auditoria. Via teclado use F4.", 69);
    barra->addWidget(BtnTodos);
    barra->addWidget(BtnInstrucoes);
    barra->addWidget(BtnResumo);
    connect(BtnTodos, &QToolButton::clicked, this, [this] { BtnTodosClick(); });
    connect(BtnInstrucoes, &QToolButton::clicked, this, [this] { MostraInstrucoes(); });
    connect(BtnResumo, &QToolButton::clicked, this, [this] { MostraResumo(); });
    return barra;
}

QWidget* TFrmAuditoriaBase::MontaArvore()
{
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(N("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setMinimumWidth(240);
    TreeView->setMaximumWidth(320);
    const QIcon inicial = FiguraForms(2, 16);
    QTreeWidgetItem* grupo = nullptr;
    for (const TNoAuditoria& no : NosAuditoria()) {
        // A check hangs under the last group seen, so the catalogue must start with a group. For
        // numbers -1, 1, 2, -1, 3, checks 1 and 2 go under the first group and 3 under the second.
        QTreeWidgetItem* item = no.numero < 0 ? new QTreeWidgetItem(TreeView) : new QTreeWidgetItem(grupo);
        item->setText(0, no.titulo);
        // Stored as text, "-1" for groups; CodigoNo reads it back and LocalizaNo compares it as
        // text.
        item->setData(0, Qt::UserRole, QString::number(no.numero));
        item->setIcon(0, inicial);
        if (no.numero < 0)
            grupo = item;
    }
    // The handlers read the tree's current item, not the signal's arguments. A double click also
    // delivers a plain click first, which costs no SELECT because TreeViewClick never runs a
    // check.
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this] { TreeViewDblClick(); });
    connect(TreeView, &QTreeWidget::itemClicked, this, [this] { TreeViewClick(); });
    return TreeView;
}

QWidget* TFrmAuditoriaBase::MontaPaginaResultado()
{
    Resultado = new QWidget(this);
    Resultado->setObjectName(N("Resultado"));
    auto* l = new QVBoxLayout(Resultado);
    l->setContentsMargins(0, 0, 0, 0);
    auto* divisor = new QSplitter(Qt::Vertical, Resultado);
    divisor->setObjectName(N("Splitter1"));
    auto* grade = new QWidget(divisor);
    auto* lg = new QVBoxLayout(grade);
    lg->setContentsMargins(0, 0, 0, 0);
    ShowGrid = new TZGrade(grade);
    ShowGrid->setObjectName(N("ShowGrid"));
    ShowGrid->ReadOnly = true;
    ShowGrid->Editing = false;
    ShowGrid->AllowInsert = false;
    ShowGrid->AllowDelete = false;
    lg->addWidget(ShowGrid, 1);
    PanelTempo = new QLabel(grade);
    PanelTempo->setObjectName(N("PanelTempo"));
    lg->addWidget(PanelTempo);
    PanelDica = new QWidget(divisor);
    PanelDica->setObjectName(N("PanelDica"));
    PanelDica->setAutoFillBackground(true);
    QPalette p = PanelDica->palette();
    p.setColor(QPalette::Window, QColor(255, 255, 225));  // the info colour
    PanelDica->setPalette(p);
    auto* ld = new QHBoxLayout(PanelDica);
    Image1 = new QLabel(PanelDica);
    Image1->setObjectName(N("Image1"));
    Image1->setFixedSize(16, 16);
    Dica = new QLabel(PanelDica);
    Dica->setObjectName(N("Dica"));
    Dica->setWordWrap(true);
    ld->addWidget(Image1, 0, Qt::AlignTop);
    ld->addWidget(Dica, 1);
    divisor->addWidget(grade);
    divisor->addWidget(PanelDica);
    // Index 0 is the grid side. The hint panel keeps stretch 0, so extra height goes to the grid.
    divisor->setStretchFactor(0, 1);
    l->addWidget(divisor);
    return Resultado;
}

QWidget* TFrmAuditoriaBase::MontaPaginas()
{
    auto* lado = new QWidget(this);
    auto* l = new QVBoxLayout(lado);
    l->setContentsMargins(0, 0, 0, 0);
    PanelTitulo = new QLabel(lado);
    PanelTitulo->setObjectName(N("PanelTitulo"));
    QFont f = PanelTitulo->font();
    f.setBold(true);
    PanelTitulo->setFont(f);
    l->addWidget(PanelTitulo);
    PageControl = new QStackedWidget(lado);
    PageControl->setObjectName(N("PageControl"));

    // The pages are created as children of the window; the addWidget calls below hand them over to
    // the stack.
    Instrucoes = new QWidget(this);
    Instrucoes->setObjectName(N("Instrucoes"));
    auto* li = new QVBoxLayout(Instrucoes);
    MemoInstrucoes = NovoMemo(Instrucoes, "MemoInstrucoes");
    MemoInstrucoes->setPlainText(InstrucoesAuditoria());
    ProgressBar = new QProgressBar(Instrucoes);
    ProgressBar->setObjectName(N("ProgressBar"));
    // The bar sits on the instructions page, so it can be seen only while that page is current;
    // RodaTodos switches there before showing it.
    ProgressBar->hide();
    li->addWidget(MemoInstrucoes, 1);
    li->addWidget(ProgressBar);

    Vazio = new QWidget(this);
    Vazio->setObjectName(N("Vazio"));
    auto* lv = new QVBoxLayout(Vazio);
    PanelVazio = new QLabel(N("Não há ocorrências deste item !"), Vazio);
    PanelVazio->setObjectName(N("PanelVazio"));
    PanelVazio->setAlignment(Qt::AlignCenter);
    lv->addWidget(PanelVazio);

    PaginaResumo = new QWidget(this);
    PaginaResumo->setObjectName(N("Resumo"));
    auto* lr = new QVBoxLayout(PaginaResumo);
    Resumo = NovoMemo(PaginaResumo, "Resumo");
    lr->addWidget(Resumo);

    Erro = new QWidget(this);
    Erro->setObjectName(N("Erro"));
    auto* le = new QVBoxLayout(Erro);
    // Shared by two writers: MostraResultado puts one failed check's text here and MostraResumo
    // the error lines of the whole summary. The last one to run wins.
    MemoErro = NovoMemo(Erro, "MemoErro");
    le->addWidget(MemoErro);

    PageControl->addWidget(Instrucoes);
    PageControl->addWidget(MontaPaginaResultado());
    PageControl->addWidget(Vazio);
    PageControl->addWidget(PaginaResumo);
    PageControl->addWidget(Erro);
    l->addWidget(PageControl, 1);
    return lado;
}

void TFrmAuditoriaBase::showEvent(QShowEvent* e)
{
    CarregaImagemForm(Image1, 2, 16);
    QWidget::showEvent(e);
}

void TFrmAuditoriaBase::keyPressEvent(QKeyEvent* e)
{
    // Returning without ignoring the event leaves it accepted, so keys pressed during a run do not
    // pass on to the parent widget either.
    if (m_rodando)
        return;
    switch (e->key()) {
    case Qt::Key_F2:
        if (BtnTodos->isEnabled())
            BtnTodosClick();
        return;
    case Qt::Key_F3:
        if (BtnInstrucoes->isEnabled())
            MostraInstrucoes();
        return;
    case Qt::Key_F4:
        if (BtnResumo->isEnabled())
            MostraResumo();
        return;
    case Qt::Key_Escape:
        FechaForm(this);
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

// Numbers the nodes in display order, groups included, by walking from the top on each call. With
// group A holding two checks and group B holding one, A is 0, its checks 1 and 2, B is 3 and its
// check 4. A negative index or one past the end gives null, and callers rely on that to stop loops
// or skip work.
QTreeWidgetItem* TFrmAuditoriaBase::No(int indice) const
{
    int i = 0;
    for (int g = 0; g < TreeView->topLevelItemCount(); ++g) {
        QTreeWidgetItem* grupo = TreeView->topLevelItem(g);
        if (i++ == indice)
            return grupo;
        for (int c = 0; c < grupo->childCount(); ++c)
            if (i++ == indice)
                return grupo->child(c);
    }
    return nullptr;
}

// Returns the position that No accepts, or -1 when no node has the number. Groups all carry -1, so
// asking for -1 would find the first group; callers pass check numbers.
int TFrmAuditoriaBase::LocalizaNo(int numero) const
{
    const QString codigo = QString::number(numero);
    for (int i = 0; QTreeWidgetItem* no = No(i); ++i)
        if (CodigoNo(no) == codigo)
            return i;
    return -1;
}

void TFrmAuditoriaBase::DefineFiguraNo(int numero, int figura)
{
    // An unknown number gives position -1, for which No returns null, so no icon changes.
    if (QTreeWidgetItem* no = No(LocalizaNo(numero)))
        no->setIcon(0, FiguraForms(figura, 16));
    TreeView->viewport()->update();
}

void TFrmAuditoriaBase::TreeViewDblClick()
{
    if (m_rodando)
        return;
    const QString codigo = CodigoNo(TreeView->currentItem());
    if (codigo.isEmpty() || codigo == N("-1"))
        return;
    // The answer is not used here: whatever the outcome, MostraResultado decides what to display.
    Processa(codigo.toInt());
    MostraResultado(codigo.toInt());
}

void TFrmAuditoriaBase::TreeViewClick()
{
    if (m_rodando)
        return;
    const QString codigo = CodigoNo(TreeView->currentItem());
    // A null query means the check has not run; that case, a group and an empty selection all lead
    // to the instructions.
    if (!codigo.isEmpty() && codigo != N("-1") && m_dm->Consulta(codigo.toInt()))
        MostraResultado(codigo.toInt());
    else
        MostraInstrucoes();
}

// Answers whether a full run may go on. A failed SELECT still gives true, so one broken check does
// not stop the others; only a failure of the title processing gives false.
bool TFrmAuditoriaBase::Processa(int numero)
{
    // A check that already has its query is left as it is, with its icon and PanelTempo untouched.
    if (m_dm->Consulta(numero))
        return true;
    qint64 ms = 0;
    PanelTempo->clear();
    switch (m_dm->Executa(numero, &ms)) {
    case TdmAuditoriaBase::TExecucao::JaExecutado:
        return true;
    case TdmAuditoriaBase::TExecucao::Executado:
        // The time is added to midnight and cut to whole seconds: 65300 ms shows 00:01:05, and
        // anything under a second shows 00:00:00.
        PanelTempo->setText(N("Tempo de Pesquisa: ") + QTime(0, 0).addMSecs(int(ms)).toString(N("hh:mm:ss")));
        // Figure 50 marks a check without rows and 12 one with rows; failures get 9, and nodes
        // start with 2.
        DefineFiguraNo(numero, m_dm->Consulta(numero)->IsEmpty() ? 50 : 12);
        return true;
    case TdmAuditoriaBase::TExecucao::Falhou:
        DefineFiguraNo(numero, 9);
        return true;
    case TdmAuditoriaBase::TExecucao::ProcessamentoFalhou:
        DefineFiguraNo(numero, 9);
        return false;
    }
    return true;
}

// Displays what m_dm holds without running anything. A closed query leads to the error page, an
// open one without rows to the empty page, and the rest to the grid.
void TFrmAuditoriaBase::MostraResultado(int numero)
{
    const QString dica = DicaAuditoria(numero);
    Dica->setText(dica);
    // Leaves 60 pixels beside the text but never limits it below 60: a panel of 640 gives 580, one
    // of 100 gives 60. The limit is worked out again at the next result, not on resize.
    Dica->setMaximumWidth(qMax(60, PanelDica->width() - 60));
    PanelDica->setVisible(!dica.isEmpty());
    TZQuery* q = m_dm->Consulta(numero);
    ShowGrid->SetSelected(QStringList());
    ShowGrid->SetDataSet(q);
    const int indice = LocalizaNo(numero);
    PanelTitulo->setText(indice >= 0 ? No(indice)->text(0) : QString());
    // A failed SELECT leaves its query closed, so this is the test for an error. It comes before
    // IsEmpty, which is then asked only of an open query.
    if (q && !q->Active()) {
        MemoErro->clear();
        MemoErro->setPlainText(m_dm->TextoErro(numero).join(QLatin1Char('\n')));
        PageControl->setCurrentWidget(Erro);
        return;
    }
    PageControl->setCurrentWidget(q && q->IsEmpty() ? Vazio : Resultado);
}

void TFrmAuditoriaBase::MostraInstrucoes()
{
    PageControl->setCurrentWidget(Instrucoes);
    PanelTitulo->setText(N("Instruções"));
}

void TFrmAuditoriaBase::MostraResumo()
{
    PageControl->setCurrentWidget(PaginaResumo);
    PanelTitulo->setText(N("Resumo"));
    MemoErro->clear();
    // Built afresh on each call from the current states, so a summary asked for halfway covers the
    // checks run up to then.
    const TResumoAuditoria r =
        MontaResumoAuditoria([this](int n) { return m_dm->Estado(n); }, QDateTime::currentDateTime());
    MemoErro->setPlainText(r.erros.join(QLatin1Char('\n')));
    Resumo->setPlainText(r.texto.join(QLatin1Char('\n')));
}

// Ignoring the event also keeps WA_DeleteOnClose from deleting the window; BtnTodosClick repeats
// the close once the run has ended.
void TFrmAuditoriaBase::closeEvent(QCloseEvent* e)
{
    if (m_rodando) {
        // Closing frees the checks' queries, which the run is still using: the window closes
        // when the run is over.
        m_fecharAoFim = true;
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void TFrmAuditoriaBase::BtnTodosClick()
{
    if (m_rodando || !BtnTodos->isEnabled())
        return;
    int total = 0;
    // No returns null one past the last node, so total counts groups as well as checks.
    while (No(total))
        ++total;
    bool completa = false;
    {
        // No key, click or close of a person is taken while the checks run; the tree and the
        // progress bar still repaint between them.
        const TEsperaExterna espera;
        // Lowers m_rodando on leaving the block, even by an exception. The block ends before the
        // code below because FechaForm would meet closeEvent with the flag still up, and the close
        // would be postponed again.
        struct TFimRodada {
            bool& rodando;
            ~TFimRodada() { rodando = false; }
        } fim{m_rodando};
        m_rodando = true;
        BtnTodos->setEnabled(false);
        completa = RodaTodos(total);
    }
    ProgressBar->hide();
    if (completa)
        MostraResultado(1);  // "&Todos" stays off for the window's life
    else
        BtnTodos->setEnabled(true);  // the run ended early: the checks not run yet can still be run
    // Kept as the last step, since closing gives up the window and no member should be used
    // afterwards.
    if (m_fecharAoFim) {
        m_fecharAoFim = false;
        FechaForm(this);
    }
}

// Marks the transaction sequence, then processes the nodes in tree order. False means the run
// stopped early, at the marking or at the title processing; true can still include checks whose
// SELECT failed.
bool TFrmAuditoriaBase::RodaTodos(int total)
{
    MostraInstrucoes();
    ProgressBar->setMaximum(total);
    ProgressBar->setValue(0);
    ProgressBar->show();
    try {
        // Done before any check; if it throws, the message is shown and no check runs.
        m_dm->AtualizaSequenciaTransacoes();
    } catch (const std::exception& e) {
        MostraMensagem(N("Erro ao marcar a sequência das transações!\n\n") + MensagemExcecao(e), N("Erro"), 0);
        return false;
    }
    for (int i = 0; i < total; ++i) {
        // Groups give -1 and are skipped, but they still move the progress bar, whose maximum
        // counts them too.
        const int numero = CodigoNo(No(i)).toInt();
        if (numero > 0 && !Processa(numero))
            return false;  // the title processing failed and said so
        ProgressBar->setValue(i);
        // Repaints the new icon and the bar. Handlers can run inside this call, so m_rodando must
        // already be true: otherwise a close here could free the queries in the middle of the
        // loop.
        QApplication::processEvents();
    }
    return true;
}
