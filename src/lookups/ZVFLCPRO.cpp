/*
 * Builds the product search dialog and runs it either to find one product by branch and code or to
 * fill a list with ticked products. The widgets are made once, tab by tab, and LigaTiques then
 * ties each tick to the fields it enables. A search goes one way: Filtro copies the screen into
 * m_filtro, the filter is checked, MontaSql hands it to the data module, and qrDin_Produto feeds
 * the grid. MultiplaSelecao switches columns, buttons and the meaning of OK between the two modes.
 * The balance pane reads the current grid row, so it depends on that same query being open and not
 * empty. FormShow refreshes combos and captions before each use, and FormClose closes the queries
 * again.
 */
#include "ZVFLCPRO.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVFLCCLA.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFNGEREstoque.h"
#include "ZVUGradeSaldo.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Shared instance, made on first demand by CriaFrmAchaPro and set back to null by the destructor,
// so a later call builds a new one instead of returning a dead pointer.
TfrmAchaPro* frmAchaPro = nullptr;

TfrmAchaPro* CriaFrmAchaPro()
{
    // The window has no parent, so no other widget deletes it.
    if (!frmAchaPro)
        frmAchaPro = new TfrmAchaPro(nullptr, CriaDmAchaPro());
    return frmAchaPro;
}

// The lambda goes through CriaFrmAchaPro instead of calling new, so the registered window and the
// one used by callers are the same object.
static TRegistraCriacaoInicial s_registro(310, "frmAchaPro", [](QObject*) -> QObject* { return CriaFrmAchaPro(); });

namespace {
const QString Aviso = QStringLiteral("Aviso");

// Turns typed or pasted text into capitals as it changes. The line edit is also the connection's
// context object, so the handler goes away with it.
void Maiusculas(QLineEdit* e)
{
    QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString& t) {
        const QString u = t.toUpper();
        // setText below fires textChanged again. On that second pass the text is already in
        // capitals, and this return ends the recursion.
        if (u == t)
            return;
        // setText moves the cursor to the end, so the position is saved first; without this,
        // typing in the middle of a word would jump to its end after a small letter.
        const int cursor = e->cursorPosition();
        e->setText(u);
        e->setCursorPosition(cursor);
    });
}

// A maximo of 0 leaves Qt's own length limit in place. The object name matters beyond styling:
// btPesquisarClick finds the field to focus by it.
QLineEdit* edit(QWidget* pai, const char* nome, int maximo, bool maiusculas)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    if (maximo > 0)
        e->setMaxLength(maximo);
    if (maiusculas)
        Maiusculas(e);
    return e;
}

