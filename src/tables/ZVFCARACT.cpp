/*
 * Edits a tree of nodes and, for the selected node, the attributes attached to it, with a second
 * grid for the entries of list attributes. DefineTabela chooses the kind of table, builds the tree
 * and loads the attributes; FiltraEspecificacoes then narrows them to m_noAtual, and
 * EspecificacaoMudou narrows the entries to the current attribute. Tree changes are written at
 * once, each in its own transaction, while attribute and entry changes wait in cached datasets for
 * Ok or Desfaz. Pendente reports that waiting state and holds back several actions. m_carregando
 * and m_mudandoNo silence handlers while code changes the tree.
 */
#include "ZVFCARACT.h"

#include "ZVCGrade.h"
#include "ZVDCARACT.h"
#include "ZVUCaracterizacao.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmCaracterizacao", [](QWidget* pai) { return new TfrmCaracterizacao(pai); });

namespace {
const QString Aviso = QStringLiteral("Aviso");
const QString Erro = QStringLiteral("Erro");
const QString Confirmacao = QStringLiteral("Confirmação");
const char* const MimeEspecificacoes = "application/x-zv-especificacoes";

QString S(const char* t) { return QString::fromUtf8(t); }

// Walks the tree in pre-order.
void PreOrdem(QTreeWidget* arvore, const std::function<void(QTreeWidgetItem*)>& passo)
{
    // A node is visited before its children and the branches in the order shown. Posicao depends
    // on this order, because a node's position is its count in this walk.
    std::function<void(QTreeWidgetItem*)> visita = [&](QTreeWidgetItem* no) {
        passo(no);
        for (int i = 0; i < no->childCount(); ++i)
            visita(no->child(i));
    };
    for (int i = 0; i < arvore->topLevelItemCount(); ++i)
        visita(arvore->topLevelItem(i));
}

// Also true when both are the same node, since the climb starts at the node itself. AceitaSoltar
// uses it to refuse a drop into the dragged branch, and ExcluiNo to see whether Pressionado is
// about to be deleted.
bool Abaixo(const QTreeWidgetItem* no, const QTreeWidgetItem* ancestral)
{
    for (const QTreeWidgetItem* p = no; p; p = p->parent())
        if (p == ancestral)
            return true;
    return false;
}
} // namespace

// ---------------------------------------------------------------------------------------
// The tree

