/*
 * Shows users' absences in an editable grid, searched by user and period, and saves the
 * insertions, changes and deletions together. ControlaPesquisa switches the window between
 * choosing the filter, with the list closed, and working on the list, with the filter locked.
 * During that work ControlaBotoes separates a list with changes from one without. The events of
 * quDin_Ausencia drive the buttons, the defaults of a new row and the right to edit the current
 * one, while m_tratando keeps the field handlers from answering their own writes.
 */
#include "zvfausen.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDDOMIN.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUDialeto.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "zvdausen.h"
#include "zvuausen.h"

#include <QApplication>
#include <QCheckBox>
#include <QChildEvent>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmAusencias", [](QWidget* pai) -> QWidget* { return new TfrmAusencias(pai); });

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
const QString kAviso = QStringLiteral("Aviso");
// Whoever holds this permission may record, change and delete absences of other users.
const int kPermissaoTodos = 125;

QToolButton* BotaoAusencia(QWidget* pai, const QString& texto, const char* nome, const QString& dica = QString())
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Enables or disables a filter field and gives it the matching background. The colour comes from
// the application's palette because the widget's own may already have been changed by an earlier
// call.
void CorFiltro(QWidget* w, bool habilitado)
{
    w->setEnabled(habilitado);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(habilitado ? QPalette::Base : QPalette::Button));
    w->setPalette(p);
}

QString Campo(TZQuery* q, const char* nome) { return q->FieldByName(QString::fromLatin1(nome)).AsString(); }
} // namespace

// The order is fixed: Conecta needs the widgets MontaTela creates, and FormCreate fills them and
// sets the initial state through handlers already connected. Without a given data module the
// window uses the one from CriaDmAusencias.
TfrmAusencias::TfrmAusencias(QWidget* pai, TdmAusencias* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmAusencias())
{
    setObjectName(QStringLiteral("frmAusencias"));
    setWindowTitle(S("Ausências"));
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
    Conecta();
    FormCreate();
}

TfrmAusencias::~TfrmAusencias()
{
    // closeEvent closes these too, but a window destroyed by its parent receives no close event.
    m_dm->FechaLista();
    m_dm->quUsuario->Close();
}

