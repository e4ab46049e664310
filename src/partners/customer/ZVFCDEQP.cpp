/*
 * Lets a user maintain one customer's equipment as a tree: addresses at the top, equipment below
 * them, and equipment inside equipment. Choosing a customer loads qrEquip and builds the tree.
 * Selecting a node then narrows qrEquip through a filter on m_filtroFil and m_filtroSeq, so the
 * bound editors show that row, while an address node shows a summary instead. Edits gather in
 * qrEquip until the OK button checks the rows and hands them to the data module. The flag
 * m_montando tells the handlers that code, not the user, is moving rows or nodes, so they must not
 * write back. LimpaTela has to run before new customer keys are set, because it clears them.
 */
#include "ZVFCDEQP.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDEQP.h"
#include "ZVDDOMIN.h"
#include "ZVFAchaBase.h"
#include "ZVFBUEQP.h"
#include "ZVFDUMMY.h"
#include "ZVFLCPAR.h"
#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUProduto.h"
#include "ZVURegistroJanelas.h"
#include "ZVURegrasContrato.h"
#include "ZVUSQLAD.h"
#include "ZVUSessao.h"
#include "ZVSpliter.h"
#include "ZVUTelaControles.h"
#include "zvcplcts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

// The object is built during static initialisation, so the window can be requested by this key
// without other code including its class. The factory creates it with the default data module.
static TRegistraJanela s_registro("frmcadequip", [](QWidget* pai) -> QWidget* { return new TfrmCadEquip(pai); });

namespace {
const QString Aviso = QStringLiteral("Aviso");
const QString Erro = QStringLiteral("Erro");
// Both a caption and a marker: an equipment node not yet saved is recognised by having exactly
// this text, in EhEndereco, tvEquipChange, btNovoEqpClick and tvEquipDragDrop. Changing the word
// for display changes those tests too.
const QString Novo = QStringLiteral("Novo");

QString S(TZQuery& q, const char* campo) { return q.FieldByName(QString::fromLatin1(campo)).AsString(); }
// The row must already be in edit or insert state; callers run Edit or Append first and Post
// afterwards.
void Poe(TZQuery& q, const char* campo, const QVariant& v) { q.FieldByName(QString::fromLatin1(campo)).SetValue(v); }
// Address nodes get no SEQUEN in MontaArvore, and that is what tells them from equipment. A null
// node counts as not an address.
bool EhEndereco(const TNodePlCts* no) { return no && no->Sequen().isEmpty() && no->text(0) != Novo; }

// The type list: every node collapsed before the list drops down.
class TComboTipos : public QComboBox {
public:
    using QComboBox::QComboBox;
    // The cast works because MontaDetalhesEquipamento installs a QTreeView as the popup view; with
    // a plain list view it gives null and the popup just opens.
    void showPopup() override
    {
        if (auto* arvore = qobject_cast<QTreeView*>(view()))
            arvore->collapseAll();
        QComboBox::showPopup();
    }
};

// Raises a flag for the length of a block and puts the earlier value back, also on an early return
// or an exception. Guards nest: with the flag at false, an outer guard makes it true, an inner one
// saves true and restores true, and the outer one ends at false. It holds a reference, so it must
// not outlive the flag.
struct TMarca {
    explicit TMarca(bool& b) : m_b(b), m_antes(b) { b = true; }
    ~TMarca() { m_b = m_antes; }
    bool& m_b;
    bool m_antes;
};
} // namespace

// The steps depend on one another. The widgets must exist before they are bound and connected, and
// CriaArvore needs the group box and layout made by MontaPainelInferior. Without a data module
// from the caller, CriaDmCadEquip supplies it.
TfrmCadEquip::TfrmCadEquip(QWidget* pai, TdmCadEquip* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmCadEquip())
{
    // Closing the window also destroys it, so the destructor's unhooking of the data module runs
    // right after a close that is accepted.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmCadEquip"));
    setWindowTitle(QStringLiteral("Equipamentos"));
    auto* principal = new QVBoxLayout(this);

    MontaTopo(principal);
    MontaPainelInferior(principal);
    VinculaCamposEquipamento();
    LigaEventos();

    // FormShow: the branch, the lower panel off, the tree.
    cbFilCli->setCurrentIndex(qMax(0, cbFilCli->findData(FilialAtual)));
    CriaArvore();
    MostraAbas(true);
    gbEndereco->hide();
    gbGeral->hide();
    // With no customer loaded yet, m_filcli is empty, so this call also turns the lower panel off.
    HabilitaEdicao(false);
}

void TfrmCadEquip::MontaTopo(QVBoxLayout* principal)
{
    auto* topo = new QHBoxLayout;
    cbFilCli = new QComboBox(this);
    cbFilCli->setObjectName(QStringLiteral("cbFilCli"));
    cdCodCli = new QLineEdit(this);
    cdCodCli->setObjectName(QStringLiteral("cdCodCli"));
    // Matches the six characters to which cdCodCliExit pads the code.
    cdCodCli->setMaxLength(6);
    btCodCli = new QToolButton(this);
    btCodCli->setText(QStringLiteral("..."));
    edNomCli = new QLineEdit(this);
    edNomCli->setReadOnly(true);
    btBusca = new QPushButton(QStringLiteral("&Busca"), this);
    btDesfaz = new QPushButton(QStringLiteral("&Desfaz"), this);
    btOk = new QPushButton(QStringLiteral("O&K"), this);
    topo->addWidget(new QLabel(QStringLiteral("Cliente:"), this));
    topo->addWidget(cbFilCli);
    topo->addWidget(cdCodCli);
    topo->addWidget(btCodCli);
    topo->addWidget(edNomCli, 1);
    topo->addWidget(btBusca);
    topo->addWidget(btDesfaz);
    topo->addWidget(btOk);
    principal->addLayout(topo);
}

// Lays out the tree's box, the splitter and the right-hand column. The tree itself is added later
// by CriaArvore, which appends it to this box's vertical layout below the two buttons.
void TfrmCadEquip::MontaPainelInferior(QVBoxLayout* principal)
{
    pnInferior = new QWidget(this);
    auto* li = new QHBoxLayout(pnInferior);
    li->setSpacing(0);
    gbEquipamentos = new QGroupBox(QStringLiteral("Equipamentos"), pnInferior);
    auto* le = new QVBoxLayout(gbEquipamentos);
    auto* botoes = new QHBoxLayout;
    btNovoEqp = new QToolButton(gbEquipamentos);
    btNovoEqp->setText(Novo);
    btNovoEqp->setToolTip(Novo);
    btDesativaEqp = new QToolButton(gbEquipamentos);
    btDesativaEqp->setText(QStringLiteral("D&esativa"));
    btDesativaEqp->setToolTip(QStringLiteral("Desativa equipamento selecionado"));
    botoes->addWidget(btNovoEqp);
    botoes->addWidget(btDesativaEqp);
    botoes->addStretch();
    le->addLayout(botoes);
    li->addWidget(gbEquipamentos, 1);
    // The splitter finds the tree's box right beside it.
    spArvore = new TzvSplitter(pnInferior, alLeft);
    spArvore->SetName(QStringLiteral("spArvore"));
    li->addWidget(spArvore);
    li->addSpacing(6);

    auto* direita = new QVBoxLayout;
    MontaDetalhesEquipamento(direita);
    // This box and the next one take the place of the detail tabs when an address is selected;
    // MostraAbas switches between the two faces.
    gbEndereco = new QGroupBox(QStringLiteral("Endereço"), pnInferior);
    auto* lend = new QVBoxLayout(gbEndereco);
    lbEndereco = new QLabel(gbEndereco);
    lbEndereco->setObjectName(QStringLiteral("lbEndereco"));
    lend->addWidget(lbEndereco);
    direita->addWidget(gbEndereco);
    gbGeral = new QGroupBox(QStringLiteral("Geral"), pnInferior);
    auto* lg = new QVBoxLayout(gbGeral);
    lbGeral = new QListWidget(gbGeral);
    lbGeral->setObjectName(QStringLiteral("lbGeral"));
    lg->addWidget(lbGeral);
    direita->addWidget(gbGeral, 1);
    auto* gbAlteracoes = new QGroupBox(QStringLiteral("Alterações"), pnInferior);
    auto* la = new QHBoxLayout(gbAlteracoes);
    gdLog = new TZGrade(gbAlteracoes);
    gdLog->setObjectName(QStringLiteral("gdLog"));
    mmLog = new QTextEdit(gbAlteracoes);
    mmLog->setReadOnly(true);
    la->addWidget(gdLog, 2);
    la->addWidget(mmLog, 1);
    direita->addWidget(gbAlteracoes, 1);
    li->addLayout(direita, 2);
    principal->addWidget(pnInferior, 1);
}

