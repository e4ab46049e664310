/*
 * Builds the window that finds current-account entries and moves it between two states, filters
 * open or list open. Construction lays out the widgets and connects their events, and the combos
 * are filled on first show. A search turns the widgets into a criteria record, has it checked and
 * lets the data module run it; PreparaEdicao then sets up the open list before DefineEstado swaps
 * which half of the window is enabled. Rows live in the module's queries, whose callbacks point
 * into this window and are removed in the destructor.
 */
#include "ZVFALACCC.h"

#include "ZVCGrade.h"
#include "ZVDALACCC.h"
#include "ZVDDOMIN.h"
#include "ZVFLCPAR.h"
#include "ZVFLOGCC.h"
#include "ZVFVisLctos.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUTelaControles.h"
#include "ZVUUsuarios.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

// The factory passes no data module, so a window created by name falls back to CriaDmAlaCcc() in
// the constructor.
static TRegistraJanela s_registro("frmAlaCcc", [](QWidget* pai) -> QWidget* { return new TfrmAlaCcc(pai); });

namespace {

// Domain numbers given to PreencheComboDominio in showEvent for the branch, user and account type
// combos.
constexpr int DominioFiliais = 31;
constexpr int DominioUsuarios = 39;
constexpr int DominioTiposConta = 73;

// One filter: its box (with the tag its fields carry) in a group of its own.
QCheckBox* Caixa(QGroupBox* g, const char* nome, const QString& texto, int tag)
{
    // The "Tag" property ties a box to its fields: the click handler in LigaEventos hands the
    // box's tag and its parent to HabilitaControlesTag, so a field must carry the same number as
    // its box.
    auto* c = new QCheckBox(texto, g);
    c->setObjectName(QString::fromLatin1(nome));
    c->setProperty("Tag", tag);
    return c;
}

// T needs a constructor taking only the parent widget. The group owns the result, so callers keep
// a plain pointer and never delete it.
template <class T>
T* Campo(QGroupBox* g, const char* nome, int tag)
{
    auto* w = new T(g);
    w->setObjectName(QString::fromLatin1(nome));
    w->setProperty("Tag", tag);
    return w;
}

QDateEdit* Data(QGroupBox* g, const char* nome, int tag)
{
    auto* d = Campo<QDateEdit>(g, nome, tag);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Blank until a date is chosen.
    d->setSpecialValueText(QStringLiteral(" "));
    // QDateEdit shows the special value text only while the date equals the minimum, so the
    // minimum date stands for "empty" and DataPreenchida tests for it.
    d->setDate(d->minimumDate());
    PermiteDataEmBranco(d);
    return d;
}

// A field counts as empty in two ways: it still holds the minimum date, or its text is blank
// whatever date lies behind it.
bool DataPreenchida(const QDateEdit* d) { return d->date() != d->minimumDate() && !d->text().trimmed().isEmpty(); }

} // namespace

// m_dm has to be set before the body runs, because MontaTela already binds both grids to the
// module's queries. A module passed in is used as it is; only a null one makes the window ask for
// its own.
TfrmAlaCcc::TfrmAlaCcc(QWidget* pai, TdmAlaCcc* dm)
    : QWidget(pai)
    , m_dm(dm ? dm : CriaDmAlaCcc())
{
    setObjectName(QStringLiteral("frmAlaCcc"));
    setWindowTitle(QStringLiteral("Alteração de Lançamentos em Conta Corrente"));
    // close() ends in the destruction of the window, so a pointer to it must not be kept after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
}

TfrmAlaCcc::~TfrmAlaCcc()
{
    // The data module outlives the window: nothing of it may call back here.
    TZQuery* q = m_dm->qr_DinCcc;
    q->AfterScroll = nullptr;
    // PreparaEdicao installs this validator after a successful search, and its lambda captures the
    // window. Left in place, it would be called with a dead pointer on the next write to NOMCLI.
    if (TZField* f = q->FindField(QStringLiteral("NOMCLI")))
        f->OnValidate = nullptr;
    m_dm->qr_Log->AfterScroll = nullptr;
}

// ------------------------------------------------------------------ layout

