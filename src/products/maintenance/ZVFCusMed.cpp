/*
 * Recalculates the average cost of the products of one branch or of all of them, from a modal
 * dialog or without any window. Both ways end in RecalculaCustoMedioPendente, which works on a
 * TdmCusMed and takes an empty branch as all branches. The dialog adds callbacks that move the
 * gauge and let the screen repaint during the run. Because events are handled meanwhile,
 * m_executando and the disabled controls keep the dialog from closing or starting again until the
 * run returns.
 */
#include "ZVFCusMed.h"

#include "ZVDCusMed.h"
#include "ZVDDOMIN.h"
#include "ZVUMensagem.h"
#include "ZVURecalculoCusto.h"
#include "ZVURegistroJanelas.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

// Registered during static initialisation, under the same name the constructor gives the window as
// its objectName.
static TRegistraJanela s_registro("frmCusMed", [](QWidget* pai) -> QWidget* { return new TfrmCusMed(pai); });

namespace {
constexpr int DominioFiliais = 31;

// The legal inventory book brings the branch's average costs up to date through this.
const bool s_recalculo = [] {
    DefineRecalculaCustoMedio([](const QString& filial, bool) { return TfrmCusMed::RecalculaCustoMedioSemJanela(filial); });
    return true;
}();
} // namespace

QStringList TfrmCusMed::LinhasNota()
{
    return {QStringLiteral("Ao executar essa rotina, o sistema calculará o custo"),
            QStringLiteral("médio para todos os produtos de uma filial."),
            QStringLiteral("Escolha a filial e em seguida pressione o botão 'OK'.")};
}

TfrmCusMed::TfrmCusMed(QWidget* pai, TdmCusMed* dm) : QDialog(pai), m_dm(dm)
{
    // A data module passed in stays the caller's and must outlive the dialog; without one the
    // dialog creates its own and frees it with itself.
    if (!m_dm) {
        m_dmProprio = std::make_unique<TdmCusMed>();
        m_dm = m_dmProprio.get();
    }
    setObjectName(QStringLiteral("frmCusMed"));
    setWindowTitle(QStringLiteral("Custo médio produtos da filial"));
    // Closing deletes the dialog, so it must be created with new, and a close during a run would
    // free the object the callbacks still use.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    auto* raiz = new QVBoxLayout(this);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Filial:"), this));
    cb_filial = new QComboBox(this);
    cb_filial->setObjectName(QStringLiteral("cb_filial"));
    cb_filial->setMinimumWidth(220);
    linha->addWidget(cb_filial, 1);
    raiz->addLayout(linha);
    ck_Filial = new QCheckBox(QStringLiteral("Todas as Filiais"), this);
    ck_Filial->setObjectName(QStringLiteral("ck_Filial"));
    raiz->addWidget(ck_Filial);
    mmNota = new QPlainTextEdit(this);
    mmNota->setObjectName(QStringLiteral("mmNota"));
    mmNota->setReadOnly(true);
    mmNota->setFocusPolicy(Qt::NoFocus);
    mmNota->setPlainText(LinhasNota().join(QLatin1Char('\n')));
    mmNota->setFixedHeight(64);
    raiz->addWidget(mmNota);
    Gg_Filial = new QProgressBar(this);
    Gg_Filial->setObjectName(QStringLiteral("Gg_Filial"));
    Gg_Filial->setRange(0, 100);
    Gg_Filial->setValue(0);
    raiz->addWidget(Gg_Filial);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(QStringLiteral("Registro:"), this));
    lRegistro = new QLabel(this);
    lRegistro->setObjectName(QStringLiteral("lRegistro"));
    rodape->addWidget(lRegistro, 1);
    bt_OK = new QPushButton(QStringLiteral("O&K"), this);
    bt_OK->setObjectName(QStringLiteral("bt_OK"));
    bt_OK->setToolTip(QStringLiteral("Executar. Via teclado F12"));
    // Otherwise Enter, pressed anywhere in the dialog, could start the recalculation, since push
    // buttons in a QDialog are auto-default.
    bt_OK->setAutoDefault(false);
    rodape->addWidget(bt_OK);
    raiz->addLayout(rodape);
    // Single border, not resizable.
    raiz->setSizeConstraint(QLayout::SetFixedSize);

    // The clicked signal comes from the user's action only; setting the box from code does not run
    // ck_FilialClick.
    connect(ck_Filial, &QCheckBox::clicked, this, [this] { ck_FilialClick(); });
    connect(bt_OK, &QPushButton::clicked, this, [this] { bt_OKClick(); });
}

