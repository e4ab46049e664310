/*
 * Lets the user pick partners by many criteria, mark some of them in a grid and print labels or
 * letters for the marked ones. Checa keeps each control in step with its box; btPesquisarClick
 * validates the fields and hands the result of Criterios to the data module, which fills
 * qrDinEtiqueta. The window is then in its result state, with the criteria locked, until
 * btDesfazClick or the end of a print calls EstadoCriterios and BloqueiaFiltros(false). The
 * loyalty class and the letter format live in process-wide variables, so they outlast the window.
 */
#include "ZVFETIQT.h"

#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDETIQT.h"
#include "ZVFDUMMY.h"
#include "ZVFLCPAR.h"
#include "ZVFRELAT.h"
#include "ZVRETIQT.h"
#include "ZVRRelatorio.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMalaDiretaRegras.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"
#include "ZVUTeclasJanela.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

static TRegistraJanela s_registro("frmImprimeEtiquetas", [](QWidget* pai) -> QWidget* { return new TfrmImprimeEtiquetas(pai); });

namespace {
QString U(const char* t) { return QString::fromUtf8(t); }
const QString Aviso = QStringLiteral("Aviso");
constexpr int IndiceDominioFiliais = 31;

// Kept for the process (the window's unit state).
int g_codigoFidelidade = 0;
// Here -1 means that no format was chosen, because FormShow and btCorrespondenciaClick accept 0 as
// a code. The loyalty class above uses 0 for none.
int g_codigoFormato = -1;

// Enables or disables a control and gives its field background the matching colour. The colour is
// read from the application's palette, not from the control, so repeated calls always start from
// the normal shades and a disabled field gets its white back.
void Pinta(QWidget* w, bool habilitado)
{
    w->setEnabled(habilitado);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(habilitado ? QPalette::Base : QPalette::Button));
    w->setPalette(p);
}

bool Vazia(const QDateEdit* d) { return d->date() == TfrmImprimeEtiquetas::DataVazia(); }

// Makes a date field that can look empty. Qt shows the special text when the date equals the
// minimum, so the minimum and the starting date must both be DataVazia. The text is one blank
// because an empty one would switch the feature off.
QDateEdit* NovaData(QWidget* pai, const char* nome)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(QString::fromLatin1(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setMinimumDate(TfrmImprimeEtiquetas::DataVazia());
    d->setSpecialValueText(QStringLiteral(" "));
    d->setCalendarPopup(true);
    d->setDate(TfrmImprimeEtiquetas::DataVazia());
    PermiteDataEmBranco(d);
    return d;
}
// The criteria controls, each with the object name the rules and the tests find it by.
QCheckBox* ck(QWidget* pai, const char* nome, const QString& texto)
{
    auto* c = new QCheckBox(texto, pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}
// Qt selects the first item when items enter an empty combo. Setting -1 afterwards leaves nothing
// chosen, which is what the checks for a missing choice in btPesquisarClick look for.
QComboBox* combo(QWidget* pai, const char* nome, const QStringList& itens = {})
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->addItems(itens);
    c->setCurrentIndex(-1);
    return c;
}
QLineEdit* edit(QWidget* pai, const char* nome, int tamanho = 0, bool leitura = false)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    // Zero leaves the normal length of the control; it does not mean a field that takes no text.
    if (tamanho)
        e->setMaxLength(tamanho);
    e->setReadOnly(leitura);
    return e;
}
QToolButton* botao(QWidget* pai, const char* nome)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(QStringLiteral("..."));
    return b;
}
} // namespace

// This date stands for an empty field throughout the window. It is also the minimum of the date
// controls, so no earlier date can be entered, and Criterios turns it into a null date for the
// periods.
QDate TfrmImprimeEtiquetas::DataVazia() { return QDate(1899, 12, 30); }
int TfrmImprimeEtiquetas::CodigoFidelidade() { return g_codigoFidelidade; }
int TfrmImprimeEtiquetas::CodigoFormato() { return g_codigoFormato; }

// Only the controls are built here. The lists are read from the database when the window is first
// shown, in FormShow.
TfrmImprimeEtiquetas::TfrmImprimeEtiquetas(QWidget* pai, TdmImprimeEtiquetas* dm)
    : QWidget(pai), m_dm(dm ? dm : CriaDmImprimeEtiquetas())
{
    setObjectName(QStringLiteral("frmImprimeEtiquetas"));
    setWindowTitle(QStringLiteral("Mala Direta"));
    MontaTela();
}

TfrmImprimeEtiquetas::~TfrmImprimeEtiquetas() = default;

// The order matters: the search group and the tabs are placed in pnCriterios and PageControl,
// which must exist first, and LigaEventos uses controls from all the parts, so it follows them.
// The key preview comes after that, when the whole window is built.
void TfrmImprimeEtiquetas::MontaTela()
{
    auto* raiz = new QHBoxLayout(this);
    pnCriterios = new QWidget(this);
    pnCriterios->setObjectName(QStringLiteral("pnCriterios"));
    auto* esquerda = new QVBoxLayout(pnCriterios);
    raiz->addWidget(pnCriterios);

    MontaBuscaDireta(esquerda);
    PageControl = new QTabWidget(pnCriterios);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    esquerda->addWidget(PageControl, 1);

    MontaAbaGeral();
    MontaAbaClassificacao();
    MontaAbaEnderecos();
    MontaAbaFiltros();
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), pnCriterios);
    btPesquisar->setObjectName(QStringLiteral("btPesquisar"));
    btPesquisar->setToolTip(QStringLiteral("Pesquisar acordo com os filtros selecionados. Via teclado use F4."));
    esquerda->addWidget(btPesquisar);

    MontaResultado(raiz);
    MontaMenuEtiquetas();
    LigaEventos();
    PreviaTeclasControles(this);
    resize(1150, 650);
}

// The direct search by one partner. The name field is read-only: SelecionaParceiro fills it from
// the branch and code, both when the code is typed and when the button opens the lookup.
void TfrmImprimeEtiquetas::MontaBuscaDireta(QVBoxLayout* esquerda)
{
    // Busca Direta.
    auto* gbDireta = new QGroupBox(QStringLiteral("Busca Direta:"), pnCriterios);
    auto* ld = new QHBoxLayout(gbDireta);
    cbParceiro = ck(gbDireta, "cbParceiro", QStringLiteral("Parceiro"));
    cbFilial = combo(gbDireta, "cbFilial");
    cbCodigo = edit(gbDireta, "cbCodigo", 6);
    cbCodigoBotao = botao(gbDireta, "cbCodigoBotao");
    edNomePar = edit(gbDireta, "edNomePar", 0, true);
    for (QWidget* w : std::initializer_list<QWidget*>{cbParceiro, cbFilial, cbCodigo, cbCodigoBotao, edNomePar})
        ld->addWidget(w);
    esquerda->addWidget(gbDireta);
    esquerda->addWidget(new QLabel(U("Condições de Busca"), pnCriterios));
}

