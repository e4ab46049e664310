// The DAV movement window: construction, the filter panel, the grids and the keys.
#include "ZVFHIORC.h"

#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDHIORC.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUFuncoesForm.h"
#include "ZVURegistroJanelas.h"

#include <QAbstractItemView>
#include <QApplication>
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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The constructor of this static object runs at program start and records the name with a function
// that builds the window, so it can be created by name.
static TRegistraJanela s_registro("frmHistoricoOrcamento",
                                  [](QWidget* pai) -> QWidget* { return new TfrmHistoricoOrcamento(pai); });

namespace {

// The entries pair a visible text with a code kept as item data. Qt selects the first entry added
// to an empty combo, so the index is put back to -1 and the filter starts with nothing chosen.
QComboBox* Lista(const char* nome, QWidget* pai, const QList<QPair<QString, QString>>& itens = {})
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    for (const auto& [texto, codigo] : itens)
        c->addItem(texto, codigo);
    c->setCurrentIndex(-1);
    return c;
}

QCheckBox* Caixa(const char* nome, const QString& texto, QWidget* pai)
{
    auto* c = new QCheckBox(texto, pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

// With leitura true the field displays a value and cannot take the focus, so Tab, and Enter
// through focusNextChild, pass over it.
QLineEdit* Campo(const char* nome, QWidget* pai, bool leitura = false)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    if (leitura) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

// The caption doubles as the tooltip, which explains the button even when its text is cut short.
QToolButton* Botao(const char* nome, const QString& texto, QWidget* pai)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setToolTip(texto);
    return b;
}

// A QDateEdit cannot be empty, so its minimum date plays the part of no date: at the minimum Qt
// displays the special text instead of the date, and the field starts there. Code reading it must
// treat 30/12/1899 as blank.
QDateEdit* Data(const char* nome, QWidget* pai)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(QString::fromLatin1(nome));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setMinimumDate(QDate(1899, 12, 30));
    // A single space and not an empty text, because Qt takes an empty special text as none and
    // would display the minimum date itself.
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDate(d->minimumDate());
    PermiteDataEmBranco(d);
    return d;
}

