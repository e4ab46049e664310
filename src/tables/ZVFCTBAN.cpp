/*
 * Maintains the register of bank accounts: an account is picked from the list or appended, edited
 * in a panel, then saved, deleted or undone. The controls are bound to columns of the qrContas
 * dataset, and the checks and the save work mainly on that dataset. m_editando separates browse
 * from edit mode and m_nova marks an appended row. Undo, delete and a successful save all go back
 * through VoltaANavegacao, which reopens the accounts and rebuilds the list. The function keys are
 * caught by the event filter and end in the same handlers as the buttons.
 */
#include "ZVFCTBAN.h"

#include "ZVCVinculo.h"
#include "ZVDCTBAN.h"
#include "ZVUCTBAN.h"
#include "ZVUDataSet.h"
#include "ZVUExportaGrade.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

// The registration happens while this static object is constructed, so nothing in the window has
// to be called first. The factory passes no data module, which makes the constructor create one.
static TRegistraJanela s_registro("frmContasBancarias", [](QWidget* pai) -> QWidget* { return new TfrmContasBancarias(pai); });

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
const QString kAviso = QStringLiteral("Aviso");

// Returns the widget with its own type, so a control can be created, named and assigned in one
// expression. The name matters later: HabilitaEdicao paints only edits and lists that have one.
template <class T>
T* NomeiaCtb(T* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    w->setProperty("HabilitacaoDaJanela", true);
    return w;
}

// A tamanho of 0 keeps the default length limit of QLineEdit.
QLineEdit* EditCtb(QWidget* pai, const char* nome, int tamanho = 0)
{
    auto* e = NomeiaCtb(new QLineEdit(pai), nome);
    if (tamanho > 0)
        e->setMaxLength(tamanho);
    return e;
}

QToolButton* BotaoCtb(QWidget* pai, const QString& texto, const char* nome, const QString& dica)
{
    auto* b = NomeiaCtb(new QToolButton(pai), nome);
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Info-background (required), window (editable) or button face (disabled or read-only).
void PintaCtb(QWidget* w, QPalette::ColorRole papel)
{
    QPalette p = w->palette();
    // The colour is read from the application palette, not from the widget, so repeated painting
    // does not build on an earlier colour. Both roles are set because edits fill with Base while
    // lists may fill with Button.
    p.setColor(QPalette::Base, QApplication::palette(w).color(papel));
    p.setColor(QPalette::Button, QApplication::palette(w).color(papel));
    w->setPalette(p);
}

// A caption above its controls, as the groups of the panel show them.
QGroupBox* Grupo(QWidget* pai, const QString& titulo, std::initializer_list<QWidget*> controles)
{
    auto* g = new QGroupBox(titulo, pai);
    auto* l = new QHBoxLayout(g);
    // The controls are created with another parent and move into the group here; their order in
    // the list is their order from left to right.
    for (QWidget* w : controles) {
        w->setParent(g);
        l->addWidget(w);
    }
    return g;
}
} // namespace

// A data module passed in is used as it is; otherwise one is created. The three steps depend on
// each other: the signals need the controls, and FormShow binds and fills controls that must
// already exist. The window deletes itself when closed.
TfrmContasBancarias::TfrmContasBancarias(QWidget* pai, TdmContasBancarias* dm)
    : QWidget(pai), m_dm(dm ? dm : CriaDmContasBancarias())
{
    setObjectName(QStringLiteral("frmContasBancarias"));
    setWindowTitle(S("Contas Bancárias"));
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
    Conecta();
    FormShow();
}

// closeEvent has normally closed the tables already. This covers a window destroyed without being
// closed, for instance together with its parent.
TfrmContasBancarias::~TfrmContasBancarias()
{
    if (m_dm->qrContas->Active())
        m_dm->FechaTabelas();
}

// ------------------------------------------------------------------ screen

