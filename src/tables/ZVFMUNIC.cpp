/*
 * Edits one municipality at a time: every field control except the code box is bound to the row in
 * the data module's qrDinMun, so checks and saving read the row, not the controls. The window is
 * either idle, waiting for a code, a search or a new row, or editing; HabilitaEdicao and
 * ColoreCampos switch the two, and m_editando and m_novo tell the handlers which applies. A typed
 * or searched code goes through CarregaMunicipio and then EntraEmEdicaoCarregado. Saving, undoing
 * and deleting reopen the empty row with AbreVazio before VoltaAOcioso. Buttons, function keys and
 * focus changes all end in the same handlers.
 */
#include "ZVFMUNIC.h"

#include "ZVCVinculo.h"
#include "ZVDMUNIC.h"
#include "ZVFCDBAI.h"
#include "ZVFLCMUN.h"
#include "ZVUDataSet.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMUNIC.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

// The object's constructor runs during static initialisation and hands over the form name with a
// factory. The factory passes no data module, so the window's constructor gets one from
// CriaDmMunicipios.
static TRegistraJanela s_registro("frmMunicipios", [](QWidget* pai) -> QWidget* { return new TfrmMunicipios(pai); });

namespace {
// Decodes the literal as UTF-8, so accented captions do not depend on the system's 8-bit encoding.
QString S(const char* t) { return QString::fromUtf8(t); }
const QString kAviso = QStringLiteral("Aviso");

QToolButton* BotaoMun(QWidget* pai, const QString& texto, const char* nome, const QString& dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

template <class T>
T* NomeiaMun(T* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

// Takes the colour from the application's palette, not from the widget's own, because earlier
// calls have already overwritten Base and Button there: asking for Button after a ToolTipBase
// paint would otherwise return the ToolTipBase colour.
void PintaMun(QWidget* w, QPalette::ColorRole papel)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette(w).color(papel));
    p.setColor(QPalette::Button, QApplication::palette(w).color(papel));
    w->setPalette(p);
}

// An Exception gives its Message(); any other std::exception gives its what() text, read as UTF-8.
QString MensagemDe(const std::exception& e)
{
    const auto* x = dynamic_cast<const Exception*>(&e);
    return x ? x->Message() : QString::fromUtf8(e.what());
}
} // namespace

TfrmMunicipios::TfrmMunicipios(QWidget* pai, TdmMunicipios* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmMunicipios())
{
    setObjectName(QStringLiteral("frmMunicipios"));
    setWindowTitle(S("Municípios"));
    // An accepted close deletes the window, so it has to be created with new and no pointer to it
    // may be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    // The controls must exist before Conecta, which dereferences their pointers to attach the
    // signals.
    MontaTela();
    Conecta();
    // Creation: the empty municipality; a table that cannot be opened closes the window.
    try {
        m_dm->AbreVazio();
    } catch (const std::exception&) {
        MostraMensagem(S("Falha na abertura da tabela de Municípios!"), QStringLiteral("Erro"), 0);
        // Queued because the object is still under construction; the close runs once control is
        // back in the event loop. The return leaves FormShow out, so nothing is bound to a table
        // that did not open.
        QMetaObject::invokeMethod(this, [this] { FechaForm(this); }, Qt::QueuedConnection);
        return;
    }
    FormShow();
}

TfrmMunicipios::~TfrmMunicipios()
{
    // Covers a window destroyed without a close event, for instance along with its parent. The
    // data module must still be alive at this point.
    if (m_dm->qrDinMun->Active())
        m_dm->FechaTabelas();
}

// ------------------------------------------------------------------ screen

