/*
 * Collects filters, runs them through the data module and lists the result in a grid bound to
 * qrPesquisa, the query that both buttons share. Choosing a row copies its branch and number,
 * closes the dialog and hands both to the generation window that Executa was given. That pointer
 * is set just while the dialog runs modally. Whichever way the dialog ends, done closes the query.
 */
#include "ZVFLCDIS.h"

#include "ZVCGrade.h"
#include "ZVDLCDIS.h"
#include "ZVFGRDIS.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }

// A date box whose minimum date stands for "no date".
QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(QString::fromLatin1(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setMinimumDate(QDate(1899, 12, 30));
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDate(d->minimumDate());
    d->setCalendarPopup(true);
    return d;
}
// Turns the blank date back into a null QDate, so isValid() tells a filled box from an empty one:
// 30/12/1899 gives QDate(), 01/02/2024 is returned as it is.
QDate Valor(const QDateEdit* d) { return d->date() == d->minimumDate() ? QDate() : d->date(); }
} // namespace

TfrmBuscaDistribuicaoEstoque::TfrmBuscaDistribuicaoEstoque(QWidget* pai, TdmBuscaDistribuicaoEstoque* dm)
    : QDialog(pai), m_dm(dm ? dm : new TdmBuscaDistribuicaoEstoque(this))
{
    setObjectName(QStringLiteral("frmBuscaDistribuicaoEstoque"));
    setWindowTitle(S("Busca Distribuição de Estoque"));
    auto* raiz = new QHBoxLayout(this);
    auto* filtros = new QVBoxLayout;
    auto* gNome = new QGroupBox(S("Nome do Produto"), this);
    auto* ln = new QVBoxLayout(gNome);
    ln->addWidget(new QLabel(S("Inicia com:"), gNome));
    ed_inicia = new QLineEdit(gNome);
    ed_inicia->setObjectName(QStringLiteral("ed_inicia"));
    ln->addWidget(ed_inicia);
    ln->addWidget(new QLabel(S("Contém"), gNome));
    ed_contem = new QLineEdit(gNome);
    ed_contem->setObjectName(QStringLiteral("ed_contem"));
    ln->addWidget(ed_contem);
    filtros->addWidget(gNome);

    auto* gData = new QGroupBox(S("Data"), this);
    auto* ld = new QGridLayout(gData);
    ckDatade = new QCheckBox(S("De:"), gData);
    ckDatade->setObjectName(QStringLiteral("ckDatade"));
    edInicial = Data(gData, "edInicial");
    ckDataate = new QCheckBox(S("Até:"), gData);
    ckDataate->setObjectName(QStringLiteral("ckDataate"));
    edfinal = Data(gData, "edfinal");
    ld->addWidget(ckDatade, 0, 0);
    ld->addWidget(edInicial, 0, 1);
    ld->addWidget(ckDataate, 1, 0);
    ld->addWidget(edfinal, 1, 1);
    filtros->addWidget(gData);

    auto* gSit = new QGroupBox(S("Situação"), this);
    auto* lsit = new QHBoxLayout(gSit);
    ckSituacao = new QCheckBox(gSit);
    ckSituacao->setObjectName(QStringLiteral("ckSituacao"));
    cbSituacao = new QComboBox(gSit);
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    // The user may type in the box, but NoInsert keeps typed text out of the list. Index -1 leaves
    // the text empty, which bt_pesqClick reports when the box is ticked.
    cbSituacao->setEditable(true);
    cbSituacao->setInsertPolicy(QComboBox::NoInsert);
    cbSituacao->addItems({QStringLiteral("Abertos"), QStringLiteral("Transferidos")});
    cbSituacao->setCurrentIndex(-1);
    lsit->addWidget(ckSituacao);
    lsit->addWidget(cbSituacao, 1);
    filtros->addWidget(gSit);

    bt_pesq = new QPushButton(S("&Pesquisar"), this);
    bt_pesq->setObjectName(QStringLiteral("bt_pesq"));
    // Without this a QDialog makes its push buttons react to Enter, which keyPressEvent uses to
    // move to the next field.
    bt_pesq->setAutoDefault(false);
    bt_ok = new QPushButton(S("O&K"), this);
    bt_ok->setObjectName(QStringLiteral("bt_ok"));
    bt_ok->setAutoDefault(false);
    filtros->addWidget(bt_pesq);
    filtros->addWidget(bt_ok);
    filtros->addStretch();
    raiz->addLayout(filtros);

    dbgrid = new TZGrade(this);
    dbgrid->setObjectName(QStringLiteral("dbgrid"));
    dbgrid->ReadOnly = true;
    dbgrid->RowSelect = true;
    dbgrid->SetSelected({S("CODFIL\t3\t Filial \tT"), S("SEQUEN\t10\tNúmero\tT"), S("DATOPE\t18\tData\tT"),
                         S("NOMCLI\t64\tNome/Razão Social\tT"), S("ULTNOM\t30\tSobrenome/Fantasia\tT"),
                         S("ENDERE\t128\tEndereço\tT")});
    dbgrid->SetDataSet(m_dm->qrPesquisa);
    raiz->addWidget(dbgrid, 1);
    resize(900, 450);

    connect(bt_pesq, &QPushButton::clicked, this, [this] { bt_pesqClick(); });
    connect(bt_ok, &QPushButton::clicked, this, [this] { bt_okClick(); });
    connect(dbgrid, &QAbstractItemView::doubleClicked, this, [this] { bt_okClick(); });
}