// Common base of the six result grids, which display rows and do not edit them. The tick column of
// the items is the exception and is defined separately in ConfiguraGrades.
TZGrade* Grade(const char* nome, QWidget* pai)
{
    auto* g = new TZGrade(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->ReadOnly = true;
    g->Editing = false;
    g->AllowInsert = false;
    g->AllowDelete = false;
    return g;
}

// Builds a column as field, width, title and T for read-only, split by tabs, with the group as a
// fifth part when given. Coluna("VLRADI", 12, "Valor", "Adiantamento") has five parts; without a
// group there are four and no trailing tab.
QString Coluna(const char* campo, int largura, const QString& titulo, const QString& grupo = QString())
{
    QString l = QString::fromLatin1(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + titulo
                + QStringLiteral("\tT");
    if (!grupo.isEmpty())
        l += QLatin1Char('\t') + grupo;
    return l;
}

} // namespace

// The order counts: the panels create the controls, then the grids receive columns and queries,
// then the signals are connected, and last the window is put in its criteria state. The combos
// that depend on domains stay empty until FormShow.
TfrmHistoricoOrcamento::TfrmHistoricoOrcamento(QWidget* pai) : QWidget(pai), m_dm(new TdmHistoricoOrcamento(this))
{
    setObjectName(QStringLiteral("frmHistoricoOrcamento"));
    setWindowTitle(QStringLiteral("Movimentação de DAV - PAF/ECF Requisito XXVI"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* raiz = new QHBoxLayout(this);
    auto* divisor = new QSplitter(Qt::Horizontal, this);
    m_filtros = CriaFiltros();
    divisor->addWidget(m_filtros);
    divisor->addWidget(CriaResultado());
    // Extra width goes to the results, at index 1; the filter panel at index 0 keeps its size when
    // the window grows.
    divisor->setStretchFactor(1, 1);
    raiz->addWidget(divisor);
    ConfiguraGrades();
    LigaEventos();
    for (QCheckBox* c : m_filtros->findChildren<QCheckBox*>())
        HabilitaFiltro(c);
    // Starts in the criteria state: search enabled, cancel, print and note disabled. It needs the
    // widgets of both panels, so it cannot run before they are built.
    EstadoResultado(false);
    // Comes last because the filter reaches the widgets that exist at this moment; one created
    // later would not pass its keys to TeclaJanela unless the filter were installed on it too.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// The grids let go of their queries while both sides still exist. The data module is created
// before the grids, and Qt deletes children in order of creation, so without this a grid could
// outlive the query it points to.
TfrmHistoricoOrcamento::~TfrmHistoricoOrcamento()
{
    for (TZGrade* g : findChildren<TZGrade*>())
        g->SetDataSet(nullptr);
    delete m_holder;
    m_holder = nullptr;
}

// Stacks the filter boxes from top to bottom. A filter with a check box depends on it through
// HabilitaFiltro; a new one must be added there and to the list in LigaEventos, or its controls
// will not follow the tick.
QWidget* TfrmHistoricoOrcamento::CriaFiltros()
{
    auto* painel = new QWidget(this);
    painel->setObjectName(QStringLiteral("pnFiltros"));
    auto* l = new QVBoxLayout(painel);
    l->addWidget(CriaSituacoes(painel));

    auto* gbOutros = new QGroupBox(painel);
    auto* g = new QGridLayout(gbOutros);
    chVendedor = Caixa("chVendedor", QStringLiteral("Vendedor"), gbOutros);
    cbVendedor = Lista("cbVendedor", gbOutros);
    chPeriodo = Caixa("chPeriodo", QStringLiteral("Período"), gbOutros);
    edDe = Data("edDe", gbOutros);
    edAte = Data("edAte", gbOutros);
    g->addWidget(chVendedor, 0, 0);
    g->addWidget(cbVendedor, 0, 1, 1, 3);
    g->addWidget(chPeriodo, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("De:"), gbOutros), 1, 1);
    g->addWidget(edDe, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Até:"), gbOutros), 2, 1);
    g->addWidget(edAte, 2, 2);
    l->addWidget(gbOutros);
    l->addWidget(CriaClienteDav(painel));

    auto* gbFim = new QGroupBox(painel);
    auto* f = new QGridLayout(gbFim);
    chRegiao = Caixa("chRegiao", QStringLiteral("Região"), gbFim);
    cbRegiao = Lista("cbRegiao", gbFim);
    chTitulo = Caixa("chTitulo", QStringLiteral("Título"), gbFim);
    // A fixed list: its entries come from here and FormShow leaves it alone, unlike cbRegiao
    // above, which is filled from a domain.
    cbTitulo = Lista("cbTitulo", gbFim, {{QStringLiteral("Orçamento"), QStringLiteral("O")},
                                         {QStringLiteral("Ordem de Serviço"), QStringLiteral("S")}});
    f->addWidget(chRegiao, 0, 0);
    f->addWidget(cbRegiao, 0, 1);
    f->addWidget(chTitulo, 1, 0);
    f->addWidget(cbTitulo, 1, 1);
    l->addWidget(gbFim);

    auto* botoes = new QHBoxLayout;
    // Built on the window, but the layout hands both buttons to the panel. A search through the
    // panel's children therefore finds them, and EstadoResultado has to leave them out by name.
    btPesquisar = new QPushButton(QStringLiteral("Pesquisar"), this);
    btPesquisar->setObjectName(QStringLiteral("btPesquisar"));
    btPesquisar->setToolTip(QStringLiteral("Pesquisar (F4)"));
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setToolTip(QStringLiteral("Cancelar (Esc)"));
    botoes->addWidget(btPesquisar);
    botoes->addWidget(btCancelar);
    l->addLayout(botoes);
    l->addStretch(1);
    return painel;
}

// The letters have a meaning only together with their combo: E is Vendido for the DAV but Entregue
// for the other two, and F is Fechado for a romaneio but Em Falta for a separation. Code that uses
// one must know which list it came from.
QWidget* TfrmHistoricoOrcamento::CriaSituacoes(QWidget* pai)
{
    auto* gb = new QGroupBox(QStringLiteral("Situação"), pai);
    gb->setObjectName(QStringLiteral("gbSituacao"));
    auto* g = new QGridLayout(gb);
    chSitDav = Caixa("chSitDav", QStringLiteral("DAV"), gb);
    cbSitDav = Lista("cbSitDav", gb, {{QStringLiteral("Aberto"), QStringLiteral("A")},
                                      {QStringLiteral("Cancelado"), QStringLiteral("C")},
                                      {QStringLiteral("Vendido"), QStringLiteral("E")}});
    chSitRomaneio = Caixa("chSitRomaneio", QStringLiteral("Romaneio"), gb);
    cbSitRomaneio = Lista("cbSitRomaneio", gb, {{QStringLiteral("Aberto"), QStringLiteral("A")},
                                                {QStringLiteral("Entregue"), QStringLiteral("E")},
                                                {QStringLiteral("Fechado"), QStringLiteral("F")}});
    chSitSeparacao = Caixa("chSitSeparacao", QStringLiteral("Separação"), gb);
    // Starting entries; FormShow later passes this combo to PreencheComboDominio, while the two
    // lists above keep what they are given here.
    cbSitSeparacao = Lista("cbSitSeparacao", gb,
                           {{QStringLiteral("Aberto"), QStringLiteral("A")}, {QStringLiteral("Cancelado"), QStringLiteral("C")},
                            {QStringLiteral("Devolver"), QStringLiteral("D")}, {QStringLiteral("Entregue"), QStringLiteral("E")},
                            {QStringLiteral("Em Falta"), QStringLiteral("F")}, {QStringLiteral("Não Separar"), QStringLiteral("N")},
                            {QStringLiteral("Encomendado"), QStringLiteral("O")}, {QStringLiteral("Separado"), QStringLiteral("P")}});
    g->addWidget(chSitDav, 0, 0);
    g->addWidget(cbSitDav, 0, 1);
    g->addWidget(chSitRomaneio, 1, 0);
    g->addWidget(cbSitRomaneio, 1, 1);
    g->addWidget(chSitSeparacao, 2, 0);
    g->addWidget(cbSitSeparacao, 2, 1);
    return gb;
}

// The plain outer widget carries two group boxes, and its zero margins keep them aligned with the
// boxes above and below. The customer box has no check box, so in the criteria state its fields
// are open without a tick.
QWidget* TfrmHistoricoOrcamento::CriaClienteDav(QWidget* pai)
{
    auto* caixa = new QWidget(pai);
    auto* l = new QVBoxLayout(caixa);
    l->setContentsMargins(0, 0, 0, 0);
    auto* gbCliente = new QGroupBox(QStringLiteral("Cliente"), caixa);
    gbCliente->setObjectName(QStringLiteral("gbCliente"));
    auto* c = new QGridLayout(gbCliente);
    cbFilCli = Lista("cbFilCli", gbCliente);
    edCodCli = Campo("edCodCli", gbCliente);
    edCodCli->setMaxLength(6);
    btCliente = Botao("btCliente", QStringLiteral("..."), gbCliente);
    // Without a focus policy a click leaves the focus in edCodCli. Otherwise the field would lose
    // it, its editingFinished would start SelecionaCliente, and the click would then start it a
    // second time.
    btCliente->setFocusPolicy(Qt::NoFocus);
    edNomCli = Campo("edNomCli", gbCliente, true);
    edUltNom = Campo("edUltNom", gbCliente, true);
    c->addWidget(cbFilCli, 0, 0);
    c->addWidget(edCodCli, 0, 1);
    c->addWidget(btCliente, 0, 2);
    c->addWidget(edNomCli, 1, 0, 1, 3);
    c->addWidget(edUltNom, 2, 0, 1, 3);
    l->addWidget(gbCliente);

    auto* gbDav = new QGroupBox(caixa);
    auto* d = new QGridLayout(gbDav);
    chDav = Caixa("chDav", QStringLiteral("DAV"), gbDav);
    cbFilDav = Lista("cbFilDav", gbDav);
    edNumDav = Campo("edNumDav", gbDav);
    edNumDav->setMaxLength(10);
    btDav = Botao("btDav", QStringLiteral("..."), gbDav);
    // The same precaution as for the customer button: the click must not make edNumDav lose the
    // focus and run EdNumDavExit before LocalizaDav.
    btDav->setFocusPolicy(Qt::NoFocus);
    d->addWidget(chDav, 0, 0);
    d->addWidget(cbFilDav, 0, 1);
    d->addWidget(edNumDav, 0, 2);
    d->addWidget(btDav, 0, 3);
    l->addWidget(gbDav);
    return caixa;
}

// The DAV list sits above and its details below in a movable split. The order of the four calls is
// the order of the tabs.
QWidget* TfrmHistoricoOrcamento::CriaResultado()
{
    auto* divisor = new QSplitter(Qt::Vertical, this);
    grdOrcamento = Grade("grdOrcamento", divisor);
    divisor->addWidget(grdOrcamento);
    pcDetalhes = new QTabWidget(divisor);
    pcDetalhes->setObjectName(QStringLiteral("pcDetalhes"));
    CriaAbaItens();
    CriaAbaNotas();
    CriaAbaRomaneios();
    CriaAbaSeparacoes();
    divisor->addWidget(pcDetalhes);
    return divisor;
}

// Builds the items tab: the buttons that change the print ticks, the print button with its menu,
// and the grid holding those ticks.
void TfrmHistoricoOrcamento::CriaAbaItens()
{
    tsItens = new QWidget(pcDetalhes);
    tsItens->setObjectName(QStringLiteral("tsItens"));
    auto* l = new QVBoxLayout(tsItens);
    auto* barra = new QHBoxLayout;
    bt_MarcarTodos = Botao("bt_MarcarTodos", QStringLiteral("Marcar todos"), tsItens);
    bt_DesmarcarTodos = Botao("bt_DesmarcarTodos", QStringLiteral("Desmarcar todos"), tsItens);
    bt_InverteSelecao = Botao("bt_InverteSelecao", QStringLiteral("Inverter seleção"), tsItens);
    btImprimir = Botao("btImprimir", QStringLiteral("Imprimir"), tsItens);
    pmImprimir = new TRBPopupMenu(this);
    pmImprimir->setObjectName(QStringLiteral("pmImprimir"));
    pmImprimir->RBList = {QStringLiteral("Grafico=MOVDAV")};
    pmImprimir->RBIniVar = QStringLiteral("MOVDAV");
    pmImprimir->DataField = QStringLiteral("RBPATH");
    Padrao = pmImprimir->addAction(QStringLiteral("Padrão"));
    Padrao->setObjectName(QStringLiteral("Padrao"));
    btImprimir->setMenu(pmImprimir);
    // Splits the button in two: its face prints directly through clicked, and its arrow opens the
    // menu. With an instant popup the face would open the menu as well and the direct print would
    // be lost.
    btImprimir->setPopupMode(QToolButton::MenuButtonPopup);
    for (QToolButton* b : {bt_MarcarTodos, bt_DesmarcarTodos, bt_InverteSelecao, btImprimir})
        barra->addWidget(b);
    barra->addStretch(1);
    l->addLayout(barra);
    grdItens = Grade("grdItens", tsItens);
    l->addWidget(grdItens);
    pcDetalhes->addTab(tsItens, QStringLiteral("Itens"));
}

// The note button lives in a toolbar of its own, which EstadoResultado switches together with the
// button, so it works only while a result is on screen.
void TfrmHistoricoOrcamento::CriaAbaNotas()
{
    tsNotas = new QWidget(pcDetalhes);
    tsNotas->setObjectName(QStringLiteral("tsNotas"));
    auto* l = new QVBoxLayout(tsNotas);
    tbNotas = new QToolBar(tsNotas);
    tbNotas->setObjectName(QStringLiteral("tbNotas"));
    btConsultaNota = Botao("btConsultaNota", QStringLiteral("Consulta nota"), tbNotas);
    tbNotas->addWidget(btConsultaNota);
    l->addWidget(tbNotas);
    grdNotas = Grade("grdNotas", tsNotas);
    l->addWidget(grdNotas);
    pcDetalhes->addTab(tsNotas, QStringLiteral("Notas Vinculadas"));
}

void TfrmHistoricoOrcamento::CriaAbaRomaneios()
{
    tsRomaneios = new QWidget(pcDetalhes);
    tsRomaneios->setObjectName(QStringLiteral("tsRomaneios"));
    auto* l = new QVBoxLayout(tsRomaneios);
    // The romaneios and their items share the tab, one above the other, with a bar between them to
    // divide the height.
    auto* divisor = new QSplitter(Qt::Vertical, tsRomaneios);
    grdRomaneios = Grade("grdRomaneios", divisor);
    grdItensRomaneio = Grade("grdItensRomaneio", divisor);
    divisor->addWidget(grdRomaneios);
    divisor->addWidget(grdItensRomaneio);
    l->addWidget(divisor);
    pcDetalhes->addTab(tsRomaneios, QStringLiteral("Romaneios"));
}

void TfrmHistoricoOrcamento::CriaAbaSeparacoes()
{
    tsSeparacoes = new QWidget(pcDetalhes);
    tsSeparacoes->setObjectName(QStringLiteral("tsSeparacoes"));
    auto* l = new QVBoxLayout(tsSeparacoes);
    grdSeparacoes = Grade("grdSeparacoes", tsSeparacoes);
    l->addWidget(grdSeparacoes);
    pcDetalhes->addTab(tsSeparacoes, QStringLiteral("Separações"));
}

// Gives the grids their columns first and attaches the queries at the end, one query to one grid,
// so a grid knows its layout before it meets data. Column names must match the fields of the query
// attached below.
void TfrmHistoricoOrcamento::ConfiguraGrades()
{
    grdOrcamento->SetSelected(
        {Coluna("CODFIL", 5, QStringLiteral("Filial")), Coluna("LPNPED", 11, QStringLiteral("DAV")),
         Coluna("SITUAC", 10, QStringLiteral("Situação")), Coluna("DESPGT", 20, QStringLiteral("Plano de Pagamento")),
         Coluna("APEVEN", 12, QStringLiteral("Vendedor")), Coluna("PED_EM", 16, QStringLiteral("Data")),
         Coluna("QTDPAR", 8, QStringLiteral("Quantidade de Parcelas")), Coluna("VLRPAR", 12, QStringLiteral("Valor Parcelado")),
         Coluna("VLRTOT", 12, QStringLiteral("Valor Total")), Coluna("VLRDES", 12, QStringLiteral("Valor do Desconto")),
         Coluna("DATENT", 12, QStringLiteral("Data de Entrega")), Coluna("APEAPR", 12, QStringLiteral("Autorização")),
         Coluna("PESBRU", 12, QStringLiteral("Peso")), Coluna("VOLUME", 12, QStringLiteral("m³")),
         Coluna("DESREG", 15, QStringLiteral("Região")), Coluna("NOMCLI", 25, QStringLiteral("Cliente")),
         Coluna("TITULO", 15, QStringLiteral("Título")), Coluna("ADIANTAMENTOCC", 14, QStringLiteral("C/C"), QStringLiteral("Adiantamento")),
         Coluna("VLRADI", 12, QStringLiteral("Valor"), QStringLiteral("Adiantamento"))});
    // The footer adds up VLRTOT over the DAV list; the other value columns have no total.
    grdOrcamento->DefineRodape(QStringLiteral("VLRTOT"), rfSoma);
    // REPLICAR is written out by hand because Coluna ends with T, read-only, and the tick must be
    // F. DefineColunaMarca below then turns this same column into a tick box, so the two names
    // must agree.
    grdItens->SetSelected(
        {QStringLiteral("REPLICAR\t4\tImp.\tF"), Coluna("NUMITE", 5, QStringLiteral("Item")),
         Coluna("SITUAC", 10, QStringLiteral("Situação")), Coluna("REFPRO", 14, QStringLiteral("Código")),
         Coluna("DESMAT", 25, QStringLiteral("Descrição")), Coluna("ESPMAT", 20, QStringLiteral("Especificação")),
         Coluna("QTDITE", 8, QStringLiteral("Qtd.")), Coluna("VLRENT", 12, QStringLiteral("Valor Unitário Sem Desc./Acrésc.")),
         Coluna("VLRITE", 12, QStringLiteral("Valor Unitário Com Desc./Acrésc.")),
         Coluna("VLRDES", 12, QStringLiteral("Valor Desc./Acrésc.")), Coluna("TAXDES", 8, QStringLiteral("Desc./Acrésc.(%)")),
         Coluna("TOTDES", 12, QStringLiteral("Valor Total Desc./Acrésc.")),
         Coluna("VLRPGT", 12, QStringLiteral("Valor Total Sem Desc./Acrésc.")),
         Coluna("VLRCUS", 12, QStringLiteral("Valor Total Com Desc./Acrésc.")),
         Coluna("CODEQP", 12, QStringLiteral("Código do Equipamento")),
         Coluna("DESEQP", 20, QStringLiteral("Descrição do Equipamento")), Coluna("FILNOT", 5, QStringLiteral("Filial da Venda")),
         Coluna("NUMECF", 5, QStringLiteral("ECF da Venda")), Coluna("CODSER", 5, QStringLiteral("Série da Venda")),
         Coluna("ENTREG", 12, QStringLiteral("Previsão de Entrega")), Coluna("PERENT", 8, QStringLiteral("Período de Entrega")),
         Coluna("NUMNOT", 10, QStringLiteral("Documento da Venda")), Coluna("NUMFOR", 12, QStringLiteral("Num. Externo")),
         Coluna("NOMITDIV", 12, QStringLiteral("Divisão")), Coluna("NOMITSUB", 12, QStringLiteral("Subdivisão")),
         Coluna("DESMAR", 15, QStringLiteral("Marca"))});
    grdItens->DefineColunaMarca(QStringLiteral("REPLICAR"));
    grdNotas->SetSelected(
        {Coluna("CODFIL", 5, QStringLiteral("Filial")), Coluna("FLGEST", 10, QStringLiteral("Situação")),
         Coluna("CODSER", 5, QStringLiteral("Série")), Coluna("NUMNOT", 10, QStringLiteral("Número da Nota")),
         Coluna("DATHOR", 16, QStringLiteral("Data")), Coluna("VLRLIQ", 12, QStringLiteral("Valor Líquido")),
         Coluna("VLRNOT", 12, QStringLiteral("Valor da Nota")), Coluna("DESCON", 12, QStringLiteral("Desconto")),
         Coluna("NATURE", 30, QStringLiteral("Natureza")), Coluna("APEUSU", 12, QStringLiteral("Usuário")),
         Coluna("APEVDD", 12, QStringLiteral("Vendedor"))});
    grdRomaneios->SetSelected(
        {Coluna("CODFIL", 5, QStringLiteral("Filial")), Coluna("SEQUEN", 10, QStringLiteral("Código")),
         Coluna("DATOPE", 16, QStringLiteral("Data")), Coluna("VLRFRE", 12, QStringLiteral("Valor do Frete")),
         Coluna("PLACAS", 8, QStringLiteral("Placa")), Coluna("OBSERV", 25, QStringLiteral("Observação")),
         Coluna("FLGEST", 10, QStringLiteral("Situação")), Coluna("APEUSU", 12, QStringLiteral("Usuário")),
         Coluna("NOMTRA", 20, QStringLiteral("Razão Social"), QStringLiteral("Transportadora")),
         Coluna("ULTTRA", 15, QStringLiteral("Fantasia"), QStringLiteral("Transportadora")),
         Coluna("NOMMOT", 15, QStringLiteral("Nome"), QStringLiteral("Motorista")),
         Coluna("ULTMOT", 15, QStringLiteral("Sobrenome"), QStringLiteral("Motorista"))});
    grdItensRomaneio->SetSelected(
        {Coluna("CODFIL", 5, QStringLiteral("Filial")), Coluna("SEQUEN", 10, QStringLiteral("Código")),
         Coluna("REFPRO", 14, QStringLiteral("Referência"), QStringLiteral("Produto")),
         Coluna("NOMPRO", 25, QStringLiteral("Descrição"), QStringLiteral("Produto")),
         Coluna("ITEDIV", 10, QStringLiteral("Divisão"), QStringLiteral("Produto")),
         Coluna("ITESUB", 10, QStringLiteral("Subdivisão"), QStringLiteral("Produto")),
         Coluna("QTDITE", 10, QStringLiteral("Quantidade")), Coluna("ENTREG", 12, QStringLiteral("Situação Item Romaneio")),
         Coluna("SITUACAO", 12, QStringLiteral("Situação Separação"))});
    grdSeparacoes->SetSelected(
        {Coluna("SITUACAO", 12, QStringLiteral("Situação")), Coluna("CARGAS", 18, QStringLiteral("Carga")),
         Coluna("DOCUME", 22, QStringLiteral("Orçamento/NF")), Coluna("DOCITE", 5, QStringLiteral("Item")),
         Coluna("REFPRO", 14, QStringLiteral("Ref.")), Coluna("DESMAT", 25, QStringLiteral("Descrição")),
         Coluna("UNIDAD", 5, QStringLiteral("Un.")), Coluna("QTDSEP", 10, QStringLiteral("Quantidade")),
         Coluna("CONTEM", 10, QStringLiteral("Separado"), QStringLiteral("Quantidade")),
         Coluna("QTDFAL", 10, QStringLiteral("Em Falta"), QStringLiteral("Quantidade")),
         Coluna("QTDEST", 10, QStringLiteral("Estoque"), QStringLiteral("Quantidade")),
         Coluna("RESERV", 10, QStringLiteral("Reservado"), QStringLiteral("Quantidade")),
         Coluna("PESBRU", 10, QStringLiteral("Peso")), Coluna("VOLUME", 10, QStringLiteral("Volume (m³)")),
         Coluna("DATSEP", 16, QStringLiteral("Data da Separação"))});
    grdOrcamento->SetDataSet(m_dm->qrOrcamento);
    grdItens->SetDataSet(m_dm->qrItens);
    grdNotas->SetDataSet(m_dm->qrNotas);
    grdRomaneios->SetDataSet(m_dm->qrRomaneios);
    grdItensRomaneio->SetDataSet(m_dm->qrItensRomaneio);
    grdSeparacoes->SetDataSet(m_dm->qrSeparacoes);
}

// Connects the controls once, after they all exist. Handlers that sit on Qt signals go away with
// the widgets; the one on the query is a plain function and is removed in closeEvent.
void TfrmHistoricoOrcamento::LigaEventos()
{
    for (QCheckBox* c : {chSitDav, chSitRomaneio, chSitSeparacao, chVendedor, chPeriodo, chDav, chRegiao, chTitulo})
        connect(c, &QCheckBox::toggled, this, [this, c] { HabilitaFiltro(c); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    // Qt also emits editingFinished when the field loses the focus, and disabling a focused field
    // takes its focus away. By then the field already reads as disabled, so the test keeps
    // EstadoResultado from starting a customer search.
    connect(edCodCli, &QLineEdit::editingFinished, this, [this] {
        if (edCodCli->isEnabled())
            SelecionaCliente();
    });
    // False tells SelecionaCliente that the call comes from the button; leaving the field uses the
    // default argument.
    connect(btCliente, &QToolButton::clicked, this, [this] { SelecionaCliente(false); });
    connect(btDav, &QToolButton::clicked, this, [this] { LocalizaDav(); });
    connect(edNumDav, &QLineEdit::editingFinished, this, [this] { EdNumDavExit(); });
    connect(bt_MarcarTodos, &QToolButton::clicked, this, [this] { m_dm->MarcaItens(TdmHistoricoOrcamento::TMarcacao::Todos); });
    connect(bt_DesmarcarTodos, &QToolButton::clicked, this,
            [this] { m_dm->MarcaItens(TdmHistoricoOrcamento::TMarcacao::Nenhum); });
    connect(bt_InverteSelecao, &QToolButton::clicked, this,
            [this] { m_dm->MarcaItens(TdmHistoricoOrcamento::TMarcacao::Inverte); });
    // The button's face, the fixed menu entry and the entries reported by OnRBEventItem all end in
    // the same print method.
    connect(btImprimir, &QToolButton::clicked, this, [this] { btImprimirClick(); });
    connect(Padrao, &QAction::triggered, this, [this] { btImprimirClick(); });
    pmImprimir->OnRBEventItem = [this](QAction*) { btImprimirClick(); };
    connect(btConsultaNota, &QToolButton::clicked, this, [this] { btConsultaNotaClick(); });
    // Runs whenever another DAV becomes current in the upper grid, with the mouse, the keyboard or
    // from code.
    m_dm->qrOrcamento->AfterScroll = [this](TZQuery&) { qrOrcamentoAfterScroll(); };
}

// Enables or disables the controls that belong to one check box. A box not named here leaves the
// list empty and nothing happens. The values stay when the tick is removed, so whoever reads a
// filter must look at its box first.
void TfrmHistoricoOrcamento::HabilitaFiltro(QCheckBox* caixa)
{
    QList<QWidget*> controles;
    if (caixa == chSitDav)
        controles = {cbSitDav};
    else if (caixa == chSitRomaneio)
        controles = {cbSitRomaneio};
    else if (caixa == chSitSeparacao)
        controles = {cbSitSeparacao};
    else if (caixa == chVendedor)
        controles = {cbVendedor};
    else if (caixa == chPeriodo)
        controles = {edDe, edAte};
    else if (caixa == chDav)
        controles = {cbFilDav, edNumDav, btDav};
    else if (caixa == chRegiao)
        controles = {cbRegiao};
    else if (caixa == chTitulo)
        controles = {cbTitulo};
    // Both conditions are needed: a ticked box that is itself disabled, as in the result state,
    // must not open its controls.
    const bool liga = caixa->isChecked() && caixa->isEnabled();
    for (QWidget* w : controles) {
        w->setEnabled(liga);
        QPalette p = w->palette();
        // The background follows the state: the normal field colour when on, the button colour
        // when off. It is read from the application's palette, since the control's own may already
        // hold the colour of the other state.
        p.setColor(QPalette::Base, QApplication::palette().color(liga ? QPalette::Base : QPalette::Button));
        w->setPalette(p);
    }
}

// Switches the window between its two states: criteria (false), where the filters are open and a
// search can start, and result (true), where they are locked and the cancel, print and note
// commands work.
void TfrmHistoricoOrcamento::EstadoResultado(bool resultado)
{
    // Group boxes are skipped because disabling one would disable its whole content, and labels so
    // that they do not turn grey. The two main buttons receive their state further down.
    for (QWidget* w : m_filtros->findChildren<QWidget*>())
        if (w != btCancelar && w != btPesquisar && !qobject_cast<QLabel*>(w) && !qobject_cast<QGroupBox*>(w))
            w->setEnabled(!resultado);
    // Has to follow the loop above, which has just enabled everything. With chVendedor unticked
    // the loop opens cbVendedor and this step closes it again; in the reverse order unticked
    // filters would stay open.
    if (!resultado) {
        for (QCheckBox* c : m_filtros->findChildren<QCheckBox*>())
            HabilitaFiltro(c);
        for (QLineEdit* e : {edNomCli, edUltNom})
            e->setEnabled(true);
    }
    btPesquisar->setEnabled(!resultado);
    btCancelar->setEnabled(resultado);
    tbNotas->setEnabled(resultado);
    btConsultaNota->setEnabled(resultado);
    btImprimir->setEnabled(resultado);
}

// There is no separate flag: the cancel button is enabled in the result state and disabled in the
// other, so its state is the window's state. Enabling it elsewhere would change what this answers.
bool TfrmHistoricoOrcamento::EmResultado() const { return btCancelar->isEnabled(); }

// Qt sends a show event each time the window reappears, for instance after being hidden, but the
// lists must be filled once. The flag is set before FormShow, so a show event arriving during it
// does not start it again.
void TfrmHistoricoOrcamento::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

// Prepares what waits for the first display: the print menu and the lists that come from domains.
// The customer and the DAV branch combos are filled from the same domain, 31.
void TfrmHistoricoOrcamento::FormShow()
{
    pmImprimir->AtualizaItens();
    PreencheComboDominio(cbVendedor, 55);
    PreencheComboDominio(cbFilCli, 31);
    PreencheComboDominio(cbFilDav, 31);
    PreencheComboDominio(cbRegiao, 85);
    // The separation situations as the domain names them.
    PreencheComboDominio(cbSitSeparacao, 84);
    // Filling a combo may leave an entry selected, so the five go back to nothing chosen and no
    // filter starts with a value the user did not pick.
    for (QComboBox* c : {cbVendedor, cbFilCli, cbFilDav, cbRegiao, cbSitSeparacao})
        c->setCurrentIndex(-1);
    cbFilCli->setFocus();
    // Comes last, when the lists are filled and cleared; run earlier, a value it placed in one of
    // these combos would be wiped by the loop above.
    AbreChaveHistorico();
}

// The scroll handler is removed before the queries are closed, so closing them cannot call back
// into a window on its way out. The base class then accepts the close, and WA_DeleteOnClose
// deletes the window.
void TfrmHistoricoOrcamento::closeEvent(QCloseEvent* e)
{
    m_dm->qrOrcamento->AfterScroll = nullptr;
    m_dm->FechaTudo();
    QWidget::closeEvent(e);
}

// Sees a key before the widget that has the focus; returning true keeps it from that widget.
// isAncestorOf is false across windows, so the open list of a combo, a window of its own, keeps
// its Enter and Esc.
bool TfrmHistoricoOrcamento::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress && objeto->isWidgetType() && isAncestorOf(static_cast<QWidget*>(objeto))
        && TeclaJanela(static_cast<QKeyEvent*>(evento), objeto))
        return true;
    return QWidget::eventFilter(objeto, evento);
}

// Returns true when the key has been dealt with and false when the focused widget should receive
// it. The cast of objeto further down relies on eventFilter having checked that it is a widget.
bool TfrmHistoricoOrcamento::TeclaJanela(QKeyEvent* k, QObject* objeto)
{
    switch (k->key()) {
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            btPesquisarClick();
        // Consumed even when the search is disabled, because a combo box opens its list on F4 and
        // would do so if the key went through.
        return true;
    case Qt::Key_Escape:
        // Esc goes back one step at a time: from a result to the criteria, and from the criteria
        // out of the window. Like F4, it does not reach the focused control.
        if (btCancelar->isEnabled())
            btCancelarClick();
        else
            FechaForm(this);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        auto* w = static_cast<QWidget*>(objeto);
        // Climbs from the focused widget to the window, since the focus may be on a part inside a
        // grid or text editor. There Enter keeps its own meaning, such as a new line.
        for (QWidget* p = w; p && p != this; p = p->parentWidget())
            if (qobject_cast<QAbstractItemView*>(p) || qobject_cast<QTextEdit*>(p) || qobject_cast<QPlainTextEdit*>(p))
                return false;
        // On a button Enter is left to the button and does not move the focus on.
        if (qobject_cast<QAbstractButton*>(w))
            return false;
        // In a field Enter acts like Tab. The field does not see the key, yet losing the focus
        // makes it emit editingFinished, so the customer and DAV lookups still run.
        focusNextChild();
        return true;
    }
    default:
        return false;
    }
}
