/*
 * Builds the product history window: a reference and a period on the left, the product's header
 * fields and seven tabs on the right. A search looks the product up through the data module m_dm,
 * clears the loaded flags, loads the visible tab and then locks the criteria. The other tabs load
 * when first shown: PageControl1Change turns the tab index into loader numbers, and CarregaPagina
 * skips a loader whose flag is set. The enabled state of btDesfaz doubles as the sign that a
 * search is active. Undo closes the queries, clears the flags and unlocks the criteria.
 */
#include "ZVFHIPRO.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDHIPRO.h"
#include "ZVFHIPROGrafico.h"
#include "ZVFLCGRA.h"
#include "ZVFORIRE.h"
#include "ZVFSALNA.h"
#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesForm.h"
#include "ZVUHIPRO.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QEventLoop>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Runs during static initialisation and ties the window name to a factory, so the window can be
// created by name; the lambda builds nothing until it is called.
static TRegistraJanela s_registro("frmHisPro", [](QWidget* pai) -> QWidget* { return new TFrmhispro(pai); });

namespace {
const QString Aviso = QStringLiteral("Aviso");
// Prefix of the settings section; ApelidoUsuario is appended to it, so users sharing one settings
// file keep separate window states.
const QString Secao = QStringLiteral("_frmHisPro");
// Domain number that FormShow hands to PreencheComboDominio to fill the branch combo.
constexpr int DominioFiliais = 31;

// Display field for the product header. Qt::NoFocus keeps it out of the focus chain, so Tab and
// the Enter handling in eventFilter, which uses focusNextChild, pass over it.
QLineEdit* CampoLeitura(const char* nome, QWidget* pai)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// Creates a grid for display alone: editing, inserting and deleting are switched off before the
// columns and then the dataset are attached. The query is passed in, so it must exist before the
// pages are built.
TZGrade* GradeLeitura(const char* nome, QWidget* pai, TZQuery* ds, const QStringList& colunas)
{
    auto* g = new TZGrade(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->ReadOnly = true;
    g->Editing = false;
    g->AllowInsert = false;
    g->AllowDelete = false;
    g->SetSelected(colunas);
    g->SetDataSet(ds);
    return g;
}

// Makes one column description with tabs between its parts: field, width, title, the letter T and,
// if given, a group. PRECO with 14 and "Preço" gives PRECO, 14, Preço, T; GER_CUSTO with the group
// "Gerencial" gets that as a fifth part. An empty group adds no trailing tab.
QString Linha(const char* campo, int largura, const QString& titulo, const QString& grupo = QString())
{
    QString s = QString::fromLatin1(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + titulo
                + QStringLiteral("\tT");
    if (!grupo.isEmpty())
        s += QLatin1Char('\t') + grupo;
    return s;
}

// Applies one numeric format to several fields of a query. A name the query does not have is
// skipped through the null result of FindField, so a missing column does not stop the page from
// loading.
void Formata(TZQuery* q, std::initializer_list<const char*> campos, int digitos, int decimais)
{
    for (const char* c : campos)
        if (TZField* f = q->FindField(QString::fromLatin1(c)))
            ConfiguraCampoNumerico(f, digitos, decimais, false, 0);
}
} // namespace

// ---------------------------------------------------------------------------------------
// Opening from other windows

void AbreHistoricoProduto(const QString& referencia)
{
    // The reference travels through a shared value instead of a constructor argument: FormShow
    // picks it up when the window is first shown. It must therefore be set before show() and
    // cleared after it.
    DefineReferenciaHistorico(referencia);
    // An open history is closed first: the new one searches the handed-over reference.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* h = qobject_cast<TFrmhispro*>(w); h && h->isVisible()) {
            // Inside the work area the history is the content of a sub-window, so the frame is
            // closed and takes its content along. Closing posts the deletion to the event loop, so
            // the window object still exists while this loop goes on.
            if (auto* sub = qobject_cast<QMdiSubWindow*>(h->parentWidget()))
                sub->close();
            else
                h->close();
        }
    // An active modal window decides the path: it blocks input to the work area, so a sub-window
    // opened there could not be used. Without one, the first top-level window that contains a work
    // area receives the history.
    QWidget* modal = QApplication::activeModalWidget();
    QMdiArea* area = nullptr;
    for (QWidget* topo : QApplication::topLevelWidgets())
        if (!area && !modal)
            area = topo->findChild<QMdiArea*>();
    if (area) {
        // Created without a parent because addSubWindow puts it in a frame that takes ownership.
        auto* janela = new TFrmhispro();
        QMdiSubWindow* sub = area->addSubWindow(janela);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        area->setActiveSubWindow(sub);
    } else {
        // Over a modal window (the purchase suggestion) the history is modal too.
        auto* janela = new TFrmhispro(modal);
        // With a parent but without this flag the widget would be drawn inside the modal window
        // instead of opening as a window of its own.
        janela->setWindowFlag(Qt::Window);
        if (modal) {
            janela->setWindowModality(Qt::ApplicationModal);
            // The local loop makes this call block until the history is destroyed, which follows
            // its closing because the constructor sets WA_DeleteOnClose. The connection is made
            // before show() so that the signal cannot be missed.
            QEventLoop laco;
            QObject::connect(janela, &QObject::destroyed, &laco, &QEventLoop::quit);
            janela->show();
            // By now show() has run FormShow and the reference has been read. It is cleared before
            // the loop starts, so that a history opened in the meantime by another route does not
            // inherit it.
            DefineReferenciaHistorico(QString());
            laco.exec();
            return;
        }
        janela->show();
    }
    DefineReferenciaHistorico(QString());
}

// ---------------------------------------------------------------------------------------
// Construction

TFrmhispro::TFrmhispro(QWidget* pai, TDmhispro* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmhispro())
{
    setObjectName(QStringLiteral("Frmhispro"));
    setWindowTitle(QStringLiteral("Histórico do Produto"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(752, 473);

    auto* raiz = new QHBoxLayout(this);
    auto* esquerdo = new QWidget(this);
    esquerdo->setObjectName(QStringLiteral("pnEsquerdo"));
    esquerdo->setFixedWidth(230);
    raiz->addWidget(esquerdo);
    auto* direito = new QWidget(this);
    direito->setObjectName(QStringLiteral("pnDireito"));
    raiz->addWidget(direito, 1);
    // The chart page builds the group "Gráfico:" that the left panel shows.
    tsGrafico = new QWidget(this);
    tsGrafico->setObjectName(QStringLiteral("tsGrafico"));
    Grafico = new TGraficoHisPro(tsGrafico, m_dm);
    Grafico->setObjectName(QStringLiteral("Grafico"));
    // The order matters. The left panel shows the filter group owned by Grafico, so the chart
    // exists first; CriaPaginas places tsGrafico as the first tab; LigaEventos connects widgets
    // from the panels and pages, so it follows them. CompartilhaSaidaFilial needs the combo made
    // by CriaPainelEsquerdo.
    CriaPainelEsquerdo(esquerdo);
    CriaCabecalho(direito);
    CriaPaginas();
    direito->layout()->addWidget(PageControl1);
    LigaEventos();
    // The chart asks for the reference when it needs it, so it gets the field's current text and
    // not a copy taken at construction.
    Grafico->TextoReferencia = [this] { return ComboCodRef->text(); };
    Grafico->CompartilhaSaidaFilial(ComboFilCusMed);

    // FormCreate: both pickers to today.
    DtInicial->setDate(QDate::currentDate());
    DtFinal->setDate(QDate::currentDate());
    // Called by hand so that m_fimPeriodo is filled whatever happens: the date editor signals a
    // change only when the new date differs from the one it held.
    DtFinalChange();
    // Starts in the state without a search. As btDesfaz is disabled, the tab changes made later by
    // LeConfiguracao load nothing.
    HalilitaGrid(false);
    PageControl1->setEnabled(false);
    // Key presses reach the focused child first, so the window watches its children to catch Esc,
    // F8 and Enter. The filter covers the widgets existing at this point; one created later needs
    // its own installEventFilter call.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

TFrmhispro::~TFrmhispro()
{
    // The handler set in LigaEventos captures this window and writes to its text box. The query
    // belongs to the data module, which may outlive the window, so the handler is removed or a
    // later scroll would call into a destroyed object.
    if (m_dm && m_dm->TLProTLGra)
        m_dm->TLProTLGra->AfterScroll = nullptr;
}

// Builds the search criteria column. HalilitaGrid locks its four groups while a search is active;
// the two buttons stay outside the groups, so that Desfaz remains within reach.
void TFrmhispro::CriaPainelEsquerdo(QWidget* painel)
{
    auto* l = new QVBoxLayout(painel);
    l->setContentsMargins(0, 0, 0, 0);

    GroupProduto = new QGroupBox(QStringLiteral("Dados do Produto"), painel);
    GroupProduto->setObjectName(QStringLiteral("GroupProduto"));
    auto* lp = new QHBoxLayout(GroupProduto);
    ComboCodRef = new QLineEdit(GroupProduto);
    ComboCodRef->setObjectName(QStringLiteral("ComboCodRef"));
    ComboCodRef->setMaxLength(15);
    ComboCodRefBotao = new QToolButton(GroupProduto);
    ComboCodRefBotao->setObjectName(QStringLiteral("ComboCodRefBotao"));
    ComboCodRefBotao->setText(QStringLiteral("..."));
    // Without focus of its own, the button does not take it from ComboCodRef when clicked.
    // Otherwise the click would first end the editing and look up a half-typed reference before
    // the locate window opened.
    ComboCodRefBotao->setFocusPolicy(Qt::NoFocus);
    lp->addWidget(ComboCodRef, 1);
    lp->addWidget(ComboCodRefBotao);
    l->addWidget(GroupProduto);

    GroupPeriodo = new QGroupBox(QStringLiteral("Período:"), painel);
    GroupPeriodo->setObjectName(QStringLiteral("GroupPeriodo"));
    auto* ld = new QHBoxLayout(GroupPeriodo);
    DtInicial = new QDateEdit(GroupPeriodo);
    DtInicial->setObjectName(QStringLiteral("DtInicial"));
    DtFinal = new QDateEdit(GroupPeriodo);
    DtFinal->setObjectName(QStringLiteral("DtFinal"));
    for (QDateEdit* d : {DtInicial, DtFinal}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        ld->addWidget(d);
    }
    l->addWidget(GroupPeriodo);

    l->addWidget(Grafico->GrupoFiltro());

    GroupCustoMedio = new QGroupBox(QStringLiteral("Custo Médio"), painel);
    GroupCustoMedio->setObjectName(QStringLiteral("GroupCustoMedio"));
    auto* lc = new QVBoxLayout(GroupCustoMedio);
    // Created empty here; FormShow fills it and selects the current branch. The chart uses the
    // same combo through CompartilhaSaidaFilial.
    ComboFilCusMed = new QComboBox(GroupCustoMedio);
    ComboFilCusMed->setObjectName(QStringLiteral("ComboFilCusMed"));
    ckConsolidado = new QCheckBox(QStringLiteral("Consolidado"), GroupCustoMedio);
    ckConsolidado->setObjectName(QStringLiteral("ckConsolidado"));
    ckConsolidado->setChecked(true);
    lc->addWidget(ComboFilCusMed);
    lc->addWidget(ckConsolidado);
    l->addWidget(GroupCustoMedio);

    auto* botoes = new QHBoxLayout;
    btDesfaz = new QPushButton(QStringLiteral("&Desfaz"), painel);
    btDesfaz->setObjectName(QStringLiteral("btDesfaz"));
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), painel);
    btPesquisar->setObjectName(QStringLiteral("btPesquisar"));
    botoes->addWidget(btDesfaz);
    botoes->addWidget(btPesquisar);
    l->addLayout(botoes);
    l->addStretch(1);
}

// These fields have no link to the dataset: MostraProduto copies the texts in. The two captions
// without text, lblnomdiv and lblnomsub, depend on the product, as their names come from its
// NOMDIV and NOMSUB fields.
void TFrmhispro::CriaCabecalho(QWidget* painel)
{
    auto* l = new QVBoxLayout(painel);
    l->setContentsMargins(0, 0, 0, 0);
    auto* g = new QGridLayout;
    DBDESMAT = CampoLeitura("DBDESMAT", painel);
    DBESPMAT = CampoLeitura("DBESPMAT", painel);
    DBITEDIV = CampoLeitura("DBITEDIV", painel);
    DBITESUB = CampoLeitura("DBITESUB", painel);
    DBPRODUTOR = CampoLeitura("DBPRODUTOR", painel);
    DBMARCA = CampoLeitura("DBMARCA", painel);
    lblnomdiv = new QLabel(painel);
    lblnomdiv->setObjectName(QStringLiteral("lblnomdiv"));
    lblnomsub = new QLabel(painel);
    lblnomsub->setObjectName(QStringLiteral("lblnomsub"));
    g->addWidget(new QLabel(QStringLiteral("Descrição:"), painel), 0, 0);
    g->addWidget(DBDESMAT, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Especificação:"), painel), 1, 0);
    g->addWidget(DBESPMAT, 1, 1, 1, 3);
    g->addWidget(lblnomdiv, 2, 0);
    g->addWidget(DBITEDIV, 2, 1);
    g->addWidget(lblnomsub, 2, 2);
    g->addWidget(DBITESUB, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("Produtor:"), painel), 3, 0);
    g->addWidget(DBPRODUTOR, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Marca:"), painel), 3, 2);
    g->addWidget(DBMARCA, 3, 3);
    l->addLayout(g);
}

// The order of creation fixes the tab indexes: 0 chart, 1 prices, 2 stock, 3 record changes, 4
// purchases, 5 competitors, 6 average cost. PageControl1Change, the stock test in LigaEventos and
// the saved "Pagina" value rely on them, so a tab added or moved here means changes there too.
void TFrmhispro::CriaPaginas()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* lg = new QVBoxLayout(tsGrafico);
    lg->setContentsMargins(0, 0, 0, 0);
    lg->addWidget(Grafico);
    PageControl1->addTab(tsGrafico, QStringLiteral("Gráfico"));
    CriaPaginaPrecos();
    CriaPaginaSaldo();
    CriaPaginaAlteracoes();
    CriaPaginaCompras();
    CriaPaginaConcorrencia();
    CriaPaginaCustoMedio();
}

// Both inner tabs are filled when the outer tab opens, by loaders 1 and 5, so pcPrecos needs no
// change handler.
void TFrmhispro::CriaPaginaPrecos()
{
    tsPrecos = new QWidget(PageControl1);
    tsPrecos->setObjectName(QStringLiteral("tsPrecos"));
    auto* l = new QVBoxLayout(tsPrecos);
    pcPrecos = new QTabWidget(tsPrecos);
    pcPrecos->setObjectName(QStringLiteral("pcPrecos"));
    GrdVenda = GradeLeitura("GrdVenda", pcPrecos, m_dm->Venda,
                            {Linha("TABELA", 30, QStringLiteral("Tabela")), Linha("PRECO", 14, QStringLiteral("Preço")),
                             Linha("MOEDA", 15, QStringLiteral("Moeda"))});
    // Rows of an inactive price table on the button shadow, the others on the button face.
    GrdVenda->OnCalcCellColors = [this](TZGrade&, const QString&, TZAparenciaCelula& a) {
        // TABATV is read from the query's current record, so the colouring counts on the query
        // standing on the row being painted.
        const bool inativa = m_dm->Venda->FieldByName(QStringLiteral("TABATV")).AsString() == QLatin1String("D");
        a.fundo = QApplication::palette().color(inativa ? QPalette::Dark : QPalette::Button);
        a.texto = Qt::black;
    };
    pcPrecos->addTab(GrdVenda, QStringLiteral("Preços de Venda"));
    grdTLPre = GradeLeitura("grdTLPre", pcPrecos, m_dm->TLPre,
                            {Linha("APEUSU", 15, QStringLiteral("Quem fez")), Linha("DATOPE", 18, QStringLiteral("Quando")),
                             Linha("MSGLOG", 60, QStringLiteral("O que foi feito..."))});
    pcPrecos->addTab(grdTLPre, QStringLiteral("Histórico das Alterações"));
    l->addWidget(pcPrecos);
    PageControl1->addTab(tsPrecos, QStringLiteral("Preços"));
}

// The order of the inner tabs (branch, nature, reservations) is what pc_SalEstChange switches on.
// The last two are frames with their own look-ups; the grid shows qrDin_Saldo and starts with no
// columns named.
void TFrmhispro::CriaPaginaSaldo()
{
    tsSaldo = new QWidget(PageControl1);
    tsSaldo->setObjectName(QStringLiteral("tsSaldo"));
    auto* l = new QVBoxLayout(tsSaldo);
    lblSaldosDia = new QLabel(QStringLiteral("Saldos do Dia:"), tsSaldo);
    lblSaldosDia->setObjectName(QStringLiteral("lblSaldosDia"));
    l->addWidget(lblSaldosDia);
    pc_SalEst = new QTabWidget(tsSaldo);
    pc_SalEst->setObjectName(QStringLiteral("pc_SalEst"));
    grdSaldo = GradeLeitura("grdSaldo", pc_SalEst, m_dm->qrDin_Saldo, {});
    pc_SalEst->addTab(grdSaldo, QStringLiteral("Por Filial"));
    freSaldoNatureza = new TfreSaldoNatureza(pc_SalEst);
    pc_SalEst->addTab(freSaldoNatureza, QStringLiteral("Por Natureza"));
    freOrigemReservas = new TfreOrigemReservas(pc_SalEst);
    pc_SalEst->addTab(freOrigemReservas, QStringLiteral("Origem das Reservas"));
    l->addWidget(pc_SalEst, 1);
    PageControl1->addTab(tsSaldo, QStringLiteral("Saldo de Estoque"));
}

// A list with its detail: the grid shows who and when, and the text beside it follows the grid's
// current row through the AfterScroll handler set in LigaEventos.
void TFrmhispro::CriaPaginaAlteracoes()
{
    tsAlteracoes = new QWidget(PageControl1);
    tsAlteracoes->setObjectName(QStringLiteral("tsAlteracoes"));
    auto* l = new QHBoxLayout(tsAlteracoes);
    auto* divisor = new QSplitter(Qt::Horizontal, tsAlteracoes);
    grdTLProTLGra = GradeLeitura("grdTLProTLGra", divisor, m_dm->TLProTLGra,
                                 {Linha("APEUSU", 15, QStringLiteral("Quem fez")), Linha("DATOPE", 18, QStringLiteral("Quando"))});
    DBRichEditMSGLOG = new QTextEdit(divisor);
    DBRichEditMSGLOG->setObjectName(QStringLiteral("DBRichEditMSGLOG"));
    DBRichEditMSGLOG->setReadOnly(true);
    divisor->addWidget(grdTLProTLGra);
    divisor->addWidget(DBRichEditMSGLOG);
    // Index 1 is the text box, which takes the extra width when the window grows.
    divisor->setStretchFactor(1, 1);
    l->addWidget(divisor);
    PageControl1->addTab(tsAlteracoes, QStringLiteral("Alterações Cadastrais"));
}

// Filled by loader 2 for the product and the chosen period.
void TFrmhispro::CriaPaginaCompras()
{
    tsCompras = new QWidget(PageControl1);
    tsCompras->setObjectName(QStringLiteral("tsCompras"));
    auto* l = new QVBoxLayout(tsCompras);
    grdCompras = GradeLeitura(
        "grdCompras", tsCompras, m_dm->Compras,
        {Linha("DATA", 18, QStringLiteral("Data")), Linha("VALOR", 14, QStringLiteral("Valor")),
         Linha("VLRUNI_CM", 14, QStringLiteral("Custo Médio~Fiscal")), Linha("VLRUNI_CMG", 14, QStringLiteral("Custo Médio~Gerencial")),
         Linha("CUSTO", 14, QStringLiteral("Custo~Reposição")), Linha("FREFIS", 14, QStringLiteral("Custo Frete~Fiscal")),
         Linha("CUSFRE", 14, QStringLiteral("Custo Frete~Gerencial")), Linha("QTDE", 12, QStringLiteral("Qtdade"))});
    l->addWidget(grdCompras);
    PageControl1->addTab(tsCompras, QStringLiteral("Últimas Compras"));
}

// Filled by loader 4 with the product key alone; the period fields are not passed to this query.
void TFrmhispro::CriaPaginaConcorrencia()
{
    tsConcorrencia = new QWidget(PageControl1);
    tsConcorrencia->setObjectName(QStringLiteral("tsConcorrencia"));
    auto* l = new QVBoxLayout(tsConcorrencia);
    grdConcor = GradeLeitura(
        "grdConcor", tsConcorrencia, m_dm->Concor,
        {Linha("NOME", 25, QStringLiteral("Nome")), Linha("PRECOANTERIOR", 12, QStringLiteral("Preço ~Anterior")),
         Linha("DATAANTERIOR", 12, QStringLiteral("Coleta ~Anterior")), Linha("PRECOATUAL", 12, QStringLiteral("Preço ~Atual")),
         Linha("DATAATUAL", 12, QStringLiteral("Coletado ~Em")), Linha("DIFCOLETA", 12, QStringLiteral("% Diferença ~Anterior")),
         Linha("DIFNOSSOS", 12, QStringLiteral("% Diferença ~Nosso Preço")), Linha("TABELA", 25, QStringLiteral("Tabela ~Preço"))});
    l->addWidget(grdConcor);
    PageControl1->addTab(tsConcorrencia, QStringLiteral("Preços da Concorrência"));
}

// The grid groups three cost columns under "Gerencial" and three under "Fiscal", using the
// optional fifth part that Linha adds. Below it stands a colour legend.
void TFrmhispro::CriaPaginaCustoMedio()
{
    tsCustoMedio = new QWidget(PageControl1);
    tsCustoMedio->setObjectName(QStringLiteral("tsCustoMedio"));
    auto* l = new QVBoxLayout(tsCustoMedio);
    const QString ger = QStringLiteral("Gerencial"), fis = QStringLiteral("Fiscal");
    wwDBGrid1 = GradeLeitura(
        "wwDBGrid1", tsCustoMedio, m_dm->qrDin_CusMed,
        {Linha("DATA", 18, QStringLiteral("Data")), Linha("NATURE", 20, QStringLiteral("Natureza")),
         Linha("DOCUME", 15, QStringLiteral("Documento")), Linha("QTDMOV", 12, QStringLiteral("Qtd.")),
         Linha("SALDO", 12, QStringLiteral("Saldo")), Linha("VLRMOV", 14, QStringLiteral("Valor~Nominal")),
         Linha("GER_CUSTO", 14, QStringLiteral("Custo"), ger), Linha("GER_FINANC", 14, QStringLiteral("Financeiro"), ger),
         Linha("GER_MEDIO", 14, QStringLiteral("Médio"), ger), Linha("FIS_CUSTO", 14, QStringLiteral("Custo"), fis),
         Linha("FIS_FINANC", 14, QStringLiteral("Financeiro"), fis), Linha("FIS_MEDIO", 14, QStringLiteral("Médio"), fis)});
    wwDBGrid1->OnCalcCellColors = [this](TZGrade&, const QString&, TZAparenciaCelula& a) {
        TZQuery* q = m_dm->qrDin_CusMed;
        // The fields are looked up with FindField: if one is missing, 0 or an empty text goes to
        // the colour function instead of a null pointer being followed.
        TZField* ord = q->FindField(QStringLiteral("ORD_CM"));
        TZField* tip = q->FindField(QStringLiteral("TIPMOV"));
        a.fundo = CorMovimentoCustoMedio(ord ? ord->AsFloat() : 0, tip ? tip->AsString() : QString());
        a.texto = QApplication::palette().color(QPalette::WindowText);
    };
    l->addWidget(wwDBGrid1, 1);

    pnLegenda = new QWidget(tsCustoMedio);
    pnLegenda->setObjectName(QStringLiteral("pnLegenda"));
    auto* ll = new QHBoxLayout(pnLegenda);
    ll->setContentsMargins(0, 0, 0, 0);
    struct Item {
        const char* nome;
        const char* texto;
        QColor cor;
    };
    // The legend holds its own colour values, while the rows take theirs from
    // CorMovimentoCustoMedio. When a colour changes in one place, check the other.
    const Item itens[] = {{"lbSaldoInicial", "Saldo Inicial", QColor(253, 254, 207)},
                          {"lbCompras", "Compras", QColor(234, 235, 214)},
                          {"lbVendas", "Vendas", QColor(213, 235, 236)},
                          {"lbAjuste", "Ajuste", QColor(176, 221, 166)},
                          {"lbNegativo", "Estoque inválido por ter ficado negativo em data anterior", QColor(Qt::red)}};
    for (const Item& i : itens) {
        auto* r = new QLabel(QString::fromUtf8(i.texto), pnLegenda);
        r->setObjectName(QString::fromLatin1(i.nome));
        // A label does not paint its own background by default; without this the Window colour set
        // below would not show.
        r->setAutoFillBackground(true);
        QPalette p = r->palette();
        p.setColor(QPalette::Window, i.cor);
        p.setColor(QPalette::WindowText, Qt::black);
        r->setPalette(p);
        r->setContentsMargins(4, 2, 4, 2);
        ll->addWidget(r);
    }
    ll->addStretch(1);
    l->addWidget(pnLegenda);
    PageControl1->addTab(tsCustoMedio, QStringLiteral("Custo Médio"));
}

void TFrmhispro::LigaEventos()
{
    // editingFinished also comes when the field loses the focus, so leaving the field is enough to
    // look the product up and fill the header.
    connect(ComboCodRef, &QLineEdit::editingFinished, this, [this] { ComboCodRefExit(); });
    connect(ComboCodRefBotao, &QToolButton::clicked, this, [this] { ComboCodRefCustomDlg(); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btDesfaz, &QPushButton::clicked, this, [this] { btDesfazClick(); });
    connect(DtFinal, &QDateEdit::dateChanged, this, [this] { DtFinalChange(); });
    // Only a search's pages load their data; settings and undo move pages without loading.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (btDesfaz->isEnabled())
            PageControl1Change();
    });
    connect(pc_SalEst, &QTabWidget::currentChanged, this, [this] {
        if (btDesfaz->isEnabled() && PageControl1->currentIndex() == 2)
            pc_SalEstChange();
    });
    // Runs as the query moves to another row. An empty result or a missing field clears the text,
    // so the message of an earlier product does not stay on screen.
    m_dm->TLProTLGra->AfterScroll = [this](TZQuery& q) {
        TZField* f = q.FindField(QStringLiteral("MSGLOG"));
        DBRichEditMSGLOG->setPlainText(f && !q.IsEmpty() ? f->AsString() : QString());
    };
}

// ---------------------------------------------------------------------------------------
// Life cycle

void TFrmhispro::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window can receive several show events, for instance after being hidden. The flag is set
    // before FormShow because that method shows the window again while applying the saved state,
    // which could otherwise start it twice.
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

// First-show set-up, in an order that matters: the combo is filled before a branch is selected in
// it, the chart reacts to that selection, and the settings are read before the search so that the
// remembered tab is the one loaded.
void TFrmhispro::FormShow()
{
    if (ComboCodRef->isEnabled())
        ComboCodRef->setFocus();
    Grafico->TipoGrafico->setCurrentIndex(TGraficoHisPro::TipoBarras);
    Grafico->rbValores->setChecked(true);
    Grafico->TipoGraficoChange();
    LimpaRotulos();
    PreencheComboDominio(ComboFilCusMed, DominioFiliais);
    // findData gives -1 when the current branch is not in the list, which leaves the combo with
    // nothing selected.
    ComboFilCusMed->setCurrentIndex(ComboFilCusMed->findData(FilialAtual));
    Grafico->CheckFilClick();
    // Closed before opening so that the rows are read afresh even if another user of the data
    // module left the query open.
    m_dm->qr_Estoques->Close();
    m_dm->qr_Estoques->Open();
    LeConfiguracao();
    const QString referencia = ObtemReferenciaHistorico();
    // A handed-over reference starts the search as if Pesquisar had been pressed. If the product
    // is not found, btDesfaz stays disabled and no page is loaded.
    if (!referencia.isEmpty()) {
        ComboCodRef->setText(referencia);
        btPesquisarClick();
        MarcaCarregadas(false);
        if (btDesfaz->isEnabled())
            PageControl1Change();
    }
    PageControl1->setEnabled(!ComboCodRef->text().isEmpty());
}

// The settings are saved while the frame still has its size and state. qr_Estoques is closed here
// and not in FechaConsultas, because that method also runs after an undo or a failed look-up, when
// the window stays in use.
void TFrmhispro::closeEvent(QCloseEvent* e)
{
    m_dm->qr_Estoques->Close();
    GravaConfiguracao();
    FechaConsultas();
    QWidget::closeEvent(e);
}

// Size and maximised state belong to the sub-window when the history sits in the work area, and to
// the window itself otherwise. Reading and saving the settings both go through this method so that
// they measure the same widget.
QWidget* TFrmhispro::Moldura()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return this;
}

