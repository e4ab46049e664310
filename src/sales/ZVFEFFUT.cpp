/*
 * Builds the window for releasing items sold for future delivery and runs its search half. The
 * constructor creates and wires the widgets, and the first show fills the combos and dates and
 * enters the criteria state. A search packs the filters into a criteria struct, passes it to the
 * data module and, if rows come back, prepares the fields and switches to the edit state;
 * cancelling or closing shuts the module's search. The state lives in which widgets are enabled,
 * and both buttons and shortcut keys depend on it, so HabilitaEdicao has to run at each
 * transition.
 */
#include "ZVFEFFUT.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDEFFUT.h"
#include "ZVFAchaBase.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUEntregaFutura.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"
#include "zvcFiltroData.h"

#include <QAbstractItemView>
#include <QAction>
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
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

// Registers a factory under the window's component name when the program loads; the instance it
// makes gets no data module and so creates its own through the constructor's default.
static TRegistraJanela s_registro("frmEfetivaEntregaFutura",
                                  [](QWidget* pai) -> QWidget* { return new TfrmEfetivaEntregaFutura(pai); });

namespace {

constexpr int DominioFiliais = 31;
constexpr int DominioTiposEntrega = 82;

// A tamanho of 0 sets no length limit, as for the two name fields. The Tag property records
// whether the field takes input: 0 for read-only, 1 for editable.
QLineEdit* Edit(QWidget* pai, const char* nome, int tamanho, bool leitura = false)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    if (tamanho > 0)
        e->setMaxLength(tamanho);
    e->setReadOnly(leitura);
    e->setProperty("Tag", leitura ? 0 : 1);
    return e;
}

QComboBox* Combo(QWidget* pai, const char* nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->setProperty("Tag", 1);
    return c;
}

QToolButton* Ferramenta(QWidget* pai, const char* nome, const char* dica, const char* texto)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(QString::fromUtf8(dica));
    b->setText(QString::fromUtf8(texto));
    return b;
}

// Returns the code stored as item data, not the text shown. With nothing selected, or on the blank
// entry that showEvent adds, the result is an empty string.
QString Codigo(const QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData().toString() : QString(); }

// A check box colours and enables the controls it governs.
void Governa(QCheckBox* ck, const QList<QWidget*>& controles)
{
    // isEnabled is also false while a parent is disabled, so calling this with the filter group
    // locked would switch the controls off even when the box is ticked.
    const bool ativo = ck->isChecked() && ck->isEnabled();
    for (QWidget* w : controles) {
        w->setEnabled(ativo);
        QPalette p = w->palette();
        // Switched-off fields take the button colour as their background, so they blend into the
        // form; switched-on ones are white.
        p.setColor(QPalette::Base, ativo ? QColor(Qt::white) : w->palette().color(QPalette::Button));
        w->setPalette(p);
    }
}

} // namespace

// Uses the given data module or creates one when dm is null. The window deletes itself on close,
// so it must be allocated with new, and no pointer to it may be used after closing.
TfrmEfetivaEntregaFutura::TfrmEfetivaEntregaFutura(QWidget* pai, TdmEfetivaEntregaFutura* dm)
    : QWidget(pai)
    , m_dm(dm ? dm : CriaDmEfetivaEntregaFutura())
{
    setObjectName(QStringLiteral("frmEfetivaEntregaFutura"));
    setWindowTitle(QStringLiteral("Efetivação de Entrega Futura"));
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
}

// The module outlives the window: its datasets lose the window's handlers.
TfrmEfetivaEntregaFutura::~TfrmEfetivaEntregaFutura()
{
    // m_dm is a QPointer, which turns null if the module is destroyed first; in that case there
    // are no handlers left to detach.
    if (!m_dm)
        return;
    TZQuery* q = m_dm->qrDinNotas;
    q->AfterScroll = nullptr;
    // FindField is tested for null because the dataset may not hold these fields at this point,
    // for instance when no search was made.
    for (const char* campo : {"ENTREGAR", "TIPENT", "ENDERECO", "NUMLOT"})
        if (TZField* f = q->FindField(QString::fromLatin1(campo)))
            f->OnChange = nullptr;
}

// ------------------------------------------------------------------ layout

