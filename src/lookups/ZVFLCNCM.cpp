/*
 * Shows NCM codes in an editable grid and serves both as a register window and as a modal picker
 * (m_seletor). A heading search fills m_dm->qrNCM, and each scroll runs LinhaAtual, which stores
 * the row's code in the program-wide choice and sets which fields can be edited. Ok writes the
 * pending rows first and, in the picker, then checks the choice; Termina fixes the result and
 * closes. ExibeModal waits in a local event loop that closeEvent ends, so the result must be in
 * place before close() is called.
 */
#include "ZVFLCNCM.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDDOMIN.h"
#include "ZVDLCNCM.h"
#include "ZVURegrasNCM.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The register of the Tables menu (Tabelas > NCM).
static TRegistraJanela s_registro("frmNCM", [](QWidget* pai) -> QWidget* { return new TfrmNCM(pai); });

namespace {
// One permission governs three things: editing in the grid, Inclui, and the change of the active
// flag on a stored row.
constexpr int PermissaoNCM = 383;
// The domain lists of the genres (95) and of the headings (120).
constexpr int ListaGeneros = 95;
constexpr int ListaCabecalhos = 120;
const QString Aviso = QStringLiteral("Aviso");
const QString Erro = QStringLiteral("Erro");

QString S(const char* t) { return QString::fromUtf8(t); }
QString Texto(TZQuery& q, const char* campo) { return q.FieldByName(QString::fromLatin1(campo)).AsString(); }

// The chosen code, one for the whole program.
QString& CodigoEscolhido()
{
    static QString codigo;
    return codigo;
}
} // namespace

TfrmNCM::TfrmNCM(QWidget* pai, TdmNCM* dm) : QWidget(pai), m_dm(dm ? dm : new TdmNCM(this))
{
    setObjectName(QStringLiteral("frmNCM"));
    setWindowTitle(QStringLiteral("NCM - Nomenclatura Comum do Mercosul"));
    // The register frees itself on close. ExibeModal turns this off, because its callers still
    // read members after the window has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 460);
    MontaTela();
    ConfiguraGrade();
    // A failed write is told by the save itself.
    m_dm->qrNCM->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    m_dm->qrNCM->AfterScroll = [this](TZQuery&) { LinhaAtual(); };

    connect(ck_genero, &QRadioButton::clicked, this, [this] { DefineModo(TModoPesquisaNCM::Genero); });
    connect(ck_completo, &QRadioButton::clicked, this, [this] { DefineModo(TModoPesquisaNCM::Completo); });
    connect(db_nivelComp, &QComboBox::currentIndexChanged, this, [this] { PesquisaCabecalho(); });
    // currentIndexChanged stays silent when the user picks the item already shown; activated does
    // not, so picking the same heading again repeats the search.
    connect(db_nivelComp, &QComboBox::activated, this, [this] { PesquisaCabecalho(); });
    // Connected to activated only, which Qt emits for picks by the user, so a change of index made
    // by code does not choose a genre.
    connect(db_nivelGen, &QComboBox::activated, this, [this] { EscolheGenero(); });
    connect(CkExibeDesativado, &QCheckBox::clicked, this, [this] { PesquisaCabecalho(); });
    connect(btOk, &QPushButton::clicked, this, [this] { Ok(); });
    connect(btnInsereNCM, &QPushButton::clicked, this, [this] { Inclui(); });
    connect(btnAtivaDesativaNCM, &QPushButton::clicked, this, [this] { AtivaDesativa(); });
    connect(gdNCM, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_seletor)
            Ok();
    });
    DefineModo(TModoPesquisaNCM::Completo);
}

TfrmNCM::~TfrmNCM()
{
    // The grid and both callbacks are detached before the query is closed: the AfterScroll lambda
    // holds this window, and a module passed in by the caller may outlive it.
    gdNCM->SetDataSet(nullptr);
    TZQuery* q = m_dm->qrNCM;
    q->AfterScroll = nullptr;
    q->OnErrorAtualizacao = nullptr;
    m_dm->FechaNCM();
}