void TfrmMunicipios::MontaTela()
{
    auto* l = new QVBoxLayout(this);
    l->addWidget(MontaBarra());
    auto* codigo = new QHBoxLayout;
    codigo->addWidget(new QLabel(S("Código do Município"), this));
    dbCodigo = NomeiaMun(new QLineEdit(this), "dbCodigo");
    btBusca = BotaoMun(this, QStringLiteral("..."), "btBusca", S("Localiza municípios. Via teclado use F4"));
    codigo->addWidget(dbCodigo);
    codigo->addWidget(btBusca);
    codigo->addStretch();
    l->addLayout(codigo);
    l->addWidget(MontaDados());
    l->addStretch();
    // Comes last because findChildren sees only the controls that exist by now; one added later
    // would miss the function keys, the Enter step and the exit handling in eventFilter.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

QWidget* TfrmMunicipios::MontaBarra()
{
    auto* barra = new QWidget(this);
    auto* l = new QHBoxLayout(barra);
    l->setContentsMargins(0, 0, 0, 0);
    btBairros = BotaoMun(barra, QStringLiteral("&Bairros"), "btBairros", S("Bairros do município. Via teclado use F7"));
    btNovo = BotaoMun(barra, QStringLiteral("&Novo"), "btNovo", S("Novo registro. Via teclado use F10"));
    btDesfaz = BotaoMun(barra, QStringLiteral("&Desfaz"), "btDesfaz", S("Cancelar edição do registro. Via teclado use Esc"));
    btExcluir = BotaoMun(barra, QStringLiteral("&Excluir"), "btExcluir", S("Excluir registro. Via teclado use F6"));
    btOk = BotaoMun(barra, QStringLiteral("O&K"), "btOk", S("Gravar registro. Via teclado use F12"));
    for (QToolButton* b : {btBairros, btNovo, btDesfaz, btExcluir, btOk})
        l->addWidget(b);
    l->addStretch();
    return barra;
}

QWidget* TfrmMunicipios::MontaDados()
{
    PanelDados = NomeiaMun(new QWidget(this), "PanelDados");
    auto* g = new QGridLayout(PanelDados);
    dbCEPINI = NomeiaMun(new QLineEdit(PanelDados), "dbCEPINI");
    DBCEPFin = NomeiaMun(new QLineEdit(PanelDados), "DBCEPFin");
    dbUF = NomeiaMun(new QComboBox(PanelDados), "dbUF");
    dbEstado = NomeiaMun(new QComboBox(PanelDados), "dbEstado");
    // Display only: it shows the name of the state held in SIGEST, the same field that dbUF edits.
    dbEstado->setEnabled(false);
    dbCidade = NomeiaMun(new QLineEdit(PanelDados), "dbCidade");
    cb_Ibg = NomeiaMun(new QComboBox(PanelDados), "cb_Ibg");
    // The position in this list is the grid row, so reordering the entries reorders the screen.
    const QList<std::pair<QString, QWidget*>> linhas{{QStringLiteral("CEP Inicial"), dbCEPINI},
                                                     {QStringLiteral("CEP Final"), DBCEPFin},
                                                     {QStringLiteral("UF"), dbUF},
                                                     {QStringLiteral("Estado"), dbEstado},
                                                     {QStringLiteral("Nome"), dbCidade},
                                                     {S("Município na Tabela do IBGE"), cb_Ibg}};
    for (int i = 0; i < linhas.size(); ++i) {
        g->addWidget(new QLabel(linhas[i].first, PanelDados), i, 0);
        g->addWidget(linhas[i].second, i, 1);
    }
    return PanelDados;
}

void TfrmMunicipios::Conecta()
{
    connect(btBusca, &QToolButton::clicked, this, [this] { btBuscaClick(); });
    connect(btBairros, &QToolButton::clicked, this, [this] { btBairrosClick(); });
    connect(btNovo, &QToolButton::clicked, this, [this] { btNovoClick(); });
    connect(btDesfaz, &QToolButton::clicked, this, [this] { btDesfazClick(); });
    connect(btExcluir, &QToolButton::clicked, this, [this] { btExcluirClick(); });
    connect(btOk, &QToolButton::clicked, this, [this] { btOkClick(); });
    // The UF chosen (the binding writes it first): the IBGE list follows it.
    connect(dbUF, &QComboBox::activated, this, [this] {
        // The signal comes only from a choice by the user, not from the code showing a row.
        // Queuing lets every handler of the signal finish first, including the binding, which is
        // connected later than this one.
        QMetaObject::invokeMethod(this, [this] { dbUFExit(); }, Qt::QueuedConnection);
    });
}

void TfrmMunicipios::FormShow()
{
    // The states must be open before VinculaCampos, which walks them to fill both state combos.
    m_dm->AbreEstados();
    VinculaCampos();
    HabilitaEdicao(false, false);
    ColoreCampos(false);
}

void TfrmMunicipios::VinculaCampos()
{
    TZQuery* q = m_dm->qrDinMun;
    // The UF list starts with a blank entry so that the state can be left empty. The lists run in
    // parallel: a row with ESTADO "SP" and NOMEST "São Paulo" gives "SP" in dbUF, and "São Paulo"
    // standing for "SP" in dbEstado.
    QStringList ufs{QString()}, nomes, estados;
    TZQuery* e = m_dm->qrEST;
    for (e->First(); !e->Eof(); e->Next()) {
        const QString uf = e->FieldByName(QStringLiteral("ESTADO")).AsString().trimmed();
        ufs << uf;
        estados << uf;
        nomes << e->FieldByName(QStringLiteral("NOMEST")).AsString();
    }
    VinculaCampo(dbUF, q, QStringLiteral("SIGEST"))->DefineValoresCombo(ufs, ufs);
    VinculaCampo(dbEstado, q, QStringLiteral("SIGEST"))->DefineValoresCombo(nomes, estados);
    VinculaCampo(dbCEPINI, q, QStringLiteral("CEPINI"));
    // CODCEP is the end of the range that CEPINI starts.
    VinculaCampo(DBCEPFin, q, QStringLiteral("CODCEP"));
    VinculaCampo(dbCidade, q, QStringLiteral("NOMCID"));
    PreencheIBG();
}

// The IBGE names of the state's list; the code held stays chosen when it is in the list.
void TfrmMunicipios::PreencheIBG()
{
    QStringList nomes, codigos;
    TZQuery* i = m_dm->qr_IBG;
    // With the query closed both lists stay empty, which empties the combo.
    if (i->Active())
        for (i->First(); !i->Eof(); i->Next()) {
            nomes << i->FieldByName(QStringLiteral("VIRTUAL")).AsString();
            codigos << i->FieldByName(QStringLiteral("CODIBG")).AsString().trimmed();
        }
    // The binding is made on the first call and found again as a child of the combo afterwards, so
    // that refilling the list does not bind the field twice.
    auto* v = cb_Ibg->findChild<TZVinculoCampo*>();
    if (!v)
        v = VinculaCampo(cb_Ibg, m_dm->qrDinMun, QStringLiteral("CODIBG"));
    v->DefineValoresCombo(nomes, codigos);
    // Shows the row's code again, now looked up in the new list.
    v->Mostra();
}

QString TfrmMunicipios::Texto(const char* campo) const
{
    // Reads the row, so text still being typed in a control is not seen until it has been written
    // there; btOkClick calls GravaEdicaoPendente for that reason. Null comes back as an empty
    // string.
    const TZField& f = m_dm->qrDinMun->FieldByName(QString::fromLatin1(campo));
    return f.IsNull() ? QString() : f.AsString();
}

// ------------------------------------------------------------------ modes

void TfrmMunicipios::HabilitaEdicao(bool editando, bool exclui)
{
    // Set before any control is disabled or focused: those steps send FocusOut events, and
    // eventFilter decides by this flag whether leaving dbCodigo loads a code or leaving dbUF
    // reloads the IBGE list.
    m_editando = editando;
    dbCodigo->setEnabled(!editando);
    btBusca->setEnabled(!editando);
    btNovo->setEnabled(!editando);
    for (QWidget* w : std::initializer_list<QWidget*>{PanelDados, btDesfaz, btOk, btBairros, cb_Ibg})
        w->setEnabled(editando);
    // Apart from the editing flag because a new row is edited but cannot be deleted.
    btExcluir->setEnabled(exclui);
    if (editando)
        dbCEPINI->setFocus();
    else
        dbCodigo->setFocus();
}

void TfrmMunicipios::ColoreCampos(bool editando)
{
    // The ToolTipBase colour marks where typing is expected: the data fields while editing, the
    // code box while idle. dbEstado is left out, as it is never typed in.
    const QPalette::ColorRole dados = editando ? QPalette::ToolTipBase : QPalette::Window;
    for (QWidget* w : std::initializer_list<QWidget*>{dbCEPINI, DBCEPFin, dbUF, dbCidade, cb_Ibg})
        PintaMun(w, dados);
    PintaMun(dbCodigo, editando ? QPalette::Window : QPalette::ToolTipBase);
}

void TfrmMunicipios::EntraEmEdicaoCarregado()
{
    m_novo = false;
    // Replaces what was typed with the code as the row holds it.
    dbCodigo->setText(Texto("CODIGO"));
    HabilitaEdicao(true, true);
    ColoreCampos(true);
    // Must follow the two calls above, which enable and colour cb_Ibg regardless of the state.
    // Without a UF there is no IBGE list to choose from.
    const bool comUF = !Texto("SIGEST").trimmed().isEmpty();
    cb_Ibg->setEnabled(comUF);
    PintaMun(cb_Ibg, comUF ? QPalette::ToolTipBase : QPalette::Button);
}

void TfrmMunicipios::VoltaAOcioso()
{
    // Resets the window only; the callers run AbreVazio first, so that the bound controls are
    // empty too.
    m_novo = false;
    dbCodigo->clear();
    HabilitaEdicao(false, false);
    ColoreCampos(false);
}

// ------------------------------------------------------------------ commands

bool TfrmMunicipios::CarregaMunicipio(const QString& codigo)
{
    const QString digitado = codigo.trimmed();
    const bool achou = m_dm->CarregaMunicipio(CodigoMunicipio(digitado));
    // Runs whether or not the row was found, so the list never stays that of the previous
    // municipality.
    PreencheIBG();
    // "0" is the value btBuscaClick starts with, so a search that ends without a choice gives no
    // message.
    if (!achou && digitado != QLatin1String("0")) {
        MostraMensagem(S("Nenhum município foi selecionado!"), S("Atenção!"), 1);
        dbCodigo->setFocus();
    }
    return achou;
}

void TfrmMunicipios::dbCodigoExit()
{
    // Tested again because the call arrives through the event queue, and editing may have begun
    // since the focus left.
    if (m_editando)
        return;
    const QString codigo = dbCodigo->text();
    if (codigo.trimmed().isEmpty())
        return;
    if (CarregaMunicipio(codigo))
        EntraEmEdicaoCarregado();
    else
        dbCodigo->setText(codigo);
}

void TfrmMunicipios::btBuscaClick()
{
    if (m_editando)
        return;
    // The search writes the chosen code into this variable; left at "0", it loads nothing and the
    // code box is cleared.
    QString codigo = QStringLiteral("0");
    CriaFrmLocalizaMunicipios()->LocalizarMunicipios(codigo);
    dbCodigo->setText(codigo);
    if (CarregaMunicipio(codigo))
        EntraEmEdicaoCarregado();
    else
        dbCodigo->clear();
}

void TfrmMunicipios::dbUFExit()
{
    if (!m_editando)
        return;
    // Text and stored value are the same in this combo, so the text shown can serve as the key for
    // AbreIBG.
    const QString uf = dbUF->currentText().trimmed();
    if (uf.isEmpty()) {
        cb_Ibg->setEnabled(false);
        PintaMun(cb_Ibg, QPalette::Button);
        return;
    }
    // The code chosen stays in the row even when the new state's list lacks it.
    m_dm->AbreIBG(uf);
    PreencheIBG();
    cb_Ibg->setEnabled(true);
    PintaMun(cb_Ibg, QPalette::ToolTipBase);
}

void TfrmMunicipios::btNovoClick()
{
    if (m_editando)
        return;
    // The old row and its IBGE list are dropped before Append, so the new row starts with an empty
    // list until a UF is chosen.
    m_dm->AbreVazio();
    m_dm->AbreIBG(QString());
    PreencheIBG();
    m_dm->qrDinMun->Append();
    dbCodigo->clear();
    HabilitaEdicao(true, false);
    // Has to come after HabilitaEdicao, which enables this button; the neighbourhoods are
    // available only for a municipality already saved.
    btBairros->setEnabled(false);
    ColoreCampos(true);
    cb_Ibg->setEnabled(false);
    PintaMun(cb_Ibg, QPalette::Button);
    m_novo = true;
}

void TfrmMunicipios::btDesfazClick()
{
    if (!m_editando)
        return;
    // The question appears only when something changed, and any answer but Yes goes on editing.
    if (m_dm->Alterado()
        && MostraMensagem(S("Dados alterados. Deseja abandonar alterações ?"), S("Abandono de alteração"), 3) != idYes)
        return;
    m_dm->AbreVazio();
    VoltaAOcioso();
}

void TfrmMunicipios::btExcluirClick()
{
    // A key or a direct call can get here without a click, so the button's state is tested as
    // well.
    if (!btExcluir->isEnabled() || m_novo)
        return;
    if (MostraMensagem(S("Você deseja mesmo excluir este município?"), QStringLiteral("Confirmação"), 3) != idYes)
        return;
    try {
        m_dm->ExcluiMunicipio();
    } catch (const std::exception& e) {
        // A failed deletion also ends idle with an empty row; the window is reset before the
        // message is shown.
        m_dm->AbreVazio();
        VoltaAOcioso();
        MostraMensagem(MensagemDe(e), QStringLiteral("Erro"), 0);
        return;
    }
    m_dm->AbreVazio();
    VoltaAOcioso();
}

void TfrmMunicipios::btBairrosClick()
{
    if (!btBairros->isEnabled() || m_novo)
        return;
    CriaFrmBairro()->Mostra(this);
}

// ------------------------------------------------------------------ save

// The field checks, collected in one box; a CEP that is no number stops with its error.
bool TfrmMunicipios::ConfereCampos()
{
    QString conversao;
    // The values are matched by position: state, name, first CEP, last CEP, IBGE code. All are
    // strings, so swapping two would still compile.
    const QString mensagens = VerificaCamposMunicipio(
        {Texto("SIGEST"), Texto("NOMCID"), Texto("CEPINI"), Texto("CODCEP"), Texto("CODIBG")}, &conversao);
    if (!conversao.isEmpty()) {
        MostraMensagem(conversao, QStringLiteral("Erro"), 0);
        return false;
    }
    if (!mensagens.isEmpty()) {
        MostraMensagem(mensagens, kAviso, 1);
        return false;
    }
    return true;
}

// The municipality whose range meets the one typed, if any: Yes saves the overlap; any
// other answer drops the pending edit (a new row goes) and the window stays editing.
bool TfrmMunicipios::ConfirmaConflito()
{
    // Reads the result of the ProcuraConflito call that btOkClick makes just before; closed or
    // empty means that no other range is met.
    TZQuery* c = m_dm->qrDinVerificaLimites;
    if (!c->Active() || c->IsEmpty())
        return true;
    const auto campo = [c](const char* n) { return c->FieldByName(QString::fromLatin1(n)).AsString(); };
    const QString pergunta =
        MensagemConflitoFaixa(campo("CEPINI"), campo("CODCEP"), campo("NOMCID"), campo("SIGEST"), campo("CODIGO"));
    if (MostraMensagem(pergunta, kAviso, 4) == idYes)
        return true;
    TZQuery* q = m_dm->qrDinMun;
    // An open edit or insert is cancelled first; CancelUpdates then drops the changes already
    // posted but still pending.
    if (q->State() != TZDataSetState::dsBrowse)
        q->Cancel();
    q->CancelUpdates();
    return false;
}

bool TfrmMunicipios::btOkClick()
{
    if (!m_editando)
        return false;
    // Writes the control still being edited into the row; the checks below read the row and would
    // otherwise test the old value.
    GravaEdicaoPendente(this);
    m_gravado = false;
    if (CepIncompleto(Texto("CEPINI"), Texto("CODCEP"))) {
        MostraMensagem(S("Dados de CEP incompletos, verifique."), kAviso, 2);
        return false;
    }
    m_dm->ProcuraConflito(Texto("CODIGO"), Texto("CEPINI"), Texto("CODCEP"));
    // The order matters: the overlap question is asked only when the field checks pass, and either
    // refusal leaves before anything is saved.
    if (!ConfereCampos() || !ConfirmaConflito())
        return false;
    try {
        m_dm->GravaMunicipio(m_novo);
    } catch (const std::exception& e) {
        // Rolled back: the municipality stays on screen as typed, still pending.
        if (m_novo) {
            // A new row that was already posted is put back into edit, and its CODIGO is cleared
            // so that the next attempt does not carry a code from the failed one.
            TZQuery* q = m_dm->qrDinMun;
            if (q->State() == TZDataSetState::dsBrowse && !q->IsEmpty()) {
                q->Edit();
                q->FieldByName(QStringLiteral("CODIGO")).Clear();
            }
        }
        MostraErroOriginal(S("Falha na gravação."), MensagemDe(e));
        return false;
    }
    m_gravado = true;
    MostraMensagem(S("Gravação efetuada com sucesso."), kAviso, 2);
    m_dm->AbreVazio();
    VoltaAOcioso();
    return true;
}

// ------------------------------------------------------------------ keys and closing

bool TfrmMunicipios::eventFilter(QObject* alvo, QEvent* ev)
{
    auto* w = qobject_cast<QWidget*>(alvo);
    if (ev->type() == QEvent::FocusOut && w == dbCodigo && !m_editando) {
        const auto razao = static_cast<QFocusEvent*>(ev)->reason();
        // Switching to another window or opening a popup is not leaving the field, so nothing is
        // loaded then. The call is queued because it may open a message box or move the focus,
        // which should wait until the current focus change is over.
        if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason)
            QMetaObject::invokeMethod(this, [this] { dbCodigoExit(); }, Qt::QueuedConnection);
    }
    if (ev->type() == QEvent::FocusOut && w == dbUF && m_editando) {
        const auto razao = static_cast<QFocusEvent*>(ev)->reason();
        if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason)
            QMetaObject::invokeMethod(this, [this] { dbUFExit(); }, Qt::QueuedConnection);
    }
    // Keys sent to another top-level window, such as the open list of a combo, are left alone, so
    // Esc there closes the list and does not undo the edit.
    if (ev->type() == QEvent::KeyPress && w && w->window() == window()) {
        auto* k = static_cast<QKeyEvent*>(ev);
        const int tecla = k->key();
        if (tecla == Qt::Key_F4 || tecla == Qt::Key_F6 || tecla == Qt::Key_F7 || tecla == Qt::Key_F10
            || tecla == Qt::Key_F12 || tecla == Qt::Key_Escape) {
            keyPressEvent(k);
            // Consumed here; if the control ignored the key, it would travel up to this window and
            // run the command a second time.
            return true;
        }
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(alvo, ev);
}

