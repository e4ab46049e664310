/*
 * Lets the user mark a branch's office hours as slots on a week board and saves them as periods.
 * The marks live in m_quadro; the grid only displays the table vtHoras, which MostraQuadro fills
 * from the board after each change, so nothing is ever edited in the grid itself. HabilitaEdicao
 * switches between choosing a branch and marking slots, and entering either state clears
 * m_alterado. Loading goes from the stored periods to the board and then to the grid, while saving
 * takes the periods straight from the board.
 */
#include "zvfhorexp.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "zvdhorexp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

// The lambda passes no data module, so a window opened by name gets the one from
// CriaDmHorasExpediente.
static TRegistraJanela s_registro("frmHorasExpediente", [](QWidget* pai) -> QWidget* { return new TfrmHorasExpediente(pai); });

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
const char* const kIncorreta = "Informação Incorreta";
const char* const kPergunta = "Informações alteradas. Deseja salvar as alterações?";

QToolButton* BotaoExpediente(QWidget* pai, const QString& texto, const char* nome, const QString& dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// The colour comes from the application's palette and not from the widget's own, which an earlier
// call may already have changed; that is how a field gets its normal background back.
void CorCampo(QWidget* w, bool habilitado)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(habilitado ? QPalette::Base : QPalette::Button));
    w->setPalette(p);
}
} // namespace

// A caller may supply its own data module. FormShow runs last because it enables, disables and
// fills widgets that MontaTela creates.
TfrmHorasExpediente::TfrmHorasExpediente(QWidget* pai, TdmHorasExpediente* dm)
    : QWidget(pai), m_dm(dm ? dm : CriaDmHorasExpediente())
{
    setObjectName(QStringLiteral("frmHorasExpediente"));
    setWindowTitle(QStringLiteral("Horas de Expediente"));
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
    Conecta();
    FormShow();
}

// The module is used here once more, so it has to be still alive when the form is destroyed. Fecha
// may already have run from closeEvent or HabilitaEdicao.
TfrmHorasExpediente::~TfrmHorasExpediente() { m_dm->Fecha(); }

