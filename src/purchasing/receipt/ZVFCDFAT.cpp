/*
 * Finds, types, shows and saves one purchase invoice of a supplier or carrier, with its purchase
 * documents and instalments. The key fields or the search fill m_parametros, and CarregaFatura
 * then opens or creates the invoice in the data module's query and binds the screen to it. A
 * change to the documents, the currency or the operation date runs Recalcula, whose total passes
 * through GridItensUpdateFooter to the net value. GravaFatura posts what is being typed, checks a
 * plain copy of the values and writes only when there are no errors. An empty SEQUEN marks an
 * invoice not yet saved. The flags m_abrindo and m_recalculando stop loading and recalculating
 * from starting again through the events they cause.
 */
#include "ZVFCDFAT.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDFAT.h"
#include "ZVDCDFRE.h"
#include "ZVDDOMIN.h"
#include "ZVFLCCOM.h"
#include "ZVFLCFAT.h"
#include "ZVFLCPAR.h"
#include "ZVFParcela.h"
#include "ZVFVisLctos.h"
#include "ZVRtf.h"
#include "ZVUAchaFat.h"
#include "ZVUCDComum.h"
#include "ZVUCDFAT.h"
#include "ZVUCDFRE.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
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
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ZVRegistro;

// Runs during static initialisation, so the window can be made by its name without other code
// including this class. Each call makes a new window.
static TRegistraJanela s_registro("frmFatura", [](QWidget* pai) -> QWidget* { return new TfrmFatura(pai); });

namespace {
// Stays empty until DefineEditorNotasFatura sets it; EditaNota tests it and falls back to
// EditorNotasPadrao.
TEditorNotasFatura g_editorNotas;

// The literals hold accented letters such as "Série", so they must be read as UTF-8; a Latin-1
// conversion would show two wrong characters for each accent.
QString N(const char* t) { return QString::fromUtf8(t); }

const QString Aviso = QStringLiteral("Aviso");
const QString Erro = QStringLiteral("Erro");

// Blanks alone count as empty. The keys are padded with blanks on the left, so isEmpty() by itself
// would take a blank padded code for a filled one.
bool Vazio(const QString& t) { return t.trimmed().isEmpty(); }

// The code of the first entry whose text holds "98".
QString Codigo98(const QComboBox* c)
{
    for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i).contains(QLatin1String("98")))
            return c->itemData(i).toString();
    // Reached also while the combo is still empty, so the domain has to be loaded (FormShow)
    // before this lookup can find anything.
    return QString();
}