void TfrmAlaCcc::MontaTela()
{
    // The order matters: MontaFiltros and MontaLista create the widgets, the two MontaGrade steps
    // bind the grids, and only then can the events be connected. LigaEventos walks the existing
    // children, so a widget created after it gets neither a connection nor the key filter.
    auto* raiz = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(MontaFiltros(), 1);
    auto* botoes = new QHBoxLayout;
    bt_Pesquisar = new QPushButton(QStringLiteral("&Pesquisar"), this);
    bt_Pesquisar->setObjectName(QStringLiteral("bt_Pesquisar"));
    bt_Pesquisar->setToolTip(QStringLiteral("Localizar lançamentos. Via teclado use F4."));
    bt_Cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    bt_Cancelar->setObjectName(QStringLiteral("bt_Cancelar"));
    bt_Cancelar->setToolTip(QStringLiteral("Cancelar as alterações. Via teclado use Esc."));
    botoes->addWidget(bt_Pesquisar);
    botoes->addWidget(bt_Cancelar);
    esquerda->addLayout(botoes);
    raiz->addLayout(esquerda);
    raiz->addWidget(MontaLista(), 1);
    MontaGrade();
    MontaGradeLog();
    LigaEventos();
    LigaGrade();
    resize(1200, 700);
}

QGroupBox* TfrmAlaCcc::MontaCliente()
{
    auto* g = new QGroupBox(QStringLiteral("Parceiro"));
    auto* l = new QGridLayout(g);
    ch_Cliente = Caixa(g, "ch_Cliente", QStringLiteral("Código"), 1);
    cb_FilCli = Campo<QComboBox>(g, "cb_FilCli", 1);
    cd_CodCli = Campo<QLineEdit>(g, "cd_CodCli", 1);
    // Six is also the width to which BuscaCliente and Criterios pad the code, so a typed code
    // never exceeds the padded form.
    cd_CodCli->setMaxLength(6);
    cd_CodCliBotao = Campo<QToolButton>(g, "cd_CodCliBotao", 1);
    cd_CodCliBotao->setText(QStringLiteral("..."));
    ed_NomCli = new QLineEdit(g);
    ed_NomCli->setObjectName(QStringLiteral("ed_NomCli"));
    ed_NomCli->setReadOnly(true);
    // The name is output only: BuscaCliente writes it, and without focus it is skipped when Enter
    // or Tab moves through the filters.
    ed_NomCli->setFocusPolicy(Qt::NoFocus);
    l->addWidget(ch_Cliente, 0, 0);
    l->addWidget(cb_FilCli, 0, 1);
    l->addWidget(cd_CodCli, 0, 2);
    l->addWidget(cd_CodCliBotao, 0, 3);
    l->addWidget(ed_NomCli, 1, 0, 1, 4);
    return g;
}

