/*
 * Lets the user create a single supplier cheque: partner, current account type, document type,
 * bank account and value are typed, validated and handed to the data module to be saved. FormShow
 * fills the lists on the first show, and btDesfazClick puts the form in its blank state, both then
 * and after each successful save. Dados turns the controls into a TChequeAvulso, which validation,
 * saving and the printing option all use. ConfirmaEdicao must run before Dados is read, so that a
 * partner code still being typed is looked up first.
 */
#include "ZVFCHFOR.h"

#include "ZVDCHFOR.h"
#include "ZVDDOMIN.h"
#include "ZVFLCPAR.h"
#include "ZVFPGTCH.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The factory is registered during static initialisation, before any window exists, and builds the
// form when it is called.
static TRegistraJanela s_registro("frmChequeFornecedor",
                                  [](QWidget* pai) -> QWidget* { return new TfrmChequeFornecedor(pai); });

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }

template <class T> T* Controle(QWidget* pai, const char* nome)
{
    auto* c = new T(pai);
    c->setObjectName(N(nome));
    return c;
}

// No selection gives an empty string, so validation receives a missing choice as an empty field.
// The item data must be plain text; cb_doc holds a list and is read differently in Dados.
QString ItemTexto(const QComboBox* c) { return c->currentIndex() < 0 ? QString() : c->currentData().toString(); }

// The printing window of the main window's MDI area (the open one, or a new one shown there).
TfrmChequesPagos* JanelaImpressao(QWidget* origem)
{
    QWidget* w = origem;
    // Climbs the parent chain until it meets the MDI area. When the form is not inside one, w ends
    // as null and the printing window is opened on its own.
    while (w && !qobject_cast<QMdiArea*>(w))
        w = w->parentWidget();
    auto* area = qobject_cast<QMdiArea*>(w);
    if (area)
        for (QMdiSubWindow* sub : area->subWindowList())
            if (auto* j = qobject_cast<TfrmChequesPagos*>(sub->widget())) {
                // An already open printing window is brought forward and reused, so no second one
                // is created in the same area.
                area->setActiveSubWindow(sub);
                return j;
            }
    auto* j = new TfrmChequesPagos();
    j->setAttribute(Qt::WA_DeleteOnClose);
    if (area)
        area->addSubWindow(j)->show();
    j->show();
    return j;
}

} // namespace

