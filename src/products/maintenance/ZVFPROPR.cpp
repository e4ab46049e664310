/*
 * Runs a window in which own-production entries are typed into an editable grid over the data
 * module's query qr_Ppr. The constructor builds the controls, sets up the grid, wires the events
 * and restores the user's two sub-stock choices; the query is opened only at the first show, which
 * also checks the launch types and closes the window when they fail. A reference typed or picked
 * in the grid goes through the product search and comes back as a filled row. The query's
 * callbacks keep the buttons in step with the rows, and an application-wide event filter handles
 * F12, Esc and the grid's focus.
 */
#include "ZVFPROPR.h"

#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDPROPR.h"
#include "ZVFLCGRA.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesForm.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Registers the window during static initialisation, before main runs. The factory passes only the
// parent, so a window opened by this name gets its data module from CriaDmProducaoPropria.
static TRegistraJanela s_registro("frmProducaoPropria", [](QWidget* pai) -> QWidget* { return new TfrmProducaoPropria(pai); });

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
const QString kAviso = QStringLiteral("Aviso");

// Hands back the same pointer so that creation and naming fit in one expression. The names matter
// at run time: bt_OkClick is told by object name what triggered it.
template <class T>
T* Nomeia(T* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

QToolButton* BotaoDireita(QWidget* pai, const char* nome, const QString& texto, QStyle::StandardPixmap figura)
{
    auto* b = Nomeia(new QToolButton(pai), nome);
    b->setText(texto);
    b->setIcon(pai->style()->standardIcon(figura));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    // Without focus of its own, a click leaves the grid's current cell and the keyboard focus
    // where they were, which the replicate action depends on to know its column.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The section is per user: the alias CAIXA gives "CAIXA_ZVFPROPR", so users sharing one settings
// file keep separate choices.
QString SecaoIni() { return ApelidoUsuario + QStringLiteral("_ZVFPROPR"); }

// The list's item of a code; the code "0" when the code is not in the list.
void EscolheSubestoque(QComboBox* c, const QString& codigo)
{
    // The code is trimmed because findData compares whole values. If "0" is missing from the list
    // too, the index stays -1 and the combo shows no choice.
    int i = c->findData(codigo.trimmed());
    if (i < 0)
        i = c->findData(QStringLiteral("0"));
    c->setCurrentIndex(i);
}

// Names in both lists are in capitals, as the colour callback compares them with the capitalised
// field name. VIRTUAL is in neither list, so its cells keep their background.
const char* const kCamposAmarelos[] = {"QTDPRD", "REFPRO", "DATINI", "DATFIM"};
const char* const kCamposLeitura[] = {"DESMAT", "ESPMAT", "NOMDIV", "NOMSUB"};
} // namespace

// A module given by the caller is used as it is; otherwise one is created. The order of the calls
// below is fixed: the grid must exist before it is configured and wired, and before the event
// filter is installed, since the filter reads gd_Ppr for key and focus events of this window.
TfrmProducaoPropria::TfrmProducaoPropria(QWidget* pai, TdmProducaoPropria* dm)
    : QWidget(pai), m_dm(dm ? dm : CriaDmProducaoPropria())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmProducaoPropria"));
    setWindowTitle(S("Produção Própria"));
    MontaTela();
    ConfiguraGrade();
    LigaEventos();
    // The window sees its keys (F12, Esc) and the grid's entry before its controls do.
    qApp->installEventFilter(this);
    FormCreate();
}

// The query's callbacks capture this window, and the query belongs to the module, which is not
// deleted here. They are cleared before Close so that nothing can call into a window being
// destroyed.
TfrmProducaoPropria::~TfrmProducaoPropria()
{
    qApp->removeEventFilter(this);
    TZQuery* q = m_dm->qr_Ppr;
    q->AfterInsert = nullptr;
    q->AfterPost = nullptr;
    q->AfterDelete = nullptr;
    q->Close();
}

// ------------------------------------------------------------------ the screen

void TfrmProducaoPropria::MontaTela()
{
    resize(860, 480);
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(MontaBarra());
    principal->addWidget(MontaDadosPadrao());
    auto* corpo = new QHBoxLayout;
    gd_Ppr = Nomeia(new TZGrade(this), "gd_Ppr");
    corpo->addWidget(gd_Ppr, 1);
    corpo->addWidget(MontaBarraDireita());
    principal->addLayout(corpo, 1);
}

