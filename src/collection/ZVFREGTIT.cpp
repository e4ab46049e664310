/*
 * Dialog that searches remittance files already generated, lets the user mark some of them in a
 * grid and has the marked ones generated again into a chosen folder. The check boxes decide which
 * criteria are enabled, and a search copies them all into a TFiltroRemessas for the data module,
 * whose qrDin_Busca feeds the grid. The marking and regenerate buttons follow whether that query
 * is open, so a search has to come first. Cancelling or closing shuts the query, and the period is
 * kept in shared variables between openings.
 */
#include "ZVFREGTIT.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDREGTIT.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>

static TRegistraJanela s_registro("frmRegerarTitulo", [](QWidget* pai) -> QWidget* { return new TfrmRegerarTitulo(pai); });

// The data module has to be set before MontaControles, which ties the grid to its query, and the
// controls have to exist before the two calls that enable or disable them. A module passed in by
// the caller is used instead of creating one.
TfrmRegerarTitulo::TfrmRegerarTitulo(QWidget* pai, TdmRegerarTitulo* dm)
    : QDialog(pai)
    , m_dm(dm ? dm : CriaDmRegerarTitulo())
{
    setObjectName(QStringLiteral("frmRegerarTitulo"));
    setWindowTitle(QStringLiteral("Regerar Remessa de Cobrança Bancária"));
    MontaControles();
    HabilitaResultado(false);
    AtualizaOpcoes();
    resize(900, 480);
}

// Enabled: the window colour; disabled: the button face.
static void Habilita(QWidget* w, bool sim)
{
    w->setEnabled(sim);
    QPalette p = w->palette();
    // The colour is read from the application's palette, not from the widget's own, which an
    // earlier call may already have changed; so switching back and forth restores the right
    // colour.
    p.setColor(QPalette::Base, QApplication::palette(w).color(sim ? QPalette::Base : QPalette::Button));
    w->setPalette(p);
}

// Unticking "Código" gives the period, user and branch controls back as their own check
// boxes say (a control whose box is unticked stays disabled), so no control is enabled
// without its option.
void TfrmRegerarTitulo::AtualizaOpcoes()
{
    const bool unico = ckbUnico->isChecked();
    Habilita(edFilial, unico);
    Habilita(edSequen, unico);
    // The boxes are disabled but keep their ticks, which is what lets the earlier choice return.
    // With "Período" ticked, ticking "Código" disables both dates, and unticking it enables them
    // again; an unticked "Usuário" leaves its list disabled either way.
    for (QCheckBox* c : {ckbPeriodo, ckbUsuario, ckbFilial})
        c->setEnabled(!unico);
    Habilita(edInicial, !unico && ckbPeriodo->isChecked());
    Habilita(edFinal, !unico && ckbPeriodo->isChecked());
    Habilita(cmbUsu, !unico && ckbUsuario->isChecked());
    Habilita(edFiltroFilial, !unico && ckbFilial->isChecked());
}

// Closing before opening runs the query afresh, so the list shows the users as they are now. Each
// item displays APEUSU and carries the pair FILUSU, CODUSU, in the order in which sbPesquisarClick
// takes them apart.
void TfrmRegerarTitulo::PreencheUsuarios()
{
    TZQuery* q = m_dm->qrUsuario;
    q->Close();
    q->Open();
    // Keeps the combo from emitting change signals while it is emptied and refilled.
    const QSignalBlocker b(cmbUsu);
    cmbUsu->clear();
    for (q->First(); !q->Eof(); q->Next())
        cmbUsu->addItem(q->FieldByName(QStringLiteral("APEUSU")).AsString(),
                        QStringList{q->FieldByName(QStringLiteral("FILUSU")).AsString(),
                                    q->FieldByName(QStringLiteral("CODUSU")).AsString()});
    cmbUsu->setCurrentIndex(cmbUsu->count() > 0 ? 0 : -1);
}

void TfrmRegerarTitulo::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, for example when the window is restored
    // after being minimised; returning here keeps the dates and the user already chosen.
    if (e->spontaneous())
        return;
    edInicial->setDate(DataInicialPeriodo.date().isValid() ? DataInicialPeriodo.date() : QDate::currentDate());
    edFinal->setDate(DataFinalPeriodo.date().isValid() ? DataFinalPeriodo.date() : QDate::currentDate());
    PreencheUsuarios();
}

// QDialog brings accepting, rejecting and closing the window through here, so the query is shut
// and the period stored in each case. The base call comes last because it hides the dialog and
// announces the result.
void TfrmRegerarTitulo::done(int r)
{
    m_dm->Fecha();
    HabilitaResultado(false);
    DataInicialPeriodo = QDateTime(edInicial->date(), QTime(0, 0));
    DataFinalPeriodo = QDateTime(edFinal->date(), QTime(0, 0));
    QDialog::done(r);
}

