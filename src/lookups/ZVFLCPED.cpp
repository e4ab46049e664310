/*
 * Finds orders either one at a time or as a ticked set for a fixed supplier, in one dialog whose
 * m_marcacao flag picks the mode. LocalizaPedido and SelecionaPedidosFornecedor set the mode and
 * the filters, then show the dialog. Pesquisa checks the dates, freezes the controls into m_filtro
 * and opens the orders, plus their items in tick mode. Both modes collect their answer in
 * m_selecao as "branch;number" strings: row changes write it in single mode, ticks in the other.
 * The entries read it after OK. The locked filters and the tick mode must be undone after a
 * supplier selection, since the next caller gets the same dialog.
 */
#include "ZVFLCPED.h"

#include "ZVCGrade.h"
#include "ZVUDataSetModel.h"
#include "ZVDDOMIN.h"
#include "ZVFLCGRA.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

TfrmAchaPed* frmAchaPed = nullptr;
// Static, so it holds for every instance. Both entries set it before showing the dialog; FormShow
// and Filtro read it.
bool TfrmAchaPed::Reposicao = false;

// Creates the dialog when there is none and otherwise returns the existing one. The destructor
// resets the pointer, so a later call can build it again.
TfrmAchaPed* CriaFrmAchaPed()
{
    if (!frmAchaPed)
        frmAchaPed = new TfrmAchaPed(nullptr, CriaDmAchaPed());
    return frmAchaPed;
}

// Uses the same factory as direct callers, so the order of the two does not matter.
static TRegistraCriacaoInicial s_registro(310, "frmAchaPed", [](QObject*) -> QObject* { return CriaFrmAchaPed(); });

namespace {
const QString Erro = QStringLiteral("Erro");

// A control behind a tick: enabled in the window colour, or disabled in the button-face colour.
void Pinta(QWidget* w, bool habilitado)
{
    w->setEnabled(habilitado);
    QPalette p = w->palette();
    // Takes the colour from the application's palette, not from the widget's own, which an earlier
    // call may have changed. Enabling therefore brings back the normal window colour.
    p.setColor(QPalette::Base, QApplication::palette().color(habilitado ? QPalette::Base : QPalette::Button));
    w->setPalette(p);
}

// No current entry reads as an empty code. EscolheCodigo is the inverse: an empty code, or one
// findData does not know, leaves the combo without a selection.
QString Codigo(const QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData().toString() : QString(); }
void EscolheCodigo(QComboBox* c, const QString& codigo) { c->setCurrentIndex(codigo.isEmpty() ? -1 : c->findData(codigo)); }

// Ends a step that was stopped with EAbort, so the exception does not travel out of a slot into
// Qt's event loop. Other exceptions pass through.
template <typename F>
void SemAbortar(F&& f)
{
    try {
        f();
    } catch (const EAbort&) {
    }
}

enum : int { DominioFilial = 31 };
} // namespace

TfrmAchaPed::TfrmAchaPed(QWidget* pai, TdmAchaPed* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmAchaPed())
{
    setObjectName(QStringLiteral("frmAchaPed"));
    setWindowTitle(QStringLiteral("Pesquisa pedidos de compra"));
    resize(980, 620);
    // Same order as the arguments of ExistePedido and the two halves of ChaveLinha.
    CamposChave = {QStringLiteral("CODFIL"), QStringLiteral("NUMPED")};
    TextoNenhumaEscolha = QStringLiteral("Nenhum pedido foi selecionado");
    TextoVazio = QStringLiteral("Nenhum pedido satisfaz a condição");
    MontaTela();
    Grade()->setObjectName(QStringLiteral("GridItens"));
    DefineConsulta(dm->qrDin_Pedido);
    LimpaChaveEscolhida();

    // Ticking an order adds it to the selection, unticking takes it out.
    dm->qrDin_Pedido->AfterPost = [this](TZQuery& q) {
        // MarcaPedidos posts every row and builds the selection itself; without m_emLote each of
        // those posts would refilter the items. In single mode the selection follows the cursor,
        // so posts are ignored too.
        if (m_emLote || !m_marcacao)
            return;
        const QString chave = ChaveLinha();
        // Removing before adding keeps a key from appearing twice when a ticked row is posted
        // again. The key then moves to the end, so the list is in the order of ticking.
        m_selecao.removeAll(chave);
        if (q.FieldByName(CampoMarcacao).AsString() == QLatin1String("T"))
            m_selecao << chave;
        AtualizaItens();
    };
}

// Clears the global only if it points to this dialog, so destroying another instance leaves the
// shared one reachable.
TfrmAchaPed::~TfrmAchaPed()
{
    if (frmAchaPed == this)
        frmAchaPed = nullptr;
}