void TfrmCadEquip::MontaDetalhesEquipamento(QVBoxLayout* direita)
{
    pcDetalhes = new QTabWidget(pnInferior);
    auto* detalhes = new QWidget(pcDetalhes);
    auto* fd = new QFormLayout(detalhes);
    dbDESEQP = new QLineEdit(detalhes);
    dbDESEQP->setObjectName(QStringLiteral("dbDESEQP"));
    ComboImg = new TComboTipos(detalhes);
    ComboImg->setObjectName(QStringLiteral("ComboImg"));
    // Free typing is allowed, but typed text must not become a new item and is not completed on
    // the way. ComboImgExit decides on leaving the field whether the text names a type.
    ComboImg->setEditable(true);
    ComboImg->setInsertPolicy(QComboBox::NoInsert);
    ComboImg->setCompleter(nullptr);
    {
        auto* arvore = new QTreeView(ComboImg);
        arvore->setHeaderHidden(true);
        ComboImg->setModel(new QStandardItemModel(ComboImg));
        ComboImg->setView(arvore);
        // Mouse events of an item view arrive at its viewport, so the filter goes there. Qt calls
        // the filter installed last first; installing after setView lets eventFilter see a release
        // before the combo box's own popup does.
        arvore->viewport()->installEventFilter(this);
    }
    // Needed for the FocusOut event that makes eventFilter call ComboImgExit.
    ComboImg->installEventFilter(this);
    dbNUMSER = new QLineEdit(detalhes);
    dbNUMSER->setObjectName(QStringLiteral("dbNUMSER"));
    dbDATAQU = TfrmAchaBase::CriaData(detalhes, QStringLiteral("dbDATAQU"));
    dbDATLIM = TfrmAchaBase::CriaData(detalhes, QStringLiteral("dbDATLIM"));
    dbLOCALI = new QLineEdit(detalhes);
    dbLOCALI->setObjectName(QStringLiteral("dbLOCALI"));
    dbFILMAR = new QComboBox(detalhes);
    dbFILMAR->setObjectName(QStringLiteral("dbFILMAR"));
    dbCODMAR = new QLineEdit(detalhes);
    dbCODMAR->setObjectName(QStringLiteral("dbCODMAR"));
    btCODMAR = new QToolButton(detalhes);
    btCODMAR->setText(QStringLiteral("..."));
    edNomeProdutor = new QLineEdit(detalhes);
    edNomeProdutor->setReadOnly(true);
    cbMarca = new QComboBox(detalhes);
    cbMarca->setObjectName(QStringLiteral("cbMarca"));
    dbOBSERV = new QTextEdit(detalhes);
    dbOBSERV->setObjectName(QStringLiteral("dbOBSERV"));
    fd->addRow(QStringLiteral("Descrição"), dbDESEQP);
    fd->addRow(QStringLiteral("Tipo"), ComboImg);
    fd->addRow(QStringLiteral("Número de série"), dbNUMSER);
    fd->addRow(QStringLiteral("Aquisição/Serviço"), dbDATAQU);
    fd->addRow(QStringLiteral("Limite de garantia"), dbDATLIM);
    fd->addRow(QStringLiteral("Localização"), dbLOCALI);
    auto* produtor = new QHBoxLayout;
    produtor->addWidget(dbFILMAR);
    produtor->addWidget(dbCODMAR);
    produtor->addWidget(btCODMAR);
    produtor->addWidget(edNomeProdutor, 1);
    fd->addRow(QStringLiteral("Produtor"), produtor);
    fd->addRow(QStringLiteral("Suas marcas"), cbMarca);
    fd->addRow(QStringLiteral("Observações"), dbOBSERV);
    pcDetalhes->addTab(detalhes, QStringLiteral("Detalhes"));
    gdContratos = new TZGrade(pcDetalhes);
    gdContratos->setObjectName(QStringLiteral("gdContratos"));
    pcDetalhes->addTab(gdContratos, QStringLiteral("Contratos"));
    direita->addWidget(pcDetalhes, 2);
}

// Ties the editors and grids to the data module's queries and installs the callbacks that react to
// row changes. The type combo is not bound here: MostraTipo fills it, and ComboImgCloseUp and
// ComboImgExit write it back.
void TfrmCadEquip::VinculaCamposEquipamento()
{
    // Bound fields of the current equipment.
    TZQuery* q = m_dm->qrEquip;
    VinculaCampo(dbDESEQP, q, QStringLiteral("DESEQP"));
    VinculaCampo(dbNUMSER, q, QStringLiteral("NUMSER"));
    VinculaCampo(dbDATAQU, q, QStringLiteral("DATAQU"));
    VinculaCampo(dbDATLIM, q, QStringLiteral("DATLIM"));
    VinculaCampo(dbLOCALI, q, QStringLiteral("LOCALI"));
    VinculaCampo(dbCODMAR, q, QStringLiteral("CODMAR"));
    VinculaCampo(dbOBSERV, q, QStringLiteral("OBSERV"));
    PreencheComboDominio(cbFilCli, 31);
    PreencheComboDominio(dbFILMAR, 31);
    // An empty entry is put first, so that a row without a producer branch has an item to match
    // and the user can choose none.
    dbFILMAR->insertItem(0, QString(), QString());
    {
        // Texts and values are copied pairwise, after the empty entry was added, so position 0 in
        // both lists stands for no branch.
        QStringList itens, valores;
        for (int i = 0; i < dbFILMAR->count(); ++i) {
            itens << dbFILMAR->itemText(i);
            valores << dbFILMAR->itemData(i).toString();
        }
        VinculaCampo(dbFILMAR, q, QStringLiteral("FILMAR"))->DefineValoresCombo(itens, valores);
        // The binding fills the texts again; the branch codes stay readable beside them.
        for (int i = 0; i < valores.size() && i < dbFILMAR->count(); ++i)
            dbFILMAR->setItemData(i, valores[i]);
    }
    gdContratos->SetSelected({"CONTRA\t12\tContrato\tT", "REFPRO\t14\tProduto\tT", "NOMPRO\t30\tNome do Produto\tT"});
    gdContratos->SetDataSet(m_dm->qr_Contratos);
    gdContratos->ReadOnly = true;
    gdLog->SetSelected({"DATOPE\t16\tData\tT", "APEUSU\t10\tUsuário\tT", "MSGLOG\t30\tAlteração\tT", "NOMMAQ\t12\tEstação\tT",
                        "NOMSIS\t12\tMódulo\tT", "USEROS\t12\tUsuário do SO\tT", "VERBAS\t8\tVersão da Base de Dados\tT",
                        "VERSIS\t8\tVersão do Sistema\tT"});
    gdLog->SetDataSet(m_dm->qrLog);
    gdLog->ReadOnly = true;
    // Shows the whole message of the current log row beside the grid; an empty log clears the text
    // instead of leaving the previous one.
    m_dm->qrLog->AfterScroll = [this](TZQuery& l) { mmLog->setPlainText(l.IsEmpty() ? QString() : S(l, "MSGLOG")); };

    // Passes the one row whose two keys equal the members. The members are read when the filter
    // runs, so changing them has no effect on the rows until Refiltra is called, as
    // FiltraEquipamento does.
    q->OnFilterRecord = [this](TZQuery& e) { return S(e, "CODFIL") == m_filtroFil && S(e, "SEQUEN") == m_filtroSeq; };
    // Follows row moves that do not come from this window's own code; under m_montando the caller
    // does the refresh itself.
    q->AfterScroll = [this](TZQuery& e) {
        if (m_montando)
            return;
        // The producer and the contracts of the row.
        if (!e.IsEmpty()) {
            // With the guard up, DefineMarca just displays the producer; without it, scrolling to
            // a row would count as a change by the user and could drop its brand.
            TMarca m(m_montando);
            DefineMarca(S(e, "FILMAR"), S(e, "CODMAR"), false);
            m_dm->AbreContratos(S(e, "CODFIL"), S(e, "SEQUEN"));
        }
    };
}

