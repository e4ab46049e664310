/*
 * Lets the user search programmed price changes, review them in a grid and apply or delete them,
 * in a window that alternates between two states. In the filter state, Filtro packs the left panel
 * into a TFiltroAplPre, VerificaFiltroAplPre judges it and the data module's Pesquisa opens
 * qrDin_Precos. While that shared query is open the window is in review: rows are marked through
 * FLGAPL or deleted, and GravaRevisao or btCancelarClick closes it and brings the filters back.
 * Aplicar and Limpar work on the whole programming without a search. Creation goes through Cria,
 * which reads the configuration after construction; the lists are filled at the first show.
 */
#include "ZVFAPLPRE.h"

#include "ZVCGrade.h"
#include "ZVDAPLPRE.h"
#include "ZVDDOMIN.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// A static object, so the registration happens during static initialisation, before main runs. The
// factory can return nullptr, since Cria does so when the filters cannot be prepared.
static TRegistraJanela s_registro("frmAplPre", [](QWidget* pai) -> QWidget* { return TfrmAplPre::Cria(pai); });

namespace {
// Accented literals in this source are UTF-8 bytes, so they go through fromUtf8; fromLatin1 is
// kept for the plain ASCII object and field names.
QString S(const char* t) { return QString::fromUtf8(t); }
const QString kFLGAPL = QStringLiteral("FLGAPL");
const QString kTitulo = S("Aplicação dos Preços");

// Read from the palette at each call, so the cell colours follow a palette change while the window
// is open.
QColor FaceBotao() { return QApplication::palette().color(QPalette::Button); }

// Returns the same pointer with its concrete type, so that a widget can be created, named and
// stored in its member in one expression.
template <class T>
T* Nomeia(T* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

// A text field kept in upper case as it is typed.
QLineEdit* Texto(QWidget* pai, const char* nome, int tamanho)
{
    auto* e = Nomeia(new QLineEdit(pai), nome);
    e->setMaxLength(tamanho);
    // textEdited fires for typing but not for setText, so the rewrite below does not call this
    // handler again. For the same reason, text set by code is not put in upper case here.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t != t.toUpper()) {
            // setText moves the cursor to the end; without restoring it, a letter typed in the
            // middle of the text would throw the user out of position.
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        }
    });
    return e;
}

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica)
{
    auto* b = Nomeia(new QPushButton(texto, pai), nome);
    b->setToolTip(dica);
    // With autoDefault off, Enter on a focused button does not click it: the key goes on to the
    // window, where keyPressEvent moves the focus to the next control.
    b->setAutoDefault(false);
    return b;
}

QToolButton* Figura(QWidget* pai, const char* nome, QStyle::StandardPixmap figura, const QString& dica)
{
    auto* b = Nomeia(new QToolButton(pai), nome);
    b->setIcon(pai->style()->standardIcon(figura));
    b->setToolTip(dica);
    return b;
}

// The code is the item's data, not its visible text; no choice (index -1) gives an empty string.
QString Codigo(const QComboBox* c) { return c->currentIndex() < 0 ? QString() : c->currentData().toString(); }
// Gives -1 both when nothing is chosen and when the code is not a number. For example, item data "
// 7" gives 7, an empty string gives -1.
int CodigoNumerico(const QComboBox* c)
{
    bool ok = false;
    const int v = Codigo(c).trimmed().toInt(&ok);
    return ok ? v : -1;
}
} // namespace

// Builds the window in two steps, because PreparaFiltros may raise and the failure has to be
// reported here. On failure the error is logged, the user is told, the window is deleted and
// nullptr is returned, so callers must test the result. The log entry reads the title and name
// from the window and must therefore come before the delete.
TfrmAplPre* TfrmAplPre::Cria(QWidget* pai, TdmAplPre* dm)
{
    auto* janela = new TfrmAplPre(pai, dm);
    try {
        janela->PreparaFiltros();
    } catch (const std::exception& e) {
        GravaLogErro(QString::fromUtf8(e.what()), janela->windowTitle(), janela->objectName());
        MostraMensagem(S("Não foi possível preparar os filtros"), QStringLiteral("Erro"), 0);
        delete janela;
        return nullptr;
    }
    return janela;
}

// Uses the data module passed in, or one from CriaDmAplPre when there is none. The order of the
// calls matters: MontaTela creates the widgets that Conecta connects and EstadoFiltro enables.
TfrmAplPre::TfrmAplPre(QWidget* pai, TdmAplPre* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmAplPre())
{
    setObjectName(QStringLiteral("frmAplPre"));
    setWindowTitle(S("Aplica Preços"));
    // An accepted close deletes the window, so a pointer kept by a caller is no longer valid after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
    Conecta();
    EstadoFiltro();
}

TfrmAplPre::~TfrmAplPre()
{
    TZQuery* q = m_dm->qrDin_Precos;
    // The grid and the scroll handler are detached before the query is closed. AfterScroll
    // captures this window, and a query that outlives it would otherwise call into a destroyed
    // object.
    grdPrecos->SetDataSet(nullptr);
    q->AfterScroll = nullptr;
    m_dm->FechaRevisao();
}