QWidget* TfrmAlaCcc::MontaFiltros()
{
    auto* painel = new QGroupBox(QStringLiteral("Condições de Busca"), this);
    pnFiltros = painel;
    pnFiltros->setObjectName(QStringLiteral("pnFiltros"));
    auto* l = new QVBoxLayout(painel);
    l->addWidget(MontaCliente());
    // Each filter sits in a group box of its own because the click handler passes the check box's
    // parent widget as the area in which fields are switched.
    const auto grupo = [&](const QString& titulo) {
        auto* g = new QGroupBox(titulo, painel);
        l->addWidget(g);
        return g;
    };
    QGroupBox* g = grupo(QStringLiteral("Período"));
    ch_Periodo = Caixa(g, "ch_Periodo", QString(), 2);
    dt_PerIni = Data(g, "dt_PerIni", 2);
    dt_PerFim = Data(g, "dt_PerFim", 2);
    auto* lp = new QGridLayout(g);
    lp->addWidget(ch_Periodo, 0, 0);
    lp->addWidget(new QLabel(QStringLiteral("De"), g), 0, 1);
    lp->addWidget(dt_PerIni, 0, 2);
    lp->addWidget(new QLabel(QStringLiteral("Até"), g), 0, 3);
    lp->addWidget(dt_PerFim, 0, 4);
    g = grupo(QStringLiteral("Usuário"));
    ch_Usuario = Caixa(g, "ch_Usuario", QString(), 3);
    cb_ApeUsu = Campo<QComboBox>(g, "cb_ApeUsu", 3);
    auto* lu = new QHBoxLayout(g);
    lu->addWidget(ch_Usuario);
    lu->addWidget(cb_ApeUsu, 1);
    g = grupo(QStringLiteral("Tipo de Conta Corrente"));
    ch_Tipccc = Caixa(g, "ch_Tipccc", QString(), 4);
    cb_Tipccc = Campo<QComboBox>(g, "cb_Tipccc", 4);
    auto* lt = new QHBoxLayout(g);
    lt->addWidget(ch_Tipccc);
    lt->addWidget(cb_Tipccc, 1);
    g = grupo(QStringLiteral("Valor"));
    ch_Valor = Caixa(g, "ch_Valor", QString(), 5);
    ed_ValIni = Campo<QLineEdit>(g, "ed_ValIni", 5);
    ed_ValFim = Campo<QLineEdit>(g, "ed_ValFim", 5);
    for (QLineEdit* e : {ed_ValIni, ed_ValFim}) {
        e->setAlignment(Qt::AlignRight);
        // The pattern takes an optional minus, digits and dots, then an optional comma with at
        // most two decimals. "-1.234,50" passes, while "1,234" is stopped at the third digit after
        // the comma. The position of the dots is not checked, so the final reading is left to
        // qr_Var in Criterios.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9.]*(,[0-9]{0,2})?")), e));
    }
    auto* lv = new QGridLayout(g);
    lv->addWidget(ch_Valor, 0, 0);
    lv->addWidget(new QLabel(QStringLiteral("De"), g), 0, 1);
    lv->addWidget(ed_ValIni, 0, 2);
    lv->addWidget(new QLabel(QStringLiteral("Até"), g), 0, 3);
    lv->addWidget(ed_ValFim, 0, 4);
    g = grupo(QStringLiteral("Placas"));
    ch_Placas = Caixa(g, "ch_Placas", QString(), 6);
    ed_Placas = Campo<QLineEdit>(g, "ed_Placas", 6);
    ed_Placas->setMaxLength(7);
    auto* lpl = new QHBoxLayout(g);
    lpl->addWidget(ch_Placas);
    lpl->addWidget(ed_Placas, 1);
    g = grupo(QStringLiteral("Status"));
    ch_Status = Caixa(g, "ch_Status", QString(), 7);
    cb_Status = Campo<QComboBox>(g, "cb_Status", 7);
    // The visible text is the description and the item data is the code; Criterios reads only the
    // data, so the order of the items is free here.
    for (const TSituacaoLancamentoCC& s : SituacoesLancamentoCC())
        cb_Status->addItem(QString::fromUtf8(s.textoAlteracao), QString::fromLatin1(s.codigo));
    // No selection at first, which Criterios turns into an empty code instead of silently taking
    // the first item.
    cb_Status->setCurrentIndex(-1);
    auto* ls = new QHBoxLayout(g);
    ls->addWidget(ch_Status);
    ls->addWidget(cb_Status, 1);
    g = grupo(QStringLiteral("Faturamento"));
    ch_Fatura = Caixa(g, "ch_Fatura", QString(), 8);
    cb_Fatura = Campo<QComboBox>(g, "cb_Fatura", 8);
    // Here the position itself is the value: Criterios passes currentIndex(), giving 0 for not
    // billed, 1 for billed and 2 for both. Reordering these items changes what is searched for.
    cb_Fatura->addItems({QStringLiteral("Não Faturado"), QStringLiteral("Faturado"), QStringLiteral("Ambos")});
    cb_Fatura->setCurrentIndex(-1);
    auto* lf = new QHBoxLayout(g);
    lf->addWidget(ch_Fatura);
    lf->addWidget(cb_Fatura, 1);
    l->addStretch(1);
    return painel;
}

