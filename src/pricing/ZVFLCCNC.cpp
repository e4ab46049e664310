/*
 * Lets the user record prices collected from competitors against a price table, or copy one
 * competitor and table's entries to another pair and go on from there. The window is either
 * choosing conditions or editing rows, and m_edicao tells which: a successful search locks the
 * conditions and opens the grid, while saving or cancelling reverses this. Rows live in the data
 * module's Pesquisa query, which the grid, the detail line and the handlers share, so a change of
 * current row has to refresh the reference lock and the detail line. A typed reference is checked
 * at once and fills or removes its row, a typed price goes to the module, and saving first hands
 * over the open cell, then checks the rows, then stores them with the collection date.
 */
#include "ZVFLCCNC.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVFLCGRA.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFuncoesForm.h"
#include "ZVUFuncoesTela.h"
#include "ZVUMensagem.h"
#include "ZVUPesquisaComum.h"
#include "ZVURegistroJanelas.h"
#include "ZVUZelvarException.h"
#include "Zvdlccnc.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Runs during static initialisation, so the window can be opened by the name "frmLctoConc", the
// same text the constructor sets as object name. It passes just the parent, leaving the data
// module to its default.
static TRegistraJanela s_registro("frmLctoConc", [](QWidget* pai) -> QWidget* { return TfrmLctoConc::Cria(pai); });

namespace {
const QString Aviso = QStringLiteral("Aviso");
const QString Titulo = QStringLiteral("Lançamentos de Preços da Concorrência");
// Domain number from which FormShow fills both competitor lists.
constexpr int DominioConcorrentes = 34;
// The order must match the header labels of pnlZoom, because AtualizaDetalhe places the values by
// position. MostraDetalhe hides these same fields in the grid.
const QStringList kDescritivos = {QStringLiteral("DESMAT"), QStringLiteral("ESPMAT"), QStringLiteral("ITEDIV"), QStringLiteral("ITESUB")};

// Returns the widget it was given, so creation and naming fit in one expression and keep the
// concrete type.
template <class T>
T* Nomeia(T* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

QToolButton* Botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica)
{
    auto* b = Nomeia(new QToolButton(pai), nome);
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Sets both roles because different widget styles paint a field's background from either. The
// colour comes from the application's palette and not the widget's own, so switching back and
// forth does not drift.
void Colore(QWidget* w, QPalette::ColorRole papel)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(papel));
    p.setColor(QPalette::Button, QApplication::palette().color(papel));
    w->setPalette(p);
}

// Field names are compared without regard to case, so the spelling the query returns does not
// matter.
bool Campo(const QString& campo, const char* nome) { return campo.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0; }
} // namespace

// ---------------------------------------------------------------------------------------
// Construction

TfrmLctoConc* TfrmLctoConc::Cria(QWidget* pai, TdmLctoConc* dm) { return new TfrmLctoConc(pai, dm); }

// The order matters. The layout must exist before the three builders add to it, and the widgets
// must exist before LigaEventos connects them. Without a module from the caller, CriaDmLctoConc
// supplies one.
TfrmLctoConc::TfrmLctoConc(QWidget* pai, TdmLctoConc* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmLctoConc())
{
    setObjectName(QStringLiteral("frmLctoConc"));
    setWindowTitle(Titulo);
    setAttribute(Qt::WA_DeleteOnClose);
    new QVBoxLayout(this);
    CriaCondicoes(this);
    CriaGrade(this);
    CriaRodape(this);
    LigaEventos();
    EstadoPesquisa();
    // EstadoPesquisa has just enabled this button, but nothing is chosen yet; AtualizaPesquisar
    // enables it again once a pair is complete.
    btPesquisar->setEnabled(false);
    resize(900, 560);
}

// Qt deletes the child grid after this body has run, so the grid lets go of the query here, before
// its own destruction.
TfrmLctoConc::~TfrmLctoConc() { grdItens->SetDataSet(nullptr); }

