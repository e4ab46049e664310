/*
 * Builds and runs the window that distributes stock between branches: a product list, with the
 * balances and the movements of the selected product below it. A distribution starts either from
 * the purchase suggestion, whose balances become records, go through the distribution rule and
 * come back as movements, or from a typed number that is read back from storage. Its rows stay in
 * the datasets of the data module until the save checks the quantities, numbers the rows and
 * writes them; undo closes the datasets instead. Two things are shared throughout: the counter
 * m_suspenso, which silences most dataset and field events while code walks or fills the rows, and
 * the per-product filter, which has to be put back after each walk over unfiltered rows.
 */
#include "ZVFGRDIS.h"

#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDGeraDistribuicaoEstoque.h"
#include "ZVFLCDIS.h"
#include "ZVFLCPAR.h"
#include "ZVFSugCom.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUGRDIS.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

// Runs during static initialisation, so the window can be created by this name without the caller
// knowing the class; the lambda leaves the data module to the constructor's default.
static TRegistraJanela s_registro("frmGeraDistribuicaoEstoque",
                                  [](QWidget* pai) { return new TfrmGeraDistribuicaoEstoque(pai); });

namespace {
// Literals with accents have to pass through here, since fromLatin1 would turn their UTF-8 bytes
// into wrong characters.
QString S(const char* t) { return QString::fromUtf8(t); }
QColor FaceBotao() { return QApplication::palette().color(QPalette::Button); }

// Raises m_suspenso for the length of a scope. It counts instead of setting a flag because scopes
// nest: BtnSugestaoClick takes it to 1, DistribuiSugestao to 2 and back to 1, so the events stay
// silent until the outer scope ends. The destructor also lowers it when an exception leaves the
// scope.
struct Suspende {
    int& contador;
    explicit Suspende(int& c) : contador(c) { ++contador; }
    ~Suspende() { --contador; }
};

// Controls of a dataset disabled while alive.
struct SemControles {
    TZQuery* q;
    // Tied to the scope so that a Post or Delete that throws in the middle of a loop still leaves
    // the grids connected.
    explicit SemControles(TZQuery* d) : q(d) { q->DisableControls(); }
    ~SemControles() { q->EnableControls(); }
};

QString Texto(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }
// An empty text means that nothing is selected; the reverse, PoeCodigo, clears the selection when
// the code is not in the list, because findData then gives -1.
QString Codigo(const QComboBox* c) { return c->currentIndex() < 0 ? QString() : c->currentData().toString(); }
void PoeCodigo(QComboBox* c, const QString& codigo) { c->setCurrentIndex(c->findData(codigo)); }

void Aviso(const QString& texto, const QString& titulo = QStringLiteral("Aviso")) { MostraMensagem(texto, titulo, 1); }

QToolButton* Botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QComboBox* ListaFiliais(QWidget* pai, const char* nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}
} // namespace

// The data module comes from the caller or from CriaDMGeraDistribuicaoEstoque and is not deleted
// by this class. The order matters: the events are connected to widgets that MontaTela creates,
// and EstadoOcioso then switches those widgets to the idle state.
TfrmGeraDistribuicaoEstoque::TfrmGeraDistribuicaoEstoque(QWidget* pai, TDMGeraDistribuicaoEstoque* dm)
    : QWidget(pai), m_dm(dm ? dm : CriaDMGeraDistribuicaoEstoque())
{
    setObjectName(QStringLiteral("frmGeraDistribuicaoEstoque"));
    setWindowTitle(S("Distribuição de Estoque - Geração"));
    // Closing destroys the window, so the destructor has to undo everything the window hung on the
    // data module, which lives on.
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
    VinculaEventos();
    // FormCreate.
    m_dm->qrCFG->Close();
    // Closed and opened again so that a new window reads the settings afresh instead of using rows
    // left open earlier.
    m_dm->qrCFG->Open();
    EstadoOcioso();
}

TfrmGeraDistribuicaoEstoque::~TfrmGeraDistribuicaoEstoque()
{
    // The grids let go of the datasets before these are closed below, so no grid reacts to the
    // closing while its window is being destroyed.
    for (TZGrade* g : {gdProdutos, gdSaldosEstoque, gdMovimentacao})
        g->SetDataSet(nullptr);
    for (TZQuery* q : {m_dm->qrProdutos, m_dm->qrSaldos, m_dm->qrDistribuicao_produto}) {
        // These handlers capture this window. They are removed before FechaTudo, because closing
        // could otherwise call into an object already half destroyed, and a later window using the
        // same module would call a dead one.
        q->AfterScroll = q->BeforeEdit = q->BeforeDelete = nullptr;
        q->OnFilterRecord = nullptr;
        for (int i = 0; i < q->FieldCount(); ++i)
            q->Fields(i).OnChange = q->Fields(i).OnValidate = nullptr;
    }
    m_dm->FechaTudo();
}

