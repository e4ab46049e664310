/*
 * Edits one stock lot at a time. The window alternates between browsing, where the key fields at
 * the top are open, and editing, where they are locked and the lot's data can be changed.
 * HabilitaEdicao switches the controls and AjustaCores the colours and the tab pages, so a change
 * of mode needs both. The data lives in the module m_dm, bound to fields and grids. An
 * application-wide event filter turns keys into button clicks and focus changes into field exits.
 * Other windows come in through CadastraLoteModal, which runs a modal window on a module of its
 * own.
 */
#include "ZVFCDLOT.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDLOT.h"
#include "ZVDDOMIN.h"
#include "ZVFAchaBase.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUExportaGrade.h"
#include "ZVUFuncoesForm.h"
#include "ZVUManutencaoProduto.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QEventLoop>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

// Each call makes a new window, which deletes itself on close through WA_DeleteOnClose.
static TRegistraJanela s_registro("frmLotes", [](QWidget* pai) -> QWidget* { return new TfrmLotes(pai); });

namespace {
// The purchase register and the stock entries register a missing lot through this window.
const bool s_cadastro = [] {
    // The two parameter lists run in different orders: size and colour come second and third here
    // but last in CadastraLoteModal. Most of the others are QString, so a swapped pair would still
    // compile; compare the names when either list changes.
    DefineCadastroLote([](QWidget* chamador, const QString& filial, int codtam, int codcor, const QString& codmat,
                          const QString& filmat, const QString& numlot, const QString& filfor, const QString& codfor) {
        TfrmLotes::CadastraLoteModal(chamador, filial, filfor, codfor, numlot, filmat, codmat, codcor, codtam);
    });
    // The value itself carries nothing. Initialising the constant is what makes the lambda run,
    // during static initialisation and so ahead of any window.
    return true;
}();

// Returns the same pointer with its own type, so that a control can be created, named and stored
// in one expression.
template <class T>
T* Nomeia(T* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

QLineEdit* Texto(QWidget* pai, const char* nome, int tamanho, bool somenteLeitura = false)
{
    auto* e = Nomeia(new QLineEdit(pai), nome);
    // Zero means no limit of our own; passing it to setMaxLength would leave a field that holds no
    // text at all. The display fields of MontaGrupos use it.
    if (tamanho > 0)
        e->setMaxLength(tamanho);
    e->setReadOnly(somenteLeitura);
    return e;
}

QToolButton* Reticencias(QWidget* pai, const char* nome)
{
    auto* b = Nomeia(new QToolButton(pai), nome);
    b->setText(QStringLiteral("..."));
    // A click here leaves the focus in the key field beside it, so pressing the button does not
    // set off that field's exit.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QPushButton* Botao(QWidget* pai, const QString& texto, const char* nome, const QString& dica)
{
    auto* b = Nomeia(new QPushButton(texto, pai), nome);
    b->setAutoDefault(false);
    b->setToolTip(dica);
    return b;
}

// Only the Base role of the widget changes; papel says where its colour comes from. Base gives
// plain white, whatever the application palette holds, while Button, for example, gives the
// palette's button colour as background.
void Colore(QWidget* w, QPalette::ColorRole papel)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, papel == QPalette::Base ? QColor(Qt::white) : QApplication::palette().color(papel));
    w->setPalette(p);
}

// True when the focus moves to another control. Opening a popup or switching to another window
// also sends FocusOut, but the user comes back to the same field, so these two reasons do not
// count as an exit.
bool FocoSaindo(const QEvent* ev)
{
    if (ev->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason r = static_cast<const QFocusEvent*>(ev)->reason();
    return r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason;
}
} // namespace

// Hook that ExibeModal calls once the window is visible and before it blocks. While it is empty
// the call is skipped.
std::function<void(TfrmLotes&)> TfrmLotes::AoExibirModal;

// Without a module of its own the window takes the one from CriaDmLote. MontaTela has to run
// first, because the three setup calls after it use the controls it creates.
TfrmLotes::TfrmLotes(QWidget* pai, TdmLote* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmLote())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmLotes"));
    setWindowTitle(QStringLiteral("Cadastro de Lotes"));
    MontaTela();
    ConfiguraGrades();
    VinculaCampos();
    LigaEventos();
    // The window sees every key and every exit of its fields before its controls do.
    qApp->installEventFilter(this);
    // FormCreate.
    AjustaCores(true);
}

