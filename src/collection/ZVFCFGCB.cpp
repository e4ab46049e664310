/*
 * Edits the collection agreements of one bank account in a grid. The first show opens the accounts
 * and fills the account combo and the hidden layout combos. Closing the account list then
 * positions the data module on that account, builds the grid and moves the window from choosing to
 * editing. Edits wait in qr_ContaXCarteira until btOkClick checks and saves them or btDesfazClick
 * drops them, and both go back to choosing through Recarrega. The layout combos must be filled
 * before the grid is built, because the grid copies their lists.
 */
#include "ZVFCFGCB.h"

#include "ZVCGrade.h"
#include "ZVDCFGCB.h"
#include "ZVDDOMIN.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The constructor of this static object runs during start-up and ties the name to a factory. The
// factory passes only the parent, so a window made this way gets its data module from
// CriaDmConfigCobreBem.
static TRegistraJanela s_registro("frmconfigcobrebem", [](QWidget* pai) -> QWidget* { return new TfrmConfigCobreBem(pai); });

namespace {

// Builds one column definition for SetSelected, with its four parts joined by tabs:
// Coluna("SEQREM", 12, "Sequencia Remessa") gives SEQREM, 12, Sequencia Remessa and F.
QString Coluna(const char* campo, int largura, const char* titulo)
{
    return QStringLiteral("%1\t%2\t%3\tF").arg(QString::fromLatin1(campo)).arg(largura).arg(QString::fromUtf8(titulo));
}

// A pick list with the texts and codes of a combo filled from a value list.
TZEditorColuna ListaDoCombo(const QComboBox* combo)
{
    // Both lists must grow together, since the code at position i belongs to the text at position
    // i. They are copies, so refilling the combo later does not change a grid already built.
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecLista;
    for (int i = 0; i < combo->count(); ++i) {
        e.itens << combo->itemText(i);
        e.valores << combo->itemData(i).toString();
    }
    return e;
}

// The account combo: closing its list (a choice made or not) is the close-up; moving through
// the items with the keys is not.
class TComboContas : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> AoFechar;
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (AoFechar)
            AoFechar();
    }
};

// Used here only to tint cells; refusing a row is the work of ValidaConvenios. The names are in
// upper case because the lookup converts the column name to upper case first.
const QStringList kObrigatorias = {QStringLiteral("CODCCB"), QStringLiteral("DESCCB"), QStringLiteral("LAYPAD"),
                                   QStringLiteral("SEQREM"), QStringLiteral("LAYREM"), QStringLiteral("LAYBOL")};

} // namespace

// With no data module given, one is obtained from CriaDmConfigCobreBem. WA_DeleteOnClose destroys
// the window once a close is accepted, so a caller must not use its pointer after that.
TfrmConfigCobreBem::TfrmConfigCobreBem(QWidget* pai, TdmConfigCobreBem* dm)
    : QWidget(pai)
    , m_dm(dm ? dm : CriaDmConfigCobreBem())
{
    setObjectName(QStringLiteral("frmConfigCobreBem"));
    setWindowTitle(QStringLiteral("Convênios para Cobrança Escritural"));
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
}

// The handler set in MontaGrade captures this window while the field belongs to the data module,
// so it is removed here. FindField is tested because the field may not exist if no account was
// opened.
TfrmConfigCobreBem::~TfrmConfigCobreBem()
{
    if (TZField* f = m_dm->qr_ContaXCarteira->FindField(QStringLiteral("DESCCB")))
        f->OnChange = nullptr;
}