QCheckBox* TfrmAplPre::CheckClasse(int n) const
{
    // Valid for n from 1 to 4; any other value falls through to the fourth class, without an
    // error.
    return n == 1 ? ckClasse1 : n == 2 ? ckClasse2 : n == 3 ? ckClasse3 : ckClasse4;
}

QComboBox* TfrmAplPre::ComboClasse(int n) const
{
    return n == 1 ? cbClasse1 : n == 2 ? cbClasse2 : n == 3 ? cbClasse3 : cbClasse4;
}

// ------------------------------------------------------------------ screen

void TfrmAplPre::MontaTela()
{
    auto* raiz = new QHBoxLayout(this);
    pnFiltros = Nomeia(new QWidget(this), "pnFiltros");
    MontaFiltros();
    raiz->addWidget(pnFiltros);
    auto* direita = new QVBoxLayout;
    // MontaGrade creates both grdPrecos and gbProduto, so it has to run before the two are added
    // to the layout; MontaBotoes likewise comes before the button bar is filled.
    MontaGrade();
    direita->addWidget(grdPrecos, 1);
    direita->addWidget(gbProduto);
    MontaBotoes();
    auto* barra = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{btExclui, btInverte, btMarcaTodos, btDesmarca})
        barra->addWidget(w);
    barra->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{btLimpar, btPesquisar, btAplicaTodos, btOk, btCancelar})
        barra->addWidget(w);
    direita->addLayout(barra);
    raiz->addLayout(direita, 1);
    resize(1100, 620);
}

void TfrmAplPre::MontaFiltros()
{
    auto* l = new QVBoxLayout(pnFiltros);
    l->setContentsMargins(0, 0, 0, 0);

    gbReferencia = Nomeia(new QGroupBox(S("Referência:"), pnFiltros), "gbReferencia");
    auto* lr = new QHBoxLayout(gbReferencia);
    CheckBoxRef = Nomeia(new QCheckBox(S("Código"), gbReferencia), "CheckBoxRef");
    edReferencia = Texto(gbReferencia, "edReferencia", 30);
    lr->addWidget(CheckBoxRef);
    lr->addWidget(edReferencia, 1);
    l->addWidget(gbReferencia);

    gbNome = Nomeia(new QGroupBox(S("Nome do Produto:"), pnFiltros), "gbNome");
    auto* ln = new QGridLayout(gbNome);
    edIniciaCom = Texto(gbNome, "edIniciaCom", 30);
    edContem = Texto(gbNome, "edContem", 30);
    ln->addWidget(new QLabel(S("Inicia com"), gbNome), 0, 0);
    ln->addWidget(edIniciaCom, 0, 1);
    ln->addWidget(new QLabel(S("Contém"), gbNome), 1, 0);
    ln->addWidget(edContem, 1, 1);
    l->addWidget(gbNome);

    gbGrade = Nomeia(new QGroupBox(S("Grade:"), pnFiltros), "gbGrade");
    auto* lg = new QGridLayout(gbGrade);
    edDivisao = Texto(gbGrade, "edDivisao", 10);
    edSubdivisao = Texto(gbGrade, "edSubdivisao", 10);
    lg->addWidget(new QLabel(S("Divisão"), gbGrade), 0, 0);
    lg->addWidget(edDivisao, 0, 1);
    lg->addWidget(new QLabel(S("Subdivisão"), gbGrade), 1, 0);
    lg->addWidget(edSubdivisao, 1, 1);
    l->addWidget(gbGrade);

    gbOutros = Nomeia(new QGroupBox(S("Outros filtros:"), pnFiltros), "gbOutros");
    auto* lo = new QGridLayout(gbOutros);
    // Arrays of the members' addresses, so that the loop can create each widget straight into its
    // named member. Index 0 is class 1, which is also how Filtro numbers its arrays.
    QCheckBox** cks[] = {&ckClasse1, &ckClasse2, &ckClasse3, &ckClasse4};
    QComboBox** cbs[] = {&cbClasse1, &cbClasse2, &cbClasse3, &cbClasse4};
    for (int i = 0; i < 4; ++i) {
        *cks[i] = new QCheckBox(QString::number(i + 1) + S("ª Classe"), gbOutros);
        (*cks[i])->setObjectName(QStringLiteral("ckClasse%1").arg(i + 1));
        *cbs[i] = new QComboBox(gbOutros);
        (*cbs[i])->setObjectName(QStringLiteral("cbClasse%1").arg(i + 1));
        lo->addWidget(*cks[i], i, 0);
        // The list spans columns 1 to 3, because the producer row below needs those three cells
        // for branch, code and button.
        lo->addWidget(*cbs[i], i, 1, 1, 3);
    }
    ckDepto = Nomeia(new QCheckBox(S("Departamento"), gbOutros), "ckDepto");
    cbDepto = Nomeia(new QComboBox(gbOutros), "cbDepto");
    lo->addWidget(ckDepto, 4, 0);
    lo->addWidget(cbDepto, 4, 1, 1, 3);
    CheckBoxMarca = Nomeia(new QCheckBox(S("Produtor"), gbOutros), "CheckBoxMarca");
    cbFilMar = Nomeia(new QComboBox(gbOutros), "cbFilMar");
    // Six characters at most, the same width to which edCodMarExit and Filtro pad the code.
    edCodMar = Texto(gbOutros, "edCodMar", 6);
    btMarca = Nomeia(new QToolButton(gbOutros), "btMarca");
    btMarca->setText(QStringLiteral("..."));
    edNomMar = Nomeia(new QLineEdit(gbOutros), "edNomMar");
    edNomMar->setReadOnly(true);
    // The name is only a result of the lookup, so Tab and the mouse skip the field; nothing typed
    // can make it disagree with the code.
    edNomMar->setFocusPolicy(Qt::NoFocus);
    lo->addWidget(CheckBoxMarca, 5, 0);
    lo->addWidget(cbFilMar, 5, 1);
    lo->addWidget(edCodMar, 5, 2);
    lo->addWidget(btMarca, 5, 3);
    lo->addWidget(edNomMar, 6, 1, 1, 3);
    CheckBoxUsu = Nomeia(new QCheckBox(S("Usuário"), gbOutros), "CheckBoxUsu");
    cbUsuario = Nomeia(new QComboBox(gbOutros), "cbUsuario");
    lo->addWidget(CheckBoxUsu, 7, 0);
    lo->addWidget(cbUsuario, 7, 1, 1, 3);
    l->addWidget(gbOutros);

    gbOrdem = Nomeia(new QGroupBox(S("Ordenação"), pnFiltros), "gbOrdem");
    auto* lord = new QHBoxLayout(gbOrdem);
    rbCodigo = Nomeia(new QRadioButton(S("Código"), gbOrdem), "rbCodigo");
    rbDescricao = Nomeia(new QRadioButton(S("Descrição"), gbOrdem), "rbDescricao");
    rbReferencia = Nomeia(new QRadioButton(S("Referência"), gbOrdem), "rbReferencia");
    // A radio button is ticked from the start, so the search has an order even when the user
    // chooses none.
    rbCodigo->setChecked(true);
    for (QRadioButton* r : {rbCodigo, rbDescricao, rbReferencia})
        lord->addWidget(r);
    l->addWidget(gbOrdem);
    ckVerTodos = Nomeia(new QCheckBox(S("Ver todos"), pnFiltros), "ckVerTodos");
    l->addWidget(ckVerTodos);
    l->addStretch();

    for (QLineEdit* e : {edReferencia, edIniciaCom, edContem, edDivisao, edSubdivisao, edCodMar})
        e->installEventFilter(this);
    // A list drops itself down on F4: here F4 searches wherever the focus is.
    for (QComboBox* c : {cbClasse1, cbClasse2, cbClasse3, cbClasse4, cbDepto, cbFilMar, cbUsuario})
        c->installEventFilter(this);
}