QWidget* TfrmAlaCcc::MontaLista()
{
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* barra = new QHBoxLayout;
    const auto botao = [w](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QPushButton(texto, w);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        return b;
    };
    const auto ferramenta = [w](const char* nome, const QString& texto) {
        auto* b = new QToolButton(w);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        return b;
    };
    bt_OK = botao("bt_OK", QStringLiteral("O&K"), QStringLiteral("Gravar as alterações. Via teclado use F12"));
    bt_Financeiro = botao("bt_Financeiro", QStringLiteral("&Financeiro"), QStringLiteral("Visualiza Lançamentos Financeiros"));
    bt_Log = botao("bt_Log", QStringLiteral("&Log"),
                   QStringLiteral("Visualiza lançamentos alterados para outros clientes ou tipo de CC"));
    bt_MarcarTodos = ferramenta("bt_MarcarTodos", QStringLiteral("Marcar todos"));
    bt_DesmarcarTodos = ferramenta("bt_DesmarcarTodos", QStringLiteral("Desmarcar todos"));
    bt_Inverter = ferramenta("bt_Inverter", QStringLiteral("Inverter seleção"));
    bt_Replicar = ferramenta("bt_Replicar", QStringLiteral("Replicar"));
    pm_Replicar = new QMenu(bt_Replicar);
    pm_Replicar->setObjectName(QStringLiteral("pm_Replicar"));
    mi_ReplicarTodos = pm_Replicar->addAction(QStringLiteral("Replicar para todos"));
    mi_ReplicarTodos->setObjectName(QStringLiteral("mi_ReplicarTodos"));
    mi_ReplicarMarcados = pm_Replicar->addAction(QStringLiteral("Replicar para marcados"));
    mi_ReplicarMarcados->setObjectName(QStringLiteral("mi_ReplicarMarcados"));
    bt_Replicar->setMenu(pm_Replicar);
    // With this mode the body of the button still emits clicked, which replicates to all rows, and
    // only the arrow opens the menu.
    bt_Replicar->setPopupMode(QToolButton::MenuButtonPopup);
    for (QWidget* b : std::initializer_list<QWidget*>{bt_OK, bt_Financeiro, bt_Log, bt_MarcarTodos, bt_DesmarcarTodos,
                                                      bt_Inverter, bt_Replicar})
        barra->addWidget(b);
    barra->addStretch(1);
    barra->addWidget(new QLabel(QStringLiteral("Total selecionados:"), w));
    lb_Total = new QLabel(w);
    lb_Total->setObjectName(QStringLiteral("lb_Total"));
    barra->addWidget(lb_Total);
    l->addLayout(barra);
    gd_Ccc = new TZGrade(w);
    gd_Ccc->setObjectName(QStringLiteral("gd_Ccc"));
    l->addWidget(gd_Ccc, 3);
    auto* log = new QHBoxLayout;
    gd_Log = new TZGrade(w);
    gd_Log->setObjectName(QStringLiteral("gd_Log"));
    re_MsgLog = new QTextEdit(w);
    re_MsgLog->setObjectName(QStringLiteral("re_MsgLog"));
    re_MsgLog->setReadOnly(true);
    log->addWidget(gd_Log, 3);
    log->addWidget(re_MsgLog, 1);
    l->addLayout(log, 1);
    return w;
}

void TfrmAlaCcc::MontaGradeLog()
{
    TZGrade* g = gd_Log;
    g->ReadOnly = true;
    g->Editing = false;
    g->AllowInsert = false;
    g->AllowDelete = false;
    // Each entry is one tab-separated string: field, width, title and a closing flag. The field
    // names must match those of qr_Log.
    g->SetSelected({QStringLiteral("APEUSU\t12\tUsuário\tT"), QStringLiteral("DATOPE\t16\tData\tT"),
                    QStringLiteral("MSGLOG\t40\tAlteração\tT"), QStringLiteral("NOMMAQ\t14\tEstação\tT"),
                    QStringLiteral("NOMSIS\t14\tMódulo\tT"), QStringLiteral("USEROS\t14\tUsuário do SO\tT"),
                    QStringLiteral("VERBAS\t10\tVersão da Base de Dados\tT"), QStringLiteral("VERSIS\t10\tVersão do Sistema\tT")});
    g->SetDataSet(m_dm->qr_Log);
    // Moving through the log refreshes the full text beside it. LinhaMudou also calls
    // MostraMensagemLog itself after reopening the log.
    m_dm->qr_Log->AfterScroll = [this](TZQuery&) { MostraMensagemLog(); };
}

