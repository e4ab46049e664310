/*
 * Runs the window where a carrier's freight bill is keyed, opened or created, tied to the
 * purchases it carried, apportioned and saved. A key typed or found by the search goes through
 * CarregaFrete, which opens the saved bill or prepares a new one and then sets the controls
 * through HabilitaEdicao. The data live in the datasets of m_dm, and the widgets are bound to them
 * once the first bill has been opened. Typed amounts, the account, the currency and the date set
 * off recalculations of net value, centres and purchase values, and the m_eventos flags keep the
 * program's own writes from setting these off again. GravaFrete posts the open rows, checks a
 * snapshot of the screen, saves, and returns the window to key entry.
 */
#include "ZVFCDFRE.h"
#include "ZVUTransacao.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDFRE.h"
#include "ZVDDOMIN.h"
#include "ZVFLCCOM.h"
#include "ZVFLCFRE.h"
#include "ZVFLCPAR.h"
#include "ZVFParcela.h"
#include "ZVFVisLctos.h"
#include "ZVRtf.h"
#include "ZVUCDComum.h"
#include "ZVUCDFRE.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERDatas.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUFNGERValidacao.h"
#include "ZVUFormat.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QTimer>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ZVRegistro;

// Static initialisation enters the window in the register under the name "frmFrete", so it can be
// created by that name with nothing but a parent. The name is the same as the object name set in
// the constructor.
static TRegistraJanela s_registro("frmFrete", [](QWidget* pai) -> QWidget* { return new TfrmFrete(pai); });

namespace {
// Hook called by GravaFrete after a new bill has been saved, with the window, the profile and the
// total that LeSTFrete filled. It is one variable for the whole program, so a later
// DefineTituloFrete replaces the earlier one. While it is empty the step is passed over and the
// save stands.
TTituloFrete g_titulo;

// Turns the UTF-8 literals of the source into QString, so that accented captions such as "Série"
// come out right. Field names and stored codes go through it as well.
QString N(const char* t) { return QString::fromUtf8(t); }

const QString Aviso = QStringLiteral("Aviso");
const QString Erro = QStringLiteral("Erro");
} // namespace

void DefineTituloFrete(TTituloFrete titulo) { g_titulo = std::move(titulo); }

