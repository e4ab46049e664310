/*
 * Edits the chart of accounts: a tree of groups, the accounts of the selected group and the branch
 * settings of the current account. The filter of qr_Ctas shows the rows whose group key equals
 * m_filGrupo and m_seqGrupo, which MudaEstatus takes from the tree. Group changes and the deletion
 * of a stored account reach the database at once; other account and settings edits stay pending
 * until bt_OkClick writes both in one transaction. m_aplicandoRegra and m_carregando quiet the
 * handlers while code changes rows. CarregaEstrutura rebuilds the nodes, so no node pointer
 * survives it.
 */
#include "ZVFPLCTS.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDPLCTS.h"
#include "ZVFACHACTA.h"
#include "ZVFRATEI.h"
#include "ZVUDataSet.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVUPLCTS.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDrag>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The factory uses new because the window deletes itself on closing (WA_DeleteOnClose).
static TRegistraJanela s_registro("frmPlanoCtas", [](QWidget* pai) -> QWidget* { return new TfrmPlanoCtas(pai); });

using namespace ZVRegrasPlano;

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
const QString kAviso = QStringLiteral("Aviso");
const QString kConfirmacao = S("Confirmação");
const QString kAtencao = S("Atenção");
// The stored title of a group whose rename the database refused (the node shows the typed one).
constexpr int kTituloGravado = Qt::UserRole + 20;

QToolButton* Botao(QWidget* pai, const QString& texto, const char* nome, const QString& dica = QString())
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setToolTip(dica.isEmpty() ? texto : dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Qt chooses the pixmap by the state of the item, so the selected group changes its icon without
// any code in the selection handlers.
QIcon FiguraGrupo()
{
    QIcon i;
    i.addPixmap(FiguraForms(96, 16).pixmap(16), QIcon::Normal);
    i.addPixmap(FiguraForms(95, 16).pixmap(16), QIcon::Selected);
    return i;
}

// C returns a reference to the field, so callers can set it as well as read it; T is the short
// form for reading text.
TZField& C(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)); }
QString T(TZQuery* q, const char* campo) { return C(q, campo).AsString(); }

// Starts at the parent, so a node is not its own descendant, and a null no gives false. With A > B
// > C, C is a descendant of A; dropping A on C would cut the whole branch off from the root.
bool Descendente(QTreeWidgetItem* no, QTreeWidgetItem* ancestral)
{
    for (QTreeWidgetItem* p = no ? no->parent() : nullptr; p; p = p->parent())
        if (p == ancestral)
            return true;
    return false;
}
} // namespace

// ------------------------------------------------------------------ tree

const char* const TTreeEstruturaPlCts::kMimeGrupo = "application/x-zelvar-estrutura-conta";
// The drags started in this window carry a format name with empty data. Solta finds what is being
// moved in the selection of the tree or the grid, so the selection must stay as it is until the
// drop.
const char* const TTreeEstruturaPlCts::kMimeContas = "application/x-zelvar-contas";
const char* const TTreeEstruturaPlCts::kMimeLancamentos = "application/x-zelvar-lancamentos";

// exec returns when the drag is over, with a drop on this tree handled inside it. The callback
// afterwards stops the expansion timer also when the drag was cancelled or ended elsewhere.
void TTreeEstruturaPlCts::startDrag(Qt::DropActions)
{
    auto* dados = new QMimeData;
    dados->setData(QString::fromLatin1(kMimeGrupo), QByteArray());
    auto* drag = new QDrag(this);
    drag->setMimeData(dados);
    drag->exec(Qt::MoveAction);
    if (AoTerminarArrasto)
        AoTerminarArrasto();
}

// Accepted for whatever data arrives, because Qt sends move events only after an accepted enter
// event; the decision by position is taken in dragMoveEvent.
void TTreeEstruturaPlCts::dragEnterEvent(QDragEnterEvent* e) { e->acceptProposedAction(); }