// Each criterion takes one grid row: r stays the same while its controls are added and grows with
// the last of them. A new criterion must keep that single increment, or it would share a row with
// its neighbour.
void TfrmImprimeEtiquetas::MontaAbaGeral()
{
    // 1. Geral.
    ts1 = new QWidget;
    ts1->setObjectName(QStringLiteral("ts1"));
    auto* g1 = new QGridLayout(ts1);
    int r = 0;
    ckPessoa = ck(ts1, "ckPessoa", QStringLiteral("Pessoa"));
    // The position of the item goes to the criteria as tipoPessoa, from 0 for Física to 5 for
    // Filial, so the order is part of the meaning.
    cbPessoa = combo(ts1, "cbPessoa", {U("Física"), U("Jurídica"), QStringLiteral("Entidade"), QStringLiteral("Especial"),
                                       QStringLiteral("M.E."), QStringLiteral("Filial")});
    g1->addWidget(ckPessoa, r, 0);
    g1->addWidget(cbPessoa, r++, 1, 1, 4);
    ckSexo = ck(ts1, "ckSexo", QStringLiteral("Sexo"));
    // Criterios adds one to the position: Masculino is sent as 1 and Feminino as 2.
    cbSexo = combo(ts1, "cbSexo", {QStringLiteral("Masculino"), QStringLiteral("Feminino")});
    g1->addWidget(ckSexo, r, 0);
    g1->addWidget(cbSexo, r++, 1, 1, 4);
    ckEstCiv = ck(ts1, "ckEstCiv", QStringLiteral("Estado Civil"));
    // Sent by position without an offset: Indefinido is 0 and Casado is 2.
    cbEstCiv = combo(ts1, "cbEstCiv", {QStringLiteral("Indefinido"), QStringLiteral("Solteiro"), QStringLiteral("Casado"), U("Viúvo"),
                                       QStringLiteral("Divorciado"), QStringLiteral("Amasiado"), QStringLiteral("Separado")});
    g1->addWidget(ckEstCiv, r, 0);
    g1->addWidget(cbEstCiv, r++, 1, 1, 4);
    ckVinculado = ck(ts1, "ckVinculado", QStringLiteral("Vinculado a"));
    cbVinFil = combo(ts1, "cbVinFil");
    VinCod = edit(ts1, "VinCod", 6);
    VinCodBotao = botao(ts1, "VinCodBotao");
    edVinNome = edit(ts1, "edVinNome", 0, true);
    g1->addWidget(ckVinculado, r, 0);
    g1->addWidget(cbVinFil, r, 1);
    g1->addWidget(VinCod, r, 2);
    g1->addWidget(VinCodBotao, r, 3);
    g1->addWidget(edVinNome, r++, 4);
    ckFidelizacao = ck(ts1, "ckFidelizacao", U("Fidelização"));
    cbFide = new QTreeWidget(ts1);
    cbFide->setObjectName(QStringLiteral("cbFide"));
    cbFide->setHeaderHidden(true);
    cbFide->setMaximumHeight(80);
    g1->addWidget(ckFidelizacao, r, 0);
    g1->addWidget(cbFide, r++, 1, 1, 4);
    ckAniversario = ck(ts1, "ckAniversario", U("Aniversário:"));
    // The three buttons have the same parent, so Qt keeps just one of them checked. rbAmbos is the
    // starting choice, and Criterios falls back to it when neither of the other two is checked.
    rbParceiro = new QRadioButton(QStringLiteral("Somente do Parceiro"), ts1);
    rbContato = new QRadioButton(QStringLiteral("Somente do Contato"), ts1);
    rbAmbos = new QRadioButton(QStringLiteral("Parceiro ou Cliente"), ts1);
    rbAmbos->setChecked(true);
    g1->addWidget(ckAniversario, r, 0);
    g1->addWidget(rbParceiro, r, 1);
    g1->addWidget(rbContato, r, 2);
    g1->addWidget(rbAmbos, r++, 3, 1, 2);
    ckDatNas = ck(ts1, "ckDatNas", QStringLiteral("Nascimento:"));
    edDiaIni = edit(ts1, "edDiaIni", 2);
    edMesIni = edit(ts1, "edMesIni", 2);
    edDiaFim = edit(ts1, "edDiaFim", 2);
    edMesFim = edit(ts1, "edMesFim", 2);
    // This label and the other three beside the day and age fields have no member. Checa finds
    // them by object name, so renaming one here must be matched there, where the pointer is used
    // without a test.
    auto* lbIni = new QLabel(U("Inicio (dia/mês):"), ts1);
    lbIni->setObjectName(QStringLiteral("lbIni"));
    auto* lbFim = new QLabel(U("Final (dia/mês):"), ts1);
    lbFim->setObjectName(QStringLiteral("lbFim"));
    g1->addWidget(ckDatNas, r, 0);
    auto* lnas = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{lbIni, edDiaIni, edMesIni, lbFim, edDiaFim, edMesFim})
        lnas->addWidget(w);
    g1->addLayout(lnas, r++, 1, 1, 4);
    CkIdade = ck(ts1, "CkIdade", QStringLiteral("Idade:"));
    edIdadeDe = edit(ts1, "edIdadeDe", 3);
    edIdadeAte = edit(ts1, "edIdadeAte", 3);
    auto* lbDe = new QLabel(QStringLiteral("de:"), ts1);
    lbDe->setObjectName(QStringLiteral("lbIdadeDe"));
    auto* lbA = new QLabel(QStringLiteral("a:"), ts1);
    lbA->setObjectName(QStringLiteral("lbIdadeAte"));
    g1->addWidget(CkIdade, r, 0);
    auto* lid = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{lbDe, edIdadeDe, lbA, edIdadeAte})
        lid->addWidget(w);
    g1->addLayout(lid, r++, 1, 1, 4);
    // CBORDEM is the box and cbOrdem its list; the names differ only in case. The list starts at
    // Nome, and Criterios reads its position whether or not the box is ticked, so without a choice
    // the order is by name.
    CBORDEM = ck(ts1, "CBORDEM", QStringLiteral("Ordem"));
    cbOrdem = combo(ts1, "cbOrdem", {QStringLiteral("Nome"), U("Código")});
    cbOrdem->setCurrentIndex(0);
    g1->addWidget(CBORDEM, r, 0);
    g1->addWidget(cbOrdem, r++, 1, 1, 4);
    // After the last increment r is an empty row; giving it the spare height keeps the criteria
    // together at the top.
    g1->setRowStretch(r, 1);
    PageControl->addTab(ts1, QStringLiteral("&1.Geral"));
}

void TfrmImprimeEtiquetas::MontaAbaClassificacao()
{
    // 2. Classificação.
    ts2 = new QWidget;
    ts2->setObjectName(QStringLiteral("ts2"));
    auto* l2 = new QVBoxLayout(ts2);
    pnPapeis = new QWidget(ts2);
    pnPapeis->setObjectName(QStringLiteral("pnPapeis"));
    auto* lp = new QVBoxLayout(pnPapeis);
    // Position i here is also position i of LetrasPapeisMala, from which Criterios takes the
    // letter. A role added or moved has to change in both places, and the fixed 10 and the display
    // order below must follow.
    const char* const papeis[10][2] = {{"ckProdutor", "Produtor"},
                                       {"ckTransportador", "Transportador"},
                                       {"ckCliTransp", "Cliente Transportadora"},
                                       {"ckRepresentante", "Representante"},
                                       {"ckIndicador", "Indicador de Vendas"},
                                       {"ckMotorista", "Motorista"},
                                       {"ckTecProprio", "Técnico Próprio"},
                                       {"ckTecTerceiro", "Técnico Terceirizado"},
                                       {"ckCartoes", "Administ. de Cartões"},
                                       {"ckFornecedor", "Fornecedor"}};
    // Shown (and tabbed through) with "Fornecedor" second; the indexes follow the role letters.
    for (int i : {0, 9, 1, 2, 3, 4, 5, 6, 7, 8}) {
        ckPapel[i] = ck(pnPapeis, papeis[i][0], U(papeis[i][1]));
        lp->addWidget(ckPapel[i]);
    }
    // The user role is kept outside ckPapel because it has no letter in papeis: it travels as a
    // flag of its own. It still sits in pnPapeis, so it is locked with the others.
    ckUsuario = ck(pnPapeis, "ckUsuario", U("Usuário"));
    lp->addWidget(ckUsuario);
    l2->addWidget(pnPapeis);
    // Placed outside pnPapeis, so enabling or disabling that panel leaves it alone.
    // BloqueiaFiltros handles it through its list of boxes.
    cbCli = ck(ts2, "cbCli", QStringLiteral("Cliente Comum"));
    l2->addWidget(cbCli);
    l2->addStretch();
    PageControl->addTab(ts2, U("&2.Classificação"));
}