void TfrmGeraDistribuicaoEstoque::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    barra->addWidget(new QLabel(S("Código:"), this));
    EditFilial = ListaFiliais(this, "EditFilial");
    barra->addWidget(EditFilial);
    EditCodigo = new QLineEdit(this);
    EditCodigo->setObjectName(QStringLiteral("EditCodigo"));
    // The field takes at most 8 characters, while the stored key has 10: EditCodigoExit pads the
    // typed number on the left with spaces.
    EditCodigo->setMaxLength(8);
    barra->addWidget(EditCodigo);
    btnBusca = Botao(this, "btnBusca", S("&Busca"), S("Busca uma distribuição. Via teclado use F4"));
    BtnDesfaz = Botao(this, "BtnDesfaz", S("&Desfaz"), S("Desfaz a edição. Via teclado use Esc"));
    BtnSugestao = Botao(this, "BtnSugestao", S("&Sugestão"), S("Gera uma distribuição pela sugestão de compra"));
    OkBtn = Botao(this, "OkBtn", S("O&K"), S("Salva a distribuição. Via teclado use F12"));
    rbmenu = new TRBPopupMenu(this);
    rbmenu->setObjectName(QStringLiteral("rbmenu"));
    rbmenu->RBIniVar = QStringLiteral("Distribuicao");
    rbmenu->DataField = QStringLiteral("RBPATH");
    Salvar1 = rbmenu->addAction(QStringLiteral("Salvar"));
    Salvar1->setObjectName(QStringLiteral("Salvar1"));
    // The button keeps its own click, and the arrow beside it opens the menu; its Salvar entry
    // runs the same OkBtnClick, so both routes make the same checks.
    OkBtn->setMenu(rbmenu);
    OkBtn->setPopupMode(QToolButton::MenuButtonPopup);
    for (QToolButton* b : {btnBusca, BtnDesfaz, BtnSugestao, OkBtn})
        barra->addWidget(b);
    barra->addStretch();
    raiz->addLayout(barra);

    // The supplier panel: hidden, its controls still feed the suggestion.
    LayoutPanel1 = new QGroupBox(this);
    LayoutPanel1->setObjectName(QStringLiteral("LayoutPanel1"));
    auto* gf = new QGridLayout(LayoutPanel1);
    DBComboFILFOR = ListaFiliais(LayoutPanel1, "DBComboFILFOR");
    DBCODFOR = new QLineEdit(LayoutPanel1);
    DBCODFOR->setObjectName(QStringLiteral("DBCODFOR"));
    DBCODFOR->setMaxLength(6);
    DBNOMFOR = new QLineEdit(LayoutPanel1);
    DBNOMFOR->setObjectName(QStringLiteral("DBNOMFOR"));
    DBNOMFOR->setReadOnly(true);
    luEnd = new QComboBox(LayoutPanel1);
    luEnd->setObjectName(QStringLiteral("luEnd"));
    gf->addWidget(new QLabel(S("Fornecedor:"), LayoutPanel1), 0, 0);
    gf->addWidget(DBComboFILFOR, 0, 1);
    gf->addWidget(DBCODFOR, 0, 2);
    gf->addWidget(DBNOMFOR, 0, 3);
    gf->addWidget(new QLabel(S("Endereço:"), LayoutPanel1), 1, 0);
    gf->addWidget(luEnd, 1, 1, 1, 3);
    raiz->addWidget(LayoutPanel1);
    LayoutPanel1->hide();

    auto* grupoProdutos = new QGroupBox(S("Produtos"), this);
    auto* lp = new QHBoxLayout(grupoProdutos);
    gdProdutos = new TZGrade(grupoProdutos);
    gdProdutos->setObjectName(QStringLiteral("gdProdutos"));
    gdProdutos->ReadOnly = true;
    // Each entry is split by tabs: the field name, its width, the column title and further
    // settings. The field names must match the columns of the dataset given just below.
    gdProdutos->SetSelected({S("REFPRO\t15\tReferência\tT"), S("DESMAT\t30\tDescrição\tT"), S("ESPMAT\t20\tEspecificação\tT"),
                             S("NOMDIV\t12\tDivisão\tT"), S("NOMSUB\t12\tSubdivisão\tT"),
                             S("ITEDIV\t12\tItem de Divisão\tT"), S("ITESUB\t12\tItem de Subdivisão\tT")});
    gdProdutos->SetDataSet(m_dm->qrProdutos);
    lp->addWidget(gdProdutos, 1);
    auto* lpb = new QVBoxLayout;
    btnExcluiProduto = Botao(grupoProdutos, "btnExcluiProduto", QStringLiteral("Exclui"), S("Exclui o produto selecionado"));
    lpb->addWidget(btnExcluiProduto);
    lpb->addStretch();
    lp->addLayout(lpb);
    raiz->addWidget(grupoProdutos, 2);

    auto* baixo = new QHBoxLayout;
    auto* grupoSaldos = new QGroupBox(S("Saldos de Estoque"), this);
    auto* ls = new QVBoxLayout(grupoSaldos);
    gdSaldosEstoque = new TZGrade(grupoSaldos);
    gdSaldosEstoque->setObjectName(QStringLiteral("gdSaldosEstoque"));
    gdSaldosEstoque->ReadOnly = true;
    gdSaldosEstoque->SetDataSet(m_dm->qrSaldos);
    ls->addWidget(gdSaldosEstoque);
    baixo->addWidget(grupoSaldos, 3);

    auto* grupoMov = new QGroupBox(S("Movimentação"), this);
    auto* lm = new QHBoxLayout(grupoMov);
    gdMovimentacao = new TZGrade(grupoMov);
    gdMovimentacao->setObjectName(QStringLiteral("gdMovimentacao"));
    gdMovimentacao->SetSelected({S("FILORI\t8\tOrigem\tF"), S("FILDES\t8\tDestino\tF"), S("QTDMOV\t10\tQuantidade\tF")});
    gdMovimentacao->SetDataSet(m_dm->qrDistribuicao_produto);
    lm->addWidget(gdMovimentacao, 1);
    auto* lmb = new QVBoxLayout;
    btnIncluiMovimentacao = Botao(grupoMov, "btnIncluiMovimentacao", QStringLiteral("Inclui"), S("Inclui uma movimentação"));
    btnExcluiMovimentacao = Botao(grupoMov, "btnExcluiMovimentacao", QStringLiteral("Exclui"), S("Exclui a movimentação selecionada"));
    lmb->addWidget(btnIncluiMovimentacao);
    lmb->addWidget(btnExcluiMovimentacao);
    lmb->addStretch();
    lm->addLayout(lmb);
    // These two lists are never shown. FormShow fills them once and copies their entries into the
    // cell editors of the origin and destination columns.
    cbFilialOrigem = ListaFiliais(grupoMov, "cbFilialOrigem");
    cbFilialDestino = ListaFiliais(grupoMov, "cbFilialDestino");
    cbFilialOrigem->hide();
    cbFilialDestino->hide();
    baixo->addWidget(grupoMov, 2);
    raiz->addLayout(baixo, 2);
    resize(1000, 620);
}

// Connects widgets and datasets to the methods. Dataset handlers that act on the user's behalf
// test m_suspenso, so the same dataset operations can be used by code without messages or
// refusals.
void TfrmGeraDistribuicaoEstoque::VinculaEventos()
{
    connect(btnBusca, &QToolButton::clicked, this, [this] { btnBuscaClick(); });
    connect(BtnDesfaz, &QToolButton::clicked, this, [this] { BtnDesfazClick(); });
    connect(BtnSugestao, &QToolButton::clicked, this, [this] { BtnSugestaoClick(); });
    connect(OkBtn, &QToolButton::clicked, this, [this] { OkBtnClick(); });
    connect(Salvar1, &QAction::triggered, this, [this] { OkBtnClick(); });
    connect(EditCodigo, &QLineEdit::editingFinished, this, [this] { EditCodigoExit(); });
    connect(btnExcluiProduto, &QToolButton::clicked, this, [this] { btnExcluiProdutoClick(); });
    connect(btnIncluiMovimentacao, &QToolButton::clicked, this, [this] { btnIncluiMovimentacaoClick(); });
    connect(btnExcluiMovimentacao, &QToolButton::clicked, this, [this] { btnExcluiMovimentacaoClick(); });
    connect(DBCODFOR, &QLineEdit::editingFinished, this, [this] { DBCODFORExit(); });
    connect(luEnd, &QComboBox::currentIndexChanged, this, [this] {
        // Clearing and refilling the combo also changes its index. Without this test, loading a
        // supplier's addresses would write the first one into the header and put it in edit.
        if (!m_suspenso)
            luEndChange();
    });

    TZQuery* produtos = m_dm->qrProdutos;
    // Selecting another product refilters the two lower grids. The loading and deleting code moves
    // the product cursor under Suspende and calls FiltraPorProduto itself once the rows are
    // complete.
    produtos->AfterScroll = [this](TZQuery&) {
        if (!m_suspenso)
            ProdutoAlterado();
    };
    TZQuery* mov = m_dm->qrDistribuicao_produto;
    // Not guarded by m_suspenso, as it changes no data: it only brings the grid's read-only state
    // in line with the current movement.
    mov->AfterScroll = [this](TZQuery&) { MovimentoAlterado(); };
    // A movement in state "T" cannot be edited by the user; EAbort with an empty text stops the
    // edit. While suspended the edit is allowed, and NumeraParaGravar depends on that, since it
    // edits each movement, applied ones included, to write the key.
    mov->BeforeEdit = [this](TZQuery& q) {
        if (!m_suspenso && q.FieldByName(QStringLiteral("FLGEST")).AsString() == QLatin1String("T"))
            throw EAbort(QString());
    };
    // Covers deletions that start in the grid. btnExcluiMovimentacaoClick makes the same test
    // first and then deletes while suspended, so the warning does not appear twice.
    mov->BeforeDelete = [this](TZQuery& q) {
        if (!m_suspenso && q.FieldByName(QStringLiteral("FLGEST")).AsString() == QLatin1String("T")) {
            Aviso(S("Não é possível excluir uma movimentação que já foi aplicada."));
            throw EAbort(QString());
        }
    };
    gdMovimentacao->OnConfirmaExclusao = [](TZGrade&) {
        return MostraMensagem(S("Confirma a exclusão do registro?"), S("Confirmação"), 3) == idYes;
    };
    // A movement with an empty state or "A" is painted white and any other state in the button
    // colour. This is the same condition MovimentoAlterado uses for read-only, so keep the two in
    // step or the colours will mislead.
    gdMovimentacao->OnCalcCellColors = [this](TZGrade&, const QString&, TZAparenciaCelula& a) {
        const QString estado = m_dm->qrDistribuicao_produto->FieldByName(QStringLiteral("FLGEST")).AsString();
        a.fundo = !estado.isEmpty() && estado != QLatin1String("A") ? FaceBotao() : QColor(Qt::white);
        a.texto = QColor(Qt::black);
    };
    EditCodigo->installEventFilter(this);
}