void TfrmEfetivaEntregaFutura::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(MontaCriterios());
    raiz->addWidget(MontaBotoes());
    auto* baixo = new QHBoxLayout;
    gridEntrega = new TZGrade(this);
    gridEntrega->setObjectName(QStringLiteral("gridEntrega"));
    baixo->addWidget(gridEntrega, 1);
    baixo->addWidget(MontaFerramentas());
    raiz->addLayout(baixo, 1);
    // Never placed in a layout and kept hidden: it is only a holder for the delivery type list,
    // which showEvent loads.
    cb_TipEnt = Combo(this, "cb_TipEnt");
    cb_TipEnt->hide();
    MontaGrade();
    // Has to come after all the widgets are built, because it connects to them and puts the key
    // filter on the children that exist at that moment.
    LigaEventos();
    resize(1200, 760);
}

QWidget* TfrmEfetivaEntregaFutura::MontaCriterios()
{
    auto* g = new QGroupBox(QStringLiteral("Condições de Busca"), this);
    lpFiltros = g;
    g->setObjectName(QStringLiteral("lpFiltros"));
    auto* l = new QGridLayout(g);
    l->addWidget(new QLabel(QStringLiteral("Parceiro:")), 0, 0);
    CheckBoxPar = new QCheckBox(QStringLiteral("Código"), g);
    CheckBoxPar->setObjectName(QStringLiteral("CheckBoxPar"));
    edParFil = Combo(g, "edParFil");
    ComboDlgPar = Edit(g, "ComboDlgPar", 6);
    btParceiro = Ferramenta(g, "btParceiro", "", "...");
    DBNOMPAR = Edit(g, "DBNOMPAR", 0, true);
    DNULTNOM = Edit(g, "DNULTNOM", 0, true);
    // Column 0 holds the row's label, so the controls are numbered from 1.
    int c = 1;
    for (QWidget* w : QList<QWidget*>{CheckBoxPar, edParFil, ComboDlgPar, btParceiro, DBNOMPAR, DNULTNOM})
        l->addWidget(w, 0, c++);
    l->addWidget(new QLabel(QStringLiteral("Documento:")), 1, 0);
    ckDocumento = new QCheckBox(g);
    ckDocumento->setObjectName(QStringLiteral("ckDocumento"));
    edCODFIL = Combo(g, "edCODFIL");
    edCODSER = Edit(g, "edCODSER", 2);
    edNUMECF = Edit(g, "edNUMECF", 3);
    // Blanks are accepted along with digits because leaving the field pads it with leading spaces.
    // QLineEdit emits editingFinished only for text its validator accepts, so a digits-only
    // pattern would stop the padded text from triggering it again.
    edNUMECF->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,3}")), edNUMECF));
    edNUMNOT = Edit(g, "edNUMNOT", 6);
    edNUMNOT->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,6}")), edNUMNOT));
    c = 1;
    for (QWidget* w : QList<QWidget*>{ckDocumento, new QLabel(QStringLiteral("Filial")), edCODFIL, new QLabel(QStringLiteral("Série")),
                                      edCODSER, new QLabel(QStringLiteral("ECF")), edNUMECF, new QLabel(QStringLiteral("Número")), edNUMNOT})
        l->addWidget(w, 1, c++);
    l->addWidget(new QLabel(QStringLiteral("Data:")), 2, 0);
    FiltroData = new TzvFiltroData(g);
    FiltroData->setObjectName(QStringLiteral("FiltroData"));
    // The second argument is the column the date condition applies to; Criterios later collects
    // the resulting conditions through MontaCondicoes.
    FiltroData->AdicionaLinha(QStringLiteral("Vendas"), QStringLiteral("VEN.DATHOR"));
    FiltroData->setMaximumHeight(70);
    l->addWidget(FiltroData, 2, 1, 1, 6);
    l->addWidget(new QLabel(QStringLiteral("Previsão de Entrega")), 3, 0);
    ck_previsao = new QCheckBox(g);
    ck_previsao->setObjectName(QStringLiteral("ck_previsao"));
    DataInicial = TfrmAchaBase::CriaData(g, QStringLiteral("DataInicial"));
    DataFinal = TfrmAchaBase::CriaData(g, QStringLiteral("DataFinal"));
    c = 1;
    for (QWidget* w : QList<QWidget*>{ck_previsao, new QLabel(QStringLiteral("De:")), DataInicial, new QLabel(QStringLiteral("Até:")), DataFinal})
        l->addWidget(w, 3, c++);
    l->addWidget(new QLabel(QStringLiteral("Ordenação:")), 4, 0);
    cbOrdenacao = Combo(g, "cbOrdenacao");
    // The position in this list is what Criterios passes on as ordenacao: 0 for sale date, 1 for
    // delivery forecast. Reordering the entries changes the meaning of the search criterion.
    cbOrdenacao->addItems({QStringLiteral("Data da Venda"), QStringLiteral("Previsão de Entrega")});
    cbOrdenacao->setCurrentIndex(0);
    l->addWidget(cbOrdenacao, 4, 1, 1, 3);
    return g;
}