void TfrmAlaCcc::LigaEventos()
{
    // The handler hangs on clicked, not toggled, so that DefineEstado can emit it by hand and
    // rerun the rule without changing the check mark. The fields open only if the box is both
    // checked and enabled.
    for (QCheckBox* ck : pnFiltros->findChildren<QCheckBox*>()) {
        connect(ck, &QCheckBox::clicked, ck, [ck](bool) {
            HabilitaControlesTag(ck->parentWidget(), ck->property("Tag").toInt(), ck->isChecked() && ck->isEnabled());
        });
    }
    connect(cd_CodCli, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field merely loses focus, and eventFilter emits it
        // on Enter. The modified flag is true only after typing, which keeps those repeats from
        // searching again.
        if (cd_CodCli->isModified())
            BuscaCliente(false);
    });
    connect(cd_CodCliBotao, &QToolButton::clicked, this, [this] { BuscaCliente(true); });
    // textEdited comes from the user's typing only, so the setText below does not call this
    // handler again.
    connect(ed_Placas, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper())
            ed_Placas->setText(t.toUpper());
    });
    connect(bt_Pesquisar, &QPushButton::clicked, this, [this] { bt_PesquisarClick(); });
    connect(bt_Cancelar, &QPushButton::clicked, this, [this] { bt_CancelarClick(); });
    connect(bt_OK, &QPushButton::clicked, this, [this] { bt_OKClick(); });
    connect(bt_Financeiro, &QPushButton::clicked, this, [this] { bt_FinanceiroClick(); });
    connect(bt_Log, &QPushButton::clicked, this, [this] { bt_LogClick(); });
    connect(bt_MarcarTodos, &QToolButton::clicked, this, [this] { Marca(0); });
    connect(bt_DesmarcarTodos, &QToolButton::clicked, this, [this] { Marca(1); });
    connect(bt_Inverter, &QToolButton::clicked, this, [this] { Marca(2); });
    connect(bt_Replicar, &QToolButton::clicked, this, [this] { Replica(false); });
    connect(mi_ReplicarTodos, &QAction::triggered, this, [this] { Replica(false); });
    connect(mi_ReplicarMarcados, &QAction::triggered, this, [this] { Replica(true); });
    connect(pm_Replicar, &QMenu::aboutToShow, this, [this] { AtualizaReplicacao(); });
    installEventFilter(this);
    // Item views and their direct children, such as the viewport, are left out so that the grids
    // handle their own keys first. What they do not use can still reach the window through
    // keyPressEvent.
    for (QWidget* w : findChildren<QWidget*>())
        if (!qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QAbstractItemView*>(w->parentWidget()))
            w->installEventFilter(this);
}

// ------------------------------------------------------------------ show and states

void TfrmAlaCcc::showEvent(QShowEvent* e)
{
    // Show events come again whenever the window is hidden and shown, so m_mostrado limits the
    // setup to the first one. Without it a later show would clear the chosen combos and force the
    // window back to filtering, even with a list open.
    QWidget::showEvent(e);
    if (m_mostrado)
        return;
    m_mostrado = true;
    PreencheComboDominio(cb_FilCli, DominioFiliais);
    PreencheComboDominio(cb_ApeUsu, DominioUsuarios);
    PreencheComboDominio(cb_Tipccc, DominioTiposConta);
    for (QComboBox* c : {cb_FilCli, cb_ApeUsu, cb_Tipccc})
        c->setCurrentIndex(-1);
    // Must run before the fields of qr_Var are read below, since that query supplies the initial
    // text of the value range.
    m_dm->AbreAuxiliares();
    TZQuery* v = m_dm->qr_Var;
    ed_ValIni->setText(v->FieldByName(QStringLiteral("VALOR1")).DisplayText());
    ed_ValFim->setText(v->FieldByName(QStringLiteral("VALOR2")).DisplayText());
    AtualizaTotal();
    DefineEstado(true);
    ch_Cliente->setFocus();
}

