/*
 * Runs a two-state screen: either the criteria can be changed or the results can be read, and
 * HabilitaPesquisa switches between them. Choosing a customer opens qr_Cliente in the data module;
 * btPesquisarClick then gathers the criteria into a TFiltroDebitos, has the module run Pesquisa
 * and copies its Totais to the labels. The grids are tied to the module's queries once, in
 * MontaTela, so a search refills them without further work here. btDesfazClick closes the results
 * and frees the criteria again.
 */
#include "ZVFDEBIT.h"

#include "ZVCGrade.h"
#include "ZVDDEBIT.h"
#include "ZVDDOMIN.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUTeclasJanela.h"
#include "zvcFiltroData.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmDebitos", [](QWidget* pai) -> QWidget* { return new TfrmDebitos(pai); });

namespace {
QString U(const char* t) { return QString::fromUtf8(t); }
constexpr int IndiceDominioFiliais = 31;
// The mask keeps at least one digit before the decimal mark and two after it, so a zero total
// still shows as a number.
QString Valor(const Currency& c) { return FormatFloat(QStringLiteral("#,##0.00"), c.ParaReal()); }

// Makes a grid that only displays. Each column comes as field, width and title parted by tabs, and
// the loop appends T as a fourth part: PLACAS, 8, Placa becomes PLACAS, 8, Placa, T. A footer sum
// is defined only when a field is named, so the detail grids go without one.
TZGrade* Grade(QWidget* pai, const char* nome, TZQuery* q, const QStringList& colunas, const QString& soma = QString())
{
    auto* g = new TZGrade(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->ReadOnly = true;
    g->AllowInsert = false;
    g->AllowDelete = false;
    QStringList linhas;
    for (const QString& c : colunas)
        linhas << c + QStringLiteral("\tT");
    g->SetSelected(linhas);
    g->SetDataSet(q);
    if (!soma.isEmpty())
        g->DefineRodape(soma, rfSoma);
    return g;
}
} // namespace

// A module given by the caller is used as it is; otherwise CriaDmDebitos supplies it. It must be
// set before MontaTela, which ties the grids and a signal to its queries.
TfrmDebitos::TfrmDebitos(QWidget* pai, TdmDebitos* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmDebitos())
{
    setObjectName(QStringLiteral("frmDebitos"));
    setWindowTitle(U("Resumo de Débitos"));
    MontaTela();
}

TfrmDebitos::~TfrmDebitos() = default;

// Builds the criteria, then the result pages, then the connections. The connections and the key
// preview come last because they need the controls to exist already.
void TfrmDebitos::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    pnCriterios = new QWidget(this);
    auto* g = new QGridLayout(pnCriterios);
    cbCliFil = new QComboBox(pnCriterios);
    cbCliFil->setObjectName(QStringLiteral("cbCliFil"));
    ComboDlgCli = new QLineEdit(pnCriterios);
    ComboDlgCli->setObjectName(QStringLiteral("ComboDlgCli"));
    // The same six characters to which ComboDlgCliExit pads the code.
    ComboDlgCli->setMaxLength(6);
    ComboDlgCliBotao = new QToolButton(pnCriterios);
    ComboDlgCliBotao->setObjectName(QStringLiteral("ComboDlgCliBotao"));
    ComboDlgCliBotao->setText(QStringLiteral("..."));
    edNomCli = new QLineEdit(pnCriterios);
    edNomCli->setObjectName(QStringLiteral("edNomCli"));
    edNomCli->setReadOnly(true);
    ckIgnorar = new QCheckBox(U("Ignorar débitos de outras filiais deste cliente"), pnCriterios);
    ckIgnorar->setObjectName(QStringLiteral("ckIgnorar"));
    g->addWidget(new QLabel(QStringLiteral("Cliente:"), pnCriterios), 0, 0);
    g->addWidget(cbCliFil, 0, 1);
    g->addWidget(ComboDlgCli, 0, 2);
    g->addWidget(ComboDlgCliBotao, 0, 3);
    g->addWidget(edNomCli, 0, 4);
    g->addWidget(ckIgnorar, 1, 1, 1, 4);
    fdAVista = new TzvFiltroData(pnCriterios);
    fdAVista->setObjectName(QStringLiteral("fdAVista"));
    // A caption and the column its dates apply to. The paid invoices below get two such rows, for
    // issue and due date, and each filter later fills its own list of conditions.
    fdAVista->AdicionaLinha(QStringLiteral("Data"), QStringLiteral("DATHOR"));
    fdAVista->setMaximumHeight(70);
    fdFatPagos = new TzvFiltroData(pnCriterios);
    fdFatPagos->setObjectName(QStringLiteral("fdFatPagos"));
    fdFatPagos->AdicionaLinha(U("Emissão"), QStringLiteral("DATHOR"));
    fdFatPagos->AdicionaLinha(QStringLiteral("Vencimento"), QStringLiteral("DATVEN"));
    fdFatPagos->setMaximumHeight(90);
    g->addWidget(new QLabel(QStringLiteral("A Vista"), pnCriterios), 2, 0);
    g->addWidget(fdAVista, 2, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Faturados Pagos"), pnCriterios), 2, 3);
    g->addWidget(fdFatPagos, 2, 4);
    cbOrdem = new QComboBox(pnCriterios);
    cbOrdem->setObjectName(QStringLiteral("cbOrdem"));
    // The position is what the search receives in f.ordem: 0 for Data, 1 for Tipo. Reordering the
    // items would change the meaning of the choice.
    cbOrdem->addItems({QStringLiteral("Data"), QStringLiteral("Tipo")});
    g->addWidget(new QLabel(U("Ordenação"), pnCriterios), 3, 0);
    g->addWidget(cbOrdem, 3, 1);
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), pnCriterios);
    btPesquisar->setObjectName(QStringLiteral("btPesquisar"));
    btDesfaz = new QPushButton(QStringLiteral("&Desfaz"), pnCriterios);
    btDesfaz->setObjectName(QStringLiteral("btDesfaz"));
    g->addWidget(btPesquisar, 3, 2);
    g->addWidget(btDesfaz, 3, 3);
    raiz->addWidget(pnCriterios);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    raiz->addWidget(PageControl, 1);
    const QStringList fatura{QStringLiteral("DOCUME\t14\tDocumento"), U("DATHOR\t12\tEmissão"), QStringLiteral("DATVEN\t12\tVencimento"),
                             QStringLiteral("VLRFAT\t12\tValor~Fatura"), QStringLiteral("VLRLAN\t12\tValor~Parcela"),
                             QStringLiteral("TIPO\t14\tTipo"), QStringLiteral("MEIOPG\t14\tMeio de~Pagamento"),
                             U("APEUSU\t10\tUsuário"), QStringLiteral("NUMDOC\t16\tCPF/CNPJ"), U("COMPLE\t20\tObservações")};
    const QStringList debitos{QStringLiteral("DATOPE\t16\tData e Hora"), QStringLiteral("PLACAS\t8\tPlaca"),
                              QStringLiteral("NOMMOT\t15\tMotorista"), QStringLiteral("QTDLIT\t8\tLitros"),
                              U("QTD_KM\t8\tQuilômetros"), U("VLRLAN\t12\tValor~Débito"), QStringLiteral("ORIGEM\t12\tOrigem"),
                              QStringLiteral("DESTIN\t12\tDestino"), QStringLiteral("NOMFIL\t12\tFilial"), QStringLiteral("CUPFIS\t8\tCupom"),
                              QStringLiteral("TIPDEB\t12\tTipo")};
    // Builds one page with the invoices above and the debits of an invoice below. The grid
    // pointers are taken by reference, so the members passed in are set here. The splitter is made
    // without a parent because addTab gives it to PageControl.
    const auto dupla = [&](const QString& titulo, TZGrade*& cima, TZGrade*& baixo, const char* nc, const char* nb, TZQuery* qc,
                           TZQuery* qb, const QStringList& colunas, const QString& soma) {
        auto* s = new QSplitter(Qt::Vertical);
        cima = Grade(s, nc, qc, colunas, soma);
        baixo = Grade(s, nb, qb, debitos);
        s->addWidget(cima);
        s->addWidget(baixo);
        PageControl->addTab(s, titulo);
    };
    dupla(QStringLiteral("&Faturados (Abertos)"), grdFatAberto, grdDetFatAberto, "grdFatAberto", "grdDetFatAberto", m_dm->qr_FatAberto,
          m_dm->qr_DetFatAbertos, fatura, QStringLiteral("VLRLAN"));
    QStringList pagas = fatura;
    // Position 3 falls right after DOCUME, DATHOR and DATVEN, so the paid amount stands before the
    // invoice value. This page also sums VLRPGT, where the open invoices sum VLRLAN.
    pagas.insert(3, QStringLiteral("VLRPGT\t12\tValor Pago"));
    dupla(QStringLiteral("Faturados (&Pagos)"), grdFatPago, grdDetFatPago, "grdFatPago", "grdDetFatPago", m_dm->qr_FatPago,
          m_dm->qr_DetFatPago, pagas, QStringLiteral("VLRPGT"));
    auto* tsNaoFat = new QWidget;
    auto* ln = new QVBoxLayout(tsNaoFat);
    // The first ten columns end at CUPFIS, which leaves out TIPDEB; it is added again below so
    // that it comes last, after the notes and the document. A column inserted among those ten in
    // debitos would push CUPFIS out of this page.
    QStringList naoFat = debitos.mid(0, 10);
    naoFat << U("COMPLE\t20\tObservações") << QStringLiteral("NUMDOC\t16\tCPF/CNPJ") << QStringLiteral("TIPDEB\t12\tTipo");
    grdNaoFat = Grade(tsNaoFat, "grdNaoFat", m_dm->qr_NaoFat, naoFat, QStringLiteral("VLRLAN"));
    ln->addWidget(grdNaoFat, 1);
    lbPrxFat = new QLabel(tsNaoFat);
    lbPrxFat->setObjectName(QStringLiteral("lbPrxFat"));
    auto* lpf = new QHBoxLayout;
    lpf->addWidget(new QLabel(U("Próximo Faturamento:"), tsNaoFat));
    lpf->addWidget(lbPrxFat, 1);
    ln->addLayout(lpf);
    PageControl->addTab(tsNaoFat, U("&Não Faturados"));
    pcVendas = new QTabWidget;
    pcVendas->setObjectName(QStringLiteral("pcVendas"));
    const QStringList vendas{QStringLiteral("DATHOR\t16\tData e Hora"), QStringLiteral("PLACAS\t8\tPlaca"), QStringLiteral("QTDLIT\t8\tLitros"),
                             QStringLiteral("VLRLAN\t12\tValor"), U("QTD_KM\t8\tQuilômetros"), QStringLiteral("CUPFIS\t12\tDocumento"),
                             QStringLiteral("STATUS\t10\tStatus"), QStringLiteral("NOMFIL\t12\tFilial"),
                             QStringLiteral("MEIOPG\t14\tMeio de Pagamento")};
    grdAVistaA = Grade(pcVendas, "grdAVistaA", m_dm->qr_AVista_A, vendas, QStringLiteral("VLRLAN"));
    grdAVistaQ = Grade(pcVendas, "grdAVistaQ", m_dm->qr_AVista_Q, vendas, QStringLiteral("VLRLAN"));
    grdAVistaC = Grade(pcVendas, "grdAVistaC", m_dm->qr_AVista_C, vendas, QStringLiteral("VLRLAN"));
    pcVendas->addTab(grdAVistaA, QStringLiteral("Abertas"));
    pcVendas->addTab(grdAVistaQ, QStringLiteral("Quitadas"));
    pcVendas->addTab(grdAVistaC, QStringLiteral("Canceladas"));
    PageControl->addTab(pcVendas, QStringLiteral("&Vendas"));
    grdCheques = Grade(nullptr, "grdCheques", m_dm->qr_cheques,
                       {U("FLGEST\t14\tSituação"), QStringLiteral("CHEQUE\t24\tCheque Agen.Banco.Conta.Cheque"),
                        QStringLiteral("NUMDOC\t16\tCPF/CNPJ"), QStringLiteral("DATVEN\t12\tVencimento"),
                        QStringLiteral("VLRCHE\t12\tValor~Cheque"), QStringLiteral("PORTAD\t14\tPortador"),
                        QStringLiteral("DATOPE\t12\tData~de Depósito"), U("NUMDEP\t10\tNº Depósito"), QStringLiteral("ALINEA\t6\tAlinea"),
                        QStringLiteral("FILIAL\t12\tFilial"), QStringLiteral("NUMECF\t5\tECF"), U("PAGAME\t12\tData Cobrança")},
                       QStringLiteral("VLRCHE"));
    // The colour depends on the cheque's situation and not on the column, so the cells of one row
    // look alike. FLGEST is trimmed before the comparison because trailing blanks would make it
    // fail; any other situation gets light grey.
    grdCheques->OnCalcCellColors = [this](TZGrade&, const QString&, TZAparenciaCelula& a) {
        const bool devolvido = m_dm->qr_cheques->FieldByName(QStringLiteral("FLGEST")).AsString().trimmed() == QLatin1String("Devolvido");
        a.fundo = devolvido ? QColor(Qt::red) : QColor(Qt::lightGray);
    };
    PageControl->addTab(grdCheques, QStringLiteral("Cheques Pendentes"));
    grdLimite = Grade(nullptr, "grdLimite", m_dm->qr_Limite,
                      {QStringLiteral("NOMCLI\t20\tCliente"), QStringLiteral("NUMDOC\t16\tCPF/CNPJ"), QStringLiteral("DESCCC\t14\tTipo"),
                       QStringLiteral("LIMCCC\t12\tLimite"), QStringLiteral("VSALDO\t12\tSaldo a Faturar"),
                       QStringLiteral("PLANO\t12\tPlano Fat."), QStringLiteral("PROFAT\t12\tProx. Faturam."),
                       QStringLiteral("PORTAD\t12\tPortador"), U("CARENC\t8\tCarência"), QStringLiteral("DESCON\t8\tDesconto"),
                       QStringLiteral("OBSERV\t20\tObs.")},
                      QStringLiteral("VSALDO"));
    PageControl->addTab(grdLimite, QStringLiteral("Limite por C/C"));
    auto* tsTotal = new QWidget;
    auto* lt = new QFormLayout(tsTotal);
    // Adds a caption and amount row to the form and returns the label, which btPesquisarClick
    // fills later. Until the first search it shows 0,00.
    const auto rotulo = [&](const char* nome, const QString& legenda) {
        auto* l = new QLabel(QStringLiteral("0,00"), tsTotal);
        l->setObjectName(QString::fromLatin1(nome));
        l->setAlignment(Qt::AlignRight);
        lt->addRow(legenda, l);
        return l;
    };
    lbFatAbertos = rotulo("lbFatAbertos", QStringLiteral("Faturados Abertos:"));
    lbNaoFaturados = rotulo("lbNaoFaturados", U("Não Faturados:"));
    lbChequesDevolvidos = rotulo("lbChequesDevolvidos", QStringLiteral("Cheques Devolvidos:"));
    lbChequesPendentes = rotulo("lbChequesPendentes", QStringLiteral("Cheques Pendentes:"));
    lbVendasAbertas = rotulo("lbVendasAbertas", QStringLiteral("Vendas Abertas:"));
    lbTotal = rotulo("lbTotal", QStringLiteral("Total:"));
    PageControl->addTab(tsTotal, U("Total da Dívida"));

    connect(ComboDlgCli, &QLineEdit::editingFinished, this, [this] { ComboDlgCliExit(); });
    connect(ComboDlgCliBotao, &QToolButton::clicked, this, [this] { ComboDlgCliCustomDlg(); });
    // The activated signal comes from a choice by the user, not from setCurrentIndex. The branch
    // set by showEvent or SelecionaCliente therefore does not run cbCliFilChange.
    connect(cbCliFil, QOverload<int>::of(&QComboBox::activated), this, [this] { cbCliFilChange(); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btDesfaz, &QPushButton::clicked, this, [this] { btDesfazClick(); });
    // Follows the cursor of the unbilled debits: the label shows PRXFAT of the current row and
    // goes blank when the query is closed or empty.
    connect(m_dm->qr_NaoFat, &TZQuery::CursorMovido, this, [this] {
        TZQuery* q = m_dm->qr_NaoFat;
        lbPrxFat->setText(q->Active() && !q->IsEmpty() ? q->FieldByName(QStringLiteral("PRXFAT")).DisplayText() : QString());
    });
    PreviaTeclasControles(this);
    resize(1100, 700);
}

