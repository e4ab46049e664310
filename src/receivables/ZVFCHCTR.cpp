// The received-cheques window: its controls, its two modes and the panels' switching. The
// search, the confirmation and the grid's commands are in ZVFCHCTRAcoes.cpp.
#include "ZVFCHCTR.h"

#include "ZVCGrade.h"
#include "ZVDCHCTR.h"
#include "ZVDCHCTRRegras.h"
#include "ZVDDOMIN.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Builds the cheque window and moves it between selection mode, where the search panel is usable,
// and grid mode, where the result side is. The constructor creates the controls and binds the
// grids to the datasets of m_dm, so the data module has to exist first; lists and dates wait for
// the first show. Three methods share the mode switch: HabilitaPainelCheques handles whole panels,
// ModoGrade the buttons and result grids, and AjustaCores the field colours and the fields
// governed by check boxes. Encerra combines them to return to selection mode. The window is also
// registered under "frmDepChe" during static initialisation, with a factory that allocates it on
// the heap.
static TRegistraJanela s_registro("frmDepChe", [](QWidget* pai) -> QWidget* { return new TfrmDepChe(pai); });

// One callback shared by every instance of the window. It starts empty, and calling an empty
// std::function throws, so test it before use.
std::function<QString(const QString&)> TfrmDepChe::EscolheArquivo;

namespace {

// These numbers pick the domain that PreencheListas loads into each list. A wrong one still
// compiles and fills the combo with other data.
constexpr int DominioFiliais = 31;
constexpr int DominioSeries = 30;
constexpr int DominioUsuarios = 39;
constexpr int DominioPortadores = 20;
constexpr int DominioTiposConta = 73;

// Returns the same pointer with its own type, so creation and naming fit in one expression. The
// name matters at run time: HabilitaPainelCheques skips widgets without one and remembers the
// others by it.
template <class W>
W* Nomeia(W* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

QCheckBox* Marca(QWidget* pai, const char* nome, const QString& texto) { return Nomeia(new QCheckBox(texto, pai), nome); }

// A size of 0 means that no limit is set here. The test is needed because setMaxLength(0) would
// stop the user from typing anything.
QLineEdit* Caixa(QWidget* pai, const char* nome, int tamanho = 0)
{
    auto* e = Nomeia(new QLineEdit(pai), nome);
    if (tamanho > 0)
        e->setMaxLength(tamanho);
    return e;
}

QComboBox* Lista(QWidget* pai, const char* nome) { return Nomeia(new QComboBox(pai), nome); }

// Builds a date editor that starts blank. The minimum date stands for "no date", so code that
// reads the editor must not take that value for a date the user chose.
QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* d = Nomeia(new QDateEdit(pai), nome);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Qt shows this text in place of the date while the editor holds its minimum. It has to be a
    // space, because an empty text turns the feature off.
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDate(d->minimumDate());
    PermiteDataEmBranco(d);
    return d;
}

QToolButton* Ferramenta(QWidget* pai, const char* nome, const QString& texto, const QString& dica = QString())
{
    auto* b = Nomeia(new QToolButton(pai), nome);
    b->setText(texto);
    b->setToolTip(dica);
    return b;
}

} // namespace

// Uses the data module it is given, or asks CriaDmDepChe for one when dm is null. MontaGrades
// reads the datasets through m_dm, so the initialiser has to run before MontaTela.
TfrmDepChe::TfrmDepChe(QWidget* pai, TdmDepChe* dm)
    : QWidget(pai)
    , m_dm(dm ? dm : CriaDmDepChe())
{
    setObjectName(QStringLiteral("frmDepChe"));
    setWindowTitle(QStringLiteral("Cheques Recebidos"));
    // Closing the window deletes it, so it must be created with new, as the registered factory
    // does, and no pointer to it may be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
    // Created in selection mode, the result side off.
    HabilitaPainelCheques(pnlGrid, false, 1);
    ModoGrade(false);
}

// Detaches the progress callback before closing the search, so that nothing the data module does
// from here on can call into a window that is being destroyed. The module itself is not deleted
// here.
TfrmDepChe::~TfrmDepChe()
{
    m_dm->AoProgredir = nullptr;
    m_dm->FechaPesquisa();
}

// ------------------------------------------------------------------ layout

void TfrmDepChe::MontaTela()
{
    auto* raiz = new QHBoxLayout(this);
    pnlSelecao = Nomeia(new QGroupBox(QStringLiteral("Condições de Busca"), this), "pnlSelecao");
    auto* ls = new QVBoxLayout(pnlSelecao);
    pcSelecao = Nomeia(new QTabWidget(pnlSelecao), "pcSelecao");
    pcSelecao->addTab(MontaAnalitica(), QStringLiteral("Analítica"));
    pcSelecao->addTab(MontaSintetica(), QStringLiteral("Sintética"));
    pcSelecao->addTab(MontaVendas(), QStringLiteral("Vendas"));
    pcSelecao->addTab(MontaFornecedor(), QStringLiteral("Fornecedor"));
    ls->addWidget(pcSelecao);
    // MontaOutros and the four tab pages return widgets without a parent. Adding them to the
    // layout or the tab control gives them one, which then owns and deletes them.
    ls->addWidget(MontaOutros());
    ls->addStretch(1);
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(pnlSelecao, 1);
    // The buttons sit beside pnlSelecao and not inside it, so disabling that panel leaves Cancel
    // and OK to ModoGrade alone.
    esquerda->addWidget(MontaBotoes());
    raiz->addLayout(esquerda);
    raiz->addWidget(MontaResultado(), 1);
    // Needs the grids that MontaResultado has just created. Both this call and LigaEventos must
    // stay after all the Monta calls above, since the control members are not set before then.
    MontaGrades();
    LigaEventos();
    resize(1200, 700);
}

