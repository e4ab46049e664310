/*
 * Lets the user type a short list of discounts, choose products by reference or by a set of
 * filters, and apply the list to what the filters select. The discount rows live in the data
 * module's Descontos, which the grid and the navigator share. Cria builds the window and prepares
 * it, and the first showing fills the combos and opens the list. The run goes in a fixed order:
 * post the row being typed, renumber, gather the filters into one structure, check it, then hand
 * it to the data module. Closing and Cancelar both ask before dropping changed rows.
 */
#include "ZVFRJDES.h"

#include "ZVCGrade.h"
#include "ZVCRecordView.h"
#include "ZVDDOMIN.h"
#include "ZVDHIPRO.h"
#include "ZVDRJDES.h"
#include "ZVFLCGRA.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"
#include "ZVUZelvarObject.h"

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
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Built during static initialisation, so the lambda captures nothing and the window is created
// when the function is called. It can answer null, as Cria does when the preparation fails.
static TRegistraJanela s_registro("frmReajManualDesc", [](QWidget* pai) -> QWidget* { return TfrmReajManualDesc::Cria(pai); });

namespace {
const QString Erro = QStringLiteral("Erro");
const QString Titulo = QStringLiteral("Reajuste Manual de Descontos");
// Domain numbers handed to PreencheComboDominio. The four class combos have no constant here:
// FormShow uses their loop index, 0 to 3, as the domain.
constexpr int DominioFiliais = 31;
constexpr int DominioDepartamentos = 4;
constexpr int DominioTiposDesconto = 51;
// These two tags choose the branch in Confirma; a call with another text would do nothing there.
const QString kFornecedor = QStringLiteral("FORNECEDOR");
const QString kMarca = QStringLiteral("MARCA");

// Gives back the same pointer with its own type, so a widget can be created, named and stored in
// one expression.
template <class T>
T* Nomeia(T* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

QLineEdit* Texto(QWidget* pai, const char* nome, int tamanho)
{
    auto* e = Nomeia(new QLineEdit(pai), nome);
    e->setMaxLength(tamanho);
    return e;
}

QToolButton* Reticencias(QWidget* pai, const char* nome)
{
    auto* b = Nomeia(new QToolButton(pai), nome);
    b->setText(QStringLiteral("..."));
    // Without focus of its own, a click on the button does not by itself take the focus from the
    // code field, which would start the lookup in SaiCodigo before the search.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// ObtemPKCombo: the code of a domain combo's choice (empty without one).
QString ObtemPKCombo(const QComboBox* c) { return c->currentIndex() < 0 ? QString() : c->currentData().toString(); }

// A partner code as it is kept: trimmed, right-aligned with blanks to 6 (empty stays empty).
QString CodigoParceiro(const QString& codigo)
{
    // A typed 42 becomes four blanks followed by 42. A field holding blanks alone gives an empty
    // text, not six blanks, so it still counts as having no code.
    const QString c = codigo.trimmed();
    return c.isEmpty() ? c : PreencheEsquerda(c, QLatin1Char(' '), 6);
}

// Window colour for an enabled field, button-face for a disabled one.
void Colore(QWidget* w, bool habilitado)
{
    QPalette p = w->palette();
    // The colour comes from the application's palette, not the widget's, because an earlier call
    // may have replaced the widget's own Base; re-enabling would otherwise keep the grey.
    p.setColor(QPalette::Base, QApplication::palette().color(habilitado ? QPalette::Base : QPalette::Button));
    w->setPalette(p);
}
} // namespace

// ---------------------------------------------------------------------------------------
// Construction

TfrmReajManualDesc* TfrmReajManualDesc::Cria(QWidget* pai, TdmReajManualDesc* dm)
{
    // Construction and preparation are separate because a constructor cannot answer null. The
    // failed window was never shown or closed, so WA_DeleteOnClose would not free it and it is
    // deleted here.
    auto* janela = new TfrmReajManualDesc(pai, dm);
    if (janela->Prepara())
        return janela;
    delete janela;
    return nullptr;
}

// Without a data module from the caller, CriaDmReajManualDesc supplies one. m_dm has to be set
// before the body runs, since CriaLista already binds its data set. The destructor frees
// m_contador but leaves the data module alone.
TfrmReajManualDesc::TfrmReajManualDesc(QWidget* pai, TdmReajManualDesc* dm)
    : QWidget(pai), m_dm(dm ? dm : CriaDmReajManualDesc()), m_contador(new TSequence(0))
{
    setObjectName(QStringLiteral("frmReajManualDesc"));
    setWindowTitle(Titulo);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* raiz = new QHBoxLayout(this);
    auto* filtros = new QWidget(this);
    filtros->setFixedWidth(360);
    // The layout must be on the panel before the three Cria calls below, which add their groups
    // through pai->layout(); without it that pointer would be null. CriaLista differs and makes
    // its own layout.
    auto* lf = new QVBoxLayout(filtros);
    lf->setContentsMargins(0, 0, 0, 0);
    CriaReferencia(filtros);
    CriaFornecedor(filtros);
    CriaFiltrosProduto(filtros);
    lf->addStretch();
    raiz->addWidget(filtros);
    auto* lista = new QWidget(this);
    CriaLista(lista);
    raiz->addWidget(lista, 1);
    // Comes last because it connects and reads widgets created by all the calls above.
    LigaEventos();
    resize(820, 520);
}

TfrmReajManualDesc::~TfrmReajManualDesc()
{
    // The child widgets outlive this body, as QWidget destroys them afterwards, so they let go of
    // the data set first. closeEvent does the same, but it does not run for a window that Cria
    // deletes.
    GridDescon->SetDataSet(nullptr);
    Navegador->SetDataSet(nullptr);
    delete m_contador;
}

// FormCreate: the class captions of the configuration.
bool TfrmReajManualDesc::Prepara()
{
    try {
        // Closed first so that the configuration is read again and not taken from an earlier
        // opening.
        m_dm->CFG->Close();
        m_dm->CFG->Open();
    } catch (const std::exception&) {
        MostraMensagem(QStringLiteral("Não foi possível preparar os filtros"), Erro, 0);
        return false;
    }
    // The arrays count from 0 and the configuration from 1: box 0 shows class 1. A class of size 0
    // gets a disabled box, which the user cannot check, and Filtro leaves it out.
    for (int i = 0; i < 4; ++i) {
        CheckBoxClasse[i]->setText(m_dm->NomeClasse(i + 1));
        CheckBoxClasse[i]->setEnabled(m_dm->TamanhoClasse(i + 1) > 0);
    }
    return true;
}

void TfrmReajManualDesc::CriaReferencia(QWidget* pai)
{
    gbReferencia = Nomeia(new QGroupBox(QStringLiteral("Referência"), pai), "gbReferencia");
    auto* l = new QHBoxLayout(gbReferencia);
    CheckBoxRef = Nomeia(new QCheckBox(QStringLiteral("Código"), gbReferencia), "CheckBoxRef");
    ComboCodRef = Texto(gbReferencia, "ComboCodRef", 15);
    btCodRef = Reticencias(gbReferencia, "btCodRef");
    l->addWidget(CheckBoxRef);
    l->addWidget(ComboCodRef, 1);
    l->addWidget(btCodRef);
    pai->layout()->addWidget(gbReferencia);
}

void TfrmReajManualDesc::CriaFornecedor(QWidget* pai)
{
    // The supplier has no check box, unlike the producer: Filtro passes its branch and code each
    // time, and ConfereFiltro stops the run when the check answers SemFornecedor.
    pnFornecedor = Nomeia(new QWidget(pai), "pnFornecedor");
    auto* l = new QHBoxLayout(pnFornecedor);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QStringLiteral("Fornecedor:"), pnFornecedor));
    DBComboFILFOR = Nomeia(new QComboBox(pnFornecedor), "DBComboFILFOR");
    DBCODFOR = Texto(pnFornecedor, "DBCODFOR", 6);
    btFornecedor = Reticencias(pnFornecedor, "btFornecedor");
    l->addWidget(DBComboFILFOR, 1);
    l->addWidget(DBCODFOR);
    l->addWidget(btFornecedor);
    pai->layout()->addWidget(pnFornecedor);
}