QWidget* TfrmProducaoPropria::MontaBarra()
{
    auto* barra = Nomeia(new QWidget(this), "pnBarra");
    auto* l = new QHBoxLayout(barra);
    l->setContentsMargins(0, 0, 0, 0);
    bt_Desfaz = Nomeia(new QPushButton(QStringLiteral("&Desfaz"), barra), "bt_Desfaz");
    // Keeps Enter from pressing this button when the window sits inside a dialog.
    bt_Desfaz->setAutoDefault(false);
    bt_Desfaz->setToolTip(S("Abandona as produções. Via teclado use Esc."));
    bt_Ok = Nomeia(new QToolButton(barra), "bt_Ok");
    bt_Ok->setText(QStringLiteral("O&K"));
    bt_Ok->setToolTip(S("Grava as produções. Via teclado use F12."));
    bt_Ok->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bt_Ok->setPopupMode(QToolButton::MenuButtonPopup);
    l->addStretch();
    l->addWidget(bt_Desfaz);
    l->addWidget(bt_Ok);
    MontaMenuOk();
    return barra;
}

// "Salva", "Salva e Imprime" > "Padrão" and the templates of the report folder's "PRODUCAO".
void TfrmProducaoPropria::MontaMenuOk()
{
    pm_Ok = Nomeia(new TRBPopupMenu(this), "pm_Ok");
    pm_Ok->RBIniVar = QStringLiteral("PRODUCAO");
    // The key on the left is the object name given below to the "Salva e Imprime" submenu action;
    // the two must stay equal.
    pm_Ok->RBList = {QStringLiteral("mi_SalvaImprime=\\PRODUCAO\\")};
    mi_Salva = Nomeia(pm_Ok->addAction(QStringLiteral("Salva")), "mi_Salva");
    auto* imprime = Nomeia(new QMenu(QStringLiteral("Salva e Imprime"), pm_Ok), "mn_SalvaImprime");
    mi_SalvaImprime = Nomeia(pm_Ok->addMenu(imprime), "mi_SalvaImprime");
    mi_SalvaImprimePadrao = Nomeia(imprime->addAction(S("Padrão")), "mi_SalvaImprimePadrao");
    bt_Ok->setMenu(pm_Ok);
}

QWidget* TfrmProducaoPropria::MontaDadosPadrao()
{
    auto* grupo = Nomeia(new QGroupBox(S("Dados padrão"), this), "gb_DadosPadrao");
    auto* l = new QHBoxLayout(grupo);
    cb_EstOri = Nomeia(new QComboBox(grupo), "cb_EstOri");
    cb_EstDes = Nomeia(new QComboBox(grupo), "cb_EstDes");
    l->addWidget(new QLabel(QStringLiteral("Estoque de insumos:"), grupo));
    l->addWidget(cb_EstOri, 1);
    l->addWidget(new QLabel(S("Estoque de produtos próprios:"), grupo));
    l->addWidget(cb_EstDes, 1);
    return grupo;
}

QWidget* TfrmProducaoPropria::MontaBarraDireita()
{
    auto* barra = Nomeia(new QWidget(this), "pnBarraDireita");
    auto* l = new QVBoxLayout(barra);
    l->setContentsMargins(0, 0, 0, 0);
    bt_IncluiItem = BotaoDireita(barra, "bt_IncluiItem", QStringLiteral("Inclui"), QStyle::SP_FileIcon);
    bt_ExcluiItem = BotaoDireita(barra, "bt_ExcluiItem", QStringLiteral("Exclui"), QStyle::SP_TrashIcon);
    bt_Replicar = BotaoDireita(barra, "bt_Replicar", QStringLiteral("Replicar"), QStyle::SP_ArrowDown);
    pm_Replicar = Nomeia(new QMenu(bt_Replicar), "pm_Replicar");
    mi_ReplicarParaTodos = Nomeia(pm_Replicar->addAction(QStringLiteral("Replicar para todos")), "mi_ReplicarParaTodos");
    mi_ReplicarParaMarcados = Nomeia(pm_Replicar->addAction(QStringLiteral("Replicar para marcados")), "mi_ReplicarParaMarcados");
    bt_Replicar->setMenu(pm_Replicar);
    bt_Replicar->setPopupMode(QToolButton::MenuButtonPopup);
    l->addWidget(bt_IncluiItem);
    l->addWidget(bt_ExcluiItem);
    l->addWidget(bt_Replicar);
    l->addStretch();
    return barra;
}