void TFrmhispro::LeConfiguracao()
{
    const QString arquivo = ObtemArquivoIni();
    // Without a settings file the window keeps its initial size, tab and m_filial.
    if (!QFile::exists(arquivo))
        return;
    TIniFile ini(arquivo);
    const QString secao = Secao + ApelidoUsuario;
    QString estado, largura, altura, pagina;
    if (ini.SectionExists(secao)) {
        estado = ini.ReadString(secao, QStringLiteral("WState"), QString());
        largura = ini.ReadString(secao, QStringLiteral("Largura"), QString());
        altura = ini.ReadString(secao, QStringLiteral("Altura"), QString());
        pagina = ini.ReadString(secao, QStringLiteral("Pagina"), QString());
        m_filial = ini.ReadString(secao, QStringLiteral("Filial"), CodigoLoja);
    }
    // The work area sizes a window it has just taken in: the state applies after it.
    auto aplica = [this, estado, largura, altura, pagina] {
        QWidget* w = Moldura();
        // No saved state, as on a user's first opening, gives a normal window on the first tab and
        // ignores the other values.
        if (estado.isEmpty()) {
            w->showNormal();
            PageControl1->setCurrentIndex(0);
            w->resize(557, 455);
            return;
        }
        PageControl1->setCurrentIndex(TextoParaInteiroPadrao(pagina, 0));
        // The codes match GravaConfiguracao: "0" is maximised and "1" is normal, and the saved
        // width and height are used just for "1".
        if (estado == QLatin1String("0")) {
            w->showMaximized();
        } else if (estado == QLatin1String("1")) {
            w->showNormal();
            w->resize(TextoParaInteiroPadrao(largura, w->width()), TextoParaInteiroPadrao(altura, w->height()));
        }
    };
    // The immediate call sets the remembered tab before FormShow goes on to search. The timer is
    // bound to this window, so the repeated call is dropped if the window is destroyed first.
    aplica();
    if (Moldura() != this)
        QTimer::singleShot(0, this, aplica);
}

