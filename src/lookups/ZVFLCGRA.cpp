/*
 * Runs the search dialog for grid items ("itens de grade") and hands back the reference (REFPRO)
 * of the chosen one, or a list of references in multiple selection. An entry method first sets the
 * service restrictions, then opens the dialog; the search button turns the panel into one
 * TFiltroGrade, has it checked, builds the query from it and opens dm->qrDin_Grade, on which the
 * grid, the balance and lot panels and OK all work. The form is normally one shared instance and
 * its result may stay open between calls, so the entries, FormShow and FormClose must reset
 * whatever should not carry over. Event handlers that may raise the silent EAbort run inside
 * SemAbortar.
 */
#include "ZVFLCGRA.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDDOMIN.h"
#include "ZVFLCCLA.h"
#include "ZVFLCPAR.h"
#include "ZVFLOTPSQ.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFNGEREstoque.h"
#include "ZVUFiltroTexto.h"
#include "ZVUGradeSaldo.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"
#include "zvflcsim.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Holds the shared instance: filled by CriaFrmAchaGra() and set back to null by the destructor of
// that same instance.
TfrmAchaGra* frmAchaGra = nullptr;

// Builds the dialog on the first call and returns the same object afterwards, so ticks, typed
// texts and an open result survive from one caller to the next. If the dialog was destroyed in
// between, the pointer is null again and a new one is built.
TfrmAchaGra* CriaFrmAchaGra()
{
    if (!frmAchaGra)
        frmAchaGra = new TfrmAchaGra(nullptr, CriaDmAchaGra());
    return frmAchaGra;
}

// Runs during static initialisation, before a QApplication can exist, so it passes a function that
// creates the dialog and not the dialog itself: a QWidget may only be constructed once the
// application object is there.
static TRegistraCriacaoInicial s_registro(320, "frmAchaGra", [](QObject*) -> QObject* { return CriaFrmAchaGra(); });

namespace {
const QString Titulo = QStringLiteral("Pesquisa grade");

// An edit whose text is kept in upper case as it is typed.
void Maiusculas(QLineEdit* e)
{
    // setText() fires textChanged again from inside this handler. The nested call receives text
    // that is already in upper case, finds u == t and returns, which ends the recursion.
    QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString& t) {
        const QString u = t.toUpper();
        if (u == t)
            return;
        // setText() moves the cursor to the end, so its place is saved and put back. Typing "x"
        // between the letters of "AB" gives "AxB" with the cursor at 2; without this the next
        // letter would land after the B.
        const int cursor = e->cursorPosition();
        e->setText(u);
        e->setCursorPosition(cursor);
    });
}

// A field behind a tick: enabled in the window colour (or the information colour), or
// disabled in the button-face colour.
void Pinta(QWidget* w, bool habilitado, QPalette::ColorRole cor = QPalette::Base)
{
    // The colour goes into the Base role, the one an edit paints its background with; cor only
    // selects which application colour is copied there. A disabled field ignores cor and takes the
    // button colour.
    w->setEnabled(habilitado);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, habilitado ? QApplication::palette().color(cor) : QApplication::palette().color(QPalette::Button));
    w->setPalette(p);
}

// Yields the data stored with the item, not the text shown. With no item chosen the result is an
// empty string, which EscolheCodigo turns back into "no choice".
QString Codigo(const QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData().toString() : QString(); }

// findData() gives -1 for a code that is not in the list, so an unknown code leaves the combo
// without a choice, just as an empty one does.
void EscolheCodigo(QComboBox* c, const QString& codigo) { c->setCurrentIndex(codigo.isEmpty() ? -1 : c->findData(codigo)); }

// Refills a combo from its domain keeping the item chosen before.
void RecarregaCombo(QComboBox* c, int dominio)
{
    // The code is read before the refill and searched again afterwards, because the same item may
    // come back at another index. If the domain no longer has it, the combo ends without a choice.
    const QString antes = Codigo(c);
    PreencheComboDominio(c, dominio);
    EscolheCodigo(c, antes);
}

// The silent abort unwinds an event handler; the program's error handling ignores it.
template <typename F>
void SemAbortar(F&& f)
{
    // Only EAbort ends here. Any other exception passes through to whoever called, so real errors
    // are not hidden by this wrapper.
    try {
        f();
    } catch (const EAbort&) {
    }
}
} // namespace

// The order of the steps matters: dm is set before the body because MontaTela binds the price
// edits and the balance grid to its queries, and LigaEventos comes after MontaTela because it
// connects, and partly finds by name, the controls created there.
TfrmAchaGra::TfrmAchaGra(QWidget* pai, TdmAchaGra* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmAchaGra())
{
    setObjectName(QStringLiteral("frmAchaGra"));
    setWindowTitle(Titulo);
    resize(980, 620);
    // The key has a single field, which is why btSimilarClick can set the choice with a list of
    // one value.
    CamposChave = {QStringLiteral("REFPRO")};
    TextoNenhumaEscolha = QStringLiteral("Nenhum item de grade foi selecionado");
    TextoVazio = QStringLiteral("Nenhum item de grade satisfaz a condição");
    RolagemLateral = true;
    MontaTela();
    Grade()->setObjectName(QStringLiteral("GridItens"));
    DefineConsulta(dm->qrDin_Grade);
    LigaEventos();
    LimpaChaveEscolhida();
}

TfrmAchaGra::~TfrmAchaGra()
{
    // The global pointer is cleared only when it refers to this object. A second instance, created
    // with its own parent, can be destroyed without making the shared one unreachable.
    if (frmAchaGra == this)
        frmAchaGra = nullptr;
}

// ------------------------------------------------------------------ layout