void TfrmContasBancarias::MontaTela()
{
    auto* l = new QVBoxLayout(this);
    l->addWidget(MontaCabecalho());
    pnPrincipal = new QWidget(this);
    pnPrincipal->setObjectName(QStringLiteral("pnPrincipal"));
    auto* p = new QVBoxLayout(pnPrincipal);
    p->setContentsMargins(0, 0, 0, 0);
    p->addWidget(MontaConta());
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(MontaCobranca());
    baixo->addWidget(MontaCheques());
    p->addLayout(baixo);
    l->addWidget(pnPrincipal);
    // Installed last, because findChildren returns only the widgets that exist now. A control
    // created after this line would miss the shared key handling unless it got the filter itself.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

QWidget* TfrmContasBancarias::MontaCabecalho()
{
    auto* barra = new QWidget(this);
    barra->setObjectName(QStringLiteral("pnCabecalho"));
    auto* l = new QHBoxLayout(barra);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(S("Conta Bancária"), barra));
    DBNOMAGE = NomeiaCtb(new QComboBox(barra), "DBNOMAGE");
    DBNOMAGE->setMinimumWidth(250);
    l->addWidget(DBNOMAGE);
    btNovo = BotaoCtb(barra, QStringLiteral("&Novo"), "btNovo", S("Novo registro. Via teclado use F10"));
    btDesfaz = BotaoCtb(barra, QStringLiteral("&Desfaz"), "btDesfaz", S("Cancelar edição do registro. Via teclado use Esc"));
    btExcluir = BotaoCtb(barra, QStringLiteral("&Excluir"), "btExcluir", S("Excluir registro. Via teclado use F6"));
    btOk = BotaoCtb(barra, QStringLiteral("O&K"), "btOk", S("Gravar registro. Via teclado use F12"));
    for (QToolButton* b : {btNovo, btDesfaz, btExcluir, btOk})
        l->addWidget(b);
    l->addStretch();
    return barra;
}

