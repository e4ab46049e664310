// The controls of the note maintenance window: the key and tools, the customer with its
// addresses, and the pages, each page in its own function; then the fields bound to the
// data module's datasets.
#include "ZVFCONNT.h"

#include "ZVCGrade.h"
#include "ZVCRecordView.h"
#include "ZVCVinculo.h"
#include "ZVDCONNT.h"
#include "ZVFCONNTComum.h"
#include "ZVRtf.h"
#include "ZVUDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ConNot;

namespace {
// Limits a field to n characters, digits or blanks. With n = 6 the pattern is [0-9 ]{0,6}: "12
// 345" is accepted and a letter is refused while typing. Empty text also fits, so a mandatory
// field needs its own check when saving. The validator belongs to the edit and is freed with it.
void Digitos(QLineEdit* e, int n)
{
    e->setMaxLength(n);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,%1}").arg(n)), e));
}

// Tabs appear in the order of the calls, because addTab appends. The caller gets the empty page
// and puts its own layout on it.
QWidget* Pagina(QTabWidget* abas, const char* nome, const QString& titulo)
{
    auto* p = new QWidget(abas);
    p->setObjectName(QString::fromLatin1(nome));
    abas->addTab(p, titulo);
    return p;
}

// Builds a memo for display. It shares its name with the field reader in ZVFCONNTGrava.cpp, but
// both sit in unnamed namespaces, so the two do not clash.
QTextEdit* Texto(QWidget* pai, const char* nome)
{
    auto* t = new QTextEdit(pai);
    t->setObjectName(QString::fromLatin1(nome));
    t->setReadOnly(true);
    t->setProperty("TravaSomenteLeitura", true);
    return t;
}

// A combo bound to a field, its entries (texts) storing their item data (codes).
void VinculaLista(QComboBox* c, TZQuery* ds, const char* campo)
{
    // Takes a copy of the entries as they are now, pairing text and code by position. The combo
    // must therefore be filled before this call; entries added later would be missing from the
    // mapping.
    QStringList textos, valores;
    for (int i = 0; i < c->count(); ++i) {
        textos << c->itemText(i);
        valores << c->itemData(i).toString();
    }
    VinculaCampo(c, ds, QString::fromLatin1(campo))->DefineValoresCombo(textos, valores);
}
} // namespace

// Builds the window from top to bottom. pcNota has to exist before the page functions, which hang
// their tabs on it, and the order of those calls is the order of the tabs, matching the digits in
// their titles. The controls are merely created here; VinculaCampos ties them to the data later.
void TFrmConNot::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(MontaCabecalho());
    raiz->addWidget(MontaCliente());
    pcNota = new QTabWidget(this);
    pcNota->setObjectName(QStringLiteral("pcNota"));
    // The stretch of 1 gives the spare height to the pages, while the header and the customer
    // panel keep their natural height.
    raiz->addWidget(pcNota, 1);
    MontaPaginaDados();
    MontaPaginaItens();
    MontaPaginaDocEletronico();
    MontaPaginaObservacoes();
    MontaPaginaParcelas();
    MontaPaginasConsulta();
    MontaPaginaVendedores();
}