void TfrmAplPre::MontaGrade()
{
    grdPrecos = Nomeia(new TZGrade(this), "grdPrecos");
    // Rows cannot be added or deleted through the grid itself; btExcluiClick deletes from the
    // query instead.
    grdPrecos->AllowInsert = false;
    grdPrecos->AllowDelete = false;
    // Tab-separated entries that start with the field name and carry the title in third place.
    // FLGAPL, the mark, is the one entry ending in F; the others end in T.
    grdPrecos->SetSelected({S("FLGAPL\t6\t Aplica\tF"), S("CODPRO\t16\tCódigo\tT"), S("REFPRO\t14\tRef.\tT"),
                            S("DESPRE\t16\tTabela\tT"), S("DESMOE\t5\t$\tT"), S("NEWPRE\t12\tNovo Preço\tT"),
                            S("PRECOV\t12\tPreço Atual\tT"), S("PERDIF\t12\t%~Diferença\tT"), S("NOMUSU\t20\tUsuário\tT"),
                            S("FILUSU\t6\tFilial~Usuário\tT"), S("CODUSU\t8\tCódigo~Usuário\tT"),
                            S("ULTREA\t16\tData da~Programação\tT"), S("REAANT\t16\tData Último~Reajuste\tT"),
                            S("DESMAT\t30\tDescrição\tT"), S("ESPMAT\t30\tEspecificação\tT")});
    grdPrecos->SetDataSet(m_dm->qrDin_Precos);
    grdPrecos->DefineColunaMarca(kFLGAPL);
    grdPrecos->SetColunasFixas(1);
    // The fixed column is drawn by a view of its own when there is one, and that view gets its own
    // key presses. Both are filtered so that Space toggles the mark wherever the focus is.
    grdPrecos->installEventFilter(this);
    if (grdPrecos->VisaoFixa())
        grdPrecos->VisaoFixa()->installEventFilter(this);
    // Marked rows in black, the others in grey; only the mark cell has the window colour.
    grdPrecos->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        const bool marcado = m_dm->qrDin_Precos->FieldByName(kFLGAPL).AsString() == QLatin1String("T");
        a.texto = marcado ? QColor(Qt::black) : QColor(Qt::gray);
        a.fundo = campo.compare(kFLGAPL, Qt::CaseInsensitive) == 0 ? palette().color(QPalette::Base) : FaceBotao();
    };

    gbProduto = Nomeia(new QGroupBox(S("Produto"), this), "gbProduto");
    auto* lp = new QGridLayout(gbProduto);
    auto rotulo = [this](const char* nome) {
        auto* r = Nomeia(new QLabel(gbProduto), nome);
        r->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return r;
    };
    lbDesMat = rotulo("lbDesMat");
    lbEspMat = rotulo("lbEspMat");
    lbTituloDiv = rotulo("lbTituloDiv");
    lbIteDiv = rotulo("lbIteDiv");
    lbTituloSub = rotulo("lbTituloSub");
    lbIteSub = rotulo("lbIteSub");
    lp->addWidget(new QLabel(S("Descrição"), gbProduto), 0, 0);
    lp->addWidget(lbDesMat, 0, 1, 1, 3);
    lp->addWidget(new QLabel(S("Especificação"), gbProduto), 1, 0);
    lp->addWidget(lbEspMat, 1, 1, 1, 3);
    lp->addWidget(lbTituloDiv, 2, 0);
    lp->addWidget(lbIteDiv, 2, 1);
    lp->addWidget(lbTituloSub, 2, 2);
    lp->addWidget(lbIteSub, 2, 3);
}

