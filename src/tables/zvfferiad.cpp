/*
 * Shows the holiday table in an editable grid and holds the edits in the dataset until the user
 * saves or drops them. The grid, the add and delete buttons and the checks all work on one
 * dataset, qrFer of the data module, and its signals switch the save and undo buttons on. A save
 * first takes in the open edit, then checks the rows, and writes only when no fault was found.
 * Saving and undoing both end in Recarrega, which reads the list again and puts the form back in
 * its untouched state. Two flags, m_recarregando and m_fechando, keep reloads and the closing
 * question apart from the user's own actions.
 */
#include "zvfferiad.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDDOMIN.h"
#include "ZVUDataSet.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVUPesquisaComum.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "zvdferiad.h"
#include "zvuferiad.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

// Static construction registers a factory under this name, so the window can be created by code
// that knows only the name.
static TRegistraJanela s_registro("frmFeriado", [](QWidget* pai) -> QWidget* { return new TfrmFeriado(pai); });

namespace {
// Literals with accents go through here because they are stored as UTF-8; the fromLatin1 calls
// below are for plain ASCII names.
QString S(const char* t) { return QString::fromUtf8(t); }

QToolButton* BotaoFeriado(QWidget* pai, const QString& texto, const char* nome, const QString& dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

const char* const kInformacao =
    "Para feriados que caem todos os anos no mesmo dia, deixe o ano em branco (Natal: dia 25, mês 12, sem ano).\n"
    "Para a Páscoa, preencha dia, mês e ano.\n"
    "Para feriados locais (municipais ou estaduais) que não atingem todas as filiais, preencha a filial atingida.\n"
    "Para feriados nacionais, deixe a filial em branco.";
} // namespace

// The order matters: Conecta needs the widgets MontaTela creates, and FormShow loads the rows
// last, with the handlers already attached, which is why Recarrega has to silence them.
TfrmFeriado::TfrmFeriado(QWidget* pai) : QWidget(pai), m_dm(new TdmFeriado(this))
{
    setObjectName(QStringLiteral("frmFeriado"));
    setWindowTitle(QStringLiteral("Feriados"));
    // An accepted close also deletes the form, so a caller must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
    Conecta();
    FormShow();
}

TfrmFeriado::~TfrmFeriado() = default;

void TfrmFeriado::MontaTela()
{
    auto* l = new QVBoxLayout(this);
    lbAviso = new QLabel(S("Somente digite o ano quando o feriado for para um ano específico."), this);
    lbAviso->setObjectName(QStringLiteral("lbAviso"));
    l->addWidget(lbAviso);
    auto* meio = new QHBoxLayout;
    grdFer = new TZGrade(this);
    grdFer->setObjectName(QStringLiteral("grdFer"));
    grdFer->SetDataSet(m_dm->qrFer);
    meio->addWidget(grdFer, 1);
    auto* lado = new QVBoxLayout;
    btInclui = BotaoFeriado(this, QStringLiteral("Inclui"), "btInclui", QStringLiteral("Incluir feriado"));
    btExclui = BotaoFeriado(this, QStringLiteral("Exclui"), "btExclui", QStringLiteral("Excluir feriado"));
    lado->addWidget(btInclui);
    lado->addWidget(btExclui);
    lado->addStretch();
    meio->addLayout(lado);
    l->addLayout(meio, 1);
    auto* info = new QGroupBox(S("Informação"), this);
    info->setObjectName(QStringLiteral("pnInformacao"));
    auto* li = new QVBoxLayout(info);
    mmInformacao = new QPlainTextEdit(info);
    mmInformacao->setObjectName(QStringLiteral("mmInformacao"));
    mmInformacao->setReadOnly(true);
    mmInformacao->setPlainText(S(kInformacao));
    mmInformacao->setMaximumHeight(90);
    li->addWidget(mmInformacao);
    l->addWidget(info);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btDesfaz = BotaoFeriado(this, QStringLiteral("&Desfaz"), "btDesfaz", S("Cancelar edição. Via Teclado ESC."));
    btOK = BotaoFeriado(this, QStringLiteral("O&K"), "btOK", S("Salvar alterações. Via teclado F12."));
    botoes->addWidget(btDesfaz);
    botoes->addWidget(btOK);
    l->addLayout(botoes);
    // The branch list behind the grid's branch column.
    cbFilial = new QComboBox(this);
    cbFilial->setObjectName(QStringLiteral("cbFilial"));
    cbFilial->setVisible(false);
    // Runs last so that findChildren, which searches at all depths, meets the widgets built above.
    // A widget added after this loop needs its own installEventFilter, or its F12 and Esc will not
    // pass through eventFilter.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void TfrmFeriado::Conecta()
{
    connect(btInclui, &QToolButton::clicked, this, [this] { btIncluiClick(); });
    connect(btExclui, &QToolButton::clicked, this, [this] { btExcluiClick(); });
    connect(btDesfaz, &QToolButton::clicked, this, [this] { btDesfazClick(); });
    connect(btOK, &QToolButton::clicked, this, [this] { btOKClick(); });
    // A move to another cell, or a changed field, while "&Desfaz" is off switches both on.
    connect(grdFer->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // The disabled state of btDesfaz stands for "nothing touched yet", so no separate flag is
        // kept. m_recarregando is tested because a reload or a save can also raise these signals
        // without the user doing anything.
        if (!m_recarregando && !btDesfaz->isEnabled())
            LigaBotoes(true);
    });
    TZQuery* q = m_dm->qrFer;
    connect(q, &TZQuery::ValorAlterado, this, [this] {
        if (!m_recarregando && !btDesfaz->isEnabled())
            LigaBotoes(true);
    });
    connect(q, &TZQuery::LinhaInserida, this, [this] {
        if (!m_recarregando && !btDesfaz->isEnabled())
            LigaBotoes(true);
    });
}

// The combo must be filled before DefineColunas, which copies its items into the branch editor;
// filled later, the grid would offer only the empty branch.
void TfrmFeriado::FormShow()
{
    Recarrega();
    m_fechando = false;
    PreencheComboDominio(cbFilial, 31);
    DefineColunas();
}

void TfrmFeriado::DefineColunas()
{
    // Each entry is one tab-separated column: field, width, title and a flag. The field names must
    // match those of qrFer.
    grdFer->SetSelected({QStringLiteral("DIAFER\t10\tDia\tF"), QString::fromUtf8("MESFER\t10\tMês\tF"),
                         QStringLiteral("ANOFER\t10\tAno\tF"), QStringLiteral("MOTIVO\t30\tMotivo\tF"),
                         QStringLiteral("FILFER\t15\tFilial\tF"), QStringLiteral("LOJABR\t15\tLoja Abre\tF")});
    TZEditorColuna numero;
    numero.tipo = TZEditorColuna::ecNumero;
    numero.decimais = 0;
    for (const char* campo : {"DIAFER", "MESFER", "ANOFER"})
        grdFer->DefineEditorColuna(QString::fromLatin1(campo), numero);
    TZEditorColuna filial;
    filial.tipo = TZEditorColuna::ecLista;
    // The first item leaves the branch empty (a holiday of every branch).
    filial.itens << QString();
    filial.valores << QString();
    for (int i = 0; i < cbFilial->count(); ++i) {
        filial.itens << cbFilial->itemText(i);
        filial.valores << cbFilial->itemData(i).toString();
    }
    grdFer->DefineEditorColuna(QStringLiteral("FILFER"), filial);
    grdFer->DefineColunaMarca(QStringLiteral("LOJABR"), QStringLiteral("T"), QStringLiteral("F"));
}

// The list read again, the spin ranges of day, month and year set, both buttons off.
void TfrmFeriado::Recarrega()
{
    // Held on until the fields are set up, so that opening the dataset does not switch the buttons
    // on through the handlers of Conecta.
    m_recarregando = true;
    m_dm->Abre();
    TZQuery* q = m_dm->qrFer;
    const struct {
        const char* campo;
        int maximo;
    } faixas[] = {{"DIAFER", 31}, {"MESFER", 12}, {"ANOFER", 9999}};
    // Done after Abre, at each reload, on the fields of the dataset just opened. The limits bound
    // each field by itself: day 31 with month 2 passes here, and only ConfereFeriado gets the
    // values of a row together.
    for (const auto& f : faixas) {
        TZField& c = q->FieldByName(QString::fromLatin1(f.campo));
        c.MinValue = 1;
        c.MaxValue = f.maximo;
    }
    m_recarregando = false;
    // Comes last, so whatever the reload did, the form ends with both buttons off.
    LigaBotoes(false);
}

void TfrmFeriado::LigaBotoes(bool liga)
{
    btOK->setEnabled(liga);
    btDesfaz->setEnabled(liga);
}

void TfrmFeriado::btIncluiClick()
{
    // The grid takes the focus first: its current cell would move the list off the new row.
    grdFer->setFocus();
    m_dm->qrFer->Append();
    if (!btDesfaz->isEnabled())
        LigaBotoes(true);
}

void TfrmFeriado::btExcluiClick()
{
    TZQuery* q = m_dm->qrFer;
    if (!q->Active() || q->IsEmpty())
        return;
    // A row still being inserted is not in the list yet, so it is cancelled; an existing one is
    // deleted from the dataset, and the database changes only when Grava runs.
    if (q->State() == TZDataSetState::dsInsert)
        q->Cancel();
    else
        q->Delete();
    // Conecta listens to changed values and inserted rows but not to deletions, so the buttons are
    // switched on here.
    if (!btDesfaz->isEnabled())
        LigaBotoes(true);
}

// Walks the whole dataset and gathers the fault lines of all rows instead of stopping at the
// first, so one message can show them together. An empty list means the save may go on. It moves
// the current row, leaving it on the last one, and lets exceptions from Post reach btOKClick.
QStringList TfrmFeriado::ConfereLinhas()
{
    TZQuery* q = m_dm->qrFer;
    // A row still in edit or insert has to be posted first, since SetRecNo below moves away from
    // it.
    if (q->State() != TZDataSetState::dsBrowse)
        q->Post();
    QStringList linhas;
    const int ano = QDate::currentDate().year();
    // Record numbers start at 1, so the last one equals RecordCount; an empty list skips the loop
    // and gives no faults.
    for (int r = 1; r <= q->RecordCount(); ++r) {
        q->SetRecNo(r);
        // A row saved without its owner takes the user's branch.
        if (q->FieldByName(QStringLiteral("CODFIL")).AsString().trimmed().isEmpty()) {
            q->Edit();
            q->FieldByName(QStringLiteral("CODFIL")).SetValue(FilialUsuario);
            q->Post();
        }
        TFeriadoDigitado f{q->FieldByName(QStringLiteral("DIAFER")).Value(), q->FieldByName(QStringLiteral("MESFER")).Value(),
                           q->FieldByName(QStringLiteral("ANOFER")).Value(), q->FieldByName(QStringLiteral("MOTIVO")).AsString()};
        // The current year is read once before the loop, so all rows are judged against the same
        // year. ConfereFeriado may add no line or several for one row.
        linhas << ConfereFeriado(f, ano);
    }
    return linhas;
}

bool TfrmFeriado::btOKClick()
{
    TZQuery* q = m_dm->qrFer;
    if (!q->Active())
        return false;
    // Comes before the rows are read, as in btDesfazClick and closeEvent, so that an edit still
    // pending in the form takes part in the check and in the save.
    GravaEdicaoPendente(this);
    QStringList linhas;
    // The checks also post rows, and a Post can throw; that ends the save here, before anything is
    // written.
    try {
        linhas = ConfereLinhas();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro."), 0);
        return false;
    }
    if (!linhas.isEmpty()) {
        MostraMensagem(TextoErrosFeriados(linhas), QStringLiteral("Erro."), 0);
        return false;
    }
    try {
        // Silences the handlers while the rows are written. On failure the catch clears the flag;
        // on success Recarrega does, and it also turns the buttons off.
        m_recarregando = true;
        m_dm->Grava();
    } catch (const Exception& e) {
        m_recarregando = false;
        // Rolled back already: the changes stay in the grid for another attempt.
        MostraMensagemSimples(S("Erro na gravação:") + QLatin1Char('\n') + e.Message());
        return false;
    }
    Recarrega();
    return true;
}

// Returns true when the form may go on: nothing was pending, or the user agreed to drop the
// changes. Dropping them is simply a fresh read from the database.
bool TfrmFeriado::btDesfazClick()
{
    // While closeEvent is asking its own question, a second one about the same changes is not
    // raised.
    if (m_fechando)
        return true;
    GravaEdicaoPendente(this);
    if (!m_dm->Alterado())
        return true;
    if (MostraMensagem(S("Foram alterados dados do feriado. Deseja abandonar as alterações?"),
                       S("Abandono de alteração"), 3)
        != idYes)
        return false;
    Recarrega();
    return true;
}

bool TfrmFeriado::eventFilter(QObject* alvo, QEvent* ev)
{
    auto* w = qobject_cast<QWidget*>(alvo);
    // Looks at the keys before the focused child does, since a grid or text box may use Esc
    // itself. The window comparison leaves out widgets that belong to another top-level window.
    // Returning true keeps the child from handling the key a second time.
    if (ev->type() == QEvent::KeyPress && w && w->window() == window()) {
        auto* k = static_cast<QKeyEvent*>(ev);
        if (k->key() == Qt::Key_F12 || k->key() == Qt::Key_Escape) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::eventFilter(alvo, ev);
}

void TfrmFeriado::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F12:
        if (btOK->isEnabled())
            btOKClick();
        // F12 is used up even when the button is off, so it never reaches the base class.
        return;
    case Qt::Key_Escape:
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else
            FechaForm(this);
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void TfrmFeriado::closeEvent(QCloseEvent* e)
{
    GravaEdicaoPendente(this);
    // The question comes only for pending changes and only once; m_fechando stays set while the
    // message and a save started from it run.
    if (!m_fechando && m_dm->Alterado()) {
        m_fechando = true;
        const int r = MostraMensagem(S("O arquivo de feriados foi alterado. Deseja gravá-lo antes de sair da tela?"),
                                     QStringLiteral("Aviso"), 4);
        // Kept open: Cancel, and a save the checks or the database refused (the changes stay
        // on screen instead of being lost).
        const bool fica = r == idCancel || (r == idYes && !btOKClick());
        m_fechando = false;
        // Answering No falls through: the dataset is closed below and the unsaved rows go with it.
        if (fica) {
            e->ignore();
            return;
        }
    }
    m_dm->qrFer->Close();
    QWidget::closeEvent(e);
}