void TfrmReajManualDesc::CriaFiltrosProduto(QWidget* pai)
{
    gbNome = Nomeia(new QGroupBox(QStringLiteral("Nome do Produto:"), pai), "gbNome");
    auto* ln = new QGridLayout(gbNome);
    edGradeInicia = Texto(gbNome, "edGradeInicia", 30);
    edGradeCom = Texto(gbNome, "edGradeCom", 30);
    ln->addWidget(new QLabel(QStringLiteral("Inicia com"), gbNome), 0, 0);
    ln->addWidget(edGradeInicia, 0, 1);
    ln->addWidget(new QLabel(QStringLiteral("Contém"), gbNome), 1, 0);
    ln->addWidget(edGradeCom, 1, 1);
    pai->layout()->addWidget(gbNome);

    gbGrade = Nomeia(new QGroupBox(QStringLiteral("Grade:"), pai), "gbGrade");
    auto* lg = new QGridLayout(gbGrade);
    Eddivisao = Texto(gbGrade, "Eddivisao", 10);
    Edsubdivisao = Texto(gbGrade, "Edsubdivisao", 10);
    lg->addWidget(new QLabel(QStringLiteral("Divisão"), gbGrade), 0, 0);
    lg->addWidget(Eddivisao, 0, 1);
    lg->addWidget(new QLabel(QStringLiteral("Subdivisão"), gbGrade), 1, 0);
    lg->addWidget(Edsubdivisao, 1, 1);
    pai->layout()->addWidget(gbGrade);

    gbOutros = Nomeia(new QGroupBox(QStringLiteral("Outros filtros:"), pai), "gbOutros");
    CriaOutrosFiltros(gbOutros);
    pai->layout()->addWidget(gbOutros);
}

