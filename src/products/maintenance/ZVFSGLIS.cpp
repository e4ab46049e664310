/*
 * Edits gift list suggestions, a header with its grid of items, in a window that is either
 * choosing a list or editing one. CarregaLista is the one way into editing, for a found list as
 * for a new one; OkBtnClick and BtnDesfazClick lead out of it through HabilitaEdicao(false).
 * Changes live in the data module's two queries until GravaLista stores them. An event filter on
 * the whole application turns keys and focus changes into calls of the handlers, and m_buscando
 * keeps those handlers quiet while a search or a load moves the focus itself.
 */
#include "ZVFSGLIS.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDDOMIN.h"
#include "ZVDSGLIS.h"
#include "ZVFACHASLI.h"
#include "ZVFLCGRA.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

// Runs at program start and registers a factory under the window's name. Windows made this way
// pass no data module, so the constructor creates one.
static TRegistraJanela s_registro("frmSgLis", [](QWidget* pai) -> QWidget* { return new TfrmSgLis(pai); });

namespace {
const QString kAviso = QStringLiteral("Aviso");

// Hands back the same pointer with its own type, so a control can be created, named and assigned
// in one expression.
template <class T>
T* Nomeia(T* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

QPushButton* Botao(QWidget* pai, const QString& texto, const char* nome, const QString& dica)
{
    auto* b = Nomeia(new QPushButton(texto, pai), nome);
    // Inside a dialog, an auto-default button could be pressed by an Enter typed in another
    // control.
    b->setAutoDefault(false);
    b->setToolTip(dica);
    return b;
}

QToolButton* BotaoItens(QWidget* pai, const char* nome, const QString& texto, QStyle::StandardPixmap figura)
{
    auto* b = Nomeia(new QToolButton(pai), nome);
    b->setText(texto);
    b->setIcon(pai->style()->standardIcon(figura));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    // A click on these buttons leaves the focus where it was, so using them does not itself count
    // as leaving a field.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Changes only the Base role, the background of entry fields, and takes the colour from the
// application's palette so that it follows the system's theme.
void Colore(QWidget* w, QPalette::ColorRole papel)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(papel));
    w->setPalette(p);
}

bool EmEdicao(const TZQuery& q)
{
    // A closed query counts as not being edited; the state is looked at only when the query is
    // open.
    return q.Active() && (q.State() == TZDataSetState::dsEdit || q.State() == TZDataSetState::dsInsert);
}

// Tells a real exit from a passing loss of focus. Opening a popup or switching to another window
// also sends FocusOut, but the user has not finished with the field.
bool FocoSaindo(const QEvent* ev)
{
    if (ev->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason r = static_cast<const QFocusEvent*>(ev)->reason();
    return r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason;
}
} // namespace

// The order matters: the grid setup and the connections need the controls made by MontaTela, and
// FormCreate comes last because it opens the data they are bound to.
TfrmSgLis::TfrmSgLis(QWidget* pai, TdmSgLis* dm)
    : QWidget(pai), m_dm(dm ? dm : CriaDmSgLis())
{
    // Closing destroys the window, so a closed window cannot be shown again.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmSgLis"));
    setWindowTitle(QStringLiteral("Sugestões de Lista de Presentes"));
    MontaTela();
    ConfiguraGrade();
    LigaEventos();
    // The window sees its keys and the exits of its fields before its controls do.
    qApp->installEventFilter(this);
    FormCreate();
}

TfrmSgLis::~TfrmSgLis()
{
    qApp->removeEventFilter(this);
    // Disconnected before the data is closed, so the items query no longer signals a window that
    // is being destroyed.
    m_dm->qr_IItem->disconnect(this);
    m_dm->Fecha();
}

// ------------------------------------------------------------------ the screen

void TfrmSgLis::MontaTela()
{
    resize(820, 480);
    auto* principal = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(MontaChave());
    topo->addStretch();
    topo->addWidget(MontaBarra());
    principal->addLayout(topo);
    principal->addWidget(MontaLista(), 1);
}

QWidget* TfrmSgLis::MontaChave()
{
    auto* chave = Nomeia(new QWidget(this), "pnChave");
    auto* l = new QHBoxLayout(chave);
    l->setContentsMargins(0, 0, 0, 0);
    cbFilial = Nomeia(new QComboBox(chave), "cbFilial");
    EdCodSeq = Nomeia(new QLineEdit(chave), "EdCodSeq");
    EdCodSeq->setMaxLength(10);
    l->addWidget(new QLabel(QStringLiteral("Código:"), chave));
    l->addWidget(cbFilial);
    l->addWidget(EdCodSeq);
    return chave;
}

QWidget* TfrmSgLis::MontaBarra()
{
    auto* barra = Nomeia(new QWidget(this), "pnBarra");
    auto* l = new QHBoxLayout(barra);
    l->setContentsMargins(0, 0, 0, 0);
    btnBusca = Botao(barra, QStringLiteral("&Busca"), "btnBusca",
                     QStringLiteral("Busca Sugestões de Lista de Presentes. Via teclado use F4."));
    BtnNovo = Botao(barra, QStringLiteral("&Novo"), "BtnNovo", QStringLiteral("Nova Lista. Via teclado use F10."));
    BtnDesfaz = Botao(barra, QStringLiteral("&Desfaz"), "BtnDesfaz", QStringLiteral("Desfaz as alterações. Via teclado use Esc."));
    BtnDesativa = Botao(barra, QStringLiteral("D&esativa"), "BtnDesativa", QStringLiteral("Desativar Lista. Via teclado use F6."));
    OkBtn = Botao(barra, QStringLiteral("O&K"), "OkBtn", QStringLiteral("Grava a Lista. Via teclado use F12."));
    for (QPushButton* b : {btnBusca, BtnNovo, BtnDesfaz, BtnDesativa, OkBtn})
        l->addWidget(b);
    return barra;
}

// The description in its group; the items below it, with their buttons.
QWidget* TfrmSgLis::MontaLista()
{
    auto* lista = Nomeia(new QWidget(this), "pnLista");
    auto* l = new QVBoxLayout(lista);
    l->setContentsMargins(0, 0, 0, 0);
    gb_Lista = Nomeia(new QGroupBox(lista), "gb_Lista");
    auto* descricao = new QFormLayout(gb_Lista);
    DBDESLPR = Nomeia(new QLineEdit(gb_Lista), "DBDESLPR");
    descricao->addRow(QStringLiteral("Descrição:"), DBDESLPR);
    l->addWidget(gb_Lista);
    auto* corpo = new QHBoxLayout;
    DBGridItens = Nomeia(new TZGrade(lista), "DBGridItens");
    corpo->addWidget(DBGridItens, 1);
    auto* botoes = new QVBoxLayout;
    bt_IncluiItem = BotaoItens(lista, "bt_IncluiItem", QStringLiteral("Inclui"), QStyle::SP_FileIcon);
    bt_ExcluiItem = BotaoItens(lista, "bt_ExcluiItem", QStringLiteral("Exclui"), QStyle::SP_TrashIcon);
    botoes->addWidget(bt_IncluiItem);
    botoes->addWidget(bt_ExcluiItem);
    botoes->addStretch();
    corpo->addLayout(botoes);
    l->addLayout(corpo, 1);
    return lista;
}

void TfrmSgLis::ConfiguraGrade()
{
    DBGridItens->SetSelected({QStringLiteral("REFPRO\t20\tReferência\tF"), QStringLiteral("DESMAT\t30\tDescrição\tT"),
                              QStringLiteral("ESPMAT\t30\tEspecificação\tT"), QStringLiteral("NOMDIV\t15\tDivisão\tT"),
                              QStringLiteral("NOMSUB\t15\tSub Divisão\tT")});
    DBGridItens->SetDataSet(m_dm->qr_IItem);
    // Kept before the first HabilitaEdicao, which replaces the grid's triggers with none; this
    // value is what editing mode restores.
    m_gatilhosEdicao = DBGridItens->editTriggers().toInt();
    TZEditorColuna referencia;
    referencia.tipo = TZEditorColuna::ecReticencias;
    // The cell's ellipsis button opens the search with no reference, unlike a typed reference,
    // which goes through DBREFPROExit.
    referencia.aoClicar = [this](TZGrade&) { DBREFPROCustomDlg(); };
    DBGridItens->DefineEditorColuna(QStringLiteral("REFPRO"), referencia);
    VinculaCampo(DBDESLPR, m_dm->qr_SgLis, QStringLiteral("DESLPR"));
}

void TfrmSgLis::LigaEventos()
{
    connect(btnBusca, &QPushButton::clicked, this, [this] { btnBuscaClick(); });
    connect(BtnNovo, &QPushButton::clicked, this, [this] { BtnNovoClick(); });
    connect(BtnDesfaz, &QPushButton::clicked, this, [this] { BtnDesfazClick(); });
    connect(BtnDesativa, &QPushButton::clicked, this, [this] { BtnDesativaClick(); });
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(bt_IncluiItem, &QToolButton::clicked, this, [this] { bt_IncluiItemClick(); });
    connect(bt_ExcluiItem, &QToolButton::clicked, this, [this] { bt_ExcluiItemClick(); });
    // DBREFPROExit: a reference typed in the grid.
    connect(DBGridItens->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int campo) {
        // The signal brings a field index; comparing the name limits the search to REFPRO, so the
        // changes PreencheItem makes to the other columns do not start it.
        if (m_dm->qr_IItem->Fields(campo).FieldName().compare(QLatin1String("REFPRO"), Qt::CaseInsensitive) == 0)
            DBREFPROExit();
    });
}

