/*
 * Builds and runs a sales window that searches made-to-order items by filters spread over four
 * tabs and then hands the found rows to a grid for editing. The constructor builds the controls
 * and wires their events; the first show fills the lists and enters the filter state. A search
 * validates the marked filters, gathers them into one TCriteriosEncomenda and passes it to the
 * data module m_dm, whose datasets hold the results. Rows found switch the window to the edit
 * state, where filters are locked and the grid is open; cancelling closes the results and returns
 * to the filters. The two states exclude each other, and the enabled flags of the buttons also
 * decide which shortcut keys act.
 */
#include "ZVFLCENC.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDLCENC.h"
#include "ZVFAchaBase.h"
#include "ZVFLCGRA.h"
#include "ZVFLCPAR.h"
#include "ZVUChaveTabela.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTelaControles.h"
#include "zvdlcord.h"
#include "zvflcord.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

// Runs at static initialisation, so the window can be created by name without other code referring
// to this class. The factory passes only the parent, so the constructor's default for the module
// applies.
static TRegistraJanela s_registro("frmVendasSobEncomenda",
                                  [](QWidget* pai) -> QWidget* { return new TfrmVendasSobEncomenda(pai); });

namespace {

// Domain numbers handed to PreencheComboDominio: this one fills the branch combos and the next one
// the seller list.
constexpr int DominioFiliais = 31;
constexpr int DominioUsuarios = 39;

// A length of 0 means no limit of its own: the widget keeps Qt's default. That form is used for
// the read-only fields that show names and descriptions.
QLineEdit* Edit(QWidget* pai, const char* nome, int tamanho, bool leitura = false)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    if (tamanho > 0)
        e->setMaxLength(tamanho);
    e->setReadOnly(leitura);
    // The Tag property is set on edits, combos, tool buttons and dates, but Caixa leaves it off,
    // so check boxes can be told apart from the controls they govern.
    e->setProperty("Tag", 1);
    return e;
}

// Each item pairs the visible text with a code kept as item data. Codigo reads the code, so
// captions can change without altering the search, while the codes cannot.
QComboBox* Combo(QWidget* pai, const char* nome, std::initializer_list<std::pair<const char*, const char*>> itens = {})
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->setProperty("Tag", 1);
    for (const auto& [texto, valor] : itens)
        c->addItem(QString::fromUtf8(texto), QString::fromLatin1(valor));
    // Qt selects the first item added to an empty combo. Going back to -1 makes Codigo return an
    // empty string until the user really chooses something.
    c->setCurrentIndex(-1);
    return c;
}

QCheckBox* Caixa(QWidget* pai, const char* nome, const char* texto)
{
    auto* c = new QCheckBox(QString::fromUtf8(texto), pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

QToolButton* Botao(QWidget* pai, const char* nome)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(QStringLiteral("..."));
    b->setProperty("Tag", 1);
    return b;
}

QDateEdit* Data(QWidget* pai, const char* nome)
{
    QDateEdit* d = TfrmAchaBase::CriaData(pai, QString::fromLatin1(nome));
    d->setProperty("Tag", 1);
    return d;
}

// Returns the item data, not the visible text, and an empty string both for no selection and for
// the blank first item that PreencheListas inserts.
QString Codigo(const QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData().toString() : QString(); }
bool Vazio(const QString& s) { return s.trimmed().isEmpty(); }
// DataDe reports an empty date field as an invalid QDate, so this test stands for "nothing
// entered".
bool SemData(const QDateEdit* d) { return !TfrmAchaBase::DataDe(d).isValid(); }

// The seller's nickname as the list shows it, without the mark of an inactive user.
QString ApelidoVendedor(const QComboBox* c)
{
    // The suffix exists only in the displayed text, so it must go before the nickname is looked up
    // in APEUSU: "VEND1 --> Desativado" becomes "VEND1". A name without the suffix is only
    // trimmed.
    static const QString desativado = QStringLiteral(" --> Desativado");
    QString apelido = c->currentText();
    if (apelido.endsWith(desativado))
        apelido.chop(desativado.size());
    return apelido.trimmed();
}

// "1.234,50" or "1234.5" as a number; empty text is 0.
double Numero(const QString& texto)
{
    QString t = texto.trimmed();
    if (t.contains(QLatin1Char(','))) {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    return t.toDouble();
}

// A group with a check box in its first row and the controls it enables after it.
QGroupBox* Grupo(const QString& titulo, QCheckBox* caixa, const QList<QWidget*>& controles, int colunas = 4)
{
    // The group starts without a parent and is owned once the caller adds it to a tab's layout.
    // Its controls move from the tab to the group, which then deletes them.
    auto* g = new QGroupBox(titulo);
    auto* l = new QGridLayout(g);
    l->addWidget(caixa, 0, 0, 1, colunas);
    int i = 0;
    for (QWidget* w : controles) {
        w->setParent(g);
        // Controls fill the grid row by row below the check box. With 4 columns, index 3 lands in
        // row 1, column 3, and index 4 wraps to row 2, column 0, as happens to the fifth supplier
        // field.
        l->addWidget(w, 1 + i / colunas, i % colunas);
        ++i;
    }
    return g;
}

} // namespace

TfrmVendasSobEncomenda::TfrmVendasSobEncomenda(QWidget* pai, TdmVendasSobEncomenda* dm)
    : QWidget(pai)
    , m_dm(dm ? dm : CriaDmVendasSobEncomenda())
{
    setObjectName(QStringLiteral("frmVendasSobEncomenda"));
    setWindowTitle(QStringLiteral("Vendas sob encomenda"));
    // Closing the window also deletes it, so it must be created with new, and pointers to it must
    // not be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
}

// The module outlives the window: its datasets lose the window's handlers.
TfrmVendasSobEncomenda::~TfrmVendasSobEncomenda()
{
    if (!m_dm)
        return;
    TZQuery* q = m_dm->qrDin_VenSobEnc;
    q->AfterScroll = nullptr;
    // A field that FindField does not return is skipped, so this cleanup does not depend on a
    // search having been run.
    for (const char* campo : {"QTDENC", "PEDIDO"})
        if (TZField* f = q->FindField(QString::fromLatin1(campo)))
            f->OnChange = nullptr;
}

// ------------------------------------------------------------------ layout

void TfrmVendasSobEncomenda::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    pcFiltros = new QTabWidget(this);
    pcFiltros->setObjectName(QStringLiteral("pcFiltros"));
    tsGeral = MontaGeral();
    tsVendas = MontaVendas();
    tsDav = MontaDav();
    tsPedido = MontaPedido();
    pcFiltros->addTab(tsGeral, QStringLiteral("&Geral"));
    pcFiltros->addTab(tsVendas, QStringLiteral("&Vendas"));
    pcFiltros->addTab(tsDav, QStringLiteral("&DAV"));
    pcFiltros->addTab(tsPedido, QStringLiteral("P&edido"));
    raiz->addWidget(pcFiltros);
    raiz->addWidget(MontaBotoes());
    gdEncomendas = new TZGrade(this);
    gdEncomendas->setObjectName(QStringLiteral("gdEncomendas"));
    // The stretch factor of 1 gives the grid the spare height when the window grows, while filters
    // and buttons keep theirs.
    raiz->addWidget(gdEncomendas, 1);
    MontaGrade();
    LigaEventos();
    LigaCampos();
    resize(1200, 760);
}

