/*
 * Turns filters into a query, the query into grid rows, and the grid's current row into the key
 * handed back to the caller. Localiza and Seleciona both show the dialog through ExibeDialogo,
 * which blocks in exec or runs the installed script. Search, row following and ticking share
 * m_consulta, so DefineConsulta has to come before a search, and CamposChave has to be filled
 * before a row is followed. Clicks, keys and scripted presses meet in the same virtual handlers,
 * so a dialog that overrides one changes all of these routes together.
 */
#include "ZVFAchaBase.h"

#include "ZVCGrade.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSetModel.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A local static is built on first use, so a script can be set even while other files' static
// objects are still being initialised.
TRoteiroPesquisa& Roteiro()
{
    static TRoteiroPesquisa r;
    return r;
}

// QDateEdit cannot hold a null date, so this day stands for none: DataDe turns it into a null
// QDate, and DefineDataDe turns an invalid date back into it.
const QDate DataVazia(1899, 12, 30);
const QString MensagemBuscaDemorada = QStringLiteral("Esta pesquisa fará uma busca demorada. Confirma mesmo assim?");

// The hourglass while a query opens; the cursor comes back also when the open fails.
struct TCursorEspera {
    TCursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursorEspera() { QApplication::restoreOverrideCursor(); }
};
} // namespace

void DefineRoteiroPesquisas(TRoteiroPesquisa roteiro) { Roteiro() = std::move(roteiro); }
bool RoteiroPesquisasDefinido() { return static_cast<bool>(Roteiro()); }

const QString TfrmAchaBase::CampoMarcacao = QStringLiteral("VIRTUAL");

TfrmAchaBase::TfrmAchaBase(QWidget* pai)
    : QDialog(pai)
{
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    BarraBotoes = new QHBoxLayout;
    btPesquisar = new QToolButton(this);
    btPesquisar->setObjectName(QStringLiteral("btPesquisar"));
    btPesquisar->setText(QStringLiteral("&Pesquisar"));
    btPesquisar->setToolTip(QStringLiteral("Via teclado use F4."));
    btOK = new QToolButton(this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setText(QStringLiteral("O&K"));
    btOK->setToolTip(QStringLiteral("Via teclado use F12"));
    for (QToolButton* b : {btPesquisar, btOK}) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        BarraBotoes->addWidget(b);
    }
    BarraBotoes->addStretch();
    layout->addLayout(BarraBotoes);

    Splitter = new QSplitter(Qt::Horizontal, this);
    pnFiltros = new QWidget(Splitter);
    pnFiltros->setObjectName(QStringLiteral("pnFiltros"));
    pnFiltros->setFixedWidth(260);
    m_grade = new TZGrade(Splitter);
    m_grade->ReadOnly = true;
    m_grade->RowSelect = true;
    m_grade->Editing = false;
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    // Stays disabled until ExecutaPesquisa has rows to show.
    m_grade->setEnabled(false);
    Splitter->addWidget(pnFiltros);
    Splitter->addWidget(m_grade);
    // Index 1 is the grid. With the filter panel fixed at 260 pixels, widening the dialog widens
    // the grid.
    Splitter->setStretchFactor(1, 1);
    layout->addWidget(Splitter, 1);

    // The handlers are virtual and resolved at click time, so a dialog's own search, OK or
    // double-click action runs although the connection is made in the base constructor.
    connect(btPesquisar, &QToolButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btOK, &QToolButton::clicked, this, [this] { btOKClick(); });
    connect(m_grade, &QAbstractItemView::doubleClicked, this, [this] { GradeDuploClique(); });
}

TfrmAchaBase::~TfrmAchaBase() = default;