// Builds the filter panel on the left and the two grids on the right, then connects them. The
// ticks are wired last, because liga applies each box's state at once and needs its controls to
// exist.
void TfrmAchaPed::MontaTela()
{
    auto* lp = new QVBoxLayout(pnFiltros);
    lp->setContentsMargins(0, 0, 0, 0);
    auto caixa = [](QWidget* pai, const char* nome, const QString& texto) {
        auto* c = new QCheckBox(texto, pai);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    auto rotulo = [](QWidget* pai, const char* nome) {
        auto* l = new QLabel(pai);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };

    gbFornecedor = new QGroupBox(pnFiltros);
    gbFornecedor->setObjectName(QStringLiteral("gbFornecedor"));
    auto* lf = new QGridLayout(gbFornecedor);
    lbFornecedor = new QLabel(QStringLiteral("Fornecedor:"), gbFornecedor);
    CheckBoxFor = caixa(gbFornecedor, "CheckBoxFor", QString());
    edForFil = new QComboBox(gbFornecedor);
    edForFil->setObjectName(QStringLiteral("edForFil"));
    ComboDlgFor = new QLineEdit(gbFornecedor);
    ComboDlgFor->setObjectName(QStringLiteral("ComboDlgFor"));
    // Six characters is the width to which the supplier code is padded wherever it is looked up.
    ComboDlgFor->setMaxLength(6);
    btFor = new QToolButton(gbFornecedor);
    btFor->setObjectName(QStringLiteral("btFor"));
    btFor->setText(QStringLiteral("..."));
    lf->addWidget(lbFornecedor, 0, 0, 1, 4);
    lf->addWidget(CheckBoxFor, 1, 0);
    lf->addWidget(edForFil, 1, 1);
    lf->addWidget(ComboDlgFor, 1, 2);
    lf->addWidget(btFor, 1, 3);
    pnNomes = new QWidget(gbFornecedor);
    auto* ln = new QVBoxLayout(pnNomes);
    ln->setContentsMargins(0, 0, 0, 0);
    DBNOMFOR = rotulo(pnNomes, "DBNOMFOR");
    DBULTNOM = rotulo(pnNomes, "DBULTNOM");
    ln->addWidget(new QLabel(QStringLiteral("Nome/Razão Social:"), pnNomes));
    ln->addWidget(DBNOMFOR);
    ln->addWidget(new QLabel(QStringLiteral("Sobrenome/Nome Fantasia:"), pnNomes));
    ln->addWidget(DBULTNOM);
    lf->addWidget(pnNomes, 2, 0, 1, 4);
    ckPEDFOR = caixa(gbFornecedor, "ckPEDFOR", QStringLiteral("Nº do Ped. do Fornecedor"));
    edPEDFOR = new QLineEdit(gbFornecedor);
    edPEDFOR->setObjectName(QStringLiteral("edPEDFOR"));
    lf->addWidget(ckPEDFOR, 3, 0, 1, 2);
    lf->addWidget(edPEDFOR, 3, 2, 1, 2);
    lp->addWidget(gbFornecedor);

    auto* gSit = new QGroupBox(QStringLiteral("Situação"), pnFiltros);
    auto* ls = new QVBoxLayout(gSit);
    ckEntregue = caixa(gSit, "ckEntregue", QStringLiteral("Entregue"));
    ckAberto = caixa(gSit, "ckAberto", QStringLiteral("Em aberto"));
    ckCancelado = caixa(gSit, "ckCancelado", QStringLiteral("Cancelado"));
    ckAutorizado = caixa(gSit, "ckAutorizado", QStringLiteral("Autorizado"));
    ckReprovado = caixa(gSit, "ckReprovado", QStringLiteral("Reprovado"));
    for (QCheckBox* c : {ckEntregue, ckAberto, ckCancelado, ckAutorizado, ckReprovado}) {
        // All five states start ticked; RestauraFiltros returns to this same setting.
        c->setChecked(true);
        ls->addWidget(c);
    }
    lp->addWidget(gSit);

    auto* gPer = new QGroupBox(QStringLiteral("Período"), pnFiltros);
    auto* lpe = new QGridLayout(gPer);
    edInicial = CriaData(gPer, QStringLiteral("edInicial"));
    edFinal = CriaData(gPer, QStringLiteral("edFinal"));
    lpe->addWidget(new QLabel(QStringLiteral("Inicial"), gPer), 0, 0);
    lpe->addWidget(edInicial, 0, 1);
    lpe->addWidget(new QLabel(QStringLiteral("Final"), gPer), 1, 0);
    lpe->addWidget(edFinal, 1, 1);
    lp->addWidget(gPer);

    auto* gRef = new QGroupBox(pnFiltros);
    auto* lr = new QGridLayout(gRef);
    cbProduto = caixa(gRef, "cbProduto", QStringLiteral("Referência produto"));
    edRefPro = new QLineEdit(gRef);
    edRefPro->setObjectName(QStringLiteral("edRefPro"));
    btRefPro = new QToolButton(gRef);
    btRefPro->setObjectName(QStringLiteral("btRefPro"));
    btRefPro->setText(QStringLiteral("..."));
    lbDesmat = rotulo(gRef, "lbDesmat");
    lbEspmat = rotulo(gRef, "lbEspmat");
    lr->addWidget(cbProduto, 0, 0, 1, 2);
    lr->addWidget(edRefPro, 1, 0);
    lr->addWidget(btRefPro, 1, 1);
    lr->addWidget(lbDesmat, 2, 0, 1, 2);
    lr->addWidget(lbEspmat, 3, 0, 1, 2);
    lp->addWidget(gRef);
    lp->addStretch();

    // Right side: the orders with their tick buttons, the items of the ticked orders below.
    auto botao = [this](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setToolTip(dica);
        return b;
    };
    auto* direita = new QSplitter(Qt::Vertical);
    direita->setObjectName(QStringLiteral("sp_Detalhes"));
    // Replaces the base class's second pane with a vertical splitter. The order grid is moved into
    // its upper half just below, and the items take the lower half.
    Splitter->replaceWidget(1, direita);
    auto* topo = new QWidget(direita);
    auto* lt = new QHBoxLayout(topo);
    lt->setContentsMargins(0, 0, 0, 0);
    lt->addWidget(Grade(), 1);
    auto* bt = new QVBoxLayout;
    bt_Marca = botao("bt_Marca", QStringLiteral("+"), QStringLiteral("Marca todos os pedidos"));
    bt_Desmarca = botao("bt_Desmarca", QStringLiteral("-"), QStringLiteral("Desmarca todos os pedidos selecionadas"));
    bt_Inverte = botao("bt_Inverte", QStringLiteral("±"), QStringLiteral("Inverte a seleção dos pedidos"));
    for (QToolButton* b : {bt_Marca, bt_Desmarca, bt_Inverte})
        bt->addWidget(b);
    bt->addStretch();
    lt->addLayout(bt);
    pnDetalhes = new QWidget(direita);
    pnDetalhes->setObjectName(QStringLiteral("pnDetalhes"));
    auto* ld = new QHBoxLayout(pnDetalhes);
    ld->setContentsMargins(0, 0, 0, 0);
    gd_Detalhes = new TZGrade(pnDetalhes);
    gd_Detalhes->setObjectName(QStringLiteral("gd_Detalhes"));
    gd_Detalhes->SetDataSet(dm->qr_DetPedido);
    ld->addWidget(gd_Detalhes, 1);
    auto* bd = new QVBoxLayout;
    bt_MarcaDet = botao("bt_MarcaDet", QStringLiteral("+"), QStringLiteral("Marca todos os itens de pedido"));
    bt_DesmarcaDet = botao("bt_DesmarcaDet", QStringLiteral("-"), QStringLiteral("Desmarca todos os itens de pedido"));
    bt_InverteDet = botao("bt_InverteDet", QStringLiteral("±"), QStringLiteral("Inverte a seleção dos itens de pedido"));
    for (QToolButton* b : {bt_MarcaDet, bt_DesmarcaDet, bt_InverteDet})
        bd->addWidget(b);
    bd->addStretch();
    ld->addLayout(bd);
    // Stays hidden until AtualizaItens finds items for the ticked orders.
    pnDetalhes->hide();
    connect(bt_Marca, &QToolButton::clicked, this, [this] { bt_MarcaClick(); });
    connect(bt_Desmarca, &QToolButton::clicked, this, [this] { bt_DesmarcaClick(); });
    connect(bt_Inverte, &QToolButton::clicked, this, [this] { bt_InverteClick(); });
    connect(bt_MarcaDet, &QToolButton::clicked, this, [this] { bt_MarcaDetClick(); });
    connect(bt_DesmarcaDet, &QToolButton::clicked, this, [this] { bt_DesmarcaDetClick(); });
    connect(bt_InverteDet, &QToolButton::clicked, this, [this] { bt_InverteDetClick(); });
    // A click on an item's tick box toggles it, as in the order grid.
    connect(gd_Detalhes, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        TZQuery* q = dm->qr_DetPedido;
        // Clicks count only while items may be ticked and the query has rows; the test further
        // down also limits them to the tick column.
        if (!m_itensMarcaveis || !i.isValid() || !q->Active() || q->IsEmpty() || !gd_Detalhes->Modelo())
            return;
        const int campo = gd_Detalhes->Modelo()->CampoDaColuna(i.column());
        if (campo < 0 || q->Fields(campo).FieldName().compare(CampoMarcacao, Qt::CaseInsensitive) != 0)
            return;
        // Grid rows count from 0 and records from 1, so a click on row 0 goes to record 1.
        q->SetRecNo(i.row() + 1);
        // Anything but "T" counts as unticked, so a row whose tick was never set becomes "T" on
        // the first click.
        const bool marcada = q->FieldByName(CampoMarcacao).AsString() == QLatin1String("T");
        q->Edit();
        q->FieldByName(CampoMarcacao).SetAsString(marcada ? QStringLiteral("F") : QStringLiteral("T"));
        q->Post();
    });

    // Ticks and the controls they enable.
    auto liga = [this](QCheckBox* c, QList<QWidget*> controles) {
        auto aplica = [controles](bool m) {
            for (QWidget* w : controles)
                Pinta(w, m);
        };
        // toggled reports only changes, so the starting state has to be applied once by hand;
        // otherwise the controls behind an unticked box would start enabled.
        aplica(c->isChecked());
        connect(c, &QCheckBox::toggled, this, aplica);
    };
    liga(CheckBoxFor, {edForFil, ComboDlgFor, btFor});
    liga(ckPEDFOR, {edPEDFOR});
    liga(cbProduto, {edRefPro, btRefPro});
    // The four field handlers run inside SemAbortar because MostraReferencia leaves with EAbort
    // when the reference is empty or unknown.
    connect(ComboDlgFor, &QLineEdit::editingFinished, this, [this] { SemAbortar([this] { ComboDlgForExit(); }); });
    connect(btFor, &QToolButton::clicked, this, [this] { SemAbortar([this] { ComboDlgForCustomDlg(); }); });
    connect(edRefPro, &QLineEdit::editingFinished, this, [this] { SemAbortar([this] { edRefProExit(); }); });
    connect(btRefPro, &QToolButton::clicked, this, [this] { SemAbortar([this] { edRefProCustomDlg(); }); });
}