void TfrmReajManualDesc::CriaOutrosFiltros(QGroupBox* grupo)
{
    auto* l = new QGridLayout(grupo);
    CheckBoxMarca = Nomeia(new QCheckBox(QStringLiteral("Produtor"), grupo), "CheckBoxMarca");
    edMarcaFil = Nomeia(new QComboBox(grupo), "edMarcaFil");
    ComboDlgMarca = Texto(grupo, "ComboDlgMarca", 6);
    btMarca = Reticencias(grupo, "btMarca");
    edNomeMarca = Nomeia(new QLineEdit(grupo), "edNomeMarca");
    // Display field: Confirma writes the producer's name here after a successful lookup, and the
    // user can neither type in it nor tab to it.
    edNomeMarca->setReadOnly(true);
    edNomeMarca->setFocusPolicy(Qt::NoFocus);
    Colore(edNomeMarca, false);
    auto* lm = new QHBoxLayout;
    lm->addWidget(edMarcaFil, 1);
    lm->addWidget(ComboDlgMarca);
    lm->addWidget(btMarca);
    l->addWidget(CheckBoxMarca, 0, 0);
    l->addLayout(lm, 0, 1);
    l->addWidget(edNomeMarca, 1, 1);
    CheckBoxDepto = Nomeia(new QCheckBox(QStringLiteral("Departamento"), grupo), "CheckBoxDepto");
    ComboDepto = Nomeia(new QComboBox(grupo), "ComboDepto");
    l->addWidget(CheckBoxDepto, 2, 0);
    l->addWidget(ComboDepto, 2, 1);
    // Rows 0 to 2 of the grid layout are taken by producer, producer name and department, so the
    // classes go to rows 3 to 6. The captions are provisional until Prepara puts the configured
    // names.
    for (int i = 0; i < 4; ++i) {
        CheckBoxClasse[i] = new QCheckBox(QStringLiteral("Classe %1").arg(i + 1), grupo);
        CheckBoxClasse[i]->setObjectName(QStringLiteral("CheckBoxClasse%1").arg(i + 1));
        ComboClasse[i] = new QComboBox(grupo);
        ComboClasse[i]->setObjectName(QStringLiteral("ComboClasse%1").arg(i + 1));
        l->addWidget(CheckBoxClasse[i], 3 + i, 0);
        l->addWidget(ComboClasse[i], 3 + i, 1);
    }
}