void TfrmProducaoPropria::ConfiguraGrade()
{
    // Each entry is field, width, title and a flag, separated by tabs. The flag is T for the
    // columns in kCamposLeitura and F for those the user fills in; "~" splits a title over two
    // header lines.
    gd_Ppr->SetSelected({S("VIRTUAL\t8\tReplicar\tF"), S("REFPRO\t20\tReferência\tF"), S("QTDPRD\t14\tQuantidade\tF"),
                         S("DATINI\t12\tInício da~Produção\tF"), S("DATFIM\t12\tFinal da~Produção\tF"),
                         S("DESMAT\t30\tDescrição\tT"), S("ESPMAT\t30\tEspecificação\tT"), S("NOMDIV\t14\tDivisão\tT"),
                         S("NOMSUB\t14\tSub-Divisão\tT")});
    gd_Ppr->AllowInsert = true;
    gd_Ppr->AllowDelete = true;
    gd_Ppr->SetDataSet(m_dm->qr_Ppr);
    gd_Ppr->DefineColunaMarca(QStringLiteral("VIRTUAL"));
    TZEditorColuna referencia;
    referencia.tipo = TZEditorColuna::ecReticencias;
    // The ellipsis button searches with an empty reference, whatever the cell holds, while a typed
    // reference is handled by cd_RefproExit.
    referencia.aoClicar = [this](TZGrade&) { cd_RefproCustomDlg(); };
    gd_Ppr->DefineEditorColuna(QStringLiteral("REFPRO"), referencia);
    TZEditorColuna quantidade;
    quantidade.tipo = TZEditorColuna::ecNumero;
    quantidade.decimais = 4;
    gd_Ppr->DefineEditorColuna(QStringLiteral("QTDPRD"), quantidade);
    // gd_PprCalcCellColors: what is read on the button face, what is typed in tool-tip
    // yellow, black text.
    gd_Ppr->OnCalcCellColors = [](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        const QString c = campo.toUpper();
        for (const char* f : kCamposLeitura)
            if (c == QLatin1String(f))
                a.fundo = QApplication::palette().color(QPalette::Button);
        for (const char* f : kCamposAmarelos)
            if (c == QLatin1String(f))
                a.fundo = QApplication::palette().color(QPalette::ToolTipBase);
        a.texto = Qt::black;
    };
}

// Runs after ConfiguraGrade because it connects to the selection model and the data model the grid
// has at that moment; a model set later would not be heard.
void TfrmProducaoPropria::LigaEventos()
{
    connect(bt_IncluiItem, &QToolButton::clicked, this, [this] { bt_IncluiItemClick(); });
    connect(bt_ExcluiItem, &QToolButton::clicked, this, [this] { bt_ExcluiItemClick(); });
    connect(bt_Desfaz, &QPushButton::clicked, this, [this] { bt_DesfazClick(); });
    connect(bt_Ok, &QToolButton::clicked, this, [this] { bt_OkClick(QStringLiteral("bt_Ok")); });
    connect(mi_Salva, &QAction::triggered, this, [this] { bt_OkClick(mi_Salva->objectName()); });
    connect(mi_SalvaImprimePadrao, &QAction::triggered, this, [this] {
        // The template path is settled before bt_OkClick runs: cleared for the standard print, and
        // set to the chosen file for an entry that comes from the report folder.
        m_modeloImpressao.clear();
        bt_OkClick(mi_SalvaImprimePadrao->objectName());
    });
    pm_Ok->OnRBEventItem = [this](QAction* item) {
        m_modeloImpressao = pm_Ok->CaminhoEscolhido();
        bt_OkClick(item ? item->objectName() : QString());
    };
    // A plain click on the button does the same as "para marcados"; only the menu can ask for all
    // rows.
    connect(bt_Replicar, &QToolButton::clicked, this, [this] { bt_ReplicarClick(false); });
    connect(mi_ReplicarParaTodos, &QAction::triggered, this, [this] { bt_ReplicarClick(true); });
    connect(mi_ReplicarParaMarcados, &QAction::triggered, this, [this] { bt_ReplicarClick(false); });
    connect(pm_Replicar, &QMenu::aboutToShow, this, [this] { pm_ReplicarPopup(); });
    connect(gd_Ppr->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { pm_ReplicarPopup(); });
    // cd_RefproExit: a reference typed in the grid.
    connect(gd_Ppr->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int campo) {
        if (m_dm->qr_Ppr->Fields(campo).FieldName().compare(QLatin1String("REFPRO"), Qt::CaseInsensitive) == 0)
            cd_RefproExit();
    });
    TZQuery* q = m_dm->qr_Ppr;
    q->AfterInsert = [this](TZQuery&) { AtualizaBotoes(); };
    q->AfterPost = [this](TZQuery&) { AposPost(); };
    q->AfterDelete = [this](TZQuery&) { AtualizaBotoes(); };
}

