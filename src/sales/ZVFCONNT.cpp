/*
 * Builds the note window, keeps it in a locked or open state, and routes focus, keys and closing.
 * The constructor creates the controls, reads the configuration, fills the domain lists and ends
 * with no note open. From then on, an event filter on the child controls turns leaving a field
 * into its exit handler and sends window keys to keyPressEvent. Leaving the number, choosing a kit
 * view or clearing the key for a search all lead to EdnotaExit, which opens the note. The datasets
 * come from the data module and are shared with the opening and saving steps, so pending changes
 * are cancelled before they are closed here.
 */
#include "ZVFCONNT.h"

#include "ZVCGrade.h"
#include "ZVDCONNT.h"
#include "ZVDDOMIN.h"
#include "ZVFCONNTComum.h"
#include "ZVRtf.h"
#include "ZVUConsultaNota.h"
#include "ZVUDataSet.h"
#include "ZVUEnumeradores.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QCloseEvent>
#include <QComboBox>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

// Set by the constructor and cleared by the destructor, so it is null while no window exists.
TFrmConNot* FrmConNot = nullptr;

// Runs during static initialisation, before main, so the window can be created by its name without
// the caller knowing the class.
static TRegistraJanela s_registro("frmConNot", [](QWidget* pai) -> QWidget* { return new TFrmConNot(pai); });

// ------------------------------------------------------------------ shared helpers