// The header and the items open and empty; the branches, the session's chosen.
void TfrmSgLis::FormCreate()
{
    m_dm->AbreLista(QString(), QString());
    PreencheComboDominio(cbFilial, 31);
    // When the session's branch is not in the combo, findData gives -1 and no branch is selected.
    cbFilial->setCurrentIndex(cbFilial->findData(FilialAtual));
}

void TfrmSgLis::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window hidden and shown again gets another show event; without this test it would drop out
    // of editing.
    if (m_mostrado)
        return;
    m_mostrado = true;
    // FormShow.
    HabilitaEdicao(false);
}

// ------------------------------------------------------------------ modes

void TfrmSgLis::HabilitaEdicao(bool editar)
{
    // Switches between the two modes. The key controls and the editing controls are enabled in
    // opposition, and closeEvent relies on this when it takes an enabled OkBtn as the sign of
    // editing.
    m_editando = editar;
    for (QWidget* w : std::initializer_list<QWidget*>{cbFilial, EdCodSeq, btnBusca, BtnNovo})
        w->setEnabled(!editar);
    for (QWidget* w : std::initializer_list<QWidget*>{BtnDesativa, BtnDesfaz, OkBtn, gb_Lista, DBDESLPR, bt_IncluiItem,
                                                       bt_ExcluiItem})
        w->setEnabled(editar);
    // The grid stays enabled in both modes so that its rows can be scrolled and read; ReadOnly and
    // the edit triggers are what stop changes.
    DBGridItens->setEnabled(true);
    DBGridItens->ReadOnly = !editar;
    DBGridItens->setEditTriggers(editar ? QAbstractItemView::EditTriggers::fromInt(m_gatilhosEdicao)
                                        : QAbstractItemView::EditTriggers(QAbstractItemView::NoEditTriggers));
    DBGridItens->AtualizaColunas();
    for (QWidget* w : std::initializer_list<QWidget*>{cbFilial, EdCodSeq})
        Colore(w, editar ? QPalette::Button : QPalette::ToolTipBase);
    Colore(DBDESLPR, editar ? QPalette::ToolTipBase : QPalette::Button);
    AtualizaBotaoAtivacao();
    // The focus is set at the end because a disabled control would not accept it.
    if (editar)
        DBDESLPR->setFocus();
    else
        cbFilial->setFocus();
}