void TfrmHorasExpediente::MontaTela()
{
    auto* l = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Filial"), this));
    cbFilial = new QComboBox(this);
    cbFilial->setObjectName(QStringLiteral("cbFilial"));
    topo->addWidget(cbFilial, 1);
    topo->addWidget(new QLabel(QStringLiteral("Dividir em"), this));
    seMinutos = new QSpinBox(this);
    seMinutos->setObjectName(QStringLiteral("seMinutos"));
    seMinutos->setRange(5, 480);
    seMinutos->setSingleStep(5);
    seMinutos->setValue(30);
    topo->addWidget(seMinutos);
    topo->addWidget(new QLabel(QStringLiteral("minutos"), this));
    btLancar = BotaoExpediente(this, S("Lançar"), "btLancar", S("Lançar quadro de horários"));
    btDesfaz = BotaoExpediente(this, QStringLiteral("Desfaz"), "btDesfaz", S("Cancelar edição do registro. Via teclado use Esc"));
    btOk = BotaoExpediente(this, QStringLiteral("OK"), "btOk", QStringLiteral("Gravar chamado. Via teclado use F12"));
    topo->addWidget(btLancar);
    topo->addWidget(btDesfaz);
    topo->addWidget(btOk);
    l->addLayout(topo);
    auto* meio = new QHBoxLayout;
    gdHoras = new TZGrade(this);
    gdHoras->setObjectName(QStringLiteral("gdHoras"));
    // Slots change only through the marking buttons; typing in a cell would alter the displayed
    // table and leave m_quadro behind.
    gdHoras->ReadOnly = true;
    gdHoras->AllowInsert = false;
    gdHoras->AllowDelete = false;
    gdHoras->SetDataSet(m_dm->vtHoras);
    QStringList colunas{QStringLiteral("HORARIO\t10\tInicio - Final\tT")};
    const QStringList cabecalhos = CabecalhosExpediente();
    // The headings are read at 1 to 7, so the list needs at least eight entries. The number in the
    // field name is the weekday index: MarcaSelecao reads it back from "D3" as 3, so renaming
    // these fields breaks the marking.
    for (int d = 1; d <= 7; ++d)
        colunas << QStringLiteral("D%1\t4\t%2\tT").arg(d).arg(cabecalhos[d]);
    gdHoras->SetSelected(colunas);
    gdHoras->SetColunasFixas(1);
    gdHoras->setSelectionMode(QAbstractItemView::ContiguousSelection);
    gdHoras->setCursor(Qt::PointingHandCursor);
    gdHoras->verticalHeader()->setDefaultSectionSize(17);
    // A marked slot is red (the selection's colour while selected).
    gdHoras->OnCalcCellColors = [](TZGrade& g, const QString& campo, TZAparenciaCelula& a) {
        // The first test keeps the HORARIO column out of the colouring; the second needs exactly
        // "M", the text of a marked slot in vtHoras.
        if (campo.startsWith(QLatin1Char('D')) && g.DataSet()->FieldByName(campo).AsString() == QLatin1String("M")) {
            a.fundo = Qt::red;
            a.texto = Qt::white;
        }
    };
    meio->addWidget(gdHoras, 1);
    auto* lado = new QVBoxLayout;
    btMarcaTodos = BotaoExpediente(this, QStringLiteral("Marcar todos"), "btMarcaTodos", QStringLiteral("Marcar todos"));
    btDesmarcaTodos = BotaoExpediente(this, QStringLiteral("Desmarcar todos"), "btDesmarcaTodos", QStringLiteral("Desmarcar todos"));
    btMarcaSelecao = BotaoExpediente(this, QStringLiteral("Marcar itens selecionados"), "btMarcaSelecao",
                                     QStringLiteral("Marcar itens selecionados"));
    btDesmarcaSelecao = BotaoExpediente(this, QStringLiteral("Desmarcar itens selecionados"), "btDesmarcaSelecao",
                                        QStringLiteral("Desmarcar itens selecionados"));
    for (QToolButton* b : {btMarcaTodos, btDesmarcaTodos, btMarcaSelecao, btDesmarcaSelecao})
        lado->addWidget(b);
    lado->addStretch();
    meio->addLayout(lado);
    l->addLayout(meio, 1);
    sbStatus = new QLabel(this);
    sbStatus->setObjectName(QStringLiteral("sbStatus"));
    sbStatus->setFrameShape(QFrame::StyledPanel);
    l->addWidget(sbStatus);
    // Stays after the last widget is created, because only children that exist now get the filter.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void TfrmHorasExpediente::Conecta()
{
    connect(btLancar, &QToolButton::clicked, this, [this] { btLancarClick(); });
    connect(btOk, &QToolButton::clicked, this, [this] { btOkClick(); });
    connect(btDesfaz, &QToolButton::clicked, this, [this] { btDesfazClick(); });
    // The text serves as a switch: MarcaSelecao only tests whether it is empty, so "M" marks and
    // an empty string unmarks.
    connect(btMarcaTodos, &QToolButton::clicked, this, [this] { MarcaTodos(QStringLiteral("M")); });
    connect(btDesmarcaTodos, &QToolButton::clicked, this, [this] { MarcaTodos(QString()); });
    connect(btMarcaSelecao, &QToolButton::clicked, this, [this] { MarcaSelecao(QStringLiteral("M")); });
    connect(btDesmarcaSelecao, &QToolButton::clicked, this, [this] { MarcaSelecao(QString()); });
}

void TfrmHorasExpediente::FormShow()
{
    HabilitaEdicao(false);
    PreencheComboDominio(cbFilial, 31);
    // Both codes are trimmed, so padding with blanks does not stop a match. When no item matches,
    // the combo keeps the selection it had after filling.
    for (int i = 0; i < cbFilial->count(); ++i)
        if (cbFilial->itemData(i).toString().trimmed() == FilialAtual.trimmed())
            cbFilial->setCurrentIndex(i);
}

// Gives an empty string when nothing is selected. The code is returned as stored, untrimmed, so
// btLancarClick trims it before testing for blank.
QString TfrmHorasExpediente::Filial() const { return cbFilial->currentIndex() < 0 ? QString() : cbFilial->currentData().toString(); }

// The single place that changes state: branch and slot length are open exactly when the grid and
// the marking buttons are not. The branch therefore cannot change between loading and saving, and
// GravaExpediente can read it from the combo again.
void TfrmHorasExpediente::HabilitaEdicao(bool liga)
{
    cbFilial->setEnabled(!liga);
    seMinutos->setEnabled(!liga);
    CorCampo(cbFilial, !liga);
    CorCampo(seMinutos, !liga);
    btLancar->setEnabled(!liga);
    for (QWidget* w : std::initializer_list<QWidget*>{btDesfaz, btOk, btMarcaTodos, btDesmarcaTodos, btMarcaSelecao,
                                                     btDesmarcaSelecao, gdHoras})
        w->setEnabled(liga);
    if (liga) {
        sbStatus->setText(S("Selecione as horas de expediente e clique em um dos botões ao lado para marcar."));
    } else {
        sbStatus->setText(QStringLiteral("Escolha uma filial e um intervalo."));
        // Returning to the choosing state empties the grid. FormShow also gets here before
        // anything was opened, so Fecha has to cope with that.
        m_dm->Fecha();
    }
    // Cleared in both directions, so pending marks must be saved or given up before this method is
    // called.
    m_alterado = false;
}

void TfrmHorasExpediente::MostraQuadro()
{
    m_dm->MostraQuadro(m_quadro);
    gdHoras->DefineLarguraColuna(QStringLiteral("HORARIO"), gdHoras->CaracteresDePixels(70));
}

void TfrmHorasExpediente::btLancarClick()
{
    const QString filial = Filial();
    if (filial.trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe uma filial!"), S(kIncorreta), 1);
        return;
    }
    const int minutos = seMinutos->value();
    // The arrows move in steps of 5 but a typed number can be anything in the range: 32 leaves a
    // remainder of 2 and is refused, 35 is accepted.
    if (minutos % 5 != 0) {
        MostraMensagem(S("A divisão em minutos deve ser múltiplo de 5"), S(kIncorreta), 1);
        return;
    }
    // A new board drops all earlier marks. If the question below is refused, the form goes back to
    // choosing, and the next run builds another board before any marking.
    m_quadro = TQuadroExpediente(minutos);
    // The question is asked only when DivisaoCoerente returns false; any answer but Yes loads
    // nothing.
    if (!m_dm->DivisaoCoerente(filial, minutos)
        && MostraMensagem(S("Esta divisão em minutos está incoerente com o valor gravado.\r\nDeseja continuar assim mesmo?"),
                          S("Divisão incorreta"), 3)
               != idYes) {
        HabilitaEdicao(false);
        return;
    }
    m_quadro.CarregaPeriodos(m_dm->LePeriodos(filial));
    // The grid is filled before the state changes, and HabilitaEdicao(true) then clears
    // m_alterado, so the loaded periods do not count as a change.
    MostraQuadro();
    HabilitaEdicao(true);
}

// Applies the mark to the board, cell by cell, and then rebuilds the displayed table from it.
// Columns without a field and the HORARIO column are skipped, so a selection that covers the time
// labels does no harm to the board.
void TfrmHorasExpediente::MarcaSelecao(const QString& texto)
{
    const QModelIndexList celulas = gdHoras->selectionModel()->selectedIndexes();
    TZDataSetModel* m = gdHoras->Modelo();
    // Kept as plain numbers because MostraQuadro refills the table before they are used; the index
    // is then made anew from the model.
    int linhaTopo = -1, colunaTopo = -1;
    for (const QModelIndex& i : celulas) {
        const int campo = m->CampoDaColuna(i.column());
        if (campo < 0)
            continue;
        const QString nome = m_dm->vtHoras->Fields(campo).FieldName();
        if (!nome.startsWith(QLatin1Char('D')))
            continue;
        // Model rows start at 0 and board rows at 1. A cell in model row 4 of field D3 becomes
        // slot 5 of weekday 3.
        m_quadro.Marca(i.row() + 1, nome.mid(1).toInt(), !texto.isEmpty());
        // Qt gives the selected cells in no set order, so the top-left one is searched for. With
        // (3,2), (2,4) and (2,3) it moves from the first to the second for the smaller row, then
        // to the third for the smaller column.
        if (linhaTopo < 0 || i.row() < linhaTopo || (i.row() == linhaTopo && i.column() < colunaTopo)) {
            linhaTopo = i.row();
            colunaTopo = i.column();
        }
    }
    // Set by the click itself, not by comparing marks, so marking slots that were already marked
    // also leads to the question on closing.
    m_alterado = true;
    MostraQuadro();
    // The selection shrinks to its top-left cell.
    if (linhaTopo >= 0)
        gdHoras->setCurrentIndex(m->index(linhaTopo, colunaTopo));
    sbStatus->setText(QStringLiteral("Assim que terminar, clique em salvar ou em desfaz."));
}

void TfrmHorasExpediente::MarcaTodos(const QString& texto)
{
    TZDataSetModel* m = gdHoras->Modelo();
    // With no rows the bottom corner of the selection would be row -1, so there is nothing to
    // select or mark.
    if (!m || m->rowCount() == 0)
        return;
    int primeira = -1, ultima = -1;
    // Finds the first and last weekday columns by field name instead of assuming that they start
    // right after the time column. MontaTela defines seven of them, so both positions get a value.
    for (int s = 0; s < m->columnCount(); ++s) {
        const int campo = m->CampoDaColuna(s);
        if (campo >= 0 && m_dm->vtHoras->Fields(campo).FieldName().startsWith(QLatin1Char('D'))) {
            if (primeira < 0)
                primeira = s;
            ultima = s;
        }
    }
    // The block is really selected, replacing the user's selection, because MarcaSelecao works
    // from the selection; marking, refilling and shrinking to one cell then follow the same path
    // as for a hand-made selection.
    gdHoras->selectionModel()->select(QItemSelection(m->index(0, primeira), m->index(m->rowCount() - 1, ultima)),
                                      QItemSelectionModel::ClearAndSelect);
    MarcaSelecao(texto);
}

// Turns a database exception into a message and false. It leaves the form's state and m_alterado
// alone; changing them is up to the caller.
bool TfrmHorasExpediente::GravaExpediente()
{
    try {
        m_dm->GravaExpediente(Filial(), m_quadro.Periodos());
    } catch (const Exception& e) {
        MostraMensagem(S("Erro ao gravar o expediente:") + QLatin1Char('\n') + e.Message(), QStringLiteral("Erro"), 0);
        return false;
    }
    return true;
}

void TfrmHorasExpediente::btOkClick()
{
    // A refused save stays in the marking state with the grid as it was.
    if (GravaExpediente())
        HabilitaEdicao(false);
}

void TfrmHorasExpediente::btDesfazClick()
{
    // Without marks made since loading there is nothing to lose, so the form returns to choosing
    // without a question.
    if (!m_alterado) {
        HabilitaEdicao(false);
        return;
    }
    const int r = MostraMensagem(S(kPergunta), S("Confirmação"), 4);
    if (r == idYes)
        GravaExpediente();
    else if (r == idNo)
        HabilitaEdicao(false);
}

bool TfrmHorasExpediente::eventFilter(QObject* alvo, QEvent* ev)
{
    auto* w = qobject_cast<QWidget*>(alvo);
    // The focused grid, combo or spin box would otherwise get these keys first and might use them
    // itself. Only widgets of this same window qualify, and the true below stops the key from
    // being handled twice.
    if (ev->type() == QEvent::KeyPress && w && w->window() == window()) {
        auto* k = static_cast<QKeyEvent*>(ev);
        if (k->key() == Qt::Key_F12 || k->key() == Qt::Key_Escape) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::eventFilter(alvo, ev);
}

void TfrmHorasExpediente::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F12:
        if (btOk->isEnabled())
            btOkClick();
        // While a branch is being chosen btOk is off, and F12 is swallowed without effect.
        return;
    case Qt::Key_Escape:
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else
            FechaForm(this);
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void TfrmHorasExpediente::closeEvent(QCloseEvent* e)
{
    if (m_alterado) {
        const int r = MostraMensagem(S(kPergunta), S("Confirmação"), 4);
        // The save runs only after Yes, and one that fails keeps the window open with the marks
        // still on the board. After No the test is false and the close goes on without saving.
        if (r == idCancel || (r == idYes && !GravaExpediente())) {
            e->ignore();
            return;
        }
    }
    m_dm->Fecha();
    QWidget::closeEvent(e);
}