TfrmLotes::~TfrmLotes()
{
    qApp->removeEventFilter(this);
    // The module may outlive the window, so the connection is cut before FechaTudo can cause more
    // signals. When the module is a child of the window it is still alive here, since children are
    // deleted only after this body has run.
    m_dm->qr_SaldoLote->disconnect(this);
    m_dm->FechaTudo();
}

// ------------------------------------------------------------------ the screen

void TfrmLotes::MontaTela()
{
    resize(780, 560);
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(MontaChaves());
    principal->addWidget(MontaBarra());
    principal->addWidget(MontaGrupos());
    pcDados = Nomeia(new QTabWidget(this), "pcDados");
    // MontaPaginaGeral uses pcDados as the parent of its page, so the tab widget has to exist by
    // now.
    tsGeral = MontaPaginaGeral();
    pcDados->addTab(tsGeral, QStringLiteral("&1 - Geral"));
    tsAlteracoes = Nomeia(new QWidget(pcDados), "tsAlteracoes");
    auto* la = new QVBoxLayout(tsAlteracoes);
    gdLog = Nomeia(new TZGrade(tsAlteracoes), "gdLog");
    la->addWidget(gdLog);
    pcDados->addTab(tsAlteracoes, QStringLiteral("&2 - Alterações"));
    principal->addWidget(pcDados, 1);
}

QWidget* TfrmLotes::MontaChaves()
{
    auto* painel = Nomeia(new QWidget(this), "pnChaves");
    auto* l = new QHBoxLayout(painel);
    l->setContentsMargins(0, 0, 0, 0);
    EditFilial = Nomeia(new QComboBox(painel), "EditFilial");
    EditFilialFor = Nomeia(new QComboBox(painel), "EditFilialFor");
    DBCODFOR = Texto(painel, "DBCODFOR", 6);
    btCODFOR = Reticencias(painel, "btCODFOR");
    cdRefPro = Texto(painel, "cdRefPro", 20);
    btRefPro = Reticencias(painel, "btRefPro");
    EditLote = Texto(painel, "EditLote", 40);
    l->addWidget(new QLabel(QStringLiteral("Filial:"), painel));
    l->addWidget(EditFilial);
    l->addWidget(new QLabel(QStringLiteral("Fornecedor:"), painel));
    l->addWidget(EditFilialFor);
    l->addWidget(DBCODFOR);
    l->addWidget(btCODFOR);
    l->addWidget(new QLabel(QStringLiteral("Referência de Grade:"), painel));
    l->addWidget(cdRefPro);
    l->addWidget(btRefPro);
    l->addWidget(new QLabel(QStringLiteral("Lote:"), painel));
    l->addWidget(EditLote, 1);
    return painel;
}

QWidget* TfrmLotes::MontaBarra()
{
    auto* barra = Nomeia(new QWidget(this), "pnBarra");
    auto* l = new QHBoxLayout(barra);
    l->setContentsMargins(0, 0, 0, 0);
    // Caption and hint are starting values; AtualizaBotaoAtivacao exchanges them when the lot
    // being edited is inactive.
    BtDesativa = Botao(barra, QStringLiteral("D&esativa"), "BtDesativa", QStringLiteral("Cancela o lote. Via teclado use F6."));
    btBusca = Botao(barra, QStringLiteral("&Busca"), "btBusca", QStringLiteral("Busca um lote. Via teclado use F4."));
    btDesfaz = Botao(barra, QStringLiteral("&Desfaz"), "btDesfaz", QStringLiteral("Desfaz as alterações. Via teclado use Esc."));
    btOk = Botao(barra, QStringLiteral("O&K"), "btOk", QStringLiteral("Grava o lote. Via teclado use F12."));
    l->addWidget(BtDesativa);
    l->addStretch();
    l->addWidget(btBusca);
    l->addWidget(btDesfaz);
    l->addWidget(btOk);
    return barra;
}