// Defined here, where TdmCusMed is a complete type, as unique_ptr needs to delete it.
TfrmCusMed::~TfrmCusMed() = default;

void TfrmCusMed::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The branches are loaded on the first show only; showing the dialog again keeps the list and
    // the choice.
    if (m_mostrado)
        return;
    m_mostrado = true;
    PreencheComboDominio(cb_filial, DominioFiliais);
}

// F12 is taken even when the button is disabled, so during a run it does nothing.
void TfrmCusMed::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F12) {
        if (bt_OK->isEnabled())
            bt_OKClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Esc reaches QDialog through reject and the window's close button through closeEvent, so both
// have to refuse while a run is under way.
void TfrmCusMed::reject()
{
    if (m_executando)
        return;
    QDialog::reject();
}

void TfrmCusMed::closeEvent(QCloseEvent* e)
{
    if (m_executando) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TfrmCusMed::ck_FilialClick()
{
    if (ck_Filial->isChecked()) {
        cb_filial->setCurrentIndex(-1);
        cb_filial->setEnabled(false);
    } else {
        cb_filial->setEnabled(true);
    }
}

void TfrmCusMed::bt_OKClick()
{
    if (ck_Filial->isChecked()) {
        RecalculaCustoMedio(QString(), true);
        return;
    }
    const QString filial = cb_filial->currentIndex() < 0 ? QString() : cb_filial->currentData().toString().trimmed();
    // An empty branch must not get through, because RecalculaCustoMedio would take it as all
    // branches; only the check box may ask for that.
    if (filial.isEmpty()) {
        MostraMensagem(QStringLiteral("Escolha todas as filiais ou especifique uma!"), QStringLiteral("Aviso"), 1);
        return;
    }
    RecalculaCustoMedio(filial, true);
}

bool TfrmCusMed::RecalculaCustoMedio(const QString& filial, bool mostraProgresso)
{
    if (!mostraProgresso)
        return RecalculaCustoMedioPendente(*m_dm, filial);
    TAcompanhaCustoMedio acompanha;
    acompanha.inicio = [this](int total) {
        // Nothing to do leaves the gauge at 0 (an empty range would show it busy).
        Gg_Filial->setRange(0, total > 0 ? total : 100);
        Gg_Filial->setValue(0);
    };
    // Called during the run with the current position and the total; the new label and gauge
    // values can be painted when events are next processed.
    acompanha.passo = [this](int i, int total) {
        lRegistro->setText(QStringLiteral("%1 de %2").arg(i).arg(total));
        Gg_Filial->setValue(i + 1);
    };
    acompanha.processaEventos = [] { QCoreApplication::processEvents(); };
    // While the run lets the screen repaint, nothing starts a second one, changes the branch
    // or closes (and frees) the dialog under it.
    const bool filialLivre = cb_filial->isEnabled();
    for (QWidget* w : {static_cast<QWidget*>(bt_OK), static_cast<QWidget*>(cb_filial), static_cast<QWidget*>(ck_Filial)})
        w->setEnabled(false);
    m_executando = true;
    // Runs on every way out, an exception included, so the dialog cannot stay locked.
    const auto fim = qScopeGuard([this, filialLivre] {
        m_executando = false;
        bt_OK->setEnabled(true);
        ck_Filial->setEnabled(true);
        cb_filial->setEnabled(filialLivre);
    });
    return RecalculaCustoMedioPendente(*m_dm, filial, &acompanha);
}

// Uses a data module that lives only for this call, so it needs no dialog and shares nothing with
// one that is open.
bool TfrmCusMed::RecalculaCustoMedioSemJanela(const QString& filial)
{
    TdmCusMed dm;
    return RecalculaCustoMedioPendente(dm, filial);
}