namespace ConNot {

// The colour is read from the application's palette and not from the widget's own, so painting the
// same control again and again gives the same result.
void Pinta(QWidget* w, TCor cor)
{
    const QPalette::ColorRole papel = cor == TCor::Info ? QPalette::ToolTipBase
        : cor == TCor::Branco                          ? QPalette::Base
                                                       : QPalette::Button;
    QPalette p = w->palette();
    // Base is the background role of edit fields, so whichever role was picked above is written
    // into this one.
    p.setColor(QPalette::Base, QApplication::palette(w).color(papel));
    w->setPalette(p);
}

// A locked control is painted grey whatever colour the caller passes; the colour counts just when
// the control is opened. Line edits and rich edits are also made read-only, beyond being disabled.
void Libera(QWidget* w, bool libera, TCor cor)
{
    w->setEnabled(libera);
    w->setProperty("TravaSomenteLeitura", !libera);
    w->setProperty("HabilitacaoDaJanela", true);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setReadOnly(!libera);
    else if (auto* r = qobject_cast<TZRichEdit*>(w))
        r->DefineTravado(!libera);
    Pinta(w, libera ? cor : TCor::Cinza);
}

// Fields start read-only; Libera is what opens them once a note's rights are known.
QLineEdit* Campo(QWidget* pai, const char* nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    e->setProperty("TravaSomenteLeitura", true);
    return e;
}

QComboBox* Lista(QWidget* pai, const char* nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->setProperty("HabilitacaoDaJanela", true);
    return c;
}

QToolButton* Botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

TZGrade* Grade(QWidget* pai, const char* nome, bool somenteLeitura)
{
    auto* g = new TZGrade(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->ReadOnly = somenteLeitura;
    g->AllowInsert = false;
    g->AllowDelete = false;
    return g;
}

// Each logical column takes two grid columns, label then control: coluna 1 puts the label in grid
// column 2 and the control in 3. The buddy link lets a "&" shortcut in the label move focus to the
// control.
void Linha(QGridLayout* g, int linha, int coluna, const QString& rotulo, QWidget* w)
{
    auto* r = new QLabel(rotulo, g->parentWidget());
    r->setBuddy(w);
    g->addWidget(r, linha, coluna * 2);
    g->addWidget(w, linha, coluna * 2 + 1);
}

} // namespace ConNot

using namespace ConNot;

// ------------------------------------------------------------------ creation and showing

TFrmConNot::TFrmConNot(QWidget* pai, TDmConsultaNota* dm)
    : QWidget(pai)
    , m_dm(dm ? dm : CriaDmConsultaNota())
{
    setObjectName(QStringLiteral("frmConNot"));
    setWindowTitle(QStringLiteral("Manutenção de Notas"));
    // An accepted close deletes the window, which is what runs the destructor and clears
    // FrmConNot. Callers must not keep their own pointer past the close.
    setAttribute(Qt::WA_DeleteOnClose);
    FrmConNot = this;
    // The control pointers have no value until these builders run, so FormCreate and FormShow,
    // which use the controls, must come after them.
    MontaTela();
    MontaEdicao();
    FormCreate();
    // As an MDI child of the original the window is shown on creation: callers set the key
    // fields right after creating it, so the lists are filled now.
    FormShow();
    LigaEdicao();
    // Covers the children that exist at this moment. A control created later gets no exit handling
    // or window keys unless the filter is installed on it too.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

TFrmConNot::~TFrmConNot()
{
    // A newer window may have taken over the pointer; then it must stay as it is.
    if (FrmConNot == this)
        FrmConNot = nullptr;
}

void TFrmConNot::FormCreate()
{
    PreencheComboDominio(cbTipCCC, 73);
    TZQuery cfg(m_dm->Venda->Connection());
    cfg.SQL().Add(QStringLiteral("SELECT MULT_VENDEDORES, SISDFE FROM ZV_CFG"));
    cfg.Open();
    // Just the text "T" turns multiple sellers on; blank or another value leaves them off.
    m_multiplosVendedores = cfg.FieldByName(QStringLiteral("MULT_VENDEDORES")).AsString() == QLatin1String("T");
    m_mensageriaArquivo = TEnum::ObtemMensageriaDFe(int(cfg.FieldByName(QStringLiteral("SISDFE")).AsInteger()));
}

void TFrmConNot::FormShow()
{
    PreencheCombosDominio();
    pcNota->setCurrentWidget(tsDados);
    ComboSerie();
    pnDetalhe->hide();
    m_imprimeAposGravar = true;
    m_ordemAlfabetica = false;
    pcNota->setTabVisible(pcNota->indexOf(tsVendasFaturadas), false);
    if (!m_multiplosVendedores) {
        const int i = pcNota->indexOf(tsVendedores);
        // removeTab takes the page out of the tabs without deleting it, so tsVendedores remains a
        // valid pointer and indexOf gives -1 from then on.
        if (i >= 0)
            pcNota->removeTab(i);
    }
    LimpaNota();
}

void TFrmConNot::PreencheCombosDominio()
{
    PreencheComboDominio(Edfilial, 31);
    PreencheComboDominio(ed_IndFil, 31);
    for (QComboBox* c : {cb_apeven, cb_apevdd, cb_vdd_principal, DBCHAVE_VEN})
        PreencheComboDominio(c, 55);
    PreencheComboDominio(DBCODCTR, 38);
    PreencheComboDominioFiltro(DBSITIPI, 158, QStringLiteral("CODARQ = 'IVE' AND NOMCPO = 'SITIPI'"));
    PreencheComboDominio(DBCODENQ, 161);
    PreencheComboDominio(DBCODCES, 164);
    PreencheComboDominioFiltro(DBTRAIMP, 156, QStringLiteral("CODARQ = 'IVE' AND NOMCPO = 'TRAIMP'"));
    PreencheComboDominioFiltro(DBFLGNFE, 156, QStringLiteral("CODARQ = 'VEN' AND NOMCPO = 'FLGNFE'"));
    VinculaCampos();
}

void TFrmConNot::ComboSerie()
{
    // Clearing the combo would lose what was typed, so the text is kept here and put back at the
    // end with no list row selected.
    const QString atual = cb_Serie->currentText();
    cb_Serie->clear();
    TZQuery* q = m_dm->qu_Serie;
    q->Close();
    q->Open();
    for (q->First(); !q->Eof(); q->Next())
        cb_Serie->addItem(q->FieldByName(QStringLiteral("CODSER")).AsString());
    q->Close();
    cb_Serie->setCurrentIndex(-1);
    cb_Serie->setEditText(atual);
}

void TFrmConNot::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_mostrado) {
        m_mostrado = true;
        // LimpaNota cannot give the branch focus during construction because the window is not
        // visible yet, so the first showing does it. A note opened before show() keeps the focus
        // where it is.
        if (!NotaAberta() && Edfilial->isEnabled())
            Edfilial->setFocus();
    }
}

// ------------------------------------------------------------------ key fields and tools

void TFrmConNot::DefineChave(const QString& filial, const QString& serie, const QString& ecf, const QString& numero)
{
    // A branch code that is not in the list gives index -1, which leaves the combo with no choice.
    Edfilial->setCurrentIndex(Edfilial->findData(filial));
    cb_Serie->setEditText(serie);
    EdECF->setText(ecf);
    Ednota->setText(numero);
}

void TFrmConNot::EdECFExit()
{
    EdECF->setText(EcfNota(EdECF->text()));
}

