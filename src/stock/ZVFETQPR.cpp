/*
 * Finds products by purchase, price change, sale, DAV or register filters, lists them as labels in
 * an editable grid and prints them. The window alternates between searching, with the filter pages
 * enabled, and listing, with the filters locked and printing enabled. btPesquisaClick gathers the
 * controls into a TFiltroEtiquetas, the data module fills DinProduto from it, MostraEtiquetas
 * shows the list and btCancelaClick returns to searching. References typed or looked up in the
 * grid complete their row through the data module, with m_buscando guarding against re-entry.
 * Printing posts the open row and builds a separate print list.
 */
#include "ZVFETQPR.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDETQPR.h"
#include "ZVFLCGRA.h"
#include "ZVFLCPAR.h"
#include "ZVFLCPRO.h"
#include "ZVFRELAT.h"
#include "ZVFRETIQ.h"
#include "ZVRRelatorio.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUETQPR.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERCaracterizacao.h"
#include "ZVUFuncoesTela.h"
#include "ZVUMensagem.h"
#include "ZVUParametrosConexao.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"
#include "ZVUZelvarException.h"
#include "zvcFiltroData.h"
#include "zvdlcord.h"
#include "zvflcord.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmEtiquetasProd", [](QWidget* pai) { return new TfrmEtiquetasProd(pai); });

namespace {
TdmEtiquetasProd* s_dm = nullptr;

const QColor kAmarelo(255, 255, 192);

// The position of each caption becomes its radio button id, and that id is compared with the se
// constants, so the order here must match theirs.
const QStringList kSelecoes = {QStringLiteral("Compra / Transferência"), QStringLiteral("Reajuste Programado"),
                               QStringLiteral("Reajuste Efetivado"),     QStringLiteral("Venda / Notas emitidas"),
                               QStringLiteral("DAV"),                    QStringLiteral("Cadastro"),
                               QStringLiteral("Nenhuma")};

// Returns the same pointer with its own type, so a control can be created, named and assigned in
// one expression.
template <class T>
T* Nomeia(T* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

// A tamanho of zero or less leaves Qt's own length limit. With maiusculas, typed text is turned to
// capitals while the user types.
QLineEdit* Texto(QWidget* pai, const char* nome, int tamanho, bool maiusculas = true)
{
    auto* e = Nomeia(new QLineEdit(pai), nome);
    if (tamanho > 0)
        e->setMaxLength(tamanho);
    if (maiusculas)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // setText moves the cursor to the end, so the position is saved and put back;
            // otherwise typing in the middle of a text would jump. setText does not emit
            // textEdited, so the handler does not call itself.
            const int pos = e->cursorPosition();
            if (t != t.toUpper()) {
                e->setText(t.toUpper());
                e->setCursorPosition(pos);
            }
        });
    return e;
}

// Digits only, leading blanks allowed (the completed form).
QLineEdit* Numero(QWidget* pai, const char* nome, int digitos)
{
    // Two more characters than digits leave room for leading blanks. For ed_NumEcf, with 3 digits,
    // the field takes 5 characters: "  012" is accepted and "1234" is refused. An empty field is
    // valid too.
    auto* e = Texto(pai, nome, digitos + 2, false);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^ *\\d{0,%1}$").arg(digitos)), e));
    return e;
}

QToolButton* Botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica = QString())
{
    auto* b = Nomeia(new QToolButton(pai), nome);
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QComboBox* Combo(QWidget* pai, const char* nome)
{
    auto* c = Nomeia(new QComboBox(pai), nome);
    c->setMinimumContentsLength(8);
    return c;
}

// Stores a group number on the control. The groups here use 2, the number later handed to
// HabilitaControlesTag to switch the fields behind one check box together.
void DefineTag(QWidget* w, int tag) { w->setProperty("Tag", tag); }

bool EmEdicao(TZQuery* q) { return q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert; }

// Holds a flag true for the life of a scope, so early returns and exceptions clear it as well. It
// ends at false instead of restoring an earlier value, so a nested guard on the same flag would
// end the outer one's protection.
struct Sinaliza {
    bool& b;
    explicit Sinaliza(bool& x) : b(x) { b = true; }
    ~Sinaliza() { b = false; }
};

// The last two captions are only initial texts: LinhaAlterada replaces them with the division and
// subdivision names of the current row.
const QStringList kColunasDetalhe = {QStringLiteral("Descrição"), QStringLiteral("Especificação"), QStringLiteral("Unid."),
                                     QStringLiteral("Divisão"), QStringLiteral("Subdivisão")};
} // namespace

// Creates the shared module on first use and gives it to the application object. Windows opened
// without a module of their own all work on this one, including its queries and their cursors.
TdmEtiquetasProd* DmEtiquetasProd()
{
    if (!s_dm)
        s_dm = new TdmEtiquetasProd(qApp);
    return s_dm;
}