void TFrmhispro::GravaConfiguracao()
{
    TIniFile ini(ObtemArquivoIni());
    const QString secao = Secao + ApelidoUsuario;
    // Erasing the section first matters because WState is not written for a minimised window, and
    // an old value would otherwise survive.
    ini.EraseSection(secao);
    QWidget* w = Moldura();
    // A minimised window saves no WState. At the next opening LeConfiguracao then finds an empty
    // state and falls back to the normal window on the first tab, whatever "Pagina" says.
    if (w->isMaximized())
        ini.WriteString(secao, QStringLiteral("WState"), QStringLiteral("0"));
    else if (!w->isMinimized())
        ini.WriteString(secao, QStringLiteral("WState"), QStringLiteral("1"));
    ini.WriteString(secao, QStringLiteral("Largura"), QString::number(w->width()));
    ini.WriteString(secao, QStringLiteral("Altura"), QString::number(w->height()));
    ini.WriteString(secao, QStringLiteral("Pagina"), QString::number(PageControl1->currentIndex()));
    ini.WriteString(secao, QStringLiteral("Filial"), m_filial);
}

bool TFrmhispro::eventFilter(QObject* objeto, QEvent* evento)
{
    // isAncestorOf is false across a window boundary, so a key pressed in a popup, such as an open
    // list, is left to that popup: Esc there does not close the history.
    if (evento->type() == QEvent::KeyPress && objeto->isWidgetType() && isAncestorOf(static_cast<QWidget*>(objeto))) {
        auto* k = static_cast<QKeyEvent*>(evento);
        switch (k->key()) {
        case Qt::Key_Escape:
            FechaForm(this);
            return true;
        case Qt::Key_F8:
            Grafico->Imprime();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // Enter goes to the next control, except in texts and grids (and inside a grid).
            auto* w = static_cast<QWidget*>(objeto);
            // The key may arrive at an inner widget, such as the viewport of a grid, so the
            // parents are checked up to this window before deciding.
            for (QWidget* p = w; p && p != this; p = p->parentWidget())
                if (qobject_cast<QTextEdit*>(p) || qobject_cast<QPlainTextEdit*>(p) || qobject_cast<QAbstractItemView*>(p))
                    return false;
            if (qobject_cast<QAbstractButton*>(w))
                return false;
            // A field left this way ends its editing as it loses the focus (once).
            focusNextChild();
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

// ---------------------------------------------------------------------------------------
// Reference and search

void TFrmhispro::LimpaRotulos()
{
    lblnomdiv->clear();
    lblnomsub->clear();
}

// Copies the current product into the header. With a closed or empty query the six fields are
// cleared, but the reference and the two captions stay as they were.
void TFrmhispro::MostraProduto()
{
    TZQuery* p = m_dm->Produto;
    const bool aberto = p->Active() && !p->IsEmpty();
    auto texto = [p, aberto](const char* campo) {
        TZField* f = aberto ? p->FindField(QString::fromLatin1(campo)) : nullptr;
        return f ? f->AsString() : QString();
    };
    DBDESMAT->setText(texto("DESMAT"));
    DBESPMAT->setText(texto("ESPMAT"));
    DBITEDIV->setText(texto("ITEDIV"));
    DBITESUB->setText(texto("ITESUB"));
    DBPRODUTOR->setText(texto("PRODUTOR"));
    DBMARCA->setText(texto("MARCA"));
    // Returning here keeps the reference the user typed, so that it can be corrected after a
    // failed look-up.
    if (!aberto)
        return;
    // Replaces the typed text with the reference as stored. PageControl1Change compares this field
    // with REFPRO to tell whether the shared look-up has moved to another product.
    ComboCodRef->setText(texto("REFPRO"));
    lblnomdiv->setText(RotuloDivisaoHistorico(texto("NOMDIV")));
    lblnomsub->setText(RotuloDivisaoHistorico(texto("NOMSUB")));
}

void TFrmhispro::ComboCodRefExit()
{
    const QString ref = ComboCodRef->text().trimmed();
    // An empty field may be left without a message, and a field disabled by an active search is
    // not looked up again.
    if (ref.isEmpty() || !ComboCodRef->isEnabled())
        return;
    if (m_dm->AbreProduto(ref)) {
        MostraProduto();
        return;
    }
    MostraMensagem(QStringLiteral("Produto não existe!"), Aviso, 2);
    // The queries are closed before MostraProduto so that it finds no product and empties the
    // header. LimpaRotulos is still needed afterwards, since MostraProduto returns before reaching
    // the captions when the query is closed.
    FechaConsultas();
    MostraProduto();
    PageControl1->setEnabled(false);
    ComboCodRef->setFocus();
    LimpaRotulos();
}

void TFrmhispro::ComboCodRefCustomDlg() { LocalizaProduto(); }

void TFrmhispro::LocalizaProduto()
{
    QString ref;
    // When nothing is chosen the current product stays as it is.
    if (!CriaFrmAchaGra()->LocalizaGrade(ref))
        return;
    m_dm->AbreProduto(ref);
    MostraProduto();
}

void TFrmhispro::btPesquisarClick()
{
    // Called directly because the search can start without the field losing the focus, as from
    // FormShow. A failed look-up leaves Produto closed, so the test below stops the search.
    ComboCodRefExit();
    if (ComboCodRef->text().trimmed().isEmpty() || !m_dm->Produto->Active() || m_dm->Produto->IsEmpty()) {
        MostraMensagem(QStringLiteral("Selecione o Produto!"), Aviso, 2);
        return;
    }
    PageControl1->setEnabled(true);
    // The flags of the previous search must be cleared before loading, or CarregaPagina would skip
    // the pages and leave old data showing. The criteria are locked last, after the visible tab
    // has loaded.
    MarcaCarregadas(false);
    PageControl1Change();
    HalilitaGrid(true);
}

// Returns to the criteria without touching the reference or the dates, so they can be adjusted and
// searched again.
void TFrmhispro::btDesfazClick()
{
    FechaConsultas();
    MarcaCarregadas(false);
    HalilitaGrid(false);
}

// Switches between two states. True means an active search: pages and Desfaz on, criteria and
// Pesquisar off. The lock matters because tabs opened later read the dates again; changed dates
// would mix two periods in one history.
void TFrmhispro::HalilitaGrid(bool ativo)
{
    PageControl1->setEnabled(ativo);
    btDesfaz->setEnabled(ativo);
    btPesquisar->setEnabled(!ativo);
    for (QWidget* w : {static_cast<QWidget*>(GroupProduto), static_cast<QWidget*>(GroupPeriodo), Grafico->GrupoFiltro(),
                       static_cast<QWidget*>(GroupCustoMedio)})
        w->setEnabled(!ativo);
}

// Keeps the upper limit of the period ready for the loaders; the lower limit is computed from
// DtInicial at each load.
void TFrmhispro::DtFinalChange() { m_fimPeriodo = FimPeriodoHistorico(DtFinal->date()); }

// Also resets the mark of the cost recalculation, so a new search recalculates before showing
// stock or average cost.
void TFrmhispro::MarcaCarregadas(bool carregadas)
{
    for (bool& c : m_carregada)
        c = carregadas;
    m_custoRecalculado = carregadas;
}

// Closes the results but leaves the loaded flags alone: a caller that means to load again must
// also call MarcaCarregadas(false).
void TFrmhispro::FechaConsultas()
{
    for (TZQuery* q : {m_dm->Produto, m_dm->Venda, m_dm->qrDin_Saldo, m_dm->Compras, m_dm->Concor, m_dm->qrDin_Grafico,
                       m_dm->TLPre, m_dm->TLProTLGra, m_dm->qrDin_CusMed})
        q->Close();
    // These queries belong to the frame and not to the data module, so they are closed separately.
    for (TZQuery* q : {freSaldoNatureza->qr_ConsultaFinal, freSaldoNatureza->qr_Item, freSaldoNatureza->qr_PrimeiraDimensao})
        q->Close();
    Grafico->Limpa();
    DBRichEditMSGLOG->clear();
}

// ---------------------------------------------------------------------------------------
// Pages

void TFrmhispro::PageControl1Change()
{
    // The product look-up is shared with the pricing windows: it is reopened on this
    // window's reference when closed or left on another item.
    TZQuery* p = m_dm->Produto;
    const QString ref = ComboCodRef->text().trimmed();
    if (!p->Active() || p->IsEmpty() || p->FieldByName(QStringLiteral("REFPRO")).AsString().trimmed() != ref)
        m_dm->AbreProduto(ref);
    // No loader runs without a product, because CarregaPagina takes its key from the open Produto
    // query.
    if (p->IsEmpty())
        return;
    // Some tabs share loaders: 6 serves the chart and the record changes, 5 the prices and the
    // record changes. Opening the chart first runs 6; going on to the record changes then runs
    // just 5, because 6 is already marked.
    switch (PageControl1->currentIndex()) {
    case 0:
        CarregaPagina(6);
        break;
    case 1:
        CarregaPagina(1);
        CarregaPagina(5);
        break;
    case 2:
        pc_SalEstChange();
        PosicionaFilialLembrada();
        break;
    case 3:
        CarregaPagina(5);
        CarregaPagina(6);
        break;
    case 4:
        CarregaPagina(2);
        break;
    case 5:
        CarregaPagina(4);
        break;
    case 6:
        CarregaPagina(9);
        break;
    default:
        break;
    }
}

// Loader numbers do not follow the inner tab order: tabs 0, 1 and 2 use loaders 3, 8 and 7.
void TFrmhispro::pc_SalEstChange()
{
    switch (pc_SalEst->currentIndex()) {
    case 0:
        CarregaPagina(3);
        PosicionaFilialLembrada();
        break;
    case 1:
        CarregaPagina(8);
        break;
    case 2:
        CarregaPagina(7);
        break;
    default:
        break;
    }
}

// Puts the stock list on the branch kept in the settings, or on the first row when none is kept or
// it is not in the list. The query may still be closed if another inner tab was the first one
// opened, so that is checked first.
void TFrmhispro::PosicionaFilialLembrada()
{
    TZQuery* s = m_dm->qrDin_Saldo;
    if (!s->Active())
        return;
    if (m_filial.isEmpty() || !s->Locate(QStringLiteral("CODFIL"), m_filial))
        s->First();
}

void TFrmhispro::CarregaPagina(int loader)
{
    // The range test comes first, so m_carregada is not indexed with a number outside 1 to 9.
    if (loader < 1 || loader > 9 || m_carregada[loader])
        return;
    const TDmhispro::TChave chave = m_dm->ChaveProduto();
    // The period starts at midnight of the first day: 05/03/2024 becomes 05/03/2024 00:00, so
    // movements from that whole day count.
    const QDateTime inicio = DtInicial->date().startOfDay();
    switch (loader) {
    case 1:
        m_dm->AbreChave(m_dm->Venda, chave);
        // Formatting follows the opening of the query, so that its fields are there to be found.
        Formata(m_dm->Venda, {"PRECO"}, 9, 4);
        break;
    case 2:
        m_dm->AbreChavePeriodo(m_dm->Compras, chave, inicio, m_fimPeriodo);
        Formata(m_dm->Compras, {"QTDE"}, 7, 4);
        Formata(m_dm->Compras, {"VALOR", "CUSTO"}, 9, 4);
        break;
    case 3:
        // The stock and average cost pages both need the product's cost recalculated, and
        // whichever opens first does it. If the stock list loads first, m_carregada[3] becomes
        // true, and loader 9 finds it and skips the recalculation.
        if (!m_carregada[9] && !m_custoRecalculado)
            RecalculaCustoMedioProduto();
        MontaSaldos();
        break;
    case 4:
        m_dm->AbreChave(m_dm->Concor, chave);
        Formata(m_dm->Concor, {"PRECOATUAL", "PRECOANTERIOR", "DIFCOLETA", "DIFNOSSOS"}, 9, 4);
        break;
    case 5:
        m_dm->AbreChavePeriodo(m_dm->TLPre, chave, inicio, m_fimPeriodo);
        break;
    case 6:
        // One loader fills both the record changes and the charts, from the same key and period.
        m_dm->AbreAlteracoesCadastrais(chave, inicio, m_fimPeriodo);
        Grafico->MontaGraficos(chave.filmat, chave.codmat, chave.codcor, chave.codtam, inicio, m_fimPeriodo);
        break;
    case 7:
        freOrigemReservas->ConsultaReservas(chave.filmat, chave.codmat, QString::number(chave.codcor),
                                            QString::number(chave.codtam));
        break;
    case 8:
        freSaldoNatureza->ConsultaSaldos(m_dm->Produto->FieldByName(QStringLiteral("REFPRO")).AsString());
        break;
    case 9:
        if (!m_carregada[3] && !m_custoRecalculado)
            RecalculaCustoMedioProduto();
        MontaCustoMedio();
        break;
    default:
        break;
    }
    // Set after the loader has finished, so a load broken off by an exception is tried again the
    // next time the tab is shown.
    m_carregada[loader] = true;
}