void TfrmLctoConc::CriaCondicoes(QWidget* pai)
{
    auto* linha = new QHBoxLayout;
    // Named apart from other windows' panels: the locking keeps its state by name.
    auto* condicoes = Nomeia(new QGroupBox(QStringLiteral("Condições de Busca"), pai), "pnCondicoesLctoConc");
    pnCondicoes = condicoes;
    auto* lc = new QHBoxLayout(condicoes);
    gbProcura = Nomeia(new QGroupBox(QStringLiteral("Procura"), condicoes), "gbProcura");
    auto* lp = new QGridLayout(gbProcura);
    Edconc1 = Nomeia(new QComboBox(gbProcura), "Edconc1");
    LookupComboTab1 = Nomeia(new QComboBox(gbProcura), "LookupComboTab1");
    lp->addWidget(new QLabel(QStringLiteral("Concorrente"), gbProcura), 0, 0);
    lp->addWidget(Edconc1, 0, 1);
    lp->addWidget(new QLabel(QStringLiteral("Tabela de Preços"), gbProcura), 1, 0);
    lp->addWidget(LookupComboTab1, 1, 1);
    gbAcao = Nomeia(new QGroupBox(QStringLiteral("Ação"), condicoes), "gbAcao");
    auto* la = new QGridLayout(gbAcao);
    ChkCopia = Nomeia(new QCheckBox(QStringLiteral("Copiar para:"), gbAcao), "ChkCopia");
    Edconc2 = Nomeia(new QComboBox(gbAcao), "Edconc2");
    LookupComboTab2 = Nomeia(new QComboBox(gbAcao), "LookupComboTab2");
    la->addWidget(ChkCopia, 0, 0, 1, 2);
    la->addWidget(new QLabel(QStringLiteral("Concorrente"), gbAcao), 1, 0);
    la->addWidget(Edconc2, 1, 1);
    la->addWidget(new QLabel(QStringLiteral("Tabela de Preços"), gbAcao), 2, 0);
    la->addWidget(LookupComboTab2, 2, 1);
    lc->addWidget(gbProcura, 1);
    lc->addWidget(gbAcao, 1);
    linha->addWidget(condicoes, 1);
    btPesquisar = Nomeia(new QPushButton(QStringLiteral("&Pesquisar"), pai), "btPesquisar");
    btPesquisar->setAutoDefault(false);
    linha->addWidget(btPesquisar, 0, Qt::AlignBottom);
    // The cast relies on the vertical layout installed by the constructor; addLayout does not
    // exist in the QLayout base class.
    static_cast<QBoxLayout*>(pai->layout())->addLayout(linha);
}

void TfrmLctoConc::CriaGrade(QWidget* pai)
{
    auto* linha = new QHBoxLayout;
    grdItens = Nomeia(new TZGrade(pai), "grdItens");
    // Rows are added and removed through btInclui and btApaga instead, whose handlers also call
    // AjustaReferencia for the new current row.
    grdItens->AllowInsert = false;
    grdItens->AllowDelete = false;
    // Each entry holds field, width, title and a mark, separated by tabs. The mark is F on the two
    // columns that get an editor below and T on the four descriptive ones.
    grdItens->SetSelected({QStringLiteral("REFPRO\t20\tReferência\tF"), QStringLiteral("PRECO1\t10\tPreço\tF"),
                           QStringLiteral("DESMAT\t30\tDescrição\tT"), QStringLiteral("ESPMAT\t30\tEspecificação\tT"),
                           QStringLiteral("ITEDIV\t10\tDivisão\tT"), QStringLiteral("ITESUB\t10\tSubdivisão\tT")});
    // Edrefpro: the reference cell, whose button opens the grade search.
    TZEditorColuna referencia;
    referencia.tipo = TZEditorColuna::ecReticencias;
    referencia.aoClicar = [this](TZGrade&) { EdrefproCustomDlg(); };
    grdItens->DefineEditorColuna(QStringLiteral("REFPRO"), referencia);
    TZEditorColuna preco;
    preco.tipo = TZEditorColuna::ecNumero;
    preco.decimais = 2;
    grdItens->DefineEditorColuna(QStringLiteral("PRECO1"), preco);
    grdItens->SetDataSet(m_dm->Pesquisa);
    linha->addWidget(grdItens, 1);
    auto* botoes = new QVBoxLayout;
    btInclui = Botao(pai, "btInclui", QStringLiteral("Inclui"), QStringLiteral("Inclui um item"));
    btApaga = Botao(pai, "btApaga", QStringLiteral("Exclui"), QStringLiteral("Exclui o item atual"));
    btZoom = Botao(pai, "btZoom", QStringLiteral("Zoom"), QStringLiteral("Ativa exibição detalhada"));
    for (QToolButton* b : {btInclui, btApaga, btZoom})
        botoes->addWidget(b);
    botoes->addStretch();
    linha->addLayout(botoes);
    static_cast<QBoxLayout*>(pai->layout())->addLayout(linha, 1);
    pnlZoom = Nomeia(new QTreeWidget(pai), "pnlZoom");
    pnlZoom->setHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("Especificação"), QStringLiteral("Divisão"),
                              QStringLiteral("Subdivisão")});
    pnlZoom->setRootIsDecorated(false);
    // Room for the header and a single line of text, as the panel shows just the current row: a
    // 24-pixel header and a 16-pixel font give 24 + 16 + 12 = 52.
    pnlZoom->setFixedHeight(pnlZoom->header()->sizeHint().height() + pnlZoom->fontMetrics().height() + 12);
    pnlZoom->setVisible(false);
    pai->layout()->addWidget(pnlZoom);
}