TfrmEtiquetasProd::TfrmEtiquetasProd(QWidget* pai, TdmEtiquetasProd* dm) : QWidget(pai), m_dm(dm ? dm : DmEtiquetasProd())
{
    setObjectName(QStringLiteral("frmEtiquetasProd"));
    setWindowTitle(QStringLiteral("Etiquetas de Produtos"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The class captions decide which class boxes can be used.
    try {
        // Reopened for each window because a shared module may still hold captions read earlier. A
        // failure shows its own message and then leaves the constructor through EAbort, so the
        // window is never built.
        m_dm->qr_CFG->Close();
        m_dm->qr_CFG->Open();
    } catch (const std::exception&) {
        MostraMensagem(QStringLiteral("Não foi possível preparar os filtros"), QStringLiteral("Erro"), 0);
        throw EAbort();
    }
    // The order matters: MontaGrade looks up the splitter that MontaPainel creates, and
    // VinculaEventos connects the controls of both.
    MontaPainel();
    MontaGrade();
    VinculaEventos();
    CarregaCaracterizacoes();
}

// The grid lets go of the dataset before it is closed. The module is not deleted here, as it may
// be the shared one; LiberaCaracterizacoes is the counterpart of the load made in the constructor.
TfrmEtiquetasProd::~TfrmEtiquetasProd()
{
    grdProduto->SetDataSet(nullptr);
    m_dm->qrConfig->Close();
    m_dm->Fecha();
    LiberaCaracterizacoes();
}

// ------------------------------------------------------------------------------ layout

void TfrmEtiquetasProd::MontaPainel()
{
    auto* raiz = new QHBoxLayout(this);
    auto* divisor = new QSplitter(this);
    raiz->addWidget(divisor);
    pn_Esquerda = Nomeia(new QWidget(divisor), "pn_Esquerda");
    // The two limits lie 4 pixels apart, so dragging the splitter hardly changes the filter panel
    // and the grid side takes the remaining width.
    pn_Esquerda->setMinimumWidth(241);
    pn_Esquerda->setMaximumWidth(245);
    auto* esquerda = new QVBoxLayout(pn_Esquerda);
    esquerda->setContentsMargins(0, 0, 0, 0);
    nb_Filtros = Nomeia(new QTabWidget(pn_Esquerda), "nb_Filtros");
    esquerda->addWidget(nb_Filtros);
    btPesquisa = Botao(pn_Esquerda, "btPesquisa", QStringLiteral("&Pesquisar"),
                       QStringLiteral("Localizar informações conforme os dados informados. Via teclado use F4."));
    esquerda->addWidget(btPesquisa);

    MontaPaginaFiltros();
    MontaPaginaProdutos();
    MontaPaginaPromocao();
    MontaPaginaOutros();
}

// Page "Filtros".
void TfrmEtiquetasProd::MontaPaginaFiltros()
{
    pgFiltros = Nomeia(new QWidget, "pgFiltros");
    nb_Filtros->addTab(pgFiltros, QStringLiteral("Filtros"));
    auto* f = new QVBoxLayout(pgFiltros);
    rbSelecao = Nomeia(new QGroupBox(QStringLiteral("Seleção"), pgFiltros), "rbSelecao");
    grSelecao = new QButtonGroup(this);
    auto* ls = new QVBoxLayout(rbSelecao);
    // The index serves three purposes: caption, object name and button id. checkedId later returns
    // it as the selection stored in the filter.
    for (int i = 0; i < kSelecoes.size(); ++i) {
        auto* r = new QRadioButton(kSelecoes[i], rbSelecao);
        r->setObjectName(QStringLiteral("rbSelecao%1").arg(i));
        grSelecao->addButton(r, i);
        ls->addWidget(r);
    }
    f->addWidget(rbSelecao);
    auto* gbPeriodo = Nomeia(new QGroupBox(QStringLiteral("Período"), pgFiltros), "gbPeriodo");
    auto* lp = new QGridLayout(gbPeriodo);
    chkHoras = Nomeia(new QCheckBox(QStringLiteral("Especificar Horas:"), gbPeriodo), "chkHoras");
    DateDe = Nomeia(new QDateEdit(gbPeriodo), "DateDe");
    DateAte = Nomeia(new QDateEdit(gbPeriodo), "DateAte");
    for (QDateEdit* d : {DateDe, DateAte}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        d->setFixedWidth(146);
    }
    HoraDe = Nomeia(new QLineEdit(gbPeriodo), "HoraDe");
    HoraAte = Nomeia(new QLineEdit(gbPeriodo), "HoraAte");
    for (QLineEdit* h : {HoraDe, HoraAte}) {
        // The mask shows the colon and takes digits only. An incomplete time can still be left in
        // the field, so PreparaPeriodo checks it again.
        h->setInputMask(QStringLiteral("99:99"));
        h->setVisible(false);
    }
    lp->addWidget(chkHoras, 0, 0, 1, 3);
    lp->addWidget(new QLabel(QStringLiteral("De"), gbPeriodo), 1, 0);
    lp->addWidget(DateDe, 1, 1);
    lp->addWidget(HoraDe, 1, 2);
    lp->addWidget(new QLabel(QStringLiteral("Até"), gbPeriodo), 2, 0);
    lp->addWidget(DateAte, 2, 1);
    lp->addWidget(HoraAte, 2, 2);
    f->addWidget(gbPeriodo);
    auto* gbQuantidade = Nomeia(new QGroupBox(QStringLiteral("Quantidade"), pgFiltros), "gbQuantidade");
    auto* lq = new QGridLayout(gbQuantidade);
    rbQTDcomprada = Nomeia(new QRadioButton(QStringLiteral("Comprada / Transferida"), gbQuantidade), "rbQTDcomprada");
    rbQTDestoque = Nomeia(new QRadioButton(QStringLiteral("Até saldo de estoque"), gbQuantidade), "rbQTDestoque");
    chkFilial = Nomeia(new QCheckBox(QStringLiteral("Somente Filial"), gbQuantidade), "chkFilial");
    edFilial = Combo(gbQuantidade, "edFilial");
    auto* gbValor = Nomeia(new QGroupBox(QStringLiteral("Valor"), gbQuantidade), "gbValor");
    auto* lv = new QGridLayout(gbValor);
    rbQTDinformada = Nomeia(new QRadioButton(QStringLiteral("Informada"), gbValor), "rbQTDinformada");
    rbQTDmenorvalor = Nomeia(new QRadioButton(QStringLiteral("Menor valor"), gbValor), "rbQTDmenorvalor");
    QtdInformada = Nomeia(new QSpinBox(gbValor), "QtdInformada");
    QtdInformada->setRange(0, 9999999);
    lv->addWidget(rbQTDinformada, 0, 0);
    lv->addWidget(rbQTDmenorvalor, 1, 0);
    lv->addWidget(QtdInformada, 0, 1, 2, 1);
    // Automatic exclusion works per parent, and these four buttons sit in two groups. It is
    // switched off so that ClicaQuantidade alone decides which of them may be checked together.
    for (QRadioButton* r : {rbQTDcomprada, rbQTDestoque, rbQTDinformada, rbQTDmenorvalor})
        r->setAutoExclusive(false);
    lq->addWidget(rbQTDcomprada, 0, 0, 1, 2);
    lq->addWidget(rbQTDestoque, 1, 0, 1, 2);
    lq->addWidget(chkFilial, 2, 0);
    lq->addWidget(edFilial, 2, 1);
    lq->addWidget(gbValor, 3, 0, 1, 2);
    f->addWidget(gbQuantidade);
    // The combos are created without a parent so that their pointers can be assigned first; this
    // helper then moves each into its own titled group, which owns it from there on.
    const auto grupo = [&](const char* nome, const QString& titulo, QWidget* w) {
        auto* g = Nomeia(new QGroupBox(titulo, pgFiltros), nome);
        auto* l = new QVBoxLayout(g);
        w->setParent(g);
        l->addWidget(w);
        f->addWidget(g);
    };
    luTabelaPreco = Combo(nullptr, "luTabelaPreco");
    grupo("gbTabelaPreco", QStringLiteral("Tabela de Preços"), luTabelaPreco);
    luTabelaSegundoPreco = Combo(nullptr, "luTabelaSegundoPreco");
    grupo("gbTabelaSegundoPreco", QStringLiteral("Tabela Segundo Preço"), luTabelaSegundoPreco);
    cbReferencia = Combo(nullptr, "cbReferencia");
    cbReferencia->addItems({QStringLiteral("Qualquer tamanho"), QStringLiteral("Exceto EAN13"), QStringLiteral("Somente EAN13")});
    grupo("gbReferencia", QStringLiteral("Tipo de referência"), cbReferencia);
    cb_Ordena = Combo(nullptr, "cb_Ordena");
    // The item data is the ordering number handed to Pesquisa. Number 2 is absent here because
    // AjustaOrdenacao adds and removes it according to the selection.
    cb_Ordena->addItem(QStringLiteral("Sem Ordenação"), 0);
    cb_Ordena->addItem(QStringLiteral("Descrição + Especificação"), 1);
    cb_Ordena->addItem(QStringLiteral("Especificação + Subdivisão + Divisão"), 3);
    cb_Ordena->addItem(QStringLiteral("Especificação + Divisão + Subdivisão"), 4);
    cb_Ordena->addItem(QStringLiteral("Descrição + Especificação + Divisão + Subdivisão"), 5);
    cb_Ordena->addItem(QStringLiteral("Descrição + Especificação + Subdivisão + Divisão"), 6);
    grupo("gbOrdenacao", QStringLiteral("Ordenação"), cb_Ordena);
    f->addStretch();
}

// Page "Produtos".
void TfrmEtiquetasProd::MontaPaginaProdutos()
{
    pgProdutos = Nomeia(new QWidget, "pgProdutos");
    nb_Filtros->addTab(pgProdutos, QStringLiteral("Produtos"));
    auto* p = new QVBoxLayout(pgProdutos);
    gbProduto = Nomeia(new QGroupBox(QStringLiteral("Produto"), pgProdutos), "gbProduto");
    auto* lpr = new QGridLayout(gbProduto);
    ch_CodPro = Nomeia(new QCheckBox(QStringLiteral("Código"), gbProduto), "ch_CodPro");
    cb_FilPro = Combo(gbProduto, "cb_FilPro");
    cd_CodPro = Texto(gbProduto, "cd_CodPro", 6);
    btCodPro = Botao(gbProduto, "btCodPro", QStringLiteral("..."));
    ed_DesPro = Nomeia(new QLabel(gbProduto), "ed_DesPro");
    // These three fields follow ch_CodPro as a group through their shared tag; the other fields of
    // gbProduto have no tag and are enabled one by one.
    for (QWidget* w : {static_cast<QWidget*>(cb_FilPro), static_cast<QWidget*>(cd_CodPro), static_cast<QWidget*>(btCodPro)})
        DefineTag(w, 2);
    lpr->addWidget(ch_CodPro, 0, 0);
    lpr->addWidget(cb_FilPro, 0, 1);
    lpr->addWidget(cd_CodPro, 0, 2);
    lpr->addWidget(btCodPro, 0, 3);
    lpr->addWidget(ed_DesPro, 1, 0, 1, 4);
    CheckBoxMarca = Nomeia(new QCheckBox(QStringLiteral("Produtor"), gbProduto), "CheckBoxMarca");
    edMarcaFil = Combo(gbProduto, "edMarcaFil");
    ComboDlgMarca = Texto(gbProduto, "ComboDlgMarca", 6);
    btMarca = Botao(gbProduto, "btMarca", QStringLiteral("..."));
    DBNOMMAR = Nomeia(new QLabel(gbProduto), "DBNOMMAR");
    lpr->addWidget(CheckBoxMarca, 2, 0);
    lpr->addWidget(edMarcaFil, 2, 1);
    lpr->addWidget(ComboDlgMarca, 2, 2);
    lpr->addWidget(btMarca, 2, 3);
    lpr->addWidget(DBNOMMAR, 3, 0, 1, 4);
    CheckBoxDepto = Nomeia(new QCheckBox(QStringLiteral("Departamento"), gbProduto), "CheckBoxDepto");
    ComboDepto = Combo(gbProduto, "ComboDepto");
    lpr->addWidget(CheckBoxDepto, 4, 0);
    lpr->addWidget(ComboDepto, 4, 1, 1, 3);
    // Arrays run from 0 to 3, while object names and the module's caption and size functions use 1
    // to 4, hence the i + 1. The grid rows start at 5, below the department.
    for (int i = 0; i < 4; ++i) {
        CheckBoxClasse[i] = new QCheckBox(gbProduto);
        CheckBoxClasse[i]->setObjectName(QStringLiteral("CheckBoxClasse%1").arg(i + 1));
        DBTextClass[i] = new QLabel(m_dm->CaptionClasse(i + 1), gbProduto);
        DBTextClass[i]->setObjectName(QStringLiteral("DBTextClass%1").arg(i + 1));
        ComboClasse[i] = new QComboBox(gbProduto);
        ComboClasse[i]->setObjectName(QStringLiteral("ComboClasse%1").arg(i + 1));
        auto* linha = new QHBoxLayout;
        linha->addWidget(CheckBoxClasse[i]);
        linha->addWidget(DBTextClass[i], 1);
        lpr->addLayout(linha, 5 + i, 0);
        lpr->addWidget(ComboClasse[i], 5 + i, 1, 1, 3);
    }
    p->addWidget(gbProduto);
    gbRefBas = Nomeia(new QGroupBox(QStringLiteral("&Referência básica do produto:"), pgProdutos), "gbRefBas");
    auto* lrb = new QHBoxLayout(gbRefBas);
    ckREFBAS = Nomeia(new QCheckBox(QStringLiteral("Código"), gbRefBas), "ckREFBAS");
    edREFBAS = Texto(gbRefBas, "edREFBAS", 20);
    lrb->addWidget(ckREFBAS);
    lrb->addWidget(edREFBAS);
    p->addWidget(gbRefBas);
    // Builds one "starts with / contains" group and hands the new controls back through the
    // pointer references. The brand group passes a length of 0, so its two fields get no limit of
    // their own.
    const auto par = [&](QGroupBox*& g, const char* nome, const QString& titulo, QLineEdit*& ini, const char* nIni,
                         QLineEdit*& con, const char* nCon, int tamanho) {
        g = Nomeia(new QGroupBox(titulo, pgProdutos), nome);
        auto* l = new QGridLayout(g);
        ini = Texto(g, nIni, tamanho);
        con = Texto(g, nCon, tamanho);
        l->addWidget(new QLabel(QStringLiteral("Inicia com"), g), 0, 0);
        l->addWidget(ini, 0, 1);
        l->addWidget(new QLabel(QStringLiteral("Contém"), g), 1, 0);
        l->addWidget(con, 1, 1);
        p->addWidget(g);
    };
    par(gbNome, "gbNome", QStringLiteral("&Nome do produto:"), edProdutoInicia, "edProdutoInicia", edProdutoContem,
        "edProdutoContem", 30);
    par(gbEspecificacao, "gbEspecificacao", QStringLiteral("&Especificação:"), edEspecificacaoInicia, "edEspecificacaoInicia",
        edEspecificacaoContem, "edEspecificacaoContem", 30);
    par(gbMarca, "gbMarca", QStringLiteral("&Marca:"), edMarIni, "edMarIni", edMarCon, "edMarCon", 0);
    p->addStretch();
}

// Page "Promoção".
void TfrmEtiquetasProd::MontaPaginaPromocao()
{
    pgPromocao = Nomeia(new QWidget, "pgPromocao");
    nb_Filtros->addTab(pgPromocao, QStringLiteral("Promoção"));
    auto* pr = new QVBoxLayout(pgPromocao);
    gbFilialPromo = Nomeia(new QGroupBox(QStringLiteral("Filial"), pgPromocao), "gbFilialPromo");
    auto* lfp = new QGridLayout(gbFilialPromo);
    ChkFilPromo = Nomeia(new QCheckBox(gbFilialPromo), "ChkFilPromo");
    DBFilialPromo = Combo(gbFilialPromo, "DBFilialPromo");
    DefineTag(DBFilialPromo, 2);
    // Asks for promotions with no branch, so it excludes ChkFilPromo; the handlers in
    // VinculaEventos keep the two from being checked together.
    ck_PromoSemFilial = Nomeia(new QCheckBox(QStringLiteral("Sem Filial Cadastrada"), gbFilialPromo), "ck_PromoSemFilial");
    lfp->addWidget(ChkFilPromo, 0, 0);
    lfp->addWidget(DBFilialPromo, 0, 1);
    lfp->addWidget(ck_PromoSemFilial, 1, 0, 1, 2);
    pr->addWidget(gbFilialPromo);
    gbValidade = Nomeia(new QGroupBox(QStringLiteral("Validade"), pgPromocao), "gbValidade");
    auto* lva = new QVBoxLayout(gbValidade);
    FiltroData = Nomeia(new TzvFiltroData(gbValidade), "FiltroData");
    // Each line ties a caption to a database column. The column names end up in the conditions
    // that PreparaValidade collects, so they must fit the statement that receives them.
    FiltroData->AdicionaLinha(QStringLiteral("Inicial"), QStringLiteral("CPM3.DATINI"));
    FiltroData->AdicionaLinha(QStringLiteral("Final"), QStringLiteral("CPM3.DATVAL"));
    lva->addWidget(FiltroData);
    rgDataEntre = Nomeia(new QGroupBox(gbValidade), "rgDataEntre");
    auto* lde = new QVBoxLayout(rgDataEntre);
    rbSomenteValidade = Nomeia(new QRadioButton(QStringLiteral("Somente promoções na validade abaixo."), rgDataEntre),
                               "rbSomenteValidade");
    rbExcetoValidade = Nomeia(new QRadioButton(QStringLiteral("Exceto promoções na validade abaixo."), rgDataEntre),
                              "rbExcetoValidade");
    // One of the two is checked from the start, so the validity conditions have a definite sense:
    // kept as they are, or negated by rbExcetoValidade.
    rbSomenteValidade->setChecked(true);
    lde->addWidget(rbSomenteValidade);
    lde->addWidget(rbExcetoValidade);
    pr->addWidget(rgDataEntre);
    pr->addWidget(gbValidade);
    pr->addStretch();
}

// Page "Outros Filtros".
void TfrmEtiquetasProd::MontaPaginaOutros()
{
    pgOutros = Nomeia(new QWidget, "pgOutros");
    nb_Filtros->addTab(pgOutros, QStringLiteral("Outros Filtros"));
    auto* o = new QVBoxLayout(pgOutros);
    gbNFEmitida = Nomeia(new QGroupBox(QStringLiteral("NF Emitida"), pgOutros), "gbNFEmitida");
    auto* lne = new QGridLayout(gbNFEmitida);
    ed_CodFil = Combo(gbNFEmitida, "ed_CodFil");
    ed_CodSer = Texto(gbNFEmitida, "ed_CodSer", 2);
    ed_NumEcf = Numero(gbNFEmitida, "ed_NumEcf", 3);
    ed_NumNot = Numero(gbNFEmitida, "ed_NumNot", 8);
    lne->addWidget(new QLabel(QStringLiteral("Filial"), gbNFEmitida), 0, 0);
    lne->addWidget(ed_CodFil, 0, 1);
    lne->addWidget(new QLabel(QStringLiteral("Série"), gbNFEmitida), 1, 0);
    lne->addWidget(ed_CodSer, 1, 1);
    lne->addWidget(new QLabel(QStringLiteral("ECF"), gbNFEmitida), 2, 0);
    lne->addWidget(ed_NumEcf, 2, 1);
    lne->addWidget(new QLabel(QStringLiteral("Número"), gbNFEmitida), 3, 0);
    lne->addWidget(ed_NumNot, 3, 1);
    o->addWidget(gbNFEmitida);
    gbNatureza = Nomeia(new QGroupBox(QStringLiteral("Natureza"), pgOutros), "gbNatureza");
    auto* lna = new QHBoxLayout(gbNatureza);
    ch_Natureza = Nomeia(new QCheckBox(gbNatureza), "ch_Natureza");
    cb_Nature = Combo(gbNatureza, "cb_Nature");
    lna->addWidget(ch_Natureza);
    lna->addWidget(cb_Nature, 1);
    o->addWidget(gbNatureza);
    gbEtiqueta = Nomeia(new QGroupBox(QStringLiteral("Etiqueta"), pgOutros), "gbEtiqueta");
    auto* let = new QHBoxLayout(gbEtiqueta);
    ckFormato = Nomeia(new QCheckBox(QStringLiteral("Somente do Formato"), gbEtiqueta), "ckFormato");
    cbGridFormato = Combo(gbEtiqueta, "cbGridFormato");
    let->addWidget(ckFormato);
    let->addWidget(cbGridFormato, 1);
    o->addWidget(gbEtiqueta);
    gbNFCompra = Nomeia(new QGroupBox(QStringLiteral("NF Compra"), pgOutros), "gbNFCompra");
    auto* lnc = new QGridLayout(gbNFCompra);
    ed_com_CodFil = Combo(gbNFCompra, "ed_com_CodFil");
    ed_com_filfor = Combo(gbNFCompra, "ed_com_filfor");
    DB_com_codfor = Texto(gbNFCompra, "DB_com_codfor", 6);
    btFornecedor = Botao(gbNFCompra, "btFornecedor", QStringLiteral("..."));
    ed_com_CodSer = Texto(gbNFCompra, "ed_com_CodSer", 2);
    ed_com_SubSer = Numero(gbNFCompra, "ed_com_SubSer", 3);
    ed_com_NumNot = Numero(gbNFCompra, "ed_com_NumNot", 9);
    lnc->addWidget(new QLabel(QStringLiteral("Filial"), gbNFCompra), 0, 0);
    lnc->addWidget(ed_com_CodFil, 0, 1, 1, 2);
    lnc->addWidget(new QLabel(QStringLiteral("Fornecedor"), gbNFCompra), 1, 0);
    lnc->addWidget(ed_com_filfor, 1, 1);
    lnc->addWidget(DB_com_codfor, 1, 2);
    lnc->addWidget(btFornecedor, 1, 3);
    lnc->addWidget(new QLabel(QStringLiteral("Série"), gbNFCompra), 2, 0);
    lnc->addWidget(ed_com_CodSer, 2, 1);
    lnc->addWidget(new QLabel(QStringLiteral("SubSer"), gbNFCompra), 3, 0);
    lnc->addWidget(ed_com_SubSer, 3, 1);
    lnc->addWidget(new QLabel(QStringLiteral("Número"), gbNFCompra), 4, 0);
    lnc->addWidget(ed_com_NumNot, 4, 1);
    o->addWidget(gbNFCompra);
    gbDav = Nomeia(new QGroupBox(QStringLiteral("DAV"), pgOutros), "gbDav");
    auto* ldv = new QHBoxLayout(gbDav);
    cbFilOrc = Combo(gbDav, "cbFilOrc");
    DBNUMORC = Texto(gbDav, "DBNUMORC", 10);
    btDav = Botao(gbDav, "btDav", QStringLiteral("..."));
    ldv->addWidget(cbFilOrc);
    ldv->addWidget(DBNUMORC);
    ldv->addWidget(btDav);
    o->addWidget(gbDav);
    o->addStretch();
}

void TfrmEtiquetasProd::MontaGrade()
{
    // Finds the splitter by type, which works because MontaPainel has already created it and it is
    // the only one built in this window. Adding another splitter could make this pick the wrong
    // one.
    auto* divisor = findChild<QSplitter*>();
    pnGrade = Nomeia(new QWidget(divisor), "pnGrade");
    auto* l = new QVBoxLayout(pnGrade);
    auto* barra = new QHBoxLayout;
    btZoom = Botao(pnGrade, "btZoom", QStringLiteral("Detalhes"), QStringLiteral("Ativar exibição detalhada"));
    btZoom->setCheckable(true);
    btnApagaRegistro = Botao(pnGrade, "btnApagaRegistro", QStringLiteral("Excluir"), QStringLiteral("Excluir registro"));
    barra->addWidget(btZoom);
    barra->addWidget(btnApagaRegistro);
    barra->addStretch();
    l->addLayout(barra);
    grdProduto = Nomeia(new TZGrade(pnGrade), "grdProduto");
    grdProduto->AllowInsert = true;
    grdProduto->AllowDelete = true;
    l->addWidget(grdProduto, 1);
    pnProduto = Nomeia(new QGroupBox(QStringLiteral("Produto"), pnGrade), "pnProduto");
    auto* lp = new QVBoxLayout(pnProduto);
    gdProduto = Nomeia(new QTableWidget(1, kColunasDetalhe.size(), pnProduto), "gdProduto");
    gdProduto->setHorizontalHeaderLabels(kColunasDetalhe);
    gdProduto->verticalHeader()->hide();
    gdProduto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gdProduto->setMaximumHeight(60);
    lp->addWidget(gdProduto);
    pnProduto->setVisible(false);
    l->addWidget(pnProduto);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(QStringLiteral("Formato da Etiqueta"), pnGrade));
    cbFormato = Combo(pnGrade, "cbFormato");
    rodape->addWidget(cbFormato, 1);
    btImprime = Botao(pnGrade, "btImprime", QStringLiteral("&Imprimir"), QStringLiteral("Imprimir etiquetas. Via teclado F8."));
    btCancela = Botao(pnGrade, "btCancela", QStringLiteral("&Cancelar"), QStringLiteral("Cancelar pesquisa. Via teclado ESC."));
    rodape->addWidget(btImprime);
    rodape->addWidget(btCancela);
    l->addLayout(rodape);
    // Index 1 is the grid pane, since the filter panel was added first; it takes the extra width
    // when the window grows.
    divisor->setStretchFactor(1, 1);

    grdProduto->SetDataSet(m_dm->DinProduto);
    grdProduto->OnCalcCellColors = [](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        // Yellow marks the two columns that can be typed in, the same two that MostraEtiquetas
        // declares editable. A new editable column has to be added in both places.
        const bool editavel = campo.compare(QStringLiteral("REFPRO"), Qt::CaseInsensitive) == 0 ||
                              campo.compare(QStringLiteral("QTDETI"), Qt::CaseInsensitive) == 0;
        a.fundo = editavel ? kAmarelo : QColor(Qt::lightGray);
        a.texto = Qt::black;
    };
    TZEditorColuna referencia;
    referencia.tipo = TZEditorColuna::ecReticencias;
    // The button inside the reference cell opens the same lookup that F4 starts while a list is
    // shown.
    referencia.aoClicar = [this](TZGrade&) { BuscaReferencia(); };
    grdProduto->DefineEditorColuna(QStringLiteral("REFPRO"), referencia);

    // Nothing here can be used before a search. The buttons are disabled on their own as well as
    // through pnGrade, because the keys F8 and Esc test the state of the button.
    for (QWidget* w : {static_cast<QWidget*>(pnGrade), static_cast<QWidget*>(btImprime), static_cast<QWidget*>(btCancela),
                       static_cast<QWidget*>(cbFormato), static_cast<QWidget*>(btZoom), static_cast<QWidget*>(btnApagaRegistro)})
        w->setEnabled(false);
}

void TfrmEtiquetasProd::VinculaEventos()
{
    connect(btPesquisa, &QToolButton::clicked, this, [this] { btPesquisaClick(); });
    connect(btImprime, &QToolButton::clicked, this, [this] { btImprimeClick(); });
    connect(btCancela, &QToolButton::clicked, this, [this] { btCancelaClick(); });
    connect(btnApagaRegistro, &QToolButton::clicked, this, [this] { btnApagaRegistroClick(); });
    connect(btZoom, &QToolButton::clicked, this, [this] { btZoomClick(); });
    // F4, F8 and Esc wherever the focus is in the window: they come before the control's own use
    // of the key (a list opens its items with F4), in a cell's editor too.
    const auto tecla = [this](Qt::Key k, auto acao) {
        auto* atalho = new QShortcut(QKeySequence(k), this);
        atalho->setContext(Qt::WidgetWithChildrenShortcut);
        connect(atalho, &QShortcut::activated, this, acao);
    };
    // F4 has two meanings: it searches while btPesquisa is enabled, and opens the reference lookup
    // once a list is shown.
    tecla(Qt::Key_F4, [this] {
        if (btPesquisa->isEnabled())
            btPesquisaClick();
        else
            BuscaReferencia();
    });
    tecla(Qt::Key_F8, [this] {
        if (btImprime->isEnabled())
            btImprimeClick();
    });
    // The first Esc leaves the list and goes back to the filters; with no list open, Esc closes
    // the window.
    tecla(Qt::Key_Escape, [this] {
        if (btCancela->isEnabled())
            btCancelaClick();
        else
            close();
    });
    // idClicked is emitted for clicks but not for setChecked, so FormShow has to call
    // AjustaSelecao itself after checking the first option.
    connect(grSelecao, &QButtonGroup::idClicked, this, [this](int id) { AjustaSelecao(id); });
    connect(chkHoras, &QCheckBox::clicked, this, [this] { chkHorasClick(); });
    for (QRadioButton* r : {rbQTDcomprada, rbQTDestoque, rbQTDinformada, rbQTDmenorvalor})
        connect(r, &QRadioButton::clicked, this, [this, r] { ClicaQuantidade(r); });
    connect(chkFilial, &QCheckBox::clicked, this, [this] { Habilita(edFilial, chkFilial->isChecked() && chkFilial->isEnabled()); });
    connect(ckFormato, &QCheckBox::clicked, this, [this] { Habilita(cbGridFormato, ckFormato->isChecked() && ckFormato->isEnabled()); });
    connect(CheckBoxMarca, &QCheckBox::clicked, this, [this] { SegueCaixa(CheckBoxMarca, {edMarcaFil, ComboDlgMarca, btMarca}); });
    // Unchecking also clears the chosen department, so that checking the box again starts with no
    // department instead of the former one.
    connect(CheckBoxDepto, &QCheckBox::clicked, this, [this] {
        SegueCaixa(CheckBoxDepto, {ComboDepto});
        if (!CheckBoxDepto->isChecked())
            ComboDepto->setCurrentIndex(-1);
    });
    for (int i = 0; i < 4; ++i)
        connect(CheckBoxClasse[i], &QCheckBox::clicked, this, [this, i] {
            SegueCaixa(CheckBoxClasse[i], {ComboClasse[i]});
            if (!CheckBoxClasse[i]->isChecked())
                ComboClasse[i]->setCurrentIndex(-1);
        });
    connect(ch_CodPro, &QCheckBox::clicked, this,
            [this] { HabilitaControlesTag(gbProduto, 2, ch_CodPro->isChecked() && ch_CodPro->isEnabled()); });
    connect(ChkFilPromo, &QCheckBox::clicked, this, [this] {
        // The two promotion options exclude each other. setChecked does not emit clicked, so the
        // other box's handler does not run and its effects are applied here by hand.
        const bool marcado = ChkFilPromo->isChecked();
        HabilitaControlesTag(gbFilialPromo, 2, marcado);
        if (marcado)
            ck_PromoSemFilial->setChecked(false);
        ck_PromoSemFilial->setEnabled(!marcado);
    });
    connect(ck_PromoSemFilial, &QCheckBox::clicked, this, [this] {
        const bool marcado = ck_PromoSemFilial->isChecked();
        if (marcado) {
            ChkFilPromo->setChecked(false);
            HabilitaControlesTag(gbFilialPromo, 2, false);
        }
        ChkFilPromo->setEnabled(!marcado);
    });
    connect(ch_Natureza, &QCheckBox::clicked, this, [this] { Habilita(cb_Nature, ch_Natureza->isChecked() && ch_Natureza->isEnabled()); });
    connect(ckREFBAS, &QCheckBox::clicked, this, [this] {
        // The state is applied before the focus moves, because a disabled field cannot receive the
        // focus.
        Habilita(edREFBAS, ckREFBAS->isChecked());
        if (ckREFBAS->isChecked())
            edREFBAS->setFocus();
    });
    connect(cb_Ordena, &QComboBox::currentIndexChanged, this, [this] { cb_Ordena->setToolTip(cb_Ordena->currentText()); });
    // activated is emitted only when the user picks an item, so filling the combos in FormShow
    // does not move the cursor of the price table queries.
    connect(luTabelaPreco, qOverload<int>(&QComboBox::activated), this, [this](int i) { DefineTabela(luTabelaPreco, i); });
    connect(luTabelaSegundoPreco, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { DefineTabela(luTabelaSegundoPreco, i); });

    // Typed codes completed on leaving the field.
    for (QLineEdit* e : {ed_NumNot, ed_NumEcf, ed_com_SubSer, ed_com_NumNot, DBNUMORC, cd_CodPro, ComboDlgMarca, DB_com_codfor})
        e->installEventFilter(this);
    // The buttons pass empty codes, which starts the lookup with nothing preset; leaving the field
    // passes what was typed.
    connect(btCodPro, &QToolButton::clicked, this, [this] { BuscaProduto(QString(), QString()); });
    connect(btMarca, &QToolButton::clicked, this, [this] { BuscaProdutor(QString(), QString()); });
    connect(btFornecedor, &QToolButton::clicked, this, [this] { BuscaFornecedor(QString(), QString()); });
    connect(btDav, &QToolButton::clicked, this, [this] { BuscaDav(); });

    // The label list.
    connect(grdProduto->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int campo) {
        // The work is queued until the model has finished storing the cell, because it writes
        // other fields of the same row and may open a search window.
        if (m_dm->DinProduto->Fields(campo).FieldName().compare(QStringLiteral("REFPRO"), Qt::CaseInsensitive) == 0)
            QMetaObject::invokeMethod(this, [this] { ReferenciaDigitada(); }, Qt::QueuedConnection);
    });
    connect(m_dm->DinProduto, &TZQuery::CursorMovido, this, [this] { LinhaAlterada(); });
}