void TfrmAchaGra::MontaTela()
{
    pnFiltros->setObjectName(QStringLiteral("pnlEsq"));
    pnFiltros->setFixedWidth(350);
    pnFiltros->setMinimumHeight(340);
    btOK->setObjectName(QStringLiteral("btOk"));
    btOK->setText(QStringLiteral("   O&K"));
    btOK->setToolTip(QStringLiteral("Escolhe o item de grade. Via teclado use F12"));
    btPesquisar->setToolTip(QStringLiteral("Localiza itens de grade conforme os dados informados. Via teclado use F4."));
    auto botao = [this](QWidget* pai, const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QToolButton(pai);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setToolTip(dica);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    btSimilar = botao(this, "btSimilar", QStringLiteral("&Similar"),
                      QStringLiteral("Localiza itens de grade que sejam similares ao selecionado. Via teclado use F6."));
    btCancelar = botao(this, "btCancelar", QStringLiteral("&Cancelar"), QStringLiteral("Cancela as alterações. Via teclado use Esc."));
    // Both start disabled because they need a result: LinhaAlterada enables btSimilar when there
    // is a row in single selection, and btPesquisarClick enables btCancelar once the query is
    // open.
    btSimilar->setEnabled(false);
    btCancelar->setEnabled(false);

    auto* lp = new QVBoxLayout(pnFiltros);
    lp->setContentsMargins(0, 0, 0, 0);
    Fichario = new QTabWidget(pnFiltros);
    Fichario->setObjectName(QStringLiteral("Fichario"));
    lp->addWidget(Fichario, 1);
    MontaGeral();
    MontaOutros();
    auto* gOrdem = new QGroupBox(QStringLiteral("Ordenar por:"), pnFiltros);
    gOrdem->setObjectName(QStringLiteral("gbOrdenar"));
    auto* lo = new QVBoxLayout(gOrdem);
    dbOrdenar = new QComboBox(gOrdem);
    dbOrdenar->setObjectName(QStringLiteral("dbOrdenar"));
    dbOrdenar->addItems(OrdensGrade());
    // The index itself is the value used: Filtro() passes it on as ordem and SalvaIni stores it as
    // "Ordena". Changing the sequence of OrdensGrade() therefore changes what an index already
    // saved in the ini file selects.
    dbOrdenar->setCurrentIndex(0);
    lo->addWidget(dbOrdenar);
    lp->addWidget(gOrdem);
    // The toolbar at the bottom of the left panel.
    auto* barra = new QHBoxLayout;
    for (QToolButton* b : {btSimilar, btCancelar, btPesquisar, btOK})
        barra->addWidget(b);
    lp->addLayout(barra);

    // Right side: the grid with its vertical toolbar, the lots and the balance under it.
    auto* direita = new QSplitter(Qt::Vertical);
    direita->setObjectName(QStringLiteral("st_Lote"));
    auto* topo = new QWidget(direita);
    auto* lt = new QHBoxLayout(topo);
    lt->setContentsMargins(0, 0, 0, 0);
    // replaceWidget() takes out the base's second pane and leaves it without a parent. The base's
    // grid is then placed in the new top row, and addWidget() reparents it there, so Grade() stays
    // valid while its surroundings change.
    Splitter->replaceWidget(1, direita);
    lt->addWidget(Grade(), 1);
    auto* tbgrade = new QWidget(topo);
    tbgrade->setObjectName(QStringLiteral("tbgrade"));
    auto* ltb = new QVBoxLayout(tbgrade);
    ltb->setContentsMargins(0, 0, 0, 0);
    bt_MostraSaldo = botao(tbgrade, "bt_MostraSaldo", QStringLiteral("Saldo"), QStringLiteral("Mostra Saldo de Estoque."));
    bt_MostraLote = botao(tbgrade, "bt_MostraLote", QStringLiteral("Lote"), QStringLiteral("Mostra informações de lote"));
    bt_MarcaTodos = botao(tbgrade, "bt_MarcaTodos", QStringLiteral("+"), QStringLiteral("Marca todas as compras  na grade."));
    bt_DesmarcaTodos = botao(tbgrade, "bt_DesmarcaTodos", QStringLiteral("-"),
                             QStringLiteral("Desmarca todas as compras selecionadas na grade."));
    bt_InvSelecao = botao(tbgrade, "bt_InvSelecao", QStringLiteral("±"), QStringLiteral("Inverte a seleção das compras na grade."));
    for (QToolButton* b : {bt_MostraSaldo, bt_MostraLote, bt_MarcaTodos, bt_DesmarcaTodos, bt_InvSelecao})
        ltb->addWidget(b);
    ltb->addStretch();
    // A checkable button flips its own state before clicked is emitted. The two view handlers
    // therefore look at the panel's visibility and set the check themselves instead of trusting
    // the button.
    bt_MostraSaldo->setCheckable(true);
    bt_MostraLote->setCheckable(true);
    bt_MostraSaldo->setEnabled(false);
    bt_MostraLote->setEnabled(false);
    // The three marking buttons make sense only with the tick column, so they stay hidden until a
    // search in multiple selection shows them.
    for (QToolButton* b : {bt_MarcaTodos, bt_DesmarcaTodos, bt_InvSelecao})
        b->hide();
    lt->addWidget(tbgrade);

    pLote = new QWidget(direita);
    pLote->setObjectName(QStringLiteral("pLote"));
    auto* ll = new QVBoxLayout(pLote);
    ll->setContentsMargins(0, 0, 0, 0);
    freLotes1 = new TfreLotes(pLote, dm->qrDin_Grade->Connection());
    freLotes1->setObjectName(QStringLiteral("freLotes1"));
    ll->addWidget(freLotes1);
    pn_Saldo = new QWidget(direita);
    pn_Saldo->setObjectName(QStringLiteral("pn_Saldo"));
    auto* ls = new QVBoxLayout(pn_Saldo);
    ls->setContentsMargins(0, 0, 0, 0);
    gd_Saldo = new TGradeSaldo(pn_Saldo);
    gd_Saldo->setObjectName(QStringLiteral("gd_Saldo"));
    gd_Saldo->ReadOnly = true;
    gd_Saldo->Editing = false;
    gd_Saldo->SetDataSet(dm->qr_SaldoEstoque);
    ls->addWidget(gd_Saldo);
    // The visibility of these two panels is also working state: LinhaAlterada reads it to decide
    // whether a row change has to reload the balance or the lots.
    pLote->hide();
    pn_Saldo->hide();

    // The second bar of buttons, hidden in every use of this dialog.
    pnl_BotaoDireita = new QWidget(this);
    pnl_BotaoDireita->setObjectName(QStringLiteral("pnl_BotaoDireita"));
    auto* lbd = new QHBoxLayout(pnl_BotaoDireita);
    btOkDireita = botao(pnl_BotaoDireita, "btOkDireita", QStringLiteral("   O&K"), btOK->toolTip());
    btCancelarDireita = botao(pnl_BotaoDireita, "btCancelarDireita", QStringLiteral("&Cancelar"), btCancelar->toolTip());
    btCancelarDireita->setEnabled(false);
    lbd->addWidget(btOkDireita);
    lbd->addWidget(btCancelarDireita);
    pnl_BotaoDireita->hide();
}

void TfrmAchaGra::MontaGeral()
{
    tsGeral = new QWidget;
    tsGeral->setObjectName(QStringLiteral("tsGeral"));
    auto* lg = new QVBoxLayout(tsGeral);
    // The object names given here and in MontaOutros are working keys. btPesquisarClick looks up
    // the control to focus by name, and LigaEventos pairs a "CheckBox..." with its "Combo..." the
    // same way, so a rename must be made on both sides.
    auto edit = [](QWidget* pai, const char* nome, int maximo, bool maiusculas) {
        auto* e = new QLineEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        // A maximum of 0 means that no limit is set here, and the edit keeps the default of
        // QLineEdit.
        if (maximo > 0)
            e->setMaxLength(maximo);
        if (maiusculas)
            Maiusculas(e);
        return e;
    };
    auto caixa = [](QWidget* pai, const char* nome, const QString& texto) {
        auto* c = new QCheckBox(texto, pai);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };

    auto* gbBusca = new QGroupBox(QStringLiteral("&Busca:"), tsGeral);
    gbBusca->setObjectName(QStringLiteral("gbBusca"));
    auto* lb = new QGridLayout(gbBusca);
    CheckBoxRef = caixa(gbBusca, "CheckBoxRef", QStringLiteral("Referência Grade"));
    edReferencia = edit(gbBusca, "edReferencia", 30, true);
    edReferencia->setToolTip(QStringLiteral("Traz único item de grade"));
    ckREFBAS = caixa(gbBusca, "ckREFBAS", QStringLiteral("Referência Básica"));
    edREFBAS = edit(gbBusca, "edREFBAS", 0, false);
    edREFBAS->setToolTip(QStringLiteral("Utilize o sinal % para indicar referência parcial"));
    ckREFEAN = caixa(gbBusca, "ckREFEAN", QStringLiteral("Referência Venda"));
    edREFEAN = edit(gbBusca, "edREFEAN", 0, false);
    ckREFFOR = caixa(gbBusca, "ckREFFOR", QStringLiteral("Ref. Fornecedor"));
    edREFFOR = edit(gbBusca, "edREFFOR", 0, false);
    ckAtivos = caixa(gbBusca, "ckAtivos", QStringLiteral("Desconsidera produtos desativados"));
    ckAtivos->setChecked(true);
    int linha = 0;
    // Tick and edit share a row: the tick reads linha and the edit reads it before the increment.
    // The four pairs take rows 0 to 3, and ckAtivos below gets row 4. The edits start disabled
    // because their ticks start clear.
    for (auto [c, e] : {std::pair{CheckBoxRef, edReferencia}, std::pair{ckREFBAS, edREFBAS}, std::pair{ckREFEAN, edREFEAN},
                        std::pair{ckREFFOR, edREFFOR}}) {
        lb->addWidget(c, linha, 0);
        lb->addWidget(e, linha++, 1);
        Pinta(e, false);
    }
    lb->addWidget(ckAtivos, linha, 0, 1, 2);
    lg->addWidget(gbBusca);

    gbPalavras = new QGroupBox(QStringLiteral("Palavras &associadas ao produto:"), tsGeral);
    gbPalavras->setObjectName(QStringLiteral("gbPalavras"));
    auto* lpa = new QGridLayout(gbPalavras);
    edFonetica = edit(gbPalavras, "edFonetica", 30, true);
    ckGrafia = caixa(gbPalavras, "ckGrafia", QStringLiteral("Ignora grafia"));
    ckGrafia->setChecked(true);
    lpa->addWidget(new QLabel(QStringLiteral("Palavras"), gbPalavras), 0, 0);
    lpa->addWidget(edFonetica, 0, 1);
    lpa->addWidget(ckGrafia, 1, 1);
    lg->addWidget(gbPalavras);

    // Builds a group of two upper-case edits stacked under each other. The group and the edits are
    // passed as references to pointers because the members themselves are assigned here; passing
    // them by value would leave the members unset.
    auto par = [&](QGroupBox*& g, const char* nomeGrupo, const QString& titulo, const char* n1, const char* n2, QLineEdit*& e1,
                   QLineEdit*& e2, int maximo, const QString& r1, const QString& r2) {
        g = new QGroupBox(titulo, tsGeral);
        g->setObjectName(QString::fromLatin1(nomeGrupo));
        auto* l = new QGridLayout(g);
        e1 = edit(g, n1, maximo, true);
        e2 = edit(g, n2, maximo, true);
        l->addWidget(new QLabel(r1, g), 0, 0);
        l->addWidget(e1, 0, 1);
        l->addWidget(new QLabel(r2, g), 1, 0);
        l->addWidget(e2, 1, 1);
        lg->addWidget(g);
    };
    const QString inicia = QStringLiteral("Inicia com"), contem = QStringLiteral("Contém");
    par(gbNome, "gbNome", QStringLiteral("&Nome do produto:"), "edGradeInicia", "edGradeCom", edGradeInicia, edGradeCom, 30, inicia, contem);
    par(gbEspecificacao, "gbEspecificacao", QStringLiteral("&Especificação:"), "edEspeIni", "edEspeCom", edEspeIni, edEspeCom, 30,
        inicia, contem);
    par(gbMarca, "gbMarca", QStringLiteral("&Marca:"), "edMarIni", "edMarCon", edMarIni, edMarCon, 0, inicia, contem);
    par(gbGrade, "gbGrade", QStringLiteral("&Grade:"), "edDivisao", "edSubdivisao", edDivisao, edSubdivisao, 10,
        QStringLiteral("Divisão"), QStringLiteral("Subdivisão"));
    lg->addStretch();
    Fichario->addTab(tsGeral, QStringLiteral("&Geral"));
}

void TfrmAchaGra::MontaOutros()
{
    tsOutros = new QWidget;
    tsOutros->setObjectName(QStringLiteral("tsOutros"));
    auto* lo = new QVBoxLayout(tsOutros);
    auto caixa = [](QWidget* pai, const char* nome, const QString& texto) {
        auto* c = new QCheckBox(texto, pai);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    auto combo = [](QWidget* pai, const char* nome) {
        auto* c = new QComboBox(pai);
        c->setObjectName(QString::fromLatin1(nome));
        Pinta(c, false);
        return c;
    };
    // A read-only edit shows a name found by a lookup, so it is left enabled and readable. An edit
    // for typing starts disabled until its tick is set.
    auto edit = [](QWidget* pai, const char* nome, bool leitura) {
        auto* e = new QLineEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(leitura);
        if (!leitura)
            Pinta(e, false);
        return e;
    };
    // A code field with its search button ("<name>Botao").
    auto comBotao = [](QGridLayout* l, int linha, int coluna, QLineEdit* e) {
        // The button becomes a child of the edit's own parent, next to it in the layout, and is
        // returned so that the caller can connect it to the lookup that belongs to this field.
        auto* b = new QToolButton(e->parentWidget());
        b->setObjectName(e->objectName() + QStringLiteral("Botao"));
        b->setText(QStringLiteral("..."));
        auto* h = new QHBoxLayout;
        h->setSpacing(0);
        h->addWidget(e);
        h->addWidget(b);
        l->addLayout(h, linha, coluna);
        return b;
    };

    gbFornecedor = new QGroupBox(QStringLiteral("&Fornecedor:"), tsOutros);
    gbFornecedor->setObjectName(QStringLiteral("gbFornecedor"));
    auto* lf = new QGridLayout(gbFornecedor);
    ckFornecedor = caixa(gbFornecedor, "ckFornecedor", QStringLiteral("Código"));
    edFilFor = combo(gbFornecedor, "edFilFor");
    edCodFor = edit(gbFornecedor, "edCodFor", false);
    DBNOMCLI = edit(gbFornecedor, "DBNOMCLI", true);
    DBULTNOM = edit(gbFornecedor, "DBULTNOM", true);
    lf->addWidget(ckFornecedor, 0, 0);
    lf->addWidget(edFilFor, 0, 1);
    QToolButton* btFor = comBotao(lf, 0, 2, edCodFor);
    lf->addWidget(new QLabel(QStringLiteral("Nome/Razão Social"), gbFornecedor), 1, 0);
    lf->addWidget(DBNOMCLI, 1, 1, 1, 2);
    lf->addWidget(new QLabel(QStringLiteral("Sobrenome/Nome Fantasia"), gbFornecedor), 2, 0);
    lf->addWidget(DBULTNOM, 2, 1, 1, 2);
    lo->addWidget(gbFornecedor);

    gbOutros = new QGroupBox(QStringLiteral("&Outros Filtros:"), tsOutros);
    gbOutros->setObjectName(QStringLiteral("gbOutros"));
    auto* lt = new QGridLayout(gbOutros);
    CheckBoxProdutor = caixa(gbOutros, "CheckBoxProdutor", QStringLiteral("Código"));
    edMarcaFil = combo(gbOutros, "edMarcaFil");
    ComboDlgMarca = edit(gbOutros, "ComboDlgMarca", false);
    DBNOMMAR = edit(gbOutros, "DBNOMMAR", true);
    lt->addWidget(CheckBoxProdutor, 0, 0);
    lt->addWidget(edMarcaFil, 0, 1);
    QToolButton* btMar = comBotao(lt, 0, 2, ComboDlgMarca);
    lt->addWidget(new QLabel(QStringLiteral("Nome do Produtor:"), gbOutros), 1, 0);
    lt->addWidget(DBNOMMAR, 1, 1, 1, 2);
    ck_cla = caixa(gbOutros, "ck_cla", QStringLiteral("Classificação"));
    cb_filcla = combo(gbOutros, "cb_filcla");
    cb_seqcla = edit(gbOutros, "cb_seqcla", false);
    ed_descla = edit(gbOutros, "ed_descla", true);
    lt->addWidget(ck_cla, 2, 0);
    lt->addWidget(cb_filcla, 2, 1);
    QToolButton* btCla = comBotao(lt, 2, 2, cb_seqcla);
    lt->addWidget(ed_descla, 3, 1, 1, 2);
    CheckBoxDepto = caixa(gbOutros, "CheckBoxDepto", QStringLiteral("Departamento"));
    ComboDepto = combo(gbOutros, "ComboDepto");
    lt->addWidget(CheckBoxDepto, 4, 0);
    lt->addWidget(ComboDepto, 4, 1, 1, 2);
    ck_lpc = caixa(gbOutros, "ck_lpc", QStringLiteral("Prod. Controlado"));
    cb_lpc = combo(gbOutros, "cb_lpc");
    lt->addWidget(ck_lpc, 5, 0);
    lt->addWidget(cb_lpc, 5, 1, 1, 2);
    // The arrays count from 0 while the names and the database fields count from 1: index 0 is
    // CheckBoxClasse1 with ComboClasse1. The rows are 6 to 9, so the next control starts at row
    // 10. The ticks stay disabled until HabilitaClasses finds the class in use.
    for (int i = 0; i < 4; ++i) {
        CheckBoxClasse[i] = new QCheckBox(gbOutros);
        CheckBoxClasse[i]->setObjectName(QStringLiteral("CheckBoxClasse%1").arg(i + 1));
        DBTextClass[i] = new QLabel(gbOutros);
        DBTextClass[i]->setObjectName(QStringLiteral("DBTextClass%1").arg(i + 1));
        ComboClasse[i] = new QComboBox(gbOutros);
        ComboClasse[i]->setObjectName(QStringLiteral("ComboClasse%1").arg(i + 1));
        Pinta(ComboClasse[i], false);
        CheckBoxClasse[i]->setEnabled(false);
        lt->addWidget(CheckBoxClasse[i], 6 + i, 0);
        lt->addWidget(DBTextClass[i], 6 + i, 1);
        lt->addWidget(ComboClasse[i], 6 + i, 2);
    }
    ck_ProprioTerceiro = caixa(gbOutros, "ck_ProprioTerceiro", QStringLiteral("Próprio ou de Terceiros"));
    cb_ProprioTerceiro = combo(gbOutros, "cb_ProprioTerceiro");
    cb_ProprioTerceiro->addItem(QStringLiteral("Produção Própria"), QStringLiteral("P"));
    cb_ProprioTerceiro->addItem(QStringLiteral("Terceiro"), QStringLiteral("T"));
    // Adding the first item to an empty combo selects it. The index is put back to -1 so that
    // "Produção Própria" is not chosen before the user chooses it.
    cb_ProprioTerceiro->setCurrentIndex(-1);
    lt->addWidget(ck_ProprioTerceiro, 10, 0);
    lt->addWidget(cb_ProprioTerceiro, 10, 1, 1, 2);
    lo->addWidget(gbOutros);

    gbValor = new QGroupBox(QStringLiteral("&Valor de Venda:"), tsOutros);
    gbValor->setObjectName(QStringLiteral("gbValor"));
    auto* lv = new QGridLayout(gbValor);
    ckPrecoVenda = caixa(gbValor, "ckPrecoVenda", QString());
    edPrecoDe = edit(gbValor, "edPrecoDe", false);
    edPrecoAte = edit(gbValor, "edPrecoAte", false);
    edPrecoDe->setAlignment(Qt::AlignRight);
    edPrecoAte->setAlignment(Qt::AlignRight);
    lv->addWidget(ckPrecoVenda, 0, 0);
    lv->addWidget(new QLabel(QStringLiteral("De"), gbValor), 0, 1);
    lv->addWidget(edPrecoDe, 0, 2);
    lv->addWidget(new QLabel(QStringLiteral("Até"), gbValor), 0, 3);
    lv->addWidget(edPrecoAte, 0, 4);
    lo->addWidget(gbValor);
    lo->addStretch();
    Fichario->addTab(tsOutros, QStringLiteral("&Outros Filtros"));
    // The two price edits write into fields of an in-memory record, and Filtro() takes the numbers
    // from there. Typed text reaches the field when the edit is left, which is why the actions
    // call LimpaControleAtivo first.
    VinculaCampo(edPrecoDe, dm->qrVarPreco, QStringLiteral("VALOR1"));
    VinculaCampo(edPrecoAte, dm->qrVarPreco, QStringLiteral("VALOR2"));

    // The buttons start the lookup with empty keys, whereas leaving the code edit (see
    // LigaEventos) starts it with the code that was typed.
    connect(btFor, &QToolButton::clicked, this, [this] { SemAbortar([this] { BuscaFornecedor(QString(), QString()); }); });
    connect(btMar, &QToolButton::clicked, this, [this] { SemAbortar([this] { BuscaProdutor(QString(), QString()); }); });
    connect(btCla, &QToolButton::clicked, this, [this] { SemAbortar([this] { BuscaClassificacao(QString(), QString()); }); });
}

void TfrmAchaGra::LigaEventos()
{
    // The four reference ticks share one handler because ticking one has to clear the other three.
    for (QCheckBox* c : {CheckBoxRef, ckREFBAS, ckREFEAN, ckREFFOR})
        connect(c, &QCheckBox::toggled, this, [this, c](bool marcada) { MarcaReferencia(c, marcada); });
    connect(CheckBoxProdutor, &QCheckBox::toggled, this, [this](bool m) {
        Pinta(edMarcaFil, m);
        Pinta(ComboDlgMarca, m);
    });
    connect(ckFornecedor, &QCheckBox::toggled, this, [this](bool m) {
        Pinta(edFilFor, m);
        Pinta(edCodFor, m);
    });
    // CheckBoxClick: "CheckBox" + X drives "Combo" + X.
    QList<QCheckBox*> caixas{CheckBoxDepto};
    for (QCheckBox* c : CheckBoxClasse)
        caixas << c;
    for (QCheckBox* c : caixas) {
        // The partner is found by name: "CheckBoxDepto" loses its first 8 characters and becomes
        // "ComboDepto", and "CheckBoxClasse1" becomes "ComboClasse1". The pointer is used without
        // a test in the handler, so both names must keep this pattern.
        auto* combo = findChild<QComboBox*>(QStringLiteral("Combo") + c->objectName().mid(QStringLiteral("CheckBox").size()));
        connect(c, &QCheckBox::toggled, this, [combo](bool m) {
            // Clearing the tick also drops the choice, so ticking again starts from an empty
            // combo. The other filter ticks only enable and disable their fields and keep what was
            // in them.
            if (!m)
                combo->setCurrentIndex(-1);
            Pinta(combo, m);
        });
    }
    connect(ck_cla, &QCheckBox::toggled, this, [this](bool m) {
        Pinta(cb_filcla, m);
        Pinta(cb_seqcla, m);
    });
    connect(ck_lpc, &QCheckBox::toggled, this, [this](bool m) { Pinta(cb_lpc, m); });
    connect(ck_ProprioTerceiro, &QCheckBox::toggled, this, [this](bool m) { Pinta(cb_ProprioTerceiro, m); });
    connect(ckPrecoVenda, &QCheckBox::toggled, this, [this](bool m) {
        Pinta(edPrecoDe, m);
        Pinta(edPrecoAte, m);
    });
    // Leaving a code field looks it up (only when it was changed).
    connect(ComboDlgMarca, &QLineEdit::editingFinished, this, [this] {
        // The typed code is trimmed and then filled with blanks to 6 places, so the key has the
        // same form however the user typed it. The supplier code uses 6 as well and the
        // classification sequence uses 10.
        SemAbortar([this] { BuscaProdutor(Codigo(edMarcaFil), PreencheEsquerda(ComboDlgMarca->text().trimmed(), QLatin1Char(' '), 6)); });
    });
    connect(edCodFor, &QLineEdit::editingFinished, this, [this] {
        SemAbortar([this] { BuscaFornecedor(Codigo(edFilFor), PreencheEsquerda(edCodFor->text().trimmed(), QLatin1Char(' '), 6)); });
    });
    connect(cb_seqcla, &QLineEdit::editingFinished, this, [this] {
        SemAbortar([this] { BuscaClassificacao(Codigo(cb_filcla), PreencheEsquerda(cb_seqcla->text().trimmed(), QLatin1Char(' '), 10)); });
    });
    connect(btSimilar, &QToolButton::clicked, this, [this] { SemAbortar([this] { btSimilarClick(); }); });
    for (QToolButton* b : {btCancelar, btCancelarDireita})
        connect(b, &QToolButton::clicked, this, [this] { btCancelarClick(); });
    connect(btOkDireita, &QToolButton::clicked, this, [this] { btOKClick(); });
    connect(bt_MostraSaldo, &QToolButton::clicked, this, [this] { bt_MostraSaldoClick(); });
    connect(bt_MostraLote, &QToolButton::clicked, this, [this] { SemAbortar([this] { bt_MostraLoteClick(); }); });
    connect(bt_MarcaTodos, &QToolButton::clicked, this, [this] { bt_MarcaTodosClick(); });
    connect(bt_DesmarcaTodos, &QToolButton::clicked, this, [this] { bt_DesmarcaTodosClick(); });
    connect(bt_InvSelecao, &QToolButton::clicked, this, [this] { bt_InvSelecaoClick(); });
}

// ------------------------------------------------------------------ filter panel

void TfrmAchaGra::MarcaReferencia(QCheckBox* caixa, bool marcada)
{
    // The chain names three of the ticks and leaves edREFFOR for the remaining one, ckREFFOR. A
    // fifth reference tick would need its own branch here and a place in the lists below and in
    // LigaEventos.
    QLineEdit* edicao = caixa == CheckBoxRef ? edReferencia : caixa == ckREFBAS ? edREFBAS : caixa == ckREFEAN ? edREFEAN : edREFFOR;
    if (marcada) {
        Pinta(edicao, true, QPalette::ToolTipBase);
        edicao->setFocus();
        // The reference ticks exclude each other. Unticking one that was set re-enters this method
        // with marcada false, which only disables its edit and recomputes the visibility; ticks
        // that were already clear emit nothing. With CheckBoxRef set, ticking ckREFBAS causes one
        // nested call, for CheckBoxRef.
        for (QCheckBox* outra : {CheckBoxRef, ckREFBAS, ckREFEAN, ckREFFOR})
            if (outra != caixa)
                outra->setChecked(false);
        // In this mode the other filter groups remain visible, so they are emptied to let the
        // basic reference start without leftovers. The reference edits are not touched by
        // LimpaFiltros.
        if (caixa == ckREFBAS)
            LimpaFiltros();
    } else {
        Pinta(edicao, false);
    }
    // The eight groups are hidden in reference mode.
    const bool modo = CheckBoxRef->isChecked() || ckREFEAN->isChecked();
    // Hiding a group does not empty it. Filtro() still copies the texts and ticks of hidden
    // controls, and the ref and refEan flags travel in the same record, so the code that uses the
    // record has to look at those flags first.
    for (QGroupBox* g : {gbNome, gbEspecificacao, gbMarca, gbGrade, gbOutros, gbFornecedor, gbPalavras, gbValor})
        g->setVisible(!modo);
}

void TfrmAchaGra::LimpaFiltros()
{
    // The texts and choices only; the ticks stay as they are.
    for (QLineEdit* e : {edFonetica, edGradeInicia, edGradeCom, edEspeIni, edEspeCom, edMarIni, edMarCon, edDivisao,
                         edSubdivisao, edCodFor, ComboDlgMarca, cb_seqcla, ed_descla, DBNOMCLI, DBULTNOM, DBNOMMAR})
        e->clear();
    for (QComboBox* c : {edFilFor, edMarcaFil, cb_filcla, ComboDepto, cb_lpc, cb_ProprioTerceiro})
        c->setCurrentIndex(-1);
    for (QComboBox* c : ComboClasse)
        c->setCurrentIndex(-1);
    // The price range lives in the record as well as in the edits. The record is open only between
    // FormShow and FormClose, and Edit() needs an open one, hence the test.
    if (dm->qrVarPreco->Active()) {
        dm->qrVarPreco->Edit();
        dm->qrVarPreco->FieldByName(QStringLiteral("VALOR1")).SetValue(0.0);
        dm->qrVarPreco->FieldByName(QStringLiteral("VALOR2")).SetValue(0.0);
        dm->qrVarPreco->Post();
    }
    // The fields now hold 0, but the edits are emptied too because Filtro() passes on the texts as
    // well as the numbers.
    edPrecoDe->clear();
    edPrecoAte->clear();
}

// Offers a product class only if the configuration gives it a size above 0, and labels it with the
// configured name. Called before the dialog opens, by LocalizaGrade, and again in FormShow.
void TfrmAchaGra::HabilitaClasses()
{
    dm->AbreCfg();
    static const char* const padrao[] = {"1ª Classe", "2ª Classe", "3ª Classe", "4ª Classe"};
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        // The emptiness test comes first so that no field is read without a configuration row; in
        // that case the four classes are disabled. For i = 0 the fields are TAMCL1 and CLASS1.
        const bool tem = !dm->CFG->IsEmpty() && dm->CFG->FieldByName(QStringLiteral("TAMCL") + n).AsInteger() > 0;
        CheckBoxClasse[i]->setEnabled(tem);
        const QString nome = dm->CFG->IsEmpty() ? QString() : dm->CFG->FieldByName(QStringLiteral("CLASS") + n).AsString();
        // The default captions contain "ª", which is more than one byte in UTF-8, so they are
        // converted with fromUtf8() and not as Latin-1.
        DBTextClass[i]->setText(nome.isEmpty() ? QString::fromUtf8(padrao[i]) : nome);
    }
}

// Looks up a producer and fills its code and name. The lookup works on copies of the key, so when
// it answers false the fields on the panel stay as they were.
void TfrmAchaGra::BuscaProdutor(const QString& filial, const QString& codigo)
{
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaProdutor(fil, cod))
        return;
    EscolheCodigo(edMarcaFil, fil);
    // setText() does not emit editingFinished, so filling the code here does not start the lookup
    // a second time.
    ComboDlgMarca->setText(cod);
    dm->AbreMarca(fil, cod);
    DBNOMMAR->setText(dm->Marca->IsEmpty() ? QString() : dm->Marca->FieldByName(QStringLiteral("NOMCLI")).AsString());
}