void TfrmImprimeEtiquetas::MontaAbaEnderecos()
{
    // 3. Endereços.
    ts3 = new QWidget;
    ts3->setObjectName(QStringLiteral("ts3"));
    auto* g3 = new QGridLayout(ts3);
    ckCidade = ck(ts3, "ckCidade", QStringLiteral("Estado e Cidade"));
    cbCidade = combo(ts3, "cbCidade");
    ckRegiao = ck(ts3, "ckRegiao", U("Região"));
    cbRegiao = combo(ts3, "cbRegiao");
    g3->addWidget(ckCidade, 0, 0);
    g3->addWidget(cbCidade, 0, 1);
    g3->addWidget(ckRegiao, 1, 0);
    g3->addWidget(cbRegiao, 1, 1);
    // These four boxes stand alone, with no field that depends on them, so they are not connected
    // to Checa.
    ckCobranca = ck(ts3, "ckCobranca", U("Somente endereço de cobrança"));
    ckCorrespondencia = ck(ts3, "ckCorrespondencia", U("Somente endereço de correspondência"));
    ckNotaFiscal = ck(ts3, "ckNotaFiscal", U("Somente endereço para uso em NF"));
    ckUnico = ck(ts3, "ckUnico", U("Imprimir único end. de correspondência p/ pessoa"));
    int r3 = 2;
    for (QCheckBox* c : {ckCobranca, ckCorrespondencia, ckNotaFiscal, ckUnico})
        g3->addWidget(c, r3++, 0, 1, 2);
    g3->setRowStretch(r3, 1);
    PageControl->addTab(ts3, QStringLiteral("&3. - Endereços"));
}

void TfrmImprimeEtiquetas::MontaAbaFiltros()
{
    // 4. + Filtros.
    ts4 = new QWidget;
    ts4->setObjectName(QStringLiteral("ts4"));
    auto* g4 = new QGridLayout(ts4);
    int r4 = 0;
    for (int i = 0; i < 3; ++i) {
        // The names count from 1 and the arrays from 0: ckCateg[0] is named ckCateg1. The
        // temporary byte array lives until the call ends, long enough because ck copies the name.
        ckCateg[i] = ck(ts4, QStringLiteral("ckCateg%1").arg(i + 1).toLatin1().constData(), QStringLiteral("Categoria%1").arg(i + 1));
        cbCateg[i] = combo(ts4, QStringLiteral("cbCateg%1").arg(i + 1).toLatin1().constData());
        g4->addWidget(ckCateg[i], r4, 0);
        g4->addWidget(cbCateg[i], r4++, 1, 1, 2);
    }
    ckTipoCC = ck(ts4, "ckTipoCC", QStringLiteral("Tipo de C.C."));
    cbTipoCC = combo(ts4, "cbTipoCC");
    g4->addWidget(ckTipoCC, r4, 0);
    g4->addWidget(cbTipoCC, r4++, 1, 1, 2);
    ckDataFatura = ck(ts4, "ckDataFatura", QStringLiteral("Data da Fatura"));
    edDataFatura = NovaData(ts4, "edDataFatura");
    // The position is cast to TEnderecoFatura in Criterios, so these three items must stay in the
    // order of that type. FormShow selects the first one.
    cbEndereco = combo(ts4, "cbEndereco", {U("Cobrança"), QStringLiteral("Entrega"), QStringLiteral("Fatura")});
    g4->addWidget(ckDataFatura, r4, 0);
    g4->addWidget(edDataFatura, r4, 1);
    g4->addWidget(cbEndereco, r4++, 2);
    ckExcetoCC = ck(ts4, "ckExcetoCC", QStringLiteral("Exceto C/C"));
    g4->addWidget(ckExcetoCC, r4++, 0);
    ckAtualizacao = ck(ts4, "ckAtualizacao", U("Data da última atualização do cadastro"));
    edAtuDe = NovaData(ts4, "edAtuDe");
    edAtuAte = NovaData(ts4, "edAtuAte");
    g4->addWidget(ckAtualizacao, r4, 0);
    g4->addWidget(edAtuDe, r4, 1);
    g4->addWidget(edAtuAte, r4++, 2);
    ckFilial = ck(ts4, "ckFilial", QStringLiteral("Filial"));
    cbFilialCad = combo(ts4, "cbFilialCad");
    g4->addWidget(ckFilial, r4, 0);
    g4->addWidget(cbFilialCad, r4++, 1, 1, 2);
    // Either date may stay empty, which leaves that side of the period open. Unticking the box
    // clears both, as wired in LigaEventos.
    ckPeriodo = ck(ts4, "ckPeriodo", U("Período - Parcelas em aberto"));
    edPerDe = NovaData(ts4, "edPerDe");
    edPerAte = NovaData(ts4, "edPerAte");
    g4->addWidget(ckPeriodo, r4, 0);
    g4->addWidget(edPerDe, r4, 1);
    g4->addWidget(edPerAte, r4++, 2);
    g4->setRowStretch(r4, 1);
    PageControl->addTab(ts4, QStringLiteral("&4.+ Filtros"));
}

void TfrmImprimeEtiquetas::MontaResultado(QHBoxLayout* raiz)
{
    // Result.
    auto* direita = new QVBoxLayout;
    raiz->addLayout(direita, 1);
    auto* lg = new QHBoxLayout;
    grdEtiquetas = new TZGrade(this);
    grdEtiquetas->setObjectName(QStringLiteral("grdEtiquetas"));
    grdEtiquetas->AllowInsert = false;
    grdEtiquetas->AllowDelete = false;
    // The parts are field, width, title and a last letter. VIRTUAL, the print mark, is the only
    // column with F there; the others carry T. The grid is tied to the module's query, so a search
    // fills it directly.
    grdEtiquetas->SetSelected({QStringLiteral("VIRTUAL\t7\tImprimir\tF"), QStringLiteral("NOME\t35\tNome\tT"),
                               U("NASCIM\t8\tData de Aniversário\tT"), QStringLiteral("INSEST\t14\tIns. Est.\tT"),
                               U("ENDERE\t35\tEndereço\tT"), U("NUMERO\t8\tNúmero\tT"), QStringLiteral("CODCEP\t10\tCEP\tT"),
                               QStringLiteral("TELEFONE\t15\tTelefone\tT"), QStringLiteral("SIGEST\t3\tEstado\tT"),
                               QStringLiteral("NOMCID\t20\tCidade\tT"), QStringLiteral("CONTAT\t20\tContato\tT"),
                               QStringLiteral("BAIRRO\t20\tBairro\tT"), QStringLiteral("COMPLE\t20\tComplemento\tT"),
                               QStringLiteral("E_MAIL\t25\tE-Mail\tT")});
    grdEtiquetas->DefineColunaMarca(QStringLiteral("VIRTUAL"));
    grdEtiquetas->SetDataSet(m_dm->qrDinEtiqueta);
    lg->addWidget(grdEtiquetas, 1);
    auto* lm = new QVBoxLayout;
    const auto marca = [&](const char* nome, const QString& dica, int figura) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        b->setIcon(ObtemDummy()->img_forms_cor_16.Icone(figura));
        lm->addWidget(b);
        return b;
    };
    bt_InvImprimir = marca("bt_InvImprimir", U("Inverter seleção"), 84);
    bt_MarcaTodosImprimir = marca("bt_MarcaTodosImprimir", QStringLiteral("Marcar todos"), 85);
    bt_DesmarcaTodosImprimir = marca("bt_DesmarcaTodosImprimir", QStringLiteral("Desmarcar todos"), 9);
    lm->addStretch();
    lg->addLayout(lm);
    direita->addLayout(lg, 1);
    auto* lb = new QHBoxLayout;
    lb->addWidget(new QLabel(QStringLiteral("Porta para impressora texto"), this));
    edPorta = edit(this, "edPorta");
    // Used when labels are printed as text; the graphic route does not read it.
    edPorta->setText(QStringLiteral("lpt1"));
    lb->addWidget(edPorta);
    lb->addWidget(new QLabel(U("Formato da Correspondência"), this));
    cbFormato = combo(this, "cbFormato");
    cbFormato->setEditable(true);
    lb->addWidget(cbFormato, 1);
    btCorrespondencia = new QPushButton(U("&Correspondência"), this);
    btCorrespondencia->setObjectName(QStringLiteral("btCorrespondencia"));
    btCorrespondencia->setToolTip(U("Imprimir relação (Correspondência). Via teclado use F9."));
    btDesfaz = new QPushButton(QStringLiteral("&Desfaz"), this);
    btDesfaz->setObjectName(QStringLiteral("btDesfaz"));
    btDesfaz->setToolTip(U("Cancelar alterações. Via teclado use Esc."));
    btImprime = new QToolButton(this);
    btImprime->setObjectName(QStringLiteral("btImprime"));
    btImprime->setText(QStringLiteral("&Etiquetas"));
    btImprime->setToolTip(U("Imprimir relação (Etiquetas). Via teclado use F8."));
    // The arrow opens the menu, while the button itself reports a click without a menu item.
    // btImprimeClick returns at once in that case, so the kind of label is chosen in the menu.
    btImprime->setPopupMode(QToolButton::MenuButtonPopup);
    for (QWidget* w : std::initializer_list<QWidget*>{btCorrespondencia, btDesfaz, btImprime})
        lb->addWidget(w);
    direita->addLayout(lb);
}