void TfrmAplPre::MontaBotoes()
{
    btLimpar = Botao(this, "btLimpar", S("&Limpar"), S("Limpar toda a programação de preços. Via teclado use Alt + L"));
    btPesquisar = Botao(this, "btPesquisar", S("&Pesquisar"),
                        S("Localizar itens de grade conforme os dados informados. Via teclado use F4."));
    // Apli&car and &Cancelar both use Alt+C. This works because EstadoFiltro and EstadoRevisao
    // never leave the two enabled together, and Qt ignores the mnemonic of a disabled button.
    btAplicaTodos = Botao(this, "btAplicaTodos", S("Apli&car"), S("Aplicar todos os preços programados. Via teclado use Alt + C"));
    btOk = Botao(this, "btOk", S("O&K"), S("Aplicar definitivamente os preços selecionados. Via teclado use F12"));
    btCancelar = Botao(this, "btCancelar", S("&Cancelar"), S("Cancelar todos os itens. Via teclado use Esc"));
    btExclui = Figura(this, "btExclui", QStyle::SP_TrashIcon, QString());
    btInverte = Figura(this, "btInverte", QStyle::SP_BrowserReload, S("Inverter seleção."));
    btMarcaTodos = Figura(this, "btMarcaTodos", QStyle::SP_DialogApplyButton, S("Marcar todos."));
    btDesmarca = Figura(this, "btDesmarca", QStyle::SP_DialogResetButton, S("Desmarcar todos."));
}

void TfrmAplPre::Conecta()
{
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btAplicaTodos, &QPushButton::clicked, this, [this] { btAplicaTodosClick(); });
    connect(btLimpar, &QPushButton::clicked, this, [this] { btLimparClick(); });
    connect(btExclui, &QToolButton::clicked, this, [this] { btExcluiClick(); });
    // MarcaTodos takes 0 to invert, 1 to mark and -1 to unmark.
    connect(btInverte, &QToolButton::clicked, this, [this] { MarcaTodos(0); });
    connect(btMarcaTodos, &QToolButton::clicked, this, [this] { MarcaTodos(1); });
    connect(btDesmarca, &QToolButton::clicked, this, [this] { MarcaTodos(-1); });
    connect(btMarca, &QToolButton::clicked, this, [this] { btMarcaClick(); });
    connect(CheckBoxRef, &QCheckBox::toggled, this, [this] { RefLigada(); });
    connect(ckDepto, &QCheckBox::toggled, this, [this] { HabilitaCaixa(ckDepto, {cbDepto}); });
    connect(CheckBoxMarca, &QCheckBox::toggled, this, [this] { HabilitaCaixa(CheckBoxMarca, {cbFilMar, edCodMar, btMarca}); });
    connect(CheckBoxUsu, &QCheckBox::toggled, this, [this] { HabilitaCaixa(CheckBoxUsu, {cbUsuario}); });
    for (int n = 1; n <= 4; ++n)
        connect(CheckClasse(n), &QCheckBox::toggled, this, [this, n] { HabilitaCaixa(CheckClasse(n), {ComboClasse(n)}); });
    // Keeps the product panel on the current row as the user moves through the grid; the
    // destructor removes this handler.
    m_dm->qrDin_Precos->AfterScroll = [this](TZQuery&) { MostraProduto(); };
    // toggled fires only on a change and the boxes start unticked, so the initial disabled state
    // has to be applied by hand here.
    RefLigada();
    HabilitaCaixa(ckDepto, {cbDepto});
    HabilitaCaixa(CheckBoxMarca, {cbFilMar, edCodMar, btMarca});
    HabilitaCaixa(CheckBoxUsu, {cbUsuario});
    for (int n = 1; n <= 4; ++n)
        HabilitaCaixa(CheckClasse(n), {ComboClasse(n)});
}