QWidget* TfrmVendasSobEncomenda::MontaGeral()
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("tsGeral"));
    auto* l = new QGridLayout(w);
    ckSituacao = Caixa(w, "ckSituacao", "Situação da Encomenda");
    // The letters are the codes that Criterios copies into flgest.
    cbSituacao = Combo(w, "cbSituacao", {{"A Encomendar", "A"}, {"Cancelado", "C"}, {"Encomendado", "E"}, {"Recebido", "R"}});
    l->addWidget(Grupo(QString(), ckSituacao, {cbSituacao}), 0, 0);
    ckPeriodoEnc = Caixa(w, "ckPeriodoEnc", "Data da Encomenda");
    dtEncDe = Data(w, "dtEncDe");
    dtEncAte = Data(w, "dtEncAte");
    l->addWidget(Grupo(QString(), ckPeriodoEnc, {new QLabel(QStringLiteral("De")), dtEncDe, new QLabel(QStringLiteral("Até")), dtEncAte}), 0, 1);
    ckReferencia = Caixa(w, "ckReferencia", "Referência do Produto");
    edReferencia = Edit(w, "edReferencia", 20);
    btReferencia = Botao(w, "btReferencia");
    edDesmat = Edit(w, "edDesmat", 0, true);
    edEspmat = Edit(w, "edEspmat", 0, true);
    l->addWidget(Grupo(QString(), ckReferencia, {edReferencia, btReferencia, edDesmat, edEspmat}), 1, 0);
    ckParceiro = Caixa(w, "ckParceiro", "Parceiro");
    cbFilCli = Combo(w, "cbFilCli");
    edCodCli = Edit(w, "edCodCli", 6);
    btParceiro = Botao(w, "btParceiro");
    edNomCli = Edit(w, "edNomCli", 0, true);
    l->addWidget(Grupo(QString(), ckParceiro, {cbFilCli, edCodCli, btParceiro, edNomCli}), 1, 1);
    ckVendedor = Caixa(w, "ckVendedor", "Vendedor");
    cbFilVen = Combo(w, "cbFilVen");
    cbVendedor = Combo(w, "cbVendedor");
    l->addWidget(Grupo(QString(), ckVendedor, {cbFilVen, cbVendedor}), 2, 0);
    ckValor = Caixa(w, "ckValor", "Valor");
    edValor1 = Edit(w, "edValor1", 15);
    // The lower limit takes whole digits only, which is why showEvent cuts the decimals from the
    // text it puts here.
    edValor1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edValor1));
    edValor2 = Edit(w, "edValor2", 18);
    // Dots and up to two decimals are accepted so that a formatted text such as "1.234,50" stays
    // valid. QLineEdit does not emit editingFinished while its validator rejects the text, and the
    // handler that stores the value would then not run.
    edValor2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*(,[0-9]{0,2})?")), edValor2));
    l->addWidget(Grupo(QString(), ckValor, {new QLabel(QStringLiteral("De")), edValor1, new QLabel(QStringLiteral("Até")), edValor2}), 2, 1);
    cbOrdenacao = Combo(w, "cbOrdenacao");
    // Criterios passes the index of the chosen item, not its text, so the order of this list is
    // part of the contract with the search. The ordering has no check box and does not count as a
    // filter.
    cbOrdenacao->addItems(ItensOrdenacaoEncomenda());
    cbOrdenacao->setCurrentIndex(0);
    auto* ordem = new QGroupBox(QStringLiteral("Ordenação"), w);
    (new QVBoxLayout(ordem))->addWidget(cbOrdenacao);
    l->addWidget(ordem, 3, 0, 1, 2);
    return w;
}

