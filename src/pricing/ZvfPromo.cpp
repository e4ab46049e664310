/*
 * Runs the promotions window, which is in one of two modes: search, with the filter controls open
 * and the grid locked, or edit, with the reverse. Cria builds the widgets and reads the
 * configuration, and the first show opens the lists that fill the filters. A search gathers the
 * controls into a TFiltroPromocoes, checks it, lets the data module prepare quPromocoes and opens
 * it; a result with rows is numbered and handed to the grid. Edits stay in that set's cached
 * updates until they are saved or cancelled, and VoltaPesquisa closes the set and opens the
 * filters again. The set, its scroll handler and the row counter live in the data module, so the
 * window must detach from them before it goes.
 */
#include "ZvfPromo.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVFCDCPM.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUZelvarException.h"
#include "ZVUZelvarObject.h"
#include "ZvdPromo.h"
#include "zvcFiltroData.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Registers the window during static initialisation, under the same name the constructor gives it
// as object name. The function may return null, because Cria does so when the filters cannot be
// prepared.
static TRegistraJanela s_registro("frmPromocoes", [](QWidget* pai) -> QWidget* { return TfrmPromocoes::Cria(pai); });

namespace {
// The literals hold accented Portuguese text in UTF-8; read as Latin-1 they would show wrong
// letters.
QString S(const char* t) { return QString::fromUtf8(t); }
const QString kAviso = QStringLiteral("Aviso");
// Shared by CarregaPlanos and GravaPlanosIni: both must use the same section, or the saved plan
// choice is not found again.
const QString kSecaoPlano = QStringLiteral("PLANO");

// Both colours are read from the application palette on each call, so a change of palette is
// picked up the next time a control is coloured.
QColor FaceBotao() { return QApplication::palette().color(QPalette::Button); }
QColor Janela() { return QApplication::palette().color(QPalette::Base); }

// Hands back the pointer it was given, so a widget can be created, named and stored in its member
// in one expression without losing its type.
template <class T>
T* Nomeia(T* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

// A text field kept in upper case as it is typed.
QLineEdit* Texto(QWidget* pai, const char* nome, int tamanho)
{
    auto* e = Nomeia(new QLineEdit(pai), nome);
    e->setMaxLength(tamanho);
    // textEdited is emitted for typing but not for setText, so the setText below does not call
    // this handler again. For the same reason text put in by code, such as the code MostraProdutor
    // writes, is left as it is.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t != t.toUpper()) {
            // setText moves the cursor to the end; without putting it back, a letter typed in the
            // middle of a word would throw the user out of place.
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        }
    });
    return e;
}

// The parent supplies both the ownership and the style the icon comes from. Placing the button in
// a layout is left to the caller.
QToolButton* Figura(QWidget* pai, const char* nome, QStyle::StandardPixmap figura, const QString& dica,
                    const QString& texto = QString())
{
    auto* b = Nomeia(new QToolButton(pai), nome);
    b->setIcon(pai->style()->standardIcon(figura));
    b->setToolTip(dica);
    if (!texto.isEmpty())
        b->setText(texto);
    return b;
}

void Colore(QWidget* w, const QColor& cor)
{
    // Works on a copy of the widget's own palette and changes just the Base role, the background
    // of edits and lists, so text and button colours stay as they were.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, cor);
    w->setPalette(p);
}

// Gives the data stored behind the chosen entry, not the text shown, and an empty string when
// nothing is chosen. The filter therefore receives an empty code for a ticked box without a
// choice.
QString Codigo(const QComboBox* c) { return c->currentIndex() < 0 ? QString() : c->currentData().toString(); }

// Fields shown on the button-face background.
const QStringList& CamposCinza()
{
    // Differs from the read-only columns of MarcaColunasSomenteLeitura by VIRTUAL, which is grey
    // but not locked there, since the user ticks it. NUMLOT is absent because its colour depends
    // on the row. Names are in upper case, as CoresGrade compares them.
    static const QStringList c{"VIRTUAL", "NRLINHA", "DESMAT", "ESPMAT", "ITEDIV", "ITESUB", "APEUSU",
                               "PRECOV", "DESMAR", "LOT_FILFOR", "LOT_CODFOR", "LOT_NOMFOR", "LOT_ULTNOM"};
    return c;
}
} // namespace

// Creation takes two steps: the constructor builds the screen, then FormCreate does the part that
// may raise. On failure the half-prepared window is logged, deleted and replaced by null, so
// callers must check the result.
TfrmPromocoes* TfrmPromocoes::Cria(QWidget* pai, TdmPromocoes* dm)
{
    auto* janela = new TfrmPromocoes(pai, dm);
    try {
        janela->FormCreate();
    } catch (const std::exception& e) {
        // Logged before the delete, because the title and the object name are read from the window
        // itself.
        GravaLogErro(QString::fromUtf8(e.what()), janela->windowTitle(), janela->objectName());
        MostraMensagem(S("Não foi possível preparar os filtros."), QStringLiteral("Erro"), 0);
        delete janela;
        return nullptr;
    }
    return janela;
}

// A data module passed in is used as it is; without one, CriaDmPromocoes supplies it.
TfrmPromocoes::TfrmPromocoes(QWidget* pai, TdmPromocoes* dm)
    : QWidget(pai), m_dm(dm ? dm : CriaDmPromocoes()), m_contador(std::make_unique<TSequence>(1))
{
    setObjectName(QStringLiteral("frmPromocoes"));
    setWindowTitle(S("Promoções"));
    // Closing destroys the window, so a pointer kept from Cria is not valid after an accepted
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    // The order matters: Conecta uses the widgets MontaTela creates, and HabilitaPesquisa sets the
    // state of all of them, so it comes last.
    MontaTela();
    Conecta();
    HabilitaPesquisa(true, Janela());
}

TfrmPromocoes::~TfrmPromocoes()
{
    // The key filter calls into this window: gone before the widgets' own destruction sends
    // its last events.
    delete m_filtroEdicao;
    m_filtroEdicao = nullptr;
    // closeEvent does the same detaching, but a window deleted without being closed, as Cria does
    // on failure, comes only through here. The scroll handler captures this window and would
    // otherwise be called on a destroyed object.
    GridPromocoes->SetDataSet(nullptr);
    m_dm->quPromocoes->AfterScroll = nullptr;
    // The counter belongs to this window and is about to be freed. The pointer is cleared only
    // while it is still ours, so a counter set by someone else in the meantime is not lost.
    if (m_dm->ContadorItens == m_contador.get())
        m_dm->ContadorItens = nullptr;
    m_dm->FechaTudo();
}

// The counter, the removal filter, the class boxes and the server's date; raises when the
// configuration cannot be read.
void TfrmPromocoes::FormCreate()
{
    m_dm->ContadorItens = m_contador.get();
    m_dm->AnexaFiltroRemovidos();
    // Must come before the loop, which takes the captions of the class boxes and their enabled
    // state from the configuration. The constructor's HabilitaPesquisa ran before this read, so
    // the enabled state is decided again here.
    m_dm->AbreConfiguracao();
    for (int n = 1; n <= 4; ++n) {
        CheckClasse(n)->setText(m_dm->Classe(n));
        CheckClasse(n)->setEnabled(m_dm->ClasseConfigurada(n));
    }
    // CoresGrade compares the final dates with this date, so expiry follows the server's calendar
    // and not the clock of the workstation.
    m_dataServidor = ObtemDataHoraServidor().date();
    m_imprime = false;
}

QCheckBox* TfrmPromocoes::CheckClasse(int n) const
{
    // Classes are counted from 1 to 4. A number outside that range is not refused: it gives the
    // fourth box.
    return n == 1 ? ckClasse1 : n == 2 ? ckClasse2 : n == 3 ? ckClasse3 : ckClasse4;
}

// Must pair with CheckClasse: the same number has to give the box and the list of the same class,
// since ConectaCaixas and Filtro join them by it.
QComboBox* TfrmPromocoes::ComboClasse(int n) const
{
    return n == 1 ? cbClasse1 : n == 2 ? cbClasse2 : n == 3 ? cbClasse3 : cbClasse4;
}

// ------------------------------------------------------------------ screen