QWidget* TfrmEfetivaEntregaFutura::MontaBotoes()
{
    auto* w = new QWidget(this);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    // Creates a button, adds it to the row at once and returns it, so the order of the calls below
    // is the order on screen.
    const auto botao = [w, l](const char* nome, const char* texto, const char* dica) {
        auto* b = new QPushButton(QString::fromUtf8(texto), w);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(QString::fromUtf8(dica));
        l->addWidget(b);
        return b;
    };
    btPesquisar = botao("btPesquisar", "&Pesquisar", "Efetua a pesquisa.");
    btCancelar = botao("btCancelar", "&Cancelar", "Cancela a operação. Via teclado use ESC.");
    btOk = botao("btOk", "O&K", "Salva as  alterações efetuadas. Via teclado use F12");
    l->addStretch(1);
    return w;
}

QWidget* TfrmEfetivaEntregaFutura::MontaFerramentas()
{
    ToolBar = new QWidget(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    auto* l = new QVBoxLayout(ToolBar);
    l->setContentsMargins(0, 0, 0, 0);
    tbInverte = Ferramenta(ToolBar, "tbInverte", "Inverte a seleção", "Inverter");
    tbMarcaTodos = Ferramenta(ToolBar, "tbMarcaTodos", "Marca todos os itens", "Marcar");
    tbDesmarcaTodos = Ferramenta(ToolBar, "tbDesmarcaTodos", "Desmarca todos os itens", "Desmarcar");
    tbConsultaNota = Ferramenta(ToolBar, "tbConsultaNota", "Consulta Nota", "Nota");
    bt_replicar = Ferramenta(ToolBar, "bt_replicar", "Replicar valores", "Replicar");
    pm_Replicar = new QMenu(bt_replicar);
    pm_Replicar->setObjectName(QStringLiteral("pm_Replicar"));
    ReplicaremTodos1 = pm_Replicar->addAction(QStringLiteral("Replicar para Todos"));
    ReplicaremTodos1->setObjectName(QStringLiteral("ReplicaremTodos1"));
    Replicarparamarcados1 = pm_Replicar->addAction(QStringLiteral("Replicar para marcados"));
    Replicarparamarcados1->setObjectName(QStringLiteral("Replicarparamarcados1"));
    bt_replicar->setMenu(pm_Replicar);
    // In this mode the button's face and its arrow act separately: the face emits clicked, which
    // replicates to every row, and the arrow opens the menu with both choices.
    bt_replicar->setPopupMode(QToolButton::MenuButtonPopup);
    for (QToolButton* b : {tbInverte, tbMarcaTodos, tbDesmarcaTodos, tbConsultaNota, bt_replicar})
        l->addWidget(b);
    l->addStretch(1);
    return ToolBar;
}

void TfrmEfetivaEntregaFutura::LigaEventos()
{
    connect(CheckBoxPar, &QCheckBox::toggled, this, [this] { Governa(CheckBoxPar, {edParFil, ComboDlgPar, btParceiro}); });
    connect(ckDocumento, &QCheckBox::toggled, this, [this] { Governa(ckDocumento, {edCODFIL, edCODSER, edNUMECF, edNUMNOT}); });
    connect(ck_previsao, &QCheckBox::toggled, this, [this] { Governa(ck_previsao, {DataInicial, DataFinal}); });
    // Passes empty values on purpose, so the lookup starts without the branch and code already
    // typed.
    connect(btParceiro, &QToolButton::clicked, this, [this] { SelecionaParceiro(QString(), QString()); });
    // Every exit of the code field looks the partner up; the search dialog it may open takes the
    // focus away, which must not run the rule again while it is open.
    connect(ComboDlgPar, &QLineEdit::editingFinished, this, [this] {
        if (m_saindoParceiro)
            return;
        m_saindoParceiro = true;
        // The scope guard clears the flag on every way out, including an exception from the
        // lookup; otherwise the field would ignore all later exits.
        const auto fim = qScopeGuard([this] { m_saindoParceiro = false; });
        ComboDlgPar->setModified(false);
        // The code is trimmed and then padded on the left to six places, so "123" is looked up as
        // "   123".
        SelecionaParceiro(Codigo(edParFil), PreencheEsquerda(ComboDlgPar->text().trimmed(), QLatin1Char(' '), 6));
    });
    connect(edNUMNOT, &QLineEdit::editingFinished, this, [this] {
        // Document numbers are right-aligned in six places: "42" becomes "    42". Trimming first
        // keeps repeated exits from adding more blanks. The setText call does not emit
        // editingFinished, so the handler does not call itself.
        edNUMNOT->setText(PreencheEsquerda(edNUMNOT->text().trimmed(), QLatin1Char(' '), 6));
    });
    connect(edNUMECF, &QLineEdit::editingFinished, this, [this] {
        edNUMECF->setText(PreencheEsquerda(edNUMECF->text().trimmed(), QLatin1Char(' '), 3));
    });
    connect(edCODSER, &QLineEdit::editingFinished, this, [this] {
        // The series is left-aligned instead, in upper case and two places: "a" becomes "A ".
        edCODSER->setText(PreencheDireita(edCODSER->text().trimmed().toUpper(), QLatin1Char(' '), 2));
    });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(tbInverte, &QToolButton::clicked, this, [this] { tbInverteClick(); });
    connect(tbMarcaTodos, &QToolButton::clicked, this, [this] { tbMarcaTodosClick(); });
    connect(tbDesmarcaTodos, &QToolButton::clicked, this, [this] { tbDesmarcaTodosClick(); });
    connect(tbConsultaNota, &QToolButton::clicked, this, [this] { tbConsultaNotaClick(); });
    connect(bt_replicar, &QToolButton::clicked, this, [this] { ReplicaremTodos1Click(true); });
    connect(ReplicaremTodos1, &QAction::triggered, this, [this] { ReplicaremTodos1Click(true); });
    connect(Replicarparamarcados1, &QAction::triggered, this, [this] { ReplicaremTodos1Click(false); });
    connect(pm_Replicar, &QMenu::aboutToShow, this, [this] { pm_ReplicarPopup(); });
    installEventFilter(this);
    // Item views and their direct children are skipped so that lists keep their own key handling;
    // the grid is added by name afterwards. findChildren is a snapshot, so widgets created later
    // are not covered.
    for (QWidget* w : findChildren<QWidget*>())
        if (!qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QAbstractItemView*>(w->parentWidget()))
            w->installEventFilter(this);
    gridEntrega->installEventFilter(this);
}

// ------------------------------------------------------------------ show, keys, close

void TfrmEfetivaEntregaFutura::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window gets a show event each time it reappears, for instance after being minimised.
    // Without this flag the combos would be reloaded, the dates reset and an edit in progress put
    // back into the criteria state.
    if (m_mostrado)
        return;
    m_mostrado = true;
    for (QComboBox* c : {edParFil, edCODFIL}) {
        PreencheComboDominio(c, DominioFiliais);
        // The blank first entry stands for "no branch" and gives an empty code; SelecionaParceiro
        // also relies on it being at index 0.
        c->insertItem(0, QString(), QString());
        c->setCurrentIndex(0);
    }
    PreencheComboDominio(cb_TipEnt, DominioTiposEntrega);
    // Both forecast dates start on the same day: the period's final date when one is set,
    // otherwise today.
    const QDate fim = DataFinalPeriodo.isValid() ? DataFinalPeriodo.date() : QDate::currentDate();
    TfrmAchaBase::DefineDataDe(DataInicial, fim);
    TfrmAchaBase::DefineDataDe(DataFinal, fim);
    // These two switches are read once per window and handed to each search, so a change in them
    // takes effect only in a window opened afterwards.
    m_substtFut = ExisteFuncionalidade(QStringLiteral("SUBSTT_FUT"));
    m_icmsEfet = ExisteFuncionalidade(QStringLiteral("ICMSEFET"));
    // Check boxes emit toggled only on a change, so the initial look of the governed fields has to
    // be set by hand.
    Governa(CheckBoxPar, {edParFil, ComboDlgPar, btParceiro});
    Governa(ckDocumento, {edCODFIL, edCODSER, edNUMECF, edNUMNOT});
    Governa(ck_previsao, {DataInicial, DataFinal});
    HabilitaEdicao(false);
}