// ------------------------------------------------------------------------ filling and presets

void TfrmEtiquetasProd::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window can be shown several times, for instance after being minimised or hidden. The
    // presets belong to the first time only, or they would overwrite what the user has chosen.
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

void TfrmEtiquetasProd::FormShow()
{
    // Index -1 means that no branch is chosen; FilialDe turns it into an empty text, which Filtro
    // passes on as no restriction.
    for (QComboBox* c : {edFilial, edMarcaFil, cb_FilPro, DBFilialPromo, cbFilOrc, ed_CodFil, ed_com_CodFil, ed_com_filfor}) {
        PreencheComboDominio(c, 31);
        c->setCurrentIndex(-1);
    }
    PreencheComboDominio(ComboDepto, 4);
    ComboDepto->setCurrentIndex(-1);
    for (int i = 0; i < 4; ++i) {
        PreencheComboDominio(ComboClasse[i], i);
        ComboClasse[i]->setCurrentIndex(-1);
        // A class whose configured size is 0 is not in use, so its check box stays off.
        // AjustaSelecao repeats this test whenever the selection changes.
        CheckBoxClasse[i]->setEnabled(m_dm->TamanhoClasse(i + 1) > 0);
        DBTextClass[i]->setText(m_dm->CaptionClasse(i + 1));
    }
    PreencheComboDominio(cbGridFormato, 5);
    cbGridFormato->setCurrentIndex(-1);
    PreencheComboDominioFiltro(cbFormato, 5, QStringLiteral("ETIATI = 'T'"));
    cbFormato->setCurrentIndex(-1);
    PreencheComboDominio(cb_Nature, 60);
    cb_Nature->setCurrentIndex(-1);
    // findData gives -1 when the current branch is not in the list, which leaves the combo without
    // a choice. The combo starts disabled until chkFilial is checked.
    const int atual = edFilial->findData(FilialAtual);
    edFilial->setCurrentIndex(atual);
    Habilita(edFilial, false);
    // The price tables on the configuration's default.
    m_dm->AbreTabelasPreco();
    m_dm->qrCabecGrid->Close();
    m_dm->qrCabecGrid->Open();
    for (QComboBox* c : {luTabelaPreco, luTabelaSegundoPreco}) {
        TZQuery* q = c == luTabelaPreco ? m_dm->qrTabelaPrecos : m_dm->qrTabelaSegundoPreco;
        c->clear();
        // The row on which the query stands after opening is the preset table. RecNo counts from 1
        // and the combo from 0, so record 3 becomes item 2. Items are added in record order, and
        // DefineTabela depends on that to find the record again.
        const int atualTabela = q->RecNo();
        for (int i = 0; i < q->RecordCount(); ++i)
            c->addItem(q->ValorLinha(i, q->IndiceCampo(QStringLiteral("DESPRE"))).toString());
        c->setCurrentIndex(atualTabela - 1);
    }
    DateDe->setDate(QDate::currentDate());
    DateAte->setDate(QDate::currentDate());
    HoraDe->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")));
    HoraAte->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")));
    rbQTDinformada->setChecked(true);
    QtdInformada->setValue(0);
    grSelecao->button(seCompra)->setChecked(true);
    // Setting the button alone runs no handler, so the dependent controls are brought into line
    // here.
    AjustaSelecao(seCompra);
    // Emitting clicked by hand runs the connected handlers, so the fields behind each box start in
    // the state that fits its check mark.
    for (QCheckBox* c : {ch_CodPro, ChkFilPromo})
        emit c->clicked(c->isChecked());
    for (QCheckBox* c : {CheckBoxMarca, CheckBoxDepto, ch_Natureza, ckREFBAS, ckFormato})
        emit c->clicked(c->isChecked());
    for (int i = 0; i < 4; ++i)
        emit CheckBoxClasse[i]->clicked(false);
    cb_Ordena->setToolTip(cb_Ordena->currentText());
}

