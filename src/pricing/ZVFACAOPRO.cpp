/*
 * Drives one modal dialog that either schedules a price adjustment or creates an inventory for the
 * products its filters select. ConfiguraAcao sets the mode, opens the filter queries and runs the
 * dialog; showEvent refills the lists and brings the fields in line with their boxes.
 * btProcessaClick checks the price range and branches by mode; for an adjustment, Filtro gathers
 * the screen for the data module. The instance survives between calls, so AoFechar clears filters
 * and closes queries at the end. The look-ups share m_buscando, which keeps a focus change during
 * a search from starting another.
 */
#include "ZVFACAOPRO.h"

#include "ZVDDOMIN.h"
#include "ZVFLCPAR.h"
#include "ZVFLCPRO.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfrmAcaoPro* frmAcaoPro = nullptr;

// The dialog is created once without a parent and then reused, so what the user left in it is
// still there at the next call unless AoFechar or ConfiguraAcao resets it.
TfrmAcaoPro* CriaFrmAcaoPro()
{
    if (!frmAcaoPro)
        frmAcaoPro = new TfrmAcaoPro(nullptr, CriaDmAcaoProd());
    return frmAcaoPro;
}

static TRegistraCriacaoInicial s_registro(300, "frmAcaoPro", [](QObject*) -> QObject* { return CriaFrmAcaoPro(); });
// Every caller reaches the one start-up instance through the registry.
static TRegistraJanela s_janela("frmAcaoPro", [](QWidget*) -> QWidget* { return CriaFrmAcaoPro(); });

namespace {
const QString kAviso = QStringLiteral("Aviso");
const QString kErro = QStringLiteral("Erro");

// Returns the widget with its own type, so that creating, naming and assigning fit in one
// expression.
template <class T>
T* Nomeia(T* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

QToolButton* BotaoBusca(QWidget* pai, const char* nome)
{
    auto* b = Nomeia(new QToolButton(pai), nome);
    b->setText(QStringLiteral("..."));
    // Without focus of its own the button does not take it from the code field when clicked.
    // Otherwise the field's FocusOut would start a search before the one the button asks for.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLineEdit* Exibicao(QWidget* pai, const char* nome)
{
    auto* e = Nomeia(new QLineEdit(pai), nome);
    e->setReadOnly(true);
    // Keeps the display out of the tab order, so Enter and Tab go from one editable field to the
    // next.
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// Gives the branch code of the chosen entry, or an empty text when none is chosen. An entry that
// carries no data falls back on the first three characters of its text, so "001 Centro" gives
// "001".
QString FilialDe(const QComboBox* c)
{
    if (c->currentIndex() < 0)
        return QString();
    const QString dado = c->currentData().toString();
    return dado.isEmpty() ? c->currentText().left(3) : dado;
}

// A branch that is not in the list makes findData return -1, which leaves nothing chosen rather
// than the previous entry.
void EscolheFilial(QComboBox* c, const QString& filial) { c->setCurrentIndex(filial.isEmpty() ? -1 : c->findData(filial)); }

// An invalid variant stands for "nothing chosen"; Filtro and the refills rely on that.
QVariant Escolha(const QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData() : QVariant(); }

// Refills a list from a domain keeping the entry chosen (by its code).
void RecarregaDominio(QComboBox* c, int dominio)
{
    // The code is read before the refill, because the old index may point at another entry
    // afterwards. If the code is gone from the domain, nothing stays chosen.
    const QVariant antes = Escolha(c);
    PreencheComboDominio(c, dominio);
    c->setCurrentIndex(antes.isValid() ? c->findData(antes) : -1);
}

// Raises a flag for the length of a scope and lowers it on every way out, early returns and
// exceptions included. It lowers to false and not to the earlier value, so two of them on the same
// flag must not be nested.
struct Sinaliza {
    bool& b;
    explicit Sinaliza(bool& x) : b(x) { b = true; }
    ~Sinaliza() { b = false; }
};
} // namespace

void TfrmAcaoPro::Habilita(QWidget* w, bool habilita)
{
    w->setEnabled(habilita);
    // Only fields that show a typed or chosen value change their background. Buttons are just
    // enabled or disabled.
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, habilita ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button));
        w->setPalette(p);
    }
}

TfrmAcaoPro::TfrmAcaoPro(QWidget* pai, TdmAcaoProd* modulo)
    : QDialog(pai)
    , dm(modulo ? modulo : CriaDmAcaoProd())
{
    setObjectName(QStringLiteral("frmAcaoPro"));
    setWindowTitle(QStringLiteral("Processa produtos"));
    setModal(true);
    // The widgets must exist before VinculaEventos connects them.
    MontaTela();
    VinculaEventos();
}