QWidget* TFrmConNot::MontaCabecalho()
{
    auto* painel = new QWidget(this);
    auto* l = new QHBoxLayout(painel);
    Edfilial = Lista(painel, "Edfilial");
    cb_Serie = Lista(painel, "cb_Serie");
    // Editable, so a series that is not in the list can be typed; NoInsert keeps the typed text
    // from becoming a new entry.
    cb_Serie->setEditable(true);
    cb_Serie->setInsertPolicy(QComboBox::NoInsert);
    cb_Serie->lineEdit()->setMaxLength(2);
    // Admits at most two characters among capital letters, digits and blanks, so "A1" and an empty
    // series both fit.
    cb_Serie->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Z0-9 ]{0,2}")), cb_Serie));
    connect(cb_Serie->lineEdit(), &QLineEdit::textEdited, cb_Serie, [this](const QString& t) {
        if (t != t.toUpper())
            cb_Serie->setEditText(t.toUpper());
    });
    EdECF = new QLineEdit(painel);
    EdECF->setObjectName(QStringLiteral("EdECF"));
    Digitos(EdECF, 3);
    Ednota = new QLineEdit(painel);
    Ednota->setObjectName(QStringLiteral("Ednota"));
    Digitos(Ednota, 6);
    // The pairs keep a label next to its control and set the order on the bar. The labels are
    // narrow literals with accents, hence fromUtf8: read as Latin-1, "Série:" would come out
    // garbled.
    for (auto [rotulo, w] : {std::pair<const char*, QWidget*>{"Filial:", Edfilial}, {"Série:", cb_Serie},
                             {"ECF:", EdECF}, {"Nota:", Ednota}}) {
        l->addWidget(new QLabel(QString::fromUtf8(rotulo), painel));
        l->addWidget(w);
    }
    rgKit = new QGroupBox(QStringLiteral("Produtos Kit"), painel);
    rgKit->setObjectName(QStringLiteral("rgKit"));
    rgKit->setToolTip(QStringLiteral(
        "Indica se apresenta os itens do Kit, o Header do Kit ou os itens que foram impressos na NF"));
    auto* lk = new QHBoxLayout(rgKit);
    rbItens = new QRadioButton(QStringLiteral("Itens"), rgKit);
    rbHeaders = new QRadioButton(QStringLiteral("Headers"), rgKit);
    rbImpresso = new QRadioButton(QStringLiteral("Impresso"), rgKit);
    // Checked before the connections are made. The signal used is clicked, which a setChecked from
    // code does not emit, so rgKitClick answers to the user's choice. The three buttons exclude
    // one another because they share the group box as parent.
    rbItens->setChecked(true);
    for (QRadioButton* r : {rbItens, rbHeaders, rbImpresso}) {
        lk->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this] { rgKitClick(); });
    }
    l->addWidget(rgKit);
    btnFinanceiro = Botao(painel, "btnFinanceiro", QStringLiteral("Financeiro"));
    btBusca = Botao(painel, "btBusca", QStringLiteral("&Busca"),
                    QStringLiteral("Buscar por Notas Fiscais emitidas. Via teclado use F4"));
    btDesfaz = Botao(painel, "btDesfaz", QStringLiteral("&Desfaz"), QStringLiteral("Cancelar a consulta. Via teclado use ESC."));
    btOk = Botao(painel, "btOk", QStringLiteral("O&K"));
    connect(btBusca, &QToolButton::clicked, this, [this] { btBuscaClick(); });
    for (QToolButton* b : {btnFinanceiro, btBusca, btDesfaz, btOk})
        l->addWidget(b);
    lb_Devolucao = new QLabel(painel);
    lb_Devolucao->setObjectName(QStringLiteral("lb_Devolucao"));
    lb_Estorno = new QLabel(painel);
    lb_Estorno->setObjectName(QStringLiteral("lb_Estorno"));
    l->addWidget(lb_Devolucao);
    l->addWidget(lb_Estorno);
    l->addStretch(1);
    return painel;
}

// Builds three groups side by side that share the width 2, 3 and 1: customer, addresses, vehicle.
// ConfereCabecalho later reads the customer keys and the address lists straight from these
// controls.
QWidget* TFrmConNot::MontaCliente()
{
    auto* painel = new QWidget(this);
    auto* l = new QHBoxLayout(painel);
    auto* gbCliente = new QGroupBox(QStringLiteral("Cliente"), painel);
    auto* lc = new QHBoxLayout(gbCliente);
    Edfilcli = new QLineEdit(gbCliente);
    Edfilcli->setObjectName(QStringLiteral("Edfilcli"));
    // Limited in length and not to digits, unlike the customer code beside it.
    Edfilcli->setMaxLength(3);
    Maskcli = new QLineEdit(gbCliente);
    Maskcli->setObjectName(QStringLiteral("Maskcli"));
    Digitos(Maskcli, 6);
    btBuscaCli = Botao(gbCliente, "btBuscaCli", QStringLiteral("..."), QStringLiteral("Pesquisa Parceiro"));
    connect(btBuscaCli, &QToolButton::clicked, this, [this] { CarregaCliente(QString(), QString()); });
    DBNOMCLI = Campo(gbCliente, "DBNOMCLI");
    DBULTNOM = Campo(gbCliente, "DBULTNOM");
    for (QWidget* w : std::initializer_list<QWidget*>{Edfilcli, Maskcli, btBuscaCli, DBNOMCLI, DBULTNOM})
        lc->addWidget(w);
    l->addWidget(gbCliente, 2);

    gbEnderecos = new QGroupBox(QStringLiteral("Endereços"), painel);
    gbEnderecos->setObjectName(QStringLiteral("gbEnderecos"));
    auto* ge = new QGridLayout(gbEnderecos);
    cb_EndEnt = Lista(gbEnderecos, "cb_EndEnt");
    cb_EndCob = Lista(gbEnderecos, "cb_EndCob");
    cb_EndFat = Lista(gbEnderecos, "cb_EndFat");
    Linha(ge, 0, 0, QStringLiteral("Entrega:"), cb_EndEnt);
    Linha(ge, 1, 0, QStringLiteral("Cobrança:"), cb_EndCob);
    Linha(ge, 2, 0, QStringLiteral("Faturamento:"), cb_EndFat);
    // The activated signal comes from a choice by the user and not from filling the list or
    // setting its index in code, so loading a note does not write addresses back. A list goes
    // together with its own query and its own pair of key fields; mixing them up would store the
    // address under another purpose. The data module is looked up when the signal arrives, not
    // when it is connected.
    connect(cb_EndEnt, &QComboBox::activated, this, [this] { EscolheEndereco(cb_EndEnt, m_dm->qrEndEnt, "FILENT", "ENDENT"); });
    connect(cb_EndCob, &QComboBox::activated, this, [this] { EscolheEndereco(cb_EndCob, m_dm->qrEndCob, "FILCOB", "ENDCOB"); });
    connect(cb_EndFat, &QComboBox::activated, this, [this] { EscolheEndereco(cb_EndFat, m_dm->qrEndFat, "FILFAT", "ENDFAT"); });
    l->addWidget(gbEnderecos, 3);

    auto* gbVeiculo = new QGroupBox(QStringLiteral("Veículo"), painel);
    auto* gv = new QGridLayout(gbVeiculo);
    DBPLACAS = Campo(gbVeiculo, "DBPLACAS");
    DBQTD_KM = Campo(gbVeiculo, "DBQTD_KM");
    Linha(gv, 0, 0, QStringLiteral("Placa:"), DBPLACAS);
    Linha(gv, 1, 0, QStringLiteral("Km:"), DBQTD_KM);
    ckImprim = new QCheckBox(QStringLiteral("Disponível para impressão"), gbVeiculo);
    ckImprim->setObjectName(QStringLiteral("ckImprim"));
    gv->addWidget(ckImprim, 2, 0, 1, 2);
    l->addWidget(gbVeiculo, 1);
    return painel;
}

