/*
 * Collects the data of one advance to a partner and hands it to TdmAntecipacoes to be written.
 * Dados() gathers the fields into a TAntecipacao, which feeds both the validation and the save, so
 * both read the fields the same way. A typed partner code is resolved by edParceiroCodigoExit and
 * BuscaParceiro, which fill in the name. btOkClick settles a pending code, validates, opens the
 * partner again, and only then writes. btDesfazClick gives the empty state used at first show, on
 * request and after a successful save.
 */
#include "ZVFANTPAG.h"

#include "ZVDANTPAG.h"
#include "ZVDDOMIN.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUZelvarException.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmAntecipacoes", [](QWidget* pai) -> QWidget* { return new TfrmAntecipacoes(pai); });

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }

// Creates a child control with its object name. The parent given here owns it, so nothing in this
// window deletes controls by hand.
template <class T> T* Controle(QWidget* pai, const char* nome)
{
    auto* c = new T(pai);
    c->setObjectName(N(nome));
    return c;
}

// Returns the data stored with the chosen item, not the text on display; with nothing chosen it
// returns an empty string.
QString ItemTexto(const QComboBox* c) { return c->currentIndex() < 0 ? QString() : c->currentData().toString(); }

} // namespace

TfrmAntecipacoes::TfrmAntecipacoes(QWidget* pai, TdmAntecipacoes* d)
    : QWidget(pai)
    , dm(d ? d : CriaDmAntecipacoes())
{
    setObjectName(N("frmAntecipacoes"));
    setWindowTitle(N("Antecipações"));
    // Closing destroys the window, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* raiz = new QVBoxLayout(this);
    auto* dados = new QGroupBox(N("Dados"), this);
    auto* f = new QFormLayout(dados);
    edParceiroFilial = Controle<QComboBox>(dados, "edParceiroFilial");
    edParceiroCodigo = Controle<QLineEdit>(dados, "edParceiroCodigo");
    edParceiroCodigo->setMaxLength(6);
    edParceiroCodigoBotao = Controle<QToolButton>(dados, "edParceiroCodigoBotao");
    edParceiroCodigoBotao->setText(N("..."));
    edNomCli = Controle<QLineEdit>(dados, "edNomCli");
    edNomCli->setReadOnly(true);
    // Without focus the name is skipped by Tab and by the Enter key, which moves on through
    // focusNextChild.
    edNomCli->setFocusPolicy(Qt::NoFocus);
    auto* linha = new QHBoxLayout;
    linha->addWidget(edParceiroFilial);
    linha->addWidget(edParceiroCodigo);
    linha->addWidget(edParceiroCodigoBotao);
    linha->addWidget(edNomCli, 1);
    f->addRow(N("Parceiro"), linha);
    cbTipoCC = Controle<QComboBox>(dados, "cbTipoCC");
    f->addRow(N("Tipo de C/C"), cbTipoCC);
    cbPortador = Controle<QComboBox>(dados, "cbPortador");
    f->addRow(N("Portador"), cbPortador);
    edValor = Controle<QLineEdit>(dados, "edValor");
    edValor->setAlignment(Qt::AlignRight);
    f->addRow(N("Valor"), edValor);
    raiz->addWidget(dados);
    auto* obs = new QGroupBox(N("Observação"), this);
    auto* lo = new QVBoxLayout(obs);
    mmObservacao = Controle<QPlainTextEdit>(obs, "mmObservacao");
    lo->addWidget(mmObservacao);
    raiz->addWidget(obs);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btDesfaz = Controle<QPushButton>(this, "btDesfaz");
    btDesfaz->setText(N("&Desfaz"));
    btOk = Controle<QPushButton>(this, "btOk");
    btOk->setText(N("O&K"));
    botoes->addWidget(btDesfaz);
    botoes->addWidget(btOk);
    raiz->addLayout(botoes);
    connect(edParceiroCodigo, &QLineEdit::editingFinished, this, [this] { edParceiroCodigoExit(); });
    connect(edParceiroCodigoBotao, &QToolButton::clicked, this, [this] { edParceiroCodigoCustomDlg(); });
    connect(btDesfaz, &QPushButton::clicked, this, [this] { btDesfazClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    // The window previews the keys: Enter moves on also from the remark.
    mmObservacao->installEventFilter(this);
    // The window cannot be resized: it takes the size its layout asks for, but at least 480 wide.
    // The 0 leaves the height to the layout.
    setFixedSize(sizeHint().expandedTo(QSize(480, 0)));
}

TfrmAntecipacoes::~TfrmAntecipacoes() = default;

void TfrmAntecipacoes::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Qt can send a show event more than once, for example after the window is hidden and shown
    // again. Running FormShow each time would wipe what was typed.
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

void TfrmAntecipacoes::FormShow()
{
    try {
        PreencheComboDominio(edParceiroFilial, 31);
        PreencheComboDominio(cbTipoCC, 73);
        // Only bearers matching TIPCOB = 'B' AND COBATI = 'T' are offered.
        PreencheComboDominioFiltro(cbPortador, 20,
                                   QStringLiteral("TIPCOB = ") + QuotedStr(QStringLiteral("B")) + QStringLiteral(" AND COBATI = ")
                                       + QuotedStr(QStringLiteral("T")));
    } catch (const Exception& e) {
        // A failed load is reported but does not stop the window from opening; the fields are
        // still cleared below.
        MostraMensagem(e.Message(), N("Erro"), 0);
    }
    btDesfazClick();
}

// Closes without a question, discarding whatever was typed and not saved.
void TfrmAntecipacoes::closeEvent(QCloseEvent* e)
{
    dm->FechaTudo();
    e->accept();
}

void TfrmAntecipacoes::btDesfazClick()
{
    edParceiroFilial->setCurrentIndex(-1);
    edParceiroCodigo->clear();
    cbTipoCC->setCurrentIndex(-1);
    cbPortador->setCurrentIndex(-1);
    edValor->setText(N("0,00"));
    mmObservacao->clear();
    dm->FechaParceiro();
    // The found flag and the name shown follow the partner dataset, so they are reset together
    // with it.
    m_parceiroEncontrado = false;
    edNomCli->clear();
    edParceiroFilial->setFocus();
}

void TfrmAntecipacoes::edParceiroCodigoExit()
{
    // editingFinished also fires when the field is left unchanged, and the save and Esc call this
    // directly. The modified flag keeps a code from being searched more than once.
    if (!edParceiroCodigo->isModified())
        return;
    // Cleared before the search: a lookup window can take the focus and fire editingFinished
    // again, which would otherwise start a second search.
    edParceiroCodigo->setModified(false);
    const QString codigo = edParceiroCodigo->text().trimmed();
    if (codigo.isEmpty()) {
        dm->FechaParceiro();
        m_parceiroEncontrado = false;
        edNomCli->clear();
        return;
    }
    // The code is padded on the left with blanks to six characters, so 12 is searched as four
    // blanks followed by 12.
    BuscaParceiro(ItemTexto(edParceiroFilial), PreencheEsquerda(codigo, QLatin1Char(' '), 6));
}

// Starts the lookup with no branch or code, ignoring what the fields hold.
void TfrmAntecipacoes::edParceiroCodigoCustomDlg() { BuscaParceiro(QString(), QString()); }

void TfrmAntecipacoes::BuscaParceiro(const QString& filial, const QString& codigo)
{
    // Working copies, because the lookup writes the partner it found back into them.
    QString fil = filial, cod = codigo;
    // When no partner is chosen, the fields stay as they were.
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    // A branch missing from the list gives -1 here, which leaves the combo with nothing selected.
    edParceiroFilial->setCurrentIndex(edParceiroFilial->findData(fil));
    edParceiroCodigo->setText(cod);
    // This code came from the lookup, so it must not count as typed, or leaving the field would
    // search again.
    edParceiroCodigo->setModified(false);
    try {
        m_parceiroEncontrado = dm->AbreParceiro(fil, cod);
        edNomCli->setText(m_parceiroEncontrado ? dm->qrParceiro->FieldByName(N("NOMCLI")).AsString() : QString());
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), N("Erro"), 0);
    }
}