void TfrmPromocoes::MontaTela()
{
    auto* raiz = new QHBoxLayout(this);
    pnFiltros = Nomeia(new QWidget(this), "pnFiltros");
    pnFiltros->setFixedWidth(252);
    auto* lf = new QVBoxLayout(pnFiltros);
    lf->setContentsMargins(0, 0, 0, 0);
    pcFiltros = Nomeia(new QTabWidget(pnFiltros), "pcFiltros");
    // The three page builders also create the filter controls as members, so they must have run
    // before Conecta or HabilitaPesquisa touches a control.
    tsFiltros = MontaPaginaFiltros();
    tsGrade = MontaPaginaGrade();
    tsOutros = MontaPaginaOutros();
    pcFiltros->addTab(tsFiltros, S("Filtros"));
    pcFiltros->addTab(tsGrade, S("Grade"));
    pcFiltros->addTab(tsOutros, S("Outros Filtros"));
    lf->addWidget(pcFiltros, 1);
    auto* lo = new QHBoxLayout;
    lo->addWidget(new QLabel(S("Ordenação"), pnFiltros));
    cbOrdenacao = Nomeia(new QComboBox(pnFiltros), "cbOrdenacao");
    cbOrdenacao->addItems({S("Descrição"), S("Referência")});
    cbOrdenacao->setCurrentIndex(0);
    lo->addWidget(cbOrdenacao, 1);
    lf->addLayout(lo);
    auto* lb = new QHBoxLayout;
    btNovo = Nomeia(new QPushButton(S("&Novo"), pnFiltros), "btNovo");
    btPesquisar = Nomeia(new QPushButton(S("&Pesquisar"), pnFiltros), "btPesquisar");
    for (QPushButton* b : {btNovo, btPesquisar}) {
        b->setAutoDefault(false);
        lb->addWidget(b);
    }
    lf->addLayout(lb);
    raiz->addWidget(pnFiltros);

    auto* direita = new QVBoxLayout;
    auto* meio = new QHBoxLayout;
    // The grid and the buttons beside it are created by these two calls, so both must precede the
    // lines that add them to the layouts.
    MontaGrade();
    MontaBarraGrade();
    meio->addWidget(GridPromocoes, 1);
    auto* barra = new QVBoxLayout;
    for (QToolButton* b : {btInclui, btExclui, btZoom, btReplicar, btMultiplos, btExcluiSelecionados, btInverte, btMarcaTodas,
                           btDesmarcaTodas})
        barra->addWidget(b);
    barra->addStretch();
    meio->addLayout(barra);
    direita->addLayout(meio, 1);
    pnDetalhes = Nomeia(new QGroupBox(S("Detalhes"), this), "pnDetalhes");
    auto* ld = new QVBoxLayout(pnDetalhes);
    lvDetalhes = Nomeia(new QTreeWidget(pnDetalhes), "lvDetalhes");
    lvDetalhes->setColumnCount(2);
    lvDetalhes->setHeaderLabels({S("Descrição"), S("Especificação")});
    lvDetalhes->setRootIsDecorated(false);
    ld->addWidget(lvDetalhes);
    // Stays hidden until btZoomClick shows it, in step with m_detalhe.
    pnDetalhes->setVisible(false);
    direita->addWidget(pnDetalhes);
    // Creates the note and the two buttons that the footer layout takes in the lines below.
    MontaRodape();
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(lbNota, 1);
    rodape->addWidget(btDesfaz);
    rodape->addWidget(btOK);
    direita->addLayout(rodape);
    raiz->addLayout(direita, 1);
    resize(1150, 640);
}

QWidget* TfrmPromocoes::MontaPaginaFiltros()
{
    auto* p = new QWidget;
    auto* l = new QVBoxLayout(p);
    auto* gbNome = Nomeia(new QGroupBox(S("Nome do Produto"), p), "gbNome");
    auto* ln = new QGridLayout(gbNome);
    edNomIni = Texto(gbNome, "edNomIni", 30);
    edNomCon = Texto(gbNome, "edNomCon", 30);
    ln->addWidget(new QLabel(S("Inicia com"), gbNome), 0, 0);
    ln->addWidget(edNomIni, 0, 1);
    ln->addWidget(new QLabel(S("Contém"), gbNome), 1, 0);
    ln->addWidget(edNomCon, 1, 1);
    l->addWidget(gbNome);
    auto* gbMarca = Nomeia(new QGroupBox(S("Marca"), p), "gbMarca");
    auto* lm = new QGridLayout(gbMarca);
    edMarIni = Texto(gbMarca, "edMarIni", 30);
    edMarCon = Texto(gbMarca, "edMarCon", 30);
    lm->addWidget(new QLabel(S("Inicia com"), gbMarca), 0, 0);
    lm->addWidget(edMarIni, 0, 1);
    lm->addWidget(new QLabel(S("Contém"), gbMarca), 1, 0);
    lm->addWidget(edMarCon, 1, 1);
    l->addWidget(gbMarca);

    auto* lo = new QGridLayout;
    ckDepto = Nomeia(new QCheckBox(S("Departamento"), p), "ckDepto");
    cbDepto = Nomeia(new QComboBox(p), "cbDepto");
    lo->addWidget(ckDepto, 0, 0);
    lo->addWidget(cbDepto, 0, 1, 1, 3);
    // Arrays of pointers to the members let one loop create the four pairs. The index starts at 0
    // and the names at 1: i = 0 makes ckClasse1 and cbClasse1 on layout row 1, i = 3 the fourth
    // pair on row 4, between the department on row 0 and the producer on row 5.
    QCheckBox** cks[] = {&ckClasse1, &ckClasse2, &ckClasse3, &ckClasse4};
    QComboBox** cbs[] = {&cbClasse1, &cbClasse2, &cbClasse3, &cbClasse4};
    for (int i = 0; i < 4; ++i) {
        *cks[i] = new QCheckBox(QString::number(i + 1) + S("ª Classe"), p);
        (*cks[i])->setObjectName(QStringLiteral("ckClasse%1").arg(i + 1));
        *cbs[i] = new QComboBox(p);
        (*cbs[i])->setObjectName(QStringLiteral("cbClasse%1").arg(i + 1));
        lo->addWidget(*cks[i], i + 1, 0);
        lo->addWidget(*cbs[i], i + 1, 1, 1, 3);
    }
    ckProdutor = Nomeia(new QCheckBox(S("Produtor"), p), "ckProdutor");
    cbFilMar = Nomeia(new QComboBox(p), "cbFilMar");
    edCodMar = Texto(p, "edCodMar", 6);
    btMarca = Nomeia(new QToolButton(p), "btMarca");
    btMarca->setText(QStringLiteral("..."));
    edNomMar = Nomeia(new QLineEdit(p), "edNomMar");
    // Filled by MostraProdutor and not typed in. Without a focus policy, Tab and Enter pass over
    // it.
    edNomMar->setReadOnly(true);
    edNomMar->setFocusPolicy(Qt::NoFocus);
    lo->addWidget(ckProdutor, 5, 0);
    lo->addWidget(cbFilMar, 5, 1);
    lo->addWidget(edCodMar, 5, 2);
    lo->addWidget(btMarca, 5, 3);
    lo->addWidget(edNomMar, 6, 1, 1, 3);
    l->addLayout(lo);
    auto* gbRefBas = Nomeia(new QGroupBox(S("Referência básica do produto:"), p), "gbRefBas");
    auto* lr = new QHBoxLayout(gbRefBas);
    ckRefBas = Nomeia(new QCheckBox(S("Código"), gbRefBas), "ckRefBas");
    edRefBas = Texto(gbRefBas, "edRefBas", 30);
    lr->addWidget(ckRefBas);
    lr->addWidget(edRefBas, 1);
    l->addWidget(gbRefBas);
    l->addStretch();
    return p;
}