// MontaTela must run before FormCreate, because FormCreate binds the grids and fills the combos
// that MontaTela creates. The caller may pass its own data module; without one, CriaDmFrete
// supplies it.
TfrmFrete::TfrmFrete(QWidget* pai, TdmFrete* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmFrete())
{
    setObjectName(N("frmFrete"));
    setWindowTitle(N("Registro de Fretes"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(700, 350);
    MontaTela();
    FormCreate();
}

TfrmFrete::~TfrmFrete()
{
    // The data module outlives the window: what the window left unsaved is dropped.
    for (TZQuery* q : {m_dm->CTA, m_dm->qrDin_Compra, m_dm->Transportadora, m_dm->Item, m_dm->Detalhe, m_dm->PagCompra,
                       m_dm->qrCFOP, m_dm->qrDin_CentroDeCusto, m_dm->qrDin_CTR, m_dm->qrDin_TabTemp, m_dm->qrDin_TabTemp2}) {
        // The steps go from the inside out: the row being edited is cancelled, then the cached
        // changes are dropped, then the dataset is closed. In this way neither an open row nor a
        // cached change is left behind in the module. Datasets that were not opened are passed
        // over.
        if (q->Active()) {
            if (q->State() != TZDataSetState::dsBrowse)
                q->Cancel();
            if (q->CachedUpdates)
                q->CancelUpdates();
            q->Close();
        }
    }
}

// ---- the screen

void TfrmFrete::MontaTela()
{
    // Widgets are created first and wired afterwards: the tags, connections and event filters at
    // the end use controls that the four page builders have filled in. A new control has to be
    // created before that last part, or a null or unset pointer would be wired.
    auto* raiz = new QVBoxLayout(this);
    // Key strip.
    auto* chaves = new QHBoxLayout;
    chaves->addWidget(new QLabel(N("Transportadora:"), this));
    EditFilial = Combo(this, "EditFilial");
    chaves->addWidget(EditFilial);
    EditCodigo = Edicao(this, "EditCodigo");
    EditCodigo->setMaxLength(6);
    chaves->addWidget(EditCodigo);
    btCodigo = Botao(this, "btCodigo", N("..."));
    // The button takes no focus, so clicking it does not make the code field lose focus. Otherwise
    // EditCodigoExit would validate the half-typed code, and perhaps open its own search, before
    // the click was handled.
    btCodigo->setFocusPolicy(Qt::NoFocus);
    chaves->addWidget(btCodigo);
    chaves->addWidget(new QLabel(N("Série:"), this));
    edNroSerie = Edicao(this, "edNroSerie");
    edNroSerie->setMaxLength(2);
    chaves->addWidget(edNroSerie);
    chaves->addWidget(new QLabel(N("Subsérie:"), this));
    edSubserie = Edicao(this, "edSubserie");
    edSubserie->setMaxLength(3);
    // Blanks are allowed besides digits because edSubserieExit writes the text back padded on the
    // left. With digits only, a padded value such as "  1" would no longer satisfy the validator
    // when the user came back to correct it. The number field below follows the same rule with
    // nine places.
    edSubserie->setValidator(new QRegularExpressionValidator(QRegularExpression(N("[0-9 ]{0,3}")), edSubserie));
    chaves->addWidget(edSubserie);
    chaves->addWidget(new QLabel(N("Nº Conhecimento:"), this));
    edNroNota = Edicao(this, "edNroNota");
    edNroNota->setMaxLength(9);
    edNroNota->setValidator(new QRegularExpressionValidator(QRegularExpression(N("[0-9 ]{0,9}")), edNroNota));
    chaves->addWidget(edNroNota);
    lbFatura = new QLabel(N("Registro vinculado a fatura: "), this);
    lbFatNumNot = new QLabel(this);
    lbFatNumNot->setObjectName(N("lbFatNumNot"));
    chaves->addWidget(lbFatura);
    chaves->addWidget(lbFatNumNot);
    lbFatura->setVisible(false);
    lbFatNumNot->setVisible(false);
    chaves->addStretch();
    btFinanceiro = Botao(this, "btFinanceiro", N("Financeiro"));
    btBusca = Botao(this, "btBusca", N("&Busca"), N("Buscar por ordem alfabética. Via teclado use F4."));
    btDesfaz = Botao(this, "btDesfaz", N("&Desfaz"), N("Cancelar edição do registro. Via teclado use Esc."));
    BtDesativa = Botao(this, "BtDesativa", N("D&esativa"), N("Desativar a compra. Via teclado use F6."));
    btOK = Botao(this, "btOK", N("O&K"), N("Gravar o registro. Via teclado use F12."));
    for (QToolButton* b : {btFinanceiro, btBusca, btDesfaz, BtDesativa, btOK})
        chaves->addWidget(b);
    raiz->addLayout(chaves);

    // Partner strip.
    pnParceiro = new QWidget(this);
    pnParceiro->setObjectName(N("pnParceiro"));
    auto* parceiro = new QHBoxLayout(pnParceiro);
    imgParceiro = new QLabel(pnParceiro);
    parceiro->addWidget(imgParceiro);
    auto* nomes = new QFormLayout;
    DBNOMCLI = Edicao(pnParceiro, "DBNOMCLI");
    DBULTNOM = Edicao(pnParceiro, "DBULTNOM");
    DBNOMCLI->setReadOnly(true);
    DBULTNOM->setReadOnly(true);
    cbEndereco = Combo(pnParceiro, "cbEndereco");
    nomes->addRow(N("Razão Social:"), DBNOMCLI);
    nomes->addRow(N("Nome Fantasia:"), DBULTNOM);
    nomes->addRow(N("Endereço:"), cbEndereco);
    parceiro->addLayout(nomes, 1);
    imgEstado = new QLabel(pnParceiro);
    imgEstado->setObjectName(N("imgEstado"));
    parceiro->addWidget(imgEstado);
    ckSemCompromisso = new QGroupBox(pnParceiro);
    ckSemCompromisso->setObjectName(N("ckSemCompromisso"));
    auto* tipo = new QVBoxLayout(ckSemCompromisso);
    rbConhecimento = new QRadioButton(N("Conhecimento"), ckSemCompromisso);
    rbConhecimentoFatura = new QRadioButton(N("Conhecimento Fatura"), ckSemCompromisso);
    tipo->addWidget(rbConhecimento);
    tipo->addWidget(rbConhecimentoFatura);
    // Checked before the toggled signal is connected further down. ckSemCompromissoClick reaches
    // into the tab pages and the instalment grid, which do not exist yet at this point.
    rbConhecimentoFatura->setChecked(true);
    rgRateio = new QGroupBox(pnParceiro);
    rgRateio->setObjectName(N("rgRateio"));
    auto* rateio = new QVBoxLayout(rgRateio);
    rbPeso = new QRadioButton(N("Rateio p/ Peso"), rgRateio);
    rbValor = new QRadioButton(N("Rateio p/ Valor"), rgRateio);
    rateio->addWidget(rbPeso);
    rateio->addWidget(rbValor);
    rbValor->setChecked(true);
    parceiro->addWidget(ckSemCompromisso);
    parceiro->addWidget(rgRateio);
    raiz->addWidget(pnParceiro);

    // Body.
    Fichario = new QTabWidget(this);
    Fichario->setObjectName(N("Fichario"));
    // The order of the pages matters: other methods address the instalments as index 1
    // (ckSemCompromissoClick, PageControlChange, btDesfazClick, GravaFrete) and return to index 0
    // after an undo or a save. Inserting a page before them means changing those indexes.
    Fichario->addTab(MontaGeral(), N("&1 - Geral"));
    Fichario->addTab(MontaParcelas(), N("&2 - Parcelamentos"));
    Fichario->addTab(MontaCompras(), N("&3 - Compras"));
    Fichario->addTab(MontaRateios(), N("&4 - Rateios"));
    auto* obs = new QWidget(Fichario);
    m_abaObservacoes = obs;
    auto* lo = new QVBoxLayout(obs);
    auto* gFat = new QGroupBox(N("&9 - Fatura"), obs);
    auto* gFre = new QGroupBox(N("1&0 - Frete"), obs);
    DBOBSFAT = new TZRichEdit(gFat);
    DBOBSFAT->setObjectName(N("DBOBSFAT"));
    DBOBSERV = new TZRichEdit(gFre);
    DBOBSERV->setObjectName(N("DBOBSERV"));
    (new QVBoxLayout(gFat))->addWidget(DBOBSFAT);
    (new QVBoxLayout(gFre))->addWidget(DBOBSERV);
    lo->addWidget(gFat);
    lo->addWidget(gFre, 1);
    m_grupoFatura = gFat;
    Fichario->addTab(obs, N("&5 - Observações"));
    // The halves follow the pages' own sizes: a page not shown is laid out when it is shown.
    // A fixed half must not become the page's minimum (the window could not shrink back): the
    // pages keep a minimum of their own.
    for (QWidget* aba : {m_abaRateios, m_abaObservacoes}) {
        aba->installEventFilter(this);
        aba->setMinimumSize(1, 1);
    }
    raiz->addWidget(Fichario, 1);

    // The controls that stay writable on a saved bill.
    for (QWidget* w : std::initializer_list<QWidget*>{DBCODSET, cbConta, DBESPDOC, DBUFNOTA, DBTIPFRE, DBNATFRE, DBCHAVEA,
                                                      DBVLTXJU, DBVLTXMU, DBINCOJU, DBINTPJU, DBMOEJUR, DBINTPMU, lkContaCentro,
                                                      DBVLRLIQ})
        Tag(w, 1);

    // The search, undo and save slots are called directly, while most of the other actions go
    // through Protegido. btBuscaClick catches the exceptions of opening a bill, and GravaFrete
    // those of the save, so each can put the window back in a usable state.
    connect(btBusca, &QToolButton::clicked, this, [this] { btBuscaClick(); });
    connect(btDesfaz, &QToolButton::clicked, this, [this] { btDesfazClick(); });
    connect(btOK, &QToolButton::clicked, this, [this] { btOKClick(); });
    connect(BtDesativa, &QToolButton::clicked, this, [this] { Protegido([this] { BtDesativaClick(); }); });
    connect(btCodigo, &QToolButton::clicked, this, [this] { ValidaTransportadora(QString(), QString()); });
    SerieEmMaiusculas(edNroSerie);
    // QComboBox opens its own list on F4, so with the focus in the branch combo the key would not
    // reach keyPressEvent. The combo is therefore given the search directly.
    F4BuscaNosCombos({EditFilial}, btBusca, [this] { btBuscaClick(); });
    // One connection serves both radio buttons: they exclude each other inside the group box, so
    // any change of kind toggles this one. The signal comes from setChecked in the program too,
    // but not when the state stays the same, which is why CarregaFrete also calls the handler
    // itself.
    connect(rbConhecimento, &QRadioButton::toggled, this, [this] { ckSemCompromissoClick(); });
    // The activated signal comes only from a choice made by the user. Setting the index in the
    // program, as MostraConta does while a bill is loaded, does not rewrite the account or rebuild
    // the cost centres.
    connect(cbConta, QOverload<int>::of(&QComboBox::activated), this, [this] { Protegido([this] { cbContaChange(); }); });
    connect(btInsereItens, &QToolButton::clicked, this, [this] { btInsereItensClick(); });
    connect(btApagaItens, &QToolButton::clicked, this, [this] { btApagaItensClick(); });
    connect(btInsereParcela, &QToolButton::clicked, this, [this] { Protegido([this] { btInsereParcCompraClick(); }); });
    connect(btApagaParcela, &QToolButton::clicked, this, [this] { Protegido([this] { btApagaParcCompraClick(); }); });
    connect(btParcelar, &QToolButton::clicked, this, [this] { Protegido([this] { btCondCompraClick(); }); });
    connect(btFinanceiro, &QToolButton::clicked, this, [this] { Protegido([this] { btnFinanceiroClick(); }); });
    connect(Fichario, &QTabWidget::currentChanged, this, [this] { Protegido([this] { PageControlChange(); }); });
    connect(cbEndereco, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { Protegido([this, i] { ed_EndForChange(i); }); });
    for (QComboBox* c : {DBCODCFO, DBSITPIS, DBSITCOF})
        connect(c, QOverload<int>::of(&QComboBox::activated), this, [this] { Protegido([this] { HabilitaNATBCC(); }); });
    // The credit base's enabled state is the window's rule, not the binding's.
    DBNATBCC->setProperty("HabilitacaoDaJanela", true);
    // Both helpers accept a dataset that is closed, since the apportionment buttons can be wired
    // to datasets whose opening failed in FormCreate. Deleting also needs a row to delete.
    auto insere = [](TZQuery* q) {
        if (q->Active())
            q->Append();
    };
    auto apaga = [](TZQuery* q) {
        if (q->Active() && !q->IsEmpty())
            q->Delete();
    };
    connect(btInsereCusto, &QToolButton::clicked, this, [=, this] { insere(m_dm->qrDin_CentroDeCusto); });
    connect(btApagaCusto, &QToolButton::clicked, this, [=, this] {
        // After a deletion only the footer is summed again. The remaining rows keep their
        // percentages and values: removing a 40 % row from 40 and 60 leaves 60 in the footer, and
        // the user decides how to spread the rest.
        apaga(m_dm->qrDin_CentroDeCusto);
        CentroUpdateFooter(GridCentroCusto, m_dm->qrDin_CentroDeCusto);
    });
    connect(btInsereCTR, &QToolButton::clicked, this, [=, this] { insere(m_dm->qrDin_CTR); });
    connect(btApagaCTR, &QToolButton::clicked, this, [=, this] {
        apaga(m_dm->qrDin_CTR);
        CentroUpdateFooter(GridCTR, m_dm->qrDin_CTR);
    });
    // Exits of the key fields (focus leaving them, as Tab or a click does).
    for (QWidget* w : std::initializer_list<QWidget*>{EditCodigo, edSubserie, edNroNota})
        w->installEventFilter(this);
    // Enter and exit handlers of the body's fields (installed before the fields are bound,
    // so that on leaving a field the binding has written its value when they run).
    for (QWidget* w : std::initializer_list<QWidget*>{DBVLRTOT, DBOUTTAX, DBDESCON, DBVLTXJU, DBVLTXMU, DBBASFRE, DBPERFRE,
                                                      DBDATCMP, DBDATOPE, GridCentroCusto, GridCTR})
        w->installEventFilter(this);
}

// Builds the first page: totals and classification on the left, fiscal data and the other fields
// beside them. The controls are stored in the members and are still without fields; Vincula binds
// them when the first bill is opened. The combos whose lists come from domains are filled in
// PreencheCombos.
QWidget* TfrmFrete::MontaGeral()
{
    auto* p = new QWidget(Fichario);
    auto* g = new QGridLayout(p);
    gbTotais = new QGroupBox(N("Totais do Frete"), p);
    auto* ft = new QFormLayout(gbTotais);
    DBVLRTOT = Edicao(gbTotais, "DBVLRTOT");
    DBOUTTAX = Edicao(gbTotais, "DBOUTTAX");
    DBDESCON = Edicao(gbTotais, "DBDESCON");
    DBVLRLIQ = Edicao(gbTotais, "DBVLRLIQ");
    DBVLRLIQ->setReadOnly(true);
    // Computed, never typed: Tab and Enter pass it by.
    DBVLRLIQ->setFocusPolicy(Qt::NoFocus);
    DBCODMOE = Combo(gbTotais, "DBCODMOE");
    ft->addRow(N("Valor do Frete"), DBVLRTOT);
    ft->addRow(N("Valor Seguro"), DBOUTTAX);
    ft->addRow(N("Desc/Acrés."), DBDESCON);
    ft->addRow(N("Valor Líquido"), DBVLRLIQ);
    ft->addRow(N("Moeda"), DBCODMOE);

    gbClassificacao = new QGroupBox(N("Classificação"), p);
    auto* fc = new QFormLayout(gbClassificacao);
    DBCODSET = Combo(gbClassificacao, "DBCODSET");
    cbConta = Combo(gbClassificacao, "cbConta");
    fc->addRow(N("Setor"), DBCODSET);
    fc->addRow(N("Conta"), cbConta);

    gbFiscais = new QGroupBox(N("Dados Fiscais"), p);
    auto* ff = new QFormLayout(gbFiscais);
    DBUFNOTA = Combo(gbFiscais, "DBUFNOTA");
    DBESPDOC = Edicao(gbFiscais, "DBESPDOC");
    DBESPDOC->setMaxLength(10);
    DBCODCFO = Combo(gbFiscais, "DBCODCFO");
    DBDATCMP = Data(gbFiscais, "DBDATCMP");
    DBTIPFRE = Combo(gbFiscais, "DBTIPFRE");
    DBCODTRI = Combo(gbFiscais, "DBCODTRI");
    DBNATFRE = Combo(gbFiscais, "DBNATFRE");
    DBSITPIS = Combo(gbFiscais, "DBSITPIS");
    DBSITCOF = Combo(gbFiscais, "DBSITCOF");
    auto* gBcc = new QGroupBox(N("Base de Cálculo de Crédito de PIS/Cofins"), gbFiscais);
    DBNATBCC = Combo(gBcc, "DBNATBCC");
    (new QVBoxLayout(gBcc))->addWidget(DBNATBCC);
    ff->addRow(N("Unid. Federativa"), DBUFNOTA);
    ff->addRow(N("Espécie Doc."), DBESPDOC);
    ff->addRow(N("CFOP da Entrada"), DBCODCFO);
    ff->addRow(N("Data de Emissão"), DBDATCMP);
    ff->addRow(N("Tipo de Frete"), DBTIPFRE);
    ff->addRow(N("CST"), DBCODTRI);
    ff->addRow(N("Natureza"), DBNATFRE);
    ff->addRow(N("CST de PIS"), DBSITPIS);
    ff->addRow(N("CST de COFINS"), DBSITCOF);
    ff->addRow(gBcc);

    gbOutros = new QGroupBox(N("Outros"), p);
    auto* fo = new QFormLayout(gbOutros);
    DBDATOPE = Data(gbOutros, "DBDATOPE");
    DBPERFRE = Edicao(gbOutros, "DBPERFRE");
    DBTIPTRP = Combo(gbOutros, "DBTIPTRP");
    DBBASFRE = Edicao(gbOutros, "DBBASFRE");
    DBICMFRE = Edicao(gbOutros, "DBICMFRE");
    DBOUTICM = Edicao(gbOutros, "DBOUTICM");
    DBISEICM = Edicao(gbOutros, "DBISEICM");
    auto* gNfe = new QGroupBox(N("NFe"), gbOutros);
    DBCHAVEA = Edicao(gNfe, "DBCHAVEA");
    // An NF-e access key has 44 digits, so the field takes no more than that.
    DBCHAVEA->setMaxLength(44);
    auto* fn = new QFormLayout(gNfe);
    fn->addRow(N("Chave"), DBCHAVEA);
    fo->addRow(N("Data Operação"), DBDATOPE);
    fo->addRow(N("Alíquota ICMS"), DBPERFRE);
    fo->addRow(N("Tipo Transporte"), DBTIPTRP);
    fo->addRow(N("Base de Cálculo"), DBBASFRE);
    fo->addRow(N("Valor do ICMS"), DBICMFRE);
    fo->addRow(N("Outros ICMS"), DBOUTICM);
    fo->addRow(N("Isento ICMS"), DBISEICM);
    fo->addRow(gNfe);

    g->addWidget(gbTotais, 0, 0);
    g->addWidget(gbClassificacao, 1, 0);
    g->addWidget(gbFiscais, 0, 1, 2, 1);
    g->addWidget(gbOutros, 0, 2, 2, 1);

    // Texts and codes are parallel lists, matched by position. The codes are what the bill stores,
    // and they need not follow the position: the fourth text, "Sem cobrança de frete", is stored
    // as 9 and not as 3. Adding an item means adding to both lists at the same place.
    Itens(DBTIPFRE, {N("Por conta de terceiros"), N("Por conta do emitente"), N("Por conta do destinatário"), N("Sem cobrança de frete")},
          {N("0"), N("1"), N("2"), N("9")});
    Itens(DBTIPTRP, {N("Rodoviário"), N("Aquaviário"), N("Aéreo"), N("Ferroviário")}, {N("0"), N("1"), N("2"), N("3")});
    return p;
}

// Builds the instalments page with its grid and, below it, the interest and fine fields. The fixed
// lists are filled here so that the codes already exist when Vincula binds the combos.
QWidget* TfrmFrete::MontaParcelas()
{
    auto* p = new QWidget(Fichario);
    auto* lo = new QVBoxLayout(p);
    auto* gp = new QGroupBox(N("&5 - Parcelamento"), p);
    auto* lp = new QVBoxLayout(gp);
    auto* barra = new QHBoxLayout;
    btInsereParcela = Botao(gp, "btInsereParcela", N("Inclui"), N("Incluir parcela"));
    btApagaParcela = Botao(gp, "btApagaParcela", N("Exclui"), N("Excluir parcela"));
    btParcelar = Botao(gp, "btParcelar", N("Parcelar"), N("Sugerir o nº de pagamentos"));
    barra->addWidget(btInsereParcela);
    barra->addWidget(btApagaParcela);
    barra->addWidget(btParcelar);
    barra->addStretch();
    lp->addLayout(barra);
    GridParcelas = new TZGrade(gp);
    GridParcelas->setObjectName(N("GridParcelas"));
    // Each entry gives field, width, title and a last mark, separated by tabs. The mark is F on
    // the cells the user fills and T on the others: the due date and the amount are typed, while
    // the number is given by NumeraParcelas.
    GridParcelas->SetSelected({N("NUMPAR\t4\tNº\tT"), N("DATVEN\t12\tVencimento\tF"), N("VLRPAR\t14\tValor a Pagar\tF")});
    TZEditorColuna data;
    data.tipo = TZEditorColuna::ecData;
    GridParcelas->DefineEditorColuna(N("DATVEN"), data);
    GridParcelas->DefineRodape(N("VLRPAR"), rfTexto);
    // The insert button's enabled state tells whether the instalments may be changed, so there is
    // no separate flag to keep in step. HabilitaEdicao enables it for a new bill only; the grid
    // then shows the two typed columns highlighted, and otherwise it is grey all over.
    GridParcelas->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        if (!btInsereParcela->isEnabled()) {
            a.fundo = QApplication::palette().color(QPalette::Button);
        } else if (campo.compare(N("DATVEN"), Qt::CaseInsensitive) == 0 || campo.compare(N("VLRPAR"), Qt::CaseInsensitive) == 0) {
            a.fundo = CorInfo;
            a.texto = Qt::black;
        }
    };
    lp->addWidget(GridParcelas);
    lo->addWidget(gp, 1);
    // This call creates the six interest and fine controls and hands them back through its
    // arguments. It has to come before the Itens calls below, which fill three of them.
    lo->addLayout(MontaJurosMulta(p, DBVLTXJU, DBINCOJU, DBINTPJU, DBMOEJUR, DBINTPMU, DBVLTXMU));
    // The codes mix two families: letters for a rate per period (A, D, M) and digits for
    // correction by one of four currencies, with 0 for no correction. NovoDocumento starts a bill
    // with INCOJU "0", INTPJU "S" and INTPMU "$", so these codes must stay in the lists for a new
    // bill to show its defaults.
    Itens(DBINCOJU, {N("0 - SEM CORREÇÃO"), N("Anual"), N("Diária"), N("Mensal"), N("MOEDA 1"), N("MOEDA 2"), N("MOEDA 3"), N("MOEDA 4")},
          {N("0"), N("A"), N("D"), N("M"), N("1"), N("2"), N("3"), N("4")});
    Itens(DBINTPJU, {N("% Juros Simples"), N("% Juros Compostos"), N("Juros em Valor Fixo")}, {N("S"), N("C"), N("F")});
    Itens(DBINTPMU, {N("Percentual (%)"), N("Valor Fixo ($)"), N("Perc. Corrigido"), N("Valor Corrigido")},
          {N("%"), N("$"), N("#"), N("@")});
    return p;
}

// Builds the purchases page. Rows come in through the button in the identification cell
// (DBVIRTUALCustomDlg), and what the grid shows of a purchase is copied from its record by
// AdicionaCompra.
QWidget* TfrmFrete::MontaCompras()
{
    auto* p = new QWidget(Fichario);
    auto* lo = new QVBoxLayout(p);
    auto* g = new QGroupBox(N("&6 - Compras"), p);
    auto* lg = new QVBoxLayout(g);
    auto* barra = new QHBoxLayout;
    btInsereItens = Botao(g, "btInsereItens", N("Inclui"), N("Incluir compra"));
    btApagaItens = Botao(g, "btApagaItens", N("Exclui"), N("Excluir compra"));
    barra->addWidget(btInsereItens);
    barra->addWidget(btApagaItens);
    barra->addStretch();
    lg->addLayout(barra);
    GridItens = new TZGrade(g);
    GridItens->setObjectName(N("GridItens"));
    // The grid may not insert or delete rows by its own keys. The purchase fields are kept
    // protected, and btApagaItensClick has to lift that protection, delete, protect again and
    // recompute the total, which a deletion made inside the grid would bypass.
    GridItens->AllowInsert = false;
    GridItens->AllowDelete = false;
    GridItens->SetSelected({N("FLGEST\t3\t \tT"), N("VIRTUAL\t18\tIdentificação\tF"), N("VLRCOR\t14\tValor~Corrigido\tT"),
                            N("DATCMP\t10\tCompra\tT"), N("DESMOE\t12\tMoeda~Original\tT"), N("VLRLIQ\t14\tValor~Original\tT"),
                            N("CODIGO\t12\tCodigo~Fornecedor\tT"), N("NOMCLI\t30\tFornecedor\tT"), N("ULTNOM\t20\tNome Fantasia\tT")});
    TZEditorColuna busca;
    busca.tipo = TZEditorColuna::ecReticencias;
    busca.aoClicar = [this](TZGrade&) { DBVIRTUALCustomDlg(); };
    GridItens->DefineEditorColuna(N("VIRTUAL"), busca);
    // Purchases enter only through the dialog: the cell's text takes no typing (its editor
    // is made read-only as it is polished, before it can take a key).
    DocumentosSoPelaBusca(GridItens);
    FiguraSituacaoDocumentos(GridItens);
    GridItens->DefineRodape(N("VLRCOR"), rfTexto);
    GridItens->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        // As in the instalment grid, a button tells whether the list can change: CarregaFrete
        // enables it for a new bill only. The identification is highlighted as the one cell to act
        // on, and FLGEST is left out of the colouring because it shows the situation figure.
        const bool alteravel = btInsereItens->isEnabled();
        if (!alteravel) {
            a.fundo = QApplication::palette().color(QPalette::Button);
        } else if (campo.compare(N("VIRTUAL"), Qt::CaseInsensitive) == 0) {
            a.fundo = CorInfo;
            a.texto = Qt::black;
        } else if (campo.compare(N("FLGEST"), Qt::CaseInsensitive) != 0) {
            a.fundo = QApplication::palette().color(QPalette::Button);
            a.texto = Qt::black;
        }
    };
    lg->addWidget(GridItens);
    lo->addWidget(g);
    return p;
}