// There is no separate state variable: DefineEstado enables bt_Pesquisar only while filtering, and
// this reads it back. Enabling that button anywhere else would change the state seen by
// AtualizaReplicacao.
bool TfrmAlaCcc::Filtrando() const { return bt_Pesquisar->isEnabled(); }

// Single place where the two states are switched. It changes widgets only; opening or closing the
// queries is up to the caller, which does it beforehand.
void TfrmAlaCcc::DefineEstado(bool filtrando)
{
    HabilitaControles(pnFiltros, filtrando);
    // Emitted after the whole panel was enabled, so that the rule of each box has the last word on
    // its fields. The boxes keep their check marks, and a search can be repeated with the same
    // filters after a cancel.
    if (filtrando)
        for (QCheckBox* ck : pnFiltros->findChildren<QCheckBox*>())
            emit ck->clicked(ck->isChecked());
    ColoreCamposObrigatorios(pnFiltros);
    bt_Pesquisar->setEnabled(filtrando);
    // bt_Replicar is enabled here without regard to the current column, so entering the list must
    // be followed by AtualizaReplicacao.
    for (QWidget* b : std::initializer_list<QWidget*>{bt_Cancelar, bt_OK, bt_Financeiro, bt_Log, bt_MarcarTodos,
                                                      bt_DesmarcarTodos, bt_Inverter, bt_Replicar, gd_Ccc, gd_Log})
        b->setEnabled(!filtrando);
    if (filtrando)
        re_MsgLog->clear();
}

// ------------------------------------------------------------------ customer of the filter

void TfrmAlaCcc::BuscaCliente(bool dialogo)
{
    // Both values are passed to the partner search as a starting point and read back from the same
    // variables once it succeeds. Leaving an empty code without the dialog only clears the name.
    QString fil = cb_FilCli->currentData().toString();
    QString cod = cd_CodCli->text().trimmed();
    if (!dialogo && cod.isEmpty()) {
        ed_NomCli->clear();
        return;
    }
    // Codes are right-aligned in six characters, so "123" becomes three blanks and "123". An empty
    // code stays empty instead of turning into six blanks.
    cod = cod.isEmpty() ? QString() : PreencheEsquerda(cod, QLatin1Char(' '), 6);
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    cb_FilCli->setCurrentIndex(cb_FilCli->findData(fil));
    cd_CodCli->setText(cod);
    cd_CodCli->setModified(false);
    // If the partner cannot be opened the name is blanked, so the name of an earlier customer
    // never stays beside a new code.
    ed_NomCli->setText(m_dm->AbreParceiro(fil, cod) ? m_dm->qr_Parceiro->FieldByName(QStringLiteral("NOMCLI")).AsString()
                                                    : QString());
}

// ------------------------------------------------------------------ search

