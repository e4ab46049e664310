/*
 * Edits one account type's payment discounts in a grid backed by the DinGridCC dataset of the data
 * module. Construction builds the widgets, connects them and fills the lists, then leaves the
 * window idle. A search opens the steps and locks the account list; saving or cancelling brings
 * the idle state back. The enabled state of the buttons is what the keyboard shortcuts test, so it
 * doubles as the window's mode. Saving runs ValidaDescontos first and calls the data module's
 * write only if that passes.
 */
#include "zvftabcc.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDDOMIN.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "zvdtabcc.h"
#include "zvutabcc.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

// Built during static initialisation, which ties the name to the factory before main runs. The
// factory passes only a parent, so windows made this way use the data module from
// CriaDmTabDesDccc.
static TRegistraJanela s_registro("frmTabDesDccc", [](QWidget* pai) -> QWidget* { return new TfrmTabDesDccc(pai); });

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
const QString kAviso = QStringLiteral("Aviso");

QToolButton* BotaoDcc(QWidget* pai, const QString& texto, const char* nome, const QString& dica = QString())
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}
} // namespace

// A null dm falls back to CriaDmTabDesDccc. The order matters: MontaTela hands the module's
// dataset to the grid, Conecta needs the buttons to exist, and FormShow walks TipoCC, which
// AbreTipos has to open first.
TfrmTabDesDccc::TfrmTabDesDccc(QWidget* pai, TdmTabDesDccc* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmTabDesDccc())
{
    setObjectName(QStringLiteral("frmTabDesDccc"));
    setWindowTitle(S("Descontos para pagamento de C/C"));
    // An accepted close deletes the window, so it must be created with new; a close ignored in
    // closeEvent leaves it alive.
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
    Conecta();
    // Creation: the types read again, the list closed.
    m_dm->AbreTipos();
    m_dm->FechaLista();
    FormShow();
}

// Covers destruction without a close event, for instance when the parent is deleted. The module
// itself is not deleted here.
TfrmTabDesDccc::~TfrmTabDesDccc() { m_dm->FechaLista(); }