void TfrmReajManualDesc::CriaLista(QWidget* pai)
{
    auto* l = new QVBoxLayout(pai);
    l->setContentsMargins(0, 0, 0, 0);
    GridDescon = Nomeia(new TZGrade(pai), "GridDescon");
    // Each entry holds field, width, heading and a flag, separated by tabs. The field names are
    // the ones DefineEditorColuna and PintaCelula use, so a renamed field has to change in all of
    // them.
    GridDescon->SetSelected({QStringLiteral("NUMDES\t4\tN.\tT"), QStringLiteral("DESCON\t12\t% de Desconto\tF"),
                             QStringLiteral("TIPDES\t30\tDescrição\tF")});
    // Discounts are typed as numbers with two decimals. The editor for TIPDES waits for FormShow,
    // because its list comes from a domain.
    TZEditorColuna desconto;
    desconto.tipo = TZEditorColuna::ecNumero;
    desconto.decimais = 2;
    GridDescon->DefineEditorColuna(QStringLiteral("DESCON"), desconto);
    GridDescon->SetDataSet(m_dm->Descontos);
    l->addWidget(GridDescon, 1);
    Navegador = Nomeia(new TZNavegador(pai), "Navegador");
    Navegador->SetVisibleButtons(nbInsert | nbDelete | nbPost | nbCancel);
    // Same data set as the grid, so inserting, deleting, posting and cancelling here act on the
    // grid's current row.
    Navegador->SetDataSet(m_dm->Descontos);
    l->addWidget(Navegador);
    // The discount types offered in the grid.
    ComboTipoDesconto = Nomeia(new QComboBox(pai), "ComboTipoDesconto");
    // Never shown to the user: it is loaded from the domain and FormShow copies its texts and
    // codes into the TIPDES column editor.
    ComboTipoDesconto->setVisible(false);
    auto* botoes = new QHBoxLayout;
    btPesquisar = Nomeia(new QPushButton(QStringLiteral("P&rogramar"), pai), "btPesquisar");
    btSair = Nomeia(new QPushButton(QStringLiteral("&Cancelar"), pai), "btSair");
    for (QPushButton* b : {btPesquisar, btSair}) {
        // Keeps the buttons from acting as automatic defaults for Enter, a key that keyPressEvent
        // uses to move the focus.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    l->addLayout(botoes);
}

void TfrmReajManualDesc::LigaEventos()
{
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btSair, &QPushButton::clicked, this, [this] { btSairClick(); });
    connect(CheckBoxRef, &QCheckBox::toggled, this, [this] { CheckBoxRefClick(); });
    connect(CheckBoxMarca, &QCheckBox::toggled, this, [this] { CheckBoxMarcaClick(); });
    connect(CheckBoxDepto, &QCheckBox::toggled, this, [this] { CheckBoxClick(CheckBoxDepto, ComboDepto); });
    for (int i = 0; i < 4; ++i)
        connect(CheckBoxClasse[i], &QCheckBox::toggled, this, [this, i] { CheckBoxClick(CheckBoxClasse[i], ComboClasse[i]); });
    connect(btCodRef, &QToolButton::clicked, this, [this] { ComboCodRefCustomDlg(); });
    connect(btFornecedor, &QToolButton::clicked, this, [this] { Confirma(QString(), QString(), kFornecedor); });
    connect(btMarca, &QToolButton::clicked, this, [this] { Confirma(QString(), QString(), kMarca); });
    // These two code fields are watched for loss of focus, which eventFilter turns into a lookup.
    for (QLineEdit* e : {DBCODFOR, ComboDlgMarca})
        e->installEventFilter(this);
    GridDescon->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) { PintaCelula(campo, a); };
    // toggled fires on a change, not for the initial state, so the handlers run once by hand.
    // Without this the fields of unchecked boxes would start enabled.
    CheckBoxRefClick();
    CheckBoxMarcaClick();
    CheckBoxClick(CheckBoxDepto, ComboDepto);
    for (int i = 0; i < 4; ++i)
        CheckBoxClick(CheckBoxClasse[i], ComboClasse[i]);
}

// ---------------------------------------------------------------------------------------
// Showing

void TfrmReajManualDesc::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A show event comes each time the window is shown again. Running FormShow twice would clear
    // the chosen filters and reopen the discount list.
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

void TfrmReajManualDesc::FormShow()
{
    for (QComboBox* c : {edMarcaFil, DBComboFILFOR}) {
        PreencheComboDominio(c, DominioFiliais);
        // Filling an empty combo makes its first item current, so the choice is removed; otherwise
        // Filtro would send a branch nobody picked.
        c->setCurrentIndex(-1);
    }
    PreencheComboDominio(ComboDepto, DominioDepartamentos);
    ComboDepto->setCurrentIndex(-1);
    for (int i = 0; i < 4; ++i) {
        // The loop index is itself the domain number: class 1 uses domain 0 and class 4 uses
        // domain 3.
        PreencheComboDominio(ComboClasse[i], i);
        ComboClasse[i]->setCurrentIndex(-1);
    }
    PreencheComboDominio(ComboTipoDesconto, DominioTiposDesconto);
    TZEditorColuna tipo;
    tipo.tipo = TZEditorColuna::ecLista;
    // The two lists run in parallel: position i holds the text offered in itens and its code in
    // valores, so they must be filled together.
    for (int i = 0; i < ComboTipoDesconto->count(); ++i) {
        tipo.itens << ComboTipoDesconto->itemText(i);
        tipo.valores << ComboTipoDesconto->itemData(i).toString();
    }
    GridDescon->DefineEditorColuna(QStringLiteral("TIPDES"), tipo);
    m_dm->AbreDescontos();
    CheckBoxRef->setFocus();
}