// Builds the two apportionment grids with one lambda, since they differ only in titles, names and
// columns. Both use the same field names for percentage (VIRTUAL) and value (VLRRAT), which lets
// CentroFieldChanged, CentroUpdateFooter and CalculaPercentuaisCentros serve either of them.
QWidget* TfrmFrete::MontaRateios()
{
    auto* p = new QWidget(Fichario);
    m_abaRateios = p;
    auto* lo = new QHBoxLayout(p);
    QGroupBox* ultimo = nullptr;
    // Creates a group with its buttons and grid. The grid is the return value, the buttons come
    // back through the references, and the group itself through "ultimo". The buttons are named
    // after the grid: "GridCTR" gives "btIncluiGridCTR" and "btExcluiGridCTR".
    auto grade = [&](const char* titulo, const char* nome, QToolButton*& inclui, QToolButton*& exclui, const QStringList& colunas,
                     QWidget* extra) {
        auto* g = new QGroupBox(N(titulo), p);
        auto* lg = new QVBoxLayout(g);
        auto* barra = new QHBoxLayout;
        inclui = Botao(g, (QByteArray("btInclui") + nome).constData(), N("Inclui"));
        exclui = Botao(g, (QByteArray("btExclui") + nome).constData(), N("Exclui"));
        barra->addWidget(inclui);
        barra->addWidget(exclui);
        if (extra)
            barra->addWidget(extra, 1);
        barra->addStretch();
        lg->addLayout(barra);
        auto* grid = new TZGrade(g);
        grid->setObjectName(N(nome));
        grid->SetSelected(colunas);
        lg->addWidget(grid);
        lo->addWidget(g);
        ultimo = g;
        // Code, percentage and value are the cells typed.
        grid->OnCalcCellColors = [](TZGrade&, const QString&, TZAparenciaCelula& a) {
            a.fundo = CorInfo;
            a.texto = Qt::black;
        };
        grid->DefineRodape(N("VIRTUAL"), rfTexto);
        grid->DefineRodape(N("VLRRAT"), rfTexto);
        return grid;
    };
    GridCTR = grade("&7 - Unidade de Negócios", "GridCTR", btInsereCTR, btApagaCTR,
                    {N("CODCTR\t10\tCentro\tF"), N("VIRTUAL\t8\tPercentual\tF"), N("VLRRAT\t12\tRateio\tF")}, nullptr);
    // Must be read before the second call of the lambda, which overwrites "ultimo" with the
    // cost-centre group. AjustaMetades sets the width of this one.
    m_grupoCTR = ultimo;
    // Created ahead of its grid because it is passed in as the extra widget of the button bar. The
    // layout then moves it from the page into the group.
    lkContaCentro = Combo(p, "lkContaCentro");
    GridCentroCusto = grade("&8 - Centro de Custo", "GridCentroCusto", btInsereCusto, btApagaCusto,
                            {N("CODCUS\t10\tCentro de Custo\tF"), N("VIRTUAL\t8\tPercentual\tF"), N("VLRRAT\t12\tValor\tF")},
                            lkContaCentro);
    return p;
}

// ---- creation and showing

void TfrmFrete::FormCreate()
{
    // Opens the lists and binds the grids in one block, so the first failure ends the opening, is
    // shown, and asks for the window to be closed. Execution goes on below the block even then,
    // which is why the account loop asks whether the dataset is active.
    try {
        m_dm->qrCFOP->Close();
        m_dm->qrCFOP->Open();
        m_dm->CTA->Close();
        m_dm->CTA->Open();
        m_dm->AbreTransportadora(QString(), QString());
        m_dm->AbreCentroCustos();
        m_dm->AbreCentroDeReceitas();
        GridCentroCusto->SetDataSet(m_dm->qrDin_CentroDeCusto);
        GridCTR->SetDataSet(m_dm->qrDin_CTR);
        GridItens->SetDataSet(m_dm->Item);
        GridParcelas->SetDataSet(m_dm->PagCompra);
        // Cells typed: the instalments renumbered, values and percentages kept in step.
        connect(GridParcelas->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int) {
            // NumeraParcelas writes to the instalments too, and ParcelaDocumento creates whole
            // rows. The flag lets those routines switch this handler off, so that their own writes
            // do not start another renumbering.
            if (m_eventosParcelas)
                Protegido([this] { NumeraParcelas(); });
        });
        connect(GridCentroCusto->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int campo) {
            Protegido([this, campo] {
                // The model reports the column as a field index, while CentroFieldChanged decides
                // by name whether values or percentages were typed; the index is translated here.
                CentroFieldChanged(GridCentroCusto, m_dm->qrDin_CentroDeCusto, m_dm->qrDin_CentroDeCusto->Fields(campo).FieldName());
            });
        });
        connect(GridCTR->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int campo) {
            Protegido([this, campo] { CentroFieldChanged(GridCTR, m_dm->qrDin_CTR, m_dm->qrDin_CTR->Fields(campo).FieldName()); });
        });
    } catch (const Exception& e) {
        MostraErroOriginal(N("Falha na abertura da tabela."), e.Message());
        FechaForm(this);
    }
    PreencheCfops(DBCODCFO, m_dm->qrCFOP);
    // Both combos list the same accounts, with the key packed in the item data as branch, sequence
    // and type joined by "|", for instance "001|15|X". MostraConta builds the same string to find
    // the item, and cbContaChange and SrcCompraDataChange split it again, so the order of the
    // three parts must be the same in all of them.
    for (QComboBox* c : {cbConta, lkContaCentro}) {
        const QSignalBlocker b(c);
        c->clear();
        for (TZQuery* q = m_dm->CTA; q->Active() && !q->Eof(); q->Next())
            c->addItem(q->FieldByName(N("TITCTA")).AsString(),
                       q->FieldByName(N("CODFIL")).AsString() + QLatin1Char('|') + q->FieldByName(N("SEQUEN")).AsString() +
                           QLatin1Char('|') + q->FieldByName(N("TIPCTA")).AsString());
        // The first loop leaves the cursor at the end. Without going back to the first record, the
        // second combo would find the end at once and stay empty.
        if (m_dm->CTA->Active())
            m_dm->CTA->First();
        // Adding the first item to an empty combo makes it the current one. It is unselected here
        // because SrcCompraDataChange takes any index from 0 up as an account chosen by the user
        // and writes it to the bill.
        c->setCurrentIndex(-1);
    }
    HabilitaEdicao(false, false);
    btFinanceiro->setEnabled(false);
}

void TfrmFrete::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A show event also arrives when a hidden window is shown again. Running FormShow then would
    // refill the combos and set the branch back to the current one in the middle of an entry, so
    // it runs at the first showing only.
    if (!m_mostrada) {
        m_mostrada = true;
        FormShow();
    }
    imgParceiro->setVisible(false);
}

void TfrmFrete::FormShow()
{
    m_dm->AbreConfiguracao();
    PreencheCombos();
    LeTipoRateio();
}

// Fills the combos whose lists are domains, before a bill can be opened. NovoDocumento searches
// the PIS and COFINS lists for a default and EnderecosPadrao searches the state list, so a bill
// loaded before this would get neither.
void TfrmFrete::PreencheCombos()
{
    PreencheDominio(EditFilial, 31);
    PreencheDominio(DBCODMOE, 21);
    PreencheDominio(DBMOEJUR, 21);
    PreencheDominio(DBCODSET, 24);
    PreencheDominio(DBUFNOTA, 53);
    PreencheDominio(DBCODTRI, 102);
    PreencheDominio(DBNATFRE, 122);
    PreencheDominio(DBSITPIS, 117);
    PreencheDominio(DBSITCOF, 118);
    PreencheDominio(DBNATBCC, 121);
    // A branch missing from the list gives index -1 and leaves the combo blank, so the user has to
    // choose one.
    const int i = EditFilial->findData(FilialAtual);
    EditFilial->setCurrentIndex(i);
}

// Takes the apportionment method kept by the data module. Any answer other than "P" or "V" leaves
// the choice made in MontaTela, by value.
void TfrmFrete::LeTipoRateio()
{
    const QString tipo = m_dm->LeTipoRateio();
    if (tipo == QLatin1String("P"))
        rbPeso->setChecked(true);
    else if (tipo == QLatin1String("V"))
        rbValor->setChecked(true);
}

// The bill's controls bound to its fields (once the bill's dataset has its fields).
void TfrmFrete::Vincula()
{
    // Called by CarregaFrete the first time a bill is opened, because the fields exist only after
    // the dataset has been opened. The OnChange set here on DATOPE doubles as the mark that the
    // binding is done. A control added to the screen needs its pair in one of the two tables, or
    // what is typed in it does not reach the bill.
    TZQuery* c = m_dm->qrDin_Compra;
    const std::pair<QWidget*, const char*> campos[] = {
        {DBVLRTOT, "VLRTOT"}, {DBOUTTAX, "OUTTAX"}, {DBDESCON, "DESCON"}, {DBVLRLIQ, "VLRLIQ"}, {DBESPDOC, "ESPDOC"},
        {DBCHAVEA, "CHAVEA"}, {DBDATCMP, "DATCMP"}, {DBDATOPE, "DATOPE"}, {DBPERFRE, "PERFRE"}, {DBBASFRE, "BASFRE"},
        {DBICMFRE, "ICMFRE"}, {DBOUTICM, "OUTICM"}, {DBISEICM, "ISEICM"}, {DBVLTXJU, "VLTXJU"}, {DBVLTXMU, "VLTXMU"},
        {DBOBSFAT, "OBSFAT"}, {DBOBSERV, "OBSERV"}};
    for (const auto& [w, campo] : campos)
        VinculaCampo(w, c, N(campo));
    const std::pair<QComboBox*, const char*> combos[] = {
        {DBCODMOE, "CODMOE"}, {DBMOEJUR, "MOEJUR"}, {DBCODSET, "CODSET"}, {DBUFNOTA, "UFNOTA"}, {DBCODCFO, "CODCFO"},
        {DBTIPFRE, "TIPFRE"}, {DBCODTRI, "CODTRI"}, {DBNATFRE, "NATFRE"}, {DBSITPIS, "SITPIS"}, {DBSITCOF, "SITCOF"},
        {DBNATBCC, "NATBCC"}, {DBTIPTRP, "TIPTRP"}, {DBINCOJU, "INCOJU"}, {DBINTPJU, "INTPJU"}, {DBINTPMU, "INTPMU"}};
    // Each item keeps its code, which the defaults and the address's state look up.
    for (const auto& [combo, campo] : combos)
        VinculaCombo(combo, c, N(campo));
    // Corrected purchase values follow the operation date and the currency.
    for (const char* campo : {"DATOPE", "CODMOE"})
        c->FieldByName(N(campo)).OnChange = [this](TZField&) {
            // The flag is down while a bill is being loaded or given its defaults, when date and
            // currency are written before the purchases are ready. With no purchases listed there
            // is nothing to convert.
            if (m_eventosDocumento && m_dm->Item->Active() && !m_dm->Item->IsEmpty())
                AtualizaValoresCorrigidos();
        };
}

// ---- states

void TfrmFrete::HabilitaEdicao(bool editando, bool novo)
{
    // Puts the window in one of its states. (false, false) is key entry, (true, true) a new bill
    // and (true, false) a saved one; a saved bill with FLGEST "D" is for viewing, with all pages
    // disabled. The situation is read from the dataset, so the bill has to be loaded before the
    // call.
    TZQuery* doc = m_dm->qrDin_Compra;
    const bool cancelado = doc->Active() && !doc->IsEmpty() && doc->FieldByName(N("FLGEST")).AsString() == QLatin1String("D");
    // 1.
    pnParceiro->setEnabled(editando);
    imgParceiro->setVisible(novo);
    cbEndereco->setEnabled(novo);
    // 2.
    for (QWidget* w : std::initializer_list<QWidget*>{EditFilial, EditCodigo, btCodigo, edNroSerie, edSubserie, edNroNota, btBusca})
        w->setEnabled(!editando);
    // Undo and save are enabled together, and the save button serves elsewhere as the sign that a
    // bill is open: PodeFechar and btDesfazClick ask it before they look for pending changes.
    btDesfaz->setEnabled(editando);
    btOK->setEnabled(editando);
    // 3.
    BtDesativa->setEnabled(editando && !novo && !cancelado);
    BtDesativa->setText(N("D&esativa"));
    // 4.
    if (!(editando && cancelado)) {
        for (QWidget* w : std::initializer_list<QWidget*>{gbTotais, gbOutros, gbFiscais, Fichario})
            w->setEnabled(editando);
        // A saved bill is locked as a whole and the controls tagged 1 in MontaTela are the
        // exceptions. The three calls go together: read-only state, the lock and the matching
        // colours.
        const bool somenteLeitura = editando && !novo;
        DefineSomenteLeitura(Fichario, somenteLeitura);
        TravaSomenteLeitura(Fichario, somenteLeitura);
        ColoreCamposSomenteLeitura(Fichario, somenteLeitura);
        if (editando) {
            if (DBVLRTOT->isEnabled() && !DBVLRTOT->isReadOnly())
                DBVLRTOT->setFocus();
            else
                EditFilial->setFocus();
        } else {
            // Back to the key: the control that had the focus is disabled now, and the next
            // key is typed from the branch on.
            EditFilial->setFocus();
        }
        // Undoes part of the lock just applied, so it must come after it. The apportionment grids,
        // the CFOP, the tax situation combos and the issue date stay open on a saved bill.
        for (QWidget* w : std::initializer_list<QWidget*>{GridCTR, GridCentroCusto}) {
            static_cast<TZGrade*>(w)->ReadOnly = false;
            Cor(w, QPalette::Base);
        }
        for (QComboBox* c : {DBCODTRI, DBSITPIS, DBSITCOF, DBCODCFO})
            c->setEnabled(true);
        DBDATCMP->setProperty("TravaSomenteLeitura", false);
        DBDATCMP->setReadOnly(false);
        // Only while editing, because HabilitaNATBCC may put the bill in edit mode and clear its
        // credit base. In key entry there is no bill that this should touch.
        if (editando)
            HabilitaNATBCC();
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{gbTotais, gbOutros, gbFiscais, Fichario})
            w->setEnabled(false);
    }
    // 5.
    for (QWidget* w : std::initializer_list<QWidget*>{DBUFNOTA, DBCODCFO, DBCODSET, DBTIPFRE, DBCODTRI, DBNATFRE, DBSITPIS, DBSITCOF}) {
        if (editando)
            CorInformacao(w);
        else
            Cor(w, QPalette::Button);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{DBESPDOC, DBCHAVEA, cbConta, DBDATCMP})
        Cor(w, editando ? QPalette::Base : QPalette::Button);
    if (!editando)
        Cor(DBNATBCC, QPalette::Button);
    // 6.
    const bool editandoNovo = editando && novo;
    // Amounts, operation date, currency and instalments belong to the creation of the bill, so
    // they take the editable colours for a new one only. The colour is applied after the lock
    // above and overrides what that pass painted.
    for (QWidget* w : std::initializer_list<QWidget*>{cbEndereco, DBDATOPE, DBCODMOE, DBOUTTAX, DBDESCON, GridParcelas, DBTIPTRP})
        Cor(w, editandoNovo ? QPalette::Base : QPalette::Button);
    for (QWidget* w : std::initializer_list<QWidget*>{DBVLRTOT, DBPERFRE, DBBASFRE, DBICMFRE, DBOUTICM, DBISEICM}) {
        if (editandoNovo)
            CorInformacao(w);
        else
            Cor(w, QPalette::Button);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{EditFilial, EditCodigo, edNroSerie, edSubserie, edNroNota})
        Cor(w, editandoNovo ? QPalette::Button : QPalette::Base);
    // These buttons also decide the colours of the instalment grid, whose OnCalcCellColors asks
    // whether inserting is enabled.
    for (QWidget* w : std::initializer_list<QWidget*>{btInsereParcela, btApagaParcela, btParcelar})
        w->setEnabled(editandoNovo);
    // 7.
    for (TZRichEdit* r : {DBOBSFAT, DBOBSERV}) {
        // Takes the two notes out of the read-only pass, so that they can still be written on a
        // saved bill. In key entry and on a cancelled bill they are kept from typing by their
        // disabled page, not by this property.
        r->setReadOnly(false);
        Cor(r, QPalette::Base);
    }
}

