/*
 * Edits the items of one division or subdivision group at a time in a cached grid: a common base
 * window and two variants that differ in texts, columns and ordering buttons. A variant's
 * constructor passes its data module to the base, calls Monta to build the widgets, adds its
 * buttons to the bar and only then calls Habilita. Pesquisa opens the chosen group and turns
 * editing on; a successful Ok or a Cancela closes the query and turns it off. The data set belongs
 * to the module, so the handlers Monta puts on it are taken off by the destructor.
 */
#include "ZVFTabelaItens.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDTabelaItens.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTabelaItens.h"
#include "ZVUTeclasCadastro.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

static TRegistraJanela s_div("frmTabDiv", [](QWidget* pai) -> QWidget* { return new TfrmTabDiv(pai); });
static TRegistraJanela s_sub("frmTabSub", [](QWidget* pai) -> QWidget* { return new TfrmTabSub(pai); });

namespace {
const QString Aviso = QStringLiteral("Aviso");

// Paints the field white while it can be used and in the button colour otherwise, so a locked
// field looks locked. Only the Base colour of the widget's own palette changes.
void Colore(QWidget* w, bool branco)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, branco ? QColor(Qt::white) : w->palette().color(QPalette::Button));
    w->setPalette(p);
}

// An error no dataset handler reported (EAbort: already shown) reaches the user here.
void MostraErro(const Exception& e)
{
    if (!dynamic_cast<const EAbort*>(&e))
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
}

QToolButton* Botao(QWidget* pai, const QString& nome, const QString& texto)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setText(texto);
    b->setToolTip(texto);
    return b;
}
} // namespace

// Only stores the module; no widget exists until the derived constructor calls Monta. Closing
// destroys the window, so it has to be created with new, as the two registrations do.
TfrmTabelaItens::TfrmTabelaItens(QWidget* pai, TdmTabelaItens* dm) : QWidget(pai), m_dm(dm)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

