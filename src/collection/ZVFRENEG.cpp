/*
 * Drives the renegotiation of a customer's installments: a customer is loaded, sales are marked, a
 * plan is chosen or its terms are edited, and the result is saved, printed or both. The data
 * module holds the data sets and does the calculations. A handler passes it what the user did;
 * then MostraPlano copies the plan row back into the boxes and MostraEstado enables what the new
 * state allows. Two flags, m_ajustando and m_marcando, keep changes made by the code from being
 * taken for the user's. LimpaRenegociacao brings the window back to its empty state.
 */
#include "ZVFRENEG.h"

#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDRENEG.h"
#include "ZVFLCPAR.h"
#include "ZVFRRENEG.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

static TRegistraJanela s_janela("frmRenegocia", [](QWidget* pai) -> QWidget* { return new TfrmRenegocia(pai); });

namespace {

QString N(const char* s) { return QString::fromUtf8(s); }
// Shared by all windows of this class and kept while the program runs, so a window opened later
// starts with the choice made in an earlier one.
bool s_salvaEImprime = false;

// "1.234,56"
QString TextoMilhar(Currency v)
{
    QString t = v.ParaTextoFixo(2, QLatin1Char(','));
    const bool negativo = t.startsWith(QLatin1Char('-'));
    if (negativo)
        t.remove(0, 1);
    // Dots go in from the right, every three digits before the comma: "1234567,89" becomes
    // "1234.567,89" and then "1.234.567,89". The sign is taken off first; otherwise "-123,45"
    // would come out as "-.123,45".
    for (int i = t.indexOf(QLatin1Char(',')) - 3; i > 0; i -= 3)
        t.insert(i, QLatin1Char('.'));
    return negativo ? QLatin1Char('-') + t : t;
}

// Text for the term boxes, which LeTermo reads back when they are left. The four decimals keep a
// value that was not touched from being rounded to cents on the way.
QString TextoValor(Currency v) { return v.ParaTextoFixo(4, QLatin1Char(',')); }

QLineEdit* Caixa(QWidget* pai, const char* nome, int largura)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(N(nome));
    e->setMaximumWidth(largura);
    return e;
}

QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(N(nome));
    d->setDisplayFormat(N("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// The grid is bound to its query but its rows can be neither added nor deleted; whether its cells
// can be edited is left to the caller.
TZGrade* Grade(QWidget* pai, const char* nome, TZQuery* q, const QStringList& colunas)
{
    auto* g = new TZGrade(pai);
    g->setObjectName(N(nome));
    g->SetSelected(colunas);
    g->SetDataSet(q);
    g->AllowInsert = false;
    g->AllowDelete = false;
    return g;
}

// Builds a column description for SetSelected, its parts separated by tabs: Col("NUMPAR", 6,
// "Parcela") gives NUMPAR, 6, Parcela and T. The last part is T for read-only, the default, and F
// for an editable column.
QString Col(const char* campo, int largura, const char* titulo, bool somenteLeitura = true)
{
    return N(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + N(titulo) + QLatin1Char('\t')
           + (somenteLeitura ? N("T") : N("F"));
}

} // namespace

bool TfrmRenegocia::SalvaEImprime() { return s_salvaEImprime; }
void TfrmRenegocia::DefineSalvaEImprime(bool ligado) { s_salvaEImprime = ligado; }

// ------------------------------------------------------------------ construction

TfrmRenegocia::TfrmRenegocia(QWidget* pai, Tdmrenegocia* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmRenegocia())
{
    setObjectName(N("frmRenegocia"));
    setWindowTitle(N("Manutenção de Renegociação"));
    setMinimumSize(700, 450);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* raiz = new QVBoxLayout(this);
    // The order matters: CriaSerie looks up the panel pnApos that CriaGrades creates, and
    // MontaMenu attaches its menu to the btOk made by CriaCliente. The group and the splitter have
    // no pointer in use here, so they are found by their object names, which must stay the same in
    // both places.
    CriaCliente();
    CriaCondicoes();
    CriaGrades();
    CriaSerie();
    MontaMenu();
    raiz->addWidget(findChild<QGroupBox*>(N("gbCliente")));
    raiz->addWidget(gbCondicoes);
    raiz->addWidget(findChild<QSplitter*>(N("spPrincipal")), 1);
    // FormCreate: nothing to save or undo yet; the plans start from their defaults.
    btDesfaz->setEnabled(false);
    btOk->setEnabled(false);
    btImprimir->setEnabled(false);
    gbCondicoes->setEnabled(false);
    m_dm->ResetaPlanos = true;
    // Lets the data module empty the window by itself. The callback holds this window, so the
    // destructor takes it back.
    m_dm->Reinicia = [this] { LimpaRenegociacao(); };
    if (s_salvaEImprime)
        btOk->setIcon(FiguraForms(33, 16));
}

TfrmRenegocia::~TfrmRenegocia()
{
    m_dm->Reinicia = nullptr;
    // Closing moves the focus out of the editor still holding it, which reports an edit
    // finished and a focus change: by then only the QWidget part of this window is left to
    // answer them.
    for (QWidget* filho : findChildren<QWidget*>())
        QObject::disconnect(filho, nullptr, this, nullptr);
    QObject::disconnect(qApp, nullptr, this, nullptr);
}

void TfrmRenegocia::CriaCliente()
{
    auto* g = new QGroupBox(N("Cliente:"), this);
    g->setObjectName(N("gbCliente"));
    auto* l = new QHBoxLayout(g);
    edParFil = new QComboBox(g);
    edParFil->setObjectName(N("edParFil"));
    ComboDlgPar = Caixa(g, "ComboDlgPar", 90);
    ComboDlgParBotao = new QToolButton(g);
    ComboDlgParBotao->setText(N("..."));
    DBNOMPAR = Caixa(g, "DBNOMPAR", 260);
    DBULTNOM = Caixa(g, "DBULTNOM", 200);
    DBNOMPAR->setReadOnly(true);
    DBULTNOM->setReadOnly(true);
    btImprimir = new QToolButton(g);
    btImprimir->setObjectName(N("btImprimir"));
    btImprimir->setText(N("&Imprimir"));
    btDesfaz = new QToolButton(g);
    btDesfaz->setObjectName(N("btDesfaz"));
    btDesfaz->setText(N("&Desfaz"));
    btOk = new QToolButton(g);
    btOk->setObjectName(N("btOk"));
    btOk->setText(N("O&K"));
    btOk->setPopupMode(QToolButton::MenuButtonPopup);
    for (QWidget* w : std::initializer_list<QWidget*>{edParFil, ComboDlgPar, ComboDlgParBotao, DBNOMPAR, DBULTNOM})
        l->addWidget(w);
    l->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{btImprimir, btDesfaz, btOk})
        l->addWidget(w);
    // Leaving the code box loads the customer (an empty box opens the search), unless the
    // exit was detached (the warning of a customer without sales, closing): entering the box
    // attaches it again.
    connect(ComboDlgPar, &QLineEdit::editingFinished, this, [this] {
        if (!m_saidaCodigoDesligada)
            CarregaCliente(false);
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* agora) {
        if (agora == ComboDlgPar)
            m_saidaCodigoDesligada = false;
    });
    connect(ComboDlgParBotao, &QToolButton::clicked, this, [this] { CarregaCliente(true); });
    connect(btImprimir, &QToolButton::clicked, this, [this] { btImprimirClick(); });
    connect(btDesfaz, &QToolButton::clicked, this, [this] { btDesfazClick(); });
    connect(btOk, &QToolButton::clicked, this, [this] { btOKClick(); });
}

void TfrmRenegocia::CriaCondicoes()
{
    gbCondicoes = new QGroupBox(N("Condições de Renegociação:"), this);
    gbCondicoes->setObjectName(N("gbCondicoes"));
    auto* l = new QHBoxLayout(gbCondicoes);
    cb_Plano = new QComboBox(gbCondicoes);
    cb_Plano->setObjectName(N("cb_Plano"));
    DBVLRDES = Caixa(gbCondicoes, "DBVLRDES", 100);
    dbVTAXDES = Caixa(gbCondicoes, "dbVTAXDES", 70);
    DBTAXDES = new QLabel(gbCondicoes);
    DBTAXDES->setObjectName(N("DBTAXDES"));
    DBVLRENT = Caixa(gbCondicoes, "DBVLRENT", 100);
    DBQTDPAR = Caixa(gbCondicoes, "DBQTDPAR", 40);
    DBQTDPAR->setMaxLength(3);
    DBVLRPAR = Caixa(gbCondicoes, "DBVLRPAR", 100);
    edTotal = Caixa(gbCondicoes, "edTotal", 110);
    edTotal->setReadOnly(true);
    ed_PriPar = Data(gbCondicoes, "ed_PriPar");
    ed_SegPar = Data(gbCondicoes, "ed_SegPar");
    const auto rotulo = [this, l](const char* t) { l->addWidget(new QLabel(N(t), gbCondicoes)); };
    rotulo("Plano");
    l->addWidget(cb_Plano);
    rotulo("Desc/Acrés");
    l->addWidget(DBVLRDES);
    l->addWidget(dbVTAXDES);
    rotulo("%");
    l->addWidget(DBTAXDES);
    rotulo("Entrada");
    l->addWidget(DBVLRENT);
    rotulo("+");
    rotulo("Nº Parc.");
    l->addWidget(DBQTDPAR);
    rotulo("Parcela");
    l->addWidget(DBVLRPAR);
    rotulo("=");
    rotulo("Total");
    l->addWidget(edTotal);
    rotulo("1º Vencto.");
    l->addWidget(ed_PriPar);
    rotulo("2º Vencto.");
    l->addWidget(ed_SegPar);
    // `activated` is sent only when the user picks an item, so MostraPlano can refill the box
    // without choosing a plan again.
    connect(cb_Plano, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { cb_PlanoClick(i); });
    connect(DBVLRENT, &QLineEdit::editingFinished, this, [this] { DBVLRENTExit(); });
    connect(DBQTDPAR, &QLineEdit::editingFinished, this, [this] { DBQTDPARExit(); });
    connect(DBVLRPAR, &QLineEdit::editingFinished, this, [this] { DBVLRPARExit(); });
    connect(DBVLRDES, &QLineEdit::editingFinished, this, [this] { DBVLRDESExit(); });
    connect(dbVTAXDES, &QLineEdit::editingFinished, this, [this] { dbVTAXDESExit(); });
    // The first due date has two handlers: each change goes to the data module at once and may
    // move the second date, while the check that can refuse the date waits until the box is left.
    connect(ed_PriPar, &QDateEdit::dateChanged, this, [this] { ed_PriParChange(); });
    connect(ed_PriPar, &QDateEdit::editingFinished, this, [this] { ed_PriParExit(); });
    connect(ed_SegPar, &QDateEdit::editingFinished, this, [this] { ed_SegParExit(); });
}

void TfrmRenegocia::CriaGrades()
{
    auto* sp = new QSplitter(Qt::Horizontal, this);
    sp->setObjectName(N("spPrincipal"));
    auto* original = new QGroupBox(N("Condição Original"), sp);
    auto* lo = new QVBoxLayout(original);
    grdVendas = Grade(original, "grdVendas", m_dm->qrVendas,
                      {Col("RENEG", 10, "Renegociar"), Col("CODFIL", 6, "Filial"), Col("DOCUME", 22, "Documento"),
                       Col("DATHOR", 12, "Data da Venda"), Col("VLRLIQ", 12, "Valor Líquido"),
                       Col("PERCENTUAL", 10, "Percentual %")});
    grdVendas->DefineColunaMarca(N("RENEG"));
    // Only the mark is edited: the other columns are painted as read-only.
    grdVendas->OnCalcCellColors = [](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        if (campo != QLatin1String("RENEG"))
            a.fundo = QColor(240, 240, 240);
    };
    const QString parcelas[] = {N("CODFIL"), N("DOCUME"), N("NUMPAR"), N("DATVEN"), N("VLRPAR")};
    Q_UNUSED(parcelas);
    grdRenegociacao = Grade(original, "grdRenegociacao", m_dm->qrRenegocia,
                            {Col("CODFIL", 6, "Filial"), Col("DOCUME", 22, "Documento"), Col("NUMPAR", 6, "Parcela"),
                             Col("DATVEN", 12, "Vencimento"), Col("VLRPAR", 12, "Valor ~Parcela"),
                             Col("JUROS", 12, "c/ Juros"), Col("VLRBASE", 12, "Valor ~Base"),
                             Col("OPEREC", 20, "Operação parcela")});
    grdParcelas = Grade(original, "grdParcelas", m_dm->qrParcelas,
                        {Col("CODFIL", 6, "Filial"), Col("DOCUME", 22, "Documento"), Col("NUMPAR", 6, "Parcela"),
                         Col("DATVEN", 12, "Vencimento"), Col("VLRPAR", 12, "Valor ~Parcela"), Col("JUROS", 12, "c/ Juros"),
                         Col("OPEREC", 20, "Operação parcela")});
    grdItens = Grade(original, "grdItens", m_dm->qrItens,
                     {Col("CODFIL", 6, "Filial"), Col("DOCUME", 22, "Documento"), Col("QTDMOV", 8, "Qtd"),
                      Col("NOMPRO", 30, "Produto"), Col("VLRMOV", 12, "Valor ~Item")});
    // The sales grid is read-only too; its RENEG box was declared apart, through
    // DefineColunaMarca.
    for (TZGrade* g : {grdRenegociacao, grdParcelas, grdItens, grdVendas})
        g->ReadOnly = true;
    grdRenegociacao->DefineRodape(N("VLRPAR"), rfSoma);
    grdRenegociacao->DefineRodape(N("JUROS"), rfSoma);
    grdRenegociacao->DefineRodape(N("VLRBASE"), rfSoma);
    grdParcelas->DefineRodape(N("VLRPAR"), rfSoma);
    grdParcelas->DefineRodape(N("JUROS"), rfSoma);
    pcRenegociacao = new QTabWidget(original);
    pcRenegociacao->setObjectName(N("pcRenegociacao"));
    pcRenegociacao->addTab(grdRenegociacao, N("&3 - A Renegociar"));
    pcRenegociacao->addTab(grdParcelas, N("&4 - Dívidas"));
    pcRenegociacao->addTab(grdItens, N("&5 - Itens"));
    auto* rotuloVendas = new QLabel(N("&1 - Vendas"), original);
    rotuloVendas->setBuddy(grdVendas);
    lo->addWidget(rotuloVendas);
    lo->addWidget(grdVendas, 1);
    lo->addWidget(pcRenegociacao, 2);
    // The "Renegociar" box: a change of the mark runs the marking.
    TZQuery* vendas = m_dm->qrVendas;
    // The signal comes from the data set, so it also reports marks set by the code; m_marcando
    // leaves out those written while MarcaVenda runs. Old and new values are compared as marked or
    // not marked, so a change from empty to "F" does not count as an unmarking.
    connect(vendas, &TZQuery::ValorAlterado, this, [this, vendas](int linha, int coluna, const QVariant& anterior) {
        if (m_marcando || coluna != vendas->IndiceCampo(N("RENEG")))
            return;
        const bool agora = vendas->ValorLinha(linha, coluna).toString() == QLatin1String("T");
        if (agora != (anterior.toString() == QLatin1String("T")))
            MarcaVenda(linha, agora);
    });
    // The rows of the current sale stand out in the grids of installments and items.
    for (TZGrade* g : {grdRenegociacao, grdParcelas, grdItens})
        g->OnCalcCellColors = [this](TZGrade& grade, const QString&, TZAparenciaCelula& a) {
            TZQuery* v = m_dm->qrVendas;
            TZQuery* q = grade.DataSet();
            // A row belongs to the current sale when both CODFIL and SEQUEN match. The sales query
            // is checked first, since without a current row there is nothing to compare.
            const bool daVenda = v->Active() && !v->IsEmpty()
                                 && q->FieldByName(N("CODFIL")).AsString() == v->FieldByName(N("CODFIL")).AsString()
                                 && q->FieldByName(N("SEQUEN")).AsString() == v->FieldByName(N("SEQUEN")).AsString();
            a.fundo = daVenda ? QColor(160, 160, 160) : QColor(240, 240, 240);
        };
    // Moving to another sale changes no data in the other three grids, so they are repainted here
    // for the highlight to follow.
    connect(vendas, &TZQuery::CursorMovido, this, [this] {
        for (TZGrade* g : {grdRenegociacao, grdParcelas, grdItens})
            g->viewport()->update();
    });
    connect(pcRenegociacao, &QTabWidget::currentChanged, this,
            [this](int i) { if (QWidget* w = pcRenegociacao->widget(i)) w->setFocus(); });
    auto* direita = new QWidget(sp);
    direita->setObjectName(N("pnApos"));
    auto* ld = new QVBoxLayout(direita);
    grdAposReneg = Grade(direita, "grdAposReneg", m_dm->qrApos,
                         {Col("CODFIL", 6, "Filial"), Col("DOCUME", 22, "Documento"), Col("NUMPAR", 6, "Parcela"),
                          Col("DATVEN", 12, "Vencimento", false), Col("VLRPAR", 12, "Valor ~Parcela", false)});
    grdAposReneg->DefineRodape(N("VLRPAR"), rfSoma);
    // The due date and the amount are the two columns of this grid declared editable, and the
    // lighter background shows it.
    grdAposReneg->OnCalcCellColors = [](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        a.fundo = (campo == QLatin1String("VLRPAR") || campo == QLatin1String("DATVEN")) ? QColor(255, 255, 225)
                                                                                           : QColor(240, 240, 240);
    };
    auto* rotuloApos = new QLabel(N("&2 - Situação Após a Renegociação"), direita);
    rotuloApos->setBuddy(grdAposReneg);
    ld->addWidget(rotuloApos);
    ld->addWidget(grdAposReneg, 1);
    sp->addWidget(original);
    sp->addWidget(direita);
}

void TfrmRenegocia::CriaSerie()
{
    QWidget* direita = findChild<QWidget*>(N("pnApos"));
    auto* pn = new QWidget(direita);
    auto* l = new QHBoxLayout(pn);
    cb_Codser = new QComboBox(pn);
    cb_Codser->setObjectName(N("cb_Codser"));
    cb_Codctr = new QComboBox(pn);
    cb_Codctr->setObjectName(N("cb_Codctr"));
    l->addWidget(new QLabel(N("Série"), pn));
    l->addWidget(cb_Codser);
    l->addWidget(new QLabel(N("Unidade de Negócio"), pn));
    l->addWidget(cb_Codctr, 1);
    // Position 0 puts the series row above the label and the grid that CriaGrades already placed
    // in this panel.
    static_cast<QVBoxLayout*>(direita->layout())->insertWidget(0, pn);
    // If the user picks a blank series, the suggestion is filled in again.
    connect(cb_Codser, QOverload<int>::of(&QComboBox::activated), this, [this] { SugereSerie(); });
}

void TfrmRenegocia::MontaMenu()
{
    PopupMenuPrincipal = new TRBPopupMenu(this);
    PopupMenuPrincipal->setObjectName(N("PopupMenuPrincipal"));
    PopupMenuPrincipal->RBIniVar = N("Renegocia");
    PopupMenuPrincipal->RBList = {EntradaModelosRenegocia()};
    MenuItemSalva = PopupMenuPrincipal->addAction(N("Salva"));
    MenuItemSalva->setObjectName(N("MenuItemSalva"));
    auto* imprime = new QMenu(N("Salva e Imprime"), PopupMenuPrincipal);
    // addMenu answers the action that stands for the submenu; that action carries the check mark,
    // while the entries inside do the printing.
    MenuItemSalvaImprime = PopupMenuPrincipal->addMenu(imprime);
    MenuItemSalvaImprime->setObjectName(N("MenuItemSalvaImprime"));
    MenuItemSalvaImprime->setCheckable(true);
    MenuItemSalvaImprime->setChecked(s_salvaEImprime);
    Padrao = imprime->addAction(N("Padrão"));
    Padrao->setObjectName(N("Padrao"));
    connect(MenuItemSalva, &QAction::triggered, this, [this] { btOKClick(); });
    connect(Padrao, &QAction::triggered, this, [this] { PadraoClick(); });
    // An entry from the model list passes the path of its model, while "Padrão" calls the same
    // method without one.
    PopupMenuPrincipal->OnRBEventItem = [this](QAction*) { PadraoClick(PopupMenuPrincipal->CaminhoEscolhido()); };
    btOk->setMenu(PopupMenuPrincipal);
}

void TfrmRenegocia::showEvent(QShowEvent* ev)
{
    QWidget::showEvent(ev);
    // A window can be shown more than once, for example after being hidden. The lists are loaded
    // only the first time, so later shows keep the user's choices.
    if (m_preparada)
        return;
    m_preparada = true;
    // FormShow
    try {
        // A failure while loading the lists is reported and the window stays open with what was
        // loaded until then.
        PreencheComboDominio(edParFil, 31);
        PreencheComboDominioFiltro(cb_Codser, 30, N("TITAVU = 'T'"));
        PreencheComboDominio(cb_Codctr, 38);
    } catch (const Exception& e) {
        MostraMensagem(N("Erro: ") + e.Message(), N("Erro"), 0);
    }
    // The session's branch is preferred, then the first one listed; an empty list leaves nothing
    // chosen.
    const int fil = edParFil->findData(FilialAtual);
    edParFil->setCurrentIndex(fil >= 0 ? fil : (edParFil->count() > 0 ? 0 : -1));
    SugereSerie();
    edParFil->setFocus();
}

void TfrmRenegocia::SugereSerie()
{
    // Only a blank series is replaced; one already chosen is kept. The suggestion is the highest
    // CODSER with SERATI and TITAVU equal to 'T'. MAX without grouping answers exactly one row, so
    // the field can be read even when no series qualifies. A code that is not in the box changes
    // nothing.
    if (cb_Codser->currentIndex() < 0 || cb_Codser->currentText().trimmed().isEmpty()) {
        TZQuery q;
        q.SQL().Assign({N("SELECT MAX(CODSER) AS CODSER FROM TD_SER WHERE SERATI = 'T' AND TITAVU = 'T'")});
        q.Open();
        const int i = cb_Codser->findData(q.FieldByName(N("CODSER")).AsString());
        if (i >= 0)
            cb_Codser->setCurrentIndex(i);
    }
}

// ------------------------------------------------------------------ customer and sales

void TfrmRenegocia::CarregaCliente(bool dialogo)
{
    // An item without a stored key is identified by the first three characters of its text.
    QString fil = edParFil->currentData().toString();
    if (fil.isEmpty())
        fil = edParFil->currentText().left(3);
    // The code is filled with blanks on the left up to six characters, so "123" is searched as "
    // 123". The dialog button passes no code at all.
    QString cod = dialogo ? QString() : PreencheEsquerda(ComboDlgPar->text().trimmed(), QLatin1Char(' '), 6);
    // When the search finds nobody or is given up, the customer already on the screen stays as it
    // is.
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    try {
        // The key found (the search may answer another branch) in both boxes.
        if (const int i = edParFil->findData(fil); i >= 0)
            edParFil->setCurrentIndex(i);
        ComboDlgPar->setText(cod.trimmed());
        if (!m_dm->CarregaCliente(fil, cod)) {
            // Detached before the focus moves: leaving the code box would otherwise report an edit
            // finished, load the same customer again and repeat the warning.
            m_saidaCodigoDesligada = true;
            edParFil->setFocus();
            MostraMensagem(N("O Cliente não possui parcelas para renegociar."), N("Aviso."), 1);
            LimpaRenegociacao();
            return;
        }
        DBNOMPAR->setText(m_dm->qrClientes->FieldByName(N("NOMCLI")).AsString());
        DBULTNOM->setText(m_dm->qrClientes->FieldByName(N("ULTNOM")).AsString());
        btDesfaz->setEnabled(true);
        MostraEstado();
    } catch (const Exception& e) {
        MostraMensagem(N("Erro: ") + e.Message(), N("Erro."), 2);
        LimpaRenegociacao();
    }
}

void TfrmRenegocia::MarcaVenda(int linha, bool marcada)
{
    TZQuery* v = m_dm->qrVendas;
    if (!v->Active() || linha < 0 || linha >= v->RecordCount())
        return;
    // The signal counts rows from 0 and SetRecNo from 1, so row 0 is record 1. MarcaVenda of the
    // data module takes no row, so the cursor has to be on the right sale before the call.
    v->SetRecNo(linha + 1);
    m_dm->Serie = cb_Codser->currentData().toString();
    m_marcando = true;
    // Clears m_marcando on every way out, including the early return and an exception. It lasts to
    // the end of the method, so changes to the marks made by the refreshes below are not handled
    // either.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{m_marcando};
    try {
        // False means there is no plan to offer, and the whole renegotiation is emptied. After an
        // exception the method goes on instead, so the window shows what the data module holds at
        // that point.
        if (!m_dm->MarcaVenda(marcada)) {
            MostraMensagem(N("Não existem planos configurados para renegociação."), N("Aviso."), 2);
            LimpaRenegociacao();
            return;
        }
    } catch (const Exception& e) {
        MostraMensagem(N("Erro: ") + e.Message(), N("Erro"), 0);
    }
    MostraPlano();
    MostraEstado();
}

// The plan box and the terms from the chosen plan row.
void TfrmRenegocia::MostraPlano()
{
    // Setting the first due date below sends dateChanged; with this flag ed_PriParChange ignores
    // it and the plan is not changed by its own display.
    m_ajustando = true;
    cb_Plano->clear();
    TZQuery* p = m_dm->qrPlanos;
    if (m_dm->TemPlanos()) {
        // Records count from 1 and box items from 0, so record 3 is item 2. The position is taken
        // before the box is filled and chosen afterwards, since adding the first item makes that
        // one current.
        const int atual = p->RecNo() - 1;
        const int ca = p->IndiceCampo(N("APEPGT"));
        for (int i = 0; i < p->RecordCount(); ++i)
            cb_Plano->addItem(p->ValorLinha(i, ca).toString());
        cb_Plano->setCurrentIndex(atual);
        const TPlanoRenegocia pl = m_dm->PlanoAtual();
        DBVLRENT->setText(TextoValor(pl.VLRENT));
        DBQTDPAR->setText(QString::number(pl.QTDPAR));
        DBVLRPAR->setText(TextoValor(pl.VLRPAR));
        DBVLRDES->setText(TextoValor(pl.VLRDES));
        dbVTAXDES->setText(TextoValor(pl.TAXDES));
        DBTAXDES->setText(TextoValor(pl.TAXDES));
        ed_PriPar->setDate(pl.DATPRI);
        // The second due date can be edited only while the plan has installments. A plan without a
        // valid second date leaves the previous one in the box.
        ed_SegPar->setEnabled(pl.QTDPAR > 0);
        if (pl.DATSEG.isValid())
            ed_SegPar->setDate(pl.DATSEG);
        edTotal->setText(TextoMilhar(m_dm->Total));
    }
    m_ajustando = false;
}

void TfrmRenegocia::MostraEstado()
{
    // Decides what can be done from the data alone. Terms and printing need at least one marked
    // sale and the open list of installments; saving also needs a plan and rows in the grid of the
    // situation afterwards. It has to be called after anything that changes those data sets.
    const bool marcadas = m_dm->QuantidadeMarcadas() > 0 && m_dm->qrRenegocia->Active();
    gbCondicoes->setEnabled(marcadas);
    const bool previa = marcadas && m_dm->qrApos->Active() && !m_dm->qrApos->IsEmpty() && m_dm->TemPlanos();
    btOk->setEnabled(previa);
    btImprimir->setEnabled(marcadas);
    // The base value column is shown only for a plan whose SobreOriginal is false. The field can
    // be looked up only in an open query, and the grid has to rebuild its columns to follow the
    // new visibility.
    if (TZField* f = m_dm->qrRenegocia->Active() ? m_dm->qrRenegocia->FindField(N("VLRBASE")) : nullptr) {
        f->Visible = m_dm->TemPlanos() && !m_dm->PlanoAtual().SobreOriginal();
        grdRenegociacao->AtualizaColunas();
    }
    for (TZGrade* g : {grdVendas, grdRenegociacao, grdParcelas, grdItens, grdAposReneg})
        g->viewport()->update();
}

// ------------------------------------------------------------------ terms

TDialogoRenegocia TfrmRenegocia::Dialogo()
{
    // Gives the data module the questions and warnings it may need during an edit, so it shows no
    // windows of its own. Terms outside the plan need two things: the user's yes, asked first, and
    // permission 213. A yes without the permission is answered with a message and counts as a
    // refusal.
    TDialogoRenegocia d;
    d.ConfirmaForaDoPlano = [](const QString& texto) {
        if (MostraMensagem(texto, N("Confirmação"), 3) != idYes)
            return false;
        if (TemPermissao(213))
            return true;
        MostraMensagem(MensagemSemPermissaoForaDoPlano(), N("Aviso Permissão"), 1);
        return false;
    };
    d.Avisa = [](const QString& texto, const QString& titulo) { MostraMensagem(texto, titulo, 1); };
    return d;
}

void TfrmRenegocia::cb_PlanoClick(int indice)
{
    if (m_ajustando || indice < 0)
        return;
    m_dm->EscolhePlano(indice);
    MostraPlano();
    MostraEstado();
}

// The text of a term box read as its field of the plan row reads a typed value ("," the
// decimals, "." the thousands); an empty box is 0. A text that is no number is said, the box
// shows the last accepted terms again and false is returned (nothing else happens).
bool TfrmRenegocia::LeTermo(QLineEdit* caixa, const char* campo, Currency& valor)
{
    const QString t = caixa->text().trimmed();
    try {
        if (t.isEmpty())
            valor = Currency();
        else if (QLatin1String(campo) == QLatin1String("QTDPAR")) {
            // The number of installments is read as a whole number, so "3" is accepted while "3,5"
            // raises the error that is caught below.
            bool ok = false;
            const int n = t.toInt(&ok);
            if (!ok)
                throw EConvertError(N("'%1' não é um valor inteiro válido").arg(t));
            valor = Currency(n);
        } else
            valor = CurrencyDeVariant(ValorDeTextoCampo(m_dm->qrPlanos->FieldByName(N(campo)), t));
        return true;
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), N("Erro"), 0);
        MostraPlano();
        return false;
    }
}