QCheckBox* caixa(QWidget* pai, const char* nome, const QString& texto)
{
    auto* c = new QCheckBox(texto, pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

QComboBox* combo(QWidget* pai, const QString& nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    return c;
}

QToolButton* botao(QWidget* pai, const char* nome, const QString& dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(QStringLiteral("..."));
    b->setToolTip(dica);
    return b;
}

// A field behind a tick: enabled in the information colour, or disabled in the
// button-face colour.
void Pinta(QWidget* w, bool habilitado)
{
    w->setEnabled(habilitado);
    QPalette p = w->palette();
    // The colours come from the application palette, not from the widget's own, which earlier
    // calls have already changed. Switching back and forth therefore gives the same two colours
    // each time.
    p.setColor(QPalette::Base, QApplication::palette().color(habilitado ? QPalette::ToolTipBase : QPalette::Button));
    w->setPalette(p);
}

// With nothing selected the answer is an invalid QVariant, which Codigo turns into an empty
// string.
QVariant Item(const QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData() : QVariant(); }
QString Codigo(const QComboBox* c) { return Item(c).toString(); }
// An empty code clears the selection. An unknown code does the same, because findData answers -1
// for it.
void EscolheCodigo(QComboBox* c, const QString& codigo) { c->setCurrentIndex(codigo.isEmpty() ? -1 : c->findData(codigo)); }

// Refills the list without losing the user's choice: the code is remembered, not the row, since
// the row may move. If the code is no longer in the domain the combo ends with no selection.
void RecarregaCombo(QComboBox* c, int dominio)
{
    const QString antes = Codigo(c);
    PreencheComboDominio(c, dominio);
    EscolheCodigo(c, antes);
}

// Runs a step and ends it quietly when it raises EAbort. Other exceptions pass through. The signal
// handlers use it so that an abort does not escape into Qt's event loop.
template <typename F>
void SemAbortar(F&& f)
{
    try {
        f();
    } catch (const EAbort&) {
    }
}

// DominioClasse1 is the first of four consecutive domains: FormShow adds the class index 0 to 3 to
// it, which reaches up to the department's 4. Inserting a value between them would break that sum.
enum : int { DominioClasse1 = 0, DominioDepartamento = 4, DominioFilial = 31, DominioLpc = 79 };
} // namespace

TfrmAchaPro::TfrmAchaPro(QWidget* pai, TdmAchaPro* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmAchaPro())
{
    setObjectName(QStringLiteral("frmAchaPro"));
    setWindowTitle(QStringLiteral("Pesquisa produtos"));
    resize(980, 620);
    // The order is a contract: LocalizaProduto reads position 0 of the chosen key as the branch
    // and position 1 as the code, and ExisteChave reads the required key the same way.
    CamposChave = {QStringLiteral("FILMAT"), QStringLiteral("CODMAT")};
    TextoNenhumaEscolha = QStringLiteral("Nenhum produto foi selecionado.");
    TipoNenhumaEscolha = 1;
    TextoVazio = QStringLiteral("Nenhum produto satisfaz a condição.");
    // The screen comes before the layout section is ever named: SecaoLayout uses the form's and
    // the grid's object names, both set in this constructor.
    MontaTela();
    Grade()->setObjectName(QStringLiteral("GridProdutos"));
    DefineConsulta(dm->qrDin_Produto);
    LimpaChaveEscolhida();
}

TfrmAchaPro::~TfrmAchaPro()
{
    // Only the shared instance clears the global; destroying a separately built dialog leaves it
    // alone.
    if (frmAchaPro == this)
        frmAchaPro = nullptr;
}

// LigaTiques has to stay last, since it connects and paints widgets that the earlier steps create.
void TfrmAchaPro::MontaTela()
{
    auto* lp = new QVBoxLayout(pnFiltros);
    lp->setContentsMargins(0, 0, 0, 0);
    pcFiltros = new QTabWidget(pnFiltros);
    pcFiltros->setObjectName(QStringLiteral("pcFiltros"));
    lp->addWidget(pcFiltros);
    MontaAbaGeral();
    MontaAbaOutros();
    MontaAbaGrade();
    MontaBotoesMarcacao();
    MontaPainelSaldo();
    LigaTiques();
}

// "&Geral"
void TfrmAchaPro::MontaAbaGeral()
{
    // Made without a parent; addTab at the end of the method hands the page to the tab widget,
    // which then owns it. The other two pages work the same way.
    tsGeral = new QWidget;
    tsGeral->setObjectName(QStringLiteral("tsGeral"));
    auto* lg = new QVBoxLayout(tsGeral);
    gbRefBas = new QGroupBox(QStringLiteral("Referência Básica"), tsGeral);
    auto* lr = new QHBoxLayout(gbRefBas);
    ckREFBAS = caixa(gbRefBas, "ckREFBAS", QStringLiteral("Código"));
    edREFBAS = edit(gbRefBas, "edREFBAS", 0, false);
    edREFBAS->setToolTip(QStringLiteral("Utilize o sinal % para indicar referência parcial"));
    lr->addWidget(ckREFBAS);
    lr->addWidget(edREFBAS);
    lg->addWidget(gbRefBas);
    // Builds one "starts with / contains" group. The group and both edits are passed as references
    // to the member pointers, so the call itself fills the members. Both edits force capitals, and
    // a maximo of 0, as for the brand, sets no limit.
    auto par = [&](QGroupBox*& g, const QString& titulo, const char* ni, const char* nc, int maximo, QLineEdit*& inicia,
                   QLineEdit*& contem) {
        g = new QGroupBox(titulo, tsGeral);
        auto* l = new QGridLayout(g);
        inicia = edit(g, ni, maximo, true);
        contem = edit(g, nc, maximo, true);
        l->addWidget(new QLabel(QStringLiteral("Inicia com"), g), 0, 0);
        l->addWidget(inicia, 0, 1);
        l->addWidget(new QLabel(QStringLiteral("Contém"), g), 1, 0);
        l->addWidget(contem, 1, 1);
        lg->addWidget(g);
    };
    par(gbNome, QStringLiteral("Nome do Produto"), "edNomeInicia", "edNomeContem", 30, edNomeInicia, edNomeContem);
    par(gbEspec, QStringLiteral("Especificação"), "edEspInicia", "edEspContem", 30, edEspInicia, edEspContem);
    par(gbMarca, QStringLiteral("Marca"), "edMarcaInicia", "edMarcaContem", 0, edMarcaInicia, edMarcaContem);
    rgSituacao = new QGroupBox(QStringLiteral("Situação"), tsGeral);
    rgSituacao->setObjectName(QStringLiteral("rgSituacao"));
    auto* ls = new QHBoxLayout(rgSituacao);
    rbTodos = new QRadioButton(QStringLiteral("Todos"), rgSituacao);
    rbTodos->setObjectName(QStringLiteral("rbTodos"));
    rbAtivos = new QRadioButton(QStringLiteral("Ativos "), rgSituacao);
    rbAtivos->setObjectName(QStringLiteral("rbAtivos"));
    rbDesativados = new QRadioButton(QStringLiteral("Desativados"), rgSituacao);
    rbDesativados->setObjectName(QStringLiteral("rbDesativados"));
    rbTodos->setChecked(true);
    ls->addWidget(rbTodos);
    ls->addWidget(rbAtivos);
    ls->addWidget(rbDesativados);
    lg->addWidget(rgSituacao);
    lg->addStretch();
    pcFiltros->addTab(tsGeral, QStringLiteral("&Geral"));
}

// "Outros &Filtros"
void TfrmAchaPro::MontaAbaOutros()
{
    tsOutros = new QWidget;
    tsOutros->setObjectName(QStringLiteral("tsOutros"));
    auto* lo = new QVBoxLayout(tsOutros);
    gbOutros = new QGroupBox(tsOutros);
    auto* lgo = new QGridLayout(gbOutros);
    int linha = 0;
    for (int i = 0; i < 4; ++i) {
        // The helper takes a fixed name, so it gets an empty one here and the numbered name
        // follows on the next line: index 0 becomes ckClass1, index 3 becomes ckClass4.
        ckClass[i] = caixa(gbOutros, "", QStringLiteral("Classe %1").arg(i + 1));
        ckClass[i]->setObjectName(QStringLiteral("ckClass%1").arg(i + 1));
        cbClass[i] = combo(gbOutros, QStringLiteral("cbClass%1").arg(i + 1));
        lgo->addWidget(ckClass[i], linha, 0);
        // linha moves on only with the last widget of a row, so tick and combo share one row. Rows
        // added below must keep to this or they will overlap.
        lgo->addWidget(cbClass[i], linha++, 1, 1, 3);
    }
    ckDepart = caixa(gbOutros, "ckDepart", QStringLiteral("Departamento"));
    cbDepart = combo(gbOutros, QStringLiteral("cbDepart"));
    lgo->addWidget(ckDepart, linha, 0);
    lgo->addWidget(cbDepart, linha++, 1, 1, 3);
    CheckBoxMarca = caixa(gbOutros, "CheckBoxMarca", QStringLiteral("Produtor"));
    edMarcaFil = combo(gbOutros, QStringLiteral("edMarcaFil"));
    ComboDlgMarca = edit(gbOutros, "ComboDlgMarca", 6, false);
    btMarca = botao(gbOutros, "btMarca", QStringLiteral("Pesquisa o produtor"));
    DBNOMMAR = new QLabel(gbOutros);
    DBNOMMAR->setObjectName(QStringLiteral("DBNOMMAR"));
    lgo->addWidget(CheckBoxMarca, linha, 0);
    lgo->addWidget(edMarcaFil, linha, 1);
    lgo->addWidget(ComboDlgMarca, linha, 2);
    lgo->addWidget(btMarca, linha++, 3);
    lgo->addWidget(DBNOMMAR, linha++, 1, 1, 3);
    ck_cla = caixa(gbOutros, "ck_cla", QStringLiteral("Classe"));
    cb_filcla = combo(gbOutros, QStringLiteral("cb_filcla"));
    cb_seqcla = edit(gbOutros, "cb_seqcla", 10, false);
    btCla = botao(gbOutros, "btCla", QStringLiteral("Pesquisa a classificação"));
    lbDescla = new QLabel(gbOutros);
    lbDescla->setObjectName(QStringLiteral("lbDescla"));
    lgo->addWidget(ck_cla, linha, 0);
    lgo->addWidget(cb_filcla, linha, 1);
    lgo->addWidget(cb_seqcla, linha, 2);
    lgo->addWidget(btCla, linha++, 3);
    lgo->addWidget(lbDescla, linha++, 1, 1, 3);
    ck_lpc = caixa(gbOutros, "ck_lpc", QStringLiteral("Prod. Controlado"));
    cb_lpc = combo(gbOutros, QStringLiteral("cb_lpc"));
    lgo->addWidget(ck_lpc, linha, 0);
    lgo->addWidget(cb_lpc, linha++, 1, 1, 3);
    lo->addWidget(gbOutros);
    ckEstoquePositivo = caixa(tsOutros, "ckEstoquePositivo", QStringLiteral("Estoque Positivo"));
    lo->addWidget(ckEstoquePositivo);
    lo->addStretch();
    pcFiltros->addTab(tsOutros, QStringLiteral("Outros &Filtros"));
}

// "&Contendo Grade Com"
void TfrmAchaPro::MontaAbaGrade()
{
    tsGrade = new QWidget;
    tsGrade->setObjectName(QStringLiteral("tsGrade"));
    auto* lc = new QVBoxLayout(tsGrade);
    // The two reference fields sit in a group that ModoReferencia does not hide, so they stay
    // reachable when the rest of this page disappears.
    auto* gbRef = new QGroupBox(QStringLiteral("Referência"), tsGrade);
    auto* lref = new QGridLayout(gbRef);
    CheckBoxRef = caixa(gbRef, "CheckBoxRef", QStringLiteral("de Grade"));
    edRefPro = edit(gbRef, "edRefPro", 30, true);
    ckREFEAN = caixa(gbRef, "ckREFEAN", QStringLiteral("de Venda"));
    edRefEan = edit(gbRef, "edRefEan", 0, false);
    lref->addWidget(CheckBoxRef, 0, 0);
    lref->addWidget(edRefPro, 0, 1);
    lref->addWidget(ckREFEAN, 1, 0);
    lref->addWidget(edRefEan, 1, 1);
    lc->addWidget(gbRef);
    gbPalavras = new QGroupBox(QStringLiteral("Palavras"), tsGrade);
    auto* lpa = new QHBoxLayout(gbPalavras);
    edPalavras = edit(gbPalavras, "edPalavras", 30, true);
    ckGrafia = caixa(gbPalavras, "ckGrafia", QStringLiteral("Ignora grafia"));
    ckGrafia->setChecked(true);
    lpa->addWidget(edPalavras);
    lpa->addWidget(ckGrafia);
    lc->addWidget(gbPalavras);
    gbGrade = new QGroupBox(QStringLiteral("Grade"), tsGrade);
    auto* lgr = new QGridLayout(gbGrade);
    edDivisao = edit(gbGrade, "edDivisao", 10, true);
    edSubdivisao = edit(gbGrade, "edSubdivisao", 10, true);
    lgr->addWidget(new QLabel(QStringLiteral("Divisão"), gbGrade), 0, 0);
    lgr->addWidget(edDivisao, 0, 1);
    lgr->addWidget(new QLabel(QStringLiteral("Subdivisão"), gbGrade), 1, 0);
    lgr->addWidget(edSubdivisao, 1, 1);
    lc->addWidget(gbGrade);
    gbFornecedor = new QGroupBox(QStringLiteral("Fornecedor"), tsGrade);
    auto* lf = new QGridLayout(gbFornecedor);
    ckFornecedor = caixa(gbFornecedor, "ckFornecedor", QStringLiteral("Código"));
    cbFilFor = combo(gbFornecedor, QStringLiteral("cbFilFor"));
    edCodFor = edit(gbFornecedor, "edCodFor", 6, false);
    btFor = botao(gbFornecedor, "btFor", QStringLiteral("Pesquisa o fornecedor"));
    DBNOMCLI = new QLabel(gbFornecedor);
    DBNOMCLI->setObjectName(QStringLiteral("DBNOMCLI"));
    DBULTNOM = new QLabel(gbFornecedor);
    DBULTNOM->setObjectName(QStringLiteral("DBULTNOM"));
    lf->addWidget(ckFornecedor, 0, 0);
    lf->addWidget(cbFilFor, 0, 1);
    lf->addWidget(edCodFor, 0, 2);
    lf->addWidget(btFor, 0, 3);
    lf->addWidget(new QLabel(QStringLiteral("Nome/Razão Social"), gbFornecedor), 1, 0);
    lf->addWidget(DBNOMCLI, 1, 1, 1, 3);
    lf->addWidget(new QLabel(QStringLiteral("Sobrenome/Nome Fantasia"), gbFornecedor), 2, 0);
    lf->addWidget(DBULTNOM, 2, 1, 1, 3);
    lc->addWidget(gbFornecedor);
    lc->addStretch();
    pcFiltros->addTab(tsGrade, QStringLiteral("&Contendo Grade Com"));
}

// Tick buttons of the ticking mode.
void TfrmAchaPro::MontaBotoesMarcacao()
{
    bt_MarcaTodos = botao(this, "bt_MarcaTodos", QStringLiteral("Marca todos os produtos."));
    bt_MarcaTodos->setText(QStringLiteral("+"));
    bt_DesmarcaTodos = botao(this, "bt_DesmarcaTodos", QStringLiteral("Desmarca todos os produtos selecionados."));
    bt_DesmarcaTodos->setText(QStringLiteral("-"));
    bt_InvSelecao = botao(this, "bt_InvSelecao", QStringLiteral("Inverte a seleção dos produtos."));
    bt_InvSelecao->setText(QStringLiteral("*"));
    // Hidden from the start; btPesquisarClick shows them after a search in ticking mode and hides
    // them after one in single selection.
    for (QToolButton* b : {bt_MarcaTodos, bt_DesmarcaTodos, bt_InvSelecao}) {
        BarraBotoes->addWidget(b);
        b->setVisible(false);
    }
    bt_MostraSaldo = botao(this, "bt_MostraSaldo", QStringLiteral("Mostra Saldo de Estoque."));
    bt_MostraSaldo->setText(QStringLiteral("Saldo"));
    bt_MostraSaldo->setCheckable(true);
    // The balance needs a current product, so the button stays disabled until a search has found
    // rows.
    bt_MostraSaldo->setEnabled(false);
    BarraBotoes->addWidget(bt_MostraSaldo);
    // clicked fires for user action only, unlike toggled, so the setChecked calls in
    // bt_MostraSaldoClick and FormClose do not call the handler again.
    connect(bt_MostraSaldo, &QToolButton::clicked, this, [this] { bt_MostraSaldoClick(); });
}

// The balance pane under the grid, hidden until the button shows it.
void TfrmAchaPro::MontaPainelSaldo()
{
    sp_Saldo = new QSplitter(Qt::Vertical);
    sp_Saldo->setObjectName(QStringLiteral("sp_Saldo"));
    // The new vertical splitter takes position 1 of the form's splitter, and the grid then goes in
    // as its upper part. Adding the grid first also makes it index 0, the one given the stretch
    // below.
    Splitter->replaceWidget(1, sp_Saldo);
    sp_Saldo->addWidget(Grade());
    pn_Saldo = new QWidget(sp_Saldo);
    pn_Saldo->setObjectName(QStringLiteral("pn_Saldo"));
    auto* lsal = new QVBoxLayout(pn_Saldo);
    lsal->setContentsMargins(0, 0, 0, 0);
    gd_Saldo = new TGradeSaldo(pn_Saldo);
    gd_Saldo->setObjectName(QStringLiteral("gd_Saldo"));
    gd_Saldo->ReadOnly = true;
    gd_Saldo->Editing = false;
    // The pane is bound to its query once, here; later calls to MostraSaldo only change what that
    // query holds.
    gd_Saldo->SetDataSet(dm->qr_SaldoEstoque);
    lsal->addWidget(gd_Saldo);
    sp_Saldo->addWidget(pn_Saldo);
    sp_Saldo->setStretchFactor(0, 1);
    pn_Saldo->hide();
}

// The tick buttons, the ticks and the controls they enable.
void TfrmAchaPro::LigaTiques()
{
    connect(bt_MarcaTodos, &QToolButton::clicked, this, [this] { bt_MarcaTodosClick(); });
    connect(bt_DesmarcaTodos, &QToolButton::clicked, this, [this] { bt_DesmarcaTodosClick(); });
    connect(bt_InvSelecao, &QToolButton::clicked, this, [this] { bt_InvSelecaoClick(); });

    // Ticks and the controls they enable.
    auto liga = [this](QCheckBox* c, QList<QWidget*> controles, QComboBox* limpa = nullptr) {
        // Captures by value because the connection keeps using the lambda after liga has returned.
        auto aplica = [controles, limpa](bool m) {
            for (QWidget* w : controles)
                Pinta(w, m);
            if (!m && limpa)
                limpa->setCurrentIndex(-1);
        };
        // toggled fires only on a change, so the unticked starting state has to be applied by
        // hand, or the fields would start enabled.
        aplica(false);
        connect(c, &QCheckBox::toggled, this, aplica);
    };
    liga(ckREFBAS, {edREFBAS});
    for (int i = 0; i < 4; ++i)
        liga(ckClass[i], {cbClass[i]}, cbClass[i]);
    liga(ckDepart, {cbDepart}, cbDepart);
    liga(CheckBoxMarca, {edMarcaFil, ComboDlgMarca, btMarca});
    liga(ck_cla, {cb_filcla, cb_seqcla, btCla});
    liga(ck_lpc, {cb_lpc});
    liga(CheckBoxRef, {edRefPro});
    liga(ckREFEAN, {edRefEan});
    liga(ckFornecedor, {cbFilFor, edCodFor, btFor});
    // The two reference ticks exclude each other, though both may be off. Clearing the other one
    // fires its own handler with m false, which clears nothing, so the two do not loop.
    // ModoReferencia runs twice then, but sees a tick set both times and the groups do not
    // flicker.
    connect(CheckBoxRef, &QCheckBox::toggled, this, [this](bool m) {
        if (m)
            ckREFEAN->setChecked(false);
        ModoReferencia();
    });
    connect(ckREFEAN, &QCheckBox::toggled, this, [this](bool m) {
        if (m)
            CheckBoxRef->setChecked(false);
        ModoReferencia();
    });
    // editingFinished comes on Enter as well as on leaving the field, so the lookup runs in both
    // cases.
    connect(ComboDlgMarca, &QLineEdit::editingFinished, this, [this] { SemAbortar([this] { ComboDlgMarcaExit(); }); });
    connect(btMarca, &QToolButton::clicked, this, [this] { SemAbortar([this] { ComboDlgMarcaCustomDlg(); }); });
    connect(edCodFor, &QLineEdit::editingFinished, this, [this] { SemAbortar([this] { edCodForExit(); }); });
    connect(btFor, &QToolButton::clicked, this, [this] { SemAbortar([this] { edCodForCustomDlg(); }); });
    connect(cb_seqcla, &QLineEdit::editingFinished, this, [this] { SemAbortar([this] { cb_seqclaExit(); }); });
    connect(btCla, &QToolButton::clicked, this, [this] { SemAbortar([this] { cb_seqclaCustomDlg(); }); });
}

// Searching by grade or sale reference hides the other criteria groups, and they return when both
// ticks are off. Hiding changes no value: Filtro still reads the hidden controls, so the data
// module receives them together with the reference flags. The positive-stock tick lies outside
// these groups and stays visible.
void TfrmAchaPro::ModoReferencia()
{
    const bool ref = CheckBoxRef->isChecked() || ckREFEAN->isChecked();
    for (QWidget* w : QList<QWidget*>{rgSituacao, gbMarca, gbEspec, gbNome, gbRefBas, gbOutros, gbFornecedor, gbGrade, gbPalavras})
        w->setVisible(!ref);
}

// ------------------------------------------------------------------ entries

bool TfrmAchaPro::LocalizaProduto(QString& filial, QString& codigo, bool excluiServicos, bool somenteServicos)
{
    // Kept in members because the search runs later, from inside the dialog, where Filtro copies
    // them into the filter.
    m_excluiServicos = excluiServicos;
    m_somenteServicos = somenteServicos;
    // A key that already exists is accepted at once and the dialog is not shown; filial and codigo
    // stay as the caller passed them.
    if (ExisteProduto(filial, codigo))
        return true;
    // A failure to prepare the filters is not reported as false, which stands for a dialog closed
    // without OK. It raises EAbort after the message, so callers must be ready for the exception.
    if (!dm->AbreFiltros()) {
        MostraMensagem(QStringLiteral("Não foi possível preparar os filtros."), Aviso, 1);
        throw EAbort();
    }
    // Clears the key of an earlier use, so it cannot be taken for this one's answer.
    LimpaChaveEscolhida();
    if (ExibeDialogo() != QDialog::Accepted)
        return false;
    // The caller's variables are written only after OK. A missing key part gives an empty string.
    filial = ChaveEscolhida().value(0);
    codigo = ChaveEscolhida().value(1);
    return true;
}

bool TfrmAchaPro::ExisteProduto(const QString& filial, const QString& codigo)
{
    return dm->ExisteProduto(filial, codigo);
}

bool TfrmAchaPro::SelecionaProdutos(QStringList& lista)
{
    // Copy of the caller's list, needed to undo what Seleciona does to it when OK came without a
    // result.
    const QStringList antes = lista;
    m_okSemResultado = false;
    // The callback names what goes into the list for a product: its basic reference, REFBAS, not
    // the branch and code key.
    const bool r = Seleciona(lista, [](TZQuery& q) { return q.FieldByName(QStringLiteral("REFBAS")).AsString(); });
    // btOKClick sets the flag when OK was accepted in ticking mode without any rows to read ticks
    // from. The answer is still true, but the list goes back to what it was.
    if (r && m_okSemResultado)
        lista = antes;
    // Closed only after Seleciona has returned, since the callback reads fields of this query.
    dm->qrDin_Produto->Close();
    return r;
}

bool TfrmAchaPro::ExisteChave() { return dm->ExisteProduto(ChaveRequerida().value(0), ChaveRequerida().value(1)); }

// ------------------------------------------------------------------ search

TFiltroProduto TfrmAchaPro::Filtro() const
{
    // Takes a plain copy of the screen, so the checks and the SQL need no widgets. Values are
    // copied even where their tick is off; the flag beside them tells whether they count.
    TFiltroProduto f;
    f.refBasica = ckREFBAS->isChecked();
    f.refBas = edREFBAS->text();
    f.nomeInicia = edNomeInicia->text();
    f.nomeContem = edNomeContem->text();
    f.espInicia = edEspInicia->text();
    f.espContem = edEspContem->text();
    f.marcaInicia = edMarcaInicia->text();
    f.marcaContem = edMarcaContem->text();
    // 1 is active, 2 is inactive and 0 is both.
    f.situacao = rbAtivos->isChecked() ? 1 : rbDesativados->isChecked() ? 2 : 0;
    for (int i = 0; i < 4; ++i) {
        f.classeMarcada[i] = ckClass[i]->isChecked();
        // Invalid when no class is selected, so a ticked class without a choice can be told from a
        // chosen code.
        f.classe[i] = Item(cbClass[i]);
        // Caption stored by FormShow; empty when the configuration has none, even though the tick
        // then shows "Classe 1" to "Classe 4".
        f.legendaClasse[i] = ckClass[i]->property("legenda").toString();
    }
    f.departamentoMarcado = ckDepart->isChecked();
    f.departamento = Item(cbDepart);
    f.produtor = CheckBoxMarca->isChecked();
    f.filProdutor = Codigo(edMarcaFil);
    f.codProdutor = ComboDlgMarca->text();
    f.classificacao = ck_cla->isChecked();
    f.filClassificacao = Codigo(cb_filcla);
    f.seqClassificacao = cb_seqcla->text();
    f.controlado = ck_lpc->isChecked();
    f.lpc = Item(cb_lpc);
    f.estoquePositivo = ckEstoquePositivo->isChecked();
    f.refGrade = CheckBoxRef->isChecked();
    f.refPro = edRefPro->text();
    f.refVenda = ckREFEAN->isChecked();
    f.codEan = edRefEan->text();
    f.palavras = edPalavras->text();
    f.ignoraGrafia = ckGrafia->isChecked();
    f.divisao = edDivisao->text();
    f.subdivisao = edSubdivisao->text();
    f.fornecedor = ckFornecedor->isChecked();
    f.filFornecedor = Codigo(cbFilFor);
    f.codFornecedor = edCodFor->text();
    f.excluiServicos = m_excluiServicos;
    f.somenteServicos = m_somenteServicos;
    f.filialAtual = FilialAtual;
    return f;
}

void TfrmAchaPro::btPesquisarClick()
{
    // One snapshot serves the check, the slow-search question and MontaSql, so the query is built
    // from exactly the values that were checked.
    m_filtro = Filtro();
    const TVerificacaoProduto v = VerificaFiltrosProduto(m_filtro);
    if (!v.Ok()) {
        // The check names a page and a field. The page must be brought forward before the focus is
        // set, as a field on a hidden tab cannot show it. Any page name other than the first two
        // leads to the grade tab, and an empty one leaves the tab as it is.
        MostraMensagem(v.mensagem, Aviso, 1);
        if (v.pagina == QLatin1String("Geral"))
            pcFiltros->setCurrentWidget(tsGeral);
        else if (v.pagina == QLatin1String("Outros Filtros"))
            pcFiltros->setCurrentWidget(tsOutros);
        else if (!v.pagina.isEmpty())
            pcFiltros->setCurrentWidget(tsGrade);
        // Looks the field up by object name, so renaming a widget also means changing the name the
        // check reports. An unknown name just sets no focus.
        if (QWidget* foco = v.foco.isEmpty() ? nullptr : findChild<QWidget*>(v.foco))
            foco->setFocus();
        return;
    }
    if (BuscaDemoradaProduto(m_filtro) &&
        MostraMensagem(QStringLiteral("Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"),
                       QStringLiteral("Pesquisa de produto"), 3) != idYes)
        return;
    // The question comes before this point, so declining it leaves the previous result and its
    // columns as they were.
    MontaSql();
    ConfiguraColunas();
    TZQuery* q = dm->qrDin_Produto;
    // The grid stays disabled until rows are known to exist; an empty result returns early and
    // leaves it so.
    Grade()->setEnabled(false);
    q->Open();
    // A key chosen in the previous result must not survive into this one, or OK could answer a
    // product that is no longer listed.
    LimpaChaveEscolhida();
    const bool multipla = MultiplaSelecao();
    for (QToolButton* b : {bt_MarcaTodos, bt_DesmarcaTodos, bt_InvSelecao})
        b->setVisible(multipla);
    Grade()->SetColunasFixas(multipla ? 0 : 3);
    // In ticking mode every field but the tick is made read-only. AjustaNomeBanco brings the
    // constant to the spelling the database uses for field names; without it the comparison could
    // miss and lock the tick too.
    if (multipla)
        for (int i = 0; i < q->FieldCount(); ++i) {
            TZField& campo = q->Fields(i);
            campo.ReadOnly = campo.FieldName() != AjustaNomeBanco(CampoMarcacao);
        }
    if (q->IsEmpty()) {
        q->Close();
        MostraMensagem(TextoVazio, Aviso, 1);
        return;
    }
    Grade()->setEnabled(true);
    if (Grade()->IniAttributes.Enabled) {
        // A user may follow another user's layout: when the data module names a model, its alias
        // picks the section, otherwise the user's own does. The name must be set before
        // LoadFromIniFile reads it.
        const QString modelo = dm->ApelidoModelo(ApelidoUsuario, FilialUsuario, CodigoUsuario);
        Grade()->IniAttributes.SectionName = SecaoLayout(modelo.isEmpty() ? ApelidoUsuario : modelo);
        Grade()->LoadFromIniFile();
    }
    Grade()->setFocus();
    // Goes to the first row only when there is no current one, so an existing position is kept.
    if (!Grade()->currentIndex().isValid() && Grade()->model())
        Grade()->setCurrentIndex(Grade()->model()->index(0, 0));
    bt_MostraSaldo->setEnabled(true);
    GradeAlterada();
}

void TfrmAchaPro::MontaSql() { dm->MontaPesquisa(m_filtro); }

void TfrmAchaPro::ConfiguraColunas()
{
    // Each entry holds field, width, caption and a T or F flag, parted by tabs. The tick column is
    // put first and only in ticking mode, which is why SecaoLayout keeps a separate layout for
    // each mode.
    QStringList colunas;
    if (MultiplaSelecao())
        colunas << QStringLiteral("VIRTUAL\t10\tSelecionar\tF");
    colunas << QStringLiteral("FILMAT\t3\tFilial\tT") << QStringLiteral("CODMAT\t5\tCódigo\tT")
            << QStringLiteral("SIGNAT\t2\t\tT") << QStringLiteral("DESMAT\t30\tDescrição\tT")
            << QStringLiteral("MARCA\t30\tMarca\tT") << QStringLiteral("ESPMAT\t30\tEspecificação\tT")
            << QStringLiteral("NOMGRA\t20\tGrade\tT") << QStringLiteral("NOMCLI\t64\tProdutor\tT")
            << QStringLiteral("ULTNOM\t30\tNome Fantasia\tT") << QStringLiteral("CODEAN\t30\tReferência da venda\tT");
    Grade()->SetSelected(colunas);
    // The status picture: 9 for an inactive product (negative SIGNAT), 50 otherwise.
    Grade()->DefineColunaSituacao(AjustaNomeBanco(QStringLiteral("SIGNAT")));
}

// Names the saved layout by form, grid, user and mode. For alias ANA in single selection it gives
// "_frmAchaProGridProdutosANAFalse". Changing either object name would cut users off from the
// layouts they have saved.
QString TfrmAchaPro::SecaoLayout(const QString& apelido) const
{
    return QLatin1Char('_') + objectName() + Grade()->objectName() + apelido +
           (MultiplaSelecao() ? QStringLiteral("True") : QStringLiteral("False"));
}

// Sets the tick on all rows of the result: modo 1 ticks each one, 2 inverts, any other value
// unticks. With 2, a "T" becomes "F", and anything else, an empty value included, becomes "T".
void TfrmAchaPro::MarcaLinhas(int modo)
{
    TZQuery* q = dm->qrDin_Produto;
    if (!q->Active() || q->IsEmpty())
        return;
    // Ends a row edit still in progress before the loop starts moving through the rows.
    q->CheckBrowseMode();
    q->DisableControls();
    // The loop leaves the query at its end, so the user's row is saved here and restored after it.
    // Controls are released only then, so the grid does not follow the walk.
    const TZBookmark marca = q->GetBookmark();
    for (q->First(); !q->Eof(); q->Next()) {
        TZField& f = q->FieldByName(CampoMarcacao);
        const bool marcada = modo == 1 || (modo == 2 && f.AsString() != QLatin1String("T"));
        q->Edit();
        f.SetAsString(marcada ? QStringLiteral("T") : QStringLiteral("F"));
        q->Post();
    }
    q->GotoBookmark(marca);
    q->EnableControls();
}

// In ticking mode with rows on screen the base class decides. Otherwise the chosen key must be
// valid, or the message appears and the dialog stays open.
void TfrmAchaPro::btOKClick()
{
    TZQuery* q = dm->qrDin_Produto;
    m_okSemResultado = false;
    if (MultiplaSelecao() && q->Active() && !q->IsEmpty()) {
        TfrmAchaBase::btOKClick();
        return;
    }
    // Single selection, or ticking mode without a result: the chosen key decides.
    if (!ValidaEscolha()) {
        MostraMensagem(TextoNenhumaEscolha, Aviso, 1);
        return;
    }
    // Tells SelecionaProdutos that OK was accepted without rows to collect; in single selection it
    // stays false.
    m_okSemResultado = MultiplaSelecao();
    accept();
}

// Runs as the grid moves to another row. The balance is queried only while its pane is visible,
// which spares a lookup per row when it is hidden.
void TfrmAchaPro::LinhaAlterada()
{
    // The chosen key follows the row in single selection only.
    if (MultiplaSelecao())
        LimpaChaveEscolhida();
    if (pn_Saldo->isVisible())
        MostraSaldo();
}

// The balance is kept by reference, so the row's branch and code are first turned into one.
// Without an open result it returns and the pane keeps what it had.
void TfrmAchaPro::MostraSaldo()
{
    TZQuery* q = dm->qrDin_Produto;
    if (!q->Active() || q->IsEmpty())
        return;
    const QString referencia = dm->ReferenciaProduto(q->FieldByName(QStringLiteral("FILMAT")).AsString(),
                                                     q->FieldByName(QStringLiteral("CODMAT")).AsString());
    MostraSaldoReferencia(dm->qr_SaldoEstoque, gd_Saldo, referencia);
}

void TfrmAchaPro::bt_MostraSaldoClick()
{
    // The pane's real state decides, not the button's, which Qt has already flipped by the time
    // clicked arrives. setChecked then brings the two into line.
    const bool mostra = !pn_Saldo->isVisible();
    pn_Saldo->setVisible(mostra);
    bt_MostraSaldo->setChecked(mostra);
    if (mostra)
        MostraSaldo();
}

// In ticking mode the row's tick is flipped first and OK follows at once, so double-clicking a row
// that is already ticked removes it before the dialog confirms.
void TfrmAchaPro::GradeDuploClique()
{
    if (MultiplaSelecao())
        AlternaMarcacao();
    btOKClick();
}

// ------------------------------------------------------------------ producer, supplier, classification

void TfrmAchaPro::BuscaProdutor(const QString& filial, const QString& codigo)
{
    // Local copies, because LocalizaProdutor writes the key it found into its arguments. If it
    // answers false, branch, code and name on screen stay as they were.
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaProdutor(fil, cod))
        return;
    EscolheCodigo(edMarcaFil, fil);
    ComboDlgMarca->setText(cod);
    dm->AbreMarca(fil, cod);
    DBNOMMAR->setText(dm->Marca->IsEmpty() ? QString() : dm->Marca->FieldByName(QStringLiteral("NOMCLI")).AsString());
}