void TfrmImprimeEtiquetas::MontaMenuEtiquetas()
{
    // The label menu: "Gráfico" and "Texto", each "Padrão" and the saved templates.
    RBPopupMenu = new TRBPopupMenu(this);
    RBPopupMenu->setObjectName(QStringLiteral("RBPopupMenu"));
    RBPopupMenu->RBIniVar = QStringLiteral("IMPRIME");
    // Adds one submenu with its standard item. The submenu's action is returned and the standard
    // item comes back through the reference, so the caller keeps both. For Grafico the standard
    // item is named GraficoPadrao.
    const auto submenu = [this](const char* nome, const QString& legenda, QAction*& padrao) {
        auto* m = new QMenu(legenda, RBPopupMenu);
        QAction* a = RBPopupMenu->addMenu(m);
        a->setObjectName(QString::fromLatin1(nome));
        padrao = m->addAction(U("Padrão"));
        padrao->setObjectName(QString::fromLatin1(nome) + QStringLiteral("Padrao"));
        return a;
    };
    miGrafico = submenu("Grafico", U("Gráfico"), miGraficoPadrao);
    miTexto = submenu("Texto", QStringLiteral("Texto"), miTextoPadrao);
    // btImprimeClick takes entry 0 for graphic labels and entry 1 for text labels, so the order
    // must not change. The part before the equals sign repeats the object name of the submenu.
    RBPopupMenu->RBList = {QStringLiteral("Grafico=IMPRIME\\Grafico"), QStringLiteral("Texto=IMPRIME\\Texto")};
    btImprime->setMenu(RBPopupMenu);
    // The items are refreshed each time the menu is about to open, so templates saved since the
    // last time can appear.
    connect(RBPopupMenu, &QMenu::aboutToShow, this, [this] {
        try {
            RBPopupMenu->AtualizaItens();
        } catch (const std::exception&) {
            // Without a report folder the menu keeps its own items.
        }
    });
    // Saved templates report through this callback and the two standard items through their own
    // signals below. Both end in PadraoClick, which passes on the item so that the template can be
    // told from it.
    RBPopupMenu->OnRBEventItem = [this](QAction* item) { PadraoClick(item); };
    connect(miGraficoPadrao, &QAction::triggered, this, [this] { PadraoClick(miGraficoPadrao); });
    connect(miTextoPadrao, &QAction::triggered, this, [this] { PadraoClick(miTextoPadrao); });
    connect(btImprime, &QToolButton::clicked, this, [this] { btImprimeClick(nullptr); });
}