void TFrmConNot::MontaPaginaDados()
{
    tsDados = Pagina(pcNota, "tsDados", QStringLiteral("&1 - Dados da Nota"));
    auto* g = new QGridLayout(tsDados);
    DBDATHOR = Campo(tsDados, "DBDATHOR");
    DBCNT_RO = Campo(tsDados, "DBCNT_RO");
    DBNATUREZA = Campo(tsDados, "DBNATUREZA");
    DBCODCTR = Lista(tsDados, "DBCODCTR");
    DBEMAILC = Campo(tsDados, "DBEMAILC");
    DBFLGEST = Lista(tsDados, "DBFLGEST");
    // VinculaCampos repeats these three texts to map them to their codes, so a change of wording
    // has to be made in both places.
    DBFLGEST->addItems({QStringLiteral("Em aberta"), QStringLiteral("Cancelada"), QStringLiteral("Quitada")});
    // Shown for information: the user cannot change the situation of the sale here.
    DBFLGEST->setEnabled(false);
    DBAPEPGT = Campo(tsDados, "DBAPEPGT");
    DBVLRNOT = Campo(tsDados, "DBVLRNOT");
    DBDESCONTO_PER = Campo(tsDados, "DBDESCONTO_PER");
    DBDESCONTO_VAL = Campo(tsDados, "DBDESCONTO_VAL");
    DBVLRLIQ = Campo(tsDados, "DBVLRLIQ");
    DBBASUBS1 = Campo(tsDados, "DBBASUBS1");
    DBSUBSTT1 = Campo(tsDados, "DBSUBSTT1");
    DBAPEUSU = Campo(tsDados, "DBAPEUSU");
    cb_apeven = Lista(tsDados, "cb_apeven");
    cb_vdd_principal = Lista(tsDados, "cb_vdd_principal");
    ed_IndFil = Lista(tsDados, "ed_IndFil");
    DBCODGUI = Campo(tsDados, "DBCODGUI");
    DBNOMIND = Campo(tsDados, "DBNOMIND");
    DBCMSIND_PER = Campo(tsDados, "DBCMSIND_PER");
    DBVLRSAD = Campo(tsDados, "DBVLRSAD");
    DBVLRIBP = Campo(tsDados, "DBVLRIBP");
    DBVLRFRE1 = Campo(tsDados, "DBVLRFRE1");
    // The counter gives the rows of the left column: ten pairs, rows 0 to 9. Adding a pair here
    // moves the end to row 10, which the indicator already occupies.
    int i = 0;
    for (auto [rotulo, w] : {std::pair<const char*, QWidget*>{"Data:", DBDATHOR}, {"CRO:", DBCNT_RO},
                             {"Natureza:", DBNATUREZA}, {"Unidade de Negócios", DBCODCTR}, {"E-mail:", DBEMAILC},
                             {"Situação:", DBFLGEST}, {"Plano:", DBAPEPGT}, {"Operador:", DBAPEUSU},
                             {"Vendedor:", cb_apeven}, {"Vendedor Principal:", cb_vdd_principal}})
        Linha(g, i++, 0, QString::fromUtf8(rotulo), w);
    // Starts again at row 0 for the right column, whose ten pairs also end at row 9.
    i = 0;
    for (auto [rotulo, w] : {std::pair<const char*, QWidget*>{"Valor Bruto da Venda:", DBVLRNOT},
                             {"Desconto/Acréscimo (%):", DBDESCONTO_PER}, {"Desconto/Acréscimo Valor:", DBDESCONTO_VAL},
                             {"Valor Líquido da Venda:", DBVLRLIQ}, {"Base de Cálculo da ST:", DBBASUBS1},
                             {"Valor Subst.Tributária:", DBSUBSTT1}, {"Valor de Serviço Adicional:", DBVLRSAD},
                             {"Valor do Imposto:", DBVLRIBP}, {"Valor do Frete:", DBVLRFRE1},
                             {"% de comissão para indicador:", DBCMSIND_PER}})
        Linha(g, i++, 1, QString::fromUtf8(rotulo), w);
    // The indicator takes three controls in one row of the grid, so they are wrapped in a widget.
    // Its margins are zero to keep them level with the fields of the other rows.
    auto* indicador = new QWidget(tsDados);
    auto* li = new QHBoxLayout(indicador);
    li->setContentsMargins(0, 0, 0, 0);
    li->addWidget(ed_IndFil);
    li->addWidget(DBCODGUI);
    li->addWidget(DBNOMIND, 1);
    // Row 10 is the first one free below the two columns, and the document group follows in row
    // 11. These numbers are fixed, so they must be raised by hand when a column grows.
    Linha(g, 10, 0, QStringLiteral("Indicador:"), indicador);
    gbDocNFP = new QGroupBox(
        QStringLiteral("Documento para Cupons Fiscais de Venda ao Consumidor (Nota Fiscal Paulista, Viva Nota, etc.)"), tsDados);
    gbDocNFP->setObjectName(QStringLiteral("gbDocNFP"));
    auto* ld = new QHBoxLayout(gbDocNFP);
    ckNaoExportar = new QCheckBox(QStringLiteral("Não exportar documento deste cliente"), gbDocNFP);
    ckNaoExportar->setObjectName(QStringLiteral("ckNaoExportar"));
    DBDOCNFP = Campo(gbDocNFP, "DBDOCNFP");
    ld->addWidget(ckNaoExportar);
    ld->addWidget(DBDOCNFP, 1);
    // Spans four grid columns, the label and field of both halves of the page.
    g->addWidget(gbDocNFP, 11, 0, 1, 4);
    // The empty row 12 takes the spare height, so the fields stay together at the top.
    g->setRowStretch(12, 1);
}