void TfrmAchaBase::DefineConsulta(TZQuery* consulta)
{
    m_consulta = consulta;
    // Has to come before the connections below, which bind to the model and selection model the
    // grid holds at that moment.
    m_grade->SetDataSet(consulta);
    // Row change and cell change.
    if (m_grade->selectionModel())
        connect(m_grade->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { GradeAlterada(); });
    // New rows (opened, closed, filtered, a row added or removed): the current row is
    // followed again.
    if (m_grade->model())
        connect(m_grade->model(), &QAbstractItemModel::modelReset, this, [this] { m_linhaSeguida = -1; });
}

// ------------------------------------------------------------------ chosen key

void TfrmAchaBase::LimpaChaveEscolhida()
{
    // Forgetting the followed row makes the next GradeAlterada read it again even when the row
    // number is the same. The key keeps one empty string per key column, so with FILCLI and CODCLI
    // it is two empty strings and not an empty list, and access by position stays valid.
    m_linhaSeguida = -1;
    m_chaveEscolhida = QStringList();
    for (int i = 0; i < CamposChave.size(); ++i)
        m_chaveEscolhida << QString();
}

// One part that is not blank is enough: "001" with a blank code passes, while an empty branch with
// a code of six blanks fails.
bool TfrmAchaBase::ValidaEscolha() const { return !m_chaveEscolhida.join(QString()).trimmed().isEmpty(); }

void TfrmAchaBase::GradeAlterada()
{
    if (!m_consulta || !m_consulta->Active())
        return;
    const QModelIndex atual = m_grade->currentIndex();
    if (!atual.isValid() && !m_consulta->IsEmpty()) {
        // Rows listed and no current cell yet (the grid takes the focus before its first row
        // is made current): no row to follow; the one made current next is followed.
        LimpaChaveEscolhida();
        return;
    }
    // An empty result, or a row past the last record, clears the key but still reaches
    // LinhaAlterada, unlike the case above. For a real row, the grid counts from 0 and RecNo from
    // 1, so grid row 4 is record 5.
    if (m_consulta->IsEmpty() || atual.row() >= m_consulta->RecordCount()) {
        LimpaChaveEscolhida();
    } else {
        // The dataset's cursor on the grid's row before the dialog reads the row.
        if (m_consulta->RecNo() != atual.row() + 1)
            m_consulta->SetRecNo(atual.row() + 1);
        // The row followed already (another cell of it made current, the grid entered again).
        if (atual.row() == m_linhaSeguida && (!SegueCadaCelula() || atual.column() == m_colunaSeguida))
            return;
        QStringList chave;
        for (const QString& campo : CamposChave)
            chave << m_consulta->ValorLinha(atual.row(), m_consulta->IndiceCampo(campo)).toString();
        // The key and the row marks are stored before LinhaAlterada runs, so if that leads back
        // here for the same cell, the call returns early instead of recursing.
        m_chaveEscolhida = chave;
        m_linhaSeguida = atual.row();
        m_colunaSeguida = atual.column();
    }
    LinhaAlterada();
}

// ------------------------------------------------------------------ entry flow

bool TfrmAchaBase::Localiza(QStringList& chave)
{
    LimpaChaveEscolhida();
    // Stored before ExisteChave, which takes no argument: ChaveRequerida is where it can find the
    // key asked for.
    m_chaveRequerida = chave;
    if (ExisteChave())
        return true;
    if (ExibeDialogo() != QDialog::Accepted)
        return false;
    // Copied before AoConfirmar, so both key accessors give the chosen key while it runs. The
    // caller's list is written after it, so an exception there leaves that list as passed.
    m_chaveRequerida = m_chaveEscolhida;
    AoConfirmar();
    chave = m_chaveRequerida;
    return true;
}

int TfrmAchaBase::ExibeDialogo()
{
    // The dialog is reused between calls and the script path does not go through exec, which
    // resets the result itself. Without this, a script that merely hides the dialog would get the
    // answer of an earlier show.
    setResult(QDialog::Rejected);
    if (!Roteiro())
        return exec();
    show();
    // Active, as a modal dialog is: focus changes then send their focus events (edits that
    // act when left, bound controls that write when left).
    activateWindow();
    QApplication::setActiveWindow(this);
    // Runs synchronously: the show lasts as long as the script does, and result() is read once it
    // has returned.
    Roteiro()(*this);
    if (isVisible())
        reject();
    return result();
}