void TfrmSgLis::AtualizaBotaoAtivacao()
{
    // A negative SIGNAT marks an inactive list: -1 offers "&Ativa", 0 or 1 offers "D&esativa". A
    // closed or empty header also shows "D&esativa".
    TZQuery* c = m_dm->qr_SgLis;
    const bool inativa = c->Active() && !c->IsEmpty() && c->FieldByName(QStringLiteral("SIGNAT")).AsInteger() < 0;
    BtnDesativa->setText(inativa ? QStringLiteral("&Ativa") : QStringLiteral("D&esativa"));
    BtnDesativa->setToolTip(inativa ? QStringLiteral("Ativar Lista. Via teclado use F6.")
                                    : QStringLiteral("Desativar Lista. Via teclado use F6."));
}

// ------------------------------------------------------------------ opening a list

void TfrmSgLis::btnBuscaClick()
{
    // The search fills both variables by reference; when it is cancelled the window stays as it
    // was.
    QString filial, numero;
    if (!CriaFrmAchaSli()->LocalizaSugestaoLista(filial, numero))
        return;
    CarregaLista(filial, numero, false);
}

void TfrmSgLis::EdCodSeqExit()
{
    // Leaving the number empty is no request for a list, and during editing or a running search
    // the exit is ignored.
    if (m_editando || m_buscando || EdCodSeq->text().trimmed().isEmpty())
        return;
    // The search window takes the focus, which may send further exits of this field; the flag
    // stops a second search. The scope guard clears it on every way out.
    m_buscando = true;
    const auto volta = qScopeGuard([this] { m_buscando = false; });
    // With no branch selected the search starts from an empty branch. Both values go in as the
    // starting point and come back as the list chosen.
    QString filial = cbFilial->currentIndex() >= 0 ? cbFilial->currentData().toString() : QString();
    QString numero = NumeroListaPresentes(EdCodSeq->text());
    if (!CriaFrmAchaSli()->LocalizaSugestaoLista(filial, numero))
        return;
    CarregaLista(filial, numero, false);
}

