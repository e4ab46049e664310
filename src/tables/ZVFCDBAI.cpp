/*
 * Lets the user edit the districts of one municipality as a list that stays in memory until it is
 * confirmed. The window has two modes. In search mode the filter box, btNovo and btPesquisar are
 * enabled; in edit mode the list buttons are. VoltaAPesquisa closes the data and returns to search
 * mode, while a search with results or a new list leads to edit mode. Mostra hands the
 * municipality code to the data module before showing the window. Row changes go to
 * m_dm->qr_Bairro, and btOkClick checks the names before calling Grava.
 */
#include "ZVFCDBAI.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDBAI.h"
#include "ZVDMUNIC.h"
#include "ZVFCDLOG.h"
#include "ZVFMUNIC.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrmBairro* frmBairro = nullptr;

// Builds the window on the first call and returns the same one afterwards. It has no parent, so no
// other widget deletes it; the destructor resets frmBairro, and a later call then builds a new
// window.
TfrmBairro* CriaFrmBairro()
{
    if (!frmBairro)
        frmBairro = new TfrmBairro(nullptr);
    return frmBairro;
}

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
const QString kErro = QStringLiteral("Erro");

QPushButton* BotaoBai(QWidget* pai, const QString& texto, const char* nome)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    // Push buttons in a QDialog are auto-default, so without this Enter in the filter box could
    // click one of them.
    b->setAutoDefault(false);
    return b;
}

// The pointer form of dynamic_cast gives null instead of throwing, so an exception of another type
// falls back to what(), read as UTF-8.
QString MensagemErroBai(const std::exception& e)
{
    const auto* x = dynamic_cast<const Exception*>(&e);
    return x ? x->Message() : QString::fromUtf8(e.what());
}
} // namespace

// The order matters: MontaTela creates the widgets that Conecta and VoltaAPesquisa dereference,
// and it already needs m_dm to bind the grid. Without a data module from the caller, the one from
// CriaDmBairro is used.
TfrmBairro::TfrmBairro(QWidget* pai, TdmBairro* dm) : QDialog(pai), m_dm(dm ? dm : CriaDmBairro())
{
    setObjectName(QStringLiteral("frmBairro"));
    setWindowTitle(QStringLiteral("Cadastro de Bairros"));
    MontaTela();
    Conecta();
    VoltaAPesquisa();
}

TfrmBairro::~TfrmBairro()
{
    // A second window built directly must not clear the pointer to the shared one, hence the
    // comparison.
    if (frmBairro == this)
        frmBairro = nullptr;
}

void TfrmBairro::MontaTela()
{
    auto* l = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    auto* cidade = new QGroupBox(QStringLiteral("Cidade"), this);
    auto* c = new QVBoxLayout(cidade);
    lbCidade = new QLabel(cidade);
    lbCidade->setObjectName(QStringLiteral("lbCidade"));
    c->addWidget(lbCidade);
    esquerda->addWidget(cidade);
    auto* bairro = new QGroupBox(QStringLiteral("Bairro"), this);
    auto* b = new QVBoxLayout(bairro);
    edFiltro = new QLineEdit(bairro);
    edFiltro->setObjectName(QStringLiteral("edFiltro"));
    b->addWidget(edFiltro);
    btNovo = BotaoBai(bairro, QStringLiteral("&Novo"), "btNovo");
    btPesquisar = BotaoBai(bairro, QStringLiteral("&Pesquisar"), "btPesquisar");
    b->addWidget(btNovo);
    b->addWidget(btPesquisar);
    esquerda->addWidget(bairro);
    esquerda->addStretch();
    l->addLayout(esquerda);

    auto* direita = new QVBoxLayout;
    auto* barra = new QHBoxLayout;
    btIncluir = new QToolButton(this);
    btIncluir->setObjectName(QStringLiteral("btIncluir"));
    btIncluir->setText(QStringLiteral("+"));
    btIncluir->setToolTip(QStringLiteral("Incluir registro"));
    btExcluir = new QToolButton(this);
    btExcluir->setObjectName(QStringLiteral("btExcluir"));
    btExcluir->setText(QStringLiteral("-"));
    btExcluir->setToolTip(QStringLiteral("Excluir registro"));
    barra->addWidget(btIncluir);
    barra->addWidget(btExcluir);
    barra->addStretch();
    direita->addLayout(barra);
    grBairro = new TZGrade(this);
    grBairro->setObjectName(QStringLiteral("grBairro"));
    grBairro->SetDataSet(m_dm->qr_Bairro);
    // One tab-separated entry, for the name. CODBAI has no entry here, although btLogradourosClick
    // depends on it.
    grBairro->SetSelected({QStringLiteral("NOMBAI\t40\tNome do Bairro\tF")});
    direita->addWidget(grBairro, 1);
    auto* botoes = new QHBoxLayout;
    btLogradouros = BotaoBai(this, QStringLiteral("&Logradouros."), "btLogradouros");
    btCancelar = BotaoBai(this, QStringLiteral("&Cancelar"), "btCancelar");
    btOk = BotaoBai(this, QStringLiteral("O&K"), "btOk");
    botoes->addWidget(btLogradouros);
    botoes->addStretch();
    botoes->addWidget(btCancelar);
    botoes->addWidget(btOk);
    direita->addLayout(botoes);
    l->addLayout(direita, 1);
    // The filter is installed on this box alone, which is what limits the F4, F10 and Esc handling
    // in eventFilter to it.
    edFiltro->installEventFilter(this);
}