bool TfrmAchaBase::Seleciona(QStringList& lista, const std::function<QString(TZQuery&)>& entrada)
{
    // Kept for btOKClick, which calls it on each ticked row while the dialog is still open. The
    // list is copied to the caller only after the dialog has closed with OK.
    m_entrada = entrada;
    m_marcados.clear();
    // Set before AjustaMarcacao, which reads it to choose how the tick column is shown.
    // CachedUpdates makes the Post of a tick stay in the client's cache instead of going to the
    // database.
    m_multipla = true;
    if (m_consulta)
        m_consulta->CachedUpdates = true;
    AjustaMarcacao();
    int r = QDialog::Rejected;
    try {
        r = ExibeDialogo();
    } catch (...) {
        // The dialog outlives the exception. Left in ticking mode, its next Localiza would accept
        // OK without a chosen key.
        m_multipla = false;
        AjustaMarcacao();
        throw;
    }
    m_multipla = false;
    AjustaMarcacao();
    if (r != QDialog::Accepted)
        return false;
    lista = m_marcados;
    return true;
}

// Does not set m_entrada, which the base btOKClick calls for each ticked row, so a dialog entering
// ticking mode this way needs its own OK action.
void TfrmAchaBase::DefineMultiplaSelecao(bool multipla)
{
    m_multipla = multipla;
    if (multipla && m_consulta)
        m_consulta->CachedUpdates = true;
    AjustaMarcacao();
}

void TfrmAchaBase::AjustaMarcacao()
{
    // While ticking the grid shows CampoMarcacao as its check-box column; otherwise as the
    // text it holds (a dialog that lists it outside ticking mode hides it itself).
    if (m_multipla)
        m_grade->DefineColunaMarca(CampoMarcacao);
    else
        m_grade->DefineEditorColuna(CampoMarcacao, TZEditorColuna());
    // Connected once only, as this method runs on entering and again on leaving ticking mode. A
    // second connection would toggle twice per click and leave the tick as it was.
    if (!m_cliqueMarca) {
        m_cliqueMarca = true;
        connect(m_grade, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { CliqueNaGrade(i); });
    }
    // The frozen view may not exist on the first call, so it has its own flag and is looked for
    // again each time.
    if (m_grade->VisaoFixa() && !m_cliqueMarcaFixa) {
        m_cliqueMarcaFixa = true;
        connect(m_grade->VisaoFixa(), &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { CliqueNaGrade(i); });
    }
}

void TfrmAchaBase::CliqueNaGrade(const QModelIndex& indice)
{
    // The grid does not edit (rows are chosen, not typed): a click on the tick cell toggles
    // it through the dataset, in memory, as Space does.
    if (!m_multipla || !indice.isValid() || !m_consulta || !m_consulta->Active() || !m_grade->Modelo())
        return;
    const int campo = m_grade->Modelo()->CampoDaColuna(indice.column());
    // A negative index means the column shows no field. Clicks on columns other than the tick
    // column only select the row.
    if (campo < 0 || m_consulta->Fields(campo).FieldName().compare(CampoMarcacao, Qt::CaseInsensitive) != 0)
        return;
    // AlternaMarcacao works on the dataset's current record. Making the clicked row current runs
    // GradeAlterada, which moves the dataset there first; otherwise the tick could land on another
    // row.
    if (m_grade->currentIndex().row() != indice.row())
        m_grade->setCurrentIndex(indice);
    AlternaMarcacao();
}