QWidget* TfrmDepChe::MontaAnalitica()
{
    auto* w = new QWidget;
    auto* g = new QGroupBox(QStringLiteral("Cheques:"), w);
    auto* l = new QGridLayout(g);
    ckNroDep = Marca(g, "ckNroDep", QStringLiteral("Nº depósitos"));
    seNroDep = Nomeia(new QSpinBox(g), "seNroDep");
    seNroDep->setRange(0, 99999);
    ckPortador = Marca(g, "ckPortador", QStringLiteral("Portador"));
    ComboPortador = Lista(g, "ComboPortador");
    l->addWidget(ckNroDep, 0, 0);
    l->addWidget(seNroDep, 0, 1);
    l->addWidget(ckPortador, 1, 0);
    l->addWidget(ComboPortador, 1, 1);
    // Holds the addresses of the member pointers, so the loop can store each new control in its
    // member. Adding a date filter here also means adding it to the table in AjustaCores, or its
    // editor will not follow its check box.
    const struct {
        QCheckBox** ck;
        QDateEdit** dt;
        const char *nomeCk, *nomeDt, *texto;
    } datas[] = {
        {&ckVencDesde, &dtVencDesde, "ckVencDesde", "dtVencDesde", "Vencimento desde"},
        {&ckVencAte, &dtVencAte, "ckVencAte", "dtVencAte", "Vencimento até"},
        {&ckDescDesde, &dtDescDesde, "ckDescDesde", "dtDescDesde", "Descontado desde"},
        {&ckDescAte, &dtDescAte, "ckDescAte", "dtDescAte", "Descontado até"},
        {&ckRecDesde, &dtRecDesde, "ckRecDesde", "dtRecDesde", "Recebido desde"},
        {&ckRecAte, &dtRecAte, "ckRecAte", "dtRecAte", "Recebido até"},
    };
    // Rows 0 and 1 are taken by the deposits and the bearer, so the six date pairs fill rows 2 to
    // 7. Only the second addWidget advances the row, which keeps a box and its editor side by
    // side.
    int linha = 2;
    for (const auto& d : datas) {
        *d.ck = Marca(g, d.nomeCk, QString::fromUtf8(d.texto));
        *d.dt = Data(g, d.nomeDt);
        l->addWidget(*d.ck, linha, 0);
        l->addWidget(*d.dt, linha++, 1);
    }
    auto* v = new QVBoxLayout(w);
    v->addWidget(g);
    v->addStretch(1);
    return w;
}

QWidget* TfrmDepChe::MontaSintetica()
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    auto* g = new QGroupBox(QStringLiteral("Cheque:"), w);
    auto* l = new QGridLayout(g);
    // The limits 3, 5, 6 and 10 equal the widths that MontaGrades gives to CODBCO, CODAGE, NUMCHE
    // and NUMCON.
    edNroBco = Caixa(g, "edNroBco", 3);
    edCodAge = Caixa(g, "edCodAge", 5);
    edNumChe = Caixa(g, "edNumChe", 6);
    edConta = Caixa(g, "edConta", 10);
    ck_ExpBradesco = Marca(g, "ck_ExpBradesco", QStringLiteral("Gerar arquivo no formato Bradesco"));
    ed_AgeFil = Caixa(g, "ed_AgeFil", 5);
    int i = 0;
    for (auto [rotulo, caixa] : {std::pair{"Banco", edNroBco}, std::pair{"Agência", edCodAge}, std::pair{"Número", edNumChe},
                                 std::pair{"Conta", edConta}}) {
        l->addWidget(new QLabel(QString::fromUtf8(rotulo), g), i, 0);
        l->addWidget(caixa, i++, 1);
    }
    // The loop leaves i at 4, so the check box spans both columns of row 4 and the branch agency
    // takes row 5.
    l->addWidget(ck_ExpBradesco, i++, 0, 1, 2);
    l->addWidget(new QLabel(QStringLiteral("Agência Filial"), g), i, 0);
    l->addWidget(ed_AgeFil, i, 1);
    v->addWidget(g);
    auto* o = new QGroupBox(QStringLiteral("Origem"), w);
    auto* lo = new QHBoxLayout(o);
    ComboFilOrigem = Lista(o, "ComboFilOrigem");
    edorigemECF = Caixa(o, "edorigemECF", 3);
    lo->addWidget(ComboFilOrigem);
    lo->addWidget(edorigemECF);
    v->addWidget(o);
    auto* u = new QGroupBox(QStringLiteral("Último usuário a alterar"), w);
    auto* lu = new QHBoxLayout(u);
    CheckBoxUsuario = Marca(u, "CheckBoxUsuario", QString());
    ComboUsuario = Lista(u, "ComboUsuario");
    lu->addWidget(CheckBoxUsuario);
    lu->addWidget(ComboUsuario, 1);
    v->addWidget(u);
    auto* p = new QGroupBox(QStringLiteral("Placas"), w);
    auto* lp = new QHBoxLayout(p);
    ckPlaca = Marca(p, "ckPlaca", QStringLiteral("Placa"));
    edPlaca = Caixa(p, "edPlaca", 7);
    lp->addWidget(ckPlaca);
    lp->addWidget(edPlaca, 1);
    v->addWidget(p);
    v->addStretch(1);
    return w;
}