QWidget* TfrmPromocoes::MontaPaginaGrade()
{
    auto* p = new QWidget;
    auto* l = new QVBoxLayout(p);
    auto* gbRef = Nomeia(new QGroupBox(S("Referência"), p), "gbReferencia");
    auto* lr = new QHBoxLayout(gbRef);
    ckReferencia = Nomeia(new QCheckBox(S("Código"), gbRef), "ckReferencia");
    edReferencia = Texto(gbRef, "edReferencia", 30);
    lr->addWidget(ckReferencia);
    lr->addWidget(edReferencia, 1);
    l->addWidget(gbRef);
    // Builds one group and stores its controls through references to the member pointers, so the
    // two calls below set the members themselves. The radio buttons share the group box as parent,
    // which makes them exclusive within their own group.
    const auto grupo = [p, l](const QString& titulo, const char* nome, QLineEdit*& campo, QRadioButton*& inicia,
                              QRadioButton*& somente, const char* nomeCampo) {
        auto* g = Nomeia(new QGroupBox(titulo, p), nome);
        auto* lg = new QGridLayout(g);
        campo = Texto(g, nomeCampo, 10);
        inicia = new QRadioButton(S("Inicia com"), g);
        somente = new QRadioButton(S("Somente"), g);
        // The names are derived from the field's: edDivisao gives edDivisaoInicia and
        // edDivisaoSomente.
        inicia->setObjectName(QString::fromLatin1(nomeCampo) + QStringLiteral("Inicia"));
        somente->setObjectName(QString::fromLatin1(nomeCampo) + QStringLiteral("Somente"));
        // One of the two is checked from the start, so the filter always has a way of matching;
        // Filtro then needs to read just the "Somente" button.
        inicia->setChecked(true);
        lg->addWidget(inicia, 0, 0);
        lg->addWidget(somente, 0, 1);
        lg->addWidget(campo, 1, 0, 1, 2);
        l->addWidget(g);
    };
    grupo(S("Divisão"), "gbDivisao", edDivisao, rbDivInicia, rbDivSomente, "edDivisao");
    grupo(S("Subdivisão"), "gbSubdivisao", edSubdivisao, rbSubInicia, rbSubSomente, "edSubdivisao");
    l->addStretch();
    return p;
}

QWidget* TfrmPromocoes::MontaPaginaOutros()
{
    auto* p = new QWidget;
    auto* l = new QVBoxLayout(p);
    auto* gbVal = Nomeia(new QGroupBox(S("Validade"), p), "gbValidade");
    auto* lv = new QVBoxLayout(gbVal);
    fdValidade = Nomeia(new TzvFiltroData(gbVal), "fdValidade");
    // The second argument is the column the condition is written for, with its alias.
    // btPesquisarClick puts the conditions into the filter through MontaCondicoes, so the search
    // statement has to know the alias CPM.
    fdValidade->AdicionaLinha(S("Inicial"), QStringLiteral("CPM.DATINI"));
    fdValidade->AdicionaLinha(S("Final"), QStringLiteral("CPM.DATVAL"));
    lv->addWidget(fdValidade);
    l->addWidget(gbVal);
    auto* gbUsu = Nomeia(new QGroupBox(S("Usuário que lançou"), p), "gbUsuario");
    auto* lu = new QHBoxLayout(gbUsu);
    ckUsuario = Nomeia(new QCheckBox(gbUsu), "ckUsuario");
    cbUsuario = Nomeia(new QComboBox(gbUsu), "cbUsuario");
    lu->addWidget(ckUsuario);
    lu->addWidget(cbUsuario, 1);
    l->addWidget(gbUsu);
    l->addWidget(MontaPlanos(p));
    auto* gbPre = Nomeia(new QGroupBox(S("Preços"), p), "gbPrecos");
    auto* lp = new QHBoxLayout(gbPre);
    ckTabela = Nomeia(new QCheckBox(S("Tabela"), gbPre), "ckTabela");
    cbTabela = Nomeia(new QComboBox(gbPre), "cbTabela");
    lp->addWidget(ckTabela);
    lp->addWidget(cbTabela, 1);
    l->addWidget(gbPre);
    auto* gbFil = Nomeia(new QGroupBox(S("Filial"), p), "gbFilial");
    auto* lfi = new QGridLayout(gbFil);
    ckFilial = Nomeia(new QCheckBox(gbFil), "ckFilial");
    cbFilial = Nomeia(new QComboBox(gbFil), "cbFilial");
    ckSemFilial = Nomeia(new QCheckBox(S("Promoções sem filial definida"), gbFil), "ckSemFilial");
    lfi->addWidget(ckFilial, 0, 0);
    lfi->addWidget(cbFilial, 0, 1);
    lfi->addWidget(ckSemFilial, 1, 0, 1, 2);
    l->addWidget(gbFil);
    l->addStretch();
    return p;
}

// The two exclusive plan choices and the check list of several plans.
QWidget* TfrmPromocoes::MontaPlanos(QWidget* pai)
{
    auto* g = Nomeia(new QGroupBox(S("Planos de Pagamento"), pai), "gbPlanos");
    auto* l = new QGridLayout(g);
    ckUmPlano = Nomeia(new QCheckBox(S("Selecionar um plano"), g), "ckUmPlano");
    cbPlano = Nomeia(new QComboBox(g), "cbPlano");
    ckVariosPlanos = Nomeia(new QCheckBox(S("Selecionar múltiplos planos"), g), "ckVariosPlanos");
    cbPlanos = Nomeia(new QComboBox(g), "cbPlanos");
    // The plan methods cast this combo's model to QStandardItemModel without a check, so it must
    // stay of that type. The ticks are kept as the check states of its items.
    cbPlanos->setModel(new QStandardItemModel(cbPlanos));
    btMarcaPlanos = Figura(g, "btMarcaPlanos", QStyle::SP_DialogApplyButton, S("Marca todos"));
    btInvertePlanos = Figura(g, "btInvertePlanos", QStyle::SP_BrowserReload, S("Inverte a seleção"));
    btDesmarcaPlanos = Figura(g, "btDesmarcaPlanos", QStyle::SP_DialogResetButton, S("Desmarca todos"));
    l->addWidget(ckUmPlano, 0, 0, 1, 3);
    l->addWidget(cbPlano, 1, 0, 1, 3);
    l->addWidget(ckVariosPlanos, 2, 0, 1, 3);
    l->addWidget(cbPlanos, 3, 0, 1, 3);
    l->addWidget(btMarcaPlanos, 4, 0);
    l->addWidget(btInvertePlanos, 4, 1);
    l->addWidget(btDesmarcaPlanos, 4, 2);
    return g;
}

void TfrmPromocoes::MontaGrade()
{
    GridPromocoes = Nomeia(new TZGrade(this), "GridPromocoes");
    // Each line describes one column in parts split by tabs: the field, the width, the title and a
    // flag, with a group title as an optional fifth part, such as "Validade" over the two dates.
    // AbreConjunto parses these lines again and finds the tick column by its field name.
    GridPromocoes->SetSelected({
        S("VIRTUAL\t10\tSelecionar\tF"), S("NRLINHA\t3\tN°\tT"), S("ITEDIV\t10\tDivisão\tF"),
        S("ITESUB\t10\tSub-Divisão\tF"), S("REFPRO\t20\tReferência~da Grade\tF"), S("REFBAS\t15\tReferência~do Produto\tF"),
        S("DESMAT\t30\tDescrição\tF"), S("ESPMAT\t30\tEspecificação\tF"), S("DESMAR\t30\tMarca\tF"),
        S("DESPRE\t30\tTabela~de Preços\tF"), S("APEPGT\t18\tPlano de~Pagamento\tF"), S("PRECOP\t10\tPromoção\tF"),
        S("QTDCPM\t10\tQuantidade~Disponível\tF"), S("QTDMIN\t10\tQuantidade~Mínima\tF"), S("PRECOV\t10\tPreço Normal\tF"),
        S("DATINI\t13\tInicial\tF\tValidade"), S("DATVAL\t13\tFinal\tF\tValidade"), S("APEUSU\t10\tUsuário\tF"),
        S("FILPRO\t10\tFilial\tF"), S("PERCDE\t10\t% Desconto\tF"), S("NUMLOT\t10\tLote\tF\tLote"),
        S("LOT_CODFOR\t10\tCódigo Fornecedor\tF\tLote"), S("LOT_NOMFOR\t30\tNome Fornecedor\tF\tLote"),
        S("LOT_ULTNOM\t20\tÙltimo Nome Fornecedor\tF\tLote"),
    });
    GridPromocoes->AllowInsert = true;
    // A stored promotion is never deleted here: rows go through "Exclui", not the grid's Ctrl+Delete.
    GridPromocoes->AllowDelete = false;
    GridPromocoes->SetDataSet(m_dm->quPromocoes);
    GridPromocoes->DefineColunaMarca(QStringLiteral("VIRTUAL"));
    // The fixed columns are the first two of the list above, the tick and the row number; a column
    // put in front of them would change which ones stay in place.
    GridPromocoes->SetColunasFixas(2);
    // Called for each cell with its field name; CoresGrade then reads the other values it needs
    // from the set's current row.
    GridPromocoes->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) { CoresGrade(campo, a); };
    MontaEditores();
}