void TfrmNCM::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QGridLayout;
    ck_genero = new QRadioButton(S("Código de gênero:"), this);
    ck_genero->setObjectName(QStringLiteral("ck_genero"));
    db_nivelGen = new QComboBox(this);
    db_nivelGen->setObjectName(QStringLiteral("db_nivelGen"));
    ck_completo = new QRadioButton(S("Código completo:"), this);
    ck_completo->setObjectName(QStringLiteral("ck_completo"));
    db_nivelComp = new QComboBox(this);
    db_nivelComp->setObjectName(QStringLiteral("db_nivelComp"));
    for (QComboBox* c : {db_nivelGen, db_nivelComp}) {
        c->setEditable(false);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(40);
    }
    CkExibeDesativado = new QCheckBox(QStringLiteral("Exibir Desativados"), this);
    CkExibeDesativado->setObjectName(QStringLiteral("CkExibeDesativado"));
    CkExibeDesativado->setChecked(true);
    btOk = new QPushButton(QStringLiteral("O&k"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setToolTip(QStringLiteral("Confirma a pesquisa. Via teclado use F12"));
    topo->addWidget(ck_genero, 0, 0);
    topo->addWidget(db_nivelGen, 0, 1);
    topo->addWidget(CkExibeDesativado, 0, 2);
    topo->addWidget(ck_completo, 1, 0);
    topo->addWidget(db_nivelComp, 1, 1);
    topo->addWidget(btOk, 1, 2);
    topo->setColumnStretch(1, 1);
    raiz->addLayout(topo);

    gdNCM = new TZGrade(this);
    gdNCM->setObjectName(QStringLiteral("gdNCM"));
    raiz->addWidget(gdNCM, 1);

    auto* barra = new QHBoxLayout;
    btnInsereNCM = new QPushButton(QStringLiteral("Inclui"), this);
    btnInsereNCM->setObjectName(QStringLiteral("btnInsereNCM"));
    btnInsereNCM->setToolTip(QStringLiteral("Incluir NCM"));
    btnAtivaDesativaNCM = new QPushButton(QStringLiteral("Ativar/Desativar NCM"), this);
    btnAtivaDesativaNCM->setObjectName(QStringLiteral("btnAtivaDesativaNCM"));
    btnAtivaDesativaNCM->setToolTip(QStringLiteral("Ativar/Desativar NCM"));
    barra->addWidget(btnInsereNCM);
    barra->addWidget(btnAtivaDesativaNCM);
    barra->addStretch();
    raiz->addLayout(barra);
}

// Columns, the status picture and the cell colours: read-only cells grey, the external
// code white on an active row and grey on a deactivated one, text black.
void TfrmNCM::ConfiguraGrade()
{
    // Rows come and go only through the buttons, where Inclui tests the permission and
    // AtivaDesativa tells new rows from stored ones.
    gdNCM->AllowInsert = false;
    gdNCM->AllowDelete = false;
    gdNCM->SetSelected({QStringLiteral("FLGATI\t4\tSit.\tT"), QStringLiteral("CODNCM\t10\tNCM\tF"),
                        QStringLiteral("NOMNCM\t50\tNome\tF"), S("CODEXT\t15\tCódigo Externo\tF")});
    gdNCM->DefineColunaFigura(QStringLiteral("FLGATI"),
                              [](const QVariant& v) { return v.toString() == QLatin1String("T") ? 50 : 9; });
    gdNCM->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        TZQuery& q = *m_dm->qrNCM;
        const QString c = campo.toUpper();
        const QColor cinza = palette().color(QPalette::Button);
        a.texto = Qt::black;
        const QString ati = Texto(q, "FLGATI");
        if (c == QLatin1String("CODEXT")) {
            // Decided by the row's flag alone; the test of ReadOnly and NOVO_NCM further down does
            // not apply to this column.
            a.fundo = ati == QLatin1String("T") ? QColor(Qt::white) : cinza;
            return;
        }
        const bool novo = Texto(q, "NOVO_NCM") == QLatin1String("T");
        // Code and name keep their normal background only on a row added here and in a grid that
        // can be edited. A stored row shows both in grey, as LinhaAtual makes them read-only.
        const bool editavel = !gdNCM->ReadOnly && (c == QLatin1String("CODNCM") || c == QLatin1String("NOMNCM")) && novo;
        if (!editavel)
            a.fundo = cinza;
    };
    gdNCM->SetDataSet(m_dm->qrNCM);
}