void TfrmAchaBase::AlternaMarcacao()
{
    if (!m_multipla || !m_consulta || !m_consulta->Active() || m_consulta->IsEmpty())
        return;
    TZField* f = m_consulta->FindField(CampoMarcacao);
    // A read-only tick column is shown as it is and not toggled.
    if (!f || f->ReadOnly)
        return;
    // Only "T" counts as ticked, so an empty value is unticked and its first toggle gives "T".
    const bool marcada = f->AsString() == QLatin1String("T");
    m_consulta->Edit();
    f->SetAsString(marcada ? QStringLiteral("F") : QStringLiteral("T"));
    m_consulta->Post();
}

// ------------------------------------------------------------------ search and OK

void TfrmAchaBase::btPesquisarClick()
{
    if (!VerificaFiltros())
        return;
    if (BuscaDemorada() && MostraMensagem(MensagemBuscaDemorada, windowTitle(), 3) != idYes)
        return;
    // A search stopped by either test above has not rebuilt the statement, and the rows listed
    // before are still open.
    MontaSql();
    ConfiguraColunas();
    ExecutaPesquisa();
}

void TfrmAchaBase::ExecutaPesquisa()
{
    // Disabled before closing, so when Open throws, the grid remains disabled over the closed
    // query.
    m_grade->setEnabled(false);
    m_consulta->Close();
    {
        // The inner block ends before any message is shown, so the empty-result box does not
        // appear under the hourglass.
        TCursorEspera espera;
        m_consulta->Open();
    }
    // The new result starts at row 0, which may also be the row followed in the old one. Without
    // the reset, that row could pass for already followed and the old key would stay.
    LimpaChaveEscolhida();
    if (m_consulta->IsEmpty()) {
        m_consulta->Close();
        MostraMensagem(TextoVazio, QStringLiteral("Erro"), 0);
        return;
    }
    m_grade->setEnabled(true);
    // The first row current before the grid takes the focus: the row is followed once, not
    // first without a current cell and then again on it.
    if (!m_grade->currentIndex().isValid() && m_grade->model())
        m_grade->setCurrentIndex(m_grade->model()->index(0, 0));
    m_grade->setFocus();
    // Focus may bring no event, for instance when the grid had it already, so the row is followed
    // explicitly. If an event did follow it, this call returns early.
    GradeAlterada();
}

void TfrmAchaBase::btOKClick()
{
    if (m_multipla) {
        m_marcados.clear();
        if (m_consulta && m_consulta->Active() && m_consulta->FindField(CampoMarcacao)) {
            // Posts an edit still pending, so its tick is counted, before the loop moves the
            // cursor. m_entrada can then read its values from the record the cursor is on.
            m_consulta->CheckBrowseMode();
            for (m_consulta->First(); !m_consulta->Eof(); m_consulta->Next())
                if (m_consulta->FieldByName(CampoMarcacao).AsString() == QLatin1String("T"))
                    m_marcados << m_entrada(*m_consulta);
        }
        // Accepts with nothing ticked too: Seleciona then returns true with an empty list.
        accept();
        return;
    }
    if (ValidaEscolha())
        accept();
    else
        MostraMensagem(TextoNenhumaEscolha, TipoNenhumaEscolha == 0 ? QStringLiteral("Erro") : QStringLiteral("Aviso"),
                       TipoNenhumaEscolha);
}

// ------------------------------------------------------------------ show and close

void TfrmAchaBase::FormShow()
{
    // Taken before CarregaIni because SecaoIni uses it. Held until the next show, it makes closing
    // save to the section that was loaded, even if ApelidoUsuario changes in between.
    Apelido = ApelidoUsuario;
    CarregaIni();
}

void TfrmAchaBase::FormClose() { SalvaIni(); }

void TfrmAchaBase::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous shows come from the window system, such as restoring a minimised window. Loading
    // again then would overwrite filters changed since the dialog opened.
    if (e->spontaneous())
        return;
    InstalaTeclado();
    FormShow();
}