// Enter moves to the next control, except in text boxes of many lines and in the grid.
void TfrmRegerarTitulo::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        QWidget* w = focusWidget();
        if (!qobject_cast<QTextEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w) && !qobject_cast<TZGrade*>(w)) {
            // Returning here also keeps the key from QDialog, which would otherwise use Enter to
            // press a default button.
            focusNextChild();
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

void TfrmRegerarTitulo::MontaControles()
{
    auto* l = new QGridLayout(this);
    const auto botao = [this](const char* nome, const QString& texto) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        return b;
    };
    ckbPeriodo = new QCheckBox(QStringLiteral("Período"), this);
    edInicial = new QDateEdit(DataInicialPeriodo.date().isValid() ? DataInicialPeriodo.date() : QDate::currentDate(), this);
    edFinal = new QDateEdit(DataFinalPeriodo.date().isValid() ? DataFinalPeriodo.date() : QDate::currentDate(), this);
    ckbUsuario = new QCheckBox(QStringLiteral("Usuário"), this);
    cmbUsu = new QComboBox(this);
    cmbUsu->setObjectName(QStringLiteral("cmbUsu"));
    ckbFilial = new QCheckBox(QStringLiteral("Filial"), this);
    edFiltroFilial = new QComboBox(this);
    ckbUnico = new QCheckBox(QStringLiteral("Código"), this);
    edFilial = new QComboBox(this);
    edSequen = new QLineEdit(this);
    // The limit holds for setText too, so the number that edSequenExit writes back is also cut to
    // ten characters.
    edSequen->setMaxLength(10);
    edArquivo = new QLineEdit(this);
    edArquivo->setReadOnly(true);
    edDir = new QLineEdit(this);
    // If the session's branch is not in the list, findData gives -1 and nothing is chosen; the
    // search then receives an empty branch code.
    for (QComboBox* c : {edFiltroFilial, edFilial}) {
        PreencheComboDominio(c, 31);
        // The session's branch comes chosen (a convenience).
        c->setCurrentIndex(c->findData(FilialAtual));
    }
    sbPesquisar = botao("sbPesquisar", QStringLiteral("&Pesquisar"));
    sbCancelar = botao("sbCancelar", QStringLiteral("&Cancelar"));
    bt_MarcaTodos = botao("bt_MarcaTodos", QStringLiteral("Marcar todos"));
    bt_DesmarcaTodos = botao("bt_DesmarcaTodos", QStringLiteral("Desmarcar todos"));
    bt_InvSelecao = botao("bt_InvSelecao", QStringLiteral("Inverter"));
    sbRegerar = botao("sbRegerar", QStringLiteral("&Regerar"));
    GridItens = new TZGrade(this);
    GridItens->setObjectName(QStringLiteral("GridItens"));
    // Only the "Regerar" mark is edited; no row is added or deleted.
    GridItens->AllowInsert = false;
    GridItens->AllowDelete = false;
    // Tabs separate the parts of each entry, beginning with the field name. VIRTUAL must stay the
    // same name here and in DefineColunaMarca below.
    GridItens->SetSelected({QStringLiteral("VIRTUAL\t8\t Regerar\tF"), QStringLiteral("CODFIL\t4\tFilial\tT"),
                            QStringLiteral("DATOPE\t16\tGerada em\tT"), QStringLiteral("NOMARQ\t40\tCaminho do arquivo\tT"),
                            QStringLiteral("NOMMAQ\t14\tNome da máquina\tT"), QStringLiteral("APEUSU\t12\tUsuário\tT")});
    GridItens->SetDataSet(m_dm->qrDin_Busca);
    GridItens->DefineColunaMarca(QStringLiteral("VIRTUAL"));
    l->addWidget(ckbPeriodo, 0, 0);
    l->addWidget(edInicial, 0, 1);
    l->addWidget(edFinal, 0, 2);
    l->addWidget(ckbUsuario, 1, 0);
    l->addWidget(cmbUsu, 1, 1, 1, 2);
    l->addWidget(ckbFilial, 2, 0);
    l->addWidget(edFiltroFilial, 2, 1);
    l->addWidget(ckbUnico, 3, 0);
    l->addWidget(edFilial, 3, 1);
    l->addWidget(edSequen, 3, 2);
    l->addWidget(new QLabel(QStringLiteral("Nome do arquivo"), this), 4, 0);
    l->addWidget(edArquivo, 4, 1, 1, 2);
    l->addWidget(new QLabel(QStringLiteral("Local de gravação"), this), 5, 0);
    l->addWidget(edDir, 5, 1, 1, 2);
    l->addWidget(sbCancelar, 6, 0);
    l->addWidget(sbPesquisar, 6, 1);
    // The grid takes rows 0 to 6 and columns 3 to 6, beside the criteria; its four buttons sit
    // under it in row 7, one per column.
    l->addWidget(GridItens, 0, 3, 7, 4);
    l->addWidget(bt_InvSelecao, 7, 3);
    l->addWidget(bt_MarcaTodos, 7, 4);
    l->addWidget(bt_DesmarcaTodos, 7, 5);
    l->addWidget(sbRegerar, 7, 6);
    for (QCheckBox* c : {ckbPeriodo, ckbUsuario, ckbFilial, ckbUnico})
        connect(c, &QCheckBox::toggled, this, [this] { AtualizaOpcoes(); });
    connect(edDir, &QLineEdit::editingFinished, this, [this] { edDirExit(); });
    connect(sbPesquisar, &QToolButton::clicked, this, [this] { sbPesquisarClick(); });
    connect(sbCancelar, &QToolButton::clicked, this, [this] { sbCancelarClick(); });
    connect(sbRegerar, &QToolButton::clicked, this, [this] { sbRegerarClick(); });
    connect(bt_MarcaTodos, &QToolButton::clicked, this, [this] { Marca(0); });
    connect(bt_DesmarcaTodos, &QToolButton::clicked, this, [this] { Marca(1); });
    connect(bt_InvSelecao, &QToolButton::clicked, this, [this] { Marca(2); });
    connect(edSequen, &QLineEdit::editingFinished, this, [this] { edSequenExit(); });
}