void TfrmRenegocia::DBVLRENTExit()
{
    Currency valor;
    // An empty total means no plan has been shown yet, so the box holds nothing to apply. LeTermo
    // comes last because it can show a message, which must not happen when there is nothing to
    // edit.
    if (m_ajustando || !m_dm->TemPlanos() || edTotal->text().isEmpty() || !LeTermo(DBVLRENT, "VLRENT", valor))
        return;
    m_dm->EditaEntrada(valor, Dialogo());
    MostraPlano();
    MostraEstado();
}

void TfrmRenegocia::DBQTDPARExit()
{
    Currency quantidade;
    if (m_ajustando || !m_dm->TemPlanos() || edTotal->text().isEmpty() || !LeTermo(DBQTDPAR, "QTDPAR", quantidade))
        return;
    // Bruto is the value multiplied by Escala; dividing gives back the whole count, which LeTermo
    // has already made sure of.
    m_dm->EditaQuantidade(int(quantidade.Bruto() / Currency::Escala), Dialogo());
    MostraPlano();
    MostraEstado();
}

void TfrmRenegocia::DBVLRPARExit()
{
    Currency valor;
    if (m_ajustando || !m_dm->TemPlanos() || edTotal->text().isEmpty() || !LeTermo(DBVLRPAR, "VLRPAR", valor))
        return;
    m_dm->EditaParcela(valor, Dialogo());
    // The plan is shown again whatever the answer, so a refused amount gives way to the accepted
    // one and the terms that depend on it are renewed.
    MostraPlano();
    MostraEstado();
}