QWidget* TfrmDepChe::MontaVendas()
{
    auto* w = new QWidget;
    auto* v = new QGridLayout(w);
    ckVendaDesde = Marca(w, "ckVendaDesde", QStringLiteral("Realizadas desde"));
    dtVendaDesde = Data(w, "dtVendaDesde");
    ckVendaAte = Marca(w, "ckVendaAte", QStringLiteral("Realizadas até"));
    dtVendaAte = Data(w, "dtVendaAte");
    v->addWidget(ckVendaDesde, 0, 0);
    v->addWidget(dtVendaDesde, 0, 1);
    v->addWidget(ckVendaAte, 1, 0);
    v->addWidget(dtVendaAte, 1, 1);
    auto* p = new QGroupBox(QStringLiteral("Parceiro:"), w);
    auto* lp = new QGridLayout(p);
    CheckBoxPar = Marca(p, "CheckBoxPar", QStringLiteral("Código"));
    edParFil = Lista(p, "edParFil");
    // Despite its name this is a text box, limited to 6 characters, and not a combo.
    ComboDlgPar = Caixa(p, "ComboDlgPar", 6);
    btParceiro = Ferramenta(p, "btParceiro", QStringLiteral("..."));
    DBNOMCLI = Caixa(p, "DBNOMCLI");
    DBNOMCLI->setReadOnly(true);
    ckDoc = Marca(p, "ckDoc", QStringLiteral("Documento"));
    edDoc = Caixa(p, "edDoc", 20);
    lp->addWidget(CheckBoxPar, 0, 0);
    lp->addWidget(edParFil, 0, 1);
    lp->addWidget(ComboDlgPar, 0, 2);
    lp->addWidget(btParceiro, 0, 3);
    lp->addWidget(DBNOMCLI, 1, 0, 1, 4);
    lp->addWidget(ckDoc, 2, 0);
    lp->addWidget(edDoc, 2, 1, 1, 3);
    v->addWidget(p, 2, 0, 1, 2);
    auto* d = new QGroupBox(QStringLiteral("Documento:"), w);
    auto* ld = new QGridLayout(d);
    edCODFIL = Lista(d, "edCODFIL");
    edNUMECF = Caixa(d, "edNUMECF", 3);
    ComboCODSER = Lista(d, "ComboCODSER");
    edNUMNOT = Caixa(d, "edNUMNOT", 6);
    int i = 0;
    // The first pair spells out its type with QWidget*, because the list mixes combos and text
    // boxes and the loop needs a single element type.
    for (auto [rotulo, c] : {std::pair<const char*, QWidget*>{"Filial", edCODFIL}, {"ECF", edNUMECF}, {"Série", ComboCODSER},
                             {"Número", edNUMNOT}}) {
        ld->addWidget(new QLabel(QString::fromUtf8(rotulo), d), i, 0);
        ld->addWidget(c, i++, 1);
    }
    v->addWidget(d, 3, 0, 1, 2);
    // Row 4 is empty and takes all the spare height, which keeps rows 0 to 3 together at the top.
    v->setRowStretch(4, 1);
    return w;
}

QWidget* TfrmDepChe::MontaFornecedor()
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    auto* g = new QGroupBox(QStringLiteral("Fornecedor portador do cheque:"), w);
    auto* l = new QGridLayout(g);
    ckFornecedor = Marca(g, "ckFornecedor", QStringLiteral("Código"));
    cbfilfor = Lista(g, "cbfilfor");
    cbcodfor = Caixa(g, "cbcodfor", 6);
    btFornecedor = Ferramenta(g, "btFornecedor", QStringLiteral("..."));
    dbNOMFOR = Caixa(g, "dbNOMFOR");
    dbNOMFOR->setReadOnly(true);
    l->addWidget(ckFornecedor, 0, 0);
    l->addWidget(cbfilfor, 0, 1);
    l->addWidget(cbcodfor, 0, 2);
    l->addWidget(btFornecedor, 0, 3);
    l->addWidget(dbNOMFOR, 1, 0, 1, 4);
    v->addWidget(g);
    auto* r = new QGroupBox(QStringLiteral("Resgate de cheques"), w);
    auto* lr = new QHBoxLayout(r);
    CheckCHRFOR = Marca(r, "CheckCHRFOR", QStringLiteral("Somente cheques com fornecedores"));
    lr->addWidget(CheckCHRFOR);
    v->addWidget(r);
    v->addStretch(1);
    return w;
}

QWidget* TfrmDepChe::MontaOutros()
{
    auto* g = new QGroupBox(QStringLiteral("Outros:"));
    auto* l = new QGridLayout(g);
    DBComboSituacao = Lista(g, "DBComboSituacao");
    const char* situacoes[][2] = {{"A depositar", "A"}, {"Depositado", "D"},     {"Devolvido", "V"},  {"Pré-Descontado", "P"},
                                  {"Compensado", "C"},  {"Cobrado", "B"},        {"Incobrável", "I"}, {"Custodiado", "U"},
                                  {"Cancelado", "X"},   {"Depositar/Custodiar", "G"}, {"Sustituído", "S"}, {"Reservado", "R"},
                                  {"Todos", "T"}};
    // The label is only what the user sees; the one-letter code travels as the item's data.
    // "Depositado", for instance, carries "D". Labels are read as UTF-8 because of their accents.
    for (const auto& s : situacoes)
        DBComboSituacao->addItem(QString::fromUtf8(s[0]), QString::fromLatin1(s[1]));
    DBComboSituacao->setCurrentIndex(0);
    cb_ValorCheque = Marca(g, "cb_ValorCheque", QStringLiteral("Valor do cheque"));
    ed_ValorInicial = Caixa(g, "ed_ValorInicial", 12);
    ed_ValorFinal = Caixa(g, "ed_ValorFinal", 12);
    auto* tipo = Nomeia(new QGroupBox(QStringLiteral("Tipo de Cheque"), g), "gbCheque");
    auto* lt = new QHBoxLayout(tipo);
    rbTodos = Nomeia(new QRadioButton(QStringLiteral("Todos"), tipo), "rbTodos");
    rbVista = Nomeia(new QRadioButton(QStringLiteral("Somente à Vista"), tipo), "rbVista");
    rbPrazo = Nomeia(new QRadioButton(QStringLiteral("Somente à Prazo"), tipo), "rbPrazo");
    // The three buttons share the parent tipo, so Qt makes them mutually exclusive. Checking one
    // here guarantees that a choice exists from the start.
    rbTodos->setChecked(true);
    for (QRadioButton* r : {rbTodos, rbVista, rbPrazo})
        lt->addWidget(r);
    DBComboAcao = Lista(g, "DBComboAcao");
    DBComboOrd = Lista(g, "DBComboOrd");
    DBComboOrd->addItems({QStringLiteral("Data x Documento"), QStringLiteral("Documento")});
    DBComboOrd->setCurrentIndex(0);
    l->addWidget(new QLabel(QStringLiteral("Situação"), g), 0, 0);
    l->addWidget(DBComboSituacao, 0, 1, 1, 3);
    l->addWidget(cb_ValorCheque, 1, 0);
    l->addWidget(ed_ValorInicial, 1, 1);
    l->addWidget(new QLabel(QStringLiteral("e"), g), 1, 2);
    l->addWidget(ed_ValorFinal, 1, 3);
    l->addWidget(tipo, 2, 0, 1, 4);
    l->addWidget(new QLabel(QStringLiteral("Ação"), g), 3, 0);
    l->addWidget(DBComboAcao, 3, 1, 1, 3);
    l->addWidget(new QLabel(QStringLiteral("Ordenação"), g), 4, 0);
    l->addWidget(DBComboOrd, 4, 1, 1, 3);
    return g;
}