// The default rich-text editor of a note: a modal dialog over the note's plain text.
bool EditorNotasPadrao(QWidget* pai, const QString& titulo, QString& texto)
{
    QDialog d(pai);
    d.setWindowTitle(titulo);
    auto* l = new QVBoxLayout(&d);
    auto* ed = new TZRichEdit(&d);
    ed->setPlainText(texto);
    l->addWidget(ed);
    auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(bb, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(bb, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    l->addWidget(bb);
    d.resize(600, 400);
    // texto is written only after OK; on Cancel the caller's text stays as it was.
    if (d.exec() != QDialog::Accepted)
        return false;
    // Only the plain text goes back, so formatting made in this dialog is not kept.
    texto = ed->toPlainText();
    return true;
}
} // namespace

// Replaces the editor for every invoice window, since the variable is shared by the module.
// Passing an empty function brings the default dialog back.
void DefineEditorNotasFatura(TEditorNotasFatura editor) { g_editorNotas = std::move(editor); }

// Uses the data module given, or makes one when none is. MontaTela has to run before FormCreate,
// which hangs the data sets and their events on the grids built there.
TfrmFatura::TfrmFatura(QWidget* pai, TdmFatura* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmFatura()), m_parametros(nullptr)
{
    setObjectName(N("frmFatura"));
    setWindowTitle(N("Registro de Faturas"));
    // The window deletes itself once a close is accepted, so it has to be created with new, and
    // nobody may keep using the pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(700, 350);
    // The invoice search hands its documents to this register while its window exists.
    DefineRegistroFaturas(&m_dm->Registro);
    MontaTela();
    FormCreate();
}

// Takes back what the window lent to others: the document register, the delete event and the
// unsaved changes. The register is cleared only if it is still this one's, because a window opened
// later may have put its own in its place.
TfrmFatura::~TfrmFatura()
{
    if (RegistroFaturas() == &m_dm->Registro)
        DefineRegistroFaturas(nullptr);
    // The data module outlives the window: nothing of it may call back into this one.
    m_dm->Item->AfterDelete = nullptr;
    // The data module outlives the window: what the window left unsaved is dropped.
    m_dm->DescartaPendencias();
    delete m_parametros;
}

// ---- the screen

void TfrmFatura::MontaTela()
{
    // Builds the controls first, then tags, signals and event filters. The connections use buttons
    // created inside the Monta... methods, so those have to run before the connect calls.
    auto* raiz = new QVBoxLayout(this);
    auto* chaves = new QHBoxLayout;
    chaves->addWidget(new QLabel(N("Buscar por"), this));
    cmbBuscaPor = Combo(this, "cmbBuscaPor");
    cmbBuscaPor->addItems({N("Fornecedor"), N("Transportadora")});
    chaves->addWidget(cmbBuscaPor);
    lbParceiro = new QLabel(this);
    lbParceiro->setObjectName(N("lbParceiro"));
    chaves->addWidget(lbParceiro);
    EditFilial = Combo(this, "EditFilial");
    chaves->addWidget(EditFilial);
    DBCODFOR = Edicao(this, "DBCODFOR");
    // Six characters is also the width to which DBCODFORExit pads the code.
    DBCODFOR->setMaxLength(6);
    chaves->addWidget(DBCODFOR);
    btCODFOR = Botao(this, "btCODFOR", N("..."));
    // Without focus of its own, the button does not make DBCODFOR lose focus, so one click runs
    // DBCODFORExit once and not a second time through the event filter.
    btCODFOR->setFocusPolicy(Qt::NoFocus);
    chaves->addWidget(btCODFOR);
    chaves->addWidget(new QLabel(N("Série"), this));
    edNroSerie = Edicao(this, "edNroSerie");
    edNroSerie->setMaxLength(2);
    edNroSerie->setValidator(new QRegularExpressionValidator(QRegularExpression(N("[A-Za-z0-9 ]{0,2}")), edNroSerie));
    chaves->addWidget(edNroSerie);
    chaves->addWidget(new QLabel(N("Número"), this));
    edNroNota = Edicao(this, "edNroNota");
    edNroNota->setMaxLength(9);
    // Blanks are accepted besides digits because edNroNotaExit writes the number back padded with
    // blanks to nine places; a digits-only pattern would find that text invalid.
    edNroNota->setValidator(new QRegularExpressionValidator(QRegularExpression(N("[0-9 ]{0,9}")), edNroNota));
    chaves->addWidget(edNroNota);
    chaves->addStretch();
    btnFinanceiro = Botao(this, "btnFinanceiro", N("Financeiro"));
    btBusca = Botao(this, "btBusca", N("&Busca"), N("Buscar faturas. Via teclado use F4."));
    btDesfaz = Botao(this, "btDesfaz", N("&Desfaz"), N("Cancelar edição do registro. Via teclado use Esc."));
    BtDesativa = Botao(this, "BtDesativa", N("D&esativa"), N("Cancela a compra. Via teclado use F6."));
    btOK = Botao(this, "btOK", N("O&K"), N("Gravar o registro. Via teclado use F12."));
    for (QToolButton* b : {btnFinanceiro, btBusca, btDesfaz, BtDesativa, btOK})
        chaves->addWidget(b);
    raiz->addLayout(chaves);

    pnCabecalho = new QWidget(this);
    pnCabecalho->setObjectName(N("pnCabecalho"));
    auto* cab = new QHBoxLayout(pnCabecalho);
    auto* nomes = new QFormLayout;
    DBNOMCLI = Edicao(pnCabecalho, "DBNOMCLI");
    DBULTNOM = Edicao(pnCabecalho, "DBULTNOM");
    for (QLineEdit* e : {DBNOMCLI, DBULTNOM}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    nomes->addRow(N("Razão Social"), DBNOMCLI);
    nomes->addRow(N("Nome Fantasia"), DBULTNOM);
    cab->addLayout(nomes, 1);
    Imagem = new QLabel(pnCabecalho);
    Imagem->setObjectName(N("Imagem"));
    FlagCom = new QLabel(pnCabecalho);
    FlagCom->setObjectName(N("FlagCom"));
    cab->addWidget(Imagem);
    cab->addWidget(FlagCom);
    raiz->addWidget(pnCabecalho);

    auto* corpo = new QHBoxLayout;
    PainelDados = new QTabWidget(this);
    PainelDados->setObjectName(N("PainelDados"));
    PainelDados->addTab(MontaTotais(), N("&1 - Totais da Fatura"));
    PainelDados->addTab(MontaOutros(), N("&2 - Outros"));
    corpo->addWidget(PainelDados, 1);
    pcNegocios = new QTabWidget(this);
    pcNegocios->setObjectName(N("pcNegocios"));
    pcNegocios->addTab(MontaParcelas(), N("&3 - Parcelamentos"));
    pcNegocios->addTab(MontaDocumentos(), N("&2 - Compra"));
    pcNegocios->addTab(MontaObservacoes(), N("&5 - Observações"));
    corpo->addWidget(pcNegocios, 2);
    raiz->addLayout(corpo, 1);

    // Fields that stay writable on a saved invoice.
    for (QWidget* w : std::initializer_list<QWidget*>{DBUFNOTA, DBCODCFO, DBCODTRI, DBCODFPS, DBSITPIS, DBSITCOF, DBNATBCC})
        Tag(w, 9999);
    for (QWidget* w : std::initializer_list<QWidget*>{DBCHAVEA, DBCODSET, DBVLRLIQ})
        Tag(w, 999);

    connect(cmbBuscaPor, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { cmbBuscaPorChange(); });
    connect(btBusca, &QToolButton::clicked, this, [this] { Protegido([this] { btBuscaClick(); }); });
    connect(btDesfaz, &QToolButton::clicked, this, [this] { Protegido([this] { btDesfazClick(); }); });
    connect(btOK, &QToolButton::clicked, this, [this] { Protegido([this] { btOKClick(); }); });
    connect(BtDesativa, &QToolButton::clicked, this, [this] { Protegido([this] { BtDesativaClick(); }); });
    connect(btnFinanceiro, &QToolButton::clicked, this, [this] { Protegido([this] { btnFinanceiroClick(); }); });
    connect(btCODFOR, &QToolButton::clicked, this, [this] { Protegido([this] { DBCODFORExit(); }); });
    SerieEmMaiusculas(edNroSerie);
    F4BuscaNosCombos({cmbBuscaPor, EditFilial}, btBusca, [this] { Protegido([this] { btBuscaClick(); }); });
    connect(btInsereItens, &QToolButton::clicked, this, [this] { Protegido([this] { btInsereItensClick(); }); });
    connect(btApagaItens, &QToolButton::clicked, this, [this] { Protegido([this] { btApagaItensClick(); }); });
    connect(btInsereParcCompra, &QToolButton::clicked, this, [this] { Protegido([this] { btInsereParcCompraClick(); }); });
    connect(btApagaParcCompra, &QToolButton::clicked, this, [this] { Protegido([this] { btApagaParcCompraClick(); }); });
    connect(btCondCompra, &QToolButton::clicked, this, [this] { Protegido([this] { btCondCompraClick(); }); });
    // activated comes only from a choice by the user, not from an index set by code. Loading an
    // invoice therefore does not run HabilitaNATBCC once per combo; CarregaFatura calls it once
    // when everything is in place.
    for (QComboBox* c : {DBCODCFO, DBSITPIS, DBSITCOF})
        connect(c, QOverload<int>::of(&QComboBox::activated), this, [this] { Protegido([this] { HabilitaNATBCC(); }); });
    // Exits of the key fields, enter and exit of the body's fields (installed before the
    // fields are bound, so that the binding has written the value when these run).
    for (QWidget* w : std::initializer_list<QWidget*>{DBCODFOR, edNroNota, DBDATOPE, DBComboCODMOE, DBVLRTOT, DBOUTTAX,
                                                      DBCODSET, DBCODCFO, DBSITPIS, DBSITCOF, tsObservacao})
        w->installEventFilter(this);
    // Mouse events over the text of a scrolling editor reach its viewport and not the editor
    // itself, so the double click that opens the note has to be caught there.
    for (TZRichEdit* r : {DBOBSFAT, DBOBSERV})
        r->viewport()->installEventFilter(this);
}

QWidget* TfrmFatura::MontaTotais()
{
    auto* p = new QWidget(PainelDados);
    auto* l = new QVBoxLayout(p);
    auto* fo = new QFormLayout;
    DBDATOPE = Data(p, "DBDATOPE");
    fo->addRow(N("Operação"), DBDATOPE);
    l->addLayout(fo);
    auto* g = new QGroupBox(N("Totais das Compras"), p);
    auto* ft = new QFormLayout(g);
    DBComboCODMOE = Combo(g, "DBComboCODMOE");
    DBVLRTOT = Edicao(g, "DBVLRTOT");
    DBOUTTAX = Edicao(g, "DBOUTTAX");
    DBVLRLIQ = Edicao(g, "DBVLRLIQ");
    // The purchases total comes from the documents through GridItensUpdateFooter, and the net
    // value from CalcVlrLiqExit. DBVLRTOT can still take focus, which is why its exit is handled
    // in eventFilter.
    DBVLRTOT->setReadOnly(true);
    DBVLRLIQ->setReadOnly(true);
    DBVLRLIQ->setFocusPolicy(Qt::NoFocus);
    ft->addRow(N("Moeda"), DBComboCODMOE);
    ft->addRow(N("Compras"), DBVLRTOT);
    ft->addRow(N("Taxas"), DBOUTTAX);
    ft->addRow(N("Valor Líquido"), DBVLRLIQ);
    l->addWidget(g);
    l->addStretch();
    return p;
}

QWidget* TfrmFatura::MontaOutros()
{
    auto* p = new QWidget(PainelDados);
    auto* l = new QVBoxLayout(p);
    auto* gf = new QGroupBox(N("Dados Fiscais"), p);
    auto* ff = new QFormLayout(gf);
    DBUFNOTA = Combo(gf, "DBUFNOTA");
    DBCODCFO = Combo(gf, "DBCODCFO");
    DBCODTRI = Combo(gf, "DBCODTRI");
    DBCODFPS = Combo(gf, "DBCODFPS");
    DBSITPIS = Combo(gf, "DBSITPIS");
    DBSITCOF = Combo(gf, "DBSITCOF");
    ff->addRow(N("Unid. Federativa"), DBUFNOTA);
    ff->addRow(N("CFOP da Entrada"), DBCODCFO);
    ff->addRow(N("CST"), DBCODTRI);
    ff->addRow(N("Finalidade"), DBCODFPS);
    ff->addRow(N("CST do PIS:"), DBSITPIS);
    ff->addRow(N("CST do COFINS:"), DBSITCOF);
    l->addWidget(gf);
    auto* fc = new QFormLayout;
    DBCHAVEA = Edicao(p, "DBCHAVEA");
    // The access key of an NF-e has 44 digits.
    DBCHAVEA->setMaxLength(44);
    fc->addRow(N("Chave NF-e:"), DBCHAVEA);
    l->addLayout(fc);
    auto* gc = new QGroupBox(N("Classificação"), p);
    auto* fs = new QFormLayout(gc);
    DBCODSET = Combo(gc, "DBCODSET");
    fs->addRow(N("Setor"), DBCODSET);
    l->addWidget(gc);
    gbNATBCC = new QGroupBox(N("Base Cálculo Crédito de PIS/Cofins"), p);
    gbNATBCC->setObjectName(N("gbNATBCC"));
    DBNATBCC = Combo(gbNATBCC, "DBNATBCC");
    (new QVBoxLayout(gbNATBCC))->addWidget(DBNATBCC);
    // Hidden until HabilitaNATBCC decides. Its visibility is more than looks: GravaFatura clears
    // NATBCC while the box is hidden.
    gbNATBCC->setVisible(false);
    l->addWidget(gbNATBCC);
    l->addStretch();
    return p;
}

QWidget* TfrmFatura::MontaParcelas()
{
    auto* p = new QWidget(pcNegocios);
    auto* lo = new QVBoxLayout(p);
    lo->addLayout(MontaJurosMulta(p, DBVLTXJU, DBINCOJU, DBINTPJU, DBMOEJUR, DBINTPMU, DBVLTXMU));
    auto* barra = new QHBoxLayout;
    btInsereParcCompra = Botao(p, "btInsereParcCompra", N("Inclui"), N("Incluir parcela"));
    btApagaParcCompra = Botao(p, "btApagaParcCompra", N("Exclui"), N("Excluir parcela"));
    btCondCompra = Botao(p, "btCondCompra", N("Parcelar"), N("Sugerir o nº de pagamentos"));
    barra->addWidget(btInsereParcCompra);
    barra->addWidget(btApagaParcCompra);
    barra->addWidget(btCondCompra);
    barra->addStretch();
    lo->addLayout(barra);
    GridParcelas = new TZGrade(p);
    GridParcelas->setObjectName(N("GridParcelas"));
    GridParcelas->SetSelected({N("NUMPAR\t4\tNº\tF"), N("DATVEN\t10\tVencimento\tF"), N("VLRPAR\t15\tValor a Pagar\tF"),
                               N("SITUACAO\t10\tSituação\tT")});
    TZEditorColuna data;
    data.tipo = TZEditorColuna::ecData;
    GridParcelas->DefineEditorColuna(N("DATVEN"), data);
    for (const char* c : {"VLRPAR", "VLRPGT", "VLRDES", "VLRDIF"})
        GridParcelas->DefineRodape(N(c), rfTexto);
    // The enabled state of the insert button serves as the mark of an editable invoice, here and
    // in NumeraParcelas. isEnabled() also needs pcNegocios, the parent of its page, to be enabled.
    // On a saved invoice the whole grid is grey; on a new one only SITUACAO is.
    GridParcelas->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        if (!btInsereParcCompra->isEnabled() || campo.compare(N("SITUACAO"), Qt::CaseInsensitive) == 0)
            a.fundo = QApplication::palette().color(QPalette::Button);
    };
    lo->addWidget(GridParcelas, 1);
    // Texts and codes run in step: "Diária" stands where "D" stands. NovaFatura starts an invoice
    // with INCOJU "D", INTPJU "S" and INTPMU "%", so these codes have to stay in the lists, and an
    // entry added to one list needs its partner in the other.
    Itens(DBINCOJU, {N("Diária"), N("Mensal"), N("Anual"), N("0 - SEM CORREÇÃO"), N("MOEDA 1"), N("MOEDA 2"), N("MOEDA 3"), N("MOEDA 4")},
          {N("D"), N("M"), N("A"), N("0"), N("1"), N("2"), N("3"), N("4")});
    Itens(DBINTPJU, {N("% Juros Simples"), N("% Juros Compostos"), N("Juros em Valor Fixo")}, {N("S"), N("C"), N("F")});
    Itens(DBINTPMU, {N("Percentual (%)"), N("Valor Fixo ($)"), N("Perc. Corrigido (%)"), N("Valor Corrigido ($)")},
          {N("%"), N("$"), N("#"), N("@")});
    return p;
}

QWidget* TfrmFatura::MontaDocumentos()
{
    auto* p = new QWidget(pcNegocios);
    auto* lo = new QVBoxLayout(p);
    auto* barra = new QHBoxLayout;
    btInsereItens = Botao(p, "btInsereItens", N("Inclui"), N("Incluir documento"));
    btApagaItens = Botao(p, "btApagaItens", N("Exclui"), N("Excluir documento"));
    barra->addWidget(btInsereItens);
    barra->addWidget(btApagaItens);
    barra->addStretch();
    lo->addLayout(barra);
    GridItens = new TZGrade(p);
    GridItens->setObjectName(N("GridItens"));
    // The grid itself neither adds nor removes rows. Rows come from btInsereItensClick and
    // AdicionaDocumentos and go through btApagaItensClick, which lifts the protection of the
    // fields around the delete.
    GridItens->AllowInsert = false;
    GridItens->AllowDelete = false;
    TZEditorColuna busca;
    busca.tipo = TZEditorColuna::ecReticencias;
    busca.aoClicar = [this](TZGrade&) { Protegido([this] { DBVIRTUALCustomDlg(); }); };
    GridItens->DefineEditorColuna(N("VIRTUAL"), busca);
    // Documents enter only through the search: the cell's text takes no typing.
    DocumentosSoPelaBusca(GridItens);
    FiguraSituacaoDocumentos(GridItens);
    GridItens->DefineRodape(N("VLRCOR"), rfTexto);
    // On an editable invoice only the identification and the state keep the normal colour; the
    // other columns are filled by code and look locked. On a saved one everything is grey.
    GridItens->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        if (!btInsereItens->isEnabled() || (campo.compare(N("VIRTUAL"), Qt::CaseInsensitive) != 0 &&
                                            campo.compare(N("FLGEST"), Qt::CaseInsensitive) != 0))
            a.fundo = QApplication::palette().color(QPalette::Button);
    };
    lo->addWidget(GridItens, 1);
    return p;
}