TArvoreCaracterizacao::TArvoreCaracterizacao(TfrmCaracterizacao* janela, QWidget* pai)
    : TTreePlCts(pai), m_janela(janela)
{
    setHeaderHidden(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void TArvoreCaracterizacao::mousePressEvent(QMouseEvent* e)
{
    // Set before the base class handles the press, so handlers run by the press already see it. It
    // is null over empty space, which NovoNo takes as a request for a top-level node.
    Pressionado = itemAt(e->position().toPoint());
    TTreePlCts::mousePressEvent(e);
}

void TArvoreCaracterizacao::dragEnterEvent(QDragEnterEvent* e) { e->acceptProposedAction(); }

void TArvoreCaracterizacao::dragMoveEvent(QDragMoveEvent* e)
{
    const QPoint p = e->position().toPoint();
    // Near the top or bottom edge the tree scrolls by one step and the move is refused. In a view
    // 300 pixels high, y = 4 scrolls up and y = 291 scrolls down, while y = 290 goes on to the
    // target check.
    if (p.y() < 5) {
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
        return e->ignore();
    }
    if (p.y() > viewport()->height() - 10) {
        verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
        return e->ignore();
    }
    m_janela->TimerExpand->stop();
    QTreeWidgetItem* alvo = itemAt(p);
    const bool doNo = e->source() == this;
    bool aceita;
    // Empty space takes a node of this tree, which moves to the top level, but no attributes from
    // the grid. A target node needs a code, so one that is not yet stored accepts nothing.
    if (!alvo)
        aceita = doNo;
    else
        aceita = TfrmCaracterizacao::CodigoNo(alvo) != 0 && (!doNo || m_janela->AceitaSoltar(currentItem(), alvo));
    if (aceita && alvo) {
        // Each accepted move over a node restarts the timer, so SobArraste opens after one second
        // without another such move.
        SobArraste = alvo;
        m_janela->TimerExpand->start();
    }
    if (aceita)
        e->acceptProposedAction();
    else
        e->ignore();
}

void TArvoreCaracterizacao::dragLeaveEvent(QDragLeaveEvent* e)
{
    m_janela->TimerExpand->stop();
    TTreePlCts::dragLeaveEvent(e);
}

void TArvoreCaracterizacao::dropEvent(QDropEvent* e)
{
    m_janela->TimerExpand->stop();
    QTreeWidgetItem* alvo = itemAt(e->position().toPoint());
    // The drop is reported as ignored although it is handled here. SoltaNo moves the item itself
    // after the confirmation and the database write; with a reported move, Qt's source view would
    // remove the dragged item on its own.
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
    if (e->source() == this)
        m_janela->SoltaNo(currentItem(), alvo);
    else if (e->mimeData()->hasFormat(QString::fromLatin1(MimeEspecificacoes)) && alvo)
        m_janela->SoltaEspecificacoes(alvo);
}

// ---------------------------------------------------------------------------------------
// The window

TfrmCaracterizacao::TfrmCaracterizacao(QWidget* pai, TdmCaracterizacao* dm)
    : QWidget(pai), m_dm(dm ? dm : CriaDmCaracterizacao())
{
    setObjectName(QStringLiteral("frmCaracterizacao"));
    setWindowTitle(QStringLiteral("Caracterização de Cadastros"));
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
}

TfrmCaracterizacao::~TfrmCaracterizacao()
{
    // Whatever is still cached at this point is thrown away; the offer to save is made earlier, in
    // closeEvent.
    if (m_dm->qr_Caract->Active() && m_dm->qr_Caract->UpdatesPending())
        m_dm->qr_Caract->CancelUpdates();
    if (m_dm->qr_Lcr->Active() && m_dm->qr_Lcr->UpdatesPending())
        m_dm->qr_Lcr->CancelUpdates();
    m_dm->FechaTabelas();
}

void TfrmCaracterizacao::MontaTela()
{
    auto* raiz = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    auto* gbTabela = new QGroupBox(QStringLiteral("Tabela"), this);
    cb_Tabela = new QComboBox(gbTabela);
    cb_Tabela->setObjectName(QStringLiteral("cb_Tabela"));
    // The order of these entries is fixed by DefineTabela, which uses the index to pick the letter
    // and the window title.
    cb_Tabela->addItems({QStringLiteral("Produtos"), QStringLiteral("Grade"), QStringLiteral("Cliente"), S("Endereço")});
    cb_Tabela->setCurrentIndex(-1);
    (new QVBoxLayout(gbTabela))->addWidget(cb_Tabela);
    esquerda->addWidget(gbTabela);
    tbref = new QToolBar(this);
    tbref->setObjectName(QStringLiteral("tbref"));
    btNovo = tbref->addAction(QStringLiteral("Novo"));
    btAcima = tbref->addAction(QStringLiteral("Acima"));
    btAbaixo = tbref->addAction(QStringLiteral("Abaixo"));
    // The tree actions stay off until DefineTabela has built a tree for them to act on.
    tbref->setEnabled(false);
    btNovo->setEnabled(false);
    esquerda->addWidget(tbref);
    auto* gbDetalhe = new QGroupBox(QStringLiteral("Detalhamento"), this);
    gbDetalhe->setObjectName(QStringLiteral("gbDetalhamento"));
    new QVBoxLayout(gbDetalhe);
    esquerda->addWidget(gbDetalhe, 1);
    raiz->addLayout(esquerda, 1);

    PopupMenu = new QMenu(this);
    mi_Novo = PopupMenu->addAction(QStringLiteral("Novo"));
    mi_Renomear = PopupMenu->addAction(QStringLiteral("Renomear"));
    mi_Excluir = PopupMenu->addAction(QStringLiteral("Excluir"));
    PopupMenu->addSeparator();
    mi_Expandir = PopupMenu->addAction(QStringLiteral("Expandir"));
    TimerExpand = new QTimer(this);
    TimerExpand->setInterval(1000);
    TimerExpand->setSingleShot(true);

    auto* direita = new QVBoxLayout;
    gd_Caract = new TZGrade(this);
    gd_Caract->setObjectName(QStringLiteral("gd_Caract"));
    gd_Caract->SetSelected({S("DESCRT\t25\tEspecificação\tF"), QStringLiteral("TIPCRT\t10\tTipo de Dado\tF"),
                            S("MINCRT\t11\tValor Mínimo\tF"), S("MAXCRT\t11\tValor Máximo\tF"),
                            S("NN_CRT\t9\tObrigatório\tF"), QStringLiteral("DECCRT\t8\tDecimais\tF"),
                            S("ORDCRT\t9\tOrdenação\tF")});
    TZEditorColuna tipo;
    tipo.tipo = TZEditorColuna::ecLista;
    tipo.itens = {QStringLiteral("Data"), QStringLiteral("String"), S("Número"), S("Lógico"), QStringLiteral("Combo")};
    // Items and stored letters pair up by position: the third item, Número, is stored as N. The
    // tests on TIPCRT in this window compare the letters, not the captions.
    tipo.valores = {QStringLiteral("D"), QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("L"), QStringLiteral("C")};
    gd_Caract->DefineEditorColuna(QStringLiteral("TIPCRT"), tipo);
    gd_Caract->DefineColunaMarca(QStringLiteral("NN_CRT"));
    gd_Caract->AllowInsert = false;
    gd_Caract->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gd_Caract->setDragEnabled(true);
    gd_Caract->setEnabled(false);
    gd_Caract->SetDataSet(m_dm->qr_Caract);
    direita->addWidget(gd_Caract, 1);
    auto* botoes = new QHBoxLayout;
    bt_Inclui = new QPushButton(QStringLiteral("Incluir registro"), this);
    bt_Exclui = new QPushButton(QStringLiteral("Excluir registro"), this);
    bt_Inclui->setEnabled(false);
    bt_Exclui->setEnabled(false);
    botoes->addWidget(bt_Inclui);
    botoes->addWidget(bt_Exclui);
    botoes->addStretch();
    direita->addLayout(botoes);

    pnLista = new QGroupBox(QStringLiteral("Itens da Lista"), this);
    pnLista->setObjectName(QStringLiteral("pnLista"));
    auto* lLista = new QVBoxLayout(pnLista);
    gd_Lcr = new TZGrade(pnLista);
    gd_Lcr->setObjectName(QStringLiteral("gd_Lcr"));
    gd_Lcr->SetSelected({S("DESLES\t50\tDescrição do Item\tF"), S("ORDLIS\t10\tOrdenação\tF")});
    gd_Lcr->AllowInsert = false;
    gd_Lcr->SetDataSet(m_dm->qr_Lcr);
    lLista->addWidget(gd_Lcr);
    auto* bLista = new QHBoxLayout;
    bt_IncLcr = new QPushButton(QStringLiteral("Incluir"), pnLista);
    bt_ExcLcr = new QPushButton(QStringLiteral("Excluir"), pnLista);
    bLista->addWidget(bt_IncLcr);
    bLista->addWidget(bt_ExcLcr);
    bLista->addStretch();
    lLista->addLayout(bLista);
    pnLista->hide();
    direita->addWidget(pnLista, 1);
    auto* fim = new QHBoxLayout;
    fim->addStretch();
    btDesfaz = new QPushButton(QStringLiteral("&Desfaz"), this);
    btDesfaz->setToolTip(S("Cancelar a edição dos registros. Via teclado use Esc."));
    btOK = new QPushButton(QStringLiteral("O&K"), this);
    btOK->setToolTip(S("Confirmar a gravação dos registros. Via teclado use F12"));
    btDesfaz->setEnabled(false);
    btOK->setEnabled(false);
    fim->addWidget(btDesfaz);
    fim->addWidget(btOK);
    direita->addLayout(fim);
    raiz->addLayout(direita, 2);

    connect(cb_Tabela, qOverload<int>(&QComboBox::activated), this, &TfrmCaracterizacao::DefineTabela);
    // The tree does not exist before the first choice of a table, so the button tests for it. The
    // menu actions below need no test, since the menu is opened from the tree.
    connect(btNovo, &QAction::triggered, this, [this] { NovoNo(tv_Detalhes ? tv_Detalhes->Pressionado : nullptr); });
    connect(btAcima, &QAction::triggered, this, [this] { MoveNaOrdem(1); });
    connect(btAbaixo, &QAction::triggered, this, [this] { MoveNaOrdem(-1); });
    connect(mi_Novo, &QAction::triggered, this, [this] { NovoNo(tv_Detalhes->Pressionado); });
    connect(mi_Renomear, &QAction::triggered, this, [this] { RenomeiaNo(tv_Detalhes->currentItem()); });
    connect(mi_Excluir, &QAction::triggered, this, [this] { ExcluiNo(tv_Detalhes->Pressionado); });
    connect(TimerExpand, &QTimer::timeout, this, [this] {
        if (tv_Detalhes && tv_Detalhes->SobArraste)
            tv_Detalhes->SobArraste->setExpanded(true);
    });
    connect(bt_Inclui, &QPushButton::clicked, this, &TfrmCaracterizacao::IncluiEspecificacao);
    connect(bt_Exclui, &QPushButton::clicked, this, &TfrmCaracterizacao::ExcluiEspecificacao);
    connect(bt_IncLcr, &QPushButton::clicked, this, &TfrmCaracterizacao::IncluiItemLista);
    connect(bt_ExcLcr, &QPushButton::clicked, this, &TfrmCaracterizacao::ExcluiItemLista);
    connect(btOK, &QPushButton::clicked, this, &TfrmCaracterizacao::Ok);
    connect(btDesfaz, &QPushButton::clicked, this, &TfrmCaracterizacao::Desfaz);

    TZQuery* c = m_dm->qr_Caract;
    // The dataset drives the screen: a move to another attribute refreshes the list entries, and
    // edits, insertions, deletions and posts refresh the OK and Desfaz buttons.
    c->AfterScroll = [this](TZQuery&) { EspecificacaoMudou(); };
    c->AfterEdit = c->AfterInsert = c->AfterDelete = [this](TZQuery&) { HabilitaBotoes(); };
    c->AfterPost = [this](TZQuery&) { HabilitaBotoes(); };
    // With m_noAtual at 0 the rows without a node pass, otherwise those of that node. The filter
    // reads m_noAtual when it runs, so Refiltra has to follow a change of it.
    c->OnFilterRecord = [this](TZQuery& q) {
        const TZField& det = q.FieldByName(QStringLiteral("CODDET"));
        return m_noAtual == 0 ? det.IsNull() : (!det.IsNull() && det.AsInteger() == m_noAtual);
    };
    // The code is drawn as soon as the row exists, which lets list entries refer to an attribute
    // that is not yet written. CODDET has to be filled here too, or the new row would fall outside
    // the filter of the node on screen.
    c->OnNewRecord = [this](TZQuery& q) {
        q.FieldByName(QStringLiteral("CODTAB")).SetValue(m_dm->Sequencia(QStringLiteral("TD_CRT"), FilialAtual));
        q.FieldByName(QStringLiteral("USODET")).SetValue(m_uso);
        q.FieldByName(QStringLiteral("CODDET")).SetValue(m_noAtual);
        q.FieldByName(QStringLiteral("NN_CRT")).SetValue(QStringLiteral("F"));
    };
    TZQuery* l = m_dm->qr_Lcr;
    // Entries follow the attribute under the cursor through CODCRT. Without a current attribute
    // just the entries with a null CODCRT pass, which hides those that belong to one.
    l->OnFilterRecord = [this](TZQuery& q) {
        const TZField& crt = q.FieldByName(QStringLiteral("CODCRT"));
        const TZField& atual = m_dm->qr_Caract->FieldByName(QStringLiteral("CODTAB"));
        if (!m_dm->qr_Caract->Active() || m_dm->qr_Caract->IsEmpty() || atual.IsNull())
            return crt.IsNull();
        return crt.AsInteger() == atual.AsInteger();
    };
    // The entry takes the code of the current attribute, so the cursor of qr_Caract must be on its
    // owner when a row is appended.
    l->OnNewRecord = [this](TZQuery& q) {
        q.FieldByName(QStringLiteral("CODTAB")).SetValue(m_dm->Sequencia(QStringLiteral("TD_LCR"), FilialAtual));
        q.FieldByName(QStringLiteral("CODCRT")).SetValue(m_dm->qr_Caract->FieldByName(QStringLiteral("CODTAB")).Value());
    };
    l->AfterPost = l->AfterDelete = l->AfterInsert = [this](TZQuery&) { HabilitaBotoes(); };
    // Kind changes are refused for attributes with values; limits and decimals by kind.
    // The kind is checked when its cell is committed (TipoConfirmado) and again at Post.
    c->BeforePost = [this](TZQuery& q) {
        // Here just the kind is put back and the rest of the row is still posted, whereas
        // TipoConfirmado cancels the whole edit.
        TZField& tipo = q.FieldByName(QStringLiteral("TIPCRT"));
        if (q.State() == TZDataSetState::dsEdit && tipo.AsString() != tipo.OldValue().toString()
            && !TipoMudando(tipo.AsString()))
            tipo.SetValue(tipo.OldValue());
    };
    connect(gd_Caract->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int campo) {
        if (campo == m_dm->qr_Caract->IndiceCampo(QStringLiteral("TIPCRT")))
            TipoConfirmado();
    });
    // The grey cells mirror the locks of DefineCamposEditaveis: decimals unless the kind is N,
    // limits for L and C. The kind comes from the current row, so the grid has to be recoloured
    // when the cursor moves, as EspecificacaoMudou does.
    gd_Caract->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        const QString tipo = m_dm->qr_Caract->FieldByName(QStringLiteral("TIPCRT")).AsString();
        if (campo == QLatin1String("TIPCRT") || campo == QLatin1String("DESCRT"))
            a.fundo = QColor(255, 255, 225);
        else if ((campo == QLatin1String("DECCRT") && tipo != QLatin1String("N"))
                 || ((campo == QLatin1String("MINCRT") || campo == QLatin1String("MAXCRT"))
                     && (tipo == QLatin1String("L") || tipo == QLatin1String("C"))))
            a.fundo = palette().color(QPalette::Button);
    };
    // Dragging the selected attributes onto a node.
    gd_Caract->viewport()->installEventFilter(this);
}