// All four key fields are emptied first, so EdnotaExit starts from a blank key and not from the
// note on screen.
void TFrmConNot::btBuscaClick()
{
    Edfilial->setCurrentIndex(-1);
    cb_Serie->setEditText(QString());
    EdECF->clear();
    Ednota->clear();
    EdnotaExit();
}

void TFrmConNot::rgKitClick()
{
    // Changing the kit view opens the note again from its key fields, not just its items.
    EdnotaExit();
}

TVisaoKit TFrmConNot::VisaoKit() const
{
    if (rbHeaders->isChecked())
        return TVisaoKit::Headers;
    if (rbImpresso->isChecked())
        return TVisaoKit::Impresso;
    return TVisaoKit::Itens;
}

bool TFrmConNot::NotaAberta() const
{
    // The sale dataset can be active with no row, when the key matched nothing; that does not
    // count as an open note.
    return m_dm->Venda->Active() && !m_dm->Venda->IsEmpty();
}

void TFrmConNot::HabilitaEnderecos(bool habilita)
{
    for (QComboBox* c : {cb_EndEnt, cb_EndCob, cb_EndFat})
        Libera(c, habilita, TCor::Info);
}

// Back to "no note": the note's datasets closed (their pending changes dropped) and every
// control of a note locked.
void TFrmConNot::LimpaNota()
{
    btnFinanceiro->setEnabled(false);
    btBusca->setEnabled(true);
    btDesfaz->setEnabled(false);
    btOk->setEnabled(false);
    for (TZQuery* q : {m_dm->Venda, m_dm->qrDin_Itens, m_dm->qrDin_Parcelas, m_dm->qr_Ope, m_dm->qrVendedores,
                       m_dm->qrLanca, m_dm->qrCheques, m_dm->qrNotaTP, m_dm->qr_Log, m_dm->qr_Aut, m_dm->qrEndEnt,
                       m_dm->qrEndCob, m_dm->qrEndFat, m_dm->qr_Parceiro, m_dm->qrVendasFaturadas}) {
        // Cached changes are dropped before the close, so nothing edited in the previous note is
        // carried along.
        if (q->Active() && q->CachedUpdates)
            q->CancelUpdates();
        q->Close();
    }
    // While this flag is on, EscolheEndereco ignores the combos, so emptying them does not count
    // as a person's choice of address.
    m_ligandoEnderecos = true;
    for (QComboBox* c : {cb_EndEnt, cb_EndCob, cb_EndFat})
        c->clear();
    m_ligandoEnderecos = false;
    HabilitaEnderecos(false);
    TravaCliente(true);
    pcNota->setTabVisible(pcNota->indexOf(tsVendasFaturadas), false);
    BloqueiaVenda(true);
    pcNota->setTabEnabled(pcNota->indexOf(tsCartaCorrecao), false);
    pnDetalhe->hide();
    if (Edfilial->isEnabled() && Edfilial->isVisible())
        Edfilial->setFocus();
}

// Everything of the sale a person may change, locked (or opened by the rights, AplicaDireitosVenda).
void TFrmConNot::BloqueiaVenda(bool bloqueia)
{
    // Asking to unlock does nothing here: which fields open depends on permissions and on the
    // sale, and AplicaDireitosVenda decides that.
    if (!bloqueia)
        return;
    for (QWidget* w : std::initializer_list<QWidget*>{cb_apeven, cb_vdd_principal, cb_apevdd, DBCHAVEA, DBPROAUT,
                                                      DBDATAUT, DBPROCAN, DBDATCAN, DBCODCTR, DBSATSER, DBSATCFE,
                                                      DBEMAILC, DBCODENQ, ckNaoExportar, DBDOCNFP, ed_IndFil, DBCODGUI,
                                                      btBuscaInd, DBCMSIND_PER, DBCHVCAN, DBSATCAN, ckImprim, DBOBSERV, DBOBSFIS})
        Libera(w, false);
    gbDocNFP->setEnabled(false);
}

void TFrmConNot::TravaCliente(bool trava)
{
    Libera(Edfilcli, !trava, TCor::Info);
    Libera(Maskcli, !trava, TCor::Info);
    btBuscaCli->setVisible(!trava);
}

// ------------------------------------------------------------------ keys and closing