QWidget* TfrmFatura::MontaObservacoes()
{
    tsObservacao = new QWidget(pcNegocios);
    tsObservacao->setObjectName(N("tsObservacao"));
    tsObservacao->setMinimumSize(1, 1);
    auto* lo = new QVBoxLayout(tsObservacao);
    gbObsFatura = new QGroupBox(N("&6 - Fatura"), tsObservacao);
    gbObsRegistro = new QGroupBox(N("&7 - Registro"), tsObservacao);
    DBOBSFAT = new TZRichEdit(gbObsFatura);
    DBOBSFAT->setObjectName(N("DBOBSFAT"));
    DBOBSERV = new TZRichEdit(gbObsRegistro);
    DBOBSERV->setObjectName(N("DBOBSERV"));
    (new QVBoxLayout(gbObsFatura))->addWidget(DBOBSFAT);
    (new QVBoxLayout(gbObsRegistro))->addWidget(DBOBSERV);
    lo->addWidget(gbObsFatura);
    lo->addWidget(gbObsRegistro, 1);
    return tsObservacao;
}

// Called by eventFilter each time the page changes size. The invoice note gets half the height,
// rounded down (301 gives 150), and the record note takes the rest through its stretch factor.
void TfrmFatura::AjustaObservacoes()
{
    gbObsFatura->setFixedHeight(qMax(0, tsObservacao->height() / 2));
}

// ---- creation and showing

void TfrmFatura::FormCreate()
{
    {
        // Keeps cmbBuscaPorChange from running while the window is still being made; FormShow
        // calls it later.
        const QSignalBlocker b(cmbBuscaPor);
        cmbBuscaPor->setCurrentIndex(0);
    }
    m_parametros = new TAchaFat();
    try {
        m_dm->qr_CFOP->Close();
        m_dm->qr_CFOP->Open();
        m_dm->AbreListaCompras();
        // Documents and instalments are opened with empty keys so that the grids and their models
        // have a data set before an invoice is chosen. CarregaFatura opens them again with the
        // real key.
        m_dm->AbreItens(QString(), QString());
        m_dm->AbrePagCompra(QString(), QString());
        GridItens->SetDataSet(m_dm->Item);
        GridParcelas->SetDataSet(m_dm->PagCompra);
        // A changed cell can alter numbers and totals, so the instalments are gone through again.
        // m_eventosParcelas holds this back while it is false, or a change made by code would
        // start another pass.
        connect(GridParcelas->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int) {
            if (m_eventosParcelas)
                Protegido([this] { NumeraParcelas(); });
        });
        connect(GridItens->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int) {
            if (!m_recalculando)
                Protegido([this] { Recalcula(); });
        });
        // Removing a document changes the total, and the grid's cell signal does not stand for a
        // delete, so the data set's own event is used. It captures this window, and the destructor
        // therefore has to reset it.
        m_dm->Item->AfterDelete = [this](TZQuery&) {
            if (!m_recalculando)
                Recalcula();
        };
        // The situation is never typed, whatever the instalments' data do.
        m_dm->PagCompra->AfterScroll = [](TZQuery& q) {
            if (TZField* f = q.FindField(QStringLiteral("SITUACAO")))
                f->ReadOnly = true;
        };
    } catch (const Exception& e) {
        MostraErroOriginal(N("Falha na abertura da tabela."), e.Message());
        // The window cannot be closed from inside its own constructor; the zero timer waits until
        // control is back in the event loop.
        QTimer::singleShot(0, this, [this] { FechaForm(this); });
        return;
    }
    PreencheCfops(DBCODCFO, m_dm->qr_CFOP);
}

// A show event can come more than once in a window's life. FormShow reloads the combos and returns
// the window to key entry, so m_mostrada lets it run only the first time; a repeat would disturb
// an open invoice.
void TfrmFatura::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_mostrada) {
        m_mostrada = true;
        FormShow();
    }
    // FormActivate: HabilitaEdicao shows the picture again.
    Imagem->setVisible(false);
}

// Loads the domains first, because findData(FilialAtual) can find the branch only in a filled
// combo. If the branch is not in the list the index becomes -1, nothing is selected, and
// DBCODFORExit later stops at the empty branch.
void TfrmFatura::FormShow()
{
    PreencheDominio(EditFilial, 31);
    PreencheDominio(DBComboCODMOE, 21);
    PreencheDominio(DBMOEJUR, 21);
    PreencheDominio(DBCODSET, 24);
    PreencheDominio(DBUFNOTA, 53);
    PreencheDominio(DBCODTRI, 102);
    PreencheDominio(DBSITPIS, 117);
    PreencheDominio(DBSITCOF, 118);
    PreencheDominio(DBCODFPS, 100);
    PreencheDominio(DBNATBCC, 121);
    cmbBuscaPorChange();
    EditFilial->setCurrentIndex(EditFilial->findData(FilialAtual));
    EditFilial->setFocus();
    PainelDados->setEnabled(false);
    pcNegocios->setEnabled(false);
    HabilitaEdicao(false, false);
    ColoreCampos(false, false);
    btnFinanceiro->setEnabled(false);
}

// Index 1 means carrier and any other value, also -1, supplier. LimpaCriterios, NovaFatura and the
// document search make the same test, so a new entry in the combo has to be considered in each of
// them.
void TfrmFatura::cmbBuscaPorChange()
{
    const bool fornecedor = cmbBuscaPor->currentIndex() != 1;
    lbParceiro->setText(cmbBuscaPor->currentText());
    pcNegocios->setTabText(1, fornecedor ? N("&2 - Compra") : N("&2 - Conhecimento"));
    GridItens->SetSelected({N("FLGEST\t2\t \tT"), N("VIRTUAL\t15\tIdentificação\tF"), N("VLRCOR\t15\tValor~Corrigido\tT"),
                            N("DESMOE\t10\tMoeda~Original\tT"), N("VLRLIQ\t15\tValor~Original\tT"),
                            fornecedor ? N("DATCMP\t12\tCompra\tT") : N("DATCMP\t12\tConhecimento\tT")});
}

// Ties the controls to the header query by field name. CarregaFatura calls it once, after the
// query has been opened for the first time; later invoices reuse the same query object and so the
// same bindings.
void TfrmFatura::Vincula()
{
    TZQuery* c = m_dm->qrDin_Fatura;
    const std::pair<QWidget*, const char*> campos[] = {
        {DBDATOPE, "DATOPE"}, {DBVLRTOT, "VLRTOT"}, {DBOUTTAX, "OUTTAX"}, {DBVLRLIQ, "VLRLIQ"}, {DBCHAVEA, "CHAVEA"},
        {DBVLTXJU, "VLTXJU"}, {DBVLTXMU, "VLTXMU"}, {DBOBSFAT, "OBSFAT"}, {DBOBSERV, "OBSERV"}};
    for (const auto& [w, campo] : campos)
        VinculaCampo(w, c, N(campo));
    const std::pair<QComboBox*, const char*> combos[] = {
        {DBComboCODMOE, "CODMOE"}, {DBMOEJUR, "MOEJUR"}, {DBCODSET, "CODSET"}, {DBUFNOTA, "UFNOTA"}, {DBCODCFO, "CODCFO"},
        {DBCODTRI, "CODTRI"}, {DBCODFPS, "CODFPS"}, {DBSITPIS, "SITPIS"}, {DBSITCOF, "SITCOF"}, {DBNATBCC, "NATBCC"},
        {DBINCOJU, "INCOJU"}, {DBINTPJU, "INTPJU"}, {DBINTPMU, "INTPMU"}};
    for (const auto& [combo, campo] : combos)
        VinculaCombo(combo, c, N(campo));
}

// ---- states

void TfrmFatura::HabilitaEdicao(bool aberta, bool editavel)
{
    // Three states are used: (false, false) for typing the key, (true, true) for a new invoice and
    // (true, false) for a saved one. The cancelled state is read from the query, so the invoice
    // has to be loaded before this call.
    TZQuery* doc = m_dm->qrDin_Fatura;
    const bool cancelada = doc->Active() && !doc->IsEmpty() && doc->FieldByName(N("FLGEST")).AsString() == QLatin1String("D");
    pnCabecalho->setEnabled(aberta);
    pcNegocios->setEnabled(aberta);
    pcNegocios->setCurrentIndex(0);
    Imagem->setVisible(editavel);
    // The key and the search are the reverse of the rest: they are open only while no invoice is,
    // so the key of an open invoice cannot be changed.
    for (QWidget* w : std::initializer_list<QWidget*>{cmbBuscaPor, EditFilial, DBCODFOR, btCODFOR, edNroSerie, edNroNota, btBusca})
        w->setEnabled(!aberta);
    btDesfaz->setEnabled(aberta);
    btOK->setEnabled(aberta && !cancelada);
    // Cancelling is offered only for a saved invoice that is not cancelled already; a new one is
    // simply abandoned with Esc.
    BtDesativa->setEnabled(aberta && !editavel && !cancelada);
    BtDesativa->setText(N("D&esativa"));
    // A cancelled invoice stops here, so PainelDados keeps the disabled state of key entry and
    // focus is not moved into it. Only the header and the right-hand tabs were enabled above.
    if (aberta && cancelada)
        return;
    PainelDados->setEnabled(aberta);
    const bool somenteLeitura = aberta && !editavel;
    DefineSomenteLeitura(PainelDados, somenteLeitura);
    TravaSomenteLeitura(PainelDados, somenteLeitura);
    ColoreCamposSomenteLeitura(PainelDados, somenteLeitura);
    // Computed values are never typed.
    DBVLRTOT->setReadOnly(true);
    DBVLRLIQ->setReadOnly(true);
    if (aberta) {
        PainelDados->setCurrentIndex(0);
        DBDATOPE->setFocus();
    } else {
        EditFilial->setFocus();
    }
}

