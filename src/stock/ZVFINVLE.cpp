/*
 * Takes a branch, a date and two cost options, then brings the branch's average cost up to date,
 * opens the inventory data and previews it; a step that fails stops the ones after it. The button,
 * F8 and the menu entries all end in btImprimeClick, and what differs between them is m_modelo,
 * the template path, empty for the standard layout. The window's first show fills the branch list
 * and the date. The data module stays open after a preview; a failed opening or the window's
 * destruction closes it.
 */
#include "ZVFINVLE.h"

#include "RBPOPMEN.h"
#include "ZVDDOMIN.h"
#include "ZVDINVLE.h"
#include "ZVFRELAT.h"
#include "ZVFRINVL.h"
#include "ZVUDataEmBranco.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURecalculoCusto.h"
#include "ZVURegistroJanelas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QScopeGuard>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmInventarioLegal", [](QWidget* pai) -> QWidget* { return new TfrmInventarioLegal(pai); });

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
// The "no date" value. It is the edit's minimum, which the edit displays as a single space, and
// btImprimeClick refuses it as not filled in.
const QDate kDataVazia(1899, 12, 30);
const QString kEntrada = QStringLiteral("<< RAIZ >>=INVLEGAL");
} // namespace

QStringList TfrmInventarioLegal::LinhasAviso()
{
    return {S("ATENÇÃO: O saldo impresso é o mesmo utilizado para "),
            S("Custo Médio, ou seja, leva em consideração somente "),
            S("notas de compra e de venda, desconsiderando lança-"),
            S("mentos avulsos no estoque. Todas as séries e nature-"),
            S("zas que movimentam estoque (de compra e venda) "),
            S("serão consideradas. Os lançamentos avulsos, como por "),
            S("exemplo oriundos de diferenças de contagem, devem "),
            S("ser transformados em Nota Fiscal utilizando-se uma natu-"),
            S("reza compatível. Solicite suporte para  tratamentos de "),
            S("casos específicos!"),
            S("Atenção: Este processo pode demorar vários minutos. "),
            S("Aconselha-se realizá-lo em momento de pouco movimento.")};
}

// Without a module from the caller the window creates its own as a child, which Qt deletes with
// it. A module that is passed in must outlive the window, because the destructor still calls Fecha
// on it.
TfrmInventarioLegal::TfrmInventarioLegal(QWidget* pai, TdmInventarioLegal* dm)
    : QWidget(pai), m_dm(dm ? dm : new TdmInventarioLegal(this))
{
    setObjectName(QStringLiteral("frmInventarioLegal"));
    setWindowTitle(S("Inventário Legal"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* raiz = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    btImprime = new QToolButton(this);
    btImprime->setObjectName(QStringLiteral("btImprime"));
    btImprime->setText(QStringLiteral("&Imprimir"));
    btImprime->setToolTip(QStringLiteral("Imprime o inventário. Via teclado use F8"));
    pmImprime = new TRBPopupMenu(this);
    pmImprime->setObjectName(QStringLiteral("pmImprime"));
    pmImprime->RBIniVar = QStringLiteral("InventarioLegal");
    pmImprime->RBList = {kEntrada};
    Padrao = pmImprime->addAction(S("Padrão"));
    Padrao->setObjectName(QStringLiteral("Padrao"));
    btImprime->setMenu(pmImprime);
    btImprime->setPopupMode(QToolButton::MenuButtonPopup);
    barra->addWidget(btImprime);
    barra->addStretch();
    raiz->addLayout(barra);

    auto* gbDados = new QGroupBox(QStringLiteral("Dados"), this);
    auto* f = new QFormLayout(gbDados);
    edData = new QDateEdit(gbDados);
    edData->setObjectName(QStringLiteral("edData"));
    edData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edData->setMinimumDate(kDataVazia);
    edData->setSpecialValueText(QStringLiteral(" "));
    PermiteDataEmBranco(edData);
    f->addRow(QStringLiteral("Data:"), edData);
    cbFilial = new QComboBox(gbDados);
    cbFilial->setObjectName(QStringLiteral("cbFilial"));
    f->addRow(QStringLiteral("Filial:"), cbFilial);
    chCusto = new QCheckBox(QStringLiteral("Filtrar somente produtos com custo maior que zero"), gbDados);
    chCusto->setObjectName(QStringLiteral("chCusto"));
    f->addRow(chCusto);
    auto* gbCusto = new QGroupBox(S("Custo Médio com Impostos Restituíveis"), gbDados);
    auto* lc = new QHBoxLayout(gbCusto);
    rbSim = new QRadioButton(QStringLiteral("Sim"), gbCusto);
    rbSim->setObjectName(QStringLiteral("rbSim"));
    rbNao = new QRadioButton(S("Não"), gbCusto);
    rbNao->setObjectName(QStringLiteral("rbNao"));
    rbSim->setChecked(true);
    lc->addWidget(rbSim);
    lc->addWidget(rbNao);
    f->addRow(gbCusto);
    raiz->addWidget(gbDados);
    mmAviso = new QPlainTextEdit(this);
    mmAviso->setObjectName(QStringLiteral("mmAviso"));
    mmAviso->setReadOnly(true);
    mmAviso->setFocusPolicy(Qt::NoFocus);
    mmAviso->setPlainText(LinhasAviso().join(QLatin1Char('\n')));
    raiz->addWidget(mmAviso, 1);

    connect(btImprime, &QToolButton::clicked, this, &TfrmInventarioLegal::btImprimeClick);
    // An empty m_modelo selects the standard layout, so a path left by a template is dropped
    // before printing.
    connect(Padrao, &QAction::triggered, this, [this] {
        m_modelo.clear();
        btImprimeClick();
    });
    // The chosen path holds for this one print. It is cleared afterwards, so the next plain click
    // or F8 prints the standard layout again.
    pmImprime->OnRBEventItem = [this](QAction*) {
        m_modelo = pmImprime->CaminhoEscolhido();
        btImprimeClick();
        m_modelo.clear();
    };
}

// Qt deletes child objects after this body has run, so a module created by the constructor is
// still alive here.
TfrmInventarioLegal::~TfrmInventarioLegal() { m_dm->Fecha(); }

// Qt sends a show event on later shows too. The flag limits the filling to the first, otherwise
// hiding and showing the window would wipe the branch and date chosen.
void TfrmInventarioLegal::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_mostrada)
        return;
    m_mostrada = true;
    PreencheComboDominio(cbFilial, 31);
    // No branch is preselected, so btImprimeClick asks for one until the user picks it.
    cbFilial->setCurrentIndex(-1);
    edData->setDate(QDate::currentDate());
    pmImprime->Loaded();
}