// The cell editors; what they do on leaving belongs to the row editing.
void TfrmPromocoes::MontaEditores()
{
    TZEditorColuna busca;
    busca.tipo = TZEditorColuna::ecReticencias;
    for (const char* c : {"REFPRO", "REFBAS", "NUMLOT"}) {
        const QString campo = QString::fromLatin1(c);
        // The column name is captured by value, so each button passes its own column to
        // BotaoEditor although the same editor variable is reused through the loop.
        busca.aoClicar = [this, campo](TZGrade&) { BotaoEditor(campo); };
        GridPromocoes->DefineEditorColuna(campo, busca);
    }
    TZEditorColuna tabela;
    tabela.tipo = TZEditorColuna::ecLookup;
    tabela.lookup = m_dm->quTabelaPreco;
    // Code and description are the same field, so the cell takes the description of the price list
    // and not a code.
    tabela.campoCodigo = tabela.campoDescricao = QStringLiteral("DESPRE");
    GridPromocoes->DefineEditorColuna(QStringLiteral("DESPRE"), tabela);
}

void TfrmPromocoes::MontaBarraGrade()
{
    btInclui = Figura(this, "btInclui", QStyle::SP_FileIcon, S("Inclui um item"), S("Inclui"));
    btExclui = Figura(this, "btExclui", QStyle::SP_TrashIcon, S("Exclui o item atual"), S("Exclui"));
    btZoom = Figura(this, "btZoom", QStyle::SP_FileDialogDetailedView, S("Ativa exibição detalhada"), S("Zoom"));
    btReplicar = Figura(this, "btReplicar", QStyle::SP_ArrowDown, QString());
    auto* menu = new QMenu(btReplicar);
    menu->addAction(S("Replicar para todos"))->setObjectName(QStringLiteral("miReplicarTodos"));
    menu->addAction(S("Replicar para marcados"))->setObjectName(QStringLiteral("miReplicarMarcados"));
    btReplicar->setMenu(menu);
    // In this mode the button and its arrow are separate: a click on the button keeps its own
    // action, and the arrow opens the two choices.
    btReplicar->setPopupMode(QToolButton::MenuButtonPopup);
    btMultiplos = Figura(this, "btMultiplos", QStyle::SP_FileDialogListView, S("Gerar promoções para vários produtos"),
                         S("Múltiplos"));
    btExcluiSelecionados = Figura(this, "btExcluiSelecionados", QStyle::SP_DialogDiscardButton, S("Excluir itens selecionados"));
    btInverte = Figura(this, "btInverte", QStyle::SP_BrowserReload, S("Inverte a seleção"));
    btMarcaTodas = Figura(this, "btMarcaTodas", QStyle::SP_DialogApplyButton, S("Marca todas"));
    btDesmarcaTodas = Figura(this, "btDesmarcaTodas", QStyle::SP_DialogResetButton, S("Desmarca todas"));
}

void TfrmPromocoes::MontaRodape()
{
    lbNota = Nomeia(new QLabel(S("Atenção: promoções com quantidade informada não são mais oferecidas pelo PDV, somente pelo "
                                 "pedido de venda."),
                               this),
                    "lbNota");
    lbNota->setWordWrap(true);
    btDesfaz = Nomeia(new QPushButton(S("&Desfaz"), this), "btDesfaz");
    btOK = Nomeia(new QPushButton(S("O&K"), this), "btOK");
    for (QPushButton* b : {btDesfaz, btOK})
        b->setAutoDefault(false);
}

// ------------------------------------------------------------------ events

void TfrmPromocoes::Conecta()
{
    // The buttons call the same methods as the keys in keyPressEvent. Those methods check for
    // themselves whether their button is enabled where a key can bypass it.
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btNovo, &QPushButton::clicked, this, [this] { btNovoClick(); });
    connect(btZoom, &QToolButton::clicked, this, [this] { btZoomClick(); });
    connect(btMultiplos, &QToolButton::clicked, this, [this] { btMultiplosClick(); });
    connect(btDesfaz, &QPushButton::clicked, this, [this] { btDesfazClick(); });
    connect(btMarca, &QToolButton::clicked, this, [this] { btMarcaClick(); });
    // The argument is the mode of MarcaPlanos: 1 ticks, 0 inverts, -1 unticks.
    connect(btMarcaPlanos, &QToolButton::clicked, this, [this] { MarcaPlanos(1); });
    connect(btInvertePlanos, &QToolButton::clicked, this, [this] { MarcaPlanos(0); });
    connect(btDesmarcaPlanos, &QToolButton::clicked, this, [this] { MarcaPlanos(-1); });
    // activated is emitted by a choice of the user, even of the entry already current, and not by
    // setCurrentIndex. AtualizaTextoPlanos can thus reset the index without toggling a plan.
    connect(cbPlanos, qOverload<int>(&QComboBox::activated), this, [this](int i) { AlternaPlano(i); });
    // Leaving the producer's code has to start a lookup; eventFilter catches the loss of focus.
    edCodMar->installEventFilter(this);
    // Whether the lot number may be typed depends on the row, so the read-only marks are set again
    // at each move of the cursor, and the detail panel follows the same row. The handler captures
    // this window and must be removed before it is destroyed.
    m_dm->quPromocoes->AfterScroll = [this](TZQuery&) {
        MarcaColunasSomenteLeitura();
        MostraDetalhe();
    };
    ConectaCaixas();
    ConectaEdicao();
    MontaMenuGrava();
}

void TfrmPromocoes::ConectaCaixas()
{
    const auto liga = [this](QCheckBox* c, std::initializer_list<QWidget*> ws) {
        // The list is copied because the array behind an initializer_list ends with the call,
        // while the handler runs much later.
        const QVector<QWidget*> lista(ws);
        connect(c, &QCheckBox::toggled, this, [this, c, lista] {
            for (QWidget* w : lista)
                HabilitaCaixa(c, {w});
        });
    };
    liga(ckReferencia, {edReferencia});
    liga(ckRefBas, {edRefBas});
    liga(ckDepto, {cbDepto});
    liga(ckProdutor, {cbFilMar, edCodMar, btMarca});
    liga(ckUsuario, {cbUsuario});
    liga(ckUmPlano, {cbPlano});
    liga(ckTabela, {cbTabela});
    liga(ckFilial, {cbFilial});
    for (int n = 1; n <= 4; ++n)
        liga(CheckClasse(n), {ComboClasse(n)});
    // The two plan boxes exclude each other, yet both may be off. Unticking the other one emits
    // its signal with false, and that branch ticks nothing, so the handlers do not chase each
    // other.
    connect(ckUmPlano, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            ckVariosPlanos->setChecked(false);
    });
    // Unticking this box also drops the ticks in the list, so a later save of the settings does
    // not keep plans the user gave up.
    connect(ckVariosPlanos, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            ckUmPlano->setChecked(false);
        else
            MarcaPlanos(-1);
        AplicaCaixaPlanos();
    });
    // The name is not among the controls the box governs, as it is never typed in, so it has to be
    // cleared apart.
    connect(ckProdutor, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            edNomMar->clear();
    });
}