TfrmAcaoPro::~TfrmAcaoPro()
{
    // The global is cleared only by the instance it points to, so that CriaFrmAcaoPro can build a
    // new one afterwards.
    if (frmAcaoPro == this)
        frmAcaoPro = nullptr;
}

// ------------------------------------------------------------------------------ screen

void TfrmAcaoPro::MontaTela()
{
    auto* l = new QVBoxLayout(this);
    pcFiltros = Nomeia(new QTabWidget(this), "pcFiltros");
    pcFiltros->addTab(MontaPaginaUnicoProduto(), QStringLiteral("Único Produto"));
    pcFiltros->addTab(MontaPaginaGrupo(), QStringLiteral("Grupo de Produtos"));
    l->addWidget(pcFiltros);
    Notebook = Nomeia(new QStackedWidget(this), "Notebook");
    // The order of the two pages is the mode number: ConfiguraAcao uses m_modo directly as the
    // page index, 0 for the adjustment and 1 for the inventory.
    Notebook->addWidget(MontaPaginaReajuste());
    Notebook->addWidget(MontaPaginaInventario());
    l->addWidget(Notebook);
    auto* botoes = new QHBoxLayout;
    btProcessa = Nomeia(new QPushButton(QStringLiteral("&Programa"), this), "btProcessa");
    btFecha = Nomeia(new QPushButton(QStringLiteral("&Fechar"), this), "btFecha");
    // With auto-default off, Enter on a focused button is not taken as a click and reaches
    // keyPressEvent, which moves the focus on.
    for (QPushButton* b : {btProcessa, btFecha})
        b->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(btProcessa);
    botoes->addWidget(btFecha);
    l->addLayout(botoes);
}

QWidget* TfrmAcaoPro::MontaPaginaUnicoProduto()
{
    tsUnicoProduto = Nomeia(new QWidget, "tsUnicoProduto");
    auto* l = new QGridLayout(tsUnicoProduto);
    CheckProduto = Nomeia(new QCheckBox(QStringLiteral("Produto"), tsUnicoProduto), "CheckProduto");
    EdtFilial = Nomeia(new QComboBox(tsUnicoProduto), "EdtFilial");
    comboDlgcodigo = Nomeia(new QLineEdit(tsUnicoProduto), "comboDlgcodigo");
    comboDlgcodigo->setMaxLength(15);
    btProduto = BotaoBusca(tsUnicoProduto, "btProduto");
    edtproduto = Exibicao(tsUnicoProduto, "edtproduto");
    ck_despro = Nomeia(new QCheckBox(QStringLiteral("Considerar produtos desativados"), tsUnicoProduto), "ck_despro");
    l->addWidget(CheckProduto, 0, 0);
    l->addWidget(EdtFilial, 0, 1);
    l->addWidget(comboDlgcodigo, 0, 2);
    l->addWidget(btProduto, 0, 3);
    l->addWidget(edtproduto, 1, 1, 1, 3);
    l->addWidget(ck_despro, 2, 0, 1, 4);
    // The price group lies outside gbGrupoProdutos, so ticking "Produto" does not disable it,
    // although LimpaFiltrosGrupo does empty its two bounds.
    gbPreco = Nomeia(new QGroupBox(QStringLiteral("Preço:"), tsUnicoProduto), "gbPreco");
    auto* lp = new QHBoxLayout(gbPreco);
    cb_Valor = Nomeia(new QCheckBox(gbPreco), "cb_Valor");
    ed_ValIni = Nomeia(new QLineEdit(gbPreco), "ed_ValIni");
    ed_ValFim = Nomeia(new QLineEdit(gbPreco), "ed_ValFim");
    // Digits, comma and space only (backspace edits as ever).
    for (QLineEdit* e : {ed_ValIni, ed_ValFim})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9, ]*$")), e));
    lp->addWidget(cb_Valor);
    lp->addWidget(new QLabel(QStringLiteral("De"), gbPreco));
    lp->addWidget(ed_ValIni);
    lp->addWidget(new QLabel(QStringLiteral("Até"), gbPreco));
    lp->addWidget(ed_ValFim);
    l->addWidget(gbPreco, 3, 0, 1, 4);
    l->setRowStretch(4, 1);
    return tsUnicoProduto;
}