void TfrmMunicipios::keyPressEvent(QKeyEvent* e)
{
    // Each command key follows the enabled state of its button. With the button disabled the key
    // does nothing, except Esc.
    switch (e->key()) {
    case Qt::Key_F4:
        if (btBusca->isEnabled())
            btBuscaClick();
        return;
    case Qt::Key_F6:
        if (btExcluir->isEnabled())
            btExcluirClick();
        return;
    case Qt::Key_F7:
        if (btBairros->isEnabled())
            btBairrosClick();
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
        // The undo button is disabled while idle, so Esc then closes the window.
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else
            FechaForm(this);
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void TfrmMunicipios::closeEvent(QCloseEvent* e)
{
    if (m_editando && m_dm->Alterado()) {
        const int r = MostraMensagem(S("Dados alterados. Salvar alterações antes de fechar?"), kAviso, 4);
        // Cancel, or Yes with a save that was refused or failed, keeps the window open. No goes on
        // and closes without the changes.
        if (r == idCancel || (r == idYes && !btOkClick())) {
            e->ignore();
            return;
        }
    }
    m_dm->FechaTabelas();
    // Keeps a late FocusOut from dbUF from reloading the IBGE list after the tables are closed.
    m_editando = false;
    QWidget::closeEvent(e);
}