// The query's current record is the chosen price table: Filtro reads its branch and code from
// there, not from the combo. Item 2 of the combo moves the query to record 3; a line outside the
// list changes nothing.
void TfrmEtiquetasProd::DefineTabela(QComboBox* combo, int linha)
{
    TZQuery* q = combo == luTabelaPreco ? m_dm->qrTabelaPrecos : m_dm->qrTabelaSegundoPreco;
    if (linha >= 0 && linha < q->RecordCount())
        q->SetRecNo(linha + 1);
}

// Gives the branch code held as item data or, without data, the first three characters of the
// item's text. With no item chosen the result is empty.
QString TfrmEtiquetasProd::FilialDe(const QComboBox* c) const
{
    if (c->currentIndex() < 0)
        return QString();
    const QString dado = c->currentData().toString();
    return dado.isEmpty() ? c->currentText().left(3) : dado;
}

// ------------------------------------------------------------------------ dependent enabling

void TfrmEtiquetasProd::Habilita(QWidget* w, bool habilita)
{
    // State and colour are set together because Pinta puts an explicit palette on the field; a
    // plain setEnabled would leave the former background in place.
    w->setEnabled(habilita);
    Pinta(w, habilita);
}

// Touches input fields only: white when usable, the button colour when not. Labels, boxes and
// groups passed by the callers' loops are left as they are.
void TfrmEtiquetasProd::Pinta(QWidget* w, bool branco)
{
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QSpinBox*>(w) || qobject_cast<QDateEdit*>(w)) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, branco ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button));
        w->setPalette(p);
    }
}