// Works like BuscaProdutor, but for the supplier, and fills two names. A key without a supplier
// row blanks both, so names of an earlier supplier do not stay beside the new code.
void TfrmAchaGra::BuscaFornecedor(const QString& filial, const QString& codigo)
{
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaFornecedor(fil, cod))
        return;
    EscolheCodigo(edFilFor, fil);
    edCodFor->setText(cod);
    dm->AbreFornecedor(fil, cod);
    const bool vazio = dm->Fornecedor->IsEmpty();
    DBNOMCLI->setText(vazio ? QString() : dm->Fornecedor->FieldByName(QStringLiteral("NOMCLI")).AsString());
    DBULTNOM->setText(vazio ? QString() : dm->Fornecedor->FieldByName(QStringLiteral("ULTNOM")).AsString());
}

// The key goes in by reference, and whatever the lookup leaves in fil and seq fills the fields,
// without a test of its outcome.
void TfrmAchaGra::BuscaClassificacao(const QString& filial, const QString& sequencia)
{
    QString fil = filial, seq = sequencia;
    CriaFrmlccla()->LocalizaClassificacao(fil, seq);
    EscolheCodigo(cb_filcla, fil);
    // The same padded sequence goes into the edit and into the description query, so the text
    // shown belongs to exactly the code that the filter will use.
    const QString padded = PreencheEsquerda(seq, QLatin1Char(' '), 10);
    cb_seqcla->blockSignals(true);
    cb_seqcla->setText(padded);
    cb_seqcla->blockSignals(false);
    ed_descla->setText(dm->DescricaoClassificacao(fil, padded));
}