// Builds the window for either table, with Tabela().subdivisao choosing names and hints, then
// installs the data set handlers, connects the signals and loads the group list. It needs the
// module's table description, and it sets no editing state: the derived constructor does that with
// Habilita once its own buttons are there.
void TfrmTabelaItens::Monta(const QString& titulo, const QString& grupo, const QStringList& colunas, const Textos& textos)
{
    m_textos = textos;
    setWindowTitle(titulo);
    const bool sub = m_dm->Tabela().subdivisao;
    auto* principal = new QHBoxLayout(this);
    auto* divisor = new QSplitter(this);
    principal->addWidget(divisor);

    auto* busca = new QGroupBox(QStringLiteral("Condição de Busca"), divisor);
    auto* lb = new QVBoxLayout(busca);
    auto* gbGrupo = new QGroupBox(grupo, busca);
    auto* lg = new QVBoxLayout(gbGrupo);
    lg->addWidget(new QLabel(QStringLiteral("Nome:"), gbGrupo));
    cmbGrupo = new QComboBox(gbGrupo);
    cmbGrupo->setObjectName(sub ? QStringLiteral("cmbSubDivisao") : QStringLiteral("cmbDivisao"));
    lg->addWidget(cmbGrupo);
    lb->addWidget(gbGrupo);
    btnPesquisa = new QPushButton(QStringLiteral("&Pesquisar"), busca);
    btnPesquisa->setToolTip(sub ? QStringLiteral("Pesquisa conforme o filtro informado. Via teclado use F4.")
                                : QStringLiteral("Pesquisa Divisões. Via teclado use F4."));
    lb->addWidget(btnPesquisa);
    lb->addStretch();

    auto* direita = new QWidget(divisor);
    auto* ld = new QVBoxLayout(direita);
    auto* linhaGrade = new QHBoxLayout;
    Grade = new TZGrade(direita);
    Grade->setObjectName(sub ? QStringLiteral("GridSubDivisao") : QStringLiteral("GridDivisao"));
    Grade->SetSelected(colunas);
    Grade->SetDataSet(m_dm->Itens);
    Grade->SetColunasFixas(1);
    linhaGrade->addWidget(Grade, 1);
    // Kept as a member because the derived constructors add their ordering buttons to its layout.
    // They also add the closing stretch, which would push those buttons to the bottom if it were
    // put in here.
    m_barra = new QWidget(direita);
    auto* lbarra = new QVBoxLayout(m_barra);
    lbarra->setContentsMargins(0, 0, 0, 0);
    btnIncluiItem = Botao(m_barra, QStringLiteral("btnIncluiItem"), QStringLiteral("Inclui um item"));
    btnExcluiItem = Botao(m_barra, QStringLiteral("btnExcluiItem"), QStringLiteral("Exclui um item"));
    lbarra->addWidget(btnIncluiItem);
    lbarra->addWidget(btnExcluiItem);
    linhaGrade->addWidget(m_barra);
    ld->addLayout(linhaGrade, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(QStringLiteral("Contém:"), direita));
    edContem = new QLineEdit(direita);
    edContem->setObjectName(QStringLiteral("edContem"));
    rodape->addWidget(edContem);
    btnFiltro = new QToolButton(direita);
    btnFiltro->setObjectName(QStringLiteral("btnFiltro"));
    btnFiltro->setText(QStringLiteral("Filtrar resultados"));
    btnFiltro->setCheckable(true);
    if (sub)
        btnFiltro->setToolTip(QStringLiteral("Filtra os dados exibidos conforme o filtro \"Contém\""));
    rodape->addWidget(btnFiltro);
    rodape->addStretch();
    btnCancela = new QPushButton(QStringLiteral("&Cancelar"), direita);
    btnCancela->setToolTip(sub ? QStringLiteral("Cancela a edição do registro. Via teclado use ESC.")
                               : QStringLiteral("Cancela alterações. Via teclado use ESC. "));
    btnOK = new QPushButton(QStringLiteral(" &OK"), direita);
    btnOK->setToolTip(sub ? QStringLiteral("Salva a edição do registro. Via teclado use F12.")
                          : QStringLiteral("Confirma alterações. Via teclado use F12."));
    rodape->addWidget(btnCancela);
    rodape->addWidget(btnOK);
    ld->addLayout(rodape);
    divisor->setStretchFactor(1, 1);
    // Handle 1 is the one between the two panes; disabling it fixes their widths in the
    // subdivision window.
    if (sub)
        divisor->handle(1)->setEnabled(false);

    TZQuery& itens = Itens();
    // A row typed with a description and not read from the database belongs to the chosen
    // division and takes the next internal number; its code comes from the database.
    itens.BeforePost = [this](TZQuery& q) {
        if (!q.FieldByName(QStringLiteral("NOMITE")).AsString().isEmpty() && q.FieldByName(QStringLiteral("CODINT")).IsNull()) {
            q.FieldByName(m_dm->Tabela().grupo).SetValue(GrupoEscolhido());
            q.FieldByName(QStringLiteral("CODINT")).SetAsString(QString::number(++m_ultimoCodigo));
        }
    };
    itens.OnFilterRecord = [this](TZQuery& q) {
        // Both sides are compared in capitals and the typed text is trimmed, so " azul" finds
        // "AZUL CLARO".
        const QString texto = edContem->text().trimmed().toUpper();
        return !texto.isEmpty() && q.FieldByName(QStringLiteral("NOMITE")).AsString().toUpper().contains(texto);
    };

    connect(btnPesquisa, &QPushButton::clicked, this, &TfrmTabelaItens::Pesquisa);
    connect(btnIncluiItem, &QToolButton::clicked, this, &TfrmTabelaItens::IncluiItem);
    connect(btnExcluiItem, &QToolButton::clicked, this, &TfrmTabelaItens::ExcluiItem);
    connect(btnFiltro, &QToolButton::clicked, this, &TfrmTabelaItens::Filtra);
    // While the filter is on, each change of the text filters again at once; with it off, typing
    // has no effect until the button is pressed.
    connect(edContem, &QLineEdit::textChanged, this, [this] {
        if (Itens().Active() && Itens().Filtered())
            Itens().Refiltra();
    });
    connect(btnOK, &QPushButton::clicked, this, &TfrmTabelaItens::Ok);
    connect(btnCancela, &QPushButton::clicked, this, &TfrmTabelaItens::Cancela);
    // Lets eventFilter see the keys that arrive at the combo, which would otherwise handle some of
    // them itself.
    cmbGrupo->installEventFilter(this);
    AbreLista();
}