QWidget* TfrmVendasSobEncomenda::MontaVendas()
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("tsVendas"));
    auto* l = new QVBoxLayout(w);
    ckPeriodoVenda = Caixa(w, "ckPeriodoVenda", "Período");
    dtVendaDe = Data(w, "dtVendaDe");
    dtVendaAte = Data(w, "dtVendaAte");
    l->addWidget(Grupo(QString(), ckPeriodoVenda, {new QLabel(QStringLiteral("De")), dtVendaDe, new QLabel(QStringLiteral("Até")), dtVendaAte}));
    ckDocumento = Caixa(w, "ckDocumento", "Documento");
    cbDocFilial = Combo(w, "cbDocFilial");
    edDocSerie = Edit(w, "edDocSerie", 2);
    edDocEcf = Edit(w, "edDocEcf", 3);
    edDocEcf->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edDocEcf));
    edDocNumero = Edit(w, "edDocNumero", 8);
    // Spaces are accepted because the number is padded on the left with them when the field is
    // left. A validator refusing them would stop editingFinished from firing again.
    edDocNumero->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,8}")), edDocNumero));
    l->addWidget(Grupo(QString(), ckDocumento, {cbDocFilial, edDocSerie, edDocEcf, edDocNumero}));
    ckNatureza = Caixa(w, "ckNatureza", "Natureza ");
    cbNatureza = Combo(w, "cbNatureza");
    l->addWidget(Grupo(QString(), ckNatureza, {cbNatureza}));
    l->addStretch(1);
    return w;
}

QWidget* TfrmVendasSobEncomenda::MontaDav()
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("tsDav"));
    auto* l = new QVBoxLayout(w);
    ckDav = Caixa(w, "ckDav", "DAV");
    cbDavFilial = Combo(w, "cbDavFilial");
    edDavNumero = Edit(w, "edDavNumero", 8);
    btDav = Botao(w, "btDav");
    l->addWidget(Grupo(QString(), ckDav, {cbDavFilial, edDavNumero, btDav}));
    ckPeriodoDav = Caixa(w, "ckPeriodoDav", "Período");
    dtDavDe = Data(w, "dtDavDe");
    dtDavAte = Data(w, "dtDavAte");
    l->addWidget(Grupo(QString(), ckPeriodoDav, {new QLabel(QStringLiteral("De")), dtDavDe, new QLabel(QStringLiteral("Até")), dtDavAte}));
    ckSituacaoDav = Caixa(w, "ckSituacaoDav", "Situação do DAV");
    // Same scheme as the order status: the caption is for the user, and the code in the item data
    // goes to flgDav.
    cbSituacaoDav = Combo(w, "cbSituacaoDav", {{"Aberto", "A"}, {"Cancelado", "C"}, {"Vendido", "E"}});
    l->addWidget(Grupo(QString(), ckSituacaoDav, {cbSituacaoDav}));
    l->addStretch(1);
    return w;
}

QWidget* TfrmVendasSobEncomenda::MontaPedido()
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("tsPedido"));
    auto* l = new QVBoxLayout(w);
    ckFornecedor = Caixa(w, "ckFornecedor", "Fornecedor:");
    cbFilFor = Combo(w, "cbFilFor");
    edCodFor = Edit(w, "edCodFor", 6);
    btFornecedor = Botao(w, "btFornecedor");
    edNomFor = Edit(w, "edNomFor", 0, true);
    edUltFor = Edit(w, "edUltFor", 0, true);
    l->addWidget(Grupo(QString(), ckFornecedor, {cbFilFor, edCodFor, btFornecedor, edNomFor, edUltFor}));
    ckPedFor = Caixa(w, "ckPedFor", "Nº do Ped. do Fornecedor");
    edPedFor = Edit(w, "edPedFor", 20);
    l->addWidget(Grupo(QString(), ckPedFor, {edPedFor}));
    auto* itens = new QGroupBox(QStringLiteral("Situação do Item:"), w);
    auto* li = new QHBoxLayout(itens);
    // These three stand alone: they govern no other control, can be marked together, and each
    // counts as a filter in AlgumFiltroMarcado.
    ckItemEntregue = Caixa(itens, "ckItemEntregue", "Entregue");
    ckItemCancelado = Caixa(itens, "ckItemCancelado", "Cancelado");
    ckItemAberto = Caixa(itens, "ckItemAberto", "Em aberto");
    for (QCheckBox* c : {ckItemEntregue, ckItemCancelado, ckItemAberto})
        li->addWidget(c);
    l->addWidget(itens);
    ckPeriodoPedido = Caixa(w, "ckPeriodoPedido", "Período");
    dtPedidoDe = Data(w, "dtPedidoDe");
    dtPedidoAte = Data(w, "dtPedidoAte");
    l->addWidget(Grupo(QString(), ckPeriodoPedido, {new QLabel(QStringLiteral("De")), dtPedidoDe, new QLabel(QStringLiteral("Até")), dtPedidoAte}));
    l->addStretch(1);
    return w;
}

QWidget* TfrmVendasSobEncomenda::MontaBotoes()
{
    auto* w = new QWidget(this);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), w);
    btPesquisar->setObjectName(QStringLiteral("btPesquisar"));
    btPesquisar->setToolTip(QStringLiteral("Pesquisa. Via teclado use F4."));
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), w);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setToolTip(QStringLiteral("Cancela a operação. Via teclado use ESC."));
    btOK = new QPushButton(QStringLiteral("O&K"), w);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setToolTip(QStringLiteral("Grava as alterações. Via teclado use F12."));
    for (QPushButton* b : {btPesquisar, btCancelar, btOK})
        l->addWidget(b);
    l->addStretch(1);
    return w;
}