// Qt sends a show event each time the window is shown again, for example after being hidden. The
// flag makes the setup run once; otherwise a second show would refill the lists and reset the
// chosen branch.
void TfrmGeraDistribuicaoEstoque::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_mostrada) {
        m_mostrada = true;
        FormShow();
    }
}

// First-show setup: fills the branch lists, selects the current branch and defines the cell
// editors. It is suspended because filling lists and opening addresses would otherwise trigger the
// handlers.
void TfrmGeraDistribuicaoEstoque::FormShow()
{
    Suspende s(m_suspenso);
    for (QComboBox* c : {EditFilial, cbFilialOrigem, cbFilialDestino, DBComboFILFOR})
        PreencheComboDominio(c, 31);
    // Has to follow the filling, since a code can only be selected once it is in the list.
    PoeCodigo(EditFilial, FilialAtual);
    m_dm->AbreEnderecos(QString(), QString());
    // The branch lists of the movement cells.
    TZEditorColuna filiais;
    filiais.tipo = TZEditorColuna::ecLista;
    // The texts and the codes are added in pairs, so entry i of one list belongs to entry i of the
    // other.
    for (int i = 0; i < cbFilialOrigem->count(); ++i) {
        filiais.itens << cbFilialOrigem->itemText(i);
        filiais.valores << cbFilialOrigem->itemData(i).toString();
    }
    gdMovimentacao->DefineEditorColuna(QStringLiteral("FILORI"), filiais);
    gdMovimentacao->DefineEditorColuna(QStringLiteral("FILDES"), filiais);
    TZEditorColuna quantidade;
    quantidade.tipo = TZEditorColuna::ecNumero;
    // Four decimals, as FormataCampos sets for the same field; changing one without the other
    // would make the cell accept a different precision than the field shows.
    quantidade.decimais = 4;
    gdMovimentacao->DefineEditorColuna(QStringLiteral("QTDMOV"), quantidade);
    // The fifth part of each entry names the group heading, so the columns fall under "Saldos" or
    // "Sugestão". FILEST and FILNEC may share the title "Filial" because the heading tells them
    // apart.
    gdSaldosEstoque->SetSelected({S("FILEST\t6\tFilial\tT\tSaldos"), S("QTDEST\t10\tQuantidade\tT\tSaldos"),
                                  S("FILNEC\t6\tFilial\tT\tSugestão"), S("NECESS\t10\tQuantidade\tT\tSugestão"),
                                  S("QTDMIN\t10\tQtd. Mínima\tT\tSugestão"), S("QTDMAX\t10\tEst. Gôndola\tT\tSugestão"),
                                  S("VENPER\t10\tVendas no Período\tT\tSugestão")});
}

void TfrmGeraDistribuicaoEstoque::closeEvent(QCloseEvent* e)
{
    // FormClose: every dataset closed, unsaved changes dropped.
    m_dm->FechaTudo();
    QWidget::closeEvent(e);
}

// ------------------------------------------------------------------ states

void TfrmGeraDistribuicaoEstoque::EstadoOcioso()
{
    // Nothing open: only searching and the suggestion are offered. Callers close the datasets
    // first, as this method changes only the flag and the controls.
    m_editando = false;
    btnBusca->setEnabled(true);
    BtnSugestao->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(BtnDesfaz), static_cast<QWidget*>(OkBtn),
                       static_cast<QWidget*>(btnExcluiProduto), static_cast<QWidget*>(btnIncluiMovimentacao),
                       static_cast<QWidget*>(btnExcluiMovimentacao)})
        w->setEnabled(false);
    Salvar1->setEnabled(false);
    HabilitaFornecedor(false);
}

void TfrmGeraDistribuicaoEstoque::EstadoEdicao()
{
    // The mirror of EstadoOcioso, except for the supplier controls, which the caller enables
    // itself. The suggestion does not come through here: DistribuiSugestao and the closing step of
    // BtnSugestaoClick switch the buttons between them.
    m_editando = true;
    btnBusca->setEnabled(false);
    BtnSugestao->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(BtnDesfaz), static_cast<QWidget*>(OkBtn),
                       static_cast<QWidget*>(btnExcluiProduto), static_cast<QWidget*>(btnIncluiMovimentacao),
                       static_cast<QWidget*>(btnExcluiMovimentacao)})
        w->setEnabled(true);
    Salvar1->setEnabled(true);
}

// The background follows the enabled state through the Base colour, white when free and the button
// colour when locked, since the palette is set by hand for each control.
void TfrmGeraDistribuicaoEstoque::HabilitaFornecedor(bool habilita)
{
    for (QWidget* w : {static_cast<QWidget*>(DBComboFILFOR), static_cast<QWidget*>(DBCODFOR),
                       static_cast<QWidget*>(luEnd)}) {
        w->setEnabled(habilita);
        QPalette p = w->palette();
        p.setColor(QPalette::Base, habilita ? QColor(Qt::white) : FaceBotao());
        w->setPalette(p);
    }
}

void TfrmGeraDistribuicaoEstoque::LimpaFornecedor()
{
    // Emptying the address combo changes its index, and that must not reach luEndChange.
    Suspende s(m_suspenso);
    DBComboFILFOR->setCurrentIndex(-1);
    DBCODFOR->clear();
    DBNOMFOR->clear();
    luEnd->clear();
}

// ------------------------------------------------------------------ products and filters