// ------------------------------------------------------------------ entries

bool TfrmAchaPed::ExisteChave() { return dm->ExistePedido(ChaveRequerida().value(0), ChaveRequerida().value(1)); }

// A key that exists is confirmed at once, without the dialog and with the arguments unchanged.
// Otherwise the user chooses, and the arguments are overwritten only after OK. Reposicao is set in
// both cases.
bool TfrmAchaPed::LocalizaPedido(QString& filial, QString& numero, bool reposicao)
{
    Reposicao = reposicao;
    // Joining and trimming both parts means that a key made only of blanks counts as no key and
    // goes straight to the dialog.
    if (!(filial + numero).trimmed().isEmpty() && dm->ExistePedido(filial, numero))
        return true;
    m_selecao.clear();
    m_marcacao = false;
    // RestauraFiltros does not reset this flag, so a supplier selection made earlier could
    // otherwise leave it set.
    m_itensMarcaveis = false;
    DefineMultiplaSelecao(false);
    if (ExibeDialogo() != QDialog::Accepted)
        return false;
    // btOKClick does not accept an empty selection, so an entry is present here. For "001;  1234"
    // the separator is at 3, giving branch "001" and number "  1234" with its blanks kept.
    const QString entrada = m_selecao.value(0);
    const int separador = entrada.indexOf(QLatin1Char(';'));
    filial = entrada.left(separador);
    numero = entrada.mid(separador + 1);
    return true;
}