// Shows the situation: "Q" as paid, "A" as open, anything else as cancelled. A new bill already
// has "A" from NovoDocumento and so appears as open. The figure is set here on loading;
// BtDesativaClick changes it by itself afterwards.
void TfrmFrete::MostraEstado()
{
    const QString est = m_dm->qrDin_Compra->FieldByName(N("FLGEST")).AsString();
    if (est == QLatin1String("Q")) {
        CarregaImagemForm(imgEstado, 50, 24);
        imgEstado->setToolTip(N("Este frete já foi quitada."));
    } else if (est == QLatin1String("A")) {
        CarregaImagemForm(imgEstado, 24, 24);
        imgEstado->setToolTip(N("Este frete está em aberto."));
    } else {
        CarregaImagemForm(imgEstado, 9, 24);
        imgEstado->setToolTip(N("Este frete foi cancelado."));
    }
}

// Adapts the window to the kind of bill. "Conhecimento Fatura" has instalments of its own, so its
// page is enabled and the dataset opened; for "Conhecimento" the page is disabled and the dataset
// closed. The interest and fine fields only change colour here, as they sit on the same page.
void TfrmFrete::ckSemCompromissoClick()
{
    // The instalments belong to the kind "Conhecimento Fatura": its tab can still be chosen,
    // its page is disabled (PageControlChange tells why).
    const bool fatura = rbConhecimentoFatura->isChecked();
    Fichario->widget(1)->setEnabled(fatura);
    for (QWidget* w : std::initializer_list<QWidget*>{DBMOEJUR, DBVLTXJU, DBINCOJU, DBINTPJU, DBVLTXMU, DBINTPMU})
        Cor(w, fatura ? QPalette::Base : QPalette::Button);
    TZQuery* doc = m_dm->qrDin_Compra;
    TZQuery* pag = m_dm->PagCompra;
    if (fatura) {
        // Opened only when it is closed: CarregaFrete has already read the instalments when it
        // calls this method, and reading them again would waste that, or lose rows typed since.
        // For a new bill the key is still blank and the list starts empty.
        if (!pag->Active() && doc->Active())
            m_dm->AbrePagCompra(doc->FieldByName(N("CODFIL")).AsString(), doc->FieldByName(N("SEQUEN")).AsString());
    } else if (pag->Active()) {
        // What was typed for this kind goes with it.
        if (pag->State() != TZDataSetState::dsBrowse)
            pag->Cancel();
        pag->CancelUpdates();
        pag->Close();
        m_totalParcelas = Currency();
    }
    GridParcelasUpdateFooter();
}

// ---- keys