QWidget* TfrmLotes::MontaGrupos()
{
    auto* painel = new QWidget(this);
    auto* l = new QHBoxLayout(painel);
    l->setContentsMargins(0, 0, 0, 0);
    auto* fornecedor = Nomeia(new QGroupBox(QStringLiteral(" Fornecedor "), painel), "gbFornecedor");
    auto* lf = new QFormLayout(fornecedor);
    DBNOMFOR = Texto(fornecedor, "DBNOMFOR", 0, true);
    DBULTFOR = Texto(fornecedor, "DBULTFOR", 0, true);
    lf->addRow(QStringLiteral("Razão Social:"), DBNOMFOR);
    lf->addRow(QStringLiteral("Nome Fantasia:"), DBULTFOR);
    auto* grade = Nomeia(new QGroupBox(QStringLiteral("Grade"), painel), "gbGrade");
    auto* lg = new QFormLayout(grade);
    DBDESMAT = Texto(grade, "DBDESMAT", 0, true);
    DBESPMAT = Texto(grade, "DBESPMAT", 0, true);
    DBNOMDIV = Texto(grade, "DBNOMDIV", 0, true);
    DBNOMSUB = Texto(grade, "DBNOMSUB", 0, true);
    lg->addRow(QStringLiteral("Descrição:"), DBDESMAT);
    lg->addRow(QStringLiteral("Especificação:"), DBESPMAT);
    lg->addRow(QStringLiteral("Divisão:"), DBNOMDIV);
    lg->addRow(QStringLiteral("Subdivisão:"), DBNOMSUB);
    for (QLineEdit* e : {DBNOMFOR, DBULTFOR, DBDESMAT, DBESPMAT, DBNOMDIV, DBNOMSUB}) {
        // Without a focus policy these display fields are passed over by Tab and by the Enter key,
        // which moves on with focusNextChild.
        e->setFocusPolicy(Qt::NoFocus);
        Colore(e, QPalette::Button);
    }
    l->addWidget(fornecedor, 1);
    l->addWidget(grade, 1);
    return painel;
}

QWidget* TfrmLotes::MontaPaginaGeral()
{
    auto* pagina = Nomeia(new QWidget(pcDados), "tsGeral");
    auto* lp = new QVBoxLayout(pagina);
    pn_Geral = Nomeia(new QWidget(pagina), "pn_Geral");
    lp->addWidget(pn_Geral);
    auto* l = new QVBoxLayout(pn_Geral);
    l->setContentsMargins(0, 0, 0, 0);
    auto* linha = new QHBoxLayout;
    auto* dados = Nomeia(new QGroupBox(QStringLiteral("Dados"), pn_Geral), "gbDados");
    auto* ld = new QFormLayout(dados);
    DBDATVAL = TfrmAchaBase::CriaData(dados, QStringLiteral("DBDATVAL"));
    DBTONALI = Texto(dados, "DBTONALI", 20);
    DBTAMANH = Texto(dados, "DBTAMANH", 20);
    ld->addRow(QStringLiteral("Data de validade:"), DBDATVAL);
    ld->addRow(QStringLiteral("Tonalidade:"), DBTONALI);
    ld->addRow(QStringLiteral("Tamanho:"), DBTAMANH);
    auto* lote = Nomeia(new QGroupBox(QStringLiteral("Lote"), pn_Geral), "gbLote");
    auto* ll = new QFormLayout(lote);
    // Bound to NUMLOT of the record, so the lot number can be changed while editing. EditLote at
    // the top is the unbound key field; both allow 40 characters.
    DBNUMLOT = Texto(lote, "DBNUMLOT", 40);
    DBFLGPON = Nomeia(new QCheckBox(QStringLiteral("Ponta de estoque?"), lote), "DBFLGPON");
    dbPERABA = Texto(lote, "dbPERABA", 5);
    dbPERABA->setToolTip(QStringLiteral("Percentual de Abatimento"));
    ll->addRow(QStringLiteral("Lote:"), DBNUMLOT);
    // The empty label keeps the check box in line with the fields of the other rows.
    ll->addRow(QString(), DBFLGPON);
    ll->addRow(QStringLiteral("Percentual de Abatimento"), dbPERABA);
    linha->addWidget(dados, 1);
    linha->addWidget(lote, 1);
    l->addLayout(linha);
    auto* saldo = Nomeia(new QGroupBox(QStringLiteral("Saldo do Lote"), pn_Geral), "gbSaldoLote");
    auto* ls = new QVBoxLayout(saldo);
    gdSaldoLote = Nomeia(new TZGrade(saldo), "gdSaldoLote");
    ls->addWidget(gdSaldoLote);
    l->addWidget(saldo, 1);
    return pagina;
}