void TfrmSgLis::BtnNovoClick() { CarregaLista(FilialAtual, QString(), true); }

// Loads a stored list by its key, or creates a new one when `novo` is true, and then enters
// editing. In each early return the window stays out of editing. For a new list the `filial` and
// `numero` passed in are not used.
void TfrmSgLis::CarregaLista(const QString& filial, const QString& numero, bool novo)
{
    // Disabling the key fields and moving the focus further down would otherwise set off
    // EdCodSeqExit or the test made on entering the grid.
    m_buscando = true;
    const auto volta = qScopeGuard([this] { m_buscando = false; });
    TZQuery* c = m_dm->qr_SgLis;
    QString fil = filial, num;
    if (novo) {
        double codigo = 0;
        try {
            // A failure here is shown and ends the load before any key field has been changed.
            codigo = m_dm->NovaLista(FilialAtual);
        } catch (const std::exception& e) {
            MostraMensagem(MensagemExcecao(e), QStringLiteral("Erro"), 0);
            return;
        }
        // The code table failed (its message was shown): no list to edit.
        if (codigo < 1)
            return;
        fil = FilialAtual;
        // NovaLista leaves the new header in qr_SgLis, so its number is read from there.
        num = c->FieldByName(QStringLiteral("SEQUEN")).AsString();
    } else {
        if (numero.trimmed().isEmpty())
            return;
        num = NumeroListaPresentes(numero);
    }
    cbFilial->setCurrentIndex(cbFilial->findData(fil));
    EdCodSeq->setText(num);
    if (!novo) {
        m_dm->AbreLista(fil, num);
        // No such list: the key stays on the screen and the window does not enter editing.
        if (c->IsEmpty())
            return;
    } else {
        // The new header is already in qr_SgLis, so only the items query is opened again, with the
        // new key.
        m_dm->qr_IItem->Close();
        m_dm->qr_IItem->ParamByName(QStringLiteral("CODFIL")).SetValue(fil);
        m_dm->qr_IItem->ParamByName(QStringLiteral("SEQUEN")).SetValue(num);
        m_dm->qr_IItem->Open();
    }
    // The counter starts from the list's highest item, and does so before editing allows rows to
    // be added.
    m_dm->ContadorItens.Inicia(m_dm->MaiorItem(fil, num));
    HabilitaEdicao(true);
    // Edit() is called only from browse, so a header already being inserted or edited keeps its
    // state.
    if (c->State() == TZDataSetState::dsBrowse)
        c->Edit();
    // Stamped on loading, not on saving. The header is therefore in edit from the start, and
    // BtnDesfazClick asks its question even if the user typed nothing.
    c->FieldByName(QStringLiteral("ATU_EM")).SetValue(ObtemDataHoraServidor());
    AtualizaBotaoAtivacao();
}