// The widget pointers have no initial value in the class, so this must run in the constructor.
// HabilitaEdicao comes last because it touches the combo, the buttons and the grid.
void TfrmConfigCobreBem::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Conta Bancária"), this));
    auto* contas = new TComboContas(this);
    contas->AoFechar = [this] { cb_ContaBancariaCloseUp(); };
    cb_ContaBancaria = contas;
    cb_ContaBancaria->setObjectName(QStringLiteral("cb_ContaBancaria"));
    cb_ContaBancaria->setMinimumWidth(300);
    topo->addWidget(cb_ContaBancaria, 1);
    const auto botao = [this, topo](const char* nome, const char* texto, const char* dica) {
        auto* b = new QPushButton(QString::fromUtf8(texto), this);
        b->setObjectName(QString::fromLatin1(nome));
        if (dica)
            b->setToolTip(QString::fromUtf8(dica));
        topo->addWidget(b);
        return b;
    };
    bt_Incluir = botao("bt_Incluir", "Incluir item", nullptr);
    btDesfaz = botao("btDesfaz", "&Desfaz", "Cancelar edição do registro. Via teclado use Esc");
    btOk = botao("btOk", "O&K", "Gravar registro. Via teclado use F12");
    raiz->addLayout(topo);
    gd_CobreBem = new TZGrade(this);
    gd_CobreBem->setObjectName(QStringLiteral("gd_CobreBem"));
    // The grid may not add rows by itself; a new agreement comes from bt_IncluirClick, which
    // appends to the data set.
    gd_CobreBem->AllowInsert = false;
    gd_CobreBem->AllowDelete = false;
    raiz->addWidget(gd_CobreBem, 1);
    // These combos stay hidden and serve only as holders of texts and codes, which MontaGrade
    // turns into pick lists.
    for (QComboBox** c : {&ComboLayPad, &ComboLayRem, &ComboLayBol}) {
        *c = new QComboBox(this);
        (*c)->hide();
    }
    ComboLayPad->setObjectName(QStringLiteral("ComboLayPad"));
    ComboLayRem->setObjectName(QStringLiteral("ComboLayRem"));
    ComboLayBol->setObjectName(QStringLiteral("ComboLayBol"));
    connect(bt_Incluir, &QPushButton::clicked, this, [this] { bt_IncluirClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btDesfaz, &QPushButton::clicked, this, [this] { btDesfazClick(); });
    HabilitaEdicao(false);
}

// Runs at each account choice, since the portfolio list depends on the account's bank. It needs
// qr_Carteira already refreshed for that account and qr_ContaXCarteira already open, because it
// looks up the DESCCB field to hook it.
void TfrmConfigCobreBem::MontaGrade()
{
    TZGrade* g = gd_CobreBem;
    g->SetSelected({Coluna("DESCCB", 24, "Carteira"), Coluna("CODCNV", 14, "Código Convênio"),
                    Coluna("CODCED", 14, "Código Cedente"), Coluna("CODTRA", 14, "Código Transmissão"),
                    Coluna("CODMOD", 14, "Código Modalidade"), Coluna("CODGER", 14, "Código Geração"),
                    Coluna("RECSAC", 24, "Recibo do Sacado"), Coluna("LAYPAD", 20, "Layout Boleto CobreBem"),
                    Coluna("LAYBOL", 20, "Layout Boleto Middleware"), Coluna("LAYREM", 20, "Layout Padrão CNAB"),
                    Coluna("SEQREM", 12, "Sequencia Remessa")});
    // The portfolio: the descriptions of the account's bank; the chosen one gives the row its code.
    TZEditorColuna carteiras;
    carteiras.tipo = TZEditorColuna::ecLista;
    for (m_dm->qr_Carteira->First(); !m_dm->qr_Carteira->Eof(); m_dm->qr_Carteira->Next())
        carteiras.itens << m_dm->qr_Carteira->FieldByName(QStringLiteral("DESCCB")).AsString();
    // Text and value are the same here, so the cell stores the description itself, and the code is
    // derived from it by the DESCCB handler below.
    carteiras.valores = carteiras.itens;
    g->DefineEditorColuna(QStringLiteral("DESCCB"), carteiras);
    g->DefineEditorColuna(QStringLiteral("LAYPAD"), ListaDoCombo(ComboLayPad));
    g->DefineEditorColuna(QStringLiteral("LAYREM"), ListaDoCombo(ComboLayRem));
    g->DefineEditorColuna(QStringLiteral("LAYBOL"), ListaDoCombo(ComboLayBol));
    TZEditorColuna numero;
    numero.tipo = TZEditorColuna::ecNumero;
    numero.decimais = 0;
    g->DefineEditorColuna(QStringLiteral("SEQREM"), numero);
    g->SetDataSet(m_dm->qr_ContaXCarteira);
    TZQuery* q = m_dm->qr_ContaXCarteira;
    // Keeps CODCCB in step with the description: whenever DESCCB changes, the code is looked up
    // again. CODCCB has no column of its own, so this is how a choice in the grid reaches it.
    q->FieldByName(QStringLiteral("DESCCB")).OnChange = [this](TZField& f) {
        m_dm->qr_ContaXCarteira->FieldByName(QStringLiteral("CODCCB")).SetValue(m_dm->CarteiraDaDescricao(f.AsString()));
    };
    g->OnCalcCellColors = [this](TZGrade& grade, const QString& campo, TZAparenciaCelula& a) {
        // The tint depends on the state of the whole data set. While a row is in edit or insert,
        // SEQREM takes the tooltip colour and CODCNV the button colour; in browse both take the
        // button colour.
        const bool editando = grade.DataSet() && grade.DataSet()->State() != TZDataSetState::dsBrowse;
        a.fundo = editando && kObrigatorias.contains(campo.toUpper()) ? palette().color(QPalette::ToolTipBase)
                                                                     : palette().color(QPalette::Button);
    };
}

