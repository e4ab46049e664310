/*
 * Runs a modal dialog that takes a document number and a country of origin, and hands back the
 * number with the key of the partner that already holds it. Showing the dialog resets its fields,
 * so ValidaDocumento reads them only after exec returns. Keys for the number pass through
 * eventFilter first; OK then goes through NumeroValido before the lookup in the data module. The
 * query button opens a second dialog and copies its results into members that outlive it.
 */
#include "ZVFVLDOC.h"

#include "ZVDDOMIN.h"
#include "ZVDVLDOC.h"
#include "ZVFCTDOC.h"
#include "ZVUConsultaCNPJ.h"
#include "ZVUConsultaCPF.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmValidaDocumento* frmValidaDocumento = nullptr;
std::function<void(TfrmValidaDocumento&)> TfrmValidaDocumento::AoMostrar;

namespace {
const QString Brasil = QStringLiteral("1058");
}

// Builds the dialog on the first call and returns the same one afterwards. The destructor clears
// the pointer, so a call after that builds a new one.
TfrmValidaDocumento* CriaFrmValidaDocumento()
{
    if (!frmValidaDocumento)
        frmValidaDocumento = new TfrmValidaDocumento();
    return frmValidaDocumento;
}

// Created at start-up and kept for the whole run.
static TRegistraCriacaoInicial s_registro(200, "frmValidaDocumento", [](QObject*) -> QObject* { return CriaFrmValidaDocumento(); });

TfrmValidaDocumento::TfrmValidaDocumento(QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("frmValidaDocumento"));
    setWindowTitle(QStringLiteral("Validação de Documento"));
    // bt_OkClick uses dmValidaDocumento without testing it, so this call must come before the
    // dialog can be used.
    CriaDmValidaDocumento();
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout();
    edNUMDOC = new QLineEdit(this);
    edNUMDOC->setMaxLength(20);
    cb_PaisOrigem = new QComboBox(this);
    f->addRow(QStringLiteral("Número do Documento:"), edNUMDOC);
    f->addRow(QStringLiteral("País de Origem:"), cb_PaisOrigem);
    l->addLayout(f);
    auto* lb = new QHBoxLayout();
    bt_ConsultaDocumento = new QPushButton(QStringLiteral("Consulta &Documento"), this);
    bt_Ok = new QPushButton(QStringLiteral("O&K"), this);
    bt_Cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    // An auto-default button handles Enter itself while focused. With that off, the key goes on to
    // keyPressEvent, where it means OK.
    for (QPushButton* b : {bt_ConsultaDocumento, bt_Ok, bt_Cancelar})
        b->setAutoDefault(false);
    lb->addWidget(bt_ConsultaDocumento);
    lb->addStretch();
    lb->addWidget(bt_Ok);
    lb->addWidget(bt_Cancelar);
    l->addLayout(lb);
    connect(bt_Ok, &QPushButton::clicked, this, [this] { bt_OkClick(); });
    connect(bt_Cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(bt_ConsultaDocumento, &QPushButton::clicked, this, [this] { bt_ConsultaDocumentoClick(); });
    connect(cb_PaisOrigem, &QComboBox::currentIndexChanged, this, [this] { cb_PaisOrigemChange(); });
    // Lets eventFilter see the edit's keys before the edit acts on them.
    edNUMDOC->installEventFilter(this);
}

TfrmValidaDocumento::~TfrmValidaDocumento()
{
    // The test keeps the end of some other instance from clearing the shared pointer.
    if (frmValidaDocumento == this)
        frmValidaDocumento = nullptr;
}

// On cancel, filial and codigo keep whatever the caller put in them, so the caller must test
// numero and not the key.
void TfrmValidaDocumento::ValidaDocumento(QString& filial, QString& codigo, QString& numero)
{
    if (exec() == QDialog::Accepted) {
        filial = Filial;
        codigo = Codigo;
        numero = edNUMDOC->text();
    } else {
        numero.clear();
    }
}

// With no item selected the data converts to an empty text, which counts as a foreign country.
bool TfrmValidaDocumento::PaisEstrangeiro() const { return cb_PaisOrigem->currentData().toString() != Brasil; }

void TfrmValidaDocumento::FormShow()
{
    Filial.clear();
    Codigo.clear();
    edNUMDOC->clear();
    PreencheComboDominio(cb_PaisOrigem, 99);
    // findData gives -1 when the list lacks the code; the combo is then left without a selection.
    cb_PaisOrigem->setCurrentIndex(cb_PaisOrigem->findData(Brasil));
    // Called directly because setCurrentIndex emits no signal when the index stays the same.
    cb_PaisOrigemChange();
    edNUMDOC->setFocus();
}