QWidget* TfrmDepChe::MontaBotoes()
{
    auto* w = new QWidget(this);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    btCancela = Nomeia(new QPushButton(QStringLiteral("&Cancelar"), w), "btCancela");
    btPesquisar = Nomeia(new QPushButton(QStringLiteral("&Pesquisar"), w), "btPesquisar");
    btOK = Nomeia(new QPushButton(QStringLiteral("O&K"), w), "btOK");
    btOK->setToolTip(QStringLiteral("Confirmar a ação sobre o(s) cheque(s). Via teclado use F12."));
    for (QPushButton* b : {btCancela, btPesquisar, btOK})
        l->addWidget(b);
    return w;
}

QWidget* TfrmDepChe::MontaResultado()
{
    // Must come first: MontaBarraGrade, MontaDetalhes and MontaPreDesconto all use pnlGrid as the
    // parent of what they create. That parentage is also what lets HabilitaPainelCheques reach
    // them.
    pnlGrid = Nomeia(new QWidget(this), "pnlGrid");
    auto* v = new QVBoxLayout(pnlGrid);
    auto* topo = new QHBoxLayout;
    pcResultado = Nomeia(new QTabWidget(pnlGrid), "pcResultado");
    grdItens = Nomeia(new TZGrade(pcResultado), "grdItens");
    grdTotais = Nomeia(new TZGrade(pcResultado), "grdTotais");
    pcResultado->addTab(grdItens, QStringLiteral("Cheques Recebidos"));
    pcResultado->addTab(grdTotais, QStringLiteral("Totais por Situação"));
    topo->addWidget(pcResultado, 1);
    topo->addWidget(MontaBarraGrade());
    // The stretch factors divide the spare height 3:1:1 between the result grids, pnlDetalhe and
    // the detail tabs. While pnlDetalhe is hidden the division is 3:1.
    v->addLayout(topo, 3);
    pnlDetalhe = Nomeia(new QWidget(pnlGrid), "pnlDetalhe");
    auto* ld = new QHBoxLayout(pnlDetalhe);
    grdDetalhe = Nomeia(new TZGrade(pnlDetalhe), "grdDetalhe");
    btZoom = Ferramenta(pnlDetalhe, "btZoom", QStringLiteral("Zoom"), QStringLiteral("Ativa exibição detalhada"));
    btZoom->setCheckable(true);
    lbZoom = Nomeia(new QListWidget(pnlDetalhe), "lbZoom");
    lbZoom->setVisible(false);
    ld->addWidget(grdDetalhe, 1);
    ld->addWidget(lbZoom, 1);
    ld->addWidget(btZoom);
    // An explicit hide is needed, since a child left alone would appear together with the window.
    pnlDetalhe->setVisible(false);
    v->addWidget(pnlDetalhe, 1);
    v->addWidget(MontaDetalhes(), 1);
    pbArquivo = Nomeia(new QProgressBar(pnlGrid), "pbArquivo");
    pbArquivo->setRange(0, 100);
    pbArquivo->setValue(0);
    v->addWidget(pbArquivo);
    v->addWidget(MontaPreDesconto());
    return pnlGrid;
}

QWidget* TfrmDepChe::MontaBarraGrade()
{
    auto* w = new QWidget(pnlGrid);
    auto* l = new QVBoxLayout(w);
    btParcelas = Ferramenta(w, "btParcelas", QStringLiteral("Parcelas"));
    btParcelas->setCheckable(true);
    bt_InvAcao = Ferramenta(w, "bt_InvAcao", QStringLiteral("Inverter seleção"), QStringLiteral("Inverter seleção"));
    br_MarAcao = Ferramenta(w, "br_MarAcao", QStringLiteral("Marcar todos"), QStringLiteral("Marcar todos"));
    bt_DesAcao = Ferramenta(w, "bt_DesAcao", QStringLiteral("Desmarcar todos"), QStringLiteral("Desmarcar todos"));
    btFinanceiro = Ferramenta(w, "btFinanceiro", QStringLiteral("Financeiro"));
    btReplicar = Ferramenta(w, "btReplicar", QStringLiteral("Replicar"));
    pm_Replicar = Nomeia(new QMenu(btReplicar), "pm_Replicar");
    acReplicar = pm_Replicar->addAction(QStringLiteral("Replicar"));
    acReplicarPortador = pm_Replicar->addAction(QStringLiteral("Replicar Portador"));
    acReplicarFornecedor = pm_Replicar->addAction(QStringLiteral("Replicar Fornecedor"));
    btReplicar->setMenu(pm_Replicar);
    // With InstantPopup a press opens the menu and the button's own action is not triggered, so
    // the work has to hang on the three menu actions.
    btReplicar->setPopupMode(QToolButton::InstantPopup);
    // The casts give the braced list one element type, which would otherwise not be deduced from
    // tool buttons for a QWidget* loop variable in the same explicit way; the order of the list is
    // the order on screen.
    for (QWidget* b : {static_cast<QWidget*>(btParcelas), static_cast<QWidget*>(bt_InvAcao), static_cast<QWidget*>(br_MarAcao),
                       static_cast<QWidget*>(bt_DesAcao), static_cast<QWidget*>(btFinanceiro), static_cast<QWidget*>(btReplicar)})
        l->addWidget(b);
    l->addStretch(1);
    return w;
}