void TfrmLctoConc::CriaRodape(QWidget* pai)
{
    auto* l = new QHBoxLayout;
    l->addWidget(new QLabel(QStringLiteral("Coleta:"), pai));
    DtColeta = Nomeia(new QDateEdit(pai), "DtColeta");
    DtColeta->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DtColeta->setCalendarPopup(true);
    l->addWidget(DtColeta);
    l->addStretch();
    SpeCancela = Nomeia(new QPushButton(QStringLiteral("&Cancelar"), pai), "SpeCancela");
    SpeGrava = Nomeia(new QPushButton(QStringLiteral("&Gravar"), pai), "SpeGrava");
    for (QPushButton* b : {SpeCancela, SpeGrava}) {
        b->setAutoDefault(false);
        l->addWidget(b);
    }
    static_cast<QBoxLayout*>(pai->layout())->addLayout(l);
}

void TfrmLctoConc::LigaEventos()
{
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btInclui, &QToolButton::clicked, this, [this] { btIncluiClick(); });
    connect(btApaga, &QToolButton::clicked, this, [this] { btApagaClick(); });
    connect(btZoom, &QToolButton::clicked, this, [this] { btZoomClick(); });
    connect(SpeGrava, &QPushButton::clicked, this, [this] { SpeGravaClick(); });
    connect(SpeCancela, &QPushButton::clicked, this, [this] { SpeCancelaClick(); });
    // Uses toggled and not clicked, so unticking the box from code also runs the handler. It fires
    // only when the state changes.
    connect(ChkCopia, &QCheckBox::toggled, this, [this] { ChkCopiaClick(); });
    for (QComboBox* c : {Edconc1, LookupComboTab1, Edconc2, LookupComboTab2})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { AtualizaPesquisar(); });
    // The lists and the date are watched for loss of focus, the lists also for F4, and the grid
    // with its viewport for the Up key.
    for (QWidget* w : std::initializer_list<QWidget*>{Edconc1, LookupComboTab1, Edconc2, LookupComboTab2, DtColeta, grdItens,
                                                      grdItens->viewport()})
        w->installEventFilter(this);
    grdItens->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) { PintaCelula(campo, a); };
    connect(grdItens->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int campo) { CelulaAlterada(campo); });
    // The read-only flag of REFPRO belongs to the field and not to a row, so it has to be worked
    // out again for each row the cursor reaches.
    connect(m_dm->Pesquisa, &TZQuery::CursorMovido, this, [this] {
        AjustaReferencia();
        AtualizaDetalhe();
    });
}

// ---------------------------------------------------------------------------------------
// Showing and the search conditions

void TfrmLctoConc::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The opening steps run on the first showing only; hiding and showing the window again must
    // not clear what the user has chosen.
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

void TfrmLctoConc::FormShow()
{
    DtColeta->setDate(QDate::currentDate());
    for (QComboBox* c : {Edconc1, Edconc2}) {
        PreencheComboDominio(c, DominioConcorrentes);
        // Filling an empty combo box makes its first item current, so the selection is removed to
        // force a deliberate choice.
        c->setCurrentIndex(-1);
    }
    m_dm->AbreTabpre();
    TZQuery* t = m_dm->Tabpre;
    for (QComboBox* c : {LookupComboTab1, LookupComboTab2}) {
        c->clear();
        // The table list is walked from the start once per combo. Each item carries CODFIL and
        // CODPRE, in this order, and Escolha reads them back by position.
        for (t->First(); !t->Eof(); t->Next())
            c->addItem(t->FieldByName(QStringLiteral("DESPRE")).AsString(),
                       QStringList{t->FieldByName(QStringLiteral("CODFIL")).AsString(), t->FieldByName(QStringLiteral("CODPRE")).AsString()});
        c->setCurrentIndex(-1);
    }
    ChkCopia->setChecked(false);
    // Called directly because setChecked(false) on a box already unticked sends no signal, and the
    // target lists must start empty, disabled and grey.
    ChkCopiaClick();
    btPesquisar->setEnabled(false);
    Edconc1->setFocus();
}