// ---------------------------------------------------------------------------------------
// Filters

void TfrmReajManualDesc::CheckBoxRefClick()
{
    // In reference mode the other groups are hidden but keep their contents. Filtro still reads
    // them, and porReferencia tells the data module which mode applies.
    const bool referencia = CheckBoxRef->isChecked();
    ComboCodRef->setEnabled(referencia);
    btCodRef->setEnabled(referencia);
    Colore(ComboCodRef, referencia);
    for (QWidget* w : std::initializer_list<QWidget*>{pnFornecedor, gbNome, gbGrade, gbOutros})
        w->setVisible(!referencia);
}

void TfrmReajManualDesc::CheckBoxClick(QCheckBox* caixa, QComboBox* combo)
{
    const bool marcada = caixa->isChecked();
    combo->setEnabled(marcada);
    // Unchecking drops the choice, so checking the box again starts from an empty combo.
    if (!marcada)
        combo->setCurrentIndex(-1);
    Colore(combo, marcada);
}

// Unlike CheckBoxClick, unchecking keeps the branch, code and name. Filtro passes them on with
// produtor false.
void TfrmReajManualDesc::CheckBoxMarcaClick()
{
    const bool marcada = CheckBoxMarca->isChecked();
    // The list type is spelled out because the three pointers have different classes and could not
    // be deduced as one.
    for (QWidget* w : std::initializer_list<QWidget*>{edMarcaFil, ComboDlgMarca, btMarca})
        w->setEnabled(marcada);
    Colore(edMarcaFil, marcada);
    Colore(ComboDlgMarca, marcada);
}

bool TfrmReajManualDesc::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut) {
        if (o == DBCODFOR)
            SaiCodigo(DBComboFILFOR, DBCODFOR, kFornecedor);
        else if (o == ComboDlgMarca)
            SaiCodigo(edMarcaFil, ComboDlgMarca, kMarca);
    }
    // The event is observed, not consumed; the field still has to handle its own loss of focus.
    return QWidget::eventFilter(o, e);
}

// Leaving a typed supplier or producer code: completed to 6 and looked up (a blank code is
// left alone; the button opens the search).
void TfrmReajManualDesc::SaiCodigo(QComboBox* filial, QLineEdit* codigo, const QString& tipo)
{
    if (codigo->text().trimmed().isEmpty())
        return;
    // The completed code goes back into the field before the lookup, so it stays there even when
    // nothing is found. The branch passed on is empty when none is chosen.
    const QString completo = CodigoParceiro(codigo->text());
    codigo->setText(completo);
    Confirma(ObtemPKCombo(filial), completo, tipo);
}

// Shared by the "..." buttons, which pass empty texts, and by SaiCodigo, which passes what was
// typed. When the lookup answers false, the branch, code and name on screen stay as they were.
void TfrmReajManualDesc::Confirma(const QString& filial, const QString& codigo, const QString& tipo)
{
    // Working copies: the lookup fills them, and the fields are then set from them and not from
    // the arguments.
    QString fil = filial, cod = codigo;
    if (tipo == kFornecedor) {
        if (!CriaFrmAchaPar()->LocalizaFornecedor(fil, cod))
            return;
        // findData answers -1 for a branch missing from the combo, which leaves it without a
        // choice.
        DBComboFILFOR->setCurrentIndex(DBComboFILFOR->findData(fil));
        // Holds back the field's change signals while the found code goes in, until the end of
        // this branch.
        QSignalBlocker bloqueio(DBCODFOR);
        DBCODFOR->setText(cod);
    } else if (tipo == kMarca) {
        if (!CriaFrmAchaPar()->LocalizaProdutor(fil, cod))
            return;
        edMarcaFil->setCurrentIndex(edMarcaFil->findData(fil));
        QSignalBlocker bloqueio(ComboDlgMarca);
        ComboDlgMarca->setText(cod);
        edNomeMarca->setText(m_dm->NomeProdutor(fil, cod));
    }
}