QWidget* TfrmAcaoPro::MontaPaginaGrupo()
{
    tsGrupoProdutos = Nomeia(new QWidget, "tsGrupoProdutos");
    auto* externo = new QVBoxLayout(tsGrupoProdutos);
    // All the group filters sit inside this one box, which lets AoMarcarProduto disable them with
    // a single call.
    gbGrupoProdutos = Nomeia(new QGroupBox(QStringLiteral("Grupo de Produtos"), tsGrupoProdutos), "gbGrupoProdutos");
    externo->addWidget(gbGrupoProdutos);
    auto* l = new QGridLayout(gbGrupoProdutos);
    QWidget* g = gbGrupoProdutos;
    CheckBoxMarca = Nomeia(new QCheckBox(QStringLiteral("Produtor"), g), "CheckBoxMarca");
    edMarcaFil = Nomeia(new QComboBox(g), "edMarcaFil");
    ComboDlgMarca = Nomeia(new QLineEdit(g), "ComboDlgMarca");
    ComboDlgMarca->setMaxLength(10);
    btMarca = BotaoBusca(g, "btMarca");
    DBNOMMAR = Exibicao(g, "DBNOMMAR");
    l->addWidget(CheckBoxMarca, 0, 0);
    l->addWidget(edMarcaFil, 0, 1);
    l->addWidget(ComboDlgMarca, 0, 2);
    l->addWidget(btMarca, 0, 3);
    l->addWidget(DBNOMMAR, 0, 4);
    CheckBoxDepto = Nomeia(new QCheckBox(QStringLiteral("Departamento"), g), "CheckBoxDepto");
    ComboDepto = Nomeia(new QComboBox(g), "ComboDepto");
    l->addWidget(CheckBoxDepto, 1, 0);
    l->addWidget(ComboDepto, 1, 1, 1, 4);
    // The arrays count from 0 while captions and object names count from 1: index 0 is
    // CheckBoxClasse1 in grid row 2 and index 3 is CheckBoxClasse4 in row 5, which is why the
    // supplier starts at row 6.
    for (int i = 0; i < 4; ++i) {
        CheckBoxClasse[i] = new QCheckBox(QStringLiteral("Classe %1").arg(i + 1), g);
        CheckBoxClasse[i]->setObjectName(QStringLiteral("CheckBoxClasse%1").arg(i + 1));
        ComboClasse[i] = new QComboBox(g);
        ComboClasse[i]->setObjectName(QStringLiteral("ComboClasse%1").arg(i + 1));
        l->addWidget(CheckBoxClasse[i], 2 + i, 0);
        l->addWidget(ComboClasse[i], 2 + i, 1, 1, 4);
    }
    CheckBoxFornec = Nomeia(new QCheckBox(QStringLiteral("Fornecedor"), g), "CheckBoxFornec");
    ComboFilFornec = Nomeia(new QComboBox(g), "ComboFilFornec");
    ComboDlgFornec = Nomeia(new QLineEdit(g), "ComboDlgFornec");
    ComboDlgFornec->setMaxLength(10);
    btFornec = BotaoBusca(g, "btFornec");
    DBNOMFOR = Exibicao(g, "DBNOMFOR");
    l->addWidget(CheckBoxFornec, 6, 0);
    l->addWidget(ComboFilFornec, 6, 1);
    l->addWidget(ComboDlgFornec, 6, 2);
    l->addWidget(btFornec, 6, 3);
    l->addWidget(DBNOMFOR, 6, 4);
    ComboPMarca = Nomeia(new QCheckBox(QStringLiteral("Marca"), g), "ComboPMarca");
    edMarIni = Nomeia(new QLineEdit(g), "edMarIni");
    edMarCon = Nomeia(new QLineEdit(g), "edMarCon");
    for (QLineEdit* e : {edMarIni, edMarCon})
        e->setMaxLength(60);
    l->addWidget(ComboPMarca, 7, 0);
    l->addWidget(new QLabel(QStringLiteral("Inicia com"), g), 7, 1);
    l->addWidget(edMarIni, 7, 2, 1, 3);
    l->addWidget(new QLabel(QStringLiteral("Contém"), g), 8, 1);
    l->addWidget(edMarCon, 8, 2, 1, 3);
    return tsGrupoProdutos;
}