// Gives 0 for no node, for an item of another class and for a node not yet stored. A null pointer
// is accepted, so callers can pass the parent of a top-level node and get 0.
qint64 TfrmCaracterizacao::CodigoNo(const QTreeWidgetItem* no)
{
    const auto* n = dynamic_cast<const TNodePlCts*>(no);
    return n ? n->Sequen().toLongLong() : 0;
}

void TfrmCaracterizacao::DefineTabela(int indice)
{
    if (indice < 0) {
        gd_Caract->setEnabled(false);
        return;
    }
    if (Pendente()) {
        MostraMensagem(QStringLiteral("Primeiro confirme ou desfaça as alterações"), Aviso, 2);
        // The combo goes back to the kind still shown.
        const QSignalBlocker bloqueio(cb_Tabela);
        // The letters stand in the order of the combo, so their position is the index: G gives 1.
        // Signals are blocked while the index is put back.
        cb_Tabela->setCurrentIndex(m_uso.isEmpty() ? -1 : int(QStringLiteral("PGCE").indexOf(m_uso)));
        return;
    }
    static const char* const usos[] = {"P", "G", "C", "E"};
    static const char* const titulos[] = {"Caracterização de Produtos", "Caracterização de Grade",
                                          "Caracterização de Clientes", "Caracterização de Endereços"};
    try {
        // The old rows are closed before m_uso changes; MontaArvore then reads nodes and
        // attributes under the new letter.
        m_dm->qr_Caract->Close();
        m_uso = QString::fromLatin1(usos[indice]);
        setWindowTitle(S(titulos[indice]));
        // The tree is created at the first choice and reused afterwards, so its signals are
        // connected once. itemChanged also fires when code alters an item, and the two flags keep
        // such changes away from NoEditado.
        if (!tv_Detalhes) {
            tv_Detalhes = new TArvoreCaracterizacao(this, this);
            tv_Detalhes->setObjectName(QStringLiteral("tv_Detalhes"));
            findChild<QGroupBox*>(QStringLiteral("gbDetalhamento"))->layout()->addWidget(tv_Detalhes);
            connect(tv_Detalhes, &QTreeWidget::currentItemChanged, this, &TfrmCaracterizacao::NoMudou);
            connect(tv_Detalhes, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* no) {
                if (!m_carregando && !m_mudandoNo)
                    NoEditado(no);
            });
            connect(tv_Detalhes, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
                PreparaMenu(tv_Detalhes->itemAt(p));
                PopupMenu->popup(tv_Detalhes->viewport()->mapToGlobal(p));
            });
        }
        MontaArvore();
        gd_Caract->setEnabled(true);
        btNovo->setEnabled(true);
        tbref->setEnabled(true);
    } catch (const Exception& e) {
        MostraMensagem(S("Falha na criação da estrutura de dados. ") + e.Message(), Erro, 0);
    }
}