// The sub-stock lists, the settings of the user, nothing chosen for O&K.
void TfrmProducaoPropria::FormCreate()
{
    PreencheComboDominio(cb_EstOri, 68);
    PreencheComboDominio(cb_EstDes, 68);
    LeIni();
    m_modoConfirmacao = 0;
    MostraImagemOk(50);
    for (QComboBox* c : {cb_EstOri, cb_EstDes})
        if (c->currentIndex() < 0)
            EscolheSubestoque(c, QStringLiteral("0"));
    bt_Replicar->setEnabled(false);
}

void TfrmProducaoPropria::LeIni()
{
    const TIniFile ini(ObtemArquivoIni());
    EscolheSubestoque(cb_EstOri, ini.ReadString(SecaoIni(), QStringLiteral("EstOri"), QStringLiteral("0")));
    EscolheSubestoque(cb_EstDes, ini.ReadString(SecaoIni(), QStringLiteral("EstDes"), QStringLiteral("0")));
}

void TfrmProducaoPropria::GravaIni()
{
    TIniFile ini(ObtemArquivoIni());
    ini.WriteString(SecaoIni(), QStringLiteral("EstOri"), cb_EstOri->currentData().toString());
    ini.WriteString(SecaoIni(), QStringLiteral("EstDes"), cb_EstDes->currentData().toString());
}

void TfrmProducaoPropria::MostraImagemOk(int imagem)
{
    m_imagemOk = imagem;
    bt_Ok->setIcon(FiguraForms(imagem, 16));
}

// ------------------------------------------------------------------ showing and closing

void TfrmProducaoPropria::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Qt sends a show event each time the window reappears, for instance after being hidden. The
    // flag limits the opening of the query to the first, so typed rows are not lost.
    if (m_mostrado)
        return;
    m_mostrado = true;
    IniciaProducao();
}

// The buttons start disabled because no row exists yet. The query is opened before the columns are
// refreshed and before the replicate button is judged, as that last step looks up the current
// column's field in the open query.
void TfrmProducaoPropria::IniciaProducao()
{
    bt_Desfaz->setEnabled(false);
    bt_Ok->setEnabled(false);
    if (m_modoConfirmacao == 0)
        MostraImagemOk(50);
    m_dm->AbreProducao();
    gd_Ppr->AtualizaColunas();
    pm_ReplicarPopup();
    if (!ValidaTiposLancamento()) {
        // Closed once the show is over.
        QTimer::singleShot(0, this, [this] { FechaForm(this); });
    }
}

void TfrmProducaoPropria::closeEvent(QCloseEvent* e)
{
    // The sub-stock choices are saved at each close, whether or not any production was recorded.
    GravaIni();
    QWidget::closeEvent(e);
}

bool TfrmProducaoPropria::ValidaTiposLancamento()
{
    // An empty text means the launch types suit the current branch; any other text is the message
    // for the user, and the false result makes IniciaProducao close the window.
    const QString falha = VerificaTiposLancamento(m_dm->LeTiposLancamento(), FilialAtual);
    if (falha.isEmpty())
        return true;
    MostraMensagem(falha, kAviso, 1);
    return false;
}

// ------------------------------------------------------------------ keys