// Mode 0: the price table, the multiplier and the decimals.
QWidget* TfrmAcaoPro::MontaPaginaReajuste()
{
    pgReajuste = Nomeia(new QWidget, "pgReajuste");
    auto* l = new QGridLayout(pgReajuste);
    CheckBoxTabela = Nomeia(new QCheckBox(QStringLiteral("Tab. de Preços"), pgReajuste), "CheckBoxTabela");
    ComboTabela = Nomeia(new QComboBox(pgReajuste), "ComboTabela");
    SpeMultiplica = Nomeia(new QDoubleSpinBox(pgReajuste), "SpeMultiplica");
    SpeMultiplica->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // ProgramaReajuste formats the value with this same number of decimals, so changing it here
    // also changes the text sent. The spin box rounds to it, so 0,00001 becomes zero and is
    // refused there.
    SpeMultiplica->setDecimals(4);
    SpeMultiplica->setRange(-999999999.0, 999999999.0);
    SpeMultiplica->setSingleStep(1);
    SpeMultiplica->setValue(0);
    sp_Decimais = Nomeia(new QSpinBox(pgReajuste), "sp_Decimais");
    sp_Decimais->setRange(0, 4);
    sp_Decimais->setSingleStep(1);
    sp_Decimais->setValue(2);
    l->addWidget(CheckBoxTabela, 0, 0);
    l->addWidget(ComboTabela, 0, 1, 1, 3);
    l->addWidget(new QLabel(QStringLiteral("Multiplicador"), pgReajuste), 1, 0);
    l->addWidget(SpeMultiplica, 1, 1);
    l->addWidget(new QLabel(QStringLiteral("Nº de casas decimais "), pgReajuste), 1, 2);
    l->addWidget(sp_Decimais, 1, 3);
    return pgReajuste;
}

// Mode 1: the new inventory's title, sub-stock and sample.
QWidget* TfrmAcaoPro::MontaPaginaInventario()
{
    pgInventario = Nomeia(new QWidget, "pgInventario");
    auto* l = new QGridLayout(pgInventario);
    edTituloInventario = Nomeia(new QLineEdit(pgInventario), "edTituloInventario");
    edTituloInventario->setMaxLength(40);
    CampoMultEst = Nomeia(new QComboBox(pgInventario), "CampoMultEst");
    ck_TodosSubEstoques = Nomeia(new QCheckBox(QStringLiteral("Considera todos os sub-estoques"), pgInventario), "ck_TodosSubEstoques");
    ckAuditoria = Nomeia(new QCheckBox(QStringLiteral("Auditoria"), pgInventario), "ckAuditoria");
    ckQuantProdutos = Nomeia(new QCheckBox(QStringLiteral("Quantidade"), pgInventario), "ckQuantProdutos");
    SpinEditQuantProdutos = Nomeia(new QSpinBox(pgInventario), "SpinEditQuantProdutos");
    // The lower limit of 1 means that a quantity of zero cannot be entered.
    SpinEditQuantProdutos->setRange(1, 999999);
    SpinEditQuantProdutos->setValue(20);
    l->addWidget(new QLabel(QStringLiteral("Título Inventário"), pgInventario), 0, 0);
    l->addWidget(edTituloInventario, 0, 1, 1, 2);
    l->addWidget(new QLabel(QStringLiteral("Sub-estoque"), pgInventario), 1, 0);
    l->addWidget(CampoMultEst, 1, 1);
    l->addWidget(ck_TodosSubEstoques, 1, 2);
    l->addWidget(ckAuditoria, 2, 0);
    l->addWidget(ckQuantProdutos, 2, 1);
    l->addWidget(SpinEditQuantProdutos, 2, 2);
    l->addWidget(new QLabel(QStringLiteral("Obs.: Produtos do tipo KIT e com controle de"), pgInventario), 3, 0, 1, 3);
    l->addWidget(new QLabel(QStringLiteral("embalagem serão desconsiderados."), pgInventario), 4, 0, 1, 3);
    return pgInventario;
}