void TFrmConNot::MontaPaginaItens()
{
    tsItens = Pagina(pcNota, "tsItens", QStringLiteral("&2 - Itens"));
    auto* l = new QVBoxLayout(tsItens);
    grdItens = Grade(tsItens, "grdItens", false);
    l->addWidget(grdItens, 1);
    // Created without a parent; it gets one when addLayout puts it under the grid.
    auto* g = new QGridLayout;
    // These lists are bound to the same dataset as grdItens, so they show the item current in the
    // grid and follow it from row to row. The framing and the IPI situation here are the two
    // values that ConfereEnquadramentoIPI compares when saving.
    cb_apevdd = Lista(tsItens, "cb_apevdd");
    DBCODENQ = Lista(tsItens, "DBCODENQ");
    DBCODCES = Lista(tsItens, "DBCODCES");
    DBSITIPI = Lista(tsItens, "DBSITIPI");
    DBTRAIMP = Lista(tsItens, "DBTRAIMP");
    Linha(g, 0, 0, QStringLiteral("Vendedor:"), cb_apevdd);
    Linha(g, 0, 1, QStringLiteral("Enquadramento IPI:"), DBCODENQ);
    Linha(g, 1, 0, QStringLiteral("CEST:"), DBCODCES);
    Linha(g, 1, 1, QStringLiteral("Situação IPI:"), DBSITIPI);
    Linha(g, 2, 0, QStringLiteral("Importação:"), DBTRAIMP);
    l->addLayout(g);
    // Shown, never changed here (the CEST follows the items grid's rules).
    for (QComboBox* c : {DBCODCES, DBSITIPI, DBTRAIMP})
        Libera(c, false);
}