// Paints from the effective state, which is false as soon as a parent is disabled. It must
// therefore run after all groups and pages have reached their final state.
void TfrmEtiquetasProd::PintaCampos()
{
    for (QWidget* w : pn_Esquerda->findChildren<QWidget*>())
        Pinta(w, w->isEnabled());
}

// The fields need the box both checked and enabled. When a selection disables the box, its check
// mark is kept and the fields come back once the box is enabled again.
void TfrmEtiquetasProd::SegueCaixa(QCheckBox* caixa, const QList<QWidget*>& campos)
{
    for (QWidget* w : campos)
        Habilita(w, caixa->isChecked() && caixa->isEnabled());
}

void TfrmEtiquetasProd::chkHorasClick()
{
    const bool horas = chkHoras->isChecked();
    // The date fields shrink from 146 to 82 pixels to make room for the time fields beside them in
    // the narrow panel.
    for (QDateEdit* d : {DateDe, DateAte})
        d->setFixedWidth(horas ? 82 : 146);
    for (QLineEdit* h : {HoraDe, HoraAte}) {
        h->setVisible(horas);
        Habilita(h, horas && chkHoras->isEnabled());
    }
}

void TfrmEtiquetasProd::ClicaQuantidade(QRadioButton* botao)
{
    // Without automatic exclusion a click on a checked radio button would uncheck it, so it is
    // checked again first.
    botao->setChecked(true);
    // "Informada" and "Até saldo de estoque" each clear the other three. "Comprada" clears only
    // the stock option, and "Menor valor" clears only "Informada". So with "Comprada" checked, a
    // click on "Menor valor" leaves both checked, while a click on "Informada" leaves that one
    // alone.
    if (botao == rbQTDinformada) {
        rbQTDmenorvalor->setChecked(false);
        rbQTDestoque->setChecked(false);
        rbQTDcomprada->setChecked(false);
    } else if (botao == rbQTDestoque) {
        rbQTDcomprada->setChecked(false);
        rbQTDinformada->setChecked(false);
        rbQTDmenorvalor->setChecked(false);
    } else if (botao == rbQTDcomprada) {
        rbQTDestoque->setChecked(false);
    } else {
        rbQTDinformada->setChecked(false);
    }
}

void TfrmEtiquetasProd::AjustaOrdenacao(int selecao)
{
    QString texto;
    if (selecao == seCompra)
        texto = QStringLiteral("Número do Item");
    else if (selecao == seDav)
        texto = QStringLiteral("Itens do Orçamento");
    // Data 2 identifies the one entry whose text depends on the selection. Other selections have
    // no such entry, so texto stays empty and an existing one is removed below.
    const int existente = cb_Ordena->findData(2);
    if (existente >= 0 && cb_Ordena->itemText(existente) == texto)
        return; // already the right entry: the user's choice stays
    // Swap the entry keeping the chosen ordering; "Sem Ordenação" only when it is gone.
    const QVariant escolhida = cb_Ordena->currentData();
    if (existente >= 0)
        cb_Ordena->removeItem(existente);
    if (!texto.isEmpty())
        cb_Ordena->addItem(texto, 2);
    // Going from purchase to DAV with ordering 2 chosen finds 2 again under its new text and keeps
    // it. Going from DAV to the register finds nothing, so the entry with data 0 is chosen; max
    // guards against an index of -1.
    const int volta = cb_Ordena->findData(escolhida);
    cb_Ordena->setCurrentIndex(volta >= 0 ? volta : std::max(0, cb_Ordena->findData(0)));
}

void TfrmEtiquetasProd::AjustaSelecao(int s)
{
    // The comparison relies on the order of the selections: those up to DAV use a period, the
    // register and "Nenhuma" do not.
    const bool periodo = s <= seDav;
    if (s == seNenhuma)
        chkHoras->setChecked(false);
    chkHoras->setEnabled(periodo);
    Habilita(DateDe, periodo);
    Habilita(DateAte, periodo);
    // Must follow the change to chkHoras, because it reads both its check mark and its enabled
    // state to show and enable the time fields.
    chkHorasClick();
    // The purchased quantity makes sense only for purchases. The stock limit and the lowest value
    // go with the selections up to sales, and a typed quantity is also allowed for the register.
    rbQTDcomprada->setEnabled(s == seCompra);
    rbQTDestoque->setEnabled(s <= seVenda);
    rbQTDinformada->setEnabled(s <= seVenda || s == seCadastro);
    Habilita(QtdInformada, s <= seVenda || s == seCadastro);
    rbQTDmenorvalor->setEnabled(s <= seVenda);
    // "Somente Filial" and its branch.
    if (s == seProgramado) {
        // For programmed price changes the branch box keeps the state left by the former selection
        // and is only switched on if checked. That is why DesativaPesquisa has to remember its
        // state.
        if (chkFilial->isChecked())
            chkFilial->setEnabled(true);
    } else {
        chkFilial->setEnabled(s == seCompra || s == seEfetivado || s == seVenda);
        // For the register the box itself is disabled, yet the branch combo stays usable if the
        // box was checked before.
        Habilita(edFilial, (s == seCompra || s == seEfetivado || s == seVenda || s == seCadastro) && chkFilial->isChecked());
    }
    const bool produto = s != seDav && s != seNenhuma;
    ckFormato->setEnabled(produto);
    Habilita(cbGridFormato, produto && ckFormato->isChecked());
    CheckBoxMarca->setEnabled(produto);
    SegueCaixa(CheckBoxMarca, {edMarcaFil, ComboDlgMarca, btMarca});
    CheckBoxDepto->setEnabled(produto);
    SegueCaixa(CheckBoxDepto, {ComboDepto});
    for (int i = 0; i < 4; ++i) {
        // Classes differ from the other product filters: they stay available for "Nenhuma" and are
        // switched off only for DAV or when the class is not in use.
        CheckBoxClasse[i]->setEnabled(s != seDav && m_dm->TamanhoClasse(i + 1) > 0);
        SegueCaixa(CheckBoxClasse[i], {ComboClasse[i]});
    }
    // This only enables. For DAV and "Nenhuma" the price tables and the last page keep the state
    // they had.
    if (s != seDav && s != seNenhuma) {
        Habilita(luTabelaPreco, true);
        Habilita(luTabelaSegundoPreco, true);
        pgOutros->setEnabled(true);
    }
    ch_Natureza->setEnabled(s == seVenda);
    Habilita(cb_Nature, s == seVenda && ch_Natureza->isChecked());
    const auto grupo = [this](QGroupBox* g, bool habilita) {
        // Enabling the group changes the effective state of its children, so the colours are taken
        // afterwards, field by field.
        g->setEnabled(habilita);
        for (QWidget* w : g->findChildren<QWidget*>())
            Pinta(w, w->isEnabled());
    };
    // Each document group belongs to certain selections: issued invoices to sales, purchase
    // invoices to purchases and programmed changes, orders to DAV. Filtro ignores text left in a
    // disabled group.
    grupo(gbNFEmitida, s == seVenda);
    grupo(gbNFCompra, s == seCompra || s == seProgramado);
    grupo(gbDav, s == seDav);
    // The box is set first, as the next line also reads its enabled state. A code typed for the
    // register therefore has no effect on a purchase search.
    ch_CodPro->setEnabled(s == seCadastro || s == seNenhuma);
    HabilitaControlesTag(gbProduto, 2, ch_CodPro->isChecked() && ch_CodPro->isEnabled());
    for (QGroupBox* g : {gbRefBas, gbNome, gbEspecificacao, gbMarca}) {
        g->setEnabled(produto);
        // The basic reference has a check box of its own and needs it checked; the other texts
        // follow the selection alone.
        for (QLineEdit* e : g->findChildren<QLineEdit*>())
            Habilita(e, produto && (e != edREFBAS || ckREFBAS->isChecked()));
    }
    AjustaOrdenacao(s);
}

void TfrmEtiquetasProd::DesativaPesquisa(bool desativa)
{
    if (desativa) {
        // Saved before everything is disabled. With programmed changes AjustaSelecao does not work
        // this state out again, so it could not be recovered later.
        m_filialHabilitada = chkFilial->isEnabled();
        for (QWidget* w : std::initializer_list<QWidget*>{rbSelecao, chkHoras, rbQTDcomprada, rbQTDestoque, rbQTDinformada,
                                                          rbQTDmenorvalor, chkFilial, ckFormato, CheckBoxMarca, CheckBoxDepto,
                                                          CheckBoxClasse[0], CheckBoxClasse[1], CheckBoxClasse[2],
                                                          CheckBoxClasse[3], ch_Natureza, rgDataEntre})
            w->setEnabled(false);
        for (QGroupBox* g : {gbProduto, gbValidade, gbRefBas, gbNome, gbEspecificacao, gbMarca, gbFilialPromo})
            HabilitaPainel(g, 0);
        pgFiltros->setEnabled(false);
        pgOutros->setEnabled(false);
        // The colour is forced to the disabled one for every field, without asking its state.
        for (QWidget* w : pn_Esquerda->findChildren<QWidget*>())
            Pinta(w, false);
        return;
    }
    // Release goes from coarse to fine: panels and pages first, then the single boxes, and last
    // AjustaSelecao, which switches off what the checked selection does not allow.
    for (QGroupBox* g : {gbProduto, gbValidade, gbRefBas, gbNome, gbEspecificacao, gbMarca, gbFilialPromo})
        HabilitaPainel(g, 1);
    rbSelecao->setEnabled(true);
    rgDataEntre->setEnabled(true);
    pgFiltros->setEnabled(true);
    pgOutros->setEnabled(true);
    chkFilial->setEnabled(m_filialHabilitada);
    for (QWidget* w : std::initializer_list<QWidget*>{rbQTDcomprada, rbQTDestoque, rbQTDinformada, rbQTDmenorvalor, ckFormato,
                                                      CheckBoxMarca, CheckBoxDepto})
        w->setEnabled(true);
    // Runs after chkFilial has its saved state back, because for programmed changes that state is
    // kept instead of being worked out anew.
    AjustaSelecao(grSelecao->checkedId());
    PintaCampos();
}

// ------------------------------------------------------------------------ typed codes and lookups