// Takes a snapshot of the panel without judging it. Values are copied even when their tick is
// clear, so a reader of the record must test the flag before using the value; the checks are made
// by VerificaFiltrosGrade.
TFiltroGrade TfrmAchaGra::Filtro() const
{
    TFiltroGrade f;
    f.ref = CheckBoxRef->isChecked();
    f.refBas = ckREFBAS->isChecked();
    f.refEan = ckREFEAN->isChecked();
    f.refFor = ckREFFOR->isChecked();
    f.referencia = edReferencia->text();
    f.refBasica = edREFBAS->text();
    f.refVenda = edREFEAN->text();
    f.refFornecedor = edREFFOR->text();
    f.ativos = ckAtivos->isChecked();
    f.palavras = edFonetica->text();
    f.grafia = ckGrafia->isChecked();
    f.nomeInicia = edGradeInicia->text();
    f.nomeContem = edGradeCom->text();
    f.espInicia = edEspeIni->text();
    f.espContem = edEspeCom->text();
    f.marcaInicia = edMarIni->text();
    f.marcaContem = edMarCon->text();
    f.divisao = edDivisao->text();
    f.subdivisao = edSubdivisao->text();
    f.fornecedor = ckFornecedor->isChecked();
    f.filFor = Codigo(edFilFor);
    f.codFor = edCodFor->text();
    f.produtor = CheckBoxProdutor->isChecked();
    f.filMar = Codigo(edMarcaFil);
    f.codMar = ComboDlgMarca->text();
    f.classificacao = ck_cla->isChecked();
    f.filCla = Codigo(cb_filcla);
    f.seqCla = cb_seqcla->text();
    f.depto = CheckBoxDepto->isChecked();
    // An invalid QVariant stands for "nothing chosen". That keeps it apart from an item whose own
    // code is 0 or empty, which a plain number or string could not do.
    f.departamento = ComboDepto->currentIndex() >= 0 ? ComboDepto->currentData() : QVariant();
    f.textoDepartamento = ComboDepto->currentText();
    for (int i = 0; i < 4; ++i) {
        f.classeMarcada[i] = CheckBoxClasse[i]->isChecked();
        f.classe[i] = ComboClasse[i]->currentIndex() >= 0 ? ComboClasse[i]->currentData() : QVariant();
        f.textoClasse[i] = ComboClasse[i]->currentText();
    }
    f.lpc = ck_lpc->isChecked();
    f.codigoLpc = cb_lpc->currentIndex() >= 0 ? cb_lpc->currentData() : QVariant();
    f.proprioTerceiro = ck_ProprioTerceiro->isChecked();
    f.origem = Codigo(cb_ProprioTerceiro);
    f.preco = ckPrecoVenda->isChecked();
    f.precoDe = edPrecoDe->text();
    f.precoAte = edPrecoAte->text();
    // With the record closed, valor1 and valor2 keep the values that TFiltroGrade starts with.
    if (dm->qrVarPreco->Active()) {
        f.valor1 = dm->qrVarPreco->FieldByName(QStringLiteral("VALOR1")).AsFloat();
        f.valor2 = dm->qrVarPreco->FieldByName(QStringLiteral("VALOR2")).AsFloat();
    }
    // These three do not come from controls. The entry methods set them before the dialog opens,
    // and the user cannot change them on the panel.
    f.servico = m_servico;
    f.excluiServicos = m_excluiServicos;
    f.somenteServicos = m_somenteServicos;
    f.ordem = dbOrdenar->currentIndex();
    f.tipoBanco = ObtemTipoBanco();
    return f;
}