void TfrmRegerarTitulo::HabilitaResultado(bool sim)
{
    for (QToolButton* b : {bt_MarcaTodos, bt_DesmarcaTodos, bt_InvSelecao, sbRegerar})
        b->setEnabled(sim);
}

void TfrmRegerarTitulo::sbPesquisarClick()
{
    TFiltroRemessas f;
    f.unico = ckbUnico->isChecked();
    f.filialUnico = edFilial->currentData().toString();
    f.sequen = edSequen->text();
    f.periodo = ckbPeriodo->isChecked();
    f.inicial = edInicial->date();
    f.final = edFinal->date();
    f.usuario = ckbUsuario->isChecked();
    // With no user chosen the list is empty, and value() then gives empty strings instead of
    // failing on the index.
    const QStringList usu = cmbUsu->currentData().toStringList();
    f.filusu = usu.value(0);
    f.codusu = usu.value(1);
    f.filial = ckbFilial->isChecked();
    f.codfil = edFiltroFilial->currentData().toString();
    const int linhas = m_dm->Pesquisa(f, edDir->text().trimmed());
    // When the folder is refused the user is sent back to it, and the buttons and the file name
    // stay as they were.
    if (linhas == TdmRegerarTitulo::RecusaPasta) {
        edDir->setFocus();
        return;
    }
    // A refusal for the dates leaves the previous result (and its buttons) as they were.
    HabilitaResultado(m_dm->qrDin_Busca->Active());
    // Only a search by code fills the file name, from the row the query stands on; when no row is
    // found, or the search is refused with a negative result, the name is cleared.
    if (f.unico)
        edArquivo->setText(linhas > 0 ? m_dm->qrDin_Busca->FieldByName(QStringLiteral("NOMARQ")).AsString() : QString());
}

void TfrmRegerarTitulo::edSequenExit()
{
    // The number is rewritten before searching because sbPesquisarClick reads it back from the
    // box. Leaving the field thus searches at once, provided "Código" is ticked.
    edSequen->setText(TdmRegerarTitulo::NumeroArquivo(edSequen->text()));
    if (ckbUnico->isChecked())
        sbPesquisarClick();
}

// The folder ends with its separator: a backslash for a path written with backslashes, a
// slash for the paths of this system.
void TfrmRegerarTitulo::edDirExit()
{
    const QString d = edDir->text();
    if (d.isEmpty() || d.endsWith(QLatin1Char('\\')) || d.endsWith(QLatin1Char('/')))
        return;
    edDir->setText(d + (d.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/')));
}

// Mode 0 marks all rows, 1 unmarks them and any other value inverts them: rows marked yes, no, yes
// become no, yes, no with mode 2. Rows are addressed by index from 0, and the current record is
// put back at the end so the user keeps their place.
void TfrmRegerarTitulo::Marca(int modo)
{
    TZQuery* q = m_dm->qrDin_Busca;
    if (!q->Active())
        return;
    const int atual = q->RecNo();
    for (int i = 0; i < q->RecordCount(); ++i)
        m_dm->Marca(i, modo == 0 ? true : modo == 1 ? false : !m_dm->Marcado(i));
    q->SetRecNo(atual);
}

void TfrmRegerarTitulo::sbRegerarClick()
{
    // Regera can refuse through its result or fail with an exception. A refused folder gets the
    // focus; another negative result disables the buttons only if the query was left closed, so a
    // list still open can be tried again. An exception is shown as an error and the dialog stays
    // open.
    try {
        const int r = m_dm->Regera(edDir->text().trimmed());
        if (r == TdmRegerarTitulo::RecusaPasta)
            edDir->setFocus();
        else if (r < 0 && !m_dm->qrDin_Busca->Active())
            HabilitaResultado(false);
    } catch (const Exception& erro) {
        MostraMensagem(erro.Message(), QStringLiteral("Erro"), 0);
    }
}

void TfrmRegerarTitulo::sbCancelarClick()
{
    // Shuts the result but leaves the criteria as typed, ready for another search; the dialog
    // itself stays open.
    m_dm->Fecha();
    HabilitaResultado(false);
}