// A box's control follows it: ticked, enabled and window-white; unticked, disabled, grey and
// emptied (a list loses its choice; the table list keeps its entries).
void TfrmPromocoes::HabilitaCaixa(QCheckBox* caixa, std::initializer_list<QWidget*> controles)
{
    // A ticked box that is itself disabled counts as off, so its control cannot be open while the
    // box is locked.
    const bool ligada = caixa->isChecked() && caixa->isEnabled();
    for (QWidget* w : controles) {
        w->setEnabled(ligada);
        Colore(w, ligada ? Janela() : FaceBotao());
        if (ligada)
            continue;
        // Index -1 removes the choice and keeps the entries, so ticking the box again does not
        // need the list to be loaded anew.
        if (auto* c = qobject_cast<QComboBox*>(w))
            c->setCurrentIndex(-1);
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
    }
}

void TfrmPromocoes::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_mostrada)
        return;
    // Set before FormShow runs, so that hiding and showing the window, or a failed first opening,
    // does not load the lists a second time.
    m_mostrada = true;
    try {
        FormShow();
    } catch (const std::exception& erro) {
        MostraErroOriginal(S("Falha na abertura de tabelas!"), QString::fromUtf8(erro.what()));
        // The close is queued because the window is still inside its show event. Within an MDI
        // area the surrounding subwindow is closed; closing just this widget would leave the frame
        // behind.
        QMetaObject::invokeMethod(this, [this] {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
                sub->close();
            else
                close();
        }, Qt::QueuedConnection);
    }
}

void TfrmPromocoes::FormShow()
{
    // The queries must be open first: CarregaPlanos and PreencheListas both walk through their
    // rows.
    m_dm->AbreListas();
    CarregaPlanos();
    ckReferencia->setFocus();
    PreencheListas();
}

// The lists of the filters and the grid's branch and plan editors.
void TfrmPromocoes::PreencheListas()
{
    PreencheComboDominio(cbFilMar, 31);
    PreencheComboDominio(cbDepto, 4);
    // Class n takes its list from domain n - 1, so classes 1 to 4 use domains 0 to 3, just below
    // the 4 used for the department.
    for (int n = 1; n <= 4; ++n)
        PreencheComboDominio(ComboClasse(n), n - 1);
    PreencheComboDominio(cbFilial, 31);
    // The grid's branch editor is copied from cbFilial, which must be filled by then. Texts and
    // values run in parallel, and the empty pair in front lets the user clear the branch of a
    // promotion.
    TZEditorColuna filial;
    filial.tipo = TZEditorColuna::ecLista;
    filial.itens << QString();
    filial.valores << QString();
    for (int i = 0; i < cbFilial->count(); ++i) {
        filial.itens << cbFilial->itemText(i);
        filial.valores << cbFilial->itemData(i).toString();
    }
    GridPromocoes->DefineEditorColuna(QStringLiteral("FILPRO"), filial);
    // Filling a list may leave an entry chosen; without this, ticking a box would show a choice
    // the user never made.
    for (QComboBox* c : {cbFilMar, cbDepto, cbClasse1, cbClasse2, cbClasse3, cbClasse4, cbFilial})
        c->setCurrentIndex(-1);
    cbUsuario->clear();
    TZQuery* u = m_dm->qr_UsuarioLancou;
    for (u->First(); !u->Eof(); u->Next())
        cbUsuario->addItem(u->Fields(0).AsString(), u->Fields(0).AsString());
    // Adding to an empty combo makes the first entry current, so the choice is removed after the
    // loop. The plan and price lists below need the same.
    cbUsuario->setCurrentIndex(-1);
    cbPlano->clear();
    // The grid's plan editor: the plans of quPlanoPgto after an empty entry, which leaves the
    // promotion valid with any plan.
    TZEditorColuna plano;
    plano.tipo = TZEditorColuna::ecLista;
    plano.itens << QString();
    TZQuery* p = m_dm->quPlanoPgto;
    for (p->First(); !p->Eof(); p->Next()) {
        // The entry shows APEPGT and stores NOMPGT, so the plan filter works with the name. The
        // grid's editor, on the next line, offers APEPGT, the field of its column.
        cbPlano->addItem(p->FieldByName(QStringLiteral("APEPGT")).AsString(), p->FieldByName(QStringLiteral("NOMPGT")).AsString());
        plano.itens << p->FieldByName(QStringLiteral("APEPGT")).AsString();
    }
    GridPromocoes->DefineEditorColuna(QStringLiteral("APEPGT"), plano);
    cbPlano->setCurrentIndex(-1);
    cbTabela->clear();
    TZQuery* t = m_dm->qr_auxTabpre;
    // Two fields make up the key of a price list, so both are stored behind the entry, the branch
    // first; Filtro takes them apart in that order.
    for (t->First(); !t->Eof(); t->Next())
        cbTabela->addItem(t->FieldByName(QStringLiteral("DESPRE")).AsString(),
                          QStringList{t->FieldByName(QStringLiteral("CODFIL")).AsString(),
                                      t->FieldByName(QStringLiteral("CODPRE")).AsString()});
    cbTabela->setCurrentIndex(-1);
}

// ------------------------------------------------------------------ plans

void TfrmPromocoes::CarregaPlanos()
{
    // Rebuilds the list from the open plan query and ticks the plans saved in the local settings
    // file. The shown text is APEPGT, but the name in the user role is what gets saved and
    // compared.
    auto* modelo = static_cast<QStandardItemModel*>(cbPlanos->model());
    modelo->clear();
    const TIniFile ini(ObtemArquivoIni());
    QStringList salvos = ini.ReadString(kSecaoPlano, QStringLiteral("ListaPlanoPagamento"), QString()).split(QLatin1Char(','));
    TZQuery* p = m_dm->quPlanoPgto;
    for (p->First(); !p->Eof(); p->Next()) {
        auto* item = new QStandardItem(p->FieldByName(QStringLiteral("APEPGT")).AsString());
        const QString nome = p->FieldByName(QStringLiteral("NOMPGT")).AsString();
        item->setData(nome, Qt::UserRole);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Each saved name ticks one plan at most.
        const int i = nome.isEmpty() ? -1 : salvos.indexOf(nome);
        if (i >= 0)
            salvos.removeAt(i);
        item->setCheckState(i >= 0 ? Qt::Checked : Qt::Unchecked);
        modelo->appendRow(item);
    }
    // Signals are held back because the toggled handler, on unticking, would wipe the ticks just
    // restored. Its other effects are therefore done by hand below: the single plan box is
    // unticked and the controls are brought into line.
    ckVariosPlanos->blockSignals(true);
    ckVariosPlanos->setChecked(ini.ReadBool(kSecaoPlano, QStringLiteral("PlanoPagamento"), false));
    ckVariosPlanos->blockSignals(false);
    if (ckVariosPlanos->isChecked())
        ckUmPlano->setChecked(false);
    AplicaCaixaPlanos();
}

void TfrmPromocoes::GravaPlanosIni()
{
    // Called by EntraEdicao, so a plan choice is remembered once it has led to edit mode, not at
    // each tick. The names are joined by commas, the form CarregaPlanos splits again.
    TIniFile ini(ObtemArquivoIni());
    ini.WriteBool(kSecaoPlano, QStringLiteral("PlanoPagamento"), ckVariosPlanos->isChecked());
    ini.WriteString(kSecaoPlano, QStringLiteral("ListaPlanoPagamento"), PlanosMarcados().join(QLatin1Char(',')));
}

QStringList TfrmPromocoes::PlanosMarcados() const
{
    QStringList r;
    const auto* modelo = static_cast<const QStandardItemModel*>(cbPlanos->model());
    // Follows the order of the list, not the order of ticking, and returns the stored names
    // instead of the short texts shown.
    for (int i = 0; i < modelo->rowCount(); ++i)
        if (modelo->item(i)->checkState() == Qt::Checked)
            r << modelo->item(i)->data(Qt::UserRole).toString();
    return r;
}

// Quotes each ticked name and joins them by commas, ready for a list in a statement. With no plan
// ticked the result is empty.
QString TfrmPromocoes::ListaPlanos() const
{
    QStringList r;
    for (const QString& p : PlanosMarcados())
        r << QuotedStr(p);
    return r.join(QLatin1Char(','));
}

int TfrmPromocoes::ContaPlanosMarcados() const { return PlanosMarcados().size(); }

