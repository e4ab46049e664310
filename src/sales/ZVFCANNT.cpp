/*
 * Finds an issued note, shows its data and takes the justification for cancelling it. Leaving the
 * number field or pressing the search button runs EdnotaExit, which completes the key through the
 * note search, opens the note in the data module and either refuses it or puts it in edit state
 * with the memo and the confirm button unlocked. The widgets are not bound to the dataset:
 * MostraNota copies the fields into them, and LimpaTela empties them and drops the open note with
 * its authorisations. One event filter on the child widgets handles both the leaving of the number
 * field and the keyboard shortcuts.
 */
#include "ZVFCANNT.h"

#include "ZVDCANNT.h"
#include "ZVDDOMIN.h"
#include "ZVFLCNOT.h"
#include "ZVFVisLctos.h"
#include "ZVUCancelaNota.h"
#include "ZVUConsultaNota.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

TFrmcannot* Frmcannot = nullptr;

static TRegistraJanela s_registro("frmCanNot", [](QWidget* pai) -> QWidget* { return new TFrmcannot(pai); });

namespace {

// A display takes no focus, so Tab, Enter and Up, which move along the focus chain, pass over it.
QLineEdit* Mostrador(QWidget* pai, const char* nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QToolButton* Botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// The memo in the info colour when it takes the justification, grey when locked.
void PintaMemo(QPlainTextEdit* m, bool livre)
{
    // Both colours come from the application's palette, not from the memo's own, so repeated
    // locking and unlocking starts from the theme colours each time.
    QPalette p = m->palette();
    p.setColor(QPalette::Base, QApplication::palette(m).color(livre ? QPalette::ToolTipBase : QPalette::Button));
    m->setPalette(p);
}

QString Texto(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }

} // namespace

// ------------------------------------------------------------------ creation and showing

TFrmcannot::TFrmcannot(QWidget* pai, TDmCancelaNota* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmCancelaNota())
{
    setObjectName(QStringLiteral("frmCanNot"));
    setWindowTitle(QStringLiteral("Cancelamento de Notas"));
    // Closing destroys the window, and its destructor then clears the global. The data module is a
    // separate object and stays, which is why closeEvent has to close its datasets.
    setAttribute(Qt::WA_DeleteOnClose);
    Frmcannot = this;
    MontaTela();
    // FormCreate: the configuration row; FormShow: the branches and the series.
    m_dm->qr_cfg->Close();
    m_dm->qr_cfg->Open();
    PreencheComboDominio(Edfilial, 31);
    CarregaSeries();
    // Must follow MontaTela, since widgets created later would not be filtered. The search is
    // recursive and so also reaches inner widgets such as the memo's viewport.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // The window is not visible yet, so this reset leaves the focus alone; showEvent sets it.
    LimpaTela();
}

TFrmcannot::~TFrmcannot()
{
    // With two windows alive the global points to the one made last, and the end of the older one
    // must not clear it.
    if (Frmcannot == this)
        Frmcannot = nullptr;
}

void TFrmcannot::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    auto* chave = new QHBoxLayout;
    Edfilial = new QComboBox(this);
    Edfilial->setObjectName(QStringLiteral("Edfilial"));
    cb_Serie = new QComboBox(this);
    cb_Serie->setObjectName(QStringLiteral("cb_Serie"));
    // Being editable, it can show a series that is not in the list, as DefineChave and EdnotaExit
    // need when they write the text directly.
    cb_Serie->setEditable(true);
    EdECF = new QLineEdit(this);
    EdECF->setObjectName(QStringLiteral("EdECF"));
    EdECF->setMaxLength(3);
    Ednota = new QLineEdit(this);
    Ednota->setObjectName(QStringLiteral("Ednota"));
    Ednota->setMaxLength(9);
    btBusca = Botao(this, "btBusca", QStringLiteral("&Pesquisar"),
                    QStringLiteral("Pesquisar por Notas Fiscais emitidas. Via teclado use F4"));
    btOK = Botao(this, "btOK", QStringLiteral("O&K"), QStringLiteral("Confirmar cancelamento. Via teclado use F12"));
    btnFinanceiro = Botao(this, "btnFinanceiro", QStringLiteral("Financeiro"), QString());
    // The buttons take no focus: pressing one never leaves the number field first.
    for (QToolButton* b : {btBusca, btOK, btnFinanceiro})
        b->setFocusPolicy(Qt::NoFocus);
    const std::pair<const char*, QWidget*> chaves[] = {
        {"Filial", Edfilial}, {"Série", cb_Serie}, {"ECF", EdECF}, {"Nota", Ednota}};
    for (const auto& [rotulo, w] : chaves) {
        auto* l = new QLabel(QString::fromUtf8(rotulo), this);
        l->setBuddy(w);
        chave->addWidget(l);
        chave->addWidget(w);
    }
    chave->addWidget(btBusca);
    chave->addStretch();
    chave->addWidget(btnFinanceiro);
    chave->addWidget(btOK);
    raiz->addLayout(chave);

