/*
 * Lets the user type order keys into a grid, searches the matching order items and copies them
 * into the goods receipt that opened the window. The rows live in the receipt's data module,
 * reached through dm(): the typed list in qrDin_BuscaVazia, the search result in
 * qrDin_BuscaPedidos and the receipt lines in Item. AbreForm must run first, because it stores the
 * supplier and the receipt and binds the grid. A search that finds items is what enables the
 * confirm button. Closing passes through closeEvent to FormClose, which drops both lists and saves
 * the user's choice.
 */
#include "ZVFTZPED.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVFRCPRO.h"
#include "ZVURCPRO.h"
#include "Zvdrcpro.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

TfrmBuscaPedidos* frmBuscaPedidos = nullptr;

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
// When set, AbreForm shows the window without modality and calls this function in place of exec().
std::function<void(TfrmBuscaPedidos&)> g_roteiro;
// Built on each call, so the section follows the value ApelidoUsuario has at that moment.
QString Secao() { return QStringLiteral("_frmBuscaPedidos") + ApelidoUsuario; }
} // namespace

// Hands out the one shared window, creating it without a parent on first use. The destructor
// clears the pointer, so a call after destruction builds a new window.
TfrmBuscaPedidos* CriaFrmBuscaPedidos()
{
    if (!frmBuscaPedidos)
        frmBuscaPedidos = new TfrmBuscaPedidos(nullptr);
    return frmBuscaPedidos;
}

void TfrmBuscaPedidos::DefineRoteiro(std::function<void(TfrmBuscaPedidos&)> roteiro) { g_roteiro = std::move(roteiro); }

TfrmBuscaPedidos::TfrmBuscaPedidos(QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("frmBuscaPedidos"));
    setWindowTitle(QStringLiteral("Pesquisa de Pedidos"));
    auto* raiz = new QVBoxLayout(this);
    auto botao = [this](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setToolTip(dica);
        return b;
    };
    CheckBoxTodos = new QCheckBox(QStringLiteral("Todos os Pedidos"), this);
    CheckBoxTodos->setObjectName(QStringLiteral("CheckBoxTodos"));
    cbAutoriza = new QCheckBox(QStringLiteral("Somente Autorizados"), this);
    cbAutoriza->setObjectName(QStringLiteral("cbAutoriza"));
    auto* opcoes = new QHBoxLayout;
    opcoes->addWidget(CheckBoxTodos);
    opcoes->addWidget(cbAutoriza);
    opcoes->addStretch();
    raiz->addLayout(opcoes);
    grdPedidos = new TZGrade(this);
    grdPedidos->setObjectName(QStringLiteral("grdPedidos"));
    grdPedidos->SetSelected({QStringLiteral("CODFIL\t6\tFilial\tF"), QStringLiteral("NUMPED\t10\tPedido\tF")});
    raiz->addWidget(grdPedidos, 1);
    lbMensagem = new QLabel(this);
    lbMensagem->setObjectName(QStringLiteral("lbMensagem"));
    raiz->addWidget(lbMensagem);
    auto* barra = new QHBoxLayout;
    sbtnPesquisa = botao("sbtnPesquisa", QStringLiteral("Pesquisa"), S("Pesquisa os itens dos pedidos. Via teclado use F4"));
    sbtnConfirma = botao("sbtnConfirma", QStringLiteral("Confirma"), S("Inclui os itens na recepção. Via teclado use F12"));
    sbtnCancela = botao("sbtnCancela", QStringLiteral("Cancela"), S("Fecha a pesquisa. Via teclado use Esc"));
    barra->addStretch();
    for (QToolButton* b : {sbtnPesquisa, sbtnConfirma, sbtnCancela})
        barra->addWidget(b);
    raiz->addLayout(barra);
    resize(420, 380);

    connect(CheckBoxTodos, &QCheckBox::toggled, this, [this] { CheckBoxTodosClick(); });
    connect(cbAutoriza, &QCheckBox::toggled, this, [this] { cbAutorizaClick(); });
    connect(sbtnPesquisa, &QToolButton::clicked, this, [this] { sbtnPesquisaClick(); });
    connect(sbtnConfirma, &QToolButton::clicked, this, [this] { sbtnConfirmaClick(); });
    connect(sbtnCancela, &QToolButton::clicked, this, [this] { sbtnCancelaClick(); });
    // The shortcuts work while the focus is on the window or on one of its children. F12 does
    // nothing until a search has found items, because sbtnConfirma stays disabled until then. Esc
    // is handled in keyPressEvent, as its effect depends on the focus.
    const auto tecla = [this](Qt::Key k, QToolButton* b) {
        auto* atalho = new QShortcut(QKeySequence(k), this);
        atalho->setContext(Qt::WidgetWithChildrenShortcut);
        connect(atalho, &QShortcut::activated, this, [b] {
            if (b->isEnabled())
                b->click();
        });
    };
    tecla(Qt::Key_F4, sbtnPesquisa);
    tecla(Qt::Key_F12, sbtnConfirma);

    // FormCreate: the choice as this user left it.
    ConfiguracaoAutorizados(true, m_autorizados);
    // Only an exact "T" ticks the box; an empty value, which is what a missing section gives,
    // leaves it clear. The signal is already connected, so ticking it also runs cbAutorizaClick.
    cbAutoriza->setChecked(m_autorizados == QLatin1String("T"));
}

