/*
 * Collects a period and, if wanted, one customer, and shows the auxiliary ledger report for them.
 * The controls are read into a filter by Filtro, checked by VerificaRazao and passed to the data
 * module's Abre; the report form then works on that same module. The button, its menu entries and
 * F6 all end in btImprimirClick. A customer enters the form through LocalizaCliente, from a typed
 * code or from the search button. Keys typed in the child controls are caught by an event filter,
 * so the shortcuts work wherever the focus is.
 */
#include "ZVFRAZAUX.h"

#include "RBPOPMEN.h"
#include "ZVDDOMIN.h"
#include "ZVDRAZAUX.h"
#include "ZVFLCPAR.h"
#include "ZVFRELAT.h"
#include "ZVRRAZAUX.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTelaControles.h"
#include "ZVUZelvarException.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmRazaoAuxiliar", [](QWidget* pai) -> QWidget* { return new TfrmRazaoAuxiliar(pai); });

namespace {
QString N(const char* t) { return QString::fromUtf8(t); }
// The same text fills the template menu and is passed to ObtemCaminhoRelatorio when printing, so
// both must keep using this one constant.
const QString EntradaModelos = QStringLiteral("<< RAIZ >>=RAZAO");
} // namespace

TfrmRazaoAuxiliar::TfrmRazaoAuxiliar(QWidget* pai, TdmRazaoAuxiliar* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmRazaoAuxiliar())
{
    setObjectName(N("frmRazaoAuxiliar"));
    setWindowTitle(N("Razão Auxiliar"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* raiz = new QVBoxLayout(this);
    auto* gp = new QGroupBox(N("Período"), this);
    auto* lp = new QHBoxLayout(gp);
    dtDatIni = new QDateEdit(gp);
    dtDatIni->setObjectName(N("dtDatIni"));
    dtDatFim = new QDateEdit(gp);
    dtDatFim->setObjectName(N("dtDatFim"));
    for (QDateEdit* d : {dtDatIni, dtDatFim}) {
        d->setDisplayFormat(N("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        PermiteDataEmBranco(d);
        // The minimum date stands for "no date"; Filtro turns it back into a null QDate.
        d->setDate(d->minimumDate());
    }
    lp->addWidget(new QLabel(N("De"), gp));
    lp->addWidget(dtDatIni);
    lp->addWidget(new QLabel(N("Até"), gp));
    lp->addWidget(dtDatFim);
    raiz->addWidget(gp);
    auto* gc = new QGroupBox(N("Cliente"), this);
    auto* lc = new QGridLayout(gc);
    chCliente = new QCheckBox(N("Código"), gc);
    chCliente->setObjectName(N("chCliente"));
    cbFilCli = new QComboBox(gc);
    cbFilCli->setObjectName(N("cbFilCli"));
    // Tag 1 marks the controls that chClienteClick enables or disables together. edNomCli has no
    // tag, as it is read-only in any case.
    cbFilCli->setProperty("Tag", 1);
    cdCodCli = new QLineEdit(gc);
    cdCodCli->setObjectName(N("cdCodCli"));
    cdCodCli->setMaxLength(6);
    cdCodCli->setProperty("Tag", 1);
    cdCodCliBotao = new QToolButton(gc);
    cdCodCliBotao->setObjectName(N("cdCodCliBotao"));
    cdCodCliBotao->setText(N("..."));
    cdCodCliBotao->setProperty("Tag", 1);
    edNomCli = new QLineEdit(gc);
    edNomCli->setObjectName(N("edNomCli"));
    edNomCli->setReadOnly(true);
    lc->addWidget(chCliente, 0, 0);
    lc->addWidget(cbFilCli, 0, 1);
    lc->addWidget(cdCodCli, 0, 2);
    lc->addWidget(cdCodCliBotao, 0, 3);
    lc->addWidget(edNomCli, 1, 0, 1, 4);
    raiz->addWidget(gc);
    btImprimir = new QToolButton(this);
    btImprimir->setText(N("Imprimir"));
    btImprimir->setObjectName(N("btImprimir"));
    btImprimir->setPopupMode(QToolButton::MenuButtonPopup);
    btImprimir->setToolButtonStyle(Qt::ToolButtonTextOnly);
    PopupMenuPrincipal = new TRBPopupMenu(this);
    PopupMenuPrincipal->setObjectName(N("PopupMenuPrincipal"));
    PopupMenuPrincipal->RBList = {EntradaModelos};
    PopupMenuPrincipal->RBIniVar = N("RazaoAuxiliar");
    PopupMenuPrincipal->DataField = N("RBPATH");
    MenuPadrao = PopupMenuPrincipal->addAction(N("Padrão"));
    MenuPadrao->setObjectName(N("MenuPadrao"));
    btImprimir->setMenu(PopupMenuPrincipal);
    auto* lb = new QHBoxLayout;
    lb->addStretch(1);
    lb->addWidget(btImprimir);
    raiz->addLayout(lb);
    setFixedSize(420, 240);

    PreencheComboDominio(cbFilCli, 31);
    // Inserted after the fill so that index 0 is the blank entry, which LocalizaCliente falls back
    // to.
    cbFilCli->insertItem(0, QString(), QString());
    connect(chCliente, &QCheckBox::toggled, this, [this] { chClienteClick(); });
    connect(cdCodCli, &QLineEdit::editingFinished, this, [this] {
        // Read before setText, which resets the modified flag. With the flag down, a second
        // editingFinished, such as when the search window takes the focus, does not search again.
        // A typed "a12" becomes "A12" and is padded to six characters for the search.
        const bool alterado = cdCodCli->isModified();
        cdCodCli->setText(cdCodCli->text().toUpper());
        if (!alterado || cdCodCli->text().trimmed().isEmpty())
            return;
        cdCodCli->setModified(false);
        LocalizaCliente(cbFilCli->currentData().toString(), PreencheEsquerda(cdCodCli->text().trimmed(), QLatin1Char(' '), 6));
    });
    connect(cdCodCliBotao, &QToolButton::clicked, this, [this] { LocalizaCliente(QString(), QString()); });
    connect(btImprimir, &QToolButton::clicked, this, [this] { btImprimirClick(); });
    connect(MenuPadrao, &QAction::triggered, this, [this] { btImprimirClick(); });
    PopupMenuPrincipal->OnRBEventItem = [this](QAction*) { btImprimirClick(); };
    // Runs after all the controls exist; a widget added later would not get the filter, and its
    // keys would bypass FormKeyDown when it consumes them.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // toggled fires on a change only, so the initial unchecked state has to be applied by hand.
    chClienteClick();
}

TfrmRazaoAuxiliar::~TfrmRazaoAuxiliar() = default;

void TfrmRazaoAuxiliar::chClienteClick()
{
    HabilitaControlesTag(this, 1, chCliente->isChecked());
    ColoreCamposObrigatorios(this);
}

// The search takes both keys by reference and may replace them, hence the local copies. If it
// returns false the form keeps its present customer.
void TfrmRazaoAuxiliar::LocalizaCliente(const QString& filial, const QString& codigo)
{
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    // findData gives -1 for a branch that is not in the list; qMax turns that into 0, the blank
    // entry.
    cbFilCli->setCurrentIndex(qMax(0, cbFilCli->findData(fil)));
    cdCodCli->setText(cod);
    cdCodCli->setModified(false);
    const bool achou = m_dm->AbreParceiro(fil, cod);
    edNomCli->setText(achou ? m_dm->qrParceiro->FieldByName(N("NOMCLI")).AsString() : QString());
}

TFiltroRazao TfrmRazaoAuxiliar::Filtro() const
{
    TFiltroRazao f;
    const auto data = [](const QDateEdit* d) {
        // An empty text and the minimum date both count as an open limit and give a null QDate.
        return d->text().trimmed().isEmpty() || d->date() == d->minimumDate() ? QDate() : d->date();
    };
    f.inicial = data(dtDatIni);
    f.final_ = data(dtDatFim);
    f.cliente = chCliente->isChecked();
    f.filcli = cbFilCli->currentData().toString().toUpper();
    // Codes are compared in their padded form: "123" becomes three spaces followed by 123. A blank
    // code stays empty and does not become six spaces.
    f.codcli = cdCodCli->text().trimmed().isEmpty() ? QString() : PreencheEsquerda(cdCodCli->text().trimmed(), QLatin1Char(' '), 6);
    return f;
}

// The checks run from cheap to costly: the filter is refused before any query opens, and the
// report window is created when at least one customer was found. Each refusal shows its message
// and leaves the window open for another try.
void TfrmRazaoAuxiliar::btImprimirClick()
{
    const TFiltroRazao f = Filtro();
    const QString recusa = VerificaRazao(f, QDate::currentDate());
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, N("Aviso"), 1);
        return;
    }
    int clientes = 0;
    try {
        clientes = m_dm->Abre(f);
    } catch (const Exception& e) {
        // The module is closed before the message, so a failed opening leaves no data behind it.
        m_dm->Fecha();
        MostraMensagem(e.Message(), N("Erro"), 0);
        return;
    }
    if (clientes == 0) {
        MostraMensagem(N("Não existem dados para o período escolhido."), N("Aviso"), 1);
        return;
    }
    setUpdatesEnabled(false);
    // Painting is turned on again however the function ends, including the return for a null
    // janela and an exception.
    const auto retoma = qScopeGuard([this] { setUpdatesEnabled(true); });
    QWidget* formulario = nullptr;
    TdmRazaoAuxiliar* dm = m_dm;
    TFRMRELATORIOS* janela = TFRMRELATORIOS::CriaRelatorio(
        this, [dm]() -> QWidget* { return new TfrmRepRazAux(dm); }, formulario, N("rpRazAux"), N("rdRazAux"),
        ObtemCaminhoRelatorio(EntradaModelos, PopupMenuPrincipal->CaminhoEscolhido()), QString(), QString(), QString(), QString(),
        QString(), QString(), false, true, QString());
    if (!janela)
        return;
    janela->exec();
    // The window belongs to this function once created; exec() has returned by now, so the report
    // is no longer in use.
    delete janela;
}

// Returns true when the key is used up. F6 counts as used even while the button is disabled, and
// Enter moves the focus on, so it does not press the button that has it.
bool TfrmRazaoAuxiliar::FormKeyDown(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F6:
        if (btImprimir->isEnabled())
            btImprimirClick();
        return true;
    case Qt::Key_Escape:
        // With WA_DeleteOnClose, Qt deletes the window through deleteLater, so the handler that
        // called this can still return normally.
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return true;
    default:
        return false;
    }
}

bool TfrmRazaoAuxiliar::eventFilter(QObject* o, QEvent* e)
{
    // A key handled here never reaches the child control. Keys sent to the window itself are left
    // to keyPressEvent, so they are not handled twice.
    if (e->type() == QEvent::KeyPress && o != this && FormKeyDown(static_cast<QKeyEvent*>(e)))
        return true;
    return QWidget::eventFilter(o, e);
}

void TfrmRazaoAuxiliar::keyPressEvent(QKeyEvent* e)
{
    if (!FormKeyDown(e))
        QWidget::keyPressEvent(e);
}

void TfrmRazaoAuxiliar::closeEvent(QCloseEvent* e)
{
    // The window is deleted on closing but does not delete the data module, so its queries are
    // closed here.
    m_dm->qrRazAux->Close();
    m_dm->qrDados->Close();
    QWidget::closeEvent(e);
}