// Fills the competitor and table halves independently, so a half-made choice can be returned. An
// unselected list leaves its half at the defaults, and the callers test for that to name what is
// missing.
TEscolhaConcorrencia TfrmLctoConc::Escolha(const QComboBox* concorrente, const QComboBox* tabela) const
{
    TEscolhaConcorrencia e;
    if (concorrente->currentIndex() >= 0) {
        e.textoConcorrente = concorrente->currentText();
        e.concorrente = concorrente->currentData().toLongLong();
    }
    if (tabela->currentIndex() >= 0) {
        e.textoTabela = tabela->currentText();
        const QStringList chave = tabela->currentData().toStringList();
        e.filPre = chave.value(0);
        e.codPre = chave.value(1).toLongLong();
    }
    return e;
}

// Enabled as soon as one pair is complete; never disabled by this rule.
void TfrmLctoConc::AtualizaPesquisar()
{
    // While rows are being edited the search must stay disabled, whatever happens to the lists.
    if (m_edicao)
        return;
    if (Escolha(Edconc1, LookupComboTab1).Completa() || Escolha(Edconc2, LookupComboTab2).Completa())
        btPesquisar->setEnabled(true);
}

// Ticking requires a complete source pair; the first missing half, competitor before table, gets
// the message and the focus. Once accepted, it opens the target lists, and unticking clears and
// closes them.
void TfrmLctoConc::ChkCopiaClick()
{
    if (ChkCopia->isChecked()) {
        const TEscolhaConcorrencia origem = Escolha(Edconc1, LookupComboTab1);
        QComboBox* falta = nullptr;
        if (origem.textoConcorrente.isEmpty()) {
            MostraMensagem(QStringLiteral("Precisa ser Selecionado o Concorrente acima!..."), Aviso, 1);
            falta = Edconc1;
        } else if (origem.textoTabela.isEmpty()) {
            MostraMensagem(QStringLiteral("Precisa ser Selecionada a Tabela de Preços acima!..."), Aviso, 1);
            falta = LookupComboTab1;
        }
        if (falta) {
            // This sends toggled and runs the method again with the box unticked. That inner run
            // clears and disables the target lists, so the outer one can simply return.
            ChkCopia->setChecked(false);
            falta->setFocus();
            return;
        }
    }
    const bool copiando = ChkCopia->isChecked();
    for (QComboBox* c : {Edconc2, LookupComboTab2}) {
        c->setEnabled(copiando);
        if (!copiando)
            c->setCurrentIndex(-1);
        Colore(c, copiando ? QPalette::Base : QPalette::Button);
    }
}

// Leaving an empty target field while copying: said, and the focus stays (false).
bool TfrmLctoConc::SaiDestino(QComboBox* combo)
{
    // Nothing is demanded when not copying or when the list has a selection; the search button is
    // then brought up to date.
    if (!ChkCopia->isChecked() || combo->currentIndex() >= 0) {
        AtualizaPesquisar();
        return true;
    }
    MostraMensagem(combo == Edconc2 ? QStringLiteral("Selecione o Concorrente!...") : QStringLiteral("Selecione a Tabela de Preços!..."),
                   Aviso, 1);
    // Focus is still changing hands while FocusOut is handled, so taking it back waits for the
    // event loop. With the combo as context, the call is dropped if the combo is destroyed first.
    QTimer::singleShot(0, combo, [combo] { combo->setFocus(); });
    return false;
}