// A box's controls follow it; unticked, they are emptied.
void TfrmAplPre::HabilitaCaixa(QCheckBox* caixa, std::initializer_list<QWidget*> controles)
{
    // Emptying the controls of an unticked box means that ticking it again starts from no choice
    // rather than from an old value. A tool button in the list is only enabled or disabled.
    const bool ligada = caixa->isChecked();
    for (QWidget* w : controles) {
        w->setEnabled(ligada);
        if (ligada)
            continue;
        if (auto* c = qobject_cast<QComboBox*>(w))
            c->setCurrentIndex(-1);
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
    }
    // The producer's name is not among the controls passed in, since it is display only, so it is
    // cleared separately.
    if (caixa == CheckBoxMarca && !ligada)
        edNomMar->clear();
}

// "Código" ticked: the search is by reference alone.
void TfrmAplPre::RefLigada()
{
    const bool porReferencia = CheckBoxRef->isChecked();
    edReferencia->setEnabled(porReferencia);
    if (!porReferencia)
        edReferencia->clear();
    // The groups are hidden, not emptied: their values come back when the box is unticked, and
    // Filtro still copies them. The porReferencia flag tells the search which case applies.
    for (QGroupBox* g : {gbNome, gbGrade, gbOutros})
        g->setVisible(!porReferencia);
}

// The class boxes of the classes the configuration names; raises when it cannot be read.
void TfrmAplPre::PreparaFiltros()
{
    // The configuration is read first, because the captions and the enabled state below are taken
    // from it. An exception passes up to Cria.
    m_dm->AbreConfiguracao();
    for (int n = 1; n <= 4; ++n) {
        CheckClasse(n)->setText(m_dm->Classe(n));
        // A class that is not configured leaves its box disabled and unticked, so its list stays
        // disabled too and its filter stays off.
        CheckClasse(n)->setEnabled(m_dm->ClasseConfigurada(n));
    }
}

void TfrmAplPre::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Qt sends a show event each time the window reappears. Without the flag, FormShow would
    // refill the lists and wipe the user's choices.
    if (!m_mostrada) {
        m_mostrada = true;
        FormShow();
    }
}

void TfrmAplPre::FormShow()
{
    PreencheComboDominio(cbFilMar, 31);
    PreencheComboDominio(cbDepto, 4);
    PreencheComboDominio(cbUsuario, 39);
    // The class lists use the domain numbers 0 to 3, one less than the class: class 1 reads domain
    // 0, class 4 domain 3.
    for (int n = 1; n <= 4; ++n)
        PreencheComboDominio(ComboClasse(n), n - 1);
    // A QComboBox selects its first item when it is filled. Index -1 restores "no choice", which
    // Codigo turns into an empty code.
    for (QComboBox* c : {cbFilMar, cbDepto, cbUsuario, cbClasse1, cbClasse2, cbClasse3, cbClasse4})
        c->setCurrentIndex(-1);
    CheckBoxRef->setFocus();
}

// ------------------------------------------------------------------ states

bool TfrmAplPre::Revisando() const { return m_dm->qrDin_Precos->Active(); }

// Sets the controls for filling in filters. Call it after the query is closed, since the
// MostraProduto at the end blanks the product panel only when there is no current row.
void TfrmAplPre::EstadoFiltro()
{
    pnFiltros->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{btLimpar, btPesquisar, btAplicaTodos})
        w->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{btOk, btCancelar, btExclui, btInverte, btMarcaTodos, btDesmarca})
        w->setEnabled(false);
    grdPrecos->ReadOnly = true;
    MostraProduto();
}

void TfrmAplPre::EstadoRevisao()
{
    const bool aplica = !ckVerTodos->isChecked();
    // Locking the panel keeps ckVerTodos and the filters as they were when the search ran;
    // MarcaTodos reads ckVerTodos again during the review.
    pnFiltros->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{btLimpar, btPesquisar, btAplicaTodos})
        w->setEnabled(false);
    btCancelar->setEnabled(true);
    btExclui->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{btOk, btInverte, btMarcaTodos, btDesmarca})
        w->setEnabled(aplica);
    grdPrecos->ReadOnly = !aplica;
    grdPrecos->AtualizaColunas();
}

