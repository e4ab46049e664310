/*
 * Lets the user choose a price list or start a new one, edit it through bound controls and save
 * it. Cria builds the controls and then runs FormShow, which opens the tables before anything is
 * bound to them. EditaListasDePrecos enters the editing mode on the current row of tbpreco, and a
 * successful BtnOkClick or a confirmed BtnDesfazClick leaves it. The chosen payment plan also
 * lives in tbPlanoEscolhido, which has to be kept in step with the two plan columns of tbpreco.
 */
#include "ZVFTBPRC.h"

#include "ZVCVinculo.h"
#include "ZVDDOMIN.h"
#include "ZVDTBPRC.h"
#include "ZVFAchaBase.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUFuncoesForm.h"
#include "ZVUFuncoesTela.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmTblPrc", [](QWidget* pai) -> QWidget* { return TfrmTblPrc::Cria(pai); });

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
const QString kAviso = QStringLiteral("Aviso");
const QString kErro = QStringLiteral("Erro");
const QString kQuebra = QStringLiteral("\n\r");

// Returns the pointer it was given, so a control can be created, named and stored in one
// expression.
template <class T>
T* NomeiaTblPrc(T* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

// Info-background for a required field, window colour for an editable one, button face for
// a disabled or locked one.
void PintaTblPrc(QWidget* w, QPalette::ColorRole papel)
{
    // The colour comes from the application's palette and not from the widget's own, whose Base
    // earlier calls have already changed. setColor without a colour group sets all of them, so the
    // result does not depend on the widget being enabled or active.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette(w).color(papel));
    w->setPalette(p);
}

QComboBox* ComboTblPrc(QWidget* pai, const char* nome)
{
    auto* c = NomeiaTblPrc(new QComboBox(pai), nome);
    // The window decides when the box can be used, whatever the field allows.
    c->setProperty("HabilitacaoDaJanela", true);
    return c;
}

QCheckBox* CaixaTblPrc(QWidget* pai, const QString& texto, const char* nome)
{
    auto* c = NomeiaTblPrc(new QCheckBox(texto, pai), nome);
    c->setProperty("HabilitacaoDaJanela", true);
    return c;
}

QToolButton* BotaoTblPrc(QWidget* pai, const QString& texto, const char* nome, const QString& dica)
{
    auto* b = NomeiaTblPrc(new QToolButton(pai), nome);
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Button ids start at 0 while object names count from 1: the first option of rgGerPre is
// "rgGerPreItem1" with id 0. The group belongs to the box and goes with it.
QGroupBox* OpcoesTblPrc(QWidget* pai, const QString& titulo, const char* nome, const QStringList& itens,
                        QButtonGroup*& grupo)
{
    auto* g = NomeiaTblPrc(new QGroupBox(titulo, pai), nome);
    auto* l = new QVBoxLayout(g);
    grupo = new QButtonGroup(g);
    for (int i = 0; i < itens.size(); ++i) {
        auto* r = new QRadioButton(itens[i], g);
        r->setObjectName(QStringLiteral("%1Item%2").arg(QString::fromLatin1(nome)).arg(i + 1));
        grupo->addButton(r, i);
        l->addWidget(r);
    }
    return g;
}

// Fills the combo from the domain and ties it to the field with those entries (an empty one
// first when the field is optional and has no box of its own).
void VinculaDominioTblPrc(QComboBox* c, TZQuery* ds, const char* campo, int dominio, bool vazio)
{
    // The combo has to be filled first, because its own entries are then copied into two parallel
    // lists of labels and values. A domain of 3 entries with vazio set gives 4 pairs, the first
    // one empty on both sides.
    PreencheComboDominio(c, dominio);
    QStringList itens, valores;
    if (vazio) {
        itens << QString();
        valores << QString();
    }
    for (int i = 0; i < c->count(); ++i) {
        itens << c->itemText(i);
        valores << c->itemData(i).toString();
    }
    VinculaCampo(c, ds, QString::fromLatin1(campo))->DefineValoresCombo(itens, valores);
}
} // namespace

// Returns null when the opening fails, after showing the message, so callers must test the result.
// On success the window deletes itself when it is closed.
TfrmTblPrc* TfrmTblPrc::Cria(QWidget* pai, TdmTblPrc* dm)
{
    auto* janela = new TfrmTblPrc(pai, dm);
    try {
        janela->FormShow();
    } catch (const std::exception& e) {
        // An Exception carries its text in Message(); other standard exceptions give what(), read
        // as UTF-8.
        const QString texto = dynamic_cast<const Exception*>(&e) ? static_cast<const Exception&>(e).Message()
                                                                   : QString::fromUtf8(e.what());
        MostraMensagem(texto, kErro, 0);
        // Called here because the destructor closes the tables only when tbpreco is active, which
        // it may not be if the opening failed early.
        janela->m_dm->FechaTabelas();
        delete janela;
        return nullptr;
    }
    return janela;
}

// Only builds and connects the controls: no table is open yet, so the window is usable only after
// FormShow. A data module given by the caller is used as it is, otherwise CriaDmTblPrc supplies
// one; the window does not delete it.
TfrmTblPrc::TfrmTblPrc(QWidget* pai, TdmTblPrc* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmTblPrc())
{
    setObjectName(QStringLiteral("frmTblPrc"));
    setWindowTitle(S("Listas de Preços"));
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
    Conecta();
}

TfrmTblPrc::~TfrmTblPrc()
{
    // Freed without being closed (its owner went first): the list is left as it was read.
    if (m_dm->tbpreco->Active()) {
        HabilitaPainel(pnlFilho, 1);
        m_dm->FechaTabelas();
    }
}

// ------------------------------------------------------------------ screen

void TfrmTblPrc::MontaTela()
{
    // The filters go on at the very end, since findChildren sees only the controls that already
    // exist. A control created later would keep F6, F10, F12 and Esc to itself unless it got the
    // filter too.
    auto* l = new QVBoxLayout(this);
    l->addWidget(MontaBarra());
    MontaPainel();
    l->addWidget(pnlFilho);
    MontaOpcoes();
    l->addWidget(rgGerPre);
    l->addWidget(rgMultiplicador);
    l->addStretch();
    // The window's keys reach it from every control (a list box would take Esc for itself).
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

QWidget* TfrmTblPrc::MontaBarra()
{
    auto* barra = NomeiaTblPrc(new QWidget(this), "pnlBarra");
    auto* l = new QHBoxLayout(barra);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(S("Lista de Preços:"), barra));
    lcpreco = NomeiaTblPrc(new QComboBox(barra), "lcpreco");
    // The open list shows three columns through a tree view, while the closed box shows the first
    // one, the name. That is why RecarregaEscolha stores the branch and the code as data on the
    // name item.
    auto* modelo = new QStandardItemModel(0, 3, lcpreco);
    modelo->setHorizontalHeaderLabels({S("Descrição"), QStringLiteral("Filial"), S("Código")});
    auto* vista = new QTreeView(lcpreco);
    // Without root decoration and expansion the tree looks and behaves like a flat table.
    vista->setRootIsDecorated(false);
    vista->setItemsExpandable(false);
    vista->setAllColumnsShowFocus(true);
    lcpreco->setModel(modelo);
    lcpreco->setView(vista);
    vista->header()->setStretchLastSection(false);
    lcpreco->setMinimumWidth(300);
    l->addWidget(lcpreco);
    BtnNovo = BotaoTblPrc(barra, QStringLiteral("&Novo"), "BtnNovo", S("Nova lista de preços. Via teclado use F10"));
    BtnDesfaz = BotaoTblPrc(barra, QStringLiteral("&Desfaz"), "BtnDesfaz", S("Desfaz as alterações. Via teclado use Esc"));
    BtnDesativa = BotaoTblPrc(barra, QStringLiteral("D&esativa"), "BtnDesativa", S("Desativa o registro. Via teclado use F6"));
    BtnOk = BotaoTblPrc(barra, QStringLiteral("O&K"), "BtnOk", S("Confirma. Via teclado use F12"));
    for (QToolButton* b : {BtnNovo, BtnDesfaz, BtnDesativa, BtnOk})
        l->addWidget(b);
    sbDesativado = NomeiaTblPrc(new QLabel(QStringLiteral("Desativado"), barra), "sbDesativado");
    sbDesativado->setToolTip(S("Registro desativado."));
    sbDesativado->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // Stays hidden until MostraSinal finds a negative SIGNAT in the row being edited.
    sbDesativado->setVisible(false);
    l->addWidget(sbDesativado);
    l->addStretch();
    return barra;
}

void TfrmTblPrc::MontaPainel()
{
    pnlFilho = NomeiaTblPrc(new QWidget(this), "pnlFilho");
    auto* g = new QGridLayout(pnlFilho);
    const auto rotulo = [this](const QString& t) { return new QLabel(t, pnlFilho); };
    cbCODFIL = ComboTblPrc(pnlFilho, "cbCODFIL");
    edCODPRE = NomeiaTblPrc(new QLineEdit(pnlFilho), "edCODPRE");
    edCODPRE->setProperty("TravaSomenteLeitura", true);
    // Given by the save: never typed.
    cbCODFIL->setEnabled(false);
    edCODPRE->setEnabled(false);
    DBDESPRE = NomeiaTblPrc(new QLineEdit(pnlFilho), "DBDESPRE");
    edDATMIN = TfrmAchaBase::CriaData(pnlFilho, QStringLiteral("edDATMIN"));
    edDATMAX = TfrmAchaBase::CriaData(pnlFilho, QStringLiteral("edDATMAX"));
    edMULTIP = NomeiaTblPrc(new QLineEdit(pnlFilho), "edMULTIP");
    edPERLUC = NomeiaTblPrc(new QLineEdit(pnlFilho), "edPERLUC");
    cbVAREJO = ComboTblPrc(pnlFilho, "cbVAREJO");
    // Replaced by the purposes of the database when the window is shown.
    cbVAREJO->addItems({QStringLiteral("Varejo"), QStringLiteral("Atacado"), QStringLiteral("Qualquer"), QStringLiteral("Revenda")});
    chPlanos = CaixaTblPrc(pnlFilho, QStringLiteral("Plano de Pagamento"), "chPlanos");
    lcPlanos = ComboTblPrc(pnlFilho, "lcPlanos");
    chCateg1 = CaixaTblPrc(pnlFilho, QStringLiteral("Categoria 1"), "chCateg1");
    chCateg2 = CaixaTblPrc(pnlFilho, QStringLiteral("Categoria 2"), "chCateg2");
    chCateg3 = CaixaTblPrc(pnlFilho, QStringLiteral("Categoria 3"), "chCateg3");
    cbCATEG1 = ComboTblPrc(pnlFilho, "cbCATEG1");
    cbCATEG2 = ComboTblPrc(pnlFilho, "cbCATEG2");
    cbCATEG3 = ComboTblPrc(pnlFilho, "cbCATEG3");
    chuf = CaixaTblPrc(pnlFilho, QStringLiteral("Por estado"), "chuf");
    cbESTADO = ComboTblPrc(pnlFilho, "cbESTADO");
    chfilial = CaixaTblPrc(pnlFilho, QStringLiteral("Por Filial"), "chfilial");
    cbFILDES = ComboTblPrc(pnlFilho, "cbFILDES");
    cbCODCTR = ComboTblPrc(pnlFilho, "cbCODCTR");
    cbFIL_CK = ComboTblPrc(pnlFilho, "cbFIL_CK");
    sb_Fil_ck = BotaoTblPrc(pnlFilho, QStringLiteral("?"), "sb_Fil_ck", S("Informação"));
    cb_TOTQTD = CaixaTblPrc(pnlFilho, S("Controla a quantidade de itens no Zirediri"), "cb_TOTQTD");

    g->addWidget(rotulo(QStringLiteral("Filial")), 0, 0);
    g->addWidget(cbCODFIL, 0, 1);
    g->addWidget(rotulo(S("Código")), 0, 2);
    g->addWidget(edCODPRE, 0, 3);
    g->addWidget(rotulo(QStringLiteral("Nome")), 1, 0);
    g->addWidget(DBDESPRE, 1, 1, 1, 3);
    g->addWidget(rotulo(S("Vigência")), 2, 0);
    g->addWidget(edDATMIN, 2, 1);
    g->addWidget(rotulo(S("até")), 2, 2);
    g->addWidget(edDATMAX, 2, 3);
    g->addWidget(rotulo(QStringLiteral("Multiplicador")), 3, 0);
    g->addWidget(edMULTIP, 3, 1);
    g->addWidget(rotulo(QStringLiteral("% de Lucro")), 3, 2);
    g->addWidget(edPERLUC, 3, 3);
    g->addWidget(rotulo(QStringLiteral("Finalidade")), 4, 0);
    g->addWidget(cbVAREJO, 4, 1);
    g->addWidget(chPlanos, 5, 0);
    g->addWidget(lcPlanos, 5, 1, 1, 3);
    g->addWidget(chCateg1, 6, 1);
    g->addWidget(chCateg2, 6, 2);
    g->addWidget(chCateg3, 6, 3);
    g->addWidget(cbCATEG1, 7, 1);
    g->addWidget(cbCATEG2, 7, 2);
    g->addWidget(cbCATEG3, 7, 3);
    g->addWidget(chuf, 8, 0);
    g->addWidget(cbESTADO, 8, 1);
    g->addWidget(chfilial, 8, 2);
    g->addWidget(cbFILDES, 8, 3);
    g->addWidget(rotulo(S("Unidade de Negócio")), 9, 0);
    g->addWidget(cbCODCTR, 9, 1);
    g->addWidget(rotulo(QStringLiteral("Exclusiva para Filial")), 10, 0);
    g->addWidget(cbFIL_CK, 10, 1);
    g->addWidget(sb_Fil_ck, 10, 2, Qt::AlignLeft);
    g->addWidget(rotulo(S("* Tabela com essa configuração não poderá ser a tabela de preço do Zirediri.")), 11, 0, 1, 4);
    g->addWidget(cb_TOTQTD, 12, 0, 1, 4);
}

void TfrmTblPrc::MontaOpcoes()
{
    // The order of the texts matters: ItemGerPre returns the position, so the option labelled 1 is
    // reported as 0. The same holds for rgMultiplicador below.
    rgGerPre = OpcoesTblPrc(
        this, S("Opções para Geração de Preços (Para produtos que não estejam na tabela)"), "rgGerPre",
        {S("1 - Associar todos os produtos a tabela, mas com os valores zerados para posterior atualização"),
         S("2 - Gerar os preços aplicando o multiplicador sobre a tabela padrão de varejo ou atacado")},
        grupoGerPre);
    rgMultiplicador = OpcoesTblPrc(
        this, S("Opções para Multiplicador"), "rgMultiplicador",
        {S("1 - Cadastrar multiplicador em todos os produtos"),
         S("2 - Cadastrar multiplicador em todos os produtos que não tenham multiplicador específico"),
         S("3 - Apagar multiplicadores de todos os produtos (multiplicador da tabela de preço será utilizado)")},
        grupoMultiplicador);
}

void TfrmTblPrc::Conecta()
{
    connect(BtnNovo, &QToolButton::clicked, this, [this] { BtnNovoClick(); });
    connect(BtnDesfaz, &QToolButton::clicked, this, [this] { BtnDesfazClick(); });
    connect(BtnDesativa, &QToolButton::clicked, this, [this] { BtnDesativaClick(); });
    connect(BtnOk, &QToolButton::clicked, this, [this] { BtnOkClick(); });
    connect(sb_Fil_ck, &QToolButton::clicked, this, [this] { sb_Fil_ckClick(); });
    // activated fires only on a choice by the user, so the setCurrentIndex(-1) calls in this class
    // do not start an edit. It also fires when the same entry is picked again, which lets a list
    // be reopened after an undo.
    connect(lcpreco, &QComboBox::activated, this, [this](int i) { lcprecoCloseUp(i); });
    connect(lcPlanos, &QComboBox::activated, this, [this] { lcPlanosCloseUp(); });
    // clicked, unlike toggled, is not sent by setChecked. MarcaOpcionais can therefore set the
    // boxes from the row without OpcionalClicado emptying the fields.
    for (QCheckBox* c : {chPlanos, chCateg1, chCateg2, chCateg3, chuf, chfilial})
        connect(c, &QCheckBox::clicked, this, [this, c] { OpcionalClicado(c); });
}

// ------------------------------------------------------------------ opening

void TfrmTblPrc::FormShow()
{
    // Must come first: PreencheListas reads tbCFG and tbPlanos, and the bindings need the fields
    // of tbpreco.
    m_dm->AbreTabelas();
    PreencheListas();
    // Must run before the filter is installed on DBDESPRE again. MontaTela installed it once
    // already, and Qt moves a repeated installation to the front, ahead of the filters added in
    // between.
    VinculaCampos();
    // The name's trimming comes before its field takes the text (the last filter runs first).
    DBDESPRE->installEventFilter(this);
    ConfiguraCampoNumerico(&m_dm->tbpreco->FieldByName(QStringLiteral("PERLUC")), 5, 2, false, 0);
    TZField& multiplicador = m_dm->tbpreco->FieldByName(QStringLiteral("MULTIP"));
    ConfiguraCampoNumerico(&multiplicador, 6, 4, false, 0);
    multiplicador.MinValue = 0;
    // From here the window is put in its resting state: chooser filled with nothing selected, no
    // option marked, panel locked.
    RecarregaEscolha();
    LimpaOpcoes();
    ModoEdicao(false);
}

// The domain lists, the category captions and the plans.
void TfrmTblPrc::PreencheListas()
{
    TZQuery* t = m_dm->tbpreco;
    VinculaDominioTblPrc(cbCODFIL, t, "CODFIL", 31, false);
    VinculaDominioTblPrc(cbFILDES, t, "FILDES", 31, false);
    VinculaDominioTblPrc(cbFIL_CK, t, "FIL_CK", 31, true);
    VinculaDominioTblPrc(cbCATEG1, t, "CATEG1", 23, false);
    VinculaDominioTblPrc(cbCATEG2, t, "CATEG2", 25, false);
    VinculaDominioTblPrc(cbCATEG3, t, "CATEG3", 26, false);
    VinculaDominioTblPrc(cbESTADO, t, "ESTADO", 53, false);
    VinculaDominioTblPrc(cbCODCTR, t, "CODCTR", 38, true);
    VinculaDominioTblPrc(cbVAREJO, t, "VAREJO", 125, false);

    TZQuery* cfg = m_dm->tbCFG;
    // The captions are read by position, so the first three columns of tbCFG must stay in the
    // order of categories 1 to 3. A blank caption, or an empty tbCFG, gives "Categoria 1" and so
    // on.
    const QList<QCheckBox*> categorias{chCateg1, chCateg2, chCateg3};
    for (int i = 0; i < 3; ++i) {
        const QString titulo = cfg->IsEmpty() ? QString() : cfg->Fields(i).AsString().trimmed();
        categorias[i]->setText(titulo.isEmpty() ? QStringLiteral("Categoria %1").arg(i + 1) : titulo);
    }

    QStringList itens, valores;
    TZQuery* p = m_dm->tbPlanos;
    for (p->First(); !p->Eof(); p->Next()) {
        itens << p->FieldByName(QStringLiteral("APEPGT")).AsString().trimmed() + QStringLiteral(" - ")
                     + p->FieldByName(QStringLiteral("DESPGT")).AsString().trimmed();
        // The key is kept untrimmed, because it has to equal the text EditaListasDePrecos builds
        // by joining FILPGT and CODPGT; otherwise the list's plan would not be found among the
        // values.
        valores << p->FieldByName(QStringLiteral("FILCODPLA")).AsString();
    }
    // Bound to tbPlanoEscolhido because tbpreco keeps the plan in two columns and a combo edits
    // one. lcPlanosCloseUp and OpcionalClicado carry the choice over to tbpreco.
    VinculaCampo(lcPlanos, m_dm->tbPlanoEscolhido, QStringLiteral("FILCODPLA"))->DefineValoresCombo(itens, valores);
}

void TfrmTblPrc::VinculaCampos()
{
    TZQuery* t = m_dm->tbpreco;
    VinculaCampo(edCODPRE, t, QStringLiteral("CODPRE"));
    VinculaCampo(DBDESPRE, t, QStringLiteral("DESPRE"));
    VinculaCampo(edDATMIN, t, QStringLiteral("DATMIN"));
    VinculaCampo(edDATMAX, t, QStringLiteral("DATMAX"));
    VinculaCampo(edMULTIP, t, QStringLiteral("MULTIP"));
    VinculaCampo(edPERLUC, t, QStringLiteral("PERLUC"));
    // Ticked is stored as T and unticked as F, the two values EditaListasDePrecos enforces on
    // entry.
    VinculaCampo(cb_TOTQTD, t, QStringLiteral("TOTQTD"))->DefineValoresMarca(QStringLiteral("T"), QStringLiteral("F"));
}

// The chooser: every list by name, with its branch and code.
void TfrmTblPrc::RecarregaEscolha()
{
    // The cast relies on MontaBarra having given the combo a QStandardItemModel.
    auto* modelo = static_cast<QStandardItemModel*>(lcpreco->model());
    modelo->removeRows(0, modelo->rowCount());
    TZQuery* t = m_dm->tbpreco;
    const TZBookmark marca = t->GetBookmark();
    t->DisableControls();
    // The scan moves the current row of tbpreco, so the guard puts it back and enables the
    // controls again even when reading a row throws. With an empty bookmark there is no row to
    // return to.
    const auto volta = qScopeGuard([t, &marca] {
        if (!marca.Vazio())
            t->GotoBookmark(marca);
        t->EnableControls();
    });
    for (t->First(); !t->Eof(); t->Next()) {
        const QString filial = t->FieldByName(QStringLiteral("CODFIL")).AsString();
        const qint64 codigo = t->FieldByName(QStringLiteral("CODPRE")).AsInteger();
        auto* nome = new QStandardItem(t->FieldByName(QStringLiteral("DESPRE")).AsString());
        // lcprecoCloseUp reads these two roles back to locate the row, so both places must change
        // together.
        nome->setData(filial, Qt::UserRole);
        nome->setData(codigo, Qt::UserRole + 1);
        modelo->appendRow({nome, new QStandardItem(filial), new QStandardItem(QString::number(codigo))});
    }
    // Qt selects the first entry when rows are added to an empty combo box; clearing it avoids
    // showing a list as chosen when none is being edited.
    lcpreco->setCurrentIndex(-1);
}

// ------------------------------------------------------------------ modes

void TfrmTblPrc::ModoEdicao(bool editando)
{
    // Choosing and editing exclude each other: the chooser and BtnNovo work only outside an edit,
    // while undo, deactivate, OK and the option groups work only during one. The keyboard
    // shortcuts test these same buttons, so their enabled state also guards the keys.
    m_editando = editando;
    HabilitaPainel(pnlFilho, editando ? 1 : 0);
    lcpreco->setEnabled(!editando);
    BtnNovo->setEnabled(!editando);
    for (QWidget* w : std::initializer_list<QWidget*>{BtnDesfaz, BtnDesativa, BtnOk, rgGerPre, rgMultiplicador})
        w->setEnabled(editando);
    for (QWidget* w : std::initializer_list<QWidget*>{DBDESPRE, cbVAREJO, edMULTIP, edDATMIN, edDATMAX})
        PintaTblPrc(w, editando ? QPalette::ToolTipBase : QPalette::Button);
    for (QWidget* w : std::initializer_list<QWidget*>{cbCODCTR, edPERLUC, cbFIL_CK})
        PintaTblPrc(w, editando ? QPalette::Base : QPalette::Button);
    // These start with the button face in both modes. For the combos with a tick box
    // MarcaOpcionais then decides, so it has to run after ModoEdicao(true) or its colours and
    // enabled states would be lost.
    for (QWidget* w : std::initializer_list<QWidget*>{lcPlanos, cbCATEG1, cbCATEG2, cbCATEG3, cbESTADO, cbFILDES,
                                                      cbCODFIL, edCODPRE})
        PintaTblPrc(w, QPalette::Button);
    // The help on the exclusive branch answers in both modes.
    sb_Fil_ck->setEnabled(true);
    if (!editando)
        sbDesativado->setVisible(false);
    (editando ? static_cast<QWidget*>(DBDESPRE) : lcpreco)->setFocus();
}

void TfrmTblPrc::EditaListasDePrecos(bool novo)
{
    // Works on the current row, so with novo false the caller must have located the list first, as
    // lcprecoCloseUp does.
    TZQuery* t = m_dm->tbpreco;
    ModoEdicao(true);
    if (novo)
        t->Append();
    else
        t->Edit();
    TVirtualTable* plano = m_dm->tbPlanoEscolhido;
    // Brings lcPlanos to the plan of this row: FILPGT 01 and CODPGT 0005 give the key 010005. A
    // list without a plan gives an empty key, which also clears the plan left by the list edited
    // before.
    plano->Edit();
    plano->FieldByName(QStringLiteral("FILCODPLA"))
        .SetValue(t->FieldByName(QStringLiteral("FILPGT")).AsString() + t->FieldByName(QStringLiteral("CODPGT")).AsString());
    plano->Post();
    // Any value but 'T' is 'F' (a new row already holds 'F': it stays unchanged).
    const QString totqtd = t->FieldByName(QStringLiteral("TOTQTD")).AsString();
    if (totqtd != QLatin1String("T") && totqtd != QLatin1String("F"))
        t->FieldByName(QStringLiteral("TOTQTD")).SetAsString(QStringLiteral("F"));
    MarcaOpcionais();
    MostraSinal();
    // Remembered for ConfereLista, which treats a new list differently when it looks for equal
    // lists and for a changed business unit.
    m_novo = novo;
    DBDESPRE->setFocus();
}

// Each box ticked when its field holds a value; its combo usable only then.
void TfrmTblPrc::MarcaOpcionais()
{
    TZQuery* t = m_dm->tbpreco;
    // Text made only of blanks counts as no value, so such a field leaves its box unticked.
    const auto tem = [t](const char* campo) { return !t->FieldByName(QString::fromLatin1(campo)).AsString().trimmed().isEmpty(); };
    const QList<std::pair<QCheckBox*, QComboBox*>> pares{{chPlanos, lcPlanos}, {chCateg1, cbCATEG1}, {chCateg2, cbCATEG2},
                                                         {chCateg3, cbCATEG3}, {chuf, cbESTADO}, {chfilial, cbFILDES}};
    // Either half of the plan key is enough to tick the box, so a half-filled plan can still be
    // seen and removed.
    chPlanos->setChecked(tem("FILPGT") || tem("CODPGT"));
    chCateg1->setChecked(tem("CATEG1"));
    chCateg2->setChecked(tem("CATEG2"));
    chCateg3->setChecked(tem("CATEG3"));
    chuf->setChecked(tem("ESTADO"));
    chfilial->setChecked(tem("FILDES"));
    for (const auto& [caixa, combo] : pares) {
        combo->setEnabled(caixa->isChecked());
        PintaTblPrc(combo, caixa->isChecked() ? QPalette::Base : QPalette::Button);
    }
}

void TfrmTblPrc::MostraSinal()
{
    // The sign alone decides: -5 shows the red label and offers "&Ativa", while 0 or 5 hides it
    // and offers "&Desativa".
    const bool desativado = m_dm->tbpreco->FieldByName(QStringLiteral("SIGNAT")).AsInteger() < 0;
    sbDesativado->setVisible(desativado);
    BtnDesativa->setText(desativado ? QStringLiteral("&Ativa") : QStringLiteral("&Desativa"));
    BtnDesativa->setToolTip(desativado ? S("Ativa o registro. Via teclado use F6")
                                       : S("Desativa o registro. Via teclado use F6"));
}

void TfrmTblPrc::LimpaGrupo(QButtonGroup* g)
{
    if (!g->checkedButton())
        return;
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted just for
    // that step. Afterwards checkedId gives -1.
    g->setExclusive(false);
    g->checkedButton()->setChecked(false);
    g->setExclusive(true);
}

void TfrmTblPrc::LimpaOpcoes()
{
    LimpaGrupo(grupoGerPre);
    LimpaGrupo(grupoMultiplicador);
}

// Zero-based position of the marked option, or -1 when none is marked, as LimpaOpcoes leaves it.
int TfrmTblPrc::ItemGerPre() const { return grupoGerPre->checkedId(); }
int TfrmTblPrc::ItemMultiplicador() const { return grupoMultiplicador->checkedId(); }

// Tells whether undoing or closing has to ask first. A new row that nobody has touched is in
// insert state and not modified, so it is dropped without a question.
bool TfrmTblPrc::Alterado() const
{
    // A row being inserted counts among the pending ones before it was ever posted: only a
    // posted row that was not written (a failed save) is pending.
    const TZQuery* t = m_dm->tbpreco;
    return t->Active() && (t->Modified() || (t->State() != TZDataSetState::dsInsert && t->UpdatesPending()));
}

// Puts the row in edit state only from browse, so a row being inserted stays an insert. An invalid
// QVariant is how OpcionalClicado empties a column.
void TfrmTblPrc::DefineCampo(const char* campo, const QVariant& valor)
{
    TZQuery* t = m_dm->tbpreco;
    if (t->State() == TZDataSetState::dsBrowse)
        t->Edit();
    t->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
}

// ------------------------------------------------------------------ events

void TfrmTblPrc::lcprecoCloseUp(int indice)
{
    if (!m_dm->tbpreco->Active() || indice < 0)
        return;
    // Column 0 is the name item, the one that holds the branch and the code.
    const QModelIndex i = lcpreco->model()->index(indice, 0);
    if (!m_dm->tbpreco->Locate({QStringLiteral("CODFIL"), QStringLiteral("CODPRE")},
                               {i.data(Qt::UserRole), i.data(Qt::UserRole + 1)}))
        return;
    // Comes after Locate, because Edit takes whatever row is current. If the list is not found,
    // the method has already returned and the window stays in choosing mode.
    EditaListasDePrecos(false);
    // The price options belong to one save only and must not carry over from the list edited
    // before.
    LimpaOpcoes();
}

void TfrmTblPrc::BtnNovoClick()
{
    if (!m_dm->tbpreco->Active())
        return;
    // The chooser is locked while editing, so it must not go on showing the name of another list.
    lcpreco->setCurrentIndex(-1);
    EditaListasDePrecos(true);
    LimpaOpcoes();
}

void TfrmTblPrc::BtnDesfazClick()
{
    // Any answer but yes keeps the edit as it is; without changes there is no question.
    if (Alterado()
        && MostraMensagem(S("Dados alterados. Deseja abandonar alterações?"), S("Abandono de Alteração"), 3) != idYes)
        return;
    TZQuery* t = m_dm->tbpreco;
    // Two levels are undone: Cancel drops what is still being edited, and CancelUpdates drops a
    // row that was posted but not written, as after a failed save.
    if (t->State() != TZDataSetState::dsBrowse)
        t->Cancel();
    t->CancelUpdates();
    ModoEdicao(false);
    LimpaOpcoes();
}

void TfrmTblPrc::BtnDesativaClick()
{
    // Acts on the row being edited and not straight on the database, so the change takes part in
    // the same OK or undo as the other fields.
    TZQuery* t = m_dm->tbpreco;
    if (t->State() == TZDataSetState::dsBrowse)
        t->Edit();
    AtualizaSignat(false, t->FieldByName(QStringLiteral("SIGNAT")));
    MostraSinal();
}

// Ticked: the combo can be used. Unticked: emptied and its column written Null. The state and
// the destination branch exclude each other.
void TfrmTblPrc::OpcionalClicado(QCheckBox* caixa)
{
    QComboBox* combo = nullptr;
    QStringList campos;
    if (caixa == chPlanos) {
        combo = lcPlanos;
        campos = {QStringLiteral("FILPGT"), QStringLiteral("CODPGT")};
    } else if (caixa == chuf || caixa == chfilial) {
        combo = caixa == chuf ? cbESTADO : cbFILDES;
        campos = {caixa == chuf ? QStringLiteral("ESTADO") : QStringLiteral("FILDES")};
        QCheckBox* outra = caixa == chuf ? chfilial : chuf;
        // setChecked sends no clicked signal, so the other box is handled by calling this method
        // directly; that empties its combo and column. The recursion ends after one level, because
        // the other box is unticked by then.
        if (caixa->isChecked() && outra->isChecked()) {
            outra->setChecked(false);
            OpcionalClicado(outra);
        }
    } else {
        // Any box not handled above is taken as a category, and anything but chCateg1 and chCateg2
        // as the third. A new optional box needs its own branch before this one, or it would clear
        // CATEG3.
        const int n = caixa == chCateg1 ? 1 : caixa == chCateg2 ? 2 : 3;
        combo = n == 1 ? cbCATEG1 : n == 2 ? cbCATEG2 : cbCATEG3;
        campos = {QStringLiteral("CATEG%1").arg(n)};
    }
    const bool marcada = caixa->isChecked();
    combo->setEnabled(marcada);
    PintaTblPrc(combo, marcada ? QPalette::Base : QPalette::Button);
    // Ticking writes nothing to the row. The column stays empty until a value is picked, which is
    // why ConfereLista passes on the tick and the presence of a value separately.
    if (marcada)
        return;
    for (const QString& c : campos)
        DefineCampo(c.toLatin1().constData(), QVariant());
    // lcPlanos is bound to tbPlanoEscolhido, so clearing FILPGT and CODPGT alone would leave the
    // old key there.
    if (caixa == chPlanos) {
        TVirtualTable* plano = m_dm->tbPlanoEscolhido;
        plano->Edit();
        plano->FieldByName(QStringLiteral("FILCODPLA")).Clear();
        plano->Post();
    }
    combo->setCurrentIndex(-1);
}

void TfrmTblPrc::lcPlanosCloseUp()
{
    const QString chave = lcPlanos->currentData().toString();
    TZQuery* p = m_dm->tbPlanos;
    // The key is looked up in tbPlanos to get its two parts, and never cut by length. An empty or
    // unknown key leaves the row unchanged.
    if (chave.isEmpty() || !p->Locate(QStringLiteral("FILCODPLA"), chave))
        return;
    DefineCampo("FILPGT", p->FieldByName(QStringLiteral("FILPGT")).Value());
    DefineCampo("CODPGT", p->FieldByName(QStringLiteral("CODPGT")).Value());
}

void TfrmTblPrc::sb_Fil_ckClick()
{
    MostraMensagem(S("Garante que a tabela de preço não possa ser utilizada por Checkouts de outras filiais.\r\n"
                     "Essa tabela de preço poderá ser utilizada em DAVs/Pré-vendas de qualquer filial, mas a fatura "
                     "(resgate) ficará restrito à exclusiva."),
                   S("Informação"), 2);
}

bool TfrmTblPrc::eventFilter(QObject* alvo, QEvent* ev)
{
    if (alvo == DBDESPRE && (ev->type() == QEvent::FocusIn || ev->type() == QEvent::FocusOut)) {
        // The name is trimmed on entering and on leaving (before its field takes it).
        const QString aparado = DBDESPRE->text().trimmed();
        if (aparado != DBDESPRE->text()) {
            // setText resets the modified flag, so it has to be put back. On entering, trimming
            // alone does not count as a change; on leaving, the flag is set in any case so that
            // the shortened name is treated as edited.
            const bool alterado = DBDESPRE->isModified();
            DBDESPRE->setText(aparado);
            DBDESPRE->setModified(alterado || ev->type() == QEvent::FocusOut);
        }
    } else if (ev->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(alvo);
        const int tecla = static_cast<QKeyEvent*>(ev)->key();
        // Only these keys are taken from the controls. Returning true below stops the key there,
        // so the focused control does not act on it as well and the window does not get it a
        // second time.
        const bool daJanela = tecla == Qt::Key_F6 || tecla == Qt::Key_F10 || tecla == Qt::Key_F12 || tecla == Qt::Key_Escape;
        // Not inside an open list (its Esc closes the list).
        if (daJanela && w && w->window() == window()) {
            keyPressEvent(static_cast<QKeyEvent*>(ev));
            return true;
        }
    }
    return QWidget::eventFilter(alvo, ev);
}

void TfrmTblPrc::keyPressEvent(QKeyEvent* e)
{
    // A shortcut whose button is disabled is still consumed: F12 outside an edit does nothing and
    // is not passed on.
    switch (e->key()) {
    case Qt::Key_F6:
        if (BtnDesativa->isEnabled())
            BtnDesativaClick();
        return;
    case Qt::Key_F10:
        if (BtnNovo->isEnabled())
            BtnNovoClick();
        return;
    case Qt::Key_F12:
        if (BtnOk->isEnabled())
            BtnOkClick();
        return;
    case Qt::Key_Escape:
        // Esc takes one step back at a time: during an edit it undoes, and with no edit open it
        // closes the window.
        if (BtnDesfaz->isEnabled())
            BtnDesfazClick();
        else
            FechaForm(this);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves to the next control, like Tab, and does not confirm; confirming is left to
        // F12.
        focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void TfrmTblPrc::closeEvent(QCloseEvent* e)
{
    // Without an edit, or with nothing changed, the window closes unasked. Answering no goes on to
    // close the tables with the changes unsaved.
    if (m_editando && Alterado()) {
        const int r = MostraMensagem(S("Dados alterados. Salvar alterações antes de fechar?"), kAviso, 4);
        // A save that fails keeps the window and the user's values.
        if (r == idCancel || (r == idYes && !BtnOkClick())) {
            e->ignore();
            return;
        }
    }
    // Reached only when the closing is certain, since both ways of keeping the window return above
    // with the tables still open.
    HabilitaPainel(pnlFilho, 1);
    m_dm->FechaTabelas();
    m_editando = false;
    QWidget::closeEvent(e);
}

// ------------------------------------------------------------------ OK

bool TfrmTblPrc::BtnOkClick()
{
    // The result tells closeEvent whether the list was saved; on false the edit stays open with
    // the user's values.
    if (!m_editando)
        return false;
    // What is being typed reaches the row first.
    GravaEdicaoPendente(this);
    // Moving the focus makes the current control lose it, so a name still being typed goes through
    // the trimming in eventFilter before ConfereLista reads the row.
    focusNextChild();
    const QString mensagens = ConfereLista();
    if (!mensagens.isEmpty()) {
        MostraMensagem(mensagens, kErro, 0);
        return false;
    }
    // The list is saved before its prices are handled, because a new list has no code until the
    // save gives it one.
    if (!GravaLista())
        return false;
    GeraPrecos();
    AplicaMultiplicador();
    // The chooser is rebuilt so that a new or renamed list appears in it. Leaving the edit mode
    // comes last, when every earlier step has returned.
    RecarregaEscolha();
    ModoEdicao(false);
    return true;
}

// The messages of every failed check, each after LF CR; empty when the list may be saved.
QString TfrmTblPrc::ConfereLista()
{
    TZQuery* t = m_dm->tbpreco;
    const auto campo = [t](const char* nome) -> TZField& { return t->FieldByName(QString::fromLatin1(nome)); };
    // The row and the two tick boxes are copied into a plain structure, so the general checks need
    // no window. Presence flags travel beside the dates because a null date could not be told
    // apart from its converted value.
    TListaPrecosDigitada l;
    l.nome = campo("DESPRE").AsString();
    l.temFinalidade = !campo("VAREJO").IsNull();
    l.multiplicador = campo("MULTIP").IsNull() ? QString() : campo("MULTIP").DisplayText();
    l.temInicio = !campo("DATMIN").IsNull();
    l.temFim = !campo("DATMAX").IsNull();
    l.inicio = campo("DATMIN").AsDate();
    l.fim = campo("DATMAX").AsDate();
    l.porEstado = chuf->isChecked();
    l.temEstado = !campo("ESTADO").AsString().trimmed().isEmpty();
    l.porFilial = chfilial->isChecked();
    l.temFilial = !campo("FILDES").AsString().trimmed().isEmpty();
    QString m = MensagensListaPrecos(l);
    if (chfilial->isChecked()) {
        // Compared only for lists tied to a destination branch. The list's own key joins branch
        // and code, so branch 01 and code 12 give 0112.
        const QString chave = ChaveCategoriasListaPrecos(campo("CATEG1").Value(), campo("CATEG2").Value(),
                                                         campo("CATEG3").Value(), campo("FILDES").Value());
        // A new list has no code yet: every list with the same key counts.
        const QString codigo = cbCODFIL->currentData().toString()
                               + (campo("CODPRE").IsNull() || m_novo ? QString() : QString::number(campo("CODPRE").AsInteger()));
        // The result is a count, and each equal list adds its own message: 2 matches repeat the
        // sentence twice.
        const int iguais = m_dm->ListasMesmasCategorias(chave, codigo);
        for (int i = 0; i < iguais; ++i)
            m += kQuebra + S("Já existe uma lista de preços com os mesmas categorias para esta filial");
    }
    const TZField& unidade = campo("CODCTR");
    // OldValue is the unit as it was read. An existing list that keeps its unit is not checked
    // again, since it would find the unit in use by itself; a unit filled in for the first time
    // counts as changed.
    const bool mudou = m_novo || unidade.OldValue().isNull() || CurrencyDeVariant(unidade.OldValue()) != unidade.AsCurrency();
    // The conditions run from cheap to costly: UnidadeNegocioUsada is asked only when a unit is
    // filled in and has changed.
    if (!unidade.IsNull() && mudou && m_dm->UnidadeNegocioUsada(qRound64(unidade.AsCurrency().ParaReal())))
        m += kQuebra + S("Informe outra Unidade de Negócio para esta lista de preço!");
    return m;
}