    auto* cliente = new QGroupBox(QStringLiteral("Cliente:"), this);
    auto* gc = new QHBoxLayout(cliente);
    DBFILCLI = Mostrador(cliente, "DBFILCLI");
    DBCODCLI = Mostrador(cliente, "DBCODCLI");
    DBNOMCLI = Mostrador(cliente, "DBNOMCLI");
    DBULTNOM = Mostrador(cliente, "DBULTNOM");
    for (QLineEdit* e : {DBFILCLI, DBCODCLI, DBNOMCLI, DBULTNOM})
        gc->addWidget(e);
    raiz->addWidget(cliente);

    auto* dados = new QGroupBox(QStringLiteral("Dados da Nota:"), this);
    auto* gd = new QGridLayout(dados);
    DBAPEVEN = Mostrador(dados, "DBAPEVEN");
    DBDATHOR = Mostrador(dados, "DBDATHOR");
    DBAPEUSU = Mostrador(dados, "DBAPEUSU");
    DBVLRLIQ = Mostrador(dados, "DBVLRLIQ");
    DBAPEPGT = Mostrador(dados, "DBAPEPGT");
    DBCNT_RO = Mostrador(dados, "DBCNT_RO");
    int i = 0;
    const std::pair<const char*, QLineEdit*> campos[] = {{"Vendedor", DBAPEVEN}, {"Data", DBDATHOR},
                                                         {"Operador", DBAPEUSU}, {"Valor", DBVLRLIQ},
                                                         {"Plano", DBAPEPGT}, {"CRO", DBCNT_RO}};
    // Three label and field pairs to a row: "Plano" has i = 4, so it goes to row 1, its label in
    // column 2 and its field in column 3.
    for (const auto& [rotulo, w] : campos) {
        gd->addWidget(new QLabel(QString::fromUtf8(rotulo), dados), i / 3, (i % 3) * 2);
        gd->addWidget(w, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    raiz->addWidget(dados);

    raiz->addWidget(new QLabel(QStringLiteral("Justifique Cancelamento:"), this));
    DBMOTCAN = new QPlainTextEdit(this);
    DBMOTCAN->setObjectName(QStringLiteral("DBMOTCAN"));
    // Tab types a character in the memo instead of moving on.
    DBMOTCAN->setTabChangesFocus(false);
    raiz->addWidget(DBMOTCAN);
    // The signal also fires for setPlainText, so a justification loaded from the note passes
    // through the same limit as a typed one.
    connect(DBMOTCAN, &QPlainTextEdit::textChanged, this, [this] { LimitaJustificativa(); });

    connect(btBusca, &QToolButton::clicked, this, [this] { btBuscaClick(); });
    connect(btOK, &QToolButton::clicked, this, [this] { btOKClick(); });
    connect(btnFinanceiro, &QToolButton::clicked, this, [this] { btnFinanceiroClick(); });
    // This order also decides where Enter and Up go, because eventFilter moves with focusNextChild
    // and focusPreviousChild.
    setTabOrder(Edfilial, cb_Serie);
    setTabOrder(cb_Serie, EdECF);
    setTabOrder(EdECF, Ednota);
    setTabOrder(Ednota, DBMOTCAN);
    resize(720, 420);
}

void TFrmcannot::CarregaSeries()
{
    cb_Serie->clear();
    TZQuery* q = m_dm->qu_Serie;
    q->Close();
    q->Open();
    for (q->First(); !q->Eof(); q->Next())
        cb_Serie->addItem(Texto(q, "CODSER"));
    q->Close();
    // An empty combo selects the first item added to it; resetting the index leaves no series
    // chosen.
    cb_Serie->setCurrentIndex(-1);
}

void TFrmcannot::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window can be shown more than once, for instance after being minimised; only the first
    // time moves the focus to the branch.
    if (!m_mostrado) {
        m_mostrado = true;
        Edfilial->setFocus();
    }
}

// ------------------------------------------------------------------ key fields and opening

void TFrmcannot::DefineChave(const QString& filial, const QString& serie, const QString& ecf, const QString& numero)
{
    // Fills the fields without opening the note, which is left to EdnotaExit. A branch not in the
    // list gives index -1, that is, no selection.
    Edfilial->setCurrentIndex(Edfilial->findData(filial));
    cb_Serie->setEditText(serie);
    EdECF->setText(ecf);
    Ednota->setText(numero);
}

bool TFrmcannot::NotaPronta() const
{
    // EdnotaExit calls Edit only after its refusals, so the edit state is what tells an accepted
    // note from one merely opened.
    return m_dm->Venda->Active() && !m_dm->Venda->IsEmpty() && m_dm->Venda->State() == TZDataSetState::dsEdit;
}

bool TFrmcannot::ChaveAlterada() const
{
    TZQuery* v = m_dm->Venda;
    // Without an open note there is nothing to differ from, so the answer is false.
    if (!v->Active() || v->IsEmpty())
        return false;
    // Both sides are trimmed because the key is padded with blanks for the query: a typed "1234"
    // must equal "  1234".
    return Edfilial->currentData().toString().trimmed() != Texto(v, "CODFIL").trimmed()
           || cb_Serie->currentText().trimmed() != Texto(v, "CODSER").trimmed()
           || EdECF->text().trimmed() != Texto(v, "NUMECF").trimmed()
           || Ednota->text().trimmed() != Texto(v, "NUMNOT").trimmed();
}

// Like a bound memo, the justification takes no more than the column holds: the characters
// typed or pasted past it are dropped where they went in.
void TFrmcannot::LimitaJustificativa()
{
    const int excesso = int(DBMOTCAN->toPlainText().size()) - TamanhoJustificativa;
    if (excesso <= 0)
        return;
    // With a limit of 10, pasting 5 characters at position 3 of an 8-character text gives 13 and
    // leaves the cursor at 8. The excess is 3, so positions 5 to 8 are removed, which are the last
    // three pasted.
    QTextCursor c = DBMOTCAN->textCursor();
    const int fim = c.position();
    if (fim >= excesso && fim <= DBMOTCAN->toPlainText().size()) {
        c.setPosition(fim - excesso);
        c.setPosition(fim, QTextCursor::KeepAnchor);
    } else {
        // The cursor stands too near the start for the excess to lie before it, as after
        // setPlainText, so the tail beyond the limit is cut.
        c.setPosition(TamanhoJustificativa);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    // The removal fires textChanged again; that nested call finds no excess and returns.
    c.removeSelectedText();
    DBMOTCAN->setTextCursor(c);
}

void TFrmcannot::btBuscaClick()
{
    // The key is emptied first so that the search starts without restrictions from an earlier
    // note. Passing btBusca as sender is what lets EdnotaExit accept the empty fields.
    Edfilial->setCurrentIndex(-1);
    cb_Serie->setEditText(QString());
    EdECF->clear();
    Ednota->clear();
    EdnotaExit(btBusca);
}

void TFrmcannot::EdnotaExit(QObject* sender)
{
    // Leaving the number while a search or a message it opened is showing opens nothing again.
    if (m_abrindo)
        return;
    m_abrindo = true;
    // The destructor clears the flag on every way out, early returns and exceptions included. Left
    // set, it would keep any later note from opening.
    struct TFim {
        bool& b;
        ~TFim() { b = false; }
    } fim{m_abrindo};

    // The missing fields, unless the search was asked for.
    const QString faltam = CamposFaltantesCancelamento(Edfilial->currentData().toString(), cb_Serie->currentText(),
                                                       EdECF->text(), Ednota->text());
    // The button is recognised by its object name, so a new name given in MontaTela has to be
    // repeated here.
    const bool busca = sender && sender->objectName().toLower() == QLatin1String("btbusca");
    if (!faltam.isEmpty() && !busca) {
        MostraMensagem(faltam, QStringLiteral("Aviso"), 0);
        return;
    }
    try {
        // The key through the note search, written back, the note opened.
        QString filial = Edfilial->currentData().toString();
        // Series and number are padded to fixed widths, blanks after the series and before the
        // number: "1" becomes "1 " and "1234" becomes "  1234".
        QString serie = PreencheDireita(cb_Serie->currentText(), QLatin1Char(' '), 2);
        QString ecf = EdECF->text();
        QString numero = PreencheEsquerda(Ednota->text().trimmed(), QLatin1Char(' '), 6);
        int cnt = 0;
        // The four key variables and cnt carry the search's result back. When it returns false,
        // the method ends before writing the fields or reopening Venda.
        if (!CriaFrmLocalizaNF()->LocalizaNotaFiscal(filial, serie, ecf, numero, cnt))
            return;
        Edfilial->setCurrentIndex(Edfilial->findData(filial));
        cb_Serie->setEditText(serie.trimmed());
        EdECF->setText(ecf);
        Ednota->setText(PreencheEsquerda(numero.trimmed(), QLatin1Char(' '), 6));
        m_dm->AbreVenda(filial, ecf, PreencheDireita(serie, QLatin1Char(' '), 2),
                        PreencheEsquerda(numero.trimmed(), QLatin1Char(' '), 6), cnt);
        TZQuery* v = m_dm->Venda;
        // A key the note query does not return (its customer, plan, seller or nature gone).
        if (v->IsEmpty()) {
            NotaRecusada(QStringLiteral("Esta nota não existe!"));
            return;
        }
        // The note shown; a cancelled note and a reversal note go no further.
        MostraNota();
        btnFinanceiro->setEnabled(true);
        // MostraNota has already run, so the data of a refused note are on screen during the
        // message; NotaRecusada clears them afterwards.
        if (Texto(v, "FLGEST") == QLatin1String("C")) {
            NotaRecusada(QStringLiteral("Esta nota já foi cancelada!"));
            return;
        }
        if (Texto(v, "TIPNAT") == QLatin1String("B")) {
            NotaRecusada(QStringLiteral("Nota de estorno não pode ser cancelada!"));
            return;
        }
        // Ready for the justification.
        DBMOTCAN->setPlainText(Texto(v, "MOTCAN"));
        DBMOTCAN->setEnabled(true);
        DBMOTCAN->setReadOnly(false);
        PintaMemo(DBMOTCAN, true);
        btOK->setEnabled(true);
        // From here NotaPronta answers true. The FocusOut that the next line may cause on Ednota
        // does not start another opening, because m_abrindo is still set.
        v->Edit();
        DBMOTCAN->setFocus();
    } catch (const Exception& e) {
        MostraMensagem(QStringLiteral("Erro ao abrir nota fiscal.\n\r") + e.Message(), QStringLiteral("Erro"), 0);
        // An error at any step returns to the reset state, with the memo and the confirm button
        // locked.
        LimpaTela();
    }
}

void TFrmcannot::NotaRecusada(const QString& mensagem)
{
    MostraMensagem(mensagem, QStringLiteral("Aviso"), 1);
    btnFinanceiro->setEnabled(false);
    LimpaTela();
}

// Copies the current row as text, so it has to run again after each opening; the displays do not
// follow the dataset.
void TFrmcannot::MostraNota()
{
    TZQuery* v = m_dm->Venda;
    DBFILCLI->setText(Texto(v, "FILCLI"));
    DBCODCLI->setText(Texto(v, "CODCLI"));
    DBNOMCLI->setText(Texto(v, "NOMCLI"));
    DBULTNOM->setText(Texto(v, "ULTNOM"));
    DBAPEVEN->setText(Texto(v, "APEVEN"));
    DBDATHOR->setText(v->FieldByName(QStringLiteral("DATHOR")).AsDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    DBAPEUSU->setText(Texto(v, "APEUSU"));
    DBVLRLIQ->setText(QStringLiteral("R$ ") + FormatFloat(QStringLiteral("#,##0.00"), v->FieldByName(QStringLiteral("VLRLIQ")).AsFloat()));
    DBAPEPGT->setText(Texto(v, "APEPGT"));
    DBCNT_RO->setText(Texto(v, "CNT_RO"));
}

void TFrmcannot::LimpaCampos()
{
    for (QLineEdit* e : {DBFILCLI, DBCODCLI, DBNOMCLI, DBULTNOM, DBAPEVEN, DBDATHOR, DBAPEUSU, DBVLRLIQ, DBAPEPGT, DBCNT_RO})
        e->clear();
    DBMOTCAN->clear();
}

// The reset: no note, its change and the collected authorisations dropped.
void TFrmcannot::LimpaTela()
{
    btOK->setEnabled(false);
    DBMOTCAN->setEnabled(false);
    DBMOTCAN->setReadOnly(true);
    PintaMemo(DBMOTCAN, false);
    LimpaCampos();
    // The authorisations go together with the note, so that none carries over to the next one.
    m_dm->DescartaAutorizacoes();
    m_dm->AbreVenda(QString(), QString(), QString(), QString(), 0);
    // During construction the window is invisible and this is skipped. Called from within
    // EdnotaExit, the focus change cannot re-enter it, thanks to m_abrindo.
    if (Edfilial->isEnabled() && Edfilial->isVisible())
        Edfilial->setFocus();
}

void TFrmcannot::btnFinanceiroClick()
{
    TZQuery* v = m_dm->Venda;
    if (!v->Active() || v->IsEmpty())
        return;
    // The entries are looked up by the branch and SEQUEN of the open note, not by the key fields,
    // which may have been edited since.
    TfrmVisualisaLctosFinanceiros::ExibeLancamentos(QStringLiteral("REC"), Texto(v, "CODFIL"), Texto(v, "SEQUEN"));
}

// ------------------------------------------------------------------ keys and closing

bool TFrmcannot::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && o == Ednota) {
        const auto motivo = static_cast<QFocusEvent*>(e)->reason();
        // Focus lost to a popup or to another window's activation is left out, so switching
        // applications does not start the search.
        if (motivo == Qt::TabFocusReason || motivo == Qt::BacktabFocusReason || motivo == Qt::MouseFocusReason
            || motivo == Qt::ShortcutFocusReason || motivo == Qt::OtherFocusReason)
            EdnotaExit(Ednota);
    }
    // isAncestorOf is false for a widget inside a separate window, so keys pressed in such a popup
    // keep their own meaning.
    if (e->type() == QEvent::KeyPress && o != this && isAncestorOf(qobject_cast<QWidget*>(o))) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The memo's events can arrive at the frame or at its viewport, so both count as the memo.
        const bool memo = o == DBMOTCAN || o == DBMOTCAN->viewport();
        switch (k->key()) {
        case Qt::Key_F12:
            // F12 confirms only from the memo and with a note accepted; elsewhere it is swallowed.
            if (memo && btOK->isEnabled())
                btOKClick();
            return true;
        case Qt::Key_Up:
            // In the memo Up moves between text lines; elsewhere it goes to the previous field, so
            // it does not change a combo's choice.
            if (memo)
                break;
            focusPreviousChild();
            return true;
        case Qt::Key_F4:
        case Qt::Key_Escape:
            // Sent straight to the window's handler: F4 left to a combo would open its list
            // instead of starting the search.
            keyPressEvent(k);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // In the memo Enter breaks the line. Elsewhere it moves on with a Tab focus reason, so
            // pressing it in Ednota also runs EdnotaExit and opens the note.
            if (memo)
                break;
            focusNextChild();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TFrmcannot::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        close();
        break;
    case Qt::Key_F4:
        if (btBusca->isEnabled())
            btBusca->click();
        break;
    default:
        QWidget::keyPressEvent(e);
        // Returns before the accept below, leaving it to the base class whether the key was taken.
        return;
    }
    e->accept();
}

void TFrmcannot::closeEvent(QCloseEvent* e)
{
    // FormCloseQuery and FormClose: the pending changes dropped, the datasets closed.
    m_dm->DescartaAlteracoes();
    // These datasets belong to the data module, which outlives the window; the constructor opens
    // the configuration and the series again for the next one.
    for (TZQuery* q : {m_dm->Venda, m_dm->qrDia, m_dm->qu_Serie, m_dm->qrAutorizacao, m_dm->qr_cfg})
        q->Close();
    e->accept();
}