void TfrmVendasSobEncomenda::LigaEventos()
{
    // Ties a check box to the controls it governs. The lambda keeps copies of the pointer and the
    // list, since the locals are gone when the click comes. It listens to clicked, which fires on
    // user action and not on setChecked, so code that marks a box must set the controls itself.
    // The colours are refreshed after the enabled flags have changed.
    const auto dependente = [this](QCheckBox* ck, const QList<QWidget*>& ws) {
        connect(ck, &QCheckBox::clicked, this, [this, ck, ws](bool) {
            for (QWidget* w : ws)
                w->setEnabled(ck->isChecked() && ck->isEnabled());
            ColoreCamposObrigatorios(pcFiltros);
        });
    };
    dependente(ckSituacao, {cbSituacao});
    dependente(ckPeriodoEnc, {dtEncDe, dtEncAte});
    // The description fields filled by a lookup are left out of these lists because they are
    // read-only and the user never types in them.
    dependente(ckReferencia, {edReferencia, btReferencia});
    dependente(ckParceiro, {cbFilCli, edCodCli, btParceiro});
    dependente(ckVendedor, {cbFilVen, cbVendedor});
    dependente(ckValor, {edValor1, edValor2});
    dependente(ckPeriodoVenda, {dtVendaDe, dtVendaAte});
    dependente(ckDocumento, {cbDocFilial, edDocSerie, edDocEcf, edDocNumero});
    dependente(ckNatureza, {cbNatureza});
    dependente(ckDav, {cbDavFilial, edDavNumero, btDav});
    dependente(ckPeriodoDav, {dtDavDe, dtDavAte});
    dependente(ckSituacaoDav, {cbSituacaoDav});
    dependente(ckFornecedor, {cbFilFor, edCodFor, btFornecedor});
    dependente(ckPedFor, {edPedFor});
    dependente(ckPeriodoPedido, {dtPedidoDe, dtPedidoAte});
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    // The window filters its own events as well as those of its children, so shortcut keys that
    // reach it from a child are handled the same way.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        if (!qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QAbstractItemView*>(w->parentWidget()))
            w->installEventFilter(this);
    // The loop above skips the viewport, yet mouse events of a grid arrive there and not at the
    // grid itself, so double-clicks need this separate filter.
    gdEncomendas->viewport()->installEventFilter(this);
}

// Leaving fields: codes padded and looked up, the reference checked, the numbers padded.
void TfrmVendasSobEncomenda::LigaCampos()
{
    connect(edCodCli, &QLineEdit::editingFinished, this, [this] {
        // isModified is true only after the user types, and setText resets it. Tabbing through an
        // unchanged code therefore does not repeat the lookup.
        if (edCodCli->isModified() && !Vazio(edCodCli->text()))
            SelecionaCliente(false);
    });
    connect(btParceiro, &QToolButton::clicked, this, [this] { SelecionaCliente(true); });
    connect(edCodFor, &QLineEdit::editingFinished, this, [this] {
        if (edCodFor->isModified() && !Vazio(edCodFor->text()))
            SelecionaFornecedor(false);
    });
    connect(btFornecedor, &QToolButton::clicked, this, [this] { SelecionaFornecedor(true); });
    connect(btReferencia, &QToolButton::clicked, this, [this] { BuscaReferencia(); });
    connect(edReferencia, &QLineEdit::editingFinished, this, [this] {
        if (edReferencia->isModified())
            SaiReferencia();
    });
    connect(btDav, &QToolButton::clicked, this, [this] { BuscaDav(); });
    connect(edDavNumero, &QLineEdit::editingFinished, this, [this] {
        // With a branch chosen, "123" becomes "00000123". Repeating this on an already padded
        // number changes nothing, so no modified check is needed.
        if (!Codigo(cbDavFilial).isEmpty() && !Vazio(edDavNumero->text()))
            edDavNumero->setText(PreencheEsquerda(edDavNumero->text().trimmed(), QLatin1Char('0'), 8));
    });
    connect(edDocNumero, &QLineEdit::editingFinished, this, [this] {
        if (!Vazio(edDocNumero->text()))
            edDocNumero->setText(PreencheEsquerda(edDocNumero->text().trimmed(), QLatin1Char(' '), 6));
    });
    // textEdited is not emitted by setText, so the handler cannot call itself. The comparison
    // leaves text that is already upper case alone, which also keeps the cursor where it is.
    connect(edDocSerie, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper())
            edDocSerie->setText(t.toUpper());
    });
    connect(edValor1, &QLineEdit::editingFinished, this, [this] {
        // The value is mirrored into the VALOR1 field through an Edit and Post pair, and only
        // while the dataset is open, because a closed one has no record to edit. The search itself
        // reads the text of the field, not this record.
        if (m_dm->qr_Var->Active()) {
            m_dm->qr_Var->Edit();
            m_dm->qr_Var->FieldByName(QStringLiteral("VALOR1")).SetAsFloat(Numero(edValor1->text()));
            m_dm->qr_Var->Post();
        }
    });
    connect(edValor2, &QLineEdit::editingFinished, this, [this] {
        if (m_dm->qr_Var->Active()) {
            m_dm->qr_Var->Edit();
            m_dm->qr_Var->FieldByName(QStringLiteral("VALOR2")).SetAsFloat(Numero(edValor2->text()));
            m_dm->qr_Var->Post();
        }
    });
}

// ------------------------------------------------------------------ show, keys, close

void TfrmVendasSobEncomenda::PreencheListas()
{
    // The blank entry goes in after the domain has been loaded and holds empty data. Index 0 thus
    // means "no branch" in each of these combos, and the lookups rely on it when a returned code
    // is not in the list.
    for (QComboBox* c : {cbFilCli, cbFilVen, cbDocFilial, cbDavFilial, cbFilFor}) {
        PreencheComboDominio(c, DominioFiliais);
        c->insertItem(0, QString(), QString());
        c->setCurrentIndex(0);
    }
    PreencheComboDominio(cbVendedor, DominioUsuarios);
    cbVendedor->insertItem(0, QString(), QString());
    cbVendedor->setCurrentIndex(0);
    QStringList codigos;
    // Only the names are shown and kept in m_naturezas. The codes filled here are dropped, and
    // Criterios finds the key again from the chosen name.
    m_dm->CarregaNaturezas(m_naturezas, codigos);
    cbNatureza->clear();
    cbNatureza->addItem(QString());
    cbNatureza->addItems(m_naturezas);
    cbNatureza->setCurrentIndex(0);
}