// Returns the ticked orders as "branch;number" strings, owned by the caller. The result is null
// when the supplier does not exist or the user cancels, so callers must test it.
std::unique_ptr<QStringList> TfrmAchaPed::SelecionaPedidosFornecedor(const QString& filfor, const QString& codfor,
                                                                    const QStringList& referencias, bool itensMarcaveis)
{
    m_selecao.clear();
    m_marcacao = true;
    m_itensMarcaveis = itensMarcaveis;
    Reposicao = false;
    // Codes are stored right-aligned in six characters: "123" is looked up as three blanks
    // followed by "123".
    dm->AbreFornecedor(filfor.trimmed(), PreencheEsquerda(codfor.trimmed(), QLatin1Char(' '), 6));
    if (dm->Fornecedor->IsEmpty()) {
        dm->Fornecedor->Close();
        // Leaving early skips RestauraFiltros, so the tick mode set above has to be undone here.
        // No filter has been locked yet.
        m_marcacao = false;
        return nullptr;
    }
    // The combo must hold its entries before EscolheCodigo can find the branch. FormShow fills it
    // again later and keeps the code chosen here.
    PreencheComboDominio(edForFil, DominioFilial);
    EscolheCodigo(edForFil, filfor);
    ComboDlgFor->setText(codfor);
    // Ticking the box raises toggled, which enables the three supplier controls. The Pinta calls
    // that lock them must therefore come afterwards.
    CheckBoxFor->setChecked(true);
    // Only authorised orders can be chosen here. The loop that follows locks the state boxes so
    // the user cannot widen the search.
    for (QCheckBox* c : {ckEntregue, ckAberto, ckCancelado, ckReprovado})
        c->setChecked(false);
    ckAutorizado->setChecked(true);
    for (QCheckBox* c : {CheckBoxFor, ckEntregue, ckAberto, ckCancelado, ckAutorizado, ckReprovado})
        c->setEnabled(false);
    Pinta(edForFil, false);
    Pinta(ComboDlgFor, false);
    Pinta(btFor, false);
    // Reaches the query through Filtro; outside this method the list is empty.
    m_referencias = MontaFiltroReferencias(referencias);
    DefineMultiplaSelecao(true);

    std::unique_ptr<QStringList> resultado;
    int r = QDialog::Rejected;
    // The dialog object is reused. If an exception escaped without the restore, the next search
    // would start with locked filters and tick mode still on.
    try {
        r = ExibeDialogo();
    } catch (...) {
        RestauraFiltros();
        throw;
    }
    // The selection is copied now because it is cleared below. After OK qr_DetPedido stays open,
    // so the item ticks can still be read; on cancel it is closed.
    if (r == QDialog::Accepted)
        resultado = std::make_unique<QStringList>(m_selecao);
    else
        dm->qr_DetPedido->Close();
    RestauraFiltros();
    m_selecao.clear();
    return resultado;
}