void TfrmAchaBase::done(int r)
{
    // Accept and reject both pass through here, so the filters are saved on either. A hidden
    // dialog saves nothing, and the flag lets a done called from inside FormClose go straight to
    // QDialog::done.
    if (isVisible() && !m_fechando) {
        m_fechando = true;
        try {
            FormClose();
        } catch (...) {
            // The dialog stays open after the exception; clearing the flag makes the next attempt
            // to close run FormClose again.
            m_fechando = false;
            throw;
        }
        m_fechando = false;
    }
    QDialog::done(r);
}

// ------------------------------------------------------------------ remembered filters

QString TfrmAchaBase::SecaoIni(const QWidget* container) const
{
    // Renaming the dialog or a container changes the section, and filters saved under the old name
    // are no longer found.
    return QLatin1Char('_') + objectName() + Apelido + container->objectName();
}

void TfrmAchaBase::SalvaIni()
{
    TIniFile ini(ObtemArquivoIni());
    for (QWidget* grupo : GruposLembrados) {
        const QString secao = SecaoIni(grupo);
        // Unticked boxes and empty dates are remembered by having no key, so keys from an earlier
        // save must go first or they would come back.
        if (ini.SectionExists(secao))
            ini.EraseSection(secao);
        for (QWidget* w : grupo->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (auto* c = qobject_cast<QCheckBox*>(w)) {
                if (c->isChecked())
                    ini.WriteString(secao, c->objectName(), QStringLiteral("True"));
            } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
                const QDate data = DataDe(d);
                // Must match the format CarregaIni parses: 5 March 2024 is written as
                // "05/03/2024".
                const QString texto = data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
                if (!texto.isEmpty() && texto != QLatin1String("30/12/1899"))
                    ini.WriteString(secao, d->objectName(), texto);
            }
        }
    }
}

void TfrmAchaBase::CarregaIni()
{
    const TIniFile ini(ObtemArquivoIni());
    for (QWidget* grupo : GruposLembrados) {
        const QString secao = SecaoIni(grupo);
        for (QWidget* w : grupo->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (w->objectName().isEmpty())
                continue;
            // A missing key and an empty value read alike. Loading therefore never unticks a box
            // or empties a date; the control keeps what it held from the previous show.
            const QString valor = ini.ReadString(secao, w->objectName(), QString());
            if (valor.isEmpty())
                continue;
            if (auto* d = qobject_cast<QDateEdit*>(w)) {
                const QDate data = QDate::fromString(valor, QStringLiteral("dd/MM/yyyy"));
                if (data.isValid())
                    DefineDataDe(d, data);
            } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
                if (valor == QLatin1String("True"))
                    c->setChecked(true);
            }
        }
    }
}

// ------------------------------------------------------------------ date edits

QDateEdit* TfrmAchaBase::CriaData(QWidget* pai, const QString& nome)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(nome);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    // QDateEdit shows its special text only at the minimum date, so the minimum must be DataVazia
    // itself. The text is one blank because an empty one turns the feature off.
    d->setMinimumDate(DataVazia);
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDate(DataVazia);
    PermiteDataEmBranco(d);
    return d;
}

QDate TfrmAchaBase::DataDe(const QDateEdit* data) { return data->date() == DataVazia ? QDate() : data->date(); }

void TfrmAchaBase::DefineDataDe(QDateEdit* data, const QDate& valor)
{
    data->setDate(valor.isValid() ? valor : DataVazia);
}

// ------------------------------------------------------------------ keyboard