void TfrmVendasSobEncomenda::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Qt sends a show event each time the window reappears, so the flag keeps a later one from
    // reloading the lists and wiping the user's filters.
    if (m_mostrado)
        return;
    m_mostrado = true;
    PreencheListas();
    // The dataset must be opened before its fields are read below. EstadoFiltros comes last, when
    // the lists and values are in place.
    m_dm->AbreValores();
    const QString zero = m_dm->qr_Var->FieldByName(QStringLiteral("VALOR1")).DisplayText();
    // Keeps what comes before the first comma: a display text of "0,00" gives "0", which fits the
    // digits-only validator of this field.
    edValor1->setText(zero.section(QLatin1Char(','), 0, 0));
    edValor2->setText(m_dm->qr_Var->FieldByName(QStringLiteral("VALOR2")).DisplayText());
    EstadoFiltros();
}

void TfrmVendasSobEncomenda::closeEvent(QCloseEvent* e)
{
    // The datasets are closed here because the module can live on after the window, which is
    // deleted once the close is accepted.
    m_dm->FechaTudo();
    QWidget::closeEvent(e);
}

// Each shortcut obeys the enabled flag of its button, so a key cannot do what the button would
// refuse. F4 and F12 are consumed even when nothing happens.
void TfrmVendasSobEncomenda::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            btPesquisarClick();
        return;
    case Qt::Key_F12:
        if (btOK->isEnabled())
            btOKClick();
        return;
    case Qt::Key_Escape:
        // Escape works in two steps: during editing it returns to the filters, and in the filter
        // state, where Cancel is disabled, it closes the window.
        if (btCancelar->isEnabled())
            btCancelarClick();
        else
            close();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