void TfrmLotes::ConfiguraGrades()
{
    gdSaldoLote->SetSelected({QStringLiteral("CODFIL\t6\tFilial\tT"), QStringLiteral("DESMUL\t20\tSubestoque\tT"),
                              QStringLiteral("QTDEST\t14\tSaldo\tF"), QStringLiteral("RESERV\t14\tReserva\tT"),
                              QStringLiteral("SLT2_QTDEST\t14\tSaldo em~Outros Lotes\tT"),
                              QStringLiteral("SAL_QTDEST\t14\tSaldo~Total\tT"),
                              QStringLiteral("DIF_QTDEST\t14\tSem Lote~Definido\tT")});
    // HabilitaEdicao decides which columns of this dataset can be typed in; the grid itself only
    // rules out new and deleted rows.
    gdSaldoLote->SetDataSet(m_dm->qr_SaldoLote);
    gdSaldoLote->AllowInsert = false;
    gdSaldoLote->AllowDelete = false;
    TZEditorColuna numero;
    numero.tipo = TZEditorColuna::ecNumero;
    numero.decimais = 4;
    gdSaldoLote->DefineEditorColuna(QStringLiteral("QTDEST"), numero);
    // gdSaldoLoteCalcCellColors: what cannot be typed on the button face, black text always.
    gdSaldoLote->OnCalcCellColors = [](TZGrade& g, const QString& campo, TZAparenciaCelula& a) {
        const TZField* f = g.DataSet() ? g.DataSet()->FindField(campo) : nullptr;
        // A column without a field counts as read-only. The null test must stand before
        // f->ReadOnly, which would otherwise go through a null pointer.
        const bool somenteLeitura = g.ReadOnly || !f || f->ReadOnly;
        a.fundo = somenteLeitura ? QApplication::palette().color(QPalette::Button) : QColor(Qt::white);
        a.texto = Qt::black;
    };
    gdLog->SetSelected({QStringLiteral("APEUSU\t10\tUsuário\tT"), QStringLiteral("DATOPE\t18\tData de Alteração\tT"),
                        QStringLiteral("MSGLOG\t40\tAlteração\tT"), QStringLiteral("NOMMAQ\t12\tEstação\tT"),
                        QStringLiteral("NOMSIS\t12\tMódulo\tT"), QStringLiteral("USEROS\t12\tUsuário do SO\tT"),
                        QStringLiteral("VERBAS\t8\tVersão da Base de Dados\tT"),
                        QStringLiteral("VERSIS\t8\tVersão do Sistema\tT")});
    gdLog->SetDataSet(m_dm->qr_Log);
    gdLog->ReadOnly = true;
}