QString TfrmGeraDistribuicaoEstoque::ReferenciaAtual() const
{
    // An empty reference stands for "no product"; FiltraPorProduto then leaves just rows whose own
    // REFPRO is empty.
    TZQuery* p = m_dm->qrProdutos;
    if (!p->Active() || p->IsEmpty())
        return QString();
    return p->FieldByName(QStringLiteral("REFPRO")).AsString();
}

// Shows the balances and movements of the current product. The filter holds a copy of the
// reference, not a link to the product row, so this must be called again whenever the product
// changes and after any code that switched the filters off.
void TfrmGeraDistribuicaoEstoque::FiltraPorProduto()
{
    // The rows of the selected product, compared by value (the suggestion leaves a filter of
    // its own on the balances).
    const QString referencia = ReferenciaAtual();
    for (TZQuery* q : {m_dm->qrSaldos, m_dm->qrDistribuicao_produto}) {
        q->OnFilterRecord = [referencia](TZQuery& d) {
            return d.FieldByName(QStringLiteral("REFPRO")).AsString() == referencia;
        };
        // A closed dataset gets the new condition but is not filtered or moved; the callers that
        // open the datasets call this method afterwards.
        if (!q->Active())
            continue;
        // When the filter is already on, setting it on again could leave the rows chosen by the
        // previous condition, so the new condition is applied explicitly.
        if (q->Filtered())
            q->Refiltra();
        else
            q->SetFiltered(true);
        q->First();
    }
    MovimentoAlterado();
}

void TfrmGeraDistribuicaoEstoque::ProdutoAlterado()
{
    // Runs after the cursor has reached the new product. A movement still being edited is posted
    // before the filter hides it; it keeps the right product because CarimbaMovimento copied the
    // product fields when the movement was changed, not at the post.
    TZQuery* mov = m_dm->qrDistribuicao_produto;
    if (mov->Active() && mov->State() != TZDataSetState::dsBrowse && mov->State() != TZDataSetState::dsInactive)
        mov->Post();
    FiltraPorProduto();
}

void TfrmGeraDistribuicaoEstoque::MovimentoAlterado()
{
    // Makes the movement grid read-only while the current row has a state other than empty or "A".
    // With no rows it stays editable, otherwise a first movement could not be typed.
    TZQuery* mov = m_dm->qrDistribuicao_produto;
    bool somenteLeitura = false;
    if (mov->Active() && !mov->IsEmpty()) {
        const QString estado = mov->FieldByName(QStringLiteral("FLGEST")).AsString();
        somenteLeitura = !estado.isEmpty() && estado != QLatin1String("A");
    }
    // This runs on each movement scroll, so the columns are rebuilt only when the state really
    // changes, for example when going from an "A" row to a "T" row.
    if (gdMovimentacao->ReadOnly != somenteLeitura) {
        gdMovimentacao->ReadOnly = somenteLeitura;
        gdMovimentacao->AtualizaColunas();
    }
}

void TfrmGeraDistribuicaoEstoque::FormataCampos()
{
    // Sets number formats and field events. It needs the balance and movement datasets with their
    // fields available, so it is called after they have been opened; repeating it simply replaces
    // the earlier handlers.
    TZQuery* s = m_dm->qrSaldos;
    for (const char* c : {"QTDEST", "NECESS"})
        ConfiguraCampoNumerico(&s->FieldByName(QString::fromLatin1(c)), 7, 4, false, 0);
    for (const char* c : {"QTDMIN", "QTDMAX"})
        ConfiguraCampoNumerico(&s->FieldByName(QString::fromLatin1(c)), 13, 4, false, 0);
    ConfiguraCampoNumerico(&s->FieldByName(QStringLiteral("VENPER")), 12, 4, false, 0);
    TZQuery* mov = m_dm->qrDistribuicao_produto;
    ConfiguraCampoNumerico(&mov->FieldByName(QStringLiteral("QTDMOV")), 7, 4, false, 0);
    // The data module is shared and keeps its fields' events while its datasets are closed, so
    // the events of a window already gone may still be on them when the next window fills them:
    // each event checks that its window is still there.
    const QPointer<TfrmGeraDistribuicaoEstoque> janela(this);
    // The field name is copied into each handler, because ValidaFilial needs to know which of the
    // two branches is changing in order to compare it with the other one.
    for (const char* c : {"FILORI", "FILDES"}) {
        const QString campo = QString::fromLatin1(c);
        mov->FieldByName(campo).OnValidate = [janela, campo](TZField& f) {
            if (janela)
                janela->ValidaFilial(campo, f.Value());
        };
    }
    // Validation can refuse a value, whereas this runs once the value is in the field. The
    // quantity takes part here too, so a movement gets its key and product whichever of the three
    // cells is filled first.
    for (const char* c : {"FILORI", "FILDES", "QTDMOV"})
        mov->FieldByName(QString::fromLatin1(c)).OnChange = [janela](TZField&) {
            if (janela && !janela->m_suspenso)
                janela->CarimbaMovimento();
        };
}

// ------------------------------------------------------------------ 1. new from a suggestion

void TfrmGeraDistribuicaoEstoque::BtnSugestaoClick()
{
    // Turns a purchase suggestion into a new distribution: the suggestion fills products and
    // balances, the balances are copied into records, and DistribuiSugestao creates header and
    // movements from them. The supplier fields, although hidden, are passed on to the suggestion.
    if (!BtnSugestao->isEnabled())
        return;
    TZQuery* saldos = m_dm->qrSaldos;
    TZQuery* produtos = m_dm->qrProdutos;
    // The index is dropped before the suggestion works on the balances, and the branch order is
    // set only once they are ready.
    if (saldos->Active())
        saldos->SetIndexFieldNames(QString());
    AbreSugestaoCompra(true, Codigo(DBComboFILFOR), DBCODFOR->text(), QString(), true, 0, 0);
    // No products or no open balances means there is nothing to distribute. Leaving here, before
    // NovaSequencia, avoids taking a number for a distribution that will not exist.
    if (!produtos->Active() || !saldos->Active() || produtos->IsEmpty())
        return;
    Suspende s(m_suspenso);
    // The records are read in this order, so the lists given to the rule start out sorted by
    // branch.
    saldos->SetIndexFieldNames(QStringLiteral("FILEST"));

    const QString numero = m_dm->NovaSequencia();
    PoeCodigo(EditFilial, FilialAtual);
    EditCodigo->setText(numero.trimmed());

    // This vector owns the records; the two lists hold plain pointers to the same objects, so what
    // the rule writes through one list is seen through the other. Being held by unique_ptr, the
    // records do not move when the vector grows. The lists must not outlive this method.
    std::vector<std::unique_ptr<TRegProduto>> registros;
    QList<TRegProduto*> listaA, listaB;
    // Runs on success and on failure alike. It restores the product filter, balances the
    // DisableControls below and enables the buttons that DistribuiSugestao does not touch. On
    // failure the exception then goes on to the caller.
    const auto fim = [&] {
        produtos->First();
        FormataCampos();
        FiltraPorProduto();
        saldos->EnableControls();
        HabilitaFornecedor(true);
        btnExcluiProduto->setEnabled(true);
        btnIncluiMovimentacao->setEnabled(true);
        btnExcluiMovimentacao->setEnabled(true);
    };
    // The rule needs the balances of each product and branch, so any filter left on them has to go
    // before the loop.
    saldos->SetFiltered(false);
    saldos->DisableControls();
    try {
        for (saldos->First(); !saldos->Eof(); saldos->Next()) {
            auto r = std::make_unique<TRegProduto>();
            r->FilEst = Texto(saldos, "FILEST");
            r->RefPro = Texto(saldos, "REFPRO");
            r->FilMat = Texto(saldos, "FILMAT");
            r->CodMat = Texto(saldos, "CODMAT");
            r->CodCor = qint32(saldos->FieldByName(QStringLiteral("CODCOR")).AsInteger());
            r->CodTam = qint32(saldos->FieldByName(QStringLiteral("CODTAM")).AsInteger());
            r->QtdEst = saldos->FieldByName(QStringLiteral("QTDEST")).AsFloat();
            r->Necess = saldos->FieldByName(QStringLiteral("NECESS")).AsFloat();
            r->CodDep = Texto(saldos, "CODDEP");
            r->MedVen = saldos->FieldByName(QStringLiteral("MEDVEN")).AsFloat();
            r->Decima = Texto(saldos, "DECIMA");
            listaA << r.get();
            listaB << r.get();
            registros.push_back(std::move(r));
        }
        DistribuiSugestao(listaA, listaB, numero);
    } catch (...) {
        fim();
        throw;
    }
    fim();
}