QWidget* TfrmDepChe::MontaDetalhes()
{
    pcDetalhes = Nomeia(new QTabWidget(pnlGrid), "pcDetalhes");
    gd_Ope = Nomeia(new TZGrade(pcDetalhes), "gd_Ope");
    grdLogChr = Nomeia(new TZGrade(pcDetalhes), "grdLogChr");
    pcDetalhes->addTab(gd_Ope, QStringLiteral("&Operações"));
    pcDetalhes->addTab(grdLogChr, QStringLiteral("&Alterações"));
    auto* cliente = new QWidget(pcDetalhes);
    auto* lc = new QGridLayout(cliente);
    DBOBSLOG = Nomeia(new QPlainTextEdit(cliente), "DBOBSLOG");
    edCliFil = Lista(cliente, "edCliFil");
    edCliCod = Caixa(cliente, "edCliCod", 6);
    btCliente = Ferramenta(cliente, "btCliente", QStringLiteral("..."));
    edCliNome = Caixa(cliente, "edCliNome");
    edCliNome->setReadOnly(true);
    lc->addWidget(new QLabel(QStringLiteral("Anotações"), cliente), 0, 0);
    lc->addWidget(DBOBSLOG, 1, 0, 3, 1);
    lc->addWidget(new QLabel(QStringLiteral("Filial:"), cliente), 0, 1);
    lc->addWidget(edCliFil, 0, 2);
    lc->addWidget(new QLabel(QStringLiteral("Código:"), cliente), 1, 1);
    lc->addWidget(edCliCod, 1, 2);
    lc->addWidget(btCliente, 1, 3);
    lc->addWidget(new QLabel(QStringLiteral("Nome:"), cliente), 2, 1);
    lc->addWidget(edCliNome, 2, 2, 1, 2);
    pcDetalhes->addTab(cliente, QStringLiteral("Cliente"));
    auto* cmc7 = new QWidget(pcDetalhes);
    auto* lm = new QHBoxLayout(cmc7);
    edCMC7 = Caixa(cmc7, "edCMC7", 40);
    btLocalizar = Nomeia(new QPushButton(QStringLiteral("&Localizar CMC7"), cmc7), "btLocalizar");
    btLocalizar->setToolTip(QStringLiteral("Localizar código CMC7 na pesquisa efetuada acima. Via teclado use ENTER após "
                                           "digitar o CMC7"));
    lm->addWidget(edCMC7, 1);
    lm->addWidget(btLocalizar);
    pcDetalhes->addTab(cmc7, QStringLiteral("CMC7"));
    // Hidden editors of the grid's supplier columns (the supplier search writes them).
    cb_filfor = Lista(cmc7, "cb_filfor");
    cb_seqfor = Caixa(cmc7, "cb_seqfor", 6);
    // Both editors exist only to hold values, so they are hidden and never placed in the tab's
    // layout.
    cb_filfor->setVisible(false);
    cb_seqfor->setVisible(false);
    return pcDetalhes;
}

QWidget* TfrmDepChe::MontaPreDesconto()
{
    gbPreDesconto = Nomeia(new QGroupBox(QStringLiteral("Pré-desconto"), pnlGrid), "gbPreDesconto");
    auto* l = new QGridLayout(gbPreDesconto);
    VLRDES = Caixa(gbPreDesconto, "VLRDES", 6);
    VLRDES->setToolTip(QStringLiteral("Percentual de desconto sobre o total dos cheques selecionados"));
    TAXSER = Caixa(gbPreDesconto, "TAXSER", 10);
    TAXSER->setToolTip(QStringLiteral("Taxa de serviço sobre a operação de pré-desconto"));
    VLROPE = Caixa(gbPreDesconto, "VLROPE");
    VLROPE->setReadOnly(true);
    VLROPE->setToolTip(QStringLiteral("Valor total dos cheques selecionados"));
    btCalcula = Nomeia(new QPushButton(QStringLiteral("OK"), gbPreDesconto), "btCalcula");
    btCalcula->setToolTip(QStringLiteral("Iniciar pré-desconto"));
    const char* titulos[] = {" % Desconto", "  Taxa de Serviço", "  Valor Operação", "OK"};
    // The four titles fill row 0 and match, column by column, the three boxes and the button
    // placed in row 1. A new column needs an entry in both rows.
    for (int i = 0; i < 4; ++i)
        l->addWidget(new QLabel(QString::fromUtf8(titulos[i]), gbPreDesconto), 0, i);
    l->addWidget(VLRDES, 1, 0);
    l->addWidget(TAXSER, 1, 1);
    l->addWidget(VLROPE, 1, 2);
    l->addWidget(btCalcula, 1, 3);
    // Starts hidden, and Encerra hides it again when a search ends.
    gbPreDesconto->setVisible(false);
    return gbPreDesconto;
}