void TfrmCadEquip::LigaEventos()
{
    connect(cdCodCli, &QLineEdit::editingFinished, this, &TfrmCadEquip::cdCodCliExit);
    connect(btCodCli, &QToolButton::clicked, this, [this] { CarregaCliente(QString(), QString()); });
    connect(btBusca, &QPushButton::clicked, this, &TfrmCadEquip::btBuscaClick);
    connect(btOk, &QPushButton::clicked, this, &TfrmCadEquip::btOkClick);
    connect(btDesfaz, &QPushButton::clicked, this, &TfrmCadEquip::btDesfazClick);
    connect(btNovoEqp, &QToolButton::clicked, this, &TfrmCadEquip::btNovoEqpClick);
    connect(btDesativaEqp, &QToolButton::clicked, this, &TfrmCadEquip::btDesativaEqpClick);
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so
    // MostraTipo can display a type without writing it to the row.
    connect(ComboImg, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboImgCloseUp(); });
    // The typed code is taken with the branch chosen in the combo, and the finder stays shut
    // because the last argument is false. The flag test keeps a focus change caused by the
    // window's own code from writing to the row.
    connect(dbCODMAR, &QLineEdit::editingFinished, this, [this] {
        if (!m_montando)
            DefineMarca(dbFILMAR->currentData().toString(), dbCODMAR->text(), false);
    });
    connect(dbFILMAR, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (!m_montando)
            DefineMarca(dbFILMAR->currentData().toString(), dbCODMAR->text(), false);
    });
    connect(btCODMAR, &QToolButton::clicked, this, [this] { DefineMarca(dbFILMAR->currentData().toString(), dbCODMAR->text(), true); });
    // The item's data holds ITEMAR, while its text is just the description. The choice is posted
    // at once, so no open edit is left behind for the next node change.
    connect(cbMarca, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        TZQuery& e = Equip();
        if (!e.Active() || e.IsEmpty())
            return;
        if (e.State() == TZDataSetState::dsBrowse)
            e.Edit();
        Poe(e, "ITEMAR", cbMarca->itemData(i));
        e.Post();
    });
    // A warning only: focus is not held here. The refusal comes from tvEquipChange, which keeps
    // the selection on the row, and from btOkClick, which stops the save.
    connect(dbDESEQP, &QLineEdit::editingFinished, this, [this] {
        if (Equip().Active() && !Equip().IsEmpty() && dbDESEQP->text().trimmed().isEmpty())
            MostraMensagem(QStringLiteral("Descrição do equipamento é obrigatória!"), Aviso, 1);
    });
}

// The data module is not destroyed here, and its callbacks capture this window, so they are
// removed before the window's memory goes.
TfrmCadEquip::~TfrmCadEquip()
{
    // The tree is a child widget and dies later, in the base class destructor; without the
    // disconnect, a selection change during its teardown could call a method of an object already
    // half destroyed.
    if (tvEquip)
        tvEquip->disconnect(this);
    m_dm->qrEquip->OnFilterRecord = nullptr;
    m_dm->qrEquip->AfterScroll = nullptr;
    m_dm->qrLog->AfterScroll = nullptr;
    m_dm->qrEquip->SetFiltered(false);
    m_dm->Fecha();
}

TZQuery& TfrmCadEquip::Equip() const { return *m_dm->qrEquip; }

// Creates the tree with dragging and dropping switched on. The view's part is to start the drag;
// the arrival is handled by eventFilter, which passes a drop on to tvEquipDragDrop.
void TfrmCadEquip::CriaArvore()
{
    tvEquip = new TTreePlCts(gbEquipamentos);
    tvEquip->setObjectName(QStringLiteral("tvEquip"));
    tvEquip->setHeaderHidden(true);
    tvEquip->setDragEnabled(true);
    tvEquip->setAcceptDrops(true);
    tvEquip->viewport()->setAcceptDrops(true);
    tvEquip->setDragDropMode(QAbstractItemView::DragDrop);
    tvEquip->setDefaultDropAction(Qt::MoveAction);
    tvEquip->setSelectionMode(QAbstractItemView::SingleSelection);
    static_cast<QVBoxLayout*>(gbEquipamentos->layout())->addWidget(tvEquip, 1);
    // Drag events arrive at the viewport and FocusIn at the tree itself, so both objects need the
    // filter.
    tvEquip->viewport()->installEventFilter(this);
    tvEquip->installEventFilter(this);
    connect(tvEquip, &QTreeWidget::currentItemChanged, this, &TfrmCadEquip::tvEquipChange);
}

void TfrmCadEquip::MostraAbas(bool abas)
{
    pcDetalhes->setVisible(abas);
    gbEndereco->setVisible(!abas);
    gbGeral->setVisible(!abas);
}

// Switches between choosing a customer, where the search is open, and editing, where OK and undo
// are open.
void TfrmCadEquip::HabilitaEdicao(bool editar)
{
    m_editando = editar;
    btBusca->setEnabled(!editar);
    btDesfaz->setEnabled(editar);
    btOk->setEnabled(editar);
    // The lower panel stays usable while a customer is loaded, even out of edit mode. After
    // LimpaTela the customer is empty, so calling this with false shuts the panel.
    pnInferior->setEnabled(editar || !m_filcli.isEmpty());
}

// The cast has no run-time check, so the tree must hold nothing but nodes made by CriaNo. Gives
// null when nothing is selected.
TNodePlCts* TfrmCadEquip::NoSelecionado() const { return tvEquip ? static_cast<TNodePlCts*>(tvEquip->currentItem()) : nullptr; }

// Walks the whole tree in display order and gives the first node with both keys, or null. The tree
// must already exist, as the iterator takes it unchecked.
TNodePlCts* TfrmCadEquip::NoDoEquipamento(const QString& codfil, const QString& sequen) const
{
    QTreeWidgetItemIterator it(tvEquip);
    for (; *it; ++it) {
        auto* no = static_cast<TNodePlCts*>(*it);
        if (no->CodFil() == codfil && no->Sequen() == sequen)
            return no;
    }
    return nullptr;
}

void TfrmCadEquip::cdCodCliExit()
{
    const QString codigo = cdCodCli->text().trimmed();
    if (codigo.isEmpty())
        return;
    // The code is compared and kept in padded form: a typed "123" gets three spaces in front to
    // make six characters, which is how m_codcli is held.
    const QString cod = PreencheEsquerda(codigo, QLatin1Char(' '), 6), fil = cbFilCli->currentData().toString();
    // Leaving the field without a new code must not reload the customer, since that would throw
    // away the edits in progress.
    if (fil == m_filcli && cod == m_codcli)
        return;
    // Another customer: what was changed for the one shown is given up first.
    if (TemAlteracoes()
        && MostraMensagem(QStringLiteral("Foram alterados dados dos equipamentos. Deseja abandonar as alterações?"),
                          QStringLiteral("Abandono de alteração"), 3)
               != idYes) {
        // A refused change puts the old branch and code back, so the header again names the
        // customer whose equipment is shown.
        cbFilCli->setCurrentIndex(cbFilCli->findData(m_filcli));
        cdCodCli->setText(m_codcli);
        return;
    }
    cdCodCli->setText(cod);
    CarregaCliente(fil, cod);
}

// Loads a customer from the keys given, or from a pick in the finder when they are empty.
// LocalizaParceiro receives local copies by reference and may replace them; if it returns false,
// nothing on screen has been touched.
void TfrmCadEquip::CarregaCliente(const QString& filcli, const QString& codcli)
{
    QString fil = filcli, cod = codcli;
    try {
        if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
            return;
        // Must come before the two assignments below, because it clears m_filcli and m_codcli.
        // MontaRamo later reads both to query the equipment.
        LimpaTela();
        m_filcli = fil;
        m_codcli = cod;
        cbFilCli->setCurrentIndex(cbFilCli->findData(fil));
        cdCodCli->setText(cod);
        m_dm->AbreEnderecos(fil, cod);
        edNomCli->setText(m_dm->qrParceiro->IsEmpty() ? QString() : S(*m_dm->qrParceiro, "NOMCLI"));
        {
            TMarca m(m_montando);
            m_dm->AbreEquipamentos(fil, cod);
            // A control character in both keys is meant to match no row, so the editors stay empty
            // between opening the data and selecting the first node. The keys are set before the
            // filter is switched on, otherwise the previous customer's keys would apply.
            m_filtroFil = m_filtroSeq = QStringLiteral("\x01");
            Equip().SetFiltered(true);
        }
        MontaArvore();
        pnInferior->setEnabled(true);
        // The type list must be filled before a node is selected, since tvEquipChange looks the
        // row's type up in it.
        MontaTiposEquipamento();
        if (tvEquip->topLevelItemCount() > 0) {
            // Selecting the last address fires tvEquipChange, which shows its summary and switches
            // to edit mode. A customer with no address gets no selection.
            tvEquip->setCurrentItem(tvEquip->topLevelItem(tvEquip->topLevelItemCount() - 1));
        }
    } catch (const Exception&) {
        // A customer that cannot be loaded leaves the window as it is.
    }
}