bool TfrmProducaoPropria::eventFilter(QObject* alvo, QEvent* ev)
{
    const QEvent::Type tipo = ev->type();
    if (tipo != QEvent::KeyPress && tipo != QEvent::ShortcutOverride && tipo != QEvent::FocusIn)
        return QWidget::eventFilter(alvo, ev);
    auto* w = qobject_cast<QWidget*>(alvo);
    if (!w || (w != this && !isAncestorOf(w)))
        return QWidget::eventFilter(alvo, ev);
    if (tipo == QEvent::FocusIn) {
        if (w == gd_Ppr)
            gd_PprEnter();
        return QWidget::eventFilter(alvo, ev);
    }
    auto* k = static_cast<QKeyEvent*>(ev);
    // The test is for widgets inside the viewport, which are the open editors; the grid itself
    // does not count, so Esc on a cell that is not being edited reaches the window.
    const int tecla = k->key();
    // An open cell editor keeps its Esc (the cell's own undo).
    const bool editorCelula = gd_Ppr->viewport()->isAncestorOf(w);
    // Any modifier disqualifies the key: Shift+Esc or Ctrl+F12 goes on to its normal receiver.
    const bool daJanela = k->modifiers() == Qt::NoModifier
                          && (tecla == Qt::Key_F12 || (tecla == Qt::Key_Escape && !editorCelula));
    if (!daJanela)
        return QWidget::eventFilter(alvo, ev);
    // Qt asks with ShortcutOverride before it tries shortcuts. Accepting it makes the key arrive
    // as an ordinary KeyPress, which then comes through here a second time and reaches
    // FormKeyDown.
    if (tipo == QEvent::ShortcutOverride) {
        // The window's keys are not shortcuts of the main window.
        ev->accept();
        return true;
    }
    return FormKeyDown(tecla, alvo);
}

// Expects F12 or Esc, the two keys the filter lets through, and treats whatever is not F12 as Esc.
// It returns true even when O&K is disabled, so the key never reaches the control. Esc undoes
// while there are rows and closes the window when there are none.
bool TfrmProducaoPropria::FormKeyDown(int tecla, QObject* alvo)
{
    if (tecla == Qt::Key_F12) {
        auto* w = qobject_cast<QWidget*>(alvo);
        // What received the key: the grid for its cell editors too.
        const QString origem = w && (w == gd_Ppr || gd_Ppr->isAncestorOf(w)) ? gd_Ppr->objectName()
                                                                              : (w ? w->objectName() : QString());
        if (bt_Ok->isEnabled())
            bt_OkClick(origem);
        return true;
    }
    if (bt_Desfaz->isEnabled())
        bt_DesfazClick();
    else
        FechaForm(this);
    return true;
}

void TfrmProducaoPropria::LimpaControleAtivo()
{
    // The cell being typed goes into its row as the focus leaves it.
    if (QWidget* foco = QApplication::focusWidget(); foco && (foco == this || isAncestorOf(foco)))
        foco->clearFocus();
}

// ------------------------------------------------------------------ rows

void TfrmProducaoPropria::bt_IncluiItemClick()
{
    TZQuery* q = m_dm->qr_Ppr;
    if (!q->Active())
        return;
    q->Append();
    // The focus event leads to gd_PprEnter, whose test for browse state keeps it from appending
    // another row on top of this one.
    gd_Ppr->setFocus();
}

void TfrmProducaoPropria::bt_ExcluiItemClick()
{
    TZQuery* q = m_dm->qr_Ppr;
    if (!q->Active() || q->IsEmpty())
        return;
    q->Delete();
    AtualizaBotoes();
}

// Entering an empty grid opens a first row to type in. A row already being inserted or edited is
// left as it is.
void TfrmProducaoPropria::gd_PprEnter()
{
    TZQuery* q = m_dm->qr_Ppr;
    if (q->Active() && q->IsEmpty() && q->State() == TZDataSetState::dsBrowse)
        q->Append();
}

void TfrmProducaoPropria::AtualizaBotoes()
{
    const TZQuery* q = m_dm->qr_Ppr;
    const bool linhas = q->Active() && q->RecordCount() > 0;
    bt_Desfaz->setEnabled(linhas);
    bt_Ok->setEnabled(linhas);
}

// qr_PprAfterPost: a row left with neither reference nor quantity goes.
void TfrmProducaoPropria::AposPost()
{
    TZQuery* q = m_dm->qr_Ppr;
    const bool semReferencia = q->FieldByName(QStringLiteral("REFPRO")).AsString().trimmed().isEmpty();
    // A quantity of 0 is not null, so a row with no reference and quantity 0 stays; only one never
    // given a quantity is removed.
    const bool semQuantidade = q->FieldByName(QStringLiteral("QTDPRD")).IsNull();
    if (semReferencia && semQuantidade)
        q->Delete();
    AtualizaBotoes();
}