void TfrmDepChe::MontaGrades()
{
    // Builds one column description from field name, width, title and a final F, separated by
    // tabs. c("CODBCO", 3, "Banco") gives CODBCO, 3, Banco and F. A tab inside a title would shift
    // the parts that follow it.
    const auto c = [](const char* campo, int largura, const char* titulo) {
        return QString::fromLatin1(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t')
               + QString::fromUtf8(titulo) + QStringLiteral("\tF");
    };
    grdItens->AllowInsert = false;
    grdItens->AllowDelete = false;
    grdItens->SetSelected({c("VIRTUAL", 1, "Ação"), c("CODBCO", 3, "Banco"), c("CODAGE", 5, "Agência"),
                           c("NUMCON", 10, "Conta"), c("NUMCHE", 6, "Cheque"), c("CDCMC7", 30, "CMC7"),
                           c("SITUACAO", 20, "Situação"), c("ALINEA", 10, "Alínea"), c("DESCOB", 30, "Portador"),
                           c("PAGAME", 10, "Pagamento/~Perda"), c("DATVEN", 10, "Vencimento"),
                           c("VLRCHE", 10, "Valor~do Cheque"), c("NUMDEP", 10, "Depósitos"),
                           c("VLRFIN", 10, "Valor Efetivamente~Recebido"), c("VLRORIREG", 10, "Valor Originalmente~Registrado"),
                           c("APEUSU", 10, "Usuário"), c("OBSLOG", 30, "Anotações"), c("NUMDOC", 16, "CPF/CNPJ~do cheque"),
                           c("CODIGO", 12, "Código"), c("NOMCLI", 50, "Nome~do Cliente"), c("PLACAS", 15, "Placa~do Veículo"),
                           c("DATOPE", 18, "Recebido em"), c("FILFOR", 3, "Filial do~Fornecedor"),
                           c("SEQFOR", 6, "Código do~Fornecedor"), c("FORNECEDOR", 35, "Nome do~Fornecedor"),
                           c("TIPCCC", 7, "Tipo~de Conta"), c("VLRTRO", 10, "Taxa de Troca")});
    grdItens->SetDataSet(m_dm->DinCheque);
    // VIRTUAL is the mark column: a row counts as marked when the field holds "T", which is also
    // what the colour callback below tests.
    grdItens->DefineColunaMarca(QStringLiteral("VIRTUAL"));
    grdItens->SetColunasFixas(1);
    grdItens->DefineRodape(QStringLiteral("VLRCHE"), rfTexto);
    grdItens->DefineRodape(QStringLiteral("VLRFIN"), rfTexto);
    TZEditorColuna data;
    data.tipo = TZEditorColuna::ecData;
    grdItens->DefineEditorColuna(QStringLiteral("PAGAME"), data);
    TZEditorColuna fornecedor;
    fornecedor.tipo = TZEditorColuna::ecReticencias;
    // The callback captures this. That holds because grdItens is a descendant of the window and is
    // destroyed with it.
    fornecedor.aoClicar = [this](TZGrade&) {
        // The supplier can be chosen from the grid only while the current action is 'T'. With any
        // other action the user gets the message and the search does not open.
        if (m_dm->Acao != QLatin1Char('T')) {
            MostraMensagem(QStringLiteral("Para informar o fornecedor selecione a ação \"Transferir cheque para fornecedor\"."),
                           QStringLiteral("Aviso"), 1);
            return;
        }
        SelecionaFornecedor(QString(), QString(), QLatin1Char('G'));
        grdItens->setFocus();
    };
    grdItens->DefineEditorColuna(QStringLiteral("SEQFOR"), fornecedor);
    // Shows which cells accept typing. A cell gets the normal background if its field exists, is
    // not read-only and its row is marked; VIRTUAL gets it in every row, since it is where the
    // marking is done. A writable VLRFIN is therefore light in a marked row and grey in an
    // unmarked one.
    grdItens->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        TZQuery* q = m_dm->DinCheque;
        const TZField* f = q->FindField(campo);
        // The mark comes from the dataset's current record, so the answer fits the painted cell
        // only while the dataset stands on that cell's row. The test of f covers a column with no
        // matching field.
        const bool editavel = f && !f->ReadOnly && q->FieldByName(QStringLiteral("VIRTUAL")).AsString() == QLatin1String("T");
        a.fundo = editavel || campo == QLatin1String("VIRTUAL") ? palette().color(QPalette::Base) : palette().color(QPalette::Button);
    };
    grdTotais->SetSelected({c("SITUACAO", 30, "Cheques"), c("SOMA", 15, "Total")});
    grdTotais->SetDataSet(m_dm->DinTotais);
    grdDetalhe->SetSelected({c("CODFIL", 4, "Filial"), c("NUMECF", 4, "ECF"), c("CODSER", 4, "Série"),
                             c("NUMNOT", 8, "Documento"), c("NUMPAR", 4, "Parcela"), c("SUBPAR", 4, "Subparcela"),
                             c("DATHOR", 16, "Venda"), c("VLRLIQ", 12, "Valor Líquido"), c("NOMCLI", 30, "Nome/Razão Social"),
                             c("ULTNOM", 30, "Sobrenome/Fantasia")});
    grdDetalhe->SetDataSet(m_dm->DinDetalhe);
    gd_Ope->SetSelected({c("NUMITE", 5, "Item"), c("CUPFIS", 8, "Cupom Fiscal"), c("VLROPE", 16, "Valor"),
                         c("TIPOPE", 15, "Tipo"), c("DOCUME", 30, "Documento"), c("DATOPE", 16, "Data"),
                         c("CLIENTE", 30, "Cliente")});
    gd_Ope->SetDataSet(m_dm->qr_Ope);
    grdLogChr->SetSelected({c("DATOPE", 16, "Data"), c("MSGLOG", 40, "Alterado"), c("APEUSU", 10, "Usuário"),
                            c("NOMMAQ", 15, "Estação"), c("NOMSIS", 15, "Módulo"), c("USEROS", 15, "Usuário do SO"),
                            c("VERBAS", 10, "Versão da Base de Dados"), c("VERSIS", 10, "Versão do Sistema")});
    grdLogChr->SetDataSet(m_dm->LogChr);
    // These four grids only display data. grdItens is left out because the user edits and marks
    // cheques in it.
    for (TZGrade* g : {grdTotais, grdDetalhe, gd_Ope, grdLogChr})
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// ------------------------------------------------------------------ modes

void TfrmDepChe::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Show events also arrive when the window is hidden and shown again. Without this guard each
    // one would reload the lists and overwrite the dates and choices the user had made.
    if (m_mostrado)
        return;
    // Set before the loading starts, so a show event that arrives in the middle of it does not
    // start it a second time.
    m_mostrado = true;
    PreencheListas();
    const QString fixa = m_dm->FilialFixaUsuario();
    // A user tied to one branch gets it selected and locked. The list must already be filled for
    // findData to work; a code that is not in it gives -1, which leaves the combo locked with
    // nothing selected.
    if (!fixa.isEmpty()) {
        ComboFilOrigem->setCurrentIndex(ComboFilOrigem->findData(fixa));
        ComboFilOrigem->setEnabled(false);
    }
    // The "from" editors share one starting date and the "until" editors below another. setDate
    // ignores an invalid date, in which case an editor keeps the blank set by Data.
    for (QDateEdit* d : {dtVencDesde, dtDescDesde, dtRecDesde, dtVendaDesde})
        d->setDate(DataInicialPeriodo.date());
    for (QDateEdit* d : {dtVencAte, dtDescAte, dtRecAte, dtVendaAte})
        d->setDate(DataFinalPeriodo.date());
    MontaAcoes();
    pcSelecao->setCurrentIndex(0);
    m_dm->Lancamentos.clear();
    AjustaCores(false);
    seNroDep->setFocus();
}

