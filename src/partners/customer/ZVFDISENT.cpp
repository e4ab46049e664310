/*
 * Lets the user mark, quarter hour by quarter hour, the weekly delivery windows of one partner
 * address. Choosing a partner fills the address list, and choosing or leaving an address loads its
 * stored windows into the grid and turns editing on. From then on the grid cells hold the working
 * state: the buttons and double click change only cells, and saving reads the whole week back from
 * them. Estado switches between the two phases, selection and editing, so that just one set of
 * controls is enabled at a time. Saving and undoing both end by closing the window dataset and
 * returning to the selection phase.
 */
#include "ZVFDISENT.h"

#include "ZVDDISENT.h"
#include "ZVDDOMIN.h"
#include "ZVDLCPAR.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVUParceiroRegras.h"
#include "ZVURegistroJanelas.h"
#include "ZVURegrasCliente.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Static initialisation registers the factory under the text "frmdisent", the same text the
// constructor sets as object name, so a change to one should be matched in the other.
static TRegistraJanela s_registro("frmdisent", [](QWidget* pai) -> QWidget* { return new TfrmDISENT(pai); });

namespace {
// The cell text is the mark itself: Marcada compares against this value and DefineMarca writes it,
// while the background colour is display only.
const QString Marca = QStringLiteral("M");
// The money green of the marked cells.
const QColor VerdeDinheiro(0xC0, 0xDC, 0xC0);

} // namespace