TfrmTabelaItens::~TfrmTabelaItens()
{
    // The data module outlives the window.
    TZQuery& itens = Itens();
    // Both handlers capture this window, so they go first: a later call from the data set would
    // reach a destroyed object. The filter is turned off as well, so that the next window on the
    // same module starts with all rows.
    itens.BeforePost = nullptr;
    itens.OnFilterRecord = nullptr;
    if (itens.Active()) {
        itens.CancelUpdates();
        itens.Close();
    }
    itens.SetFiltered(false);
}

TZQuery& TfrmTabelaItens::Itens() const { return *m_dm->Itens; }

QVariant TfrmTabelaItens::GrupoEscolhido() const { return cmbGrupo->currentData(); }

// Reloads the groups and keeps the selection by its CODTAB, not by its position, which may have
// changed. If the group is gone, findData gives -1 and nothing is selected.
void TfrmTabelaItens::AbreLista()
{
    TZQuery& l = *m_dm->Lista;
    l.Close();
    l.Open();
    const QVariant atual = cmbGrupo->currentData();
    cmbGrupo->clear();
    for (l.First(); !l.Eof(); l.Next())
        cmbGrupo->addItem(l.FieldByName(QStringLiteral("NOME")).AsString(), l.FieldByName(QStringLiteral("CODTAB")).AsInteger());
    // Needed even when nothing was chosen before: Qt selects the first entry added to an empty
    // combo, and Pesquisa relies on -1 to know that the user has not chosen.
    cmbGrupo->setCurrentIndex(atual.isValid() ? cmbGrupo->findData(atual) : -1);
    l.Close();
}

void TfrmTabelaItens::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window shown again during editing keeps its rows and pending changes. Otherwise the group
    // list is read anew, so groups added meanwhile appear.
    if (!m_editando) {
        AbreLista();
        Itens().Close();
        Habilita(false);
    }
}

// Switches between choosing a group and editing its items; the two sets of controls are never
// enabled together, so the group cannot change under the rows being edited. BotoesEdicao adds the
// buttons of the derived window, which is why the derived constructors call this after creating
// them.
void TfrmTabelaItens::Habilita(bool editando)
{
    m_editando = editando;
    cmbGrupo->setEnabled(!editando);
    Colore(cmbGrupo, !editando);
    btnPesquisa->setEnabled(!editando);
    edContem->clear();
    edContem->setEnabled(editando);
    Colore(edContem, editando);
    btnFiltro->setChecked(false);
    btnFiltro->setEnabled(editando);
    // Unchecking the button in code emits no click, so Filtra does not run and the data set's own
    // filter has to be turned off here.
    Itens().SetFiltered(false);
    for (QWidget* w : QList<QWidget*>{btnCancela, btnOK, btnIncluiItem, btnExcluiItem} + BotoesEdicao())
        w->setEnabled(editando);
    Grade->ReadOnly = !editando;
    if (editando)
        Grade->setFocus();
    else
        cmbGrupo->setFocus();
}

// Counts a row still being typed as well as changes already posted to the cache. Cancela and
// closeEvent both decide by it whether to ask, so a half-typed row is not lost without a question.
bool TfrmTabelaItens::Pendente() const
{
    const TZQuery& q = Itens();
    const bool editando = q.State() == TZDataSetState::dsEdit || q.State() == TZDataSetState::dsInsert;
    return q.Active() && (q.UpdatesPending() || editando);
}