void TfrmProducaoPropria::cd_RefproCustomDlg() { BuscaProduto(QString()); }

void TfrmProducaoPropria::cd_RefproExit()
{
    TZQuery* q = m_dm->qr_Ppr;
    const QString referencia = q->FieldByName(QStringLiteral("REFPRO")).AsString();
    // Filling the row changes REFPRO itself, and m_buscando stops that change from starting
    // another search. An emptied reference is not searched either.
    if (m_buscando || referencia.trimmed().isEmpty())
        return;
    // The cell's change may find the row already back in browse state, and the product's fields
    // can only be written to a row in edit.
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
    BuscaProduto(referencia);
}

bool TfrmProducaoPropria::BuscaProduto(const QString& referencia)
{
    // The former value is restored rather than false, so a nested call does not lift the guard of
    // the outer one. The scope guard does this on the early return and on an exception too.
    const bool buscava = m_buscando;
    m_buscando = true;
    const auto volta = qScopeGuard([this, buscava] { m_buscando = buscava; });
    QString ref = referencia;
    TfrmAchaGra* busca = CriaFrmAchaGra();
    // When no item is chosen the method leaves here, before a row is appended or a field is
    // written.
    if (!busca->LocalizaGrade(ref, QString(), false, true))
        return false;
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    busca->ObtemChaveGrade(ref, filmat, codmat, codcor, codtam);
    TZQuery* q = m_dm->qr_Ppr;
    if (q->IsEmpty())
        q->Append();
    m_dm->PreencheProduto(ref, filmat, codmat, codcor, codtam);
    return true;
}

// ------------------------------------------------------------------ replicate

void TfrmProducaoPropria::pm_ReplicarPopup()
{
    TZQuery* q = m_dm->qr_Ppr;
    const QString campo = gd_Ppr->CampoSelecionado().toUpper();
    const TZField* f = q->Active() ? q->FindField(campo) : nullptr;
    const bool pode = f && !f->ReadOnly && (campo == QLatin1String("DATINI") || campo == QLatin1String("DATFIM"));
    bt_Replicar->setEnabled(pode);
    QString titulo;
    for (const TZColunaGrade& c : gd_Ppr->Colunas())
        if (c.campo.compare(campo, Qt::CaseInsensitive) == 0)
            titulo = QString(c.titulo).replace(QLatin1Char('~'), QLatin1Char(' '));
    mi_ReplicarParaTodos->setText(S("Replicar '") + titulo + S("' para todos"));
    mi_ReplicarParaMarcados->setText(S("Replicar '") + titulo + S("' para marcados"));
}

void TfrmProducaoPropria::bt_ReplicarClick(bool todos)
{
    TZQuery* q = m_dm->qr_Ppr;
    const QString campo = gd_Ppr->CampoSelecionado();
    if (!bt_Replicar->isEnabled() || !q->Active() || q->IsEmpty() || campo.isEmpty())
        return;
    // Settles the row being edited, so that the value read below is the one in the row and the
    // walk can move off it.
    q->CheckBrowseMode();
    TZField& f = q->FieldByName(campo);
    const int t = f.DataType();
    if (!(t == QMetaType::QString || t == QMetaType::Bool || f.Numerico() || f.EhData())) {
        MostraMensagem(QStringLiteral("Este tipo de dado não pode ser replicado"), kAviso, 1);
        return;
    }
    // The value is copied before the walk because f follows the current row. With three rows
    // marked T, blank and T, the marked variant writes to the first and third, the other to all
    // three.
    const QVariant valor = f.Value();
    const TZBookmark marca = q->GetBookmark();
    q->DisableControls();
    {
        const auto habilita = qScopeGuard([q] { q->EnableControls(); });
        for (q->First(); !q->Eof(); q->Next()) {
            if (!todos && q->FieldByName(QStringLiteral("VIRTUAL")).AsString() != QLatin1String("T"))
                continue;
            q->Edit();
            f.SetValue(valor);
            q->Post();
        }
        // Returns to the starting row while the controls are still disabled; the guard enables
        // them when the block ends, so the grid does not scroll through the walk.
        if (!marca.Vazio())
            q->GotoBookmark(marca);
    }
    gd_Ppr->viewport()->update();
    gd_Ppr->setFocus();
}