void TfrmNCM::Colore(QWidget* w, const QColor& cor)
{
    // Both roles are set because the style decides which of them paints a non-editable combo box.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, cor);
    p.setColor(QPalette::Button, cor);
    w->setPalette(p);
}

// Genre mode: the genre list; complete mode: the heading list and the grid.
void TfrmNCM::DefineModo(TModoPesquisaNCM modo)
{
    m_modo = modo;
    const bool genero = modo == TModoPesquisaNCM::Genero;
    // setChecked does not emit clicked, so these two calls do not lead back into DefineModo.
    ck_genero->setChecked(genero);
    ck_completo->setChecked(!genero);
    const QPalette& cores = QApplication::palette();
    const QColor exigido = cores.color(QPalette::ToolTipBase), inativo = cores.color(QPalette::Button);
    db_nivelGen->setEnabled(genero);
    Colore(db_nivelGen, genero ? exigido : inativo);
    db_nivelComp->setEnabled(!genero);
    Colore(db_nivelComp, genero ? inativo : exigido);
    gdNCM->setEnabled(!genero);
    QPalette p = gdNCM->palette();
    p.setColor(QPalette::Base, genero ? inativo : cores.color(QPalette::Base));
    gdNCM->setPalette(p);
}

void TfrmNCM::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window can get several show events, for instance after being minimised. The flag keeps
    // later ones from emptying the choice and refilling the lists under the user.
    if (!m_aberta) {
        m_aberta = true;
        AbreJanela();
    }
}

// Each showing: no choice yet, the two lists filled, the grid read-only without permission.
void TfrmNCM::AbreJanela()
{
    // The choice is static and outlives the window that made it, so the code left by an earlier
    // window has to go before this one is used.
    CodigoEscolhido().clear();
    m_nome.clear();
    try {
        PreencheComboDominioFiltro(db_nivelGen, ListaGeneros, QStringLiteral("LENGTH(CODNCM) = 2"));
        PreencheComboDominioFiltro(db_nivelComp, ListaCabecalhos, QStringLiteral("LENGTH(CODNCM) >= 4"));
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), Erro, 0);
    }
    gdNCM->ReadOnly = !TemPermissao(PermissaoNCM);
    gdNCM->AtualizaColunas();
}

void TfrmNCM::PesquisaNCM(const QString& prefixo)
{
    m_dm->PesquisaNCM(prefixo, CkExibeDesativado->isChecked());
    gdNCM->AtualizaColunas();
}

// The search of the heading the heading list shows (the first four characters of its value).
void TfrmNCM::PesquisaCabecalho()
{
    // The index is -1 while the list has no current item; there is then no prefix to search with.
    if (db_nivelComp->currentIndex() < 0)
        return;
    try {
        // A list value of 84713012 searches the prefix 8471; a value of 8471 is used whole.
        PesquisaNCM(db_nivelComp->currentData().toString().left(4));
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), Erro, 0);
    }
}

// A genre picked in the genre list is the choice at once (code and description).
void TfrmNCM::EscolheGenero()
{
    const QString entrada = db_nivelGen->currentText();
    m_nome = DescricaoGeneroNCM(entrada);
    // Provisional: a list text beginning "84 - Rea" leaves "84 -" here. ConfirmaEscolha replaces
    // it with what CodigoGeneroNCM makes of the whole text.
    CodigoEscolhido() = entrada.trimmed().left(4);
}