void TfrmDepChe::PreencheListas()
{
    // Each branch list gets an empty entry in front, selected at first, so that "no branch" is a
    // possible choice with empty data. The insertion moves the real branches to index 1 onwards.
    for (QComboBox* c : {ComboFilOrigem, edParFil, edCODFIL, cbfilfor, edCliFil, cb_filfor}) {
        PreencheComboDominio(c, DominioFiliais);
        c->insertItem(0, QString(), QString());
        c->setCurrentIndex(0);
    }
    PreencheComboDominio(ComboUsuario, DominioUsuarios);
    ComboUsuario->setCurrentIndex(-1);
    PreencheComboDominio(ComboCODSER, DominioSeries);
    ComboCODSER->insertItem(0, QString(), QString());
    ComboCODSER->setCurrentIndex(0);
    PreencheComboDominioFiltro(ComboPortador, DominioPortadores,
                               QStringLiteral("CODTAB >= 0 AND tipcob not in ('E','+','-','C') AND COBATI='T' "));
    // No bearer is selected at first, and there is no blank entry as in the branch lists: here the
    // check box beside the combo says whether it is in use. ComboUsuario works the same way.
    ComboPortador->setCurrentIndex(-1);
    // Closing before opening makes the query run again, so bearers changed since an earlier
    // opening are picked up.
    m_dm->qrCHR->Close();
    m_dm->qrCHR->Open();
    m_dm->qrPortad->Close();
    m_dm->qrPortad->Open();
    TZEditorColuna portador;
    portador.tipo = TZEditorColuna::ecLista;
    // Only the names are collected, so this editor has no separate codes, unlike the TIPCCC and
    // FILFOR editors below. The loop leaves qrCHR at its end.
    for (m_dm->qrCHR->First(); !m_dm->qrCHR->Eof(); m_dm->qrCHR->Next())
        portador.itens << m_dm->qrCHR->FieldByName(QStringLiteral("DESCOB")).AsString();
    grdItens->DefineEditorColuna(QStringLiteral("DESCOB"), portador);
    // A combo that is never shown, used only to load the domain as pairs of text and code. It is
    // destroyed on return, after its contents have been copied into conta as strings.
    QComboBox tipos;
    PreencheComboDominio(&tipos, DominioTiposConta);
    TZEditorColuna conta;
    conta.tipo = TZEditorColuna::ecLista;
    for (int i = 0; i < tipos.count(); ++i) {
        // The two lists run in parallel: entry i of valores is the code for entry i of itens, so
        // they must always be extended together.
        conta.itens << tipos.itemText(i);
        conta.valores << tipos.itemData(i).toString();
    }
    grdItens->DefineEditorColuna(QStringLiteral("TIPCCC"), conta);
    TZEditorColuna filial;
    filial.tipo = TZEditorColuna::ecLista;
    // Starts at 1 to leave out the empty entry inserted at the top of cb_filfor earlier in this
    // method.
    for (int i = 1; i < cb_filfor->count(); ++i) {
        filial.itens << cb_filfor->itemText(i);
        filial.valores << cb_filfor->itemData(i).toString();
    }
    grdItens->DefineEditorColuna(QStringLiteral("FILFOR"), filial);
}

// The enabled state of the search button doubles as the mode flag, so there is no separate field
// to keep in step. Enabling or disabling btPesquisar for another purpose would change the answer.
bool TfrmDepChe::Selecionando() const { return btPesquisar->isEnabled(); }

// Switches a whole panel off and later back on without enabling what was already off. Slot 1 uses
// the first list and any other value the second, so each panel must keep its slot. Disabling twice
// in a row would record every widget as already off, and the next enabling would then leave them
// that way.
void TfrmDepChe::HabilitaPainelCheques(QWidget* painel, bool habilita, int slot)
{
    QStringList& lista = m_desabilitados[slot == 1 ? 0 : 1];
    const QList<QWidget*> filhos = painel->findChildren<QWidget*>();
    for (QWidget* w : filhos) {
        // Labels and unnamed containers keep their state, but the search is recursive, so named
        // controls inside an unnamed container are still reached.
        if (w->objectName().isEmpty() || qobject_cast<QLabel*>(w))
            continue;
        const QString nome = w->objectName().rightJustified(30, QLatin1Char(' '));
        if (!habilita) {
            // Parents come before their children. Once pcSelecao is disabled, the controls inside
            // it already read as disabled, so they are recorded and not touched; they come back
            // when pcSelecao does. One disabled on its own account, such as a locked
            // ComboFilOrigem, stays off.
            if (w->isEnabledTo(painel) && w->isEnabled())
                w->setEnabled(false);
            else if (!w->isEnabled())
                lista << nome;
        } else if (!lista.contains(nome)) {
            // The lookup is by name, so two widgets of the same name in a panel share one fate.
            w->setEnabled(true);
        }
    }
    // Emptied after use, so that the next disabling records the state of that moment and not an
    // old one.
    if (habilita)
        lista.clear();
}