void TfrmSgLis::BtnDesativaClick()
{
    // Changes SIGNAT in the header row only; the new state is stored when the list is saved with
    // OkBtnClick.
    TZQuery* c = m_dm->qr_SgLis;
    if (!c->Active() || c->IsEmpty())
        return;
    if (c->State() == TZDataSetState::dsBrowse)
        c->Edit();
    AtualizaSignat(false, c->FieldByName(QStringLiteral("SIGNAT")));
    AtualizaBotaoAtivacao();
}

// ------------------------------------------------------------------ saving and undoing

void TfrmSgLis::RetiraFoco()
{
    // F12 arrives with the focus still in a field or cell, whose text may not have reached the
    // query yet. Focus held by another window is left alone.
    GravaEdicaoPendente(this);
    if (QWidget* foco = QApplication::focusWidget(); foco && (foco == this || isAncestorOf(foco)))
        foco->clearFocus();
}

bool TfrmSgLis::OkBtnClick()
{
    // Must come before the tests, which read the fields and not the controls.
    RetiraFoco();
    TZQuery* c = m_dm->qr_SgLis;
    TZQuery* i = m_dm->qr_IItem;
    if (!c->Active() || c->IsEmpty())
        return false;
    // A description made only of spaces counts as missing.
    if (c->FieldByName(QStringLiteral("DESLPR")).AsString().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Descrição da Sugestões de Lista de Presentes é obrigatória!"), kAviso, 1);
        DBDESLPR->setFocus();
        return false;
    }
    c->DisableControls();
    i->DisableControls();
    // Gives the controls back in reverse order on every way out, including the return after an
    // error.
    const auto habilita = qScopeGuard([c, i] {
        i->EnableControls();
        c->EnableControls();
    });
    try {
        m_dm->GravaLista();
    } catch (const std::exception& e) {
        // After an error the window stays in editing, so the user can correct the data and save
        // again.
        MostraMensagem(QStringLiteral("Erro ao gravar Sugestões de Lista de Presentes.\r\nErro:") + MensagemExcecao(e),
                       QStringLiteral("Erro"), 0);
        return false;
    }
    // The header and the items are not closed here, so the saved list stays visible, now
    // read-only.
    HabilitaEdicao(false);
    return true;
}

void TfrmSgLis::BtnDesfazClick()
{
    // Asks only when the header is being edited or has updates pending; an answer other than yes
    // leaves everything as it is.
    TZQuery* c = m_dm->qr_SgLis;
    if ((c->Active() && c->UpdatesPending()) || EmEdicao(*c)) {
        if (MostraMensagem(QStringLiteral("Foram alterados dados das Sugestões de Lista de Presentes. Deseja abandonar as alterações?"),
                           QStringLiteral("Abandono de alteração"), 3)
            != idYes)
            return;
    }
    m_dm->Fecha();
    HabilitaEdicao(false);
}

// FormCloseQuery runs Desfaz: the window closes once it has left editing.
void TfrmSgLis::closeEvent(QCloseEvent* e)
{
    if (OkBtn->isEnabled())
        BtnDesfazClick();
    // OkBtn still enabled means the user refused to abandon the changes, so the window stays open.
    if (OkBtn->isEnabled()) {
        e->ignore();
        return;
    }
    // FormClose.
    m_dm->Fecha();
    QWidget::closeEvent(e);
}

// ------------------------------------------------------------------ items

bool TfrmSgLis::DBGridItensEnter()
{
    // True when a list is loaded. Otherwise warns and sends the focus to a control that can take
    // it, the description when enabled or else the branch.
    TZQuery* c = m_dm->qr_SgLis;
    if (c->Active() && !c->IsEmpty())
        return true;
    MostraMensagem(QStringLiteral("Defina primeiro a Sugestões de Lista de Presentes para poder prosseguir!"), kAviso, 1);
    if (DBDESLPR->isEnabled())
        DBDESLPR->setFocus();
    else
        cbFilial->setFocus();
    return false;
}