bool TFrmConNot::eventFilter(QObject* o, QEvent* e)
{
    // The selection is queued because the mouse press that gave the focus is handled after this
    // event and would place the cursor, undoing an immediate selectAll.
    if (o == Ednota && e->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(Ednota, &QLineEdit::selectAll, Qt::QueuedConnection);
    if (e->type() == QEvent::FocusOut) {
        const auto motivo = static_cast<QFocusEvent*>(e)->reason();
        // Leaving counts when focus really moves to another control. Opening a popup or switching
        // to another application gives other reasons, so the exit handlers do not run then.
        const bool saiu = motivo == Qt::TabFocusReason || motivo == Qt::BacktabFocusReason
            || motivo == Qt::MouseFocusReason || motivo == Qt::ShortcutFocusReason || motivo == Qt::OtherFocusReason;
        if (saiu && o == EdECF)
            EdECFExit();
        else if (saiu && o == Ednota)
            EdnotaExit();
        else if (saiu && o == Maskcli && Maskcli->isEnabled() && NotaAberta())
            CarregaCliente(Edfilcli->text(), PreencheEsquerda(Maskcli->text(), QLatin1Char(' '), 6));
        else if (saiu && o == cb_apeven)
            VendedorDeixado("USUVEN", "FILVEN", "CODVEN");
        else if (saiu && o == cb_vdd_principal)
            VendedorDeixado("USUVENP", "FILVDP", "CODVDP");
        else if (saiu && o == DBCODGUI && !DBCODGUI->isReadOnly())
            cd_IndicadorExit();
        else if (saiu && o == DBCMSIND_PER)
            DBCMSINDExit();
        else if (saiu && o == DBCHAVE_VEN)
            DBCHAVE_VENExit();
    }
    if (e->type() == QEvent::KeyPress && FiltraTecla(o, static_cast<QKeyEvent*>(e)))
        return true;
    // The CEST list follows the item's NCM while it is dropped down.
    if (o == DBCODCES && DBCODCES->isEnabled()
        && (e->type() == QEvent::MouseButtonPress
            || (e->type() == QEvent::KeyPress
                && (static_cast<QKeyEvent*>(e)->key() == Qt::Key_F4
                    || (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Down
                        && (static_cast<QKeyEvent*>(e)->modifiers() & Qt::AltModifier))))))
        FiltraCEST(m_dm->qrDin_Itens->Active() && !m_dm->qrDin_Itens->IsEmpty()
                       ? m_dm->qrDin_Itens->FieldByName(QStringLiteral("CODNCM")).AsString()
                       : QString());
    // Grids handle their own keys (and leave to the window what they do not use); the
    // window's keys go before any other control's (F4 would open a list).
    const bool grade = qobject_cast<QAbstractItemView*>(o) || qobject_cast<QAbstractItemView*>(o->parent());
    // For Escape, F4, F12 and Enter the window acts first and the control does not see a key it
    // accepted. In multi-line text Enter is left alone, so it still breaks the line.
    if (e->type() == QEvent::KeyPress && !grade) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool texto = qobject_cast<QTextEdit*>(o) || qobject_cast<QPlainTextEdit*>(o);
        if (k->key() == Qt::Key_Escape || k->key() == Qt::Key_F4 || k->key() == Qt::Key_F12
            || ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !texto)) {
            keyPressEvent(k);
            return k->isAccepted();
        }
    }
    return QWidget::eventFilter(o, e);
}

void TFrmConNot::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        close();
        break;
    case Qt::Key_F12:
        if (btOk->isEnabled())
            btOkClick(this);
        break;
    case Qt::Key_F4:
        if (btBusca->isEnabled())
            btBusca->click();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Focus moves as with Tab, so the field being left gets a Tab focus reason and its exit
        // handler runs through eventFilter.
        focusNextChild();
        break;
    default:
        // An ignored key goes on to the parent widget.
        e->ignore();
        return;
    }
    e->accept();
}

void TFrmConNot::closeEvent(QCloseEvent* e)
{
    // FormCloseQuery may keep the window open, so it is asked before a dataset is touched.
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    for (TZQuery* q : {m_dm->Venda, m_dm->qrDin_Parcelas, m_dm->qr_Ope, m_dm->qrVendedores, m_dm->qrDin_Detalhes,
                       m_dm->qrNotaTP, m_dm->qrDin_Itens, m_dm->qrCheques, m_dm->qrLanca, m_dm->qrBusca, m_dm->qr_Log,
                       m_dm->qr_Aut, m_dm->qrVendasFaturadas}) {
        // Closing discards pending edits: saving has to be finished before this point.
        if (q->Active() && q->CachedUpdates)
            q->CancelUpdates();
        q->Close();
    }
    pcNota->setTabVisible(pcNota->indexOf(tsVendasFaturadas), false);
    e->accept();
}