// ------------------------------------------------------------------ entries

void TfrmAchaGra::PreparaEntrada(const QString& servico)
{
    // Kept in a member because the search happens later, inside the dialog, where Filtro() reads
    // it. FormClose empties it again.
    m_servico = servico;
    TZQuery* q = dm->qrDin_Grade;
    // The query is shared between calls and may still be open with the row filter of an earlier
    // service call. Switching the filter off first keeps that restriction from hiding rows of this
    // call.
    q->SetFiltered(false);
    // Only "E" and "B" get a row filter and a title of their own. Another value still goes into
    // m_servico, and so into the search, but runs under the normal title.
    if (servico == QLatin1String("E") || servico == QLatin1String("B")) {
        setWindowTitle(servico == QLatin1String("E") ? QStringLiteral("Pesquisa grade - Requer Equipamento")
                                                     : QStringLiteral("Pesquisa grade - Cobertura"));
        // "1=1 AND FLGSER = '<flag>'", on at once over a result left from an earlier call.
        q->OnFilterRecord = FiltroDeTexto(QStringLiteral("FLGSER = '%1'").arg(servico));
        q->SetFiltered(true);
    } else {
        setWindowTitle(Titulo);
    }
}

// Answers at once when the given reference exists and opens the dialog otherwise. Referencia
// changes after the dialog only if it was accepted; a cancelled dialog returns false and leaves it
// as it came.
bool TfrmAchaGra::LocalizaGrade(QString& Referencia, const QString& TipoServico, bool BuscaReferencias,
                                bool SomenteProducaoPropria, bool ExcluiServicos, bool SomenteServicos)
{
    dm->qrDin_Grade->SetFiltered(false);
    m_producaoPropria = SomenteProducaoPropria;
    m_excluiServicos = ExcluiServicos;
    m_somenteServicos = SomenteServicos;
    PreparaEntrada(TipoServico);
    if (ExisteGrade(Referencia, m_servico, BuscaReferencias))
        return true;
    // Ticking the box fires its handler, which enables the combo, so the locking has to come after
    // it. The disabled tick is also the sign by which a later FormShow recognises a forced choice
    // and undoes it.
    if (SomenteProducaoPropria) {
        ck_ProprioTerceiro->setChecked(true);
        EscolheCodigo(cb_ProprioTerceiro, QStringLiteral("P"));
        Pinta(cb_ProprioTerceiro, false);
        ck_ProprioTerceiro->setEnabled(false);
    }
    // FormShow prepares the classes again; doing it here first means that a failure is reported
    // before the dialog appears. The caller then receives EAbort, not false, and must let it
    // unwind.
    try {
        HabilitaClasses();
    } catch (const std::exception&) {
        MostraMensagem(QStringLiteral("Não foi possível preparar os filtros"), QStringLiteral("Erro"), 0);
        throw EAbort();
    }
    if (ExibeDialogo() != QDialog::Accepted)
        return false;
    Referencia = ReferenciaEscolhida();
    return true;
}