// Creates the header and the movements of a new distribution from the records. Both lists must
// point to the same records, since the movements are taken from the first one after the rule has
// filled in the quantities.
void TfrmGeraDistribuicaoEstoque::DistribuiSugestao(QList<TRegProduto*>& listaA, QList<TRegProduto*>& listaB,
                                                     const QString& numero)
{
    // Keeps the field handlers quiet while the movements are written. Otherwise CarimbaMovimento
    // would overwrite the product of each movement with the product selected on screen.
    Suspende s(m_suspenso);
    // 1. Buttons.
    btnBusca->setEnabled(false);
    BtnDesfaz->setEnabled(true);
    BtnSugestao->setEnabled(false);
    OkBtn->setEnabled(true);
    Salvar1->setEnabled(true);
    m_editando = true;
    // 2. The header, left in insertion until the save.
    TZQuery* cab = m_dm->qrDistribuicao;
    m_dm->AbreDistribuicao(QString(), QString());
    cab->Close();
    cab->Open();
    // The header is deliberately not posted here, so luEndChange and CarregaFornecedor can still
    // write the supplier and address into it without a new Edit.
    cab->Append();
    cab->FieldByName(QStringLiteral("CODFIL")).SetAsString(FilialAtual);
    cab->FieldByName(QStringLiteral("SEQUEN")).SetAsString(numero);
    cab->FieldByName(QStringLiteral("DATOPE")).SetAsDateTime(QDateTime::currentDateTime());
    cab->FieldByName(QStringLiteral("FILUSU")).SetAsString(FilialUsuario);
    cab->FieldByName(QStringLiteral("CODUSU")).SetAsString(CodigoUsuario);
    // 3. The movements, empty.
    TZQuery* mov = m_dm->qrDistribuicao_produto;
    // The old filter is switched off before the dataset is reopened, or new rows of other products
    // would be hidden as they are posted.
    mov->SetFiltered(false);
    mov->Close();
    mov->ParamByName(QStringLiteral("PCODFIL")).Clear();
    mov->ParamByName(QStringLiteral("PSEQUEN")).Clear();
    mov->Open();
    SemControles sc(mov);
    // 4.-6. The rule.
    DistribuiRegistros(listaA, listaB, m_dm->Dispor());
    // 7. One movement per record that moves, in depot;branch order.
    for (const TRegProduto* r : listaA) {
        if (!GeraMovimento(*r))
            continue;
        mov->Append();
        mov->FieldByName(QStringLiteral("CODFIL")).SetAsString(FilialAtual);
        mov->FieldByName(QStringLiteral("SEQUEN")).SetAsString(numero);
        // Zero marks a movement without a number yet. NumeraParaGravar looks for it at the save
        // and DevolveNumeros puts it back if the save fails.
        mov->FieldByName(QStringLiteral("NUMITE")).SetAsInteger(0);
        mov->FieldByName(QStringLiteral("REFPRO")).SetAsString(r->RefPro);
        mov->FieldByName(QStringLiteral("FILMAT")).SetAsString(r->FilMat);
        mov->FieldByName(QStringLiteral("CODMAT")).SetAsString(r->CodMat);
        mov->FieldByName(QStringLiteral("CODCOR")).SetAsInteger(r->CodCor);
        mov->FieldByName(QStringLiteral("CODTAM")).SetAsInteger(r->CodTam);
        mov->FieldByName(QStringLiteral("FLGEST")).SetAsString(QStringLiteral("A"));
        // Goods go from the record's depot to its branch. For example, a record with CodDep 01,
        // FilEst 02 and QtdMov 5 gives a movement of 5 from 01 to 02.
        mov->FieldByName(QStringLiteral("FILORI")).SetAsString(r->CodDep);
        mov->FieldByName(QStringLiteral("FILDES")).SetAsString(r->FilEst);
        mov->FieldByName(QStringLiteral("DECIMA")).SetAsString(r->Decima);
        mov->FieldByName(QStringLiteral("QTDMOV")).SetAsFloat(r->QtdMov);
        mov->Post();
    }
    // 8. Formats; the movements of the current product.
    FormataCampos();
    FiltraPorProduto();
}

// ------------------------------------------------------------------ 2. loading

void TfrmGeraDistribuicaoEstoque::EditCodigoExit()
{
    // Loads the typed distribution when the field is left: header, supplier, addresses, then
    // products, balances and movements. An empty field does nothing, so the user can pass through
    // it freely.
    const QString digitado = EditCodigo->text().trimmed();
    if (digitado.isEmpty())
        return;
    const QString codfil = Codigo(EditFilial);
    // The key is compared and searched in its padded form; "123" becomes seven spaces followed by
    // 123. Without the padding the comparison with SEQUEN below would fail.
    const QString sequen = PreencheEsquerda(digitado, QLatin1Char(' '), 10);
    TZQuery* cab = m_dm->qrDistribuicao;
    // The distribution on screen is not read again over its own edit.
    if (m_editando && cab->Active() && Texto(cab, "CODFIL") == codfil && Texto(cab, "SEQUEN") == sequen)
        return;
    // While a distribution is in edit, no other one is loaded over it; the user has to save or
    // undo first, so unsaved movements are not lost by leaving this field.
    if (m_editando)
        return;
    Suspende s(m_suspenso);
    // When nothing is found the method stops before enabling anything, and the window stays idle.
    if (!m_dm->AbreDistribuicao(codfil, sequen)) {
        Aviso(S("Distribuição não encontrada"));
        return;
    }
    HabilitaFornecedor(true);
    PoeCodigo(DBComboFILFOR, Texto(cab, "FILFOR"));
    DBCODFOR->setText(Texto(cab, "CODFOR"));
    DBNOMFOR->setText(Texto(cab, "NOMCLI"));
    m_dm->AbreEnderecos(Texto(cab, "FILFOR"), Texto(cab, "CODFOR"));
    luEnd->clear();
    // Each address carries its branch and number joined by a bar, such as "01|3", because the
    // number alone does not identify it. luEndChange splits the same form, so the two must agree.
    for (m_dm->qrEnd->First(); !m_dm->qrEnd->Eof(); m_dm->qrEnd->Next())
        luEnd->addItem(Texto(m_dm->qrEnd, "ENDERECO"), Texto(m_dm->qrEnd, "CODFIL") + QLatin1Char('|') + Texto(m_dm->qrEnd, "NUMEND"));
    // If the stored address is not in the list, findData gives -1 and the combo shows none,
    // instead of suggesting a wrong one.
    luEnd->setCurrentIndex(luEnd->findData(Texto(cab, "FILEND") + QLatin1Char('|') + Texto(cab, "NUMEND")));

    m_dm->AbreDetalhes(codfil, sequen);
    m_dm->qrProdutos->First();
    // The details are open at this point, so their fields can be configured. The product scroll
    // was silenced, which is why the filter is applied by hand, and the edit state comes last,
    // when the loading has succeeded.
    FormataCampos();
    FiltraPorProduto();
    EstadoEdicao();
}