void TfrmTabelaItens::Pesquisa()
{
    Grade->ReadOnly = false;
    if (cmbGrupo->currentIndex() < 0) {
        MostraMensagem(m_textos.semGrupo, QStringLiteral("Erro"), 0);
        return;
    }
    TZQuery& q = Itens();
    // The rows are opened before Habilita, which puts the focus in the grid.
    m_dm->AbreItens(GrupoEscolhido());
    Habilita(true);
    // Start of the internal numbers that BeforePost gives to new rows. An empty group begins at 0,
    // so its first item gets 1, and a blank row is opened for typing. With a last row whose CODITE
    // is "12", the next new row gets 13. Text that is not a number counts as 0.
    m_ultimoCodigo = 0;
    if (q.IsEmpty()) {
        q.Append();
    } else {
        q.Last();
        m_ultimoCodigo = q.FieldByName(QStringLiteral("CODITE")).AsString().trimmed().toLongLong();
        q.First();
    }
}

void TfrmTabelaItens::IncluiItem()
{
    // Does nothing before a search has opened the items. A failed Append is shown and the focus
    // returns to the grid either way, so that the user can go on typing there.
    TZQuery& q = Itens();
    if (!q.Active())
        return;
    try {
        q.Append();
    } catch (const Exception& e) {
        MostraErro(e);
    }
    Grade->setFocus();
}

void TfrmTabelaItens::ExcluiItem()
{
    TZQuery& q = Itens();
    if (!q.Active() || q.IsEmpty())
        return;
    // A row not yet written is never in use, whatever internal number it was given.
    const bool nova = q.State() == TZDataSetState::dsInsert || q.UpdateStatus() == TZUpdateStatus::usInserted;
    const QVariant codigo = q.FieldByName(QStringLiteral("CODINT")).Value();
    // The query for use runs only for rows that came from the database and have a code. The
    // deletion itself stays in the cache until Ok, and Cancela brings the row back.
    if (!nova && !codigo.toString().trimmed().isEmpty() && m_dm->EmUso(codigo)) {
        MostraMensagem(m_textos.emUso, Aviso, 0);
        return;
    }
    try {
        q.Delete();
    } catch (const Exception& e) {
        MostraErro(e);
    }
    Grade->viewport()->update();
}

void TfrmTabelaItens::Filtra()
{
    TZQuery& q = Itens();
    if (!q.Active())
        return;
    // The data set holds the real state. The click has already flipped the checkable button, so
    // its look is then set from Filtered(); this cannot loop, because setChecked emits no clicked
    // signal.
    q.SetFiltered(!q.Filtered());
    btnFiltro->setChecked(q.Filtered());
}

// Copies what the rules need from each row into a plain list and lets ConfereItensTabela judge it
// as a whole. An empty answer means that all is well; otherwise the text is shown and the save
// stops.
bool TfrmTabelaItens::DadosConsistentes()
{
    // Every row, those the filter hides too, in the order read.
    TZQuery& q = Itens();
    QList<TItemTabela> itens;
    const auto campo = [&q](const char* nome) -> TZField& { return q.FieldByName(QString::fromLatin1(nome)); };
    // Deleted rows are left out of the mask, so an incomplete row can be removed to get past the
    // check.
    TTiposRegistro tipos(q, rtUnmodified | rtModified | rtInserted);
    q.PercorreRegistros([&](TZUpdateStatus) {
        TItemTabela it;
        it.nomite = campo("NOMITE").AsString();
        it.nomext = campo("NOMEXT").AsString();
        // Group and conversion factor are only read for subdivisions; the division table has no
        // such fields in this check.
        if (m_dm->Tabela().subdivisao) {
            it.grupoVazio = campo("CODSUB").IsNull();
            it.fatorVazio = campo("FATCON").IsNull();
        }
        itens << it;
    });
    const QString problema = ConfereItensTabela(itens, m_dm->Tabela().subdivisao);
    if (problema.isEmpty())
        return true;
    MostraMensagem(problema, Aviso, 0);
    return false;
}