// Returns the dialog to single mode. The state boxes all come back ticked, whatever the user had
// set before the supplier selection, and the supplier box comes back unticked, which disables its
// controls through toggled.
void TfrmAchaPed::RestauraFiltros()
{
    m_referencias.clear();
    m_marcacao = false;
    DefineMultiplaSelecao(false);
    CheckBoxFor->setChecked(false);
    for (QCheckBox* c : {CheckBoxFor, ckEntregue, ckAberto, ckCancelado, ckAutorizado, ckReprovado}) {
        c->setEnabled(true);
        if (c != CheckBoxFor)
            c->setChecked(true);
    }
}

// ------------------------------------------------------------------ show and close

void TfrmAchaPed::FormShow()
{
    TfrmAchaBase::FormShow();
    // Both grids stay disabled until Pesquisa has rows to show. The base class's FormShow has
    // already run, so these settings have the last word.
    Grade()->setEnabled(false);
    gd_Detalhes->setEnabled(false);
    for (QToolButton* b : {bt_Marca, bt_Desmarca, bt_Inverte, bt_MarcaDet, bt_DesmarcaDet, bt_InverteDet}) {
        b->setEnabled(false);
        // The tick buttons make sense only where several orders can be chosen.
        b->setVisible(m_marcacao);
    }
    // A restocking search asks for a branch instead of a supplier, so only the branch combo stays
    // visible and the supplier code, its button and the names are hidden.
    if (Reposicao) {
        setWindowTitle(QStringLiteral("Pesquisa pedidos de reposição"));
        lbFornecedor->setText(QStringLiteral("Filial:"));
    } else {
        setWindowTitle(QStringLiteral("Pesquisa pedidos de compra"));
        lbFornecedor->setText(QStringLiteral("Fornecedor:"));
    }
    for (QWidget* w : QList<QWidget*>{ComboDlgFor, btFor, pnNomes})
        w->setVisible(!Reposicao);
    // FormClose writes the two dates back to the same variables, so the period carries over from
    // one showing to the next.
    DefineDataDe(edInicial, DataInicialPeriodo.date());
    DefineDataDe(edFinal, DataFinalPeriodo.date());
    // The code is read before the refill and selected again afterwards, because filling the combo
    // would lose it.
    const QString filial = Codigo(edForFil);
    PreencheComboDominio(edForFil, DominioFilial);
    EscolheCodigo(edForFil, filial);
    // In a supplier selection the box is locked and cannot take the focus, so the first date gets
    // it.
    if (CheckBoxFor->isEnabled())
        CheckBoxFor->setFocus();
    else
        edInicial->setFocus();
    // Items of an earlier selection must not show before a new search has run.
    dm->qr_DetPedido->Close();
    pnDetalhes->hide();
    MostraFornecedor();
}

// Keeps the period for the next showing and closes the order and supplier queries. The answer does
// not depend on them, since the chosen keys are held as text in m_selecao.
void TfrmAchaPed::FormClose()
{
    TfrmAchaBase::FormClose();
    DataInicialPeriodo = QDateTime(DataDe(edInicial), QTime(0, 0));
    DataFinalPeriodo = QDateTime(DataDe(edFinal), QTime(0, 0));
    dm->qrDin_Pedido->Close();
    dm->Fornecedor->Close();
}

// ------------------------------------------------------------------ supplier and reference

void TfrmAchaPed::MostraFornecedor()
{
    // Cleared first, so an incomplete key or an unknown supplier leaves the names blank instead of
    // showing those of the previous one.
    DBNOMFOR->clear();
    DBULTNOM->clear();
    if (Codigo(edForFil).isEmpty() || ComboDlgFor->text().trimmed().isEmpty())
        return;
    dm->AbreFornecedor(Codigo(edForFil), PreencheEsquerda(ComboDlgFor->text().trimmed(), QLatin1Char(' '), 6));
    if (dm->Fornecedor->IsEmpty())
        return;
    DBNOMFOR->setText(dm->Fornecedor->FieldByName(QStringLiteral("NOMCLI")).AsString());
    DBULTNOM->setText(dm->Fornecedor->FieldByName(QStringLiteral("ULTNOM")).AsString());
}

void TfrmAchaPed::ComboDlgForExit()
{
    if (ComboDlgFor->text().trimmed().isEmpty())
        return;
    // Padded before the search, so a typed "123" matches the stored six-character code. setText
    // does not raise editingFinished, so this method is not entered again.
    ComboDlgFor->setText(PreencheEsquerda(ComboDlgFor->text().trimmed(), QLatin1Char(' '), 6));
    QString fil = Codigo(edForFil), cod = ComboDlgFor->text();
    // On false the typed code stays in the field. On true both parts are written back, since the
    // choice may be another supplier.
    if (!CriaFrmAchaPar()->LocalizaFornecedor(fil, cod))
        return;
    EscolheCodigo(edForFil, fil);
    ComboDlgFor->setText(cod);
    MostraFornecedor();
}

void TfrmAchaPed::ComboDlgForCustomDlg()
{
    // Starts with an empty key, so whatever code is in the field plays no part in the search.
    QString fil, cod;
    if (!CriaFrmAchaPar()->LocalizaFornecedor(fil, cod))
        return;
    EscolheCodigo(edForFil, fil);
    ComboDlgFor->setText(cod);
    MostraFornecedor();
}