void TfrmDebitos::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The window can be shown more than once, but the branches are loaded and the starting state
    // is set only the first time. Later shows keep what is on the screen.
    if (m_mostrado)
        return;
    m_mostrado = true;
    PreencheComboDominio(cbCliFil, IndiceDominioFiliais);
    // When the current branch is not in the list, findData gives -1 and the combo starts with
    // nothing chosen.
    cbCliFil->setCurrentIndex(cbCliFil->findData(FilialAtual));
    HabilitaPesquisa(false);
}

// Runs when the field loses the focus or Enter is accepted in it. The code is filled with blanks
// on the left up to six places, so 123 becomes three blanks and 123, and is written back before
// the lookup.
void TfrmDebitos::ComboDlgCliExit()
{
    const QString codigo = PreencheEsquerda(ComboDlgCli->text(), QLatin1Char(' '), 6);
    ComboDlgCli->setText(codigo);
    SelecionaCliente(cbCliFil->currentData().toString(), codigo);
}

// Empty branch and code give the lookup nothing to start from, unlike the typed route above.
void TfrmDebitos::ComboDlgCliCustomDlg() { SelecionaCliente(QString(), QString()); }

void TfrmDebitos::SelecionaCliente(const QString& filial, const QString& codigo)
{
    // Copies, because the lookup hands back the partner it found through these same variables.
    QString fil = filial, cod = codigo;
    // Without a partner the query is closed as well as the name cleared; an open qr_Cliente would
    // let a search run for the previous customer.
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod)) {
        m_dm->qr_Cliente->Close();
        edNomCli->clear();
        return;
    }
    cbCliFil->setCurrentIndex(cbCliFil->findData(fil));
    ComboDlgCli->setText(cod);
    ComboDlgCli->setModified(false);
    if (m_dm->AbreCliente(fil, cod))
        edNomCli->setText(m_dm->qr_Cliente->FieldByName(QStringLiteral("NOMCLI")).AsString());
}