void TfrmRenegocia::DBVLRDESExit()
{
    Currency valor;
    if (m_ajustando || !m_dm->TemPlanos() || !LeTermo(DBVLRDES, "VLRDES", valor))
        return;
    QString erro;
    // Only the Erro result brings a text to show here; the questions and warnings have already
    // gone through Dialogo.
    if (m_dm->EditaDesconto(valor, Dialogo(), erro) == TEdicaoRenegocia::Erro)
        MostraMensagem(erro, QString(), 2);
    MostraPlano();
    MostraEstado();
}

void TfrmRenegocia::dbVTAXDESExit()
{
    Currency taxa;
    if (m_ajustando || !m_dm->TemPlanos() || !LeTermo(dbVTAXDES, "TAXDES", taxa))
        return;
    QString erro;
    // Taken before MostraPlano writes the plan's rate over it.
    const QString digitada = dbVTAXDES->text();
    if (m_dm->EditaTaxa(taxa, Dialogo(), erro) == TEdicaoRenegocia::Erro)
        MostraMensagem(erro, QString(), 2);
    MostraPlano();
    // A refused rate stays as typed; the amount went back.
    dbVTAXDES->setText(digitada);
    MostraEstado();
}

void TfrmRenegocia::ed_PriParChange()
{
    if (m_ajustando || !m_dm->TemPlanos())
        return;
    // The data module may move the second due date along with the first, so that date is read back
    // and shown. No check or question is made here, because this runs at every step of a date
    // still being typed.
    m_dm->AlteraPrimeiroVencimento(ed_PriPar->date());
    m_ajustando = true;
    const TPlanoRenegocia p = m_dm->PlanoAtual();
    if (p.DATSEG.isValid())
        ed_SegPar->setDate(p.DATSEG);
    m_ajustando = false;
}