bool TfrmLctoConc::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut) {
        const auto razao = static_cast<QFocusEvent*>(e)->reason();
        // Only Tab, Shift+Tab or the mouse count as leaving a target list. Opening its drop-down
        // or switching to another window also causes FocusOut, but must not bring up the message.
        // By this time the application's focus widget is already the one receiving focus, which is
        // how a move to ChkCopia is recognised.
        const bool pelaJanela = razao == Qt::TabFocusReason || razao == Qt::BacktabFocusReason || razao == Qt::MouseFocusReason;
        // Unticking the copy is always possible.
        if ((o == Edconc2 || o == LookupComboTab2) && pelaJanela && QApplication::focusWidget() != ChkCopia)
            SaiDestino(static_cast<QComboBox*>(o));
        else if (o == DtColeta)
            DataColeta();
    } else if (e->type() == QEvent::KeyPress && qobject_cast<QComboBox*>(o)
               && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F4) {
        // F4 searches, even where a list would drop down.
        btPesquisarClick();
        // Swallowing the key keeps the list closed and stops the same press from reaching
        // keyPressEvent and searching twice.
        return true;
    } else if (e->type() == QEvent::KeyPress && (o == grdItens || o == grdItens->viewport())) {
        // Up in the price column does not leave a row being typed.
        TZQuery* q = m_dm->Pesquisa;
        // The block applies only while the row is in an edit or insert state; in browse state Up
        // moves as usual.
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Up && q->Active() && q->State() != TZDataSetState::dsBrowse
            && Campo(grdItens->CampoSelecionado(), "PRECO1"))
            return true;
    }
    return QWidget::eventFilter(o, e);
}

// A date after today is replaced by today.
QDate TfrmLctoConc::DataColeta()
{
    const QDate valida = DataColetaValida(DtColeta->date(), QDate::currentDate());
    // The corrected date is written back so the screen shows the value actually used. Both filling
    // a row and saving take their date from this method.
    if (valida != DtColeta->date())
        DtColeta->setDate(valida);
    return valida;
}

// ---------------------------------------------------------------------------------------
// The search

bool TfrmLctoConc::ConfereBusca()
{
    const bool copiando = ChkCopia->isChecked();
    // The module's check returns a single result, so one message appears per attempt even if
    // several fields are missing.
    const TChecagemConcorrencia c =
        ConfereBuscaConcorrencia(Escolha(Edconc1, LookupComboTab1), Escolha(Edconc2, LookupComboTab2), copiando);
    QWidget* foco = nullptr;
    // Source and target cases share a message, and the result decides which list gets the focus. A
    // new value of the enum needs its own case, because foco starts null and is used after the
    // switch.
    switch (c) {
    case TChecagemConcorrencia::Ok: return true;
    case TChecagemConcorrencia::SemConcorrente:
    case TChecagemConcorrencia::SemConcorrenteDestino:
        MostraMensagemSimples(QStringLiteral("Selecione o Concorrente acima!"));
        foco = c == TChecagemConcorrencia::SemConcorrente ? Edconc1 : Edconc2;
        break;
    case TChecagemConcorrencia::SemTabela:
    case TChecagemConcorrencia::SemTabelaDestino:
        MostraMensagemSimples(QStringLiteral("Selecione a Tabela de Preços acima!"));
        foco = c == TChecagemConcorrencia::SemTabela ? LookupComboTab1 : LookupComboTab2;
        break;
    case TChecagemConcorrencia::Iguais:
        MostraMensagemSimples(QStringLiteral("O Concorrente e Tabela de Preços não podem ser iguais!"));
        foco = Edconc2;
        break;
    }
    foco->setFocus();
    return false;
}