// ------------------------------------------------------------------ show and states

void TfrmConfigCobreBem::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window hidden and shown again must not reload, as that would reopen the accounts under an
    // edit in progress.
    if (m_mostrada)
        return;
    m_mostrada = true;
    try {
        m_dm->AbreContas();
        PreencheContas();
        HabilitaEdicao(false);
        cb_ContaBancaria->setFocus();
        PreencheLayouts();
    } catch (const Exception& erro) {
        MostraErroOriginal(QStringLiteral("Falha na abertura de tabelas!"), erro.Message());
        // The close is queued so that it happens after this show event has ended, not in the
        // middle of it.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void TfrmConfigCobreBem::PreencheLayouts()
{
    PreencheComboDominio(ComboLayPad, 106);
    PreencheComboDominioFiltro(ComboLayRem, 153, QStringLiteral("CODARQ = 'BXC' AND NOMCPO = 'LAYREM'"));
    PreencheComboDominioFiltro(ComboLayBol, 155, QStringLiteral("CODARQ = 'BXC' AND NOMCPO = 'LAYBOL'"));
}

void TfrmConfigCobreBem::PreencheContas()
{
    // Each item carries the RecNo of its account, which the close-up uses to go back to that
    // record. The numbers hold only for the current opening of qr_Contas, so Recarrega refills the
    // combo after AbreContas.
    cb_ContaBancaria->clear();
    TZQuery* q = m_dm->qr_Contas;
    for (q->First(); !q->Eof(); q->Next()) {
        QString nome = q->FieldByName(QStringLiteral("NOMAGE")).AsString().trimmed();
        if (nome.isEmpty())
            nome = q->FieldByName(QStringLiteral("TITCTA")).AsString().trimmed();
        cb_ContaBancaria->addItem(nome, q->RecNo());
    }
    q->First();
    // Qt selects the first item added to an empty combo; this undoes it, so no account looks
    // chosen before the user picks one.
    cb_ContaBancaria->setCurrentIndex(-1);
}

void TfrmConfigCobreBem::HabilitaEdicao(bool editando)
{
    // The two states exclude each other: the account combo is enabled exactly when the buttons and
    // the grid are not, so the account cannot change under rows being edited.
    m_editando = editando;
    cb_ContaBancaria->setEnabled(!editando);
    QPalette p = cb_ContaBancaria->palette();
    // Setting the colour without a colour group applies it to the disabled state too, so the combo
    // keeps its normal background while locked.
    p.setColor(QPalette::Base, palette().color(QPalette::Base));
    cb_ContaBancaria->setPalette(p);
    for (QWidget* w : std::initializer_list<QWidget*>{btDesfaz, btOk, bt_Incluir, gd_CobreBem})
        w->setEnabled(editando);
}

// Back to choosing: the accounts and portfolios reopened, the agreements read again with the
// same account (shown read-only) and the combo on `conta`.
void TfrmConfigCobreBem::Recarrega(int conta)
{
    // The parameter is a combo position, with -1 for no account. Setting the index does not open
    // the list, so the close-up does not run and the window stays in choosing.
    m_dm->AbreContas();
    PreencheContas();
    m_dm->qr_ContaXCarteira->Open();
    HabilitaEdicao(false);
    cb_ContaBancaria->setCurrentIndex(conta);
    cb_ContaBancaria->setFocus();
}

void TfrmConfigCobreBem::FinalizaEdicao()
{
    // Taking the focus from an open cell editor makes it hand its text to the data set, so this
    // must come before any check for changes or any save. The grid is not its own ancestor, so it
    // keeps the focus when no editor is open.
    if (QWidget* w = QApplication::focusWidget())
        if (isAncestorOf(w) && gd_CobreBem->isAncestorOf(w))
            w->clearFocus();
}

// ------------------------------------------------------------------ actions

void TfrmConfigCobreBem::cb_ContaBancariaCloseUp()
{
    if (!m_dm->qr_Contas->Active())
        return;
    if (cb_ContaBancaria->currentIndex() < 0) {
        MostraMensagem(QStringLiteral("Nenhuma conta foi selecionada."), QStringLiteral("Aviso"), 1);
        cb_ContaBancaria->setFocus();
        return;
    }
    // The order matters: first the account record, then its portfolios, then the test for a
    // described one, and only then the agreements and the grid. Leaving at the test keeps the
    // window in choosing.
    m_dm->qr_Contas->SetRecNo(cb_ContaBancaria->currentData().toInt());
    m_dm->qr_Carteira->AtualizaDetalhe();
    if (!m_dm->TemCarteiraDescrita()) {
        MostraMensagem(QStringLiteral("Nenhuma carteira foi encontrada para esta Conta Bancária.\r\nPara configurar acesse:\r\n"
                                      "Principal >>> Tabelas >>> Cobrança Escritural >>> Campo \"Descrição\"."),
                       QStringLiteral("Aviso"), 1);
        cb_ContaBancaria->setFocus();
        return;
    }
    m_dm->AbreConvenios();
    MontaGrade();
    HabilitaEdicao(true);
}

void TfrmConfigCobreBem::bt_IncluirClick()
{
    m_dm->qr_ContaXCarteira->Append();
    gd_CobreBem->setFocus();
}

bool TfrmConfigCobreBem::btOkClick()
{
    FinalizaEdicao();
    TZQuery* q = m_dm->qr_ContaXCarteira;
    QString falha;
    try {
        // The grid is detached while the rows are checked. EnableControls is called on both the
        // normal and the exception path, since each disable needs its matching enable. An empty
        // text means that the check passed.
        q->DisableControls();
        falha = m_dm->ValidaConvenios();
        q->EnableControls();
    } catch (const Exception& erro) {
        q->EnableControls();
        falha = erro.Message();
    }
    if (!falha.isEmpty()) {
        MostraMensagem(falha, QStringLiteral("Aviso"), 1);
        return false;
    }
    try {
        m_dm->GravaConvenios();
    } catch (const Exception& erro) {
        // Rolled back; the rows stay on screen as typed, to be corrected and saved again.
        MostraErroOriginal(QStringLiteral("Falha ao tentar gravar os dados."), erro.Message());
        return false;
    }
    MostraMensagem(QStringLiteral("Dados gravados com sucesso. "), QStringLiteral("Aviso"), 1);
    // The position is read before Recarrega clears the combo, so the same account can be shown
    // again after the save.
    Recarrega(cb_ContaBancaria->currentIndex());
    return true;
}

void TfrmConfigCobreBem::btDesfazClick()
{
    FinalizaEdicao();
    if (m_dm->TemAlteracoes()
        && MostraMensagem(QStringLiteral("Dados alterados. Deseja abandonar alterações?"), QStringLiteral("Abandono de Alterações"), 3)
            != idYes)
        return;
    // Cancel drops the row still being edited, then CancelUpdates drops the changes already held
    // for the other rows.
    m_dm->qr_ContaXCarteira->Cancel();
    m_dm->qr_ContaXCarteira->CancelUpdates();
    Recarrega(-1);
}

// ------------------------------------------------------------------ keys and closing

void TfrmConfigCobreBem::keyPressEvent(QKeyEvent* e)
{
    // F12 and Esc follow the state of the buttons, so they save or abandon only while editing;
    // otherwise F12 does nothing and Esc closes the window. Enter moves to the next field, as Tab
    // does.
    switch (e->key()) {
    case Qt::Key_F12:
        if (btOk->isEnabled())
            btOkClick();
        return;
    case Qt::Key_Escape:
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else
            close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void TfrmConfigCobreBem::closeEvent(QCloseEvent* e)
{
    FinalizaEdicao();
    if (m_dm->TemAlteracoes()) {
        const int r = MostraMensagem(QStringLiteral("Dados alterados. Salvar alterações antes de fechar?"), QStringLiteral("Aviso"), 4);
        if (r == idCancel) {
            e->ignore();
            return;
        }
        // Yes saves first; a save that fails (its message already shown) keeps the window
        // open with the edits, so nothing typed is lost.
        if (r == idYes && !btOkClick()) {
            e->ignore();
            return;
        }
    }
    // Reached with no changes, after a successful save, or when the user chose not to save; in the
    // last case these two calls discard the edits.
    m_dm->qr_ContaXCarteira->Cancel();
    m_dm->qr_ContaXCarteira->CancelUpdates();
    m_dm->FechaTudo();
    QWidget::closeEvent(e);
}