bool TfrmAchaGra::ExisteGrade(const QString& Referencia, const QString& TipoServico, bool BuscaReferencias)
{
    return dm->ExisteGrade(Referencia, TipoServico, BuscaReferencias);
}

// The base's known-key hook always answers no. The check for an existing reference needs the
// service and the reference option, so LocalizaGrade makes it itself before opening the dialog.
bool TfrmAchaGra::ExisteChave() { return false; }

bool TfrmAchaGra::ObtemChaveGrade(const QString& Referencia, QString& FILMAT, QString& CODMAT, int& CODCOR, int& CODTAM)
{
    return dm->ObtemChaveGrade(Referencia, FILMAT, CODMAT, CODCOR, CODTAM);
}

// Opens the dialog in multiple selection and collects the ticked references in Lista, optionally
// starting with a supplier. Confirming a result with rows replaces the content of Lista;
// cancelling leaves it alone.
bool TfrmAchaGra::SelecionaGrades(QStringList& Lista, bool ExcluiServicos, bool SomenteServicos,
                                  const QString& FilialFornecedor, const QString& CodigoFornecedor)
{
    PreparaEntrada(QString());
    m_producaoPropria = false;
    m_excluiServicos = ExcluiServicos;
    m_somenteServicos = SomenteServicos;
    // btOKClick fills the caller's list through this pointer. It is valid only while this call
    // runs, so each way out sets it to null.
    m_lista = &Lista;
    if (!FilialFornecedor.isEmpty() && !CodigoFornecedor.isEmpty()) {
        ckFornecedor->setChecked(true);
        // On the first use FormShow has not filled the combo yet, and choosing a code in an empty
        // list would give no choice. The refill in FormShow keeps the supplier because it restores
        // the item by code.
        RecarregaCombo(edFilFor, 31);
        EscolheCodigo(edFilFor, FilialFornecedor);
        edCodFor->blockSignals(true);
        edCodFor->setText(CodigoFornecedor);
        edCodFor->blockSignals(false);
    } else {
        ckFornecedor->setChecked(false);
        edFilFor->setCurrentIndex(-1);
        edCodFor->clear();
    }
    // Must be set before the dialog opens, since the columns, the layout section and the meaning
    // of OK depend on it.
    DefineMultiplaSelecao(true);
    int r = QDialog::Rejected;
    try {
        r = ExibeDialogo();
    } catch (...) {
        // The shared form outlives this call. Without the same resets as on the normal path, an
        // exception would leave it in multiple selection with a pointer to a list that may be
        // gone.
        m_lista = nullptr;
        DefineMultiplaSelecao(false);
        dm->qrDin_Grade->Close();
        throw;
    }
    m_lista = nullptr;
    DefineMultiplaSelecao(false);
    // FormShow treats an open result as the current choice, so the ticked result is closed here
    // and does not turn up in the next single selection.
    dm->qrDin_Grade->Close();
    return r == QDialog::Accepted;
}

// Follows the state of the button: btCancelar is enabled only after a search has opened a result,
// so without one this does nothing.
void TfrmAchaGra::Cancela()
{
    if (btCancelar->isEnabled())
        btCancelarClick();
}

// ------------------------------------------------------------------ search

void TfrmAchaGra::LimpaControleAtivo()
{
    // Pending typing (the bound price edits) goes in when the control is left.
    if (QWidget* w = focusWidget())
        w->clearFocus();
}

// Active() is tested first, so IsEmpty() is asked only of an open query.
bool TfrmAchaGra::ResultadoComLinhas() const { return dm->qrDin_Grade->Active() && !dm->qrDin_Grade->IsEmpty(); }