void TfrmAchaPro::ComboDlgMarcaExit()
{
    if (ComboDlgMarca->text().trimmed().isEmpty())
        return;
    // Codes are compared at a fixed width of six, filled with spaces on the left: "123" is looked
    // up as three spaces and "123".
    BuscaProdutor(Codigo(edMarcaFil), PreencheEsquerda(ComboDlgMarca->text().trimmed(), QLatin1Char(' '), 6));
}

// Starts from an empty key, so what is typed in the fields has no part in this lookup.
void TfrmAchaPro::ComboDlgMarcaCustomDlg() { BuscaProdutor(QString(), QString()); }

void TfrmAchaPro::BuscaFornecedor(const QString& filial, const QString& codigo)
{
    QString fil = filial, cod = codigo;
    // Unlike the producer, a supplier that is not confirmed has its typed code removed, so the
    // filter cannot run with it.
    if (!CriaFrmAchaPar()->LocalizaFornecedor(fil, cod)) {
        edCodFor->clear();
        return;
    }
    EscolheCodigo(cbFilFor, fil);
    edCodFor->setText(cod);
    dm->AbreFornecedor(fil, cod);
    // A key that the lookup accepted but the supplier query does not return also clears both
    // names, so no earlier supplier's name stays beside an empty code.
    if (dm->Fornecedor->IsEmpty()) {
        edCodFor->clear();
        DBNOMCLI->clear();
        DBULTNOM->clear();
        return;
    }
    DBNOMCLI->setText(dm->Fornecedor->FieldByName(QStringLiteral("NOMCLI")).AsString());
    DBULTNOM->setText(dm->Fornecedor->FieldByName(QStringLiteral("ULTNOM")).AsString());
}