void TfrmAcaoPro::VinculaEventos()
{
    // The signal is clicked and not toggled, so setChecked from code does not run these handlers.
    // Code that changes a box must therefore call SegueCaixa itself, as LimpaFiltrosGrupo and
    // ConfiguraAcao do.
    connect(CheckProduto, &QCheckBox::clicked, this, [this] { AoMarcarProduto(); });
    connect(cb_Valor, &QCheckBox::clicked, this, [this] { SegueCaixa(cb_Valor, {ed_ValIni, ed_ValFim}, false); });
    connect(CheckBoxMarca, &QCheckBox::clicked, this,
            [this] { SegueCaixa(CheckBoxMarca, {edMarcaFil, ComboDlgMarca, btMarca}, false); });
    connect(CheckBoxDepto, &QCheckBox::clicked, this, [this] { SegueCaixa(CheckBoxDepto, {ComboDepto}, true); });
    // The index is captured by value, so each handler keeps its own class after the loop has
    // ended.
    for (int i = 0; i < 4; ++i)
        connect(CheckBoxClasse[i], &QCheckBox::clicked, this, [this, i] { SegueCaixa(CheckBoxClasse[i], {ComboClasse[i]}, true); });
    connect(CheckBoxFornec, &QCheckBox::clicked, this,
            [this] { SegueCaixa(CheckBoxFornec, {ComboFilFornec, ComboDlgFornec, btFornec}, false); });
    connect(ComboPMarca, &QCheckBox::clicked, this, [this] { SegueCaixa(ComboPMarca, {edMarIni, edMarCon}, false); });
    connect(CheckBoxTabela, &QCheckBox::clicked, this, [this] { SegueCaixa(CheckBoxTabela, {ComboTabela}, false); });
    // The three buttons pass empty texts, so a code already typed in the field does not reach the
    // search. Leaving the field is what searches by the typed code.
    connect(btProduto, &QToolButton::clicked, this, [this] { BuscaProduto(QString(), QString()); });
    connect(btMarca, &QToolButton::clicked, this, [this] { BuscaProdutor(QString(), QString()); });
    connect(btFornec, &QToolButton::clicked, this, [this] { BuscaFornecedor(QString(), QString()); });
    connect(btProcessa, &QPushButton::clicked, this, [this] { btProcessaClick(); });
    connect(btFecha, &QPushButton::clicked, this, &QDialog::reject);
    // Only these three code fields are watched; eventFilter tells them apart by pointer.
    for (QLineEdit* e : {comboDlgcodigo, ComboDlgMarca, ComboDlgFornec})
        e->installEventFilter(this);
    VinculaEventosInventario();
}

// Ticking a box enables its fields (white); unticking disables them (button face) and, for
// the lists of department and classes, clears the choice.
void TfrmAcaoPro::SegueCaixa(QCheckBox* caixa, const QList<QWidget*>& campos, bool limpaLista)
{
    const bool marcado = caixa->isChecked();
    for (QWidget* w : campos) {
        Habilita(w, marcado);
        // Department and classes have no flag in Filtro, so an empty choice is the only sign that
        // they do not filter. That is why unticking clears them, while the other fields keep their
        // content and rely on the flag of their box.
        if (!marcado && limpaLista)
            if (auto* c = qobject_cast<QComboBox*>(w))
                c->setCurrentIndex(-1);
    }
}

// "Produto": its fields follow the box; ticking it clears every group filter, and the group
// stays disabled while it is ticked.
void TfrmAcaoPro::AoMarcarProduto()
{
    const bool marcado = CheckProduto->isChecked();
    for (QWidget* w : QList<QWidget*>{EdtFilial, comboDlgcodigo, btProduto})
        Habilita(w, marcado);
    if (marcado)
        LimpaFiltrosGrupo();
    // Disabling the group leaves the children's own state alone, so enabling it again brings back
    // just the fields whose boxes are ticked.
    gbGrupoProdutos->setEnabled(!marcado);
}

void TfrmAcaoPro::LimpaFiltrosGrupo()
{
    edMarcaFil->setCurrentIndex(-1);
    ComboDlgMarca->clear();
    DBNOMMAR->clear();
    ComboDepto->setCurrentIndex(-1);
    CheckBoxDepto->setChecked(false);
    for (int i = 0; i < 4; ++i) {
        ComboClasse[i]->setCurrentIndex(-1);
        CheckBoxClasse[i]->setChecked(false);
    }
    ComboFilFornec->setCurrentIndex(-1);
    ComboDlgFornec->clear();
    DBNOMFOR->clear();
    ComboPMarca->setChecked(false);
    edMarIni->clear();
    edMarCon->clear();
    ed_ValIni->clear();
    ed_ValFim->clear();
    // The boxes were changed by setChecked, which does not fire clicked, so their fields are
    // brought in line by hand here.
    SegueCaixa(CheckBoxDepto, {ComboDepto}, true);
    for (int i = 0; i < 4; ++i)
        SegueCaixa(CheckBoxClasse[i], {ComboClasse[i]}, true);
    SegueCaixa(ComboPMarca, {edMarIni, edMarCon}, false);
}

// ------------------------------------------------------------------------------ opening