TfrmChequeFornecedor::TfrmChequeFornecedor(QWidget* pai, TdmChequeFornecedor* d)
    : QWidget(pai)
    , dm(d ? d : CriaDmChequeFornecedor())
{
    setObjectName(N("frmChequeFornecedor"));
    setWindowTitle(N("Cheques Avulsos"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QVBoxLayout(this);
    l->addWidget(MontaParceiro());
    l->addWidget(MontaDocumento());
    l->addWidget(MontaBotoes());
    // The height comes from the layout and the width is at least 520, since expandedTo takes the
    // larger value of each dimension.
    setFixedSize(sizeHint().expandedTo(QSize(520, 0)));
}

TfrmChequeFornecedor::~TfrmChequeFornecedor() = default;

QWidget* TfrmChequeFornecedor::MontaParceiro()
{
    auto* g = new QGroupBox(N("Parceiro"), this);
    auto* f = new QFormLayout(g);
    edMarcaFil = Controle<QComboBox>(g, "edMarcaFil");
    ComboDlgMarca = Controle<QLineEdit>(g, "ComboDlgMarca");
    ComboDlgMarca->setMaxLength(6);
    ComboDlgMarcaBotao = Controle<QToolButton>(g, "ComboDlgMarcaBotao");
    ComboDlgMarcaBotao->setText(N("..."));
    DBNOMMAR = Controle<QLineEdit>(g, "DBNOMMAR");
    DBNOMMAR->setReadOnly(true);
    // Keeps the name out of the focus order, so Enter and Tab go straight from the partner fields
    // to the account type.
    DBNOMMAR->setFocusPolicy(Qt::NoFocus);
    auto* linha = new QHBoxLayout;
    linha->addWidget(edMarcaFil);
    linha->addWidget(ComboDlgMarca);
    linha->addWidget(ComboDlgMarcaBotao);
    linha->addWidget(DBNOMMAR, 1);
    f->addRow(N("Parceiro"), linha);
    cb_tipccc = Controle<QComboBox>(g, "cb_tipccc");
    f->addRow(N("Tipo de C/C"), cb_tipccc);
    cb_doc = Controle<QComboBox>(g, "cb_doc");
    f->addRow(N("Tipo Documento"), cb_doc);
    connect(ComboDlgMarca, &QLineEdit::editingFinished, this, [this] { ComboDlgMarcaExit(); });
    connect(ComboDlgMarcaBotao, &QToolButton::clicked, this, [this] { BuscaParceiro(QString(), QString()); });
    return g;
}

QWidget* TfrmChequeFornecedor::MontaDocumento()
{
    auto* g = new QGroupBox(N("Documento"), this);
    auto* f = new QFormLayout(g);
    cbconta = Controle<QComboBox>(g, "cbconta");
    f->addRow(N("Conta bancária:"), cbconta);
    edvalor = Controle<QLineEdit>(g, "edvalor");
    edvalor->setAlignment(Qt::AlignRight);
    f->addRow(N("Valor:"), edvalor);
    return g;
}

QWidget* TfrmChequeFornecedor::MontaBotoes()
{
    auto* w = new QWidget(this);
    auto* l = new QHBoxLayout(w);
    l->addStretch();
    btDesfaz = Controle<QPushButton>(w, "btDesfaz");
    btDesfaz->setText(N("&Desfaz    "));
    btDesfaz->setToolTip(N("Cancelar edição do registro. Via teclado use Esc"));
    btOk = Controle<QToolButton>(w, "btOk");
    btOk->setText(N("&Gerar"));
    btOk->setToolTip(N("Gerar cheques. Via teclado use F12"));
    // Splits the button: its main part runs btOkClick, the same as "Sem impressão", and the arrow
    // opens the menu with both options.
    btOk->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(btOk);
    Gerarsemimpresso1 = menu->addAction(N("&Sem impressão"));
    Gerarsemimpresso1->setObjectName(N("Gerarsemimpresso1"));
    Gerarcomimpresso1 = menu->addAction(N("&Com impressão"));
    Gerarcomimpresso1->setObjectName(N("Gerarcomimpresso1"));
    btOk->setMenu(menu);
    l->addWidget(btDesfaz);
    l->addWidget(btOk);
    connect(btDesfaz, &QPushButton::clicked, this, [this] { btDesfazClick(); });
    connect(btOk, &QToolButton::clicked, this, [this] { btOkClick(); });
    connect(Gerarsemimpresso1, &QAction::triggered, this, [this] { btOkClick(); });
    connect(Gerarcomimpresso1, &QAction::triggered, this, [this] { Gerarcomimpresso1Click(); });
    return w;
}

void TfrmChequeFornecedor::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The lists are loaded and the fields cleared on the first show only, so hiding and showing
    // the window again keeps what was typed.
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

void TfrmChequeFornecedor::FormShow()
{
    try {
        PreencheComboDominio(edMarcaFil, 31);
        PreencheComboDominio(cb_tipccc, 73);
        PreencheComboDominio(cbconta, 47);
        // Closed first so that Open reads the document types afresh.
        dm->qr_tipdoc->Close();
        dm->qr_tipdoc->Open();
        cb_doc->clear();
        // Each entry carries DOMDOP, STDDOP and FLGEST in this order, and Dados picks them up by
        // position 0, 1 and 2. Changing the order here means changing it there.
        for (dm->qr_tipdoc->First(); !dm->qr_tipdoc->Eof(); dm->qr_tipdoc->Next())
            cb_doc->addItem(dm->qr_tipdoc->FieldByName(N("DESCRICAO")).AsString(),
                            QStringList{dm->qr_tipdoc->FieldByName(N("DOMDOP")).AsString(),
                                        dm->qr_tipdoc->FieldByName(N("STDDOP")).AsString(),
                                        dm->qr_tipdoc->FieldByName(N("FLGEST")).AsString()});
    } catch (const Exception& e) {
        // A failed load is reported but does not stop the window: the lists keep what was loaded
        // so far and the form is still cleared below.
        MostraMensagem(e.Message(), N("Erro"), 0);
    }
    btDesfazClick();
}

void TfrmChequeFornecedor::closeEvent(QCloseEvent* e)
{
    dm->FechaTudo();
    e->accept();
}

void TfrmChequeFornecedor::btDesfazClick()
{
    // Index -1 leaves the combos without a choice, so ItemTexto answers an empty string until the
    // user picks one.
    edMarcaFil->setCurrentIndex(-1);
    ComboDlgMarca->clear();
    cb_tipccc->setCurrentIndex(-1);
    cbconta->setCurrentIndex(-1);
    cb_doc->setCurrentIndex(-1);
    edvalor->setText(N("0,00"));
    dm->FechaParceiro();
    DBNOMMAR->clear();
    edMarcaFil->setFocus();
}

void TfrmChequeFornecedor::ComboDlgMarcaExit()
{
    if (!ComboDlgMarca->isModified())
        return;
    // Reset before the lookup, because ConfirmaEdicao also calls this method and the focus may
    // move while the search is open. A second call then finds nothing to do.
    ComboDlgMarca->setModified(false);
    const QString codigo = ComboDlgMarca->text().trimmed();
    if (codigo.isEmpty()) {
        dm->FechaParceiro();
        DBNOMMAR->clear();
        return;
    }
    // The code is left-padded with blanks to six characters, so "123" is searched as three blanks
    // followed by 123. Dados pads the same way.
    BuscaParceiro(ItemTexto(edMarcaFil), PreencheEsquerda(codigo, QLatin1Char(' '), 6));
}

void TfrmChequeFornecedor::BuscaParceiro(const QString& filial, const QString& codigo)
{
    // Working copies, because LocalizaParceiro replaces them with the partner found. If it answers
    // false, the fields on the form stay as they were.
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    edMarcaFil->setCurrentIndex(edMarcaFil->findData(fil));
    ComboDlgMarca->setText(cod);
    ComboDlgMarca->setModified(false);
    try {
        DBNOMMAR->setText(dm->AbreParceiro(fil, cod) ? dm->qr_for->FieldByName(N("NOMCLI")).AsString() : QString());
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), N("Erro"), 0);
    }
}