// Settles what is still being typed, checks the rows, writes them in one transaction and returns
// to the group choice. Each refusal or error leaves the query open and editing on, and closeEvent
// depends on that to notice that the save did not happen.
void TfrmTabelaItens::Ok()
{
    TZQuery& q = Itens();
    if (!q.Active())
        return;
    // Subdivisions grey "Contém:" for the save (it stays grey while editing goes on after
    // a refusal); divisions clear its text.
    if (m_dm->Tabela().subdivisao)
        edContem->setEnabled(false);
    else
        edContem->clear();
    GravaEdicaoPendente(this);
    try {
        // Comes before the check, so that the row in edit is part of what is checked and written.
        // An error here ends the save with nothing sent to the database.
        q.CheckBrowseMode();
    } catch (const Exception& e) {
        MostraErro(e);
        return;
    }
    if (!DadosConsistentes())
        return;
    try {
        // The order matters: the cached changes are marked as done by CommitUpdates only after the
        // database commit. If the commit fails they are still pending, so Ok can be tried again.
        TTransacaoEscopo transacao(q.Connection());
        q.ApplyUpdates();
        transacao.Commit();
        q.CommitUpdates();
    } catch (const Exception& e) {
        // Rolled back; the edits stay in the grid for another try. A failed write is shown
        // by the dataset's handler when the program installed one (EAbort), anything else
        // (a failed commit, no handler) here.
        MostraErro(e);
        return;
    }
    q.Close();
    Habilita(false);
}

// Asks only when there is something to lose. The row in edit is cancelled first, then the cached
// changes are dropped, and the query is closed before the group choice is enabled again.
void TfrmTabelaItens::Cancela()
{
    TZQuery& q = Itens();
    if (Pendente() && MostraMensagem(m_textos.abandono, m_textos.tituloAbandono, 3) != idYes)
        return;
    if (q.Active()) {
        if (q.State() == TZDataSetState::dsEdit || q.State() == TZDataSetState::dsInsert)
            q.Cancel();
        q.CancelUpdates();
        q.Close();
    }
    Habilita(false);
}