void TfrmCaracterizacao::MontaArvore()
{
    // While the flag is set, NoMudou, NoEditado and EspecificacaoMudou return at once, so removing
    // and creating items triggers no filtering and no question.
    m_carregando = true;
    tv_Detalhes->clear();
    // clear() has deleted the items, so both pointers are reset before anything can follow them.
    tv_Detalhes->Pressionado = tv_Detalhes->SobArraste = nullptr;
    CarregaNos(nullptr, 0);
    m_dm->AbreEspecificacoes(m_uso);
    m_noAtual = 0;
    tv_Detalhes->setFocus();
    // The flag has to be down before FiltraEspecificacoes, because EspecificacaoMudou does nothing
    // while it is set and the list entries would keep their old filter.
    m_carregando = false;
    FiltraEspecificacoes();
}

void TfrmCaracterizacao::CarregaNos(QTreeWidgetItem* pai, qint64 codigo)
{
    // Reads the children of one code, 0 being the top level, and calls itself for each child, so
    // Filhos runs once per node. String1 keeps the stored name; NoEditado compares the typed text
    // with it and restores it after a refusal.
    for (const TNoCaracterizacao& n : m_dm->Filhos(m_uso, codigo)) {
        TNodePlCts* no = tv_Detalhes->CriaNo(pai, n.descricao);
        no->SetSequen(QString::number(n.codigo));
        no->SetString1(n.descricao);
        no->setFlags(no->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        CarregaNos(no, n.codigo);
    }
}

void TfrmCaracterizacao::FiltraEspecificacoes()
{
    const qint64 codigo = tv_Detalhes ? CodigoNo(tv_Detalhes->currentItem()) : 0;
    // m_noAtual is set before Refiltra because the filter reads it. A code of 0, for no node or
    // one not yet stored, leaves the grid locked and grey with its two buttons off.
    m_noAtual = codigo;
    gd_Caract->ReadOnly = codigo == 0;
    gd_Caract->setStyleSheet(codigo == 0 ? QStringLiteral("QTableView { background: palette(button); }") : QString());
    bt_Inclui->setEnabled(codigo != 0);
    bt_Exclui->setEnabled(codigo != 0);
    TZQuery* c = m_dm->qr_Caract;
    if (!c->Active())
        return;
    c->SetFiltered(true);
    c->Refiltra();
    c->First();
    gd_Caract->clearSelection();
    EspecificacaoMudou();
}

void TfrmCaracterizacao::EspecificacaoMudou()
{
    TZQuery* c = m_dm->qr_Caract;
    TZQuery* l = m_dm->qr_Lcr;
    if (m_carregando || !c->Active() || !l->Active())
        return;
    // The entries are filtered first, then the panel is shown for an attribute of kind C that has
    // a code. Locks and colours follow, since both depend on the kind of the row now current.
    l->SetFiltered(true);
    l->Refiltra();
    const bool lista = !c->IsEmpty() && c->FieldByName(QStringLiteral("TIPCRT")).AsString() == QLatin1String("C")
                       && !c->FieldByName(QStringLiteral("CODTAB")).IsNull();
    pnLista->setVisible(lista);
    DefineCamposEditaveis();
    gd_Caract->AtualizaCores();
}

// Decimals are typed for numbers only, limits for every kind but logical and list.
void TfrmCaracterizacao::DefineCamposEditaveis()
{
    TZQuery* c = m_dm->qr_Caract;
    // An empty dataset gives an empty kind, which locks the decimals and leaves the limits open.
    // Kind N opens all three fields, and kind C locks all three.
    const QString tipo = c->IsEmpty() ? QString() : c->FieldByName(QStringLiteral("TIPCRT")).AsString();
    c->FieldByName(QStringLiteral("DECCRT")).ReadOnly = tipo != QLatin1String("N");
    const bool semLimites = tipo == QLatin1String("L") || tipo == QLatin1String("C");
    c->FieldByName(QStringLiteral("MINCRT")).ReadOnly = semLimites;
    c->FieldByName(QStringLiteral("MAXCRT")).ReadOnly = semLimites;
}

// ---------------------------------------------------------------------------------------
// Node operations

int TfrmCaracterizacao::Posicao(QTreeWidgetItem* no) const
{
    // Positions count from 0 over the whole tree. For a node A with children B and C, followed by
    // D, they are 0, 1, 2 and 3. A node that is not in the tree gives -1.
    int i = 0, posicao = -1;
    PreOrdem(tv_Detalhes, [&](QTreeWidgetItem* n) {
        if (n == no)
            posicao = i;
        ++i;
    });
    return posicao;
}

void TfrmCaracterizacao::NovoNo(QTreeWidgetItem* pressionado)
{
    if (!tv_Detalhes || Pendente())
        return;
    // The flag keeps NoMudou from refiltering for a node without a code. It is lowered before the
    // editor opens, or the typed name would not reach NoEditado, which stores the node.
    m_mudandoNo = true;
    if (pressionado)
        pressionado->setExpanded(true);
    TNodePlCts* no = tv_Detalhes->CriaNo(pressionado, QStringLiteral("Novo"));
    no->setFlags(no->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    tv_Detalhes->setCurrentItem(no);
    m_mudandoNo = false;
    tv_Detalhes->editItem(no, 0);
}

void TfrmCaracterizacao::RenomeiaNo(QTreeWidgetItem* no)
{
    if (no)
        tv_Detalhes->editItem(no, 0);
}

bool TfrmCaracterizacao::ConfirmaEstruturaAlterada()
{
    if (MostraMensagem(S("Esta estrutura já foi alterada por outro usuário! \r\nDeseja atualizar a estrutura?"), Erro, 3)
        == idYes) {
        // The rebuild waits for the event loop. MontaArvore deletes the items, and this method is
        // called from handlers of the tree that still hold one of them.
        QTimer::singleShot(0, this, [this] { MontaArvore(); });
        return true;
    }
    return false;
}

void TfrmCaracterizacao::NoEditado(QTreeWidgetItem* item)
{
    auto* no = static_cast<TNodePlCts*>(item);
    // The code tells the two cases apart: 0 is the first name of a new node, anything else a
    // rename.
    const qint64 codigo = CodigoNo(no);
    const QString antiga = no->String1();
    const QString nova = no->text(0);
    // Undoes the change on screen: a new node is deleted and a renamed one gets its stored name
    // back. Signals are blocked so that this does not call NoEditado again. After it a new node
    // must not be touched.
    const auto volta = [&] {
        const QSignalBlocker b(tv_Detalhes);
        if (codigo == 0)
            delete no;
        else
            no->setText(0, antiga);
    };
    if (codigo != 0 && nova == antiga)
        return;
    const QString pergunta = codigo != 0 ? S("Confirma alterar o nome deste item de estrutura?")
                                         : S("Confirma a inclusão deste item de estrutura?");
    if (MostraMensagem(pergunta, Confirmacao, 3) != idYes)
        return volta();
    try {
        TTransacaoEscopo t(m_dm->Conexao());
        if (codigo != 0) {
            // The old name is passed along with the new one, and a result of 0 is taken as a
            // change made by another user. The stored name is then put back before the reload is
            // offered.
            if (m_dm->RenomeiaNo(codigo, antiga, nova, Posicao(no)) == 0) {
                t.Rollback();
                volta();
                ConfirmaEstruturaAlterada();
                return;
            }
        } else {
            // The code is drawn inside the transaction and given to the node with signals blocked.
            // The local codigo is still 0, so if Commit fails volta deletes the new node.
            const qint64 novo = m_dm->Sequencia(QStringLiteral("TD_DET"), FilialAtual);
            m_dm->InsereNo(novo, m_uso, nova, CodigoNo(no->parent()), Posicao(no));
            const QSignalBlocker b(tv_Detalhes);
            no->SetSequen(QString::number(novo));
        }
        t.Commit();
        // The stored name follows the commit, so String1 keeps the old text when the write fails.
        no->SetString1(nova);
    } catch (const Exception& e) {
        volta();
        MostraMensagem(e.Message(), Erro, 0);
        return;
    }
    // A node that has just been stored now has a code, so filtering again unlocks the attribute
    // grid for it.
    FiltraEspecificacoes();
}

void TfrmCaracterizacao::ExcluiNo(QTreeWidgetItem* no)
{
    if (!no || Pendente())
        return;
    const qint64 codigo = CodigoNo(no);
    // A node that was not stored has nothing in the database, so it leaves the screen without a
    // question.
    if (codigo == 0) {
        delete no;
        return;
    }
    QList<qint64> nos;
    // Collects the codes of the whole branch, parents before children. Nodes without a code are
    // passed over, but their children are still visited.
    std::function<void(QTreeWidgetItem*)> junta = [&](QTreeWidgetItem* n) {
        if (const qint64 c = CodigoNo(n))
            nos << c;
        for (int i = 0; i < n->childCount(); ++i)
            junta(n->child(i));
    };
    junta(no);
    try {
        // Values are looked for in the whole branch, so one subitem in use is enough to keep its
        // parent as well.
        if (m_dm->ValoresDosNos(m_uso, nos) > 0) {
            MostraMensagem(S("Exclusão não permitida. Dados já utilizados."), Aviso, 2);
            return;
        }
        if (MostraMensagem(S("Confirma a exclusão deste ítem e seus respectivos subitens?"), Confirmacao, 3) != idYes)
            return;
        TTransacaoEscopo t(m_dm->Conexao());
        m_dm->ExcluiNos(nos);
        t.Commit();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), Erro, 0);
        return;
    }
    // Deleting the current item makes the tree select another one, and the flag stops NoMudou from
    // acting on that. Pressionado is tested before the deletion because Abaixo climbs through the
    // items.
    m_mudandoNo = true;
    if (tv_Detalhes->Pressionado && Abaixo(tv_Detalhes->Pressionado, no))
        tv_Detalhes->Pressionado = nullptr;
    delete no;
    m_mudandoNo = false;
    // The attributes of the deleted nodes went with them.
    m_dm->AbreEspecificacoes(m_uso);
    FiltraEspecificacoes();
}