TAntecipacao TfrmAntecipacoes::Dados() const
{
    TAntecipacao a;
    a.filcli = ItemTexto(edParceiroFilial);
    const QString codigo = edParceiroCodigo->text().trimmed();
    // An empty code stays empty. Padding it would give six blanks, which the validation could no
    // longer recognise as a missing code by its length.
    a.codcli = codigo.isEmpty() ? QString() : PreencheEsquerda(codigo, QLatin1Char(' '), 6);
    a.tipccc = ItemTexto(cbTipoCC);
    a.portador = ItemTexto(cbPortador);
    // The amount is passed on as typed; this window does not convert it.
    a.valorTexto = edValor->text();
    a.observacao = mmObservacao->toPlainText();
    return a;
}

QString TfrmAntecipacoes::ValidaDados() const { return ValidaDadosAntecipacao(Dados()); }

bool TfrmAntecipacoes::btOkClick()
{
    // F12 saves without moving the focus, so editingFinished may not have fired yet for a code
    // just typed.
    edParceiroCodigoExit();
    const QString erros = ValidaDados();
    if (!erros.isEmpty()) {
        MostraMensagem(erros, N("Erro"), 0);
        return false;
    }
    const TAntecipacao a = Dados();
    try {
        // The partner typed must exist (the lookup may have been skipped or refused).
        if (!dm->AbreParceiro(a.filcli, a.codcli)) {
            MostraMensagem(N("Parceiro não cadastrado. Informe um parceiro existente."), N("Erro"), 0);
            edParceiroCodigo->setFocus();
            return false;
        }
        m_parceiroEncontrado = true;
        // Only an explicit Yes continues with a deactivated partner; any other answer returns to
        // the fields with nothing written.
        if (dm->ParceiroDesativado()
            && MostraMensagem(N("O parceiro informado está desativado. Deseja continuar mesmo assim?"), N("Aviso"), 3)
                   != idYes) {
            edParceiroFilial->setFocus();
            return false;
        }
        // Failure is reported by an exception, so the success message and the clearing below are
        // reached only once the entry is written.
        dm->Grava(a);
    } catch (const Exception& e) {
        // Rolled back: no entry remains; what was typed stays for a new try.
        MostraMensagem(N("Erro na gravação dos dados.\n") + e.Message(), N("Erro"), 0);
        return false;
    }
    MostraMensagem(N("Dados gravados com sucesso!"), N("Informação"), 2);
    btDesfazClick();
    return true;
}

bool TfrmAntecipacoes::eventFilter(QObject* o, QEvent* e)
{
    // The remark field would handle these keys itself, so they are caught first; returning true
    // keeps them from reaching it. Enter therefore moves to the next control instead of breaking
    // the line.
    if (o == mmObservacao && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        if (k->key() == Qt::Key_A && k->modifiers() == Qt::ControlModifier) {
            mmObservacao->selectAll();
            return true;
        }
        if (k->key() == Qt::Key_F12 || k->key() == Qt::Key_Escape) {
            // F12 and Esc go to the window's own handler, so they act the same from the remark as
            // from the other fields.
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TfrmAntecipacoes::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F12:
        btOkClick();
        return;
    case Qt::Key_Escape:
        // A typed code is settled first, because the lookup can replace it and so change the
        // outcome of the check that follows.
        edParceiroCodigoExit();
        if (ValidaDados().isEmpty())
            btDesfazClick();
        else
            FechaForm(this);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // On a button Enter does not move the focus; the key goes on to the default handling.
        if (!qobject_cast<QAbstractButton*>(focusWidget())) {
            focusNextChild();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(e);
}
