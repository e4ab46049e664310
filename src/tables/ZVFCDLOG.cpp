/*
 * Lets the user search, add, change and delete the streets of one district in a grid. Mostra
 * copies the district and municipality keys into the data module and leaves the window in search
 * mode; btPesquisarClick or btNovoClick then opens the street dataset and switches to edit mode.
 * Edits stay in that dataset until btOkClick posts the open row, checks the rows one after another
 * and has the module write them. Saving, cancelling and closing all end in VoltaAPesquisa, which
 * closes the dataset, and Habilita keeps the buttons of the two modes apart.
 */
#include "ZVFCDLOG.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDBAI.h"
#include "ZVDCDLOG.h"
#include "ZVDMUNIC.h"
#include "ZVUDataSet.h"
#include "ZVUMUNIC.h"
#include "ZVUMensagem.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Filled by CriaFrmLogradouro on its first call and given back on later ones. The destructor
// empties it, so a call after that builds a new window instead of returning a dead pointer.
TfrmLogradouro* frmLogradouro = nullptr;

TfrmLogradouro* CriaFrmLogradouro()
{
    if (!frmLogradouro)
        frmLogradouro = new TfrmLogradouro(nullptr);
    return frmLogradouro;
}

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
const QString kErro = QStringLiteral("Erro");

QPushButton* BotaoLog(QWidget* pai, const QString& texto, const char* nome)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the filter
    // edit would then click one of them.
    b->setAutoDefault(false);
    return b;
}
} // namespace

TfrmLogradouro::TfrmLogradouro(QWidget* pai, TdmLogradouro* dm) : QDialog(pai), m_dm(dm ? dm : CriaDmLogradouro())
{
    setObjectName(QStringLiteral("frmLogradouro"));
    setWindowTitle(QStringLiteral("Cadastro de Logradouros"));
    MontaTela();
    Conecta();
    Habilita(false);
}

TfrmLogradouro::~TfrmLogradouro()
{
    // A window built directly with new is not the one in the global, so only the matching window
    // clears it.
    if (frmLogradouro == this)
        frmLogradouro = nullptr;
}