void TfrmCaracterizacao::MoveNaOrdem(int sentido)
{
    QTreeWidgetItem* no = tv_Detalhes ? tv_Detalhes->currentItem() : nullptr;
    if (!no)
        return;
    QTreeWidgetItem* pai = no->parent();
    const int i = pai ? pai->indexOfChild(no) : tv_Detalhes->indexOfTopLevelItem(no);
    const int n = pai ? pai->childCount() : tv_Detalhes->topLevelItemCount();
    // A direction of 1 moves the node up and -1 moves it down: from index 2 it goes to 1 or to 3.
    // The first and last siblings stay put when asked to go further, and the parent does not
    // change.
    const int destino = i - sentido;
    if (destino < 0 || destino >= n)
        return;
    // Taking an item out of the tree loses its expanded state and the selection, so both are set
    // again after it is inserted. The flag covers the whole exchange, as the current item changes
    // on the way.
    m_mudandoNo = true;
    const bool aberto = no->isExpanded();
    if (pai) {
        pai->takeChild(i);
        pai->insertChild(destino, no);
    } else {
        tv_Detalhes->takeTopLevelItem(i);
        tv_Detalhes->insertTopLevelItem(destino, no);
    }
    no->setExpanded(aberto);
    tv_Detalhes->setCurrentItem(no);
    m_mudandoNo = false;
    GravaOrdem(no);
}