void TfrmGeraDistribuicaoEstoque::btnBuscaClick()
{
    if (!btnBusca->isEnabled())
        return;
    TfrmBuscaDistribuicaoEstoque busca(this);
    busca.Executa(this);
}

// ------------------------------------------------------------------ 3. removing a product

void TfrmGeraDistribuicaoEstoque::btnExcluiProdutoClick()
{
    // Removes the selected product with its balances and movements. It works in two passes, first
    // looking for a reason to refuse and then deleting, so a refusal leaves the rows untouched.
    TZQuery* produtos = m_dm->qrProdutos;
    if (!btnExcluiProduto->isEnabled() || !produtos->Active() || produtos->IsEmpty())
        return;
    TZQuery* mov = m_dm->qrDistribuicao_produto;
    TZQuery* saldos = m_dm->qrSaldos;
    // Kept as a copy, because the loops below compare rows with it after the cursors have moved.
    const QString referencia = ReferenciaAtual();
    // An unfinished movement is posted first so that the check below sees its current values and
    // the cursor may move.
    if (mov->State() == TZDataSetState::dsEdit || mov->State() == TZDataSetState::dsInsert)
        mov->Post();
    QString recusa;
    {
        Suspende s(m_suspenso);
        SemControles a(mov), b(saldos);
        mov->SetFiltered(false);
        saldos->SetFiltered(false);
        // Stops at the first refusal. An applied movement blocks the removal, and so does a row
        // with a blank SEQUEN, which has not yet been given the distribution's key.
        for (mov->First(); !mov->Eof() && recusa.isEmpty(); mov->Next()) {
            if (Texto(mov, "REFPRO") != referencia)
                continue;
            if (Texto(mov, "FLGEST") == QLatin1String("T"))
                recusa = S("Não é possível excluir produtos com movimentações já aplicadas.");
            else if (Texto(mov, "SEQUEN").trimmed().isEmpty())
                recusa = S("Antes de excluir um produto é preciso salvar a distribuição.");
        }
        // The balances are tested too, as a movement may already carry the key from the suggestion
        // while the balances receive theirs in NumeraParaGravar.
        for (saldos->First(); !saldos->Eof() && recusa.isEmpty(); saldos->Next())
            if (Texto(saldos, "REFPRO") == referencia && Texto(saldos, "SEQUEN").trimmed().isEmpty())
                recusa = S("Antes de excluir um produto é preciso salvar a distribuição.");
        if (recusa.isEmpty()) {
            for (TZQuery* q : {mov, saldos}) {
                q->First();
                while (!q->Eof()) {
                    // After a deletion the cursor already stands on the following row, so Next is
                    // called just for rows that are kept. With rows A, A, B, calling Next after
                    // deleting the first A would skip the second.
                    if (Texto(q, "REFPRO") == referencia)
                        q->Delete();
                    else
                        q->Next();
                }
            }
            produtos->Delete();
        }
    }
    if (!recusa.isEmpty())
        Aviso(recusa);
    // Needed after a refusal as well, because the checks switched the filters off. On success it
    // moves the lower grids to the product that is now current.
    FiltraPorProduto();
}

// ------------------------------------------------------------------ 4. movements

void TfrmGeraDistribuicaoEstoque::btnIncluiMovimentacaoClick()
{
    // Opens an empty row and leaves it in insertion. Key and product are filled in when the user
    // changes a branch or the quantity; a row left untouched is cancelled by OkBtnClick.
    TZQuery* mov = m_dm->qrDistribuicao_produto;
    if (!btnIncluiMovimentacao->isEnabled() || !mov->Active())
        return;
    mov->Append();
    gdMovimentacao->setFocus();
}

void TfrmGeraDistribuicaoEstoque::btnExcluiMovimentacaoClick()
{
    TZQuery* mov = m_dm->qrDistribuicao_produto;
    if (!btnExcluiMovimentacao->isEnabled() || !mov->Active() || mov->IsEmpty())
        return;
    // A row still in insertion is not in the dataset yet, so cancelling it is enough and there is
    // nothing to delete.
    if (mov->State() == TZDataSetState::dsInsert) {
        mov->Cancel();
        return;
    }
    if (Texto(mov, "FLGEST") == QLatin1String("T")) {
        Aviso(S("Não é possível excluir uma movimentação que já foi aplicada."));
        return;
    }
    Suspende s(m_suspenso);
    mov->Delete();
}

// Refuses a movement whose origin and destination are the same branch. The new value comes as a
// parameter and the other branch is read from the row: with FILORI 01, choosing 01 for FILDES
// shows the message and EAbort rejects it. While either side is empty the value passes, so the
// cells can be filled in any order.
void TfrmGeraDistribuicaoEstoque::ValidaFilial(const QString& campo, const QVariant& valor)
{
    if (m_suspenso)
        return;
    TZQuery* mov = m_dm->qrDistribuicao_produto;
    const QString outra = mov->FieldByName(campo == QLatin1String("FILORI") ? QStringLiteral("FILDES") : QStringLiteral("FILORI")).AsString();
    const QString escolhida = valor.toString();
    if (!escolhida.isEmpty() && !outra.isEmpty() && escolhida == outra) {
        MostraMensagem(S("Filial de Origem não deve ser igual a filial de destino."), QStringLiteral("Mensagem"), 1);
        throw EAbort(QString());
    }
}