bool TfrmFrete::eventFilter(QObject* objeto, QEvent* evento)
{
    // A page that is not showing gets its real size when it is first shown, without the window
    // being resized. Listening to the pages as well as to resizeEvent keeps the halves right in
    // both cases.
    if (evento->type() == QEvent::Resize && (objeto == m_abaRateios || objeto == m_abaObservacoes))
        AjustaMetades();
    if (evento->type() == QEvent::FocusIn) {
        for (QLineEdit* e : {DBVLRTOT, DBOUTTAX, DBDESCON, DBVLTXJU, DBVLTXMU})
            if (objeto == e)
                Protegido([this, e] { CampoDinheiroEnter(e); });
    }
    // Losing the focus to a popup, such as a context menu, or to another window is not leaving the
    // field. Treating it so would recalculate, or show messages, while the user has only looked
    // elsewhere.
    if (evento->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(evento)->reason() != Qt::PopupFocusReason &&
        static_cast<QFocusEvent*>(evento)->reason() != Qt::ActiveWindowFocusReason) {
        if (objeto == DBVLRTOT || objeto == DBOUTTAX || objeto == DBDESCON)
            Protegido([this] { CalcVlrLiqExit(); });
        else if (objeto == DBBASFRE || objeto == DBPERFRE)
            Protegido([this] { CalculaICMSFrete(); });
        else if (objeto == DBDATCMP)
            Protegido([this] { dt_EmissaoExit(); });
        else if (objeto == DBDATOPE)
            Protegido([this] { DBDATOPEExit(); });
        // A centre grid left (not for its own cell editor): its column computed again.
        else if (objeto == GridCentroCusto || objeto == GridCTR) {
            auto* grade = static_cast<TZGrade*>(objeto);
            QWidget* foco = QApplication::focusWidget();
            // When a cell starts being edited the focus moves to an editor that is a child of the
            // grid. That still counts as being in the grid; the column is computed again only when
            // the focus has gone outside it or nowhere.
            if (!foco || (foco != grade && !grade->isAncestorOf(foco))) {
                TZQuery* q = grade == GridCTR ? m_dm->qrDin_CTR : m_dm->qrDin_CentroDeCusto;
                Protegido([this, grade, q] { CentroFieldChanged(grade, q, grade->CampoSelecionado()); });
            }
        }
    }
    if (evento->type() == QEvent::FocusOut) {
        // The enabled test matters for all three key fields: HabilitaEdicao disables them when a
        // bill opens, and a focused control that is disabled loses its focus. Its exit must not
        // then validate or load again.
        if (objeto == EditCodigo && EditCodigo->isEnabled())
            EditCodigoExit();
        else if (objeto == edSubserie && edSubserie->isEnabled())
            edSubserieExit();
        else if (objeto == edNroNota && edNroNota->isEnabled() && !m_abrindo) {
            auto* f = static_cast<QFocusEvent*>(evento);
            // Queued so that the focus change is over before the bill is opened, since loading
            // shows dialogs, disables the key fields and sets the focus elsewhere. The state may
            // change before the call runs, so edNroNotaExit repeats the tests made here.
            if (f->reason() != Qt::PopupFocusReason && f->reason() != Qt::ActiveWindowFocusReason)
                QMetaObject::invokeMethod(this, [this] { edNroNotaExit(); }, Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

// Keys the controls leave alone reach the window: F4, F6, F12, Esc, and Enter, which moves
// to the next control (the notes and the grids keep their Enter).
void TfrmFrete::keyPressEvent(QKeyEvent* e)
{
    if (FormKeyDown(e->key()))
        return;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool TfrmFrete::FormKeyDown(int tecla)
{
    // The function keys count as handled even when their button is disabled, so they do not go on
    // to other handlers. Each one follows its button's enabled state, which keeps keyboard and
    // mouse under the same rules.
    switch (tecla) {
    case Qt::Key_F4:
        if (btBusca->isEnabled())
            btBuscaClick();
        return true;
    case Qt::Key_F6:
        if (BtDesativa->isEnabled())
            Protegido([this] { BtDesativaClick(); });
        return true;
    case Qt::Key_F12:
        if (btOK->isEnabled())
            btOKClick();
        return true;
    case Qt::Key_Escape:
        // Esc works in two steps: with a bill open it undoes, and in key entry it closes the
        // window.
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else
            FechaForm(this);
        return true;
    default:
        return false;
    }
}

bool TfrmFrete::TemPendencias() const
{
    // A row still in edit counts as pending even if nothing has reached the cache yet.
    // CarregaFrete leaves an open bill in edit mode, so an open bill is normally reported as
    // pending, changed or not.
    for (const TZQuery* q : {m_dm->qrDin_Compra, m_dm->Item, m_dm->PagCompra})
        if (q->Active() && (q->UpdatesPending() || Editando(q)))
            return true;
    return false;
}

bool TfrmFrete::PodeFechar()
{
    // With the save button disabled no bill is open, yet datasets may still hold changes, because
    // btDesfazClick does not cancel those of the bill and its purchases. Without this test the
    // user would be asked about changes already abandoned.
    if (!TemPendencias() || !btOK->isEnabled())
        return true;
    const int r = MostraMensagem(N("Foram alterados dados do frete. Deseja gravar as alterações antes de sair da tela?"), Aviso, 4);
    // "Yes" lets the window close only if the save succeeds, so a refused bill stays on the
    // screen. "No" closes it and the destructor drops the changes; any other answer keeps it open.
    if (r == idYes)
        return GravaFrete();
    return r == idNo;
}

void TfrmFrete::closeEvent(QCloseEvent* e)
{
    if (!PodeFechar()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

// ---- key entry and opening

void TfrmFrete::ValidaTransportadora(const QString& filial, const QString& codigo)
{
    // Looks the carrier up by its key and falls back to the search dialog when there is no such
    // record. The fields are then written from the record found, or cleared when the dialog gave
    // none either. A carrier the user may not use ends in EAbort after the message, so callers
    // must be ready for it.
    m_dm->AbreTransportadora(filial, codigo);
    if (m_dm->Transportadora->IsEmpty()) {
        TfrmAchaPar busca(this);
        QString fil = filial, cod = codigo;
        busca.LocalizaTransportadora(fil, cod);
        busca.ObtemPKParceiro(fil, cod);
        m_dm->AbreTransportadora(fil, cod);
    }
    TZQuery* t = m_dm->Transportadora;
    const bool tem = !t->IsEmpty();
    {
        // Blocked so that setting the branch in the program does not look like a choice by the
        // user. Without a carrier the index becomes -1 and the branch is blank too.
        const QSignalBlocker b(EditFilial);
        EditFilial->setCurrentIndex(tem ? EditFilial->findData(t->FieldByName(N("FILPAR")).AsString()) : -1);
    }
    EditCodigo->setText(tem ? t->FieldByName(N("CODPAR")).AsString() : QString());
    DBNOMCLI->setText(tem ? t->FieldByName(N("NOMCLI")).AsString() : QString());
    DBULTNOM->setText(tem ? t->FieldByName(N("ULTNOM")).AsString() : QString());
    if (tem && !m_dm->PermiteParceiro(t->FieldByName(N("FILPAR")).AsString(), t->FieldByName(N("CODPAR")).AsString())) {
        MostraMensagem(N("Usuário sem permissão para registrar frete para este parceiro."), Aviso, 1);
        EditFilial->setFocus();
        throw EAbort();
    }
}

// Pads the code on the left to six places, the width in which the key is compared: "123" becomes "
// 123". An empty code is left alone, so the user can pass through the field without the search
// opening. EAbort stops here because the user has already been told why.
void TfrmFrete::EditCodigoExit()
{
    const QString codigo = EditCodigo->text().trimmed();
    EditCodigo->setText(codigo.isEmpty() ? QString() : PreencheEsquerda(codigo, QLatin1Char(' '), 6));
    if (codigo.isEmpty())
        return;
    try {
        ValidaTransportadora(EditFilial->currentData().toString(), EditCodigo->text());
    } catch (const EAbort&) {
    }
}

// Same padding as the code, with three places: "1" becomes "  1". A blank subseries stays empty,
// not three spaces.
void TfrmFrete::edSubserieExit()
{
    const QString s = edSubserie->text().trimmed();
    edSubserie->setText(s.isEmpty() ? QString() : PreencheEsquerda(s, QLatin1Char(' '), 3));
}

// Builds the key from the fields in the normal form of TChaveFrete. CarregaFrete uses it to open
// the bill and GravaFrete to save it, so both work from the same five values.
TChaveFrete TfrmFrete::ChaveMostrada() const
{
    return TChaveFrete::Normaliza(EditFilial->currentData().toString(), EditCodigo->text(), edNroSerie->text(),
                                  edSubserie->text(), edNroNota->text());
}

void TfrmFrete::edNroNotaExit()
{
    // Repeats the event filter's tests because the call was queued, and the bill may have been
    // opened or the number erased in the meantime.
    if (m_abrindo || !edNroNota->isEnabled() || edNroNota->text().trimmed().isEmpty())
        return;
    // Opening a bill moves the focus and may show messages, which makes the number field lose its
    // focus again. While the flag is up those exits do not start a second load.
    m_abrindo = true;
    try {
        m_dm->AbreTransportadora(EditFilial->currentData().toString(),
                                 PreencheEsquerda(EditCodigo->text().trimmed(), QLatin1Char(' '), 6));
        if (m_dm->Transportadora->IsEmpty()) {
            MostraMensagem(N("Transportadora não foi encontrada."), Aviso, 2);
            EditCodigo->setFocus();
        } else {
            // Leading zeros are removed and the number is padded to nine places, so "000123" and
            // "123" both become "      123" and lead to the same bill. A text that leaves nothing
            // after this is cleared.
            const QString numero = RemoveZerosEsquerda(edNroNota->text().trimmed());
            edNroNota->setText(numero.isEmpty() ? QString() : PreencheEsquerda(numero, QLatin1Char(' '), 9));
            if (!CarregaFrete()) {
                // CarregaFrete has already shown its message. The focus goes to the carrier code
                // only if the key is still open for typing.
                if (edNroNota->isEnabled())
                    EditCodigo->setFocus();
            } else {
                const QSignalBlocker b(cbEndereco);
                EnderecosPadrao(true);
            }
        }
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        // Any other failure brings the window back to key entry before the message appears, so the
        // user is not left with a half-loaded bill open for saving. EAbort above needs no message:
        // the refusal was explained where it was thrown.
        m_abrindo = false;
        HabilitaEdicao(false, false);
        MostraMensagem(e.Message(), Erro, 0);
    }
    m_abrindo = false;
}

// Fills the address list of the bill's carrier and gives the bill an address when it has none.
// Item positions follow the records, item 0 being record 1, and ed_EndForChange relies on this.
// With comEstado the state may be filled in too; the search calls it with false and leaves the
// state of the bill found as it is.
void TfrmFrete::EnderecosPadrao(bool comEstado)
{
    TZQuery* doc = m_dm->qrDin_Compra;
    m_dm->AbreEnderecos(doc->FieldByName(N("FILFOR")).AsString(), doc->FieldByName(N("CODFOR")).AsString());
    TZQuery* e = m_dm->qr_End;
    cbEndereco->clear();
    for (e->First(); !e->Eof(); e->Next())
        cbEndereco->addItem(e->FieldByName(N("ENDERECO")).AsString(), e->FieldByName(N("NUMEND")).AsString());
    if (e->IsEmpty())
        return;
    e->First();
    // The previous value is kept and put back, not simply set to true, so the method can also be
    // used inside a stretch where the events are already off.
    const bool eventos = m_eventosDocumento;
    m_eventosDocumento = false;
    if (doc->State() == TZDataSetState::dsBrowse)
        doc->Edit();
    // Only blank fields are filled, so the address already saved with a bill is respected.
    if (doc->FieldByName(N("FILEND")).AsString().trimmed().isEmpty())
        doc->FieldByName(N("FILEND")).SetValue(e->FieldByName(N("CODFIL")).Value());
    if (doc->FieldByName(N("NUMEND")).IsNull())
        doc->FieldByName(N("NUMEND")).SetValue(e->FieldByName(N("NUMEND")).Value());
    if (comEstado && doc->FieldByName(N("UFNOTA")).AsString().trimmed().isEmpty() && !e->FieldByName(N("SIGEST")).IsNull())
        doc->FieldByName(N("UFNOTA")).SetValue(e->FieldByName(N("SIGEST")).Value());
    cbEndereco->setCurrentIndex(0);
    if (e->RecordCount() > 1) {
        // With several addresses the one of the bill is looked up by number, and the last is taken
        // when it is not there. With numbers 1, 2 and 5, a bill with 2 gets item 1 and record 2; a
        // bill with 9 gets item 2 and record 3.
        int escolhido = e->RecordCount() - 1;
        for (int i = 0; i < e->RecordCount(); ++i)
            if (cbEndereco->itemData(i).toString() == doc->FieldByName(N("NUMEND")).AsString())
                escolhido = i;
        cbEndereco->setCurrentIndex(escolhido);
        e->SetRecNo(escolhido + 1);
        if (comEstado) {
            // The state is written only if the combo has it, so that the field does not receive a
            // code that cannot be shown.
            const int uf = DBUFNOTA->findData(e->FieldByName(N("SIGEST")).AsString());
            if (uf >= 0)
                doc->FieldByName(N("UFNOTA")).SetValue(e->FieldByName(N("SIGEST")).Value());
        }
    }
    m_eventosDocumento = eventos;
}

// Opens the bill of the key on the screen, or starts a new one when none exists. True means the
// window is in edit; false means the key was refused after a message or the user chose nothing;
// EAbort means the document was refused further in. Callers hold m_abrindo up during the call,
// since the focus moves here.
bool TfrmFrete::CarregaFrete()
{
    const TChaveFrete chave = ChaveMostrada();
    // 1.
    EditCodigo->setText(chave.codfor);
    edSubserie->setText(chave.subser);
    edNroNota->setText(chave.numnot);
    edNroSerie->setText(chave.codser);
    // 2.
    if (!chave.Completa()) {
        MostraMensagem(N("Dados incompletos."), Erro, 0);
        EditFilial->setFocus();
        return false;
    }
    // The carrier right is asked again here: the key can reach this point by the number's
    // exit after a refused code, or through "&Busca", which never passes the code's exit.
    if (!m_dm->PermiteParceiro(chave.filfor, chave.codfor)) {
        MostraMensagem(N("Usuário sem permissão para registrar frete para este parceiro."), Aviso, 1);
        EditFilial->setFocus();
        return false;
    }
    TZQuery* doc = m_dm->qrDin_Compra;
    // Drops what an earlier bill left behind: btDesfazClick returns to key entry without
    // cancelling this dataset. The open row has to be cancelled before the cached changes are.
    if (doc->Active() && doc->State() != TZDataSetState::dsBrowse)
        doc->Cancel();
    if (doc->Active())
        doc->CancelUpdates();
    // 3.
    m_dm->AbreDocumento(chave);
    // The binding must be done once and only after the dataset has its fields. The handler that
    // Vincula puts on DATOPE tells whether it was done; a missing field also counts as not done.
    const bool primeiraVez = !doc->FindField(N("DATOPE")) || doc->FieldByName(N("DATOPE")).OnChange == nullptr;
    if (primeiraVez)
        Vincula();
    // 4.
    if (doc->IsEmpty()) {
        // The same key may already belong to a document of another type, for example an ordinary
        // purchase. Opening a new freight bill over it is refused, the search is made available
        // and the dataset closed, so that no empty bill stays open.
        QString tipo;
        if (ObtemTipoDocumentoCompra(chave.filfor, chave.codfor, chave.codser, chave.subser, chave.numnot, tipo) &&
            tipo.trimmed().toUpper() != QLatin1String("FRETE")) {
            MostraMensagem(N("Este documento já existe como ") + tipo, Aviso, 2);
            btBusca->setEnabled(true);
            doc->Close();
            throw EAbort();
        }
    }
    // 5.
    if (!doc->IsEmpty() && (doc->RecordCount() > 1 || !doc->FieldByName(N("SEQCAN")).AsString().trimmed().isEmpty())) {
        // The key alone does not settle the bill when several share it or when the one found has
        // SEQCAN filled, so the user picks it. The parts are copied because the dialog takes
        // variables it can write to, while the key is constant. The bill chosen is then opened by
        // branch and sequence, which identify it alone.
        TfrmAchaFre busca(this);
        QString fil, seq, filfor = chave.filfor, codfor = chave.codfor, serie = chave.codser, subserie = chave.subser,
                          numero = chave.numnot, naoUsado;
        if (!busca.LocalizaFreteNota(fil, seq, filfor, codfor, serie, subserie, numero, naoUsado) || seq.trimmed().isEmpty()) {
            doc->Close();
            btBusca->setEnabled(true);
            EditFilial->setFocus();
            return false;
        }
        m_dm->AbreDocumentoPorSequencia(fil, seq);
    }
    // 6.
    const bool novo = doc->IsEmpty();
    lbFatNumNot->setText(novo ? QString() : doc->FieldByName(N("FATNUMNOT")).AsString());
    lbFatura->setVisible(!novo && !doc->FieldByName(N("FATNUMNOT")).IsNull());
    lbFatNumNot->setVisible(lbFatura->isVisible());
    // From here to the end the bill's fields are written by the program. With the events on, each
    // write of the date or currency would convert purchases that still belong to the previous
    // bill.
    m_eventosDocumento = false;
    try {
        if (!novo) {
            // 7.
            doc->Edit();
            // Empty amounts of a saved bill become 0, so that the fields and the calculations
            // start from numbers.
            for (const char* c : {"VLRTOT", "OUTTAX", "DESCON", "BASFRE", "PERFRE", "ICMFRE", "OUTICM"})
                if (doc->FieldByName(N(c)).IsNull())
                    doc->FieldByName(N(c)).SetValue(0);
            // 9.
            btFinanceiro->setEnabled(true);
            CarregaCentrosSalvos();
        } else {
            NovoDocumento(chave);
        }
        // 10.
        for (QWidget* w : std::initializer_list<QWidget*>{btInsereItens, btApagaItens, btInsereParcela, btApagaParcela, btParcelar,
                                                          ckSemCompromisso, rgRateio})
            w->setEnabled(novo);
        imgParceiro->setVisible(true);
        CarregaImagemForm(imgParceiro, 49, 24);
        m_totalCompras = Currency();
        m_totalParcelas = Currency();
        MostraEstado();
        // Blank keys are used for a new bill, which has no purchases yet. For a saved one the
        // values are converted at once, as the corrected value is not stored.
        m_dm->AbreItens(novo ? QString() : doc->FieldByName(N("CODFIL")).AsString(),
                        novo ? QString() : doc->FieldByName(N("SEQUEN")).AsString());
        if (!m_dm->Item->IsEmpty())
            AtualizaValoresCorrigidos();
        m_dm->ProtegeCamposCompra(true);
        // Needed for a bill without purchases: AtualizaValoresCorrigidos writes the footer too,
        // but it is not called for an empty list, and the total of the previous bill would stay on
        // the screen.
        AtualizaRodapes();
        m_dm->AbrePagCompra(doc->FieldByName(N("CODFIL")).AsString(), doc->FieldByName(N("SEQUEN")).AsString());
        // Summed before ckSemCompromissoClick below, which shows the total in the footer and, for
        // "Conhecimento", sets it back to zero.
        for (TZQuery* p = m_dm->PagCompra; !p->Eof(); p->Next())
            m_totalParcelas += p->FieldByName(N("VLRPAR")).AsCurrency();
        // The kind is not a field of its own: NOTESP "T" together with TIPNOT "N" means
        // "Conhecimento", anything else "Conhecimento Fatura". A new bill has NOTESP "F" from
        // NovoDocumento and therefore starts as the second kind.
        const bool conhecimento = doc->FieldByName(N("NOTESP")).AsString() == QLatin1String("T") &&
                                  doc->FieldByName(N("TIPNOT")).AsString() == QLatin1String("N");
        (conhecimento ? rbConhecimento : rbConhecimentoFatura)->setChecked(true);
        // Called even though setChecked may have done so: when the kind is the same as that of the
        // previous bill, no signal comes and the pages and footer would not be brought up to date.
        ckSemCompromissoClick();
        if (doc->State() == TZDataSetState::dsBrowse)
            doc->Edit();
        MostraConta();
        // Comes last because it reads the situation from the loaded bill and takes back the
        // enabled states and colours that the steps above have set.
        HabilitaEdicao(true, novo);
    } catch (...) {
        // The refusals of NovoDocumento and the database errors pass through here. With the flag
        // left down, later changes of date or currency would no longer update the purchases.
        m_eventosDocumento = true;
        throw;
    }
    m_eventosDocumento = true;
    return true;
}

void TfrmFrete::NovoDocumento(const TChaveFrete& chave)
{
    TZQuery* doc = m_dm->qrDin_Compra;
    // 8.1 A valid freight series.
    TfrmAchaCom series(this);
    // The series is checked before a row is inserted. On refusal the dataset is closed and EAbort
    // leaves CarregaFrete as well, so the window stays in key entry.
    if (!series.ValidaSerie(chave.codser, chave.subser, FilialUsuario, CodigoUsuario, QLatin1Char('F'))) {
        doc->Close();
        throw EAbort();
    }
    // 8.2
    btFinanceiro->setEnabled(false);
    m_dm->AbreCentroCustos();
    m_dm->AbreCentroDeReceitas();
    // 8.3
    const QDateTime agora = ObtemDataHoraServidor();
    doc->Insert();
    TdmFrete::DefineForcado(*doc, N("CODFIL"), FilialAtual);
    const std::pair<const char*, QVariant> valores[] = {
        {"FILFOR", chave.filfor}, {"CODFOR", chave.codfor}, {"TIPPAR", N("T")}, {"CODSER", chave.codser},
        {"SUBSER", chave.subser}, {"NUMNOT", chave.numnot}, {"FLGEST", N("A")}, {"NOTESP", N("F")},
        {"INCOJU", N("0")}, {"INTPJU", N("S")}, {"INTPMU", N("$")}, {"DATCMP", agora}, {"DATOPE", agora},
        {"CODMOE", 0}, {"MOEJUR", 0}};
    // These defaults have to exist as codes in the combo lists, or the controls come up blank.
    // TIPPAR "T" and the carrier's key come with them, and EnderecosPadrao afterwards reads FILFOR
    // and CODFOR from the bill.
    for (const auto& [campo, valor] : valores)
        TdmFrete::DefineForcado(*doc, N(campo), valor);
    for (const char* c : {"OUTTAX", "DESCON", "QTDTOT", "VLRTOT", "VLTXJU", "ICMFRE", "BASFRE", "ISEICM", "OUTICM", "PERFRE", "VLTXMU"})
        TdmFrete::DefineForcado(*doc, N(c), 0);
    TdmFrete::DefineForcado(*doc, N("VLRLIQ"), 0);
    // Finds the default by the text shown, not by the code: the first item containing "98" gives
    // its stored code. When no item matches, the result is an empty string and the user has to
    // choose.
    auto codigo98 = [](QComboBox* c) {
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i).contains(QLatin1String("98")))
                return c->itemData(i).toString();
        return QString();
    };
    TdmFrete::DefineForcado(*doc, N("SITPIS"), codigo98(DBSITPIS));
    TdmFrete::DefineForcado(*doc, N("SITCOF"), codigo98(DBSITCOF));
    // 8.4 The configured account for freight on goods and its default split.
    TZQuery* cfg = m_dm->qrCFG;
    if (!cfg->Active())
        m_dm->AbreConfiguracao();
    // Without a configuration row the account and the cost centres stay empty, and the user fills
    // them in.
    if (!cfg->IsEmpty()) {
        TdmFrete::DefineForcado(*doc, N("TITCTA"), cfg->FieldByName(N("TITCTA")).Value());
        TdmFrete::DefineForcado(*doc, N("FILCTA"), cfg->FieldByName(N("FILCTA_FRE_MER")).Value());
        TdmFrete::DefineForcado(*doc, N("SEQCTA"), cfg->FieldByName(N("SEQCTA_FRE_MER")).Value());
        TdmFrete::DefineForcado(*doc, N("TIPCTA"), cfg->FieldByName(N("TIPCTA_FRE_MER")).Value());
        {
            const QSignalBlocker b(lkContaCentro);
            lkContaCentro->setCurrentIndex(lkContaCentro->findText(cfg->FieldByName(N("TITCTA")).AsString()));
        }
        m_dm->AbreRateio(cfg->FieldByName(N("FILCTA_FRE_MER")).AsString(), cfg->FieldByName(N("SEQCTA_FRE_MER")).Value());
        TZQuery* r = m_dm->qrRateio;
        if (!r->IsEmpty()) {
            m_dm->AbreCentroCustos();
            TZQuery* cus = m_dm->qrDin_CentroDeCusto;
            // Only centre and percentage are copied, because the net value of a new bill is still
            // 0. The amounts appear when the freight value is typed: CalcVlrLiqExit then calls
            // SrcCompraDataChange, which builds the rows again with their values.
            for (r->First(); !r->Eof(); r->Next()) {
                cus->Append();
                cus->FieldByName(N("VIRTUAL")).SetValue(r->FieldByName(N("RATEIO")).Value());
                cus->FieldByName(N("CODCUS")).SetValue(r->FieldByName(N("CODCUS")).AsString().trimmed());
                cus->Post();
            }
            cus->First();
        }
    }
}

// The database keeps the value of each centre, and the percentages are worked out again on
// loading. The loaders return the sum of each set, which serves as the base: rows of 30 and 90 add
// up to 120 and show 25 and 75. The events are off during the loading so that arriving rows are
// not taken for typed ones.
void TfrmFrete::CarregaCentrosSalvos()
{
    TZQuery* doc = m_dm->qrDin_Compra;
    const QString codfil = doc->FieldByName(N("CODFIL")).AsString(), sequen = doc->FieldByName(N("SEQUEN")).AsString();
    // Percentages relative to the sum of the saved rows (a set summing to 0 shows none).
    m_eventosCentros = false;
    const Currency custos = m_dm->CarregaCentroCustos(codfil, sequen);
    const Currency receitas = m_dm->CarregaCentroReceitas(codfil, sequen);
    m_eventosCentros = true;
    CalculaPercentuaisCentros(GridCentroCusto, m_dm->qrDin_CentroDeCusto, custos);
    CalculaPercentuaisCentros(GridCTR, m_dm->qrDin_CTR, receitas);
}

void TfrmFrete::MostraConta()
{
    TZQuery* doc = m_dm->qrDin_Compra;
    const QString chave = doc->FieldByName(N("FILCTA")).AsString() + QLatin1Char('|') + doc->FieldByName(N("SEQCTA")).AsString() +
                          QLatin1Char('|') + doc->FieldByName(N("TIPCTA")).AsString();
    const QSignalBlocker b(cbConta);
    // The same "branch|sequence|type" string as in FormCreate. An account that is no longer in the
    // list gives -1 and leaves the combo blank, without touching the bill's fields.
    cbConta->setCurrentIndex(cbConta->findData(chave));
    const QSignalBlocker b2(lkContaCentro);
    // A saved bill always dictates the account shown beside the cost centres. For a new one, still
    // without a sequence, the account that NovoDocumento took from the configuration is kept if it
    // was found.
    if (lkContaCentro->currentIndex() < 0 || !doc->FieldByName(N("SEQUEN")).AsString().isEmpty())
        lkContaCentro->setCurrentIndex(lkContaCentro->findText(doc->FieldByName(N("TITCTA")).AsString()));
}

void TfrmFrete::cbContaChange()
{
    TZQuery* doc = m_dm->qrDin_Compra;
    if (!Editando(doc) || cbConta->currentIndex() < 0)
        return;
    // Splits the key packed in FormCreate. QStringList::value gives an empty string for a missing
    // part, so a short key does not read past the list.
    const QStringList partes = cbConta->currentData().toString().split(QLatin1Char('|'));
    if (doc->State() == TZDataSetState::dsBrowse)
        doc->Edit();
    TdmFrete::DefineForcado(*doc, N("FILCTA"), partes.value(0));
    TdmFrete::DefineForcado(*doc, N("SEQCTA"), partes.value(1));
    TdmFrete::DefineForcado(*doc, N("TIPCTA"), partes.value(2));
    TdmFrete::DefineForcado(*doc, N("TITCTA"), cbConta->currentText());
    // Another account has another default split, so the cost centres are rebuilt at once. Whatever
    // was typed in that grid for the previous account is replaced.
    SrcCompraDataChange();
}

void TfrmFrete::btBuscaClick()
{
    // Disabled so that the search cannot be started again while its dialog is open. Each way out
    // without a bill must enable it again; when a bill opens, HabilitaEdicao keeps it disabled
    // until the window is back in key entry.
    btBusca->setEnabled(false);
    TfrmAchaFre busca(this);
    QString fil, seq;
    if (!busca.LocalizaFrete(fil, seq)) {
        btBusca->setEnabled(true);
        return;
    }
    QString filfor, codfor, serie, subserie, numero;
    if (!busca.ObtemDadosFrete(fil, seq, filfor, codfor, serie, subserie, numero)) {
        MostraMensagem(N("Dados perdidos. Tente novamente."), Erro, 0);
        btBusca->setEnabled(true);
        return;
    }
    // The bill found is opened through the key fields: CarregaFrete reads them with ChaveMostrada,
    // exactly as if the user had typed the key. They must all be filled before the call.
    EditFilial->setCurrentIndex(EditFilial->findData(filfor));
    EditCodigo->setText(codfor);
    edNroSerie->setText(serie);
    edSubserie->setText(subserie);
    edNroNota->setText(numero);
    // Keeps the number field's exit from loading the same bill a second time while the focus moves
    // about.
    m_abrindo = true;
    try {
        if (CarregaFrete() && m_dm->qrDin_Compra->Active()) {
            EnderecosPadrao(false);
            // The notes are shown in grey for a bill opened by the search. This comes after
            // CarregaFrete because HabilitaEdicao paints them as editable.
            Cor(DBOBSFAT, QPalette::Button);
            Cor(DBOBSERV, QPalette::Button);
        } else if (!btOK->isEnabled()) {
            // Nothing opened (the bill was refused): the next search is at hand.
            btBusca->setEnabled(true);
        }
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        HabilitaEdicao(false, false);
        MostraMensagem(e.Message(), Erro, 0);
    }
    m_abrindo = false;
}

// ---- purchases

void TfrmFrete::btInsereItensClick()
{
    TZQuery* i = m_dm->Item;
    if (!i->Active())
        return;
    // Adds just an empty row; the purchase is chosen with the button in its identification cell.
    // If the user never does so, FechaLinhaCompra drops the row before the save.
    i->Append();
}

void TfrmFrete::btApagaItensClick()
{
    TZQuery* i = m_dm->Item;
    if (!i->Active() || i->IsEmpty())
        return;
    // The purchase fields are protected against changes outside this class's own routines, so the
    // protection is lifted for the deletion and put back directly after it. The total is computed
    // again from the rows that are left.
    m_dm->ProtegeCamposCompra(false);
    if (i->State() == TZDataSetState::dsBrowse)
        i->Edit();
    i->Delete();
    m_dm->ProtegeCamposCompra(true);
    AtualizaValoresCorrigidos();
    GridItens->viewport()->update();
}

// A row of "Inclui" that no purchase filled is dropped; a filled one is posted.
void TfrmFrete::FechaLinhaCompra()
{
    TZQuery* i = m_dm->Item;
    if (!Editando(i))
        return;
    // The sequence tells a filled row from an empty one, because only AdicionaCompra writes it.
    // Posting an empty row would take a purchase without a key into the save.
    if (i->State() == TZDataSetState::dsInsert && i->FieldByName(N("SEQUEN")).AsString().trimmed().isEmpty())
        i->Cancel();
    else
        i->Post();
}

void TfrmFrete::DescartaLinhaCompra()
{
    // Gets rid of the current row when AdicionaCompra refuses a purchase. A row being inserted
    // only has to be cancelled; one already in the list is taken out of edit and deleted, with the
    // protection lifted meanwhile.
    TZQuery* i = m_dm->Item;
    if (i->State() == TZDataSetState::dsInsert)
        i->Cancel();
    else if (!i->IsEmpty()) {
        if (i->State() == TZDataSetState::dsEdit)
            i->Cancel();
        m_dm->ProtegeCamposCompra(false);
        i->Delete();
        m_dm->ProtegeCamposCompra(true);
    }
}

// Lets the user mark several purchases and adds them one by one. It leaves by EAbort on both
// paths, also after adding purchases with success, so code placed after a call to it would not
// run.
void TfrmFrete::DBVIRTUALCustomDlg()
{
    TZQuery* i = m_dm->Item;
    // The cell's editor is closed without taking its text: the rows below are written by
    // the dialog's choices only.
    FechaEditorSemTexto(GridItens);
    QStringList lista;
    {
        TfrmAchaCom busca(this);
        if (!busca.SelecionaCompras(lista, false))
            lista.clear();
    }
    if (lista.isEmpty()) {
        MostraMensagem(N("Nenhuma compra foi selecionada ."), Aviso, 2);
        if (Editando(i))
            i->Cancel();
        throw EAbort();
    }
    // Each entry is the three-character branch followed by the sequence: "00145" means branch
    // "001" and sequence "45". A purchase refused by AdicionaCompra drops only its own row, and
    // the loop goes on with the next.
    for (const QString& entrada : lista) {
        // The row the button was clicked on: an empty one (its editor may have written an
        // empty text into it) is dropped, never posted.
        FechaLinhaCompra();
        i->Append();
        AdicionaCompra(entrada.left(3), entrada.mid(3));
    }
    if (Editando(i))
        i->Cancel();
    throw EAbort();
}

// Checks one purchase and, if it is accepted, fills the row that the caller has just appended.
// Every refusal must go through DescartaLinhaCompra, or an empty row would stay in insert mode.
// The current row must therefore be the new one when this is called.
void TfrmFrete::AdicionaCompra(const QString& filial, const QString& sequencia)
{
    TZQuery* i = m_dm->Item;
    QStringList erros, servicos;
    QString fil = filial, seq = sequencia;
    QString filfor, codfor, codser, subser, numnot;
    {
        TfrmAchaCom busca(this);
        if (!busca.LocalizaCompraFilial(fil, seq)) {
            DescartaLinhaCompra();
            return;
        }
        if (!busca.ObtemDadosCompra(fil, seq, filfor, codfor, codser, subser, numnot)) {
            MostraMensagem(N("Dados perdidos. Tente novamente."), Erro, 0);
            DescartaLinhaCompra();
            return;
        }
    }
    m_dm->AbreDetalhe(fil, seq);
    TZQuery* d = m_dm->Detalhe;
    // A purchase without net value has nothing by which the freight could be apportioned. The
    // value goes through InteiroParFrete first, so that function decides what counts as zero.
    if (d->IsEmpty() || InteiroParFrete(d->FieldByName(N("VLRLIQ")).AsCurrency()) == Currency(0)) {
        MostraMensagem(N("Compra com preço líquido zerado."), Erro, 0);
        DescartaLinhaCompra();
        return;
    }
    // Series, subseries if there is one, and number: "1", "2" and "123" give "1-2/123", and
    // without a subseries "1/123". The text shown in the row is also the one compared in the
    // duplicate check below.
    const QString identificacao = codser + (subser.trimmed().isEmpty() ? QString() : N("-") + subser) + N("/") + numnot;
    // Rows already listed (the new one is still being inserted, so it is not among them).
    for (int l = 0; l < i->RecordCount(); ++l) {
        if (i->State() == TZDataSetState::dsInsert && l == i->LinhaAtual())
            continue;
        const QString v = i->ValorLinha(l, i->IndiceCampo(N("VIRTUAL"))).toString();
        if (v == identificacao)
            erros << N("Nota [") + v + N("] já foi informada neste frete.");
    }
    if (!d->FieldByName(N("SEQFRE")).AsString().trimmed().isEmpty())
        erros << N("Esta compra já está vinculada a outro frete.");
    if (d->FieldByName(N("FLGEST")).AsString() == QLatin1String("D"))
        erros << N("Esta compra está cancelada.");
    if (!m_dm->TemProdutos(fil, seq))
        servicos << N("A compra: ") + QStringLiteral("%1%2/%3").arg(codser, subser.trimmed().isEmpty() ? QString() : N("-") + subser, numnot) +
                        N(", contém somente itens de serviço, não será incluída.");
    // A purchase of services only is left out with a warning, and this is tested before the
    // errors, so such a purchase shows this message alone. JuntaFrete puts a separator in front of
    // every text; mid removes the first one.
    if (!servicos.isEmpty()) {
        MostraMensagem(JuntaFrete(servicos).mid(SeparadorFrete.size()), Aviso, 2);
        DescartaLinhaCompra();
        return;
    }
    if (!erros.isEmpty()) {
        MostraMensagem(JuntaFrete(erros).mid(SeparadorFrete.size()), Erro, 0);
        DescartaLinhaCompra();
        return;
    }
    m_dm->ProtegeCamposCompra(false);
    // Controls are held back while the fields go in one by one, so the grid does not draw a
    // half-filled row. The protection is lifted for the same stretch and restored after the post.
    i->DisableControls();
    const std::pair<const char*, QVariant> valores[] = {
        {"CODFIL", fil}, {"SEQUEN", seq}, {"FILFOR", filfor}, {"CODFOR", codfor}, {"CODIGO", filfor + N(" ") + codfor},
        {"CODSER", codser}, {"SUBSER", subser}, {"NUMNOT", numnot}, {"VIRTUAL", identificacao}};
    for (const auto& [campo, valor] : valores)
        i->FieldByName(N(campo)).SetValue(valor);
    // Copied from the purchase's own record, under the same field names on both sides. TEM_PESO is
    // not shown in the grid; it is read later by DadosVerificacao for the apportionment by weight.
    for (const char* c : {"FLGEST", "CODMOE", "DATCMP", "DESMOE", "VLRLIQ", "NOMCLI", "ULTNOM", "TEM_PESO"})
        i->FieldByName(N(c)).SetValue(d->FieldByName(N(c)).Value());
    i->FieldByName(N("SIGNAT")).SetValue(QVariant());
    i->Post();
    i->EnableControls();
    m_dm->ProtegeCamposCompra(true);
    // The new row has its original value only. The conversion goes through all rows, which also
    // brings the total up to date.
    AtualizaValoresCorrigidos();
}

// Converts every purchase into the bill's currency at the operation date and sums them. It runs
// after rows are added or removed and when the date or the currency changes.
void TfrmFrete::AtualizaValoresCorrigidos()
{
    TZQuery* i = m_dm->Item;
    TZQuery* doc = m_dm->qrDin_Compra;
    if (!i->Active())
        return;
    // The loop moves the cursor through the rows, so a row still open is posted or dropped first.
    // The position is read only after this, since dropping a row changes it.
    FechaLinhaCompra();
    const int atual = i->RecNo();
    i->DisableControls();
    m_dm->ProtegeCamposCompra(false);
    m_totalCompras = Currency();
    const QString moedaFrete = doc->FieldByName(N("CODMOE")).AsString();
    const QDateTime data = doc->FieldByName(N("DATOPE")).AsDateTime();
    for (i->First(); !i->Eof(); i->Next()) {
        const Currency v = Currency::DoReal(
            ConverteMoeda(i->FieldByName(N("CODMOE")).AsString(), moedaFrete, data, i->FieldByName(N("VLRLIQ")).AsFloat()));
        // The corrected value is not stored: set without marking the purchase changed.
        i->DefineValorMemoria(i->RecNo() - 1, i->IndiceCampo(N("VLRCOR")), ArredondaValor(v, 2).ParaVariant());
        // Rounded values are added, so the footer equals the sum of the column the user sees. Two
        // purchases of 10.004 show 10.00 each and a total of 20.00; adding first and rounding
        // later would show 20.01.
        m_totalCompras += ArredondaValor(v, 2);
    }
    // An empty list has no position to go back to.
    if (atual > 0)
        i->SetRecNo(atual);
    m_dm->ProtegeCamposCompra(true);
    i->EnableControls();
    AtualizaRodapes();
}

void TfrmFrete::AtualizaRodapes()
{
    GridItens->DefineTextoRodape(N("VLRCOR"), FormatFloat(N("#,##0.00"), m_totalCompras.ParaReal()));
}

// ---- cancelling

void TfrmFrete::BtDesativaClick()
{
    // Switches the bill between cancelled and active on the screen; the change reaches the
    // database with "O&K". The button's text and hint turn round with each click, and the same
    // button reverts the step.
    TZQuery* doc = m_dm->qrDin_Compra;
    const QString est = doc->FieldByName(N("FLGEST")).AsString();
    if (m_dm->TemParcelas(doc->FieldByName(N("CODFIL")).AsString(), doc->FieldByName(N("SEQUEN")).AsString()) &&
        est == QLatin1String("Q")) {
        MostraMensagem(N("O frete já foi pago, para desativa-lo é necessário estornar o pagamento da NF em \"Principal -> A Pagar -> Estornar\"."),
                       Aviso, 1);
        return;
    }
    const QString seqfat = doc->FieldByName(N("SEQFAT")).AsString().trimmed();
    // A bill may be its own invoice, with SEQFAT equal to its own sequence, and can then be
    // cancelled here. If SEQFAT names another record, the bill belongs to a carrier's invoice,
    // which has to be cancelled first.
    if (!seqfat.isEmpty() && seqfat != doc->FieldByName(N("SEQUEN")).AsString().trimmed()) {
        MostraMensagem(N("Este frete não pode ser cancelado, pois está vinculado à Fatura ") +
                           doc->FieldByName(N("FATNUMNOT")).AsString().trimmed() + N(".\r\n") +
                           N("Deve-se primeiro cancelar a fatura para depois cancelar os fretes vinculados."),
                       N("Atenção"), 0);
        return;
    }
    if (doc->State() == TZDataSetState::dsBrowse)
        doc->Edit();
    if (est != QLatin1String("D")) {
        const bool conhecimento = doc->FieldByName(N("NOTESP")).AsString() == QLatin1String("T") &&
                                  doc->FieldByName(N("TIPNOT")).AsString() == QLatin1String("N");
        // An open bill can be cancelled. A paid one gets here only when it has no instalments, as
        // the first test has turned the others away, and even then it must be of the kind
        // "Conhecimento".
        if (est == QLatin1String("A") || (est == QLatin1String("Q") && conhecimento)) {
            doc->FieldByName(N("FLGEST")).SetAsString(N("D"));
            CarregaImagemForm(imgEstado, 9, 24);
            imgEstado->setToolTip(N("Esta compra foi cancelada."));
            BtDesativa->setText(N("&Ativa"));
            BtDesativa->setToolTip(N("Ativa a compra. Via teclado use F6."));
        }
    } else {
        doc->FieldByName(N("FLGEST")).SetAsString(N("A"));
        CarregaImagemForm(imgEstado, 24, 24);
        imgEstado->setToolTip(N("Esta compra está ativa."));
        BtDesativa->setText(N("D&esativa"));
        BtDesativa->setToolTip(N("Cancela a compra. Via teclado use F6."));
    }
}

// ---- undo and save

void TfrmFrete::btDesfazClick()
{
    // The question is asked only while a bill is open for saving and something is pending;
    // answering "no" keeps the window as it was.
    if (btOK->isEnabled() && TemPendencias() &&
        MostraMensagem(N("Foram alterados dados do frete. Deseja abandonar as alterações?"), N("Abandono de alteração"), 3) == idNo)
        return;
    // Goes back to key entry without cancelling the bill's dataset. What was typed stays there
    // unseen until CarregaFrete cancels it on the next opening or the destructor does so. Only the
    // instalments are closed here.
    HabilitaEdicao(false, false);
    btFinanceiro->setEnabled(true);
    Fichario->setTabVisible(1, true);
    Fichario->setCurrentIndex(0);
    m_dm->PagCompra->Close();
}

void TfrmFrete::btOKClick()
{
    TZQuery* doc = m_dm->qrDin_Compra;
    // The financial period of the branch is checked first, with the date on the screen, so a bill
    // outside it is refused before any field or row is posted.
    const QDateTime data = DBDATOPE->dateTime();
    if (!VerificaDataFilial(FilialAtual, false, data)) {
        MostraMensagem(N("Data Operação não está entre o intervalo de fechamento do financeiro. Verifique no Zelvar Config em "
                         "Outros - Filiais."),
                       Aviso, 1);
        return;
    }
    // The field being edited is left first, so that its value goes in.
    if (QWidget* foco = QApplication::focusWidget(); foco && isAncestorOf(foco))
        focusNextChild();
    Q_UNUSED(doc);
    GravaFrete();
}

// Takes a snapshot of the screen and the datasets, so that VerificaFrete can judge the bill
// without knowing widgets or queries. Texts show whether a field was filled in, and field values
// feed the calculations. Open rows must be posted beforehand, which GravaFrete does.
TDadosVerificacaoFrete TfrmFrete::DadosVerificacao() const
{
    TZQuery* doc = m_dm->qrDin_Compra;
    TDadosVerificacaoFrete d;
    d.temMoeda = DBCODMOE->currentIndex() >= 0;
    d.datope = DBDATOPE->text();
    d.vlrtot = DBVLRTOT->text();
    d.basfre = DBBASFRE->text();
    d.perfre = DBPERFRE->text();
    d.icmfre = DBICMFRE->text();
    d.iseicm = DBISEICM->text();
    d.outicm = DBOUTICM->text();
    d.vlrliq = DBVLRLIQ->text();
    d.valorLiquido = doc->FieldByName(N("VLRLIQ")).AsCurrency();
    d.baseCalculo = doc->FieldByName(N("BASFRE")).AsCurrency();
    d.aliquota = doc->FieldByName(N("PERFRE")).AsCurrency();
    d.valorIcms = doc->FieldByName(N("ICMFRE")).AsCurrency();
    d.isento = doc->FieldByName(N("ISEICM")).AsCurrency();
    d.outros = doc->FieldByName(N("OUTICM")).AsCurrency();
    d.contaCentroCusto = lkContaCentro->currentText();
    d.setor = DBCODSET->currentText();
    d.correcao = DBINCOJU->currentText();
    d.tipoJuros = DBINTPJU->currentText();
    d.tipoMulta = DBINTPMU->currentText();
    d.filcta = doc->FieldByName(N("FILCTA")).AsString();
    d.seqcta = doc->FieldByName(N("SEQCTA")).AsString();
    d.tipcta = doc->FieldByName(N("TIPCTA")).AsString();
    d.uf = DBUFNOTA->currentText();
    d.cfop = DBCODCFO->currentText();
    d.tipoFrete = DBTIPFRE->currentText();
    d.cst = DBCODTRI->currentText();
    d.sitpis = DBSITPIS->currentText();
    d.sitcof = DBSITCOF->currentText();
    d.natureza = DBNATFRE->currentText();
    d.fatura = rbConhecimentoFatura->isChecked();
    d.temMoedaJuros = DBMOEJUR->currentIndex() >= 0;
    d.temCorrecao = DBINCOJU->currentIndex() >= 0;
    d.temTipoJuros = DBINTPJU->currentIndex() >= 0;
    d.temTipoMulta = DBINTPMU->currentIndex() >= 0;
    // The combo's enabled state, set by HabilitaNATBCC, tells whether the credit base applies to
    // this bill.
    d.natbccGravavel = DBNATBCC->isEnabled();
    d.natbcc = DBNATBCC->currentText();
    d.cancelado = doc->FieldByName(N("FLGEST")).AsString() == QLatin1String("D");
    d.novo = doc->FieldByName(N("SEQUEN")).AsString().trimmed().isEmpty();
    TZQuery* p = m_dm->PagCompra;
    if (p->Active()) {
        d.parcelas = p->RecordCount();
        d.vencimentosEmOrdem = VencimentosEmOrdem();
        Currency total;
        // Added up from the rows themselves, not taken from m_totalParcelas, so the check does not
        // depend on the footer being up to date. Reading by row number leaves the grid's cursor in
        // place.
        for (int l = 0; l < p->RecordCount(); ++l)
            total += CurrencyDeVariant(p->ValorLinha(l, p->IndiceCampo(N("VLRPAR"))));
        d.totalParcelas = total;
    }
    // Serves both apportionment grids, which differ only in the name of the code field. A dataset
    // that is closed gives an empty list.
    auto centros = [](TZQuery* q, const char* codigo) {
        QVector<TCentroFrete> v;
        if (!q->Active())
            return v;
        for (int l = 0; l < q->RecordCount(); ++l)
            v.append({q->ValorLinha(l, q->IndiceCampo(QString::fromLatin1(codigo))).toString(),
                      CurrencyDeVariant(q->ValorLinha(l, q->IndiceCampo(QStringLiteral("VLRRAT"))))});
        return v;
    };
    d.centros = centros(m_dm->qrDin_CentroDeCusto, "CODCUS");
    d.unidades = centros(m_dm->qrDin_CTR, "CODCTR");
    TZQuery* i = m_dm->Item;
    if (i->Active())
        for (int l = 0; l < i->RecordCount(); ++l) {
            auto v = [&](const char* c) { return i->ValorLinha(l, i->IndiceCampo(QString::fromLatin1(c))).toString(); };
            d.compras.append({v("FILFOR"), v("CODFOR"), v("CODSER"), v("SUBSER"), v("NUMNOT"), v("VIRTUAL"), v("TEM_PESO")});
        }
    d.rateioPorPeso = rbPeso->isChecked();
    return d;
}

// Checks and saves the bill; true means it is in the database and the window is back in key entry.
// False leaves the bill open for correction, and PodeFechar relies on this to keep the window from
// closing.
bool TfrmFrete::GravaFrete()
{
    TZQuery* doc = m_dm->qrDin_Compra;
    if (!doc->Active())
        return false;
    // A cell still being typed in one of the grids has its row open. It is posted here, and an
    // unfilled purchase row dropped, so that the snapshot and the save see the same rows.
    for (TZQuery* q : {m_dm->qrDin_CentroDeCusto, m_dm->qrDin_CTR, m_dm->PagCompra})
        if (Editando(q))
            q->CheckBrowseMode();
    FechaLinhaCompra();
    const TVerificacaoFrete v = VerificaFrete(DadosVerificacao());
    // Steps 27 and 28: the method is written; without weights the apportionment goes by value.
    const QString metodo = rbPeso->isChecked() ? N("P") : N("V");
    if (doc->State() == TZDataSetState::dsBrowse)
        doc->Edit();
    doc->FieldByName(N("RATEIO_FRETE")).SetAsString(metodo);
    if (!v.semPeso.isEmpty()) {
        // When weights are missing, the user is told which purchases lack them and the choice on
        // the screen changes to value. The method read above goes into the save options unchanged,
        // with pesoPermitido beside it.
        MostraMensagem(TextoSemPesoFrete(v.semPeso), Aviso, 1);
        rbValor->setChecked(true);
    }
    if (!v.erros.isEmpty()) {
        MostraMensagem(TextoErrosFrete(v), Aviso, 1);
        DBVLRTOT->setFocus();
        return false;
    }
    // Errors stop the save, whereas inconsistencies only ask. Any answer other than "yes" returns
    // to the freight value with nothing saved.
    if (!v.incoerencias.isEmpty() && MostraMensagem(TextoIncoerenciasFrete(v), Aviso, 3) != idYes) {
        DBVLRTOT->setFocus();
        return false;
    }

    TOpcoesGravacaoFrete o;
    o.chave = ChaveMostrada();
    o.conhecimento = rbConhecimento->isChecked();
    o.metodo = metodo;
    o.pesoPermitido = v.pesoPermitido;
    o.filialUsuario = FilialUsuario;
    o.codigoUsuario = CodigoUsuario;
    // A bill without a sequence has not been saved yet. This is read before saving, because the
    // result decides which save runs and also whether the payable step follows.
    const bool novo = doc->FieldByName(N("SEQUEN")).AsString().trimmed().isEmpty();
    TResultadoGravacaoFrete r;
    try {
        r = novo ? m_dm->GravaNovo(o) : m_dm->GravaExistente(o);
    } catch (const EAbort&) {
        return false;
    } catch (const Exception& e) {
        TrataErroGravacao(e);
        return false;
    }
    if (novo) {
        // The bill is committed: a failure of the optional payable step is logged and the
        // window still goes back to key entry, never left in edit as if the save had failed.
        try {
            TPerfilSTFrete perfil;
            Currency total;
            // The profile and total are read first, and the hook is called only if that worked and
            // a hook was defined.
            if (m_dm->LeSTFrete(r.codstf, doc->FieldByName(N("CODFIL")).AsString(), r.sequen, perfil, total) &&
                g_titulo)
                g_titulo(*this, perfil, total);
        } catch (const EAbort&) {
        } catch (const Exception& e) {
            RegistraErroPasso(e);
        }
    }
    if (!r.mensagem.isEmpty())
        MostraMensagem(r.mensagem, Aviso, 1);
    // The same way back as in btDesfazClick. The instalments are closed, and the next bill opens
    // them again with its own key.
    HabilitaEdicao(false, false);
    btFinanceiro->setEnabled(true);
    Fichario->setTabVisible(1, true);
    Fichario->setCurrentIndex(0);
    m_dm->PagCompra->Close();
    return true;
}

// The program's database-error dialog explains it; without one, the error box.
void TfrmFrete::TrataErroGravacao(const Exception& e) { TrataErroGravacaoDocumento(*m_dm->qrDin_Compra, e); }

// ---- values typed

void TfrmFrete::CampoDinheiroEnter(QLineEdit* campo)
{
    // The user types over a plain number: the thousands points go, the decimal comma stays.
    campo->setText(SemMilharesFrete(campo->text()));
    campo->setModified(false);
    campo->selectAll();
    // Remembers the freight value as plain text, to be compared in CalcVlrLiqExit. The separators
    // are removed on both sides: "1.234,50" is kept as "1234,50".
    if (campo == DBVLRTOT)
        m_freteAoEntrar = campo->text();
}

void TfrmFrete::CalcVlrLiqExit()
{
    TZQuery* doc = m_dm->qrDin_Compra;
    if (!Editando(doc))
        return;
    // The field shows the plain number while focused and the formatted one once left
    // ("100" and "100,00"): texts that read as the same amount are the same text.
    m_freteAoSair = SemMilharesFrete(DBVLRTOT->text());
    Currency entrada, saida;
    // Amounts are compared as numbers when both texts can be read, so entering with "100" and
    // leaving with "100,00" is no change. If one of them cannot be read, for example an empty
    // field, the texts decide. Without this, merely passing through the field would rebuild the
    // cost centres and lose what was typed there.
    const bool mudou = LeValorTexto(m_freteAoEntrar, entrada) && LeValorTexto(m_freteAoSair, saida)
                           ? entrada != saida
                           : m_freteAoSair != m_freteAoEntrar;
    if (!DBVLRTOT->isReadOnly() && mudou) {
        // The net value is worked out from freight, insurance and discount. LiquidoFrete may also
        // report that the discount was dropped, and then the field is set to zero so that the
        // screen agrees with the result.
        const TLiquidoFrete l = LiquidoFrete(doc->FieldByName(N("VLRTOT")).AsCurrency(), doc->FieldByName(N("OUTTAX")).AsCurrency(),
                                             doc->FieldByName(N("DESCON")).AsCurrency());
        if (l.descontoZerado)
            doc->FieldByName(N("DESCON")).SetValue(Currency().ParaVariant());
        TdmFrete::DefineForcado(*doc, N("VLRLIQ"), l.liquido.ParaVariant());
        // Both apportionments depend on the net value, so they run after it has been written.
        SrcCompraDataChange();
        DefineUnidadeNegocioPadrao();
    }
    if (DBDESCON->text().trimmed().isEmpty())
        doc->FieldByName(N("DESCON")).SetValue(Currency().ParaVariant());
}

void TfrmFrete::SrcCompraDataChange()
{
    TZQuery* doc = m_dm->qrDin_Compra;
    TZQuery* cus = m_dm->qrDin_CentroDeCusto;
    if (!Editando(doc))
        return;
    {
        // The writes below would otherwise come back as events: the bill's date and currency
        // handler, and CentroFieldChanged for each row. The bill's flag returns to its earlier
        // value, since this method may run while it is already down.
        const bool eventos = m_eventosDocumento;
        m_eventosDocumento = false;
        m_eventosCentros = false;
        bool desabilitado = false;
        // Whatever fails, the events and the grid come back.
        const auto volta = qScopeGuard([&] {
            if (desabilitado)
                cus->EnableControls();
            m_eventosCentros = true;
            m_eventosDocumento = eventos;
        });
        // 1. The account chosen in "Conta".
        if (cbConta->currentIndex() >= 0) {
            const QStringList partes = cbConta->currentData().toString().split(QLatin1Char('|'));
            TdmFrete::DefineForcado(*doc, N("FILCTA"), partes.value(0));
            TdmFrete::DefineForcado(*doc, N("SEQCTA"), partes.value(1));
            TdmFrete::DefineForcado(*doc, N("TIPCTA"), partes.value(2));
        }
        // 2. - 4. The cost centres become the account's default split, when it adds up to at
        // most 100 %. The split is read first: when it cannot be read, the centres typed stay.
        m_dm->AbreRateio(doc->FieldByName(N("FILCTA")).AsString(), doc->FieldByName(N("SEQCTA")).Value());
        m_dm->EsvaziaCentroCustos();
        // A split of 60 and 30 adds up to 90 and is used. One of 60 and 50 gives 110 and is left
        // out, and the grid stays empty, because it was cleared just before.
        const Currency total = m_dm->qrTotal->IsEmpty() ? Currency() : m_dm->qrTotal->FieldByName(N("TOTAL")).AsCurrency();
        TZQuery* r = m_dm->qrRateio;
        if (total <= Currency(100) && !r->IsEmpty()) {
            const Currency liquido = doc->FieldByName(N("VLRLIQ")).AsCurrency();
            cus->DisableControls();
            desabilitado = true;
            for (r->First(); !r->Eof(); r->Next()) {
                cus->Append();
                cus->FieldByName(N("VIRTUAL")).SetValue(r->FieldByName(N("RATEIO")).Value());
                cus->FieldByName(N("CODCUS")).SetValue(r->FieldByName(N("CODCUS")).AsString().trimmed());
                // Each row gets its share of the net value together with its percentage, so the
                // two columns agree without CentroFieldChanged, whose events are off here.
                cus->FieldByName(N("VLRRAT")).SetValue(ValorCentroFrete(r->FieldByName(N("RATEIO")).AsCurrency(), liquido).ParaVariant());
            }
            // Closes the last row appended by the loop. The condition above guarantees that there
            // was at least one.
            cus->Post();
            cus->First();
        }
    }
    CentroUpdateFooter(GridCentroCusto, cus);
}

// Gives the whole net value to business unit "0" with 100 %. An empty list receives a row, and
// otherwise the current row is rewritten. CalcVlrLiqExit calls it when the freight value changes,
// so the unit's value follows the bill.
void TfrmFrete::DefineUnidadeNegocioPadrao()
{
    TZQuery* ctr = m_dm->qrDin_CTR;
    TZQuery* doc = m_dm->qrDin_Compra;
    if (!ctr->Active())
        return;
    m_eventosCentros = false;
    const auto volta = qScopeGuard([this] { m_eventosCentros = true; });
    if (ctr->IsEmpty())
        ctr->Append();
    else if (ctr->State() == TZDataSetState::dsBrowse)
        ctr->Edit();
    ctr->FieldByName(N("CODCTR")).SetValue(N("0"));
    ctr->FieldByName(N("VLRRAT")).SetValue(doc->FieldByName(N("VLRLIQ")).Value());
    ctr->FieldByName(N("VIRTUAL")).SetValue(100);
    ctr->Post();
    CentroUpdateFooter(GridCTR, ctr);
}

// Recomputes the ICMS when the base or the rate loses the focus. The binding has already written
// the typed value to the bill by then, so the fields are read and not the texts. An ICMS value
// typed by hand is replaced on that occasion.
void TfrmFrete::CalculaICMSFrete()
{
    TZQuery* doc = m_dm->qrDin_Compra;
    if (!Editando(doc))
        return;
    doc->FieldByName(N("ICMFRE"))
        .SetValue(IcmsFrete(doc->FieldByName(N("BASFRE")).AsCurrency(), doc->FieldByName(N("PERFRE")).AsCurrency()).ParaVariant());
}

// The issue date cannot stay empty or lie in the future: both cases end with the server's current
// time, the second after a warning. Unlike the operation date, it does not take the focus back.
void TfrmFrete::dt_EmissaoExit()
{
    TZQuery* doc = m_dm->qrDin_Compra;
    if (!Editando(doc))
        return;
    TZField& f = doc->FieldByName(N("DATCMP"));
    if (f.IsNull())
        f.SetAsDateTime(ObtemDataHoraServidor());
    const QDateTime agora = ObtemDataHoraServidor();
    if (f.AsDateTime() > agora) {
        MostraMensagem(N("Data de Emissão superior a data de hoje."), Aviso, 1);
        f.SetAsDateTime(agora);
    }
}

void TfrmFrete::DBDATOPEExit()
{
    TZQuery* doc = m_dm->qrDin_Compra;
    if (!Editando(doc))
        return;
    // A future operation date goes back to the server's now, without a word; the picker
    // keeps the focus.
    const QDateTime agora = ObtemDataHoraServidor();
    if (doc->FieldByName(N("DATOPE")).AsDateTime() > agora) {
        doc->FieldByName(N("DATOPE")).SetAsDateTime(agora);
        QTimer::singleShot(0, DBDATOPE, [this] { DBDATOPE->setFocus(); });
    }
}

// Copies the address chosen by the user to the bill. The position in the combo leads to the
// record, item 0 being record 1, so the combo must keep the order in which EnderecosPadrao filled
// it. The state of the bill follows the address.
void TfrmFrete::ed_EndForChange(int indice)
{
    TZQuery* e = m_dm->qr_End;
    TZQuery* doc = m_dm->qrDin_Compra;
    if (!e->Active() || e->IsEmpty() || indice < 0 || indice >= e->RecordCount() || !doc->Active())
        return;
    e->SetRecNo(indice + 1);
    if (e->FieldByName(N("NUMEND")).IsNull())
        return;
    const QSignalBlocker b(cbEndereco);
    if (doc->State() == TZDataSetState::dsBrowse)
        doc->Edit();
    doc->FieldByName(N("FILEND")).SetValue(e->FieldByName(N("CODFIL")).Value());
    doc->FieldByName(N("NUMEND")).SetValue(e->FieldByName(N("NUMEND")).Value());
    doc->FieldByName(N("UFNOTA")).SetValue(e->FieldByName(N("SIGEST")).Value());
}

// Decides whether the PIS/COFINS credit base can be filled in, from the CFOP and the two tax
// situations. It runs after a choice in any of these combos and when a bill opens. The rows of the
// CFOP list are read by number, without moving its cursor.
void TfrmFrete::HabilitaNATBCC()
{
    TZQuery* doc = m_dm->qrDin_Compra;
    if (!doc->Active())
        return;
    // The chosen CFOP's "generates credit" flag, from the CFOP list.
    QString geraCredito;
    TZQuery* cfo = m_dm->qrCFOP;
    const QString codigo = DBCODCFO->currentData().toString();
    if (cfo->Active() && !codigo.isEmpty())
        for (int l = 0; l < cfo->RecordCount(); ++l)
            if (cfo->ValorLinha(l, cfo->IndiceCampo(N("CODTAB"))).toString() == codigo)
                geraCredito = cfo->ValorLinha(l, cfo->IndiceCampo(N("GERACREDITO"))).toString();
    const bool credito = CreditoPisCofinsFrete(DBCODCFO->currentText(), geraCredito, DBSITPIS->currentText(), DBSITPIS->isEnabled(),
                                               DBSITCOF->currentText(), DBSITCOF->isEnabled());
    if (credito) {
        DBNATBCC->setEnabled(true);
        CorInformacao(DBNATBCC);
        return;
    }
    if (doc->State() == TZDataSetState::dsBrowse)
        doc->Edit();
    // Cleared only when it holds something, so that a bill without a credit base gets no needless
    // change. A base that no longer applies must not be saved with the bill.
    if (!doc->FieldByName(N("NATBCC")).IsNull())
        doc->FieldByName(N("NATBCC")).Clear();
    DBNATBCC->setEnabled(false);
    Cor(DBNATBCC, QPalette::Button);
}

// Choosing the instalments page is allowed for either kind, but for "Conhecimento" it is disabled
// and a message says why. An empty grey page without explanation would look like a failure.
void TfrmFrete::PageControlChange()
{
    const bool fatura = rbConhecimentoFatura->isChecked();
    Fichario->widget(1)->setEnabled(fatura);
    if (!fatura && Fichario->currentIndex() == 1)
        MostraMensagem(N("Não existem Parcelamentos para opção de Conhecimento."), Aviso, 1);
}

void TfrmFrete::btnFinanceiroClick() { ExibeLancamentosDocumento(m_dm->qrDin_Compra); }

void TfrmFrete::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    AjustaMetades();
}

void TfrmFrete::AjustaMetades()
{
    // The business units take half of the apportionment tab, the invoice notes half of the
    // notes tab (less 4 pixels).
    if (m_abaRateios && m_grupoCTR)
        m_grupoCTR->setFixedWidth(m_abaRateios->width() / 2);
    // With a page 600 pixels high the group gets 296. On a very low page the subtraction would go
    // below zero, and qMax stops it at 0.
    if (m_abaObservacoes && m_grupoFatura)
        m_grupoFatura->setFixedHeight(qMax(0, m_abaObservacoes->height() / 2 - 4));
}

// ---- instalments

void TfrmFrete::GridParcelasUpdateFooter()
{
    GridParcelas->DefineTextoRodape(N("VLRPAR"), FormatFloat(N("#,##0.00"), m_totalParcelas.ParaReal()));
}

void TfrmFrete::btInsereParcCompraClick()
{
    if (m_dm->PagCompra->Active())
        m_dm->PagCompra->Append();
}

// The renumbering runs only when a row has really been deleted. It also brings the total and the
// footer up to date, so no other step is needed after it.
void TfrmFrete::btApagaParcCompraClick()
{
    if (!ExcluiParcelaDocumento(m_dm->PagCompra, true))
        return;
    GridParcelas->viewport()->update();
    NumeraParcelas();
}

// Numbers the rows again and takes over the total that the shared routine returns. It is the
// handler for typed cells too, so m_eventosParcelas is handed over with the dataset: the handler
// in FormCreate does nothing while it is down.
void TfrmFrete::NumeraParcelas()
{
    TZQuery* pag = m_dm->PagCompra;
    if (!pag->Active())
        return;
    m_totalParcelas = NumeraParcelasDocumento(pag, true, m_eventosParcelas).parcelas;
    GridParcelasUpdateFooter();
    GridParcelas->viewport()->update();
}

bool TfrmFrete::VencimentosEmOrdem() const { return VencimentosEmOrdemParcelas(m_dm->PagCompra); }

void TfrmFrete::btCondCompraClick()
{
    // The proposal itself is made by the routine shared with other documents. The two functions
    // passed let it open the instalments through this window's data module and renumber them
    // through this window, which also refreshes the footer.
    ParcelaDocumento(m_dm->qrDin_Compra, m_dm->PagCompra, GridParcelas, m_eventosParcelas,
                     [this](const QString& codfil, const QString& sequen) { m_dm->AbrePagCompra(codfil, sequen); },
                     [this] { NumeraParcelas(); });
}

// ---- cost centres and business units

void TfrmFrete::CentroUpdateFooter(TZGrade* grade, TZQuery* q)
{
    // Sums both columns as they stand, by row number, so the cursor and any open row are left
    // alone. A closed dataset shows zeros.
    Currency valores, percentuais;
    if (q->Active()) {
        for (int l = 0; l < q->RecordCount(); ++l) {
            valores += CurrencyDeVariant(q->ValorLinha(l, q->IndiceCampo(N("VLRRAT"))));
            percentuais += CurrencyDeVariant(q->ValorLinha(l, q->IndiceCampo(N("VIRTUAL"))));
        }
    }
    grade->DefineTextoRodape(N("VLRRAT"), FormatFloat(N("#,##0.00"), valores.ParaReal()));
    grade->DefineTextoRodape(N("VIRTUAL"), FormatFloat(N("#,##0.00"), percentuais.ParaReal()));
}

void TfrmFrete::CentroFieldChanged(TZGrade* grade, TZQuery* q, const QString& campo)
{
    // The writes made below change cells of the same grid. The flag keeps them from calling this
    // method again, and SrcCompraDataChange and the loaders use it for the same purpose.
    if (!m_eventosCentros || !q->Active())
        return;
    // 1. The base is the net value as shown.
    Currency base;
    // Without a net value there is nothing to take a percentage of, and dividing by it would fail.
    // The cells then stay as typed.
    if (!LeValorTexto(DBVLRLIQ->text(), base) || base == Currency(0))
        return;
    // 2.
    m_eventosCentros = false;
    // The row has to be posted before the cursor can go through the others. The state is
    // remembered so that the user can go on typing in the same row afterwards.
    const TZDataSetState estado = q->State();
    if (Editando(q))
        q->Post();
    const TZBookmark marca = q->GetBookmark();
    q->DisableControls();
    const bool valores = campo.compare(N("VLRRAT"), Qt::CaseInsensitive) == 0;
    const bool percentuais = campo.compare(N("VIRTUAL"), Qt::CaseInsensitive) == 0;
    Currency soma;
    try {
        // 3. Values typed: the percentages follow, rounded to cents.
        if (valores)
            for (q->First(); !q->Eof(); q->Next()) {
                q->Edit();
                // With a net value of 200, a typed value of 50 gives 25 %. All rows are computed
                // again, not only the one typed, so they share the same base.
                q->FieldByName(N("VIRTUAL")).SetValue(PercentualCentroFrete(q->FieldByName(N("VLRRAT")).AsCurrency(), base).ParaVariant());
                q->Post();
            }
        // 4. Percentages typed: the values follow, not rounded.
        if (percentuais)
            for (q->First(); !q->Eof(); q->Next()) {
                // Summed in this branch only. When values were typed, or just the code, the sum
                // stays 0 and the range test at the end looks only at a negative percentage in the
                // current row.
                soma += q->FieldByName(N("VIRTUAL")).AsCurrency();
                q->Edit();
                q->FieldByName(N("VLRRAT")).SetValue(ValorCentroFrete(q->FieldByName(N("VIRTUAL")).AsCurrency(), base).ParaVariant());
                q->Post();
            }
    } catch (...) {
        // On failure the position, the drawing of the grid and the events are restored before the
        // exception goes on. Otherwise the grid would stay frozen and deaf to what is typed next.
        q->GotoBookmark(marca);
        q->EnableControls();
        m_eventosCentros = true;
        throw;
    }
    // 5.
    grade->DefineTextoRodape(N("VLRRAT"), FormatFloat(N("#,##0.00"), base.ParaReal()));
    grade->DefineTextoRodape(N("VIRTUAL"), FormatFloat(N("#,##0.00"), 100));
    q->GotoBookmark(marca);
    q->EnableControls();
    // The row is opened again only if it was in edit before. One that was being inserted has been
    // posted above and stays so.
    if (estado == TZDataSetState::dsEdit && !q->IsEmpty())
        q->Edit();
    m_eventosCentros = true;
    // 6. The range of the percentages.
    if (soma < Currency(0) || soma > Currency(100) || q->FieldByName(N("VIRTUAL")).AsCurrency() < Currency(0)) {
        // The values are not undone: the user is warned and taken back to the percentage column.
        // The focus is set only if the grid can take it, since the check may run while the page is
        // hidden or disabled.
        MostraMensagem(N("Valores percentuais fora da faixa (0 a 100%)."), Aviso, 1);
        grade->VaiParaCampo(N("VIRTUAL"));
        if (grade->isEnabled() && grade->isVisible())
            grade->setFocus();
    }
}

// Works out the percentages of rows just loaded, relative to the total passed in and not to the
// bill's net value, which CentroFieldChanged uses.
void TfrmFrete::CalculaPercentuaisCentros(TZGrade* grade, TZQuery* q, Currency total)
{
    if (!q->Active() || q->IsEmpty())
        return;
    {
        m_eventosCentros = false;
        q->DisableControls();
        // The guard ends with the inner block, so controls and events are back before the footers
        // are written, also when a row fails.
        const auto volta = qScopeGuard([this, q] {
            q->EnableControls();
            m_eventosCentros = true;
        });
        for (q->First(); !q->Eof(); q->Next()) {
            q->Edit();
            q->FieldByName(N("VIRTUAL")).SetValue(PercentualCentroFrete(q->FieldByName(N("VLRRAT")).AsCurrency(), total).ParaVariant());
            q->Post();
        }
        q->First();
    }
    grade->DefineTextoRodape(N("VLRRAT"), FormatFloat(N("#,##0.00"), total.ParaReal()));
    // The base is the sum of these same rows, so they make up 100 % by definition. A total of 0
    // has no percentages, and the footer shows 0.
    grade->DefineTextoRodape(N("VIRTUAL"), FormatFloat(N("#,##0.00"), total == Currency(0) ? 0 : 100));
}