void TfrmCaracterizacao::GravaOrdem(QTreeWidgetItem* no)
{
    QList<QTreeWidgetItem*> nivel;
    // Below a parent just the siblings are numbered again; at the top level the whole tree is.
    // With A holding B, followed by C, moving C to the front changes A from 0 to 1, B from 1 to 2
    // and C from 2 to 0.
    if (QTreeWidgetItem* pai = no->parent())
        for (int i = 0; i < pai->childCount(); ++i)
            nivel << pai->child(i);
    else
        PreOrdem(tv_Detalhes, [&nivel](QTreeWidgetItem* n) { nivel << n; });
    try {
        TTransacaoEscopo t(m_dm->Conexao());
        // The positions are written in one transaction, so a failure stores none of them. Nodes
        // without a code are counted by Posicao but not written.
        for (QTreeWidgetItem* n : nivel)
            if (const qint64 codigo = CodigoNo(n))
                m_dm->OrdenaNo(codigo, Posicao(n));
        t.Commit();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), Erro, 0);
    }
}

bool TfrmCaracterizacao::AceitaSoltar(QTreeWidgetItem* arrastado, QTreeWidgetItem* destino) const
{
    if (!arrastado || arrastado == destino)
        return false;
    if (!destino)
        return true;
    // A branch dropped into itself would be cut off from the tree, so targets inside it are
    // refused. No target at all stands for the top level and was accepted above.
    return CodigoNo(destino) != 0 && !Abaixo(destino, arrastado);
}

void TfrmCaracterizacao::SoltaNo(QTreeWidgetItem* arrastado, QTreeWidgetItem* destino)
{
    // A drop on the present parent changes nothing and ends here. That includes a top-level node
    // dropped on empty space, where both pointers are null.
    if (!AceitaSoltar(arrastado, destino) || CodigoNo(arrastado) == 0 || arrastado->parent() == destino)
        return;
    const QString alvo = destino ? QStringLiteral("\"") + destino->text(0).trimmed() + QStringLiteral("\"")
                                 : QStringLiteral("a raiz da Estrutura");
    if (MostraMensagem(QStringLiteral("Confirma mover \"") + arrastado->text(0).trimmed() + QStringLiteral("\" Para ")
                           + alvo + QStringLiteral(" ?"),
                       Confirmacao, 3)
        != idYes)
        return;
    try {
        TTransacaoEscopo t(m_dm->Conexao());
        // The parent shown on screen goes along with the new one, with 0 for the top level. A
        // result of 0 is taken as a change by another user, and the item stays where it was.
        if (m_dm->MoveNo(CodigoNo(arrastado), CodigoNo(arrastado->parent()), CodigoNo(destino)) == 0) {
            t.Rollback();
            ConfirmaEstruturaAlterada();
            return;
        }
        t.Commit();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), Erro, 0);
        return;
    }
    // The item moves on screen after the commit, so a refused or failed move leaves the tree
    // untouched. Blocked signals keep its removal and new selection from refiltering the
    // attributes.
    m_mudandoNo = true;
    const QSignalBlocker b(tv_Detalhes);
    if (QTreeWidgetItem* pai = arrastado->parent())
        pai->removeChild(arrastado);
    else
        tv_Detalhes->takeTopLevelItem(tv_Detalhes->indexOfTopLevelItem(arrastado));
    if (destino)
        destino->addChild(arrastado);
    else
        tv_Detalhes->addTopLevelItem(arrastado);
    tv_Detalhes->setCurrentItem(arrastado);
    m_mudandoNo = false;
}

void TfrmCaracterizacao::SoltaEspecificacoes(QTreeWidgetItem* destino)
{
    const qint64 codigo = CodigoNo(destino);
    // Attributes dropped on the node they already belong to, or on one without a code, are left
    // alone.
    if (codigo == 0 || codigo == m_noAtual)
        return;
    TZQuery* c = m_dm->qr_Caract;
    QList<int> linhas;
    // Grid rows count from 0 and records from 1, so grid row 4 is record 5. Without a selected row
    // the current attribute is moved.
    for (const QModelIndex& i : gd_Caract->selectionModel()->selectedRows())
        linhas << i.row();
    if (linhas.isEmpty() && !c->IsEmpty())
        linhas << c->RecNo() - 1;
    try {
        // All bookmarks are taken before the first change. Once CODDET changes, a row no longer
        // meets the filter, and the record numbers of the rows after it can shift.
        QList<TZBookmark> marcas;
        for (int l : linhas) {
            c->SetRecNo(l + 1);
            marcas << c->GetBookmark();
        }
        for (const TZBookmark& m : marcas)
            if (c->GotoBookmark(m)) {
                c->Edit();
                c->FieldByName(QStringLiteral("CODDET")).SetValue(codigo);
                // The move is posted to the cache and reaches the database with Ok, unlike the
                // move of a node.
                c->Post();
            }
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), Erro, 0);
        return;
    }
    gd_Caract->clearSelection();
    HabilitaBotoes();
}

void TfrmCaracterizacao::PreparaMenu(QTreeWidgetItem* pressionado)
{
    // Novo and Excluir act on Pressionado while Renomear acts on the current item, so both are set
    // from the same click.
    tv_Detalhes->Pressionado = pressionado;
    const bool livre = !Pendente();
    if (pressionado) {
        tv_Detalhes->setCurrentItem(pressionado);
        mi_Expandir->setEnabled(pressionado->childCount() > 0);
        mi_Renomear->setEnabled(true);
        mi_Excluir->setEnabled(livre);
        // A node without a code cannot take a child, because the child would be stored with parent
        // 0 and so at the top level.
        mi_Novo->setEnabled(livre && CodigoNo(pressionado) != 0);
    } else {
        mi_Excluir->setEnabled(false);
        mi_Expandir->setEnabled(false);
        mi_Renomear->setEnabled(false);
        mi_Novo->setEnabled(livre);
    }
}

void TfrmCaracterizacao::NoMudou(QTreeWidgetItem* atual, QTreeWidgetItem* anterior)
{
    if (m_carregando || m_mudandoNo)
        return;
    TZQuery* c = m_dm->qr_Caract;
    try {
        // An open row is posted before the filter changes, while its node is still the one on
        // screen.
        if (c->Active() && (c->State() == TZDataSetState::dsEdit || c->State() == TZDataSetState::dsInsert))
            c->Post();
    } catch (const Exception& e) {
        // The row that cannot be posted keeps the node.
        MostraMensagem(e.Message(), Erro, 0);
        m_mudandoNo = true;
        tv_Detalhes->setCurrentItem(anterior);
        m_mudandoNo = false;
        return;
    }
    // A row posted just above counts as a cached change here, so the old node stays selected until
    // the user confirms or undoes.
    if (Pendente() && atual != anterior) {
        MostraMensagem(S("Primeiro confirme ou desfaça as alterações"), Aviso, 2);
        // Putting the old node back fires the same signal again; the flag ends that second call at
        // once.
        m_mudandoNo = true;
        tv_Detalhes->setCurrentItem(anterior);
        m_mudandoNo = false;
        return;
    }
    FiltraEspecificacoes();
}