bool TfrmEtiquetasProd::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::FocusOut) {
        auto* e = qobject_cast<QLineEdit*>(objeto);
        // Opening a lookup window takes the focus from the field. Without this test the resulting
        // FocusOut would start a second lookup while the first is still running.
        if (e && !m_buscando) {
            if (e == ed_NumNot)
                e->setText(CompletaCodigo(e->text(), 6));
            else if (e == ed_NumEcf || e == ed_com_SubSer)
                e->setText(CompletaCodigo(e->text(), 3));
            else if (e == ed_com_NumNot)
                e->setText(CompletaCodigo(e->text(), 9));
            else if (e == DBNUMORC) {
                if (!e->text().trimmed().isEmpty())
                    e->setText(CompletaNumeroDav(e->text()));
            } else if (e == cd_CodPro) {
                if (!e->text().trimmed().isEmpty()) {
                    // The code is completed to width 5 before the lookup, so the search receives
                    // the completed form and not the text as typed. Blank fields start no lookup.
                    e->setText(CompletaCodigo(e->text(), 5));
                    BuscaProduto(FilialDe(cb_FilPro), e->text());
                }
            } else if (e == ComboDlgMarca) {
                if (!e->text().trimmed().isEmpty()) {
                    e->setText(CompletaCodigo(e->text(), 6));
                    BuscaProdutor(FilialDe(edMarcaFil), e->text());
                }
            } else if (e == DB_com_codfor) {
                // The code is completed even when blank, and only then tested, so leaving an empty
                // supplier field does not open a search.
                e->setText(CompletaCodigo(e->text(), 6));
                if (!e->text().trimmed().isEmpty())
                    BuscaFornecedor(FilialDe(ed_com_filfor), e->text());
            }
        }
    }
    // The event is passed on, not consumed, so the line edit still does its own work on losing the
    // focus.
    return QWidget::eventFilter(objeto, evento);
}

void TfrmEtiquetasProd::BuscaProduto(const QString& filial, const QString& codigo)
{
    Sinaliza guarda(m_buscando);
    // Local copies go into the search and are read back after it, since the product finally chosen
    // can differ from what was typed.
    QString fil = filial, cod = codigo;
    TfrmAchaPro* busca = CriaFrmAchaPro();
    // If nothing is chosen, the code, branch and description stay as they were.
    if (!busca->LocalizaProduto(fil, cod))
        return;
    cb_FilPro->setCurrentIndex(cb_FilPro->findData(fil));
    cd_CodPro->setText(cod);
    TZQuery* q = m_dm->qr_Produto;
    // The query is closed before its parameters change and then opened again, so the description
    // belongs to the new code. An empty result clears it.
    q->Close();
    q->ParamByName(QStringLiteral("FILMAT")).SetAsString(fil);
    q->ParamByName(QStringLiteral("CODMAT")).SetAsString(cod);
    q->Open();
    ed_DesPro->setText(q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("DESMAT")).AsString());
}

// Works like BuscaProduto, with the producer search and the Marca query: a cancelled search leaves
// the fields alone, a chosen producer fills branch, code and name.
void TfrmEtiquetasProd::BuscaProdutor(const QString& filial, const QString& codigo)
{
    Sinaliza guarda(m_buscando);
    QString fil = filial, cod = codigo;
    TfrmAchaPar* busca = CriaFrmAchaPar();
    if (!busca->LocalizaProdutor(fil, cod))
        return;
    edMarcaFil->setCurrentIndex(edMarcaFil->findData(fil));
    ComboDlgMarca->setText(cod);
    TZQuery* q = m_dm->Marca;
    q->Close();
    q->ParamByName(QStringLiteral("FILMAR")).SetAsString(fil);
    q->ParamByName(QStringLiteral("CODMAR")).SetAsString(cod);
    q->Open();
    DBNOMMAR->setText(q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("NOMCLI")).AsString());
}

void TfrmEtiquetasProd::BuscaFornecedor(const QString& filial, const QString& codigo)
{
    Sinaliza guarda(m_buscando);
    TZQuery* q = m_dm->qrCliente;
    const auto abre = [q](const QString& fil, const QString& cod) {
        q->Close();
        q->ParamByName(QStringLiteral("PFILCLI")).SetAsString(fil);
        q->ParamByName(QStringLiteral("PCODCLI")).SetAsString(cod);
        q->Open();
    };
    // The typed code is tried directly first, and the search window opens only if no supplier has
    // it. An exact code therefore needs no dialogue.
    abre(filial, codigo);
    if (q->IsEmpty()) {
        QString fil = filial, cod = codigo;
        TfrmAchaPar* busca = CriaFrmAchaPar();
        busca->LocalizaFornecedor(fil, cod);
        QString escolhidaFil, escolhidoCod;
        // The key is asked for whatever the search returned, and the query runs again with it. If
        // it still finds nothing, branch and code are cleared, unlike in the product and producer
        // lookups, which keep the typed text.
        busca->ObtemPKParceiro(escolhidaFil, escolhidoCod);
        abre(escolhidaFil, escolhidoCod);
    }
    const bool achou = !q->IsEmpty();
    const QString fil = achou ? q->FieldByName(QStringLiteral("FILCLI")).AsString() : QString();
    ed_com_filfor->setCurrentIndex(achou ? ed_com_filfor->findData(fil) : -1);
    DB_com_codfor->setText(achou ? q->FieldByName(QStringLiteral("CODCLI")).AsString() : QString());
}

// Copies branch and number from the search window's own result query, which is closed once they
// have been read. Cancelling leaves both fields unchanged.
void TfrmEtiquetasProd::BuscaDav()
{
    Sinaliza guarda(m_buscando);
    TfrmAchaOrd* busca = CriaFrmAchaOrd();
    if (busca->Mostra() != QDialog::Accepted)
        return;
    TZQuery* q = busca->dm->qrDin_Pes;
    if (q->Active() && !q->IsEmpty()) {
        cbFilOrc->setCurrentIndex(cbFilOrc->findData(q->FieldByName(QStringLiteral("CODFIL")).AsString()));
        DBNUMORC->setText(q->FieldByName(QStringLiteral("NUMPED")).AsString());
    }
    q->Close();
}

// ------------------------------------------------------------------------ the search

TFiltroEtiquetas TfrmEtiquetasProd::Filtro() const
{
    TFiltroEtiquetas f;
    f.selecao = grSelecao->checkedId();
    // Reads the record on which the query stands, as set by FormShow or DefineTabela. With no
    // table open or listed, the fields of f keep their initial values.
    const auto tabela = [](TZQuery* q, QString& fil, int& cod) {
        if (q->Active() && !q->IsEmpty()) {
            fil = q->FieldByName(QStringLiteral("CODFIL")).AsString();
            cod = static_cast<int>(q->FieldByName(QStringLiteral("CODPRE")).AsInteger());
        }
    };
    tabela(m_dm->qrTabelaPrecos, f.filTabela1, f.codTabela1);
    tabela(m_dm->qrTabelaSegundoPreco, f.filTabela2, f.codTabela2);
    f.quantidade = QtdInformada->value();
    f.comprada = rbQTDcomprada->isChecked();
    f.ateEstoque = rbQTDestoque->isChecked();
    f.informada = rbQTDinformada->isChecked();
    f.filial = chkFilial->isChecked() ? FilialDe(edFilial) : QString();
    // A value counts only if its control is enabled, and a disabled group disables its children
    // too. A purchase invoice number left over from an earlier search is thus dropped when the
    // selection is sales.
    const auto ativo = [](const QWidget* w, const QString& v) { return w->isEnabled() && !v.trimmed().isEmpty() ? v : QString(); };
    f.comFilial = ativo(ed_com_CodFil, FilialDe(ed_com_CodFil));
    f.comFilFor = ativo(ed_com_filfor, FilialDe(ed_com_filfor));
    f.comCodFor = ativo(DB_com_codfor, DB_com_codfor->text());
    f.comSerie = ativo(ed_com_CodSer, ed_com_CodSer->text());
    f.comSubSerie = ativo(ed_com_SubSer, ed_com_SubSer->text());
    f.comNumero = ativo(ed_com_NumNot, ed_com_NumNot->text());
    f.venFilial = ativo(ed_CodFil, FilialDe(ed_CodFil));
    f.venSerie = ativo(ed_CodSer, ed_CodSer->text());
    f.venEcf = ativo(ed_NumEcf, ed_NumEcf->text());
    f.venNumero = ativo(ed_NumNot, ed_NumNot->text());
    if (ch_Natureza->isChecked() && !cb_Nature->currentText().trimmed().isEmpty() && cb_Nature->currentIndex() >= 0)
        f.natureza = cb_Nature->currentData().toInt();
    f.davFilial = ativo(cbFilOrc, FilialDe(cbFilOrc));
    f.davNumero = ativo(DBNUMORC, DBNUMORC->text());
    // A producer is identified by branch and code together, so with one of them missing neither is
    // passed on.
    if (CheckBoxMarca->isChecked() && !FilialDe(edMarcaFil).isEmpty() && !ComboDlgMarca->text().trimmed().isEmpty()) {
        f.produtorFil = FilialDe(edMarcaFil);
        f.produtorCod = ComboDlgMarca->text();
    }
    if (CheckBoxDepto->isChecked() && ComboDepto->currentIndex() >= 0)
        f.departamento = ComboDepto->currentData().toInt();
    for (int i = 0; i < 4; ++i)
        if (CheckBoxClasse[i]->isChecked() && ComboClasse[i]->currentIndex() >= 0)
            f.classe[i] = ComboClasse[i]->currentData().toInt();
    if (ckFormato->isChecked() && ckFormato->isEnabled() && cbGridFormato->currentIndex() >= 0)
        f.formato = cbGridFormato->currentData().toInt();
    // produtoAtivo is set even when the code is blank, so the data module can tell a checked but
    // empty product filter from an unchecked one.
    if (ch_CodPro->isChecked() && ch_CodPro->isEnabled()) {
        f.produtoAtivo = true;
        f.produtoFil = FilialDe(cb_FilPro);
        f.produtoCod = cd_CodPro->text();
    }
    // A text of blanks becomes an empty filter; any other text is passed on exactly as typed, with
    // its blanks.
    if (ckREFBAS->isChecked())
        f.refBas = edREFBAS->text().trimmed().isEmpty() ? QString() : edREFBAS->text();
    f.nomeInicia = edProdutoInicia->text();
    f.nomeContem = edProdutoContem->text();
    f.especInicia = edEspecificacaoInicia->text();
    f.especContem = edEspecificacaoContem->text();
    f.marcaInicia = edMarIni->text();
    f.marcaContem = edMarCon->text();
    f.tipoReferencia = cbReferencia->currentIndex();
    if (ChkFilPromo->isChecked() && DBFilialPromo->currentIndex() >= 0)
        f.filialPromocao = FilialDe(DBFilialPromo);
    f.semFilialPromocao = ck_PromoSemFilial->isChecked();
    f.filialAtual = FilialAtual;
    return f;
}