void TfrmAchaPed::edRefProCustomDlg()
{
    // The old reference goes first. If the user then cancels, the field is empty and
    // MostraReferencia clears the labels and stops with EAbort, which the caller's SemAbortar
    // absorbs.
    edRefPro->clear();
    QString ref;
    if (CriaFrmAchaGra()->LocalizaGrade(ref))
        edRefPro->setText(ref);
    dm->LocalizaGrade->Close();
    MostraReferencia();
}

void TfrmAchaPed::edRefProExit() { MostraReferencia(); }

// Shows the description of the typed reference. An empty or unknown reference ends in EAbort after
// the labels have been cleared, so callers need SemAbortar around it.
void TfrmAchaPed::MostraReferencia()
{
    lbDesmat->clear();
    lbEspmat->clear();
    if (edRefPro->text().trimmed().isEmpty())
        throw EAbort();
    dm->AbreLocalizaGrade(edRefPro->text());
    if (dm->LocalizaGrade->IsEmpty()) {
        MostraMensagem(QStringLiteral("A Referência não existe!..."), QStringLiteral("Aviso"), 1);
        edRefPro->setFocus();
        edRefPro->clear();
        throw EAbort();
    }
    lbDesmat->setText(dm->LocalizaGrade->FieldByName(QStringLiteral("DESMAT")).AsString());
    lbEspmat->setText(dm->LocalizaGrade->FieldByName(QStringLiteral("ESPMAT")).AsString());
}

// ------------------------------------------------------------------ search

TFiltroPedido TfrmAchaPed::Filtro() const
{
    TFiltroPedido f;
    f.reposicao = Reposicao;
    // The tick and the values behind it travel separately; a supplier left in the disabled fields
    // is still copied, so readers have to check the flag.
    f.fornecedor = CheckBoxFor->isChecked();
    f.filFornecedor = Codigo(edForFil);
    f.codFornecedor = ComboDlgFor->text();
    f.pedidoFornecedor = ckPEDFOR->isChecked();
    f.pedFor = edPEDFOR->text();
    // Positions are fixed: delivered, open, cancelled, authorised, rejected. Code reading
    // situacoes depends on this order.
    f.situacoes = {ckEntregue->isChecked(), ckAberto->isChecked(), ckCancelado->isChecked(), ckAutorizado->isChecked(),
                   ckReprovado->isChecked()};
    f.inicial = DataDe(edInicial);
    f.final = DataDe(edFinal);
    f.produto = cbProduto->isChecked();
    f.refPro = edRefPro->text();
    f.referencias = m_referencias;
    return f;
}

void TfrmAchaPed::btPesquisarClick()
{
    // A refused date shows its message and leaves Pesquisa with EAbort; catching it here keeps the
    // dialog open for a correction.
    SemAbortar([this] { Pesquisa(); });
}