// Completes a movement the user has changed: the key from the header and the product fields from
// the selected product. Suspended, because writing QTDMOV here would fire the same change handler
// again.
void TfrmGeraDistribuicaoEstoque::CarimbaMovimento()
{
    TZQuery* mov = m_dm->qrDistribuicao_produto;
    TZQuery* produtos = m_dm->qrProdutos;
    TZQuery* cab = m_dm->qrDistribuicao;
    Suspende s(m_suspenso);
    // A missing quantity becomes 0, which OkBtnClick refuses, so the user is still asked for a
    // real one before the save.
    if (mov->FieldByName(QStringLiteral("QTDMOV")).IsNull())
        mov->FieldByName(QStringLiteral("QTDMOV")).SetAsFloat(0);
    if (cab->Active() && !cab->IsEmpty()) {
        mov->FieldByName(QStringLiteral("CODFIL")).SetValue(cab->FieldByName(QStringLiteral("CODFIL")).Value());
        mov->FieldByName(QStringLiteral("SEQUEN")).SetValue(cab->FieldByName(QStringLiteral("SEQUEN")).Value());
    }
    if (produtos->Active() && !produtos->IsEmpty())
        for (const char* c : {"REFPRO", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "DECIMA"})
            mov->FieldByName(QString::fromLatin1(c)).SetValue(produtos->FieldByName(QString::fromLatin1(c)).Value());
}

// ------------------------------------------------------------------ 5. saving

void TfrmGeraDistribuicaoEstoque::OkBtnClick()
{
    // Reached from the button, its menu and F12. The steps are: finish the row being typed, check
    // the quantities, number the rows, write, and go idle. A problem along the way leaves the
    // distribution open for correction.
    if (!m_editando || !OkBtn->isEnabled())
        return;
    TZQuery* mov = m_dm->qrDistribuicao_produto;
    TZQuery* saldos = m_dm->qrSaldos;
    // A new row in which nothing was typed is discarded, while one with changes is posted;
    // otherwise an accidental "Inclui" would fail the quantity check.
    if (mov->Active() && (mov->State() == TZDataSetState::dsEdit || mov->State() == TZDataSetState::dsInsert)) {
        if (mov->State() == TZDataSetState::dsInsert && !mov->Modified())
            mov->Cancel();
        else
            mov->Post();
    }
    const bool comProdutos = m_dm->qrProdutos->Active() && !m_dm->qrProdutos->IsEmpty();
    if (comProdutos) {
        // 5.1 Every movement has a quantity.
        QString falta;
        {
            Suspende s(m_suspenso);
            SemControles a(mov);
            // The check covers the movements of each product, not only those of the one on screen.
            mov->SetFiltered(false);
            for (mov->First(); !mov->Eof(); mov->Next()) {
                const TZField& q = mov->FieldByName(QStringLiteral("QTDMOV"));
                if (q.IsNull() || q.AsFloat() == 0) {
                    falta = S("Informe a quantidade para o produto com referência ") + Texto(mov, "REFPRO")
                        + S(" que esta sendo movimentado da filial ") + Texto(mov, "FILORI") + S(" para a filial ")
                        + Texto(mov, "FILDES") + QLatin1Char('.');
                    break;
                }
            }
        }
        // The warning comes after the block, when the events and grid controls are back, and the
        // filter is then restored for the product in view.
        if (!falta.isEmpty()) {
            Aviso(falta);
            FiltraPorProduto();
            return;
        }
    }
    // 5.2 numbers, keys and states, and 5.3 the one transaction: a failure of either (the
    // highest stored movement read, a statement refused) says so and keeps the edit.
    try {
        if (comProdutos)
            NumeraParaGravar();
        // Begins after the numbering, which suspends on its own, and lasts through the writing, so
        // dataset events raised by it show no messages and refuse nothing.
        Suspende s(m_suspenso);
        m_dm->Grava();
    } catch (const std::exception& e) {
        // The failure may have come between Edit and Post. Such a row is cancelled first, so that
        // DevolveNumeros can move through the movements.
        for (TZQuery* q : {mov, saldos})
            if (q->Active() && (q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert))
                q->Cancel();
        DevolveNumeros();
        GravaLogErro(QString::fromUtf8(e.what()), windowTitle(), objectName());
        Aviso(S("Problemas na geração da Distribuição."));
        FiltraPorProduto();
        return;
    }
    // 5.5 Idle again.
    {
        // Closing the datasets and clearing the fields must not set off the handlers of a
        // distribution that is being put away.
        Suspende s(m_suspenso);
        m_dm->FechaTudo();
        EditCodigo->clear();
        LimpaFornecedor();
    }
    EstadoOcioso();
}

// 5.2 Numbers, keys and states: every movement and balance takes the distribution's key;
// new movements are numbered after the highest stored, balances 1 to n; an empty state is 'A'.
void TfrmGeraDistribuicaoEstoque::NumeraParaGravar()
{
    TZQuery* mov = m_dm->qrDistribuicao_produto;
    TZQuery* saldos = m_dm->qrSaldos;
    TZQuery* cab = m_dm->qrDistribuicao;
    Suspende s(m_suspenso);
    SemControles a(mov), b(saldos);
    // Without this only the rows of the selected product would receive keys and numbers.
    // OkBtnClick's failure path applies the filter again; after a successful save the datasets are
    // closed.
    mov->SetFiltered(false);
    saldos->SetFiltered(false);
    const QString codfil = Texto(cab, "CODFIL");
    const QString sequen = Texto(cab, "SEQUEN");
    // -1 means that the next number has not been asked for. It is read at the first unnumbered
    // movement and then counted here: if ProximoItem gives 5, two new movements get 5 and 6. With
    // no new movements it is not read at all.
    int proximo = -1;
    for (mov->First(); !mov->Eof(); mov->Next()) {
        mov->Edit();
        mov->FieldByName(QStringLiteral("CODFIL")).SetAsString(codfil);
        mov->FieldByName(QStringLiteral("SEQUEN")).SetAsString(sequen);
        if (mov->FieldByName(QStringLiteral("NUMITE")).AsInteger() == 0) {
            if (proximo < 0)
                proximo = ProximoItem(codfil, sequen);
            mov->FieldByName(QStringLiteral("NUMITE")).SetAsInteger(proximo++);
        }
        if (Texto(mov, "FLGEST").isEmpty())
            mov->FieldByName(QStringLiteral("FLGEST")).SetAsString(QStringLiteral("A"));
        mov->Post();
    }
    int item = 0;
    // Balances are renumbered from 1 on each save, in their current order, unlike movements, which
    // keep a number once stored.
    for (saldos->First(); !saldos->Eof(); saldos->Next()) {
        saldos->Edit();
        saldos->FieldByName(QStringLiteral("NUMITE")).SetAsInteger(++item);
        saldos->FieldByName(QStringLiteral("CODFIL")).SetAsString(codfil);
        saldos->FieldByName(QStringLiteral("SEQUEN")).SetAsString(sequen);
        saldos->Post();
    }
}

// A failed save takes back the numbers it gave to new movements: the next save numbers them
// again after the highest stored one, together with movements added meanwhile, so no two
// unsaved movements share a number (nor one stored by another workstation in between).
void TfrmGeraDistribuicaoEstoque::DevolveNumeros()
{
    TZQuery* mov = m_dm->qrDistribuicao_produto;
    if (!mov->Active())
        return;
    Suspende s(m_suspenso);
    SemControles a(mov);
    mov->SetFiltered(false);
    for (mov->First(); !mov->Eof(); mov->Next()) {
        // Only rows not yet stored lose their number. A movement that came from storage keeps its
        // NUMITE, as that is part of how it is known there.
        if (mov->UpdateStatus() != TZUpdateStatus::usInserted || mov->FieldByName(QStringLiteral("NUMITE")).AsInteger() == 0)
            continue;
        mov->Edit();
        mov->FieldByName(QStringLiteral("NUMITE")).SetAsInteger(0);
        mov->Post();
    }
}