void TfrmLotes::VinculaCampos()
{
    TZQuery* l = m_dm->Lote;
    VinculaCampo(DBDATVAL, l, QStringLiteral("DATVAL"));
    VinculaCampo(DBTONALI, l, QStringLiteral("TONALI"));
    VinculaCampo(DBTAMANH, l, QStringLiteral("TAMANH"));
    VinculaCampo(DBNUMLOT, l, QStringLiteral("NUMLOT"));
    // The check box reads and writes the letters T and F instead of a boolean.
    VinculaCampo(DBFLGPON, l, QStringLiteral("FLGPON"))->DefineValoresMarca(QStringLiteral("T"), QStringLiteral("F"));
    VinculaCampo(dbPERABA, l, QStringLiteral("PERABA"));
}

void TfrmLotes::LigaEventos()
{
    connect(btCODFOR, &QToolButton::clicked, this, [this] { DBCODFORCustomDlg(); });
    connect(btRefPro, &QToolButton::clicked, this, [this] { cdRefProCustomDlg(); });
    connect(btBusca, &QPushButton::clicked, this, [this] { btBuscaClick(); });
    connect(BtDesativa, &QPushButton::clicked, this, [this] { BtDesativaClick(); });
    connect(btDesfaz, &QPushButton::clicked, this, [this] { btDesfazClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    // gdSaldoLoteFieldChanged: a typed balance gives the quantity without lot again.
    connect(m_dm->qr_SaldoLote, &TZQuery::ValorAlterado, this, [this](int, int coluna, const QVariant&) {
        TZQuery* s = m_dm->qr_SaldoLote;
        // Values written while a lot is being loaded are not typed ones and are let by. The column
        // test limits the recalculation to QTDEST, so a change in any other column does not start
        // it.
        if (!m_carregando && s->Active() && coluna == s->IndiceCampo(QStringLiteral("QTDEST")))
            m_dm->AtualizaSemLote();
    });
}

// ------------------------------------------------------------------ modes

void TfrmLotes::HabilitaEdicao(bool editar)
{
    // Set before AtualizaBotaoAtivacao is called below, which reads it to decide whether the
    // button is available.
    m_editando = editar;
    pn_Geral->setEnabled(editar);
    btDesfaz->setEnabled(editar);
    btOk->setEnabled(editar);
    // The key controls and the search button are the mirror image of the edit controls: the key
    // cannot change under a lot that is being edited.
    for (QWidget* w : std::initializer_list<QWidget*>{DBCODFOR, btCODFOR, EditFilial, EditFilialFor, cdRefPro, btRefPro,
                                                       EditLote, btBusca})
        w->setEnabled(!editar);
    AtualizaBotaoAtivacao();
    if (editar)
        DBDATVAL->setFocus();
    else if (EditFilialFor->isEnabled() && EditFilialFor->isVisible())
        EditFilialFor->setFocus();
    if (pcDados->isEnabled())
        pcDados->setCurrentWidget(tsGeral);
    // The balance grid: only the lot's own balance is typed, and only while editing an
    // active lot.
    gdSaldoLote->setEnabled(true);
    TZQuery* s = m_dm->qr_SaldoLote;
    // The flags belong to the fields of the open dataset. A call made while it is closed leaves
    // them untouched, so they have to be set again after it is opened.
    if (s->Active()) {
        static const QStringList fixos{QStringLiteral("CODFIL"), QStringLiteral("DESMUL"), QStringLiteral("RESERV"),
                                       QStringLiteral("SAL_QTDEST"), QStringLiteral("SLT2_QTDEST"),
                                       QStringLiteral("DIF_QTDEST")};
        // Example: while editing an active lot, QTDEST gets ReadOnly false and SAL_QTDEST true.
        // For an inactive lot, or when browsing, QTDEST becomes read-only as well. Columns outside
        // both cases stay writable.
        for (int i = 0; i < s->FieldCount(); ++i) {
            TZField& f = s->Fields(i);
            const QString nome = AjustaNomeBanco(f.FieldName()).toUpper();
            if (fixos.contains(nome))
                f.ReadOnly = true;
            else if (nome == QLatin1String("QTDEST"))
                f.ReadOnly = !editar || m_dm->LoteInativo();
            else
                f.ReadOnly = false;
        }
        // The cell colours come from these ReadOnly flags, so the grid has to work them out again.
        gdSaldoLote->AtualizaCores();
    }
}

void TfrmLotes::AtualizaBotaoAtivacao()
{
    TZQuery* l = m_dm->Lote;
    // Being in edit mode is not enough: the record must be there before LOTATI is read. Only the
    // value F means inactive; an empty LOTATI counts as active.
    const bool comLote = m_editando && l->Active() && !l->IsEmpty();
    const bool inativo = comLote && l->FieldByName(QStringLiteral("LOTATI")).AsString() == QLatin1String("F");
    BtDesativa->setText(inativo ? QStringLiteral("&Ativa") : QStringLiteral("D&esativa"));
    BtDesativa->setToolTip(inativo ? QStringLiteral("Ativa o lote. Via teclado use F6.")
                                   : QStringLiteral("Cancela o lote. Via teclado use F6."));
    BtDesativa->setEnabled(comLote);
}

void TfrmLotes::AjustaCores(bool navegacao)
{
    if (pcDados->isEnabled())
        pcDados->setCurrentWidget(tsGeral);
    // pn_Geral lies inside pcDados and stays disabled as long as pcDados is. For the same reason
    // the setFocus on DBDATVAL in HabilitaEdicao takes effect only if this has already enabled the
    // tabs.
    pcDados->setEnabled(!navegacao);
    for (QWidget* w : std::initializer_list<QWidget*>{EditFilial, EditFilialFor, DBCODFOR, cdRefPro, EditLote})
        Colore(w, navegacao ? QPalette::Base : QPalette::Button);
    for (QWidget* w : std::initializer_list<QWidget*>{DBDATVAL, DBTONALI, DBTAMANH, dbPERABA})
        Colore(w, navegacao ? QPalette::Button : QPalette::Base);
    // The editable lot number gets the tooltip background instead of white, which sets it apart
    // from the other fields.
    Colore(DBNUMLOT, navegacao ? QPalette::Button : QPalette::ToolTipBase);
    if (!navegacao)
        pcDados->setCurrentWidget(tsGeral);
}

// ------------------------------------------------------------------ showing and closing

void TfrmLotes::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Show events also come when a window is shown again after being hidden. Running FormShow a
    // second time would put the window back into browsing in the middle of an edit.
    if (m_mostrado)
        return;
    m_mostrado = true;
    FormShow();
}

void TfrmLotes::FormShow()
{
    // Both lists must be filled before a branch is selected, because findData searches the
    // entries. A branch that is not found gives -1, which leaves the combo without a selection.
    PreencheComboDominio(EditFilial, 31);
    PreencheComboDominio(EditFilialFor, 31);
    HabilitaEdicao(false);
    // These flags are read at the first show only, so a call from another window has to be
    // prepared before show().
    if (m_compras) {
        MostraChamadaCompras();
    } else if (m_lancamento) {
        MostraChamadaLancamento();
    } else {
        EditFilial->setCurrentIndex(EditFilial->findData(FilialAtual));
        EditFilialFor->setCurrentIndex(EditFilialFor->findData(FilialAtual));
        EditFilialFor->setFocus();
    }
}

void TfrmLotes::ExibeModal()
{
    m_modal = true;
    // Flag and modality are set while the window is still hidden: changing a window flag hides a
    // visible window, and modality takes effect at the next show.
    setWindowFlag(Qt::Window, true);
    setWindowModality(Qt::ApplicationModal);
    // The caller deletes the window after the loop; deleting itself on close would pull it away
    // from under this method.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QEventLoop laco;
    QPointer<TfrmLotes> eu(this);
    show();
    activateWindow();
    if (eu && isVisible() && AoExibirModal)
        AoExibirModal(*this);
    // The window may already have been closed or destroyed during show() or the hook. Its
    // closeEvent is then over, nothing would quit the loop, and exec() would not return.
    if (!eu || !isVisible())
        return;
    // Second way out of the loop, for a window that is destroyed without passing through
    // closeEvent.
    connect(this, &QObject::destroyed, &laco, &QEventLoop::quit);
    m_laco = &laco;
    laco.exec();
    // laco ends with this method, so the pointer must not survive it. If the window is gone, there
    // is no member left to write to.
    if (eu)
        m_laco = nullptr;
}

void TfrmLotes::CadastraLoteModal(QWidget* chamador, const QString& filial, const QString& filfor, const QString& codfor,
                                  const QString& numlot, const QString& filmat, const QString& codmat, int codcor,
                                  int codtam)
{
    // The call works on data of its own: a lots window open from the menu keeps its lot, its
    // unsaved changes and its open datasets.
    auto* dados = new TdmLote();
    QPointer<TfrmLotes> janela(new TfrmLotes(chamador ? chamador->window() : nullptr, dados));
    // The module now dies with the window. The constructor needed it first, so it can only be
    // handed over afterwards.
    dados->setParent(janela);
    janela->PreparaChamada(chamador, filial, filfor, codfor, numlot, filmat, codmat, codcor, codtam);
    janela->ExibeModal();
    // The QPointer is null if the window was destroyed in the meantime, and deleting null does
    // nothing.
    delete janela.data();
}

// FormCloseQuery.
bool TfrmLotes::PodeFechar()
{
    // Nothing is asked when called with m_lancamento set, when browsing (btOk is disabled then) or
    // when no change is pending.
    if (m_lancamento || !btOk->isEnabled() || !m_dm->AlteracoesPendentes())
        return true;
    const int r = MostraMensagem(QStringLiteral("Foram alterados dados do lote. Deseja gravar as alterações antes de sair da tela?"),
                                 QStringLiteral("Aviso"), 4);
    // If saving fails, the false result keeps the window open with the data still in it.
    if (r == idYes)
        return GravaLote();
    if (r == idNo) {
        // Leaving edit mode disables btOk, so a further close request goes through without asking
        // the question again.
        HabilitaEdicao(false);
        return true;
    }
    return false;
}

void TfrmLotes::closeEvent(QCloseEvent* e)
{
    if (!PodeFechar()) {
        e->ignore();
        return;
    }
    // FormClose.
    m_dm->FechaTudo();
    if (QWidget* foco = focusWidget())
        foco->clearFocus();
    QWidget::closeEvent(e);
    // m_laco is set only while ExibeModal is waiting; a window opened from the menu has no loop to
    // end.
    if (m_laco)
        m_laco->quit();
}

// ------------------------------------------------------------------ keys and exits

bool TfrmLotes::eventFilter(QObject* alvo, QEvent* ev)
{
    const QEvent::Type tipo = ev->type();
    // The filter hangs on the application and sees the events of all its objects, so the cheap
    // test on the type comes first.
    if (tipo != QEvent::KeyPress && tipo != QEvent::ShortcutOverride && tipo != QEvent::FocusOut)
        return QWidget::eventFilter(alvo, ev);
    auto* w = qobject_cast<QWidget*>(alvo);
    // isAncestorOf is true only within the same window, so keys typed in a dialog opened from here
    // are left alone.
    if (!w || (w != this && !isAncestorOf(w)))
        return QWidget::eventFilter(alvo, ev);
    if (tipo == QEvent::FocusOut)
        return SaidaDeCampo(alvo, ev) || QWidget::eventFilter(alvo, ev);
    auto* k = static_cast<QKeyEvent*>(ev);
    const int tecla = k->key();
    const bool daJanela = tecla == Qt::Key_F4 || tecla == Qt::Key_F6 || tecla == Qt::Key_F12 || tecla == Qt::Key_Escape;
    if (tipo == QEvent::ShortcutOverride) {
        // The window's keys are not shortcuts of the main window.
        if (daJanela && k->modifiers() == Qt::NoModifier) {
            // An accepted ShortcutOverride makes Qt deliver the key as an ordinary KeyPress, which
            // then comes back through this filter and reaches FormKeyDown.
            ev->accept();
            return true;
        }
        return QWidget::eventFilter(alvo, ev);
    }
    // Only the bare key counts: Alt+F4, for instance, is not taken for the search key and keeps
    // its usual meaning.
    if (daJanela && k->modifiers() == Qt::NoModifier)
        return FormKeyDown(tecla);
    return FormKeyPress(alvo, k) || QWidget::eventFilter(alvo, ev);
}

// Goes through click(), so a key does just what the button does. The four keys are swallowed even
// when their button is disabled, so nothing else reacts to them. Escape has two steps: it undoes
// while editing and closes the window when browsing.
bool TfrmLotes::FormKeyDown(int tecla)
{
    switch (tecla) {
    case Qt::Key_F4:
        if (btBusca->isEnabled())
            btBusca->click();
        return true;
    case Qt::Key_F6:
        if (BtDesativa->isEnabled())
            BtDesativa->click();
        return true;
    case Qt::Key_F12:
        if (btOk->isEnabled())
            btOk->click();
        return true;
    case Qt::Key_Escape:
        if (btDesfaz->isEnabled())
            btDesfaz->click();
        else
            FechaForm(this);
        return true;
    default:
        return false;
    }
}

bool TfrmLotes::FormKeyPress(QObject* alvo, QKeyEvent* e)
{
    auto* w = static_cast<QWidget*>(alvo);
    // Walks up from the control to the window: an editor inside a grid cell has the view among its
    // parents, and the grid keeps its own handling of Enter and typed characters.
    for (QWidget* p = w; p && p != this; p = p->parentWidget())
        if (qobject_cast<QAbstractItemView*>(p))
            return false;
    if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QAbstractButton*>(w))
        return false;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        // Moving on this way sends a normal FocusOut to the field being left, so Enter runs the
        // same exit as Tab.
        focusNextChild();
        return true;
    }
    auto* texto = qobject_cast<QLineEdit*>(w);
    if (!texto || e->text().size() != 1 || !e->text().at(0).isPrint())
        return false;
    QChar c = e->text().at(0);
    // The answer comes back in c: 0 drops the key silently and 7, the bell character, drops it
    // with a beep. Otherwise the event goes on to the field.
    LimitaDigitacaoNumerica(c, texto);
    if (c.unicode() == 7)
        QApplication::beep();
    return c.unicode() == 0 || c.unicode() == 7;
}

// The exits of the key fields and of the discount percentage, when the user leaves them.
bool TfrmLotes::SaidaDeCampo(QObject* alvo, QEvent* ev)
{
    // m_suspendeSaida and m_carregando mute the exits while the focus or the data are moved by
    // code.
    if (!FocoSaindo(ev) || m_suspendeSaida || m_carregando)
        return false;
    auto* w = static_cast<QWidget*>(alvo);
    // A focused field that gets disabled, as HabilitaEdicao does with the key fields, also loses
    // the focus; that is no exit by the user.
    if (!w->isEnabled())
        return false;
    if (alvo == DBCODFOR)
        DBCODFORExit();
    else if (alvo == cdRefPro)
        cdRefProExit();
    else if (alvo == EditLote)
        EditLoteExit();
    else if (alvo == dbPERABA)
        // A refused percentage keeps the focus: the exit is abandoned.
        return !dbPERABAExit();
    // The key field exits do not hold the event back: the field still receives its FocusOut after
    // its handler has run.
    return false;
}