// F4, F12 and Esc act through the three buttons handed to TrataTeclaCadastro. When it answers
// ProximoControle the move is made here; any other key takes the usual Qt path.
void TfrmTabelaItens::keyPressEvent(QKeyEvent* e)
{
    switch (TrataTeclaCadastro(this, e, btnPesquisa, btnOK, btnCancela)) {
    case TTeclaCadastro::Tratada:
        return;
    case TTeclaCadastro::ProximoControle:
        focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

bool TfrmTabelaItens::eventFilter(QObject* alvo, QEvent* ev)
{
    if (alvo == cmbGrupo && TeclaDaJanela(ev)) {
        // The cast requires TeclaDaJanela to accept key events only. Returning true keeps the
        // combo from also acting on the key.
        keyPressEvent(static_cast<QKeyEvent*>(ev));
        return true;
    }
    return QWidget::eventFilter(alvo, ev);
}

void TfrmTabelaItens::closeEvent(QCloseEvent* e)
{
    if (Pendente()) {
        // Three answers: Cancel keeps the window open, No drops the changes below, Yes saves.
        const int r = MostraMensagem(m_textos.fechar, Aviso, 4);
        if (r == idCancel) {
            e->ignore();
            return;
        }
        if (r == idYes) {
            Ok();
            // Ok returns no result, so success is read from the state: after a save the query is
            // closed and nothing is pending, after a failure the changes are still there and the
            // window stays open.
            if (Pendente()) {
                e->ignore();
                return;
            }
        }
    }
    TZQuery& q = Itens();
    if (q.Active()) {
        if (q.State() == TZDataSetState::dsEdit || q.State() == TZDataSetState::dsInsert)
            q.Cancel();
        q.CancelUpdates();
        q.Close();
    }
    e->accept();
}

// ---------------------------------------------------------------- divisions

TfrmTabDiv::TfrmTabDiv(QWidget* pai, TdmTabDiv* dm) : TfrmTabelaItens(pai, dm ? dm : CriaDmTabDiv()), m_div(static_cast<TdmTabDiv*>(Dm()))
{
    setObjectName(QStringLiteral("frmTabDiv"));
    // The five texts are matched by position: no group chosen, item in use, question on cancel,
    // its title, question on close.
    Monta(QStringLiteral("Tabela de Divisões"), QStringLiteral("Divisão"),
          {QStringLiteral("CODITE\t8\tCódigo\tT"), QStringLiteral("NOMITE\t30\tDescrição\tF"),
           QStringLiteral("NOMEXT\t30\tNome Externo\tF"), QStringLiteral("ORDDIV\t8\tOrdenação\tF")},
          {QStringLiteral("Informe primeiro a divisão"),
           QStringLiteral("Esta divisão está sendo utilizada por itens de grade, não pode ser removida."),
           QStringLiteral("Foram alterados dados da Tabela de Divisões. Deseja abandonar as alterações?"),
           QStringLiteral("Abandono de Alteração"), QStringLiteral("Dados alterados.Salvar alterações antes de fechar?")});
    btnOrdena = Botao(m_barra, QStringLiteral("btnOrdena"), QStringLiteral("Ordenação"));
    static_cast<QVBoxLayout*>(m_barra->layout())->addWidget(btnOrdena);
    static_cast<QVBoxLayout*>(m_barra->layout())->addStretch();
    connect(btnOrdena, &QToolButton::clicked, this, &TfrmTabDiv::Ordena);
    Habilita(false);
}

QList<QWidget*> TfrmTabDiv::BotoesEdicao() const
{
    // The test lets Habilita be called while the button does not exist yet.
    return btnOrdena ? QList<QWidget*>{btnOrdena} : QList<QWidget*>{};
}

// Reorders the rows in the database, not in the grid. Typing is settled first so that it counts in
// UpdatesPending, and unsaved changes are dropped only after the user agrees. The query is then
// closed, the module orders the group and the items are read again.
void TfrmTabDiv::Ordena()
{
    TZQuery& q = Itens();
    if (!q.Active())
        return;
    try {
        q.CheckBrowseMode();
    } catch (const Exception&) {
        return;
    }
    if (q.UpdatesPending()
        && MostraMensagem(QStringLiteral("Atenção:  é necessário que se salve as alterações antes\n\r"
                                         "de executar o processo de ordenação, caso contrário, as\n\r"
                                         "mesmas serão descartadas. Deseja continuar?"),
                          QStringLiteral("Aviso"), 3)
               != idYes)
        return;
    const int posicao = q.RecNo();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    q.CancelUpdates();
    q.Close();
    try {
        m_div->OrdenaDivisao(GrupoEscolhido());
    } catch (const Exception&) {
        // Rolled back; the grid is read again as it stands.
    }
    try {
        m_div->AbreItens(GrupoEscolhido());
        // Row numbers start at 1, and the list read again may be shorter: a remembered row 5 is
        // ignored when only 4 rows came back. The row keeps its number, not its item, as the order
        // may have changed.
        if (posicao > 0 && posicao <= q.RecordCount())
            q.SetRecNo(posicao);
    } catch (const Exception&) {
    }
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- subdivisions

TfrmTabSub::TfrmTabSub(QWidget* pai, TdmTabSub* dm) : TfrmTabelaItens(pai, dm ? dm : CriaDmTabSub())
{
    setObjectName(QStringLiteral("frmTabSub"));
    Monta(QStringLiteral("Tabela de SubDivisões"), QStringLiteral("Subdivisão"),
          {QStringLiteral("CODITE\t8\tCódigo\tT"), QStringLiteral("NOMITE\t30\tDescrição\tF"),
           QStringLiteral("NOMEXT\t30\tNome Externo\tF"), QStringLiteral("FATCON\t10\tFator de~Conversão\tF"),
           QStringLiteral("ORDSUB\t8\tOrdem\tF")},
          {QStringLiteral("Informe primeiro a subdivisão"),
           QStringLiteral("Esta subdivisão está sendo utilizada por itens de grade, não pode ser removida."),
           QStringLiteral("Dados alterados na Tabela de Sub-Divisão. Deseja abandonar alterações?"),
           QStringLiteral("Abandono de alteração"), QStringLiteral("Dados alterados. Salvar alterações antes de fechar ?")});
    btnOrdenaDescricao = Botao(m_barra, QStringLiteral("btnOrdenaDescricao"), QStringLiteral("Ordena pela descrição"));
    btnOrdenaFator = Botao(m_barra, QStringLiteral("btnOrdenaFator"), QStringLiteral("Ordena pelo fator"));
    static_cast<QVBoxLayout*>(m_barra->layout())->addWidget(btnOrdenaDescricao);
    static_cast<QVBoxLayout*>(m_barra->layout())->addWidget(btnOrdenaFator);
    static_cast<QVBoxLayout*>(m_barra->layout())->addStretch();
    connect(btnOrdenaDescricao, &QToolButton::clicked, this, [this] { OrdenaPor(QStringLiteral("NOMITE")); });
    connect(btnOrdenaFator, &QToolButton::clicked, this, [this] { OrdenaPor(QStringLiteral("FATCON")); });
    Habilita(false);
}

QList<QWidget*> TfrmTabSub::BotoesEdicao() const
{
    QList<QWidget*> b;
    if (btnOrdenaDescricao)
        b << btnOrdenaDescricao << btnOrdenaFator;
    return b;
}

// Numbers the rows by the text of the given field and writes the result to ORDSUB in the cache, so
// Ok saves it and Cancela undoes it. OrdemPorTexto returns one number per row, in the order of the
// list passed, so both loops must visit the rows in the same order.
void TfrmTabSub::OrdenaPor(const QString& campo)
{
    TZQuery& q = Itens();
    if (!q.Active())
        return;
    try {
        q.CheckBrowseMode();
    } catch (const Exception&) {
        return;
    }
    const int posicao = q.RecNo();
    // The two passes move through all rows; with the controls off the grid does not follow each
    // step.
    q.DisableControls();
    QList<QPair<QString, QString>> itens;
    for (q.First(); !q.Eof(); q.Next())
        itens << qMakePair(q.FieldByName(QStringLiteral("CODITE")).AsString(), q.FieldByName(campo).AsString());
    const QList<int> ordem = OrdemPorTexto(itens);
    int i = 0;
    for (q.First(); !q.Eof() && i < ordem.size(); q.Next(), ++i) {
        // A row that already has its number is not edited, so it does not become a pending change:
        // ORDSUB 3 with a new number 3 is skipped, 3 with 4 is written. An empty ORDSUB is always
        // written, whatever AsInteger returns for it.
        if (q.FieldByName(QStringLiteral("ORDSUB")).AsInteger() == ordem[i] && !q.FieldByName(QStringLiteral("ORDSUB")).IsNull())
            continue;
        q.Edit();
        q.FieldByName(QStringLiteral("ORDSUB")).SetAsInteger(ordem[i]);
        q.Post();
    }
    if (posicao > 0 && posicao <= q.RecordCount())
        q.SetRecNo(posicao);
    q.EnableControls();
    MostraMensagem(QStringLiteral("A apresentação ordenada somente ocorrerá após a gravação, na próxima execução"), QString(), 2);
}