// Handles only the buttons and result grids. The panel has to be enabled as well for the grids to
// respond, since a child of a disabled parent stays disabled. The reverse also holds:
// HabilitaPainelCheques may keep the grids in its list and leave them off, so they are enabled
// here explicitly.
void TfrmDepChe::ModoGrade(bool grade)
{
    btPesquisar->setEnabled(!grade);
    btCancela->setEnabled(grade);
    btOK->setEnabled(grade);
    grdItens->setEnabled(grade);
    grdTotais->setEnabled(grade);
    btZoom->setEnabled(grade);
}

void TfrmDepChe::AjustaCores(bool grade)
{
    // Changes only the Base colour of a copy of the widget's palette. The colours come from the
    // window's palette, so repeated calls do not build on an earlier tint.
    const auto pinta = [this](QWidget* w, bool branco) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, branco ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
        w->setPalette(p);
    };
    const QList<QWidget*> fixos{edNroBco, edCodAge, edConta, edNumChe, edorigemECF, DBComboSituacao, DBComboAcao, DBComboOrd,
                                edCODFIL, edNUMECF, ComboCODSER, edNUMNOT, ComboFilOrigem};
    for (QWidget* w : fixos)
        pinta(w, !grade);
    // These belong to the result side, so their colours run opposite to those of the search
    // fields.
    for (QWidget* w : {static_cast<QWidget*>(edCliFil), static_cast<QWidget*>(edCliCod), static_cast<QWidget*>(DBOBSLOG)})
        pinta(w, grade);
    const struct {
        QCheckBox* ck;
        QList<QWidget*> ws;
    } caixas[] = {
        {ckNroDep, {seNroDep}},       {ckPortador, {ComboPortador}},          {ckVencDesde, {dtVencDesde}},
        {ckVencAte, {dtVencAte}},     {ckDescDesde, {dtDescDesde}},           {ckDescAte, {dtDescAte}},
        {ckRecDesde, {dtRecDesde}},   {ckRecAte, {dtRecAte}},                 {ckVendaDesde, {dtVendaDesde}},
        {ckVendaAte, {dtVendaAte}},   {CheckBoxUsuario, {ComboUsuario}},      {ckPlaca, {edPlaca}},
        {ckDoc, {edDoc}},             {CheckBoxPar, {edParFil, ComboDlgPar, btParceiro}},
        {ckFornecedor, {cbfilfor, cbcodfor, btFornecedor}}, {cb_ValorCheque, {ed_ValorInicial, ed_ValorFinal}},
    };
    for (const auto& c : caixas)
        for (QWidget* w : c.ws) {
            // The enabled state is derived from the check box only in selection mode. In grid mode
            // it is left alone, so that a field of the disabled search panel is not switched on by
            // its ticked box. With ckPlaca ticked, edPlaca is enabled and light in selection mode,
            // and merely turns grey in grid mode.
            if (!grade)
                w->setEnabled(c.ck->isChecked());
            pinta(w, !grade && c.ck->isChecked());
        }
    if (!grade)
        ed_AgeFil->setEnabled(ck_ExpBradesco->isChecked());
    QPalette p = ed_AgeFil->palette();
    // The branch agency is highlighted in yellow only when it applies: in selection mode with the
    // Bradesco file ticked.
    p.setColor(QPalette::Base, !grade && ck_ExpBradesco->isChecked() ? QColor(Qt::yellow) : palette().color(QPalette::Button));
    ed_AgeFil->setPalette(p);
}

// Ends a search and brings the window back to selection mode. The data is closed first, then the
// panels are swapped, and colours and buttons follow, since they build on the state the panels
// leave.
void TfrmDepChe::Encerra()
{
    AjustaCores(false);
    // Unchecking emits toggled if the button was on, so whatever is connected to it runs while the
    // search is still open.
    btZoom->setChecked(false);
    btZoom->setEnabled(false);
    m_dm->FechaPesquisa();
    m_dm->AbreParcelas(true);
    grdItens->setEnabled(false);
    grdTotais->setEnabled(false);
    gbPreDesconto->setVisible(false);
    // Cleared with the search, so a calculation made for these cheques does not count for the next
    // ones.
    m_dm->PreDescontoCalculado = false;
    HabilitaPainelCheques(pnlGrid, false, 1);
    HabilitaPainelCheques(pnlSelecao, true, 2);
    // Repeated because the panel was enabled just above from its recorded list. This pass makes
    // the fields follow their check boxes again.
    AjustaCores(false);
    ModoGrade(false);
    pcResultado->setCurrentIndex(0);
    pcSelecao->setCurrentIndex(0);
    seNroDep->setFocus();
    AtualizaValorOperacao();
}

// Stores the period in use, taking start and end separately. If no box in a list is ticked, the
// old value stays. The received dates take no part.
void TfrmDepChe::AtualizaPeriodo()
{
    const auto primeira = [](std::initializer_list<std::pair<QCheckBox*, QDateEdit*>> l, QDateTime& destino) {
        for (const auto& [ck, dt] : l)
            if (ck->isChecked()) {
                // The empty time becomes midnight when the date is valid, so the end of the period
                // is also the start of its day.
                destino = QDateTime(dt->date(), QTime());
                return;
            }
    };
    // The order is the priority: sale, then due date, then discount. With due date ticked at day 5
    // and discount at day 10, the start is day 5. The end may come from another pair, for example
    // from the sale date.
    primeira({{ckVendaDesde, dtVendaDesde}, {ckVencDesde, dtVencDesde}, {ckDescDesde, dtDescDesde}}, DataInicialPeriodo);
    primeira({{ckVendaAte, dtVendaAte}, {ckVencAte, dtVencAte}, {ckDescAte, dtDescAte}}, DataFinalPeriodo);
}