// The grid's current row: the choice, whether it is active, and which of its cells edit.
void TfrmNCM::LinhaAtual()
{
    TZQuery& q = *m_dm->qrNCM;
    if (!q.Active())
        return;
    const bool vazio = q.IsEmpty();
    // An empty result clears the choice, so a code from the previous search cannot be confirmed.
    CodigoEscolhido() = vazio ? QString() : Texto(q, "CODNCM");
    const QString ati = vazio ? QString() : Texto(q, "FLGATI");
    m_linhaAtiva = ati == QLatin1String("T");
    const bool novo = !vazio && Texto(q, "NOVO_NCM") == QLatin1String("T");
    // Code and name can be typed only on a row added here; once stored, they are fixed and just
    // the external code and the flag can change.
    q.FieldByName(QStringLiteral("CODNCM")).ReadOnly = !novo;
    q.FieldByName(QStringLiteral("NOMNCM")).ReadOnly = !novo;
    // The flag is never edited in the grid. AtivaDesativa lifts this lock for its single write and
    // sets it again.
    q.FieldByName(QStringLiteral("FLGATI")).ReadOnly = true;
    q.FieldByName(QStringLiteral("CODEXT")).ReadOnly = ati == QLatin1String("F");
}

void TfrmNCM::Inclui()
{
    if (!TemPermissao(PermissaoNCM)) {
        MostraMensagem(S("Usuário não tem permissão para Cadastrar NCM!"), Aviso, 1);
        return;
    }
    TZQuery& q = *m_dm->qrNCM;
    if (!q.Active())
        return;
    try {
        q.Append();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), Erro, 0);
        return;
    }
    gdNCM->setFocus();
    // Typing starts in the code column, since a row without a code stops the save.
    gdNCM->VaiParaCampo(QStringLiteral("CODNCM"));
}

// A row added here goes away (no permission needed); a stored one changes its flag, written
// by the next "O&k".
void TfrmNCM::AtivaDesativa()
{
    TZQuery& q = *m_dm->qrNCM;
    if (q.Active() && !q.IsEmpty() && Texto(q, "NOVO_NCM") == QLatin1String("T")) {
        // The row exists only in the query so far, so removing it needs neither a flag change nor
        // the permission.
        q.Delete();
        return;
    }
    if (!TemPermissao(PermissaoNCM)) {
        MostraMensagem(S("Usuário não tem permissão para Ativar/Desativar NCM!"), Aviso, 1);
        return;
    }
    if (!q.Active() || q.IsEmpty())
        return;
    q.Edit();
    TZField& ati = q.FieldByName(QStringLiteral("FLGATI"));
    ati.ReadOnly = false;
    // "T" becomes "F"; whatever else the flag holds, even an empty text, becomes "T".
    ati.SetAsString(ati.AsString() == QLatin1String("T") ? QStringLiteral("F") : QStringLiteral("T"));
    ati.ReadOnly = true;
    // Writing a field is not a scroll, so LinhaAtual is called by hand to renew m_linhaAtiva and
    // the lock on CODEXT. Without it the picker would judge the row by its old flag.
    LinhaAtual();
    gdNCM->AtualizaCores();
}

void TfrmNCM::Ok()
{
    // Saving comes first in the picker too: a refused or failed save keeps the window open and the
    // choice is not looked at.
    if (!GravaLinhas())
        return;
    if (m_seletor)
        ConfereEscolha();
}