void TfrmSgLis::bt_IncluiItemClick()
{
    TZQuery* i = m_dm->qr_IItem;
    // DBGridItensEnter is tested last because it shows a message, which would be out of place when
    // the window is not editing.
    if (!m_editando || !i->Active() || !DBGridItensEnter())
        return;
    // A row being edited is the one to fill: no new row while it lasts.
    if (!EmEdicao(*i))
        i->Append();
    DBGridItens->setFocus();
    DBGridItens->VaiParaCampo(QStringLiteral("REFPRO"));
}

void TfrmSgLis::bt_ExcluiItemClick()
{
    TZQuery* i = m_dm->qr_IItem;
    if (!i->Active())
        return;
    // During an edit, excluding means giving up that edit: a new row disappears, a stored row gets
    // its old values back and is not deleted.
    if (EmEdicao(*i)) {
        i->Cancel();
        return;
    }
    if (i->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não existe registro para ser excluído!"), kAviso, 1);
        return;
    }
    i->Delete();
}

void TfrmSgLis::DBREFPROExit()
{
    // Writing REFPRO in EntraReferencia raises the same cell signal; m_buscando makes that second
    // call return at once.
    TZQuery* i = m_dm->qr_IItem;
    if (m_buscando || !EmEdicao(*i))
        return;
    const QString referencia = i->FieldByName(QStringLiteral("REFPRO")).AsString();
    if (referencia.trimmed().isEmpty())
        return;
    EntraReferencia(referencia);
}

void TfrmSgLis::DBREFPROCustomDlg()
{
    // Makes sure there is a row to receive the product, appending one to an empty list or putting
    // the current one in edit.
    TZQuery* i = m_dm->qr_IItem;
    if (m_buscando || !m_editando || !i->Active())
        return;
    if (i->IsEmpty())
        i->Append();
    else if (!EmEdicao(*i))
        i->Edit();
    EntraReferencia(QString());
}

// The grade search (a known reference taken without a dialog), the repeated reference refused,
// then the grade item of the reference into the row.
void TfrmSgLis::EntraReferencia(const QString& referencia)
{
    // Held during the whole entry, because the search takes the focus and the writes to REFPRO
    // would call DBREFPROExit again.
    m_buscando = true;
    const auto volta = qScopeGuard([this] { m_buscando = false; });
    TZQuery* i = m_dm->qr_IItem;
    // A copy, because LocalizaGrade replaces it with the reference chosen.
    QString ref = referencia;
    if (!CriaFrmAchaGra()->LocalizaGrade(ref)) {
        // The row may have left edit while the search was open, and a field can be changed only in
        // edit or insert.
        if (!EmEdicao(*i))
            i->Edit();
        i->FieldByName(QStringLiteral("REFPRO")).Clear();
        DBGridItens->setFocus();
        DBGridItens->VaiParaCampo(QStringLiteral("REFPRO"));
        MostraMensagem(QStringLiteral("Nenhum Produto foi selecionado!"), kAviso, 2);
        return;
    }
    if (!EmEdicao(*i))
        i->Edit();
    i->FieldByName(QStringLiteral("REFPRO")).SetValue(ref);
    // The current row already holds the reference, so it counts itself: a first entry gives 1 and
    // passes, a repeated one gives 2 and is refused.
    if (m_dm->ContaReferencia(ref) > 1) {
        // A new row goes; a stored row being changed keeps the item it had.
        i->Cancel();
        MostraMensagem(QStringLiteral("Este item já foi informado ") + ref, kAviso, 1);
        return;
    }
    TdmSgLis::TItemGrade item;
    // When the reference is not read, the other columns are left untouched.
    if (m_dm->LeReferencia(ref, item))
        m_dm->PreencheItem(item);
}

// ------------------------------------------------------------------ keys and exits