void TfrmAchaPed::Pesquisa()
{
    // A pending field exit runs first.
    if (QWidget* foco = focusWidget(); foco && isAncestorOf(foco))
        focusNextChild();
    const QDate inicial = DataDe(edInicial), final = DataDe(edFinal);
    // The date is taken at midnight and compared with the server's clock. At 14:30 today's date
    // counts as 00:00 and passes, while tomorrow's is later than now and is refused.
    if (final.isValid() && QDateTime(final, QTime(0, 0)) > ObtemDataHoraServidor()) {
        MostraMensagem(QStringLiteral("Data final não pode ser maior que a de hoje"), Erro, 0);
        throw EAbort();
    }
    // Equal dates are allowed, giving a period of one day. A missing date skips the check.
    if (inicial.isValid() && final.isValid() && inicial > final) {
        MostraMensagem(QStringLiteral("Data inicial não pode ser maior que a data final"), Erro, 0);
        throw EAbort();
    }
    // The orders and, further down, their items are both built from this one copy, so they follow
    // the same conditions.
    m_filtro = Filtro();
    // A new search starts a fresh selection.
    m_selecao.clear();
    MontaSql();
    ConfiguraColunas();
    TZQuery* q = dm->qrDin_Pedido;
    // Disabled before the query opens, so a search without rows leaves the grid and its buttons
    // off.
    Grade()->setEnabled(false);
    for (QToolButton* b : {bt_Marca, bt_Desmarca, bt_Inverte})
        b->setEnabled(false);
    q->Open();
    for (int i = 0; i < q->FieldCount(); ++i) {
        TZField& campo = q->Fields(i);
        // The tick is the one field of an order the user may change. Fields exist only once the
        // query is open, hence the place after Open, and the name is adjusted to the server's
        // spelling because this comparison is case sensitive.
        campo.ReadOnly = campo.FieldName() != AjustaNomeBanco(CampoMarcacao);
    }
    LimpaChaveEscolhida();
    // In single mode the first row counts as chosen at once, so OK works without moving the
    // cursor.
    if (!m_marcacao && !q->IsEmpty())
        m_selecao = QStringList{ChaveLinha()};
    // With no rows the query is closed and the selection stays empty, so btOKClick refuses to
    // accept.
    if (q->IsEmpty()) {
        q->Close();
        MostraMensagem(TextoVazio, Erro, 0);
        return;
    }
    pnDetalhes->hide();
    if (m_marcacao) {
        dm->MontaItens(m_filtro);
        TZQuery* itens = dm->qr_DetPedido;
        itens->Open();
        for (int i = 0; i < itens->FieldCount(); ++i) {
            TZField& campo = itens->Fields(i);
            // Items are fully read-only unless the caller asked for tickable items, and then only
            // the tick can be changed.
            campo.ReadOnly = !m_itensMarcaveis || campo.FieldName() != AjustaNomeBanco(CampoMarcacao);
        }
        for (const char* campo : {"QTDPED", "QTDITE"})
            ConfiguraCampoNumerico(&itens->FieldByName(QString::fromLatin1(campo)), 12, 2, false, 0);
        ConfiguraCampoNumerico(&itens->FieldByName(QStringLiteral("VALCON")), 14, 4, false, 0);
        // The selection was cleared above, so the items start filtered for no order; each later
        // tick filters them again through AtualizaItens.
        dm->FiltraItens(m_selecao);
        gd_Detalhes->SetSelected({QStringLiteral("VIRTUAL\t5\tSel.\tF"), QStringLiteral("CODFIL\t4\tFilial\tT"),
                                  QStringLiteral("NUMPED\t8\tPedido\tT"), QStringLiteral("ORDITE\t4\tItem\tT"),
                                  QStringLiteral("REFPRO\t20\tReferência\tT"), QStringLiteral("REFBAS\t20\tReferência Básica\tT"),
                                  QStringLiteral("DESMAT\t30\tDescrição\tT"), QStringLiteral("ESPMAT\t30\tEspecificação\tT"),
                                  QStringLiteral("ITEDIV\t15\tDivisão\tT"), QStringLiteral("ITESUB\t10\tSubDivisão\tT"),
                                  QStringLiteral("QTDPED\t12\tQtd. Pedida\tT"), QStringLiteral("VALCON\t12\tFator de Conversão\tT"),
                                  QStringLiteral("QTDITE\t12\tQtd. Movimentada\tT"), QStringLiteral("QTDCAN\t12\tQtd. Cancelada\tT")});
        gd_Detalhes->DefineColunaMarca(CampoMarcacao);
        // The four fixed columns are the tick, branch, order and item number, which head the list
        // above.
        gd_Detalhes->SetColunasFixas(4);
        gd_Detalhes->setEnabled(true);
        for (QToolButton* b : {bt_MarcaDet, bt_DesmarcaDet, bt_InverteDet})
            b->setEnabled(true);
    }
    Grade()->setEnabled(true);
    for (QToolButton* b : {bt_Marca, bt_Desmarca, bt_Inverte})
        b->setEnabled(true);
    Grade()->setFocus();
    // Gives the grid a current row when it has none, so keyboard use and the GradeAlterada call
    // below start from a row.
    if (!Grade()->currentIndex().isValid() && Grade()->model() && Grade()->model()->rowCount() > 0)
        Grade()->setCurrentIndex(Grade()->model()->index(0, 0));
    GradeAlterada();
}

void TfrmAchaPed::MontaSql() { dm->MontaPesquisa(m_filtro); }

void TfrmAchaPed::ConfiguraColunas()
{
    QStringList colunas;
    // The tick column comes first and shifts the rest. The three fixed columns are then tick,
    // state and branch; in single mode they are state, branch and number.
    if (m_marcacao)
        colunas << QStringLiteral("VIRTUAL\t5\tSel.\tF");
    colunas << QStringLiteral("FLGEST\t2\t\tT") << QStringLiteral("CODFIL\t4\tFilial\tT")
            << QStringLiteral("NUMPED\t8\tNúmero~do Pedido\tT") << QStringLiteral("PEDFOR\t15\tNº do Pedido ~ do Fornecedor\tT")
            << QStringLiteral("DATPED\t10\tData\tT") << QStringLiteral("DATENT\t10\tEntrega\tT")
            << QStringLiteral("NOMCLI\t44\tFornecedor\tT") << QStringLiteral("ULTNOM\t30\tNome Fantasia\tT")
            << QStringLiteral("APEUSU\t15\tAutorizado Por\tT") << QStringLiteral("SOLICITANTE\t15\tSolicitado Por\tT");
    Grade()->SetSelected(colunas);
    Grade()->SetColunasFixas(3);
    // 'E' delivered 50, 'C' cancelled 9, 'A' open 24, any other state 83.
    Grade()->DefineColunaFigura(AjustaNomeBanco(QStringLiteral("FLGEST")), [](const QVariant& v) {
        // A null state reads as an empty string and so gets the last figure, 83.
        const QString s = v.toString();
        return s == QLatin1String("E") ? 50 : s == QLatin1String("C") ? 9 : s == QLatin1String("A") ? 24 : 83;
    });
}

// Writes the current row as "branch;number", the form LocalizaPedido splits at the first
// semicolon. The query must be open and on a row.
QString TfrmAchaPed::ChaveLinha() const
{
    TZQuery* q = dm->qrDin_Pedido;
    return q->FieldByName(QStringLiteral("CODFIL")).AsString() + QLatin1Char(';') +
           q->FieldByName(QStringLiteral("NUMPED")).AsString();
}