bool TfrmEtiquetasProd::PreparaPeriodo(TFiltroEtiquetas& f)
{
    if (!chkHoras->isChecked()) {
        // Without hours the period covers whole days. The same date in both fields gives
        // 00:00:00.000 to 23:59:59.999 of that day.
        f.de = QDateTime(DateDe->date(), QTime(0, 0));
        f.ate = QDateTime(DateAte->date(), QTime(23, 59, 59, 999));
        return true;
    }
    const QTime de = QTime::fromString(HoraDe->text() + QStringLiteral(":00"), QStringLiteral("HH:mm:ss"));
    const QTime ate = QTime::fromString(HoraAte->text() + QStringLiteral(":00"), QStringLiteral("HH:mm:ss"));
    // An incomplete time such as "08:" does not parse once the seconds are added, so the search
    // stops here and the focus returns to the first time field.
    if (!de.isValid() || !ate.isValid()) {
        MostraMensagem(QStringLiteral("Intervalo de Horas Inválido..."), QStringLiteral("Aviso !!!"), 1);
        HoraDe->setFocus();
        return false;
    }
    f.de = QDateTime(DateDe->date(), de);
    // The final minute is included in full: 18:30 becomes 18:30:59.999, so a movement at 18:30:45
    // is still found.
    f.ate = QDateTime(DateAte->date(), QTime(ate.hour(), ate.minute(), 59, 999));
    return true;
}

bool TfrmEtiquetasProd::PreparaValidade(TFiltroEtiquetas& f)
{
    QStringList condicoes;
    // Wrong dates are reported by an exception from the filter control; its text is shown and the
    // search does not start.
    try {
        FiltroData->MontaCondicoes(condicoes);
    } catch (const std::exception& e) {
        MostraMensagem(QString::fromUtf8(e.what()), QStringLiteral("Aviso"), 1);
        return false;
    }
    // The conditions are joined with OR inside one pair of brackets. Two conditions A and B give "
    // AND (A OR B)", or " AND NOT (A OR B)" with the "Exceto" option. With none, validade stays
    // empty and no clause is added.
    if (!condicoes.isEmpty())
        f.validade = (rbExcetoValidade->isChecked() ? QStringLiteral(" AND NOT (") : QStringLiteral(" AND (")) +
                     condicoes.join(QStringLiteral(" OR ")) + QStringLiteral(")");
    return true;
}