void TFrmConNot::MontaPaginaDocEletronico()
{
    tsDocEletronico = Pagina(pcNota, "tsDocEletronico", QStringLiteral("&3 - Doc. Eletrônico"));
    auto* g = new QGridLayout(tsDocEletronico);
    DBFLGNFE = Lista(tsDocEletronico, "DBFLGNFE");
    // Display only. The value behind it matters elsewhere: btIncluiCartaClick accepts a correction
    // letter when FLGNFE is 1.
    DBFLGNFE->setEnabled(false);
    DBCHAVEA = Campo(tsDocEletronico, "DBCHAVEA");
    // An access key has 44 digits. The limit stops longer input and other characters, but a
    // shorter key is not refused here.
    Digitos(DBCHAVEA, 44);
    DBPROAUT = Campo(tsDocEletronico, "DBPROAUT");
    DBDATAUT = Campo(tsDocEletronico, "DBDATAUT");
    DBPROCAN = Campo(tsDocEletronico, "DBPROCAN");
    DBDATCAN = Campo(tsDocEletronico, "DBDATCAN");
    // The counter goes on after the loop: six pairs take rows 0 to 5, the SAT group row 6, the
    // NFS-e group row 7, and row 8 is left as the stretch. A pair added to the loop therefore
    // shifts the groups by itself, with no number to correct.
    int i = 0;
    for (auto [rotulo, w] : {std::pair<const char*, QWidget*>{"Situação no SEFAZ:", DBFLGNFE}, {"Chave de Acesso:", DBCHAVEA},
                             {"Protocolo de Autorização:", DBPROAUT}, {"Data da Autorização:", DBDATAUT},
                             {"Protocolo de Cancelamento:", DBPROCAN}, {"Data do Cancelamento:", DBDATCAN}})
        Linha(g, i++, 0, QString::fromUtf8(rotulo), w);
    auto* gbSat = new QGroupBox(QStringLiteral("SAT"), tsDocEletronico);
    auto* gs = new QGridLayout(gbSat);
    DBSATSER = Campo(gbSat, "DBSATSER");
    DBSATCFE = Campo(gbSat, "DBSATCFE");
    DBCHVCAN = Campo(gbSat, "DBCHVCAN");
    Digitos(DBCHVCAN, 44);
    DBSATCAN = Campo(gbSat, "DBSATCAN");
    Digitos(DBSATCAN, 9);
    Linha(gs, 0, 0, QStringLiteral("Série SAT:"), DBSATSER);
    Linha(gs, 1, 0, QStringLiteral("Número CF-e:"), DBSATCFE);
    Linha(gs, 2, 0, QStringLiteral("Chave de Autorização do Cancelamento:"), DBCHVCAN);
    Linha(gs, 3, 0, QStringLiteral("Número do CF-e de Cancelamento no SAT:"), DBSATCAN);
    g->addWidget(gbSat, i++, 0, 1, 2);
    auto* gbNfse = new QGroupBox(QStringLiteral("NFS-e"), tsDocEletronico);
    auto* gn = new QGridLayout(gbNfse);
    DBNUMNFS = Campo(gbNfse, "DBNUMNFS");
    Linha(gn, 0, 0, QStringLiteral("Número:"), DBNUMNFS);
    g->addWidget(gbNfse, i++, 0, 1, 2);
    g->setRowStretch(i, 1);
}

void TFrmConNot::MontaPaginaObservacoes()
{
    tsObservacoes = Pagina(pcNota, "tsObservacoes", QStringLiteral("&4 - Observações"));
    auto* l = new QVBoxLayout(tsObservacoes);
    // Both observation editors are locked through Libera when a save or an undo begins.
    DBOBSERV = new TZRichEdit(tsObservacoes);
    DBOBSERV->setObjectName(QStringLiteral("DBOBSERV"));
    // ConfereCabecalho demands text here when the delivery and invoice addresses read differently.
    DBOBSFIS = new TZRichEdit(tsObservacoes);
    DBOBSFIS->setObjectName(QStringLiteral("DBOBSFIS"));
    l->addWidget(new QLabel(QStringLiteral("Observação Registro"), tsObservacoes));
    l->addWidget(DBOBSERV, 1);
    l->addWidget(new QLabel(QStringLiteral("Observação Fiscal"), tsObservacoes));
    l->addWidget(DBOBSFIS, 1);
}