void TfrmValidaDocumento::cb_PaisOrigemChange() { bt_ConsultaDocumento->setEnabled(!PaisEstrangeiro()); }

// For Brazil the length picks the rule, and the check functions return an empty text on success. A
// number of 12 characters therefore fails for Brazil but passes for another country.
bool TfrmValidaDocumento::NumeroValido() const
{
    const QString n = edNUMDOC->text();
    if (PaisEstrangeiro())
        return n.size() >= 5 && n.size() <= 20;
    if (n.size() == 11)
        return ValidaCpf(n).isEmpty();
    if (n.size() == 14)
        return ValidaCnpj(n).isEmpty();
    return false;
}

void TfrmValidaDocumento::bt_OkClick()
{
    if (!NumeroValido()) {
        MostraMensagem(QStringLiteral("Número de documento inválido."), QStringLiteral("ERRO!"), 0);
        edNUMDOC->setFocus();
        return;
    }
    Filial.clear();
    Codigo.clear();
    const QString numero = edNUMDOC->text();
    // A foreign number is checked by length alone, so five spaces get this far; they skip the
    // lookup and leave the key empty.
    if (!numero.trimmed().isEmpty())
        dmValidaDocumento->LocalizaDocumento(numero, Filial, Codigo);
    accept();
}

void TfrmValidaDocumento::bt_ConsultaDocumentoClick()
{
    const QString numero = edNUMDOC->text();
    if (numero.trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Documento deve ser informado!"), QStringLiteral("Aviso"), 0);
        return;
    }
    // Dropped before the query, so that after a cancel or an error no earlier registration data
    // can be taken for this number's.
    ResultadoCNPJ.reset();
    ResultadoCPF.reset();
    const bool cpf = numero.size() == 11;
    try {
        // This dialog and the results it owns are destroyed at the end of the block, so what must
        // survive is copied out first.
        TfrmConsultaDocumento consulta(this);
        if (consulta.Consulta(FilialAtual, cpf ? QStringLiteral("0") : QStringLiteral("1"), SessaoMiddleware,
                              QDateTime(), numero)) {
            // Copies of their own, without the keys.
            const std::unique_ptr<QJsonObject> cnpj = TConsultaCNPJHelper::GeraJSON(consulta.ResultadoCNPJ.get());
            ResultadoCNPJ = TConsultaCNPJHelper::LeJSON(cnpj.get());
            const std::unique_ptr<QJsonObject> pf = TConsultaCPFHelper::GeraJSON(consulta.ResultadoCPF.get());
            ResultadoCPF = TConsultaCPFHelper::LeJSON(pf.get());
            if (cpf && ResultadoCPF)
                edNUMDOC->setText(ResultadoCPF->Documento);
            else if (!cpf && ResultadoCNPJ)
                edNUMDOC->setText(ResultadoCNPJ->Documento);
        }
    } catch (const std::exception& e) {
        MostraMensagem(MensagemFalhaConsultaDocumento + MensagemExcecao(e), QStringLiteral("Erro"), 0);
    }
}

void TfrmValidaDocumento::showEvent(QShowEvent* e)
{
    FormShow();
    QDialog::showEvent(e);
    // The zero timer delays the hook until the event loop runs; a direct call would run it in the
    // middle of the show.
    if (AoMostrar)
        QTimer::singleShot(0, this, [this] { AoMostrar(*this); });
}

bool TfrmValidaDocumento::eventFilter(QObject* o, QEvent* e)
{
    if (o == edNUMDOC && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Tested before the digit filter, so pasted text may hold other characters; the edit's
        // maximum length still cuts it to 20.
        if (k->matches(QKeySequence::Paste)) {
            // The clipboard's text replaces the whole number.
            edNUMDOC->setText(QApplication::clipboard()->text());
            return true;
        }
        // Consumed here, or the key would travel on to keyPressEvent and run OK a second time.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            bt_OkClick();
            return true;
        }
        switch (k->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Delete:
            return false;
        default:
            break;
        }
        const QString t = k->text();
        // Only the digits 0-9 are typed; other printable keys are swallowed.
        if (!t.isEmpty() && t[0].isPrint() && !(t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9')))
            return true;
    }
    return QDialog::eventFilter(o, e);
}

// Gets the keys that the focused child leaves unhandled. F12 typed in the number edit arrives this
// way, since eventFilter lets it through.
void TfrmValidaDocumento::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F12 || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        bt_OkClick();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}