// ---------------------------------------------------------------------------------------
// Attributes and list entries

bool TfrmCaracterizacao::Pendente() const
{
    const TZQuery* c = m_dm->qr_Caract;
    const TZQuery* l = m_dm->qr_Lcr;
    // m_pendente remembers deletions made in this window until Ok, Desfaz or closing clears it.
    // Closed datasets are not asked for their state, so before a table is chosen the answer is
    // false.
    return m_pendente || (c->Active() && (c->UpdatesPending() || c->State() != TZDataSetState::dsBrowse))
           || (l->Active() && l->UpdatesPending());
}

void TfrmCaracterizacao::HabilitaBotoes()
{
    const bool p = Pendente();
    btOK->setEnabled(p);
    btDesfaz->setEnabled(p);
}

bool TfrmCaracterizacao::TipoMudando(const QString& novo)
{
    TZQuery* c = m_dm->qr_Caract;
    const TZField& codigo = c->FieldByName(QStringLiteral("CODTAB"));
    // An attribute without a code cannot have values yet and may change freely. The message is
    // shown here, so callers just act on the result.
    if (codigo.IsNull() || m_dm->ValoresDoAtributo(m_uso, codigo.AsInteger()) == 0)
        return true;
    MostraMensagem(S("Alteração não permitida. Dados já utilizados."), Aviso, 2);
    return false;
}

// The kind typed into a row: refused for an attribute with values, which cancels the
// row's edit (once the grid's editor has handed its value over).
void TfrmCaracterizacao::TipoConfirmado()
{
    TZQuery* c = m_dm->qr_Caract;
    TZField& tipo = c->FieldByName(QStringLiteral("TIPCRT"));
    if (c->State() == TZDataSetState::dsEdit && tipo.AsString() != tipo.OldValue().toString()
        && !TipoMudando(tipo.AsString())) {
        tipo.SetValue(tipo.OldValue());
        // The state is tested again in the queued call, because the edit may have been posted or
        // cancelled by the time it runs.
        QMetaObject::invokeMethod(this, [this] {
            if (m_dm->qr_Caract->State() == TZDataSetState::dsEdit)
                m_dm->qr_Caract->Cancel();
            HabilitaBotoes();
            EspecificacaoMudou();
        }, Qt::QueuedConnection);
    }
    EspecificacaoMudou();
}

void TfrmCaracterizacao::IncluiEspecificacao()
{
    // A new attribute takes m_noAtual as its node, so none can be added while no stored node is
    // selected.
    if (m_noAtual == 0)
        return;
    try {
        m_dm->qr_Caract->Append();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), Erro, 0);
    }
    HabilitaBotoes();
    EspecificacaoMudou();
}

void TfrmCaracterizacao::ExcluiEspecificacao()
{
    TZQuery* c = m_dm->qr_Caract;
    if (m_noAtual == 0 || c->IsEmpty())
        return;
    const TZField& codigo = c->FieldByName(QStringLiteral("CODTAB"));
    // The values are looked up before the question, so the user is not asked about a deletion that
    // would be refused.
    if (!codigo.IsNull() && m_dm->ValoresDoAtributo(m_uso, codigo.AsInteger()) > 0) {
        MostraMensagem(S("Exclusão não permitida. Dados já utilizados."), Aviso, 2);
        return;
    }
    if (MostraMensagem(S("Confirma a exclusão do registro?"), Confirmacao, 3) != idYes)
        return;
    c->Delete();
    // Keeps OK and Desfaz enabled after a deletion, whatever the dataset reports for the row that
    // is gone.
    m_pendente = true;
    HabilitaBotoes();
    EspecificacaoMudou();
}

void TfrmCaracterizacao::IncluiItemLista()
{
    TZQuery* c = m_dm->qr_Caract;
    if (c->IsEmpty() || c->FieldByName(QStringLiteral("CODTAB")).IsNull())
        return;
    // An open attribute row is posted first, so the new entry belongs to a row that is already in
    // the cache.
    if (c->State() != TZDataSetState::dsBrowse)
        c->Post();
    m_dm->qr_Lcr->Append();
    HabilitaBotoes();
}

void TfrmCaracterizacao::ExcluiItemLista()
{
    TZQuery* l = m_dm->qr_Lcr;
    if (!l->Active() || l->IsEmpty())
        return;
    // Values are looked up under OLD_DESLES and not under the text now in DESLES, so an entry in
    // use is still found after its text was edited. When it is empty the lookup is skipped.
    const QString guardado = l->FieldByName(QStringLiteral("OLD_DESLES")).AsString();
    if (!guardado.isEmpty()
        && m_dm->ValoresDoAtributo(m_uso, l->FieldByName(QStringLiteral("CODCRT")).AsInteger(), guardado) > 0) {
        MostraMensagem(S("Exclusão não permitida. Dados já utilizados."), Aviso, 2);
        return;
    }
    if (MostraMensagem(S("Confirma a exclusão do registro?"), Confirmacao, 3) != idYes)
        return;
    l->Delete();
    m_pendente = true;
    HabilitaBotoes();
}

bool TfrmCaracterizacao::VerificaEspecificacoes()
{
    TZQuery* c = m_dm->qr_Caract;
    // The walk covers the rows that pass the current filter. A failed check returns at once and
    // leaves the cursor on the row the message is about.
    for (c->First(); !c->Eof(); c->Next()) {
        const auto f = [c](const char* n) { return c->FieldByName(QString::fromLatin1(n)).AsString(); };
        // An empty mark is stored as T here, whereas a row added in this window starts with F.
        if (f("NN_CRT").isEmpty()) {
            c->Edit();
            c->FieldByName(QStringLiteral("NN_CRT")).SetValue(QStringLiteral("T"));
            c->Post();
        }
        const QString m = VerificaDefinicaoCaracterizacao(f("TIPCRT"), f("DESCRT"), f("MINCRT").trimmed(),
                                                          f("MAXCRT").trimmed());
        if (!m.isEmpty()) {
            MostraMensagem(m, Erro, 1);
            return false;
        }
    }
    return true;
}

