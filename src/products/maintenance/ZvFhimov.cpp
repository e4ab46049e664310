/*
 * Builds the stock movement window in code and runs its search, result and print. The state lies
 * in three places: the movement list in qrDin_Estoque, the item found in LocalizaGrade, and the
 * enabled state of btCancelar, which doubles as the mark that a result is on screen. A search goes
 * through ChecaFiltros and ConfirmaPeriodo, opens the movements, fills in the balances and ends in
 * MostraResultado, which locks the filters; btCancelarClick takes all of that back. The signals of
 * qrDin_Estoque drive the print button, so the code that opens or closes the list need not touch
 * it.
 */
#include "ZvFhimov.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVFLCGRA.h"
#include "ZVFRELAT.h"
#include "ZVUCurrency.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFrmMsg.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZvDhimov.h"
#include "Zvihimov.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Constructed during static initialisation, so the window can be created by name without its
// caller knowing the class. The window created frees itself on close (WA_DeleteOnClose).
static TRegistraJanela s_registro("frmHisMov", [](QWidget* pai) -> QWidget* { return new TFrmhismov(pai); });

namespace {
constexpr int DominioFiliais = 31;
constexpr int DominioEstoques = 68;
const QString Titulo = QStringLiteral("Movimentação de Produtos");

// Both hooks are shared by every window of this class. An empty function means the real check or
// dialog, so passing an empty one to the setters restores the normal path.
std::function<bool()> g_testeImpressora;
std::function<bool(QPrinter&)> g_configuraImpressora;

// A plain message box (no title, information).
void Mensagem(const QString& texto) { MostraMensagem(texto, QString(), 2); }

QDateEdit* Data(const char* nome, QWidget* pai)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(QString::fromLatin1(nome));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The minimum date stands for a blank date.
    d->setMinimumDate(QDate(1899, 12, 30));
    // Qt shows the special text in place of the minimum date, so 30/12/1899 appears as an empty
    // field. Branca relies on this same minimum; changing one without the other breaks the test
    // for blank.
    d->setSpecialValueText(QStringLiteral(" "));
    PermiteDataEmBranco(d);
    return d;
}

bool Branca(const QDateEdit* d) { return d->date() == d->minimumDate(); }

QLineEdit* Leitura(const char* nome, QWidget* pai)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    // Without focus the field is skipped by Tab and by the focusNextChild that TeclaJanela runs on
    // Enter.
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QComboBox* Lista(const char* nome, QWidget* pai)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

QPushButton* Botao(const char* nome, const QString& texto, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

// Only the Base role of the widget's own palette changes, and the colour is read from the
// application palette. Painting again therefore replaces the former colour and does not build on
// it.
void Pinta(QWidget* w, QPalette::ColorRole papel)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(papel));
    w->setPalette(p);
}

// Packs one grid column as field, width, title and a closing T, separated by tabs: DATMOV, 18 and
// Data give "DATMOV", "18", "Data" and "T" in a single string. A tab inside a title would shift
// the parts.
QString Coluna(const char* campo, int largura, const QString& titulo)
{
    return QString::fromLatin1(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + titulo
           + QStringLiteral("\tT");
}
} // namespace

void TFrmhismov::DefineTesteImpressoraPadrao(std::function<bool()> teste) { g_testeImpressora = std::move(teste); }
void TFrmhismov::DefineConfiguracaoImpressora(std::function<bool(QPrinter&)> resposta)
{
    g_configuraImpressora = std::move(resposta);
}

// ---------------------------------------------------------------------------------------
// Construction