void TfrmBairro::Conecta()
{
    connect(btNovo, &QPushButton::clicked, this, [this] { btNovoClick(); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btIncluir, &QToolButton::clicked, this, [this] { btIncluirClick(); });
    connect(btExcluir, &QToolButton::clicked, this, [this] { btExcluirClick(); });
    connect(btLogradouros, &QPushButton::clicked, this, [this] { btLogradourosClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    // A double click does not pass through the button, so btLogradourosClick tests for itself
    // whether btLogradouros is enabled.
    connect(grBairro, &QAbstractItemView::doubleClicked, this, [this] { btLogradourosClick(); });
}

void TfrmBairro::Mostra(QWidget* municipios)
{
    // The municipality of the register: its code, and its name and UF as the window shows them.
    m_dm->CodigoMunicipio = dmMunicipios->qrDinMun->FieldByName(QStringLiteral("CODIGO")).AsString();
    // The cast gives null for a null pointer or another kind of window, and the caption then comes
    // from CID_UF. The code set above is read from qrDinMun in both cases.
    auto* m = qobject_cast<TfrmMunicipios*>(municipios);
    lbCidade->setText(m ? m->dbCidade->text().trimmed() + QStringLiteral(" - ") + m->dbUF->currentText().trimmed()
                        : dmMunicipios->qrDinMun->FieldByName(QStringLiteral("CID_UF")).AsString());
    VoltaAPesquisa();
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    edFiltro->setFocus();
}

// Enables one group of controls and disables the other. Call it after the dataset was opened or
// closed, because the grid follows qr_Bairro->Active() and not the argument.
void TfrmBairro::HabilitaEdicao(bool editando)
{
    for (QWidget* w : std::initializer_list<QWidget*>{btCancelar, btOk, btIncluir, btExcluir, btLogradouros})
        w->setEnabled(editando);
    for (QWidget* w : std::initializer_list<QWidget*>{btNovo, btPesquisar, edFiltro})
        w->setEnabled(!editando);
    QPalette p = edFiltro->palette();
    // While a list is edited the filter box takes the button colour, so it looks as locked as it
    // is.
    p.setColor(QPalette::Base, QApplication::palette().color(editando ? QPalette::Button : QPalette::Base));
    edFiltro->setPalette(p);
    grBairro->setEnabled(m_dm->qr_Bairro->Active());
}

void TfrmBairro::VoltaAPesquisa()
{
    // Fecha comes first because HabilitaEdicao reads whether the dataset is open.
    m_dm->Fecha();
    HabilitaEdicao(false);
}

void TfrmBairro::btPesquisarClick()
{
    if (!m_dm->Pesquisa(edFiltro->text().trimmed())) {
        grBairro->setEnabled(false);
        MostraMensagem(S("Nenhum registro satisfaz a condição"), kErro, 0);
        HabilitaEdicao(false);
        return;
    }
    HabilitaEdicao(true);
    grBairro->setFocus();
}

void TfrmBairro::btNovoClick()
{
    // The list is opened before HabilitaEdicao so that the grid becomes enabled; a disabled widget
    // could not take the focus asked for below.
    m_dm->AbreNovo();
    HabilitaEdicao(true);
    m_dm->qr_Bairro->Append();
    grBairro->setFocus();
    grBairro->VaiParaCampo(QStringLiteral("NOMBAI"));
}

void TfrmBairro::btIncluirClick()
{
    if (m_dm->qr_Bairro->Active())
        m_dm->qr_Bairro->Append();
}

void TfrmBairro::btExcluirClick()
{
    TZQuery* q = m_dm->qr_Bairro;
    if (!q->Active() || q->IsEmpty())
        return;
    if (MostraMensagem(S("Confirma a exclusão do registro?"), S("Confirmação"), 3) != idYes)
        return;
    // A row still being inserted has not been posted, so it is cancelled; a posted row is deleted
    // from the list.
    if (q->State() == TZDataSetState::dsInsert)
        q->Cancel();
    else
        q->Delete();
}

void TfrmBairro::btLogradourosClick()
{
    TZQuery* q = m_dm->qr_Bairro;
    if (!btLogradouros->isEnabled() || !q->Active() || q->IsEmpty())
        return;
    // Called before CODBAI is read, so that the test looks at the row after pending editing was
    // dealt with. A row with a blank code opens no streets window.
    GravaEdicaoPendente(this);
    if (q->FieldByName(QStringLiteral("CODBAI")).AsString().trimmed().isEmpty())
        return;
    CriaFrmLogradouro()->Mostra(this);
}

bool TfrmBairro::btOkClick()
{
    TZQuery* q = m_dm->qr_Bairro;
    if (!q->Active())
        return false;
    GravaEdicaoPendente(this);
    // Posting first makes the row in progress one of the records checked below.
    if (q->State() != TZDataSetState::dsBrowse)
        q->Post();
    // Record numbers start at 1. The loop stops on the first blank name and leaves that row
    // current, so the user lands on the row to fill in.
    for (int r = 1; r <= q->RecordCount(); ++r) {
        q->SetRecNo(r);
        if (q->FieldByName(QStringLiteral("NOMBAI")).AsString().trimmed().isEmpty()) {
            MostraMensagem(QStringLiteral("O nome do bairro precisa estar preenchido"), kErro, 0);
            return false;
        }
    }
    // On failure the reason is shown and VoltaAPesquisa is not reached. The false result also
    // makes closeEvent keep the window open.
    try {
        m_dm->Grava();
    } catch (const std::exception& e) {
        MostraMensagem(S("Erro na gravação. Dados serão recuperados desde a última gravação") + QLatin1Char('\n')
                           + MensagemErroBai(e),
                       kErro, 0);
        return false;
    }
    VoltaAPesquisa();
    return true;
}

bool TfrmBairro::btCancelarClick()
{
    // The question is asked only when there are changes; any answer but Yes keeps the list as it
    // is.
    if (m_dm->Alterado()
        && MostraMensagem(S("Foram alterados dados. Deseja abandonar as alterações?"), QStringLiteral("Aviso"), 4) != idYes)
        return false;
    VoltaAPesquisa();
    return true;
}

// The keys act only in the filter box (disabled while a list is edited).
bool TfrmBairro::eventFilter(QObject* alvo, QEvent* ev)
{
    // F4 and F10 are consumed even when their button is disabled, so they never reach the line
    // edit.
    if (alvo == edFiltro && ev->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(ev)->key()) {
        case Qt::Key_F4:
            if (btPesquisar->isEnabled())
                btPesquisarClick();
            return true;
        case Qt::Key_F10:
            if (btNovo->isEnabled())
                btNovoClick();
            return true;
        case Qt::Key_Escape:
            if (btCancelar->isEnabled())
                btCancelarClick();
            else
                close();
            return true;
        default:
            break;
        }
        // The filter is typed in upper case.
        auto* k = static_cast<QKeyEvent*>(ev);
        // A lower-case letter is inserted as its capital and the event is consumed, otherwise the
        // box would add the typed letter too: "a" gives just "A". Other keys go on unchanged.
        if (k->text().size() == 1 && k->text().at(0).isLower()) {
            edFiltro->insert(k->text().toUpper());
            return true;
        }
    }
    return QDialog::eventFilter(alvo, ev);
}

void TfrmBairro::closeEvent(QCloseEvent* e)
{
    if (m_dm->Alterado()) {
        const int r =
            MostraMensagem(S("Foram alterados dados. Deseja salvar as alterações antes de sair da tela?"), QStringLiteral("Aviso"), 4);
        // Cancel keeps the window open, and so does Yes when btOkClick refuses or fails. No falls
        // through, and the changes are dropped by VoltaAPesquisa.
        if (r == idCancel || (r == idYes && !btOkClick())) {
            e->ignore();
            return;
        }
    }
    // Hidden, not freed: the next showing starts in search mode.
    VoltaAPesquisa();
    e->accept();
}

void TfrmBairro::keyPressEvent(QKeyEvent* e)
{
    // QDialog answers Esc with reject(), which closes this window; returning early prevents that.
    if (e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}