void TfrmLogradouro::MontaTela()
{
    auto* l = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    lbCidade = new QLabel(this);
    lbCidade->setObjectName(QStringLiteral("lbCidade"));
    lbBairro = new QLabel(this);
    lbBairro->setObjectName(QStringLiteral("lbBairro"));
    esquerda->addWidget(new QLabel(QStringLiteral("Cidade:"), this));
    esquerda->addWidget(lbCidade);
    esquerda->addWidget(new QLabel(QStringLiteral("Bairro:"), this));
    esquerda->addWidget(lbBairro);
    esquerda->addWidget(new QLabel(QStringLiteral("Logradouro:"), this));
    edFiltro = new QLineEdit(this);
    edFiltro->setObjectName(QStringLiteral("edFiltro"));
    esquerda->addWidget(edFiltro);
    btNovo = BotaoLog(this, QStringLiteral("&Novo"), "btNovo");
    btPesquisar = BotaoLog(this, QStringLiteral("&Pesquisar"), "btPesquisar");
    esquerda->addWidget(btNovo);
    esquerda->addWidget(btPesquisar);
    esquerda->addStretch();
    l->addLayout(esquerda);

    auto* direita = new QVBoxLayout;
    auto* barra = new QHBoxLayout;
    btIncluir = new QToolButton(this);
    btIncluir->setObjectName(QStringLiteral("btIncluir"));
    btIncluir->setText(QStringLiteral("+"));
    btIncluir->setToolTip(QStringLiteral("Incluir um novo registro"));
    btExcluir = new QToolButton(this);
    btExcluir->setObjectName(QStringLiteral("btExcluir"));
    btExcluir->setText(QStringLiteral("-"));
    btExcluir->setToolTip(QStringLiteral("Excluir o registro selecionado"));
    barra->addWidget(btIncluir);
    barra->addWidget(btExcluir);
    barra->addStretch();
    direita->addLayout(barra);
    grLogradouro = new TZGrade(this);
    grLogradouro->setObjectName(QStringLiteral("grLogradouro"));
    grLogradouro->SetDataSet(m_dm->qr_Logradouro);
    grLogradouro->SetSelected({QStringLiteral("CODCEP\t10\tCEP\tF"), QStringLiteral("TIPLOG\t8\tTipo\tF"),
                               QStringLiteral("NOMLOG\t35\tLogradouro\tF"), QStringLiteral("COMPLE\t20\tComplemento\tF")});
    direita->addWidget(grLogradouro, 1);
    auto* botoes = new QHBoxLayout;
    btCancelar = BotaoLog(this, QStringLiteral("&Cancelar"), "btCancelar");
    btOk = BotaoLog(this, QStringLiteral("O&K"), "btOk");
    botoes->addStretch();
    botoes->addWidget(btCancelar);
    botoes->addWidget(btOk);
    direita->addLayout(botoes);
    l->addLayout(direita, 1);
    // Runs last so that the filter reaches every control created above, nested ones included. A
    // widget added later needs its own installEventFilter, or the function keys typed in it do not
    // pass through eventFilter.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void TfrmLogradouro::Conecta()
{
    connect(btNovo, &QPushButton::clicked, this, [this] { btNovoClick(); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btIncluir, &QToolButton::clicked, this, [this] { btIncluirClick(); });
    connect(btExcluir, &QToolButton::clicked, this, [this] { btExcluirClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
}

// The types offered in the "Tipo" column: those already used, or any typed.
void TfrmLogradouro::PreencheTipos()
{
    m_dm->AbreTipos();
    TZEditorColuna tipos;
    tipos.tipo = TZEditorColuna::ecLista;
    TZQuery* t = m_dm->qr_tiplog;
    for (t->First(); !t->Eof(); t->Next())
        tipos.itens << t->FieldByName(QStringLiteral("TIPLOG")).AsString();
    grLogradouro->DefineEditorColuna(QStringLiteral("TIPLOG"), tipos);
}

void TfrmLogradouro::Mostra(QWidget* bairros)
{
    Q_UNUSED(bairros);
    // The district comes from the current row of dmBairro and the city name from dmMunicipios, so
    // both must stand on the wanted records before the call; the parameter is not used.
    TZQuery* b = dmBairro->qr_Bairro;
    m_dm->CodigoBairro = b->FieldByName(QStringLiteral("CODBAI")).AsString();
    m_dm->CodigoMunicipio = dmBairro->CodigoMunicipio;
    lbCidade->setText(dmMunicipios->qrDinMun->FieldByName(QStringLiteral("NOMCID")).AsString());
    lbBairro->setText(b->FieldByName(QStringLiteral("NOMBAI")).AsString());
    PreencheTipos();
    VoltaAPesquisa();
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    edFiltro->setFocus();
}

void TfrmLogradouro::Habilita(bool editando)
{
    for (QWidget* w : std::initializer_list<QWidget*>{btCancelar, btOk, btIncluir, btExcluir})
        w->setEnabled(editando);
    for (QWidget* w : std::initializer_list<QWidget*>{btNovo, btPesquisar, edFiltro})
        w->setEnabled(!editando);
    QPalette p = edFiltro->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(editando ? QPalette::Button : QPalette::Base));
    edFiltro->setPalette(p);
    // The grid follows the dataset and not the flag, so Habilita has to be called after the
    // dataset is opened or closed.
    grLogradouro->setEnabled(m_dm->qr_Logradouro->Active());
}

void TfrmLogradouro::VoltaAPesquisa()
{
    m_dm->Fecha();
    Habilita(false);
}

void TfrmLogradouro::btPesquisarClick()
{
    // The type list is rebuilt before each search, so that types saved since the last one are
    // offered.
    PreencheTipos();
    if (!m_dm->Pesquisa(edFiltro->text().trimmed())) {
        grLogradouro->setEnabled(false);
        MostraMensagem(S("Nenhum registro satisfaz a condição"), kErro, 0);
        Habilita(false);
        return;
    }
    Habilita(true);
    grLogradouro->setFocus();
}

void TfrmLogradouro::btNovoClick()
{
    m_dm->AbreNovo();
    // Comes after AbreNovo, because Habilita enables the grid only when it finds the dataset
    // active.
    Habilita(true);
    m_dm->qr_Logradouro->Append();
    grLogradouro->setFocus();
}

void TfrmLogradouro::btIncluirClick()
{
    if (m_dm->qr_Logradouro->Active())
        m_dm->qr_Logradouro->Append();
}

void TfrmLogradouro::btExcluirClick()
{
    TZQuery* q = m_dm->qr_Logradouro;
    if (!q->Active() || q->IsEmpty())
        return;
    if (MostraMensagem(S("Confirma a exclusão do registro?"), S("Confirmação"), 3) != idYes)
        return;
    // A row still being inserted is not in the list yet, so it is cancelled; any other row is
    // deleted and waits with the other changes for the save.
    if (q->State() == TZDataSetState::dsInsert)
        q->Cancel();
    else
        q->Delete();
}

// Every street in order; the first failure is shown and the cursor stays on its row.
bool TfrmLogradouro::ConfereLogradouros()
{
    TZQuery* q = m_dm->qr_Logradouro;
    const auto texto = [q](const char* c) {
        const TZField& f = q->FieldByName(QString::fromLatin1(c));
        return f.IsNull() ? QString() : f.AsString();
    };
    // Record numbers start at 1. SetRecNo moves the real cursor: with three rows and a bad CEP in
    // the second, the loop returns with the cursor on 2 and row 3 unchecked.
    for (int r = 1; r <= q->RecordCount(); ++r) {
        q->SetRecNo(r);
        const QString falha = VerificaLogradouro({texto("TIPLOG"), texto("NOMLOG"), texto("CODCEP")});
        if (!falha.isEmpty()) {
            MostraMensagem(falha, kErro, 0);
            return false;
        }
        if (!m_dm->CepNaFaixa(texto("CODCEP"))) {
            MostraMensagem(S("O CEP não corresponde a faixa de CEPs do Município."), kErro, 0);
            m_dm->LiberaCep(true);
            return false;
        }
    }
    return true;
}

bool TfrmLogradouro::btOkClick()
{
    TZQuery* q = m_dm->qr_Logradouro;
    if (!q->Active())
        return false;
    // The order matters: text still in an editor goes to the field first, then the row is posted,
    // and only then are the rows checked and written. Checking earlier would miss what was typed
    // last. The result is true only after a successful write; closeEvent relies on false to keep
    // the window open.
    GravaEdicaoPendente(this);
    if (q->State() != TZDataSetState::dsBrowse)
        q->Post();
    if (!ConfereLogradouros())
        return false;
    try {
        m_dm->Grava();
    } catch (const std::exception& e) {
        // The program's own Exception gives its text through Message(); any other standard
        // exception falls back to what().
        const auto* x = dynamic_cast<const Exception*>(&e);
        MostraMensagem(S("Erro na gravação. Dados serão recuperados desde a última gravação") + QLatin1Char('\n')
                           + (x ? x->Message() : QString::fromUtf8(e.what())),
                       kErro, 0);
        return false;
    }
    m_dm->LiberaCep(false);
    VoltaAPesquisa();
    return true;
}

bool TfrmLogradouro::btCancelarClick()
{
    // The question appears only when something changed, and any answer but yes leaves the edit as
    // it is.
    if (m_dm->Alterado()
        && MostraMensagem(S("Foram alterados dados. Deseja abandonar as alterações?"), QStringLiteral("Aviso"), 4) != idYes)
        return false;
    VoltaAPesquisa();
    return true;
}

bool TfrmLogradouro::eventFilter(QObject* alvo, QEvent* ev)
{
    auto* w = qobject_cast<QWidget*>(alvo);
    // The window test lets keys typed in a popup list pass. The four keys are forwarded from
    // whichever control has the focus and consumed here, before the control can use them itself.
    if (ev->type() == QEvent::KeyPress && w && w->window() == this) {
        auto* k = static_cast<QKeyEvent*>(ev);
        const int tecla = k->key();
        if (tecla == Qt::Key_F4 || tecla == Qt::Key_F10 || tecla == Qt::Key_F12 || tecla == Qt::Key_Escape) {
            keyPressEvent(k);
            return true;
        }
        // The lower-case letter is swallowed and its capital inserted at the cursor, replacing a
        // selection as normal typing does.
        if (w == edFiltro && k->text().size() == 1 && k->text().at(0).isLower()) {
            edFiltro->insert(k->text().toUpper());
            return true;
        }
    }
    return QDialog::eventFilter(alvo, ev);
}

void TfrmLogradouro::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        // The key obeys the state of its button: with the button off nothing happens, but the key
        // still counts as handled.
        if (btPesquisar->isEnabled())
            btPesquisarClick();
        return;
    case Qt::Key_F10:
        if (btNovo->isEnabled())
            btNovoClick();
        return;
    case Qt::Key_F12:
        if (btOk->isEnabled())
            btOkClick();
        return;
    case Qt::Key_Escape:
        if (btCancelar->isEnabled())
            btCancelarClick();
        else
            close();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void TfrmLogradouro::closeEvent(QCloseEvent* e)
{
    if (m_dm->Alterado()) {
        const int r =
            MostraMensagem(S("Foram alterados dados. Deseja salvar as alterações antes de sair da tela?"), QStringLiteral("Aviso"), 4);
        // Cancel, or a yes whose save is refused or fails, keeps the window with its changes. A no
        // goes on to close the datasets below.
        if (r == idCancel || (r == idYes && !btOkClick())) {
            e->ignore();
            return;
        }
    }
    m_dm->qr_tiplog->Close();
    VoltaAPesquisa();
    e->accept();
}