// Without a dm from the caller, the form takes the one CriaDmDISENT gives. The widgets and their
// connections must exist before the closing Estado(false), which touches nearly all of them.
TfrmDISENT::TfrmDISENT(QWidget* pai, TdmDISENT* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmDISENT())
{
    // Closing deletes the form, so a caller must not keep using its pointer after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmdisent"));
    setWindowTitle(QStringLiteral("Disponibilidade de Entrega"));

    auto* principal = new QVBoxLayout(this);
    auto* topo = new QGridLayout;
    topo->addWidget(new QLabel(QStringLiteral("Parceiro"), this), 0, 0);
    cb_filcli = new QComboBox(this);
    cb_filcli->setObjectName(QStringLiteral("cb_filcli"));
    topo->addWidget(cb_filcli, 1, 0);
    ed_codcli = new QLineEdit(this);
    ed_codcli->setObjectName(QStringLiteral("ed_codcli"));
    ed_codcli->setMaxLength(6);
    topo->addWidget(ed_codcli, 1, 1);
    bt_codcli = new QToolButton(this);
    bt_codcli->setObjectName(QStringLiteral("bt_codcli"));
    bt_codcli->setText(QStringLiteral("..."));
    topo->addWidget(bt_codcli, 1, 2);
    ed_nomcli = new QLineEdit(this);
    ed_nomcli->setObjectName(QStringLiteral("ed_nomcli"));
    ed_nomcli->setReadOnly(true);
    topo->addWidget(ed_nomcli, 1, 3);
    topo->addWidget(new QLabel(QStringLiteral("Endereço"), this), 2, 0);
    cb_endcli = new QComboBox(this);
    cb_endcli->setObjectName(QStringLiteral("cb_endcli"));
    topo->addWidget(cb_endcli, 3, 0, 1, 4);
    topo->setColumnStretch(3, 1);
    principal->addLayout(topo);

    auto* meio = new QHBoxLayout;
    gdHoras = new QTableWidget(this);
    gdHoras->setObjectName(QStringLiteral("gdHoras"));
    gdHoras->setCursor(Qt::PointingHandCursor);
    gdHoras->horizontalHeader()->hide();
    gdHoras->verticalHeader()->hide();
    // Cell text carries the marks, so typing into cells is switched off and changes go through
    // DefineMarca.
    gdHoras->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gdHoras->setSelectionMode(QAbstractItemView::ContiguousSelection);
    meio->addWidget(gdHoras, 1);
    auto* lateral = new QVBoxLayout;
    const auto botao = [this, lateral](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        lateral->addWidget(b);
        return b;
    };
    bt_marcahr = botao("bt_marcahr", QStringLiteral("Marcar Tudo"));
    bt_desmarhr = botao("bt_desmarhr", QStringLiteral("Desmarcar Tudo"));
    bt_marcatudohr = botao("bt_marcatudohr", QStringLiteral("Marcar Selecionados"));
    bt_desmartudohr = botao("bt_desmartudohr", QStringLiteral("Desmarcar Selecionados"));
    lateral->addStretch();
    meio->addLayout(lateral);
    principal->addLayout(meio, 1);

    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    bt_ok = new QPushButton(QStringLiteral("&OK"), this);
    bt_ok->setObjectName(QStringLiteral("bt_ok"));
    bt_ok->setToolTip(QStringLiteral("Gravar Alterações"));
    bt_desfaz = new QPushButton(QStringLiteral("&Desfaz"), this);
    bt_desfaz->setObjectName(QStringLiteral("bt_desfaz"));
    bt_desfaz->setToolTip(QStringLiteral("Desfazer Alterações"));
    rodape->addWidget(bt_ok);
    rodape->addWidget(bt_desfaz);
    principal->addLayout(rodape);

    connect(ed_codcli, &QLineEdit::editingFinished, this, &TfrmDISENT::ed_codcliExit);
    connect(bt_codcli, &QToolButton::clicked, this, &TfrmDISENT::ed_codcliCustomDlg);
    connect(cb_endcli, &QComboBox::activated, this, &TfrmDISENT::cb_endcliCloseUp);
    connect(gdHoras, &QTableWidget::cellDoubleClicked, this, &TfrmDISENT::gdHorasDblClick);
    // The actions follow the captions, not the member names: bt_marcatudohr and bt_desmartudohr
    // act on the selected cells, bt_marcahr and bt_desmarhr on the whole week.
    connect(bt_marcatudohr, &QPushButton::clicked, this, [this] { MarcaSelecionados(true); });
    connect(bt_desmartudohr, &QPushButton::clicked, this, [this] { MarcaSelecionados(false); });
    connect(bt_marcahr, &QPushButton::clicked, this, [this] { MarcaTudo(true); });
    connect(bt_desmarhr, &QPushButton::clicked, this, [this] { MarcaTudo(false); });
    connect(bt_ok, &QPushButton::clicked, this, &TfrmDISENT::bt_okClick);
    connect(bt_desfaz, &QPushButton::clicked, this, &TfrmDISENT::bt_desfazClick);
    // These five widgets pass their key presses through eventFilter before handling them; for
    // cb_endcli the filter also watches the loss of focus.
    for (QWidget* w : QList<QWidget*>{cb_filcli, ed_nomcli, gdHoras, ed_codcli, cb_endcli})
        w->installEventFilter(this);

    // Branch, code and address are required (info-background colour while enabled), the week
    // grid on the window colour; all on the button-face colour while disabled.
    for (QWidget* w : QList<QWidget*>{cb_filcli, ed_codcli, cb_endcli}) {
        w->setProperty("Tag", 1);
        w->setProperty("HelpContext", 1);
    }
    gdHoras->setProperty("Tag", 1);
    PreencheComboDominio(cb_filcli, 31);
    Estado(false);
}

// Marks not yet saved live only in the grid and are lost with the window; what is left to do here
// is close the datasets.
TfrmDISENT::~TfrmDISENT()
{
    // The data module outlives the window.
    if (m_dm->qr_hre->Active()) {
        m_dm->qr_hre->CancelUpdates();
        m_dm->qr_hre->Close();
    }
    m_dm->qr_end->Close();
}

void TfrmDISENT::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // During editing cb_filcli is disabled, so a window shown again in that phase keeps its focus
    // where it was.
    if (!m_editando)
        cb_filcli->setFocus();
}