void TTreeEstruturaPlCts::dragMoveEvent(QDragMoveEvent* e)
{
    if (AoArrastarSobre && AoArrastarSobre(e->mimeData(), e->position().toPoint()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TTreeEstruturaPlCts::dragLeaveEvent(QDragLeaveEvent* e)
{
    if (AoTerminarArrasto)
        AoTerminarArrasto();
    e->accept();
}

// The expansion timer is stopped before AoSoltar, since the questions asked there run an event
// loop in which it could still fire.
void TTreeEstruturaPlCts::dropEvent(QDropEvent* e)
{
    e->acceptProposedAction();
    if (AoTerminarArrasto)
        AoTerminarArrasto();
    if (AoSoltar)
        AoSoltar(e->mimeData(), e->position().toPoint());
}

// ------------------------------------------------------------------ window

TfrmPlanoCtas::TfrmPlanoCtas(QWidget* pai, TdmPlanoCtas* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmPlanoCtas())
{
    setObjectName(QStringLiteral("frmPlanoCtas"));
    setWindowTitle(QStringLiteral("Gerenciador de Plano de Contas"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Read once, so a changed permission takes effect only when the window is opened again.
    m_podeEditar = TemPermissao(102);
    // Conecta needs the widgets of MontaTela, FormCreate loads data through the filter and
    // handlers set by Conecta, and FormShow refreshes the columns FormCreate has defined.
    MontaTela();
    Conecta();
    FormCreate();
    FormShow();
}

// m_dm can come from the caller and is not deleted here, so its queries are closed and the two
// whose signals reach this window are disconnected. The flag goes up first because closing may
// still fire handlers.
TfrmPlanoCtas::~TfrmPlanoCtas()
{
    m_aplicandoRegra = true;
    for (TZQuery* q : {m_dm->qr_Ctas, m_dm->qr_CTAXFIL, m_dm->qr_Contrapartida, m_dm->qr_Inter,
                       m_dm->qrNovaOrdemCTA, m_dm->qrNovaOrdemECT, m_dm->qrCodigoConta})
        q->Close();
    m_dm->qr_Ctas->disconnect(this);
    m_dm->qr_CTAXFIL->disconnect(this);
}

void TfrmPlanoCtas::MontaTela()
{
    auto* l = new QVBoxLayout(this);
    l->addWidget(MontaBarra());
    auto* divisor = new QSplitter(this);
    divisor->addWidget(MontaEstrutura());
    auto* direita = new QSplitter(Qt::Vertical, divisor);
    direita->addWidget(MontaContas());
    pcInferior = new QTabWidget(direita);
    pcInferior->setObjectName(QStringLiteral("pcInferior"));
    pcInferior->addTab(MontaConfiguracoes(), S("Configurações por Filial"));
    direita->addWidget(pcInferior);
    divisor->addWidget(direita);
    l->addWidget(divisor);
    TimerExpand = new QTimer(this);
    TimerExpand->setObjectName(QStringLiteral("TimerExpand"));
    // A group opens after the drag has rested on it for one second; ArrastaSobre starts the time
    // again on each accepted move.
    TimerExpand->setInterval(1000);
    TimerExpand->setSingleShot(true);
}

QWidget* TfrmPlanoCtas::MontaBarra()
{
    auto* barra = new QWidget(this);
    auto* l = new QHBoxLayout(barra);
    l->setContentsMargins(0, 0, 0, 0);
    btRateio = Botao(barra, QStringLiteral("&Rateio Contas"), "btRateio");
    btRateioUnidade = Botao(barra, QStringLiteral("Rateio &Unidade"), "btRateioUnidade");
    bt_Cancela = Botao(barra, QStringLiteral("&Desfaz"), "bt_Cancela", S("Desfaz as alterações. Via teclado use Esc"));
    bt_Ok = Botao(barra, QStringLiteral("O&K"), "bt_Ok", S("Confirma as alterações. Via teclado use F12"));
    for (QToolButton* b : {btRateio, btRateioUnidade, bt_Cancela, bt_Ok})
        l->addWidget(b);
    l->addStretch();
    return barra;
}

QWidget* TfrmPlanoCtas::MontaEstrutura()
{
    auto* abas = new QTabWidget(this);
    abas->setObjectName(QStringLiteral("pcEstrutura"));
    auto* pagina = new QWidget(abas);
    auto* l = new QVBoxLayout(pagina);
    auto* barra = new QHBoxLayout;
    btContrai = Botao(pagina, QStringLiteral("&Contrai"), "btContrai");
    btExpande = Botao(pagina, QStringLiteral("&Expande"), "btExpande");
    bt_Busca = Botao(pagina, QStringLiteral("&Busca"), "bt_Busca");
    for (QToolButton* b : {btContrai, btExpande, bt_Busca})
        barra->addWidget(b);
    barra->addStretch();
    l->addLayout(barra);
    tv_Estrutura = new TTreeEstruturaPlCts(pagina);
    tv_Estrutura->setObjectName(QStringLiteral("tv_Estrutura"));
    tv_Estrutura->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editing starts only through editItem in the popup actions, which set m_noEditado; the
    // closeEditor handler ignores an edit without it.
    tv_Estrutura->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tv_Estrutura->setContextMenuPolicy(Qt::CustomContextMenu);
    tv_Estrutura->setAcceptDrops(true);
    tv_Estrutura->viewport()->setAcceptDrops(true);
    tv_Estrutura->setDropIndicatorShown(false);
    l->addWidget(tv_Estrutura);
    auto* dados = new QGroupBox(QStringLiteral("Dados da Estrutura"), pagina);
    auto* ld = new QHBoxLayout(dados);
    se_ORDECT = new QSpinBox(dados);
    se_ORDECT->setObjectName(QStringLiteral("se_ORDECT"));
    // 0 shows as a blank and stands for no order; btn_ORDECTClick refuses to store it.
    se_ORDECT->setRange(0, 500);
    se_ORDECT->setSpecialValueText(QStringLiteral(" "));
    cb_USOCTA = new QComboBox(dados);
    cb_USOCTA->setObjectName(QStringLiteral("cb_USOCTA"));
    // The position in this list is translated to the stored type and back by TipoGrupoDoIndice and
    // IndiceTipoGrupo, so the order of the entries must match them.
    cb_USOCTA->addItems({QString(), QStringLiteral("Despesas"), QStringLiteral("Receitas")});
    btn_ORDECT = new QPushButton(QStringLiteral("Confirma"), dados);
    btn_ORDECT->setObjectName(QStringLiteral("btn_ORDECT"));
    btn_ORDECT->setAutoDefault(false);
    ld->addWidget(new QLabel(QStringLiteral("Ordem"), dados));
    ld->addWidget(se_ORDECT);
    ld->addWidget(new QLabel(QStringLiteral("Tipo"), dados));
    ld->addWidget(cb_USOCTA);
    ld->addWidget(btn_ORDECT);
    l->addWidget(dados);
    abas->addTab(pagina, QStringLiteral("Estrutura"));

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    miNovo = PopupMenu->addAction(QStringLiteral("Novo"));
    miRenomear = PopupMenu->addAction(QStringLiteral("Renomear"));
    miExcluir = PopupMenu->addAction(QStringLiteral("Excluir"));
    PopupMenu->addSeparator();
    miExpandir = PopupMenu->addAction(QStringLiteral("Expandir"));
    return abas;
}

QWidget* TfrmPlanoCtas::MontaContas()
{
    auto* p = new QWidget(this);
    auto* l = new QHBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    auto* barra = new QVBoxLayout;
    bt_IncluirCtas = Botao(p, QStringLiteral("+"), "bt_IncluirCtas", QStringLiteral("Inclui uma conta"));
    bt_ExcluirCtas = Botao(p, QStringLiteral("-"), "bt_ExcluirCtas", QStringLiteral("Exclui uma conta"));
    bt_Ordem = Botao(p, QStringLiteral("Ordem"), "bt_Ordem");
    auto* menu = new QMenu(bt_Ordem);
    OrCrescente = menu->addAction(QStringLiteral("Crescente"));
    OrDecrescente = menu->addAction(QStringLiteral("Decrescente"));
    bt_Ordem->setMenu(menu);
    bt_Ordem->setPopupMode(QToolButton::InstantPopup);
    for (QToolButton* b : {bt_IncluirCtas, bt_ExcluirCtas, bt_Ordem})
        barra->addWidget(b);
    barra->addStretch();
    l->addLayout(barra);
    gd_Ctas = new TZGrade(p);
    gd_Ctas->setObjectName(QStringLiteral("gd_Ctas"));
    // Several accounts can be selected so that one drag moves them together. Inserting in the grid
    // itself is off because a new row needs the group's key, which bt_IncluirCtasClick fills in.
    gd_Ctas->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gd_Ctas->AllowInsert = false;
    l->addWidget(gd_Ctas);
    return p;
}

QWidget* TfrmPlanoCtas::MontaConfiguracoes()
{
    tsConfiguracoes = new QWidget(this);
    tsConfiguracoes->setObjectName(QStringLiteral("tsConfiguracoes"));
    auto* l = new QHBoxLayout(tsConfiguracoes);
    auto* barra = new QVBoxLayout;
    btIncluiCTAXFIL = Botao(tsConfiguracoes, QStringLiteral("+"), "btIncluiCTAXFIL", S("Inclui um lançamento por filial"));
    btExcluiCTAXFIL = Botao(tsConfiguracoes, QStringLiteral("-"), "btExcluiCTAXFIL", S("Exclui um lançamento por filial"));
    barra->addWidget(btIncluiCTAXFIL);
    barra->addWidget(btExcluiCTAXFIL);
    barra->addStretch();
    l->addLayout(barra);
    gdCTAXFIL = new TZGrade(tsConfiguracoes);
    gdCTAXFIL->setObjectName(QStringLiteral("gdCTAXFIL"));
    l->addWidget(gdCTAXFIL);
    return tsConfiguracoes;
}

// Lists of a domain as the grid's editors take them (texts and codes).
static TZEditorColuna ListaDominio(int dominio, QStringList* textos = nullptr, QStringList* codigos = nullptr)
{
    // The combo box is temporary and only serves to reuse PreencheComboDominio. Texts and codes
    // come out as parallel lists: entry i of itens belongs to entry i of valores.
    QComboBox c;
    PreencheComboDominio(&c, dominio);
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecLista;
    for (int i = 0; i < c.count(); ++i) {
        e.itens << c.itemText(i);
        e.valores << c.itemData(i).toString();
    }
    if (textos)
        *textos = e.itens;
    if (codigos)
        *codigos = e.valores;
    return e;
}

static TZEditorColuna Lista(const QStringList& itens, const QStringList& valores)
{
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecLista;
    e.itens = itens;
    e.valores = valores;
    return e;
}

// Runs at the start and again after each save, because the choices for TITVIN come from qr_Inter
// and a save may have added or renamed accounts. The entries of SetSelected are separated by tabs
// and begin with field, width and heading.
void TfrmPlanoCtas::ConfiguraGradeContas()
{
    gd_Ctas->SetSelected({S("TITCTA\t40\tTítulo da Conta\tF"), QStringLiteral("TIPCTA\t12\tTipo de Conta\tF"),
                          S("CODEXT\t12\tCódigo Externo\tF"), S("NIVCRI\t10\tNível de~Criticidade\tF"),
                          QStringLiteral("APLNUM\t12\tAplicabilidade\tF"), S("FILNUM\t14\tFilial~Numerária\tF"),
                          QStringLiteral("USOCTA\t20\tUso da Conta\tF"), QStringLiteral("ORDCTA\t6\tOrdem\tF"),
                          S("TITVIN\t40\tContas a pagar/a receber~correspondente\tF")});
    gd_Ctas->DefineEditorColuna(QStringLiteral("TIPCTA"),
                                Lista({QStringLiteral("Gerencial"), S("Numerária"), S("Transferência")},
                                      {QStringLiteral("G"), QStringLiteral("N"), QStringLiteral("M")}));
    gd_Ctas->DefineEditorColuna(QStringLiteral("NIVCRI"), Lista({QStringLiteral("Baixa"), S("Média"), QStringLiteral("Alta")},
                                                                {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
    gd_Ctas->DefineEditorColuna(QStringLiteral("APLNUM"),
                                Lista({QStringLiteral("Banco"), QStringLiteral("Caixa"), S("Diferença"), S("Aplicações"),
                                       S("Não Definido"), QStringLiteral("Gerencial")},
                                      {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("A"),
                                       QStringLiteral("N"), QStringLiteral("G")}));
    gd_Ctas->DefineEditorColuna(QStringLiteral("FILNUM"), ListaDominio(31));
    // The texts and codes are kept as well, so that ValorConta can name a use in its message.
    gd_Ctas->DefineEditorColuna(QStringLiteral("USOCTA"), ListaDominio(81, &m_itensUso, &m_codigosUso));
    // The empty first entry lets the user remove the link. Titles serve as both text and value;
    // ValorConta looks the chosen title up in qr_Inter to get the account's key.
    QStringList vin{QString()};
    m_dm->qr_Inter->Close();
    m_dm->qr_Inter->Open();
    for (m_dm->qr_Inter->First(); !m_dm->qr_Inter->Eof(); m_dm->qr_Inter->Next())
        vin << T(m_dm->qr_Inter, "TITCTA");
    gd_Ctas->DefineEditorColuna(QStringLiteral("TITVIN"), Lista(vin, vin));
    TZEditorColuna ordem;
    ordem.tipo = TZEditorColuna::ecNumero;
    ordem.decimais = 0;
    gd_Ctas->DefineEditorColuna(QStringLiteral("ORDCTA"), ordem);
    gd_Ctas->OnCalcCellColors = [this](TZGrade&, const QString&, TZAparenciaCelula& a) {
        if (!m_podeEditar)
            a.fundo = QApplication::palette().color(QPalette::Button);
    };
}

// The fifth part of an entry, such as "Saldo Inicial", is a heading shared by neighbouring
// columns. MostraConfiguracoesFilial hides the three columns under that one for accounts whose
// type is not N.
void TfrmPlanoCtas::ConfiguraGradeConfiguracoes()
{
    gdCTAXFIL->SetSelected({QStringLiteral("CODFIL\t14\tFilial\tF"), S("PERIOD\t12\tPeríodo\tF\tProjeção"),
                            S("VLRPRE\t14\tValor Previsto\tF\tProjeção"), QStringLiteral("DATA_INICIAL\t10\tData Inicial\tF\tSaldo Inicial"),
                            QStringLiteral("SALDO_INICIAL_A\t14\tA Realizar\tF\tSaldo Inicial"),
                            QStringLiteral("SALDO_INICIAL_R\t14\tRealizado\tF\tSaldo Inicial"), S("CODEXT\t12\tCódigo Externo\tF")});
    gdCTAXFIL->DefineEditorColuna(QStringLiteral("CODFIL"), ListaDominio(31));
    gdCTAXFIL->DefineEditorColuna(
        QStringLiteral("PERIOD"),
        Lista({S("Diário"), QStringLiteral("Semanal"), QStringLiteral("Quinzenal"), QStringLiteral("Mensal"),
               QStringLiteral("Bimestral"), QStringLiteral("Trimestral"), QStringLiteral("Quadrimestral"),
               QStringLiteral("Semestral"), QStringLiteral("Anual")},
              {QStringLiteral("D"), QStringLiteral("S"), QStringLiteral("Q"), QStringLiteral("M"), QStringLiteral("2"),
               QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("A")}));
    TZEditorColuna data;
    data.tipo = TZEditorColuna::ecData;
    gdCTAXFIL->DefineEditorColuna(QStringLiteral("DATA_INICIAL"), data);
    gdCTAXFIL->OnCalcCellColors = [](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        if (campo == QLatin1String("CODFIL")) {
            a.fundo = QColor(255, 255, 225);
            a.texto = Qt::black;
        }
    };
}

void TfrmPlanoCtas::Conecta()
{
    connect(btRateio, &QToolButton::clicked, this, &TfrmPlanoCtas::btRateioClick);
    connect(btRateioUnidade, &QToolButton::clicked, this, &TfrmPlanoCtas::btRateioUnidadeClick);
    connect(bt_Cancela, &QToolButton::clicked, this, &TfrmPlanoCtas::bt_CancelaClick);
    connect(bt_Ok, &QToolButton::clicked, this, [this] { bt_OkClick(); });
    connect(btContrai, &QToolButton::clicked, this, &TfrmPlanoCtas::btContraiClick);
    connect(btExpande, &QToolButton::clicked, this, &TfrmPlanoCtas::btExpandeClick);
    connect(bt_Busca, &QToolButton::clicked, this, &TfrmPlanoCtas::bt_BuscaClick);
    connect(btn_ORDECT, &QPushButton::clicked, this, &TfrmPlanoCtas::btn_ORDECTClick);
    connect(bt_IncluirCtas, &QToolButton::clicked, this, &TfrmPlanoCtas::bt_IncluirCtasClick);
    connect(bt_ExcluirCtas, &QToolButton::clicked, this, &TfrmPlanoCtas::bt_ExcluirCtasClick);
    connect(OrCrescente, &QAction::triggered, this, [this] { OrdenaContas(QLatin1Char('C')); });
    connect(OrDecrescente, &QAction::triggered, this, [this] { OrdenaContas(QLatin1Char('D')); });
    connect(btIncluiCTAXFIL, &QToolButton::clicked, this, &TfrmPlanoCtas::btIncluiCTAXFILClick);
    connect(btExcluiCTAXFIL, &QToolButton::clicked, this, &TfrmPlanoCtas::btExcluiCTAXFILClick);
    connect(miNovo, &QAction::triggered, this, &TfrmPlanoCtas::PopupNovo);
    connect(miRenomear, &QAction::triggered, this, &TfrmPlanoCtas::PopupRenomear);
    connect(miExcluir, &QAction::triggered, this, &TfrmPlanoCtas::PopupExcluir);
    connect(miExpandir, &QAction::triggered, this, &TfrmPlanoCtas::PopupExpandir);
    // m_noMouse is set before AbrePopup reads it, and the menu's actions use it later. A click on
    // empty space leaves it null, which makes "Novo" create a root group.
    connect(tv_Estrutura, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        m_noMouse = NoEm(p);
        AbrePopup();
        PopupMenu->popup(tv_Estrutura->viewport()->mapToGlobal(p));
    });
    connect(TimerExpand, &QTimer::timeout, this, [this] {
        if (m_noMouse)
            m_noMouse->setExpanded(true);
        tv_Estrutura->viewport()->update();
    });
    // The in-place naming of a group ends: Enter stores it, Esc leaves the node as it was.
    connect(tv_Estrutura->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint dica) {
                // Taken and cleared at once, so a second closeEditor for the same edit does
                // nothing.
                TNodePlCts* no = m_noEditado;
                m_noEditado = nullptr;
                if (!no)
                    return;
                // Qt's delegate gives this hint when Esc leaves the editor. A new group stays in
                // the tree, still without a key.
                if (dica == QAbstractItemDelegate::RevertModelCache) {
                    no->setText(0, m_textoAntesEdicao);
                    return;
                }
                // Stored once the editor is gone; a node the tree dropped meanwhile (a reload) is
                // not touched.
                QTimer::singleShot(0, this, [this, no] {
                    for (QTreeWidgetItemIterator it(tv_Estrutura); *it; ++it)
                        if (*it == no) {
                            tv_EstruturaEdited(no, no->text(0));
                            return;
                        }
                });
            });
    // SelecaoMudando can refuse the move; the lists then keep showing the former group.
    connect(tv_Estrutura, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_carregando && SelecaoMudando())
            MudaEstatus();
    });
    tv_Estrutura->AoArrastarSobre = [this](const QMimeData* d, const QPoint& p) { return ArrastaSobre(d, p); };
    tv_Estrutura->AoSoltar = [this](const QMimeData* d, const QPoint& p) { Solta(d, p); };
    tv_Estrutura->AoTerminarArrasto = [this] { TimerExpand->stop(); };
    tv_Estrutura->viewport()->installEventFilter(this);
    gd_Ctas->viewport()->installEventFilter(this);

    TZQuery* ctas = m_dm->qr_Ctas;
    // An empty m_seqGrupo rejects every row, so the list is empty unless a stored group is
    // selected. m_excluidas hides accounts already deleted in the database but still held by the
    // query; its entries have the form CODFIL|SEQUEN.
    ctas->OnFilterRecord = [this](TZQuery& q) {
        return !m_seqGrupo.isEmpty() && q.FieldByName(QStringLiteral("FILECT")).AsString() == m_filGrupo
               && q.FieldByName(QStringLiteral("SEQECT")).AsString() == m_seqGrupo
               && !m_excluidas.contains(q.FieldByName(QStringLiteral("CODFIL")).AsString() + QLatin1Char('|')
                                        + q.FieldByName(QStringLiteral("SEQUEN")).AsString());
    };
    connect(ctas, &TZQuery::ValorAlterado, this, &TfrmPlanoCtas::ValorConta);
    connect(m_dm->qr_CTAXFIL, &TZQuery::ValorAlterado, this, &TfrmPlanoCtas::ValorConfiguracao);
    for (TZQuery* q : {ctas, m_dm->qr_CTAXFIL}) {
        connect(q, &TZQuery::EstadoAlterado, this, &TfrmPlanoCtas::AtualizaBotoes);
        connect(q, &TZQuery::LinhaRemovida, this, &TfrmPlanoCtas::AtualizaBotoes);
    }
    // Without the test, loops that step through the accounts would filter the settings again for
    // each row.
    connect(ctas, &TZQuery::CursorMovido, this, [this] {
        if (!m_carregando && !m_aplicandoRegra)
            MostraConfiguracoesFilial();
    });
}

void TfrmPlanoCtas::FormCreate()
{
    // A failed save is told by the save itself (its own message, everything rolled back).
    for (TZQuery* q : {m_dm->qr_Ctas, m_dm->qr_CTAXFIL})
        q->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    m_dm->OrdemContas(QLatin1Char(' '));
    ConfiguraGradeContas();
    ConfiguraGradeConfiguracoes();
    m_dm->qr_Contrapartida->Close();
    m_dm->qr_Contrapartida->Open();
    // While the flag is up, selection changes are ignored and the window handles neither keys nor
    // closing. It has to come down even when loading throws, or the window would stay blocked.
    m_carregando = true;
    try {
        CarregaEstrutura();
    } catch (...) {
        m_carregando = false;
        throw;
    }
    m_carregando = false;
    se_ORDECT->setValue(0);
    cb_USOCTA->setCurrentIndex(0);
    // They stay locked until a selection passes through MudaEstatus, which enables them for a user
    // who may edit.
    se_ORDECT->setEnabled(false);
    cb_USOCTA->setEnabled(false);
}

// Without edit permission nothing can be dragged out of the tree, but the tree still receives
// drops; Solta and MoveGrupo test m_podeEditar before they change anything.
void TfrmPlanoCtas::FormShow()
{
    tv_Estrutura->setDragEnabled(m_podeEditar);
    tv_Estrutura->setDragDropMode(m_podeEditar ? QAbstractItemView::DragDrop : QAbstractItemView::DropOnly);
    gd_Ctas->Editing = m_podeEditar;
    gd_Ctas->ReadOnly = !m_podeEditar;
    gdCTAXFIL->Editing = m_podeEditar;
    gdCTAXFIL->ReadOnly = !m_podeEditar;
    gd_Ctas->AtualizaColunas();
    gdCTAXFIL->AtualizaColunas();
    AtualizaBotoes();
}

// Null when nothing is selected. The cast relies on the tree's items being TNodePlCts, as made by
// CriaNo.
TNodePlCts* TfrmPlanoCtas::Selecionado() const
{
    const QList<QTreeWidgetItem*> s = tv_Estrutura->selectedItems();
    return s.isEmpty() ? nullptr : static_cast<TNodePlCts*>(s.first());
}

TNodePlCts* TfrmPlanoCtas::NoEm(const QPoint& ponto) const
{
    return static_cast<TNodePlCts*>(tv_Estrutura->itemAt(ponto));
}

// Reads the groups, accounts and settings again. The selected group is remembered by key because
// clear() deletes the nodes; if it is no longer in the tree, nothing is selected and the account
// list is empty.
void TfrmPlanoCtas::CarregaEstrutura()
{
    // The former value is put back later instead of false, since FormCreate calls this with the
    // flag already up.
    const bool carregando = m_carregando;
    m_carregando = true;
    QString fil, seq;
    if (TNodePlCts* s = Selecionado()) {
        fil = s->CodFil();
        seq = s->Sequen();
    }
    m_dm->qr_Ctas->Close();
    // Dropped before the nodes are deleted, because the popup actions and the expansion timer
    // follow this pointer.
    m_noMouse = nullptr;
    tv_Estrutura->setUpdatesEnabled(false);
    {
        // With the signals blocked, clearing the tree and selecting the group again do not start
        // SelecaoMudando in the middle of the rebuild.
        const QSignalBlocker b(tv_Estrutura);
        tv_Estrutura->clear();
        GeraNode(nullptr, QString(), QString());
        if (!seq.isEmpty())
            for (QTreeWidgetItemIterator it(tv_Estrutura); *it; ++it) {
                auto* no = static_cast<TNodePlCts*>(*it);
                if (no->CodFil() == fil && no->Sequen() == seq) {
                    tv_Estrutura->setCurrentItem(no);
                    break;
                }
            }
    }
    tv_Estrutura->setUpdatesEnabled(true);
    // The accounts are read again next, so the deleted ones no longer need hiding.
    m_excluidas.clear();
    m_dm->AbreContas();
    m_dm->qr_Ctas->SetFiltered(true);
    m_carregando = carregando;
    MudaEstatus();
    m_dm->FiltraConfiguracoes(QString(), QString(), QString());
    m_dm->AbreConfiguracoes();
    gdCTAXFIL->SetDataSet(m_dm->qr_CTAXFIL);
    gdCTAXFIL->AtualizaColunas();
    MostraConfiguracoesFilial();
    AtualizaBotoes();
}

// Adds the groups below one parent and calls itself for each; empty keys ask for the roots, and a
// group without children ends the branch. Each node keeps its key, order and type, which the other
// methods read from it instead of asking the database.
void TfrmPlanoCtas::GeraNode(TNodePlCts* pai, const QString& fil, const QString& seq)
{
    for (const TGrupoPlano& g : m_dm->Grupos(fil, seq)) {
        TNodePlCts* no = tv_Estrutura->CriaNo(pai, g.titulo);
        no->setIcon(0, FiguraGrupo());
        no->setFlags(no->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        no->SetCodFil(g.codfil);
        no->SetSequen(g.sequen);
        no->OrdEct = g.ordect;
        no->SetTipoEct(g.usocta);
        GeraNode(no, g.codfil, g.sequen);
    }
}

// The selection may move only without pending account changes (the row being edited is
// posted first); otherwise it goes back where it was.
bool TfrmPlanoCtas::SelecaoMudando()
{
    TZQuery* q = m_dm->qr_Ctas;
    TNodePlCts* novo = Selecionado();
    const bool mesmo = novo && novo->CodFil() == m_filGrupo && novo->Sequen() == m_seqGrupo && !m_seqGrupo.isEmpty();
    if (mesmo)
        return false;
    // A failed Post gives no message of its own: a row still in edit makes ContasPendentes true,
    // and the refusal below tells the user.
    try {
        if (q->Active() && (q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert))
            q->Post();
    } catch (const std::exception&) {
    }
    if (ContasPendentes()) {
        MostraMensagem(S(kPendentes), kAviso, 2);
        // Blocked so that going back does not call this method again. When the former node is not
        // in the tree, the selection is cleared but the lists keep their group.
        const QSignalBlocker b(tv_Estrutura);
        for (QTreeWidgetItemIterator it(tv_Estrutura); *it; ++it) {
            auto* no = static_cast<TNodePlCts*>(*it);
            if (!m_seqGrupo.isEmpty() && no->CodFil() == m_filGrupo && no->Sequen() == m_seqGrupo) {
                tv_Estrutura->setCurrentItem(no);
                return false;
            }
        }
        tv_Estrutura->clearSelection();
        return false;
    }
    // No account change is pending here, so no moved account waits for its order and the count
    // starts again.
    m_contadorArrasto = 0;
    return true;
}

void TfrmPlanoCtas::Pinta(QWidget* w, bool editavel)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette(w).color(editavel ? QPalette::Base : QPalette::Button));
    w->setPalette(p);
}

// Makes the selected node the current group: its key drives the account filter, and buttons, order
// and type follow it. A node not stored yet has an empty key and counts as no group, so its list
// is empty and accounts cannot be added to it.
void TfrmPlanoCtas::MudaEstatus()
{
    TNodePlCts* no = Selecionado();
    m_filGrupo = no ? no->CodFil() : QString();
    m_seqGrupo = no ? no->Sequen() : QString();
    const bool grupo = !m_seqGrupo.isEmpty();
    gd_Ctas->ReadOnly = !(grupo && m_podeEditar);
    gd_Ctas->AtualizaColunas();
    Pinta(gd_Ctas, grupo);
    bt_IncluirCtas->setEnabled(grupo && m_podeEditar);
    bt_ExcluirCtas->setEnabled(grupo && m_podeEditar);
    bt_Ordem->setEnabled(grupo);
    se_ORDECT->setValue(no ? no->OrdEct : 0);
    cb_USOCTA->setCurrentIndex(IndiceTipoGrupo(no ? no->TipoEct() : QString()));
    se_ORDECT->setEnabled(m_podeEditar);
    cb_USOCTA->setEnabled(m_podeEditar);
    btn_ORDECT->setEnabled(m_podeEditar);
    if (m_dm->qr_Ctas->Active()) {
        // Applying the filter moves the cursor; with the flag up the settings are filtered once,
        // by the call at the end, for the row that stays current.
        m_aplicandoRegra = true;
        AplicaFiltroContas();
        m_aplicandoRegra = false;
        if (gd_Ctas->DataSet() != m_dm->qr_Ctas) {
            gd_Ctas->SetDataSet(m_dm->qr_Ctas);
            gd_Ctas->AtualizaColunas();
        }
        gd_Ctas->clearSelection();
        MostraConfiguracoesFilial();
    }
}

// The filter reads m_filGrupo, m_seqGrupo and m_excluidas, which change without the dataset
// knowing, so a list that is already filtered has to be told to filter again.
void TfrmPlanoCtas::AplicaFiltroContas()
{
    TZQuery* q = m_dm->qr_Ctas;
    if (q->Filtered())
        q->Refiltra();
    else
        q->SetFiltered(true);
    q->First();
}

// ------------------------------------------------------------------ popup

void TfrmPlanoCtas::AbrePopup()
{
    // Pending account changes switch off "Novo" and "Excluir", since both move the selection away
    // from the group being edited; renaming and expanding do not depend on them.
    const bool pendente = ContasPendentes();
    if (m_noMouse) {
        tv_Estrutura->setCurrentItem(m_noMouse);
        miExpandir->setEnabled(m_noMouse->childCount() > 0);
        miRenomear->setEnabled(m_podeEditar);
        miExcluir->setEnabled(!pendente && m_podeEditar);
        // A group without a key cannot be the parent of a new one.
        miNovo->setEnabled(!pendente && m_podeEditar && !m_noMouse->Sequen().isEmpty());
    } else {
        miExcluir->setEnabled(false);
        miExpandir->setEnabled(false);
        miRenomear->setEnabled(false);
        miNovo->setEnabled(m_podeEditar && !pendente);
    }
}

// Creates the node on screen only. It reaches the database when naming ends, through
// tv_EstruturaEdited and IncluiGrupo; until then its empty Sequen marks it as not stored.
void TfrmPlanoCtas::PopupNovo()
{
    TNodePlCts* pai = m_noMouse;
    if (pai)
        pai->setExpanded(true);
    TNodePlCts* no = tv_Estrutura->CriaNo(pai, QStringLiteral("Novo"));
    no->setIcon(0, FiguraForms(96, 16));
    no->setFlags(no->flags() | Qt::ItemIsEditable);
    tv_Estrutura->setCurrentItem(no);
    m_noEditado = no;
    m_textoAntesEdicao = no->text(0);
    tv_Estrutura->editItem(no, 0);
}

void TfrmPlanoCtas::PopupRenomear()
{
    TNodePlCts* no = Selecionado();
    if (!no)
        return;
    m_noEditado = no;
    // After a refused rename the node shows the typed title; the stored one finds the row.
    const QVariant gravado = no->data(0, kTituloGravado);
    m_textoAntesEdicao = gravado.isValid() ? gravado.toString() : no->text(0);
    tv_Estrutura->editItem(no, 0);
}

void TfrmPlanoCtas::PopupExcluir()
{
    if (!m_noMouse)
        return;
    if (MostraMensagem(S("Confirma a Exclusão da Conta?"), kConfirmacao, 3) == idYes)
        ExcluirNo(m_noMouse);
}

void TfrmPlanoCtas::PopupExpandir()
{
    if (m_noMouse)
        m_noMouse->setExpanded(true);
}

// The key decides, not the menu item used: "Renomear" on a group that was never stored becomes an
// insert.
void TfrmPlanoCtas::tv_EstruturaEdited(TNodePlCts* no, const QString& texto)
{
    if (no->Sequen().isEmpty())
        IncluiGrupo(no, texto);
    else
        RenomeiaGrupo(no, texto);
}

// Stores the node below its parent, or as a root when it has none. After a no the former text
// comes back and the node stays in the tree without a key.
void TfrmPlanoCtas::IncluiGrupo(TNodePlCts* no, const QString& texto)
{
    if (MostraMensagem(S("Confirma a inclusão deste item de estrutura de conta?"), kConfirmacao, 3) != idYes) {
        no->setText(0, m_textoAntesEdicao);
        return;
    }
    auto* pai = static_cast<TNodePlCts*>(no->parent());
    const QString filPai = pai ? pai->CodFil() : QString();
    const QString seqPai = pai ? pai->Sequen() : QString();
    try {
        QString sequen;
        int ordem = 0;
        m_dm->InsereGrupo(filPai, seqPai, texto, sequen, ordem);
        // The prefix of a root is built from its order: 3 and "Vendas" show as "3 - Vendas". Below
        // a parent the data module supplies it.
        const QString prefixo = pai ? m_dm->PrefixoGrupo(FilialAtual, sequen) : QStringLiteral("%1 - ").arg(ordem);
        no->setText(0, prefixo + texto);
        // The key must be on the node before MudaEstatus, which reads it to filter the accounts
        // and to enable their buttons.
        no->SetCodFil(FilialAtual);
        no->SetSequen(sequen);
        no->OrdEct = ordem;
        no->setIcon(0, FiguraGrupo());
        no->setFlags(no->flags() | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        m_filGrupo.clear();
        m_seqGrupo.clear();
        MudaEstatus();
    } catch (const std::exception& e) {
        // Refused by the database: the typed name stays on a node without key; naming it
        // again ("Renomear") stores it.
        const QString msg = QString::fromUtf8(e.what());
        if (!msg.isEmpty())
            MostraMensagem(msg, QStringLiteral("Erro"), 0);
    }
}

// The prefix is only for display and is taken off both titles before they go to the database. With
// the prefix "3 - ", typing "3 - Compras" over "3 - Vendas" renames "Vendas" to "Compras", and the
// node then shows "3 - Compras".
void TfrmPlanoCtas::RenomeiaGrupo(TNodePlCts* no, const QString& texto)
{
    if (MostraMensagem(S("Confirma alterar o nome deste item de estrutura de conta?"), kConfirmacao, 3) != idYes) {
        no->setText(0, m_textoAntesEdicao);
        return;
    }
    try {
        const QString prefixo = m_dm->PrefixoGrupo(no->CodFil(), no->Sequen());
        const QString novo = SemPrefixo(texto, prefixo);
        // The former title goes along as a check. False is taken as a structure changed meanwhile:
        // the old text comes back and the user is offered a reload.
        if (!m_dm->RenomeiaGrupo(no->CodFil(), no->Sequen(), novo, SemPrefixo(m_textoAntesEdicao, prefixo))) {
            no->setText(0, m_textoAntesEdicao);
            if (MostraMensagem(S(kEstruturaAlterada), kConfirmacao, 3) == idYes)
                CarregaEstrutura();
            return;
        }
        no->setText(0, prefixo + novo);
        // An invalid value removes the remembered title, so the next rename starts from the text
        // on the node.
        no->setData(0, kTituloGravado, QVariant());
        no->setIcon(0, FiguraGrupo());
        MudaEstatus();
    } catch (const std::exception& e) {
        // The typed title stays on screen; the next rename of the node stores it.
        no->setData(0, kTituloGravado, m_textoAntesEdicao);
        MostraMensagem(QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
    }
}

// A node without a key leaves the tree without touching the database. For a stored group the
// database comes first, and the node is deleted only if that succeeds.
void TfrmPlanoCtas::ExcluirNo(TNodePlCts* no)
{
    if (no->Sequen().isEmpty()) {
        // m_noMouse must not outlive the node it points to. Deleting a QTreeWidgetItem takes it
        // and its children out of the tree.
        if (m_noMouse == no)
            m_noMouse = nullptr;
        delete no;
        return;
    }
    if (MostraMensagem(S("Confirma a exclusão deste item de estrutura de conta?"), kConfirmacao, 3) != idYes)
        return;
    try {
        m_dm->ExcluiGrupo(no->CodFil(), no->Sequen());
        if (m_noMouse == no)
            m_noMouse = nullptr;
        delete no;
        m_filGrupo.clear();
        m_seqGrupo.clear();
        MudaEstatus();
    } catch (const std::exception& e) {
        const QString msg = QString::fromUtf8(e.what());
        // An error that names one of the group's constraints gets a message written for the user;
        // other errors are shown as they came.
        if (ErroNomeiaRestricao(msg, RestricoesGrupo()))
            MostraMensagem(S(kExcluiGrupoVinculado), kAviso, 1);
        else
            MostraMensagem(msg, QStringLiteral("Erro"), 0);
    }
}

// ------------------------------------------------------------------ dragging

bool TfrmPlanoCtas::ArrastaSobre(const QMimeData* dados, const QPoint& ponto)
{
    // Within 5 pixels of the top or 10 of the bottom each move event scrolls one step, so groups
    // out of view can be reached during a drag.
    QScrollBar* barra = tv_Estrutura->verticalScrollBar();
    if (ponto.y() <= 5)
        barra->setValue(barra->value() - barra->singleStep());
    else if (ponto.y() >= tv_Estrutura->viewport()->height() - 10)
        barra->setValue(barra->value() + barra->singleStep());
    // Stopped on each move and started again only over an accepted node, so a group opens when the
    // mouse rests, not when it passes by.
    TimerExpand->stop();
    const bool grupoDaArvore = dados->hasFormat(QString::fromLatin1(TTreeEstruturaPlCts::kMimeGrupo));
    TNodePlCts* no = NoEm(ponto);
    // Empty space takes only a group, which becomes a root there; accounts need a group to go to.
    if (!no) {
        m_noMouse = nullptr;
        return grupoDaArvore;
    }
    // A node without a key cannot receive anything, and a group cannot go below itself.
    if (no->Sequen().isEmpty() || (grupoDaArvore && Descendente(no, Selecionado()))) {
        m_noMouse = nullptr;
        return false;
    }
    m_noMouse = no;
    TimerExpand->start();
    return true;
}

void TfrmPlanoCtas::Solta(const QMimeData* dados, const QPoint& ponto)
{
    TNodePlCts* destino = NoEm(ponto);
    if (dados->hasFormat(QString::fromLatin1(TTreeEstruturaPlCts::kMimeLancamentos))) {
        MostraMensagem(S("Um registro financeiro não pode ser enviado\r\ndiretamente para uma estrutura de conta!"), kAviso, 1);
        return;
    }
    // This would move a group onto itself or accounts into the group they are already in.
    if (destino && destino == Selecionado())
        return;
    if (dados->hasFormat(QString::fromLatin1(TTreeEstruturaPlCts::kMimeGrupo))) {
        if (destino && (destino->Sequen().isEmpty() || Descendente(destino, Selecionado())))
            return;
        MoveGrupo(destino);
    } else if (dados->hasFormat(QString::fromLatin1(TTreeEstruturaPlCts::kMimeContas)) && destino
               && !destino->Sequen().isEmpty() && m_podeEditar) {
        MoveContas(destino);
    }
}

// A null destino makes the group a root. The parent shown in this window is sent too, and an
// answer of false is told as a structure changed meanwhile. The reload at the end deletes the
// nodes, so grupo, pai and destino must not be used after it.
void TfrmPlanoCtas::MoveGrupo(TNodePlCts* destino)
{
    TNodePlCts* grupo = Selecionado();
    // A group not stored yet has no key to move by.
    if (!grupo || grupo->Sequen().isEmpty() || !m_podeEditar)
        return;
    if (MostraMensagem(PerguntaMoverGrupo(grupo->text(0), destino ? destino->text(0) : QString()), kConfirmacao, 3) != idYes)
        return;
    auto* pai = static_cast<TNodePlCts*>(grupo->parent());
    try {
        if (!m_dm->MoveGrupo(grupo->CodFil(), grupo->Sequen(), pai ? pai->CodFil() : QString(),
                             pai ? pai->Sequen() : QString(), destino ? destino->CodFil() : QString(),
                             destino ? destino->Sequen() : QString()))
            MostraMensagem(S(kEstruturaAlterada), kConfirmacao, 3);
    } catch (const std::exception& e) {
        MostraMensagem(QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
    }
    // Moved or not, the tree is read again (another user's change shows as well).
    CarregaEstrutura();
}

// Changes the group key in the account rows only; the move stays pending until bt_OkClick.
void TfrmPlanoCtas::MoveContas(TNodePlCts* destino)
{
    TZQuery* q = m_dm->qr_Ctas;
    QList<int> linhas;
    for (const QModelIndex& i : gd_Ctas->selectionModel()->selectedRows())
        linhas << i.row();
    // When no row is selected as a whole, rows with selected cells are taken, each once.
    if (linhas.isEmpty() && gd_Ctas->selectionModel()->hasSelection())
        for (const QModelIndex& i : gd_Ctas->selectionModel()->selectedIndexes())
            if (!linhas.contains(i.row()))
                linhas << i.row();
    // All bookmarks are taken before the first change, because a moved row no longer matches the
    // group filter and row numbers may shift. SetRecNo counts from 1, the grid's rows from 0.
    QList<TZBookmark> marcas;
    for (int l : linhas) {
        q->SetRecNo(l + 1);
        marcas << q->GetBookmark();
    }
    m_aplicandoRegra = true;
    try {
        for (const TZBookmark& m : marcas) {
            if (!q->GotoBookmark(m))
                continue;
            // The count of moves not yet saved spreads the orders: if NovaOrdemConta answers 8 for
            // each of three accounts, the first drag gives them 8, 9 and 10.
            const int ordem = m_dm->NovaOrdemConta(destino->CodFil(), destino->Sequen()) + m_contadorArrasto;
            ++m_contadorArrasto;
            q->Edit();
            C(q, "FILECT").SetAsString(destino->CodFil());
            C(q, "SEQECT").SetAsString(destino->Sequen());
            C(q, "ORDCTA").SetAsInteger(ordem);
            C(q, "TITCTA").SetAsString(SemPrefixo(T(q, "TITCTA"), T(q, "NROCTA")));
            q->Post();
        }
    } catch (const std::exception& e) {
        MostraMensagem(QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
    }
    m_aplicandoRegra = false;
    gd_Ctas->clearSelection();
    AtualizaBotoes();
}

// ------------------------------------------------------------------ group data

void TfrmPlanoCtas::btn_ORDECTClick()
{
    TNodePlCts* no = Selecionado();
    if (!no || no->Sequen().isEmpty() || !m_podeEditar)
        return;
    const int ordem = se_ORDECT->value();
    if (ordem <= 0) {
        MostraMensagem(S(kOrdemInvalida), kAviso, 1);
        return;
    }
    const QString tipo = TipoGrupoDoIndice(cb_USOCTA->currentIndex());
    try {
        // Order and type are checked together; on a conflict both controls go back to the node's
        // values and nothing is written.
        if (m_dm->ContaOrdemOuTipo(no->CodFil(), no->Sequen(), ordem, tipo) > 0) {
            MostraMensagem(S(kOrdemOuTipoExiste), kAviso, 1);
            se_ORDECT->setValue(no->OrdEct);
            cb_USOCTA->setCurrentIndex(IndiceTipoGrupo(no->TipoEct()));
            return;
        }
        m_dm->GravaOrdemTipo(no->CodFil(), no->Sequen(), ordem, tipo);
        CarregaEstrutura();
        // Emptied and locked although the reload has selected the group again; the next change of
        // selection fills and enables them.
        se_ORDECT->setValue(0);
        cb_USOCTA->setCurrentIndex(0);
        se_ORDECT->setEnabled(false);
        cb_USOCTA->setEnabled(false);
    } catch (const std::exception& e) {
        MostraMensagem(QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
    }
}

void TfrmPlanoCtas::btExpandeClick()
{
    for (QTreeWidgetItemIterator it(tv_Estrutura); *it; ++it)
        if (!(*it)->isExpanded())
            (*it)->setExpanded(true);
}

void TfrmPlanoCtas::btContraiClick() { tv_Estrutura->collapseAll(); }

void TfrmPlanoCtas::bt_BuscaClick()
{
    // Confirmado must be read before the dialog is deleted. The picked row can be read afterwards,
    // since it stays in qr_DinCtas of the shared data module.
    auto* busca = new TfrmAchaConta(this, m_dm);
    ExibeDialogoPlano(*busca);
    const bool escolheu = busca->Confirmado;
    delete busca;
    TZQuery* r = m_dm->qr_DinCtas;
    if (!escolheu || !r->Active() || r->IsEmpty())
        return;
    const QString sequen = T(r, "SEQUEN");
    const QString titulo = m_dm->TituloGrupo(T(r, "FILECT"), T(r, "SEQECT"));
    // The node is found by the text on screen, so TituloGrupo must give exactly the title the tree
    // shows.
    for (QTreeWidgetItemIterator it(tv_Estrutura); *it; ++it)
        if ((*it)->text(0) == titulo) {
            tv_Estrutura->setCurrentItem(*it);
            // Comes after the selection, because the filter shows the account only once its group
            // is the current one.
            m_dm->qr_Ctas->Locate(QStringLiteral("SEQUEN"), sequen);
            return;
        }
}

// ------------------------------------------------------------------ accounts

bool TfrmPlanoCtas::ContasPendentes() const
{
    // A row still in edit or insert counts as pending too, not only the changes reported by
    // UpdatesPending.
    const TZQuery* q = m_dm->qr_Ctas;
    return q->Active() && (q->UpdatesPending() || q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert);
}

// Adds the branch settings. Saving, undoing and apportioning look at both lists, while changing
// the group looks at the accounts alone.
bool TfrmPlanoCtas::Pendente() const
{
    const TZQuery* c = m_dm->qr_CTAXFIL;
    return ContasPendentes()
           || (c->Active() && (c->UpdatesPending() || c->State() == TZDataSetState::dsEdit || c->State() == TZDataSetState::dsInsert));
}

// Runs on state changes and removed rows of both datasets and after changes made by code.
// bt_OkClick and the F12 key rely on the enabled state of bt_Ok as the sign that there is
// something to save.
void TfrmPlanoCtas::AtualizaBotoes()
{
    const bool pendente = Pendente();
    bt_Ok->setEnabled(pendente);
    bt_Cancela->setEnabled(pendente);
    btRateio->setEnabled(!pendente && m_podeEditar);
}

// Appends a pending row of type N and applicability B. The flag keeps ValorConta from applying
// rules to a half-filled row, and the group's key lets the row pass the filter. SEQUEN stays
// empty, which marks an account not stored yet and keeps its branch settings disabled.
void TfrmPlanoCtas::bt_IncluirCtasClick()
{
    if (m_seqGrupo.isEmpty() || !m_podeEditar)
        return;
    TZQuery* q = m_dm->qr_Ctas;
    m_aplicandoRegra = true;
    q->Append();
    C(q, "CODFIL").SetAsString(FilialAtual);
    C(q, "FILECT").SetAsString(m_filGrupo);
    C(q, "SEQECT").SetAsString(m_seqGrupo);
    C(q, "TIPCTA").SetAsString(QStringLiteral("N"));
    C(q, "APLNUM").SetAsString(QStringLiteral("B"));
    m_aplicandoRegra = false;
    gd_Ctas->VaiParaCampo(QStringLiteral("TITCTA"));
    MostraConfiguracoesFilial();
    AtualizaBotoes();
}

// Three cases: a row being inserted is cancelled, a row never stored just leaves the list, and a
// stored account is deleted in the database at once, after two checks and a question.
void TfrmPlanoCtas::bt_ExcluirCtasClick()
{
    TZQuery* q = m_dm->qr_Ctas;
    if (!q->Active() || q->IsEmpty() || !m_podeEditar)
        return;
    if (q->State() == TZDataSetState::dsInsert) {
        q->Cancel();
        AtualizaBotoes();
        return;
    }
    const QString codfil = T(q, "CODFIL"), sequen = T(q, "SEQUEN"), tipcta = T(q, "TIPCTA");
    if (sequen.trimmed().isEmpty()) {
        // Not stored yet: it only leaves the list.
        m_aplicandoRegra = true;
        q->Delete();
        m_aplicandoRegra = false;
        AtualizaBotoes();
        return;
    }
    // Both checks come before the question, so the user learns the reason instead of confirming a
    // deletion that cannot be done.
    if (m_dm->ContaDoSistema(codfil, sequen, tipcta)) {
        MostraMensagem(S("Esta conta está sendo utilizada, portanto não pode ser excluída!\r\n"
                         "Verifique as contas cadastradas no configurador do sistema."),
                       kAviso, 1);
        return;
    }
    const QString usa = m_dm->ContaQueCorresponde(codfil, sequen, tipcta);
    if (!usa.isEmpty()) {
        MostraMensagem(S("Esta conta está sendo utilizada como conta a pagar/a receber correspondente pela conta \"")
                           + usa.trimmed() + S("\", portanto não pode ser excluída!"),
                       kAviso, 1);
        return;
    }
    if (MostraMensagem(S("Confirma a Exclusão da Conta?"), kConfirmacao, 3) != idYes)
        return;
    try {
        m_dm->ExcluiConta(codfil, sequen);
    } catch (const std::exception& e) {
        const QString msg = QString::fromUtf8(e.what());
        if (ErroNomeiaRestricao(msg, RestricoesConta()))
            MostraMensagem(S(kExcluiContaVinculada), kAviso, 1);
        else
            MostraMensagem(msg, QStringLiteral("Erro"), 0);
        return;
    }
    // The row leaves the list without a pending change of its own (it is gone already): the
    // filter hides it until the accounts are read again; the other pending changes stay.
    m_excluidas.insert(codfil + QLatin1Char('|') + sequen);
    // Filtering again puts the new entry of m_excluidas into effect and goes to the first row,
    // whose settings are then shown.
    m_aplicandoRegra = true;
    AplicaFiltroContas();
    m_aplicandoRegra = false;
    MostraConfiguracoesFilial();
    AtualizaBotoes();
}

// direcao is 'C' for ascending and 'D' for descending; FormCreate passes a blank for the initial
// order. The query must be opened again to change its order, which loses pending account changes,
// hence the question.
void TfrmPlanoCtas::OrdenaContas(QChar direcao)
{
    if (ContasPendentes()
        && MostraMensagem(S("Esta operação fará com que você perca os dados não salvos. Deseja continuar?"), kConfirmacao, 3) != idYes)
        return;
    TZQuery* q = m_dm->qr_Ctas;
    m_aplicandoRegra = true;
    q->CancelUpdates();
    q->Close();
    m_dm->OrdemContas(direcao);
    m_excluidas.clear();
    q->Open();
    q->SetFiltered(true);
    m_aplicandoRegra = false;
    m_filGrupo.clear();
    m_seqGrupo.clear();
    MudaEstatus();
    AtualizaBotoes();
}

namespace {
// Copies the fields the rules work on, so that a rule changes a plain structure and not the
// dataset.
TContaEditada LeConta(TZQuery* q)
{
    TContaEditada c;
    c.tipcta = T(q, "TIPCTA");
    c.aplnum = T(q, "APLNUM");
    c.usocta = T(q, "USOCTA");
    c.filnum = T(q, "FILNUM");
    c.filvin = T(q, "FILVIN");
    c.seqvin = T(q, "SEQVIN");
    c.tipvin = T(q, "TIPVIN");
    c.titvin = T(q, "TITVIN");
    return c;
}

// Writes only the fields that differ from the row, so a rule that changed nothing does not put the
// row in edit. Empty text is stored as null.
void EscreveConta(TZQuery* q, const TContaEditada& c)
{
    const QList<QPair<const char*, QString>> campos{{"TIPCTA", c.tipcta}, {"APLNUM", c.aplnum}, {"USOCTA", c.usocta},
                                                    {"FILNUM", c.filnum}, {"FILVIN", c.filvin}, {"SEQVIN", c.seqvin},
                                                    {"TIPVIN", c.tipvin}, {"TITVIN", c.titvin}};
    for (const auto& p : campos)
        if (T(q, p.first) != p.second) {
            if (q->State() == TZDataSetState::dsBrowse)
                q->Edit();
            C(q, p.first).SetValue(p.second.isEmpty() ? QVariant() : QVariant(p.second));
        }
}
} // namespace

// Runs after a cell of an account changes: copies the row, applies the rule of that field to the
// copy and writes the differences back. The flag stops those writes from calling this handler
// again. A field without a rule leaves the copy unchanged, so nothing is written.
void TfrmPlanoCtas::ValorConta(int, int coluna, const QVariant& anterior)
{
    if (m_aplicandoRegra || m_carregando)
        return;
    TZQuery* q = m_dm->qr_Ctas;
    const QString campo = q->Fields(coluna).FieldName().toUpper();
    m_aplicandoRegra = true;
    TContaEditada c = LeConta(q);
    TRespostaRegra r;
    try {
        if (campo == QLatin1String("TIPCTA"))
            r = RegraTipo(c);
        else if (campo == QLatin1String("APLNUM"))
            r = RegraAplicabilidade(c);
        else if (campo == QLatin1String("FILNUM"))
            r = RegraFilialNumeraria(c);
        else if (campo == QLatin1String("USOCTA")) {
            // The use is named by its text in the rule's message; a code missing from the list is
            // shown as the code.
            const int i = m_codigosUso.indexOf(c.usocta);
            r = RegraUso(c, anterior.toString(), m_dm->ContaDoSistema(T(q, "CODFIL"), T(q, "SEQUEN"), T(q, "TIPCTA")),
                         i >= 0 ? m_itensUso.at(i) : c.usocta);
        } else if (campo == QLatin1String("TITVIN")) {
            QString fil, seq, tip;
            // An empty or unknown title hands empty keys to the rule.
            if (!c.titvin.isEmpty() && m_dm->qr_Inter->Locate(QStringLiteral("TITCTA"), c.titvin)) {
                fil = T(m_dm->qr_Inter, "CODFIL");
                seq = T(m_dm->qr_Inter, "SEQUEN");
                tip = T(m_dm->qr_Inter, "TIPCTA");
            }
            r = RegraContaCorrespondente(c, fil, seq, tip, c.titvin);
        } else if (campo == QLatin1String("ORDCTA")) {
            // RegraOrdem changes the fields and shows its messages itself, so the common write and
            // message below are skipped.
            RegraOrdem(anterior);
            m_aplicandoRegra = false;
            AtualizaBotoes();
            return;
        }
        EscreveConta(q, c);
    } catch (const std::exception& e) {
        // An exception takes the place of the rule's answer and is shown the same way, as message
        // type 0.
        r.mensagem = QString::fromUtf8(e.what());
        r.tipo = 0;
    }
    m_aplicandoRegra = false;
    if (!r.mensagem.isEmpty())
        MostraMensagem(r.mensagem, kAviso, r.tipo);
    AtualizaBotoes();
}

// The order typed in a row: never empty, never the accepted order of another row of the group.
void TfrmPlanoCtas::RegraOrdem(const QVariant&)
{
    // OLDORDCTA holds the last accepted order of each row; a typed order is compared with those of
    // the other rows and, if refused, replaced by the row's own. With 1, 2 and 3 accepted, typing
    // 2 in the third row shows the message and brings back 3.
    TZQuery* q = m_dm->qr_Ctas;
    TZField& ordem = C(q, "ORDCTA");
    TZField& antiga = C(q, "OLDORDCTA");
    if (ordem.IsNull()) {
        MostraMensagem(QStringLiteral("Defina um valor para o campo ordem."), kAtencao, 1);
        ordem.SetValue(antiga.Value());
        gd_Ctas->VaiParaCampo(QStringLiteral("ORDCTA"));
        return;
    }
    // RecNo counts from 1, ValorLinha from 0.
    const int atual = q->RecNo() - 1;
    const int cOld = q->IndiceCampo(QStringLiteral("OLDORDCTA"));
    bool repetida = false;
    for (int i = 0, n = q->RecordCount(); i < n && !repetida; ++i)
        repetida = i != atual && !q->ValorLinha(i, cOld).isNull() && q->ValorLinha(i, cOld).toInt() == ordem.AsInteger();
    if (repetida) {
        MostraMensagem(S("Já existe uma conta com este número de ordem."), kAtencao, 1);
        ordem.SetValue(antiga.Value());
    }
    gd_Ctas->VaiParaCampo(QStringLiteral("ORDCTA"));
    // The accepted order becomes the value that later entries are compared with and fall back to.
    antiga.SetValue(ordem.Value());
}

// The rows of the list checked in order, stopping at the first failure.
bool TfrmPlanoCtas::VerificaContas()
{
    TZQuery* q = m_dm->qr_Ctas;
    TZQuery* cfg = m_dm->qr_CTAXFIL;
    // Keys of the accounts that have a settings row without a branch. The filter is lifted while
    // they are collected, since it shows only the settings of the current account. The lookup
    // below skips accounts without SEQUEN, which have no key for settings to refer to.
    QSet<QString> semFilial;
    {
        const int cFil = cfg->IndiceCampo(QStringLiteral("CODFIL"));
        const int cCta = cfg->IndiceCampo(QStringLiteral("FILCTA"));
        const int cSeq = cfg->IndiceCampo(QStringLiteral("SEQCTA"));
        cfg->SetFiltered(false);
        for (int i = 0, n = cfg->RecordCount(); i < n; ++i)
            if (cfg->ValorLinha(i, cFil).toString().trimmed().isEmpty())
                semFilial << cfg->ValorLinha(i, cCta).toString() + QLatin1Char('|') + cfg->ValorLinha(i, cSeq).toString();
        cfg->SetFiltered(true);
    }
    for (int i = 0, n = q->RecordCount(); i < n; ++i) {
        // The cursor moves along with the check, so on a failure the faulty row is current and
        // VaiParaCampo goes to the field on it.
        q->SetRecNo(i + 1);
        const QString titulo = T(q, "TITCTA");
        QString msg;
        QString campo = QStringLiteral("TITCTA");
        if (titulo.trimmed().isEmpty())
            msg = S("O título da conta não foi informado");
        else if (T(q, "USOCTA").isEmpty()) {
            msg = QStringLiteral("A conta ") + titulo + S(" não possui uso informado");
            campo = QStringLiteral("USOCTA");
        } else if (!T(q, "SEQUEN").trimmed().isEmpty() && semFilial.contains(T(q, "CODFIL") + QLatin1Char('|') + T(q, "SEQUEN")))
            msg = S("Filial não informada nas configurações por filial da conta ") + titulo + QStringLiteral(".");
        if (!msg.isEmpty()) {
            MostraMensagem(msg, kAviso, 1);
            gd_Ctas->VaiParaCampo(campo);
            return false;
        }
    }
    return true;
}

// Titles without their code prefix and the next orders of the group for the rows without one.
void TfrmPlanoCtas::GravaContas()
{
    // Runs inside the transaction of bt_OkClick, so an exception at any point undoes what was
    // already written to the database.
    TZQuery* q = m_dm->qr_Ctas;
    int proxima = 0;
    for (int i = 0, n = q->RecordCount(); i < n; ++i) {
        q->SetRecNo(i + 1);
        if (!T(q, "FILNUM").trimmed().isEmpty())
            m_dm->AlinhaResumoFinanceiro(T(q, "CODFIL"), T(q, "SEQUEN"), T(q, "TIPCTA"), T(q, "FILNUM"));
    }
    // A settings row still in edit is posted first, so that ApplyUpdates below writes it as well.
    if (m_dm->qr_CTAXFIL->State() != TZDataSetState::dsBrowse)
        m_dm->qr_CTAXFIL->Post();
    for (int i = 0, n = q->RecordCount(); i < n; ++i) {
        q->SetRecNo(i + 1);
        const QString titulo = SemPrefixo(T(q, "TITCTA"), T(q, "NROCTA"));
        const bool semOrdem = C(q, "ORDCTA").IsNull();
        // Rows already in their final form are skipped and get no pending change.
        if (titulo == T(q, "TITCTA") && !semOrdem)
            continue;
        q->Edit();
        C(q, "TITCTA").SetAsString(titulo);
        if (semOrdem) {
            // The data module is asked once and the rest is counted here, because the rows
            // numbered in this loop are not in the database yet: if it answers 12, three rows
            // without an order get 12, 13 and 14.
            proxima = proxima == 0 ? m_dm->NovaOrdemConta(m_filGrupo, m_seqGrupo) : proxima + 1;
            C(q, "ORDCTA").SetAsInteger(proxima);
        }
        q->Post();
    }
    // The accounts are written before the branch settings that refer to them.
    q->ApplyUpdates();
    m_dm->qr_CTAXFIL->ApplyUpdates();
}

// Posts the row, checks the list, then writes everything in one transaction; true only when all of
// it succeeded. A failure on the way leaves the edits pending.
bool TfrmPlanoCtas::bt_OkClick()
{
    if (!bt_Ok->isEnabled())
        return false;
    TZQuery* q = m_dm->qr_Ctas;
    // Takes the focus from a cell editor that may be open, before the state of the row is looked
    // at.
    setFocus();
    try {
        if (q->State() != TZDataSetState::dsBrowse)
            q->Post();
    } catch (const std::exception& e) {
        MostraMensagem(QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
        return false;
    }
    // Kept to come back to this account, because the check and the save move the cursor.
    const QString titulo = T(q, "TITCTA");
    if (!VerificaContas())
        return false;
    m_aplicandoRegra = true;
    try {
        TTransacaoEscopo t(ConexaoPadrao());
        GravaContas();
        t.Commit();
        // The datasets forget their pending changes only after the database has committed; done
        // earlier, a failed commit would leave nothing to save again.
        q->CommitUpdates();
        m_dm->qr_CTAXFIL->CommitUpdates();
        m_contadorArrasto = 0;
    } catch (const std::exception& e) {
        m_aplicandoRegra = false;
        MantemDepoisDeFalha(titulo);
        MostraMensagem(S("Erro na gravação. Dados serão recuperados desde a última gravação\r\n") + QString::fromUtf8(e.what()),
                       QStringLiteral("Erro"), 0);
        return false;
    }
    m_aplicandoRegra = false;
    ReabreDepoisDeGravar(titulo);
    return true;
}

// The transaction has rolled the database back; the typed accounts and branch settings stay
// on screen and pending, so that a save after the fault is removed writes them.
void TfrmPlanoCtas::MantemDepoisDeFalha(const QString& titulo)
{
    TZQuery* q = m_dm->qr_Ctas;
    m_aplicandoRegra = true;
    // Cancel ends only a row the failure left in edit; changes posted before it stay pending.
    for (TZQuery* d : {q, m_dm->qr_CTAXFIL})
        if (d->State() != TZDataSetState::dsBrowse)
            d->Cancel();
    m_aplicandoRegra = false;
    // GravaContas may already have taken the prefix off this title; it is then not found, and the
    // list goes to its first row.
    if (!q->Locate(QStringLiteral("TITCTA"), titulo))
        q->First();
    MostraConfiguracoesFilial();
    AtualizaBotoes();
}

// Reads everything again, so the rows show what the database now holds, including the keys of new
// accounts, which this window does not assign and which their branch settings need.
void TfrmPlanoCtas::ReabreDepoisDeGravar(const QString& titulo)
{
    TZQuery* q = m_dm->qr_Ctas;
    m_aplicandoRegra = true;
    q->CancelUpdates();
    m_excluidas.clear();
    m_dm->AbreContas();
    q->SetFiltered(true);
    m_dm->qr_CTAXFIL->CancelUpdates();
    m_dm->AbreConfiguracoes();
    m_dm->qr_Inter->Close();
    m_dm->qr_Inter->Open();
    m_dm->qr_Contrapartida->Close();
    m_dm->qr_Contrapartida->Open();
    ConfiguraGradeContas();
    m_aplicandoRegra = false;
    m_filGrupo.clear();
    m_seqGrupo.clear();
    MudaEstatus();
    q->Locate(QStringLiteral("TITCTA"), titulo);
    MostraConfiguracoesFilial();
    AtualizaBotoes();
}

// Drops the account and settings changes together. The row in edit is cancelled first, then
// CancelUpdates throws away the posted ones. An account deleted by bt_ExcluirCtasClick does not
// come back, since it has left the database already.
void TfrmPlanoCtas::bt_CancelaClick()
{
    if (Pendente() && MostraMensagem(QStringLiteral("Foram alterados dados. Deseja abandonar estas alterações?"), kAviso, 4) != idYes)
        return;
    m_aplicandoRegra = true;
    for (TZQuery* q : {m_dm->qr_Ctas, m_dm->qr_CTAXFIL}) {
        if (q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        q->CancelUpdates();
    }
    m_aplicandoRegra = false;
    m_contadorArrasto = 0;
    m_filGrupo.clear();
    m_seqGrupo.clear();
    MudaEstatus();
    AtualizaBotoes();
}

// ------------------------------------------------------------------ branch settings

void TfrmPlanoCtas::MostraConfiguracoesFilial()
{
    // Follows the current account. With an empty list or an account without a key the tab is
    // disabled and the settings are filtered by empty keys, so settings can be entered only once a
    // new account has been saved.
    TZQuery* q = m_dm->qr_Ctas;
    TZQuery* cfg = m_dm->qr_CTAXFIL;
    const bool conta = q->Active() && cfg->Active() && !q->IsEmpty() && !T(q, "CODFIL").isEmpty()
                       && !T(q, "SEQUEN").trimmed().isEmpty();
    pcInferior->setTabEnabled(pcInferior->indexOf(tsConfiguracoes), conta);
    tsConfiguracoes->setEnabled(conta);
    if (!conta) {
        m_dm->FiltraConfiguracoes(QString(), QString(), QString());
        return;
    }
    m_dm->FiltraConfiguracoes(T(q, "CODFIL"), T(q, "SEQUEN"), T(q, "TIPCTA"));
    gdCTAXFIL->clearSelection();
    // The opening balance applies to accounts of type N only. The fields' visibility is set before
    // the grid refreshes its columns.
    const bool numeraria = T(q, "TIPCTA") == QLatin1String("N");
    for (const char* c : {"DATA_INICIAL", "SALDO_INICIAL_A", "SALDO_INICIAL_R"})
        C(cfg, c).Visible = numeraria;
    gdCTAXFIL->AtualizaColunas();
}

// The tab is enabled only for a stored account, so there is a key to copy. The copied fields tie
// the new row to that account, and the user starts at the branch.
void TfrmPlanoCtas::btIncluiCTAXFILClick()
{
    TZQuery* q = m_dm->qr_Ctas;
    if (!m_podeEditar || !tsConfiguracoes->isEnabled())
        return;
    TZQuery* cfg = m_dm->qr_CTAXFIL;
    m_aplicandoRegra = true;
    cfg->Append();
    C(cfg, "FILCTA").SetAsString(T(q, "CODFIL"));
    C(cfg, "SEQCTA").SetAsString(T(q, "SEQUEN"));
    C(cfg, "TIPCTA").SetAsString(T(q, "TIPCTA"));
    m_aplicandoRegra = false;
    gdCTAXFIL->VaiParaCampo(QStringLiteral("CODFIL"));
    AtualizaBotoes();
}

void TfrmPlanoCtas::btExcluiCTAXFILClick()
{
    TZQuery* cfg = m_dm->qr_CTAXFIL;
    if (!m_podeEditar || !cfg->Active() || cfg->IsEmpty())
        return;
    // Stays pending like the other settings changes until bt_OkClick or bt_CancelaClick.
    cfg->Delete();
    AtualizaBotoes();
}

// A branch already in the account's settings is refused and the row's edit cancelled.
void TfrmPlanoCtas::ValorConfiguracao(int linha, int coluna, const QVariant&)
{
    TZQuery* cfg = m_dm->qr_CTAXFIL;
    // Comes before the early returns, because a change in any column has to enable saving and
    // undoing.
    AtualizaBotoes();
    if (m_aplicandoRegra || cfg->Fields(coluna).FieldName().toUpper() != QLatin1String("CODFIL"))
        return;
    // A blank branch is let through here; VerificaContas refuses it when saving.
    const QString filial = cfg->ValorLinha(linha, coluna).toString();
    if (filial.isEmpty())
        return;
    for (int i = 0, n = cfg->RecordCount(); i < n; ++i)
        if (i != linha && cfg->ValorLinha(i, coluna).toString() == filial) {
            MostraMensagem(QStringLiteral("Filial já informada !"), kAviso, 2);
            // Put off to the next turn of the event loop, so that the row is not cancelled inside
            // the signal of its own change.
            QTimer::singleShot(0, this, [this] {
                TZQuery* c = m_dm->qr_CTAXFIL;
                if (c->State() != TZDataSetState::dsBrowse)
                    c->Cancel();
                AtualizaBotoes();
            });
            return;
        }
}

// ------------------------------------------------------------------ apportionment

// Both apportionments are of the managerial account on the grid, with nothing pending.
bool TfrmPlanoCtas::PodeRatear()
{
    // An empty list gets the same answer as an account that is not of type G. The dialogs receive
    // only the account's key, so edits pending on screen would not reach them.
    TZQuery* q = m_dm->qr_Ctas;
    if (!q->Active() || q->IsEmpty() || T(q, "TIPCTA") != QLatin1String("G")) {
        MostraMensagem(S("Esta conta não é gerencial."), kAviso, 2);
        return false;
    }
    if (Pendente()) {
        MostraMensagem(S(kPendentesRateio), kAviso, 2);
        return false;
    }
    return true;
}

void TfrmPlanoCtas::btRateioClick()
{
    if (!PodeRatear())
        return;
    TZQuery* q = m_dm->qr_Ctas;
    TfrmRateioPlanoContas d(this, T(q, "CODFIL"), T(q, "SEQUEN"), T(q, "TIPCTA"));
    ExibeDialogoPlano(d);
}

void TfrmPlanoCtas::btRateioUnidadeClick()
{
    if (!PodeRatear())
        return;
    TZQuery* q = m_dm->qr_Ctas;
    TfrmRateioCtaxDctr d(this, T(q, "CODFIL"), T(q, "SEQUEN"), T(q, "TIPCTA"));
    ExibeDialogoPlano(d);
}

// ------------------------------------------------------------------ keys, closing, mouse

void TfrmPlanoCtas::keyPressEvent(QKeyEvent* e)
{
    if (m_carregando)
        return;
    QWidget* foco = QApplication::focusWidget();
    // The focus counts as being in a grid when it is the grid itself, a child of it or an editor
    // inside its viewport, two levels down.
    const bool editorDeGrade = foco && (qobject_cast<TZGrade*>(foco->parentWidget()) || qobject_cast<TZGrade*>(foco)
                                        || (foco->parentWidget() && qobject_cast<TZGrade*>(foco->parentWidget()->parentWidget())));
    switch (e->key()) {
    case Qt::Key_Escape:
        // With nothing pending Esc closes the window. Otherwise it undoes the changes, except from
        // inside a grid, where this window does nothing so that Esc on a cell does not offer to
        // drop all edits.
        if (!bt_Cancela->isEnabled())
            FechaForm(this);
        else if (!editorDeGrade)
            bt_CancelaClick();
        return;
    case Qt::Key_F12:
        if (bt_Ok->isEnabled())
            bt_OkClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Outside the grids Enter goes to the next control, like Tab.
        if (!editorDeGrade && !qobject_cast<TZGrade*>(foco)) {
            focusNextChild();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(e);
}

void TfrmPlanoCtas::closeEvent(QCloseEvent* e)
{
    // Closing destroys the window, which the load is still using.
    if (m_carregando) {
        e->ignore();
        return;
    }
    if (ContasPendentes()) {
        const int r = MostraMensagem(S("Foram alterados dados.Deseja gravar as alterações antes de sair da tela?"), kAviso, 4);
        if (r == idYes)
            bt_OkClick();
        else if (r == idNo) {
            m_aplicandoRegra = true;
            for (TZQuery* q : {m_dm->qr_Ctas, m_dm->qr_CTAXFIL}) {
                if (q->State() != TZDataSetState::dsBrowse)
                    q->Cancel();
                q->CancelUpdates();
            }
            m_aplicandoRegra = false;
            AtualizaBotoes();
        } else {
            // An answer other than yes or no keeps the window open with its changes.
            e->ignore();
            return;
        }
    }
    e->accept();
}

// Watches the viewports, where Qt delivers the mouse events of the views. On the tree it records
// the pressed node before the tree handles the press; on the grid it turns a move with the left
// button into a drag of the selected accounts.
bool TfrmPlanoCtas::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == tv_Estrutura->viewport() && e->type() == QEvent::MouseButtonPress)
        m_noMouse = NoEm(static_cast<QMouseEvent*>(e)->position().toPoint());
    if (alvo == gd_Ctas->viewport()) {
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            m_inicioArrasto = static_cast<QMouseEvent*>(e)->position().toPoint();
        else if (e->type() == QEvent::MouseMove && (static_cast<QMouseEvent*>(e)->buttons() & Qt::LeftButton) && m_podeEditar
                 && gd_Ctas->selectionModel()->hasSelection() && !m_seqGrupo.isEmpty()
                 && (static_cast<QMouseEvent*>(e)->position().toPoint() - m_inicioArrasto).manhattanLength() > 10) {
            // The drag starts when horizontal plus vertical distance exceeds 10 pixels: 6 across
            // and 5 down start it, 5 and 5 do not. Answering true afterwards keeps the grid from
            // using the same move to change its selection.
            auto* dados = new QMimeData;
            dados->setData(QString::fromLatin1(TTreeEstruturaPlCts::kMimeContas), QByteArray());
            auto* drag = new QDrag(gd_Ctas);
            drag->setMimeData(dados);
            drag->exec(Qt::MoveAction);
            return true;
        }
    }
    return QWidget::eventFilter(alvo, e);
}