void TfrmAplPre::MostraProduto()
{
    TZQuery* q = m_dm->qrDin_Precos;
    // A closed or empty query has no row to read, so the labels are blanked instead.
    const bool linha = q->Active() && !q->IsEmpty();
    auto campo = [q, linha](const char* nome) {
        return linha ? q->FieldByName(QString::fromLatin1(nome)).AsString() : QString();
    };
    lbDesMat->setText(campo("DESMAT"));
    lbEspMat->setText(campo("ESPMAT"));
    lbTituloDiv->setText(campo("NOMDIV"));
    lbIteDiv->setText(campo("ITEDIV"));
    lbTituloSub->setText(campo("NOMSUB"));
    lbIteSub->setText(campo("ITESUB"));
}

// ------------------------------------------------------------------ producer

void TfrmAplPre::MostraProdutor(const QString& filial, const QString& codigo)
{
    // Local copies, because the lookup may hand back another branch and code, as it must when both
    // are passed in empty. The values read afterwards are the ones found.
    QString fil = filial, cod = codigo;
    {
        // The lookup may open a window that takes the focus from edCodMar; the flag keeps
        // eventFilter from starting a second lookup on that FocusOut.
        m_buscando = true;
        const bool achou = CriaFrmAchaPar()->LocalizaProdutor(fil, cod);
        m_buscando = false;
        if (!achou) {
            // Only the name is cleared: the typed code stays in its field and still takes part in
            // the search.
            edNomMar->clear();
            return;
        }
    }
    // If the branch is not in the list, findData gives -1 and the list is left with no choice.
    cbFilMar->setCurrentIndex(cbFilMar->findData(fil));
    edCodMar->setText(cod);
    edNomMar->setText(m_dm->NomeProdutor(fil, cod));
}

// Starts the lookup with nothing filled in, whatever the branch and code fields hold.
void TfrmAplPre::btMarcaClick() { MostraProdutor(QString(), QString()); }

void TfrmAplPre::edCodMarExit()
{
    // An emptied code starts no lookup, so the user can leave the field blank and move on.
    if (edCodMar->text().trimmed().isEmpty()) {
        edNomMar->clear();
        return;
    }
    // Codes are compared right-aligned in six positions: "42" becomes four spaces followed by
    // "42".
    edCodMar->setText(PreencheEsquerda(edCodMar->text(), QLatin1Char(' '), 6));
    MostraProdutor(Codigo(cbFilMar), edCodMar->text());
}

