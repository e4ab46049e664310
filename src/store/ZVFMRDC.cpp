/*
 * Loads, saves and prints one cash summary record for a branch and day. Choosing the branch or
 * leaving the date calls cb_dataExit, which loads the record and copies its number and observation
 * to the screen. The way back is bt_ImprimirClick: it checks the key and the number, writes both
 * edits into the record, saves it, prepares the tax rates and opens the report window. The button,
 * F8 and the template menu all end in that method and differ just in the template path. There is
 * no separate save command, so closing the window drops what was typed since the last print.
 */
#include "ZVFMRDC.h"

#include "RBPOPMEN.h"
#include "ZVDDOMIN.h"
#include "ZVDMRDC.h"
#include "ZVFRELAT.h"
#include "ZVRMRDC.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVRtf.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrmMRDC* frmMRDC = nullptr;

static TRegistraJanela s_registro("frmMRDC", [](QWidget* pai) -> QWidget* { return new TfrmMRDC(pai); });

namespace {
// Used both to fill the template menu and to resolve the chosen path when printing, so the two
// must keep the same entry.
const QString EntradaModelos = QStringLiteral("<< RAIZ >>=MRDC");
}

// Builds the window and wires three ways to print: the button and "Padrão" pass no path, a
// template item passes its own. A null dm is replaced by one from CriaDmMRDC.
TfrmMRDC::TfrmMRDC(QWidget* pai, TdmMRDC* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmMRDC())
{
    frmMRDC = this;
    setObjectName(QStringLiteral("frmMRDC"));
    setWindowTitle(QStringLiteral("Mapa Resumo Diário de Caixa"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* raiz = new QVBoxLayout(this);
    auto* mapa = new QGroupBox(QStringLiteral("MRDC"), this);
    auto* g = new QGridLayout(mapa);
    cb_filial = new QComboBox(mapa);
    cb_filial->setObjectName(QStringLiteral("cb_filial"));
    cb_data = new QDateEdit(mapa);
    cb_data->setObjectName(QStringLiteral("cb_data"));
    cb_data->setCalendarPopup(true);
    cb_data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    ed_numero = new QLineEdit(mapa);
    ed_numero->setObjectName(QStringLiteral("ed_numero"));
    ed_numero->setMaxLength(6);
    bt_Imprimir = new QPushButton(QStringLiteral("&Imprimir"), mapa);
    bt_Imprimir->setObjectName(QStringLiteral("bt_Imprimir"));
    RBPopupMenu = new TRBPopupMenu(this);
    RBPopupMenu->setObjectName(QStringLiteral("RBPopupMenu"));
    RBPopupMenu->RBList = {EntradaModelos};
    RBPopupMenu->RBIniVar = QStringLiteral("MRDC");
    miPadrao = RBPopupMenu->addAction(QStringLiteral("Padrão"));
    miPadrao->setObjectName(QStringLiteral("miPadrao"));
    // The templates drop down from the arrow beside the button; the button prints the standard one.
    bt_Modelos = new QToolButton(mapa);
    bt_Modelos->setObjectName(QStringLiteral("bt_Modelos"));
    bt_Modelos->setToolTip(QStringLiteral("Modelos de relatório"));
    bt_Modelos->setPopupMode(QToolButton::InstantPopup);
    bt_Modelos->setArrowType(Qt::DownArrow);
    bt_Modelos->setMenu(RBPopupMenu);
    g->addWidget(new QLabel(QStringLiteral("Filial:"), mapa), 0, 0);
    g->addWidget(cb_filial, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Data MRDC: "), mapa), 0, 2);
    g->addWidget(cb_data, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Nº Sequencial:"), mapa), 0, 4);
    g->addWidget(ed_numero, 0, 5);
    g->addWidget(bt_Imprimir, 0, 6);
    g->addWidget(bt_Modelos, 0, 7);
    raiz->addWidget(mapa);
    auto* obs = new QGroupBox(QStringLiteral("Observações"), this);
    auto* o = new QVBoxLayout(obs);
    re_observ = new TZRichEdit(obs);
    re_observ->setObjectName(QStringLiteral("re_observ"));
    o->addWidget(re_observ);
    raiz->addWidget(obs, 1);
    connect(bt_Imprimir, &QPushButton::clicked, this, [this] { bt_ImprimirClick(); });
    connect(miPadrao, &QAction::triggered, this, [this] { bt_ImprimirClick(); });
    RBPopupMenu->OnRBEventItem = [this](QAction*) { bt_ImprimirClick(RBPopupMenu->CaminhoEscolhido()); };
    connect(cb_data, &QDateEdit::editingFinished, this, [this] { cb_dataExit(); });
    connect(cb_filial, &QComboBox::currentIndexChanged, this, [this] { cb_dataExit(); });
    // Lets F8 and Esc act from any control, including the rich edit.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // Called last, after the entry list, the standard action and the item handler have been set on
    // the menu.
    RBPopupMenu->Loaded();
}

TfrmMRDC::~TfrmMRDC()
{
    if (frmMRDC == this)
        frmMRDC = nullptr;
}

void TfrmMRDC::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_mostrado)
        return;
    m_mostrado = true;
    // Filling an empty combo selects its first item and emits currentIndexChanged, which would
    // load a map nobody asked for. The block lasts to the end of the method. Setting the date
    // needs none, as editingFinished does not follow setDate.
    const QSignalBlocker bloqueio(cb_filial);
    PreencheComboDominio(cb_filial, 31);
    cb_filial->setCurrentIndex(-1);
    cb_data->setDate(QDate::currentDate());
}

// Runs on leaving the date and on every change of branch; with no branch there is no key and the
// screen stays as it is. Both edits are overwritten from the record, as typed text enters it just
// in bt_ImprimirClick.
void TfrmMRDC::cb_dataExit()
{
    if (cb_filial->currentIndex() < 0)
        return;
    m_dm->CarregaMapa(cb_filial->currentData().toString(), cb_data->date());
    ed_numero->setText(m_dm->QryMapa->FieldByName(QStringLiteral("NUMERO")).AsString());
    re_observ->CarregaTexto(m_dm->QryMapa->FieldByName(QStringLiteral("OBSERV")).AsString());
}

// The checks run before anything is written: movement for the branch and day, then a number that
// is not blank. The record is saved next, and the report is built from the saved state.
void TfrmMRDC::bt_ImprimirClick(const QString& modelo)
{
    const QString filial = cb_filial->currentIndex() < 0 ? QString() : cb_filial->currentData().toString();
    const QDate data = cb_data->date();
    // No branch chosen gives an empty text and the same message, without asking the data module.
    if (filial.isEmpty() || !m_dm->ExisteMovimento(filial, data)) {
        MostraMensagem(QStringLiteral("Não existe movimentação para o dia e filial informado"), QStringLiteral("Alerta"), 0);
        return;
    }
    if (ed_numero->text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("O campo Número Sequencial é obrigatório."), QStringLiteral("Alerta"), 0);
        ed_numero->setFocus();
        return;
    }
    TZQuery* mapa = m_dm->QryMapa;
    // The date may have changed without leaving its field (F8 typed there): the record printed
    // is always the one of the branch and day on screen.
    if (!m_dm->MapaCarregado(filial, data))
        m_dm->CarregaMapa(filial, data);
    // Comes after the possible load above, so that the number and observation on screen replace
    // those just read and not the other way round.
    mapa->Edit();
    mapa->FieldByName(QStringLiteral("NUMERO")).SetAsString(ed_numero->text().trimmed());
    mapa->FieldByName(QStringLiteral("OBSERV")).SetAsString(re_observ->Rtf());
    mapa->Post();
    m_dm->GravaMapa();
    // The map is already saved here. A day with more than 7 rates stops the report alone, and the
    // typed number and observation are kept in the record.
    if (!m_dm->PreparaAliquotas(filial, data)) {
        MostraMensagem(QStringLiteral("Impossível gerar relatório. Mais de 7 aliquotas no mesmo dia."), QStringLiteral("Alerta"), 0);
        cb_data->setFocus();
        return;
    }
    m_dm->AbreRelatorio(filial, data);
    QWidget* formulario = nullptr;
    // A local copy lets the factory capture the data module by value without depending on this
    // window.
    TdmMRDC* dm = m_dm;
    TFRMRELATORIOS* janela = TFRMRELATORIOS::CriaRelatorio(
        this, [dm]() -> QWidget* { return new TfrmRMRDC(dm); }, formulario, QStringLiteral("rp_MRDC"), QStringLiteral("de_MRDC"),
        ObtemCaminhoRelatorio(EntradaModelos, modelo), QString(), QString(), QString(), QString(), QString(), QString(), false,
        true, QString());
    // No report window means nothing to show; the record remains saved.
    if (!janela)
        return;
    // Blocks until the report window is closed, after which this method deletes it.
    janela->exec();
    delete janela;
}

// The edits are emptied before the data module closes its data. WA_DeleteOnClose then destroys the
// window, so the next opening starts anew.
void TfrmMRDC::closeEvent(QCloseEvent* e)
{
    ed_numero->clear();
    re_observ->clear();
    m_dm->Fecha();
    QWidget::closeEvent(e);
}

void TfrmMRDC::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F8:
        bt_ImprimirClick();
        return;
    case Qt::Key_Escape:
        FechaForm(this);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In the observation Enter belongs to the text, so the focus stays there; elsewhere it
        // moves to the next control.
        if (focusWidget() != re_observ)
            focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

// Takes just F8 and Esc ahead of the controls. Enter is left to them, which is how the rich edit
// still gets its line breaks.
bool TfrmMRDC::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_F8 || k->key() == Qt::Key_Escape) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}