TfrmBuscaPedidos::~TfrmBuscaPedidos()
{
    // The data set belongs to the receipt's data module, so the grid lets go of it while the grid
    // itself still exists.
    grdPedidos->SetDataSet(nullptr);
    if (frmBuscaPedidos == this)
        frmBuscaPedidos = nullptr;
}

// m_recepcao is a QPointer, so this gives null before the first AbreForm and again once the
// receipt window has been destroyed.
TdmRecProduto* TfrmBuscaPedidos::dm() const { return m_recepcao ? m_recepcao->Dm() : nullptr; }

void TfrmBuscaPedidos::ConfiguracaoAutorizados(bool ler, QString& valor)
{
    TIniFile ini(ObtemArquivoIni());
    if (ler) {
        // Two defaults apply: with no section for this user the value is empty, while a section
        // that lacks the key gives "T".
        valor = ini.SectionExists(Secao()) ? ini.ReadString(Secao(), QStringLiteral("Autorizados"), QStringLiteral("T"))
                                           : QString();
        return;
    }
    // The section is erased first, so after a write it holds this one key and nothing else.
    ini.EraseSection(Secao());
    ini.WriteString(Secao(), QStringLiteral("Autorizados"), valor);
}

// The receipt must not be null, as its data module is used at once. In the modal case the call
// returns only after the window has closed.
void TfrmBuscaPedidos::AbreForm(const QString& codigoFornecedor, const QString& filialFornecedor, TfrmRecProduto* recepcao)
{
    m_codfor = codigoFornecedor;
    m_filfor = filialFornecedor;
    m_recepcao = recepcao;
    // Needed at every opening, since FormClose detaches the grid from its data set.
    grdPedidos->SetDataSet(recepcao->Dm()->qrDin_BuscaVazia);
    FormShow();
    if (g_roteiro) {
        setModal(false);
        show();
        QApplication::setActiveWindow(this);
        QApplication::processEvents();
        g_roteiro(*this);
        if (isVisible())
            close();
    } else {
        exec();
    }
    // The receipt may have been destroyed while the window processed events, hence the new check.
    // Its item grid is enabled again however the window was closed.
    if (m_recepcao)
        m_recepcao->DBGridItens->setEnabled(true);
}

void TfrmBuscaPedidos::FormShow()
{
    lbMensagem->clear();
    dm()->AbreListaPedidos();
    // The window object is reused, so a result from an earlier opening is closed and Confirma
    // stays disabled until a new search succeeds.
    dm()->qrDin_BuscaPedidos->Close();
    sbtnConfirma->setEnabled(false);
    sbtnCancela->setEnabled(true);
    // Called directly because toggled fires only on a change: the box keeps its state between
    // openings, and the grid has to match it.
    CheckBoxTodosClick();
    grdPedidos->setFocus();
}

void TfrmBuscaPedidos::CheckBoxTodosClick() { grdPedidos->setEnabled(!CheckBoxTodos->isChecked()); }

// Changes only the value in memory; FormClose writes it to the INI file.
void TfrmBuscaPedidos::cbAutorizaClick() { m_autorizados = cbAutoriza->isChecked() ? QStringLiteral("T") : QStringLiteral("F"); }