void TfrmDISENT::Estado(bool editando)
{
    // Must be set before the widgets change. Disabling the address list while it has the focus
    // sends it a FocusOut, and cb_endcliExit has to see m_editando already true or it would load
    // the week again.
    m_editando = editando;
    for (QWidget* w : QList<QWidget*>{cb_filcli, ed_codcli, bt_codcli})
        w->setEnabled(!editando);
    // The list stays off until a partner has brought in at least one address, as when the form
    // opens.
    cb_endcli->setEnabled(!editando && cb_endcli->count() > 0);
    for (QWidget* w : QList<QWidget*>{gdHoras, bt_ok, bt_desfaz, bt_marcahr, bt_desmarhr, bt_marcatudohr, bt_desmartudohr})
        w->setEnabled(editando);
    ColoreCamposObrigatorios(this);
    // Leaving the editing phase throws the week away and leaves a single blank cell; MontaGrade
    // builds the full grid again at the next load.
    if (!editando) {
        gdHoras->clear();
        gdHoras->setRowCount(1);
        gdHoras->setColumnCount(1);
    }
}

void TfrmDISENT::ed_codcliExit()
{
    const QString codigo = ed_codcli->text().trimmed();
    if (codigo.isEmpty())
        return;
    // The field is rewritten in the stored form of the code, so the search and the later load work
    // with the same value.
    const QString armazenado = CodigoParceiroArmazenado(codigo);
    ed_codcli->setText(armazenado);
    SelecionaParceiro(cb_filcli->currentData().toString(), armazenado);
}

// Passes neither branch nor code, so both come from LocalizaParceiro.
void TfrmDISENT::ed_codcliCustomDlg() { SelecionaParceiro(QString(), QString()); }

void TfrmDISENT::SelecionaParceiro(const QString& filial, const QString& codigo)
{
    // Local copies, because LocalizaParceiro hands back the branch and code of the partner found.
    // When it returns false, the name and the address list stay as they were.
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    cb_filcli->setCurrentIndex(cb_filcli->findData(fil));
    ed_codcli->setText(cod);
    TZQuery* p = CriaFrmAchaPar()->dm->qrDin_Parceiro;
    ed_nomcli->setText(p->FieldByName(QStringLiteral("NOMCLI")).AsString() + QLatin1Char(' ')
                       + p->FieldByName(QStringLiteral("ULTNOM")).AsString());
    m_dm->AbreEnderecos(fil, cod);
    cb_endcli->clear();
    TZQuery* e = m_dm->qr_end;
    // Each entry carries the address key, branch and number, as a two-item list; cb_endcliCloseUp
    // reads it back in that order.
    for (e->First(); !e->Eof(); e->Next())
        cb_endcli->addItem(e->FieldByName(QStringLiteral("ENDERECO")).AsString(),
                           QStringList{e->FieldByName(QStringLiteral("CODFIL")).AsString(),
                                       e->FieldByName(QStringLiteral("NUMEND")).AsString()});
    // Adding the first item to an empty combo selects it. Clearing the selection makes the user
    // choose, and cb_endcliCloseUp does nothing while the index is below zero.
    cb_endcli->setCurrentIndex(-1);
    cb_endcli->setEnabled(true);
    ColoreCamposObrigatorios(this);
}

// Lays out 97 rows by 8 columns: row 0 holds the day names, column 0 the time labels, and rows 1
// to 96 the 24 x 4 quarter hours of a day.
void TfrmDISENT::MontaGrade()
{
    gdHoras->clear();
    gdHoras->setColumnCount(8);
    gdHoras->setRowCount(97);
    gdHoras->setColumnWidth(0, 70);
    static const QStringList cabecalho{QStringLiteral("Início - Fim"), QStringLiteral(" Dom"), QStringLiteral(" Seg"),
                                       QStringLiteral(" Ter"),         QStringLiteral(" Qua"), QStringLiteral(" Qui"),
                                       QStringLiteral(" Sex"),         QStringLiteral(" Sáb")};
    const auto fixa = [this](int l, int c, const QString& texto) {
        auto* item = new QTableWidgetItem(texto);
        // Enabled but not selectable, so headings and time labels stay out of the user's
        // selection.
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().color(QPalette::Button));
        gdHoras->setItem(l, c, item);
    };
    for (int c = 0; c < 8; ++c)
        fixa(0, c, cabecalho[c]);
    for (int l = 1; l <= 96; ++l) {
        fixa(l, 0, RotuloQuartoHora(l));
        for (int c = 1; c <= 7; ++c) {
            // Every markable cell needs an item, even an empty one: DefineMarca skips a cell
            // without one, and the mark would be lost.
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            gdHoras->setItem(l, c, item);
        }
    }
}