TCriteriosAlteracaoCC TfrmAlaCcc::Criterios()
{
    // Each filter gives a flag from its box and a value that is read whether or not the box is
    // checked. The method is not const in effect either: it may fill in the end date on screen and
    // it writes the value range to qr_Var.
    TCriteriosAlteracaoCC c;
    c.periodo = ch_Periodo->isChecked();
    // An empty end of the period is today.
    if (c.periodo && !DataPreenchida(dt_PerFim))
        dt_PerFim->setDate(ObtemDataHoraServidor().date());
    // An unfilled date travels as a null QDate. The end date set above is read back from the
    // widget, so the user sees the same date the search uses.
    c.inicio = DataPreenchida(dt_PerIni) ? dt_PerIni->date() : QDate();
    c.fim = DataPreenchida(dt_PerFim) ? dt_PerFim->date() : QDate();
    c.usuario = ch_Usuario->isChecked();
    c.apelido = cb_ApeUsu->currentIndex() < 0 ? QString() : cb_ApeUsu->currentData().toString();
    c.tipo = ch_Tipccc->isChecked();
    c.codTipo = cb_Tipccc->currentIndex() < 0 ? QString() : cb_Tipccc->currentData().toString();
    c.faturamento = ch_Fatura->isChecked();
    // With nothing chosen the index is -1 and is passed on unchanged, distinct from the valid 0 to
    // 2.
    c.tipoFaturamento = cb_Fatura->currentIndex();
    c.situacao = ch_Status->isChecked();
    c.codSituacao = cb_Status->currentIndex() < 0 ? QString() : cb_Status->currentData().toString();
    c.placas = ch_Placas->isChecked();
    c.textoPlacas = ed_Placas->text().trimmed().toUpper();
    c.cliente = ch_Cliente->isChecked();
    c.filcli = cb_FilCli->currentIndex() < 0 ? QString() : cb_FilCli->currentData().toString();
    c.codcli = cd_CodCli->text().trimmed().isEmpty() ? QString() : PreencheEsquerda(cd_CodCli->text(), QLatin1Char(' '), 6);
    c.valor = ch_Valor->isChecked();
    // The range goes through qr_Var, which reads the typed numbers ("1.234,50").
    TZQuery* v = m_dm->qr_Var;
    // Text the field cannot read raises an exception, which clears the field, so it counts as an
    // absent end of the range. The separate flag is needed because zero is a valid limit: a typed
    // "0" is present with the value 0, while a null field is absent.
    const auto valor = [v](const char* campo, QLineEdit* e, bool& tem, Currency& numero) {
        TZField& f = v->FieldByName(QString::fromLatin1(campo));
        // The first call puts the record into edit state and the second finds it there already,
        // which is why one Post after both is enough.
        if (v->State() == TZDataSetState::dsBrowse)
            v->Edit();
        try {
            f.SetEditText(e->text());
        } catch (const Exception&) {
            f.Clear();
        }
        tem = !f.IsNull();
        numero = f.AsCurrency();
    };
    // While qr_Var is closed the range is skipped and the record keeps its initial limits.
    if (v->Active()) {
        valor("VALOR1", ed_ValIni, c.temValorInicial, c.valorInicial);
        valor("VALOR2", ed_ValFim, c.temValorFinal, c.valorFinal);
        v->Post();
    }
    return c;
}

void TfrmAlaCcc::bt_PesquisarClick()
{
    if (!bt_Pesquisar->isEnabled())
        return;
    const TCriteriosAlteracaoCC c = Criterios();
    // The check returns the reason for refusing, or an empty text to go on. A refusal leaves the
    // filters and the state untouched, so the user can correct them.
    const QString recusa = VerificaCriteriosAlteracao(c);
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, QStringLiteral("Erro"), 0);
        return;
    }
    // Both stay empty when the user filter is off; otherwise LocalizaUsuario receives them to fill
    // from the nickname.
    QString filusu, codusu;
    if (c.usuario)
        LocalizaUsuario(c.apelido, filusu, codusu);
    int linhas = 0;
    try {
        linhas = m_dm->Pesquisa(c, filusu, codusu);
    } catch (const Exception& e) {
        // The search is closed before the message appears, so no partly opened list stays behind
        // it.
        m_dm->FechaPesquisa();
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        DefineEstado(true);
        return;
    }
    // An empty result is handled like a failure, so the editing state is only entered with at
    // least one row.
    if (linhas == 0) {
        m_dm->FechaPesquisa();
        MostraMensagem(QStringLiteral("Nenhum registro satisfaz a condição"), QStringLiteral("Erro"), 0);
        DefineEstado(true);
        return;
    }
    // PreparaEdicao comes first because it sets the rights and row locks. It ends in LinhaMudou,
    // which runs AtualizaReplicacao while Filtrando() is still true and so disables replication;
    // DefineEstado(false) then enables the button for any column. The second AtualizaReplicacao
    // below settles it for the actual column.
    PreparaEdicao();
    DefineEstado(false);
    AtualizaReplicacao();
    AtualizaTotal();
    gd_Ccc->setFocus();
}