void TfrmRenegocia::ed_PriParExit()
{
    if (m_ajustando || !m_dm->TemPlanos())
        return;
    const TEdicaoRenegocia r = m_dm->SaiPrimeiroVencimento(Dialogo());
    // Recusada brings the accepted date back into the box. Any other answer but Aceita leaves the
    // typed date there for correction, and in both cases the focus returns to it.
    if (r == TEdicaoRenegocia::Recusada)
        MostraPlano();
    if (r != TEdicaoRenegocia::Aceita) {
        ed_PriPar->setFocus();
        return;
    }
    MostraEstado();
}

void TfrmRenegocia::ed_SegParExit()
{
    if (m_ajustando || !m_dm->TemPlanos())
        return;
    m_dm->AlteraSegundoVencimento(ed_SegPar->date());
    MostraEstado();
}

// ------------------------------------------------------------------ toolbar

void TfrmRenegocia::btOKClick()
{
    // The exit handler of the box being edited runs first.
    if (QWidget* f = QApplication::focusWidget(); f && isAncestorOf(f))
        f->clearFocus();
    // The series and the unit are passed on just before the check, since they may have been
    // changed after the last sale was marked. A series box showing only blanks counts as no
    // series, whatever key its item has.
    m_dm->Serie = cb_Codser->currentData().toString();
    m_dm->Unidade = cb_Codctr->currentIndex() >= 0 ? cb_Codctr->currentData().toString() : QString();
    if (cb_Codser->currentText().trimmed().isEmpty())
        m_dm->Serie.clear();
    // An empty answer means everything is in order. Otherwise the text says what is missing, and
    // nothing has been saved or emptied.
    const QString checagem = m_dm->Checa();
    if (!checagem.isEmpty()) {
        MostraMensagem(checagem, N("Aviso"), 1);
        return;
    }
    // Local copies, so that what is printed follows the choices in force when the saving began.
    const bool imprime = s_salvaEImprime;
    const QString modelo = m_caminhoModelo;
    grdVendas->setUpdatesEnabled(false);
    m_dm->GravaRenegociacao(m_somenteImprime, imprime, [this, modelo] {
        // The report sees only the marked sales. The filter is lifted right after it, and the grid
        // does not repaint meanwhile, so the user never sees the shortened list.
        m_dm->qrVendas->OnFilterRecord = [](TZQuery& q) { return q.FieldByName(N("RENEG")).AsString() == QLatin1String("T"); };
        m_dm->qrVendas->SetFiltered(true);
        ImprimeRenegociacao(this, m_dm, modelo);
        m_dm->qrVendas->SetFiltered(false);
    });
    grdVendas->setUpdatesEnabled(true);
    // After saving, the window starts over. After printing only, the customer, the marks and the
    // terms stay for further work.
    if (!m_somenteImprime)
        LimpaRenegociacao();
    else
        MostraEstado();
}