void TfrmLctoConc::btPesquisarClick()
{
    // The button's state doubles as the guard for F4, which arrives here from keyPressEvent and
    // from the event filter even while rows are being edited.
    if (!btPesquisar->isEnabled())
        return;
    MostraDetalhe(false);
    btZoom->setEnabled(false);
    if (!ConfereBusca())
        return;
    const TEscolhaConcorrencia origem = Escolha(Edconc1, LookupComboTab1);
    const TEscolhaConcorrencia destino = Escolha(Edconc2, LookupComboTab2);
    const bool copiando = ChkCopia->isChecked();
    try {
        // The copy comes before the opening, since when copying it is the target pair that is
        // opened and it must already contain the copied items.
        if (copiando)
            m_dm->CopiaItens(origem, destino);
        m_dm->AbrePesquisa(copiando ? destino : origem);
    } catch (const Exception& e) {
        // The window has not changed state yet, so the conditions stay open for another attempt.
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    EstadoEdicao();
    AjustaReferencia();
    // EstadoEdicao leaves the zoom button alone, so it is enabled here, once the rows are open.
    btZoom->setEnabled(true);
    grdItens->setFocus();
}

void TfrmLctoConc::EstadoEdicao()
{
    m_edicao = true;
    // Locks the whole panel by its object name; EstadoPesquisa undoes it with 1.
    HabilitaPainel(pnCondicoes, 0);
    for (QComboBox* c : {Edconc1, LookupComboTab1, Edconc2, LookupComboTab2})
        Colore(c, QPalette::Button);
    for (QWidget* w : std::initializer_list<QWidget*>{grdItens, DtColeta, SpeCancela, SpeGrava, btInclui, btApaga})
        w->setEnabled(true);
    btPesquisar->setEnabled(false);
}

void TfrmLctoConc::EstadoPesquisa()
{
    // The constructor calls this before anything was locked, so the panel is released only when
    // coming back from editing.
    if (m_edicao)
        HabilitaPainel(pnCondicoes, 1);
    m_edicao = false;
    for (QComboBox* c : {Edconc1, LookupComboTab1})
        Colore(c, QPalette::Base);
    // Read after the panel is released, because the colour follows whether each target list is
    // enabled again, which depends on the copy box.
    for (QComboBox* c : {Edconc2, LookupComboTab2})
        Colore(c, c->isEnabled() ? QPalette::Base : QPalette::Button);
    for (QWidget* w : std::initializer_list<QWidget*>{grdItens, DtColeta, SpeCancela, SpeGrava, btInclui, btApaga, btZoom})
        w->setEnabled(false);
    btPesquisar->setEnabled(true);
}

// ---------------------------------------------------------------------------------------
// The grid

void TfrmLctoConc::btIncluiClick()
{
    if (!btInclui->isEnabled())
        return;
    try {
        m_dm->IncluiLinha();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), Aviso, 1);
        return;
    }
    // The reference must be unlocked for the new row before the cursor is placed in its cell, or
    // the user could not type there.
    AjustaReferencia();
    grdItens->setFocus();
    grdItens->VaiParaCampo(QStringLiteral("REFPRO"));
}

void TfrmLctoConc::btApagaClick()
{
    TZQuery* q = m_dm->Pesquisa;
    if (!btApaga->isEnabled() || !q->Active() || q->IsEmpty())
        return;
    q->Delete();
    AjustaReferencia();
}

// Only a row added here takes a reference.
void TfrmLctoConc::AjustaReferencia()
{
    TZQuery* q = m_dm->Pesquisa;
    if (!q->Active())
        return;
    // With no rows there is nothing to type into, so the field is closed as well. Otherwise NOVO
    // decides: "T" leaves the reference open, and any other value locks it. Call this after
    // anything that changes the current row.
    q->FieldByName(QStringLiteral("REFPRO")).ReadOnly =
        q->IsEmpty() || q->FieldByName(QStringLiteral("NOVO")).AsString() != QLatin1String("T");
}

void TfrmLctoConc::CelulaAlterada(int campo)
{
    // The signal gives a field index; going through the name keeps this independent of column
    // order.
    const QString nome = m_dm->Pesquisa->Fields(campo).FieldName();
    if (Campo(nome, "REFPRO"))
        EdrefproExit();
    else if (Campo(nome, "PRECO1"))
        m_dm->PrecoDigitado();
    // The reference check may have filled the descriptions or removed the row, so the detail line
    // is rebuilt afterwards.
    AtualizaDetalhe();
}

// The button of the reference cell: the grade search; a choice is checked at once.
void TfrmLctoConc::EdrefproCustomDlg()
{
    TZQuery* q = m_dm->Pesquisa;
    // Kept as a persistent index because EdrefproExit can delete the row before the guard below
    // runs; an ordinary index would then be stale.
    const QPersistentModelIndex celula = grdItens->currentIndex();
    // The cell's editor goes without giving its text: the row holds what was chosen.
    const auto fecha = qScopeGuard([this, celula] {
        if (celula.isValid())
            if (QWidget* editor = grdItens->indexWidget(celula))
                emit grdItens->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    });
    if (!q->Active() || q->IsEmpty() || q->FieldByName(QStringLiteral("REFPRO")).ReadOnly)
        return;
    // Fields can be written only in an edit or insert state, and EdrefproExit looks for repeats
    // only outside browse state.
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
    // Cleared before the search, so giving up leaves the row with an empty reference and not the
    // old one.
    q->FieldByName(QStringLiteral("REFPRO")).Clear();
    QString referencia;
    if (!CriaFrmAchaGra()->LocalizaGrade(referencia)) {
        MostraMensagem(QStringLiteral("Nenhum registro encontrado!..."), Aviso, 1);
        return;
    }
    q->FieldByName(QStringLiteral("REFPRO")).SetAsString(referencia);
    EdrefproExit();
    AtualizaDetalhe();
}