void TfrmInventarioLegal::btImprimeClick()
{
    // The current control is left first, so that what it holds counts.
    if (QWidget* w = focusWidget())
        w->clearFocus();
    const QString filial = cbFilial->currentIndex() < 0 ? QString() : cbFilial->currentData().toString().trimmed();
    if (filial.isEmpty()) {
        MostraMensagem(QStringLiteral("Informe Filial."), QString(), 2);
        cbFilial->setFocus();
        return;
    }
    if (edData->date() == kDataVazia || !edData->date().isValid()) {
        MostraMensagem(QStringLiteral("Informe Data."), QString(), 2);
        edData->setFocus();
        return;
    }
    // Comes before Abre: when the recalculation fails, the inventory is not opened and no book is
    // printed from costs that were not brought up to date.
    if (!RecalculaCustoMedio(filial, false)) {
        MostraMensagem(S("Problemas ao calcular Custo Médio."), QStringLiteral("Aviso"), 1);
        return;
    }
    try {
        m_dm->Abre(filial, edData->date(), rbSim->isChecked(), chCusto->isChecked());
    } catch (const Exception& e) {
        // The opening may have stopped halfway, so what it left open is closed before the message
        // is shown.
        m_dm->Fecha();
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    Imprime();
}

void TfrmInventarioLegal::Imprime()
{
    // The window is not painted while the preview is open; painting resumes when the preview
    // closes, however it closes.
    setUpdatesEnabled(false);
    // The guard also covers the early return without a preview window and an exception on the way;
    // without it the window would stay frozen.
    const auto retoma = qScopeGuard([this] { setUpdatesEnabled(true); });
    QWidget* formulario = nullptr;
    TdmInventarioLegal* dm = m_dm;
    TFRMRELATORIOS* janela = TFRMRELATORIOS::CriaRelatorio(
        this, [dm]() -> QWidget* { return new TfrmReportInventarioLegal(dm); }, formulario, QStringLiteral("rpInv"),
        QStringLiteral("dsInv"), ObtemCaminhoRelatorio(kEntrada, m_modelo), QString(), QString(), QString(), QString(),
        QString(), QString(), false, true, QString());
    if (!janela)
        return;
    // The preview is modal and belongs to this method, which deletes it once exec returns.
    janela->exec();
    delete janela;
}

void TfrmInventarioLegal::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F8) {
        btImprime->click();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}