QWidget* TfrmContasBancarias::MontaConta()
{
    auto* p = new QWidget(pnPrincipal);
    auto* g = new QGridLayout(p);
    DBTITCTA = EditCtb(p, "DBTITCTA");
    DBTITCTA->setReadOnly(true);
    dbBanco = NomeiaCtb(new QComboBox(p), "dbBanco");
    DBAgencia = EditCtb(p, "DBAgencia", 5);
    DBAgenciaD = EditCtb(p, "DBAgenciaD", 1);
    dbConta = EditCtb(p, "dbConta", 12);
    dbContaD = EditCtb(p, "dbContaD", 2);
    dbDv = EditCtb(p, "dbDv", 1);
    DBNomeAgencia = EditCtb(p, "DBNomeAgencia", 60);
    dbChetro = NomeiaCtb(new QComboBox(p), "dbChetro");
    g->addWidget(new QLabel(QStringLiteral("Conta Administrativa"), p), 0, 0);
    g->addWidget(DBTITCTA, 0, 1, 1, 4);
    g->addWidget(Grupo(p, QStringLiteral("Banco"), {dbBanco}), 1, 0, 1, 2);
    g->addWidget(Grupo(p, S("Agência"), {DBAgencia, DBAgenciaD}), 1, 2);
    g->addWidget(Grupo(p, QStringLiteral("Conta"), {dbConta, dbContaD}), 1, 3);
    g->addWidget(Grupo(p, QStringLiteral("DV"), {dbDv}), 1, 4);
    g->addWidget(new QLabel(S("Nome da Agência"), p), 2, 0);
    g->addWidget(DBNomeAgencia, 2, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Usa Cheque Troco"), p), 2, 3);
    g->addWidget(dbChetro, 2, 4);
    return p;
}

QWidget* TfrmContasBancarias::MontaCobranca()
{
    auto* grupo = new QGroupBox(S("Cobrança Bancária (CNAB)"), pnPrincipal);
    grupo->setObjectName(QStringLiteral("gbCobranca"));
    auto* g = new QGridLayout(grupo);
    dbPrxTit = EditCtb(grupo, "dbPrxTit");
    dbPrxTit->setReadOnly(true);
    DBNUMINI = EditCtb(grupo, "DBNUMINI", 12);
    DBNUMFIM = EditCtb(grupo, "DBNUMFIM", 12);
    DBNUMAGE_NOSNUM = EditCtb(grupo, "DBNUMAGE_NOSNUM", 5);
    DBDIGAGE_NOSNUM = EditCtb(grupo, "DBDIGAGE_NOSNUM", 1);
    seDiaPro = EditCtb(grupo, "seDiaPro", 2);
    edPerPro = EditCtb(grupo, "edPerPro", 6);
    seNumPro = EditCtb(grupo, "seNumPro", 1);
    seAvista = EditCtb(grupo, "seAvista", 2);
    seAprazo = EditCtb(grupo, "seAprazo", 2);
    // The number of progressive discounts takes one digit, 0 to 9; the three day counts take 0 to
    // 99. Each validator belongs to its edit and is deleted with it.
    for (QLineEdit* e : {seDiaPro, seNumPro, seAvista, seAprazo})
        e->setValidator(new QIntValidator(0, e == seNumPro ? 9 : 99, e));
    auto* nosso = Grupo(grupo, S("Agência para Cálculo do Nosso Número"), {DBNUMAGE_NOSNUM, DBDIGAGE_NOSNUM});
    nosso->setToolTip(S("Informação não é utilizada por todos os bancos."));
    auto* carencia = new QGroupBox(S("Carência para Títulos"), grupo);
    auto* c = new QGridLayout(carencia);
    c->addWidget(new QLabel(S("à vista"), carencia), 0, 0);
    c->addWidget(seAvista, 0, 1);
    c->addWidget(new QLabel(S("à prazo"), carencia), 1, 0);
    c->addWidget(seAprazo, 1, 1);
    // An empty caption marks a row whose group box carries its own title; that row spans both
    // columns instead of getting a label.
    const QList<std::pair<QString, QWidget*>> linhas{
        {S("Próximo Título"), dbPrxTit}, {S("Nosso Nº Inicial"), DBNUMINI}, {S("Nosso Nº Final"), DBNUMFIM},
        {QString(), nosso}, {S("Número de dias para pagamento progressivo"), seDiaPro},
        {QStringLiteral("Percentual para pagamento progressivo"), edPerPro},
        {S("Número de descontos progressivos"), seNumPro}, {QString(), carencia}};
    for (int i = 0; i < linhas.size(); ++i) {
        if (linhas[i].first.isEmpty()) {
            g->addWidget(linhas[i].second, i, 0, 1, 2);
            continue;
        }
        g->addWidget(new QLabel(linhas[i].first, grupo), i, 0);
        g->addWidget(linhas[i].second, i, 1);
    }
    return grupo;
}

QWidget* TfrmContasBancarias::MontaCheques()
{
    auto* grupo = new QGroupBox(QStringLiteral("Cheques"), pnPrincipal);
    grupo->setObjectName(QStringLiteral("gbCheques"));
    auto* g = new QGridLayout(grupo);
    dbValMax = EditCtb(grupo, "dbValMax");
    dbValLim = EditCtb(grupo, "dbValLim");
    dbMaxCheque = EditCtb(grupo, "dbMaxCheque", 6);
    dbCheMen = EditCtb(grupo, "dbCheMen", 3);
    dbCheMai = EditCtb(grupo, "dbCheMai", 3);
    ck_ImpCai = NomeiaCtb(new QCheckBox(QStringLiteral("Imprimir no caixa"), grupo), "ck_ImpCai");
    // Caption, control and unit. A row with an empty unit leaves the middle column free, so the
    // controls stay aligned.
    const QList<std::tuple<QString, QWidget*, QString>> linhas{
        {S("Valor máximo de cheques para depósitos automatizados"), dbValMax, QStringLiteral("R$")},
        {QStringLiteral("Valor limite entre cheques menores e maiores"), dbValLim, QStringLiteral("R$")},
        {S("Número máximo de cheques por lote"), dbMaxCheque, QString()},
        {S("Número de dias para a compensação de cheques menores"), dbCheMen, QString()},
        {S("Número de dias para a compensação de cheques maiores"), dbCheMai, QString()}};
    for (int i = 0; i < linhas.size(); ++i) {
        const auto& [rotulo, controle, unidade] = linhas[i];
        g->addWidget(new QLabel(rotulo, grupo), i, 0);
        if (!unidade.isEmpty())
            g->addWidget(new QLabel(unidade, grupo), i, 1);
        g->addWidget(controle, i, 2);
    }
    // The row index follows the table above: with five rows, 0 to 4, the check box lands on row 5.
    // Adding a row there moves it down.
    g->addWidget(ck_ImpCai, linhas.size(), 0, 1, 3);
    return grupo;
}

void TfrmContasBancarias::Conecta()
{
    connect(btNovo, &QToolButton::clicked, this, [this] { btNovoClick(); });
    connect(btDesfaz, &QToolButton::clicked, this, [this] { btDesfazClick(); });
    connect(btExcluir, &QToolButton::clicked, this, [this] { btExcluirClick(); });
    connect(btOk, &QToolButton::clicked, this, [this] { btOkClick(); });
    // activated is sent only for a choice made by the user, so filling the list or setting its
    // index from code does not open an account.
    connect(DBNOMAGE, &QComboBox::activated, this, [this](int i) { DBNOMAGECloseUp(i); });
    // The bank chosen (the binding writes it first): the digit fields follow it.
    connect(dbBanco, &QComboBox::activated, this, [this] {
        // The call is queued so that it runs after every handler of this signal has finished, when
        // CODBCO already holds the chosen bank. The binding is attached only later, in FormShow,
        // so a direct call could still read the former bank.
        if (m_editando)
            QMetaObject::invokeMethod(this, [this] { dbBancoExit(); }, Qt::QueuedConnection);
    });
}

// Both tables must be open before the rest: VinculaCampos walks the banks to fill their list, and
// RecarregaLista reads the account rows.
void TfrmContasBancarias::FormShow()
{
    m_dm->AbreContas();
    m_dm->AbreBancos();
    VinculaCampos();
    RecarregaLista();
    HabilitaEdicao(false);
}

void TfrmContasBancarias::VinculaCampos()
{
    TZQuery* q = m_dm->qrContas;
    // Parallel lists: the name shown at one position belongs to the code at the same position, so
    // both must grow together.
    QStringList bancos, codigos;
    TZQuery* b = m_dm->QRbco;
    for (b->First(); !b->Eof(); b->Next()) {
        bancos << b->FieldByName(QStringLiteral("NBANCO")).AsString();
        codigos << b->FieldByName(QStringLiteral("CBANCO")).AsString();
    }
    VinculaCampo(dbBanco, q, QStringLiteral("CODBCO"))->DefineValoresCombo(bancos, codigos);
    // The column holds T or F while the user sees Sim or Não; the empty first pair lets the list
    // show a column without a value.
    VinculaCampo(dbChetro, q, QStringLiteral("CHETRO"))
        ->DefineValoresCombo({QString(), QStringLiteral("Sim"), S("Não")}, {QString(), QStringLiteral("T"), QStringLiteral("F")});
    VinculaCampo(ck_ImpCai, q, QStringLiteral("IMPCAI"));
    const QList<std::pair<QLineEdit*, const char*>> campos{
        {DBTITCTA, "TITCTA"}, {DBAgencia, "NUMAGE"}, {DBAgenciaD, "DIGAGE"}, {dbConta, "CTACRR"}, {dbContaD, "DIGCRR"},
        {dbDv, "DIGA_C"}, {DBNomeAgencia, "NOMAGE"}, {dbPrxTit, "PRXTIT"}, {DBNUMINI, "NUMINI"}, {DBNUMFIM, "NUMFIM"},
        {DBNUMAGE_NOSNUM, "NUMAGE_NOSNUM"}, {DBDIGAGE_NOSNUM, "DIGAGE_NOSNUM"}, {seDiaPro, "DIAPRO"}, {edPerPro, "PERPRO"},
        {seNumPro, "NUMPRO"}, {seAvista, "AVISTA"}, {seAprazo, "APRAZO"}, {dbValMax, "VLRCHE"}, {dbValLim, "VLRLIM"},
        {dbMaxCheque, "MAXCHE"}, {dbCheMen, "MINDIA"}, {dbCheMai, "MAXDIA"}};
    for (const auto& [edit, campo] : campos)
        VinculaCampo(edit, q, QString::fromLatin1(campo));
    dbPrxTit->setProperty("TravaSomenteLeitura", true);
    DBTITCTA->setProperty("TravaSomenteLeitura", true);
}

// The account list: the agency names of the rows, each with its row.
void TfrmContasBancarias::RecarregaLista()
{
    // Clearing and refilling would otherwise announce index changes that no user made.
    QSignalBlocker b(DBNOMAGE);
    DBNOMAGE->clear();
    TZQuery* q = m_dm->qrContas;
    // Rows are read from 0, but the stored number is the record number, which counts from 1: the
    // third row has r = 2 and keeps 3, the value DBNOMAGECloseUp hands to SetRecNo.
    for (int r = 0; r < q->RecordCount(); ++r)
        DBNOMAGE->addItem(q->ValorLinha(r, q->IndiceCampo(QStringLiteral("NOMAGE"))).toString(), r + 1);
    // A combo box selects its first item by itself when filled from empty; without this the list
    // would show an account that nobody opened.
    DBNOMAGE->setCurrentIndex(-1);
}

// ------------------------------------------------------------------ modes

void TfrmContasBancarias::HabilitaEdicao(bool editando)
{
    // The single switch between the two modes: it sets the flag, the enabled state of list, panel
    // and buttons, and the colours. When entering edit, the dataset must already stand on the row
    // to be edited, because DigitosDoBanco reads its bank and may change it.
    m_editando = editando;
    pnPrincipal->setEnabled(editando);
    DBNOMAGE->setEnabled(!editando);
    btNovo->setEnabled(!editando);
    for (QToolButton* b : {btExcluir, btDesfaz, btOk})
        b->setEnabled(editando);
    const QList<QWidget*> dados = pnPrincipal->findChildren<QWidget*>();
    // Edits and lists without a name, or with a name starting with qt_, are internal parts of Qt's
    // own controls and keep their colours.
    const auto ehDado = [](QWidget* w) {
        return (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) && !w->objectName().isEmpty()
               && !w->objectName().startsWith(QLatin1String("qt_"));
    };
    if (!editando) {
        PintaCtb(DBNOMAGE, QPalette::Base);
        for (QWidget* w : dados)
            if (ehDado(w))
                PintaCtb(w, QPalette::Button);
        // Has to follow the enabling of the list above, as a disabled widget cannot take the
        // focus.
        DBNOMAGE->setFocus();
        return;
    }
    PintaCtb(DBNOMAGE, QPalette::Button);
    // Colours are laid on in layers: first the plain ones, then the required fields, and last the
    // digit fields, which depend on the bank. Changing the order would let a general colour cover
    // a special one.
    for (QWidget* w : dados)
        if (ehDado(w))
            PintaCtb(w, w == DBTITCTA || w == dbPrxTit ? QPalette::Button : QPalette::Base);
    for (QWidget* w : std::initializer_list<QWidget*>{DBNomeAgencia, dbBanco, DBAgencia, dbConta})
        PintaCtb(w, QPalette::ToolTipBase);
    DigitosDoBanco();
    TZQuery* q = m_dm->qrContas;
    ConfiguraCampoNumerico(&q->FieldByName(QStringLiteral("VLRCHE")), 12, 2, false, 0);
    ConfiguraCampoNumerico(&q->FieldByName(QStringLiteral("VLRLIM")), 12, 2, false, 0);
    // The same upper limits as the validators of seDiaPro and seNumPro; change them together.
    q->FieldByName(QStringLiteral("DIAPRO")).MaxValue = 99;
    q->FieldByName(QStringLiteral("NUMPRO")).MaxValue = 9;
}

// Bank 341 takes the joint digit only: the separate ones are emptied and locked.
void TfrmContasBancarias::DigitosDoBanco()
{
    TZQuery* q = m_dm->qrContas;
    // With CODBCO 341, an agency digit of 5 is cleared, DBAgenciaD and dbContaD are disabled and
    // dbDv gets the required colour. With any other code, or none, the two separate digits are
    // enabled and shown as required, and dbDv is painted as an ordinary field.
    const bool itau = Texto("CODBCO").trimmed() == QLatin1String("341");
    if (itau) {
        for (const char* c : {"DIGAGE", "DIGCRR"}) {
            TZField& f = q->FieldByName(QString::fromLatin1(c));
            // Digits that are already empty are left alone, so that the row is not put into edit
            // for nothing.
            if (!f.IsNull()) {
                if (q->State() == TZDataSetState::dsBrowse)
                    q->Edit();
                f.Clear();
            }
        }
    }
    for (QLineEdit* e : {DBAgenciaD, dbContaD}) {
        e->setEnabled(!itau);
        PintaCtb(e, itau ? QPalette::Button : QPalette::ToolTipBase);
    }
    PintaCtb(dbDv, itau ? QPalette::ToolTipBase : QPalette::Base);
}

void TfrmContasBancarias::dbBancoExit()
{
    // Calls reach this method through the event queue and may arrive after the edit has ended; the
    // row must then stay untouched.
    if (m_editando)
        DigitosDoBanco();
}

bool TfrmContasBancarias::Alterado() const
{
    const TZQuery* q = m_dm->qrContas;
    // A row open in edit or insert counts as altered even when no value has been posted yet, and
    // so do posted changes that have not been written.
    return q->Active() && (q->UpdatesPending() || q->State() != TZDataSetState::dsBrowse);
}

// Browse mode again over the rows as stored: the list emptied.
void TfrmContasBancarias::VoltaANavegacao()
{
    // The accounts are reopened before the list is rebuilt, because the list entries carry record
    // numbers of the rows as they now stand. Callers rely on this reopening to drop unsaved
    // changes.
    m_dm->AbreContas();
    RecarregaLista();
    HabilitaEdicao(false);
    m_nova = false;
}

// ------------------------------------------------------------------ commands

void TfrmContasBancarias::DBNOMAGECloseUp(int indice)
{
    // Ignores an index that names no account: none selected, or an entry whose agency name is
    // blank.
    if (m_editando || indice < 0 || DBNOMAGE->itemText(indice).trimmed().isEmpty())
        return;
    TZQuery* q = m_dm->qrContas;
    q->SetRecNo(DBNOMAGE->itemData(indice).toInt());
    // The row is put into edit before the mode changes, since HabilitaEdicao goes on to read its
    // bank and may clear its digits.
    q->Edit();
    HabilitaEdicao(true);
    m_nova = false;
}

void TfrmContasBancarias::btNovoClick()
{
    if (m_editando)
        return;
    TZQuery* q = m_dm->qrContas;
    // The defaults are set on the appended row before the panel is enabled, so the user starts
    // from a filled form. No bank is preset, which means the digit fields start as for a bank
    // other than 341.
    q->Append();
    const QList<std::pair<const char*, QVariant>> padroes{
        {"FILCTA", FilialUsuario}, {"TIPCTA", QStringLiteral("N")}, {"CTACTB", QStringLiteral("B")},
        {"CHETRO", QStringLiteral("F")}, {"TIPCTB", QStringLiteral("T")}, {"NOMAGE", QStringLiteral("NOVA")},
        {"VLRCHE", 10000}, {"MAXCHE", 50}, {"MINDIA", 5}, {"MAXDIA", 3}, {"VLRLIM", 5000}, {"AVISTA", 0},
        {"APRAZO", 0}, {"DIAPRO", 0}, {"PERPRO", 0}, {"NUMPRO", 0}};
    for (const auto& [campo, valor] : padroes)
        q->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
    {
        // The list must not go on showing the account viewed before while a new one is typed.
        QSignalBlocker b(DBNOMAGE);
        DBNOMAGE->setCurrentIndex(-1);
    }
    HabilitaEdicao(true);
    m_nova = true;
    DBNomeAgencia->setFocus();
}

void TfrmContasBancarias::btDesfazClick()
{
    if (!m_editando)
        return;
    // The question comes only when there is something to lose, and only the answer No keeps the
    // edit open.
    if (Alterado()
        && MostraMensagem(S("Dados alterados. Deseja abandonar alterações ?"), S("Abandono de Alterações"), 3) == idNo)
        return;
    VoltaANavegacao();
}

void TfrmContasBancarias::btExcluirClick()
{
    if (!m_editando)
        return;
    TZQuery* q = m_dm->qrContas;
    // A new account not yet written only goes away.
    if (m_nova || q->IsEmpty()) {
        // Nothing has reached the database for this row, so reopening the accounts is enough and
        // no delete is run.
        VoltaANavegacao();
        return;
    }
    try {
        // The row's unsaved edit goes with it: the row as read is deleted.
        m_dm->ExcluiConta();
    } catch (const std::exception& e) {
        const auto* x = dynamic_cast<const Exception*>(&e);
        // The window is back in browse mode before the box appears, so after a failed delete the
        // user finds the stored rows, not a half-finished edit.
        VoltaANavegacao();
        MostraMensagem(x ? x->Message() : QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
        return;
    }
    VoltaANavegacao();
}

// ------------------------------------------------------------------ save

QString TfrmContasBancarias::Texto(const char* campo) const
{
    // Null and empty text come out the same, so the checks need not tell them apart.
    const TZField& f = m_dm->qrContas->FieldByName(QString::fromLatin1(campo));
    return f.IsNull() ? QString() : f.AsString();
}

TContaBancariaDigitada TfrmContasBancarias::ColetaConta(bool nova) const
{
    TContaBancariaDigitada c;
    c.nova = nova;
    c.codbco = Texto("CODBCO");
    c.numage = Texto("NUMAGE");
    c.digage = Texto("DIGAGE");
    c.ctacrr = Texto("CTACRR");
    c.digcrr = Texto("DIGCRR");
    c.diga_c = Texto("DIGA_C");
    c.nomage = Texto("NOMAGE");
    // The list decides here: with no item selected the value is passed as empty, whatever the
    // column holds.
    c.chetro = dbChetro->currentIndex() < 0 ? QString() : Texto("CHETRO");
    c.numini = Texto("NUMINI");
    c.numfim = Texto("NUMFIM");
    c.perpro = Texto("PERPRO");
    c.temConvenio = Texto("VALIDA_LANCAMENTO") == QLatin1String("T");
    return c;
}

QString TfrmContasBancarias::VerificaErrosCTB(bool nova)
{
    // Must come first: the values are collected from the dataset, so what is still only in a
    // control has to be written there before ColetaConta runs.
    GravaEdicaoPendente(this);
    TContaBancariaDigitada c = ColetaConta(nova);
    c.duplicadas = m_dm->ContaDuplicadas(c.codbco, c.numage, c.ctacrr, c.nomage, !nova);
    // The agreements are looked up only for a stored account whose VALIDA_LANCAMENTO is T;
    // otherwise the query is spared and the field keeps its initial value.
    if (!nova && c.temConvenio)
        c.conveniosAtuais = m_dm->ContaConvenios(c.codbco, c.numage, c.ctacrr);
    const TResultadoContaBancaria r = VerificaContaBancaria(c);
    // The checks can demand that bank, agency and account return to their earlier values. The
    // three are restored together, since they identify the account as a group; OLD_CODBCO, for
    // example, goes back into CODBCO.
    if (r.reverteBancoAgenciaConta) {
        TZQuery* q = m_dm->qrContas;
        if (q->State() == TZDataSetState::dsBrowse)
            q->Edit();
        for (const char* coluna : {"CODBCO", "NUMAGE", "CTACRR"})
            q->FieldByName(QString::fromLatin1(coluna))
                .SetValue(q->FieldByName(QStringLiteral("OLD_") + QLatin1String(coluna)).Value());
        // The restored bank may differ from the typed one, so the digit fields are set again to
        // suit it.
        DigitosDoBanco();
    }
    return r.mensagens;
}

// Returns true only once the account is written and the window is back in browse mode; closeEvent
// depends on this to decide whether it may close.
bool TfrmContasBancarias::btOkClick()
{
    if (!m_editando)
        return false;
    const QString mensagens = VerificaErrosCTB(m_nova);
    if (!mensagens.isEmpty()) {
        MostraMensagem(mensagens, kAviso, 2);
        return false;
    }
    TZQuery* q = m_dm->qrContas;
    // An IMPCAI never set is stored as F. This happens after the checks, so a refused save does
    // not change the column.
    if (Texto("IMPCAI").isEmpty()) {
        if (q->State() == TZDataSetState::dsBrowse)
            q->Edit();
        q->FieldByName(QStringLiteral("IMPCAI")).SetValue(QStringLiteral("F"));
    }
    try {
        m_dm->GravaConta();
    } catch (const std::exception& e) {
        // The database was rolled back: the account stays on screen in edit mode with what was
        // typed, still pending, so it can be corrected and saved again.
        const auto* x = dynamic_cast<const Exception*>(&e);
        MostraErroOriginal(S("Falha na atualização."), x ? x->Message() : QString::fromUtf8(e.what()));
        return false;
    }
    VoltaANavegacao();
    return true;
}

// ------------------------------------------------------------------ keys and closing

bool TfrmContasBancarias::eventFilter(QObject* alvo, QEvent* ev)
{
    auto* w = qobject_cast<QWidget*>(alvo);
    // Leaving the bank list applies the digit rules, but switching to another window or opening a
    // popup, such as the list's own drop-down, does not count as leaving. The call is queued so
    // that the control finishes its own focus handling first.
    if (ev->type() == QEvent::FocusOut && w == dbBanco && m_editando) {
        const auto razao = static_cast<QFocusEvent*>(ev)->reason();
        if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason)
            QMetaObject::invokeMethod(this, [this] { dbBancoExit(); }, Qt::QueuedConnection);
    }
    // An open drop-down is a window of its own, so its keys are not caught here: Enter and Esc
    // still pick from or close the list instead of moving on or undoing.
    if (ev->type() == QEvent::KeyPress && w && w->window() == window()) {
        auto* k = static_cast<QKeyEvent*>(ev);
        const int tecla = k->key();
        if (tecla == Qt::Key_F6 || tecla == Qt::Key_F10 || tecla == Qt::Key_F12 || tecla == Qt::Key_Escape) {
            // The filter sees the key before the focused control does, so these keys work from any
            // field. Returning true also stops the event from travelling up and running the
            // command twice.
            keyPressEvent(k);
            return true;
        }
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        // The nosso número takes digits only (and the editing keys).
        if ((w == DBNUMINI || w == DBNUMFIM) && !k->text().isEmpty()) {
            const QChar c = k->text().at(0);
            const bool digito = c.unicode() >= '0' && c.unicode() <= '9';
            if (!digito && c != QChar(8) && c != QChar(9) && c != QChar(13))
                return true;
        }
        // Only edits that carry a DisplayFormat are treated as numeric. A character that comes
        // back as null or 7 was refused, and the key is swallowed before the edit sees it.
        if (auto* e = qobject_cast<QLineEdit*>(w); e && e->property("DisplayFormat").isValid() && k->text().size() == 1) {
            QChar c = k->text().at(0);
            LimitaDigitacaoNumerica(c, e);
            if (c.isNull() || c.unicode() == 7)
                return true;
        }
    }
    return QWidget::eventFilter(alvo, ev);
}

void TfrmContasBancarias::keyPressEvent(QKeyEvent* e)
{
    // Each key obeys the enabled state of its button, so HabilitaEdicao alone decides what is
    // allowed in each mode. A key whose button is disabled does nothing, except Esc, which closes
    // the window in browse mode.
    switch (e->key()) {
    case Qt::Key_F6:
        if (btExcluir->isEnabled())
            btExcluirClick();
        return;
    case Qt::Key_F10:
        if (btNovo->isEnabled())
            btNovoClick();
        return;
    case Qt::Key_F12:
        if (btOk->isEnabled())
            btOkClick();
        return;
    case Qt::Key_Escape:
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else
            FechaForm(this);
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void TfrmContasBancarias::closeEvent(QCloseEvent* e)
{
    if (m_editando && Alterado()) {
        // Yes saves first and closes only if the save succeeds; No goes on and loses the changes;
        // Cancel stays in the window.
        const int r = MostraMensagem(S("Dados alterados. Salvar alterações antes de fechar ?"), kAviso, 4);
        // A save refused by the checks (or failed) keeps the window open.
        if (r == idCancel || (r == idYes && !btOkClick())) {
            e->ignore();
            return;
        }
    }
    m_dm->FechaTabelas();
    // Cleared once the tables are closed, so a bank check still waiting in the event queue finds
    // no edit and leaves the closed dataset alone.
    m_editando = false;
    QWidget::closeEvent(e);
}