void TfrmAusencias::MontaTela()
{
    auto* l = new QHBoxLayout(this);
    pnBusca = new QGroupBox(S("Condições de Busca"), this);
    pnBusca->setObjectName(QStringLiteral("pnBusca"));
    pnBusca->setToolTip(S("Selecione uma das condições, coloque o valor e clique em pesquisar"));
    pnBusca->setFixedWidth(227);
    auto* b = new QGridLayout(pnBusca);
    chkUsuario = new QCheckBox(S("Usuário"), pnBusca);
    chkUsuario->setObjectName(QStringLiteral("chkUsuario"));
    ComboBoxUsuario = new QComboBox(pnBusca);
    ComboBoxUsuario->setObjectName(QStringLiteral("ComboBoxUsuario"));
    chkdata = new QCheckBox(QStringLiteral("Data entre"), pnBusca);
    chkdata->setObjectName(QStringLiteral("chkdata"));
    DBDateTimeDataentre = new QDateEdit(QDate::currentDate(), pnBusca);
    DBDateTimeDataentre->setObjectName(QStringLiteral("DBDateTimeDataentre"));
    DBDateTimeDatae = new QDateEdit(QDate::currentDate(), pnBusca);
    DBDateTimeDatae->setObjectName(QStringLiteral("DBDateTimeDatae"));
    for (QDateEdit* d : {DBDateTimeDataentre, DBDateTimeDatae}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    b->addWidget(chkUsuario, 0, 0, 1, 3);
    b->addWidget(ComboBoxUsuario, 1, 0, 1, 3);
    b->addWidget(chkdata, 2, 0, 1, 3);
    b->addWidget(DBDateTimeDataentre, 3, 0);
    b->addWidget(new QLabel(QStringLiteral("e"), pnBusca), 3, 1);
    b->addWidget(DBDateTimeDatae, 3, 2);
    sbPesquisar = BotaoAusencia(pnBusca, QStringLiteral("&Pesquisar"), "sbPesquisar");
    sbCancelar = BotaoAusencia(pnBusca, QStringLiteral("&Cancelar"), "sbCancelar",
                               S("Cancelar edição do registro. Via teclado use Esc"));
    b->addWidget(sbPesquisar, 4, 0, 1, 3);
    b->addWidget(sbCancelar, 5, 0, 1, 3);
    b->setRowStretch(6, 1);
    l->addWidget(pnBusca);

    auto* direita = new QVBoxLayout;
    auto* meio = new QHBoxLayout;
    GridAusencias = new TZGrade(this);
    GridAusencias->setObjectName(QStringLiteral("GridAusencias"));
    MontaGrade();
    meio->addWidget(GridAusencias, 1);
    auto* barra = new QVBoxLayout;
    tbInsere = BotaoAusencia(this, QStringLiteral("Inclui"), "tbInsere", S("Incluir ausência"));
    tbApaga = BotaoAusencia(this, QStringLiteral("Exclui"), "tbApaga", S("Excluir ausência"));
    barra->addWidget(tbInsere);
    barra->addWidget(tbApaga);
    barra->addStretch();
    meio->addLayout(barra);
    direita->addLayout(meio, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    sbDesfaz = BotaoAusencia(this, QStringLiteral(" &Desfaz "), "sbDesfaz");
    sbOk = BotaoAusencia(this, QStringLiteral("  O&K"), "sbOk", S("Gravar Ausência. Via teclado use F12"));
    botoes->addWidget(sbDesfaz);
    botoes->addWidget(sbOk);
    direita->addLayout(botoes);
    l->addLayout(direita, 1);
    // The branch list behind the grid's branch column.
    ComboBoxFilial = new QComboBox(this);
    ComboBoxFilial->setObjectName(QStringLiteral("ComboBoxFilial"));
    ComboBoxFilial->setVisible(false);
    // The filter goes on every child created so far, so that the shortcut keys work whichever
    // control has the focus. It has to stay after the creation of the controls; one added later
    // would need its own call.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // The grid creates its cell editors inside the viewport, and eventFilter catches them there.
    GridAusencias->viewport()->installEventFilter(this);
}

void TfrmAusencias::MontaGrade()
{
    GridAusencias->SetDataSet(m_dm->quDin_Ausencia);
    GridAusencias->SetSelected({S("DATAUS\t12\tData da ~Ausência\tF"), S("APEUSU\t20\tUsuário\tF"),
                                S("FILAUS\t20\tFilial da~Ausência\tF"), S("QTDHORVIR\t12\tQuantidade de ~Horas Ausente\tF"),
                                S("MOTIVO\t50\tMotivo da ~Ausência\tF")});
}

void TfrmAusencias::Conecta()
{
    connect(chkUsuario, &QCheckBox::toggled, this, [this](bool m) { CorFiltro(ComboBoxUsuario, m); });
    connect(chkdata, &QCheckBox::toggled, this, [this](bool m) {
        CorFiltro(DBDateTimeDataentre, m);
        CorFiltro(DBDateTimeDatae, m);
    });
    connect(sbPesquisar, &QToolButton::clicked, this, [this] { sbPesquisarClick(); });
    connect(sbCancelar, &QToolButton::clicked, this, [this] { sbCancelarClick(); });
    connect(tbInsere, &QToolButton::clicked, this, [this] { tbInsereClick(); });
    connect(tbApaga, &QToolButton::clicked, this, [this] { tbApagaClick(); });
    connect(sbDesfaz, &QToolButton::clicked, this, [this] { sbDesfazClick(); });
    connect(sbOk, &QToolButton::clicked, this, [this] { sbOkClick(); });
    TZQuery* q = m_dm->quDin_Ausencia;
    // Repeated at each opening, so that the user and duration fields have their handlers before a
    // row can be edited.
    q->AfterOpen = [this](TZQuery&) { LigaCampos(); };
    q->OnNewRecord = [this](TZQuery&) { NovaLinha(); };
    // The three kinds of change lead to the same state: saving and undoing become available and
    // Cancelar does not.
    q->AfterInsert = [this](TZQuery&) { ControlaBotoes(true); };
    q->AfterEdit = [this](TZQuery&) { ControlaBotoes(true); };
    q->AfterDelete = [this](TZQuery&) { ControlaBotoes(true); };
    // The right to edit depends on the row's user, so it is worked out again when the cursor
    // moves.
    connect(q, &TZQuery::CursorMovido, this, [this] { LinhaAlterada(); });
}

// The users are opened before DefineEditores walks through them, and ComboBoxFilial is filled
// before its items are copied to the grid's branch column. The last steps leave the window
// choosing a filter, with no list open.
void TfrmAusencias::FormCreate()
{
    m_dm->AbreUsuarios();
    PreencheComboDominioFiltro(ComboBoxUsuario, 39, QStringLiteral("SIGNAT >= 0"));
    // No user is preselected, so ticking the box without choosing one brings the warning of
    // sbPesquisarClick.
    ComboBoxUsuario->setCurrentIndex(-1);
    PreencheComboDominio(ComboBoxFilial, 31);
    DefineEditores();
    chkUsuario->setChecked(false);
    chkdata->setChecked(false);
    CorFiltro(ComboBoxUsuario, false);
    CorFiltro(DBDateTimeDataentre, false);
    CorFiltro(DBDateTimeDatae, false);
    ControlaPesquisa(false);
    sbCancelar->setEnabled(false);
}

// Gives the grid's columns their editors. The user column offers only nicknames, and
// UsuarioAlterado turns the chosen one into branch and code. The lists are copied once, when the
// window is created, so later changes to users or branches do not appear in them.
void TfrmAusencias::DefineEditores()
{
    TZEditorColuna usuario;
    usuario.tipo = TZEditorColuna::ecLista;
    TZQuery* u = m_dm->quUsuario;
    for (u->First(); !u->Eof(); u->Next())
        usuario.itens << Campo(u, "APEUSU");
    GridAusencias->DefineEditorColuna(QStringLiteral("APEUSU"), usuario);
    TZEditorColuna filial;
    filial.tipo = TZEditorColuna::ecLista;
    for (int i = 0; i < ComboBoxFilial->count(); ++i) {
        // Texts and values are paired by position, so both lists must grow together.
        filial.itens << ComboBoxFilial->itemText(i);
        filial.valores << ComboBoxFilial->itemData(i).toString();
    }
    GridAusencias->DefineEditorColuna(QStringLiteral("FILAUS"), filial);
    TZEditorColuna data;
    data.tipo = TZEditorColuna::ecData;
    GridAusencias->DefineEditorColuna(QStringLiteral("DATAUS"), data);
    TZEditorColuna horas;
    // Six characters are enough for three digits, a colon and two digits, as in 120:30.
    horas.tamanhoMaximo = 6;
    GridAusencias->DefineEditorColuna(QStringLiteral("QTDHORVIR"), horas);
}

// The list's fields as the grid edits them: the user and the duration answer their changes.
void TfrmAusencias::LigaCampos()
{
    TZQuery* q = m_dm->quDin_Ausencia;
    q->FieldByName(QStringLiteral("APEUSU")).OnChange = [this](TZField& f) { UsuarioAlterado(f); };
    q->FieldByName(QStringLiteral("QTDHORVIR")).OnChange = [this](TZField& f) { DuracaoAlterada(f); };
    q->FieldByName(QStringLiteral("QTDHORVIR")).Size = 6;
    q->FieldByName(QStringLiteral("MOTIVO")).Size = 100;
}

bool TfrmAusencias::PodeTodos() const { return TemPermissao(kPermissaoTodos); }

// A new row starts with the current user, that user's branch and today's date, which the user can
// then change.
void TfrmAusencias::NovaLinha()
{
    // Without this flag, setting APEUSU would call UsuarioAlterado, which would look the nickname
    // up and write FILUSU and CODUSU over again.
    m_tratando = true;
    TZQuery* q = m_dm->quDin_Ausencia;
    q->FieldByName(QStringLiteral("FILUSU")).SetValue(FilialUsuario);
    q->FieldByName(QStringLiteral("CODUSU")).SetValue(CodigoUsuario);
    q->FieldByName(QStringLiteral("APEUSU")).SetValue(ApelidoUsuario);
    q->FieldByName(QStringLiteral("DATAUS")).SetValue(QDate::currentDate());
    q->FieldByName(QStringLiteral("CODFIL")).SetValue(FilialUsuario);
    m_tratando = false;
    // The previous row may have been another user's and left the grid read-only, so the rights are
    // worked out again.
    LinhaAlterada();
}

// Turns the chosen nickname into the user's branch and code, accepted with permission 125 or when
// the choice is the current user. A refusal leaves FILUSU and CODUSU alone and uses them to find
// the nickname to put back. For example, user 7 of branch 1 without the permission picks user 9:
// the row still holds 1 and 7, so the nickname of 7 returns.
void TfrmAusencias::UsuarioAlterado(TZField& f)
{
    if (m_tratando)
        return;
    TZQuery* q = m_dm->quDin_Ausencia;
    if (q->IsEmpty())
        return;
    // Restoring the nickname below changes this same field, and the flag keeps that from calling
    // the handler again.
    m_tratando = true;
    TZQuery* u = m_dm->quUsuario;
    const QString apelido = f.AsString();
    const QString filial = u->Lookup({QStringLiteral("APEUSU")}, {apelido}, QStringLiteral("FILUSU")).toString();
    const QString codigo = u->Lookup({QStringLiteral("APEUSU")}, {apelido}, QStringLiteral("CODUSU")).toString();
    // Both sides are trimmed so that padding blanks do not make the same user look like another.
    if (PodeTodos() || (filial.trimmed() == FilialUsuario.trimmed() && codigo.trimmed() == CodigoUsuario.trimmed())) {
        q->FieldByName(QStringLiteral("FILUSU")).SetValue(filial);
        q->FieldByName(QStringLiteral("CODUSU")).SetValue(codigo);
    } else {
        MostraMensagem(S("Você não tem permissão para cadastrar horas para outro usuário!"), kAviso, 1);
        // Back to the row's own user.
        const QVariant anterior = u->Lookup({QStringLiteral("FILUSU"), QStringLiteral("CODUSU")},
                                            {q->FieldByName(QStringLiteral("FILUSU")).Value(),
                                             q->FieldByName(QStringLiteral("CODUSU")).Value()},
                                            QStringLiteral("APEUSU"));
        f.SetValue(anterior);
    }
    m_tratando = false;
}

// Replaces the typed duration with its normalised text and keeps the same length in minutes in
// QTDHOR. When the text is not accepted, the minutes are not touched; the text itself is checked
// again by ConfereAusencias when saving.
void TfrmAusencias::DuracaoAlterada(TZField& f)
{
    if (m_tratando)
        return;
    TZQuery* q = m_dm->quDin_Ausencia;
    if (q->IsEmpty())
        return;
    // Writing the normalised text back changes the same field and would otherwise start this
    // handler again.
    m_tratando = true;
    const TDuracaoAusencia d = NormalizaDuracaoAusencia(f.AsString());
    f.SetValue(d.texto);
    if (d.ok)
        q->FieldByName(QStringLiteral("QTDHOR")).SetValue(d.minutos);
    m_tratando = false;
}

// Without permission 125 another user's row is read-only and cannot be deleted.
void TfrmAusencias::LinhaAlterada()
{
    TZQuery* q = m_dm->quDin_Ausencia;
    bool editavel = true;
    // A row being inserted is exempt, since its user may not be filled in yet; UsuarioAlterado
    // controls the choice of user there.
    if (!PodeTodos() && q->Active() && !q->IsEmpty() && q->State() != TZDataSetState::dsInsert) {
        const QString fil = Campo(q, "FILUSU").trimmed(), cod = Campo(q, "CODUSU").trimmed();
        // A row with neither branch nor code belongs to nobody and stays editable. Otherwise both
        // must match: the same code in another branch is another user.
        editavel = (fil.isEmpty() && cod.isEmpty()) || (fil == FilialUsuario.trimmed() && cod == CodigoUsuario.trimmed());
    }
    // The grid and its model hold separate flags and both must agree; the model is tested because
    // there may be none.
    GridAusencias->ReadOnly = !editavel;
    if (GridAusencias->Modelo())
        GridAusencias->Modelo()->Editavel = editavel;
    // With the list closed, the button keeps the disabled state given by ControlaPesquisa.
    if (q->Active())
        tbApaga->setEnabled(editavel);
}

// True locks the filter and releases the list for work, with no changes yet. False closes the list
// and returns to the filter, so whoever calls it must already have saved the changes or obtained
// consent to lose them.
void TfrmAusencias::ControlaPesquisa(bool editando)
{
    if (editando) {
        sbCancelar->setEnabled(true);
        GridAusencias->setEnabled(true);
        tbInsere->setEnabled(true);
        tbApaga->setEnabled(true);
        chkUsuario->setEnabled(false);
        chkdata->setEnabled(false);
        CorFiltro(ComboBoxUsuario, false);
        CorFiltro(DBDateTimeDataentre, false);
        CorFiltro(DBDateTimeDatae, false);
        sbPesquisar->setEnabled(false);
        ControlaBotoes(false);
        return;
    }
    m_dm->FechaLista();
    chkUsuario->setEnabled(true);
    chkdata->setEnabled(true);
    sbPesquisar->setEnabled(true);
    // A field returns enabled only if its box is still ticked, which keeps the last conditions
    // ready for another search.
    CorFiltro(ComboBoxUsuario, chkUsuario->isChecked());
    CorFiltro(DBDateTimeDataentre, chkdata->isChecked());
    CorFiltro(DBDateTimeDatae, chkdata->isChecked());
    for (QToolButton* b : {tbInsere, tbApaga, sbDesfaz, sbOk, sbCancelar})
        b->setEnabled(false);
}

// Cancelar is the opposite of the other two because it closes the list without asking; with
// changes pending, the way out is to save or to undo with confirmation.
void TfrmAusencias::ControlaBotoes(bool alterado)
{
    sbOk->setEnabled(alterado);
    sbDesfaz->setEnabled(alterado);
    sbCancelar->setEnabled(!alterado);
}

// Every check comes before ControlaPesquisa locks the filter, so a warning leaves the window as it
// was. A condition that is not ticked goes to the search as empty texts or null dates.
void TfrmAusencias::sbPesquisarClick()
{
    QString filUsu, codUsu;
    if (chkUsuario->isChecked()) {
        const QString apelido = ComboBoxUsuario->currentText().trimmed();
        if (apelido.isEmpty()) {
            MostraMensagem(S("É necessário informar um usuário"), kAviso, 1);
            return;
        }
        TZQuery* u = m_dm->quUsuario;
        // A nickname of no user filters nothing.
        if (u->Locate(QStringLiteral("APEUSU"), apelido, loCaseInsensitive)) {
            filUsu = Campo(u, "FILUSU");
            codUsu = Campo(u, "CODUSU");
        }
    }
    QDate inicio, fim;
    if (chkdata->isChecked()) {
        // Equal dates are accepted: from the 10th to the 10th passes, from the 10th to the 9th
        // does not.
        if (DBDateTimeDatae->date() < DBDateTimeDataentre->date()) {
            MostraMensagem(QStringLiteral("A data final deve ser maior que a data inicial"), kAviso, 1);
            return;
        }
        inicio = DBDateTimeDataentre->date();
        fim = DBDateTimeDatae->date();
    }
    ControlaPesquisa(true);
    m_dm->Pesquisa(filUsu, codUsu, inicio, fim);
    // ControlaPesquisa has enabled the delete button without looking at any row; this adjusts it
    // to the row the search stopped on.
    LinhaAlterada();
}

void TfrmAusencias::sbCancelarClick() { ControlaPesquisa(false); }

void TfrmAusencias::tbInsereClick()
{
    TZQuery* q = m_dm->quDin_Ausencia;
    if (!q->Active())
        return;
    // The grid takes the focus first: its current cell would move the list off the new row.
    GridAusencias->setFocus();
    q->Append();
    ControlaBotoes(true);
}

void TfrmAusencias::tbApagaClick()
{
    TZQuery* q = m_dm->quDin_Ausencia;
    // The button's state is part of the test because LinhaAlterada uses it to hold the right to
    // delete this row.
    if (!q->Active() || q->IsEmpty() || !tbApaga->isEnabled())
        return;
    // A row still being inserted is not in the list yet, so it is abandoned instead of deleted.
    if (q->State() == TZDataSetState::dsInsert)
        q->Cancel();
    else
        q->Delete();
    ControlaBotoes(true);
}

// Checks the whole list, since its changes are saved together, and shows the errors itself; true
// means the saving must stop. An empty list has nothing to check, which lets a set made only of
// deletions be saved.
bool TfrmAusencias::TemErros()
{
    TZQuery* q = m_dm->quDin_Ausencia;
    if (q->IsEmpty())
        return false;
    // The row in edit is posted first so that the loop reads its new values.
    if (q->State() != TZDataSetState::dsBrowse)
        q->Post();
    QVector<TLinhaAusencia> linhas;
    for (int r = 0; r < q->RecordCount(); ++r) {
        // While this object exists, the field reads below answer for row r; it lasts one turn of
        // the loop.
        TZQuery::LeituraLinha leitura(*q, r);
        TLinhaAusencia l;
        l.apelido = Campo(q, "APEUSU");
        l.horas = Campo(q, "QTDHORVIR");
        l.motivo = Campo(q, "MOTIVO");
        l.data = q->FieldByName(QStringLiteral("DATAUS")).AsDate();
        l.filUsu = Campo(q, "FILUSU");
        l.codUsu = Campo(q, "CODUSU");
        // Tells the check which rows were inserted or changed here, as opposed to rows merely
        // listed by the search.
        l.alteradaNaSessao = q->StatusLinha(r) == TZUpdateStatus::usModified || q->StatusLinha(r) == TZUpdateStatus::usInserted;
        linhas << l;
    }
    const QString erros = ConfereAusencias(linhas, PodeTodos(), FilialUsuario, CodigoUsuario);
    if (erros.isEmpty())
        return false;
    MostraMensagem(erros, QStringLiteral("Erro"), 0);
    return true;
}

// Returns true only when everything was written, and sbOkClick passes the answer on to closeEvent.
// After a success the list is closed and the window goes back to the filter; after a failure it
// stays as it was for correction.
bool TfrmAusencias::Grava()
{
    if (TemErros())
        return false;
    TZQuery* q = m_dm->quDin_Ausencia;
    try {
        m_dm->Grava();
    } catch (const Exception& e) {
        // Rolled back: the edited list stays open with its changes.
        const QString msg = e.Message();
        // The key's name in the database's message tells a repeated absence from any other error.
        if (msg.contains(AjustaNomeBanco(QStringLiteral("AK_AUS")))) {
            const QString apelido = q->Active() && !q->IsEmpty() ? Campo(q, "APEUSU") : QString();
            MostraMensagem(S("Ausência já cadastrada para ") + apelido + S(". Verifique!"), kAviso, 1);
        } else {
            MostraMensagem(S("Erro na Gravação. Erro: ") + msg, QStringLiteral("Erro"), 0);
        }
        return false;
    }
    MostraMensagem(S("Gravação efetuada com sucesso."), S("Informação"), 2);
    ControlaBotoes(false);
    ControlaPesquisa(false);
    return true;
}

bool TfrmAusencias::sbOkClick()
{
    if (!m_dm->quDin_Ausencia->Active())
        return false;
    // Comes before the checks, so that a value still being typed in a cell is among those verified
    // and written.
    GravaEdicaoPendente(this);
    return Grava();
}

bool TfrmAusencias::sbDesfazClick()
{
    if (MostraMensagem(S("Foram alterados dados nas ausencias/feriados! Deseja abandonar as alterações?"),
                       S("Abandono de alteração"), 3)
        != idYes)
        return false;
    // Closing the list is what discards the changes; seeing the rows again takes a new search.
    ControlaBotoes(false);
    ControlaPesquisa(false);
    return true;
}

// Prepares the duration editor when the grid opens it, and brings the shortcut keys to the window
// before the focused control can use them.
bool TfrmAusencias::eventFilter(QObject* alvo, QEvent* ev)
{
    // The duration cell is typed through its picture: up to three digits, a colon, two digits.
    if (alvo == GridAusencias->viewport() && ev->type() == QEvent::ChildPolished) {
        // ChildPolished is awaited because at ChildAdded the editor may not be fully constructed
        // and the cast to QLineEdit could fail. The validator belongs to the editor and is
        // destroyed with it.
        auto* editor = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(ev)->child());
        if (editor && !editor->validator() && GridAusencias->CampoSelecionado().compare(QStringLiteral("QTDHORVIR"), Qt::CaseInsensitive) == 0)
            editor->setValidator(new QRegularExpressionValidator(QRegularExpression(PadraoDuracaoAusencia()), editor));
        return false;
    }
    auto* w = qobject_cast<QWidget*>(alvo);
    // A child shown as a window of its own, such as a popup, keeps its keys: Esc there does not
    // reach this form.
    if (ev->type() == QEvent::KeyPress && w && w->window() == window()) {
        auto* k = static_cast<QKeyEvent*>(ev);
        const int tecla = k->key();
        if (tecla == Qt::Key_F4 || tecla == Qt::Key_F10 || tecla == Qt::Key_F12 || tecla == Qt::Key_Escape) {
            keyPressEvent(k);
            // The key is consumed here, otherwise the control would handle it as well.
            return true;
        }
        const bool naGrade = w == GridAusencias || GridAusencias->isAncestorOf(w);
        // Enter moves to the next control, except in the grid, where it is left to the cells.
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && !naGrade) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(alvo, ev);
}

// Each function key tests its button first, so the keyboard can do nothing the buttons do not
// allow at that moment.
void TfrmAusencias::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        if (sbPesquisar->isEnabled())
            sbPesquisarClick();
        return;
    case Qt::Key_F10:
        if (tbInsere->isEnabled())
            tbInsereClick();
        return;
    case Qt::Key_F12:
        if (sbOk->isEnabled())
            sbOkClick();
        return;
    case Qt::Key_Escape:
        // With changes pending Esc offers to undo them; only without them does it close the
        // window.
        if (sbDesfaz->isEnabled())
            sbDesfazClick();
        else
            FechaForm(this);
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

// Delivers any value still being typed before asking Alterado, so that it counts as a change. Yes
// closes only if the saving succeeds, No closes and loses the changes, and Cancel keeps the window
// open.
void TfrmAusencias::closeEvent(QCloseEvent* e)
{
    GravaEdicaoPendente(this);
    if (m_dm->Alterado()) {
        const int r = MostraMensagem(S("Forma alterados dados da ausência. Salvar alterações antes de fechar?"), kAviso, 4);
        // The saving runs only for Yes, through the short-circuit; if it fails, the close is
        // refused so the errors can be corrected.
        if (r == idCancel || (r == idYes && !sbOkClick())) {
            e->ignore();
            return;
        }
    }
    m_dm->FechaLista();
    m_dm->quUsuario->Close();
    QWidget::closeEvent(e);
}