// Leaving the reference cell: a repeated, unknown or outside-the-list reference removes the
// row with its message; a good one fills the row from the item and the list's price row.
void TfrmLctoConc::EdrefproExit()
{
    // Filling the row or showing a message can lead back here through the cell events. The flag
    // stops a second check of the same row, and the scope guard resets it on each way out.
    if (m_saindoReferencia)
        return;
    m_saindoReferencia = true;
    const auto volta = qScopeGuard([this] { m_saindoReferencia = false; });
    TZQuery* q = m_dm->Pesquisa;
    const QString referencia = q->FieldByName(QStringLiteral("REFPRO")).AsString().trimmed();
    if (referencia.isEmpty())
        return;
    // The repeat check is limited to a row still being edited, as one in browse state has already
    // been posted.
    if (q->State() != TZDataSetState::dsBrowse && m_dm->ReferenciaRepetida(referencia)) {
        RemoveLinha();
        MostraMensagem(QStringLiteral("A referência ") + referencia + QStringLiteral(" já existe!"), Aviso, 1);
        return;
    }
    // AbrePrecoItem and PreencheItem below receive no reference, so they depend on the item opened
    // here; keep the three calls in this order.
    if (!m_dm->AbreItem(referencia)) {
        MostraMensagem(QStringLiteral("A referência ") + referencia + QStringLiteral(" não existe!"), Aviso, 1);
        RemoveLinha();
        return;
    }
    const bool copiando = ChkCopia->isChecked();
    // The same pair btPesquisarClick opened: the target when copying, otherwise the source. The
    // locked conditions keep it unchanged during editing.
    const TEscolhaConcorrencia lista = copiando ? Escolha(Edconc2, LookupComboTab2) : Escolha(Edconc1, LookupComboTab1);
    if (!m_dm->AbrePrecoItem(lista)) {
        MostraMensagem(QStringLiteral("Produto não pertence a tabela de preços selecionada!"), Aviso, 1);
        RemoveLinha();
        return;
    }
    m_dm->PreencheItem(lista.concorrente, DataColeta());
}

void TfrmLctoConc::RemoveLinha()
{
    TZQuery* q = m_dm->Pesquisa;
    if (q->Active() && !q->IsEmpty())
        q->Delete();
    // Another row, or none, is current after the deletion, so the reference lock must be
    // recalculated.
    AjustaReferencia();
}

// ---------------------------------------------------------------------------------------
// Saving, cancelling, closing