void TfrmPromocoes::MarcaPlanos(int modo)
{
    auto* modelo = static_cast<QStandardItemModel*>(cbPlanos->model());
    for (int i = 0; i < modelo->rowCount(); ++i) {
        QStandardItem* item = modelo->item(i);
        const bool marcado = item->checkState() == Qt::Checked;
        // Mode 0 inverts, a positive mode ticks and a negative one unticks. With plans A ticked
        // and B not, mode 0 leaves just B ticked, 1 ticks both and -1 neither.
        const bool novo = modo == 0 ? !marcado : modo > 0;
        item->setCheckState(novo ? Qt::Checked : Qt::Unchecked);
    }
    AtualizaTextoPlanos();
}

// Choosing an item toggles its tick and leaves the list without a current item.
void TfrmPromocoes::AlternaPlano(int indice)
{
    auto* modelo = static_cast<QStandardItemModel*>(cbPlanos->model());
    if (indice >= 0 && indice < modelo->rowCount()) {
        QStandardItem* item = modelo->item(indice);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    AtualizaTextoPlanos();
}

void TfrmPromocoes::AtualizaTextoPlanos()
{
    // The combo's closed field shows how many plans are ticked, through the placeholder. Qt draws
    // the placeholder only while no entry is current, hence the index of -1 at the end.
    const int n = ContaPlanosMarcados();
    cbPlanos->setPlaceholderText(n > 0 ? QString::number(n) + S(" plano(s) selecionado(s)") : QString());
    cbPlanos->setCurrentIndex(-1);
}

void TfrmPromocoes::AplicaCaixaPlanos()
{
    // Takes the place of HabilitaCaixa for the plan list: the ticks live in the model and are kept
    // while the controls are locked, so they are still there after edit mode.
    const bool ligada = ckVariosPlanos->isChecked() && ckVariosPlanos->isEnabled();
    for (QWidget* w : std::initializer_list<QWidget*>{cbPlanos, btMarcaPlanos, btInvertePlanos, btDesmarcaPlanos})
        w->setEnabled(ligada);
    Colore(cbPlanos, ligada ? Janela() : FaceBotao());
    AtualizaTextoPlanos();
}

// ------------------------------------------------------------------ producer

void TfrmPromocoes::MostraProdutor(const QString& filial, const QString& codigo)
{
    // The search works on local copies, and the fields are filled from what it leaves in them, so
    // an abandoned search changes neither the branch nor the code on screen.
    QString fil = filial, cod = codigo;
    // While the search window is open the code field loses focus, and eventFilter would start a
    // second search inside the first; the flag prevents that.
    m_buscando = true;
    const bool achou = CriaFrmAchaPar()->LocalizaProdutor(fil, cod);
    m_buscando = false;
    if (!achou) {
        edNomMar->clear();
        return;
    }
    // A branch that is not in the list gives index -1, which leaves the combo without a choice.
    cbFilMar->setCurrentIndex(cbFilMar->findData(fil));
    edCodMar->setText(cod);
    edNomMar->setText(m_dm->NomeProdutor(fil, cod));
}

// Starts the search with the chosen branch and no code, so a code already typed does not narrow
// it.
void TfrmPromocoes::btMarcaClick() { MostraProdutor(Codigo(cbFilMar), QString()); }

void TfrmPromocoes::edCodMarExit()
{
    if (edCodMar->text().trimmed().isEmpty()) {
        edNomMar->clear();
        return;
    }
    // The code is compared as 6 characters filled with blanks on the left: "42" becomes four
    // blanks and "42". Trimming first keeps a code already filled from growing when the field is
    // left again.
    edCodMar->setText(PreencheEsquerda(edCodMar->text().trimmed(), QLatin1Char(' '), 6));
    MostraProdutor(Codigo(cbFilMar), edCodMar->text());
}

bool TfrmPromocoes::eventFilter(QObject* objeto, QEvent* evento)
{
    // Unticking the producer box disables the field, which may take its focus away; the check for
    // enabled stops a lookup then. The event itself is passed on, so the edit still handles its
    // loss of focus.
    if (evento->type() == QEvent::FocusOut && objeto == edCodMar && !m_buscando && edCodMar->isEnabled())
        edCodMarExit();
    return QWidget::eventFilter(objeto, evento);
}

// ------------------------------------------------------------------ modes

// Search mode (pesquisa) or edit mode; the edits it switches get `cor`. A box's own control
// is enabled again in search mode only when the box is ticked.
void TfrmPromocoes::HabilitaPesquisa(bool pesquisa, const QColor& cor)
{
    // Besides enabling the controls it records the mode. The constructor and VoltaPesquisa call it
    // for search, EntraEdicao for edit.
    m_pesquisa = pesquisa;
    for (QWidget* w : std::initializer_list<QWidget*>{btInclui, btExclui, btZoom, btReplicar, btMultiplos, btExcluiSelecionados,
                                                      btInverte, btMarcaTodas, btDesmarcaTodas, btOK, btDesfaz})
        w->setEnabled(!pesquisa);
    GridPromocoes->setEnabled(!pesquisa);
    GridPromocoes->ReadOnly = pesquisa;
    btPesquisar->setEnabled(pesquisa);
    cbOrdenacao->setEnabled(pesquisa);
    fdValidade->setEnabled(pesquisa);
    for (QWidget* w : std::initializer_list<QWidget*>{edNomIni, edNomCon, edDivisao, edSubdivisao, edMarIni, edMarCon}) {
        w->setEnabled(pesquisa);
        Colore(w, cor);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{rbDivInicia, rbDivSomente, rbSubInicia, rbSubSomente})
        w->setEnabled(pesquisa);
    // Enabling a box does not emit toggled, so the handlers of ConectaCaixas do not run here;
    // LiberaControlesDeCaixas, further down, has to bring their controls into line. It must come
    // after these lines, because AplicaCaixaPlanos reads whether its box is enabled.
    for (QCheckBox* c : {ckReferencia, ckRefBas, ckDepto, ckProdutor, ckUsuario, ckUmPlano, ckVariosPlanos, ckTabela, ckFilial,
                         ckSemFilial})
        c->setEnabled(pesquisa);
    // A class box opens only when the configuration defines that class, in search mode as well.
    for (int n = 1; n <= 4; ++n)
        CheckClasse(n)->setEnabled(pesquisa && m_dm->ClasseConfigurada(n));
    LiberaControlesDeCaixas(pesquisa, cor);
    AtualizaReplicar();
}

void TfrmPromocoes::LiberaControlesDeCaixas(bool pesquisa, const QColor& cor)
{
    // The pairs repeat those of ConectaCaixas, so a new box has to be added to both. Unlike
    // HabilitaCaixa nothing is emptied here: the filters chosen are still filled in when the user
    // comes back from edit mode.
    const QVector<QPair<QCheckBox*, QVector<QWidget*>>> caixas{
        {ckReferencia, {edReferencia}}, {ckRefBas, {edRefBas}}, {ckDepto, {cbDepto}},
        {ckProdutor, {cbFilMar, edCodMar, btMarca}}, {ckUsuario, {cbUsuario}}, {ckUmPlano, {cbPlano}},
        {ckTabela, {cbTabela}}, {ckFilial, {cbFilial}}, {ckClasse1, {cbClasse1}}, {ckClasse2, {cbClasse2}},
        {ckClasse3, {cbClasse3}}, {ckClasse4, {cbClasse4}}};
    for (const auto& [caixa, controles] : caixas)
        for (QWidget* w : controles) {
            const bool ligado = pesquisa && caixa->isChecked();
            w->setEnabled(ligado);
            Colore(w, ligado ? cor : FaceBotao());
        }
    AplicaCaixaPlanos();
}

// ------------------------------------------------------------------ search

TFiltroPromocoes TfrmPromocoes::Filtro() const
{
    // Takes a snapshot of the controls without judging it. The validity conditions are not
    // included; btPesquisarClick adds them afterwards.
    TFiltroPromocoes f;
    f.porReferencia = ckReferencia->isChecked();
    f.referencia = edReferencia->text();
    f.nomeInicia = edNomIni->text();
    f.nomeContem = edNomCon->text();
    f.marcaInicia = edMarIni->text();
    f.marcaContem = edMarCon->text();
    f.departamento = ckDepto->isChecked();
    f.codigoDepartamento = Codigo(cbDepto);
    for (int n = 1; n <= 4; ++n) {
        // The arrays count from 0 and the controls from 1, so class 1 goes to position 0.
        f.classe[n - 1] = CheckClasse(n)->isChecked();
        f.codigoClasse[n - 1] = Codigo(ComboClasse(n));
    }
    f.produtor = ckProdutor->isChecked();
    f.filialProdutor = Codigo(cbFilMar);
    // Filled up here too, because F4 can start the search while the code field still has the
    // focus, before edCodMarExit has run.
    f.codigoProdutor = edCodMar->text().trimmed().isEmpty() ? QString()
                                                            : PreencheEsquerda(edCodMar->text().trimmed(), QLatin1Char(' '), 6);
    f.porRefBas = ckRefBas->isChecked();
    f.refBas = edRefBas->text();
    f.divisao = edDivisao->text();
    f.divisaoSomente = rbDivSomente->isChecked();
    f.subdivisao = edSubdivisao->text();
    f.subdivisaoSomente = rbSubSomente->isChecked();
    f.usuario = ckUsuario->isChecked();
    f.apelidoUsuario = Codigo(cbUsuario);
    f.umPlano = ckUmPlano->isChecked();
    f.plano = Codigo(cbPlano);
    f.variosPlanos = ckVariosPlanos->isChecked();
    f.planos = PlanosMarcados();
    // With no price lists loaded the condition is dropped, even if the box is ticked.
    f.tabela = ckTabela->isChecked() && cbTabela->count() > 0;
    if (f.tabela) {
        // A ticked box without a choice falls back to the first price list: index -1 becomes 0.
        // The stored key is the branch, then the list's code.
        const QStringList chave = cbTabela->itemData(cbTabela->currentIndex() < 0 ? 0 : cbTabela->currentIndex()).toStringList();
        f.filialTabela = chave.value(0);
        f.codigoTabela = chave.value(1).toInt();
    }
    f.filial = ckFilial->isChecked();
    f.codigoFilial = Codigo(cbFilial);
    f.semFilial = ckSemFilial->isChecked();
    f.ordem = cbOrdenacao->currentIndex() == 1 ? 1 : 0;
    return f;
}

void TfrmPromocoes::btPesquisarClick()
{
    // F4 comes here without passing through the button, so the check keeps a search from starting
    // in edit mode.
    if (!btPesquisar->isEnabled())
        return;
    TFiltroPromocoes f = Filtro();
    // The first check finds missing codes, so the user is sent to the field before any statement
    // is built. Whether there is a filter at all can be told only after the validity conditions
    // are in.
    const TVerificacaoPromocoes v = VerificaFiltroPromocoes(f);
    if (v == TVerificacaoPromocoes::SemReferencia) {
        MostraMensagem(S("Entre com o código da referência!"), kAviso, 1);
        pcFiltros->setCurrentWidget(tsGrade);
        edReferencia->setFocus();
        return;
    }
    if (v == TVerificacaoPromocoes::SemRefBas) {
        MostraMensagem(S("Entre com o código da referência básica do produto!"), kAviso, 1);
        pcFiltros->setCurrentWidget(tsFiltros);
        edRefBas->setFocus();
        return;
    }
    if (v == TVerificacaoPromocoes::SemFilial) {
        MostraMensagem(S("Entre com o código da Filial!"), kAviso, 1);
        return;
    }
    try {
        // Conditions and statement are prepared together, since either may raise for what the user
        // typed; the message is shown and the window stays in search mode.
        fdValidade->MontaCondicoes(f.condicoesValidade);
        m_dm->MontaPesquisa(f);
    } catch (const std::exception& e) {
        MostraMensagem(QString::fromUtf8(e.what()), kAviso, 1);
        return;
    }
    // Checked again now that the filter holds the date conditions. A search by validity alone
    // would have looked empty in the first check.
    const TVerificacaoPromocoes depois = VerificaFiltroPromocoes(f);
    if (depois == TVerificacaoPromocoes::SemFiltro) {
        MostraMensagem(S("Preencha pelo menos uma das condições acima antes de iniciar a pesquisa!"), kAviso, 1);
        return;
    }
    // Anything but Yes gives up the search; nothing has been opened yet, so there is nothing to
    // undo.
    if (depois == TVerificacaoPromocoes::Demorada
        && MostraMensagem(S("Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"), kAviso, 3) != idYes)
        return;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        AbreConjunto();
        // Override cursors are stacked, so the one set above must be taken off on both paths, and
        // before a message is shown.
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        m_dm->quPromocoes->Close();
        MostraMensagem(QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
        return;
    }
    // An empty result is closed at once and the window stays in search mode with its filters.
    if (m_dm->quPromocoes->IsEmpty()) {
        m_dm->quPromocoes->Close();
        MostraMensagem(S("Nenhuma promoção foi encontrada para estes filtros!"), kAviso, 1);
        btNovo->setEnabled(true);
        return;
    }
    btNovo->setEnabled(false);
    EntraEdicao();
}

// Opens the working set as its text stands: filtered, the tick column's title and the display
// formats put back.
void TfrmPromocoes::AbreConjunto()
{
    TZQuery* q = m_dm->quPromocoes;
    q->Open();
    // Attached again at each opening, because VoltaPesquisa switches the filter off when it closes
    // the set.
    m_dm->AnexaFiltroRemovidos();
    QStringList colunas = GridPromocoes->Selected();
    for (QString& linha : colunas) {
        TZColunaGrade c = TZColunaGrade::DeLinha(linha);
        // The tick column serves several tasks and its title may still be that of a removal or a
        // replication. Just that line is rewritten; the others go back as they were, with the
        // widths they had.
        if (c.campo == QLatin1String("VIRTUAL") && (c.titulo == QLatin1String("Excluir ?") || c.titulo == QLatin1String("Replicar"))) {
            c.titulo = QStringLiteral("Selecionar");
            linha = c.Linha();
        }
    }
    GridPromocoes->SetSelected(colunas);
    ConfiguraCampoNumerico(&q->FieldByName(QStringLiteral("PRECOP")), 10, 2, false, 0);
    ConfiguraCampoNumerico(&q->FieldByName(QStringLiteral("PRECOV")), 10, 2, false, 0);
    ConfiguraCampoNumerico(&q->FieldByName(QStringLiteral("PERCDE")), 8, 4, false, 0);
    ConfiguraCampoNumerico(&q->FieldByName(QStringLiteral("QTDCPM")), 12, 4, false, 0);
    ConfiguraCampoNumerico(&q->FieldByName(QStringLiteral("QTDMIN")), 12, 4, false, 0);
    MarcaColunasSomenteLeitura();
}

// After a search with rows or "Novo": numbered, edit mode, the plan choice kept, details off.
void TfrmPromocoes::EntraEdicao()
{
    // Numbering comes before the grid is opened to the user. The focus is set last, because a
    // disabled grid would not accept it before HabilitaPesquisa has enabled it.
    Renumera();
    HabilitaPesquisa(false, FaceBotao());
    GravaPlanosIni();
    DesligaDetalhe();
    GridPromocoes->setFocus();
}

void TfrmPromocoes::btNovoClick()
{
    if (!btNovo->isEnabled())
        return;
    try {
        // Takes the same path as a search, with a set the data module prepares without a filter,
        // so the columns, formats and read-only marks are the same in both cases.
        m_dm->MontaVazio();
        AbreConjunto();
    } catch (const std::exception& e) {
        m_dm->quPromocoes->Close();
        MostraMensagem(QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
        return;
    }
    EntraEdicao();
}

void TfrmPromocoes::Renumera()
{
    TZQuery* q = m_dm->quPromocoes;
    if (!q->Active())
        return;
    // Ends an edit in progress first, since the loop moves the cursor and edits each row.
    q->CheckBrowseMode();
    q->DisableControls();
    // The user's row is remembered while the loop runs through the set with the grid switched off,
    // so the screen neither flickers nor jumps to the end.
    const TZBookmark marca = q->GetBookmark();
    // This is the counter the data module also holds, so after the loop it stands at the last
    // number given.
    m_contador->Inicia(0);
    TZField& linha = q->FieldByName(QStringLiteral("NRLINHA"));
    for (q->First(); !q->Eof(); q->Next()) {
        q->Edit();
        // Lifted inside the loop and not once before it: MarcaColunasSomenteLeitura locks the
        // field again when the cursor moves to the next row.
        linha.ReadOnly = false;
        linha.SetValue(m_contador->Proximo());
        linha.ReadOnly = true;
        q->Post();
    }
    // Without a remembered row, as in an empty set, the cursor goes to the start.
    if (!marca.Vazio())
        q->GotoBookmark(marca);
    else
        q->First();
    q->EnableControls();
}

// Item columns, the user and the lot's supplier are read-only; the lot number only on items
// that use lots.
void TfrmPromocoes::MarcaColunasSomenteLeitura()
{
    TZQuery* q = m_dm->quPromocoes;
    if (!q->Active())
        return;
    for (const char* c : {"DESMAT", "ESPMAT", "ITEDIV", "ITESUB", "APEUSU", "PRECOV", "DESMAR", "LOT_FILFOR", "LOT_CODFOR",
                          "LOT_NOMFOR", "LOT_ULTNOM", "NRLINHA"})
        q->FieldByName(QString::fromLatin1(c)).ReadOnly = true;
    // Only "F" means no lots; an empty value counts as using them. With no rows the lot number is
    // locked as well.
    const bool usaLote = !q->IsEmpty() && q->FieldByName(QStringLiteral("USALOT")).AsString() != QLatin1String("F");
    q->FieldByName(QStringLiteral("NUMLOT")).ReadOnly = !usaLote;
}

void TfrmPromocoes::CoresGrade(const QString& campo, TZAparenciaCelula& a)
{
    TZQuery* q = m_dm->quPromocoes;
    const QString c = campo.toUpper();
    if (c == QLatin1String("NUMLOT")) {
        // Repeats the rule of MarcaColunasSomenteLeitura for the row being drawn, so a lot cell
        // looks closed exactly where USALOT is "F".
        const bool usaLote = q->FieldByName(QStringLiteral("USALOT")).AsString() != QLatin1String("F");
        a.fundo = usaLote ? Janela() : FaceBotao();
        a.texto = usaLote ? QApplication::palette().color(QPalette::WindowText) : QColor(Qt::white);
    } else if (CamposCinza().contains(c)) {
        a.fundo = FaceBotao();
    }
    // Comes last, so red wins over the text colour chosen above. With the 10th as server date, a
    // promotion ending on the 9th is red and one ending on the 10th is not; without a final date
    // it keeps its colour.
    const TZField& datval = q->FieldByName(QStringLiteral("DATVAL"));
    if (!datval.IsNull() && datval.AsDate() < m_dataServidor)
        a.texto = QColor(Qt::red);
}

// ------------------------------------------------------------------ details

void TfrmPromocoes::btZoomClick()
{
    // Switches between two ways of showing the description: in the grid's columns or in the panel
    // below. DesligaDetalhe calls it too, so it does not ask whether the button is enabled.
    m_detalhe = !m_detalhe;
    TZQuery* q = m_dm->quPromocoes;
    for (const char* c : {"DESMAT", "ESPMAT"})
        if (TZField* f = q->FindField(QString::fromLatin1(c)))
            f->Visible = !m_detalhe;
    // The grid has to read the fields' visibility again before the change is seen.
    GridPromocoes->AtualizaColunas();
    pnDetalhes->setVisible(m_detalhe);
    btZoom->setToolTip(m_detalhe ? S("Desativa exibição detalhada") : S("Ativa exibição detalhada"));
    MostraDetalhe();
}

void TfrmPromocoes::DesligaDetalhe()
{
    if (m_detalhe)
        btZoomClick();
}

void TfrmPromocoes::MostraDetalhe()
{
    if (!m_detalhe)
        return;
    // Cleared before the set is checked, so an empty or closed set leaves no text of an earlier
    // row.
    lvDetalhes->clear();
    TZQuery* q = m_dm->quPromocoes;
    if (!q->Active() || q->IsEmpty())
        return;
    new QTreeWidgetItem(lvDetalhes, {q->FieldByName(QStringLiteral("DESMAT")).AsString(),
                                     q->FieldByName(QStringLiteral("ESPMAT")).AsString()});
}

// ------------------------------------------------------------------ undo, save, close

void TfrmPromocoes::DesfazAlteracoes()
{
    TZQuery* q = m_dm->quPromocoes;
    if (!q->Active())
        return;
    // The row being edited is not yet among the cached changes, so it is cancelled first;
    // CancelUpdates then takes back the posted ones.
    if (q->State() != TZDataSetState::dsBrowse)
        q->Cancel();
    q->CancelUpdates();
    // Added rows are gone and changed ones restored, so the numbers are given again.
    Renumera();
}

void TfrmPromocoes::VoltaPesquisa()
{
    // Done while the set is still open, so that the two description columns are made visible again
    // on its fields.
    DesligaDetalhe();
    btNovo->setEnabled(true);
    TZQuery* q = m_dm->quPromocoes;
    if (q->Active()) {
        if (q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        // Needed even after DesfazAlteracoes, whose Renumera posts row numbers into the set again.
        q->CancelUpdates();
    }
    q->SetFiltered(false);
    q->Close();
    HabilitaPesquisa(true, Janela());
}

void TfrmPromocoes::btDesfazClick()
{
    // Escape reaches this method through its own check, the button by a click; both rely on the
    // button being enabled in edit mode only.
    if (!btDesfaz->isEnabled())
        return;
    if (m_dm->AlteracoesPendentes()
        && MostraMensagem(S("Dados alterados. Deseja abandonar alterações?"), S("Abandono de alteração"), 3) != idYes)
        return;
    DesfazAlteracoes();
    VoltaPesquisa();
}

// The generation dialog, owned by the window for one modal run; its rows are numbered after.
void TfrmPromocoes::btMultiplosClick()
{
    if (!btMultiplos->isEnabled() || !m_dm->quPromocoes->Active())
        return;
    // Posts the row being edited, so the dialog starts from a set at rest.
    m_dm->quPromocoes->CheckBrowseMode();
    {
        // The dialog works on the same data module, so the rows it generates land in this set. The
        // block destroys it before the rows are numbered.
        TfrmCadCpm dialogo(this, nullptr, m_dm);
        dialogo.exec();
    }
    Renumera();
    MarcaColunasSomenteLeitura();
}

void TfrmPromocoes::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        // F4 together with a modifier does nothing here, but is still consumed.
        if (e->modifiers() == Qt::NoModifier)
            btPesquisarClick();
        return;
    case Qt::Key_F12:
        if (btOK->isEnabled())
            btOKClick();
        return;
    case Qt::Key_Escape:
        // Escape steps back one level: from edit mode to search, and from search mode out of the
        // window, through the MDI subwindow when there is one.
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QWidget* f = QApplication::focusWidget();
        // Enter moves on to the next control, except in grids, lists and multi-line texts, where
        // it has a meaning of its own.
        if (!qobject_cast<QAbstractItemView*>(f) && !qobject_cast<QTextEdit*>(f) && !qobject_cast<QPlainTextEdit*>(f))
            focusNextChild();
        return;
    }
    default:
        QWidget::keyPressEvent(e);
    }
}

// Unsaved rows: Yes saves (and stays open when the save does not end), No drops them, Cancel
// keeps the window.
void TfrmPromocoes::closeEvent(QCloseEvent* e)
{
    if (m_dm->AlteracoesPendentes()) {
        const int r = MostraMensagem(S("Foram alterados dados das Promoções. Deseja gravar as alterações antes de sair da tela?"),
                                     kAviso, 4);
        // The save is tried only after Yes, and its result decides whether the window may close.
        if (r == idCancel || (r == idYes && !btOKClick())) {
            e->ignore();
            return;
        }
        if (r == idNo)
            DesfazAlteracoes();
    }
    // The window is destroyed later, after this event, so the grid and the scroll handler are
    // detached now, before FechaTudo closes the queries under them.
    GridPromocoes->SetDataSet(nullptr);
    m_dm->quPromocoes->AfterScroll = nullptr;
    m_dm->FechaTudo();
    e->accept();
}