// The boxes are connected by clicked, which Qt emits for an action of the user and not for
// setChecked. Code that changes a box must therefore call Checa itself, as cbParceiroClick and
// BloqueiaFiltros do.
void TfrmImprimeEtiquetas::LigaEventos()
{
    // Wiring.
    for (QCheckBox* c : {ckPessoa, ckSexo, ckEstCiv, ckVinculado, ckFidelizacao, ckAniversario, ckDatNas, CkIdade, CBORDEM, ckCidade,
                         ckRegiao, ckCateg[0], ckCateg[1], ckCateg[2], ckTipoCC, ckDataFatura, ckAtualizacao, ckFilial, ckPeriodo})
        connect(c, &QCheckBox::clicked, this, [this] { Checa(); });
    // A second handler on the same box. Dates left behind would come back into use when the box is
    // ticked again, so they are emptied; ticking it changes nothing here.
    connect(ckPeriodo, &QCheckBox::clicked, this, [this](bool marcado) {
        if (!marcado) {
            edPerDe->setDate(DataVazia());
            edPerAte->setDate(DataVazia());
        }
    });
    connect(cbParceiro, &QCheckBox::clicked, this, [this] { cbParceiroClick(); });
    connect(cbCli, &QCheckBox::clicked, this, [this] { cbCliClick(); });
    connect(cbCodigo, &QLineEdit::editingFinished, this, [this] { cbCodigoExit(); });
    connect(VinCod, &QLineEdit::editingFinished, this, [this] { VinCodExit(); });
    connect(cbCodigoBotao, &QToolButton::clicked, this, [this] { cbCodigoCustomDlg(); });
    connect(VinCodBotao, &QToolButton::clicked, this, [this] { VinCodCustomDlg(); });
    // Only a class the user selects (click or arrow keys) counts: the tree making its first row
    // current when it gets the focus selects nothing.
    connect(cbFide, &QTreeWidget::itemSelectionChanged, this, [this] { cbFideChange(); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(bt_InvImprimir, &QToolButton::clicked, this, [this] { bt_InvImprimirClick(); });
    connect(bt_MarcaTodosImprimir, &QToolButton::clicked, this, [this] { bt_MarcaTodosImprimirClick(); });
    connect(bt_DesmarcaTodosImprimir, &QToolButton::clicked, this, [this] { bt_DesmarcaTodosImprimirClick(); });
    connect(btDesfaz, &QPushButton::clicked, this, [this] { btDesfazClick(); });
    connect(btCorrespondencia, &QPushButton::clicked, this, [this] { btCorrespondenciaClick(); });
    // Runs when the user picks an item. Selecting the kept format in FormShow does not trigger it,
    // so that code is not looked up again.
    connect(cbFormato, QOverload<int>::of(&QComboBox::activated), this, [this] { cbFormatoCloseUp(); });
}

void TfrmImprimeEtiquetas::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The lists are loaded once; showing the window again after hiding it keeps the criteria and
    // the result as they were.
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

// Loads the lists and sets the starting state. Checa comes last because EstadoCriterios enables
// the criteria panel as a whole but does not decide which fields follow an unticked box.
void TfrmImprimeEtiquetas::FormShow()
{
    for (QComboBox* c : {cbFilial, cbVinFil, cbFilialCad}) {
        PreencheComboDominio(c, IndiceDominioFiliais);
        c->setCurrentIndex(c->findData(FilialAtual));
    }
    PreencheComboIMG();
    m_dm->AbreListas();
    // Fills a combo with the text to show and stores the code as the item's data, from which
    // Criterios reads it. It ends with nothing selected; the code then reads as 0 or as empty
    // text.
    const auto lista = [](QComboBox* c, TZQuery* q, const char* texto, const char* codigo) {
        c->clear();
        for (q->First(); !q->Eof(); q->Next())
            c->addItem(q->FieldByName(QString::fromLatin1(texto)).AsString(), q->FieldByName(QString::fromLatin1(codigo)).Value());
        c->setCurrentIndex(-1);
    };
    lista(cbCateg[0], m_dm->Categ1, "NOMCT1", "CODTAB");
    lista(cbCateg[1], m_dm->Categ2, "NOMCT2", "CODTAB");
    lista(cbCateg[2], m_dm->Categ3, "NOMCT3", "CODTAB");
    lista(cbCidade, m_dm->qrEnd, "CIDADE", "CODIGO");
    lista(cbRegiao, m_dm->Regiao, "REGIAO", "CODTAB");
    lista(cbTipoCC, m_dm->qrCC, "DESCCC", "CODTAB");
    lista(cbFormato, m_dm->qrFormato, "TITCOR", "CODTAB");
    // A format chosen in an earlier use of the window is still the kept one.
    if (g_codigoFormato >= 0)
        cbFormato->setCurrentIndex(cbFormato->findData(g_codigoFormato));
    cbEndereco->setCurrentIndex(0);
    EstadoCriterios();
    Checa();
}

// Fills the loyalty classes in two passes over the same query: the first prepares the pictures,
// the second creates the items. Picture i belongs to item i only because both passes walk the rows
// in the same order and a picture is added for each row, found or not.
void TfrmImprimeEtiquetas::PreencheComboIMG()
{
    cbFide->clear();
    try {
        TZQuery* q = m_dm->qrFid;
        // Reopened so that the list shows the classes as they are now, even if the query was left
        // open.
        q->Close();
        q->Open();
        QList<QIcon> figuras;
        for (q->First(); !q->Eof(); q->Next()) {
            const QString arquivo = q->FieldByName(QStringLiteral("IMGFID")).AsString();
            QPixmap p;
            // A row without a usable picture file gets a standard icon. Skipping it instead would
            // shift the pictures of the rows that follow.
            if (!QFileInfo(arquivo).isFile() || !p.load(arquivo))
                p = ObtemDummy()->img_forms_cor_16.Icone(9).pixmap(16, 16);
            figuras << QIcon(p.scaled(16, 16));
        }
        int i = 0;
        // Selecting the kept class below would otherwise run cbFideChange as if the user had
        // chosen it.
        const QSignalBlocker calado(cbFide);
        for (q->First(); !q->Eof(); q->Next(), ++i) {
            auto* item = new QTreeWidgetItem(cbFide, {q->FieldByName(QStringLiteral("DESFID")).AsString()});
            item->setIcon(0, figuras.value(i));
            // The class kept from an earlier choice is shown chosen.
            if (g_codigoFidelidade != 0 && q->FieldByName(QStringLiteral("CODTAB")).AsInteger() == g_codigoFidelidade) {
                cbFide->setCurrentItem(item);
                item->setSelected(true);
            }
        }
    } catch (const std::exception& e) {
        const auto* ex = dynamic_cast<const Exception*>(&e);
        MostraErroOriginal(QStringLiteral("Falha na abertura da tabela."), ex ? ex->Message() : QString::fromUtf8(e.what()));
    }
}

// Stores the code of the selected class in the process-wide variable, which is what Criterios
// sends. The code is looked up by the description shown. Clearing the selection, or a description
// that is not found, keeps the earlier code.
void TfrmImprimeEtiquetas::cbFideChange()
{
    const QList<QTreeWidgetItem*> escolhidos = cbFide->selectedItems();
    QTreeWidgetItem* item = escolhidos.isEmpty() ? nullptr : escolhidos.first();
    if (!item || !m_dm->qrFid->Active())
        return;
    const QVariant v = m_dm->qrFid->Lookup({QStringLiteral("DESFID")}, {item->text(0)}, QStringLiteral("CODTAB"));
    if (!v.isNull())
        g_codigoFidelidade = v.toInt();
}

// Recomputes every dependent control from the boxes, so it can be called at any time and in any
// state. A control is enabled only when its box is both ticked and enabled; that second condition
// lets BloqueiaFiltros grey everything by disabling the boxes alone.
void TfrmImprimeEtiquetas::Checa()
{
    const auto liga = [](QCheckBox* c, std::initializer_list<QWidget*> controles) {
        for (QWidget* w : controles)
            Pinta(w, c->isEnabled() && c->isChecked());
    };
    liga(cbParceiro, {cbFilial, cbCodigo, cbCodigoBotao});
    liga(ckPessoa, {cbPessoa});
    liga(ckSexo, {cbSexo});
    liga(ckEstCiv, {cbEstCiv});
    liga(ckVinculado, {cbVinFil, VinCod, VinCodBotao});
    liga(ckFidelizacao, {cbFide});
    // The birthday box governs two boxes that have fields of their own. Here those two are only
    // enabled or disabled; their ticks stay.
    liga(ckAniversario, {rbParceiro, rbContato, rbAmbos, ckDatNas, CkIdade});
    // The day and month fields need both boxes. With ckDatNas ticked but ckAniversario not, they
    // stay grey although their own box has a tick; the age fields below work the same way.
    const bool nascimento = ckAniversario->isEnabled() && ckAniversario->isChecked() && ckDatNas->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{edDiaIni, edMesIni, edDiaFim, edMesFim, findChild<QLabel*>(QStringLiteral("lbIni")),
                                                      findChild<QLabel*>(QStringLiteral("lbFim"))})
        Pinta(w, nascimento);
    const bool idade = ckAniversario->isEnabled() && ckAniversario->isChecked() && CkIdade->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{edIdadeDe, edIdadeAte, findChild<QLabel*>(QStringLiteral("lbIdadeDe")),
                                                      findChild<QLabel*>(QStringLiteral("lbIdadeAte"))})
        Pinta(w, idade);
    liga(CBORDEM, {cbOrdem});
    liga(ckCidade, {cbCidade});
    liga(ckRegiao, {cbRegiao});
    for (int i = 0; i < 3; ++i)
        liga(ckCateg[i], {cbCateg[i]});
    liga(ckTipoCC, {cbTipoCC});
    liga(ckDataFatura, {edDataFatura, cbEndereco});
    liga(ckAtualizacao, {edAtuDe, edAtuAte});
    liga(ckFilial, {cbFilialCad});
    liga(ckPeriodo, {edPerDe, edPerAte});
}

// Ticking or unticking the direct search clears the listed criteria. The changes are made by code,
// which does not run the click handlers, hence the call to Checa.
void TfrmImprimeEtiquetas::cbParceiroClick()
{
    for (QCheckBox* c : {ckPessoa, ckSexo, ckEstCiv, ckVinculado, ckFidelizacao, ckAniversario, ckCateg[0], ckCateg[1], ckCateg[2],
                         ckCidade, ckRegiao, ckTipoCC, ckDataFatura, ckFilial, CBORDEM})
        c->setChecked(false);
    Checa();
}

// An ordinary customer excludes the special roles: ticking the box unticks and locks them, and
// unticking it unlocks them without bringing the old ticks back. BloqueiaFiltros also calls this
// to restore the rule after it enables the whole panel.
void TfrmImprimeEtiquetas::cbCliClick()
{
    const bool comum = cbCli->isChecked();
    for (QCheckBox* c : ckPapel) {
        if (comum)
            c->setChecked(false);
        c->setEnabled(!comum);
    }
    if (comum)
        ckUsuario->setChecked(false);
    ckUsuario->setEnabled(!comum);
}