// Takes the same two flags as HabilitaEdicao and is called right after it, so that colour and
// access agree. Key fields and value fields swap colours: while the key can be typed it is light
// and the values are grey.
void TfrmFatura::ColoreCampos(bool aberta, bool editavel)
{
    const std::initializer_list<QWidget*> chave{EditFilial, DBCODFOR, edNroSerie, edNroNota};
    const std::initializer_list<QWidget*> valores{DBDATOPE, DBComboCODMOE, DBVLRTOT, DBOUTTAX};
    if (aberta) {
        for (QWidget* w : chave)
            Cor(w, QPalette::Button);
        // Independent of editavel, because the credit base is one of the fields that stay writable
        // on a saved invoice.
        CorInformacao(DBNATBCC);
        for (QWidget* w : valores)
            Cor(w, editavel ? QPalette::Base : QPalette::Button);
        for (QWidget* w : std::initializer_list<QWidget*>{DBCODSET, GridParcelas}) {
            if (editavel)
                CorInformacao(w);
            else
                Cor(w, QPalette::Button);
        }
    } else {
        for (QWidget* w : chave)
            Cor(w, QPalette::Base);
        for (QWidget* w : valores)
            Cor(w, QPalette::Button);
        for (QWidget* w : std::initializer_list<QWidget*>{DBCODSET, GridParcelas, DBNATBCC})
            Cor(w, QPalette::Button);
    }
}

// Any state other than "Q" or "A" is drawn as cancelled, an empty one too. NovaFatura therefore
// has to set FLGEST before this runs.
void TfrmFatura::MostraEstado()
{
    const QString est = m_dm->qrDin_Fatura->FieldByName(N("FLGEST")).AsString();
    if (est == QLatin1String("Q")) {
        CarregaImagemForm(FlagCom, 50, 24);
        FlagCom->setToolTip(N("Esta fatura já foi quitada."));
    } else if (est == QLatin1String("A")) {
        CarregaImagemForm(FlagCom, 24, 24);
        FlagCom->setToolTip(N("Esta fatura está em aberto."));
    } else {
        CarregaImagemForm(FlagCom, 9, 24);
        FlagCom->setToolTip(N("Esta fatura foi cancelada."));
    }
}

// ---- keys and events