void TfrmAcaoPro::ConfiguraAcao(int modo)
{
    // Any value other than 1 counts as the price adjustment; a call with 5 runs as mode 0.
    m_modo = modo == 1 ? 1 : 0;
    m_numeroInventario.clear();
    if (m_modo == 0) {
        setWindowTitle(QStringLiteral("Reajuste de Preços"));
        btProcessa->setText(QStringLiteral("&Programa"));
        btProcessa->setToolTip(QStringLiteral("Programa o reajuste. Via teclado use F12."));
    } else {
        setWindowTitle(QStringLiteral("Novo Inventário"));
        btProcessa->setText(QStringLiteral("O&K"));
        btProcessa->setToolTip(QStringLiteral("Insere novo inventário. Via teclado use F12."));
        // The price table belongs to the page hidden in this mode. A tick left from an earlier
        // adjustment would otherwise still go into the filter without the user seeing it.
        CheckBoxTabela->setChecked(false);
        SegueCaixa(CheckBoxTabela, {ComboTabela}, false);
    }
    Notebook->setCurrentIndex(m_modo);
    // When the queries cannot be opened the dialog is not shown at all; AbreFiltros has already
    // told the user.
    if (!AbreFiltros())
        return;
    // The tables are filled before exec; the remaining lists follow in showEvent, which exec
    // triggers.
    PreencheTabelas();
    exec();
}

// CFG (the class captions) and Marca; false, with the message shown, when either fails.
bool TfrmAcaoPro::AbreFiltros()
{
    try {
        dm->CFG->Close();
        dm->CFG->Open();
        dm->Marca->Close();
        dm->Marca->Open();
    } catch (const std::exception&) {
        MostraMensagem(QStringLiteral("Não foi possível preparar os filtros"), kErro, 0);
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        // Captions are asked for by the numbers 1 to 4. An empty one falls back on "Classe 1" and
        // so on, which also replaces a caption left from an earlier opening.
        const QString c = dm->CaptionClasse(i + 1);
        CheckBoxClasse[i]->setText(c.isEmpty() ? QStringLiteral("Classe %1").arg(i + 1) : c);
    }
    return true;
}

// Every price table; the entry chosen before stays chosen.
void TfrmAcaoPro::PreencheTabelas()
{
    const QVariant antes = Escolha(ComboTabela);
    ComboTabela->clear();
    // The list shows the part before the first tab and keeps the whole entry as data, so an entry
    // made of A, a tab and B shows A. Filtro sends the whole entry as tabelaEscolhida, and
    // matching the old choice uses it too.
    for (const QString& e : dm->TabelasPreco())
        ComboTabela->addItem(e.section(QLatin1Char('\t'), 0, 0), e);
    ComboTabela->setCurrentIndex(antes.isValid() ? ComboTabela->findData(antes) : -1);
}

void TfrmAcaoPro::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Runs at each showing and not in the constructor, because the dialog is reused and its
    // domains may have changed in between.
    PreencheListas();
    pcFiltros->setCurrentIndex(0);
}

// The branch, department and class lists, the active sub-stocks (none chosen) and the
// fields as their boxes say.
void TfrmAcaoPro::PreencheListas()
{
    for (QComboBox* c : {EdtFilial, edMarcaFil, ComboFilFornec})
        RecarregaDominio(c, 31);
    RecarregaDominio(ComboDepto, 4);
    // The class index doubles as the domain number: the first class reads domain 0 and the fourth
    // reads domain 3.
    for (int i = 0; i < 4; ++i)
        RecarregaDominio(ComboClasse[i], i);
    // AoFechar closes this query, so it is opened here again and the sub-stocks are read afresh
    // for each showing.
    dm->qr_MultEst->Close();
    dm->qr_MultEst->Open();
    CampoMultEst->clear();
    for (dm->qr_MultEst->First(); !dm->qr_MultEst->Eof(); dm->qr_MultEst->Next())
        CampoMultEst->addItem(dm->qr_MultEst->FieldByName(QStringLiteral("DESMUL")).AsString(),
                              dm->qr_MultEst->FieldByName(QStringLiteral("CODTAB")).Value());
    // Adding the first entry to an empty combo makes Qt select it, so the choice is taken back
    // after the loop.
    CampoMultEst->setCurrentIndex(-1);
    // Boxes may still be ticked from the last call, and new widgets start enabled. Running each
    // box's rule once gives every dependent field the right state before the user sees it.
    AoMarcarProduto();
    SegueCaixa(cb_Valor, {ed_ValIni, ed_ValFim}, false);
    SegueCaixa(CheckBoxMarca, {edMarcaFil, ComboDlgMarca, btMarca}, false);
    SegueCaixa(CheckBoxDepto, {ComboDepto}, true);
    for (int i = 0; i < 4; ++i)
        SegueCaixa(CheckBoxClasse[i], {ComboClasse[i]}, true);
    SegueCaixa(CheckBoxFornec, {ComboFilFornec, ComboDlgFornec, btFornec}, false);
    SegueCaixa(ComboPMarca, {edMarIni, edMarCon}, false);
    SegueCaixa(CheckBoxTabela, {ComboTabela}, false);
    PreparaPaginaInventario();
}