bool TfrmAplPre::eventFilter(QObject* objeto, QEvent* evento)
{
    // The event is not consumed: it goes on to the field, which still needs its own FocusOut
    // handling.
    if (evento->type() == QEvent::FocusOut && objeto == edCodMar && !m_buscando)
        edCodMarExit();
    if (evento->type() == QEvent::KeyPress && qobject_cast<QComboBox*>(objeto)) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // Only the bare key is taken, so Alt+F4 keeps its usual meaning. Returning true stops the
        // list from dropping down.
        if (k->key() == Qt::Key_F4 && k->modifiers() == Qt::NoModifier) {
            btPesquisarClick();
            return true;
        }
    }
    if (evento->type() == QEvent::KeyPress && (objeto == grdPrecos || objeto == grdPrecos->VisaoFixa())) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Space && k->modifiers() == Qt::NoModifier) {
            // btOk is enabled exactly when the review allows marking, so it serves as the test
            // here. Space is consumed even when marking is off, so the grid never acts on it.
            if (btOk->isEnabled())
                AlternaMarcaAtual();
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

// ------------------------------------------------------------------ search

TFiltroAplPre TfrmAplPre::Filtro() const
{
    TFiltroAplPre f;
    f.porReferencia = CheckBoxRef->isChecked();
    f.referencia = edReferencia->text();
    f.nomeInicia = edIniciaCom->text();
    f.nomeContem = edContem->text();
    f.divisao = edDivisao->text();
    f.subdivisao = edSubdivisao->text();
    f.produtor = CheckBoxMarca->isChecked();
    f.filialProdutor = Codigo(cbFilMar);
    // Padded here as well, because F4 pressed inside edCodMar searches before the field loses the
    // focus and edCodMarExit has run.
    f.codigoProdutor = edCodMar->text().trimmed().isEmpty() ? QString() : PreencheEsquerda(edCodMar->text(), QLatin1Char(' '), 6);
    f.departamento = ckDepto->isChecked();
    // The numeric codes are -1 when nothing valid is chosen, even with the box ticked, so that
    // case reaches VerificaFiltroAplPre as it stands.
    f.codigoDepartamento = CodigoNumerico(cbDepto);
    for (int n = 1; n <= 4; ++n) {
        f.classe[n - 1] = CheckClasse(n)->isChecked();
        f.codigoClasse[n - 1] = CodigoNumerico(ComboClasse(n));
    }
    f.usuario = CheckBoxUsu->isChecked();
    f.apelidoUsuario = Codigo(cbUsuario);
    // 0 orders by code, 1 by description and 2 by reference; code is the fallback.
    f.ordem = rbDescricao->isChecked() ? 1 : rbReferencia->isChecked() ? 2 : 0;
    f.verTodos = ckVerTodos->isChecked();
    return f;
}

void TfrmAplPre::btPesquisarClick()
{
    // F4 reaches this method without passing through the button, so the enabled test is what stops
    // a new search during a review.
    if (!btPesquisar->isEnabled())
        return;
    const TFiltroAplPre f = Filtro();
    // The first two results refuse the search and put the focus where the user can correct it; a
    // slow search goes ahead only on Yes.
    switch (VerificaFiltroAplPre(f)) {
    case TVerificacaoAplPre::SemReferencia:
        MostraMensagem(S("Entre com o código da referência"), QStringLiteral("Erro"), 1);
        edReferencia->setFocus();
        return;
    case TVerificacaoAplPre::SemFiltro:
        MostraMensagem(S("Preencha pelo menos uma das condições acima antes de iniciar a pesquisa"), QStringLiteral("Erro"), 1);
        CheckBoxRef->setFocus();
        return;
    case TVerificacaoAplPre::Demorada:
        if (MostraMensagem(S("Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"), windowTitle(), 3) != idYes)
            return;
        break;
    case TVerificacaoAplPre::Pesquisa:
        break;
    }
    TZQuery* q = m_dm->qrDin_Precos;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_dm->Pesquisa(f);
        // Override cursors stack in Qt, so each path restores its own once, before a message box
        // appears under a wait cursor.
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        // Revisando looks only at whether the query is open. Leaving it open after a failure would
        // make closeEvent treat the window as being in review.
        q->Close();
        MostraMensagem(QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
        return;
    }
    if (q->IsEmpty()) {
        // An empty result never becomes a review: the query is closed and the filters stay enabled
        // for another try.
        q->Close();
        MostraMensagem(S("Nenhum item de grade satisfaz a condição"), QStringLiteral("Erro"), 1);
        return;
    }
    // The formats are set on the fields of the open result, so this runs after each successful
    // search.
    ConfiguraCampos();
    EstadoRevisao();
    MostraProduto();
    // With the focus in the grid, Space marks rows straight away.
    grdPrecos->setFocus();
    if (ckVerTodos->isChecked())
        MostraMensagem(S("A opção \"Ver Todos\" é somente para consulta.\r\n  Para poder aplicar desative esta opção."),
                       QStringLiteral("Aviso"), 1);
}

void TfrmAplPre::ConfiguraCampos()
{
    TZQuery* q = m_dm->qrDin_Precos;
    for (const char* c : {"NEWPRE", "PRECOV"})
        ConfiguraCampoNumerico(&q->FieldByName(QString::fromLatin1(c)), 12, 4, false, 0);
    // In this pattern mm is the month and nn the minutes.
    for (const char* c : {"ULTREA", "REAANT"})
        q->FieldByName(QString::fromLatin1(c)).DisplayFormat = QStringLiteral("dd/mm/yyyy hh:nn");
}

// ------------------------------------------------------------------ review

void TfrmAplPre::AlternaMarcaAtual()
{
    TZQuery* q = m_dm->qrDin_Precos;
    if (!q->Active() || q->IsEmpty())
        return;
    // Anything other than "T" counts as unmarked, so an empty flag becomes "T" on the first
    // toggle.
    const bool marcado = q->FieldByName(kFLGAPL).AsString() == QLatin1String("T");
    q->Edit();
    q->FieldByName(kFLGAPL).SetAsString(marcado ? QStringLiteral("F") : QStringLiteral("T"));
    q->Post();
}

// Applies one mark to the whole result: 0 inverts, a positive mode marks, a negative one unmarks.
// With rows T, F, T, mode 0 gives F, T, F, while mode 1 writes only the second row.
void TfrmAplPre::MarcaTodos(int modo)
{
    TZQuery* q = m_dm->qrDin_Precos;
    if (!q->Active() || q->IsEmpty() || ckVerTodos->isChecked())
        return;
    // Finishes a row still being edited before the loop moves away from it.
    q->CheckBrowseMode();
    // The grid would otherwise follow the cursor through every row; EnableControls at the end
    // pairs with this call.
    q->DisableControls();
    for (q->First(); !q->Eof(); q->Next()) {
        const bool marcado = q->FieldByName(kFLGAPL).AsString() == QLatin1String("T");
        const bool novo = modo == 0 ? !marcado : modo > 0;
        // Rows already in the wanted state are not edited, which avoids needless pending updates.
        if (novo == marcado)
            continue;
        q->Edit();
        q->FieldByName(kFLGAPL).SetAsString(novo ? QStringLiteral("T") : QStringLiteral("F"));
        q->Post();
    }
    // The cursor ends on the first row, not on the one the user had selected.
    q->First();
    q->EnableControls();
}

void TfrmAplPre::btExcluiClick()
{
    TZQuery* q = m_dm->qrDin_Precos;
    if (!btExclui->isEnabled() || !q->Active() || q->IsEmpty())
        return;
    q->CheckBrowseMode();
    // Asks no question, because the row leaves only the review here: GravaRevisao writes the
    // deletion through GravaExclusoes, and btCancelarClick never calls that.
    q->Delete();
    MostraProduto();
}

bool TfrmAplPre::btOkClick()
{
    if (!btOk->isEnabled())
        return false;
    return GravaRevisao();
}

// The marked rows applied (after the question), then the rows deleted in the review removed
// (also when nothing was marked or the question was answered No), then the review closed.
// A failure keeps the review open as it stands.
bool TfrmAplPre::GravaRevisao()
{
    TZQuery* q = m_dm->qrDin_Precos;
    // A mark still being edited has to be posted first, or ContaMarcados might not see it.
    q->CheckBrowseMode();
    if (m_dm->ContaMarcados() == 0) {
        MostraMensagem(S("Nenhum registro foi selecionado para aplicar!"), QStringLiteral("Aviso"), 1);
    } else if (MostraMensagem(S("Confirma a aplicação dos novos preços selecionados?"), kTitulo, 3) == idYes) {
        try {
            m_dm->AplicaMarcados();
        } catch (const std::exception& e) {
            MostraMensagem(S("Falha na Gravação dos dados !\r\n") + QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
            // Returning here skips the deletions too, so they stay pending along with the marks
            // for another attempt.
            return false;
        }
    }
    try {
        m_dm->GravaExclusoes();
    } catch (const std::exception& e) {
        // The message shown gives no cause, so the exception's text goes to the log.
        GravaLogErro(QString::fromUtf8(e.what()), windowTitle(), objectName());
        MostraMensagem(S("Falha na exclusão dos dados!"), QStringLiteral("Erro"), 0);
        return false;
    }
    // Closing comes first, so that EstadoFiltro finds no current row and blanks the product panel.
    m_dm->FechaRevisao();
    EstadoFiltro();
    return true;
}

void TfrmAplPre::btCancelarClick()
{
    if (!btCancelar->isEnabled())
        return;
    // The review is dropped without a question and without applying or deleting anything; Esc
    // takes the same path.
    m_dm->FechaRevisao();
    EstadoFiltro();
}

// ------------------------------------------------------------------ whole table

void TfrmAplPre::btAplicaTodosClick()
{
    if (!btAplicaTodos->isEnabled())
        return;
    try {
        // Counted inside the try, so a failure to count is reported like a failure to apply. No
        // filter is passed: the total and AplicaTodos cover the whole programming, whatever the
        // panel holds.
        const int total = m_dm->ContaPendentes();
        if (MostraMensagem(S("Deseja APLICAR toda a programação? \r\nTotal de registros: ") + QString::number(total), kTitulo, 3)
            != idYes)
            return;
        m_dm->AplicaTodos();
    } catch (const std::exception& e) {
        MostraMensagem(S("Falha ao aplicar os preços!\r\n") + QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
    }
}

void TfrmAplPre::btLimparClick()
{
    if (!btLimpar->isEnabled())
        return;
    // Like Aplicar, this ignores the filters, so the question is the only step between the click
    // and emptying the whole programming.
    if (MostraMensagem(S("Deseja EXCLUIR toda a programação ?"), kTitulo, 3) != idYes)
        return;
    try {
        m_dm->LimpaTodos();
    } catch (const std::exception& e) {
        MostraMensagem(S("Falha na Exclusão dos dados !\r\n") + QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
    }
}

// ------------------------------------------------------------------ keys and closing

void TfrmAplPre::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        btPesquisarClick();
        return;
    case Qt::Key_F12:
        btOkClick();
        return;
    case Qt::Key_Escape:
        // Esc works in two steps: the first leaves the review, the next closes the window. Inside
        // an MDI area the subwindow is closed, not just its content; it asks this window in turn,
        // so closeEvent still decides.
        if (btCancelar->isEnabled())
            btCancelarClick();
        else if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves on like Tab in the filters, but in the grid it leaves the focus where it is.
        if (!grdPrecos->hasFocus())
            focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void TfrmAplPre::closeEvent(QCloseEvent* e)
{
    TZQuery* q = m_dm->qrDin_Precos;
    if (Revisando()) {
        try {
            // Ends an edit in progress so that UpdatesPending can count it. An exception is
            // swallowed here, so a row that cannot be posted does not block the closing.
            q->CheckBrowseMode();
        } catch (const std::exception&) {
        }
        // A review in which nothing was changed closes without a question.
        if (q->UpdatesPending()) {
            const int r = MostraMensagem(S("Dados alterados. Salvar alterações antes de fechar?"), QStringLiteral("Aviso"), 4);
            // The window stays open on Cancel, or on Yes when GravaRevisao fails. No goes on and
            // drops the changes. Yes can bring up a second question, the one GravaRevisao asks
            // before applying.
            if (r == idCancel || (r == idYes && !GravaRevisao())) {
                e->ignore();
                return;
            }
        }
        // After a successful GravaRevisao the review is already closed, and the destructor calls
        // FechaRevisao once more, so that method has to accept repeated calls.
        m_dm->FechaRevisao();
        EstadoFiltro();
    }
    // Accepting lets Qt delete the window, because of WA_DeleteOnClose.
    e->accept();
}