bool TfrmFatura::eventFilter(QObject* objeto, QEvent* evento)
{
    // Works as the exit and enter events of the fields. Apart from the double click on a note,
    // events are passed on, so the controls still behave normally.
    const QEvent::Type tipo = evento->type();
    if (tipo == QEvent::Resize && objeto == tsObservacao)
        AjustaObservacoes();
    // Returning true consumes the double click, so the editor does not also select the word under
    // the mouse.
    if (tipo == QEvent::MouseButtonDblClick) {
        if (objeto == DBOBSFAT->viewport()) {
            Protegido([this] { EditaNota(DBOBSFAT); });
            return true;
        }
        if (objeto == DBOBSERV->viewport()) {
            Protegido([this] { EditaNota(DBOBSERV); });
            return true;
        }
    }
    // Remembers the value on entry so that the exit can tell whether it changed. Without this each
    // visit to the date or the currency would convert the documents again.
    if (tipo == QEvent::FocusIn) {
        if (objeto == DBDATOPE)
            m_dataOperacaoAnterior = m_dm->qrDin_Fatura->Active() ? m_dm->qrDin_Fatura->FieldByName(N("DATOPE")).AsDateTime() : QDateTime();
        else if (objeto == DBComboCODMOE)
            m_moedaAnterior = m_dm->qrDin_Fatura->Active() ? m_dm->qrDin_Fatura->FieldByName(N("CODMOE")).AsString() : QString();
        else if (objeto == DBCODSET)
            SelecionaSetorUnico();
    }
    if (tipo == QEvent::FocusOut) {
        const auto razao = static_cast<QFocusEvent*>(evento)->reason();
        // Opening a combo's list or switching to another window also takes focus away, but the
        // user has not left the field. Treating that as an exit would run searches and messages
        // while he is still in it.
        const bool deVerdade = razao != Qt::PopupFocusReason && razao != Qt::ActiveWindowFocusReason;
        // The exit of the number is queued: it opens dialogs and moves focus, which must wait
        // until the current focus change is over. Since another action can start in between,
        // edNroNotaExit tests m_abrindo and the enabled state again when it finally runs.
        if (deVerdade) {
            if (objeto == DBCODFOR && DBCODFOR->isEnabled())
                Protegido([this] { DBCODFORExit(); });
            else if (objeto == edNroNota && edNroNota->isEnabled() && !m_abrindo)
                QMetaObject::invokeMethod(this, [this] { edNroNotaExit(); }, Qt::QueuedConnection);
            else if (objeto == DBDATOPE)
                Protegido([this] { DBDATOPEExit(); });
            else if (objeto == DBComboCODMOE)
                Protegido([this] { DBComboCODMOEExit(); });
            else if (objeto == DBVLRTOT || objeto == DBOUTTAX)
                Protegido([this] { CalcVlrLiqExit(); });
            else if (objeto == DBCODCFO || objeto == DBSITPIS || objeto == DBSITCOF)
                Protegido([this] { HabilitaNATBCC(); });
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

// FormKeyDown comes first, so Ctrl+Enter opens the note. Plain Enter is refused there and moves to
// the next field, as Tab does.
void TfrmFatura::keyPressEvent(QKeyEvent* e)
{
    if (FormKeyDown(e))
        return;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Returns true for a function key even when its button is disabled, so the key is used up and goes
// no further. Esc has two meanings: it undoes while an invoice is open and closes the window
// otherwise.
bool TfrmFatura::FormKeyDown(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        if (btBusca->isEnabled())
            Protegido([this] { btBuscaClick(); });
        return true;
    case Qt::Key_F6:
        if (BtDesativa->isEnabled())
            Protegido([this] { BtDesativaClick(); });
        return true;
    case Qt::Key_F12:
        if (btOK->isEnabled())
            Protegido([this] { btOKClick(); });
        return true;
    case Qt::Key_Escape:
        if (btDesfaz->isEnabled())
            Protegido([this] { btDesfazClick(); });
        else
            FechaForm(this);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (e->modifiers() & Qt::ControlModifier) {
            Protegido([this] { EditaNota(DBOBSERV); });
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Two kinds of change count: rows already posted to the cache, and a row still being edited.
// CarregaFatura puts the header in edit state as it opens it, so the state alone proves nothing
// and Modified() has to be asked as well.
bool TfrmFatura::TemPendencias() const
{
    for (const TZQuery* q : {m_dm->qrDin_Fatura, m_dm->Item, m_dm->PagCompra})
        if (q->Active() && (q->UpdatesPending() || (Editando(q) && q->Modified())))
            return true;
    return false;
}

// No question is asked when nothing can be saved, that is when btOK is disabled. "Yes" lets the
// window close only if GravaFatura succeeds, "No" drops the changes, and any other answer keeps
// the window open.
bool TfrmFatura::PodeFechar()
{
    if (!TemPendencias() || !btOK->isEnabled())
        return true;
    const int r = MostraMensagem(N("Foram alterados dados da fatura. Deseja gravar as alterações antes de sair da tela?"), Aviso, 4);
    if (r == idYes) {
        PostaCampoAtual();
        return GravaFatura();
    }
    if (r == idNo) {
        m_dm->DescartaPendencias();
        return true;
    }
    return false;
}

void TfrmFatura::closeEvent(QCloseEvent* e)
{
    // Starts as false so that an exception inside PodeFechar, which skips the assignment, cannot
    // let the window close.
    bool pode = false;
    Protegido([&] { pode = PodeFechar(); });
    if (!pode) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

// Works only while the header is being edited and the note is not locked, which keeps the notes of
// a cancelled invoice unchanged.
void TfrmFatura::EditaNota(TZRichEdit* nota)
{
    TZQuery* doc = m_dm->qrDin_Fatura;
    if (!Editando(doc) || nota->isReadOnly())
        return;
    QString texto = nota->toPlainText();
    const QString titulo = nota == DBOBSFAT ? N("Observação da Fatura") : N("Observação do Registro");
    const bool ok = g_editorNotas ? g_editorNotas(titulo, texto) : EditorNotasPadrao(this, titulo, texto);
    if (!ok)
        return;
    nota->setPlainText(texto);
    // The field stores rich text while the dialog handles plain text, so the text passes through
    // the control and its Rtf() is stored. GravaFatura turns it back into plain text for its
    // checks.
    doc->FieldByName(nota == DBOBSFAT ? N("OBSFAT") : N("OBSERV")).SetAsString(nota->Rtf());
}

// ---- the partner and the key

void TfrmFatura::DBCODFORExit()
{
    // 1.
    QString filial = EditFilial->currentData().toString();
    // The code is padded with blanks on the left to six places, "123" becoming three blanks and
    // "123". An empty code stays empty instead of becoming six blanks.
    QString codigo = Vazio(DBCODFOR->text()) ? QString() : PreencheEsquerda(DBCODFOR->text().trimmed(), QLatin1Char(' '), 6);
    DBCODFOR->setText(codigo);
    // 2.
    {
        TfrmAchaPar busca(this);
        const bool achou = cmbBuscaPor->currentIndex() == 1 ? busca.LocalizaTransportadora(filial, codigo)
                                                            : busca.LocalizaFornecedor(filial, codigo);
        if (achou) {
            EditFilial->setCurrentIndex(EditFilial->findData(filial));
            DBCODFOR->setText(codigo);
        }
    }
    // 3.
    filial = EditFilial->currentData().toString();
    // Branch and code are read from the controls again, because the search may have replaced both.
    // With either missing there is no partner to show or check.
    codigo = DBCODFOR->text();
    if (Vazio(filial) || Vazio(codigo))
        return;
    QString nome, fantasia;
    m_dm->LeParceiro(filial, codigo, nome, fantasia);
    DBNOMCLI->setText(nome);
    DBULTNOM->setText(fantasia);
    // 4.
    if (!m_dm->PermiteParceiro(filial, codigo)) {
        MostraMensagem(N("Usuário sem permissão para registrar fatura para este parceiro!"), Aviso, 1);
        EditFilial->setFocus();
        throw EAbort();
    }
}

// The same criteria object serves one search after another, so it is emptied first; a SeqCan or
// Situacao left from the last invoice would steer the next load. The partner type is 4 for
// carriers and 3 for suppliers.
void TfrmFatura::LimpaCriterios()
{
    m_parametros->Limpa();
    m_parametros->TipoParceiro = cmbBuscaPor->currentIndex() == 1 ? 4 : 3;
}

// Looks the typed key up and opens what is found. It is also entered by a queued call, so the
// state is tested again here and not only where the call was queued.
void TfrmFatura::edNroNotaExit()
{
    if (m_abrindo || !edNroNota->isEnabled())
        return;
    // Messages and the search window take focus away from the fields; without the flag that would
    // start this lookup a second time. The guard lowers it on every way out.
    m_abrindo = true;
    const auto volta = qScopeGuard([this] { m_abrindo = false; });
    // 1.
    if (Vazio(edNroNota->text())) {
        MostraMensagem(N("Informe o número da nota."), N("Atenção"), 0);
        cmbBuscaPor->setFocus();
        return;
    }
    try {
        // 2.
        TAchaFat* p = m_parametros;
        LimpaCriterios();
        p->Estados = 1 | 2 | 4;
        p->FilFor = EditFilial->currentData().toString();
        p->CodFor = Vazio(DBCODFOR->text()) ? QString() : PreencheEsquerda(DBCODFOR->text().trimmed(), QLatin1Char(' '), 6);
        p->CodSer = edNroSerie->text().trimmed().toUpper();
        // Leading zeros go before the padding, so "000123" and "123" give the same key: six blanks
        // and "123". A number of zeros only becomes empty and is refused below, instead of turning
        // into nine blanks.
        const QString numero = RemoveZerosEsquerda(edNroNota->text().trimmed());
        p->NumNot = numero.isEmpty() ? QString() : PreencheEsquerda(numero, QLatin1Char(' '), 9);
        edNroNota->setText(p->NumNot);
        // 3.
        const bool achou = CriaFrmAchaFat()->PesquisaFatura(p);
        // The answer of the search decides the rest: 2 asks for a new invoice, 3 for an existing
        // one, 7 for a new one in place of a cancelled one, and 6 says the supplier was not found.
        // For other answers focus returns to the partner's code.
        const int status = p->Situacao;
        // 4.
        if (achou || status == 2 || status == 3 || status == 7) {
            if (!Vazio(p->FilFor) && !Vazio(p->CodFor) && !Vazio(p->CodSer) && !Vazio(p->NumNot))
                CarregaFatura();
            else
                MostraMensagem(N("Nenhum documento encontrado!"), Aviso, 2);
        }
        // 5.
        if (status == 6)
            MostraMensagem(N("Fornecedor não foi encontrado!"), Aviso, 2);
        // 6.
        if (status != 2 && status != 3 && status != 7 && DBCODFOR->isEnabled())
            DBCODFOR->setFocus();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        // An error can come halfway through a load, so the window returns to key entry before the
        // message is shown.
        HabilitaEdicao(false, false);
        ColoreCampos(false, false);
        MostraMensagem(e.Message(), Erro, 0);
    }
}

void TfrmFatura::btBuscaClick()
{
    // While the search is open a second click or F4 must not start another; both depend on this
    // button being enabled. The ways out without an invoice switch it on again.
    btBusca->setEnabled(false);
    TAchaFat* p = m_parametros;
    LimpaCriterios();
    p->CodFil = FilialAtual;
    p->Situacao = 0;
    p->Origem = N("FAT");
    // The same search also chooses documents for the list (DBVIRTUALCustomDlg). Lowering the flag
    // makes sure this time it looks for an invoice.
    m_dm->DefineIncluindoDocumentos(false);
    TfrmAchaFat* busca = CriaFrmAchaFat();
    busca->AbrePesquisa(p);
    if (!busca->ConfirmouOK()) {
        btBusca->setEnabled(true);
        return;
    }
    // Set again after the search, so the test for another branch at the start of CarregaFatura
    // passes on this path. In edNroNotaExit the value is left as it stands, and that test can
    // refuse.
    p->CodFil = FilialAtual;
    EditFilial->setCurrentIndex(EditFilial->findData(p->FilFor));
    DBCODFOR->setText(p->CodFor);
    edNroSerie->setText(p->CodSer.trimmed());
    edNroNota->setText(p->NumNot);
    m_abrindo = true;
    const auto volta = qScopeGuard([this] { m_abrindo = false; });
    try {
        // After a refused load the window is still in key entry, where btOK is disabled, so the
        // search is offered again. With btOK enabled an invoice is open and the button keeps its
        // state.
        if (!CarregaFatura())
            btBusca->setEnabled(btBusca->isEnabled() || !btOK->isEnabled());
    } catch (const EAbort&) {
        btBusca->setEnabled(true);
    } catch (const Exception& e) {
        HabilitaEdicao(false, false);
        ColoreCampos(false, false);
        MostraMensagem(e.Message(), Erro, 0);
    }
}

// Copies the key out of the criteria of the last search. GravaFatura uses it again when saving, so
// m_parametros must not be overwritten while an invoice is open.
TChaveFatura TfrmFatura::ChaveCriterios() const
{
    TChaveFatura c;
    c.codfil = m_parametros->CodFil;
    c.filfor = m_parametros->FilFor;
    c.codfor = m_parametros->CodFor;
    c.codser = m_parametros->CodSer;
    c.numnot = m_parametros->NumNot;
    return c;
}

// Opens the invoice described by m_parametros, or starts a new one. It returns false after a
// refusal it has already reported and throws EAbort when the key belongs to another kind of
// document; in both cases no new invoice has been started. The numbered steps depend on their
// order: header, then documents, then instalments, and the enabling of the controls only after the
// data is there.
bool TfrmFatura::CarregaFatura()
{
    TAchaFat* p = m_parametros;
    TZQuery* doc = m_dm->qrDin_Fatura;
    // 1.
    if (!Vazio(p->CodFil) && p->CodFil.trimmed() != FilialAtual) {
        MostraMensagem(N("Documento já cadastrado na filial ") + p->CodFil, Aviso, 2);
        p->CodFil.clear();
        return false;
    }
    if (Vazio(p->CodFil))
        p->CodFil = FilialAtual;
    // 2.
    EditFilial->setCurrentIndex(EditFilial->findData(p->FilFor));
    DBCODFOR->setText(p->CodFor);
    edNroSerie->setText(p->CodSer.trimmed());
    edNroNota->setText(p->NumNot);
    // 3.
    QString tipo;
    // The same key may already stand as another kind of purchase document. Finding nothing, or
    // finding "FATURA" in upper or lower case, lets the load go on.
    if (ObtemTipoDocumentoCompra(p->FilFor, p->CodFor, p->CodSer, p->SubSer, p->NumNot, tipo) &&
        tipo.trimmed().toUpper() != QLatin1String("FATURA")) {
        MostraMensagem(N("Este documento já existe como ") + tipo, Aviso, 2);
        btBusca->setEnabled(true);
        throw EAbort();
    }
    // The partner's right is asked again: the number can be left after a refused code.
    if (!m_dm->PermiteParceiro(p->FilFor, p->CodFor)) {
        MostraMensagem(N("Usuário sem permissão para registrar fatura para este parceiro!"), Aviso, 1);
        EditFilial->setFocus();
        return false;
    }
    // 4.
    int status = p->Situacao;
    if (status != 2 && status != 3 && status != 7) {
        MostraMensagem(N("Dados incompletos."), Erro, 0);
        EditFilial->setFocus();
        return false;
    }
    const TChaveFatura chave = ChaveCriterios();
    // 5.
    bool copiaCancelada = false;
    // Turns a request for a new invoice into opening the existing one: status 2 or 7 with a count
    // above zero becomes 3. Otherwise the same number would be recorded twice.
    if (m_dm->ContaFaturas(chave, status == 7) > 0) {
        MostraMensagem(N("Este documento já foi reprocessado !"), N("Aviso!"), 2);
        // "Novo" over a cancelled invoice while an active one holds the number: the active
        // invoice is the one to open, not the cancelled one the search chose. An invoice the
        // user picked (a cancelled one too) is the one that opens.
        if (status == 7)
            p->SeqCan.clear();
        status = p->Situacao = 3;
    } else if (status == 7) {
        // On success NovaFatura takes its values from the row read here; on failure copiaCancelada
        // stays false and the new invoice gets the usual defaults.
        copiaCancelada = m_dm->LeFaturaCancelada(chave, p->SeqCan);
    }
    // Another invoice being typed is dropped.
    if (doc->Active()) {
        // The row being typed is dropped first and the cached changes after it, both before the
        // query is opened for another invoice.
        if (doc->State() != TZDataSetState::dsBrowse)
            doc->Cancel();
        doc->CancelUpdates();
    }
    // 6.
    m_dm->AbreFatura(chave, status == 3 ? p->SeqCan : QString());
    // Done after the first opening and never repeated, as the bindings belong to the query and not
    // to one invoice.
    if (!m_vinculado) {
        m_vinculado = true;
        Vincula();
    }
    m_abrindo = true;
    const auto volta = qScopeGuard([this] { m_abrindo = false; });
    // 7.
    bool editavel = false;
    if (status == 3) {
        if (doc->IsEmpty()) {
            MostraMensagem(N("Nenhum documento encontrado!"), Aviso, 2);
            doc->Close();
            return false;
        }
        btnFinanceiro->setEnabled(true);
    } else {
        if (status == 2) {
            btnFinanceiro->setEnabled(false);
            TfrmAchaCom series(this);
            // Only a wholly new invoice has its series checked; for status 7 the number was
            // already in use with that series. A refusal closes the query, so no half-started
            // invoice stays behind.
            if (!series.ValidaSerie(p->CodSer.trimmed(), N("000"), FilialUsuario, CodigoUsuario, QLatin1Char('C'))) {
                doc->Close();
                return false;
            }
        } else {
            btnFinanceiro->setEnabled(true);
        }
        NovaFatura(chave, copiaCancelada);
        editavel = true;
    }
    // 8.
    for (QWidget* w : std::initializer_list<QWidget*>{btInsereItens, btApagaItens, btInsereParcCompra, btApagaParcCompra, btCondCompra})
        w->setEnabled(editavel);
    CarregaImagemForm(Imagem, editavel ? 49 : 9, 24);
    // 9.
    m_totalCompras = m_totalParcelas = m_totalPago = m_totalDescontos = m_totalDiferencas = Currency();
    // 10.
    MostraEstado();
    DBNOMCLI->setText(doc->FieldByName(N("NOMCLI")).AsString());
    DBULTNOM->setText(doc->FieldByName(N("ULTNOM")).AsString());
    // 11.
    m_dm->AbreItens(doc->FieldByName(N("CODFIL")).AsString(), doc->FieldByName(N("SEQUEN")).AsString());
    GridItens->setEnabled(editavel);
    // The converted value is not stored with the documents, so VLRCOR has to be computed again
    // each time an invoice is opened.
    if (!m_dm->Item->IsEmpty())
        Recalcula();
    m_dm->ProtegeCamposCompra(true);
    // Needed for an empty list too: the footer then shows zero instead of the last invoice's
    // total, and the VLRTOT of a new invoice, even one copied from a cancelled one, starts from
    // its own documents.
    GridItensUpdateFooter();
    // 12.
    m_dm->AbrePagCompra(doc->FieldByName(N("CODFIL")).AsString(), doc->FieldByName(N("SEQUEN")).AsString());
    // The numbers, due dates and values of a saved invoice's instalments are only shown. ReadOnly
    // stays on the field objects, so it has to be set both ways on each load.
    for (const char* c : {"NUMPAR", "DATVEN", "VLRPAR"})
        if (TZField* f = m_dm->PagCompra->FindField(N(c)))
            f->ReadOnly = !editavel;
    if (!m_dm->PagCompra->IsEmpty())
        NumeraParcelas();
    GridParcelasUpdateFooter();
    // 13.
    if (doc->State() == TZDataSetState::dsBrowse)
        doc->Edit();
    // By now the header is in edit state even for a saved invoice, because some of its fields stay
    // writable. HabilitaEdicao decides which controls may use that.
    HabilitaEdicao(true, editavel);
    ColoreCampos(true, editavel);
    DBVLRTOT->setReadOnly(true);
    const bool cancelada = doc->FieldByName(N("FLGEST")).AsString() == QLatin1String("D");
    for (TZRichEdit* r : {DBOBSFAT, DBOBSERV})
        r->DefineTravado(cancelada);
    // A cancelled invoice is only looked at: its interest and fine stay as they are (also
    // when their binding shows them again).
    DefineSomenteLeitura(pcNegocios->widget(0), cancelada);
    TravaSomenteLeitura(pcNegocios->widget(0), cancelada);
    // 14.
    if (status == 2)
        PadroesPisCofins();
    // 15.
    SelecionaSetorUnico();
    HabilitaNATBCC();
    // The loaded values are the starting point of the comparisons in DBComboCODMOEExit and
    // DBDATOPEExit, so leaving an untouched field does not recalculate.
    m_moedaAnterior = doc->FieldByName(N("CODMOE")).AsString();
    m_dataOperacaoAnterior = doc->FieldByName(N("DATOPE")).AsDateTime();
    return true;
}

// Inserts the header row and fills it, either from a cancelled invoice or with defaults. SEQUEN is
// left empty on both paths, and by that the rest of the class knows the invoice has never been
// saved.
void TfrmFatura::NovaFatura(const TChaveFatura& chave, bool deCancelada)
{
    TZQuery* doc = m_dm->qrDin_Fatura;
    doc->Insert();
    auto define = [doc](const char* campo, const QVariant& valor) { TdmFrete::DefineForcado(*doc, N(campo), valor); };
    if (deCancelada) {
        // "Novo" in place of a cancelled invoice: its values copied.
        TZQuery* c = m_dm->qrDin_BuscaFat;
        // Only the listed fields are copied. SEQUEN and the access key CHAVEA are not among them,
        // so the new invoice does not take over the identity of the old one.
        for (const char* campo : {"CODFIL", "FILFOR", "CODFOR", "TIPPAR", "CODSER", "NUMNOT", "OUTTAX", "NOMCLI", "ULTNOM", "DESCON",
                                  "QTDTOT", "VLRTOT", "DATCMP", "DATOPE", "CODMOE", "MOEJUR", "CODSET", "NOTESP", "TIPNOT", "NATBCC"})
            define(campo, c->FieldByName(N(campo)).Value());
        // Set apart from the copy: the source row is cancelled, and its "D" would make the new
        // invoice cancelled from the start.
        define("FLGEST", N("A"));
        c->Close();
        return;
    }
    // The date comes from the server and not from the workstation's clock; purchase and operation
    // date get the same moment.
    const QDateTime agora = ObtemDataHoraServidor();
    const std::pair<const char*, QVariant> valores[] = {
        {"CODFIL", chave.codfil}, {"FILFOR", chave.filfor}, {"CODFOR", chave.codfor},
        {"TIPPAR", cmbBuscaPor->currentIndex() == 1 ? N("T") : N("F")}, {"CODSER", chave.codser}, {"NUMNOT", chave.numnot},
        {"FLGEST", N("A")}, {"OUTTAX", 0}, {"NOMCLI", m_parametros->NomCli}, {"ULTNOM", m_parametros->UltNom}, {"DESCON", 0},
        {"QTDTOT", 0}, {"VLRTOT", 0}, {"VLRLIQ", 0}, {"DATCMP", agora}, {"DATOPE", agora}, {"CODMOE", 0}, {"MOEJUR", 0},
        {"CODSET", 1}, {"NOTESP", N("F")}, {"TIPNOT", N("F")}, {"INCOJU", N("D")}, {"INTPJU", N("S")}, {"INTPMU", N("%")},
        {"CODFPS", N("07")}};
    for (const auto& [campo, valor] : valores)
        define(campo, valor);
}

// Runs only for a wholly new invoice and only fills empty fields. The code is found through the
// combo's text, so the field gets a value the combo can show.
void TfrmFatura::PadroesPisCofins()
{
    TZQuery* doc = m_dm->qrDin_Fatura;
    if (Vazio(doc->FieldByName(N("SITPIS")).AsString()))
        TdmFrete::DefineForcado(*doc, N("SITPIS"), Codigo98(DBSITPIS));
    if (Vazio(doc->FieldByName(N("SITCOF")).AsString()))
        TdmFrete::DefineForcado(*doc, N("SITCOF"), Codigo98(DBSITCOF));
}

// ---- documents

void TfrmFatura::btInsereItensClick()
{
    // Adds an empty row whose identification cell opens the search. If no document is chosen, the
    // row is dropped by DBVIRTUALCustomDlg, Recalcula or GravaFatura, whichever comes first.
    if (m_dm->Item->Active())
        m_dm->Item->Append();
}

void TfrmFatura::btApagaItensClick()
{
    TZQuery* i = m_dm->Item;
    if (!i->Active())
        return;
    // A row still being inserted is not in the list yet, so it is cancelled and the total stays as
    // it was.
    if (i->State() == TZDataSetState::dsInsert) {
        i->Cancel();
        return;
    }
    if (i->IsEmpty())
        return;
    // Only the list loses it: the document itself is never deleted.
    m_dm->ProtegeCamposCompra(false);
    // The protection comes back even if the delete fails. Delete itself triggers AfterDelete and
    // so Recalcula, which brings the total up to date.
    const auto volta = qScopeGuard([this] { m_dm->ProtegeCamposCompra(true); });
    i->Delete();
    GridItens->viewport()->update();
}

void TfrmFatura::DBVIRTUALCustomDlg()
{
    TZQuery* i = m_dm->Item;
    TZQuery* doc = m_dm->qrDin_Fatura;
    // The cell's editor is closed without taking its text.
    FechaEditorSemTexto(GridItens);
    // 1.
    TAchaFat criterios;
    // A separate set of criteria, because m_parametros still holds the key of the open invoice,
    // which ChaveCriterios needs when saving.
    criterios.Limpa();
    criterios.CodFil = doc->FieldByName(N("CODFIL")).AsString();
    criterios.FilFor = doc->FieldByName(N("FILFOR")).AsString();
    criterios.CodFor = doc->FieldByName(N("CODFOR")).AsString();
    criterios.TipoParceiro = m_parametros->TipoParceiro;
    criterios.Estados = cmbBuscaPor->currentIndex() == 1 ? (1 | 4) : 1;
    criterios.TipNot = N("NF");
    criterios.Bloqueios = 7;
    criterios.FiltroExtra = N("AND PES.SEQPAG IS NULL");
    criterios.Situacao = 0;
    criterios.Origem = N("COM");
    // 5. Whatever happens, the flag goes down and the sector is chosen when it is the only one.
    const auto volta = qScopeGuard([this] {
        m_dm->DefineIncluindoDocumentos(false);
        SelecionaSetorUnico();
    });
    // 2.
    m_dm->AbreListaCompras();
    // The flag tells the data module that the search is choosing documents for this list. It is
    // raised only after the list was reopened, so the choice starts from a fresh list.
    m_dm->DefineIncluindoDocumentos(true);
    const bool escolheu = CriaFrmAchaFat()->PesquisaFatura(&criterios);
    // An empty row of "Inclui" is dropped: the documents come in rows of their own.
    if (i->State() == TZDataSetState::dsInsert && Vazio(i->FieldByName(N("SEQUEN")).AsString()))
        i->Cancel();
    else if (Editando(i))
        i->Cancel();
    if (escolheu) {
        AdicionaDocumentos();
        return;
    }
    // 4.
    if (Vazio(doc->FieldByName(N("SEQUEN")).AsString()))
        MostraMensagem(cmbBuscaPor->currentIndex() == 1 ? N("Não há compras a serem faturadas para esta Transportadora")
                                                         : N("Não há compras a serem faturadas para este Fornecedor"),
                       N("Aviso !"), 2);
}

// Goes through the chosen documents and appends the acceptable ones. A refused document gets one
// message with its errors and is skipped; the others still go in.
void TfrmFatura::AdicionaDocumentos()
{
    TZQuery* i = m_dm->Item;
    TZQuery* lista = m_dm->qrListaCompras;
    TZQuery* d = m_dm->Detalhe;
    auto texto = [lista](const char* campo) { return lista->FieldByName(N(campo)).AsString(); };
    for (lista->First(); !lista->Eof(); lista->Next()) {
        const QString codfil = texto("CODFIL"), sequen = texto("SEQUEN");
        // 3.2
        m_dm->AbreDetalhe(codfil, sequen);
        // 3.3
        const QString identificacao = IdentificacaoDocumentoFatura(texto("CODSER"), texto("SUBSER"), texto("NUMNOT"));
        // 3.4
        QStringList erros;
        // Reads the rows by line number, so the list's cursor does not move. As each accepted
        // document is posted before the next is tested, one that appears twice in the same choice
        // is refused the second time.
        for (int l = 0; l < i->RecordCount(); ++l)
            if (i->ValorLinha(l, i->IndiceCampo(N("VIRTUAL"))).toString() == identificacao) {
                erros << N("Esta compra já foi informada nesta fatura.");
                break;
            }
        if (!d->IsEmpty() && !Vazio(d->FieldByName(N("SEQFAT")).AsString()))
            erros << N("Esta compra já está vinculada a outra fatura.");
        if (!d->IsEmpty() && d->FieldByName(N("FLGEST")).AsString() == QLatin1String("D"))
            erros << N("Esta compra está cancelada.");
        // 3.5
        if (!erros.isEmpty()) {
            MostraMensagem(TextoErrosFatura(erros), N("Aviso !"), 2);
            continue;
        }
        // 3.1, 3.6
        m_dm->ProtegeCamposCompra(false);
        {
            const auto volta = qScopeGuard([this] { m_dm->ProtegeCamposCompra(true); });
            i->Append();
            // The key comes from the chosen list and the state, currency, date and value from the
            // detail query, which was opened for just this document.
            for (const char* c : {"CODFIL", "SEQUEN", "FILFOR", "CODFOR", "CODSER", "SUBSER", "NUMNOT"})
                i->FieldByName(N(c)).SetAsString(texto(c));
            i->FieldByName(N("VIRTUAL")).SetAsString(identificacao);
            for (const char* c : {"FLGEST", "CODMOE", "DATCMP", "DESMOE", "VLRLIQ"})
                i->FieldByName(N(c)).SetValue(d->FieldByName(N(c)).Value());
            i->Post();
        }
        // Run once per added document, and each run goes through the whole list: adding three to
        // an empty list converts 1 + 2 + 3 = 6 rows. Documents in the invoice's own currency need
        // no database call.
        Recalcula();
    }
}

// Converts each document to the invoice's currency at the operation date and sums the results into
// m_totalCompras. Needs both data sets open and does nothing when it is already running.
void TfrmFatura::Recalcula()
{
    TZQuery* i = m_dm->Item;
    TZQuery* doc = m_dm->qrDin_Fatura;
    if (!i->Active() || !doc->Active() || m_recalculando)
        return;
    // Raised before anything is posted, because the post and the cell changes below would
    // otherwise call this method again.
    m_recalculando = true;
    // 1.
    if (Editando(i)) {
        // A new row without a document behind it has nothing to sum and is dropped; a row with one
        // is posted so that it takes part in the loop.
        if (i->State() == TZDataSetState::dsInsert && Vazio(i->FieldByName(N("SEQUEN")).AsString()))
            i->Cancel();
        else
            i->Post();
    }
    const int atual = i->RecNo();
    i->DisableControls();
    m_dm->ProtegeCamposCompra(false);
    // Runs also when a conversion throws: cursor, protection, screen updates and flag are all
    // restored. The cursor is put back only if the position still exists; in an empty list there
    // is none.
    const auto volta = qScopeGuard([this, i, atual] {
        if (atual > 0 && atual <= i->RecordCount())
            i->SetRecNo(atual);
        m_dm->ProtegeCamposCompra(true);
        i->EnableControls();
        m_recalculando = false;
    });
    Currency total;
    // 2.
    const QString moeda = doc->FieldByName(N("CODMOE")).AsString();
    const QDateTime data = doc->FieldByName(N("DATOPE")).AsDateTime();
    // A value in the invoice's own currency is that value: only the others ask the database.
    const auto mesmaMoeda = [](const QString& a, const QString& b) {
        // A blank currency code counts as "0", so an item without a currency and an invoice in
        // currency 0 match, and the value is taken unchanged.
        const auto codigo = [](const QString& m) { return m.trimmed().isEmpty() ? QStringLiteral("0") : m.trimmed(); };
        return codigo(a) == codigo(b);
    };
    for (i->First(); !i->Eof(); i->Next()) {
        const QString moedaItem = i->FieldByName(N("CODMOE")).AsString();
        const double valor = i->FieldByName(N("VLRLIQ")).AsFloat();
        const Currency v =
            Currency::DoReal(mesmaMoeda(moedaItem, moeda) ? valor : ConverteMoeda(moedaItem, moeda, data, valor));
        // Shown, not stored: set without marking the document changed.
        i->DefineValorMemoria(i->RecNo() - 1, i->IndiceCampo(N("VLRCOR")), v.ParaVariant());
        // The sum adds the Currency values shown in the column and not the raw doubles, so the
        // footer agrees with the rows above it. For example 100.00 in the invoice's currency and
        // another document converted to 260.00 give 360.00.
        total += v;
    }
    m_totalCompras = total;
    // 3.
    GridItensUpdateFooter();
    // 4.
    GridItens->viewport()->update();
    SelecionaSetorUnico();
}

// Shows the documents' total and, on an unsaved invoice only, writes it to VLRTOT and has the net
// value recomputed. Once SEQUEN is filled the stored totals stay, even if a conversion gives
// another sum today.
void TfrmFatura::GridItensUpdateFooter()
{
    GridItens->DefineTextoRodape(N("VLRCOR"), TextoTotalFatura(m_totalCompras));
    TZQuery* doc = m_dm->qrDin_Fatura;
    if (!Editando(doc) || !Vazio(doc->FieldByName(N("SEQUEN")).AsString()))
        return;
    TdmFrete::DefineForcado(*doc, N("VLRTOT"), m_totalCompras.ParaVariant());
    CalcVlrLiqExit();
}

void TfrmFatura::CalcVlrLiqExit()
{
    TZQuery* doc = m_dm->qrDin_Fatura;
    if (!Editando(doc) || !Vazio(doc->FieldByName(N("SEQUEN")).AsString()))
        return;
    // Missing amounts become zero first, so the calculation has three numbers to work with and the
    // fields are saved as 0 instead of empty.
    for (const char* c : {"VLRLIQ", "VLRTOT", "OUTTAX", "DESCON"})
        if (doc->FieldByName(N(c)).IsNull())
            TdmFrete::DefineForcado(*doc, N(c), 0);
    const Currency liquido = LiquidoFatura(doc->FieldByName(N("VLRTOT")).AsCurrency(), doc->FieldByName(N("OUTTAX")).AsCurrency(),
                                           doc->FieldByName(N("DESCON")).AsCurrency());
    TdmFrete::DefineForcado(*doc, N("VLRLIQ"), liquido.ParaVariant());
}

void TfrmFatura::DBDATOPEExit()
{
    TZQuery* doc = m_dm->qrDin_Fatura;
    if (!Editando(doc))
        return;
    TZField& f = doc->FieldByName(N("DATOPE"));
    const QDateTime hoje(ObtemDataHoraServidor().date(), QTime(0, 0));
    // A date after the server's today is pulled back: typed the 12th on the 10th, it becomes the
    // 10th at midnight. Only the dates are compared, so a time later today is kept.
    if (!f.IsNull() && f.AsDateTime().date() > hoje.date())
        f.SetAsDateTime(hoje);
    // The conversion rate depends on this date, so the documents are converted again, but only
    // when the date changed and there are documents. It is compared after the correction above.
    if (f.AsDateTime() != m_dataOperacaoAnterior && m_dm->Item->Active() && !m_dm->Item->IsEmpty())
        Recalcula();
    m_dataOperacaoAnterior = f.AsDateTime();
}

void TfrmFatura::DBComboCODMOEExit()
{
    TZQuery* doc = m_dm->qrDin_Fatura;
    if (!Editando(doc))
        return;
    const QString moeda = doc->FieldByName(N("CODMOE")).AsString();
    // The new currency changes the converted value of each document. Without documents there is
    // nothing to convert.
    if (moeda != m_moedaAnterior && m_dm->Item->Active() && !m_dm->Item->IsEmpty())
        Recalcula();
    m_moedaAnterior = moeda;
}

// With one sector in the list there is nothing to choose, so it is written for the user. The field
// is left alone when that entry is already selected, which avoids marking the invoice as changed.
void TfrmFatura::SelecionaSetorUnico()
{
    if (DBCODSET->count() == 1 && DBCODSET->currentIndex() != 0 && Editando(m_dm->qrDin_Fatura))
        m_dm->qrDin_Fatura->FieldByName(N("CODSET")).SetValue(DBCODSET->itemData(0));
}

void TfrmFatura::HabilitaNATBCC()
{
    TZQuery* doc = m_dm->qrDin_Fatura;
    // A row being inserted is accepted even if the query still reports itself empty; otherwise a
    // new invoice would leave here.
    if (!doc->Active() || (doc->IsEmpty() && doc->State() != TZDataSetState::dsInsert))
        return;
    const QString cfop = DBCODCFO->currentIndex() >= 0 ? DBCODCFO->currentText() : QString();
    // The combo's text starts with the code, so "1102 Compra" gives "1102". With nothing selected
    // both texts are empty and the database is not asked.
    const QString codigo = cfop.section(QLatin1Char(' '), 0, 0);
    const QString geraCredito = Vazio(codigo) ? QString() : m_dm->GeraCredito(codigo);
    if (CfopSemCreditoFatura(cfop, geraCredito)) {
        if (Editando(doc) || doc->State() == TZDataSetState::dsBrowse) {
            if (doc->State() == TZDataSetState::dsBrowse)
                doc->Edit();
            // The null test keeps an already empty field from being written and the invoice from
            // counting as changed.
            if (!doc->FieldByName(N("NATBCC")).IsNull())
                doc->FieldByName(N("NATBCC")).Clear();
        }
        gbNATBCC->setVisible(false);
        return;
    }
    const auto r = CreditoPisCofinsFatura(cfop, geraCredito, DBSITPIS->currentIndex() >= 0 ? DBSITPIS->currentText() : QString(),
                                          DBSITPIS->isEnabled(), DBSITCOF->currentIndex() >= 0 ? DBSITCOF->currentText() : QString(),
                                          DBSITCOF->isEnabled());
    // On failure the box keeps the state it had; the message is the only effect.
    if (r == TCreditoFatura::Falha) {
        MostraMensagem(N("Entre em contato com o suporte. Opção NATBCC indisponível."), Aviso, 1);
        return;
    }
    gbNATBCC->setVisible(r == TCreditoFatura::Mostra);
    DBNATBCC->setEnabled(r == TCreditoFatura::Mostra);
}

// ---- instalments

void TfrmFatura::GridParcelasUpdateFooter()
{
    GridParcelas->DefineTextoRodape(N("VLRPAR"), TextoTotalFatura(m_totalParcelas));
    GridParcelas->DefineTextoRodape(N("VLRPGT"), TextoTotalFatura(m_totalPago));
    GridParcelas->DefineTextoRodape(N("VLRDES"), TextoTotalFatura(m_totalDescontos));
    GridParcelas->DefineTextoRodape(N("VLRDIF"), TextoTotalFatura(m_totalDiferencas));
}

void TfrmFatura::btInsereParcCompraClick()
{
    if (m_dm->PagCompra->Active())
        m_dm->PagCompra->Append();
}

// A false answer means no instalment was removed, so numbers and totals are left as they are.
void TfrmFatura::btApagaParcCompraClick()
{
    if (!ExcluiParcelaDocumento(m_dm->PagCompra, false))
        return;
    GridParcelas->viewport()->update();
    NumeraParcelas();
}

// Renumbers the instalments and keeps their four totals in members. The footer shows them and
// GravaFatura checks the invoice against two of them, so this has to run again before a save.
void TfrmFatura::NumeraParcelas()
{
    TZQuery* pag = m_dm->PagCompra;
    if (!pag->Active())
        return;
    // On a saved invoice the numbers are only shown: the rows are never written back.
    const TTotaisParcelas t = NumeraParcelasDocumento(pag, btInsereParcCompra->isEnabled(), m_eventosParcelas);
    m_totalParcelas = t.parcelas;
    m_totalPago = t.pago;
    m_totalDescontos = t.descontos;
    m_totalDiferencas = t.diferencas;
    GridParcelasUpdateFooter();
    GridParcelas->viewport()->update();
}

bool TfrmFatura::VencimentosEmOrdem() const { return VencimentosEmOrdemParcelas(m_dm->PagCompra); }

// The shared routine gets two callbacks: one opens the instalments of a given invoice, the other
// renumbers them and refreshes the totals on this screen.
void TfrmFatura::btCondCompraClick()
{
    ParcelaDocumento(m_dm->qrDin_Fatura, m_dm->PagCompra, GridParcelas, m_eventosParcelas,
                     [this](const QString& codfil, const QString& sequen) { m_dm->AbrePagCompra(codfil, sequen); },
                     [this] { NumeraParcelas(); });
}

// ---- undo, cancel, save

void TfrmFatura::btDesfazClick()
{
    // The question appears only when there are changes that could have been saved. Any answer but
    // yes leaves everything as it is.
    if (btOK->isEnabled() && TemPendencias() &&
        MostraMensagem(N("Foram alterados dados da fatura. Deseja abandonar as alterações?"), N("Abandono de alteração"), 3) != idYes)
        return;
    m_dm->DescartaPendencias();
    HabilitaEdicao(false, false);
    btnFinanceiro->setEnabled(false);
    ColoreCampos(false, false);
    cmbBuscaPor->setFocus();
    pcNegocios->setCurrentIndex(0);
}

// Switches between active and cancelled in the edited row only; the database learns of it with the
// next save. Until then a second press takes it back. A paid invoice ("Q") is left untouched.
void TfrmFatura::BtDesativaClick()
{
    TZQuery* doc = m_dm->qrDin_Fatura;
    const QString est = doc->FieldByName(N("FLGEST")).AsString();
    if (est == QLatin1String("Q"))
        return;
    if (doc->State() == TZDataSetState::dsBrowse)
        doc->Edit();
    if (est == QLatin1String("A")) {
        doc->FieldByName(N("FLGEST")).SetAsString(N("D"));
        CarregaImagemForm(FlagCom, 9, 24);
        BtDesativa->setText(N("&Ativa"));
        BtDesativa->setToolTip(N("Ativa a compra. Via teclado use F6."));
        FlagCom->setToolTip(N("Esta fatura foi cancelada."));
    } else if (est == QLatin1String("D")) {
        doc->FieldByName(N("FLGEST")).SetAsString(N("A"));
        CarregaImagemForm(FlagCom, 24, 24);
        BtDesativa->setText(N("D&esativa"));
        BtDesativa->setToolTip(N("Cancela a compra. Via teclado use F6."));
        FlagCom->setToolTip(N("Esta fatura está ativa."));
    }
}

void TfrmFatura::btOKClick()
{
    TZQuery* doc = m_dm->qrDin_Fatura;
    // Has to come first: the check below reads DATOPE from the data set, where a date still being
    // typed has not arrived yet.
    PostaCampoAtual();
    // 1.
    if (!VerificaDataFilial(FilialAtual, false, doc->FieldByName(N("DATOPE")).AsDateTime())) {
        MostraMensagem(N("Data da Operação não está entre o intervalo de fechamento do financeiro. Verifique no Zelvar Config em "
                         "Outros - Filiais!"),
                       Aviso, 1);
        return;
    }
    // 2.
    GravaFatura();
    PainelDados->setCurrentIndex(0);
}

void TfrmFatura::PostaCampoAtual()
{
    // The value being typed goes in first, and the field is left as a person leaves it
    // (the toolbar button and the keys take no focus, so the field's exit would not run).
    GravaEdicaoPendente(this);
    // Only fields whose exit changes other values matter here. The date and the currency can
    // recalculate the documents and the amounts change the net value, all of which GravaFatura
    // reads next.
    QWidget* foco = QApplication::focusWidget();
    if (foco == DBComboCODMOE)
        DBComboCODMOEExit();
    else if (foco == DBDATOPE)
        DBDATOPEExit();
    else if (foco == DBVLRTOT || foco == DBOUTTAX)
        CalcVlrLiqExit();
}

// Returns true only when the invoice was written; PodeFechar uses this to decide whether the
// window may close. After a false answer the typed data stays for correction.
bool TfrmFatura::GravaFatura()
{
    TZQuery* doc = m_dm->qrDin_Fatura;
    TZQuery* pag = m_dm->PagCompra;
    TZQuery* itens = m_dm->Item;
    if (!doc->Active())
        return false;
    // The last instalment may still be in its editor. It is posted before NumeraParcelas, so it
    // counts in the totals and in the number of instalments checked below.
    if (Editando(pag))
        pag->Post();
    if (Editando(itens)) {
        if (itens->State() == TZDataSetState::dsInsert && Vazio(itens->FieldByName(N("SEQUEN")).AsString()))
            itens->Cancel();
        else
            itens->Post();
    }
    NumeraParcelas();
    if (doc->State() == TZDataSetState::dsBrowse)
        doc->Edit();
    // A hidden credit base is not kept.
    if (gbNATBCC->isHidden() && !doc->FieldByName(N("NATBCC")).IsNull())
        doc->FieldByName(N("NATBCC")).Clear();
    // Gathers everything the checks need into one plain structure, so VerificaFatura depends on
    // neither controls nor queries. For the combos an index of -1 means nothing is selected.
    TDadosFatura d;
    d.temMoeda = DBComboCODMOE->currentIndex() >= 0;
    d.temDataOperacao = !doc->FieldByName(N("DATOPE")).IsNull();
    d.temSetor = DBCODSET->currentIndex() >= 0;
    d.vlrtot = doc->FieldByName(N("VLRTOT")).AsCurrency();
    d.dataUsuarioValida = VerificaDataUsuario(FilialUsuario, CodigoUsuario, false, doc->FieldByName(N("DATOPE")).AsDateTime());
    d.temMoedaJuros = DBMOEJUR->currentIndex() >= 0;
    d.temCorrecao = DBINCOJU->currentIndex() >= 0;
    d.temTipoJuros = DBINTPJU->currentIndex() >= 0;
    d.temTipoMulta = DBINTPMU->currentIndex() >= 0;
    d.obsfat = TextoParaEditor(doc->FieldByName(N("OBSFAT")).AsString());
    d.sitpis = DBSITPIS->currentIndex() >= 0 ? DBSITPIS->currentText() : QString();
    d.sitcof = DBSITCOF->currentIndex() >= 0 ? DBSITCOF->currentText() : QString();
    // isHidden() and not !isVisible(): the box stands on the second tab, and isVisible() would be
    // false whenever the other tab is in front, even though the box is meant to be shown.
    d.natbccVisivel = !gbNATBCC->isHidden();
    d.natbcc = doc->FieldByName(N("NATBCC")).AsString();
    d.parcelas = pag->Active() ? pag->RecordCount() : 0;
    d.cancelado = doc->FieldByName(N("FLGEST")).AsString() == QLatin1String("D");
    d.vencimentosEmOrdem = VencimentosEmOrdem();
    d.totalParcelas = m_totalParcelas;
    d.totalDiferencas = m_totalDiferencas;
    d.vlrliq = doc->FieldByName(N("VLRLIQ")).AsCurrency();
    d.campoChave = DBCHAVEA->text();
    d.chavea = doc->FieldByName(N("CHAVEA")).AsString();
    if (itens->Active())
        for (int l = 0; l < itens->RecordCount(); ++l) {
            // Reads the cached rows by line and field index, so collecting the documents does not
            // move the list's cursor.
            auto v = [&](const char* c) { return itens->ValorLinha(l, itens->IndiceCampo(N(c))).toString(); };
            d.documentos.append({v("FILFOR"), v("CODFOR"), v("CODSER"), v("SUBSER"), v("NUMNOT")});
        }
    const QStringList erros = VerificaFatura(d);
    // The errors are shown together, so the user can correct them in one go, and nothing has been
    // written at this point.
    if (!erros.isEmpty()) {
        MostraMensagem(TextoErrosFatura(erros), Erro, 0);
        PainelDados->setCurrentIndex(0);
        DBDATOPE->setFocus();
        return false;
    }
    try {
        // An empty SEQUEN means the invoice was never saved and is written as new, with the key it
        // was searched by and the branch of its row. Otherwise the existing record is updated.
        if (Vazio(doc->FieldByName(N("SEQUEN")).AsString())) {
            TOpcoesGravacaoFatura o;
            o.chave = ChaveCriterios();
            o.chave.codfil = doc->FieldByName(N("CODFIL")).AsString();
            o.filialUsuario = FilialUsuario;
            o.codigoUsuario = CodigoUsuario;
            m_dm->GravaNovo(o);
        } else {
            m_dm->GravaExistente();
        }
    } catch (const EAbort&) {
        return false;
    } catch (const Exception& e) {
        TrataErroGravacao(e);
        return false;
    }
    // After a save the window goes back to key entry, but the financial button is enabled, so the
    // entries of the invoice just saved can be viewed at once.
    HabilitaEdicao(false, false);
    ColoreCampos(false, false);
    btnFinanceiro->setEnabled(true);
    pcNegocios->setCurrentIndex(0);
    return true;
}

void TfrmFatura::TrataErroGravacao(const Exception& e) { TrataErroGravacaoDocumento(*m_dm->qrDin_Fatura, e); }

void TfrmFatura::btnFinanceiroClick() { ExibeLancamentosDocumento(m_dm->qrDin_Fatura); }