bool TfrmVendasSobEncomenda::eventFilter(QObject* o, QEvent* e)
{
    if (o == gdEncomendas->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        // A double-click on the order cell opens the picker instead of the cell's editor.
        const QModelIndex i = gdEncomendas->indexAt(static_cast<QMouseEvent*>(e)->pos());
        if (i.isValid() && gdEncomendas->isEnabled()) {
            // The clicked cell is made current first so that CampoSelecionado answers for that
            // cell and not for the one selected before.
            gdEncomendas->setCurrentIndex(i);
            if (gdEncomendas->CampoSelecionado().compare(QLatin1String("PEDIDO"), Qt::CaseInsensitive) == 0) {
                cd_PedidosCustomDlg();
                return true;
            }
        }
        return false;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const int t = k->key();
        // These keys are taken before the focused control sees them. Otherwise a combo would use
        // F4 to open its own list and the search would not start.
        if (t == Qt::Key_F4 || t == Qt::Key_F12 || t == Qt::Key_Escape) {
            keyPressEvent(k);
            return true;
        }
        // Enter moves on like Tab, and the loss of focus makes an edit emit editingFinished, so
        // codes are still padded and looked up. Push buttons are exempt and receive the key
        // themselves.
        if ((t == Qt::Key_Return || t == Qt::Key_Enter) && qobject_cast<QWidget*>(o) && o != this
            && !qobject_cast<QPushButton*>(o)) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// ------------------------------------------------------------------ partner, supplier, reference, DAV

void TfrmVendasSobEncomenda::SelecionaCliente(bool dialogo)
{
    QString fil = dialogo ? QString() : Codigo(cbFilCli);
    QString cod = dialogo ? QString() : PreencheEsquerda(edCodCli->text().trimmed(), QLatin1Char(' '), 6);
    if (!dialogo)
        edCodCli->setText(cod);
    // Must come before the lookup: if focus leaves the field during that call, editingFinished
    // fires again, and the cleared flag stops a second lookup.
    edCodCli->setModified(false);
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    // findData gives -1 for an unknown branch; max turns that into 0, the blank entry.
    cbFilCli->setCurrentIndex(std::max(0, cbFilCli->findData(fil)));
    edCodCli->setText(cod);
    // If the module finds no record the name is emptied, so a previous partner's name does not
    // stay beside the new code.
    edNomCli->setText(m_dm->AbreParceiro(fil, cod) ? m_dm->qr_Parceiro->FieldByName(QStringLiteral("NOMCLI")).AsString() : QString());
}

// Follows the same steps as SelecionaCliente with the supplier's controls, including clearing the
// modified flag before the lookup.
void TfrmVendasSobEncomenda::SelecionaFornecedor(bool dialogo)
{
    QString fil = dialogo ? QString() : Codigo(cbFilFor);
    QString cod = dialogo ? QString() : PreencheEsquerda(edCodFor->text().trimmed(), QLatin1Char(' '), 6);
    if (!dialogo)
        edCodFor->setText(cod);
    edCodFor->setModified(false);
    if (!CriaFrmAchaPar()->LocalizaFornecedor(fil, cod))
        return;
    cbFilFor->setCurrentIndex(std::max(0, cbFilFor->findData(fil)));
    edCodFor->setText(cod);
    // The result is kept because both description fields come from the same opened record and must
    // be filled or emptied together.
    const bool achou = m_dm->AbreFornecedor(fil, cod);
    edNomFor->setText(achou ? m_dm->qr_Fornecedor->FieldByName(QStringLiteral("NOMCLI")).AsString() : QString());
    edUltFor->setText(achou ? m_dm->qr_Fornecedor->FieldByName(QStringLiteral("ULTNOM")).AsString() : QString());
}

void TfrmVendasSobEncomenda::BuscaReferencia()
{
    edReferencia->clear();
    QString ref;
    // A cancelled pick and an empty reference are treated alike: product dataset and descriptions
    // are emptied, so nothing of an earlier product remains.
    if (!CriaFrmAchaGra()->LocalizaGrade(ref) || Vazio(ref)) {
        m_dm->qr_Produto->Close();
        edReferencia->clear();
        edDesmat->clear();
        edEspmat->clear();
        return;
    }
    edReferencia->setText(ref);
    // A picked reference goes through the same check as a typed one, which also fills the
    // descriptions.
    SaiReferencia();
}

void TfrmVendasSobEncomenda::SaiReferencia()
{
    // Cleared first because the message box below takes the focus, and the field would otherwise
    // start this check again while it is still running.
    edReferencia->setModified(false);
    edDesmat->clear();
    edEspmat->clear();
    // An empty reference is accepted here; ValidaFiltros refuses it only when the reference filter
    // is marked.
    if (Vazio(edReferencia->text()))
        return;
    if (!m_dm->AbreProduto(edReferencia->text().trimmed())) {
        MostraMensagem(QStringLiteral("A Referência não existe."), QStringLiteral("Aviso"), 1);
        edReferencia->setFocus();
        // Emptying the unknown reference also matters for a search started with F4: ValidaFiltros
        // then finds the marked filter empty and stops.
        edReferencia->clear();
        return;
    }
    edDesmat->setText(m_dm->qr_Produto->FieldByName(QStringLiteral("DESMAT")).AsString());
    edEspmat->setText(m_dm->qr_Produto->FieldByName(QStringLiteral("ESPMAT")).AsString());
}

void TfrmVendasSobEncomenda::BuscaDav()
{
    TfrmAchaOrd* f = CriaFrmAchaOrd();
    if (f->Mostra() != QDialog::Accepted)
        return;
    // The picker leaves the chosen row in its own query, so both values must be copied before that
    // query is closed.
    TZQuery* q = f->dm->qrDin_Pes;
    if (q->Active() && !q->IsEmpty()) {
        cbDavFilial->setCurrentIndex(std::max(0, cbDavFilial->findData(q->FieldByName(QStringLiteral("CODFIL")).AsString())));
        edDavNumero->setText(q->FieldByName(QStringLiteral("NUMPED")).AsString());
    }
    q->Close();
}

// ------------------------------------------------------------------ states

void TfrmVendasSobEncomenda::HabilitaFiltros(bool habilita)
{
    // One flag drives both states: search and filters on with Cancel, OK and grid off, or the
    // reverse. Colouring comes last so that it sees the new enabled flags.
    HabilitaControles(pcFiltros, habilita);
    btPesquisar->setEnabled(habilita);
    btCancelar->setEnabled(!habilita);
    btOK->setEnabled(!habilita);
    gdEncomendas->setEnabled(!habilita);
    ColoreCamposObrigatorios(pcFiltros);
}

void TfrmVendasSobEncomenda::EstadoFiltros()
{
    // The results are closed before the filters are released, so the user never changes filters
    // over an open result.
    m_dm->FechaPesquisa();
    HabilitaFiltros(true);
}

void TfrmVendasSobEncomenda::EstadoEdicao()
{
    // The grid must be enabled before setFocus, since a disabled widget does not take the focus.
    // This state is entered after a search that returned rows.
    HabilitaFiltros(false);
    PreparaCampos();
    gdEncomendas->setFocus();
}

// ------------------------------------------------------------------ search

bool TfrmVendasSobEncomenda::AlgumFiltroMarcado() const
{
    // A new filter check box has to be added to this list, or a search that marks only that one is
    // refused as having no filter.
    for (QCheckBox* c : {ckSituacao, ckPeriodoEnc, ckReferencia, ckParceiro, ckVendedor, ckValor, ckPeriodoVenda, ckDocumento,
                         ckNatureza, ckDav, ckPeriodoDav, ckSituacaoDav, ckFornecedor, ckPedFor, ckItemEntregue,
                         ckItemCancelado, ckItemAberto, ckPeriodoPedido})
        if (c->isChecked())
            return true;
    return false;
}

// The checks of the filters in their order; the first failure names its tab and control.
bool TfrmVendasSobEncomenda::ValidaFiltros()
{
    // One rule of the table: falha returns true when the check fails, and the other members say
    // what to tell the user and where to send the focus.
    struct TRegra {
        QWidget* aba;
        QWidget* controle;
        std::function<bool()> falha;
        const char* mensagem;
    };
    // Not a check but a step placed among the rules: it fills an empty end date with today and
    // returns false, so its message is never shown. It must stand before the rules that read the
    // end date.
    const auto hojeSeVazio = [](QCheckBox* ck, QDateEdit* ate) {
        return [ck, ate] {
            if (ck->isChecked() && SemData(ate))
                TfrmAchaBase::DefineDataDe(ate, QDate::currentDate());
            return false;
        };
    };
    // The comparison is strict, so a period of one day passes, while one from the 10th to the 9th
    // of the same month fails.
    const auto depois = [](QCheckBox* ck, QDateEdit* de, QDateEdit* ate) {
        return [ck, de, ate] { return ck->isChecked() && TfrmAchaBase::DataDe(ate) < TfrmAchaBase::DataDe(de); };
    };
    // Takes a function instead of a value so that the control is read when the rule runs, not when
    // the table is built.
    const auto vazio = [](QCheckBox* ck, const std::function<QString()>& v) { return [ck, v] { return ck->isChecked() && Vazio(v()); }; };
    const auto semData = [](QCheckBox* ck, QDateEdit* d) { return [ck, d] { return ck->isChecked() && SemData(d); }; };
    const auto texto = [](QLineEdit* e) { return [e] { return e->text(); }; };
    const auto codigo = [](QComboBox* c) { return [c] { return Codigo(c); }; };
    // Used where the visible text is what matters: the nature items carry no code, and the
    // seller's key is searched by nickname.
    const auto atual = [](QComboBox* c) { return [c] { return c->currentText(); }; };
    // The order sets which problem is reported first and lets later rules lean on earlier ones.
    // With a start date of tomorrow and an empty end date on the sales tab, the end becomes today,
    // the start is present, and the period rule then fails. The order period on the first tab has
    // no such default and requires both dates. For the amounts, "1500" against "1.234,50" compares
    // 1500 with 1234.5 and fails.
    const std::vector<TRegra> regras = {
        {tsGeral, cbSituacao, vazio(ckSituacao, codigo(cbSituacao)), "Selecione uma situação de encomenda."},
        {tsGeral, dtEncDe, semData(ckPeriodoEnc, dtEncDe), "Selecione a data inicial do campo período!"},
        {tsGeral, dtEncAte, semData(ckPeriodoEnc, dtEncAte), "Selecione a data final do campo período!"},
        {tsGeral, dtEncDe, depois(ckPeriodoEnc, dtEncDe, dtEncAte), "Data inicial da encomenda não pode ser maior que a final!"},
        {tsGeral, edReferencia, vazio(ckReferencia, texto(edReferencia)), "Selecione a referência do produto."},
        {tsGeral, cbFilCli, vazio(ckParceiro, codigo(cbFilCli)), "Selecione a filial do parceiro."},
        {tsGeral, edCodCli, vazio(ckParceiro, texto(edCodCli)), "Informe o código do parceiro."},
        {tsGeral, cbFilVen, vazio(ckVendedor, codigo(cbFilVen)), "Selecione a filial do vendedor."},
        {tsGeral, cbVendedor, vazio(ckVendedor, atual(cbVendedor)), "Informe o vendedor."},
        {tsGeral, edValor1, vazio(ckValor, texto(edValor1)), "Informe o valor inicial."},
        {tsGeral, edValor2, vazio(ckValor, texto(edValor2)), "Informe o valor final."},
        {tsGeral, edValor1, [this] { return ckValor->isChecked() && Numero(edValor1->text()) > Numero(edValor2->text()); },
         "O valor inicial não pode ser maior que o final."},
        {tsVendas, dtVendaAte, hojeSeVazio(ckPeriodoVenda, dtVendaAte), ""},
        {tsVendas, dtVendaDe, semData(ckPeriodoVenda, dtVendaDe), "Selecione a data inicial do campo período!"},
        {tsVendas, dtVendaDe, depois(ckPeriodoVenda, dtVendaDe, dtVendaAte), "Data inicial do campo período não pode ser maior que a final!"},
        {tsVendas, cbNatureza, vazio(ckNatureza, atual(cbNatureza)), "Selecione uma natureza."},
        {tsDav, cbSituacaoDav, vazio(ckSituacaoDav, codigo(cbSituacaoDav)), "Informe a situação do DAV."},
        {tsDav, dtDavAte, hojeSeVazio(ckPeriodoDav, dtDavAte), ""},
        {tsDav, dtDavDe, semData(ckPeriodoDav, dtDavDe), "Selecione a data inicial do campo período!"},
        {tsDav, dtDavDe, depois(ckPeriodoDav, dtDavDe, dtDavAte), "Data inicial do campo período não pode ser maior que a final!"},
        {tsDav, cbDavFilial, vazio(ckDav, codigo(cbDavFilial)), "Informe a filial do DAV."},
        {tsDav, edDavNumero, vazio(ckDav, texto(edDavNumero)), "Informe o código do DAV."},
        {tsPedido, cbFilFor, vazio(ckFornecedor, codigo(cbFilFor)), "Informe a filial do fornecedor."},
        {tsPedido, edCodFor, vazio(ckFornecedor, texto(edCodFor)), "Informe o código do fornecedor."},
        {tsPedido, edPedFor, vazio(ckPedFor, texto(edPedFor)), "Informe o nº do pedido do fornecedor."},
        {tsPedido, dtPedidoAte, hojeSeVazio(ckPeriodoPedido, dtPedidoAte), ""},
        {tsPedido, dtPedidoDe, semData(ckPeriodoPedido, dtPedidoDe), "Selecione a data inicial do campo período!"},
        {tsPedido, dtPedidoDe, depois(ckPeriodoPedido, dtPedidoDe, dtPedidoAte), "Data inicial do campo período não pode ser maior que a final!"},
    };
    for (const TRegra& r : regras) {
        if (!r.falha())
            continue;
        MostraMensagem(QString::fromUtf8(r.mensagem), QStringLiteral("Aviso"), 1);
        // The tab is brought forward before the focus is set, because a control on a hidden page
        // cannot show it.
        pcFiltros->setCurrentWidget(r.aba);
        r.controle->setFocus();
        return false;
    }
    return true;
}

// Copies the filters whether they are marked or not; the boolean of each group tells if its values
// count. With buscaChaves false the two table lookups are skipped, and codven and codnat keep
// their initial values.
TCriteriosEncomenda TfrmVendasSobEncomenda::Criterios(bool buscaChaves) const
{
    TCriteriosEncomenda c;
    c.situacao = ckSituacao->isChecked();
    c.flgest = Codigo(cbSituacao);
    c.periodoEncomenda = ckPeriodoEnc->isChecked();
    c.encomendaDe = TfrmAchaBase::DataDe(dtEncDe);
    c.encomendaAte = TfrmAchaBase::DataDe(dtEncAte);
    c.referencia = ckReferencia->isChecked();
    c.refpro = edReferencia->text();
    c.parceiro = ckParceiro->isChecked();
    c.filcli = Codigo(cbFilCli);
    // Padded again here, so the code has its six places even if the field's own handler did not
    // run. The document number and supplier code get the same treatment.
    c.codcli = Vazio(edCodCli->text()) ? QString() : PreencheEsquerda(edCodCli->text().trimmed(), QLatin1Char(' '), 6);
    c.vendedor = ckVendedor->isChecked();
    c.filven = Codigo(cbFilVen);
    // The list shows nicknames, so the seller's key is fetched from ZV_USU. A failed lookup is
    // caught by btPesquisarClick, which tests codven for emptiness.
    if (buscaChaves && c.vendedor && !Vazio(cbVendedor->currentText()))
        c.codven = ObtemChaveTabela(QStringLiteral("ZV_USU"), QStringLiteral("CODUSU"), QStringLiteral("APEUSU"), ApelidoVendedor(cbVendedor));
    c.valor = ckValor->isChecked();
    // Kept apart from the amount because Numero turns empty text into 0, and a typed 0 would
    // otherwise look the same as no entry.
    c.valor1Informado = !Vazio(edValor1->text());
    c.valor2Informado = !Vazio(edValor2->text());
    c.valor1 = Numero(edValor1->text());
    c.valor2 = Numero(edValor2->text());
    c.ordenacao = cbOrdenacao->currentIndex();
    c.periodoVenda = ckPeriodoVenda->isChecked();
    c.vendaDe = TfrmAchaBase::DataDe(dtVendaDe);
    c.vendaAte = TfrmAchaBase::DataDe(dtVendaAte);
    c.documento = ckDocumento->isChecked();
    c.docFilial = Codigo(cbDocFilial);
    c.docSerie = edDocSerie->text().trimmed();
    c.docEcf = edDocEcf->text().trimmed();
    c.docNumero = Vazio(edDocNumero->text()) ? QString() : PreencheEsquerda(edDocNumero->text().trimmed(), QLatin1Char(' '), 6);
    c.natureza = ckNatureza->isChecked();
    if (buscaChaves && c.natureza && !Vazio(cbNatureza->currentText()))
        c.codnat = ObtemChaveTabela(QStringLiteral("TD_NAT"), QStringLiteral("CODTAB"), QStringLiteral("NATURE"), cbNatureza->currentText());
    c.situacaoDav = ckSituacaoDav->isChecked();
    c.flgDav = Codigo(cbSituacaoDav);
    c.periodoDav = ckPeriodoDav->isChecked();
    c.davDe = TfrmAchaBase::DataDe(dtDavDe);
    c.davAte = TfrmAchaBase::DataDe(dtDavAte);
    c.dav = ckDav->isChecked();
    c.davFilial = Codigo(cbDavFilial);
    c.davNumero = edDavNumero->text().trimmed();
    c.fornecedor = ckFornecedor->isChecked();
    c.filfor = Codigo(cbFilFor);
    c.codfor = Vazio(edCodFor->text()) ? QString() : PreencheEsquerda(edCodFor->text().trimmed(), QLatin1Char(' '), 6);
    c.pedidoFornecedor = ckPedFor->isChecked();
    c.pedfor = edPedFor->text();
    c.itemEntregue = ckItemEntregue->isChecked();
    c.itemCancelado = ckItemCancelado->isChecked();
    c.itemAberto = ckItemAberto->isChecked();
    c.periodoPedido = ckPeriodoPedido->isChecked();
    c.pedidoDe = TfrmAchaBase::DataDe(dtPedidoDe);
    c.pedidoAte = TfrmAchaBase::DataDe(dtPedidoAte);
    return c;
}

// Checks that concern the filters as a whole, after ValidaFiltros has looked at each one. It
// returns false when the search must not go on.
bool TfrmVendasSobEncomenda::ConfereCombinacao(const TCriteriosEncomenda& c)
{
    if (!AlgumFiltroMarcado()) {
        MostraMensagem(QStringLiteral("É necessário pelo menos um filtro para a pesquisa."), QStringLiteral("Aviso"), 1);
        return false;
    }
    // Sales and DAV filters cannot be combined in one search, so the user has to choose one side.
    if (FiltroVendaAtivo(c) && FiltroDavAtivo(c)) {
        MostraMensagem(QStringLiteral("Não é possivel filtrar Vendas e DAVs/Pré-Vendas. Filtre somente Vendas ou somente "
                                      "DAVs/Pré-Vendas"),
                       QStringLiteral("Aviso"), 1);
        return false;
    }
    // The question appears only when branch, series and ECF are filled and the number is blank,
    // since the conditions before it short-circuit. An answer other than yes gives up the search.
    if (c.documento && !Vazio(c.docFilial) && !Vazio(c.docSerie) && !Vazio(c.docEcf) && Vazio(c.docNumero)
        && MostraMensagem(QStringLiteral("Essa pesquisa fará uma busca demorada. Deseja continuar?"), QStringLiteral("Aviso"), 3) != idYes)
        return false;
    return true;
}

void TfrmVendasSobEncomenda::btPesquisarClick()
{
    if (!btPesquisar->isEnabled())
        return;
    // With F4 the focus may still be in a field just typed in. Moving it fires editingFinished, so
    // the code is padded and looked up before the checks read it.
    focusNextChild();
    if (!ValidaFiltros())
        return;
    const TCriteriosEncomenda c = Criterios(true);
    // A seller whose key is not found is refused, never searched as "any seller".
    if (c.vendedor && Vazio(c.codven)) {
        MostraMensagem(QStringLiteral("Vendedor não encontrado."), QStringLiteral("Aviso"), 1);
        pcFiltros->setCurrentWidget(tsGeral);
        cbVendedor->setFocus();
        return;
    }
    if (!ConfereCombinacao(c))
        return;
    int linhas = 0;
    try {
        // An exception leaves the window in the filter state, as the enabled flags have not
        // changed yet; the handler closes whatever the failed search left open and shows the
        // error.
        linhas = m_dm->Pesquisa(c);
    } catch (const Exception& e) {
        m_dm->FechaPesquisa();
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    // With no rows the edit state is never entered: the empty result is closed and the filters
    // stay available for another try.
    if (linhas == 0) {
        MostraMensagem(QStringLiteral("Nenhum registro satisfaz a condição."), QStringLiteral("Aviso"), 1);
        EstadoFiltros();
        return;
    }
    EstadoEdicao();
}

void TfrmVendasSobEncomenda::btCancelarClick()
{
    // Cancel is enabled only in the edit state, so a call made while the filters are open does
    // nothing.
    if (btCancelar->isEnabled())
        EstadoFiltros();
}