// A cell without an item counts as unmarked.
bool TfrmDISENT::Marcada(int linha, int coluna) const
{
    const QTableWidgetItem* item = gdHoras->item(linha, coluna);
    return item && item->text() == Marca;
}

void TfrmDISENT::DefineMarca(int linha, int coluna, bool marca)
{
    // Keeps marks out of the heading row and the label column, so callers may pass whole ranges
    // without trimming them.
    if (linha < 1 || linha > 96 || coluna < 1 || coluna > 7)
        return;
    QTableWidgetItem* item = gdHoras->item(linha, coluna);
    if (!item)
        return;
    item->setText(marca ? Marca : QString());
    // An empty brush gives the cell back its default background.
    item->setBackground(marca ? QBrush(VerdeDinheiro) : QBrush());
}

void TfrmDISENT::cb_endcliExit()
{
    // A list already loaded (editing) or switched off is not left by the user.
    if (!m_editando && cb_endcli->isEnabled() && isVisible())
        cb_endcliCloseUp();
}

// Loads the week of the chosen address and starts editing. It runs on a choice in the list and,
// through cb_endcliExit, when the list loses the focus.
void TfrmDISENT::cb_endcliCloseUp()
{
    if (cb_filcli->currentIndex() < 0 || ed_codcli->text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe um Parceiro!"), QStringLiteral("Aviso"), 1);
        return;
    }
    if (cb_endcli->currentIndex() < 0)
        return;
    const QStringList chave = cb_endcli->currentData().toStringList();
    // The key is copied into members here, and Grava saves under these copies rather than reading
    // the controls again.
    m_filcli = cb_filcli->currentData().toString();
    m_codcli = CodigoParceiroArmazenado(ed_codcli->text());
    m_filend = chave.value(0);
    m_numend = chave.value(1).toInt();
    // 1. The empty week.
    MontaGrade();
    // 2. Windows off the quarter hours are shown widened, when the user agrees.
    if (m_dm->JanelasForaDosQuartos(m_filcli, m_codcli, m_filend, m_numend)
        && MostraMensagem(QStringLiteral("Esta divisão em minutos está incoerente com o valor gravado.\r\n"
                                         "Deseja continuar assim mesmo?"),
                          QStringLiteral("Divisão incorreta"), 3)
               != idYes) {
        // The question comes before AbreJanelas, so refusing it only has to drop the empty grid.
        Estado(false);
        return;
    }
    // 3. Each stored window marks its quarter hours.
    m_dm->AbreJanelas(m_filcli, m_codcli, m_filend, m_numend);
    TZQuery* q = m_dm->qr_hre;
    for (q->First(); !q->Eof(); q->Next()) {
        // DIASEM counts from 0 for Sunday and column 0 holds the labels, hence the added 1: a
        // Wednesday, 3, goes to column 4 (" Qua").
        const int coluna = static_cast<int>(q->FieldByName(QStringLiteral("DIASEM")).AsInteger()) + 1;
        const TLinhasJanela l = LinhasJanelaEntrega(static_cast<int>(q->FieldByName(QStringLiteral("HORINI")).AsInteger()),
                                                    static_cast<int>(q->FieldByName(QStringLiteral("HORFIM")).AsInteger()));
        // Windows that overlap simply mark the same cells again, so they show as one block.
        for (int r = l.primeira; r <= l.ultima; ++r)
            DefineMarca(r, coluna, true);
    }
    Estado(true);
    gdHoras->setCurrentCell(1, 1);
    gdHoras->setFocus();
}