// A cell still being typed gives its value, as leaving the cell does.
void TfrmLctoConc::EntregaCelula()
{
    const QModelIndex i = grdItens->currentIndex();
    if (i.isValid())
        if (QWidget* editor = grdItens->indexWidget(i)) {
            // Committing must come before closing, otherwise the typed text is lost.
            // EdrefproCustomDlg closes without committing for the opposite reason.
            emit grdItens->itemDelegate()->commitData(editor);
            emit grdItens->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
}

// Returns true only when the rows were stored; closeEvent relies on this to decide whether the
// window may close.
bool TfrmLctoConc::SpeGravaClick()
{
    if (!SpeGrava->isEnabled())
        return false;
    // F12 does not leave the cell, so without this step the value still being typed would be
    // missing from the check and from what is stored.
    EntregaCelula();
    MostraDetalhe(false);
    try {
        // An empty text means the rows can be stored; otherwise it is the message to show, and
        // nothing is written.
        const QString falta = m_dm->ConfereLinhas();
        if (!falta.isEmpty()) {
            MostraMensagem(falta, QStringLiteral("Erro"), 0);
            grdItens->setFocus();
            return false;
        }
        m_dm->Grava(DataColeta());
    } catch (const EAbort&) {
        // An abort ends the save silently. This handler stands before the general one so that no
        // error message appears.
        return false;
    } catch (const Exception& e) {
        // Rolled back: the rows stay for another try.
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return false;
    }
    EstadoPesquisa();
    return true;
}

void TfrmLctoConc::SpeCancelaClick()
{
    if (!SpeCancela->isEnabled())
        return;
    MostraDetalhe(false);
    // Closing the query drops the rows on screen, and no confirmation is asked here.
    m_dm->FechaPesquisa();
    EstadoPesquisa();
}

void TfrmLctoConc::closeEvent(QCloseEvent* e)
{
    if (m_edicao) {
        // Asked whenever the window is in editing state, whether or not a value was changed.
        const int r = MostraMensagem(QStringLiteral("Foram alterados dados do lançamento. Deseja gravar as alterações antes de sair da "
                                                    "tela?"),
                                     Aviso, 4);
        // Cancelling, or answering yes to a save that then fails, keeps the window open with its
        // rows.
        if (r == idCancel || (r == idYes && !SpeGravaClick())) {
            e->ignore();
            return;
        }
        if (r == idNo)
            SpeCancelaClick();
    }
    // The grid is detached before the queries close, so it does not follow them while they shut
    // down. Accepting the event then destroys the window, because of WA_DeleteOnClose.
    grdItens->SetDataSet(nullptr);
    m_dm->Tabpre->Close();
    m_dm->Concor->Close();
    m_dm->FechaPesquisa();
    e->accept();
}

void TfrmLctoConc::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        btPesquisarClick();
        return;
    case Qt::Key_F12:
        SpeGravaClick();
        return;
    case Qt::Key_Escape:
        // SpeCancela is enabled only while editing, so the first Esc drops the rows and a second
        // one closes the window.
        if (SpeCancela->isEnabled())
            SpeCancelaClick();
        else
            FechaForm(this);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter works like Tab outside the grid. When a child of the grid has the focus, such as
        // an open cell editor, the key goes to the base class instead.
        QWidget* foco = focusWidget();
        if (!foco || !grdItens->isAncestorOf(foco)) {
            focusNextChild();
            return;
        }
        break;
    }
    default: break;
    }
    QWidget::keyPressEvent(e);
}

// ---------------------------------------------------------------------------------------
// Display

void TfrmLctoConc::btZoomClick()
{
    if (btZoom->isEnabled())
        MostraDetalhe(!m_detalhe);
}

// The detail line takes the place of the four descriptive columns.
void TfrmLctoConc::MostraDetalhe(bool mostra)
{
    if (m_detalhe == mostra)
        return;
    // Set before AtualizaDetalhe is called below, since that method does nothing while the flag is
    // false.
    m_detalhe = mostra;
    btZoom->setToolTip(mostra ? QStringLiteral("Desativa exibição detalhada") : QStringLiteral("Ativa exibição detalhada"));
    pnlZoom->setVisible(mostra);
    TZQuery* q = m_dm->Pesquisa;
    // With the query closed there are no fields to hide, so just the panel and the tool tip
    // change.
    for (const QString& c : kDescritivos)
        if (TZField* f = q->Active() ? q->FindField(c) : nullptr)
            f->Visible = !mostra;
    // Changing Visible on the fields is not enough by itself; the grid has to rebuild its columns
    // from them.
    grdItens->AtualizaColunas();
    AtualizaDetalhe();
}

void TfrmLctoConc::AtualizaDetalhe()
{
    if (!m_detalhe)
        return;
    pnlZoom->clear();
    TZQuery* q = m_dm->Pesquisa;
    if (!q->Active() || q->IsEmpty())
        return;
    QStringList valores;
    for (const QString& c : kDescritivos)
        valores << q->FieldByName(c).AsString();
    // The tree owns the item and deletes it at the next clear, so the panel holds one line at
    // most.
    pnlZoom->addTopLevelItem(new QTreeWidgetItem(valores));
}

void TfrmLctoConc::PintaCelula(const QString& campo, TZAparenciaCelula& a) const
{
    const TZQuery* q = m_dm->Pesquisa;
    const bool novo = const_cast<TZQuery*>(q)->FieldByName(QStringLiteral("NOVO")).AsString() == QLatin1String("T");
    // Highlights the cells that accept typing, in step with AjustaReferencia: a row with NOVO "T"
    // shows both reference and price highlighted, any other row just the price. The text is forced
    // to black to stay readable on the tool-tip colour under dark themes.
    if (Campo(campo, "PRECO1") || (Campo(campo, "REFPRO") && novo)) {
        a.fundo = QApplication::palette().color(QPalette::ToolTipBase);
        a.texto = Qt::black;
    } else {
        a.fundo = QApplication::palette().color(QPalette::Button);
    }
}