void TfrmRenegocia::btImprimirClick()
{
    // Printing takes the path of the OK button, with the same checks. The flag is cleared
    // afterwards, also when the check refused, so that the next OK saves.
    m_somenteImprime = true;
    btOKClick();
    m_somenteImprime = false;
}

void TfrmRenegocia::PadraoClick(const QString& caminhoModelo)
{
    // Choosing a model also makes saving with printing the choice for the next OK, here and in
    // windows opened later. The path of the model is kept in this window only.
    s_salvaEImprime = true;
    MenuItemSalvaImprime->setChecked(true);
    btOk->setIcon(FiguraForms(33, 16));
    m_caminhoModelo = caminhoModelo;
    btOKClick();
}

void TfrmRenegocia::btDesfazClick()
{
    // The question comes only when there is something to lose; any answer but yes keeps everything
    // as it is.
    if (m_dm->TemAlteracoesPendentes()
        && MostraMensagem(N("Foram inseridos dados. Deseja abandonar as alterações?"), N("Abandono de Alteração"), 3)
               != idYes)
        return;
    LimpaRenegociacao();
}

void TfrmRenegocia::LimpaRenegociacao()
{
    m_dm->Limpa();
    // The code box is not emptied, so the last code stays there to be loaded again. This method
    // also runs when the data module asks for it through Reinicia.
    m_ajustando = true;
    edTotal->clear();
    cb_Plano->clear();
    DBNOMPAR->clear();
    DBULTNOM->clear();
    m_ajustando = false;
    btOk->setEnabled(false);
    btImprimir->setEnabled(false);
    btDesfaz->setEnabled(false);
    gbCondicoes->setEnabled(false);
    edParFil->setFocus();
}