void TfrmDISENT::MarcaSelecionados(bool marca)
{
    const QList<QTableWidgetSelectionRange> faixas = gdHoras->selectedRanges();
    // Both start one past the last row and column (96 and 7), so the first range always replaces
    // them.
    int topo = 97, esquerda = 8;
    for (const QTableWidgetSelectionRange& f : faixas) {
        for (int l = f.topRow(); l <= f.bottomRow(); ++l)
            for (int c = f.leftColumn(); c <= f.rightColumn(); ++c)
                DefineMarca(l, c, marca);
        topo = std::min(topo, f.topRow());
        esquerda = std::min(esquerda, f.leftColumn());
    }
    // The selection shrinks to its top-left cell.
    if (!faixas.isEmpty()) {
        gdHoras->clearSelection();
        // The lower limit of 1 keeps the current cell off the heading row and the label column.
        gdHoras->setCurrentCell(std::max(topo, 1), std::max(esquerda, 1));
    }
}

void TfrmDISENT::gdHorasDblClick()
{
    // The current cell decides the direction for the whole selection: if it is marked, all
    // selected cells are cleared, otherwise all are marked.
    MarcaSelecionados(!Marcada(gdHoras->currentRow(), gdHoras->currentColumn()));
}

void TfrmDISENT::MarcaTudo(bool marca)
{
    for (int l = 1; l <= 96; ++l)
        for (int c = 1; c <= 7; ++c)
            DefineMarca(l, c, marca);
}

// Rebuilds the week from the cells and hands it over as windows. On an exception it shows the
// message and returns false, so the form stays in editing with the marks intact.
bool TfrmDISENT::Grava()
{
    TMarcasSemana marcas{};
    for (int c = 1; c <= 7; ++c)
        for (int l = 1; l <= 96; ++l)
            marcas[c - 1][l - 1] = Marcada(l, c);
    try {
        m_dm->Grava(FilialAtual, m_filcli, m_codcli, m_filend, m_numend, JanelasDasMarcas(marcas));
    } catch (const std::exception& e) {
        MostraMensagem(QStringLiteral("Erro ao gravar a disponibilidade de entrega:\r\n") + QString::fromUtf8(e.what()),
                       QStringLiteral("Erro"), 0);
        return false;
    }
    return true;
}

void TfrmDISENT::bt_okClick()
{
    if (!m_editando || !Grava())
        return;
    // After a successful save the undo path serves as the common way out: it closes the dataset
    // and returns to the selection.
    bt_desfazClick();
}

void TfrmDISENT::bt_desfazClick()
{
    if (m_dm->qr_hre->Active()) {
        m_dm->qr_hre->CancelUpdates();
        m_dm->qr_hre->Close();
    }
    // Must come before setFocus, since cb_filcli is disabled during editing and a disabled widget
    // can't take the focus.
    Estado(false);
    cb_filcli->setFocus();
}

bool TfrmDISENT::eventFilter(QObject* alvo, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(ev);
        // Escape closes the form from these three widgets only; from ed_codcli and cb_endcli the
        // key goes on to the widget itself.
        if (k->key() == Qt::Key_Escape && (alvo == cb_filcli || alvo == ed_nomcli || alvo == gdHoras)) {
            FechaForm(this);
            return true;
        }
        // Enter acts as Tab, and returning true keeps the key from the widget. The grid is left
        // out, so it receives Enter itself.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && alvo != gdHoras) {
            // Leaving the address list loads it (cb_endcliExit).
            if (alvo == ed_codcli)
                ed_codcliExit();
            focusNextChild();
            return true;
        }
    }
    if (alvo == cb_endcli && ev->type() == QEvent::FocusOut) {
        // Its own list opening, or another window taking the focus, is no leaving.
        const Qt::FocusReason razao = static_cast<QFocusEvent*>(ev)->reason();
        if (razao != Qt::PopupFocusReason && razao != Qt::ActiveWindowFocusReason)
            cb_endcliExit();
    }
    return QWidget::eventFilter(alvo, ev);
}

// Receives the keys that the focused child left unhandled, giving Enter the same next-field effect
// for widgets without the event filter.
void TfrmDISENT::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(e);
}