// Every list entry added or changed, of whichever attribute (the filter is lifted); the
// first one without text is shown under its attribute.
bool TfrmCaracterizacao::VerificaLista()
{
    TZQuery* c = m_dm->qr_Caract;
    TZQuery* l = m_dm->qr_Lcr;
    l->SetFiltered(false);
    // The codes are kept instead of a record number, because numbers change when the filter comes
    // back. An entry code of 0 means that nothing was found.
    qint64 atributo = 0, entrada = 0;
    for (l->First(); !l->Eof(); l->Next()) {
        const TZUpdateStatus u = l->UpdateStatus();
        if ((u == TZUpdateStatus::usInserted || u == TZUpdateStatus::usModified)
            && l->FieldByName(QStringLiteral("DESLES")).AsString().trimmed().isEmpty()) {
            atributo = l->FieldByName(QStringLiteral("CODCRT")).AsInteger();
            entrada = l->FieldByName(QStringLiteral("CODTAB")).AsInteger();
            break;
        }
    }
    if (entrada == 0)
        return true;
    // The order matters: first the attribute, then the filter for its entries, then the entry,
    // which is hidden while another attribute is current.
    c->Locate(QStringLiteral("CODTAB"), atributo);
    EspecificacaoMudou();
    l->Locate(QStringLiteral("CODTAB"), entrada);
    MostraMensagem(S("Existe um ou mais itens na lista que não possuem descrição."), Erro, 0);
    return false;
}

bool TfrmCaracterizacao::Ok()
{
    TZQuery* c = m_dm->qr_Caract;
    TZQuery* l = m_dm->qr_Lcr;
    try {
        // Open rows are posted first, so the checks and ApplyUpdates see what was typed last.
        if (c->State() != TZDataSetState::dsBrowse)
            c->Post();
        if (l->State() != TZDataSetState::dsBrowse)
            l->Post();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), Erro, 0);
        return false;
    }
    // The checks move the cursor, so the bookmark leads back to the attribute the user was on. Its
    // description is read before the reload and used to find it again.
    const TZBookmark atual = c->GetBookmark();
    if (!VerificaEspecificacoes() || !VerificaLista())
        return false;
    const QString descricao = c->GotoBookmark(atual) ? c->FieldByName(QStringLiteral("DESCRT")).AsString() : QString();
    try {
        TTransacaoEscopo t(m_dm->Conexao());
        // Attributes go before list entries, since an entry refers to its attribute by code. Both
        // caches are marked as written after the commit, so a failure leaves the two sets of
        // changes pending.
        c->ApplyUpdates();
        l->ApplyUpdates();
        t.Commit();
        c->CommitUpdates();
        l->CommitUpdates();
    } catch (const Exception& e) {
        MostraMensagem(S("Erro na gravação. Dados serão recuperados desde a última gravação\r\n") + e.Message(), Erro, 0);
        return false;
    }
    m_pendente = false;
    // The rows are read again and FiltraEspecificacoes goes to the first one; Locate then returns
    // to the remembered description. With an empty description the first row stays current.
    m_dm->AbreEspecificacoes(m_uso);
    FiltraEspecificacoes();
    if (!descricao.isEmpty())
        c->Locate(QStringLiteral("DESCRT"), descricao);
    HabilitaBotoes();
    return true;
}

void TfrmCaracterizacao::Desfaz()
{
    if (!Pendente())
        return;
    if (MostraMensagem(S("Foram alterados dados. Deseja abandonar estas alterações ?"), Aviso, 4) != idYes)
        return;
    TZQuery* c = m_dm->qr_Caract;
    TZQuery* l = m_dm->qr_Lcr;
    // Open edits are cancelled before the cached changes. Renamed, added or moved nodes are not
    // undone, as they were committed when they were made.
    if (c->State() != TZDataSetState::dsBrowse)
        c->Cancel();
    if (l->State() != TZDataSetState::dsBrowse)
        l->Cancel();
    c->CancelUpdates();
    l->CancelUpdates();
    m_pendente = false;
    FiltraEspecificacoes();
    HabilitaBotoes();
}

// A left press on the attribute grid with rows selected starts a drag after 10 pixels.
bool TfrmCaracterizacao::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == gd_Caract->viewport()) {
        // The decimals are typed as one character.
        if (evento->type() == QEvent::ChildPolished) {
            if (auto* ed = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(evento)->child()))
                if (gd_Caract->CampoSelecionado().compare(QLatin1String("DECCRT"), Qt::CaseInsensitive) == 0)
                    ed->setMaxLength(1);
        } else if (evento->type() == QEvent::MouseButtonPress) {
            m_inicioArraste = static_cast<QMouseEvent*>(evento)->position().toPoint();
        } else if (evento->type() == QEvent::MouseMove) {
            auto* m = static_cast<QMouseEvent*>(evento);
            // manhattanLength adds both directions: 6 pixels across and 5 down make 11 and start a
            // drag, while 5 and 5 make 10 and do not. A locked grid starts none.
            if ((m->buttons() & Qt::LeftButton) && !gd_Caract->ReadOnly
                && (m->position().toPoint() - m_inicioArraste).manhattanLength() > 10
                && gd_Caract->selectionModel()->hasSelection()) {
                auto* drag = new QDrag(gd_Caract);
                auto* dados = new QMimeData;
                // The data is a mere marker that dropEvent looks for by its format;
                // SoltaEspecificacoes takes the rows from the grid's selection.
                dados->setData(QString::fromLatin1(MimeEspecificacoes), QByteArray("1"));
                drag->setMimeData(dados);
                drag->exec(Qt::MoveAction);
                // exec returns when the drag has ended, so a timer left running by the last move
                // is stopped. Returning true keeps this mouse move from the grid, which would
                // otherwise extend its selection.
                TimerExpand->stop();
                return true;
            }
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

void TfrmCaracterizacao::keyPressEvent(QKeyEvent* e)
{
    if (m_carregando)
        return;
    if (e->key() == Qt::Key_F12 && btOK->isEnabled()) {
        Ok();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        // Escape undoes while Desfaz is enabled and closes the window otherwise, so pending
        // changes take a first press and closing a second.
        if (!btDesfaz->isEnabled())
            close();
        else
            Desfaz();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TfrmCaracterizacao::closeEvent(QCloseEvent* e)
{
    if (m_carregando)
        return e->ignore();
    if (Pendente()) {
        const int r = MostraMensagem(S("Foram alterados dados. Deseja salvar as alterações antes de sair da tela?"), Aviso, 4);
        // Cancel keeps the window open, and so does a yes whose save fails in Ok, which leaves the
        // input on screen for correction.
        if (r == idCancel || (r == idYes && !Ok()))
            return e->ignore();
        // With a no, both caches are emptied and m_pendente is cleared before the tables are
        // closed.
        if (r == idNo) {
            TZQuery* c = m_dm->qr_Caract;
            if (c->State() != TZDataSetState::dsBrowse)
                c->Cancel();
            c->CancelUpdates();
            m_dm->qr_Lcr->CancelUpdates();
            m_pendente = false;
        }
    }
    m_dm->FechaTabelas();
    e->accept();
}