// Serves both partner fields, typed or by lookup. The typed code is padded to six places and
// written back; the lookup starts with empty values and, when it finds nobody, returns before any
// field is touched. Either way the name is then read for the branch and code now on the screen.
void TfrmImprimeEtiquetas::SelecionaParceiro(QComboBox* filial, QLineEdit* codigo, QLineEdit* nome, bool dialogo)
{
    QString fil = filial->currentData().toString();
    QString cod = PreencheEsquerda(codigo->text(), QLatin1Char(' '), 6);
    if (dialogo) {
        fil.clear();
        cod.clear();
        if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
            return;
        const int i = filial->findData(fil);
        if (i >= 0)
            filial->setCurrentIndex(i);
    }
    codigo->setText(cod);
    nome->setText(m_dm->NomeParceiro(filial->currentData().toString(), cod));
}

void TfrmImprimeEtiquetas::cbCodigoExit() { SelecionaParceiro(cbFilial, cbCodigo, edNomePar, false); }
void TfrmImprimeEtiquetas::VinCodExit() { SelecionaParceiro(cbVinFil, VinCod, edVinNome, false); }
void TfrmImprimeEtiquetas::cbCodigoCustomDlg() { SelecionaParceiro(cbFilial, cbCodigo, edNomePar, true); }
void TfrmImprimeEtiquetas::VinCodCustomDlg() { SelecionaParceiro(cbVinFil, VinCod, edVinNome, true); }

// Takes a picture of the window without judging it. Values are copied even when their box is
// unticked, and the flag beside each tells whether it counts. The missing choices and invalid
// numbers must have been refused by btPesquisarClick before this runs.
TCriteriosMalaDireta TfrmImprimeEtiquetas::Criterios() const
{
    TCriteriosMalaDireta c;
    c.parceiro = cbParceiro->isChecked();
    c.filParceiro = cbFilial->currentData().toString();
    c.codParceiro = cbCodigo->text();
    c.pessoa = ckPessoa->isChecked();
    // Nothing selected gives -1, which becomes 0. A search with the box ticked and no choice has
    // already been refused, so this only affects a value that its flag turns off.
    c.tipoPessoa = qMax(0, cbPessoa->currentIndex());
    c.sexo = ckSexo->isChecked();
    c.codSexo = cbSexo->currentIndex() + 1;
    c.estadoCivil = ckEstCiv->isChecked();
    c.estCiv = qMax(0, cbEstCiv->currentIndex());
    c.vinculado = ckVinculado->isChecked();
    c.filVinculo = cbVinFil->currentData().toString();
    c.codVinculo = VinCod->text();
    c.fidelizacao = ckFidelizacao->isChecked();
    // The class comes from the process-wide variable and not from the tree, so one chosen in an
    // earlier window counts as well.
    c.codFidelidade = g_codigoFidelidade;
    c.aniversario = ckAniversario->isChecked();
    c.quem = rbParceiro->isChecked() ? TAniversarioMala::SoParceiro
             : rbContato->isChecked() ? TAniversarioMala::SoContato
                                      : TAniversarioMala::ParceiroOuCliente;
    c.nascimento = ckDatNas->isChecked();
    c.diaInicio = edDiaIni->text();
    c.mesInicio = edMesIni->text();
    c.diaFim = edDiaFim->text();
    c.mesFim = edMesFim->text();
    c.idade = CkIdade->isChecked();
    c.idadeDe = edIdadeDe->text();
    c.idadeAte = edIdadeAte->text();
    c.ordem = cbOrdem->currentIndex() < 0 ? 0 : cbOrdem->currentIndex();
    // Joins the letters of the ticked roles in index order. With ckProdutor (0) and ckFornecedor
    // (9) ticked, the text holds the first and the tenth letter of LetrasPapeisMala; with none
    // ticked it stays empty.
    for (int i = 0; i < 10; ++i)
        if (ckPapel[i]->isChecked())
            c.papeis += LetrasPapeisMala()[i];
    c.usuario = ckUsuario->isChecked();
    c.clienteComum = cbCli->isChecked();
    c.cidade = ckCidade->isChecked();
    c.codCidade = cbCidade->currentData().toString();
    c.regiao = ckRegiao->isChecked();
    c.codRegiao = cbRegiao->currentData().toInt();
    c.soCobranca = ckCobranca->isChecked();
    c.soCorrespondencia = ckCorrespondencia->isChecked();
    c.soNotaFiscal = ckNotaFiscal->isChecked();
    c.agrupado = ckUnico->isChecked();
    for (int i = 0; i < 3; ++i) {
        c.categoria[i] = ckCateg[i]->isChecked();
        c.codCategoria[i] = cbCateg[i]->currentData().toInt();
    }
    c.tipoCC = ckTipoCC->isChecked();
    c.codTipoCC = cbTipoCC->currentData().toInt();
    c.dataFatura = ckDataFatura->isChecked();
    c.dataFat = edDataFatura->date();
    // The position is held between 0 and 2 before the cast, so an empty combo gives the first
    // address kind and not an invalid value of the type.
    c.enderecoFatura = static_cast<TEnderecoFatura>(qBound(0, cbEndereco->currentIndex(), 2));
    c.excetoCC = ckExcetoCC->isChecked();
    c.atualizacao = ckAtualizacao->isChecked();
    // An empty field becomes a null date, which tells an open side of the range from a real limit.
    // Passing DataVazia itself would look like a limit in 1899.
    c.atualizacaoDe = Vazia(edAtuDe) ? QDate() : edAtuDe->date();
    c.atualizacaoAte = Vazia(edAtuAte) ? QDate() : edAtuAte->date();
    c.filialCadastro = ckFilial->isChecked();
    c.codFilialCadastro = cbFilialCad->currentData().toString();
    c.periodo = ckPeriodo->isChecked();
    c.periodoDe = Vazia(edPerDe) ? QDate() : edPerDe->date();
    c.periodoAte = Vazia(edPerAte) ? QDate() : edPerAte->date();
    return c;
}

// The condition describes the error, not the good case: true means the message is shown and the
// result is false. Callers therefore write the failure and return on !Verifica. The tab is brought
// forward before the focus is set, so that the field to correct is in view.
bool TfrmImprimeEtiquetas::Verifica(bool condicao, const QString& mensagem, QWidget* aba, QWidget* campo)
{
    if (!condicao)
        return true;
    MostraMensagem(mensagem, Aviso, 1);
    if (aba)
        PageControl->setCurrentWidget(aba);
    if (campo)
        campo->setFocus();
    return false;
}