// Puts the instalments above a detail area that holds two alternative pages, cheques and
// current-account entries, in one stacked widget. SegueParcela is called as the instalment cursor
// moves, through the connection made in VinculaCampos.
void TFrmConNot::MontaPaginaParcelas()
{
    tsParcelas = Pagina(pcNota, "tsParcelas", QStringLiteral("&5 - Parcelas"));
    auto* l = new QVBoxLayout(tsParcelas);
    spDetalhe = new QSplitter(Qt::Vertical, tsParcelas);
    spDetalhe->setObjectName(QStringLiteral("spDetalhe"));
    grdParcelas = Grade(spDetalhe, "grdParcelas");
    spDetalhe->addWidget(grdParcelas);
    pnDetalhe = new QWidget(spDetalhe);
    pnDetalhe->setObjectName(QStringLiteral("pnDetalhe"));
    auto* ld = new QVBoxLayout(pnDetalhe);
    nbDetalhe = new QStackedWidget(pnDetalhe);
    nbDetalhe->setObjectName(QStringLiteral("nbDetalhe"));
    pgCheques = new QWidget(nbDetalhe);
    auto* lc = new QVBoxLayout(pgCheques);
    lc->addWidget(new QLabel(QStringLiteral("Cheques"), pgCheques));
    grdCheques = Grade(pgCheques, "grdCheques");
    lc->addWidget(grdCheques);
    pgLancamentos = new QWidget(nbDetalhe);
    auto* ll = new QVBoxLayout(pgLancamentos);
    ll->addWidget(new QLabel(QStringLiteral("Lançamentos em Conta Corrente"), pgLancamentos));
    grdLanca = Grade(pgLancamentos, "grdLanca", false);
    ll->addWidget(grdLanca);
    // This list stays hidden and serves as a store: VinculaCampos copies its texts and codes into
    // the editor of the TIPCCC column of grdLanca.
    cbTipCCC = Lista(pgLancamentos, "cbTipCCC");
    cbTipCCC->hide();
    // The stack numbers its pages in the order they are added, so the cheques are page 0 and the
    // entries page 1. The first one added is shown until another is selected.
    nbDetalhe->addWidget(pgCheques);
    nbDetalhe->addWidget(pgLancamentos);
    ld->addWidget(nbDetalhe);
    spDetalhe->addWidget(pnDetalhe);
    l->addWidget(spDetalhe);
    // A column is described by four parts split by tabs: field name, width, title and a T or F
    // mark. The order of the strings is the order of the columns.
    grdCheques->SetSelected({
        "STATUS\t15\tSituação\tT", "CODBCO\t5\tBanco\tT", "CODAGE\t7\tAgência\tT", "NUMCHE\t8\tCheque\tT",
        "NUMCON\t12\tConta\tT", "SERCHE\t6\tSérie do Cheque\tT", "NUMDOC\t15\tDocumento\tT", "ATU_EM\t16\tAtualizado Em\tT",
        "DATVEN\t10\tData Vencimento\tT", "DATOPE\t16\tData Operação\tT", "PAGAME\t10\tData Pagamento\tT",
        "NUMDEP\t5\tNº Depósito\tT", "ALINEA\t5\tAlínea\tT", "AUTORI\t10\tAutorização\tT", "OBSLOG\t20\tObservação\tT",
        "CDCMC7\t30\tCódigo CMC7\tT", "VLRCHE\t12\tValor Cheque\tT", "VLRDIF\t12\tValor Diferença\tT",
        "VLRORI\t12\tValor Origem\tT", "PLACAS\t8\tPlacas\tT", "APEUSU\t12\tUsuário\tT", "DESCOB\t15\tPortador\tT",
        "FILCLI\t4\tfilcli\tT", "CODCLI\t7\tcodcli\tT", "NOMCLI\t20\tnomcli\tT"});
    // The F mark is on five columns: value, account type, plates, complement and document. Three
    // of them, NUMDOC, TIPCCC and VLRLAN, are those ConfereLancamentos requires to be filled.
    grdLanca->SetSelected({
        "FILCLI\t4\tFILCLI\tT", "CODCLI\t7\tCODCLI\tT", "CLIENTE\t20\tCLIENTE\tT", "APEUSU\t12\tUsuário\tT",
        "DATOPE\t16\tData\tT", "VLRLAN\t12\tValor Lançamento\tF", "SITUACAO\t10\tSituação\tT",
        "TIPCCC\t15\tTipo Conta Corrente\tF", "PLACAS\t8\tPlacas\tF", "COMPLE\t20\tComplemento\tF",
        "NUMDOC\t15\tDocumento\tF", "FATURA\t6\tFaturado\tT", "NUMECF\t4\tECF\tT", "FATURAR\t6\tFaturar?\tT"});
    // The signal brings the index that was clicked, but the handler takes no argument, so it is
    // dropped here.
    connect(grdParcelas, &QAbstractItemView::doubleClicked, this, [this] { grdParcelasDblClick(); });
}