void TfrmAchaPed::LinhaAlterada()
{
    TZQuery* q = dm->qrDin_Pedido;
    if (!q->Active() || q->IsEmpty())
        return;
    // In single mode the selection is simply the current row. In tick mode moving the cursor
    // leaves the ticks alone and only refreshes the items.
    if (!m_marcacao)
        m_selecao = QStringList{ChaveLinha()};
    else
        AtualizaItens();
}

// Limits the items to the ticked orders and shows their panel only if something is ticked and
// items remain. Unticking the last order therefore hides it again.
void TfrmAchaPed::AtualizaItens()
{
    if (!m_marcacao)
        return;
    dm->FiltraItens(m_selecao);
    TZQuery* itens = dm->qr_DetPedido;
    pnDetalhes->setVisible(!m_selecao.isEmpty() && itens->Active() && !itens->IsEmpty());
}

// ------------------------------------------------------------------ ticks

void TfrmAchaPed::MarcaPedidos(int modo)
{
    TZQuery* q = dm->qrDin_Pedido;
    // Outside tick mode nothing may write the selection from here, since it belongs to the current
    // row.
    if (!m_marcacao || !q->Active() || q->IsEmpty())
        return;
    q->CheckBrowseMode();
    q->DisableControls();
    // The walk moves the cursor through all rows; the bookmark brings the user back to the row
    // they were on.
    const TZBookmark marca = q->GetBookmark();
    // Keeps the AfterPost handler out while each row is posted, as the list is built locally.
    m_emLote = true;
    QStringList selecao;
    try {
        for (q->First(); !q->Eof(); q->Next()) {
            TZField& f = q->FieldByName(CampoMarcacao);
            // Mode 1 ticks every row, mode 2 inverts and any other value unticks. Inverting T, F,
            // T gives F, T, F, and the new selection holds just the second order.
            const bool marcada = modo == 1 || (modo == 2 && f.AsString() != QLatin1String("T"));
            q->Edit();
            f.SetAsString(marcada ? QStringLiteral("T") : QStringLiteral("F"));
            q->Post();
            if (marcada)
                selecao << ChaveLinha();
        }
    } catch (...) {
        // If the flag stayed set after a failure, later single ticks would no longer reach the
        // selection. m_selecao keeps its old content here, as it is replaced only after a full
        // walk.
        m_emLote = false;
        q->EnableControls();
        throw;
    }
    m_emLote = false;
    q->GotoBookmark(marca);
    q->EnableControls();
    // Replaced as a whole, in row order, followed by one single refresh of the items.
    m_selecao = selecao;
    AtualizaItens();
}

// Uses the same modes as MarcaPedidos but collects no list: the ticks live in the rows of
// qr_DetPedido, which stays open after OK. That is also why no batch flag is needed.
void TfrmAchaPed::MarcaItens(int modo)
{
    TZQuery* q = dm->qr_DetPedido;
    if (!m_itensMarcaveis || !q->Active() || q->IsEmpty())
        return;
    q->CheckBrowseMode();
    q->DisableControls();
    const TZBookmark marca = q->GetBookmark();
    for (q->First(); !q->Eof(); q->Next()) {
        TZField& f = q->FieldByName(CampoMarcacao);
        const bool marcada = modo == 1 || (modo == 2 && f.AsString() != QLatin1String("T"));
        q->Edit();
        f.SetAsString(marcada ? QStringLiteral("T") : QStringLiteral("F"));
        q->Post();
    }
    q->GotoBookmark(marca);
    q->EnableControls();
}

// ------------------------------------------------------------------ OK and keys

void TfrmAchaPed::btOKClick()
{
    // Covers both modes: no tick set, or a single search that has not found anything. The dialog
    // stays open so the user can go on.
    if (m_selecao.isEmpty()) {
        MostraMensagem(TextoNenhumaEscolha, Erro, 0);
        return;
    }
    accept();
}

void TfrmAchaPed::GradeDuploClique()
{
    TZQuery* q = dm->qrDin_Pedido;
    // In single mode the clicked row becomes the choice. In tick mode a double click acts as OK
    // for the orders already ticked and does not add the row.
    if (!m_marcacao && q->Active() && !q->IsEmpty())
        m_selecao = QStringList{ChaveLinha()};
    btOKClick();
}

bool TfrmAchaPed::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter in the grids moves to the next column.
            for (QObject* o = objeto; o; o = o->parent()) {
                // The key may arrive at a child of the grid, such as its viewport or an editor, so
                // the search climbs through the parents until it meets one of the two grids.
                auto* grade = qobject_cast<TZGrade*>(o);
                if (grade == Grade() || grade == gd_Detalhes) {
                    const QModelIndex i = grade->currentIndex();
                    if (i.isValid() && i.column() + 1 < grade->model()->columnCount())
                        grade->setCurrentIndex(grade->model()->index(i.row(), i.column() + 1));
                    // Swallowed even in the last column, where the cursor stays put, so Enter in a
                    // grid does not reach the base class or the dialog's own Enter handling.
                    return true;
                }
            }
        }
    }
    return TfrmAchaBase::eventFilter(objeto, evento);
}