void TfrmAchaPro::edCodForExit()
{
    if (edCodFor->text().trimmed().isEmpty())
        return;
    // The padded code is written back first, so the field shows the same text that is looked up.
    edCodFor->setText(PreencheEsquerda(edCodFor->text().trimmed(), QLatin1Char(' '), 6));
    BuscaFornecedor(Codigo(cbFilFor), edCodFor->text());
}

void TfrmAchaPro::edCodForCustomDlg() { BuscaFornecedor(QString(), QString()); }

void TfrmAchaPro::BuscaClassificacao(const QString& filial, const QString& sequencia)
{
    QString fil = filial, seq = sequencia;
    CriaFrmlccla()->LocalizaClassificacao(fil, seq);
    EscolheCodigo(cb_filcla, fil);
    // Sequences are ten wide: "12" becomes eight spaces and "12". An empty one is left alone,
    // since padding it would turn "nothing chosen" into ten spaces. The description is then read
    // with the text of the field, that is, in padded form.
    cb_seqcla->setText(seq.trimmed().isEmpty() ? seq : PreencheEsquerda(seq, QLatin1Char(' '), 10));
    lbDescla->setText(dm->DescricaoClassificacao(fil, cb_seqcla->text()));
}

void TfrmAchaPro::cb_seqclaExit()
{
    // Leaving the field empty does no lookup, so the user can pass through it without a dialog.
    if (cb_seqcla->text().trimmed().isEmpty())
        return;
    BuscaClassificacao(Codigo(cb_filcla), PreencheEsquerda(cb_seqcla->text(), QLatin1Char(' '), 10));
}