// Validates, searches and moves to the result state; any refusal leaves the criteria open. F4 does
// not move the focus, so a code just typed has not been padded or looked up yet. Raising
// editingFinished on the focused field does that before Criterios reads it.
void TfrmImprimeEtiquetas::btPesquisarClick()
{
    if (!btPesquisar->isEnabled())
        return;
    // A pending edit is taken.
    if (QWidget* f = QApplication::focusWidget(); f && isAncestorOf(f))
        if (auto* e = qobject_cast<QLineEdit*>(f))
            emit e->editingFinished();
    if (ckPeriodo->isChecked()) {
        // One of the two dates is enough; the period is refused only when both are empty.
        if (!Verifica(Vazia(edPerDe) && Vazia(edPerAte), QStringLiteral("Informe a data inicial ou final!"), ts4, edPerDe))
            return;
        // The start of the chosen day is compared with the server's date and time. If the server
        // says the 10th at 14:00, the 10th begins before that and passes, while the 11th is
        // refused. The clock of the workstation plays no part.
        if (!Verifica(!Vazia(edPerAte) && edPerAte->date().startOfDay() > ObtemDataHoraServidor(),
                      U("Data final não pode ser maior que a de hoje!"), ts4, edPerAte))
            return;
        // Compared only when both dates are filled. The same day on both sides is accepted as a
        // period of one day.
        if (!Verifica(!Vazia(edPerDe) && !Vazia(edPerAte) && edPerDe->date() > edPerAte->date(),
                      U("Data inicial não pode ser maior que a data final!"), ts4, edPerDe))
            return;
    }
    // The previous selection is closed before the remaining checks, so a refusal further down
    // leaves the grid without a list.
    m_dm->FechaSelecao();
    m_dm->qrDinEtiqueta->SQL().Clear();
    if (ckAniversario->isChecked()) {
        // The birthday box alone selects nothing: it needs the day range, the age range or both.
        if (!Verifica(!ckDatNas->isChecked() && !CkIdade->isChecked(), QStringLiteral("Favor selecionar Data de nascimento e/ou Idade"),
                      ts1, ckDatNas))
            return;
        // Day and month are numbers in their ranges before they reach the database; a day
        // that the month lacks (31/02) is the database's to refuse.
        if (ckDatNas->isChecked()
            && !Verifica(!DiaValidoMala(edDiaIni->text()) || !MesValidoMala(edMesIni->text()) || !DiaValidoMala(edDiaFim->text())
                             || !MesValidoMala(edMesFim->text()),
                         QStringLiteral("Entre com valores de 1 a 31 para dias, e de 1 a 12 para meses"), ts1, edDiaIni))
            return;
        // Both ages must be valid, so an empty or non-numeric one is refused here and not left to
        // the statement.
        if (CkIdade->isChecked()
            && !Verifica(!IdadeValidaMala(edIdadeDe->text()) || !IdadeValidaMala(edIdadeAte->text()),
                         QStringLiteral("Entre com idades de 0 a 150 anos"), ts1, edIdadeDe))
            return;
    }
    // The checks are joined by ||, so the first failure ends the chain and the user sees one
    // message, with the focus on the field it speaks of.
    if (!Verifica(ckPessoa->isChecked() && cbPessoa->currentIndex() < 0, QStringLiteral("Informe a Pessoa."), ts1, cbPessoa)
        || !Verifica(ckSexo->isChecked() && cbSexo->currentIndex() < 0, QStringLiteral("Informe o Sexo."), ts1, cbSexo)
        || !Verifica(ckEstCiv->isChecked() && cbEstCiv->currentIndex() < 0, QStringLiteral("Informe o Estado Civil."), ts1, cbEstCiv)
        || !Verifica(ckDataFatura->isChecked() && Vazia(edDataFatura), QStringLiteral("Informe uma Data de Fatura."), ts4, edDataFatura)
        || !Verifica(ckFilial->isChecked() && cbFilialCad->currentData().toString().isEmpty(),
                     QStringLiteral("Informe a Filial de Cadastro do Cliente."), ts4, cbFilialCad)
        || !Verifica(ckTipoCC->isChecked() && cbTipoCC->currentIndex() < 0, QStringLiteral("Informe um tipo de CC."), ts4, cbTipoCC))
        return;
    // Qt stacks the override cursors, so each one set must be taken off. An error restores it
    // before going on to the caller, and the normal path restores it before a message can appear.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_dm->AbreSelecao(Criterios());
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // An empty result is closed at once and the window stays with its criteria, so they can be
    // changed without pressing btDesfaz.
    if (m_dm->qrDinEtiqueta->IsEmpty()) {
        MostraMensagem(QStringLiteral("Nenhum dado encontrado para esta pesquisa."), QString(), 2);
        m_dm->FechaSelecao();
        return;
    }
    EstadoResultado();
}

// The window keeps no separate flag for its state: btDesfaz is enabled by EstadoResultado and
// disabled by EstadoCriterios, and so tells which one holds.
bool TfrmImprimeEtiquetas::EmResultado() const { return btDesfaz->isEnabled(); }

// Called when the selection has rows. The printing and marking controls open, while the criteria
// lock so that they keep matching the list on the screen.
void TfrmImprimeEtiquetas::EstadoResultado()
{
    for (QWidget* w : std::initializer_list<QWidget*>{btDesfaz, bt_InvImprimir, bt_MarcaTodosImprimir, bt_DesmarcaTodosImprimir,
                                                      btImprime, btCorrespondencia})
        w->setEnabled(true);
    Pinta(cbFormato, true);
    btPesquisar->setEnabled(false);
    BloqueiaFiltros(true);
}

// Turns the buttons back but does not unlock the boxes that BloqueiaFiltros disabled. Leaving a
// result therefore takes both calls, as in btDesfazClick and FimImpressao.
void TfrmImprimeEtiquetas::EstadoCriterios()
{
    for (QWidget* w : std::initializer_list<QWidget*>{btDesfaz, bt_InvImprimir, bt_MarcaTodosImprimir, bt_DesmarcaTodosImprimir,
                                                      btImprime, btCorrespondencia})
        w->setEnabled(false);
    Pinta(cbFormato, false);
    btPesquisar->setEnabled(true);
    pnCriterios->setEnabled(true);
}

// Locks or frees the criteria without changing a tick, so the same search can be adjusted after a
// print. The role boxes are missing from this list because they are handled together through
// pnPapeis.
void TfrmImprimeEtiquetas::BloqueiaFiltros(bool bloqueia)
{
    const QList<QCheckBox*> caixas{cbParceiro, ckPessoa, ckSexo, ckEstCiv, ckVinculado, ckFidelizacao, ckAniversario, ckDatNas, CkIdade,
                                   CBORDEM, cbCli, ckCidade, ckRegiao, ckCobranca, ckCorrespondencia, ckNotaFiscal, ckUnico,
                                   ckCateg[0], ckCateg[1], ckCateg[2], ckTipoCC, ckDataFatura, ckExcetoCC, ckAtualizacao, ckFilial,
                                   ckPeriodo};
    if (bloqueia) {
        for (QCheckBox* c : caixas)
            c->setEnabled(false);
        // Every control of the criteria follows its (now disabled) box: all grey.
        Checa();
        HabilitaControles(pnPapeis, false);
        return;
    }
    // Freeing goes from the general to the particular: every box and role is enabled first, then
    // cbCliClick locks the roles again if the ordinary customer is ticked, and Checa greys the
    // fields whose box is off. In another order the blanket enabling would undo those rules.
    for (QCheckBox* c : caixas)
        c->setEnabled(true);
    HabilitaControles(pnPapeis, true);
    cbCliClick();
    Checa();
}

// Marca takes 2 to invert the marks, 1 to set them all and 0 to clear them.
void TfrmImprimeEtiquetas::bt_InvImprimirClick() { QApplication::setOverrideCursor(Qt::WaitCursor); m_dm->Marca(2); QApplication::restoreOverrideCursor(); }
void TfrmImprimeEtiquetas::bt_MarcaTodosImprimirClick() { QApplication::setOverrideCursor(Qt::WaitCursor); m_dm->Marca(1); QApplication::restoreOverrideCursor(); }
void TfrmImprimeEtiquetas::bt_DesmarcaTodosImprimirClick() { QApplication::setOverrideCursor(Qt::WaitCursor); m_dm->Marca(0); QApplication::restoreOverrideCursor(); }

void TfrmImprimeEtiquetas::btDesfazClick()
{
    m_dm->FechaSelecao();
    EstadoCriterios();
    BloqueiaFiltros(false);
}

// Ends a print, whether it went well or not. The filter on the marked rows is removed before the
// selection is closed, and the window returns to its criteria, so another print needs a new
// search.
void TfrmImprimeEtiquetas::FimImpressao()
{
    m_dm->FiltraMarcados(false);
    m_dm->FechaSelecao();
    EstadoCriterios();
    BloqueiaFiltros(false);
}

void TfrmImprimeEtiquetas::PadraoClick(QAction* item) { btImprimeClick(item); }