void TfrmTabDesDccc::MontaTela()
{
    auto* l = new QHBoxLayout(this);
    auto* busca = new QGroupBox(S("Condição de Busca"), this);
    busca->setObjectName(QStringLiteral("pnBusca"));
    auto* b = new QVBoxLayout(busca);
    auto* conta = new QGroupBox(QStringLiteral("Conta Corrente"), busca);
    auto* c = new QGridLayout(conta);
    cmbCC = new QComboBox(conta);
    cmbCC->setObjectName(QStringLiteral("cmbCC"));
    QPalette p = cmbCC->palette();
    // Both roles are set because some styles paint a closed combo box with Button and others with
    // Base.
    p.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
    p.setColor(QPalette::Button, QApplication::palette().color(QPalette::ToolTipBase));
    cmbCC->setPalette(p);
    c->addWidget(new QLabel(QStringLiteral("Nome:"), conta), 0, 0);
    c->addWidget(cmbCC, 0, 1);
    b->addWidget(conta);
    btnPesquisa = BotaoDcc(busca, QStringLiteral("&Pesquisar"), "btnPesquisa",
                           S("Localiza descontos conforme os dados informados. Via teclado use F4"));
    b->addWidget(btnPesquisa);
    b->addStretch();
    l->addWidget(busca);

    auto* direita = new QWidget(this);
    auto* d = new QVBoxLayout(direita);
    auto* meio = new QHBoxLayout;
    GridCC = new TZGrade(direita);
    GridCC->setObjectName(QStringLiteral("GridCC"));
    GridCC->SetDataSet(m_dm->DinGridCC);
    // The field names must stay the same as those given editors in FormShow and read in
    // ValidaDescontos.
    GridCC->SetSelected({QStringLiteral("CODFIL\t20\tFilial\tF"), QStringLiteral("PERDES\t10\tDesconto\tF"),
                         QString::fromUtf8("PGTATE\t10\tAté\tF\tPagamento")});
    meio->addWidget(GridCC, 1);
    auto* itens = new QVBoxLayout;
    btnIncluiItem = BotaoDcc(direita, QStringLiteral("Inclui um item"), "btnIncluiItem");
    btnExcluiItem = BotaoDcc(direita, QStringLiteral("Exclui um item"), "btnExcluiItem");
    itens->addWidget(btnIncluiItem);
    itens->addWidget(btnExcluiItem);
    itens->addStretch();
    meio->addLayout(itens);
    d->addLayout(meio);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnCancela = BotaoDcc(direita, QStringLiteral("&Cancela"), "btnCancela", S("Cancela a edição do registro. Via teclado use Esc"));
    btnOK = BotaoDcc(direita, QStringLiteral("O&K"), "btnOK", S("Salva a edição do registro. Via teclado use F12"));
    botoes->addWidget(btnCancela);
    botoes->addWidget(btnOK);
    d->addLayout(botoes);
    l->addWidget(direita, 1);
    // The branch list behind the grid's branch column.
    cbFilial = new QComboBox(this);
    cbFilial->setObjectName(QStringLiteral("cbFilial"));
    cbFilial->setVisible(false);
    // Has to remain the last step: findChildren returns only widgets that already exist, so one
    // created after this loop would miss the shortcut and Enter handling.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void TfrmTabDesDccc::Conecta()
{
    connect(btnPesquisa, &QToolButton::clicked, this, [this] { btnPesquisaClick(); });
    connect(btnIncluiItem, &QToolButton::clicked, this, [this] { btnIncluiItemClick(); });
    connect(btnExcluiItem, &QToolButton::clicked, this, [this] { btnExcluiItemClick(); });
    connect(btnCancela, &QToolButton::clicked, this, [this] { btnCancelaClick(); });
    connect(btnOK, &QToolButton::clicked, this, [this] { btnOKClick(); });
}

// Each account type shows its description and carries its trimmed code as item data, which is what
// the search and the checks use later.
void TfrmTabDesDccc::FormShow()
{
    cmbCC->clear();
    TZQuery* t = m_dm->TipoCC;
    for (t->First(); !t->Eof(); t->Next())
        cmbCC->addItem(t->FieldByName(QStringLiteral("DESCCC")).AsString(), t->FieldByName(QStringLiteral("CODTAB")).AsString().trimmed());
    // Adding the first item to an empty combo box selects it; the reset makes the user choose, and
    // btnPesquisaClick refuses to search until then.
    cmbCC->setCurrentIndex(-1);
    PreencheComboDominio(cbFilial, 31);
    TZEditorColuna filial;
    filial.tipo = TZEditorColuna::ecLista;
    // Texts and values are appended together so that the same index in both lists means the same
    // branch.
    for (int i = 0; i < cbFilial->count(); ++i) {
        filial.itens << cbFilial->itemText(i);
        filial.valores << cbFilial->itemData(i).toString();
    }
    GridCC->DefineEditorColuna(QStringLiteral("CODFIL"), filial);
    TZEditorColuna desconto;
    desconto.tipo = TZEditorColuna::ecNumero;
    desconto.decimais = 2;
    GridCC->DefineEditorColuna(QStringLiteral("PERDES"), desconto);
    TZEditorColuna dias;
    dias.tipo = TZEditorColuna::ecNumero;
    dias.decimais = 0;
    GridCC->DefineEditorColuna(QStringLiteral("PGTATE"), dias);
    Ociosa();
}

// A state other than browse counts as a change, so a row left open by the search already makes
// this true before anything is typed. A closed list is not a change.
bool TfrmTabDesDccc::Alterado() const
{
    const TZQuery* q = m_dm->DinGridCC;
    return q->Active() && (q->UpdatesPending() || q->State() != TZDataSetState::dsBrowse);
}

// Idle: the account list and "&Pesquisar"; the list closed.
void TfrmTabDesDccc::Ociosa()
{
    // Only the controls are switched here; the dataset is not touched.
    cmbCC->setEnabled(true);
    btnPesquisa->setEnabled(true);
    for (QToolButton* b : {btnIncluiItem, btnExcluiItem, btnCancela, btnOK})
        b->setEnabled(false);
}

void TfrmTabDesDccc::btnPesquisaClick()
{
    if (cmbCC->currentIndex() < 0) {
        MostraMensagem(QStringLiteral("Informe primeiro a Conta Corrente"), QStringLiteral("Erro"), 0);
        return;
    }
    // Comes before the field setup below, which works on the fields of the list just searched and
    // is repeated for each search.
    m_dm->PesquisaDescontos(cmbCC->currentData());
    TZQuery* q = m_dm->DinGridCC;
    // The spin editors' ranges: discounts -100 to 100, days 1 to 999.
    TZField& perdes = q->FieldByName(QStringLiteral("PERDES"));
    ConfiguraCampoNumerico(&perdes, 4, 2, false, 0);
    perdes.MinValue = -100;
    perdes.MaxValue = 100;
    TZField& pgtate = q->FieldByName(QStringLiteral("PGTATE"));
    pgtate.MinValue = 1;
    pgtate.MaxValue = 999;
    if (q->IsEmpty())
        q->Append();
    else
        q->Edit();
    for (QToolButton* b : {btnIncluiItem, btnExcluiItem, btnCancela, btnOK})
        b->setEnabled(true);
    btnPesquisa->setEnabled(false);
    // ValidaDescontos stamps the combo's current code on every step, so choosing another account
    // during the edit would move the steps to that type.
    cmbCC->setEnabled(false);
    GridCC->setFocus();
}

void TfrmTabDesDccc::btnIncluiItemClick()
{
    if (m_dm->DinGridCC->Active())
        m_dm->DinGridCC->Append();
}

void TfrmTabDesDccc::btnExcluiItemClick()
{
    TZQuery* q = m_dm->DinGridCC;
    if (!q->Active() || q->IsEmpty())
        return;
    // A row still being inserted is not posted yet, so cancelling the insert is enough to drop it.
    if (q->State() == TZDataSetState::dsInsert)
        q->Cancel();
    else
        q->Delete();
}

// Posts the open row, walks all records to set the account type and collect the steps, then hands
// them to ConfereDescontosCC. The walk moves the current record, so after a duplicate failure the
// grid is on the last one.
bool TfrmTabDesDccc::ValidaDescontos()
{
    TZQuery* q = m_dm->DinGridCC;
    if (q->State() != TZDataSetState::dsBrowse)
        q->Post();
    // Every step takes the searched type.
    const QVariant tipo = cmbCC->currentData();
    QVector<TPassoDescontoCC> passos;
    for (int r = 1; r <= q->RecordCount(); ++r) {
        q->SetRecNo(r);
        // Compared before writing, so a row that already has the type is not edited and gains no
        // pending update.
        if (q->FieldByName(QStringLiteral("CODCCC")).AsString().trimmed() != tipo.toString()) {
            q->Edit();
            q->FieldByName(QStringLiteral("CODCCC")).SetValue(tipo);
            q->Post();
        }
        passos.append({q->FieldByName(QStringLiteral("CODFIL")).Value(), q->FieldByName(QStringLiteral("PGTATE")).Value(),
                       q->FieldByName(QStringLiteral("PERDES")).Value()});
    }
    const TFalhaDescontosCC falha = ConfereDescontosCC(passos);
    if (!falha.Falhou())
        return true;
    // The list stays on the incomplete step, as the walk stopped there.
    if (falha.passo >= 0)
        q->SetRecNo(falha.passo + 1);
    MostraMensagem(falha.mensagem, falha.titulo, 1);
    return false;
}

// A false result leaves the buttons enabled because Ociosa is not reached, so the user can correct
// and retry. closeEvent relies on that result to keep the window open.
bool TfrmTabDesDccc::btnOKClick()
{
    TZQuery* q = m_dm->DinGridCC;
    if (!q->Active())
        return false;
    // Lifted before the walk in ValidaDescontos, which counts on RecordCount covering every step,
    // not just those a filter lets through.
    q->SetFiltered(false);
    GravaEdicaoPendente(this);
    if (!ValidaDescontos())
        return false;
    try {
        m_dm->GravaDescontos();
    } catch (const std::exception& e) {
        // The database was rolled back: the steps stay in the grid as typed, still pending, so
        // they can be corrected and saved again.
        const auto* x = dynamic_cast<const Exception*>(&e);
        MostraMensagem(x ? x->Message() : QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
        return false;
    }
    Ociosa();
    return true;
}

// Without changes the list closes with no question; with changes, every answer but yes keeps the
// edit.
bool TfrmTabDesDccc::btnCancelaClick()
{
    if (Alterado() && MostraMensagem(S("Dados alterados.Deseja abandonar alterações ?"), kAviso, 4) != idYes)
        return false;
    m_dm->FechaLista();
    Ociosa();
    return true;
}

// Sees the keys of the child widgets before they do, so the shortcuts work wherever the focus is.
// Returning true keeps the key from the child.
bool TfrmTabDesDccc::eventFilter(QObject* alvo, QEvent* ev)
{
    auto* w = qobject_cast<QWidget*>(alvo);
    // The window test leaves out widgets living in another top-level window, such as a popup list,
    // which keep their own Esc and Enter.
    if (ev->type() == QEvent::KeyPress && w && w->window() == window()) {
        auto* k = static_cast<QKeyEvent*>(ev);
        const int tecla = k->key();
        if (tecla == Qt::Key_F4 || tecla == Qt::Key_F12 || tecla == Qt::Key_Escape) {
            keyPressEvent(k);
            return true;
        }
        // Looks at the widget, its parent and its grandparent, since a cell editor can sit inside
        // the grid's viewport. Enter there is left to the grid.
        const bool naGrade = qobject_cast<TZGrade*>(w) || (w->parentWidget() && qobject_cast<TZGrade*>(w->parentWidget()))
                             || (w->parentWidget() && qobject_cast<TZGrade*>(w->parentWidget()->parentWidget()));
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && !naGrade) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(alvo, ev);
}

void TfrmTabDesDccc::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        if (btnPesquisa->isEnabled())
            btnPesquisaClick();
        return;
    case Qt::Key_F12:
        if (btnOK->isEnabled())
            btnOKClick();
        return;
    // One key, two meanings: with an edit open it cancels, and when idle it closes the window.
    case Qt::Key_Escape:
        if (btnCancela->isEnabled())
            btnCancelaClick();
        else
            FechaForm(this);
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

// Yes goes through the full save and No through btnCancelaClick, which asks its own question while
// changes are pending. Either one returning false stops the close.
void TfrmTabDesDccc::closeEvent(QCloseEvent* e)
{
    if (Alterado()) {
        const int r = MostraMensagem(S("Dados alterados .Salvar alterações antes de fechar?"), kAviso, 4);
        // Kept open: Cancel, a save refused or failed, or a cancel whose question kept the edit.
        if (r == idCancel || (r == idYes && !btnOKClick()) || (r == idNo && !btnCancelaClick())) {
            e->ignore();
            return;
        }
    }
    m_dm->FechaLista();
    QWidget::closeEvent(e);
}