// Checks the filters, asks before a slow search, then runs it and prepares the result for use. One
// snapshot f serves the check, the question and the query, so what was checked is what is
// searched. Leaving at any point before ExecutaPesquisa keeps the earlier result, unless the check
// itself asks for it to be closed.
void TfrmAchaGra::btPesquisarClick()
{
    // Has to come before Filtro(): a price still being typed has not reached VALOR1 or VALOR2, and
    // the search would use the previous number.
    LimpaControleAtivo();
    const TFiltroGrade f = Filtro();
    const TVerificacaoGrade v = VerificaFiltrosGrade(f);
    if (!v.Ok()) {
        MostraMensagem(v.mensagem, v.titulo, v.tipo);
        // The check names the page by its tab caption, including the "&". Any other non-empty name
        // leads to the second page, and an empty one leaves the current page open. The page is
        // changed before the focus so that the control is visible when it receives it.
        if (v.pagina == QLatin1String("&Geral"))
            Fichario->setCurrentWidget(tsGeral);
        else if (!v.pagina.isEmpty())
            Fichario->setCurrentWidget(tsOutros);
        QWidget* foco = v.foco.isEmpty() ? nullptr : findChild<QWidget*>(v.foco);
        if (foco && (v.aborta || foco->isEnabled()))
            foco->setFocus();
        if (v.fechaResultado && ResultadoComLinhas())
            dm->qrDin_Grade->Close();
        return;  // the silent abort, or the end of the action
    }
    // The answer is a set of bits, each with its own question. A value of 3 asks twice and the
    // search goes on only after two confirmations; 2 skips the first question. A "no" leaves the
    // earlier result open.
    const int demoradas = BuscasDemoradasGrade(f);
    const QString pergunta = QStringLiteral("Esta pesquisa fará uma busca demorada. Confirma mesmo assim?");
    if ((demoradas & 1) && MostraMensagem(pergunta, Titulo, 3) != idYes)
        return;
    if ((demoradas & 2) && MostraMensagem(pergunta, Titulo, 3) != idYes)
        return;
    dm->AbreCfg();
    dm->MontaPesquisa(f);
    ConfiguraColunas();
    const bool multipla = MultiplaSelecao();
    for (QToolButton* b : {bt_MarcaTodos, bt_DesmarcaTodos, bt_InvSelecao})
        b->setVisible(multipla);
    ExecutaPesquisa();
    // If no result was opened, the fields below do not exist yet and the view buttons must not be
    // enabled.
    if (!dm->qrDin_Grade->Active())
        return;
    ConfiguraCampoNumerico(&dm->qrDin_Grade->FieldByName(QStringLiteral("PRECOV")), 12, 2, false, 0);
    // Ticking edits VIRTUAL only (in memory); every other field is read-only.
    if (multipla)
        for (int i = 0; i < dm->qrDin_Grade->FieldCount(); ++i) {
            TZField& campo = dm->qrDin_Grade->Fields(i);
            campo.ReadOnly = campo.FieldName() != AjustaNomeBanco(CampoMarcacao);
        }
    // The layout of the user's settings model (or the user's own).
    if (Grade()->IniAttributes.Enabled) {
        // The layout belongs to the model user if there is one, otherwise to the user. The section
        // name set here stays in force, replacing the one FormShow had set under the user's own
        // nickname.
        QString modelo = dm->ObtemUsuarioModelo(ApelidoUsuario, FilialUsuario, CodigoUsuario);
        Grade()->IniAttributes.SectionName = SecaoLayout(modelo.isEmpty() ? ApelidoUsuario : modelo);
        Grade()->LoadFromIniFile();
    }
    // From here on there is a result to look at or discard. btCancelarClick disables these same
    // four buttons again.
    bt_MostraSaldo->setEnabled(true);
    bt_MostraLote->setEnabled(true);
    btCancelar->setEnabled(true);
    btCancelarDireita->setEnabled(true);
    GradeAlterada();
}

// Lets the base build the same query from the current panel, without the checks and questions of
// btPesquisarClick.
void TfrmAchaGra::MontaSql() { dm->MontaPesquisa(Filtro()); }

// Describes the columns as field, width, title and a T/F flag separated by tabs, so a title must
// not contain a tab. The tick column VIRTUAL comes first and only in multiple selection; it is the
// only one with the flag F.
void TfrmAchaGra::ConfiguraColunas()
{
    QStringList colunas;
    if (MultiplaSelecao())
        colunas << QStringLiteral("VIRTUAL\t10\tSelecionar\tF");
    colunas << QStringLiteral("REFPRO\t20\tReferência\tT") << QStringLiteral("SIGNAT\t2\t   \tT")
            << QStringLiteral("DESMAT\t30\tDescrição\tT") << QStringLiteral("ESPMAT\t30\tEspecificação\tT")
            << QStringLiteral("DIVISAO\t15\tDivisão\tT") << QStringLiteral("SUBDIVISAO\t10\tSubdivisão\tT")
            << QStringLiteral("REFBAS\t20\tRef. Básica\tT") << QStringLiteral("MARCA\t30\tMarca\tT")
            << QStringLiteral("NOMCLI\t44\tProdutor\tT") << QStringLiteral("ULTNOM\t30\tNome Fantasia\tT")
            << QStringLiteral("CODEAN\t10\tReferência da venda\tT");
    Grade()->SetSelected(colunas);
    // The status picture: 9 for a deactivated item, 50 otherwise.
    Grade()->DefineColunaSituacao(AjustaNomeBanco(QStringLiteral("SIGNAT")));
}

// The mode is part of the name because multiple selection has one column more. For a nickname X
// the sections are "_frmAchaGraGridItensXTrue" and "_frmAchaGraGridItensXFalse", so one mode does
// not overwrite the widths of the other.
QString TfrmAchaGra::SecaoLayout(const QString& apelido) const
{
    return QStringLiteral("_frmAchaGraGridItens") + apelido + (MultiplaSelecao() ? QStringLiteral("True") : QStringLiteral("False"));
}

// Reloads only the panels that are visible, so moving through the rows costs no extra queries
// while they are hidden. The lots may raise the silent abort, which is stopped here so that it
// does not interrupt the row change.
void TfrmAchaGra::LinhaAlterada()
{
    if (!MultiplaSelecao() && ResultadoComLinhas())
        btSimilar->setEnabled(true);
    if (pn_Saldo->isVisible())
        MostraSaldo();
    if (pLote->isVisible())
        SemAbortar([this] { MostraLotes(); });
}

// ------------------------------------------------------------------ OK, double click, views

void TfrmAchaGra::btOKClick()
{
    // Finishes pending typing before the choice is evaluated.
    LimpaControleAtivo();
    TZQuery* q = dm->qrDin_Grade;
    // Single selection, or a result without rows, is decided by the base's check of the chosen
    // key. Only a multiple selection with rows goes on to collect ticks.
    if (!MultiplaSelecao() || !ResultadoComLinhas()) {
        if (ValidaEscolha())
            accept();
        else
            MostraMensagem(TextoNenhumaEscolha, QStringLiteral("Erro"), 0);
        return;
    }
    // Posts a row still in edit, so a tick just made on the current row is seen by the loop below.
    q->CheckBrowseMode();
    if (m_lista)
        m_lista->clear();
    // If the controls were already disabled by someone else, they are left that way at the end;
    // only the call that disabled them enables them again.
    const bool suspenso = q->ControlsDisabled();
    if (!suspenso)
        q->DisableControls();
    // The references enter the list in row order. If no row is ticked the list ends empty and the
    // dialog is still accepted, so a caller of SelecionaGrades has to expect true with an empty
    // list.
    for (q->First(); !q->Eof(); q->Next())
        if (m_lista && q->FieldByName(CampoMarcacao).AsString() == QLatin1String("T"))
            *m_lista << q->FieldByName(QStringLiteral("REFPRO")).AsString();
    q->First();
    if (!suspenso)
        q->EnableControls();
    accept();
}

// In multiple selection a double click ticks the row and confirms at once, so the answer holds
// this row together with those ticked before. In single selection it is the same as OK.
void TfrmAchaGra::GradeDuploClique()
{
    TZQuery* q = dm->qrDin_Grade;
    if (!ResultadoComLinhas())
        return;
    if (MultiplaSelecao()) {
        q->Edit();
        q->FieldByName(CampoMarcacao).SetAsString(QStringLiteral("T"));
        q->Post();
    }
    btOKClick();
}

void TfrmAchaGra::MarcaLinhas(int modo)
{
    TZQuery* q = dm->qrDin_Grade;
    if (!ResultadoComLinhas())
        return;
    q->CheckBrowseMode();
    q->DisableControls();
    // The loop ends behind the last row, so the bookmark brings the user back to the row where the
    // marking began. The controls are disabled meanwhile so that the grid does not follow each
    // step.
    const TZBookmark marca = q->GetBookmark();
    for (q->First(); !q->Eof(); q->Next()) {
        TZField& f = q->FieldByName(CampoMarcacao);
        // Mode 1 ticks each row, mode 2 inverts and any other value clears. Only "T" counts as
        // ticked: in mode 2 rows with "T", "F" and an empty value become "F", "T" and "T".
        const bool marcada = modo == 1 || (modo == 2 && f.AsString() != QLatin1String("T"));
        q->Edit();
        f.SetAsString(marcada ? QStringLiteral("T") : QStringLiteral("F"));
        q->Post();
    }
    q->GotoBookmark(marca);
    q->EnableControls();
}

void TfrmAchaGra::MostraSaldo()
{
    if (!ResultadoComLinhas())
        return;
    MostraSaldoReferencia(dm->qr_SaldoEstoque, gd_Saldo, dm->qrDin_Grade->FieldByName(QStringLiteral("REFPRO")).AsString());
}

void TfrmAchaGra::MostraLotes()
{
    if (!ResultadoComLinhas())
        return;
    // Lots are looked up by the four-part item key and not by REFPRO, so the result query must
    // deliver FILMAT, CODMAT, CODCOR and CODTAM although the grid does not show them.
    TZQuery* q = dm->qrDin_Grade;
    freLotes1->MostraLotes(q->FieldByName(QStringLiteral("FILMAT")).AsString(), q->FieldByName(QStringLiteral("CODMAT")).AsString(),
                           q->FieldByName(QStringLiteral("CODCOR")).AsString(), q->FieldByName(QStringLiteral("CODTAM")).AsString());
}