// The search answers a grade reference, while the filter needs the product's own, so the product
// is opened to read REFPRO. If it cannot be opened the field keeps its text; Produto is closed in
// both cases.
void TfrmReajManualDesc::ComboCodRefCustomDlg()
{
    QString referencia;
    if (!CriaFrmAchaGra()->LocalizaGrade(referencia))
        return;
    TDmhispro* hispro = CriaDmhispro();
    if (hispro->AbreProduto(referencia))
        ComboCodRef->setText(hispro->Produto->FieldByName(QStringLiteral("REFPRO")).AsString().trimmed());
    hispro->Produto->Close();
}

// Takes a snapshot of the screen without judging it; ConfereFiltro does that. Partner codes are
// completed again here, because F12 can start the run while the focus is still in the code field.
TFiltroReajManualDesc TfrmReajManualDesc::Filtro() const
{
    TFiltroReajManualDesc f;
    f.porReferencia = CheckBoxRef->isChecked();
    f.referencia = ComboCodRef->text();
    f.filFor = ObtemPKCombo(DBComboFILFOR);
    f.codFor = CodigoParceiro(DBCODFOR->text());
    f.inicia = edGradeInicia->text();
    f.contem = edGradeCom->text();
    f.divisao = Eddivisao->text();
    f.subdivisao = Edsubdivisao->text();
    f.produtor = CheckBoxMarca->isChecked();
    f.filMar = ObtemPKCombo(edMarcaFil);
    f.codMar = CodigoParceiro(ComboDlgMarca->text());
    // A checked box without a choice counts as no filter. The code is then 0, from converting an
    // empty text, and this flag is what tells that 0 from a real choice. The classes work the same
    // way.
    f.departamento = CheckBoxDepto->isChecked() && ComboDepto->currentIndex() >= 0;
    f.codDepartamento = ObtemPKCombo(ComboDepto).toLongLong();
    for (int i = 0; i < 4; ++i) {
        // isEnabled leaves out classes the configuration gives size 0. For example, class 3
        // checked with an item chosen sets classe[2].
        f.classe[i] = CheckBoxClasse[i]->isEnabled() && CheckBoxClasse[i]->isChecked() && ComboClasse[i]->currentIndex() >= 0;
        f.codClasse[i] = ObtemPKCombo(ComboClasse[i]).toLongLong();
    }
    return f;
}

// ---------------------------------------------------------------------------------------
// The run

void TfrmReajManualDesc::btPesquisarClick()
{
    // F12 calls this directly, so the button's state is tested here too. Posting comes first so
    // that the empty test and the renumbering below see the row still being typed.
    if (!btPesquisar->isEnabled() || !PostaLinha())
        return;
    // An empty list is a valid run that removes the discounts of the selected items, hence the
    // confirmation before anything else.
    if (m_dm->Descontos->IsEmpty()
        && MostraMensagem(QStringLiteral("Isto fará com que todos os itens selecionados pelo filtro acima fiquem sem desconto. "
                                         "Deseja continuar? "),
                          QStringLiteral("Confirmação"), 3)
               != idYes)
        return;
    try {
        // Renumbering happens before the filter is checked, so it has already been done if a later
        // check or answer stops the run. EAbort ends quietly; other exceptions show their message.
        m_dm->Renumera(*m_contador, FilialAtual);
    } catch (const EAbort&) {
        return;
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), Erro, 0);
        return;
    }
    // Read once, so the check, the slow-search question and the run all work on the same values.
    const TFiltroReajManualDesc f = Filtro();
    if (!ConfereFiltro(f))
        return;
    if (BuscaDescontosDemorada(f)
        && MostraMensagem(QStringLiteral("Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"), windowTitle(), 3) != idYes) {
        CheckBoxRef->setFocus();
        return;
    }
    Executa(f);
}

// The discount row being typed goes in (its cell included) and is posted, which checks it.
bool TfrmReajManualDesc::PostaLinha()
{
    // F12 does not leave the cell, so its editor may still hold text the data set has not
    // received.
    const QModelIndex i = GridDescon->currentIndex();
    if (i.isValid())
        if (QWidget* editor = GridDescon->indexWidget(i)) {
            // The view listens to these delegate signals. Committing must come before closing, or
            // the typed value would be lost; NoHint closes the editor without opening another
            // cell.
            emit GridDescon->itemDelegate()->commitData(editor);
            emit GridDescon->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    try {
        m_dm->Descontos->CheckBrowseMode();
    } catch (const EAbort&) {
        return false;
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), Erro, 0);
        return false;
    }
    return true;
}