// ------------------------------------------------------------------ 6. undo

void TfrmGeraDistribuicaoEstoque::BtnDesfazClick()
{
    // Drops the distribution without asking and without writing: the datasets are closed and the
    // window goes back to idle.
    if (!BtnDesfaz->isEnabled())
        return;
    {
        Suspende s(m_suspenso);
        m_dm->FechaTudo();
        EditCodigo->clear();
        LimpaFornecedor();
    }
    EstadoOcioso();
}

// ------------------------------------------------------------------ 7. supplier

void TfrmGeraDistribuicaoEstoque::DBCODFORExit()
{
    // An emptied code leaves the supplier as it was. A typed one is padded on the left to 6
    // characters to match the stored form.
    if (DBCODFOR->text().trimmed().isEmpty())
        return;
    CarregaFornecedor(Codigo(DBComboFILFOR), PreencheEsquerda(DBCODFOR->text().trimmed(), QLatin1Char(' '), 6));
}

// Takes the same route with no key typed; if that opens no supplier, CarregaFornecedor offers the
// search window.
void TfrmGeraDistribuicaoEstoque::DBCODFORCustomDlg() { CarregaFornecedor(QString(), QString()); }

// Puts a supplier and its addresses on the panel and, when a distribution is open, into its
// header. With no distribution open only the panel changes, and BtnSugestaoClick later reads the
// supplier from it.
void TfrmGeraDistribuicaoEstoque::CarregaFornecedor(const QString& filial, const QString& codigo)
{
    // Working copies, because the search window replaces them with the key of the chosen supplier,
    // which is then opened in a second attempt. Giving up the search returns before anything on
    // screen changes.
    QString fil = filial, cod = codigo;
    if (!m_dm->AbreCliente(fil, cod)) {
        TfrmAchaPar* busca = CriaFrmAchaPar();
        if (!busca->LocalizaFornecedor(fil, cod))
            return;
        busca->ObtemPKParceiro(fil, cod);
        if (!m_dm->AbreCliente(fil, cod))
            return;
    }
    TZQuery* cli = m_dm->qrCliente;
    TZQuery* cab = m_dm->qrDistribuicao;
    Suspende s(m_suspenso);
    PoeCodigo(DBComboFILFOR, Texto(cli, "FILCLI"));
    DBCODFOR->setText(Texto(cli, "CODCLI"));
    DBNOMFOR->setText(Texto(cli, "NOMCLI"));
    const bool comCabecalho = cab->Active() && cab->State() != TZDataSetState::dsInactive && !cab->IsEmpty();
    if (comCabecalho) {
        // A header from the suggestion is already in insertion and can be written directly; a
        // loaded one is in browse and needs Edit first.
        if (cab->State() == TZDataSetState::dsBrowse)
            cab->Edit();
        cab->FieldByName(QStringLiteral("FILFOR")).SetValue(cli->FieldByName(QStringLiteral("FILCLI")).Value());
        cab->FieldByName(QStringLiteral("CODFOR")).SetValue(cli->FieldByName(QStringLiteral("CODCLI")).Value());
    }
    TZQuery* ende = m_dm->qrEnd;
    m_dm->AbreEnderecos(Texto(cli, "FILCLI"), Texto(cli, "CODCLI"));
    luEnd->clear();
    // With no address to choose from, the combo is locked and the header's address fields are left
    // alone.
    if (ende->IsEmpty()) {
        luEnd->setEnabled(false);
        return;
    }
    luEnd->setEnabled(true);
    for (ende->First(); !ende->Eof(); ende->Next())
        luEnd->addItem(Texto(ende, "ENDERECO"), Texto(ende, "CODFIL") + QLatin1Char('|') + Texto(ende, "NUMEND"));
    ende->First();
    luEnd->setCurrentIndex(0);
    if (comCabecalho) {
        // Blank header fields take the first address; filled ones are kept. The combo is then
        // pointed at the header's address and stays on the first entry if that address is not in
        // the list. The writing is done here because luEndChange is silenced.
        if (Texto(cab, "FILEND").isEmpty())
            cab->FieldByName(QStringLiteral("FILEND")).SetValue(ende->FieldByName(QStringLiteral("CODFIL")).Value());
        if (cab->FieldByName(QStringLiteral("NUMEND")).AsInteger() == 0)
            cab->FieldByName(QStringLiteral("NUMEND")).SetValue(ende->FieldByName(QStringLiteral("NUMEND")).Value());
        const int i = luEnd->findData(Texto(cab, "FILEND") + QLatin1Char('|') + Texto(cab, "NUMEND"));
        if (i >= 0)
            luEnd->setCurrentIndex(i);
    }
}

// Copies the address picked by the user into the header. It does nothing without an open
// distribution, as there is no row to receive it.
void TfrmGeraDistribuicaoEstoque::luEndChange()
{
    TZQuery* cab = m_dm->qrDistribuicao;
    if (luEnd->count() == 0 || luEnd->currentIndex() < 0 || !cab->Active() || cab->IsEmpty())
        return;
    const QStringList chave = luEnd->currentData().toString().split(QLatin1Char('|'));
    // Accepts only a key of two parts with a number other than zero. "01|3" gives FILEND 01 and
    // NUMEND 3, while "01|" is ignored because an empty text converts to 0.
    if (chave.size() != 2 || chave[1].toInt() == 0)
        return;
    if (cab->State() == TZDataSetState::dsBrowse)
        cab->Edit();
    cab->FieldByName(QStringLiteral("FILEND")).SetAsString(chave[0]);
    cab->FieldByName(QStringLiteral("NUMEND")).SetAsInteger(chave[1].toInt());
}

int TfrmGeraDistribuicaoEstoque::ProximoItem(const QString& codfil, const QString& sequen)
{
    return m_dm->ProximoItem(codfil, sequen);
}

// ------------------------------------------------------------------ keys

void TfrmGeraDistribuicaoEstoque::keyPressEvent(QKeyEvent* e)
{
    // The shortcuts follow the enabled state of their buttons, so F4 does nothing during an edit
    // and F12 nothing while idle. The handled keys end here and are not passed on.
    switch (e->key()) {
    case Qt::Key_F12:
        if (OkBtn->isEnabled())
            OkBtnClick();
        return;
    case Qt::Key_F4:
        if (btnBusca->isEnabled())
            btnBusca->click();
        return;
    case Qt::Key_Escape:
        // Escape undoes first and closes only when there is nothing to undo. Inside the MDI area
        // the subwindow is closed, since closing just this widget would not go through the frame
        // around it.
        if (BtnDesfaz->isEnabled())
            BtnDesfaz->click();
        else if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves to the next control, as Tab does; leaving the number or supplier field this
        // way also loads what was typed.
        focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

bool TfrmGeraDistribuicaoEstoque::eventFilter(QObject* objeto, QEvent* evento)
{
    return QWidget::eventFilter(objeto, evento);
}