void TfrmAlaCcc::bt_CancelarClick()
{
    // Any answer other than idYes, including closing the question, keeps the list with its
    // changes. Without pending changes no question is asked.
    if (!bt_Cancelar->isEnabled())
        return;
    // Any change of the list not saved is asked for, not only the current row's.
    if (m_dm->AlteracoesPendentes()
        && MostraMensagem(QStringLiteral("Dados alterados. Deseja abandonar alterações?"), QStringLiteral("Abandono de Alteração"), 3)
               != idYes)
        return;
    m_dm->FechaPesquisa();
    DefineEstado(true);
    AtualizaTotal();
}

void TfrmAlaCcc::bt_FinanceiroClick()
{
    TZQuery* q = m_dm->qr_DinCcc;
    if (!bt_Financeiro->isEnabled() || !q->Active() || q->IsEmpty())
        return;
    // The entry is identified by its branch and sequence number, both taken from the row under the
    // cursor.
    TfrmVisualisaLctosFinanceiros::ExibeLancamentos(QStringLiteral("CCC"), q->FieldByName(QStringLiteral("CODFIL")).AsString(),
                                                    q->FieldByName(QStringLiteral("SEQUEN")).AsString());
}

void TfrmAlaCcc::bt_LogClick()
{
    TZQuery* q = m_dm->qr_DinCcc;
    if (!bt_Log->isEnabled() || !q->Active() || q->IsEmpty())
        return;
    // The customer is read from the row as it stands, so after an unsaved change of customer the
    // log opens for the new one.
    CriaFrmLogCC()->MostraAlteracoes(q->FieldByName(QStringLiteral("FILCLI")).AsString(),
                                     q->FieldByName(QStringLiteral("CODCLI")).AsString());
}

void TfrmAlaCcc::MostraMensagemLog()
{
    TZQuery* l = m_dm->qr_Log;
    // A closed or empty log blanks the text, so the message of a previous entry does not remain.
    re_MsgLog->setPlainText(l->Active() && !l->IsEmpty() ? l->FieldByName(QStringLiteral("MSGLOG")).AsString() : QString());
}

// ------------------------------------------------------------------ keys and closing

bool TfrmAlaCcc::FormKeyDown(QKeyEvent* e)
{
    // The result tells whether the key was used up. F4, F12 and Esc return true even when their
    // button is disabled, so the focused widget never receives them.
    switch (e->key()) {
    case Qt::Key_F4:
        if (bt_Pesquisar->isEnabled())
            bt_PesquisarClick();
        return true;
    case Qt::Key_F12:
        if (bt_OK->isEnabled())
            bt_OKClick();
        return true;
    // Esc follows the state: with a list open it cancels the list, otherwise it closes the window.
    // Deletion on close is deferred by Qt, so returning from here is still valid.
    case Qt::Key_Escape:
        if (bt_Cancelar->isEnabled())
            bt_CancelarClick();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter acts as Tab only inside the filter panel. Elsewhere false is returned, and the
        // focused widget keeps its own use of the key.
        QWidget* f = focusWidget();
        if (!f || !pnFiltros->isAncestorOf(f))
            return false;
        focusNextChild();
        return true;
    }
    default:
        return false;
    }
}

bool TfrmAlaCcc::eventFilter(QObject* o, QEvent* e)
{
    // Keys sent to the window itself are left to keyPressEvent; handling them here as well would
    // run the same action through two paths.
    if (e->type() == QEvent::KeyPress && o != this) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // In the filter panel FormKeyDown consumes Enter before the line edit sees it, so the
            // signal the edit would have sent is emitted here. This makes Enter in cd_CodCli look
            // up the customer.
            if (auto* l = qobject_cast<QLineEdit*>(o))
                emit l->editingFinished();
        }
        if (FormKeyDown(k))
            return true;
    }
    return QWidget::eventFilter(o, e);
}

void TfrmAlaCcc::keyPressEvent(QKeyEvent* e)
{
    if (!FormKeyDown(e))
        QWidget::keyPressEvent(e);
}

void TfrmAlaCcc::closeEvent(QCloseEvent* e)
{
    // The module outlives the window and the destructor only detaches the callbacks, so the
    // queries have to be closed at this point.
    m_dm->FechaTudo();
    QWidget::closeEvent(e);
}