// Applies the window's shortcuts, and is also called directly by eventFilter. F4, F12 and Esc are
// consumed even when the matching button is disabled, so they do nothing more in the wrong state.
void TfrmEfetivaEntregaFutura::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            btPesquisarClick();
        return;
    case Qt::Key_F12:
        if (btOk->isEnabled())
            btOkClick();
        return;
    // Esc has two meanings, decided by the state: during an edit it cancels, and with "&Cancelar"
    // disabled it closes the window.
    case Qt::Key_Escape:
        if (btCancelar->isEnabled())
            btCancelarClick();
        else
            close();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

// Sees key presses before the focused widget does, so the shortcuts work wherever the focus is.
// Returning true keeps the key from the widget; otherwise F4 in a combo box would drop down its
// list instead of searching.
bool TfrmEfetivaEntregaFutura::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const int t = k->key();
        // Esc pressed in the grid is let through, so the grid gets the first chance to handle it.
        if (t == Qt::Key_F4 || t == Qt::Key_F12 || (t == Qt::Key_Escape && o != gridEntrega)) {
            keyPressEvent(k);
            return true;
        }
        // Enter moves on, except in texts of several lines and in the grid.
        if ((t == Qt::Key_Return || t == Qt::Key_Enter) && o != this && !qobject_cast<QPushButton*>(o)
            && !qobject_cast<QAbstractItemView*>(o) && !qobject_cast<QPlainTextEdit*>(o) && !qobject_cast<QTextEdit*>(o)) {
            // Enter is swallowed after moving the focus, so the field left behind does not process
            // it as well. Push buttons are excluded above and receive the key themselves.
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TfrmEfetivaEntregaFutura::closeEvent(QCloseEvent* e)
{
    TZQuery* q = m_dm->qrDinNotas;
    // Active is tested first so that state and pending updates are read only from an open dataset.
    // Both a record still being edited and changes already posted but not applied count as
    // altered.
    const bool alterado = q->Active() && (q->State() != TZDataSetState::dsBrowse || q->UpdatesPending());
    if (alterado) {
        const int r = MostraMensagem(QStringLiteral("Foram alterados dados da efetivação de entrega futura.  Deseja abandonar as alterações?"),
                                     QStringLiteral("Abandono de alteração"), 4);
        // The question is whether to abandon the changes, so No means keep them: it runs the
        // confirmation, and the window stays open afterwards. Only Yes goes on to discard and
        // close; any other answer just returns to the window.
        if (r == idNo)
            btOkClick();
        if (r != idYes) {
            e->ignore();
            return;
        }
    }
    m_dm->FechaPesquisa();
    QWidget::closeEvent(e);
}

// ------------------------------------------------------------------ criteria

void TfrmEfetivaEntregaFutura::SelecionaParceiro(const QString& filial, const QString& codigo)
{
    // Modifiable copies, because the lookup may settle on a partner other than the one passed in;
    // the fields below are filled from these variables.
    QString fil = filial, cod = codigo;
    // When no partner is chosen, the fields keep what they had.
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    // findData gives -1 for a branch that is not in the list; max turns that into 0, the blank
    // entry, rather than leaving the combo with no selection.
    edParFil->setCurrentIndex(std::max(0, edParFil->findData(fil)));
    ComboDlgPar->setText(cod);
    const bool achou = m_dm->AbreParceiro(fil, cod);
    // If the module cannot open the partner, both names are emptied, so a previous partner's name
    // does not stay beside the new code.
    DBNOMPAR->setText(achou ? m_dm->Parceiro->FieldByName(QStringLiteral("NOMCLI")).AsString() : QString());
    DNULTNOM->setText(achou ? m_dm->Parceiro->FieldByName(QStringLiteral("ULTNOM")).AsString() : QString());
}

// Copies the values of every filter, ticked or not; the flags parceiro, documento and previsao
// tell the search which groups count.
TCriteriosEntregaFutura TfrmEfetivaEntregaFutura::Criterios() const
{
    TCriteriosEntregaFutura c;
    c.parceiro = CheckBoxPar->isChecked();
    c.filcli = Codigo(edParFil).trimmed();
    // An empty code stays empty instead of becoming six blanks. Anything else is padded here
    // again, "45" to "    45", while series, ECF and number are taken as their fields hold them
    // and depend on the padding done on leaving those fields.
    c.codcli = ComboDlgPar->text().trimmed().isEmpty() ? QString() : PreencheEsquerda(ComboDlgPar->text().trimmed(), QLatin1Char(' '), 6);
    c.documento = ckDocumento->isChecked();
    c.codfil = Codigo(edCODFIL);
    c.codser = edCODSER->text();
    c.numecf = edNUMECF->text();
    c.numnot = edNUMNOT->text();
    FiltroData->MontaCondicoes(c.condicoesData);
    c.previsao = ck_previsao->isChecked();
    c.previsaoDe = TfrmAchaBase::DataDe(DataInicial);
    c.previsaoAte = TfrmAchaBase::DataDe(DataFinal);
    c.ordenacao = cbOrdenacao->currentIndex();
    return c;
}

// The one switch between the criteria state (false) and the edit state (true). Filters and grid
// are never enabled together, so the criteria cannot change under the rows they produced.
void TfrmEfetivaEntregaFutura::HabilitaEdicao(bool editando)
{
    for (QToolButton* b : {tbInverte, tbMarcaTodos, tbDesmarcaTodos, tbConsultaNota})
        b->setEnabled(editando);
    ToolBar->setEnabled(editando);
    // Off in both states: entering the edit state does not by itself make replication available.
    bt_replicar->setEnabled(false);
    btCancelar->setEnabled(editando);
    btOk->setEnabled(editando);
    btPesquisar->setEnabled(!editando);
    lpFiltros->setEnabled(!editando);
    gridEntrega->setEnabled(editando);
}

void TfrmEfetivaEntregaFutura::btPesquisarClick()
{
    if (!btPesquisar->isEnabled())
        return;
    // F4 can start the search with the cursor still in a field. Moving the focus makes that field
    // emit editingFinished, so padding and partner lookup are done before Criterios reads it;
    // otherwise "42" would be searched without its leading blanks.
    focusNextChild();
    // The forecast dates are checked only when that filter is ticked; otherwise a missing date
    // does not block the search.
    if (ck_previsao->isChecked()) {
        const QDate de = TfrmAchaBase::DataDe(DataInicial), ate = TfrmAchaBase::DataDe(DataFinal);
        // Returns void, which lets each check below report, move the focus to the faulty field and
        // leave in a single return statement.
        const auto erro = [](const QString& m, QWidget* foco) {
            MostraMensagem(m, QStringLiteral("Erro"), 0);
            foco->setFocus();
        };
        if (!de.isValid())
            return erro(QStringLiteral("Informe data inicial"), DataInicial);
        if (!ate.isValid())
            return erro(QStringLiteral("Informe data final"), DataFinal);
        // Equal dates pass, so a single day can be searched by entering it twice.
        if (de > ate)
            return erro(QStringLiteral("As datas devem estar em ordem cronológica"), DataFinal);
    }
    int linhas = 0;
    try {
        const TCriteriosEntregaFutura c = Criterios();
        linhas = m_dm->Pesquisa(c, m_substtFut, m_icmsEfet);
    } catch (const Exception& e) {
        // A failed search is closed at once. The window has not left the criteria state, so the
        // user can correct the filters and try again.
        m_dm->FechaPesquisa();
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    // No rows is a normal outcome, not an error: the user is told and stays with the filters as
    // typed.
    if (linhas == 0) {
        MostraMensagem(QStringLiteral("Nenhuma venda satisfaz a condição"), QStringLiteral("Aviso"), 2);
        HabilitaEdicao(false);
        return;
    }
    // Runs only when rows came back, and before the grid is enabled, so editing cannot start on
    // unprepared fields.
    PreparaCampos();
    HabilitaEdicao(true);
    gridEntrega->setFocus();
}

void TfrmEfetivaEntregaFutura::btCancelarClick()
{
    if (!btCancelar->isEnabled())
        return;
    TZQuery* q = m_dm->qrDinNotas;
    // The question appears only while a record is being edited or inserted; any answer but Yes
    // leaves the edit as it was.
    if (q->Active() && q->State() != TZDataSetState::dsBrowse
        && MostraMensagem(QStringLiteral("Dados alterados. Deseja abandonar alterações ?"), QStringLiteral("Abandono de Alteração"), 3)
               != idYes)
        return;
    // Closing the search drops the rows and returns to the criteria state. The filter widgets are
    // not touched, so the same search can be repeated directly.
    m_dm->FechaPesquisa();
    HabilitaEdicao(false);
}