// The rows checked, then written: a row without code or name stops everything; duplicate
// codes are told together and nothing is written; the register says when it is done. The
// search runs again with the remembered row current.
bool TfrmNCM::GravaLinhas()
{
    GravaEdicaoPendente(this);
    TZQuery& q = *m_dm->qrNCM;
    // With no query open there is nothing to write. The answer is true so that a genre can be
    // confirmed without any heading search.
    if (!q.Active())
        return true;
    try {
        q.CheckBrowseMode();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), Erro, 0);
        return false;
    }
    const TZBookmark marca = q.GetBookmark();
    // Code and bookmark serve different moments: the bookmark returns to the row after the check,
    // while the code finds it again after the new search has replaced the rows.
    const QString lembrado = q.IsEmpty() ? QString() : Texto(q, "CODNCM");
    TConferenciaGravacaoNCM conferencia;
    q.DisableControls();
    try {
        conferencia = m_dm->ConfereGravacao();
    } catch (const Exception& e) {
        // The exception is kept as text instead of returning here, so the bookmark and
        // EnableControls below run on this path too; otherwise the grid would stay cut off from
        // the query.
        conferencia.erro = e.Message();
    }
    q.GotoBookmark(marca);
    q.EnableControls();
    if (!conferencia.erro.isEmpty()) {
        MostraMensagem(conferencia.erro, Erro, 0);
        return false;
    }
    if (!conferencia.repetidos.isEmpty()) {
        MostraMensagem(conferencia.repetidos, Aviso, 0);
        return false;
    }
    try {
        m_dm->Grava();
    } catch (const Exception& e) {
        MostraMensagem(S("Erro ao realizar gravação: ") + e.Message(), Erro, 0);
        return false;
    }
    // The picker stays quiet on success, as it goes straight on to the choice.
    if (!m_seletor)
        MostraMensagem(S("Gravação concluída com sucesso!"), QStringLiteral("Sucesso"), 2);
    PesquisaCabecalho();
    // ConfereEscolha runs next in the picker and judges the current row, so the user's row must be
    // current again. If the code is not in the new result, for instance when it lies under another
    // heading, the row the search left current stands.
    if (!lembrado.isEmpty() && q.Active())
        q.Locate(QStringLiteral("CODNCM"), lembrado);
    return true;
}

// The picker's choice: in genre mode the genre shown; in complete mode the current row,
// of an accepted length and active.
void TfrmNCM::ConfereEscolha()
{
    if (m_modo == TModoPesquisaNCM::Genero) {
        if (db_nivelGen->currentIndex() >= 0) {
            // Read from the list again, because the search repeated after a save may have put a
            // grid row's code into the shared choice.
            CodigoEscolhido() = db_nivelGen->currentText().trimmed().left(4);
            ConfirmaEscolha();
        }
        return;
    }
    const QString codigo = CodigoEscolhido().trimmed();
    // The accepted lengths depend on whether the protocol window is the caller. A refused code
    // gives a message and leaves the window open for another choice.
    if (!TamanhoEscolhaNCMAceito(codigo, m_deProtocolo)) {
        MostraMensagem(S("Código Inválido!"), Aviso, 1);
        return;
    }
    // An empty code whose length was accepted ends here without a message, and the window stays
    // open.
    if (codigo.isEmpty())
        return;
    if (m_linhaAtiva)
        ConfirmaEscolha();
    else
        MostraMensagem(S("Este código está desativado!"), Aviso, 1);
}

void TfrmNCM::ConfirmaEscolha()
{
    // A reference to the shared choice, not a copy: the genre code assigned below is what Termina
    // then reads.
    QString& codigo = CodigoEscolhido();
    if (codigo.isEmpty())
        return;
    if (m_modo == TModoPesquisaNCM::Genero) {
        if (!EntradaGeneroNCM(codigo)) {
            Termina(false);
            return;
        }
        const QString entrada = db_nivelGen->currentText();
        m_nome = DescricaoGeneroNCM(entrada);
        codigo = CodigoGeneroNCM(entrada);
        Termina(true);
        return;
    }
    // Unlike the length test in ConfereEscolha, a refusal here closes the window, and the caller
    // gets false.
    if (!TamanhoConfirmaNCM(codigo)) {
        Termina(false);
        return;
    }
    TZQuery& q = *m_dm->qrNCM;
    // The name has to be taken now, since closeEvent closes the query before the caller gets
    // control back.
    m_nome = q.Active() && !q.IsEmpty() ? Texto(q, "NOMNCM") : QString();
    Termina(true);
}