// Prints the marked rows as graphic or text labels, according to the menu item received. Without
// an item, or outside the result state, it returns before the filter is set and the selection
// stays.
void TfrmImprimeEtiquetas::btImprimeClick(QAction* origem)
{
    if (!origem || !btImprime->isEnabled())
        return;
    m_dm->FiltraMarcados(true);
    // The destructor calls FimImpressao on every way out, exceptions included. It is created right
    // after the filter is set, so the filter cannot be left on.
    struct Fim {
        TfrmImprimeEtiquetas* j;
        ~Fim() { j->FimImpressao(); }
    } fim{this};
    // An item belongs to the graphic menu either as its child, like the standard one, or by having
    // been added to it under another parent. Both are tested; anything else prints as text.
    const bool grafico = origem->parent() == miGrafico->menu() || origem->associatedObjects().contains(miGrafico->menu());
    // A standard item gives an empty path, and a saved template gives the path that the menu noted
    // when it was chosen. ObtemCaminhoRelatorio receives either of them with the menu's entry.
    const QString escolhido = origem == miGraficoPadrao || origem == miTextoPadrao ? QString() : RBPopupMenu->CaminhoEscolhido();
    TdmImprimeEtiquetas* dm = m_dm;
    const auto classe = [dm]() -> QWidget* { return new TfrmReportEtiquetas(dm); };
    QWidget* formulario = nullptr;
    TFRMRELATORIOS* janela = nullptr;
    if (grafico) {
        const QString modelo = ObtemCaminhoRelatorio(RBPopupMenu->RBList.value(0), escolhido);
        janela = TFRMRELATORIOS::CriaRelatorio(this, classe, formulario, QStringLiteral("rpEtq"), QStringLiteral("dsEtq"), modelo,
                                               QString(), QString(), QString(), QString(), QString(), QString(), false, true, QString());
    } else {
        // The text route also needs a file in the temporary folder and the port typed on the
        // screen.
        const QString arquivo = ObtemPastaTemporaria() + QStringLiteral("imprime.txt");
        const QString modelo = ObtemCaminhoRelatorio(RBPopupMenu->RBList.value(1), escolhido);
        janela = TFRMRELATORIOS::CriaRelatorioTexto(this, classe, formulario, QStringLiteral("rpEtq"), QStringLiteral("dsEtq"), arquivo,
                                                    true, edPorta->text().trimmed(), modelo, false, QString(), QString());
    }
    // The call returns when the report window is closed. The window is then destroyed before fim
    // closes the selection, so the report is gone by the time its rows are.
    janela->exec();
    delete janela;
}

void TfrmImprimeEtiquetas::cbFormatoCloseUp()
{
    g_codigoFormato = m_dm->CodigoFormato(cbFormato->currentText());
}

// Prints letters for the marked rows with the template of the chosen format, then offers to
// register them. An empty format is refused before the filter is set, which keeps the result on
// the screen; every later exit passes through fim and returns to the criteria.
void TfrmImprimeEtiquetas::btCorrespondenciaClick()
{
    if (!btCorrespondencia->isEnabled())
        return;
    if (cbFormato->currentText().trimmed().isEmpty()) {
        MostraMensagem(U("Informe o formato da correspondência"), Aviso, 1);
        return;
    }
    m_dm->FiltraMarcados(true);
    struct Fim {
        TfrmImprimeEtiquetas* j;
        ~Fim() { j->FimImpressao(); }
    } fim{this};
    try {
        // The combo can hold text while no format code was kept. The exception is caught below and
        // shown like any other error.
        if (g_codigoFormato < 0)
            throw Exception(U("Informe o formato da correspondência"));
        const QString arquivo = IncluiBarraFinal(ObtemPastaRelatorios()) + m_dm->ArquivoFormato(g_codigoFormato);
        // The file is checked before the report window is created, so a missing template is
        // reported by its full path.
        if (!QFileInfo(arquivo).isFile()) {
            MostraMensagem(QStringLiteral("Arquivo ") + arquivo + U(" não existe !"), Aviso, 1);
            return;
        }
        TdmImprimeEtiquetas* dm = m_dm;
        QWidget* formulario = nullptr;
        // Owned by a smart pointer because loading the template may throw. Being declared inside
        // the try block, the window is destroyed before fim closes the selection.
        std::unique_ptr<TFRMRELATORIOS> janela(TFRMRELATORIOS::CriaRelatorio(
            this, [dm]() -> QWidget* { return new TfrmReportEtiquetas(dm); }, formulario, QStringLiteral("rpEtq"),
            QStringLiteral("dsEtq"), QString(), QString(), QString(), QString(), QString(), QString(), QString(), false, true, QString()));
        // A template that fails to load is reported; the report window goes with it.
        if (TRBReport* r = janela->ObtemRelatorio()) {
            r->TemplateFileName = arquivo;
            r->LoadFromFile();
        }
        janela->exec();
        // Runs while the filter on the marked rows is still set; once fim has acted, the selection
        // is closed and there is nothing left to register.
        GravaCor();
    } catch (const std::exception& e) {
        const auto* ex = dynamic_cast<const Exception*>(&e);
        MostraMensagem(ex ? ex->Message() : QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
    }
}

// Registers the letters only after the user confirms; closing the report window does not tell
// whether they were printed. An error is reported here and goes no further, so the caller finishes
// the print in the usual way.
void TfrmImprimeEtiquetas::GravaCor()
{
    if (MostraMensagem(U("Deseja registrar a emissão das correspondências?"), Aviso, 3) != idYes)
        return;
    try {
        m_dm->RegistraCorrespondencias(g_codigoFormato, FilialUsuario);
    } catch (const std::exception& e) {
        // The database's reason goes to the error log with the box.
        const auto* ex = dynamic_cast<const Exception*>(&e);
        MostraMensagem(U("Erro ao registrar a emissão das correspondências"), QStringLiteral("Erro"), 0,
                       ex ? ex->Message() : QString::fromUtf8(e.what()));
        return;
    }
    MostraMensagem(U("Correspondências registradas com êxito"), Aviso, 1);
}

// The function keys obey the state of their button and count as handled even when it is disabled,
// so they do not reach the control. Esc works in two steps: it first leaves the result and,
// pressed again, closes the window. F8 prints text labels with the standard template, without
// opening the menu.
bool TfrmImprimeEtiquetas::FormKeyDown(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return true;
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            btPesquisarClick();
        return true;
    case Qt::Key_Escape:
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else
            close();
        return true;
    case Qt::Key_F8:
        if (btImprime->isEnabled())
            btImprimeClick(miTextoPadrao);
        return true;
    case Qt::Key_F9:
        if (btCorrespondencia->isEnabled())
            btCorrespondenciaClick();
        return true;
    default:
        return false;
    }
}

// Sees the keys of the controls before they do; a key that FormKeyDown handles stops here, and
// Enter thus moves on from any previewed field.
bool TfrmImprimeEtiquetas::eventFilter(QObject* o, QEvent* e)
{
    return TeclaPreviaTratada(e, [this](QKeyEvent* k) { return FormKeyDown(k); }) || QWidget::eventFilter(o, e);
}

// Covers keys that reach the window itself. Those not handled go on to the base class.
void TfrmImprimeEtiquetas::keyPressEvent(QKeyEvent* e)
{
    if (!FormKeyDown(e))
        QWidget::keyPressEvent(e);
}

// The filter is removed and the selection closed in the same order as after a print, so the next
// use of the data module does not start with only the marked rows.
void TfrmImprimeEtiquetas::closeEvent(QCloseEvent* e)
{
    m_dm->FiltraMarcados(false);
    m_dm->FechaSelecao();
    m_dm->qrFormato->Close();
    QWidget::closeEvent(e);
}