// The pages that only show: user-defined columns, change log, authorisations, operations,
// billed sales and correction letters.
void TFrmConNot::MontaPaginasConsulta()
{
    tsPersonalizado = Pagina(pcNota, "tsPersonalizado", QStringLiteral("&6 - Personalizado"));
    auto* lp = new QVBoxLayout(tsPersonalizado);
    // Left without fields at this point, and VinculaCampos does not bind it to a dataset as it
    // does the grids.
    pnPersonalizado = new TZRecordViewPanel(tsPersonalizado);
    pnPersonalizado->setObjectName(QStringLiteral("pnPersonalizado"));
    lp->addWidget(pnPersonalizado, 1);

    tsAlteracoes = Pagina(pcNota, "tsAlteracoes", QStringLiteral("&7 - Alterações"));
    auto* la = new QVBoxLayout(tsAlteracoes);
    grdLog = Grade(tsAlteracoes, "grdLog");
    grdLog->SetSelected({"APEUSU\t12\tUsuário\tT", "DATOPE\t16\tData de Alteração\tT", "MSGLOG\t40\tAlteração\tT",
                         "NOMMAQ\t15\tEstação\tT", "NOMSIS\t12\tMódulo\tT", "USEROS\t12\tUsuário do SO\tT",
                         "VERBAS\t8\tVersão da Base de Dados\tT", "VERSIS\t10\tVersão do Sistema\tT"});
    // Shows the message of the current log row in full, since it is bound to the same query as
    // grdLog, where the column is 40 wide and a long text may be cut.
    DBMSGLOG = Texto(tsAlteracoes, "DBMSGLOG");
    la->addWidget(grdLog, 2);
    la->addWidget(DBMSGLOG, 1);

    tsAutorizacoes = Pagina(pcNota, "tsAutorizacoes", QStringLiteral("&8 - Autorizações"));
    auto* lu = new QVBoxLayout(tsAutorizacoes);
    grdAut = Grade(tsAutorizacoes, "grdAut");
    grdAut->SetSelected({"CODAUT\t12\tCódigo\tT", "APERES\t12\tUsuário\tT", "DATAUT\t16\tData\tT",
                         "COMAUT\t40\tComplemento\tT"});
    lu->addWidget(grdAut);

    tsOperacoes = Pagina(pcNota, "tsOperacoes", QStringLiteral("&9 - Operações"));
    auto* lo = new QVBoxLayout(tsOperacoes);
    grdOpe = Grade(tsOperacoes, "grdOpe");
    grdOpe->SetSelected({"NUMITE\t5\tItem\tT", "CUPFIS\t10\tCupom Fiscal\tT", "VLROPE\t14\tValor\tT",
                         "TIPOPE\t15\tTipo\tT", "DOCUME\t30\tDocumento\tT", "DATOPE\t16\tData\tT", "CLIENTE\t25\tCliente\tT"});
    // These two memos repeat the type and document of the operation current in grdOpe, with room
    // for texts longer than their columns.
    DBTIPOPE = Texto(tsOperacoes, "DBTIPOPE");
    DBDOCUME = Texto(tsOperacoes, "DBDOCUME");
    lo->addWidget(grdOpe, 2);
    auto* lt = new QHBoxLayout;
    lt->addWidget(DBTIPOPE);
    lt->addWidget(DBDOCUME);
    lo->addLayout(lt, 1);

    // The digits 1 to 9 are taken as shortcuts by the earlier pages, so this tab and the ones
    // after it have none.
    tsVendasFaturadas = Pagina(pcNota, "tsVendasFaturadas", QStringLiteral("Vendas Faturadas"));
    auto* lf = new QVBoxLayout(tsVendasFaturadas);
    grdVendasFaturadas = Grade(tsVendasFaturadas, "grdVendasFaturadas");
    grdVendasFaturadas->SetSelected({"CODFIL\t4\tFilial\tT", "CODSER\t4\tSérie\tT", "NUMECF\t4\tECF\tT",
                                     "NUMNOT\t8\tNota\tT", "DATHOR\t16\tData\tT", "VLRNOT\t12\tValor Total\tT",
                                     "DESCON\t8\tDesconto\tT", "VLRLIQ\t12\tValor Líquido\tT"});
    lf->addWidget(grdVendasFaturadas);

    tsCartaCorrecao = Pagina(pcNota, "tsCartaCorrecao", QStringLiteral("Carta de Correção Eletrônica"));
    auto* lcc = new QVBoxLayout(tsCartaCorrecao);
    grdCartas = Grade(tsCartaCorrecao, "grdCartas");
    // The protocol in the last column is what btImprimirCartaClick sends to identify the letter to
    // print, so the row selected here decides which one is printed.
    grdCartas->SetSelected({"DATINC\t16\tData de Inclusão\tT", "SEFAZ\t15\tEnviada para\tT", "TEXTOC\t50\tCorreção\tT",
                            "DATREG\t16\tData do Registro\tT", "PROTOC\t16\tProtocolo\tT"});
    lcc->addWidget(grdCartas);
}

void TFrmConNot::MontaPaginaVendedores()
{
    tsVendedores = Pagina(pcNota, "tsVendedores", QStringLiteral("Vendedores"));
    auto* l = new QVBoxLayout(tsVendedores);
    tbVendedores = new QToolBar(tsVendedores);
    tbVendedores->setObjectName(QStringLiteral("tbVendedores"));
    // The toolbar owns both actions and no member keeps them here, so code that needs one has to
    // find it by this object name or through the toolbar.
    tbVendedores->addAction(QStringLiteral("Inclui"))->setObjectName(QStringLiteral("acIncluiVendedor"));
    tbVendedores->addAction(QStringLiteral("Exclui"))->setObjectName(QStringLiteral("acExcluiVendedor"));
    grdVendedores = Grade(tsVendedores, "grdVendedores");
    // The grid has a single column, and the list below it is bound to the same field, CHAVE.
    // Pending changes in these rows count as a change of sellers in ConfereComissoes, which can
    // refuse the save or reopen the commissions.
    grdVendedores->SetSelected({"CHAVE\t20\tVendedor\tF"});
    DBCHAVE_VEN = Lista(tsVendedores, "DBCHAVE_VEN");
    l->addWidget(tbVendedores);
    l->addWidget(grdVendedores, 1);
    l->addWidget(DBCHAVE_VEN);
}