bool TfrmSgLis::eventFilter(QObject* alvo, QEvent* ev)
{
    // The filter sits on the application, so events of all windows pass here. The type is tested
    // first, then whether the widget belongs to this window; isAncestorOf is false for controls of
    // other windows, so the search dialogs keep their own keys.
    const QEvent::Type tipo = ev->type();
    if (tipo != QEvent::KeyPress && tipo != QEvent::ShortcutOverride && tipo != QEvent::FocusOut && tipo != QEvent::FocusIn)
        return QWidget::eventFilter(alvo, ev);
    auto* w = qobject_cast<QWidget*>(alvo);
    if (!w || (w != this && !isAncestorOf(w)))
        return QWidget::eventFilter(alvo, ev);
    if (tipo == QEvent::FocusIn) {
        // The result is not used: the warning is shown, and the event goes on to the grid either
        // way.
        if (w == DBGridItens && !m_buscando)
            DBGridItensEnter();
        return QWidget::eventFilter(alvo, ev);
    }
    if (tipo == QEvent::FocusOut) {
        // A field being disabled also loses the focus; the isEnabled test keeps that from counting
        // as an exit by the user.
        if (alvo == EdCodSeq && FocoSaindo(ev) && EdCodSeq->isEnabled())
            EdCodSeqExit();
        return QWidget::eventFilter(alvo, ev);
    }
    auto* k = static_cast<QKeyEvent*>(ev);
    const int tecla = k->key();
    // An open cell editor keeps its Esc (the cell's own undo).
    const bool editorCelula = DBGridItens->viewport()->isAncestorOf(w);
    // Only plain keys belong to the window: F4 does, Alt+F4 does not and goes on as usual.
    const bool daJanela = k->modifiers() == Qt::NoModifier
                          && (tecla == Qt::Key_F4 || tecla == Qt::Key_F6 || tecla == Qt::Key_F10 || tecla == Qt::Key_F12
                              || (tecla == Qt::Key_Escape && !editorCelula));
    if (tipo == QEvent::ShortcutOverride) {
        // The window's keys are not shortcuts of the main window.
        if (daJanela) {
            // Qt sends ShortcutOverride before the key itself. Accepting it makes the key arrive
            // as an ordinary KeyPress, which then reaches FormKeyDown.
            ev->accept();
            return true;
        }
        return QWidget::eventFilter(alvo, ev);
    }
    if (daJanela)
        return FormKeyDown(tecla);
    // Insert adds a row only when the grid has the focus; inside an open cell editor the key stays
    // with the editor.
    if (tecla == Qt::Key_Insert && k->modifiers() == Qt::NoModifier && (w == DBGridItens || DBGridItens->isAncestorOf(w))
        && !editorCelula) {
        bt_IncluiItemClick();
        return true;
    }
    return FormKeyPress(alvo, k) || QWidget::eventFilter(alvo, ev);
}

bool TfrmSgLis::FormKeyDown(int tecla)
{
    // Each window key is taken even when its button is disabled, so it does nothing then instead
    // of reaching the control with the focus.
    switch (tecla) {
    case Qt::Key_F4:
        if (btnBusca->isEnabled())
            btnBuscaClick();
        return true;
    case Qt::Key_F6:
        if (BtnDesativa->isEnabled())
            BtnDesativaClick();
        return true;
    case Qt::Key_F10:
        if (BtnNovo->isEnabled())
            BtnNovoClick();
        return true;
    case Qt::Key_F12:
        if (OkBtn->isEnabled())
            OkBtnClick();
        return true;
    case Qt::Key_Escape:
        // BtnDesfaz is enabled only in editing, so the first Esc leaves editing and the next one
        // closes the window.
        if (BtnDesfaz->isEnabled())
            BtnDesfazClick();
        else
            FechaForm(this);
        return true;
    default:
        return false;
    }
}

// Enter moves to the next control, except in grids, memos and rich texts.
bool TfrmSgLis::FormKeyPress(QObject* alvo, QKeyEvent* e)
{
    if ((e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) || e->modifiers() != Qt::NoModifier)
        return false;
    auto* w = static_cast<QWidget*>(alvo);
    // Climbs the parents because a cell editor is a child of the grid's viewport: Enter typed
    // there must stay with the grid to confirm the cell.
    for (QWidget* p = w; p && p != this; p = p->parentWidget())
        if (qobject_cast<QAbstractItemView*>(p))
            return false;
    // Buttons are left out too, so Enter on a focused button does not move on to the next control.
    if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QAbstractButton*>(w))
        return false;
    focusNextChild();
    // Taken here, so the control left behind does not handle the same Enter.
    return true;
}
