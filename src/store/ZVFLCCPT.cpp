/*
 * Searches point-of-sale transactions and shows the lines of the one selected in the upper grid.
 * The window alternates between two modes that HabilitaBotoes switches: filters open, or results
 * open with the filters locked. A search copies the controls into a TFiltroCupom, has it checked
 * by ConfereFiltroCupom and hands it to the data module, whose two queries feed the grids. From
 * then on, moving the cursor in the upper query reopens the lower one and refreshes its sums.
 * Cancelling, or a search that finds nothing, closes the queries and returns to the filters, which
 * keep what was typed.
 */
#include "ZVFLCCPT.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDLCCPT.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTelaControles.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// The constructor sets this and the destructor clears it, so it follows the window created last
// and is null before the first one.
TfrmAchaCupom* frmAchaCupom = nullptr;

// Runs at program start and ties the component name to a factory; a window made this way gets no
// data module and so creates its own.
static TRegistraJanela s_registro("frmAchaCupom", [](QWidget* pai) -> QWidget* { return new TfrmAchaCupom(pai); });

namespace {
// Builds a grid column as four tab-separated parts: Coluna("CODFIL", 5, "Filial") gives CODFIL, 5,
// Filial and T. The title goes in as it is, so it must not contain a tab.
QString Coluna(const char* campo, int largura, const QString& titulo)
{
    return QString::fromLatin1(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + titulo + QStringLiteral("\tT");
}

// Stores the group number in the dynamic property "Tag", the number CriaFiltros later passes to
// HabilitaControlesTag. The concrete type is returned so that the creation can be wrapped in the
// call.
template <typename W> W* ComTag(W* w, const char* nome, int tag)
{
    w->setObjectName(QString::fromLatin1(nome));
    w->setProperty("Tag", tag);
    return w;
}

TZGrade* Grade(const char* nome, QWidget* pai, const QStringList& colunas)
{
    auto* g = new TZGrade(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->ReadOnly = true;
    g->Editing = false;
    g->AllowInsert = false;
    g->AllowDelete = false;
    g->SetSelected(colunas);
    return g;
}
} // namespace

// Without a data module from the caller the window obtains one from CriaDmAchaCupom. The steps
// depend on their order: the grids need m_dm for their datasets, and the filter loop and
// HabilitaBotoes need every control to exist.
TfrmAchaCupom::TfrmAchaCupom(QWidget* pai, TdmAchaCupom* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmAchaCupom())
{
    frmAchaCupom = this;
    setObjectName(QStringLiteral("frmAchaCupom"));
    setWindowTitle(QStringLiteral("Consulta de Operações de Caixa"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* raiz = new QVBoxLayout(this);
    CriaFiltros();
    raiz->addWidget(gbCondicoes);
    auto* botoes = new QHBoxLayout;
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), this);
    btPesquisar->setObjectName(QStringLiteral("btPesquisar"));
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    botoes->addStretch(1);
    botoes->addWidget(btPesquisar);
    botoes->addWidget(btCancelar);
    raiz->addLayout(botoes);
    gd_Cupom = Grade("gd_Cupom", this,
                     {Coluna("CODFIL", 5, QStringLiteral("Filial")), Coluna("NUMECF", 5, QStringLiteral("ECF")),
                      Coluna("CODSER", 5, QStringLiteral("Série")), Coluna("CUPFIS", 8, QStringLiteral("Nº do Cupom")),
                      Coluna("TRN_ID", 10, QStringLiteral("Nº da Transação")), Coluna("DATHOR", 16, QStringLiteral("Data")),
                      Coluna("OPERACAO", 20, QStringLiteral("Operação")), Coluna("VLROPE", 12, QStringLiteral("Valor"))});
    gd_Cupom->SetDataSet(m_dm->QryCupom);
    gd_Lancamentos = Grade("gd_Lancamentos", this,
                           {Coluna("TRN_ID", 10, QStringLiteral("Nº da Transação")), Coluna("CUPFIS", 8, QStringLiteral("Nº do Cupom")),
                            Coluna("NUMITE", 5, QStringLiteral("Item")), Coluna("DATOPE", 16, QStringLiteral("Data")),
                            Coluna("APEUSU", 12, QStringLiteral("Usuário")), Coluna("CODOPE", 10, QStringLiteral("Operação")),
                            Coluna("VLRDEB", 12, QStringLiteral("Valor Débito")), Coluna("VLRCRE", 12, QStringLiteral("Valor Crédito")),
                            Coluna("DOCUME", 25, QStringLiteral("Documento"))});
    gd_Lancamentos->SetDataSet(m_dm->QryLancamentos);
    raiz->addWidget(gd_Cupom, 1);
    raiz->addWidget(gd_Lancamentos, 1);
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    // Keeps the lower grid on the transaction under the cursor. The query may also signal while it
    // is closed, and then there is no current transaction to open lines for.
    connect(m_dm->QryCupom, &TZQuery::CursorMovido, this, [this] {
        if (!m_dm->QryCupom->Active())
            return;
        m_dm->AbreLancamentos();
        TotalizaLancamentos();
    });
    // F4 and Esc must work wherever the focus is, even in controls that would use the key
    // themselves. The loop reaches the widgets existing now, so a control added to the constructor
    // belongs above it.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    HabilitaBotoes(false);
}

// The grids are children and are destroyed after this body, so they are detached from the queries
// first. The global is cleared just when it still points here, since a newer window may have taken
// it over.
TfrmAchaCupom::~TfrmAchaCupom()
{
    gd_Cupom->SetDataSet(nullptr);
    gd_Lancamentos->SetDataSet(nullptr);
    if (frmAchaCupom == this)
        frmAchaCupom = nullptr;
}

void TfrmAchaCupom::CriaFiltros()
{
    gbCondicoes = new QGroupBox(QStringLiteral("Condições de Busca"), this);
    gbCondicoes->setObjectName(QStringLiteral("gbCondicoes"));
    auto* g = new QGridLayout(gbCondicoes);
    ckPeriodo = new QCheckBox(QStringLiteral("Data da Transação"), gbCondicoes);
    ckPeriodo->setObjectName(QStringLiteral("ckPeriodo"));
    ckCupom = new QCheckBox(QStringLiteral("Cupom"), gbCondicoes);
    ckCupom->setObjectName(QStringLiteral("ckCupom"));
    ckOperacao = new QCheckBox(QStringLiteral("Operação"), gbCondicoes);
    ckOperacao->setObjectName(QStringLiteral("ckOperacao"));
    ckTransacao = new QCheckBox(QStringLiteral("ID da Transação"), gbCondicoes);
    ckTransacao->setObjectName(QStringLiteral("ckTransacao"));
    // A QDateEdit cannot be empty, so its minimum date stands for "not filled in". Qt shows the
    // special text, here a blank, at the minimum, and btPesquisarClick turns 01/01/1900 into a
    // null QDate.
    auto data = [this](const char* nome) {
        auto* d = ComTag(new QDateEdit(gbCondicoes), nome, 1);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setSpecialValueText(QStringLiteral(" "));
        d->setMinimumDate(QDate(1900, 1, 1));
        d->setDate(d->minimumDate());
        return d;
    };
    edDe = data("edDe");
    edAte = data("edAte");
    cbFilial = ComTag(new QComboBox(gbCondicoes), "cbFilial", 2);
    edSerie = ComTag(new QLineEdit(gbCondicoes), "edSerie", 2);
    edSerie->setMaxLength(2);
    edNumero = ComTag(new QLineEdit(gbCondicoes), "edNumero", 2);
    edNumero->setMaxLength(6);
    edECF = ComTag(new QLineEdit(gbCondicoes), "edECF", 2);
    // three digits (right-aligned with spaces on leaving)
    edECF->setMaxLength(3);
    // Leading spaces have to pass because leaving the field rewrites "7" as two spaces and 7; a
    // pattern of digits alone would make that padded text unacceptable input.
    edECF->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(" *\\d{0,3}")), edECF));
    cbOperacao = ComTag(new QComboBox(gbCondicoes), "cbOperacao", 3);
    edTransacao = ComTag(new QLineEdit(gbCondicoes), "edTransacao", 4);
    edTransacao->setMaxLength(10);
    // textEdited follows typing and not setText, so writing the capitals back does not call this
    // again.
    connect(edSerie, &QLineEdit::textEdited, edSerie, [this](const QString& t) { edSerie->setText(t.toUpper()); });
    // Right-aligns the number in six places: "123" gets three spaces in front. Trimming first
    // gives the same result on a second exit, and a blank field stays empty instead of becoming
    // six spaces.
    connect(edNumero, &QLineEdit::editingFinished, edNumero, [this] {
        if (!edNumero->text().trimmed().isEmpty())
            edNumero->setText(PreencheEsquerda(edNumero->text().trimmed(), QLatin1Char(' '), 6));
    });
    connect(edECF, &QLineEdit::editingFinished, edECF, [this] {
        if (!edECF->text().trimmed().isEmpty())
            edECF->setText(PreencheEsquerda(edECF->text().trimmed(), QLatin1Char(' '), 3));
    });
    g->addWidget(ckPeriodo, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("De"), gbCondicoes), 0, 1);
    g->addWidget(edDe, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Até"), gbCondicoes), 0, 3);
    g->addWidget(edAte, 0, 4);
    g->addWidget(ckCupom, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Filial"), gbCondicoes), 1, 1);
    g->addWidget(cbFilial, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Série"), gbCondicoes), 1, 3);
    g->addWidget(edSerie, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Número"), gbCondicoes), 1, 5);
    g->addWidget(edNumero, 1, 6);
    g->addWidget(new QLabel(QStringLiteral("ECF"), gbCondicoes), 1, 7);
    g->addWidget(edECF, 1, 8);
    g->addWidget(ckOperacao, 2, 0);
    g->addWidget(cbOperacao, 2, 2, 1, 3);
    g->addWidget(ckTransacao, 3, 0);
    g->addWidget(edTransacao, 3, 2, 1, 3);
    const QList<QPair<QCheckBox*, int>> grupos{{ckPeriodo, 1}, {ckCupom, 2}, {ckOperacao, 3}, {ckTransacao, 4}};
    for (const auto& [ck, tag] : grupos) {
        // The init capture copies the tag, because a structured binding cannot be captured
        // directly by a lambda before C++20.
        connect(ck, &QCheckBox::toggled, this, [this, tag = tag](bool marcado) { HabilitaControlesTag(gbCondicoes, tag, marcado); });
        // The boxes start unchecked without emitting toggled, so their controls are disabled by
        // hand here.
        HabilitaControlesTag(gbCondicoes, tag, false);
    }
}

// Fills the combos on the first show. Later shows return early, otherwise hiding and showing the
// window would lose the branch and operation chosen.
void TfrmAchaCupom::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_mostrado)
        return;
    m_mostrado = true;
    PreencheComboDominio(cbFilial, 31);
    cbFilial->setCurrentIndex(-1);
    cbOperacao->clear();
    for (const auto& [nome, codigo] : m_dm->Operacoes())
        cbOperacao->addItem(nome, codigo);
    cbOperacao->setCurrentIndex(-1);
}

// True means result mode. Exactly one of the two buttons is enabled, and the click and key
// handlers read the current mode from them.
void TfrmAchaCupom::HabilitaBotoes(bool pesquisando)
{
    btPesquisar->setEnabled(!pesquisando);
    btCancelar->setEnabled(pesquisando);
    gd_Cupom->setEnabled(pesquisando);
    gd_Lancamentos->setEnabled(pesquisando);
    gbCondicoes->setEnabled(!pesquisando);
    // Emitting toggled with the unchanged state reruns the handlers of CriaFiltros, so the
    // controls of each group follow their check box again once the group box is enabled.
    if (!pesquisando)
        for (QCheckBox* ck : {ckPeriodo, ckCupom, ckOperacao, ckTransacao})
            emit ck->toggled(ck->isChecked());
}

void TfrmAchaCupom::btPesquisarClick()
{
    // F4 calls this directly, so the button's state is what stops a new search while results are
    // open.
    if (!btPesquisar->isEnabled())
        return;
    // Dropping the focus makes the edit in use emit editingFinished. Without it, F4 pressed inside
    // the number field would search for "123" instead of its padded form.
    if (QWidget* f = QApplication::focusWidget())
        f->clearFocus();
    TFiltroCupom f;
    f.porPeriodo = ckPeriodo->isChecked();
    f.de = edDe->date() == edDe->minimumDate() ? QDate() : edDe->date();
    f.ate = edAte->date() == edAte->minimumDate() ? QDate() : edAte->date();
    f.porCupom = ckCupom->isChecked();
    f.filial = cbFilial->currentIndex() < 0 ? QString() : cbFilial->currentData().toString();
    f.serie = edSerie->text().toUpper();
    f.numero = edNumero->text();
    f.ecf = edECF->text();
    f.porOperacao = ckOperacao->isChecked();
    f.operacao = cbOperacao->currentIndex() < 0 ? QString() : cbOperacao->currentData().toString();
    f.porTransacao = ckTransacao->isChecked();
    f.transacao = edTransacao->text();
    // An empty text means the filter was accepted; otherwise the text is shown and the window
    // stays in filter mode.
    const QString recusa = ConfereFiltroCupom(f);
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, QStringLiteral("Aviso"), 1);
        return;
    }
    // Shows the end date as it stands in the filter after the check. Qt ignores setDate with an
    // invalid date, so a null one leaves the edit unchanged.
    if (f.porPeriodo)
        edAte->setDate(f.ate);
    if (!m_dm->Pesquisa(f)) {
        MostraMensagem(QStringLiteral("Nenhum registro satisfaz a condição"), QStringLiteral("Aviso"), 1);
        // Closes the queries again and goes back to the filters, the same path as the button.
        btCancelarClick();
        return;
    }
    gd_Cupom->AtualizaColunas();
    m_dm->AbreLancamentos();
    gd_Lancamentos->DefineRodape(QStringLiteral("VLRCRE"), rfSoma);
    gd_Lancamentos->DefineRodape(QStringLiteral("VLRDEB"), rfSoma);
    TotalizaLancamentos();
    HabilitaBotoes(true);
}

void TfrmAchaCupom::TotalizaLancamentos()
{
    // The footers sum the lines of the transaction shown (the grid keeps them up to date).
    gd_Lancamentos->AtualizaColunas();
}

// Also the way out of a search without result, so it must work when the window never reached
// result mode.
void TfrmAchaCupom::btCancelarClick()
{
    m_dm->Fecha();
    HabilitaBotoes(false);
}

void TfrmAchaCupom::closeEvent(QCloseEvent* e)
{
    m_dm->Fecha();
    QWidget::closeEvent(e);
}

// Esc works in two steps: with results open it returns to the filters, and in filter mode it
// closes the window. Enter moves to the next control.
void TfrmAchaCupom::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        btPesquisarClick();
        return;
    case Qt::Key_Escape:
        if (btCancelar->isEnabled())
            btCancelarClick();
        else
            FechaForm(this);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

// Returning true ends the event here, so the control does not act on the key and it does not reach
// keyPressEvent a second time through the parent.
bool TfrmAchaCupom::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_F4 || k->key() == Qt::Key_Escape) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}