// The controls bound to the datasets (after the lists of the combos were filled).
void TFrmConNot::VinculaCampos()
{
    // Needs the data module and the controls of MontaTela to exist already, because the pointers
    // are used without a test.
    TZQuery* v = m_dm->Venda;
    // The first pair spells out its type so that the rest of the list, made of different control
    // classes, converts to QWidget*. A wrong field name here compiles, as it is plain text, so it
    // must be checked against the query of the sale.
    for (auto [w, campo] : {std::pair<QWidget*, const char*>{DBNOMCLI, "NOMCLI"}, {DBULTNOM, "ULTNOM"},
                            {DBPLACAS, "PLACAS"}, {DBQTD_KM, "QTD_KM"}, {DBDATHOR, "DATHOR"}, {DBCNT_RO, "CNT_RO"},
                            {DBNATUREZA, "NATUREZA"}, {DBEMAILC, "EMAILC"}, {DBAPEPGT, "APEPGT"}, {DBVLRNOT, "VLRNOT"},
                            {DBDESCONTO_PER, "DESCONTO_PER"}, {DBDESCONTO_VAL, "DESCONTO_VAL"}, {DBVLRLIQ, "VLRLIQ"},
                            {DBBASUBS1, "BASUBS1"}, {DBSUBSTT1, "SUBSTT1"}, {DBAPEUSU, "APEUSU"}, {DBCODGUI, "CODGUI"},
                            {DBCMSIND_PER, "CMSIND_PER"}, {DBVLRSAD, "VLRSAD"}, {DBVLRIBP, "VLRIBP"},
                            {DBVLRFRE1, "VLRFRE1"}, {DBDOCNFP, "DOCNFP"}, {DBCHAVEA, "CHAVEA"}, {DBPROAUT, "PROAUT"},
                            {DBDATAUT, "DATAUT"}, {DBPROCAN, "PROCAN"}, {DBDATCAN, "DATCAN"}, {DBSATSER, "SATSER"},
                            {DBSATCFE, "SATCFE"}, {DBCHVCAN, "CHVCAN"}, {DBSATCAN, "SATCAN"}, {DBNUMNFS, "NUMNFS"},
                            {DBOBSERV, "OBSERV"}, {DBOBSFIS, "OBSFIS"}})
        VinculaCampo(w, v, QString::fromLatin1(campo));
    VinculaCampo(ckImprim, v, QStringLiteral("IMPRIM"));
    // Text and code are paired by position: a sale stored with C is shown as "Cancelada".
    // Reordering one list without the other would show a wrong situation.
    VinculaCampo(DBFLGEST, v, QStringLiteral("FLGEST"))
        ->DefineValoresCombo({QStringLiteral("Em aberta"), QStringLiteral("Cancelada"), QStringLiteral("Quitada")},
                             {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("Q")});
    VinculaLista(DBCODCTR, v, "CODCTR");
    VinculaLista(cb_apeven, v, "USUVEN");
    VinculaLista(cb_vdd_principal, v, "USUVENP");
    // Together with CODGUI, bound above, this forms the indicator's key, one of the things whose
    // change makes ConfereComissoes look at the commissions.
    VinculaLista(ed_IndFil, v, "FILGUI");
    VinculaLista(DBFLGNFE, v, "FLGNFE");
    // The indicator's name comes from a query of its own and not from the sale, so it shows
    // whatever partner that query has loaded.
    VinculaCampo(DBNOMIND, m_dm->qr_Parceiro, QStringLiteral("NOMCLI"));
    TZQuery* itens = m_dm->qrDin_Itens;
    VinculaLista(cb_apevdd, itens, "USUVDD");
    VinculaLista(DBCODENQ, itens, "CODENQ");
    VinculaLista(DBCODCES, itens, "CODCES");
    VinculaLista(DBSITIPI, itens, "SITIPI");
    VinculaLista(DBTRAIMP, itens, "TRAIMP");
    // Memo and grid share one dataset here, and likewise for the operations below, which is what
    // keeps a memo on the row selected in its grid.
    VinculaCampo(DBMSGLOG, m_dm->qr_Log, QStringLiteral("MSGLOG"));
    VinculaCampo(DBTIPOPE, m_dm->qr_Ope, QStringLiteral("TIPOPE"));
    VinculaCampo(DBDOCUME, m_dm->qr_Ope, QStringLiteral("DOCUME"));
    VinculaLista(DBCHAVE_VEN, m_dm->qrVendedores, "CHAVE");
    grdItens->SetDataSet(itens);
    grdParcelas->SetDataSet(m_dm->qrDin_Parcelas);
    // The detail follows the instalment the user moves to (the opening shows it itself).
    connect(m_dm->qrDin_Parcelas, &TZQuery::CursorMovido, this, [this] { SegueParcela(); });
    grdCheques->SetDataSet(m_dm->qrCheques);
    // The grid shows the entries that pass the query's filter. ConfereLancamentos lifts that
    // filter, so a save can be refused because of an entry that is not visible here.
    grdLanca->SetDataSet(m_dm->qrLanca);
    grdLog->SetDataSet(m_dm->qr_Log);
    grdAut->SetDataSet(m_dm->qr_Aut);
    grdOpe->SetDataSet(m_dm->qr_Ope);
    grdVendedores->SetDataSet(m_dm->qrVendedores);
    grdVendasFaturadas->SetDataSet(m_dm->qrVendasFaturadas);
    grdCartas->SetDataSet(m_dm->qrCartaConsulta);
    // Copied once, like the lists of VinculaLista, so cbTipCCC must be filled before this point.
    QStringList tipos, codigos;
    for (int i = 0; i < cbTipCCC->count(); ++i) {
        tipos << cbTipCCC->itemText(i);
        codigos << cbTipCCC->itemData(i).toString();
    }
    TZEditorColuna tipo;
    // The column gets a list as its editor. Texts and codes match by position, so both must keep
    // the same length and order.
    tipo.tipo = TZEditorColuna::ecLista;
    tipo.itens = tipos;
    tipo.valores = codigos;
    grdLanca->DefineEditorColuna(QStringLiteral("TIPCCC"), tipo);
}