// The field being typed is taken (the partner's exit runs) before the form is read.
void TfrmChequeFornecedor::ConfirmaEdicao() { ComboDlgMarcaExit(); }

TChequeAvulso TfrmChequeFornecedor::Dados() const
{
    TChequeAvulso c;
    c.filcli = ItemTexto(edMarcaFil);
    const QString codigo = ComboDlgMarca->text().trimmed();
    c.codcli = codigo.isEmpty() ? QString() : PreencheEsquerda(codigo, QLatin1Char(' '), 6);
    c.tipccc = ItemTexto(cb_tipccc);
    c.conta = ItemTexto(cbconta);
    // Without a selected document type the three document fields stay empty. value() also answers
    // an empty string for a position the list does not have.
    if (cb_doc->currentIndex() >= 0) {
        const QStringList d = cb_doc->currentData().toStringList();
        c.domdop = d.value(0);
        c.stddop = d.value(1);
        c.flgest = d.value(2);
    }
    // Passed on exactly as typed; no conversion to a number happens in this class.
    c.valorTexto = edvalor->text();
    return c;
}

QString TfrmChequeFornecedor::ValidaCampos() const { return ValidaCamposChequeFornecedor(Dados()); }

bool TfrmChequeFornecedor::btOkClick()
{
    // Pressing F12 does not move the focus, so the partner field's exit would not have run yet.
    // Without this call a code just typed would be saved without its lookup.
    ConfirmaEdicao();
    const QString erros = ValidaCampos();
    if (!erros.isEmpty()) {
        MostraMensagem(erros, N("Erro"), 0);
        return false;
    }
    try {
        dm->Grava(Dados());
    } catch (const Exception& e) {
        // The transaction is rolled back: neither row exists. The form keeps what was typed,
        // so the user can correct it and save again.
        MostraMensagem(N("Erro na gravação dos dados.\n\r") + e.Message(), N("Erro"), 0);
        return false;
    }
    MostraMensagem(N("Dados gravados com sucesso!"), N("Informação"), 2);
    // Empties the form for the next cheque, so a caller needing the saved values must copy them
    // beforehand.
    btDesfazClick();
    return true;
}

void TfrmChequeFornecedor::Gerarcomimpresso1Click()
{
    ConfirmaEdicao();
    // The values are copied before btOkClick because a successful save clears the form, which
    // would leave the search below without account and document type.
    const TChequeAvulso c = Dados();
    btOkClick();
    TPesquisaChequesPagos p;
    // The search takes the first 13 characters of the account entry, fewer if it is shorter,
    // together with the document domain, and asks for cheques not yet printed.
    p.conta = c.conta.left(13);
    p.tipo = c.domdop;
    p.naoImpressos = true;
    JanelaImpressao(this)->PreparaPesquisa(p);
}

void TfrmChequeFornecedor::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F12:
        if (btOk->isEnabled())
            btOkClick();
        return;
    case Qt::Key_Escape:
        // The partner being typed is settled first, since the next test decides between two
        // outcomes: a form that passes validation is cleared and stays open, any other is closed.
        ConfirmaEdicao();
        if (ValidaCampos().isEmpty())
            btDesfazClick();
        else
            FechaForm(this);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves to the next control, except on a button, where the key goes on to the base
        // class and the focus stays.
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