// ------------------------------------------------------------------------------ look-ups

bool TfrmAcaoPro::eventFilter(QObject* objeto, QEvent* evento)
{
    // The search window takes the focus away while it is open. With m_buscando up, that loss is
    // ignored instead of starting the same search again.
    if (evento->type() == QEvent::FocusOut && !m_buscando) {
        auto* e = qobject_cast<QLineEdit*>(objeto);
        if (e && !e->text().trimmed().isEmpty()) {
            if (e == comboDlgcodigo) {
                // The typed code goes through PreencheEsquerda with a space and width 5 before the
                // search; producer and supplier use width 6. An empty field is skipped above, so
                // leaving it blank searches nothing.
                e->setText(PreencheEsquerda(e->text(), QLatin1Char(' '), 5));
                BuscaProduto(FilialDe(EdtFilial), e->text());
            } else if (e == ComboDlgMarca) {
                e->setText(PreencheEsquerda(e->text(), QLatin1Char(' '), 6));
                BuscaProdutor(FilialDe(edMarcaFil), e->text());
            } else if (e == ComboDlgFornec) {
                e->setText(PreencheEsquerda(e->text(), QLatin1Char(' '), 6));
                BuscaFornecedor(FilialDe(ComboFilFornec), e->text());
            }
        }
    }
    // The event still goes on to the base class, since the field needs its own FocusOut handling.
    return QDialog::eventFilter(objeto, evento);
}

void TfrmAcaoPro::BuscaProduto(const QString& filial, const QString& codigo)
{
    Sinaliza guarda(m_buscando);
    // The search works on local copies. When it returns false the method leaves without touching
    // the fields, so what the user typed stays.
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPro()->LocalizaProduto(fil, cod))
        return;
    // The code is brought to the same width once more, because the search may have replaced it.
    // The field and the description look-up then use the same text.
    cod = PreencheEsquerda(cod, QLatin1Char(' '), 5);
    EscolheFilial(EdtFilial, fil);
    comboDlgcodigo->setText(cod);
    edtproduto->setText(dm->DescricaoProduto(fil, cod));
}

void TfrmAcaoPro::BuscaProdutor(const QString& filial, const QString& codigo)
{
    Sinaliza guarda(m_buscando);
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaProdutor(fil, cod))
        return;
    EscolheFilial(edMarcaFil, fil);
    ComboDlgMarca->setText(cod);
    dm->AbreMarca(fil, cod);
    // With no row for the pair the display is emptied, so the name of the previous producer cannot
    // stay beside a new code.
    DBNOMMAR->setText(dm->Marca->IsEmpty() ? QString() : dm->Marca->FieldByName(QStringLiteral("NOMCLI")).AsString());
}

void TfrmAcaoPro::BuscaFornecedor(const QString& filial, const QString& codigo)
{
    Sinaliza guarda(m_buscando);
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaFornecedor(fil, cod))
        return;
    EscolheFilial(ComboFilFornec, fil);
    ComboDlgFornec->setText(cod);
    // The query is opened for the pair just chosen before its NOMCLI is read; an empty result
    // clears the display.
    dm->AbreFornecedor(fil, cod);
    DBNOMFOR->setText(dm->Fornecedor->IsEmpty() ? QString() : dm->Fornecedor->FieldByName(QStringLiteral("NOMCLI")).AsString());
}

// ------------------------------------------------------------------------------ the action

TFiltroAcaoProd TfrmAcaoPro::Filtro() const
{
    // Texts are copied whether or not their box is ticked, so the reader of the filter has to look
    // at the flag first. Department and classes have none: there, an invalid variant means no
    // filter.
    TFiltroAcaoProd f;
    f.produto = CheckProduto->isChecked();
    f.filialProduto = FilialDe(EdtFilial);
    f.codigoProduto = comboDlgcodigo->text();
    f.produtor = CheckBoxMarca->isChecked();
    f.filialProdutor = FilialDe(edMarcaFil);
    f.codigoProdutor = ComboDlgMarca->text();
    f.departamento = Escolha(ComboDepto);
    for (int i = 0; i < 4; ++i)
        f.classes[i] = Escolha(ComboClasse[i]);
    f.fornecedor = CheckBoxFornec->isChecked();
    f.filialFornecedor = FilialDe(ComboFilFornec);
    f.codigoFornecedor = ComboDlgFornec->text();
    f.marca = ComboPMarca->isChecked();
    f.marcaInicia = edMarIni->text();
    f.marcaContem = edMarCon->text();
    f.preco = cb_Valor->isChecked();
    // The bounds travel as typed text. VerificaFaixaPreco has checked them as numbers by then, but
    // only when the price box is ticked.
    f.precoInicial = ed_ValIni->text();
    f.precoFinal = ed_ValFim->text();
    f.tabela = CheckBoxTabela->isChecked();
    f.tabelaEscolhida = Escolha(ComboTabela).toString();
    f.desativados = ck_despro->isChecked();
    return f;
}