void TfrmAchaBase::InstalaTeclado()
{
    // Runs on each program-made show, which covers controls the dialogs added after the base
    // constructor. Installing the same filter again does not duplicate it; a control created while
    // the dialog is open is covered from the next show.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool TfrmAchaBase::eventFilter(QObject* objeto, QEvent* evento)
{
    // The grid, its viewport and the views it lays over itself (frozen columns).
    bool naGrade = false;
    // Walks up the parents, so a key pressed in the viewport or in a view laid over the grid
    // counts as pressed in the grid.
    for (QObject* o = objeto; o && !naGrade; o = o->parent())
        naGrade = o == m_grade;
    // Not consumed: the focus event goes on to the grid below.
    if (evento->type() == QEvent::FocusIn && objeto == m_grade)
        GradeAlterada();
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(objeto, evento);
    auto* k = static_cast<QKeyEvent*>(evento);
    switch (k->key()) {
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            btPesquisarClick();
        // Consumed even when the button is disabled, so a focused combo box does not open its list
        // on F4.
        return true;
    case Qt::Key_F12:
        if (btOK->isEnabled())
            btOKClick();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (naGrade) {
            if (btOK->isEnabled())
                GradeDuploClique();
            return true;
        }
        if (qobject_cast<QTextEdit*>(objeto) || qobject_cast<QPlainTextEdit*>(objeto)
            || qobject_cast<QAbstractItemView*>(objeto) || (objeto->parent() && qobject_cast<QAbstractItemView*>(objeto->parent())))
            return false;  // memos and other grids keep their Enter
        focusNextChild();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (naGrade && RolagemLateral) {
            RolaUmaColuna(k->key() == Qt::Key_Left ? -1 : 1);
            return true;
        }
        break;
    case Qt::Key_Space:
        // Consumed in ticking mode, so the grid does not also apply its own meaning of Space to
        // the selection.
        if (naGrade && m_multipla) {
            AlternaMarcacao();
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(objeto, evento);
}

void TfrmAchaBase::RolaUmaColuna(int sentido)
{
    QScrollBar* barra = m_grade->horizontalScrollBar();
    // In this mode one step of the scroll bar is one column, so no positions need computing.
    if (m_grade->horizontalScrollMode() == QAbstractItemView::ScrollPerItem) {
        barra->triggerAction(sentido < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
        return;
    }
    // Scrolling by pixels (the grid has frozen columns): the next column boundary past the
    // frozen ones, so one whole column goes in or out of sight.
    QHeaderView* h = m_grade->horizontalHeader();
    int fixas = 0, largura = 0;
    QVector<int> limites;
    for (int v = 0; v < h->count(); ++v) {
        const int s = h->logicalIndex(v);
        if (h->isSectionHidden(s))
            continue;
        // Frozen columns are counted among the visible ones in screen order, hence the walk by
        // visual index. Their width is taken off the later positions, because scroll value 0 shows
        // the first column after them.
        if (fixas < m_grade->ColunasFixas()) {
            ++fixas;
            largura += h->sectionSize(s);
            continue;
        }
        limites << h->sectionPosition(s) - largura;
    }
    const int atual = barra->value();
    // Starts at the end of the range, which stays the target when no boundary lies beyond the
    // current value. Example: a frozen column of 50, then 100, 80 and 120, gives boundaries 0, 100
    // and 180; from 120, left goes to 100 and right to 180. From 180 with a maximum of 200, right
    // goes to 200.
    int alvo = sentido < 0 ? 0 : barra->maximum();
    if (sentido < 0) {
        for (const int l : limites)
            if (l < atual)
                alvo = qMax(alvo, l);
    } else {
        // Boundaries ascend, so going backwards the last one assigned is the nearest to the right.
        for (int i = limites.size() - 1; i >= 0; --i)
            if (limites[i] > atual)
                alvo = qMin(barra->maximum(), limites[i]);
    }
    barra->setValue(alvo);
}

// ------------------------------------------------------------------ script helpers

QWidget* TfrmAchaBase::Controle(const QString& nome) const
{
    // findChild searches descendants only, so the dialog's own name is tested separately.
    if (objectName() == nome)
        return const_cast<TfrmAchaBase*>(this);
    QWidget* w = findChild<QWidget*>(nome);
    if (!w)
        throw Exception(QStringLiteral("Controle \"%1\" não existe em %2.").arg(nome, objectName()));
    return w;
}

void TfrmAchaBase::Digita(const QString& controle, const QString& texto)
{
    QWidget* w = Controle(controle);
    w->setFocus();
    // Only a line edit is emptied; other controls receive the text on top of what they hold.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->clear();
    for (const QChar c : texto) {
        // Qt's letter key codes are those of the capitals: "a" is sent as key 65 with the text
        // "a". The events are delivered at once and pass through eventFilter like real ones.
        const int tecla = c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, tecla, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, tecla, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

void TfrmAchaBase::Tecla(int tecla, const QString& controle, Qt::KeyboardModifiers mods)
{
    QWidget* w = nullptr;
    if (!controle.isEmpty()) {
        w = Controle(controle);
        w->setFocus();
    } else {
        w = focusWidget() ? focusWidget() : this;
    }
    // Some controls act on the event's text and not on its key code, so these keys carry the
    // character a keyboard would give. Other keys go with empty text; typing characters is the job
    // of Digita.
    QString texto;
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)
        texto = QStringLiteral("\r");
    else if (tecla == Qt::Key_Escape)
        texto = QString(QChar(27));
    else if (tecla == Qt::Key_Space)
        texto = QStringLiteral(" ");
    QKeyEvent press(QEvent::KeyPress, tecla, mods, texto);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, tecla, mods, texto);
    QApplication::sendEvent(w, &release);
}

void TfrmAchaBase::Clica(const QString& botao)
{
    auto* b = qobject_cast<QAbstractButton*>(Controle(botao));
    if (!b)
        throw Exception(QStringLiteral("\"%1\" não é um botão.").arg(botao));
    // Does nothing on a disabled button, as a person's click would.
    b->click();
}

void TfrmAchaBase::Marca(const QString& caixa, bool marcada)
{
    auto* b = qobject_cast<QAbstractButton*>(Controle(caixa));
    if (!b)
        throw Exception(QStringLiteral("\"%1\" não é uma caixa de marcação.").arg(caixa));
    // Clicks instead of setting the state, so clicked handlers run as well as toggled ones, and
    // only when the state differs, since a click flips it.
    if (b->isChecked() != marcada)
        b->click();
}

void TfrmAchaBase::DefineData(const QString& controle, const QDate& data)
{
    auto* d = qobject_cast<QDateEdit*>(Controle(controle));
    if (!d)
        throw Exception(QStringLiteral("\"%1\" não é uma data.").arg(controle));
    // Sets the value directly, without focus or key events, so handlers tied to typing do not run.
    DefineDataDe(d, data);
}

void TfrmAchaBase::EscolheItem(const QString& combo, const QString& texto)
{
    auto* c = qobject_cast<QComboBox*>(Controle(combo));
    if (!c)
        throw Exception(QStringLiteral("\"%1\" não é uma lista.").arg(combo));
    // Matches the whole text with its case; part of an item's text is not found.
    const int i = c->findText(texto);
    if (i < 0)
        throw Exception(QStringLiteral("\"%1\" não tem o item \"%2\".").arg(combo, texto));
    c->setCurrentIndex(i);
}

int ColunaDoCampo(const TZGrade* grade, const QString& campo)
{
    const TZDataSetModel* m = grade ? grade->Modelo() : nullptr;
    if (!m || !grade->DataSet())
        return -1;
    // Walks the model's columns and returns the first that shows the field. Names are compared
    // without regard to case, and columns that show no field are passed over.
    for (int c = 0; c < m->columnCount(); ++c) {
        const int f = m->CampoDaColuna(c);
        if (f >= 0 && grade->DataSet()->Fields(f).FieldName().compare(campo, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

void TfrmAchaBase::EscolheLinha(int linha)
{
    if (!m_grade->model() || linha < 0 || linha >= m_grade->model()->rowCount())
        throw Exception(QStringLiteral("A grade não tem a linha %1.").arg(linha));
    m_grade->setFocus();
    // Keeps the current column. With no current cell, column() is -1 and qMax makes it 0, since an
    // index with column -1 would be invalid and select nothing.
    m_grade->setCurrentIndex(m_grade->model()->index(linha, qMax(0, m_grade->currentIndex().column())));
}