void TfrmAchaGra::bt_MostraSaldoClick()
{
    // The panel decides, not the button, whose state has already flipped through the click.
    // MostraSaldo does nothing without rows, in which case the panel opens without a new balance.
    if (pn_Saldo->isVisible()) {
        pn_Saldo->hide();
        bt_MostraSaldo->setChecked(false);
        return;
    }
    pn_Saldo->show();
    bt_MostraSaldo->setChecked(true);
    MostraSaldo();
}

void TfrmAchaGra::bt_MostraLoteClick()
{
    if (pLote->isVisible()) {
        pLote->hide();
        bt_MostraLote->setChecked(false);
        return;
    }
    // The click has already checked the button, so it is released until the lots are loaded. If
    // loading aborts, the panel stays hidden and the button stays up, and the two still agree.
    bt_MostraLote->setChecked(false);
    MostraLotes();
    pLote->show();
    bt_MostraLote->setChecked(true);
}

// Hides both panels and releases their buttons together, so the next click on either one opens its
// view.
void TfrmAchaGra::EscondeVisoes()
{
    pn_Saldo->hide();
    bt_MostraSaldo->setChecked(false);
    pLote->hide();
    bt_MostraLote->setChecked(false);
}

// Discards the result but keeps the dialog open and the filters as typed, ready for another
// search. It reverses the enabling done at the end of btPesquisarClick.
void TfrmAchaGra::btCancelarClick()
{
    LimpaControleAtivo();
    dm->qrDin_Grade->Close();
    dm->qr_SaldoEstoque->Close();
    btCancelar->setEnabled(false);
    btCancelarDireita->setEnabled(false);
    EscondeVisoes();
    bt_MostraSaldo->setEnabled(false);
    bt_MostraLote->setEnabled(false);
}

void TfrmAchaGra::btSimilarClick()
{
    LimpaControleAtivo();
    if (!TemPermissao(312)) {
        MostraMensagem(QStringLiteral("Usuário sem permissão \"312 - Acessar produtos similares\""), QStringLiteral("Aviso Permissão"), 1);
        return;
    }
    QString similar;
    // The similar item takes the place of the current row as the chosen key and the dialog closes
    // as accepted, so LocalizaGrade returns the similar reference. If nothing is chosen there,
    // this dialog simply stays open.
    if (CriaFrmAchaSimilar()->LocalizaSimilar(ReferenciaEscolhida(), similar)) {
        DefineChaveEscolhida({similar});
        accept();
    }
}

// ------------------------------------------------------------------ show, close, keys

void TfrmAchaGra::FormShow()
{
    // 1. The combos (the items chosen before stay chosen).
    for (QComboBox* c : {edFilFor, edMarcaFil, cb_filcla})
        RecarregaCombo(c, 31);
    RecarregaCombo(ComboDepto, 4);
    // The domain number of a class is its index: ComboClasse[0] is filled from domain 0 and
    // ComboClasse[3] from domain 3.
    for (int i = 0; i < 4; ++i)
        RecarregaCombo(ComboClasse[i], i);
    RecarregaCombo(cb_lpc, 79);
    // 2. The price range holder.
    dm->qrVarPreco->Close();
    // FormClose closes this record, so it is opened again on each show; the Close() before it
    // covers a record that is still open. The number formats follow because they need the fields
    // of an open record.
    dm->qrVarPreco->Open();
    ConfiguraCampoNumerico(&dm->qrVarPreco->FieldByName(QStringLiteral("VALOR1")), 12, 2, false, 0);
    ConfiguraCampoNumerico(&dm->qrVarPreco->FieldByName(QStringLiteral("VALOR2")), 12, 2, false, 0);
    // 3. A collapsed filter panel comes back.
    if (Splitter->sizes().value(0) == 0)
        Splitter->setSizes({pnFiltros->width(), qMax(1, width() - pnFiltros->width())});
    // 4.
    Fichario->setCurrentWidget(tsGeral);
    if (CheckBoxRef->isEnabled())
        CheckBoxRef->setFocus();
    // 5. The remembered options.
    Apelido = ApelidoUsuario;
    CarregaIni();
    // 6. The grid layout under the user's own nickname.
    Grade()->IniAttributes.SectionName = SecaoLayout(ApelidoUsuario);
    // 7, 8.
    HabilitaClasses();
    const QString nome = dm->NomeClassificacao();
    // An empty name leaves the caption as it is, so the tick does not lose its text.
    if (!nome.isEmpty())
        ck_cla->setText(nome);
    // 9.
    if (!ResultadoComLinhas()) {
        // With an earlier result still open, the buttons keep the state the last search gave them.
        bt_MostraSaldo->setEnabled(false);
        bt_MostraLote->setEnabled(false);
    }
    // 10. Own production left forced by an earlier call.
    if (!m_producaoPropria && !ck_ProprioTerceiro->isEnabled()) {
        // Unticking fires the handler, which disables the combo; then the forced "P" is dropped
        // and the tick is given back to the user. Without this, one call restricted to own
        // production would restrict the later ones too.
        ck_ProprioTerceiro->setChecked(false);
        cb_ProprioTerceiro->setCurrentIndex(-1);
        ck_ProprioTerceiro->setEnabled(true);
    }
    // 11.
    pnl_BotaoDireita->hide();
    pnFiltros->show();
    // A result left open: its current row is the choice (OK before a new search returns it).
    GradeAlterada();
}

// Saves the layout and options and closes the helper queries. qrDin_Grade is not closed here, so
// the result is still there when the dialog is shown again; SelecionaGrades closes it itself.
void TfrmAchaGra::FormClose()
{
    if (Grade()->IniAttributes.Enabled && dm->qrDin_Grade->Active())
        Grade()->SaveToIniFile();
    SalvaIni();
    m_servico.clear();
    setWindowTitle(Titulo);
    dm->qr_SaldoEstoque->Close();
    EscondeVisoes();
    // Leaving the active edit can still write a price into its field, so this has to happen before
    // qrVarPreco is closed below.
    LimpaControleAtivo();
    // FormCloseQuery
    for (TZQuery* q : {dm->CFG, dm->Marca, dm->Fornecedor, dm->qrVarPreco})
        q->Close();
}

void TfrmAchaGra::CarregaIni()
{
    // The filter memory of the frame for four containers, each section then giving
    // "Grafia" and "Ordena": the last one (ckGrafia's) decides.
    const TIniFile ini(ObtemArquivoIni());
    for (QWidget* container : QList<QWidget*>{Grade(), Fichario, this, ckGrafia}) {
        // Limits the base's loading to one container for this pass, so each pass reads the section
        // of that container alone.
        GruposLembrados = {container};
        TfrmAchaBase::CarregaIni();
        const QString secao = SecaoIni(container);
        ckGrafia->setChecked(ini.ReadBool(secao, QStringLiteral("Grafia"), true));
        const int ordem = ini.ReadInteger(secao, QStringLiteral("Ordena"), 0);
        // A stored index outside the list falls back to the first order. With 5 orders, a stored 7
        // or -1 selects index 0 and not an empty combo.
        dbOrdenar->setCurrentIndex(ordem >= 0 && ordem < dbOrdenar->count() ? ordem : 0);
    }
    GruposLembrados.clear();
}

void TfrmAchaGra::SalvaIni()
{
    // Only the section of ckGrafia is written. CarregaIni reads that section last, so the values
    // saved here win over those found in the other three.
    GruposLembrados = {ckGrafia};
    TfrmAchaBase::SalvaIni();
    GruposLembrados.clear();
    TIniFile ini(ObtemArquivoIni());
    const QString secao = SecaoIni(ckGrafia);
    ini.WriteBool(secao, QStringLiteral("Grafia"), ckGrafia->isChecked());
    ini.WriteInteger(secao, QStringLiteral("Ordena"), dbOrdenar->currentIndex());
}

bool TfrmAchaGra::eventFilter(QObject* objeto, QEvent* evento)
{
    // The event type is tested before the cast, which is valid only for a key event.
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F6) {
        if (btSimilar->isEnabled())
            SemAbortar([this] { btSimilarClick(); });
        // F6 is consumed even when btSimilar is disabled, so the focused control does not react to
        // it. Other keys go on to the base's filter.
        return true;
    }
    return TfrmAchaBase::eventFilter(objeto, evento);
}