void TfrmAchaPro::cb_seqclaCustomDlg() { BuscaClassificacao(QString(), QString()); }

// ------------------------------------------------------------------ show and close

void TfrmAchaPro::FormShow()
{
    TfrmAchaBase::FormShow();
    edNomeInicia->setFocus();
    RecarregaCombo(edMarcaFil, DominioFilial);
    RecarregaCombo(cb_filcla, DominioFilial);
    RecarregaCombo(cbFilFor, DominioFilial);
    RecarregaCombo(cbDepart, DominioDepartamento);
    for (int i = 0; i < 4; ++i)
        RecarregaCombo(cbClass[i], DominioClasse1 + i);
    RecarregaCombo(cb_lpc, DominioLpc);
    rbTodos->setChecked(true);
    ck_cla->setText(dm->NomeClassificacao());
    // The class captions of the configuration.
    if (!dm->CFG->Active())
        SemAbortar([this] { dm->CFG->Open(); });
    // The first four fields of the configuration are read by position, so their order in that
    // query must match the classes. If it could not be opened or is empty, the captions fall back
    // to "Classe 1" to "Classe 4".
    for (int i = 0; i < 4; ++i) {
        const QString legenda =
            dm->CFG->Active() && !dm->CFG->IsEmpty() ? dm->CFG->Fields(i).AsString().trimmed() : QString();
        // The configured caption is stored apart from the visible text, so Filtro can pass on an
        // empty one when the tick shows only the default.
        ckClass[i]->setProperty("legenda", legenda);
        ckClass[i]->setText(legenda.isEmpty() ? QStringLiteral("Classe %1").arg(i + 1) : legenda);
    }
    // Provisional name built from the user's own alias; a search that finds rows replaces it when
    // a model layout applies.
    Grade()->IniAttributes.SectionName = SecaoLayout(ApelidoUsuario);
    bt_MostraSaldo->setEnabled(false);
}

void TfrmAchaPro::FormClose()
{
    TfrmAchaBase::FormClose();
    // Closing CFG here makes the next FormShow open it again and so pick up changed captions.
    dm->CFG->Close();
    dm->Marca->Close();
    dm->Fornecedor->Close();
    dm->qrDin_Produto->Close();
    dm->qr_SaldoEstoque->Close();
    // The pane and its button are reset together, so the next showing starts without a balance and
    // the first click opens it.
    pn_Saldo->hide();
    bt_MostraSaldo->setChecked(false);
}