// A customer belongs to a branch and a code together, so changing the branch drops the chosen one.
// The code stays typed, but btPesquisarClick refuses to search until the customer is selected
// again.
void TfrmDebitos::cbCliFilChange()
{
    m_dm->qr_Cliente->Close();
    edNomCli->clear();
}

void TfrmDebitos::btPesquisarClick()
{
    if (!btPesquisar->isEnabled())
        return;
    // An open qr_Cliente is the sign that a customer was chosen; the text in the fields is not
    // consulted.
    if (!m_dm->qr_Cliente->Active()) {
        MostraMensagem(QStringLiteral("Selecione o cliente."), QStringLiteral("Erro"), 1);
        return;
    }
    TFiltroDebitos f;
    // Both filters are read before the module is asked for anything, so an exception over the
    // dates shows its message and leaves the criteria open for correction.
    try {
        fdAVista->MontaCondicoes(f.datasAVista);
        fdFatPagos->MontaCondicoes(f.datasFaturadosPagos);
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    f.cliente = m_dm->Cliente(ckIgnorar->isChecked());
    // With nothing selected the index is -1, which becomes 0, the order by date.
    f.ordem = qMax(0, cbOrdem->currentIndex());
    m_dm->Pesquisa(f);
    // Totais receives no filter, so it has to follow the Pesquisa that used f.
    const TTotalDivida t = m_dm->Totais();
    lbFatAbertos->setText(Valor(t.faturadosAbertos));
    lbNaoFaturados->setText(Valor(t.naoFaturados));
    lbChequesDevolvidos->setText(Valor(t.chequesDevolvidos));
    lbChequesPendentes->setText(Valor(t.chequesPendentes));
    lbVendasAbertas->setText(Valor(t.vendasAbertas));
    lbTotal->setText(Valor(t.Total()));
    HabilitaPesquisa(true);
}

// Also the way to a new search. The code, name, dates and order on the screen are not touched, so
// they can serve again.
void TfrmDebitos::btDesfazClick()
{
    m_dm->FechaConsultas();
    HabilitaPesquisa(false);
}

// The criteria and the results are enabled in opposition: with true the fields lock and btDesfaz
// and the pages open, with false the reverse. This keeps the criteria on the screen equal to those
// that produced the list.
void TfrmDebitos::HabilitaPesquisa(bool resultados)
{
    for (QWidget* w : std::initializer_list<QWidget*>{fdAVista, fdFatPagos, btPesquisar, cbCliFil, ComboDlgCli, ComboDlgCliBotao, ckIgnorar, cbOrdem})
        w->setEnabled(!resultados);
    btDesfaz->setEnabled(resultados);
    PageControl->setEnabled(resultados);
}

// F4 counts as handled even while the search button is disabled, so no control receives it. Enter
// moves to the next control, except inside a grid, which keeps the key for itself. Esc closes the
// window in either state.
bool TfrmDebitos::FormKeyDown(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            btPesquisarClick();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (qobject_cast<TZGrade*>(focusWidget()))
            return false;
        focusNextChild();
        return true;
    default:
        return false;
    }
}

// Keys pressed in a control pass here first, and one that FormKeyDown handles does not reach that
// control. The rest takes the normal path.
bool TfrmDebitos::eventFilter(QObject* o, QEvent* e)
{
    return TeclaPreviaTratada(e, [this](QKeyEvent* k) { return FormKeyDown(k); }) || QWidget::eventFilter(o, e);
}

void TfrmDebitos::keyPressEvent(QKeyEvent* e)
{
    if (!FormKeyDown(e))
        QWidget::keyPressEvent(e);
}

// The customer query is closed on its own, since btDesfazClick also calls FechaConsultas and is
// meant to return to the criteria.
void TfrmDebitos::closeEvent(QCloseEvent* e)
{
    m_dm->FechaConsultas();
    m_dm->qr_Cliente->Close();
    QWidget::closeEvent(e);
}