// Makes one top node for each address row and lets MontaRamo fill in what stands there. Clearing
// and filling would move the current item, so the tree's signals are blocked meanwhile.
void TfrmCadEquip::MontaArvore()
{
    TMarca m(m_montando);
    const QSignalBlocker b(tvEquip);
    tvEquip->setUpdatesEnabled(false);
    tvEquip->clear();
    TZQuery& p = *m_dm->qrParceiro;
    for (p.First(); !p.Eof(); p.Next()) {
        TNodePlCts* no = tvEquip->CriaNo(nullptr, S(p, "FILIAL"));
        DefineFigura(no, 9, 9);
        // An address node keeps its key in String1 and String2 and has no CodFil or Sequen.
        // Equipment nodes carry their address in the same two strings, so a child can copy it from
        // either kind of parent.
        no->SetString1(S(p, "CODFIL"));
        no->SetString2(S(p, "NUMEND"));
        MontaRamo(no, QString(), S(p, "CODFIL"), S(p, "NUMEND"));
    }
    tvEquip->collapseAll();
    tvEquip->setUpdatesEnabled(true);
}

// Adds the equipment directly under one parent, then calls itself for each child. An empty
// chavePai means equipment standing straight at the address. The inner join leaves out equipment
// whose type row is missing.
void TfrmCadEquip::MontaRamo(QTreeWidgetItem* pai, const QString& chavePai, const QString& filend, const QString& numend)
{
    TZQuery q(m_dm->Conexao());
    TSqlAdd sql(&q);
    sql.AdicionaLinha(QStringLiteral("SELECT EQP.DESEQP||'  ( '||TEQ.DESTIP||' )' AS EQUIPAMENTO , EQP.CODFIL, EQP.SEQUEN,"));
    sql.AdicionaLinha(QStringLiteral("       EQP.FILEQP, EQP.SEQEQP, EQP.FILEND, EQP.NUMEND, TEQ.IMGEQP"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_EQP EQP INNER JOIN ZV_TEQ TEQ ON TEQ.CODFIL = EQP.FILTEQ AND TEQ.SEQUEN = EQP.SEQTEQ"));
    // The parent key is branch and sequence joined: branch "001" with sequence "0000000042" gives
    // "0010000000042". It is built the same way for the recursive call, so both sides must keep
    // their stored widths.
    if (chavePai.isEmpty())
        sql.AdicionaLinha(QStringLiteral(" WHERE (EQP.FILEQP||EQP.SEQEQP) IS NULL  "));
    else
        sql.AdicionaLinhaValor(QStringLiteral(" WHERE (EQP.FILEQP||EQP.SEQEQP) = :CHAVE "), QStringLiteral("CHAVE"), chavePai);
    sql.AdicionaLinhaValores(QStringLiteral("   AND EQP.FILCLI = :FILCLI AND EQP.CODCLI = :CODCLI"),
                             {{QStringLiteral("FILCLI"), m_filcli}, {QStringLiteral("CODCLI"), m_codcli}});
    // The address limits just the first level. Deeper equipment is found through its parent alone,
    // whatever address its own row holds.
    if (chavePai.isEmpty())
        sql.AdicionaLinhaValores(QStringLiteral("   AND EQP.FILEND = :FILEND AND EQP.NUMEND = :NUMEND"),
                                 {{QStringLiteral("FILEND"), filend}, {QStringLiteral("NUMEND"), numend.toInt()}});
    sql.AdicionaLinha(QStringLiteral(" ORDER BY TEQ.DESTIP, EQP.DESEQP"));
    q.Open();
    struct TFilho {
        QString texto, codfil, sequen, filend, numend;
        int imagem;
    };
    // Children are copied to memory and the query closed before going deeper, so the number of
    // open queries does not grow with the depth of the tree.
    QList<TFilho> filhos;
    for (q.First(); !q.Eof(); q.Next())
        filhos << TFilho{S(q, "EQUIPAMENTO"), S(q, "CODFIL"), S(q, "SEQUEN"), S(q, "FILEND"), S(q, "NUMEND"),
                         int(q.FieldByName(QStringLiteral("IMGEQP")).AsInteger())};
    q.Close();
    for (const TFilho& f : filhos) {
        TNodePlCts* no = tvEquip->CriaNo(pai, f.texto);
        DefineFigura(no, f.imagem, f.imagem);
        no->SetCodFil(f.codfil);
        no->SetSequen(f.sequen);
        no->SetString1(f.filend);
        no->SetString2(f.numend);
        MontaRamo(no, f.codfil + f.sequen, f.filend, f.numend);
    }
}

// Keeps the picture numbers in the node's roles and builds the icon from them. A negative number
// means no picture: a new node uses -1 and 2, so it is blank until selected and then shows picture
// 2.
void TfrmCadEquip::DefineFigura(QTreeWidgetItem* no, int figura, int selecionada)
{
    no->setData(0, PapelFigura, figura);
    no->setData(0, PapelFiguraSelecionada, selecionada);
    const TListaImagens& lista = ObtemDummy()->ImgListTipProduto;
    QIcon icone = figura >= 0 ? lista.Icone(figura) : QIcon();
    if (selecionada >= 0 && selecionada != figura)
        icone.addPixmap(lista.Icone(selecionada).pixmap(lista.Tamanho()), QIcon::Selected);
    no->setIcon(0, icone);
}

// Reads the types once as a flat list and builds the levels in memory by comparing joined keys. A
// type whose parent key is empty goes to the top level.
void TfrmCadEquip::MontaTiposEquipamento()
{
    auto* modelo = static_cast<QStandardItemModel*>(ComboImg->model());
    modelo->clear();
    TZQuery q(m_dm->Conexao());
    q.SQL().Assign({QStringLiteral("SELECT TEQ.CODFIL, TEQ.SEQUEN, TEQ.FILTEQ, TEQ.SEQTEQ, TEQ.DESTIP, TEQ.IMGEQP FROM ZV_TEQ TEQ ORDER BY TEQ.DESTIP")});
    q.Open();
    struct TTipo {
        QString chave, pai, nome;
        int imagem;
    };
    QList<TTipo> tipos;
    for (q.First(); !q.Eof(); q.Next())
        tipos << TTipo{S(q, "CODFIL") + S(q, "SEQUEN"), S(q, "FILTEQ") + S(q, "SEQTEQ"), S(q, "DESTIP"),
                       int(q.FieldByName(QStringLiteral("IMGEQP")).AsInteger())};
    q.Close();
    // Each level below its parent type, by description; a cycle in the data stops at 20 levels.
    std::function<void(QStandardItem*, const QString&, int)> nivel = [&](QStandardItem* pai, const QString& chavePai, int profundidade) {
        for (const TTipo& t : tipos)
            if (t.pai == chavePai && profundidade < 20) {
                auto* no = new QStandardItem(ObtemDummy()->ImgListTipProduto.Icone(t.imagem), t.nome);
                // The combo's currentData returns this key. It has the same form as the row's
                // FILTEQ and SEQTEQ joined, which lets MostraTipo find the node and
                // ComboImgCloseUp split the key again.
                no->setData(t.chave, Qt::UserRole);
                no->setData(t.imagem, PapelFigura);
                no->setEditable(false);
                pai->appendRow(no);
                nivel(no, t.chave, profundidade + 1);
            }
    };
    nivel(modelo->invisibleRootItem(), QString(), 0);
    // A QComboBox that was empty makes its first added item current, so the selection is taken
    // back here.
    MostraTipo(QString());
}

// Displays the type with this joined key, at any level of the list; a blank or unknown key empties
// the field. The row is not changed.
void TfrmCadEquip::MostraTipo(const QString& chave)
{
    const QModelIndexList achados = chave.trimmed().isEmpty()
        ? QModelIndexList()
        : ComboImg->model()->match(ComboImg->model()->index(0, 0), Qt::UserRole, chave, 1, Qt::MatchRecursive | Qt::MatchExactly);
    if (achados.isEmpty()) {
        ComboImg->setCurrentIndex(-1);
        ComboImg->clearEditText();
        return;
    }
    // A node below the top level is made current through its parent.
    ComboImg->setRootModelIndex(achados.first().parent());
    // The row number counts within the parent just made root: the second child of a type is row 1.
    // Resetting the root afterwards makes the popup show the whole tree again.
    ComboImg->setCurrentIndex(achados.first().row());
    ComboImg->setRootModelIndex(QModelIndex());
}

// Writes the chosen type to the current row. ComboImgExit also ends here, after making the typed
// type current.
void TfrmCadEquip::ComboImgCloseUp()
{
    TZQuery& e = Equip();
    const QString chave = ComboImg->currentData().toString();
    if (m_montando || !e.Active() || e.IsEmpty() || chave.isEmpty())
        return;
    // Three characters of branch, then up to ten of sequence: "0010000000042" splits into "001"
    // and "0000000042". Choosing the type the row already has returns early, so the row is not
    // marked as changed for nothing.
    const QString fil = chave.left(3), seq = chave.mid(3, 10);
    if (fil.trimmed().isEmpty() || seq.trimmed().isEmpty() || (fil == S(e, "FILTEQ") && seq == S(e, "SEQTEQ")))
        return;
    if (e.State() == TZDataSetState::dsBrowse)
        e.Edit();
    Poe(e, "FILTEQ", fil);
    Poe(e, "SEQTEQ", seq);
    // The description is copied along with the keys, so that the row's own DESTIP agrees with its
    // new type.
    Poe(e, "DESTIP", ComboImg->currentData(Qt::DisplayRole).toString().trimmed());
    e.Post();
}

void TfrmCadEquip::ComboImgExit()
{
    TZQuery& e = Equip();
    if (m_montando || !e.Active() || e.IsEmpty())
        return;
    const QString texto = ComboImg->currentText().trimmed();
    // Emptying the field means removing the type. The three fields are written only if one of them
    // holds something, so passing through an empty field does not create a change.
    if (texto.isEmpty()) {
        // No type: the row's type goes.
        if (!S(e, "FILTEQ").isEmpty() || !S(e, "SEQTEQ").isEmpty() || !S(e, "DESTIP").isEmpty()) {
            if (e.State() == TZDataSetState::dsBrowse)
                e.Edit();
            Poe(e, "FILTEQ", QVariant());
            Poe(e, "SEQTEQ", QVariant());
            Poe(e, "DESTIP", QVariant());
            e.Post();
        }
        MostraTipo(QString());
        return;
    }
    // The node shown, or a type's description typed whole, is chosen; any other text gives
    // the row's type back.
    if (ComboImg->currentData(Qt::DisplayRole).toString().compare(texto, Qt::CaseInsensitive) == 0) {
        ComboImgCloseUp();
        return;
    }
    // MatchFixedString compares the whole text without regard to case, and the search covers
    // nested types. It stops at the first hit, so of two types with the same description the one
    // higher in the list order is taken.
    const QModelIndexList achados =
        ComboImg->model()->match(ComboImg->model()->index(0, 0), Qt::DisplayRole, texto, 1, Qt::MatchRecursive | Qt::MatchFixedString);
    if (achados.isEmpty()) {
        MostraTipo(S(e, "FILTEQ") + S(e, "SEQTEQ"));
        return;
    }
    // The found node has to become current first, because ComboImgCloseUp reads the key from the
    // combo's current item.
    MostraTipo(achados.first().data(Qt::UserRole).toString());
    ComboImgCloseUp();
}

// Puts one equipment under the editors. The guard silences AfterScroll, so callers refresh type,
// producer, contracts and log themselves where they need it. An address node passes two empty
// keys, which leaves no row to edit.
void TfrmCadEquip::FiltraEquipamento(const QString& codfil, const QString& sequen)
{
    TMarca m(m_montando);
    m_filtroFil = codfil;
    m_filtroSeq = sequen;
    Equip().SetFiltered(true);
    Equip().Refiltra();
    Equip().First();
}

void TfrmCadEquip::tvEquipChange(QTreeWidgetItem* atualItem, QTreeWidgetItem*)
{
    if (m_montando || !atualItem)
        return;
    auto* atual = static_cast<TNodePlCts*>(atualItem);
    TZQuery& e = Equip();
    if (!e.Active())
        return;
    // Comes ahead of the checks because they read the row's fields, not the editors on screen.
    GravaEdicaoPendente(this);
    // 1. An equipment without description or type keeps the selection.
    if (!e.IsEmpty() && (S(e, "DESEQP").trimmed().isEmpty() || S(e, "FILTEQ").trimmed().isEmpty())
        && !(atual->CodFil() == S(e, "CODFIL") && atual->Sequen() == S(e, "SEQUEN"))) {
        // The way back is the new node if there is one, then the row's own node, then the first
        // address. Selecting the row's own node is let through by the condition above.
        TNodePlCts* volta = m_noNovo ? m_noNovo : NoDoEquipamento(S(e, "CODFIL"), S(e, "SEQUEN"));
        if (!volta)
            volta = static_cast<TNodePlCts*>(tvEquip->topLevelItem(0));
        // Without the blocker, putting the selection back would call this method again from inside
        // itself.
        const QSignalBlocker b(tvEquip);
        tvEquip->setCurrentItem(volta);
        return;
    }
    // 2. A pending edit is posted.
    e.CheckBrowseMode();
    // 3. Another "Novo" node while a new equipment waits to be saved.
    if (m_novoPendente && atual != m_noNovo && atual->text(0) == Novo) {
        MostraMensagem(QStringLiteral("Primeiro grave as alterações !"), Aviso, 2);
        FiltraEquipamento(m_filtroFil, m_filtroSeq);
        AtualizaBotaoAtivacao();
        m_novoPendente = false;
        return;
    }
    // 4-5.
    FiltraEquipamento(atual->CodFil(), atual->Sequen());
    AtualizaBotaoAtivacao();
    // A node with a sequence is equipment and shows the tabs; one without is an address and shows
    // the summary.
    if (!atual->Sequen().isEmpty()) {
        MostraAbas(true);
        if (!e.IsEmpty()) {
            MostraTipo(S(e, "FILTEQ") + S(e, "SEQTEQ"));
            // FiltraEquipamento silenced AfterScroll, so the producer and contracts are loaded
            // here. The guard makes DefineMarca display the row's producer without writing to the
            // row.
            TMarca m(m_montando);
            DefineMarca(S(e, "FILMAR"), S(e, "CODMAR"), false);
            m_dm->AbreContratos(S(e, "CODFIL"), S(e, "SEQUEN"));
        }
        m_dm->AbreLog(atual->CodFil(), atual->Sequen());
    } else
        MostraResumoEndereco(atual);
    HabilitaEdicao(true);
}

// Lists what stands at one address. Nested equipment carries the address of its container, so it
// appears here as well, not just the first level. The list is read with a query of its own, not
// from qrEquip.
void TfrmCadEquip::MostraResumoEndereco(TNodePlCts* no)
{
    MostraAbas(false);
    lbGeral->clear();
    if (!no)
        return;
    TZQuery q(m_dm->Conexao());
    TSqlAdd sql(&q);
    sql.AdicionaLinha(QStringLiteral("SELECT EQP.DESEQP||'  ( '||TEQ.DESTIP||' )' AS EQUIPAMENTO , EQP.CODFIL, EQP.SEQUEN,"));
    sql.AdicionaLinha(QStringLiteral("       EQP.FILEQP, EQP.SEQEQP, TEQ.DESTIP, EQP.SIGNAT"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_EQP EQP INNER JOIN ZV_TEQ TEQ ON TEQ.CODFIL = EQP.FILTEQ AND TEQ.SEQUEN = EQP.SEQTEQ"));
    sql.AdicionaLinhaValores(QStringLiteral(" WHERE EQP.FILCLI = :FILCLI AND EQP.CODCLI = :CODCLI"),
                             {{QStringLiteral("FILCLI"), m_filcli}, {QStringLiteral("CODCLI"), m_codcli}});
    sql.AdicionaLinhaValores(QStringLiteral("   AND EQP.FILEND = :FILEND AND EQP.NUMEND = :NUMEND"),
                             {{QStringLiteral("FILEND"), no->String1()}, {QStringLiteral("NUMEND"), no->String2().toInt()}});
    sql.AdicionaLinha(QStringLiteral(" ORDER BY (FILEQP||SEQEQP) DESC, DESTIP  "));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        auto* item = new QListWidgetItem(S(q, "EQUIPAMENTO"), lbGeral);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // A negative SIGNAT marks deactivated equipment and shows as unchecked.
        item->setCheckState(q.FieldByName(QStringLiteral("SIGNAT")).AsInteger() < 0 ? Qt::Unchecked : Qt::Checked);
    }
    q.Close();
    m_dm->qrLog->Close();
    // Opening the log with empty keys replaces the entries of the equipment selected before, which
    // do not belong to an address.
    m_dm->AbreLog(QString(), QString());
    m_dm->AbreEndereco(m_filcli, m_codcli, no->String1(), no->String2());
    TZQuery& a = *m_dm->qr_Endereco;
    // The eight values go in with a single arg call, so a percent sign inside an address is not
    // taken for a placeholder. Empty parts, such as a missing complement, leave double spaces,
    // which simplified reduces to one.
    lbEndereco->setText(a.IsEmpty() ? QString()
                                    : QStringLiteral("%1 %2, %3 %4 - %5 - %6/%7 - CEP %8")
                                          .arg(S(a, "TIPLOG"), S(a, "ENDERE"), S(a, "NUMERO"), S(a, "COMPLE"), S(a, "BAIRRO"),
                                               S(a, "NOMCID"), S(a, "SIGEST"), S(a, "CODCEP") + S(a, "CODLOG"))
                                          .simplified());
}

// Makes the button offer the opposite of the row's state. With no row, as on an address, it falls
// back to the deactivate caption.
void TfrmCadEquip::AtualizaBotaoAtivacao()
{
    const bool inativo = Equip().Active() && !Equip().IsEmpty() && Equip().FieldByName(QStringLiteral("SIGNAT")).AsInteger() < 0;
    btDesativaEqp->setText(inativo ? QStringLiteral("   &Ativa    ") : QStringLiteral("D&esativa"));
    btDesativaEqp->setToolTip(inativo ? QStringLiteral("Ativa o registro. Via teclado use F6")
                                      : QStringLiteral("Desativa o registro. Via teclado use F6"));
    btDesativaEqp->setProperty("ImageIndex", inativo ? 88 : 9);
    CarregaGlyphBotao(btDesativaEqp, inativo ? 88 : 9, 16);
}

// Deactivating keeps the row and turns SIGNAT negative; activating sets it to 1. The size of the
// number is not kept: -3 becomes 1, and 5 becomes -1. A value of zero is left alone.
void TfrmCadEquip::btDesativaEqpClick()
{
    TZQuery& e = Equip();
    if (!NoSelecionado() || !e.Active() || e.IsEmpty())
        return;
    GravaEdicaoPendente(this);
    const qint64 s = e.FieldByName(QStringLiteral("SIGNAT")).AsInteger();
    if (s == 0)
        return;
    if (e.State() == TZDataSetState::dsBrowse)
        e.Edit();
    Poe(e, "SIGNAT", s < 0 ? 1 : -1);
    e.Post();
    // Holds the state after the change, as s still has the old value: an old -1 means the
    // equipment is active now, so the button offers deactivation.
    const bool ativo = s < 0;
    btDesativaEqp->setText(ativo ? QStringLiteral("D&esativa") : QStringLiteral("&Ativa"));
    btDesativaEqp->setToolTip(ativo ? QStringLiteral("Este equipamento está ativo.") : QStringLiteral("Este equipamento está desativado."));
    btDesativaEqp->setProperty("ImageIndex", ativo ? 9 : 88);
    CarregaGlyphBotao(btDesativaEqp, ativo ? 9 : 88, 16);
}

// Shows a producer and its brands and, outside m_montando, also stores the producer in the row.
// With busca true the finder opens first; otherwise the given branch and code are used as they
// are.
void TfrmCadEquip::DefineMarca(const QString& filial, const QString& codigoDigitado, bool busca)
{
    QString fil = filial, cod = CodigoProdutorArmazenado(codigoDigitado);
    TZQuery& e = Equip();
    if (busca && !CriaFrmAchaPar()->LocalizaProdutor(fil, cod)) {
        // The finder works on fil and cod by reference, so after a cancel both are set back to
        // what the caller gave.
        fil = filial;
        cod = CodigoProdutorArmazenado(codigoDigitado);
    }
    // Branch and code form one comparable key. Going from "001|12" to "001|15" counts as another
    // producer and empties ITEMAR, since a brand number belongs to the producer it was picked
    // from.
    const QString produtor = fil.trimmed() + QLatin1Char('|') + cod.trimmed();
    if (!m_montando && e.Active() && !e.IsEmpty()) {
        // The row takes the producer shown; another producer (or none) drops the brand.
        const bool outro = produtor != m_produtorLinha;
        // An empty branch or code is stored as null, not as blank text.
        const QVariant vfil = fil.trimmed().isEmpty() ? QVariant() : QVariant(fil);
        const QVariant vcod = cod.trimmed().isEmpty() ? QVariant() : QVariant(cod);
        // The row is put into edit only when something differs, so leaving the code field
        // untouched does not create a pending change.
        if (outro || S(e, "FILMAR") != vfil.toString() || S(e, "CODMAR") != vcod.toString()) {
            if (e.State() == TZDataSetState::dsBrowse)
                e.Edit();
            Poe(e, "FILMAR", vfil);
            Poe(e, "CODMAR", vcod);
            if (outro)
                Poe(e, "ITEMAR", QVariant());
            e.Post();
        }
    }
    // Remembered also when the call just displays a row, and before the early returns below. The
    // next change by the user is compared with it.
    m_produtorLinha = produtor;
    // The state without brands: name and list emptied, the list disabled and given the button
    // colour so it looks unavailable.
    const auto fechaMarcas = [this] {
        edNomeProdutor->clear();
        cbMarca->clear();
        cbMarca->setEnabled(false);
        QPalette p = cbMarca->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        cbMarca->setPalette(p);
        m_dm->qr_Produtor->Close();
    };
    // Half a key counts as no producer here: a branch without a code closes the brands without a
    // message.
    if (fil.trimmed().isEmpty() || cod.trimmed().isEmpty()) {
        fechaMarcas();
        return;
    }
    const QString nome = m_dm->NomeProdutor(fil, cod);
    if (nome.isEmpty() || !m_dm->AbreMarcas(fil, cod)) {
        fechaMarcas();
        MostraMensagem(QStringLiteral("O Parceiro selecionado não possui marcas."), Aviso, 1);
        return;
    }
    edNomeProdutor->setText(nome);
    cbMarca->clear();
    TZQuery& m = *m_dm->qr_Produtor;
    for (m.First(); !m.Eof(); m.Next())
        cbMarca->addItem(S(m, "DESMAR"), S(m, "ITEMAR"));
    // findData gives -1 when the row has no brand or one not in the list, which leaves the combo
    // without a choice.
    cbMarca->setCurrentIndex(e.Active() && !e.IsEmpty() ? cbMarca->findData(S(e, "ITEMAR")) : -1);
    cbMarca->setEnabled(true);
    QPalette p = cbMarca->palette();
    p.setColor(QPalette::Base, Qt::white);
    cbMarca->setPalette(p);
    // After a search, or when the brand is still open, the user is led to the brand list. While
    // the window itself is loading a row, focus must stay where it is.
    if (!m_montando && (busca || cbMarca->currentIndex() < 0))
        cbMarca->setFocus();
}

// Adds an unsaved equipment under the selected node, as a tree node and as a row with the same
// keys. A previous new equipment needs a description and a type before another can be started.
void TfrmCadEquip::btNovoEqpClick()
{
    TZQuery& e = Equip();
    if (!e.Active())
        return;
    try {
        GravaEdicaoPendente(this);
        e.CheckBrowseMode();
        TNodePlCts* no = NoSelecionado();
        if (no && no->text(0) == Novo) {
            MostraMensagem(QStringLiteral("Primeiro grave as alterações para este novo item !"), Aviso, 2);
            m_novoPendente = false;
            return;
        }
        if (m_novoPendente && !e.IsEmpty()) {
            if (S(e, "DESEQP").trimmed().isEmpty()) {
                MostraMensagem(QStringLiteral("Descrição do equipamento é obrigatório!\r\n"), Aviso, 2);
                dbDESEQP->setFocus();
                return;
            }
            if (S(e, "FILTEQ").trimmed().isEmpty() || S(e, "SEQTEQ").trimmed().isEmpty()) {
                MostraMensagem(QStringLiteral("Tipo de equipamento é obrigatório!\r\n"), Aviso, 2);
                ComboImg->setFocus();
                return;
            }
        }
        m_novoPendente = false;
        if (!no) {
            MostraMensagem(QStringLiteral("Primeiro selecione um ítem na árvore!"), Aviso, 2);
            return;
        }
        // The key is fetched before saving, because the node, the filter and the log identify the
        // equipment by it from the start.
        const QString sequen = m_dm->ProximaChave(FilialAtual);
        no->setExpanded(true);
        TNodePlCts* novo;
        {
            // Selecting the new node would otherwise run tvEquipChange before the row exists. The
            // display steps it would have done are carried out at the end of this method.
            TMarca m(m_montando);
            novo = tvEquip->CriaNo(no, Novo);
            DefineFigura(novo, -1, 2);
            novo->SetCodFil(FilialAtual);
            novo->SetSequen(sequen);
            // The new equipment takes over the address of its parent, whether that is an address
            // node or another equipment.
            novo->SetString1(no->String1());
            novo->SetString2(no->String2());
            tvEquip->setCurrentItem(novo);
        }
        m_novoPendente = true;
        m_noNovo = novo;
        {
            TMarca m(m_montando);
            // The filter still holds the keys of the previous row and would hide the new one once
            // posted. FiltraEquipamento switches it on again with the new keys.
            e.SetFiltered(false);
            e.Append();
            Poe(e, "CODFIL", FilialAtual);
            Poe(e, "SEQUEN", sequen);
            Poe(e, "SIGNAT", 1);
            Poe(e, "FILCLI", m_filcli);
            Poe(e, "CODCLI", m_codcli);
            // Under an equipment the row points to its container; directly under an address both
            // parent fields are null, which is what MontaRamo looks for at the first level.
            const bool dentro = !no->Sequen().isEmpty();
            Poe(e, "FILEQP", dentro ? QVariant(no->CodFil()) : QVariant());
            Poe(e, "SEQEQP", dentro ? QVariant(no->Sequen()) : QVariant());
            Poe(e, "FILEND", no->String1());
            Poe(e, "NUMEND", no->String2().isEmpty() ? QVariant() : QVariant(no->String2().toInt()));
            e.Post();
        }
        FiltraEquipamento(FilialAtual, sequen);
        MostraTipo(QString());
        MostraAbas(true);
        m_dm->AbreLog(FilialAtual, sequen);
        AtualizaBotaoAtivacao();
        HabilitaEdicao(true);
        dbDESEQP->setFocus();
    } catch (const Exception&) {
        // A new equipment that cannot be prepared leaves the tree as it was.
    }
}

// Climbs from the destination to the root; the node itself counts as inside. Moving a container
// into its own contents would cut the branch off from its address. A null destination gives false.
bool TfrmCadEquip::DestinoDentroDaOrigem(QTreeWidgetItem* origem, QTreeWidgetItem* destino) const
{
    for (QTreeWidgetItem* n = destino; n; n = n->parent())
        if (n == origem)
            return true;
    return false;
}

// Carries a new address down through the contents, in both rows and nodes. The dataset filter must
// be off, otherwise Locate cannot reach the children. A child whose row is not found still gets
// its node updated, and its own children are visited too.
void TfrmCadEquip::AtualizaEnderecoDescendentes(TNodePlCts* no, const QString& filend, const QString& numend)
{
    TZQuery& e = Equip();
    for (int i = 0; i < no->childCount(); ++i) {
        auto* filho = static_cast<TNodePlCts*>(no->child(i));
        if (filho->Sequen().isEmpty())
            continue;
        if (e.Locate(QStringList{QStringLiteral("CODFIL"), QStringLiteral("SEQUEN")}, QVariantList{filho->CodFil(), filho->Sequen()})) {
            e.Edit();
            Poe(e, "FILEND", filend);
            Poe(e, "NUMEND", numend.isEmpty() ? QVariant() : QVariant(numend.toInt()));
            e.Post();
        }
        filho->SetString1(filend);
        filho->SetString2(numend);
        AtualizaEnderecoDescendentes(filho, filend, numend);
    }
}

// Moves the selected node, with its contents, under the destination. The source is the current
// selection, not something read from the drag. Dropping on itself or into its own contents, or
// dragging an address, is ignored without a message.
void TfrmCadEquip::tvEquipDragDrop(QTreeWidgetItem* destinoItem)
{
    auto* origem = NoSelecionado();
    auto* destino = static_cast<TNodePlCts*>(destinoItem);
    if (!origem || destino == origem || EhEndereco(origem) || (destino && DestinoDentroDaOrigem(origem, destino)))
        return;
    if (!destino) {
        MostraMensagem(QStringLiteral("Não é permitido mover para fora de um endereço !"), Aviso, 1);
        return;
    }
    if (destino->text(0) == Novo) {
        MostraMensagem(QStringLiteral("Primeiro grave as alterações!"), Aviso, 2);
        m_novoPendente = false;
        return;
    }
    if (MostraMensagem(QStringLiteral("Confirma mover \"") + origem->text(0).trimmed() + QStringLiteral("\" Para \"")
                           + destino->text(0).trimmed() + QStringLiteral("\" ?"),
                       QStringLiteral("Confirmação"), 3)
        != idYes)
        return;
    TZQuery& e = Equip();
    try {
        GravaEdicaoPendente(this);
        e.CheckBrowseMode();
        TMarca m(m_montando);
        // The filter shows just the selected equipment, while the move also has to change the rows
        // of its contents.
        e.SetFiltered(false);
        if (!e.Locate(QStringList{QStringLiteral("CODFIL"), QStringLiteral("SEQUEN")}, QVariantList{origem->CodFil(), origem->Sequen()}))
            throw Exception(QStringLiteral("Equipamento não encontrado."));
        // Moving to an address empties the parent fields; moving to an equipment stores its keys
        // in them. In both cases the row takes the destination's address.
        const bool paraEndereco = destino->Sequen().isEmpty();
        e.Edit();
        Poe(e, "FILEQP", paraEndereco ? QVariant() : QVariant(destino->CodFil()));
        Poe(e, "SEQEQP", paraEndereco ? QVariant() : QVariant(destino->Sequen()));
        Poe(e, "FILEND", destino->String1());
        Poe(e, "NUMEND", destino->String2().isEmpty() ? QVariant() : QVariant(destino->String2().toInt()));
        e.Post();
        origem->SetString1(destino->String1());
        origem->SetString2(destino->String2());
        // Everything it contains, at any depth, stands where it stands.
        AtualizaEnderecoDescendentes(origem, destino->String1(), destino->String2());
        QTreeWidgetItem* pai = origem->parent();
        // Taking the node out changes the current item, which would run tvEquipChange in the
        // middle of the move.
        const QSignalBlocker b(tvEquip);
        // A QTreeWidgetItem that still has a parent is not accepted by addChild, so the node is
        // taken out first. takeChild keeps the node and its children alive.
        if (pai)
            pai->takeChild(pai->indexOfChild(origem));
        destino->addChild(origem);
        destino->setExpanded(true);
        tvEquip->setCurrentItem(origem);
    } catch (const Exception& x) {
        if (m_dm->Conexao() && m_dm->Conexao()->InTransaction())
            m_dm->Conexao()->Rollback();
        MostraMensagem(x.Message(), Erro, 0);
    }
    // Runs after success and failure alike, because the filter may have been switched off above.
    FiltraEquipamento(origem->CodFil(), origem->Sequen());
}

// Returning true stops the event there, which keeps the tree's built-in drop handling from moving
// nodes by itself. The other cases pass on to the base class.
bool TfrmCadEquip::eventFilter(QObject* alvo, QEvent* ev)
{
    if (tvEquip && alvo == tvEquip->viewport()) {
        switch (ev->type()) {
        case QEvent::DragEnter: {
            auto* d = static_cast<QDragEnterEvent*>(ev);
            d->setDropAction(Qt::MoveAction);
            d->accept();
            return true;
        }
        case QEvent::DragMove: {
            auto* d = static_cast<QDragMoveEvent*>(ev);
            const int y = d->position().toPoint().y();
            QScrollBar* barra = tvEquip->verticalScrollBar();
            // Scrolls one step per move event near the edges. In a viewport 300 pixels high,
            // positions 0 to 4 scroll up and those from 291 scroll down.
            if (y < 5)
                barra->setValue(barra->value() - 1);
            else if (y > tvEquip->viewport()->height() - 10)
                barra->setValue(barra->value() + 1);
            d->setDropAction(Qt::MoveAction);
            d->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(ev);
            // The tree is rebuilt by the move itself, not by the view.
            d->setDropAction(Qt::IgnoreAction);
            d->accept();
            // A drag of this tree (a drag of another window's control is refused).
            if (!d->source() || d->source() == tvEquip)
                tvEquipDragDrop(tvEquip->itemAt(d->position().toPoint()));
            return true;
        }
        default:
            break;
        }
    }
    // Opening the popup also takes the focus from the combo; that case is left out, or the typed
    // text would be judged while the user is still choosing.
    if (alvo == ComboImg && ev->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(ev)->reason() != Qt::PopupFocusReason)
        ComboImgExit();
    // A click on a type's expand mark opens the branch and leaves the list open.
    if (alvo == ComboImg->view()->viewport() && ev->type() == QEvent::MouseButtonRelease) {
        // The item's rectangle starts right of the indentation where the expand mark is drawn, so
        // a release further left hit the mark. Swallowing it keeps the combo box from taking it as
        // a choice.
        const QPoint p = static_cast<QMouseEvent*>(ev)->position().toPoint();
        const QModelIndex i = ComboImg->view()->indexAt(p);
        if (i.isValid() && p.x() < ComboImg->view()->visualRect(i).left())
            return true;
    }
    // Moving the focus to the tree posts an edit still open in the row.
    if (tvEquip && alvo == tvEquip && ev->type() == QEvent::FocusIn && Equip().Active())
        Equip().CheckBrowseMode();
    return QWidget::eventFilter(alvo, ev);
}

// Finds an equipment through the search window, loads its customer and selects its node. The extra
// query is needed because the search returns just the equipment's key.
void TfrmCadEquip::btBuscaClick()
{
    DefineParceiroSelecionado(QString(), QString());
    QString fil, seq;
    if (!CriaFrmBusEqui()->LocalizaEquipamento(fil, seq))
        return;
    TZQuery q(m_dm->Conexao());
    TSqlAdd sql(&q);
    sql.AdicionaLinha(QStringLiteral("SELECT EQP.FILCLI, EQP.CODCLI, EQP.CODFIL, EQP.SEQUEN, EQP.FILEND, EQP.NUMEND, TEQ.IMGEQP"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_EQP EQP INNER JOIN ZV_TEQ TEQ ON TEQ.CODFIL = EQP.FILTEQ AND TEQ.SEQUEN = EQP.SEQTEQ"));
    sql.AdicionaLinhaValores(QStringLiteral(" WHERE EQP.CODFIL = :CODFIL AND EQP.SEQUEN = :SEQUEN  "),
                             {{QStringLiteral("CODFIL"), fil}, {QStringLiteral("SEQUEN"), seq}});
    q.Open();
    if (q.IsEmpty())
        return;
    // The code is padded to six characters, as in cdCodCliExit, so later comparisons with m_codcli
    // hold.
    const QString filcli = S(q, "FILCLI"), codcli = PreencheEsquerda(S(q, "CODCLI").trimmed(), QLatin1Char(' '), 6);
    q.Close();
    CarregaCliente(filcli, codcli);
    MostraArvore();
    // The node can be missing, for instance when the customer was not loaded; the selection then
    // stays as CarregaCliente left it.
    if (TNodePlCts* no = NoDoEquipamento(fil, seq)) {
        tvEquip->setCurrentItem(no);
        tvEquip->setFocus();
    }
}

// True for changes already posted but not saved, and for an edit still open in the row. Asking has
// a side effect: GravaEdicaoPendente runs first, so that text still in an editor is counted.
bool TfrmCadEquip::TemAlteracoes()
{
    TZQuery& e = Equip();
    if (!e.Active())
        return false;
    GravaEdicaoPendente(this);
    return e.UpdatesPending() || (e.State() != TZDataSetState::dsBrowse && e.Modified());
}

// Saves the customer's equipment in one go: rows are tidied, then checked, and Grava runs only if
// no row fails. On success the window is cleared for the next customer.
void TfrmCadEquip::btOkClick()
{
    TZQuery& e = Equip();
    if (!m_editando || !e.Active())
        return;
    GravaEdicaoPendente(this);
    // F12 does not move the focus as a click can, so it is moved here to let the exit handlers of
    // the current field run. This must precede the guard below, because those handlers do nothing
    // while m_montando is true.
    focusNextChild();
    TMarca m(m_montando);
    try {
        e.CheckBrowseMode();
        // Both loops must see the rows of the whole customer, not just the selected one.
        e.SetFiltered(false);
        // 2. Normalised: observations on one line, the producer code aligned.
        for (e.First(); !e.Eof(); e.Next()) {
            const QString observ = NormalizaObservacaoEquipamento(S(e, "OBSERV"));
            const QString codmar = CodigoProdutorArmazenado(S(e, "CODMAR"));
            // Rows already in stored form are not touched, so tidying does not turn them into
            // changes.
            if (observ != S(e, "OBSERV") || codmar != S(e, "CODMAR")) {
                e.Edit();
                Poe(e, "OBSERV", observ);
                Poe(e, "CODMAR", codmar);
                e.Post();
            }
        }
        // 3. Checked; the first failure stops the save on its row.
        for (e.First(); !e.Eof(); e.Next()) {
            QString falta;
            if (S(e, "DESEQP").trimmed().isEmpty())
                falta = QStringLiteral("Descrição do equipamento é obrigatória!");
            else if (S(e, "FILTEQ").trimmed().isEmpty())
                falta = QStringLiteral("Tipo do equipamento é obrigatório!");
            else if (!MarcaEquipamentoConsistente(S(e, "FILMAR"), S(e, "CODMAR"), S(e, "ITEMAR")))
                falta = QStringLiteral("Marca não informada corretamente!");
            if (falta.isEmpty())
                continue;
            const QString fil = S(e, "CODFIL"), seq = S(e, "SEQUEN");
            MostraMensagem(falta, Aviso, 1);
            if (TNodePlCts* no = (m_noNovo && m_noNovo->Sequen() == seq) ? m_noNovo : NoDoEquipamento(fil, seq)) {
                m_montando = false;
                const QSignalBlocker b(tvEquip);
                tvEquip->setCurrentItem(no);
            }
            // The failing row is put under the editors and the save ends before Grava, so nothing
            // has gone to the database yet.
            FiltraEquipamento(fil, seq);
            return;
        }
        m_dm->Grava();
    } catch (const Exception&) {
        // The database was rolled back; the edits stay on screen to be corrected.
        MostraMensagem(QStringLiteral("Problemas na gravação!"), Erro, 0);
        // Brings back the row that was shown before the save, as the filter was switched off for
        // the loops.
        FiltraEquipamento(m_filtroFil, m_filtroSeq);
        return;
    }
    LimpaTela();
    HabilitaEdicao(false);
}

// Returns the window to having no customer. It asks nothing about unsaved edits and closes the
// data, and it resets the filter, the tree and the keys together so that none refers to a customer
// no longer loaded.
void TfrmCadEquip::LimpaTela()
{
    TMarca m(m_montando);
    Equip().SetFiltered(false);
    m_dm->Fecha();
    static_cast<QStandardItemModel*>(ComboImg->model())->clear();
    ComboImg->clearEditText();
    edNomCli->clear();
    edNomeProdutor->clear();
    cbMarca->clear();
    if (tvEquip) {
        // Clearing a tree with a selection moves the current item; the blocker keeps tvEquipChange
        // from running against closed data.
        const QSignalBlocker b(tvEquip);
        tvEquip->clear();
    }
    lbGeral->clear();
    lbEndereco->clear();
    m_novoPendente = false;
    // Clearing the tree has just deleted its nodes, so the pointer to the new one must not be
    // kept.
    m_noNovo = nullptr;
    m_filcli.clear();
    m_codcli.clear();
    pnInferior->setEnabled(false);
    cbFilCli->setFocus();
    MostraArvore();
}

// A collapsed splitter would hide the tree, so it is opened again when a node is about to be shown
// or a new customer chosen.
void TfrmCadEquip::MostraArvore()
{
    if (spArvore->Recolhido())
        spArvore->Restaura();
}

// The question appears only when there is something to lose; without changes the window is cleared
// straight away.
void TfrmCadEquip::btDesfazClick()
{
    if (TemAlteracoes()
        && MostraMensagem(QStringLiteral("Foram alterados dados dos equipamentos. Deseja abandonar as alterações?"),
                          QStringLiteral("Abandono de alteração"), 3)
               != idYes)
        return;
    LimpaTela();
    HabilitaEdicao(false);
}

void TfrmCadEquip::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    // Escape works in two steps: during editing it undoes, and once nothing is being edited it
    // closes the window.
    case Qt::Key_Escape:
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else
            close();
        return;
    case Qt::Key_F4:
        // The keys respect the buttons: a shortcut does nothing while its button is disabled.
        if (btBusca->isEnabled())
            btBuscaClick();
        return;
    case Qt::Key_F12:
        if (btOk->isEnabled())
            btOkClick();
        return;
    case Qt::Key_F6:
        if (btDesativaEqp->isEnabled() && pnInferior->isEnabled())
            btDesativaEqpClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves on to the next field, except in multi-line editors and grids, where the
        // focus stays.
        if (!qobject_cast<QTextEdit*>(focusWidget()) && !qobject_cast<TZGrade*>(focusWidget()))
            focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

// A refused question keeps the window open with its edits. After acceptance LimpaTela closes the
// data first, and WA_DeleteOnClose then destroys the window.
void TfrmCadEquip::closeEvent(QCloseEvent* e)
{
    if (TemAlteracoes()
        && MostraMensagem(QStringLiteral("Foram alterados dados dos equipamentos. Deseja abandonar as alterações ?"),
                          QStringLiteral("Abandono de alteração"), 3)
               != idYes) {
        e->ignore();
        return;
    }
    LimpaTela();
    QWidget::closeEvent(e);
}