void TfrmEtiquetasProd::btPesquisaClick()
{
    if (!btPesquisa->isEnabled())
        return;
    // 1, 2: the list closed; Q and S as the options say.
    m_dm->DinProduto->Close();
    // The typed number is reset when the purchased quantity is chosen, or when neither typed nor
    // lowest value is. This must come before Filtro, which reads the control.
    if (rbQTDcomprada->isChecked() || (!rbQTDinformada->isChecked() && !rbQTDmenorvalor->isChecked()))
        QtdInformada->setValue(0);
    TFiltroEtiquetas f = Filtro();
    // 4, 5, 6, 7: period, validity and the checks.
    if (f.selecao <= seDav && !PreparaPeriodo(f))
        return;
    if (!PreparaValidade(f))
        return;
    // A promotion branch, or the option without a branch, is refused unless a validity condition
    // was built, so PreparaValidade has to run first.
    if ((!f.filialPromocao.isEmpty() || f.semFilialPromocao) && !f.ValidadeAtiva()) {
        MostraMensagem(QStringLiteral("Para filtrar promoções é necessário informar o período da validade."), QStringLiteral("Aviso"), 1);
        return;
    }
    // A register search with no product filter is refused, and the page where a filter can be
    // given is brought to the front.
    if (SemFiltroCadastro(f)) {
        MostraMensagem(QStringLiteral("Para a seleção \"Cadastro\" deve ser informado pelo menos um filtro da aba Produtos"),
                       QStringLiteral("Aviso"), 0);
        nb_Filtros->setCurrentWidget(pgProdutos);
        return;
    }
    // 8 to 11: the statement, the print list's, the ordering; open.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor is removed on both paths, and before a message appears, so the user does not
    // face a dialogue with a busy cursor.
    try {
        m_dm->Pesquisa(f, cb_Ordena->currentData().toInt());
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        m_dm->DinProduto->Close();
        MostraMensagem(QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
        return;
    }
    QApplication::restoreOverrideCursor();
    // "Nenhuma" goes on with an empty list, which the user fills by typing references. For every
    // other selection an empty result ends here and the filters stay open.
    if (m_dm->DinProduto->IsEmpty() && f.selecao != seNenhuma) {
        pnGrade->setEnabled(false);
        QString texto = QStringLiteral("Nenhuma situação foi encontrada.");
        // A branch chosen for issued invoices gives the advice about sales; otherwise an active
        // purchase filter gives the one about purchases. Programmed changes with a purchase filter
        // get a second hint below.
        if (!FilialDe(ed_CodFil).isEmpty())
            texto = QStringLiteral("Nenhuma situação foi encontrada. Verifique a data das vendas e se as mesmas possuem itens.");
        else if (f.FiltroCompraAtivo())
            texto = QStringLiteral("Nenhuma situação foi encontrada. Verifique a data das compras e se a mesmas possuem itens.");
        MostraMensagem(texto, QStringLiteral("Aviso"), 1);
        if (f.FiltroCompraAtivo() && f.selecao == seProgramado)
            MostraMensagem(QStringLiteral("Verifique se os preços dos produtos das compras seleciondas foram programados."),
                           QStringLiteral("Aviso"), 1);
        m_dm->DinProduto->Close();
        return;
    }
    MostraEtiquetas();
}

void TfrmEtiquetasProd::MostraEtiquetas()
{
    TZQuery* q = m_dm->DinProduto;
    // FindField returns null for a missing field, so a result without some class column is
    // accepted. The configured captions replace the generic field names.
    for (int i = 1; i <= 4; ++i)
        if (TZField* f = q->FindField(QStringLiteral("CLASS%1").arg(i)))
            f->DisplayLabel = m_dm->CaptionClasse(i);
    for (const char* campo : {"PRECOV", "PRECOV2"})
        if (TZField* f = q->FindField(QString::fromLatin1(campo)))
            ConfiguraCampoNumerico(f, 12, 4, false, 4);
    QStringList colunas;
    const auto coluna = [&](const QString& campo, int largura, const QString& titulo, bool editavel) {
        // The flag in the column description means read-only, hence the negation. Only the
        // reference and the quantity are passed as editable; the product data comes from the
        // lookup.
        colunas << TZColunaGrade{campo, largura, titulo, !editavel, QString()}.Linha();
    };
    coluna(QStringLiteral("REFPRO"), 20, QStringLiteral("Referência"), true);
    coluna(QStringLiteral("QTDETI"), 10, QStringLiteral("Quantidade"), true);
    coluna(QStringLiteral("DESMAT"), 30, QStringLiteral("Descrição"), false);
    coluna(QStringLiteral("ESPMAT"), 30, QStringLiteral("Especificação"), false);
    coluna(QStringLiteral("DESMAR"), 30, QStringLiteral("Marca"), false);
    coluna(QStringLiteral("PESLIQ"), 10, QStringLiteral("Peso~Líquido"), false);
    coluna(QStringLiteral("PESBRU"), 10, QStringLiteral("Peso~Bruto"), false);
    coluna(QStringLiteral("LOCALI"), 10, QStringLiteral("Localização"), false);
    coluna(QStringLiteral("ITEDIV"), 10, QStringLiteral("Divisão"), false);
    coluna(QStringLiteral("ITESUB"), 10, QStringLiteral("Sub-Divisão"), false);
    coluna(QStringLiteral("NOMDIV"), 20, QStringLiteral("Divisão~(Nome)"), false);
    coluna(QStringLiteral("NOMSUB"), 20, QStringLiteral("Subdivisão~(Nome)"), false);
    coluna(QStringLiteral("MEDUNI"), 2, QStringLiteral("Unidade"), false);
    coluna(QStringLiteral("OBSERV"), 10, QStringLiteral("Observação"), false);
    for (int i = 1; i <= 4; ++i)
        coluna(QStringLiteral("CLASS%1").arg(i), 10, m_dm->CaptionClasse(i), false);
    coluna(QStringLiteral("DESECF"), 15, QStringLiteral("Nome p/ ECF"), false);
    coluna(QStringLiteral("REFBAS"), 15, QStringLiteral("Ref. Básica"), false);
    coluna(QStringLiteral("PRECOV"), 10, QStringLiteral("Preço de~Venda"), false);
    coluna(QStringLiteral("DESDEP"), 40, QStringLiteral("Departamento"), false);
    coluna(QStringLiteral("DESMOE"), 5, QStringLiteral("Moeda"), false);
    grdProduto->SetSelected(colunas);
    // The detailed display stays on across searches: its columns stay hidden on the new rows.
    if (m_detalhado)
        for (const char* campo : {"DESMAT", "ESPMAT", "NOMDIV", "NOMSUB"})
            if (TZField* f = q->FindField(QString::fromLatin1(campo)))
                f->Visible = false;
    // Must follow the visibility changes above, so that the grid leaves out the columns hidden for
    // the detailed display.
    grdProduto->AtualizaColunas();
    m_mostradas = true;
    for (QWidget* w : {static_cast<QWidget*>(pnGrade), static_cast<QWidget*>(btImprime), static_cast<QWidget*>(btCancela),
                       static_cast<QWidget*>(btZoom), static_cast<QWidget*>(btnApagaRegistro)})
        w->setEnabled(true);
    // Habilita paints the combo white, so the yellow that marks the format as still to be chosen
    // has to be applied after it.
    Habilita(cbFormato, true);
    QPalette p = cbFormato->palette();
    p.setColor(QPalette::Base, kAmarelo);
    p.setColor(QPalette::Button, kAmarelo);
    cbFormato->setPalette(p);
    // While a list is shown the filters are locked, so the controls keep describing the search
    // that produced the list. btCancelaClick undoes both steps.
    btPesquisa->setEnabled(false);
    DesativaPesquisa(true);
    // Refreshes the detail panel for the first row, which matters when the detailed display was
    // left on from an earlier search.
    LinhaAlterada();
}

// The reverse of MostraEtiquetas: closes the list without asking, locks the printing controls and
// opens the filters again with the values they had.
void TfrmEtiquetasProd::btCancelaClick()
{
    if (!btCancela->isEnabled())
        return;
    m_dm->DinProduto->Close();
    m_mostradas = false;
    for (QWidget* w : {static_cast<QWidget*>(btImprime), static_cast<QWidget*>(btCancela), static_cast<QWidget*>(btZoom),
                       static_cast<QWidget*>(btnApagaRegistro)})
        w->setEnabled(false);
    Habilita(cbFormato, false);
    btPesquisa->setEnabled(true);
    DesativaPesquisa(false);
}

void TfrmEtiquetasProd::btnApagaRegistroClick()
{
    TZQuery* q = m_dm->DinProduto;
    if (!q->Active())
        return;
    // A row still being inserted has not been posted, so it is cancelled instead of deleted. The
    // button therefore also abandons a new row.
    if (q->State() == TZDataSetState::dsInsert) {
        q->Cancel();
        return;
    }
    if (!q->IsEmpty())
        q->Delete();
}

void TfrmEtiquetasProd::btZoomClick()
{
    // The flag is what MostraEtiquetas and LinhaAlterada consult; the button's own check mark is
    // set from it.
    m_detalhado = !m_detalhado;
    btZoom->setChecked(m_detalhado);
    TZQuery* q = m_dm->DinProduto;
    // These four fields move from the grid to the detail panel. MostraEtiquetas hides the same
    // four after a new search, so the two lists must stay equal.
    for (const char* campo : {"DESMAT", "ESPMAT", "NOMDIV", "NOMSUB"})
        if (TZField* f = q->FindField(QString::fromLatin1(campo)))
            f->Visible = !m_detalhado;
    grdProduto->AtualizaColunas();
    pnProduto->setVisible(m_detalhado);
    if (m_detalhado)
        grdProduto->setFixedHeight(327);
    else {
        // setFixedHeight set both the minimum and the maximum, so both have to be released before
        // the grid can stretch again.
        grdProduto->setMinimumHeight(0);
        grdProduto->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    btZoom->setToolTip(m_detalhado ? QStringLiteral("Desativa exibição detalhada") : QStringLiteral("Ativa exibição detalhada"));
    LinhaAlterada();
}

void TfrmEtiquetasProd::LinhaAlterada()
{
    // Called at each cursor move, so it leaves at once unless the detail panel is on screen.
    if (!m_detalhado || !pnProduto->isVisible())
        return;
    TZQuery* q = m_dm->DinProduto;
    const auto valor = [q](const char* campo) {
        // A closed or empty list, or a field not in the result, gives an empty text, which clears
        // the panel instead of leaving the former row's data.
        TZField* f = q->Active() && !q->IsEmpty() ? q->FindField(QString::fromLatin1(campo)) : nullptr;
        return f ? f->AsString() : QString();
    };
    const QStringList textos = {valor("DESMAT"), valor("ESPMAT"), valor("MEDUNI")};
    // The table takes ownership of each new item and deletes the one it replaces.
    for (int c = 0; c < textos.size(); ++c)
        gdProduto->setItem(0, c, new QTableWidgetItem(textos[c]));
    // The names of the two divisions are shown as the captions of columns 3 and 4; the cells below
    // them are not filled here.
    gdProduto->setHorizontalHeaderItem(3, new QTableWidgetItem(valor("NOMDIV")));
    gdProduto->setHorizontalHeaderItem(4, new QTableWidgetItem(valor("NOMSUB")));
}

// ------------------------------------------------------------------------ references typed in the grid

bool TfrmEtiquetasProd::PreencheReferencia(const QString& referencia)
{
    // A reference that is not found leaves the current row untouched and returns false, so the
    // caller decides what to do next.
    if (!m_dm->ProcuraReferencia(referencia, FilialAtual))
        return false;
    m_dm->CopiaReferencia();
    // Runs after the copy because it reads REFPRO from the row just filled. The promotion branch
    // is taken from the current controls through Filtro.
    m_dm->LePrecos(m_dm->DinProduto->FieldByName(QStringLiteral("REFPRO")).AsString(), Filtro().filialPromocao);
    grdProduto->viewport()->update();
    return true;
}

// Puts the user back in the reference cell after a reference was not resolved, so it can be typed
// again.
void TfrmEtiquetasProd::VoltaReferencia()
{
    grdProduto->setFocus();
    grdProduto->VaiParaCampo(QStringLiteral("REFPRO"));
}

void TfrmEtiquetasProd::ReferenciaDigitada()
{
    TZQuery* q = m_dm->DinProduto;
    // The call was queued, so the list may have been closed or the row posted in the meantime; it
    // goes on only while the row is still being edited.
    if (m_buscando || !q->Active() || !EmEdicao(q))
        return;
    Sinaliza guarda(m_buscando);
    QString referencia = q->FieldByName(QStringLiteral("REFPRO")).AsString().trimmed();
    if (referencia.isEmpty())
        return;
    // A reference known to the module needs no window. Otherwise the search opens with the typed
    // text as its starting point.
    if (m_dm->ProcuraReferencia(referencia, FilialAtual)) {
        PreencheReferencia(referencia);
        return;
    }
    TfrmAchaGra* busca = CriaFrmAchaGra();
    if (!busca->LocalizaGrade(referencia) || referencia.trimmed().isEmpty()) {
        VoltaReferencia();
        return;
    }
    // The chosen reference replaces the typed one before the row is completed from it.
    q->FieldByName(QStringLiteral("REFPRO")).SetAsString(referencia);
    if (!PreencheReferencia(referencia))
        VoltaReferencia();
}

void TfrmEtiquetasProd::BuscaReferencia()
{
    TZQuery* q = m_dm->DinProduto;
    if (m_buscando || !q->Active())
        return;
    Sinaliza guarda(m_buscando);
    QString referencia;
    TfrmAchaGra* busca = CriaFrmAchaGra();
    if (!busca->LocalizaGrade(referencia) || referencia.trimmed().isEmpty())
        return;
    // The row must be in edit state before a field is written. An empty list gets a new row;
    // otherwise the current row's reference is replaced.
    if (!EmEdicao(q)) {
        if (q->IsEmpty())
            q->Append();
        else
            q->Edit();
    }
    q->FieldByName(QStringLiteral("REFPRO")).SetAsString(referencia);
    PreencheReferencia(referencia);
}

// ------------------------------------------------------------------------ printing

void TfrmEtiquetasProd::btImprimeClick()
{
    if (!btImprime->isEnabled())
        return;
    TdmEtiquetasProd* dm = m_dm;
    // Declared outside the try block so that the catch can delete a window left by a failure.
    // Deleting a null pointer does nothing.
    TFRMRELATORIOS* janela = nullptr;
    // Whatever happens, the print connection ends with the printing.
    struct Desconecta {
        TdmEtiquetasProd* dm;
        ~Desconecta()
        {
            // Runs on every way out, early returns included. It is declared before the try block,
            // so it acts after the report window has been deleted, and the queries are closed
            // before their connection ends.
            dm->qrImpressao->Close();
            for (TZQuery* q : {dm->qr_CaracterizacaoPro, dm->qr_CaracterizacaoGra, dm->qr_CaracterizacaoCli, dm->qr_CaracterizacaoEnd})
                q->Close();
            if (dm->db_Impressao->Connected())
                dm->db_Impressao->Disconnect();
        }
    } desconecta{dm};
    try {
        // 1. The print connection.
        if (!dm->db_Impressao->Connected())
            ConectaBancoSQLDirect(dm->db_Impressao, ServidorBanco, false);
        // 2. The format; a pending edit of the grid goes in.
        if (cbFormato->currentIndex() < 0) {
            MostraMensagem(QStringLiteral("Informe o formato da etiqueta"), QString(), 2);
            return;
        }
        // Moving the focus from the cell's editor to the grid makes the editor hand over its text;
        // only then can the row be posted with it.
        if (QWidget* editor = QApplication::focusWidget(); editor && grdProduto->isAncestorOf(editor) && editor != grdProduto)
            grdProduto->setFocus();
        TZQuery* q = dm->DinProduto;
        // A row appended below the last one and left untouched is no label: it goes away.
        if (q->State() == TZDataSetState::dsInsert && q->FieldByName(QStringLiteral("REFPRO")).AsString().trimmed().isEmpty() &&
            q->FieldByName(QStringLiteral("QTDETI")).AsString().trimmed().isEmpty())
            q->Cancel();
        // The print list is built from the rows, so an open edit has to be posted first. The
        // untouched new row has already been cancelled above.
        if (EmEdicao(q))
            q->Post();
        // 3, 4. A list, and a quantity on every row.
        if (!q->Active() || q->IsEmpty()) {
            MostraMensagem(QStringLiteral("Informe ao menos um produto!"), QStringLiteral("Aviso"), 1);
            return;
        }
        const int cQtd = q->IndiceCampo(QStringLiteral("QTDETI"));
        for (int i = 0; i < q->RecordCount(); ++i) {
            const QVariant v = q->ValorLinha(i, cQtd);
            // Only a missing quantity is refused; a 0 passes. Row i counts from 0 and record
            // numbers from 1, so a gap at i = 4 moves the cursor to record 5 to show the user
            // where to type.
            if (!v.isValid() || v.isNull() || v.toString().trimmed().isEmpty()) {
                q->SetRecNo(i + 1);
                MostraMensagem(QStringLiteral("Informe a quantidade para cada produto!"), QStringLiteral("Aviso"), 1);
                return;
            }
        }
        // 5. The print list.
        dm->DefineCaracterizacoes(false);
        // The setting turned off just before must be turned on again on both paths. The exception
        // is thrown on so that the outer catch shows its message.
        try {
            dm->MontaListaImpressao();
        } catch (...) {
            dm->DefineCaracterizacoes(true);
            throw;
        }
        dm->DefineCaracterizacoes(true);
        dm->AtualizaCaracterizacoes();
        // 6. The template of the format.
        const int codigo = cbFormato->currentData().toInt();
        const QString caminho = CaminhoModeloEtiqueta(ObtemPastaRelatorios(), dm->ArquivoModelo(codigo));
        // 7, 8. The report window, with the format's template unless the format is 0.
        QWidget* formulario = nullptr;
        janela = TFRMRELATORIOS::CriaRelatorio(
            this, [dm]() -> QWidget* { return new TfrmEtiquetasProdutos(dm); }, formulario, QStringLiteral("rpEtiquetasProd"),
            QStringLiteral("dsgEtiquetasProd"), QString(), QString(), QString(), QString(), QString(), QString(), QString(), false,
            true, QString());
        // Format 0 prints with the report as the form builds it; any other format loads its
        // template file over it.
        if (codigo != 0) {
            TRBReport* relatorio = janela->ObtemRelatorio();
            relatorio->TemplateFileName = caminho;
            relatorio->LoadFromFile();
        }
        // 9. Preview, print, export.
        janela->exec();
        // Set to null after deletion, so that the catch below cannot delete the window a second
        // time.
        delete janela;
        janela = nullptr;
    } catch (const std::exception& e) {
        delete janela;
        MostraMensagem(QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
    }
}

// ------------------------------------------------------------------------ keys and closing

void TfrmEtiquetasProd::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QWidget* foco = QApplication::focusWidget();
        // Enter moves to the next control, as Tab does. The grid and multi-line texts are left out
        // because Enter has a meaning of its own there.
        if (foco && !grdProduto->isAncestorOf(foco) && foco != grdProduto && !qobject_cast<QTextEdit*>(foco)) {
            focusNextChild();
            return;
        }
        break;
    }
    default: break;
    }
    QWidget::keyPressEvent(e);
}

// Closes without asking about the list. The window is then destroyed because of WA_DeleteOnClose,
// and the destructor releases the rest of the module's data.
void TfrmEtiquetasProd::closeEvent(QCloseEvent* e)
{
    m_dm->qrConfig->Close();
    m_dm->DinProduto->Close();
    QWidget::closeEvent(e);
}