void TfrmNCM::Termina(bool ok)
{
    // Result first, close() last: closing ends the loop in ExibeModal, which then returns m_ok.
    // The code is copied so that later changes to the shared choice do not reach the caller.
    m_ok = ok;
    m_codigoFinal = ok ? CodigoEscolhido() : QString();
    close();
}

// Gives the shared choice as it stands, which follows the current row before anything is
// confirmed; LocalizaNCM hands back the confirmed copy instead.
QString TfrmNCM::NCMEscolhido() { return CodigoEscolhido(); }

bool TfrmNCM::ChamadorProtocolo(const QWidget* chamador)
{
    // The caller is recognised by its object name in any letter case; a null caller counts as not
    // being the protocol window.
    return chamador && chamador->objectName().compare(QLatin1String("frmCadastroProtocolo"), Qt::CaseInsensitive) == 0;
}

// Shown as a plain window, modal, until it closes; true when it ended with OK.
bool TfrmNCM::ExibeModal()
{
    m_seletor = true;
    // Cleared on each showing, so that closing by Esc or the title bar, which does not pass
    // through Termina, answers false.
    m_ok = false;
    m_codigoFinal.clear();
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlag(Qt::Window, true);
    // Flag and modality are set before show(), because Qt does not apply a changed modality to a
    // window already visible.
    setWindowModality(Qt::ApplicationModal);
    QEventLoop laco;
    m_laco = &laco;
    show();
    activateWindow();
    // If the window was closed while being shown, quit() has already been called and has no effect
    // on a loop not yet running; exec() would then wait without end.
    if (isVisible())
        laco.exec();
    // The loop is a local object, so the pointer must be gone before the callers' own close()
    // reaches closeEvent again.
    m_laco = nullptr;
    return m_ok;
}

bool TfrmNCM::LocalizaNCM(const QString& codigo, QWidget* chamador, QString& escolhido)
{
    escolhido.clear();
    // Without a caller m_deProtocolo keeps its value, and with it the length rule used by
    // ConfereEscolha.
    if (chamador)
        m_deProtocolo = ChamadorProtocolo(chamador);
    DefineModo(ModoPesquisaNCM(codigo));
    const bool ok = ExibeModal();
    if (ok)
        escolhido = m_codigoFinal;
    close();
    return ok && !escolhido.isEmpty();
}

bool TfrmNCM::LocalizaNCMProtocolo(const QString& codigo, QString& nome, QWidget* chamador, QString& escolhido)
{
    // Any other caller is turned away before anything changes: nome and escolhido keep their
    // values and no window appears.
    if (!ChamadorProtocolo(chamador))
        return false;
    escolhido.clear();
    m_deProtocolo = true;
    DefineModo(ModoPesquisaNCM(codigo));
    const bool ok = ExibeModal();
    if (ok) {
        // nome is written only after an OK; on a cancel the caller keeps its text, while escolhido
        // comes back empty.
        nome = m_nome;
        escolhido = m_codigoFinal;
    }
    // Reset so that a later LocalizaNCM without a caller does not inherit the protocol's length
    // rule.
    m_deProtocolo = false;
    close();
    return ok && !escolhido.isEmpty();
}

// Pending rows and changes go without a question.
void TfrmNCM::closeEvent(QCloseEvent* e)
{
    GravaEdicaoPendente(this);
    m_dm->FechaNCM();
    e->accept();
    // Esc, the title bar and Termina all arrive here, which makes this the one place that ends the
    // modal wait. In the register m_laco is null.
    if (m_laco)
        m_laco->quit();
}

void TfrmNCM::keyPressEvent(QKeyEvent* e)
{
    // F12 goes through the button's click, so it does the same as the mouse; with the button
    // disabled the key is swallowed.
    if (e->key() == Qt::Key_F12) {
        if (btOk->isEnabled())
            btOk->click();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}