TFrmhismov::TFrmhismov(QWidget* pai, TDmHisMov* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmHisMov())
{
    setObjectName(QStringLiteral("Frmhismov"));
    setWindowTitle(Titulo);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(697);

    // This layout must be installed on the window before CriaBotoes runs, because that method
    // fetches it back through layout().
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    auto* esquerda = new QVBoxLayout;
    CriaPeriodo(this);
    CriaOrdenacao(this);
    esquerda->addWidget(GroupPeriodo);
    esquerda->addWidget(GroupOrdenacao);
    esquerda->addStretch(1);
    topo->addLayout(esquerda);
    CriaProduto(this);
    topo->addWidget(GroupProduto, 1);
    raiz->addLayout(topo);
    // The button row is added to the root layout here, after the top groups and before the grid,
    // which places it between them.
    CriaBotoes(this);
    CriaGrade();
    raiz->addWidget(GrdEstoque, 1);
    // Runs once all the controls and the grid exist, since it connects their signals by pointer.
    LigaEventos();

    btPesquisar->setEnabled(false);
    btCancelar->setEnabled(false);
    // A data module passed in by the caller may already have its list open, in which case the
    // Aberto signal has gone by and the state must be read directly.
    Btimprimir->setEnabled(m_dm->qrDin_Estoque->Active());
    BloqueiaFiltros(false);
    // Installed last because findChildren returns only the widgets that exist now. A control
    // created later would not get the F4, F8, Esc and Enter handling unless the filter is
    // installed on it too.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

TFrmhismov::~TFrmhismov()
{
    // The data module outlives the window.
    GrdEstoque->SetDataSet(nullptr);
}

void TFrmhismov::CriaPeriodo(QWidget* pai)
{
    GroupPeriodo = new QGroupBox(QStringLiteral("Período"), pai);
    GroupPeriodo->setObjectName(QStringLiteral("GroupPeriodo"));
    auto* l = new QGridLayout(GroupPeriodo);
    Edperiodo1 = Data("Edperiodo1", GroupPeriodo);
    Edperiodo2 = Data("Edperiodo2", GroupPeriodo);
    l->addWidget(new QLabel(QStringLiteral("De:"), GroupPeriodo), 0, 0);
    l->addWidget(Edperiodo1, 0, 1);
    l->addWidget(new QLabel(QStringLiteral("Até:"), GroupPeriodo), 1, 0);
    l->addWidget(Edperiodo2, 1, 1);
}

void TFrmhismov::CriaProduto(QWidget* pai)
{
    GroupProduto = new QGroupBox(QStringLiteral("Dados do Produto"), pai);
    GroupProduto->setObjectName(QStringLiteral("GroupProduto"));
    auto* g = new QGridLayout(GroupProduto);
    Edfilial = Lista("Edfilial", GroupProduto);
    Edrefpro = new QLineEdit(GroupProduto);
    Edrefpro->setObjectName(QStringLiteral("Edrefpro"));
    // The limit also cuts text set from code, so a reference put here by LocalizaReferencia is
    // held to 15 characters as well.
    Edrefpro->setMaxLength(15);
    EdrefproBotao = new QToolButton(GroupProduto);
    EdrefproBotao->setObjectName(QStringLiteral("EdrefproBotao"));
    EdrefproBotao->setText(QStringLiteral("..."));
    // Clicking the button leaves the focus in Edrefpro. Otherwise the click would fire
    // editingFinished and look up a half-typed reference before the search window opens.
    EdrefproBotao->setFocusPolicy(Qt::NoFocus);
    DBDESMAT = Leitura("DBDESMAT", GroupProduto);
    DBESPMAT = Leitura("DBESPMAT", GroupProduto);
    DBITEDIV = Leitura("DBITEDIV", GroupProduto);
    DBITESUB = Leitura("DBITESUB", GroupProduto);
    DBUNIMED = Leitura("DBUNIMED", GroupProduto);
    // The captions of these two fields are data, not fixed text: EdrefproExit fills them from
    // NOMDIV and NOMSUB of the item found.
    lblnomdiv = new QLabel(GroupProduto);
    lblnomdiv->setObjectName(QStringLiteral("lblnomdiv"));
    lblnomsub = new QLabel(GroupProduto);
    lblnomsub->setObjectName(QStringLiteral("lblnomsub"));
    cbEstoque = Lista("cbEstoque", GroupProduto);

    g->addWidget(new QLabel(QStringLiteral("Filial:"), GroupProduto), 0, 0);
    g->addWidget(Edfilial, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Referência:"), GroupProduto), 0, 2);
    auto* ref = new QHBoxLayout;
    ref->addWidget(Edrefpro, 1);
    ref->addWidget(EdrefproBotao);
    g->addLayout(ref, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Descrição:"), GroupProduto), 1, 0);
    g->addWidget(DBDESMAT, 1, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Especificação:"), GroupProduto), 2, 0);
    g->addWidget(DBESPMAT, 2, 1, 1, 3);
    g->addWidget(lblnomdiv, 3, 0);
    g->addWidget(DBITEDIV, 3, 1);
    g->addWidget(lblnomsub, 3, 2);
    g->addWidget(DBITESUB, 3, 3);
    g->addWidget(new QLabel(QStringLiteral("Unidade:"), GroupProduto), 4, 0);
    g->addWidget(DBUNIMED, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Estoque"), GroupProduto), 4, 2);
    g->addWidget(cbEstoque, 4, 3);
}

void TFrmhismov::CriaOrdenacao(QWidget* pai)
{
    GroupOrdenacao = new QGroupBox(QStringLiteral("Ordenação"), pai);
    GroupOrdenacao->setObjectName(QStringLiteral("GroupOrdenacao"));
    auto* l = new QVBoxLayout(GroupOrdenacao);
    cbOrdenacao = Lista("cbOrdenacao", GroupOrdenacao);
    // The position in this list is the value sent as f.ordenacao, and btPesquisarClick compares it
    // with 0 for "Data". Reordering the items changes the meaning of the search.
    cbOrdenacao->addItems({QStringLiteral("Data"), QStringLiteral("Natureza e Data"), QStringLiteral("Quantidade e Data")});
    l->addWidget(cbOrdenacao);
}

void TFrmhismov::CriaBotoes(QWidget* pai)
{
    auto* l = new QHBoxLayout;
    btPesquisar = Botao("btPesquisar", QStringLiteral("&Pesquisar"), pai);
    Btimprimir = Botao("Btimprimir", QStringLiteral("&Imprimir"), pai);
    btCancelar = Botao("btCancelar", QStringLiteral("&Cancelar"), pai);
    l->addStretch(1);
    l->addWidget(btPesquisar);
    l->addWidget(Btimprimir);
    l->addWidget(btCancelar);
    // The cast holds because the constructor installs a QVBoxLayout as the window's layout before
    // calling this method.
    static_cast<QVBoxLayout*>(layout())->addLayout(l);
}

void TFrmhismov::CriaGrade()
{
    GrdEstoque = new TZGrade(this);
    GrdEstoque->setObjectName(QStringLiteral("GrdEstoque"));
    GrdEstoque->ReadOnly = true;
    GrdEstoque->Editing = false;
    GrdEstoque->AllowInsert = false;
    GrdEstoque->AllowDelete = false;
    GrdEstoque->SetSelected({Coluna("SALANT", 14, QStringLiteral("Saldo~Anterior")), Coluna("QTDMOV", 12, QStringLiteral("Qtd.")),
                             Coluna("SALATU", 14, QStringLiteral("Saldo~Atual")),
                             Coluna("VLRMOV", 14, QStringLiteral("Valor~Movimento")), Coluna("DATMOV", 18, QStringLiteral("Data")),
                             Coluna("DOCUME", 15, QStringLiteral("Documento")), Coluna("NATURE", 25, QStringLiteral("Natureza")),
                             Coluna("APEUSU", 12, QStringLiteral("Usuário")), Coluna("SITUACAO", 11, QStringLiteral("Situação")),
                             Coluna("NOMCLI", 30, QStringLiteral("Nome/Razão Social")),
                             Coluna("ULTNOM", 30, QStringLiteral("Sobrenome/Fantasia")),
                             Coluna("MOVIMENTA_ESTOQUE", 10, QStringLiteral("Movimenta"))});
    // Cancelled rows, and rows that do not move stock, on the button face.
    GrdEstoque->OnCalcCellColors = [this](TZGrade&, const QString&, TZAparenciaCelula& a) {
        // The colour depends on the row's SITMOV alone, not on the column asked for, so the whole
        // row is painted. FindField is tested for null because the result may lack the field.
        TZField* s = m_dm->qrDin_Estoque->FindField(QStringLiteral("SITMOV"));
        if (s && s->AsString() == QLatin1String("C"))
            a.fundo = QApplication::palette().color(QPalette::Button);
    };
    GrdEstoque->SetDataSet(m_dm->qrDin_Estoque);
}

void TFrmhismov::LigaEventos()
{
    // editingFinished comes when the field loses focus, which is also how Enter reaches
    // EdrefproExit: TeclaJanela consumes the key and moves the focus on.
    connect(Edrefpro, &QLineEdit::editingFinished, this, [this] { EdrefproExit(); });
    connect(EdrefproBotao, &QToolButton::clicked, this, [this] { EdrefproCustomDlg(); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(Btimprimir, &QPushButton::clicked, this, [this] { BtimprimirClick(); });
    // textEdited reports typing only, not setText or clear called from code.
    connect(Edrefpro, &QLineEdit::textEdited, this, [this] { EdfilialChange(); });
    // Unlike textEdited, these signals also fire when FormShow fills the lists and dates.
    // EdfilialChange does nothing while the list is closed, so those calls have no effect.
    for (QComboBox* c : {Edfilial, cbEstoque})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { EdfilialChange(); });
    for (QDateEdit* d : {Edperiodo1, Edperiodo2})
        connect(d, &QDateEdit::dateChanged, this, [this] { EdfilialChange(); });
    // The print button follows the movement list.
    connect(m_dm->qrDin_Estoque, &TZQuery::Aberto, this, [this] { Btimprimir->setEnabled(true); });
    // Passing the window as context makes Qt drop both connections when it is destroyed. That is
    // needed because the dataset belongs to the data module, which lives on and could still open
    // or close it.
    connect(m_dm->qrDin_Estoque, &TZQuery::Fechado, this, [this] { Btimprimir->setEnabled(false); });
}

// ---------------------------------------------------------------------------------------
// Life cycle

void TFrmhismov::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Qt sends a show event each time the window is shown again. The flag keeps later ones from
    // reloading the lists and overwriting the filters the user has set.
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

void TFrmhismov::FormShow()
{
    PreencheComboDominio(Edfilial, DominioFiliais);
    PreencheComboDominio(cbEstoque, DominioEstoques);
    // With a single stock kind there is nothing to choose, so it is selected at once and
    // ChecaFiltros will not ask for it.
    if (cbEstoque->count() == 1)
        cbEstoque->setCurrentIndex(0);
    Edperiodo1->setDate(DataInicialPeriodo.date());
    Edperiodo2->setDate(DataFinalPeriodo.date());
    cbOrdenacao->setCurrentIndex(0);
    Edfilial->setFocus();
}

void TFrmhismov::closeEvent(QCloseEvent* e)
{
    // Only the day comes from the field; the time of day already in the session value is kept. A
    // blank date leaves the session's period as it was, so 30/12/1899 does not leak into other
    // windows.
    if (!Branca(Edperiodo1))
        DataInicialPeriodo = QDateTime(Edperiodo1->date(), DataInicialPeriodo.time());
    if (!Branca(Edperiodo2))
        DataFinalPeriodo = QDateTime(Edperiodo2->date(), DataFinalPeriodo.time());
    // Closed here because the data module outlives the window and would otherwise keep the result
    // open.
    m_dm->qrDin_Estoque->Close();
    m_dm->TRMOV->Close();
    QWidget::closeEvent(e);
}

bool TFrmhismov::eventFilter(QObject* objeto, QEvent* evento)
{
    // isAncestorOf is true only for widgets in this same window, so keys typed in a popup such as
    // the calendar keep their usual meaning. Returning true stops the event before the control
    // sees it.
    if (evento->type() == QEvent::KeyPress && objeto->isWidgetType() && isAncestorOf(static_cast<QWidget*>(objeto))
        && TeclaJanela(static_cast<QKeyEvent*>(evento), objeto))
        return true;
    return QWidget::eventFilter(objeto, evento);
}

bool TFrmhismov::TeclaJanela(QKeyEvent* k, QObject* objeto)
{
    switch (k->key()) {
    case Qt::Key_F4:
        // The button's enabled state is the one rule for whether a search may run, so the key and
        // the click agree. The key is consumed even when the button is disabled, which also keeps
        // F4 from dropping down a focused combo box.
        if (btPesquisar->isEnabled())
            btPesquisarClick();
        return true;
    case Qt::Key_F8:
        if (Btimprimir->isEnabled())
            BtimprimirClick();
        return true;
    case Qt::Key_Escape:
        // An enabled btCancelar means a result is shown. Esc thus takes two presses to leave from
        // there: the first cancels the result, the second closes the window.
        if (btCancelar->isEnabled())
            btCancelarClick();
        else
            FechaForm(this);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter goes to the next control, except in the grid (and in buttons, which it presses).
        auto* w = static_cast<QWidget*>(objeto);
        // The focused widget may be a child of the grid, such as a cell editor, so the parents are
        // searched up to the window itself.
        for (QWidget* p = w; p && p != this; p = p->parentWidget())
            if (qobject_cast<QAbstractItemView*>(p))
                return false;
        if (qobject_cast<QAbstractButton*>(w))
            return false;
        focusNextChild();
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------
// Reference

void TFrmhismov::LimpaRotulos()
{
    lblnomdiv->clear();
    lblnomsub->clear();
}

void TFrmhismov::MostraProduto()
{
    TZQuery* g = m_dm->LocalizaGrade;
    // Fields are read only from an open query with a row. In any other state the five texts become
    // empty, so calling this after LocalizaGrade->Close() is how the item data is blanked.
    const bool aberto = g->Active() && !g->IsEmpty();
    auto texto = [g, aberto](const char* campo) {
        return aberto ? g->FieldByName(QString::fromLatin1(campo)).AsString() : QString();
    };
    DBDESMAT->setText(texto("DESMAT"));
    DBESPMAT->setText(texto("ESPMAT"));
    DBITEDIV->setText(texto("ITEDIV"));
    DBITESUB->setText(texto("ITESUB"));
    DBUNIMED->setText(texto("UNIMED"));
}

void TFrmhismov::EdrefproExit()
{
    const QString ref = Edrefpro->text();
    // Leaving an empty field is not an error: the user can move through the window without being
    // stopped by a message.
    if (ref.trimmed().isEmpty())
        return;
    if (!m_dm->AbreLocalizaGrade(ref)) {
        MostraProduto();
        Mensagem(QStringLiteral("A Referência não existe!..."));
        // The focus is put back only if the field can take it, since a locked filter is disabled.
        if (Edrefpro->isEnabled())
            Edrefpro->setFocus();
        LimpaRotulos();
        return;
    }
    MostraProduto();
    // While a result is shown btCancelar is enabled, and the search button then stays off even
    // though the reference was found.
    btPesquisar->setEnabled(!btCancelar->isEnabled());
    if (Edperiodo1->isEnabled())
        Edperiodo1->setFocus();
    TZQuery* g = m_dm->LocalizaGrade;
    lblnomdiv->setText(g->FieldByName(QStringLiteral("NOMDIV")).AsString().trimmed() + QLatin1Char(':'));
    lblnomsub->setText(g->FieldByName(QStringLiteral("NOMSUB")).AsString().trimmed() + QLatin1Char(':'));
}

void TFrmhismov::LocalizaReferencia(const QString& texto)
{
    // The search window works on a copy, which goes into the field only on success. On failure the
    // field keeps its content, and the blank left by EdrefproCustomDlg then tells that nothing was
    // chosen.
    QString ref = texto;
    if (CriaFrmAchaGra()->LocalizaGrade(ref))
        Edrefpro->setText(ref);
}

void TFrmhismov::EdrefproCustomDlg()
{
    if (!Edrefpro->isEnabled())
        return;
    // Emptied first so that text found here after the search can only have come from it. The old
    // reference is therefore lost if the user gives up.
    Edrefpro->clear();
    LocalizaReferencia(QString());
    if (Edrefpro->text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Nenhum registro encontrado!..."));
        m_dm->LocalizaGrade->Close();
        MostraProduto();
        LimpaRotulos();
        return;
    }
    // setText does not fire editingFinished, so the lookup that leaving the field would do is
    // called by hand.
    EdrefproExit();
}

void TFrmhismov::EdfilialChange()
{
    // A list that no longer matches the filters must not stay on screen or be printed. Closing it
    // sends Fechado, which also disables the print button.
    if (m_dm->qrDin_Estoque->Active())
        m_dm->qrDin_Estoque->Close();
}

void TFrmhismov::BloqueiaFiltros(bool bloqueia)
{
    // The "..." button is locked with the filters, but it is left out of the painting below, which
    // covers the input fields.
    const QList<QWidget*> filtros{Edfilial, Edrefpro, EdrefproBotao, cbEstoque, Edperiodo1, Edperiodo2};
    for (QWidget* w : filtros)
        w->setEnabled(!bloqueia);
    for (QWidget* w : {DBDESMAT, DBESPMAT, DBITEDIV, DBITESUB, DBUNIMED})
        w->setEnabled(!bloqueia);
    cbOrdenacao->setEnabled(!bloqueia);
    // The casts are required: a braced list in a range-for needs one common element type, and
    // these pointers have different classes. The list of line edits above needs none.
    for (QWidget* w : {static_cast<QWidget*>(Edfilial), static_cast<QWidget*>(Edrefpro), static_cast<QWidget*>(cbEstoque),
                       static_cast<QWidget*>(Edperiodo1), static_cast<QWidget*>(Edperiodo2)})
        Pinta(w, bloqueia ? QPalette::Button : QPalette::ToolTipBase);
    // These fields are read-only, so they keep the button colour whether the filters are locked or
    // not.
    for (QWidget* w : {DBDESMAT, DBESPMAT, DBITEDIV, DBITESUB, DBUNIMED})
        Pinta(w, QPalette::Button);
    Pinta(cbOrdenacao, bloqueia ? QPalette::Button : QPalette::Base);
}

// ---------------------------------------------------------------------------------------
// Search

bool TFrmhismov::ChecaFiltros()
{
    // Returns false so that each check can report, focus its field and leave in one statement. The
    // message comes first, so the focus is set after the box has closed.
    auto falha = [](QWidget* campo, const QString& texto) {
        Mensagem(texto);
        campo->setFocus();
        return false;
    };
    if (Edfilial->currentIndex() < 0)
        return falha(Edfilial, QStringLiteral("Informe a Filial!..."));
    if (Edrefpro->text().trimmed().isEmpty())
        return falha(Edrefpro, QStringLiteral("Informe a Referência!..."));
    // The item found must be the one the field names now (F4 searches without leaving it).
    TZQuery* g = m_dm->LocalizaGrade;
    if (!g->Active() || g->IsEmpty()
        || g->FieldByName(QStringLiteral("REFPRO")).AsString().trimmed() != Edrefpro->text().trimmed()) {
        // Looks the item up again, as when the text was changed or btCancelarClick closed
        // LocalizaGrade. If that fails, EdrefproExit has already shown its message, so the search
        // ends below without a second one.
        EdrefproExit();
        if (!g->Active() || g->IsEmpty())
            return false;
    }
    if (cbEstoque->currentIndex() < 0)
        return falha(cbEstoque, QStringLiteral("Informe o Estoque!..."));
    if (Branca(Edperiodo1))
        return falha(Edperiodo1, QStringLiteral("Informe o Período Inicial!..."));
    if (Branca(Edperiodo2))
        return falha(Edperiodo2, QStringLiteral("Informe o Período Final!..."));
    // Equal dates pass, so a one-day search is allowed: 10/03 to 10/03 is accepted, 10/03 to 09/03
    // is refused. The blank tests come first so that an empty date gets its own message.
    if (Edperiodo2->date() < Edperiodo1->date())
        return falha(Edperiodo1, QStringLiteral("O Período Inicial deve ser menor do que o Período Final!..."));
    if (m_dm->EhKit(Edrefpro->text()))
        return falha(Edrefpro, QStringLiteral("O produto informado é um Kit! Movimentação apenas dos produtos que compõem este Kit!"));
    return true;
}

bool TFrmhismov::ConfirmaPeriodo()
{
    // The question appears only when PeriodoPedeConfirmacao asks for it. Any answer other than yes
    // stops the search before a dataset is touched, so the filters stay as they were.
    if (!PeriodoPedeConfirmacao(Edperiodo1->date(), Edperiodo2->date()))
        return true;
    return MostraMensagem(QStringLiteral("Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"), Titulo, 3) == idYes;
}

void TFrmhismov::btPesquisarClick()
{
    if (!ChecaFiltros() || !ConfirmaPeriodo())
        return;
    TFiltroMovimento f;
    // ChecaFiltros has made sure that LocalizaGrade is open on a row by now; do not move this
    // above that call.
    m_dm->ChaveLocalizada(f);
    f.filial = Edfilial->currentData().toString();
    // toInt gives 0 when the item's data is not a number.
    f.estoque = cbEstoque->currentData().toString().trimmed().toInt();
    f.inicio = Edperiodo1->date();
    f.fim = Edperiodo2->date();
    f.ordenacao = cbOrdenacao->currentIndex();
    TZQuery* q = m_dm->qrDin_Estoque;
    try {
        m_dm->AbreMovimentos(f);
        // The previous balance column is shown only for ordering 0, "Data". The grid must rebuild
        // its columns afterwards to take up the change in Visible.
        q->FieldByName(QStringLiteral("SALANT")).Visible = f.ordenacao == 0;
        GrdEstoque->AtualizaColunas();
        // Nothing moved: one row on the final date, kept in the cache only.
        if (q->IsEmpty()) {
            q->Append();
            // For a search from 01/03 to 31/03 without movements, the row is dated 31/03 at 00:00,
            // and the starting balance below is then asked for 31/03. Without this row there would
            // be no DATMOV to read.
            q->FieldByName(QStringLiteral("DATMOV")).SetAsDateTime(QDateTime(f.fim, QTime(0, 0)));
            q->Post();
            q->First();
        }
        // The starting balance is taken for the date of the current row and handed to
        // PreencheSaldosMovimento, which works on the whole query.
        const Currency inicial = m_dm->SaldoAnterior(f, q->FieldByName(QStringLiteral("DATMOV")).AsDateTime().date());
        FormataCampos();
        PreencheSaldosMovimento(*q, inicial);
    } catch (...) {
        // A failure halfway must not leave a list with missing balances. Both datasets are closed
        // and the error goes on to the caller; MostraResultado is not reached, so the filters stay
        // editable.
        q->Close();
        m_dm->TRMOV->Close();
        throw;
    }
    MostraResultado();
}

void TFrmhismov::FormataCampos()
{
    // Called after AbreMovimentos because the fields are taken from the movement query. The
    // printed columns have formats of their own in kColunas, so a change of precision has to be
    // made in both places.
    TZQuery* q = m_dm->qrDin_Estoque;
    ConfiguraCampoNumerico(&q->FieldByName(QStringLiteral("QTDMOV")), 10, 4, false, 0);
    ConfiguraCampoNumerico(&q->FieldByName(QStringLiteral("VLRMOV")), 10, 2, false, 0);
    ConfiguraCampoNumerico(&q->FieldByName(QStringLiteral("SALANT")), 12, 4, false, 0);
    ConfiguraCampoNumerico(&q->FieldByName(QStringLiteral("SALATU")), 12, 4, false, 0);
    ConfiguraCampoNumerico(&q->FieldByName(QStringLiteral("CUSREP")), 10, 4, false, 0);
}

void TFrmhismov::MostraResultado()
{
    // Enabled before the focus moves. If the move makes Edrefpro fire EdrefproExit, that method
    // sees a result on screen and does not enable the search button again.
    btCancelar->setEnabled(true);
    btPesquisar->setEnabled(false);
    // The grid takes the focus before the filters are disabled, as Qt would otherwise move it away
    // from a disabled field by itself.
    GrdEstoque->setFocus();
    BloqueiaFiltros(true);
}

void TFrmhismov::btCancelarClick()
{
    m_dm->qrDin_Estoque->Close();
    m_dm->TRMOV->Close();
    // The item must be closed before MostraProduto, which then finds no row and blanks its fields.
    m_dm->LocalizaGrade->Close();
    MostraProduto();
    btCancelar->setEnabled(false);
    // The reference text is still in its field, so a new search can start at once: ChecaFiltros
    // finds LocalizaGrade closed and looks the item up again.
    btPesquisar->setEnabled(true);
    BloqueiaFiltros(false);
}

// ---------------------------------------------------------------------------------------
// Print

void TFrmhismov::BtimprimirClick()
{
    const bool impressora = g_testeImpressora ? g_testeImpressora() : TFuncoesImpressora::TestaImpressoraPadrao();
    if (!impressora) {
        MostraMensagem(QStringLiteral("Não é possível utilizar esta opção de impressão sem uma impressora padrão configurada no Windows."),
                       QStringLiteral("Aviso"), 1);
        return;
    }
    QPrinter configuracao;
    bool aceito;
    if (g_configuraImpressora) {
        aceito = g_configuraImpressora(configuracao);
    } else {
        QPrintDialog dialogo(&configuracao, this);
        aceito = dialogo.exec() == QDialog::Accepted;
    }
    if (!aceito)
        return;
    // The dates go in as displayed text, while the report reads LocalizaGrade and qrDin_Estoque
    // directly. Both must be open here, which holds because the print button is enabled only with
    // an open list.
    QWidget* formulario = new TrelHisMov(m_dm, Edperiodo1->text(), Edperiodo2->text(), Edfilial->currentData().toString());
    // The report window frees the report holder with itself.
    TFRMRELATORIOS* janela = TFRMRELATORIOS::CriaRelatorio(this, {}, formulario, QStringLiteral("QuickRep1"), QString(), QString(),
                                                           QString(), QString(), QString(), QString(), QString(), QString(),
                                                           false, false, QString());
    janela->exec();
    delete janela;
}