void TfrmBuscaPedidos::sbtnPesquisaClick()
{
    GravaEdicaoPendente(this);
    TVirtualTable* lista = dm()->qrDin_BuscaVazia;
    // Ends a row still being edited before the loop below moves through the list.
    lista->CheckBrowseMode();
    sbtnCancela->setEnabled(true);
    sbtnConfirma->setEnabled(false);
    QStringList chaves;
    // With all orders chosen the typed list is ignored and chaves stays empty. Otherwise each row
    // with an order number gives one key, and rows where the number is blank are skipped.
    if (!CheckBoxTodos->isChecked())
        for (lista->First(); !lista->Eof(); lista->Next()) {
            const QString numped = lista->FieldByName(QStringLiteral("NUMPED")).AsString();
            if (!numped.trimmed().isEmpty())
                chaves << ChavePedidoRecepcao(lista->FieldByName(QStringLiteral("CODFIL")).AsString(), numped);
        }
    int encontrados = 0;
    try {
        encontrados = dm()->BuscaPedidos(m_filfor, m_codfor, CheckBoxTodos->isChecked(), cbAutoriza->isChecked(), chaves);
    } catch (const Exception&) {
        encontrados = 0;
    }
    QPalette p = lbMensagem->palette();
    if (encontrados == 0) {
        p.setColor(QPalette::WindowText, Qt::red);
        lbMensagem->setText(QStringLiteral("Nenhum pedido foi encontrado."));
    } else {
        p.setColor(QPalette::WindowText, Qt::blue);
        lbMensagem->setText(QStringLiteral("Foram encontrados ") + QString::number(encontrados)
                            + QStringLiteral(" itens de pedidos."));
        sbtnConfirma->setEnabled(true);
    }
    lbMensagem->setPalette(p);
}

void TfrmBuscaPedidos::sbtnConfirmaClick()
{
    GravaEdicaoPendente(this);
    if (!m_recepcao)
        return;
    if (!m_recepcao->btnPedidos->isEnabled()) {
        // The receipt was blocked meanwhile: its items do not change.
        close();
        return;
    }
    TdmRecProduto* d = dm();
    TZQuery* itens = d->Item;
    TZQuery* achados = d->qrDin_BuscaPedidos;
    if (!itens->Active())
        itens->Open();
    // Rows of the result kept before any search of a row's reference runs.
    QVector<QPair<QString, QString>> linhas;
    for (achados->First(); !achados->Eof(); achados->Next())
        linhas.append({achados->FieldByName(QStringLiteral("REFPRO")).AsString(),
                       achados->FieldByName(QStringLiteral("CODBUS")).AsString()});
    for (const auto& [referencia, codbus] : linhas) {
        itens->CheckBrowseMode();
        itens->Append();
        // InformaItem is given the row just appended. The fallback runs only if it fails and the
        // row is still being inserted, because otherwise there is no new row left to fill.
        if (!m_recepcao->InformaItem(referencia, codbus) && itens->State() == TZDataSetState::dsInsert) {
            // A reference that no longer resolves leaves the row without product: the save
            // then refuses it by its number.
            m_recepcao->NumeraItem();
            itens->FieldByName(QStringLiteral("CODBUS")).SetAsString(codbus);
            itens->FieldByName(QStringLiteral("QTDITE")).SetAsFloat(0);
        }
        // Closes the current row before the next Append, so each result row ends up as its own
        // receipt line.
        itens->CheckBrowseMode();
    }
    m_recepcao->DBGridItens->setEnabled(true);
    close();
}

void TfrmBuscaPedidos::sbtnCancelaClick() { close(); }

void TfrmBuscaPedidos::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Esc is swallowed while the grid or its cell editor has the focus, so it cannot close the
        // window in the middle of typing. Elsewhere it closes through closeEvent.
        if (grdPedidos->hasFocus() || grdPedidos->isAncestorOf(focusWidget()))
            return;
        close();
        return;
    }
    // Outside the grid, Enter moves to the next control as Tab does.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !grdPedidos->isAncestorOf(focusWidget())
        && focusWidget() != grdPedidos) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmBuscaPedidos::closeEvent(QCloseEvent* e)
{
    FormClose();
    QDialog::closeEvent(e);
}

// Runs on each close. The data sets are skipped if the receipt is already gone, but the grid is
// detached and the choice saved in either case.
void TfrmBuscaPedidos::FormClose()
{
    if (TdmRecProduto* d = dm()) {
        TdmRecProduto::Descarta(d->qrDin_BuscaVazia);
        d->qrDin_BuscaPedidos->Close();
    }
    grdPedidos->SetDataSet(nullptr);
    ConfiguracaoAutorizados(false, m_autorizados);
}