void TfrmAcaoPro::btProcessaClick()
{
    // F12 and the click both end here, so the test covers either way in.
    if (!btProcessa->isEnabled())
        return;
    // The focus moves on first, so that a pending edit is taken.
    focusNextChild();
    // Lets the events left queued by the focus change run before the fields are read.
    QApplication::processEvents();
    // The price range is checked in both modes, before anything is written.
    if (!VerificaFaixaPreco())
        return;
    if (m_modo == 0)
        ProgramaReajuste();
    else
        CriaInventario();
}

// Both bounds given, each a number, and "Até" not below "De". A bound that is not a number
// (the field takes digits, commas and spaces) is asked for again like an empty one.
bool TfrmAcaoPro::VerificaFaixaPreco()
{
    if (!cb_Valor->isChecked())
        return true;
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    bool okIni = false, okFim = false;
    // Brazilian rules apply, so "12,50" is read as 12.5. Spaces around the number are trimmed away
    // first.
    const double de = br.toDouble(ed_ValIni->text().trimmed(), &okIni);
    const double ate = br.toDouble(ed_ValFim->text().trimmed(), &okFim);
    const bool vazio = ed_ValIni->text().isEmpty() || ed_ValFim->text().isEmpty();
    // A bound made only of spaces is not empty but fails the conversion, so it lands here too. The
    // focus goes to "De" when either bound is empty or "De" is not a number, and to "Até" only
    // when that one alone fails to convert.
    if (vazio || !okIni || !okFim) {
        MostraMensagem(QStringLiteral("Informe os valores de Preço."), kAviso, 1);
        (vazio || !okIni ? ed_ValIni : ed_ValFim)->setFocus();
        return false;
    }
    // Equal bounds pass, so 10 to 10 is a valid range, while 10 to 9 is refused.
    if (ate < de) {
        MostraMensagem(QStringLiteral("O valor Final é menor que o Inicial."), kAviso, 1);
        ed_ValFim->setFocus();
        return false;
    }
    return true;
}

bool TfrmAcaoPro::ProgramaReajuste()
{
    // Only zero is refused; negative values lie within the range of the spin box.
    if (SpeMultiplica->value() == 0) {
        MostraMensagem(QStringLiteral("Multiplicador não pode ser zero"), kErro, 0);
        SpeMultiplica->setFocus();
        return false;
    }
    TReajusteAutomatico r;
    // The number is written with a point and four decimals whatever the locale of the field: 1,1
    // on the screen is sent as "1.1000".
    r.multiplicador = QString::number(SpeMultiplica->value(), 'f', SpeMultiplica->decimals());
    r.decimais = sp_Decimais->value();
    r.filialUsuario = FilialUsuario;
    r.codigoUsuario = CodigoUsuario;
    // An exception from the module leaves this method before the success message. The dialog does
    // not close after a run, so another adjustment can follow.
    dm->ProgramaReajuste(Filtro(), r);
    MostraMensagem(QStringLiteral("Preços Programados"), kAviso, 2);
    return true;
}

// ------------------------------------------------------------------------------ keys, closing

void TfrmAcaoPro::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F12:
        // The key is consumed even when the button is disabled, so F12 does not travel further.
        if (btProcessa->isEnabled())
            btProcessaClick();
        return;
    case Qt::Key_Escape:
        // Escape takes the same way out as the close button, through reject and done.
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves to the next field instead of pressing a button, and leaving a code field
        // this way starts its search.
        focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void TfrmAcaoPro::done(int r)
{
    // In Qt accept, reject and the window's close button all end in done, so the cleanup placed
    // here runs for each of them. It comes before the base call, while the dialog is still open.
    AoFechar();
    QDialog::done(r);
}

// The group filters and the price bounds go; product, price table, multiplier and decimals
// stay for the next call.
void TfrmAcaoPro::AoFechar()
{
    LimpaFiltrosGrupo();
    // These queries are opened again at the next call: CFG and Marca by AbreFiltros, and
    // qr_MultEst by PreencheListas.
    dm->qr_MultEst->Close();
    dm->CFG->Close();
    dm->qrDin_Produto->Close();
    dm->Marca->Close();
}