// On failure the message is followed by moving the focus to the field to fill in, and false stops
// btPesquisarClick before the slow-search question.
bool TfrmReajManualDesc::ConfereFiltro(const TFiltroReajManualDesc& f)
{
    switch (ConfereFiltroDescontos(f)) {
    case TChecagemDescontos::SemReferencia:
        MostraMensagem(QStringLiteral("Entre com o código da referência"), Erro, 0);
        ComboCodRef->setFocus();
        return false;
    case TChecagemDescontos::SemFornecedor:
        MostraMensagem(QStringLiteral("Selecione o Fornecedor!"), Erro, 0);
        DBComboFILFOR->setFocus();
        return false;
    case TChecagemDescontos::Ok: break;
    }
    return true;
}

// The delete and the insert in one transaction; the outcome is told once it is committed.
void TfrmReajManualDesc::Executa(const TFiltroReajManualDesc& f)
{
    bool apagou = false;
    try {
        // The answer chooses between the two closing messages. An exception leaves before them, so
        // success is never announced after a failure.
        apagou = m_dm->Programa(f);
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), Erro, 0);
        return;
    }
    MostraMensagem(apagou ? QStringLiteral("Descontos apagados!") : QStringLiteral("Descontos adicionados!"),
                   QStringLiteral("Concluído"), 2);
}

// ---------------------------------------------------------------------------------------
// Cancelling and closing

void TfrmReajManualDesc::btSairClick()
{
    // Despite its name this does not close the window: it reopens the discount list, dropping the
    // changes after confirmation. The filters stay as they are.
    if (m_dm->TemAlteracoes()
        && MostraMensagem(QStringLiteral("Dados alterados. Deseja abandonar alterações?"), QStringLiteral("Abandono de alteração"), 3)
               != idYes)
        return;
    m_dm->AbreDescontos();
}

void TfrmReajManualDesc::closeEvent(QCloseEvent* e)
{
    if (m_dm->TemAlteracoes()
        && MostraMensagem(QStringLiteral("Dados alterados. Deseja abandonar alterações?"), QStringLiteral("Abandono de alteração"), 3)
               != idYes) {
        // Refusing the event keeps the window open, and with WA_DeleteOnClose also keeps it from
        // being destroyed.
        e->ignore();
        return;
    }
    // The grid and navigator are detached first so they do not follow the cancelling and closing
    // below.
    GridDescon->SetDataSet(nullptr);
    Navegador->SetDataSet(nullptr);
    if (m_dm->Descontos->Active()) {
        // The row in edit or insert is cancelled first, then CancelUpdates drops the rows already
        // posted but still pending.
        if (m_dm->Descontos->State() != TZDataSetState::dsBrowse)
            m_dm->Descontos->Cancel();
        m_dm->Descontos->CancelUpdates();
    }
    m_dm->Descontos->Close();
    e->accept();
}

void TfrmReajManualDesc::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F12:
        btPesquisarClick();
        return;
    case Qt::Key_Escape: {
        TZQuery* d = m_dm->Descontos;
        // Escape during a changed row abandons the edits and keeps the window. In other cases it
        // closes, and closeEvent still asks if posted rows are pending.
        if (d->Active() && d->State() != TZDataSetState::dsBrowse && d->Modified())
            btSairClick();
        else
            FechaForm(this);
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QWidget* foco = focusWidget();
        // Outside the grid Enter works like Tab. Inside it the key goes on to the base class, so
        // the focus does not jump out of the list.
        if (!foco || !GridDescon->isAncestorOf(foco)) {
            focusNextChild();
            return;
        }
        break;
    }
    default: break;
    }
    QWidget::keyPressEvent(e);
}

void TfrmReajManualDesc::PintaCelula(const QString& campo, TZAparenciaCelula& a) const
{
    // The number column gets the same button-face colour that Colore gives disabled fields; other
    // columns keep the grid's colours.
    if (campo.compare(QLatin1String("NUMDES"), Qt::CaseInsensitive) == 0)
        a.fundo = palette().color(QPalette::Button);
}