// The query may be deleted before the grid, as both can be children of this dialog, so the grid
// lets go of it first.
TfrmBuscaDistribuicaoEstoque::~TfrmBuscaDistribuicaoEstoque() { dbgrid->SetDataSet(nullptr); }

void TfrmBuscaDistribuicaoEstoque::Executa(TfrmGeraDistribuicaoEstoque* geracao)
{
    // bt_okClick reads m_geracao while exec runs. It is reset afterwards so that no pointer to a
    // window that may be gone is kept; with a null argument the choice just closes the dialog.
    m_geracao = geracao;
    exec();
    m_geracao = nullptr;
}

void TfrmBuscaDistribuicaoEstoque::bt_pesqClick()
{
    if (!bt_pesq->isEnabled())
        return;
    TFiltroBuscaDistribuicao f;
    // "Abertos" is searched as A and other text as T. An empty text also gives T here, but the
    // check further down stops it before the search.
    if (ckSituacao->isChecked())
        f.estado = cbSituacao->currentText() == QLatin1String("Abertos") ? QStringLiteral("A") : QStringLiteral("T");
    // A date counts when its box is ticked, and then it must be filled. These checks come before
    // Pesquisa, so a refused filter leaves the rows already listed untouched.
    if (ckDatade->isChecked() && !Valor(edInicial).isValid()) {
        MostraMensagem(S("Informe a data incial da pesquisa."), QStringLiteral("Aviso"), 1);
        return;
    }
    if (ckDataate->isChecked() && !Valor(edfinal).isValid()) {
        MostraMensagem(S("Informe a data final da pesquisa."), QStringLiteral("Aviso"), 1);
        return;
    }
    if (ckSituacao->isChecked() && cbSituacao->currentText().isEmpty()) {
        MostraMensagem(S("Informe a situação do produto."), QStringLiteral("Aviso"), 1);
        return;
    }
    if (ckDatade->isChecked())
        f.de = Valor(edInicial);
    if (ckDataate->isChecked())
        f.ate = Valor(edfinal);
    f.inicia = ed_inicia->text();
    f.contem = ed_contem->text();
    m_dm->Pesquisa(f);
    if (m_dm->qrPesquisa->IsEmpty())
        MostraMensagem(S("Nenhuma distribuição encontrada."), QStringLiteral("Aviso"), 1);
    else
        dbgrid->setFocus();
}

void TfrmBuscaDistribuicaoEstoque::bt_okClick()
{
    TZQuery* q = m_dm->qrPesquisa;
    // Nothing listed: nothing to choose.
    if (!q->Active() || q->IsEmpty())
        return;
    // Both values are copied now because the query is closed next, and its current row goes with
    // it.
    const QString codfil = q->FieldByName(QStringLiteral("CODFIL")).AsString();
    const QString sequen = q->FieldByName(QStringLiteral("SEQUEN")).AsString();
    q->Close();
    // accept hides the dialog, but exec returns only after this handler ends, so m_geracao is
    // still set for the lines that follow.
    accept();
    if (m_geracao) {
        const int i = m_geracao->EditFilial->findData(codfil);
        // findData gives -1 for a branch that is not in the list, which leaves the combo with no
        // selection.
        m_geracao->EditFilial->setCurrentIndex(i);
        m_geracao->EditCodigo->setText(sequen.trimmed());
        // Setting the text from code does not make the field lose focus, so the exit handler that
        // loads the distribution is called by hand.
        m_geracao->EditCodigoExit();
    }
}

// accept, reject and the window's close button all pass through here, so the query does not stay
// open behind a hidden dialog. After bt_okClick it has been closed already.
void TfrmBuscaDistribuicaoEstoque::done(int r)
{
    m_dm->qrPesquisa->Close();
    QDialog::done(r);
}

void TfrmBuscaDistribuicaoEstoque::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F12:
        if (bt_ok->isEnabled())
            bt_okClick();
        return;
    case Qt::Key_F4:
        if (bt_pesq->isEnabled())
            bt_pesqClick();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    // Enter moves to the next field instead of reaching QDialog, whose own handling would look for
    // a default button.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}