void TfrmRenegocia::keyPressEvent(QKeyEvent* ev)
{
    // F12 and F11 follow the state of their buttons and are used up even when these are disabled.
    // Esc works in two steps: with a customer loaded it undoes, and in the empty window it closes.
    // Enter goes to the next control, except in a grid, where the key is left to the usual
    // handling.
    switch (ev->key()) {
    case Qt::Key_F12:
        if (btOk->isEnabled())
            btOKClick();
        return;
    case Qt::Key_F11:
        if (btImprimir->isEnabled())
            btImprimirClick();
        return;
    case Qt::Key_Escape:
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else
            close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!qobject_cast<TZGrade*>(QApplication::focusWidget())) {
            focusNextChild();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(ev);
}

void TfrmRenegocia::closeEvent(QCloseEvent* ev)
{
    // No customer load while closing (nor from the question below taking the focus).
    const bool codigoComFoco = ComboDlgPar->hasFocus();
    // The question box takes the focus away from the code box, which would report an edit finished
    // and load a customer into a closing window. If the user decides to stay, the exit is attached
    // again.
    if (codigoComFoco)
        m_saidaCodigoDesligada = true;
    if (m_dm->TemAlteracoesPendentes()
        && MostraMensagem(N("Foram inseridos dados. Deseja abandonar as alterações?"), N("Abandono de Alteração"), 3)
               != idYes) {
        if (codigoComFoco)
            m_saidaCodigoDesligada = false;
        ev->ignore();
        return;
    }
    // Only the data is emptied; LimpaRenegociacao would also move the focus in a window that is
    // going away.
    m_dm->Limpa();
    ev->accept();
}
